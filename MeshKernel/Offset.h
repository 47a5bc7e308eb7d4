// Surface at a signed distance from a closed triangle mesh: an inflated
// (positive distance) or deflated (negative) copy, meshed by marching cubes
// from the mesh's signed-distance field sampled on a regular grid around it.
//
// The object keeps a snapshot of the mesh's positions and faces taken at
// construction; later changes of the mesh do not reach it.
#pragma once

#include <memory>

namespace meshkernel {

class Mesh;

class Offset {
public:
    // A null mesh gives an object that answers null.
    explicit Offset(Mesh* mesh);
    Offset(const Offset& other);
    Offset& operator=(const Offset& other);
    Offset(Offset&& other) noexcept;
    Offset& operator=(Offset&& other) noexcept;
    ~Offset();

    // The surface at distance isolevel, sampled with s grid steps along the
    // largest side of the mesh's box grown by isolevel. A new mesh with vertex
    // normals (the caller owns it), or null without a mesh, for s < 1, or when
    // the level holds no surface.
    Mesh* eval(float isolevel, int s) const;
    // The same with s = the largest extent of the mesh's current bounding box
    // divided by cellSize (truncated); null for a cell size that is not positive.
    Mesh* evalWithResolution(float isolevel, float cellSize) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace meshkernel
