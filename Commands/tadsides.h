// The patient's sides as the TAD step and the arms step use them: the side a
// TAD slot stands for (the TAD page's rows: anterior, posterior and optional,
// each right then left), the side an arm of the arms page stands for, and the
// frame of a scan as it lies before the orientation (toward its crowns, toward
// its incisors, toward the patient's left), found from its shape alone, in
// which a point lies on one side or the other of the midline.
#pragma once

#include <QString>

#include "Vec.h"

namespace meshkernel {
class Mesh;
}

namespace tadsides {

enum class Side { None, Right, Left };

// Slots 0, 2 and 4 stand for TADs on the patient's right, 1, 3 and 5 on the
// left; None for any other slot.
Side sideOfSlot(int slot);
// The slot of "screw_<n>" (any name ending in its number); -1 for another name.
int slotOfScrewName(const QString& name);
// The side an arms page row caption names ("Anterior right" ...): None when it
// names neither.
Side sideOfCaption(const char* caption);
// "right" / "left", translated (context "tadsides"); empty for None.
QString sideWord(Side side);
// The TAD page's row of a slot as the user reads it ("Anterior right"),
// untranslated (context "MainWindow"); empty for another slot.
const char* slotCaption(int slot);
// Why a main arm that goes to the TAD of the patient's `armSide` cannot end on
// the TAD of `slot`, which stands at `origin` in the oriented frame (the
// patient's left toward +x): that TAD was placed for the other side, or it
// stands on the other side than it was placed for (the TADs were swapped).
// Empty when it can.
QString armToTadProblem(Side armSide, int slot, const meshkernel::point& origin);

// A scan's own frame. `crownward` points from the palate (or the floor of the
// mouth) to the crowns' tips, `front` from the molars to the incisors, `left`
// to the patient's left; `centre` lies on the midline among the crowns and
// `halfWidth` is the crowns' reach across. `found` is false when the shape
// does not tell (no U of crowns round an open back), and then nothing else
// holds.
struct ArchFrame {
    bool found = false;
    meshkernel::point centre{0.0f, 0.0f, 0.0f};
    meshkernel::point crownward{0.0f, 1.0f, 0.0f};
    meshkernel::point front{0.0f, 0.0f, 1.0f};
    meshkernel::point left{1.0f, 0.0f, 0.0f};
    float halfWidth = 0.0f;
};
// The frame of an upper (or lower) arch in any pose: the least spread axis of
// its vertices, turned toward the side where the outer ring (the teeth) stands
// beyond the middle (the palate); the front opposite the widest gap in the
// ring of crowns seen round their centroid (the open back between the last
// molars).
ArchFrame archFrameOf(const meshkernel::Mesh& mesh, bool upper);
// The side of the midline a point lies on, None within `margin` of it.
Side sideOf(const ArchFrame& frame, const meshkernel::point& p, float margin);

}  // namespace tadsides
