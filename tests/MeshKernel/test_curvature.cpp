// Principal curvatures, their derivatives and the tangent-frame tensor algebra.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <omp.h>
#include <algorithm>
#include <random>
#include <vector>

#include "Curvature.h"
#include "Mesh.h"
#include "TestMeshes.h"

using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::vec4;
using testmesh::CapturePrints;

namespace {

// A tolerance of 0 demands equal components but still accepts -0 against 0, which an axis flip can
// produce.
void expect_same_vec(const point& a, const point& b, float tol)
{
    EXPECT_NEAR(a[0], b[0], tol);
    EXPECT_NEAR(a[1], b[1], tol);
    EXPECT_NEAR(a[2], b[2], tol);
}

// Open cylinder of radius r around the z axis, outward faces.
Mesh* cylinder(float r, int segs, int rings, float height)
{
    // The caller owns the mesh. Vertices are stored circle by circle, rings + 1 circles of segs
    // vertices each, with z running from 0 to height.
    Mesh* m = new Mesh;
    for (int j = 0; j <= rings; ++j)
        for (int i = 0; i < segs; ++i) {
            const double a = 2 * M_PI * i / segs;
            m->vertices.push_back(point(float(r * std::cos(a)), float(r * std::sin(a)), height * j / rings));
        }
    // The column wraps so that the last one joins the first: with segs = 128, id(128, 2) is 256,
    // the same as id(0, 2). The row does not wrap, which leaves both ends open.
    auto id = [segs](int i, int j) { return j * segs + (i % segs); };
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < segs; ++i) {
            // Going around first and then up makes the face normal point away from the axis;
            // swapping two corners would turn the normals inward and flip the sign of the
            // curvatures.
            m->faces.push_back(Mesh::Face(id(i, j), id(i + 1, j), id(i + 1, j + 1)));
            m->faces.push_back(Mesh::Face(id(i, j), id(i + 1, j + 1), id(i, j + 1)));
        }
    return m;
}

// Height field z = h(x, y) over [-1, 1]^2 on an n x n grid, upward faces.
Mesh* height_field(int n, const std::function<float(float, float)>& h)
{
    Mesh* m = testmesh::grid(n);
    for (auto& v : m->vertices) {
        // Maps grid coordinates 0..n to -1..1, so with n = 120 the coordinate 60 lands exactly on
        // 0. Both scales are positive, so the faces keep their upward winding.
        const float x = 2.0f * v[0] / n - 1.0f, y = 2.0f * v[1] / n - 1.0f;
        v = point(x, y, h(x, y));
    }
    return m;
}

// Linear scan by squared distance. On a tie the lowest index wins, and an empty mesh would give 0,
// so the mesh must have a vertex.
int nearest_vertex(const Mesh& m, const point& p)
{
    int best = 0;
    for (size_t i = 1; i < m.vertices.size(); ++i)
        if (dist2(m.vertices[i], p) < dist2(m.vertices[best], p)) best = int(i);
    return best;
}

// Second fundamental form of a tensor in frame (u, v) evaluated along direction w.
float eval_curv(const point& u, const point& v, float ku, float kuv, float kv, const point& w)
{
    // Only the part of w inside the frame's plane counts. The mixed term is doubled because kuv
    // stands for both off-diagonal entries of the symmetric 2x2 matrix.
    const float x = dot(w, u), y = dot(w, v);
    return ku * x * x + 2 * kuv * x * y + kv * y * y;
}
float eval_dcurv(const point& u, const point& v, const vec4& d, const point& w)
{
    // The four numbers are the distinct entries of a symmetric third-order tensor (uuu, uuv, uvv,
    // vvv), hence the weights 1, 3, 3, 1. For w = u this leaves d[0].
    const float x = dot(w, u), y = dot(w, v);
    return d[0] * x * x * x + 3 * d[1] * x * x * y + 3 * d[2] * x * y * y + d[3] * y * y * y;
}

}  // namespace

TEST(TangentFrames, AlignTangentFrame)
{
    const point u(1, 0, 0), v(0, 1, 0);
    point nu, nv;
    meshkernel::align_tangent_frame(u, v, point(0, 0, 1), nu, nv);
    expect_same_vec(nu, u, 0);
    expect_same_vec(nv, v, 0);
    // For the exactly opposite normal there is no unique rotation axis. The expected answer
    // negates both axes, so their cross product stays at +z here, unlike in the tilted case below.
    meshkernel::align_tangent_frame(u, v, point(0, 0, -1), nu, nv);
    expect_same_vec(nu, point(-1, 0, 0), 0);
    expect_same_vec(nv, point(0, -1, 0), 0);
    // A tilted normal: the result is orthonormal and perpendicular to it.
    const point n = meshkernel::normalized(point(0.3f, -0.2f, 0.9f));
    meshkernel::align_tangent_frame(u, v, n, nu, nv);
    EXPECT_NEAR(dot(nu, n), 0, 1e-6f);
    EXPECT_NEAR(dot(nv, n), 0, 1e-6f);
    EXPECT_NEAR(dot(nu, nv), 0, 1e-6f);
    EXPECT_NEAR(len(nu), 1, 1e-6f);
    // Lengths and right angles alone would also accept a mirrored frame; the cross product fixes
    // the handedness.
    expect_same_vec(cross(nu, nv), n, 1e-6f);
}

TEST(TangentFrames, ProjectionsPreserveTheForms)
{
    // The quadratic and cubic forms evaluated along any tangent direction do not
    // depend on the frame they are expressed in (same plane, rotated frames).
    std::mt19937 rng(2);
    // Here u is the random source, not a tangent axis. C++ leaves the order of the draws inside
    // one argument list open, so the cases may differ between compilers; the checks hold for
    // whatever values come out.
    std::uniform_real_distribution<float> u(-1, 1);
    for (int t = 0; t < 50; ++t) {
        const point n = meshkernel::normalized(point(u(rng), u(rng), u(rng)));
        // Crossing n with a second random vector gives a tangent direction, and b = n x a
        // completes a right-handed frame.
        point a = meshkernel::normalized(cross(n, point(u(rng), u(rng), u(rng))));
        point b = cross(n, a);
        const float ang = u(rng) * 3.0f;
        const point a2 = a * std::cos(ang) + b * std::sin(ang);
        const point b2 = cross(n, a2);
        const float ku = u(rng), kuv = u(rng), kv = u(rng);
        const vec4 dc(u(rng), u(rng), u(rng), u(rng));
        float nku, nkuv, nkv;
        meshkernel::proj_curv(a, b, ku, kuv, kv, a2, b2, nku, nkuv, nkv);
        vec4 ndc;
        meshkernel::proj_dcurv(a, b, dc, a2, b2, ndc);
        // A cubic form in two variables has four coefficients, so four distinct directions are
        // enough to pin it down; the quadratic form needs three.
        for (int k = 0; k < 4; ++k) {
            const float w_ang = u(rng) * 3.0f;
            const point w = a * std::cos(w_ang) + b * std::sin(w_ang);
            EXPECT_NEAR(eval_curv(a2, b2, nku, nkuv, nkv, w), eval_curv(a, b, ku, kuv, kv, w), 2e-5f);
            EXPECT_NEAR(eval_dcurv(a2, b2, ndc, w), eval_dcurv(a, b, dc, w), 5e-5f);
        }
        // Principal values: k1 and k2 are the extremes, |k1| >= |k2|, directions orthonormal.
        point d1, d2;
        float k1, k2;
        meshkernel::diagonalize_curv(a, b, ku, kuv, kv, n, d1, d2, k1, k2);
        // The ordering is by magnitude, not by sign, so k1 may be the smaller number.
        EXPECT_GE(std::fabs(k1), std::fabs(k2));
        EXPECT_NEAR(eval_curv(a, b, ku, kuv, kv, d1), k1, 2e-5f);
        EXPECT_NEAR(eval_curv(a, b, ku, kuv, kv, d2), k2, 2e-5f);
        // The trace does not change under rotation, so this catches a wrong value even when the
        // directions look right.
        EXPECT_NEAR(k1 + k2, ku + kv, 2e-5f);
        EXPECT_NEAR(dot(d1, d2), 0, 1e-5f);
        // An eigenvector's sign is arbitrary, but once d1 is chosen d2 must follow as n x d1.
        expect_same_vec(d2, cross(n, d1), 1e-6f);
    }
}

TEST(TangentFrames, DiagonalizeDiagonalTensor)
{
    const point u(1, 0, 0), v(0, 1, 0), n(0, 0, 1);
    point d1, d2;
    float k1, k2;
    meshkernel::diagonalize_curv(u, v, 2.0f, 0.0f, -1.0f, n, d1, d2, k1, k2);
    EXPECT_EQ(k1, 2.0f);
    EXPECT_EQ(k2, -1.0f);
    expect_same_vec(d1, u, 0);
    expect_same_vec(d2, v, 0);
    // Now the v axis has the larger magnitude (3 against 0.5), so the pair is swapped: d1 becomes
    // v, and d2 = n x v = (-1, 0, 0) rather than u.
    meshkernel::diagonalize_curv(u, v, 0.5f, 0.0f, -3.0f, n, d1, d2, k1, k2);
    EXPECT_EQ(k1, -3.0f);
    EXPECT_EQ(k2, 0.5f);
    expect_same_vec(d1, v, 0);
    expect_same_vec(d2, point(-1, 0, 0), 0);
    // Outputs aliasing the inputs.
    point a = u, b = v;
    float ku = 0.5f, kv = -3.0f;
    // Same numbers as the previous case, so the same answer is due: writing an output must not
    // disturb an input that is still to be read.
    meshkernel::diagonalize_curv(a, b, ku, 0.0f, kv, n, a, b, ku, kv);
    EXPECT_EQ(ku, -3.0f);
    EXPECT_EQ(kv, 0.5f);
    expect_same_vec(a, v, 0);
}

TEST(Curvatures, FlatGridIsZero)
{
    Mesh* m = testmesh::grid(8);
    CapturePrints cap(false);
    // One call must also fill what the derivatives build on: the normals and the principal
    // curvatures and directions read below.
    m->need_dcurv();
    ASSERT_EQ(m->principalCurv1.size(), m->vertices.size());
    ASSERT_EQ(m->dcurv.size(), m->vertices.size());
    for (size_t i = 0; i < m->vertices.size(); ++i) {
        EXPECT_EQ(m->principalCurv1[i], 0.0f);
        EXPECT_EQ(m->principalCurv2[i], 0.0f);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(m->dcurv[i][k], 0.0f);
        // With zero curvature every tangent direction is principal, but the stored one must still
        // be a unit vector in the tangent plane.
        EXPECT_NEAR(len(m->principalDir1[i]), 1.0f, 1e-6f);
        EXPECT_NEAR(dot(m->principalDir1[i], m->normals[i]), 0.0f, 1e-6f);
    }
    delete m;
}

TEST(Curvatures, SphereAndCylinder)
{
    const float R = 2.0f;
    Mesh* s = testmesh::sphere(R, 96, 48);
    CapturePrints cap;
    s->need_curvatures();
    // The message order shows the dependencies: normals and point areas are computed before the
    // curvatures. The space after the first "Done." is part of the expected text.
    EXPECT_EQ(cap.out(), "Computing normals... Done. \nComputing point areas... Done.\nComputing curvatures... Done.\n");
    for (size_t i = 0; i < s->vertices.size(); ++i) {
        // A sphere of radius 2 bends by 1/2 in each direction; the allowed error is 2 percent of
        // that, or 0.01.
        EXPECT_NEAR(s->principalCurv1[i], 1 / R, 0.02f / R) << i;
        EXPECT_NEAR(s->principalCurv2[i], 1 / R, 0.02f / R) << i;
        EXPECT_GE(std::fabs(s->principalCurv1[i]), std::fabs(s->principalCurv2[i]));
        expect_same_vec(s->principalDir2[i], cross(s->normals[i], s->principalDir1[i]), 1e-6f);
    }
    // Asking again changes nothing and prints nothing.
    s->principalCurv1[0] = 42.0f;
    s->need_curvatures();
    // The planted 42 is no possible result for this sphere, so its survival shows that filled
    // arrays are kept, not recomputed.
    EXPECT_EQ(s->principalCurv1[0], 42.0f);

    Mesh* c = cylinder(R, 128, 40, 4.0f);
    c->need_curvatures();
    const int segs = 128;
    // Skips the first and last circle, whose vertices have faces on one side only. Adding segs to
    // i avoids an unsigned subtraction that could wrap around.
    for (size_t i = segs; i + segs < c->vertices.size(); ++i) {  // interior rings
        EXPECT_NEAR(c->principalCurv1[i], 1 / R, 0.01f / R) << i;
        EXPECT_NEAR(c->principalCurv2[i], 0.0f, 0.01f / R) << i;
        // Absolute values are used because a principal direction may point either way along its
        // line.
        EXPECT_NEAR(std::fabs(c->principalDir1[i][2]), 0.0f, 1e-3f) << "around the circumference";
        EXPECT_NEAR(std::fabs(c->principalDir2[i][2]), 1.0f, 1e-3f) << "along the axis";
    }
    delete s;
    delete c;
}

TEST(Curvatures, UnusedVertexKeepsZeroCurvature)
{
    Mesh* m = testmesh::sphere(1.0f, 16, 8);
    // Taken before the push, so it is the index the new vertex will get. No face refers to that
    // vertex.
    const int lone = int(m->vertices.size());
    m->vertices.push_back(point(5, 5, 5));
    CapturePrints cap(false);
    m->need_dcurv();
    EXPECT_EQ(m->principalCurv1[lone], 0.0f);
    EXPECT_EQ(m->principalCurv2[lone], 0.0f);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(m->dcurv[lone][k], 0.0f);
    // Its frame comes from (1,0,0) and its normal (also (1,0,0)).
    EXPECT_TRUE(std::isfinite(m->principalDir1[lone][0]));
    delete m;
}

TEST(Curvatures, DerivativeOfAVaryingCurvature)
{
    // z = (b/2) x^2 + (a/6) x^3 with upward normals (which converge over the
    // bowl, so the curvature is negative): at the origin k1 = -b along x and
    // dk1/dx = -a, so the cubic form along the first principal direction is +-a.
    const float a = 0.6f, b = 1.0f;
    // At the origin the slope is zero, so the curvature equals the second derivative there (1) and
    // its rate of change the third (0.6), without a slope correction.
    Mesh* m = height_field(120, [&](float x, float) { return 0.5f * b * x * x + a / 6.0f * x * x * x; });
    CapturePrints cap(false);
    m->need_dcurv();
    const int v = nearest_vertex(*m, point(0, 0, 0));
    EXPECT_NEAR(m->principalCurv1[v], -b, 0.02f);
    EXPECT_NEAR(m->principalCurv2[v], 0.0f, 0.02f);
    const point d1 = m->principalDir1[v];
    const float along = eval_dcurv(m->principalDir1[v], m->principalDir2[v], m->dcurv[v], d1);
    // Reversing d1 negates a cubic form, so only the magnitude is determined.
    EXPECT_NEAR(std::fabs(along), a, 0.05f);
    // In the principal frame d1 has coordinates (1, 0), so the first coefficient alone must match
    // the evaluated form.
    EXPECT_NEAR(std::fabs(m->dcurv[v][0]), a, 0.05f);
    // The surface does not vary with y, so the curvature across the bowl has no derivative in that
    // direction.
    EXPECT_NEAR(m->dcurv[v][3], 0.0f, 0.05f);
    delete m;
}

TEST(Curvatures, ResultsDoNotDependOnTheThreadCount)
{
    // Faces in random order, so that every thread's vertex range is spread over
    // the whole face list; large enough for the parallel path.
    Mesh* base = testmesh::sphere(1.5f, 160, 80);
    std::mt19937 rng(4);
    std::shuffle(base->faces.begin(), base->faces.end(), rng);
    // Moves each vertex radially by up to 2 percent so that curvature varies over the surface; on
    // a plain sphere, results mixed up between vertices could go unnoticed.
    for (auto& v : base->vertices) v = v * (1.0f + 0.02f * std::sin(7.0f * v[0]) * std::cos(5.0f * v[1]));
    // Guards the premise of the test: with a smaller mesh the comparison might pass without
    // running the parallel code.
    ASSERT_GE(base->faces.size(), 20000u);
    CapturePrints cap(false);
    auto run = [&](int threads) {
        omp_set_num_threads(threads);
        // Each run works on its own copy, so attributes computed by one run are not reused by the
        // next.
        Mesh* m = new Mesh(*base);
        m->need_dcurv();
        // The thread setting outlives this lambda, so it is put back to the processor count for
        // the tests that follow.
        omp_set_num_threads(omp_get_num_procs());
        return m;
    };
    Mesh* one = run(1);
    // Asks for at least 4 threads, even on a machine with fewer processors.
    Mesh* many = run(std::max(4, omp_get_num_procs()));
    // Exact equality is intended. Float sums depend on the order of addition, so each vertex must
    // gather its contributions in the same order however the work is divided.
    EXPECT_EQ(one->normals, many->normals);
    EXPECT_EQ(one->pointareas, many->pointareas);
    EXPECT_EQ(one->cornerareas, many->cornerareas);
    EXPECT_EQ(one->principalCurv1, many->principalCurv1);
    EXPECT_EQ(one->principalCurv2, many->principalCurv2);
    EXPECT_EQ(one->principalDir1, many->principalDir1);
    EXPECT_EQ(one->dcurv, many->dcurv);
    delete one;
    delete many;
    delete base;
}
