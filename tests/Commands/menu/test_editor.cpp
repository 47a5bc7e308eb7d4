// The model editor in a real main window: opening on one model and leaving it
// (Apply, Cancel, leaving from outside), the healing runs and their report, the
// cluster tool, the face brush, the hole tool and the smoothing brush, and the
// brush kernels under them.
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <omp.h>

#include <gtest/gtest.h>

#include "Curve3D.h"
#include "HoleFiller.h"
#include "MainWindowTestKit.h"
#include "Mesh.h"
#include "MeshComponents.h"
#include "MessageOnScene.h"
#include "Object3D.h"
#include "OverlayLogFrame.h"
#include "SceneTestKit.h"
#include "TestMeshes.h"
#include "TreeViewFrame.h"
#include "menu/cmdeditor.h"
#include "customopenglscene.h"
#include "menu/editorbrush.h"
#include "menu/editorworkers.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"
#include "undoredoLocalChanges.h"
#include "undoredoObject3D.h"

namespace {

using meshkernel::Mesh;
using meshkernel::point;

// An nx x ny sheet of unit quads (two triangles each) at height z, shifted by
// (x0, y0): 2 nx ny faces, one connected piece.
Mesh* sheet(int nx, int ny, float x0 = 0.0f, float y0 = 0.0f, float z = 0.0f, float step = 1.0f)
{
    auto* m = new Mesh();
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) m->vertices.emplace_back(x0 + float(i) * step, y0 + float(j) * step, z);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const int a = j * (nx + 1) + i, b = a + 1, c = a + nx + 1, d = c + 1;
            m->faces.emplace_back(a, b, d);
            m->faces.emplace_back(a, d, c);
        }
    return m;
}

// Five triangles around a centre: an open fan, one piece of 5 faces.
Mesh* fan(float x0)
{
    auto* m = new Mesh();
    m->vertices.emplace_back(x0, 0.0f, 0.0f);
    for (int k = 0; k <= 5; ++k) {
        const float a = float(k) * 0.9f;
        m->vertices.emplace_back(x0 + std::cos(a), std::sin(a), 0.0f);
    }
    for (int k = 1; k <= 5; ++k) m->faces.emplace_back(0, k, k + 1);
    return m;
}

// Clusters of 1000, 50 and 5 faces, in that order of the face list.
Mesh* threeClusters()
{
    Mesh* m = sheet(25, 20);
    meshkernel::catMeshes(m, sheet(5, 5, 40.0f), true);
    meshkernel::catMeshes(m, fan(60.0f), true);
    return m;
}

// A thin wall: a strip 0.4 mm high folded back over itself at x = 12 (the two
// sides meet only along the fold). Vertices with z below 0.2 are the lower side.
Mesh* thinWall()
{
    const int n = 24, rows = 8;
    const float h = 0.5f, t = 0.4f;
    auto* m = new Mesh();
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= 2 * n; ++i) {
            const bool lower = i <= n;
            m->vertices.emplace_back(float(lower ? i : 2 * n - i) * h, float(j) * h, lower ? 0.0f : t);
        }
    const int w = 2 * n + 1;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < 2 * n; ++i) {
            const int a = j * w + i, b = a + 1, c = a + w, d = c + 1;
            // The upper side runs backwards: flip it to keep the normals outward.
            if (i < n) {
                m->faces.emplace_back(a, b, d);
                m->faces.emplace_back(a, d, c);
            } else {
                m->faces.emplace_back(a, d, b);
                m->faces.emplace_back(a, c, d);
            }
        }
    return m;
}

// A sphere with the faces around both poles removed: two holes.
Mesh* sphereWithTwoHoles()
{
    Mesh* m = testmesh::sphere(5.0f, 16, 16);
    // The poles are the vertices with the largest and smallest z.
    int top = 0, bottom = 0;
    for (int v = 0; v < int(m->vertices.size()); ++v) {
        if (m->vertices[size_t(v)][2] > m->vertices[size_t(top)][2]) top = v;
        if (m->vertices[size_t(v)][2] < m->vertices[size_t(bottom)][2]) bottom = v;
    }
    std::vector<bool> gone(m->faces.size(), false);
    for (size_t f = 0; f < m->faces.size(); ++f)
        for (int k = 0; k < 3; ++k)
            if (m->faces[f][k] == top || m->faces[f][k] == bottom) gone[f] = true;
    std::vector<Mesh::Face> kept;
    for (size_t f = 0; f < m->faces.size(); ++f)
        if (!gone[f]) kept.push_back(m->faces[f]);
    m->faces = kept;
    std::vector<point> used;
    std::vector<int> map(m->vertices.size(), -1);
    for (Mesh::Face& f : m->faces)
        for (int k = 0; k < 3; ++k) {
            int& to = map[size_t(f[k])];
            if (to < 0) {
                to = int(used.size());
                used.push_back(m->vertices[size_t(f[k])]);
            }
            f[k] = to;
        }
    m->vertices = used;
    return m;
}

// A bumpy sheet of 0.25 mm cells (heights from a fixed pattern).
Mesh* bumpySheet()
{
    Mesh* m = sheet(40, 40, 0.0f, 0.0f, 0.0f, 0.25f);
    for (size_t v = 0; v < m->vertices.size(); ++v) m->vertices[v][2] = 0.2f * float((v * 7919u) % 5u) - 0.4f;
    return m;
}

int holeCount(Mesh* mesh)
{
    meshkernel::HoleFiller finder(mesh);
    return finder.getHolesNumber();
}

// Counts the editor's definitionChanged() while it lives.
struct ChangeCounter {
    explicit ChangeCounter(Command* command)
    {
        QObject::connect(command, &Command::definitionChanged, &context, [this] { ++count; });
    }
    QObject context;
    int count = 0;
};

bool sameGeometry(const Mesh& a, const Mesh& b)
{
    return a.vertices == b.vertices && a.faces == b.faces;
}

class Editor : public mainwindowtest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (HasFatalFailure()) return;
        ui = window->getUI();
        editor = window->getEditorCommand();
        undo = window->getUndoRedo();
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(undo, nullptr);
    }
    // Adds the mesh to the scene and opens the editor on it, returning to page 1.
    Object3D* open(Mesh* mesh, int kind = 0, const QString& name = QStringLiteral("upperArch"))
    {
        Object3D* object = scene->setObject(mesh, name);
        EXPECT_NE(object, nullptr);
        if (!object) return nullptr;
        window->startEditorCommand(object, kind, 1);
        EXPECT_TRUE(editor->isOpen());
        return object;
    }
    // Runs the event loop until every background job of the editor has completed.
    bool awaitJobs() { return scenetest::waitFor([this] { return editor->runningJobs() == 0; }, 60000); }
    QString message() const { return scene->getMessageItem()->getMessage(); }
    // One brush stroke through the points.
    void stroke(std::initializer_list<point> points)
    {
        for (const point& p : points) emit scene->pointPicked(p);
        emit scene->pickContinuoslyEnd();
    }
    std::vector<int> selectedFaceIndices(Mesh* mesh) const
    {
        std::vector<int> out;
        for (size_t f = 0; f < mesh->selectionFaces.size(); ++f)
            if (mesh->selectionFaces[f]) out.push_back(int(f));
        return out;
    }

    Ui_MainWindow* ui = nullptr;
    CmdEditor* editor = nullptr;
    UndoRedoObject3DStack* undo = nullptr;
};

// ---- opening and leaving ----

TEST_F(Editor, OpeningShowsTheModelAloneAndLeavingBringsTheWindowBack)
{
    struct Case {
        int kind;
        bool automaticCleaning;  // offered for the imported models only
        int definitionChanges;   // emitted by Apply
    };
    for (const Case& c : std::vector<Case>{{0, true, 1}, {2, true, 1}, {5, false, 0}}) {
        SCOPED_TRACE(c.kind);
        window->openNewScene(true);
        Object3D* other = scene->setObject(testmesh::cube(), QStringLiteral("lowerArch"));
        ASSERT_NE(scene->setCurve({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, Qt::red, QStringLiteral("line"), false),
                  nullptr);
        ChangeCounter changed(editor);
        const QString pageTip = QStringLiteral("Usage tip: the page the editor was opened from.");
        scene->showCommandTip(pageTip);
        Object3D* model = open(testmesh::sphere(5.0f, 12, 12), c.kind);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(scene->getOverlayUI()->getMessage(), "Usage tip: Select the desired editing tool to edit the model.");

        EXPECT_EQ(editor->workObject(), model);
        EXPECT_TRUE(model->isVisible());
        EXPECT_FALSE(other->isVisible());
        EXPECT_FALSE(scene->getCurveByName(QStringLiteral("line"))->isVisible());
        EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), Ui_PageEditor::PageEditorIndex);
        EXPECT_EQ(ui->sWEditorToolsUI->currentIndex(), Ui_PageEditor::EditorToolsPage);
        EXPECT_FALSE(window->getMenuBar()->isEnabled());
        EXPECT_FALSE(ui->wizardframe->isEnabled());
        EXPECT_FALSE(ui->frameNavigation->isVisibleTo(window.get()));
        EXPECT_TRUE(scene->getTreeViewUI()->isHidden());
        EXPECT_EQ(ui->pbEditorToolAutomaticCleaning->isVisibleTo(window.get()), c.automaticCleaning);
        // Nothing changed yet: Apply is off and the other button accepts as is.
        EXPECT_FALSE(ui->pbApplyEditorChanges->isEnabled());
        EXPECT_EQ(ui->pbCancelEditorChanges->text(), "Accept\nwithout changes");
        EXPECT_EQ(ui->lbSelectionRadius->text(), "2.0mm");
        EXPECT_EQ(ui->pbPrefRadius1_Edit_DelFaces->text(), QStringLiteral("%1%").arg(prefs->getSelectionRadiusPref1()));

        editor->onApply();
        EXPECT_FALSE(editor->isOpen());
        EXPECT_EQ(changed.count, c.definitionChanges);
        EXPECT_TRUE(window->isDocumentModified());
        // Only the shells that were visible come back; the curve stays hidden.
        EXPECT_TRUE(other->isVisible());
        EXPECT_FALSE(scene->getCurveByName(QStringLiteral("line"))->isVisible());
        EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), 1);
        EXPECT_TRUE(window->getMenuBar()->isEnabled());
        EXPECT_TRUE(ui->wizardframe->isEnabled());
        EXPECT_TRUE(ui->frameNavigation->isVisibleTo(window.get()));
        EXPECT_FALSE(scene->getTreeViewUI()->isHidden());
        // The page's tip comes back with the page.
        EXPECT_EQ(scene->getOverlayUI()->getMessage(), pageTip);
    }
    // A null object opens nothing.
    window->startEditorCommand(nullptr, 0, 1);
    EXPECT_FALSE(editor->isOpen());
}

TEST_F(Editor, CancelRestoresTheOpeningMeshExactlyEvenWhenItIsNotManifold)
{
    // Three triangles on one edge: not manifold, and no tool can repair that here.
    Mesh* fin = testmesh::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}},
                               {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}});
    const std::unique_ptr<Mesh> finCopy(new Mesh(fin, false, false));
    Object3D* model = open(fin);
    ChangeCounter changed(editor);
    editor->onApply();
    EXPECT_TRUE(editor->isOpen());
    EXPECT_EQ(message(), "The model must be repaired before being used");
    ui->pbCancelEditorChanges->click();
    EXPECT_FALSE(editor->isOpen());
    EXPECT_TRUE(sameGeometry(*model->getMesh(), *finCopy));
    EXPECT_EQ(changed.count, 0);
    EXPECT_TRUE(window->getMenuBar()->isEnabled());

    // After a change, Cancel gives back the mesh as it was, and nothing is left
    // to undo.
    Mesh* pieces = threeClusters();
    const std::unique_ptr<Mesh> piecesCopy(new Mesh(pieces, false, false));
    model = open(pieces, 0, QStringLiteral("lowerArch"));
    ui->pbEditorDeleteClusters->click();
    ui->pbDeleteSelectedClusters->click();
    ASSERT_EQ(model->getMesh()->faces.size(), 1000u);
    EXPECT_TRUE(ui->pbApplyEditorChanges->isEnabled());
    EXPECT_EQ(ui->pbCancelEditorChanges->text(), "Discard\nchanges");
    ui->pbCancelEditorChanges->click();
    EXPECT_FALSE(editor->isOpen());
    EXPECT_TRUE(sameGeometry(*model->getMesh(), *piecesCopy));
    EXPECT_FALSE(undo->canUndo());
    EXPECT_FALSE(undo->canRedo());
    EXPECT_EQ(changed.count, 0);
}

TEST_F(Editor, LeavingFromOutsideDiscardsTheChangesAndUnlocksTheWindow)
{
    Object3D* other = scene->setObject(testmesh::cube(), QStringLiteral("face"));
    Mesh* pieces = threeClusters();
    const std::unique_ptr<Mesh> copy(new Mesh(pieces, false, false));
    Object3D* model = open(pieces);
    ui->pbEditorDeleteClusters->click();
    ui->pbDeleteSelectedClusters->click();
    ASSERT_EQ(model->getMesh()->faces.size(), 1000u);

    editor->leave();
    EXPECT_FALSE(editor->isOpen());
    EXPECT_TRUE(sameGeometry(*model->getMesh(), *copy));
    EXPECT_TRUE(other->isVisible());
    EXPECT_TRUE(window->getMenuBar()->isEnabled());
    EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), 1);
    EXPECT_FALSE(scene->getTreeViewUI()->isHidden());
    editor->leave();  // a second leave is harmless
    EXPECT_FALSE(editor->isOpen());

    // A new document while the editor is open closes it before the scene goes.
    open(threeClusters(), 1, QStringLiteral("lowerArch"));
    window->openNewScene(true);
    EXPECT_FALSE(editor->isOpen());
    EXPECT_TRUE(window->getMenuBar()->isEnabled());
    EXPECT_TRUE(scene->getAllObject().isEmpty());
}

// ---- healing ----

TEST(EditorHealingReport, SaysWhatTheRunRemovedOrAdded)
{
    struct Case {
        int faces, vertices;
        const char* text;
    };
    const std::vector<Case> cases = {
        {12, 5, "Deleted 12 faces and\ndeleted 5 unused vertices"},
        {-12, -5, "Added 12 faces and\nadded 5 new vertices"},
        {12, -5, "Deleted 12 faces and\nadded 5 new vertices"},
        {7, 0, "Deleted 7 faces"},
        {-7, 0, "Added 7 faces"},
        {0, 3, "Deleted 3 unused vertices"},
        {0, -3, "Added 3 new vertices"},
        {0, 0, "No defects detected"},
    };
    for (const Case& c : cases) EXPECT_EQ(healingReport(c.faces, c.vertices), c.text) << c.faces << " " << c.vertices;
}

TEST_F(Editor, HealingRunsInTheBackgroundAndAnEmptyRunLeavesNoUndoStep)
{
    // Two spheres through each other: the faces that cut the other sphere go.
    Mesh* crossing = testmesh::sphere(5.0f, 16, 16);
    Mesh* second = testmesh::sphere(5.0f, 16, 16);
    for (point& p : second->vertices) p[0] += 4.0f;
    meshkernel::catMeshes(crossing, second, true);

    struct Case {
        Mesh* mesh;
        bool clean;
    };
    for (const Case& c : std::vector<Case>{{testmesh::sphere(5.0f, 16, 16), true}, {crossing, false}}) {
        SCOPED_TRACE(c.clean);
        window->openNewScene(true);
        const std::unique_ptr<Mesh> before(new Mesh(c.mesh, false, false));
        Object3D* model = open(c.mesh);
        ui->pbEditorToolClean->click();
        // The run works behind the busy page on a copy: the scene's mesh is as it was.
        EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), Ui_MainFrame::PageWaiterIndex);
        EXPECT_EQ(ui->labelWaitMessage->text(), "Healing\nof model");
        EXPECT_TRUE(sameGeometry(*model->getMesh(), *before));
        ASSERT_TRUE(awaitJobs());
        EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), Ui_PageEditor::PageEditorIndex);
        EXPECT_EQ(editor->currentTool(), CmdEditor::ToolNone);
        if (c.clean) {
            EXPECT_EQ(message(), "No defects detected");
            EXPECT_FALSE(undo->canUndo());
            EXPECT_FALSE(ui->pbApplyEditorChanges->isEnabled());
            EXPECT_EQ(ui->pbCancelEditorChanges->text(), "Accept\nwithout changes");
        } else {
            const int removed = int(before->faces.size() - model->getMesh()->faces.size());
            EXPECT_GT(removed, 0);
            EXPECT_TRUE(message().startsWith(QStringLiteral("Deleted %1 faces").arg(removed))) << message().toStdString();
            EXPECT_EQ(undo->undoCount(), 1);
            EXPECT_TRUE(ui->pbApplyEditorChanges->isEnabled());
            ui->pbUndoEditorChange->click();
            EXPECT_TRUE(sameGeometry(*scene->getObjectByName("upperArch")->getMesh(), *before));
        }
        ui->pbCancelEditorChanges->click();
    }
}

TEST_F(Editor, AutomaticHealingKeepsTheLargestPieceFillsSmallHolesAndApplies)
{
    // The sphere with two 16-vertex holes beside a loose fragment.
    Mesh* mesh = sphereWithTwoHoles();
    meshkernel::catMeshes(mesh, sheet(2, 2, 20.0f), true);
    ChangeCounter changed(editor);
    Object3D* model = open(mesh);
    ui->pbEditorToolAutomaticCleaning->click();
    EXPECT_EQ(ui->labelWaitMessage->text(), "Automatic healing\nof model");
    ASSERT_TRUE(awaitJobs());
    EXPECT_FALSE(editor->isOpen());
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(meshkernel::countClusters(model->getMesh()), 1);
    EXPECT_EQ(holeCount(model->getMesh()), 0);
}

// ---- clusters ----

TEST_F(Editor, ClusterToolPreselectsTheSmallerPiecesAndRefusesToDeleteThemAll)
{
    Object3D* model = open(threeClusters());
    Mesh* mesh = model->getMesh();
    ui->pbEditorDeleteClusters->click();
    ASSERT_EQ(editor->currentTool(), CmdEditor::ToolClusters);
    EXPECT_EQ(ui->sWEditorToolsUI->currentIndex(), Ui_PageEditor::EditorClustersPage);
    EXPECT_FALSE(ui->frEditorExit->isVisibleTo(window.get()));
    EXPECT_EQ(ui->lbClusters->text(), "Clusters: 3");
    EXPECT_EQ(ui->lbSelectedClusters->text(), "Selected clusters: 2");
    EXPECT_EQ(selectedFaceIndices(mesh).size(), 55u);
    EXPECT_TRUE(ui->pbDeleteSelectedClusters->isEnabled());

    // "Deselect largest cluster" goes 50, then 5, then has nothing left.
    struct Step {
        const char* label;
        size_t faces;
        bool deleteEnabled;
    };
    for (const Step& s : std::vector<Step>{{"Selected clusters: 1", 5, true},
                                           {"Selected clusters: 0", 0, false},
                                           {"Selected clusters: 0", 0, false}}) {
        ui->pbClusterLess->click();
        EXPECT_EQ(ui->lbSelectedClusters->text(), s.label);
        EXPECT_EQ(selectedFaceIndices(mesh).size(), s.faces);
        EXPECT_EQ(ui->pbDeleteSelectedClusters->isEnabled(), s.deleteEnabled);
    }

    // Double clicks: the largest piece too would leave nothing.
    ui->pbClustersSmallers->click();
    emit scene->facePicked(0);
    EXPECT_EQ(message(), "You cannot delete\nall clusters!");
    EXPECT_EQ(ui->lbSelectedClusters->text(), "Selected clusters: 3");
    EXPECT_FALSE(ui->pbDeleteSelectedClusters->isEnabled());
    emit scene->facePicked(0);
    EXPECT_TRUE(ui->pbDeleteSelectedClusters->isEnabled());
    emit scene->facePicked(int(mesh->faces.size()) - 1);  // the fan off again
    EXPECT_EQ(ui->lbSelectedClusters->text(), "Selected clusters: 1");

    ui->pbDeleteSelectedClusters->click();
    EXPECT_EQ(editor->currentTool(), CmdEditor::ToolNone);
    EXPECT_EQ(ui->sWEditorToolsUI->currentIndex(), Ui_PageEditor::EditorToolsPage);
    EXPECT_EQ(model->getMesh()->faces.size(), 1005u);
    EXPECT_EQ(message(), "Deleted 50 faces");
    EXPECT_TRUE(model->getMesh()->selectionFaces.empty());
    // One Undo brings the piece back.
    ui->pbUndoEditorChange->click();
    EXPECT_EQ(model->getMesh()->faces.size(), 1055u);
    EXPECT_TRUE(ui->pbRedoEditorChange->isEnabled());

    // A single piece does not start the tool.
    ui->pbCancelEditorChanges->click();
    open(testmesh::sphere(5.0f, 12, 12), 1, QStringLiteral("lowerArch"));
    ui->pbEditorDeleteClusters->click();
    EXPECT_EQ(message(), "The model is a single cluster");
    EXPECT_EQ(editor->currentTool(), CmdEditor::ToolNone);
    EXPECT_EQ(ui->sWEditorToolsUI->currentIndex(), Ui_PageEditor::EditorToolsPage);
}

// ---- face brush ----

TEST_F(Editor, ConnectedBrushPaintsOnlyTheSideItTouchesOfAThinWall)
{
    struct Case {
        bool connected;
        bool upperSideTouched;
    };
    for (const Case& c : std::vector<Case>{{true, false}, {false, true}}) {
        SCOPED_TRACE(c.connected);
        window->openNewScene(true);
        Object3D* model = open(thinWall());
        Mesh* mesh = model->getMesh();
        ui->pbEditorDeleteFaces->click();
        ASSERT_EQ(editor->currentTool(), CmdEditor::ToolDeleteFaces);
        EXPECT_FALSE(ui->pbDeleteSelectedFaces->isEnabled());
        (c.connected ? ui->rbSelectionConnected : ui->rbSelectionNears)->setChecked(true);
        // The 2 mm brush on the lower side reaches through the 0.4 mm wall.
        stroke({point(4.0f, 2.0f, 0.0f), point(4.5f, 2.0f, 0.0f)});
        int lower = 0, upper = 0;
        for (int f : selectedFaceIndices(mesh)) {
            const bool up = mesh->vertices[size_t(mesh->faces[size_t(f)][0])][2] > 0.2f &&
                            mesh->vertices[size_t(mesh->faces[size_t(f)][1])][2] > 0.2f;
            (up ? upper : lower)++;
        }
        EXPECT_GT(lower, 0);
        EXPECT_EQ(upper > 0, c.upperSideTouched);
        EXPECT_TRUE(ui->pbDeleteSelectedFaces->isEnabled());

        const size_t before = mesh->faces.size();
        const int selected = lower + upper;
        ui->pbDeleteSelectedFaces->click();
        EXPECT_EQ(editor->currentTool(), CmdEditor::ToolNone);
        const int removed = int(before - model->getMesh()->faces.size());
        EXPECT_GE(removed, selected);  // the singular-vertex clean-up may take a few more
        EXPECT_EQ(message(), QStringLiteral("Deleted %1 faces").arg(removed));
        EXPECT_EQ(scene->getAllMarkerStartingWithName(QStringLiteral("LocalSelectionSphere")).size(), 0);
        ui->pbCancelEditorChanges->click();
    }
}

TEST_F(Editor, FaceBrushPaintsWithTheRadiusItsSliderShowsAfterTheSmoothingBrush)
{
    Object3D* model = open(sheet(20, 20));
    ui->pbEditorLocalSmooth->click();
    ui->hsEditorLSmoothRadius->setValue(500);
    EXPECT_FLOAT_EQ(editor->brushRadius(), 5.0f);
    ui->pbEditorLSmooth->click();

    ui->pbEditorDeleteFaces->click();
    ASSERT_EQ(ui->hsSelectionRadius->value(), 200);
    EXPECT_FLOAT_EQ(editor->brushRadius(), 2.0f);
    // A connected stroke at a vertex paints faces within 2 mm only.
    stroke({point(10.0f, 10.0f, 0.0f)});
    Mesh* mesh = model->getMesh();
    ASSERT_FALSE(selectedFaceIndices(mesh).empty());
    for (int f : selectedFaceIndices(mesh))
        for (int k = 0; k < 3; ++k)
            EXPECT_LE(meshkernel::dist(mesh->vertices[size_t(mesh->faces[size_t(f)][k])], point(10.0f, 10.0f, 0.0f)),
                      2.0f + 1e-4f);
}

TEST_F(Editor, FaceBrushDeselectsInvertsAndCleans)
{
    Object3D* model = open(sheet(20, 20));
    Mesh* mesh = model->getMesh();
    ui->pbEditorDeleteFaces->click();
    ui->rbSelectionNears->setChecked(true);
    stroke({point(10.0f, 10.0f, 0.0f)});
    const size_t painted = selectedFaceIndices(mesh).size();
    ASSERT_GT(painted, 0u);
    // Deselecting a smaller patch in the middle keeps a ring selected; a face
    // keeps its bit only while all three corners are selected.
    editor->onSelectionRadiusChanged(100);
    EXPECT_FLOAT_EQ(editor->brushRadius(), 1.0f);
    EXPECT_EQ(ui->lbSelectionRadius->text(), "1.0mm");
    editor->paintAt(point(10.0f, 10.0f, 0.0f), true);
    const size_t ring = selectedFaceIndices(mesh).size();
    EXPECT_GT(ring, 0u);
    EXPECT_LT(ring, painted);
    for (int f : selectedFaceIndices(mesh))
        for (int k = 0; k < 3; ++k) EXPECT_TRUE(mesh->selectionVertices[size_t(mesh->faces[size_t(f)][k])]);

    ui->pbSelectionInvert->click();
    EXPECT_EQ(selectedFaceIndices(mesh).size(), mesh->faces.size() - ring);
    ui->pbSelectionClean->click();
    EXPECT_TRUE(selectedFaceIndices(mesh).empty());
    EXPECT_FALSE(ui->pbDeleteSelectedFaces->isEnabled());
    // The Default preset (10 % of the slider) is 2.0 mm.
    ui->pbDefaultRadius_Edit_DelFaces->click();
    EXPECT_EQ(ui->hsSelectionRadius->value(), prefs->getSelectionRadiusDefault() * 20);
    ui->pbDeleteSelectedFacesCancel->click();
    EXPECT_EQ(editor->currentTool(), CmdEditor::ToolNone);
    EXPECT_TRUE(mesh->selectionFaces.empty());
    EXPECT_EQ(mesh->faces.size(), 800u);
}

// ---- holes ----

TEST_F(Editor, HoleToolFillsTheSelectedHolesAndOneUndoReopensThem)
{
    Object3D* model = open(sphereWithTwoHoles());
    const size_t faces = model->getMesh()->faces.size();
    ASSERT_EQ(holeCount(model->getMesh()), 2);
    ui->pbEditorFillHoles->click();
    EXPECT_EQ(ui->labelWaitMessage->text(), "Holes identification");
    ASSERT_TRUE(awaitJobs());
    ASSERT_EQ(editor->currentTool(), CmdEditor::ToolFillHoles);
    EXPECT_EQ(ui->sWEditorToolsUI->currentIndex(), Ui_PageEditor::EditorFillHolesPage);
    EXPECT_EQ(ui->lbHoles->text(), "Holes: 2");
    EXPECT_EQ(ui->lbHolesSelected->text(), "Selected holes: 0");
    EXPECT_FALSE(ui->pbHolesFill->isEnabled());
    ASSERT_EQ(editor->holeCurves().size(), 2u);
    for (Curve3D* outline : editor->holeCurves()) EXPECT_FALSE(outline->persistent);

    // Navigator: Next from the start is the first hole, Previous from there the last.
    ui->pbNextHole->click();
    EXPECT_EQ(editor->currentHole(), 0);
    ui->pbPrevHole->click();
    EXPECT_EQ(editor->currentHole(), 1);
    ui->pbNextHole->click();
    EXPECT_EQ(editor->currentHole(), 0);

    // A double click near an outline toggles it; far from both, nothing.
    const point nearFirst = editor->holeCurves()[0]->getPointById(0);
    emit scene->pointPicked(nearFirst);
    EXPECT_TRUE(editor->holeSelection()[0]);
    EXPECT_EQ(ui->lbHolesSelected->text(), "Selected holes: 1");
    emit scene->pointPicked(point(100.0f, 100.0f, 100.0f));
    EXPECT_EQ(ui->lbHolesSelected->text(), "Selected holes: 1");
    ui->pbHolesSelectAll->click();
    EXPECT_EQ(ui->lbHolesSelected->text(), "Selected holes: 2");
    ui->pbHolesSelectLess->click();
    EXPECT_EQ(ui->lbHolesSelected->text(), "Selected holes: 1");
    ui->pbHolesSelectAll->click();
    EXPECT_TRUE(ui->pbHolesFill->isEnabled());

    ui->pbHolesFill->click();
    EXPECT_EQ(ui->labelWaitMessage->text(), "Holes filling");
    ASSERT_TRUE(awaitJobs());
    EXPECT_EQ(editor->currentTool(), CmdEditor::ToolNone);
    EXPECT_TRUE(editor->holeCurves().empty());
    EXPECT_EQ(scene->getAllCurvesStartingWithName(QStringLiteral("Hole")).size(), 0);
    EXPECT_EQ(holeCount(model->getMesh()), 0);
    EXPECT_GT(model->getMesh()->faces.size(), faces);

    ui->pbUndoEditorChange->click();
    EXPECT_EQ(holeCount(model->getMesh()), 2);
    EXPECT_EQ(model->getMesh()->faces.size(), faces);

    // A closed model has nothing to fill.
    ui->pbCancelEditorChanges->click();
    open(testmesh::sphere(5.0f, 12, 12), 1, QStringLiteral("lowerArch"));
    ui->pbEditorFillHoles->click();
    ASSERT_TRUE(awaitJobs());
    EXPECT_EQ(message(), "The model is closed");
    EXPECT_EQ(editor->currentTool(), CmdEditor::ToolNone);
    EXPECT_EQ(ui->sWEditorToolsUI->currentIndex(), Ui_PageEditor::EditorToolsPage);
}

// ---- smoothing brush ----

TEST_F(Editor, SmoothingStrokesUndoOneByOneAndCancelRestoresTheMeshBitForBit)
{
    Object3D* model = open(bumpySheet());
    const std::unique_ptr<Mesh> before(new Mesh(model->getMesh(), false, false));
    ui->pbEditorLocalSmooth->click();
    ASSERT_EQ(editor->currentTool(), CmdEditor::ToolLocalSmooth);
    // Defaults: 2.0 mm, 0.045 per pass, 5 passes.
    EXPECT_FLOAT_EQ(editor->brushRadius(), 2.0f);
    EXPECT_FLOAT_EQ(editor->smoothFactor(), 0.045f);
    EXPECT_EQ(editor->smoothPasses(), 5);
    EXPECT_EQ(ui->hsEditorLSmoothRadius->value(), 200);
    EXPECT_EQ(ui->lbEditorLSmoothRadius->text(), "2.0mm");
    EXPECT_EQ(ui->hsEditorLSmoothStrength->value(), 45);
    EXPECT_EQ(ui->lbEditorLSmoothStrenght->text(), "45");
    EXPECT_FALSE(ui->pbEditorLSmoothUndo->isEnabled());
    EXPECT_EQ(undo->nextUndoDescription(), "Local Smooth");

    // During a stroke only the drawing changes; the mesh follows at its end.
    const point centre(5.0f, 5.0f, 0.0f);
    emit scene->pointPicked(centre);
    EXPECT_TRUE(sameGeometry(*model->getMesh(), *before));
    emit scene->pickContinuoslyEnd();
    Mesh* mesh = model->getMesh();
    int moved = 0;
    for (size_t v = 0; v < mesh->vertices.size(); ++v) {
        if (mesh->vertices[v] == before->vertices[v]) continue;
        ++moved;
        const point flat(before->vertices[v][0] - centre[0], before->vertices[v][1] - centre[1], 0.0f);
        EXPECT_LE(meshkernel::len(flat), 2.0f + 0.41f) << v;  // within the brush (heights up to 0.4)
    }
    EXPECT_GT(moved, 0);
    EXPECT_TRUE(ui->pbEditorLSmoothUndo->isEnabled());
    const std::vector<point> afterFirst = mesh->vertices;

    stroke({point(6.0f, 5.0f, 0.0f), point(6.5f, 5.0f, 0.0f)});
    ASSERT_NE(mesh->vertices, afterFirst);
    ui->pbEditorLSmoothUndo->click();
    EXPECT_EQ(model->getMesh()->vertices, afterFirst);
    EXPECT_TRUE(ui->pbEditorLSmoothRedo->isEnabled());
    ui->pbEditorLSmoothRedo->click();
    EXPECT_NE(model->getMesh()->vertices, afterFirst);

    // Cancel: the mesh as at the tool start, nothing to redo in the editor.
    ui->pbEditorLSmoothCancel->click();
    EXPECT_EQ(editor->currentTool(), CmdEditor::ToolNone);
    EXPECT_EQ(editor->localUndoStack(), nullptr);
    EXPECT_TRUE(sameGeometry(*model->getMesh(), *before));
    EXPECT_EQ(model->getMesh()->normals, before->normals);
    EXPECT_FALSE(undo->canUndo());
    EXPECT_FALSE(undo->canRedo());

    // Confirm keeps the strokes as one step of the editor's undo.
    ui->pbEditorLocalSmooth->click();
    stroke({centre});
    stroke({point(7.0f, 7.0f, 0.0f)});
    ui->pbEditorLSmooth->click();
    EXPECT_EQ(undo->undoCount(), 1);
    EXPECT_FALSE(sameGeometry(*model->getMesh(), *before));
    ui->pbUndoEditorChange->click();
    EXPECT_TRUE(sameGeometry(*model->getMesh(), *before));
}

TEST_F(Editor, SmoothingOnAThinWallMovesOnlyTheSideUnderTheBrush)
{
    Object3D* model = open(thinWall());
    const std::unique_ptr<Mesh> before(new Mesh(model->getMesh(), false, false));
    ui->pbEditorLocalSmooth->click();
    editor->onLocalSmoothStrengthChanged(80);
    EXPECT_FLOAT_EQ(editor->smoothFactor(), 0.08f);
    // Pull a lower vertex out of the plane first so that smoothing has work to do.
    for (int k = 0; k < 3; ++k) stroke({point(4.0f, 2.0f, 0.0f)});
    ui->pbEditorLSmooth->click();
    Mesh* mesh = model->getMesh();
    for (size_t v = 0; v < mesh->vertices.size(); ++v)
        if (before->vertices[v][2] > 0.2f) EXPECT_EQ(mesh->vertices[v], before->vertices[v]) << v;
}

// ---- brush kernels ----

TEST(EditorBrush, RegionStaysConnectedInsideTheSphereAndSmoothingIgnoresTheThreadCount)
{
    std::unique_ptr<Mesh> wall(thinWall());
    wall->need_neighbors(true);
    editorbrush::Scratch scratch;
    std::vector<int> region;
    // Seed on the lower side under the brush centre.
    int seed = 0;
    const point centre(4.0f, 2.0f, 0.0f);
    for (int v = 0; v < int(wall->vertices.size()); ++v)
        if (meshkernel::dist2(wall->vertices[size_t(v)], centre) < meshkernel::dist2(wall->vertices[size_t(seed)], centre))
            seed = v;
    editorbrush::regionInSphere(*wall, wall->vertices, seed, centre, 4.0f, scratch, region);
    ASSERT_FALSE(region.empty());
    EXPECT_EQ(region.front(), seed);
    for (int v : region) {
        EXPECT_LT(wall->vertices[size_t(v)][2], 0.2f);
        EXPECT_LE(meshkernel::dist2(wall->vertices[size_t(v)], centre), 4.0f + 1e-5f);
    }
    EXPECT_TRUE(std::all_of(scratch.marks.begin(), scratch.marks.end(), [](uint8_t m) { return m == 0; }));
    // An invalid seed gives nothing.
    editorbrush::regionInSphere(*wall, wall->vertices, -1, centre, 4.0f, scratch, region);
    EXPECT_TRUE(region.empty());

    // A large region (parallel passes): the same positions with one thread or four.
    std::unique_ptr<Mesh> big(bumpySheet());
    big->need_neighbors(true);
    std::vector<int> all(big->vertices.size());
    for (size_t v = 0; v < all.size(); ++v) all[v] = int(v);
    std::vector<point> one = big->vertices, four = big->vertices;
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    editorbrush::smoothRegion(*big, one, all, 0.045f, 5, scratch);
    omp_set_num_threads(4);
    editorbrush::smoothRegion(*big, four, all, 0.045f, 5, scratch);
    omp_set_num_threads(threads);
    EXPECT_EQ(one, four);
    EXPECT_NE(one, big->vertices);
}

}  // namespace
