// The model editor: opening and closing, Apply and Cancel, the editor's undo and
// redo, the tool framework and the brush radius presets.
#include "cmdeditor.h"

#include <QAction>
#include <QCoreApplication>
#include <QFutureWatcher>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSlider>
#include <QStackedWidget>

#include "HoleFiller.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "OverlayLogFrame.h"
#include "TreeViewFrame.h"
#include "customopenglscene.h"
#include "editorworkers.h"
#include "mainwindow.h"
#include "preferences.h"
#include "ui_mainwindow.h"
#include "undoredoLocalChanges.h"
#include "undoredoObject3D.h"
#include "utils.h"
#include "wizard.h"

CmdEditor::CmdEditor(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                     int selectionFilter, MainWindow* mainWindow, int)
    : Command(action, button, checkable, entityType, selectionFilter, mainWindow)
{
    // The two frames keep their place in the layout while showToolPage hides them, so the page
    // does not jump when a tool opens.
    if (ui) {
        setRetainSizeWhenHidden(ui->frEditorExit);
        setRetainSizeWhenHidden(ui->frUndoRedo);
    }
}

// Jobs are awaited first, because a running one may still use the hole mesh and finder freed
// below. The saved mesh is deleted only if no closeEditor has used it up; that leaves the pointer
// null.
CmdEditor::~CmdEditor()
{
    waitForJobs();
    delete m_localUndo;
    m_localUndo = nullptr;
    freeHoleFinder();
    delete m_savedMesh;
    m_savedMesh = nullptr;
}

// ---------------------------------------------------------------- hooks

bool CmdEditor::isCompleted() { return true; }
bool CmdEditor::isDefined() { return true; }
void CmdEditor::cleanResults() {}
void CmdEditor::runCommand() {}

void CmdEditor::initialize()
{
    started = true;
    // Started this way, the editor neither locks the navigation nor switches back to a former page
    // when it is left.
    m_directExecution = false;
}

// With a model open, the steps must keep this order: jobs end first, then the tool that may own
// their data, then the editor with its mesh. closeEditor calls disconnecUI itself, so that call is
// needed only when no model is open.
void CmdEditor::leave()
{
    if (!started) return;
    if (scene) scene->hideCommandTip();
    if (m_workObject) {
        // Leaving an open editor discards its changes: nothing half-edited stays
        // behind, the copy is not leaked and the hidden shells come back.
        waitForJobs();
        endRunningTool();
        closeEditor(false);
        return;
    }
    disconnecUI();
}

// The buttons show the stored value as a whole percentage: 25 reads "25%". The same value times 20
// is what the preset slots below give to the slider.
void CmdEditor::updatePreferenceChanges()
{
    if (!ui || !prefs) return;
    const QString first = QStringLiteral("%1%").arg(double(prefs->getSelectionRadiusPref1()), 0, 'f', 0);
    const QString second = QStringLiteral("%1%").arg(double(prefs->getSelectionRadiusPref2()), 0, 'f', 0);
    ui->pbPrefRadius1_Edit_DelFaces->setText(first);
    ui->pbPrefRadius1_Edit_LocalSmooth->setText(first);
    ui->pbPrefRadius2_Edit_DelFaces->setText(second);
    ui->pbPrefRadius2_Edit_LocalSmooth->setText(second);
}

// ---------------------------------------------------------------- opening and closing

void CmdEditor::direct_execution(Object3D* object, int kind, CommandUIPage page)
{
    // Opens the editor on one model. What closing has to put back is recorded first: the mesh, the
    // visible shells, the return page and the tip. Without an object, its mesh, the scene or the
    // UI nothing happens.
    if (!object || !object->getMesh() || !scene || !ui) return;
    if (m_workObject) leave();  // one model at a time

    started = true;
    m_directExecution = true;
    m_runningJobs = 0;
    m_tool = ToolNone;
    m_workObject = object;
    m_modelKind = kind;
    m_returnPage = int(page);
    m_returnTip = scene->getOverlayUI() ? scene->getOverlayUI()->getMessage() : QString();

    object->setBoundsShaded(true);
    delete m_savedMesh;
    // A full copy taken before any edit. closeEditor either deletes it or gives it back to the
    // object, so it belongs to the editor only while the editor is open.
    m_savedMesh = new meshkernel::Mesh(object->getMesh(), false, false);
    // Has to be read before the shells are hidden below, or there would be nothing to bring back
    // on closing.
    m_visibleObjects = scene->getAllObject(true);

    scene->showObjects(false, QStringList{object->getName()});
    scene->showCurves(false, QStringList());
    scene->showMarkers(false, QStringList());
    // The model alone on the view: no group of the scene tree can be faded.
    if (treeView) treeView->hide();

    // The editor's Undo reaches only its own changes: entries made before it
    // opened (an added model, another command's change) are not its to undo.
    if (undoRedo) undoRedo->cleanUndoRedo();

    connectUI();
}

void CmdEditor::connectUI()
{
    setCommandTitle(tr("Model Editor"));
    // The navigation is locked only for an editor opened by direct_execution, and disconnecUI
    // unlocks it under the same flag.
    if (m_directExecution && mainWindow) lockNavigation();
    m_tool = ToolNone;
    ui->sWEditorToolsUI->setCurrentIndex(Ui_PageEditor::EditorToolsPage);
    if (scene) scene->showCommandTip(idleTip());

    ui->pbEditorToolAutomaticCleaning->setVisible(m_modelKind < 4);
    // Nothing has changed yet, so there is nothing to apply. onUndoEnabled switches this button
    // and the caption of Cancel as soon as a change can be undone.
    ui->pbApplyEditorChanges->setEnabled(false);
    ui->pbCancelEditorChanges->setText(tr("Accept\nwithout changes"));

    m_editorConnections << connect(ui->pbApplyEditorChanges, &QPushButton::clicked, this, &CmdEditor::onApply)
                        << connect(ui->pbCancelEditorChanges, &QPushButton::clicked, this, &CmdEditor::onCancel)
                        << connect(ui->pbEditorToolAutomaticCleaning, &QPushButton::clicked, this,
                                   &CmdEditor::onToolAutomaticClean)
                        << connect(ui->pbEditorToolClean, &QPushButton::clicked, this, &CmdEditor::onToolClean)
                        << connect(ui->pbEditorDeleteClusters, &QPushButton::clicked, this,
                                   &CmdEditor::onToolDeleteClusters)
                        << connect(ui->pbEditorDeleteFaces, &QPushButton::clicked, this, &CmdEditor::onToolDeleteFaces)
                        << connect(ui->pbEditorFillHoles, &QPushButton::clicked, this, &CmdEditor::onToolFillHoles)
                        << connect(ui->pbEditorLocalSmooth, &QPushButton::clicked, this, &CmdEditor::onToolLocalSmooth)
                        << connect(ui->pbEditorSmoothBoundaries, &QPushButton::clicked, this,
                                   &CmdEditor::onToolSmoothBoundaries)
                        << connect(ui->pbUndoEditorChange, &QPushButton::clicked, this, &CmdEditor::onUndo)
                        << connect(ui->pbRedoEditorChange, &QPushButton::clicked, this, &CmdEditor::onRedo);

    ui->pbUndoEditorChange->setEnabled(undoRedo && undoRedo->canUndo());
    ui->pbRedoEditorChange->setEnabled(undoRedo && undoRedo->canRedo());

    // The shortcuts exist only while the editor is open, so the keys do not reach its slots at
    // other times. disconnecUI deletes them.
    m_undoShortcut = new QShortcut(QKeySequence::Undo, mainWindow);
    m_undoShortcut->setContext(Qt::WindowShortcut);
    m_redoShortcut = new QShortcut(QKeySequence::Redo, mainWindow);
    m_redoShortcut->setContext(Qt::WindowShortcut);
    m_editorConnections << connect(m_undoShortcut, &QShortcut::activated, this, &CmdEditor::onUndo)
                        << connect(m_redoShortcut, &QShortcut::activated, this, &CmdEditor::onRedo);
    if (undoRedo)
        m_editorConnections << connect(undoRedo, &UndoRedoObject3DStack::canUndoSignal, this,
                                       &CmdEditor::onUndoEnabled)
                            << connect(undoRedo, &UndoRedoObject3DStack::canRedoSignal, this,
                                       &CmdEditor::onRedoEnabled);

    updatePreferenceChanges();

    m_radius = 2.0f;
    m_radius2 = 4.0f;
    {
        // The radius is set directly above, so the slider must not report a change. Its scale is
        // 100 steps per millimetre: 200 stands for 2.0 mm. The label and tooltip are therefore
        // written by hand below.
        const QSignalBlocker blocker(ui->hsSelectionRadius);
        ui->hsSelectionRadius->setValue(200);
    }
    const QString radiusText = QStringLiteral("%1mm").arg(double(m_radius), 0, 'f', 1);
    ui->hsSelectionRadius->setToolTip(radiusText);
    ui->lbSelectionRadius->setText(radiusText);
    ui->rbSelectionConnected->setChecked(true);

    ui->pageEditor->setEnabled(!wizard || wizard->editingEnabled());
    ui->stackedWidgetCommandUI->setCurrentIndex(Ui_PageEditor::PageEditorIndex);
    // Lets the page appear at once. Queued events are handled in this call, so it comes after all
    // the setup.
    QCoreApplication::processEvents();
}

// Takes down what connectUI set up and returns to the former page. It still reads m_workObject, so
// closeEditor clears that pointer only after this call.
void CmdEditor::disconnecUI()
{
    for (const QMetaObject::Connection& c : m_editorConnections) disconnect(c);
    m_editorConnections.clear();
    delete m_undoShortcut;
    m_undoShortcut = nullptr;
    delete m_redoShortcut;
    m_redoShortcut = nullptr;

    // The entries refer to steps inside the editor; dropping them keeps a later Undo from reaching
    // back into a closed session.
    if (undoRedo) undoRedo->cleanUndoRedo();

    // Selections and derived data made for the tools are removed, so that the model goes back
    // without them. This is skipped when closeEditor found the model gone and cleared the pointer.
    if (m_workObject && m_workObject->getMesh()) {
        meshkernel::Mesh* mesh = m_workObject->getMesh();
        mesh->removeFacesSelection();
        mesh->removeVerticesSelection();
        mesh->removeAdditionalTopologicalData();
        mesh->removeAdditionalData();
    }

    if (m_directExecution && ui) {
        unlockNavigation();
        ui->stackedWidgetCommandUI->setCurrentIndex(m_returnPage);
        if (scene) scene->showCommandTip(m_returnTip);
        if (treeView) treeView->show();
    }
    started = false;
}

// The one way out of an open model: keep true leaves the edited mesh in place, false puts the
// saved copy back. In both cases the hidden shells return and the editor's state is reset.
void CmdEditor::closeEditor(bool keep)
{
    Object3D* object = m_workObject;
    // Shells may have been deleted while the editor was open. The remembered pointers are only
    // looked up in this list, and used only when they are found. Without a scene the list is empty
    // and the model counts as gone.
    const QList<Object3D*> shells = scene ? scene->getAllObject() : QList<Object3D*>();
    if (scene) scene->hideMessage();
    for (Object3D* shown : m_visibleObjects)
        if (shells.contains(shown)) shown->setVisible(true);
    m_visibleObjects.clear();
    if (!shells.contains(object)) {
        // The model left the scene under the editor: there is nothing to restore.
        delete m_savedMesh;
        m_savedMesh = nullptr;
        m_workObject = nullptr;
        keep = false;
    } else if (keep) {
        object->setBoundsShaded(false);
        delete m_savedMesh;
    } else {
        // The object takes over the copy, which is why m_savedMesh is then cleared without a
        // delete.
        object->setBoundsShaded(false);
        // The copy replaces the edited mesh with its own frame, as it was.
        object->forceMeshUpdate(true, m_savedMesh, false);
    }
    m_savedMesh = nullptr;
    if (keep) {
        // Only kinds below 4 report a changed definition, the same limit that shows the automatic
        // cleaning button. The document is marked as changed for every kind.
        if (m_modelKind < 4) emit definitionChanged();
        if (mainWindow) mainWindow->updateDocumentState(QString(), false);
    }
    disconnecUI();
    m_workObject = nullptr;
    m_workMesh = nullptr;
    m_kdTree = nullptr;
    m_tool = ToolNone;
    repaint();
}

// Entry check for tools that need a manifold mesh. True means the tool now holds the editor and
// m_workMesh is set; false means nothing was started, because no model is open, another tool runs
// or the mesh needs repair.
bool CmdEditor::startManifoldTool(int tool)
{
    if (!m_workObject || m_tool != ToolNone) return false;
    if (isObjectNotManifold(m_workObject)) {
        if (scene) scene->showMessage(tr("The model need to be fixed before use this tool"));
        return false;
    }
    m_tool = tool;
    m_workMesh = m_workObject->getMesh();
    // Lists left from an earlier step may not fit the mesh after an edit, so the tool starts
    // without them.
    m_workMesh->adjacentfaces.clear();
    return true;
}

// A model that is not manifold cannot be kept. The editor then stays open with the changes, so the
// user can repair the model or cancel.
void CmdEditor::onApply()
{
    if (!m_workObject) return;
    if (isObjectNotManifold(m_workObject)) {
        if (scene) scene->showMessage(tr("The model must be repaired before being used"));
        return;
    }
    closeEditor(true);
}

void CmdEditor::onCancel()
{
    // Cancel puts back the model as it was when the editor opened, whatever the
    // current mesh looks like: the user can always leave without keeping a
    // change.
    if (!m_workObject) return;
    closeEditor(false);
}

// ---------------------------------------------------------------- undo and redo

void CmdEditor::onUndo()
{
    // No step back while a tool is open: the tool keeps the mesh pointer from its start, and the
    // stack could change the model under it. Redo keeps the same rule.
    if (m_tool != ToolNone || !undoRedo) return;
    undoRedo->undoLastChange(false);
    repaint();
}

void CmdEditor::onRedo()
{
    if (m_tool != ToolNone || !undoRedo) return;
    undoRedo->redoLastChange(false);
    repaint();
}

// Being able to undo is taken as "the model has changed". Undoing back to the first state
// therefore turns Apply off again and gives Cancel its harmless caption.
void CmdEditor::onUndoEnabled(bool enabled)
{
    if (!ui) return;
    ui->pbUndoEditorChange->setEnabled(enabled);
    ui->pbApplyEditorChanges->setEnabled(enabled);
    ui->pbCancelEditorChanges->setText(enabled ? tr("Discard\nchanges") : tr("Accept\nwithout changes"));
}

void CmdEditor::onRedoEnabled(bool enabled)
{
    if (ui) ui->pbRedoEditorChange->setEnabled(enabled);
}

// Must be called before the mesh is changed, since it stores the present state. If the stack has
// no room, the user is only warned; the caller is not told and goes on without an undo step.
void CmdEditor::pushUndo(const QString& description)
{
    if (!undoRedo || !m_workObject) return;
    if (!undoRedo->addObjectBeforeChange(m_workObject, description, CHANGE_SINGLE) && scene)
        scene->showMessage(tr("Warning: no space for undo this operation"));
}

// ---------------------------------------------------------------- tool framework

QString CmdEditor::idleTip() const
{
    return tr("Usage tip: Select the desired editing tool to edit the model.");
}

QString CmdEditor::brushTip() const
{
    if (prefs && prefs->use3ButtonsMouse())
        return tr("Usage tip: Left mouse button and the Shift key to start the selection. Change brush size with "
                  "the slider.");
    return tr("Usage tip: Double left mouse button click to start the selection. Change brush size with the "
              "slider.");
}

void CmdEditor::repaint()
{
    if (scene) scene->update();
}

// Apply, Cancel, Undo and Redo are hidden while a tool page is shown; the tool has to end through
// backToTools, which shows them again.
void CmdEditor::showToolPage(int page, const QString& tip)
{
    ui->sWEditorToolsUI->setCurrentIndex(page);
    ui->frEditorExit->hide();
    ui->frUndoRedo->hide();
    if (scene) scene->showCommandTip(tip);
}

// The tool's connections are kept apart from the editor's, so ending a tool leaves the tool
// buttons and shortcuts working.
void CmdEditor::disconnectTool()
{
    for (const QMetaObject::Connection& c : m_toolConnections) disconnect(c);
    m_toolConnections.clear();
}

void CmdEditor::backToTools()
{
    ui->sWEditorToolsUI->setCurrentIndex(Ui_PageEditor::EditorToolsPage);
    ui->frEditorExit->show();
    ui->frUndoRedo->show();
    // Clearing the tool allows Undo, Redo and the start of another tool again.
    m_tool = ToolNone;
    if (scene) scene->showCommandTip(idleTip());
    repaint();
}

// Ends whichever tool is open through its own slot. The hole tool is ended that way only when its
// search has delivered something; otherwise freeing the finder is enough. Jobs must already have
// been awaited, because the finder is deleted here.
void CmdEditor::endRunningTool()
{
    switch (m_tool) {
    case ToolClusters: onEndDeleteClusters(); break;
    case ToolDeleteFaces: onEndDeleteFaces(); break;
    case ToolFillHoles:
        if (m_holeFiller || !m_holeCurves.empty()) onEndFillHoles();
        break;
    case ToolLocalSmooth: onLocalSmoothCancel(); break;
    default: break;
    }
    freeHoleFinder();
    m_tool = ToolNone;
}

// ---------------------------------------------------------------- jobs

bool CmdEditor::ownsJob(QObject* watcher) const
{
    // waitForJobs empties the list, so a watcher dropped there is no longer recognised and its
    // result is not used.
    return watcher && m_jobs.contains(watcher);
}

void CmdEditor::waitForJobs()
{
    // Jobs still running are awaited and what they made is dropped (they work on
    // copies, so the scene does not change).
    const QList<QObject*> jobs = m_jobs;
    // The list is emptied before the waiting starts, so from here on ownsJob refuses each of these
    // watchers.
    m_jobs.clear();
    for (QObject* job : jobs) {
        job->disconnect(this);
        // The watcher's type decides what is freed. A healing record owns its mesh, a search
        // record its finder and mesh, and a fill record owns nothing beyond itself.
        if (auto* w = dynamic_cast<HealingWatcher*>(job)) {
            w->waitForFinished();
            if (WorkerEditorDataDef* record = w->result()) {
                delete record->mesh;
                delete record;
            }
        } else if (auto* w = dynamic_cast<FinderWatcher*>(job)) {
            w->waitForFinished();
            if (WorkerFillerData* record = w->result()) {
                delete record->finder;
                delete record->mesh;
                delete record;
            }
            // m_holeMesh points to the mesh just deleted with the record; clearing it keeps
            // freeHoleFinder from deleting it again.
            m_holeMesh = nullptr;  // owned by the record of the search
        } else if (auto* w = dynamic_cast<FillWatcher*>(job)) {
            w->waitForFinished();
            delete w->result();  // mesh and finder stay the editor's (freed with the tool)
        }
        job->deleteLater();
    }
    // The waiter is taken down only if a job was counted, since no completion slot will do it any
    // more.
    if (m_runningJobs > 0 && mainWindow) mainWindow->showWaiter(false, QString(), true, true);
    m_runningJobs = 0;
}

// Both pointers are cleared, so this can be called again, as the destructor may do after leave.
void CmdEditor::freeHoleFinder()
{
    delete m_holeFiller;
    m_holeFiller = nullptr;
    delete m_holeMesh;
    m_holeMesh = nullptr;
}

// ---------------------------------------------------------------- brush presets and marker

void CmdEditor::createBrushMarker()
{
    // The marker is made hidden, with the brush radius as its size, and automatic sizing is off so
    // that it keeps showing that radius. If the scene returns no marker, the pointer stays null
    // and its users skip it.
    if (!scene) return;
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    m_brushMarker = scene->setMarker(origin, 1.0f, QColor(Qt::green), scene->uniqueMarkerName("LocalSelectionSphere"),
                                     QString(), QString(), 0.2f);
    if (!m_brushMarker) return;
    m_brushMarker->setSize(m_radius);
    m_brushMarker->setVisible(false);
    m_brushMarker->setAutoSize(false);
}

void CmdEditor::removeBrushMarker()
{
    if (scene && m_brushMarker) scene->removeMarker(m_brushMarker, false);
    m_brushMarker = nullptr;
}

// Shows the brush size next to the model before the user paints. The bounding sphere is computed
// first, because its centre and radius choose the point.
void CmdEditor::placeMarkerAtPreview()
{
    if (!m_brushMarker || !m_workObject || !m_workObject->getMesh() || !scene) return;
    meshkernel::Mesh* mesh = m_workObject->getMesh();
    mesh->need_bsphere(false);
    const meshkernel::point p = scene->getNearPointView(mesh->bsphere.center, mesh->bsphere.r);
    m_brushMarker->setPosAndSize(&p[0], m_radius);
    m_brushMarker->setVisible(true);
    repaint();
}

// The preset times 20 gives the slider value: 10 becomes 200, which is 2.0 mm on this slider. The
// slider limits the value to its own range. The marker is hidden afterwards, so a preview shown by
// the slider's change does not stay on the view.
void CmdEditor::onRadiusDefaultDel()
{
    if (prefs) ui->hsSelectionRadius->setValue(prefs->getSelectionRadiusDefault() * 20);
    if (m_brushMarker) m_brushMarker->setVisible(false);
    repaint();
}

void CmdEditor::onRadiusPref1Del()
{
    if (prefs) ui->hsSelectionRadius->setValue(prefs->getSelectionRadiusPref1() * 20);
    if (m_brushMarker) m_brushMarker->setVisible(false);
    repaint();
}

void CmdEditor::onRadiusPref2Del()
{
    if (prefs) ui->hsSelectionRadius->setValue(prefs->getSelectionRadiusPref2() * 20);
    if (m_brushMarker) m_brushMarker->setVisible(false);
    repaint();
}

// The three smoothing presets use the same factor of 20 but set the smoothing tool's own slider;
// the deleting tool's radius slider is not moved.
void CmdEditor::onRadiusDefaultSmooth()
{
    if (prefs) ui->hsEditorLSmoothRadius->setValue(prefs->getSelectionRadiusDefault() * 20);
    if (m_brushMarker) m_brushMarker->setVisible(false);
    repaint();
}

void CmdEditor::onRadiusPref1Smooth()
{
    if (prefs) ui->hsEditorLSmoothRadius->setValue(prefs->getSelectionRadiusPref1() * 20);
    if (m_brushMarker) m_brushMarker->setVisible(false);
    repaint();
}

void CmdEditor::onRadiusPref2Smooth()
{
    if (prefs) ui->hsEditorLSmoothRadius->setValue(prefs->getSelectionRadiusPref2() * 20);
    if (m_brushMarker) m_brushMarker->setVisible(false);
    repaint();
}
