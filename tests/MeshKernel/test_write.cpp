// Mesh::write: format choice by extension and prefixes, exact output of every
// format, round trips through Mesh::read, and failed writes (full disk, file size
// limit, unwritable places) that must report failure and keep the old file.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Mesh.h"
#include "MeshWriters.h"
#include "TestMeshes.h"

using meshkernel::Color;
using meshkernel::Mesh;
using meshkernel::point;
using testmesh::CapturePrints;
using testmesh::read_bytes;
using testmesh::TempDir;

namespace fs = std::filesystem;

namespace {

// compare clamps the range to the length of s, so a text shorter than p comes out unequal and does
// not throw. An empty or truncated output file therefore fails the check as an ordinary mismatch.
bool starts_with(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

// Gives the bare names in the directory, sorted because directory_iterator has no fixed order.
// Tests compare the whole list with what they expect, so a leftover temporary file shows up as an
// extra entry.
std::vector<std::string> dir_entries(const TempDir& dir)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir.path())) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Triangle with per-vertex colours and confidences.
Mesh* attributed_triangle()
{
    Mesh* m = testmesh::triangle();
    // The first colour is picked for its conversion to bytes: 0.999 becomes 255, 0.5 (127.5 after
    // scaling) rounds up to 128, and -0.1 is clamped to 0. The float formats must give the same
    // three values back unclamped.
    m->colors = {Color(0.999f, 0.5f, -0.1f), Color(1.0f, 0.0f, 0.0f), Color(0.0f, 1.0f, 0.0f)};
    m->confidences = {0.5f, 1.0f, 2.0f};
    return m;
}

// Cube moved off the origin; its coordinates need 7 significant digits and are
// exact in binary, so text formats ("%.7g") give them back unchanged.
Mesh* odd_cube()
{
    Mesh* m = testmesh::cube();
    for (point& p : m->vertices) p = p + point(12.34375f, -3.203125f, 0.515625f);
    return m;
}

// Each char passes through uint8_t first: where char is signed, a byte such as 0xff would
// otherwise widen to 0xffffffff and overwrite the higher bytes in the OR. There is no bounds
// check, so callers assert the file size before reading at an offset.
uint32_t be32(const std::string& s, size_t at)
{
    return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) |
           (uint32_t(uint8_t(s[at + 2])) << 8) | uint32_t(uint8_t(s[at + 3]));
}

// Built from shifts instead of a memory copy, so the result is the same whatever the byte order of
// the machine running the test.
uint32_t le32(const std::string& s, size_t at)
{
    return uint32_t(uint8_t(s[at])) | (uint32_t(uint8_t(s[at + 1])) << 8) | (uint32_t(uint8_t(s[at + 2])) << 16) |
           (uint32_t(uint8_t(s[at + 3])) << 24);
}

// The raw bit pattern of a float, 0x3f800000 for 1.0f. Comparing patterns makes the layout checks
// exact, with no rounding or tolerance, and works for byte-swapped values that are no longer
// meaningful numbers.
uint32_t bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// "norm:ascii:a.ply" -> ("norm:ascii:", "a.ply").
std::pair<std::string, std::string> split_prefixes(const std::string& name)
{
    // The last colon ends the prefixes, however many there are. They have to be split off because
    // they must stand before the whole path: callers build prefix + directory + file, not
    // directory + prefix + file.
    const size_t colon = name.rfind(':');
    if (colon == std::string::npos) return {"", name};
    return {name.substr(0, colon + 1), name.substr(colon + 1)};
}

size_t body_start(const std::string& s)
{
    // Offset of the first byte after the PLY header; 11 is the length of "end_header" plus its
    // newline. Without a header the result is npos, which must not be used as an offset.
    const size_t p = s.find("end_header\n");
    return p == std::string::npos ? p : p + 11;
}

}  // namespace

// ------------------------------------------------------------------ format choice

TEST(MeshWrite, FormatFromExtensionAndPrefixes)
{
    const std::string ple = "ply\nformat binary_little_endian 1.0\n";
    const std::string pbe = "ply\nformat binary_big_endian 1.0\n";
    const std::string pas = "ply\nformat ascii 1.0\n";
    const std::string ray = "#camera ";
    const std::string obj = "# OBJ\n";
    const std::string off = "OFF\n";
    const std::string sm = "3\n0 0 0\n";
    const std::string stl = std::string(80, ' ');
    const std::string cpp = "#include <cstring>\n";
    const std::string dae = "<?xml";
    // The rows fix the order of precedence. An unknown or absent extension means little-endian
    // binary PLY, a format prefix beats the extension ("be:" on a.stl still gives PLY), and of two
    // format prefixes the later one wins ("ascii:be:" is big-endian). Upper and lower case count
    // the same in both places.
    const struct {
        const char* prefix;
        const char* file;
        const std::string& start;
    } cases[] = {
        {"", "a.ply", ple},          {"", "a.PLY", ple},          {"", "a.unknown", ple},
        {"", "noext", ple},          {"", "a.ray", ray},          {"", "a.Obj", obj},
        {"", "a.OFF", off},          {"", "a.sm", sm},            {"", "a.STL", stl},
        {"", "a.cc", cpp},           {"", "a.c++", cpp},          {"", "a.cpp", cpp},
        {"", "a.C", cpp},            {"", "a.c", cpp},            {"", "a.dae", dae},
        {"ascii:", "a.ply", pas},    {"be:", "a.stl", pbe},       {"ply:", "a.obj", ple},
        {"ply_binary:", "a.obj", ple}, {"ply_binary_le:", "a.obj", ple}, {"le:", "a.obj", ple},
        {"ply_binary_be:", "a.ply", pbe}, {"ply_ascii:", "a.ply", pas}, {"PLY_ASC:", "a.ply", pas},
        {"asc:", "a.ply", pas},      {"ray:", "a.ply", ray},      {"obj:", "a.ply", obj},
        {"off:", "a.ply", off},      {"sm:", "a.ply", sm},        {"Stl:", "a.ply", stl},
        {"cc:", "a.ply", cpp},       {"dae:", "a.ply", dae},      {"norm:ascii:", "a.ply", pas},
        {"ascii:be:", "a.ply", pbe}, {"nogrid:cflt:obj:", "a.ply", obj},
    };
    for (const auto& c : cases) {
        // A new directory for each case, so that the listing below can hold nothing but what this
        // one write created.
        TempDir dir;
        const std::string path = dir.file(c.file);
        SCOPED_TRACE(std::string(c.prefix) + c.file);
        std::unique_ptr<Mesh> m(testmesh::triangle());
        ASSERT_TRUE(m->write(c.prefix + path));
        const std::string bytes = read_bytes(path);
        EXPECT_TRUE(starts_with(bytes, c.start)) << bytes.substr(0, 40);
        // The list must be exactly the requested name, in its own letter case: the format prefix
        // is not part of the file name and no temporary file stays behind.
        EXPECT_EQ(dir_entries(dir), std::vector<std::string>{c.file});
    }
}

// ------------------------------------------------------------------ exact output

TEST(MeshWrite, ExactTextOfTextFormats)
{
    const std::string plyHeadN =
        "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
        "property float nx\nproperty float ny\nproperty float nz\n";
    // With attributes set, the mesh carries colours and confidences. The OFF and SM rows use such
    // a mesh although their expected text has neither, which pins down that those formats drop
    // them silently. The RAY row expects normals without asking for them by "norm:".
    const struct {
        const char* name;
        bool attributes;
        std::string text;
    } cases[] = {
        {"ascii:a.ply", false,
         "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
         "element face 1\nproperty list uchar int vertex_indices\nend_header\n"
         "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n"},
        {"norm:ascii:a.ply", true,
         plyHeadN +
             "property uchar diffuse_red\nproperty uchar diffuse_green\nproperty uchar diffuse_blue\n"
             "property float confidence\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n"
             "0 0 0 0 0 1 255 128 0 0.5\n1 0 0 0 0 1 255 0 0 1\n0 1 0 0 0 1 0 255 0 2\n3 0 1 2\n"},
        {"cflt:norm:ascii:a.ply", true,
         plyHeadN +
             "property float diffuse_red\nproperty float diffuse_green\nproperty float diffuse_blue\n"
             "property float confidence\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n"
             "0 0 0 0 0 1 0.999 0.5 -0.1 0.5\n1 0 0 0 0 1 1 0 0 1\n0 1 0 0 0 1 0 1 0 2\n3 0 1 2\n"},
        {"a.ray", false,
         "#camera 0 0 1 0 0 -1 0 1 0 0.2\n#background 0 0 0\n#ambient 0 0 0\n#material_num 1\n"
         "#material 0 0 0  1 1 1  0 0 0  0 0 0  0 0 1  -1  !!\n#vertex_num 3\n"
         "#vertex 0 0 0  0 0 1  0 0\n#vertex 1 0 0  0 0 1  0 0\n#vertex 0 1 0  0 0 1  0 0\n"
         "#shape_triangle 0  0 1 2\n"},
        {"a.obj", false, "# OBJ\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"},
        {"norm:a.obj", false,
         "# OBJ\nv 0 0 0\nvn 0 0 1\nv 1 0 0\nvn 0 0 1\nv 0 1 0\nvn 0 0 1\nf 1//1 2//2 3//3\n"},
        {"a.off", true, "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n"},
        {"a.sm", true, "3\n0 0 0\n1 0 0\n0 1 0\n1\n0 1 2\n0 0\n"},
        {"a.dae", false,
         "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
         "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
         "<asset>\n <contributor/>\n <created>2012-01-01T00:00:00Z</created>\n"
         " <modified>2012-01-01T00:00:00Z</modified>\n</asset>\n"
         "<library_geometries>\n <geometry id=\"geom\">\n  <mesh>\n   <source id=\"v\">\n"
         "    <float_array id=\"coords\" count=\"9\">\n\t0 0 0\n\t1 0 0\n\t0 1 0\n    </float_array>\n"
         "    <technique_common>\n     <accessor count=\"3\" source=\"#coords\" stride=\"3\">\n"
         "      <param name=\"X\" type=\"float\"/>\n      <param name=\"Y\" type=\"float\"/>\n"
         "      <param name=\"Z\" type=\"float\"/>\n     </accessor>\n    </technique_common>\n"
         "   </source>\n   <vertices id=\"vv\">\n    <input semantic=\"POSITION\" source=\"#v\"/>\n"
         "   </vertices>\n   <triangles count=\"1\">\n"
         "    <input offset=\"0\" semantic=\"VERTEX\" source=\"#vv\"/>\n    <p>\n\t0 1 2\n    </p>\n"
         "   </triangles>\n  </mesh>\n </geometry>\n</library_geometries>\n"
         "<library_visual_scenes>\n <visual_scene id=\"scene\">\n  <node>\n"
         "   <instance_geometry url=\"#geom\"/>\n  </node>\n </visual_scene>\n</library_visual_scenes>\n"
         "<scene>\n <instance_visual_scene url=\"#scene\"/>\n</scene>\n</COLLADA>\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::unique_ptr<Mesh> m(c.attributes ? attributed_triangle() : testmesh::triangle());
        const auto [prefix, file] = split_prefixes(c.name);
        ASSERT_TRUE(m->write(prefix + dir.file(file)));
        EXPECT_EQ(read_bytes(dir.file(file)), c.text);
    }
}

TEST(MeshWrite, CppSourceTextAndFunctionName)
{
    TempDir dir;
    std::unique_ptr<Mesh> m(attributed_triangle());
    ASSERT_TRUE(m->write("norm:" + dir.file("tri.cc")));
    // Compared byte for byte. The tables come as vertices, normals, colours, faces, but the copy
    // statements fill colours before normals. The mesh also has confidences, and this format has
    // no table for them.
    const std::string expected =
        "#include <cstring>\n#include \"Mesh.h\"\n\n::meshkernel::Mesh *make_" + dir.file("tri") +
        "()\n{"
        "\tstatic const float vertdata[][3] = {\n\t\t{ 0, 0, 0 },\n\t\t{ 1, 0, 0 },\n\t\t{ 0, 1, 0 },\n\t};\n"
        "\tstatic const float normdata[][3] = {\n\t\t{ 0, 0, 1 },\n\t\t{ 0, 0, 1 },\n\t\t{ 0, 0, 1 },\n\t};\n"
        "\tstatic const unsigned char colordata[][3] = {\n\t\t{ 255, 128, 0 },\n\t\t{ 255, 0, 0 },\n"
        "\t\t{ 0, 255, 0 },\n\t};\n"
        "\tstatic const int facedata[][3] = {\n\t\t{ 0, 1, 2 },\n\t};\n"
        "\n\t::meshkernel::Mesh *m = new ::meshkernel::Mesh;\n\tm->vertices.resize(3);\n"
        "\tstd::memcpy(&m->vertices[0][0], vertdata, sizeof(vertdata));\n"
        "\tm->colors.resize(3);\n\tstd::memcpy(&m->colors[0][0], colordata, sizeof(colordata));\n"
        "\tm->normals.resize(3);\n\tstd::memcpy(&m->normals[0][0], normdata, sizeof(normdata));\n"
        "\tm->faces.resize(1);\n\tstd::memcpy(&m->faces[0][0], facedata, sizeof(facedata));\n"
        "\n\treturn m;\n}\n";
    EXPECT_EQ(read_bytes(dir.file("tri.cc")), expected);

    // The name is cut at its last dot only; float colours become a float table.
    fs::create_directories(dir.path() / "dir");
    ASSERT_TRUE(m->write("cflt:cc:" + dir.file("dir/bunny.tmp.cc")));
    const std::string text = read_bytes(dir.file("dir/bunny.tmp.cc"));
    EXPECT_NE(text.find("::meshkernel::Mesh *make_" + dir.file("dir/bunny.tmp") + "()\n{"), std::string::npos);
    EXPECT_NE(text.find("\tstatic const float colordata[][3] = {\n\t\t{ 0.999, 0.5, -0.1 },\n"), std::string::npos);
    // The same mesh was written with "norm:" just before. Without that prefix there must be no
    // normal table, so the choice belongs to a single call and does not carry over.
    EXPECT_EQ(text.find("normdata"), std::string::npos);
}

TEST(MeshWrite, BinaryPlyLayout)
{
    TempDir dir;
    std::unique_ptr<Mesh> m(attributed_triangle());

    // Little-endian with normals, byte colours and confidences: 31 bytes per vertex.
    ASSERT_TRUE(m->write("norm:" + dir.file("a.ply")));
    std::string s = read_bytes(dir.file("a.ply"));
    size_t b = body_start(s);
    ASSERT_NE(b, std::string::npos);
    // A vertex is 12 bytes of position, 12 of normal, 3 of colour and 4 of confidence, together
    // 31. The one face is a count byte and three 4-byte indices, 13 bytes. The exact size also
    // makes the fixed offsets below valid to read.
    ASSERT_EQ(s.size(), b + 3 * 31 + 13);
    EXPECT_EQ(le32(s, b + 4), bits(0.0f));
    EXPECT_EQ(le32(s, b + 31), bits(1.0f));           // x of vertex 1
    EXPECT_EQ(le32(s, b + 20), bits(1.0f));           // nz of vertex 0
    EXPECT_EQ(uint8_t(s[b + 24]), 255);               // 0.999 -> 255
    EXPECT_EQ(uint8_t(s[b + 25]), 128);               // 0.5 -> 128
    EXPECT_EQ(uint8_t(s[b + 26]), 0);                 // -0.1 -> 0
    EXPECT_EQ(le32(s, b + 27), bits(0.5f));           // confidence
    // The three vertices take 3 * 31 = 93 bytes, so the face starts here with its corner count.
    // Its indices follow from offset 94, and 4 bytes further on is the second one, vertex 1.
    EXPECT_EQ(uint8_t(s[b + 93]), 3);
    EXPECT_EQ(le32(s, b + 94 + 4), 1u);

    // Big-endian, float colours, no normals: every float is byte-swapped, colours too.
    m->confidences.clear();
    // 1.5 lies outside the byte range on purpose: a float colour has to reach the file unclamped,
    // while the byte format would have cut it to 255.
    m->colors[0] = Color(0.25f, 0.75f, 1.5f);
    ASSERT_TRUE(m->write("be:cflt:" + dir.file("b.ply")));
    s = read_bytes(dir.file("b.ply"));
    b = body_start(s);
    const std::string header = s.substr(0, b);
    EXPECT_EQ(header,
              "ply\nformat binary_big_endian 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
              "property float z\nproperty float diffuse_red\nproperty float diffuse_green\n"
              "property float diffuse_blue\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n");
    // Now 12 bytes of position and 12 of float colour per vertex. Colour 0 starts at offset 12,
    // vertex 1 at 24, and the face at 72, where one count byte and two indices (8 bytes) lead to
    // the third index.
    ASSERT_EQ(s.size(), b + 3 * 24 + 13);
    EXPECT_EQ(be32(s, b + 12), bits(0.25f));
    EXPECT_EQ(be32(s, b + 16), bits(0.75f));
    EXPECT_EQ(be32(s, b + 20), bits(1.5f));
    EXPECT_EQ(be32(s, b + 24), bits(1.0f));
    EXPECT_EQ(be32(s, b + 72 + 1 + 8), 2u);

    // Positions only: one block of 12 bytes per vertex.
    std::unique_ptr<Mesh> plain(testmesh::cube());
    ASSERT_TRUE(plain->write(dir.file("c.ply")));
    s = read_bytes(dir.file("c.ply"));
    // 8 vertices of 12 bytes and 12 triangles of 13 bytes make a body of 96 + 156 = 252 bytes.
    EXPECT_EQ(s.size(), body_start(s) + 8 * 12 + 12 * 13);
}

TEST(MeshWrite, SwapByteOrderSwapsFloatTables)
{
    std::unique_ptr<Mesh> m(attributed_triangle());
    m->normals = {point(0, 0, 1), point(0, 1, 0), point(1, 0, 0)};
    const Mesh before = *m;
    // Works out the expected pattern independently of the mesh code: 1.0f is 0x3f800000 and turns
    // into 0x0000803f. The checks compare bits because such a swapped value is a tiny denormal,
    // not a useful number.
    auto swapped = [](float f) {
        const uint32_t u = bits(f);
        return (u >> 24) | ((u >> 8) & 0xff00u) | ((u << 8) & 0xff0000u) | (u << 24);
    };
    m->swapByteOrder(false);
    EXPECT_EQ(bits(m->vertices[1][0]), swapped(1.0f));
    EXPECT_EQ(bits(m->normals[0][2]), swapped(1.0f));
    EXPECT_EQ(bits(m->confidences[2]), swapped(2.0f));
    EXPECT_EQ(m->colors, before.colors);  // byte colours need no swap
    // Swapping is its own inverse, so a second call with the same flag has to restore the tables
    // exactly. The flags must match: a different one the second time would leave the colours
    // swapped.
    m->swapByteOrder(false);
    EXPECT_EQ(m->vertices, before.vertices);
    EXPECT_EQ(m->normals, before.normals);
    EXPECT_EQ(m->confidences, before.confidences);

    // With true the colours are treated as floats and swapped along with the other tables.
    m->swapByteOrder(true);
    EXPECT_EQ(bits(m->colors[1][0]), swapped(1.0f));
    m->swapByteOrder(true);
    EXPECT_EQ(m->colors, before.colors);
}

TEST(MeshWrite, StlLayout)
{
    TempDir dir;
    std::unique_ptr<Mesh> m(testmesh::tetrahedron());
    ASSERT_TRUE(m->write(dir.file("t.stl")));
    const std::string s = read_bytes(dir.file("t.stl"));
    // 80 header bytes and a 4-byte face count make 84. A face is 12 floats, the normal and three
    // corners, plus 2 trailing bytes: 48 + 2 = 50.
    ASSERT_EQ(s.size(), 84u + 50u * 4u);
    EXPECT_EQ(s.substr(0, 80), std::string(80, ' '));
    EXPECT_EQ(le32(s, 80), 4u);
    // Face 0 = (0, 2, 1): normal (0, 0, -1), corners (0,0,0), (0,1,0), (1,0,0).
    EXPECT_EQ(le32(s, 84 + 8), bits(-1.0f));
    // Past the normal (12 bytes) and the first corner (12 bytes), 4 more bytes reach y of the
    // second corner, which is 1 only if the corners keep the face's own order 0, 2, 1. The next
    // check reads x of the third corner.
    EXPECT_EQ(le32(s, 84 + 12 + 12 + 4), bits(1.0f));
    EXPECT_EQ(le32(s, 84 + 12 + 24), bits(1.0f));
    EXPECT_EQ(s[84 + 48], 0);
    EXPECT_EQ(s[84 + 49], 0);
}

TEST(MeshWrite, GridAndStripsReplaceFaces)
{
    TempDir dir;
    // 2 x 2 grid with one missing cell.
    std::unique_ptr<Mesh> g(testmesh::make({{0, 0, 1}, {1, 0, 1}, {1, 1, 1}}, {{0, 1, 2}}));
    // One entry per cell, holding a vertex index or -1 for a hole. The mesh also has a face, so
    // the checks can tell whether the grid or the face list was written.
    g->grid = {0, 1, -1, 2};
    g->gridWidth = 2;
    g->gridHeight = 2;
    ASSERT_TRUE(g->write("ascii:" + dir.file("g.ply")));
    std::string s = read_bytes(dir.file("g.ply"));
    EXPECT_TRUE(starts_with(s, "ply\nformat ascii 1.0\nobj_info num_cols 2\nobj_info num_rows 2\nelement vertex 3\n"));
    EXPECT_NE(s.find("element range_grid 4\nproperty list uchar int vertex_indices\nend_header\n"), std::string::npos);
    // The last 14 characters are the four cells in grid order: a filled cell is a list of length
    // 1, the hole an empty list, written as a lone 0.
    EXPECT_EQ(s.substr(s.size() - 14), "1 0\n1 1\n0\n1 2\n");
    EXPECT_EQ(s.find("element face"), std::string::npos);

    ASSERT_TRUE(g->write("nogrid:ascii:" + dir.file("f.ply")));
    s = read_bytes(dir.file("f.ply"));
    EXPECT_EQ(s.find("range_grid"), std::string::npos);
    EXPECT_EQ(s.find("obj_info"), std::string::npos);
    EXPECT_NE(s.find("element face 1\n"), std::string::npos);

    ASSERT_TRUE(g->write(dir.file("gb.ply")));
    s = read_bytes(dir.file("gb.ply"));
    // In binary a filled cell takes 5 bytes (count byte and index) and the hole only its count
    // byte, so the body is 36 + 15 + 1 = 52 bytes.
    EXPECT_EQ(s.size(), body_start(s) + 3 * 12 + 3 * 5 + 1);

    // Strips win over faces; the mesh keeps its length-prefixed list.
    std::unique_ptr<Mesh> st(testmesh::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {2, 1, 3}}));
    st->tstrips = {4, 0, 1, 2, 3};
    ASSERT_TRUE(st->write("ascii:" + dir.file("s.ply")));
    s = read_bytes(dir.file("s.ply"));
    EXPECT_NE(s.find("element tristrips 1\nproperty list int int vertex_indices\nend_header\n"), std::string::npos);
    // In memory a strip starts with its length (4 0 1 2 3); in the file it ends with -1 instead (0
    // 1 2 3 -1). The leading 5 is the length of the whole list, terminator included.
    EXPECT_EQ(s.substr(s.size() - 14), "5 0 1 2 3 -1 \n");
    EXPECT_EQ(st->tstrips, (std::vector<int>{4, 0, 1, 2, 3}));

    ASSERT_TRUE(st->write("be:" + dir.file("sb.ply")));
    s = read_bytes(dir.file("sb.ply"));
    const size_t b = body_start(s) + 4 * 12;
    // The strip list has an int count, not the single byte used for faces: 4 bytes of count and
    // five 4-byte values follow the vertices. The last value, -1, reads back as 0xffffffff.
    ASSERT_EQ(s.size(), b + 4 + 5 * 4);
    EXPECT_EQ(be32(s, b), 5u);
    EXPECT_EQ(be32(s, b + 4 + 3 * 4), 3u);
    EXPECT_EQ(be32(s, b + 4 + 4 * 4), 0xffffffffu);
    // The file form differs from the memory form in both layout and byte order, yet the caller's
    // strips must still be length-prefixed and in native order after the write.
    EXPECT_EQ(st->tstrips, (std::vector<int>{4, 0, 1, 2, 3}));
}

TEST(MeshWrite, WritingLeavesTheMeshAsItWas)
{
    TempDir dir;
    std::unique_ptr<Mesh> m(attributed_triangle());
    // These values are not exact in a byte: 0.1 would come back as 26 / 255, about 0.102. Colours
    // that had been converted to bytes and back in the mesh would therefore fail the comparison.
    m->colors[1] = Color(0.1f, 0.2f, 0.3f);
    // Normals are made before the copy is taken, so a difference later means that writing changed
    // them and not that they were computed for the first time.
    m->need_normals();
    m->tstrips = {3, 0, 1, 2};
    const Mesh before = *m;
    for (const char* p : {"be:cflt:norm:", "norm:", "ascii:", "norm:obj:", "stl:", "ray:", "cc:"}) {
        SCOPED_TRACE(p);
        ASSERT_TRUE(m->write(p + dir.file("x.out")));
        EXPECT_EQ(m->vertices, before.vertices);
        EXPECT_EQ(m->normals, before.normals);
        EXPECT_EQ(m->colors, before.colors);
        EXPECT_EQ(m->confidences, before.confidences);
        EXPECT_EQ(m->faces, before.faces);
        EXPECT_EQ(m->tstrips, before.tstrips);
    }
}

TEST(MeshWrite, ColoursShorterThanVerticesAreLeftOut)
{
    TempDir dir;
    std::unique_ptr<Mesh> m(testmesh::triangle());
    // One colour and two confidences for three vertices. A table that does not cover the vertices
    // is dropped whole, not padded, and neither the header nor the body may mention it: the binary
    // body is just 36 bytes of positions and 13 of face.
    m->colors = {Color(1.0f, 0.0f, 0.0f)};
    m->confidences = {1.0f, 2.0f};
    ASSERT_TRUE(m->write("ascii:" + dir.file("a.ply")));
    const std::string s = read_bytes(dir.file("a.ply"));
    EXPECT_EQ(s.find("diffuse"), std::string::npos);
    EXPECT_EQ(s.find("confidence"), std::string::npos);
    ASSERT_TRUE(m->write(dir.file("b.ply")));
    const std::string b = read_bytes(dir.file("b.ply"));
    EXPECT_EQ(b.size(), body_start(b) + 36 + 13);
}

// ------------------------------------------------------------------ round trips

namespace {

using Tri = std::array<std::array<float, 3>, 3>;

// Faces as position triples, rotated so the smallest corner comes first (keeps
// orientation), sorted: independent of vertex numbering.
std::vector<Tri> position_faces(const Mesh& m)
{
    std::vector<Tri> out;
    for (const Mesh::Face& f : m.faces) {
        Tri t;
        for (int k = 0; k < 3; ++k) {
            const point& p = m.vertices[f[k]];
            t[k] = {p[0], p[1], p[2]};
        }
        // Corners compare by x, then y, then z. Rotating keeps the cyclic order, so (0,1,0)
        // (0,0,0) (1,0,0) becomes (0,0,0) (1,0,0) (0,1,0), while the same triangle turned over
        // gives a different triple and is not mistaken for it.
        const int first = int(std::min_element(t.begin(), t.end()) - t.begin());
        std::rotate(t.begin(), t.begin() + first, t.end());
        out.push_back(t);
    }
    // The order of the faces in the file no longer matters after this. Repeated faces stay in the
    // list, so a doubled or lost triangle still makes two lists differ.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(MeshWrite, RoundTripThroughRead)
{
    const struct {
        const char* name;
        bool sameNumbering;  // STL renumbers vertices when it merges corners
    } cases[] = {
        {"a.ply", true},  {"be:a.ply", true}, {"ascii:a.ply", true}, {"a.ray", true},
        {"a.obj", true},  {"a.off", true},    {"a.sm", true},        {"a.stl", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::unique_ptr<Mesh> m(odd_cube());
        const auto [prefix, file] = split_prefixes(c.name);
        ASSERT_TRUE(m->write(prefix + dir.file(file)));
        if (file == "a.ray") {
            // The reader takes a file starting with "#camera" for OBJ; it recognises
            // RAY by a first word such as "#vertex_num", so read the body from there.
            const std::string text = read_bytes(dir.file(file));
            const size_t body = text.find("#vertex_num");
            ASSERT_NE(body, std::string::npos);
            testmesh::write_bytes(dir.file(file), text.substr(body));
        }
        std::unique_ptr<Mesh> r(Mesh::read(dir.file(file)));
        ASSERT_TRUE(r);
        if (c.sameNumbering) {
            EXPECT_EQ(r->vertices, m->vertices);
            EXPECT_EQ(r->faces, m->faces);
        } else {
            // STL stores three corners for each triangle, 36 for the cube's 12 faces. An equal
            // vertex count means the reader merged them back to the original 8.
            EXPECT_EQ(r->vertices.size(), m->vertices.size());
        }
        EXPECT_EQ(position_faces(*r), position_faces(*m));
    }
}

TEST(MeshWrite, RoundTripOfAttributesGridAndStrips)
{
    TempDir dir;
    std::unique_ptr<Mesh> m(attributed_triangle());
    m->colors[1] = Color(0.2f, 0.4f, 0.6f);
    for (const char* p : {"norm:", "norm:be:", "norm:ascii:", "cflt:norm:", "cflt:norm:be:", "cflt:norm:ascii:"}) {
        SCOPED_TRACE(p);
        ASSERT_TRUE(m->write(p + dir.file("a.ply")));
        std::unique_ptr<Mesh> r(Mesh::read(dir.file("a.ply")));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->vertices, m->vertices);
        EXPECT_EQ(r->faces, m->faces);
        EXPECT_EQ(r->normals, m->normals);
        EXPECT_EQ(r->confidences, m->confidences);
        ASSERT_EQ(r->colors.size(), 3u);
        const bool floats = std::strstr(p, "cflt:") != nullptr;
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k) {
                // Byte colours lose precision, so the expected value goes through the same
                // conversion: 0.999 is expected as 255 / 255 = 1 and -0.1 as 0. With "cflt:" the
                // original float itself must return.
                const float want = floats ? m->colors[i][k] : meshkernel::color_to_byte(m->colors[i][k]) / 255.0f;
                EXPECT_NEAR(r->colors[i][k], want, 1e-6f);
            }
    }

    std::unique_ptr<Mesh> g(testmesh::make({{0, 0, 1}, {1, 0, 1}, {1, 1, 1}}, {}));
    // The hole is the interesting cell: it is stored as an empty list and the reader has to turn
    // that back into -1, in the right place. This mesh has no faces at all, so a grid alone is
    // enough to be written.
    g->grid = {0, 1, -1, 2};
    g->gridWidth = 2;
    g->gridHeight = 2;
    for (const char* p : {"", "be:", "ascii:"}) {
        SCOPED_TRACE(p);
        ASSERT_TRUE(g->write(p + dir.file("g.ply")));
        std::unique_ptr<Mesh> r(Mesh::read(dir.file("g.ply")));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->grid, g->grid);
        EXPECT_EQ(r->gridWidth, 2);
        EXPECT_EQ(r->gridHeight, 2);
    }

    std::unique_ptr<Mesh> s(testmesh::grid(4));
    s->need_tstrips();
    for (const char* p : {"", "be:", "ascii:"}) {
        SCOPED_TRACE(p);
        ASSERT_TRUE(s->write(p + dir.file("s.ply")));
        std::unique_ptr<Mesh> r(Mesh::read(dir.file("s.ply")));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->tstrips, s->tstrips);
        // A file with strips holds no face element, and reading it does not unpack the strips into
        // faces. Code that needs faces after such a read has to derive them itself.
        EXPECT_TRUE(r->faces.empty());
    }
}

// ------------------------------------------------------------------ failures

TEST(MeshWrite, RefusesEmptyNameAndEmptyMesh)
{
    CapturePrints cap;
    std::unique_ptr<Mesh> m(testmesh::triangle());
    EXPECT_FALSE(m->write(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(m->write(""));
    EXPECT_EQ(cap.err(), "Can't write to empty filename.\nCan't write to empty filename.\n");

    TempDir dir;
    Mesh empty;
    EXPECT_FALSE(empty.write(dir.file("e.ply")));
    // A search and not an equality, because the capture still holds the two messages from the
    // calls above.
    EXPECT_NE(cap.err().find("Empty mesh - nothing to write.\n"), std::string::npos);
    EXPECT_TRUE(dir_entries(dir).empty());
}

TEST(MeshWrite, ReportsFilesThatCannotBeCreated)
{
    TempDir dir;
    std::unique_ptr<Mesh> m(testmesh::triangle());
    {
        // The capture gets a scope of its own so that it ends before the second half of the test
        // starts another one with an empty buffer.
        CapturePrints cap;
        const std::string path = dir.file("missing/a.ply");
        EXPECT_FALSE(m->write(path));
        EXPECT_EQ(cap.err(), "Error opening [" + path + "] for writing: No such file or directory.\n");
    }

    // A directory nobody may write in (for root, a file system that takes no new files).
    fs::create_directories(dir.path() / "ro");
    ::chmod(dir.file("ro").c_str(), 0555);
    std::string path = dir.file("ro/a.ply");
    const std::string probe = dir.file("ro/probe");
    // Root ignores the permission bits, so the only sure test of the directory is to try creating
    // a file. If that succeeds, the probe is removed and the target moves to /sys, which refuses
    // new files even from root.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) {
        ::close(fd);
        ::unlink(probe.c_str());
        path = "/sys/vd_write_test.ply";
        if (::access("/sys", W_OK) == 0 && fs::exists("/sys/vd_write_test.ply")) GTEST_SKIP();
    }
    CapturePrints cap;
    EXPECT_FALSE(m->write(path));
    // Only the start is fixed, since the reason after the colon depends on which of the two places
    // is used and on the error the system gives there.
    EXPECT_TRUE(starts_with(cap.err(), "Error opening [" + path + "] for writing: ")) << cap.err();
    EXPECT_FALSE(fs::exists(path));
    ::chmod(dir.file("ro").c_str(), 0755);
}

TEST(MeshWrite, FullDeviceIsAnErrorForEveryFormat)
{
    // On Linux this device opens normally and fails writes with "no space left". Systems without
    // it skip the test.
    if (!fs::exists("/dev/full")) GTEST_SKIP();
    std::unique_ptr<Mesh> m(attributed_triangle());
    for (const char* p : {"", "be:", "ascii:", "ray:", "obj:", "norm:obj:", "off:", "sm:", "stl:", "cc:", "dae:"}) {
        SCOPED_TRACE(p);
        CapturePrints cap;
        EXPECT_FALSE(m->write(std::string(p) + "/dev/full"));
        // The triangle's output is small enough to sit in a stream buffer, so the error may first
        // appear when that buffer is flushed. A writer that checked only its individual print
        // calls could miss it and report success.
        EXPECT_EQ(cap.err(), "Error writing file [/dev/full].\n");
    }
    struct stat st;
    // After all the failed writes the path must still be a character device. Cleaning up by
    // deleting the target, or renaming a finished file over it, would have destroyed the device
    // node when run as root.
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// A write that fails part way (here: the file size limit) keeps the old file whole
// and leaves no temporary file behind.
TEST(MeshWrite, FailedWriteKeepsThePreviousFile)
{
    // The sphere must need more than the 16384 bytes allowed below in each listed format; with a
    // smaller mesh the write would simply succeed.
    std::unique_ptr<Mesh> m(testmesh::sphere(1.0f, 64, 64));
    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the limit raises SIGXFSZ, whose default action ends the process. While it is
    // ignored, the write call fails with an error instead, which is the path under test.
    auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    for (const char* p : {"", "be:", "ascii:", "ray:", "obj:", "off:", "sm:", "stl:", "cc:", "dae:"}) {
        SCOPED_TRACE(p);
        TempDir dir;
        const std::string path = dir.file("model.out");
        testmesh::write_bytes(path, "previous complete file");
        // Only the soft limit is lowered. It can be raised again up to the hard limit, whereas an
        // unprivileged process could not undo a lowered hard limit.
        struct rlimit small = old;
        small.rlim_cur = 16384;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        CapturePrints cap;
        // The result is stored and not asserted here, so that the old limit is back before any
        // check runs; otherwise the test's own output to a file could hit the limit too.
        const bool ok = m->write(std::string(p) + path);
        ::setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_FALSE(ok);
        EXPECT_EQ(cap.err(), "Error writing file [" + path + "].\n");
        EXPECT_EQ(read_bytes(path), "previous complete file");
        EXPECT_EQ(dir_entries(dir), std::vector<std::string>{"model.out"});
    }
    ::signal(SIGXFSZ, oldHandler);
}

TEST(MeshWrite, ReplacingKeepsPermissionsAndSymlinks)
{
    TempDir dir;
    std::unique_ptr<Mesh> m(testmesh::triangle());
    const std::string path = dir.file("a.ply");
    testmesh::write_bytes(path, "old");
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(m->write(path));
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits. 0640 differs from the 0644 that a new file usually gets,
    // so a replacement that did not copy the old mode would be noticed.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_TRUE(starts_with(read_bytes(path), "ply\n"));

    const std::string link = dir.file("link.obj");
    fs::create_symlink(dir.file("target.obj"), link);
    testmesh::write_bytes(dir.file("target.obj"), "old");
    ASSERT_TRUE(m->write(link));
    // Renaming a new file onto the link's name would have replaced the link by a regular file. It
    // must survive, and the new contents must arrive in the file it points to.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(starts_with(read_bytes(dir.file("target.obj")), "# OBJ\n"));
}

TEST(MeshWrite, DashWritesToStandardOutput)
{
    TempDir dir;
    const std::string out = dir.file("stdout.txt");
    // Text still buffered from before would otherwise be flushed after descriptor 1 is redirected
    // and end up in front of the mesh in the file.
    std::fflush(stdout);
    const int saved = ::dup(1);
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ::dup2(fd, 1);
    ::close(fd);
    // Declared outside the block so that the checks can wait until standard output is restored; a
    // failure message printed earlier would go into the file.
    bool ok;
    std::string progress;
    {
        CapturePrints cap;
        std::unique_ptr<Mesh> m(testmesh::triangle());
        ok = m->write("obj:-");
        progress = cap.out();
    }
    // Must come before descriptor 1 is switched back, so that whatever the stream still holds goes
    // to the file and not to the real standard output.
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    EXPECT_TRUE(ok);
    // Progress text goes through the print capture, not to descriptor 1. The exact comparison of
    // the file after this shows that none of it was mixed into the mesh data.
    EXPECT_EQ(progress, "Writing standard output... Done.\n");
    EXPECT_EQ(read_bytes(out), "# OBJ\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
}
