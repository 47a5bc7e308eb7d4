// Gaussian diffusion filters: fields, normals, curvatures and the two
// position filters.
#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Mesh.h"
#include "TestMeshes.h"
#include "diffuse.h"

using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::vec2;
using meshkernel::vec4;
using testmesh::CapturePrints;

namespace {

using MeshPtr = std::unique_ptr<Mesh>;

// UV sphere of radius 10 (1106 vertices) with radial noise of up to +-amp.
MeshPtr noisy_sphere(float amp, unsigned seed = 11)
{
    MeshPtr m(testmesh::sphere(10.0f, 48, 24));
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-amp, amp);
    // The sphere has radius 10, so dividing by 10 makes the drawn number the radial shift itself:
    // a draw of 0.3 scales p by 1.03 and puts it at radius 10.3. An amp of 0 leaves the sphere
    // unchanged, and the fixed seed makes a repeated run use the same noise.
    for (point& p : m->vertices) p = p * (1.0f + u(rng) / 10.0f);
    return m;
}

// Flat n x n grid (spacing 1) with z noise of up to +-amp on interior vertices.
MeshPtr noisy_grid(int n, float amp, unsigned seed = 5)
{
    MeshPtr m(testmesh::grid(n));
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-amp, amp);
    // A grid of n cells has n + 1 vertices per row, hence the stride. Running from 1 to n - 1
    // skips the border, which stays at z = 0. For n = 4, vertex (2, 2) has index 2 * 5 + 2 = 12,
    // the centre of the grid.
    for (int j = 1; j < n; ++j)
        for (int i = 1; i < n; ++i) m->vertices[size_t(j * (n + 1) + i)][2] = u(rng);
    return m;
}

// Measures the distance from the plane z = 0, not the spread about the mean height, so a filter
// that shifted the whole sheet would score worse too.
double rms_z(const Mesh& m)
{
    double s = 0;
    for (const point& p : m.vertices) s += double(p[2]) * p[2];
    return std::sqrt(s / double(m.vertices.size()));
}

// Mean of the squares minus the square of the mean, summed in double so that the subtraction of
// two nearly equal numbers keeps enough digits. The field must not be empty, since n is a divisor.
double variance(const std::vector<float>& x)
{
    double s = 0, s2 = 0;
    for (float v : x) {
        s += v;
        s2 += double(v) * v;
    }
    const double n = double(x.size());
    return s2 / n - (s / n) * (s / n);
}

// Compares with ==, without a tolerance. Zero and negative zero therefore count as equal, and a
// point holding a NaN differs even from itself.
bool same_bits(const point& a, const point& b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// Scoped setting of the OpenMP thread count. The old count is read in the initialiser list, before
// the body changes it, and the destructor puts it back however the scope is left, so later tests
// are not affected.
struct ThreadCount {
    explicit ThreadCount(int n) : saved(omp_get_max_threads()) { omp_set_num_threads(n); }
    ~ThreadCount() { omp_set_num_threads(saved); }
    int saved;
};

// Floats of a field value, for the value types of diffuse_vector.
inline const float* floats_of(const float& x) { return &x; }
// Both overloads have to be declared before expect_constant_field_stays. They live outside
// namespace meshkernel, so argument-dependent lookup would not find them when the template is
// instantiated.
template <int N>
const float* floats_of(const meshkernel::Vec<N, float>& x)
{
    return x.v;
}

// A weighted mean of equal values can differ from them only by rounding, so the tolerance is
// relative to each component: 200 may be off by 0.002, but 0.1 only by 0.000001. A zero component
// would have to match exactly. nfloats must not exceed the number of floats in T.
template <class T>
void expect_constant_field_stays(const T& value, int nfloats)
{
    MeshPtr m = noisy_sphere(0.5f);
    std::vector<T> field(m->vertices.size(), value);
    meshkernel::diffuse_vector(m.get(), field, 3.0f * m->feature_size());
    ASSERT_EQ(field.size(), m->vertices.size());
    for (const T& x : field)
        for (int k = 0; k < nfloats; ++k)
            ASSERT_NEAR(floats_of(x)[k], floats_of(value)[k], 1e-5f * std::fabs(floats_of(value)[k]));
}

}  // namespace

// ---------------------------------------------------------------- diffuse_vector

TEST(DiffuseVector, ConstantFieldStaysConstantForEveryValueType)
{
    expect_constant_field_stays(3.25f, 1);
    expect_constant_field_stays(vec2(-1.5f, 7.0f), 2);
    expect_constant_field_stays(point(0.1f, 200.0f, -3.0f), 3);
    expect_constant_field_stays(vec4(1, 2, 3, -4), 4);
}

TEST(DiffuseVector, NoisyFieldLosesMostOfItsVariance)
{
    // With amp 0 the surface itself is clean, so the only noise is in the field. A uniform draw of
    // width 2 has variance 4 / 12, about 0.33, which puts the limit below near 0.067.
    MeshPtr m = noisy_sphere(0.0f);
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> field(m->vertices.size());
    for (float& x : field) x = 5.0f + u(rng);
    const double before = variance(field);
    meshkernel::diffuse_vector(m.get(), field, 2.0f * m->feature_size());
    EXPECT_LT(variance(field), 0.2 * before);
    for (float x : field) EXPECT_TRUE(x >= 4.0f && x <= 6.0f);  // a weighted mean stays in range
}

TEST(DiffuseVector, VerticesWithoutNeighboursKeepTheirValueExactly)
{
    // A point cloud has no neighbours at all; in a mesh, an isolated vertex.
    MeshPtr cloud = noisy_sphere(0.3f);
    cloud->faces.clear();
    MeshPtr mesh = noisy_sphere(0.3f);
    // No face refers to this vertex, and being appended last it is the one that field.back()
    // belongs to.
    mesh->vertices.push_back(point(0.1f, 0.2f, 0.3f));
    for (Mesh* m : {cloud.get(), mesh.get()}) {
        std::vector<float> field(m->vertices.size());
        // Values that vary from vertex to vertex are needed here: a constant field would survive
        // filtering and prove nothing.
        for (size_t v = 0; v < field.size(); ++v) field[v] = std::sin(0.37f * float(v)) * 3.0f + 0.1f;
        const std::vector<float> before = field;
        meshkernel::diffuse_vector(m, field, 5.0f);
        if (m->faces.empty()) {
            EXPECT_EQ(field, before);
        } else {
            EXPECT_EQ(field.back(), before.back());
            // Vertex 5 has neighbours and must change. This shows that the filter really ran, so
            // the unchanged last value is not just the result of an early return.
            EXPECT_NE(field[5], before[5]);
        }
    }
}

TEST(DiffuseVector, OpposedNormalNeitherContributesNorPassesTheWalkOn)
{
    // Bowtie: triangles (0, 1, 2) and (2, 3, 4) meet only at vertex 2.
    MeshPtr m(testmesh::make({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}}, {{0, 1, 2}, {2, 3, 4}}));
    // Only the far side, vertices 3 and 4, holds anything but zero, so a positive value at 0 or 1
    // can only have come across vertex 2.
    const std::vector<float> field = {0, 0, 0, 10, 10};
    struct Case {
        point centreNormal;
        bool reachesFarSide;
    };
    // Against the normal (0, 0, 1) of the other vertices the three cases have dot products 1, -1
    // and 0. The last one shows that a perpendicular normal blocks the walk just as an opposed one
    // does.
    for (const Case c : {Case{point(0, 0, 1), true}, Case{point(0, 0, -1), false}, Case{point(1, 0, 0), false}}) {
        SCOPED_TRACE(testing::Message() << c.centreNormal[2]);
        MeshPtr t(new Mesh(*m));
        t->normals.assign(5, point(0, 0, 1));
        // The normals are set by hand before the call, so the filter works with these and not with
        // ones derived from the flat faces.
        t->normals[2] = c.centreNormal;
        std::vector<float> f = field;
        // The width of 100 dwarfs the bowtie, whose farthest vertices are about 2.8 apart.
        // Distance weights are all close to 1, and only the normals decide what gets through.
        meshkernel::diffuse_vector(t.get(), f, 100.0f);
        EXPECT_EQ(f[0] > 0.0f, c.reachesFarSide);
        EXPECT_EQ(f[1] > 0.0f, c.reachesFarSide);
        if (!c.reachesFarSide) {
            EXPECT_EQ(f[2], 0.0f);  // every neighbour dropped: its own value
        }
    }
}

TEST(DiffuseVector, NothingContributesFromThreeSigmaOn)
{
    // sigma 1. Vertex 2 lies exactly 3 from vertex 0; vertex 1 at 3 (nothing)
    // or just inside, at 2.9 (weight exp(-4.205) times its point area).
    for (const float x1 : {3.0f, 2.9f}) {
        SCOPED_TRACE(x1);
        MeshPtr m(testmesh::make({{0, 0, 0}, {x1, 0, 0}, {0, 3, 0}}, {{0, 1, 2}}));
        // Equal normals take the normal test out of play, leaving distance as the only reason to
        // drop a vertex.
        m->normals.assign(3, point(0, 0, 1));
        m->need_pointareas();
        std::vector<float> f = {0, 1, 0};
        meshkernel::diffuse_vector(m.get(), f, 1.0f);
        if (x1 == 3.0f) {
            EXPECT_EQ(f[0], 0.0f);
        } else {
            // The centre has distance 0 and so weighs its plain point area, while vertex 1 weighs
            // about 0.0149 times its own. Vertex 2 carries the value 0, but if it were counted its
            // weight, about 0.011 times its area, would enlarge the denominator and miss the
            // tolerance.
            const double w1 = std::exp(-0.5 * 2.9 * 2.9) * m->pointareas[1];
            EXPECT_NEAR(f[0], w1 / (m->pointareas[0] + w1), 1e-6);
            EXPECT_GT(f[0], 0.0f);
        }
    }
}

TEST(DiffuseVector, BadInputsLeaveEverythingUnchanged)
{
    MeshPtr m = noisy_sphere(0.2f);
    std::vector<float> shortField(m->vertices.size() - 1, 2.0f);
    // One outlier makes the field uneven, so any filtering of this too short field would show in
    // the comparison.
    shortField[0] = 50.0f;
    const std::vector<float> before = shortField;
    meshkernel::diffuse_vector(m.get(), shortField, 5.0f);
    EXPECT_EQ(shortField, before);

    Mesh empty;
    std::vector<point> none;
    meshkernel::diffuse_vector(&empty, none, 1.0f);
    meshkernel::diffuse_normals(&empty, 1.0f);
    meshkernel::diffuse_curv(&empty, 1.0f);
    meshkernel::diffuse_dcurv(&empty, 1.0f);
    meshkernel::smooth_mesh(&empty, 1.0f);
    meshkernel::bilateral_smooth_mesh(&empty, 1.0f, 1.0f);
    meshkernel::smooth_mesh(nullptr, 1.0f);
    // An empty mesh must also come back without normals or point areas having been created for it.
    EXPECT_TRUE(empty.vertices.empty() && empty.normals.empty() && empty.pointareas.empty());

    // A zero width filters nothing (and produces no NaN).
    MeshPtr z = noisy_sphere(0.2f);
    std::vector<float> field(z->vertices.size());
    for (size_t v = 0; v < field.size(); ++v) field[v] = float(v % 7);
    const std::vector<float> fieldBefore = field;
    meshkernel::diffuse_vector(z.get(), field, 0.0f);
    EXPECT_EQ(field, fieldBefore);
    const std::vector<point> posBefore = z->vertices;
    meshkernel::smooth_mesh(z.get(), 0.0f);
    EXPECT_EQ(z->vertices, posBefore);
}

// ---------------------------------------------------------------- normals

TEST(DiffuseNormals, NoisyPlaneNormalsTurnTowardThePlaneNormal)
{
    MeshPtr m = noisy_grid(30, 0.3f);
    m->need_normals();
    // For a unit normal, 1 - n[2] is one minus the cosine of its angle to the z axis: 0 when
    // upright, 0.5 at 60 degrees, 2 when pointing down.
    auto meanTilt = [](const Mesh& x) {
        double s = 0;
        for (const point& n : x.normals) s += 1.0 - n[2];
        return s / double(x.normals.size());
    };
    const double before = meanTilt(*m);
    meshkernel::diffuse_normals(m.get(), 2.0f);
    EXPECT_LT(meanTilt(*m), 0.3 * before);
    for (const point& n : m->normals) EXPECT_NEAR(meshkernel::len(n), 1.0f, 1e-5f);
}

TEST(DiffuseNormals, CancellingNormalBecomesXAxis)
{
    // A zero normal agrees with no neighbour: its filtered value stays zero.
    MeshPtr m = noisy_grid(4, 0.0f);
    m->normals.assign(m->vertices.size(), point(0, 0, 1));
    m->normals[12] = point(0, 0, 0);
    meshkernel::diffuse_normals(m.get(), 3.0f);
    // A zero vector has no direction to normalise, so the result falls back to the x axis. The
    // corner normal checked next also shows that the zero normal did not disturb the others.
    EXPECT_TRUE(same_bits(m->normals[12], point(1, 0, 0)));
    EXPECT_TRUE(same_bits(m->normals[0], point(0, 0, 1)));
}

// ---------------------------------------------------------------- curvatures

TEST(DiffuseCurv, NoisySphereCurvaturesEvenOutAroundOneOverR)
{
    MeshPtr m = noisy_sphere(0.15f);
    m->need_curvatures();
    std::vector<float> mean(m->vertices.size());
    // The mean of the two principal curvatures is used because it does not depend on which of them
    // is listed first. On a sphere of radius 10 both have magnitude 0.1.
    for (size_t v = 0; v < mean.size(); ++v) mean[v] = 0.5f * (m->principalCurv1[v] + m->principalCurv2[v]);
    const double before = variance(mean);
    meshkernel::diffuse_curv(m.get(), 3.0f * m->feature_size());
    double avg = 0;
    for (size_t v = 0; v < mean.size(); ++v) {
        mean[v] = 0.5f * (m->principalCurv1[v] + m->principalCurv2[v]);
        avg += mean[v];
        const point& n = m->normals[v];
        EXPECT_NEAR(std::fabs(meshkernel::dot(m->principalDir1[v], n)), 0.0f, 1e-4f);
        EXPECT_NEAR(meshkernel::len(m->principalDir1[v]), 1.0f, 1e-4f);
        // Filtering can change which curvature is the stronger, so the order by magnitude, with
        // its matching direction in principalDir1, has to hold again afterwards.
        EXPECT_GE(std::fabs(m->principalCurv1[v]), std::fabs(m->principalCurv2[v]));
    }
    avg /= double(mean.size());
    EXPECT_LT(variance(mean), 0.3 * before);
    // The absolute value makes the check independent of the sign convention for curvature and of
    // the way the faces are oriented.
    EXPECT_NEAR(std::fabs(avg), 0.1, 0.02);
}

// Curvature is constant on a perfect sphere, so its derivatives are zero there. What need_dcurv
// finds on this mesh stems from the noise and the triangulation, and smoothing should reduce it.
TEST(DiffuseDcurv, NoisySphereDerivativesShrinkTowardZero)
{
    MeshPtr m = noisy_sphere(0.15f);
    m->need_dcurv();
    auto rms = [](const Mesh& x) {
        double s = 0;
        for (const vec4& d : x.dcurv) s += double(meshkernel::len2(d));
        return std::sqrt(s / double(x.dcurv.size()));
    };
    const double before = rms(*m);
    meshkernel::diffuse_dcurv(m.get(), 3.0f * m->feature_size());
    ASSERT_EQ(m->dcurv.size(), m->vertices.size());
    EXPECT_LT(rms(*m), 0.5 * before);
}

// ---------------------------------------------------------------- position filters

TEST(SmoothMesh, NoisyPlaneGetsFlatterAndNormalsAreTheFilteredOnes)
{
    MeshPtr m = noisy_grid(30, 0.2f);
    // The copy is taken before any filtering, so ref still has the original noisy positions when
    // its normals are diffused below.
    MeshPtr ref(new Mesh(*m));
    const double before = rms_z(*m);
    meshkernel::smooth_mesh(m.get(), 2.0f);
    EXPECT_LT(rms_z(*m), 0.5 * before);
    // Half the width given to smooth_mesh. An exact match means that the normals left on m are
    // those filtered at width 1 from the unmoved positions, not ones recomputed after the move.
    meshkernel::diffuse_normals(ref.get(), 1.0f);
    for (size_t v = 0; v < m->normals.size(); ++v) EXPECT_TRUE(same_bits(m->normals[v], ref->normals[v])) << v;
    EXPECT_FALSE(m->bbox.valid);
}

TEST(SmoothMesh, SphereKeepsItsSize)
{
    MeshPtr m = noisy_sphere(0.3f);
    meshkernel::smooth_mesh(m.get(), 2.0f * m->feature_size());
    double mean = 0;
    for (const point& p : m->vertices) mean += meshkernel::len(p);
    mean /= double(m->vertices.size());
    // Plain averaging of positions on a curved surface pulls points inward. The mean radius may
    // drift by at most 1 percent, between 9.9 and 10.1.
    EXPECT_NEAR(mean, 10.0, 0.1);
}

TEST(SmoothMesh, MeshWithoutFacesDoesNotMove)
{
    MeshPtr m = noisy_sphere(0.3f);
    m->faces.clear();
    const std::vector<point> before = m->vertices;
    meshkernel::smooth_mesh(m.get(), 2.0f);
    EXPECT_EQ(m->vertices, before);
}

TEST(BilateralSmooth, FlatRegionMovesOnlyWithinThePlane)
{
    MeshPtr m(testmesh::grid(20));
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> u(-0.25f, 0.25f);
    // The jitter stays in the plane, so z is exactly 0 and can be compared without a tolerance. At
    // up to 0.25 each way, neighbours in a row remain at least 0.5 apart.
    for (point& p : m->vertices) p = point(p[0] + u(rng), p[1] + u(rng), 0.0f);
    const point lone(5.5f, 5.5f, 0.0f);
    // Appended after the jitter loop, so its position is known exactly. It has to lie at z = 0 as
    // well, because the loop below checks every vertex.
    m->vertices.push_back(lone);
    const std::vector<point> before = m->vertices;
    meshkernel::bilateral_smooth_mesh(m.get(), 2.0f, 0.5f);
    int moved = 0;
    for (size_t v = 0; v < before.size(); ++v) {
        EXPECT_EQ(m->vertices[v][2], 0.0f) << v;
        moved += !same_bits(m->vertices[v], before[v]);
    }
    // There are 21 * 21 = 441 grid vertices. Requiring more than 300 to move rules out a filter
    // that passes the z check by doing nothing.
    EXPECT_GT(moved, 300);
    EXPECT_TRUE(same_bits(m->vertices.back(), lone));  // no adjacent faces: stays
}

TEST(BilateralSmooth, NoisyPlaneGetsFlatter)
{
    MeshPtr m = noisy_grid(30, 0.1f);
    const double before = rms_z(*m);
    // Both widths are far larger than the 0.1 noise, so the bumps are smoothed away and not
    // preserved as features.
    meshkernel::bilateral_smooth_mesh(m.get(), 2.0f, 1.0f);
    EXPECT_LT(rms_z(*m), 0.5 * before);
}

// ---------------------------------------------------------------- all filters

TEST(Diffuse, SameResultWithOneAndManyThreads)
{
    MeshPtr base = noisy_sphere(0.3f);
    base->vertices.push_back(point(20, 0, 0));  // isolated
    // Computed once on the base, after the isolated vertex is added, so that both runs start from
    // copies of the same tables and only the filters can differ.
    base->need_dcurv();
    std::vector<MeshPtr> out;
    std::vector<std::vector<point>> fields;
    for (const int threads : {1, 4}) {
        ThreadCount tc(threads);
        MeshPtr a(new Mesh(*base));
        std::vector<point> field = a->vertices;
        meshkernel::diffuse_vector(a.get(), field, 2.0f);
        fields.push_back(field);
        // From here the filters run in turn on one mesh, so a difference in an early one can also
        // carry through to the results compared at the end.
        meshkernel::diffuse_curv(a.get(), 2.0f);
        meshkernel::diffuse_dcurv(a.get(), 2.0f);
        meshkernel::smooth_mesh(a.get(), 2.0f);
        meshkernel::bilateral_smooth_mesh(a.get(), 2.0f, 1.0f);
        out.push_back(std::move(a));
    }
    // Exact equality is intended: the result at a vertex must not depend on how the work is
    // divided, not even in the order in which floats are added.
    EXPECT_EQ(fields[0], fields[1]);
    EXPECT_EQ(out[0]->vertices, out[1]->vertices);
    EXPECT_EQ(out[0]->normals, out[1]->normals);
    EXPECT_EQ(out[0]->principalDir1, out[1]->principalDir1);
    EXPECT_EQ(out[0]->principalCurv1, out[1]->principalCurv1);
    EXPECT_EQ(out[0]->principalCurv2, out[1]->principalCurv2);
    EXPECT_EQ(out[0]->dcurv, out[1]->dcurv);
}

TEST(Diffuse, VerboseLinesFrameEachFilter)
{
    MeshPtr m = noisy_sphere(0.1f);
    m->need_dcurv();
    m->need_neighbors();  // so that no table-building line comes first
    m->need_across_edge();
    std::vector<float> field(m->vertices.size(), 1.0f);
    struct Case {
        const char* start;
        std::function<void()> run;
    };
    // The lambdas capture by reference, so every case works on the mesh and field that the
    // previous ones left behind. That is harmless here because only the printed text is checked.
    const Case cases[] = {
        {"\rSmoothing vector field... ", [&] { meshkernel::diffuse_vector(m.get(), field, 1.0f); }},
        {"\rSmoothing normals... ", [&] { meshkernel::diffuse_normals(m.get(), 1.0f); }},
        {"\rSmoothing curvatures... ", [&] { meshkernel::diffuse_curv(m.get(), 1.0f); }},
        {"\rSmoothing curvature derivatives... ", [&] { meshkernel::diffuse_dcurv(m.get(), 1.0f); }},
        {"\rSmoothing... ", [&] { meshkernel::smooth_mesh(m.get(), 1.0f); }},
        {"\rSmoothing... ", [&] { meshkernel::bilateral_smooth_mesh(m.get(), 1.0f, 1.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        CapturePrints cap(true);
        c.run();
        const std::string out = cap.out();
        // rfind with position 0 can match only at the very start, so this is a prefix test: it
        // gives 0 on a match and npos otherwise.
        EXPECT_EQ(out.rfind(c.start, 0), 0u) << out;
        const size_t done = out.rfind("Done.  Filtering took ");
        ASSERT_NE(done, std::string::npos);
        // The ending is six characters long, counting the space and the newline. The assertion
        // above guarantees that the output is longer than that, so the subtraction cannot wrap
        // around.
        EXPECT_EQ(out.substr(out.size() - 6), " sec.\n");
    }
}
