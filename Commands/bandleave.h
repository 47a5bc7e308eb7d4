// Where an arm can leave a band from. A band is the painted area of a crown:
// its rim toward the biting surface is its biting edge, its rim toward the gum
// its gingival edge. An arm whose end lies on the biting edge (or on the part
// of a band that covers the biting surface) juts over the band there and runs
// into the crown: it must leave from the band's side, far enough from both
// edges for its whole section. Plain mesh work; nothing is kept.
#pragma once

#include "Vec.h"

namespace meshkernel {
class Mesh;
}

namespace bandleave {

using meshkernel::point;

// What becomes of a point picked on a band.
struct Leave {
    enum Kind {
        Taken,      // the point is on the band's side: the arm leaves from it
        Moved,      // it was on the biting edge: `at` is the nearest point the arm can leave from
        TooNarrow,  // on the biting edge, and nowhere on the band is the side wide enough
        TooFar      // on the biting edge, and the band's side is farther than `farthest` from it
    };
    Kind kind = Taken;
    point at{0, 0, 0};    // the point the arm leaves from (the pick unless Moved)
    float moved = 0.0f;   // Moved: how far; TooFar: how far the nearest point would be
};

// The point an arm of the given clearance (its radius and a margin) leaves the
// band from, for a point `pick` on the band. `occlusal` points from the crowns'
// necks toward their biting surfaces. A point is on the biting edge when it
// lies nearer than `clearance` to the band's biting edge or where the band
// faces the biting side; it is moved to the nearest band vertex at least
// `clearance` from both edges on a part that faces sideways, at most `farthest`
// away.
Leave leavePoint(const meshkernel::Mesh& band, const point& pick, const point& occlusal, float clearance,
                 float farthest = 3.0f);

// The biting direction of a working arch as the orientation leaves it: the
// upper crowns point toward -y, the lower toward +y.
inline point occlusalOf(bool upperArch) { return upperArch ? point(0, -1, 0) : point(0, 1, 0); }

}  // namespace bandleave
