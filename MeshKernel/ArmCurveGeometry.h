// Geometry of the arm and bar centre lines that the editable curve tool shows:
// rounding the corners of a control polygon with fillets, carrying a section's
// "up" direction along a sampled line, the collision test of the samples against
// the arch model and the obstacles, the collision runs read back from the sample
// colours, and the small steps of the conforming passes (thinning, pushing a
// point out of the model). Stateless; the collision loops run in parallel and
// give the same flags for any thread count.
#pragma once

#include <utility>
#include <vector>

#include "Vec.h"

namespace meshkernel {

class KDtree;
class meshDistance;

// Fillet rule: every inner vertex of the polygon P is replaced by three points,
// the tangent point on the incoming segment (a corner), the middle of the arc of
// radius R inscribed in the corner (no corner) and the tangent point on the
// outgoing segment (a corner). The tangent length is R cot(half angle), at most
// half the shorter neighbouring segment; a straight continuation gets 1e-4. The
// first and last points stay, flagged as corners. Fewer than three points are
// copied, all flagged.
void roundPolygonCorners(const std::vector<point>& P, float R, std::vector<point>& out,
                         std::vector<bool>& corners);
// The inverse of the fillet rule's tangent length: the radius |t tan(alpha)| of
// the fillet whose tangent points lie t from the vertex, alpha being half the
// angle at the vertex.
float filletRadiusForTangent(const point& previous, const point& vertex, const point& next, float t);

// Up direction of a rectangular section at every sample: the first up vector
// carried along the line by the turn between consecutive tangents, then twisted
// gradually so that the line ends close to the last up vector. Without up vectors
// every entry is (0, 1, 0); with one, that vector (unit) everywhere.
std::vector<point> transportUpVectors(const std::vector<point>& samples, const std::vector<point>& upVectors);
// Up direction at position i of n from the up vectors alone (blended between the
// two nearest entries, unit). Needs at least one entry.
point interpolateUpVector(const std::vector<point>& upVectors, int i, int n);

// True when a point of pts[from, to) has a vertex of the tree closer than
// sqrt(maxDist2); an empty range answers false.
bool anyPointNearTree(const std::vector<point>& pts, int from, int to, const KDtree& tree, float maxDist2);

// What the samples of a centre line are tested against.
struct CurveCollisionQuery {
    // Circular section: the model's vertex tree (may be null) within
    // sqrt(armDistanceSquared), then, with obstacleCheck and beyond
    // sqrt(armRadiusSquared) from the first sample, the obstacle trees within
    // sqrt(armRadiusSquared).
    const KDtree* modelTree = nullptr;
    // And, when given, the model's surface: a sample also collides when its
    // signed distance from it (negative inside) is below sqrt(armDistanceSquared).
    // The vertices alone miss a sample that lies inside the model farther than
    // that from every vertex, or between vertices wider apart than the clearance.
    const meshDistance* modelSurface = nullptr;
    std::vector<const KDtree*> obstacleTrees;
    bool obstacleCheck = true;
    float armDistanceSquared = 0.0f;
    float armRadiusSquared = 0.0f;
    // Rectangular section (width and height above 0): the section rectangle at
    // each sample, turned by the up vectors, against the signed distances (the
    // model's first, then the obstacles').
    float sectionWidth = 0.0f;
    float sectionHeight = 0.0f;
    float sectionReach = 0.0f;  // a structure farther than this from the sample is skipped
    std::vector<const meshDistance*> distances;
};

// Half the section's diagonal plus 0.05; 0 for a circular section.
float sectionReachOf(float width, float height);

// One flag per sample: whether samples[i], i in [from, to), collides; the
// others are 0. up holds one up vector per sample for a rectangular section.
std::vector<char> findCurveCollisions(const std::vector<point>& samples, const std::vector<point>& up, int from,
                                      int to, const CurveCollisionQuery& query);

// A colliding stretch of a centre line: samples [from, to), where it lies along
// the line (millimetres from the first sample), how deep it reaches into the
// clearance it must keep (millimetres; beyond the clearance for a sample inside
// the model) and what it comes too close to.
struct CollisionStretch {
    int from = 0, to = 0;
    float startLength = 0.0f, endLength = 0.0f, lineLength = 0.0f;
    float depth = 0.0f;
    bool model = false;  // the arch model (else an obstacle)
    int deepest = -1;    // the sample that reaches deepest (the first of equals)
    point away{0, 0, 0};  // unit, from the nearest vertex of what that sample comes too close to (0 if none)
};
// The stretches of the flagged samples, in order. Circular section: the depth
// is the arm distance less the nearest model vertex's distance or less the
// sample's signed distance from the model's surface, whichever is more, or the
// arm radius less the nearest obstacle vertex's distance; `away` then leads from
// that vertex or surface point to the sample (into the model for a sample
// inside it). Rectangular section (up
// as for findCurveCollisions): 0.05 less the smallest signed distance of the
// section outline from a structure, the first structure being the model.
std::vector<CollisionStretch> collisionStretches(const std::vector<point>& samples, const std::vector<char>& hit,
                                                 const CurveCollisionQuery& query, const std::vector<point>& up = {});

// The outline points of the rectangle of width w and height h about the centre
// with axes A (width) and B (height): its four edges cut into parts of at most
// 0.2, closed (the first corner again at the end).
std::vector<point> sectionOutline(const point& centre, const point& A, const point& B, float w, float h);

// Runs of a coloured polyline: walking the colours from the second on, each
// change of colour from the previous sample is a boundary; the first and second
// boundaries delimit the first run [i1, i2), the third and fourth the second
// run, and so on. An unpaired last boundary opens no run.
std::vector<std::pair<int, int>> colourRuns(const std::vector<point>& colours);

// Keeps the first point and every further point farther than minDist from the
// point kept before it; true when something was dropped.
bool dropClosePoints(std::vector<point>& P, float minDist);

// The point that lies r from the vertex q on the line from q through x: on x's
// side of q when the signed distance d of x is positive, on the other side
// otherwise (x inside the model is taken out). x on q gives the direction (1, 0, 0).
point pushOutFromVertex(const point& x, const point& q, float d, float r);

// Thinning of crowded control points: walking i from 3 while i < n - 2, a pair
// (i - 1, i) closer than minDist is recorded (its midpoint and both indices) and
// i advances by 3, otherwise by 1. The first two and last two points never pair.
struct ThinOutPlan {
    std::vector<point> midpoints;
    std::vector<int> indices;  // i, then i - 1, for each pair in order
};
ThinOutPlan planThinOut(const std::vector<point>& P, float minDist);

}  // namespace meshkernel
