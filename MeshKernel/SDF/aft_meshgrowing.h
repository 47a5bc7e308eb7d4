// Advancing-front surface growing over an unorganised point cloud (points only,
// no normals).
//
// MESHGROWING finds a seed triangle, then adds one triangle per open front edge:
// among the points ahead of the edge it takes the one whose triangle has the
// smallest circumsphere. A seed is a well-shaped triangle of unused points (its
// circumradius at most twice the distance from its first point to that point's
// nearest neighbour) with an empty circumsphere;
// when the front stops with less than half of the points in the surface, it is
// grown again from a new seed (at most 100 times). Afterwards it fills the triangular gaps the front left,
// removes the triangles around non-manifold points and closes the holes left
// in the surface (where uneven sampling stopped the front). SCBMesher runs the
// whole automatic pipeline (search grid, removal of duplicate points, thinning
// filter, seed, front, post-processing, compaction); LibAFT (LibAFT.h) is the adapter
// through which the rest of the program uses it.
//
// Beside it stands a ball-pivoting variant with an explicit ball radius
// (BallPivoting): a ball resting on each front triangle pivots over the edge
// until it meets a point; and a hole filler that grows triangles inward from the
// border edges of a finished surface.
//
// Triangles are oriented: triangle (u, v, w) runs u -> v -> w, and the two
// triangles of a closed edge run through it in opposite directions. An edge is
// stored in the direction in which its first triangle runs through it. Edge
// state -1 or below: open (front or border), with its history of failed steps
// (each no-candidate failure subtracts 100, each normal-angle failure 1); state
// 0 or above: closed, the state being its second triangle.
//
// Everything runs on the caller's thread except the pre-processing searches and
// the seed's cylinder test, which are parallel loops whose results do not depend
// on the thread count. Progress and failure texts go to standard output.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "SDF/aft_sds3d.h"

namespace meshkernel {

// Finds the edge between two points: one list per point (the larger index of
// the pair) of records (smaller vertex, edge index).
class PointEdgeMap {
public:
    PointEdgeMap() = default;
    // All heads -1, no records; room reserved for `records` records.
    void BuildPointEdgeMap(int points, int records);
    // New record at the head of the list of the larger of a and b.
    void AddEdge(int a, int b, int edge);
    // The edge between a and b in either direction, or -1.
    int GetEdge(int a, int b) const;
    void Deallocate();

private:
    struct Record {
        int smaller;
        int edge;
        int next;
    };
    std::vector<int> heads;
    std::vector<Record> records;
};

// A stack of edge indices in a borrowed array, divided into levels: level 0 at
// the top of the stack, higher levels deeper. Items of lower levels come out
// first; inside a level the order follows the moves of Push and Pop.
class SMALLPRIORITYQUEUE {
public:
    SMALLPRIORITYQUEUE() = default;
    // Takes the array (which must have room for every item pushed at once) and
    // sets `levels` empty levels.
    void Set(int* array, int levels);
    void Reset();
    void Empty() { top = -1; }
    bool IsEmpty() const { return top < 0; }
    void PushHigh(int e);
    // Nothing when level is not below the level count.
    void Push(int e, int level);
    // False when empty.
    bool Pop(int* e);

    // Moves the stack to another array that already holds its items (the same
    // storage grown), keeping the items and their levels.
    void Rebind(int* array) { data = array; }

    int levelCount() const { return int(levelStart.size()); }
    int size() const { return top + 1; }

private:
    int* data = nullptr;
    std::vector<int> levelStart;
    int top = -1;
};

// The torus swept by a ball of radius R pivoting around an edge: the ball
// centres run on the circle of radius r = sqrt(R^2 - L^2 / 4) around the
// edge's midpoint, in the plane through it across the edge.
struct Torus3D {
    Coord3D centre;           // midpoint of the edge
    Coord3D direction;        // unit direction of the edge, first to second vertex
    double planeOffset = 0;   // direction . centre: the plane of the circle
    double circleRadius = 0;  // r
    double ballRadius = 0;    // R
};

class MESHGROWING {
public:
    struct Edge {
        int v0 = -1;      // first vertex
        int v1 = -1;      // second vertex
        int t0 = -1;      // first triangle
        int state = -1;   // below 0 open (with history), else the second triangle
    };
    using Triangle = std::array<int, 3>;

    // Results of GetTriangle_SCB besides a candidate point (>= 0).
    static constexpr int kNoCandidate = -1;
    static constexpr int kEdgeTooLong = -2;
    static constexpr int kNormalAngle = -3;
    static constexpr int kClosedFan = -4;

    // Points, borrowed.
    int N = 0;
    Coord3D* P = nullptr;

    // Tables. The triangle and edge tables grow as needed; the front stops when
    // the edge count reaches edgeCapacity, (int)(3.2 N).
    std::vector<Triangle> T;
    std::vector<Edge> E;
    int numTriangles = 0;
    int numEdges = 0;
    int triangleCapacity = 0;
    int edgeCapacity = 0;
    int publicNumTriangles = 0;
    int publicNumEdges = 0;

    // Per point: edges at it that hold a triangle, triangles using it (deleting
    // triangles lowers both). A point whose two counts are equal and not zero
    // has a closed fan.
    std::vector<int32_t> pointEdges;
    std::vector<int32_t> pointTriangles;
    // Per point: taken out of the search grid (duplicate or filtered).
    std::vector<uint8_t> removed;

    std::vector<int> work;  // storage of the front queue
    SDS3D sds;
    PointEdgeMap edgeMap;
    SMALLPRIORITYQUEUE queue;

    int numRemoved = 0;
    int numDeleted = 0;
    double ballRadius = 0.0;
    std::vector<double> cosTable;  // present only while the front runs

    // Where the next seed search starts (points before it were tried).
    int seedCursor = 0;

    // The step in progress.
    int curEdge = -1, curA = -1, curB = -1, curT = -1, curC = -1;

    // Parameters.
    double maxEdgeLength = 0.0;
    double filterDivisor = 20.0;
    int angleLevels = 3;
    int extraLevels = 2;
    bool reverseNormal = false;
    bool postProcessing = true;
    double normalThresholdSR = 0.0;
    double normalThresholdTorus = -0.5;

    MESHGROWING();
    ~MESHGROWING() = default;
    MESHGROWING(const MESHGROWING&) = delete;
    MESHGROWING& operator=(const MESHGROWING&) = delete;

    void InitParameters();
    void MakePublic();
    // 0 frees the triangle and edge tables, 1 the edge table only.
    void Memory_Deallocate(int mode);

    // Takes the count and the points (x, y, z doubles each), then allocates.
    bool ImportPoints_Pointers(double* points, int n);
    // False when the tables already exist.
    bool Memory_Allocate();

    // ---- pre-processing and pipeline
    // Removes every other point strictly within r of each point not yet taken
    // out by the filter, in index order. False when two or fewer points remain.
    bool PreP_NN_Filter(double r);
    // Removes the duplicate points (the last of each group of coinciding points
    // stays) and writes the mean nearest-neighbour distance of the others.
    bool PreP_NN_MeanDist(double* mean);
    // The automatic pipeline.
    bool SCBMesher();
    // The explicit-radius pipeline: ball pivoting with a ball of `radius` (0:
    // four mean nearest-neighbour distances), the grid's cells of that size.
    bool BallPivoting(double radius);

    // ---- seed and front
    bool SeedTriangle(bool withBall);
    bool RunFront_SCB();
    int GetTriangle_SCB();
    void GetSearchPoint(const Coord3D& a, const Coord3D& b, const Coord3D& nt, double x, Coord3D* centre,
                        double* radius) const;
    // Circumcentre o, squared radius r2 and unit normal n = (p3 - p1) x (p2 - p1)
    // of three points; false when they do not span a plane.
    static bool CircumCenter(const Coord3D& p1, const Coord3D& p2, const Coord3D& p3, Coord3D* o, double* r2,
                             Coord3D* n);
    static bool CircumCenter_Fast(const Coord3D& p1, const Coord3D& p2, const Coord3D& p3, const Coord3D& n,
                                  Coord3D* o, double* r2);
    // Whether points of the cloud lie within the circumcircle's cylinder and all
    // on one side of the triangle's plane; `side` tells which (positive: along n).
    bool CylinderTest(const Coord3D& o, double r2, const Coord3D& n, int a, int b, int c, bool* side) const;
    void UpdateFront_Seed(int a, int b, int c);
    void UpdateFront(int e1, int e2);

    // ---- ball-pivoting variant (a queue of two levels: edges still to take the
    // sphere step on level 0, those for the torus step on level 1)
    // Grows the surface until the queue is empty or the edge table is full.
    bool RunFront_BPA();
    // Sphere step on the current edge: the first point in the search ball ahead
    // of it (x = 0.5) whose triangle fits under the ball with the ball empty.
    int GetTriangle_BPA_SR();
    int SelectCandidate_BPA_SR();
    // Torus step: the ball pivots around the current edge and takes the first
    // point it meets within half a turn.
    int GetTriangle_BPA_Torus();
    int SelectCandidate_BPA_Torus(Torus3D* torus);
    // The torus of the current edge with the ball radius; false when the edge is
    // not shorter than the ball's diameter (no circle of centres).
    bool BuildTorus(Torus3D* torus) const;
    // Whether p lies strictly within the ball radius of the circle of centres.
    bool InsideTorus(const Torus3D* torus, const Coord3D* p) const;
    // The points of the grid cells that the torus's bounding cube overlaps, into
    // the grid's result list.
    void GetCandidates_Torus(Torus3D* torus);
    // Pivot measure of the ball centre `centre` seen from the current ball centre
    // `current` around the torus's edge: cos of the pivot angle over the first
    // half turn (1 for the current ball, -1 after half a turn), then -2 - cos
    // (below -1) over the second. The ball pivots the way that carries its
    // centre over the edge, from first to second vertex: a right-hand turn
    // about the edge's direction.
    static double BCAngle(const Torus3D* torus, const Coord3D& current, const Coord3D& centre);
    // Centre o + sqrt(R^2 - r2) n of the ball of radius R (the ball radius) on
    // the circle of centre o, squared radius r2 and unit normal n; false when r2
    // exceeds R^2.
    bool BallCenter(const Coord3D& o, const Coord3D& n, double r2, Coord3D* centre) const;
    // True when e is -1, or open and not stored as starting at v: a new
    // triangle running from v along e may use it.
    bool CheckEdgeConformity(int e, int v) const;
    // Unit normal of the points i, j, k by their order.
    Coord3D TNormPoints(int i, int j, int k) const;

    int numSr = 0, numTorus = 0;  // triangles of each step of the last RunFront_BPA

    // ---- post-processing
    bool PostP_FillTriplets();
    bool PostP_HealNMV();
    bool PostP_FindNMV(signed char* mark, int* count);
    void PostP_Delete_NMV_Triangles_All(int v);
    void PostP_Delete_NMV_BoundTriangle_idp(int t, int v);
    void PostP_Delete_NMV_OverBound_Triangle(int t);
    int PostP_UpdateEdge_DeletedTriangle(int p, int q, int t);
    bool PostP_PostProcessing();
    // Closes the holes left in the surface: every simple loop of border edges
    // (each of its points with one border edge in and one out) whose patch of
    // triangles over the loop's own points continues the surface across the
    // whole rim (less than 60 degrees between each new triangle and the old one
    // across the border edge), faces the side of the loop's area vector and
    // adds no edge the surface already has. Loops of up to kDpLoop points get
    // the triangulation with the largest smallest angle, longer ones ear
    // clipping in the plane of their area vector. The open rim of a sheet is
    // left alone: its patch would fold back over the sheet or stand across its
    // end. Points inside a hole stay unused. Returns the number of triangles
    // added.
    int PostP_CloseHoles();
    // Moves the triangles not deleted down in their order; the edges follow.
    void PostP_Restore_t();

    // ---- hole filling from the border
    // Sets the state of every open edge to s (below 0) and pushes it on top of
    // the queue; s of 0 or above does nothing.
    void PostP_FillQueue(int s);
    // Empties the queue and pushes every border edge with its state set to -s
    // (s above 0); s of 0 or below leaves the queue empty.
    void EdgeQueue_Fill_With_Boundary(int s);
    // Pops the queue while the edge count is below the edge capacity and closes
    // each border edge a -> b not longer than the maximum edge length with the
    // triangle (b, a, c): c is the first point in the edge's search ball with
    // x = -state whose edges to a and b are missing or are border edges running
    // the right way, and whose fan is not closed. New edges are pushed on top.
    // Returns the number of triangles added.
    int PostP_HoleFiller();

    bool isBorderEdge(int e) const { return E[std::size_t(e)].t0 >= 0 && E[std::size_t(e)].state < 0; }
    bool isDeleted(int t) const { return T[std::size_t(t)][0] == -1; }

private:
    int newEdge(int a, int b, int t);
    // Room in the work array for `extra` more queue items.
    void ensureQueueRoom(int extra);
    bool closedFan(int p) const { return pointEdges[size_t(p)] != 0 && pointEdges[size_t(p)] == pointTriangles[size_t(p)]; }
    void deleteTriangle(int t);
    // Triangles around each point (built for the healing's deletions).
    void buildPointTriangles();
    // One loop of border points in the direction of its edges; the number of
    // triangles added (0 when the loop is left open).
    int closeLoop(const std::vector<int>& loop);
    // Loops up to this many points are triangulated by bestPatch, longer ones by
    // ear clipping.
    static constexpr int kDpLoop = 150;
    // The triangulation of an outline (points in the patch's order) whose
    // smallest angle is largest, every triangle facing `side`; empty when none.
    std::vector<Triangle> bestPatch(const std::vector<int>& outline, const Coord3D& side) const;

    std::vector<int> pointTriStart, pointTriList;
    int pointTriListed = 0;  // triangle count when the lists were built
    std::vector<int> borderCount;  // per point, present only during PostP_HealNMV
    bool healed = false;           // PostP_HealNMV runs once per object
};

}  // namespace meshkernel
