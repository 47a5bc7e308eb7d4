// Object3D: the vertex, triangle, selection and edge buffers built from the mesh.
//
// Everything here fills the CPU copies of the buffers (GpuBuffer); the first draw
// after a change uploads them. The bulk passes are parallel and linear in the mesh
// size: compactions (selected faces, unselected points, edge lists, corner copies)
// count per chunk, take a prefix sum and fill each chunk in place, so their output
// keeps the order a sequential pass would give.
#include <QDebug>
#include <QImage>
#include <QString>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <omp.h>

#include "Object3D.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

// Crease threshold the geometry always splits at (25 degrees).
constexpr float kCreaseSplitAngle = 0.436332f;

// Gives one chunk per started 4096 elements, capped at four per thread so that uneven chunks can
// still balance. With 8 threads, n = 10000 gives 10000 / 4096 + 1 = 3 chunks, and n = 1000000 is
// capped at 32. The result is at least 1 even for n = 0, so the offset tables have a first and a
// last entry.
int chunkCount(size_t n)
{
    const size_t threads = size_t(std::max(1, omp_get_max_threads()));
    return int(std::max<size_t>(1, std::min(n / 4096 + 1, threads * 4)));
}

// Chunk c ends where chunk c + 1 begins, and chunkBegin(n, chunks, chunks) is n, so the chunks
// cover [0, n) without gaps or overlap. For n = 10 and 3 chunks the bounds are 0, 3, 6, 10. The
// counting and the filling pass must use the same chunk count, or the offsets don't fit the
// ranges.
inline size_t chunkBegin(size_t n, int chunks, int c)
{
    return n * size_t(c) / size_t(chunks);
}

// Where each of the chunks starts in a compacted output: offsets[c] is the number
// of positions i < chunkBegin(n, chunks, c) where pred(i) holds (offsets[chunks]:
// all of them). Counts per chunk in parallel, then takes the prefix sum.
template <class Pred>
std::vector<size_t> chunkOffsets(size_t n, int chunks, const Pred& pred)
{
    // The count of chunk c goes to entry c + 1 and entry 0 stays 0, so the running sum can be
    // taken in place. Counts 2, 0, 3 become offsets 0, 2, 2, 5.
    std::vector<size_t> offsets(size_t(chunks) + 1, 0);
#pragma omp parallel for schedule(static)
    for (int c = 0; c < chunks; ++c) {
        size_t k = 0;
        for (size_t i = chunkBegin(n, chunks, c), e = chunkBegin(n, chunks, c + 1); i < e; ++i)
            if (pred(i)) ++k;
        // Each chunk counts in a local variable and writes its own entry once, so the threads need
        // no locking here.
        offsets[size_t(c) + 1] = k;
    }
    for (int c = 0; c < chunks; ++c) offsets[size_t(c) + 1] += offsets[size_t(c)];
    return offsets;
}

// The CPU copy of a buffer resized for new contents. Its storage is reused, so
// a rebuild of the same size touches no fresh memory (page faults and zero
// filling are most of the cost of a large rebuild). Call markDirty() after filling.
std::vector<uint8_t>& reuse(GpuBuffer& buffer, size_t bytes)
{
    std::vector<uint8_t>& d = buffer.mutableData();
    // The bytes kept from the earlier contents are not cleared, so the caller has to write the
    // whole range it asked for.
    d.resize(bytes);
    return d;
}

// Stable parallel compaction: for every i in [0, n) with keep(i), in increasing i,
// put(i, dst) writes `width` 32-bit indices into dst. The buffer's CPU copy is
// replaced; returns the number of indices written.
template <class Keep, class Put>
int32_t compactInto(GpuBuffer& buffer, size_t n, int width, Keep keep, Put put)
{
    // keep runs twice for each i, once to count and once to fill, so it must give the same answer
    // both times and be callable from several threads. Otherwise a chunk would write past its
    // share of the output.
    const int chunks = chunkCount(n);
    const std::vector<size_t> offsets = chunkOffsets(n, chunks, keep);
    const size_t total = offsets[size_t(chunks)] * size_t(width);
    std::vector<uint8_t>& bytes = reuse(buffer, total * sizeof(uint32_t));
    uint32_t* out = reinterpret_cast<uint32_t*>(bytes.data());
#pragma omp parallel for schedule(static)
    for (int c = 0; c < chunks; ++c) {
        // Offsets count kept elements, not indices, hence the factor width. With offsets 0, 2, 2,
        // 5 and width 3, chunk 2 starts writing at index 6.
        uint32_t* dst = out + offsets[size_t(c)] * size_t(width);
        for (size_t i = chunkBegin(n, chunks, c), e = chunkBegin(n, chunks, c + 1); i < e; ++i)
            if (keep(i)) {
                put(i, dst);
                dst += width;
            }
    }
    buffer.markDirty();
    // The result counts indices, as the index count members expect: 5 kept triangles return 15.
    return int32_t(total);
}

// Exclusive prefix numbering of the positions where flag(i) holds: out[i] is the
// number of flagged positions before i. Returns the total.
template <class Flag>
size_t prefixNumbering(size_t n, Flag flag, std::vector<int32_t>& out)
{
    // Unflagged positions get a number too, the one the next flagged position will have, so a
    // caller must test the flag before using it. Flags 0, 1, 1, 0, 1 give 0, 0, 1, 2, 2 and the
    // total 3.
    out.assign(n, 0);
    const int chunks = chunkCount(n);
    const std::vector<size_t> offsets = chunkOffsets(n, chunks, flag);
#pragma omp parallel for schedule(static)
    for (int c = 0; c < chunks; ++c) {
        // Numbering resumes from the flagged count of the earlier chunks, which makes the result
        // independent of the number of chunks.
        size_t k = offsets[size_t(c)];
        for (size_t i = chunkBegin(n, chunks, c), e = chunkBegin(n, chunks, c + 1); i < e; ++i) {
            out[i] = int32_t(k);
            if (flag(i)) ++k;
        }
    }
    return offsets[size_t(chunks)];
}

// First corner (3 f + k, in face order) of every vertex whose state is not 0;
// -1 for the others and for vertices no face uses.
std::vector<int32_t> firstCorners(const Mesh* m, const std::vector<int>& states)
{
    const size_t nv = m->vertices.size();
    const ptrdiff_t nf = ptrdiff_t(m->faces.size());
    std::unique_ptr<std::atomic<int32_t>[]> first(new std::atomic<int32_t>[nv]);
#pragma omp parallel for schedule(static)
    // INT32_MAX means that no corner has been seen yet. It is larger than the corner numbers it is
    // compared with, so the first real corner replaces it.
    for (ptrdiff_t v = 0; v < ptrdiff_t(nv); ++v) first[size_t(v)].store(INT32_MAX, std::memory_order_relaxed);
#pragma omp parallel for schedule(static)
    for (ptrdiff_t f = 0; f < nf; ++f)
        for (int k = 0; k < 3; ++k) {
            const int v = m->faces[size_t(f)][k];
            if (states[size_t(v)] == 0) continue;
            const int32_t corner = int32_t(3 * f + k);
            std::atomic<int32_t>& slot = first[size_t(v)];
            int32_t cur = slot.load(std::memory_order_relaxed);
            // An atomic minimum: a failed exchange reloads cur with the stored value, and the loop
            // ends once that value is no larger than corner. The smallest corner therefore wins
            // whatever the thread timing. Relaxed order is enough because only the number itself
            // matters and the parallel loop ends with a barrier before the results are read.
            while (corner < cur && !slot.compare_exchange_weak(cur, corner, std::memory_order_relaxed)) {
            }
        }
    std::vector<int32_t> out(nv);
#pragma omp parallel for schedule(static)
    for (ptrdiff_t v = 0; v < ptrdiff_t(nv); ++v) {
        const int32_t c = first[size_t(v)].load(std::memory_order_relaxed);
        out[size_t(v)] = c == INT32_MAX ? -1 : c;
    }
    return out;
}

// Per vertex, the GPU vertices copying it (copyOf[j] is the mesh vertex of copy
// base + j), each list in increasing order.
void buildCopyLists(size_t nv, const std::vector<int32_t>& copyOf, int32_t base,
                    std::vector<std::vector<int32_t>>& lists)
{
    // Without copies the outer vector stays empty instead of holding nv empty lists, so its size
    // must be checked before it is indexed by vertex. Example: base 100 and copyOf 7, 3, 7 give
    // list 7 the entries 100, 102 and list 3 the entry 101.
    lists.clear();
    if (copyOf.empty()) return;
    lists.resize(nv);
    std::unique_ptr<std::atomic<int32_t>[]> counts(new std::atomic<int32_t>[nv]);
#pragma omp parallel for schedule(static)
    for (ptrdiff_t v = 0; v < ptrdiff_t(nv); ++v) counts[size_t(v)].store(0, std::memory_order_relaxed);
    const ptrdiff_t nc = ptrdiff_t(copyOf.size());
#pragma omp parallel for schedule(static)
    for (ptrdiff_t j = 0; j < nc; ++j) counts[size_t(copyOf[size_t(j)])].fetch_add(1, std::memory_order_relaxed);
#pragma omp parallel for schedule(static)
    for (ptrdiff_t v = 0; v < ptrdiff_t(nv); ++v) {
        const int32_t k = counts[size_t(v)].load(std::memory_order_relaxed);
        // Each list gets its final size before the fill pass, because several threads write into
        // the same list there and it must not reallocate.
        if (k) lists[size_t(v)].resize(size_t(k));
        // The counter goes back to 0 because the fill pass uses it again as the write position of
        // the list.
        counts[size_t(v)].store(0, std::memory_order_relaxed);
    }
#pragma omp parallel for schedule(static)
    for (ptrdiff_t j = 0; j < nc; ++j) {
        const size_t v = size_t(copyOf[size_t(j)]);
        // fetch_add hands each copy its own position in the list, so no two threads write the same
        // element. Which copy gets which position depends on timing, and the sort below restores
        // the increasing order.
        const int32_t at = counts[v].fetch_add(1, std::memory_order_relaxed);
        lists[v][size_t(at)] = base + int32_t(j);
    }
#pragma omp parallel for schedule(dynamic, 1024)
    for (ptrdiff_t v = 0; v < ptrdiff_t(nv); ++v)
        if (lists[size_t(v)].size() > 1) std::sort(lists[size_t(v)].begin(), lists[size_t(v)].end());
}

// States 1 for both vertices of every edge whose dihedral angle exceeds angle
// (the angle between the unit normals of the faces across it, as
// Mesh::fastdiedral measures it, with each face normal computed once). Needs
// the mesh's across-edge table.
void markSharpVertices(const Mesh* m, float angle, std::vector<int>& states)
{
    const ptrdiff_t nf = ptrdiff_t(m->faces.size());
    std::vector<point> fn(static_cast<size_t>(nf));
#pragma omp parallel for schedule(static)
    // The normals are complete before the next loop starts, since that loop reads the normals of
    // neighbouring faces handled by other threads.
    for (ptrdiff_t f = 0; f < nf; ++f) fn[size_t(f)] = m->trinorm(int(f));
#pragma omp parallel for schedule(static)
    for (ptrdiff_t f = 0; f < nf; ++f)
        for (int e = 0; e < 3; ++e) {
            const int g = m->across_edge[size_t(f)][e];
            // A negative entry means there is no face across the edge, so a border edge alone does
            // not mark its vertices.
            if (g < 0 || g >= nf) continue;
            const point& na = fn[size_t(f)];
            const point& nb = fn[size_t(g)];
            // The cross product length and the dot product are the sine and cosine of the angle
            // for unit normals, so atan2f gives 0 to pi without the range trouble of acos. Normals
            // (1, 0, 0) and (0, 1, 0) give atan2f(1, 0) = 1.57, well over a threshold of 0.436.
            if (atan2f(len(cross(na, nb)), dot(na, nb)) > angle) {
                const Mesh::Face& fc = m->faces[size_t(f)];
                // Edge e lies opposite corner e, so its ends are the other two corners: for e = 2
                // these are corners 0 and 1. Faces around a vertex may be processed by different
                // threads and store to the same state, which is why the store is atomic.
                std::atomic_ref<int>(states[size_t(fc[(e + 1) % 3])]).store(1, std::memory_order_relaxed);
                std::atomic_ref<int>(states[size_t(fc[(e + 2) % 3])]).store(1, std::memory_order_relaxed);
            }
        }
}

// Unit normal of the triangle p0 p1 p2, (1, 0, 0) when it has no area.
inline point unitTriangleNormal(const point& p0, const point& p1, const point& p2)
{
    // The vertex order sets the side the normal points to. The test for exactly zero length below
    // avoids a division that would put NaN into the normals.
    point n = cross(p1 - p0, p2 - p0);
    const float l = len(n);
    if (l == 0.0f) return point(1.0f, 0.0f, 0.0f);
    return n / l;
}

// Selected-face bytes (1 per face) of the mesh's face selection and their number.
size_t faceSelection(const Mesh* m, std::vector<uint8_t>& sel)
{
    const size_t nf = m->faces.size();
    sel.assign(nf, 0);
    // The selection may be shorter than the face list, even empty; faces beyond its end count as
    // unselected, and surplus entries are ignored.
    const size_t ns = std::min(nf, m->selectionFaces.size());
    if (ns == 0) return 0;
    size_t count = 0;
#pragma omp parallel for schedule(static) reduction(+ : count)
    for (ptrdiff_t f = 0; f < ptrdiff_t(ns); ++f)
        if (m->selectionFaces[size_t(f)]) {
            sel[size_t(f)] = 1;
            ++count;
        }
    return count;
}

}  // namespace

// ---------------------------------------------------------------- vertex writing

int Object3D::vertexSize(int format)
{
    // Sizes are in bytes: 9, 8 or 6 floats of 4 bytes. They serve as the stride between vertices,
    // so they must match the number of floats writeVertex copies for the same format.
    switch (format) {
    case VF_VNC:
    case VF_VNCT:
        return 36;
    case VF_VNT:
        return 32;
    default:
        return 24;
    }
}

// Assembles one vertex as floats in a local array, position first, then normal, then what the
// format adds, and copies it out as bytes. The caller supplies the normal because it may be a face
// normal rather than the one stored in the mesh.
void Object3D::writeVertex(int format, uint8_t* out, const Mesh* m, int v, const Vec3& normal, bool hasColors,
                           bool showingColors, bool hasTexture, bool showingTexture)
{
    float f[9];
    const point& p = m->vertices[size_t(v)];
    f[0] = p[0];
    f[1] = p[1];
    f[2] = p[2];
    f[3] = normal[0];
    f[4] = normal[1];
    f[5] = normal[2];
    // Colours and texture coordinates may be fewer than the vertices; a vertex without an entry
    // gets the default of its format instead of a read past the array.
    const bool colourOk = size_t(v) < m->colors.size();
    const bool texOk = size_t(v) < m->texcoords.size();
    int nf = 6;
    switch (format) {
    case VF_VNC: {
        // White is the default here, whereas VF_VNCT falls back to zeros.
        const point c = (hasColors && colourOk) ? point(m->colors[size_t(v)]) : point(1.0f, 1.0f, 1.0f);
        f[6] = c[0];
        f[7] = c[1];
        f[8] = c[2];
        nf = 9;
        break;
    }
    case VF_VNT:
        f[6] = texOk ? m->texcoords[size_t(v)][0] : 0.0f;
        f[7] = texOk ? m->texcoords[size_t(v)][1] : 0.0f;
        nf = 8;
        break;
    case VF_VNCT:
        // This format has one group of three floats for either colour or texture coordinates. The
        // texture part is written last, so it replaces the colour when both are shown.
        f[6] = f[7] = f[8] = 0.0f;
        if (hasColors && showingColors && colourOk) {
            const point& c = m->colors[size_t(v)];
            f[6] = c[0];
            f[7] = c[1];
            f[8] = c[2];
        }
        if (hasTexture && showingTexture && texOk) {
            f[6] = m->texcoords[size_t(v)][0];
            f[7] = m->texcoords[size_t(v)][1];
            f[8] = 0.0f;
        }
        nf = 9;
        break;
    default:
        break;
    }
    std::memcpy(out, f, size_t(nf) * sizeof(float));
}

// Slot i receives mesh vertex i, so out must hold vertexSize(format) bytes for each vertex of the
// mesh.
void Object3D::fillVertexData(int format, uint8_t* out, const Mesh* m, bool hasColors, bool showingColors,
                              bool hasTexture, bool showingTexture)
{
    const ptrdiff_t nv = ptrdiff_t(m->vertices.size());
    const size_t vs = size_t(vertexSize(format));
    // Normals are used only when there is exactly one per vertex; otherwise zero normals are
    // written.
    const bool withNormals = m->normals.size() == m->vertices.size();
#pragma omp parallel for schedule(static)
    for (ptrdiff_t i = 0; i < nv; ++i)
        writeVertex(format, out + size_t(i) * vs, m, int(i), withNormals ? m->normals[size_t(i)] : point(0, 0, 0),
                    hasColors, showingColors, hasTexture, showingTexture);
}

// Unlike fillVertexData, slot k receives the mesh vertex named by verts[k].index, with the normal
// stored in that entry. Several slots can thus repeat one vertex with different normals. The index
// test is written as a negated comparison so that NaN is skipped along with negative values.
void Object3D::fillVertexData2(int format, uint8_t* out, const Mesh* m, const std::vector<GpuVertex>& verts,
                               bool hasColors, bool showingColors, bool hasTexture, bool showingTexture)
{
    const ptrdiff_t n = ptrdiff_t(verts.size());
    const size_t vs = size_t(vertexSize(format));
#pragma omp parallel for schedule(static)
    for (ptrdiff_t k = 0; k < n; ++k) {
        const GpuVertex& g = verts[size_t(k)];
        // Indices are exact as floats below 2^24 vertices; never read past the mesh.
        if (!(g.index >= 0.0f) || size_t(g.index) >= m->vertices.size()) continue;
        writeVertex(format, out + size_t(k) * vs, m, int(g.index), g.normal, hasColors, showingColors, hasTexture,
                    showingTexture);
    }
}

// ---------------------------------------------------------------- texture

void Object3D::prepareTexture(int format)
{
    // The old texture goes at the next upload; the image of the new one is
    // loaded now, the GL texture is made at the next draw.
    texturePending = true;
    // The image stays null when the format has no texture coordinates or the file can't be read.
    textureImage = QImage();
    if ((format == VF_VNT || format == VF_VNCT) && hasTexture && mesh) {
        QImage img(QString::fromUtf8(mesh->textureFile.c_str()));
        // The vertical flip is needed because QImage stores the top row first while OpenGL places
        // the texture origin at the bottom.
        if (!img.isNull()) textureImage = img.mirrored(false, true);
    }
}

// ---------------------------------------------------------------- geometry

void Object3D::initGeometry(bool rebuild)
{
    if (!mesh) return;
    // Colour or texture data is added only when exactly one of the two is shown; with both or
    // neither the format stays VF_VN.
    int format = VF_VN;
    if (showingColors && !showingTexture)
        format = VF_VNC;
    else if (showingTexture && !showingColors)
        format = VF_VNT;

    // The crease mesh gives its copies a position, a normal and, if present, a colour, but no
    // texture coordinates, so a textured object takes the other branch.
    if (sharedVertices && !hasTexture && creaseShaded) {
        std::vector<int32_t> copyOf, faceOfSlot;
        Mesh* crease = makeCreaseMeshImpl(mesh, kCreaseSplitAngle, &copyOf, &faceOfSlot);
        crease->selectionVertices = mesh->selectionVertices;
        // The crease mesh keeps the faces and their order, only redirecting corners to copies, so
        // the face selection applies index by index.
        crease->selectionFaces = mesh->selectionFaces;
        initGeomMesh(crease, rebuild, format);
        // Remember which vertex every crease copy stands for, so that moves of the
        // mesh vertices reach their copies in the buffer.
        if (rebuild) {
            // This has to follow initGeomMesh, which empties vertexCopies and slotFace on a
            // rebuild. Copies are appended after the original vertices, so the first has the
            // number mesh->vertices.size().
            buildCopyLists(mesh->vertices.size(), copyOf, int32_t(mesh->vertices.size()), vertexCopies);
            if (copyOf.empty())
                slotFace.clear();
            else
                slotFace = std::move(faceOfSlot);
        }
        // The crease mesh is a temporary owned by this function; the buffers hold their own bytes
        // by now.
        delete crease;
    } else {
        initGeomMesh(mesh, rebuild, format);
    }
    // The wires use the original mesh even in the crease case: its vertex numbers remain valid
    // because the copies come after them.
    initGeomWires(mesh, rebuild);
}

void Object3D::initGeomMesh(Mesh* m, bool rebuild, int format)
{
    if (!m) return;
    std::vector<uint8_t> faceSel;
    const size_t selected = faceSelection(m, faceSel);
    if (sharedVertices) {
        if (rebuild) {
            // In the shared layout slot i is vertex i, so tables left from a layout with copies
            // would point at slots that no longer exist. When the crease mesh is used,
            // initGeometry fills them again afterwards.
            gpuVertices.clear();
            vertexCopies.clear();
            slotFace.clear();
        }
        buildSharedLayout(m, rebuild, format, faceSel, selected);
        return;
    }
    qDebug() << "USING TRIPLICATION!!!!";
    // Cannot wrap below zero, as faceSelection counts at most one per face. With every face
    // selected, or with points drawn instead of triangles, the shared layout is used.
    const size_t unselected = m->faces.size() - selected;
    if (meshShaded && unselected > 0) {
        buildPerCornerLayout(m, rebuild, format, faceSel, selected);
    } else {
        if (rebuild) {
            gpuVertices.clear();
            vertexCopies.clear();
            slotFace.clear();
        }
        buildSharedLayout(m, rebuild, format, faceSel, selected);
    }
}

// With rebuild false only the data that depends on the selection is redone: the selected
// triangles, or both index lists when points are drawn.
void Object3D::buildSharedLayout(Mesh* m, bool rebuild, int format, const std::vector<uint8_t>& faceSel,
                                 size_t selectedFaces)
{
    const size_t nv = m->vertices.size();
    const size_t nf = m->faces.size();
    if (rebuild) {
        vertexFormat = format;
        vertexCount = int32_t(nv);
        std::vector<uint8_t>& bytes = reuse(vertexBuffer, nv * size_t(vertexSize(format)));
        prepareTexture(format);
        fillVertexData(format, bytes.data(), m, hasColors, showingColors, hasTexture, showingTexture);
        vertexBuffer.markDirty();
    }

    const Mesh::Face* faces = m->faces.data();
    if (meshShaded && nf > 0) {
        if (rebuild) {
            // This buffer takes every face, selected ones included, so a change of selection
            // leaves it as it is. buildPerCornerLayout differs: there it holds the unselected
            // faces only.
            std::vector<uint8_t>& bytes = reuse(triangleBuffer, nf * 3 * sizeof(uint32_t));
            uint32_t* out = reinterpret_cast<uint32_t*>(bytes.data());
#pragma omp parallel for schedule(static)
            for (ptrdiff_t f = 0; f < ptrdiff_t(nf); ++f)
                for (int k = 0; k < 3; ++k) out[3 * size_t(f) + size_t(k)] = uint32_t(faces[f][k]);
            triangleBuffer.markDirty();
            triangleIndexCount = int32_t(3 * nf);
        }
        if (selectedFaces == 0) {
            selectedTriangleBuffer.clear();
            selectedIndexCount = 0;
        } else {
            selectedIndexCount = compactInto(
                selectedTriangleBuffer, nf, 3, [&](size_t f) { return faceSel[f] != 0; },
                [&](size_t f, uint32_t* dst) {
                    for (int k = 0; k < 3; ++k) dst[k] = uint32_t(faces[f][k]);
                });
        }
        return;
    }

    // Points: the vertices of selected faces are the selected points.
    std::vector<uint8_t> vsel(nv, 0);
    // Faces sharing a vertex may set the same byte from different threads, hence the atomic store
    // of the same value.
    if (selectedFaces > 0) {
#pragma omp parallel for schedule(static)
        for (ptrdiff_t f = 0; f < ptrdiff_t(nf); ++f)
            if (faceSel[size_t(f)])
                for (int k = 0; k < 3; ++k)
                    std::atomic_ref<uint8_t>(vsel[size_t(faces[f][k])]).store(1, std::memory_order_relaxed);
    }
    // Without triangles both buffers hold single vertex indices and split the vertices between
    // them. With 5 vertices and one selected face 0, 2, 4, this one gets 1, 3 and the other 0, 2,
    // 4. Both depend on the selection, so they are refilled even when rebuild is false.
    triangleIndexCount = compactInto(
        triangleBuffer, nv, 1, [&](size_t v) { return vsel[v] == 0; },
        [](size_t v, uint32_t* dst) { dst[0] = uint32_t(v); });
    selectedIndexCount = compactInto(
        selectedTriangleBuffer, nv, 1, [&](size_t v) { return vsel[v] != 0; },
        [](size_t v, uint32_t* dst) { dst[0] = uint32_t(v); });
}

// Fills states and returns how many copies the marked vertices need, as each keeps one corner and
// the rest are copied. A closed cube of 12 triangles has all 8 vertices marked at 25 degrees and
// 36 corners there, giving 36 - 8 = 28.
int Object3D::markCreaseVertices(Mesh* m, std::vector<int>& states, float angle)
{
    const size_t nv = m->vertices.size();
    const ptrdiff_t nf = ptrdiff_t(m->faces.size());
    states.assign(nv, 0);
    m->need_across_edge();
    // If the table doesn't cover every face, no vertex is marked and the result is 0.
    const bool tableOk = m->across_edge.size() == m->faces.size();
    if (tableOk) markSharpVertices(m, angle, states);
    // Corners at marked vertices beyond the first of each.
    long long corners = 0, marked = 0;
#pragma omp parallel for schedule(static) reduction(+ : corners)
    for (ptrdiff_t f = 0; f < nf; ++f)
        for (int k = 0; k < 3; ++k)
            if (states[size_t(m->faces[size_t(f)][k])]) ++corners;
#pragma omp parallel for schedule(static) reduction(+ : marked)
    for (ptrdiff_t v = 0; v < ptrdiff_t(nv); ++v)
        if (states[size_t(v)]) ++marked;
    // The adjacency tables are released and invalidated together; code that runs after this call
    // must request them again before reading them.
    m->adjacentfaces.clear();
    m->across_edge.clear();
    m->invalidate(Mesh::LT_ADJACENTFACES | Mesh::LT_ACROSS_EDGE);
    return int(corners - marked);
}

void Object3D::buildPerCornerLayout(Mesh* m, bool rebuild, int format, const std::vector<uint8_t>& faceSel,
                                    size_t selectedFaces)
{
    const size_t nv = m->vertices.size();
    const size_t nf = m->faces.size();
    gpuVertices.clear();
    vertexCopies.clear();

    // State per vertex: 0 shares one GPU vertex, 1 takes the face normal of each
    // of its corners (the first corner keeps the vertex, later ones get copies).
    std::vector<int> states;
    // Crease shading takes precedence over flat shading, but only without a texture. A textured
    // object is therefore either flat at every vertex or smooth at every vertex.
    if (!hasTexture && creaseShaded) {
        markCreaseVertices(m, states, kCreaseSplitAngle);
    } else if (flatShaded) {
        states.assign(nv, 1);
    } else {
        states.assign(nv, 0);
    }

    const std::vector<int32_t> first = firstCorners(m, states);
    const Mesh::Face* faces = m->faces.data();
    // Corner c belongs to face c / 3 at position c % 3, so c = 7 is corner 1 of face 2. For flat
    // faces 0, 1, 2 and 2, 1, 3, corners 3 and 4 repeat vertices 2 and 1 and need copies; corner 5
    // is the first of vertex 3 and does not.
    auto needsCopy = [&](size_t c) {
        const int v = faces[c / 3][int(c % 3)];
        return states[size_t(v)] != 0 && first[size_t(v)] != int32_t(c);
    };
    std::vector<int32_t> copyNumber;
    const size_t copies = prefixNumbering(3 * nf, needsCopy, copyNumber);

    // Slots 0 to nv - 1 are the mesh vertices and the copies follow. In the example of the two
    // flat faces the copies are slots 4 and 5, and the second face is drawn as 4, 5, 3.
    gpuVertices.resize(nv + copies);
    std::vector<int32_t> copyOf(copies);
    // -1 stays for slots that carry no single face's normal, namely shared vertices and vertices
    // no face uses.
    slotFace.assign(nv + copies, -1);
    const bool withNormals = m->normals.size() == nv;
#pragma omp parallel for schedule(static)
    for (ptrdiff_t v = 0; v < ptrdiff_t(nv); ++v) {
        GpuVertex& g = gpuVertices[size_t(v)];
        g.index = float(v);
        const int32_t c = first[size_t(v)];
        // c is -1 for a shared or unused vertex, which then takes its mesh normal. Otherwise c / 3
        // is the face whose normal the vertex carries.
        if (c >= 0) {
            g.normal = m->trinorm(c / 3);
            slotFace[size_t(v)] = c / 3;
        } else
            g.normal = withNormals ? m->normals[size_t(v)] : point(0, 0, 0);
    }
    std::vector<uint32_t> corner(3 * nf);
#pragma omp parallel for schedule(static)
    for (ptrdiff_t f = 0; f < ptrdiff_t(nf); ++f) {
        point n;
        bool haveNormal = false;
        for (int k = 0; k < 3; ++k) {
            const size_t c = 3 * size_t(f) + size_t(k);
            const int v = faces[f][k];
            if (needsCopy(c)) {
                // The face normal is computed at the first corner that needs it and reused, so
                // faces without copies skip the work.
                if (!haveNormal) {
                    n = m->trinorm(int(f));
                    haveNormal = true;
                }
                // Copy numbers are unique among the corners that need copies, so threads write to
                // separate slots.
                const size_t j = size_t(copyNumber[c]);
                gpuVertices[nv + j].normal = n;
                gpuVertices[nv + j].index = float(v);
                copyOf[j] = v;
                slotFace[nv + j] = int32_t(f);
                corner[c] = uint32_t(nv + j);
            } else {
                corner[c] = uint32_t(v);
            }
        }
    }
    buildCopyLists(nv, copyOf, int32_t(nv), vertexCopies);

    const size_t ngpu = gpuVertices.size();
    // A changed number of GPU vertices counts as a rebuild even if the caller didn't ask for one.
    // Otherwise the format of the last rebuild stays in force, which is why the code below uses
    // vertexFormat rather than format.
    if (rebuild || ngpu != size_t(vertexCount)) {
        vertexFormat = format;
        vertexCount = int32_t(ngpu);
        prepareTexture(format);
    }
    std::vector<uint8_t>& bytes = reuse(vertexBuffer, ngpu * size_t(vertexSize(vertexFormat)));
    fillVertexData2(vertexFormat, bytes.data(), m, gpuVertices, hasColors, showingColors, hasTexture,
                    showingTexture);
    vertexBuffer.markDirty();

    auto putFace = [&](size_t f, uint32_t* dst) {
        dst[0] = corner[3 * f];
        dst[1] = corner[3 * f + 1];
        dst[2] = corner[3 * f + 2];
    };
    // The two index buffers are complementary here: each face goes into one of them, with corners
    // already mapped to GPU slots.
    triangleIndexCount = compactInto(
        triangleBuffer, nf, 3, [&](size_t f) { return faceSel[f] == 0; }, putFace);
    if (selectedFaces == 0) {
        selectedTriangleBuffer.clear();
        selectedIndexCount = 0;
    } else {
        selectedIndexCount = compactInto(
            selectedTriangleBuffer, nf, 3, [&](size_t f) { return faceSel[f] != 0; }, putFace);
    }
}

// The caller owns the returned mesh and must delete it.
Mesh* Object3D::makeCreaseMesh(Mesh* m, float angle)
{
    return makeCreaseMeshImpl(m, angle, nullptr, nullptr);
}

Mesh* Object3D::makeCreaseMeshImpl(Mesh* m, float angle, std::vector<int32_t>* copyOrigins,
                                   std::vector<int32_t>* slotFaces)
{
    // Work happens on a new Mesh made from m, and the corners are redirected in that one.
    Mesh* out = new Mesh(m, false, false);
    const size_t nv = out->vertices.size();
    const size_t nf = out->faces.size();

    // Vertices on an edge sharper than the angle.
    std::vector<int> states;
    out->need_across_edge();
    states.assign(nv, 0);
    // Without a complete table no vertex is marked, and the result has no copies.
    if (out->across_edge.size() == nf) markSharpVertices(out, angle, states);
    out->adjacentfaces.clear();
    out->across_edge.clear();
    out->invalidate(Mesh::LT_ADJACENTFACES | Mesh::LT_ACROSS_EDGE);

    // The first corner (in face order) of a crease vertex keeps it with its face's
    // normal; every later corner gets a copy of it with its own face's normal.
    const std::vector<int32_t> first = firstCorners(out, states);
    Mesh::Face* faces = out->faces.data();
    auto needsCopy = [&](size_t c) {
        const int v = faces[c / 3][int(c % 3)];
        return states[size_t(v)] != 0 && first[size_t(v)] != int32_t(c);
    };
    std::vector<int32_t> copyNumber;
    const size_t copies = prefixNumbering(3 * nf, needsCopy, copyNumber);

    // Copies get a colour only if there was one per vertex before the arrays grow.
    const bool withColours = out->colors.size() == nv;
    out->normals.resize(nv);
    out->vertices.resize(nv + copies);
    out->normals.resize(nv + copies);
    if (withColours) out->colors.resize(nv + copies);
    if (copyOrigins) copyOrigins->assign(copies, 0);
    if (slotFaces) slotFaces->assign(nv + copies, -1);

    // These pointers are taken after the resizes above, since a resize can move the storage.
    point* P = out->vertices.data();
    point* N = out->normals.data();
#pragma omp parallel for schedule(static)
    for (ptrdiff_t f = 0; f < ptrdiff_t(nf); ++f) {
        Mesh::Face& fc = faces[f];
        const int v0 = fc[0], v1 = fc[1], v2 = fc[2];
        if (!states[size_t(v0)] && !states[size_t(v1)] && !states[size_t(v2)]) continue;
        // Reading these positions in parallel is sound because the loop writes positions only from
        // nv on. The indices were saved in v0, v1 and v2 before any corner of this face is
        // redirected.
        const point n = unitTriangleNormal(P[v0], P[v1], P[v2]);
        for (int k = 0; k < 3; ++k) {
            const int v = fc[k];
            if (!states[size_t(v)]) continue;
            const size_t c = 3 * size_t(f) + size_t(k);
            // Exactly one corner matches first for a given vertex, so a single thread writes its
            // normal.
            if (first[size_t(v)] == int32_t(c)) {
                N[v] = n;
                if (slotFaces) (*slotFaces)[size_t(v)] = int32_t(f);
            } else {
                const size_t j = nv + size_t(copyNumber[c]);
                P[j] = P[v];
                N[j] = n;
                if (withColours) out->colors[j] = out->colors[size_t(v)];
                if (copyOrigins) (*copyOrigins)[j - nv] = v;
                if (slotFaces) (*slotFaces)[j] = int32_t(f);
                // The corner now refers to its copy. Only this face's iteration touches fc, and
                // the remaining corners are read after their own position in the loop is reached.
                fc[k] = int(j);
            }
        }
    }
    out->flags.clear();
    return out;
}

bool Object3D::needCreaseShading(float angle)
{
    if (!mesh) return false;
    mesh->need_across_edge();
    mesh->flags.resize(mesh->vertices.size());
    const ptrdiff_t nf = ptrdiff_t(mesh->faces.size());
    std::atomic<bool> found{false};
    if (mesh->across_edge.size() == mesh->faces.size()) {
#pragma omp parallel for schedule(static)
        for (ptrdiff_t f = 0; f < nf; ++f) {
            // An OpenMP loop can't be left with break, so once a sharp edge is found the remaining
            // iterations end at this test.
            if (found.load(std::memory_order_relaxed)) continue;
            for (int e = 0; e < 3; ++e)
                if (mesh->fastdiedral(int(f), e) > angle) {
                    found.store(true, std::memory_order_relaxed);
                    break;
                }
        }
    }
    mesh->across_edge.clear();
    mesh->invalidate(Mesh::LT_ACROSS_EDGE);
    return found.load();
}

void Object3D::initGeomWires(Mesh* m, bool rebuild)
{
    if (!m) return;
    // Hidden wires empty both buffers; visible wires without a rebuild keep them unchanged.
    if (!(rebuild && wireShaded)) {
        if (!wireShaded) {
            edgeBuffer.clear();
            featureEdgeBuffer.clear();
            edgeIndexCount = 0;
            featureEdgeIndexCount = 0;
        }
        return;
    }
    const bool angleMode = sharpEdgeAngle != 0.0f;
    m->need_edges(angleMode);
    const std::vector<Mesh::Edge>& edges = m->edges;
    const double threshold = double(sharpEdgeAngle);
    // With boundWireShaded off no edge is a feature, so the ordinary buffer receives them all. A
    // nonzero sharpEdgeAngle compares magnitudes: at 30, values of -45 and 30 qualify and 10 does
    // not. With a zero angle only the exact value -1 qualifies.
    auto isFeature = [&](size_t i) {
        if (!boundWireShaded) return false;
        const double v = edges[i].value;
        return angleMode ? std::fabs(v) >= threshold : v == -1.0;
    };
    auto putEdge = [&](size_t i, uint32_t* dst) {
        dst[0] = uint32_t(edges[i].from);
        dst[1] = uint32_t(edges[i].to);
    };
    const size_t ne = edges.size();
    // With bound wires on and edge wires off, ordinary edges are left out and only the feature
    // edges below are built.
    if (boundWireShaded && !edgeWireShaded) {
        edgeBuffer.clear();
        edgeIndexCount = 0;
    } else {
        edgeIndexCount = compactInto(edgeBuffer, ne, 2, [&](size_t i) { return !isFeature(i); }, putEdge);
    }
    if (boundWireShaded)
        featureEdgeIndexCount = compactInto(featureEdgeBuffer, ne, 2, isFeature, putEdge);
    else {
        featureEdgeBuffer.clear();
        featureEdgeIndexCount = 0;
    }
    // The edge list is released only here because both compactions read it through a reference.
    m->clear_edges();
}

void Object3D::updateMeshSelection(bool reset, bool rebuild)
{
    if (reset && mesh) {
        // A selection of the wrong size is emptied instead of reset in place; faceSelection treats
        // an empty one as nothing selected.
        if (mesh->selectionFaces.size() != mesh->faces.size())
            mesh->selectionFaces.clear();
        else
            mesh->cleanFacesSelection();
        if (mesh->selectionVertices.size() != mesh->vertices.size())
            mesh->selectionVertices.clear();
        else
            mesh->cleanVerticesSelection();
    }
    initGeometry(rebuild);
}
