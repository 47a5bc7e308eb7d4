// Exact boolean kit for two triangle meshes given as plain arrays.
//
// Both operands are corefined with exact predicates and exact constructions (every
// crossing between them becomes a chain of shared edges), each triangle of the
// combined mesh then gets a code telling its operand and whether it lies inside the
// other operand, and the operation keeps, deletes or flips it:
//
//   code 0 = A outside B, 1 = B outside A, 2 = A inside B, 3 = B inside A
//
//   operation        code 0  code 1  code 2  code 3
//   union            keep    keep    delete  delete
//   difference       keep    delete  delete  flip
//   cut-difference   keep    delete  delete  delete
//   intersection     delete  delete  keep    keep
//   cut-intersection delete  delete  keep    delete
//   symmetric diff.  keep    keep    flip    flip
//
// "Inside" is decided per patch (a set of triangles of one operand connected without
// crossing a crossing curve), exactly, at a crossing edge: the other operand's faces
// along that edge bound a wedge, and the patch's face there enters it or not. This
// works for closed and open other operands alike and needs no search structure.
// Patches that no crossing curve bounds (nested or disjoint pieces) are decided by an
// exact side-of-solid test when the other operand is closed, and count as outside an
// open one.
//
// A patch lying on a closed other surface (a coplanar overlap) is a shared wall when
// both surfaces face the same way: inside for A, outside for B, so that union and
// intersection keep one copy of it and difference drops it. Where two solids touch
// (the surfaces facing opposite ways) both copies count as inside for union, which
// drops the wall, and as outside for the other operations, so that intersection drops
// it too and difference keeps A's wall. On an open other surface a coplanar patch
// counts as outside for A and inside for B.
//
// The resolve forms delete nothing: ResolveIntersection returns both corefined
// operands in one mesh, the crossing vertices shared; ResolveSelf cuts the first
// operand along its own self-crossings.
//
// Coordinates are rounded to float on output; vertices with the same exact position
// on a crossing curve are shared between the two operands' triangles. The boolean
// operations then mend what the rounding turned over near the crossing curves (a
// face caught crossing another loses its shortest edge when that is a hair long,
// or has its longest edge flipped), so that a result from clean operands does not
// cross itself; the resolve forms are returned as rounded. No global state: calls
// may run concurrently on different data.
#pragma once

#include <cstdint>
#include <vector>

namespace meshkernel {

// Plain triangle mesh: 3 indices per triangle, 3 floats per vertex.
struct TriMeshRecord {
    uint32_t n_triangles = 0;
    uint32_t n_vertices = 0;
    std::vector<uint32_t> triangles;
    std::vector<float> vertices;
};

enum class BooleanKitOp {
    Union,
    Difference,
    CutDifference,
    Intersection,
    CutIntersection,
    SymmetricDifference,
    ResolveIntersection,
    ResolveSelf,
};

// Runs op on (a, b) (b is ignored by ResolveSelf) and stores the result in out.
// Returns false, with out empty, when the operation could not be done: inconsistent
// record (counts, indices out of range, non-finite coordinates), an operand that is not
// an orientable manifold triangle mesh (degenerate index triples, non-manifold
// edges or vertices, inconsistent orientation), or an operand crossing itself or
// having a zero-area triangle where it meets the other one (among the triangles whose
// bounding boxes meet the other operand's; self-crossings elsewhere are not looked
// for). A true return with no triangle is a genuinely empty result (e.g. the
// intersection of disjoint solids). The result lists the kept triangles of a before
// those of b; trianglesOfA, when given, receives how many come from a. Never throws.
//
// When a is far larger than b, only the faces of a near b's bounding box go through
// the corefinement; the others (outside that box, so outside b) are joined back
// unchanged, ahead of the rest. wholeA = true corefines all of a instead: the same
// triangles, in another order (kept for checking the two against each other).
bool booleanKit(BooleanKitOp op, const TriMeshRecord& a, const TriMeshRecord& b, TriMeshRecord& out,
                uint32_t* trianglesOfA = nullptr, bool wholeA = false);

} // namespace meshkernel
