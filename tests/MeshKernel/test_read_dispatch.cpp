// Mesh::read as a whole: opening, choice of the format by name and first bytes,
// the messages of each outcome, the index-range repair, the refusal of indices
// that name no vertex, and standard input. Files are written to a temporary
// directory and read back from disk.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "MeshReadError.h"
#include "MeshReaders.h"
#include "TestMeshes.h"

using namespace meshkernel;
using testmesh::CapturePrints;
using testmesh::TempDir;

namespace {

using Read = testmesh::ReadResult;

// Fills r in place with the outcome of one read through the kernel; r.mesh stays null when the
// read fails, and r.err and r.out hold the text printed meanwhile.
void read_file(const TempDir& dir, const std::string& name, const std::string& bytes, Read& r)
{
    testmesh::read_through_kernel(dir, name, bytes, r);
}

}  // namespace

TEST(ReadNames, PrefixAndSuffixAreCaseInsensitive)
{
    // The same affix is tried as a prefix and as a suffix, so a row also states what the other
    // function must reject: "model.stl" with "MODEL" is a prefix match and not a suffix match.
    struct Case {
        const char* s;
        const char* affix;
        bool prefix, suffix;
    } cases[] = {
        {"STL:-", "stl:-", true, true},
        {"model.STL", ".stl", false, true},
        {"model.stl", "MODEL", true, false},
        {"stl", ".stl", false, false},  // shorter than the suffix
        {"", "", true, true},
        {"abc", "abcd", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(has_prefix_nocase(c.s, c.affix), c.prefix) << c.s << " / " << c.affix;
        EXPECT_EQ(has_suffix_nocase(c.s, c.affix), c.suffix) << c.s << " / " << c.affix;
    }
}

TEST(ReadNames, UngetStringIsReadAgainInOrder)
{
    char data[] = "tail";
    // The length 4 leaves out the terminating NUL of data, so the stream ends right after "tail".
    FILE* f = fmemopen(data, 4, "rb");
    ASSERT_NE(f, nullptr);
    // Five characters go back onto the stream, while the C standard promises room for only one
    // ungetc. To come out in order they have to be pushed last character first.
    ungetString("head-", f);
    // Nine bytes are read into sixteen zeroed ones, which leaves the NUL that the string
    // comparison needs.
    char buf[16] = {};
    ASSERT_EQ(std::fread(buf, 1, 9, f), 9u);
    EXPECT_STREQ(buf, "head-tail");
    std::fclose(f);
}

TEST(ReadDispatch, FailuresBeforeAnyReaderPrintTheirOwnMessage)
{
    CapturePrints cap(false);
    // The cast selects the pointer form of read. A std::string must not be built from a null
    // pointer, so a null name can only be tested this way.
    EXPECT_EQ(Mesh::read(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_EQ(Mesh::read(""), nullptr);
    EXPECT_EQ(cap.err(), "");  // null and empty names fail silently

    TempDir dir;
    const std::string missing = dir.file("missing.ply");
    EXPECT_EQ(Mesh::read(missing), nullptr);
    // The comparison covers all the error text so far, so it also proves that no "Error reading
    // file" line follows when the file could not be opened.
    EXPECT_EQ(cap.err(), "Error opening [" + missing + "] for reading: No such file or directory.\n");
}

// The first bytes choose the reader; every failure ends with the reader's own text
// (if any) and "Error reading file [...]".
TEST(ReadDispatch, FirstBytesChooseTheReader)
{
    // One field steers both outcomes: a nonzero vertex count means success and message may be
    // null, while 0 means failure and message must point to a string, because it is then turned
    // into a std::string.
    struct Case {
        const char* name;
        std::string bytes;
        size_t vertices;      // 0: the read fails
        const char* message;  // printed before "Error reading file" on failure
    } cases[] = {
        {"empty", "", 0, "Can't read header.\n"},
        {"unknown byte", "Xyz\n", 0, "Unknown file type.\n"},
        {"binary junk", std::string("\x01\x02\x03", 3), 0, "Unknown file type.\n"},
        {"O alone", "O", 0, "Can't read header.\n"},
        {"O not OFF", "OFX\n3 1 0\n", 0, ""},
        {"V alone", "V", 0, "Can't read header.\n"},
        {"V not VIVID", "VIVIX", 0, ""},
        {"p alone", "p", 0, "Can't read header.\n"},
        {"plx is no PLY", "plx\nformat ascii 1.0\n", 0, ""},
        {"single M", "Mx", 0, ""},
        {"OFF", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", 3, nullptr},
        {"PLY", "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nproperty float y\nproperty float z\n"
                "end_header\n1 2 3\n",
         1, nullptr},
        {"SM by digit", "3\n0 0 0\n1 0 0\n0 1 0\n1\n0 1 2\n", 3, nullptr},
        {"OBJ by v", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", 3, nullptr},
        {"OBJ by g", "g group\nv 0 0 0\n", 1, nullptr},
        {"OBJ by comment", "# made by hand\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", 3, nullptr},
        {"RAY by #vertex", "#vertex 0 0 0\n#vertex 1 0 0\n#vertex 0 1 0\n#shape_triangle 0 0 1 2\n", 3, nullptr},
        {"RAY by #material", "#material 1 2 3\n#vertex 4 5 6\n", 1, nullptr},
        {"RAY by #shape_", "#shape_none\n#VERTEX 4 5 6\n", 1, nullptr},
        {"only a comment", "#\n", 0, ""},
    };
    TempDir dir;
    int i = 0;
    for (const Case& c : cases) {
        Read r;
        // The extension .dat belongs to no format in this table, so the choice of the reader rests
        // on the bytes alone.
        const std::string name = "case" + std::to_string(i++) + ".dat";
        read_file(dir, name, c.bytes, r);
        if (c.vertices) {
            // ASSERT leaves the test at once, which keeps the next line from using a null mesh but
            // also drops the remaining rows.
            ASSERT_NE(r.mesh, nullptr) << c.name << ": " << r.err;
            EXPECT_EQ(r.mesh->vertices.size(), c.vertices) << c.name;
            EXPECT_EQ(r.err, "") << c.name;
        } else {
            EXPECT_EQ(r.mesh, nullptr) << c.name;
            // The whole error text is compared, so a reader that prints an extra line fails its
            // row just as one that prints nothing where a message is due.
            EXPECT_EQ(r.err, std::string(c.message) + "Error reading file [" + dir.file(name) + "].\n") << c.name;
        }
    }
}

TEST(ReadDispatch, RayAfterTheHashSeesTheWordAgain)
{
    // "#vertex" must reach the RAY reader whole: the dispatcher reads the word to
    // decide and pushes it back.
    TempDir dir;
    Read r;
    // The second vertex carries three more numbers, which must not turn into another vertex. In
    // "#shape_polygon 0 3 0 1 2" the first 0 is passed over, 3 is the corner count, and 0 1 2 are
    // the corners.
    read_file(dir, "a.ray", "#vertex 1 2 3\n#vertex 4 5 6 0 0 1\n#vertex 7 8 9\n#shape_polygon 0 3 0 1 2\n", r);
    ASSERT_NE(r.mesh, nullptr) << r.err;
    ASSERT_EQ(r.mesh->vertices.size(), 3u);
    EXPECT_EQ(r.mesh->vertices[0], point(1, 2, 3));
    EXPECT_EQ(r.mesh->vertices[2], point(7, 8, 9));
    ASSERT_EQ(r.mesh->faces.size(), 1u);
    EXPECT_EQ(r.mesh->faces[0], Mesh::Face(0, 1, 2));
}

TEST(ReadDispatch, ProgressMessagesFrameASuccessfulRead)
{
    TempDir dir;
    Read r;
    read_file(dir, "t.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", r);
    ASSERT_NE(r.mesh, nullptr);
    // rfind with position 0 can match only at the start, so this checks that the output begins
    // with the "Reading" text and does not merely contain it.
    EXPECT_EQ(r.out.rfind("Reading " + dir.file("t.off") + "... ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("Done.\n"), std::string::npos);

    // Verbose off: nothing but errors.
    CapturePrints quiet(false);
    Mesh* m = Mesh::read(dir.file("t.off"));
    ASSERT_NE(m, nullptr);
    // The mesh returned by read belongs to the caller.
    delete m;
    EXPECT_EQ(quiet.out(), "");
    EXPECT_EQ(quiet.err(), "");
}

// Index ranges that are exactly V values wide are shifted to 0 .. V-1; anything else
// must already lie in range or the file fails.
TEST(ReadIndexCheck, ShiftedRangesAreRepairedOthersMustBeInRange)
{
    // Four vertices, so the valid indices are 0 to 3 and a range is shifted only when it is 4
    // values wide.
    const std::string verts = "4\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n";
    // The width decides, not the start. Indices 1 to 4 are 4 wide and move down by 1, so 2 4 3
    // becomes 1 3 2. Indices -1 to 2 are 4 wide as well and move up by 1. Indices 0 to 4 are 5
    // wide, stay as they are, and 4 then names no vertex. Indices 1 to 3 are only 3 wide and
    // already valid, so they stay. The row "huge values" spans 2147483648 values, one more than an
    // int can count.
    struct Case {
        const char* name;
        std::string faces;
        bool ok;
        std::vector<Mesh::Face> expect;
        bool remapped;
    } cases[] = {
        {"0-based", "2\n0 1 2\n1 3 2\n", true, {{0, 1, 2}, {1, 3, 2}}, false},
        {"1-based", "2\n1 2 3\n2 4 3\n", true, {{0, 1, 2}, {1, 3, 2}}, true},
        {"offset by 10", "2\n10 11 12\n11 13 12\n", true, {{0, 1, 2}, {1, 3, 2}}, true},
        {"0 .. V-2 left alone", "1\n0 1 2\n", true, {{0, 1, 2}}, false},
        {"one index past the end", "2\n0 1 2\n1 4 2\n", false, {}, false},
        {"-1 .. V-2 is shifted too", "2\n0 1 2\n-1 1 2\n", true, {{1, 2, 3}, {0, 2, 3}}, true},
        {"negative index", "2\n0 1 2\n-5 1 2\n", false, {}, false},
        {"wide range", "2\n0 1 2\n1 7 2\n", false, {}, false},
        {"huge values", "1\n0 1 2147483647\n", false, {}, false},
        {"1 .. V-1 left alone", "1\n1 2 3\n", true, {{1, 2, 3}}, false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        Read r;
        read_file(dir, "ix.sm", verts + c.faces, r);
        if (!c.ok) {
            EXPECT_EQ(r.mesh, nullptr) << c.name;
            EXPECT_EQ(r.err, "Error reading file [" + dir.file("ix.sm") + "].\n") << c.name;
            // A refused file leaves no mesh for the comparisons below.
            continue;
        }
        ASSERT_NE(r.mesh, nullptr) << c.name << ": " << r.err;
        EXPECT_EQ(r.mesh->faces, c.expect) << c.name;
        // The target range is the same in each row because all of them share the four vertices.
        // The message tells a shifted range from one that was right to begin with.
        const bool printed = r.out.find("Remapping to 0 through 3\n") != std::string::npos;
        EXPECT_EQ(printed, c.remapped) << c.name << ": " << r.out;
    }
}

TEST(ReadIndexCheck, RemapMessagesNameTheFoundRange)
{
    TempDir dir;
    Read r;
    read_file(dir, "one.sm", "3\n0 0 0\n1 0 0\n0 1 0\n1\n1 2 3\n", r);
    ASSERT_NE(r.mesh, nullptr);
    // Searching for the three lines as one string also fixes their order: the reader reports
    // "Done." before the index check speaks.
    EXPECT_NE(r.out.find("Done.\nFound indices ranging from 1 through 3\nRemapping to 0 through 2\n"),
              std::string::npos)
        << r.out;
}

TEST(ReadIndexCheck, PointSetWithoutFacesIsFine)
{
    TempDir dir;
    Read r;
    // The file stops after the vertices, without a face count. With no indices there is no range
    // to shift or refuse, and the points must survive as a mesh.
    read_file(dir, "pts.sm", "2\n0 0 0\n5 5 5\n", r);
    ASSERT_NE(r.mesh, nullptr) << r.err;
    EXPECT_EQ(r.mesh->vertices.size(), 2u);
    EXPECT_TRUE(r.mesh->faces.empty());
}

// Standard input is read through "-" (any format) and "stl:-" (binary STL). The
// reader closes standard input, so each case runs in a child process.
TEST(ReadStdin, DashAndStlDashReadStandardInput)
{
    // In this style GoogleTest starts the test binary anew for the child, which runs this test
    // again up to the death statement. The setup above that statement is therefore repeated in the
    // child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    const std::string off = dir.file("in.off");
    testmesh::write_bytes(off, "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n");

    // A binary STL file is an 80-byte header, a 32-bit facet count and 50 bytes per facet, so this
    // one is 80 + 4 + 50 = 134 bytes long. Filling the header with blanks keeps it from starting
    // with "solid", the mark of the ASCII form.
    std::string stl(80, ' ');
    const uint32_t n = 1;
    stl.append(reinterpret_cast<const char*>(&n), 4);
    // The normal comes first, then the three corners (0,0,0), (1,0,0) and (0,1,0): twelve floats,
    // 48 bytes.
    const float rec[12] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0};
    stl.append(reinterpret_cast<const char*>(rec), 48);
    // The two attribute bytes complete the 50-byte facet; without them the record would be short.
    stl.append(2, '\0');
    const std::string stlPath = dir.file("in.bin");
    testmesh::write_bytes(stlPath, stl);

    // Runs in the child and reports through the exit code alone: 2 when standard input could not
    // be redirected, 1 when the mesh or the printed name is wrong, 0 when all is as wanted. _exit
    // ends the process without returning into the test.
    auto child = [](const std::string& input, const char* name, size_t wantVertices, const char* wantName) {
        if (!std::freopen(input.c_str(), "rb", stdin)) _exit(2);
        // Progress text is switched on here because the check below looks for the input's name in
        // it.
        CapturePrints cap(true);
        Mesh* m = Mesh::read(name);
        const bool named = cap.out().find(wantName) != std::string::npos;
        _exit(m && m->vertices.size() == wantVertices && m->faces.size() == 1 && named ? 0 : 1);
    };
    EXPECT_EXIT(child(off, "-", 3, "Reading standard input... "), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(child(stlPath, "stl:-", 3, "Reading standard input... "), testing::ExitedWithCode(0), "");
    // Only the prefix counts, in either case: what follows "stl:-" must not be taken for a file
    // name.
    EXPECT_EXIT(child(stlPath, "STL:-anything", 3, "standard input"), testing::ExitedWithCode(0), "");
}

TEST(ReadStdin, TruncatedStlOnStandardInputFailsWithItsName)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    std::string stl(80, ' ');
    const uint32_t n = 1000000;  // announces far more than follows; no size to check up front
    stl.append(reinterpret_cast<const char*>(&n), 4);
    // These 100 bytes are two complete facets of 50 bytes, so the data ends cleanly between
    // records and only the announced count shows that something is missing.
    stl.append(100, '\0');
    const std::string path = dir.file("short.bin");
    testmesh::write_bytes(path, stl);
    auto child = [&path] {
        if (!std::freopen(path.c_str(), "rb", stdin)) _exit(2);
        CapturePrints cap(false);
        Mesh* m = Mesh::read("stl:-");
        // The message must name the stream as "standard input" and not repeat the "stl:-" that was
        // passed in.
        _exit(!m && cap.err() == "Error reading file [standard input].\n" ? 0 : 1);
    };
    EXPECT_EXIT(child(), testing::ExitedWithCode(0), "");
}

// A failed read says why: the kind of fault the reader ran into, the same for a
// file whatever reader its name or first bytes chose.
TEST(ReadDispatch, FailuresSayWhy)
{
    using E = ReadError;
    std::string stlHeader(80, '\0');
    // Gives the four bytes of a facet count, to be put right behind the 80-byte header.
    const auto facets = [](uint32_t n) { return std::string(reinterpret_cast<const char*>(&n), 4); };
    const std::string asciiStl = "solid cube\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n"
                                 "   vertex 0 1 0\n  endloop\n endfacet\nendsolid cube\n";
    // Three vertices of 12 bytes are declared but only 16 bytes follow, so the data stops after
    // the first float of the second vertex.
    testmesh::Bytes binaryPly;
    binaryPly.raw("ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                  "property float z\nend_header\n")
        .f(0)
        .f(0)
        .f(0)
        .f(1);
    // The name is also the file name, so its extension takes part in the choice of the reader. In
    // "cut.stl" 10 facets would need 500 bytes and 100 are there. "header.stl" with its 60 bytes
    // does not even reach the count at byte 80. "words.stl" is long enough for a header and a
    // count, so its length alone cannot give it away.
    struct Case {
        const char* name;
        std::string bytes;
        E error;
    } cases[] = {
        {"empty.stl", "", E::Empty},
        {"empty.ply", "", E::Empty},
        {"header.stl", std::string(60, '\0'), E::Truncated},
        {"cut.stl", stlHeader + facets(10) + std::string(100, '\0'), E::Truncated},
        {"ascii.stl", asciiStl, E::AsciiStl},
        {"ascii under another name.ply", asciiStl, E::AsciiStl},
        {"words.stl", std::string("this is not a mesh at all, only some words\n") + std::string(80, 'x'),
         E::UnknownFormat},
        {"junk.dat", std::string("\x01\x02\x03", 3), E::UnknownFormat},
        {"cut.off", "OFF\n3 1 0\n0 0 0\n1 0", E::Truncated},
        {"cut.ply", binaryPly.s, E::Truncated},
        {"index.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 7\n", E::FaceIndexOutOfRange},
        {"negative count.off", "OFF\n-5 2 0\n", E::Damaged},
        {"good.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", E::None},
    };
    TempDir dir;
    CapturePrints quiet(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        testmesh::write_bytes(path, c.bytes);
        // No row expects CannotOpen, so a call that leaves the variable untouched fails its row,
        // the successful one included.
        E error = E::CannotOpen;
        std::unique_ptr<Mesh> m(readMesh(path.c_str(), &error));
        EXPECT_EQ(m != nullptr, c.error == E::None);
        EXPECT_EQ(int(error), int(c.error));
    }
    // Starts from the opposite value for the same reason: here CannotOpen has to be written by the
    // call.
    E error = E::None;
    EXPECT_EQ(readMesh(dir.file("missing.ply").c_str(), &error), nullptr);
    EXPECT_EQ(int(error), int(E::CannotOpen));
}
