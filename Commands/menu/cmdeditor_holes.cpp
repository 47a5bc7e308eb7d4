// The model editor's hole tool: the holes of the edited mesh found in the
// background, drawn as outlines, selected by buttons or double clicks, visited one
// by one, and filled in a second background job as one undoable step.
#include <QFutureWatcher>
#include <QLabel>
#include <QPushButton>
#include <QtConcurrent/QtConcurrentRun>

#include "Curve3D.h"
#include "HoleFiller.h"
#include "Mesh.h"
#include "Object3D.h"
#include "cmdeditor.h"
#include "customopenglscene.h"
#include "editorworkers.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"

namespace {

// A double click toggles the hole whose outline passes within this distance.
constexpr float kHolePickDistance = 4.0f;

}  // namespace

// Starts the first of the tool's two background jobs and returns at once; the tool page appears
// only when onToolFillHolesEvaluated receives the finder.
void CmdEditor::onToolFillHoles()
{
    if (!startManifoldTool(ToolFillHoles)) return;

    // The search and the filling work on a copy; its vertex numbering is the
    // edited mesh's, so the loops address both.
    freeHoleFinder();
    // The copy is a member because it outlives the search: the same mesh goes to the filling job
    // and finally to the object. The record only borrows it, since the record is deleted as soon
    // as the search has been evaluated.
    m_holeMesh = new meshkernel::Mesh(m_workMesh, false, false);
    auto* record = new WorkerFillerData;
    record->mesh = m_holeMesh;
    if (mainWindow) mainWindow->showWaiter(true, tr("Holes identification"), true, true);
    auto* watcher = new FinderWatcher(this);
    m_jobs << watcher;
    ++m_runningJobs;
    // Connected before setFuture, so that even a search that ends immediately is reported.
    connect(watcher, &QFutureWatcherBase::finished, this, &CmdEditor::onToolFillHolesEvaluated);
    watcher->setFuture(QtConcurrent::run(workerFiller, record));
}

void CmdEditor::onToolFillHolesEvaluated()
{
    auto* watcher = dynamic_cast<FinderWatcher*>(sender());
    if (!ownsJob(watcher)) return;
    m_jobs.removeAll(watcher);
    --m_runningJobs;
    disconnect(watcher, nullptr, this, nullptr);
    WorkerFillerData* record = watcher->result();
    // The watcher is the sender of the signal being handled, so it is deleted later, from the
    // event loop, and not inside its own call.
    watcher->deleteLater();
    // The finder passes from the record to m_holeFiller, where it stays until the filling
    // completes or the tool ends.
    m_holeFiller = record ? record->finder : nullptr;
    delete record;
    if (mainWindow) mainWindow->showWaiter(false, QString(), true, true);

    // Outlines still in the scene go first: buildHolesCurves merely clears the lists, and their
    // pointers are needed to remove the curves.
    cleanHolesCurves();
    if (!m_holeFiller || m_holeFiller->getHolesNumber() < 1) {
        if (scene) scene->showMessage(tr("The model is closed"));
        freeHoleFinder();
        // Nothing is connected or shown yet at this point, so resetting m_tool is enough; left
        // set, it would keep the other tools from starting.
        m_tool = ToolNone;
        return;
    }
    buildHolesCurves(m_holeFiller->getAllHoles());
    m_workObject->setBoundsShaded(false);
    ui->pbHolesFill->setEnabled(false);

    // The connections are collected so that disconnectTool can drop them together. If they
    // survived into a second run, one double click would toggle a hole twice and leave it
    // unchanged.
    m_toolConnections << connect(ui->pbPrevHole, &QPushButton::clicked, this, &CmdEditor::zoomPrevHole)
                      << connect(ui->pbNextHole, &QPushButton::clicked, this, &CmdEditor::zoomNextHole)
                      << connect(ui->pbHolesSelectNone, &QPushButton::clicked, this, &CmdEditor::onToolFillDeSelectAll)
                      << connect(ui->pbHolesSelectAll, &QPushButton::clicked, this, &CmdEditor::onToolFillSelectAll)
                      << connect(ui->pbHolesSelectLess, &QPushButton::clicked, this,
                                 &CmdEditor::onToolFillDeselectLarger)
                      << connect(ui->pbHolesFill, &QPushButton::clicked, this, &CmdEditor::onToolFillHolesApply)
                      << connect(ui->pbHolesFillCancel, &QPushButton::clicked, this, &CmdEditor::onEndFillHoles)
                      << connect(scene, &CustomOpenGLScene::pointPicked, this, &CmdEditor::toggleHoleNearPoint);
    scene->setActiveMesh(m_workObject->getName());
    scene->setPickMode(true);
    showToolPage(Ui_PageEditor::EditorFillHolesPage,
                 tr("Usage tip: Select holes to be filled by size or double-click the left mouse button near to the "
                    "selected bound."));
}

// Makes one outline per loop of vertex indices and resets the selection. m_holeCurves and
// m_holeSelected grow together, so one index addresses a hole's curve and its flag.
void CmdEditor::buildHolesCurves(const std::vector<std::vector<int>>* loops)
{
    m_holeCurves.clear();
    m_holeSelected.clear();
    if (loops && m_workMesh && scene) {
        const size_t nv = m_workMesh->vertices.size();
        for (const std::vector<int>& loop : *loops) {
            std::vector<meshkernel::point> points;
            points.reserve(loop.size());
            // Indices outside the mesh are skipped: with 100 vertices, -1 and 100 are dropped
            // while 99 is kept.
            for (int v : loop)
                if (v >= 0 && size_t(v) < nv) points.push_back(m_workMesh->vertices[size_t(v)]);
            Curve3D* curve =
                scene->setCurve(std::move(points), QColor(Qt::green), scene->uniqueCurveName("Hole"), true);
            if (!curve) continue;
            curve->setThickness(1);
            curve->persistent = false;  // outlines are never saved with the project
            curve->setAlwaysVisible(true);
            m_holeCurves.push_back(curve);
            m_holeSelected.push_back(false);
        }
    }
    ui->lbHoles->setText(tr("Holes: %1").arg(m_holeCurves.size()));
    ui->lbHolesSelected->setText(tr("Selected holes: %1").arg(0));
    // -1 means no hole has been visited: the next button then starts at the first hole, the
    // previous button at the last.
    m_currentHole = -1;
}

void CmdEditor::cleanHolesCurves()
{
    if (scene)
        for (Curve3D* curve : m_holeCurves) scene->removeCurve(curve, false);
    m_holeCurves.clear();
    m_holeSelected.clear();
    repaint();
}

// Returns the finder's hole count, or 0 when there is no finder or no hole. The selection starts
// again empty.
int CmdEditor::rebuildHolesCurves()
{
    if (!m_holeFiller || m_holeFiller->getHolesNumber() < 1) return 0;
    buildHolesCurves(m_holeFiller->getAllHoles());
    return m_holeFiller->getHolesNumber();
}

// Derives the look from the flag, so callers set m_holeSelected first. An index outside the list
// is ignored.
void CmdEditor::styleHole(int index)
{
    if (index < 0 || size_t(index) >= m_holeCurves.size()) return;
    const bool selected = m_holeSelected[size_t(index)];
    m_holeCurves[size_t(index)]->setUniformColor(selected ? QColor(Qt::red) : QColor(Qt::green));
    m_holeCurves[size_t(index)]->setThickness(selected ? 3 : 1);
}

// Recounts the flags rather than tracking changes, so each selection handler ends here to keep the
// label and the Fill button in step.
void CmdEditor::holesSelectionChanged()
{
    int selected = 0;
    for (bool b : m_holeSelected) selected += b ? 1 : 0;
    ui->lbHolesSelected->setText(tr("Selected holes: %1").arg(selected));
    ui->pbHolesFill->setEnabled(selected > 0);
    repaint();
}

// Toggles at most one hole, the one with the curve point nearest to the pick; a pick far from
// every outline changes no flag.
void CmdEditor::toggleHoleNearPoint(meshkernel::point p)
{
    int best = -1;
    float bestDistance2 = 0.0f;
    for (size_t i = 0; i < m_holeCurves.size(); ++i) {
        Curve3D* curve = m_holeCurves[i];
        // The limit is passed squared, 4 * 4 = 16, to match the squared distances compared below.
        const int k = curve->getNearestPointId(p, kHolePickDistance * kHolePickDistance);
        if (k < 0) continue;
        const float d2 = meshkernel::dist2(curve->getPointById(k), p);
        // The strict comparison keeps the lower index when two outlines are equally near. With
        // squared distances 9 and 4, the second hole wins.
        if (best < 0 || d2 < bestDistance2) {
            best = int(i);
            bestDistance2 = d2;
        }
    }
    if (best >= 0) {
        m_holeSelected[size_t(best)] = !m_holeSelected[size_t(best)];
        styleHole(best);
    }
    holesSelectionChanged();
}

void CmdEditor::onToolFillSelectAll()
{
    for (size_t i = 0; i < m_holeSelected.size(); ++i) {
        m_holeSelected[i] = true;
        styleHole(int(i));
    }
    holesSelectionChanged();
}

void CmdEditor::onToolFillDeSelectAll()
{
    for (size_t i = 0; i < m_holeSelected.size(); ++i) {
        m_holeSelected[i] = false;
        styleHole(int(i));
    }
    holesSelectionChanged();
}

// Deselects the largest selected hole, so repeated clicks trim the selection from the top. Size is
// the number of curve points, not a length: of selected holes with 120, 40 and 75 points, the
// first click drops 120 and the second 75.
void CmdEditor::onToolFillDeselectLarger()
{
    int largest = -1, largestCount = -1;
    for (size_t i = 0; i < m_holeCurves.size(); ++i) {
        if (!m_holeSelected[i]) continue;
        const int n = m_holeCurves[i]->getPointsCount();
        if (n > largestCount) {
            largest = int(i);
            largestCount = n;
        }
    }
    if (largest >= 0) {
        m_holeSelected[size_t(largest)] = false;
        styleHole(largest);
    }
    holesSelectionChanged();
}

void CmdEditor::zoomNextHole()
{
    if (m_holeCurves.empty()) return;
    // Wraps at the end: with three holes, successive clicks go from -1 to 0, 1, 2 and back to 0.
    // Visiting a hole does not select it.
    m_currentHole = m_currentHole + 1 >= int(m_holeCurves.size()) ? 0 : m_currentHole + 1;
    zoomHole(m_currentHole);
}

void CmdEditor::zoomPrevHole()
{
    if (m_holeCurves.empty()) return;
    // Both -1 and 0 lead to the last hole, index 2 of three.
    m_currentHole = m_currentHole <= 0 ? int(m_holeCurves.size()) - 1 : m_currentHole - 1;
    zoomHole(m_currentHole);
}

// Frames one hole by growing a box over the points of its outline.
void CmdEditor::zoomHole(int index)
{
    if (index < 0 || size_t(index) >= m_holeCurves.size() || !scene) return;
    meshkernel::box box;
    for (const meshkernel::point& p : m_holeCurves[size_t(index)]->getTessellation(false)) box += p;
    scene->ZoomBox(box, false);
    repaint();
}

// Starts the second job on the copy and the finder kept since the search. Both must stay alive
// until onToolFillHolesCompleted, as the worker uses them.
void CmdEditor::onToolFillHolesApply()
{
    if (!m_holeFiller || !m_holeMesh || !m_workObject) return;
    auto* record = new WorkerFillHolesData;
    record->mesh = m_holeMesh;
    record->finder = m_holeFiller;
    record->mask = m_holeSelected;
    record->fairingRings = 0;
    if (mainWindow) mainWindow->showWaiter(true, tr("Holes filling"), true, true);
    // The undo step is taken while the object still has its unfilled mesh.
    pushUndo(QStringLiteral("HoleFilling"));
    auto* watcher = new FillWatcher(this);
    m_jobs << watcher;
    ++m_runningJobs;
    connect(watcher, &QFutureWatcherBase::finished, this, &CmdEditor::onToolFillHolesCompleted);
    watcher->setFuture(QtConcurrent::run(workerFillHoles, record));
}

void CmdEditor::onToolFillHolesCompleted()
{
    auto* watcher = dynamic_cast<FillWatcher*>(sender());
    if (!ownsJob(watcher)) return;
    m_jobs.removeAll(watcher);
    --m_runningJobs;
    disconnect(watcher, nullptr, this, nullptr);
    // Only the record is deleted here; the mesh and the finder it pointed to belong to the members
    // dealt with below.
    delete watcher->result();
    watcher->deleteLater();

    // The filled copy becomes the object's mesh (the old one is deleted with it).
    meshkernel::Mesh* filled = m_holeMesh;
    // Cleared before the object takes the mesh over, so that freeHoleFinder, called through
    // onEndFillHoles, does not meet a mesh that is no longer the tool's.
    m_holeMesh = nullptr;
    delete m_holeFiller;
    m_holeFiller = nullptr;
    if (filled && m_workObject) {
        m_workObject->forceMeshUpdate(true, filled, true);
        m_workObject->cleanTemporaryData();
        // Read again because the previous pointer refers to the mesh that was just replaced.
        m_workMesh = m_workObject->getMesh();
    } else {
        delete filled;
    }
    if (mainWindow) mainWindow->showWaiter(false, QString(), true, true);
    onEndFillHoles();
}

// The common exit of Cancel and of a completed filling. Cancelling needs no undo, because until
// completion only the copy can have changed.
void CmdEditor::onEndFillHoles()
{
    if (scene) {
        scene->setActiveMesh(QString());
        scene->setPickMode(false);
    }
    disconnectTool();
    cleanHolesCurves();
    if (m_workObject) m_workObject->setBoundsShaded(true);
    freeHoleFinder();
    backToTools();
}
