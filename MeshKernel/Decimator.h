// Quadric-error mesh simplification without a priority queue: every iteration
// sweeps all triangles once and collapses each edge whose cached error lies below
// a threshold that grows with the iteration number (Garland-Heckbert quadrics,
// optimal placement by Cramer's rule where the quadric allows it). A fold of
// zero thickness (two faces bent back on their edge) adds the planes through its
// edge across both faces, so that its ends stay on it.
//
// A Decimator copies the mesh's positions and faces into working arrays when it
// is built; every entry point continues from the arrays as the previous call left
// them (a second decimate() simplifies the first result further). Results are new
// meshes owned by the caller, with positions, faces and vertex normals only.
// Everything runs on the calling thread; one decimator serves one caller at a
// time. Face indices must be valid vertex indices.
//
// The working records and the collapse machinery (DecimatorCore) are shared with
// the undercuts cleaner, which decides collapses by ray tests instead.
#pragma once

#include <vector>

#include "Mesh.h"

namespace meshkernel {

class KDtree;

struct vec3f {
    double x = 0, y = 0, z = 0;
    vec3f() = default;
    vec3f(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
};

// Symmetric 4x4 matrix as its upper triangle: m00 m01 m02 m03 m11 m12 m13 m22 m23 m33.
struct DecimatorQuadric {
    double m[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    DecimatorQuadric() = default;
    // Quadric of the plane a x + b y + c z + d = 0.
    DecimatorQuadric(double a, double b, double c, double d)
        : m{a * a, a * b, a * c, a * d, b * b, b * c, b * d, c * c, c * d, d * d}
    {
    }
    DecimatorQuadric operator+(const DecimatorQuadric& o) const
    {
        DecimatorQuadric r;
        for (int i = 0; i < 10; ++i) r.m[i] = m[i] + o.m[i];
        return r;
    }
};

struct DecimatorVertex {
    vec3f position;
    int refStart = 0;  // first entry of the vertex's range in the reference list
    int refCount = 0;  // number of triangles using the vertex
    int onBorder = 0;  // 1 on an open boundary, 2 on a defect of the input (never moves)
    DecimatorQuadric quadric;
};

struct DecimatorTriangle {
    double edgeError[4] = {0, 0, 0, 0};  // edges (0,1), (1,2), (2,0) and their minimum
    vec3f normal;                        // unit normal at the start of a run
    int corners[3] = {0, 0, 0};
    int removed = 0;
    int touched = 0;  // changed in the current iteration
};

struct DecimatorRef {
    int triangle = 0;
    int corner = 0;  // 0..2, the corner of the triangle where the vertex sits
};

// The shared working arrays and collapse steps. edgeError() is the rule that
// ranks an edge (i, k) of a triangle whose third corner is `third` and writes the
// position the kept vertex moves to.
class DecimatorCore {
public:
    virtual ~DecimatorCore() = default;
    DecimatorCore(const DecimatorCore&) = delete;
    DecimatorCore& operator=(const DecimatorCore&) = delete;

protected:
    explicit DecimatorCore(const Mesh* mesh);

    virtual double edgeError(int i, int k, int third, vec3f& placement) = 0;

    // Would moving vertex i0 (record v0) to p while i1 disappears flip, or squeeze
    // into a sliver, one of i0's surviving triangles? Fills the vanish list.
    bool flipped(const vec3f& p, int i0, int i1, const DecimatorVertex& v0, const DecimatorVertex& v1,
                 std::vector<int>& vanish);
    void update_triangles(int i0, const DecimatorVertex& v, const std::vector<int>& vanish, int& removedCount);
    void update_mesh(int iteration);
    // Adds to the quadrics of a fold's ends the planes that hold them on it.
    void addFoldPlanes();
    void compact_mesh();
    // Whether collapsing the edge (i0, i1) keeps the surface a manifold: one or
    // two triangles on the edge with distinct third corners, no other neighbour
    // shared by its ends, and no two border vertices joined across the inside.
    // An edge of more than two triangles (a defect of the input) never collapses.
    bool linkHolds(int i0, int i1, const DecimatorVertex& v0, const DecimatorVertex& v1);
    // Collapse of edge j of triangle t, for every loop. borderMustBeInner: no edge
    // with a border vertex collapses. False when the edge was refused.
    bool collapseEdge(int t, int j, bool borderMustBeInner, bool checkFlips, int& removedCount);
    // Pass loop of the selection, lossless and undercut modes: collapse edges of
    // (almost) zero error pass after pass. With secondSeries, a pass that removes
    // nothing while flips are checked starts passes without flip tests.
    void zeroErrorPasses(bool preserveBorder, bool secondSeries, bool verbose, const char* logFormat);
    Mesh* buildMesh(bool recomputeNormals) const;

    std::vector<DecimatorTriangle> triangles;
    std::vector<DecimatorVertex> vertices;
    std::vector<DecimatorRef> references;

private:
    std::vector<int> vanish0, vanish1;
    std::vector<unsigned> mark;  // per vertex: stamp (neighbour of i0) or stamp + 1 (third corner)
    unsigned stamp = 0;
};

class Decimator : public DecimatorCore {
public:
    explicit Decimator(Mesh* mesh);
    ~Decimator() override = default;

    // Keeps ratio (capped at 1) of the current triangles, rounded half away from
    // zero. Null for fewer than 3 triangles or vertices and for ratio <= 0 (or not
    // a number).
    Mesh* decimate(float ratio, float aggressiveness = 7.0f, bool preserveBorder = false);
    // Collapses, over at most 100 sweeps with the threshold
    // 1e-11 (level + 3)^aggressiveness (squared millimetres on a scan), until at most `target` triangles are
    // left (a collapse usually removes two, so the result may end one below);
    // the level starts at 0 and rises after a sweep that removed less than a
    // twentieth of the triangles still to remove.
    // Null for fewer than 3 triangles or vertices and for target < 4.
    // preserveBorder: no edge with an open-boundary vertex collapses.
    Mesh* decimate(int target, float aggressiveness, bool preserveBorder, bool verbose);
    // Eats away the area near the tree's points: every edge with an end closer
    // than `radius` to a point collapses onto its end further away, first with
    // the flip tests, then without. The tree must outlive the decimator: every
    // later error of this decimator, in any mode, is the selection error.
    Mesh* decimateSelection(KDtree* tree, float radius, bool preserveBorder);
    // Collapses only edges that cost nothing (error below the double epsilon)
    // until none is left; the result stays in the working arrays.
    void decimate_looseless(bool preserveBorder, bool verbose);

protected:
    double edgeError(int i, int k, int third, vec3f& placement) override;

private:
    double calculate_error(int i, int k, vec3f& placement);
    double calculate_SelectionError(int i, int k, vec3f& placement);
    void decimate_impl(int target, double aggressiveness, bool preserveBorder, bool verbose);

    Mesh* mesh;  // source, read by the constructor only
    KDtree* selectionTree = nullptr;
    float selectionMaxDist2 = 0.0f;
};

// Value of the quadric at (x, y, z).
double quadric_error(const DecimatorQuadric& q, double x, double y, double z);

}  // namespace meshkernel
