/*
 * Works on index lists over a mesh: regionInSphere gathers a connected patch of vertices, which
 * can then go to smoothRegion to be moved or to paintVertices to have its selection bits set or
 * cleared. Vertex bits are the source and face bits are derived from them, so after painting the
 * changed vertices go to refreshFacesAround, or refreshAllFaces redoes the whole mesh. The Scratch
 * buffers are reused between calls, which relies on regionInSphere leaving its marks clear.
 */
#include "editorbrush.h"

#include <algorithm>
#include <cstddef>

namespace editorbrush {

// Walks depth first from the seed with an explicit stack. The seed is taken without a distance
// test; other vertices must lie in the sphere and be linked to it through vertices that do, so a
// nearby wall joined only by a path outside the sphere is left out.
void regionInSphere(const Mesh& mesh, const std::vector<point>& positions, int seed, const point& centre,
                    float radius2, Scratch& scratch, std::vector<int>& region)
{
    region.clear();
    const size_t nv = positions.size();
    if (seed < 0 || size_t(seed) >= nv || mesh.neighbors.size() != nv) return;
    if (scratch.marks.size() != nv) scratch.marks.assign(nv, 0);
    std::vector<int>& stack = scratch.stack;
    stack.clear();
    stack.push_back(seed);
    while (!stack.empty()) {
        const int v = stack.back();
        stack.pop_back();
        // A vertex is marked when popped, not when pushed, so several neighbours can push it
        // first; this test drops the repeats and keeps the region free of duplicates.
        if (scratch.marks[size_t(v)]) continue;
        scratch.marks[size_t(v)] = 1;
        region.push_back(v);
        for (const int w : mesh.neighbors[size_t(v)])
            if (w >= 0 && size_t(w) < nv && !scratch.marks[size_t(w)] &&
                meshkernel::dist2(positions[size_t(w)], centre) <= radius2)
                stack.push_back(w);
    }
    // Leave the marks clear for the next pick: only the region was marked.
    for (const int v : region) scratch.marks[size_t(v)] = 0;
}

// With factor 0.25, a vertex at x = 0 whose neighbours average x = 4 moves to x = 1 in one pass.
// Neighbours outside the region are read but not moved, which ties the patch to the surface around
// it.
void smoothRegion(const Mesh& mesh, std::vector<point>& positions, const std::vector<int>& region, float factor,
                  int passes, Scratch& scratch)
{
    const ptrdiff_t n = ptrdiff_t(region.size());
    std::vector<point>& moved = scratch.moved;
    moved.resize(region.size());
    for (int pass = 0; pass < passes; ++pass) {
        // Read everything first, then write: no position is read while it changes.
#pragma omp parallel for schedule(static) if (n > 2048)
        for (ptrdiff_t k = 0; k < n; ++k) {
            const int v = region[size_t(k)];
            const std::vector<int>& ring = mesh.neighbors[size_t(v)];
            if (ring.empty()) {
                moved[size_t(k)] = positions[size_t(v)];
                continue;
            }
            point mean(0.0f, 0.0f, 0.0f);
            for (const int w : ring) mean += positions[size_t(w)];
            mean /= float(ring.size());
            moved[size_t(k)] = factor * mean + (1.0f - factor) * positions[size_t(v)];
        }
#pragma omp parallel for schedule(static) if (n > 2048)
        for (ptrdiff_t k = 0; k < n; ++k) positions[size_t(region[size_t(k)])] = moved[size_t(k)];
    }
}

// Changed vertices are appended without clearing the list, so a caller can collect several calls
// before one face refresh.
void paintVertices(Mesh& mesh, const std::vector<int>& vertices, bool select, std::vector<int>& changed)
{
    const size_t nv = mesh.selectionVertices.size();
    for (const int v : vertices) {
        if (v < 0 || size_t(v) >= nv) continue;
        if (mesh.selectionVertices[size_t(v)] == select) continue;
        mesh.selectionVertices[size_t(v)] = select;
        changed.push_back(v);
    }
}

void refreshFacesAround(Mesh& mesh, const std::vector<int>& vertices)
{
    const size_t nf = mesh.faces.size(), nv = mesh.vertices.size();
    if (mesh.adjacentfaces.size() != nv || mesh.selectionFaces.size() != nf || mesh.selectionVertices.size() != nv)
        return;
    for (const int v : vertices) {
        if (v < 0 || size_t(v) >= nv) continue;
        for (const int f : mesh.adjacentfaces[size_t(v)]) {
            if (f < 0 || size_t(f) >= nf) continue;
            const Mesh::Face& face = mesh.faces[size_t(f)];
            mesh.selectionFaces[size_t(f)] = mesh.selectionVertices[size_t(face[0])] &&
                                             mesh.selectionVertices[size_t(face[1])] &&
                                             mesh.selectionVertices[size_t(face[2])];
        }
    }
}

void refreshAllFaces(Mesh& mesh)
{
    mesh.need_selectionFaces();
    // The face bits are packed, so two threads writing different bits of one word could lose an
    // update. Faces are therefore handed out in blocks of 64: 130 faces give (130 + 63) / 64 = 3
    // blocks, the last holding faces 128 and 129.
    const ptrdiff_t nf = ptrdiff_t(mesh.faces.size());
    const size_t nv = mesh.selectionVertices.size();
    constexpr ptrdiff_t kWord = 64;
    const ptrdiff_t words = (nf + kWord - 1) / kWord;
    const std::vector<bool>& vbits = mesh.selectionVertices;
    std::vector<bool>& fbits = mesh.selectionFaces;
    const std::vector<Mesh::Face>& faces = mesh.faces;
    const auto selected = [&](int v) { return v >= 0 && size_t(v) < nv && vbits[size_t(v)]; };
#pragma omp parallel for schedule(static) if (words > 64)
    for (ptrdiff_t w = 0; w < words; ++w) {
        const ptrdiff_t end = std::min(nf, (w + 1) * kWord);
        for (ptrdiff_t f = w * kWord; f < end; ++f) {
            const Mesh::Face& face = faces[size_t(f)];
            fbits[size_t(f)] = selected(face[0]) && selected(face[1]) && selected(face[2]);
        }
    }
}

bool anyFaceSelected(const Mesh& mesh)
{
    for (const bool b : mesh.selectionFaces)
        if (b) return true;
    return false;
}

}  // namespace editorbrush
