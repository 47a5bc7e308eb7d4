// Transfer bites: the bite definition minus the arch offset by 0.1, with the
// cut volumes of the bonded parts removed.
#include "Mesh.h"
#include "MeshBooleans.h"
#include "MeshComponents.h"
#include "Object3D.h"
#include "SDF/sdf_entities.h"
#include "TimeMeasure.h"
#include "buildcomponents.h"
#include "frameworkbuilders.h"

using meshkernel::Mesh;

namespace {

template <class T>
T* reg(SDFGarbageCollector& gc, T* n)
{
    gc.append(n);
    return n;
}

bool hasMesh(const Object3D* o) { return o && o->mesh && !o->mesh->faces.empty(); }

// The arch surface moved out by the offset (closed distance, inside negative).
SDF_Base* archDistance(SDFGarbageCollector& gc, Object3D* arch, float offset)
{
    arch->mesh->need_adjacentfaces(true);
    auto* d = reg(gc, new SDF_SurfClosedDist(arch->mesh, arch->getKdTree(), offset));
    return reg(gc, new SDF_Round(*d, offset));
}

Mesh* biteOf(SDFGarbageCollector& gc, Object3D* bite, SDF_Base& arch, double cell)
{
    bite->mesh->need_adjacentfaces(true);
    auto* S = reg(gc, new SDF_SurfClosedDist(bite->mesh, bite->getKdTree(), 0.0f));
    S->domainEnlarge(double(0.2f));
    Mesh* m = meshNode(*reg(gc, new SDF_difference_rounded(*S, arch, 2.0f)), cell);
    if (m) meshkernel::keepLargerCluster(m);
    return m;
}

// m minus the cuts; a failed boolean keeps m.
Mesh* cutBite(Mesh* m, Mesh* cuts)
{
    if (!m || !cuts) return m;
    Mesh* r = booleanToNewMesh(meshkernel::BOOL_DIFFERENCE, m, cuts);
    if (r->faces.empty()) {
        delete r;
        return m;
    }
    delete m;
    meshkernel::keepLargerCluster(r);
    return r;
}

}  // namespace

Mesh* unionOfCuts(const std::vector<Mesh*>& cuts)
{
    Mesh* acc = nullptr;
    for (Mesh* c : cuts) {
        if (!c || c->faces.empty()) continue;
        if (!acc) {
            acc = new Mesh(c, false, false);
            continue;
        }
        Mesh* next = booleanToNewMesh(meshkernel::BOOL_UNION, acc, c);
        if (next->faces.empty()) {
            // A union that fails keeps both parts side by side.
            delete next;
            meshkernel::catMeshes(acc, new Mesh(c, false, false), true);
            continue;
        }
        delete acc;
        acc = next;
    }
    return acc;
}

WorkerMakeTransferBite* workerTransferBite(WorkerMakeTransferBite* w)
{
    TimeMeasure tm;
    w->bite = nullptr;
    if (!hasMesh(w->workingArchObject) || !hasMesh(w->biteDefinition)) return w;
    {
        SDFGarbageCollector gc;
        SDF_Base* R = archDistance(gc, w->workingArchObject, 0.1f);
        w->bite = biteOf(gc, w->biteDefinition, *R, w->cellSize);
    }
    if (w->bite && !w->cutMeshes.empty()) {
        Mesh* C = unionOfCuts(w->cutMeshes);
        w->bite = cutBite(w->bite, C);
        delete C;
    }
    tm.notify("-> workerTransferBite build time", true);
    return w;
}

WorkerMakeDigitalDistalizerTransferBite* workerDigitalDistalizerTransferBite(WorkerMakeDigitalDistalizerTransferBite* w)
{
    TimeMeasure tm;
    w->leftResult = w->rightResult = nullptr;
    if (!hasMesh(w->workingArchObject)) return w;
    {
        SDFGarbageCollector gc;
        SDF_Base* R = archDistance(gc, w->workingArchObject, 0.1f);
        if (hasMesh(w->leftBite)) w->leftResult = biteOf(gc, w->leftBite, *R, w->cellSize);
        if (hasMesh(w->rightBite)) w->rightResult = biteOf(gc, w->rightBite, *R, w->cellSize);
    }
    if (!w->cutMeshes.empty() && (w->leftResult || w->rightResult)) {
        Mesh* C = unionOfCuts(w->cutMeshes);
        w->leftResult = cutBite(w->leftResult, C);
        w->rightResult = cutBite(w->rightResult, C);
        delete C;
    }
    tm.notify("-> workerDigitalDistalizerTransferBite build time", true);
    return w;
}
