// Nodes that follow sampled data: tubes along paths, distances and offset shells
// of meshes, and rounded rectangles swept along curves.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "KDtree.h"
#include "Mesh.h"
#include "MeshTransforms.h"
#include "meshDistance.h"
#include "sdf_entities.h"
#include "sdf_samples.h"
#include "specialtools.h"

using meshkernel::dvec3;
using meshkernel::KDtree;
using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::Vec2f;
using meshkernel::Vec3f;
using namespace sdf_detail;

namespace {

// Stands for "no point found" as a distance. The pair {kInf, -kInf} is the empty range the bounds
// functions start from, so that the first range included sets both ends.
constexpr double kInf = std::numeric_limits<double>::infinity();

// The first point sets both corners and marks the box valid, the later ones widen it. An empty
// list returns the box as constructed, without that mark.
meshkernel::Box<3, float> pointBox(const std::vector<point>& pts)
{
    meshkernel::Box<3, float> b;
    for (const point& p : pts) {
        if (!b.valid) {
            b.min = b.max = p;
            b.valid = true;
            continue;
        }
        for (int a = 0; a < 3; ++a) {
            b.min[a] = std::min(b.min[a], p[a]);
            b.max[a] = std::max(b.max[a], p[a]);
        }
    }
    return b;
}

// Index of a vertex returned as a pointer into the mesh's vertex array.
int vertexIndex(const Mesh* mesh, const point* v)
{
    if (!v || mesh->vertices.empty()) return -1;
    // The index comes from the position in the array, so v must point into mesh->vertices itself;
    // a pointer to a copy of the vertex cannot be resolved.
    const std::ptrdiff_t i = v - mesh->vertices.data();
    return (i >= 0 && size_t(i) < mesh->vertices.size()) ? int(i) : -1;
}

// Compares counts only: normals that match the vertex count are kept as they are, even if the
// vertices have moved since. Code that moves vertices has to renew them itself.
void ensureNormals(Mesh* mesh)
{
    if (mesh && !mesh->vertices.empty() && mesh->normals.size() != mesh->vertices.size()) mesh->need_normals();
}

// Nearest-point searches of one evalMany call: when the call has enough points,
// the tree's points that may answer them are gathered once (see
// KDtree::BoxNearest) and each search scans those; otherwise, or when too many
// may answer, each search asks the tree, starting from the previous answer.
// Either way the answer is the tree's.
class BatchNearest {
public:
    BatchNearest(const SDF_Base& node, const KDtree& tree, const dvec3* p, size_t n, float maxdist2)
        : tree(tree), maxdist2(maxdist2)
    {
        // Small batches leave `box` null, which sends every search of operator() to the tree.
        if (n < kMinPoints) return;
        float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
        bool any = false;
        for (size_t k = 0; k < n; ++k) {
            // The callers answer points outside the domain without a search; letting them into the
            // box would only widen it and bring in more candidates.
            if (node.isOutside(p[k])) continue;
            const point q = toF(p[k]);
            for (int a = 0; a < 3; ++a) {
                lo[a] = any ? std::min(lo[a], q[a]) : q[a];
                hi[a] = any ? std::max(hi[a], q[a]) : q[a];
            }
            any = true;
        }
        // One gatherer per tree (of the last few used on this thread), so that
        // each starts from its tree's previous box.
        thread_local std::array<std::pair<const KDtree*, KDtree::BoxNearest>, kKeptTrees> kept;
        // Slots are reused in turn: with 8 of them, the ninth tree met on a thread takes slot 8 %
        // 8 = 0.
        thread_local size_t next = 0;
        KDtree::BoxNearest* local = nullptr;
        for (auto& k : kept)
            if (k.first == &tree) local = &k.second;
        if (!local) {
            auto& k = kept[next++ % kKeptTrees];
            k.first = &tree;
            local = &k.second;
        }
        // The cap grows with the batch, as scanning pays off only while the list is short for the
        // work: 64 points allow 1024 candidates. `box` points into this thread's storage, so the
        // object must be used on the thread that built it, and not after another batch has
        // gathered for the same tree there.
        if (any && local->gather(tree, lo, hi, maxdist2, kCandidatesPerPoint * n)) box = local;
    }

    // Index of the tree's point nearest to q within the bound, or -1.
    int operator()(const point& q)
    {
        if (box) return box->closest(q.data());
        const int i = tree.closest_to_pt_idx(q.data(), maxdist2, hint, nullptr);
        // A miss keeps the earlier hint, which is still a usable start for the next point.
        if (i >= 0) hint = i;
        return i;
    }

private:
    static constexpr size_t kMinPoints = 8;
    static constexpr size_t kKeptTrees = 8;
    static constexpr size_t kCandidatesPerPoint = 16;
    const KDtree& tree;
    float maxdist2;
    const KDtree::BoxNearest* box = nullptr;
    int hint = -1;
};

}  // namespace

// ===================================================================== point-set helpers

namespace sdf_detail {

// KDtree::closest_to_pt_idx(q, maxdist2), started from the answer of this
// thread's last search of the same tree (the bounds of neighbouring boxes are
// asked one after the other). The answer does not depend on the start.
int nearestFromLast(const KDtree& tree, const point& q, float maxdist2)
{
    // A remembered answer, keyed by the tree's address; index -1 means there is no start yet.
    struct Last {
        const KDtree* tree = nullptr;
        int index = -1;
    };
    thread_local std::array<Last, 8> last;
    thread_local size_t next = 0;
    Last* l = nullptr;
    for (Last& e : last)
        if (e.tree == &tree) l = &e;
    if (!l) {
        // No slot belongs to this tree: take the next one in turn and clear its index, since an
        // index into another tree's points means nothing here.
        l = &last[next++ % last.size()];
        *l = Last{&tree, -1};
    }
    const int i = tree.closest_to_pt_idx(q.data(), maxdist2, l->index, nullptr);
    if (i >= 0) l->index = i;
    return i;
}

double nearestDistance(const KDtree& tree, const dvec3& c)
{
    const point q = toF(c);
    // The largest float as squared bound takes the place of the root radius, so any tree with
    // points gives an answer at ordinary distances.
    const int i = nearestFromLast(tree, q, std::numeric_limits<float>::max());
    if (i < 0) return kInf;
    // base holds three floats per point. The distance is measured again in double from the
    // unrounded c; the float search only chooses the point.
    const float* p = tree.base + 3 * size_t(i);
    return meshkernel::len(dvec3(p[0], p[1], p[2]) - c);
}

double nearestDistanceWithin(const KDtree& tree, const dvec3& c, double limit)
{
    const point q = toF(c);
    // The search runs from c rounded to float and measures float distances:
    // widen the limit by far more than both roundings.
    const double cmax = std::max({std::fabs(c[0]), std::fabs(c[1]), std::fabs(c[2])});
    // With limit 1 and a largest coordinate of 100 this gives (1 + 1.01e-4) * 1.00001, about
    // 1.00011. The result can therefore lie slightly above limit, and callers must compare it
    // rather than take any finite value as within the limit. The tree wants the bound squared.
    const double b = (limit + 1e-6 * (1.0 + cmax)) * (1.0 + 1e-5);
    const int i = nearestFromLast(tree, q, float(b * b));
    if (i < 0) return kInf;
    const float* p = tree.base + 3 * size_t(i);
    return meshkernel::len(dvec3(p[0], p[1], p[2]) - c);
}

NearestBounds nearestBounds(const KDtree& tree, const dvec3& c, double r)
{
    NearestBounds nb;
    // Every point of the box lies within r of c, and the distance to a point set changes at most
    // as fast as the query moves. With d = 3 and r = 1 the distances over the box stay in [2, 4];
    // a root radius of 3.5 then sets `none` but not `all`.
    const double d = nearestDistance(tree, c);
    if (!std::isfinite(d)) {
        nb.none = nb.all = true;
        return nb;
    }
    nb.lo = std::max(d - r, 0.0);
    nb.hi = d + r;
    // The default search finds points with a squared float distance below the
    // root radius squared; allow for rounding on both sides of that limit.
    const double reach = std::sqrt(double(tree.evalRadius()));
    const double slack = 1e-5 * (1.0 + reach + meshkernel::len(c));
    // The slack makes both flags err to the careful side: `none` is set a little early and `all` a
    // little late. Whenever `all` is set, `none` is set too.
    nb.none = nb.hi >= reach - slack;
    nb.all = nb.lo > reach + slack;
    return nb;
}

void nearestCandidates(const KDtree& tree, const std::vector<Vec3f>& points, const dvec3& c, double radius,
                       const dvec3& lo, const dvec3& hi, std::vector<int>& out)
{
    out.clear();
    std::vector<const float*> found;
    const point q = toF(c);
    // The radius is widened a little so that rounding c and the distances to float does not drop a
    // point on the rim.
    tree.find_n_closest_to_pt(found, q, float(radius * (1.0 + 1e-6) + 1e-5));
    const int n = int(points.size());
    // The difference of the two squared distances is linear in x, so if Pi is at least as near as
    // Pj anywhere in the box, it is so at a corner. Eight tests thus decide for the whole box.
    auto closerSomewhere = [&](int i, int j) {
        // Some corner x of the box with |x - Pi|^2 <= |x - Pj|^2 (a linear test).
        const dvec3 pi = toD(points[size_t(i)]), pj = toD(points[size_t(j)]);
        // Errs towards keeping: a needless candidate only widens the bounds, while a lost one
        // would make them wrong.
        const double slack = 1e-5 * (1.0 + meshkernel::len2(pi) + meshkernel::len2(pj));
        for (int k = 0; k < 8; ++k) {
            // The bits of k pick the corner: k = 5 gives (hi, lo, hi).
            const dvec3 x((k & 1) ? hi[0] : lo[0], (k & 2) ? hi[1] : lo[1], (k & 4) ? hi[2] : lo[2]);
            if (meshkernel::dist2(x, pi) <= meshkernel::dist2(x, pj) + slack) return true;
        }
        return false;
    };
    for (const float* f : found) {
        const int i = tree.getIndex(f);
        if (i < 0 || i >= n) continue;
        // Only the list neighbours i - 1 and i + 1 are compared, so the result may hold more
        // points than can really be nearest. The first and last points have one neighbour to pass.
        // Coincident neighbours are both kept, as equal distances pass the test.
        if (i > 0 && !closerSomewhere(i, i - 1)) continue;
        if (i + 1 < n && !closerSomewhere(i, i + 1)) continue;
        out.push_back(i);
    }
}

// ===================================================================== sampled path

SampledPath::SampledPath(const std::vector<point>& points)
    : path(points.begin(), points.end()), tree(new KDtree(path)), last(int(points.size()) - 1)
{
}

// The path owns its tree; copying is deleted so that two paths never free the same one.
SampledPath::~SampledPath() { delete tree; }

int SampledPath::nearest(const dvec3& p) const
{
    const point q = toF(p);
    return tree->getIndex(tree->closest_to_pt(q));
}

int SampledPath::nearest(const dvec3& p, int hint) const
{
    const point q = toF(p);
    // A bound of 0 asks for the tree's default limit, the root radius, as in the search without a
    // hint.
    return tree->closest_to_pt_idx(q, 0.0f, hint, nullptr);
}

// The tangent at an inner point runs from its previous to its next neighbour, and the cross
// product with that unit vector leaves the part of v across it. For the path (0,0,0), (1,0,0),
// (2,0,0) with i = 1 and p = (1.2, 3, 0) the result is 3: the 0.2 along the path does not count.
// At the ends the full length counts, which rounds them off. i must be a valid index.
double SampledPath::distance(int i, const dvec3& p) const
{
    const dvec3 v = toD(path[size_t(i)]) - p;
    if (i == 0 || i == last) return meshkernel::len(v);
    dvec3 dir = toD(path[size_t(i) + 1] - path[size_t(i) - 1]);
    meshkernel::normalize(dir);
    return meshkernel::len(meshkernel::cross(dir, v));
}

bool SampledPath::bounds(const dvec3& lo, const dvec3& hi, std::vector<SDF_Range>& ranges, NearestBounds& nb) const
{
    ranges.clear();
    dvec3 c;
    double r;
    boxCentre(lo, hi, c, r);
    nb = nearestBounds(*tree, c, r);
    // The ranges stay empty here; nb.none is set as well, and through it the callers still put in
    // the value of a miss.
    if (nb.all) return true;
    std::vector<int> cand;
    // The nearest point of any x in the box is at most nb.hi from x, and x is at most r from c.
    // With d = 3 and r = 1 the candidates lie within 4 + 1 = 5 of c.
    nearestCandidates(*tree, path, c, nb.hi + r, lo, hi, cand);
    // Past this count the caller falls back on a range built from nb alone, which is wider but
    // cheap.
    if (cand.size() > 256) return false;
    for (int i : cand) {
        // Distances to a fixed line or point change at most as fast as p moves.
        const double d = distance(i, c);
        ranges.push_back({std::max(d - r, 0.0), d + r});
    }
    return true;
}

}  // namespace sdf_detail

// ===================================================================== tubes

SDF_Tube::SDF_Tube(const std::vector<point>& pts, float r) : path(new SampledPath(pts)), radius(r)
{
    // The round ends reach r beyond the end points of the path; the pad leaves another 0.5 around
    // them.
    domain = rectFromBox(pointBox(pts), double(r) + 0.5);
}
SDF_Tube::~SDF_Tube() = default;

double SDF_Tube::eval(const dvec3& p) const
{
    if (isOutside(p)) return 1.0;
    const int i = path->nearest(p);
    // A search that finds nothing gives the same value as a point outside the domain, so
    // evalBounds has just one extra value to account for.
    if (i < 0) return 1.0;
    return path->distance(i, p) - radius;
}

void SDF_Tube::evalMany(const dvec3&, const dvec3&, const dvec3* p, size_t n, double* out) const
{
    // The bound 0 selects the root radius, the limit eval uses as well; a different one would make
    // batch and single evaluation disagree.
    BatchNearest nearest(*this, *path->tree, p, n, 0.0f);
    for (size_t k = 0; k < n; ++k) {
        if (isOutside(p[k])) {
            out[k] = 1.0;
            continue;
        }
        const int i = nearest(toF(p[k]));
        if (i < 0) {
            out[k] = 1.0;
            continue;
        }
        out[k] = path->distance(i, p[k]) - radius;
    }
}

SDF_Range SDF_Tube::evalBounds(const dvec3& lo, const dvec3& hi) const
{
    // The value handed to boundsInDomain must be the one eval returns outside the domain. The same
    // holds for the other nodes; it is 2.0 or radius + 1 in some of them.
    return boundsInDomain(lo, hi, 1.0, [this](const dvec3& l, const dvec3& h) {
        std::vector<SDF_Range> ranges;
        NearestBounds nb;
        SDF_Range out{kInf, -kInf};
        if (!path->bounds(l, h, ranges, nb)) {
            // Too many candidates: the tangent-line distance is at least 0 and at
            // most the distance to the nearest point.
            out = {-radius, nb.hi - radius};
        } else {
            for (const SDF_Range& rg : ranges) out.include(SDF_Range{rg.lo - radius, rg.hi - radius});
        }
        // Where a search may miss, eval can return 1.0, which the distance ranges need not
        // contain.
        if (nb.none) out.include(1.0);
        return out;
    });
}

SDF_TubeSolid::SDF_TubeSolid(const std::vector<point>& pts, float r1_, float r2_)
    : path(new SampledPath(pts)), r2(r2_), r1(r1_), switchDist((r1_ + r2_) / 2.0f)
{
    domain = rectFromBox(pointBox(pts), double(r1_) + 0.1);
}
SDF_TubeSolid::~SDF_TubeSolid() = default;

double SDF_TubeSolid::eval(const dvec3& p) const
{
    if (isOutside(p)) return 1.0;
    const int i = path->nearest(p);
    if (i < 0) return 1.0;
    const double d = path->distance(i, p);
    const float l = float(meshkernel::len(toD(path->path[size_t(i)]) - p));
    // The two branches form a wall between r2 and r1. With r1 = 2 and r2 = 1 the switch lies at
    // 1.5: at distance 1.8 the value is 1.8 - 2 = -0.2, at 1.2 it is 1 - 1.2 = -0.2, and at 0.5 it
    // is +0.5, in the hollow. The branch is chosen by the distance to the path point, the value
    // comes from the distance to the tangent line.
    return l > switchDist ? d - r1 : r2 - d;
}

SDF_Range SDF_TubeSolid::evalBounds(const dvec3& lo, const dvec3& hi) const
{
    return boundsInDomain(lo, hi, 1.0, [this](const dvec3& l, const dvec3& h) {
        std::vector<SDF_Range> ranges;
        NearestBounds nb;
        SDF_Range out{kInf, -kInf};
        // Too many candidates: one range covers them all, since the line distance lies between 0
        // and the distance to the nearest point.
        if (!path->bounds(l, h, ranges, nb)) ranges.assign(1, SDF_Range{0.0, nb.hi});
        for (const SDF_Range& rg : ranges) {
            // The box does not tell which side of switchDist its points fall on, so both branches
            // go in. The second one falls as the distance grows, hence its ends are swapped.
            out.include(SDF_Range{rg.lo - r1, rg.hi - r1});
            out.include(SDF_Range{r2 - rg.hi, r2 - rg.lo});
        }
        if (nb.none) out.include(1.0);
        return out;
    });
}

// ===================================================================== mesh distances

namespace {

// Float box of a mesh's vertices.
meshkernel::Box<3, float> vertexBox(const Mesh* mesh) { return pointBox(mesh->vertices); }

}  // namespace

SDF_Offset::SDF_Offset(Mesh* m, const KDtree* t, float off) : mesh(m), tree(t), offset(off)
{
    domain = rectFromBox(vertexBox(mesh), double(off) + 0.1);
}
SDF_Offset::~SDF_Offset() = default;

double SDF_Offset::eval(const dvec3& p) const
{
    if (isOutside(p)) return 1.0;
    const point q = toF(p);
    const float* v = tree->closest_to_pt(q);
    if (!v) return 1.0;
    // The distance is unsigned and goes to the nearest tree point, not to a face: the solid is the
    // union of balls of radius `offset` around those points, on both sides of the surface.
    return meshkernel::len(p - dvec3(v[0], v[1], v[2])) - offset;
}

SDF_Range SDF_Offset::evalBounds(const dvec3& lo, const dvec3& hi) const
{
    return boundsInDomain(lo, hi, 1.0, [this](const dvec3& l, const dvec3& h) {
        dvec3 c;
        double r;
        boxCentre(l, h, c, r);
        const NearestBounds nb = nearestBounds(*tree, c, r);
        if (nb.all) return SDF_Range::point(1.0);
        SDF_Range out{nb.lo - offset, nb.hi - offset};
        if (nb.none) out.include(1.0);
        return out;
    });
}

SDF_SurfDist::SDF_SurfDist(Mesh* m, const KDtree* t, float off) : mesh(m), tree(t), offset(off)
{
    // surfaceHeight reads one normal per vertex, so they must exist before the first evaluation.
    // This may change the mesh that was passed in.
    ensureNormals(mesh);
    domain = rectFromBox(vertexBox(mesh), double(off) + 0.1);
}
SDF_SurfDist::~SDF_SurfDist() = default;

namespace {

// Height of q above the surface point c found from vertex v (null: none).
double surfaceHeight(const Mesh* mesh, const point& q, const point& c, const point* v, float offset)
{
    const int i = vertexIndex(mesh, v);
    if (i < 0) return 1.0;
    const point& n = mesh->normals[size_t(i)];
    const float l = meshkernel::dot(q - c, n);
    // Rejects points more than 0.5 sideways from the vertex normal (0.25 is the square). With the
    // vertex and c at the origin and normal (0,0,1), q = (0.6, 0, 0.2) is 0.6 off and gives 1.0,
    // while q = (0.3, 0, 0.2) passes with height 0.2.
    if (meshkernel::len2(*v + n * l - q) > 0.25f) return 1.0;
    const float t = l - offset;
    // Deeper than 0.3 below the offset surface the value jumps to -1, so results lie in [-0.3,
    // ...) or are exactly -1. That jump rules out distance-based bounds in evalBounds.
    if (t < -0.3f) return -1.0;
    return t;
}

}  // namespace

double SDF_SurfDist::eval(const dvec3& p) const
{
    if (isOutside(p)) return 1.0;
    const point q = toF(p);
    point c;
    const point* v = meshkernel::closestPointOnMesh(mesh, tree, q, c, 1.0f);
    return surfaceHeight(mesh, q, c, v, offset);
}

void SDF_SurfDist::evalMany(const dvec3&, const dvec3&, const dvec3* p, size_t n, double* out) const
{
    if (!mesh || !tree) {
        for (size_t k = 0; k < n; ++k) out[k] = 1.0;
        return;
    }
    // The same limit as eval's search; 1 is its own square, so the radius is 1 as well.
    BatchNearest nearest(*this, *tree, p, n, 1.0f);
    for (size_t k = 0; k < n; ++k) {
        if (isOutside(p[k])) {
            out[k] = 1.0;
            continue;
        }
        const point q = toF(p[k]);
        const int i = nearest(q);
        point c;
        // The batch has already found the vertex; what remains is the surface point around it.
        const point* v = meshkernel::closestPointAroundVertex(mesh, i >= 0 ? tree->base + 3 * size_t(i) : nullptr, q, c);
        out[k] = surfaceHeight(mesh, q, c, v, offset);
    }
}

SDF_Range SDF_SurfDist::evalBounds(const dvec3& lo, const dvec3& hi) const
{
    return boundsInDomain(lo, hi, 1.0, [this](const dvec3& l, const dvec3& h) {
        dvec3 c;
        double r;
        boxCentre(l, h, c, r);
        // A value other than 1.0 needs a vertex within the search radius 1.
        if (nearestDistanceWithin(*tree, c, 1.0 + 1e-4 + r) - r > 1.0 + 1e-4) return SDF_Range::point(1.0);
        // The lower end is the clamped value. The height is at most the search radius 1, so the
        // value is at most 1 - offset; this passes the miss value 1.0 only for a negative offset,
        // for example 1.5 at offset -0.5.
        return SDF_Range{-1.0, std::max(1.0, 1.0 - double(offset))};
    });
}

// Works on its own displaced copy, so eval measures the distance to the moved surface directly and
// subtracts no offset. The copy must be moved before its normals, its tree and the domain are made
// from it.
SDF_OffsetSurfDist::SDF_OffsetSurfDist(Mesh* mesh, float off) : copy(new Mesh(mesh, false, false)), tree(nullptr)
{
    meshkernel::offset(copy, off);
    // Forced, because moving the vertices leaves their number unchanged and a count check would
    // keep the old normals.
    if (!copy->vertices.empty()) copy->need_normals(true);
    copy->need_adjacentfaces(false);
    tree = new KDtree(copy->vertices);
    domain = rectFromBox(vertexBox(copy), double(off) + 0.1);
}

SDF_OffsetSurfDist::~SDF_OffsetSurfDist()
{
    // The tree goes before the mesh whose vertices it was built on.
    delete tree;
    delete copy;
}

double SDF_OffsetSurfDist::eval(const dvec3& p) const
{
    if (isOutside(p)) return 1.0;
    const point q = toF(p);
    point c;
    const point* v = meshkernel::closestPointOnMesh(copy, tree, q, c, 0.5f);
    const int i = vertexIndex(copy, v);
    if (i < 0) return 1.0;
    const point e = q - c;
    const float s = meshkernel::dot(e, copy->normals[size_t(i)]);
    // The normal decides the side only; the size is the full distance to the surface point. On the
    // surface itself e is zero and so is the result.
    const float sign = s > 0.0f ? 1.0f : (s < 0.0f ? -1.0f : 0.0f);
    return meshkernel::len(e) * sign;
}

SDF_Range SDF_OffsetSurfDist::evalBounds(const dvec3& lo, const dvec3& hi) const
{
    return boundsInDomain(lo, hi, 1.0, [this](const dvec3& l, const dvec3& h) {
        dvec3 c;
        double r;
        boxCentre(l, h, c, r);
        // The search limit 0.5 in eval is a squared distance, so surface values stay within about
        // 0.7071 of zero. The upper end 1.0 is the value of a miss.
        const double reach = std::sqrt(0.5);
        if (nearestDistanceWithin(*tree, c, reach + 1e-4 + r) - r > reach + 1e-4) return SDF_Range::point(1.0);
        return SDF_Range{-reach - 1e-4, 1.0};
    });
}

// ===================================================================== offset shell

std::vector<point> getBoundsPoints_parallel(Mesh* mesh)
{
    std::vector<point> out;
    if (!mesh || mesh->vertices.empty()) return out;
    // Connectivity is prepared once, before the threads start to ask is_bdy.
    mesh->need_neighbors(false);
    mesh->need_adjacentfaces(false);
    const int nv = int(mesh->vertices.size());
    // One byte per vertex, not vector<bool>: packed bits would make threads that write
    // neighbouring vertices touch the same memory.
    std::vector<unsigned char> border(size_t(nv), 0);
#pragma omp parallel for schedule(static)
    for (int v = 0; v < nv; ++v) border[size_t(v)] = mesh->is_bdy(v) ? 1 : 0;
    // Collected serially, so the points come out in vertex order whatever the number of threads.
    for (int v = 0; v < nv; ++v)
        if (border[size_t(v)]) out.push_back(mesh->vertices[size_t(v)]);
    return out;
}

bool too_near(const point& p, double d, const KDtree* tree)
{
    // d is a plain distance, while the tree takes its limit squared.
    return tree->closest_to_pt(p, float(d * d)) != nullptr;
}

Vec2f maxVec2f(const Vec2f& a, const Vec2f& b) { return Vec2f(std::max(a[0], b[0]), std::max(a[1], b[1])); }

SDF_OffsetCustom::SDF_OffsetCustom(Mesh* mesh, float thickness, float gap) : tree(nullptr), radius(thickness * 0.5f)
{
    // The lift equals gap + thickness / 2, and balls of radius thickness / 2 sit on the lifted
    // points. With thickness 2 and gap 0.5 the lift is 1.5 and the radius 1, so the shell spans
    // heights 0.5 to 2.5 above the mesh.
    const float lift = (gap * 2.0f + thickness) * 0.5f;
    // A point lifted along a unit normal is exactly `lift` away from its own vertex. Without the
    // margin, rounding could make that vertex reject its own sample.
    const float limit = lift - 0.001f;
    if (mesh && !mesh->vertices.empty()) {
        ensureNormals(mesh);
        mesh->need_neighbors(false);
        mesh->need_adjacentfaces(false);
        const int nv = int(mesh->vertices.size());
        std::vector<unsigned char> border(size_t(nv), 0);
        std::vector<point> borderPoints;
#pragma omp parallel for schedule(static)
        for (int v = 0; v < nv; ++v) border[size_t(v)] = mesh->is_bdy(v) ? 1 : 0;
        for (int v = 0; v < nv; ++v)
            if (border[size_t(v)]) borderPoints.push_back(mesh->vertices[size_t(v)]);
        const KDtree vertexTree(mesh->vertices);
        const KDtree borderTree(borderPoints);
        std::vector<unsigned char> keep(size_t(nv), 0);
        // Sized in advance so that each thread writes only the slots of its own vertices; keep
        // tells which of them were filled.
        std::vector<point> lifted(static_cast<size_t>(nv));
#pragma omp parallel for schedule(static)
        for (int v = 0; v < nv; ++v) {
            if (border[size_t(v)]) continue;
            const point& p = mesh->vertices[size_t(v)];
            // Vertices nearer to the border than the ball radius give no sample, just like the
            // border vertices themselves. An empty border tree is not asked, so a closed mesh
            // skips this test.
            if (!borderPoints.empty() && too_near(p, radius, &borderTree)) continue;
            const point s = p + mesh->normals[size_t(v)] * lift;
            // In a hollow or a narrow slot the lifted point can come closer to another part of the
            // mesh than to its own vertex; such samples would eat into the gap and are dropped.
            if (too_near(s, limit, &vertexTree)) continue;
            lifted[size_t(v)] = s;
            keep[size_t(v)] = 1;
        }
        for (int v = 0; v < nv; ++v)
            if (keep[size_t(v)]) samples.push_back(lifted[size_t(v)]);
    }
    domain = rectFromBox(pointBox(samples), thickness);
    // Built last: evalMany uses the tree's indices on `samples`, so the list must not change from
    // here on.
    tree = new KDtree(samples);
}

SDF_OffsetCustom::~SDF_OffsetCustom() { delete tree; }

double SDF_OffsetCustom::eval(const dvec3& p) const
{
    if (isOutside(p)) return double(radius) + 1.0;
    const point q = toF(p);
    const float* s = tree->closest_to_pt(q);
    if (!s) return double(radius) + 1.0;
    return meshkernel::len(p - dvec3(s[0], s[1], s[2])) - radius;
}

void SDF_OffsetCustom::evalMany(const dvec3&, const dvec3&, const dvec3* p, size_t n, double* out) const
{
    const double outside = double(radius) + 1.0;
    // 0 again stands for the root radius, the default limit of eval's search.
    BatchNearest nearest(*this, *tree, p, n, 0.0f);
    for (size_t k = 0; k < n; ++k) {
        if (isOutside(p[k])) {
            out[k] = outside;
            continue;
        }
        const int i = nearest(toF(p[k]));
        if (i < 0) {
            out[k] = outside;
            continue;
        }
        const point& s = samples[size_t(i)];
        out[k] = meshkernel::len(p[k] - dvec3(s[0], s[1], s[2])) - radius;
    }
}

SDF_Range SDF_OffsetCustom::evalBounds(const dvec3& lo, const dvec3& hi) const
{
    const double outside = double(radius) + 1.0;
    return boundsInDomain(lo, hi, outside, [this, outside](const dvec3& l, const dvec3& h) {
        dvec3 c;
        double r;
        boxCentre(l, h, c, r);
        const NearestBounds nb = nearestBounds(*tree, c, r);
        if (nb.all) return SDF_Range::point(outside);
        SDF_Range out{nb.lo - radius, nb.hi - radius};
        if (nb.none) out.include(outside);
        return out;
    });
}

// ===================================================================== swept mesh distance

SDF_SweepSurfDist::SDF_SweepSurfDist(Mesh* m, const KDtree* t, const point& dir, float off)
    : mesh(m), tree(t), steps(0), offset(off)
{
    mesh->need_adjacentfaces(false);
    ensureNormals(mesh);
    mesh->need_bbox(false);
    // A sweep shorter than one step still covers both of its ends.
    steps = std::max(1, int(meshkernel::len(dir) / 0.2f));
    step = dir * (1.0f / float(steps));
    // Covers the mesh's box at both ends of the sweep; the positions between them lie inside the
    // box of these corners.
    std::vector<point> corners = {mesh->bbox.min, mesh->bbox.max, mesh->bbox.min + dir, mesh->bbox.max + dir};
    domain = rectFromBox(pointBox(corners), double(off) + 0.1);
}
SDF_SweepSurfDist::~SDF_SweepSurfDist() = default;

double SDF_SweepSurfDist::eval(const dvec3& p) const
{
    if (isOutside(p)) return 1.0;
    const point q = toF(p);
    // Stays at 2.0 when no position finds a surface point, unlike the 1.0 returned outside the
    // domain.
    double best = 2.0;
    for (int k = 0; k <= steps; ++k) {
        // The query moves back instead of the mesh moving forward, so one tree serves all
        // positions. Each evaluation costs steps + 1 searches.
        const point qk = q - step * float(k);
        point c;
        const point* v = meshkernel::closestPointOnMesh(mesh, tree, qk, c, 2.0f);
        const int i = vertexIndex(mesh, v);
        if (i < 0) continue;
        const point e = qk - c;
        const float s = meshkernel::dot(e, mesh->normals[size_t(i)]);
        const float sign = s > 0.0f ? 1.0f : (s < 0.0f ? -1.0f : 0.0f);
        // The smallest value over the positions gives the union of the shifted solids.
        best = std::min(best, double(sign * meshkernel::len(e)) - offset);
    }
    return best;
}

SDF_Range SDF_SweepSurfDist::evalBounds(const dvec3& lo, const dvec3& hi) const
{
    // Clamped values from several positions: no distance bound, only the domain.
    return boundsInDomain(lo, hi, 1.0, [](const dvec3&, const dvec3&) { return SDF_Range::all(); });
}

// ===================================================================== rectangle sweeps

namespace sdf_detail {

SweptSection::SweptSection(const point& size, float cr, const std::vector<point>& p, const std::vector<point>& t,
                           const std::vector<point>& n, const std::vector<Vec2f>& s)
    : sx(size[0]), sy(size[1]), cornerRadius(cr), path(p.begin(), p.end()), normals(n.begin(), n.end()),
      tangents(t.begin(), t.end()), scales(s)
{
    // There is one entry per tangent; those beyond the end of the normals stay unset. The
    // evaluation functions check the index against both lists before they use a frame.
    binormals.resize(tangents.size());
    for (size_t i = 0; i < tangents.size() && i < normals.size(); ++i)
        binormals[i] = meshkernel::cross(normals[i], tangents[i]);
}

SweptSection::~SweptSection() { delete tree; }

// Must run once after construction and before any evaluation: it sets the search reach, the tree
// and the stretch that eval and bounds rely on.
SDF_Rect3 SweptSection::finish(double pad)
{
    reach2 = float(pad * pad);
    tree = new KDtree(path);
    // Lipschitz bound of each sample's section distance: the largest stretch of
    // q -> (w . B, w . N) with w the projection of q onto the section plane.
    const size_t n = std::min({path.size(), tangents.size(), normals.size()});
    // Samples without a full frame keep an infinite stretch; bounds handles them before it reads
    // this value.
    stretch.assign(path.size(), std::numeric_limits<double>::infinity());
    for (size_t i = 0; i < n; ++i) {
        const dvec3 T = toD(tangents[i]), N = toD(normals[i]), B = toD(binormals[i]);
        auto project = [&T](const dvec3& v) { return v - T * meshkernel::dot(v, T); };
        // Rows of the 2x3 map are P^T B and P^T N (P symmetric).
        const dvec3 r0 = project(B), r1 = project(N);
        const double a = meshkernel::dot(r0, r0), b = meshkernel::dot(r0, r1), d = meshkernel::dot(r1, r1);
        // The larger eigenvalue of the 2x2 matrix (a, b; b, d), whose root is the map's greatest
        // stretch. An orthonormal frame has a = d = 1 and b = 0, hence lmax = 1 and a stretch of
        // 1.000002 after the allowance. Frames that are skewed or not of unit length get their
        // true, larger value.
        const double lmax = 0.5 * (a + d) + std::sqrt(0.25 * (a - d) * (a - d) + b * b);
        double s = std::sqrt(std::max(lmax, 0.0)) * (1.0 + 1e-6) + 1e-6;
        // Scaled extents do not change the stretch of (w . B, w . N).
        stretch[i] = s;
    }
    return rectFromBox(pointBox(std::vector<point>(path.begin(), path.end())), pad);
}

float SweptSection::section(int i, const point& q) const
{
    const point& P = path[size_t(i)];
    const point& T = tangents[size_t(i)];
    // The offset from the path point with its part along the tangent removed, so only the position
    // across the path counts.
    const point w = q - T * meshkernel::dot(q - P, T) - P;
    float ex = sx, ey = sy;
    if (!scales.empty()) {
        ex = scales[size_t(i)][0] * sx;
        ey = scales[size_t(i)][1] * sy;
    }
    const float u = std::fabs(meshkernel::dot(w, binormals[size_t(i)])) - ex + cornerRadius;
    const float v = std::fabs(meshkernel::dot(w, normals[size_t(i)])) - ey;
    const float mu = std::max(u, 0.0f), mv = std::max(v, 0.0f);
    return std::sqrt(mu * mu + mv * mv) + std::min(std::max(u, v), 0.0f) - cornerRadius;
}

double SweptSection::eval(const dvec3& p) const
{
    const point q = toF(p);
    const float* s = tree->closest_to_pt(q, reach2);
    const int i = tree->getIndex(s);
    // The path may have more points than there are frames; a sample without a frame counts as a
    // miss.
    if (i < 0 || size_t(i) >= tangents.size() || size_t(i) >= normals.size()) return 1.0;
    return section(i, q);
}

double SweptSection::eval(const dvec3& p, int& hint) const
{
    const point q = toF(p);
    const int i = tree->closest_to_pt_idx(q, reach2, hint, nullptr);
    // Updated before the frame check, since a sample without a frame is still a good start for the
    // next search. A miss leaves the hint as it was.
    if (i >= 0) hint = i;
    if (i < 0 || size_t(i) >= tangents.size() || size_t(i) >= normals.size()) return 1.0;
    return section(i, q);
}

void SweptSection::evalMany(const SDF_Base& node, const dvec3* p, size_t n, double* out) const
{
    // One hint runs through the whole batch, so each search starts near the previous answer when
    // the points are neighbours. It affects speed only.
    int hint = -1;
    for (size_t k = 0; k < n; ++k) out[k] = node.isOutside(p[k]) ? 1.0 : eval(p[k], hint);
}

SDF_Range SweptSection::bounds(const dvec3& lo, const dvec3& hi) const
{
    dvec3 c;
    double r;
    boxCentre(lo, hi, c, r);
    const double reach = std::sqrt(double(reach2));
    const double d = nearestDistance(*tree, c);
    const double slack = 1e-5 * (1.0 + reach + meshkernel::len(c));
    // Even the nearest point of the box is beyond the search reach, so every evaluation in it
    // misses.
    if (!std::isfinite(d) || d - r > reach + slack) return SDF_Range::point(1.0);
    std::vector<int> cand;
    // Two limits apply: the nearest point of any x in the box lies within d + 2r of c, and one
    // farther than the reach from x is not found at all. With d = 3, r = 1 and reach 3.5 the
    // radius is about 4.5 instead of 5.
    nearestCandidates(*tree, path, c, std::min(d + 2.0 * r, reach + r + slack), lo, hi, cand);
    if (cand.size() > 256) return SDF_Range::all();
    SDF_Range out{kInf, -kInf};
    const point qc = toF(c);
    for (int i : cand) {
        if (size_t(i) >= tangents.size() || size_t(i) >= normals.size()) {
            out.include(1.0);
            continue;
        }
        // Float evaluation: widen by a rounding allowance.
        const double v = section(i, qc);
        // Over the box the section distance moves away from its value at the centre by at most
        // stretch * r; the second term covers the float arithmetic of section.
        const double e = stretch[size_t(i)] * r + 1e-5 * (1.0 + std::fabs(v) + meshkernel::len(c));
        out.include(SDF_Range{v - e, v + e});
    }
    // Part of the box may lie beyond the reach, where eval returns 1.0.
    if (d + r >= reach - slack) out.include(1.0);
    return out;
}

}  // namespace sdf_detail

SDF_Sweep_Rectangle::SDF_Sweep_Rectangle(const point& size, float cornerRadius, const std::vector<point>& path,
                                         const std::vector<point>& tangents, const std::vector<point>& normals)
    : sweep(new SweptSection(size, cornerRadius, path, tangents, normals, {}))
{
    // A section's farthest corner lies sqrt(sx^2 + sy^2) from its path point, as size holds half
    // extents. The pad must cover that, because finish also uses it as the search reach. A size of
    // (3, 4, 0) gives 5.1.
    const double pad = std::sqrt(double(size[0]) * size[0] + double(size[1]) * size[1] + double(size[2]) * size[2]) + 0.1;
    domain = sweep->finish(pad);
}
SDF_Sweep_Rectangle::~SDF_Sweep_Rectangle() = default;

double SDF_Sweep_Rectangle::eval(const dvec3& p) const
{
    if (isOutside(p)) return 1.0;
    return sweep->eval(p);
}

void SDF_Sweep_Rectangle::evalMany(const dvec3&, const dvec3&, const dvec3* p, size_t n, double* out) const
{
    sweep->evalMany(*this, p, n, out);
}

SDF_Range SDF_Sweep_Rectangle::evalBounds(const dvec3& lo, const dvec3& hi) const
{
    return boundsInDomain(lo, hi, 1.0, [this](const dvec3& l, const dvec3& h) { return sweep->bounds(l, h); });
}

SDF_Sweep_Rectangle2::SDF_Sweep_Rectangle2(const point& size, float cornerRadius, const std::vector<point>& path,
                                           const std::vector<point>& tangents, const std::vector<point>& normals,
                                           const std::vector<Vec2f>& scales)
    : sweep(new SweptSection(size, cornerRadius, path, tangents, normals, scales))
{
    // Starts from the unscaled size, so scales below 1 do not shrink the pad. Size (2, 1) with the
    // single scale (1.5, 0.5) gives m = (3, 1) and a pad of about 3.26.
    Vec2f m(size[0], size[1]);
    for (const Vec2f& s : scales) m = maxVec2f(m, Vec2f(size[0] * s[0], size[1] * s[1]));
    const double pad = std::sqrt(double(m[0]) * m[0] + double(m[1]) * m[1]) + 0.1;
    // section reads a scale for every sample once the list is not empty, so a short list is filled
    // up with 1; an empty one becomes all ones and gives the plain section.
    if (sweep->scales.size() < sweep->path.size()) sweep->scales.resize(sweep->path.size(), Vec2f(1.0f, 1.0f));
    domain = sweep->finish(pad);
}
SDF_Sweep_Rectangle2::~SDF_Sweep_Rectangle2() = default;

double SDF_Sweep_Rectangle2::eval(const dvec3& p) const
{
    if (isOutside(p)) return 1.0;
    return sweep->eval(p);
}

void SDF_Sweep_Rectangle2::evalMany(const dvec3&, const dvec3&, const dvec3* p, size_t n, double* out) const
{
    sweep->evalMany(*this, p, n, out);
}

SDF_Range SDF_Sweep_Rectangle2::evalBounds(const dvec3& lo, const dvec3& hi) const
{
    return boundsInDomain(lo, hi, 1.0, [this](const dvec3& l, const dvec3& h) { return sweep->bounds(l, h); });
}

// ===================================================================== closed-surface distance

SDF_SurfClosedDist::SDF_SurfClosedDist(Mesh* m, const KDtree* t, float p)
    : mesh(m), tree(t), dist(new meshkernel::meshDistance(m)), pad(p)
{
    domain = rectFromBox(vertexBox(mesh), double(p) + 0.1);
}

// The distance object is owned by the node; the mesh and the tree are not freed here.
SDF_SurfClosedDist::~SDF_SurfClosedDist() { delete dist; }

double SDF_SurfClosedDist::eval(const dvec3& p) const
{
    if (isOutside(p)) return 2.0;
    return double(dist->getSignedDistanceFrom(toF(p)));
}

void SDF_SurfClosedDist::evalMany(const dvec3&, const dvec3&, const dvec3* p, size_t n, double* out) const
{
    int hint = -1;
    for (size_t k = 0; k < n; ++k) {
        if (isOutside(p[k])) {
            out[k] = 2.0;
            continue;
        }
        // The call gets a copy of the hint, so a failed search cannot overwrite the last good one.
        int found = hint;
        out[k] = double(dist->getSignedDistanceFrom(toF(p[k]), found));
        if (found >= 0) hint = found;
    }
}

SDF_Range SDF_SurfClosedDist::evalBounds(const dvec3& lo, const dvec3& hi) const
{
    return boundsInDomain(lo, hi, 2.0, [this](const dvec3& l, const dvec3& h) {
        dvec3 c;
        double r;
        boxCentre(l, h, c, r);
        const double v = double(dist->getSignedDistanceFrom(toF(c)));
        // Without a finite value at the centre nothing can be said about the box, and the full
        // range keeps it from being ruled out.
        if (!std::isfinite(v)) return SDF_Range::all();
        // The distance is computed in float: allow for its rounding.
        const double e = r + 1e-5 * (1.0 + std::fabs(v) + meshkernel::len(c));
        return SDF_Range{v - e, v + e};
    });
}
