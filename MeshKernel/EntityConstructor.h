// The mesh factory: a stateless object whose operations each build a new
// triangle mesh (owned by the caller) from a few numbers.
//
// Unit shapes are built around the origin inside [-1, 1]^3 (the square and the
// disc in the plane z = 0) and placed by their callers with apply_xform;
// make_bbox and make_roundedbox build at their final size and place. Only
// `vertices` and `faces` are filled (make_roundedbox also computes normals);
// faces run counter-clockwise seen from the side they look to, outward on every
// closed shape and towards +z on the flat ones.
//
// Points on a circle of s points: point j lies at the angle
// (j * 6.2831855f) / s (single precision), point 0 on +x, counter-clockwise
// seen from +z.
//
// Counts below their minimum are clamped as documented per operation. A count
// so large that the vertex or face indices would leave the int range, or a
// build that runs out of memory, prints an error line and gives an empty mesh
// (never a mesh with broken indices).
//
// The factory keeps no state: any number of threads may call it at once.
#pragma once

#include <vector>

#include "Mesh.h"
#include "Vec.h"

class EntityConstructor {
public:
    EntityConstructor() {}
    ~EntityConstructor() {}

    // Appends the face (a, b, c) to mesh->faces when the three indices are
    // pairwise different and each names an existing vertex; otherwise (or with a
    // null mesh) does nothing.
    void addFace(meshkernel::Mesh* mesh, int a, int b, int c) const;

    // ------------------------------------------------------------ flat and box shapes

    // The square [-1, 1]^2 in z = 0 cut into columns x rows squares, two
    // triangles each, looking to +z. Counts below 2 become 1.
    meshkernel::Mesh* make_plane(int columns, int rows) const;

    // The 8-vertex, 12-face box between the corners of b (its valid flag is not
    // consulted). Faces look outward when min < max on every axis.
    meshkernel::Mesh* make_bbox(const meshkernel::box& b) const;

    // Box of the given full size centred on the origin, its edges and corners
    // rounded by radius with `segments` facets across each rounded edge; the
    // per-vertex normals are computed. Segments below 1 become 1; a negative or
    // NaN size component counts as 0; the radius is clamped to
    // [0, half the smallest size] (NaN counts as 0).
    meshkernel::Mesh* make_roundedbox(const meshkernel::point& size, float radius, int segments) const;

    // Surface of [-1, 1]^3, each side cut into segments x segments squares
    // (segments below 2 become 1): 6c^2 + 2 vertices, 12c^2 faces.
    meshkernel::Mesh* make_cube(int segments) const;

    // Disc of radius 1 in z = 0: a centre vertex and `rings` concentric rings of
    // `slices` points. Slices below 4 become 3, rings below 2 become 1.
    meshkernel::Mesh* make_disc(int slices, int rings) const;

    // ------------------------------------------------------------ curved solids
    // Clamping: slices (and torus / helix / Klein ring counts) below 4 become 3,
    // stacks below 2 become 1 unless stated otherwise.

    // Open cylinder of the radius, z from -1 to 1: stacks + 1 rings.
    meshkernel::Mesh* make_cyl(int slices, int stacks, float radius) const;
    // Open cone: apex (0, 0, 1), `stacks` rings down to the full radius at z = -1.
    meshkernel::Mesh* make_cone(int slices, int stacks, float radius) const;
    // Closed cylinder, z from -1 to 1, with flat caps of as many rings as the
    // wall has segments.
    meshkernel::Mesh* make_ccyl(int slices, int stacks, float radius) const;
    // Open elliptic cylinder: half axes (rx0, ry0) at z = -1 to (rx1, ry1) at z = 1.
    meshkernel::Mesh* make_cylelliptic(int slices, int stacks, float rx0, float ry0, float rx1, float ry1) const;
    // Closed elliptic cylinder with the layout of make_ccyl.
    meshkernel::Mesh* make_ccylelliptic(int slices, int stacks, float rx0, float ry0, float rx1, float ry1) const;
    // Closed cone: flat base at z = -1, apex (0, 0, 1).
    meshkernel::Mesh* make_ccone(int slices, int stacks, float radius) const;
    // Closed torus of major radius 1 and the tube radius: `rings` rings of
    // `pointsPerRing` points, ring i at indices i * pointsPerRing ...
    meshkernel::Mesh* make_torus(int rings, int pointsPerRing, float tubeRadius) const;
    // Klein bottle on the torus connectivity (different vertices may share a
    // position along its seams).
    meshkernel::Mesh* make_klein(int rings, int pointsPerRing) const;
    // Open helical tube: `segments` segments, `turns` turns around the z axis at
    // distance 1 rising from -turns to +turns.
    meshkernel::Mesh* make_helix(int segments, int pointsPerRing, float turns, float tubeRadius) const;
    // Unit sphere with poles on the z axis (slices and stacks below 4 become 3).
    meshkernel::Mesh* make_sphere_polar(int slices, int stacks) const;
    // Lower part of the unit sphere from the south pole up to just below the
    // polar angle `polarExtent` (open rim).
    meshkernel::Mesh* make_partial_sphere_polar(int slices, int stacks, float polarExtent) const;
    // The profile polyline turned about the z axis in `slices` equal steps; null
    // for fewer than 2 profile points.
    meshkernel::Mesh* make_solid_of_revolution(int slices, const std::vector<meshkernel::point>& profile) const;

    // ------------------------------------------------------------ regular solids

    // The regular solid with 4, 6, 8, 12 or 20 faces inscribed in the unit
    // sphere (the cube and dodecahedron with fanned sides); any other count
    // prints "\nNumber of faces must be 4, 6, 8, 12, or 20\n\n" and gives null.
    meshkernel::Mesh* make_platonic(int faces) const;
    // make_platonic(faces) projected on the unit sphere, Loop-subdivided
    // `levels` times and projected again; null when make_platonic gives null, or
    // (after an error line) when the subdivision fails or its face count would
    // leave the int range.
    meshkernel::Mesh* make_sphere_subdiv(int faces, int levels) const;
    // Appends the centroid C of the corners and the triangles (C, a, b), (C, b, c)
    // ... closing back to a. Nothing happens when a corner is not a vertex.
    void addQuadFan(meshkernel::Mesh* mesh, int a, int b, int c, int d) const;
    void addPentagonFan(meshkernel::Mesh* mesh, int a, int b, int c, int d, int e) const;

private:
    // Closed cylinder with elliptic rings, shared by make_ccyl and make_ccylelliptic.
    meshkernel::Mesh* cappedCylinder(const char* what, int slices, int stacks, float rx0, float ry0, float rx1,
                                     float ry1) const;
};
