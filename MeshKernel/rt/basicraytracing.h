// Ray casters over one triangle mesh, built once and queried many times.
//
// rtCore: our bounding volume hierarchy over copies of the mesh's positions and
// faces. A query answers whether the ray hits; the nearest hit's distance and
// face stay in the handle until the next query, so one handle serves one query
// at a time (give each thread its own handle).
//
// rtEmbree: an Embree device and scene with one triangle geometry. Its queries
// only read the committed scene and may run from many threads at once.
//
// Distances are in units of the direction's length: a hit at t lies at
// origin + t * direction. Neither caster owns or changes the mesh; both must be
// rebuilt when its positions or faces change. Faces that cannot be hit (an index
// out of range, a corner that is not finite, zero area) are left out.
#pragma once

#include <memory>

#include "Mesh.h"

namespace meshkernel {

class rtCoreImpl;

class rtCore {
public:
    // Builds the hierarchy over the mesh's faces (nothing is built for a null
    // mesh or one without faces: every query then misses).
    explicit rtCore(const Mesh* mesh);
    ~rtCore();
    rtCore(rtCore&& other) noexcept;
    rtCore& operator=(rtCore&& other) noexcept;
    rtCore(const rtCore&) = delete;
    rtCore& operator=(const rtCore&) = delete;

    // Nearest face with tmin < t < tmax; with cullBackFaces only faces whose
    // corner-order normal points against the direction count. The hit's face and
    // distance are kept for getFace / getDistance (-1 and tmax after a miss). A
    // ray with a non-finite or zero direction, a non-finite origin or a NaN bound
    // misses.
    bool hit(const point& origin, const point& direction, float tmin, float tmax, bool cullBackFaces);
    // Face of the nearest hit of the last query, -1 after a miss.
    int getFace() const;
    // Distance of the nearest hit of the last query, tmax after a miss (0 on a
    // handle emptied by a move).
    float getDistance() const;

    // Number of successive hits along the ray: after each hit the origin moves
    // just past it (by t + 1e-5 along the direction) and the query repeats with
    // the same bounds, until a miss. Stops as well when a step would not move the
    // origin forward; never counts more hits than the mesh has faces.
    unsigned multiHits(const point& origin, const point& direction, bool cullBackFaces, float tmin, float tmax);

    // -1 when the nearest face hit (either side) is seen from its back, +1 when
    // it is seen from its front or nothing is hit.
    float inside(const point& origin, const point& direction, float tmin, float tmax);

private:
    std::unique_ptr<rtCoreImpl> impl;
};

class rtEmbree {
public:
    // Creates the device, the scene and its triangle geometry. When the device
    // cannot be created, "error %d : cannot create device." is printed in
    // verbose mode and every query misses.
    explicit rtEmbree(const Mesh* mesh);
    ~rtEmbree();
    rtEmbree(const rtEmbree&) = delete;
    rtEmbree& operator=(const rtEmbree&) = delete;

    // True when the ray hits the mesh with t between tnear and tfar; the window
    // may reach behind the origin (tnear < 0). The last argument has no effect. A
    // ray with a zero or non-finite direction, a non-finite origin, a NaN bound or
    // coordinates beyond 1e18 misses.
    bool hit(const point& origin, const point& direction, float tnear, float tfar, bool unused) const;
    // As above; on a hit, hitPoint = origin + t * direction of the nearest hit.
    bool hit(const point& origin, const point& direction, point& hitPoint, float tnear, float tfar,
             bool unused) const;

    // Parity of the surface crossings along the ray from the origin: -1 when the
    // ray crosses the surface an odd number of times (inside a closed mesh), +1
    // otherwise. At most 16384 crossings are gathered and at most 128 counted.
    int inside(const point& origin, const point& direction) const;

private:
    // Embree's device and scene handles (opaque here so that callers need not
    // see Embree's headers).
    void* device = nullptr;
    void* scene = nullptr;
    // Sphere around the faces handed to Embree: bounds how far back a window
    // reaching behind the origin needs to be traced.
    point sceneCenter;
    float sceneRadius = 0.0f;
};

}  // namespace meshkernel
