// Solids told by ray parity, for the signed-distance trees: a point is inside
// when the ray from it along a fixed direction crosses the surface an odd number
// of times, and its value is its distance to the surface, negative inside.
// Unlike a sign taken from the faces' sides, parity gives one consistent solid
// for a closed surface that crosses itself or is wound unevenly (a template
// lofted by hand, an internal model made of blended parts).
//
// It also makes a solid of a scanned arch. An intraoral scan is an open surface,
// cut along the gum: signed by the faces' sides, its distance is no solid (past
// the cut the sign runs on as a sheet to the edge of the grid). With the rays
// cast toward the crowns, the solid is everything on the far side of the
// scanned surface from them, and a base plane a gap beyond the scan's farthest
// point caps it: its walls are the curtain that rises from the scan's cut
// straight away from the crowns. Near that curtain the value is not a distance,
// and the bounds say so, so that the mesher evaluates every grid node there.
#pragma once

#include <memory>
#include <vector>

#include "Mesh.h"
#include "SDF/sdf_entities.h"
#include "meshDistance.h"
#include "rt/basicraytracing.h"

class SDF_ParitySolid : public SDF_Base {
public:
    // surface: borrowed, kept alive by the caller (a scan as archScanSurface
    // prepares it); rays: the unit direction of the parity rays (toward the
    // crowns for a scan). With a base, the base plane lies baseGap beyond the
    // surface's farthest point against the rays. The domain is the box of the
    // surface (and base) padded by 0.1, as for the other shape nodes.
    SDF_ParitySolid(meshkernel::Mesh* surface, const meshkernel::point& rays, bool withBase, float baseGap = 0.0f);
    double eval(const meshkernel::dvec3& p) const override;
    SDF_Range evalBounds(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi) const override;

private:
    bool inside(const meshkernel::point& q) const { return tracer.inside(q, direction) < 0; }
    // Value of the base plane at q (-inf without a base).
    double base(const meshkernel::point& q) const;
    // Whether the curtain rising from some border point may come within reach of q.
    bool nearCurtain(const meshkernel::point& q, float reach) const;

    const meshkernel::meshDistance distance;
    const meshkernel::rtEmbree tracer;
    meshkernel::point direction;
    bool withBase = false;
    double baseHeight = 0.0;  // of the base plane along -direction
    std::vector<meshkernel::point> border;
    std::vector<float> borderHeight;
    float borderStep = 0.0f;
    std::unique_ptr<meshkernel::KDtree> borderTree;
};

// The arch as a solid that an appliance keeps out of, grown by an offset, for
// cutting what reaches into it. Within a millimetre of the scanned surface its
// value is the signed distance to the surface (nearest face, sign by its
// pseudo-normals) less the offset. Farther (deep inside a crown or the palate
// or out in the mouth), ray parity toward the crowns tells the side, and the
// value is -1 inside and +1 outside. Owns a prepared copy of the scan
// (archScanSurface), its distance tree and its ray tracer.
class SDF_ArchKeepOut : public SDF_Base {
public:
    SDF_ArchKeepOut(const meshkernel::Mesh* scan, const meshkernel::point& rays, float offset);
    // From the scan made ready already (archScanSurface's mesh, taken over).
    SDF_ArchKeepOut(std::unique_ptr<meshkernel::Mesh> surface, const meshkernel::point& rays, float offset);
    ~SDF_ArchKeepOut() override;
    double eval(const meshkernel::dvec3& p) const override;
    SDF_Range evalBounds(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi) const override;
    void evalMany(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi, const meshkernel::dvec3* p, size_t n,
                  double* out) const override;

private:
    double side(const meshkernel::point& q) const { return tracer->inside(q, direction) < 0 ? -1.0 : 1.0; }
    // The signed distance less the offset within a millimetre of the surface,
    // else 1.0 (none).
    double nearValue(const meshkernel::point& q, int& hint) const;

    std::unique_ptr<meshkernel::Mesh> surface;
    std::unique_ptr<meshkernel::meshDistance> distance;
    std::unique_ptr<meshkernel::rtEmbree> tracer;
    meshkernel::point direction;
    double top = 1.0;  // the highest value
    double grow = 0.0; // the offset
};

// The scan made ready for an arch solid (a new mesh): its largest piece (loose
// scan fragments would stand as pillars on the base), its small gaps closed so
// that no ray slips through them; normals and adjacency computed. A large
// opening stays as it is: a patch across it could cut through a crown.
meshkernel::Mesh* archScanSurface(const meshkernel::Mesh* scan);
