// The supports step: lifecycle, page, preview and the framework build.
#include "cmdsupports.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>

#include "Curve3D.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "MeshComponents.h"
#include "Object3D.h"
#include "Tools3D.h"
#include "TreeViewFrame.h"
#include "customopenglscene.h"
#include "frameworkjob.h"
#include "frameworkrecord.h"
#include "mainwindow.h"
#include "objecttransformer.h"
#include "preferences.h"
#include "tools/sceditablecurve.h"
#include "ui_mainwindow.h"
#include "wizard.h"
#include "commandkit.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

using cmdkit::latin;

}  // namespace

CmdSupports::CmdSupports(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                         int selectionFilter, MainWindow* mainWindow)
    : Command(action, button, checkable, entityType, selectionFilter, mainWindow)
{
    postProcessing = true;
}

// The stored connections are cut before the editor and the tube transformer are deleted, so a
// signal recorded in that list cannot reach a step that is half torn down. Both deletes accept a
// null pointer, which is the usual state when no bar is being edited.
CmdSupports::~CmdSupports()
{
    for (const QMetaObject::Connection& c : connections) disconnect(c);
    delete supportEditor;
    delete tubeTransformer;
}

void CmdSupports::markModified()
{
    if (mainWindow) mainWindow->updateDocumentState(QString(), false);
}

// Names with no object in the scene are skipped, so callers can pass the full list of possible
// results without testing which of them were built.
void CmdSupports::removeNamed(const QStringList& names)
{
    for (const QString& name : names)
        if (Object3D* o = scene->getObjectByName(name)) scene->removeObject(o, false);
}

bool CmdSupports::fourTadFramework() const { return wizard->schemeHaveFourTADS() && !wizard->isDistalizer(); }

bool CmdSupports::genericTubesExist() const
{
    return !scene->getAllObjectStartingWithName(latin("tubeg_")).isEmpty();
}

// ---------------------------------------------------------------- completion

bool CmdSupports::isCompleted()
{
    // Only the final name counts: a scene holding just frameWork_preview is not complete. The
    // definitions are tested as well, so removing a required bar makes the step incomplete even
    // while the framework mesh is still there.
    return scene && scene->getObjectByName(latin("frameWork")) && isDefined();
}

// One of bar_0 to bar_4 is enough. Bars generated by connectUI() count too when they carry these
// names, since the curve names are the only thing tested.
bool CmdSupports::holdsUserDefinitions() const
{
    if (!scene) return false;
    for (int i = 0; i <= 4; ++i)
        if (scene->getCurveByName(QStringLiteral("bar_%1").arg(i))) return true;
    return false;
}

bool CmdSupports::isDefined()
{
    if (!scene || !wizard) return false;
    // These schemes can be built without a support bar, so they leave before the bar tests.
    if (wizard->isFrameWork() || wizard->isLeftMiniPlenkDistalizer() || wizard->isRightMiniPlenkDistalizer())
        return true;
    // The two bars are required independently. A scheme with TADS but not four of them needs only
    // bar_1, one without any TADS needs both bar_0 and bar_1, and one for which both tests report
    // TADS needs neither.
    if (!wizard->schemeHaveFourTADS() && !scene->getCurveByName(latin("bar_1"))) return false;
    if (!wizard->schemeHaveTADS() && !scene->getCurveByName(latin("bar_0"))) return false;
    return true;
}

// ---------------------------------------------------------------- lifecycle

void CmdSupports::refreshTree()
{
    if (!treeView) return;
    const bool tads = wizard->schemeHaveTADS();
    const bool upper = wizard->isUpperWorkingArch();
    treeView->updateTree(tads, false);
    treeView->enabledElements(true, true, true, true, tads, false, true, false, false, false, false, false, false,
                              false, false, true);
    // Without preferences the working arch falls back to an opacity of 50; the opposite arch goes
    // to 0 in either case.
    const int arch = prefs ? prefs->getPreviewArchesOpacity() : 50;
    treeView->setOpacity(upper ? UPPER_ARCH : LOWER_ARCH, arch, true);
    treeView->setOpacity(upper ? LOWER_ARCH : UPPER_ARCH, 0, true);
    treeView->setOpacity(EXPANDER, 20, true);
    treeView->setOpacity(FRAMEWORK, 100, true);
    if (tads) treeView->setOpacity(SUPPORTS, 100, true);
}

// Full entry into the step: it resets what the scene and the tree show, then hands over to
// connectUI() for the page. The started flag makes a repeated call do nothing until disconnecUI()
// has cleared it.
void CmdSupports::initialize()
{
    if (started) return;
    started = true;
    if (!scene || !wizard) return;
    const QString archName = wizard->getWorkingArchName();
    // The names cover bands and screws 0 to 3. Numbers with no object behind them can occur in the
    // list, because it is built without looking at the scene.
    QStringList shells = {archName};
    for (int i = 0; i < 4; ++i) shells << QStringLiteral("band_%1").arg(i) << QStringLiteral("screw_%1").arg(i);
    scene->showObjects(false, shells);
    QStringList curves;
    for (int i = 0; i <= 6; ++i) curves << QStringLiteral("arm_%1").arg(i);
    curves << latin("hook_left") << latin("hook_right");
    for (int i = 0; i <= 4; ++i) curves << QStringLiteral("bar_%1").arg(i);
    scene->showCurves(false, curves);
    // The armAdd_ curves are switched on one by one because their number is not fixed, unlike the
    // arms 0 to 6 and bars 0 to 4 listed above.
    for (Curve3D* c : scene->getAllCurvesStartingWithName(latin("armAdd_"))) c->setVisible(true);
    for (Marker3D* m : scene->getAllMarkers()) m->setVisible(false);
    setExpandersVisible(true);
    setConnectorsVisible(true);
    if (tools) tools->workingView(wizard->isUpperWorkingArch());
    if (treeView) {
        const bool tads = wizard->schemeHaveTADS();
        const bool upper = wizard->isUpperWorkingArch();
        treeView->setStructureNamePreview(latin("frameWork_preview"));
        treeView->setSupportsNamePreview(latin("supports_preview"));
        treeView->setAnnotationsEnabled(true);
        treeView->enabledHelp(false, QString());
        treeView->updateTree(tads, false);
        treeView->setElementVisibile(EXPANDER, wizard->schemeHaveExpander());
        treeView->setElementVisibile(TADS, true);
        treeView->enabledElements(true, true, true, true, tads, false, true, false, false, false, false, false, false,
                                  false, false, true);
        treeView->setOpacity(upper ? UPPER_ARCH : LOWER_ARCH, 50, true);
        treeView->setOpacity(upper ? LOWER_ARCH : UPPER_ARCH, 0, true);
        treeView->setOpacity(EXPANDER, 20, true);
        if (tads) treeView->setOpacity(SUPPORTS, 100, true);
    }
    supportEditor = nullptr;
    connectUI();
}

Object3D* CmdSupports::workingArch() const
{
    return scene && wizard ? scene->getObjectByName(wizard->getWorkingArchName()) : nullptr;
}

// Light entry that rebuilds the page without the scene and tree reset of initialize(). After
// initialize() the flag is already set, so the signals are not connected a second time.
void CmdSupports::runCommand()
{
    if (!started) connectUI();
}

void CmdSupports::connectUI()
{
    // Set here as well because runCommand() arrives without passing through initialize(); leave()
    // would otherwise return early and skip its cleanup.
    started = true;
    setCommandTitle(tr("Framework Supports"));
    resetPicking();
    scene->showCommandTip(tr("Usage tip: Define or edit each support by selecting the correspondent button."));
    setExpanderModelIcons();
    // The supports are checked and the reference rings made before updateUI(), whose button texts
    // depend on the curve pointers and on isDefined().
    check_supports();
    if (wizard->schemeHaveTADS()) createReferenceRings();
    updateUI();

    {
        // Signals are held back while the box is filled, so loading the stored diameter is not
        // mistaken for an edit by the user.
        const QSignalBlocker block(ui->dsbSupportsDiameter_Supports);
        if (fourTadFramework()) {
            // The bar must stay at least 0.1 thinner than the ring and may not exceed 1.5. A ring
            // thickness of 1.4 gives a maximum of about 1.3, while 2.0 would give 1.9 and is cut
            // to 1.5.
            const float maximum = std::min(wizard->getRingThickness() - 0.1f, 1.5f);
            ui->dsbSupportsDiameter_Supports->setMaximum(maximum);
            ui->dsbSupportsDiameter_Supports->setMinimum(0.9);
            // A stored diameter above the new limit is lowered in the wizard too. Otherwise the
            // spin box would clamp its own value and show something other than what the build
            // reads.
            if (wizard->getTADBarDiameter() > maximum) wizard->setTADBarDiameter(maximum);
            ui->dsbSupportsDiameter_Supports->setValue(wizard->getTADBarDiameter());
        } else {
            ui->dsbSupportsDiameter_Supports->setValue(wizard->getBarDiameter());
        }
    }

    scene->setActiveMeshPicking(false);
    scene->setPickMode(false);
    const bool tads = wizard->schemeHaveTADS();
    const bool framework = wizard->isFrameWork();
    const bool manual = wizard->haveManualTADS();
    // Each connection is kept so that disconnecUI() can undo exactly these. Connections left over
    // from an earlier visit would run every slot twice per click.
    connections << connect(scene, &CustomOpenGLScene::pointPickedOnObject, this, &CmdSupports::onPointPickedOnMesh)
                << connect(scene, &CustomOpenGLScene::pointPickedOnCurve, this, &CmdSupports::onPickCurvePoint)
                << connect(scene, &CustomOpenGLScene::objectPicked, this, &CmdSupports::onObjectPicked)
                << connect(ui->pbSupport0, &QPushButton::clicked, this, &CmdSupports::onEditSupport0)
                << connect(ui->pbSupport1, &QPushButton::clicked, this, &CmdSupports::onEditSupport1)
                << connect(ui->pbPreview_Supports, &QPushButton::clicked, this, &CmdSupports::onPreview)
                << connect(ui->pbSavePrefs_Supports, &QPushButton::clicked, this, &CmdSupports::onSavePrefs)
                << connect(ui->pbResetPrefs_Supports, &QPushButton::clicked, this, &CmdSupports::onResetPrefs)
                << connect(ui->dsbSupportsDiameter_Supports, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                           &CmdSupports::onPrefChanged)
                << connect(ui->cbRingSupport, &QCheckBox::clicked, this, &CmdSupports::onGenerateAutomaticTADBar);
    // The ring type can be chosen only when the rings are not manual, the same condition that
    // shows the ring choice frame below.
    if (tads && !manual)
        connections << connect(ui->cbRingStandard_supports, &QCheckBox::clicked, this, &CmdSupports::onChangeRing)
                    << connect(ui->cbRingTolerant_supports, &QCheckBox::clicked, this, &CmdSupports::onChangeRing)
                    << connect(ui->cbRingOvalized_supports, &QCheckBox::clicked, this, &CmdSupports::onChangeRing);

    const int scheme = wizard->getWizardScheme();
    // The first support is edited by hand only where the scheme has no TADS and is not a plain
    // framework. Schemes 19 and 63 are left out because their anterior bar is generated further
    // down.
    const bool support0 = !tads && !framework && scheme != 19 && scheme != 63;
    ui->lbSupport0->setVisible(support0);
    ui->pbSupport0->setVisible(support0);
    ui->frTadRingSupport->setVisible(tads && !framework);
    ui->frRingChoice_supports->setVisible(tads && !manual);

    // The bars the step made are taken from the scene as it is now (a cleared
    // scene leaves none behind).
    support0Curve = scene->getCurveByName(latin("bar_0"));
    support1Curve = scene->getCurveByName(latin("bar_1"));
    posteriorBarCurve = scene->getCurveByName(latin("bar_4"));
    // A bar is generated only when the scene has none, so coming back to the step keeps a bar that
    // was already edited. The three expander test comes first and therefore wins over the scheme
    // number.
    if (!support0Curve) {
        if (wizard->schemeHaveThreeExpanders())
            generateAnteriorTADBar();
        else if (scheme == 19 || scheme == 63)
            generateAnteriorK3282bar();
    }
    // The posterior bar is tested on its own, so it is restored even when the anterior one still
    // exists.
    if (!posteriorBarCurve && wizard->schemeHaveThreeExpanders()) generatePosteriorK3282bar();

    ui->lbSupport1->setText(framework ? tr("Support") : tr("Support 2"));
    ui->tbRPEIcon_Bars->setVisible(!framework);
    ui->cbRingSupport->setVisible(!wizard->isDistalizer() && !wizard->schemeHaveThreeExpanders());
    {
        // The check box mirrors whether the anterior bar exists. This has to follow the generation
        // above, or a bar made during this call could be missed.
        const QSignalBlocker block(ui->cbRingSupport);
        ui->cbRingSupport->setChecked(support0Curve != nullptr);
    }
    if (tads && !manual) {
        const int ring = wizard->processPrefs().TRingType;
        // The standard choice is visible only while it is the stored ring type. With type 1 it is
        // hidden and the tolerant box is the one checked.
        ui->cbRingStandard_supports->setVisible(ring == 0);
        const QSignalBlocker b1(ui->cbRingStandard_supports), b2(ui->cbRingTolerant_supports),
            b3(ui->cbRingOvalized_supports);
        ui->cbRingStandard_supports->setChecked(ring == 0);
        ui->cbRingTolerant_supports->setChecked(ring == 1);
        ui->cbRingOvalized_supports->setChecked(ring == 2);
    }
    ui->frTubes_supports->setVisible(!wizard->schemeHaveFourTADS() && !wizard->isRetainer());
    setupTubes();
    if (framework)
        scene->showMessage(tr("This structure is\n") +
                           (isStructureCollapsible() ? tr("compactable") : tr("not compactable")));
    for (QWidget* w : std::initializer_list<QWidget*>{ui->frSupports, ui->frRingChoice_supports,
                                                      ui->frParams_supports, ui->frTubes_supports})
        w->setEnabled(true);
    ui->pageSupports->setEnabled(wizard->editingEnabled());
    ui->stackedWidgetCommandUI->setCurrentIndex(Ui_PageSupports::PageSupportsIndex);
    // Pending events run here with the slots already connected, so a click waiting in the queue
    // can call back into this step. Whatever the slots rely on has to be set up before this line.
    QApplication::processEvents();
}

// Counterpart of connectUI(). Clearing the list prevents old handles from being disconnected
// again, and clearing the flag lets runCommand() or initialize() set the page up anew.
void CmdSupports::disconnecUI()
{
    for (const QMetaObject::Connection& c : connections) disconnect(c);
    connections.clear();
    if (scene) {
        scene->setActiveMeshPicking(false);
        scene->setPickMode(false);
    }
    started = false;
}

// Applying only releases the page. Because the flag is cleared, a following leave() returns at
// once and does not run its scene cleanup.
void CmdSupports::onApply() { disconnecUI(); }

void CmdSupports::leave()
{
    if (!started) return;
    // The editor goes first, while the scene still holds the bar_def_ object that receives its
    // handler points.
    deleteEditor();
    endTubeMove();
    // Only the preview names are removed; a finished frameWork and its supports stay in the scene.
    removeNamed({latin("frameWork_preview"), latin("supports_preview")});
    if (treeView) {
        treeView->resetStructureName();
        treeView->resetSupportsName();
    }
    scene->hideCommandTip();
    if (Object3D* arch = workingArch()) arch->setOpacity(1.0f);
    setExpanderOpacity(1.0f);
    if (wizard->schemeHaveTADS()) removeReferenceRings();
    Object3D* refined = scene->getObjectByName(latin("frameWork_refined"));
    Object3D* frame = scene->getObjectByName(latin("frameWork"));
    // The refined mesh takes the place of the plain one, so the plain framework is hidden rather
    // than drawn in the same spot.
    if (refined) {
        if (frame) frame->setVisible(false);
        refined->setOpacity(1.0f);
    } else if (frame) {
        frame->setOpacity(1.0f);
    }
    scene->hideMessage();
    disconnecUI();
    // The limits go back to 1.0 and 2.0 for the other schemes. A value of 0.9 allowed for four
    // TADS is raised to 1.0 by the new minimum, and that change must not be stored as a user edit.
    // The slots are therefore disconnected before this point, and the box is also blocked.
    const QSignalBlocker block(ui->dsbSupportsDiameter_Supports);
    ui->dsbSupportsDiameter_Supports->setMinimum(1.0);
    ui->dsbSupportsDiameter_Supports->setMaximum(2.0);
}

// Discards the definitions, not the meshes: the bars go, while frameWork and its previews are left
// to cleanPreview().
void CmdSupports::cleanResults()
{
    if (!scene || !wizard) return;
    for (int i = 0; i <= 4; ++i)
        if (Curve3D* c = scene->getCurveByName(QStringLiteral("bar_%1").arg(i))) scene->removeCurve(c);
    // The cached pointers are cleared together with the curves, so updateUI() and the next
    // connectUI() do not work with curves that have left the scene.
    support0Curve = support1Curve = posteriorBarCurve = nullptr;
    // The bar_def_ objects are removed only for the schemes that fourTadFramework() accepts.
    if (wizard->schemeHaveFourTADS() && !wizard->isDistalizer())
        for (Object3D* def : scene->getAllObjectStartingWithName(latin("bar_def_"))) scene->removeObject(def, false);
}

void CmdSupports::updateUI()
{
    if (!ui) return;
    // A missing curve reads Define, a curve whose editor is open reads Redefine, and the rest read
    // Edit. Editors are told apart by name: "0" for the first support and "1" for the second.
    const auto text = [this](Curve3D* curve, const QString& editorName) {
        if (!curve) return tr("Define");
        if (supportEditor && supportEditor->getName() == editorName) return tr("Redefine");
        return tr("Edit");
    };
    ui->pbSupport0->setText(text(support0Curve, latin("0")));
    ui->pbSupport1->setText(text(support1Curve, latin("1")));
    ui->pbPreview_Supports->setEnabled(isDefined());
}

// ---------------------------------------------------------------- preview and build

void CmdSupports::showFramework(bool visible)
{
    Object3D* refined = scene->getObjectByName(latin("frameWork_refined"));
    Object3D* frame = scene->getObjectByName(latin("frameWork"));
    if (refined) {
        refined->setVisible(visible);
        if (frame) frame->setVisible(false);
    } else if (frame) {
        frame->setVisible(visible);
    }
    if (Object3D* s = scene->getObjectByName(latin("supports"))) s->setVisible(visible);
}

// Shows a result that already exists and starts a build only when there is none. An existing
// framework is shown as it is, without comparing it to the current bars, so a change to the inputs
// has to remove the old meshes, as cleanPreview() does, for this to build again.
void CmdSupports::onPreview()
{
    Object3D* refined = scene->getObjectByName(latin("frameWork_refined"));
    Object3D* shown = refined ? refined : scene->getObjectByName(latin("frameWork"));
    if (refined)
        if (Object3D* frame = scene->getObjectByName(latin("frameWork"))) frame->setVisible(false);
    if (shown) {
        shown->setOpacity(1.0f);
        shown->setVisible(true);
        if (Object3D* s = scene->getObjectByName(latin("supports"))) {
            s->setOpacity(1.0f);
            s->setVisible(true);
        }
        // The separate tube objects are hidden while the framework is shown, as they are after a
        // build; cleanPreview() brings them back.
        for (Object3D* t : scene->getAllObjectStartingWithName(latin("tubeg_"))) t->setVisible(false);
        if (treeView) {
            treeView->setStructureNamePreview(shown->getName());
            treeView->setSupportsNamePreview(latin("supports"));
            refreshTree();
            treeView->setOpacity(TADS, 100, true);
        }
        scene->update();
        return;
    }
    if (treeView) {
        treeView->setStructureNamePreview(latin("frameWork_preview"));
        treeView->setSupportsNamePreview(latin("supports_preview"));
    }
    makeFrameWork(false);
}

// Starts the build and returns before it is done; the result arrives in processCompleted(). The
// argument tells that method whether to close the step or only show the outcome.
void CmdSupports::makeFrameWork(bool final)
{
    // Closing the editor writes its handler points back to the scene. It has to happen before the
    // record is filled, or the build could start from the points as they were before the edit.
    deleteEditor();
    updateUI();
    finalBuild = final;
    if (mainWindow) mainWindow->showWaiter(true, tr("FrameWork creation"), true, false);
    if (treeView) treeView->freeze();
    // The inputs are gathered into the record before the job starts. From then on the record
    // belongs to the job, until processCompleted() takes it back.
    const frameworkrecord::Source source{*this, *wizard, *scene, prefs};
    WorkerMakeFramework* record = frameworkrecord::supportsRecord(source);
    auto* watcher = frameworkjob::start(frameworkrecord::supportsBuilder(record->scheme), record);
    // QFutureWatcher emits finished from the event loop, so connecting after the start does not
    // lose the signal as long as no events are processed in between.
    connect(watcher, &QFutureWatcherBase::finished, this, &CmdSupports::processCompleted);
    scene->update();
}

// Receives the finished job, hands its meshes to the scene or deletes them, and then reports the
// outcome. A sender that yields no record ends the call before anything is changed.
void CmdSupports::processCompleted()
{
    WorkerMakeFramework* record = frameworkjob::take(sender());
    if (!record) return;
    Mesh* frame = record->frameWork;
    Mesh* supports = record->supports;
    // Both meshes are taken out of the record, so from here this method is responsible for them
    // and deleting the record cannot affect them.
    record->frameWork = record->supports = nullptr;
    // The text is read now because the record is deleted before the messages are shown.
    const QString problems = frameworkjob::problemsText(*record);
    // A mesh without faces counts as a failed build, just like a null one.
    const bool built = frame && !frame->faces.empty();
    if (built) {
        // Old results go only once a new one is known to be good, so a failed build leaves the
        // previous framework in place. It must also come before setObject(), because it removes
        // objects by the very names used below.
        cleanPreview();
        // cleanPreview() has just made the tubes visible again, so they are hidden here, after it
        // and not before.
        if (genericTubesExist())
            for (Object3D* t : scene->getAllObjectStartingWithName(latin("tubeg_"))) t->setVisible(false);
        if (Object3D* o = scene->setObject(frame, latin("frameWork"), false, false)) {
            o->setUniformColor(QColor(202, 53, 83));
            o->setCreaseShaded(true, 0.5235f);
        }
        if (supports && !supports->faces.empty()) {
            // The supports of the expander connectors are joined into the
            // framework by the builder: a copy laid over these bars would make
            // the supports cross themselves, and no export could join them.
            if (Object3D* o = scene->setObject(supports, latin("supports"), false, false)) {
                o->setUniformColor(QColor(100, 100, 100));
                o->setCreaseShaded(true, 0.5235f);
            }
        } else {
            // An empty supports mesh is not added to the scene and is freed here; a null one
            // passes through harmlessly.
            delete supports;
        }
        markModified();
    } else {
        delete frame;
        delete supports;
    }
    scene->update();
    delete record;
    if (wizard->schemeHaveTADS()) removeReferenceRings();
    if (mainWindow) mainWindow->showWaiter(false, QString(), true, false);
    refreshTree();
    wizard->updateBar();

    // The flag is copied and reset before any signal is emitted, so a slot that starts another
    // build does not have its own flag overwritten afterwards.
    const bool final = finalBuild;
    finalBuild = false;
    if (!built) {
        // Nothing was built: the user is told and the step stays.
        warningMessage(tr("The framework could not be built"), problems);
        // This brings the page back only if the step had been left during the build; while started
        // is still set, the call returns at once.
        if (final) initialize();
        emit jobFinished();
        return;
    }
    if (!problems.isEmpty()) warningMessage(tr("Some parts of the framework were left out"), problems);
    if (final) {
        if (Object3D* p = scene->getObjectByName(latin("frameWork_preview"))) p->setName(latin("frameWork"));
        if (Object3D* p = scene->getObjectByName(latin("supports_preview"))) p->setName(latin("supports"));
        // The end of the job is announced before the end of post-processing. On failure only the
        // first of the two is emitted, so a listener waiting for completedPostProcessing() does
        // not move on.
        emit jobFinished();
        emit completedPostProcessing();
        return;
    }
    for (const char* name : {"frameWork_preview", "supports_preview"})
        if (Object3D* o = scene->getObjectByName(latin(name))) o->setVisible(true);
    emit jobFinished();
}

// True is returned on both paths but means different things. After makeFrameWork() the work is
// still running and completedPostProcessing() follows later if the build succeeds; after the
// renaming it is emitted before the return.
bool CmdSupports::applyPostProcessing()
{
    // A preview can be promoted only if no frameWork exists, since renaming it then would leave
    // two objects with one name. With no preview, or with a framework already present, a final
    // build is run instead.
    if (!scene->getObjectByName(latin("frameWork_preview")) || scene->getObjectByName(latin("frameWork"))) {
        makeFrameWork(true);
        return true;
    }
    if (Object3D* p = scene->getObjectByName(latin("frameWork_preview"))) p->setName(latin("frameWork"));
    if (Object3D* p = scene->getObjectByName(latin("supports_preview"))) p->setName(latin("supports"));
    emit completedPostProcessing();
    finalBuild = false;
    return true;
}

// Removes the final meshes as well as the previews. The refined mesh goes with them, because
// showFramework() and onPreview() prefer it and would keep showing the old shape over a new build.
void CmdSupports::cleanPreview()
{
    removeNamed({latin("frameWork_preview"), latin("supports_preview"), latin("frameWork"), latin("supports"),
                 latin("frameWork_refined")});
    if (treeView) {
        treeView->setStructureNamePreview(latin("frameWork_preview"));
        treeView->setSupportsNamePreview(latin("supports_preview"));
    }
    if (genericTubesExist())
        for (Object3D* t : scene->getAllObjectStartingWithName(latin("tubeg_"))) t->setVisible(true);
    if (treeView) {
        const bool upper = wizard->isUpperWorkingArch();
        treeView->setOpacity(upper ? UPPER_ARCH : LOWER_ARCH, 50, true);
        treeView->setOpacity(upper ? LOWER_ARCH : UPPER_ARCH, 0, true);
    }
}

// Closes the open bar editor and keeps its result. Without an editor it does nothing, which lets
// leave() and makeFrameWork() call it unconditionally.
void CmdSupports::deleteEditor()
{
    if (!supportEditor) return;
    const QString name = supportEditor->getName();
    // The handler points replace the whole vertex list of the matching bar_def_ mesh, for example
    // bar_def_0 for editor "0". This must precede the delete, as the points are read from the
    // editor.
    if (Object3D* def = scene->getObjectByName(latin("bar_def_") + name); def && def->getMesh())
        def->getMesh()->vertices = supportEditor->getHandlerPoints();
    if (name == latin("0")) {
        // The pointer is fetched again by name rather than trusted, since the curve in the scene
        // may not be the one cached before editing. Any editor name other than "0" is treated as
        // the second support.
        support0Curve = scene->getCurveByName(latin("bar_0"));
        ui->pbSupport0->setText(tr("Edit"));
    } else {
        support1Curve = scene->getCurveByName(latin("bar_1"));
        ui->pbSupport1->setText(tr("Edit"));
    }
    scene->setActiveCurvePicking(false);
    // Signals from the editor are cut before it is deleted, so nothing emitted during its
    // destruction calls back into this step.
    disconnect(supportEditor, nullptr, this, nullptr);
    delete supportEditor;
    supportEditor = nullptr;
}
