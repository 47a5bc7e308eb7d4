// Cube tree over the faces of one mesh. It gathers the candidate faces along a
// ray (picking, nearest face along a ray, visibility tests) and finds the faces
// of a mesh that cut through other faces of the same mesh.
//
// Every node is an Octree object; the root is the object the caller creates and
// deletes. The usual set-up is the mesh's bounding sphere: its centre, its
// radius as the half size and radius / 30 as the minimum size, then build().
// Vertices only shape the tree (nodes exist only on the descent paths of
// vertices); faces are stored at the nodes their corners reach. The tree holds
// face indices, so it is valid only while the mesh's positions and faces stay
// as they were at build time.
//
// After build() the ray queries and the face accessors only read: any number of
// threads may use them at once. build() and checkSelfIntersections() write and
// are called from one thread (the self-intersection pass tests its pairs on the
// thread pool itself).
#pragma once

#include <vector>

#include "Vec.h"

namespace meshkernel {

class Mesh;

// Ray record of the cube test: 1 / direction per component (a zero component
// gives an infinity of the zero's sign) and 1 where that inverse is negative.
struct Ray {
    point origin;
    point direction;
    float invDirection[3] = {0.0f, 0.0f, 0.0f};
    int sign[3] = {0, 0, 0};

    Ray() = default;
    Ray(const point& o, const point& d);
};

class Octree {
public:
    Mesh* mesh = nullptr;  // indexed mesh, not owned; the same in every node
    point boxCenter;       // the cube spans boxCenter +- halfSize on each axis
    float halfSize = 0.0f;
    float minSize = 0.0f;  // a node is subdivided only while halfSize > minSize
    std::vector<int> faces;
    // Box around every face stored at this node or below it (empty while
    // lo > hi). A face reaches outside the cubes its corners lie in, so the ray
    // query that must find every face a ray hits tests these boxes.
    point faceBoundsLo = point(1e30f, 1e30f, 1e30f);
    point faceBoundsHi = point(-1e30f, -1e30f, -1e30f);
    Octree* children[8] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

    Octree(Mesh* mesh, const point& center, float halfSize, float minSize);
    ~Octree();
    Octree(const Octree&) = delete;
    Octree& operator=(const Octree&) = delete;

    // Inserts every vertex (shaping the tree), then every face.
    void build();
    // Creates the nodes on the descent path of vertex i (ignored when i is not a
    // vertex of the mesh).
    void insert(int i);
    // Stores face f in the nodes its corners reach: a face sinks as deep as its
    // corners share cubes, splits across the cubes of its corners when two of
    // them share one, and stays at the first node where its three corners fall
    // into three different octants. Ignored when f or one of its vertex indices
    // is out of range.
    void insertface(int f);

    // Appends every node with a non-empty face list whose cube the forward
    // half-line origin + t * direction (t > 0) crosses, depth-first, a node before
    // its descendants, children in octant order. The list is not cleared.
    void rayIntersect(const point& origin, const point& direction, std::vector<Octree*>& nodes);
    // Appends every node with a non-empty face list whose face box (see
    // faceBoundsLo) the half-line origin + t * direction (t >= 0) meets, in the
    // same order as rayIntersect. Every face the ray hits at t >= 0 is listed by
    // one of these nodes.
    void rayIntersectFaceBounds(const point& origin, const point& direction, std::vector<Octree*>& nodes);
    // The recursion behind rayIntersect over the open parameter range (t0, t1).
    void intersectedCubes(const Ray& ray, std::vector<Octree*>& nodes, double t0, double t1);
    // Slab test: true when the ray meets this node's cube inside (t0, t1).
    bool intersect(const Ray& ray, float t0, float t1) const;

    // Descends by the octant of p to the terminal node containing p and appends
    // that node's faces; nothing when the path ends at a missing child.
    void getFacesInsideBox(const point& p, std::vector<int>& out);
    // Octant of p relative to this node's centre: 4 for x >= centre.x, plus 2 for
    // y >= centre.y, plus 1 for z >= centre.z.
    int getOctantContainingPoint(const point& p) const;
    bool isLeaf() const;

    // Marks the faces that cut through other faces stored in the same node in
    // the mesh's face selection (earlier face selection lost) and returns their
    // number. Each pair is decided exactly on the vertex coordinates
    // (faceFaceIntersect: faces sharing a vertex or an edge meet only beyond
    // it, other faces when they share any point); the tolerance passed along
    // (0.001 times the mesh's feature size) changes no answer. Nodes are visited
    // a node before its descendants, faces in list order, and a face already
    // marked is skipped on either side of a pair; the result follows from that
    // order alone, whatever the thread count. Only pairs whose boxes overlap
    // reach the exact test.
    int checkSelfIntersections();
    void selfIntersectionsTestCore(float tolerance);
    // True when any pair of faces stored in one node intersects; marks nothing.
    bool testSelfIntersections();
    bool selfIntersectionsTestOnly(float tolerance) const;

    int getNumberOfFaces() const { return int(faces.size()); }
    // Face index at position i of this node's list, -1 when i is out of range.
    int getFaceIndex(int i) const { return (i < 0 || i >= int(faces.size())) ? -1 : faces[size_t(i)]; }
    point getBoxCenter() const { return boxCenter; }

private:
    Octree* makeChild(int octant);
    void insertfaceAt(int f, const point& p0, const point& p1, const point& p2);
};

}  // namespace meshkernel
