// Transfer bites: the bite solid minus the working arch offset by 0.1 (its
// undercuts blocked), with the cut volumes of the bonded parts removed.
//
// The working arch is usually an open scan surface. Its signed distance is only
// meaningful for a closed, outward-oriented solid, so an open arch is first closed
// with a base built away from its crown (the side its faces look away from). The
// bite is meshed with its surface vertices placed on the exact zero set of the
// field, so none of them comes closer to the arch than the offset. Every boolean
// that fails is reported and leaves no result: a bite is never returned uncut or
// as overlapping shells.
#include <QCoreApplication>
#include <memory>

#include "Mesh.h"
#include "MeshBooleans.h"
#include "MeshComponents.h"
#include "ModelBase.h"
#include "Object3D.h"
#include "SDF/sdf_entities.h"
#include "SDF/sdf_render.h"
#include "TimeMeasure.h"
#include "buildcomponents.h"
#include "cleaner.h"
#include "frameworkbuilders.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

constexpr float kArchOffset = 0.1f;   // clearance of the bite from the arch
constexpr float kBlend = 2.0f;        // blend radius of the smooth difference
constexpr float kBiteDomainPad = 0.2f;

template <class T>
T* reg(SDFGarbageCollector& gc, T* n)
{
    gc.append(n);
    return n;
}

bool hasMesh(const Object3D* o) { return o && o->mesh && !o->mesh->faces.empty(); }

// Area-weighted mean face normal (not normalised).
point meanNormal(const Mesh* m)
{
    double s[3] = {0, 0, 0};
    for (const auto& f : m->faces) {
        const point n = meshkernel::cross(m->vertices[size_t(f[1])] - m->vertices[size_t(f[0])],
                                          m->vertices[size_t(f[2])] - m->vertices[size_t(f[0])]);
        for (int k = 0; k < 3; ++k) s[k] += n[k];
    }
    return point(float(s[0]), float(s[1]), float(s[2]));
}

// A closed, outward-oriented solid of the working arch (a new mesh), or null with
// the reason in problems.
Mesh* archSolid(Mesh* arch, QStringList& problems)
{
    auto* solid = new Mesh(arch, false, false);
    meshkernel::keepLargerCluster(solid);
    if (!isClosedManifold(solid)) {
        // The base goes where the crown's faces look away from.
        point away = -meanNormal(solid);
        meshkernel::normalize(away);
        // The scanned surface is kept as it is; only when its border does not close
        // that way is the border cleaned and trimmed first.
        bool closed = false;
        Mesh* based = meshkernel::addModelBase(new Mesh(solid, false, false), false, away, point(), &closed);
        if (closed && isClosedManifold(based)) {
            delete solid;
            solid = based;
        } else {
            delete based;
            solid = meshkernel::cleanModelAndAddBase(solid, false, away, point(), &closed);
            meshkernel::keepLargerCluster(solid);
        }
        if (!closed || !isClosedManifold(solid)) {
            delete solid;
            problems << QStringLiteral(QT_TRANSLATE_NOOP("TransferBite",
                                                         "The working arch could not be closed into a solid."));
            return nullptr;
        }
    }
    double volume = 0.0;
    if (solid->evalVolume(volume) && volume < 0.0) solid->flip();
    solid->need_normals(true);
    solid->need_adjacentfaces(true);
    return solid;
}

// The bite solid minus the blocked arch R, its largest piece; null with a problem
// when nothing can be built.
Mesh* biteOf(SDFGarbageCollector& gc, Object3D* bite, SDF_Base& arch, double cell, QStringList& problems)
{
    if (!isClosedManifold(bite->mesh)) {
        problems << QStringLiteral(QT_TRANSLATE_NOOP("TransferBite", "The bite solid is not closed."));
        return nullptr;
    }
    bite->mesh->need_adjacentfaces(true);
    auto* S = reg(gc, new SDF_SurfClosedDist(bite->mesh, bite->getKdTree(), 0.0f));
    S->domainEnlarge(double(kBiteDomainPad));
    SDF_Render render;
    render.setVertexRefinement(true);
    Mesh* m = render.march_cube(*reg(gc, new SDF_difference_rounded(*S, arch, kBlend)), meshkernel::dvec3(cell, cell, cell),
                                0.0);
    if (m) meshkernel::keepLargerCluster(m);
    if (!m || m->faces.empty()) {
        delete m;
        problems << QStringLiteral(QT_TRANSLATE_NOOP("TransferBite", "The bite solid does not reach past the arch."));
        return nullptr;
    }
    return m;
}

// The boolean's result with the crossing points the kit rounds onto one position
// made one vertex (the faces they collapse go).
Mesh* booleanWelded(int op, Mesh* a, Mesh* b)
{
    return meshkernel::weldMesh(booleanToNewMesh(op, a, b), false, false, 1e-6f);
}

// m minus the cuts (m is consumed); null with a problem when the boolean fails.
Mesh* cutBite(Mesh* m, Mesh* cuts, QStringList& problems)
{
    if (!m || !cuts) return m;
    Mesh* r = booleanWelded(meshkernel::BOOL_DIFFERENCE, m, cuts);
    delete m;
    if (r->faces.empty()) {
        delete r;
        problems << QStringLiteral(QT_TRANSLATE_NOOP("TransferBite", "The holes of the brackets could not be cut."));
        return nullptr;
    }
    meshkernel::keepLargerCluster(r);
    if (!isClosedManifold(r)) {
        delete r;
        problems << QStringLiteral(QT_TRANSLATE_NOOP("TransferBite", "The holes of the brackets could not be cut."));
        return nullptr;
    }
    return r;
}

// The closed blocked arch as a field: its signed distance minus the offset.
SDF_Base* archDistance(SDFGarbageCollector& gc, Mesh* solid, const meshkernel::KDtree* tree)
{
    auto* d = reg(gc, new SDF_SurfClosedDist(solid, tree, kArchOffset));
    return reg(gc, new SDF_Round(*d, kArchOffset));
}

}  // namespace

Mesh* unionOfCuts(const std::vector<Mesh*>& cuts, QStringList* problems)
{
    Mesh* acc = nullptr;
    for (Mesh* c : cuts) {
        if (!c || c->faces.empty()) continue;
        if (!acc) {
            acc = new Mesh(c, false, false);
            continue;
        }
        Mesh* next = booleanWelded(meshkernel::BOOL_UNION, acc, c);
        delete acc;
        if (next->faces.empty()) {
            delete next;
            if (problems)
                *problems << QStringLiteral(QT_TRANSLATE_NOOP("TransferBite",
                                                             "The cut volumes of the brackets could not be joined."));
            return nullptr;
        }
        acc = next;
    }
    return acc;
}

WorkerMakeTransferBite* workerTransferBite(WorkerMakeTransferBite* w)
{
    TimeMeasure tm;
    w->bite = nullptr;
    if (!hasMesh(w->workingArchObject) || !hasMesh(w->biteDefinition)) {
        w->problems << QStringLiteral(QT_TRANSLATE_NOOP("TransferBite", "The working arch or the bite solid is missing."));
        return w;
    }
    std::unique_ptr<Mesh> solid(archSolid(w->workingArchObject->mesh, w->problems));
    if (!solid) return w;
    {
        const meshkernel::KDtree tree(solid->vertices);
        SDFGarbageCollector gc;
        SDF_Base* R = archDistance(gc, solid.get(), &tree);
        w->bite = biteOf(gc, w->biteDefinition, *R, w->cellSize, w->problems);
    }
    if (w->bite && !w->cutMeshes.empty()) {
        std::unique_ptr<Mesh> C(unionOfCuts(w->cutMeshes, &w->problems));
        if (C)
            w->bite = cutBite(w->bite, C.get(), w->problems);
        else {
            delete w->bite;
            w->bite = nullptr;
        }
    }
    tm.notify("-> workerTransferBite build time", true);
    return w;
}

WorkerMakeDigitalDistalizerTransferBite* workerDigitalDistalizerTransferBite(WorkerMakeDigitalDistalizerTransferBite* w)
{
    TimeMeasure tm;
    w->leftResult = w->rightResult = nullptr;
    if (!hasMesh(w->workingArchObject)) {
        w->problems << QStringLiteral(QT_TRANSLATE_NOOP("TransferBite", "The working arch or the bite solid is missing."));
        return w;
    }
    std::unique_ptr<Mesh> solid(archSolid(w->workingArchObject->mesh, w->problems));
    if (!solid) return w;
    {
        const meshkernel::KDtree tree(solid->vertices);
        SDFGarbageCollector gc;
        SDF_Base* R = archDistance(gc, solid.get(), &tree);
        if (hasMesh(w->leftBite)) w->leftResult = biteOf(gc, w->leftBite, *R, w->cellSize, w->problems);
        if (hasMesh(w->rightBite)) w->rightResult = biteOf(gc, w->rightBite, *R, w->cellSize, w->problems);
    }
    if (!w->cutMeshes.empty() && (w->leftResult || w->rightResult)) {
        std::unique_ptr<Mesh> C(unionOfCuts(w->cutMeshes, &w->problems));
        for (Mesh** result : {&w->leftResult, &w->rightResult}) {
            if (C) {
                *result = cutBite(*result, C.get(), w->problems);
            } else {
                delete *result;
                *result = nullptr;
            }
        }
    }
    tm.notify("-> workerDigitalDistalizerTransferBite build time", true);
    return w;
}
