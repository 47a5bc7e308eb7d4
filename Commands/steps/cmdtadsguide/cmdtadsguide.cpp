/*
 * Runs the page on which the user paints bands on the refined model of the working arch and
 * previews a guide built from them. initialize and runCommand first let the band brush take that
 * model, then connect the page. Strokes mark faces in the brush, and makeBands turns the marks
 * into hidden selection shells, one per painted side, and smoothed bands. The shells hold the
 * painting between visits, since connectUI replays them into the brush. The preview hands the same
 * shells to a background job whose record comes back in previewCompleted. disconnecUI undoes
 * connectUI and clears the started flag.
 */
#include "cmdtadsguide.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>

#include "Mesh.h"
#include "Object3D.h"
#include "TreeViewFrame.h"
#include "bandmaker.h"
#include "customopenglscene.h"
#include "frameworkbuilders.h"
#include "frameworkjob.h"
#include "frameworkrecord.h"
#include "mainwindow.h"
#include "preferences.h"
#include "ui_mainwindow.h"
#include "wizard.h"
#include "commandkit.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

using cmdkit::latin;

// The shells one painting leaves in the scene, removed together. The guide itself is not among
// them, so callers that drop it as well add its name.
const QStringList kGuideEntities = {QStringLiteral("band_guide_0"), QStringLiteral("band_guide_1"),
                                    QStringLiteral("selection_guide_0"), QStringLiteral("selection_guide_1")};

}  // namespace

CmdTADSGuide::CmdTADSGuide(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                           int selectionFilter, MainWindow* mainWindow)
    : Command(action, button, checkable, entityType, selectionFilter, mainWindow)
{
}

CmdTADSGuide::~CmdTADSGuide()
{
    for (const QMetaObject::Connection& c : connections) disconnect(c);
}

void CmdTADSGuide::markModified()
{
    if (mainWindow) mainWindow->updateDocumentState(QString(), false);
}

bool CmdTADSGuide::takeWorkingModel(bool setOpaque)
{
    // Without a wizard the working arch is unknown, so the brush is left with whatever it had.
    if (!wizard) return false;
    return bandBrush.take(scene, wizard->isUpperWorkingArch() ? latin("upper_refined") : latin("lower_refined"),
                          setOpaque);
}

void CmdTADSGuide::refreshTree(bool previewOpacity)
{
    if (!treeView || !wizard) return;
    const bool tads = wizard->schemeHaveTADS();
    const bool upper = wizard->isUpperWorkingArch();
    treeView->updateTree(tads, false);
    treeView->enabledElements(true, true, true, true, tads, false, false, false, false, false, false, false, false,
                              false, false, true);
    // The working arch gets the preferred preview opacity after a preview and 100 otherwise; the
    // other arch gets 0. With an upper working arch and a preference of 40, the preview refresh
    // gives upper 40, lower 0.
    const int arch = previewOpacity && prefs ? prefs->getPreviewArchesOpacity() : 100;
    treeView->setOpacity(UPPER_ARCH, upper ? arch : 0, true);
    treeView->setOpacity(LOWER_ARCH, wizard->isLowerWorkingArch() ? arch : 0, true);
    treeView->setOpacity(EXPANDER, 20, true);
    if (tads) treeView->setOpacity(TADS, 100, true);
}

// ---------------------------------------------------------------- lifecycle

void CmdTADSGuide::initialize()
{
    // connectUI sets this flag too and disconnecUI clears it, so a connected page is left alone
    // while one that was left is set up again.
    if (started) return;
    started = true;
    if (!scene || !wizard) return;
    const bool upper = wizard->isUpperWorkingArch();
    if (treeView) {
        if (upper)
            treeView->setUpperName(latin("upper_refined"));
        else
            treeView->setLowerName(latin("lower_refined"));
        treeView->setStructureNamePreview(latin("frameWork"));
        refreshTree(false);
        treeView->setElementVisibile(SUPPORTS, false);
        treeView->setElementVisibile(EXPANDER, wizard->schemeHaveExpander());
    }
    for (const char* name : {"guide_band_2", "guide_band_3"})
        if (Object3D* o = scene->getObjectByName(latin(name))) o->setVisible(true);
    for (const QString& name : {upper ? latin("upperArch") : latin("lowerArch"), latin("model_tag")})
        if (Object3D* o = scene->getObjectByName(name)) o->setVisible(false);
    // The brush needs its model before connectUI runs, because replaySelection returns at once
    // when the brush has no mesh.
    takeWorkingModel(true);
    connectUI();
}

void CmdTADSGuide::runCommand()
{
    takeWorkingModel(false);
    connectUI();
}

void CmdTADSGuide::connectUI()
{
    if (!ui || !scene) return;
    started = true;
    setCommandTitle(tr("TADSGuide"));
    firstPick = true;
    // The marks are cleared before the replay so that the brush ends up with what the stored
    // selection shells say and no leftovers from an earlier visit.
    bandBrush.clearSelection(true);
    replaySelection();
    bandBrush.makeSphere(scene);
    const int percent = prefs ? prefs->getSelectionRadiusDefault() : 10;
    {
        // The slider counts tenths of a percent: a default of 10 % is set as 100. Its signal is
        // blocked because the radius is set directly below, which also has to precede the tooltip,
        // whose text reads the brush's radius.
        const QSignalBlocker block(ui->hsTGLocalSelectionRadius);
        ui->hsTGLocalSelectionRadius->setValue(percent * 10);
    }
    bandBrush.setRadiusForSlider(percent * 10);
    ui->hsTGLocalSelectionRadius->setToolTip(radiusToolTip());
    if (prefs) {
        ui->pbTGPrefRadius1_Bands->setText(QStringLiteral("%1%").arg(prefs->getSelectionRadiusPref1()));
        ui->pbTGPrefRadius2_Bands->setText(QStringLiteral("%1%").arg(prefs->getSelectionRadiusPref2()));
    }
    ui->frTGBandsEditor->setEnabled(false);
    // Each connection goes into the list so that disconnecUI can cut it; one made outside the list
    // would go on answering picks and clicks after the page is left.
    connections << connect(scene, &CustomOpenGLScene::pointPicked, this, &CmdTADSGuide::onPointPicked)
                << connect(scene, &CustomOpenGLScene::pickContinuoslyEnd, this, &CmdTADSGuide::onPointContinuoslyEnd)
                << connect(ui->pbSelectBandsGuide, &QPushButton::clicked, this, &CmdTADSGuide::onSelectBands)
                << connect(ui->pbCleanBandsGuide, &QPushButton::clicked, this, &CmdTADSGuide::onCleanBands)
                << connect(ui->hsTGLocalSelectionRadius, &QSlider::valueChanged, this,
                           &CmdTADSGuide::onLocalRadiusChanged)
                << connect(ui->hsTGLocalSelectionRadius, &QSlider::sliderPressed, this,
                           &CmdTADSGuide::onLocalRadiusEditing)
                << connect(ui->hsTGLocalSelectionRadius, &QSlider::sliderReleased, this,
                           &CmdTADSGuide::onLocalRadiusFinished)
                << connect(ui->pbTGDefaultRadius_Bands, &QPushButton::clicked, this, &CmdTADSGuide::onRadiusDefault)
                << connect(ui->pbTGPrefRadius1_Bands, &QPushButton::clicked, this, &CmdTADSGuide::onRadiusPref1)
                << connect(ui->pbTGPrefRadius2_Bands, &QPushButton::clicked, this, &CmdTADSGuide::onRadiusPref2)
                << connect(ui->pbPreviewGuide, &QPushButton::clicked, this, &CmdTADSGuide::onPreview);
    ui->stackedWidgetCommandUI->setCurrentIndex(Ui_PageTADSGuide::PageTADSGuideIndex);
    QApplication::processEvents();
}

void CmdTADSGuide::disconnecUI()
{
    // Continuous picking and the active mesh are states of the shared scene, so they are reset
    // here instead of being left to the next step.
    if (scene) {
        scene->hideMessage();
        scene->setPickContinuosly(false);
        scene->setActiveMesh(QString());
    }
    bandBrush.removeSphere(scene);
    for (const QMetaObject::Connection& c : connections) disconnect(c);
    connections.clear();
    started = false;
}

void CmdTADSGuide::leave()
{
    if (!started) return;
    if (treeView) {
        treeView->setOpacityOnOffMode(UPPER_ARCH, false);
        treeView->setOpacityOnOffMode(LOWER_ARCH, false);
    }
    // Leaving while painting keeps the painted guide.
    if (ui && ui->pbSelectBandsGuide->isChecked()) {
        // onSelectBands does not run on this path, so its closing half is repeated: button off,
        // groups enabled again, bands made. It comes before onApply, which takes the page apart.
        const QSignalBlocker block(ui->pbSelectBandsGuide);
        ui->pbSelectBandsGuide->setChecked(false);
        ui->frTGBandsEditor->setEnabled(false);
        ui->gbGuideSupport->setEnabled(true);
        ui->gbGuideTools->setEnabled(true);
        makeBands();
    }
    onApply();
}

void CmdTADSGuide::onApply() { disconnecUI(); }

void CmdTADSGuide::onCancel() { disconnecUI(); }

bool CmdTADSGuide::isCompleted() { return false; }
bool CmdTADSGuide::isDefined() { return false; }

void CmdTADSGuide::cleanResults()
{
    removeShellsNamed(scene, QStringList{latin("guide")} + kGuideEntities);
}

// ---------------------------------------------------------------- bands

void CmdTADSGuide::replaySelection()
{
    // The selection shells are the stored form of the painting; replaying both sides puts it back
    // on the brush's mesh. A side that was not painted has no shell and is passed over.
    if (!scene || !bandBrush.mesh()) return;
    for (const char* name : {"selection_guide_0", "selection_guide_1"})
        if (Object3D* o = scene->getObjectByName(latin(name))) bandBrush.replay(o, true, true);
}

void CmdTADSGuide::cleanBands() { removeShellsNamed(scene, kGuideEntities); }

void CmdTADSGuide::makeBands()
{
    // With no face marked the method returns before it removes, creates or emits anything.
    if (!scene || !bandBrush.anyFaceSelected()) return;
    // The brush reads the earlier selection shells here, so this has to stay ahead of cleanBands,
    // which removes them from the scene.
    for (const char* name : {"selection_guide_0", "selection_guide_1"})
        if (Object3D* o = scene->getObjectByName(latin(name))) bandBrush.markNear(o, false);
    bandBrush.faceRule();
    bandBrush.refreshDisplay(true);
    cleanBands();
    const bandmaker::SideAreas areas = bandmaker::selectedAreasBySide(bandBrush.mesh());
    // Either entry can be null when its side was not painted. The index becomes the number in the
    // selection's name, so the side stays readable from the name.
    Mesh* joined[2] = {areas.nonPositive, areas.positive};
    for (int side = 0; side < 2; ++side)
        if (joined[side])
            if (Object3D* o = scene->setObject(joined[side], QStringLiteral("selection_guide_%1").arg(side), false, false))
                o->setVisible(false);
    // Bands are numbered as they are made, not by side. With paint on the positive side alone, the
    // selection is selection_guide_1 but its band is band_guide_0.
    int counter = 0;
    for (Mesh* area : joined) {
        if (!area) continue;
        Object3D* o = scene->setObject(bandmaker::smoothedBand(area), QStringLiteral("band_guide_%1").arg(counter++),
                                       false, false);
        if (!o) continue;
        // The band is derived from the selection, and the selection shells, which do not get this
        // call, are what replaySelection reads.
        o->setSavedInDocument(false);
        o->setUniformColor(QColor(Qt::blue));
        o->setVisible(false);
    }
    emit definitionAdded();
    markModified();
}

void CmdTADSGuide::onSelectBands()
{
    const bool painting = ui->pbSelectBandsGuide->isChecked();
    ui->frTGBandsEditor->setEnabled(painting);
    if (scene) {
        if (bandBrush.object()) scene->setActiveMesh(bandBrush.object()->getName());
        scene->setPickContinuosly(painting);
    }
    // Removing the shells does not lose the painting, whose marks live in the brush; makeBands
    // builds new shells from them when the button is released. If no face is marked by then, the
    // scene is left without selections and bands.
    if (painting)
        cleanBands();
    else
        makeBands();
    ui->gbGuideSupport->setEnabled(!painting);
    ui->gbGuideTools->setEnabled(!painting);
}

void CmdTADSGuide::onCleanBands()
{
    if (!confirmAction(tr("Clean selection?"), tr("Are you sure you want to delete this selection?"))) return;
    // Marks and shells have to go together: shells left behind would bring the deleted painting
    // back at the next connectUI.
    bandBrush.clearSelection(true);
    removeShellsNamed(scene, kGuideEntities + QStringList{latin("guide")});
    emit definitionChanged();
    markModified();
    if (scene) scene->update();
}

// ---------------------------------------------------------------- brush

QString CmdTADSGuide::radiusToolTip() const
{
    // The slider value is in tenths of a percent, so 250 reads as 25%, followed by the brush
    // radius with two decimals.
    const int v = ui ? ui->hsTGLocalSelectionRadius->value() : 0;
    return QStringLiteral("%1% - %2mm").arg(double(v) / 10.0, 0, 'f', 0).arg(double(bandBrush.radius()), 0, 'f', 2);
}

void CmdTADSGuide::onLocalRadiusChanged(int value)
{
    // The tooltip is passed as a function, not as finished text, because its text depends on the
    // radius that this very move changes.
    bandBrush.sliderMoved(scene, ui->hsTGLocalSelectionRadius, value, [this] { return radiusToolTip(); });
}

void CmdTADSGuide::onLocalRadiusEditing() { bandBrush.showSphereAtPreview(scene, true); }

void CmdTADSGuide::onLocalRadiusFinished() { bandBrush.showSphereAtPreview(scene, false); }

void CmdTADSGuide::onRadiusDefault()
{
    if (prefs) bandBrush.preset(scene, ui->hsTGLocalSelectionRadius, prefs->getSelectionRadiusDefault());
}

void CmdTADSGuide::onRadiusPref1()
{
    if (prefs) bandBrush.preset(scene, ui->hsTGLocalSelectionRadius, prefs->getSelectionRadiusPref1());
}

void CmdTADSGuide::onRadiusPref2()
{
    if (prefs) bandBrush.preset(scene, ui->hsTGLocalSelectionRadius, prefs->getSelectionRadiusPref2());
}

// The keyboard modifiers are read at each pick, so adding or removing can change from one pick to
// the next. paintAt gets the decision as an argument and does not look at the keyboard.
void CmdTADSGuide::onPointPicked(point p) { paintAt(p, BandBrush::deselecting(prefs, QApplication::keyboardModifiers())); }

void CmdTADSGuide::paintAt(point p, bool deselect)
{
    if (!scene || !bandBrush.object()) return;
    // The first stroke after connecting makes the old guide and its bands outdated, so they go.
    // The replayed marks stay in the brush, so the stroke adds to or takes from the earlier
    // painting. connectUI sets the flag again.
    if (firstPick) {
        removeShellsNamed(scene, kGuideEntities);
        cleanResults();
        if (wizard) showOnlyWorkingArchRow(treeView, wizard->isUpperWorkingArch());
        firstPick = false;
    }
    bandBrush.paint(scene, p, deselect, false);
}

void CmdTADSGuide::onPointContinuoslyEnd()
{
    // The change is announced once per finished stroke, not for each point that paintAt handles.
    bandBrush.finishStroke(scene);
    emit definitionChanged();
    markModified();
}

// ---------------------------------------------------------------- preview

void CmdTADSGuide::onPreview()
{
    // One preview at a time: the flag is set just before the job starts and cleared when
    // previewCompleted has taken the record back.
    if (!scene || !wizard || previewRunning) return;
    if (!scene->getObjectByName(wizard->getWorkingUndercutFreeName())) {
        warningMessage(tr("Guide creation"), tr("The undercut-free model of the working arch is missing."));
        return;
    }
    const frameworkrecord::Source source{*this, *wizard, *scene, prefs};
    auto* record = new WorkerMakeFramework;
    frameworkrecord::fillCommon(*record, source);
    record->bandExternalOffset = 2.0f;
    record->bandInternalOffset = wizard->getBandInternalOffset();
    // The list is emptied and refilled so that the job sees the guide's selection shells alone,
    // whatever the common part put there.
    record->bandSelections.clear();
    for (Object3D* o : scene->getAllObject())
        if (o->getName().contains(latin("selection_guide"))) record->bandSelections.push_back(o);
    frameworkrecord::fillArch(*record, source);
    if (mainWindow) mainWindow->showWaiter(true, tr("Guide creation"), true, false);
    if (treeView) treeView->freeze();
    removeShellsNamed(scene, {latin("guide_preview")});
    previewRunning = true;
    auto* watcher = frameworkjob::start(workerTADSGuide, record);
    connect(watcher, &QFutureWatcherBase::finished, this, &CmdTADSGuide::previewCompleted);
    scene->update();
}

void CmdTADSGuide::previewCompleted()
{
    // The record is found through the signal's sender, so this slot has to be invoked by the
    // watcher's finished signal and not called directly.
    WorkerMakeFramework* record = frameworkjob::take(sender());
    if (!record) return;
    previewRunning = false;
    // The built mesh is detached before the record is deleted, because from here on it belongs to
    // this method. The supports are not used for a guide and are freed.
    Mesh* built = record->frameWork;
    record->frameWork = nullptr;
    delete record->supports;
    record->supports = nullptr;
    // Both values are taken out now because the messages below need them after the record is gone.
    const QString problems = frameworkjob::problemsText(*record);
    const bool asked = !record->bandSelections.empty();
    delete record;
    if (built && !built->faces.empty()) {
        placeBuiltShell(scene, built, latin("guide_preview"), QColor(0, 53, 83), 0.6f, false);
        markModified();
    } else {
        delete built;
        // An empty mesh counts as no guide; the null pointer makes the messages below treat it as
        // one that was not built.
        built = nullptr;
    }
    scene->update();
    refreshTree(true);
    markModified();
    if (mainWindow) mainWindow->showWaiter(false, QString(), true, false);
    // Three cases get a message: bands were given but no guide came out, no bands were given, or a
    // guide was built with some parts missing. A guide without problems is shown silently.
    if (!built && asked)
        warningMessage(tr("The guide could not be built"), problems);
    else if (!built)
        warningMessage(tr("The guide could not be built"), tr("Paint the guide's bands first."));
    else if (!problems.isEmpty())
        warningMessage(tr("Some parts of the guide were left out"), problems);
    emit jobFinished();
}
