// The mesh record: construction, clearing, selections, frame and diagnostics.
#include "Mesh.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace meshkernel {

// Gates dprintf only; eprintf prints whatever its value.
std::atomic<bool> Mesh::verbose{true};
// A null hook, here and in eprintfHook, sends the text to stderr.
void (*Mesh::dprintfHook)(const char*) = nullptr;
void (*Mesh::eprintfHook)(const char*) = nullptr;

namespace {
void emit(void (*hook)(const char*), const char* format, va_list ap)
{
    // Longer messages are cut to 1023 characters plus the terminator. The buffer lives on this
    // stack frame, so a hook that wants to keep the text must copy it before returning.
    char buf[1024];
    std::vsnprintf(buf, sizeof buf, format, ap);
    if (hook) {
        hook(buf);
    } else {
        std::fputs(buf, stderr);
        std::fflush(stderr);
    }
}

// Tables dropped by removeAdditionalTopologicalData().
constexpr uint32_t kTopologyTables = Mesh::LT_NEIGHBORS | Mesh::LT_ADJACENTFACES | Mesh::LT_ACROSS_EDGE;
// Tables dropped by removeAdditionalData().
constexpr uint32_t kAttributeTables = Mesh::LT_POINTAREAS | Mesh::LT_CURVATURES | Mesh::LT_DCURV | Mesh::LT_TSTRIPS;

// Empty record with a zero frame, the starting point of both copy constructors.
void zeroFrame(Mesh& m)
{
    m.xrefX = m.xrefY = m.xrefZ = m.xrefO = m.xrefCenterOfRotation = point(0, 0, 0);
}
}  // namespace

void Mesh::dprintf(const char* format, ...)
{
    // Relaxed order is enough because the flag publishes no other data; a thread that sees a
    // change late merely prints or drops a few messages.
    if (!verbose.load(std::memory_order_relaxed)) return;
    va_list ap;
    va_start(ap, format);
    emit(dprintfHook, format, ap);
    va_end(ap);
}

void Mesh::eprintf(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    emit(eprintfHook, format, ap);
    va_end(ap);
}

// ---------------------------------------------------------------------------- copies

Mesh::Mesh(Mesh* source, bool verticesOnly, bool selectedOnly)
{
    // Replaces the unit axes the members start with, so the early return for a null source leaves
    // zeros rather than a usable frame.
    zeroFrame(*this);
    if (!source) return;
    xrefX = source->xrefX;
    xrefY = source->xrefY;
    xrefZ = source->xrefZ;
    xrefO = source->xrefO;
    xrefCenterOfRotation = source->xrefCenterOfRotation;

    // The full copy takes normals even with verticesOnly, which leaves out only colours,
    // confidences and faces. Flags, texture coordinates, derived tables and selections are not
    // carried over in this branch.
    if (!selectedOnly) {
        vertices = source->vertices;
        if (!verticesOnly) {
            colors = source->colors;
            confidences = source->confidences;
        }
        normals = source->normals;
        if (!verticesOnly) faces = source->faces;
        return;
    }

    // Copy of the selected vertices (and the faces among them). A vertex whose
    // bit lies beyond the selection's size counts as unselected.
    const size_t nv = source->vertices.size();
    const size_t nsel = std::min(nv, source->selectionVertices.size());
    // Normals are taken only when there is one per vertex, so the copy's normals either match its
    // vertices by index or stay empty.
    const bool withNormals = source->normals.size() == nv;
    // Maps a source index to its index in the copy, with -1 for a vertex left out. With vertices 1
    // and 3 of 5 selected it becomes {-1, 0, -1, 1, -1}, and a face (1, 3, 4) is dropped because
    // corner 4 maps to -1.
    std::vector<int> remap(nv, -1);
    for (size_t i = 0; i < nsel; ++i) {
        if (!source->selectionVertices[i]) continue;
        remap[i] = int(vertices.size());
        vertices.push_back(source->vertices[i]);
        if (withNormals) normals.push_back(source->normals[i]);
        // Records the source index of each copied vertex, so flags can lead from the copy back to
        // the source: {1, 3} in the example above.
        flags.push_back((unsigned int)i);
    }
    if (verticesOnly) return;

    auto mapped = [&](const Face& f, Face& out) {
        for (int k = 0; k < 3; ++k) {
            // The range tests must come before the remap lookup, which would otherwise read
            // outside the table for a bad corner index.
            if (f[k] < 0 || size_t(f[k]) >= nv || remap[f[k]] < 0) return false;
            out[k] = remap[f[k]];
        }
        return true;
    };
    const size_t nf = source->faces.size();
    // A face selection of the wrong size is ignored, and the vertex selection alone then decides
    // which faces are copied.
    const bool byFaceSelection = source->selectionFaces.size() == nf;
    for (size_t i = 0; i < nf; ++i) {
        if (byFaceSelection && !source->selectionFaces[i]) continue;
        // A selected face with an unselected corner is left out: its remapped
        // indices would not name a vertex of the copy.
        Face out;
        if (mapped(source->faces[i], out)) faces.push_back(out);
    }
}

// Vertices follow the order of the pointers, not that of the source. A vertex addressed twice is
// copied twice, and the faces use the later copy because remap keeps the last index written.
Mesh::Mesh(Mesh* source, const std::vector<const float*>& points)
{
    zeroFrame(*this);
    if (!source || source->vertices.empty()) return;
    const size_t nv = source->vertices.size();
    // The positions are treated as one flat run of floats, three per vertex. The pointers must
    // come from the current array: if source->vertices has reallocated since the query, they no
    // longer match this base.
    const float* base = source->vertices[0].data();
    const bool withNormals = source->normals.size() == nv;
    std::vector<int> remap(nv, -1);
    vertices.reserve(points.size());
    for (const float* p : points) {
        // Pointers outside the source's position array are ignored.
        if (!p || p < base || p >= base + 3 * nv) continue;
        // Integer division accepts a pointer to any coordinate of a vertex: offsets 6, 7 and 8 all
        // give vertex 2.
        const size_t idx = size_t(p - base) / 3;
        remap[idx] = int(vertices.size());
        vertices.push_back(source->vertices[idx]);
        if (withNormals) normals.push_back(source->normals[idx]);
    }
    for (const Face& f : source->faces) {
        Face out;
        bool ok = true;
        for (int k = 0; k < 3 && ok; ++k) {
            ok = f[k] >= 0 && size_t(f[k]) < nv && remap[f[k]] >= 0;
            if (ok) out[k] = remap[f[k]];
        }
        if (ok) faces.push_back(out);
    }
}

// ---------------------------------------------------------------------------- clearing

void Mesh::clear()
{
    // The texture file name and the reference frame survive a clear.
    vertices.clear();
    faces.clear();
    texcoords.clear();
    colors.clear();
    confidences.clear();
    flags.clear();
    flagCounter = 0;
    normals.clear();
    principalDir1.clear();
    principalDir2.clear();
    principalCurv1.clear();
    principalCurv2.clear();
    dcurv.clear();
    cornerareas.clear();
    pointareas.clear();
    values.clear();
    tstrips.clear();
    grid.clear();
    gridWidth = -1;
    gridHeight = -1;
    neighbors.clear();
    adjacentfaces.clear();
    across_edge.clear();
    edges.clear();
    bbox.valid = false;
    bsphere.valid = false;
    selectionVertices.clear();
    selectionFaces.clear();
    // Needed besides emptying the tables: a bit left set could let the unlocked check in
    // lazy_build accept a table that another thread is still filling.
    invalidate(LT_ALL);
}

void Mesh::removeAdditionalTopologicalData()
{
    neighbors.clear();
    adjacentfaces.clear();
    across_edge.clear();
    // Edges have no bit among the lazy tables, so emptying the list is all that is needed to
    // forget them.
    edges.clear();
    invalidate(kTopologyTables);
}

void Mesh::removeAdditionalData()
{
    // Positions, faces, normals, colours, texture coordinates, bounds, connectivity and selections
    // are kept.
    flags.clear();
    flagCounter = 0;
    tstrips.clear();
    grid.clear();
    gridWidth = -1;
    gridHeight = -1;
    values.clear();
    confidences.clear();
    cornerareas.clear();
    pointareas.clear();
    principalDir1.clear();
    principalDir2.clear();
    principalCurv1.clear();
    principalCurv2.clear();
    dcurv.clear();
    invalidate(kAttributeTables);
}

// ---------------------------------------------------------------------------- selections

void Mesh::need_selectionFaces()
{
    // Resizing keeps the bits already set and adds new ones unselected: 5 bits grown for 8 faces
    // gain 3 false ones. After a shrink the bits past the end are lost.
    if (selectionFaces.size() != faces.size()) selectionFaces.resize(faces.size(), false);
}

void Mesh::need_selectionVertices()
{
    if (selectionVertices.size() != vertices.size()) selectionVertices.resize(vertices.size(), false);
}

void Mesh::need_SelectionFlags()
{
    need_selectionFaces();
    need_selectionVertices();
}

void Mesh::cleanFacesSelection()
{
    // Cleaning leaves a bitset of full size with no bit set, whereas removeFacesSelection leaves
    // it empty.
    need_selectionFaces();
    std::fill(selectionFaces.begin(), selectionFaces.end(), false);
}

void Mesh::cleanVerticesSelection()
{
    need_selectionVertices();
    std::fill(selectionVertices.begin(), selectionVertices.end(), false);
}

void Mesh::cleanSelectionFlag()
{
    cleanFacesSelection();
    cleanVerticesSelection();
}

void Mesh::removeFacesSelection() { selectionFaces.clear(); }

void Mesh::removeVerticesSelection() { selectionVertices.clear(); }

void Mesh::removeSelectionFlags()
{
    removeFacesSelection();
    removeVerticesSelection();
}

void Mesh::selectVerticesByFlag(unsigned int threshold, bool add)
{
    need_selectionVertices();
    // A vertex without a flag entry counts as not above the threshold.
    const size_t nv = vertices.size();
    const size_t nflags = std::min(nv, flags.size());
    for (size_t i = 0; i < nv; ++i) {
        const bool above = i < nflags && flags[i] > threshold;
        // With add, bits already set stay set; without it every bit is rewritten. Flags {2, 5} on
        // three vertices with threshold 4 select vertex 1 only, or add it to the earlier
        // selection.
        if (add) {
            if (above) selectionVertices[i] = true;
        } else {
            selectionVertices[i] = above;
        }
    }
}

void Mesh::selectFacesBySelectedVertices(bool any)
{
    need_selectionFaces();
    // The vertex selection is used as it stands, without being sized first. If it is empty, no
    // corner counts as selected and every face ends up unselected.
    const size_t nsel = selectionVertices.size();
    auto selected = [&](int v) { return v >= 0 && size_t(v) < nsel && selectionVertices[v]; };
    // Bits of a bitset share words, so this loop stays on the calling thread.
    for (size_t i = 0; i < faces.size(); ++i) {
        const Face& f = faces[i];
        const bool a = selected(f[0]), b = selected(f[1]), c = selected(f[2]);
        selectionFaces[i] = any ? (a || b || c) : (a && b && c);
    }
}

// ---------------------------------------------------------------------------- frame

void Mesh::setXref(const point& origin, const point& centerOfRotation, const point& x, const point& y,
                   const point& z)
{
    // The axes are stored as given; nothing here normalises them or makes them orthogonal.
    xrefO = origin;
    xrefCenterOfRotation = centerOfRotation;
    xrefX = x;
    xrefY = y;
    xrefZ = z;
}

void Mesh::setOriginToBSphereCenter()
{
    // Must run before the centre is read, since the sphere may not have been built yet. The centre
    // of rotation is left as it was.
    need_bsphere(false);
    xrefO = bsphere.center;
}

}  // namespace meshkernel
