/*
 * Cuts the painted faces out of an arch as separate meshes and makes a smooth band from such an
 * area. The split by side builds on the single cut, so holes are already closed when the pieces
 * are told apart. Smoothing takes an area cut out beforehand.
 */
#include "bandmaker.h"

#include <memory>
#include <vector>

#include "HoleFiller.h"
#include "MeshComponents.h"
#include "Tools3D.h"
#include "lmsmooth.h"
#include "subdiv.h"

namespace bandmaker {

Mesh* selectedArea(Mesh* mesh, int maxHole)
{
    if (!mesh) return nullptr;
    std::unique_ptr<Mesh> copy(Tools3D::cloneSelection(mesh));
    if (!copy || copy->faces.empty()) return nullptr;
    copy->colors.clear();
    {
        meshkernel::HoleFiller filler(copy.get());
        filler.fillByHoleSize(maxHole, false, true);
    }
    copy->need_adjacentfaces(true);
    return copy.release();
}

SideAreas selectedAreasBySide(Mesh* mesh, int maxHole)
{
    SideAreas out;
    std::unique_ptr<Mesh> copy(selectedArea(mesh, maxHole));
    if (!copy) return out;
    std::vector<Mesh*> pieces = Tools3D::splitClustersToMeshes(copy.get());
    std::vector<Mesh*> sides[2];
    // The centroid decides for the whole piece: one reaching from x = -1 to 3 with its mean at 0.5
    // goes undivided to the positive side.
    for (Mesh* piece : pieces) sides[piece->barycenter()[0] > 0.0f ? 1 : 0].push_back(piece);
    Mesh** out2[2] = {&out.nonPositive, &out.positive};
    for (int side = 0; side < 2; ++side) {
        if (sides[side].empty()) continue;
        auto* joined = new Mesh;
        meshkernel::catMeshes(joined, sides[side], true);
        joined->need_adjacentfaces(true);
        *out2[side] = joined;
    }
    return out;
}

Mesh* smoothedBand(Mesh* area)
{
    if (!area) return nullptr;
    // Works on a copy, so the area itself keeps its shape.
    auto* band = new Mesh(area, false, false);
    band->need_adjacentfaces(true);
    meshkernel::lmsmooth(band, 10, false, true, false, false, true, 3, 1.0f);
    meshkernel::subdiv(band, 1);
    return band;
}

}  // namespace bandmaker
