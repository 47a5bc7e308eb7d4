// The check that a mesh is a solid a printer can take: an edge- and
// vertex-manifold, consistently oriented surface that is closed, free of
// self-intersections and oriented outward, as CGAL's polygon mesh processing
// judges it. Weaker forms are here for the tests that judge less (a surface
// that may stay open, or whose orientation is not theirs to check), and a
// stronger one that also asks the kernel's own self-intersection marking.
// The judges are compiled once (SolidCheck.cpp, the library vd_solid_check that
// every test program links): CGAL's templates instantiated in each test source
// that judges a solid cost ~20 s of compiling each.
#pragma once

#include <gtest/gtest.h>

#include "Mesh.h"

namespace solidcheck {

// What a check asks beyond a manifold surface.
enum Require : unsigned {
    Manifold = 0,
    Closed = 1,
    NoSelfIntersection = 2,
    Outward = 4,
    KernelClean = 8,  // the kernel's octree marks no face self-intersecting
};

// The checks asked for, in order; the failure names the first one that fails
// (an open surface with its count of border edges).
::testing::AssertionResult check(const meshkernel::Mesh* m, unsigned require);

// A printable solid: closed, manifold, free of self-intersections, outward.
inline ::testing::AssertionResult isSolid(const meshkernel::Mesh* m)
{
    return check(m, Closed | NoSelfIntersection | Outward);
}

// The same, and the kernel's own self-intersection marking (the one its
// healing uses) agrees that the solid is clean.
inline ::testing::AssertionResult isSolidForTheKernelToo(const meshkernel::Mesh* m)
{
    return check(m, Closed | NoSelfIntersection | KernelClean | Outward);
}

// Closed and manifold, free of self-intersections; the orientation unjudged.
inline ::testing::AssertionResult isClosedWithoutSelfIntersections(const meshkernel::Mesh* m)
{
    return check(m, Closed | NoSelfIntersection);
}

// Closed and manifold: the faces form a polygon mesh without border.
inline ::testing::AssertionResult isClosedManifold(const meshkernel::Mesh* m) { return check(m, Closed); }

// An edge- and vertex-manifold, consistently oriented surface, open or not.
inline ::testing::AssertionResult isManifold(const meshkernel::Mesh* m) { return check(m, Manifold); }

// True when p lies strictly inside the closed mesh.
bool isInside(const meshkernel::Mesh* m, const meshkernel::point& p);

}  // namespace solidcheck
