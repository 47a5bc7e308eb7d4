// Handle points for an editable curve: a dense curve thinned to the points met
// about every 2 mm along it.
#pragma once

#include <vector>

#include "Mesh.h"
#include "Vec.h"

namespace meshkernel {

class MeshPath {
public:
    // Walks the open polyline of the points (the closing segment is not
    // walked): whenever the length gathered since the last handle reaches 2, the
    // point ending that segment becomes a handle and the count restarts at 0 (the
    // excess is dropped). The first point is never a handle. The mesh is kept,
    // not owned and not read.
    MeshPath(Mesh* mesh, const std::vector<point>& points);

    // The path list (left empty by the constructor).
    int size() const { return int(path.size()); }
    // Point i of the path; (0, 0, 0) outside the list.
    point at(int i) const;
    int handler_size() const { return int(handlers.size()); }
    // Handle i; (0, 0, 0) outside the list.
    point handler_at(int i) const;

    Mesh* mesh = nullptr;
    std::vector<point> path;
    std::vector<point> handlers;
};

}  // namespace meshkernel
