// Poisson reconstruction of oriented points, density values and trimming, the
// two file tools with their malformed inputs, and the reconstruction worker.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "Poisson/PoissonEntries.h"
#include "TestMeshes.h"
#include "TriangulationWorkers.h"
#include "cleaner.h"

using namespace meshkernel;

namespace {

// Vertices and outward normals of a sphere of radius 5, optionally without the
// cap above y = capY.
Mesh* sphereCloud(float capY = 1e9f)
{
    std::unique_ptr<Mesh> s(testmesh::sphere(5.0f, 40, 20));
    s->need_normals(true);
    Mesh* cloud = new Mesh;
    for (size_t i = 0; i < s->vertices.size(); ++i) {
        if (s->vertices[i][1] > capY) continue;
        cloud->vertices.push_back(s->vertices[i]);
        cloud->normals.push_back(s->normals[i]);
    }
    return cloud;
}

int borderEdges(Mesh* m)
{
    std::map<std::pair<int, int>, int> count;
    for (const Mesh::Face& f : m->faces)
        for (int k = 0; k < 3; ++k) ++count[{std::min(f[k], f[(k + 1) % 3]), std::max(f[k], f[(k + 1) % 3])}];
    int border = 0;
    for (const auto& [e, n] : count) border += n == 1;
    return border;
}

float maxY(const Mesh* m)
{
    float y = -1e9f;
    for (const point& p : m->vertices) y = std::max(y, p[1]);
    return y;
}

}  // namespace

TEST(PoissonReconstruction, SphereGivesAClosedOutwardSurfaceWithDensities)
{
    std::unique_ptr<Mesh> cloud(sphereCloud());
    PoissonOptions options;
    options.depth = 6;
    options.density = true;
    std::string error;
    std::unique_ptr<Mesh> s(poissonReconstruct(cloud.get(), options, &error));
    ASSERT_TRUE(s) << error;
    EXPECT_GT(s->faces.size(), 200u);
    EXPECT_EQ(borderEdges(s.get()), 0);
    EXPECT_TRUE(isManifold(s.get()));
    for (const point& p : s->vertices) EXPECT_NEAR(len(p), 5.0f, 0.4f);
    double volume = 0;
    ASSERT_TRUE(s->evalVolume(volume));
    EXPECT_NEAR(volume, 4.0 / 3.0 * M_PI * 125.0, 0.1 * 4.0 / 3.0 * M_PI * 125.0);
    ASSERT_EQ(s->values.size(), s->vertices.size());
    for (const float v : s->values) EXPECT_GT(v, 3.0f);

    // Bad input is an error, never a crash.
    struct Bad {
        const char* name;
        Mesh* mesh;
        int boundary;
    };
    std::unique_ptr<Mesh> bare(new Mesh);
    bare->vertices = cloud->vertices;
    for (const Bad& b : {Bad{"no normals", bare.get(), 3}, Bad{"boundary 4", cloud.get(), 4}, Bad{"null", nullptr, 3}}) {
        SCOPED_TRACE(b.name);
        PoissonOptions o;
        o.boundary = b.boundary;
        error.clear();
        EXPECT_EQ(poissonReconstruct(b.mesh, o, &error), nullptr);
        EXPECT_FALSE(error.empty());
    }
}

TEST(PoissonReconstruction, TrimmingRemovesTheClosedOverHole)
{
    // Without the points above y = 3 the reconstruction closes the sphere
    // anyway; the density there is low and the trim cuts the cap away along a
    // clean border.
    std::unique_ptr<Mesh> cloud(sphereCloud(3.0f));
    PoissonOptions options;
    options.depth = 6;
    options.density = true;
    std::unique_ptr<Mesh> s(poissonReconstruct(cloud.get(), options));
    ASSERT_TRUE(s);
    EXPECT_GT(maxY(s.get()), 4.5f);
    const size_t before = s->faces.size();
    ASSERT_TRUE(trimByDensity(s.get(), 5, 3.5f, 0.001f));
    EXPECT_LT(maxY(s.get()), 4.2f);
    EXPECT_GT(s->faces.size(), before / 2);
    EXPECT_GT(borderEdges(s.get()), 10);
    EXPECT_EQ(s->values.size(), s->vertices.size());
    for (const float v : s->values) EXPECT_GE(v, 3.5f - 1e-3f);

    Mesh noValues;
    noValues.vertices = {{0, 0, 0}};
    EXPECT_FALSE(trimByDensity(&noValues, 5, 1.0f, 0.001f));
}

TEST(PoissonTools, FilesOptionsAndMalformedInput)
{
    testmesh::TempDir dir;
    std::unique_ptr<Mesh> cloud(sphereCloud(3.0f));
    ASSERT_TRUE(cloud->write("norm:ply_ascii:" + dir.file("i.ply")));

    // Options belong to one call: density on, then off.
    ASSERT_TRUE(runPoissonReconstruction(dir.file("i.ply"), dir.file("t.ply"), 6, true, 3));
    ASSERT_TRUE(runPoissonReconstruction(dir.file("i.ply"), dir.file("plain.ply"), 6, false, 9));
    EXPECT_NE(testmesh::read_bytes(dir.file("t.ply")).find("property float value"), std::string::npos);
    EXPECT_EQ(testmesh::read_bytes(dir.file("plain.ply")).find("property float value"), std::string::npos);
    std::unique_ptr<Mesh> plain(Mesh::read(dir.file("plain.ply")));
    ASSERT_TRUE(plain);
    EXPECT_EQ(borderEdges(plain.get()), 0);

    // Trimming the file with values writes a smaller, readable surface.
    EXPECT_EQ(runSurfaceTrimmer(dir.file("t.ply"), dir.file("o.ply"), 5, 3.5f, 0.001f), 1);
    std::unique_ptr<Mesh> trimmed(Mesh::read(dir.file("o.ply")));
    ASSERT_TRUE(trimmed);
    EXPECT_LT(trimmed->faces.size(), plain->faces.size());
    EXPECT_LT(maxY(trimmed.get()), 4.2f);

    // An output that cannot be written is a refusal too, with its message.
    testing::internal::CaptureStderr();
    EXPECT_EQ(runSurfaceTrimmer(dir.file("t.ply"), dir.file("no_such_dir/o.ply"), 5, 3.5f, 0.001f), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[ERROR] Failed to write: "), std::string::npos);

    // Without values the trimmer does nothing.
    EXPECT_EQ(runSurfaceTrimmer(dir.file("plain.ply"), dir.file("none.ply"), 5, 3.5f, 0.001f), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.ply")));

    // Points without normals, or a missing file: the reconstruction refuses.
    std::unique_ptr<Mesh> bare(new Mesh);
    bare->vertices = cloud->vertices;
    ASSERT_TRUE(bare->write("ply_ascii:" + dir.file("bare.ply")));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(runPoissonReconstruction(dir.file("bare.ply"), dir.file("x.ply"), 6, false, 2));
    EXPECT_FALSE(runPoissonReconstruction(dir.file("missing.ply"), dir.file("x.ply"), 6, false, 2));
    testing::internal::GetCapturedStderr();

    // Malformed trimmer input: false for the caller with a message, never an exit.
    const std::string vertexHeader = "ply\nformat ascii 1.0\nelement vertex 2\nproperty float x\nproperty float y\n"
                                     "property float z\nproperty float value\n";
    struct Bad {
        const char* name;
        std::string bytes;
        bool header;
    } cases[] = {
        {"missing file", "", true},
        {"not a PLY", "hello\n", true},
        {"unknown format", "ply\nformat weird 1.0\nend_header\n", true},
        {"unknown property type", "ply\nformat ascii 1.0\nelement vertex 1\nproperty quad x\nend_header\n", true},
        {"no end of header", "ply\nformat ascii 1.0\nelement vertex 1\nproperty float value\n", true},
        {"short body", vertexHeader + "element face 0\nproperty list uchar int vertex_indices\nend_header\n1 2 3 4\n",
         false},
        {"huge count", "ply\nformat binary_little_endian 1.0\nelement vertex 2000000000\nproperty float x\n"
                       "property float y\nproperty float z\nproperty float value\nend_header\n" + std::string(16, '\0'),
         false},
        {"face index out of range", vertexHeader + "element face 1\nproperty list uchar int vertex_indices\n"
                                                   "end_header\n0 0 0 1\n1 0 0 1\n3 0 1 7\n",
         false},
    };
    for (const Bad& b : cases) {
        SCOPED_TRACE(b.name);
        const std::string in = dir.file(std::string("bad_") + std::to_string(&b - cases) + ".ply");
        if (!b.bytes.empty()) testmesh::write_bytes(in, b.bytes);
        testing::internal::CaptureStderr();
        // A refusal reads false to a caller testing the result as a truth value.
        EXPECT_EQ(runSurfaceTrimmer(in, dir.file("bad_out.ply"), 5, 1.0f, 0.001f), 0);
        const std::string err = testing::internal::GetCapturedStderr();
        if (b.header) {
            EXPECT_NE(err.find("[ERROR] Failed to read ply header: " + in), std::string::npos) << err;
        }
        EXPECT_FALSE(std::filesystem::exists(dir.file("bad_out.ply")));
    }
}

TEST(SurfaceWorkers, PoissonWorkerInMemory)
{
    struct Case {
        const char* name;
        float capY;
        bool trim;
        bool closed;
    } cases[] = {{"whole sphere", 1e9f, false, true}, {"open sphere, trimmed", 3.0f, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Triangulation_data rec;
        rec.mesh = sphereCloud(c.capY);
        rec.depth = 6;
        rec.boundary = 2;
        rec.trim = c.trim;
        rec.trimValue = 4;
        EXPECT_EQ(workerVOL(&rec), &rec);
        ASSERT_TRUE(rec.mesh);
        EXPECT_GT(rec.mesh->faces.size(), 200u);
        EXPECT_EQ(borderEdges(rec.mesh) == 0, c.closed);
        EXPECT_EQ(rec.mesh->normals.size(), rec.mesh->vertices.size());
    }
    // A record whose points carry no usable normals and no faces: the
    // reconstruction fails and the record is left without a mesh.
    Triangulation_data none;
    none.mesh = new Mesh;
    none.mesh->vertices = {{0, 0, 0}, {1, 0, 0}};
    workerVOL(&none);
    EXPECT_EQ(none.mesh, nullptr);
}
