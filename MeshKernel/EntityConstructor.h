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

#include <cstdint>
#include <vector>

#include "Mesh.h"
#include "Vec.h"

namespace meshkernel {
class KDtree;
class Octree;
}  // namespace meshkernel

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

    // Closed tube of `slices` rings of `segments` points around the trefoil
    // knot curve (counts below 4 become 3), on the connectivity of make_torus.
    meshkernel::Mesh* make_knot(int slices, int segments, float radius) const;

    // ------------------------------------------------------------ ribbons and lofts
    // The ribbon rule between a lower ring L and an upper ring U of n points:
    // for the edge j -> j1 the triangles (L_j, U_j, U_j1) and (L_j, U_j1, L_j1),
    // for j = 0 ... n - 1 when closed (the last edge back to point 0), else
    // j = 0 ... n - 2. New meshes are welded at 1e-6.

    // Loft through the rings, ring after ring; null for fewer than 2 rings or
    // (after an error line) rings of different sizes.
    meshkernel::Mesh* makeCurvesRibbon(std::vector<std::vector<meshkernel::point>> rings, bool closed) const;
    // The same loft attached to the mesh's border: the border vertices form row
    // 0 and every ring a further row; appended to the mesh, whose normals are
    // recomputed; no weld. Returns the mesh. Null when there is no ring, and
    // (after an error line, the mesh left unchanged) when the border or a ring
    // differs in size from the first ring or the border names no vertex.
    meshkernel::Mesh* makeCurvesRibbonFromMeshBound(meshkernel::Mesh* mesh, std::vector<int>& border,
                                                    std::vector<std::vector<meshkernel::point>>& rings,
                                                    bool closed) const;
    // Ribbon from curve a to curve b with `steps` evenly interpolated rings
    // between them; null when the curves differ in length.
    meshkernel::Mesh* make2CurvesRibbon(std::vector<meshkernel::point> a, std::vector<meshkernel::point> b,
                                        bool closed, int steps) const;
    // Closed ribbon from a to b, where the unflagged stretches of b collapse to
    // the midpoint of the flagged points around them (each becomes a fan after
    // the weld). Null when a, b and the flags differ in length, or when the
    // flagged runs do not pair up.
    meshkernel::Mesh* make2OrderedCurvesRibbon(std::vector<meshkernel::point> a, std::vector<meshkernel::point> b,
                                               std::vector<bool> flags, int steps) const;
    // Loft over ringCount rings of ringSize points given one after the other;
    // null when the counts do not match the points.
    meshkernel::Mesh* makeNCurvesRibbon(std::vector<meshkernel::point> points, int ringSize, int ringCount,
                                        bool closed) const;
    // Mean edge length of the closed curve; 0 for an empty curve.
    float meanDist(const std::vector<meshkernel::point>& curve) const;
    // Every flagged point moved to the mean of itself and its two flagged
    // neighbours on each side (cyclic), `iterations` times; unflagged points stay.
    std::vector<meshkernel::point> smoothMarkedPoints(const std::vector<meshkernel::point>& curve,
                                                      const std::vector<bool>& flags, int iterations) const;
    // Nearest flagged index before / after start, cyclically; -1 when no flag is set.
    int previousMarkedIndex(int start, const std::vector<bool>& flags) const;
    int nextMarkedIndex(int start, const std::vector<bool>& flags) const;

    // ------------------------------------------------------------ planar outlines
    // Rings of m points, vertex r * m + j being point j of ring r.

    // `layers` rings, ring i the points moved by direction * (i * step), joined
    // lower ring first. Null for fewer than 2 points; an empty mesh for layers <= 0.
    meshkernel::Mesh* make_extrusion(int layers, meshkernel::point direction, float step,
                                     const std::vector<meshkernel::point>& points, bool close) const;
    // The outline's main loop (after the optional offset and the cutting of its
    // self-crossings; `dropped` tells whether points were cut away) extruded in
    // `layers` evenly spaced rings from the outline down onto the plane, and
    // capped on the plane: by the ear clipping of the loop on the last ring
    // (capStep <= 0), the mesh then oriented consistently, or by a separate grid
    // fill of that step. A single layer gives the one ring on the plane. Null
    // for layers <= 0 or fewer than 2 points.
    meshkernel::Mesh* make_extrusionToPlane3(meshkernel::point origin, meshkernel::point normal,
                                             const std::vector<meshkernel::point>& points, bool& dropped, int layers,
                                             bool close, bool cap, float capStep, float offset,
                                             float offsetSide) const;
    // The outline extruded along the direction onto the plane through origin in
    // `layers` rings, optionally capped by a flat triangulation on the plane;
    // glued at 1e-6, normals computed. Null for fewer than 2 points.
    meshkernel::Mesh* make_extrusion_toPlane(int layers, meshkernel::point direction, meshkernel::point origin,
                                             const std::vector<meshkernel::point>& points, bool close,
                                             bool cap) const;
    // The outline's main loop triangulated on the plane: a grid fill of the step
    // (regular) or the ear clipping. Null for fewer than 2 points.
    meshkernel::Mesh* flatTriangulated3(meshkernel::point origin, meshkernel::point normal,
                                        const std::vector<meshkernel::point>& points, bool regular,
                                        float step) const;
    // Grid fill (step 0.5) of the outer outline around the hole outline; null
    // when either has fewer than 2 points.
    meshkernel::Mesh* makeFlatRegularTriangulation(meshkernel::point origin, meshkernel::point normal,
                                                   const std::vector<meshkernel::point>& outer,
                                                   const std::vector<meshkernel::point>& hole) const;
    // The outline after its self-crossings are cut: the main loop's points
    // placed on the plane (all loops for resolvedBounds), their input indices,
    // or the main loop after an inward offset. Empty for 2 points or fewer.
    std::vector<meshkernel::point> resolvedBound(meshkernel::point origin, meshkernel::point normal,
                                                 const std::vector<meshkernel::point>& points) const;
    std::vector<meshkernel::point> resolvedOffsettedBound(meshkernel::point origin, meshkernel::point normal,
                                                          const std::vector<meshkernel::point>& points,
                                                          float offset) const;
    std::vector<std::vector<meshkernel::point>> resolvedBounds(meshkernel::point origin, meshkernel::point normal,
                                                               const std::vector<meshkernel::point>& points) const;
    std::vector<std::vector<uint64_t>> resolvedBoundsIndices(meshkernel::point origin, meshkernel::point normal,
                                                             const std::vector<meshkernel::point>& points) const;
    std::vector<uint64_t> resolvedBoundIndices(meshkernel::point origin, meshkernel::point normal,
                                               const std::vector<meshkernel::point>& points) const;
    // The points in 3-D, every stretch that the crossing resolution cuts away
    // (and that has an input point on both sides) flattened onto the midpoint
    // of its two neighbours.
    std::vector<meshkernel::point> resolvedBound3D(meshkernel::point origin, meshkernel::point normal,
                                                   const std::vector<meshkernel::point>& points) const;

    // ------------------------------------------------------------ border extensions

    // The border (closed) grown by `length` within the surface's tangent plane
    // (perpendicular to the border and to the normals), in steps of at most two
    // mean edge lengths, collapsing where the growing border folds onto itself;
    // welded and smoothed.
    meshkernel::Mesh* boundExtension(const std::vector<meshkernel::point>& border,
                                     const std::vector<meshkernel::point>& normals, float length) const;
    // The same stepping along the given directions (averaged with their
    // neighbours when smooth, and then smoothed).
    meshkernel::Mesh* boundExtrude(const std::vector<meshkernel::point>& border,
                                   std::vector<meshkernel::point> directions, float length, bool smooth) const;
    // A wall hung from hole `hole` of the mesh along the local normals, `width`
    // deep (with adapt: widened to where the rays along the negated normals meet
    // the target), collapsed where it would run into the mesh. The mesh must
    // have normals; kd indexes its vertices. Null when the hole does not exist.
    meshkernel::Mesh* makeSideSurface(meshkernel::Mesh* mesh, const meshkernel::KDtree* kd, int hole, float width,
                                      int steps, bool adapt, meshkernel::Mesh* target,
                                      meshkernel::Octree* targetOctree) const;
    // A strip around hole `hole`, extended sideways by `width` within the faces
    // next to the border, smoothed and flattened where it crosses itself in the
    // plane. Null when the hole does not exist or a border vertex lacks its
    // neighbouring faces.
    meshkernel::Mesh* make_extension(meshkernel::Mesh* mesh, int hole, float width,
                                     meshkernel::point planeOrigin, meshkernel::point planeNormal) const;

private:
    // Closed cylinder with elliptic rings, shared by make_ccyl and make_ccylelliptic.
    meshkernel::Mesh* cappedCylinder(const char* what, int slices, int stacks, float rx0, float ry0, float rx1,
                                     float ry1) const;
};
