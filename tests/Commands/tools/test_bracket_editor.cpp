// The bracket editor on a scene without a view: its handles and options, the step
// moves and drags with their bands, the adaptive re-seating, the preview with the
// jig's collision colour, the distance labels, the height reports and the resets.
#include <gtest/gtest.h>

#include <cmath>

#include "BracketSceneKit.h"
#include "Handler3D.h"
#include "Label3D.h"
#include "TreeViewFrame.h"
#include "meshDistance.h"
#include "tools/scbracketeditor.h"

using namespace brackettest;

namespace {

class BracketEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene = scenetest::makeScene();
        stub = std::make_unique<StubFamily>();
    }
    void TearDown() override
    {
        editor.reset();
        scene.reset();
        stub.reset();
    }
    // Teeth 11 and 21 (crowns 10 mm) with their brackets placed at row A.
    void placeTeeth(float jigDepth = 0.5f)
    {
        stub->templates.jigDepth = jigDepth;
        addTeeth(*scene, {{"11"}, {"21"}});
        scBracketPositioner p(scene.get(), scBracketPositioner::Step, 0, 0.0f);
        std::vector<QString> teeth;
        std::vector<Mesh*> brackets, jigs, cuts;
        std::vector<bool> collisions;
        ASSERT_TRUE(p.getBracketsPositioned(true, 0, teeth, brackets, jigs, cuts, collisions));
        ASSERT_EQ(teeth.size(), 2u);
        for (size_t i = 0; i < teeth.size(); ++i) {
            scene->setObject(brackets[i], "bracket_" + teeth[i]);
            scene->setObject(jigs[i], "jig_" + teeth[i]);
            scene->setObject(cuts[i], "cut_" + teeth[i], false, true);
        }
    }
    void open(const QString& tooth, int row = 0, int variant = 0)
    {
        editor = std::make_unique<scBracketEditor>(scene->getObjectByName("bracket_" + tooth),
                                                   scene->getObjectByName("tooth_" + tooth), scBracketPositioner::Step,
                                                   row, scene.get(), variant, 0.0f);
        QObject::connect(editor.get(), &scBracketEditor::heightChanged, [this](float h, float c) {
            heights.push_back({h, c});
        });
        QObject::connect(editor.get(), &scBracketEditor::updated, [this](const QString& t) { updates << t; });
    }
    // The editor's drag of a handle to a new frame origin, as the handle manager
    // reports it.
    void dragTo(const char* name, const point& origin)
    {
        Handler3D* h = editor->handle(name);
        h->setXrefO(origin);
        h->setPos(origin);
        editor->updateHandler(h->getName());
    }
    Object3D* shell(const QString& name) const { return scene->getObjectByName(name); }
    QString label(const char* name) const
    {
        const Label3D* l = scene->getLabelByName(name);
        return l ? l->getText() : QString();
    }

    std::unique_ptr<CustomOpenGLScene> scene;
    std::unique_ptr<StubFamily> stub;
    std::unique_ptr<scBracketEditor> editor;
    std::vector<std::pair<float, float>> heights;
    QStringList updates;
};

}  // namespace

TEST_F(BracketEditor, ANewEditorHasItsHandlesAndNoPreview)
{
    placeTeeth();
    const point at(0, 0, 0);
    scene->setLabel(at.data(), "old", "distLz", Qt::white, Qt::black);
    Object3D* bracket = shell("bracket_21");
    open("21");
    EXPECT_FALSE(editor->isAdaptiveMode());
    EXPECT_EQ(editor->getName(), "Bracket-Editor");
    EXPECT_EQ(editor->getToothNumber(), "21");
    for (const char* name :
         {"BEditor_VIEWPAN", "BEditor_TRNX", "BEditor_TRNZ", "BEditor_ROTYZ", "BEditor_ROTZX", "BEditor_ROTXY"}) {
        Handler3D* h = editor->handle(name);
        ASSERT_NE(h, nullptr) << name;
        EXPECT_TRUE(h->isEnabled());
        EXPECT_TRUE(h->isAlwaysVisible());
        EXPECT_EQ(h->getXrefO(), editor->origin());
    }
    EXPECT_EQ(editor->handle("BEditor_TRNX")->getName(), "Bracket-Editor_TRNXBEditor_TRNX");
    EXPECT_EQ(editor->handle("BEditor_ROTYZ")->getColor(), point(0, 0, 1));
    EXPECT_EQ(scene->getLabelByName("distLz"), nullptr);
    EXPECT_EQ(shell("bracket_21"), bracket);
    EXPECT_TRUE(heights.empty());

    editor.reset();
    EXPECT_FALSE(scene->haveHandlers());
    EXPECT_NE(shell("bracket_21"), nullptr);
}

TEST_F(BracketEditor, StepMovesFollowTheQuadrantAndReportTheHeight)
{
    placeTeeth();
    for (const char* tooth : {"21", "11"}) {
        SCOPED_TRACE(tooth);
        open(tooth);
        const ToothFrame f = toothFrame(tooth);
        const point start = editor->origin();
        // Distal: toward -Y on the patient's left ("21"), +Y on the right ("11").
        editor->moveBracket(0, 0.8f);
        const float sign = QString(tooth) == "21" ? -1.0f : 1.0f;
        EXPECT_NEAR(meshkernel::dot(editor->origin() - start, f.Y), 0.8f * sign, 1e-3f);
        editor->moveBracket(1, 0.8f);
        EXPECT_NEAR(meshkernel::dist(editor->origin(), start), 0.0f, 1e-3f);
        // Incisal 0.5 on a face parallel to the tooth axis: 0.5 higher.
        heights.clear();
        editor->moveBracket(2, 0.5f);
        ASSERT_EQ(heights.size(), 1u);
        EXPECT_NEAR(heights.back().second, 0.5f, 1e-3f);
        EXPECT_NEAR(heights.back().first, editor->getHeight(false), 1e-5f);
        EXPECT_EQ(updates.back(), tooth);
        editor->moveBracket(3, 0.5f);
        EXPECT_NEAR(heights.back().second, 0.0f, 1e-3f);
        EXPECT_NEAR(meshkernel::dot(shell(QString("bracket_") + tooth)->getMesh()->getXrefO() - start, f.Z), 0.0f,
                    1e-3f);
        editor.reset();
    }
}

TEST_F(BracketEditor, DragsStayInTheirBandsOnTheSurface)
{
    placeTeeth();
    Mesh* bracket = shell("bracket_11")->getMesh();
    bracket->need_bsphere();
    const float r = bracket->bsphere.r;
    open("11");
    // The crown spans z 0..10 and y -3..3: the height band is z 2..8, the
    // mesio-distal band y -1..1.
    const ToothFrame f = toothFrame("11");
    const point O = editor->origin();
    const size_t reports = heights.size();
    // A pan less than 2 mm above the crown's root end is refused and goes back.
    dragTo("BEditor_VIEWPAN", toWorld(f, point(5, 0, 1.5f)));
    EXPECT_EQ(editor->origin(), O);
    EXPECT_EQ(editor->handle("BEditor_VIEWPAN")->getXrefO(), O);
    EXPECT_EQ(editor->handle("BEditor_VIEWPAN")->getHandlerPoint(), O);
    EXPECT_EQ(heights.size(), reports);
    // A pan inside both bands lands on the surface, seen from outside; the other
    // handles follow, the pan handle stays where it was dragged.
    dragTo("BEditor_VIEWPAN", toWorld(f, point(6, 0.8f, 4)));
    EXPECT_LT(meshkernel::dist(editor->origin(), toWorld(f, point(3.5f, 0.8f, 4))), 1e-3f);
    EXPECT_LT(meshkernel::dist(editor->handle("BEditor_TRNX")->getHandlerPoint(), editor->origin() + editor->axisX() * r),
              1e-5f);
    EXPECT_EQ(editor->handle("BEditor_VIEWPAN")->getHandlerPoint(), toWorld(f, point(6, 0.8f, 4)));
    EXPECT_EQ(heights.size(), reports + 1);
    // TRNX is tested against the height band only, TRNZ against the mesio-distal band only.
    dragTo("BEditor_TRNX", toWorld(f, point(3.5f, 2.5f, 4)));
    EXPECT_LT(meshkernel::dist(editor->origin(), toWorld(f, point(3.5f, 2.5f, 4))), 1e-3f);
    dragTo("BEditor_TRNZ", toWorld(f, point(3.5f, 0, 9)));
    EXPECT_LT(meshkernel::dist(editor->origin(), toWorld(f, point(3.5f, 0, 9))), 1e-3f);
    const point before = editor->origin();
    dragTo("BEditor_TRNZ", toWorld(f, point(3.5f, 2.5f, 9)));
    EXPECT_EQ(editor->origin(), before);
    EXPECT_EQ(editor->handle("BEditor_TRNZ")->getXrefO(), before);
    EXPECT_LT(meshkernel::dist(editor->handle("BEditor_TRNZ")->getHandlerPoint(), before + editor->axisZ() * r), 1e-5f);
}

TEST_F(BracketEditor, RotationsTurnTheFrameAndAdaptiveModeFollowsTheSurface)
{
    placeTeeth();
    open("11");
    const point X = editor->axisX(), Y = editor->axisY(), Z = editor->axisZ();
    const float a = 0.5f * float(M_PI) / 180.0f;
    editor->moveBracket(4, a);  // tip -: +a about Y
    EXPECT_EQ(editor->axisY(), Y);
    EXPECT_NEAR(meshkernel::dot(editor->axisX(), X), std::cos(a), 1e-5f);
    EXPECT_NEAR(meshkernel::dot(editor->axisX(), meshkernel::cross(Y, X)), std::sin(a), 1e-5f);
    editor->moveBracket(5, a);
    EXPECT_LT(meshkernel::dist(editor->axisX(), X), 1e-5f);
    editor->moveBracket(8, 0.3f);  // rotation -: about X
    EXPECT_LT(meshkernel::dist(editor->axisX(), X), 1e-5f);
    EXPECT_GT(meshkernel::dist(editor->axisZ(), Z), 0.1f);

    editor->setAdaptiveMode(true);
    EXPECT_FALSE(editor->handle("BEditor_ROTYZ")->isEnabled());
    EXPECT_FALSE(editor->handle("BEditor_ROTXY")->isEnabled());
    EXPECT_TRUE(editor->handle("BEditor_ROTZX")->isEnabled());
    EXPECT_LT(meshkernel::dist(editor->axisY(), toothFrame("11").X), 1e-4f);
    EXPECT_NEAR(meshkernel::dot(editor->axisX(), editor->axisZ()), 0.0f, 1e-5f);
    EXPECT_NEAR(meshkernel::len(editor->axisZ()), 1.0f, 1e-5f);
    EXPECT_LT(meshkernel::dist(meshkernel::cross(editor->axisX(), editor->axisY()), editor->axisZ()), 1e-4f);
    editor->setAdaptiveMode(false);
    EXPECT_TRUE(editor->handle("BEditor_ROTYZ")->isEnabled());

    editor->setMovementsEditable(false, false, true, true, false, false);
    const bool enabled[] = {false, false, true, true, false, false};
    int i = 0;
    for (const char* name :
         {"BEditor_VIEWPAN", "BEditor_TRNX", "BEditor_TRNZ", "BEditor_ROTYZ", "BEditor_ROTZX", "BEditor_ROTXY"})
        EXPECT_EQ(editor->handle(name)->isEnabled(), enabled[i++]) << name;
}

// A segmented tooth that took a strip of gum along with its crown, so that its
// mesio-distal band runs past the crown, in front of the palate: a slide past
// the crown, whose ray misses it and meets the palate, is refused; the bracket
// stays on its tooth.
TEST_F(BracketEditor, ASlidePastTheCrownIsRefusedRatherThanThrownOntoThePalate)
{
    placeTeeth();
    const ToothFrame f = toothFrame("11");
    Mesh* bracket = shell("bracket_11")->getMesh();
    const point O = bracket->getXrefO(), Y = bracket->getXrefY();
    // A quad through the corners, facing the way the bracket faces.
    auto quad = [&Y](std::initializer_list<point> corners) {
        auto* m = new Mesh;
        m->vertices.assign(corners.begin(), corners.end());
        m->faces = {Mesh::Face(0, 1, 2), Mesh::Face(0, 2, 3)};
        const point n = meshkernel::cross(m->vertices[1] - m->vertices[0], m->vertices[2] - m->vertices[0]);
        if (meshkernel::dot(n, Y) < 0)
            for (auto& face : m->faces) std::swap(face[1], face[2]);
        return m;
    };
    // The gum strip in the plane of the bracket's face, below the crown, and
    // the palate 15 mm behind it.
    const point base = O - f.Z * meshkernel::dot(O - f.gum, f.Z);
    Mesh* gum = quad({base - f.Y * 9.0f - f.Z * 1.5f, base + f.Y * 9.0f - f.Z * 1.5f, base + f.Y * 9.0f,
                      base - f.Y * 9.0f});
    const point back = O - Y * 15.0f;
    Mesh* palate = quad({back - f.Y * 30.0f - f.Z * 10.0f, back + f.Y * 30.0f - f.Z * 10.0f,
                         back + f.Y * 30.0f + f.Z * 20.0f, back - f.Y * 30.0f + f.Z * 20.0f});
    Mesh* tooth = shell("tooth_11")->getMesh();
    Mesh* arch = shell("upperArch")->getMesh();
    meshkernel::catMeshes(tooth, new Mesh(*gum), true);
    meshkernel::catMeshes(arch, gum, true);
    meshkernel::catMeshes(arch, palate, true);
    for (Mesh* m : {tooth, arch}) {
        m->normals.clear();
        m->need_normals(true);
        m->need_bsphere(true);
    }
    open("11");
    const meshkernel::meshDistance toTooth(tooth);
    for (float sign : {1.0f, -1.0f})
        for (int k = 1; k <= 14; ++k) {
            SCOPED_TRACE(sign * float(k) * 0.5f);
            dragTo("BEditor_TRNZ", editor->origin() + editor->axisZ() * (sign * 0.5f));
            ASSERT_LT(std::fabs(toTooth.getSignedDistanceFrom(editor->origin())), 0.01f) << "off the tooth";
        }
}

TEST_F(BracketEditor, JigColourAndVisibilityFollowTheCollisionAndThePanel)
{
    struct Case {
        float jigDepth;
        int slider;
        bool colour;
        QColor wanted;
        bool visible;
        float opacity;
    };
    const Case cases[] = {
        {0.5f, 0, true, QColor(Qt::red), true, 0.4f},   // colliding: shown faintly although the jigs are hidden
        {0.5f, 60, true, QColor(Qt::red), true, 0.6f},  // colliding, jigs shown
        {-0.3f, 0, true, QColor(Qt::blue), false, 0.0f},
        {-0.3f, 60, true, QColor(Qt::blue), true, 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jigDepth * 100 + c.slider);
        scene = scenetest::makeScene();
        placeTeeth(c.jigDepth);
        scene->getTreeViewUI()->setOpacity(UPPER_JIGS, c.slider, false);
        open("11");
        editor->moveBracket(1, 0.0f);  // re-seat in place
        Object3D* jig = shell("jig_11");
        ASSERT_NE(jig, nullptr);
        EXPECT_EQ(jig->getUniformColor(), c.wanted);
        EXPECT_EQ(jig->isVisible(), c.visible);
        EXPECT_FLOAT_EQ(jig->getOpacity(), c.opacity);
        editor.reset();
    }
    // Colouring off: the jig looks like the bracket and is shown.
    scene = scenetest::makeScene();
    placeTeeth(0.5f);
    shell("bracket_11")->setOpacity(0.7f);
    open("11");
    editor->setJigCollisionVisible(false);
    editor->moveBracket(1, 0.0f);
    EXPECT_TRUE(shell("jig_11")->isVisible());
    EXPECT_FLOAT_EQ(shell("jig_11")->getOpacity(), 0.7f);
    // Detection off: no jig is placed.
    editor->enableJigCollisionDetection(false);
    editor->moveBracket(1, 0.0f);
    EXPECT_EQ(shell("jig_11"), nullptr);
}

TEST_F(BracketEditor, DistanceLabelsSplitTheToothExtents)
{
    placeTeeth();
    // The bracket origin 3.14159 mm above the crown's root end.
    const ToothFrame f = toothFrame("11");
    Mesh* m = shell("bracket_11")->getMesh();
    const point O = toWorld(f, point(3.5f, 0, 3.14159f));
    m->setXref(O, O, m->getXrefX(), m->getXrefY(), m->getXrefZ());
    open("11");
    editor->setDistancesVisible(true);
    EXPECT_EQ(label("distLz"), "3.1mm");
    EXPECT_EQ(label("distHz"), "6.9mm");
    EXPECT_EQ(label("distLy"), "3.0mm");
    EXPECT_EQ(label("distHy"), "3.0mm");
    // Types outside 0..9 only refresh the labels.
    const size_t reports = heights.size();
    editor->moveBracket(12, 1.0f);
    EXPECT_EQ(heights.size(), reports);
    EXPECT_EQ(label("distLz"), "3.1mm");
    editor->setDistancesVisible(false);
    for (const char* name : {"distLz", "distHz", "distLy", "distHy"}) EXPECT_EQ(scene->getLabelByName(name), nullptr);
}

TEST_F(BracketEditor, ResetsRestoreThePoseOrPlaceAgain)
{
    placeTeeth();
    open("11", 2);
    editor->setDistancesVisible(true);
    auto labels = [this] { return QStringList{label("distLz"), label("distHz"), label("distLy"), label("distHy")}; };
    const QStringList atStart = labels();
    const point O = editor->origin(), X = editor->axisX(), Y = editor->axisY(), Z = editor->axisZ();
    editor->moveBracket(2, 1.0f);
    editor->moveBracket(6, 0.2f);
    ASSERT_NE(labels(), atStart);
    editor->resetPosition(true);
    // Row C of an upper central incisor: 5 mm below the incisal edge; the
    // labels tell where the bracket now stands.
    EXPECT_NEAR(editor->getHeight(false), 5.0f, 1e-3f);
    EXPECT_EQ(label("distHz"), QString("%1mm").arg(5.0, 0, 'f', 1));
    editor->resetPosition(false);
    EXPECT_EQ(editor->origin(), O);
    EXPECT_EQ(editor->axisX(), X);
    EXPECT_EQ(editor->axisY(), Y);
    EXPECT_EQ(editor->axisZ(), Z);
    EXPECT_EQ(shell("bracket_11")->getMesh()->getXrefO(), O);
    EXPECT_EQ(labels(), atStart) << "undoing the movements brings the distances back";
}

TEST_F(BracketEditor, NoTableRowKeepsTheHeightAndMissingTemplatesLeaveNoStaleShells)
{
    placeTeeth();
    // No tab checked gives row 5: the bracket keeps its height on a reset.
    open("11", 5);
    const float height = editor->getHeight(true);
    EXPECT_FLOAT_EQ(editor->standardHeightOfRow(), height);
    editor->moveBracket(2, 1.0f);
    editor->resetPosition(true);
    EXPECT_NEAR(editor->getHeight(false), height, 1e-3f);
    editor.reset();

    // A jig or cut the library lacks: the shells of the old pose go, so that no
    // relief is cut where the bracket no longer is.
    stub->templates.withoutJig = {"11"};
    stub->templates.withoutCut = {"11"};
    ASSERT_NE(shell("jig_11"), nullptr);
    ASSERT_NE(shell("cut_11"), nullptr);
    open("11", 0);
    editor->moveBracket(2, 0.5f);
    EXPECT_EQ(shell("jig_11"), nullptr);
    EXPECT_EQ(shell("cut_11"), nullptr);
    EXPECT_NE(shell("bracket_11"), nullptr);
}
