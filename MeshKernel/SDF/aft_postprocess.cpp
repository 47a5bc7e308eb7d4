// Clean-up of the grown surface: the triangular gaps the front left are filled,
// and the triangles around non-manifold points (more than two border edges, or
// triangles that do not form one fan) are deleted. Deleted triangles are only
// marked (first index -1); PostP_Restore_t compacts the table.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "SDF/aft_meshgrowing.h"

namespace meshkernel {

bool MESHGROWING::PostP_FillTriplets()
{
    std::printf("Filling triplets: ");
    std::vector<int> partner(size_t(N), -1), link(size_t(N), -1);
    int added = 0;
    for (int i = 0; i < numEdges; ++i) {
        if (!isBorderEdge(i)) continue;
        // Border edge stored b -> c: a filling triangle runs c -> b.
        const int b = E[size_t(i)].v0, c = E[size_t(i)].v1;
        const int pb = partner[size_t(b)], pc = partner[size_t(c)];
        if (pb < 0 && pc < 0) {
            partner[size_t(b)] = c;
            partner[size_t(c)] = b;
            link[size_t(b)] = link[size_t(c)] = i;
            continue;
        }
        int d = -1, ebd = -1, ecd = -1;
        if (pb < 0) {
            d = pc;
            ebd = edgeMap.GetEdge(b, d);
            ecd = link[size_t(c)];
            if (ebd < 0 || !isBorderEdge(ebd) || E[size_t(ebd)].v0 == b) continue;
            if (ecd < 0 || !isBorderEdge(ecd) || E[size_t(ecd)].v0 == d) continue;
        } else {
            d = pb;
            ecd = edgeMap.GetEdge(c, d);
            ebd = link[size_t(b)];
            if (ecd < 0 || !isBorderEdge(ecd) || E[size_t(ecd)].v0 == d) continue;
            if (ebd < 0 || !isBorderEdge(ebd) || E[size_t(ebd)].v0 == b) continue;
        }
        if (d == b || d == c || ebd == i || ecd == i || ebd == ecd) continue;
        // Three border edges of one lone triangle also close a loop: filling it
        // would lay a copy of the triangle back onto it.
        if (E[size_t(i)].t0 == E[size_t(ebd)].t0 && E[size_t(i)].t0 == E[size_t(ecd)].t0) continue;
        const int t = numTriangles;
        T.push_back(Triangle{b, d, c});
        ++pointTriangles[size_t(b)];
        ++pointTriangles[size_t(c)];
        ++pointTriangles[size_t(d)];
        E[size_t(i)].state = t;
        E[size_t(ebd)].state = t;
        E[size_t(ecd)].state = t;
        ++numTriangles;
        ++added;
        partner[size_t(b)] = partner[size_t(c)] = partner[size_t(d)] = -1;
    }
    std::printf("%dTriangles \n", added);
    return true;
}

bool MESHGROWING::PostP_FindNMV(signed char* mark, int* count)
{
    *count = 0;
    std::vector<int> borders;
    const std::vector<int>* bc = &borderCount;
    if (borderCount.empty()) {
        borders.assign(size_t(N), 0);
        for (int e = 0; e < numEdges; ++e)
            if (isBorderEdge(e)) {
                ++borders[size_t(E[size_t(e)].v0)];
                ++borders[size_t(E[size_t(e)].v1)];
            }
        bc = &borders;
    }
    for (int v = 0; v < N; ++v) {
        mark[v] = -1;
        if ((*bc)[size_t(v)] > 2) {
            mark[v] = 0;
            ++*count;
        }
    }
    for (int e = 0; e < numEdges; ++e)
        if (E[size_t(e)].state < 0) E[size_t(e)].state = -1;

    // Each edge links its two triangles around each of its points: around the
    // first point from the first triangle to the second (-1 at a border),
    // around the second point the other way. A point's links are chained; when
    // the chain closes the point is judged.
    struct Link {
        int p, g, f;
    };
    std::vector<int> first(size_t(N), -2), last(size_t(N), -2), chainCount(size_t(N), 0);
    auto handle = [&](const Link& l, std::vector<Link>& aside) {
        const int p = l.p;
        if (mark[p] != -1) return;
        if (first[size_t(p)] == -2) {
            first[size_t(p)] = l.g;
            last[size_t(p)] = l.f;
            chainCount[size_t(p)] = (l.g >= 0) + (l.f >= 0);
        } else if (last[size_t(p)] == l.g) {
            last[size_t(p)] = l.f;
            if (l.f == first[size_t(p)]) {
                const int tris = pointTriangles[size_t(p)];
                mark[p] = (tris == 1 || tris == chainCount[size_t(p)]) ? 1 : 0;
                if (mark[p] == 0) ++*count;
            } else if (l.f >= 0) {
                ++chainCount[size_t(p)];
            }
        } else if (first[size_t(p)] == l.f) {
            first[size_t(p)] = l.g;
            if (l.g >= 0) ++chainCount[size_t(p)];
        } else {
            aside.push_back(l);
        }
    };

    // First pass: the edges from the highest index down, each edge's first-point
    // link followed by its second-point link.
    std::vector<Link> aside, pass;
    for (int e = numEdges - 1; e >= 0; --e) {
        const Edge& ed = E[size_t(e)];
        if (ed.t0 < 0) continue;
        handle({ed.v0, ed.t0, ed.state}, aside);
        handle({ed.v1, ed.state, ed.t0}, aside);
    }
    size_t before = aside.size();
    while (!aside.empty()) {
        pass.swap(aside);
        aside.clear();
        for (const Link& l : pass) handle(l, aside);
        if (aside.size() == before) break;
        before = aside.size();
    }
    queue.Reset();
    return true;
}

int MESHGROWING::PostP_UpdateEdge_DeletedTriangle(int p, int q, int t)
{
    const int e = edgeMap.GetEdge(p, q);
    if (e < 0) return -1;
    Edge& ed = E[size_t(e)];
    const bool hadFirst = ed.t0 >= 0;
    const bool wasClosed = ed.state >= 0;
    int left;
    if (ed.state != t) {
        left = std::max(ed.state, -1);
        ed.t0 = left;
    } else {
        left = ed.t0;
    }
    ed.state = -1;
    if (left >= 0) {
        // Stored in the direction in which the remaining triangle runs.
        const Triangle& r = T[size_t(left)];
        for (int k = 0; k < 3; ++k)
            if (r[size_t(k)] == ed.v1 && r[size_t((k + 1) % 3)] == ed.v0) {
                std::swap(ed.v0, ed.v1);
                break;
            }
    }
    if (!borderCount.empty()) {
        const int step = (!hadFirst || wasClosed) ? 1 : -1;
        borderCount[size_t(p)] += step;
        borderCount[size_t(q)] += step;
    }
    // An edge left without triangles no longer counts at its points.
    if (hadFirst && left < 0) {
        --pointEdges[size_t(ed.v0)];
        --pointEdges[size_t(ed.v1)];
    }
    return e;
}

void MESHGROWING::deleteTriangle(int t)
{
    const Triangle tri = T[size_t(t)];
    PostP_UpdateEdge_DeletedTriangle(tri[0], tri[1], t);
    PostP_UpdateEdge_DeletedTriangle(tri[1], tri[2], t);
    PostP_UpdateEdge_DeletedTriangle(tri[0], tri[2], t);
    for (const int v : tri) --pointTriangles[size_t(v)];
    T[size_t(t)][0] = -1;
    ++numDeleted;
}

void MESHGROWING::buildPointTriangles()
{
    pointTriListed = numTriangles;
    pointTriStart.assign(size_t(N) + 1, 0);
    for (int t = 0; t < numTriangles; ++t) {
        if (isDeleted(t)) continue;
        for (const int v : T[size_t(t)]) ++pointTriStart[size_t(v) + 1];
    }
    for (int v = 0; v < N; ++v) pointTriStart[size_t(v) + 1] += pointTriStart[size_t(v)];
    pointTriList.assign(size_t(pointTriStart[size_t(N)]), 0);
    std::vector<int> fill(pointTriStart.begin(), pointTriStart.end() - 1);
    for (int t = 0; t < numTriangles; ++t) {
        if (isDeleted(t)) continue;
        for (const int v : T[size_t(t)]) pointTriList[size_t(fill[size_t(v)]++)] = t;
    }
}

void MESHGROWING::PostP_Delete_NMV_Triangles_All(int v)
{
    // Listed again when triangles were added since.
    if (pointTriStart.size() != size_t(N) + 1 || pointTriListed != numTriangles) buildPointTriangles();
    for (int k = pointTriStart[size_t(v)]; k < pointTriStart[size_t(v) + 1]; ++k) {
        const int t = pointTriList[size_t(k)];
        if (!isDeleted(t)) deleteTriangle(t);
    }
}

namespace {

// Deletes t and walks on across the edges that `follow` accepts: the edges
// (t0, t1) and (t1, t2) lead to a nested walk from their first triangle, then
// the edge (t0, t2) continues the walk. Written with an explicit stack so that
// long chains cannot exhaust the call stack.
template <class Follow, class Delete>
void deletionWalk(MESHGROWING& m, int start, Follow follow, Delete del)
{
    struct Frame {
        MESHGROWING::Triangle tri;
        int step;
    };
    std::vector<Frame> stack;
    auto enter = [&](int t) {
        if (t < 0 || m.isDeleted(t)) return;
        const MESHGROWING::Triangle tri = m.T[size_t(t)];
        del(t);
        stack.push_back({tri, 0});
    };
    enter(start);
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.step < 2) {
            const int p = f.tri[size_t(f.step)], q = f.tri[size_t(f.step) + 1];
            ++f.step;
            const int t = follow(p, q);
            if (t >= 0) enter(t);
            continue;
        }
        const MESHGROWING::Triangle tri = f.tri;
        stack.pop_back();
        const int t = follow(tri[0], tri[2]);
        if (t >= 0) enter(t);
    }
}

}  // namespace

void MESHGROWING::PostP_Delete_NMV_BoundTriangle_idp(int t, int v)
{
    deletionWalk(
        *this, t,
        [&](int p, int q) {
            const int e = edgeMap.GetEdge(p, q);
            if (e < 0 || !isBorderEdge(e)) return -1;
            const Triangle& r = T[size_t(E[size_t(e)].t0)];
            return (r[0] == v || r[1] == v || r[2] == v) ? E[size_t(e)].t0 : -1;
        },
        [&](int d) { deleteTriangle(d); });
}

void MESHGROWING::PostP_Delete_NMV_OverBound_Triangle(int t)
{
    deletionWalk(
        *this, t,
        [&](int p, int q) {
            const int e = edgeMap.GetEdge(p, q);
            if (e < 0 || !isBorderEdge(e)) return -1;
            const Edge& ed = E[size_t(e)];
            return (borderCount[size_t(ed.v0)] > 2 || borderCount[size_t(ed.v1)] > 2) ? ed.t0 : -1;
        },
        [&](int d) { deleteTriangle(d); });
}

bool MESHGROWING::PostP_HealNMV()
{
    if (healed) return false;
    healed = true;
    borderCount.assign(size_t(N), 0);
    for (int e = 0; e < numEdges; ++e)
        if (isBorderEdge(e)) {
            ++borderCount[size_t(E[size_t(e)].v0)];
            ++borderCount[size_t(E[size_t(e)].v1)];
        }
    std::vector<signed char> mark(size_t(N), -1);
    int count = 0;
    PostP_FindNMV(mark.data(), &count);
    std::printf("Found %d starting not manifold vertxes\n", count);

    buildPointTriangles();
    for (int v = 0; v < N; ++v)
        if (mark[size_t(v)] == 0 && borderCount[size_t(v)] == 0) PostP_Delete_NMV_Triangles_All(v);
    for (int e = 0; e < numEdges; ++e) {
        if (!isBorderEdge(e)) continue;
        const int t = E[size_t(e)].t0;
        const Triangle tri = T[size_t(t)];
        for (const int v : tri)
            if (v >= 0 && mark[size_t(v)] == 0) PostP_Delete_NMV_BoundTriangle_idp(t, v);
    }
    for (int e = 0; e < numEdges; ++e) {
        if (!isBorderEdge(e)) continue;
        const Edge& ed = E[size_t(e)];
        if (borderCount[size_t(ed.v0)] > 2 || borderCount[size_t(ed.v1)] > 2)
            PostP_Delete_NMV_OverBound_Triangle(ed.t0);
    }
    std::vector<int>().swap(borderCount);
    std::vector<int>().swap(pointTriStart);
    std::vector<int>().swap(pointTriList);
    return true;
}

void MESHGROWING::PostP_Restore_t()
{
    std::vector<int> moved(size_t(numTriangles), -1);
    int kept = 0;
    for (int t = 0; t < numTriangles; ++t)
        if (!isDeleted(t)) {
            moved[size_t(t)] = kept;
            T[size_t(kept++)] = T[size_t(t)];
        }
    numTriangles = kept;
    T.resize(size_t(kept));
    // The triangles around each point are listed again when next needed.
    std::vector<int>().swap(pointTriStart);
    std::vector<int>().swap(pointTriList);
    // The edges name their triangles by the new indices, so that the tables
    // stay usable (hole filling) after the compaction.
    auto follow = [&](int t) { return t >= 0 && t < int(moved.size()) ? moved[size_t(t)] : t; };
    for (int e = 0; e < numEdges; ++e) {
        Edge& ed = E[size_t(e)];
        ed.t0 = follow(ed.t0);
        if (ed.state >= 0) ed.state = follow(ed.state);
    }
}

bool MESHGROWING::PostP_PostProcessing()
{
    if (!PostP_FillTriplets() || !PostP_HealNMV()) return false;
    if (numDeleted > 0) PostP_Restore_t();
    return true;
}

// ================================================================ hole filling

void MESHGROWING::ensureQueueRoom(int extra)
{
    if (queue.levelCount() == 0) queue.Set(work.data(), 1);
    const size_t need = size_t(queue.size()) + size_t(std::max(extra, 0));
    if (need > work.size()) {
        work.resize(std::max(need, 2 * work.size()));
        queue.Rebind(work.data());
    }
}

void MESHGROWING::PostP_FillQueue(int s)
{
    // A state of 0 or above would mark the edges closed by a triangle that does
    // not exist.
    if (s >= 0) return;
    int open = 0;
    for (int e = 0; e < numEdges; ++e) open += E[size_t(e)].state < 0;
    ensureQueueRoom(open);
    for (int e = 0; e < numEdges; ++e)
        if (E[size_t(e)].state < 0) {
            E[size_t(e)].state = s;
            queue.PushHigh(e);
        }
}

void MESHGROWING::EdgeQueue_Fill_With_Boundary(int s)
{
    queue.Set(work.data(), 1);
    if (s <= 0) return;
    int border = 0;
    for (int e = 0; e < numEdges; ++e) border += isBorderEdge(e);
    ensureQueueRoom(border);
    for (int e = 0; e < numEdges; ++e)
        if (isBorderEdge(e)) {
            E[size_t(e)].state = -s;
            queue.PushHigh(e);
        }
}

int MESHGROWING::PostP_HoleFiller()
{
    int added = 0;
    int e = -1;
    while (numEdges < edgeCapacity && queue.Pop(&e)) {
        if (!isBorderEdge(e)) continue;
        const Edge ed = E[size_t(e)];
        const int a = ed.v0, b = ed.v1;
        const Coord3D& pa = P[a];
        const Coord3D& pb = P[b];
        const double dx = pb.x - pa.x, dy = pb.y - pa.y, dz = pb.z - pa.z;
        if (std::sqrt(dx * dx + dy * dy + dz * dz) > maxEdgeLength) continue;
        const Triangle t = T[size_t(ed.t0)];
        // The third corner of the edge's triangle would fold a copy onto it.
        const int third = t[0] != a && t[0] != b ? t[0] : (t[1] != a && t[1] != b ? t[1] : t[2]);
        Coord3D centre;
        double radius = 0.0;
        GetSearchPoint(pa, pb, TNormPoints(t[0], t[1], t[2]), -double(ed.state), &centre, &radius);
        sds.SearchRadius(&centre, radius);
        for (int i = 0; i < sds.numResult; ++i) {
            const int c = sds.result[size_t(i)];
            if (c == a || c == b || c == third || closedFan(c)) continue;
            // The new triangle b, a, c runs a -> c and c -> b: an existing edge
            // must be a border edge stored the other way, or one that lost all
            // its triangles (taken up again like a new edge).
            const int e1 = edgeMap.GetEdge(a, c), e2 = edgeMap.GetEdge(c, b);
            auto usable = [&](int x, int from) {
                return x < 0 || E[size_t(x)].t0 < 0 || (isBorderEdge(x) && E[size_t(x)].v0 == from);
            };
            if (!usable(e1, c) || !usable(e2, b)) continue;
            ensureQueueRoom(2);
            const int nt = numTriangles;
            auto attach = [&](int x, int from, int to) {
                if (x < 0) {
                    newEdge(from, to, nt);
                } else if (E[size_t(x)].t0 < 0) {
                    E[size_t(x)] = {from, to, nt, -1};
                    queue.PushHigh(x);
                    ++pointEdges[size_t(from)];
                    ++pointEdges[size_t(to)];
                } else {
                    E[size_t(x)].state = nt;
                }
            };
            attach(e1, a, c);
            attach(e2, c, b);
            E[size_t(e)].state = nt;
            T.push_back(Triangle{b, a, c});
            ++pointTriangles[size_t(a)];
            ++pointTriangles[size_t(b)];
            ++pointTriangles[size_t(c)];
            ++numTriangles;
            ++added;
            break;
        }
    }
    return added;
}

}  // namespace meshkernel
