// Geometry of a bar swept along a curve: the rounded-rectangle cross-section at
// a control point (its control polygon and corner handle point), the limits of
// its corner radius, the definition list that stores a whole bar, and the tube
// lofted through the sections with bevelled flat or domed ends. Stateless.
#pragma once

#include <vector>

#include "Vec.h"

namespace meshkernel {

class Mesh;
namespace nurbs {
class NurbsCurve;
}

// One cross-section: the control point P, the tangent T (the section's X axis,
// its length shapes the centre curve), the four extent vectors from P to the
// +Y, +Z, -Y and -Z sides, and the corner radius.
struct SweptSection {
    point P, T, yPos, zPos, yNeg, zNeg;
    float r = 0.0f;

    point X() const { return normalized(T); }
    point Y() const { return normalized(yPos); }
    point Z() const { return normalized(zPos); }
    float a() const { return len(yPos); }  // +Y extent
    float b() const { return len(zPos); }  // +Z extent
    float c() const { return len(yNeg); }  // -Y extent
    float d() const { return len(zNeg); }  // -Z extent
    // min(height, width) / 2 - 0.1: the largest corner radius the section takes.
    float radiusLimit() const;
};

// Control points of a straight side from S to E: S, a quarter along, three
// quarters along, E.
void cp_segment(const point& S, const point& E, std::vector<point>& out);
// The two inner control points of a corner arc of radius r starting at S in
// direction A, B being the outward normal at S (the arc ends at S + r (A - B)).
void cp_fillet(const point& S, const point& A, const point& B, float r, std::vector<point>& out);
// The middle (parameter 0.5) of the cubic through S, the two points of
// cp_fillet and S + r (A - B).
point cp_fillet_mid(const point& S, const point& A, const point& B, float r);

// The 25 control points of the section's outline: four sides, each followed by
// its corner, and the first point again.
std::vector<point> sectionControlPolygon(const SweptSection& s);
// Middle of the (+Y, +Z) corner arc relative to P.
point sectionCornerMiddle(const SweptSection& s);

// The definition list of n sections: seven groups of n points (control
// points, tangents, +Y, +Z, -Y, -Z extents, (r, 0, 0)).
std::vector<point> packSweptSections(const std::vector<SweptSection>& sections);
// Reads floor(size / 7) sections; trailing points are ignored.
std::vector<SweptSection> unpackSweptSections(const std::vector<point>& points);

// The tube through the section curves (one closed curve per section, in order),
// tessellated within `tolerance`. Its two open ends are closed: smoothCaps gives
// refined, faired domes; otherwise each end loop lying near the outline of the
// first or last section gets a quarter-circle bevel of that section's radius
// and is closed flat. outlines[0] and outlines[1] are the sampled outlines of
// the first and last section. Null when the loft fails.
Mesh* buildSweptTube(const std::vector<nurbs::NurbsCurve>& sectionCurves, const SweptSection& first,
                     const SweptSection& last, const std::vector<point>& firstOutline,
                     const std::vector<point>& lastOutline, bool smoothCaps, double tolerance = 0.01);

// The eight rings of a quarter-circle bevel of the section's radius grown from
// the loop (positions in loop order): ring k shrinks the section by
// r (1 - cos theta) on every side and advances r sin theta outward (backward
// along the tangent at the first section), theta = k pi / 16.
std::vector<std::vector<point>> bevelRings(const std::vector<point>& loop, const SweptSection& s, bool firstEnd);

}  // namespace meshkernel
