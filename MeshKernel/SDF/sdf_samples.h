// Sampled paths and swept sections shared by the tube and sweep nodes, and the
// interval of the distance to a point set over a box. Internal to the node units.
#pragma once

#include <vector>

#include "KDtree.h"
#include "sdf_entities.h"

namespace sdf_detail {

// Distance from c to the nearest point of the tree, without a search limit;
// infinity for an empty tree.
double nearestDistance(const meshkernel::KDtree& tree, const meshkernel::dvec3& c);
// nearestDistance(tree, c) when it is at most `limit`; otherwise some value
// above limit (infinity when no point lies near the limit), found by a search
// bounded just beyond it.
double nearestDistanceWithin(const meshkernel::KDtree& tree, const meshkernel::dvec3& c, double limit);

// Interval of the nearest-point distance of the tree over a box of centre c and
// half diagonal r, as the KD-tree's default search (bounded by the root radius)
// sees it: `none` tells whether some point of the box may find no point, `all`
// whether every point of the box finds none.
struct NearestBounds {
    double lo = 0.0, hi = 0.0;
    bool none = false;
    bool all = false;
};
NearestBounds nearestBounds(const meshkernel::KDtree& tree, const meshkernel::dvec3& c, double r);

// Indices of the tree's points (an array of `points`) within `radius` of c that
// may be the nearest point of some point of the box [lo, hi]: each must be at
// least as near to some corner of the box as its neighbours in the list.
void nearestCandidates(const meshkernel::KDtree& tree, const std::vector<meshkernel::Vec3f>& points,
                       const meshkernel::dvec3& c, double radius, const meshkernel::dvec3& lo,
                       const meshkernel::dvec3& hi, std::vector<int>& out);

// A path sampled by points, with the KD-tree over its own copy of them.
struct SampledPath {
    std::vector<meshkernel::Vec3f> path;
    meshkernel::KDtree* tree = nullptr;
    int last = -1;

    explicit SampledPath(const std::vector<meshkernel::point>& points);
    ~SampledPath();
    SampledPath(const SampledPath&) = delete;
    SampledPath& operator=(const SampledPath&) = delete;

    // Index of the path point nearest to p within the tree's root radius, or -1.
    int nearest(const meshkernel::dvec3& p) const;
    // The same, starting from the path point `hint` (see KDtree::closest_to_pt_idx).
    int nearest(const meshkernel::dvec3& p, int hint) const;
    // Distance from p to path point i's tangent line (to the point at the ends).
    double distance(int i, const meshkernel::dvec3& p) const;
    // Ranges of distance(i, .) over the box for every path point i that may be
    // the nearest one of a point of the box; false when there are too many to
    // list (lo then bounds every one of them from below by 0).
    bool bounds(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi, std::vector<SDF_Range>& ranges,
                NearestBounds& nb) const;
};

// Rounded rectangle section swept along sampled frames.
struct SweptSection {
    float sx = 0.0f, sy = 0.0f;
    float cornerRadius = 0.0f;
    float reach2 = 0.0f;
    std::vector<meshkernel::Vec3f> path, normals, tangents, binormals;
    std::vector<meshkernel::Vec2f> scales;  // empty: unscaled
    meshkernel::KDtree* tree = nullptr;
    std::vector<double> stretch;  // Lipschitz bound of each sample's section distance

    SweptSection(const meshkernel::point& size, float cornerRadius, const std::vector<meshkernel::point>& path,
                 const std::vector<meshkernel::point>& tangents, const std::vector<meshkernel::point>& normals,
                 const std::vector<meshkernel::Vec2f>& scales);
    ~SweptSection();
    SweptSection(const SweptSection&) = delete;
    SweptSection& operator=(const SweptSection&) = delete;

    // Builds the tree and returns the domain of the path box widened by pad.
    SDF_Rect3 finish(double pad);
    double eval(const meshkernel::dvec3& p) const;
    // The same, starting the search from path point `hint`, which receives the
    // sample used (-1: none).
    double eval(const meshkernel::dvec3& p, int& hint) const;
    void evalMany(const SDF_Base& node, const meshkernel::dvec3* p, size_t n, double* out) const;
    SDF_Range bounds(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi) const;

private:
    float section(int i, const meshkernel::point& q) const;
};

}  // namespace sdf_detail
