// Edge views of a triangle mesh: ordered sets of directed and undirected edges
// (the records and orderings the repair code keys its sets with), the sign-change
// edges of the per-vertex values, face clusters across manifold edges, and edge
// flipping towards smaller largest angles. The mesh's own edge table is built by
// Mesh::need_edges and friends (declared in Mesh.h).
#pragma once

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "Mesh.h"

namespace meshkernel {

// Lexicographic order of directed edges (first, then second).
struct OrderEdge {
    bool operator()(const std::pair<int, int>& l, const std::pair<int, int>& r) const
    {
        return l.first < r.first || (l.first == r.first && l.second < r.second);
    }
};

// Undirected edge (a < b) with the faces that use it; single is true while only
// one face was seen.
struct edgefull {
    int a;
    int b;
    std::vector<int> faces;
    bool single;
    edgefull(int a_, int b_) : a(a_), b(b_), single(true) {}
};

struct OrderEdgeFull {
    bool operator()(const edgefull& l, const edgefull& r) const
    {
        return l.a < r.a || (l.a == r.a && l.b < r.b);
    }
};

// Edge with a use count.
struct edgespecial {
    int a;
    int b;
    int count;
    edgespecial(int a_, int b_) : a(a_), b(b_), count(1) {}
};

struct OrderEdgeSpecial {
    bool operator()(const edgespecial& l, const edgespecial& r) const
    {
        return l.a < r.a || (l.a == r.a && l.b < r.b);
    }
};

// Up to three edge (or face) indices of one face.
struct faceEdges {
    std::vector<int> edges;
    faceEdges() { edges.reserve(3); }
};

// An undirected edge (a < b) across which the per-vertex values change sign, with
// the faces that use it. kind: 0 = value at a is zero and at b not, 1 = value at
// b is zero and at a not, 2 = both zero, 3 = opposite signs (or a NaN).
struct SignChangeEdge {
    enum Kind { ZeroAtA = 0, ZeroAtB = 1, BothZero = 2, Opposite = 3 };
    int a = -1;
    int b = -1;
    std::vector<int> faces;
    int kind = Opposite;
};

using HalfEdgeSet = std::set<std::pair<int, int>, OrderEdge>;
using EdgeFaceMap = std::set<edgefull, OrderEdgeFull>;
using SignChangeMap = std::map<std::pair<int, int>, SignChangeEdge, OrderEdge>;

// Directed edges without an oppositely oriented partner (the border, plus edges of
// inconsistently oriented or non-manifold places). The caller deletes the set.
HalfEdgeSet* buildHalfEdgeSet(Mesh* mesh);

// One record per undirected edge with the faces using it, in ascending order. The
// caller deletes the set.
EdgeFaceMap* buildEdgeFaceMap(Mesh* mesh);

// Edges of the faces across which the per-vertex values change sign (or touch
// zero). Empty when the mesh has no value per vertex. The caller deletes the map.
SignChangeMap* findSignChangeEdges(Mesh* mesh);

// Clusters of faces connected across edges used by exactly two faces; returns
// (cluster id, face count) pairs, largest first, and leaves each face's id (from
// 1) in flags. Both end vertices of every edge used by three or more faces are
// set in the mask (resized to the vertex count).
std::vector<std::pair<int, int>> findFaceClusters(Mesh* mesh, std::vector<bool>& nonManifoldVertices);

// Gain of flipping the edge opposite corner `edge` of face `face`: how much the
// largest angle of the two faces would shrink (as -cosine); 0 when the edge must
// not be flipped.
float flip_benefit(Mesh* mesh, int face, int edge);

// Flips edges while doing so lowers the largest angle of the two faces involved.
// The across-edge table is kept current; strips, neighbours and adjacent faces
// are emptied.
void edgeflip(Mesh* mesh);

}  // namespace meshkernel
