// Whole-mesh transforms and filters, and the kernel's shared random source.
#include "MeshTransforms.h"

#include <cstddef>
#include <utility>

#include "KDtree.h"
#include "MeshRemove.h"

namespace meshkernel {

// ---------------------------------------------------------------------- random source

namespace detail {
// The state is a function-local static, so it is initialised on the first call, even when that
// call comes from another file's static initialiser. Storing through the returned reference
// restarts the sequence.
std::atomic<uint32_t>& tinyrnd_state()
{
    static std::atomic<uint32_t> state{0};
    return state;
}
}  // namespace detail

// From state 0 the first draw gives next = 1013904223, which is returned as about 0.236068.
float tinyrnd()
{
    std::atomic<uint32_t>& state = detail::tinyrnd_state();
    uint32_t old = state.load(std::memory_order_relaxed);
    uint32_t next;
    // A failed exchange loads the current state into old, so next is computed again from the value
    // another thread left. Relaxed order is enough because no other data is published through the
    // state.
    do {
        next = old * 1664525u + 1013904223u;
    } while (!state.compare_exchange_weak(old, next, std::memory_order_relaxed));
    // float(next) rounds to 24 significant bits. From 4294967168 upwards it becomes 2^32, which
    // makes the result exactly 1, so callers must allow for the upper end.
    return float(next) * (1.0f / 4294967296.0f);
}

// ---------------------------------------------------------------------- transforms

void apply_xform(Mesh* mesh, const xform& xf, bool frame, bool geometry)
{
    // Normal matrix: inverse transpose of the linear part.
    xform n = invert_xform(xf);
    // Elements 12 to 14 hold the translation, which must not move a direction; the three swaps
    // then transpose the 3x3 part. With x stretched by 2, a normal (1, 1, 0) becomes (0.5, 1, 0)
    // and stays perpendicular to the stretched surface.
    n[12] = n[13] = n[14] = 0;
    std::swap(n[1], n[4]);
    std::swap(n[2], n[8]);
    std::swap(n[6], n[9]);

    // The origin and the centre of rotation are positions and take the full transform; the axes
    // are directions and take the normal matrix, which carries no translation.
    if (frame) {
        mesh->xrefO = xf * mesh->xrefO;
        mesh->xrefCenterOfRotation = xf * mesh->xrefCenterOfRotation;
        mesh->xrefX = n * mesh->xrefX;
        mesh->xrefY = n * mesh->xrefY;
        mesh->xrefZ = n * mesh->xrefZ;
    }
    if (!geometry) return;

    const ptrdiff_t nv = ptrdiff_t(mesh->vertices.size());
    point* v = mesh->vertices.data();
    // Normals are transformed only when there is exactly one per vertex; any other
    // list is not indexable by vertex and is left as it is.
    point* nrm = (!mesh->normals.empty() && ptrdiff_t(mesh->normals.size()) == nv) ? mesh->normals.data() : nullptr;
#pragma omp parallel for schedule(static)
    // Each pass reads and writes only entry i, so the threads need no locking.
    for (ptrdiff_t i = 0; i < nv; ++i) {
        v[i] = xf * v[i];
        if (nrm) {
            point t = n * nrm[i];
            nrm[i] = normalize(t);
        }
    }

    // The valid flag is read before it is cleared, because only bounds that were current get
    // rebuilt. This has to follow the loop above, or they would be measured on the old positions.
    if (mesh->bbox.valid) {
        mesh->bbox.valid = false;
        mesh->invalidate(Mesh::LT_BBOX);
        mesh->need_bbox();
    }
    if (mesh->bsphere.valid) {
        mesh->bsphere.valid = false;
        mesh->invalidate(Mesh::LT_BSPHERE);
        mesh->need_bsphere();
    }
}

void trans(Mesh* mesh, const point& t)
{
    apply_xform(mesh, xform::translation(t), true, true);
}

void rot(Mesh* mesh, float angle, const point& axis)
{
    apply_xform(mesh, xform::rotation(double(angle), axis), true, true);
}

void scale(Mesh* mesh, float s)
{
    apply_xform(mesh, xform::scaling(double(s)), true, true);
}

void scale(Mesh* mesh, float sx, float sy, float sz)
{
    apply_xform(mesh, xform::scaling(double(sx), double(sy), double(sz)), true, true);
}

void scale(Mesh* mesh, float s, const point& dir)
{
    // A zero vector gives no axis to scale along, so this returns before a matrix is built from
    // it.
    if (len2(dir) == 0.0f) return;
    apply_xform(mesh, xform::scaling(double(s), dir), true, true);
}

// ---------------------------------------------------------------------- filters

void faceflip(Mesh* mesh)
{
    // Strips encode the old orientation in their order, so they are dropped here and requested
    // again only after the faces have been reversed.
    const bool hadStrips = !mesh->tstrips.empty();
    mesh->tstrips.clear();
    mesh->invalidate(Mesh::LT_TSTRIPS);

    Mesh::dprintf("Flipping faces... ");
    const ptrdiff_t nf = ptrdiff_t(mesh->faces.size());
    Mesh::Face* f = mesh->faces.data();
    // The across-edge table follows: with corners 0 and 2 swapped, the edges
    // opposite them swap too, and every pair of neighbours stays consistently
    // oriented, so swapping the two entries gives exactly the rebuilt table.
    Mesh::Face* ae = (ptrdiff_t(mesh->across_edge.size()) == nf) ? mesh->across_edge.data() : nullptr;
#pragma omp parallel for schedule(static)
    // A face (4, 7, 9) becomes (9, 7, 4): corner 1 stays in place and the winding reverses.
    for (ptrdiff_t i = 0; i < nf; ++i) {
        std::swap(f[i][0], f[i][2]);
        if (ae) std::swap(ae[i][0], ae[i][2]);
    }
    // A table whose size differs from the face list cannot be matched entry by entry, so it is
    // discarded instead of being left with the old orientation.
    if (!ae && !mesh->across_edge.empty()) {
        mesh->across_edge.clear();
        mesh->invalidate(Mesh::LT_ACROSS_EDGE);
    }
    Mesh::dprintf("Done.\n");

    if (hadStrips) mesh->need_tstrips();
}

double signedVolume(const Mesh* mesh)
{
    const int nv = int(mesh->vertices.size());
    if (nv == 0) return 0.0;
    // Tetrahedra from the first vertex rather than the origin, in double: the sum
    // keeps its precision on a mesh far from the origin.
    const point& o = mesh->vertices[0];
    // For the tetrahedron (0,0,0), (1,0,0), (0,1,0), (0,0,1), faces touching vertex 0 add nothing
    // because one row of q is zero. Face (1, 2, 3) adds 1, so the result is 1/6; wound as (1, 3,
    // 2) it would be -1/6.
    double sum = 0.0;
    for (const Mesh::Face& f : mesh->faces) {
        if (f[0] < 0 || f[1] < 0 || f[2] < 0 || f[0] >= nv || f[1] >= nv || f[2] >= nv) continue;
        double q[3][3];
        for (int k = 0; k < 3; ++k)
            for (int a = 0; a < 3; ++a) q[k][a] = double(mesh->vertices[size_t(f[k])][a]) - double(o[a]);
        // This is the scalar triple product of the three corner vectors, six times the signed
        // volume of one tetrahedron, hence the division at the end.
        sum += q[0][0] * (q[1][1] * q[2][2] - q[1][2] * q[2][1]) + q[0][1] * (q[1][2] * q[2][0] - q[1][0] * q[2][2]) +
               q[0][2] * (q[1][0] * q[2][1] - q[1][1] * q[2][0]);
    }
    return sum / 6.0;
}

static void turnInsideOut(Mesh* mesh)
{
    faceflip(mesh);
    // faceflip changes only corner order, so stored normals must be negated here to agree with the
    // new winding.
    for (point& n : mesh->normals) n = -n;
}

bool orientOutward(Mesh* mesh)
{
    // Written as a negated comparison so that a NaN volume also counts as nothing to do.
    if (!mesh || !(signedVolume(mesh) < 0.0)) return false;
    turnInsideOut(mesh);
    return true;
}

std::unique_ptr<Mesh> outwardCopy(Mesh* mesh)
{
    // The volume is tested before copying, so a mesh that needs no turning costs no copy. A null
    // mesh gives null too.
    if (!mesh || !(signedVolume(mesh) < 0.0)) return nullptr;
    auto copy = std::make_unique<Mesh>(mesh, false, false);
    turnInsideOut(copy.get());
    return copy;
}

void offset(Mesh* mesh, float d)
{
    mesh->need_normals();
    Mesh::dprintf("Creating offset surface... ");
    const ptrdiff_t nv = ptrdiff_t(mesh->vertices.size());
    // Without one normal per vertex nothing moves, although the bounds below are still dropped.
    // Unlike apply_xform, this leaves the bounds invalid until someone asks for them.
    if (ptrdiff_t(mesh->normals.size()) == nv) {
        point* v = mesh->vertices.data();
        const point* n = mesh->normals.data();
#pragma omp parallel for schedule(static)
        for (ptrdiff_t i = 0; i < nv; ++i) v[i] = v[i] + d * n[i];
    }
    Mesh::dprintf("Done.\n");
    mesh->bbox.valid = false;
    mesh->bsphere.valid = false;
    mesh->invalidate(Mesh::LT_BBOX | Mesh::LT_BSPHERE);
}

void clip(Mesh* mesh, const box& b)
{
    const size_t nv = mesh->vertices.size();
    std::vector<bool> outside(nv, false);
    for (size_t i = 0; i < nv; ++i) {
        const point& p = mesh->vertices[i];
        for (int c = 0; c < 3; ++c)
            if (p[c] < b.min[c] || p[c] > b.max[c]) {
                outside[i] = true;
                break;
            }
    }
    remove_vertices(mesh, outside);
}

void erode(Mesh* mesh)
{
    const size_t nv = mesh->vertices.size();
    std::vector<bool> bdy(nv, false);
    // The whole mask is collected before anything is removed; removing during the scan would turn
    // inner vertices into border ones and peel off more than one ring.
    for (size_t i = 0; i < nv; ++i) bdy[i] = mesh->is_bdy(int(i));
    remove_vertices(mesh, bdy);
}

bool erode3bdyfaces(Mesh* mesh)
{
    bool removed = false;
    // Removing faces exposes a new border, so the test starts over. Every repeated pass has marked
    // at least one face, which guarantees an end. A square of two triangles vanishes in the first
    // pass, since all four vertices are on its border.
    for (;;) {
        const size_t nf = mesh->faces.size();
        std::vector<bool> mask(nf, false);
        bool any = false;
        for (size_t i = 0; i < nf; ++i) {
            const Mesh::Face& f = mesh->faces[i];
            if (mesh->is_bdy(f[0]) && mesh->is_bdy(f[1]) && mesh->is_bdy(f[2])) {
                mask[i] = true;
                any = true;
            }
        }
        if (!any) break;
        remove_faces(mesh, mask);
        remove_unused_vertices(mesh);
        removed = true;
    }
    if (removed) mesh->need_normals(true);
    return removed;
}

void noisify(Mesh* mesh, float amount)
{
    mesh->need_normals();
    mesh->need_neighbors();
    const size_t nv = mesh->vertices.size();
    const bool hasNormals = mesh->normals.size() == nv;
    const bool hasNeighbors = mesh->neighbors.size() == nv;
    // Displacements are gathered first and added at the end, so every vertex is computed from its
    // neighbours' unmoved positions.
    std::vector<point> disp(nv);

    for (size_t i = 0; i < nv; ++i) {
        const point v = mesh->vertices[i];
        if (hasNeighbors) {
            const std::vector<int>& nb = mesh->neighbors[i];
            for (int j : nb) {
                // The draw comes before the index check, so a skipped neighbour still uses up a
                // number and later vertices see the same sequence.
                const float r = tinyrnd();
                if (j < 0 || size_t(j) >= nv) continue;
                const point d = mesh->vertices[size_t(j)] - v;
                // For a positive amount the step stays shorter than amount however long the edge
                // is: length 3, amount 1 and r = 1 give 3 * 1 / 4 = 0.75.
                disp[i] = disp[i] + (d * r) * (amount / (len(d) + amount));
            }
            if (!nb.empty()) disp[i] = disp[i] / float(nb.size());
        }
        const float r = tinyrnd();
        // 2r - 1 maps the draw to [-1, 1], so r = 0.25 moves the vertex by half of amount against
        // its normal.
        if (hasNormals) disp[i] = disp[i] + (mesh->normals[i] * (2.0f * r - 1.0f)) * amount;
    }
    for (size_t i = 0; i < nv; ++i) mesh->vertices[i] = mesh->vertices[i] + disp[i];
}

bool cleanRedundantPoints(std::vector<point>& pts, float minDist2)
{
    if (pts.size() < 2) return false;
    // Compaction with a write cursor: each point is compared with the last kept one.
    size_t kept = 1;
    // With x values 0, 0.6, 1.2 and minDist2 = 1, 0.6 is dropped (0.36) and 1.2 is kept, because
    // it is measured from 0 (1.44) and not from the dropped point. The first point always stays.
    for (size_t i = 1; i < pts.size(); ++i) {
        if (dist2(pts[i], pts[kept - 1]) <= minDist2) continue;
        if (kept != i) pts[kept] = pts[i];
        ++kept;
    }
    const bool shrank = kept < pts.size();
    pts.resize(kept);
    return shrank;
}

// ---------------------------------------------------------------------- local normals

namespace {

point mean_normal(const Mesh* mesh, const std::vector<const float*>& found)
{
    point sum;
    int count = 0;
    if (mesh->vertices.empty()) return point(1, 0, 0);
    const float* base = &mesh->vertices[0][0];
    const size_t nn = mesh->normals.size();
    for (const float* p : found) {
        // The tree returns pointers to the x coordinate inside mesh->vertices, so an offset of 21
        // floats means vertex 7. The pointers must come from this very array; reallocating it
        // after building the tree breaks the arithmetic.
        const ptrdiff_t idx = (p - base) / 3;
        if (idx < 0 || size_t(idx) >= nn) continue;
        sum = sum + mesh->normals[size_t(idx)];
        ++count;
    }
    if (count == 0) return point(1, 0, 0);
    sum = sum / float(count);
    return normalize(sum);
}

}  // namespace

point localNormalByPoint(Mesh* mesh, const KDtree* kd, point p, int k)
{
    std::vector<const float*> found;
    // Without a tree or with k below 1, found stays empty and mean_normal returns its fallback
    // direction.
    if (kd && k > 0) kd->find_k_closest_to_pt(found, k, p.data(), 0.0f, nullptr);
    return mean_normal(mesh, found);
}

point localNormalByIndex(Mesh* mesh, const KDtree* kd, int v, int k)
{
    if (v < 0 || size_t(v) >= mesh->vertices.size()) return point(1, 0, 0);
    return localNormalByPoint(mesh, kd, mesh->vertices[size_t(v)], k);
}

point localNormalByPointByDistance(Mesh* mesh, const KDtree* kd, point p, float r)
{
    std::vector<const float*> found;
    if (kd) kd->find_n_closest_to_pt(found, p.data(), r, nullptr);
    return mean_normal(mesh, found);
}

point localNormalByIndexByDistance(Mesh* mesh, const KDtree* kd, int v, float r)
{
    if (v < 0 || size_t(v) >= mesh->vertices.size()) return point(1, 0, 0);
    return localNormalByPointByDistance(mesh, kd, mesh->vertices[size_t(v)], r);
}

}  // namespace meshkernel
