// Collision sub-boxes against surface vertices: strict containment along the
// part's own axes, the search sphere that bounds what is looked at, and the
// stepwise approach that stops one step before the first contact.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KDtree.h"
#include "SubBoxContact.h"

using namespace meshkernel;

namespace {

// A flat patch of vertices at height y over x, z in [-extent, extent].
std::vector<point> patchAt(float y, float extent = 4.0f, float spacing = 0.5f)
{
    std::vector<point> v;
    for (float x = -extent; x <= extent + 1e-4f; x += spacing)
        for (float z = -extent; z <= extent + 1e-4f; z += spacing) v.push_back(point(x, y, z));
    return v;
}

const point kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1);

}  // namespace

TEST(SubBoxContact, ContainmentIsStrictAlongThePartAxes)
{
    const std::vector<CollisionSubBox> boxes = {{point(1, 2, 3), point(2, 1, 0.5f)}};
    const struct {
        point p;
        bool inside;
    } cases[] = {
        {point(1, 2, 3), true},        {point(2.99f, 2.99f, 3.49f), true}, {point(3, 2, 3), false},
        {point(1, 3, 3), false},       {point(1, 2, 3.5f), false},        {point(-0.9f, 1.1f, 2.6f), true},
        {point(1, 2, 2.4f), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pointInSubBoxes(c.p, boxes, kX, kY, kZ), c.inside) << c.p[0] << " " << c.p[1] << " " << c.p[2];

    // Turned axes: the half-extents follow the part, not the world.
    const float s = std::sqrt(0.5f);
    const point X(s, s, 0), Y(-s, s, 0);
    const std::vector<CollisionSubBox> turned = {{point(0, 0, 0), point(3, 0.5f, 0.5f)}};
    EXPECT_TRUE(pointInSubBoxes(point(2, 2, 0), turned, X, Y, kZ));   // 2.83 along X
    EXPECT_FALSE(pointInSubBoxes(point(2, 0, 0), turned, X, Y, kZ));  // 1.41 across
}

TEST(SubBoxContact, OnlyVerticesInsideTheSearchSphereCount)
{
    const std::vector<point> pts = {point(5, 0, 0)};
    const KDtree tree(pts);
    std::vector<const float*> scratch;
    const std::vector<CollisionSubBox> boxes = {{point(5, 0, 0), point(1, 1, 1)}};
    EXPECT_TRUE(subBoxesTouch(tree, point(0, 0, 0), 6.0f, boxes, kX, kY, kZ, point(0, 0, 0), scratch));
    // The box reaches the vertex, the part's search sphere does not.
    EXPECT_FALSE(subBoxesTouch(tree, point(0, 0, 0), 4.9f, boxes, kX, kY, kZ, point(0, 0, 0), scratch));
    EXPECT_FALSE(subBoxesTouch(tree, point(0, 0, 0), 0.0f, boxes, kX, kY, kZ, point(0, 0, 0), scratch));
    // The offset moves boxes and sphere together.
    EXPECT_FALSE(subBoxesTouch(tree, point(0, 0, 0), 6.0f, boxes, kX, kY, kZ, point(0, 2, 0), scratch));
    EXPECT_TRUE(subBoxesTouch(tree, point(0, 0, 0), 6.0f, boxes, kX, kY, kZ, point(0, 0.5f, 0), scratch));
}

TEST(SubBoxContact, ApproachEndsOneStepBeforeTheFirstContact)
{
    // A box whose top is at y = 1; the surface 1.2 mm above it.
    const std::vector<CollisionSubBox> boxes = {{point(0, 0, 0), point(2, 1, 2)}};
    struct Case {
        float surfaceY;
        point step;
        int contactStep;
        int netSteps;
    };
    const Case cases[] = {
        {2.2f, point(0, 0.5f, 0), 9, 2},     // upper arch: back 3 mm, up 9 steps, back one: +1.0 mm
        {-2.2f, point(0, -0.5f, 0), 9, 2},   // lower arch: the same, mirrored
        {0.5f, point(0, 0.5f, 0), 6, -1},    // inside at the start: contact on the way back to it
        {60.0f, point(0, 0.5f, 0), 0, -6},   // beyond the 100 steps: back to 3 mm away
    };
    for (const Case& c : cases) {
        const std::vector<point> surface = patchAt(c.surfaceY);
        const KDtree tree(surface);
        const SubBoxApproach a = approachUntilContact(tree, point(0, 0, 0), 6.0f, boxes, kX, kY, kZ, c.step);
        EXPECT_EQ(a.contactStep, c.contactStep) << c.surfaceY;
        EXPECT_EQ(a.netSteps, c.netSteps) << c.surfaceY;
    }
}
