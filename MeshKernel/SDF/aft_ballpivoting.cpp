// Ball pivoting on the advancing front's tables: the ball of the set radius
// rests on each front triangle, on the side its normal points to. For a front
// edge the sphere step first looks ahead of the edge for a point whose
// triangle with the edge carries an empty ball; failing that, the torus step
// pivots the ball around the edge and takes the first point it meets.
#include <cmath>
#include <cstdio>
#include <limits>

#include "SDF/aft_geometry.h"
#include "SDF/aft_meshgrowing.h"

namespace meshkernel {

using namespace aftgeo;

bool MESHGROWING::BallCenter(const Coord3D& o, const Coord3D& n, double r2, Coord3D* centre) const
{
    const double R2 = ballRadius * ballRadius;
    if (!(r2 <= R2)) return false;
    *centre = add(o, mul(n, std::sqrt(R2 - r2)));
    return true;
}

bool MESHGROWING::CheckEdgeConformity(int e, int v) const
{
    if (e == -1) return true;
    const Edge& ed = E[size_t(e)];
    return ed.state < 0 && ed.v0 != v;
}

Coord3D MESHGROWING::TNormPoints(int i, int j, int k) const
{
    return TriangleUnitNormal(P[i], P[j], P[k]);
}

bool MESHGROWING::BuildTorus(Torus3D* torus) const
{
    const Coord3D& a = P[curA];
    const Coord3D& b = P[curB];
    const double L2 = dist2(a, b);
    const double R = ballRadius;
    const double r2 = R * R - L2 / 4.0;
    if (!(r2 > 0.0) || !(R > 0.0)) return false;
    torus->centre = mul(add(a, b), 0.5);
    torus->direction = normalized(sub(b, a));
    torus->planeOffset = dot(torus->direction, torus->centre);
    torus->circleRadius = std::sqrt(r2);
    torus->ballRadius = R;
    return true;
}

bool MESHGROWING::InsideTorus(const Torus3D* torus, const Coord3D* p) const
{
    // Distance from p to the circle of centres: along the axis h, across it
    // rho - r.
    const double h = dot(torus->direction, *p) - torus->planeOffset;
    const Coord3D q = sub(sub(*p, torus->centre), mul(torus->direction, h));
    const double rho = std::sqrt(dot(q, q));
    const double across = rho - torus->circleRadius;
    return h * h + across * across < torus->ballRadius * torus->ballRadius;
}

void MESHGROWING::GetCandidates_Torus(Torus3D* torus)
{
    const double half = torus->ballRadius + torus->circleRadius;
    const Coord3D& c = torus->centre;
    const double box[6] = {c.x - half, c.x + half, c.y - half, c.y + half, c.z - half, c.z + half};
    sds.GetPointsInRange(box);
}

double MESHGROWING::BCAngle(const Torus3D* torus, const Coord3D& current, const Coord3D& centre)
{
    const Coord3D& d = torus->direction;
    auto across = [&](const Coord3D& p) {
        const Coord3D q = sub(p, torus->centre);
        return normalized(sub(q, mul(d, dot(d, q))));
    };
    const Coord3D u0 = across(current);
    const Coord3D u = across(centre);
    const Coord3D v = cross(d, u0);  // where the pivot carries the current centre
    const double c = std::max(-1.0, std::min(1.0, dot(u, u0)));
    return dot(u, v) >= 0.0 ? c : -2.0 - c;
}

int MESHGROWING::SelectCandidate_BPA_SR()
{
    const Coord3D& a = P[curA];
    const Coord3D& b = P[curB];
    const Triangle& t = T[size_t(curT)];
    // The third corner of the edge's own triangle would fold back onto it.
    const int third = t[0] != curA && t[0] != curB ? t[0] : (t[1] != curA && t[1] != curB ? t[1] : t[2]);
    const double R2 = ballRadius * ballRadius;
    const Coord3D nt = TNormPoints(t[0], t[1], t[2]);
    for (int i = 0; i < sds.numResult; ++i) {
        const int k = sds.result[size_t(i)];
        if (k == curA || k == curB || k == third) continue;
        Coord3D o, n, centre;
        double r2 = 0.0;
        // n: the normal of the new triangle a, k, b.
        if (!CircumCenter(a, b, P[k], &o, &r2, &n) || !BallCenter(o, n, r2, &centre)) continue;
        if (sds.EmptyBallTest(&centre, R2 * 0.999999) >= 0) continue;
        if (closedFan(k)) return kClosedFan;
        if (dot(nt, n) < normalThresholdSR) return kNormalAngle;
        curC = k;
        return k;
    }
    return kNoCandidate;
}

int MESHGROWING::GetTriangle_BPA_SR()
{
    const Edge& e = E[size_t(curEdge)];
    curA = e.v0;
    curB = e.v1;
    curT = e.t0;
    curC = -1;
    const Triangle& t = T[size_t(curT)];
    Coord3D centre;
    double radius = 0.0;
    GetSearchPoint(P[curA], P[curB], TNormPoints(t[0], t[1], t[2]), 0.5, &centre, &radius);
    sds.SearchRadius(&centre, radius);
    if (sds.numResult == 0) return kNoCandidate;
    return SelectCandidate_BPA_SR();
}

int MESHGROWING::SelectCandidate_BPA_Torus(Torus3D* torus)
{
    const Triangle& t = T[size_t(curT)];
    const Coord3D nt = TNormPoints(t[0], t[1], t[2]);
    // The ball now resting on the edge's triangle.
    Coord3D ot;
    double rt2 = 0.0;
    if (!CircumCenter_Fast(P[t[0]], P[t[1]], P[t[2]], nt, &ot, &rt2)) return kNoCandidate;
    const Coord3D current = add(ot, mul(nt, std::sqrt(std::max(0.0, ballRadius * ballRadius - rt2))));
    const double limit = BCAngle(torus, current, current);

    const Coord3D& a = P[curA];
    const Coord3D& b = P[curB];
    const int third = t[0] != curA && t[0] != curB ? t[0] : (t[1] != curA && t[1] != curB ? t[1] : t[2]);
    int best = -1;
    double bestMeasure = -std::numeric_limits<double>::infinity();
    Coord3D bestNormal{};
    for (int i = 0; i < sds.numResult; ++i) {
        const int k = sds.result[size_t(i)];
        if (k == curA || k == curB || k == third || !InsideTorus(torus, &P[k])) continue;
        Coord3D o, n, centre;
        double r2 = 0.0;
        if (!CircumCenter(a, b, P[k], &o, &r2, &n) || !BallCenter(o, n, r2, &centre)) continue;
        const double m = BCAngle(torus, current, centre);
        if (!(m > -limit && m < limit) || !(m > bestMeasure)) continue;
        best = k;
        bestMeasure = m;
        bestNormal = n;
    }
    if (best < 0) return kNoCandidate;
    if (closedFan(best)) return kClosedFan;
    if (dot(nt, bestNormal) < normalThresholdTorus) return kNormalAngle;
    curC = best;
    return best;
}

int MESHGROWING::GetTriangle_BPA_Torus()
{
    const Edge& e = E[size_t(curEdge)];
    curA = e.v0;
    curB = e.v1;
    curT = e.t0;
    curC = -1;
    Torus3D torus;
    if (!BuildTorus(&torus)) return kNoCandidate;
    GetCandidates_Torus(&torus);
    if (sds.numResult == 0) return kNoCandidate;
    return SelectCandidate_BPA_Torus(&torus);
}

bool MESHGROWING::RunFront_BPA()
{
    std::printf("Running Front... ");
    numSr = numTorus = 0;
    int e = -1;
    while (numEdges < edgeCapacity && queue.Pop(&e)) {
        const int state = E[size_t(e)].state;
        if (state != -1 && state != -2) continue;  // closed, or done with
        curEdge = e;
        const bool torus = state == -2;
        const int r = torus ? GetTriangle_BPA_Torus() : GetTriangle_BPA_SR();
        if (r >= 0) {
            const int e1 = edgeMap.GetEdge(curA, curC);
            const int e2 = edgeMap.GetEdge(curC, curB);
            if (CheckEdgeConformity(e1, curA) && CheckEdgeConformity(e2, curC)) {
                UpdateFront(e1, e2);
                ++(torus ? numTorus : numSr);
            }
        } else if (r == kNoCandidate && !torus) {
            E[size_t(e)].state = -2;
            queue.Push(e, 1);
        }
        // Otherwise the edge leaves the front and stays on the border.
    }
    std::printf("%d Triangles generated: NumSr :%d NumTorus: %d\n", numTriangles, numSr, numTorus);
    return true;
}

bool MESHGROWING::BallPivoting(double radius)
{
    // A radius that is not a finite positive length is chosen from the points.
    if (!(radius > 0.0) || !std::isfinite(radius)) radius = 0.0;
    ballRadius = radius;
    sds.cellSize = radius;
    queue.Set(work.data(), 2);
    std::printf("Building Search Data Structure...");
    if (sds.BuildSDS(P, N) != SDS3D::kOk) {
        std::printf("Error duting SDS construction\n");
        return false;
    }
    std::printf("Done\n");
    std::printf("\nPREPROCESSING\n");
    double mean = 0.0;
    if (!PreP_NN_MeanDist(&mean) || (filterDivisor > 0.0 && !PreP_NN_Filter(mean / filterDivisor))) {
        std::printf("Failed PreP_NN_Filter\n");
        return false;
    }
    if (ballRadius == 0.0) ballRadius = 4.0 * mean;
    std::printf("Radius set to: %g\n", ballRadius);
    std::printf("MESHING\n");
    if (!(ballRadius > 0.0) || !SeedTriangle(true)) {
        std::printf("\nMESHING FAILED : missing seed\n");
        return false;
    }
    RunFront_BPA();
    if (postProcessing) {
        std::printf("POSTPROCESSING\n");
        if (!PostP_FillTriplets() || !PostP_HealNMV()) return false;
        if (numDeleted > 0) PostP_Restore_t();
    }
    MakePublic();
    queue.Reset();
    return true;
}

}  // namespace meshkernel
