// The Melvo appliance: thickened unloading areas, the two internal models (arch
// united with its bars and areas) and the appliance (template minus both).
//
// Every solid here is told by ray parity (archsolid.h): a scan, open along the
// gum, becomes the solid behind it on a flat base, so that the internal models
// are closed; the template and the internal models are read the same way, so
// that a template that crosses itself still gives a closed appliance. A build
// whose internal model does not come out closed leaves it out and says why.
#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Decimator.h"
#include "Mesh.h"
#include "MeshComponents.h"
#include "MeshTransforms.h"
#include "Octree.h"
#include "Object3D.h"
#include "SDF/sdf_entities.h"
#include "TimeMeasure.h"
#include "archsolid.h"
#include "buildcomponents.h"
#include "frameworkbuilders.h"
#include "lmsmooth.h"
#include "meshDistance.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

constexpr float kBaseGap = 1.0f;  // of the base plane beyond the scan's farthest point

template <class T>
T* reg(SDFGarbageCollector& gc, T* n)
{
    gc.append(n);
    return n;
}

bool hasMesh(const Object3D* o) { return o && o->mesh && !o->mesh->vertices.empty(); }

// The solid of a closed object by ray parity: one consistent inside whatever
// way its faces are wound and wherever they cross (see archsolid.h). The rays
// run askew, off the axes along which meshed surfaces lie. An object wound
// inward (as templates saved by earlier versions are) is read from an outward
// copy, kept alive in `copies`, so that the result does not depend on the
// winding at all.
SDF_Base* closedSolid(SDFGarbageCollector& gc, Object3D* o, std::vector<std::unique_ptr<Mesh>>& copies)
{
    static const point kAskew = meshkernel::normalized(point(0.1234f, -0.9871f, 0.0891f));
    Mesh* m = o->mesh;
    if (std::unique_ptr<Mesh> outward = meshkernel::outwardCopy(m)) {
        copies.push_back(std::move(outward));
        m = copies.back().get();
    }
    return reg(gc, new SDF_ParitySolid(m, kAskew, false));
}

Mesh* meshMelvo(const SDF_Base& node, double cell) { return meshNode(node, cell); }

// The faces of the mesh that cross another one marked in its face selection;
// their count.
int markCrossingFaces(Mesh* m)
{
    m->need_bsphere(true);
    const float r = m->bsphere.r;
    meshkernel::Octree tree(m, m->bsphere.center, r, r / 30.0f);
    tree.build();
    return tree.checkSelfIntersections();
}

// The largest piece, smoothed. Where the smoothing folds the surface onto
// itself (a thin wall, a sharp edge of a scan's cut), the vertices around the
// crossing faces go back to where the mesher put them, which crossed nothing;
// after a few tries all of them do.
void smoothMelvo(Mesh* m)
{
    if (!m || m->faces.empty()) return;
    meshkernel::keepLargerCluster(m);
    const std::vector<point> meshed = m->vertices;
    meshkernel::lmsmooth(m, 50, true, true, false, false, false, 3, 1.0f);
    m->need_neighbors();
    for (int attempt = 0;; ++attempt) {
        if (markCrossingFaces(m) == 0) break;
        if (attempt == 3) {
            m->vertices = meshed;
            break;
        }
        std::vector<bool> back(m->vertices.size(), false);
        for (size_t f = 0; f < m->faces.size() && f < m->selectionFaces.size(); ++f)
            if (m->selectionFaces[f])
                for (int k = 0; k < 3; ++k) back[size_t(m->faces[f][k])] = true;
        for (int ring = 0; ring < 2 + 2 * attempt; ++ring) {
            std::vector<bool> grown = back;
            for (size_t v = 0; v < back.size(); ++v)
                if (back[v])
                    for (int n : m->neighbors[v]) grown[size_t(n)] = true;
            back.swap(grown);
        }
        for (size_t v = 0; v < back.size(); ++v)
            if (back[v]) m->vertices[v] = meshed[v];
        m->invalidate(Mesh::LT_BBOX | Mesh::LT_BSPHERE);
        m->bbox.valid = false;
        m->bsphere.valid = false;
    }
    m->selectionFaces.clear();
    m->bbox.valid = false;
    m->bsphere.valid = false;
    m->invalidate(Mesh::LT_BBOX | Mesh::LT_BSPHERE);
    m->normals.clear();
    m->need_normals(true);
}

// The largest distance between two surfaces, each way: from the lean mesh's
// vertices and face centres to the full one, and from the full mesh's vertices
// to the lean one; stops counting once it exceeds `limit`.
float deviationBeyond(const Mesh& lean, const meshkernel::meshDistance& toFull, const Mesh& full, float limit)
{
    const meshkernel::meshDistance toLean(&lean);
    const long nv = long(lean.vertices.size()), nf = long(lean.faces.size()), nfull = long(full.vertices.size());
    float worst = 0.0f;
#pragma omp parallel for reduction(max : worst) schedule(static)
    for (long i = 0; i < nv + nf + nfull; ++i) {
        if (worst > limit) continue;
        float d;
        if (i < nv) {
            d = toFull.getUnsignedDistanceFrom(lean.vertices[size_t(i)]);
        } else if (i < nv + nf) {
            const auto& f = lean.faces[size_t(i - nv)];
            d = toFull.getUnsignedDistanceFrom(
                (lean.vertices[size_t(f[0])] + lean.vertices[size_t(f[1])] + lean.vertices[size_t(f[2])]) / 3.0f);
        } else {
            d = toLean.getUnsignedDistanceFrom(full.vertices[size_t(i - nv - nf)]);
        }
        worst = std::max(worst, std::isfinite(d) ? d : 1e30f);
    }
    return worst;
}

}  // namespace

Mesh* leanSolid(Mesh* full, float tolerance, int fewestFaces)
{
    if (!full || full->faces.size() < size_t(2 * fewestFaces)) return full;
    TimeMeasure tm;
    const meshkernel::meshDistance toFull(full);
    meshkernel::Decimator decimator(full);
    std::unique_ptr<Mesh> kept;
    for (size_t target = full->faces.size() / 2; target >= size_t(fewestFaces); target /= 2) {
        std::unique_ptr<Mesh> lean(decimator.decimate(int(target), 7.0f, false, false));
        if (!lean || lean->faces.empty() || !isClosedManifold(lean.get())) break;
        if (deviationBeyond(*lean, toFull, *full, tolerance) > tolerance) break;
        if (markCrossingFaces(lean.get()) > 0) break;
        lean->selectionFaces.clear();
        kept = std::move(lean);
    }
    tm.notify("Internal model made lean", false);
    if (!kept) return full;
    delete full;
    kept->need_normals(true);
    return kept.release();
}

namespace {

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

// The arch as a solid in the tree: a closed model by its own distance; an open
// scan as everything behind the scanned surface from its crowns (down for the
// upper arch, up for the lower one after the orientation) on a flat base one
// millimetre beyond it. The prepared scan is kept alive in `copies`.
SDF_Base* archSolid(SDFGarbageCollector& gc, Object3D* model, bool upper, std::vector<std::unique_ptr<Mesh>>& copies)
{
    if (isClosedManifold(model->mesh)) return closedSolid(gc, model, copies);
    copies.emplace_back(archScanSurface(model->mesh));
    SDF_Base* solid =
        reg(gc, new SDF_ParitySolid(copies.back().get(), upper ? point(0, -1, 0) : point(0, 1, 0), true, kBaseGap));
    // Room for the blend with the bars and areas.
    solid->domainEnlarge(1.0);
    return solid;
}

// The internal model of one arch: the arch as a solid, smoothly united with its
// bars and its thickened areas. A closed model without bars and areas is copied;
// every other one is meshed.
Mesh* internalModel(Object3D* model, const std::vector<Object3D*>& bars, const std::vector<Object3D*>& areas,
                    double cell, bool upper, QStringList& problems, size_t& meshedFaces)
{
    if (!hasMesh(model)) {
        problems << (upper ? QStringLiteral(QT_TRANSLATE_NOOP("MelvoBuilders", "The upper arch is missing."))
                           : QStringLiteral(QT_TRANSLATE_NOOP("MelvoBuilders", "The lower arch is missing.")));
        return nullptr;
    }
    const bool closed = isClosedManifold(model->mesh);
    if (closed && bars.empty() && areas.empty()) return new Mesh(model->mesh, false, false);
    TimeMeasure tm;
    Mesh* result = nullptr;
    {
        std::vector<std::unique_ptr<Mesh>> copies;  // outlive the nodes that read them
        SDFGarbageCollector gc;
        auto* u = reg(gc, new SDF_union_rounded(1.0f));
        u->addSDF(*archSolid(gc, model, upper, copies));
        for (Object3D* b : bars)
            if (hasMesh(b)) u->addSDF(*closedSolid(gc, b, copies));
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
    tm.notify(upper ? "End upper internal creation" : "End lower internal creation", false);
    if (result && (result->faces.empty() || !isClosedManifold(result))) {
        delete result;
        result = nullptr;
    }
    // The mesher's cell serves the blends of the bars and areas; the model
    // printed from it needs no more faces than its shape within the print's
    // resolution takes.
    meshedFaces = result ? result->faces.size() : 0;
    result = leanSolid(result, kInternalModelTolerance, kInternalModelFewestFaces);
    if (!result)
        problems << (upper ? QStringLiteral(QT_TRANSLATE_NOOP("MelvoBuilders",
                                                              "The upper internal model did not come out as a closed "
                                                              "solid: check the upper arch in the model editor (holes, "
                                                              "loose pieces) and its bars and areas."))
                           : QStringLiteral(QT_TRANSLATE_NOOP("MelvoBuilders",
                                                              "The lower internal model did not come out as a closed "
                                                              "solid: check the lower arch in the model editor (holes, "
                                                              "loose pieces) and its bars and areas.")));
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
    w->upperResult = internalModel(w->upperModel, w->upperBars, w->upperAreas, w->cellSize, true, w->problems,
                                   w->upperMeshedFaces);
    w->lowerResult = internalModel(w->lowerModel, w->lowerBars, w->lowerAreas, w->cellSize, false, w->problems,
                                   w->lowerMeshedFaces);
    tm.notify("-> workerMelvoInternals build time", true);
    return w;
}

WorkerMakeMelvo* workerMelvo(WorkerMakeMelvo* w)
{
    TimeMeasure tm;
    w->appliance = nullptr;
    // The appliance needs the template and both internal models.
    if (!hasMesh(w->templateObject) || !hasMesh(w->upperModel) || !hasMesh(w->lowerModel)) {
        w->problems << QStringLiteral(
            QT_TRANSLATE_NOOP("MelvoBuilders", "The Melvo template or an internal model is missing."));
        return w;
    }
    {
        std::vector<std::unique_ptr<Mesh>> copies;  // outlive the nodes that read them
        SDFGarbageCollector gc;
        SDF_Base* S = closedSolid(gc, w->templateObject, copies);
        S->domainEnlarge(double(0.2f));
        auto* Q = reg(gc, new SDF_union());
        Q->addSDF(*closedSolid(gc, w->lowerModel, copies));
        Q->addSDF(*closedSolid(gc, w->upperModel, copies));
        w->appliance = meshMelvo(*reg(gc, new SDF_difference_rounded(*S, *Q, 1.0f)), w->cellSize);
    }
    smoothMelvo(w->appliance);
    tm.notify("-> workerMelvo build time", true);
    return w;
}
