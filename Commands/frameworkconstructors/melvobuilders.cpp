// The Melvo appliance: thickened unloading areas, the two internal models (arch
// united with its bars and areas) and the appliance (template minus both).
#include <memory>
#include <vector>

#include "Mesh.h"
#include "MeshComponents.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "SDF/sdf_entities.h"
#include "TimeMeasure.h"
#include "buildcomponents.h"
#include "frameworkbuilders.h"
#include "lmsmooth.h"

using meshkernel::Mesh;

namespace {

template <class T>
T* reg(SDFGarbageCollector& gc, T* n)
{
    gc.append(n);
    return n;
}

bool hasMesh(const Object3D* o) { return o && o->mesh && !o->mesh->vertices.empty(); }

// The distance to a closed object, negative inside. Its faces must look
// outward: an inward one (a template stored so) would put the whole grid but
// the object inside, and the surface would run into the grid's bounds. Such an
// object is measured on an outward copy, kept alive in `copies`.
SDF_Base* closedDistance(SDFGarbageCollector& gc, Object3D* o, std::vector<std::unique_ptr<Mesh>>& copies)
{
    Mesh* m = o->mesh;
    if (std::unique_ptr<Mesh> outward = meshkernel::outwardCopy(m)) {
        copies.push_back(std::move(outward));
        return reg(gc, new SDF_SurfClosedDist(copies.back().get(), nullptr, 0.0f));
    }
    m->need_adjacentfaces(false);
    return reg(gc, new SDF_SurfClosedDist(m, o->getKdTree(), 0.0f));
}

Mesh* meshMelvo(const SDF_Base& node, double cell) { return meshNode(node, cell); }

void smoothMelvo(Mesh* m)
{
    if (!m) return;
    meshkernel::keepLargerCluster(m);
    meshkernel::lmsmooth(m, 50, true, true, false, false, false, 3, 1.0f);
}

// The areas with a non-zero offset in their name, thickened, in a smooth union.
Mesh* unloadedAreas(const std::vector<Object3D*>& areas, float blend, double cell)
{
    SDFGarbageCollector gc;
    auto* u = reg(gc, new SDF_union_rounded(blend));
    for (Object3D* a : areas) {
        if (!hasMesh(a)) continue;
        const float d = offsetFromSelectionName(a->getName());
        if (d == 0.0f) continue;
        a->mesh->need_adjacentfaces(false);
        u->addSDF(*reg(gc, new SDF_OffsetCustom(a->mesh, d, 0.0f)));
    }
    return u->isValid() ? meshMelvo(*u, cell) : nullptr;
}

Mesh* internalModel(Object3D* model, const std::vector<Object3D*>& bars, const std::vector<Object3D*>& areas,
                    double cell, const char* text, QStringList& problems)
{
    if (!hasMesh(model)) {
        problems << QStringLiteral("No model for the internal model");
        return nullptr;
    }
    if (bars.empty() && areas.empty()) return new Mesh(model->mesh, false, false);
    TimeMeasure tm;
    Mesh* result = nullptr;
    {
        std::vector<std::unique_ptr<Mesh>> copies;  // outlives the nodes that read them
        SDFGarbageCollector gc;
        auto* u = reg(gc, new SDF_union_rounded(1.0f));
        u->addSDF(*closedDistance(gc, model, copies));
        for (Object3D* b : bars)
            if (hasMesh(b)) u->addSDF(*closedDistance(gc, b, copies));
        for (Object3D* a : areas) {
            if (!hasMesh(a)) continue;
            const float d = offsetFromSelectionName(a->getName());
            if (d == 0.0f) continue;
            a->mesh->need_adjacentfaces(false);
            u->addSDF(*reg(gc, new SDF_OffsetCustom(a->mesh, d, 0.0f)));
        }
        result = meshMelvo(*u, cell);
    }
    smoothMelvo(result);
    tm.notify(text, false);
    return result;
}

}  // namespace

WorkerMakeMelvo* workerMelvoUnloadedBands(WorkerMakeMelvo* w)
{
    TimeMeasure tm;
    w->appliance = w->upperResult = w->lowerResult = nullptr;
    if (!w->upperAreas.empty()) w->upperResult = unloadedAreas(w->upperAreas, 1.5f, w->cellSize);
    if (!w->lowerAreas.empty()) w->lowerResult = unloadedAreas(w->lowerAreas, 0.5f, w->cellSize);
    tm.notify("-> workerMelvoUnloadedBands build time", true);
    return w;
}

WorkerMakeMelvo* workerMelvoInternals(WorkerMakeMelvo* w)
{
    TimeMeasure tm;
    w->appliance = nullptr;
    w->upperResult = internalModel(w->upperModel, w->upperBars, w->upperAreas, w->cellSize,
                                   "End upper internal creation", w->problems);
    w->lowerResult = internalModel(w->lowerModel, w->lowerBars, w->lowerAreas, w->cellSize,
                                   "End lower internal creation", w->problems);
    tm.notify("-> workerMelvoInternals build time", true);
    return w;
}

WorkerMakeMelvo* workerMelvo(WorkerMakeMelvo* w)
{
    TimeMeasure tm;
    w->appliance = nullptr;
    // The appliance needs the template and both internal models.
    if (!hasMesh(w->templateObject) || !hasMesh(w->upperModel) || !hasMesh(w->lowerModel)) {
        w->problems << QStringLiteral("The Melvo template or an internal model is missing");
        return w;
    }
    {
        std::vector<std::unique_ptr<Mesh>> copies;  // outlives the nodes that read them
        SDFGarbageCollector gc;
        SDF_Base* S = closedDistance(gc, w->templateObject, copies);
        S->domainEnlarge(double(0.2f));
        auto* Q = reg(gc, new SDF_union());
        Q->addSDF(*closedDistance(gc, w->lowerModel, copies));
        Q->addSDF(*closedDistance(gc, w->upperModel, copies));
        w->appliance = meshMelvo(*reg(gc, new SDF_difference_rounded(*S, *Q, 1.0f)), w->cellSize);
    }
    smoothMelvo(w->appliance);
    tm.notify("-> workerMelvo build time", true);
    return w;
}
