// Transfer-bite definitions of the bracket positioner: the span of teeth around
// the used brackets, the reference plane and its normal, the levels of the jigs
// and teeth, the sections and the inserted middle entries; the distalizer's bite
// over one molar; and what is refused.
#include <gtest/gtest.h>

#include "BracketSceneKit.h"
#include "Frames.h"

using namespace brackettest;
using Result = scBracketPositioner::BiteResult;

namespace {

const std::vector<QString> kUpper = {"17", "16", "15", "14", "13", "12", "11", "21", "22", "23", "24", "25", "26", "27"};
const std::vector<QString> kLower = {"37", "36", "35", "34", "33", "32", "31", "41", "42", "43", "44", "45", "46", "47"};

class Bite : public ::testing::Test {
protected:
    void SetUp() override { scene = scenetest::makeScene(); }
    // The teeth of an arch with brackets and jigs (the jig reaching 2 mm past the
    // incisal edge), brackets used on the listed teeth only.
    void buildArch(const std::vector<QString>& teeth, const QStringList& used, bool jigs = true)
    {
        std::vector<ToothSpec> specs;
        for (const QString& t : teeth) specs.push_back({t, 10.0f, true, true, used.contains(t)});
        addTeeth(*scene, specs);
        for (const QString& t : teeth) {
            const ToothFrame f = toothFrame(t);
            scene->setObject(BoxTemplates::box(toWorld(f, point(3.5f, -1, 4)), toWorld(f, point(4.5f, 1, 5))),
                             "bracket_" + t);
            if (jigs)
                scene->setObject(BoxTemplates::box(toWorld(f, point(3.5f, -1, 5)), toWorld(f, point(4.5f, 1, 12))),
                                 "jig_" + t);
        }
    }
    std::vector<point> definition(const QString& suffix) const
    {
        Object3D* o = scene->getObjectByName("bite_def_" + suffix);
        return o ? o->getMesh()->vertices : std::vector<point>();
    }
    // Block b (0..6) of a definition with m entries.
    static std::vector<point> block(const std::vector<point>& d, int b, int m)
    {
        return std::vector<point>(d.begin() + b * m, d.begin() + (b + 1) * m);
    }
    std::unique_ptr<CustomOpenGLScene> scene;
};

}  // namespace

TEST_F(Bite, SpanRunsOneToothBeyondTheUsedBrackets)
{
    buildArch(kUpper, {"15", "14", "13", "12", "11", "21", "22", "23", "24", "25"});
    scBracketPositioner p(scene.get(), scBracketPositioner::Step, 0, 0.0f);
    ASSERT_EQ(p.buildTransferBite(true, false), Result::Built);
    Object3D* def = scene->getObjectByName("bite_def_upper");
    ASSERT_NE(def, nullptr);
    EXPECT_FALSE(def->isVisible());
    EXPECT_TRUE(def->getMesh()->faces.empty());
    // The curve tool builds the bite solid and its hidden centre curve from the
    // definition; its handles go with it.
    Object3D* solid = scene->getObjectByName("bite_upper");
    ASSERT_NE(solid, nullptr);
    EXPECT_GT(solid->getMesh()->faces.size(), 100u);
    ASSERT_NE(scene->getCurveByName("bite_upper"), nullptr);
    EXPECT_FALSE(scene->getCurveByName("bite_upper")->isVisible());
    EXPECT_TRUE(scene->getAllHandlersStartingWithName("bite_upper").isEmpty());
    const std::vector<point> d = definition("upper");
    ASSERT_EQ(d.size(), 7u * 23u);
    const std::vector<point> pos = block(d, 0, 23), tangents = block(d, 1, 23), side1 = block(d, 2, 23),
                             height1 = block(d, 3, 23), side2 = block(d, 4, 23), height2 = block(d, 5, 23),
                             corner = block(d, 6, 23);
    // The reference normal points from the teeth to the occlusal side (down).
    const point n = meshkernel::normalized(height1[0]);
    EXPECT_LT(meshkernel::dist(n, point(0, -1, 0)), 1e-3f);
    // Points 0, 2, ... 22 stand over the frame origins of teeth 16 .. 26, all at one
    // level 1 mm beyond the jigs' tips (12 mm past the gum line).
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const point O = scene->getObjectByName("tooth_" + kUpper[size_t(i + 1)])->getMesh()->getXrefO();
        const point p2 = pos[size_t(2 * i)];
        EXPECT_LT(meshkernel::len((p2 - O) - n * meshkernel::dot(p2 - O, n)), 1e-3f);
        EXPECT_NEAR(p2[1], -13.0f, 1e-3f);
        EXPECT_NEAR(meshkernel::len(tangents[size_t(2 * i)]), 1.0f, 1e-5f);
        EXPECT_EQ(corner[size_t(2 * i)], point(1, 1, 1));
        // Jig tips at 12, tooth bottoms at the gum: h = 6, second height 9 back.
        EXPECT_LT(meshkernel::dist(height2[size_t(2 * i)], n * -9.0f), 1e-3f);
        EXPECT_LT(meshkernel::dist(height1[size_t(2 * i)], n * 0.001f), 1e-6f);
    }
    // A middle entry: halfway, the tangent of the point before it, mean side vectors.
    for (int i = 0; i < 11; ++i) {
        const size_t m = size_t(2 * i + 1);
        EXPECT_LT(meshkernel::dist(pos[m], (pos[m - 1] + pos[m + 1]) * 0.5f), 1e-4f);
        EXPECT_EQ(tangents[m], tangents[m - 1]);
        EXPECT_LT(meshkernel::dist(side1[m], (side1[m - 1] + side1[m + 1]) * 0.5f), 1e-5f);
        EXPECT_LT(meshkernel::dist(side2[m], (side2[m - 1] + side2[m + 1]) * 0.5f), 1e-5f);
        EXPECT_EQ(height2[m], height2[m - 1]);
    }
    // The first side points out of the arch and reaches half the tooth's buccal
    // extent; the second reaches the whole lingual extent.
    const ToothFrame f = toothFrame("11");
    const size_t at11 = 2 * 5;
    EXPECT_GT(meshkernel::dot(side1[at11], f.X), 0.0f);
    EXPECT_GT(meshkernel::len(side2[at11]), meshkernel::len(side1[at11]));

    // A second call replaces the definition.
    ASSERT_EQ(p.buildTransferBite(true, false), Result::Built);
    EXPECT_EQ(scene->getAllObjectStartingWithName("bite_def_upper").size(), 1);
}

TEST_F(Bite, ShortSpansAndOcclusalPlanes)
{
    struct Case {
        const char* name;
        bool upper;
        QStringList used;
        bool occlusal;
        int points;
        point normal;
    };
    const Case cases[] = {
        {"upper second molar", true, {"17"}, false, 2, point(0, -1, 0)},
        {"upper, occlusal plane", true, {"13"}, true, 3, point(0, -1, 0)},
        {"lower, occlusal plane", false, {"33", "43"}, true, 8, point(0, 1, 0)},
        {"both second molars", true, {"17", "27"}, false, 14, point(0, -1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene = scenetest::makeScene();
        buildArch(c.upper ? kUpper : kLower, c.used);
        scBracketPositioner p(scene.get(), scBracketPositioner::Step, 0, 0.0f);
        ASSERT_EQ(p.buildTransferBite(c.upper, c.occlusal), Result::Built);
        const std::vector<point> d = definition(c.upper ? "upper" : "lower");
        const int m = 2 * c.points - 1;
        ASSERT_EQ(int(d.size()), 7 * m);
        EXPECT_LT(meshkernel::dist(meshkernel::normalized(d[size_t(3 * m)]), c.normal), 1e-3f);
    }
}

TEST_F(Bite, NothingToDefineKeepsTheOldDefinition)
{
    buildArch(kUpper, {"11", "21"});
    scBracketPositioner p(scene.get(), scBracketPositioner::Step, 0, 0.0f);
    ASSERT_EQ(p.buildTransferBite(true, false), Result::Built);
    Object3D* old = scene->getObjectByName("bite_def_upper");

    // No jig among the used brackets: the world origin would set the level.
    for (const QString& t : {"11", "21"}) scene->removeObject(scene->getObjectByName("jig_" + t));
    EXPECT_EQ(p.buildTransferBite(true, false), Result::NoJigs);
    EXPECT_EQ(scene->getObjectByName("bite_def_upper"), old);
    // No used bracket.
    for (const QString& t : {"11", "21"}) scene->removeMarker(scene->getMarkerByName("bracketUsed_" + t));
    EXPECT_EQ(p.buildTransferBite(true, false), Result::NoUsedBrackets);
    EXPECT_EQ(scene->getObjectByName("bite_def_upper"), old);
    // Fewer than three teeth: no plane.
    scene = scenetest::makeScene();
    buildArch({"11", "21"}, {"11", "21"});
    scBracketPositioner q(scene.get(), scBracketPositioner::Step, 0, 0.0f);
    EXPECT_EQ(q.buildTransferBite(true, true), Result::TooFewTeeth);
    EXPECT_EQ(scene->getObjectByName("bite_def_upper"), nullptr);
    for (Result r : {Result::TooFewTeeth, Result::NoUsedBrackets, Result::NoJigs, Result::MissingMolar})
        EXPECT_FALSE(scBracketPositioner::biteResultText(r).isEmpty());
}

TEST_F(Bite, DistalizerBiteSitsOverTheMolar)
{
    // A molar whose frame's Y axis is (0, 0, 1), crown from y = -3 up to 10; its jig
    // from y = 2 to 5.
    auto* tooth = BoxTemplates::box(point(20, -3, -4), point(28, 10, 4));
    tooth->setXref(point(24, 3, 0), point(24, 3, 0), point(1, 0, 0), point(0, 0, 1), point(0, -1, 0));
    scene->setObject(tooth, "tooth_26");
    scene->setObject(BoxTemplates::box(point(27, 2, -1), point(29, 5, 1)), "jig_26");
    scBracketPositioner p(scene.get(), scBracketPositioner::DigitalDistalizer, 0, 0.0f);
    ASSERT_EQ(p.buildDigitalDistalizerTransferBite(true, false), Result::Built);
    const std::vector<point> d = definition("upp_left");
    ASSERT_EQ(d.size(), 21u);
    const point C(24, 1, 0);
    EXPECT_LT(meshkernel::dist(d[0], C + point(0, 0, 7.5f)), 1e-4f);
    EXPECT_LT(meshkernel::dist(d[1], C), 1e-4f);
    EXPECT_LT(meshkernel::dist(d[2], C - point(0, 0, 7.5f)), 1e-4f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_LT(meshkernel::dist(d[size_t(3 + i)], point(0, 0, -1)), 1e-6f);
        EXPECT_LT(meshkernel::dist(d[size_t(9 + i)], point(0, -0.001f, 0)), 1e-7f);
        EXPECT_LT(meshkernel::dist(d[size_t(15 + i)], point(0, 6, 0)), 1e-5f);
        EXPECT_EQ(d[size_t(18 + i)], point(1, 1, 1));
    }
    // s = (1, 0, 0): the molar reaches 4 mm to +x of the centre, at least 1.
    EXPECT_LT(meshkernel::dist(d[6], point(2, 0, 0)), 1e-4f);
    EXPECT_LT(meshkernel::dist(d[12], point(-4, 0, 0)), 1e-4f);

    // The right side has no molar: nothing is built.
    EXPECT_EQ(p.buildDigitalDistalizerTransferBite(false, true), Result::MissingMolar);
    EXPECT_EQ(scene->getObjectByName("bite_def_upp_right"), nullptr);
    // Nor without the jig.
    scene->removeObject(scene->getObjectByName("jig_26"));
    EXPECT_EQ(p.buildDigitalDistalizerTransferBite(true, true), Result::MissingMolar);
    EXPECT_EQ(definition("upp_left").size(), 21u);
}
