// Background jobs of the model editor: healing, automatic healing and boundary
// smoothing of a mesh, the hole search and the hole filling. Each job works on a
// mesh of its own (a copy of the edited model made on the GUI thread) that the
// completion slot swaps into the scene; the run functions touch no widget and no
// scene object.
#pragma once

#include <QString>
#include <vector>

#include "Vec.h"

class Object3D;

namespace meshkernel {
class HoleFiller;
class Mesh;
}  // namespace meshkernel

// ---- healing jobs ----

// One healing run. `mesh` is owned by the record until the completion slot takes it.
struct WorkerEditorDataDef {
    Object3D* object = nullptr;          // the edited object, to which the result goes
    meshkernel::Mesh* mesh = nullptr;    // the copy the run works on
    int modelKind = 0;                   // 2 (the face) selects the small hole limit
    int type = 0;                        // 0 healing, 4 automatic healing, 6 boundary smoothing
    int removedFaces = 0;                // faces before minus faces after
    int removedVertices = 0;             // vertices before minus vertices after
    std::vector<meshkernel::point> border;  // boundary smoothing: the points of the largest hole
};

// Largest hole (in vertices) that the healing closes whatever its size: 10 on the
// face scan, 300 on the other models.
int editorHoleLimit(int modelKind);

// Removes the faces that cut through other faces (octree over the bounding
// sphere, cells down to radius / 30), the vertices left unused and singular
// vertices; with keepLargest only the largest piece stays. True when faces were
// removed.
bool removeSelfIntersections(meshkernel::Mesh* mesh, bool keepLargest);

// Fills the holes of at most max(limit, L - 1) vertices (L the largest hole) with
// plain triangulations and returns L - 1; with limit 0 fills every hole and
// returns L. A mesh without holes is left alone and gives 0.
int fillSmallerHoles(meshkernel::Mesh* mesh, int limit);

// Run functions (thread pool). Both return their record.
WorkerEditorDataDef* workerEditorHealing(WorkerEditorDataDef* record);
WorkerEditorDataDef* workerEditorSmoothBoundaries(WorkerEditorDataDef* record);

// The report of a healing run on the view: "No defects detected" when nothing
// changed, otherwise the faces and vertices removed or added.
QString healingReport(int removedFaces, int removedVertices);

// ---- holes ----

// The hole search: `mesh` (a copy of the edited mesh, owned by the editor) and the
// finder the run creates over it.
struct WorkerFillerData {
    meshkernel::Mesh* mesh = nullptr;
    meshkernel::HoleFiller* finder = nullptr;
};

// The filling of the selected holes of the finder's mesh.
struct WorkerFillHolesData {
    meshkernel::Mesh* mesh = nullptr;
    meshkernel::HoleFiller* finder = nullptr;
    std::vector<bool> mask;
    int fairingRings = 0;
};

WorkerFillerData* workerFiller(WorkerFillerData* record);
WorkerFillHolesData* workerFillHoles(WorkerFillHolesData* record);
