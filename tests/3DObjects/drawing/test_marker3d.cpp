// Markers: size rules, flags, colours, placement and reference counting, and the
// shared sphere drawn at the marker's screen position.
#include <QMatrix4x4>
#include <QOpenGLShaderProgram>
#include <memory>

#include <gtest/gtest.h>

#include "GLTestContext.h"
#include "Marker3D.h"
#include "SceneDrawTest.h"
#include "VBOHandler.h"
#include "glwidget.h"

using meshkernel::point;
using meshkernel::xform;

namespace {

// The parameters end with the call while the tests read position and colour later, so they rely on
// the marker holding its own values.
std::unique_ptr<Marker3D> makeMarker(point pos = point(0, 0, 0), float size = 0.5f, point colour = point(1, 0, 0))
{
    return std::make_unique<Marker3D>(pos.data(), size, colour.data(), "m", 1.0f);
}

// Reports its deletion.
class ProbeMarker : public Marker3D {
public:
    // The caller's bool is written through this pointer in the destructor, so it must outlive the
    // marker.
    ProbeMarker(bool* flag) : Marker3D(point(0, 0, 0).data(), 1.0f, point(1, 1, 1).data(), "probe", 1.0f), deleted(flag)
    {
    }
    ~ProbeMarker() override { *deleted = true; }
    bool* deleted;
};

}  // namespace

TEST(Marker3D, AutomaticSizeFollowsTheZoom)
{
    // With automatic size on, the expected size is 0.02 / zoom, halved for a small marker,
    // whatever non-zero size it began with: 0.02 / 2 = 0.01, small 0.005, and 0.02 / 0.5 = 0.04.
    struct Row {
        bool autoSize, small;
        float initial;
        double zoom;
        float expected;
    } rows[] = {
        {true, false, 0.5f, 2.0, 0.01f},   // new marker at zoom 2
        {true, true, 0.5f, 2.0, 0.005f},   // small
        {true, false, 0.5f, 0.5, 0.04f},
        {false, false, 0.5f, 2.0, 0.5f},   // fixed size stays
        {true, false, 0.0f, 2.0, 0.0f},    // size 0: a text anchor, never sized
        {false, false, 0.0f, 2.0, 0.0f},
    };
    for (const Row& r : rows) {
        auto m = makeMarker(point(0, 0, 0), r.initial);
        m->setAutoSize(r.autoSize);
        m->setPointSmall(r.small);
        // Sizing happens inside the draw call even with a null program, so this test needs no GL
        // context.
        m->drawGeometry(nullptr, true, r.zoom);
        EXPECT_FLOAT_EQ(m->getSize(), r.expected) << "auto " << r.autoSize << " small " << r.small << " zoom " << r.zoom;
    }
    // An invisible marker is not sized either.
    auto m = makeMarker();
    m->setVisible(false);
    m->drawGeometry(nullptr, true, 2.0);
    // Had it been sized at zoom 2, the result would be 0.01.
    EXPECT_FLOAT_EQ(m->getSize(), 0.5f);
}

TEST(Marker3D, FlagsAndColours)
{
    auto m = makeMarker(point(1, 2, 3), 0.5f, point(0.2f, 0.4f, 0.6f));
    EXPECT_TRUE(m->isVisible());
    EXPECT_TRUE(m->isPickable());
    EXPECT_TRUE(m->isAutoSize());
    EXPECT_FALSE(m->isAlwaysVisible());
    EXPECT_FALSE(m->isRefPoint());
    EXPECT_FALSE(m->isPointSmall());
    EXPECT_EQ(m->getSelectedColor(), point(0, 1, 0));  // green by default

    // Setting the reference flag also sets the small flag, and the link is one-way, as the checks
    // below show.
    m->setRefPoint(true);
    EXPECT_TRUE(m->isPointSmall());
    m->setRefPoint(false);
    EXPECT_FALSE(m->isRefPoint());
    EXPECT_TRUE(m->isPointSmall()) << "clearing the reference flag keeps the marker small";

    const point c(0.1f, 0.2f, 0.3f), sel(1, 1, 0);
    // A null second pointer leaves the selected colour as it was.
    m->setColor(c.data(), nullptr);
    EXPECT_EQ(m->getColor(), c);
    EXPECT_EQ(m->getSelectedColor(), point(0, 1, 0));
    m->setColor(c.data(), sel.data());
    EXPECT_EQ(m->getSelectedColor(), sel);
    m->setUniformColorSelected(QColor(0, 0, 255));
    EXPECT_EQ(m->getSelectedColor(), point(0, 0, 1));

    // 8-bit channels are truncated; a channel outside 0..255 gives an invalid colour.
    m->setUniformColor(QColor(10, 20, 30));
    // Because reading back truncates, a channel stored slightly under 10/255 would come out as 9.
    EXPECT_EQ(m->getUniformColor(), QColor(10, 20, 30));
    const point almost(0.999f, 0.5f, 0.0f);
    m->setColor(almost.data(), nullptr);
    // 0.999 x 255 = 254.7 gives 254 and 0.5 x 255 = 127.5 gives 127; rounding would give 255 and
    // 128.
    EXPECT_EQ(m->getUniformColor(), QColor(254, 127, 0));
    const point over(1.5f, 0, 0);
    m->setColor(over.data(), nullptr);
    // 1.5 x 255 is about 382, beyond the 8-bit range.
    EXPECT_FALSE(m->getUniformColor().isValid());
}

TEST(Marker3D, PlacementAndTransforms)
{
    auto m = makeMarker(point(1, 2, 3), 0.5f);
    EXPECT_EQ(m->getMarkerPoint(), point(1, 2, 3));
    const xform t = m->getTransformation();
    // The matrix scales by the size, then moves to the marker point: x = 1 x 0.5 + 1 = 1.5, while
    // y stays at 2.
    const point p = t * point(1, 0, 0);
    EXPECT_NEAR(p[0], 1.5f, 1e-6f);
    EXPECT_NEAR(p[1], 2.0f, 1e-6f);

    // The transform applies with its projective divide.
    xform proj;
    proj(3, 3) = 2.0;
    proj(0, 3) = 2.0;  // x + 2, then / 2
    m->applyTransform(proj);
    // w is 2 here, so (1 + 2) / 2 = 1.5, 2 / 2 = 1 and 3 / 2 = 1.5.
    EXPECT_EQ(m->getMarkerPoint(), point(1.5f, 1, 1.5f));

    const point q(4, 5, 6);
    m->setPosAndSize(q.data(), 2.0f);
    EXPECT_EQ(m->getMarkerPoint(), q);
    EXPECT_FLOAT_EQ(m->getSize(), 2.0f);
}

TEST(Marker3D, ReferenceCountingDeletesOnlyAtTheLastHolder)
{
    bool deleted = false;
    // Held by a raw pointer because the last release deletes the object; a smart pointer would
    // delete it a second time.
    Marker3D* m = new ProbeMarker(&deleted);
    EXPECT_EQ(m->sharePointer(), m);
    m->sharePointer();
    // The count starts at 0 for the creator and counts extra holders only, so two shares need
    // three releases, and the one made at count 0 deletes.
    EXPECT_EQ(m->getReferenceCount(), 2);
    m->freeSharedPointer();
    m->freeSharedPointer();
    EXPECT_FALSE(deleted);
    EXPECT_EQ(m->getReferenceCount(), 0);
    m->freeSharedPointer();
    EXPECT_TRUE(deleted);
}

TEST(Marker3D, TakesTheFirstSharedShape)
{
    // Declared before the marker, so both handlers outlive it.
    VBOHandler sphere(SPHERE, 2), other(DOUBLE_ARROW, 2);
    auto m = makeMarker();
    m->setVBO({&sphere, &other});
    EXPECT_EQ(m->getSphereShape(), &sphere);
    // An empty list clears the shape instead of keeping the previous one.
    m->setVBO({});
    EXPECT_EQ(m->getSphereShape(), nullptr);
}

// ------------------------------------------------------------------ drawing

using scenetest::fbPixel;

class MarkerDraw : public scenetest::SceneDrawTest {
protected:
    MarkerDraw() : SceneDrawTest(scenetest::WidgetSetUp::ProgramsAndShapes) {}
    QImage draw(Marker3D& m, double zoom)
    {
        // The zoom reaches the marker only through this call, so with automatic size on it sets
        // the sphere's radius for the frame.
        return unitViewFrame(VNtrf, true, [&](QOpenGLShaderProgram* p) { m.drawGeometry(p, true, zoom); });
    }
};

TEST_P(MarkerDraw, SphereAtTheMarkerInItsColourOrGreenWhenSelected)
{
    VD_REQUIRE_CONTEXT(*gl);
    const point pos(-0.5f, -0.5f, 0), blue(0, 0, 1);
    Marker3D m(pos.data(), 0.5f, blue.data(), "m", 1.0f);
    m.setVBO(*widget->getVBOS());
    // Zoom 0.1: radius 0.2 world = 20 pixels around pixel (50, 150).
    QImage img = draw(m, 0.1);
    // The view spans -1..1 over 200 pixels with rows counted from the top: x = (-0.5 + 1) x 100 =
    // 50, y = (1 + 0.5) x 100 = 150.
    EXPECT_EQ(fbPixel(img, 50, 150).blue(), 255);
    EXPECT_GT(fbPixel(img, 50 + 15, 150).blue(), 0);
    EXPECT_EQ(fbPixel(img, 50 + 25, 150), QColor(Qt::black));
    // The point mirrored through the centre stays black, which would catch a position with flipped
    // signs.
    EXPECT_EQ(fbPixel(img, 150, 50), QColor(Qt::black));

    m.showAsSelected(true);
    img = draw(m, 0.1);
    // No selected colour was set, so this is the default green.
    EXPECT_EQ(fbPixel(img, 50, 150), QColor(0, 255, 0));

    // Size 0 draws nothing.
    m.setAutoSize(false);
    // The earlier draws left the size at 0.2, so it has to be zeroed explicitly; a zero size is
    // not recomputed by the next draw.
    m.setSize(0.0f);
    img = draw(m, 0.1);
    EXPECT_EQ(fbPixel(img, 50, 150), QColor(Qt::black));
}

// Runs each MarkerDraw test once per profile, so the expected pixels must hold in both.
INSTANTIATE_TEST_SUITE_P(Profiles, MarkerDraw, testing::Values(GLProfile::Core33, GLProfile::Compat21),
                         glProfileName);
