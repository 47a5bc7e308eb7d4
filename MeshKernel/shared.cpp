// Vertex paths, loops and loop selections; welding of coincident border vertices.
#include "shared.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>

#include "KDtree.h"
#include "MeshComponents.h"
#include "MeshPCA.h"
#include "MeshRemove.h"
#include "selectors.h"

namespace meshkernel {

namespace {

constexpr float kUnreached = std::numeric_limits<float>::max();  // 3.4028235e38

bool validVertexIndex(const Mesh* mesh, int v)
{
    return v >= 0 && size_t(v) < mesh->vertices.size();
}

// ------------------------------------------------------------------ search state

// State of one Dijkstra search. Only the per-vertex status bytes are cleared
// up front; distances and predecessors are written when a vertex is first
// reached, so a search that ends early costs little more than the part of the
// mesh it visited, however large the mesh is.
class PathSearch {
public:
    explicit PathSearch(size_t nv)
        : dist_(std::make_unique_for_overwrite<float[]>(nv)),
          prev_(std::make_unique_for_overwrite<int[]>(nv)),
          status_(nv, 0)
    {
    }

    bool settled(int v) const { return status_[size_t(v)] == kSettled; }
    float dist(int v) const { return status_[size_t(v)] == kUnseen ? kUnreached : dist_[size_t(v)]; }
    int prev(int v) const { return status_[size_t(v)] == kUnseen ? -1 : prev_[size_t(v)]; }

    void start(int s)
    {
        reach(s, 0.0f, -1);
        heap_.clear();
        heap_.emplace_back(0.0f, s);
    }

    // Pops entries until one names a vertex not yet settled, settles it and
    // returns it with its distance; -1 when the heap is empty. Entries left
    // behind by later improvements are dropped here.
    int popUnsettled(float& d)
    {
        while (!heap_.empty()) {
            std::pop_heap(heap_.begin(), heap_.end(), byDistance);
            const auto [dv, v] = heap_.back();
            heap_.pop_back();
            if (status_[size_t(v)] == kSettled) continue;
            status_[size_t(v)] = kSettled;
            d = dv;
            return v;
        }
        return -1;
    }

    // Relaxation: w takes the distance d through v when that is strictly better.
    void relax(int v, int w, float d)
    {
        if (!(dist(w) > d)) return;
        reach(w, d, v);
        heap_.emplace_back(d, w);
        std::push_heap(heap_.begin(), heap_.end(), byDistance);
    }

    // Output path: target, its predecessor, ..., the start.
    void tracePath(int target, std::vector<int>& path) const
    {
        path.clear();
        for (int v = target; v >= 0; v = prev(v)) path.push_back(v);
    }

private:
    static constexpr uint8_t kUnseen = 0, kSeen = 1, kSettled = 2;

    // Min-heap on the distance alone.
    static bool byDistance(const std::pair<float, int>& a, const std::pair<float, int>& b) { return a.first > b.first; }

    void reach(int v, float d, int from)
    {
        dist_[size_t(v)] = d;
        prev_[size_t(v)] = from;
        if (status_[size_t(v)] == kUnseen) status_[size_t(v)] = kSeen;
    }

    std::unique_ptr<float[]> dist_;
    std::unique_ptr<int[]> prev_;
    std::vector<uint8_t> status_;
    std::vector<std::pair<float, int>> heap_;
};

// Absolute mean curvature of vertex v, in single precision.
inline float meanCurvatureWeight(const Mesh* mesh, int v)
{
    return std::fabs(0.5f * (mesh->principalCurv1[size_t(v)] + mesh->principalCurv2[size_t(v)]));
}

// Curvature-weighted edge cost len / ((H(v) + H(w)) / 2); false when the edge
// cannot improve any distance (both ends flat: an infinite or undefined cost).
inline bool curvatureCost(const Mesh* mesh, int v, int w, float& cost)
{
    const float hsum = meanCurvatureWeight(mesh, v) + meanCurvatureWeight(mesh, w);
    if (!(hsum != 0.0f)) return false;
    const float l = len(mesh->vertices[size_t(w)] - mesh->vertices[size_t(v)]);
    cost = float(double(l) / (double(hsum) * 0.5));
    return true;
}

inline bool lengthCost(const Mesh* mesh, int v, int w, float& cost)
{
    cost = len(mesh->vertices[size_t(w)] - mesh->vertices[size_t(v)]);
    return true;
}

// The search loop shared by every variant. admit(w) filters neighbours (the side
// band of findPath2), cost(v, w, c) gives the edge cost, done(v) is asked right
// after v is settled and ends the search when true.
template <class Admit, class Cost, class Done>
void runSearch(const Mesh* mesh, PathSearch& search, int start, Admit admit, Cost cost, Done done)
{
    const auto& nbrs = mesh->neighbors;
    const bool haveNeighbors = nbrs.size() == mesh->vertices.size();
    search.start(start);
    float d = 0.0f;
    for (int v; (v = search.popUnsettled(d)) >= 0;) {
        if (done(v)) return;
        if (!haveNeighbors) continue;
        for (const int w : nbrs[size_t(v)]) {
            if (!validVertexIndex(mesh, w) || search.settled(w) || !admit(w)) continue;
            float c;
            if (!cost(mesh, v, w, c)) continue;
            search.relax(v, w, d + c);
        }
    }
}

void prepareCurvatureSearch(Mesh* mesh)
{
    mesh->need_curvatures();
    mesh->need_neighbors(false);
}

bool curvaturesPresent(const Mesh* mesh)
{
    const size_t nv = mesh->vertices.size();
    return mesh->principalCurv1.size() == nv && mesh->principalCurv2.size() == nv;
}

// findPath / findPathByLength.
template <class Cost>
void unrestrictedPath(Mesh* mesh, int start, int target, std::vector<int>& path, bool storeDistances, Cost cost)
{
    const size_t nv = mesh->vertices.size();
    PathSearch search(nv);
    // The full distance field is asked for: search everything reachable.
    auto done = [&](int v) { return !storeDistances && v == target; };
    runSearch(mesh, search, start, [](int) { return true; }, cost, done);
    search.tracePath(target, path);
    if (storeDistances) {
        mesh->confidences.resize(nv, 0.0f);
        for (size_t i = 0; i < nv; ++i) mesh->confidences[i] = search.dist(int(i));
    }
}

// Appends `from`'s entries [first, last] (inclusive; nothing when last < first).
void appendRange(std::vector<int>& to, const std::vector<int>& from, long first, long last)
{
    for (long i = first; i <= last; ++i) to.push_back(from[size_t(i)]);
}

void fillPoints(const Mesh* mesh, const std::vector<int>& loop, std::vector<point>& points)
{
    points.resize(loop.size());
    for (size_t i = 0; i < loop.size(); ++i) points[i] = mesh->vertices[size_t(loop[i])];
}

// Marks the entries of `path` by the loop rule, neighbours taken cyclically;
// the last `skipLast` entries are left out (their neighbours still count).
void markPath(Mesh* mesh, const std::vector<int>& path, size_t skipLast)
{
    const size_t n = path.size();
    for (size_t i = 0; i + skipLast < n; ++i)
        markLoopVertex(mesh, path[i], path[(i + n - 1) % n], path[(i + 1) % n]);
}

// flags emptied, then one zero per vertex.
void resetFlags(Mesh* mesh)
{
    mesh->flags.clear();
    mesh->flags.assign(mesh->vertices.size(), 0u);
}

// Widening (optional), region fill and selection of the marks now in flags;
// flags is emptied afterwards.
bool selectMarkedInside(Mesh* mesh, bool widen)
{
    if (widen) widenLoopMarks(mesh);
    const bool found = selectRegionFromMarks(mesh);
    if (found) mesh->selectVerticesByFlag(0, true);
    mesh->flags.clear();
    return found;
}

}  // namespace

// ------------------------------------------------------------------ path searches

void findPath2(Mesh* mesh, point viewDir, int start, int target, std::vector<int>& path, float sideTolerance)
{
    path.clear();
    if (!mesh || !validVertexIndex(mesh, start) || !validVertexIndex(mesh, target)) return;
    prepareCurvatureSearch(mesh);
    if (!curvaturesPresent(mesh)) return;

    const point origin = mesh->vertices[size_t(start)];
    const point n = cross(mesh->vertices[size_t(target)] - origin, viewDir);
    auto admit = [&](int w) {
        const float s = dot(mesh->vertices[size_t(w)] - origin, n);
        return sideTolerance < s && s < 100.0f;
    };
    PathSearch search(mesh->vertices.size());
    runSearch(mesh, search, start, admit, curvatureCost, [&](int v) { return v == target; });
    search.tracePath(target, path);
}

void findPath(Mesh* mesh, int start, int target, std::vector<int>& path, bool storeDistances)
{
    path.clear();
    if (!mesh || !validVertexIndex(mesh, start) || !validVertexIndex(mesh, target)) return;
    prepareCurvatureSearch(mesh);
    if (!curvaturesPresent(mesh)) return;
    unrestrictedPath(mesh, start, target, path, storeDistances, curvatureCost);
}

void findPathByLength(Mesh* mesh, int start, int target, std::vector<int>& path, bool storeDistances)
{
    path.clear();
    if (!mesh || !validVertexIndex(mesh, start) || !validVertexIndex(mesh, target)) return;
    // The curvatures are built as for the other searches, though unused here.
    prepareCurvatureSearch(mesh);
    unrestrictedPath(mesh, start, target, path, storeDistances, lengthCost);
}

void findPathThroughVertex(Mesh* mesh, int middle, int a, int b, std::vector<int>& path)
{
    path.clear();
    if (!mesh || !validVertexIndex(mesh, middle) || !validVertexIndex(mesh, a) || !validVertexIndex(mesh, b)) return;
    prepareCurvatureSearch(mesh);
    if (!curvaturesPresent(mesh)) return;

    PathSearch search(mesh->vertices.size());
    auto done = [&](int) { return search.settled(a) && search.settled(b); };
    runSearch(mesh, search, middle, [](int) { return true; }, curvatureCost, done);

    std::vector<int> fromB;
    search.tracePath(a, path);  // a ... middle
    search.tracePath(b, fromB);  // b ... middle
    // b's path reversed, without the middle vertex: middle's successor ... b.
    for (long i = long(fromB.size()) - 2; i >= 0; --i) path.push_back(fromB[size_t(i)]);
}

// ------------------------------------------------------------------ loops

void traceLoopThroughTwoVertices(Mesh* mesh, int a, int b, std::vector<point>& points, std::vector<int>& loop,
                                 point viewDir)
{
    if (!mesh || !validVertexIndex(mesh, a) || !validVertexIndex(mesh, b)) return;
    std::vector<int> p1, p2, ca, cb;
    findPath2(mesh, viewDir, a, b, p1, -0.1f);  // b ... a
    findPath2(mesh, viewDir, b, a, p2, -0.1f);  // a ... b
    if (p1.empty() || p2.empty()) return;

    const long n1 = long(p1.size()), n2 = long(p2.size());
    const long e = std::min(n1, n2) / 6;
    // Connectors replacing the cut corners at a and at b.
    findPath(mesh, p2[size_t(e)], p1[size_t(n1 - e - 1)], ca, false);  // p1[n1-e-1] ... p2[e]
    findPath(mesh, p1[size_t(e)], p2[size_t(n2 - e - 1)], cb, false);  // p2[n2-e-1] ... p1[e]

    appendRange(loop, p1, e, n1 - e - 1);
    appendRange(loop, ca, 1, long(ca.size()) - 2);
    appendRange(loop, p2, e, n2 - e - 1);
    appendRange(loop, cb, 1, long(cb.size()) - 2);
    fillPoints(mesh, loop, points);
}

void traceFourVertexLoop(Mesh* mesh, int a, int b, int c, int d, std::vector<point>& points, point viewDir,
                         std::vector<int>& loop)
{
    if (!mesh) return;
    for (int v : {a, b, c, d})
        if (!validVertexIndex(mesh, v)) return;
    const int corners[5] = {a, b, c, d, a};
    std::vector<int> p;
    for (int i = 0; i < 4; ++i) {
        findPath2(mesh, viewDir, corners[i + 1], corners[i], p, -0.1f);  // corners[i] ... corners[i+1]
        appendRange(loop, p, i == 0 ? 0 : 1, long(p.size()) - 1);
    }
    fillPoints(mesh, loop, points);
}

void traceVertexLoop(Mesh* mesh, const std::vector<int>& vertices, std::vector<point>& points,
                     std::vector<int>& loop, point viewDir)
{
    if (!mesh) return;
    for (int v : vertices)
        if (!validVertexIndex(mesh, v)) return;
    const size_t n = vertices.size();
    std::vector<int> p;
    for (size_t i = 0; i < n; ++i) {
        findPath2(mesh, viewDir, vertices[(i + 1) % n], vertices[i], p, -2.0f);  // q[i] ... q[i+1]
        appendRange(loop, p, i == 0 ? 0 : 1, long(p.size()) - 1);
    }
    fillPoints(mesh, loop, points);
}

// ------------------------------------------------------------------ loop selections

void markLoopVertex(Mesh* mesh, int v, int a, int b)
{
    if (!mesh || !validVertexIndex(mesh, v) || mesh->flags.size() != mesh->vertices.size()) return;
    // Ends outside the mesh cannot be border vertices.
    const bool allBorder =
        validVertexIndex(mesh, a) && validVertexIndex(mesh, b) && mesh->is_bdy(v) && mesh->is_bdy(a) && mesh->is_bdy(b);
    if (!allBorder) mesh->flags[size_t(v)] = 1;
}

bool selectInsideVertexLoop(Mesh* mesh, const std::vector<int>& loop, bool widen)
{
    if (!mesh) return false;
    for (int v : loop)
        if (!validVertexIndex(mesh, v)) return false;
    resetFlags(mesh);
    markPath(mesh, loop, 0);
    return selectMarkedInside(mesh, widen);
}

bool selectInsideTwoVertexLoop(Mesh* mesh, int a, int b, point viewDir)
{
    std::vector<point> points;
    std::vector<int> loop;
    traceLoopThroughTwoVertices(mesh, a, b, points, loop, viewDir);
    return !loop.empty() && selectInsideVertexLoop(mesh, loop, true);
}

bool selectInsideFourVertexLoop(Mesh* mesh, int a, int b, int c, int d, point viewDir)
{
    std::vector<point> points;
    std::vector<int> loop;
    traceFourVertexLoop(mesh, a, b, c, d, points, viewDir, loop);
    return !loop.empty() && selectInsideVertexLoop(mesh, loop, true);
}

bool selectInsideTracedLoop(Mesh* mesh, const std::vector<int>& vertices, point viewDir)
{
    std::vector<point> points;
    std::vector<int> loop;
    traceVertexLoop(mesh, vertices, points, loop, viewDir);
    return !loop.empty() && selectInsideVertexLoop(mesh, loop, true);
}

bool selectInsideFourVertices(Mesh* mesh, const std::vector<int>& q)
{
    if (!mesh || q.size() != 4) return false;
    for (int v : q)
        if (!validVertexIndex(mesh, v)) return false;
    std::vector<int> first, second;
    findPathThroughVertex(mesh, q[0], q[1], q[3], first);   // q1 ... q0 ... q3
    findPathThroughVertex(mesh, q[2], q[1], q[3], second);  // q1 ... q2 ... q3
    resetFlags(mesh);
    markPath(mesh, first, 0);
    markPath(mesh, second, 1);
    return selectMarkedInside(mesh, true);
}

void widenLoopMarks(Mesh* mesh)
{
    if (!mesh) return;
    const size_t nv = mesh->vertices.size();
    if (mesh->flags.size() != nv) return;
    mesh->need_neighbors(false);
    if (mesh->neighbors.size() != nv) return;
    std::vector<unsigned int>& flags = mesh->flags;
    for (size_t i = 0; i < nv; ++i) {
        if (flags[i] != 1) continue;
        for (const int w : mesh->neighbors[i])
            if (validVertexIndex(mesh, w) && flags[size_t(w)] == 0) flags[size_t(w)] = 2;
    }
}

bool selectRegionFromMarks(Mesh* mesh)
{
    if (!mesh) return false;
    const size_t nv = mesh->vertices.size();
    std::vector<unsigned int>& flags = mesh->flags;
    if (nv == 0 || flags.size() != nv) return false;

    // Regions labelled 10, 11, ... in order of their lowest vertex. Only
    // unmarked vertices start a region: a marked vertex 0 (on the loop) is not
    // an empty region of its own, which would let a loop that separates nothing
    // report success with an empty selection.
    const int regions = countUnmarkedRegions(mesh);
    if (regions < 2) return false;

    std::vector<std::pair<unsigned int, size_t>> sizes(static_cast<size_t>(regions));
    for (int r = 0; r < regions; ++r) sizes[size_t(r)] = {10u + unsigned(r), 0};
    for (const unsigned int f : flags)
        if (f >= 10u && f < 10u + unsigned(regions)) ++sizes[f - 10u].second;
    // The largest region is taken to be the rest of the mesh, the second the inside.
    std::sort(sizes.begin(), sizes.end(), [](const auto& x, const auto& y) { return x.second > y.second; });
    const unsigned int inside = sizes[1].first;
    for (unsigned int& f : flags) f = (f == inside) ? 1u : 0u;
    return true;
}

// ------------------------------------------------------------------ welding

void shared(Mesh* mesh, float tolerance, bool reorient)
{
    if (!mesh || mesh->vertices.size() < 2 || mesh->faces.empty()) return;
    const int nv = int(mesh->vertices.size());

    mesh->tstrips.clear();
    mesh->invalidate(Mesh::LT_TSTRIPS);
    mesh->need_neighbors(false);
    mesh->need_adjacentfaces(false);
    std::vector<int> comps, compSizes;
    find_comps(mesh, comps, compSizes, true);
    const auto& adj = mesh->adjacentfaces;
    if (int(adj.size()) != nv || comps.size() != mesh->faces.size()) return;

    // Border vertices that have a face: the only ones that take part.
    std::vector<uint8_t> border(size_t(nv), 0);
#pragma omp parallel for schedule(static)
    for (int i = 0; i < nv; ++i) border[size_t(i)] = (!adj[size_t(i)].empty() && mesh->is_bdy(i)) ? 1 : 0;
    auto compOf = [&](int v) { return comps[size_t(adj[size_t(v)][0])]; };

    // Candidate pairs come from a KD-tree over the border vertices; the radius is
    // a hair above the tolerance (the tree's test is strict) and the exact test
    // below decides.
    std::vector<int> borderIndex;
    std::vector<point> borderPos;
    for (int i = 0; i < nv; ++i)
        if (border[size_t(i)]) {
            borderIndex.push_back(i);
            borderPos.push_back(mesh->vertices[size_t(i)]);
        }
    const float tol2 = tolerance * tolerance;
    const bool canMerge = tolerance >= 0.0f && std::isfinite(tolerance) && borderPos.size() >= 2;
    std::unique_ptr<KDtree> tree;
    if (canMerge) tree = std::make_unique<KDtree>(borderPos);
    const float radius = std::max(std::nextafter(tolerance, std::numeric_limits<float>::infinity()), 1e-18f);

    std::vector<int> remap(size_t(nv), -1);
    std::vector<const float*> found;
    int counter = 0;
    for (int i = 0; i < nv; ++i) {
        int match = -1;
        if (canMerge && i > 0 && border[size_t(i)]) {
            tree->find_n_closest_to_pt(found, mesh->vertices[size_t(i)], radius);
            for (const float* p : found) {
                const int j = borderIndex[size_t(tree->getIndex(p))];
                if (j >= i || (match >= 0 && j >= match)) continue;
                if (compOf(j) == compOf(i)) continue;
                if (dist2(mesh->vertices[size_t(i)], mesh->vertices[size_t(j)]) <= tol2) match = j;
            }
        }
        remap[size_t(i)] = match >= 0 ? remap[size_t(match)] : counter++;
    }

    mesh->neighbors.clear();
    mesh->adjacentfaces.clear();
    mesh->invalidate(Mesh::LT_NEIGHBORS | Mesh::LT_ADJACENTFACES);
    remap_verts(mesh, remap);
    remove_unused_vertices(mesh);
    if (reorient) orient(mesh);
}

}  // namespace meshkernel
