// PLY reading through Mesh::read: ASCII and both binary byte orders, every vertex
// property the reader keeps, face lists with their count and scalar variants,
// strips, range grids, the skipped elements, header messages, and a table of
// malformed files. Also the polygon tessellation shared by the readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "MeshReaders.h"
#include "TestMeshes.h"

using namespace meshkernel;
using testmesh::CapturePrints;
using testmesh::TempDir;

namespace {

using Bytes = testmesh::Bytes;
using Result = testmesh::ReadResult;

// The default name carries the .ply extension; tests that read several files into one directory
// pass names of their own.
void read_ply(const TempDir& dir, const std::string& bytes, Result& r, const char* name = "m.ply")
{
    testmesh::read_through_kernel(dir, name, bytes, r);
}

// Three floats, 12 bytes per binary vertex. Headers that declare nothing else for the vertex are
// the bare form; the tests append further properties behind this block.
const char* kXYZ = "property float x\nproperty float y\nproperty float z\n";

// Header of a unit-square mesh: 4 vertices (x y z), 2 triangles (uchar count, int indices).
std::string square_header(const char* format)
{
    // The format word is the only part that varies, so the same header can be declared in a byte
    // order that the body does not have.
    return std::string("ply\nformat ") + format + " 1.0\nelement vertex 4\n" + kXYZ +
           "element face 2\nproperty list uchar int vertex_indices\nend_header\n";
}

// Writes in the byte order already set in b, so a caller that wants big-endian has to set it
// first. The size is 4 * 12 bytes of vertices and 2 * 13 bytes of faces, 74 in all, and the last 4
// bytes are the final index, which the malformed files below replace or cut.
void square_body(Bytes& b)
{
    const float v[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (auto& p : v) b.f(p[0]).f(p[1]).f(p[2]);
    b.u8(3).i(0).i(1).i(2);
    b.u8(3).i(0).i(2).i(3);
}

// The mesh expected from square_body, with the vertices and faces in the order in which they are
// written there.
const std::vector<point> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const std::vector<Mesh::Face> kSquareFaces = {{0, 1, 2}, {0, 2, 3}};

}  // namespace

TEST(ReadPly, AsciiKeepsPositionsNormalsColoursConfidencesAndFaces)
{
    // Values with no place in the mesh stand between the ones that are kept. Each vertex line has
    // quality (9) between position and normal, and the face line "7 3 0 1 2 4" has flags 7 before
    // the count 3 and material 4 after the indices. Miscounting one of them would shift all that
    // follows.
    const std::string file =
        "ply\nformat ascii 1.0\ncomment made for a test\nobj_info anything\nelement vertex 3\n"
        "property float x\nproperty float y\nproperty float z\n"
        "property float quality\n"
        "property float nx\nproperty float ny\nproperty float nz\n"
        "property uchar red\nproperty uchar green\nproperty uchar blue\n"
        "property float confidence\n"
        "element face 1\nproperty int flags\nproperty list uchar int vertex_indices\nproperty uchar material\n"
        "end_header\n"
        "0 0 0 9 0 0 1 255 128 0 0.5\n"
        "1 0 0 9 0 0 1 0 0 0 0.25\n"
        "0 1 0 9 0 0 -1 10 20 30 1\n"
        "7 3 0 1 2 4\n";
    TempDir dir;
    Result r;
    read_ply(dir, file, r);
    ASSERT_NE(r.mesh, nullptr) << r.err;
    const Mesh& m = *r.mesh;
    EXPECT_EQ(m.vertices, std::vector<point>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    EXPECT_EQ(m.normals, std::vector<point>({{0, 0, 1}, {0, 0, 1}, {0, 0, -1}}));
    ASSERT_EQ(m.colors.size(), 3u);
    // Byte colours are scaled to the range 0 to 1 by dividing by 255: 255 gives 1 and 128 gives
    // 0.50196.
    EXPECT_FLOAT_EQ(m.colors[0][0], 1.0f);
    EXPECT_FLOAT_EQ(m.colors[0][1], 0.50196081f);
    EXPECT_FLOAT_EQ(m.colors[0][2], 0.0f);
    EXPECT_FLOAT_EQ(m.colors[2][2], 30.0f / 255.0f);
    EXPECT_EQ(m.confidences, std::vector<float>({0.5f, 0.25f, 1.0f}));
    EXPECT_EQ(m.faces, std::vector<Mesh::Face>({{0, 1, 2}}));
    EXPECT_NE(r.out.find("\n  Reading 3 vertices... "), std::string::npos);
    EXPECT_NE(r.out.find("\n  Reading 1 faces... "), std::string::npos);
}

TEST(ReadPly, BinaryOfBothByteOrdersGivesTheSameMesh)
{
    // The "ply" and format lines are missing here because they differ per byte order; the loop
    // puts them in front.
    const std::string header = "element vertex 2\nproperty float x\nproperty float y\nproperty float z\n"
                               "property float nx\nproperty float ny\nproperty float nz\n"
                               "property float red\nproperty float green\nproperty float blue\n"
                               "property float confidence\nend_header\n";
    TempDir dir;
    std::vector<Mesh*> meshes;
    for (bool be : {false, true}) {
        Bytes b;
        b.be = be;
        // Ten floats per vertex, 40 bytes, in the order of the header: position, normal, colour,
        // confidence.
        b.f(1.5f).f(-2.0f).f(3.0f).f(0).f(1).f(0).f(0.25f).f(0.5f).f(0.75f).f(0.9f);
        b.f(4.0f).f(5.0f).f(-6.0f).f(1).f(0).f(0).f(1.0f).f(0.0f).f(0.5f).f(0.1f);
        Result r;
        read_ply(dir,
                 std::string("ply\nformat ") + (be ? "binary_big_endian" : "binary_little_endian") + " 1.0\n" +
                     header + b.s,
                 r);
        ASSERT_NE(r.mesh, nullptr) << r.err;
        EXPECT_EQ(r.mesh->vertices, std::vector<point>({{1.5f, -2, 3}, {4, 5, -6}})) << be;
        EXPECT_EQ(r.mesh->normals, std::vector<point>({{0, 1, 0}, {1, 0, 0}})) << be;
        ASSERT_EQ(r.mesh->colors.size(), 2u);
        // Colours declared as float are taken as they stand. Dividing them by 255 like byte
        // colours would make 0.25 nearly black.
        EXPECT_EQ(r.mesh->colors[0], Color(0.25f, 0.5f, 0.75f)) << be;
        EXPECT_EQ(r.mesh->confidences, std::vector<float>({0.9f, 0.1f})) << be;
        EXPECT_TRUE(r.mesh->faces.empty());  // a point set
        // The declared order is the true one in both passes, so the check for an implausible order
        // must not be set off.
        EXPECT_EQ(r.out.find("Compensating"), std::string::npos);
    }
}

TEST(ReadPly, BarePositionBlockAndPerRecordPathAgree)
{
    // Same positions and faces, once as bare x y z (block read), once with a
    // confidence after them (per-record read), in a big-endian file.
    TempDir dir;
    const int n = 5000;
    // Builds the two variants from one loop, so that the confidence is the only difference between
    // them: 12 bytes per vertex without it, 16 with it.
    auto make = [n](bool withConf) {
        Bytes b;
        b.be = true;
        std::string h = std::string("ply\nformat binary_big_endian 1.0\nelement vertex ") + std::to_string(n) + "\n" +
                        kXYZ + (withConf ? "property float confidence\n" : "") +
                        "element face " + std::to_string(n - 2) + "\nproperty list uchar int vertex_indices\nend_header\n";
        for (int i = 0; i < n; ++i) {
            b.f(float(i)).f(float(i % 7)).f(-float(i) * 0.5f);
            if (withConf) b.f(1.0f);
        }
        // Makes n - 2 faces, the number stated in the header: each vertex but the last two starts
        // one, from (0,1,2) to (4997,4998,4999).
        for (int i = 0; i + 2 < n; ++i) b.u8(3).i(i).i(i + 1).i(i + 2);
        return h + b.s;
    };
    Result bare, rec;
    read_ply(dir, make(false), bare, "bare.ply");
    read_ply(dir, make(true), rec, "rec.ply");
    ASSERT_NE(bare.mesh, nullptr) << bare.err;
    ASSERT_NE(rec.mesh, nullptr) << rec.err;
    EXPECT_EQ(bare.mesh->vertices, rec.mesh->vertices);
    EXPECT_EQ(bare.mesh->faces, rec.mesh->faces);
    // Equality of the two results would also hold if both were wrong in the same way, so the last
    // vertex is checked against numbers worked out by hand: 4999 % 7 is 1 and 4999 * -0.5 is
    // -2499.5.
    EXPECT_EQ(bare.mesh->vertices[4999], point(4999, 4999 % 7, -2499.5f));
    EXPECT_EQ(rec.mesh->confidences.size(), size_t(n));
}

TEST(ReadPly, ImplausibleByteOrderIsCompensatedForTheWholeFile)
{
    // Declared big-endian, written little-endian. The first x is about 1.0 but
    // reads as about 1.6e29 the declared way: the reader switches for the rest of
    // the file, faces included.
    float x;
    // The nonzero low byte is what makes the swapped value huge, since it moves to the top and
    // sets the exponent.
    const uint32_t bits = 0x3F800070u;
    std::memcpy(&x, &bits, 4);
    Bytes c;
    // Four vertices, (x,2,3), (10,0,0), (0,10,0) and (0,0,10), written little-endian because be is
    // left unset.
    c.f(x).f(2).f(3).f(10).f(0).f(0).f(0).f(10).f(0).f(0).f(0).f(10);
    c.u8(3).i(0).i(1).i(2).u8(3).i(1).i(2).i(3);
    TempDir dir;
    Result s;
    read_ply(dir, square_header("binary_big_endian") + c.s, s);
    ASSERT_NE(s.mesh, nullptr) << s.err;
    EXPECT_EQ(s.mesh->vertices[0], point(x, 2, 3));
    EXPECT_EQ(s.mesh->vertices[3], point(0, 0, 10));
    // Proves that the switch lasts: read the declared way, the index 1 would be 16777216 and the
    // file would be refused.
    EXPECT_EQ(s.mesh->faces, std::vector<Mesh::Face>({{0, 1, 2}, {1, 2, 3}}));
    EXPECT_NE(s.out.find("Compensating for bogus endianness...\n"), std::string::npos);

    // A first position plausible both ways (the origin) switches nothing: the
    // little-endian indices then read as huge big-endian ones and the file fails.
    Bytes b;
    // The square starts with three zero floats, whose bytes are the same in either order, so
    // nothing looks wrong there.
    square_body(b);
    Result r;
    read_ply(dir, square_header("binary_big_endian") + b.s, r, "origin.ply");
    EXPECT_EQ(r.mesh, nullptr);
    EXPECT_EQ(r.out.find("Compensating"), std::string::npos);
}

TEST(ReadPly, FaceListVariants)
{
    struct Case {
        const char* name;
        std::string faceHeader;
        std::string body;  // little-endian face records for (0,1,2) and (0,2,3)
    };
    // Writes two face records: the pre values as 32-bit ints, the count in one or two bytes, three
    // indices, and the post values as single bytes. The second pass turns (0,1,2) into (0,2,3).
    auto rec = [](std::initializer_list<int> pre, bool u16count, std::initializer_list<int> post) {
        Bytes b;
        std::string s;
        for (int f = 0; f < 2; ++f) {
            for (int p : pre) b.i(p);
            // Stored as the bytes 03 01. The full value is 259, so only a reader that takes the
            // low byte finds three corners.
            if (u16count) b.u16(0x0103);  // low byte 3: read as the count
            else b.u8(3);
            b.i(0).i(f == 0 ? 1 : 2).i(f == 0 ? 2 : 3);
            for (int p : post) b.u8(uint8_t(p));
        }
        return b.s;
    };
    // The scalars in each row must match the header line beside them, since the reader finds the
    // next record by adding up the declared sizes. The unsupported list in the last row has no
    // bytes in the body, so it must not move the reader either.
    const Case cases[] = {
        {"uchar count", "property list uchar int vertex_indices\n", rec({}, false, {})},
        {"scalar after the list", "property list uchar int vertex_indices\nproperty uchar flags\n", rec({}, false, {9})},
        {"scalars before the list", "property int a\nproperty int b\nproperty list uint8 int32 vertex_index\n",
         rec({5, 6}, false, {})},
        {"ushort count reads its low byte", "property list ushort int vertex_indices\n", rec({}, true, {})},
        {"other list ignored when unsupported type", "property list uchar int vertex_indices\n"
                                                     "property list foo bar vertex_indices\n",
         rec({}, false, {})},
    };
    TempDir dir;
    for (const Case& c : cases) {
        Bytes v;
        for (const point& p : kSquare) v.f(p[0]).f(p[1]).f(p[2]);
        const std::string file = std::string("ply\nformat binary_little_endian 1.0\nelement vertex 4\n") + kXYZ +
                                 "element face 2\n" + c.faceHeader + "end_header\n" + v.s + c.body;
        Result r;
        read_ply(dir, file, r);
        ASSERT_NE(r.mesh, nullptr) << c.name << ": " << r.err;
        EXPECT_EQ(r.mesh->faces, kSquareFaces) << c.name;
    }

    // Int count and a quad in ASCII: split along the shorter diagonal (here equal: 1-3).
    Result q;
    // The int count is one more word in ASCII. The two diagonals of the unit square are equal, so
    // the tie rule decides the split.
    read_ply(dir,
             std::string("ply\nformat ascii 1.0\nelement vertex 4\n") + kXYZ +
                 "element face 1\nproperty list int int vertex_indices\nend_header\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n"
                 "4 0 1 2 3\n",
             q);
    ASSERT_NE(q.mesh, nullptr) << q.err;
    EXPECT_EQ(q.mesh->faces, std::vector<Mesh::Face>({{1, 2, 3}, {1, 3, 0}}));
}

TEST(ReadPly, ElementsBeforeAndBetweenAreSkipped)
{
    for (bool binary : {false, true}) {
        // The trailer announces 5 records that neither body contains. The read succeeds only if it
        // ends with the faces and does not go looking for elements behind them.
        std::string h = std::string("ply\nformat ") + (binary ? "binary_little_endian" : "ascii") + " 1.0\n" +
                        "element camera 2\nproperty float a\nproperty double b\nproperty uchar c\n"
                        "element vertex 4\n" + kXYZ +
                        "element material 1\nproperty short s\nproperty int i\n"
                        "element face 2\nproperty list uchar int vertex_indices\n"
                        "element trailer 5\nproperty float t\nend_header\n";
        std::string body;
        if (binary) {
            Bytes b;
            // One camera record is 4 + 8 + 1 = 13 bytes. The literal 8.0 is a double and is
            // written with 8 bytes; a float here would leave the record 4 bytes short and displace
            // the vertices.
            for (int k = 0; k < 2; ++k) b.f(7).put(8.0).u8(9);
            for (const point& p : kSquare) b.f(p[0]).f(p[1]).f(p[2]);
            // The material record is 2 + 4 = 6 bytes, and the cast picks the 2-byte form.
            b.put(int16_t(1)).i(2);
            b.u8(3).i(0).i(1).i(2).u8(3).i(0).i(2).i(3);
            body = b.s;
        } else {
            // In ASCII the skipping goes by words: three for each camera and two for the material,
            // whatever the types are.
            body = "7 8 9\n7 8 9\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n1 2\n3 0 1 2\n3 0 2 3\n";
        }
        TempDir dir;
        Result r;
        read_ply(dir, h + body, r);
        ASSERT_NE(r.mesh, nullptr) << binary << ": " << r.err;
        EXPECT_EQ(r.mesh->vertices, kSquare) << binary;
        EXPECT_EQ(r.mesh->faces, kSquareFaces) << binary;
    }
}

TEST(ReadPly, AsciiRecordsAreWordsNotLines)
{
    // An extra value on a vertex line slides into the next vertex.
    TempDir dir;
    Result r;
    // Six words make two vertices wherever the lines break, so the 4 becomes the x of the second
    // one.
    read_ply(dir,
             std::string("ply\nformat ascii 1.0\nelement vertex 2\n") + kXYZ + "end_header\n1 2 3 4\n5 6\n",
             r);
    ASSERT_NE(r.mesh, nullptr) << r.err;
    EXPECT_EQ(r.mesh->vertices, std::vector<point>({{1, 2, 3}, {4, 5, 6}}));
}

TEST(ReadPly, PointSetsWithAndWithoutAnEmptyFaceElement)
{
    TempDir dir;
    // The first pass declares a face element with count 0, the second has no face element at all.
    // Both must give a mesh and not an error.
    for (const char* faces : {"element face 0\nproperty list uchar int vertex_indices\n", ""}) {
        Result r;
        read_ply(dir, std::string("ply\nformat ascii 1.0\nelement vertex 1\n") + kXYZ + faces + "end_header\n1 2 3\n",
                 r);
        ASSERT_NE(r.mesh, nullptr) << r.err;
        EXPECT_EQ(r.mesh->vertices.size(), 1u);
        EXPECT_TRUE(r.mesh->faces.empty());
    }
}

TEST(ReadPly, TriangleStripsBecomeLengthPrefixed)
{
    const std::string vertsAscii = "0 0 0\n1 0 0\n0 1 0\n1 1 0\n2 0 0\n";
    const std::string header = std::string("element vertex 5\n") + kXYZ +
                               "element tristrips 1\nproperty list int int vertex_indices\nend_header\n";
    // In the file each strip ends with -1; in memory its length stands in front instead. One entry
    // replaces the other, so nine values stay nine: 0 1 2 3 -1 1 3 4 -1 becomes 4 0 1 2 3 3 1 3 4.
    const std::vector<int> want = {4, 0, 1, 2, 3, 3, 1, 3, 4};  // strips 0 1 2 3 | 1 3 4
    TempDir dir;

    Result text;
    // The leading 9 counts all entries of the list, the two -1 marks among them.
    read_ply(dir, "ply\nformat ascii 1.0\n" + header + vertsAscii + "9 0 1 2 3 -1 1 3 4 -1\n", text, "t.ply");
    ASSERT_NE(text.mesh, nullptr) << text.err;
    EXPECT_EQ(text.mesh->tstrips, want);
    // Reading keeps the strips as strips; no triangles are made from them at this stage.
    EXPECT_TRUE(text.mesh->faces.empty());

    Bytes b;
    b.be = true;
    const float v[5][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 0, 0}};
    for (auto& p : v) b.f(p[0]).f(p[1]).f(p[2]);
    b.i(9);
    // The same nine entries as in the text file, so both forms must lead to the same array.
    for (int s : {0, 1, 2, 3, -1, 1, 3, 4, -1}) b.i(s);
    Result bin;
    read_ply(dir, "ply\nformat binary_big_endian 1.0\n" + header + b.s, bin, "b.ply");
    ASSERT_NE(bin.mesh, nullptr) << bin.err;
    EXPECT_EQ(bin.mesh->tstrips, want);
    EXPECT_NE(bin.out.find("\n  Reading triangle strips... "), std::string::npos);
}

TEST(ReadPly, RangeGridCellsKeepTheirLastIndex)
{
    // The element count of 4 has to equal num_cols * num_rows, here 2 * 2.
    const std::string header = std::string("obj_info num_cols 2\nobj_info num_rows 2\nelement vertex 3\n") + kXYZ +
                               "element range_grid 4\nproperty list uchar int vertex_indices\nend_header\n";
    // One entry per cell: "1 0" gives 0, "1 1" gives 1, the empty cell "0" gives -1, and "2 7 2"
    // gives its last index, 2. The 7 names none of the three vertices, but it is dropped and so
    // does not fail the file.
    const std::vector<int> want = {0, 1, -1, 2};
    TempDir dir;

    Result text;
    read_ply(dir, "ply\nformat ascii 1.0\n" + header + "0 0 0\n1 0 0\n1 1 0\n1 0\n1 1\n0\n2 7 2\n", text, "t.ply");
    ASSERT_NE(text.mesh, nullptr) << text.err;
    EXPECT_EQ(text.mesh->grid, want);
    EXPECT_EQ(text.mesh->gridWidth, 2);
    EXPECT_EQ(text.mesh->gridHeight, 2);
    EXPECT_TRUE(text.mesh->faces.empty());

    Bytes b;
    b.f(0).f(0).f(0).f(1).f(0).f(0).f(1).f(1).f(0);
    // The same four cells in binary, each with a one-byte count and 4 bytes per index. The empty
    // cell is a single byte, so the cells differ in length and must be walked one by one.
    b.u8(1).i(0).u8(1).i(1).u8(0).u8(2).i(7).i(2);
    Result bin;
    read_ply(dir, "ply\nformat binary_little_endian 1.0\n" + header + b.s, bin, "b.ply");
    ASSERT_NE(bin.mesh, nullptr) << bin.err;
    EXPECT_EQ(bin.mesh->grid, want);
    EXPECT_NE(bin.out.find("\n  Reading range grid... "), std::string::npos);
}

TEST(ReadPly, CarriageReturnAfterEndHeaderOfABinaryFileWarns)
{
    Bytes b;
    square_body(b);
    std::string h = square_header("binary_little_endian");
    // Swaps the final line feed for a carriage return and a line feed. The reader has to consume
    // both, or the first vertex would start one byte early.
    h.replace(h.size() - 1, 1, "\r\n");
    // The body starts after "\r\n"; the reader warns and goes on.
    TempDir dir;
    Result r;
    read_ply(dir, h + b.s, r);
    ASSERT_NE(r.mesh, nullptr) << r.err;
    // The warning is all the error text there is: the read goes on and must not end with the
    // failure line.
    EXPECT_EQ(r.err, "Warning: possibly corrupt file. (Transferred as ASCII instead of BINARY?)\n");
    EXPECT_EQ(r.mesh->faces, kSquareFaces);
}

// Malformed PLY files: every row fails with its message (if any) and then "Error
// reading file", without reading out of bounds or allocating for a count the file
// does not back.
TEST(ReadPly, MalformedFiles)
{
    Bytes sq;
    square_body(sq);
    // Combined with sq in two ways. Replacing the last 4 bytes with 9 turns the second face into
    // (0,2,9), an index without a vertex; dropping the last 3 bytes leaves one byte of that index.
    const std::string sqLE = square_header("binary_little_endian");
    // Puts the magic and the format line in front, so a row holds only the part that is at fault.
    auto ascii = [](const std::string& rest) { return "ply\nformat ascii 1.0\n" + rest; };
    auto binle = [](const std::string& rest) { return "ply\nformat binary_little_endian 1.0\n" + rest; };
    // Gives n little-endian positions of 12 bytes each. Rows that declare more vertices than they
    // pass here are short by a whole number of records.
    auto verts = [](int n) {
        Bytes b;
        for (int i = 0; i < n; ++i) b.f(float(i)).f(1).f(2);
        return b.s;
    };
    // One face with a byte count and int indices. Only the ASCII rows use it; there the vertices
    // and the face words follow as text.
    const std::string faceHdr = "element face 1\nproperty list uchar int vertex_indices\nend_header\n";
    // There is no field for an expected mesh, because no row may produce one. Several rows pass
    // one check only to fail at another. A grid of -2 by -3 has the product 6 and matches its 6
    // cells, so the signs have to be tested as well. A grid of 40000 by 40000 has 1600000000
    // cells, which still fits an int and equals the declared count, so only the missing data can
    // refuse it.
    struct Case {
        const char* name;
        // Properties are read as groups, so the first one must leave room for the rest. With x as
        // the last float it lies at offset 8 and the position would end at 20 in a 12-byte record.
        // A lone nx starts at 12 in a 16-byte record, though a normal needs 12 bytes. A lone red
        // at 12 needs 3 bytes in a 13-byte record. Taking such a group on the last vertex would
        // run past the data.
        std::string bytes;
        // Empty when the reader itself prints nothing. For an unsupported property the quoted
        // header line keeps its line feed, so the closing bracket stands on the next line.
        const char* message;
    } cases[] = {
        {"unknown format", "ply\nformat binary_middle_endian 1.0\n", "Unknown ply format or version.\n"},
        {"version 2.0", "ply\nformat ascii 2.0\n", "Unknown ply format or version.\n"},
        {"header ends early", ascii("element vertex 1\n" + std::string(kXYZ)), ""},
        {"no vertex element", ascii("element face 0\nend_header\n"), "Expected \"element vertex\".\n"},
        {"vertex count beyond int", ascii("element vertex 99999999999\n" + std::string(kXYZ) + "end_header\n"),
         "Expected \"element vertex\".\n"},
        {"list property on a vertex", ascii("element vertex 1\nproperty list uchar int x\nend_header\n"),
         "Unsupported vertex property: [property list uchar int x\n].\n"},
        {"list in a skipped element", ascii("element cam 1\nproperty list uchar int v\nelement vertex 1\n"),
         "Unsupported vertex property: [property list uchar int v\n].\n"},
        {"vertex count 0", ascii("element vertex 0\n" + std::string(kXYZ) + "end_header\n"), ""},
        {"negative vertex count", binle("element vertex -5\n" + std::string(kXYZ) + "end_header\n" + verts(2)), ""},
        {"x declared double", ascii("element vertex 1\nproperty double x\nproperty float y\nproperty float z\n"
                                    "end_header\n1 2 3\n"),
         ""},
        {"x is the last float", binle("element vertex 1\nproperty float y\nproperty float z\nproperty float x\n"
                                      "end_header\n" + verts(1)),
         ""},
        {"normal runs past the record", binle("element vertex 1\n" + std::string(kXYZ) +
                                              "property float nx\nend_header\n" + verts(1) + verts(1)),
         ""},
        {"uchar colour runs past the record",
         binle("element vertex 1\n" + std::string(kXYZ) + "property uchar red\nend_header\n" + verts(1) + "abc"), ""},
        {"vertices cut short", binle("element vertex 3\n" + std::string(kXYZ) + "end_header\n" + verts(2)), ""},
        {"vertex count far beyond the file", binle("element vertex 2000000000\n" + std::string(kXYZ) +
                                                   "end_header\n" + verts(2)),
         ""},
        {"record path cut short", binle("element vertex 3\n" + std::string(kXYZ) +
                                        "property float confidence\nend_header\n" + verts(2)),
         ""},
        {"face index out of range", sqLE.substr(0, sqLE.size()) + sq.s.substr(0, sq.s.size() - 4) +
                                        std::string("\x09\x00\x00\x00", 4),
         ""},
        {"faces cut short", sqLE + sq.s.substr(0, sq.s.size() - 3), ""},
        {"face count beyond the data", binle("element vertex 3\n" + std::string(kXYZ) +
                                             "element face 1000000000\nproperty list uchar int vertex_indices\n"
                                             "end_header\n" + verts(3) + "\x03" + std::string(12, '\0')),
         ""},
        {"negative face count", binle("element vertex 3\n" + std::string(kXYZ) +
                                      "element face -1\nproperty list uchar int vertex_indices\nend_header\n" +
                                      verts(3)),
         ""},
        {"huge int corner count", binle("element vertex 3\n" + std::string(kXYZ) +
                                        "element face 1\nproperty list int int vertex_indices\nend_header\n" +
                                        verts(3) + std::string("\xff\xff\xff\x7f", 4) + std::string(12, '\0')),
         ""},
        {"face list without indices", binle("element vertex 3\n" + std::string(kXYZ) +
                                            "element face 1\nproperty uchar a\nend_header\n" + verts(3) + "x"),
         ""},
        {"ascii index missing", ascii("element vertex 3\n" + std::string(kXYZ) + faceHdr + "0 0 0\n1 0 0\n0 1 0\n3 0 1\n"),
         ""},
        {"ascii index not a number", ascii("element vertex 3\n" + std::string(kXYZ) + faceHdr +
                                           "0 0 0\n1 0 0\n0 1 0\n3 0 1 x\n"),
         ""},
        {"ascii index beyond int", ascii("element vertex 3\n" + std::string(kXYZ) + faceHdr +
                                         "0 0 0\n1 0 0\n0 1 0\n3 0 1 99999999999\n"),
         ""},
        {"ascii huge number token", ascii("element vertex 1\n" + std::string(kXYZ) + "end_header\n1 2 " +
                                          std::string(400, '7') + "\n"),
         ""},
        {"ascii vertex word missing", ascii("element vertex 2\n" + std::string(kXYZ) + "end_header\n1 2 3\n4 5\n"), ""},
        {"skipped element larger than the file",
         binle("element cam 2000000000\nproperty double d\nelement vertex 1\n" + std::string(kXYZ) + "end_header\n" +
               verts(1)),
         ""},
        {"negative count on a skipped element",
         binle("element cam -3\nproperty float a\nelement vertex 1\n" + std::string(kXYZ) + "end_header\n" + verts(1)),
         ""},
        {"strips without -1 at the end",
         ascii("element vertex 3\n" + std::string(kXYZ) +
               "element tristrips 1\nproperty list int int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n"),
         ""},
        {"strip index out of range",
         ascii("element vertex 3\n" + std::string(kXYZ) +
               "element tristrips 1\nproperty list int int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n"
               "4 0 1 3 -1\n"),
         ""},
        {"strip entry below -1",
         ascii("element vertex 3\n" + std::string(kXYZ) +
               "element tristrips 1\nproperty list int int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n"
               "4 0 1 -2 -1\n"),
         ""},
        {"negative binary strip length",
         binle("element vertex 3\n" + std::string(kXYZ) +
               "element tristrips 1\nproperty list int int vertex_indices\nend_header\n" + verts(3) +
               std::string("\xfe\xff\xff\xff", 4)),
         ""},
        {"strip list longer than the data",
         binle("element vertex 3\n" + std::string(kXYZ) +
               "element tristrips 1\nproperty list int int vertex_indices\nend_header\n" + verts(3) +
               std::string("\xff\xff\xff\x3f", 4) + std::string(8, '\0')),
         ""},
        {"wrong strip list line",
         ascii("element vertex 3\n" + std::string(kXYZ) +
               "element tristrips 1\nproperty list uchar int vertex_indices\nend_header\n"),
         ""},
        {"grid size mismatch",
         ascii("obj_info num_cols 2\nobj_info num_rows 2\nelement vertex 1\n" + std::string(kXYZ) +
               "element range_grid 5\nproperty list uchar int vertex_indices\nend_header\n"),
         "Range grid size does not equal num_rows*num_cols.\n"},
        {"grid with negative dimensions",
         ascii("obj_info num_cols -2\nobj_info num_rows -3\nelement vertex 1\n" + std::string(kXYZ) +
               "element range_grid 6\nproperty list uchar int vertex_indices\nend_header\n1 2 3\n1 0\n1 0\n1 0\n"
               "1 0\n1 0\n1 0\n"),
         ""},
        {"grid larger than the file",
         binle("obj_info num_cols 40000\nobj_info num_rows 40000\nelement vertex 1\n" + std::string(kXYZ) +
               "element range_grid 1600000000\nproperty list uchar int vertex_indices\nend_header\n" + verts(1) +
               "\x01"),
         ""},
        {"grid cell cut short",
         binle("obj_info num_cols 1\nobj_info num_rows 1\nelement vertex 1\n" + std::string(kXYZ) +
               "element range_grid 1\nproperty list uchar int vertex_indices\nend_header\n" + verts(1) + "\x02\x00"),
         ""},
        {"wrong grid list line",
         ascii("obj_info num_cols 1\nobj_info num_rows 1\nelement vertex 1\n" + std::string(kXYZ) +
               "element range_grid 1\nproperty list int int vertex_indices\nend_header\n"),
         ""},
    };
    TempDir dir;
    for (const Case& c : cases) {
        Result r;
        // All rows share the default file name; r.path supplies the full name for the message.
        read_ply(dir, c.bytes, r);
        EXPECT_EQ(r.mesh, nullptr) << c.name;
        // An exact comparison, so a row also fails if the reader prints a message that is not
        // expected or goes on to a second one.
        EXPECT_EQ(r.err, std::string(c.message) + "Error reading file [" + r.path + "].\n") << c.name;
    }
}

TEST(ReadPly, ScalarSizesByTypeName)
{
    // The binary size is in bytes, the ASCII size in words, so each scalar counts 1 there. Zero
    // marks a word that is no scalar type, such as "list", and the case of the letters does not
    // matter.
    struct Case {
        const char* word;
        int binary, ascii;
    } cases[] = {
        {"char", 1, 1},   {"UCHAR", 1, 1},  {"int8", 1, 1},    {"uint8", 1, 1},   {"short", 2, 1},
        {"uint16", 2, 1}, {"double", 8, 1}, {"float64", 8, 1}, {"int", 4, 1},     {"int32", 4, 1},
        {"float", 4, 1},  {"float32", 4, 1}, {"list", 0, 0},   {"string", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ply_scalar_size(c.word, true), c.binary) << c.word;
        EXPECT_EQ(ply_scalar_size(c.word, false), c.ascii) << c.word;
    }
    // Starts at 4, as after one float, to show that the length is added to the running size and
    // does not replace it: 4 + 2 gives 6.
    int size = 4;
    CapturePrints cap(false);
    EXPECT_TRUE(ply_property_len("property ushort q\n", size, true));
    EXPECT_EQ(size, 6);
    // A list has no fixed length, so the record size cannot be known; the call returns false and
    // prints the header line.
    EXPECT_FALSE(ply_property_len("property list uchar int q\n", size, true));
    EXPECT_EQ(cap.err(), "Unsupported vertex property: [property list uchar int q\n].\n");
}

TEST(TriangulatePolygon, SmallPolygonsQuadsAndFans)
{
    Mesh m;
    // Vertices 0 to 3 are the unit square. Vertex 4 lies far to the right to make one diagonal
    // clearly longer, and vertex 5 has a NaN coordinate, so distances to it compare as neither
    // smaller nor larger.
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {3, 0.5f, 0}, {NAN, 0, 0}};
    // Each call starts with an empty list, so a result shows only the triangles of its own
    // polygon.
    auto tri = [&m](std::vector<int> p) {
        std::vector<Mesh::Face> out;
        triangulate_polygon(&m, p, out);
        return out;
    };
    EXPECT_TRUE(tri({}).empty());
    EXPECT_TRUE(tri({0, 1}).empty());
    // A triangle passes through as it is; its corners are not rotated to start at the lowest
    // index.
    EXPECT_EQ(tri({2, 0, 1}), std::vector<Mesh::Face>({{2, 0, 1}}));
    // Equal diagonals: along p1-p3.
    EXPECT_EQ(tri({0, 1, 2, 3}), std::vector<Mesh::Face>({{1, 2, 3}, {1, 3, 0}}));
    // p0-p2 (0 to 4) is longer than p1-p3 (1 to 3 ... ) or shorter: pick the shorter.
    EXPECT_EQ(tri({0, 1, 4, 3}), std::vector<Mesh::Face>({{1, 4, 3}, {1, 3, 0}}));  // |1-3|^2=2 < |0-4|^2=9.25
    // Here the first diagonal is the shorter one, so both triangles start at p0: (p0,p1,p2) and
    // (p0,p2,p3). The other split gives (p1,p2,p3) and (p1,p3,p0).
    EXPECT_EQ(tri({1, 4, 2, 0}), std::vector<Mesh::Face>({{1, 4, 2}, {1, 2, 0}}));  // |1-2|^2=1 < |4-0|^2=9.25
    // A NaN distance or a corner that names no vertex yet: along p1-p3.
    EXPECT_EQ(tri({5, 1, 2, 3}), std::vector<Mesh::Face>({{1, 2, 3}, {1, 3, 5}}));
    // The mesh has six vertices, so corner 9 has no position to measure and must not be looked up.
    // It stays in the triangle unchanged: a face may come before its vertices in the file, and the
    // index check after the read decides whether it is valid.
    EXPECT_EQ(tri({0, 1, 9, 3}), std::vector<Mesh::Face>({{1, 9, 3}, {1, 3, 0}}));
    // Five or more: a fan from the first corner.
    EXPECT_EQ(tri({0, 1, 4, 2, 3}), std::vector<Mesh::Face>({{0, 1, 4}, {0, 4, 2}, {0, 2, 3}}));
}
