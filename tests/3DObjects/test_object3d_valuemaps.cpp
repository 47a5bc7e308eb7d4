// Scene mesh object: value maps (signed distance to another object, re-colouring
// with limits, confidence and selection, curvature, rings from the boundary and
// neighbourhoods of points).
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "EntityConstructor.h"
#include "Object3D.h"
#include "SceneObjects.h"
#include "TestMeshes.h"

using meshkernel::Color;
using meshkernel::Mesh;
using meshkernel::point;

namespace {

using scenetest::makeObject;

// Red (t = 0) to blue (t = 1), and its reverse.
Color distanceRamp(float t) { return Color::hsv(4.0f * t, 0.7f + 0.3f * (1.0f - t), 0.7f + 0.3f * (1.0f - t)); }
Color reverseRamp(float t) { return Color::hsv(4.0f * (1.0f - t), 0.7f + 0.3f * t, 0.7f + 0.3f * t); }

void expectColor(const Color& a, const Color& b, float tol)
{
    EXPECT_NEAR(a[0], b[0], tol);
    EXPECT_NEAR(a[1], b[1], tol);
    EXPECT_NEAR(a[2], b[2], tol);
}

// The tilted plane z = x - b, as a fine grid over [-1, n + 1]^2 (spacing 0.25).
Mesh* tiltedPlane(int n, float b)
{
    const int cells = 4 * (n + 2);
    Mesh* m = testmesh::grid(cells);
    for (point& v : m->vertices) {
        v = v * 0.25f - point(1.0f, 1.0f, 0.0f);
        v[2] = v[0] - b;
    }
    return m;
}

int gridIndex(int n, int i, int j) { return j * (n + 1) + i; }

}  // namespace

// A flat grid (normals +z) against the plane z = x - b: the offset along the
// normal to the plane's nearest point is (x - b) / 2 at every vertex.
TEST(Object3DValueMaps, DistanceMapValuesAndMirroredRange)
{
    struct Case {
        int n;
        float b;
        float lo, hi;  // expected colour range
    } cases[] = {
        {5, 1.0f, -2.0f, 2.0f},  // values -0.5 .. 2.0
        {8, 6.0f, -3.0f, 3.0f},  // values -3.0 .. 1.0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        auto obj = makeObject(testmesh::grid(c.n));
        auto target = makeObject(tiltedPlane(c.n, c.b), "target");
        obj->mapDistances(target.get(), 10.0f);

        const Mesh* m = obj->getMesh();
        ASSERT_EQ(m->values.size(), m->vertices.size());
        ASSERT_EQ(m->colors.size(), m->vertices.size());
        EXPECT_TRUE(obj->hasColors);
        EXPECT_TRUE(obj->showingColors);
        EXPECT_EQ(obj->vertexFormat, VF_VNC);
        for (size_t k = 0; k < m->vertices.size(); ++k) {
            const float expected = (m->vertices[k][0] - c.b) / 2.0f;
            EXPECT_NEAR(m->values[k], expected, 1e-4f);
            expectColor(m->colors[k], distanceRamp((expected - c.lo) / (c.hi - c.lo)), 1e-3f);
        }
        // Contact is the green middle of the ramp.
        const int contact = gridIndex(c.n, int(c.b), 2);
        expectColor(m->colors[size_t(contact)], Color::hsv(2.0f, 0.85f, 0.85f), 1e-3f);
    }
}

TEST(Object3DValueMaps, DistanceMapKeepsValuesBeyondTheBound)
{
    const int n = 4;
    auto obj = makeObject(testmesh::grid(n));
    auto target = makeObject(tiltedPlane(n, 1.0f), "target");
    Mesh* m = obj->getMesh();
    m->values.assign(m->vertices.size(), 42.0f);
    // Only the column x = 1 has a target vertex within 0.3.
    obj->mapDistances(target.get(), 0.3f);
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const size_t k = size_t(gridIndex(n, i, j));
            const float expected = i == 1 ? 0.0f : 42.0f;
            EXPECT_NEAR(m->values[k], expected, 1e-4f);
            // The kept values take part in the range (-42, 42).
            expectColor(m->colors[k], distanceRamp((expected + 42.0f) / 84.0f), 1e-3f);
        }
}

TEST(Object3DValueMaps, DistanceMapAgainstIdenticalCopyIsGreen)
{
    EntityConstructor ec;
    Mesh* a = ec.make_sphere_subdiv(20, 2);
    Mesh* b = testmesh::make(a->vertices, a->faces);
    auto obj = makeObject(a);
    auto copy = makeObject(b, "copy");
    obj->mapDistances(copy.get(), 10.0f);
    for (const Color& c : obj->getMesh()->colors) {
        ASSERT_TRUE(std::isfinite(c[0]) && std::isfinite(c[1]) && std::isfinite(c[2]));
        expectColor(c, Color::hsv(2.0f, 0.85f, 0.85f), 1e-3f);
    }
}

TEST(Object3DValueMaps, RemapDistancesWithLimits)
{
    const std::vector<float> values = {-2.0f, -1.0f, 1.0f, 1.5f};
    struct Case {
        const char* what;
        float upper, lower;
        bool mirrored;
        std::vector<Color> expected;
    } cases[] = {
        {"bands", 1.0f, -1.0f, false,
         {reverseRamp(0.0f), reverseRamp(0.5f), reverseRamp(0.5f), reverseRamp(1.0f)}},
        {"mirrored (-3, 3)", 2.0f, -3.0f, true,
         {reverseRamp(1.0f / 6.0f), reverseRamp(2.0f / 6.0f), reverseRamp(4.0f / 6.0f), reverseRamp(4.5f / 6.0f)}},
        {"mirrored (-4, 4)", 4.0f, -1.0f, true,
         {reverseRamp(2.0f / 8.0f), reverseRamp(3.0f / 8.0f), reverseRamp(5.0f / 8.0f), reverseRamp(5.5f / 8.0f)}},
        // Equal limits: one value, no spread; the map must still give colours.
        {"mirrored, empty range", 0.0f, 0.0f, true,
         {reverseRamp(0.5f), reverseRamp(0.5f), reverseRamp(0.5f), reverseRamp(0.5f)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto obj = makeObject(testmesh::grid(1));
        obj->getMesh()->values = values;
        obj->remapDistances(c.upper, c.lower, c.mirrored);
        EXPECT_TRUE(obj->hasColors);
        EXPECT_FALSE(obj->showingColors);  // left as it was
        const Mesh* m = obj->getMesh();
        ASSERT_EQ(m->colors.size(), 4u);
        for (size_t k = 0; k < 4; ++k) expectColor(m->colors[k], c.expected[k], 1e-4f);
    }

    // Without stored values nothing happens.
    auto bare = makeObject(testmesh::grid(1));
    bare->remapDistances(1.0f, -1.0f, false);
    EXPECT_FALSE(bare->hasColors);
    EXPECT_TRUE(bare->getMesh()->colors.empty());
}

TEST(Object3DValueMaps, ConfidenceAndSelection)
{
    auto obj = makeObject(testmesh::grid(1));
    Mesh* m = obj->getMesh();
    m->selectionVertices = {true, false, false, true};
    obj->mapConfidence(true);
    EXPECT_TRUE(obj->showingColors);
    ASSERT_EQ(m->colors.size(), 4u);
    const Color sel(1.0f, 0.67f, 0.78f), unsel(1.0f, 1.0f, 0.941f);
    expectColor(m->colors[0], sel, 0.0f);
    expectColor(m->colors[1], unsel, 0.0f);
    expectColor(m->colors[2], unsel, 0.0f);
    expectColor(m->colors[3], sel, 0.0f);

    // f = 1 - confidence / (max - min), neither shifted nor clamped.
    m->confidences = {1.0f, 2.0f, 3.0f, 4.0f};
    obj->mapConfidence(false);
    for (size_t k = 0; k < 4; ++k) {
        const float f = 1.0f - m->confidences[k] / 3.0f;
        expectColor(m->colors[k], Color::hsv(4.0f * (1.0f - f), 0.7f + 0.3f * f, 0.7f + 0.3f * f), 1e-5f);
    }

    // Equal confidences, or none at all: one finite colour everywhere.
    for (const std::vector<float>& conf : {std::vector<float>(4, 0.5f), std::vector<float>{}}) {
        m->confidences = conf;
        obj->mapConfidence(false);
        for (const Color& c : m->colors) {
            ASSERT_TRUE(std::isfinite(c[0]) && std::isfinite(c[1]) && std::isfinite(c[2]));
            expectColor(c, m->colors[0], 0.0f);
        }
    }
}

TEST(Object3DValueMaps, CurvatureMapOnSphereIsUniform)
{
    // With scale factor 10 the scale becomes the radius: on a sphere the
    // saturation is atan(1) * 2 / pi = 0.5 at hue 0, whatever the radius.
    struct Case {
        float radius;
        float smoothing;
    } cases[] = {{5.0f, 0.0f}, {0.5f, 0.0f}, {5.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius + c.smoothing);
        EntityConstructor ec;
        Mesh* s = ec.make_sphere_subdiv(20, 4);
        for (point& v : s->vertices) v = v * c.radius;
        auto obj = makeObject(s);
        obj->mapCurvature(true, 10.0f, c.smoothing);
        EXPECT_TRUE(obj->hasColors);
        EXPECT_TRUE(obj->showingColors);
        const Mesh* m = obj->getMesh();
        ASSERT_EQ(m->colors.size(), m->vertices.size());
        for (const Color& col : m->colors) expectColor(col, Color(1.0f, 0.5f, 0.5f), 0.03f);
    }

    EntityConstructor ec;
    auto obj = makeObject(ec.make_sphere_subdiv(20, 2));
    obj->mapCurvature(true, 1.0f, 0.0f);
    obj->mapCurvature(false, 1.0f, 0.0f);
    EXPECT_FALSE(obj->hasColors);
    EXPECT_FALSE(obj->showingColors);
    EXPECT_TRUE(obj->getMesh()->colors.empty());
    EXPECT_TRUE(obj->getMesh()->principalCurv1.empty());
    EXPECT_EQ(obj->vertexFormat, VF_VN);
    // The curvatures come back when asked for again.
    obj->getMesh()->need_curvatures();
    EXPECT_EQ(obj->getMesh()->principalCurv1.size(), obj->getMesh()->vertices.size());
}

TEST(Object3DValueMaps, DistanceToBoundsInRings)
{
    const int n = 10;
    auto obj = makeObject(testmesh::grid(n));
    obj->mapDistanceToBounds(3);
    const Mesh* m = obj->getMesh();
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            SCOPED_TRACE(gridIndex(n, i, j));
            const int ring = std::min({i, j, n - i, n - j, 4});
            const float x = float(ring) / 4.0f;
            expectColor(m->colors[size_t(gridIndex(n, i, j))], Color(1.0f, x, x), 1e-6f);
        }

    // A negative ring count behaves as 0: boundary red, the rest white.
    obj->mapDistanceToBounds(-2);
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const bool boundary = std::min({i, j, n - i, n - j}) == 0;
            expectColor(m->colors[size_t(gridIndex(n, i, j))],
                        boundary ? Color(1.0f, 0.0f, 0.0f) : Color(1.0f, 1.0f, 1.0f), 0.0f);
        }
}

TEST(Object3DValueMaps, PointsAroundMarkOnlyTheirVertices)
{
    const int n = 10;
    auto obj = makeObject(testmesh::grid(n));
    obj->mapDistanceToBounds(3);  // leaves ring numbers (some 1) in the flags
    const std::vector<Color> before = obj->getMesh()->colors;

    // Nothing listed (or a radius of 0): nothing turns red.
    obj->mapPointsAround({});
    obj->mapPointsAround({{point(5, 5, 0), 0.0f}});
    EXPECT_EQ(obj->getMesh()->colors, before);

    obj->mapPointsAround({{point(5, 5, 0), 1.5f}, {point(2, 8, 0), 0.5f}});
    const Mesh* m = obj->getMesh();
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const size_t k = size_t(gridIndex(n, i, j));
            const bool near = (std::abs(i - 5) <= 1 && std::abs(j - 5) <= 1) || (i == 2 && j == 8);
            if (near) {
                expectColor(m->colors[k], Color(1.0f, 0.0f, 0.0f), 0.0f);
                EXPECT_EQ(m->flags[k], 1u);
            } else {
                expectColor(m->colors[k], before[k], 0.0f);
            }
        }
}
