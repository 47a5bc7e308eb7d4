/*
 * Turns a point cloud with normals into a surface through poissonKitReconstruct, and trims such a
 * surface by per-vertex density values. The in-memory functions work on Mesh objects; the two run
 * functions wrap them with file reading, error lines and a small PLY reader and writer. The link
 * between the two halves is Mesh::values: reconstruction writes it as the "value" property, and
 * trimming refuses a surface without it. Trimming reads in a fixed order, header first, then body,
 * because the header fixes the layout of each record.
 */
#include "Poisson/PoissonEntries.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "KDtree.h"
#include "MeshComponents.h"
#include "MeshRemove.h"
#include "Poisson/PoissonKit.h"

namespace meshkernel {

// ================================================================ in memory

Mesh* poissonReconstruct(const Mesh* cloud, const PoissonOptions& options, std::string* error)
{
    if (!cloud || cloud->vertices.empty()) {
        if (error) *error = "no points";
        return nullptr;
    }
    if (cloud->normals.size() != cloud->vertices.size()) {
        if (error) *error = "the points carry no normals";
        return nullptr;
    }
    if (options.boundary < 1 || options.boundary > 3) {
        if (error) *error = "boundary type must be 1, 2 or 3";
        return nullptr;
    }
    // Held by a unique_ptr until the end, so a failed reconstruction frees the mesh and only a
    // finished one passes to the caller.
    std::unique_ptr<Mesh> out(new Mesh);
    if (!poissonKitReconstruct(cloud->vertices, cloud->normals, options.depth, out.get(), error)) return nullptr;
    // Densities need the final vertices, so they are computed after the kit has filled the mesh.
    if (options.density) poissonDensity(out.get(), cloud);
    return out.release();
}

// Computes log2(width / s) for each vertex, with width the longest side of the cloud's bounding
// box and s the mean distance to the nearest cloud points. With width 8 and s 0.125 the ratio is
// 64 and the density 6; doubling s lowers it by one. Without a cloud the values stay zero, one per
// vertex.
void poissonDensity(Mesh* mesh, const Mesh* cloud)
{
    if (!mesh) return;
    mesh->values.assign(mesh->vertices.size(), 0.0f);
    if (!cloud || cloud->vertices.empty()) return;
    point lo = cloud->vertices[0], hi = lo;
    for (const point& p : cloud->vertices)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    const float width = std::max(hi[0] - lo[0], std::max(hi[1] - lo[1], hi[2] - lo[2]));
    const KDtree tree(cloud->vertices);
    const long n = long(mesh->vertices.size());
#pragma omp parallel
    {
        // One result buffer per thread, reused from vertex to vertex; sharing it would mix the
        // neighbours of different vertices.
        std::vector<const float*> found;
#pragma omp for schedule(dynamic, 1024)
        for (long i = 0; i < n; ++i) {
            const point& v = mesh->vertices[size_t(i)];
            tree.find_k_closest_to_pt(found, 8, &v[0], 0.0f);
            double sum = 0.0;
            for (const float* p : found) sum += std::sqrt(double(dist2(v, point(p[0], p[1], p[2]))));
            // Divides by the number of points really found, so a cloud of fewer than 8 points
            // still gives a true mean.
            const double s = found.empty() ? 0.0 : sum / double(found.size());
            // A vertex lying exactly on its neighbours (s = 0) or a cloud of zero width has no
            // finite logarithm here; 64 stands in as a very high density, which keeps such a
            // vertex above ordinary trim levels.
            mesh->values[size_t(i)] = s > 0.0 && width > 0.0f ? float(std::log2(double(width) / s)) : 64.0f;
        }
    }
}

// Works in four steps: smooth the values, cut the faces along the level, drop small pieces, remove
// unused vertices. The cut builds new arrays beside the mesh and swaps them in at the end, since
// it reads the uncut data throughout. A mesh without vertices is refused as well.
bool trimByDensity(Mesh* mesh, int smooth, float trim, float aRatio)
{
    if (!mesh || mesh->values.size() != mesh->vertices.size() || mesh->vertices.empty()) return false;
    const size_t nv = mesh->vertices.size();
    // Colours are interpolated only when there is one per vertex; otherwise indexing them by
    // vertex would run past their end.
    const bool colours = mesh->colors.size() == nv;

    // Averaging with the neighbours, all vertices at once per round.
    if (smooth > 0) {
        mesh->need_neighbors(true);
        // Each round reads the old values and writes into this second buffer, so the result
        // depends neither on vertex order nor on the number of threads.
        std::vector<float> next(nv);
        for (int round = 0; round < smooth; ++round) {
#pragma omp parallel for schedule(static)
            for (long i = 0; i < long(nv); ++i) {
                double sum = mesh->values[size_t(i)];
                for (const int j : mesh->neighbors[size_t(i)]) sum += mesh->values[size_t(j)];
                // The vertex counts as one of its own neighbours: a value of 6 with neighbours 4
                // and 5 becomes 15 / 3 = 5. A vertex without neighbours keeps its value, as the
                // divisor is then 1.
                next[size_t(i)] = float(sum / double(1 + mesh->neighbors[size_t(i)].size()));
            }
            mesh->values.swap(next);
        }
    }

    // Cut along the level: a face keeps its corners at or above it and gets new
    // corners where an edge crosses it (one new vertex per cut edge).
    std::vector<point> verts = mesh->vertices;
    // The copies keep the old vertices at their indices and take the new ones at the end, from nv
    // on, so uncut corners need no renumbering.
    std::vector<float> vals = mesh->values;
    std::vector<Color> cols = colours ? mesh->colors : std::vector<Color>();
    std::unordered_map<uint64_t, int> cut;
    // Returns the index of the new vertex on edge a-b, creating it on first use. Two faces sharing
    // the edge get the same vertex, which keeps the cut surface connected. Call it only when
    // exactly one end is at or above trim.
    auto crossing = [&](int a, int b) {
        // Smaller index in the high half, larger in the low half, so both directions of an edge
        // give one key: 7-3 and 3-7 both look up (3, 7).
        const uint64_t key = (uint64_t(uint32_t(std::min(a, b))) << 32) | uint32_t(std::max(a, b));
        auto it = cut.find(key);
        if (it != cut.end()) return it->second;
        const float va = mesh->values[size_t(a)], vb = mesh->values[size_t(b)];
        // The ends lie on different sides of the level, so the divisor is not zero. With va = 7,
        // vb = 3 and trim = 5, t is -2 / -4 = 0.5, the middle of the edge.
        const float t = (trim - va) / (vb - va);
        const int idx = int(verts.size());
        verts.push_back(mesh->vertices[size_t(a)] + t * (mesh->vertices[size_t(b)] - mesh->vertices[size_t(a)]));
        // Stored as trim itself rather than interpolated, so rounding cannot put a cut vertex off
        // the level.
        vals.push_back(trim);
        if (colours) {
            const Color& ca = mesh->colors[size_t(a)];
            const Color& cb = mesh->colors[size_t(b)];
            cols.push_back(Color(ca[0] + t * (cb[0] - ca[0]), ca[1] + t * (cb[1] - ca[1]), ca[2] + t * (cb[2] - ca[2])));
        }
        cut.emplace(key, idx);
        return idx;
    };
    std::vector<Mesh::Face> faces;
    faces.reserve(mesh->faces.size());
    for (const Mesh::Face& f : mesh->faces) {
        // Faces with an index outside the old vertices are left out before anything is looked up
        // through them.
        if (f[0] < 0 || f[1] < 0 || f[2] < 0 || size_t(f[0]) >= nv || size_t(f[1]) >= nv || size_t(f[2]) >= nv)
            continue;
        // The polygon of the face's part at or above the level, corner order kept.
        int poly[4], m = 0;
        for (int k = 0; k < 3; ++k) {
            const int a = f[k], b = f[(k + 1) % 3];
            const bool ina = mesh->values[size_t(a)] >= trim, inb = mesh->values[size_t(b)] >= trim;
            if (ina) poly[m++] = a;
            if (ina != inb) poly[m++] = crossing(a, b);
        }
        if (m >= 3) faces.push_back(Mesh::Face(poly[0], poly[1], poly[2]));
        // A four-sided part is split along its diagonal from poly[0]; both triangles keep the
        // orientation of the original face.
        if (m == 4) faces.push_back(Mesh::Face(poly[0], poly[2], poly[3]));
    }
    mesh->vertices.swap(verts);
    mesh->values.swap(vals);
    if (colours) mesh->colors.swap(cols);
    mesh->faces.swap(faces);
    // The cut may have added vertices, so the old normals no longer pair up with them; the steps
    // below must also see the new faces, not data derived from the old ones.
    mesh->normals.clear();
    mesh->removeAdditionalTopologicalData();
    mesh->invalidate();

    // Islands: connected pieces below the area share.
    if (!mesh->faces.empty() && aRatio > 0.0f) {
        std::vector<int> comps, sizes;
        find_comps(mesh, comps, sizes, false);
        std::vector<double> area(sizes.size(), 0.0);
        double total = 0.0;
        for (size_t f = 0; f < mesh->faces.size(); ++f) {
            // A face without a component number adds nothing to the total, and the test below
            // never drops it.
            if (comps[f] < 0) continue;
            const double a = mesh->area(int(f));
            area[size_t(comps[f])] += a;
            total += a;
        }
        // Pieces are measured against the area left after the cut, not the area before it. With a
        // total of 200 and aRatio 0.01, pieces under 2 go and one of exactly 2 stays.
        std::vector<bool> drop(mesh->faces.size(), false);
        for (size_t f = 0; f < mesh->faces.size(); ++f)
            drop[f] = comps[f] >= 0 && area[size_t(comps[f])] < double(aRatio) * total;
        remove_faces(mesh, drop);
    }
    // The values stay with their vertices through the removal.
    remove_unused_vertices(mesh);
    return true;
}

// ================================================================ PLY files

namespace {

enum class PlyFormat { Ascii, BinaryLe, BinaryBe };

struct PlyProperty {
    std::string name;
    int type = 0;       // size in bytes of the scalar (or of a list's items)
    bool isFloat = false;
    bool isSigned = false;
    bool list = false;
    int countType = 0;  // size of a list's count
    bool countSigned = false;
};

struct PlyElement {
    std::string name;
    long long count = 0;
    std::vector<PlyProperty> props;
};

struct PlyHeader {
    PlyFormat format = PlyFormat::Ascii;
    std::vector<PlyElement> elements;
};

// Looks the word up under both PLY spellings, such as "uchar" and "uint8". The outputs are written
// only on a match. Integer types have size 1, 2 or 4, which readScalar relies on.
bool scalarType(const char* word, int& size, bool& isFloat, bool& isSigned)
{
    struct T {
        const char* a;
        const char* b;
        int size;
        bool f, s;
    };
    static const T types[] = {{"char", "int8", 1, false, true},     {"uchar", "uint8", 1, false, false},
                              {"short", "int16", 2, false, true},   {"ushort", "uint16", 2, false, false},
                              {"int", "int32", 4, false, true},     {"uint", "uint32", 4, false, false},
                              {"float", "float32", 4, true, true},  {"double", "float64", 8, true, true}};
    for (const T& t : types)
        if (!std::strcmp(word, t.a) || !std::strcmp(word, t.b)) {
            size = t.size;
            isFloat = t.f;
            isSigned = t.s;
            return true;
        }
    return false;
}

// Reads one header line and strips its ending, so files with CR LF compare equal too. A line that
// fills the buffer without a newline is refused; otherwise its rest would be taken for the next
// line.
bool readLine(FILE* f, char* line, size_t size)
{
    if (!std::fgets(line, int(size), f)) return false;
    const size_t len = std::strlen(line);
    if (len + 1 >= size && line[len - 1] != '\n') return false;  // over-long line
    line[std::strcspn(line, "\r\n")] = '\0';
    return true;
}

// Parses line by line up to "end_header" and leaves the file at the first byte of the body, where
// readBody goes on. A format line is required, unknown keywords are refused, and 10000 lines
// without an end give up.
bool readHeader(FILE* f, PlyHeader& h)
{
    char line[1024];
    if (!readLine(f, line, sizeof line) || std::strcmp(line, "ply") != 0) return false;
    bool haveFormat = false;
    for (int lines = 0; lines < 10000; ++lines) {
        if (!readLine(f, line, sizeof line)) return false;
        // Each word buffer has 64 bytes to match the %63s limit plus the terminator.
        char a[64] = {0}, b[64] = {0}, c[64] = {0}, d[64] = {0};
        const int n = std::sscanf(line, "%63s %63s %63s %63s", a, b, c, d);
        if (n <= 0) continue;
        if (!std::strcmp(a, "end_header")) return haveFormat;
        if (!std::strcmp(a, "comment") || !std::strcmp(a, "obj_info")) continue;
        if (!std::strcmp(a, "format")) {
            if (n < 2) return false;
            if (!std::strcmp(b, "ascii"))
                h.format = PlyFormat::Ascii;
            else if (!std::strcmp(b, "binary_little_endian"))
                h.format = PlyFormat::BinaryLe;
            else if (!std::strcmp(b, "binary_big_endian"))
                h.format = PlyFormat::BinaryBe;
            else
                return false;
            haveFormat = true;
        } else if (!std::strcmp(a, "element")) {
            char* end = nullptr;
            const long long count = n >= 3 ? std::strtoll(c, &end, 10) : -1;
            // The count must be a whole non-negative number: "12x" leaves *end at 'x' and is
            // refused.
            if (n < 3 || !end || *end || count < 0) return false;
            h.elements.push_back({b, count, {}});
        } else if (!std::strcmp(a, "property")) {
            // A property belongs to the latest element line, so one that comes before any element
            // has no owner.
            if (h.elements.empty()) return false;
            PlyProperty p;
            if (!std::strcmp(b, "list")) {
                bool cf = false;
                // A list's count must have an integer type; cf reports a floating one, which is
                // refused.
                if (n < 4 || !scalarType(c, p.countType, cf, p.countSigned) || cf) return false;
                // "property list <count type> <item type> <name>"
                char e[64] = {0};
                // The name of a list is the fifth word, beyond the four scanned above, so the line
                // is scanned again past its first three.
                if (std::sscanf(line, "%*s %*s %*s %63s %63s", d, e) != 2) return false;
                if (!scalarType(d, p.type, p.isFloat, p.isSigned)) return false;
                p.list = true;
                p.name = e;
            } else {
                if (n < 3 || !scalarType(b, p.type, p.isFloat, p.isSigned)) return false;
                p.name = c;
            }
            h.elements.back().props.push_back(p);
        } else {
            return false;
        }
    }
    return false;
}

// Reads one scalar of the given kind as a double.
bool readScalar(FILE* f, PlyFormat fmt, int size, bool isFloat, bool isSigned, double& v)
{
    // Text values are separated by any whitespace, so line breaks do not matter here, and the
    // declared size is ignored. "nan" and "inf" parse as numbers but are refused.
    if (fmt == PlyFormat::Ascii) return std::fscanf(f, "%lf", &v) == 1 && std::isfinite(v);
    unsigned char b[8];
    if (std::fread(b, 1, size_t(size), f) != size_t(size)) return false;
    // True when file and machine differ in byte order: a big-endian file on a little-endian
    // machine, or the reverse.
    const bool swap = (fmt == PlyFormat::BinaryBe) == (std::endian::native == std::endian::little);
    if (swap) std::reverse(b, b + size);
    if (isFloat) {
        if (size == 4) {
            float x;
            std::memcpy(&x, b, 4);
            v = x;
        } else {
            std::memcpy(&v, b, 8);
        }
        return true;
    }
    switch (size) {
        // The same byte 0xFF gives -1 as a signed value and 255 as an unsigned one; the wider
        // cases work likewise.
        case 1: v = isSigned ? double(int8_t(b[0])) : double(b[0]); return true;
        case 2: {
            uint16_t x;
            std::memcpy(&x, b, 2);
            v = isSigned ? double(int16_t(x)) : double(x);
            return true;
        }
        default: {
            uint32_t x;
            std::memcpy(&x, b, 4);
            v = isSigned ? double(int32_t(x)) : double(x);
            return true;
        }
    }
}

// Uses ftello rather than the descriptor's offset, because stdio reads ahead into its buffer. Any
// failure gives 0, which makes readBody refuse every element that has records.
long long bytesLeft(FILE* f)
{
    struct stat st;
    const int fd = fileno(f);
    if (fd < 0 || fstat(fd, &st) != 0) return 0;
    const off_t pos = ftello(f);
    return pos >= 0 && st.st_size > pos ? (long long)(st.st_size - pos) : 0;
}

struct TrimInput {
    Mesh mesh;
    bool hasValue = false;
    bool hasColour = false;
};

// Reads the body into `in` after a header: x, y, z, value and colours of the
// vertices, triangles of the faces (polygons fanned). False on a short or
// malformed body.
bool readBody(FILE* f, const PlyHeader& h, TrimInput& in)
{
    // Elements are read in header order, and those of no interest are read through as well, since
    // the next element starts only where they end.
    for (const PlyElement& el : h.elements) {
        // Every record needs at least one byte: a count beyond the file is a lie.
        if (el.count > bytesLeft(f)) return false;
        const bool vertex = el.name == "vertex", face = el.name == "face";
        // Positions of the wanted properties within a record; -1 means absent.
        int ix = -1, iy = -1, iz = -1, iv = -1, ir = -1, ig = -1, ib = -1;
        for (size_t k = 0; k < el.props.size(); ++k) {
            const std::string& n = el.props[k].name;
            if (el.props[k].list) continue;
            if (n == "x") ix = int(k);
            if (n == "y") iy = int(k);
            if (n == "z") iz = int(k);
            if (n == "value") iv = int(k);
            if (n == "red" || n == "r") ir = int(k);
            if (n == "green" || n == "g") ig = int(k);
            if (n == "blue" || n == "b") ib = int(k);
        }
        std::vector<double> vals(el.props.size(), 0.0);
        std::vector<int> poly;
        for (long long r = 0; r < el.count; ++r) {
            poly.clear();
            for (size_t k = 0; k < el.props.size(); ++k) {
                const PlyProperty& p = el.props[k];
                if (!p.list) {
                    if (!readScalar(f, h.format, p.type, p.isFloat, p.isSigned, vals[k])) return false;
                    continue;
                }
                double cnt = 0.0;
                // The limit of 1024 items stops a damaged count from driving a huge loop; a
                // negative signed count is refused too.
                if (!readScalar(f, h.format, p.countType, false, p.countSigned, cnt) || cnt < 0 || cnt > 1024)
                    return false;
                for (int j = 0; j < int(cnt); ++j) {
                    double x = 0.0;
                    if (!readScalar(f, h.format, p.type, p.isFloat, p.isSigned, x)) return false;
                    if (face && (p.name == "vertex_indices" || p.name == "vertex_index")) poly.push_back(int(x));
                }
            }
            if (vertex) {
                if (ix < 0 || iy < 0 || iz < 0) return false;
                in.mesh.vertices.push_back(point(float(vals[size_t(ix)]), float(vals[size_t(iy)]), float(vals[size_t(iz)])));
                if (iv >= 0) in.mesh.values.push_back(float(vals[size_t(iv)]));
                if (ir >= 0 && ig >= 0 && ib >= 0) {
                    // Integer colours are scaled from 0-255 to 0-1, so 255 becomes 1; floating
                    // ones are taken as they are. The type of red decides for all three channels.
                    const bool bytes = !el.props[size_t(ir)].isFloat;
                    const float s = bytes ? 1.0f / 255.0f : 1.0f;
                    in.mesh.colors.push_back(
                        Color(float(vals[size_t(ir)]) * s, float(vals[size_t(ig)]) * s, float(vals[size_t(ib)]) * s));
                }
            } else if (face) {
                // Fans around the first corner: 4 7 9 2 gives (4, 7, 9) and (4, 9, 2). Fewer than
                // three corners give no face.
                for (size_t j = 2; j < poly.size(); ++j) in.mesh.faces.push_back(Mesh::Face(poly[0], poly[j - 1], poly[j]));
            }
        }
    }
    // Indices are checked only after all elements are read, because a file may list its faces
    // before its vertices.
    const int nv = int(in.mesh.vertices.size());
    for (const Mesh::Face& fc : in.mesh.faces)
        if (fc[0] < 0 || fc[1] < 0 || fc[2] < 0 || fc[0] >= nv || fc[1] >= nv || fc[2] >= nv) return false;
    return true;
}

// Binary little-endian PLY: positions, the values when the mesh has one per
// vertex, colours as bytes when asked, triangles.
bool writePly(const std::string& path, const Mesh& m, bool values, bool colours)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "ply\nformat binary_little_endian 1.0\nelement vertex %zu\n", m.vertices.size());
    std::fprintf(f, "property float x\nproperty float y\nproperty float z\n");
    if (values) std::fprintf(f, "property float value\n");
    if (colours) std::fprintf(f, "property uchar red\nproperty uchar green\nproperty uchar blue\n");
    std::fprintf(f, "element face %zu\nproperty list uchar int vertex_indices\nend_header\n", m.faces.size());
    // Copies the float's bytes and reverses them on a big-endian machine, so the file is
    // little-endian everywhere, as its header says.
    auto putFloat = [&](float x) {
        unsigned char b[4];
        std::memcpy(b, &x, 4);
        if (std::endian::native == std::endian::big) std::reverse(b, b + 4);
        std::fwrite(b, 1, 4, f);
    };
    auto putInt = [&](int x) {
        unsigned char b[4];
        std::memcpy(b, &x, 4);
        if (std::endian::native == std::endian::big) std::reverse(b, b + 4);
        std::fwrite(b, 1, 4, f);
    };
    // The order of the writes must match the property order in the header: position, value,
    // colour. With values or colours set, the mesh must hold one per vertex.
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        for (int k = 0; k < 3; ++k) putFloat(m.vertices[i][k]);
        if (values) putFloat(m.values[i]);
        if (colours)
            for (int k = 0; k < 3; ++k) {
                const float c = std::clamp(m.colors[i][k], 0.0f, 1.0f);
                // Clamped before the conversion, since a value outside 0-1 would not fit a byte;
                // 0.5 becomes 127.5 and rounds to 128.
                const unsigned char b = (unsigned char)std::lround(c * 255.0f);
                std::fwrite(&b, 1, 1, f);
            }
    }
    for (const Mesh::Face& fc : m.faces) {
        const unsigned char three = 3;
        std::fwrite(&three, 1, 1, f);
        for (int k = 0; k < 3; ++k) putInt(fc[k]);
    }
    const bool ok = std::ferror(f) == 0;
    // fclose comes first so that the file is closed even after a write error, and its own result
    // counts because the last buffered bytes are written there.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

bool runPoissonReconstruction(const std::string& in, const std::string& out, int depth, bool density, int bType)
{
    PoissonOptions options;
    // Any other type keeps the default from PoissonOptions, so the range check in
    // poissonReconstruct cannot fail from here.
    if (bType >= 1 && bType <= 3) options.boundary = bType;
    options.depth = depth;
    options.density = density;
    std::unique_ptr<Mesh> cloud(in.empty() ? nullptr : Mesh::read(in));
    if (!cloud) {
        std::fprintf(stderr, "[ERROR] Failed to read points: %s\n", in.c_str());
        return false;
    }
    std::string error;
    std::unique_ptr<Mesh> surface(poissonReconstruct(cloud.get(), options, &error));
    if (!surface) {
        std::fprintf(stderr, "[ERROR] Poisson reconstruction of %s failed: %s\n", in.c_str(), error.c_str());
        return false;
    }
    if (!writePly(out, *surface, density, false)) {
        std::fprintf(stderr, "[ERROR] Failed to write: %s\n", out.c_str());
        return false;
    }
    return true;
}

int runSurfaceTrimmer(const std::string& in, const std::string& out, int smooth, float trim, float aRatio)
{
    FILE* f = std::fopen(in.c_str(), "rb");
    PlyHeader header;
    // A file that did not open goes the same way as a bad header; only an open one is closed.
    if (!f || !readHeader(f, header)) {
        if (f) std::fclose(f);
        std::fprintf(stderr, "[ERROR] Failed to read ply header: %s\n", in.c_str());
        return 0;
    }
    // The header alone tells whether there is a value, so a surface without one is refused before
    // its body is read.
    bool hasValue = false, r = false, g = false, b = false;
    for (const PlyElement& el : header.elements) {
        if (el.name != "vertex") continue;
        for (const PlyProperty& p : el.props) {
            hasValue = hasValue || p.name == "value";
            r = r || p.name == "red" || p.name == "r";
            g = g || p.name == "green" || p.name == "g";
            b = b || p.name == "blue" || p.name == "b";
        }
    }
    if (!hasValue) {
        std::fclose(f);
        return 0;
    }
    TrimInput input;
    const bool body = readBody(f, header, input);
    // Closed before the output is opened; everything needed is in memory by now.
    std::fclose(f);
    // The counts can differ although the header named a value: readBody ignores list properties,
    // so a list called "value" yields none.
    if (!body || input.mesh.values.size() != input.mesh.vertices.size()) {
        std::fprintf(stderr, "[ERROR] Failed to read ply body: %s\n", in.c_str());
        return 0;
    }
    // Colours are written only with all three channels present and one colour per vertex.
    const bool colours = r && g && b && input.mesh.colors.size() == input.mesh.vertices.size();
    if (!colours) input.mesh.colors.clear();
    trimByDensity(&input.mesh, smooth, trim, aRatio);
    if (!writePly(out, input.mesh, true, colours)) {
        std::fprintf(stderr, "[ERROR] Failed to write: %s\n", out.c_str());
        return 0;
    }
    return 1;
}

}  // namespace meshkernel
