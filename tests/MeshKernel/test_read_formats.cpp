// The smaller formats read through Mesh::read: OFF, SM, RAY, the built-in OBJ
// reader, 3DS and VVD. Each has its main paths checked on real files and a table
// of malformed files (name, bytes, expected outcome).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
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

using Result = testmesh::ReadResult;
using Bytes = testmesh::Bytes;

// The default name has a neutral extension, so the first bytes have to select the reader. A test
// passes its own name when it reads a second file into the same directory.
void read_as(const TempDir& dir, const std::string& bytes, Result& r, const char* name = "mesh.dat")
{
    testmesh::read_through_kernel(dir, name, bytes, r);
}

// One row of a malformed-file table. faces < 0: the read must fail with message
// (if any) followed by "Error reading file [...]".
struct Row {
    const char* name;
    std::string bytes;
    int faces;
    const char* message = "";
};

// Reads the rows one after another through the kernel. A row with faces >= 0 must give a mesh with
// exactly that many triangles; 0 therefore means a successful read without faces, not a failure.
void run_table(const std::vector<Row>& rows)
{
    TempDir dir;
    for (const Row& row : rows) {
        Result r;
        read_as(dir, row.bytes, r);
        if (row.faces >= 0) {
            // ASSERT returns from this helper only: the rows after a failed one are not read, and
            // the calling test carries on behind the call.
            ASSERT_NE(r.mesh, nullptr) << row.name << ": " << r.err;
            EXPECT_EQ(r.mesh->faces.size(), size_t(row.faces)) << row.name;
            // Whatever the file contained, a face that survives must name existing vertices, since
            // later code indexes the vertex array with it.
            for (const Mesh::Face& f : r.mesh->faces)
                for (int j = 0; j < 3; ++j)
                    EXPECT_TRUE(f[j] >= 0 && f[j] < int(r.mesh->vertices.size())) << row.name;
        } else {
            EXPECT_EQ(r.mesh, nullptr) << row.name;
            EXPECT_EQ(r.err, std::string(row.message) + "Error reading file [" + r.path + "].\n") << row.name;
        }
    }
}

// ------------------------------------------------------------------ 3DS builders

std::string chunk(uint16_t id, const std::string& body, bool be = false)
{
    // A chunk starts with a 16-bit id and a 32-bit length that counts these 6 bytes too: a body of
    // 4 bytes gives length 10. The flag be affects only this header; the body arrives already
    // encoded.
    Bytes b;
    b.be = be;
    b.put(id).put(uint32_t(6 + body.size()));
    return b.s + body;
}

// The count is 16 bits wide, so a list holds at most 65535 points. Each point adds three floats:
// one point makes a body of 2 + 12 bytes and a chunk of length 20.
std::string vertex_list(const std::vector<point>& v)
{
    Bytes b;
    b.put(uint16_t(v.size()));
    for (const point& p : v) b.put(p[0]).put(p[1]).put(p[2]);
    return chunk(0x4110, b.s);
}

std::string face_list(const std::vector<Mesh::Face>& f, bool be = false)
{
    Bytes b;
    // The flag goes to the body here and to the chunk header below, so a big-endian face list is
    // big-endian throughout.
    b.be = be;
    b.put(uint16_t(f.size()));
    // Each face takes four 16-bit words, 8 bytes: the three corners and one more word after them,
    // which is left 0.
    for (const Mesh::Face& x : f) b.put(uint16_t(x[0])).put(uint16_t(x[1])).put(uint16_t(x[2])).put(uint16_t(0));
    return chunk(0x4120, b.s, be);
}

std::string object(const std::string& name, const std::string& mesh)
{
    // The name ends with a NUL, appended as a string of length 1 because a "\0" literal would add
    // nothing. The mesh chunk follows directly, inside the object's length.
    return chunk(0x4000, name + std::string(1, '\0') + chunk(0x4100, mesh));
}

// ------------------------------------------------------------------ VVD builder

// Counts other than kActual replace the real ones in the file.
constexpr int kActual = INT32_MIN;
// Lays out 5 + 127 = 132 header bytes, a 32-bit vertex count, 24 bytes per vertex, a 32-bit face
// count, and per face a corner count with its indices. The tests below cut files at offsets
// computed from this. The marker kActual is the lowest int, so that small negative counts such as
// -5 can still be written as false ones.
std::string vvd(const std::vector<point>& v, const std::vector<std::vector<int>>& faces, int vcount = kActual,
                int fcount = kActual)
{
    Bytes b;
    b.be = true;
    b.raw("VIVID").raw(std::string(127, 'h'));
    b.put(int32_t(vcount != kActual ? vcount : int(v.size())));
    for (const point& p : v) b.put(double(p[0])).put(double(p[1])).put(double(p[2]));
    b.put(int32_t(fcount != kActual ? fcount : int(faces.size())));
    for (const auto& f : faces) {
        b.put(int32_t(f.size()));
        for (int i : f) b.put(int32_t(i));
    }
    return b.s;
}

// A rectangle of 2 by 1. Its diagonals are equally long, which makes the split of a quad depend on
// the rule for ties.
const std::vector<point> kQuad = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};

}  // namespace

// ==================================================================== OFF

TEST(ReadOff, CommentsColoursAndPolygons)
{
    TempDir dir;
    Result r;
    read_as(dir,
            "OFF\n# a comment\n\n4 2 0\n0 0 0\n2 0 0\n2 1 0\n0 1 0\n"
            "3 0 1 2 255 0 0\n"  // colour values after the indices are ignored
            "4 0 1 2 3 0.5 0.5 0.5 1\n",
            r);
    ASSERT_NE(r.mesh, nullptr) << r.err;
    EXPECT_EQ(r.mesh->vertices, kQuad);
    // The quad's diagonals: |p2-p0|^2 = 5, |p3-p1|^2 = 5, equal: split along p1-p3.
    EXPECT_EQ(r.mesh->faces, std::vector<Mesh::Face>({{0, 1, 2}, {1, 2, 3}, {1, 3, 0}}));
}

TEST(ReadOff, MalformedFiles)
{
    // Three vertices, so the indices 0 to 2 are the valid ones in the rows that follow.
    const std::string v3 = "0 0 0\n1 0 0\n0 1 0\n";
    // Too few corners and too many are treated differently. A corner count of -1 or 2 yields no
    // triangle and the file still reads, whereas 2000000000 corners cannot be backed by the line
    // and fail the file. Likewise a face count of 5 with a single face line is a failure, not a
    // shorter mesh.
    run_table({
        {"one count only", "OFF\n3\n" + v3, -1},
        {"no count line", "OFF\n", -1},
        {"vertex count 0", "OFF\n0 0 0\n", -1},
        {"negative vertex count", "OFF\n-3 1 0\n" + v3, -1},
        {"vertex count beyond int", "OFF\n99999999999 1 0\n" + v3, -1},
        {"vertex count beyond the data", "OFF\n2000000000 1 0\n" + v3, -1},
        {"vertex word not a number", "OFF\n3 1 0\n0 0 0\n1 x 0\n0 1 0\n3 0 1 2\n", -1},
        {"negative face count", "OFF\n3 -1 0\n" + v3, -1},
        {"face count beyond the data", "OFF\n3 5 0\n" + v3 + "3 0 1 2\n", -1},
        {"index out of range", "OFF\n3 1 0\n" + v3 + "3 0 1 3\n", -1},
        {"huge corner count", "OFF\n3 1 0\n" + v3 + "2000000000 0 1 2\n", -1},
        {"faces after a point set", "OFF\n3 0 0\n" + v3, 0},
        {"negative corner count drops the face", "OFF\n3 1 0\n" + v3 + "-1 0 1 2\n", 0},
        {"two corners give nothing", "OFF\n3 1 0\n" + v3 + "2 0 1\n", 0},
        {"one good face", "OFF\n3 1 0\n" + v3 + "3 2 1 0\n", 1},
    });
}

// ==================================================================== SM

TEST(ReadSm, CountsVerticesAndTriangles)
{
    TempDir dir;
    Result r;
    // The comment between the vertices and the face count must be passed over; taken as the count
    // it would turn the file into a point set.
    read_as(dir, "4\n0 0 0\n2 0 0\n2 1 0\n0 1 0\n# faces follow\n2\n0 1 2\n0 2 3\n", r);
    ASSERT_NE(r.mesh, nullptr) << r.err;
    EXPECT_EQ(r.mesh->vertices, kQuad);
    EXPECT_EQ(r.mesh->faces, std::vector<Mesh::Face>({{0, 1, 2}, {0, 2, 3}}));
}

TEST(ReadSm, MalformedFiles)
{
    const std::string v3 = "3\n0 0 0\n1 0 0\n0 1 0\n";
    // A missing or unreadable face count means a point set, as the first two rows show. Once a
    // number is there it binds: 4 faces announced and one present fails, and so does -2.
    run_table({
        {"point set without a face count", v3, 0},
        {"face count that is no number", v3 + "x\n", 0},
        {"vertex count beyond the data", "5\n0 0 0\n1 0 0\n", -1},
        {"vertex count beyond int", "99999999999\n0 0 0\n", -1},
        {"huge number token", "3\n0 0 " + std::string(300, '1') + "\n1 0 0\n0 1 0\n", -1},
        {"face count beyond the data", v3 + "4\n0 1 2\n", -1},
        {"face cut short", v3 + "1\n0 1\n", -1},
        {"index out of range", v3 + "1\n0 1 5\n", -1},
        {"negative face count", v3 + "-2\n", -1},
    });
}

// ==================================================================== RAY

TEST(ReadRay, VerticesTrianglesPolygonsAndIgnoredWords)
{
    TempDir dir;
    Result r;
    // The word "#vertex_num" begins like "#vertex" but must add no point, or the indices would be
    // off. The first number after a shape word, here 7, is no index: "7 0 1 2" is the triangle 0 1
    // 2, and "7 4 0 1 2 3" is a quad with the corner count 4.
    read_as(dir,
            "#vertex_num 4\n#material 0.1 0.2 0.3\n"
            "#vertex 0 0 0 0 0 1\n#vertex 2 0 0\n#vertex 2 1 0\n#vertex 0 1 0\n"
            "#shape_triangle 7 0 1 2\n#shape_polygon 7 4 0 1 2 3\nanything else\n",
            r);
    ASSERT_NE(r.mesh, nullptr) << r.err;
    EXPECT_EQ(r.mesh->vertices, kQuad);
    EXPECT_EQ(r.mesh->faces, std::vector<Mesh::Face>({{0, 1, 2}, {1, 2, 3}, {1, 3, 0}}));
}

TEST(ReadRay, MalformedFiles)
{
    const std::string v3 = "#vertex 0 0 0\n#vertex 1 0 0\n#vertex 0 1 0\n";
    // In "#shape_triangle 0 1 2" the 0 is the number passed over, so only two indices remain and
    // the file fails. A polygon count of -4 gives no face and does no harm, unlike a count that is
    // missing or larger than the data.
    run_table({
        {"vertex with two numbers", "#vertex 1 2\n#vertex 3 4 5\n", -1},
        {"triangle missing an index", v3 + "#shape_triangle 0 1 2\n", -1},
        {"polygon count beyond the data", v3 + "#shape_polygon 0 2000000000 0 1 2\n", -1},
        {"polygon count missing", v3 + "#shape_polygon 0\n", -1},
        {"triangle index out of range", v3 + "#shape_triangle 0 0 1 3\n", -1},
        {"polygon index beyond int", v3 + "#shape_polygon 0 3 0 1 99999999999\n", -1},
        {"negative polygon count", v3 + "#shape_polygon 0 -4\n", 0},
        {"vertices only", v3, 0},
    });
}

// ==================================================================== OBJ

TEST(ReadObj, CornerTriplesRelativeIndicesAndNormals)
{
    TempDir dir;
    Result r;
    // Only the first number of a triple such as 2/1/2 is the vertex. Negative indices count back
    // from the vertices read so far: with four of them -4 -2 -1 become 0 2 3. The line "t 1 2 3"
    // is read as a face too, which is the third one expected below. The fourth value of the "V"
    // line is dropped.
    read_as(dir,
            "# exported\nmtllib x.mtl\no thing\nv 0 0 0\nV 2 0 0 1.0\nv 2 1 0\nv 0 1 0\n"
            "vt 0 0\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\nvn 1 0 0\n"
            "g g1\nusemtl m\ns off\n"
            "f 1/1/1 2/1/2 3/1/3\r\n"
            "f -4 -2 -1\n"
            "t 1 2 3\n",
            r);
    ASSERT_NE(r.mesh, nullptr) << r.err;
    EXPECT_EQ(r.mesh->vertices, kQuad);
    // Normals are kept in file order, more of them than vertices.
    EXPECT_EQ(r.mesh->normals.size(), 5u);
    EXPECT_EQ(r.mesh->faces, std::vector<Mesh::Face>({{0, 1, 2}, {0, 2, 3}, {0, 1, 2}}));
}

TEST(ReadObj, PolygonsAndTokensWithoutAnIndexEndTheFace)
{
    TempDir dir;
    Result r;
    // The quad is split on the tie rule along its second and fourth corners. The pentagon 1 5 2 3
    // 4 becomes a fan from corner 0: (0,4,1), (0,1,2), (0,2,3). The last face stops at "#", so the
    // 4 in the comment is no corner.
    read_as(dir, "v 0 0 0\nv 2 0 0\nv 2 1 0\nv 0 1 0\nv 1 -1 0\nf 1 2 3 4\nf 1 5 2 3 4\nf 1 2 3 # comment 4\n", r);
    ASSERT_NE(r.mesh, nullptr) << r.err;
    EXPECT_EQ(r.mesh->faces, std::vector<Mesh::Face>({{1, 2, 3}, {1, 3, 0}, {0, 4, 1}, {0, 1, 2}, {0, 2, 3}, {0, 1, 2}}));
}

TEST(ReadObj, MalformedFiles)
{
    const std::string v3 = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    // An index of 0 becomes -1 after the step to zero-based numbers. "f 0 1 2" thus covers -1 to
    // 1, 3 wide for 3 vertices, and is shifted into place; with "f 1 2 3" beside "f 0 1 3" the
    // range is -1 to 2, 4 wide, and fails. Absolute indices may precede their vertices since the
    // range is judged at the end, but relative ones resolve against the count at their own line.
    run_table({
        {"vertex with two numbers", "v 1 2\n", -1},
        {"normal with two numbers", v3 + "vn 0 1\n", -1},
        {"texture coordinate with one number", v3 + "vt 0.5\n", -1},
        // 0 and too-early relative indices name no vertex (unless the whole range
        // is exactly V wide, which the index check shifts).
        {"index 0", v3 + "f 0 1 3\nf 1 2 3\n", -1},
        {"index 0 shifted with the range", v3 + "f 0 1 2\n", 1},
        {"relative index before the first vertex", v3 + "f -4 1 3\n", -1},
        {"index past the end", v3 + "f 1 2 4\n", -1},
        {"index beyond int", v3 + "f 1 2 99999999999999999999\n", -1},
        {"relative face before its vertices", "f -1 -2 -3\n" + v3 + "f 1 2 3\n", -1},
        {"absolute face before its vertices", "f 1 2 3\n" + v3, 1},
        {"keyword without a space is no keyword", v3 + "f\nvx 1\nfoo 1 2 3\n", 0},
        {"line longer than the buffer", v3 + "f 1 2 3 " + std::string(3000, '1') + "\n", -1},
        {"long comment line", v3 + "# " + std::string(5000, 'c') + "\nf 1 2 3\n", 1},
        {"nothing but names", "g a\no b\n", -1},
    });
}

// ==================================================================== 3DS

TEST(Read3ds, TwoObjectsShareOneMeshWithOffsetIndices)
{
    const std::string first = object("a", vertex_list(kQuad) + face_list({{0, 1, 2}, {0, 2, 3}}));
    // Indices in a face list are local to their object. Four vertices came before, so the 0 1 2
    // written here must arrive as 4 5 6.
    const std::string second =
        object("b", vertex_list({{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}) + face_list({{0, 1, 2}}));
    const std::string unknown = chunk(0x0002, std::string(4, 'v'));  // skipped by its length
    TempDir dir;
    Result r;
    read_as(dir, chunk(0x4D4D, unknown + chunk(0x3D3D, first + second)), r);
    ASSERT_NE(r.mesh, nullptr) << r.err;
    ASSERT_EQ(r.mesh->vertices.size(), 7u);
    EXPECT_EQ(r.mesh->vertices[4], point(5, 5, 5));
    EXPECT_EQ(r.mesh->faces, std::vector<Mesh::Face>({{0, 1, 2}, {0, 2, 3}, {4, 5, 6}}));
    // The text belongs to the first object, the one with two faces.
    EXPECT_NE(r.out.find("\n  Reading 2 faces... "), std::string::npos);
}

TEST(Read3ds, ByteOrderSwitchedByTheVertexListHoldsForLaterChunks)
{
    // The vertex list's floats are big-endian in a little-endian file: the vertex
    // reader's plausibility test switches, and the face chunk that follows must
    // then be big-endian too.
    float x;  // about 1.0; read little-endian its bytes give about 1.6e29
    // Swapped, these bytes form 0x7000803F, whose exponent makes it about 2 to the 97th. Plain 1.0
    // would not do: 0x3F800000 swaps to 0x0000803F, a tiny number instead of a huge one.
    const uint32_t bits = 0x3F800070u;
    std::memcpy(&x, &bits, 4);
    const std::vector<point> pts = {{x, 0.25f, 3}, {4, 5, 6}, {7, 8, 9}};
    Bytes v;
    v.put(uint16_t(3));
    // Set only after the count has been written, so the count stays little-endian and just the
    // floats are big-endian.
    v.be = true;
    for (const point& p : pts) v.put(p[0]).put(p[1]).put(p[2]);
    // The vertex chunk keeps its little-endian header, while the face chunk is big-endian from its
    // id on. A reader that fell back to the file's first byte order would not recognise that id.
    const std::string mesh = chunk(0x4110, v.s) + face_list({{0, 1, 2}}, true);
    TempDir dir;
    Result r;
    read_as(dir, chunk(0x4D4D, chunk(0x4100, mesh)), r);
    ASSERT_NE(r.mesh, nullptr) << r.err;
    EXPECT_EQ(r.mesh->vertices, pts);
    EXPECT_EQ(r.mesh->faces, std::vector<Mesh::Face>({{0, 1, 2}}));
    EXPECT_NE(r.out.find("Compensating for bogus endianness...\n"), std::string::npos);
}

TEST(Read3ds, MalformedFiles)
{
    const std::string tri = vertex_list({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    std::string cutFaces = face_list({{0, 1, 2}});
    // Drops the last word and half of the third index, leaving 5 of the record's 8 bytes. The
    // chunk length was written before and still claims the full size.
    cutFaces.resize(cutFaces.size() - 3);
    // Five positions need 60 bytes and the chunk holds 24, two positions. In the row below, the 16
    // bytes of the face chunk behind it do not fill the gap either, and no face is expected.
    std::string shortVerts = chunk(0x4110, std::string("\x05\x00", 2) + std::string(24, '\0'));
    // The last chunk states length 0, less than its own 6-byte header. Skipping by length minus 6
    // would step back onto the same header and never get ahead, so the file has to be refused.
    std::string zeroLength = chunk(0x4D4D, tri) + std::string("\x01\x00\x00\x00\x00\x00", 6);
    // What ends the file between chunks is forgiven: a partial header, an unknown chunk that
    // reaches past the end, or a name without its NUL keeps the data read so far. A count or a
    // face record cut in the middle fails the read.
    run_table({
        {"ends between chunks", chunk(0x4D4D, tri + face_list({{0, 1, 2}})), 1},
        {"partial chunk header at the end", chunk(0x4D4D, tri + face_list({{0, 1, 2}})) + "\x4D", 1},
        {"vertex list cut short leaves zero positions", chunk(0x4D4D, shortVerts + face_list({{0, 3, 4}})), 0},
        {"vertex count cut short", chunk(0x4D4D, std::string("\x10\x41\x07\x00\x00\x00\x05", 7)), -1},
        {"face record cut short", chunk(0x4D4D, tri + cutFaces), -1},
        {"face index out of range", chunk(0x4D4D, tri + face_list({{0, 1, 3}})), -1},
        {"unknown chunk shorter than its header", zeroLength, -1},
        {"unknown chunk longer than the file", chunk(0x4D4D, tri + face_list({{0, 1, 2}})) +
                                                   std::string("\x02\x00\xff\xff\xff\x7f", 6),
         1},
        {"object name without its NUL", chunk(0x4D4D, tri) + std::string("\x00\x40\x10\x00\x00\x00name", 10), 0},
        {"no vertices at all", chunk(0x4D4D, chunk(0x3D3D, "")), -1},
    });
}

// ==================================================================== VVD

TEST(ReadVvd, DoublesPolygonsAndAShortFaceBlock)
{
    TempDir dir;
    Result r;
    read_as(dir, vvd(kQuad, {{0, 1, 2, 3}, {0, 1, 2}}), r);
    ASSERT_NE(r.mesh, nullptr) << r.err;
    EXPECT_EQ(r.mesh->vertices, kQuad);
    EXPECT_EQ(r.mesh->faces, std::vector<Mesh::Face>({{1, 2, 3}, {1, 3, 0}, {0, 1, 2}}));
    EXPECT_NE(r.out.find("\n  Reading 4 vertices... "), std::string::npos);

    // A face block cut short keeps the faces read so far.
    std::string cut = vvd(kQuad, {{0, 1, 2}, {0, 2, 3}});
    // Removes half of the last 32-bit index, so the second face is incomplete and only the first
    // one remains.
    cut.resize(cut.size() - 2);
    Result c;
    // A second result and file name keep this read apart from the one above, whose mesh r still
    // holds.
    read_as(dir, cut, c, "cut.dat");
    ASSERT_NE(c.mesh, nullptr) << c.err;
    EXPECT_EQ(c.mesh->faces, std::vector<Mesh::Face>({{0, 1, 2}}));
}

TEST(ReadVvd, MalformedFiles)
{
    const std::vector<point> v3 = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // The parts end at 132 (header), 136 (vertex count), 208 (three vertices of 24 bytes), 212
    // (face count) and 228 (one face of 16 bytes). The cuts in the table are made at these
    // offsets.
    const std::string good = vvd(v3, {{0, 1, 2}});
    // A cut before the face count fails with a message that names the missing part: 132 + 4 + 30
    // bytes end 6 bytes into the second vertex. From the face block on, missing data only ends the
    // list, so a count of 1000000 with one face present gives one face. An index that names no
    // vertex still fails the file.
    run_table({
        {"header cut short", "VIVID" + std::string(100, 'h'), -1, "Couldn't read vertex count.\n"},
        {"vertex cut short", good.substr(0, 132 + 4 + 30), -1, "Couldn't read vertex.\n"},
        {"vertex count beyond the data", vvd(v3, {}, 100000000), -1, "Couldn't read vertex.\n"},
        {"negative vertex count", vvd({}, {}, -5), -1},
        {"face count missing", good.substr(0, 132 + 4 + 72), -1, "Couldn't read face count.\n"},
        {"no vertices", vvd({}, {}), -1},
        {"face index out of range", vvd(v3, {{0, 1, 3}}), -1},
        {"negative face count is a point set", vvd(v3, {}, kActual, -7), 0},
        {"face count beyond the data keeps what was read", vvd(v3, {{0, 1, 2}}, kActual, 1000000), 1},
        {"huge corner count", vvd(v3, {}, kActual, 1) + std::string("\x7f\xff\xff\xff", 4) + std::string(12, '\0'), 0},
        {"one face", good, 1},
    });
}
