// Smooth deformation and fairing with the k-harmonic operator of a triangle mesh.
//
// BiharmonicDeformer moves handle vertices of a mesh and lets the free vertices
// follow along the k-harmonic (k = 2: biharmonic) surface through the fixed and
// handle vertices. Every vertex carries a label:
//   negative  free: solved by Run
//   0         fixed: its target is its rest position unless changed explicitly
//   n > 0     handle of group n: moved by the caller, per vertex or per group
// A label set is accepted only when it has one label per vertex and holds at
// least one negative, one zero and one positive label.
//
// The fairing functions replace a selected region of a mesh by the biharmonic
// surface that meets the unselected surface around it smoothly; they solve on
// the region and its fixed rings only.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "Vec.h"

namespace meshkernel {

class Mesh;
class BiharmonicDeformerImpl;

class BiharmonicDeformer {
public:
    // Synchronises with the mesh (positions, faces and normals become the rest
    // shape); not valid until a label set is accepted. The mesh is borrowed and
    // must outlive the deformer.
    explicit BiharmonicDeformer(Mesh* mesh);
    // As above, then initHandlersMap(labels).
    BiharmonicDeformer(Mesh* mesh, const std::vector<int>& labels);
    BiharmonicDeformer(const BiharmonicDeformer& other);
    BiharmonicDeformer& operator=(const BiharmonicDeformer& other);
    // The source is left without an implementation: only destruction or
    // assignment is allowed on it afterwards.
    BiharmonicDeformer(BiharmonicDeformer&& other) noexcept;
    BiharmonicDeformer& operator=(BiharmonicDeformer&& other) noexcept;
    ~BiharmonicDeformer();

    // The mesh's current positions, faces and normals become the rest shape
    // (and the deformed shape). initSolver resizes the vertex tables to the
    // mesh's vertex count; updateSolver expects the count of the last
    // initSolver (and resizes like initSolver when it differs). Labels and
    // handle targets are kept.
    void initSolver();
    void updateSolver();

    // Accepts a label set (see above); every target becomes its rest position.
    // A rejected set makes the deformer not valid and keeps the previous
    // constraint tables. Returns whether the set was accepted.
    bool initHandlersMap(const std::vector<int>& labels);

    // Target moves; none solves. Pairs naming a vertex that is not constrained
    // (or out of range) are ignored.
    void updateHandlerPoints(const std::vector<std::pair<int, point>>& points);
    void updateHandlerDeltas(const std::vector<std::pair<int, point>>& deltas);
    // Transforms the current targets of every constrained vertex carrying the
    // label (successive calls compose).
    void updateHandlerPointsByXform(int label, const xform& xf);
    // Single forms; an index outside the label table prints "Out of range!".
    void updateHandlerPoint(int vertex, const point& position);
    void updateHandlerDelta(int vertex, const point& offset);
    void resetAllHandlerPoints();
    void resetHandlerPoints(int label);

    // Solves the free vertices with power k. absoluteTargets: the targets are
    // the boundary values of the positions; otherwise target - rest is the
    // boundary value of a displacement field added to the rest positions.
    // writeIntoMesh: the result replaces the mesh positions and the mesh
    // normals are recomputed; otherwise the mesh is untouched and the
    // deformer's own normals follow the result. False (mesh untouched) when not
    // valid, when the tables no longer match the mesh, or when the solve fails.
    bool Run(int k, bool absoluteTargets, bool writeIntoMesh);

    // Copies the deformed (true) or rest (false) positions into the target's
    // vertices and recomputes its normals; nothing happens when the target's
    // vertex count differs from the deformer's.
    void updateVertices(Mesh* target, bool deformed);
    std::vector<point> getDeformedVertices() const;
    // Zero for an index out of range.
    point getPoint(int vertex) const;
    point getNormal(int vertex) const;

private:
    BiharmonicDeformerImpl* impl_ = nullptr;
};

// Fairs the selected vertices of the mesh with the ring count rings (0 or
// more): rings 0 to 2 keep one ring of fixed neighbours around the selection,
// r >= 3 keeps r - 1 rings. The fairing makes no two faces cross that did not
// cross before: where the faired positions would (a sliver next to the fixed
// ring turned over), the vertices of the crossing faces move only part of the
// way, or not at all. True when the mesh was changed; false (positions
// unchanged) without vertices or faces, without a selected vertex, when the
// solve fails, or when no vertex could move without a crossing. Only positions
// change; callers recompute normals.
bool smoothBiHarmonic_byVertices(Mesh* mesh, int rings);

// Adds the vertices of the selected faces to the vertex selection (which keeps
// them afterwards), then fairs as smoothBiHarmonic_byVertices.
bool smoothBiHarmonic_bySelectedFaces(Mesh* mesh, int rings);

// Fairs the vertices from firstNewVertex on (those a hole filling appended),
// with the old vertices within rings edge rings of them when rings >= 1 (old
// vertices outside are then deselected; with rings <= 0 old selected vertices
// are faired too). Two fixed rings surround the region. Both selections are
// empty afterwards, whatever the result.
bool smoothBiHarmonicAfterHoleFilling(Mesh* mesh, int firstNewVertex, int rings);

// p.d > q.d (false when either product is NaN).
bool isFartherAlong(const point& p, const point& q, const point& d);

// Sets bit i of selection for every face index i whose entry i of the mesh's
// flag table equals value; never clears a bit. Indices beyond the flag table
// or the bit vector are skipped.
void selectFacesWithFlag(Mesh* mesh, int value, std::vector<bool>& selection);

}  // namespace meshkernel
