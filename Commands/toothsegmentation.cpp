/*
 * Holds the rules for cutting single teeth out of dental arches: which teeth to queue, what to
 * tell the user, how to look at each pick, whether a cut-out piece can be the tooth asked for, and
 * how to respace and retrace its margin line. The functions keep no state between calls beyond
 * constant tables. They share one frame, with +y up, +z to the front and +x to the patient's left,
 * and two-digit tooth ids whose quadrant and position digits steer nearly every choice.
 * marginHandlePositions spreads handles along a closed line, and retraceMarginLine turns handles
 * back into a line over the arch surface.
 */
#include "toothsegmentation.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "KDtree.h"
#include "Mesh.h"
#include "shared.h"

using meshkernel::point;

namespace toothsegmentation {

// Runs from the patient's right to the left along the upper arch, then back from left to right
// along the lower one. queueForBrackets keeps this order, so reordering the list reorders its
// queue.
const QStringList& toothOrder()
{
    static const QStringList order = {"18", "17", "16", "15", "14", "13", "12", "11", "21", "22", "23",
                                      "24", "25", "26", "27", "28", "38", "37", "36", "35", "34", "33",
                                      "32", "31", "41", "42", "43", "44", "45", "46", "47", "48"};
    return order;
}

// Gives 0 for anything but a two-character id with a leading digit, so "16" gives 1 and "6" gives
// 0. Callers must cope with 0.
int quadrantOf(const QString& id) { return id.size() == 2 && id[0].isDigit() ? id[0].digitValue() : 0; }

int positionOf(const QString& id) { return id.size() == 2 && id[1].isDigit() ? id[1].digitValue() : 0; }

// Quadrants 1 and 2 are upper. A malformed id has quadrant 0 and so counts as upper too.
bool isUpperTooth(const QString& id) { return quadrantOf(id) < 3; }

QStringList queueForBrackets(bool hasUpper, bool hasLower, const QSet<QString>& segmented)
{
    QStringList queue;
    for (const QString& id : toothOrder()) {
        if (!(isUpperTooth(id) ? hasUpper : hasLower)) continue;
        // Among the ids of toothOrder the digit 8 occurs only as a position, so this test drops
        // exactly 18, 28, 38 and 48.
        if (segmented.contains(id) || id.contains(QLatin1Char('8'))) continue;
        queue << id;
    }
    return queue;
}

// Walks a fixed list instead of the chosen set, because a QSet has no dependable order. Chosen
// teeth outside these six are ignored.
QStringList queueForDistalizer(const QSet<QString>& chosen, const QSet<QString>& segmented)
{
    QStringList queue;
    for (const char* id : {"16", "14", "13", "23", "24", "26"})
        if (chosen.contains(QLatin1String(id)) && !segmented.contains(QLatin1String(id))) queue << QLatin1String(id);
    return queue;
}

// a and b stand for the front supports of the two sides, c and d for their molars. A side must
// have both or neither, and at least one side must be there: 13 with 16 passes, 13 with 16 and 26
// fails because 26 has no front partner, and an empty choice fails on the last term.
bool supportingTeethComplete(bool a, bool b, bool c, bool d) { return a == c && b == d && (c || d); }

bool supportingTeethComplete(const QSet<QString>& t)
{
    return supportingTeethComplete(t.contains("13") || t.contains("14"), t.contains("23") || t.contains("24"),
                                   t.contains("16"), t.contains("26"));
}

// The two teeth that can stand in for each other as front support of one side; other ids give a
// null string.
QString pairedSupportingTooth(const QString& id)
{
    if (id == "13") return "14";
    if (id == "14") return "13";
    if (id == "23") return "24";
    if (id == "24") return "23";
    return QString();
}

// Puts a dot between the digits, "16" becoming "1.6"; text of another length comes back unchanged.
QString toothName(const QString& id) { return id.size() == 2 ? QString("%1.%2").arg(id[0]).arg(id[1]) : id; }

QStringList bracketTeeth(bool upper)
{
    return upper ? QStringList{"16", "15", "14", "13", "12", "11", "21", "22", "23", "24", "25", "26"}
                 : QStringList{"46", "45", "44", "43", "42", "41", "31", "32", "33", "34", "35", "36"};
}

QString toothNames(const QStringList& ids)
{
    QStringList names;
    for (const QString& id : ids) names << toothName(id);
    return names.join(QStringLiteral(", "));
}

QString pickPointMessage(const QString& id, int pickCount)
{
    const QString text =
        pickCount == 0
            ? QCoreApplication::translate("CmdTeethSegmentation",
                                          "Tooth %1, point 1 of 2: double-click its buccal side on the gum line,\n"
                                          "where the crown meets the gum, half way along the tooth.")
            : QCoreApplication::translate("CmdTeethSegmentation",
                                          "Tooth %1, point 2 of 2: double-click its lingual side on the gum line,\n"
                                          "where the crown meets the gum, half way along the tooth.");
    return text.arg(toothName(id));
}

QString notIdentifiedAdvice()
{
    return QCoreApplication::translate(
        "CmdTeethSegmentation",
        "Pick the buccal point and then the lingual point on the gum line, where the crown meets the gum, half way "
        "along the tooth, each in the view the step turns to (zoom in or turn the model where the gum line is "
        "hidden). Pick the tooth again, or skip it.");
}

QString runEndMessage(const QStringList& notSegmented)
{
    if (notSegmented.isEmpty()) return QCoreApplication::translate("CmdTeethSegmentation", "Segmentation completed.");
    return QCoreApplication::translate("CmdTeethSegmentation",
                                       "Segmentation ended without %1: segment these teeth in a new run, or leave "
                                       "them out.")
        .arg(toothNames(notSegmented));
}

namespace {

// The place of a tooth along the arch, from the patient's right to the left:
// the right distal end first (18 upper, 48 lower), the left one last.
int archSequence(const QString& id)
{
    // Upper 18, 11, 21, 28 give 0, 7, 8, 15, and lower 48, 41, 31, 38 give the same. The numbers
    // compare only within one jaw, which is why segmentRefusal skips teeth of the other jaw first.
    const int q = quadrantOf(id), n = positionOf(id);
    const bool right = q == 1 || q == 4;
    return right ? 8 - n : 7 + n;
}

point meanOf(const meshkernel::Mesh& m)
{
    point c(0, 0, 0);
    for (const point& p : m.vertices) c += p;
    return m.vertices.empty() ? c : c / float(m.vertices.size());
}

// The share of the smaller mesh's vertices that the other mesh has too (both
// cut from one arch, a shared vertex is the same point).
float sharedShare(const meshkernel::Mesh& a, const meshkernel::Mesh& b)
{
    if (a.vertices.empty() || b.vertices.empty()) return 0.0f;
    // Measuring against the smaller mesh lets a fragment lying wholly inside a large cut score
    // 1.0, however small a part of the large one it is. If 300 of its 400 vertices are found in
    // the other mesh, the share is 0.75.
    const meshkernel::Mesh& small = a.vertices.size() <= b.vertices.size() ? a : b;
    const meshkernel::Mesh& large = &small == &a ? b : a;
    const meshkernel::KDtree tree(large.vertices);
    size_t shared = 0;
    for (const point& p : small.vertices) shared += tree.closest_to_pt_idx(p.data(), 1e-8f) >= 0 ? 1 : 0;
    return float(shared) / float(small.vertices.size());
}

}  // namespace

// Returns an empty string when the segment is acceptable, otherwise the first objection found:
// overlap with a placed tooth, then wrong side of the midline, then wrong order along the arch.
// Placed teeth without a mesh, of the other jaw or with the same id are passed over, so cutting a
// tooth again is not judged against its earlier self.
QString segmentRefusal(const QString& id, const meshkernel::Mesh& segment, const std::vector<PlacedTooth>& placed,
                       const point& archCentre)
{
    constexpr float kMostShared = 0.5f, kMidlineSlack = 0.25f;
    constexpr double kOrderSlack = 2.0;  // degrees around the arch
    const QString own = toothName(id);
    for (const PlacedTooth& t : placed)
        if (t.mesh && t.id != id && isUpperTooth(t.id) == isUpperTooth(id) && sharedShare(segment, *t.mesh) > kMostShared)
            return QCoreApplication::translate("CmdTeethSegmentation",
                                               "The tooth cut out at these points overlaps %1, segmented before: "
                                               "both points go on the gum line of %2 itself.")
                .arg(toothName(t.id), own);

    // Typical crown widths along the arch (mm), first incisor to second molar.
    static const float kUpperWidth[7] = {8.5f, 6.5f, 7.5f, 7.0f, 6.5f, 10.0f, 9.0f};
    static const float kLowerWidth[7] = {5.0f, 5.5f, 6.5f, 7.0f, 7.0f, 11.0f, 10.5f};
    const point c = meanOf(segment);
    // The clamp keeps the index inside the seven-entry width tables: a third molar borrows the
    // second molar's width.
    const int q = quadrantOf(id), n = std::clamp(positionOf(id), 1, 7);
    const float side = q == 2 || q == 3 ? 1.0f : -1.0f;  // the patient's left at +x
    // Across the midline by more than a share of its width: a central incisor
    // of a crowded arch may lean over it, but not stand on the other side.
    const float slack = kMidlineSlack * (isUpperTooth(id) ? kUpperWidth[n - 1] : kLowerWidth[n - 1]);
    // Multiplying by side makes the tooth's own half positive. For 11 the slack is 0.25 * 8.5 =
    // 2.125 mm, so a mean at x = 2 passes and one at x = 3 is refused. The midline here is x = 0;
    // archCentre matters only for the angles below.
    if (c[0] * side < -slack)
        return QCoreApplication::translate("CmdTeethSegmentation",
                                           "The tooth cut out at these points lies across the midline from %1: "
                                           "both points go on the gum line of %1 itself.")
            .arg(own);

    // Around the arch seen from above, from the patient's right (-x) over the
    // front (+z) to the left.
    auto around = [&archCentre](const point& p) {
        // With x as the first argument and z as the second, the front is 0 degrees, the patient's
        // right -90 and the left +90, so the angle grows in the same direction as archSequence.
        return std::atan2(double(p[0] - archCentre[0]), double(p[2] - archCentre[2])) * 180.0 / M_PI;
    };
    const double at = around(c);
    const int sequence = archSequence(id);
    for (const PlacedTooth& t : placed) {
        if (!t.mesh || t.id == id || isUpperTooth(t.id) != isUpperTooth(id)) continue;
        const double other = around(meanOf(*t.mesh));
        const int order = archSequence(t.id) - sequence;
        if (order == 0 || std::fabs(at - other) <= kOrderSlack) continue;
        // A tooth later in the sequence must also have the larger angle. With 13 being cut at -20
        // degrees and 12 placed at -30, order is 1 but the angle is smaller, so the cut is
        // refused. Angles within 2 degrees of each other were skipped above, as too close to tell
        // an order.
        if ((order > 0) != (other > at))
            return QCoreApplication::translate("CmdTeethSegmentation",
                                               "The tooth cut out at these points lies beyond %1 along the arch, "
                                               "where %2 cannot stand: both points go on the gum line of %2 itself.")
                .arg(toothName(t.id), own);
    }
    return QString();
}

// Treats the points as a closed line and places handles on existing points, about a sixteenth of
// the length apart. For 160 points 1 mm apart, spacing is 10: the first handle is p[5], the next
// p[15]. How many come out depends on how the points are spaced.
std::vector<point> marginHandlePositions(const std::vector<point>& p)
{
    std::vector<point> handles;
    const size_t n = p.size();
    if (n < 2) return handles;
    float length = 0.0f;
    for (size_t i = 1; i < n; ++i) length += dist(p[i], p[i - 1]);
    // The closing segment counts towards the length, though the walks below stop at the last point
    // and never cross it.
    length += dist(p[n - 1], p[0]);
    const float spacing = length * 0.0625f;

    float walked = 0.0f;
    size_t first = n;
    for (size_t j = 0; j + 1 < n; ++j) {
        walked += dist(p[j + 1], p[j]);
        if (walked > spacing * 0.5f) {
            first = j;
            break;
        }
    }
    // Reached when the points all coincide: the length is 0 and the walk never exceeds it.
    if (first == n) return handles;
    handles.push_back(p[first]);
    walked = 0.0f;
    for (size_t j = first; j + 1 < n; ++j) {
        walked += dist(p[j + 1], p[j]);
        if (walked > spacing) {
            handles.push_back(p[j]);
            walked = 0.0f;
        }
    }
    return handles;
}

// Snaps the first kMarginHandles handles to arch vertices, cuts out the arch around them and
// traces a closed path through them there. The tree must be built directly on arch->vertices,
// since both its indices and its pointers are used as positions in that array. On failure it
// returns false and leaves line untouched.
bool retraceMarginLine(meshkernel::Mesh* arch, const meshkernel::KDtree* tree, const std::vector<point>& handles,
                       std::vector<point>& line)
{
    if (!arch || !tree || handles.size() < size_t(kMarginHandles) || arch->vertices.empty()) return false;
    // The arch vertices under the handles.
    std::vector<int> onArch;
    point centre(0, 0, 0);
    for (int k = 0; k < kMarginHandles; ++k) {
        const int v = tree->closest_to_pt_idx(handles[size_t(k)].data(), 0.0f);
        if (v < 0 || size_t(v) >= arch->vertices.size()) return false;
        onArch.push_back(v);
        centre += arch->vertices[size_t(v)];
    }
    centre /= float(kMarginHandles);
    float radius = 0.0f;
    for (int v : onArch) radius = std::max(radius, dist(arch->vertices[size_t(v)], centre));

    // The part of the arch the paths may take.
    std::vector<const float*> near;
    // The reach grows with the spread of the handles, plus a fixed margin: a radius of 5 gives
    // 9.7. Too small a reach could leave out a handle vertex, which ends the retrace below.
    tree->find_n_closest_to_pt(near, centre.data(), radius * 1.34f + 3.0f);
    std::unordered_map<int, int> local;
    local.reserve(near.size());
    const float* base = arch->vertices[0].data();
    // The tree hands back pointers to the vertices' coordinates; the distance from the first one
    // divided by three floats per point is the arch index. It maps to the position in near, which
    // is taken as the vertex number in region.
    for (size_t i = 0; i < near.size(); ++i) local.emplace(int((near[i] - base) / 3), int(i));
    auto region = std::make_unique<meshkernel::Mesh>(arch, near);
    // The index map holds only if region kept one vertex per entry of near, so a different count
    // ends the retrace.
    if (region->vertices.size() != near.size()) return false;

    std::vector<int> loopVertices;
    loopVertices.reserve(onArch.size());
    for (int v : onArch) {
        const auto it = local.find(v);
        if (it == local.end()) return false;
        loopVertices.push_back(it->second);
    }
    std::vector<point> points;
    std::vector<int> loop;
    meshkernel::traceVertexLoop(region.get(), loopVertices, points, loop, point(0, 1, 0));
    if (points.size() < 3) return false;
    line = std::move(points);
    return true;
}

// Here -1 means no table for that arch; other values count letters from A, so 0 and 2 give A for
// the upper line and C for the lower. The line break appears only when both arches have text.
QString bracketTablesMessage(int upperTable, int lowerTable)
{
    QString text;
    if (upperTable != -1)
        text += QCoreApplication::translate("CmdTeethSegmentation", "Upper arch bracket positioning ") +
                QChar(char16_t(u'A' + upperTable));
    if (lowerTable != -1) {
        if (!text.isEmpty()) text += "\n";
        text += QCoreApplication::translate("CmdTeethSegmentation", "Lower arch bracket positioning ") +
                QChar(char16_t(u'A' + lowerTable));
    }
    return text;
}

// The bracket tray takes precedence when both flags are set.
int defaultBracketFamily(bool bracketTray, bool digitalDistalizer)
{
    if (bracketTray) return 3;
    if (digitalDistalizer) return 2;
    return 0;
}

namespace {

// Out of the arch at the tooth's place around it, on the occlusal plane.
point outwardOf(const QString& id)
{
    // Angle around the arch from the front (degrees) by position.
    static const double aroundArch[] = {10.0, 28.0, 45.0, 62.0, 72.0, 82.0, 88.0, 90.0};
    // Clamping keeps the table index valid: an id without a position digit is treated as position
    // 1. The result is a horizontal unit vector, for tooth 11 about (-0.17, 0, 0.98).
    const int position = std::clamp(positionOf(id), 1, 8), quadrant = quadrantOf(id);
    const double around = aroundArch[position - 1] * M_PI / 180.0;
    const float side = quadrant == 2 || quadrant == 3 ? 1.0f : -1.0f;  // the patient's left at +x
    return point(side * float(std::sin(around)), 0.0f, float(std::cos(around)));
}

}  // namespace

bool picksSwapped(const QString& id, const point& buccal, const point& lingual)
{
    // The buccal pick should lie further out than the lingual one, so a negative projection means
    // they were taken in reverse. Height plays no part, as the outward direction has no y, and two
    // equal picks do not count as swapped.
    return dot(buccal - lingual, outwardOf(id)) < 0.0f;
}

// Gives the viewing direction and the up vector for a pick. The viewer starts on the biting side,
// below an upper tooth and above a lower one, and is tilted outward for the first pick or inward
// by 35 degrees for any other.
PickView pickView(const QString& id, int pickCount)
{
    const point outward = outwardOf(id);
    const point occlusal(0.0f, isUpperTooth(id) ? -1.0f : 1.0f, 0.0f);
    const bool buccal = pickCount == 0;
    // An incisor's buccal face stands steep: it is seen nearly from the
    // front, the gum line over it clear of the crown.
    const double buccalTilt = positionOf(id) <= 2 ? 70.0 : 55.0;
    const double tilt = (buccal ? buccalTilt : 35.0) * M_PI / 180.0;
    const point towardViewer = meshkernel::normalized(
        point(occlusal * float(std::cos(tilt)) + outward * float((buccal ? 1.0 : -1.0) * std::sin(tilt))));
    const point up(0.0f, 1.0f, 0.0f);
    // Taking the part along the view out of +y leaves an up vector at right angles to it. The
    // tilts of 35, 55 and 70 degrees keep the view from running parallel to +y, where nothing
    // would be left to normalize.
    return PickView{-towardViewer, meshkernel::normalized(point(up - towardViewer * dot(up, towardViewer)))};
}

}  // namespace toothsegmentation
