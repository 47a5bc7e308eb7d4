// The band maker: turns the faces painted on an arch (its face selection) into
// the stored areas and the smoothed band meshes of the band steps. Shared by the
// band selection and every step that paints areas the same way. Plain mesh work
// on the GUI thread's data; the caller owns every mesh returned.
#pragma once

#include "Mesh.h"

namespace bandmaker {

using meshkernel::Mesh;

// The painted areas by side of the arch.
struct SideAreas {
    Mesh* nonPositive = nullptr;  // pieces whose vertex centroid has x <= 0
    Mesh* positive = nullptr;     // pieces whose centroid has x > 0
};

// The selected faces of the mesh copied (no colours) with every hole of at most
// maxHole boundary vertices closed, in one mesh with its vertex-to-face lists;
// null when no face is selected.
Mesh* selectedArea(Mesh* mesh, int maxHole = 10);

// The selected faces of the mesh copied (no colours), every hole of at most
// maxHole boundary vertices closed, split into connected pieces and joined by
// side; each joined mesh has its vertex-to-face lists. A side without pieces
// stays null (both, when no face is selected).
SideAreas selectedAreasBySide(Mesh* mesh, int maxHole = 10);

// The band of an area: a full copy smoothed tangentially (10 steps, boundary
// rings kept) and subdivided once by Loop's scheme.
Mesh* smoothedBand(Mesh* area);

}  // namespace bandmaker
