// Changed copies of one triangle mesh: decimation to a face count by edge
// collapses (shortest edge, quadric error, or a plain length cost with the holes
// left open), collapsing above a height, collapsing away what lies under another
// mesh along a direction, the volume it sweeps along a straight move and a grid
// offset of it.
//
// The changer snapshots the mesh's positions and faces at construction (the
// mesh stays the caller's) and every operation starts again from that snapshot.
// Each returns a new mesh owned by the caller, with positions, faces and freshly
// computed vertex normals only. One changer serves one call at a time; distinct
// changers are independent. A moved-from handle may only be destroyed or
// assigned to.
#pragma once

#include "Mesh.h"

namespace meshkernel {

class Octree;
struct MeshChangerImpl;

class MeshChanger {
public:
    explicit MeshChanger(Mesh* mesh);  // mesh must not be null
    ~MeshChanger();
    MeshChanger(const MeshChanger& other);
    MeshChanger& operator=(const MeshChanger& other);
    MeshChanger(MeshChanger&& other) noexcept;
    MeshChanger& operator=(MeshChanger&& other) noexcept;

    // At most `target` faces, shortest edge first, collapsed to its midpoint; the
    // holes are closed during the run. Null for target <= 0, for a mesh that is
    // not edge-manifold (or not consistently oriented) and when the count cannot
    // be reached.
    Mesh* simpleEdgeDecimation(int target);
    // The same ranked by quadric error with optimal placement, no face turned
    // over. A snapshot that is not edge-manifold (a face doubled back to back, a
    // fin, a face naming a vertex twice, a pinched border) is healed first as
    // remove_bad_faces and cleanAllSingularVertices heal it, and the healed mesh
    // is decimated; null when nothing is left to decimate or the count cannot be
    // reached. The same result on any number of threads.
    Mesh* simpleQuadric(int target);
    // Shortest edge first down to `target` faces with the holes left open (edges
    // at an open boundary are kept); never null: the mesh as far as it got (at
    // least one collapse when any edge can collapse), empty for a mesh that is not
    // edge-manifold.
    Mesh* simpleTest(int target);
    // Collapses, cheapest first, every edge that touches a vertex with y above
    // `height` and is shorter than 100000, and edges at or below it only when
    // shorter than 0.001; merged vertices sit at edge midpoints. Never null.
    Mesh* simpleCollapsing(float height);
    // Collapses every edge with an end from which a ray along `direction` meets
    // `cover` (beyond 0.00005 in multiples of the direction's length) and that is
    // shorter than 1000; others only when shorter than 1e-11. octree indexes the
    // cover's faces. Never null.
    Mesh* underMesh(Mesh* cover, Octree* octree, point direction);
    // Surface of the solid the snapshot sweeps moving in a straight line by
    // length * direction: 50 poses over the move, 100 grid cells on the longest
    // side of the box they cover. The snapshot should be closed and outward-
    // oriented. Never null (empty when no surface results).
    Mesh* sweepSpace(point direction, float length);
    // Surface a whole number of grid cells (distance truncated toward zero) outside
    // the snapshot, on the grid of 100 cells along the longest side of its box.
    // A negative or non-finite distance gives an empty mesh. Never null.
    Mesh* offset(float distance);

private:
    MeshChangerImpl* impl = nullptr;
};

}  // namespace meshkernel
