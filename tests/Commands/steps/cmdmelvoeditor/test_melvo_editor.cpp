// The Melvo editor step and its shape editor in a real main window: boundary
// curves drawn by picks and stored, the template made from them (or refused
// and said when a boundary gives no section), the 72 section handles with undo,
// redo and reset, the distance map, the unloaded models written with their
// suffixes, and the appliance built on leaving (a null build stays on the
// step; outside the Melvo scheme the step completes at once).
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include "AppMeshFiles.h"
#include "Curve3D.h"
#include "Handler3D.h"
#include "HandleSceneTest.h"
#include "MainWindowTestKit.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "OverlayLogFrame.h"
#include "steps/cmdmelvoeditor/cmdmelvoeditor.h"
#include "tools/scmelvoeditor.h"
#include "ui_mainwindow.h"
#include "wizard.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

constexpr int kMelvoScheme = 23;

// The horseshoe outline of a boundary at height y (counter-clockwise seen from
// above), sampled at `samples` points per side.
std::vector<point> horseshoe(float y, int samples)
{
    std::vector<point> outer, inner;
    for (int i = 0; i <= samples; ++i) {
        const double t = M_PI * i / samples;
        double nx = 30.0 * std::cos(t), nz = 20.0 * std::sin(t);
        const double l = std::hypot(nx, nz);
        nx /= l;
        nz /= l;
        const double cx = 20.0 * std::cos(t), cz = -26.0 + 30.0 * std::sin(t);
        outer.emplace_back(float(cx + 4 * nx), y, float(cz + 4 * nz));
        inner.emplace_back(float(cx - 4 * nx), y, float(cz - 4 * nz));
    }
    std::vector<point> loop = outer;
    loop.insert(loop.end(), inner.rbegin(), inner.rend());
    std::reverse(loop.begin(), loop.end());  // counter-clockwise seen from above
    return loop;
}

bool closedMesh(const Mesh* m)
{
    std::map<std::pair<int, int>, int> edges;
    for (const auto& f : m->faces)
        for (int k = 0; k < 3; ++k) ++edges[std::minmax(f[k], f[(k + 1) % 3])];
    for (const auto& [e, n] : edges)
        if (n != 2) return false;
    return !edges.empty();
}

class MelvoEditor : public mainwindowtest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (HasFatalFailure()) return;
        wizard = window->getWizard();
        ui = window->getUI();
        wizard->setWizardSchemeSilently(kMelvoScheme);
        ASSERT_TRUE(wizard->isMelvo());
        // The editor step is the current one, as when the user enters it.
        const int index = int(wizard->getSteps().indexOf(13));
        ASSERT_GE(index, 0);
        wizard->setCurrentStep(index);
        step = qobject_cast<CmdMelvoEditor*>(wizard->getCommand(13));
        ASSERT_NE(step, nullptr);
        // The internal models: two closed bodies inside the band.
        for (const auto& [name, y] : {std::pair{"upper_internal", 3.0f}, std::pair{"lower_internal", -3.0f}}) {
            Mesh* m = testmesh::sphere(6.0f, 24, 16);
            meshkernel::trans(m, point(0, y, -8));
            scene->setObject(m, QLatin1String(name));
        }
    }
    // The two boundaries as curves, without drawing them.
    void addBoundaries()
    {
        scene->setCurve(horseshoe(6.0f, 30), QColor(Qt::blue), QStringLiteral("melvo_template_cu"), true);
        scene->setCurve(horseshoe(-5.0f, 30), QColor(Qt::blue), QStringLiteral("melvo_template_cl"), true);
    }
    // Draws one boundary with the curve tool: the button, a pick per point
    // around the arch, the button again.
    void draw(QPushButton* button, float y)
    {
        button->click();
        ASSERT_NE(step->curveEditor(), nullptr);
        EXPECT_EQ(step->subStep(), 1);
        for (const point& p : horseshoe(y, 8)) emit scene->pointPicked(p);
        button->click();
        ASSERT_EQ(step->curveEditor(), nullptr);
    }

    Wizard* wizard = nullptr;
    Ui_MainWindow* ui = nullptr;
    CmdMelvoEditor* step = nullptr;
};

}  // namespace

TEST_F(MelvoEditor, BoundariesDrawnMakeTheTemplate)
{
    step->initialize();
    EXPECT_FALSE(step->isDefined());
    EXPECT_FALSE(ui->pbEditTemplateSurface->isEnabled());
    ASSERT_NO_FATAL_FAILURE(draw(ui->pbDefineUpperBound, 6.0f));
    Object3D* upperDef = scene->getObjectByName(QStringLiteral("melvo_template_cu_def"));
    ASSERT_NE(upperDef, nullptr);
    EXPECT_FALSE(upperDef->isVisible());
    EXPECT_FALSE(step->isDefined()) << "one boundary is not enough";
    ASSERT_NO_FATAL_FAILURE(draw(ui->pbDefineLowerBound, -5.0f));
    ASSERT_TRUE(scene->getCurveByName(QStringLiteral("melvo_template_cl"))->isClosed());

    // Both closed: the closed template and its 72 points.
    Object3D* templ = scene->getObjectByName(QStringLiteral("melvo_template"));
    ASSERT_NE(templ, nullptr) << (boxes.empty() ? std::string() : boxes.back().informative.toStdString());
    EXPECT_TRUE(closedMesh(templ->getMesh()));
    Object3D* def = scene->getObjectByName(QStringLiteral("melvo_template_def"));
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->getMesh()->vertices.size(), 72u);
    EXPECT_TRUE(step->isDefined());
    EXPECT_FALSE(step->isCompleted());
    EXPECT_TRUE(ui->pbEditTemplateSurface->isEnabled());
    EXPECT_EQ(step->subStep(), 0);

    // An unchanged curve editor stores nothing and removes nothing.
    ui->pbDefineUpperBound->click();
    ui->pbDefineUpperBound->click();
    EXPECT_EQ(scene->getObjectByName(QStringLiteral("melvo_template")), templ);
    step->leave();
}

TEST_F(MelvoEditor, BoundaryWithoutAFrontGivesNoTemplateAndSaysWhy)
{
    scene->setCurve(horseshoe(6.0f, 30), QColor(Qt::blue), QStringLiteral("melvo_template_cu"), true);
    std::vector<point> aside = horseshoe(-5.0f, 30);
    for (point& p : aside) p = p + point(60, 0, 0);
    scene->setCurve(aside, QColor(Qt::blue), QStringLiteral("melvo_template_cl"), true);
    step->initialize();
    EXPECT_EQ(scene->getObjectByName(QStringLiteral("melvo_template")), nullptr);
    EXPECT_EQ(scene->getObjectByName(QStringLiteral("melvo_template_def")), nullptr);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Melvo template");
    EXPECT_FALSE(ui->pbEditTemplateSurface->isEnabled());
    step->leave();
}

// What the step asks of the user is on the screen: a usage tip from the start
// and for each sub-step; a boundary left open and a pair of boundaries that
// gives no template are each said once, with what to do, however often the
// buttons are pressed afterwards.
TEST_F(MelvoEditor, TipsAndRefusalsSayWhatToDoOnce)
{
    OverlayLogFrame* tips = scene->getOverlayUI();
    step->initialize();
    EXPECT_TRUE(tips->getMessage().startsWith("Usage tip: Draw both boundaries")) << tips->getMessage().toStdString();
    ui->pbDefineUpperBound->click();
    EXPECT_TRUE(tips->getMessage().startsWith("Usage tip: Double click points around the arch"));

    // The inner side of the arch only: an open boundary.
    std::vector<point> half = horseshoe(6.0f, 8);
    half.resize(half.size() / 2);
    for (const point& p : half) emit scene->pointPicked(p);
    const size_t before = boxes.size();
    ui->pbDefineUpperBound->click();
    ASSERT_EQ(boxes.size(), before + 1);
    EXPECT_EQ(boxes.back().text, "Melvo template");
    EXPECT_TRUE(boxes.back().informative.startsWith("The upper boundary is not closed: press Upper boundary"));
    for (int i = 0; i < 2; ++i) {
        ui->pbDefineLowerBound->click();
        ui->pbDefineLowerBound->click();
    }
    EXPECT_EQ(boxes.size(), before + 1) << "said once";

    // The lower boundary drawn and closed: nothing more about the upper one.
    ASSERT_NO_FATAL_FAILURE(draw(ui->pbDefineLowerBound, -5.0f));
    EXPECT_EQ(boxes.size(), before + 1) << "said once";
    // The upper one closed: the template, no refusal.
    ui->pbDefineUpperBound->click();
    const std::vector<point> whole = horseshoe(6.0f, 8);
    for (size_t k = half.size(); k < whole.size(); ++k) emit scene->pointPicked(whole[k]);
    emit scene->pointPicked(whole.front() + point(0.5f, 0, 0));
    ui->pbDefineUpperBound->click();
    ASSERT_TRUE(scene->getCurveByName(QStringLiteral("melvo_template_cu"))->isClosed());
    EXPECT_TRUE(step->isDefined());
    EXPECT_EQ(boxes.size(), before + 1);

    // The lower boundary drawn again beside the arch: no template, refused once
    // with the boundary named.
    const size_t shown = boxes.size();
    ui->pbDefineLowerBound->click();
    ui->pbResetCurve->click();
    for (const point& p : horseshoe(-5.0f, 8)) emit scene->pointPicked(p + point(60, 0, 0));
    ui->pbDefineLowerBound->click();
    ASSERT_EQ(boxes.size(), shown + 1);
    EXPECT_TRUE(boxes.back().informative.startsWith("The lower boundary does not run around the arch.\nDraw"))
        << boxes.back().informative.toStdString();
    for (QPushButton* b : {ui->pbDefineUpperBound, ui->pbDefineLowerBound}) {
        b->click();
        b->click();
    }
    EXPECT_EQ(boxes.size(), shown + 1) << "said once";
    EXPECT_FALSE(step->isDefined());
    step->leave();
}

TEST_F(MelvoEditor, SectionHandlesUndoRedoAndReset)
{
    addBoundaries();
    step->initialize();
    ASSERT_TRUE(step->isDefined());
    addShell(QStringLiteral("melvo"));
    ui->pbEditTemplateSurface->click();
    scMelvoEditor* editor = step->templateEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(step->subStep(), 2);
    EXPECT_FALSE(editor->isChanged()) << "starts from the stored 72 points";
    EXPECT_FALSE(ui->pbUndoEditPoint->isEnabled());

    // Handle 30 is point 6 of the middle section.
    Handler3D* h30 = editor->handle(30);
    ASSERT_NE(h30, nullptr);
    EXPECT_TRUE(h30->getName().endsWith("_VIEWPAN_030"));
    const point start = editor->sections()[1][6];
    auto move = [editor](Handler3D* h, const point& by) {
        h->applyTransform(meshkernel::xform::translation(by), false);
        editor->updateHandler(h->getName().right(3).toInt());
        editor->updateHandler(h->getName());
        editor->transformHandlerCompleted(h->getName());
    };
    move(h30, point(0, 0, 1));
    EXPECT_TRUE(scenetest::near3(editor->sections()[1][6], start + point(0, 0, 1)));
    EXPECT_TRUE(ui->pbUndoEditPoint->isEnabled());
    move(editor->handle(5), point(1, 0, 0));
    editor->undoHandlerChange();
    editor->undoHandlerChange();
    EXPECT_TRUE(scenetest::near3(editor->sections()[1][6], start));
    EXPECT_TRUE(scenetest::near3(h30->getHandlerPoint(), start));
    EXPECT_FALSE(editor->isChanged());
    EXPECT_EQ(editor->redoCount(), 2);
    EXPECT_TRUE(ui->pbRedoEditPoint->isEnabled());
    editor->redoHandlerChange();
    EXPECT_TRUE(scenetest::near3(editor->sections()[1][6], start + point(0, 0, 1)));
    EXPECT_TRUE(editor->isChanged()) << "a redone move changes the template again";
    // A move after an undo empties the redo list.
    move(editor->handle(40), point(0, 0.5f, 0));
    EXPECT_EQ(editor->redoCount(), 0);

    // A reset is a change, whatever is undone after it: the old appliance goes.
    ui->pbResetTemplate->click();
    for (int i = 0; i < 5; ++i) editor->undoHandlerChange();
    EXPECT_TRUE(editor->isChanged());
    ui->pbEditTemplateSurface->click();
    EXPECT_EQ(step->templateEditor(), nullptr);
    EXPECT_EQ(scene->getObjectByName(QStringLiteral("melvo")), nullptr);
    EXPECT_TRUE(closedMesh(scene->getObjectByName(QStringLiteral("melvo_template"))->getMesh()));
    step->leave();
}

TEST_F(MelvoEditor, DistanceMapColoursTheEditedTemplate)
{
    addBoundaries();
    // Internal models in the front of the band: the upper one 1 mm behind its
    // outer side (z = 11 at x = 0), the lower one 5 mm from either side. Red
    // marks the template where a model lies behind it closer than the offset
    // (3 mm), and nowhere else.
    const point bulge(0, 1, 7);
    for (const auto& [name, centre, radius] : {std::tuple{"upper_internal", bulge, 3.0f},
                                               std::tuple{"lower_internal", point(0, -2, 4), 2.0f}}) {
        scene->removeObject(scene->getObjectByName(QLatin1String(name)));
        Mesh* m = testmesh::sphere(radius, 24, 16);
        meshkernel::trans(m, centre);
        scene->setObject(m, QLatin1String(name));
    }
    step->initialize();
    ui->cbMelvoDistances->setChecked(true);
    ui->pbEditTemplateSurface->click();
    Object3D* templ = scene->getObjectByName(QStringLiteral("melvo_template"));
    ASSERT_NE(templ, nullptr);
    EXPECT_FLOAT_EQ(templ->getOpacity(), 0.6f);
    const Mesh* m = templ->getMesh();
    ASSERT_EQ(m->colors.size(), m->vertices.size());
    int red = 0, green = 0;
    for (const auto& c : m->colors) (c == meshkernel::Color::red() ? red : green)++;
    EXPECT_EQ(red + green, int(m->colors.size()));
    EXPECT_GT(green, 0) << "far from the internal models";
    EXPECT_GT(red, 0) << "in front of the model";
    for (size_t v = 0; v < m->vertices.size(); ++v)
        if (m->colors[v] == meshkernel::Color::red()) {
            ASSERT_LT(meshkernel::dist(m->vertices[v], bulge), 3.0f + 3.0f + 0.5f) << "red far from the model";
            ASSERT_GT(m->vertices[v][2], bulge[2]) << "red on the inner side";
        }
    ui->pbEditTemplateSurface->click();
    templ = scene->getObjectByName(QStringLiteral("melvo_template"));
    EXPECT_TRUE(templ->getMesh()->colors.empty()) << "the closed template carries no map";
    EXPECT_FLOAT_EQ(templ->getOpacity(), 0.6f);
    step->leave();
}

TEST_F(MelvoEditor, UnloadedModelsAndTheBuildOnLeaving)
{
    addBoundaries();
    step->initialize();
    fileAnswer = dir.filePath(QStringLiteral("x.ply"));
    ui->pbExportUnloadedModels_2->click();
    ASSERT_TRUE(scenetest::waitFor([this] { return !step->isExporting(); }, 60000));
    for (const char* name : {"x_upper.ply", "x_lower.ply"}) {
        std::unique_ptr<Mesh> m(readModelFile(dir.filePath(QLatin1String(name))));
        ASSERT_TRUE(m) << name;
        EXPECT_GT(m->faces.size(), 0u);
    }
    EXPECT_TRUE(boxes.empty()) << "closed models: nothing to say";
    // A lower internal model that is no closed solid (of a project saved so) is
    // not written, and the reason is said.
    {
        std::unique_ptr<Mesh> open(testmesh::grid(6));
        Mesh* lower = scene->getObjectByName(QStringLiteral("lower_internal"))->getMesh();
        const Mesh keep = *lower;
        lower->vertices = open->vertices;
        lower->faces = open->faces;
        ui->pbExportUnloadedModels_2->click();
        ASSERT_TRUE(scenetest::waitFor([this] { return !step->isExporting(); }, 60000));
        ASSERT_FALSE(boxes.empty());
        EXPECT_TRUE(boxes.back().informative.startsWith("These files could not be written"));
        EXPECT_TRUE(boxes.back().informative.contains("x_lower.ply: "));
        EXPECT_FALSE(boxes.back().informative.contains("x_upper.ply"));
        lower->vertices = keep.vertices;
        lower->faces = keep.faces;
        boxes.clear();
    }

    QSignalSpy done(step, &Command::completedPostProcessing);
    step->leave();
    ASSERT_TRUE(step->applyPostProcessing());
    ASSERT_TRUE(step->isBuilding());
    ASSERT_TRUE(scenetest::waitFor([this] { return !step->isBuilding(); }, 120000));
    Object3D* melvo = scene->getObjectByName(QStringLiteral("melvo"));
    ASSERT_NE(melvo, nullptr);
    EXPECT_EQ(melvo->getUniformColor(), QColor(Qt::yellow));
    EXPECT_FALSE(scene->getObjectByName(QStringLiteral("melvo_template"))->isVisible());
    EXPECT_EQ(done.count(), 1);
    EXPECT_TRUE(step->isCompleted());
}

TEST_F(MelvoEditor, NullBuildStaysAndOtherSchemesCompleteAtOnce)
{
    // No template: the build makes nothing; the wizard is not moved on.
    step->initialize();
    QSignalSpy done(step, &Command::completedPostProcessing);
    step->leave();
    step->applyPostProcessing();
    ASSERT_TRUE(scenetest::waitFor([this] { return !step->isBuilding(); }, 60000));
    EXPECT_EQ(done.count(), 0);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Prepare Melvo model");
    EXPECT_TRUE(step->isStarted());
    EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), 18);
    step->leave();

    // Outside the Melvo scheme nothing is built and nothing waits.
    wizard->setWizardSchemeSilently(0);
    step->applyPostProcessing();
    EXPECT_FALSE(step->isBuilding());
    EXPECT_EQ(done.count(), 1);
    EXPECT_NE(ui->stackedWidgetCommandUI->currentIndex(), Ui_MainFrame::PageWaiterIndex);
}
