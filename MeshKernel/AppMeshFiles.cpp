// The application's mesh file functions: export writer, OBJ import through
// tinyobjloader, the mesh record in Qt data streams and the generic loader.
#include "AppMeshFiles.h"

#include "PrintableSolid.h"

#include "MeshReaders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <exception>
#include <fstream>
#include <new>
#include <string>
#include <strings.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using meshkernel::Color;
using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::ReadError;

// ------------------------------------------------------------------ safe output

SafeFileWriter::SafeFileWriter(const QString& path) : path_(path) {}

// Letting save_ go without commit() leaves the file at path_ as it was, which is what a failed or
// interrupted export relies on.
SafeFileWriter::~SafeFileWriter() = default;  // an uncommitted QSaveFile discards its temporary file

void SafeFileWriter::noteError(const QFileDevice& device)
{
    // The first error is kept. A failed write is followed by a failed commit(), whose later and
    // less telling message must not replace the cause.
    if (error_.isEmpty()) error_ = device.errorString();
}

// A non-empty result means the path exists and is something other than a regular file. A path that
// is empty or that stat() fails on gives an empty string, so a new file can still be created and
// other problems surface when the file is opened. Symbolic links are followed, so a link to a
// regular file passes.
QString notAFileReason(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return QString();
    // This text stands for character and block devices; the tests below replace it for the kinds
    // that have their own wording.
    const char* text = QT_TRANSLATE_NOOP("ModelFiles", "it is a device, not a file");
    if (S_ISFIFO(st.st_mode)) text = QT_TRANSLATE_NOOP("ModelFiles", "it is a named pipe, not a file");
    else if (S_ISSOCK(st.st_mode)) text = QT_TRANSLATE_NOOP("ModelFiles", "it is a socket, not a file");
    else if (S_ISDIR(st.st_mode)) text = QT_TRANSLATE_NOOP("ModelFiles", "it is a folder, not a file");
    return QCoreApplication::translate("ModelFiles", text);
}

// Must succeed before write() or commit() can do anything, since both work through save_. The data
// goes to a temporary file that takes the place of path_ at commit().
bool SafeFileWriter::open()
{
    // A pipe would hold the save until a reader came and take the document
    // away from the disk; a device or a socket is no document either.
    const QString notAFile = notAFileReason(path_);
    if (!notAFile.isEmpty()) {
        error_ = notAFile;
        return false;
    }
    save_ = std::make_unique<QSaveFile>(path_);
    if (!save_->open(QIODevice::WriteOnly)) {
        // The message has to be copied before save_ is reset, because the device that holds it is
        // destroyed there.
        noteError(*save_);
        save_.reset();
        return false;
    }
    return true;
}

// Failure is sticky: after one failed write, or a write without an open file, ok_ stays false and
// later calls do nothing, so a caller may write many pieces and look at the result once at the
// end.
bool SafeFileWriter::write(const char* data, qint64 size)
{
    QFileDevice* device = save_.get();
    if (!ok_ || !device) return ok_ = false;
    qint64 done = 0;
    while (done < size) {
        // A device may take fewer bytes than offered, so the rest is offered again from data +
        // done. Of 100 bytes with 60 taken, the next round offers 40 from offset 60.
        const qint64 n = device->write(data + done, size - done);
        // Zero counts as failure too; otherwise a device that accepts nothing would keep this loop
        // running for ever.
        if (n <= 0) {
            noteError(*device);
            return ok_ = false;
        }
        done += n;
    }
    return true;
}

// Ends the save in either case: save_ is released, so a second call returns false. After a failed
// write the QSaveFile is not committed, and its destruction drops the temporary file, leaving an
// older file at path_ untouched.
bool SafeFileWriter::commit()
{
    if (save_) {
        // Buffered writes may fail only at the flush here (a full disk, a file
        // too large).
        const bool ok = ok_ && save_->commit();
        if (!ok) noteError(*save_);
        save_.reset();
        return ok;
    }
    return false;
}

// ------------------------------------------------------------------ export writer

namespace {

// Little-endian byte buffer that goes to the writer in large pieces.
class LeBuffer {
public:
    // Holds a reference to the writer, which must outlive the buffer. There is no flush on
    // destruction, so whoever fills the buffer has to call flush() at the end or lose the last
    // piece.
    explicit LeBuffer(SafeFileWriter& out) : out_(out) { buf_.reserve(kChunk + 64); }
    void bytes(const char* p, size_t n)
    {
        buf_.append(p, qsizetype(n));
        // The size is tested after appending, so a piece is never split and the buffer may run
        // slightly past kChunk (1048576 bytes) before it is handed over.
        if (buf_.size() >= kChunk) flush();
    }
    void u8(uint8_t v) { bytes(reinterpret_cast<const char*>(&v), 1); }
    // The bytes are cut out by shifts rather than copied from memory, which makes the output the
    // same on hosts of either byte order. 0x0102 goes out as 02 01, and in u32() 0x01020304 as 04
    // 03 02 01.
    void u16(uint16_t v)
    {
        const char b[2] = {char(v & 0xff), char(v >> 8)};
        bytes(b, 2);
    }
    void u32(uint32_t v)
    {
        const char b[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
        bytes(b, 4);
    }
    void f32(float x)
    {
        // The bit pattern is copied with memcpy, since reading a float through an integer pointer
        // is undefined behaviour. 1.0f becomes 0x3f800000 and is written as 00 00 80 3f.
        uint32_t u;
        std::memcpy(&u, &x, 4);
        u32(u);
    }
    void vec3(const point& p)
    {
        f32(p[0]);
        f32(p[1]);
        f32(p[2]);
    }
    bool flush()
    {
        // The buffer is emptied even when the write fails, so a failing disk does not make it
        // grow. ok_ then stays false, which stops the loops that test ok().
        if (!buf_.isEmpty() && !out_.write(buf_)) ok_ = false;
        buf_.clear();
        return ok_;
    }
    bool ok() const { return ok_; }

private:
    static constexpr qsizetype kChunk = 1 << 20;
    SafeFileWriter& out_;
    QByteArray buf_;
    bool ok_ = true;
};

// Writes the STL or PLY body; false when a write failed.
bool write_mesh_body(SafeFileWriter& out, const QString& path, const Mesh* mesh)
{
    LeBuffer buf(out);
    const size_t nv = mesh->vertices.size(), nf = mesh->faces.size();

    // The extension alone picks the format: ".stl" in any letter case gives binary STL, every
    // other name gives binary PLY.
    if (path.endsWith(QLatin1String(".stl"), Qt::CaseInsensitive)) {
        // The 80 header bytes are spaces, so the file cannot start with "solid", the word by which
        // readers recognise an ASCII STL.
        for (int i = 0; i < 80; ++i) buf.u8(0x20);
        buf.u32(uint32_t(nf));
        for (size_t i = 0; i < nf && buf.ok(); ++i) {
            const Mesh::Face& f = mesh->faces[i];
            // One facet takes 50 bytes: twelve floats (the normal and three corners) and a
            // two-byte attribute count. With the 84 bytes before them, 1000 faces make a file of
            // 50084 bytes. Corners are repeated per facet because STL has no shared vertex table.
            buf.vec3(mesh->trinorm(int(i)));
            buf.vec3(mesh->vertices[f[0]]);
            buf.vec3(mesh->vertices[f[1]]);
            buf.vec3(mesh->vertices[f[2]]);
            buf.u16(0);
        }
    } else {
        QByteArray header = "ply\nformat binary_little_endian 1.0\n";
        header += "element vertex " + QByteArray::number(qulonglong(nv)) + "\n";
        header += "property float x\nproperty float y\nproperty float z\n";
        // A mesh without faces is written as a pure point cloud, with no face element declared at
        // all.
        if (nf) {
            header += "element face " + QByteArray::number(qulonglong(nf)) + "\n";
            header += "property list uchar int vertex_indices\n";
        }
        header += "end_header\n";
        buf.bytes(header.constData(), size_t(header.size()));
        for (size_t i = 0; i < nv && buf.ok(); ++i) buf.vec3(mesh->vertices[i]);
        for (size_t i = 0; i < nf && buf.ok(); ++i) {
            const Mesh::Face& f = mesh->faces[i];
            // Each face record is 13 bytes: the corner count as one uchar, then three 32-bit
            // indices. This must match the "uchar int" list declared in the header above.
            buf.u8(3);
            buf.u32(uint32_t(f[0]));
            buf.u32(uint32_t(f[1]));
            buf.u32(uint32_t(f[2]));
        }
    }
    const bool ok = buf.flush();
    // commit() stands first so that it runs even after a failed flush. It sees the writer's own
    // failure flag and discards the temporary file in that case.
    return out.commit() && ok;
}

}  // namespace

// Replaces the file at path only after the whole mesh has been written; otherwise what stood there
// stays. A null mesh returns false with an empty *error, so callers must be ready for a failure
// without a reason.
bool writeMeshFile(const QString& path, const Mesh* mesh, QString* error)
{
    if (error) error->clear();
    if (!mesh) return false;
    SafeFileWriter out(path);
    bool ok = out.open();
    if (ok) {
        try {
            // An exception leaves write_mesh_body() before its commit(), so the temporary file is
            // discarded when out goes out of scope.
            ok = write_mesh_body(out, path, mesh);
        } catch (...) {  // out of memory for the write buffer
            ok = false;
        }
    }
    if (!ok && error) *error = out.errorString();
    return ok;
}

// Names one fault, the first in the order of the tests, even if the solid has several: a surface
// that is both non-manifold and open is reported as non-manifold. An empty result means that none
// of the faults applies.
QString solidFaultText(bool manifold, bool closed, int borderEdges, int selfIntersections, bool outward)
{
    if (!manifold)
        return QCoreApplication::translate("WorkerExporter",
                                           "its surface is not manifold (an edge or corner shared by too many faces)");
    if (!closed) return QCoreApplication::translate("WorkerExporter", "it is not closed (%1 open edges)").arg(borderEdges);
    if (selfIntersections > 0)
        return QCoreApplication::translate("WorkerExporter", "it crosses itself (%1 pairs of faces)")
            .arg(selfIntersections);
    if (!outward) return QCoreApplication::translate("WorkerExporter", "its faces are turned inward");
    return QString();
}

// Lists what differs between the verdict before mending and the one after. A repair is named only
// when its fault was there before and is gone afterwards, so nothing is claimed that the mending
// did not reach. With 12 open edges and 4 crossing faces, both cured, the text is "4 crossing
// faces mended, 12 open edges closed".
QString mendedText(const meshkernel::SolidVerdict& before, const meshkernel::SolidVerdict& after)
{
    if (before.sound()) return QString();
    QStringList what;
    if (before.selfIntersections > 0 && after.selfIntersections == 0)
        what << QCoreApplication::translate("ModelFiles", "%1 crossing faces mended").arg(before.crossingFaces);
    if (!before.closed && before.borderEdges > 0 && after.closed)
        what << QCoreApplication::translate("ModelFiles", "%1 open edges closed").arg(before.borderEdges);
    if (!before.manifold && after.manifold)
        what << QCoreApplication::translate("ModelFiles", "edges or corners shared by too many faces split");
    // The direction of the faces is compared only for a surface that was closed to begin with, as
    // an open one has no definite inside.
    if (before.closed && !before.outward && after.outward)
        what << QCoreApplication::translate("ModelFiles", "faces turned outward");
    // The solid was unsound but none of the listed changes fits; the user is still told that the
    // written file differs from the model.
    if (what.isEmpty()) what << QCoreApplication::translate("ModelFiles", "mended");
    return what.join(QStringLiteral(", "));
}

QString mendedLine(const QString& path, const meshkernel::SolidVerdict& before, const meshkernel::SolidVerdict& after)
{
    const QString what = mendedText(before, after);
    if (what.isEmpty()) return QString();
    return QCoreApplication::translate("ModelFiles", "%1: %2").arg(QFileInfo(path).fileName(), what);
}

// Writes a sound solid as it is and otherwise a mended copy; the caller's mesh is not altered, so
// the file may differ from the model on screen. When mending does not lead to a sound solid,
// nothing is written and *error names the remaining fault.
bool writeSolidFile(const QString& path, const Mesh* mesh, QString* error, QString* mended)
{
    if (error) error->clear();
    if (mended) mended->clear();
    if (!mesh) return false;
    const meshkernel::SolidVerdict before = meshkernel::judgeSolid(mesh);
    if (before.sound()) return writeMeshFile(path, mesh, error);
    // The cast serves the copy constructor, which takes a non-const pointer. The mending then
    // works on this local copy.
    Mesh copy(const_cast<Mesh*>(mesh), false, false);
    const meshkernel::SolidVerdict v = meshkernel::mendSolid(&copy);
    if (!v.sound()) {
        if (error) *error = solidFaultText(v.manifold, v.closed, v.borderEdges, v.selfIntersections, v.outward);
        return false;
    }
    if (!writeMeshFile(path, &copy, error)) return false;
    // Set only once the file is written, so a failed export does not report a repair. The early
    // return for a sound mesh leaves it empty.
    if (mended) *mended = mendedLine(path, before, v);
    return true;
}

// Without a reason the line is the bare path, with no dangling colon. This covers failures for
// which writeMeshFile() has no message.
QString unwrittenFileLine(const QString& path, const QString& reason)
{
    const QString file = QDir::toNativeSeparators(path);
    return reason.isEmpty() ? file : QCoreApplication::translate("ModelFiles", "%1: %2").arg(file, reason);
}

// ------------------------------------------------------------------ OBJ through tinyobjloader

namespace {

ObjReadState* state_of(void* userData) { return static_cast<ObjReadState*>(userData); }

// File indices are 1-based; 0 (absent) becomes -1. Relative (negative) indices are
// kept negative so that they are refused as outside the vertex table.
int zero_based(int i) { return i == INT_MIN ? INT_MIN : i - 1; }

}  // namespace

void vertex_cb(void* userData, tinyobj::real_t x, tinyobj::real_t y, tinyobj::real_t z, tinyobj::real_t)
{
    // The optional fourth value of a vertex line is dropped. The order of arrival matters, since
    // faces refer to vertices by their place in this list.
    state_of(userData)->positions.push_back(point(float(x), float(y), float(z)));
}

void normal_cb(void* userData, tinyobj::real_t x, tinyobj::real_t y, tinyobj::real_t z)
{
    state_of(userData)->normals.push_back(point(float(x), float(y), float(z)));
}

void texcoord_cb(void* userData, tinyobj::real_t u, tinyobj::real_t v, tinyobj::real_t)
{
    state_of(userData)->texcoords.push_back(meshkernel::vec2(float(u), float(v)));
}

// Appends one entry per corner to three lists that must stay in step: corner k of triangle i is at
// 3 * i + k in each. Faces that do not arrive with exactly three corners are skipped whole, so the
// lists' lengths remain multiples of three.
void index_cb(void* userData, tinyobj::index_t* corners, int n)
{
    if (n != 3 || !corners) return;
    ObjReadState* s = state_of(userData);
    for (int k = 0; k < 3; ++k) {
        // Index 1 in the file becomes 0, an absent index becomes -1, and a relative -1 becomes -2.
        // readObj() refuses the negative ones for vertices.
        s->vertexIndices.push_back(zero_based(corners[k].vertex_index));
        s->texcoordIndices.push_back(zero_based(corners[k].texcoord_index));
        s->normalIndices.push_back(zero_based(corners[k].normal_index));
    }
}

void usemtl_cb(void* userData, const char*, int materialId)
{
    ObjReadState* s = state_of(userData);
    // An id with no entry in the material list becomes -1, "no material". Each call overwrites the
    // last one, so after the load the state holds the material named last, and readObj() applies
    // that one to the whole mesh.
    s->currentMaterial = (materialId >= 0 && size_t(materialId) < s->materials.size()) ? materialId : -1;
}

void mtllib_cb(void* userData, const tinyobj::material_t* materials, int n)
{
    // The loader hands over every material read so far, numbered as "usemtl" ids
    // count them; keep exactly that list.
    ObjReadState* s = state_of(userData);
    if (!materials || n <= 0) return;
    // The list is replaced, not extended; appending would duplicate earlier materials and shift
    // the ids that usemtl_cb() checks against it.
    s->materials.assign(materials, materials + n);
}

// Groups and objects are ignored, here and in the next callback, so all triangles of a file end up
// in one mesh.
void group_cb(void*, const char**, int) {}

void object_cb(void*, const char*) {}

namespace meshkernel {

namespace {

// The start of the file is "solid" followed by text only: an ASCII STL.
bool looksLikeAsciiStl(const char* path)
{
    // Judges the first 512 bytes at most. One byte that is neither printable nor white space, such
    // as the zero padding of a binary header, rules ASCII out even if the file starts with
    // "solid".
    std::ifstream in(path, std::ios::in | std::ios::binary);
    char head[512];
    in.read(head, sizeof head);
    // A file shorter than the buffer makes read() fail, yet gcount() still tells how many bytes
    // arrived, and only those are looked at.
    const std::streamsize n = in.gcount();
    std::streamsize i = 0;
    while (i < n && std::isspace(static_cast<unsigned char>(head[i]))) ++i;
    if (n - i < 5 || strncasecmp(head + i, "solid", 5) != 0) return false;
    for (std::streamsize k = i; k < n; ++k) {
        const auto c = static_cast<unsigned char>(head[k]);
        if (!std::isprint(c) && !std::isspace(c)) return false;
    }
    return true;
}

// True when every vertex line ("v" and white space) begins with three coordinates
// that read as finite numbers. The OBJ library reads a coordinate it cannot read
// ("nan", "1,5", a word) as 0, which would put that vertex at the origin unseen.
bool objPositionsReadable(std::istream& in)
{
    std::string line;
    while (std::getline(in, line)) {
        // A lone carriage return ends a line too.
        for (size_t start = 0; start < line.size();) {
            // getline() splits at line feeds only, so "v 1 2 3\rv 4 5 6" arrives as one line and
            // is taken apart here into two vertex lines. With a CR LF ending, the piece ends at
            // the CR and nothing follows it.
            size_t end = line.find('\r', start);
            if (end == std::string::npos) end = line.size();
            const char* s = line.c_str() + start;
            while (*s == ' ' || *s == '\t') ++s;
            // The white space after "v" is required, which keeps "vn" and "vt" lines out of the
            // check.
            if (s[0] == 'v' && (s[1] == ' ' || s[1] == '\t')) {
                float xyz[3];
                if (!read_detail::parse_coordinates(s + 1, xyz) || !std::isfinite(xyz[0]) ||
                    !std::isfinite(xyz[1]) || !std::isfinite(xyz[2]))
                    return false;
            }
            start = end + 1;
        }
    }
    return true;
}

}  // namespace

// Runs cheap tests on the file first, then a pass over its vertex lines, then the real parse, and
// builds the mesh last. The caller owns the result. On failure the result is null and *error says
// why; nothing is thrown, as every exception ends as Damaged.
Mesh* readObj(const char* path, const char* materialBaseDir, bool skipTexcoords, ReadError* error)
{
    using E = ReadError;
    const auto fail = [error](E why) -> Mesh* {
        if (error) *error = why;
        return nullptr;
    };
    if (error) *error = E::None;
    if (!path) return fail(E::CannotOpen);
    try {
        {
            // Looked at without waiting (a named pipe holds an open until a
            // writer comes): only a regular file is read, and one that ends
            // in the middle of a line was cut short.
            const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) return fail(E::CannotOpen);
            struct stat st {};
            const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
            const bool cut = regular && read_detail::last_line_cut(fd);
            ::close(fd);
            if (!regular) return fail(E::NotARegularFile);
            if (cut) return fail(E::Incomplete);
        }
        std::ifstream in(path, std::ios::in | std::ios::binary);
        if (!in) return fail(E::CannotOpen);
        if (in.peek() == std::ifstream::traits_type::eof()) return fail(E::Empty);
        const bool readable = objPositionsReadable(in);
        read_detail::take_invalid_coordinate();
        if (!readable) return fail(E::InvalidCoordinates);
        // The check above has read to the end of the file and left the stream in a failed state.
        // Without clear() the seek would fail and the parser would get no input.
        in.clear();
        in.seekg(0);
        if (!in) return fail(E::CannotOpen);
        const std::string baseDir = materialBaseDir ? materialBaseDir : "";
        tinyobj::MaterialFileReader materialReader(baseDir);
        ObjReadState state;

        tinyobj::callback_t cb;
        cb.vertex_cb = vertex_cb;
        cb.normal_cb = normal_cb;
        cb.texcoord_cb = texcoord_cb;
        cb.index_cb = index_cb;
        cb.usemtl_cb = usemtl_cb;
        cb.mtllib_cb = mtllib_cb;
        cb.group_cb = group_cb;
        cb.object_cb = object_cb;

        std::string warn, err;
        if (!tinyobj::LoadObjWithCallback(in, cb, &state, &materialReader, &warn, &err)) return fail(E::Damaged);
        // This runs only after a parse without vertices, the usual result of an STL file carrying
        // an OBJ name, so the user gets the more helpful message.
        if (state.positions.empty()) return fail(looksLikeAsciiStl(path) ? E::AsciiStl : E::NoVertices);

        // A triangle naming a vertex outside the table (index 0, a relative index,
        // an index past the last vertex) makes the whole file unreadable.
        const int nv = state.positions.size() > size_t(INT_MAX) ? INT_MAX : int(state.positions.size());
        // Checked before the mesh is built, since its faces index the vertex table directly. With
        // 8 vertices the valid values are 0 to 7.
        for (int v : state.vertexIndices)
            if (v < 0 || v >= nv) return fail(E::FaceIndexOutOfRange);

        auto mesh = std::make_unique<Mesh>();
        mesh->vertices = std::move(state.positions);
        if (!state.normals.empty()) {
            // Normals beyond the number of vertices are cut off, so that the normal table is never
            // longer than the vertex table.
            const size_t n = std::min(state.normals.size(), mesh->vertices.size());
            mesh->normals.assign(state.normals.begin(), state.normals.begin() + std::ptrdiff_t(n));
        }
        const int mat = state.currentMaterial;
        if (!skipTexcoords && mat >= 0) mesh->texcoords = std::move(state.texcoords);
        mesh->textureFile.clear();
        // The texture path is plain concatenation, so the base directory must end in a separator;
        // readModelFile() appends one.
        if (mat >= 0 && size_t(mat) < state.materials.size())
            mesh->textureFile = baseDir + state.materials[size_t(mat)].diffuse_texname;
        const size_t nfaces = state.vertexIndices.size() / 3;
        mesh->faces.reserve(nfaces);
        // Triangle i takes entries 3 * i to 3 * i + 2: triangle 2 is built from entries 6, 7 and
        // 8.
        for (size_t i = 0; i < nfaces; ++i)
            mesh->faces.push_back(Mesh::Face(state.vertexIndices[3 * i], state.vertexIndices[3 * i + 1],
                                             state.vertexIndices[3 * i + 2]));
        return mesh.release();
    } catch (...) {
        return fail(E::Damaged);
    }
}

}  // namespace meshkernel

// ------------------------------------------------------------------ mesh record

void writeMeshData(QDataStream& s, const Mesh* mesh)
{
    // A null mesh is stored as an empty one, with four zero counts and the default frame, so the
    // record keeps its full layout and the reader needs no special case.
    static const Mesh empty;
    const Mesh& m = mesh ? *mesh : empty;
    auto putPoint = [&s](const point& p) { s << p[0] << p[1] << p[2]; };

    // The order of the fields is the file format: vertices, faces, values, colours, then five
    // frame points. readMeshData() must take them in the same order. In single precision, one
    // triangle without values or colours takes 40 + 16 + 4 + 4 + 60 = 124 bytes.
    s << qint32(m.vertices.size());
    for (const point& p : m.vertices) putPoint(p);
    s << qint32(m.faces.size());
    for (const Mesh::Face& f : m.faces) s << qint32(f[0]) << qint32(f[1]) << qint32(f[2]);
    s << qint32(m.values.size());
    for (float v : m.values) s << v;
    s << qint32(m.colors.size());
    for (const Color& c : m.colors) s << c[0] << c[1] << c[2];
    putPoint(m.xrefO);
    putPoint(m.xrefX);
    putPoint(m.xrefY);
    putPoint(m.xrefZ);
    putPoint(m.xrefCenterOfRotation);
}

namespace {

// Bytes left in the stream, or -1 when the device cannot tell (sequential).
qint64 bytes_left(const QDataStream& s)
{
    const QIODevice* d = s.device();
    if (!d || d->isSequential()) return -1;
    return d->bytesAvailable();
}

// Reads a count and checks that the rest of the stream can hold n items of the
// given size. Counts of unknown-length streams are not trusted for allocation
// either: tables grow only as their items arrive.
bool read_count(QDataStream& s, qint64 itemBytes, qint32& n)
{
    s >> n;
    if (s.status() != QDataStream::Ok || n < 0) return false;
    const qint64 left = bytes_left(s);
    // A damaged count is refused before anything is allocated: 1000 vertices of 12 bytes need
    // 12000 bytes, so a stream with 500 left fails here. The product is formed in 64 bits, where a
    // large count cannot overflow. With an unknown length the check passes and read_table() finds
    // the end.
    return left < 0 || qint64(n) * itemBytes <= left;
}

// Upper limit for the space reserved on the word of a count alone: 65536 items. Larger tables grow
// while their items are read.
constexpr qint32 kReserveCap = 1 << 16;

template <class T, class ReadOne>
bool read_table(QDataStream& s, qint32 n, std::vector<T>& out, ReadOne readOne)
{
    out.clear();
    out.reserve(size_t(std::min(n, kReserveCap)));
    for (qint32 i = 0; i < n; ++i) {
        T item{};
        readOne(item);
        // Tested after every item, so a stream that ends early stops the loop at once instead of
        // filling the table with default items.
        if (s.status() != QDataStream::Ok) return false;
        out.push_back(item);
    }
    return true;
}

}  // namespace

// Either fills the mesh completely or leaves it empty and returns false; its former content is
// lost in both cases.
bool readMeshData(QDataStream& s, Mesh* mesh)
{
    if (!mesh) return false;
    mesh->clear();
    mesh->invalidate();
    auto fail = [&]() {
        mesh->clear();
        mesh->invalidate();
        // An error the stream already reports, such as reading past its end, is kept. Data that
        // reads well but makes no sense marks the stream as corrupt, so code reading on from it
        // notices too.
        if (s.status() == QDataStream::Ok) s.setStatus(QDataStream::ReadCorruptData);
        return false;
    };
    if (s.status() != QDataStream::Ok) return fail();

    // The stream writes floats with 4 or 8 bytes depending on its precision setting, and the size
    // checks below must use the same width. Face indices take 12 bytes per face in either setting.
    const qint64 fs = s.floatingPointPrecision() == QDataStream::DoublePrecision ? 8 : 4;
    auto getPoint = [&s](point& p) { s >> p[0] >> p[1] >> p[2]; };
    try {
        std::vector<point> vertices;
        std::vector<Mesh::Face> faces;
        std::vector<float> values;
        std::vector<Color> colors;
        qint32 n = 0;

        if (!read_count(s, 3 * fs, n) || !read_table(s, n, vertices, getPoint)) return fail();
        if (!read_count(s, 12, n) ||
            !read_table(s, n, faces, [&s](Mesh::Face& f) { s >> f[0] >> f[1] >> f[2]; }))
            return fail();
        const int nv = int(vertices.size());
        // Indices are checked against the vertices just read, before anything later uses them to
        // reach into the vertex table.
        for (const Mesh::Face& f : faces)
            for (int k = 0; k < 3; ++k)
                if (f[k] < 0 || f[k] >= nv) return fail();
        if (!read_count(s, fs, n) || !read_table(s, n, values, [&s](float& v) { s >> v; })) return fail();
        if (!read_count(s, 3 * fs, n) ||
            !read_table(s, n, colors, [&s](Color& c) { s >> c[0] >> c[1] >> c[2]; }))
            return fail();
        point frame[5];
        for (point& p : frame) getPoint(p);
        if (s.status() != QDataStream::Ok) return fail();

        // Everything has been read and checked in local tables by now; the mesh is filled only
        // from here on.
        mesh->vertices = std::move(vertices);
        mesh->faces = std::move(faces);
        mesh->values = std::move(values);
        mesh->colors = std::move(colors);
        mesh->xrefO = frame[0];
        mesh->xrefX = frame[1];
        mesh->xrefY = frame[2];
        mesh->xrefZ = frame[3];
        mesh->xrefCenterOfRotation = frame[4];
    } catch (const std::bad_alloc&) {
        return fail();
    }
    // Normals and the bounding sphere are not part of the record, so they are worked out from the
    // restored surface.
    mesh->need_normals();
    mesh->need_bsphere();
    return true;
}

// ------------------------------------------------------------------ generic loader

namespace {

// Point list: "x y z" per line, optionally followed by "r g b" bytes (exactly six
// parts). Parts are separated by single spaces; lines with fewer than three parts
// are skipped. A coordinate that is no finite number refuses the whole list (null,
// InvalidCoordinates).
Mesh* load_point_list(const QString& path, ReadError& error)
{
    auto* mesh = new Mesh;
    if (!notAFileReason(path).isEmpty()) {
        delete mesh;
        error = ReadError::NotARegularFile;
        return nullptr;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return mesh;
    // A first pass counts the lines to size the vertex table. Skipped lines are counted as well,
    // so the number is an upper bound.
    qint64 lines = 0;
    {
        QTextStream counter(&file);
        while (!counter.atEnd()) {
            counter.readLine();
            ++lines;
        }
    }
    try {
        mesh->vertices.reserve(size_t(lines));
        file.seek(0);
        QTextStream in(&file);
        static const QRegularExpression space(QStringLiteral(" "));
        while (!in.atEnd()) {
            const QStringList parts = in.readLine().split(space, Qt::SkipEmptyParts);
            if (parts.size() < 3) continue;
            point p;
            for (int k = 0; k < 3; ++k) {
                bool ok = false;
                p[k] = parts[k].toFloat(&ok);
                // The comparison is negated on purpose: a NaN fails every comparison, so it is
                // refused here together with infinities and values beyond the limit.
                if (!ok || !(std::fabs(p[k]) <= float(meshkernel::kMaxCoordinate))) {
                    delete mesh;
                    error = ReadError::InvalidCoordinates;
                    return nullptr;
                }
            }
            mesh->vertices.push_back(p);
            // Any other number of parts gives a vertex without a colour. A colour part that is not
            // a whole number counts as 0, unlike a bad coordinate, which refuses the list.
            if (parts.size() == 6)
                mesh->colors.push_back(Color(parts[3].toInt(nullptr, 10), parts[4].toInt(nullptr, 10),
                                             parts[5].toInt(nullptr, 10)));
        }
    } catch (const std::bad_alloc&) {
        mesh->clear();
    }
    return mesh;
}

}  // namespace

namespace {

bool hasSuffix(const QString& path, const char* suffix)
{
    // suffix() is the part after the last dot, so "scan.v2.OBJ" counts as "obj".
    return QFileInfo(path).suffix().compare(QLatin1String(suffix), Qt::CaseInsensitive) == 0;
}

}  // namespace

Mesh* readModelFile(const QString& path, ReadError* error)
{
    std::unique_ptr<Mesh> mesh;
    // Tested before any reader opens the path, because opening a named pipe could block until a
    // writer appears.
    if (!notAFileReason(path).isEmpty()) {
        if (error) *error = ReadError::NotARegularFile;
        return nullptr;
    }
    try {
        if (hasSuffix(path, "obj")) {
            const QByteArray base = (QFileInfo(path).absolutePath() + QLatin1Char('/')).toUtf8();
            // Texture coordinates are skipped for models read this way; the base directory is the
            // file's own folder, where its material files are looked for.
            mesh.reset(meshkernel::readObj(path.toUtf8().constData(), base.constData(), true, error));
        } else {
            mesh.reset(meshkernel::readMesh(path.toLocal8Bit().constData(), error));
        }
    } catch (const std::exception&) {
        if (error) *error = ReadError::Damaged;
        return nullptr;
    }
    // Applied to the result of both readers, so the limit on coordinates is the same for all
    // formats. A refused mesh is freed by the unique_ptr.
    if (mesh && !meshkernel::read_detail::coordinates_in_range(mesh.get())) {
        if (error) *error = ReadError::InvalidCoordinates;
        return nullptr;
    }
    return mesh.release();
}

// The texts are sentence fragments without a full stop, as they are set into longer messages such
// as the "Reason: %1." line below. None gives an empty string.
QString modelReadErrorText(ReadError error)
{
    const char* text = nullptr;
    switch (error) {
    case ReadError::None: return QString();
    case ReadError::CannotOpen: text = QT_TRANSLATE_NOOP("ModelFiles", "the file cannot be opened"); break;
    case ReadError::Empty: text = QT_TRANSLATE_NOOP("ModelFiles", "the file is empty"); break;
    case ReadError::Truncated: text = QT_TRANSLATE_NOOP("ModelFiles", "the file is truncated"); break;
    case ReadError::AsciiStl:
        text = QT_TRANSLATE_NOOP("ModelFiles", "ASCII STL is not supported, only binary STL");
        break;
    case ReadError::FaceIndexOutOfRange:
        text = QT_TRANSLATE_NOOP("ModelFiles", "a face index is out of range");
        break;
    case ReadError::UnknownFormat: text = QT_TRANSLATE_NOOP("ModelFiles", "it is not a mesh file"); break;
    case ReadError::Damaged: text = QT_TRANSLATE_NOOP("ModelFiles", "the file is damaged"); break;
    case ReadError::NoVertices: text = QT_TRANSLATE_NOOP("ModelFiles", "the file holds no vertices"); break;
    case ReadError::InvalidCoordinates:
        text = QT_TRANSLATE_NOOP("ModelFiles", "the file holds invalid coordinates");
        break;
    case ReadError::NotARegularFile:
        text = QT_TRANSLATE_NOOP("ModelFiles", "it is not a regular file (a named pipe, a device or a socket)");
        break;
    case ReadError::Incomplete:
        text = QT_TRANSLATE_NOOP("ModelFiles", "the file ends in the middle of a line: it is incomplete");
        break;
    }
    return text ? QCoreApplication::translate("ModelFiles", text) : QString();
}

QString unreadableModelText(const QString& path, const QString& reason)
{
    QString text = QCoreApplication::translate(
                       "ModelFiles", "The file \"%1\" cannot be read as a 3D model.\nSupported files: STL, PLY, OBJ "
                                     "and OFF meshes.")
                       .arg(QDir::toNativeSeparators(path));
    // The reason is added as a line of its own, and left out when there is none.
    if (!reason.isEmpty()) text += QLatin1Char('\n') + QCoreApplication::translate("ModelFiles", "Reason: %1.").arg(reason);
    return text;
}

// Returns a record in every case, owned by the caller; its mesh is null when the reader refused
// the file, and its error then tells why. Files ending in "asc" go to the point list reader, all
// others to readModelFile().
LoadedMesh* loadMeshFile(const QString& path, const QString& name, bool deleteFile)
{
    auto* record = new LoadedMesh;
    Mesh* mesh = hasSuffix(path, "asc") ? load_point_list(path, record->error) : readModelFile(path, &record->error);
    if (mesh) {
        mesh->need_normals();
        // The mesh's own frame is placed at the centre of its bounding sphere, and the centre of
        // rotation is then set to (0, 0, 0).
        mesh->setOriginToBSphereCenter();
        mesh->setCenterOfRotation(point(0, 0, 0));
    }
    record->mesh = mesh;
    record->name = name;
    record->path = path;
    // The file is removed whether or not it could be read, so deleteFile suits temporary files
    // only.
    if (deleteFile) QFile::remove(path);
    return record;
}
