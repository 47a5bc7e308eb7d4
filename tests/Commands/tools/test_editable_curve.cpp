// The editable arm curve on a real scene: its handles, point insertion and
// extension, the collision colouring of the samples, the conforming passes, and
// a drag through the scene's handle manager over a synthetic arch.
#include <QtGlobal>
#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Curve3D.h"
#include "Handler3D.h"
#include "KDtree.h"
#include "Object3D.h"
#include "SyntheticArch.h"
#include "TestMeshes.h"
#include "ToolSceneKit.h"
#include "tools/sceditablecurve.h"

using meshkernel::point;
using scenetest::near3;

namespace {

const point kBlue(0, 0, 1), kRed(1, 0, 0);

std::vector<point> along(std::initializer_list<float> xs, float z)
{
    std::vector<point> out;
    for (float x : xs) out.emplace_back(x, 0.0f, z);
    return out;
}

// The debug lines of a call, captured.
QStringList* capturedLines = nullptr;
void capture(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (capturedLines) capturedLines->append(text);
}

class EditableCurve : public tooltest::ToolScene {
protected:
    void SetUp() override
    {
        ToolScene::SetUp();
        // A flat model: the plane z = 0 over [-20, 20]^2, normals +z.
        meshkernel::Mesh* plane = testmesh::grid(40);
        for (point& v : plane->vertices) v -= point(20, 20, 0);
        model = scene->setObject(plane, "upperArch");
    }
    std::unique_ptr<scEditableCurve> make(const QString& curveName, std::vector<point> points, bool rounded = true,
                                          Object3D* on = nullptr, float armDistance = 1.5f,
                                          const QColor& color = Qt::blue)
    {
        auto tool = std::make_unique<scEditableCurve>("editor", rounded, std::move(points), curveName, color, 2.0f,
                                                      armDistance, 0.5f, on, std::vector<Object3D*>{}, scene.get(),
                                                      true);
        QObject::connect(tool.get(), &scEditableCurve::curveChanged, [this] { ++rebuilds; });
        return tool;
    }
    std::vector<point> colours(const scEditableCurve& tool) const
    {
        std::vector<point> out;
        Curve3D* c = tool.getDisplayedCurve();
        for (int i = 0; c && i < c->getPointsCount(); ++i) out.push_back(c->getPointColorById(i));
        return out;
    }

    Object3D* model = nullptr;
    int rebuilds = 0;
};

}  // namespace

TEST_F(EditableCurve, HandlesSitOnTheMovablePoints)
{
    struct Case {
        QString curveName;
        std::vector<point> points;
        QStringList names;
    } cases[] = {
        {"arm_0", along({0, 10}, 5), {}},
        {"arm_0", along({0, 4, 8, 12}, 5), {"editor_VIEWPAN001", "editor_VIEWPAN002"}},
        {"armAdd_1", along({0, 10}, 5), {"editor_VIEWPAN000", "editor_VIEWPAN001"}},
    };
    for (const Case& c : cases) {
        auto tool = make(c.curveName, c.points);
        QStringList names;
        for (Handler3D* h : tool->getHandlers()) {
            names << h->getName();
            const int index = h->getName().right(3).toInt();
            EXPECT_TRUE(near3(h->getHandlerPoint(), c.points[size_t(index)])) << c.curveName.toStdString();
        }
        EXPECT_EQ(names, c.names) << c.curveName.toStdString();
        EXPECT_EQ(tool->isAdditional(), c.curveName.contains("armAdd"));
    }
}

TEST_F(EditableCurve, InsertPointBetweenTheBracketingPointsAndAwayFromTheModel)
{
    struct Case {
        const char* what;
        point p;
        int result;
        int count;
        point placed;
    } cases[] = {
        {"between the second and third point", point(4, 0, 5), 2, 4, point(4, 0, 5)},
        {"beyond the last point", point(12, 0, 5), -1, 3, point()},
        {"0.3 mm above a model vertex", point(2, 0, 0.3f), 2, 4, point(2, 0, 1.5f)},
        {"within 0.2 mm of a neighbour", point(0.1f, 0, 5), -1, 3, point()},
    };
    for (const Case& c : cases) {
        auto tool = make("arm_0", along({-8, 0, 8}, 5), true, model, 1.4f);
        EXPECT_EQ(tool->insertPoint(c.p), c.result) << c.what;
        EXPECT_EQ(tool->getHandersPointsCount(), c.count) << c.what;
        if (c.result >= 0) EXPECT_TRUE(near3(tool->getDefPoint(c.result), c.placed, 1e-4f)) << c.what;
    }

    auto tool = make("arm_0", along({-8, 0, 8}, 5));
    tool->resetPoints();
    EXPECT_TRUE(tool->getHandlers().empty());
    EXPECT_EQ(tool->getDisplayedCurve(), nullptr);
    EXPECT_EQ(scene->getCurveByName("arm_0"), nullptr);
    EXPECT_EQ(tool->insertPoint(point(0, 0, 5)), -1);
}

TEST_F(EditableCurve, ExtendShortenAndEdit)
{
    auto tool = make("bar_0", along({9, 10}, 0), false);
    tool->addSegment(true);
    EXPECT_TRUE(near3(tool->getDefPoint(2), point(12, 0, 0)));
    tool->addSegment(false);
    EXPECT_TRUE(near3(tool->getDefPoint(0), point(7, 0, 0)));
    EXPECT_EQ(tool->getHandersPointsCount(), 4);

    ASSERT_TRUE(tool->canRemoveSegment());
    tool->removeSegment();
    tool->removeSegment();
    EXPECT_EQ(tool->getHandlerPoints(), (std::vector<point>{point(7, 0, 0), point(9, 0, 0)}));
    EXPECT_FALSE(tool->canRemoveSegment());
    tool->removeSegment();
    EXPECT_EQ(tool->getHandersPointsCount(), 2);

    // Out-of-range indices are ignored; getters answer (0, 0, 0).
    tool->removePoint(5);
    tool->changeDefPoint(-1, point(1, 1, 1));
    tool->changeHandlerType(3, point(1, 0, 0), point(0, 0, 1), point(0, -1, 0), TRNXZ);
    EXPECT_EQ(tool->getHandersPointsCount(), 2);
    EXPECT_EQ(tool->getDefPoint(7), point(0, 0, 0));

    // A fixed end point keeps a changed position; a handled one is read back.
    auto arm = make("arm_0", along({0, 4, 8}, 5));
    arm->changeDefPoint(0, point(-1, 0, 5));
    arm->changeDefPoint(1, point(4, 3, 5));
    EXPECT_EQ(arm->getDefPoint(0), point(-1, 0, 5));
    EXPECT_EQ(arm->getDefPoint(1), point(4, 0, 5));
    arm->changeHandlerType(0, point(1, 0, 0), point(0, 0, 1), point(0, -1, 0), TRNXZ);
    ASSERT_EQ(arm->getHandlers().size(), 1u);
    EXPECT_EQ(arm->getHandlers()[0]->getHandlerType(), TRNXZ);
    EXPECT_EQ(arm->getHandlers()[0]->getName(), "editor_TRNXZ000");

    // Two points are drawn open and straight even when closed is set; one point
    // draws nothing and emits nothing.
    rebuilds = 0;
    tool->setCurveClosed(true);
    ASSERT_NE(tool->getDisplayedCurve(), nullptr);
    EXPECT_FALSE(tool->getDisplayedCurve()->isClosed());
    tool->removePoint(1);
    tool->rebuild(true);
    EXPECT_EQ(tool->getDisplayedCurve(), nullptr);
    EXPECT_EQ(scene->getCurveByName("bar_0"), nullptr);
    EXPECT_EQ(rebuilds, 1);
}

TEST_F(EditableCurve, CollidingSamplesAreColouredAndTurnAMainArmRed)
{
    // Every sample lies 1 mm above the model, within the arm distance.
    struct Case {
        const char* what;
        QString curveName;
        bool rounded;
        int firstTested, untestedAtEnd;
        QColor uniform;
    } cases[] = {
        {"support bar", "bar_0", false, 10, 23, Qt::red},
        {"main arm", "arm_0", true, 0, 23, Qt::red},
        {"additional arm", "armAdd_0", true, 0, 0, Qt::cyan},
    };
    for (const Case& c : cases) {
        const QColor own = c.curveName.startsWith("armAdd") ? QColor(Qt::cyan) : QColor(Qt::blue);
        auto tool = make(c.curveName, along({-8, 8}, 1.0f), c.rounded, model, 1.5f, own);
        const std::vector<point> col = colours(*tool);
        const int m = int(col.size());
        ASSERT_GT(m, 100) << c.what;
        const point ownColour(float(own.redF()), float(own.greenF()), float(own.blueF()));
        for (int i = 0; i < m; ++i) {
            const bool tested = i >= c.firstTested && i < m - c.untestedAtEnd;
            EXPECT_EQ(col[size_t(i)], tested ? kRed : ownColour) << c.what << " sample " << i;
        }
        EXPECT_EQ(tool->getDisplayedCurve()->getUniformColor(), c.uniform) << c.what;
    }

    // One dip into the arm distance is enough for a main arm; an additional arm
    // keeps its colour while its samples show the collision.
    for (const QString name : {"arm_1", "armAdd_1"}) {
        const QColor own = name.startsWith("armAdd") ? QColor(Qt::cyan) : QColor(Qt::blue);
        auto tool = make(name, {point(-8, 0, 5), point(0, 0, 1.45f), point(8, 0, 5)}, false, model, 1.5f, own);
        const std::vector<point> col = colours(*tool);
        EXPECT_GT(std::count(col.begin(), col.end(), kRed), 0) << name.toStdString();
        EXPECT_LT(std::count(col.begin(), col.end(), kRed), 10) << name.toStdString();
        EXPECT_EQ(tool->getDisplayedCurve()->getUniformColor(), name == "arm_1" ? QColor(Qt::red) : own);
    }

    // Without a model nothing is coloured.
    auto free = make("arm_2", along({-8, 8}, 1.0f), true, nullptr);
    const std::vector<point> col = colours(*free);
    EXPECT_EQ(std::count(col.begin(), col.end(), kRed), 0);
}

// A model of few large faces (a scan decimated where it is flat): a line half a
// millimetre under its surface lies farther than the arm distance from every
// vertex, and collides all the same, by as much as it lies inside; the joints at
// its ends are not judged.
TEST_F(EditableCurve, ALineInsideACoarseModelCollidesExceptAtItsJoints)
{
    // The plane z = 0 over [-20, 20]^2 in squares of 8 mm, normals +z.
    meshkernel::Mesh* plane = testmesh::grid(5);
    for (point& v : plane->vertices) v = point(v[0] * 8.0f - 20.0f, v[1] * 8.0f - 20.0f, 0.0f);
    Object3D* coarse = scene->setObject(plane, "lowerArch");
    // Along y = 0, half-way between two rows of vertices 8 mm apart.
    auto tool = make("armAdd_0", along({-10, -6, -2, 2, 6, 10}, -0.5f), true, coarse, 1.5f, Qt::cyan);
    ASSERT_FALSE(tool->collisions().empty());
    float deepest = 0.0f;
    for (const auto& c : tool->collisions()) deepest = std::max(deepest, c.depth);
    EXPECT_NEAR(deepest, 2.0f, 0.05f) << "the arm distance and the half millimetre it lies inside";
    EXPECT_TRUE(tool->collisions().front().model);

    tool->setJoints(3.0f, 3.0f);
    Curve3D* c = tool->getDisplayedCurve();
    ASSERT_NE(c, nullptr);
    const point first = c->getPointById(0), last = c->getPointById(c->getPointsCount() - 1);
    for (int i = 0; i < c->getPointsCount(); ++i) {
        const point s = c->getPointById(i);
        const bool joint = meshkernel::dist(s, first) <= 3.0f || meshkernel::dist(s, last) <= 3.0f;
        EXPECT_EQ(point(c->getPointColorById(i)) == kRed, !joint) << "sample " << i;
    }
}

TEST_F(EditableCurve, ConformingWithoutModelOrCollisionChangesNothing)
{
    const std::vector<point> points = along({-8, -5, -2, 1, 4, 7, 10, 13}, 5);
    auto loose = make("arm_0", points, true, nullptr);
    rebuilds = 0;
    loose->conformeCurve(true, true, true, true, true, false);
    loose->conformeAddCurve(true, true, false, 0);
    EXPECT_EQ(rebuilds, 0);
    EXPECT_EQ(loose->getHandlerPoints(), points);

    // Clear of the model, inner points 3 mm apart: a rebuild at the start and one at the end.
    auto clean = make("arm_1", points, true, model);
    rebuilds = 0;
    clean->conformeCurve(true, true, true, true, true, false);
    EXPECT_EQ(rebuilds, 2);
    EXPECT_EQ(clean->getHandlerPoints(), points);
}

TEST_F(EditableCurve, ConformingPushesInnerPointsOutOfTheModel)
{
    // margin = arm distance + 0.05 = 1.55: the inner point under the model goes
    // to 1.56 above its nearest vertex, the point before the last to half that.
    auto tool = make("arm_0", {point(-8, 0, 5), point(0, 0, -0.5f), point(4, 0, 0.2f), point(8, 0, 5)}, true, model);
    tool->conformeCurve(false, true, false, false, false, false);
    EXPECT_TRUE(near3(tool->getDefPoint(1), point(0, 0, 1.56f), 1e-4f));
    EXPECT_TRUE(near3(tool->getDefPoint(2), point(4, 0, 0.5f * 1.55f + 0.01f), 1e-4f));
    EXPECT_EQ(tool->getDefPoint(0), point(-8, 0, 5));  // the ends stay

    // The additional-arm pass: nothing within the skip range, every point with skip 0
    // (margin = arm distance + 0.2, pushed to margin + 0.05).
    const std::vector<point> low{point(-8, 0, 0.5f), point(-3, 0, -0.5f), point(3, 0, -0.5f), point(8, 0, 0.5f)};
    auto add = make("armAdd_0", low, true, model);
    add->conformeAddCurve(true, false, false, 2);
    EXPECT_EQ(add->getHandlerPoints(), low);
    add->conformeAddCurve(true, false, false, 0);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(add->getDefPoint(i)[2], 1.75f, 1e-4f) << i;
}

// The passes look at the model alone; then the line is moved off the expander
// where it touches one of its parts: the arm comes out clear and blue, with its
// ends where they were.
TEST_F(EditableCurve, ConformingAlsoClearsTheExpander)
{
    meshkernel::Mesh* ball = testmesh::sphere(2.0f, 96, 48);
    for (point& v : ball->vertices) v += point(0.5f, 0, 5.0f - 2.0f - 0.2f);  // its top 0.2 below the line
    ball->need_normals(true);
    Object3D* part = scene->setObject(ball, "expander_part");
    const std::vector<point> points = along({-8, -4, 4, 8}, 5);
    scEditableCurve tool("editor", true, points, "arm_0", Qt::blue, 2.0f, 1.5f, 0.5f, model,
                         std::vector<Object3D*>{part}, scene.get(), true);
    ASSERT_FALSE(tool.collisions().empty());
    EXPECT_FALSE(tool.collisions().front().model);
    EXPECT_EQ(tool.getDisplayedCurve()->getUniformColor(), QColor(Qt::red));

    tool.conformeCurve(true, true, true, true, true, false);
    EXPECT_TRUE(tool.collisions().empty());
    EXPECT_EQ(tool.getDisplayedCurve()->getUniformColor(), QColor(Qt::blue));
    EXPECT_EQ(tool.getDefPoint(0), points.front());
    EXPECT_EQ(tool.getDefPoint(tool.getHandersPointsCount() - 1), points.back());
}

TEST_F(EditableCurve, ThinningMergesClosePairsIntoOnePoint)
{
    struct Case {
        const char* what;
        std::vector<float> xs, expected;
    } cases[] = {
        {"a pair 1 mm apart becomes its midpoint", {0, 3, 6, 9, 10, 13, 16, 19}, {0, 3, 6, 9.5f, 13, 16, 19}},
        // The midpoint falls within 0.2 mm of the pair's first point, so the
        // insertion's clean-up drops it again: the first point stands for the
        // pair, and the points after the pair stay.
        {"a pair 0.3 mm apart keeps its first point", {0, 3, 6, 9, 9.3f, 12, 15, 18}, {0, 3, 6, 9, 12, 15, 18}},
        {"the first two and last two points never merge", {0, 0.5f, 3, 6, 9, 12, 12.5f}, {0, 0.5f, 3, 6, 9, 12, 12.5f}},
    };
    for (const Case& c : cases) {
        std::vector<point> points;
        for (float x : c.xs) points.emplace_back(x, 0.0f, 5.0f);
        auto tool = make("arm_0", points, true, model);
        tool->conformeCurve(false, false, false, false, true, false);
        std::vector<float> xs;
        for (const point& p : tool->getHandlerPoints()) xs.push_back(p[0]);
        ASSERT_EQ(xs.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], c.expected[i], 1e-4f) << c.what << " " << i;
    }
}

TEST_F(EditableCurve, ConformingStopsAfterFiftyPassesOnACollisionItCannotRemove)
{
    // The fixed first point lies within the arm distance: its samples stay red.
    auto tool = make("arm_0", {point(-8, 0, 0.5f), point(-3, 0, 5), point(3, 0, 5), point(8, 0, 5)}, true, model);
    QStringList lines;
    capturedLines = &lines;
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    tool->conformeCurve(true, true, true, true, true, true);
    qInstallMessageHandler(previous);
    capturedLines = nullptr;
    const QStringList passes = lines.filter("conform pass");
    ASSERT_EQ(passes.size(), 50);
    EXPECT_TRUE(passes.last().startsWith("conform pass 50"));
    EXPECT_EQ(tool->getDisplayedCurve()->getUniformColor(), QColor(Qt::red));
}

TEST_F(EditableCurve, DraggingAPointOntoTheArchColoursTheArm)
{
    // The synthetic arch moved so that its front crown stands at (0, 3), 8 mm high.
    meshkernel::Mesh* archMesh = testmesh::syntheticArch(120, 24);
    for (point& v : archMesh->vertices) v -= point(0, 17, 0);
    Object3D* arch = scene->setObject(archMesh, "arch");
    auto tool = make("arm_0", {point(-10, -5, 8.5f), point(0, -5, 8.5f), point(10, -5, 8.5f)}, true, arch);
    ASSERT_EQ(tool->getHandlers().size(), 1u);
    EXPECT_EQ(tool->getDisplayedCurve()->getUniformColor(), QColor(Qt::blue));

    rebuilds = 0;
    Handler3D* h = tool->getHandlers()[0];
    ASSERT_TRUE(press(h));
    step(point(0, -1, 8.5f));
    step(point(0, 3, 8.5f));
    EXPECT_EQ(rebuilds, 2);  // one rebuild per drag step
    EXPECT_TRUE(near3(tool->getDefPoint(1), point(0, 3, 8.5f), 0.1f));
    EXPECT_EQ(tool->getDisplayedCurve()->getUniformColor(), QColor(Qt::red));
    release();
    EXPECT_EQ(tool->getHandlers()[0], h);  // the release keeps the handles
    EXPECT_TRUE(near3(tool->getDefPoint(1), point(0, 3, 8.5f), 0.1f));
}

// A line routed across a convex model, as an arm across the lingual side of a
// crown: the control points pushed out to the clearance still leave the line
// between them, and the rounding of each corner, inside it. The conforming
// ends with every sample clear (the test's own distance, to the model's
// vertices), the ends where they were.
TEST_F(EditableCurve, ConformingClearsALineAcrossAConvexModel)
{
    struct Case {
        const char* what;
        float radius, armDistance, spacing;
    } cases[] = {
        {"a crown-sized ball, points 3 mm apart", 6.0f, 1.4f, 3.0f},
        {"a smaller ball, points 2 mm apart", 4.0f, 1.4f, 2.0f},
        {"a larger clearance", 6.0f, 2.0f, 2.5f},
    };
    for (const Case& c : cases) {
        meshkernel::Mesh* ball = testmesh::sphere(c.radius, 256, 128);
        ball->need_normals(true);
        Object3D* crown = scene->setObject(ball, "crown");
        const float end = c.radius + c.armDistance + 3.0f;
        std::vector<point> points{point(-end, 0, 0)};
        for (float x = -c.radius; x <= c.radius + 1e-3f; x += c.spacing) points.emplace_back(x, 0.0f, 0.3f);
        points.emplace_back(end, 0, 0);
        auto tool = make("arm_0", points, true, crown, c.armDistance);
        tool->conformeCurve(true, true, true, true, true, false);
        EXPECT_TRUE(tool->collisions().empty()) << c.what;
        EXPECT_EQ(tool->getDisplayedCurve()->getUniformColor(), QColor(Qt::blue)) << c.what;
        Curve3D* line = tool->getDisplayedCurve();
        float nearest = 1e9f;
        for (int i = 0; i + 23 < line->getPointsCount(); ++i)
            if (const float* v = crown->getKdTree()->closest_to_pt(point(line->getPointById(i)), 100.0f))
                nearest = std::min(nearest, meshkernel::dist(point(line->getPointById(i)), point(v[0], v[1], v[2])));
        EXPECT_GE(nearest, c.armDistance) << c.what;
        EXPECT_EQ(tool->getDefPoint(0), points.front()) << c.what;
        EXPECT_EQ(tool->getDefPoint(tool->getHandersPointsCount() - 1), points.back()) << c.what;
        tool.reset();
        scene->removeObject(crown, false);
    }
}

// A flat arm to a screw: the push-out keeps the two points at each end where
// they are, and next to the ring the section's width dips into the model. The
// movable points there are lifted until the section clears it; the ends stay.
TEST_F(EditableCurve, AFlatArmPushedOutClearsItsSection)
{
    struct Case {
        const char* what;
        float low;  // height of the second and the second-to-last points
    } cases[] = {{"the section's underside on the model", 0.2f}, {"the centre line inside the model", -0.2f}};
    for (const Case& c : cases) {
        const std::vector<point> points{point(-8, 0, 1.0f), point(-6, 0, c.low), point(0, 0, 3), point(6, 0, c.low),
                                        point(8, 0, 1.0f)};
        scEditableCurve tool("editor", true, points, "arm_4", Qt::blue, 2.0f, 1.5f, 0.5f, model, {}, scene.get(),
                             true, {point(0, 0, 1)}, 2.5f, 0.8f);
        ASSERT_FALSE(tool.collisions().empty()) << c.what;
        EXPECT_TRUE(tool.collisions().front().model) << c.what;
        EXPECT_GT(tool.collisions().front().depth, 0.0f) << c.what;
        tool.conformeAddCurve(true, false, false, 2);
        EXPECT_TRUE(tool.collisions().empty()) << c.what;
        EXPECT_EQ(tool.getDisplayedCurve()->getUniformColor(), QColor(Qt::blue)) << c.what;
        EXPECT_EQ(tool.getDefPoint(0), points.front()) << c.what;
        EXPECT_EQ(tool.getDefPoint(4), points.back()) << c.what;
        EXPECT_GT(tool.getDefPoint(1)[2], c.low) << c.what;
    }
}
