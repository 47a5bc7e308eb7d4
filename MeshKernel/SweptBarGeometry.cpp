#include "SweptBarGeometry.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "EntityConstructor.h"
#include "Frames.h"
#include "HoleFiller.h"
#include "KDtree.h"
#include "Mesh.h"
#include "biharmonicdeformer.h"
#include "nurbs/NurbsCurve.h"
#include "nurbs/NurbsSurface.h"

namespace meshkernel {

float SweptSection::radiusLimit() const { return std::min(a() + c(), b() + d()) * 0.5f - 0.1f; }

void cp_segment(const point& S, const point& E, std::vector<point>& out)
{
    const float L = dist(E, S);
    const point D = normalized(E - S);
    out.push_back(S);
    out.push_back(S + D * (L / 4.0f));
    out.push_back(E - D * (L / 4.0f));
    out.push_back(E);
}

void cp_fillet(const point& S, const point& A, const point& B, float r, std::vector<point>& out)
{
    out.push_back(S + (A * 0.55342686f - B * 0.0012641549f) * r);
    out.push_back(S + (A * 0.99873585f + B * (0.55342686f - 1.0f)) * r);
}

point cp_fillet_mid(const point& S, const point& A, const point& B, float r)
{
    std::vector<point> p{S};
    cp_fillet(S, A, B, r, p);
    p.push_back(S + (A - B) * r);
    const auto e = [](const point& q) { return Eigen::Vector3d(q[0], q[1], q[2]); };
    const Eigen::Vector3d m = nurbs::NurbsCurve::bezier(e(p[0]), e(p[1]), e(p[2]), e(p[3])).point(0.5);
    return point(float(m.x()), float(m.y()), float(m.z()));
}

std::vector<point> sectionControlPolygon(const SweptSection& s)
{
    const point Y = s.Y(), Z = s.Z();
    const float a = s.a(), b = s.b(), c = s.c(), d = s.d(), r = s.r;
    const point& P = s.P;
    std::vector<point> out;
    out.reserve(25);
    cp_segment(P - Y * c + Z * (b - r), P - Y * c + Z * (r - d), out);
    cp_fillet(P - Y * c + Z * (r - d), -Z, -Y, r, out);
    cp_segment(P + Y * (r - c) - Z * d, P + Y * (a - r) - Z * d, out);
    cp_fillet(P + Y * (a - r) - Z * d, Y, -Z, r, out);
    cp_segment(P + Y * a + Z * (r - d), P + Y * a + Z * (b - r), out);
    cp_fillet(P + Y * a + Z * (b - r), Z, Y, r, out);
    cp_segment(P + Y * (a - r) + Z * b, P + Y * (r - c) + Z * b, out);
    cp_fillet(P + Y * (r - c) + Z * b, -Y, Z, r, out);
    out.push_back(out.front());
    return out;
}

point sectionCornerMiddle(const SweptSection& s)
{
    const point Y = s.Y(), Z = s.Z();
    return cp_fillet_mid(s.yPos + s.zPos - Y * s.r, Y, Z, s.r);
}

std::vector<point> packSweptSections(const std::vector<SweptSection>& sections)
{
    const size_t n = sections.size();
    std::vector<point> out(7 * n);
    for (size_t i = 0; i < n; ++i) {
        const SweptSection& s = sections[i];
        out[i] = s.P;
        out[n + i] = s.T;
        out[2 * n + i] = s.yPos;
        out[3 * n + i] = s.zPos;
        out[4 * n + i] = s.yNeg;
        out[5 * n + i] = s.zNeg;
        out[6 * n + i] = point(s.r, 0, 0);
    }
    return out;
}

std::vector<SweptSection> unpackSweptSections(const std::vector<point>& points)
{
    const size_t n = points.size() / 7;
    std::vector<SweptSection> out(n);
    for (size_t i = 0; i < n; ++i) {
        SweptSection& s = out[i];
        s.P = points[i];
        s.T = points[n + i];
        s.yPos = points[2 * n + i];
        s.zPos = points[3 * n + i];
        s.yNeg = points[4 * n + i];
        s.zNeg = points[5 * n + i];
        s.r = points[6 * n + i][0];
    }
    return out;
}

std::vector<std::vector<point>> bevelRings(const std::vector<point>& loop, const SweptSection& s, bool firstEnd)
{
    const float H = s.a() + s.c(), W = s.b() + s.d(), r = s.r;
    const point Y = s.Y(), Z = s.Z();
    const point C = s.P - Y * (H / 2.0f - s.a()) - Z * (W / 2.0f - s.b());
    const xform toLocal = WCStoWCS(C, Y, Z, point(0, 0, 0), point(0, 1, 0), point(0, 0, 1));
    const xform toWorld = WCStoWCS(point(0, 0, 0), point(0, 1, 0), point(0, 0, 1), C, Y, Z);
    std::vector<point> local;
    local.reserve(loop.size());
    for (const point& p : loop) local.push_back(toLocal * p);

    std::vector<std::vector<point>> rings;
    for (int k = 1; k <= 8; ++k) {
        const double theta = double(k) * 3.14159265358979323846 * 0.5 * 0.125;
        const float shrink = float(2.0 * double(r) * (1.0 - std::cos(theta)));
        const float sy = H > 0.0f ? (H - shrink) / H : 1.0f;
        const float sz = W > 0.0f ? (W - shrink) / W : 1.0f;
        const float advance = float(double(r) * std::sin(theta)) * (firstEnd ? -1.0f : 1.0f);
        std::vector<point> ring;
        ring.reserve(loop.size());
        for (const point& q : local) ring.push_back(toWorld * point(q[0] + advance, q[1] * sy, q[2] * sz));
        rings.push_back(std::move(ring));
    }
    return rings;
}

namespace {

// Whether p lies near the outline: its nearest outline point within half the
// diagonal of the outline's bounding box (the default reach of a curve search).
bool nearOutline(const point& p, const std::vector<point>& outline)
{
    if (outline.empty()) return false;
    point lo = outline.front(), hi = outline.front();
    for (const point& q : outline)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], q[k]);
            hi[k] = std::max(hi[k], q[k]);
        }
    const float reach2 = 0.25f * dist2(lo, hi);
    for (const point& q : outline)
        if (dist2(p, q) < reach2) return true;
    return false;
}

}  // namespace

Mesh* buildSweptTube(const std::vector<nurbs::NurbsCurve>& sectionCurves, const SweptSection& first,
                     const SweptSection& last, const std::vector<point>& firstOutline,
                     const std::vector<point>& lastOutline, bool smoothCaps, double tolerance)
{
    nurbs::NurbsSurface surface;
    if (!nurbs::skin(sectionCurves, 3, surface)) return nullptr;
    std::unique_ptr<Mesh> mesh(surface.getTessellation(tolerance));
    if (!mesh || mesh->faces.empty()) return nullptr;

    if (smoothCaps) {
        const int count = int(mesh->vertices.size());
        HoleFiller filler(mesh.get());
        filler.fillByHoleSize(100000, false, false);
        smoothBiHarmonicAfterHoleFilling(mesh.get(), count, 0);
        return mesh.release();
    }

    std::vector<std::vector<int>> loops;
    {
        HoleFiller filler(mesh.get());
        if (const auto* holes = filler.getAllHoles()) loops = *holes;
    }
    EntityConstructor ec;
    for (std::vector<int>& loop : loops) {
        if (loop.empty()) continue;
        const point start = mesh->vertices[size_t(loop.front())];
        const SweptSection* s = nullptr;
        bool firstEnd = false;
        if (nearOutline(start, firstOutline)) {
            s = &first;
            firstEnd = true;
        } else if (nearOutline(start, lastOutline)) {
            s = &last;
        }
        if (!s) continue;
        std::vector<point> positions;
        positions.reserve(loop.size());
        for (int v : loop) positions.push_back(mesh->vertices[size_t(v)]);
        std::vector<std::vector<point>> rings = bevelRings(positions, *s, firstEnd);
        ec.makeCurvesRibbonFromMeshBound(mesh.get(), loop, rings, true);
    }
    HoleFiller closer(mesh.get());
    closer.fillByHoleSize(100000, true, true);
    return mesh.release();
}

}  // namespace meshkernel
