// Binary STL reading: corner welding (exact float equality, -0.0 == +0.0, vertices
// in sorted (x, y, z) order) checked against a plain sort-and-walk reference, the
// same result whatever the thread count, and malformed files.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "MeshReaders.h"
#include "TestMeshes.h"

using namespace meshkernel;
using testmesh::CapturePrints;
using testmesh::TempDir;

namespace {

using Tri = std::array<point, 3>;

std::string stl_bytes(const std::vector<Tri>& tris, uint32_t count)
{
    std::string s(80, 'h');
    s.append(reinterpret_cast<const char*>(&count), 4);
    for (const Tri& t : tris) {
        const float normal[3] = {0, 0, 1};
        s.append(reinterpret_cast<const char*>(normal), 12);
        for (const point& p : t) s.append(reinterpret_cast<const char*>(p.v), 12);
        s.append("\x07\x00", 2);  // attribute word, ignored
    }
    return s;
}

std::string stl_bytes(const std::vector<Tri>& tris)
{
    return stl_bytes(tris, uint32_t(tris.size()));
}

// The welding as plainly stated: sort all corner records by (x, y, z) with float
// comparison, start a new vertex whenever a record differs from the one that
// started the current vertex.
void reference_weld(const std::vector<Tri>& tris, std::vector<point>& verts, std::vector<Mesh::Face>& faces)
{
    struct R {
        point p;
        int corner;
    };
    std::vector<R> recs;
    for (size_t k = 0; k < tris.size(); ++k)
        for (int j = 0; j < 3; ++j) recs.push_back({tris[k][j], int(3 * k + j)});
    std::sort(recs.begin(), recs.end(), [](const R& a, const R& b) {
        if (a.p[0] != b.p[0]) return a.p[0] < b.p[0];
        if (a.p[1] != b.p[1]) return a.p[1] < b.p[1];
        return a.p[2] < b.p[2];
    });
    std::vector<int> table(recs.size());
    verts.clear();
    for (size_t i = 0; i < recs.size(); ++i) {
        const point& s = verts.empty() ? recs[i].p : verts.back();
        if (verts.empty() || !(recs[i].p[0] == s[0] && recs[i].p[1] == s[1] && recs[i].p[2] == s[2]))
            verts.push_back(recs[i].p);
        table[recs[i].corner] = int(verts.size()) - 1;
    }
    faces.clear();
    for (size_t k = 0; k < tris.size(); ++k) faces.push_back(Mesh::Face(table[3 * k], table[3 * k + 1], table[3 * k + 2]));
}

Mesh* read_stl(const TempDir& dir, const std::vector<Tri>& tris, const char* name = "m.stl")
{
    const std::string path = dir.file(name);
    testmesh::write_bytes(path, stl_bytes(tris));
    return Mesh::read(path);
}

void expect_same_as_reference(const std::vector<Tri>& tris, const Mesh* m, const char* what)
{
    std::vector<point> rv;
    std::vector<Mesh::Face> rf;
    reference_weld(tris, rv, rf);
    ASSERT_NE(m, nullptr) << what;
    ASSERT_EQ(m->vertices.size(), rv.size()) << what;
    for (size_t i = 0; i < rv.size(); ++i) {
        // float ==: a vertex started by -0.0 or by +0.0 is the same vertex.
        ASSERT_TRUE(m->vertices[i][0] == rv[i][0] && m->vertices[i][1] == rv[i][1] && m->vertices[i][2] == rv[i][2])
            << what << ": vertex " << i;
    }
    EXPECT_EQ(m->faces, rf) << what;
}

// Triangles with corners on a coarse integer lattice (many exact repeats), some
// coordinates flipped to -0.0 and some nudged by one ulp.
std::vector<Tri> lattice_soup(int n, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> coord(-3, 3);
    std::uniform_int_distribution<int> tweak(0, 19);
    std::vector<Tri> tris(static_cast<size_t>(n), Tri{});
    for (Tri& t : tris)
        for (point& p : t)
            for (int a = 0; a < 3; ++a) {
                float v = float(coord(rng)) * 0.5f;
                const int w = tweak(rng);
                if (v == 0.0f && w < 8) v = -0.0f;
                if (w == 19) v = std::nextafter(v, 10.0f);
                p[a] = v;
            }
    return tris;
}

std::vector<Tri> triangles_of(const Mesh* m)
{
    std::vector<Tri> tris;
    for (const Mesh::Face& f : m->faces) tris.push_back({m->vertices[f[0]], m->vertices[f[1]], m->vertices[f[2]]});
    return tris;
}

}  // namespace

TEST(ReadStl, WeldingMatchesTheSortAndWalkReference)
{
    TempDir dir;
    CapturePrints quiet(false);
    for (uint32_t seed : {1u, 2u, 3u}) {
        const std::vector<Tri> tris = lattice_soup(3000, seed);
        Mesh* m = read_stl(dir, tris);
        expect_same_as_reference(tris, m, ("lattice seed " + std::to_string(seed)).c_str());
        delete m;
    }
    // All corners distinct: the position table has to grow several times.
    std::vector<Tri> soup;
    for (int i = 0; i < 20000; ++i)
        soup.push_back({point(float(i), 0.5f, 1.0f), point(float(i), 1.5f, -1.0f), point(-float(i), 2.5f, 0.25f)});
    Mesh* m = read_stl(dir, soup);
    expect_same_as_reference(soup, m, "distinct soup");
    delete m;
}

// Files with enough distinct positions for the radix sorts: runs of equal x of
// every length, one of them (x = +-0) longer than any comparison sort is used
// for, positions that differ in the last bit, and both zero signs in y and z.
TEST(ReadStl, LargeFilesMatchTheSortAndWalkReference)
{
    TempDir dir;
    CapturePrints quiet(false);
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> coord(-60, 60), tweak(0, 9);
    auto pick = [&] {
        float v = float(coord(rng)) * 0.25f;
        const int w = tweak(rng);
        if (v == 0.0f && w < 5) v = -0.0f;
        if (w == 9) v = std::nextafter(v, 100.0f);
        return v;
    };
    std::vector<Tri> tris;
    for (int i = 0; i < 40000; ++i) {
        Tri t;
        for (point& p : t) p = point(pick(), pick(), pick());
        if (i % 2 == 0) {  // the long run of x = 0
            t[0][0] = (i % 4 == 0) ? 0.0f : -0.0f;
            t[0][1] = float(i % 1999);
        } else {
            t[2][0] = float(i % 3001) + 0.5f;  // short runs
        }
        tris.push_back(t);
    }
    // One thread sorts by buckets of x, several by a parallel radix sort.
    const std::string path = dir.file("large.stl");
    testmesh::write_bytes(path, stl_bytes(tris));
    const int saved = omp_get_max_threads();
    for (int threads : {1, saved}) {
        omp_set_num_threads(threads);
        Mesh* m = Mesh::read(path);
        expect_same_as_reference(tris, m, ("large lattice, threads " + std::to_string(threads)).c_str());
        delete m;
    }
    omp_set_num_threads(saved);
}

// Facets in strips, each sharing two corners with the one before (as meshes are
// usually written), some zeros written as -0.0: across read blocks and welding
// ranges the result is the reference's, and every vertex has the bits of its
// earliest corner in the file.
TEST(ReadStl, StripsWithZeroSignsMatchTheReference)
{
    TempDir dir;
    CapturePrints quiet(false);
    std::mt19937 rng(5);
    std::bernoulli_distribution flip(0.3);
    auto at = [&](int i, int j) {
        float x = float(j) * 0.5f - 100.0f;  // 0 at j = 200
        if (x == 0.0f && flip(rng)) x = -0.0f;
        const float y = (i == 0 && flip(rng)) ? -0.0f : float(i);
        const float z = flip(rng) ? -0.0f : 0.0f;
        return point(x, y, z);
    };
    std::vector<Tri> tris;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3000; ++j) {
            tris.push_back({at(i, j), at(i + 1, j), at(i, j + 1)});
            tris.push_back({at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    Mesh* m = read_stl(dir, tris);
    expect_same_as_reference(tris, m, "strips");
    ASSERT_NE(m, nullptr);
    std::vector<size_t> first(m->vertices.size(), SIZE_MAX);
    for (size_t c = 0; c < 3 * tris.size(); ++c) {
        const size_t v = size_t(m->faces[c / 3][int(c % 3)]);
        if (first[v] == SIZE_MAX) first[v] = c;
    }
    for (size_t v = 0; v < first.size(); ++v) {
        ASSERT_NE(first[v], SIZE_MAX) << "vertex " << v << " unused";
        const point& p = tris[first[v] / 3][first[v] % 3];
        ASSERT_EQ(std::memcmp(m->vertices[v].v, p.v, sizeof p.v), 0) << "vertex " << v;
    }
    delete m;
}

TEST(ReadStl, ClosedMeshComesBackWithItsOwnVertexCount)
{
    TempDir dir;
    CapturePrints quiet(false);
    Mesh* src = testmesh::sphere(5.0f, 64, 48);
    const std::vector<Tri> tris = triangles_of(src);
    Mesh* m = read_stl(dir, tris);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->vertices.size(), src->vertices.size());
    ASSERT_EQ(m->faces.size(), src->faces.size());
    for (size_t k = 0; k < tris.size(); ++k)
        for (int j = 0; j < 3; ++j) ASSERT_EQ(m->vertices[m->faces[k][j]], tris[k][j]) << "face " << k;
    EXPECT_TRUE(std::is_sorted(m->vertices.begin(), m->vertices.end(), [](const point& a, const point& b) {
        return std::lexicographical_compare(a.v, a.v + 3, b.v, b.v + 3);
    }));
    // Nothing besides positions and faces is filled.
    EXPECT_TRUE(m->normals.empty());
    EXPECT_TRUE(m->colors.empty());
    delete m;
    delete src;
}

TEST(ReadStl, ZeroSignsMergeUlpNeighboursDoNotDegeneratesStay)
{
    TempDir dir;
    CapturePrints cap(true);
    const float up = std::nextafter(1.0f, 2.0f);
    const std::vector<Tri> tris = {
        {point(0.0f, 0, 0), point(1, 0, 0), point(0, 1, 0)},
        {point(-0.0f, -0.0f, 0), point(1, 0, 0), point(up, 0, 0)},  // -0 == +0; 1 and next float differ
        {point(0, 1, 0), point(0, 1, 0), point(1, 0, 0)},            // degenerate facet
    };
    Mesh* m = read_stl(dir, tris);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->vertices.size(), 4u);
    // Sorted: (0,0,0), (0,1,0), (1,0,0), (1+ulp,0,0).
    EXPECT_EQ(m->vertices[1], point(0, 1, 0));
    EXPECT_EQ(m->vertices[3], point(up, 0, 0));
    const std::vector<Mesh::Face> want = {{0, 2, 1}, {0, 2, 3}, {1, 1, 2}};
    EXPECT_EQ(m->faces, want);
    EXPECT_NE(cap.out().find("\nPoints Collapsing 2.000000 4-5\n"), std::string::npos) << cap.out();
    delete m;
}

TEST(ReadStl, NegativeZeroAloneStaysNegativeZero)
{
    TempDir dir;
    CapturePrints quiet(false);
    Mesh* m = read_stl(dir, {{point(-0.0f, 1, 1), point(2, 1, 1), point(2, 2, 1)}});
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(std::signbit(m->vertices[0][0]));
    delete m;
}

TEST(ReadStl, NanCornersAreVerticesOfTheirOwn)
{
    TempDir dir;
    CapturePrints quiet(false);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Tri> tris = {
        {point(nan, 0, 0), point(1, 0, 0), point(0, 1, 0)},
        {point(nan, 0, 0), point(1, 0, 0), point(0, 0, -nan)},
    };
    Mesh* m = read_stl(dir, tris);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->vertices.size(), 5u);  // two finite shared corners merge, three NaN corners do not
    for (const Mesh::Face& f : m->faces)
        for (int j = 0; j < 3; ++j) EXPECT_TRUE(f[j] >= 0 && f[j] < 5);
    EXPECT_EQ(m->faces[0][1], m->faces[1][1]);
    EXPECT_NE(m->faces[0][0], m->faces[1][0]);
    delete m;
}

TEST(ReadStl, ResultDoesNotDependOnTheThreadCount)
{
    TempDir dir;
    CapturePrints quiet(false);
    // Enough distinct positions for the parallel sort; NaN and signed zeros included.
    std::vector<Tri> tris = lattice_soup(1000, 7);
    Mesh* sphere = testmesh::sphere(3.0f, 300, 200);
    for (const Tri& t : triangles_of(sphere)) tris.push_back(t);
    delete sphere;
    tris[5][1] = point(std::numeric_limits<float>::quiet_NaN(), 1, 2);
    const std::string path = dir.file("threads.stl");
    testmesh::write_bytes(path, stl_bytes(tris));

    const int saved = omp_get_max_threads();
    omp_set_num_threads(1);
    Mesh* one = Mesh::read(path);
    omp_set_num_threads(4);
    Mesh* four = Mesh::read(path);
    omp_set_num_threads(saved);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(four, nullptr);
    ASSERT_EQ(one->vertices.size(), four->vertices.size());
    EXPECT_EQ(std::memcmp(one->vertices.data(), four->vertices.data(), one->vertices.size() * sizeof(point)), 0);
    EXPECT_EQ(one->faces, four->faces);
    delete one;
    delete four;
}

// The facets are welded where the file lies in memory, except for a last block
// that ends the file (corners are loaded 16 bytes at a time), which is copied
// first: files whose last facet ends exactly on a page boundary (84 + 50 n a
// multiple of 4096 for n = 326 + 2048 k), a file of one facet, and files with
// bytes after the last facet (ignored) weld as the reference does, on one thread
// and on four.
TEST(ReadStl, FileEndsOnAPageBoundaryOrAfterTrailingBytes)
{
    TempDir dir;
    CapturePrints quiet(false);
    struct Case {
        int facets;
        size_t trailing;
    };
    const Case cases[] = {{326, 0}, {2374, 0}, {8518, 0}, {1, 0}, {326, 3}, {5000, 4096}};
    const int saved = omp_get_max_threads();
    for (const Case& c : cases) {
        const std::vector<Tri> tris = lattice_soup(c.facets, uint32_t(c.facets));
        std::string bytes = stl_bytes(tris);
        bytes.append(c.trailing, '\x7f');
        const std::string path = dir.file("edge.stl");
        testmesh::write_bytes(path, bytes);
        for (int threads : {1, 4}) {
            omp_set_num_threads(threads);
            Mesh* m = Mesh::read(path);
            const std::string what = std::to_string(c.facets) + " facets, " + std::to_string(c.trailing) +
                                     " trailing bytes, " + std::to_string(threads) + " threads";
            expect_same_as_reference(tris, m, what.c_str());
            delete m;
        }
    }
    omp_set_num_threads(saved);
}

TEST(ReadStl, TheNameChoosesStl)
{
    TempDir dir;
    CapturePrints quiet(false);
    const std::vector<Tri> tri = {{point(0, 0, 0), point(1, 0, 0), point(0, 1, 0)}};
    for (const char* name : {"upper.STL", "lower.Stl", "x.stl"}) {
        Mesh* m = read_stl(dir, tri, name);
        ASSERT_NE(m, nullptr) << name;
        EXPECT_EQ(m->faces.size(), 1u);
        delete m;
    }
    // The same bytes under another name start with 'h' and are no known format.
    Mesh* m = read_stl(dir, tri, "x.stla");
    EXPECT_EQ(m, nullptr);
}

// Malformed binary STL files: each fails with "Error reading file" alone, quickly,
// and without allocating for the announced count.
TEST(ReadStl, MalformedFiles)
{
    const std::vector<Tri> one = {{point(0, 0, 0), point(1, 0, 0), point(0, 1, 0)}};
    const std::string good = stl_bytes(one);
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
    } cases[] = {
        {"empty file", "", false},
        {"header cut short", std::string(79, 'h'), false},
        {"count cut short", std::string(82, 'h'), false},
        {"zero facets", stl_bytes({}, 0), false},
        {"last facet cut short", good.substr(0, good.size() - 1), false},
        {"attribute word missing", good.substr(0, good.size() - 2), false},
        {"count larger than the data", stl_bytes(one, 2), false},
        {"count of 2^32-1", stl_bytes(one, 0xffffffffu), false},
        {"count of 2^31", stl_bytes(one, 0x80000000u), false},
        {"ASCII STL", "solid cube\n  facet normal 0 0 1\n    outer loop\n      vertex 0 0 0\n"
                      "      vertex 1 0 0\n      vertex 0 1 0\n    endloop\n  endfacet\nendsolid cube\n",
         false},
        {"trailing bytes are ignored", good + "trailing garbage", true},
        {"one facet", good, true},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.file("bad.stl");
        testmesh::write_bytes(path, c.bytes);
        CapturePrints cap(false);
        Mesh* m = Mesh::read(path);
        if (c.ok) {
            ASSERT_NE(m, nullptr) << c.name;
            EXPECT_EQ(m->vertices.size(), 3u) << c.name;
            delete m;
        } else {
            EXPECT_EQ(m, nullptr) << c.name;
            EXPECT_EQ(cap.err(), "Error reading file [" + path + "].\n") << c.name;
        }
    }
}

TEST(ReadStl, LoaderOnAMemoryStreamGrowsWithTheData)
{
    // A memory stream has no file size to check the count against: the tables must
    // grow with what is actually read, and a short stream still fails.
    std::vector<Tri> tris;
    for (int i = 0; i < 70000; ++i) tris.push_back({point(float(i), 0, 0), point(float(i), 1, 0), point(0, 0, float(i))});
    std::string bytes = stl_bytes(tris);
    FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
    ASSERT_NE(f, nullptr);
    Mesh m;
    CapturePrints quiet(false);
    EXPECT_TRUE(load_stl(f, &m));
    std::fclose(f);
    EXPECT_EQ(m.faces.size(), tris.size());
    EXPECT_EQ(m.vertices.size(), 3 * tris.size() - 1);  // only (0,0,0) repeats

    std::string lying = stl_bytes(tris, 4000000);
    f = fmemopen(lying.data(), lying.size(), "rb");
    Mesh m2;
    EXPECT_FALSE(load_stl(f, &m2));
    std::fclose(f);
}
