/*
 * Lays out and adjusts a distalizer for one or both sides of the upper arch: a tube on the molar,
 * an attachment on one tooth in front, and a connector and arm between them. The scene holds the
 * design as named objects and hidden markers, and entering the page reads the type, arm kind and
 * offset back from those markers. A first layout goes from rebuild through resolveOrientations to
 * onPreviewChange, which later edits also reach. That method discards a side's connector and arm,
 * repeats the checks, rebuilds the parts and records findings for the message. Pure red on a part
 * is the stored mark of a failed check, and isDefined reads it back.
 */
#include "cmddigitaldistalizer.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include <easylogging++.h>

#include "Marker3D.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "QuarnelDigitalDistalizerConstructor.h"
#include "Tools3D.h"
#include "TreeViewFrame.h"
#include "customopenglscene.h"
#include "meshDistance.h"
#include "distalizergeometry.h"
#include "mainwindow.h"
#include "preferences.h"
#include "tools/sccurve.h"
#include "tools/scdigitaldistalizercurve.h"
#include "tools/scbracketeditor.h"
#include "tools/scbracketpositioner.h"
#include "customgraphicsview.h"
#include "ui_mainwindow.h"
#include "wizard.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

// The turn past the limit that a new tube is given toward its arm (degrees).
constexpr float kTubeTurnMargin = 3.0f;

// The comparison is exact because pure red serves as a flag and not just as a colour: the checks
// paint a failed part with it and checkArmsValidity looks for it. A missing object gives false, so
// absence has to be tested separately.
bool isPureRed(const Object3D* o) { return o && o->getUniformColor() == QColor(Qt::red); }

// Scene names end in 1 for the right side and 2 for the left, like the first digit of the tooth
// numbers. The arrays findings and notes use 0 for right and 1 for left instead.
QString armName(bool left) { return left ? QStringLiteral("dd_arm_2") : QStringLiteral("dd_arm_1"); }
// This hidden marker stores the arm's lever value in one of its coordinates, see armCurveValue.
QString markerName(bool left) { return left ? QStringLiteral("cHand_2") : QStringLiteral("cHand_1"); }
// This marker carries two facts: its existence means that the side's arm is conformed, and its x
// coordinate is the offset.
QString conformedName(bool left) { return left ? QStringLiteral("conHand_2") : QStringLiteral("conHand_1"); }

// A tooth number as the page writes it ("2.4").
QString toothText(const QString& tooth) { return tooth.left(1) + QLatin1Char('.') + tooth.mid(1); }

// A button's text on one line.
QString buttonText(const QPushButton* b) { return b ? b->text().replace(QLatin1Char('\n'), QLatin1Char(' ')) : QString(); }

}  // namespace

// Fills the type list once, and only if it is still empty. The page widgets are looked at under
// null checks, so the command can be built without a page.
CmdDigitalDistalizer::CmdDigitalDistalizer(QAction* action, QWidget* button, bool checkable,
                                           ModelTreeEntityType entityType, int selectionFilter,
                                           MainWindow* mainWindow)
    : Command(action, button, checkable, entityType, selectionFilter, mainWindow)
{
    postProcessing = true;
    if (ui && ui->cbDigitalDistalizerType && ui->cbDigitalDistalizerType->count() == 0) {
        // Adding the first entry to an empty combo box changes its current index, which would
        // otherwise be signalled as a choice. The order of the entries matters, since the index is
        // used directly as the type: 0, 1 and 2, with 3 added when bands are present.
        const QSignalBlocker block(ui->cbDigitalDistalizerType);
        ui->cbDigitalDistalizerType->addItem(QIcon(), tr("Metal"));
        ui->cbDigitalDistalizerType->addItem(QIcon(), tr("Aesthetic"));
        ui->cbDigitalDistalizerType->addItem(QIcon(), tr("Integral"));
    }
}

// Both editors are owned by the command. Deleting a null pointer does nothing, so it does not
// matter whether one is open.
CmdDigitalDistalizer::~CmdDigitalDistalizer()
{
    delete bracketEditor;
    delete curveEditor;
}

// ---- completion ----

bool CmdDigitalDistalizer::hasPostProcessing() { return !scene || !scene->getObjectByName(QStringLiteral("DDBands")); }

// Either kind of result counts as completed: objects whose names begin with "bite_", or the bands,
// for which no transfer bite is made here.
bool CmdDigitalDistalizer::isCompleted()
{
    if (!scene) return false;
    return !scene->getAllObjectNamesStartingWithName(QStringLiteral("bite_")).isEmpty() ||
           scene->getObjectByName(QStringLiteral("DDBands"));
}

// True when at least one side is available, no available side lacks a part, and no checked part is
// red. With teeth 26 and 24 alone the right side is passed over and the left one decides; with no
// usable side "any" stays false and so does the result.
bool CmdDigitalDistalizer::isDefined()
{
    if (!scene) return false;
    // Every side the segmented teeth make available is built whole; a side
    // without its teeth is left out (a one-sided distalizer).
    discoverTeeth();
    bool any = false;
    for (bool left : {true, false}) {
        if (!sideAvailable(left)) continue;
        if (!missingParts(left).isEmpty()) return false;
        any = true;
    }
    return any && checkArmsValidity();
}

// Rereads the teeth first, so it can be called without preparation. An unavailable side also gives
// an empty list, therefore an empty list means "complete" only together with sideAvailable. The
// hook base is named only when the attachment itself is there, so one missing attachment is not
// listed twice.
QStringList CmdDigitalDistalizer::missingParts(bool left)
{
    QStringList missing;
    if (!scene) return missing;
    discoverTeeth();
    if (!sideAvailable(left)) return missing;
    const QString M = molarTooth(left), A = anteriorTooth(left);
    auto lacks = [this](const QString& name) { return scene->getObjectByName(name) == nullptr; };
    if (lacks(QStringLiteral("bracket_") + M)) missing << tr("the tube on tooth %1").arg(toothText(M));
    if (lacks(QStringLiteral("bracket_") + A)) missing << tr("the attachment on tooth %1").arg(toothText(A));
    else if (lacks(QStringLiteral("jig_") + A)) missing << tr("the hook base of the attachment on tooth %1").arg(toothText(A));
    if (lacks(QStringLiteral("connector_") + M)) missing << tr("the connector");
    if (lacks(armName(left))) missing << tr("the arm");
    return missing;
}

// Index 0 is the right side, so its notes come before those of the left.
QStringList CmdDigitalDistalizer::layoutNotes() const { return notes[0] + notes[1]; }

void CmdDigitalDistalizer::noteLayout(bool left, const QString& text)
{
    const QString line = (left ? tr("Left side") : tr("Right side")) + QStringLiteral(": ") + text;
    notes[left ? 1 : 0] << line;
    LOG(INFO) << "Digital distalizer layout: " << line.toStdString();
}

// With no notes it returns before showFindings, so the message on screen is left as it is.
void CmdDigitalDistalizer::takeOverSide(bool left)
{
    // The user moves the side's parts from here on: what the layout moved is
    // no longer news.
    if (notes[left ? 1 : 0].isEmpty()) return;
    notes[left ? 1 : 0].clear();
    showFindings();
}

// Absent parts pass, because isPureRed is false for null; isDefined finds those through
// missingParts. Of the jigs only the molar ones are looked at, and both sides are checked whether
// available or not.
bool CmdDigitalDistalizer::checkArmsValidity() const
{
    if (!scene) return true;
    for (const char* name : {"jig_16", "jig_26", "connector_16", "connector_26", "dd_arm_1", "dd_arm_2"})
        if (isPureRed(scene->getObjectByName(QLatin1String(name)))) return false;
    return true;
}

// Removes what the layout and the transfer bite step have put into the scene, by name prefix. The
// prefix "bite_" also takes the definitions named "bite_def_".
void CmdDigitalDistalizer::cleanResults()
{
    if (!scene) return;
    auto removeShells = [this](const char* text) {
        for (Object3D* o : scene->getAllObjectStartingWithName(QLatin1String(text))) scene->removeObject(o);
    };
    removeShells("dd_arm");
    removeShells("connector_");
    for (const char* name : {"DDscheme", "cHand_1", "cHand_2"})
        scene->removeMarker(scene->getMarkerByName(QLatin1String(name)));
    // The cached pointer has to go with its marker, or later code would reach for a marker that
    // has been taken out of the scene.
    schemeMarker = nullptr;
    removeShells("bite_");
    for (Curve3D* c : scene->getAllCurvesStartingWithName(QStringLiteral("bite_"))) scene->removeCurve(c);
    removeShells("jig_");
    removeShells("cut_");
    removeShells("bracket_");
}

// Does its work only when the scene has no bands. One side that cannot be built does not stop the
// other: its reason is collected and shown at the end. Completion is emitted and true returned in
// either case, so callers learn of a failure from the message and not from the result.
bool CmdDigitalDistalizer::applyPostProcessing()
{
    if (scene && !scene->getObjectByName(QStringLiteral("DDBands"))) {
        // Old bites go first, so a side that fails this time is not left with the result of an
        // earlier run.
        for (Object3D* o : scene->getAllObjectStartingWithName(QStringLiteral("bite_"))) scene->removeObject(o);
        for (Curve3D* c : scene->getAllCurvesStartingWithName(QStringLiteral("bite_"))) scene->removeCurve(c);
        discoverTeeth();
        scBracketPositioner positioner(scene, scBracketPositioner::DigitalDistalizer, distalizerType, 0.0f);
        QStringList unbuilt;
        for (bool left : {true, false}) {
            if (!sideAvailable(left)) continue;
            const auto r = positioner.buildDigitalDistalizerTransferBite(left, false);
            if (r != scBracketPositioner::BiteResult::Built) {
                unbuilt << scBracketPositioner::biteResultText(r);
                continue;
            }
            // The raw bite is the swept preview of the definition, kept hidden.
            const QString side = left ? QStringLiteral("upp_left") : QStringLiteral("upp_right");
            Object3D* definition = scene->getObjectByName(QStringLiteral("bite_def_") + side);
            // The scCurve is needed for what its construction leaves in the scene, not as an
            // editor, so it is deleted at once and the raw bite is looked up by name afterwards.
            if (definition && definition->getMesh())
                delete new scCurve(QStringLiteral("bite_") + side, definition->getMesh()->vertices,
                                   QStringLiteral("bite_") + side, QColor(Qt::cyan), scene, false, false, true, true,
                                   false, false);
            if (Object3D* raw = scene->getObjectByName(QStringLiteral("bite_") + side)) raw->setVisible(false);
        }
        if (!unbuilt.isEmpty()) scene->showMessage(unbuilt.join(QLatin1Char('\n')), true, false, false);
        if (mainWindow) mainWindow->updateDocumentState(QString(), false);
    }
    emit completedPostProcessing();
    return true;
}

// ---- entering and leaving ----

void CmdDigitalDistalizer::initialize()
{
    // Entering twice without leaving would connect the widgets a second time, and one click would
    // then run its slot twice.
    if (started) {
        qDebug("Already started digital distalizer");
        return;
    }
    // Set before the null check, so that leave still passes its own guard and undoes the page
    // after an entry that stopped early.
    started = true;
    if (!scene || !ui) return;
    scene->showObjects(false, {"upperArch", "connector_16", "connector_26", "dd_arm_1", "dd_arm_2", "bracket_13",
                               "bracket_14", "bracket_16", "bracket_23", "bracket_24", "bracket_26"});
    // The refined bands take precedence; the plain ones are switched on only when no refined
    // object exists.
    if (Object3D* b = scene->getObjectByName(QStringLiteral("DDBands_refined")))
        b->setVisible(true);
    else if (Object3D* bands = scene->getObjectByName(QStringLiteral("DDBands")))
        bands->setVisible(true);
    scene->showCurves(false, {});
    scene->showMarkers(false, {});
    scene->showAxis(false, {});
    if (tools) {
        tools->bottomView();
        tools->fitView();
    }
    if (treeView) {
        treeView->setTeethEnabled(false);
        treeView->setAnnotationsEnabled(false);
        treeView->enabledHelp(false, QString());
        treeView->updateTree(wizard && wizard->schemeHaveTADS(), false);
        treeView->setElementVisibile(EXPANDER, false);
        treeView->setElementVisibile(SUPPORTS, false);
        treeView->setElementVisibile(FRAMEWORK, false);
        treeView->enabledElements(true, true, false, false, false, false, false, false, false, false, false, false,
                                  false, false, false, true);
    }
    ui->lbDDGap->setVisible(true);
    ui->dsbDDGap->setVisible(true);
    connectUI();
}

// disconnecUI clears "started", so a second call returns at the guard.
void CmdDigitalDistalizer::leave()
{
    if (!started) return;
    if (scene) {
        scene->hideCommandTip();
        // What the checks said belongs to this page.
        scene->hideMessage();
    }
    if (treeView) treeView->setTeethEnabled(false);
    disconnecUI();
}

void CmdDigitalDistalizer::runCommand()
{
    modified();
    disconnecUI();
}

void CmdDigitalDistalizer::onApply()
{
    modified();
    disconnecUI();
}

// Reads the fields that discoverTeeth fills, so that method must have run since the teeth last
// changed. Both fields are tested because a molar can be found without a usable tooth in front of
// it.
bool CmdDigitalDistalizer::sideAvailable(bool left) const
{
    return !anteriorTooth(left).isEmpty() && !molarTooth(left).isEmpty();
}

// The values are listed in the order of the struct's members: anterior, middle, posterior,
// conform, offset label, offset. Swapping two of the buttons would still compile. The page must
// exist, as ui is used without a check.
CmdDigitalDistalizer::SideWidgets CmdDigitalDistalizer::sideWidgets(bool left) const
{
    if (left)
        return {ui->pbCAnteriorLeft, ui->pbCMiddleLeft, ui->pbCPosteriorLeft,
                ui->pbConformLeft,   ui->lbOffLeft,     ui->dsbOffLeft};
    return {ui->pbCAnteriorRight, ui->pbCMiddleRight, ui->pbCPosteriorRight,
            ui->pbConformRight,   ui->lbOffRight,     ui->dsbOffRight};
}

// Finds the pair of teeth of each side from the tooth objects in the scene. With "tooth_26" and
// "tooth_24" the left side becomes 26 and 24. With "tooth_23" present as well there are two
// candidates, the anterior field stays empty and the side counts as unavailable.
void CmdDigitalDistalizer::discoverTeeth()
{
    leftAnteriorTooth.clear();
    rightAnteriorTooth.clear();
    leftMolarTooth.clear();
    rightMolarTooth.clear();
    if (!scene) return;
    auto find = [this](const char* molar, const char* quadrant, QString& molarField, QString& anteriorField) {
        // Without the molar the side is given up before its other teeth are looked at, and both
        // fields stay empty.
        if (!scene->getObjectByName(QStringLiteral("tooth_") + QLatin1String(molar))) return;
        molarField = QLatin1String(molar);
        QStringList others = scene->getAllObjectNamesStartingWithName(QLatin1String(quadrant));
        others.removeIf([](const QString& n) { return n.endsWith(QLatin1Char('6')); });
        // Exactly one other tooth is accepted, since nothing here could choose between several.
        // Its number is the last two characters of the name.
        if (others.size() == 1) anteriorField = others.front().right(2);
    };
    find("26", "tooth_2", leftMolarTooth, leftAnteriorTooth);
    find("16", "tooth_1", rightMolarTooth, rightAnteriorTooth);
}

// Brings the page in line with the scene and then connects it. The order matters: teeth first,
// then the widgets, since buildArm reads the arm kind, offset and gap from them, then the layout,
// and the signals last, so that filling the widgets does not run the slots.
void CmdDigitalDistalizer::connectUI()
{
    started = true;
    setCommandTitle(tr("Digital Distalizer"));
    findings[0] = findings[1] = SideFindings();
    notes[0].clear();
    notes[1].clear();
    // A side without its parts is laid out anew, which takes most of a second
    // on a real arch: behind the busy page, gone before the page shows.
    auto has = [this](const char* name) { return scene->getObjectByName(QLatin1String(name)) != nullptr; };
    // True only when neither side has both its tube and its arm. One finished side is enough for
    // the scene to be taken as it stands, so a one-sided design is not laid out again on return.
    const bool layOut = !((has("bracket_16") && has("dd_arm_1")) || (has("bracket_26") && has("dd_arm_2")));
    std::optional<MainWindow::BusyScope> busy;
    if (layOut) busy.emplace(mainWindow, tr("Laying out the distalizer"));
    // A positive offset stands for a banded design and raises the type by 3 below. Without bands
    // or without a wizard it stays 0. An external offset of 0.79, for example, leaves about 0.2.
    bandOffset = 0.0f;
    if (scene && scene->getObjectByName(QStringLiteral("DDBands")) && wizard)
        bandOffset = wizard->getBandExternalOffset() - 0.59f;
    discoverTeeth();

    for (bool left : {true, false}) {
        const SideWidgets w = sideWidgets(left);
        const bool available = sideAvailable(left);
        for (QPushButton* b : {w.anterior, w.middle, w.posterior}) b->setEnabled(available);
        Marker3D* marker = scene->getMarkerByName(conformedName(left));
        // Values put back from the markers must not look like changes by the user. buildArm reads
        // these two widgets and not the markers, so they have to be right before any arm is built.
        const QSignalBlocker b1(w.conform), b2(w.offset);
        w.conform->setEnabled(available);
        w.conform->setChecked(marker != nullptr);
        w.offsetLabel->setEnabled(available && marker);
        w.offset->setEnabled(available && marker);
        // Without a marker the box shows 2.5, which becomes the offset if the user then switches
        // to a conformed arm.
        w.offset->setValue(marker ? double(marker->getMarkerPoint()[0]) : 2.5);
    }

    schemeMarker = scene->getMarkerByName(QStringLiteral("DDscheme"));
    // The type is kept as the x coordinate of the scheme marker, and a scene without that marker
    // starts with type 0.
    distalizerType = schemeMarker ? int(schemeMarker->getMarkerPoint()[0]) : 0;
    // Moves a plain type to its banded counterpart, for example 1 to 4. The test for less than 3
    // keeps a marker that already holds 4 from becoming 7.
    if (bandOffset > 0.0f && distalizerType < 3) distalizerType += 3;
    // Types 1 and 4 are the aesthetic entry without and with bands. They get 0.5 as the material
    // value where the other types get 1.
    opaqueParts = distalizerType != 1 && distalizerType != 4;
    {
        const QSignalBlocker block(ui->cbDigitalDistalizerType);
        // The list has three entries only, so a banded type is shown under its plain index: 4
        // selects entry 1.
        ui->cbDigitalDistalizerType->setCurrentIndex(distalizerType >= 3 ? distalizerType - 3 : distalizerType);
    }
    {
        const QSignalBlocker block(ui->dsbDDGap);
        // Has to precede the layout, because buildArm takes the gap from this box.
        ui->dsbDDGap->setValue(0.0);
    }
    const bool gapEditable = !distalizer::isIntegralType(distalizerType);
    ui->lbDDGap->setEnabled(gapEditable);
    ui->dsbDDGap->setEnabled(gapEditable);

    // The type passed on may already be 3 or more. The slot adds 3 only to an index up to 2, so
    // the step is not applied twice. In the other case the existing parts just get their materials
    // again.
    if (layOut)
        onChangeDigitalDistalizerType(distalizerType);
    else
        updateObjectsMaterials();

    ui->cbDigitalDistalizerType->hide();
    ui->lbDigitalDistalizerType->hide();

    for (bool left : {true, false}) {
        const SideWidgets w = sideWidgets(left);
        connect(w.anterior, &QPushButton::clicked, this, &CmdDigitalDistalizer::onEditAttach);
        connect(w.middle, &QPushButton::clicked, this, &CmdDigitalDistalizer::onEditCurve);
        connect(w.posterior, &QPushButton::clicked, this, &CmdDigitalDistalizer::onEditTube);
        connect(w.conform, &QPushButton::clicked, this, &CmdDigitalDistalizer::onChangeArmType);
        connect(w.offset, &QDoubleSpinBox::valueChanged, this, &CmdDigitalDistalizer::onChangeOffset);
    }
    connect(ui->cbDigitalDistalizerType, &QComboBox::currentIndexChanged, this,
            &CmdDigitalDistalizer::onChangeDigitalDistalizerType);
    connect(ui->dsbDDGap, &QDoubleSpinBox::valueChanged, this, &CmdDigitalDistalizer::onChangeGap);

    // The page is locked as a whole when the wizard does not allow editing; without a wizard it
    // stays open.
    ui->pageDD->setEnabled(!wizard || wizard->editingEnabled());
    busy.reset();
    ui->stackedWidgetCommandUI->setCurrentIndex(Ui_PageDD::PageDDIndex);
    // The filter sits on the viewport because a Qt scroll area receives its mouse events there and
    // not on the view itself.
    if (ui->OGLWidget) ui->OGLWidget->viewport()->installEventFilter(this);
    showTip();
    QCoreApplication::processEvents();
}

// Cuts each widget's connections to this command whatever the slot, so the next connectUI starts
// from none and cannot double them. Clearing "started" also makes eventFilter ignore double
// clicks, and the scheme marker is looked up anew on entry.
void CmdDigitalDistalizer::disconnecUI()
{
    if (ui) {
        for (bool left : {true, false}) {
            const SideWidgets s = sideWidgets(left);
            for (QObject* w : std::initializer_list<QObject*>{s.anterior, s.middle, s.posterior, s.conform, s.offset})
                disconnect(w, nullptr, this, nullptr);
        }
        for (QObject* w : std::initializer_list<QObject*>{ui->cbDigitalDistalizerType, ui->dsbDDGap})
            disconnect(w, nullptr, this, nullptr);
        if (ui->OGLWidget) ui->OGLWidget->viewport()->removeEventFilter(this);
    }
    started = false;
    schemeMarker = nullptr;
}

// Shows the tip of the first part found to be in editing, the right side before the left, or the
// general tip. A checked button alone is not enough: it can be checked while its editor could not
// open, for instance because the bracket is missing, so the editor pointer is tested too.
void CmdDigitalDistalizer::showTip()
{
    if (!scene || !ui) return;
    for (bool left : {false, true}) {
        const SideWidgets w = sideWidgets(left);
        if (bracketEditor && w.posterior->isChecked()) {
            const QString text = left ? tr("Usage tip: Left tube on tooth %1: drag its handles to move or turn it on "
                                           "the molar; the attachment follows its height. Press \"%2\" again when "
                                           "done.")
                                      : tr("Usage tip: Right tube on tooth %1: drag its handles to move or turn it on "
                                           "the molar; the attachment follows its height. Press \"%2\" again when "
                                           "done.");
            scene->showCommandTip(text.arg(toothText(molarTooth(left)), buttonText(w.posterior)));
            return;
        }
        if (bracketEditor && w.anterior->isChecked()) {
            const QString text = left ? tr("Usage tip: Left attachment on tooth %1: drag the arrow to move it along "
                                           "the crown and the ring to tilt it. Press \"%2\" again when done.")
                                      : tr("Usage tip: Right attachment on tooth %1: drag the arrow to move it along "
                                           "the crown and the ring to tilt it. Press \"%2\" again when done.");
            scene->showCommandTip(text.arg(toothText(anteriorTooth(left)), buttonText(w.anterior)));
            return;
        }
        if (curveEditor && w.middle->isChecked()) {
            const QString text = left ? tr("Usage tip: Left arm: drag its handle to bend the arm toward or away from "
                                           "the teeth. Press \"%1\" again when done.")
                                      : tr("Usage tip: Right arm: drag its handle to bend the arm toward or away from "
                                           "the teeth. Press \"%1\" again when done.");
            scene->showCommandTip(text.arg(buttonText(w.middle)));
            return;
        }
    }
    scene->showCommandTip(tr("Usage tip: To move a part, press its button: the tube (Posterior), the attachment "
                             "(Anterior) or the arm of either side, then drag its handles."));
}

void CmdDigitalDistalizer::onViewDoubleClick()
{
    if (!scene || !ui) return;
    showTip();
    // Nothing on this page is placed by a double click: the answer stands above
    // what the checks say.
    QString what = tr("A double click places nothing here: press the button of the part to move, then drag its "
                      "handles.");
    if (bracketEditor || curveEditor) what = tr("A double click places nothing here: drag the handles of the part "
                                                "being edited.");
    showFindings(what);
}

// Only observes: the event goes on to the base class, so the view still handles the double click
// itself.
bool CmdDigitalDistalizer::eventFilter(QObject* watched, QEvent* event)
{
    if (started && event->type() == QEvent::MouseButtonDblClick) onViewDoubleClick();
    return Command::eventFilter(watched, event);
}

void CmdDigitalDistalizer::modified()
{
    if (mainWindow) mainWindow->updateDocumentState(QString(), false);
}

// ---- type change ----

void CmdDigitalDistalizer::onChangeDigitalDistalizerType(int index)
{
    // Index 1 becomes 4 when there are bands. An index from 3 up comes from connectUI, already
    // holds the banded type and is kept.
    distalizerType = index + (index <= 2 && bandOffset > 0.0f ? 3 : 0);
    deselectButtons();
    // Open editors were created with the previous type and on brackets that rebuild may replace,
    // so they are closed before anything is rebuilt.
    closeEditors();
    opaqueParts = distalizerType != 1 && distalizerType != 4;
    const bool gapEditable = !distalizer::isIntegralType(distalizerType);
    ui->lbDDGap->setEnabled(gapEditable);
    ui->dsbDDGap->setEnabled(gapEditable);

    // The marker is replaced and not moved, so there is one scheme marker whether or not the scene
    // already had one. Its x coordinate is what connectUI reads back as the type.
    scene->removeMarker(scene->getMarkerByName(QStringLiteral("DDscheme")));
    const point at(float(distalizerType), 0, 0);
    schemeMarker = scene->setMarker(at.data(), 0.0f, QColor(Qt::red), QStringLiteral("DDscheme"));
    if (schemeMarker) {
        schemeMarker->setVisible(false);
        schemeMarker->setRefPoint(true);
        schemeMarker->setPickable(false);
    }
    // The enabled state of the anterior buttons tells which sides to rebuild. connectUI enables
    // them for available sides, and onPreviewChange disables the one of a side whose tube misses
    // the anterior tooth's axis.
    rebuild(ui->pbCAnteriorLeft->isEnabled(), ui->pbCAnteriorRight->isEnabled());
    emit definitionChanged();
    modified();
}

// ---- editors ----

void CmdDigitalDistalizer::deselectButtons() { uncheckEditButtons(nullptr); }

// Leaves one of the six edit buttons as it is, or none when "keep" is null. Signals are blocked so
// that unchecking does not count as input.
void CmdDigitalDistalizer::uncheckEditButtons(QPushButton* keep)
{
    for (bool left : {true, false}) {
        const SideWidgets w = sideWidgets(left);
        for (QPushButton* b : {w.anterior, w.middle, w.posterior}) {
            if (b == keep) continue;
            const QSignalBlocker block(b);
            b->setChecked(false);
        }
    }
}

// Disconnects the bracket editor before deleting it, so that nothing it emits while closing starts
// a preview. The navigation lock and the "editing" flag are left to the caller, because a switch
// from one editor to the next keeps the lock.
void CmdDigitalDistalizer::deleteEditors()
{
    if (bracketEditor) {
        disconnect(bracketEditor, nullptr, this, nullptr);
        delete bracketEditor;
        bracketEditor = nullptr;
    }
    delete curveEditor;
    curveEditor = nullptr;
}

// Unlocks only if an editor had locked the navigation, so a call with nothing open changes
// nothing.
void CmdDigitalDistalizer::closeEditors()
{
    deleteEditors();
    if (editing) {
        unlockNavigation();
        editing = false;
    }
}

// Serves the tube and the attachment, and both opening and closing. Navigation is locked when the
// first editor opens and unlocked when none follows: going straight from tube to attachment finds
// wasEditing true and keeps the one lock, while unchecking the button, or a missing bracket or
// tooth, takes the other branch and releases it.
void CmdDigitalDistalizer::openBracketEditor(QPushButton* sender, const QString& tooth, bool attach, bool checked)
{
    uncheckEditButtons(sender);
    const bool wasEditing = editing;
    editing = false;
    deleteEditors();

    editedBracket = scene->getObjectByName(QStringLiteral("bracket_") + tooth);
    editedTooth = scene->getObjectByName(QStringLiteral("tooth_") + tooth);
    if (checked && editedBracket && editedTooth && !tooth.isEmpty()) {
        bracketEditor = new scBracketEditor(editedBracket, editedTooth, scBracketPositioner::DigitalDistalizer, 0,
                                            scene, distalizerType, bandOffset);
        bracketEditor->setAdaptiveMode(false);
        bracketEditor->setDistancesVisible(false);
        if (attach) {
            bracketEditor->setMovementsEditable(false, false, true, true, false, false);
            bracketEditor->setJigCollisionVisible(false);
        }
        connect(bracketEditor, &scBracketEditor::updated, this, &CmdDigitalDistalizer::onPreviewChange);
        if (!wasEditing) lockNavigation();
        editing = true;
        // Quadrant 2 is the left side. Notes about what the layout moved are dropped as soon as
        // the user edits that side.
        takeOverSide(tooth.startsWith(QLatin1Char('2')));
    } else if (wasEditing) {
        unlockNavigation();
    }
    showTip();
    emit definitionChanged();
    modified();
}

// Works only when called through a button's signal, since the side is found by comparing the
// sender: anything but the left button counts as right.
void CmdDigitalDistalizer::onEditTube(bool checked)
{
    auto* sender = qobject_cast<QPushButton*>(QObject::sender());
    openBracketEditor(sender, molarTooth(sender == ui->pbCPosteriorLeft), false, checked);
}

void CmdDigitalDistalizer::onEditAttach(bool checked)
{
    auto* sender = qobject_cast<QPushButton*>(QObject::sender());
    openBracketEditor(sender, anteriorTooth(sender == ui->pbCAnteriorLeft), true, checked);
}

// Opens the lever editor with the same lock handling as openBracketEditor. It needs a stored lever
// value, which onPreviewChange creates, and the frames of both brackets.
void CmdDigitalDistalizer::onEditCurve(bool checked)
{
    auto* sender = qobject_cast<QPushButton*>(QObject::sender());
    const bool left = sender == ui->pbCMiddleLeft;
    uncheckEditButtons(sender);
    const bool wasEditing = editing;
    editing = false;
    deleteEditors();

    const QString M = molarTooth(left);
    const QString A = anteriorTooth(left);
    float h = 0.0f;
    point Om, Oa, Xa, Ya, Za;
    if (checked && armCurveValue(left, h) && distalizer::getBracketFrame(M, scene, true, &Om, nullptr, nullptr, nullptr) &&
        distalizer::getBracketFrame(A, scene, true, &Oa, &Xa, &Ya, &Za)) {
        // The handle starts at the arm's bend point, h millimetres from the attachment against its
        // Z axis. buildArm computes the same point, so the handle lies where the arm is bent.
        curveEditor = new scDigitalDistalizerCurve(Oa - Za * h, Xa, Ya, Za, Oa, Om, scene);
        connect(curveEditor, &scDigitalDistalizerCurve::updateDigitalDistalizer, this,
                &CmdDigitalDistalizer::onChangeDDPoint);
        if (!wasEditing) lockNavigation();
        editing = true;
        takeOverSide(left);
    } else if (wasEditing) {
        unlockNavigation();
    }
    showTip();
    emit definitionChanged();
    modified();
}

// The signal carries only a number, so the checked button tells the side. The editor reports the
// lever with the opposite sign: -6 is stored as 6. Passing the anterior tooth on makes
// onPreviewChange leave the attachment where it is.
void CmdDigitalDistalizer::onChangeDDPoint(float value)
{
    const bool left = ui->pbCMiddleLeft->isChecked();
    if (!armCurveMarker(left, false)) return;
    setArmCurveValue(left, -value);
    onPreviewChange(anteriorTooth(left));
}

void CmdDigitalDistalizer::onChangeArmType(bool checked)
{
    const bool left = QObject::sender() == ui->pbConformLeft;
    const SideWidgets w = sideWidgets(left);
    QDoubleSpinBox* box = w.offset;
    QLabel* label = w.offsetLabel;
    // Removed in both cases: switching the conformed arm on then sets one fresh marker with the
    // present offset, and switching it off is just the removal.
    scene->removeMarker(scene->getMarkerByName(conformedName(left)));
    if (checked) {
        const point at(float(box->value()), 0, 0);
        if (Marker3D* m = scene->setMarker(at.data(), 0.2f, QColor(Qt::black), conformedName(left), QString(),
                                           QString(), 1.0f)) {
            m->setVisible(false);
            m->setRefPoint(true);
        }
    }
    label->setEnabled(checked);
    box->setEnabled(checked);
    // buildArm looks at the button and the box; the marker is what brings the choice back on the
    // next entry.
    onPreviewChange(anteriorTooth(left));
    emit definitionChanged();
    modified();
}

// The arm takes the offset from the box during the preview, and the marker is updated so that the
// value survives leaving the page. Without a marker there is nothing to store.
void CmdDigitalDistalizer::onChangeOffset(double value)
{
    const bool left = QObject::sender() == ui->dsbOffLeft;
    if (Marker3D* m = scene->getMarkerByName(conformedName(left))) {
        point p = m->getMarkerPoint();
        p[0] = float(value);
        m->setPos(p.data());
    }
    onPreviewChange(anteriorTooth(left));
    emit definitionChanged();
    modified();
}

// ---- markers ----

Marker3D* CmdDigitalDistalizer::armCurveMarker(bool left, bool create)
{
    Marker3D* m = scene->getMarkerByName(markerName(left));
    if (m || !create) return m;
    // A negative value means that no lever has been chosen yet; onPreviewChange replaces it with a
    // default taken from the distance between the two brackets.
    const point at(-1, -1, -1);
    m = scene->setMarker(at.data(), 0.2f, QColor(Qt::red), markerName(left), QString(), QString(), 1.0f);
    if (m) {
        m->setVisible(false);
        m->setRefPoint(true);
    }
    return m;
}

// The lever is the y coordinate on the right side and the z coordinate on the left, so a right
// marker may read (-1, 7, -1). Without a marker h is left untouched, which is why callers set it
// to a default first.
bool CmdDigitalDistalizer::armCurveValue(bool left, float& h) const
{
    const Marker3D* m = scene->getMarkerByName(markerName(left));
    if (!m) return false;
    h = m->getMarkerPoint()[left ? 2 : 1];
    return true;
}

// Changes one coordinate and nothing on screen; the arm follows with the next preview. Without a
// marker it does nothing. Storing -1 asks onPreviewChange for a fresh default.
void CmdDigitalDistalizer::setArmCurveValue(bool left, float h)
{
    Marker3D* m = armCurveMarker(left, false);
    if (!m) return;
    point p = m->getMarkerPoint();
    p[left ? 2 : 1] = h;
    m->setPos(p.data());
}

// ---- construction ----

Mesh* CmdDigitalDistalizer::buildArm(bool left, float h, bool* clear)
{
    // Returns a new mesh that the caller owns, or null when either bracket's frame cannot be read;
    // "clear" is then left as it was. The scene is only read, so trial arms can be built and
    // thrown away.
    const QString M = molarTooth(left);
    const QString A = anteriorTooth(left);
    point Om, Xm, Ym, Zm, Oa, Xa, Ya, Za;
    if (!distalizer::getBracketFrame(M, scene, true, &Om, &Xm, &Ym, &Zm) ||
        !distalizer::getBracketFrame(A, scene, true, &Oa, &Xa, &Ya, &Za))
        return nullptr;
    // C is the bend point and W the direction from the tube to it. V is W reversed on the right
    // side. onPreviewChange derives the connector's direction in the same way, and both must stay
    // alike or arm and connector would no longer line up.
    const point C = Oa - Za * h;
    const point W = meshkernel::normalized(C - Om);
    const point V = W * (left ? 1.0f : -1.0f);
    const std::vector<point> outline = distalizer::getBracketHoleOutline(A, distalizerType, scene, left);
    const SideWidgets w = sideWidgets(left);
    const float offset = float(w.offset->value());
    const float gap = float(ui->dsbDDGap->value());
    Object3D* arch = scene->getObjectByName(QStringLiteral("upperArch"));
    // The conformed arm is not given C: the lever reaches it only through the direction V. The
    // curved arm uses C itself but not the offset.
    if (w.conform->isChecked())
        return distalizer::makeConformedArm(arch, left, outline, distalizerType, clear, Oa, Om, offset, Xm, Za, V, gap);
    return distalizer::makeCurvedArm(arch, left, outline, distalizerType, clear, Oa, C, Om, Xm, V, gap);
}

// Rebuilds one side after any change, given the number of the tooth that moved. Connector and arm
// are removed before the checks, so a side that fails one has no arm and missingParts reports it.
// The checks run in the order in which they depend on each other: placed brackets, the anterior
// tooth's axis, the tube level with that axis. Parts are built only after all three.
void CmdDigitalDistalizer::onPreviewChange(QString text)
{
    // The quadrant digit tells the side (a right lateral incisor "12" is on the right).
    const bool left = text.startsWith(QLatin1Char('2'));
    const bool tube = text.endsWith(QLatin1Char('6'));
    const QString M = molarTooth(left);
    const QString A = anteriorTooth(left);
    scene->removeObject(scene->getObjectByName(QStringLiteral("connector_") + M));
    scene->removeObject(scene->getObjectByName(armName(left)));

    SideFindings& found = findings[left ? 1 : 0];
    found = SideFindings();
    point Om, Xm, Ym, Zm, P1, P2, I;
    bool result = false;
    // Tells "the tube test was made" from "it could not be made". In the second case the buttons
    // keep the state they had.
    bool decided = false;
    if (M.isEmpty() || A.isEmpty()) {
        // An unavailable side: nothing to build.
    } else if (!distalizer::getBracketFrame(M, scene, true, &Om, &Xm, &Ym, &Zm)) {
        found.unplaced = M;
    } else if (!scene->getObjectByName(QStringLiteral("bracket_") + A)) {
        found.unplaced = A;
    } else if (!distalizer::getToothAxisLimits(A, scene, &P1, &P2)) {
        found.noAxis = true;
    } else {
        decided = true;
        // The colour of the molar's jig is the result of the collision check made when the tube
        // was placed, and it is read here and not computed again.
        const bool jigOk = !isPureRed(scene->getObjectByName(QStringLiteral("jig_") + M));
        if (!distalizer::tubeCrossesToothAxis(Om, Xm, P1, P2, &I)) {
            for (const QString& name : {QStringLiteral("bracket_") + A, QStringLiteral("jig_") + A})
                if (Object3D* o = scene->getObjectByName(name)) o->setVisible(false);
            found.tubeAxis = true;
            // A molar whose own axis lies far from upright (the arch's +y) was
            // segmented wrong; on an upright molar only the tube's place is
            // wrong (on a short crown it sits on the cusp's slope, tilted).
            const Object3D* molar = scene->getObjectByName(QStringLiteral("tooth_") + M);
            const point Zt = molar && molar->getMesh() ? meshkernel::normalized(molar->getMesh()->getXrefZ()) : Xm;
            // The absolute value lets the axis point up or down. A y part below 0.7 means a lean
            // of more than about 45 degrees: a y part of 0.5 is 60 degrees and is reported, 0.9 is
            // about 26 degrees and is not.
            found.molarAxis = std::fabs(Zt[1]) < 0.7f;
        } else {
            // Only a moved tube takes the attachment along. After an edit of the attachment or the
            // lever this step would undo the place the user has just given it.
            if (tube) distalizer::moveBracketToHeight(A, scene, distalizerType, opaqueParts, I, Xm);
            point Oa, Xa, Ya, Za;
            // Read after the possible move above, since the arm starts from the new place.
            distalizer::getBracketFrame(A, scene, true, &Oa, &Xa, &Ya, &Za);
            Marker3D* marker = armCurveMarker(left, true);
            float h = -1.0f;
            armCurveValue(left, h);
            if (h < 0.0f) {
                // The default lever is 35 % of the distance between the brackets, so 20 mm gives 7
                // mm. It is stored, and later previews keep it even when that distance changes.
                h = 0.35f * meshkernel::len(Oa - Om);
                if (marker) setArmCurveValue(left, h);
            }
            const point C = Oa - Za * h;
            const point W = meshkernel::normalized(C - Om);
            // The angle is taken from W and not from V, so the change of sign between the sides
            // does not enter it.
            const float degrees = distalizer::connectorAngleDegrees(Ym, Zm, W);
            const point V = W * (left ? 1.0f : -1.0f);

            // The mesh belongs to this method until setObject accepts it; both paths on which the
            // scene does not take it delete it.
            Mesh* connection = QuarnelDigitalDistalizerConstructor::getConnection(M, distalizerType);
            meshkernel::apply_xform(connection, distalizer::connectorTransform(Om, Xm, V), true, true);
            connection->need_normals(true);
            if (!scene->getObjectByName(QStringLiteral("connector_") + M)) {
                if (Object3D* c = scene->setObject(connection, QStringLiteral("connector_") + M, false, false)) {
                    c->setObjectMetallic(1.0f);
                    if (!distalizer::connectorAngleValid(degrees)) c->setUniformColor(QColor(Qt::red));
                } else {
                    delete connection;
                }
            } else {
                delete connection;
            }

            // Starts as true, so an arm that could not be built at all is not reported as too
            // close to the teeth; it shows up as a missing part instead.
            bool clear = true;
            if (Mesh* arm = buildArm(left, h, &clear)) placeArm(left, arm, clear);
            const float span = meshkernel::len(Oa - Om);
            const float needed = distalizer::shortestArmSpan(distalizerType, sideWidgets(left).conform->isChecked());
            // A short span does not prevent the build. It is recorded, and showFindings and
            // resolveOrientations then treat spanNeeded above 0 as the sign that moving parts on
            // this page will not help.
            if (span < needed) {
                found.span = span;
                found.spanNeeded = needed;
            }
            found.jig = !jigOk;
            found.connector = !distalizer::connectorAngleValid(degrees);
            found.arm = !clear;
            // A narrower form of the arm finding: the arm fails and already its start at the
            // attachment is too close. showFindings then advises moving the attachment and not the
            // lever.
            found.armStart = !clear && !armStartClear(left);
            result = true;
        }
    }
    if (decided) {
        const SideWidgets w = sideWidgets(left);
        w.anterior->setEnabled(result);
        w.middle->setEnabled(result);
    }
    showFindings();
    scene->update();
    // Next follows what the side now is.
    emit definitionAdded();
}

// Puts the message together from the findings and notes of the available sides, the right one
// first. The text passed in stands on top, then the heading, the findings and the notes. With
// nothing to say the message is hidden, so calling it is also the way to clear an old one.
void CmdDigitalDistalizer::showFindings(const QString& first)
{
    QStringList lines;
    for (bool left : {false, true}) {
        if (!sideAvailable(left)) continue;
        const SideFindings& f = findings[left ? 1 : 0];
        const SideWidgets w = sideWidgets(left);
        const QString side = left ? tr("Left side") : tr("Right side");
        auto button = [](const QPushButton* b) { return b->text().replace(QLatin1Char('\n'), QLatin1Char(' ')); };
        if (!f.unplaced.isEmpty())
            lines << tr("%1: no part could be placed on tooth %2.%3. Check its segmentation in the teeth "
                        "segmentation step.")
                         .arg(side, f.unplaced.left(1), f.unplaced.mid(1));
        if (f.noAxis)
            lines << tr("%1: the anterior tooth %2.%3 has no usable axis. Segment it again in the teeth "
                        "segmentation step.")
                         .arg(side, anteriorTooth(left).left(1), anteriorTooth(left).mid(1));
        if (f.tubeAxis)
            lines << tr("%1: the tube is not level with the anterior tooth. Move the tube (%2) up or down, or "
                        "tilt it, toward the anterior tooth's crown.")
                         .arg(side, button(w.posterior));
        if (f.molarAxis)
            lines << tr("%1: the axis of the molar %2.%3 is far from upright. Correct it in the teeth segmentation "
                        "step, or segment the tooth again.")
                         .arg(side, molarTooth(left).left(1), molarTooth(left).mid(1));
        if (f.spanNeeded > 0.0f) {
            // Nothing moved on this page makes room for the arm: said alone.
            const QString A = anteriorTooth(left);
            // The tooth in front of the attachment's, back to the canine.
            const int position = A.mid(1).toInt();
            // For the attachment on 24 the advice names 23. For 23 or 22 there is no tooth to
            // offer, "front" stays empty and the message says that these teeth cannot carry the
            // arm.
            const QString front = position > 3 ? A.left(1) + QString::number(position - 1) : QString();
            const QString shortBy =
                tr("%1: the attachment on tooth %2 lies only %3 mm from the tube, and the arm needs %4 mm between "
                   "them (the molar stands next to it).")
                    .arg(side, toothText(A), QString::number(double(f.span), 'f', 1),
                         QString::number(double(f.spanNeeded), 'f', 1));
            lines << (front.isEmpty()
                          ? shortBy + QLatin1Char(' ') + tr("These teeth cannot carry this side's arm.")
                          : shortBy + QLatin1Char(' ') +
                                tr("Choose tooth %1 instead of %2 in the teeth segmentation step and segment it.")
                                    .arg(toothText(front), toothText(A)));
            // The jig, connector and arm lines are skipped, as their advice would not bring the
            // brackets further apart.
            continue;
        }
        if (f.jig)
            lines << tr("%1: the tube's jig enters the molar. Move the tube (%2) off the tooth.")
                         .arg(side, button(w.posterior));
        if (f.connector)
            lines << tr("%1: the arm meets the tube from inside the tooth. Turn the tube (%2) about the tooth's "
                        "long axis toward the arm.")
                         .arg(side, button(w.posterior));
        if (f.armStart)
            lines << tr("%1: the arm starts too close to the gum or to a neighbouring crown, at the attachment on "
                        "tooth %2.%3. Move the attachment (%4) over its crown.")
                         .arg(side, anteriorTooth(left).left(1), anteriorTooth(left).mid(1), button(w.anterior));
        else if (f.arm)
            lines << tr("%1: the arm comes too close to the teeth. Move its lever (%2) or make it conformed.")
                         .arg(side, button(w.middle));
    }
    // The heading is added before the notes are appended, so a side with notes but no findings is
    // not called invalid. It is prepended before "first", which therefore ends up above it.
    if (!lines.isEmpty()) lines.prepend(tr("Invalid configuration."));
    if (!first.isEmpty()) lines.prepend(first);
    for (bool left : {false, true})
        if (sideAvailable(left)) lines << notes[left ? 1 : 0];
    if (lines.isEmpty()) {
        scene->hideMessage();
        return;
    }
    scene->showMessage(lines.join(QLatin1Char('\n')), true, false, false);
}

// Works in two ways. When both arms exist, the requested sides keep their place and are adapted to
// the present type. Otherwise each requested side without an arm is laid out from the beginning,
// and a side that has its arm is left alone.
void CmdDigitalDistalizer::rebuild(bool left, bool right)
{
    const bool rightArm = scene->getObjectByName(QStringLiteral("dd_arm_1")) != nullptr;
    const bool leftArm = scene->getObjectByName(QStringLiteral("dd_arm_2")) != nullptr;
    if (leftArm && rightArm) {
        for (bool side : {true, false}) {
            if (side ? !left : !right) continue;
            const QString A = anteriorTooth(side);
            Object3D* b = scene->getObjectByName(QStringLiteral("bracket_") + A);
            Object3D* t = scene->getObjectByName(QStringLiteral("tooth_") + A);
            if (b && t) {
                // The editor is created with the new type and asked for a move of zero length, so
                // the attachment keeps the place the user gave it. Its scope ends before the
                // preview, which may touch the same bracket.
                scBracketEditor editor(b, t, scBracketPositioner::DigitalDistalizer, 0, scene, distalizerType,
                                       bandOffset);
                editor.setAdaptiveMode(false);
                editor.setJigCollisionVisible(false);
                editor.setDistancesVisible(false);
                editor.setMovementsEditable(false, false, true, true, false, false);
                editor.moveBracket(1, 0.0f);
            }
            // Called with the anterior tooth, so the tube stays and the attachment is not moved to
            // the tube's height again.
            onPreviewChange(A);
            for (const QString& name : {QStringLiteral("bracket_") + A, QStringLiteral("jig_") + A})
                if (Object3D* o = scene->getObjectByName(name)) o->setObjectMetallic(opaqueParts ? 1.0f : 0.5f);
        }
        return;
    }

    // Each requested side whose own arm is missing is laid out anew.
    auto lay = [&](bool side) { return side ? left && !leftArm : right && !rightArm; };
    std::vector<QString> teeth;
    for (bool side : {true, false})
        if (lay(side)) teeth.insert(teeth.end(), {anteriorTooth(side), molarTooth(side)});
    if (teeth.empty()) return;
    scBracketPositioner positioner(scene, scBracketPositioner::DigitalDistalizer, distalizerType, bandOffset);
    for (const QString& n : teeth) {
        // One tooth per call: the positioner leaves out the teeth it cannot place.
        std::vector<Mesh*> brackets, jigs, cuts;
        std::vector<bool> collisions;
        // The tooth number is empty when the side has no such tooth.
        if (n.isEmpty()) continue;
        positioner.getDigitalDistalizerPositioned({n}, brackets, jigs, cuts, collisions);
        if (brackets.empty()) continue;
        const size_t i = 0;
        const bool molar = n.contains(QLatin1Char('6'));
        const float op = opaqueParts || molar ? 1.0f : 0.5f;
        scene->removeObject(scene->getObjectByName(QStringLiteral("bracket_") + n));
        Object3D* b = scene->setObject(brackets[i], QStringLiteral("bracket_") + n, false, false);
        if (b) {
            b->setObjectMetallic(op);
            if (n.contains(QLatin1Char('3'))) b->setVisible(false);
        }
        if (cuts[i]) {
            scene->removeObject(scene->getObjectByName(QStringLiteral("cut_") + n));
            scene->setObject(cuts[i], QStringLiteral("cut_") + n, false, true);
            // A molar tube that comes with a cut takes the type's finish after all: with type 1
            // the value 1 set above becomes 0.5.
            if (b && molar) b->setObjectMetallic(opaqueParts ? 1.0f : 0.5f);
        }
        if (jigs[i]) {
            scene->removeObject(scene->getObjectByName(QStringLiteral("jig_") + n));
            if (Object3D* j = scene->setObject(jigs[i], QStringLiteral("jig_") + n, false, false)) {
                // A molar jig is shown only when it collides. Its red colour is also what
                // checkArmsValidity and onPreviewChange read later, so it has to be set here even
                // for a jig that stays hidden.
                j->setVisible(molar && collisions[i]);
                j->setUniformColor(collisions[i] ? QColor(Qt::red) : QColor(Qt::blue));
            }
        }
    }
    // A second loop, because orienting a side needs the frames of both its brackets. The test
    // still gives the same answer as above, since the arm flags were read at the start and do not
    // notice arms built meanwhile.
    for (bool side : {true, false})
        if (lay(side)) resolveOrientations(side);
}

// Turns freshly placed brackets into a working side: the tube is seated facing the attachment,
// brought level with it and previewed. Then up to three rounds turn the tube, shift the attachment
// and set the lever until nothing changes. Without a placed tube, or when it cannot be seated, it
// returns before any arm is built.
void CmdDigitalDistalizer::resolveOrientations(bool left)
{
    const QString M = molarTooth(left);
    const QString A = anteriorTooth(left);
    if (M.isEmpty() || !scene->getObjectByName(QStringLiteral("bracket_") + M)) return;
    point Oa, Om, Ym;
    if (!distalizer::getBracketFrame(A, scene, false, &Oa, nullptr, nullptr, nullptr) ||
        !distalizer::getBracketFrame(M, scene, false, &Om, nullptr, &Ym, nullptr))
        return;
    // The sign makes the direction run from the molar to the anterior tooth on the left and the
    // other way on the right.
    point D = meshkernel::normalized(Om - Oa) * (left ? -1.0f : 1.0f);
    // Takes out the part along the tube's Y axis, so the direction lies across that axis. With Ym
    // = (0, 1, 0), (0.6, 0.8, 0) becomes (0.6, 0, 0), and the next step stretches it to (1, 0, 0).
    D = D - Ym * meshkernel::dot(D, Ym);
    D = meshkernel::normalized(D);
    if (!distalizer::reseatBracketOnTooth(M, scene, distalizerType, D, bandOffset)) return;
    // Must come before the preview, which builds no arm while the tube's plane misses the anterior
    // tooth's axis.
    levelTubeWithAnteriorTooth(left);
    onPreviewChange(M);
    Object3D* tube = scene->getObjectByName(QStringLiteral("bracket_") + M);
    // Taken after seating and levelling, so the angle noted at the end covers only the turns made
    // in the rounds below.
    const point tubeY0 = tube && tube->getMesh() ? tube->getMesh()->getXrefY() : point(0, 1, 0);
    // Previewing the tube moves the attach to its height, which moves the arm a
    // little: a few turns settle.
    for (int pass = 0; pass < 3; ++pass) {
        // An attachment too near the tube leaves the arm no room: turning the
        // tube only walks it round the molar's corner.
        if (findings[left ? 1 : 0].spanNeeded > 0.0f) break;
        const bool turned = turnTubeTowardArm(left);
        if (turned) {
            // The lever's first value follows the tube to its new place.
            setArmCurveValue(left, -1.0f);
            onPreviewChange(M);
        }
        // The lever's first value follows an attachment moved off the arch.
        const bool shifted = clearArmStartOfTheArch(left);
        if (shifted) {
            setArmCurveValue(left, -1.0f);
            onPreviewChange(A);
        }
        const bool moved = clearArmOfTheTeeth(left);
        // Only the lever has changed here, so the preview is asked for the anterior tooth and the
        // attachment stays.
        if (moved) onPreviewChange(anteriorTooth(left));
        // A round in which no step helped would repeat itself exactly, so the loop ends early.
        if (!turned && !shifted && !moved) break;
    }
    // Looked up again because the steps above work on the tube by its tooth number, and the object
    // seen before them need not be the present one.
    tube = scene->getObjectByName(QStringLiteral("bracket_") + M);
    if (tube && tube->getMesh()) {
        // Rounding can carry the product of two unit vectors slightly past 1, for which acos gives
        // no number; the clamp prevents that.
        const float c = std::clamp(meshkernel::dot(meshkernel::normalized(tubeY0),
                                                   meshkernel::normalized(tube->getMesh()->getXrefY())),
                                   -1.0f, 1.0f);
        const float degrees = std::acos(c) * 180.0f / float(M_PI);
        // Turns below half a degree are not worth telling the user.
        if (degrees >= 0.5f)
            noteLayout(left, tr("the tube on tooth %1 was turned %2 degrees about its long axis toward the arm, so "
                                "that the arm meets it from outside the tooth.")
                                 .arg(toothText(M), QString::number(double(degrees), 'f', 1)));
    }
    // What the user sees: the notes beside the checks.
    showFindings();
}

// Measures the signed distance from the arch to the attachment's origin, where the arm begins,
// against the clearance for the present kind of arm. If the arch or the frame is missing it
// answers true, so nothing is moved or reported on the strength of a measurement that was not
// made.
bool CmdDigitalDistalizer::armStartClear(bool left)
{
    const QString A = anteriorTooth(left);
    Object3D* arch = scene->getObjectByName(QStringLiteral("upperArch"));
    const meshkernel::meshDistance* distance = arch ? arch->getMeshDistance() : nullptr;
    point Oa;
    if (!distance || !distalizer::getBracketFrame(A, scene, true, &Oa, nullptr, nullptr, nullptr)) return true;
    const float needed = sideWidgets(left).conform->isChecked() ? distalizer::kConformedArmClearance
                                                                : distalizer::kCurvedArmClearance;
    return distance->getSignedDistanceFrom(Oa) > needed;
}

bool CmdDigitalDistalizer::clearArmStartOfTheArch(bool left)
{
    // Acts only when the arm failed and its start is the reason; a lever set too close is left to
    // clearArmOfTheTeeth.
    if (!findings[left ? 1 : 0].arm || armStartClear(left)) return false;
    const QString A = anteriorTooth(left);
    Object3D* bracket = scene->getObjectByName(QStringLiteral("bracket_") + A);
    Object3D* tooth = scene->getObjectByName(QStringLiteral("tooth_") + A);
    if (!bracket || !tooth) return false;
    // The attachment moves over its crown to the nearest place whose hole is
    // clear: a quarter millimetre further each round, 1.5 mm at most, mesially
    // or distally first, then toward the occlusal or the gingival side; each
    // try starts from where the attachment was.
    constexpr float kStep = 0.25f, kFarthest = 1.5f;
    bool found = false;
    {
        scBracketEditor editor(bracket, tooth, scBracketPositioner::DigitalDistalizer, 0, scene, distalizerType,
                               bandOffset);
        editor.setAdaptiveMode(false);
        editor.setJigCollisionVisible(false);
        editor.setDistancesVisible(false);
        // At most 24 tries: four directions at each of six distances, 0.25, 0.5 and so on up to
        // 1.5 mm. The distance is the outer loop, so the smallest move that helps is found first.
        for (float along = kStep; !found && along <= kFarthest + 1e-3f; along += kStep)
            for (const int direction : {0, 1, 2, 3}) {
                editor.moveBracket(direction, along);
                // The editor has moved the attachment in the scene and armStartClear reads its
                // frame from there, so the test sees this try.
                if ((found = armStartClear(left))) {
                    // The order must match the direction numbers given to moveBracket, as the
                    // index is used for both. QT_TR_NOOP only marks the words for translation; the
                    // tr call below translates them.
                    const char* const toward[] = {QT_TR_NOOP("distally"), QT_TR_NOOP("mesially"),
                                                  QT_TR_NOOP("toward the incisal edge"), QT_TR_NOOP("toward the gum")};
                    noteLayout(left, tr("the attachment on tooth %1 was moved %2 mm %3, so that the arm starts clear "
                                        "of the gum and of the neighbouring crowns.")
                                         .arg(toothText(A), QString::number(double(along), 'f', 2),
                                              tr(toward[direction])));
                    break;
                }
                // Puts the attachment back before the next try. A successful try leaves the loop
                // before this line and stays, while after a full search without success the
                // attachment is where it began.
                editor.resetPosition(false);
            }
    }
    return found;
}

// Searches for a lever value whose arm stays clear and stores it, but leaves the arm in the scene
// as it is: the caller has to preview when this returns true. It returns false without changing
// anything when the arm has no finding or no value fits.
bool CmdDigitalDistalizer::clearArmOfTheTeeth(bool left)
{
    if (!findings[left ? 1 : 0].arm) return false;
    const QString M = molarTooth(left);
    const QString A = anteriorTooth(left);
    point Om, Xm, Ym, Zm, Oa, Za;
    float h0 = -1.0f;
    if (!distalizer::getBracketFrame(M, scene, true, &Om, &Xm, &Ym, &Zm) ||
        !distalizer::getBracketFrame(A, scene, true, &Oa, nullptr, nullptr, &Za) || !armCurveValue(left, h0))
        return false;
    // The values the arm's lever reaches (its track point 0.35 mm to 5.3 mm
    // short of the ends), the nearest to the present one first.
    const float highest = meshkernel::dot(Oa - Om, Za) - 5.3f;
    // If the brackets lie 20 mm apart along the attachment's Z axis, the values run from 0.35 in
    // steps of 0.25 up to 14.6, below the limit of 14.7. Under 5.65 mm the list is empty and the
    // search fails.
    std::vector<float> candidates;
    for (float h = 0.35f; h <= highest; h += 0.25f) candidates.push_back(h);
    // Sorted by the distance from the present value so that the arm changes as little as possible.
    // Starting from 7 the order is 7.1, 6.85, 7.35, 6.6.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [h0](float a, float b) { return std::fabs(a - h0) < std::fabs(b - h0); });
    for (float h : candidates) {
        // A value that makes the arm meet the tube at a bad angle would only trade one finding for
        // another. This test is also cheaper than building an arm, so it comes first.
        if (!distalizer::connectorAngleValid(
                distalizer::connectorAngleDegrees(Ym, Zm, meshkernel::normalized(Oa - Za * h - Om))))
            continue;
        bool clear = true;
        // The trial arm is built for its clearance alone and deleted at once.
        delete buildArm(left, h, &clear);
        if (!clear) continue;
        setArmCurveValue(left, h);
        noteLayout(left, tr("the arm's lever was set from %1 mm to %2 mm, so that the arm stays clear of the teeth.")
                             .arg(QString::number(double(h0), 'f', 2), QString::number(double(h), 'f', 2)));
        return true;
    }
    return false;
}

// Brings the tube's plane to the anterior tooth's axis, first by sliding the tube along the molar
// and, if that is not enough, by tilting it about its long axis. A tube that is already level, or
// one that cannot be measured, is left alone.
void CmdDigitalDistalizer::levelTubeWithAnteriorTooth(bool left)
{
    const QString M = molarTooth(left);
    point Om, Xm, P1, P2, I;
    if (!distalizer::getBracketFrame(M, scene, true, &Om, &Xm, nullptr, nullptr) ||
        !distalizer::getToothAxisLimits(anteriorTooth(left), scene, &P1, &P2) ||
        distalizer::tubeCrossesToothAxis(Om, Xm, P1, P2, &I))
        return;
    // The tube's plane through the middle of the anterior tooth's axis.
    const float distance = meshkernel::dot((P1 + P2) * 0.5f - Om, Xm);
    Object3D* tube = scene->getObjectByName(QStringLiteral("bracket_") + M);
    // The slide follows the mesh's own X axis, which may point against the Xm of the frame. If the
    // tube must go 1.2 mm along Xm and the two are opposed, the slide is -1.2.
    const float sign = meshkernel::dot(tube->getMesh()->getXrefX(), Xm) < 0.0f ? -1.0f : 1.0f;
    bool jigClear = true;
    const bool slid = distalizer::slideBracketAlongX(M, scene, distalizerType, sign * distance, bandOffset, &jigClear);
    if (slid && !jigClear) {
        // The same slide backwards restores the old place when the jig would enter the molar; no
        // tilt is tried after that.
        distalizer::slideBracketAlongX(M, scene, distalizerType, -sign * distance, bandOffset, nullptr);
        return;
    }
    point after, Xa;
    if (slid && distalizer::getBracketFrame(M, scene, true, &after, &Xa, nullptr, nullptr)) {
        // Upper crowns point to -y: up is toward the gum.
        const float moved = meshkernel::dist(after, Om);
        // The slide may end short of what was asked, so the result is tested again. If the tube is
        // still not level, it stays at the place it reached and the tilt starts from there.
        if (distalizer::tubeCrossesToothAxis(after, Xa, P1, P2, nullptr)) {
            if (moved >= 0.05f)
                noteLayout(left, tr("the tube on tooth %1 was moved %2 mm %3 along the molar, level with the "
                                    "anterior tooth.")
                                     .arg(toothText(M), QString::number(double(moved), 'f', 2),
                                          after[1] > Om[1] ? tr("toward the gum") : tr("toward the chewing surface")));
            return;
        }
    }
    // A short crown gives the tube no room to slide: the tube sits on the
    // slope toward its cusps, tilted, and its plane passes far above or below
    // the anterior tooth. It is tilted about its own long axis until its plane
    // passes through the middle of the anterior tooth's axis.
    tube = scene->getObjectByName(QStringLiteral("bracket_") + M);
    // Frame and object are read again because the slide has changed them.
    if (!tube || !tube->getMesh() || !distalizer::getBracketFrame(M, scene, true, &Om, &Xm, nullptr, nullptr)) return;
    const point X0 = tube->getMesh()->getXrefX();
    const point Z0 = meshkernel::normalized(meshkernel::cross(X0, tube->getMesh()->getXrefY()));
    // The new X axis is perpendicular to the long axis and to the line toward the middle of the
    // tooth's axis, so the tube's plane contains that middle. With Z0 = (0, 0, 1) and a line of
    // (10, 2, 0) the cross product is (-2, 10, 0), whose product with the line is 0; from X0 = (0,
    // 1, 0) that is a tilt of about 11.3 degrees.
    point x = meshkernel::normalized(meshkernel::cross(Z0, (P1 + P2) * 0.5f - Om));
    // Both senses of the axis give the same plane; the one nearer the old axis avoids turning the
    // tube upside down.
    if (meshkernel::dot(x, X0) < 0.0f) x = -x;
    bool tiltClear = false;
    if (!distalizer::tiltBracketAboutZ(M, scene, distalizerType, x, bandOffset, &tiltClear)) return;
    point tilted, Xt;
    if (!tiltClear || !distalizer::getBracketFrame(M, scene, true, &tilted, &Xt, nullptr, nullptr) ||
        !distalizer::tubeCrossesToothAxis(tilted, Xt, P1, P2, nullptr)) {
        // A tilt that drives the jig into the molar or still misses the axis is undone by giving
        // the old X axis back. A slide made before it remains.
        distalizer::tiltBracketAboutZ(M, scene, distalizerType, X0, bandOffset, nullptr);
        return;
    }
    const float degrees =
        std::acos(std::clamp(meshkernel::dot(meshkernel::normalized(X0), x), -1.0f, 1.0f)) * 180.0f / float(M_PI);
    noteLayout(left, tr("the tube on tooth %1 was tilted %2 degrees about its long axis, level with the anterior "
                        "tooth.")
                         .arg(toothText(M), QString::number(double(degrees), 'f', 1)));
}

// Turns the tube about its X axis when the arm would meet it from inside the tooth. True means
// that the tube was turned and the side needs a new preview; it does not promise that the angle is
// now right, since a partial turn is accepted too.
bool CmdDigitalDistalizer::turnTubeTowardArm(bool left)
{
    const QString M = molarTooth(left);
    const QString A = anteriorTooth(left);
    Object3D* tube = scene->getObjectByName(QStringLiteral("bracket_") + M);
    point Om, Xm, Ym, Zm, Oa, Za;
    if (!tube || !distalizer::getBracketFrame(M, scene, true, &Om, &Xm, &Ym, &Zm) ||
        !distalizer::getBracketFrame(A, scene, true, &Oa, nullptr, nullptr, &Za))
        return false;
    float h = -1.0f;
    armCurveValue(left, h);
    // The same default as in onPreviewChange, so the angle is judged for the arm that the preview
    // would build.
    if (h < 0.0f) h = 0.35f * meshkernel::len(Oa - Om);
    const point W = meshkernel::normalized(Oa - Za * h - Om);
    if (distalizer::connectorAngleDegrees(Ym, Zm, W) > 0.0f) return false;

    // The outward axis that leaves the arm's direction, seen along the tube's
    // own X axis, the margin's angle on the outer side of the tube.
    const point X = tube->getMesh()->getXrefX(), Y = tube->getMesh()->getXrefY();
    // W without its part along X is the arm's direction as seen along the turning axis; v is the
    // old outward axis made perpendicular to it.
    const point u = meshkernel::normalized(W - X * meshkernel::dot(W, X));
    const point v = meshkernel::normalized(Y - u * meshkernel::dot(Y, u));
    const float margin = kTubeTurnMargin * float(M_PI) / 180.0f;
    // The target lies 3 degrees from v toward u. With u = (1, 0, 0) and v = (0, 1, 0) it is about
    // (0.052, 0.999, 0), so the arm leaves just on the outer side and not exactly on the limit.
    const point target = u * std::sin(margin) + v * std::cos(margin);
    // As far as the jig stays clear of the molar.
    for (float share : {1.0f, 0.75f, 0.5f, 0.25f}) {
        bool jigClear = false;
        // Mixes the old and the wanted axis; a share of 1 is the full turn and 0.25 the smallest
        // one tried. Each try is computed from the original Y, so a rejected one does not add to
        // the next.
        const point y = meshkernel::normalized(Y * (1.0f - share) + target * share);
        if (distalizer::turnBracketAboutX(M, scene, distalizerType, y, bandOffset, &jigClear) && jigClear) return true;
    }
    // No share kept the jig clear, so the original outward axis is given back before reporting
    // failure.
    distalizer::turnBracketAboutX(M, scene, distalizerType, Y, bandOffset, nullptr);
    return false;
}

// Rebuilds the arms alone, since the connector does not depend on the gap. Sides whose anterior
// button is disabled are left out: they are unavailable or have failed the tube check and have no
// arm.
void CmdDigitalDistalizer::onChangeGap(double gap)
{
    if (prefs) prefs->setDigitalDistalizerConnectionGap(float(gap));
    for (bool left : {true, false})
        if (sideWidgets(left).anterior->isEnabled()) rebuildArm(left);
    emit definitionChanged();
    modified();
}

// Returns whether the new arm is clear, and false when no lever value is stored. If no mesh can be
// built, the arm in the scene stays as it was.
bool CmdDigitalDistalizer::rebuildArm(bool left)
{
    float h = 0.0f;
    if (!armCurveValue(left, h)) return false;
    bool clear = true;
    Mesh* arm = buildArm(left, h, &clear);
    if (!arm) return clear;
    // Each build is coloured by its own clearance: a cleared arm is no longer red.
    placeArm(left, arm, clear);
    return clear;
}

// Takes over the mesh, which must not be null: it goes to the scene or is deleted here, so the
// caller must not use it afterwards. The old arm is removed first to free the name.
void CmdDigitalDistalizer::placeArm(bool left, Mesh* arm, bool clear)
{
    scene->removeObject(scene->getObjectByName(armName(left)));
    arm->need_normals(true);
    if (Object3D* a = scene->setObject(arm, armName(left), false, false)) {
        a->setObjectMetallic(opaqueParts ? 1.0f : 0.5f);
        if (!clear) a->setUniformColor(QColor(Qt::red));
    } else {
        delete arm;
    }
}

// ---- materials ----

void CmdDigitalDistalizer::applyPartMaterial(const QString& name, bool jig)
{
    Object3D* o = scene->getObjectByName(name);
    if (!o) return;
    // A molar jig is a checking aid and not a part of the appliance, so it is shown, half
    // transparent, only while it is red.
    if (jig) {
        o->setVisible(isPureRed(o));
        o->setOpacity(0.4f);
        return;
    }
    o->setOpacity(1.0f);
    o->setVisible(true);
    // Parts on a molar have a 6 in their names and keep the full value with every type. The arms,
    // "dd_arm_1" and "dd_arm_2", have none and follow the type.
    const float op = opaqueParts || name.contains(QLatin1Char('6')) ? 1.0f : 0.5f;
    // A red part gets the opacity only, so that its colour, which checkArmsValidity reads as a
    // failed check, is left alone.
    if (!isPureRed(o))
        o->setObjectMetallic(op);
    else
        o->setOpacity(op);
}

// Used on entry when the parts already exist and nothing is laid out. The anterior jig is the hook
// base of the attachment and is treated as a normal part; only the molar jig follows the jig rule.
void CmdDigitalDistalizer::updateObjectsMaterials()
{
    auto part = [this](const QString& name) { applyPartMaterial(name, false); };
    for (bool left : {true, false}) {
        part(QStringLiteral("bracket_") + anteriorTooth(left));
        part(QStringLiteral("bracket_") + molarTooth(left));
        part(QStringLiteral("jig_") + anteriorTooth(left));
        applyPartMaterial(QStringLiteral("jig_") + molarTooth(left), true);
    }
    for (const char* name : {"connector_16", "connector_26", "dd_arm_1", "dd_arm_2"}) part(QLatin1String(name));
}
