// The band selection step: data, page, brush, groups, redefinition and cleaning,
// completion and lifecycle. The band construction, the preview and the undercut
// map are in cmdmanualselection_bands.cpp.
#include "cmdmanualselection.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <memory>

#include "Mesh.h"
#include "MeshComponents.h"
#include "Object3D.h"
#include "Tools3D.h"
#include "TreeViewFrame.h"
#include "customopenglscene.h"
#include "mainwindow.h"
#include "preferences.h"
#include "ui_mainwindow.h"
#include "utils.h"
#include "wizard.h"
#include "commandkit.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

using cmdkit::latin;

// The row is the group and the column the item in it: row 0 is the main bands, row 1 the
// extensions, so extensions are band_2 and band_3. kSelectionNames must keep the same layout.
const char* const kBandNames[2][2] = {{"band_0", "band_1"}, {"band_2", "band_3"}};
const char* const kSelectionNames[2][2] = {{"selection_0", "selection_1"}, {"selection_2", "selection_3"}};

}  // namespace

CmdManualSelection::CmdManualSelection(QAction* action, QWidget* button, bool checkable,
                                       ModelTreeEntityType entityType, int selectionFilter, MainWindow* mainWindow)
    : Command(action, button, checkable, entityType, selectionFilter, mainWindow)
{
    // setUIforStep shows and hides this button, and keeping its space stops the page from shifting
    // each time.
    if (ui && ui->pbRedefineSelection) setRetainSizeWhenHidden(ui->pbRedefineSelection);
}

CmdManualSelection::~CmdManualSelection()
{
    for (const QMetaObject::Connection& c : connections) disconnect(c);
}

// ---------------------------------------------------------------- groups

QStringList CmdManualSelection::getActiveBandsNames(int group) const
{
    // Group 0 is the bands and -1 the group whose button is checked; other values mean the
    // extensions. So -1 with the bands button unchecked gives band_2 and band_3.
    const bool bands = group == 0 || (group == -1 && ui && ui->pbBandsSelection->isChecked());
    return {latin(kBandNames[bands ? 0 : 1][0]), latin(kBandNames[bands ? 0 : 1][1])};
}

QStringList CmdManualSelection::getActiveSelectionsNames(int group) const
{
    const bool bands = group == 0 || (group == -1 && ui && ui->pbBandsSelection->isChecked());
    return {latin(kSelectionNames[bands ? 0 : 1][0]), latin(kSelectionNames[bands ? 0 : 1][1])};
}

void CmdManualSelection::removeNamed(const QStringList& names) { removeShellsNamed(scene, names); }

void CmdManualSelection::removeGroupObjects(int group)
{
    removeNamed(getActiveBandsNames(group));
    removeNamed(getActiveSelectionsNames(group));
}

void CmdManualSelection::setObjectsVisible(const QStringList& names, bool visible)
{
    if (!scene) return;
    for (const QString& name : names)
        if (Object3D* o = scene->getObjectByName(name)) o->setVisible(visible);
}

bool CmdManualSelection::isFrameWorkScheme() const { return wizard && wizard->isFrameWork(); }

// ---------------------------------------------------------------- lifecycle

QString CmdManualSelection::refinedArchName() const
{
    return wizard && wizard->isUpperWorkingArch() ? latin("upper_refined") : latin("lower_refined");
}

bool CmdManualSelection::takeWorkingArch(bool setOpaque)
{
    // Forgetting first means that a failed start leaves the brush without an arch, rather than
    // holding one from an earlier run.
    bandBrush.forget();
    if (!scene || !wizard) return false;
    if (!bandBrush.take(scene, refinedArchName(), setOpaque)) return false;
    // The stored areas are found again vertex by vertex, within 0.01 mm.
    bandBrush.setReplayReach2(0.01f * 0.01f);
    return true;
}

void CmdManualSelection::startOnWorkingArch(bool setOpaque)
{
    // initialize and runCommand both start through here. Without the refined arch the step stays
    // unconnected and the brush empty, which is why other methods test the brush's object or mesh
    // before using it.
    if (!scene || !wizard || !ui || !scene->getObjectByName(refinedArchName())) {
        bandBrush.forget();
        return;
    }
    // The brush's tables of the refined arch are built here and the stored areas
    // found on it again: on a scan refined to millions of faces that holds the
    // GUI thread for most of a second. The busy page covers it and gives back
    // the step's page.
    ui->stackedWidgetCommandUI->setCurrentIndex(Ui_PageSelection::PageSelectionIndex);
    const MainWindow::BusyScope busy(mainWindow, tr("Prepare models"));
    // The page is connected only once the brush holds the arch, since connectUI clears, replays
    // and paints through it.
    if (takeWorkingArch(setOpaque)) connectUI();
}

void CmdManualSelection::refreshTree(bool previewOpacity)
{
    if (!treeView || !wizard) return;
    const bool tads = wizard->schemeHaveTADS();
    const bool upper = wizard->isUpperWorkingArch();
    treeView->updateTree(tads, false);
    treeView->enabledElements(true, true, true, true, tads, false, false, false, false, false, false, false, false,
                              false, false, true);
    // The preference applies to the working arch, and only when asked for; otherwise, or without
    // preferences, it is fully opaque. The opposite arch is set to 0 in both cases.
    const int arch = previewOpacity && prefs ? prefs->getPreviewArchesOpacity() : 100;
    treeView->setOpacity(upper ? UPPER_ARCH : LOWER_ARCH, arch, true);
    treeView->setOpacity(upper ? LOWER_ARCH : UPPER_ARCH, 0, true);
    treeView->setOpacity(EXPANDER, 20, true);
    if (tads) treeView->setOpacity(SUPPORTS, 100, true);
}

void CmdManualSelection::initialize()
{
    // Repeated calls do nothing until disconnecUI clears the flag. connectUI sets it too, because
    // runCommand gets there without passing here.
    if (started) return;
    started = true;
    if (!scene || !wizard) return;
    const bool upper = wizard->isUpperWorkingArch();
    const QString refined = refinedArchName();
    const QStringList shown = {latin("screw_0"), latin("screw_1"), refined};
    scene->showObjects(false, shown);
    scene->showCurves(false, shown);
    scene->showMarkers(false, shown);
    setExpandersVisible(true);
    if (tools) tools->workingView(upper);

    if (treeView) {
        treeView->setAnnotationsEnabled(false);
        treeView->enabledHelp(false, QString());
        if (upper)
            treeView->setUpperName(refined);
        else
            treeView->setLowerName(refined);
        treeView->setStructureNamePreview(latin("frameWork_preview"));
        treeView->setSupportsNamePreview(latin("supports_preview"));
        refreshTree(false);
        treeView->setElementVisibile(TADS, false);
        treeView->setElementVisibile(EXPANDER, wizard->schemeHaveExpander());
    }
    // The step opens on the bands group, so the extension bands are shown as finished shapes, as
    // onBandsSelection does when it switches back.
    setObjectsVisible({latin("band_2"), latin("band_3")}, true);
    startOnWorkingArch(true);
}

void CmdManualSelection::runCommand() { startOnWorkingArch(false); }

bool CmdManualSelection::isOptional() { return wizard && (wizard->isFrameWork() || wizard->schemeHaveFourTADS()); }

void CmdManualSelection::connectUI()
{
    started = true;
    setCommandTitle(tr("Manual Selection"));
    // This has to be set before replaySelection, which asks for group -1 and so reads the checked
    // button to choose the stored areas. bandsGroupActive below must agree with it, as the two
    // group slots compare against that flag.
    ui->pbBandsSelection->setChecked(true);
    ui->pbExtensionsSelection->setChecked(false);
    // Makes the first stroke remove the group's existing bands and stored areas, which would no
    // longer match the painting.
    clearGroupOnPick = true;
    bandsGroupActive = true;
    bandBrush.endStroke();
    // Clears what is still painted on the arch, so that the replay below starts from nothing and
    // leaves just the active group's areas.
    bandBrush.clearSelection(true);

    // Texts by scheme.
    const bool retainer = wizard->isRetainer();
    const bool framework = wizard->isFrameWork();
    if (retainer) {
        ui->lb0_Bands->setText(tr("Retainer's definition"));
        ui->lbBandsParameters->setText(tr("Retainer's parameters"));
        ui->lbExtensionsParameters->setText(tr("Positioner parameters"));
        ui->pbBandsSelection->setText(tr("Retainer's\ndefinition"));
        ui->pbExtensionsSelection->setText(tr("Positioner\ndefinition"));
    } else if (framework) {
        ui->lb0_Bands->setText(tr("Shape definition"));
        ui->lbBandsParameters->setText(tr("Shape parameters"));
        ui->lbExtensionsParameters->setText(tr("Additional shape parameters"));
        ui->pbBandsSelection->setText(tr("Shape\ndefinition"));
        ui->pbExtensionsSelection->setText(tr("Additional shape\ndefinition"));
    } else {
        ui->lb0_Bands->setText(tr("Band definition"));
        ui->lbBandsParameters->setText(tr("Band parameters"));
        ui->lbExtensionsParameters->setText(tr("Extension parameters"));
        ui->pbBandsSelection->setText(tr("Bands\ndefinition"));
        ui->pbExtensionsSelection->setText(tr("Extensions\ndefinition"));
    }
    ui->frUndercuts->setVisible(retainer || framework);

    replaySelection();
    // Kept as the state on entry. For the digital distalizer, later changes are compared with it
    // to decide whether the following steps must be invalidated.
    hadSelection = hasSelection();

    bool results;
    // isCompleted() is true for a framework even with nothing made, so it cannot tell whether
    // there are results. Any object with \"band\" in its name counts instead, extension bands
    // included.
    if (framework) {
        results = false;
        for (Object3D* o : scene->getAllObject())
            if (o->getName().contains(latin("band"))) results = true;
    } else if (wizard->isDigitalDistalizer()) {
        // The bands are optional there: the step is complete without any, but
        // the page shows results only once areas were painted.
        results = hadSelection && isCompleted();
    } else {
        results = isCompleted();
    }
    // Step 0 shows finished results with the Redefine button; otherwise the page opens ready for
    // painting.
    if (results)
        setUIforStep(0);
    else
        enterSelectionState(false);

    bandBrush.makeSphere(scene, latin("LocalSmoothSphere"));
    setRadiusFromPercent(prefs ? prefs->getSelectionRadiusDefault() : 10);
    updatePreferenceChanges();

    // The blockers last until the method returns, so loading the stored values does not look like
    // an edit by the user.
    const QSignalBlocker b1(ui->dsbExtOffset_Bands), b2(ui->dsbIntOffset_Bands), b3(ui->dsbExtOffset_Extensions),
        b4(ui->dsbIntOffset_Extensions), b5(ui->cbDisableUndercutCorrection), b6(ui->cbShowUndercuts);
    ui->dsbExtOffset_Bands->setValue(wizard->getBandExternalOffset());
    ui->dsbIntOffset_Bands->setValue(wizard->getBandInternalOffset());
    ui->dsbExtOffset_Extensions->setValue(wizard->getExtensionExternalOffset());
    ui->dsbIntOffset_Extensions->setValue(wizard->getExtensionInternalOffset());
    ui->cbShowUndercuts->setChecked(false);
    ui->cbDisableUndercutCorrection->setChecked(wizard->getDisabledUndercuts());

    // QDoubleSpinBox::valueChanged can have a QString overload beside the double one, so the
    // wanted one is named.
    const auto dbl = qOverload<double>(&QDoubleSpinBox::valueChanged);
    // Each connection is kept so that disconnecUI can drop exactly these. Left in place, they
    // would make a slot run twice per signal after the next entry.
    connections << connect(ui->pbBandsSelection, &QPushButton::clicked, this, &CmdManualSelection::onBandsSelection)
                << connect(ui->pbExtensionsSelection, &QPushButton::clicked, this,
                           &CmdManualSelection::onExtensionsSelection)
                << connect(ui->dsbExtOffset_Bands, dbl, this, &CmdManualSelection::onChangeExtOff)
                << connect(ui->dsbIntOffset_Bands, dbl, this, &CmdManualSelection::onChangeIntOff)
                << connect(ui->dsbExtOffset_Extensions, dbl, this, &CmdManualSelection::onChangeExtOff_Extensions)
                << connect(ui->dsbIntOffset_Extensions, dbl, this, &CmdManualSelection::onChangeIntOff_Extensions)
                << connect(ui->cbDisableUndercutCorrection, &QCheckBox::clicked, this,
                           &CmdManualSelection::onDisableUndercuts)
                << connect(ui->pbCleanSelection, &QPushButton::clicked, this, &CmdManualSelection::onCleanSelection)
                << connect(ui->hsLocalSelectionRadius, &QSlider::valueChanged, this,
                           &CmdManualSelection::onLocalRadiusChanged)
                << connect(ui->hsLocalSelectionRadius, &QSlider::sliderPressed, this,
                           &CmdManualSelection::onLocalRadiusEditing)
                << connect(ui->hsLocalSelectionRadius, &QSlider::sliderReleased, this,
                           &CmdManualSelection::onLocalRadiusFinished)
                << connect(scene, &CustomOpenGLScene::pointPicked, this, &CmdManualSelection::onPointPicked)
                << connect(scene, &CustomOpenGLScene::pickContinuoslyEnd, this,
                           &CmdManualSelection::onPointContinuoslyEnd)
                << connect(ui->pbRedefineSelection, &QPushButton::clicked, this, &CmdManualSelection::onRedefine)
                << connect(ui->pbPreview_Bands, &QPushButton::clicked, this, &CmdManualSelection::onPreview)
                << connect(ui->pbSavePrefs_Bands, &QPushButton::clicked, this, &CmdManualSelection::onSavePrefs)
                << connect(ui->pbResetPrefs_Bands, &QPushButton::clicked, this, &CmdManualSelection::onResetPrefs)
                << connect(ui->cbShowUndercuts, &QCheckBox::clicked, this, &CmdManualSelection::onShowUndercuts)
                << connect(ui->pbDefaultRadius_Bands, &QPushButton::clicked, this,
                           &CmdManualSelection::onRadiusDefault)
                << connect(ui->pbPrefRadius1_Bands, &QPushButton::clicked, this, &CmdManualSelection::onRadiusPref1)
                << connect(ui->pbPrefRadius2_Bands, &QPushButton::clicked, this, &CmdManualSelection::onRadiusPref2);
    ui->pageSelection->setEnabled(wizard->editingEnabled());
    ui->stackedWidgetCommandUI->setCurrentIndex(Ui_PageSelection::PageSelectionIndex);
    // Handles waiting events, the repaint of the page just switched to among them, before the
    // caller's busy scope ends.
    QApplication::processEvents();
}

void CmdManualSelection::enterSelectionState(bool redefining)
{
    scene->setSelectionMode(false);
    // The brush must already hold an arch here: connectUI comes after a successful take, and
    // onRedefine tests for it.
    scene->setActiveMesh(bandBrush.object()->getName());
    scene->setPickContinuosly(true);
    setUIforStep(1);
    if (wizard && !wizard->isRetainer() && !wizard->isFrameWork()) {
        // A band rings its crown: it is painted on the crown's sides, which the
        // view from the biting side does not show.
        if (tools) {
            tools->rightView();
            tools->fitView();
        }
        askForPick(tr("Paint each band round the sides of its crown, between the gum line and the biting "
                      "edge.\nThe view shows the patient's right side; Left view shows the other side.\nPainted "
                      "from the biting side, a band covers the crown's top instead of ringing it."));
    }
    // The three-button text comes first, whether the user is starting or redefining, because the
    // gesture is the same in both cases.
    const bool three = prefs && prefs->use3ButtonsMouse();
    if (three)
        scene->showCommandTip(tr("Usage tip: Select areas with the left mouse button and the Shift key. De-select "
                                 "areas with the left mouse button and the Control key."));
    else if (redefining)
        scene->showCommandTip(tr("Usage tip: Double left mouse button click to select areas. Shift key pressed + "
                                 "Double left mouse button click to de-select areas."));
    else
        scene->showCommandTip(tr("Usage tip: Double left mouse button click for start the brush selection. Shift "
                                 "key pressed + Double left mouse button click for the brush de-selection."));
}

void CmdManualSelection::disconnecUI()
{
    // Undoes what connectUI set up and can be called with no pick pending. Since it releases the
    // brush, anything that still needs the painted arch has to run before it.
    if (!currentPickRequest.isEmpty()) endPickRequest();
    bandBrush.release(scene);
    for (const QMetaObject::Connection& c : connections) disconnect(c);
    connections.clear();
    started = false;
}

void CmdManualSelection::keepWorkInProgress(WorkerDataEM&)
{
    // A hidden Redefine button marks the painting state, so nothing is made while finished results
    // are shown. isHidden() reports the button's own setting; isVisible() would also be false
    // whenever the page itself is not on screen.
    if (!started || !ui || !ui->pbRedefineSelection->isHidden() || !bandBrush.anyFaceSelected()) return;
    const MainWindow::BusyScope busy(mainWindow, tr("Bands creation"));
    makeBands(-1);
    // The next stroke starts from the painting, not from the areas made now.
    clearGroupOnPick = true;
}

void CmdManualSelection::leave()
{
    // After onCancel the flag is already false, so leaving then makes no bands from the painted
    // areas.
    if (!started) return;
    if (scene) scene->hideCommandTip();
    if (bandBrush.mesh()) {
        // Vertex colours put on the arch during the step are switched off and emptied, so they do
        // not stay on it afterwards.
        bandBrush.object()->showColors(false, false);
        bandBrush.mesh()->colors.clear();
    }
    if (ui && ui->pbRedefineSelection->isHidden() && bandBrush.anyFaceSelected()) {
        // Painted areas not made into bands yet: made now, a second or two on a
        // refined scan.
        const MainWindow::BusyScope busy(mainWindow, tr("Bands creation"));
        makeBands(-1);
    }
    removeNamed({latin("frameWork_preview")});
    if (treeView) {
        // Gives the tree back the plain arch names, in place of the refined arch that initialize
        // put there.
        treeView->setUpperName(latin("upperArch"));
        treeView->setLowerName(latin("lowerArch"));
        treeView->resetStructureName();
        treeView->resetSupportsName();
    }
    // Comes last, because the colours and the bands above still need the brush's arch.
    disconnecUI();
}

void CmdManualSelection::onApply()
{
    removeNamed({latin("frameWork_preview")});
    makeBands(-1);
}

void CmdManualSelection::onCancel()
{
    if (scene) scene->showMessage(tr("Selection cancelled"));
    // Unlike leave(), cancelling makes no bands from what is painted, and it does not remove bands
    // that already exist.
    if (bandBrush.object()) {
        bandBrush.object()->updateMeshSelection(true, true);
        bandBrush.object()->cleanTemporaryData();
    }
    if (scene) scene->update();
    disconnecUI();
}

void CmdManualSelection::cleanResults()
{
    if (!scene || !wizard) return;
    const QString refined = wizard->isUpperWorkingArch() ? latin("upper_refined") : latin("lower_refined");
    // Bands and stored areas belong to the refined arch, so they are kept as long as it exists and
    // removed once it is gone. The DDBands objects below are removed in either case.
    if (!scene->getObjectByName(refined)) {
        removeNamed({latin("band_0"), latin("band_1"), latin("band_2"), latin("band_3")});
        removeNamed({latin("selection_0"), latin("selection_1"), latin("selection_2"), latin("selection_3")});
    }
    removeNamed({latin("DDBands"), latin("DDBands_refined")});
}

void CmdManualSelection::updatePreferenceChanges()
{
    if (!ui || !prefs) return;
    ui->pbPrefRadius1_Bands->setText(QStringLiteral("%1%").arg(prefs->getSelectionRadiusPref1()));
    ui->pbPrefRadius2_Bands->setText(QStringLiteral("%1%").arg(prefs->getSelectionRadiusPref2()));
}

// ---------------------------------------------------------------- completion

bool CmdManualSelection::isCompleted()
{
    if (!wizard || !scene) return false;
    // The same schemes for which isOptional() is true: the step never holds them up, whether or
    // not anything was painted.
    if (wizard->isFrameWork() || wizard->schemeHaveFourTADS()) return true;
    if (wizard->isDigitalDistalizer()) {
        Object3D* arch = scene->getObjectByName(wizard->isUpperWorkingArch() ? latin("upper_refined")
                                                                             : latin("lower_refined"));
        // With no arch or nothing painted there is nothing to build, so the step counts as
        // complete. Once a face is painted, DDBands must exist.
        if (!arch || !arch->getMesh() || !editorbrush::anyFaceSelected(*arch->getMesh())) return true;
        return scene->getObjectByName(latin("DDBands")) != nullptr;
    }
    // Extension bands are not counted: band_2 and band_3 alone leave this at 0.
    const int bands = (scene->getObjectByName(latin("band_0")) ? 1 : 0) +
                      (scene->getObjectByName(latin("band_1")) ? 1 : 0);
    // These schemes need one band, on either name; the remaining ones need both band_0 and band_1.
    if (wizard->isRetainer() || wizard->isLeftMiniPlenkDistalizer() || wizard->isRightMiniPlenkDistalizer())
        return bands >= 1;
    return bands == 2;
}

bool CmdManualSelection::isDefined()
{
    // Looser than isCompleted(): painted areas that could be made into the needed bands are
    // enough, even before makeBands has run.
    if (isCompleted()) return true;
    if (!wizard || !scene) return false;
    Object3D* arch = scene->getObjectByName(wizard->isUpperWorkingArch() ? latin("upper_refined")
                                                                         : latin("lower_refined"));
    if (!arch || !arch->getMesh()) return false;
    if (wizard->isDigitalDistalizer() && !editorbrush::anyFaceSelected(*arch->getMesh())) return true;
    return selectionCoversSides(arch->getMesh(), wizard->isFrameWork() || wizard->isRetainer(),
                                wizard->isLeftMiniPlenkDistalizer(), wizard->isRightMiniPlenkDistalizer());
}

bool CmdManualSelection::selectionCoversSides(Mesh* mesh, bool frameOrRetainer, bool leftMini, bool rightMini)
{
    if (!mesh || !editorbrush::anyFaceSelected(*mesh)) return false;
    if (frameOrRetainer) return true;
    // The painted faces are cut out into a copy, so splitting them leaves the arch untouched. The
    // unique_ptr frees the copy on each return.
    std::unique_ptr<Mesh> copy(Tools3D::cloneSelection(mesh));
    if (!copy || copy->faces.empty()) return false;
    std::vector<int> comps, sizes;
    meshkernel::find_comps(copy.get(), comps, sizes, false);
    // A single connected patch cannot stand for two bands, even when it crosses the middle. The
    // mini schemes need just one side, so one patch will do for them.
    if (sizes.size() <= 1 && !leftMini && !rightMini) return false;
    bool positive = false, nonPositive = false;
    // Each piece is put on a side by the x of its barycentre, and 0 counts as non-positive. Pieces
    // at 18 and -17 cover both sides; pieces at 18 and 12 cover the positive side alone and fail
    // unless leftMini is set.
    for (Mesh* piece : Tools3D::splitClustersToMeshes(copy.get())) {
        (piece->barycenter()[0] > 0.0f ? positive : nonPositive) = true;
        // The split hands over separate meshes that are owned here, so each is freed once its side
        // is known.
        delete piece;
    }
    if (leftMini) return positive;
    if (rightMini) return nonPositive;
    return positive && nonPositive;
}

bool CmdManualSelection::hasSelection() const { return bandBrush.anyFaceSelected(); }

// ---------------------------------------------------------------- page state

void CmdManualSelection::setUIforStep(int step)
{
    // Step 1 is painting and any other value is results. Brush, offset and undercut controls work
    // only while painting; preview stays enabled in both.
    const bool selecting = step == 1;
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->lb1_Bands, ui->lbBandsParameters, ui->lbExtensionsParameters, ui->lb5_Bands, ui->lb6_Bands,
             ui->lb5_Extensions, ui->lb6_Extensions, ui->hsLocalSelectionRadius, ui->pbDefaultRadius_Bands,
             ui->pbPrefRadius1_Bands, ui->pbPrefRadius2_Bands, ui->pbCleanSelection, ui->dsbExtOffset_Bands,
             ui->dsbIntOffset_Bands, ui->dsbExtOffset_Extensions, ui->dsbIntOffset_Extensions, ui->pbSavePrefs_Bands,
             ui->pbResetPrefs_Bands, ui->frUndercuts})
        if (w) w->setEnabled(selecting);
    ui->pbPreview_Bands->setEnabled(true);
    // More than appearance: leave() and keepWorkInProgress() read this button's hidden state to
    // know whether painting is going on. Showing it elsewhere would stop them from making bands.
    ui->pbRedefineSelection->setVisible(!selecting);
    ui->pbRedefineSelection->setEnabled(!selecting);
}

void CmdManualSelection::invalidateLaterSteps()
{
    if (!wizard) return;
    // Where the step is optional the last steps are reset through the wizard; in the other schemes
    // the signal passes the change on.
    if (wizard->isFrameWork() || wizard->schemeHaveFourTADS())
        wizard->resetLastSteps(1);
    else
        emit definitionChanged();
}

void CmdManualSelection::markModified()
{
    if (mainWindow) mainWindow->updateDocumentState(QString(), false);
}

// ---------------------------------------------------------------- brush

QString CmdManualSelection::getRadiusToolTip() const
{
    const int v = ui ? ui->hsLocalSelectionRadius->value() : 0;
    // The slider counts in tenths of a percent, so 250 reads as 25%, followed by the brush's
    // actual radius.
    return QStringLiteral("%1% - %2mm").arg(double(v) / 10.0, 0, 'f', 0).arg(double(bandBrush.radius()), 0, 'f', 2);
}

void CmdManualSelection::setRadiusFromPercent(int percent)
{
    const int v = percent * 10;
    // The brush gets its radius first, because the tooltip below reads it back. The slider's
    // signal is blocked so that onLocalRadiusChanged does not handle the same change again. A
    // percent of 10 becomes slider value 100.
    bandBrush.setRadiusForSlider(v);
    const QSignalBlocker block(ui->hsLocalSelectionRadius);
    ui->hsLocalSelectionRadius->setValue(v);
    ui->hsLocalSelectionRadius->setToolTip(getRadiusToolTip());
}

void CmdManualSelection::onLocalRadiusChanged(int value)
{
    // The tooltip is passed as a function, so its text can be built after the radius has changed
    // instead of from the old one.
    bandBrush.sliderMoved(scene, ui->hsLocalSelectionRadius, value, [this] { return getRadiusToolTip(); });
}

void CmdManualSelection::onLocalRadiusEditing() { bandBrush.showSphereAtPreview(scene, true); }

void CmdManualSelection::onLocalRadiusFinished() { bandBrush.showSphereAtPreview(scene, false); }

void CmdManualSelection::onRadiusDefault()
{
    if (prefs) bandBrush.preset(scene, ui->hsLocalSelectionRadius, prefs->getSelectionRadiusDefault());
}

void CmdManualSelection::onRadiusPref1()
{
    if (prefs) bandBrush.preset(scene, ui->hsLocalSelectionRadius, prefs->getSelectionRadiusPref1());
}

void CmdManualSelection::onRadiusPref2()
{
    if (prefs) bandBrush.preset(scene, ui->hsLocalSelectionRadius, prefs->getSelectionRadiusPref2());
}

void CmdManualSelection::onPointPicked(point p)
{
    // The modifier keys are read at each picked point, so whether a point selects or deselects
    // depends on the keys held at that moment.
    paintAt(p, BandBrush::deselecting(prefs, QApplication::keyboardModifiers()));
}

void CmdManualSelection::paintAt(point p, bool deselect)
{
    if (!bandBrush.object() || !scene) return;
    // Runs for the first point of a stroke: the active group's bands and stored areas go, as they
    // no longer match what is being painted. The flag is then cleared so that the stroke's later
    // points just paint, and onPointContinuoslyEnd sets it again.
    if (clearGroupOnPick) {
        removeGroupObjects(-1);
        removeNamed({latin("frameWork_preview")});
        if (wizard) showOnlyWorkingArchRow(treeView, wizard->isUpperWorkingArch());
        clearGroupOnPick = false;
    }
    bandBrush.paint(scene, p, deselect, false);
}

void CmdManualSelection::onPointContinuoslyEnd()
{
    bandBrush.finishStroke(scene);
    clearGroupOnPick = true;
    // For the digital distalizer only a change between painted and unpainted since entry matters
    // here. Entering with areas and adding more returns at once; the first areas on an empty arch
    // go on and invalidate the later steps.
    if (wizard && wizard->isDigitalDistalizer() && hasSelection() == hadSelection) return;
    invalidateLaterSteps();
    markModified();
}

// ---------------------------------------------------------------- replay, groups

void CmdManualSelection::replaySelection()
{
    if (!scene || !bandBrush.mesh()) return;
    // Marks the arch's vertices lying near the stored areas, within the reach set in
    // takeWorkingArch. Faces are worked out from those marks afterwards, so faceRule must wait
    // until both areas have been marked.
    for (const QString& name : getActiveSelectionsNames(-1)) bandBrush.markNear(scene->getObjectByName(name), true);
    bandBrush.faceRule();
    bandBrush.refreshDisplay(true);
}

void CmdManualSelection::onBandsSelection()
{
    removeNamed({latin("frameWork_preview")});
    // The flag holds the group painted so far, while the button has already changed with the
    // click. Clicking the group that is already active therefore rebuilds nothing.
    if (!bandsGroupActive && bandBrush.mesh()) {
        bandsGroupActive = true;
        const MainWindow::BusyScope busy(mainWindow, tr("Bands creation"));
        // The extensions just painted are made into bands before the brush is cleared, or they
        // would be lost. The group is given as 1 because -1 would follow the button, which now
        // stands for the bands.
        makeBands(1);
        bandBrush.clearSelection(true);
        // The group about to be painted appears as painting on the arch, so its shells are hidden,
        // while the other group's finished bands stay in view.
        setObjectsVisible({latin("band_0"), latin("band_1"), latin("selection_0"), latin("selection_1")}, false);
        setObjectsVisible({latin("band_2"), latin("band_3")}, true);
        replaySelection();
    }
    if (scene) scene->update();
}

void CmdManualSelection::onExtensionsSelection()
{
    removeNamed({latin("frameWork_preview")});
    if (bandsGroupActive && bandBrush.mesh()) {
        bandsGroupActive = false;
        const MainWindow::BusyScope busy(mainWindow, tr("Bands creation"));
        // The mirror case of onBandsSelection: the bands painted so far are stored under group 0
        // before the arch is cleared for the extensions.
        makeBands(0);
        bandBrush.clearSelection(true);
        setObjectsVisible({latin("band_2"), latin("band_3"), latin("selection_2"), latin("selection_3")}, false);
        setObjectsVisible({latin("band_0"), latin("band_1")}, true);
        replaySelection();
    }
    if (scene) scene->update();
}

void CmdManualSelection::onCleanSelection()
{
    if (!confirmAction(tr("Clean selection?"), tr("Are you sure you want to delete this selection?"))) return;
    bandBrush.clearSelection(true);
    // Only the active group is deleted; the other group's bands and stored areas stay.
    removeGroupObjects(-1);
    removeNamed({latin("frameWork_preview")});
    if (wizard && wizard->isDigitalDistalizer()) removeNamed({latin("DDBands"), latin("DDBands_refined")});
    invalidateLaterSteps();
    markModified();
    if (scene) scene->update();
}

void CmdManualSelection::onRedefine()
{
    if (!confirmAction(tr("Redefine bands?"), tr("Are you sure to redefine the bands selection?\nAll elements built "
                                                 "later using this element will be deleted.")))
        return;
    // The bands and stored areas go, but the painting on the arch is not cleared, so the user
    // carries on from the areas already selected.
    removeGroupObjects(-1);
    removeNamed({latin("frameWork_preview")});
    const bool dd = wizard && wizard->isDigitalDistalizer();
    // The same test as at the end of a stroke: a digital distalizer whose painted or unpainted
    // state is as on entry keeps its later steps.
    if (!(dd && hasSelection() == hadSelection)) invalidateLaterSteps();
    markModified();
    if (bandBrush.object()) enterSelectionState(true);
    if (treeView && wizard) {
        const bool upper = wizard->isUpperWorkingArch();
        treeView->setOpacity(upper ? UPPER_ARCH : LOWER_ARCH, 100, true);
        treeView->setOpacity(upper ? LOWER_ARCH : UPPER_ARCH, 0, true);
    }
    // The combined bands are removed even when the later steps were kept, since they came from the
    // selection now being redefined.
    if (dd) removeNamed({latin("DDBands"), latin("DDBands_refined")});
}
