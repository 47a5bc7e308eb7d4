/*
 * Tests surface vertices against oriented boxes and steps a part forward until one of them falls
 * inside. The approach loop turns each step into an offset for the touch test, which shifts boxes
 * and search sphere together and leaves the tree as it is.
 */
#include "SubBoxContact.h"

#include <cmath>

namespace meshkernel {

bool pointInSubBoxes(const point& p, const std::vector<CollisionSubBox>& boxes, const point& X, const point& Y,
                     const point& Z)
{
    for (const CollisionSubBox& b : boxes) {
        const point d = p - b.centre;
        if (std::fabs(dot(d, X)) < b.halfSize[0] && std::fabs(dot(d, Y)) < b.halfSize[1] &&
            std::fabs(dot(d, Z)) < b.halfSize[2])
            return true;
    }
    return false;
}

bool subBoxesTouch(const KDtree& tree, const point& sphereCentre, float radius,
                   const std::vector<CollisionSubBox>& boxes, const point& X, const point& Y, const point& Z,
                   const point& offset, std::vector<const float*>& scratch)
{
    if (radius <= 0.0f || boxes.empty()) return false;
    const point c = sphereCentre + offset;
    const float r2 = radius * radius;
    for (const CollisionSubBox& box : boxes) {
        // Half the box's diagonal, so with unit, perpendicular axes a ball of this radius about
        // the centre holds the whole box.
        const float reach = len(box.halfSize);
        if (!(reach > 0.0f)) continue;
        const point centre = box.centre + offset;
        // A box wholly outside the search sphere sees nothing of it.
        if (dist(centre, c) >= radius + reach) continue;
        scratch.clear();
        tree.find_n_closest_to_pt(scratch, &centre[0], reach);
        for (const float* q : scratch) {
            const point v(q[0], q[1], q[2]);
            if (dist2(v, c) >= r2) continue;
            const point d = v - centre;
            if (std::fabs(dot(d, X)) < box.halfSize[0] && std::fabs(dot(d, Y)) < box.halfSize[1] &&
                std::fabs(dot(d, Z)) < box.halfSize[2])
                return true;
        }
    }
    return false;
}

SubBoxApproach approachUntilContact(const KDtree& tree, const point& sphereCentre, float radius,
                                    const std::vector<CollisionSubBox>& boxes, const point& X, const point& Y,
                                    const point& Z, const point& step, int maxSteps, int backoff)
{
    SubBoxApproach result;
    std::vector<const float*> scratch;
    for (int k = 1; k <= maxSteps; ++k) {
        // With a back-off of 6, k = 1 tests offset -5 steps, k = 6 the starting place and k = 7
        // one step beyond it.
        const point offset = float(k - backoff) * step;
        if (subBoxesTouch(tree, sphereCentre, radius, boxes, X, Y, Z, offset, scratch)) {
            result.contactStep = k;
            // One step before the contact: k = 9 with back-off 6 touches at offset 3 and yields 2.
            // Contact at k = 1 yields -6, the backed-off place, which the loop itself does not
            // test.
            result.netSteps = k - 1 - backoff;
            return result;
        }
    }
    result.netSteps = -backoff;
    return result;
}

}  // namespace meshkernel
