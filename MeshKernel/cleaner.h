// Welding, gluing and cleaning of triangle meshes, and the mesh checks and
// repair toolkit.
//
// Signatures (namespace meshkernel):
//   Mesh* gluedMesh(Mesh* source, bool manifoldCheck, bool verbose, float tol);
//   Mesh* weldMesh(Mesh* mesh, bool manifoldCheck, bool verbose, float tol);
//   Mesh* gluedTexturedMesh(Mesh* source, bool manifoldCheck, bool verbose, float tol);
//   Mesh* gluedColoredMesh(Mesh* source, bool manifoldCheck, bool verbose, float tol);
//   Mesh* gluedMeshByRadius(Mesh* source, bool manifoldCheck, bool verbose, float tol);
//   bool cleanSingularVertices(Mesh* mesh);
//   bool cleanAllSingularVertices(Mesh* mesh);
//   bool isManifold(Mesh* mesh);
//   bool isClosedOrientedManifold(const Mesh* mesh);
//   bool bad_vertex(const Mesh* mesh, int v);
//   bool bad_face(const Mesh* mesh, int f);
//   bool bad_edge(const Mesh* mesh, int a, int b, const std::vector<bool>& removedFaces);
//   bool sort_face_indices(Mesh::Face& face);
//   void remove_bad_vertices(Mesh* mesh);
//   void remove_bad_faces(Mesh* mesh);
//   bool cleanMeshNonSense(Mesh* mesh);
//   class ManifoldChecker { ManifoldChecker(Mesh*); bool isManifold(); bool clean();
//                           int nfacesCleaned() const; void evalsVerticesAnomaly(); };
//   int evalGenus(Mesh* mesh, const std::set<int>& faces, const std::set<int>& vertices);
//   int topologicalInformations(Mesh* mesh);
//   bool removeTopologicalProblems(Mesh* mesh, int maxRings);
//
// The cleaners use the mesh's flags table as scratch space and leave it empty,
// together with the adjacent-face and across-edge tables; rebuild derived tables
// with the need_* operations before using them again. No operation here takes a
// lock: keep other threads away from the mesh while one runs.
#pragma once

#include <set>
#include <vector>

#include "Mesh.h"

namespace meshkernel {

// ---------------------------------------------------------------- gluing

// A new mesh (owned by the caller) in which vertices that coincide within tol,
// coordinate by coordinate, are merged: the vertices are sorted by x, then y,
// then z and swept once, each vertex joining the last vertex that started a new
// one when all three coordinates differ from it by at most tol. Faces are mapped
// onto the merged vertices; faces that collapse (two corners merged) and faces
// with an index outside the vertex range are dropped. The result holds positions,
// faces and recomputed normals only. With manifoldCheck, cleanSingularVertices
// runs on it until it changes nothing. Null when nothing merged and no face was
// dropped; the source is never changed. verbose enables the progress prints
// (which the library's verbose flag gates as well).
Mesh* gluedMesh(Mesh* source, bool manifoldCheck, bool verbose, float tol);

// gluedMesh of mesh; when that gives a new mesh, mesh is deleted and the new one
// returned, otherwise mesh itself is returned. Callers must replace every pointer
// to the input by the result.
Mesh* weldMesh(Mesh* mesh, bool manifoldCheck, bool verbose, float tol);

// As gluedMesh, carrying each merged vertex's texture coordinates (those of the
// vertex that started it) and the texture name. The manifold check removes the
// faces touching a boundary anomaly (and then unused vertices) until none is left.
Mesh* gluedTexturedMesh(Mesh* source, bool manifoldCheck, bool verbose, float tol);

// As gluedTexturedMesh, carrying per-vertex colours instead of texture data.
Mesh* gluedColoredMesh(Mesh* source, bool manifoldCheck, bool verbose, float tol);

// As gluedMesh, merging by distance: each vertex not yet merged, in index order,
// starts a new vertex and takes every source vertex within distance tol of it.
Mesh* gluedMeshByRadius(Mesh* source, bool manifoldCheck, bool verbose, float tol);

// ---------------------------------------------------------------- cleaning

// One cleaning pass: removes the faces around boundary anomalies (vertices on 1,
// 3 or more boundary edges), the faces around vertices whose faces fall apart
// into several edge-connected groups, faces with a repeated index and faces with
// an index outside the vertex range, then the vertices no face uses. True when it
// removed anything. Leaves flags, adjacentfaces and across_edge empty and the
// normals recomputed.
bool cleanSingularVertices(Mesh* mesh);

// cleanSingularVertices until it changes nothing; true when the face count changed.
bool cleanAllSingularVertices(Mesh* mesh);

// True when no vertex is a boundary anomaly and the faces around every vertex
// form one edge-connected group. A face with an index outside the vertex range
// makes the mesh not manifold. Leaves flags, adjacentfaces and across_edge empty
// (untouched when a boundary anomaly answers at once).
bool isManifold(Mesh* mesh);

// True when every face has three distinct corners in the vertex range, every
// directed edge is used once and its reverse once, and the faces around every
// vertex form one cycle across their edges: a closed, oriented manifold surface.
// Such a mesh passes isManifold() and Mesh::isClosed(); the test builds no tables
// of the mesh (it only reads it) and runs on several threads.
bool isClosedOrientedManifold(const Mesh* mesh);

// ---------------------------------------------------------------- checks

// True unless |x| < 1e10, |y| < 1e10 and |z| < 1e10 (NaN is bad). An index out of
// range is bad too.
bool bad_vertex(const Mesh* mesh, int v);

// True when an index of face f is negative or not below the vertex count, or two
// of its indices are equal. A face index out of range is bad too.
bool bad_face(const Mesh* mesh, int f);

// Among the faces around a (adjacentfaces must exist) not marked in removedFaces,
// counts those running a->b (forwards) and b->a (backwards); when either count is
// above 1 prints "Edge (a, b) has .. forwards and .. backwards faces." on standard
// output and returns true.
bool bad_edge(const Mesh* mesh, int a, int b, const std::vector<bool>& removedFaces);

// Sorts the three indices ascending in place; true when that reversed the face's
// orientation (an odd permutation).
bool sort_face_indices(Mesh::Face& face);

// ---------------------------------------------------------------- repairs

// Removes every vertex for which bad_vertex holds (and the faces using it).
void remove_bad_vertices(Mesh* mesh);

// Removes bogus faces (bad_face), duplicate faces (keeping one copy in the
// majority orientation; equal numbers both ways remove them all), one-sided fins
// and the corners of edges that stay non-manifold, then unused vertices. Kept
// faces are rotated so that their smallest index comes first.
void remove_bad_faces(Mesh* mesh);

// Removes (in parallel) faces with a repeated index, an index out of range or a
// corner with a NaN coordinate, then unused vertices. True when the vertex or
// face count went down.
bool cleanMeshNonSense(Mesh* mesh);

class ManifoldCheckerImpl;

// Counts the boundary anomalies of a mesh and removes faces until none is left.
// Borrows the mesh, which must outlive the checker.
class ManifoldChecker {
public:
    explicit ManifoldChecker(Mesh* mesh);
    ManifoldChecker(const ManifoldChecker& other);
    ManifoldChecker(ManifoldChecker&& other) noexcept;
    ManifoldChecker& operator=(const ManifoldChecker& other);
    ManifoldChecker& operator=(ManifoldChecker&& other) noexcept;
    ~ManifoldChecker();

    // Prints the counts of the last evaluation; true when there is no anomaly.
    // False for a checker that was moved from.
    bool isManifold();
    // Removes the faces touching an anomaly until none is left, recomputes the
    // normals, and returns isManifold().
    bool clean();
    // Face count at construction minus the current face count.
    int nfacesCleaned() const;
    // Sizes flags to the vertex count (new entries 0) and writes, at both ends of
    // every edge used by more than two faces, that edge's face count.
    void evalsVerticesAnomaly();

private:
    ManifoldCheckerImpl* impl_ = nullptr;
};

// Genus of a face set (with its vertex set): from the inner edges, the boundary
// edges and the boundary vertices of the set's faces. 0 for a sphere or a disk.
int evalGenus(Mesh* mesh, const std::set<int>& faces, const std::set<int>& vertices);

// Prints a topology report of the whole mesh and returns its genus.
int topologicalInformations(Mesh* mesh);

// Removes the faces around the neighbours of every vertex whose neighbourhood of
// up to maxRings rings is not a disk (genus not 0). True when it removed any.
bool removeTopologicalProblems(Mesh* mesh, int maxRings);

}  // namespace meshkernel
