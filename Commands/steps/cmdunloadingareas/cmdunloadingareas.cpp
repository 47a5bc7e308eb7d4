/*
 * Lets the user brush regions onto a refined arch, turns each region into a smoothed band, and
 * builds from the bands one preview shell per arch on the thread pool. Areas are numbered 0 to 3:
 * 0 and 1 belong to the upper arch, 2 and 3 to the lower, and the even one of each pair is the
 * principal. Results live in the scene and are found by name, "selection_N_T" for the painted
 * faces and "band_N_T" for the band, where N is the area and T the thickness. Strokes reach
 * paintAt, makeBand stores them under currentArea, onPreview starts the job and previewCompleted
 * places "udisc" and "ldisc". The brush works on one arch mesh at a time, so painted faces must be
 * stored before the area or the arch changes.
 */
#include "cmdunloadingareas.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include "Curve3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "Tools3D.h"
#include "TreeViewFrame.h"
#include "bandmaker.h"
#include "customopenglscene.h"
#include "frameworkbuilders.h"
#include "jobteardown.h"
#include "mainwindow.h"
#include "preferences.h"
#include "ui_mainwindow.h"
#include "wizard.h"
#include "commandkit.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

using cmdkit::latin;

const QColor kPreviewColour(202, 53, 83);

// Areas 0 and 1 are upper, 2 and 3 lower. For 1 and 2 the tests give true and false, so they are
// on different arches although the numbers are neighbours.
bool sameArch(int a, int b) { return (a < 2) == (b < 2); }

// Builds the start of a name, such as "band_2". Lookups go through firstShellContaining, so an
// area is found without knowing the thickness that follows in "band_2_0.5".
QString areaText(const char* prefix, int area) { return QStringLiteral("%1_%2").arg(latin(prefix)).arg(area); }

}  // namespace

CmdUnloadingAreas::CmdUnloadingAreas(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                                     int selectionFilter, MainWindow* mainWindow)
    : Command(action, button, checkable, entityType, selectionFilter, mainWindow)
{
}

CmdUnloadingAreas::~CmdUnloadingAreas()
{
    for (const QMetaObject::Connection& c : connections) disconnect(c);
    dropJob(watcher, this, [](WorkerMakeMelvo* w) {
        delete w->upperResult;
        delete w->lowerResult;
        delete w;
    });
}

QString CmdUnloadingAreas::thicknessText(double value) { return QStringLiteral("%1").arg(value); }

// Takes the part between the first and second underscore: "band_2_0.5" gives 2. A name without a
// number there gives 0, which is also a real area, so callers must check the kind of object first.
int CmdUnloadingAreas::areaOfName(const QString& name)
{
    bool ok = false;
    const int n = name.section(QLatin1Char('_'), 1, 1).toInt(&ok);
    return ok ? n : 0;
}

void CmdUnloadingAreas::markModified()
{
    if (mainWindow) mainWindow->updateDocumentState(QString(), false);
}

// Drops the preview of the active arch only; the other arch keeps its shell, and makePreviewRecord
// then leaves that arch out of the next job.
void CmdUnloadingAreas::removeActivePreview()
{
    removeShellsNamed(scene, {upperActive ? latin("udisc") : latin("ldisc")});
}

// ---------------------------------------------------------------- lifecycle

void CmdUnloadingAreas::initialize()
{
    // disconnecUI resets this flag, so the step can be initialized again after it was left or
    // cancelled.
    if (started) return;
    started = true;
    if (!scene || !wizard) return;
    principalArea = 0;
    currentArea = 0;
    upperActive = true;
    lowerActive = false;
    // Selections already in the scene get the colours makeBand gives new ones: blue for areas 0
    // and 1, cyan for 2 and 3.
    for (int area = 0; area < 4; ++area)
        if (Object3D* o = firstShellContaining(scene, areaText("selection", area)))
            o->setUniformColor(area < 2 ? QColor(Qt::blue) : QColor(Qt::cyan));
    updateUIForArchChange(true, true);
    // The call above is what gives the brush its mesh. Without a refined arch the brush holds no
    // object and the page stays unconnected.
    if (bandBrush.object()) connectUI();
}

void CmdUnloadingAreas::runCommand()
{
    // The lower arch is taken only when it alone is active; with both or neither active the upper
    // one is used.
    if (!bandBrush.take(scene, upperActive || !lowerActive ? latin("upper_refined") : latin("lower_refined"), false))
        return;
    connectUI();
}

// Brings scene, tree and brush in line with upperActive and lowerActive, which must be set
// beforehand. turnView also turns the camera to the arch; hideBars sets the bars' opacity to 0
// instead of showing the one they have.
void CmdUnloadingAreas::updateUIForArchChange(bool turnView, bool hideBars)
{
    if (!scene || !wizard) return;
    const QString refined = upperActive ? latin("upper_refined") : latin("lower_refined");
    scene->showObjects(false, {refined});
    updateBandVisibility();
    for (Curve3D* c : scene->getAllCurves()) c->setVisible(false);
    scene->showAllMarkers(false);
    if (turnView && tools) tools->workingView(upperActive);

    if (treeView) {
        treeView->setAnnotationsEnabled(false);
        treeView->enabledHelp(false, QString());
        treeView->setExtendedEntites({}, {latin("selection_2"), latin("selection_3")}, true);
        // The row of the active arch stands for the refined mesh being painted, the other row for
        // the plain arch. leave() puts both back to the plain names.
        treeView->setUpperName(upperActive ? latin("upper_refined") : latin("upperArch"));
        treeView->setLowerName(lowerActive ? latin("lower_refined") : latin("lowerArch"));
        treeView->updateTree(wizard->schemeHaveTADS(), false);
        const auto has = [this](const char* name) { return scene->getObjectByName(latin(name)) != nullptr; };
        const bool udisc = has("udisc"), ldisc = has("ldisc");
        treeView->enabledElements(lowerActive && has("upperArch"), upperActive && has("lowerArch"), false, false, false,
                                  false, false, false, false, false, false, upperActive && udisc, lowerActive && ldisc,
                                  has("bar_0") || has("bar_1"), has("bar_2") || has("bar_3"), true);
        treeView->setElementVisibile(EXPANDER, false);
        treeView->setElementVisibile(SUPPORTS, false);
        for (TreeElement e : {UPPER_DISCHARGES, UPPER_LEFT_BAR, UPPER_RIGHT_BAR, LOWER_DISCHARGES, LOWER_LEFT_BAR,
                              LOWER_RIGHT_BAR})
            treeView->setElementVisibile(e, true);
        treeView->setOpacity(UPPER_ARCH, upperActive ? 100 : 0, true);
        treeView->setOpacity(LOWER_ARCH, lowerActive ? 100 : 0, true);
        treeView->setOpacity(UPPER_DISCHARGES, upperActive && udisc ? 100 : 0, true);
        treeView->setOpacity(LOWER_DISCHARGES, lowerActive && ldisc ? 100 : 0, true);
        // The numbering runs in opposite directions on the two arches: 0 is upper right and 1
        // upper left, but 2 is lower left and 3 lower right.
        const std::pair<const char*, TreeElement> bars[] = {
            {"bar_1", UPPER_LEFT_BAR}, {"bar_0", UPPER_RIGHT_BAR}, {"bar_2", LOWER_LEFT_BAR}, {"bar_3", LOWER_RIGHT_BAR}};
        for (const auto& [name, row] : bars) {
            Object3D* bar = scene->getObjectByName(latin(name));
            // Adding 0.5 rounds to the nearest percent: an opacity of 0.456 becomes 46.1 and is
            // cut to 46, not 45.
            treeView->setOpacity(row, !bar || hideBars ? 0 : int(bar->getOpacity() * 100.0f + 0.5f), true);
            treeView->setElementEnabled(row, bar != nullptr);
        }
    }
    // connectUI, paintAt and makeBand test what the brush holds, so after a failed take it must
    // not go on holding the mesh of the arch shown before.
    if (!bandBrush.take(scene, refined, true)) bandBrush.forget();
}

// Sets the widgets to their starting values first and connects them afterwards, so that this
// set-up does not run the slots. disconnecUI has to come before another call, because a second
// connect would run each slot twice per signal.
void CmdUnloadingAreas::connectUI()
{
    if (!ui || !scene || !bandBrush.object()) return;
    started = true;
    setCommandTitle(tr("Manual Unload Selection"));
    firstPick = true;
    bandBrush.clearSelection(true);
    scene->setActiveMesh(bandBrush.object()->getName());
    ui->dsbOffset_UBands->setValue(wizard->getBandExternalOffset());
    setUIforStep(0);
    replaySelection();
    bandBrush.makeSphere(scene);
    updatePreferenceChanges();
    // The slider shows the radius the brush really has.
    {
        const QSignalBlocker block(ui->hsLocalSelectionRadius_UBands);
        ui->hsLocalSelectionRadius_UBands->setValue(200);
    }
    bandBrush.setRadiusForSlider(200);
    ui->hsLocalSelectionRadius_UBands->setToolTip(radiusToolTip());
    ui->pbUpperActiveBands->setChecked(true);

    const auto toggled = &QPushButton::clicked;
    // The handles are collected so that disconnecUI and the destructor can undo exactly these
    // connections.
    connections << connect(ui->pbUpperActiveBands, toggled, this, &CmdUnloadingAreas::onChangeArch)
                << connect(ui->pbLowerActiveBands, toggled, this, &CmdUnloadingAreas::onChangeArch)
                << connect(ui->pbPrincipalArea, toggled, this, &CmdUnloadingAreas::onChangeArea)
                << connect(ui->pbSecondaryArea, toggled, this, &CmdUnloadingAreas::onChangeArea)
                << connect(ui->pbCleanSelection_UBands, &QPushButton::clicked, this,
                           &CmdUnloadingAreas::onCleanSelection)
                << connect(ui->dsbOffset_UBands, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                           &CmdUnloadingAreas::onChangeExtOff)
                << connect(ui->pbPreview_UBands, &QPushButton::clicked, this, &CmdUnloadingAreas::onPreview)
                << connect(ui->pbRedefineSelection_UBands, &QPushButton::clicked, this, &CmdUnloadingAreas::onRedefine)
                << connect(ui->hsLocalSelectionRadius_UBands, &QSlider::valueChanged, this,
                           &CmdUnloadingAreas::onLocalRadiusChanged)
                << connect(ui->hsLocalSelectionRadius_UBands, &QSlider::sliderPressed, this,
                           &CmdUnloadingAreas::onLocalRadiusEditing)
                << connect(ui->hsLocalSelectionRadius_UBands, &QSlider::sliderReleased, this,
                           &CmdUnloadingAreas::onLocalRadiusFinished)
                << connect(ui->pbDefaultRadius_UBands, &QPushButton::clicked, this, &CmdUnloadingAreas::onRadiusDefault)
                << connect(ui->pbPrefRadius1_UBands, &QPushButton::clicked, this, &CmdUnloadingAreas::onRadiusPref1)
                << connect(ui->pbPrefRadius2_UBands, &QPushButton::clicked, this, &CmdUnloadingAreas::onRadiusPref2)
                << connect(scene, &CustomOpenGLScene::pointPicked, this, &CmdUnloadingAreas::onPointPicked)
                << connect(scene, &CustomOpenGLScene::pickContinuoslyEnd, this,
                           &CmdUnloadingAreas::onPointContinuoslyEnd);
    ui->pbPrincipalArea->setChecked(true);
    // setChecked does not emit clicked, so the buttons set above have run no slot yet. This call
    // selects the area and puts the page into its painting or stored state; the argument is
    // ignored.
    onChangeArch(true);
    ui->pageUnloadingArea->setEnabled(wizard->editingEnabled());
    ui->stackedWidgetCommandUI->setCurrentIndex(Ui_PageUnloadingArea::PageUnloadingAreaIndex);
    QApplication::processEvents();
}

void CmdUnloadingAreas::disconnecUI()
{
    bandBrush.release(scene);
    for (const QMetaObject::Connection& c : connections) disconnect(c);
    connections.clear();
    started = false;
}

void CmdUnloadingAreas::leave()
{
    if (!started) return;
    if (treeView) treeView->cleanExtendedEntites();
    if (scene) scene->hideCommandTip();
    // Leaving while painting keeps what was painted.
    if (ui && ui->pbRedefineSelection_UBands->isHidden()) makeBand();
    // Undoes the row names given by updateUIForArchChange, which pointed at a refined mesh.
    if (treeView) {
        treeView->setUpperName(latin("upperArch"));
        treeView->setLowerName(latin("lowerArch"));
    }
    // Must come after makeBand above, which still needs the brush and its marked faces.
    disconnecUI();
}

// Hides the preview rows and stores what is marked. With no face marked makeBand returns at once
// and the stored areas stay as they are.
void CmdUnloadingAreas::onApply()
{
    if (treeView) {
        treeView->setOpacity(UPPER_DISCHARGES, 0, true);
        treeView->setOpacity(LOWER_DISCHARGES, 0, true);
    }
    makeBand();
}

// Drops the marks before disconnecting, without calling makeBand, so strokes not yet stored are
// lost. Bands already in the scene are not touched.
void CmdUnloadingAreas::onCancel()
{
    if (scene) scene->showMessage(tr("Selection cancelled"));
    bandBrush.clearSelection(true);
    if (bandBrush.object()) bandBrush.object()->cleanTemporaryData();
    if (scene) scene->update();
    disconnecUI();
}

// Both answer true whatever the scene holds, so a case with no unloading area does not count as
// unfinished.
bool CmdUnloadingAreas::isCompleted() { return true; }
bool CmdUnloadingAreas::isDefined() { return true; }

// Stores the open area and starts the preview job. The flag makes previewCompleted emit
// completedPostProcessing when the job ends, including a job that was already running when this
// was called.
bool CmdUnloadingAreas::applyPostProcessing()
{
    closeAreaSelection();
    previewAsPostProcessing = true;
    onPreview();
    // No watcher means no job was started, for example because there are no bands.
    // previewCompleted will then not run, so the signal has to be sent from here or the caller
    // would wait for ever.
    if (!watcher) {
        previewAsPostProcessing = false;
        emit completedPostProcessing();
    }
    return true;
}

void CmdUnloadingAreas::cleanResults()
{
    // One removal of each kind per area is enough, because makeBand removes the old pair before it
    // adds a new one.
    for (int area = 0; area < 4; ++area) {
        if (Object3D* o = firstShellContaining(scene, areaText("band", area))) scene->removeObject(o, false);
        if (Object3D* o = firstShellContaining(scene, areaText("selection", area))) scene->removeObject(o, false);
    }
    // The previews are made from those bands: they go with them.
    removeShellsNamed(scene, {latin("udisc"), latin("ldisc")});
}

void CmdUnloadingAreas::updatePreferenceChanges()
{
    if (!ui || !prefs) return;
    ui->pbPrefRadius1_UBands->setText(QStringLiteral("%1%").arg(prefs->getSelectionRadiusPref1()));
    ui->pbPrefRadius2_UBands->setText(QStringLiteral("%1%").arg(prefs->getSelectionRadiusPref2()));
}

// ---------------------------------------------------------------- page state

void CmdUnloadingAreas::setUIforStep(int step)
{
    if (!ui) return;
    // Step 1 is painting: the brush controls and the thickness can be used. Step 0 shows a stored
    // area, which can only be previewed or redefined.
    const bool painting = step == 1;
    for (QWidget* w : std::initializer_list<QWidget*>{ui->lb1_UBands, ui->lb5_UBands, ui->hsLocalSelectionRadius_UBands,
                                                      ui->pbDefaultRadius_UBands, ui->pbPrefRadius1_UBands,
                                                      ui->pbPrefRadius2_UBands, ui->pbCleanSelection_UBands,
                                                      ui->dsbOffset_UBands})
        w->setEnabled(painting);
    // Open in both steps, since onPreview first turns whatever is still being painted into a band.
    ui->pbPreview_UBands->setEnabled(true);
    // leave() reads this button's hidden state to learn whether the user was painting. isHidden
    // reports the button's own setting, so it stays false when just the page around it is not
    // shown.
    ui->pbRedefineSelection_UBands->setVisible(!painting);
    ui->pbRedefineSelection_UBands->setEnabled(!painting);
}

void CmdUnloadingAreas::showUsageTip()
{
    if (!scene) return;
    if (prefs && prefs->use3ButtonsMouse())
        scene->showCommandTip(tr("Usage tip: Select areas with the left mouse button and the Shift key. De-select "
                                 "areas with the left mouse button and the Control key."));
    else
        scene->showCommandTip(tr("Usage tip: Double left mouse button click for start the brush selection. Shift "
                                 "key pressed + Double left mouse button click for the brush de-selection."));
}

void CmdUnloadingAreas::enterPainting()
{
    if (!scene) return;
    scene->setSelectionMode(false);
    scene->setPickContinuosly(true);
    if (bandBrush.object()) scene->setActiveMesh(bandBrush.object()->getName());
}

void CmdUnloadingAreas::onChangeArch(bool)
{
    const bool upper = ui->pbUpperActiveBands->isChecked();
    // Has to run before the area numbers and the brush mesh change: makeBand files the faces under
    // currentArea and cuts them from the mesh the brush holds now. Done later, upper faces would
    // be lost or stored as a lower area.
    closeAreaSelection();
    // Each arch opens on its principal area, 0 for the upper and 2 for the lower.
    principalArea = currentArea = upper ? 0 : 2;
    upperActive = upper;
    lowerActive = ui->pbLowerActiveBands->isChecked();
    updateUIForArchChange(true, false);
    {
        const QSignalBlocker block(ui->pbPrincipalArea);
        ui->pbPrincipalArea->setChecked(true);
    }
    switchToNewArea();
    if (treeView) {
        const QList<QString> upperRows = upperActive ? QList<QString>{} : QList<QString>{latin("selection_0"), latin("selection_1")};
        const QList<QString> lowerRows = lowerActive ? QList<QString>{} : QList<QString>{latin("selection_2"), latin("selection_3")};
        treeView->setExtendedEntites(upperRows, lowerRows, true);
    }
}

void CmdUnloadingAreas::onChangeArea(bool)
{
    removeActivePreview();
    // The secondary area follows its principal: on the lower arch principalArea is 2, so the
    // secondary button gives 3.
    const int area = ui->pbPrincipalArea->isChecked() ? principalArea : principalArea + 1;
    if (area == currentArea) return;
    closeAreaSelection();
    currentArea = area;
    switchToNewArea();
}

// Opens currentArea: one with a band is shown as stored, one without goes straight to painting.
void CmdUnloadingAreas::switchToNewArea()
{
    if (ui && wizard) {
        // Without the blocker a changed value would run onChangeExtOff, which deletes the preview
        // of the active arch.
        const QSignalBlocker block(ui->dsbOffset_UBands);
        ui->dsbOffset_UBands->setValue(wizard->getBandExternalOffset());
    }
    if (firstShellContaining(scene, areaText("band", currentArea))) {
        setUIforStep(0);
        replaySelection();
        // With continuous picking off, the stored area stays unpainted until onRedefine switches
        // it on again.
        if (scene) scene->setPickContinuosly(false);
    } else {
        setUIforStep(1);
        showUsageTip();
        enterPainting();
    }
    updateBandVisibility();
    if (scene) scene->update();
}

void CmdUnloadingAreas::replaySelection()
{
    Object3D* stored = firstShellContaining(scene, areaText("selection", currentArea));
    if (!stored) {
        if (ui && wizard) {
            const QSignalBlocker block(ui->dsbOffset_UBands);
            ui->dsbOffset_UBands->setValue(wizard->getBandExternalOffset());
        }
        return;
    }
    // The thickness is kept nowhere but in the name: "selection_1_0.8" has 0.8 as its third part.
    if (ui) ui->dsbOffset_UBands->setValue(stored->getName().section(QLatin1Char('_'), 2, 2).toDouble());
    bandBrush.replay(stored, true, true);
}

void CmdUnloadingAreas::updateBandVisibility()
{
    if (!scene) return;
    for (Object3D* o : scene->getAllObject()) {
        // This filter is needed because areaOfName returns 0 for unnumbered names, which would
        // otherwise be taken for area 0.
        if (!o->getName().contains(latin("band"))) continue;
        const int n = areaOfName(o->getName());
        // Shows only the neighbour on the same arch. With area 0 current, band 1 is visible, bands
        // 2 and 3 are hidden as the other arch's, and band 0 is hidden because its faces are
        // marked by the brush instead.
        o->setVisible(sameArch(n, currentArea) && n != currentArea);
    }
}

// ---------------------------------------------------------------- areas

void CmdUnloadingAreas::cleanResultsPartial()
{
    // The preview was made from the band removed below, so it must not outlive it.
    removeActivePreview();
    if (Object3D* o = firstShellContaining(scene, areaText("band", currentArea))) scene->removeObject(o, false);
    if (Object3D* o = firstShellContaining(scene, areaText("selection", currentArea))) scene->removeObject(o, false);
}

void CmdUnloadingAreas::closeAreaSelection()
{
    // If a band exists, the marked faces are just its replayed selection and need no rebuilding. A
    // band is made only from faces painted but not yet stored.
    if (!firstShellContaining(scene, areaText("band", currentArea)) && bandBrush.anyFaceSelected()) makeBand();
    bandBrush.clearSelection(true);
}

// Turns the marked faces into a stored selection and its band, replacing those of currentArea. It
// does nothing when no face is marked, so other methods can call it freely before they move on.
void CmdUnloadingAreas::makeBand()
{
    if (!scene || !bandBrush.mesh() || !bandBrush.anyFaceSelected()) return;
    // Areas 1 and 3 are secondary. The principal's selection is replayed as unmarked, so that the
    // two areas of an arch do not share faces.
    if (currentArea % 2 == 1)
        if (Object3D* principal = firstShellContaining(scene, areaText("selection", principalArea)))
            bandBrush.replay(principal, false, true);
    // The old pair goes first: with two objects for one area, firstShellContaining could return
    // the outdated one.
    cleanResultsPartial();
    removeActivePreview();
    Mesh* area = bandmaker::selectedArea(bandBrush.mesh());
    // The earlier selection and band are already gone here, so the area is left undefined when no
    // mesh comes back.
    if (!area) return;
    const double thickness = ui ? ui->dsbOffset_UBands->value() : double(wizard->getBandExternalOffset());
    // For area 1 and thickness 0.8 this is "_1_0.8", giving "selection_1_0.8" and "band_1_0.8".
    // areaOfName and replaySelection depend on this order of parts.
    const QString s = QStringLiteral("_%1_%2").arg(currentArea).arg(thicknessText(thickness));
    Mesh* band = bandmaker::smoothedBand(area);
    if (Object3D* o = scene->setObject(area, latin("selection") + s, false, false)) {
        o->setUniformColor(currentArea < 2 ? QColor(Qt::blue) : QColor(Qt::cyan));
        o->setVisible(false);
    }
    if (Object3D* o = scene->setObject(band, latin("band") + s, false, false)) {
        // The band can be made again from the stored selection, so it is left out of the document.
        o->setSavedInDocument(false);
        o->setUniformColor(QColor(Qt::blue));
        o->setVisible(false);
    }
    emit definitionAdded();
    markModified();
}

void CmdUnloadingAreas::onRedefine()
{
    if (!confirmAction(tr("Redefine unloading area?"), tr("Are you sure to redefine the area selection?\nAll elements "
                                                          "built later using this element will be deleted.")))
        return;
    // The brush marks are not cleared, so the user goes on from the earlier area and adds to it or
    // takes from it.
    cleanResultsPartial();
    removeActivePreview();
    emit definitionChanged();
    markModified();
    enterPainting();
    setUIforStep(1);
    showUsageTip();
}

void CmdUnloadingAreas::onCleanSelection()
{
    // Unlike onRedefine this also clears the marks, so painting starts from nothing.
    bandBrush.clearSelection(true);
    cleanResultsPartial();
    emit definitionChanged();
    markModified();
    if (scene) scene->update();
}

// The new value is not stored here. The next makeBand reads it from the spin box, and onPreview
// calls makeBand first; until then the preview of the old thickness is removed.
void CmdUnloadingAreas::onChangeExtOff(double)
{
    removeActivePreview();
    if (scene) scene->update();
}

void CmdUnloadingAreas::hidePreview(bool upper)
{
    if (treeView) treeView->setOpacity(upper ? UPPER_DISCHARGES : LOWER_DISCHARGES, 0, true);
}

// hidePreview only makes the row transparent, while this deletes the shell, so the next job builds
// that arch again.
void CmdUnloadingAreas::cleanPreview(bool upper)
{
    removeShellsNamed(scene, {upper ? latin("udisc") : latin("ldisc")});
    if (treeView) {
        treeView->setOpacity(UPPER_ARCH, upperActive ? 100 : 0, true);
        treeView->setOpacity(LOWER_ARCH, lowerActive ? 100 : 0, true);
    }
    if (scene) scene->update();
}

void CmdUnloadingAreas::cleanSecondarySelection()
{
    Object3D* principal = firstShellContaining(scene, areaText("selection", principalArea));
    Object3D* secondary = firstShellContaining(scene, areaText("selection", principalArea + 1));
    if (!principal || !secondary) return;
    // The order decides who wins: faces near both areas are marked by the secondary and then
    // unmarked by the principal, so they stay with the principal.
    bandBrush.markNear(secondary, true);
    bandBrush.markNear(principal, false);
    bandBrush.faceRule();
    bandBrush.refreshDisplay(true);
}

// ---------------------------------------------------------------- brush

QString CmdUnloadingAreas::radiusToolTip() const
{
    return QStringLiteral("%1mm").arg(double(bandBrush.radius()), 0, 'f', 2);
}

void CmdUnloadingAreas::onLocalRadiusChanged(int value)
{
    // The tip is passed as a function rather than a text, so it can be worked out from the radius
    // the brush has after the move.
    bandBrush.sliderMoved(scene, ui->hsLocalSelectionRadius_UBands, value, [this] { return radiusToolTip(); });
}

void CmdUnloadingAreas::onLocalRadiusEditing() { bandBrush.showSphereAtPreview(scene, true); }

void CmdUnloadingAreas::onLocalRadiusFinished() { bandBrush.showSphereAtPreview(scene, false); }

void CmdUnloadingAreas::onRadiusDefault()
{
    if (prefs) bandBrush.preset(scene, ui->hsLocalSelectionRadius_UBands, prefs->getSelectionRadiusDefault());
}

void CmdUnloadingAreas::onRadiusPref1()
{
    if (prefs) bandBrush.preset(scene, ui->hsLocalSelectionRadius_UBands, prefs->getSelectionRadiusPref1());
}

void CmdUnloadingAreas::onRadiusPref2()
{
    if (prefs) bandBrush.preset(scene, ui->hsLocalSelectionRadius_UBands, prefs->getSelectionRadiusPref2());
}

void CmdUnloadingAreas::onPointPicked(point p)
{
    paintAt(p, BandBrush::deselecting(prefs, QApplication::keyboardModifiers()));
}

void CmdUnloadingAreas::paintAt(point p, bool deselect)
{
    if (!scene || !bandBrush.object()) return;
    // The first pick of a stroke makes the stored band, selection and preview outdated, so they
    // are removed once; later picks skip this. The marks stay in the brush, and makeBand later
    // uses old and new ones together.
    if (firstPick) {
        cleanResultsPartial();
        removeActivePreview();
        firstPick = false;
    }
    bandBrush.paint(scene, p, deselect, true);
}

// Ends a stroke and arms firstPick for the next one, reporting the change once per stroke and not
// per point. The band is not built yet; that waits until the area is closed, applied, previewed or
// left.
void CmdUnloadingAreas::onPointContinuoslyEnd()
{
    bandBrush.finishStroke(scene);
    firstPick = true;
    emit definitionChanged();
    markModified();
}

// ---------------------------------------------------------------- preview

WorkerMakeMelvo* CmdUnloadingAreas::makePreviewRecord() const
{
    if (!scene) return nullptr;
    auto* w = new WorkerMakeMelvo;
    // Collects the bands of two neighbouring areas: bands(2, ...) looks for 2 and 3 and skips a
    // missing one. The pointers are borrowed from the scene, so the objects must stay there while
    // the job runs.
    const auto bands = [this](int first, std::vector<Object3D*>& out) {
        for (int area : {first, first + 1})
            if (Object3D* o = firstShellContaining(scene, areaText("band", area))) out.push_back(o);
    };
    // An arch whose preview is still in the scene is up to date and is skipped. Both arches go
    // into one job when both lack a preview.
    if (!scene->getObjectByName(latin("udisc"))) {
        w->upperModel = scene->getObjectByName(upperActive ? latin("upper_refined") : latin("upperArch"));
        bands(0, w->upperAreas);
    }
    if (!scene->getObjectByName(latin("ldisc"))) {
        w->lowerModel = scene->getObjectByName(lowerActive ? latin("lower_refined") : latin("lowerArch"));
        bands(2, w->lowerAreas);
    }
    if (prefs) w->cellSize = double(prefs->getTessellation());
    // No bands to work on, either because none were painted or because the previews exist. Callers
    // take null as nothing to do.
    if (w->upperAreas.empty() && w->lowerAreas.empty()) {
        delete w;
        return nullptr;
    }
    return w;
}

void CmdUnloadingAreas::onPreview()
{
    // A set watcher means a job is running, and a second one is refused.
    if (!scene || watcher) return;
    // Stores open strokes before the record is made. Rebuilding the band also removes the active
    // arch's preview, which is why makePreviewRecord then includes that arch.
    makeBand();
    WorkerMakeMelvo* record = makePreviewRecord();
    if (!record) return;
    if (mainWindow) mainWindow->showWaiter(true, tr("Unloading areas creation"), true, false);
    if (treeView) treeView->freeze();
    watcher = new QFutureWatcher<WorkerMakeMelvo*>();
    // Connected before setFuture, so that a job which ends at once cannot finish unnoticed.
    connect(watcher, &QFutureWatcherBase::finished, this, &CmdUnloadingAreas::previewCompleted);
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), workerMelvoUnloadedBands, record));
    scene->update();
}

void CmdUnloadingAreas::previewCompleted()
{
    if (!watcher) return;
    WorkerMakeMelvo* w = takeJob(watcher, this);
    bool placed = false;
    // Worked out now because the record is deleted before the warning below needs it.
    const bool asked = w && (!w->upperAreas.empty() || !w->lowerAreas.empty());
    QStringList problems;
    if (w) {
        problems = w->problems;
        const std::pair<Mesh**, const char*> results[] = {{&w->upperResult, "udisc"}, {&w->lowerResult, "ldisc"}};
        for (const auto& [result, name] : results) {
            // The mesh is taken out of the record, so from here it is either deleted as empty or
            // handed to the scene, never both.
            Mesh* m = *result;
            *result = nullptr;
            if (!m || m->faces.empty()) {
                delete m;
                continue;
            }
            placeBuiltShell(scene, m, latin(name), kPreviewColour, 0.6f, true);
            placed = true;
        }
        delete w->appliance;
        delete w;
    }
    if (placed) markModified();
    if (treeView && wizard) {
        treeView->updateTree(false, true);
        // The working arches get the opacity chosen in the preferences so that the new shells can
        // be seen against them; an arch not being worked on is hidden.
        const int opacity = prefs ? prefs->getPreviewArchesOpacity() : 100;
        treeView->setOpacity(UPPER_ARCH, wizard->isUpperWorkingArch() ? opacity : 0, true);
        treeView->setOpacity(LOWER_ARCH, wizard->isLowerWorkingArch() ? opacity : 0, true);
    }
    scene->update();
    if (mainWindow) mainWindow->showWaiter(false, QString(), true, false);
    // Shown after the busy page is taken down, and only when bands were given but no shell came
    // out.
    if (asked && !placed)
        warningMessage(tr("The unloading areas could not be built"), problems.join(QLatin1Char('\n')));
    if (previewAsPostProcessing) {
        // Reset before the signal, so a slot that starts another preview does not find the old
        // flag.
        previewAsPostProcessing = false;
        emit completedPostProcessing();
    } else {
        // Only after a preview the user asked for: the page is refreshed without turning the view,
        // and the bars keep their opacity.
        updateUIForArchChange(false, false);
    }
    emit jobFinished();
}
