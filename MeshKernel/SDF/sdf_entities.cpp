// Node base, registry, analytic primitives, combinators and modifiers.
#include "sdf_entities.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Mesh.h"

using meshkernel::Box3d;
using meshkernel::dvec3;
using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::xform;
using namespace sdf_detail;

// ===================================================================== helpers

SDF_Range& SDF_Range::include(double v)
{
    // A NaN v changes nothing: its comparisons fail, and std::min and std::max then return their
    // first argument.
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    return *this;
}

SDF_Range& SDF_Range::include(const SDF_Range& r)
{
    lo = std::min(lo, r.lo);
    hi = std::max(hi, r.hi);
    return *this;
}

namespace sdf_detail {

// An invalid box counts as the single point at the origin, so the result is then a cube of side 2m
// around it. For -1 to 1 on an axis and m = 0.1 the origin is -1.1 and the size 2.2.
SDF_Rect3 rectFromBox(const meshkernel::Box<3, float>& b, double m)
{
    SDF_Rect3 r;
    for (int a = 0; a < 3; ++a) {
        const double lo = b.valid ? double(b.min[a]) : 0.0;
        const double hi = b.valid ? double(b.max[a]) : 0.0;
        r.origin[a] = lo - m;
        r.size[a] = hi - lo + 2.0 * m;
    }
    return r;
}

// r is half the diagonal, the farthest any point of the box lies from c; lipschitzBounds depends
// on that. A box of 2 x 4 x 4 has half sides 1, 2, 2 and so r = 3.
void boxCentre(const dvec3& lo, const dvec3& hi, dvec3& c, double& r)
{
    double s = 0.0;
    for (int a = 0; a < 3; ++a) {
        c[a] = 0.5 * (lo[a] + hi[a]);
        const double h = 0.5 * (hi[a] - lo[a]);
        s += h * h;
    }
    r = std::sqrt(s);
}

// On each axis e is the gap to the box, 0 when q lies within it, and f the distance to the farther
// face. For a box from 1 to 3 and q at 0 they are 1 and 3. Summed over the axes they give the
// nearest point and the farthest corner.
void boxDistances(const dvec3& lo, const dvec3& hi, const dvec3& q, double& dmin, double& dmax)
{
    double smin = 0.0, smax = 0.0;
    for (int a = 0; a < 3; ++a) {
        const double e = std::max({lo[a] - q[a], q[a] - hi[a], 0.0});
        smin += e * e;
        const double f = std::max(std::fabs(q[a] - lo[a]), std::fabs(q[a] - hi[a]));
        smax += f * f;
    }
    dmin = std::sqrt(smin);
    dmax = std::sqrt(smax);
}

// Needs at least one point, since p[0] starts both corners.
void pointsBox(const dvec3* p, size_t n, dvec3& lo, dvec3& hi)
{
    // Kept in locals: the compiler cannot tell that lo and hi are not among p.
    double x0 = p[0][0], y0 = p[0][1], z0 = p[0][2], x1 = x0, y1 = y0, z1 = z0;
    for (size_t i = 1; i < n; ++i) {
        const double x = p[i][0], y = p[i][1], z = p[i][2];
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        z0 = std::min(z0, z);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
        z1 = std::max(z1, z);
    }
    lo = dvec3(x0, y0, z0);
    hi = dvec3(x1, y1, z1);
}

// Evaluates the node at the m points of p chosen by idx. Values come out packed: out[j] belongs to
// p[idx[j]], and the caller puts them back in place. The node gets the tight box of just these
// points, which sharpens its own culling. Afterwards gathered still holds the points, and
// unionMany and differenceMany take their box from it.
void evalAt(const SDF_Base& node, const dvec3* p, const int* idx, size_t m, dvec3* gathered, double* out)
{
    // pointsBox reads the first point, so an empty selection must stop here.
    if (m == 0) return;
    for (size_t j = 0; j < m; ++j) gathered[j] = p[idx[j]];
    dvec3 lo, hi;
    pointsBox(gathered, m, lo, hi);
    node.evalMany(lo, hi, gathered, m, out);
}

bool knownValue(const SDF_Range& r, double& v)
{
    // A single non-zero value: the node answers it everywhere in the box (zero is
    // left out, as bounds do not tell +0 from -0).
    if (!(r.lo == r.hi) || r.lo == 0.0) return false;
    // Callers may use this value in place of evaluating the node, so the bounds must be exact here
    // and not merely close.
    v = r.lo;
    return true;
}

namespace {

// Values one node gave in an open scope, its points in increasing (x, y, z) order.
struct KeptValues {
    // Keyed by address, so a node must not be changed while a scope that keeps its values is open.
    const SDF_Base* node = nullptr;
    std::vector<dvec3> points;
    std::vector<double> values;
};

// The values kept on one thread (entries beyond `used` are spare storage).
struct ValueStore {
    // Closing a scope only sets used to 0, so the vectors inside keep their memory for the next
    // one. depth counts the open scopes on this thread.
    std::vector<KeptValues> kept;
    size_t used = 0;
    int depth = 0;

    KeptValues* find(const SDF_Base* node)
    {
        for (size_t i = 0; i < used; ++i)
            if (kept[i].node == node) return &kept[i];
        return nullptr;
    }
};

// One store per thread: values are shared without locks, and a scope opened on one thread does
// nothing for the others.
thread_local ValueStore tlValues;

// Orders by x, then y, then z. +0 and -0 rank as equal, and a NaN is before nothing.
inline bool lexLess(const dvec3& a, const dvec3& b)
{
    if (a[0] != b[0]) return a[0] < b[0];
    if (a[1] != b[1]) return a[1] < b[1];
    return a[2] < b[2];
}

// Compares bits, so +0 and -0 are different points here although lexLess ranks them equal; a kept
// value is reused only for exactly the same input.
inline bool samePoint(const dvec3& a, const dvec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Strict order: a repeated point makes it false, while an empty list or a single point passes.
bool increasing(const dvec3* p, size_t n)
{
    for (size_t i = 1; i < n; ++i)
        if (!lexLess(p[i - 1], p[i])) return false;
    return true;
}

// out[i] := node's value at p[i], taken from the values kept under an open
// SDF_SharedValues where it has them, otherwise from compute(q, m, o) (m <= n
// points q, values into o), which then are kept.
template <class Compute>
void sharedValues(const SDF_Base& node, const dvec3* p, size_t n, double* out, const Compute& compute)
{
    // With no scope open the call goes straight to compute, so evaluation outside a scope costs
    // only this test.
    ValueStore& store = tlValues;
    if (store.depth == 0 || n == 0) {
        compute(p, n, out);
        return;
    }
    KeptValues* kept = store.find(&node);
    if (!kept) {
        compute(p, n, out);
        // Only lists in strictly increasing order are kept, because the later lookup walks them in
        // that order. Other lists are evaluated and not remembered.
        if (!increasing(p, n)) return;
        if (store.used == store.kept.size()) store.kept.emplace_back();
        // The entry is taken after compute has run, because the children evaluated there may add
        // entries of their own. Slots left from an earlier scope are refilled before the list
        // grows.
        KeptValues& k = store.kept[store.used++];
        k.node = &node;
        k.points.assign(p, p + n);
        k.values.assign(out, out + n);
        return;
    }
    // Points that all follow the kept ones (the next chunk of a parent that
    // works in chunks): evaluated and kept after them.
    if (lexLess(kept->points.back(), p[0]) && increasing(p, n)) {
        compute(p, n, out);
        kept->points.insert(kept->points.end(), p, p + n);
        kept->values.insert(kept->values.end(), out, out + n);
        return;
    }
    // Walk the kept points beside the asked ones; the others are evaluated in
    // chunks.
    int miss[kChunk];
    dvec3 buf[kChunk];
    double vals[kChunk];
    size_t j = 0, nm = 0;
    auto flush = [&] {
        compute(buf, nm, vals);
        for (size_t t = 0; t < nm; ++t) out[miss[t]] = vals[t];
        nm = 0;
    };
    for (size_t i = 0; i < n; ++i) {
        while (j < kept->points.size() && lexLess(kept->points[j], p[i])) ++j;
        if (j < kept->points.size() && samePoint(kept->points[j], p[i])) {
            out[i] = kept->values[j];
            continue;
        }
        miss[nm] = int(i);
        buf[nm++] = p[i];
        // The buffers hold kChunk points, so they are emptied as soon as they are full.
        if (nm == kChunk) flush();
    }
    if (nm) flush();
}

}  // namespace

}  // namespace sdf_detail

// The post-increment makes only the first scope on a thread the outermost one. Scopes nested in it
// share its values and leave them in place when they close.
SDF_SharedValues::SDF_SharedValues() : outermost(tlValues.depth++ == 0)
{
    if (outermost) tlValues.used = 0;
}

SDF_SharedValues::~SDF_SharedValues()
{
    --tlValues.depth;
    // Forgetting the values here means that a node later created at the same address cannot
    // receive them.
    if (outermost) tlValues.used = 0;
}

namespace {

// Interval of a function with Lipschitz constant L over the box, from its value
// at the centre.
template <class F>
SDF_Range lipschitzBounds(const dvec3& lo, const dvec3& hi, double L, F f)
{
    // No point of the box is farther than r from the centre, so the value there differs from v by
    // at most L * r. With v = 2, L = 1 and r = 0.5 the interval is 1.5 to 2.5. A value or L that
    // is not finite proves nothing, so the whole line is returned.
    dvec3 c;
    double r;
    boxCentre(lo, hi, c, r);
    const double v = f(c);
    if (!std::isfinite(v) || !std::isfinite(L)) return SDF_Range::all();
    return {v - L * r, v + L * r};
}

// Signed distance to a box centred at the origin with half sides h. Outside, the positive excesses
// add up as a vector; inside, the largest (negative) excess gives the nearest face. With h = (1,
// 1, 1), the point (4, 5, 0) has excesses 3, 4, -1 and distance 5, while (0.5, 0, 0) gives -0.5.
double boxDistance(const dvec3& q, const dvec3& h)
{
    double outside = 0.0, inside = -std::numeric_limits<double>::infinity();
    for (int a = 0; a < 3; ++a) {
        const double d = std::fabs(q[a]) - h[a];
        const double e = std::max(d, 0.0);
        outside += e * e;
        inside = std::max(inside, d);
    }
    return std::sqrt(outside) + std::min(inside, 0.0);
}

// Point mapped by a 4x4 column-major transform with the projective divide.
dvec3 mapPoint(const meshkernel::XForm<double>& M, const dvec3& p)
{
    const double w = M[3] * p[0] + M[7] * p[1] + M[11] * p[2] + M[15];
    return dvec3((M[0] * p[0] + M[4] * p[1] + M[8] * p[2] + M[12]) / w,
                 (M[1] * p[0] + M[5] * p[1] + M[9] * p[2] + M[13]) / w,
                 (M[2] * p[0] + M[6] * p[1] + M[10] * p[2] + M[14]) / w);
}

// Exact comparison on purpose: with this last row w is exactly 1 and mapPoint is linear plus a
// shift.
bool isAffine(const meshkernel::XForm<double>& M) { return M[3] == 0.0 && M[7] == 0.0 && M[11] == 0.0 && M[15] == 1.0; }

// Upper bound of the largest stretch of the linear part of an affine transform
// (exact for rotations); infinity for a projective one.
double stretchBound(const meshkernel::XForm<double>& M)
{
    // With a projective divide the stretch varies from place to place, so no constant is given and
    // lipschitzBounds answers the whole line.
    if (!isAffine(M)) return std::numeric_limits<double>::infinity();
    double ata[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0.0;
            // Dot product of columns i and j, which makes ata the product of the transposed linear
            // part with itself.
            for (int k = 0; k < 3; ++k) s += M[i * 4 + k] * M[j * 4 + k];
            ata[i][j] = s;
        }
    double rowMax = 0.0;
    for (int i = 0; i < 3; ++i) rowMax = std::max(rowMax, std::fabs(ata[i][0]) + std::fabs(ata[i][1]) + std::fabs(ata[i][2]));
    // The largest row sum of ata is at least its largest eigenvalue, which is the square of the
    // largest stretch. A uniform scale by 2 has 4 on the diagonal, row sums of 4 and a result of
    // 2. The tiny factor covers rounding, so the bound does not end up too small.
    return std::sqrt(rowMax) * (1.0 + 1e-12);
}

// Domain of a box [lo, hi] placed by xf: the box of its eight mapped corners.
SDF_Rect3 mappedBoxDomain(const dvec3& lo, const dvec3& hi, const xform& xf)
{
    Box3d b;
    for (int c = 0; c < 8; ++c) {
        // The three bits of c choose low or high on each axis: c = 5 takes high x, low y and high
        // z.
        const dvec3 p((c & 1) ? hi[0] : lo[0], (c & 2) ? hi[1] : lo[1], (c & 4) ? hi[2] : lo[2]);
        b += mapPoint(xf, p);
    }
    SDF_Rect3 r;
    r.origin = b.min;
    r.size = b.max - b.min;
    return r;
}

// Box of the image of [lo, hi] under M; false when the image is not bounded by
// the images of the corners (the projective divide changes sign inside).
bool mappedBox(const meshkernel::XForm<double>& M, const dvec3& lo, const dvec3& hi, dvec3& olo, dvec3& ohi)
{
    for (int c = 0; c < 8; ++c) {
        const dvec3 p((c & 1) ? hi[0] : lo[0], (c & 2) ? hi[1] : lo[1], (c & 4) ? hi[2] : lo[2]);
        const double w = M[3] * p[0] + M[7] * p[1] + M[11] * p[2] + M[15];
        // w is linear in p, so if it is positive at all eight corners it is positive throughout
        // the box, and the image lies within the box of the mapped corners. The negated test also
        // catches NaN. On a false return olo and ohi may be partly written and must not be used.
        if (!(w > 0.0)) return false;
        const dvec3 q = mapPoint(M, p);
        for (int a = 0; a < 3; ++a) {
            if (!std::isfinite(q[a])) return false;
            olo[a] = c == 0 ? q[a] : std::min(olo[a], q[a]);
            ohi[a] = c == 0 ? q[a] : std::max(ohi[a], q[a]);
        }
    }
    return true;
}

// A NaN x fails both comparisons and is returned as it is.
double clampd(double x, double lo, double hi) { return x < lo ? lo : (x > hi ? hi : x); }

// Exact distance to the capped cylinder a-b of radius r (ba = b - a, baba = ba.ba > 0).
double cappedCylinder(const dvec3& p, const dvec3& a, const dvec3& ba, double baba, double r)
{
    // Works on lengths multiplied by baba, which saves normalising the axis. x is the radial
    // excess over r and y the excess beyond the nearer cap, scaled by the axis length only, so y2
    // takes one more factor baba to match x2.
    const dvec3 pa = p - a;
    const double paba = meshkernel::dot(pa, ba);
    const double x = meshkernel::len(pa * baba - ba * paba) - r * baba;
    const double y = std::fabs(paba - baba * 0.5) - baba * 0.5;
    const double x2 = x * x;
    const double y2 = y * y * baba;
    // Inside both limits the smaller square gives the nearer surface, with a minus sign; outside
    // only the positive excesses count. For ba = (0, 0, 2), r = 1 and p = (3, 0, 1) from a at the
    // origin, x is 12 - 4 = 8 and y is -2, so the result is 8 / 4 = 2.
    const double d = std::max(x, y) < 0.0 ? -std::min(x2, y2) : (x > 0.0 ? x2 : 0.0) + (y > 0.0 ? y2 : 0.0);
    const double s = d > 0.0 ? 1.0 : (d < 0.0 ? -1.0 : 0.0);
    return s * std::sqrt(std::fabs(d)) / baba;
}

}  // namespace

// ===================================================================== base

SDF_Base::SDF_Base() : domain{dvec3(0, 0, 0), dvec3(0, 0, 0)} {}
SDF_Base::~SDF_Base() = default;

// The default is a positive constant, the same 1.0 that the shapes below answer outside their
// domain.
double SDF_Base::eval(const dvec3&) const { return 1.0; }
SDF_Rect3 SDF_Base::getDomain() const { return domain; }
void SDF_Base::setDomain(const dvec3& origin, const dvec3& size) { domain = {origin, size}; }
// The whole line is a correct bound for any function, so a node that does not override this is
// simply never culled.
SDF_Range SDF_Base::evalBounds(const dvec3&, const dvec3&) const { return SDF_Range::all(); }

// The plain path ignores the box. Overrides must give the same values as eval, since callers mix
// the two.
void SDF_Base::evalMany(const dvec3&, const dvec3&, const dvec3* p, size_t n, double* out) const
{
    for (size_t i = 0; i < n; ++i) out[i] = eval(p[i]);
}

// The faces belong to the domain. A NaN coordinate fails both comparisons and so counts as not
// outside.
bool SDF_Base::isOutside(const dvec3& p) const
{
    for (int a = 0; a < 3; ++a)
        if (p[a] < domain.origin[a] || p[a] > domain.origin[a] + domain.size[a]) return true;
    return false;
}

void SDF_Base::setDomainAs(const SDF_Rect3& r) { domain = r; }

// Both boxes enter by their two corners, so even a domain of zero size counts as a point. The
// combinators therefore start from the first child's domain and not from their own default, which
// would pull in the origin.
void SDF_Base::domainUnionWith(const SDF_Rect3& r)
{
    Box3d b;
    b += domain.origin;
    b += domain.origin + domain.size;
    b += r.origin;
    b += r.origin + r.size;
    domain.origin = b.min;
    domain.size = b.max - b.min;
}

// Boxes that do not overlap give a negative size; isOutside is then true everywhere, as each
// coordinate is below the start or beyond the end.
void SDF_Base::domainIntersectionWith(const SDF_Rect3& r)
{
    for (int a = 0; a < 3; ++a) {
        const double o = std::max(domain.origin[a], r.origin[a]);
        const double e = std::min(domain.origin[a] + domain.size[a], r.origin[a] + r.size[a]);
        domain.origin[a] = o;
        domain.size[a] = e - o;
    }
}

void SDF_Base::domainEnlarge(double m)
{
    for (int a = 0; a < 3; ++a) {
        // Moving the origin by m needs 2m more size to push the far side out by m as well.
        domain.origin[a] -= m;
        domain.size[a] += 2.0 * m;
    }
}

// ===================================================================== registry

SDFGarbageCollector::SDFGarbageCollector() = default;

SDFGarbageCollector::~SDFGarbageCollector()
{
    // Logged before clean, while the list still has its nodes.
    dump();
    clean();
}

void SDFGarbageCollector::append(const SDF_Base* n)
{
    // A node listed twice would be deleted twice, so a repeated append does nothing.
    if (std::find(nodes.begin(), nodes.end(), n) == nodes.end()) nodes.push_back(n);
}

// Takes the node off the list without deleting it, which leaves its release to the caller. An
// unknown node is ignored.
void SDFGarbageCollector::remove(const SDF_Base* n)
{
    const auto it = std::find(nodes.begin(), nodes.end(), n);
    if (it != nodes.end()) nodes.erase(it);
}

void SDFGarbageCollector::clean()
{
    // The registry owns what it lists: the nodes must come from new, and one deleted elsewhere
    // must be removed first. Clearing the list afterwards lets clean run again, as the destructor
    // does.
    for (const SDF_Base* n : nodes) delete n;
    nodes.clear();
}

void SDFGarbageCollector::dump() const { Mesh::dprintf("SDFGarbageCollector size %d\n", int(nodes.size())); }

// ===================================================================== box helpers

meshkernel::Box<3, float> capsuleBounds(const point& a, const point& b, float r)
{
    meshkernel::Box<3, float> box;
    for (int i = 0; i < 3; ++i) {
        // Box of the two balls of radius r around the ends. It also holds the flat-ended cylinder
        // on the same axis, whose end discs lie in those balls.
        box.min[i] = std::min(a[i] - r, b[i] - r);
        box.max[i] = std::max(a[i] + r, b[i] + r);
    }
    box.valid = true;
    return box;
}

meshkernel::Box<3, float> ConeAABB(const point& a, const point& b, float ra, float rb)
{
    meshkernel::Box<3, float> box;
    for (int i = 0; i < 3; ++i) {
        // Each end uses its own radius, so the box follows the wider end without widening the
        // narrow one.
        box.min[i] = std::min(a[i] - ra, b[i] - rb);
        box.max[i] = std::max(a[i] + ra, b[i] + rb);
    }
    box.valid = true;
    return box;
}

// ===================================================================== primitives

SDF_Sphere_Unit::SDF_Sphere_Unit() { domain = {dvec3(-1.1, -1.1, -1.1), dvec3(2.2, 2.2, 2.2)}; }
SDF_Sphere_Unit::~SDF_Sphere_Unit() = default;

double SDF_Sphere_Unit::eval(const dvec3& p) const
{
    // Values jump to 1.0 beyond the domain, so the field is a distance only inside it. The 1.0
    // passed to boundsInDomain in evalBounds is this same constant, and the two must stay equal.
    if (isOutside(p)) return 1.0;
    return meshkernel::len(p) - 1.0;
}

SDF_Range SDF_Sphere_Unit::evalBounds(const dvec3& lo, const dvec3& hi) const
{
    return boundsInDomain(lo, hi, 1.0, [](const dvec3& l, const dvec3& h) {
        double dmin, dmax;
        // Exact and not just an estimate: the value depends on the distance to the origin alone.
        // For a box from 0 to 1 on each axis that distance runs from 0 to 1.732, so the values run
        // from -1 to 0.732.
        boxDistances(l, h, dvec3(0, 0, 0), dmin, dmax);
        return SDF_Range{dmin - 1.0, dmax - 1.0};
    });
}

SDF_Sphere::SDF_Sphere(const point& c, float r) : centre(toD(c)), radius(r)
{
    // The margin of 0.1 leaves a thin shell of true positive distances around the surface before
    // the domain ends, so the sign change lies well inside.
    const double m = radius + 0.1;
    domain = {centre - dvec3(m, m, m), dvec3(2 * m, 2 * m, 2 * m)};
}
SDF_Sphere::~SDF_Sphere() = default;

double SDF_Sphere::eval(const dvec3& p) const
{
    if (isOutside(p)) return 1.0;
    return meshkernel::len(p - centre) - radius;
}

SDF_Range SDF_Sphere::evalBounds(const dvec3& lo, const dvec3& hi) const
{
    return boundsInDomain(lo, hi, 1.0, [this](const dvec3& l, const dvec3& h) {
        double dmin, dmax;
        boxDistances(l, h, centre, dmin, dmax);
        return SDF_Range{dmin - radius, dmax - radius};
    });
}

SDF_Box::SDF_Box(const point& c, const point& size) : centre(toD(c)), half(toD(size) * 0.5)
{
    // size is the full side length, so the margin of 0.1 enters it twice.
    domain = {centre - half - dvec3(0.1, 0.1, 0.1), toD(size) + dvec3(0.2, 0.2, 0.2)};
}
SDF_Box::~SDF_Box() = default;

double SDF_Box::eval(const dvec3& p) const
{
    if (isOutside(p)) return 1.0;
    return boxDistance(p - centre, half);
}

SDF_Range SDF_Box::evalBounds(const dvec3& lo, const dvec3& hi) const
{
    return boundsInDomain(lo, hi, 1.0, [this](const dvec3& l, const dvec3& h) {
        // Moving a point by some length changes its distance to the box by no more than that
        // length, hence the constant 1.
        return lipschitzBounds(l, h, 1.0, [this](const dvec3& q) { return boxDistance(q - centre, half); });
    });
}

SDF_Box_Oriented::SDF_Box_Oriented(const point& c, const point& size, const xform& xf)
    : centre(toD(c)), half(toD(size) * 0.5), toLocal(meshkernel::invert_xform(xf))
{
    // The box is built around c in its own frame and then placed by xf; eval goes back with the
    // inverse. The margin is added in the box's frame, so a scaling xf scales it too.
    const dvec3 m(0.1, 0.1, 0.1);
    domain = mappedBoxDomain(centre - half - m, centre + half + m, xf);
    // Values are distances in the box's frame. If xf doubles all lengths, toLocal halves them, a
    // step of 1 in space changes the value by at most 0.5, and evalBounds needs that constant.
    lipschitz = stretchBound(toLocal);
}
SDF_Box_Oriented::~SDF_Box_Oriented() = default;

double SDF_Box_Oriented::eval(const dvec3& p) const
{
    if (isOutside(p)) return 1.0;
    return boxDistance(mapPoint(toLocal, p) - centre, half);
}

SDF_Range SDF_Box_Oriented::evalBounds(const dvec3& lo, const dvec3& hi) const
{
    return boundsInDomain(lo, hi, 1.0, [this](const dvec3& l, const dvec3& h) {
        return lipschitzBounds(l, h, lipschitz,
                               [this](const dvec3& q) { return boxDistance(mapPoint(toLocal, q) - centre, half); });
    });
}

SDF_Box_rounded::SDF_Box_rounded(const point& c, const point& size, float r)
    : radius(r), centre(toD(c)), inner(toD(size) * 0.5 - dvec3(r, r, r))
{
    // The rounding does not change the outer size: inner is smaller by r on each side and eval
    // gives r back. With size 2 and r = 0.2 the inner half side is 0.8 and the faces stay at 1.
    // inner is non-negative only for r up to half the shortest side.
    domain = {centre - toD(size) * 0.5 - dvec3(0.1, 0.1, 0.1), toD(size) + dvec3(0.2, 0.2, 0.2)};
}
SDF_Box_rounded::~SDF_Box_rounded() = default;

double SDF_Box_rounded::eval(const dvec3& p) const
{
    if (isOutside(p)) return 1.0;
    return boxDistance(p - centre, inner) - radius;
}

SDF_Range SDF_Box_rounded::evalBounds(const dvec3& lo, const dvec3& hi) const
{
    return boundsInDomain(lo, hi, 1.0, [this](const dvec3& l, const dvec3& h) {
        // Subtracting a constant does not change how fast the value varies, so the constant of the
        // plain box still holds.
        return lipschitzBounds(l, h, 1.0, [this](const dvec3& q) { return boxDistance(q - centre, inner) - radius; });
    });
}

SDF_Box_rounded_Oriented::SDF_Box_rounded_Oriented(const point& c, const point& size, float r, const xform& xf)
    : radius(r), centre(toD(c)), inner(toD(size) * 0.5 - dvec3(r, r, r)), toLocal(meshkernel::invert_xform(xf))
{
    // The domain is taken from the full half size, not from inner, because the surface reaches
    // that far.
    const dvec3 half = toD(size) * 0.5, m(0.1, 0.1, 0.1);
    domain = mappedBoxDomain(centre - half - m, centre + half + m, xf);
    lipschitz = stretchBound(toLocal);
}
SDF_Box_rounded_Oriented::~SDF_Box_rounded_Oriented() = default;

double SDF_Box_rounded_Oriented::eval(const dvec3& p) const
{
    if (isOutside(p)) return 1.0;
    // The radius is subtracted in the box's own frame, so the rounding is scaled by xf together
    // with the box.
    return boxDistance(mapPoint(toLocal, p) - centre, inner) - radius;
}

SDF_Range SDF_Box_rounded_Oriented::evalBounds(const dvec3& lo, const dvec3& hi) const
{
    return boundsInDomain(lo, hi, 1.0, [this](const dvec3& l, const dvec3& h) {
        return lipschitzBounds(l, h, lipschitz, [this](const dvec3& q) {
            return boxDistance(mapPoint(toLocal, q) - centre, inner) - radius;
        });
    });
}

SDF_Capsule::SDF_Capsule(const point& pa, const point& pb, float r)
    : a(toD(pa)), b(toD(pb)), radius(r), ba(b - a), baba(meshkernel::dot(ba, ba))
{
    domain = rectFromBox(capsuleBounds(pa, pb, r), 0.1);
}
SDF_Capsule::~SDF_Capsule() = default;

double SDF_Capsule::eval(const dvec3& p) const
{
    if (isOutside(p)) return 1.0;
    // h is the place of the nearest axis point, 0 at a and 1 at b. With a at the origin, b = (2,
    // 0, 0), radius 0.5 and p = (2.5, 0, 0), the quotient 5 / 4 is cut to 1, the distance to b is
    // 0.5 and the value is 0.
    const dvec3 pa = p - a;
    // Coincident ends: the sphere around them.
    const double h = baba > 0.0 ? clampd(meshkernel::dot(pa, ba) / baba, 0.0, 1.0) : 0.0;
    return meshkernel::len(pa - ba * h) - radius;
}

SDF_Range SDF_Capsule::evalBounds(const dvec3& lo, const dvec3& hi) const
{
    return boundsInDomain(lo, hi, 1.0, [this](const dvec3& l, const dvec3& h) {
        return lipschitzBounds(l, h, 1.0, [this](const dvec3& q) { return eval(q); });
    });
}

SDF_Cylinder::SDF_Cylinder(const point& pa, const point& pb, float r)
    : a(toD(pa)), b(toD(pb)), radius(r), ba(b - a), baba(meshkernel::dot(ba, ba))
{
    // The capsule's box is a little long for flat ends but surely encloses them.
    domain = rectFromBox(capsuleBounds(pa, pb, r), 0.1);
}
SDF_Cylinder::~SDF_Cylinder() = default;

double SDF_Cylinder::eval(const dvec3& p) const
{
    if (isOutside(p)) return 1.0;
    // Coincident ends leave no axis to divide by, so the shape becomes a ball around a.
    if (!(baba > 0.0)) return meshkernel::len(p - a) - radius;
    return cappedCylinder(p, a, ba, baba, radius);
}

SDF_Range SDF_Cylinder::evalBounds(const dvec3& lo, const dvec3& hi) const
{
    return boundsInDomain(lo, hi, 1.0, [this](const dvec3& l, const dvec3& h) {
        return lipschitzBounds(l, h, 1.0, [this](const dvec3& q) { return eval(q); });
    });
}

SDF_Cylinder_Rounded::SDF_Cylinder_Rounded(const point& pa, const point& pb, float r, float rimRadius)
    : core(double(r) - double(rimRadius)), rim(rimRadius)
{
    // d points from b to a, so the two shifts below move both ends inward by rim. A cylinder of
    // length 2 and radius 1 with rim 0.2 becomes a core of length 1.6 and radius 0.8; subtracting
    // rim in eval brings back the full size with rounded edges.
    dvec3 d = toD(pa) - toD(pb);
    meshkernel::normalize(d);
    a = toD(pa) - d * rim;
    b = toD(pb) + d * rim;
    ba = b - a;
    baba = meshkernel::dot(ba, ba);
    // Uses the ends and radius as given, not the shortened core, since the finished surface
    // reaches them.
    domain = rectFromBox(capsuleBounds(pa, pb, r), 0.1);
}
SDF_Cylinder_Rounded::~SDF_Cylinder_Rounded() = default;

double SDF_Cylinder_Rounded::eval(const dvec3& p) const
{
    if (isOutside(p)) return 1.0;
    if (!(baba > 0.0)) return meshkernel::len(p - a) - core - rim;
    return cappedCylinder(p, a, ba, baba, core) - rim;
}

SDF_Range SDF_Cylinder_Rounded::evalBounds(const dvec3& lo, const dvec3& hi) const
{
    return boundsInDomain(lo, hi, 1.0, [this](const dvec3& l, const dvec3& h) {
        return lipschitzBounds(l, h, 1.0, [this](const dvec3& q) { return eval(q); });
    });
}

SDF_Cone::SDF_Cone(const point& pa, const point& pb, float ra_, float rb_)
    : a(toD(pa)), b(toD(pb)), ra(ra_), rb(rb_), ba(b - a), rba(rb - ra), baba(meshkernel::dot(ba, ba))
{
    domain = rectFromBox(ConeAABB(pa, pb, ra_, rb_), 0.1);
}
SDF_Cone::~SDF_Cone() = default;

double SDF_Cone::eval(const dvec3& p) const
{
    if (isOutside(p)) return 1.0;
    // Without an axis the cone becomes a ball with the larger of the two radii.
    if (!(baba > 0.0)) return meshkernel::len(p - a) - std::max(ra, rb);
    const dvec3 pa = p - a;
    const double papa = meshkernel::dot(pa, pa);
    const double paba = meshkernel::dot(pa, ba) / baba;
    // x is the distance from the axis and paba the position along it, 0 at a and 1 at b. Rounding
    // can make the difference slightly negative for points on the axis, so it is cut at 0 before
    // the root.
    const double x = std::sqrt(std::max(papa - paba * paba * baba, 0.0));
    // cax and cay measure to the nearer end disc. Axial values are fractions of the axis length,
    // which is why their squares are multiplied by baba below.
    const double cax = std::max(0.0, x - (paba < 0.5 ? ra : rb));
    const double cay = std::fabs(paba - 0.5) - 0.5;
    const double k = rba * rba + baba;
    // f is the nearest place on the slanted side, from the ring at a (0) to the ring at b (1).
    const double f = clampd((rba * (x - ra) + paba * baba) / k, 0.0, 1.0);
    const double cbx = x - ra - f * rba;
    const double cby = paba - f;
    // Inside means nearer to the axis than the side and between the end discs. With both radii 1,
    // an axis of length 2 and p at its middle, the squares to disc and side are both 1, so the
    // value is -1.
    const double s = (cbx < 0.0 && cay < 0.0) ? -1.0 : 1.0;
    return s * std::sqrt(std::min(cax * cax + cay * cay * baba, cbx * cbx + cby * cby * baba));
}

SDF_Range SDF_Cone::evalBounds(const dvec3& lo, const dvec3& hi) const
{
    return boundsInDomain(lo, hi, 1.0, [this](const dvec3& l, const dvec3& h) {
        return lipschitzBounds(l, h, 1.0, [this](const dvec3& q) { return eval(q); });
    });
}

// ===================================================================== combinators

namespace {

// Smooth minimum of the running value d and a child's value e (k > 0).
inline double smoothUnion(double d, double e, double k)
{
    // h falls from 1 for equal values to 0 when they are k or more apart, where the plain minimum
    // is left. With k = 0.4, the values 1 and 1 give 0.9, while 1 and 1.2 give h = 0.5 and 0.975.
    const double h = std::max(k - std::fabs(e - d), 0.0) / k;
    return std::min(d, e) - h * h * k * 0.25;
}

// Smooth maximum of a and b (k > 0): a * (1 - h) + b * h + k h (1 - h).
inline double smoothMax(double a, double b, double k)
{
    // h is 0 when a exceeds b by k or more, and 1 in the opposite case, so the larger value then
    // stands alone. For a = b = 1 and k = 0.4 the last term adds its most, k / 4, giving 1.1.
    const double h = clampd(0.5 - 0.5 * (a - b) / k, 0.0, 1.0);
    return a * (1.0 - h) + b * h + k * h * (1.0 - h);
}

// Smooth difference of the base's value db and the cut's value dc (k > 0).
inline double smoothDifference(double db, double dc, double k)
{
    // The same blend as smoothMax applied to db and -dc, the mirrored cut.
    const double h = clampd(0.5 - 0.5 * (dc + db) / k, 0.0, 1.0);
    return db * (1.0 - h) + (-dc) * h + k * h * (1.0 - h);
}

// smoothUnion at interval ends, which may be infinite.
inline double smoothUnionBound(double d, double e, double k)
{
    // Also avoids a division by zero, as kd is 0 when there is no blending.
    if (!(k > 0.0)) return std::min(d, e);
    // Infinities of the same sign would turn e - d into NaN in smoothUnion. For equal finite
    // values h is 1 there, so the result is the same.
    if (d == e) return d - k * 0.25;  // also for two equal infinities
    return smoothUnion(d, e, k);
}

// A NaN on one side yields the other value: a NaN d is tested for, and a NaN e loses because
// std::min then returns its first argument. nanMax works the same way.
inline double nanMin(double d, double e) { return std::isnan(d) ? e : std::min(d, e); }
inline double nanMax(double d, double e) { return std::isnan(d) ? e : std::max(d, e); }

}  // namespace

SDF_union::SDF_union() = default;

// Children are held by address and not copied, so they must outlive the node.
SDF_union::SDF_union(const SDF_Base& a, const SDF_Base& b) : children{&a, &b} { updateDomain(); }

SDF_union::SDF_union(const std::vector<const SDF_Base*>& list) : children(list) { updateDomain(); }

SDF_union::~SDF_union() = default;

void SDF_union::addSDF(SDF_Base& n)
{
    children.push_back(&n);
    // Rebuilt from all children, which also picks up domains that changed since the last call.
    // Between calls such changes are not followed.
    updateDomain();
}

void SDF_union::updateDomain()
{
    if (children.empty()) return;
    domain = children[0]->getDomain();
    for (size_t i = 1; i < children.size(); ++i) domainUnionWith(children[i]->getDomain());
}

double SDF_union::eval(const dvec3& p) const
{
    if (isOutside(p) || children.empty()) return 1.0;
    double d = children[0]->eval(p);
    // The running value is combined in child order with nanMin, so one child that yields NaN does
    // not spoil the union.
    for (size_t i = 1; i < children.size(); ++i) d = nanMin(d, children[i]->eval(p));
    return d;
}

void SDF_union::unionMany(const dvec3&, const dvec3&, const dvec3* p, size_t n, double* out, double kd) const
{
    if (children.empty()) {
        std::fill(out, out + n, 1.0);
        return;
    }
    // Three levels of numbering: idx leads from a point inside the domain to its place in the
    // chunk, d is packed in the order of idx, and sub picks places in d.
    int idx[kChunk], sub[kChunk];
    dvec3 buf[kChunk];
    double d[kChunk], e[kChunk];
    for (size_t c0 = 0; c0 < n; c0 += kChunk) {
        const size_t m = std::min(kChunk, n - c0);
        const dvec3* P = p + c0;
        double* O = out + c0;
        size_t in = 0;
        for (size_t j = 0; j < m; ++j) {
            if (isOutside(P[j]))
                O[j] = 1.0;
            else
                idx[in++] = int(j);
        }
        if (in == 0) continue;
        // The first child is evaluated at every inside point, as there is no running value yet to
        // compare its bounds with.
        evalAt(*children[0], P, idx, in, buf, d);
        dvec3 blo, bhi;
        // Taken now because the evalAt calls for later children overwrite buf. The box still holds
        // for them, since they see a subset of these points.
        pointsBox(buf, in, blo, bhi);
        for (size_t c = 1; c < children.size(); ++c) {
            // A point whose running value lies at least k below everything the
            // child may give there keeps its value (the child's term vanishes);
            // the others evaluate the child.
            const SDF_Range b = children[c]->evalBounds(blo, bhi);
            size_t ns = 0;
            for (size_t j = 0; j < in; ++j) {
                // With kd = 0.4, a lower bound of 1.5 and a running value of 1.0 differ by 0.5, so
                // the child is skipped and smoothUnion would have returned 1.0 anyway. A NaN
                // running value fails the test and is evaluated.
                const bool keeps = kd > 0.0 ? b.lo - d[j] >= kd : b.lo >= d[j];
                if (!keeps) sub[ns++] = int(j);
            }
            if (ns == 0) continue;
            double known;
            // A child with one value over the whole box needs no evaluation, only the blending
            // below.
            if (knownValue(b, known)) {
                for (size_t s = 0; s < ns; ++s) e[s] = known;
            } else {
                int at[kChunk];
                // sub counts within the inside points, so idx leads back to the place in the chunk
                // that evalAt expects.
                for (size_t s = 0; s < ns; ++s) at[s] = idx[sub[s]];
                evalAt(*children[c], P, at, ns, buf, e);
            }
            for (size_t s = 0; s < ns; ++s) {
                double& v = d[sub[s]];
                v = kd > 0.0 ? smoothUnion(v, e[s], kd) : nanMin(v, e[s]);
            }
        }
        for (size_t j = 0; j < in; ++j) O[idx[j]] = d[j];
    }
}

void SDF_union::evalMany(const dvec3& lo, const dvec3& hi, const dvec3* p, size_t n, double* out) const
{
    // The box handed in serves no purpose in unionMany, which derives tighter ones per chunk.
    sharedValues(*this, p, n, out, [&](const dvec3* q, size_t m, double* o) { unionMany(lo, hi, q, m, o, 0.0); });
}

SDF_Range SDF_union::evalBounds(const dvec3& lo, const dvec3& hi) const
{
    if (children.empty()) return SDF_Range::point(1.0);
    return boundsInDomain(lo, hi, 1.0, [this](const dvec3& l, const dvec3& h) {
        SDF_Range r = children[0]->evalBounds(l, h);
        for (size_t i = 1; i < children.size(); ++i) {
            const SDF_Range c = children[i]->evalBounds(l, h);
            // The minimum of two values lies between the minima of their lower and upper ends: 1
            // to 3 and 2 to 2.5 give 1 to 2.5.
            r = {std::min(r.lo, c.lo), std::min(r.hi, c.hi)};
        }
        return r;
    });
}

SDF_union_rounded::SDF_union_rounded(float k_) : k(k_) {}
SDF_union_rounded::SDF_union_rounded(const SDF_Base& a, const SDF_Base& b, float k_) : SDF_union(a, b), k(k_) {}
SDF_union_rounded::SDF_union_rounded(const std::vector<const SDF_Base*>& list, float k_) : SDF_union(list), k(k_) {}
SDF_union_rounded::~SDF_union_rounded() = default;

void SDF_union_rounded::addSDF(SDF_Base& n)
{
    // The blend can reach beyond the child's box, so the margin comes before the union reads the
    // domain. It is written into n itself, so other users of n see it too; the constructors leave
    // their children's domains alone.
    n.domainEnlarge(k);
    SDF_union::addSDF(n);
}

double SDF_union_rounded::eval(const dvec3& p) const
{
    if (isOutside(p) || children.empty()) return 1.0;
    const double kd = k;
    double d = children[0]->eval(p);
    // The smooth minimum depends on the order in which values are folded, so unionMany goes
    // through the children in this same order.
    for (size_t i = 1; i < children.size(); ++i) {
        const double e = children[i]->eval(p);
        d = kd > 0.0 ? smoothUnion(d, e, kd) : nanMin(d, e);
    }
    return d;
}

void SDF_union_rounded::evalMany(const dvec3& lo, const dvec3& hi, const dvec3* p, size_t n, double* out) const
{
    // A zero, negative or NaN k becomes 0 and selects the sharp minimum, matching the test in
    // eval.
    const double kd = k > 0.0f ? double(k) : 0.0;
    sharedValues(*this, p, n, out, [&](const dvec3* q, size_t m, double* o) { unionMany(lo, hi, q, m, o, kd); });
}

SDF_Range SDF_union_rounded::evalBounds(const dvec3& lo, const dvec3& hi) const
{
    if (children.empty()) return SDF_Range::point(1.0);
    const double blend = k > 0.0f ? double(k) * 0.25 : 0.0;
    return boundsInDomain(lo, hi, 1.0, [this, blend](const dvec3& l, const dvec3& h) {
        // The smooth minimum rises with each of its two values: the values at
        // the ends of the running interval and the child's bound it.
        SDF_Range r = children[0]->evalBounds(l, h);
        // blend is k / 4, the most one smooth step can lower a value, so this gives k back.
        const double kd = 4.0 * blend;
        for (size_t i = 1; i < children.size(); ++i) {
            const SDF_Range c = children[i]->evalBounds(l, h);
            r = {smoothUnionBound(r.lo, c.lo, kd), smoothUnionBound(r.hi, c.hi, kd)};
        }
        return r;
    });
}

// Cutting only removes material, so the base's domain is enough.
SDF_difference::SDF_difference(const SDF_Base& b, const SDF_Base& c) : base(&b), cut(&c) { domain = b.getDomain(); }
SDF_difference::~SDF_difference() = default;

double SDF_difference::eval(const dvec3& p) const
{
    const double dc = cut->eval(p);
    const double db = base->eval(p);
    // No domain test here: outside, the base's own answer applies. evalMany passes false for
    // domainTest to match.
    return std::max(db, -dc);
}

namespace {

// The cut's value is needed only where its mirror -cut may exceed the base's
// value (db >= -cut.lo keeps db); kd > 0 gives the smooth difference, where the
// cut drops out once dc + db >= kd (h = 0, the base's value alone). Points
// outside the node's domain answer 1.0 when `domainTest` is set.
void differenceMany(const SDF_Base& self, const SDF_Base& base, const SDF_Base& cut, bool domainTest, double kd,
                    const dvec3* p, size_t n, double* out)
{
    int idx[kChunk], sub[kChunk];
    dvec3 buf[kChunk];
    double db[kChunk], dc[kChunk];
    for (size_t c0 = 0; c0 < n; c0 += kChunk) {
        const size_t m = std::min(kChunk, n - c0);
        const dvec3* P = p + c0;
        double* O = out + c0;
        size_t in = 0;
        for (size_t j = 0; j < m; ++j) {
            if (domainTest && self.isOutside(P[j]))
                O[j] = 1.0;
            else
                idx[in++] = int(j);
        }
        if (in == 0) continue;
        // The base comes first because its values decide where the cut is needed at all; this also
        // leaves the points in buf for the box below.
        evalAt(base, P, idx, in, buf, db);
        dvec3 blo, bhi;
        pointsBox(buf, in, blo, bhi);
        const SDF_Range c = cut.evalBounds(blo, bhi);
        size_t ns = 0;
        for (size_t j = 0; j < in; ++j) {
            const bool baseAlone = kd > 0.0 ? c.lo + db[j] >= kd : db[j] >= -c.lo;
            // With h = 0 the smooth formula still ends by adding +0, which turns -0 into +0.
            // Adding 0.0 here does the same, so the shortcut and the formula agree to the last
            // bit.
            if (baseAlone)
                O[idx[j]] = kd > 0.0 ? db[j] + 0.0 : db[j];
            else
                sub[ns++] = int(j);
        }
        if (ns == 0) continue;
        double known;
        if (knownValue(c, known)) {
            for (size_t s = 0; s < ns; ++s) dc[s] = known;
        } else {
            int at[kChunk];
            for (size_t s = 0; s < ns; ++s) at[s] = idx[sub[s]];
            evalAt(cut, P, at, ns, buf, dc);
        }
        for (size_t s = 0; s < ns; ++s) {
            const double b = db[sub[s]], v = dc[s];
            // sub leads to the packed base value, and idx from there to the place in the chunk.
            O[idx[sub[s]]] = kd > 0.0 ? smoothDifference(b, v, kd) : std::max(b, -v);
        }
    }
}

}  // namespace

void SDF_difference::evalMany(const dvec3&, const dvec3&, const dvec3* p, size_t n, double* out) const
{
    sharedValues(*this, p, n, out,
                 [&](const dvec3* q, size_t m, double* o) { differenceMany(*this, *base, *cut, false, 0.0, q, m, o); });
}

SDF_Range SDF_difference::evalBounds(const dvec3& lo, const dvec3& hi) const
{
    const SDF_Range b = base->evalBounds(lo, hi);
    // Outside the base the cut can only raise the value: skip its bounds (often
    // the costly part) and give up the upper bound.
    if (b.lo > 0.0) return {b.lo, std::numeric_limits<double>::infinity()};
    const SDF_Range c = cut->evalBounds(lo, hi);
    // Negating the cut swaps its ends: -1 to 2 becomes -2 to 1. With a base from -3 to -0.5 the
    // result runs from -2 to 1.
    return {std::max(b.lo, -c.hi), std::max(b.hi, -c.lo)};
}

SDF_difference_rounded::SDF_difference_rounded(const SDF_Base& b, const SDF_Base& c, float k_)
    : SDF_difference(b, c), k(k_)
{
}
SDF_difference_rounded::~SDF_difference_rounded() = default;

double SDF_difference_rounded::eval(const dvec3& p) const
{
    // Unlike the sharp difference, this one answers 1.0 outside its domain, which is why evalMany
    // sets domainTest.
    if (isOutside(p)) return 1.0;
    const double dc = cut->eval(p);
    const double db = base->eval(p);
    if (!(k > 0.0f)) return std::max(db, -dc);
    return smoothDifference(db, dc, k);
}

void SDF_difference_rounded::evalMany(const dvec3&, const dvec3&, const dvec3* p, size_t n, double* out) const
{
    const double kd = k > 0.0f ? double(k) : 0.0;
    sharedValues(*this, p, n, out,
                 [&](const dvec3* q, size_t m, double* o) { differenceMany(*this, *base, *cut, true, kd, q, m, o); });
}

SDF_Range SDF_difference_rounded::evalBounds(const dvec3& lo, const dvec3& hi) const
{
    const double blend = k > 0.0f ? double(k) * 0.25 : 0.0;
    return boundsInDomain(lo, hi, 1.0, [this, blend](const dvec3& l, const dvec3& h) {
        const SDF_Range b = base->evalBounds(l, h);
        // The smooth maximum is never below the base's value either, so the early answer holds
        // here too.
        if (b.lo > 0.0) return SDF_Range{b.lo, std::numeric_limits<double>::infinity()};
        const SDF_Range c = cut->evalBounds(l, h);
        const double kd = 4.0 * blend;
        if (b.lo >= -c.lo + kd) return b;                         // the base alone
        if (-c.hi >= b.hi + kd) return SDF_Range{-c.hi, -c.lo};  // the cut's mirror alone
        // Where both may take part, the smooth maximum exceeds the sharp one by at most k / 4 and
        // never falls below it, so only the upper end gets the blend.
        return SDF_Range{std::max(b.lo, -c.hi), std::max(b.hi, -c.lo) + blend};
    });
}

SDF_intersection::SDF_intersection() = default;
SDF_intersection::SDF_intersection(const SDF_Base& a, const SDF_Base& b) : children{&a, &b} { updateDomain(); }
SDF_intersection::SDF_intersection(const std::vector<const SDF_Base*>& list) : children(list) { updateDomain(); }
SDF_intersection::~SDF_intersection() = default;

void SDF_intersection::addSDF(SDF_Base& n)
{
    children.push_back(&n);
    updateDomain();
}

void SDF_intersection::updateDomain()
{
    if (children.empty()) return;
    domain = children[0]->getDomain();
    // With children whose domains do not meet, the size turns negative and eval answers 1.0
    // everywhere.
    for (size_t i = 1; i < children.size(); ++i) domainIntersectionWith(children[i]->getDomain());
}

double SDF_intersection::eval(const dvec3& p) const
{
    if (isOutside(p) || children.empty()) return 1.0;
    double d = children[0]->eval(p);
    // nanMax skips a NaN from one child, so the others still decide.
    for (size_t i = 1; i < children.size(); ++i) d = nanMax(d, children[i]->eval(p));
    return d;
}

SDF_Range SDF_intersection::evalBounds(const dvec3& lo, const dvec3& hi) const
{
    if (children.empty()) return SDF_Range::point(1.0);
    return boundsInDomain(lo, hi, 1.0, [this](const dvec3& l, const dvec3& h) {
        SDF_Range r = children[0]->evalBounds(l, h);
        for (size_t i = 1; i < children.size(); ++i) {
            const SDF_Range c = children[i]->evalBounds(l, h);
            // The larger of two values is bounded by the larger of their lower ends and the larger
            // of their upper ends.
            r = {std::max(r.lo, c.lo), std::max(r.hi, c.hi)};
        }
        return r;
    });
}

SDF_intersection_rounded::SDF_intersection_rounded(float k_) : k(k_) {}
SDF_intersection_rounded::SDF_intersection_rounded(const SDF_Base& a, const SDF_Base& b, float k_)
    : SDF_intersection(a, b), k(k_)
{
}
SDF_intersection_rounded::SDF_intersection_rounded(const std::vector<const SDF_Base*>& list, float k_)
    : SDF_intersection(list), k(k_)
{
}
SDF_intersection_rounded::~SDF_intersection_rounded() = default;

double SDF_intersection_rounded::eval(const dvec3& p) const
{
    if (isOutside(p) || children.empty()) return 1.0;
    const double kd = k;
    double d = children[0]->eval(p);
    for (size_t i = 1; i < children.size(); ++i) {
        const double e = children[i]->eval(p);
        // The child's value goes in first and the running one second; evalBounds folds the
        // children in the same order.
        d = kd > 0.0 ? smoothMax(e, d, kd) : nanMax(d, e);
    }
    return d;
}

SDF_Range SDF_intersection_rounded::evalBounds(const dvec3& lo, const dvec3& hi) const
{
    if (children.empty()) return SDF_Range::point(1.0);
    const double blend = k > 0.0f ? double(k) * 0.25 : 0.0;
    return boundsInDomain(lo, hi, 1.0, [this, blend](const dvec3& l, const dvec3& h) {
        SDF_Range r = children[0]->evalBounds(l, h);
        const double kd = 4.0 * blend;
        for (size_t i = 1; i < children.size(); ++i) {
            const SDF_Range c = children[i]->evalBounds(l, h);
            if (c.hi <= r.lo - kd) continue;  // at least k below: the value stays
            // The child lies at least k above the running interval, so it replaces the result and
            // no blend is added.
            if (c.lo >= r.hi + kd) {
                r = c;
                continue;
            }
            // Each step that may blend raises the upper end by k / 4, so the interval widens with
            // the number of overlapping children.
            r = {std::max(r.lo, c.lo), std::max(r.hi, c.hi) + blend};
        }
        return r;
    });
}

SDF_transform::SDF_transform(const SDF_Base& c, const xform& xf) : child(&c), toChild(meshkernel::invert_xform(xf))
{
    // The domain goes forward through xf, while points to be evaluated come back through its
    // inverse.
    const SDF_Rect3 d = c.getDomain();
    domain = mappedBoxDomain(d.origin, d.origin + d.size, xf);
}
SDF_transform::~SDF_transform() = default;

double SDF_transform::eval(const dvec3& p) const
{
    if (isOutside(p)) return 1.0;
    // The child's value is passed on without rescaling, so under a scaling transform it is a
    // distance in the child's units. The domain box of a rotated child also covers space outside
    // the child's own domain, where the child gives its own answer.
    return child->eval(mapPoint(toChild, p));
}

SDF_Range SDF_transform::evalBounds(const dvec3& lo, const dvec3& hi) const
{
    return boundsInDomain(lo, hi, 1.0, [this](const dvec3& l, const dvec3& h) {
        dvec3 clo, chi;
        // A box that cannot be mapped reliably gets the whole line, which prevents culling but
        // never gives a wrong bound.
        if (!mappedBox(toChild, l, h, clo, chi)) return SDF_Range::all();
        return child->evalBounds(clo, chi);
    });
}

SDF_Round::SDF_Round(const SDF_Base& c, float r) : child(&c), radius(r)
{
    domain = c.getDomain();
    domainEnlarge(radius);
}
SDF_Round::~SDF_Round() = default;

double SDF_Round::eval(const dvec3& p) const
{
    if (isOutside(p)) return 1.0;
    return child->eval(p) - radius;
}

void SDF_Round::evalMany(const dvec3&, const dvec3&, const dvec3* p, size_t n, double* out) const
{
    int idx[kChunk];
    dvec3 buf[kChunk];
    double v[kChunk];
    for (size_t c0 = 0; c0 < n; c0 += kChunk) {
        const size_t m = std::min(kChunk, n - c0);
        size_t in = 0;
        for (size_t j = 0; j < m; ++j) {
            if (isOutside(p[c0 + j]))
                out[c0 + j] = 1.0;
            else
                idx[in++] = int(j);
        }
        // evalAt returns at once when no point of the chunk is inside, and the loop below then has
        // nothing to write.
        evalAt(*child, p + c0, idx, in, buf, v);
        for (size_t j = 0; j < in; ++j) out[c0 + size_t(idx[j])] = v[j] - radius;
    }
}

SDF_Range SDF_Round::evalBounds(const dvec3& lo, const dvec3& hi) const
{
    return boundsInDomain(lo, hi, 1.0, [this](const dvec3& l, const dvec3& h) {
        const SDF_Range c = child->evalBounds(l, h);
        // Subtracting a constant moves both ends alike: 0.2 to 0.6 with radius 0.1 becomes 0.1 to
        // 0.5.
        return SDF_Range{c.lo - radius, c.hi - radius};
    });
}

SDF_LocalAdd::SDF_LocalAdd(SDF_Base& c, const point& ctr, float r, float h)
    : child(&c), centre(toD(ctr)), radius(r), height(h)
{
    const double m = std::max(height, radius) + 0.1;
    // The child's own domain is widened, not a copy, so that a child with a domain test answers
    // its formula around centre and not 1.0. This must come before the domain is read back on the
    // next line.
    child->domainUnionWith({centre - dvec3(m, m, m), dvec3(2 * m, 2 * m, 2 * m)});
    domain = child->getDomain();
}
SDF_LocalAdd::~SDF_LocalAdd() = default;

double SDF_LocalAdd::eval(const dvec3& p) const
{
    if (isOutside(p)) return 1.0;
    // s makes a smooth step in the squared distance: the added term is about 0.993 of height at
    // centre, exactly half where the squared distance is half of radius squared, and about 0.007
    // of height at radius. A positive height raises the value and moves the surface inward; a
    // negative one moves it outward.
    const double s = std::exp(10.0 * (meshkernel::dist2(p, centre) / (radius * radius) - 0.5));
    return child->eval(p) + height / (1.0 + s);
}

SDF_Range SDF_LocalAdd::evalBounds(const dvec3& lo, const dvec3& hi) const
{
    return boundsInDomain(lo, hi, 1.0, [this](const dvec3& l, const dvec3& h) {
        const SDF_Range c = child->evalBounds(l, h);
        double dmin, dmax;
        boxDistances(l, h, centre, dmin, dmax);
        const double r2 = radius * radius;
        // The added term changes in one direction with distance, so its extremes over the box lie
        // at the nearest and farthest distances.
        const double b0 = height / (1.0 + std::exp(10.0 * (dmin * dmin / r2 - 0.5)));
        const double b1 = height / (1.0 + std::exp(10.0 * (dmax * dmax / r2 - 0.5)));
        // A zero radius with centre inside the box gives 0 / 0 here, so no interval can be stated.
        if (!std::isfinite(b0) || !std::isfinite(b1)) return SDF_Range::all();
        // For a positive height b0 is the larger one, for a negative height b1, so the ends are
        // sorted before they are added to the child's.
        return SDF_Range{c.lo + std::min(b0, b1), c.hi + std::max(b0, b1)};
    });
}
