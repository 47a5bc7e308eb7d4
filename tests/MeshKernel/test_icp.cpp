// ICP registration, its overlap weights, scale fit and eigen solvers.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <thread>

#include "Grid.h"
#include "ICP.h"
#include "IcpTestKit.h"
#include "KDtree.h"
#include "MeshTransforms.h"
#include "TestMeshes.h"

using namespace meshkernel;

namespace {

// Closed, bumpy, non-symmetric blob of radius about 10 (no rotational symmetry
// that would leave the registration undetermined).
Mesh* blob()
{
    Mesh* m = testmesh::sphere(10.0f, 48, 24);
    for (point& v : m->vertices) {
        const float r = len(v);
        const point d = v / r;
        const float bump = 1.0f + 0.12f * std::sin(3.0f * d[0] + 1.0f) * std::cos(2.0f * d[1]) +
                           0.08f * std::sin(4.0f * d[2] + 2.0f * d[0]);
        v = d * (10.0f * bump);
        v[0] *= 1.3f;
    }
    m->need_normals();
    return m;
}

using icptest::movedCopy;
using icptest::placementError;

xform smallMotion()
{
    return xform::translation(0.6, -0.4, 0.3) * xform::rotation(3.0 * M_PI / 180.0, 0.2, 1.0, 0.4);
}

struct Pair {
    std::unique_ptr<Mesh> m1, m2;
    std::unique_ptr<KDtree> kd1, kd2;
    explicit Pair(const xform& motion) : m1(blob())
    {
        m2.reset(movedCopy(m1.get(), motion));
        kd1 = std::make_unique<KDtree>(m1->vertices);
        kd2 = std::make_unique<KDtree>(m2->vertices);
    }
};

}  // namespace

TEST(ICP, RecoversKnownSmallRigidMotion)
{
    Pair p(smallMotion());
    xform xf1, xf2;
    std::vector<float> w1, w2;
    const float err = ICP(p.m1.get(), p.m2.get(), xf1, xf2, p.kd1.get(), p.kd2.get(), w1, w2, 5.0f, 0);
    ASSERT_GE(err, 0.0f);
    EXPECT_LT(err, 0.01f);
    EXPECT_LT(placementError(p.m1.get(), p.m2.get(), xf2), 0.02f);
    // The overlap weights were computed and left for the caller (one per vertex).
    EXPECT_EQ(w1.size(), p.m1->vertices.size());
    EXPECT_EQ(w2.size(), p.m2->vertices.size());
    EXPECT_EQ(xf2[3], 0.0);
    EXPECT_EQ(xf2[15], 1.0);

    // Convenience form (builds its own trees), and mesh 1 placed elsewhere: mesh 2
    // then follows it.
    const xform place = xform::translation(5, 0, -2) * xform::rotation(0.3, 1, 0, 0);
    xform xf2b = place;
    const float err2 = ICP(p.m1.get(), p.m2.get(), place, xf2b, 5.0f, 0, false, false);
    ASSERT_GE(err2, 0.0f);
    EXPECT_LT(placementError(p.m1.get(), p.m2.get(), invert_xform(place) * xf2b), 0.02f);
}

TEST(ICP, IdenticalMeshesGiveZeroError)
{
    Pair p{xform()};
    xform xf1, xf2;
    std::vector<float> w1, w2;
    const float err = ICP(p.m1.get(), p.m2.get(), xf1, xf2, p.kd1.get(), p.kd2.get(), w1, w2, 5.0f, 0);
    EXPECT_EQ(err, 0.0f);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(xf2[i], xform()[i], 1e-6) << i;

    // The error never goes down, so the improvement window fills after the fifth
    // main iteration; with the scale flag that first fill only starts the scale
    // phase and the loop stops five iterations later.
    struct Case {
        bool scale;
        const char* done;
    } cases[] = {{false, "Did 4 iterations\n"}, {true, "Did 9 iterations\n"}};
    for (const Case& c : cases) {
        testmesh::CapturePrints cap;
        xform x;
        std::vector<float> a, b;
        EXPECT_EQ(ICP(p.m1.get(), p.m2.get(), xform(), x, p.kd1.get(), p.kd2.get(), a, b, 5.0f, 2, c.scale), 0.0f);
        EXPECT_NE(cap.out().find(c.done), std::string::npos) << c.done;
        EXPECT_NE(cap.out().find("Last iteration...\n"), std::string::npos);
    }
}

TEST(ICP, FailureLeavesTransformUntouched)
{
    testmesh::CapturePrints cap;
    {
        // Far outside maxdist: no pair in the first step.
        Pair p(xform::translation(100, 0, 0));
        const xform start = xform::rotation(0.01, 0, 0, 1);
        xform xf2 = start;
        std::vector<float> w1, w2;
        EXPECT_EQ(ICP(p.m1.get(), p.m2.get(), xform(), xf2, p.kd1.get(), p.kd2.get(), w1, w2, 5.0f, 1), -1.0f);
        EXPECT_EQ(xf2, start);
        EXPECT_NE(cap.out().find("Too few point pairs.\n"), std::string::npos);
    }
    {
        // The warm-up succeeds and moves the working transform, then caller weights
        // that are all 0 for mesh 2 make the first CDF rebuild fail.
        Pair p(smallMotion());
        xform xf2;
        std::vector<float> w1(p.m1->vertices.size(), 1.0f), w2(p.m2->vertices.size(), 0.0f);
        EXPECT_EQ(ICP(p.m1.get(), p.m2.get(), xform(), xf2, p.kd1.get(), p.kd2.get(), w1, w2, 5.0f, 1), -1.0f);
        EXPECT_EQ(xf2, xform());
        EXPECT_NE(cap.out().find("No overlap.\n"), std::string::npos);
    }
    {
        // Empty meshes and missing trees.
        Mesh empty;
        std::unique_ptr<Mesh> b(blob());
        KDtree kdE(empty.vertices), kdB(b->vertices);
        xform xf2 = xform::translation(1, 2, 3);
        std::vector<float> w1, w2;
        EXPECT_EQ(ICP(&empty, b.get(), xform(), xf2, &kdE, &kdB, w1, w2, 5.0f, 0), -1.0f);
        EXPECT_EQ(ICP(b.get(), &empty, xform(), xf2, &kdB, &kdE, w1, w2, 5.0f, 0), -1.0f);
        EXPECT_EQ(ICP(b.get(), b.get(), xform(), xf2, nullptr, &kdB, w1, w2, 5.0f, 0), -1.0f);
        EXPECT_EQ(xf2, xform::translation(1, 2, 3));
    }
}

TEST(ICP, ReproducibleAndSafeFromSeveralThreads)
{
    Pair p(smallMotion());
    // Warm the lazily built tables so that every run starts from the same mesh state.
    xform ref;
    std::vector<float> w1, w2;
    const float e0 = ICP(p.m1.get(), p.m2.get(), xform(), ref, p.kd1.get(), p.kd2.get(), w1, w2, 5.0f, 0);
    ASSERT_GE(e0, 0.0f);

    // The process-wide generator is neither used nor needed.
    detail::tinyrnd_state().store(12345u);
    constexpr int kThreads = 4;
    std::vector<xform> got(kThreads);
    std::vector<float> errs(kThreads);
    std::vector<std::thread> th;
    for (int t = 0; t < kThreads; ++t)
        th.emplace_back([&, t] {
            std::vector<float> a, b;
            errs[size_t(t)] = ICP(p.m1.get(), p.m2.get(), xform(), got[size_t(t)], p.kd1.get(), p.kd2.get(), a, b,
                                  5.0f, 0);
        });
    for (auto& t : th) t.join();
    EXPECT_EQ(detail::tinyrnd_state().load(), 12345u);
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(errs[size_t(t)], e0) << t;
        EXPECT_EQ(got[size_t(t)], ref) << t;
    }
}

TEST(ICP, PointCloudSecondMeshAndScalePhase)
{
    // Mesh 2 as a point cloud (no faces): registered on normals up to sign.
    Pair p(smallMotion());
    Mesh cloud(p.m2.get(), true, false);
    KDtree kdc(cloud.vertices);
    xform xf2;
    std::vector<float> w1, w2;
    const float err = ICP(p.m1.get(), &cloud, xform(), xf2, p.kd1.get(), &kdc, w1, w2, 5.0f, 0);
    ASSERT_GE(err, 0.0f);
    EXPECT_LT(placementError(p.m1.get(), &cloud, xf2), 0.05f);

    // A copy 5% smaller: with the scale flag the registration recovers the scale.
    std::unique_ptr<Mesh> m1(blob());
    std::unique_ptr<Mesh> small(movedCopy(m1.get(), xform::scaling(1.05)));
    KDtree ka(m1->vertices), kb(small->vertices);
    xform xs;
    std::vector<float> a, b;
    ASSERT_GE(ICP(m1.get(), small.get(), xform(), xs, &ka, &kb, a, b, 5.0f, 0, true, false), 0.0f);
    EXPECT_NEAR(std::cbrt(xs(0, 0) * (xs(1, 1) * xs(2, 2) - xs(1, 2) * xs(2, 1)) -
                          xs(0, 1) * (xs(1, 0) * xs(2, 2) - xs(1, 2) * xs(2, 0)) +
                          xs(0, 2) * (xs(1, 0) * xs(2, 1) - xs(1, 1) * xs(2, 0))),
                1.05, 0.01);
    EXPECT_LT(placementError(m1.get(), small.get(), xs), 0.1f);
}

// Two scans of one bumpy patch that overlap in half of their width, sampled on
// grids offset by half a cell, with 10 micron noise on every coordinate: the
// registration undoes the motion to a few microns for every noise draw (the noise
// averaged over the many pairs of the last iteration).
TEST(ICP, NoisyPartialScansRegisterToMicrons)
{
    auto scan = [](float x0, float x1, float shift, std::mt19937& rng) {
        const int n = 120;
        const float h = (x1 - x0) / float(n - 1);
        std::normal_distribution<float> noise(0.0f, 0.010f);
        Mesh* m = new Mesh;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                const float x = x0 + (float(i) + shift) * h, y = (float(j) + shift) * 20.0f / float(n - 1);
                const float z = 1.5f * std::sin(0.7f * x) * std::cos(0.5f * y) + 0.8f * std::sin(0.05f * x * y);
                m->vertices.push_back(point(x + noise(rng), y + noise(rng), z + noise(rng)));
            }
        for (int i = 0; i + 1 < n; ++i)
            for (int j = 0; j + 1 < n; ++j) {
                const int a = i * n + j, b = a + n;
                m->faces.push_back(Mesh::Face(a, b, b + 1));
                m->faces.push_back(Mesh::Face(a, b + 1, a + 1));
            }
        return m;
    };
    const xform motion = xform::translation(0.3, -0.2, 0.25) * xform::rotation(2.0 * M_PI / 180.0, 0.3, 0.4, 1.0);
    for (unsigned seed : {3u, 4u, 5u}) {
        std::mt19937 rng(seed);
        std::unique_ptr<Mesh> m1(scan(0.0f, 20.0f, 0.0f, rng)), m2(scan(10.0f, 30.0f, 0.5f, rng));
        const std::vector<point> truth = m2->vertices;
        const xform back = invert_xform(motion);
        for (point& v : m2->vertices) v = back * v;
        m1->need_normals();
        m2->need_normals();
        KDtree kd1(m1->vertices), kd2(m2->vertices);
        xform xf2;
        std::vector<float> w1, w2;
        ASSERT_GE(ICP(m1.get(), m2.get(), xform(), xf2, &kd1, &kd2, w1, w2, 2.0f, 0), 0.0f) << seed;
        float worst = 0.0f;
        for (size_t i = 0; i < truth.size(); ++i) worst = std::max(worst, len(xf2 * m2->vertices[i] - truth[i]));
        EXPECT_LT(worst, 0.004f) << seed;
    }
}

TEST(ICPPairs, SelectionMedianAndRigidStep)
{
    EXPECT_EQ(icp_median_pair_dist2({}), 0.0f);
    std::vector<PtPair> pairs;
    for (float d : {3.0f, 1.0f, 2.0f, 5.0f}) pairs.emplace_back(point(0, 0, 0), point(d, 0, 0), point(0, 0, 1));
    EXPECT_EQ(icp_median_pair_dist2(pairs), 9.0f);  // element 2 of 1, 4, 9, 25

    // Uniform CDF over identical meshes: every pair has distance 0 and mesh 1's
    // point first; swapped pairs carry mesh 1's normal too.
    Pair p{xform()};
    const size_t n = p.m1->vertices.size();
    std::vector<float> cdf(n);
    for (size_t i = 0; i < n; ++i) cdf[i] = float(i + 1) / float(n);
    cdf[n - 1] = 1.0f;
    IcpRandom rng;
    std::vector<PtPair> got;
    icp_select_pairs(p.m1.get(), p.m2.get(), xform(), xform(), p.kd2.get(), cdf, 0.01f, 1.0f, got, false, rng);
    const size_t first = got.size();
    EXPECT_GT(first, 100u);
    icp_select_pairs(p.m2.get(), p.m1.get(), xform(), xform(), p.kd1.get(), cdf, 0.01f, 1.0f, got, true, rng);
    EXPECT_GT(got.size(), first);
    for (const PtPair& q : got) {
        EXPECT_EQ(q.p1, q.p2);
        EXPECT_NEAR(len(q.norm), 1.0f, 1e-4f);
    }
    // A CDF of the wrong size selects nothing.
    std::vector<PtPair> none;
    icp_select_pairs(p.m1.get(), p.m2.get(), xform(), xform(), p.kd2.get(), std::vector<float>(3, 1.0f), 0.01f,
                     1.0f, none, false, rng);
    EXPECT_TRUE(none.empty());

    // A translation-only step moves mesh 2 by the mean offset of the pairs.
    Pair q(xform::translation(0.3, 0, 0));
    xform xf2;
    float maxdist = 5.0f, incr = 0.02f;
    const float e = icp_iteration_rigid(q.m1.get(), q.m2.get(), xform(), xf2, q.kd1.get(), q.kd2.get(), maxdist, 0,
                                        cdf, cdf, incr, true, rng);
    ASSERT_GT(e, 0.0f);
    EXPECT_GT(xf2[12], 0.1);
    EXPECT_NEAR(xf2[13], 0.0, 0.1);
    EXPECT_EQ(xf2(0, 0), 1.0);
}

TEST(ICPEigen, SymmetricSolversAscendingAndOrthonormal)
{
    // Known 3x3 matrix with eigenvalues 1, 2, 4 and ties kept in index order.
    double A[3][3] = {{3, 1, 0}, {1, 3, 0}, {0, 0, 1}};
    double ev[3];
    ASSERT_TRUE(icp_eigen_solve(A, ev));
    EXPECT_NEAR(ev[0], 1.0, 1e-12);
    EXPECT_NEAR(ev[1], 2.0, 1e-12);
    EXPECT_NEAR(ev[2], 4.0, 1e-12);
    EXPECT_NEAR(std::fabs(A[2][0]), 1.0, 1e-12);  // eigenvector of 1 is the z axis

    double T[3][3] = {{2, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    ASSERT_TRUE(icp_eigen_solve(T, ev));
    EXPECT_EQ(ev[0], 1.0);
    EXPECT_EQ(ev[1], 1.0);
    EXPECT_EQ(ev[2], 2.0);
    EXPECT_NEAR(std::fabs(T[1][0]), 1.0, 1e-12);  // the lower index of the tie first
    EXPECT_NEAR(std::fabs(T[2][1]), 1.0, 1e-12);

    double bad[3][3] = {{NAN, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    EXPECT_FALSE(icp_eigen_solve(bad, ev));

    // Random symmetric 6x6 in single precision: A v = lambda v, ascending, orthonormal.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> U(-1, 1);
    float M[6][6], V[6][6], e6[6];
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j <= i; ++j) M[i][j] = M[j][i] = U(rng);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) V[i][j] = M[i][j];
    ASSERT_TRUE(icp_eigen_solve6(V, e6));
    for (int k = 0; k < 6; ++k) {
        if (k) {
            EXPECT_LE(e6[k - 1], e6[k]);
        }
        for (int r = 0; r < 6; ++r) {
            float mv = 0;
            for (int c = 0; c < 6; ++c) mv += M[r][c] * V[c][k];
            EXPECT_NEAR(mv, e6[k] * V[r][k], 1e-5f);
        }
        for (int l = 0; l < 6; ++l) {
            float d = 0;
            for (int r = 0; r < 6; ++r) d += V[r][k] * V[r][l];
            EXPECT_NEAR(d, k == l ? 1.0f : 0.0f, 1e-5f);
        }
    }
}

TEST(ICPScale, RecoversKnownScaleAboutCentroid)
{
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> U(-3, 3);
    std::vector<PtPair> same, doubled, stretched;
    const point g(1, 2, 3);
    // Offsets with zero mean, so that g is the centroid of every pair list.
    std::vector<point> ds;
    point mean(0, 0, 0);
    for (int i = 0; i < 60; ++i) {
        ds.emplace_back(U(rng), U(rng), U(rng));
        mean += ds.back();
    }
    mean /= float(ds.size());
    for (point d : ds) {
        d -= mean;
        same.emplace_back(g + d, g + d, point(0, 0, 1));
        doubled.emplace_back(g + d, g + 2.0f * d, point(0, 0, 1));
        stretched.emplace_back(g + d, g + point(3.0f * d[0] + d[1], d[1], d[2]), point(0, 0, 1));
    }
    for (bool affine : {false, true}) {
        xform xf = xform::translation(9, 9, 9);  // overwritten, not read
        compute_scale(same, xf, 0, affine);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(xf[i], xform()[i], 1e-5) << i << " affine " << affine;
    }
    // A p2 spread twice as large: the isotropic form scales by 0.5 about the centroid.
    xform xf;
    compute_scale(doubled, xf, 0, false);
    point c(0, 0, 0);
    for (const PtPair& p : doubled) c += p.p1 + p.p2;
    c /= float(2 * doubled.size());
    for (int r = 0; r < 3; ++r) EXPECT_NEAR(xf(r, r), 0.5, 1e-5);
    const point fixed = xf * c;
    EXPECT_NEAR(len(fixed - c), 0.0f, 1e-4f);
    // The affine form gives the mapped p2 points the covariance of the p1 points.
    compute_scale(stretched, xf, 0, true);
    double C1[3][3] = {}, C2[3][3] = {};
    for (const PtPair& p : stretched) {
        const point a = p.p1 - g, b = xf * p.p2 - g;
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) {
                C1[r][k] += a[r] * a[k];
                C2[r][k] += b[r] * b[k];
            }
    }
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(C2[r][k], C1[r][k], 1e-2 * C1[r][r]) << r << k;
    EXPECT_LT(len(xf * g - g), 1e-4f);

    compute_scale({}, xf, 0, false);
    EXPECT_EQ(xf, xform());
}

TEST(ICPOverlapWeights, BoxGridDistanceAndBorder)
{
    // Two 10 x 10 grids, the second shifted by 5 along x: only vertices over the
    // other grid (and not matched to its border) get weight 1.
    std::unique_ptr<Mesh> a(testmesh::grid(10)), b(testmesh::grid(10));
    KDtree ka(a->vertices), kb(b->vertices);
    const xform shift = xform::translation(5, 0, 0);
    std::vector<float> wa, wb;
    float maxdist = 0.5f;
    compute_overlaps(a.get(), b.get(), xform(), shift, &ka, &kb, wa, wb, maxdist, 0);
    ASSERT_EQ(wa.size(), a->vertices.size());
    ASSERT_EQ(wb.size(), b->vertices.size());
    EXPECT_EQ(maxdist, 0.5f);
    auto weightAt = [](const std::vector<float>& w, int i, int j) { return w[size_t(j * 11 + i)]; };
    EXPECT_EQ(weightAt(wa, 2, 5), 0.0f);   // not over b
    EXPECT_EQ(weightAt(wa, 7, 5), 1.0f);   // over b's interior
    EXPECT_EQ(weightAt(wa, 5, 5), 0.0f);   // over b's left border column
    EXPECT_EQ(weightAt(wa, 7, 0), 0.0f);   // over b's bottom border row
    EXPECT_EQ(weightAt(wb, 2, 5), 1.0f);   // b's x = 7 lies over a's interior
    EXPECT_EQ(weightAt(wb, 7, 5), 0.0f);   // beyond a

    // The same with b as a point cloud: its border no longer excludes anything.
    Mesh cloud(b.get(), true, false);
    KDtree kc(cloud.vertices);
    compute_overlaps(a.get(), &cloud, xform(), shift, &ka, &kc, wa, wb, maxdist, 0);
    EXPECT_EQ(weightAt(wa, 5, 5), 1.0f);
    EXPECT_EQ(weightAt(wa, 7, 0), 1.0f);

    // maxdist 0: replaced by the smaller cell edge (largest extent / 16).
    std::unique_ptr<Mesh> big(testmesh::grid(32));
    KDtree kbig(big->vertices);
    float md = 0.0f;
    compute_overlaps(a.get(), big.get(), xform(), xform(), &ka, &kbig, wa, wb, md, 0);
    EXPECT_FLOAT_EQ(md, 10.0f / 16.0f);

    // A mesh without vertices: empty weights for it, zeros for the other.
    Mesh empty;
    KDtree ke(empty.vertices);
    md = 1.0f;
    compute_overlaps(a.get(), &empty, xform(), xform(), &ka, &ke, wa, wb, md, 0);
    EXPECT_TRUE(wb.empty());
    EXPECT_EQ(std::count(wa.begin(), wa.end(), 1.0f), 0);
}

namespace {

// The weights by their definition, one full nearest-vertex search per vertex.
std::vector<float> referenceWeights(Mesh* A, Mesh* B, const xform& xfA, const xform& xfB, const KDtree& kdB,
                                    float maxdist)
{
    const Grid g(B->vertices);
    const xform xfAB = invert_xform(xfB) * xfA;
    const bool cloud = B->faces.empty();
    std::vector<float> w(A->vertices.size(), 0.0f);
    for (size_t i = 0; i < A->vertices.size(); ++i) {
        const point p = xfAB * A->vertices[i];
        if (!(p[0] >= g.minx && p[0] <= g.maxx && p[1] >= g.miny && p[1] <= g.maxy && p[2] >= g.minz &&
              p[2] <= g.maxz))
            continue;
        if (!g.cells[size_t(g.cellIndex(p))]) continue;
        const int j = kdB.closest_to_pt_idx(p, maxdist * maxdist);
        if (j >= 0 && (cloud || !B->is_bdy(j))) w[i] = 1.0f;
    }
    return w;
}

// Wavy sheet of n x n quads over 10 x 10 units with a square hole in the middle (a border inside
// the mesh) and, when `seam`, its middle row of vertices doubled: the faces above
// the row use the copies, so two coincident border vertices lie along the seam.
Mesh* holedSheet(int n, bool seam)
{
    std::unique_ptr<Mesh> g(testmesh::grid(n));
    for (point& v : g->vertices) {
        v = v * (10.0f / float(n));
        v[2] = 0.2f * std::sin(3.0f * v[0]) * std::cos(2.0f * v[1]);
    }
    Mesh* m = new Mesh;
    m->vertices = g->vertices;
    const int row = n / 2, copies = int(m->vertices.size());
    if (seam)
        for (int i = 0; i <= n; ++i) m->vertices.push_back(m->vertices[size_t(row * (n + 1) + i)]);
    for (const auto& f : g->faces) {
        point c = (g->vertices[size_t(f[0])] + g->vertices[size_t(f[1])] + g->vertices[size_t(f[2])]) / 3.0f;
        if (std::fabs(c[0] - 5.0f) < 1.0f && std::fabs(c[1] - 3.0f) < 1.0f) continue;  // the hole
        Mesh::Face nf = f;
        const float ymid = g->vertices[size_t(row * (n + 1))][1];
        if (seam && c[1] > ymid)
            for (int k = 0; k < 3; ++k)
                if (nf[k] / (n + 1) == row) nf[k] = copies + nf[k] % (n + 1);
        m->faces.push_back(nf);
    }
    m->need_normals();
    return m;
}

}  // namespace

TEST(ICPOverlapWeights, SameAsOneFullSearchPerVertex)
{
    // Partial overlap, a hole, a doubled seam, a slight tilt and several limits: the
    // weights equal those of a full search for every vertex (the fast path that
    // starts from the neighbouring vertex's answer must never decide differently).
    std::unique_ptr<Mesh> a(holedSheet(80, true)), b(holedSheet(64, false));
    KDtree ka(a->vertices), kb(b->vertices);
    const xform moves[] = {xform(), xform::translation(3.0, 0.4, 0.01),
                           xform::translation(2.0, -1.0, 0.0) * xform::rotation(0.05, 0.3, 0.2, 1.0)};
    for (const xform& xf2 : moves)
        for (float maxdist : {0.02f, 0.08f, 0.3f, 2.0f}) {
            SCOPED_TRACE(testing::Message() << "maxdist " << maxdist);
            std::vector<float> wa, wb;
            float md = maxdist;
            compute_overlaps(a.get(), b.get(), xform(), xf2, &ka, &kb, wa, wb, md, 0);
            const std::vector<float> ra = referenceWeights(a.get(), b.get(), xform(), xf2, kb, maxdist);
            const std::vector<float> rb = referenceWeights(b.get(), a.get(), xf2, xform(), ka, maxdist);
            EXPECT_EQ(wa, ra);
            EXPECT_EQ(wb, rb);
            EXPECT_GT(std::count(wa.begin(), wa.end(), 1.0f), 0);
            EXPECT_GT(std::count(wa.begin(), wa.end(), 0.0f), 0);
        }
}
