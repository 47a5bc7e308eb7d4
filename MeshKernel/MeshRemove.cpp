// Removing and renumbering vertices and faces.
#include "MeshRemove.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace meshkernel {

namespace {

// Moves the entries of one per-vertex table to their new places and shortens it
// to newSize. With inPlace the remap never moves an entry to a higher index, so a
// single forward pass reads every source before it can be overwritten; otherwise
// the table's old contents are kept aside while it is rewritten. A table that is
// not one entry per vertex cannot be renumbered and is emptied.
template <class T>
void remap_table(std::vector<T>& table, const std::vector<int>& remap, size_t newSize, bool inPlace)
{
    if (table.empty()) return;
    const size_t nv = remap.size();
    if (table.size() != nv) {
        table.clear();
        return;
    }
    if (inPlace) {
        for (size_t i = 0; i < nv; ++i) {
            const int j = remap[i];
            // With remap {0, -1, 1}, entry 2 moves to slot 1 and the old entry 1 is lost. An entry
            // already in its place needs no copy.
            if (j >= 0 && size_t(j) != i) table[size_t(j)] = table[i];
        }
    } else {
        // A remap such as {2, 0, 1} writes slot 2 before entry 2 has been read, so the sources
        // must come from a copy.
        const std::vector<T> old(table);
        for (size_t i = 0; i < nv; ++i) {
            const int j = remap[i];
            if (j >= 0 && size_t(j) != i) table[size_t(j)] = old[i];
        }
    }
    // The highest target is below nv and newSize is one more than it, so this can shorten the
    // table but never grow it.
    table.resize(newSize);
}

constexpr uint32_t kAdjacencyBits = Mesh::LT_NEIGHBORS | Mesh::LT_ADJACENTFACES | Mesh::LT_ACROSS_EDGE;

// Empties the whole mesh (every vertex dropped). Texture file and frame stay.
void empty_mesh(Mesh* mesh)
{
    // The vertices and the tables built on them go together, since a table left behind would
    // describe vertices that no longer exist.
    mesh->vertices.clear();
    mesh->faces.clear();
    mesh->texcoords.clear();
    mesh->colors.clear();
    mesh->confidences.clear();
    mesh->flags.clear();
    mesh->flagCounter = 0;
    mesh->normals.clear();
    mesh->principalDir1.clear();
    mesh->principalDir2.clear();
    mesh->principalCurv1.clear();
    mesh->principalCurv2.clear();
    mesh->dcurv.clear();
    mesh->cornerareas.clear();
    mesh->pointareas.clear();
    mesh->values.clear();
    mesh->tstrips.clear();
    mesh->grid.clear();
    // A size of -1 fails the width and height test in triangulate_grid, so no faces are made from
    // the emptied grid.
    mesh->gridWidth = -1;
    mesh->gridHeight = -1;
    mesh->neighbors.clear();
    mesh->adjacentfaces.clear();
    mesh->across_edge.clear();
    mesh->edges.clear();
    mesh->bbox.valid = false;
    mesh->bsphere.valid = false;
    mesh->selectionVertices.clear();
    mesh->selectionFaces.clear();
    mesh->invalidate(Mesh::LT_ALL);
}

}  // namespace

// Turns the mask into a renumbering table and leaves the moving to remap_verts. With five vertices
// and 1 and 3 marked, the table is {0, -1, 1, -1, 2}. Kept vertices never get a higher number than
// before, so remap_verts can work in place.
void remove_vertices(Mesh* mesh, const std::vector<bool>& toremove)
{
    const size_t nv = mesh->vertices.size();
    if (nv == 0) return;

    Mesh::dprintf("Removing vertices... ");
    std::vector<int> remap(nv);
    int next = 0;
    for (size_t i = 0; i < nv; ++i) {
        if (i < toremove.size() && toremove[i])
            remap[i] = -1;
        else
            remap[i] = next++;
    }
    const int removed = int(nv) - next;
    // Returning here keeps the strips, faces and derived tables as they are; remap_verts would
    // rebuild the derived ones for nothing.
    if (removed == 0) {
        Mesh::dprintf("None removed.\n");
        return;
    }
    remap_verts(mesh, remap);
    Mesh::dprintf("%d vertices removed... Done.\n", removed);
}

void remove_unused_vertices(Mesh* mesh)
{
    const size_t nv = mesh->vertices.size();
    // A mesh that holds only strips or only a grid has no faces either, so its vertices are kept
    // as well.
    if (nv == 0 || mesh->faces.empty()) return;

    std::vector<bool> unused(nv, true);
    for (const Mesh::Face& f : mesh->faces)
        for (int k = 0; k < 3; ++k) {
            const int v = f[k];
            // A corner outside the vertex table marks nothing here. Its face is dropped in
            // remap_verts if some vertex turns out to be unused.
            if (v >= 0 && size_t(v) < nv) unused[size_t(v)] = false;
        }
    remove_vertices(mesh, unused);
}

void remove_faces(Mesh* mesh, const std::vector<bool>& toremove)
{
    const size_t nf = mesh->faces.size();
    if (nf == 0) return;

    // Read before the strips are cleared on the next line, because it decides whether they are
    // rebuilt at the end.
    const bool hadStrips = !mesh->tstrips.empty();
    mesh->tstrips.clear();
    // The adjacency tables depend on face positions, which shift when the list is compacted, so
    // they are emptied first.
    mesh->adjacentfaces.clear();
    mesh->neighbors.clear();
    mesh->across_edge.clear();
    mesh->cornerareas.clear();
    mesh->pointareas.clear();
    mesh->invalidate(Mesh::LT_TSTRIPS | kAdjacencyBits | Mesh::LT_POINTAREAS);

    Mesh::dprintf("Removing faces... ");
    size_t kept = 0;
    for (size_t i = 0; i < nf; ++i) {
        if (i < toremove.size() && toremove[i]) continue;
        // kept never runs ahead of i, so a write lands on a face that has already been examined
        // and the list can be compacted in place.
        if (kept != i) mesh->faces[kept] = mesh->faces[i];
        ++kept;
    }
    if (kept == nf) {
        Mesh::dprintf("None removed.\n");
        return;
    }
    mesh->faces.resize(kept);
    Mesh::dprintf("%d faces removed... Done.\n", int(nf - kept));
    // Has to follow the resize: need_tstrips works from the final face list and asks for
    // across_edge again, which was emptied above. With no faces left it builds nothing.
    if (hadStrips) mesh->need_tstrips();
    mesh->bbox.valid = false;
    mesh->bsphere.valid = false;
    mesh->invalidate(Mesh::LT_BBOX | Mesh::LT_BSPHERE);
}

// Judges each face by squared edge lengths and hands the marked ones to remove_faces. That call is
// made even when no face is marked, so strips, adjacency and point areas are emptied in either
// case.
void remove_sliver_faces(Mesh* mesh)
{
    const size_t nf = mesh->faces.size();
    if (nf == 0) return;
    const float l = 4.0f * mesh->feature_size();
    // dist2 gives squared lengths, so the limit is squared too: a feature size of 0.1 gives l =
    // 0.4 and a limit of 0.16.
    const float limit = l * l;
    const std::vector<point>& v = mesh->vertices;

    // One byte per face lets the parallel loop write its results independently; neighbouring bits
    // of a vector<bool> share storage and could not be written at the same time.
    std::vector<unsigned char> sliver(nf, 0);
#pragma omp parallel for schedule(static)
    for (ptrdiff_t i = 0; i < ptrdiff_t(nf); ++i) {
        const Mesh::Face& f = mesh->faces[size_t(i)];
        // Corners index the vertex table directly, so the faces must name existing vertices when
        // this runs.
        const point& a = v[size_t(f[0])];
        const point& b = v[size_t(f[1])];
        const point& c = v[size_t(f[2])];
        const float e0 = dist2(a, b), e1 = dist2(b, c), e2 = dist2(c, a);
        if (e0 < limit && e1 < limit && e2 < limit) continue;
        const float m = std::min(e0, std::min(e1, e2));
        // The smallest angle lies opposite the shortest edge m. By the law of cosines, s is twice
        // the product of the other two lengths times the cosine of that angle.
        const float s = e0 + e1 + e2 - 2.0f * m;
        // Squaring avoids the roots. Squared edges 16, 16 and 1 give s = 31 and cos2 = 961 / 1024,
        // about 0.94, which is above 0.85, so the face is marked.
        const float cos2 = s * s * m / (4.0f * e0 * e1 * e2);
        // A NaN (zero-length edge) fails the test and marks the face too.
        if (!(cos2 < 0.85f)) sliver[size_t(i)] = 1;
    }
    std::vector<bool> mask(nf);
    for (size_t i = 0; i < nf; ++i) mask[i] = sliver[i] != 0;
    remove_faces(mesh, mask);
}

void remap_verts(Mesh* mesh, const std::vector<int>& remap)
{
    const size_t nv = mesh->vertices.size();
    // Both refusals come before the first change, so a rejected table leaves the mesh as it was.
    if (remap.size() != nv) {
        Mesh::eprintf("remap_verts called with wrong table size!\n");
        return;
    }

    // Highest new index in use; the tables end up k + 1 long. For {0, -1, 1} that is 1, giving two
    // vertices.
    int k = -1;
    bool anySurvive = false, anyDrop = false, inPlace = true;
    for (size_t i = 0; i < nv; ++i) {
        const int j = remap[i];
        if (j >= 0) {
            if (size_t(j) >= nv) {
                Mesh::eprintf("remap_verts called with an index out of range!\n");
                return;
            }
            anySurvive = true;
            k = std::max(k, j);
            // A single upward move, such as 0 to 2, is enough to make the forward pass overwrite
            // an unread entry, so it switches every table to the copying path.
            if (size_t(j) > i) inPlace = false;
        } else {
            anyDrop = true;
        }
    }
    // Also reached when the mesh has no vertices and the table is empty.
    if (!anySurvive) {
        empty_mesh(mesh);
        return;
    }

    // State on entry that decides what is refreshed at the end.
    const bool hadFaces = !mesh->faces.empty();
    // These must be read before any work starts, because retriangulating the grid goes through
    // remove_faces, which empties strips, areas and adjacency on the way.
    const bool hadStrips = !mesh->tstrips.empty();
    const bool hadAreas = !mesh->pointareas.empty() || !mesh->cornerareas.empty();
    const bool hadBBox = mesh->bbox.valid;
    const bool hadBSphere = mesh->bsphere.valid;
    const bool hadNeighbors = !mesh->neighbors.empty();
    const bool hadAdjacent = !mesh->adjacentfaces.empty();
    const bool hadAcross = !mesh->across_edge.empty();

    if (anyDrop) {
        if (!mesh->grid.empty()) {
            // The faces are rebuilt from the renumbered grid below.
            mesh->faces.clear();
            mesh->tstrips.clear();
        } else if (!mesh->tstrips.empty()) {
            // A strip cannot lose a vertex from its middle, so its triangles are turned into faces
            // first. This has to happen while the vertices still carry their old numbers, which
            // the strips use.
            if (mesh->faces.empty()) mesh->unpack_tstrips();
            mesh->tstrips.clear();
        }
        mesh->invalidate(Mesh::LT_TSTRIPS);
    }

    // Per-vertex tables, moved in place.
    const size_t newSize = size_t(k) + 1;
    remap_table(mesh->vertices, remap, newSize, inPlace);
    remap_table(mesh->colors, remap, newSize, inPlace);
    remap_table(mesh->confidences, remap, newSize, inPlace);
    remap_table(mesh->flags, remap, newSize, inPlace);
    remap_table(mesh->normals, remap, newSize, inPlace);
    remap_table(mesh->principalDir1, remap, newSize, inPlace);
    remap_table(mesh->principalDir2, remap, newSize, inPlace);
    remap_table(mesh->principalCurv1, remap, newSize, inPlace);
    remap_table(mesh->principalCurv2, remap, newSize, inPlace);
    remap_table(mesh->dcurv, remap, newSize, inPlace);
    remap_table(mesh->values, remap, newSize, inPlace);
    remap_table(mesh->texcoords, remap, newSize, inPlace);

    // Faces: renumber, keep those whose three corners survive (in order).
    auto mapped = [&](int v) { return (v >= 0 && size_t(v) < nv) ? remap[size_t(v)] : -1; };
    {
        std::vector<Mesh::Face>& faces = mesh->faces;
        size_t out = 0;
        for (size_t i = 0; i < faces.size(); ++i) {
            const Mesh::Face f = faces[i];
            // With remap {0, -1, 1, 2}, face (0, 2, 3) becomes (0, 1, 2), while face (0, 1, 2) is
            // dropped because vertex 1 is gone. The lookup uses the old vertex count, as the face
            // still holds old indexes.
            const int a = mapped(f[0]), b = mapped(f[1]), c = mapped(f[2]);
            if (a < 0 || b < 0 || c < 0) continue;
            faces[out++] = Mesh::Face(a, b, c);
        }
        faces.resize(out);
    }

    // Grid: renumbered, dropped vertices become -1.
    for (int& g : mesh->grid)
        if (g >= 0) g = mapped(g);

    // Runs after the vertices and the grid are both renumbered, since triangulate_grid looks up
    // positions through the grid cells.
    if (hadFaces && mesh->faces.empty() && !mesh->grid.empty()) {
        if (mesh->tstrips.empty())
            mesh->triangulate_grid(true);
        else
            mesh->unpack_tstrips();
    }

    // Strips survive only when no vertex was dropped; renumber them in the
    // terminated form, where every entry other than -1 is a vertex index.
    if (!mesh->tstrips.empty()) {
        mesh->convert_strips(Mesh::MINUS_ONE_TERMINATED);
        // Reached with no negative entries in remap, so no vertex can turn into a false
        // terminator.
        for (int& s : mesh->tstrips)
            if (s >= 0 && size_t(s) < nv) s = remap[size_t(s)];
        mesh->convert_strips(Mesh::LENGTH_PREFIXED);
    }

    // Refresh the derived tables that existed.
    if (hadAreas) {
        // Clearing comes before the request, so that the old values are not taken for finished
        // ones. The tables below follow the same order.
        mesh->pointareas.clear();
        mesh->cornerareas.clear();
        mesh->invalidate(Mesh::LT_POINTAREAS);
        mesh->need_pointareas();
    }
    if (hadBBox) {
        mesh->bbox.valid = false;
        mesh->invalidate(Mesh::LT_BBOX);
        mesh->need_bbox();
    }
    if (hadBSphere) {
        mesh->bsphere.valid = false;
        mesh->invalidate(Mesh::LT_BSPHERE);
        mesh->need_bsphere();
    }
    if (hadNeighbors) {
        mesh->neighbors.clear();
        mesh->invalidate(Mesh::LT_NEIGHBORS);
        mesh->need_neighbors();
    }
    if (hadAdjacent) {
        mesh->adjacentfaces.clear();
        mesh->invalidate(Mesh::LT_ADJACENTFACES);
        mesh->need_adjacentfaces();
    }
    if (hadAcross) {
        mesh->across_edge.clear();
        mesh->invalidate(Mesh::LT_ACROSS_EDGE);
        mesh->need_across_edge();
    }

    // Uses the faces unpacked above when the mesh had only strips, so it must come before those
    // faces are cleared. Strips that survived renumbering are left alone.
    if (hadStrips) mesh->need_tstrips();
    if (!hadFaces && !mesh->faces.empty()) {
        // A strips-only mesh stays strips-only. The face-indexed tables built from
        // the temporary faces go with them.
        mesh->faces.clear();
        mesh->across_edge.clear();
        mesh->adjacentfaces.clear();
        mesh->neighbors.clear();
        mesh->invalidate(kAdjacencyBits);
    }
}

// Builds a full permutation and passes it to remap_verts. With four vertices and the single face
// (2, 0, 3), the visits give 2, 0 and 3 the numbers 0, 1 and 2, and unused vertex 1 gets 3, so
// remap is {1, 3, 0, 2}.
void reorder_verts(Mesh* mesh)
{
    Mesh::dprintf("Reordering vertices... ");
    const size_t nv = mesh->vertices.size();
    std::vector<int> remap(nv, -1);
    int n = 0;
    auto visit = [&](int v) {
        if (v >= 0 && size_t(v) < nv && remap[size_t(v)] < 0) remap[size_t(v)] = n++;
    };
    if (!mesh->grid.empty()) {
        for (int g : mesh->grid) visit(g);
    } else if (mesh->tstrips.empty()) {
        for (const Mesh::Face& f : mesh->faces)
            for (int c = 0; c < 3; ++c) visit(f[c]);
    } else {
        // In the length-prefixed form the lengths would be visited as if they were vertices. The
        // -1 terminators are skipped by visit.
        mesh->convert_strips(Mesh::MINUS_ONE_TERMINATED);
        for (int s : mesh->tstrips) visit(s);
        mesh->convert_strips(Mesh::LENGTH_PREFIXED);
    }
    // Leaves no negative entry, so remap_verts drops nothing and keeps the strips.
    for (size_t i = 0; i < nv; ++i)
        if (remap[i] < 0) remap[i] = n++;
    remap_verts(mesh, remap);
    Mesh::dprintf("Done.\n");
}

}  // namespace meshkernel
