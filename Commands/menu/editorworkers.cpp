/*
 * Repairs meshes in place and reports the outcome through the record each job is given. The
 * healing jobs combine two steps, removeSelfIntersections, which cuts faces out, and
 * fillSmallerHoles, which closes the gaps, with singular vertices cleaned in between. Hole filling
 * is split in two: workerFiller builds a finder over a mesh, and workerFillHoles later uses that
 * finder on the same mesh. Face and vertex selections serve as working marks during these steps,
 * so the helpers clear them after use.
 */
#include "editorworkers.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdlib>

#include "Frames.h"
#include "HoleFiller.h"
#include "Mesh.h"
#include "MeshComponents.h"
#include "MeshRemove.h"
#include "ModelBase.h"
#include "Octree.h"
#include "biharmonicdeformer.h"
#include "cleaner.h"

using meshkernel::Mesh;

namespace {

void clearSelections(Mesh* mesh)
{
    mesh->cleanFacesSelection();
    mesh->cleanVerticesSelection();
}

void dropDerivedData(Mesh* mesh)
{
    mesh->removeFacesSelection();
    mesh->removeVerticesSelection();
    mesh->removeAdditionalTopologicalData();
    mesh->removeAdditionalData();
}

// Octree over the mesh's bounding sphere with cells down to radius / 30.
meshkernel::Octree* selfIntersectionTree(Mesh* mesh)
{
    mesh->need_bsphere(true);
    // The caller owns the returned tree and must delete it.
    auto* tree = new meshkernel::Octree(mesh, mesh->bsphere.center, mesh->bsphere.r, mesh->bsphere.r / 30.0f);
    tree->build();
    return tree;
}

// Faces go first, because only then is it known which vertices are unused. The selections are
// cleared at the end since their marks have served their purpose.
void removeSelectedFaces(Mesh* mesh)
{
    meshkernel::remove_faces(mesh, mesh->selectionFaces);
    meshkernel::remove_unused_vertices(mesh);
    clearSelections(mesh);
}

// The follow-up limit of the later passes: the model counts as closed (every
// hole filled) when its largest hole was within the limit.
int followUpLimit(int filled, int limit)
{
    // With limit 300, a largest hole of 120 gives filled = 119 and so 0, and later passes fill
    // every hole. A largest hole of 500 gives 499, so the limit stays 300 and the open border is
    // not closed later. A mesh without holes also gives 0.
    return filled >= limit ? limit : 0;
}

// The thorough repair: singular vertices cleaned, the largest piece kept, small
// holes filled, self-intersections cut out and their holes filled again.
void healAndFill(Mesh* mesh, int limit)
{
    meshkernel::cleanAllSingularVertices(mesh);
    meshkernel::keepLargerCluster(mesh);
    // The follow-up limit is fixed here, before any faces are cut out, so that holes made by the
    // repair itself do not change whether the model counts as closed.
    const int f = followUpLimit(fillSmallerHoles(mesh, limit), limit);
    if (removeSelfIntersections(mesh, true)) {
        meshkernel::keepLargerCluster(mesh);
        fillSmallerHoles(mesh, f);
    }
    // Cleaning can again split off pieces or open holes, so both steps are repeated, but only when
    // it reports a change.
    if (meshkernel::cleanAllSingularVertices(mesh)) {
        meshkernel::keepLargerCluster(mesh);
        fillSmallerHoles(mesh, f);
    }
}

}  // namespace

int editorHoleLimit(int modelKind)
{
    return modelKind == 2 ? 10 : 300;
}

// The check leaves the faces to remove in the mesh's face selection, which removeSelectedFaces
// then reads. Cutting faces can leave singular vertices, so these are cleaned before the largest
// piece is chosen. A null or empty mesh gives false.
bool removeSelfIntersections(Mesh* mesh, bool keepLargest)
{
    if (!mesh || mesh->faces.empty()) return false;
    meshkernel::Octree* tree = selfIntersectionTree(mesh);
    const int n = tree->checkSelfIntersections();
    if (n > 0) {
        removeSelectedFaces(mesh);
        meshkernel::cleanAllSingularVertices(mesh);
        if (keepLargest) meshkernel::keepLargerCluster(mesh);
    }
    delete tree;
    return n > 0;
}

int fillSmallerHoles(Mesh* mesh, int limit)
{
    if (!mesh) return 0;
    auto* finder = new meshkernel::HoleFiller(mesh);
    const int holes = finder->getHolesNumber();
    if (holes == 0) {
        delete finder;
        return 0;
    }
    int largest = 0;
    for (int i = 0; i < holes; ++i) largest = std::max(largest, finder->getHoleSize(i));
    int result = 0;
    if (limit > 0) {
        // The largest hole is taken to be the open border and stays open when it exceeds the
        // limit. With limit 300 and holes of 500 and 350, the size passed is 499, so the 350 hole
        // is filled too; with a largest hole of 200 the size is 300 and all are filled.
        finder->fillByHoleSize(std::max(limit, largest - 1), true, true);
        result = largest - 1;
    } else {
        finder->fillByHoleSelection(std::vector<bool>(size_t(holes), true), true, true);
        result = largest;
    }
    clearSelections(mesh);
    delete finder;
    return result;
}

// Type 4 runs the full repair with hole filling; other types only clean singular vertices and cut
// out self-intersections, leaving the resulting holes open. A record without a mesh or with an
// empty one comes back unchanged, its counts included.
WorkerEditorDataDef* workerEditorHealing(WorkerEditorDataDef* record)
{
    Mesh* mesh = record ? record->mesh : nullptr;
    if (!mesh || mesh->faces.empty()) return record;
    const int faces = int(mesh->faces.size()), vertices = int(mesh->vertices.size());
    mesh->need_bsphere(false);
    const int limit = editorHoleLimit(record->modelKind);

    if (record->type == 4) {
        healAndFill(mesh, limit);
    } else {
        meshkernel::cleanAllSingularVertices(mesh);
        removeSelfIntersections(mesh, false);
        meshkernel::cleanAllSingularVertices(mesh);
    }

    // The differences are signed: 1000 faces before and 1040 after give -40, which healingReport
    // words as added faces.
    record->removedFaces = faces - int(mesh->faces.size());
    record->removedVertices = vertices - int(mesh->vertices.size());
    dropDerivedData(mesh);
    return record;
}

// Runs the full repair first, so that the largest hole left is the border and not a defect, then
// cleans that border along the normal of a plane fitted to its points.
WorkerEditorDataDef* workerEditorSmoothBoundaries(WorkerEditorDataDef* record)
{
    Mesh* mesh = record ? record->mesh : nullptr;
    if (!mesh || mesh->faces.empty()) return record;
    mesh->removeAdditionalTopologicalData();
    mesh->removeAdditionalData();
    const int faces = int(mesh->faces.size()), vertices = int(mesh->vertices.size());
    mesh->need_bsphere(false);
    const int limit = editorHoleLimit(record->modelKind);

    healAndFill(mesh, limit);

    // The open border of the scan is its largest hole (the first of equal ones).
    record->border.clear();
    {
        // The finder lives only in this block, so it is gone before cleanModelBorder changes the
        // mesh it was built over.
        meshkernel::HoleFiller finder(mesh);
        int best = -1, bestSize = -1;
        for (int i = 0; i < finder.getHolesNumber(); ++i)
            if (finder.getHoleSize(i) > bestSize) {
                bestSize = finder.getHoleSize(i);
                best = i;
            }
        if (best >= 0) finder.getHolePoints(best, record->border);
    }
    meshkernel::point normal, axis1, axis2, centre;
    float radius = 0.0f;
    double residual = 0.0;
    // When no plane can be fitted to the border points, the border is left as the repair made it.
    if (meshkernel::fitPlane(record->border, normal, axis1, axis2, centre, radius, residual))
        meshkernel::cleanModelBorder(mesh, normal);

    record->removedFaces = faces - int(mesh->faces.size());
    record->removedVertices = vertices - int(mesh->vertices.size());
    return record;
}

// Counts are before minus after, so positive means deleted and negative added; the sign picks the
// wording and the number is shown without it. For example, 12 and -3 give "Deleted 12 faces and",
// then "added 3 new vertices" on the next line.
QString healingReport(int removedFaces, int removedVertices)
{
    const QString f = QString::number(std::abs(removedFaces), 10);
    const QString v = QString::number(std::abs(removedVertices), 10);
    if (removedFaces != 0 && removedVertices != 0) {
        const QString faces = (removedFaces > 0 ? QCoreApplication::translate("CmdEditor", "Deleted %1 ")
                                                : QCoreApplication::translate("CmdEditor", "Added %1 "))
                                  .arg(f);
        // QString::arg fills the lowest numbered marker present, so %2 takes the single argument
        // here.
        const QString vertices =
            (removedVertices > 0 ? QCoreApplication::translate("CmdEditor", "deleted %2 unused vertices")
                                 : QCoreApplication::translate("CmdEditor", "added %2 new vertices"))
                .arg(v);
        return faces + QCoreApplication::translate("CmdEditor", "faces and") + QStringLiteral("\n") + vertices;
    }
    if (removedFaces != 0)
        return (removedFaces > 0 ? QCoreApplication::translate("CmdEditor", "Deleted %1 faces")
                                 : QCoreApplication::translate("CmdEditor", "Added %1 faces"))
            .arg(f);
    if (removedVertices != 0)
        return (removedVertices > 0 ? QCoreApplication::translate("CmdEditor", "Deleted %1 unused vertices")
                                    : QCoreApplication::translate("CmdEditor", "Added %1 new vertices"))
            .arg(v);
    return QCoreApplication::translate("CmdEditor", "No defects detected");
}

// The finder refers to the record's mesh, so that mesh must outlive it and stay unchanged until
// the filling runs.
WorkerFillerData* workerFiller(WorkerFillerData* record)
{
    if (record && record->mesh) record->finder = new meshkernel::HoleFiller(record->mesh);
    return record;
}

WorkerFillHolesData* workerFillHoles(WorkerFillHolesData* record)
{
    if (!record || !record->mesh || !record->finder) return record;
    Mesh* mesh = record->mesh;
    // The count must be read before filling: it tells the fairing which vertices were there
    // already. Cleaning singular vertices comes last, as it may alter the vertex list this count
    // refers to.
    const int before = int(mesh->vertices.size());
    record->finder->fillByHoleSelection(record->mask, false, false);
    meshkernel::smoothBiHarmonicAfterHoleFilling(mesh, before, record->fairingRings);
    meshkernel::cleanAllSingularVertices(mesh);
    return record;
}
