// Writing meshes to files: format choice from the name and its prefixes, the format
// writers, and a safe output file that replaces an existing file only once the new
// one has been written completely.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Mesh.h"
#include "MeshWriters.h"

namespace meshkernel {

namespace {

bool starts_with_nocase(const char* s, const char* prefix)
{
    // The comparison stops at the end of s, so a name shorter than the prefix simply does not
    // match.
    const size_t n = std::strlen(prefix);
    return strncasecmp(s, prefix, n) == 0;
}

bool ends_with_nocase(const char* s, const char* suffix)
{
    const size_t ls = std::strlen(s), lx = std::strlen(suffix);
    // This check keeps s + ls - lx from pointing before the start of s.
    if (ls < lx) return false;
    return strcasecmp(s + ls - lx, suffix) == 0;
}

// The enumerators start at 0, which leaves negative numbers free for the prefix actions in
// Mesh::write that are not formats.
enum class Format { PlyLe, PlyBe, PlyAscii, Ray, Obj, Off, Sm, Stl, Cpp, Collada };

// Per-vertex tables count only when they hold one entry per vertex.
bool has_normals(const Mesh* m, bool wanted) { return wanted && !m->normals.empty() && m->normals.size() == m->vertices.size(); }
bool has_colors(const Mesh* m) { return !m->colors.empty() && m->colors.size() == m->vertices.size(); }
bool has_confidences(const Mesh* m)
{
    return !m->confidences.empty() && m->confidences.size() == m->vertices.size();
}

// The grid is written only when it is complete: width x height cells.
bool grid_writable(const Mesh* m)
{
    // The product is taken in 64 bits, since 70000 x 70000 cells would not fit in an int.
    if (m->grid.empty() || m->gridWidth < 1 || m->gridHeight < 1) return false;
    return int64_t(m->gridWidth) * int64_t(m->gridHeight) == int64_t(m->grid.size());
}

// The strip list in its -1-terminated form, leaving the mesh's list untouched.
std::vector<int> terminated_strips(const Mesh* m)
{
    // The conversion works in place, so it runs on a scratch mesh holding a copy of the list. The
    // explicit move on return is needed because a member of a local object would otherwise be
    // copied.
    Mesh tmp;
    tmp.tstrips = m->tstrips;
    tmp.convert_strips(Mesh::MINUS_ONE_TERMINATED);
    return std::move(tmp.tstrips);
}

uint32_t float_bits(float x)
{
    // memcpy reads the bit pattern without breaking the aliasing rules; 1.0f gives 0x3f800000.
    uint32_t u;
    std::memcpy(&u, &x, 4);
    return u;
}

// Buffered binary output in a fixed byte order, remembering whether every write
// reached the stream.
class BinaryOut {
public:
    // The capacity is reserved once. As u8 flushes as soon as the size reaches kChunk, the buffer
    // never has to grow.
    BinaryOut(FILE* f, bool bigEndian) : f_(f), bigEndian_(bigEndian) { buf_.reserve(kChunk); }

    void u8(uint8_t b)
    {
        buf_.push_back(b);
        if (buf_.size() >= kChunk) flush();
    }
    void u16(uint16_t v)
    {
        // Shifting works on values, not on memory, so the result does not depend on the host's
        // byte order: 0x0102 is written as 01 02 in big endian and as 02 01 in little endian.
        if (bigEndian_) {
            u8(uint8_t(v >> 8));
            u8(uint8_t(v));
        } else {
            u8(uint8_t(v));
            u8(uint8_t(v >> 8));
        }
    }
    void u32(uint32_t v)
    {
        if (bigEndian_) {
            u8(uint8_t(v >> 24));
            u8(uint8_t(v >> 16));
            u8(uint8_t(v >> 8));
            u8(uint8_t(v));
        } else {
            u8(uint8_t(v));
            u8(uint8_t(v >> 8));
            u8(uint8_t(v >> 16));
            u8(uint8_t(v >> 24));
        }
    }
    // The conversion to unsigned keeps the two's complement pattern, so the -1 that ends a strip
    // is written as four 0xff bytes.
    void i32(int32_t v) { u32(uint32_t(v)); }
    void f32(float x) { u32(float_bits(x)); }
    void vec3(const point& p)
    {
        f32(p[0]);
        f32(p[1]);
        f32(p[2]);
    }

    // Writers must call this at the end: there is no flushing destructor, so the last partial
    // chunk would be lost. After a failed write the buffer is still cleared, which keeps memory
    // bounded while later bytes are discarded.
    bool flush()
    {
        if (!buf_.empty() && ok_) {
            if (std::fwrite(buf_.data(), 1, buf_.size(), f_) != buf_.size()) ok_ = false;
        }
        buf_.clear();
        return ok_;
    }
    // This knows only about chunks already flushed, so it serves to leave long loops early; the
    // final answer comes from flush().
    bool ok() const { return ok_; }

private:
    static constexpr size_t kChunk = 1 << 16;
    FILE* f_;
    bool bigEndian_;
    bool ok_ = true;
    std::vector<unsigned char> buf_;
};

// ------------------------------------------------------------------ output file

// The file a writer writes to. Standard output ("-") and existing files that are
// not regular files (devices, pipes) are written directly; anything else goes to a
// temporary file in the target's directory that is renamed over the target once
// every write, the flush and the close have succeeded, so a failed write never
// replaces a complete file with a partial one.
class OutputFile {
public:
    ~OutputFile()
    {
        // When an exit path skips finish(), the stream is still closed and the temporary file
        // removed. After finish() f_ is null, so nothing happens twice.
        if (f_) finish(false);
    }

    // Prints "Error opening ..." and returns false when no file can be created.
    bool open(const std::string& name)
    {
        name_ = name;
        if (name.empty()) return fail_open(ENOENT);
        if (name == "-") {
            f_ = stdout;
            toStdout_ = true;
            return true;
        }
        struct stat st;
        // stat follows symbolic links, so a link to a device counts as a device and is opened
        // directly.
        const bool exists = ::stat(name.c_str(), &st) == 0;
        if (exists && !S_ISREG(st.st_mode)) {
            f_ = std::fopen(name.c_str(), "wb");
            if (!f_) return fail_open(errno);
            return true;
        }
        // Renaming needs write permission on the directory only, so without this check a read-only
        // file would be replaced.
        if (exists && ::access(name.c_str(), W_OK) != 0) return fail_open(errno);

        // Write next to the file a symbolic link points at, so the link survives.
        target_ = name;
        struct stat lst;
        if (exists && ::lstat(name.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
            // If the link cannot be resolved, target_ keeps the given name. realpath allocates its
            // result with malloc, hence the free.
            if (char* real = ::realpath(name.c_str(), nullptr)) {
                target_ = real;
                std::free(real);
            }
        }

        int fd = -1;
        // O_EXCL refuses a name that already exists, and only that case is worth another suffix;
        // any other error ends the loop at once. The name is built from target_ so that the later
        // rename stays within one file system, which rename requires.
        for (int attempt = 0; attempt < 64 && fd < 0; ++attempt) {
            temp_ = target_ + ".~" + random_suffix();
            fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST) break;
        }
        if (fd < 0) {
            // errno is saved first because the calls that follow may overwrite it.
            const int err = errno;
            temp_.clear();
            return fail_open(err);
        }
        // The new file takes over the permission bits of the one it replaces; the mask strips the
        // file type bits. A failure here is ignored and the file keeps the mode it was created
        // with.
        if (exists) (void)::fchmod(fd, st.st_mode & 07777);
        f_ = ::fdopen(fd, "wb");
        // Until fdopen succeeds no stream owns the descriptor, so it has to be closed and its file
        // unlinked by hand.
        if (!f_) {
            const int err = errno;
            ::close(fd);
            ::unlink(temp_.c_str());
            temp_.clear();
            return fail_open(err);
        }
        return true;
    }

    // The stream stays owned by this object; writers must not close it.
    FILE* file() const { return f_; }

    // Completes the output: with ok true, flushes, syncs, closes and puts the file in
    // place, returning false when any of that (or an earlier write) failed. With ok
    // false, or on failure, the temporary file is removed and the target left alone.
    bool finish(bool ok)
    {
        // A second call, or one after a failed open, returns false and touches nothing. f_ is
        // cleared before the work starts so that the destructor does not finish the same file
        // again.
        if (!f_) return false;
        FILE* f = f_;
        f_ = nullptr;
        // Standard output belongs to the whole process, so it is flushed but not closed, and its
        // error flag is reset so that a failure here does not spoil a later write.
        if (toStdout_) {
            if (std::fflush(f) != 0 || std::ferror(f)) ok = false;
            std::clearerr(f);
            return ok;
        }
        if (std::fflush(f) != 0 || std::ferror(f)) ok = false;
        // The order matters: fflush hands the stdio buffer to the kernel, and fsync pushes it to
        // disk before the rename makes it visible. Otherwise a crash could leave the target name
        // on an incomplete file. Directly written pipes and devices are not synced, since many do
        // not support it.
        if (ok && !temp_.empty() && ::fsync(fileno(f)) != 0) ok = false;
        // The stream is closed even after an error, to release it, and a late write error can
        // still show up here.
        if (std::fclose(f) != 0) ok = false;
        if (!temp_.empty()) {
            // On POSIX the rename replaces the target in one step, so a reader finds either the
            // old file or the complete new one.
            if (ok && std::rename(temp_.c_str(), target_.c_str()) != 0) ok = false;
            if (!ok) ::unlink(temp_.c_str());
            temp_.clear();
        }
        return ok;
    }

private:
    // It returns false in every case, so open() can report and leave in one statement.
    bool fail_open(int err)
    {
        Mesh::eprintf("Error opening [%s] for writing: %s.\n", name_.c_str(), std::strerror(err));
        return false;
    }

    static std::string random_suffix()
    {
        // The counter separates threads that ask within the same clock tick, and the process id
        // separates processes. Uniqueness is not guaranteed and need not be, as the exclusive open
        // settles collisions.
        static std::atomic<uint64_t> counter{0};
        uint64_t x = uint64_t(::getpid()) * 0x9E3779B97F4A7C15ull ^
                     uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                     (counter.fetch_add(1) * 0xBF58476D1CE4E5B9ull);
        static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        std::string s;
        for (int i = 0; i < 6; ++i) {
            x ^= x >> 31;
            x *= 0x94D049BB133111EBull;
            // Six characters out of 36 give 2176782336 possible suffixes.
            s += digits[(x >> 40) % 36];
        }
        return s;
    }

    FILE* f_ = nullptr;
    bool toStdout_ = false;
    // An empty temp_ marks direct output, for which finish() skips the sync, the rename and the
    // unlink.
    std::string name_, target_, temp_;
};

}  // namespace

// ------------------------------------------------------------------ byte order

void Mesh::swapByteOrder(bool floatColours)
{
    // The four bytes are reversed in the integer pattern: 0x11223344 becomes 0x44332211.
    auto swapFloats = [](float* p, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            uint32_t u = float_bits(p[i]);
            u = (u >> 24) | ((u >> 8) & 0xff00u) | ((u << 8) & 0xff0000u) | (u << 24);
            std::memcpy(&p[i], &u, 4);
        }
    };
    // Each table is treated as one flat run of 3n floats. The empty checks are needed because
    // taking element 0 of an empty vector is undefined.
    if (!vertices.empty()) swapFloats(&vertices[0][0], 3 * vertices.size());
    if (!normals.empty()) swapFloats(&normals[0][0], 3 * normals.size());
    if (!confidences.empty()) swapFloats(confidences.data(), confidences.size());
    // Colours are swapped only when they are to be handled as floats; single bytes have no byte
    // order.
    if (floatColours && !colors.empty()) swapFloats(&colors[0][0], 3 * colors.size());
}

// ------------------------------------------------------------------ PLY

void save_ply_header(Mesh* mesh, FILE* f, const char* formatName, bool writeGrid, bool writeStrips,
                     bool writeNormals, bool floatColours)
{
    // The properties must be declared in the order the vertex writers emit them: position, normal,
    // colour, confidence. Both sides use the same has_ tests, so a table of the wrong length is
    // missing from the header and from the data alike.
    std::fprintf(f, "ply\nformat %s 1.0\n", formatName);
    if (writeGrid) {
        std::fprintf(f, "obj_info num_cols %d\n", mesh->gridWidth);
        std::fprintf(f, "obj_info num_rows %d\n", mesh->gridHeight);
    }
    std::fprintf(f, "element vertex %lu\n", (unsigned long)mesh->vertices.size());
    std::fputs("property float x\nproperty float y\nproperty float z\n", f);
    if (has_normals(mesh, writeNormals)) std::fputs("property float nx\nproperty float ny\nproperty float nz\n", f);
    if (has_colors(mesh)) {
        if (floatColours)
            std::fputs("property float diffuse_red\nproperty float diffuse_green\nproperty float diffuse_blue\n", f);
        else
            std::fputs("property uchar diffuse_red\nproperty uchar diffuse_green\nproperty uchar diffuse_blue\n", f);
    }
    if (has_confidences(mesh)) std::fputs("property float confidence\n", f);
    // At most one kind of connectivity is declared: the grid wins over strips, and strips over
    // faces. The callers must branch in the same order, or the data would not fit the header.
    if (writeGrid) {
        std::fprintf(f, "element range_grid %d\n", mesh->gridHeight * mesh->gridWidth);
        std::fputs("property list uchar int vertex_indices\n", f);
    } else if (writeStrips) {
        // All strips go into a single list, whose count is an int because a uchar would end at 255
        // entries.
        std::fputs("element tristrips 1\nproperty list int int vertex_indices\n", f);
    } else if (!mesh->faces.empty()) {
        std::fprintf(f, "element face %lu\n", (unsigned long)mesh->faces.size());
        std::fputs("property list uchar int vertex_indices\n", f);
    }
    std::fputs("end_header\n", f);
}

void save_vertex_lines_text(Mesh* mesh, FILE* f, const char* prefix, const char* normalSep,
                            const char* colourSep, bool floatColours, const char* confidenceSep,
                            const char* suffix)
{
    const size_t nv = mesh->vertices.size();
    // A null separator switches a column off even when the mesh has the data. The separators also
    // carry syntax, such as a line break before an OBJ normal.
    const bool withNormals = normalSep && has_normals(mesh, true);
    const bool withColors = colourSep && has_colors(mesh);
    const bool withConf = confidenceSep && has_confidences(mesh);
    for (size_t i = 0; i < nv; ++i) {
        const point& p = mesh->vertices[i];
        // Seven significant digits print 0.1f as 0.1 and not as 0.100000001.
        std::fprintf(f, "%s%.7g %.7g %.7g", prefix, p[0], p[1], p[2]);
        if (withNormals) {
            const point& n = mesh->normals[i];
            std::fprintf(f, "%s%.7g %.7g %.7g", normalSep, n[0], n[1], n[2]);
        }
        if (withColors) {
            const Color& c = mesh->colors[i];
            if (floatColours)
                std::fprintf(f, "%s%.7g %.7g %.7g", colourSep, c[0], c[1], c[2]);
            else
                std::fprintf(f, "%s%d %d %d", colourSep, color_to_byte(c[0]), color_to_byte(c[1]),
                             color_to_byte(c[2]));
        }
        if (withConf) std::fprintf(f, "%s%.7g", confidenceSep, mesh->confidences[i]);
        std::fputs(suffix, f);
        // The stream is checked every 1024 lines so that a full disk does not cost a pass over a
        // huge mesh. The error flag stays set, and OutputFile::finish() turns it into a failure.
        if ((i & 1023) == 0 && std::ferror(f)) return;
    }
}

void save_ply_text(Mesh* mesh, FILE* f, bool writeNormals, bool writeGrid, bool floatColours)
{
    // Normals have to exist before the header is written, since their presence decides which
    // properties it declares.
    if (writeNormals) mesh->need_normals();
    const bool grid = writeGrid && grid_writable(mesh);
    const bool strips = !grid && !mesh->tstrips.empty();
    save_ply_header(mesh, f, "ascii", grid, strips, writeNormals, floatColours);
    // The separator is null when normals were not asked for; otherwise a mesh that happens to have
    // them would print columns the header does not declare.
    save_vertex_lines_text(mesh, f, "", writeNormals ? " " : nullptr, " ", floatColours, " ", "\n");
    if (std::ferror(f)) return;
    if (grid) {
        for (int g : mesh->grid) {
            // A negative cell has no vertex and becomes an empty list, while a cell holding vertex
            // 12 becomes "1 12". Every cell gets a line, so its position in the grid can be
            // recovered from the order.
            if (g < 0)
                std::fputs("0\n", f);
            else
                std::fprintf(f, "1 %d\n", g);
        }
    } else if (strips) {
        const std::vector<int> t = terminated_strips(mesh);
        // The count is taken from the terminated list, so it includes the -1 markers.
        std::fprintf(f, "%lu ", (unsigned long)t.size());
        for (int v : t) std::fprintf(f, "%d ", v);
        std::fputs("\n", f);
    } else {
        for (const Mesh::Face& face : mesh->faces) std::fprintf(f, "3 %d %d %d\n", face[0], face[1], face[2]);
    }
}

bool save_ply_binary(Mesh* mesh, FILE* f, bool bigEndian, bool writeNormals, bool writeGrid,
                     bool floatColours)
{
    if (writeNormals) mesh->need_normals();
    const bool grid = writeGrid && grid_writable(mesh);
    const bool strips = !grid && !mesh->tstrips.empty();
    save_ply_header(mesh, f, bigEndian ? "binary_big_endian" : "binary_little_endian", grid, strips,
                    writeNormals, floatColours);
    if (std::ferror(f)) return false;

    const size_t nv = mesh->vertices.size();
    const bool withNormals = has_normals(mesh, writeNormals);
    const bool withColors = has_colors(mesh);
    const bool withConf = has_confidences(mesh);
    BinaryOut out(f, bigEndian);
    // Records are packed without padding: position, normal, byte colours and confidence take 12 +
    // 12 + 3 + 4 = 31 bytes. The loop stops at the first failed chunk.
    for (size_t i = 0; i < nv && out.ok(); ++i) {
        out.vec3(mesh->vertices[i]);
        if (withNormals) out.vec3(mesh->normals[i]);
        if (withColors) {
            const Color& c = mesh->colors[i];
            if (floatColours) {
                out.vec3(c);
            } else {
                out.u8(color_to_byte(c[0]));
                out.u8(color_to_byte(c[1]));
                out.u8(color_to_byte(c[2]));
            }
        }
        if (withConf) out.f32(mesh->confidences[i]);
    }
    if (grid) {
        for (size_t i = 0; i < mesh->grid.size() && out.ok(); ++i) {
            const int g = mesh->grid[i];
            // An empty cell takes one byte and a filled one five, so cells cannot be located by a
            // fixed stride.
            if (g < 0) {
                out.u8(0);
            } else {
                out.u8(1);
                out.i32(g);
            }
        }
    } else if (strips) {
        const std::vector<int> t = terminated_strips(mesh);
        out.i32(int32_t(t.size()));
        for (size_t i = 0; i < t.size() && out.ok(); ++i) out.i32(t[i]);
    } else {
        for (size_t i = 0; i < mesh->faces.size() && out.ok(); ++i) {
            const Mesh::Face& face = mesh->faces[i];
            // The count is one byte and the indices are four bytes each, as the header declares,
            // which makes 13 bytes per face.
            out.u8(3);
            out.i32(face[0]);
            out.i32(face[1]);
            out.i32(face[2]);
        }
    }
    // The flush has to come first: it hands the last partial chunk to the stream, whose error flag
    // is then checked.
    return out.flush() && !std::ferror(f);
}

// ------------------------------------------------------------------ other formats

void save_ray(Mesh* mesh, FILE* f)
{
    // This format has no switch for normals; they are requested every time and follow the position
    // on each vertex line.
    mesh->need_normals();
    std::fputs("#camera 0 0 1 0 0 -1 0 1 0 0.2\n", f);
    std::fputs("#background 0 0 0\n", f);
    std::fputs("#ambient 0 0 0\n", f);
    std::fputs("#material_num 1\n", f);
    std::fputs("#material 0 0 0  1 1 1  0 0 0  0 0 0  0 0 1  -1  !!\n", f);
    std::fprintf(f, "#vertex_num %lu\n", (unsigned long)mesh->vertices.size());
    save_vertex_lines_text(mesh, f, "#vertex ", "  ", nullptr, false, nullptr, "  0 0\n");
    for (const Mesh::Face& face : mesh->faces)
        std::fprintf(f, "#shape_triangle 0  %d %d %d\n", face[0], face[1], face[2]);
}

bool save_obj(Mesh* mesh, FILE* f, bool writeNormals)
{
    std::fputs("# OBJ\n", f);
    if (writeNormals) mesh->need_normals();
    const bool withNormals = has_normals(mesh, writeNormals);
    // The separator starts a new line, so every v line is followed by its own vn line and the n-th
    // normal belongs to the n-th vertex. That is why the faces can use one index for both.
    save_vertex_lines_text(mesh, f, "v ", withNormals ? "\nvn " : nullptr, nullptr, false, nullptr, "\n");
    for (const Mesh::Face& face : mesh->faces) {
        // OBJ counts from 1, so face (0, 1, 2) becomes "f 1//1 2//2 3//3"; the empty slot between
        // the slashes is the texture coordinate.
        const int a = face[0] + 1, b = face[1] + 1, c = face[2] + 1;
        int r;
        if (withNormals)
            r = std::fprintf(f, "f %d//%d %d//%d %d//%d\n", a, a, b, b, c, c);
        else
            r = std::fprintf(f, "f %d %d %d\n", a, b, c);
        if (r < 0) return false;
    }
    return !std::ferror(f);
}

void save_off(Mesh* mesh, FILE* f)
{
    std::fputs("OFF\n", f);
    // The third number is the edge count, written as 0 because edges are not listed.
    std::fprintf(f, "%lu %lu 0\n", (unsigned long)mesh->vertices.size(), (unsigned long)mesh->faces.size());
    save_vertex_lines_text(mesh, f, "", nullptr, nullptr, false, nullptr, "\n");
    for (const Mesh::Face& face : mesh->faces) std::fprintf(f, "3 %d %d %d\n", face[0], face[1], face[2]);
}

void save_sm(Mesh* mesh, FILE* f)
{
    // Each list is preceded by its own count, so the vertex count must come before the vertices
    // and the face count after them.
    std::fprintf(f, "%lu\n", (unsigned long)mesh->vertices.size());
    save_vertex_lines_text(mesh, f, "", nullptr, nullptr, false, nullptr, "\n");
    std::fprintf(f, "%lu\n", (unsigned long)mesh->faces.size());
    for (const Mesh::Face& face : mesh->faces) std::fprintf(f, "%d %d %d\n", face[0], face[1], face[2]);
    std::fputs("0 0\n", f);
}

bool save_stl(Mesh* mesh, FILE* f)
{
    // Binary STL is little endian whatever the host is, so the byte order is fixed here.
    BinaryOut out(f, false);
    // The header is 80 bytes of any content. Spaces keep it from beginning with "solid", the word
    // that opens a text STL.
    for (int i = 0; i < 80; ++i) out.u8(0x20);
    out.u32(uint32_t(mesh->faces.size()));
    for (size_t i = 0; i < mesh->faces.size() && out.ok(); ++i) {
        const Mesh::Face& face = mesh->faces[i];
        // STL has no shared vertices, so each face repeats its corner coordinates. With the normal
        // and the two attribute bytes that makes 50 bytes, so 12 faces give a file of 80 + 4 + 600
        // = 684 bytes.
        out.vec3(mesh->trinorm(int(i)));
        out.vec3(mesh->vertices[face[0]]);
        out.vec3(mesh->vertices[face[1]]);
        out.vec3(mesh->vertices[face[2]]);
        out.u16(0);
    }
    return out.flush() && !std::ferror(f);
}

void save_cpp_source(Mesh* mesh, FILE* f, const char* filename, bool writeNormals, bool floatColours)
{
    if (writeNormals) mesh->need_normals();
    const bool withNormals = has_normals(mesh, writeNormals);
    const bool withColors = has_colors(mesh);

    std::string name = filename ? filename : "";
    // The name is cut at its last dot to form the function name, so "bunny.cc" yields
    // make_bunny().
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);

    std::fputs("#include <cstring>\n", f);
    std::fputs("#include \"Mesh.h\"\n\n", f);
    std::fprintf(f, "::meshkernel::Mesh *make_%s()\n{", name.c_str());

    // Vertices and normals share this helper, which writes a static array with one row of three
    // floats per entry.
    auto floatRows = [f](const char* decl, const std::vector<point>& rows) {
        std::fprintf(f, "\tstatic const float %s[][3] = {\n", decl);
        for (const point& p : rows) std::fprintf(f, "\t\t{ %.7g, %.7g, %.7g },\n", p[0], p[1], p[2]);
        std::fputs("\t};\n", f);
    };
    floatRows("vertdata", mesh->vertices);
    if (withNormals) floatRows("normdata", mesh->normals);
    if (withColors) {
        if (floatColours) {
            std::fputs("\tstatic const float colordata[][3] = {\n", f);
            for (const Color& c : mesh->colors) std::fprintf(f, "\t\t{ %.7g, %.7g, %.7g },\n", c[0], c[1], c[2]);
        } else {
            std::fputs("\tstatic const unsigned char colordata[][3] = {\n", f);
            for (const Color& c : mesh->colors)
                std::fprintf(f, "\t\t{ %d, %d, %d },\n", color_to_byte(c[0]), color_to_byte(c[1]),
                             color_to_byte(c[2]));
        }
        std::fputs("\t};\n", f);
    }
    std::fputs("\tstatic const int facedata[][3] = {\n", f);
    for (const Mesh::Face& face : mesh->faces) std::fprintf(f, "\t\t{ %d, %d, %d },\n", face[0], face[1], face[2]);
    std::fputs("\t};\n", f);

    // The generated function allocates the mesh with new and returns the bare pointer, so whoever
    // calls it owns the mesh.
    std::fputs("\n\t::meshkernel::Mesh *m = new ::meshkernel::Mesh;\n", f);
    // The resize must precede the copy in the generated code. It makes room for exactly what the
    // table holds: 8 vertices are 8 rows of three floats, 96 bytes.
    std::fprintf(f, "\tm->vertices.resize(%d);\n", int(mesh->vertices.size()));
    std::fputs("\tstd::memcpy(&m->vertices[0][0], vertdata, sizeof(vertdata));\n", f);
    if (withColors) {
        std::fprintf(f, "\tm->colors.resize(%d);\n", int(mesh->colors.size()));
        std::fputs("\tstd::memcpy(&m->colors[0][0], colordata, sizeof(colordata));\n", f);
    }
    if (withNormals) {
        std::fprintf(f, "\tm->normals.resize(%d);\n", int(mesh->normals.size()));
        std::fputs("\tstd::memcpy(&m->normals[0][0], normdata, sizeof(normdata));\n", f);
    }
    std::fprintf(f, "\tm->faces.resize(%d);\n", int(mesh->faces.size()));
    std::fputs("\tstd::memcpy(&m->faces[0][0], facedata, sizeof(facedata));\n", f);
    std::fputs("\n\treturn m;\n", f);
    std::fputs("}\n", f);
}

void save_collada(Mesh* mesh, FILE* f)
{
    const int nv = int(mesh->vertices.size());
    const int nf = int(mesh->faces.size());
    std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n", f);
    std::fputs("<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n", f);
    std::fputs("<asset>\n", f);
    std::fputs(" <contributor/>\n", f);
    // The timestamps are constant text, so writing the same mesh again produces the same bytes.
    std::fputs(" <created>2012-01-01T00:00:00Z</created>\n", f);
    std::fputs(" <modified>2012-01-01T00:00:00Z</modified>\n", f);
    std::fputs("</asset>\n", f);
    std::fputs("<library_geometries>\n", f);
    std::fputs(" <geometry id=\"geom\">\n", f);
    std::fputs("  <mesh>\n", f);
    std::fputs("   <source id=\"v\">\n", f);
    // This count is in single floats, while the accessor below counts vertices with a stride of 3:
    // 8 vertices give 24 here and 8 there.
    std::fprintf(f, "    <float_array id=\"coords\" count=\"%d\">\n", 3 * nv);
    save_vertex_lines_text(mesh, f, "\t", nullptr, nullptr, false, nullptr, "\n");
    std::fputs("    </float_array>\n", f);
    std::fputs("    <technique_common>\n", f);
    std::fprintf(f, "     <accessor count=\"%d\" source=\"#coords\" stride=\"3\">\n", nv);
    std::fputs("      <param name=\"X\" type=\"float\"/>\n", f);
    std::fputs("      <param name=\"Y\" type=\"float\"/>\n", f);
    std::fputs("      <param name=\"Z\" type=\"float\"/>\n", f);
    std::fputs("     </accessor>\n", f);
    std::fputs("    </technique_common>\n", f);
    std::fputs("   </source>\n", f);
    std::fputs("   <vertices id=\"vv\">\n", f);
    // The ids form a chain that must stay in step: triangles refer to vv, vv to the source v, and
    // its accessor to coords.
    std::fputs("    <input semantic=\"POSITION\" source=\"#v\"/>\n", f);
    std::fputs("   </vertices>\n", f);
    std::fprintf(f, "   <triangles count=\"%d\">\n", nf);
    std::fputs("    <input offset=\"0\" semantic=\"VERTEX\" source=\"#vv\"/>\n", f);
    std::fputs("    <p>\n", f);
    // Only one input is declared, at offset 0, so the list holds one index per corner. COLLADA
    // counts from 0, so the indices go out unchanged.
    for (const Mesh::Face& face : mesh->faces) std::fprintf(f, "\t%d %d %d\n", face[0], face[1], face[2]);
    std::fputs("    </p>\n", f);
    std::fputs("   </triangles>\n", f);
    std::fputs("  </mesh>\n", f);
    std::fputs(" </geometry>\n", f);
    std::fputs("</library_geometries>\n", f);
    std::fputs("<library_visual_scenes>\n", f);
    // Library geometry is only a definition; the node places it in a scene, and the scene element
    // at the end selects that scene.
    std::fputs(" <visual_scene id=\"scene\">\n", f);
    std::fputs("  <node>\n", f);
    std::fputs("   <instance_geometry url=\"#geom\"/>\n", f);
    std::fputs("  </node>\n", f);
    std::fputs(" </visual_scene>\n", f);
    std::fputs("</library_visual_scenes>\n", f);
    std::fputs("<scene>\n", f);
    std::fputs(" <instance_visual_scene url=\"#scene\"/>\n", f);
    std::fputs("</scene>\n", f);
    std::fputs("</COLLADA>\n", f);
}

// ------------------------------------------------------------------ Mesh::write

bool Mesh::write(const char* filename)
{
    if (!filename || !*filename) {
        eprintf("Can't write to empty filename.\n");
        return false;
    }
    // This is refused before the output is opened, so an empty mesh cannot replace an existing
    // file.
    if (vertices.empty()) {
        eprintf("Empty mesh - nothing to write.\n");
        return false;
    }

    // Default format from the whole name, prefixes included.
    Format format = Format::PlyLe;
    // The comparison ignores case, so ".c" selects C++ source just as ".C" does. A name with no
    // known ending keeps the little-endian PLY default.
    if (std::strlen(filename) >= 4 && ends_with_nocase(filename, ".ply"))
        format = Format::PlyLe;
    else if (std::strlen(filename) >= 4 && ends_with_nocase(filename, ".ray"))
        format = Format::Ray;
    else if (std::strlen(filename) >= 4 && ends_with_nocase(filename, ".obj"))
        format = Format::Obj;
    else if (std::strlen(filename) >= 4 && ends_with_nocase(filename, ".off"))
        format = Format::Off;
    else if (ends_with_nocase(filename, ".sm"))
        format = Format::Sm;
    else if (ends_with_nocase(filename, ".stl"))
        format = Format::Stl;
    else if (ends_with_nocase(filename, ".cc") || ends_with_nocase(filename, ".c++") ||
             ends_with_nocase(filename, ".cpp") || ends_with_nocase(filename, ".C"))
        format = Format::Cpp;
    else if (ends_with_nocase(filename, ".dae"))
        format = Format::Collada;

    // Prefixes, one after another.
    bool writeNormals = false, writeGrid = !grid.empty(), floatColours = false;
    struct Prefix {
        const char* text;
        int action;  // -1 normals, -2 no grid, -3 float colours, else a Format
    };
    // The order of the entries does not matter: every text ends in a colon, so none of them is the
    // beginning of another.
    static const Prefix prefixes[] = {
        {"norm:", -1},
        {"nogrid:", -2},
        {"cflt:", -3},
        {"ply:", int(Format::PlyLe)},
        {"ply_binary:", int(Format::PlyLe)},
        {"ply_binary_le:", int(Format::PlyLe)},
        {"le:", int(Format::PlyLe)},
        {"ply_binary_be:", int(Format::PlyBe)},
        {"be:", int(Format::PlyBe)},
        {"ply_ascii:", int(Format::PlyAscii)},
        {"ply_asc:", int(Format::PlyAscii)},
        {"ascii:", int(Format::PlyAscii)},
        {"asc:", int(Format::PlyAscii)},
        {"ray:", int(Format::Ray)},
        {"obj:", int(Format::Obj)},
        {"off:", int(Format::Off)},
        {"sm:", int(Format::Sm)},
        {"stl:", int(Format::Stl)},
        {"cc:", int(Format::Cpp)},
        {"dae:", int(Format::Collada)},
    };
    const char* name = filename;
    // The table is scanned from the top after every match until nothing fits.
    // "norm:ply_ascii:out.ply" first asks for normals, then selects ASCII PLY, and leaves
    // "out.ply" as the file name. A format prefix overrides the extension, and the last of several
    // wins.
    for (bool matched = true; matched;) {
        matched = false;
        for (const Prefix& p : prefixes) {
            if (!starts_with_nocase(name, p.text)) continue;
            if (p.action == -1)
                writeNormals = true;
            else if (p.action == -2)
                writeGrid = false;
            else if (p.action == -3)
                floatColours = true;
            else
                format = Format(p.action);
            name += std::strlen(p.text);
            matched = true;
            break;
        }
    }

    OutputFile out;
    // open() has already printed the reason. A name made up of prefixes alone, such as "obj:",
    // ends up here because nothing is left to open.
    if (!out.open(name)) return false;
    const char* shownName = std::strcmp(name, "-") == 0 ? "standard output" : name;
    FILE* f = out.file();

    dprintf("Writing %s... ", shownName);
    bool ok = true;
    try {
        // The writers that return nothing leave ok true; their failures are remembered in the
        // stream's error flag and surface in finish().
        switch (format) {
        case Format::PlyLe: ok = save_ply_binary(this, f, false, writeNormals, writeGrid, floatColours); break;
        case Format::PlyBe: ok = save_ply_binary(this, f, true, writeNormals, writeGrid, floatColours); break;
        case Format::PlyAscii: save_ply_text(this, f, writeNormals, writeGrid, floatColours); break;
        case Format::Ray: save_ray(this, f); break;
        case Format::Obj: ok = save_obj(this, f, writeNormals); break;
        case Format::Off: save_off(this, f); break;
        case Format::Sm: save_sm(this, f); break;
        case Format::Stl: ok = save_stl(this, f); break;
        case Format::Cpp: save_cpp_source(this, f, name, writeNormals, floatColours); break;
        case Format::Collada: save_collada(this, f); break;
        }
    } catch (...) {  // out of memory for a write buffer or the normals
        // The exception is turned into an ordinary failure, so finish() still runs and removes the
        // temporary file.
        ok = false;
    }
    // Every format counts a failed write, flush or close as an error.
    ok = out.finish(ok) && ok;
    // At this point a regular target still has its previous content. A pipe, a device or standard
    // output may already have received part of the data.
    if (!ok) {
        eprintf("Error writing file [%s].\n", shownName);
        return false;
    }
    dprintf("Done.\n");
    return true;
}

bool Mesh::write(const std::string& filename) { return write(filename.c_str()); }

}  // namespace meshkernel
