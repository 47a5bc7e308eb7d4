// Files of named meshes: layout, round trip, wrong magic or version, corrupt
// counts and truncated files.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Mesh.h"
#include "NamedMeshList.h"
#include "TestMeshes.h"

using meshkernel::Color;
using meshkernel::Mesh;
using meshkernel::point;
using testmesh::CapturePrints;
using testmesh::read_bytes;
using testmesh::TempDir;
using testmesh::write_bytes;

namespace {

QString qstr(const std::string& s) { return QString::fromStdString(s); }

// Receives the output of readNamedMeshList and owns the meshes in it. The destructor also frees
// them when an ASSERT leaves a test early. Do not copy it, or both copies would delete the same
// pointers.
struct Lists {
    std::vector<Mesh*> meshes;
    std::vector<QString> names;
    ~Lists()
    {
        for (Mesh* m : meshes) delete m;
    }
};

// Overwrites four bytes in place, highest byte first, so the file keeps its length: v = 3 becomes
// 0, 0, 0, 3. All four positions must already exist in s.
void set_be32(std::string& s, size_t at, uint32_t v)
{
    for (int k = 0; k < 4; ++k) s[at + size_t(k)] = char((v >> (24 - 8 * k)) & 0xff);
}

// Writes the two-entry list used by most tests and returns its bytes.
std::string two_entry_file(const std::string& path)
{
    std::unique_ptr<Mesh> a(testmesh::tetrahedron()), b(testmesh::triangle());
    // One mesh gets values and the other gets colors, so the round trip covers entries with
    // different optional data.
    a->values = {1, 2, 3, 4};
    b->colors = {Color(1.0f, 0.0f, 0.0f), Color(0.0f, 1.0f, 0.0f), Color(0.0f, 0.0f, 1.0f)};
    // EXPECT and not ASSERT, because ASSERT needs a function returning void. The list passes plain
    // pointers; a and b keep ownership during the call.
    EXPECT_TRUE(writeNamedMeshList(qstr(path), {{"upper arch", a.get()}, {"lower", b.get()}}));
    return read_bytes(path);
}

}  // namespace

TEST(NamedMeshList, WritesAndReadsBackInOrder)
{
    TempDir dir;
    const std::string path = dir.file("list.vml");
    const std::string bytes = two_entry_file(path);
    // Magic, version 2 and count 2, four bytes each. The explicit length 12 is needed because the
    // literal contains zero bytes.
    EXPECT_EQ(bytes.substr(0, 12), std::string("\xDA\xDA\xC0\xC0\0\0\0\2\0\0\0\2", 12));
    // The first name as a QString: byte length, then UTF-16 big-endian.
    EXPECT_EQ(bytes.substr(12, 6), std::string("\0\0\0\x14\0u", 6));

    Lists l;
    l.meshes.push_back(new Mesh);  // appended after what the lists hold
    l.names.push_back("existing");
    ASSERT_TRUE(readNamedMeshList(qstr(path), l.meshes, l.names));
    ASSERT_EQ(l.meshes.size(), 3u);
    EXPECT_EQ(l.names, (std::vector<QString>{"existing", "upper arch", "lower"}));
    std::unique_ptr<Mesh> tet(testmesh::tetrahedron());
    // Index 1, since the mesh put in beforehand stays at 0.
    EXPECT_EQ(l.meshes[1]->vertices, tet->vertices);
    EXPECT_EQ(l.meshes[1]->faces, tet->faces);
    EXPECT_EQ(l.meshes[1]->values, (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(l.meshes[2]->faces.size(), 1u);
    EXPECT_EQ(l.meshes[2]->colors[2], Color(0.0f, 0.0f, 1.0f));
    // The test sets no normals on the triangle, yet one per vertex is expected after the round
    // trip.
    EXPECT_EQ(l.meshes[2]->normals.size(), 3u);

    // An empty list and a null mesh entry.
    ASSERT_TRUE(writeNamedMeshList(qstr(dir.file("empty.vml")), {}));
    EXPECT_EQ(read_bytes(dir.file("empty.vml")), std::string("\xDA\xDA\xC0\xC0\0\0\0\2\0\0\0\0", 12));
    ASSERT_TRUE(writeNamedMeshList(qstr(dir.file("null.vml")), {{"nothing", nullptr}}));
    Lists n;
    ASSERT_TRUE(readNamedMeshList(qstr(dir.file("null.vml")), n.meshes, n.names));
    ASSERT_EQ(n.meshes.size(), 1u);
    // A null entry comes back as an empty mesh, not as a null pointer, so the two lists stay
    // equally long.
    EXPECT_TRUE(n.meshes[0]->vertices.empty());
}

TEST(NamedMeshList, WrongMagicOrVersionReadsNothingSilently)
{
    TempDir dir;
    const std::string good = two_entry_file(dir.file("good.vml"));
    const struct {
        const char* name;
        size_t offset;
        uint32_t value;
    } cases[] = {{"magic", 0, 0xDADAC0C1u}, {"version 1", 4, 1}, {"version 3", 4, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bad = good;
        // Only one field is spoiled, so a refusal can come from nothing else.
        set_be32(bad, c.offset, c.value);
        write_bytes(dir.file("bad.vml"), bad);
        CapturePrints cap;
        Lists l;
        EXPECT_FALSE(readNamedMeshList(qstr(dir.file("bad.vml")), l.meshes, l.names));
        EXPECT_TRUE(l.meshes.empty());
        EXPECT_TRUE(l.names.empty());
        // A foreign file is an ordinary refusal here and must leave the error output empty.
        EXPECT_TRUE(cap.err().empty());
    }
    Lists l;
    EXPECT_FALSE(readNamedMeshList(qstr(dir.file("missing.vml")), l.meshes, l.names));
    EXPECT_TRUE(l.meshes.empty());
}

TEST(NamedMeshList, CorruptFilesChangeNothing)
{
    TempDir dir;
    const std::string good = two_entry_file(dir.file("good.vml"));
    // The name takes 4 bytes of length and 10 characters of 2 bytes each, so the first mesh record
    // starts at byte 36.
    const size_t firstRecord = 12 + 4 + 20;  // header, then the name "upper arch"
    // With a count of 3 the two real entries are read before the data runs out, so they have to be
    // dropped again. The length 21 cannot hold whole two-byte characters. The face index sits
    // behind the vertex count (4), four vertices of 24 bytes and the face count (4), at byte 140;
    // 7 is out of range for four vertices.
    const struct {
        const char* name;
        size_t offset;
        uint32_t value;
    } cases[] = {
        {"negative count", 8, 0xffffffffu},
        {"huge count", 8, 0x7fffffffu},
        {"count one too many", 8, 3},
        {"name longer than the file", 12, 0x7ffffff0u},
        {"odd name length", 12, 21},
        {"huge vertex count", firstRecord, 0x10000000u},
        {"face index out of range", firstRecord + 4 + 4 * 24 + 4, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bad = good;
        set_be32(bad, c.offset, c.value);
        write_bytes(dir.file("bad.vml"), bad);
        Lists l;
        // An entry from before the call shows that a failed read neither adds to the lists nor
        // clears them.
        l.names.push_back("kept");
        EXPECT_FALSE(readNamedMeshList(qstr(dir.file("bad.vml")), l.meshes, l.names));
        EXPECT_TRUE(l.meshes.empty());
        EXPECT_EQ(l.names, std::vector<QString>{"kept"});
    }
    // Tries each proper prefix, from the empty file to one byte short. Cuts inside the second
    // entry show that the finished first mesh is not handed out either.
    for (size_t n = 0; n < good.size(); ++n) {
        write_bytes(dir.file("cut.vml"), good.substr(0, n));
        Lists l;
        ASSERT_FALSE(readNamedMeshList(qstr(dir.file("cut.vml")), l.meshes, l.names)) << n;
        ASSERT_TRUE(l.meshes.empty()) << n;
    }
}

TEST(NamedMeshList, WriteFailuresAreReported)
{
    TempDir dir;
    std::unique_ptr<Mesh> m(testmesh::triangle());
    EXPECT_FALSE(writeNamedMeshList(qstr(dir.file("missing/list.vml")), {{"a", m.get()}}));
    // On Linux this device can be opened, but writing to it fails for lack of space, so the error
    // may surface only when buffered data is flushed. Elsewhere the check is skipped.
    if (std::filesystem::exists("/dev/full")) EXPECT_FALSE(writeNamedMeshList("/dev/full", {{"a", m.get()}}));
    // The failed write must not create the missing directory or leave a partial file behind.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}
