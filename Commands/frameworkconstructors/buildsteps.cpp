// Steps shared by the banded builders: meshing, band offsets and shell, tube
// boxes and holes, connector join.
#include <cmath>

#include "EntityConstructor.h"
#include "Mesh.h"
#include "MeshBooleans.h"
#include "MeshComponents.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "SDF/sdf_entities.h"
#include "SDF/sdf_render.h"
#include "buildcomponents.h"

using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::xform;

namespace {

template <class T>
T* reg(SDFGarbageCollector& gc, T* n)
{
    gc.append(n);
    return n;
}

}  // namespace

Mesh* meshNode(const SDF_Base& node, double c)
{
    SDF_Render render;
    return render.march_cube(node, meshkernel::dvec3(c, c, c), 0.0);
}

SDF_Base* tubeNode(SDFGarbageCollector& gc, const std::vector<point>& pts, float radius)
{
    if (pts.empty()) return nullptr;
    return reg(gc, new SDF_Tube(pts, radius));
}

void addBandOffsets(SDF_union& u, SDFGarbageCollector& gc, std::vector<BandMesh>& bands, const WorkerMakeFramework* w)
{
    for (int idx : {0, 2, 1, 3}) {
        for (BandMesh& b : bands) {
            if (!b.mesh || selectionIndexOfName(b.name) != idx) continue;
            const bool band = idx < 2;
            u.addSDF(*reg(gc, new SDF_OffsetCustom(b.mesh, band ? w->bandExternalOffset : w->extensionExternalOffset,
                                                   band ? w->bandInternalOffset : w->extensionInternalOffset)));
            break;
        }
    }
}

SDF_Base* bandShell(SDF_Base& u, SDFGarbageCollector& gc, const WorkerMakeFramework* w)
{
    auto* surf = reg(gc, new SDF_SurfDist(w->workingArch, w->workingArchTree, w->bandInternalOffset));
    surf->setDomainAs(u.getDomain());
    return reg(gc, new SDF_difference(u, *surf));
}

void addTubeBoxes(SDF_union& u, SDFGarbageCollector& gc, const WorkerMakeFramework* w)
{
    for (size_t i = 0; i < w->tubeFrames.size(); ++i) {
        const float s = i < w->tubeSides.size() ? w->tubeSides[i] : 1.0f;
        u.addSDF(*reg(gc, new SDF_Box_rounded_Oriented(point(s, 0, 0),
                                                       point(w->tubeWidth, w->tubeHeight, w->tubeLength),
                                                       w->tubeFilletRadius, w->tubeFrames[i])));
    }
}

void cutTubeHoles(WorkerMakeFramework* w)
{
    if (!w->frameWork || w->tubeFrames.empty() || w->tubeHoleWidth == 0.0f) return;
    EntityConstructor ec;
    auto* holes = new Mesh;
    for (size_t i = 0; i < w->tubeFrames.size(); ++i) {
        const float s = i < w->tubeSides.size() ? w->tubeSides[i] : 1.0f;
        Mesh* solid;
        xform S;
        if (w->tubeHoleHeight != 0.0f) {
            solid = ec.make_cube(20);
            S = xform::scaling(w->tubeHoleWidth / 2.0, w->tubeHoleHeight / 2.0, w->tubeHoleLength / 2.0 + 0.5);
        } else {
            solid = ec.make_ccyl(20, 20, w->tubeHoleWidth / 2.0f);
            S = xform::scaling(1.0, 1.0, w->tubeHoleLength / 2.0 + 0.5);
        }
        if (!solid) continue;
        const xform place = w->tubeFrames[i] * xform::translation(double(s), 0.0, 0.0) * S;
        meshkernel::apply_xform(solid, place, true, true);
        meshkernel::catMeshes(holes, solid, true);
    }
    Mesh* cut = booleanToNewMesh(meshkernel::BOOL_DIFFERENCE, w->frameWork, holes);
    delete holes;
    // A failed cut keeps the framework rather than losing it, and says so.
    if (cut->faces.empty()) {
        delete cut;
        w->problems << QStringLiteral("The holes of the tubes could not be cut");
        return;
    }
    delete w->frameWork;
    w->frameWork = cut;
}

Mesh* joinConnectors(Mesh* M, WorkerMakeFramework* w, bool keepClusters)
{
    if (!M) return M;
    if (w->connectors.empty()) {
        if (keepClusters && w->scheme != 21 && w->scheme != 22) meshkernel::keepLargerClusters(M, 200);
        return M;
    }
    if (!isK3349Scheme(w->scheme) && w->tadArmMeshes.empty()) {
        Mesh* boxes = makeConnectorBoxes(w->connectors, w->expanderSchemes, w->expanderBoxFlags, 0.02f, -1.0f);
        if (!boxes->faces.empty()) {
            Mesh* cut = booleanToNewMesh(meshkernel::BOOL_DIFFERENCE, M, boxes);
            if (!cut->faces.empty()) {
                delete M;
                M = cut;
            } else {
                delete cut;
                w->problems << QStringLiteral("The seats of the expander connectors could not be cut");
            }
        }
        delete boxes;
    }
    auto* C = new Mesh;
    for (const Object3D* o : w->connectors)
        if (o && o->mesh && !o->mesh->faces.empty()) {
            auto* copy = new Mesh(o->mesh, false, false);
            meshkernel::catMeshes(C, copy, true);
        }
    if (!C->faces.empty()) {
        Mesh* joined = booleanToNewMesh(meshkernel::BOOL_UNION, M, C);
        if (!joined->faces.empty()) {
            delete M;
            M = joined;
        } else {
            delete joined;
            w->problems << QStringLiteral("The expander connectors could not be joined");
        }
    }
    delete C;
    if (keepClusters && w->scheme != 21 && w->scheme != 22) meshkernel::keepLargerClusters(M, 200);
    return M;
}
