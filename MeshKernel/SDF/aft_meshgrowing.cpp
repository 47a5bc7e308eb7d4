#include "SDF/aft_meshgrowing.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "SDF/aft_geometry.h"

namespace meshkernel {

using namespace aftgeo;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

// ================================================================ edge map

void PointEdgeMap::BuildPointEdgeMap(int points, int recordCount)
{
    heads.assign(size_t(std::max(points, 0)), -1);
    records.clear();
    records.reserve(size_t(std::max(recordCount, 0)));
}

void PointEdgeMap::AddEdge(int a, int b, int edge)
{
    const int hi = std::max(a, b), lo = std::min(a, b);
    records.push_back({lo, edge, heads[size_t(hi)]});
    heads[size_t(hi)] = int(records.size()) - 1;
}

int PointEdgeMap::GetEdge(int a, int b) const
{
    const int hi = std::max(a, b), lo = std::min(a, b);
    if (lo < 0 || size_t(hi) >= heads.size()) return -1;
    for (int r = heads[size_t(hi)]; r >= 0; r = records[size_t(r)].next)
        if (records[size_t(r)].smaller == lo) return records[size_t(r)].edge;
    return -1;
}

void PointEdgeMap::Deallocate()
{
    std::vector<int>().swap(heads);
    std::vector<Record>().swap(records);
}

// ================================================================ front queue

void SMALLPRIORITYQUEUE::Set(int* array, int levels)
{
    data = array;
    levelStart.assign(size_t(std::max(levels, 0)), 0);
    top = -1;
}

void SMALLPRIORITYQUEUE::Reset()
{
    levelStart.clear();
    top = -1;
}

void SMALLPRIORITYQUEUE::PushHigh(int e)
{
    data[++top] = e;
}

void SMALLPRIORITYQUEUE::Push(int e, int level)
{
    if (level < 0 || level >= int(levelStart.size())) return;
    ++top;
    // Each level up to `level` hands its first item to the level above it: the
    // first item of level 0 goes to the new top.
    data[top] = data[levelStart[0]];
    for (int k = 0; k < level; ++k) {
        data[levelStart[size_t(k)]] = data[levelStart[size_t(k) + 1]];
        ++levelStart[size_t(k)];
    }
    data[levelStart[size_t(level)]] = e;
}

bool SMALLPRIORITYQUEUE::Pop(int* e)
{
    if (top < 0) return false;
    const int oldTop = top;
    *e = data[top--];
    if (top < 0) {
        // Empty: every level starts at the bottom again, so that the next push
        // lands inside the stack.
        std::fill(levelStart.begin(), levelStart.end(), 0);
    } else if (!levelStart.empty() && oldTop <= levelStart[0]) {
        for (int& s : levelStart) {
            if (s <= top) break;
            s = top;
        }
    }
    return true;
}

// ================================================================ set-up

MESHGROWING::MESHGROWING()
{
    InitParameters();
}

void MESHGROWING::InitParameters()
{
    maxEdgeLength = kInf;
    filterDivisor = 20.0;
    angleLevels = 3;
    extraLevels = 2;
    reverseNormal = false;
    postProcessing = true;
    normalThresholdSR = 0.0;
    normalThresholdTorus = -0.5;
}

void MESHGROWING::MakePublic()
{
    publicNumTriangles = numTriangles;
    publicNumEdges = numEdges;
}

void MESHGROWING::Memory_Deallocate(int mode)
{
    if (mode == 0) {
        std::vector<Triangle>().swap(T);
        std::vector<Edge>().swap(E);
    } else if (mode == 1) {
        std::vector<Edge>().swap(E);
    }
}

bool MESHGROWING::ImportPoints_Pointers(double* points, int n)
{
    N = n;
    P = reinterpret_cast<Coord3D*>(points);
    return Memory_Allocate();
}

bool MESHGROWING::Memory_Allocate()
{
    if (!T.empty() || !E.empty() || !pointEdges.empty() || N <= 0 || !P) return false;
    triangleCapacity = int(2.1 * N);
    edgeCapacity = int(3.2 * N);
    T.reserve(size_t(triangleCapacity));
    E.reserve(size_t(edgeCapacity) + 2);
    // One step may add two edges after the capacity test: the queue holds at
    // most every edge once.
    work.assign(size_t(edgeCapacity) + 3, 0);
    pointEdges.assign(size_t(N), 0);
    pointTriangles.assign(size_t(N), 0);
    removed.assign(size_t(N), 0);
    edgeMap.BuildPointEdgeMap(N, edgeCapacity + 2);
    return true;
}

// ================================================================ pre-processing

bool MESHGROWING::PreP_NN_MeanDist(double* mean)
{
    // Nearest other point of every point, in parallel.
    std::vector<double> nearest(size_t(N), kInf);
    std::vector<int> nearestIndex(size_t(N), -1);
#pragma omp parallel for schedule(dynamic, 4096)
    for (int i = 0; i < N; ++i) sds.SearchClosestExclusive(&P[i], &nearestIndex[size_t(i)], &nearest[size_t(i)], i);

    // A point is a duplicate when, at its turn in index order, another point not
    // yet removed lies at distance 0: of each group of coinciding points the last
    // one stays. Only points with a partner at distance 0 need the ordered pass.
    bool any = false;
    for (int i = 0; i < N; ++i) {
        if (!(nearest[size_t(i)] <= 0.0)) continue;
        int j = -1;
        double d = kInf;
        sds.SearchClosestExclusive(&P[i], &j, &d, i);
        if (d <= 0.0) {
            sds.RemovePoint(i);
            removed[size_t(i)] = 1;
            ++numRemoved;
            any = true;
        }
    }
    // Points whose nearest neighbour went are searched again.
    if (any) {
#pragma omp parallel for schedule(dynamic, 4096)
        for (int i = 0; i < N; ++i) {
            if (removed[size_t(i)] || nearestIndex[size_t(i)] < 0 || !removed[size_t(nearestIndex[size_t(i)])]) continue;
            sds.SearchClosestExclusive(&P[i], &nearestIndex[size_t(i)], &nearest[size_t(i)], i);
        }
    }
    double sum = 0.0;
    for (int i = 0; i < N; ++i)
        if (!removed[size_t(i)] && std::isfinite(nearest[size_t(i)])) sum += nearest[size_t(i)];
    const int left = N - numRemoved;
    *mean = left > 0 ? sum / left : 0.0;
    return left > 0;
}

bool MESHGROWING::PreP_NN_Filter(double r)
{
    // The neighbours within r of every point, found in parallel over the grid as
    // it is now; the ordered pass below then sees exactly what a search at each
    // point's turn would see (the grid minus the points filtered before it).
    std::vector<std::pair<int, int>> pairs;
    if (r > 0.0) {
#pragma omp parallel
        {
            std::vector<std::pair<int, int>> local;
            std::vector<int> found;
#pragma omp for schedule(dynamic, 4096) nowait
            for (int i = 0; i < N; ++i) {
                sds.SearchRadiusInto(&P[i], r, i, found);
                for (const int j : found) local.push_back({i, j});
            }
#pragma omp critical(aft_filter_pairs)
            pairs.insert(pairs.end(), local.begin(), local.end());
        }
        // Stable by the searching point: each point's neighbours keep the grid's
        // order, whichever thread found them.
        std::stable_sort(pairs.begin(), pairs.end(),
                         [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first < b.first; });
    }
    std::vector<uint8_t> marked(size_t(N), 0);
    for (size_t k = 0; k < pairs.size();) {
        const int i = pairs[k].first;
        size_t end = k;
        while (end < pairs.size() && pairs[end].first == i) ++end;
        if (!marked[size_t(i)]) {
            for (size_t m = k; m < end; ++m) {
                const int j = pairs[m].second;
                if (marked[size_t(j)]) continue;
                sds.RemovePoint(j);
                marked[size_t(j)] = 1;
                removed[size_t(j)] = 1;
                ++numRemoved;
            }
        }
        k = end;
    }
    std::printf("Deleted %d points\n", numRemoved);
    if (N - numRemoved > 2) return true;
    std::printf("Too many points deleted by the filter, reduce filtering stregth\n");
    return false;
}

bool MESHGROWING::SCBMesher()
{
    std::printf("\nPRE-PROCESSING\nBuilding search data structure\n");
    sds.pointsPerCell = 0.5;
    sds.cellSize = 0.0;
    const int built = sds.BuildSDS(P, N);
    if (built != SDS3D::kOk) {
        std::printf("Error during SDS Construction\n");
        return false;
    }
    double mean = 0.0;
    if (!PreP_NN_MeanDist(&mean) || !PreP_NN_Filter(mean / filterDivisor)) {
        std::printf("\nFailed PreP_NN_Filter\n");
        return false;
    }
    queue.Set(work.data(), angleLevels + extraLevels);
    if (!SeedTriangle(false)) {
        std::printf("\nMESHING FAILED : missing seed\n");
        return false;
    }
    std::printf("\nMESHING\n");
    if (!RunFront_SCB()) {
        std::printf("\nFailed RunFront_SCB\n");
        return false;
    }
    // A front that died early (a seed in a spot where the surface cannot be
    // continued) leaves most points unused: grow again from a new seed among
    // them, a bounded number of times.
    for (int again = 0; again < 100 && numEdges < edgeCapacity; ++again) {
        int used = 0;
        for (int i = 0; i < N; ++i) used += pointTriangles[size_t(i)] > 0;
        if (2 * used >= N - numRemoved || !SeedTriangle(false)) break;
        std::printf("\n");
        RunFront_SCB();
    }
    std::printf("\nPOST-PROCESSING\n");
    if (!PostP_FillTriplets() || !PostP_HealNMV()) return false;
    PostP_CloseHoles();
    if (numDeleted > 0) PostP_Restore_t();
    MakePublic();
    queue.Reset();
    return true;
}

// ================================================================ geometry

bool MESHGROWING::CircumCenter(const Coord3D& p1, const Coord3D& p2, const Coord3D& p3, Coord3D* o, double* r2,
                               Coord3D* n)
{
    *n = normalized(cross(sub(p3, p1), sub(p2, p1)));
    return CircumCenter_Fast(p1, p2, p3, *n, o, r2);
}

bool MESHGROWING::CircumCenter_Fast(const Coord3D& p1, const Coord3D& p2, const Coord3D& p3, const Coord3D& n,
                                    Coord3D* o, double* r2)
{
    const Coord3D u = sub(p2, p1), v = sub(p3, p1);
    const double m[3][3] = {{n.x, n.y, n.z}, {u.x, u.y, u.z}, {v.x, v.y, v.z}};
    const double r[3] = {dot(n, p1), dot(u, mul(add(p1, p2), 0.5)), dot(v, mul(add(p1, p3), 0.5))};
    double s[3];
    if (!SolveCramer3(m, r, s)) return false;
    *o = {s[0], s[1], s[2]};
    *r2 = std::min(dist2(*o, p1), std::min(dist2(*o, p2), dist2(*o, p3)));
    return true;
}

void MESHGROWING::GetSearchPoint(const Coord3D& a, const Coord3D& b, const Coord3D& nt, double x, Coord3D* centre,
                                 double* radius) const
{
    SearchBall(a, b, nt, x, centre, radius);
}

bool MESHGROWING::CylinderTest(const Coord3D& o, double r2, const Coord3D& n, int a, int b, int c, bool* side) const
{
    // Every point of the cloud (removed ones included) within the circumcircle's
    // cylinder, the triangle's corners left out: the lowest-indexed one decides
    // the side, and all must lie on it.
    const double r = std::sqrt(r2);
    const double on = dot(n, o);
    int first = std::numeric_limits<int>::max();
    long positive = 0, other = 0;
#pragma omp parallel for schedule(static) reduction(min : first) reduction(+ : positive, other) if (N > 50000)
    for (int i = 0; i < N; ++i) {
        if (i == a || i == b || i == c) continue;
        const Coord3D d = sub(P[i], o);
        const double along = dot(d, n);
        const double off2 = dot(d, d) - along * along;
        if (!(std::sqrt(std::max(off2, 0.0)) < r)) continue;
        first = std::min(first, i);
        if (dot(n, P[i]) - on > 0.0)
            ++positive;
        else
            ++other;
    }
    if (positive + other == 0) return false;
    *side = dot(n, P[first]) - on > 0.0;
    return *side ? other == 0 : positive == 0;
}

// ================================================================ seed and front

bool MESHGROWING::SeedTriangle(bool withBall)
{
    if (withBall) {
        double sum = 0.0;
        for (int i = 0; i < N; ++i) {
            int j = -1;
            double d = kInf;
            sds.SearchClosestExclusive(&P[i], &j, &d, i);
            if (d <= 0.0) {
                if (!removed[size_t(i)]) {
                    sds.RemovePoint(i);
                    removed[size_t(i)] = 1;
                    ++numRemoved;
                }
            } else if (!removed[size_t(i)] && std::isfinite(d)) {
                sum += d;
            }
        }
        // A radius the caller chose stays; without one the ball is four mean
        // nearest-neighbour distances.
        const int left = N - numRemoved;
        if (!(ballRadius > 0.0)) ballRadius = left > 0 ? 4.0 * sum / left : 0.0;
    }
    std::printf("Seed Triangle...");
    std::vector<int> listed;
    for (int a = seedCursor; a < N; ++a) {
        // Points taken out of the grid, or already in the surface, do not start
        // a new one.
        if (removed[size_t(a)] || pointEdges[size_t(a)] != 0) continue;
        int b = -1;
        double d = kInf;
        sds.SearchClosestExclusive(&P[a], &b, &d, a);
        if (b < 0 || !std::isfinite(d) || pointEdges[size_t(b)] != 0) continue;
        const Coord3D mid = mul(add(P[a], P[b]), 0.5);
        sds.SearchRadiusInto(&mid, 3.0 * d, -1, listed);
        for (const int c : listed) {
            if (c == a || c == b || pointEdges[size_t(c)] != 0) continue;
            Coord3D o, n;
            double r2 = 0.0;
            if (!CircumCenter(P[a], P[c], P[b], &o, &r2, &n) || !std::isfinite(r2)) continue;
            // A sliver (nearly collinear points) has a huge, empty circumsphere
            // that may stand across the surface: no front grows from it.
            if (r2 > 4.0 * d * d) continue;
            if (sds.EmptyBallTest(&o, r2 * 0.9999999) >= 0) continue;
            bool side = false;
            if (!CylinderTest(o, r2, n, a, b, c, &side)) continue;
            if (withBall) {
                const Coord3D nb = side ? mul(n, -1.0) : n;
                const double R2 = ballRadius * ballRadius;
                if (!(r2 <= R2)) continue;
                const Coord3D centre = add(o, mul(nb, std::sqrt(R2 - r2)));
                if (sds.EmptyBallTest(&centre, R2 * 0.999999) >= 0) continue;
            }
            if (reverseNormal) {
                std::printf("Reversing Normal: Inner Ball");
                side = !side;
            }
            const int t = numTriangles;
            if (!side)
                UpdateFront_Seed(a, b, c);
            else
                UpdateFront_Seed(b, a, c);
            std::printf("Found: %d %d %d\n", T[size_t(t)][0], T[size_t(t)][1], T[size_t(t)][2]);
            seedCursor = a + 1;
            return true;
        }
    }
    seedCursor = N;
    return false;
}

void MESHGROWING::UpdateFront_Seed(int a, int b, int c)
{
    const int t = numTriangles;
    T.resize(size_t(t));
    E.resize(size_t(numEdges));
    T.push_back(Triangle{a, b, c});
    const int v[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
        const int e = numEdges++;
        E.push_back({v[k], v[(k + 1) % 3], t, -1});
        edgeMap.AddEdge(v[k], v[(k + 1) % 3], e);
        queue.PushHigh(e);
    }
    numTriangles = t + 1;
    for (const int p : v) {
        pointEdges[size_t(p)] = 2;
        pointTriangles[size_t(p)] = 1;
    }
}

int MESHGROWING::newEdge(int a, int b, int t)
{
    const int e = numEdges++;
    E.push_back({a, b, t, -1});
    edgeMap.AddEdge(a, b, e);
    queue.PushHigh(e);
    ++pointEdges[size_t(a)];
    ++pointEdges[size_t(b)];
    return e;
}

void MESHGROWING::UpdateFront(int e1, int e2)
{
    const int t = numTriangles;
    if (e1 < 0)
        newEdge(curA, curC, t);
    else
        E[size_t(e1)].state = t;
    if (e2 < 0)
        newEdge(curC, curB, t);
    else
        E[size_t(e2)].state = t;
    E[size_t(curEdge)].state = t;
    T.push_back(Triangle{curA, curC, curB});
    ++pointTriangles[size_t(curA)];
    ++pointTriangles[size_t(curC)];
    ++pointTriangles[size_t(curB)];
    ++numTriangles;
}

int MESHGROWING::GetTriangle_SCB()
{
    const Edge& e = E[size_t(curEdge)];
    curA = e.v0;
    curB = e.v1;
    curT = e.t0;
    curC = -1;
    const Coord3D& a = P[curA];
    const Coord3D& b = P[curB];
    const double L = std::sqrt(dist2(a, b));
    if (L > maxEdgeLength) return kEdgeTooLong;

    const double s = std::ldexp(1.0, e.state / 100);
    const Triangle& t = T[size_t(curT)];
    const Coord3D nt = normalized(cross(sub(P[t[1]], P[t[0]]), sub(P[t[2]], P[t[0]])));
    Coord3D centre;
    double radius = 0.0;
    GetSearchPoint(a, b, nt, s / 2.0, &centre, &radius);
    sds.SearchRadius(&centre, radius);
    if (sds.numResult == 0) return kNoCandidate;

    // One pass: a later point inside the circumsphere of a, b and the current
    // choice replaces it.
    int c = sds.result[0];
    Coord3D o;
    double r2 = 0.0;
    bool sphere = CircumCenter_Fast(a, b, P[c], normalized(cross(sub(P[c], a), sub(b, a))), &o, &r2);
    for (int k = 1; k < sds.numResult; ++k) {
        const int p = sds.result[size_t(k)];
        if (!sphere || !(dist2(P[p], o) < r2)) continue;
        c = p;
        sphere = CircumCenter_Fast(a, b, P[c], normalized(cross(sub(P[c], a), sub(b, a))), &o, &r2);
    }
    if (pointEdges[size_t(c)] != 0 && pointEdges[size_t(c)] == pointTriangles[size_t(c)]) return kClosedFan;
    const Coord3D nc = normalized(cross(sub(P[c], a), sub(b, a)));
    const int level = -(e.state % 100) - 1;
    if (dot(nt, nc) > cosTable[size_t(std::clamp(level, 0, int(cosTable.size()) - 1))]) {
        curC = c;
        return c;
    }
    return kNormalAngle;
}

bool MESHGROWING::RunFront_SCB()
{
    if (!cosTable.empty() || angleLevels <= 0) return false;
    cosTable.resize(size_t(angleLevels));
    for (int k = 0; k < angleLevels; ++k) cosTable[size_t(k)] = std::cos((k + 1) * (M_PI / 2.0) / angleLevels);
    std::printf("Running Front... ");

    int e = -1;
    while (numEdges < edgeCapacity && queue.Pop(&e)) {
        if (E[size_t(e)].state >= 0) continue;
        curEdge = e;
        const int r = GetTriangle_SCB();
        if (r >= 0) {
            const int e1 = edgeMap.GetEdge(curA, curC);
            const int e2 = edgeMap.GetEdge(curC, curB);
            // The new triangle a, c, b must run through existing open edges
            // against their first triangle.
            const bool bad1 = e1 >= 0 && (E[size_t(e1)].state >= 0 || E[size_t(e1)].v0 == curA);
            const bool bad2 = e2 >= 0 && (E[size_t(e2)].state >= 0 || E[size_t(e2)].v0 == curC);
            if (!bad1 && !bad2) UpdateFront(e1, e2);
        } else if (r == kNoCandidate) {
            Edge& ed = E[size_t(e)];
            ed.state -= 100;
            queue.Push(e, angleLevels + ed.state / -100 - 1);
        } else if (r == kNormalAngle) {
            Edge& ed = E[size_t(e)];
            const int k = -(ed.state % 100);
            if (k < angleLevels) queue.Push(e, k);
            ed.state -= 1;
        }
        // Edges too long and edges ending at a closed fan leave the front.
    }
    std::printf("%d triangles generated\n", numTriangles);
    std::vector<double>().swap(cosTable);
    return true;
}

}  // namespace meshkernel
