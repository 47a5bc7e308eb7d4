/*
 * Lets the user shape, build and export the transfer bite of the upper or the lower arch. The
 * curve points kept in bite_def_upper or bite_def_lower feed an scCurve editor whose preview is
 * the solid bite_upper or bite_lower; a pool job combines that solid with the arch's undercut
 * model and the grown cuts into transfer_bite_upper or transfer_bite_lower, which can then be
 * written to a file. Scene object names carry this state from step to step, and m_upper selects
 * the arch the slots work on. Closing the editor stores its points under the current arch, so it
 * has to be closed before the arch changes. The completion slots put the job results into the
 * scene.
 */
#include "cmdtransferbite.h"

#include <QApplication>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include "AppMeshFiles.h"
#include "BondingForm.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "Tools3D.h"
#include "TreeViewFrame.h"
#include "customopenglscene.h"
#include "toothsegmentation.h"
#include "distalizergeometry.h"
#include "frameworkbuilders.h"
#include "jobteardown.h"
#include "mainwindow.h"
#include "os_application.h"
#include "preferences.h"
#include "tools/sccurve.h"
#include "tools/scbracketpositioner.h"
#include "ui_mainwindow.h"
#include "wizard.h"
#include "workerrecords.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

// The teeth whose bracket, jig and crown the step shows (no second or third molars).
const char* const kShownTeeth[] = {"16", "15", "14", "13", "12", "11", "21", "22", "23", "24", "25", "26",
                                   "36", "35", "34", "33", "32", "31", "41", "42", "43", "44", "45", "46"};

// The record owns its cut meshes and the bite through raw pointers, while the arch object, the
// seat mesh and the bite solid are borrowed from the scene and so are not deleted here. Whoever
// hands the bite to the scene must null record->bite first, or the mesh on display would be
// deleted with the record.
void freeTransferBiteRecord(WorkerMakeTransferBite* record)
{
    if (!record) return;
    for (Mesh* m : record->cutMeshes) delete m;
    delete record->bite;
    delete record;
}

}  // namespace

CmdTransferBite::CmdTransferBite(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                                 int selectionFilter, MainWindow* mainWindow)
    : Command(action, button, checkable, entityType, selectionFilter, mainWindow)
{
    postProcessing = true;
}

CmdTransferBite::~CmdTransferBite()
{
    // The build job is given its own deleter because deleting the record alone would leave the cut
    // meshes and the bite behind. The editor is deleted directly below, so its points are not
    // written back to the scene as deleteEditor does.
    dropJob(m_build, this, freeTransferBiteRecord);
    dropJob(m_export, this);
    delete m_editor;
}

// ---- hooks ----

void CmdTransferBite::initialize()
{
    // A second entry without a leave in between would run connectUI again, which closes an open
    // editor and returns to the default arch.
    if (started) {
        qDebug("Already started TransferBite");
        return;
    }
    started = true;
    qDebug("Start TransferBite");
    showArchesFromFront();
    if (treeView) {
        treeView->setTeethEnabled(false);
        treeView->setAnnotationsEnabled(false);
        treeView->enabledHelp(false, QString());
        treeView->updateTree(wizard->schemeHaveTADS(), false);
        treeView->setElementVisibile(EXPANDER, false);
        treeView->setElementVisibile(SUPPORTS, false);
        treeView->setElementVisibile(FRAMEWORK, false);
        treeView->enabledElements(true, true, false, false, false, false, false, true, true, true, true, false, false,
                                  false, false, true);
    }
    scene->setBondingFormVisible(true, false);
    connectUI();
}

// One arch is enough: transfer_bite_upper alone makes the step completed, even when a lower arch
// is loaded. isDefined works the same way with the definitions.
bool CmdTransferBite::isCompleted()
{
    return !scene->getAllObjectStartingWithName(QStringLiteral("transfer_bite_")).isEmpty();
}

bool CmdTransferBite::isDefined() { return !scene->getAllObjectStartingWithName(QStringLiteral("bite_def")).isEmpty(); }

void CmdTransferBite::cleanResults()
{
    // Names are matched from their start, so "bite_" finds bite_upper and bite_def_upper but not
    // transfer_bite_upper; the finished bites therefore need a prefix of their own.
    for (const char* part : {"transfer_bite_", "bite_def", "bite_"})
        for (Object3D* o : scene->getAllObjectStartingWithName(QLatin1String(part))) scene->removeObject(o);
    for (Curve3D* c : scene->getAllCurvesStartingWithName(QStringLiteral("bite_"))) scene->removeCurve(c, false);
}

// onApply clears started through disconnecUI, so a second call returns at once. It also closes the
// editor, which stores the curve points before the step is left.
void CmdTransferBite::leave()
{
    if (!started) return;
    qDebug("Leave TransferBite");
    scene->hideCommandTip();
    onApply();
    if (treeView) treeView->setTeethEnabled(false);
    scene->setBondingFormVisible(false, false);
}

// There is nothing to compute here, so completion is signalled from within the call, before it
// returns.
bool CmdTransferBite::applyPostProcessing()
{
    emit completedPostProcessing();
    return true;
}

// After onApply the page is disconnected and started is false; running the command then reconnects
// it without repeating the tree setup of initialize.
void CmdTransferBite::runCommand()
{
    if (!started) connectUI();
}

void CmdTransferBite::onApply() { disconnecUI(); }

// ---- page ----

void CmdTransferBite::connectUI()
{
    // Connecting twice would make each click run its slot twice, so the earlier connections go
    // first.
    if (!m_connections.isEmpty()) disconnecUI();
    started = true;
    setCommandTitle(tr("Transfer Bite"));
    m_upper = false;
    ui->pbSculptTransfeBite->hide();
    m_upperArch = scene->getObjectByName(QStringLiteral("upperArch"));
    m_lowerArch = scene->getObjectByName(QStringLiteral("lowerArch"));
    m_archPresent[0] = m_upperArch != nullptr;
    m_archPresent[1] = m_lowerArch != nullptr;
    ui->pbEditUpperTransferBite->setEnabled(m_archPresent[0]);
    ui->pbEditLowerTransferBite->setEnabled(m_archPresent[1]);
    if (m_archPresent[0])
        ui->pbEditUpperTransferBite->setChecked(true);
    else if (m_archPresent[1])
        ui->pbEditLowerTransferBite->setChecked(true);
    resetEditButton();
    m_holeOffset = prefs ? prefs->getTransferBiteHoleOffset() : 0.03f;
    {
        const QSignalBlocker block(ui->dsbTransferBiteHolesOffset);
        ui->dsbTransferBiteHolesOffset->setValue(m_holeOffset);
    }
    updateTables();
    // Each connection is collected so that disconnecUI can undo exactly these and leave other
    // listeners of the shared page widgets alone.
    auto keep = [this](QMetaObject::Connection c) { m_connections << c; };
    keep(connect(ui->pbEditUpperTransferBite, &QPushButton::clicked, this, &CmdTransferBite::onChangeArch));
    keep(connect(ui->pbEditLowerTransferBite, &QPushButton::clicked, this, &CmdTransferBite::onChangeArch));
    keep(connect(ui->pbEditTransferBite, &QPushButton::clicked, this, &CmdTransferBite::onEditTransferBite));
    keep(connect(ui->pbResetTransferBite, &QPushButton::clicked, this, &CmdTransferBite::onResetTransferBite));
    keep(connect(ui->pbPreviewTransferBite, &QPushButton::clicked, this, &CmdTransferBite::onMakePreview));
    keep(connect(ui->pbExportTransferBite, &QPushButton::clicked, this, &CmdTransferBite::onExportTransferBite));
    keep(connect(ui->pbSculptTransfeBite, &QPushButton::clicked, this, &CmdTransferBite::onSculptTransferBite));
    keep(connect(ui->dsbTransferBiteHolesOffset, &QDoubleSpinBox::valueChanged, this,
                 &CmdTransferBite::onChangeHoleOffset));
    // setChecked above does not emit clicked, so the slot is called by hand to take m_upper from
    // the buttons and set up the view.
    onChangeArch();
    ui->pageTransferBite->setEnabled(wizard->editingEnabled());
    ui->stackedWidgetCommandUI->setCurrentIndex(Ui_PageTransferBite::PageTransferBiteIndex);
    QApplication::processEvents();
}

// The editor is closed first, while the scene still holds the definition that receives its points.
// Clearing started is what lets runCommand connect the page again.
void CmdTransferBite::disconnecUI()
{
    deleteEditor();
    for (const QMetaObject::Connection& c : m_connections) disconnect(c);
    m_connections.clear();
    started = false;
}

void CmdTransferBite::resetEditButton()
{
    const QSignalBlocker block(ui->pbEditTransferBite);
    ui->pbEditTransferBite->setChecked(false);
}

// For use once the finished bite is out of the scene: preview becomes possible and export, kept as
// its opposite, is switched off until a new bite is built.
void CmdTransferBite::setDefinitionButtons()
{
    ui->pbPreviewTransferBite->setEnabled(true);
    ui->pbExportTransferBite->setEnabled(!ui->pbPreviewTransferBite->isEnabled());
    ui->pbSculptTransfeBite->setEnabled(false);
}

void CmdTransferBite::onChangeArch()
{
    // Has to run before m_upper is read anew: deleteEditor looks the definition up by the current
    // arch, and after the switch the upper curve's points would land in the lower definition, or
    // the reverse.
    deleteEditor();
    resetEditButton();
    m_upper = ui->pbEditUpperTransferBite->isChecked();
    updateViewOnChangeArch();
    const bool u = m_upper;
    if (treeView) {
        treeView->enabledElements(u, !u, false, false, false, false, false, u, u, !u, !u, false, false, false, false,
                                  true);
        treeView->setOpacity(UPPER_BRACKETS, u ? 100 : 0, true);
        treeView->setOpacity(UPPER_JIGS, u ? 100 : 0, true);
        treeView->setOpacity(LOWER_BRACKETS, u ? 0 : 100, true);
        treeView->setOpacity(LOWER_JIGS, u ? 0 : 100, true);
    }
    resetEditButton();
}

// Brings visibility and buttons in line with the objects present in the scene. The slots that add
// or remove a bite call it last, so it must not rely on what was shown before.
void CmdTransferBite::updateViewOnChangeArch()
{
    if (treeView) {
        treeView->setOpacity(UPPER_ARCH, m_upper ? 100 : 0, true);
        treeView->setOpacity(LOWER_ARCH, m_upper ? 0 : 100, true);
    }
    for (bool upper : {true, false}) {
        const QString w = upper ? QStringLiteral("upper") : QStringLiteral("lower");
        Object3D* result = scene->getObjectByName(QStringLiteral("transfer_bite_") + w);
        if (result) result->setVisible(m_upper == upper);
        // The solid gives way to the finished bite. With the upper arch current and
        // transfer_bite_upper present, that bite shows and bite_upper is hidden; without it
        // bite_upper shows. Both lower objects are hidden in either case.
        if (Object3D* solid = scene->getObjectByName(QStringLiteral("bite_") + w))
            solid->setVisible(m_upper == upper && !result);
    }
    ui->pbPreviewTransferBite->setEnabled(!scene->getObjectByName(QStringLiteral("transfer_bite_") + word()));
    ui->pbExportTransferBite->setEnabled(!ui->pbPreviewTransferBite->isEnabled());
    ui->pbSculptTransfeBite->setEnabled(false);
    for (const char* tooth : kShownTeeth) {
        const QString t = QLatin1String(tooth);
        const bool working = scBracketPositioner::isUpperTooth(t) == m_upper;
        // A tooth needs both the current arch and its marker. With the upper arch current, 23
        // shows if bracketUsed_23 exists, while 36 stays hidden whatever its marker says. Crown,
        // jig and bracket share this one decision.
        const bool shown = working && scene->getMarkerByName(QStringLiteral("bracketUsed_") + t);
        if (Object3D* o = scene->getObjectByName(QStringLiteral("tooth_") + t)) o->setVisible(shown);
        if (Object3D* o = scene->getObjectByName(QStringLiteral("jig_") + t)) o->setVisible(shown);
        if (Object3D* o = scene->getObjectByName(QStringLiteral("bracket_") + t)) {
            o->setObjectMetallic(1.0f);
            o->setVisible(shown);
        }
    }
    if (tools) tools->workingView(m_upper);
}

void CmdTransferBite::updateTables()
{
    BondingForm* form = scene->getBondingForm();
    if (!form) return;
    for (bool upper : {true, false}) {
        const QString name = upper ? QStringLiteral("upperTable") : QStringLiteral("lowerTable");
        // A table without a stored marker is skipped, which leaves the form's present highlight
        // for that arch as it is.
        if (scene->getMarkerByName(name)) form->highlight(upper, bracketmarkers::value(scene, name));
    }
}

// ---- the definition curve ----

void CmdTransferBite::initEditor(const QString& name, std::vector<point>& points, const QString& previewName, float)
{
    // At most one editor is open, and closing the old one stores its points. Callers pass a copy
    // of the definition's vertices, so the definition itself changes when deleteEditor writes the
    // points back.
    deleteEditor();
    m_editor = new scCurve(name, points, previewName, QColor(Qt::cyan), scene, false, false, true, true, false, false);
    m_editor->setZEnabled(false, true, false);
    // Forwards each curve change as definitionAdded. The connection is kept so that deleteEditor
    // can cut it before the editor is destroyed.
    m_editorConnection = connect(m_editor, &scCurve::curveChanged, this, &Command::definitionAdded);
}

void CmdTransferBite::deleteEditor()
{
    if (!m_editor) return;
    // The definition object serves as storage for the curve: its mesh vertices are the control
    // points that the next initEditor starts from. Without this write-back the user's edits would
    // be lost when the editor closes.
    if (Object3D* def = scene->getObjectByName(QStringLiteral("bite_def_") + word()); def && def->getMesh())
        def->getMesh()->vertices = m_editor->getScCurveDefinitionPoints();
    disconnect(m_editorConnection);
    delete m_editor;
    m_editor = nullptr;
}

void CmdTransferBite::onEditTransferBite(bool checked)
{
    const QString w = word();
    // A finished bite no longer matches a curve about to be edited, so it is removed, after a
    // confirmation when editing is switched on. Refusing unchecks the button again and leaves the
    // bite and its buttons untouched.
    if (Object3D* result = scene->getObjectByName(QStringLiteral("transfer_bite_") + w)) {
        if (checked && !confirmAction(tr("Edit transfer bite?"), tr("Are you sure you want to change the transfer "
                                                                    "bite?"))) {
            resetEditButton();
            return;
        }
        scene->removeObject(result);
        // The solid a finalize removed comes back from the definition.
        if (!checked) {
            if (Object3D* def = scene->getObjectByName(QStringLiteral("bite_def_") + w); def && def->getMesh()) {
                std::vector<point> points = def->getMesh()->vertices;
                initEditor(QStringLiteral("bite_def_") + w, points, QStringLiteral("bite_") + w, 0.0f);
            }
        }
    }
    setDefinitionButtons();
    // Also closes the editor opened just above for the unchecked case, which was needed for its
    // solid and not for editing. When checked, a fresh editor is opened from the stored points
    // afterwards.
    deleteEditor();
    if (checked) {
        if (Object3D* def = scene->getObjectByName(QStringLiteral("bite_def_") + w); def && def->getMesh()) {
            std::vector<point> points = def->getMesh()->vertices;
            initEditor(QStringLiteral("bite_def_") + w, points, QStringLiteral("bite_") + w, 0.0f);
        }
    }
    updateViewOnChangeArch();
}

void CmdTransferBite::onResetTransferBite()
{
    // Refusing this first question stops the reset with nothing changed. The second question does
    // not cancel: its answer just picks the reference plane passed to buildTransferBite.
    if (!confirmAction(tr("Reset transfer bite?"), tr("Are you sure you want to reset the transfer bite?"))) return;
    const bool occlusal = confirmCustomAction(tr("Transfer bite reference plane"),
                                              tr("Do you want to use the occlusal plane instead of the local "
                                                 "reference plane for constructing the bite transfer?"),
                                              tr("Yes"), tr("No"));
    scene->removeObject(scene->getObjectByName(QStringLiteral("transfer_bite_") + word()));
    setDefinitionButtons();
    // Closing the editor writes its points into the definition, so this comes before the rebuild;
    // done afterwards it would put the old curve over the new definition.
    deleteEditor();
    scBracketPositioner positioner(scene, scBracketPositioner::Step, 0, 0.0f);
    const scBracketPositioner::BiteResult result = positioner.buildTransferBite(m_upper, occlusal);
    if (result != scBracketPositioner::BiteResult::Built)
        warningMessage(tr("The transfer bite was not defined anew."), scBracketPositioner::biteResultText(result));
    // With edit mode on, the slot is called directly to open an editor on the new definition. The
    // finished bite is already gone, so the user is not asked a second time.
    if (ui->pbEditTransferBite->isChecked())
        onEditTransferBite(true);
    else
        updateViewOnChangeArch();
    emit definitionChanged();
}

void CmdTransferBite::onChangeHoleOffset(double value)
{
    const QString w = word();
    if (Object3D* result = scene->getObjectByName(QStringLiteral("transfer_bite_") + w)) {
        if (!confirmAction(tr("Change holes offset"), tr("Are you sure?"))) {
            // m_holeOffset still holds the accepted value. Signals are blocked while it is put
            // back, since valueChanged would otherwise call this slot again and repeat the
            // question.
            const QSignalBlocker block(ui->dsbTransferBiteHolesOffset);
            ui->dsbTransferBiteHolesOffset->setValue(m_holeOffset);
            return;
        }
        m_holeOffset = float(value);
        scene->removeObject(result);
    } else {
        m_holeOffset = float(value);
    }
    deleteEditor();
    resetEditButton();
    setDefinitionButtons();
    if (Object3D* def = scene->getObjectByName(QStringLiteral("bite_def_") + w); def && def->getMesh()) {
        std::vector<point> points = def->getMesh()->vertices;
        // Opened and closed at once: the aim is to get back the solid that a finished build
        // removed from the scene, not to start an editing session.
        initEditor(QStringLiteral("bite_def_") + w, points, QStringLiteral("bite_") + w, 0.0f);
        deleteEditor();
    }
    updateViewOnChangeArch();
}

// ---- cutters ----

std::vector<Mesh*> CmdTransferBite::cuttersOf(bool upper, float offset) const
{
    // The caller owns the returned meshes and must delete them. They are grown copies of the
    // scene's cuts, so changing the offset leaves the cuts themselves as they were.
    std::vector<Mesh*> cutters;
    for (Object3D* o : scene->getAllObjectStartingWithName(QStringLiteral("cut_"))) {
        const QString t = o->getName().right(2);
        if (!scene->getMarkerByName(QStringLiteral("bracketUsed_") + t)) continue;
        // The tooth is the last two characters of the name and its first digit the quadrant:
        // cut_23 gives 2 and belongs to the upper arch, cut_36 gives 3 and belongs to the lower.
        const int quadrant = t.at(0).digitValue();
        if (upper ? (quadrant != 1 && quadrant != 2) : (quadrant != 3 && quadrant != 4)) continue;
        // A cut for which no grown mesh comes back is left out, so the list holds no null
        // pointers.
        if (Mesh* grown = distalizer::getOffsettedCut(o->getMesh(), offset)) cutters.push_back(grown);
    }
    return cutters;
}

// ---- building ----

void CmdTransferBite::onMakePreview()
{
    // A pending watcher means a build is running; a second one would overwrite m_build and lose
    // track of the first.
    if (m_build) return;
    const QString w = word();
    Object3D* bite = scene->getObjectByName(QStringLiteral("bite_") + w);
    Object3D* arch = scene->getObjectByName(w + QStringLiteral("_undercut"));
    if (!bite || !arch) {
        // Finalizing can't start: the user learns which input is missing.
        warningMessage(tr("The transfer bite cannot be built."),
                       !bite ? tr("The arch has no transfer-bite definition.")
                             : tr("The arch has no model with blocked undercuts."));
        return;
    }
    // The teeth without a bracket in the bite: said before it is built.
    QStringList leftOut;
    for (const QString& t : toothsegmentation::bracketTeeth(m_upper))
        if (!scene->getObjectByName("bracket_" + t) || !scene->getMarkerByName("bracketUsed_" + t)) leftOut << t;
    if (!leftOut.isEmpty() &&
        !confirmAction(tr("The transfer bite leaves out %1.").arg(toothsegmentation::toothNames(leftOut)),
                       tr("These teeth carry no bracket in the bite (not segmented, no bracket placed, or their "
                          "bracket not used). Build the transfer bite anyway?")))
        return;
    // The checks and questions that can return early all lie above this line, so a refused build
    // leaves nothing locked. processCompleted lifts the lock, the waiter and the busy state again.
    lockNavigation();
    if (mainWindow) mainWindow->showWaiter(true, tr("Transfer bite\ncreation"), true, false);
    if (treeView) treeView->freeze();
    // The open curve is stored and its editor closed before the worker gets the solid, so no edit
    // can change that solid during the build.
    deleteEditor();
    resetEditButton();
    auto* record = new WorkerMakeTransferBite;
    // These pointers are borrowed from the scene, so the objects have to stay there until the job
    // has finished. The cut meshes below belong to the record.
    record->workingArchObject = arch;
    if (Object3D* seat = scene->getObjectByName(m_upper ? QStringLiteral("upperArch") : QStringLiteral("lowerArch")))
        record->seatArch = seat->getMesh();
    record->biteDefinition = bite;
    record->upperWorkingArch = m_upper;
    record->cellSize = double(0.4f);
    record->cutMeshes = cuttersOf(m_upper, m_holeOffset);
    m_build = new QFutureWatcher<WorkerMakeTransferBite*>();
    // Connected before setFuture, so that even a job that ends at once is reported.
    connect(m_build, &QFutureWatcher<WorkerMakeTransferBite*>::finished, this, &CmdTransferBite::processCompleted);
    m_build->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), workerTransferBite, record));
}

void CmdTransferBite::processCompleted()
{
    if (!m_build) return;
    WorkerMakeTransferBite* record = takeJob(m_build, this);
    // A bite without faces counts as a failure: it stays in the record and is deleted with it, and
    // the scene keeps the solid.
    const bool built = record && record->bite && !record->bite->faces.empty();
    // Copied because the record is freed before the warning at the end is shown.
    QStringList problems = record ? record->problems : QStringList();
    if (built) {
        // The arch is taken from the record, which fixes it at the start of the job, rather than
        // from m_upper. Removing the solid is not final, since the definition points remain and
        // can produce it again.
        const QString w = record->upperWorkingArch ? QStringLiteral("upper") : QStringLiteral("lower");
        scene->removeObject(record->biteDefinition);
        scene->removeObject(scene->getObjectByName(QStringLiteral("transfer_bite_") + w));
        if (Object3D* o = scene->setObject(record->bite, QStringLiteral("transfer_bite_") + w, true, false)) {
            o->setUniformColor(Qt::green);
            o->setOpacity(0.7f);
        }
        // The mesh now belongs to the scene; nulling the pointer keeps freeTransferBiteRecord from
        // deleting it.
        record->bite = nullptr;
        if (mainWindow) mainWindow->updateDocumentState(QString(), false);
    }
    freeTransferBiteRecord(record);
    scene->update();
    updateViewOnChangeArch();
    if (treeView) treeView->updateTree(wizard->schemeHaveTADS(), false);
    const bool u = m_upper;
    if (treeView)
        treeView->enabledElements(u, !u, false, false, false, false, false, u, u, !u, !u, false, false, false, false,
                                  true);
    if (mainWindow) mainWindow->showWaiter(false, QString(), true, false);
    unlockNavigation();
    // A build that made nothing keeps the bite solid; the user learns why.
    if (!built)
        warningMessage(tr("The transfer bite could not be built."),
                       problems.isEmpty() ? tr("The construction returned no solid.") : problems.join('\n'));
    emit transferBiteBuilt(built);
}

// Builds the requested arches one after the other and returns when they are done, unlike
// onMakePreview, which returns once its job is started. An arch lacking its solid or undercut
// model is skipped without a message.
void CmdTransferBite::makePreviewModels(bool upper, bool lower)
{
    deleteEditor();
    for (bool arch : {true, false}) {
        if (arch ? !upper : !lower) continue;
        const QString w = arch ? QStringLiteral("upper") : QStringLiteral("lower");
        Object3D* bite = scene->getObjectByName(QStringLiteral("bite_") + w);
        Object3D* model = scene->getObjectByName(w + QStringLiteral("_undercut"));
        if (!bite || !model) continue;
        // The record lives on the stack while the worker uses its address, so this iteration must
        // not end before the job does.
        WorkerMakeTransferBite record;
        record.workingArchObject = model;
        record.biteDefinition = bite;
        record.upperWorkingArch = arch;
        record.cutMeshes = cuttersOf(arch, m_holeOffset);
        // Seconds of work: on the pool behind the busy page, the window kept
        // alive; the caller still gets the bite when this returns.
        if (mainWindow) mainWindow->showWaiter(true, tr("Transfer bite\ncreation"), true, false);
        QFutureWatcher<WorkerMakeTransferBite*> watcher;
        QEventLoop loop;
        connect(&watcher, &QFutureWatcher<WorkerMakeTransferBite*>::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(QtConcurrent::run(QThreadPool::globalInstance(), workerTransferBite, &record));
        // The local loop keeps the window responsive and is skipped when the job has already
        // ended. waitForFinished then guarantees that the worker is done with the record before
        // its meshes are touched.
        if (!watcher.isFinished()) loop.exec();
        watcher.waitForFinished();
        if (mainWindow) mainWindow->showWaiter(false, QString(), true, false);
        for (Mesh* m : record.cutMeshes) delete m;
        // Only a built bite replaces the solid.
        if (record.bite && !record.bite->faces.empty()) {
            scene->removeObject(scene->getObjectByName(QStringLiteral("transfer_bite_") + w));
            if (Object3D* o = scene->setObject(record.bite, QStringLiteral("transfer_bite_") + w, true, false)) {
                o->setUniformColor(Qt::green);
                o->setOpacity(0.7f);
            }
            // The scene has the mesh now, so the delete below acts on null and does nothing. A
            // bite without faces is still in the record at that point and is freed there.
            record.bite = nullptr;
            scene->removeObject(bite);
        }
        delete record.bite;
    }
    updateViewOnChangeArch();
}

// ---- export ----

WorkerWriteBite* workerWriteBite(WorkerWriteBite* record)
{
    // Runs on a pool thread and touches nothing but the record: success, error text and mending
    // result travel back in it, and the same pointer is returned for the watcher to hand on.
    if (record) record->written = writeSolidFile(record->path, record->bite.get(), &record->error, &record->mended);
    return record;
}

void CmdTransferBite::onExportTransferBite()
{
    if (m_export) return;
    Object3D* result = scene->getObjectByName(QStringLiteral("transfer_bite_") + word());
    if (!result || !result->getMesh()) return;
    // Suggests the document's folder and its name up to the first dot: /work/case.v2.doc gives
    // /work/case. Cancelling the dialog returns an empty path, and nothing has been locked by
    // then.
    const QFileInfo document(mainWindow ? mainWindow->getDocumentName() : QString());
    const QString path =
        OS_application::getSaveFileName(nullptr, tr("Export model"), document.path() + '/' + document.baseName(),
                                        QStringLiteral("STL files (*.stl);;PLY Files (*.ply)"));
    if (path.isEmpty()) return;
    // Seconds for a bite of tens of thousands of faces: a copy is written on the
    // pool behind the busy page.
    auto* record = new WorkerWriteBite;
    record->path = path;
    // The record owns this copy, so the worker does not depend on the scene's mesh while it
    // writes.
    record->bite = std::make_unique<Mesh>(result->getMesh(), false, false);
    lockNavigation();
    if (mainWindow) mainWindow->showWaiter(true, tr("Export model"), true, false);
    m_export = new QFutureWatcher<WorkerWriteBite*>();
    connect(m_export, &QFutureWatcher<WorkerWriteBite*>::finished, this,
            &CmdTransferBite::exportTransferBiteCompleted);
    m_export->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), workerWriteBite, record));
}

void CmdTransferBite::exportTransferBiteCompleted()
{
    if (!m_export) return;
    // The unique_ptr frees the record and its mesh copy at the end of the slot, after the messages
    // below have read the path and error from it.
    std::unique_ptr<WorkerWriteBite> record(takeJob(m_export, this));
    if (mainWindow) mainWindow->showWaiter(false, QString(), true, false);
    unlockNavigation();
    // A missing record counts as not written, which is why the warning below tests the record
    // again before reading its path.
    const bool written = record && record->written;
    if (written) {
        QString message = tr("Models exported:\n%1").arg(QDir::toNativeSeparators(record->path));
        tellMended({record->mended}, &message);
        scene->showMessage(message);
    }
    if (!written)
        warningMessage(tr("The transfer bite was not exported."),
                       tr("The file %1 could not be written.")
                           .arg(record ? unwrittenFileLine(record->path, record->error) : QString()));
    emit transferBiteExported(written);
}
