// Booleans of two triangle meshes: union, intersection, difference and their open
// ("cut") forms, through the exact boolean kit (BooleanKit.h) behind the small
// adapter LibCork, and a second route for open operands that resolves the crossings
// with the kit and classifies the pieces itself.
#pragma once

#include <cstdint>
#include <vector>

#include "BooleanKit.h"
#include "KDtree.h"
#include "Mesh.h"

namespace meshkernel {

struct pt {
    float x, y, z;
};

struct fa {
    uint32_t a, b, c;
};

// Holds the two operands (A = first, B = second) as plain records and runs one kit
// operation on them. The operation functions fill the two arrays with the result and
// return true, or leave them empty and return false when the kit could not do the
// operation (bad or self-crossing operand, non-manifold input).
class LibCork {
public:
    LibCork() = default;
    ~LibCork() = default;
    LibCork(const LibCork&) = delete;
    LibCork& operator=(const LibCork&) = delete;

    // Replaces operand A (first) or B with one of the given size, zero-filled.
    // Negative counts are taken as 0.
    void setMeshVerticesAndFaces(bool first, int vertexCount, int triangleCount);
    // Out-of-range indices are ignored.
    void setMeshVertex(bool first, int i, float x, float y, float z);
    void setMeshFace(bool first, int i, int a, int b, int c);
    void setMeshA(std::vector<pt>& vertices, std::vector<fa>& triangles);
    void setMeshB(std::vector<pt>& vertices, std::vector<fa>& triangles);

    bool MeshUnion(std::vector<pt>& vertices, std::vector<fa>& triangles);
    bool MeshDifference(std::vector<pt>& vertices, std::vector<fa>& triangles);
    bool MeshCutDifference(std::vector<pt>& vertices, std::vector<fa>& triangles);
    bool MeshIntersection(std::vector<pt>& vertices, std::vector<fa>& triangles);
    bool MeshCutIntersection(std::vector<pt>& vertices, std::vector<fa>& triangles);
    bool MeshSymmetricDifference(std::vector<pt>& vertices, std::vector<fa>& triangles);
    // Both operands in one mesh, every crossing cut into shared edges, nothing deleted.
    bool MeshResolveIntersection(std::vector<pt>& vertices, std::vector<fa>& triangles);
    // Operand A alone with its self-crossings cut into shared edges.
    bool MeshResolveSelfIntersection(std::vector<pt>& vertices, std::vector<fa>& triangles);
    // After MeshResolveIntersection: how many leading triangles of its result come
    // from the first operand (the rest come from the second).
    int resolvedTrianglesOfA() const { return resolvedA_; }

private:
    bool run(BooleanKitOp op, std::vector<pt>& vertices, std::vector<fa>& triangles);
    TriMeshRecord& rec(bool first) { return first ? a_ : b_; }

    TriMeshRecord a_;
    TriMeshRecord b_;
    int resolvedA_ = 0;
    uint32_t lastTrianglesOfA_ = 0;
};

// Operation codes of booleanMeshes.
enum BooleanOp {
    BOOL_UNION = 0,
    BOOL_INTERSECTION = 1,
    BOOL_DIFFERENCE = 2,
    BOOL_CUT_INTERSECTION = 3,
    BOOL_CUT_DIFFERENCE = 4,
    BOOL_DIFF_AND_INTERSECTION = 5,
    BOOL_CUTDIFF_AND_CUTINTERSECTION = 6,
};

// Joins, cuts or intersects A and B (op: BooleanOp) into new meshes owned by the
// caller. With both KD-trees (over A's and B's vertices) given and at least one
// operand open, the component route (splitBooleanComponents) is taken, otherwise the
// kit. The kit route returns one mesh for codes 0 to 4 and nothing for other codes.
// A failed operation returns an empty vector; a successful one may return a mesh
// without faces (e.g. the intersection of disjoint solids). A and B are not changed
// apart from their neighbour and adjacent-face tables being built.
std::vector<Mesh*> booleanMeshes(int op, Mesh* A, const KDtree* kdA, Mesh* B, const KDtree* kdB);

// Splits the resolved mesh (both operands, crossings cut into shared edges) into
// components separated by the crossing curves, assigns each to A or B by nearest
// vertex and inside/outside by local plane tests at the crossing edges, and keeps,
// removes or flips components for op. Takes ownership of resolved and returns it,
// edited, as the first result; codes 5 and 6 add a second result (the inside part).
// The component label of each face is left in the results' flags tables.
// facesOfA >= 0 says that the first facesOfA faces of resolved come from A and the
// rest from B (what the kit's resolve returns); the sides are then taken from there
// instead of from the nearest-vertex rule, which misassigns pieces whose first corner
// is a crossing vertex nearer to the other operand's vertices.
std::vector<Mesh*> splitBooleanComponents(Mesh* resolved, Mesh* A, const KDtree* kdA, bool closedA, Mesh* B,
                                          const KDtree* kdB, bool closedB, int op, int facesOfA = -1);

} // namespace meshkernel
