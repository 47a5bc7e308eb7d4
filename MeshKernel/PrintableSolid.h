// What a printer's software finds wrong with a mesh written as a solid: the
// mesh as a file reader sees it (corners at the same place are one vertex),
// judged by CGAL's polygon mesh processing: an edge- and vertex-manifold,
// consistently oriented surface, closed, bounding its inside (outward), free of
// self-intersections; and the number of its separate pieces. The mending moves
// nothing that is sound: it joins coincident corners, drops the faces that
// collapse, splits singular vertices, closes the holes that leaves, turns the
// faces outward and, when faces still cross, rebuilds the crossing patches.
#pragma once

#include <utility>
#include <vector>

namespace meshkernel {

class Mesh;

struct SolidVerdict {
    bool manifold = false;  // edge- and vertex-manifold, consistently oriented
    bool closed = false;
    bool outward = false;
    int selfIntersections = 0;  // pairs of crossing faces
    int crossingFaces = 0;      // faces in those pairs, each counted once
    int pieces = 0;
    int borderEdges = 0;
    bool sound() const { return manifold && closed && outward && selfIntersections == 0; }
};

SolidVerdict judgeSolid(const Mesh* mesh);

// The pairs of faces (indices into mesh->faces, as they are, not welded) that
// cross each other; empty too when the faces do not form a polygon mesh.
std::vector<std::pair<int, int>> crossingFacePairs(const Mesh* mesh);

// Mends mesh in place as far as it can (see above) and returns the verdict after.
SolidVerdict mendSolid(Mesh* mesh);

}  // namespace meshkernel
