// The rules of the teeth segmentation step apart from its widgets and scene: the
// tooth ids and their order on the page, the queue of a segmentation run, the
// choice rule of the distalizer's supporting teeth, the instruction texts, the
// handles along a margin line and the re-trace of a margin line through them on
// the arch, and the bracket table message of the post-processing.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

#include "Vec.h"

namespace meshkernel {
class KDtree;
class Mesh;
}  // namespace meshkernel

namespace toothsegmentation {

// The 32 ids in the order of the page's button lists: 18 ... 11, 21 ... 28,
// 38 ... 31, 41 ... 48.
const QStringList& toothOrder();
// Quadrant digit of an id (0 for a malformed one) and its position digit.
int quadrantOf(const QString& id);
int positionOf(const QString& id);
// Quadrants 1 and 2.
bool isUpperTooth(const QString& id);

// Teeth a run of the brackets mode picks, in picking order: every tooth of an
// existing arch that is not segmented yet, third molars left out.
QStringList queueForBrackets(bool hasUpper, bool hasLower, const QSet<QString>& segmented);
// Teeth a run of the distalizer mode picks: the chosen supporting teeth among
// 16, 14, 13, 23, 24, 26 (in this order) not segmented yet.
QStringList queueForDistalizer(const QSet<QString>& chosen, const QSet<QString>& segmented);

// The supporting-teeth rule on the flags A (13 or 14), B (23 or 24), C (16),
// D (26): each side's molar goes with a canine or premolar, at least one side.
bool supportingTeethComplete(bool a, bool b, bool c, bool d);
// The same rule on a set of tooth ids.
bool supportingTeethComplete(const QSet<QString>& teeth);
// The tooth a chosen supporting tooth drops (13 <-> 14, 23 <-> 24); empty for others.
QString pairedSupportingTooth(const QString& id);

// "1.6" for tooth 16.
QString toothName(const QString& id);
// The teeth that carry brackets on one arch (first incisors to first molars),
// from the patient's right to the left.
QStringList bracketTeeth(bool upper);
// "1.5, 2.1": the teeth named as the pages name them.
QString toothNames(const QStringList& ids);
// The request of a pick: where on the tooth it goes (the gum line, where the
// crown meets the gum, half way along the tooth), buccal first, then lingual.
QString pickPointMessage(const QString& id, int pickCount);
// What the user is told when a tooth could not be identified at its picks:
// where the picks go and what helps.
QString notIdentifiedAdvice();
// The end of a run: "Segmentation completed." when every tooth of the run was
// segmented, otherwise the teeth it left out.
QString runEndMessage(const QStringList& notSegmented);

// A tooth already segmented, as a new tooth's place is judged against it.
struct PlacedTooth {
    QString id;
    const meshkernel::Mesh* mesh;
};
// Why the tooth cut out at the picks of `id` is not that tooth, or empty when
// it can be: it overlaps a tooth segmented before (more than half of the
// smaller one's surface shared), it lies on the other side of the midline
// (x = 0 in the oriented arch, by more than a quarter of a typical crown width of
// its kind), or it lies beyond a
// segmented tooth along the arch (its place around `archCentre`, the middle of
// the arch seen from above, out of the order of the teeth). The reason names
// the tooth it collides with and says where to pick.
QString segmentRefusal(const QString& id, const meshkernel::Mesh& segment, const std::vector<PlacedTooth>& placed,
                       const meshkernel::point& archCentre);

// The margin-line handles: positions along the closed polyline, the first
// about a thirty-second of its length from its first point, the others about a
// sixteenth apart; the closing segment is not walked. Empty for a line of
// fewer than two points or one whose segments are all long.
std::vector<meshkernel::point> marginHandlePositions(const std::vector<meshkernel::point>& line);

// Number of handles the re-trace runs through.
constexpr int kMarginHandles = 14;

// The margin line re-traced on the arch through the arch vertices nearest to the
// handles (minimal-cost surface paths closed into a loop, (0, 1, 0) the view
// direction). The search runs on the part of the arch around the handles only:
// the vertices within the handles' bounding sphere widened by 3 mm (and by a
// third of its radius). False, `line` untouched, with fewer than 14 handles
// (only the first 14 are used), without an arch or when no loop is found.
bool retraceMarginLine(meshkernel::Mesh* arch, const meshkernel::KDtree* tree,
                       const std::vector<meshkernel::point>& handles, std::vector<meshkernel::point>& line);

// The view message of the post-processing: "Upper arch bracket positioning A"
// and/or "Lower arch bracket positioning B", one line each, for the tables
// (-1: the arch is missing).
QString bracketTablesMessage(int upperTable, int lowerTable);
// The bracket family used when the document names none: 3 for the bracket tray,
// else 2 for the digital distalizer, else 0.
int defaultBracketFamily(bool bracketTray, bool digitalDistalizer);

// How the arch is shown for a pick of a tooth, turned as the orientation step
// leaves it (+x the patient's left, +y up, +z to the front): looked at from the
// side the pick asks for, buccal (pick 0) or lingual (pick 1), tilted from the
// tooth's occlusal side so that the gum line there shows past the crown (by 55
// degrees to the buccal side, over which the crowns lean and bulge, 70 for the
// incisors, seen nearly from the front; by 35 to the lingual one). The tooth's place around the arch comes from its position:
// the incisors in front, the molars at the sides. The camera looks along
// `intoScreen`; `screenUp` is the world's up made square to it.
struct PickView {
    meshkernel::point intoScreen, screenUp;
};
PickView pickView(const QString& id, int pickCount);

// True when the two picks of a tooth were made the wrong way round: the buccal
// pick lies inward of the lingual one across the arch (the tooth's place around
// the arch as for pickView).
bool picksSwapped(const QString& id, const meshkernel::point& buccal, const meshkernel::point& lingual);

}  // namespace toothsegmentation
