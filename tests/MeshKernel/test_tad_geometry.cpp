// Geometry of the anchorage screws: the region cut around a pick, seating and
// fitting a template, the custom ring and screw pin, the RMS distance between
// two models and the union of a list of solids.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "KDtree.h"
#include "MeshTransforms.h"
#include "TadGeometry.h"
#include "TestMeshes.h"
#include "cleaner.h"
#include "specialtools.h"
#include "subdiv.h"

using namespace meshkernel;

namespace {

float angleBetween(const point& a, const point& b)
{
    const float c = dot(normalized(a), normalized(b));
    return std::acos(std::max(-1.0f, std::min(1.0f, c))) * 57.29578f;
}

// A grid with a slit along x = 10..11 from y = 0 to y = 25: its two halves
// meet only above the slit.
Mesh* slitGrid()
{
    Mesh* m = testmesh::grid(30);
    std::vector<Mesh::Face> kept;
    for (const Mesh::Face& f : m->faces) {
        const point c = (m->vertices[size_t(f[0])] + m->vertices[size_t(f[1])] + m->vertices[size_t(f[2])]) / 3.0f;
        if (!(c[0] > 10.0f && c[0] < 11.0f && c[1] < 25.0f)) kept.push_back(f);
    }
    m->faces = kept;
    return m;
}

// An open surface without symmetry: a bent, tilted sheet over x in [-3, 3],
// z in [-2, 2].
Mesh* sheet(int n)
{
    auto* m = new Mesh;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float x = -3.0f + 6.0f * float(i) / float(n), z = -2.0f + 4.0f * float(j) / float(n);
            m->vertices.push_back(
                point(x, 0.25f * x + 0.15f * z * z + 0.1f * x * z + 0.3f * std::sin(2.0f * x) * std::cos(1.5f * z), z));
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i;
            m->faces.emplace_back(a, a + n + 1, a + 1);
            m->faces.emplace_back(a + 1, a + n + 1, a + n + 2);
        }
    m->need_normals(true);
    return m;
}

xform knownPose()
{
    return xform::translation(4.0, -2.0, 7.0) * xform::rotation(0.7, 0.3, 1.0, -0.4);
}

}  // namespace

TEST(TadGeometry, RegionFollowsTheSurfaceWithinTenMillimetresAndKeepsTheSourceAsItWas)
{
    std::unique_ptr<Mesh> source(slitGrid());
    const auto before = source->vertices;
    const int seed = 5 * 31 + 9;  // (9, 5)
    const point centre(9.5f, 5.0f, 0.0f);
    std::unique_ptr<Mesh> region(subMesh(source.get(), seed, centre));
    ASSERT_NE(region, nullptr);
    ASSERT_FALSE(region->faces.empty());
    EXPECT_EQ(region->faces.size() % 16, 0u);  // two Loop subdivisions
    bool beyondTen = false;
    for (const point& v : region->vertices) {
        // The far side of the slit is within 10 mm but reached only around it.
        EXPECT_FALSE(v[0] > 11.5f && v[1] < 14.0f) << v[0] << " " << v[1];
        const float d = dist(v, centre);
        EXPECT_LT(d, 10.0f + 1.5f);
        beyondTen = beyondTen || d > 10.05f;
    }
    EXPECT_TRUE(beyondTen);  // faces with one corner inside are kept whole
    // The source is only read: no marks, no selection, the same vertices.
    EXPECT_EQ(source->vertices, before);
    EXPECT_TRUE(source->flags.empty());
    EXPECT_TRUE(source->selectionVertices.empty());
    EXPECT_TRUE(source->selectionFaces.empty());
    EXPECT_EQ(subMesh(source.get(), int(source->vertices.size()), centre), nullptr);
}

TEST(TadGeometry, SeatedTemplatePutsItsReferenceOnThePick)
{
    const point pRef(1, 2, 3), nRef(0, -1, 0), p(-4, 5, 9), n(1, 1, 0);
    const xform T = seatTemplate(pRef, nRef, p, n);
    EXPECT_LT(dist(T * pRef, p), 1e-5f);
    EXPECT_LT(angleBetween(T * (pRef + nRef) - p, n), 1e-3f);
}

TEST(TadGeometry, FitFindsAKnownPoseAndTheHalfTurnRescuesAFlippedStart)
{
    std::unique_ptr<Mesh> templ(sheet(24));
    std::unique_ptr<Mesh> region(sheet(48));
    apply_xform(region.get(), knownPose());
    const xform nearby = knownPose() * xform::rotation(0.08, 0.0, 1.0, 0.0) * xform::translation(0.2, -0.1, 0.15);
    const xform flipped = knownPose() * xform::rotation(M_PI, 0.0, 1.0, 0.0);
    struct Case {
        const char* what;
        xform start;
    } cases[] = {{"nearby", nearby}, {"flipped", flipped}};
    for (const Case& c : cases) {
        float residual = -1.0f;
        const xform fit = fitTemplate(region.get(), templ.get(), &residual, true, c.start);
        EXPECT_LT(residual, 0.01f) << c.what;
        for (const point& probe : {point(0, 0, 0), point(3, 1, 2), point(-3, 0, -2)})
            EXPECT_LT(dist(fit * probe, knownPose() * probe), 0.05f) << c.what;
    }
    // Without the half turn the flipped start stays wrong.
    float residual = -1.0f;
    const xform stuck = fitTemplateOnce(region.get(), templ.get(), &residual, flipped);
    EXPECT_GT(dist(stuck * point(3, 1, 2), knownPose() * point(3, 1, 2)), 1.0f);
    // Nothing to fit: the residual stays 100 and the pose the identity.
    Mesh empty;
    EXPECT_EQ(fitTemplate(&empty, templ.get(), &residual, true, nearby), xform());
    EXPECT_EQ(residual, 100.0f);
}

TEST(TadGeometry, TemplatesFittedTogetherStopAtTheLimitAndIgnoreTheThreadCount)
{
    std::unique_ptr<Mesh> region(sheet(48));
    apply_xform(region.get(), knownPose());
    std::unique_ptr<Mesh> coarse(sheet(12)), fine(sheet(24));
    const xform nearby = knownPose() * xform::rotation(0.08, 0.0, 1.0, 0.0) * xform::translation(0.2, -0.1, 0.15);
    const xform flipped = knownPose() * xform::rotation(M_PI, 0.0, 1.0, 0.0);
    const std::vector<TemplateStart> starts{{fine.get(), flipped}, {coarse.get(), nearby}};
    const float limit = 0.15f;

    const int saved = omp_get_max_threads();
    omp_set_num_threads(1);
    const std::vector<TemplateFit> one = fitTemplates(region.get(), starts, true, limit);
    omp_set_num_threads(std::max(saved, 4));
    const std::vector<TemplateFit> many = fitTemplates(region.get(), starts, true, limit);
    omp_set_num_threads(saved);
    ASSERT_EQ(one.size(), 2u);
    ASSERT_EQ(many.size(), 2u);
    for (size_t t = 0; t < 2; ++t) {
        EXPECT_EQ(many[t].residual, one[t].residual) << t;
        EXPECT_EQ(many[t].pose, one[t].pose) << t;
        // The flipped start is rescued by its half turn.
        EXPECT_LT(one[t].residual, limit) << t;
        for (const point& probe : {point(0, 0, 0), point(3, 1, 2), point(-3, 0, -2)})
            EXPECT_LT(dist(one[t].pose * probe, knownPose() * probe), 0.05f) << t;
    }
    // A template fits in company as it does alone.
    const std::vector<TemplateFit> alone = fitTemplates(region.get(), {starts[1]}, true, limit);
    EXPECT_EQ(alone.front().pose, many[1].pose);

    // A batch ends at its first run below the limit: with a limit every run
    // meets, the fit is the single registration from the start.
    const xform fixed;
    xform once = nearby;
    float distance = -1.0f;
    ASSERT_TRUE(icpAlignMeshes(region.get(), coarse.get(), &fixed, &once, &distance, false, false, 0, false));
    const std::vector<TemplateFit> first = fitTemplates(region.get(), {starts[1]}, false, 1e9f);
    EXPECT_EQ(first.front().pose, once);
    EXPECT_EQ(first.front().residual, distance);
    // A template without vertices is left out: residual 100, the identity.
    Mesh empty;
    const std::vector<TemplateFit> none = fitTemplates(region.get(), {{&empty, nearby}, starts[1]}, true, limit);
    EXPECT_EQ(none.front().residual, 100.0f);
    EXPECT_EQ(none.front().pose, xform());
    EXPECT_EQ(none.back().pose, alone.front().pose);
}

TEST(TadGeometry, RingAndPinAreClosedSolidsOfTheirSizes)
{
    std::unique_ptr<Mesh> ring(makeRing(2.0f, 1.2f, 2.0f));
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isClosed());
    EXPECT_TRUE(isManifold(ring.get()));
    for (const point& v : ring->vertices) {
        const float r = std::hypot(v[0], v[1]);
        EXPECT_GT(r, 1.2f - 1e-4f);
        EXPECT_LT(r, 2.0f + 1e-4f);
        EXPECT_LE(std::fabs(v[2]), 1.0f + 1e-5f);
    }
    // Height 0: a flat annulus on the plane of the ring.
    std::unique_ptr<Mesh> flat(makeRing(2.0f, 1.2f, 0.0f));
    ASSERT_NE(flat, nullptr);
    for (const point& v : flat->vertices) EXPECT_EQ(v[2], 0.0f);

    std::unique_ptr<Mesh> pin(makeScrewPin(1.0f, 0.6f, 1.5f));
    ASSERT_NE(pin, nullptr);
    EXPECT_TRUE(pin->isClosed());
    EXPECT_TRUE(isManifold(pin.get()));
    pin->need_bbox(true);
    EXPECT_NEAR(pin->bbox.min[2], 0.0f, 1e-5f);
    EXPECT_NEAR(pin->bbox.max[2], 4.0f, 1e-5f);
    EXPECT_NEAR(pin->bbox.max[0], 1.0f, 1e-4f);
}

TEST(TadGeometry, RmsDistanceMeasuresAlongTheFixedNormals)
{
    std::unique_ptr<Mesh> fixed(testmesh::grid(20));
    fixed->need_normals(true);
    std::unique_ptr<Mesh> moving(testmesh::grid(20));
    apply_xform(moving.get(), xform::translation(0.0, 0.0, 0.5));
    const KDtree tree(fixed->vertices);
    EXPECT_NEAR(distanceRMS(moving.get(), xform(), fixed.get(), &tree), 0.5f, 1e-5f);
    EXPECT_NEAR(distanceRMS(moving.get(), xform::translation(0.0, 0.0, -0.5), fixed.get(), &tree), 0.0f, 1e-5f);
    // Sliding within the plane changes nothing.
    EXPECT_NEAR(distanceRMS(moving.get(), xform::translation(0.3, 0.2, 0.0), fixed.get(), &tree), 0.5f, 1e-4f);
    EXPECT_TRUE(moving->values.empty());  // no scratch left on the model
}

TEST(TadGeometry, UnionOfAListFoldsFromTheFirst)
{
    EXPECT_EQ(uniteMeshes({}), nullptr);
    Mesh* one = testmesh::cube();
    std::unique_ptr<Mesh> same(uniteMeshes({one}));
    EXPECT_EQ(same.get(), one);

    Mesh* a = testmesh::cube();
    Mesh* b = testmesh::cube();
    apply_xform(b, xform::translation(0.5, 0.5, 0.5));
    bool failed = true;
    std::unique_ptr<Mesh> both(uniteMeshes({a, b}, &failed));
    ASSERT_NE(both, nullptr);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(both->isClosed());
    both->need_bbox(true);
    EXPECT_NEAR(both->bbox.min[0], 0.0f, 1e-5f);
    EXPECT_NEAR(both->bbox.max[2], 1.5f, 1e-5f);
}
