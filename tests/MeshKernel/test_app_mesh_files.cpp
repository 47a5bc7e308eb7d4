// The application's mesh files: the export writer, the OBJ import through
// tinyobjloader, the mesh record in Qt data streams and the generic loader.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <cmath>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/resource.h>

#include "AppMeshFiles.h"
#include "Mesh.h"
#include "PrintableSolid.h"
#include "TestMeshes.h"

using meshkernel::Color;
using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::ReadError;
using testmesh::CapturePrints;
using testmesh::read_bytes;
using testmesh::TempDir;
using testmesh::write_bytes;

namespace fs = std::filesystem;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

uint32_t le32(const std::string& s, size_t at)
{
    return uint32_t(uint8_t(s[at])) | (uint32_t(uint8_t(s[at + 1])) << 8) | (uint32_t(uint8_t(s[at + 2])) << 16) |
           (uint32_t(uint8_t(s[at + 3])) << 24);
}

const char kPlyHeader3x1[] =
    "ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
    "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n";

std::unique_ptr<Mesh> obj_from_text(const TempDir& dir, const std::string& text, bool skipTexcoords = true)
{
    const std::string path = dir.file("m.obj");
    write_bytes(path, text);
    const std::string base = dir.path().string() + "/";
    return std::unique_ptr<Mesh>(meshkernel::readObj(path.c_str(), base.c_str(), skipTexcoords));
}

}  // namespace

// ------------------------------------------------------------------ writeMeshFile

TEST(WriteMeshFile, StlAndPlyLayouts)
{
    TempDir dir;
    std::unique_ptr<Mesh> tet(testmesh::tetrahedron());
    for (const char* name : {"a.stl", "b.STL", "c.Stl"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(writeMeshFile(q(dir.file(name)), tet.get()));
        const std::string s = read_bytes(dir.file(name));
        ASSERT_EQ(s.size(), 84u + 4u * 50u);
        EXPECT_EQ(s.substr(0, 80), std::string(80, ' '));
        EXPECT_EQ(le32(s, 80), 4u);
    }

    std::unique_ptr<Mesh> tri(testmesh::triangle());
    tri->normals = {point(0, 0, 1), point(0, 0, 1), point(0, 0, 1)};
    tri->colors = {Color(1.0f, 0.0f, 0.0f), Color(1.0f, 0.0f, 0.0f), Color(1.0f, 0.0f, 0.0f)};
    ASSERT_TRUE(writeMeshFile(q(dir.file("t.ply")), tri.get()));
    std::string s = read_bytes(dir.file("t.ply"));
    const size_t h = std::strlen(kPlyHeader3x1);
    ASSERT_EQ(s.size(), h + 36 + 13);
    EXPECT_EQ(s.substr(0, h), kPlyHeader3x1);
    float x1;
    std::memcpy(&x1, s.data() + h + 12, 4);
    EXPECT_EQ(x1, 1.0f);
    EXPECT_EQ(s[h + 36], 3);
    EXPECT_EQ(le32(s, h + 37 + 8), 2u);

    // Any other extension is PLY too.
    ASSERT_TRUE(writeMeshFile(q(dir.file("t.out")), tri.get()));
    EXPECT_EQ(read_bytes(dir.file("t.out")), s);
}

TEST(WriteMeshFile, PointSets)
{
    TempDir dir;
    std::unique_ptr<Mesh> pts(testmesh::make({{0, 0, 0}, {1, 2, 3}}, {}));
    ASSERT_TRUE(writeMeshFile(q(dir.file("p.ply")), pts.get()));
    const std::string s = read_bytes(dir.file("p.ply"));
    EXPECT_EQ(s,
              std::string("ply\nformat binary_little_endian 1.0\nelement vertex 2\nproperty float x\n"
                          "property float y\nproperty float z\nend_header\n") +
                  s.substr(s.size() - 24));
    ASSERT_TRUE(writeMeshFile(q(dir.file("p.stl")), pts.get()));
    const std::string stl = read_bytes(dir.file("p.stl"));
    ASSERT_EQ(stl.size(), 84u);
    EXPECT_EQ(le32(stl, 80), 0u);
}

TEST(WriteMeshFile, ReadsBackThroughTheKernelReader)
{
    TempDir dir;
    std::unique_ptr<Mesh> cube(testmesh::cube());
    ASSERT_TRUE(writeMeshFile(q(dir.file("c.ply")), cube.get()));
    std::unique_ptr<Mesh> r(Mesh::read(dir.file("c.ply")));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->vertices, cube->vertices);
    EXPECT_EQ(r->faces, cube->faces);

    ASSERT_TRUE(writeMeshFile(q(dir.file("c.stl")), cube.get()));
    std::unique_ptr<Mesh> rs(Mesh::read(dir.file("c.stl")));
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->vertices.size(), 8u);
    EXPECT_EQ(rs->faces.size(), 12u);
}

TEST(WriteMeshFile, ReportsFailuresAndKeepsTheOldFile)
{
    TempDir dir;
    std::unique_ptr<Mesh> sphere(testmesh::sphere(1.0f, 64, 64));
    QString reason = QStringLiteral("stale");
    EXPECT_FALSE(writeMeshFile(q(dir.file("x.ply")), nullptr, &reason));
    EXPECT_TRUE(reason.isEmpty());
    // Each failure carries the reason the system gave.
    EXPECT_FALSE(writeMeshFile(q(dir.file("missing/x.ply")), sphere.get(), &reason));
    EXPECT_TRUE(reason.contains("No such file or directory")) << reason.toStdString();
    EXPECT_EQ(unwrittenFileLine("/a/x.ply", reason), "/a/x.ply: " + reason);
    EXPECT_EQ(unwrittenFileLine("/a/x.ply", QString()), "/a/x.ply");
    EXPECT_TRUE(fs::is_empty(dir.path()));
    if (fs::exists("/dev/full")) {
        // A device is no file to save into: refused before a byte is written.
        EXPECT_FALSE(writeMeshFile("/dev/full", sphere.get(), &reason));
        EXPECT_EQ(reason, "it is a device, not a file");
        EXPECT_TRUE(fs::is_character_file("/dev/full"));
    }
    EXPECT_TRUE(writeMeshFile(q(dir.file("ok.ply")), sphere.get(), &reason));
    EXPECT_TRUE(reason.isEmpty());
    fs::remove(dir.file("ok.ply"));

    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    for (const char* name : {"old.ply", "old.stl"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.file(name);
        write_bytes(path, "previous complete file");
        struct rlimit small = old;
        small.rlim_cur = 16384;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool ok = writeMeshFile(q(path), sphere.get(), &reason);
        ::setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(reason.contains("File too large")) << reason.toStdString();
        EXPECT_EQ(read_bytes(path), "previous complete file");
    }
    ::signal(SIGXFSZ, oldHandler);
    size_t entries = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 2u);
}

// ------------------------------------------------------------------ readObj

TEST(ReadObj, TrianglesOnly)
{
    TempDir dir;
    const struct {
        const char* name;
        std::string text;
        std::vector<Mesh::Face> faces;
    } cases[] = {
        {"one triangle", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", {{0, 1, 2}}},
        {"two triangles", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\nf 3 2 4\n", {{0, 1, 2}, {2, 1, 3}}},
        {"corner triples", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\nf 1/1/1 2/1/1 3/1/1\n", {{0, 1, 2}}},
        {"quads dropped", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n", {}},
        {"groups and objects", "o thing\ng a b\nv 0 0 0\nv 1 0 0\nv 0 1 0\ns 1\nf 1 2 3\n", {{0, 1, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = obj_from_text(dir, c.text);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->faces, c.faces);
        EXPECT_TRUE(m->textureFile.empty());
    }
    auto m = obj_from_text(dir, "v 0.5 -2 3e2 1\n");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->vertices, (std::vector<point>{point(0.5f, -2.0f, 300.0f)}));
}

TEST(ReadObj, RefusesMissingFilesAndFilesWithoutPositions)
{
    TempDir dir;
    EXPECT_EQ(meshkernel::readObj(dir.file("none.obj").c_str(), "", true), nullptr);
    EXPECT_EQ(meshkernel::readObj(nullptr, "", true), nullptr);
    EXPECT_FALSE(obj_from_text(dir, ""));
    EXPECT_FALSE(obj_from_text(dir, "# only a comment\nvn 0 0 1\n"));
}

// A triangle naming a vertex outside the table makes the file unreadable.
TEST(ReadObj, RefusesCornersOutsideTheVertexTable)
{
    TempDir dir;
    const std::string v3 = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    for (const std::string f : {"f 1 2 4\n", "f 0 1 2\n", "f -3 -2 -1\n", "f 1 2 2147483647\n",
                                "f 1 2 -2147483648\n"}) {
        SCOPED_TRACE(f);
        EXPECT_FALSE(obj_from_text(dir, v3 + f));
        EXPECT_FALSE(obj_from_text(dir, v3 + "f 1 2 3\n" + f));
    }
    // Only triangles are checked; a dropped quad with a bad corner does not matter.
    EXPECT_TRUE(obj_from_text(dir, v3 + "f 1 2 3 9\nf 1 2 3\n"));
}

TEST(ReadObj, NormalsAtMostOnePerVertex)
{
    TempDir dir;
    auto more = obj_from_text(dir, "v 0 0 0\nv 1 0 0\nvn 0 0 1\nvn 0 1 0\nvn 1 0 0\n");
    ASSERT_TRUE(more);
    EXPECT_EQ(more->normals, (std::vector<point>{point(0, 0, 1), point(0, 1, 0)}));
    auto fewer = obj_from_text(dir, "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1 2 3\n");
    ASSERT_TRUE(fewer);
    EXPECT_EQ(fewer->normals, (std::vector<point>{point(0, 0, 1)}));
}

TEST(ReadObj, MaterialsGiveTextureFileAndTexcoords)
{
    TempDir dir;
    write_bytes(dir.file("a.mtl"), "newmtl skin\nmap_Kd tex.png\nnewmtl bone\nmap_Kd bone.png\n");
    write_bytes(dir.file("b.mtl"), "newmtl enamel\nmap_Kd enamel.png\n");
    const std::string base = dir.path().string() + "/";
    const std::string body = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvt 1 1\nf 1/1 2/2 3/3\n";

    auto m = obj_from_text(dir, "mtllib a.mtl\nusemtl skin\n" + body, false);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->textureFile, base + "tex.png");
    EXPECT_EQ(m->texcoords.size(), 4u);  // all of them, in file order
    EXPECT_EQ(m->texcoords[1], meshkernel::vec2(1.0f, 0.0f));

    m = obj_from_text(dir, "mtllib a.mtl\nusemtl skin\n" + body, true);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->textureFile, base + "tex.png");
    EXPECT_TRUE(m->texcoords.empty());

    // The last "usemtl" counts; an unknown material means none.
    m = obj_from_text(dir, "mtllib a.mtl\nusemtl skin\n" + body + "usemtl bone\n");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->textureFile, base + "bone.png");
    m = obj_from_text(dir, "mtllib a.mtl\nusemtl nothing\n" + body, false);
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->textureFile.empty());
    EXPECT_TRUE(m->texcoords.empty());

    // A material from a second library is found under its own number.
    m = obj_from_text(dir, "mtllib a.mtl\nmtllib b.mtl\nusemtl enamel\n" + body);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->textureFile, base + "enamel.png");

    // No material: no texture coordinates even when asked for.
    m = obj_from_text(dir, body, false);
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->texcoords.empty());
}

// ------------------------------------------------------------------ mesh record

namespace {

Mesh* record_mesh()
{
    Mesh* m = testmesh::tetrahedron();
    m->values = {0.5f, -1.0f, 2.0f, 4.0f};
    m->colors = {Color(1.0f, 0.0f, 0.0f), Color(0.0f, 1.0f, 0.0f), Color(0.0f, 0.0f, 1.0f), Color(0.25f, 0.5f, 0.75f)};
    m->setXref(point(1, 2, 3), point(4, 5, 6), point(0, 1, 0), point(-1, 0, 0), point(0, 0, 1));
    return m;
}

QByteArray record_bytes(const Mesh* m, QDataStream::FloatingPointPrecision precision = QDataStream::DoublePrecision)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_6);
    out.setFloatingPointPrecision(precision);
    writeMeshData(out, m);
    return bytes;
}

// Reads one record from bytes over a QBuffer; returns the result, fills mesh.
bool read_record(const QByteArray& bytes, Mesh* mesh,
                 QDataStream::FloatingPointPrecision precision = QDataStream::DoublePrecision)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_6);
    in.setFloatingPointPrecision(precision);
    return readMeshData(in, mesh);
}

// A device that cannot tell how much is left, like a socket or a pipe.
class SequentialBytes : public QIODevice {
public:
    explicit SequentialBytes(QByteArray data) : data_(std::move(data)) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* out, qint64 max) override
    {
        const qint64 n = std::min<qint64>(max, data_.size() - pos_);
        std::memcpy(out, data_.constData() + pos_, size_t(n));
        pos_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data_;
    qint64 pos_ = 0;
};

void put_be32(QByteArray& b, int at, qint32 v)
{
    for (int k = 0; k < 4; ++k) b[at + k] = char((quint32(v) >> (24 - 8 * k)) & 0xff);
}

}  // namespace

TEST(MeshRecord, LayoutInVersion17Streams)
{
    std::unique_ptr<Mesh> tri(testmesh::triangle());
    QByteArray b = record_bytes(tri.get());
    // V, 9 doubles, F, 3 ints, N, C, 15 doubles of frame.
    ASSERT_EQ(b.size(), 4 + 72 + 4 + 12 + 4 + 4 + 120);
    EXPECT_EQ(b.left(4), QByteArray("\0\0\0\3", 4));
    EXPECT_EQ(b.mid(4 + 24, 8), QByteArray("\x3f\xf0\0\0\0\0\0\0", 8));  // x of vertex 1 = 1.0
    EXPECT_EQ(b.mid(76, 4), QByteArray("\0\0\0\1", 4));
    EXPECT_EQ(b.mid(b.size() - 120 - 8, 8), QByteArray(8, '\0'));  // N and C
    EXPECT_EQ(b.mid(b.size() - 96, 8), QByteArray("\x3f\xf0\0\0\0\0\0\0", 8));  // xrefX.x

    EXPECT_EQ(record_bytes(tri.get(), QDataStream::SinglePrecision).size(), 4 + 36 + 4 + 12 + 4 + 4 + 60);
    // A null mesh writes an empty record.
    EXPECT_EQ(record_bytes(nullptr).size(), 16 + 120);
}

TEST(MeshRecord, RoundTrip)
{
    std::unique_ptr<Mesh> m(record_mesh());
    for (auto precision : {QDataStream::DoublePrecision, QDataStream::SinglePrecision}) {
        Mesh r;
        ASSERT_TRUE(read_record(record_bytes(m.get(), precision), &r, precision));
        EXPECT_EQ(r.vertices, m->vertices);
        EXPECT_EQ(r.faces, m->faces);
        EXPECT_EQ(r.values, m->values);
        EXPECT_EQ(r.colors, m->colors);
        EXPECT_EQ(r.xrefO, point(1, 2, 3));
        EXPECT_EQ(r.xrefCenterOfRotation, point(4, 5, 6));
        EXPECT_EQ(r.xrefX, point(0, 1, 0));
        EXPECT_EQ(r.xrefY, point(-1, 0, 0));
        EXPECT_EQ(r.xrefZ, point(0, 0, 1));
        EXPECT_EQ(r.normals.size(), 4u);
        EXPECT_TRUE(r.bsphere.valid);
    }

    // Reading into a used mesh replaces its tables.
    Mesh used(*m);
    used.vertices.push_back(point(9, 9, 9));
    used.confidences.assign(5, 1.0f);
    used.normals.assign(5, point(1, 0, 0));
    ASSERT_TRUE(read_record(record_bytes(m.get()), &used));
    EXPECT_EQ(used.vertices, m->vertices);
    EXPECT_TRUE(used.confidences.empty());
    EXPECT_EQ(used.normals.size(), 4u);

    // Two records one after the other.
    std::unique_ptr<Mesh> tri(testmesh::triangle());
    QByteArray two = record_bytes(m.get()) + record_bytes(tri.get());
    QDataStream in(two);
    in.setVersion(QDataStream::Qt_5_6);
    Mesh a, c;
    EXPECT_TRUE(readMeshData(in, &a));
    EXPECT_TRUE(readMeshData(in, &c));
    EXPECT_EQ(a.faces.size(), 4u);
    EXPECT_EQ(c.faces.size(), 1u);
    EXPECT_TRUE(in.atEnd());
}

TEST(MeshRecord, CorruptRecordsLeaveTheMeshEmpty)
{
    std::unique_ptr<Mesh> m(record_mesh());
    const QByteArray good = record_bytes(m.get());
    const int F = 4 + 4 * 24;          // offset of the face count
    const int N = F + 4 + 4 * 12;      // offset of the value count
    const int C = N + 4 + 4 * 8;       // offset of the colour count
    const struct {
        const char* name;
        int offset;
        qint32 value;
    } cases[] = {
        {"negative vertex count", 0, -1},
        {"huge vertex count", 0, 0x7fffffff},
        {"vertex count one too many", 0, 5},
        {"negative face count", F, -3},
        {"huge face count", F, 0x40000000},
        {"face index past the end", F + 4 + 8, 4},
        {"negative face index", F + 4, -1},
        {"huge value count", N, 0x7ffffff0},
        {"negative colour count", C, -2},
        {"huge colour count", C, 100000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bad = good;
        put_be32(bad, c.offset, c.value);
        Mesh r(*m);
        EXPECT_FALSE(read_record(bad, &r));
        EXPECT_TRUE(r.vertices.empty());
        EXPECT_TRUE(r.faces.empty());
        EXPECT_TRUE(r.values.empty());
        EXPECT_TRUE(r.colors.empty());

        // Devices that cannot tell their length: tables only grow as data arrives.
        SequentialBytes device(bad);
        QDataStream in(&device);
        in.setVersion(QDataStream::Qt_5_6);
        Mesh s;
        EXPECT_FALSE(readMeshData(in, &s));
        EXPECT_TRUE(s.vertices.empty());
        EXPECT_NE(in.status(), QDataStream::Ok);
    }

    // Every truncation fails cleanly.
    for (int n = 0; n < good.size(); ++n) {
        Mesh r;
        ASSERT_FALSE(read_record(good.left(n), &r)) << n;
        ASSERT_TRUE(r.vertices.empty()) << n;
    }
    EXPECT_FALSE(readMeshData(*std::make_unique<QDataStream>(good), nullptr));
}

// ------------------------------------------------------------------ loadMeshFile

TEST(LoadMeshFile, PointList)
{
    TempDir dir;
    const std::string path = dir.file("scan.asc");
    write_bytes(path,
                "1 2 3 255 0 0\n"
                "4 5\n"                  // too few parts
                "  7  8   9 1\n"         // runs of spaces, four parts: no colour
                "1\t2\t3\n"              // tabs do not separate
                "6 6 7 x 51 102\n"       // a colour part that is not a number gives 0
                "10 11 12 0 255 0 9\n");  // seven parts: no colour
    std::unique_ptr<LoadedMesh> rec(loadMeshFile(q(path), "scan", false));
    ASSERT_TRUE(rec);
    std::unique_ptr<Mesh> m(rec->mesh);
    ASSERT_TRUE(m);
    EXPECT_EQ(rec->name, "scan");
    EXPECT_EQ(rec->path, q(path));
    EXPECT_EQ(m->vertices, (std::vector<point>{point(1, 2, 3), point(7, 8, 9), point(6, 6, 7), point(10, 11, 12)}));
    ASSERT_EQ(m->colors.size(), 2u);
    EXPECT_EQ(m->colors[0], Color(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(m->colors[1][0], 0.0f);
    EXPECT_NEAR(m->colors[1][1], 0.2f, 1e-6f);
    EXPECT_NEAR(m->colors[1][2], 0.4f, 1e-6f);
    EXPECT_EQ(m->normals.size(), 4u);
    m->need_bsphere();
    EXPECT_EQ(m->xrefO, m->bsphere.center);
    EXPECT_EQ(m->xrefCenterOfRotation, point(0, 0, 0));
    EXPECT_TRUE(fs::exists(path));

    // A point list that cannot be opened gives an empty mesh, not null.
    std::unique_ptr<LoadedMesh> none(loadMeshFile(q(dir.file("none.asc")), "none", false));
    ASSERT_TRUE(none && none->mesh);
    EXPECT_TRUE(none->mesh->vertices.empty());
    delete none->mesh;
}

TEST(LoadMeshFile, ObjAndKernelFormats)
{
    TempDir dir;
    write_bytes(dir.file("t.mtl"), "newmtl m\nmap_Kd t.png\n");
    write_bytes(dir.file("t.obj"), "mtllib t.mtl\nusemtl m\nv 0 0 0\nv 2 0 0\nv 0 2 0\nvt 0 0\nf 1 2 3\n");
    std::unique_ptr<LoadedMesh> obj(loadMeshFile(q(dir.file("t.obj")), "o", false));
    std::unique_ptr<Mesh> om(obj->mesh);
    ASSERT_TRUE(om);
    EXPECT_EQ(om->faces.size(), 1u);
    EXPECT_EQ(om->textureFile, fs::absolute(dir.path()).string() + "/t.png");
    EXPECT_TRUE(om->texcoords.empty());
    EXPECT_EQ(om->normals.size(), 3u);
    EXPECT_EQ(om->xrefO, om->bsphere.center);

    std::unique_ptr<Mesh> cube(testmesh::cube());
    ASSERT_TRUE(writeMeshFile(q(dir.file("c.ply")), cube.get()));
    std::unique_ptr<LoadedMesh> ply(loadMeshFile(q(dir.file("c.ply")), "c", true));
    std::unique_ptr<Mesh> pm(ply->mesh);
    ASSERT_TRUE(pm);
    EXPECT_EQ(pm->faces.size(), 12u);
    EXPECT_EQ(pm->normals.size(), 8u);
    EXPECT_NEAR(pm->xrefO[0], 0.5f, 1e-5f);
    EXPECT_EQ(pm->xrefCenterOfRotation, point(0, 0, 0));
    EXPECT_FALSE(fs::exists(dir.file("c.ply")));  // deleted after reading
}

// Every failed model read says why, through the OBJ reader and the kernel's
// readers alike, and the message keeps the list of supported files beside it.
TEST(LoadMeshFile, FailuresSayWhy)
{
    using E = ReadError;
    TempDir dir;
    CapturePrints quiet;
    const struct {
        const char* name;
        std::string bytes;
        E error;
    } cases[] = {
        {"empty.obj", "", E::Empty},
        {"faces only.obj", "f 1 2 3\n", E::NoVertices},
        {"index.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", E::FaceIndexOutOfRange},
        {"ascii.obj", "solid x\nendsolid x\n", E::AsciiStl},
        {"ascii.stl", "solid x\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n", E::AsciiStl},
        {"empty.stl", "", E::Empty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_bytes(dir.file(c.name), c.bytes);
        std::unique_ptr<LoadedMesh> rec(loadMeshFile(q(dir.file(c.name)), "m", false));
        ASSERT_TRUE(rec);
        EXPECT_EQ(rec->mesh, nullptr);
        EXPECT_EQ(int(rec->error), int(c.error));
        delete rec->mesh;
    }
    std::unique_ptr<LoadedMesh> missing(loadMeshFile(q(dir.file("none.obj")), "m", false));
    EXPECT_EQ(int(missing->error), int(E::CannotOpen));

    // Each reason has its own text; the message names the file, the formats and the reason.
    QStringList texts;
    for (E e : {E::CannotOpen, E::Empty, E::Truncated, E::AsciiStl, E::FaceIndexOutOfRange, E::UnknownFormat,
                E::Damaged, E::NoVertices, E::InvalidCoordinates}) {
        const QString text = modelReadErrorText(e);
        EXPECT_FALSE(text.isEmpty());
        EXPECT_FALSE(texts.contains(text)) << text.toStdString();
        texts << text;
    }
    EXPECT_TRUE(modelReadErrorText(E::None).isEmpty());
    EXPECT_EQ(modelReadErrorText(E::AsciiStl), "ASCII STL is not supported, only binary STL");
    EXPECT_EQ(unreadableModelText("/scans/upper.stl", modelReadErrorText(E::Truncated)),
              "The file \"/scans/upper.stl\" cannot be read as a 3D model.\nSupported files: STL, PLY, OBJ and OFF "
              "meshes.\nReason: the file is truncated.");
    EXPECT_EQ(unreadableModelText("/scans/upper.stl", QString()),
              "The file \"/scans/upper.stl\" cannot be read as a 3D model.\nSupported files: STL, PLY, OBJ and OFF "
              "meshes.");
}

// A coordinate that is no number refuses the file in every reader, with its own
// reason: the OBJ library would read it as 0 (a spike to the origin), the C
// scanners would read "1,5" as 1 and stop, and a NaN or an infinity read from a
// binary file would poison every distance.
TEST(LoadMeshFile, UnreadableCoordinatesRefuseTheFile)
{
    TempDir dir;
    CapturePrints quiet;
    const std::string tri = "1 0 0\n0 1 0\n";
    const std::string plyText = "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                                "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n";
    std::string plyNan = kPlyHeader3x1;
    for (float f : {0.0f, 0.0f, 0.0f, NAN, 0.0f, 0.0f, 0.0f, INFINITY, 1e38f})
        plyNan.append(reinterpret_cast<const char*>(&f), 4);
    plyNan += std::string("\x03\0\0\0\0\x01\0\0\0\x02\0\0\0", 13);
    // An STL whose every face holds a NaN corner.
    std::string stlNan(80, ' ');
    const uint32_t facets = 2;
    stlNan.append(reinterpret_cast<const char*>(&facets), 4);
    for (int f = 0; f < 2; ++f) {
        const float facet[12] = {0, 0, 1, NAN, 0, 0, 1, float(f), 0, 0, 1, 0};
        stlNan.append(reinterpret_cast<const char*>(facet), sizeof facet);
        stlNan.append(2, '\0');
    }
    // A binary STL with one corner at 1e38: one huge triangle in the view.
    std::string stlFar(80, ' ');
    stlFar.append(reinterpret_cast<const char*>(&facets), 4);
    for (int f = 0; f < 2; ++f) {
        const float facet[12] = {0, 0, 1, f ? 1e38f : 0.0f, 0, 0, 1, float(f), 0, 0, 1, 0};
        stlFar.append(reinterpret_cast<const char*>(facet), sizeof facet);
        stlFar.append(2, '\0');
    }
    auto binaryPly = [](std::initializer_list<float> xyz) {
        std::string b = kPlyHeader3x1;
        for (float f : xyz) b.append(reinterpret_cast<const char*>(&f), 4);
        return b + std::string("\x03\0\0\0\0\x01\0\0\0\x02\0\0\0", 13);
    };
    const std::string plyFar = binaryPly({0, 0, 0, 1, 0, 0, 0, 3e6f, 0});
    const std::string plyNanFirst = binaryPly({NAN, 0, 0, 1, 0, 0, 0, 1, 0});
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"nan.obj", "v nan 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"},
        {"comma.obj", "v 0 0 0\nv 1,5 0 0\nv 0 1 0\nf 1 2 3\n"},
        {"word.obj", "v 0 0 0\nv 1 x 0\nv 0 1 0\nf 1 2 3\n"},
        {"short.obj", "v 0 0 0\nv 1 0\nv 0 1 0\nf 1 2 3\n"},
        {"cr.obj", "v 0 0 0\rv 1 0 nan\rv 0 1 0\rf 1 2 3\r"},
        {"big.obj", "v 0 0 0\nv 1e39 0 0\nv 0 1 0\nf 1 2 3\n"},
        // Finite, but beyond what the project file accepts (a kilometre).
        {"far.obj", "v 0 0 0\nv 0 1500000 0\nv 0 1 0\nf 1 2 3\n"},
        {"far.off", "OFF\n3 1 0\n0 0 -2e6\n" + tri + "3 0 1 2\n"},
        {"far.stl", stlFar},
        {"far.ply", plyFar},
        {"far.asc", "0 0 0\n0 0 1e7\n0 1 0\n"},
        // A NaN in the first vertex is the coordinate it is, not a sign that
        // the byte order is the other one (which turned every index round).
        {"nan first.ply", plyNanFirst},
        {"comma.off", "OFF\n3 1 0\n0 0 0\n1,5 0 0\n0 1 0\n3 0 1 2\n"},
        {"nan.off", "OFF\n3 1 0\nnan 0 0\n" + tri + "3 0 1 2\n"},
        {"comma.ply", plyText + "0,5 0 0\n" + tri + "3 0 1 2\n"},
        {"word.ply", plyText + "zero 0 0\n" + tri + "3 0 1 2\n"},
        {"nan.ply", plyNan},
        {"nan.stl", stlNan},
        {"comma.sm", "3\n0 0 0\n1,5 0 0\n0 1 0\n1\n0 1 2\n0 0\n"},
        {"comma.ray", "#vertex 0 0 0 0 0 1 0 0\n#vertex 1,5 0 0 0 0 1 0 0\n#vertex 0 1 0 0 0 1 0 0\n"
                      "#shape_triangle 0 0 1 2\n"},
        {"inner.OBJ", "# kernel OBJ reader? no: the suffix chooses the OBJ library\nv 0 0 0\nv 1,5 0 0\nv 0 1 0\n"
                      "f 1 2 3\n"},
        {"comma.asc", "0 0 0\n1,5 0 0\n0 1 0\n"},
        {"nan.asc", "0 0 0\nnan 0 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_bytes(dir.file(c.name), c.bytes);
        std::unique_ptr<LoadedMesh> rec(loadMeshFile(q(dir.file(c.name)), "m", false));
        ASSERT_TRUE(rec);
        EXPECT_EQ(rec->mesh, nullptr);
        EXPECT_EQ(int(rec->error), int(ReadError::InvalidCoordinates));
        delete rec->mesh;
    }
    EXPECT_EQ(modelReadErrorText(ReadError::InvalidCoordinates), "the file holds invalid coordinates");

    // Numbers in every form the writers use still read, in the same readers.
    const struct {
        const char* name;
        std::string bytes;
    } good[] = {
        {"forms.obj", "v +1.5 -2e-3 .5\nv 1E2 0 0\nv 0 1 0\nf 1 2 3\n"},
        {"forms.off", "OFF\n3 1 0\n+1.5 -2e-3 .5\n1E2 0 0\n0 1 0\n3 0 1 2\n"},
        {"forms.ply", plyText + "+1.5 -2e-3 .5\n1E2 0 0\n0 1 0\n3 0 1 2\n"},
        {"forms.asc", "+1.5 -2e-3 .5\n1E2 0 0\n0 1 0\n"},
        {"metre.off", "OFF\n3 1 0\n+1.5 -2e-3 .5\n1E2 0 0\n0 1000 0\n3 0 1 2\n"},
    };
    for (const auto& c : good) {
        SCOPED_TRACE(c.name);
        write_bytes(dir.file(c.name), c.bytes);
        std::unique_ptr<LoadedMesh> rec(loadMeshFile(q(dir.file(c.name)), "m", false));
        ASSERT_TRUE(rec && rec->mesh);
        std::unique_ptr<Mesh> m(rec->mesh);
        ASSERT_EQ(m->vertices.size(), 3u);
        EXPECT_NEAR(m->vertices[0][0], 1.5f, 1e-6f);
        EXPECT_NEAR(m->vertices[0][1], -0.002f, 1e-6f);
        EXPECT_NEAR(m->vertices[0][2], 0.5f, 1e-6f);
        EXPECT_EQ(m->vertices[1][0], 100.0f);
    }
}

// An OBJ carries no counts: one that was cut short (a transfer that broke
// off) reads as part of the model unless its cut last line gives it away.
// A text that ends in the middle of a vertex or face line is refused as
// incomplete, through the OBJ library and the kernel's own OBJ reader alike;
// one whose last line is ended, or is no data line, is read.
TEST(LoadMeshFile, AnObjCutInTheMiddleOfALineIsIncomplete)
{
    TempDir dir;
    CapturePrints quiet;
    const std::string tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    const struct {
        const char* name;
        std::string tail;
        bool cut;
    } cases[] = {
        {"in a face", "f 1 2", true},
        {"in a vertex", "v 0.5 0.", true},
        {"in a normal", "vn 0 0", true},
        {"a face without its line end", "f 1 2 3", true},
        {"a comment without its line end", "# end of file", false},
        {"ended by a line feed", "", false},
        {"ended by a carriage return", "f 1 2 3\r", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_bytes(dir.file("m.obj"), tri + c.tail);
        std::unique_ptr<LoadedMesh> rec(loadMeshFile(q(dir.file("m.obj")), "m", false));
        ASSERT_TRUE(rec);
        std::unique_ptr<Mesh> library(rec->mesh);
        EXPECT_EQ(library == nullptr, c.cut);
        EXPECT_EQ(int(rec->error), int(c.cut ? ReadError::Incomplete : ReadError::None));
        // The same text under a name the kernel reads by its first bytes.
        write_bytes(dir.file("m.mesh"), tri + c.tail);
        ReadError error = ReadError::None;
        std::unique_ptr<Mesh> kernel(meshkernel::readMesh(dir.file("m.mesh").c_str(), &error));
        EXPECT_EQ(kernel == nullptr, c.cut);
        EXPECT_EQ(int(error), int(c.cut ? ReadError::Incomplete : ReadError::None));
    }
    EXPECT_EQ(modelReadErrorText(ReadError::Incomplete), "the file ends in the middle of a line: it is incomplete");
}

// A named pipe (or a device) under a model's name is refused at once, never
// waited on: opening a pipe for reading blocks until a writer comes, writing
// into one until a reader comes. Each call runs on a thread of its own, with
// a watchdog that frees it and fails should it wait.
TEST(LoadMeshFile, NothingWaitsOnAPipe)
{
    TempDir dir;
    CapturePrints quiet;
    auto pipeAt = [&](const char* name) {
        const std::string path = dir.file(name);
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
        return path;
    };
    // Runs the call; should it still run after ten seconds, the pipe is opened
    // from the other side (non-blocking) until the call returns.
    auto promptly = [](const std::string& pipe, int otherSide, auto call) {
        auto result = std::async(std::launch::async, call);
        if (result.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return result.get();
        ADD_FAILURE() << "waited on " << pipe;
        while (result.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
            const int fd = ::open(pipe.c_str(), otherSide | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
        }
        return result.get();
    };
    for (const char* name : {"arch.stl", "arch.ply", "arch.obj", "arch.off", "points.asc"}) {
        SCOPED_TRACE(name);
        const std::string path = pipeAt(name);
        const ReadError error = promptly(path, O_WRONLY, [&] {
            std::unique_ptr<LoadedMesh> rec(loadMeshFile(q(path), "m", false));
            const ReadError e = rec->error;
            delete rec->mesh;
            return e;
        });
        EXPECT_EQ(int(error), int(ReadError::NotARegularFile));
        EXPECT_TRUE(fs::is_fifo(path));
    }
    EXPECT_EQ(modelReadErrorText(ReadError::NotARegularFile),
              "it is not a regular file (a named pipe, a device or a socket)");

    // Writing: refused with the reason, the pipe left as it is.
    std::unique_ptr<Mesh> tetra(testmesh::tetrahedron());
    const std::string out = pipeAt("out.stl");
    QString reason;
    const bool written = promptly(out, O_RDONLY, [&] { return writeMeshFile(q(out), tetra.get(), &reason); });
    EXPECT_FALSE(written);
    EXPECT_EQ(reason, "it is a named pipe, not a file");
    EXPECT_TRUE(fs::is_fifo(out));
    EXPECT_EQ(notAFileReason(q(dir.path().string())), "it is a folder, not a file");
    EXPECT_EQ(notAFileReason(q(dir.file("nothing here"))), QString());
}

// The file's suffix, in any case, chooses the reader: an OBJ goes to the OBJ
// library (which keeps triangles only), whatever folder the file is in.
TEST(LoadMeshFile, TheSuffixChoosesTheReader)
{
    TempDir dir;
    CapturePrints quiet;
    const std::string quad = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\nf 1 2 3\n";
    write_bytes(dir.file("upper.OBJ"), quad);
    std::unique_ptr<LoadedMesh> obj(loadMeshFile(q(dir.file("upper.OBJ")), "o", false));
    ASSERT_TRUE(obj && obj->mesh);
    EXPECT_EQ(obj->mesh->faces.size(), 1u);  // the quad dropped, as the OBJ library does
    delete obj->mesh;

    fs::create_directories(dir.path() / "case.obj.d");
    fs::create_directories(dir.path() / "scan.asc.d");
    for (const char* name : {"case.obj.d/arch.stl", "scan.asc.d/arch.stl"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<Mesh> cube(testmesh::cube());
        ASSERT_TRUE(writeMeshFile(q(dir.file(name)), cube.get()));
        std::unique_ptr<LoadedMesh> rec(loadMeshFile(q(dir.file(name)), "a", false));
        ASSERT_TRUE(rec && rec->mesh);
        EXPECT_EQ(rec->mesh->faces.size(), 12u);
        delete rec->mesh;
    }
}

TEST(LoadMeshFile, FailureGivesNullAndStillDeletes)
{
    TempDir dir;
    CapturePrints quiet;
    write_bytes(dir.file("bad.ply"), "not a mesh");
    std::unique_ptr<LoadedMesh> rec(loadMeshFile(q(dir.file("bad.ply")), "bad", true));
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->mesh, nullptr);
    EXPECT_EQ(rec->name, "bad");
    EXPECT_FALSE(fs::exists(dir.file("bad.ply")));

    write_bytes(dir.file("bad.obj"), "v 0 0 0\nf 1 2 3\n");
    std::unique_ptr<LoadedMesh> obj(loadMeshFile(q(dir.file("bad.obj")), "bad", false));
    EXPECT_EQ(obj->mesh, nullptr);
    EXPECT_TRUE(fs::exists(dir.file("bad.obj")));
}

// A mesh that is to print is written only as a sound solid: mended on a copy
// where it is not one, or left unwritten with what is wrong said. The mesh
// handed in is never changed.
namespace {

// A closed sphere of radius 10 (24 slices, 12 stacks) whose equator vertex 121
// is pushed along the equator past its neighbour 122: the faces of its fan
// fold over their neighbours' (8 faces cross), a fold the mending rebuilds.
Mesh* foldedSphere()
{
    Mesh* m = testmesh::sphere(10.0f, 24, 12);
    point& p = m->vertices[121];
    p = p + 1.5f * (m->vertices[122] - p);
    return m;
}

// The folded sphere with a face of zero area beside the fold: the edge 98-97
// of the face (98, 122, 97) just below it gets a vertex at its exact midpoint
// (both ends on a 1/256 grid, so the midpoint is exact), the face is split in
// two, and the face (98, mid, 97) closes the edge against its other side.
Mesh* foldedSphereWithAFlatFace()
{
    Mesh* m = foldedSphere();
    auto snap = [](point p) {
        for (int k = 0; k < 3; ++k) p[k] = std::round(p[k] * 256.0f) / 256.0f;
        return p;
    };
    m->vertices[98] = snap(m->vertices[98]);
    m->vertices[97] = snap(m->vertices[97]);
    const int mid = int(m->vertices.size());
    m->vertices.push_back(0.5f * (m->vertices[98] + m->vertices[97]));
    for (Mesh::Face& f : m->faces)
        if (f == Mesh::Face(97, 98, 122)) f = Mesh::Face(98, 122, mid);
    m->faces.push_back(Mesh::Face(mid, 122, 97));
    m->faces.push_back(Mesh::Face(98, mid, 97));
    return m;
}

// Faces whose corners lie exactly on one line (computed in double precision,
// where the products of these floats are exact).
int flatFaces(const Mesh* m)
{
    int n = 0;
    for (const Mesh::Face& f : m->faces) {
        const point& a = m->vertices[size_t(f[0])];
        const point& b = m->vertices[size_t(f[1])];
        const point& c = m->vertices[size_t(f[2])];
        double u[3], v[3];
        for (int k = 0; k < 3; ++k) {
            u[k] = double(b[k]) - double(a[k]);
            v[k] = double(c[k]) - double(a[k]);
        }
        n += u[1] * v[2] - u[2] * v[1] == 0.0 && u[2] * v[0] - u[0] * v[2] == 0.0 && u[0] * v[1] - u[1] * v[0] == 0.0;
    }
    return n;
}

}  // namespace

// The repair of crossing faces smooths the surface around them and needs it
// free of faces of zero area: the mending removes them first. With the flat
// face beside the fold left in place, five crossings stay.
TEST(MendSolid, FacesOfZeroAreaGoBeforeTheCrossingsAreRepaired)
{
    std::unique_ptr<Mesh> m(foldedSphereWithAFlatFace());
    ASSERT_EQ(flatFaces(m.get()), 1);
    const meshkernel::SolidVerdict before = meshkernel::judgeSolid(m.get());
    ASSERT_TRUE(before.manifold && before.closed);
    ASSERT_GT(before.selfIntersections, 0);
    const meshkernel::SolidVerdict after = meshkernel::mendSolid(m.get());
    EXPECT_TRUE(after.sound()) << after.selfIntersections << " crossing pairs left";
    EXPECT_EQ(after.pieces, 1);
    EXPECT_EQ(flatFaces(m.get()), 0);
}

TEST(WriteSolidFile, WritesOnlySoundSolidsAndSaysWhyNot)
{
    TempDir dir;
    auto openCube = [] {
        Mesh* m = testmesh::cube();
        m->faces.pop_back();
        return m;
    };
    auto inwardCube = [] {
        Mesh* m = testmesh::cube();
        for (auto& f : m->faces) std::swap(f[1], f[2]);
        return m;
    };
    // What was mended is told in a line of its own, naming the file.
    struct Case {
        const char* what;
        Mesh* mesh;
        bool written;
        const char* mended;
    };
    const Case cases[] = {
        {"a closed outward cube", testmesh::cube(), true, ""},
        {"a cube missing a face", openCube(), true, "s_a cube missing a face.stl: 3 open edges closed"},
        {"a cube turned inside out", inwardCube(), true, "s_a cube turned inside out.stl: faces turned outward"},
        {"a sphere folded over", foldedSphere(), true, "s_a sphere folded over.stl: 8 crossing faces mended"},
        {"an open sheet", testmesh::grid(4), false, ""},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Mesh> m(c.mesh);
        const std::vector<point> vertices = m->vertices;
        const std::vector<Mesh::Face> faces = m->faces;
        const std::string path = dir.file(std::string("s_") + c.what + ".stl");
        QString reason = QStringLiteral("stale"), mended = QStringLiteral("stale");
        const bool ok = writeSolidFile(q(path), m.get(), &reason, &mended);
        EXPECT_EQ(ok, c.written) << c.what << ": " << reason.toStdString();
        EXPECT_EQ(mended.toStdString(), c.mended);
        EXPECT_EQ(m->vertices, vertices) << c.what;
        EXPECT_EQ(m->faces, faces) << c.what;
        EXPECT_EQ(std::filesystem::exists(path), ok) << c.what;
        if (ok) {
            EXPECT_TRUE(reason.isEmpty()) << c.what;
            std::unique_ptr<Mesh> back(Mesh::read(path));
            ASSERT_TRUE(back) << c.what;
            EXPECT_TRUE(meshkernel::judgeSolid(back.get()).sound()) << c.what;
        } else {
            EXPECT_FALSE(reason.isEmpty()) << c.what;
            EXPECT_NE(reason, QStringLiteral("stale")) << c.what;
        }
    }
    // The texts of the faults, most basic first.
    EXPECT_EQ(solidFaultText(true, true, 0, 0, true), QString());
    EXPECT_EQ(solidFaultText(true, false, 5, 2, false), QStringLiteral("it is not closed (5 open edges)"));
    EXPECT_EQ(solidFaultText(true, true, 0, 4, false), QStringLiteral("it crosses itself (4 pairs of faces)"));
    EXPECT_EQ(solidFaultText(true, true, 0, 0, false), QStringLiteral("its faces are turned inward"));
    EXPECT_TRUE(solidFaultText(false, false, 3, 0, false).startsWith(QStringLiteral("its surface is not manifold")));
}
