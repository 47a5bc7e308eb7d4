// The sculpting brushes' mesh work: the slider mappings and the fall-off, the
// region under the brush (connected, unfrozen, inside the sphere), the smoothing,
// add/remove and Taubin passes with the height limit over a reference surface,
// the stroke's touched list, the frozen-area passes and the subdivided reference.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "KDtree.h"
#include "Mesh.h"
#include "TestMeshes.h"
#include "steps/cmdlocalchanges/sculptbrush.h"
#include "subdiv.h"

using meshkernel::KDtree;
using meshkernel::Mesh;
using meshkernel::point;
using sculptbrush::SculptData;

namespace {

// A flat n x n grid in z = 0 with the given spacing, normals +z.
std::unique_ptr<Mesh> flatGrid(int n, float spacing)
{
    std::unique_ptr<Mesh> m(testmesh::grid(n));
    for (point& p : m->vertices) p *= spacing;
    m->need_normals();
    return m;
}

int vertexAt(const Mesh& m, const point& p)
{
    int best = 0;
    for (size_t i = 0; i < m.vertices.size(); ++i)
        if (dist2(m.vertices[i], p) < dist2(m.vertices[size_t(best)], p)) best = int(i);
    return best;
}

}  // namespace

TEST(SculptBrushes, SliderMappingsAndFallOff)
{
    struct Row {
        int slider;
        float radius, displacement, factor;
    };
    for (const Row& r : {Row{1, 0.11f, 0.012f, 0.001f}, Row{40, 0.5f, 0.09f, 0.04f}, Row{45, 0.55f, 0.1f, 0.045f},
                         Row{100, 1.1f, 0.21f, 0.1f}, Row{140, 1.5f, 0.29f, 0.14f}}) {
        SCOPED_TRACE(r.slider);
        EXPECT_NEAR(sculptbrush::radiusFromSlider(r.slider), r.radius, 1e-6f);
        EXPECT_NEAR(sculptbrush::displacementFromSlider(r.slider), r.displacement, 1e-6f);
        EXPECT_NEAR(sculptbrush::smoothFactorFromSlider(r.slider), r.factor, 1e-6f);
    }
    EXPECT_FLOAT_EQ(sculptbrush::displacementFromSlider(0), 0.01f);
    // Presets are percentages of the slider's 140.
    EXPECT_EQ(sculptbrush::sliderFromPreference(50.0f), 70);
    EXPECT_EQ(sculptbrush::sliderFromPreference(100.0f), 140);
    EXPECT_EQ(sculptbrush::sliderFromPreference(33.0f), 46);

    const float r2 = 0.8f * 0.8f;
    EXPECT_NEAR(sculptbrush::displacementWeight(0.0f, r2), 0.993f, 0.0005f);
    EXPECT_NEAR(sculptbrush::displacementWeight(r2 / 2.0f, r2), 0.5f, 1e-6f);
    EXPECT_NEAR(sculptbrush::displacementWeight(r2, r2), 0.0067f, 0.0001f);
    EXPECT_GT(sculptbrush::displacementWeight(0.1f * r2, r2), sculptbrush::displacementWeight(0.2f * r2, r2));
}

TEST(SculptBrushes, RegionIsTheConnectedUnfrozenPatchInsideTheSphere)
{
    // Two parallel sheets 0.1 apart, not connected: the brush sphere holds both.
    std::unique_ptr<Mesh> m = flatGrid(10, 0.1f);
    std::unique_ptr<Mesh> upper = flatGrid(10, 0.1f);
    const int nv = int(m->vertices.size());
    for (point p : upper->vertices) m->vertices.push_back(p + point(0, 0, 0.1f));
    for (auto f : upper->faces) m->faces.emplace_back(f[0] + nv, f[1] + nv, f[2] + nv);
    m->normals.clear();
    SculptData d;
    ASSERT_TRUE(d.prepare(m.get()));
    KDtree tree(m->vertices);
    d.radius2 = 0.25f * 0.25f;
    const point pick(0.5f, 0.5f, 0.0f);
    const int seed = d.seed(tree, pick);
    ASSERT_EQ(seed, vertexAt(*m, pick));

    std::vector<int> region;
    d.growRegion(seed, pick, region);
    ASSERT_FALSE(region.empty());
    EXPECT_EQ(region.front(), seed);
    for (int v : region) {
        EXPECT_LT(v, nv) << "the second sheet is not reached";
        EXPECT_LE(dist2(m->vertices[size_t(v)], pick), d.radius2 + 1e-6f);
    }
    // Every vertex of the first sheet inside the sphere is there (the disc is
    // connected on the grid), each once; the visited marks are clear afterwards.
    size_t inside = 0;
    for (int v = 0; v < nv; ++v) inside += dist2(m->vertices[size_t(v)], pick) <= d.radius2;
    std::vector<int> sorted = region;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
    EXPECT_EQ(region.size(), inside);
    EXPECT_TRUE(std::all_of(m->flags.begin(), m->flags.end(), [](unsigned f) { return f == 0; }));

    // A frozen ring around the seed walls the rest off; a frozen seed gives nothing.
    for (int u : m->neighbors[size_t(seed)]) d.frozen.set(size_t(u));
    d.growRegion(seed, pick, region);
    EXPECT_EQ(region, std::vector<int>{seed});
    d.frozen.set(size_t(seed));
    d.growRegion(seed, pick, region);
    EXPECT_TRUE(region.empty());

    // No vertex within the radius: no seed.
    EXPECT_EQ(d.seed(tree, point(5, 5, 5)), -1);
}

TEST(SculptBrushes, SmallestRadiusOnACoarseMeshSmoothsTheSeedAlone)
{
    std::unique_ptr<Mesh> m = flatGrid(6, 1.0f);
    const int seed = vertexAt(*m, point(3, 3, 0));
    m->vertices[size_t(seed)][2] = 0.5f;
    SculptData d;
    ASSERT_TRUE(d.prepare(m.get()));
    KDtree tree(m->vertices);
    d.radius2 = std::pow(sculptbrush::radiusFromSlider(1), 2.0f);
    d.smoothFactor = 0.045f;
    std::vector<int> region;
    d.smooth(tree, point(3, 3, 0.5f), region);
    EXPECT_EQ(region, std::vector<int>{seed});
    // Five passes towards the neighbours' mean (z = 0): 0.5 * 0.955^5.
    EXPECT_NEAR(d.positions[size_t(seed)][2], 0.5f * std::pow(0.955f, 5.0f), 1e-5f);
    for (size_t v = 0; v < m->vertices.size(); ++v)
        if (int(v) != seed) EXPECT_EQ(d.positions[v], m->vertices[v]);
    // The mesh itself waits for the stroke end.
    EXPECT_EQ(m->vertices[size_t(seed)][2], 0.5f);
}

TEST(SculptBrushes, AddRaisesInsideTheBrushOnlyAndTheStrokeListsWhatMoved)
{
    std::unique_ptr<Mesh> m = flatGrid(40, 0.05f);
    SculptData d;
    ASSERT_TRUE(d.prepare(m.get()));
    KDtree tree(m->vertices);
    d.radius2 = 0.5f * 0.5f;
    d.displacement = sculptbrush::displacementFromSlider(45);
    d.direction = 1.0f;
    const point pick(1.0f, 1.0f, 0.0f);
    std::vector<int> region;
    d.addRemove(tree, pick, region);
    ASSERT_FALSE(region.empty());
    const int centre = vertexAt(*m, pick);
    EXPECT_GT(d.positions[size_t(centre)][2], 0.05f);
    EXPECT_LE(d.positions[size_t(centre)][2], 0.1f);
    for (size_t v = 0; v < m->vertices.size(); ++v) {
        const bool inRegion = std::find(region.begin(), region.end(), int(v)) != region.end();
        if (!inRegion) EXPECT_EQ(d.positions[v], m->vertices[v]);
        if (inRegion) EXPECT_GE(d.positions[v][2], 0.0f);
    }

    std::vector<int> indices;
    std::vector<point> before, normals;
    const size_t moved = d.takeTouched(indices, before, normals);
    EXPECT_EQ(moved, region.size());
    EXPECT_TRUE(std::is_sorted(indices.begin(), indices.end()));
    for (size_t k = 0; k < indices.size(); ++k) {
        EXPECT_EQ(before[k], m->vertices[size_t(indices[k])]);
        EXPECT_NEAR(normals[k][2], 1.0f, 1e-6f) << normals[k][0] << " " << normals[k][1];
    }
    // The marks are consumed.
    EXPECT_EQ(d.touched.countSet(), 0u);
    EXPECT_EQ(d.takeTouched(indices, before, normals), 0u);
}

TEST(SculptBrushes, RemovingStopsShortOfTheHeightLimitAndFrozenVerticesStay)
{
    std::unique_ptr<Mesh> m = flatGrid(40, 0.05f);
    SculptData d;
    ASSERT_TRUE(d.prepare(m.get()));
    KDtree tree(m->vertices);
    d.radius2 = 0.6f * 0.6f;
    d.displacement = sculptbrush::displacementFromSlider(100);
    d.direction = -1.0f;
    d.minHeight = -0.01f;
    // A frozen stripe through the middle of the brush.
    for (size_t v = 0; v < m->vertices.size(); ++v)
        if (std::fabs(m->vertices[v][0] - 1.0f) < 0.03f) d.frozen.set(v);
    std::vector<int> region;
    for (int pick = 0; pick < 30; ++pick) d.addRemove(tree, point(1.1f, 1.0f, 0.0f), region);
    float lowest = 0.0f;
    for (size_t v = 0; v < m->vertices.size(); ++v) {
        const float h = d.positions[v][2];
        EXPECT_GT(h, -0.01f) << "vertex " << v;
        lowest = std::min(lowest, h);
        if (d.frozen.test(v)) EXPECT_EQ(d.positions[v], m->vertices[v]);
    }
    EXPECT_LT(lowest, -0.005f) << "removal went down towards the limit";

    // Without the limit the same strokes go deep.
    SculptData free;
    ASSERT_TRUE(free.prepare(m.get()));
    free.radius2 = d.radius2;
    free.displacement = d.displacement;
    free.direction = -1.0f;
    for (int pick = 0; pick < 30; ++pick) free.addRemove(tree, point(1.0f, 1.0f, 0.0f), region);
    EXPECT_LT(free.positions[size_t(vertexAt(*m, point(1, 1, 0)))][2], -0.5f);

    // A pick on frozen vertices alone moves nothing and leaves no mark.
    SculptData allFrozen;
    ASSERT_TRUE(allFrozen.prepare(m.get()));
    for (size_t v = 0; v < m->vertices.size(); ++v) allFrozen.frozen.set(v);
    allFrozen.addRemove(tree, point(1, 1, 0), region);
    EXPECT_TRUE(region.empty());
    EXPECT_EQ(allFrozen.touched.countSet(), 0u);
}

TEST(SculptBrushes, TaubinMovesAlongTheSurfaceOnly)
{
    std::unique_ptr<Mesh> m = flatGrid(20, 0.1f);
    // Uneven spacing inside the plane.
    for (size_t v = 0; v < m->vertices.size(); ++v) {
        m->vertices[v][0] += 0.02f * float(std::sin(double(v) * 1.7));
        m->vertices[v][1] += 0.02f * float(std::cos(double(v) * 2.3));
    }
    SculptData d;
    ASSERT_TRUE(d.prepare(m.get()));
    KDtree tree(m->vertices);
    d.radius2 = 0.5f * 0.5f;
    std::vector<int> region;
    d.smoothTaubin(tree, point(1, 1, 0), region);
    ASSERT_FALSE(region.empty());
    float movedInPlane = 0.0f;
    for (int v : region) {
        EXPECT_EQ(d.positions[size_t(v)][2], 0.0f);
        movedInPlane = std::max(movedInPlane, dist(d.positions[size_t(v)], m->vertices[size_t(v)]));
    }
    EXPECT_GT(movedInPlane, 1e-3f);
    EXPECT_EQ(d.touched.countSet(), region.size());
}

TEST(SculptBrushes, ResultsDoNotDependOnTheThreadCount)
{
    std::unique_ptr<Mesh> m = flatGrid(160, 0.02f);
    KDtree tree(m->vertices);
    auto run = [&](int threads) {
        omp_set_num_threads(threads);
        SculptData d;
        EXPECT_TRUE(d.prepare(m.get()));
        d.radius2 = 1.5f * 1.5f;  // some 17,000 vertices: the passes run in parallel
        d.displacement = 0.2f;
        std::vector<int> region;
        d.addRemove(tree, point(1.6f, 1.6f, 0), region);
        d.smooth(tree, point(1.5f, 1.7f, 0), region);
        EXPECT_GT(region.size(), 10000u);
        return d.positions;
    };
    const int saved = omp_get_max_threads();
    const std::vector<point> one = run(1), four = run(4);
    omp_set_num_threads(saved);
    EXPECT_EQ(one, four);
}

TEST(SculptBrushes, MarksSetFromManyThreadsAreAllKept)
{
    sculptbrush::AtomicBits bits;
    bits.assign(100003);
    const ptrdiff_t n = ptrdiff_t(bits.size());
#pragma omp parallel for schedule(static, 1) num_threads(8)
    for (ptrdiff_t i = 0; i < n; ++i) bits.set(size_t(i));
    EXPECT_EQ(bits.countSet(), bits.size());
    bits.clearAll();
    EXPECT_EQ(bits.countSet(), 0u);
}

TEST(SculptBrushes, FrozenAreaPasses)
{
    // The surface: a flat patch 4 x 4 mm in z = 0 with normals +z, vertices 0.5 apart.
    std::unique_ptr<Mesh> surface = flatGrid(8, 0.5f);
    KDtree tree(surface->vertices);
    struct Row {
        const char* what;
        point x;
        float searchDist2, threshold;
        bool frozen;
    };
    const float d = 0.3f;
    const Row rows[] = {
        // Band areas: search d^2, threshold d.
        {"over a vertex", point(1, 1, 0.25f), d * d, d, true},
        {"below the surface", point(1, 1, -0.25f), d * d, d, true},
        {"farther than d from every vertex", point(1, 1, 0.35f), d * d, d, false},
        {"between vertices, out of reach", point(1.25f, 1.25f, 0.0f), d * d, d, false},
        // Connectors: 2 mm reach, 0.16 mm over the surface.
        {"low over the connector", point(1.2f, 1.3f, 0.1f), 4.0f, 0.16f, true},
        {"high over the connector", point(1.2f, 1.3f, 0.5f), 4.0f, 0.16f, false},
        {"beyond 2 mm", point(6.5f, 1.0f, 0.0f), 4.0f, 0.16f, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        sculptbrush::AtomicBits frozen;
        frozen.assign(1);
        sculptbrush::freezeNear({r.x}, surface.get(), tree, r.searchDist2, r.threshold, frozen);
        EXPECT_EQ(frozen.test(0), r.frozen);
    }
    // Frozen stays frozen.
    sculptbrush::AtomicBits frozen;
    frozen.assign(1);
    frozen.set(0);
    sculptbrush::freezeNear({point(9, 9, 9)}, surface.get(), tree, 4.0f, 0.16f, frozen);
    EXPECT_TRUE(frozen.test(0));
}

TEST(SculptBrushes, TheReferenceIsTheOnceSubdividedStructure)
{
    std::unique_ptr<Mesh> structure(testmesh::cube());
    Mesh copy(structure.get(), false, false);
    ASSERT_TRUE(meshkernel::subdiv(&copy, 0));
    std::vector<point> pos, nrm;
    ASSERT_TRUE(sculptbrush::subdividedReference(*structure, copy.vertices.size(), pos, nrm));
    EXPECT_EQ(pos, copy.vertices);
    ASSERT_EQ(nrm.size(), pos.size());

    // A copy from a structure since rebuilt has another vertex count: refused,
    // and the brush data refuse reference arrays of the wrong length.
    EXPECT_FALSE(sculptbrush::subdividedReference(*structure, copy.vertices.size() + 1, pos, nrm));
    EXPECT_TRUE(pos.empty());
    std::unique_ptr<Mesh> grown(new Mesh(copy));
    ASSERT_TRUE(meshkernel::subdiv(grown.get(), 0));
    SculptData d;
    EXPECT_FALSE(d.prepare(grown.get(), copy.vertices, std::vector<point>(copy.vertices.size())));
    EXPECT_FALSE(d.ready());
}
