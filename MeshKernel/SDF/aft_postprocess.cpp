// Clean-up of the grown surface: the triangular gaps the front left are filled,
// the triangles around non-manifold points (more than two border edges, or
// triangles that do not form one fan) are deleted, and the holes that remain in
// the surface are closed. Deleted triangles are only marked (first index -1);
// PostP_Restore_t compacts the table.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

#include "EarClipping.h"
#include "SDF/aft_geometry.h"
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

// ================================================================ closing holes

int MESHGROWING::PostP_CloseHoles()
{
    std::printf("Closing holes: ");
    // Border edges leaving and entering each point: a loop is traced only
    // through points with one of each.
    std::vector<int> leaving(size_t(N), -1);
    std::vector<uint8_t> in(size_t(N), 0), out(size_t(N), 0);
    for (int e = 0; e < numEdges; ++e) {
        if (!isBorderEdge(e)) continue;
        const int a = E[size_t(e)].v0, b = E[size_t(e)].v1;
        leaving[size_t(a)] = e;
        out[size_t(a)] = uint8_t(std::min(2, out[size_t(a)] + 1));
        in[size_t(b)] = uint8_t(std::min(2, in[size_t(b)] + 1));
    }
    std::vector<uint8_t> traced(size_t(numEdges), 0);
    std::vector<int> loop;
    int holes = 0, added = 0;
    for (int e0 = 0; e0 < numEdges; ++e0) {
        if (!isBorderEdge(e0) || traced[size_t(e0)]) continue;
        loop.clear();
        bool simple = true;
        for (int e = e0;;) {
            traced[size_t(e)] = 1;
            const int a = E[size_t(e)].v0, b = E[size_t(e)].v1;
            simple = simple && in[size_t(a)] == 1 && out[size_t(a)] == 1;
            loop.push_back(a);
            e = leaving[size_t(b)];
            if (e == e0) break;
            if (e < 0 || traced[size_t(e)] || loop.size() > size_t(numEdges)) {
                simple = false;
                break;
            }
        }
        if (!simple || loop.size() < 3) continue;
        const int n = closeLoop(loop);
        holes += n > 0;
        added += n;
    }
    std::printf("%d holes, %d triangles\n", holes, added);
    return added;
}

std::vector<MESHGROWING::Triangle> MESHGROWING::bestPatch(const std::vector<int>& outline, const Coord3D& side) const
{
    using namespace aftgeo;
    // Triangulations of the outline by dynamic programming over its runs
    // i .. j: the one whose smallest angle is largest (no slivers), ties broken
    // by the smaller area. A triangle that turns against `side` or that would
    // add an edge the surface already has is not allowed.
    const int k = int(outline.size());
    constexpr double kNone = std::numeric_limits<double>::infinity();
    auto at = [k](int i, int j) { return size_t(i) * size_t(k) + size_t(j); };
    std::vector<double> worst(size_t(k) * size_t(k), kNone), area(size_t(k) * size_t(k), 0.0);
    std::vector<int> split(size_t(k) * size_t(k), -1);
    auto usable = [&](int i, int j) {
        return j == i + 1 || (i == 0 && j == k - 1) || edgeMap.GetEdge(outline[size_t(i)], outline[size_t(j)]) < 0;
    };
    for (int i = 0; i + 1 < k; ++i) worst[at(i, i + 1)] = -1.0;  // an outline edge: no triangle yet
    for (int len = 2; len < k; ++len) {
        for (int i = 0; i + len < k; ++i) {
            const int j = i + len;
            if (!usable(i, j)) continue;
            const Coord3D& a = P[outline[size_t(i)]];
            const Coord3D& b = P[outline[size_t(j)]];
            for (int m = i + 1; m < j; ++m) {
                const double w1 = worst[at(i, m)], w2 = worst[at(m, j)];
                if (w1 == kNone || w2 == kNone) continue;
                const Coord3D& x = P[outline[size_t(m)]];
                // Triangle (i, m, j) of the outline, in its order.
                const Coord3D n = cross(sub(x, a), sub(b, a));
                const double twice = std::sqrt(dot(n, n));
                if (!(dot(n, side) > 0.0)) continue;
                const double ab = std::sqrt(dist2(a, b)), ax = std::sqrt(dist2(a, x)), xb = std::sqrt(dist2(x, b));
                // Sine of the smallest angle: twice the area over the product of
                // the two sides around it (the longest side is opposite the largest).
                const double longest = std::max({ab, ax, xb});
                const double sine = twice / (ab * ax * xb / longest);
                const double w = std::max({w1, w2, -sine});
                const double s = area[at(i, m)] + area[at(m, j)] + 0.5 * twice;
                if (w < worst[at(i, j)] || (w == worst[at(i, j)] && s < area[at(i, j)])) {
                    worst[at(i, j)] = w;
                    area[at(i, j)] = s;
                    split[at(i, j)] = m;
                }
            }
        }
    }
    std::vector<Triangle> patch;
    if (worst[at(0, k - 1)] == kNone) return patch;
    std::vector<std::pair<int, int>> runs = {{0, k - 1}};
    while (!runs.empty()) {
        const auto [i, j] = runs.back();
        runs.pop_back();
        if (j - i < 2) continue;
        const int m = split[at(i, j)];
        patch.push_back(Triangle{outline[size_t(i)], outline[size_t(m)], outline[size_t(j)]});
        runs.push_back({i, m});
        runs.push_back({m, j});
    }
    return patch;
}

int MESHGROWING::closeLoop(const std::vector<int>& loop)
{
    using namespace aftgeo;
    // The border edges run v0 -> v1 -> ...; the patch runs the other way, so its
    // outline is the loop reversed. It is triangulated in the plane of its
    // area vector (Newell), where the reversed outline turns counter-clockwise.
    const int k = int(loop.size());
    const std::vector<int> outline(loop.rbegin(), loop.rend());
    Coord3D c{0, 0, 0};
    for (const int v : outline) c = add(c, P[v]);
    c = mul(c, 1.0 / k);
    Coord3D area{0, 0, 0};
    for (int i = 0; i < k; ++i)
        area = add(area, cross(sub(P[outline[size_t(i)]], c), sub(P[outline[size_t((i + 1) % k)]], c)));
    const double len = std::sqrt(dot(area, area));
    if (!(len > 0.0) || !std::isfinite(len)) return 0;
    const Coord3D nz = mul(area, 1.0 / len);
    std::vector<Triangle> patch;
    if (k <= kDpLoop) {
        patch = bestPatch(outline, nz);
    } else {
        // Long loops: ear clipping in the plane of the area vector, where the
        // reversed outline turns counter-clockwise.
        const Coord3D helper = std::fabs(nz.x) < 0.6 ? Coord3D{1, 0, 0} : Coord3D{0, 1, 0};
        const Coord3D nu = normalized(cross(helper, nz)), nv = cross(nz, nu);
        Ring2D flat(static_cast<size_t>(k));
        for (int i = 0; i < k; ++i) {
            const Coord3D d = sub(P[outline[size_t(i)]], c);
            flat[size_t(i)] = {dot(d, nu), dot(d, nv)};
        }
        const std::vector<uint32_t> idx = earClipTriangulate({flat});
        for (size_t t = 0; t + 2 < idx.size(); t += 3)
            patch.push_back(Triangle{outline[idx[t]], outline[idx[t + 1]], outline[idx[t + 2]]});
    }
    if (int(patch.size()) != k - 2) return 0;
    // Directed edges of the patch, with the triangle that runs through each.
    std::map<std::pair<int, int>, int> runs;
    std::vector<Coord3D> normals;
    for (const Triangle& tri : patch) {
        const Coord3D nt = cross(sub(P[tri[1]], P[tri[0]]), sub(P[tri[2]], P[tri[0]]));
        if (!(dot(nt, nz) > 0.0)) return 0;  // turned against the hole's side
        for (int j = 0; j < 3; ++j)
            if (!runs.emplace(std::pair{tri[size_t(j)], tri[size_t((j + 1) % 3)]}, int(normals.size())).second)
                return 0;  // an edge run twice the same way
        normals.push_back(normalized(nt));
    }
    // Every border edge once, backwards; every new edge twice, once each way,
    // and not yet in the surface (it would be shared by three triangles).
    for (const auto& [e, t] : runs) {
        const int x = edgeMap.GetEdge(e.first, e.second);
        if (x >= 0 && isBorderEdge(x) && E[size_t(x)].v0 == e.second && E[size_t(x)].v1 == e.first) continue;
        if (x >= 0 || !runs.count({e.second, e.first})) return 0;
    }
    // The patch continues the surface across its rim: beside each border edge
    // the new triangle turns less than 60 degrees from the old one. The rim of
    // an open sheet (where a patch would fold back over the sheet or stand
    // across its end) stays open.
    for (int i = 0; i < k; ++i) {
        const int a = loop[size_t(i)], b = loop[size_t((i + 1) % k)];
        const auto across = runs.find({b, a});
        if (across == runs.end()) return 0;
        const int x = edgeMap.GetEdge(a, b);
        const int t0 = x >= 0 ? E[size_t(x)].t0 : -1;
        if (t0 < 0 || isDeleted(t0)) return 0;
        const Triangle& old = T[size_t(t0)];
        const Coord3D no = normalized(cross(sub(P[old[1]], P[old[0]]), sub(P[old[2]], P[old[0]])));
        if (!(dot(no, normals[size_t(across->second)]) > 0.5)) return 0;
    }
    for (const Triangle& tri : patch) {
        const int t = numTriangles;
        T.push_back(tri);
        for (int j = 0; j < 3; ++j) {
            const int a = tri[size_t(j)], b = tri[size_t((j + 1) % 3)];
            const int e = edgeMap.GetEdge(a, b);
            if (e >= 0) {
                E[size_t(e)].state = t;
            } else {
                E.push_back({a, b, t, -1});
                edgeMap.AddEdge(a, b, numEdges++);
                ++pointEdges[size_t(a)];
                ++pointEdges[size_t(b)];
            }
            ++pointTriangles[size_t(a)];
        }
        ++numTriangles;
    }
    return int(patch.size());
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
