#include "archsolid.h"
#include "buildcomponents.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "HoleFiller.h"
#include "KDtree.h"
#include "MeshComponents.h"
#include "ModelBase.h"

using meshkernel::dvec3;
using meshkernel::Mesh;
using meshkernel::point;

namespace {

constexpr int kLargestScanGap = 30;  // border vertices of the largest scan gap closed

// The largest float not above r: a float distance d has d <= r exactly when d
// is at most that float.
float floatAtMost(double r)
{
    float f = float(r);
    if (double(f) > r) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
    return f;
}

}  // namespace

SDF_ParitySolid::SDF_ParitySolid(Mesh* surface, const point& rays, bool hasBase, float baseGap)
    : distance(surface, false), tracer(surface), direction(rays), withBase(hasBase)
{
    meshkernel::box reach;
    float far = -std::numeric_limits<float>::max();
    for (const point& v : surface->vertices) {
        far = std::max(far, -meshkernel::dot(v, direction));
        reach += v;
    }
    if (withBase) {
        baseHeight = double(far) + double(baseGap);
        for (const point& v : surface->vertices)
            reach += v - direction * (float(baseHeight) + meshkernel::dot(v, direction));
    }
    domain = sdf_detail::rectFromBox(reach, 0.1);

    // The border seen along the rays (that coordinate dropped), with the height
    // of each border point against them.
    std::vector<int> loop;
    const meshkernel::HoleFiller holes(surface);
    for (int i = 0; i < holes.getHolesNumber(); ++i) {
        if (!holes.getHole(i, loop)) continue;
        for (size_t k = 0; k < loop.size(); ++k) {
            const point& a = surface->vertices[size_t(loop[k])];
            const point& b = surface->vertices[size_t(loop[(k + 1) % loop.size()])];
            borderStep = std::max(borderStep, meshkernel::dist(a, b));
            const float h = meshkernel::dot(a, direction);
            border.push_back(a - direction * h);
            borderHeight.push_back(-h);
        }
    }
    if (!border.empty()) borderTree = std::make_unique<meshkernel::KDtree>(border);
}

double SDF_ParitySolid::base(const point& q) const
{
    if (!withBase) return -std::numeric_limits<double>::infinity();
    return -double(meshkernel::dot(q, direction)) - baseHeight;
}

double SDF_ParitySolid::eval(const dvec3& p) const
{
    if (isOutside(p)) return 1.0;
    const point q = sdf_detail::toF(p);
    const double d = double(distance.getUnsignedDistanceFrom(q));
    return std::max(inside(q) ? -d : d, base(q));
}

SDF_Range SDF_ParitySolid::evalBounds(const dvec3& lo, const dvec3& hi) const
{
    return boundsInDomain(lo, hi, 1.0, [this](const dvec3& l, const dvec3& h) {
        dvec3 c;
        double r;
        sdf_detail::boxCentre(l, h, c, r);
        const point q = sdf_detail::toF(c);
        // The distances are computed in float: allow for their rounding.
        const double e = r + 1e-5 * (1.0 + double(meshkernel::len(q)));
        const double b = base(q);
        const double planeLo = b - e, planeHi = b + e;
        const double d = double(distance.getUnsignedDistanceFrom(q));
        const double ed = e + 1e-5 * d;
        // Neither the surface nor the curtain crosses the box: one side throughout,
        // the distance within ed of the centre's.
        if (!(d > ed) || nearCurtain(q, float(ed))) return SDF_Range{planeLo, SDF_Range::all().hi};
        const double s = inside(q) ? -1.0 : 1.0;
        return SDF_Range{std::max(s * d - ed, planeLo), std::max(s * d + ed, planeHi)};
    });
}

bool SDF_ParitySolid::nearCurtain(const point& q, float reach) const
{
    if (!borderTree) return false;
    const float h = meshkernel::dot(q, direction);
    std::vector<const float*> near;
    borderTree->find_n_closest_to_pt(near, q - direction * h, reach + borderStep);
    for (const float* b : near) {
        const size_t i = size_t((b - &border[0][0]) / 3);
        if (-h + reach >= borderHeight[i]) return true;
    }
    return false;
}

Mesh* archScanSurface(const Mesh* scan)
{
    auto* m = new Mesh(const_cast<Mesh*>(scan), false, false);
    meshkernel::keepLargerCluster(m);
    {
        meshkernel::HoleFiller holes(m);
        const int outer = meshkernel::outerBorderLoop(holes, m);
        std::vector<bool> gaps(size_t(std::max(holes.getHolesNumber(), 0)), false);
        bool any = false;
        for (int i = 0; i < holes.getHolesNumber(); ++i)
            if (i != outer && holes.getHoleSize(i) <= kLargestScanGap) any = gaps[size_t(i)] = true;
        if (any) holes.fillByHoleSelection(gaps, true, true);
    }
    m->normals.clear();
    m->need_normals(true);
    m->need_adjacentfaces(true);
    return m;
}

SDF_ArchKeepOut::SDF_ArchKeepOut(const Mesh* scan, const point& rays, float offset)
    : SDF_ArchKeepOut(std::unique_ptr<Mesh>(archScanSurface(scan)), rays, offset)
{
}

SDF_ArchKeepOut::SDF_ArchKeepOut(std::unique_ptr<Mesh> scanSurface, const point& rays, float offset)
    : surface(std::move(scanSurface)), direction(rays)
{
    // The surface has its normals and adjacency: the structures below only read
    // it, the ray tracer's while the others are built.
    runTogether([&] { distance = std::make_unique<meshkernel::meshDistance>(surface.get()); },
                [&] { tracer = std::make_unique<meshkernel::rtEmbree>(surface.get()); });
    grow = double(offset);
    meshkernel::box extent;
    for (const point& v : surface->vertices) extent += v;
    domain = sdf_detail::rectFromBox(extent, 1.1 + double(std::max(offset, 0.0f)));
    top = std::max(1.0, 1.0 - double(offset));
}

SDF_ArchKeepOut::~SDF_ArchKeepOut() = default;

double SDF_ArchKeepOut::nearValue(const point& q, int& hint) const
{
    const double d = double(distance->getSignedDistanceFrom(q, hint));
    if (!(std::fabs(d) < 1.0)) return 1.0;
    return std::clamp(d - grow, -1.0, top);
}

double SDF_ArchKeepOut::eval(const dvec3& p) const
{
    if (isOutside(p)) return 1.0;
    const point q = sdf_detail::toF(p);
    int hint = -1;
    const double v = nearValue(q, hint);
    return v != 1.0 ? v : side(q);
}

void SDF_ArchKeepOut::evalMany(const dvec3& lo, const dvec3& hi, const dvec3* p, size_t n, double* out) const
{
    // Near the surface the signed distance to it (its nearest point, whichever
    // vertex is nearest: the scan's triangles are uneven, and a distance taken
    // along the normal of the nearest vertex misses the nearest face there).
    int hint = -1;
    for (size_t k = 0; k < n; ++k) out[k] = isOutside(p[k]) ? 1.0 : nearValue(sdf_detail::toF(p[k]), hint);
    // The points farther than a millimetre; when no surface point lies in the
    // box, one ray tells them all.
    int boxSide = 0;
    for (size_t k = 0; k < n; ++k) {
        if (out[k] != 1.0 || isOutside(p[k])) continue;
        if (boxSide == 0) {
            dvec3 c;
            double r;
            sdf_detail::boxCentre(lo, hi, c, r);
            const point q = sdf_detail::toF(c);
            boxSide = !distance->isWithin(q, floatAtMost(r + 1e-4 * (1.0 + double(meshkernel::len(q))))) ? int(side(q))
                                                                                                        : 2;
        }
        out[k] = boxSide == 2 ? side(sdf_detail::toF(p[k])) : double(boxSide);
    }
}

SDF_Range SDF_ArchKeepOut::evalBounds(const dvec3& lo, const dvec3& hi) const
{
    return boundsInDomain(lo, hi, 1.0, [this](const dvec3& l, const dvec3& h) {
        dvec3 c;
        double r;
        sdf_detail::boxCentre(l, h, c, r);
        const point q = sdf_detail::toF(c);
        // Every point of the box farther than a millimetre from the surface (so
        // from every vertex): no near answer in it and no surface crossing it,
        // one side throughout.
        if (!distance->isWithin(q, floatAtMost(r + 1.0 + 1e-4 * (1.0 + double(meshkernel::len(q))))))
            return SDF_Range::point(side(q));
        return SDF_Range{-1.0, top};
    });
}
