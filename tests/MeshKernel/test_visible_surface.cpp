// Undercut-free rebuilding of an arch (visible part, skirt, point-cloud meshing)
// and the three surface-rebuilding workers.
#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "KDtree.h"
#include "MeshComponents.h"
#include "SDF/LibAFT.h"
#include "TestMeshes.h"
#include "TriangulationWorkers.h"
#include "VisibleSurface.h"
#include "cleaner.h"
#include "rt/basicraytracing.h"

using namespace meshkernel;

namespace {

// A synthetic arch, open like a scan: a horseshoe ridge (radius 20 mm, y up)
// whose cross-section is a gum slope, a narrow neck and a crown bulging past
// the neck, sampled every ~0.25 mm. Seen from +y the neck and the crown's
// underside are undercuts. `noise` moves every vertex at random by up to that
// fraction of the spacing on each axis, like scan noise.
Mesh* syntheticArch(double noise = 0.0)
{
    // Cross-section polyline (lateral offset, height), inner base to outer base.
    std::vector<std::pair<double, double>> profile;
    auto line = [&](double l0, double y0, double l1, double y1) {
        const int n = std::max(1, int(std::hypot(l1 - l0, y1 - y0) / 0.25 + 0.5));
        for (int k = 0; k < n; ++k) profile.push_back({l0 + (l1 - l0) * k / n, y0 + (y1 - y0) * k / n});
    };
    line(-4, 0, -1.5, 1.2);
    line(-1.5, 1.2, -1.5, 2);
    const double a0 = std::atan2(-2.0, -1.5) + 2 * M_PI, a1 = std::atan2(-2.0, 1.5);
    const int na = int((a0 - a1) * 2.5 / 0.25 + 0.5);
    for (int k = 0; k < na; ++k) {
        const double a = a0 + (a1 - a0) * k / na;
        profile.push_back({2.5 * std::cos(a), 4 + 2.5 * std::sin(a)});
    }
    line(1.5, 2, 1.5, 1.2);
    line(1.5, 1.2, 4, 0);
    profile.push_back({4, 0});

    const double t0 = 20 * M_PI / 180, t1 = 160 * M_PI / 180, R = 20;
    const int nt = int((t1 - t0) * R / 0.25 + 0.5);
    Mesh* m = new Mesh;
    const int np = int(profile.size());
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> jitter(-noise * 0.25, noise * 0.25);
    for (int i = 0; i <= nt; ++i) {
        const double t = t0 + (t1 - t0) * i / nt;
        for (const auto& [l, y] : profile)
            m->vertices.push_back(point(float((R + l) * std::cos(t) + jitter(rng)), float(y + jitter(rng)),
                                        float((R + l) * std::sin(t) + jitter(rng))));
    }
    for (int i = 0; i < nt; ++i)
        for (int j = 0; j + 1 < np; ++j) {
            const int a = i * np + j, b = (i + 1) * np + j;
            m->faces.push_back(Mesh::Face(a, b, b + 1));
            m->faces.push_back(Mesh::Face(a, b + 1, a + 1));
        }
    m->need_normals(true);
    return m;
}

// Vertices hidden from direction d by the mesh itself: a ray from just off the
// vertex meets a face that is not parallel to d (a wall along d hides nothing).
int hiddenVertexCount(Mesh* m, const point& d)
{
    m->need_normals(true);
    rtCore caster(m);
    int hidden = 0;
    for (size_t i = 0; i < m->vertices.size(); ++i) {
        if (!caster.hit(m->vertices[i] + 1e-3f * m->normals[i], d, 1e-2f, 1e30f, false)) continue;
        point n = m->trinorm(caster.getFace());
        normalize(n);
        if (std::fabs(dot(n, d)) > 0.2f) ++hidden;
    }
    return hidden;
}

struct Rebuilt {
    std::unique_ptr<Mesh> mesh;
    std::string progress;
};

Rebuilt rebuild(Mesh* source, const point& d, const std::string& in = "", const std::string& out = "")
{
    KDtree tree(source->vertices);
    Rebuilt r;
    testmesh::CapturePrints prints;
    testing::internal::CaptureStdout();
    r.mesh.reset(rebuildVisibleSurface(source, &tree, in, out, d));
    testing::internal::GetCapturedStdout();
    r.progress = prints.out();
    return r;
}

// Flat n x n grid of spacing 1, faces up (+z).
Mesh* plane(int n)
{
    Mesh* m = testmesh::grid(n);
    m->need_normals(true);
    return m;
}

}  // namespace

TEST(VisibleSurfaceRebuild, SyntheticArchLosesItsUndercuts)
{
    std::unique_ptr<Mesh> arch(syntheticArch());
    const point d(0, 1, 0);
    ASSERT_GT(hiddenVertexCount(arch.get(), d), 1000);

    const int before = omp_get_max_threads();
    omp_set_num_threads(3);
    Rebuilt a = rebuild(arch.get(), d);
    omp_set_num_threads(1);
    Rebuilt b = rebuild(arch.get(), d);
    omp_set_num_threads(before);
    ASSERT_TRUE(a.mesh);
    EXPECT_NE(a.progress.find("AFT Triangulation 0"), std::string::npos);

    Mesh* r = a.mesh.get();
    EXPECT_GT(r->faces.size(), arch->faces.size() / 3);
    EXPECT_EQ(hiddenVertexCount(r, d), 0);
    // The crown's top is kept where it was; the skirt hangs from the crown's
    // widest line down to the gum, outside the model.
    float top = -1e9f, bottom = 1e9f;
    for (const point& p : r->vertices) {
        top = std::max(top, p[1]);
        bottom = std::min(bottom, p[1]);
    }
    EXPECT_NEAR(top, 6.5f, 0.05f);
    EXPECT_GT(bottom, -0.3f);
    // Faces outward like the source near the top.
    r->need_normals(true);
    for (size_t i = 0; i < r->vertices.size(); ++i)
        if (r->vertices[i][1] > 6.4f) {
            EXPECT_GT(r->normals[i][1], 0.5f);
        }
    // Reproducible: the same surface on every thread count.
    ASSERT_TRUE(b.mesh);
    EXPECT_EQ(r->vertices, b.mesh->vertices);
    EXPECT_EQ(r->faces, b.mesh->faces);
}

namespace {

// An open sheet extruded along z (from -3 to 3) from a profile in the x-y
// plane, sampled every `step`, with a gentle wave along z (the mesher needs
// points that are not all in one coordinate plane); the faces turned so that
// the first run of the profile faces +y.
Mesh* profileSheet(const std::vector<std::pair<double, double>>& corners, double step)
{
    std::vector<std::pair<double, double>> profile;
    for (size_t i = 0; i + 1 < corners.size(); ++i) {
        const auto [x0, y0] = corners[i];
        const auto [x1, y1] = corners[i + 1];
        const int n = std::max(1, int(std::hypot(x1 - x0, y1 - y0) / step + 0.5));
        for (int k = 0; k < n; ++k) profile.push_back({x0 + (x1 - x0) * k / n, y0 + (y1 - y0) * k / n});
    }
    profile.push_back(corners.back());
    const int nz = int(6.0 / step + 0.5), np = int(profile.size());
    Mesh* m = new Mesh;
    for (int i = 0; i <= nz; ++i)
        for (const auto& [x, y] : profile) {
            const double z = -3.0 + 6.0 * i / nz;
            m->vertices.push_back(point(float(x), float(y + 0.05 * std::sin(1.3 * z)), float(z)));
        }
    for (int i = 0; i < nz; ++i)
        for (int j = 0; j + 1 < np; ++j) {
            const int a = i * np + j, b = (i + 1) * np + j;
            m->faces.push_back(Mesh::Face(a, b + 1, a + 1));
            m->faces.push_back(Mesh::Face(a, b, b + 1));
        }
    if (m->trinorm(0)[1] < 0.0f) m->flip();
    m->need_normals(true);
    return m;
}

}  // namespace

TEST(VisibleSurfaceRebuild, NothingUnderAnOverhangRemains)
{
    // Seen from above (+y), open sheets with something over part of them. The
    // rebuilt surface keeps no point of what lies under it: a wall standing
    // right under a lip's edge (rays from it graze the lip), the floor under a
    // lip, a wall under a folded lip, and a floor under a shelf turned up (its
    // underside is its back, which the rays meet first); also at the sheets'
    // open ends, where the rays from the last row graze the covering part's
    // border edge.
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> profile, shelf;
        double shadowFrom, shadowTo;  // x range covered from above
        double low;                   // height of the covering part's lowest point
    };
    const Case cases[] = {
        {"single lip over the floor, wall under its edge", {{-4, 0}, {0, 0}, {0, 2}, {-1.5, 2.3}}, {}, -1.5, 0.0, 2.0},
        {"folded lip, wall under its root", {{-4, 0}, {0.5, 0}, {0.5, 1.5}, {-1.5, 1.7}, {-1.5, 2.0}, {2.5, 2.0}}, {},
         -1.5, 2.5, 1.5},
        {"shelf over the floor", {{-4, 0}, {4, 0}}, {{-1.0, 1.5}, {1.0, 1.6}}, -1.0, 1.0, 1.5},
    };
    const point d(0, 1, 0);
    for (const Case& c : cases) {
        for (const double step : {0.07, 0.1, 0.13}) {
            SCOPED_TRACE(std::string(c.name) + ", step " + std::to_string(step));
            std::unique_ptr<Mesh> sheet(profileSheet(c.profile, step));
            if (!c.shelf.empty()) {
                std::unique_ptr<Mesh> shelf(profileSheet(c.shelf, step));
                const int base = int(sheet->vertices.size());
                sheet->vertices.insert(sheet->vertices.end(), shelf->vertices.begin(), shelf->vertices.end());
                for (const Mesh::Face& f : shelf->faces) sheet->faces.emplace_back(f[0] + base, f[1] + base, f[2] + base);
                sheet->need_normals(true);
            }
            Rebuilt r = rebuild(sheet.get(), d);
            ASSERT_TRUE(r.mesh);
            // Inside the shadow, not on its edge across the sheet; the rows at
            // the sheet's open ends count too (the covering part ends there
            // right above them).
            int under = 0;
            for (const point& p : r.mesh->vertices)
                under += p[0] > c.shadowFrom + 1e-3 && p[0] < c.shadowTo - 1e-3 && p[1] < c.low - 0.06;
            EXPECT_EQ(under, 0);
        }
    }
}

TEST(VisibleSurfaceRebuild, EveryPieceFacesOutward)
{
    // A low mesa between two troughs, seen from above (+y); no part hides
    // another. The mesher's first front covers too few of the points and it
    // grows again from new seeds, so the result comes in pieces (two to four
    // here, by the spacing), each started with a turn of its own: every piece
    // faces like the part of the source it lies on.
    const std::vector<std::pair<double, double>> mesa = {{-3, 0}, {-2.8, 2}, {2.8, 2}, {3, 0}};
    const std::vector<std::pair<double, double>> right = {{6, 4}, {8, 0}, {10, 4}}, left = {{-10, 4}, {-8, 0}, {-6, 4}};
    for (const double step : {0.08, 0.1, 0.12, 0.14, 0.16}) {
        SCOPED_TRACE("step " + std::to_string(step));
        std::unique_ptr<Mesh> source(new Mesh);
        for (const auto* profile : {&mesa, &right, &left}) {
            std::unique_ptr<Mesh> sheet(profileSheet(*profile, step));
            const int base = int(source->vertices.size());
            source->vertices.insert(source->vertices.end(), sheet->vertices.begin(), sheet->vertices.end());
            for (const Mesh::Face& f : sheet->faces) source->faces.emplace_back(f[0] + base, f[1] + base, f[2] + base);
        }
        source->need_normals(true);
        Rebuilt r = rebuild(source.get(), point(0, 1, 0));
        ASSERT_TRUE(r.mesh);
        std::vector<int> comps, sizes;
        find_comps(r.mesh.get(), comps, sizes);
        ASSERT_GE(sizes.size(), 2u);
        EXPECT_GT(sizes[1], 500);
        // Per piece of more than a few faces: its faces agree with the outward
        // normal of the part they lie on (area-weighted mean cosine).
        auto outward = [](const point& p) {
            if (p[0] > 3.5f) return p[0] < 8 ? point(0.894f, 0.447f, 0) : point(-0.894f, 0.447f, 0);
            if (p[0] < -3.5f) return p[0] < -8 ? point(0.894f, 0.447f, 0) : point(-0.894f, 0.447f, 0);
            if (p[1] > 1.9f) return point(0, 1, 0);
            return p[0] > 0 ? point(0.995f, 0.0995f, 0) : point(-0.995f, 0.0995f, 0);
        };
        std::vector<double> agree(sizes.size(), 0.0), area(sizes.size(), 0.0);
        for (size_t f = 0; f < r.mesh->faces.size(); ++f) {
            const Mesh::Face& t = r.mesh->faces[f];
            const point &a = r.mesh->vertices[size_t(t[0])], &b = r.mesh->vertices[size_t(t[1])],
                        &c = r.mesh->vertices[size_t(t[2])];
            const point n = cross(b - a, c - a);
            agree[size_t(comps[f])] += double(dot(n, outward((a + b + c) / 3.0f)));
            area[size_t(comps[f])] += double(len(n));
        }
        for (size_t k = 0; k < sizes.size(); ++k) {
            if (sizes[k] < 100) continue;
            SCOPED_TRACE("piece " + std::to_string(k) + " of " + std::to_string(sizes[k]) + " faces");
            EXPECT_GT(agree[k] / area[k], 0.9);
        }
    }
}

TEST(VisibleSurfaceRebuild, ScanNoiseLeavesNoUndercut)
{
    // Noise makes small overhangs all over the steep parts of a scan; a ray
    // from a vertex there only grazes its neighbours. The rebuilt surface has
    // none of them (about 500 of its points were hidden when only the rays
    // from the vertices themselves decided); what may remain is a point or two
    // where the mesher's own triangles lean out.
    std::unique_ptr<Mesh> arch(syntheticArch(0.1));
    const point d(0, 1, 0);
    ASSERT_GT(hiddenVertexCount(arch.get(), d), 1000);
    Rebuilt r = rebuild(arch.get(), d);
    ASSERT_TRUE(r.mesh);
    EXPECT_GT(r.mesh->faces.size(), arch->faces.size() / 3);
    EXPECT_LE(hiddenVertexCount(r.mesh.get(), d), 3);
}

TEST(VisibleSurfaceRebuild, RoutesAndEmptyResults)
{
    // A fully visible plane (no hidden part): the skirt starts at its open
    // border, but no vertex lies below the border's centre, so there is none.
    std::unique_ptr<Mesh> flat(plane(30));
    for (point& p : flat->vertices) p[2] = 0.01f * std::sin(p[0]) * std::cos(p[1]);
    flat->need_normals(true);
    Rebuilt r = rebuild(flat.get(), point(0, 0, 1));
    ASSERT_TRUE(r.mesh);
    EXPECT_EQ(r.mesh->vertices.size(), flat->vertices.size());
    EXPECT_EQ(r.mesh->faces.size(), flat->faces.size());
    EXPECT_TRUE(isManifold(r.mesh.get()));

    // Seen from below every face is turned away: nothing to mesh.
    EXPECT_FALSE(rebuild(flat.get(), point(0, 0, -1)).mesh);

    // One path alone still takes the advancing-front route and writes nothing.
    testmesh::TempDir dir;
    Rebuilt one = rebuild(flat.get(), point(0, 0, 1), dir.file("in.ply"), "");
    EXPECT_TRUE(one.mesh);
    EXPECT_FALSE(std::filesystem::exists(dir.file("in.ply")));
}

TEST(VisibleSurfaceRebuild, PoissonRouteGoesThroughTheCallersFiles)
{
    // A closed sphere seen from +y: its upper half with a skirt down to the
    // equator... meshed by reconstruction through the two files named.
    std::unique_ptr<Mesh> ball(testmesh::sphere(5.0f, 40, 20));
    ball->need_normals(true);
    testmesh::TempDir dir;
    Rebuilt r = rebuild(ball.get(), point(0, 0, 1), dir.file("in.ply"), dir.file("out.ply"));
    ASSERT_TRUE(r.mesh);
    EXPECT_TRUE(std::filesystem::exists(dir.file("in.ply")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("out.ply")));
    EXPECT_GT(r.mesh->faces.size(), 100u);
    // An output that cannot be written gives no mesh.
    EXPECT_FALSE(rebuild(ball.get(), point(0, 0, 1), dir.file("in.ply"), dir.file("no/such/dir/out.ply")).mesh);
}

TEST(PointCloudTriangulation, ArchScanPointsInTheirOwnOrder)
{
    // The arch's vertices as they come: the first points lie on the base rows,
    // where three neighbours on one row make a sliver whose huge circumsphere
    // is empty. Such a seed is refused (a front cannot grow from it), and a
    // front that dies early is grown again from a new seed.
    std::unique_ptr<Mesh> arch(syntheticArch());
    LibAFT aft;
    ASSERT_TRUE(aft.setNumPoints(int(arch->vertices.size())));
    for (size_t i = 0; i < arch->vertices.size(); ++i)
        aft.setPoint(int(i), arch->vertices[i][0], arch->vertices[i][1], arch->vertices[i][2]);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(aft.triangulate());
    testing::internal::GetCapturedStdout();
    EXPECT_GT(aft.getNumFaces(), int(arch->vertices.size()));
}

TEST(PointCloudTriangulation, SeededOrderGivesTheSameSurface)
{
    std::unique_ptr<Mesh> ball(testmesh::sphere(5.0f, 60, 30));
    ball->faces.clear();
    Mesh a(*ball), b(*ball), c(*ball);
    testing::internal::CaptureStdout();
    std::unique_ptr<Mesh> ra(triangulatePointCloud(&a, 7)), rb(triangulatePointCloud(&b, 7)),
        rc(triangulatePointCloud(&c, 8));
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ra && rb && rc);
    EXPECT_EQ(a.vertices, b.vertices);
    EXPECT_NE(a.vertices, c.vertices);  // another seed, another order
    EXPECT_EQ(ra->vertices, rb->vertices);
    EXPECT_EQ(ra->faces, rb->faces);
    EXPECT_TRUE(isManifold(ra.get()));

    Mesh few;
    few.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    EXPECT_EQ(triangulatePointCloud(&few), nullptr);
}

TEST(SurfaceWorkers, AdvancingFrontWorker)
{
    // Points of a sphere (each vertex given twice, the copy 0.01 away): the
    // copies merge, the rest is meshed closed, and the record's mesh is rebuilt.
    std::unique_ptr<Triangulation_data> rec(new Triangulation_data);
    rec->mesh = testmesh::sphere(5.0f, 48, 24);
    const size_t original = rec->mesh->vertices.size();
    for (size_t i = 0; i < original; ++i) rec->mesh->vertices.push_back(rec->mesh->vertices[i] + point(0.01f, 0, 0));
    testing::internal::CaptureStdout();
    EXPECT_EQ(workerAFT(rec.get()), rec.get());
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(rec->mesh);
    EXPECT_LE(rec->mesh->vertices.size(), original);
    EXPECT_EQ(rec->mesh->normals.size(), rec->mesh->vertices.size());
    EXPECT_TRUE(isManifold(rec->mesh));
    for (const Mesh::Face& f : rec->mesh->faces)
        for (int k = 0; k < 3; ++k) EXPECT_LT(size_t(f[k]), rec->mesh->vertices.size());

    // All vertices within 0.05 of one another: nothing reaches the mesher, the
    // record keeps its mesh untouched.
    Triangulation_data tiny;
    tiny.mesh = testmesh::tetrahedron();
    for (point& p : tiny.mesh->vertices) p *= 0.01f;
    const Mesh copy(*tiny.mesh);
    workerAFT(&tiny);
    EXPECT_EQ(tiny.mesh->vertices, copy.vertices);
    EXPECT_EQ(tiny.mesh->faces, copy.faces);
}

TEST(SurfaceWorkers, DelaunayWorkerProjectsAlongTheDirection)
{
    // A wavy grid: along +z the triangulation uses x and y, along -z the pair
    // (-y, -x), a mirror image; either way every vertex is used once more and
    // the faces face the direction.
    for (const point dir : {point(0, 0, 1), point(0, 0, -1), point(0, 0.6f, 0.8f)}) {
        SCOPED_TRACE(dir[1] + 10 * dir[2]);
        Triangulation_data rec;
        rec.mesh = testmesh::grid(10);
        for (point& p : rec.mesh->vertices) p[2] = 0.1f * std::sin(p[0] + 2 * p[1]);
        rec.direction = dir;
        const size_t vertices = rec.mesh->vertices.size();
        workerDEL(&rec);
        ASSERT_TRUE(rec.mesh);
        EXPECT_EQ(rec.mesh->vertices.size(), vertices);
        // The square's border points stay on its sides only when projected
        // along z; tilted, the waves bend them and add hull slivers.
        if (dir[1] == 0.0f) {
            EXPECT_EQ(rec.mesh->faces.size(), size_t(2 * 10 * 10));
        } else {
            EXPECT_GE(rec.mesh->faces.size(), size_t(2 * 10 * 10));
        }
        for (size_t f = 0; f < rec.mesh->faces.size(); ++f) {
            const point n = rec.mesh->trinorm(int(f));
            EXPECT_GT(dot(n, dir), 0.0f);
        }
    }
    // Collinear points: nothing to triangulate, the record is unchanged.
    Triangulation_data line;
    line.mesh = testmesh::make({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {{0, 1, 2}});
    workerDEL(&line);
    ASSERT_TRUE(line.mesh);
    EXPECT_EQ(line.mesh->faces.size(), 1u);
}

