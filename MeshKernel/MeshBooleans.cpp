/*
 * Combines two triangle meshes by union, intersection, difference and cut variants, and returns
 * new meshes that the caller owns. Both operands are first copied into the kit's flat records,
 * whose sizes must be set before any vertex or face is stored. Without both search trees, or with
 * two closed operands, the kit computes the result directly. Otherwise the kit only resolves the
 * crossings, and the resolved mesh is split into connected components that are assigned to an
 * operand, tested for lying inside the other, and then kept, removed or flipped. An empty result
 * list means failure.
 */
#include "MeshBooleans.h"

#include <limits>
#include <memory>
#include <new>

#include "MeshEdges.h"
#include "MeshRemove.h"

namespace meshkernel {

// ---------------------------------------------------------------------------
// LibCork
// ---------------------------------------------------------------------------

void LibCork::setMeshVerticesAndFaces(bool first, int vertexCount, int triangleCount)
{
    // Must precede setMeshVertex and setMeshFace, which ignore indices beyond the counts set here.
    // It replaces the whole record, so earlier contents are lost and entries never set stay zero.
    // Negative counts become 0.
    TriMeshRecord r;
    r.n_vertices = uint32_t(vertexCount > 0 ? vertexCount : 0);
    r.n_triangles = uint32_t(triangleCount > 0 ? triangleCount : 0);
    r.vertices.assign(size_t(r.n_vertices) * 3, 0.0f);
    r.triangles.assign(size_t(r.n_triangles) * 3, 0u);
    rec(first) = std::move(r);
}

void LibCork::setMeshVertex(bool first, int i, float x, float y, float z)
{
    TriMeshRecord& r = rec(first);
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one. Index 2 then fills floats 6 to 8.
    if (i < 0 || uint32_t(i) >= r.n_vertices)
        return;
    float* v = &r.vertices[size_t(i) * 3];
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

void LibCork::setMeshFace(bool first, int i, int a, int b, int c)
{
    TriMeshRecord& r = rec(first);
    if (i < 0 || uint32_t(i) >= r.n_triangles)
        return;
    uint32_t* t = &r.triangles[size_t(i) * 3];
    t[0] = uint32_t(a);  // negative indices become out of range; the kit rejects them
    t[1] = uint32_t(b);
    t[2] = uint32_t(c);
}

static void fillRecord(TriMeshRecord& r, const std::vector<pt>& vertices, const std::vector<fa>& triangles)
{
    // Starts from a new record so that nothing of the previous operand survives. The vectors are
    // copied, so the caller may change or free them before an operation runs.
    r = TriMeshRecord();
    r.n_vertices = uint32_t(vertices.size());
    r.n_triangles = uint32_t(triangles.size());
    r.vertices.reserve(vertices.size() * 3);
    for (const pt& p : vertices) {
        r.vertices.push_back(p.x);
        r.vertices.push_back(p.y);
        r.vertices.push_back(p.z);
    }
    r.triangles.reserve(triangles.size() * 3);
    for (const fa& f : triangles) {
        r.triangles.push_back(f.a);
        r.triangles.push_back(f.b);
        r.triangles.push_back(f.c);
    }
}

void LibCork::setMeshA(std::vector<pt>& vertices, std::vector<fa>& triangles) { fillRecord(a_, vertices, triangles); }
void LibCork::setMeshB(std::vector<pt>& vertices, std::vector<fa>& triangles) { fillRecord(b_, vertices, triangles); }

bool LibCork::run(BooleanKitOp op, std::vector<pt>& vertices, std::vector<fa>& triangles)
{
    // Cleared first, so a failed operation hands back empty arrays rather than old contents. The
    // operands live in a_ and b_, so the caller may reuse its input vectors for the output.
    vertices.clear();
    triangles.clear();
    TriMeshRecord out;
    // The kit also fills lastTrianglesOfA_, which MeshResolveIntersection reads afterwards.
    if (!booleanKit(op, a_, b_, out, &lastTrianglesOfA_))
        return false;
    try {
        vertices.resize(out.n_vertices);
        for (uint32_t i = 0; i < out.n_vertices; ++i)
            vertices[i] = pt{out.vertices[3 * i], out.vertices[3 * i + 1], out.vertices[3 * i + 2]};
        triangles.resize(out.n_triangles);
        for (uint32_t i = 0; i < out.n_triangles; ++i)
            triangles[i] = fa{out.triangles[3 * i], out.triangles[3 * i + 1], out.triangles[3 * i + 2]};
    } catch (const std::bad_alloc&) {
        // The vertices may already be complete when the triangles fail to allocate, so both arrays
        // are emptied to avoid handing back half a mesh.
        vertices.clear();
        triangles.clear();
        return false;
    }
    return true;
}

bool LibCork::MeshUnion(std::vector<pt>& v, std::vector<fa>& t) { return run(BooleanKitOp::Union, v, t); }
bool LibCork::MeshDifference(std::vector<pt>& v, std::vector<fa>& t) { return run(BooleanKitOp::Difference, v, t); }
bool LibCork::MeshCutDifference(std::vector<pt>& v, std::vector<fa>& t)
{
    return run(BooleanKitOp::CutDifference, v, t);
}
bool LibCork::MeshIntersection(std::vector<pt>& v, std::vector<fa>& t)
{
    return run(BooleanKitOp::Intersection, v, t);
}
bool LibCork::MeshCutIntersection(std::vector<pt>& v, std::vector<fa>& t)
{
    return run(BooleanKitOp::CutIntersection, v, t);
}
bool LibCork::MeshSymmetricDifference(std::vector<pt>& v, std::vector<fa>& t)
{
    return run(BooleanKitOp::SymmetricDifference, v, t);
}
bool LibCork::MeshResolveIntersection(std::vector<pt>& v, std::vector<fa>& t)
{
    // Reset first, so a failed run leaves 0 instead of the count from an earlier one.
    resolvedA_ = 0;
    if (!run(BooleanKitOp::ResolveIntersection, v, t))
        return false;
    resolvedA_ = int(lastTrianglesOfA_);
    return true;
}
bool LibCork::MeshResolveSelfIntersection(std::vector<pt>& v, std::vector<fa>& t)
{
    return run(BooleanKitOp::ResolveSelf, v, t);
}

// ---------------------------------------------------------------------------
// booleanMeshes
// ---------------------------------------------------------------------------

static void loadOperand(LibCork& kit, bool first, const Mesh* m)
{
    // The counts come first because they size the record that the two loops below fill.
    kit.setMeshVerticesAndFaces(first, int(m->vertices.size()), int(m->faces.size()));
    for (size_t i = 0; i < m->vertices.size(); ++i) {
        const point& p = m->vertices[i];
        kit.setMeshVertex(first, int(i), p[0], p[1], p[2]);
    }
    for (size_t j = 0; j < m->faces.size(); ++j) {
        const Mesh::Face& f = m->faces[j];
        kit.setMeshFace(first, int(j), f[0], f[1], f[2]);
    }
}

static Mesh* meshFromArrays(const std::vector<pt>& vertices, const std::vector<fa>& triangles)
{
    Mesh* m = new Mesh;
    const int64_t nv = int64_t(vertices.size()), nf = int64_t(triangles.size());
    // Sized before the threads start: each thread then writes to its own indices, and no vector
    // grows inside the parallel region.
    m->vertices.resize(size_t(nv));
    m->faces.resize(size_t(nf));
#pragma omp parallel if (nf > 65536)
    {
#pragma omp for schedule(static) nowait
        // The face loop may begin before this one ends, because the two write different arrays.
        // The end of the parallel region makes both complete before the normals are requested.
        for (int64_t i = 0; i < nv; ++i) {
            const pt& p = vertices[size_t(i)];
            m->vertices[size_t(i)] = point(p.x, p.y, p.z);
        }
#pragma omp for schedule(static)
        for (int64_t i = 0; i < nf; ++i) {
            const fa& f = triangles[size_t(i)];
            m->faces[size_t(i)] = Mesh::Face(int(f.a), int(f.b), int(f.c));
        }
    }
    m->need_normals(false);
    return m;
}

std::vector<Mesh*> booleanMeshes(int op, Mesh* A, const KDtree* kdA, Mesh* B, const KDtree* kdB)
{
    std::vector<Mesh*> result;
    if (!A || !B)
        return result;
    try {
        // Reserving the slot now means the later push_back cannot fail to allocate while it holds
        // a new mesh that nothing else would free.
        result.reserve(1);
        LibCork kit;
        loadOperand(kit, true, A);
        loadOperand(kit, false, B);
        // Closedness only chooses the route when both trees are given (it builds the
        // neighbour tables, which costs more than the kit's own checks on a large mesh).
        const bool withTrees = kdA && kdB;
        const bool closedA = withTrees && A->isClosed();
        const bool closedB = withTrees && B->isClosed();

        std::vector<pt> vertices;
        std::vector<fa> triangles;
        // This route gives a single mesh. The two operations that produce a pair have no case in
        // the switch, so they return an empty list here.
        if (!withTrees || (closedA && closedB)) {
            bool ok = false;
            switch (op) {
            case BOOL_UNION: ok = kit.MeshUnion(vertices, triangles); break;
            case BOOL_INTERSECTION: ok = kit.MeshIntersection(vertices, triangles); break;
            case BOOL_DIFFERENCE: ok = kit.MeshDifference(vertices, triangles); break;
            case BOOL_CUT_INTERSECTION: ok = kit.MeshCutIntersection(vertices, triangles); break;
            case BOOL_CUT_DIFFERENCE: ok = kit.MeshCutDifference(vertices, triangles); break;
            default: return result;
            }
            if (!ok) {
                Mesh::dprintf("Boolean operation %d failed\n", op);
                return result;
            }
            result.push_back(meshFromArrays(vertices, triangles));
            return result;
        }

        if (!kit.MeshResolveIntersection(vertices, triangles)) {
            Mesh::dprintf("Boolean operation %d failed: crossings not resolved\n", op);
            return result;
        }
        // Ownership passes to splitBooleanComponents, which either returns this mesh in its list
        // or deletes it, so it must not be freed here as well.
        Mesh* resolved = meshFromArrays(vertices, triangles);
        return splitBooleanComponents(resolved, A, kdA, closedA, B, kdB, closedB, op, kit.resolvedTrianglesOfA());
    } catch (...) {
        // Out of memory: a failure, like a failed kit operation.
        for (Mesh* m : result) delete m;
        return {};
    }
}

// ---------------------------------------------------------------------------
// splitBooleanComponents
// ---------------------------------------------------------------------------

namespace {

// One connected patch of the resolved mesh. A patch takes its side and inside flag as a whole, so
// all its faces share one mark.
struct Component {
    int side = 0;    // 0 = A, 1 = B
    int inside = -1; // -1 unknown, 0 outside the other operand, 1 inside
};

// What happens to a face: left alone, dropped, or turned over by reversing its winding.
enum Mark : unsigned char { KEEP, REMOVE, FLIP };

// Mark for (side, inside) under op; `first` selects the first or second result.
// Returns false when op marks nothing.
bool selectionRule(int op, bool first, bool closedA, bool closedB, Mark rule[2][2], bool& removeAllB)
{
    // rule[side][inside]
    auto set = [&](Mark ai, Mark ao, Mark bi, Mark bo) {
        // The arguments run A inside, A outside, B inside, B outside, while the table is indexed
        // by the inside flag, so the outside value goes to column 0.
        rule[0][1] = ai;
        rule[0][0] = ao;
        rule[1][1] = bi;
        rule[1][0] = bo;
    };
    removeAllB = false;
    switch (op) {
    // The parts of each surface buried in the other operand go, leaving the outer skin.
    // Intersection is the exact reverse.
    case BOOL_UNION: set(REMOVE, KEEP, REMOVE, KEEP); return true;
    case BOOL_INTERSECTION: set(KEEP, REMOVE, KEEP, REMOVE); return true;
    case BOOL_DIFFERENCE:
        // With two open surfaces nothing of B is kept, so the result is just A without its inside
        // part. Otherwise the part of B inside A closes the hole, turned over so that it faces out
        // of the remaining body.
        if (!closedA && !closedB) {
            set(REMOVE, KEEP, REMOVE, REMOVE);
            removeAllB = true;
        } else {
            set(REMOVE, KEEP, FLIP, REMOVE);
        }
        return true;
    // In the cut operations B only divides A and adds no faces. removeAllB extends this to patches
    // of B whose inside flag is still unknown.
    case BOOL_CUT_INTERSECTION: set(KEEP, REMOVE, REMOVE, REMOVE); removeAllB = true; return true;
    case BOOL_CUT_DIFFERENCE: set(REMOVE, KEEP, REMOVE, REMOVE); removeAllB = true; return true;
    // The first result is the difference and the second the intersection. Unlike the plain
    // difference, this ignores whether the operands are closed.
    case BOOL_DIFF_AND_INTERSECTION:
        if (first)
            set(REMOVE, KEEP, FLIP, REMOVE);
        else
            set(KEEP, REMOVE, KEEP, REMOVE);
        return true;
    case BOOL_CUTDIFF_AND_CUTINTERSECTION:
        if (first)
            set(REMOVE, KEEP, REMOVE, REMOVE);
        else
            set(KEEP, REMOVE, REMOVE, REMOVE);
        removeAllB = true;
        return true;
    default: return false;
    }
}

// Expects flags to hold one component label per face, not per vertex, and edits the mesh in place.
// An operation without a rule leaves it unchanged.
void applySelection(Mesh* m, const std::vector<Component>& comps, int op, bool first, bool closedA, bool closedB)
{
    Mark rule[2][2];
    bool removeAllB = false;
    if (!selectionRule(op, first, closedA, closedB, rule, removeAllB))
        return;
    const size_t nf = m->faces.size();
    std::vector<bool> toRemove(nf, false);
    bool anyRemoved = false;
    for (size_t f = 0; f < nf; ++f) {
        const Component& c = comps[m->flags[f]];
        // A patch that was never classified stays, unless it belongs to B and the operation
        // removes all of B.
        Mark mk = KEEP;
        if (c.inside >= 0)
            mk = rule[c.side][c.inside];
        else if (c.side == 1 && removeAllB)
            mk = REMOVE;
        // Swapping the last two corners reverses the winding: (4, 7, 9) becomes (4, 9, 7). The
        // rules for a second result contain no FLIP.
        if (mk == FLIP && first)
            std::swap(m->faces[f][1], m->faces[f][2]);
        else if (mk == REMOVE) {
            toRemove[f] = true;
            anyRemoved = true;
        }
    }
    if (anyRemoved) {
        // remove_faces compacts the faces; keep the labels in step with them.
        std::vector<unsigned int> labels;
        labels.reserve(nf);
        for (size_t f = 0; f < nf; ++f)
            if (!toRemove[f])
                labels.push_back(m->flags[f]);
        // The labels are gathered before this call because toRemove refers to the old face
        // numbers. They are stored after both calls, so flags ends with one label per remaining
        // face: labels {1, 1, 2, 2} without patch 2 leave {1, 1}.
        remove_faces(m, toRemove);
        remove_unused_vertices(m);
        m->flags = std::move(labels);
    }
}

} // namespace

namespace {

// The work of splitBooleanComponents on a resolved mesh with faces. `second`
// receives the second result as soon as it exists, so that the caller can free it
// when an allocation fails later.
void splitComponents(Mesh* resolved, const KDtree* kdA, bool closedA, const KDtree* kdB, bool closedB, int op,
                     int facesOfA, Mesh*& second)
{
    const int nf = int(resolved->faces.size());

    // 1. Face neighbours across edges shared by exactly two faces.
    std::unique_ptr<EdgeFaceMap> edges(buildEdgeFaceMap(resolved));
    std::vector<std::vector<int>> nbr(nf);
    for (const edgefull& e : *edges) {
        // Skipping edges with four faces is what separates the patches: the fill below cannot
        // cross the curve where the operands meet. Border edges with a single face have no
        // neighbour to link.
        if (e.faces.size() != 2)
            continue;
        nbr[e.faces[0]].push_back(e.faces[1]);
        nbr[e.faces[1]].push_back(e.faces[0]);
    }

    // 2. Components, labelled 1, 2, ... from the lowest unlabelled face.
    std::vector<unsigned int>& label = resolved->flags;
    // The vertex flags are borrowed for face labels, with 0 meaning not yet visited.
    // applySelection later reads them from the mesh.
    label.assign(nf, 0);
    std::vector<Component> comps(1);  // index 0 unused
    // The placeholder keeps this list in step with comps, so label k indexes both.
    std::vector<int> firstFace(1, -1);
    std::vector<int> stack;
    for (int start = 0; start < nf; ++start) {
        if (label[start])
            continue;
        const unsigned int k = unsigned(comps.size());
        comps.emplace_back();
        firstFace.push_back(start);
        // A face is labelled when pushed, not when popped, so it enters the stack only once. If
        // the only links are 0-1, 2-3 and 3-5 among six faces, the labels become 1, 1, 2, 2, 3, 2
        // and the first faces 0, 2 and 4.
        label[start] = k;
        stack.push_back(start);
        while (!stack.empty()) {
            int f = stack.back();
            stack.pop_back();
            for (int g : nbr[f])
                if (!label[g]) {
                    label[g] = k;
                    stack.push_back(g);
                }
        }
    }
    const int ncomp = int(comps.size()) - 1;

    // 3. Sides, by the nearer operand vertex within 0.1 of the first corner; ties and
    // no vertex in reach go to B.
    const float inf = std::numeric_limits<float>::infinity();
    int nA = 0, nB = 0;
    for (int k = 1; k <= ncomp; ++k) {
        // When the count is known, the faces of A come first in the resolved mesh, so the lowest
        // face settles the side: with 100 faces of A, a patch starting at 40 is A's and one
        // starting at 100 is B's. A negative count selects the distance test below.
        if (facesOfA >= 0) {
            comps[k].side = firstFace[k] < facesOfA ? 0 : 1;
            (comps[k].side ? nB : nA)++;
            continue;
        }
        const point& p = resolved->vertices[resolved->faces[firstFace[k]][0]];
        float dA2 = inf, dB2 = inf;
        // 0.01 is the square of the 0.1 reach, and the distances compared are squared too. A
        // missing tree acts like no vertex in reach and leaves the distance infinite.
        if (const float* q = kdA ? kdA->closest_to_pt(&p[0], 0.01f) : nullptr)
            dA2 = dist2(p, point(q[0], q[1], q[2]));
        if (const float* q = kdB ? kdB->closest_to_pt(&p[0], 0.01f) : nullptr)
            dB2 = dist2(p, point(q[0], q[1], q[2]));
        comps[k].side = dB2 <= dA2 ? 1 : 0;
        (comps[k].side ? nB : nA)++;
    }

    // 4. Counts.
    Mesh::dprintf("Components for Operator A %d\n", nA);
    if (nA == 1)
        Mesh::dprintf("  Operator A not completly cutted");
    Mesh::dprintf("Components for Operator B %d\n", nB);
    bool skipInside = false;
    if (nB == 1) {
        Mesh::dprintf("  Operator B not completly cutted\n");
        if (nA == 1) {
            Mesh::dprintf(" ->>>> No intersections : Volumetric problem?\n");
            // One patch on each side means that neither operand was divided. The flags then stay
            // unknown, and applySelection falls back to its default.
            skipInside = true;
        }
    }

    // 5. Inside flags from plane tests at the crossing edges (used by four faces).
    if (!skipInside) {
        // Counts patches whose flag is known, so the edge loop can stop once all have one.
        int classified = 0;
        auto classify = [&](const std::vector<int>& mine, int nMine, int other) {
            // An operand made of a single patch was not split into an inside and an outside part,
            // so it counts as outside without a plane test. Its faces here share that patch, so
            // looking at the first is enough.
            if (nMine < 2) {
                Component& c = comps[label[mine[0]]];
                if (c.inside == -1)
                    ++classified;
                c.inside = 0;
                return;
            }
            // The length of the normal does not matter, since it scales both sides of the
            // comparison.
            const point n = resolved->trinorm(other);
            const float ref = dot(n, resolved->centroid(other));
            for (int g : mine) {
                Component& c = comps[label[g]];
                // The first edge that reaches a patch decides its flag; later edges do not
                // overrule it.
                if (c.inside != -1)
                    continue;
                // On or behind the other face's plane counts as inside, which relies on normals
                // pointing outwards. With normal (0, 0, 1) and a reference height of 2, a centroid
                // at 1.5 is inside and one at 2.3 is outside.
                c.inside = dot(n, resolved->centroid(g)) <= ref ? 1 : 0;
                ++classified;
            }
        };
        for (const edgefull& e : *edges) {
            if (e.faces.size() != 4)
                continue;
            std::vector<int> fa_, fb_;
            for (int f : e.faces) (comps[label[f]].side == 0 ? fa_ : fb_).push_back(f);
            // An edge whose faces all belong to one operand offers no plane of the other to test
            // against. This check also guarantees that the first elements read below exist.
            if (fa_.empty() || fb_.empty())
                continue;
            const int fA = fa_[0], fB = fb_[0];
            // Each group is tested against one face of the other operand, so a single crossing
            // edge can classify patches on both sides.
            classify(fa_, nA, fB);
            classify(fb_, nB, fA);
            if (classified == ncomp) {
                Mesh::dprintf("Assigment completed\n");
                break;
            }
        }
    }

    // 6-7. Second result first (a copy before any edit), then the first.
    if (op == BOOL_DIFF_AND_INTERSECTION || op == BOOL_CUTDIFF_AND_CUTINTERSECTION) {
        second = new Mesh;
        second->vertices = resolved->vertices;
        second->normals = resolved->normals;
        second->faces = resolved->faces;
        // The labels must be copied too, because applySelection looks up each face's patch through
        // them.
        second->flags = resolved->flags;
        applySelection(second, comps, op, false, closedA, closedB);
    }
    applySelection(resolved, comps, op, true, closedA, closedB);
}

} // namespace

// Takes ownership of the resolved mesh: it comes back as the first element of the list or is
// deleted on failure. A null mesh gives an empty list.
std::vector<Mesh*> splitBooleanComponents(Mesh* resolved, Mesh* A, const KDtree* kdA, bool closedA, Mesh* B,
                                          const KDtree* kdB, bool closedB, int op, int facesOfA)
{
    (void)A;
    (void)B;
    if (!resolved)
        return {};
    if (resolved->faces.empty()) {
        // Nothing to classify: the (empty) resolved mesh is the only result.
        return {resolved};
    }
    Mesh* second = nullptr;
    try {
        splitComponents(resolved, kdA, closedA, kdB, closedB, op, facesOfA, second);
        // Built inside the try block, so if the list itself cannot be allocated, both meshes are
        // still freed below. The list holds plain pointers and frees nothing itself, so neither
        // mesh is deleted twice.
        std::vector<Mesh*> result{resolved};
        if (second)
            result.push_back(second);
        return result;
    } catch (...) {
        // Out of memory part-way: nothing half-edited goes back to the caller.
        delete second;
        delete resolved;
        return {};
    }
}

} // namespace meshkernel
