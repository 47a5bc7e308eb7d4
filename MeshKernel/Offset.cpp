/*
 * Turns a triangle mesh into the surface at a chosen signed distance from it. Construction copies
 * positions and faces; eval wraps a distance query on that copy in a field that is zero on the
 * wanted surface and hands it to marching cubes. evalWithResolution first derives the step count
 * from the box of the source mesh itself, so the source must still exist then, while eval reads
 * only the copy.
 */
#include "Offset.h"

#include <algorithm>
#include <cmath>

#include "Mesh.h"
#include "SDF/sdf_entities.h"
#include "SDF/sdf_render.h"
#include "meshDistance.h"

namespace meshkernel {

namespace {

// Signed distance to the snapshot minus the offset level; far outside beyond
// the sampled box.
class OffsetField : public SDF_Base {
public:
    // Keeps a reference to dist, so the distance object must outlive the field.
    OffsetField(const meshDistance& dist, double level, const dvec3& lo, const dvec3& hi) : dist(dist), level(level)
    {
        setDomain(lo, hi - lo);
    }
    double eval(const dvec3& p) const override
    {
        if (isOutside(p)) return 1.0;
        return double(dist.getSignedDistanceFrom(point(float(p[0]), float(p[1]), float(p[2])))) - level;
    }
    // A distance changes by no more than the length moved, so the value at the centre widened by r
    // bounds the box; the small extra term absorbs float rounding. With v = 3, r = 0.5 and the
    // centre at the origin, e is 0.50004 and the range stays above zero.
    SDF_Range evalBounds(const dvec3& lo, const dvec3& hi) const override
    {
        return boundsInDomain(lo, hi, 1.0, [this](const dvec3& l, const dvec3& h) {
            dvec3 c;
            double r;
            sdf_detail::boxCentre(l, h, c, r);
            const double v = eval(c);
            if (!std::isfinite(v)) return SDF_Range::all();
            const double e = r + 1e-5 * (1.0 + std::fabs(v) + len(c));
            return SDF_Range{v - e, v + e};
        });
    }

private:
    const meshDistance& dist;
    double level;
};

}  // namespace

struct Offset::Impl {
    Mesh* mesh = nullptr;  // the source, not owned
    Mesh snapshot;         // its positions and faces at construction
    bool ready = false;
};

Offset::Offset(Mesh* mesh) : impl(new Impl)
{
    impl->mesh = mesh;
    if (!mesh) return;
    impl->snapshot.vertices = mesh->vertices;
    impl->snapshot.faces = mesh->faces;
    impl->ready = true;
}

Offset::Offset(const Offset& other) : impl(new Impl)
{
    if (!other.impl) return;
    impl->mesh = other.impl->mesh;
    impl->snapshot.vertices = other.impl->snapshot.vertices;
    impl->snapshot.faces = other.impl->snapshot.faces;
    impl->ready = other.impl->ready;
}

Offset& Offset::operator=(const Offset& other)
{
    // The copy is complete before the move assignment releases the old Impl.
    if (this != &other) *this = Offset(other);
    return *this;
}

Offset::Offset(Offset&& other) noexcept = default;
Offset& Offset::operator=(Offset&& other) noexcept = default;
Offset::~Offset() = default;

Mesh* Offset::eval(float isolevel, int s) const
{
    if (!impl || !impl->mesh || !impl->ready || s < 1 || impl->snapshot.vertices.empty()) return nullptr;
    const std::vector<point>& V = impl->snapshot.vertices;
    dvec3 lo(V[0][0], V[0][1], V[0][2]), hi = lo;
    for (const point& v : V)
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], double(v[a]));
            hi[a] = std::max(hi[a], double(v[a]));
        }
    const double grow = isolevel;
    double largest = 0.0;
    for (int a = 0; a < 3; ++a) {
        lo[a] -= grow;
        hi[a] += grow;
        largest = std::max(largest, hi[a] - lo[a]);
    }
    if (!(largest > 0.0)) return nullptr;
    // A mesh box 10 wide grows to 12 at isolevel 1; with s = 24, h is 0.5 and the padded box is 13
    // wide.
    const double h = largest / s;
    // One more sample beyond the box at each end.
    for (int a = 0; a < 3; ++a) {
        lo[a] -= h;
        hi[a] += h;
    }
    const meshDistance dist(&impl->snapshot);
    const OffsetField field(dist, isolevel, lo, hi);
    SDF_Render render;
    Mesh* out = render.march_cube(field, dvec3(h, h, h), 0.0);
    if (out) out->need_normals(true);
    return out;
}

// An extent of 10 with cellSize 0.5 gives s = 20, which eval spreads over the grown box: at
// isolevel 1 the step is 12 / 20 = 0.6. A cellSize above the extent truncates s to 0 and gives
// null.
Mesh* Offset::evalWithResolution(float isolevel, float cellSize) const
{
    if (!impl || !impl->mesh || !impl->ready || !(cellSize > 0.0f)) return nullptr;
    Mesh* mesh = impl->mesh;
    mesh->need_bbox(false);
    const point ext = mesh->bbox.max - mesh->bbox.min;
    float extent = ext[0];
    if (ext[2] > ext[0] && ext[2] > ext[1])
        extent = ext[2];
    else if (ext[1] > ext[0])
        extent = ext[1];
    return eval(isolevel, int(extent / cellSize));
}

}  // namespace meshkernel
