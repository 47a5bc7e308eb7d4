// The mesh factory's ribbons and lofts between curves, and the border
// extensions built from them.
#include <algorithm>
#include <cmath>
#include <memory>

#include "EntityConstructor.h"
#include "HoleFiller.h"
#include "KDtree.h"
#include "MeshComponents.h"
#include "MeshTransforms.h"
#include "cleaner.h"
#include "intersectors/nearest_face_along_ray.h"
#include "lmsmooth.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

// Takes the vector by value, so the caller's copy is not normalised.
point unit(point v)
{
    meshkernel::normalize(v);
    return v;
}

// The ribbon rule between a lower row L and an upper row U of n vertices:
// (L_j, U_j, U_j1), (L_j, U_j1, L_j1) for every edge j -> j1.
template <class Lower, class Upper>
void ribbon(const EntityConstructor& ec, Mesh* mesh, int n, bool closed, Lower L, Upper U)
{
    const int edges = closed ? n : n - 1;
    for (int j = 0; j < edges; ++j) {
        const int j1 = (j + 1) % n;
        ec.addFace(mesh, L(j), U(j), U(j1));
        ec.addFace(mesh, L(j), U(j1), L(j1));
    }
}

// Rings stored one after the other, consecutive ones joined; welded at 1e-6.
Mesh* loft(const EntityConstructor& ec, const std::vector<std::vector<point>>& rings, bool closed, bool faces = true)
{
    Mesh* mesh = new Mesh;
    const int n = int(rings[0].size());
    mesh->vertices.reserve(rings.size() * size_t(n));
    for (const auto& r : rings) mesh->vertices.insert(mesh->vertices.end(), r.begin(), r.end());
    if (faces)
        for (int r = 0; r + 1 < int(rings.size()); ++r)
            ribbon(ec, mesh, n, closed, [&](int j) { return r * n + j; }, [&](int j) { return (r + 1) * n + j; });
    return meshkernel::weldMesh(mesh, false, false, 1e-6f);
}

bool sameSizes(const std::vector<std::vector<point>>& rings, const char* what)
{
    for (const auto& r : rings)
        if (r.size() != rings[0].size()) {
            Mesh::eprintf("EntityConstructor::%s: the rings differ in size\n", what);
            return false;
        }
    return true;
}

}  // namespace

// ------------------------------------------------------------------ ribbons and lofts

Mesh* EntityConstructor::makeCurvesRibbon(std::vector<std::vector<point>> rings, bool closed) const
{
    if (rings.size() < 2 || !sameSizes(rings, "makeCurvesRibbon")) return nullptr;
    return loft(*this, rings, closed);
}

// Grows the given mesh in place and returns the same pointer. The border's own vertices serve as
// the first row, and nothing is welded, so existing vertex indices stay valid. All checks run
// before the first change, so null leaves the mesh as it was.
Mesh* EntityConstructor::makeCurvesRibbonFromMeshBound(Mesh* mesh, std::vector<int>& border,
                                                       std::vector<std::vector<point>>& rings, bool closed) const
{
    if (!mesh || rings.empty()) return nullptr;
    const size_t n = rings[0].size();
    if (border.size() != n || !sameSizes(rings, "makeCurvesRibbonFromMeshBound")) {
        if (border.size() != n)
            Mesh::eprintf("EntityConstructor::makeCurvesRibbonFromMeshBound: the border differs in size from the rings\n");
        return nullptr;
    }
    for (int v : border)
        if (v < 0 || size_t(v) >= mesh->vertices.size()) {
            Mesh::eprintf("EntityConstructor::makeCurvesRibbonFromMeshBound: the border names no vertex of the mesh\n");
            return nullptr;
        }
    // rows lists vertex indices row after row: the border, then each ring. With 100 vertices, a
    // border of 4 and 2 rings it holds 12 entries, the last eight being 100 to 107.
    std::vector<int> rows = border;
    rows.reserve(n * (rings.size() + 1));
    for (const auto& r : rings)
        for (const point& p : r) {
            rows.push_back(int(mesh->vertices.size()));
            mesh->vertices.push_back(p);
        }
    const int m = int(n);
    for (int r = 0; r < int(rings.size()); ++r)
        ribbon(*this, mesh, m, closed, [&](int j) { return rows[size_t(r * m + j)]; },
               [&](int j) { return rows[size_t((r + 1) * m + j)]; });
    mesh->need_normals(true);
    return mesh;
}

// Blends linearly from a to b through `steps` rows in between. Points are paired by index, so both
// curves must start at matching places and run the same way.
Mesh* EntityConstructor::make2CurvesRibbon(std::vector<point> a, std::vector<point> b, bool closed, int steps) const
{
    if (a.size() != b.size()) return nullptr;
    if (a.empty()) return new Mesh;
    std::vector<std::vector<point>> rings{a};
    for (int i = 1; i <= steps; ++i) {
        // With steps = 3 the rows lie at 0.25, 0.5 and 0.75; the curves themselves are pushed
        // outside the loop.
        const float f = float(i) / float(steps + 1);
        std::vector<point> r(a.size());
        for (size_t j = 0; j < a.size(); ++j) r[j] = a[j] + (b[j] - a[j]) * f;
        rings.push_back(std::move(r));
    }
    rings.push_back(b);
    // A negative steps adds no row and switches the faces off, leaving just the points of a and b.
    return loft(*this, rings, closed, steps >= 0);
}

Mesh* EntityConstructor::makeNCurvesRibbon(std::vector<point> points, int ringSize, int ringCount, bool closed) const
{
    // The product is taken in 64 bits so that large counts cannot wrap round and match
    // points.size() by accident.
    if (ringSize < 0 || ringCount < 0 || (long long)ringSize * ringCount != (long long)points.size()) return nullptr;
    if (points.empty()) return new Mesh;
    Mesh* mesh = new Mesh;
    mesh->vertices = std::move(points);
    for (int r = 0; r + 1 < ringCount; ++r)
        ribbon(*this, mesh, ringSize, closed, [&](int j) { return r * ringSize + j; },
               [&](int j) { return (r + 1) * ringSize + j; });
    return meshkernel::weldMesh(mesh, false, false, 1e-6f);
}

// Ribbon between two closed curves, where flags marks the points of b to keep. Each run of clear
// points is pulled onto one point, while a keeps all of its own. b is a copy, so the caller's
// curve does not change.
Mesh* EntityConstructor::make2OrderedCurvesRibbon(std::vector<point> a, std::vector<point> b, std::vector<bool> flags,
                                                  int steps) const
{
    const int n = int(a.size());
    if (b.size() != a.size() || flags.size() != a.size()) return nullptr;
    if (n == 0) return new Mesh;
    // Runs of flagged points: starts (clear -> set) and ends (set -> clear).
    std::vector<int> starts, ends;
    for (int i = 0; i < n; ++i) {
        const int i1 = (i + 1) % n;
        if (!flags[size_t(i)] && flags[size_t(i1)]) starts.push_back(i1);
        if (flags[size_t(i)] && !flags[size_t(i1)]) ends.push_back(i);
    }
    if (starts.size() != ends.size()) return nullptr;
    // Pairs each end with the start that follows it. Flags set at 1, 2 and 5 of 8 give starts {1,
    // 5} and ends {2, 5}; after rotation to {5, 1} the pairs are 2 -> 5 and 5 -> 1.
    if (!starts.empty() && starts[0] <= ends[0]) std::rotate(starts.begin(), starts.begin() + 1, starts.end());
    // Every gap between a run's end and the next run's start collapses to the
    // midpoint of the two flagged points around it.
    for (size_t k = 0; k < ends.size(); ++k) {
        const int e = ends[k], s = starts[k];
        const point mid = (b[size_t(e)] + b[size_t(s)]) * 0.5f;
        // A start at or before the end lies past the wrap. For 5 -> 1 with n = 8 the gap is 1 + 8
        // - 5 - 1 = 3, which is points 6, 7 and 0.
        const int gap = s > e ? s - e - 1 : s + n - e - 1;
        if (gap > n) {
            Mesh::dprintf("Huston.. whe have a problem on make2OrderedCurvesRibbon\n");
            continue;
        }
        for (int t = 1; t <= gap; ++t) b[size_t((e + t) % n)] = mid;
    }
    std::vector<std::vector<point>> rings{a};
    for (int k = 1; k <= steps; ++k) {
        const float f = float(k) / float(steps + 1);
        std::vector<point> r(a.size());
        for (int j = 0; j < n; ++j) r[size_t(j)] = a[size_t(j)] + (b[size_t(j)] - a[size_t(j)]) * f;
        rings.push_back(std::move(r));
    }
    rings.push_back(b);

    Mesh* mesh = new Mesh;
    mesh->vertices.reserve(rings.size() * size_t(n));
    for (const auto& r : rings) mesh->vertices.insert(mesh->vertices.end(), r.begin(), r.end());
    for (int r = 0; r <= steps; ++r) {
        const int L = r * n, U = (r + 1) * n;
        for (int j = 0; j < n; ++j) {
            const int j1 = (j + 1) % n;
            // Only the last band touches b. Once a gap has collapsed, two clear neighbours share
            // one upper point, so a single triangle fills the cell; earlier bands end on blended
            // rows and get both triangles.
            if (r < steps || flags[size_t(j)] || flags[size_t(j1)]) {
                addFace(mesh, L + j, U + j, U + j1);
                addFace(mesh, L + j, U + j1, L + j1);
            } else {
                // Both upper points sit on the same collapse point.
                addFace(mesh, L + j, U + j, L + j1);
            }
        }
    }
    return meshkernel::weldMesh(mesh, false, false, 1e-6f);
}

// Mean edge length of the curve taken as closed: the edge from the last point to the first counts
// too.
float EntityConstructor::meanDist(const std::vector<point>& curve) const
{
    const size_t n = curve.size();
    if (n == 0) return 0.0f;
    float sum = 0.0f;
    for (size_t i = 0; i < n; ++i) sum += meshkernel::dist(curve[(i + 1) % n], curve[i]);
    return sum / float(n);
}

// Walks backwards round the ring to the nearest marked index before start. start itself is looked
// at last, so it comes back when it is the only one marked. Without the -1 exit for no marks the
// loop would never end.
int EntityConstructor::previousMarkedIndex(int start, const std::vector<bool>& flags) const
{
    const int n = int(flags.size());
    if (n == 0 || std::find(flags.begin(), flags.end(), true) == flags.end()) return -1;
    int i = ((start % n) + n) % n;
    do {
        i = i == 0 ? n - 1 : i - 1;
    } while (!flags[size_t(i)]);
    return i;
}

// Mirror of previousMarkedIndex: with 1 and 4 marked among 6, start 4 gives 1.
int EntityConstructor::nextMarkedIndex(int start, const std::vector<bool>& flags) const
{
    const int n = int(flags.size());
    if (n == 0 || std::find(flags.begin(), flags.end(), true) == flags.end()) return -1;
    int i = ((start % n) + n) % n;
    do {
        i = (i + 1) % n;
    } while (!flags[size_t(i)]);
    return i;
}

// Replaces each marked point by the mean of itself and the two marked points on either side,
// skipping clear ones, which keep their place. With fewer than five marked points some count more
// than once.
std::vector<point> EntityConstructor::smoothMarkedPoints(const std::vector<point>& curve, const std::vector<bool>& flags,
                                                         int iterations) const
{
    std::vector<point> out = curve;
    if (flags.size() != curve.size()) return out;
    for (int it = 0; it < iterations; ++it) {
        // Each pass reads from this copy, so the order in which points are visited does not
        // matter.
        const std::vector<point> P = out;
        for (size_t j = 0; j < P.size(); ++j) {
            if (!flags[j]) continue;
            const int g = previousMarkedIndex(int(j), flags), h = previousMarkedIndex(g, flags);
            const int d = nextMarkedIndex(int(j), flags), f = nextMarkedIndex(d, flags);
            out[j] = (P[j] + P[size_t(g)] + P[size_t(d)] + P[size_t(h)] + P[size_t(f)]) / 5.0f;
        }
    }
    return out;
}

// ------------------------------------------------------------------ border extensions

namespace {

// The stepping shared by boundExtension and boundExtrude: the border grown by
// `length` in steps along the directions (given for the first step, carried
// over to the later ones).
Mesh* stepBorder(const EntityConstructor& ec, const std::vector<point>& border, std::vector<point> directions,
                 float length, bool smoothNewBorder)
{
    Mesh* result = new Mesh;
    const float m = ec.meanDist(border);
    // Written as negated comparisons so that NaN also ends here with an empty mesh.
    if (border.size() < 3 || !(length > 0.0f) || !(m > 0.0f) || !std::isfinite(length / m)) return result;
    int steps = 1;
    float step = length;
    // No step is longer than twice the mean edge: length 10 with m = 1.5 gives ceil(10 / 3) = 4
    // steps of 2.5.
    if (length / m > 2.0f) {
        steps = int(std::ceil(length / (2.0f * m)));
        step = length / float(steps);
    }
    const float threshold = 2.5f * m;

    std::vector<point> P = border, W = std::move(directions);
    std::vector<Mesh*> ribbons;
    for (int s = 0; s < steps && !P.empty(); ++s) {
        const int n = int(P.size());
        std::vector<point> Q(P.size());
        for (int i = 0; i < n; ++i) Q[size_t(i)] = P[size_t(i)] + W[size_t(i)] * step;
        // Where the new border folds onto itself, two points at a time collapse.
        std::vector<bool> flags(P.size(), true);
        // Q[i - 1] and Q[i + 2] are three edges apart, about 3 m on an even border. Below 2.5 m
        // the two points between them are cleared, and the jump by 3 leaves Q[i + 2] marked as the
        // far side of the gap.
        for (int i = 0; i < n;) {
            if (meshkernel::dist(Q[size_t((i + 2) % n)], Q[size_t((i - 1 + n) % n)]) < threshold) {
                flags[size_t(i)] = false;
                if (i + 1 < n) flags[size_t(i + 1)] = false;
                i += 3;
            } else {
                ++i;
            }
        }
        if (smoothNewBorder) Q = ec.smoothMarkedPoints(Q, flags, 1);
        if (Mesh* r = ec.make2OrderedCurvesRibbon(P, Q, flags, 0)) ribbons.push_back(r);
        if (s + 1 >= steps) break;
        // The next border: flagged points pass on, every collapsed run passes on
        // one point between the flagged points around it.
        // A run covering both the last and the first point is met twice (at
        // j = 0 and before the end): it passes on its point once.
        std::vector<point> nextP, nextW;
        int wrappedRun = -1;
        for (int j = 0; j < n; ++j) {
            if (flags[size_t(j)]) {
                nextP.push_back(Q[size_t(j)]);
                nextW.push_back(W[size_t(j)]);
                continue;
            }
            const int g = ec.previousMarkedIndex(j, flags), f = ec.nextMarkedIndex(j, flags);
            // Nothing is marked: the next border stays empty, which ends the outer loop.
            if (g < 0 || f < 0) break;
            // With 7, 0 and 1 clear among 8, j = 0 finds g = 6 and f = 2 and passes on the point.
            // At j = 7 the same g returns with f = 2 < 7, so the loop stops without a second copy.
            if (j == 0 && g > j) wrappedRun = g;
            if (f < j && g == wrappedRun) break;
            const int h = ec.previousMarkedIndex(g, flags), f2 = ec.nextMarkedIndex(f, flags);
            // Must equal the midpoint used in make2OrderedCurvesRibbon, which collapsed only its
            // own copy of Q. Then the next ribbon starts on the last row of this one and the final
            // weld can join them.
            nextP.push_back((Q[size_t(g)] + Q[size_t(f)]) * 0.5f);
            nextW.push_back(unit(W[size_t(g)] + W[size_t(f)] + W[size_t(f2)] + W[size_t(h)]));
            if (f < j) break;  // the run reaches past the last point
            j = f - 1;         // continue at f
        }
        P = std::move(nextP);
        W = std::move(nextW);
    }
    meshkernel::catMeshes(result, ribbons, true);
    return meshkernel::weldMesh(result, false, false, 1e-6f);
}

}  // namespace

// Grows a border sideways along the surface, at right angles to the normal and to the chord
// between the points two before and two after. The order of the border decides the side: T = +X
// with normal +Z gives -Y.
Mesh* EntityConstructor::boundExtension(const std::vector<point>& border, const std::vector<point>& normals,
                                        float length) const
{
    const int n = int(border.size());
    if (normals.size() != border.size() || n < 3) return new Mesh;
    std::vector<point> W(border.size());
    for (int i = 0; i < n; ++i) {
        const point T = border[size_t((i + 2) % n)] - border[size_t((i - 2 + 2 * n) % n)];
        W[size_t(i)] = unit(meshkernel::cross(T, normals[size_t(i)]));
    }
    Mesh* mesh = stepBorder(*this, border, std::move(W), length, true);
    if (!mesh->faces.empty()) meshkernel::lmsmooth(mesh, 10, true, true, true, false, false, 3, 1.0f);
    return mesh;
}

// Without smooth the directions are used as they come, so their length scales the result: (0, 0,
// 2) with length 3 moves a point by 6. With smooth they are averaged and brought to unit length
// first.
Mesh* EntityConstructor::boundExtrude(const std::vector<point>& border, std::vector<point> directions, float length,
                                      bool smooth) const
{
    const int n = int(border.size());
    if (directions.size() != border.size() || n < 3) return new Mesh;
    if (smooth) {
        // Each direction averaged with its two neighbours, twice for the first step.
        for (int pass = 0; pass < 2; ++pass) {
            const std::vector<point> d = directions;
            for (int i = 0; i < n; ++i)
                directions[size_t(i)] =
                    unit(d[size_t((i - 1 + n) % n)] + d[size_t(i)] + d[size_t((i + 1) % n)]);
        }
    }
    Mesh* mesh = stepBorder(*this, border, std::move(directions), length, false);
    if (smooth && !mesh->faces.empty()) meshkernel::lmsmooth(mesh, 10, false, true, true, false, false, 3, 1.0f);
    return mesh;
}

// Builds a wall from a hole's border along the negative normals and returns it as a separate mesh.
// kd must index this mesh's vertices, because its answers are used as indices into P.
Mesh* EntityConstructor::makeSideSurface(Mesh* mesh, const meshkernel::KDtree* kd, int hole, float width, int steps,
                                         bool adapt, Mesh* target, meshkernel::Octree* targetOctree) const
{
    if (!mesh || !kd) return nullptr;
    std::vector<int> ids;
    {
        const meshkernel::HoleFiller holes(mesh);
        if (!holes.getHole(hole, ids) || ids.size() < 3) return nullptr;
    }
    mesh->need_normals();
    const std::vector<point>& P = mesh->vertices;
    // Turn the border so that the mesh lies on the side of N x E.
    {
        // Only the first edge and the first neighbour off the border are tested. With N = +Z and E
        // = +X, N x E is +Y, so a neighbour on the -Y side reverses the list.
        const int s = ids[0], t = ids[1];
        const point E = unit(P[size_t(t)] - P[size_t(s)]);
        const point N = unit(mesh->normals[size_t(s)]);
        mesh->need_neighbors();
        for (int c : mesh->neighbors[size_t(s)]) {
            if (mesh->is_bdy(c)) continue;
            const point D = unit(P[size_t(c)] - P[size_t(s)]);
            if (meshkernel::dot(meshkernel::cross(N, E), D) < 0.0f) std::reverse(ids.begin(), ids.end());
            break;
        }
    }
    if (adapt && target && targetOctree) {
        float maxd = 0.0f;
        for (int v : ids) {
            point hit;
            int face = -1;
            if (!meshkernel::intersectWithRay(target, targetOctree, hit, face, P[size_t(v)],
                                              -mesh->normals[size_t(v)]))
                continue;
            const int c = kd->closest_to_pt_idx(hit);
            // A hit counts only if a mesh vertex lies within 1.1 times the requested width of it,
            // so rays that strike the target far from the mesh do not stretch the wall.
            if (c >= 0 && meshkernel::dist(hit, P[size_t(c)]) < 1.1f * width)
                maxd = std::max(maxd, meshkernel::dist(hit, P[size_t(v)]));
        }
        // The width can only grow, to the longest accepted ray, and then applies to the whole
        // border.
        if (maxd > width) width = maxd;
    }
    std::vector<point> inner, outer;
    std::vector<bool> flags;
    for (int v : ids) {
        const point n = meshkernel::localNormalByIndex(mesh, kd, v, 6);
        const point o = P[size_t(v)] - n * width;
        const int c = kd->closest_to_pt_idx(o);
        inner.push_back(P[size_t(v)]);
        outer.push_back(o);
        // The border vertex itself is about width away from o, so a nearest vertex closer than
        // width - 0.05 means that o has come near another part of the mesh. Such points are
        // cleared and collapse in the ribbon.
        flags.push_back(c < 0 || meshkernel::dist(P[size_t(c)], o) > width - 0.05f);
    }
    return make2OrderedCurvesRibbon(inner, outer, flags, steps);
}

// Builds a strip around a hole's border as a mesh of its own, with copies of the border points.
// The outer row is offset from the border, smoothed, then passed through resolvedBound3D with the
// given plane.
Mesh* EntityConstructor::make_extension(Mesh* mesh, int hole, float width, point planeOrigin, point planeNormal) const
{
    if (!mesh) return nullptr;
    std::vector<int> ids;
    {
        const meshkernel::HoleFiller holes(mesh);
        if (hole < 0 || hole >= holes.getHolesNumber() || !holes.getHole(hole, ids)) return nullptr;
    }
    const int n = int(ids.size());
    if (n < 3) return nullptr;
    mesh->need_adjacentfaces();
    const std::vector<point>& P = mesh->vertices;
    std::vector<point> E(ids.size());
    for (int k = 0; k < n; ++k) {
        const int v = ids[size_t(k)], prev = ids[size_t((k - 1 + n) % n)], next = ids[size_t((k + 1) % n)];
        int f1 = -1, f2 = -1;
        // Finds the face on the edge from prev and the one on the edge to next; at a corner with a
        // single face they are the same.
        for (int f : mesh->adjacentfaces[size_t(v)]) {
            const Mesh::Face& face = mesh->faces[size_t(f)];
            const bool hasPrev = face[0] == prev || face[1] == prev || face[2] == prev;
            const bool hasNext = face[0] == next || face[1] == next || face[2] == next;
            if (hasPrev) f1 = f;
            if (hasNext) f2 = f;
        }
        if (f1 < 0 || f2 < 0) return nullptr;
        const point g1 = mesh->trinorm(f1), g2 = mesh->trinorm(f2);
        const point e1 = unit(P[size_t(v)] - P[size_t(prev)]), e2 = unit(P[size_t(next)] - P[size_t(v)]);
        // e x g lies in the face's plane at right angles to the edge: e = +X with g = +Z gives -Y.
        // The point moves by width along the bisector, so at a right-angled corner with width 10
        // each edge shifts by about 7.07.
        const point d = unit(unit(meshkernel::cross(e1, g1)) + unit(meshkernel::cross(e2, g2)));
        E[size_t(k)] = P[size_t(v)] + d * width;
    }
    for (int pass = 0; pass < 5; ++pass) {
        const std::vector<point> prev = E;
        for (int k = 0; k < n; ++k)
            E[size_t(k)] = ((prev[size_t((k - 1 + n) % n)] + prev[size_t((k + 1) % n)]) * 0.5f) * 0.25f +
                           prev[size_t(k)] * 0.75f;
    }
    // The strip pairs E[k] with border point k, so the list must still have n points in the same
    // order after this call.
    E = resolvedBound3D(planeOrigin, planeNormal, E);

    Mesh* strip = new Mesh;
    strip->vertices.reserve(2 * size_t(n));
    for (int k = 0; k < n; ++k) {
        strip->vertices.push_back(P[size_t(ids[size_t(k)])]);
        strip->vertices.push_back(E[size_t(k)]);
    }
    const int nv = int(strip->vertices.size());
    int i = 0;
    // Even indices are border points and odd ones outer points. For n = 3 the loop makes the cells
    // at 0 and 2 and leaves i = 4, whose cell closes the ring back to 0 and 1.
    for (; i < nv - 2; i += 2) {
        addFace(strip, i, i + 1, i + 3);
        addFace(strip, i, i + 3, i + 2);
    }
    addFace(strip, i, i + 1, 1);
    addFace(strip, i, 1, 0);
    return strip;
}
