// The bracket placement engine on a scene without a window: the height tables and
// the choice of a row, the templates per family, the bracket frame on a tooth, the
// contact with the scan, the placement loops and the height update.
#include <gtest/gtest.h>

#include <cmath>

#include "BracketSceneKit.h"
#include "TreeViewFrame.h"
#include "rt/basicraytracing.h"

using namespace brackettest;
using Family = scBracketPositioner::BracketFamily;

namespace {

class Positioner : public ::testing::Test {
protected:
    void SetUp() override { scene = scenetest::makeScene(); }
    void TearDown() override
    {
        for (Mesh* m : brackets) delete m;
        for (Mesh* m : jigs) delete m;
        for (Mesh* m : cuts) delete m;
        scene.reset();
    }
    bool place(scBracketPositioner& p, bool upper, int row)
    {
        return p.getBracketsPositioned(upper, row, teeth, brackets, jigs, cuts, collisions);
    }
    std::unique_ptr<CustomOpenGLScene> scene;
    std::vector<QString> teeth;
    std::vector<Mesh*> brackets, jigs, cuts;
    std::vector<bool> collisions;
};

// Where a ray from p along -dir first meets the mesh (t from -30 to 30), or NaN.
float contact(const Mesh* surface, const point& p, const point& dir)
{
    meshkernel::rtCore rt(surface);
    return rt.hit(p, -dir, -30.0f, 30.0f, true) ? rt.getDistance() : NAN;
}

}  // namespace

TEST(PositionerTables, StandardHeightsAndRowMatches)
{
    auto scene = scenetest::makeScene();
    const scBracketPositioner p(scene.get(), scBracketPositioner::Step, 0, 0.0f);
    EXPECT_EQ(p.getStandardHeight(true, 0, 0), 6.0f);
    EXPECT_EQ(p.getStandardHeight(false, 4, 6), 2.0f);
    EXPECT_EQ(p.getStandardHeight(true, 2, 5), 3.0f);
    // A row or column outside the table is refused (the bracket page asks for row
    // 5 when no tab is checked).
    for (auto [row, column] : {std::pair{5, 0}, {-1, 0}, {0, 7}, {0, -1}})
        EXPECT_TRUE(std::isnan(p.getStandardHeight(true, row, column))) << row << "," << column;

    struct Match {
        const char* tooth;
        float height;
        int row;
    };
    for (const Match& m : {Match{"13", 5.2f, 2}, {"17", 2.0f, 4}, {"31", 4.75f, 1}, {"11", NAN, -1},
                           {"18", 3.0f, -1}, {"1x", 3.0f, -1}})
        EXPECT_EQ(p.getBestTableToothMatch(m.tooth, m.height), m.row) << m.tooth;
}

TEST(PositionerTables, FamiliesTemplatesAndBaseNormals)
{
    auto scene = scenetest::makeScene();
    for (int f = 0; f <= 6; ++f) {
        SCOPED_TRACE(f);
        scBracketPositioner p(scene.get(), Family(f), 0, 0.0f);
        EXPECT_EQ(p.areJigsEnabled(), f <= 2);
        EXPECT_EQ(p.usesMidToothPositioning(), f >= 3);
        std::unique_ptr<Mesh> bracket(p.getBracketTemplateModel(0, "13", 0, false));
        std::unique_ptr<Mesh> jig(p.getBracketTemplateModel(2, "13", 0, false));
        ASSERT_NE(bracket, nullptr);
        ASSERT_NE(jig, nullptr);
        // The tray families have no jig: element 2 is the bracket.
        EXPECT_EQ(jig->vertices == bracket->vertices, f >= 3);
        // Any other element is the bracket too.
        std::unique_ptr<Mesh> other(p.getBracketTemplateModel(7, "13", 0, false));
        EXPECT_EQ(other->vertices, bracket->vertices);
        EXPECT_NEAR(meshkernel::len(p.getBracketTemplateModelBaseNormal("13")), 1.0f, 1e-5f);
        // A molar's direction: minus the sum of its base's face normals.
        std::unique_ptr<Mesh> base(p.getBracketTemplateModel(1, "16", 0, false));
        point sum(0, 0, 0);
        for (int i = 0; i < int(base->faces.size()); ++i) sum -= base->trinorm(i);
        EXPECT_LT(meshkernel::dist(p.getBracketTemplateModelBaseNormal("16"), meshkernel::normalized(sum)), 1e-5f);
    }
    scBracketPositioner none(scene.get(), Family(9), 0, 0.0f);
    EXPECT_EQ(none.getBracketTemplateModel(0, "13", 0, false), nullptr);
    EXPECT_EQ(none.getBracketTemplateModelBaseNormal("13"), point(1, 0, 0));
    EXPECT_EQ(scBracketPositioner(scene.get(), scBracketPositioner::Step, 0, 0.0f).getBracketTemplateModel(0, "17", 0, false),
              nullptr);
}

TEST_F(Positioner, ArchVoteCountsMeasuredUsedTeethOfTheArch)
{
    // Crown half-heights (length - 1) / 2: "11" 5.5 votes B, "12" 4 votes D; the
    // rest must not vote.
    addTeeth(*scene, {{"11", 12.0f},
                      {"12", 9.0f},
                      {"13", 10.0f, false},         // no margin line
                      {"14", 10.0f, true, false},  // not used for the analysis
                      {"31", 7.0f}});
    scBracketPositioner p(scene.get(), scBracketPositioner::Step, 0, 0.0f);
    float h = 0;
    ASSERT_TRUE(p.crownHalfHeight("11", scene->getObjectByName("tooth_11"), h));
    EXPECT_NEAR(h, 5.5f, 1e-4f);
    EXPECT_FALSE(p.crownHalfHeight("13", scene->getObjectByName("tooth_13"), h));
    // Two split votes give the lower row.
    EXPECT_EQ(p.getBestTableMatch(true), 1);
    // The lower arch: "31" at 3 votes E alone.
    EXPECT_EQ(p.getBestTableMatch(false), 4);

    // A second molar alone votes for every row: row A.
    scene = scenetest::makeScene();
    addTeeth(*scene, {{"17", 6.0f}});
    EXPECT_EQ(scBracketPositioner(scene.get(), scBracketPositioner::Step, 0, 0.0f).getBestTableMatch(true), 0);
    // No tooth at all: row A.
    EXPECT_EQ(scBracketPositioner(scene.get(), scBracketPositioner::Step, 0, 0.0f).getBestTableMatch(false), 0);
}

TEST_F(Positioner, BracketFrameFollowsTheToothAxisAndSurface)
{
    addTeeth(*scene, {{"15", 10.0f, true, true, true, 0.25}, {"16", 10.0f, true, true, true, 0.25}});
    scBracketPositioner p(scene.get(), scBracketPositioner::Step, 0, 0.0f);
    meshkernel::rtCore rt(scene->getObjectByName("upperArch")->getMesh());
    for (const char* tooth : {"15", "16"}) {
        SCOPED_TRACE(tooth);
        Object3D* shell = scene->getObjectByName(QString("tooth_") + tooth);
        const ToothFrame f = toothFrame(tooth);
        point P, x, z;
        ASSERT_TRUE(p.evalBracketWCS(tooth, shell, &rt, 4.0f, P, x, z));
        // 4 mm below the incisal edge, on the turned front face.
        EXPECT_NEAR(meshkernel::dot(P - f.gum, f.Z), 6.0f, 1e-3f);
        EXPECT_NEAR(meshkernel::len(x), 1.0f, 1e-5f);
        EXPECT_NEAR(meshkernel::dot(x, z), 0.0f, 1e-4f);
        EXPECT_GT(meshkernel::dot(x, f.Z), 0.9f);
        // The first molar takes the surface normal; the others stay upright in the
        // tooth's X-Z plane.
        const point n = meshkernel::normalized(point(float(std::cos(0.25)), float(std::sin(0.25)), 0));
        const point worldNormal = f.X * n[0] + f.Y * n[1];
        if (QString(tooth) == "16")
            EXPECT_GT(meshkernel::dot(z, worldNormal), 0.999f);
        else
            EXPECT_NEAR(meshkernel::dot(z, f.Y), 0.0f, 1e-5f);
        // A negative height asks for the crown half-height: 4.5 mm.
        ASSERT_TRUE(p.evalBracketWCS(tooth, shell, &rt, -1.0f, P, x, z));
        EXPECT_NEAR(meshkernel::dot(P - f.gum, f.Z), 5.5f, 0.05f);
    }
    // Without a margin line there is no half-height: refused, outputs untouched.
    scene->removeCurve(scene->getCurveByName("marginLine_15"));
    point P(7, 7, 7), x, z;
    EXPECT_FALSE(p.evalBracketWCS("15", scene->getObjectByName("tooth_15"), &rt, -1.0f, P, x, z));
    EXPECT_EQ(P, point(7, 7, 7));
}

TEST_F(Positioner, ContactSeatsTheNearestBaseVertexOnTheSurface)
{
    StubFamily stub;
    addTeeth(*scene, {{"11"}});
    scBracketPositioner p(scene.get(), scBracketPositioner::Step, 0, 0.0f);
    const Mesh* arch = scene->getObjectByName("upperArch")->getMesh();
    meshkernel::rtCore rt(arch);
    const ToothFrame f = toothFrame("11");
    const point onSurface = toWorld(f, point(3.5f, 0, 5));
    // Floating 1 mm above the surface, on it, and sunk 0.5 mm into it.
    for (float lift : {1.0f, 0.0f, -0.5f}) {
        SCOPED_TRACE(lift);
        bool ok = false;
        const xform A = p.getBracketPosition("11", &rt, onSurface + f.X * lift, f.Z, f.X, false, &ok);
        ASSERT_TRUE(ok);
        std::unique_ptr<Mesh> base(p.getBracketTemplateModel(1, "11", 0, false));
        meshkernel::apply_xform(base.get(), A, true, true);
        float nearest = 1e9f;
        for (const point& v : base->vertices) nearest = std::min(nearest, contact(arch, v, f.X));
        EXPECT_NEAR(nearest, 0.0f, 1e-4f);
        const xform T = p.getBracketPosition("11", &rt, onSurface + f.X * lift, f.Z, f.X, true);
        EXPECT_NEAR(T[12] * f.X[0] + T[13] * f.X[1] + T[14] * f.X[2], -lift, 1e-4);
    }
    // No contact within 30 mm: refused.
    bool ok = true;
    p.getBracketPosition("11", &rt, onSurface + f.X * 40.0f, f.Z, f.X, false, &ok);
    EXPECT_FALSE(ok);
}

TEST_F(Positioner, PlacesTeethOneToSixOfTheArch)
{
    addTeeth(*scene, {{"11"}, {"13"}, {"16"}, {"17"}, {"18"}, {"21"}, {"31"}});
    scBracketPositioner p(scene.get(), scBracketPositioner::Step, 0, 0.0f);
    // An invalid row changes nothing, even with the arch there.
    for (int row : {-1, 5}) {
        EXPECT_FALSE(place(p, true, row));
        EXPECT_TRUE(teeth.empty() && brackets.empty() && jigs.empty() && cuts.empty() && collisions.empty());
    }
    ASSERT_TRUE(place(p, true, 2));
    EXPECT_EQ(teeth, (std::vector<QString>{"11", "13", "16", "21"}));
    ASSERT_EQ(brackets.size(), 4u);
    EXPECT_EQ(jigs.size(), 4u);
    EXPECT_EQ(cuts.size(), 4u);
    EXPECT_EQ(collisions.size(), 4u);
    for (size_t i = 0; i < teeth.size(); ++i) {
        SCOPED_TRACE(teeth[i].toStdString());
        const ToothFrame f = toothFrame(teeth[i]);
        const point O = brackets[i]->getXrefO();
        // Row C: 5 mm (canine 5, first molar 3) below the incisal edge.
        const float wanted = teeth[i] == "16" ? 3.0f : 5.0f;
        EXPECT_NEAR(10.0f - meshkernel::dot(O - f.gum, f.Z), wanted, 1e-3f);
        EXPECT_EQ(jigs[i]->getXrefO(), O);
        EXPECT_EQ(cuts[i]->getXrefY(), brackets[i]->getXrefY());
    }
    // The lower arch alone, with the jigs off.
    teeth.clear();
    scBracketPositioner noJigs(scene.get(), scBracketPositioner::Step, 0, 0.0f);
    noJigs.enableJigs(false);
    const size_t jigCount = jigs.size();
    ASSERT_TRUE(place(noJigs, false, 0));
    EXPECT_EQ(teeth, std::vector<QString>{"31"});
    EXPECT_EQ(jigs.size(), jigCount);
    EXPECT_EQ(collisions.size(), jigCount);
    // No lower arch shell: refused.
    scene->removeObject(scene->getObjectByName("lowerArch"));
    EXPECT_FALSE(place(noJigs, false, 0));
}

TEST_F(Positioner, MidToothFamiliesUseTheCrownHalfHeight)
{
    addTeeth(*scene, {{"11", 12.0f}, {"12", 10.0f, false}});
    scBracketPositioner p(scene.get(), scBracketPositioner::MBT018, 0, 0.0f);
    for (int row : {0, 4}) {
        teeth.clear();
        ASSERT_TRUE(place(p, true, row));
        // "12" has no margin line: it fails instead of sitting beyond its edge.
        ASSERT_EQ(teeth, std::vector<QString>{"11"});
        EXPECT_NEAR(meshkernel::dot(brackets.back()->getXrefO() - toothFrame("11").gum, toothFrame("11").Z), 6.5f,
                    0.05f);
    }
    EXPECT_TRUE(jigs.empty());
}

TEST_F(Positioner, MissingTemplatesFailTheTooth)
{
    StubFamily stub;
    stub.templates.withoutJig = {"12"};
    stub.templates.withoutCut = {"13"};
    addTeeth(*scene, {{"11"}, {"12"}, {"13"}});
    scBracketPositioner p(scene.get(), scBracketPositioner::Step, 0, 0.0f);
    ASSERT_TRUE(place(p, true, 0));
    EXPECT_EQ(teeth, std::vector<QString>{"11"});
    EXPECT_EQ(brackets.size(), jigs.size());
}

TEST_F(Positioner, JigCollisionMeansAToothVertexInsideTheJig)
{
    StubFamily stub;
    addTeeth(*scene, {{"11"}, {"21"}});
    for (auto [depth, collides] : {std::pair{0.5f, true}, {-0.3f, false}}) {
        SCOPED_TRACE(depth);
        stub.templates.jigDepth = depth;
        teeth.clear();
        scBracketPositioner p(scene.get(), scBracketPositioner::Step, 0, 0.0f);
        ASSERT_TRUE(place(p, true, 0));
        EXPECT_EQ(collisions.back(), collides);
        EXPECT_EQ(scBracketPositioner::jigCollides(jigs.back(), scene->getObjectByName("tooth_21")->getMesh()),
                  collides);
    }
}

TEST_F(Positioner, DistalizerMolarSitsOnTheGrownTooth)
{
    addTeeth(*scene, {{"16"}, {"14"}});
    scBracketPositioner p(scene.get(), scBracketPositioner::DigitalDistalizer, 0, 0.2f);
    ASSERT_TRUE(p.getDigitalDistalizerPositioned({"16", "", "14", "15"}, brackets, jigs, cuts, collisions));
    ASSERT_EQ(brackets.size(), 2u);
    EXPECT_EQ(jigs.size(), 2u);
    EXPECT_EQ(cuts.size(), 2u);
    EXPECT_EQ(collisions.size(), 2u);
    EXPECT_EQ(scene->getObjectByName("temp_tooth"), nullptr);
    // The molar's frame origin lies on its front face moved out by 0.2 mm; the
    // premolar's on its own face.
    EXPECT_NEAR(meshkernel::dot(brackets[0]->getXrefO() - toothFrame("16").gum, toothFrame("16").X), 3.7f, 0.01f);
    EXPECT_NEAR(meshkernel::dot(brackets[1]->getXrefO() - toothFrame("14").gum, toothFrame("14").X), 3.5f, 0.01f);
    // The molar has its jig, the premolar its hook base.
    EXPECT_NE(jigs[0], nullptr);
}

TEST_F(Positioner, HeightUpdateMovesTheOtherBracketsAlongTheirAxes)
{
    StubFamily stub;
    stub.templates.jigDepth = 0.5f;
    addTeeth(*scene, {{"11"}, {"12"}, {"13"}, {"17"}});
    scBracketPositioner p(scene.get(), scBracketPositioner::Step, 0, 0.0f);
    ASSERT_TRUE(place(p, true, 0));
    for (size_t i = 0; i < teeth.size(); ++i) {
        scene->setObject(brackets[i], "bracket_" + teeth[i])->setOpacity(0.6f);
        scene->setObject(jigs[i], "jig_" + teeth[i])->setVisible(false);
        scene->setObject(cuts[i], "cut_" + teeth[i], false, true);
    }
    brackets.clear();
    jigs.clear();
    cuts.clear();
    const auto origin = [&](const char* t) { return scene->getObjectByName(QString("bracket_") + t)->getMesh()->getXrefO(); };
    const point before11 = origin("11"), before12 = origin("12"), before13 = origin("13");
    Object3D* cut12 = scene->getObjectByName("cut_12");
    scene->getTreeViewUI()->setOpacity(UPPER_JIGS, 30, false);
    stub.templates.withoutCut = {"12"};

    ASSERT_TRUE(p.updateBracketsPositions(true, 0.0f, "13"));
    EXPECT_LT(meshkernel::dist(origin("11"), before11), 1e-4f);
    EXPECT_EQ(origin("13"), before13);
    Object3D* jig = scene->getObjectByName("jig_11");
    EXPECT_EQ(jig->getUniformColor(), QColor(Qt::red));
    EXPECT_FALSE(jig->isVisible());
    EXPECT_FLOAT_EQ(jig->getOpacity(), 0.3f);
    EXPECT_FLOAT_EQ(scene->getObjectByName("bracket_11")->getOpacity(), 0.6f);
    // A cut the library lacks leaves the old one.
    EXPECT_EQ(scene->getObjectByName("cut_12"), cut12);

    ASSERT_TRUE(p.updateBracketsPositions(true, 0.5f, "13"));
    EXPECT_NEAR(meshkernel::dot(origin("12") - before12, toothFrame("12").Z), 0.5f, 1e-3f);
    EXPECT_EQ(origin("13"), before13);
}
