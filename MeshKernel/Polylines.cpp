/*
 * Simplifies, smooths, subdivides and lengthens polylines held either as points or as vertex
 * indices into a mesh. Three templates do the shared work on numbered positions and reach the
 * coordinates through callables, so the point and the vertex versions use the same arithmetic.
 * Decimation runs radialFilter first, copies the survivors into K, marks both ends, lets markRange
 * mark points between them, and appends what is marked. Functions that take a list of vertex
 * indices pass it through validLoop before indexing the mesh, and nothing is kept between calls.
 */
#include "Polylines.h"

#include <utility>

namespace meshkernel {

namespace {

// Squared distance from p to the segment a-b.
float segmentDistance2(const point& p, const point& a, const point& b, float L)
{
    const point ab = b - a;
    // t is the projection of p scaled by L, the squared length of a-b, so 0 and L stand for the
    // two ends. The division below is reached only with 0 < t < L; a segment of no length gives t
    // = 0 and returns the distance to a.
    const float t = dot(p - a, ab);
    if (t <= 0.0f) return len2(p - a);
    if (t >= L) return len2(p - b);
    return len2(a + ab * (t / L) - p);
}

// Douglas-Peucker marking over positions pos(K[i]); ranges waiting to be
// handled are kept on an explicit stack.
template <class Pos>
void markRange(int first, int last, std::vector<int>& marks, float tol, Pos pos)
{
    const float tol2 = tol * tol;
    std::vector<std::pair<int, int>> todo{{first, last}};
    while (!todo.empty()) {
        auto [f, l] = todo.back();
        todo.pop_back();
        while (f + 1 < l) {
            const point a = pos(f), b = pos(l);
            const float L = len2(b - a);
            float best = 0.0f;
            int candidate = f;
            for (int i = f + 1; i < l; ++i) {
                const float d = segmentDistance2(pos(i), a, b, L);
                if (d > best) {
                    best = d;
                    candidate = i;
                }
            }
            // A distance equal to tol does not keep a point, and a range where best stays 0 stops
            // here even at tol 0. Past this line candidate lies strictly between f and l, so both
            // halves are shorter and the loops end.
            if (!(tol2 < best)) break;
            marks[size_t(candidate)] = 1;
            // The left half waits on the stack while the right half is handled at once by moving
            // f.
            todo.emplace_back(f, candidate);
            f = candidate;
        }
    }
}

// Radial filter of positions 0 .. n - 1: indices of the kept ones.
template <class Pos>
std::vector<int> radialFilter(int n, float tol, Pos pos)
{
    std::vector<int> kept;
    if (n <= 0) return kept;
    const float tol2 = tol * tol;
    kept.push_back(0);
    int last = 0;
    for (int j = 1; j < n; ++j) {
        // With tol 1 and points at x = 0, 0.5, 1 and 1.2, position 1 is dropped (0.25 < 1),
        // position 2 is kept because a distance equal to tol passes, and position 3 comes in only
        // through the last-point rule below.
        if (!(tol2 > len2(pos(j) - pos(last)))) {
            kept.push_back(j);
            last = j;
        }
    }
    if (last < n - 1) kept.push_back(n - 1);
    return kept;
}

// An empty list passes, so a caller that reads the first element has to test for it separately.
bool validLoop(const Mesh* mesh, const std::vector<int>& ids)
{
    if (!mesh) return false;
    for (int v : ids)
        if (v < 0 || size_t(v) >= mesh->vertices.size()) return false;
    return true;
}

// One Catmull-Rom pass over a closed sequence of n positions, in place:
// get(i) reads position i, set(i, p) moves it.
template <class Get, class Set>
void catmullRomPass(int n, Get get, Set set)
{
    // k takes n values, so each position is visited once, in the order 3 .. n - 1, 0, 1, 2 when n
    // is above 3.
    for (int k = 3; k <= n + 2; ++k) {
        const int i = k % n;
        const point P = get(i);
        // The 2 * n keeps the index from going negative for n = 1, where i - 2 + n would be -1.
        const point A0 = get((i - 2 + 2 * n) % n), A = get((i - 1 + n) % n);
        const point B = get((i + 1) % n), B1 = get((i + 2) % n);
        const float da = len2(A - P), db = len2(B - P);
        if (!(da + db > 0.0f)) continue;
        // The distances are squared: neighbours at distances 1 and 2 give u = 1/5, not 1/3. P
        // enters the result only through u; at u = 0.5 the new position is (9 (A + B) - A0 - B1) /
        // 16.
        const float u = da / (da + db);
        const point r = (A * 2.0f + (B - A0) * u + (A0 * 2.0f - A * 5.0f + B * 4.0f - B1) * (u * u) +
                         (A * 3.0f - A0 - B * 3.0f + B1) * (u * u * u)) *
                        0.5f;
        set(i, r);
    }
}

}  // namespace

void douglasPeuckerMark(const std::vector<point>& K, int first, int last, std::vector<int>& marks, float tol)
{
    // Marks are only set, never cleared, and the entries of first and last stay untouched, so the
    // caller marks the ends.
    if (first < 0 || last >= int(K.size()) || marks.size() < K.size()) return;
    markRange(first, last, marks, tol, [&](int i) { return K[size_t(i)]; });
}

int decimatePolyline(const std::vector<point>& in, std::vector<point>& out, float tol)
{
    const std::vector<int> kept = radialFilter(int(in.size()), tol, [&](int j) { return in[size_t(j)]; });
    if (kept.empty()) return int(out.size());
    std::vector<point> K;
    K.reserve(kept.size());
    for (int j : kept) K.push_back(in[size_t(j)]);
    std::vector<int> marks(K.size(), 0);
    // markRange marks interior points only, so without these two lines the ends would be lost. A
    // single point is both front and back and is appended once.
    marks.front() = 1;
    marks.back() = 1;
    douglasPeuckerMark(K, 0, int(K.size()) - 1, marks, tol);
    for (size_t j = 0; j < K.size(); ++j)
        if (marks[j]) out.push_back(K[j]);
    return int(out.size());
}

void douglasPeuckerMarkVertices(Mesh* mesh, const std::vector<int>& K, int first, int last,
                                std::vector<int>& marks, float tol)
{
    if (!validLoop(mesh, K) || first < 0 || last >= int(K.size()) || marks.size() < K.size()) return;
    markRange(first, last, marks, tol, [&](int i) { return mesh->vertices[size_t(K[size_t(i)])]; });
}

int decimateVertexPath(Mesh* mesh, const std::vector<int>& path, std::vector<int>& out, float tol)
{
    if (!validLoop(mesh, path)) return int(out.size());
    const std::vector<int> kept =
        radialFilter(int(path.size()), tol, [&](int j) { return mesh->vertices[size_t(path[size_t(j)])]; });
    if (kept.empty()) return int(out.size());
    std::vector<int> K;
    K.reserve(kept.size());
    for (int j : kept) K.push_back(path[size_t(j)]);
    std::vector<int> marks(K.size(), 0);
    marks.front() = 1;
    marks.back() = 1;
    douglasPeuckerMarkVertices(mesh, K, 0, int(K.size()) - 1, marks, tol);
    for (size_t j = 0; j < K.size(); ++j)
        if (marks[j] || mesh->is_bdy(K[j])) out.push_back(K[j]);
    return int(out.size());
}

void smoothClosedPolyline(std::vector<point>& points, int passes)
{
    const int n = int(points.size());
    if (n <= 0 || passes <= 0) return;
    auto get = [&](int i) { return points[size_t(i)]; };
    auto set = [&](int i, const point& q) { points[size_t(i)] = q; };
    for (int p = 0; p < passes; ++p) catmullRomPass(n, get, set);
}

void smoothVertexLoop(Mesh* mesh, const std::vector<int>& loop, int passes)
{
    const int n = int(loop.size());
    if (n == 0 || passes <= 0 || !validLoop(mesh, loop)) return;
    // A vertex listed twice in the loop is moved once per entry, since both entries write to the
    // same position.
    auto get = [&](int i) { return mesh->vertices[size_t(loop[size_t(i)])]; };
    auto set = [&](int i, const point& q) { mesh->vertices[size_t(loop[size_t(i)])] = q; };
    for (int p = 0; p < passes; ++p) catmullRomPass(n, get, set);
    mesh->invalidate(Mesh::LT_BBOX | Mesh::LT_BSPHERE | Mesh::LT_NORMALS);
}

void offsetSmoothVertexLoop(Mesh* mesh, const std::vector<int>& loop, std::vector<point>& out)
{
    // Cleared before the checks, so an invalid loop yields an empty list rather than the previous
    // contents.
    out.clear();
    if (loop.empty() || !validLoop(mesh, loop)) return;
    mesh->need_normals();
    const int n = int(loop.size());
    out.resize(size_t(n));
    std::vector<bool> border(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int v = loop[size_t(i)];
        out[size_t(i)] = mesh->vertices[size_t(v)] + mesh->normals[size_t(v)] * 0.05f;
        border[size_t(i)] = mesh->is_bdy(v);
    }
    // Border vertices keep their offset positions.
    auto get = [&](int i) { return out[size_t(i)]; };
    // Border points are still read as neighbours in the passes, so they shape the points beside
    // them while staying put.
    auto set = [&](int i, const point& q) {
        if (!border[size_t(i)]) out[size_t(i)] = q;
    };
    for (int p = 0; p < 3; ++p) catmullRomPass(n, get, set);
    // Appended after the passes, which may move position 0; a copy taken earlier would not close
    // the curve.
    out.push_back(out.front());
}

void subdividePolyline(int passes, bool closed, const std::vector<point>& in, std::vector<point>& out)
{
    // The work is done on a copy and out is written last, so out may be the same vector as in.
    // With no passes the input is copied unchanged.
    std::vector<point> work = in;
    for (int p = 0; p < passes && !work.empty(); ++p) {
        std::vector<point> next;
        next.reserve(2 * work.size());
        next.push_back(work[0]);
        for (size_t j = 0; j + 1 < work.size(); ++j) {
            next.push_back((work[j] + work[j + 1]) * 0.5f);
            next.push_back(work[j + 1]);
        }
        // Three closed points give 6 and then 12; three open ones give 5 and then 9. A single
        // point has no closing segment and stays single.
        if (closed && work.size() > 1) next.push_back((work.back() + work.front()) * 0.5f);
        work = std::move(next);
    }
    out = std::move(work);
}

void extendPolylineEnds(std::vector<point>& points, float startLength, float endLength)
{
    if (points.size() < 2) return;
    if (startLength > 0.0f) {
        point d = points[0] - points[1];
        normalize(d);
        points.insert(points.begin(), points[0] + d * startLength);
    }
    if (endLength > 0.0f) {
        // Read after the possible insertion at the front, which shifts the last index by one. With
        // two input points the end direction still comes from the original segment.
        const size_t n = points.size();
        point d = points[n - 1] - points[n - 2];
        normalize(d);
        points.push_back(points[n - 1] + d * endLength);
    }
}

point getPoint(Mesh* mesh, int vertex)
{
    // A null mesh gives the same value as a bad index, so the result alone does not tell either
    // from a vertex at the origin.
    if (!mesh || vertex < 0 || size_t(vertex) >= mesh->vertices.size()) return point();
    return mesh->vertices[size_t(vertex)];
}

}  // namespace meshkernel
