// Distance measures on a real scene: the parts and their names, the text, the
// thickness measure through a mesh, visibility rules, and the lifetime shared
// between a measure, its parts, the scene and other holders.
#include <memory>

#include <gtest/gtest.h>

#include "Axis3D.h"
#include "Marker3D.h"
#include "Measure3D.h"
#include "Object3D.h"
#include "TestMeshes.h"
#include "customopenglscene.h"

using meshkernel::point;

namespace {

// Gives each test a new scene, builds measures in it and checks them from two sides: through the
// measure's own getters and through the scene's lists and name lookups. twoPoint is the usual way
// in, while the list helpers compare pointers to tell whether the scene still holds a measure or
// its parts. The tests on removal and sharing depend on call order: a measure may be read only
// while the scene or a holder keeps it alive.
class MeasureTest : public testing::Test {
protected:
    void SetUp() override { scene = std::make_unique<CustomOpenGLScene>(nullptr); }
    void TearDown() override { scene.reset(); }

    // The default name d makes the parts findable as d-from, d-to, d-label and d-axis. A test that
    // adds a second measure passes another name, so that lookups by name stay unambiguous.
    Measure3D* twoPoint(point a, point b, const QString& name = "d", const QString& prefix = QString(),
                        const QString& suffix = " mm")
    {
        return scene->setMeasure(a, b, name, prefix, suffix);
    }
    bool listed(Marker3D* m) const { return scene->getAllMarkers().contains(m); }
    bool listed(Axis3D* a) const { return scene->getAllAxis().contains(a); }
    bool listed(Measure3D* m) const { return scene->getAllMeasures().contains(m); }
    // Every part of the measure is (or is not) in the scene's lists.
    void expectPartsListed(Measure3D* m, bool expected)
    {
        // The parts are reached through m, so the measure must still be alive even when expected
        // is false.
        EXPECT_EQ(listed(m->getMeasureMarkerFrom()), expected);
        EXPECT_EQ(listed(m->getMeasureMarkerTo()), expected);
        EXPECT_EQ(listed(m->getMeasureMarkerLabel()), expected);
        EXPECT_EQ(listed(m->getMeasureAxis()), expected);
    }
    std::unique_ptr<CustomOpenGLScene> scene;
};

}  // namespace

TEST_F(MeasureTest, TwoPointMeasureBuildsItsNamedPartsInTheScene)
{
    Measure3D* m = twoPoint(point(0, 0, 0), point(3, 4, 0));
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->valid());
    EXPECT_FLOAT_EQ(m->getMeasure(), 5.0f);

    Marker3D* from = scene->getMarkerByName("d-from");
    Marker3D* to = scene->getMarkerByName("d-to");
    Marker3D* label = scene->getMarkerByName("d-label");
    Axis3D* axis = scene->getAxisByName("d-axis");
    // Two null pointers would also compare equal here, so it is the ASSERT after these checks that
    // proves the parts exist before they are read.
    EXPECT_EQ(from, m->getMeasureMarkerFrom());
    EXPECT_EQ(to, m->getMeasureMarkerTo());
    EXPECT_EQ(label, m->getMeasureMarkerLabel());
    EXPECT_EQ(axis, m->getMeasureAxis());
    ASSERT_TRUE(from && to && label && axis);

    for (Marker3D* end : {from, to}) {
        EXPECT_EQ(end->getColor(), point(1, 0, 0));
        EXPECT_TRUE(end->isPointSmall());
        EXPECT_FALSE(end->isPickable());
        EXPECT_TRUE(end->isVisible()) << "new measures show their ends";
    }
    EXPECT_EQ(to->getMarkerPoint(), point(3, 4, 0));

    // The text sits on a size-0 marker at the middle.
    EXPECT_EQ(label->getMarkerPoint(), point(1.5f, 2, 0));
    EXPECT_EQ(label->getSize(), 0.0f);
    EXPECT_EQ(label->getLabelText(), QString("5.00 mm"));
    EXPECT_EQ(label->getUniformColor(), QColor(145, 182, 212));

    EXPECT_TRUE(axis->isAlwaysVisible());
    EXPECT_TRUE(axis->isMeasure());
    EXPECT_EQ(axis->getUniformColor(), QColor(Qt::gray));
    EXPECT_EQ(m->getUniformColor(), QColor(Qt::gray));

    // Moving an end changes the distance read now, not the text made at the start.
    const point p(0, 0, 12);
    from->setPos(p.data());
    // The ends are now (0, 0, 12) and (3, 4, 0): sqrt(9 + 16 + 144) = 13.
    EXPECT_FLOAT_EQ(m->getMeasure(), 13.0f);
    EXPECT_EQ(label->getLabelText(), QString("5.00 mm"));
}

TEST_F(MeasureTest, TextIsPrefixDistanceWithTwoDecimalsAndSuffix)
{
    struct Row {
        const char* prefix;
        float d;
        const char* suffix;
        const char* text;
    } rows[] = {
        {"", 5.0f, " mm", "5.00 mm"},
        {"d = ", 0.0f, "", "d = 0.00"},
        {"", 12.5f, "mm", "12.50mm"},
        {"", 1234.567f, "", "1234.57"},
    };
    // formatText is called on the class, so it needs no measure or scene. It adds no space of its
    // own: 12.5 with "mm" gives 12.50mm. Zero keeps its decimals, and 1234.567 rounds to 1234.57
    // without a thousands separator.
    for (const Row& r : rows) EXPECT_EQ(Measure3D::formatText(r.prefix, r.d, r.suffix), QString(r.text));
}

TEST_F(MeasureTest, RenamingRenamesEveryPart)
{
    Measure3D* m = twoPoint(point(0, 0, 0), point(1, 0, 0), "old");
    m->setName("new");
    EXPECT_EQ(m->getName(), QString("new"));
    EXPECT_EQ(scene->getMarkerByName("new-from"), m->getMeasureMarkerFrom());
    EXPECT_EQ(scene->getMarkerByName("new-to"), m->getMeasureMarkerTo());
    EXPECT_EQ(scene->getMarkerByName("new-label"), m->getMeasureMarkerLabel());
    EXPECT_EQ(scene->getAxisByName("new-axis"), m->getMeasureAxis());
    EXPECT_EQ(scene->getMarkerByName("old-from"), nullptr);
}

TEST_F(MeasureTest, VisibilityOfTheEndsFollowsVisibleActiveAndShowMarkers)
{
    Measure3D* m = twoPoint(point(0, 0, 0), point(1, 0, 0));
    Marker3D* from = m->getMeasureMarkerFrom();
    Marker3D* to = m->getMeasureMarkerTo();
    Marker3D* label = m->getMeasureMarkerLabel();
    Axis3D* axis = m->getMeasureAxis();
    // The label and the axis follow the visible flag alone; the ends need visible, active and
    // showMarkers together. The step text names the failing call, since the same four checks serve
    // many steps.
    auto expectState = [&](bool ends, bool rest, const char* step) {
        EXPECT_EQ(from->isVisible(), ends) << step;
        EXPECT_EQ(to->isVisible(), ends) << step;
        EXPECT_EQ(label->isVisible(), rest) << step;
        EXPECT_EQ(axis->isVisible(), rest) << step;
    };
    // A new measure shows its ends without having been activated. This call applies the rule for
    // the first time here, and the inactive measure loses them.
    m->setVisible(true);
    expectState(false, true, "visible but not active");
    m->setActive(true);
    expectState(true, true, "active");
    m->setVisible(false);
    expectState(false, false, "hidden");
    m->toggleVisibility();
    expectState(true, true, "shown again while active");
    m->showMarkers(false);
    expectState(false, true, "ends switched off");
    // Activating again must not override showMarkers(false).
    m->setActive(true);
    expectState(false, true, "active without ends");
    m->showMarkers(true);
    m->setActive(false);
    expectState(false, true, "inactive");
}

TEST_F(MeasureTest, LockAndColoursReachTheParts)
{
    Measure3D* m = twoPoint(point(0, 0, 0), point(1, 0, 0));
    m->setLocked(true);
    EXPECT_TRUE(m->isLocked());
    EXPECT_TRUE(m->getMeasureAxis()->locked);
    m->toggleLock();
    EXPECT_FALSE(m->isLocked());
    EXPECT_FALSE(m->getMeasureAxis()->locked);

    m->setUniformColor(QColor(0, 128, 255));
    EXPECT_EQ(m->getMeasureAxis()->getUniformColor(), QColor(0, 128, 255));
    EXPECT_EQ(m->getUniformColor(), QColor(0, 128, 255));
    m->setLabelColor(QColor(255, 0, 255));
    EXPECT_EQ(m->getMeasureMarkerLabel()->getUniformColor(), QColor(255, 0, 255));
}

TEST_F(MeasureTest, ThicknessThroughAClosedSphereAndNothingBehindAnOpenSheet)
{
    meshkernel::Mesh* ball = testmesh::sphere(10.0f, 32, 16);
    // A vertex on the equator, on +X.
    point start = ball->vertices[0];
    // Picks the vertex with the largest x, so that the inward ray runs along a diameter.
    for (const point& v : ball->vertices)
        if (v[0] > start[0]) start = v;
    ASSERT_NEAR(start[0], 10.0f, 1e-4f);
    Object3D* sphere = scene->setObject(ball, "ball");
    ASSERT_TRUE(sphere);

    // From x = 10 the ray crosses the ball and leaves near x = -10, hence a thickness of about 20.
    Measure3D* t = scene->setMeasure(start, sphere, "t", "", " mm");
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->valid());
    // The local normal averages the nearest vertices of a faceted ball.
    EXPECT_NEAR(t->getMeasure(), 20.0f, 0.2f);
    EXPECT_NEAR(t->getMeasureMarkerTo()->getMarkerPoint()[0], -10.0f, 0.2f);
    EXPECT_TRUE(t->getMeasureAxis()->isMeasure());
    EXPECT_EQ(t->getMeasureMarkerLabel()->getLabelText(), QString::number(t->getMeasure(), 'f', 2) + " mm");

    // The face form: the normal of a face through the start point.
    int face = -1;
    // The outer loop stops at the first face that has start as a corner. Exact equality is enough
    // because start was copied from this vertex array.
    for (size_t f = 0; f < ball->faces.size() && face < 0; ++f)
        for (int k = 0; k < 3; ++k)
            if (ball->vertices[size_t(ball->faces[f][k])] == start) face = int(f);
    ASSERT_GE(face, 0);
    // tf and bad live on the stack and take the scene as a raw pointer. They are destroyed when
    // the test body ends, before TearDown resets the scene.
    Measure3D tf(scene.get(), start, face, sphere, "tf", "", "");
    EXPECT_TRUE(tf.valid());
    // One face's normal is tilted against the radius, which shortens the chord to 20 * cos(tilt).
    // A tilt of 8 degrees gives 19.8; the bound of 19 allows about 18 degrees.
    EXPECT_GT(tf.getMeasure(), 19.0f);
    // 1 << 30 is far beyond the face count of this mesh, so the constructor has to refuse the
    // index and leave the measure invalid.
    int badFace = 1 << 30;
    Measure3D bad(scene.get(), start, badFace, sphere, "bad", "", "");
    EXPECT_FALSE(bad.valid());

    // An open sheet facing +Z: the ray goes down and meets nothing.
    Object3D* sheet = scene->setObject(testmesh::grid(4), "sheet");
    point onSheet(2, 2, 0);
    Measure3D* none = scene->setMeasure(onSheet, sheet, "none", "w ", " mm");
    ASSERT_TRUE(none);
    // A ray without a hit still yields a measure object, so callers must ask valid(): the distance
    // 0 and its text look like an ordinary result. Both ends stay on the start point.
    EXPECT_FALSE(none->valid());
    EXPECT_EQ(none->getMeasure(), 0.0f);
    EXPECT_EQ(none->getMeasureMarkerFrom()->getMarkerPoint(), onSheet);
    EXPECT_EQ(none->getMeasureMarkerTo()->getMarkerPoint(), onSheet);
    EXPECT_EQ(none->getMeasureMarkerLabel()->getLabelText(), QString("w 0.00 mm"));
    EXPECT_EQ(none->getMeasureMarkerLabel()->getUniformColor(), QColor(Qt::white));
    EXPECT_FALSE(none->getMeasureAxis()->isAlwaysVisible());
    EXPECT_FALSE(none->getMeasureAxis()->isMeasure());
}

TEST_F(MeasureTest, RemovalTakesThePartsOutOfTheScene)
{
    Measure3D* m = twoPoint(point(0, 0, 0), point(1, 0, 0));
    Measure3D* other = twoPoint(point(0, 0, 0), point(2, 0, 0), "e");
    scene->removeMeasure(m);
    EXPECT_EQ(scene->getAllMeasures().size(), 1);
    EXPECT_EQ(scene->getMarkerByName("d-from"), nullptr);
    EXPECT_EQ(scene->getMarkerByName("d-label"), nullptr);
    EXPECT_EQ(scene->getAxisByName("d-axis"), nullptr);
    // The other measure is untouched.
    expectPartsListed(other, true);
    EXPECT_FLOAT_EQ(other->getMeasure(), 2.0f);
}

TEST_F(MeasureTest, SharedMeasureOutlivesItsRemovalWithItsParts)
{
    Measure3D* m = twoPoint(point(0, 0, 0), point(3, 4, 0));
    EXPECT_EQ(m->sharePointer(), m);
    // The count is the number of holders beyond the last one needed to keep the measure, with the
    // scene as one holder. Scene plus one sharer gives 1, removal leaves 0 with the sharer still
    // holding it, re-insertion gives 1 again, and the release leaves 0 with the scene.
    EXPECT_EQ(m->getReferenceCount(), 1);
    EXPECT_EQ(m->getMeasureMarkerFrom()->getReferenceCount(), 1);
    EXPECT_EQ(m->getMeasureAxis()->getReferenceCount(), 1);

    scene->removeMeasure(m);
    EXPECT_FALSE(listed(m));
    expectPartsListed(m, false);
    // Alive, parts included.
    EXPECT_EQ(m->getReferenceCount(), 0);
    EXPECT_FLOAT_EQ(m->getMeasure(), 5.0f);
    EXPECT_EQ(m->getMeasureMarkerLabel()->getLabelText(), QString("5.00 mm"));

    // Re-insertion puts all five back.
    scene->reinsertMeasure3D(m);
    EXPECT_TRUE(listed(m));
    expectPartsListed(m, true);
    EXPECT_EQ(m->getReferenceCount(), 1);

    // The holder that re-inserted it lets go: the measure stays shown, parts too.
    m->freeSharedPointer();
    EXPECT_TRUE(listed(m));
    expectPartsListed(m, true);
    EXPECT_EQ(m->getReferenceCount(), 0);
    EXPECT_EQ(m->getMeasureMarkerTo()->getReferenceCount(), 0);

    // Now only the scene holds it: removal ends it.
    scene->removeMeasure(m);
    EXPECT_TRUE(scene->getAllMeasures().isEmpty());
    EXPECT_TRUE(scene->getAllMarkers().isEmpty());
    EXPECT_TRUE(scene->getAllAxis().isEmpty());
}

TEST_F(MeasureTest, LastHolderReleasesPartsTheSceneNoLongerLists)
{
    // Two holders besides the scene; removal, then both let go. Run under the
    // address sanitizer this shows neither a leak nor a double release.
    Measure3D* m = twoPoint(point(0, 0, 0), point(3, 4, 0));
    m->sharePointer();
    m->sharePointer();
    scene->removeMeasure(m);
    // Two sharers and the scene made the count 2; removal takes it to 1, the first release to 0,
    // and the next release deletes. The parts' counts move in step with the measure's.
    EXPECT_EQ(m->getMeasureMarkerFrom()->getReferenceCount(), 1);
    m->freeSharedPointer();
    EXPECT_EQ(m->getMeasureMarkerFrom()->getReferenceCount(), 0);
    EXPECT_FLOAT_EQ(m->getMeasure(), 5.0f);
    m->freeSharedPointer();  // deletes the measure and its parts
    EXPECT_TRUE(scene->getAllMarkers().isEmpty());

    // A shared measure still in the scene when the scene is emptied.
    Measure3D* kept = twoPoint(point(0, 0, 0), point(1, 0, 0), "kept");
    kept->sharePointer();
    scene->deleteAll();
    EXPECT_TRUE(scene->getAllMarkers().isEmpty());
    // deleteAll gives up only the scene's hold. The sharer can still read the measure and has to
    // release it afterwards, or it would leak.
    EXPECT_FLOAT_EQ(kept->getMeasure(), 1.0f);
    kept->freeSharedPointer();
}
