// Whole-mesh transforms and filters, and the shared random source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>

#include "KDtree.h"
#include "MeshTransforms.h"
#include "TestMeshes.h"

using namespace meshkernel;
using testmesh::CapturePrints;

namespace {

// Compares component by component with an absolute tolerance, so eps has to suit the size of the
// coordinates compared.
void expect_near(const point& a, const point& b, float eps = 1e-5f)
{
    EXPECT_NEAR(a[0], b[0], eps);
    EXPECT_NEAR(a[1], b[1], eps);
    EXPECT_NEAR(a[2], b[2], eps);
}

// The test's own copy of the generator step. Unsigned arithmetic wraps, which supplies the modulo
// 2^32; from state 0 it gives 1013904223.
uint32_t lcg(uint32_t s)
{
    return s * 1664525u + 1013904223u;
}

// Scales a state to a draw. The conversion to float rounds to 24 significant bits, so states just
// below 2^32 become exactly 1.0: the range includes its upper end.
float draw_of(uint32_t s)
{
    return float(s) * (1.0f / 4294967296.0f);
}

// Mesh with unit normals set per vertex.
Mesh* with_normals(Mesh* m, const point& n)
{
    // Returns the mesh it was given so that calls can be nested; ownership stays with the caller,
    // who deletes it.
    m->normals.assign(m->vertices.size(), n);
    return m;
}

}  // namespace

// ---------------------------------------------------------------------- tinyrnd

TEST(TinyRnd, FollowsTheLcgSequenceFromAKnownState)
{
    // The state is shared by the whole process, so a test that expects certain draws has to set it
    // first.
    detail::tinyrnd_state().store(0);
    uint32_t s = 0;
    for (int i = 0; i < 5; ++i) {
        s = lcg(s);
        EXPECT_EQ(tinyrnd(), draw_of(s)) << "draw " << i;
    }
    // A draw advances the state and then converts the new value, so the state left behind is that
    // of the last draw.
    EXPECT_EQ(detail::tinyrnd_state().load(), s);
    // The first draw from the start state is 1013904223 / 2^32.
    detail::tinyrnd_state().store(0);
    EXPECT_FLOAT_EQ(tinyrnd(), 1013904223.0f / 4294967296.0f);
}

// Which thread gets which draw is not fixed, so the 160000 draws are pooled, sorted and compared
// with the same number made in sequence. A lost update would show as a repeated value and a final
// state that lags behind.
TEST(TinyRnd, ConcurrentDrawsConsumeTheSequenceWithoutLossOrRepeat)
{
    constexpr int kThreads = 8, kDraws = 20000;
    detail::tinyrnd_state().store(12345);
    std::vector<std::vector<float>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&got, t] {
            // The outer vector has its full size before the threads start and a thread touches
            // just its own entry, so the collecting needs no lock.
            got[size_t(t)].reserve(kDraws);
            for (int i = 0; i < kDraws; ++i) got[size_t(t)].push_back(tinyrnd());
        });
    for (auto& th : threads) th.join();

    std::vector<float> all, expected;
    for (auto& g : got) all.insert(all.end(), g.begin(), g.end());
    uint32_t s = 12345;
    for (int i = 0; i < kThreads * kDraws; ++i) {
        s = lcg(s);
        expected.push_back(draw_of(s));
    }
    // Checks the number of steps independently of the values, since different states can round to
    // the same float.
    EXPECT_EQ(detail::tinyrnd_state().load(), s);
    std::sort(all.begin(), all.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);
}

// ---------------------------------------------------------------------- apply_xform

TEST(ApplyXform, TranslationMovesPositionsAndFrameOriginButNotNormalsOrAxes)
{
    Mesh* m = with_normals(testmesh::triangle(), point(0, 0, 1));
    m->xrefO = point(1, 1, 1);
    m->xrefCenterOfRotation = point(2, 0, 0);
    apply_xform(m, xform::translation(1.0, 2.0, 3.0));
    // Vertex 1 starts at (1, 0, 0), so adding (1, 2, 3) gives (2, 2, 3).
    expect_near(m->vertices[1], point(2, 2, 3));
    expect_near(m->normals[0], point(0, 0, 1));
    expect_near(m->xrefO, point(2, 3, 4));
    expect_near(m->xrefCenterOfRotation, point(3, 2, 3));
    expect_near(m->xrefX, point(1, 0, 0));
    expect_near(m->xrefZ, point(0, 0, 1));
    delete m;
}

// Doubling x halves the x part of a normal under the inverse transpose: (r, r, 0) goes to (r/2, r,
// 0), which has the direction of (0.5, 1, 0). Flattening x to zero leaves no inverse, and the
// normal is then expected to stay as it was.
TEST(ApplyXform, NormalsFollowTheInverseTransposeAndStayUnitLength)
{
    const float r = 1.0f / std::sqrt(2.0f);
    struct Case {
        const char* name;
        xform xf;
        point expected;
    } cases[] = {
        {"uniform scale keeps direction", xform::scaling(2.0), point(r, r, 0)},
        {"non-uniform scale", xform::scaling(2.0, 1.0, 1.0), normalized(point(0.5f, 1.0f, 0.0f))},
        {"rotation about z", xform::rotation(M_PI / 2, 0.0, 0.0, 1.0), point(-r, r, 0)},
        {"singular keeps direction", xform::scaling(0.0, 1.0, 1.0), point(r, r, 0)},
    };
    for (const Case& c : cases) {
        Mesh* m = with_normals(testmesh::triangle(), point(r, r, 0));
        apply_xform(m, c.xf);
        SCOPED_TRACE(c.name);
        expect_near(m->normals[2], c.expected);
        EXPECT_NEAR(len(m->normals[2]), 1.0f, 1e-6f);
        delete m;
    }
}

TEST(ApplyXform, GeometryFalseMovesOnlyTheFrameAndKeepsBounds)
{
    Mesh* m = testmesh::cube();
    m->need_bbox();
    m->need_bsphere();
    // Copied after both bounds are computed, so they can be compared as well as the vertices.
    const Mesh before(*m);
    apply_xform(m, xform::translation(5.0, 0.0, 0.0), true, false);
    EXPECT_EQ(m->vertices, before.vertices);
    expect_near(m->xrefO, point(5, 0, 0));
    EXPECT_TRUE(m->bbox.valid);
    EXPECT_EQ(m->bbox.min, before.bbox.min);
    EXPECT_TRUE(m->bsphere.valid);
    EXPECT_EQ(m->bsphere.center, before.bsphere.center);
    delete m;
}

// The box was valid before the move and must come back valid with its new extent, from 0..1 to
// 10..11 in x. The sphere was never asked for, so the transform must not build it.
TEST(ApplyXform, ValidBoundsAreRebuiltInvalidOnesStayInvalid)
{
    Mesh* m = testmesh::cube();
    m->need_bbox();
    apply_xform(m, xform::translation(10.0, 0.0, 0.0));
    ASSERT_TRUE(m->bbox.valid);
    expect_near(m->bbox.min, point(10, 0, 0));
    expect_near(m->bbox.max, point(11, 1, 1));
    EXPECT_FALSE(m->bsphere.valid);
    delete m;
}

TEST(ApplyXform, NormalListOfTheWrongLengthIsLeftAlone)
{
    Mesh* m = testmesh::cube();
    // The rotation about z would turn both of these vectors, so finding them unchanged shows that
    // the list was skipped.
    m->normals = {point(1, 0, 0), point(0, 1, 0)};  // not one per vertex
    apply_xform(m, xform::rotation(1.0, 0.0, 0.0, 1.0));
    ASSERT_EQ(m->normals.size(), 2u);
    EXPECT_EQ(m->normals[0], point(1, 0, 0));
    EXPECT_EQ(m->normals[1], point(0, 1, 0));
    delete m;
}

// The grid has 301 x 301 = 90601 vertices, sampled every 997th. Positions are compared exactly, so
// however the work is divided it must use the same arithmetic as a single product. The last normal
// checks that the end of the list is reached.
TEST(ApplyXform, LargeMeshMatchesPointByPointTransform)
{
    Mesh* m = testmesh::grid(300);
    m->normals.assign(m->vertices.size(), point(0, 0, 1));
    const std::vector<point> orig = m->vertices;
    // The right factor acts first: rotate, then translate. The expected normal therefore needs the
    // rotation alone.
    const xform xf = xform::translation(1.0, -2.0, 0.5) * xform::rotation(0.3, 1.0, 1.0, 0.0);
    apply_xform(m, xf);
    for (size_t i = 0; i < orig.size(); i += 997) EXPECT_EQ(m->vertices[i], xf * orig[i]);
    const point n = normalized(xform::rotation(0.3, 1.0, 1.0, 0.0) * point(0, 0, 1));
    expect_near(m->normals.back(), n);
    delete m;
}

TEST(ApplyXform, ConvenienceForms)
{
    Mesh* m = testmesh::make({{1, 0, 0}, {1, 1, 1}}, {});
    // The axis has length 2 on purpose: it must be normalized. The steps below build on each
    // other, taking vertex 1 from (-1, 1, 1) through (-1, 0, 1) and (-2, 0, 2) to (-2, 0, 0.5).
    rot(m, float(M_PI / 2), point(0, 0, 2));
    expect_near(m->vertices[0], point(0, 1, 0));
    expect_near(m->vertices[1], point(-1, 1, 1));
    trans(m, point(0, -1, 0));
    expect_near(m->vertices[1], point(-1, 0, 1));
    scale(m, 2.0f);
    expect_near(m->vertices[1], point(-2, 0, 2));
    scale(m, 1.0f, 0.5f, 0.25f);
    expect_near(m->vertices[1], point(-2, 0, 0.5f));
    delete m;

    // Along a direction that need not be unit length; a zero direction does nothing.
    m = testmesh::make({{1, 1, 0}, {1, -1, 0}}, {});
    // Only the part along the direction is scaled: (1, 1, 0) lies wholly along it and triples,
    // while (1, -1, 0) is perpendicular and stays.
    scale(m, 3.0f, point(2, 2, 0));
    expect_near(m->vertices[0], point(3, 3, 0));
    expect_near(m->vertices[1], point(1, -1, 0));
    scale(m, 5.0f, point(0, 0, 0));
    expect_near(m->vertices[0], point(3, 3, 0));
    delete m;
}

// ---------------------------------------------------------------------- faceflip / offset

TEST(FaceFlip, TwiceRestoresAndStripsFollow)
{
    CapturePrints cap;
    Mesh* m = testmesh::cube();
    const auto faces = m->faces;
    faceflip(m);
    // Compares the exact corner order, not just the orientation; the second flip must likewise
    // restore the original order and not a rotation of it.
    EXPECT_EQ(m->faces[0], Mesh::Face(1, 2, 0));
    EXPECT_TRUE(m->tstrips.empty());
    EXPECT_NE(cap.out().find("Flipping faces... Done.\n"), std::string::npos);
    faceflip(m);
    EXPECT_EQ(m->faces, faces);

    // With strips present a flip has to renew them, whereas above, where there were none, it must
    // not create them.
    m->need_tstrips();
    ASSERT_FALSE(m->tstrips.empty());
    faceflip(m);
    EXPECT_FALSE(m->tstrips.empty());
    // The rebuilt strips describe the flipped faces.
    Mesh fromStrips;
    fromStrips.vertices = m->vertices;
    fromStrips.tstrips = m->tstrips;
    fromStrips.unpack_tstrips();
    // Every strip triangle faces inward, as the flipped faces do.
    for (const auto& t : fromStrips.faces) {
        const point n = cross(m->vertices[t[1]] - m->vertices[t[0]], m->vertices[t[2]] - m->vertices[t[0]]);
        const point c = (m->vertices[t[0]] + m->vertices[t[1]] + m->vertices[t[2]]) / 3.0f;
        // The vector from the cube's centre to the triangle's centroid points outward, so a
        // negative product with the face normal means the triangle faces inward.
        EXPECT_LT(dot(n, c - point(0.5f, 0.5f, 0.5f)), 0.0f) << "strip triangle faces outward";
    }
    delete m;
}

TEST(FaceFlip, KeepsTheAcrossEdgeTableCurrent)
{
    Mesh* m = testmesh::sphere(1.0f, 12, 6);
    m->need_across_edge();
    faceflip(m);
    const auto kept = m->across_edge;
    // Passing true forces a rebuild from the flipped faces, which gives the reference for the
    // table that faceflip left.
    m->need_across_edge(true);
    EXPECT_EQ(kept, m->across_edge);
    delete m;
}

// A closed solid stored with its faces looking inward is turned outward (faces
// and normals), also far from the origin, or an outward copy made of it; an
// outward one is left alone.
TEST(OrientOutward, TurnsAnInwardSolidAndLeavesAnOutwardOne)
{
    std::unique_ptr<Mesh> m(testmesh::sphere(2.0f, 24, 12));
    trans(m.get(), point(5000, -3000, 800));
    m->need_normals();
    const double volume = signedVolume(m.get());
    // The exact ball has a volume of about 33.5; the faceted one encloses slightly less, hence the
    // 5 % margin.
    EXPECT_NEAR(volume, 4.0 / 3.0 * M_PI * 8.0, 0.05 * volume);
    const auto faces = m->faces;
    const auto normals = m->normals;
    EXPECT_FALSE(orientOutward(m.get()));
    EXPECT_EQ(m->faces, faces);
    EXPECT_EQ(outwardCopy(m.get()), nullptr);

    faceflip(m.get());
    // faceflip does not turn the normals, so they are negated by hand to make a consistent inward
    // solid. Negation is exact, which allows the exact comparisons of normals below.
    for (point& n : m->normals) n = -n;
    EXPECT_NEAR(signedVolume(m.get()), -volume, 1e-9 * volume);
    // The copy is turned, the inward original stays as it is.
    const auto inwardFaces = m->faces;
    std::unique_ptr<Mesh> copy = outwardCopy(m.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->faces, faces);
    EXPECT_EQ(copy->normals, normals);
    EXPECT_EQ(m->faces, inwardFaces);
    EXPECT_TRUE(orientOutward(m.get()));
    EXPECT_EQ(m->faces, faces);
    EXPECT_EQ(m->normals, normals);
    EXPECT_NEAR(signedVolume(m.get()), volume, 1e-9 * volume);
}

TEST(Offset, MovesAlongNormalsAndInvalidatesBounds)
{
    Mesh* m = with_normals(testmesh::triangle(), point(0, 0, 1));
    m->need_bbox();
    m->need_bsphere();
    const auto orig = m->vertices;
    // Even an offset of zero drops the bounds, although the vertices come out identical.
    offset(m, 0.0f);
    EXPECT_EQ(m->vertices, orig);
    EXPECT_FALSE(m->bbox.valid);
    EXPECT_FALSE(m->bsphere.valid);
    offset(m, 2.5f);
    expect_near(m->vertices[1], point(1, 0, 2.5f));
    delete m;

    // Without normals they are built first.
    m = testmesh::triangle();
    offset(m, 1.0f);
    ASSERT_EQ(m->normals.size(), 3u);
    expect_near(m->vertices[0], point(0, 0, 1));
    delete m;
}

// ---------------------------------------------------------------------- clip / erode

TEST(Clip, KeepsVerticesOnTheBoxSurface)
{
    Mesh* m = testmesh::grid(2);  // 3 x 3 vertices from (0,0) to (2,2)
    clip(m, box(point(0, 0, 0), point(1, 1, 0)));
    ASSERT_EQ(m->vertices.size(), 4u);
    for (const point& p : m->vertices) EXPECT_TRUE(p[0] <= 1 && p[1] <= 1);
    // The four vertices left form one grid cell, which is two triangles.
    EXPECT_EQ(m->faces.size(), 2u);
    delete m;
}

// The boundary ring holds 16 of the 25 vertices. The 3 x 3 left span 2 x 2 cells of two triangles,
// which makes 8 faces.
TEST(Erode, RemovesOneBoundaryRing)
{
    Mesh* m = testmesh::grid(4);  // 5 x 5 vertices
    erode(m);
    EXPECT_EQ(m->vertices.size(), 9u);
    EXPECT_EQ(m->faces.size(), 8u);
    for (const point& p : m->vertices) EXPECT_TRUE(p[0] >= 1 && p[0] <= 3 && p[1] >= 1 && p[1] <= 3);
    delete m;
}

TEST(Erode3BdyFaces, RemovesAllBoundaryFacesAndRecomputesNormals)
{
    Mesh* m = testmesh::triangle();
    EXPECT_TRUE(erode3bdyfaces(m));
    EXPECT_TRUE(m->faces.empty());
    delete m;

    // A closed mesh has no boundary: nothing happens, normals are not built.
    m = testmesh::tetrahedron();
    EXPECT_FALSE(erode3bdyfaces(m));
    EXPECT_EQ(m->faces.size(), 4u);
    EXPECT_TRUE(m->normals.empty());
    delete m;

    // A strip of two rows: every face has three boundary corners somewhere along the passes.
    m = testmesh::grid(3);
    EXPECT_TRUE(erode3bdyfaces(m));
    EXPECT_EQ(m->normals.size(), m->vertices.size());
    // Removing faces exposes new boundary, so the condition is checked on the final mesh: no
    // remaining face may have all three corners on its boundary.
    for (const auto& f : m->faces)
        EXPECT_FALSE(m->is_bdy(f[0]) && m->is_bdy(f[1]) && m->is_bdy(f[2]));
    delete m;
}

// ---------------------------------------------------------------------- noisify

TEST(Noisify, DrawsNeighboursThenNormalPerVertexInOrder)
{
    // Single triangle: every vertex has two neighbours.
    Mesh* m = testmesh::triangle();
    m->normals.assign(3, point(0, 0, 1));
    m->need_neighbors();
    const float a = 0.1f;
    const std::vector<point> v = m->vertices;
    const auto nb = m->neighbors;

    // Any known state would do; the loop below replays the same sequence from it.
    const uint32_t start = 777;
    detail::tinyrnd_state().store(start);
    noisify(m, a);

    uint32_t s = start;
    auto next = [&s] {
        s = lcg(s);
        return draw_of(s);
    };
    // Replays two neighbour draws and one normal draw per vertex, nine in all. Offsets are
    // measured from the saved positions, so a vertex already moved must not influence the next.
    // The order of the float operations matters, because the result is compared exactly.
    for (size_t i = 0; i < 3; ++i) {
        point d;
        for (int j : nb[i]) {
            const float r = next();
            const point e = v[size_t(j)] - v[i];
            // The weight damps long edges: with length 1 and a = 0.1 it is 0.1 / 1.1, about 0.09,
            // so one neighbour's pull stays below a.
            d = d + (e * r) * (a / (len(e) + a));
        }
        d = d / float(nb[i].size());
        const float r = next();
        // Maps the draw from 0..1 to -1..1, so the shift along the normal goes either way: r =
        // 0.25 gives -0.5, a move of -0.05.
        d = d + (point(0, 0, 1) * (2.0f * r - 1.0f)) * a;
        EXPECT_EQ(m->vertices[i], v[i] + d) << "vertex " << i;
    }
    EXPECT_EQ(detail::tinyrnd_state().load(), s);
    delete m;
}

// ---------------------------------------------------------------------- cleanRedundantPoints

TEST(CleanRedundantPoints, ComparesWithTheLastKeptPoint)
{
    const point A(0, 0, 0), B(1, 0, 0);
    struct Case {
        std::vector<point> in;
        // A squared distance: the step of 0.5 counts as 0.25, which is within 0.3, while a step of
        // 1 is not.
        float minDist2;
        std::vector<point> out;
        bool shrank;
    } cases[] = {
        {{A, A, A, B}, 0.0f, {A, B}, true},
        {{A}, 0.0f, {A}, false},
        {{}, 0.0f, {}, false},
        {{A, B, A}, 0.0f, {A, B, A}, false},
        // 0.5 is within reach of 0, 1.0 is not (compared with 0, not 0.5), 1.5 within reach of 1.0.
        {{A, {0.5f, 0, 0}, B, {1.5f, 0, 0}}, 0.3f, {A, B}, true},
        {{A, {0.5f, 0, 0}}, 0.25f, {A}, true},  // at exactly the threshold: dropped
    };
    for (auto& c : cases) {
        std::vector<point> pts = c.in;
        // The list is edited in place and the result tells whether it became shorter. Repeats that
        // are not adjacent survive, as in A, B, A.
        EXPECT_EQ(cleanRedundantPoints(pts, c.minDist2), c.shrank);
        EXPECT_EQ(pts, c.out);
    }
}

// ---------------------------------------------------------------------- local normals

TEST(LocalNormal, AveragesNeighbourNormals)
{
    Mesh* m = testmesh::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {10, 0, 0}}, {});
    m->normals = {point(0, 0, 1), point(0, 1, 0), point(0, 0, 1), point(-1, 0, 0)};
    KDtree kd(m->vertices);

    // k larger than the vertex count averages every vertex normal.
    expect_near(localNormalByPoint(m, &kd, point(0, 0, 0), 10), normalized(point(-1, 1, 2)));
    // Vertex 0 counts as its own nearest neighbour. Vertices 1 and 2 are equally far from it, so
    // the expected value depends on the tree choosing vertex 1.
    expect_near(localNormalByIndex(m, &kd, 0, 2), normalized(point(0, 1, 1)));
    // Radius: vertex 3 is out of reach.
    expect_near(localNormalByPointByDistance(m, &kd, point(0, 0, 0), 1.5f), normalized(point(0, 1, 2)));
    // Within 0.5 of vertex 3 there is just the vertex itself, so its own normal comes back.
    expect_near(localNormalByIndexByDistance(m, &kd, 3, 0.5f), point(-1, 0, 0));
    // Nothing within the radius, or normals cancelling out: (1, 0, 0).
    expect_near(localNormalByPointByDistance(m, &kd, point(5, 5, 5), 0.1f), point(1, 0, 0));
    m->normals[3] = point(0, 0, -1);
    expect_near(localNormalByIndexByDistance(m, &kd, 2, 0.01f), point(0, 0, 1));
    delete m;
}
