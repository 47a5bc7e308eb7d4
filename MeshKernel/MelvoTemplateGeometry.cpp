/*
 * Builds a band-shaped template mesh from two boundary outlines and supplies the transforms for
 * resizing it. boundarySection turns an outline into anchors and samples, sectionsBetween pairs
 * two such results and adds the midpoints, and templateMesh lofts the three rows through
 * templateBand, then smooths or caps the band. Pairing goes by index, so both outlines must be
 * sampled in the same order from matching anchors. Failed sampling gives an empty vector and
 * failed lofting a null pointer; the caller owns a returned mesh.
 */
#include "MelvoTemplateGeometry.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "HoleFiller.h"
#include "MeshTransforms.h"
#include "PlanarPolygon.h"
#include "nurbs/NurbsCurve.h"
#include "nurbs/NurbsSurface.h"
#include "polygon2D.h"
#include "subdiv.h"
#include "Frames.h"

namespace meshkernel::melvo {

namespace {

float horizontal(const point& a, const point& b) { return std::hypot(b[0] - a[0], b[2] - a[2]); }

// For every segment (i, i + 1 mod n) touching or crossing x = 0, the index of
// its end with the smaller x (the later end when equal); each index once.
std::vector<int> frontCrossings(const std::vector<point>& p)
{
    std::vector<int> out;
    const int n = int(p.size());
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        if (p[size_t(i)][0] * p[size_t(j)][0] > 0.0f) continue;
        const int k = p[size_t(i)][0] < p[size_t(j)][0] ? i : j;
        if (std::find(out.begin(), out.end(), k) == out.end()) out.push_back(k);
    }
    return out;
}

std::vector<point> rotatedToStart(const std::vector<point>& p, int start)
{
    std::vector<point> out(p.begin() + start, p.end());
    out.insert(out.end(), p.begin(), p.begin() + start);
    return out;
}

void append(std::vector<point>& to, const std::vector<point>& from) { to.insert(to.end(), from.begin(), from.end()); }

}  // namespace

std::vector<point> insertMidpoints(const std::vector<point>& points)
{
    std::vector<point> out;
    // Without this return, an empty input would wrap the size below and call back() on an empty
    // vector.
    if (points.empty()) return out;
    out.reserve(2 * points.size() - 1);
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        out.push_back(points[i]);
        out.push_back(0.5f * (points[i] + points[i + 1]));
    }
    out.push_back(points.back());
    return out;
}

std::vector<point> offsetBoundaryOutline(const std::vector<point>& points, float offset)
{
    const polygon2D outline(point(0, 0, 0), point(0, 1, 0), points, offset, 1.0f, 0.0f);
    return outline.loopPoints3D(-1);
}

std::vector<point> sampleByPlanarLength(const std::vector<point>& p, int from, int to, int k)
{
    std::vector<point> out;
    if (from >= to - 1 || k <= 0 || from < 0 || to > int(p.size())) return out;
    float length = 0.0f;
    for (int i = from; i < to - 1; ++i) length += horizontal(p[size_t(i)], p[size_t(i + 1)]);
    const float step = length / float(k);
    float accumulated = 0.0f;
    for (int i = from; i < to - 1; ++i) {
        accumulated += horizontal(p[size_t(i)], p[size_t(i + 1)]);
        // The segment's start is kept and the excess discarded. With points at x = 0, 1, 2, 3 and
        // k = 2 the step is 1.5: the second segment brings the sum to 2, p[1] is taken, and the
        // last segment's 1 falls short.
        if (accumulated >= step) {
            out.push_back(p[size_t(i)]);
            accumulated = 0.0f;
        }
    }
    return out;
}

std::vector<point> sampleArchSection(const std::vector<point>& input)
{
    std::vector<int> crossings = frontCrossings(input);
    if (crossings.size() < 2) return {};
    std::stable_sort(crossings.begin(), crossings.end(),
                     [&input](int x, int y) { return input[size_t(x)][2] < input[size_t(y)][2]; });
    const int n = int(input.size());
    const int a = crossings[0], b = crossings[1];
    const std::vector<point> p = rotatedToStart(input, b);
    // Index of a after the rotation to b; n is added because % keeps the minus sign: n = 10, a =
    // 2, b = 7 gives -5, then 5.
    const int c = ((a - b) % n + n) % n;
    // e and d are the points of smallest z on either side of c. Both start at c, so a side with
    // nothing lower yields c itself and an empty run next to it.
    int e = c;
    for (int i = 0; i < c; ++i)
        if (p[size_t(i)][2] < p[size_t(e)][2]) e = i;
    int d = c;
    for (int i = c; i < n; ++i)
        if (p[size_t(i)][2] < p[size_t(d)][2]) d = i;
    std::vector<point> out;
    out.push_back(p[0]);
    // The runs ask for 7, 5, 5 and 7 steps, but dropped overshoot can cost each its last sample: 6
    // + 4 + 4 + 6 and four anchors make 24.
    append(out, sampleByPlanarLength(p, 0, e, 7));
    out.push_back(p[size_t(e)]);
    append(out, sampleByPlanarLength(p, e, c, 5));
    out.push_back(p[size_t(c)]);
    append(out, sampleByPlanarLength(p, c, d, 5));
    out.push_back(p[size_t(d)]);
    append(out, sampleByPlanarLength(p, d, n, 7));
    return out;
}

std::vector<point> boundarySection(const std::vector<point>& curve, float offset)
{
    std::vector<point> p = curve;
    if (p.size() < 3) return {};
    // The offset goes to the right of travel, so the direction must be settled before it.
    if (!isPolygonCounterClockwise(p, 0, 2)) std::reverse(p.begin(), p.end());
    const std::vector<int> crossings = frontCrossings(p);
    if (crossings.size() < 2) return {};
    int start = crossings[0];
    for (int k : crossings)
        if (p[size_t(k)][0] < p[size_t(start)][0]) start = k;
    p = rotatedToStart(p, start);
    // The closing segment gets no midpoint; rotating first places that gap just before the start
    // point.
    p = insertMidpoints(p);
    p = offsetBoundaryOutline(p, offset);
    return sampleArchSection(p);
}

Sections sectionsBetween(const std::vector<point>& lower, const std::vector<point>& upper)
{
    Sections s;
    const size_t n = std::min(lower.size(), upper.size());
    for (size_t j = 0; j < n; ++j) {
        const point d = upper[j] - lower[j];
        const float L = len(d);
        // For coincident points any direction will do, since L = 0 cancels it; the test avoids
        // dividing by zero.
        const point u = L > 0.0f ? d / L : point(1, 0, 0);
        for (int k = 0; k < 3; ++k) s[size_t(k)].push_back(lower[j] + u * (L * float(k) * 0.5f));
    }
    return s;
}

namespace {

// Turns the band's faces to look away from the arch, whatever way the skin ran.
// The flux of the horizontal position (x, 0, z) through a closed surface is
// twice its enclosed volume, and (near) horizontal caps add nothing to it, so
// the band's own flux has the sign of its orientation.
void orientBandOutward(Mesh* band)
{
    const int nv = int(band->vertices.size());
    const point o = band->vertices[0];
    double flux = 0.0;
    for (const Mesh::Face& f : band->faces) {
        if (f[0] < 0 || f[1] < 0 || f[2] < 0 || f[0] >= nv || f[1] >= nv || f[2] >= nv) continue;
        const point& a = band->vertices[size_t(f[0])];
        const point& b = band->vertices[size_t(f[1])];
        const point& c = band->vertices[size_t(f[2])];
        const point n = cross(b - a, c - a);
        const point g = (a + b + c) / 3.0f - o;
        // n is left unnormalised, so its length, twice the face's area, weights each face by size.
        flux += double(n[0]) * double(g[0]) + double(n[2]) * double(g[2]);
    }
    if (flux >= 0.0) return;
    faceflip(band);
    for (point& n : band->normals) n = -n;
}

}  // namespace

Mesh* templateBand(const Sections& sections)
{
    std::vector<nurbs::NurbsCurve> curves;
    for (const std::vector<point>& section : sections) {
        if (section.size() < 3) return nullptr;
        // A closed curve through the points: the first point again at the end.
        std::vector<Eigen::Vector3d> pts;
        for (const point& q : section) pts.emplace_back(q[0], q[1], q[2]);
        pts.push_back(pts.front());
        nurbs::NurbsCurve c;
        if (!nurbs::interpolate(pts, 2, nurbs::Parametrization::ChordLength, c)) return nullptr;
        curves.push_back(std::move(c));
    }
    nurbs::NurbsSurface surface;
    if (!nurbs::skin(curves, 2, surface)) return nullptr;
    // Held here until the checks pass, so an early return frees it.
    std::unique_ptr<Mesh> band(surface.getTessellation(0.1));
    if (!band || band->faces.empty()) return nullptr;
    orientBandOutward(band.get());
    return band.release();
}

Mesh* templateMesh(const Sections& sections, bool closed)
{
    std::unique_ptr<Mesh> band(templateBand(sections));
    if (!band) return nullptr;
    if (!closed) {
        subdiv(band.get(), 1);
        subdiv(band.get(), 1);
    } else {
        // A cap on each rim, oriented with the band.
        for (int guard = 0; guard < 4; ++guard) {
            // A fresh filler each pass sees the mesh with the previous cap in place, so index 0 is
            // the next open rim. The limit of four ends the loop even if a hole stays open.
            HoleFiller filler(band.get());
            if (filler.getHolesNumber() == 0) break;
            filler.fillSingleHole(0, false, true);
        }
        // The caps follow the band, which looks outward; checked on the closed
        // solid, since the builder's distance field needs it so.
        orientOutward(band.get());
    }
    // Subdivision or capping has changed the vertices, so the old normals are dropped first.
    band->normals.clear();
    band->need_normals(true);
    return band.release();
}

xform sectionScaling(const point& O, const point& Y, const point& Z, float s, bool alongY)
{
    const xform W1 = WCStoWCS(O, Y, Z, point(0, 0, 0), point(0, 1, 0), point(0, 0, 1));
    const xform W2 = WCStoWCS(point(0, 0, 0), point(0, 1, 0), point(0, 0, 1), O, Y, Z);
    xform D;
    if (alongY)
        D(1, 1) = double(s);
    else
        D(2, 2) = double(s);
    // Read right to left: section frame onto the world axes, scale there, move back. O stays
    // fixed; with s = 2 along Y, O + 3Y goes to O + 6Y.
    return W2 * D * W1;
}

xform worldAxisScaling(const point& c, int axis, float s)
{
    xform t;
    t(axis, axis) = double(s);
    // This translation keeps c in place: with c = 10 and s = 2 it is -10, so 10 stays 10 and 12
    // goes to 14.
    t(axis, 3) = double(c[axis]) - double(s) * double(c[axis]);
    return t;
}

bool extentFactor(const point& v, const point& stored, float& s)
{
    // Only lengths enter, so the factor stays positive even when the handle crosses the centre: 6
    // against a stored 4 gives 1.5.
    const float a = len(v), b = len(stored);
    if (!(a > 0.0f) || !(b > 0.0f)) return false;
    s = a / b;
    return true;
}

}  // namespace meshkernel::melvo
