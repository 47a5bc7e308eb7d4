// The catalogue parts: expander screws (collision sub-boxes, the distalizer
// quarter turn, handler points, side choice, joined connector), the S6604
// tubes, glyphs, hook path and order plate, the TAD and scan-body parts and
// the face-mask parts.
#include <gtest/gtest.h>

#include <QByteArray>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "PartChecks.h"
#include "PartTables.h"
#include "QuarnelConstructor.h"
#include "QuarnelFaceMaskConstructor.h"
#include "QuarnelTadsConstructor.h"

using namespace partchecks;
using SubBoxes = QuarnelConstructor::SubBoxes;

namespace {

// Each coordinate may differ by up to and including tol, so a tol of 0 asks for exact equality.
// The checks are non-fatal: a wrong x still lets y and z be reported, and the calling test goes
// on.
void expectPoint(const point& p, float x, float y, float z, float tol)
{
    EXPECT_NEAR(p[0], x, tol);
    EXPECT_NEAR(p[1], y, tol);
    EXPECT_NEAR(p[2], z, tol);
}

}  // namespace

// A sub-box is a pair of centre and half sizes. Because half sizes are stored, adding the margin
// once already moves both faces out by it: margin 0.5 takes y from 0.7 to 1.2 and z from 3.2 to
// 3.7, while x stays 3.9. Adding it twice would give 1.7 and fail.
TEST(ExpanderSubBoxes, MarginGrowsOnlyTheConnectorBoxOnceOnEachSide)
{
    QuarnelConstructor library;
    const SubBoxes zero = library.getCollisionSubBoxesK3282_08D(0.0f);
    const SubBoxes half = library.getCollisionSubBoxesK3282_08D(0.5f);
    // The counts are asserted, not just expected, because the lines below index up to box 2 and
    // must not run on a shorter list.
    ASSERT_EQ(zero.size(), 3u);
    ASSERT_EQ(half.size(), 3u);
    expectPoint(zero[2].first, 0, 2.35f, 0, 0);
    expectPoint(zero[2].second, 3.9f, 0.7f, 3.2f, 0);
    expectPoint(half[2].second, 3.9f, 1.2f, 3.7f, 1e-6f);
    // The first two boxes must be bit for bit the same with and without a margin, hence the exact
    // comparison.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(zero[size_t(i)].first, half[size_t(i)].first);
        EXPECT_EQ(zero[size_t(i)].second, half[size_t(i)].second);
    }
    expectPoint(zero[0].second, 5.25f, 2.32f, 3, 0);
    expectPoint(zero[1].second, 6, 1, 2.9f, 0);
    // Other families grow their connector box the same way.
    expectPoint(library.getCollisionSubBoxesK3158D11(1.0f)[2].second, 6, 1.9f, 5.25f, 1e-6f);
    // In this family the connector box is at index 3, not 2. The expected y and z already contain
    // the margin of 1, so 2.16794 stands for a half size of 1.16794 without it.
    expectPoint(library.getCollisionSubBoxesK4465_13D(1.0f)[3].second, 6.65f, 2.16794f, 1.682495f, 1e-6f);
    EXPECT_EQ(library.getCollisionSubBoxesK3164_11D(0)[3].second[0], 5.3f);
}

// These getters take a margin like the others but return the same boxes whatever it is. The test
// calls each one with 0 and with 2.5, a margin large enough that any use of it would show in the
// exact comparison.
TEST(ExpanderSubBoxes, FamiliesThatIgnoreTheMargin)
{
    QuarnelConstructor q;
    using Getter = SubBoxes (QuarnelConstructor::*)(float);
    // Pointers to member functions let one loop run over all the getters; they share a signature
    // and are called on q through (q.*g).
    const Getter getters[] = {&QuarnelConstructor::getCollisionSubBoxesK3349_10D,
                              &QuarnelConstructor::getCollisionSubBoxesK3349_14D,
                              &QuarnelConstructor::getCollisionSubBoxesK3349_18D,
                              &QuarnelConstructor::getCollisionSubBoxesK3349_10D_4p,
                              &QuarnelConstructor::getCollisionSubBoxesK3349_14D_4p,
                              &QuarnelConstructor::getCollisionSubBoxesK3349_18D_4p,
                              &QuarnelConstructor::getCollisionSubBoxesK5541_06D,
                              &QuarnelConstructor::getCollisionSubBoxesK5541_09D,
                              &QuarnelConstructor::getCollisionSubBoxesK5537_6D};
    for (Getter g : getters) {
        const SubBoxes a = (q.*g)(0.0f), b = (q.*g)(2.5f);
        ASSERT_EQ(a.size(), b.size());
        // An empty list would make the loop below pass without comparing anything.
        ASSERT_FALSE(a.empty());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].first, b[i].first);
            EXPECT_EQ(a[i].second, b[i].second);
        }
    }
    // The K3349 end box sits at L - 0.75.
    EXPECT_FLOAT_EQ(q.getCollisionSubBoxesK3349_18D_4p(0)[2].first[0], 8.2f - 0.75f);
    EXPECT_EQ(q.getCollisionSubBoxesK5537_6D(1).size(), 1u);
}

// With the flag set, the boxes are returned for the body after a quarter turn about Y. The test
// first checks two known centres, then compares every centre of eight getters with what
// applyQuarterTurnY makes of the unturned one.
TEST(ExpanderTurn, SubBoxCentresMoveAsTheBodyMovesAndHalfSizesStay)
{
    QuarnelConstructor q;
    const SubBoxes flat = q.getCollisionSubBoxesK5726_06D(0.3f, false);
    const SubBoxes turned = q.getCollisionSubBoxesK5726_06D(0.3f, true);
    ASSERT_EQ(turned.size(), 3u);
    // The half sizes are not swapped between x and z for the turned body; they come back exactly
    // as for the unturned one, margin included.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(turned[i].second, flat[i].second);
    // The tiny x belongs to the expected value: the tolerance of 1e-7 is smaller than 2.26e-6, so
    // an ideal quarter turn giving x = 0 would fail here. It grows with the distance from the
    // axis: 2.26e-6 / 0.615 and 2.94e-6 / 0.8 are both about 3.7e-6.
    expectPoint(turned[1].first, 2.26e-6f, 0, -0.615f, 1e-7f);
    expectPoint(q.getCollisionSubBoxesK5726_09D(0, true)[1].first, 2.94e-6f, 0, -0.8f, 1e-7f);

    // Each centre goes where the turned body takes the same point.
    using Getter = SubBoxes (QuarnelConstructor::*)(float, bool);
    const Getter getters[] = {&QuarnelConstructor::getCollisionSubBoxesK5726_06D, &QuarnelConstructor::getCollisionSubBoxesK5726_09D,
                              &QuarnelConstructor::getCollisionSubBoxesK5718_06D, &QuarnelConstructor::getCollisionSubBoxesK5718_09D,
                              &QuarnelConstructor::getCollisionSubBoxesK5743_06D, &QuarnelConstructor::getCollisionSubBoxesK5743_09D,
                              &QuarnelConstructor::getCollisionSubBoxesK5739_06D, &QuarnelConstructor::getCollisionSubBoxesK5739_09D};
    for (Getter g : getters) {
        const SubBoxes f = (q.*g)(0, false), t = (q.*g)(0, true);
        ASSERT_EQ(f.size(), t.size());
        // The centres go into a mesh as bare vertices, without faces or normals, so that the
        // library's own turn can be applied to them. Box i stays vertex i, which the comparison
        // below relies on.
        Mesh centres;
        for (const auto& b : f) centres.vertices.push_back(b.first);
        partlibrary::applyQuarterTurnY(&centres);
        for (size_t i = 0; i < f.size(); ++i)
            for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(t[i].first[k], centres.vertices[i][k]);
    }
}

// Vertex i and normal i of a handler mesh describe one handler point, and the index tells which
// corner it is. Changing the order of either list alone would pair points with the wrong
// directions.
TEST(ExpanderHandlers, PointsAndNormalsInInterfaceOrder)
{
    QuarnelConstructor q;
    MeshPtr k3282(q.K3282_handlers());
    ASSERT_EQ(k3282->vertices.size(), 4u);
    // Handler meshes carry points and normals only, so nothing that needs a surface can be
    // computed from them.
    EXPECT_TRUE(k3282->faces.empty());
    const point points[4] = {point(-3.2f, 2.35f, 3.2f), point(3.2f, 2.35f, 3.2f), point(-3.2f, 2.35f, -3.2f),
                             point(3.2f, 2.35f, -3.2f)};
    // In this layout the normals follow the sign of z: points 0 and 1 at z = 3.2 look along +z,
    // points 2 and 3 at z = -3.2 along -z. The K3158 layout below uses the x axis, with the signs
    // +, -, -, +.
    const point zNormals[4] = {point(0, 0, 1), point(0, 0, 1), point(0, 0, -1), point(0, 0, -1)};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(k3282->vertices[i], points[i]);
        EXPECT_EQ(k3282->normals[i], zNormals[i]);
    }
    MeshPtr k3158(q.K3158_handlers());
    const point xNormals[4] = {point(1, 0, 0), point(-1, 0, 0), point(-1, 0, 0), point(1, 0, 0)};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(k3158->normals[i], xNormals[i]);
    expectPoint(k3158->vertices[3], 4.95f, 0.3f, -4.3f, 0);

    // Turned: the second layout turned about Y; index i keeps its corner.
    MeshPtr turned(q.K5726_06D_handlers(true));
    ASSERT_EQ(turned->vertices.size(), 4u);
    ASSERT_EQ(turned->normals.size(), 4u);
    // The corners come in the same order as for K3282: negative x then positive x at positive z,
    // then the same at negative z. The tolerance of 1e-4 leaves room for the rounding of the turn,
    // about 5.69 * 3.7e-6 = 2e-5.
    const float p[4][3] = {{-4.3f, 0.8f, 5.69f}, {4.3f, 0.8f, 5.69f}, {-4.3f, 0.8f, -5.69f}, {4.3f, 0.8f, -5.69f}};
    const float n[4][3] = {{0, 0, -1}, {0, 0, 1}, {0, 0, 1}, {0, 0, -1}};
    for (size_t i = 0; i < 4; ++i) {
        expectPoint(turned->vertices[i], p[i][0], p[i][1], p[i][2], 1e-4f);
        expectPoint(turned->normals[i], n[i][0], n[i][1], n[i][2], 1e-4f);
    }

    // Two-point families.
    MeshPtr k3177(q.K3177_handlers());
    ASSERT_EQ(k3177->vertices.size(), 2u);
    ASSERT_EQ(k3177->normals.size(), 2u);
    expectPoint(k3177->vertices[0], -5.75f, 0, -2.65f, 0);
    expectPoint(k3177->normals[0], -1, 0, 0, 0);
    MeshPtr k5537(q.K5537_6D_handlers());
    expectPoint(k5537->vertices[1], 5.79f, 1.39f, 0.03f, 0);
    // The direction of a normal differs between families: this point at x = 5.79 has one pointing
    // back towards x = 0, while K3177's point 0 at x = -5.75 has one pointing away from it.
    expectPoint(k5537->normals[1], -1, 0, 0, 0);
}

// The screws whose sub-boxes are the middle of the body and the body over its
// full length: beyond the middle, the body is no more than its full-length box.
// Their arms leave the handler points past the middle, outside that box, so
// nothing of the body may lie there across their way.
TEST(ExpanderParts, BeyondItsMiddleABodyKeepsToItsFullLengthBox)
{
    QuarnelConstructor q;
    using Body = std::function<Mesh*()>;
    using Boxes = std::function<SubBoxes()>;
    // The body and box getters are wrapped in std::function because some take a turn flag and some
    // do not; the loop can then call them all without arguments.
    struct Screw {
        const char* name;
        Body body;
        Boxes boxes;
    };
// The macro also turns the getter's name into the text shown on failure. The lambdas hold q by
// reference, so q has to outlive the table. The boxes are taken without margin, so that no growth
// hides a body that is too large.
#define VD_SCREW(B, S) Screw{#B, [&q] { return q.B(); }, [&q] { return q.S(0.0f); }}
// Body and boxes must get the same turn flag, or a body would be measured against boxes lying in
// another direction.
#define VD_TURNABLE(B, S) Screw{#B, [&q] { return q.B(false); }, [&q] { return q.S(0.0f, false); }}
    const Screw screws[] = {
        VD_SCREW(K3282_08D, getCollisionSubBoxesK3282_08D), VD_SCREW(K3282_10D, getCollisionSubBoxesK3282_10D),
        VD_SCREW(K3282_12D, getCollisionSubBoxesK3282_12D),
        VD_SCREW(K3282_08D_5p, getCollisionSubBoxesK3282_08D_5p),
        VD_SCREW(K3282_10D_5p, getCollisionSubBoxesK3282_10D_5p),
        VD_SCREW(K3282_12D_5p, getCollisionSubBoxesK3282_12D_5p),
        VD_SCREW(K3296_08D, getCollisionSubBoxesK3296_08D), VD_SCREW(K3296_10D, getCollisionSubBoxesK3296_10D),
        VD_SCREW(K3296_12D, getCollisionSubBoxesK3296_12D), VD_SCREW(K3158_08D, getCollisionSubBoxesK3158_08D),
        VD_SCREW(K3158_09D, getCollisionSubBoxesK3158_09D), VD_SCREW(K3158_11D, getCollisionSubBoxesK3158_11D),
        VD_SCREW(K3158_13D, getCollisionSubBoxesK3158_13D), VD_SCREW(K3158D08, getCollisionSubBoxesK3158D08),
        VD_SCREW(K3158D09, getCollisionSubBoxesK3158D09), VD_SCREW(K3158D11, getCollisionSubBoxesK3158D11),
        VD_SCREW(K3158D13, getCollisionSubBoxesK3158D13),
        VD_TURNABLE(K5726_06D, getCollisionSubBoxesK5726_06D), VD_TURNABLE(K5726_09D, getCollisionSubBoxesK5726_09D),
        VD_TURNABLE(K5718_06D, getCollisionSubBoxesK5718_06D), VD_TURNABLE(K5718_09D, getCollisionSubBoxesK5718_09D),
        VD_TURNABLE(K5743_06D, getCollisionSubBoxesK5743_06D), VD_TURNABLE(K5743_09D, getCollisionSubBoxesK5743_09D),
        VD_TURNABLE(K5739_06D, getCollisionSubBoxesK5739_06D), VD_TURNABLE(K5739_09D, getCollisionSubBoxesK5739_09D),
    };
#undef VD_SCREW
#undef VD_TURNABLE
    // The tolerance lies just above the rounding of 0.025, so a rounded extent passes with 0.005
    // to spare.
    constexpr float tolerance = 0.03f;  // the catalogue rounds some extents by 0.025
    for (const Screw& s : screws) {
        SCOPED_TRACE(s.name);
        MeshPtr body(s.body());
        const SubBoxes boxes = s.boxes();
        ASSERT_GE(boxes.size(), 2u);
        // The check depends on the order of the boxes: index 0 has to be the middle of the body
        // and index 1 the box over its full length. Further boxes, such as the connector's, are
        // not looked at.
        const point &middle = boxes[0].first, &middleHalf = boxes[0].second;
        const point &along = boxes[1].first, &alongHalf = boxes[1].second;
        int outside = 0;
        point worst(0, 0, 0);
        for (const point& v : body->vertices) {
            // Only x decides whether a vertex belongs to the middle. For K3282_08D the half
            // lengths are 5.25 and 6: a vertex 5.2 from the centre in x is skipped whatever its y
            // and z, while one at 5.5 must lie within 1.03 in y and 2.93 in z of the second box's
            // centre.
            if (std::fabs(v[0] - middle[0]) <= middleHalf[0] + tolerance) continue;
            bool in = true;
            for (int k = 0; k < 3; ++k) in = in && std::fabs(v[k] - along[k]) <= alongHalf[k] + tolerance;
            // The count rises only for a vertex outside the box, and the post-increment makes the
            // condition true just for the first of them. So worst holds the first such vertex in
            // mesh order, not the furthest one.
            if (!in && outside++ == 0) worst = v;
        }
        EXPECT_EQ(outside, 0) << "first at " << worst[0] << " " << worst[1] << " " << worst[2];
    }
}

// The connector becomes part of the appliance, yet only the collision boxes
// stop the screw at the palate: where the catalogue's extents let the
// connector keep within its boxes (without margin), nothing of it (vertex or
// face centre) lies outside them, while it keeps those extents. A block
// filling the extents has top corners outside every box: on a palate sloping
// down past the boxes, the corners went into it.
TEST(ExpanderParts, AConnectorKeepsWithinItsCollisionBoxes)
{
    QuarnelConstructor q;
    struct Connector {
        const char* name;
        std::function<Mesh*()> connector;
        std::function<SubBoxes()> boxes;
    };
// Connectors without a length in their name are checked against the boxes of one screw of their
// family, again with margin 0, since a margin would let a connector stick out unnoticed.
#define VD_CONNECTOR(C, S) Connector{#C, [&q] { return q.C(); }, [&q] { return q.S(0.0f); }}
    const Connector connectors[] = {
        VD_CONNECTOR(K3282_supp, getCollisionSubBoxesK3282_08D),
        VD_CONNECTOR(K3282_supp_5p, getCollisionSubBoxesK3282_08D_5p),
        VD_CONNECTOR(K3296_supp, getCollisionSubBoxesK3296_08D),
        VD_CONNECTOR(K3349_10D_supp, getCollisionSubBoxesK3349_10D),
        VD_CONNECTOR(K3349_14D_supp, getCollisionSubBoxesK3349_14D),
        VD_CONNECTOR(K3349_18D_supp, getCollisionSubBoxesK3349_18D),
        VD_CONNECTOR(K3349_10D_supp_4p, getCollisionSubBoxesK3349_10D_4p),
        VD_CONNECTOR(K3349_14D_supp_4p, getCollisionSubBoxesK3349_14D_4p),
        VD_CONNECTOR(K3349_18D_supp_4p, getCollisionSubBoxesK3349_18D_4p),
    };
#undef VD_CONNECTOR
    // The catalogue's extents, as the stand-ins keep them (x, y, z: low, high).
    const std::map<std::string, std::array<float, 6>> kept = {
        {"K3349_14D_supp", {-6.7f, 6.7f, -4.501f, 3.6f, -4.501f, 4.5f}},
        {"K3349_18D_supp_4p", {-8.2f, 8.2f, -4.5f, 3.6f, -4.5f, 4.5f}},
    };
    constexpr float tolerance = 0.03f;  // the catalogue rounds some extents by 0.025
    for (const Connector& c : connectors) {
        SCOPED_TRACE(c.name);
        MeshPtr m(c.connector());
        ASSERT_FALSE(m->faces.empty());
        const SubBoxes boxes = c.boxes();
        // A point counts as inside when a single box holds all three of its coordinates; fitting
        // one box in x and another in y is not enough.
        const auto within = [&](const point& p) {
            for (const auto& [centre, half] : boxes) {
                bool in = true;
                for (int k = 0; k < 3; ++k) in = in && std::fabs(p[k] - centre[k]) <= half[k] + tolerance;
                if (in) return true;
            }
            return false;
        };
        // Vertices alone would miss a face that bridges two boxes: its corners can each lie in a
        // box while its middle hangs between them. One centre per face is added to catch this.
        std::vector<point> samples = m->vertices;
        for (const auto& f : m->faces)
            samples.push_back((m->vertices[size_t(f[0])] + m->vertices[size_t(f[1])] + m->vertices[size_t(f[2])]) / 3.0f);
        int outside = 0;
        point first(0, 0, 0);
        for (const point& p : samples)
            if (!within(p) && outside++ == 0) first = p;
        EXPECT_EQ(outside, 0) << "first at " << first[0] << " " << first[1] << " " << first[2];
        // Only connectors listed in kept have their extents checked as well. Without that, a
        // connector could pass the box test simply by being made smaller.
        if (const auto e = kept.find(c.name); e != kept.end()) {
            const Extents x = extents(*m);
            for (int k = 0; k < 3; ++k) {
                // The six numbers are stored as low and high for each axis in turn, so axis k
                // reads entries 2k and 2k + 1: y (k = 1) of K3349_14D_supp is -4.501 to 3.6.
                EXPECT_NEAR(x.lo[k], e->second[size_t(2 * k)], 1e-3f) << k;
                EXPECT_NEAR(x.hi[k], e->second[size_t(2 * k + 1)], 1e-3f) << k;
            }
        }
    }
}

// The argument picks the side: true gives the left part, false its mirror image. The vertices keep
// their order, so the two can be compared index by index.
TEST(ExpanderParts, SideChoiceReflectsAcrossXZeroWithPositiveVolume)
{
    QuarnelConstructor q;
    for (auto getter : {&QuarnelConstructor::K5537_6D, &QuarnelConstructor::K5537_6D_supp, &QuarnelConstructor::K5537_6D_supports}) {
        MeshPtr left((q.*getter)(true)), right((q.*getter)(false));
        ASSERT_EQ(left->vertices.size(), right->vertices.size());
        for (size_t i = 0; i < left->vertices.size(); ++i) {
            // Negating x is exact in floating point, so no tolerance is needed; a vertex at x = 0
            // becomes -0, which still compares equal.
            EXPECT_EQ(right->vertices[i][0], -left->vertices[i][0]);
            EXPECT_EQ(right->vertices[i][1], left->vertices[i][1]);
            EXPECT_EQ(right->vertices[i][2], left->vertices[i][2]);
        }
        // A reflection turns every triangle inside out, so the corner order has to be reversed as
        // well: 0 1 2 becomes 2 1 0. Otherwise the normals would point inwards and the enclosed
        // volume would be negative.
        for (size_t f = 0; f < left->faces.size(); ++f)
            EXPECT_EQ(right->faces[f], Mesh::Face(left->faces[f][2], left->faces[f][1], left->faces[f][0]));
        EXPECT_TRUE(isClosedSolid(*right));
    }
    // The handler points and the sub-box do not depend on the side.
    EXPECT_EQ(MeshPtr(q.K5537_6D_handlers())->vertices.size(), 2u);
}

// The joined connector is the negative half followed by the positive half, with vertices, normals
// and faces appended in the same order. Nothing is merged or reordered, so the counts simply add
// up.
TEST(ExpanderParts, JoinedConnectorKeepsBothHalvesInOrder)
{
    QuarnelConstructor q;
    MeshPtr neg(q.K3282_supp_YNeg()), pos(q.K3282_supp_YPos()), joined(q.K3282_supp());
    const size_t n = neg->vertices.size();
    ASSERT_EQ(joined->vertices.size(), n + pos->vertices.size());
    ASSERT_EQ(joined->faces.size(), neg->faces.size() + pos->faces.size());
    ASSERT_EQ(joined->normals.size(), joined->vertices.size());
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(joined->vertices[i], neg->vertices[i]);
    for (size_t i = 0; i < pos->vertices.size(); ++i) {
        EXPECT_EQ(joined->vertices[n + i], pos->vertices[i]);
        EXPECT_EQ(joined->normals[n + i], pos->normals[i]);
    }
    // Faces of the second half must be shifted by the vertex count of the first: with n = 100, a
    // face 5 6 7 becomes 105 106 107. The last face is a good probe, since it comes from the
    // second half.
    const Mesh::Face last = pos->faces.back();
    EXPECT_EQ(joined->faces.back(), Mesh::Face(last[0] + int(n), last[1] + int(n), last[2] + int(n)));
    // Despite the names, the halves are separated along x: one lies wholly below x = 0 and the
    // other wholly above. They do not touch, so the joined mesh consists of separate closed parts.
    EXPECT_LT(extents(*neg).hi[0], 0.0f);
    EXPECT_GT(extents(*pos).lo[0], 0.0f);
    EXPECT_TRUE(isClosedSolid(*joined));
}

TEST(Tubes, TheThirteenIsTheTwelveReflectedAcrossXZero)
{
    QuarnelConstructor q;
    MeshPtr t12(q.S6604_12()), t13(q.S6604_13()), c12(q.S6604_12_cut()), c13(q.S6604_13_cut());
    for (auto [a, b] : {std::pair{t12.get(), t13.get()}, std::pair{c12.get(), c13.get()}}) {
        ASSERT_EQ(a->vertices.size(), b->vertices.size());
        for (size_t i = 0; i < a->vertices.size(); ++i) {
            // The tolerance on x and y allows for rounding in the turn about z; z takes no part in
            // it and has to match exactly.
            EXPECT_NEAR(b->vertices[i][0], -a->vertices[i][0], 1e-6);
            EXPECT_NEAR(b->vertices[i][1], a->vertices[i][1], 1e-6);
            EXPECT_EQ(b->vertices[i][2], a->vertices[i][2]);
        }
        // The winding is flipped here by swapping the last two corners, 0 1 2 to 0 2 1. That gives
        // the same orientation as the full reversal used for K5537_6D, but starts at another
        // corner, so the two are not interchangeable in an exact comparison.
        for (size_t f = 0; f < a->faces.size(); ++f)
            EXPECT_EQ(b->faces[f], Mesh::Face(a->faces[f][0], a->faces[f][2], a->faces[f][1]));
        EXPECT_TRUE(isClosedSolid(*a));
        EXPECT_TRUE(isClosedSolid(*b));
        EXPECT_EQ(a->getXrefX(), point(1, 0, 0));
    }
    // The turn carries the stored extents (x -0.950..2.625, y -0.724..2.127)
    // to x -2.127..0.724, y -0.950..2.625.
    const Extents e = extents(*t12);
    // The turn maps (x, y) to (-y, x): the stored y maximum 2.127 becomes the x minimum -2.127,
    // and the stored x maximum 2.625 becomes the y maximum.
    expectPoint(e.lo, -2.127f, -0.950f, -2.750f, 1e-5f);
    expectPoint(e.hi, 0.724f, 2.625f, 2.750f, 1e-5f);
    const Extents c = extents(*c13);
    // This is the cut body of the 13, so its x range is that of the 12 negated and swapped:
    // -2.129..0.979 becomes -0.979..2.129. In z it reaches 0.1 further than the tube at each end.
    expectPoint(c.lo, -0.979f, -1.050f, -2.850f, 1e-5f);
    expectPoint(c.hi, 2.129f, 1.050f, 2.850f, 1e-5f);
}

// The hook is a path, not a solid: an ordered list of points with y = 0 and neither faces nor
// normals. The first and last points are checked exactly, which also fixes the direction of the
// path.
TEST(HookPathAndPlate, HookPathIsTwelvePointsInTheXZPlane)
{
    QuarnelConstructor q;
    MeshPtr hook(q.DelaireHook());
    ASSERT_EQ(hook->vertices.size(), 12u);
    EXPECT_TRUE(hook->faces.empty());
    EXPECT_TRUE(hook->normals.empty());
    for (const point& p : hook->vertices) EXPECT_EQ(p[1], 0.0f);
    expectPoint(hook->vertices[0], -1.66919f, 0, -0.672192f, 0);
    expectPoint(hook->vertices[11], 1.12141f, 0, -2.64815f, 0);

    MeshPtr plate(q.pyrelleModel());
    EXPECT_TRUE(isClosedSolid(*plate));
    const Extents e = extents(*plate);
    expectPoint(e.lo, -1.065f, -0.748f, -1.311f, 1e-5f);
    expectPoint(e.hi, 1.598f, 0.751f, 1.302f, 1e-5f);
}

TEST(Glyphs, CodesWithAndWithoutAGlyph)
{
    QuarnelConstructor q;
    // A null result means that there is no glyph, so callers have to test for it; the space (32)
    // is such a code. 126 and 127 lie just past the last plain glyph, 125, and 8481 and 9889 sit
    // next to codes that do have one, so a lookup off by one would show.
    for (int code : {0, 9, 13, 32, 126, 127, 160, 1000, 8481, 9889, -1})
        EXPECT_EQ(q.charModel(code), nullptr) << code;
    // The braces are drawn as square brackets.
    EXPECT_TRUE(sameMesh(*MeshPtr(q.charModel(123)), *MeshPtr(q.charModel(91))));
    EXPECT_TRUE(sameMesh(*MeshPtr(q.charModel(125)), *MeshPtr(q.charModel(93))));

    std::vector<int> codes = {8482, 9888};
    for (int c = 33; c <= 125; ++c) codes.push_back(c);
    // Glyphs whose extents the catalogue gives lie where it says; the others
    // are centred about x = 0.
    const std::set<int> given = {'H', 'I', '.', 'g', 'W', 'M', 8482, 9888};
    for (int code : codes) {
        MeshPtr g(q.charModel(code));
        ASSERT_TRUE(g) << code;
        EXPECT_TRUE(isClosedSolid(*g)) << code;
        const Extents e = extents(*g);
        // Glyphs lie in y from -0.75 to 0, with the front on y = 0. The warning sign 9888 is left
        // out of the upper check, as it reaches 0.010.
        EXPECT_EQ(e.lo[1], -0.75f) << code;
        if (code != 9888) {
            EXPECT_EQ(e.hi[1], 0.0f) << code;
        }
        // The full stop shows why given glyphs are skipped: its x runs from -0.184 to 0.180, which
        // adds up to -0.004, far more than the 1e-5 allowed.
        if (!given.count(code)) {
            EXPECT_NEAR(e.lo[0] + e.hi[0], 0.0f, 1e-5) << code;
        }
    }
    // Capitals stand on the base line and reach the cap height; curves
    // overshoot both a little, nothing hangs below.
    for (int code = 'A'; code <= 'Z'; ++code) {
        const Extents e = extents(*MeshPtr(q.charModel(code)));
        const bool curved = std::string("CGOQSU").find(char(code)) != std::string::npos;
        EXPECT_LE(e.lo[2], -1.241f + 1e-4f) << char(code);
        // Straight capitals must end at -1.241 on both counts, while the curved ones may go down
        // to -1.282, an overshoot of 0.041. At the top, the looser limit of 1.282 applies to every
        // capital.
        EXPECT_GE(e.lo[2], (curved ? -1.282f : -1.241f) - 1e-4f) << char(code);
        EXPECT_GE(e.hi[2], 1.241f - 1e-4f) << char(code);
        EXPECT_LE(e.hi[2], 1.282f + 1e-4f) << char(code);
    }
    // A descender goes below the base line, lower case stays below the capitals.
    EXPECT_LT(extents(*MeshPtr(q.charModel('g'))).lo[2], -1.6f);
    EXPECT_LT(extents(*MeshPtr(q.charModel('x'))).hi[2], 0.8f);
    // Both glyphs are centred about x = 0, so the upper x is half the width: 1.581 for W against 4
    // * 0.123 = 0.492 for I.
    EXPECT_GT(extents(*MeshPtr(q.charModel('W'))).hi[0], extents(*MeshPtr(q.charModel('I'))).hi[0] * 4);
}

TEST(Glyphs, KeepTheExtentsTheCatalogueGives)
{
    struct Row {
        int code;
        float xlo, xhi, zlo, zhi, yhi;
    };
    const Row rows[] = {
        {'H', -0.929f, 0.929f, -1.241f, 1.241f, 0.0f},  {'I', -0.123f, 0.123f, -1.241f, 1.241f, 0.0f},
        {'.', -0.184f, 0.180f, -1.188f, -0.745f, 0.0f}, {'g', -0.809f, 0.720f, -1.891f, 0.485f, 0.0f},
        {'W', -1.581f, 1.581f, -1.241f, 1.241f, 0.0f},  {'M', -1.294f, 1.294f, -1.241f, 1.241f, 0.0f},
        {8482, -1.322f, 1.227f, -1.241f, 1.241f, 0.0f}, {9888, -1.513f, 1.513f, -1.288f, 1.361f, 0.010f},
    };
    QuarnelConstructor q;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        MeshPtr g(q.charModel(r.code));
        ASSERT_TRUE(g);
        const Extents e = extents(*g);
        // The lower y is the same for all rows and is therefore not in the table. The trade mark
        // sign, -1.322 to 1.227, would fail if the glyphs were centred again after being built.
        expectPoint(e.lo, r.xlo, -0.75f, r.zlo, 1e-5f);
        expectPoint(e.hi, r.xhi, r.yhi, r.zhi, 1e-5f);
    }
}

// ------------------------------------------------------------------ TADs

TEST(TadParts, ReferenceVerticesAndTheirNormals)
{
    struct Case {
        const char* name;
        // The getters are static, so plain function pointers do. The parameter types also pick the
        // overload that reports a reference vertex, where a version without arguments exists too.
        Mesh* (*getter)(point&, point&);
        point position, normal;
        // The normals get a wider tolerance than the positions, as an expected value such as
        // (0.98, 0, -0.19) is given to two decimals only.
        float positionTol, normalTol;
    };
    const Case cases[] = {
        {"ScrewHead", &QuarnelTadsConstructor::ScrewHead, point(0, 1.5969f, 0), point(0, -1, 0), 1e-5f, 1e-3f},
        {"ScanBody", &QuarnelTadsConstructor::ScanBody, point(2.15577f, -3.56724f, -0.43125f), point(0.98f, 0, -0.19f), 1e-5f, 0.02f},
        {"ScanBodyShort", &QuarnelTadsConstructor::ScanBodyShort, point(0, -5.8001f, 0), point(0, -1, 0), 1e-6f, 1e-3f},
        {"ScanBodyPSM", &QuarnelTadsConstructor::ScanBodyPSM, point(-0.0217504f, -6.02748f, 0.00123261f), point(0, -1, 0), 1e-6f, 0.02f},
        {"ScanBodyPSMShort", &QuarnelTadsConstructor::ScanBodyPSMShort, point(-0.0217504f, -6.02748f, 0.00123261f), point(0, -1, 0), 1e-6f, 0.02f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The start value 9 is far from every expected number, so a getter that leaves either
        // output unwritten fails.
        point p(9, 9, 9), n(9, 9, 9);
        MeshPtr m(c.getter(p, n));
        ASSERT_FALSE(m->vertices.empty());
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(p[k], c.position[k], c.positionTol);
            EXPECT_NEAR(n[k], c.normal[k], c.normalTol);
        }
    }
    // Both versions of a scan-body getter build the same mesh.
    point p, n;
    MeshPtr with(QuarnelTadsConstructor::ScanBodyShort(p, n)), without(QuarnelTadsConstructor::ScanBodyShort());
    EXPECT_TRUE(sameMesh(*with, *without));
    // An index equal to the vertex count is one past the end; the reader has to refuse it by
    // returning false.
    EXPECT_FALSE(readReferenceVertex(without.get(), int(without->vertices.size()), p, n));
}

TEST(TadParts, ReferenceRingSpansItsRadiiAndHeight)
{
    MeshPtr ring(QuarnelTadsConstructor::RingReference(1.125f, 2.0f, 60));
    // For an empty ring the start values of 1e9 and -1e9 would remain and give misleading failures
    // below.
    ASSERT_FALSE(ring->vertices.empty());
    EXPECT_EQ(ring->normals.size(), ring->vertices.size());
    float rMin = 1e9f, rMax = 0, zMin = 1e9f, zMax = -1e9f;
    for (const point& v : ring->vertices) {
        // The ring's axis is z, so the radius of a vertex comes from x and y alone.
        const float r = std::sqrt(v[0] * v[0] + v[1] * v[1]);
        rMin = std::min(rMin, r);
        rMax = std::max(rMax, r);
        zMin = std::min(zMin, v[2]);
        zMax = std::max(zMax, v[2]);
    }
    EXPECT_NEAR(rMin, 1.125f, 1e-5);
    EXPECT_NEAR(rMax, 2.0f, 1e-5);
    EXPECT_EQ(zMin, -0.5f);
    EXPECT_EQ(zMax, 0.5f);
}

// ------------------------------------------------------------------ face mask

TEST(FaceMaskParts, ZChangesOfTheSupportAndTheShapes)
{
    // The stored table is read as bare points without a header. Every byte is copied into a vector
    // sized by whole points, so the length must be a multiple of sizeof(point).
    auto table = [](const char* name) {
        // The temporary name lives until the end of this statement, which covers the call to
        // tableResource; its pointer must not be kept any longer.
        const QByteArrayView v = partlibrary::tableResource((QByteArray("facemask/") + name + ".vtx").constData());
        std::vector<point> pts(size_t(v.size()) / sizeof(point));
        std::memcpy(pts.data(), v.data(), size_t(v.size()));
        return pts;
    };
    MeshPtr support(QuarnelFaceMaskConstructor::front_support());
    const std::vector<point> stored = table("front_support");
    ASSERT_EQ(support->vertices.size(), stored.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        EXPECT_EQ(support->vertices[i][0], stored[i][0]);
        // The getter moves the support by exactly 5 along z and leaves x as stored, with the
        // vertices still in table order.
        EXPECT_EQ(support->vertices[i][2], stored[i][2] + 5.0f);
    }
    for (auto getter : {&QuarnelFaceMaskConstructor::front_shape, &QuarnelFaceMaskConstructor::chin_shape}) {
        MeshPtr shape(getter());
        ASSERT_FALSE(shape->vertices.empty());
        // Both shapes have to be exactly flat at z = -6; the assertion stops at the first vertex
        // that is not.
        for (const point& v : shape->vertices) ASSERT_EQ(v[2], -6.0f);
        EXPECT_EQ(shape->normals.size(), shape->vertices.size());
    }
    // The stored forehead shape is not flat; only the getter flattens it.
    const std::vector<point> curved = table("front_shape");
    EXPECT_LT(extents(MeshPtr(QuarnelFaceMaskConstructor::front_shape()).operator*()).hi[0], 41.46f);
    EXPECT_NE(curved.front()[2], -6.0f);
    MeshPtr bar(QuarnelFaceMaskConstructor::bar());
    // The bar is handed out as stored: the comparison covers the count, the order and every
    // coordinate.
    EXPECT_EQ(bar->vertices, table("bar"));
}
