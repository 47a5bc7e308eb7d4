/*
 * Settles which side of the patient, right or left, a screw slot, a caption or a point on a scan
 * belongs to, and words the objection when an arm and its TAD disagree. Slots and captions follow
 * a fixed numbering. For points, archFrameOf derives a frame from the mesh alone, and sideOf then
 * measures against that frame. Whatever cannot be decided comes back as Side::None, an empty
 * string or a frame returned before found is set, so callers must treat these as "unknown".
 */
#include "tadsides.h"

#include <QCoreApplication>
#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "Mesh.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace tadsides {

// Even slots are right and odd ones left: 2 gives Right, 5 gives Left. The range check must come
// first, because -1 % 2 is -1 in C++ and the -1 of slotOfScrewName would otherwise count as Left.
Side sideOfSlot(int slot)
{
    if (slot < 0 || slot > 5) return Side::None;
    return slot % 2 == 0 ? Side::Right : Side::Left;
}

// Parses what follows the six characters of the prefix: "screw_3" gives 3, "screw_x" gives -1. The
// number is not limited to the known slots; sideOfSlot answers None for one such as 9.
int slotOfScrewName(const QString& name)
{
    if (!name.startsWith(QLatin1String("screw_"))) return -1;
    bool ok = false;
    const int slot = name.mid(6).toInt(&ok);
    return ok ? slot : -1;
}

// Looks for the English words in any letter case, so it needs the untranslated caption, as
// slotCaption returns it. Null counts as empty text, and "right" wins if both words occur.
Side sideOfCaption(const char* caption)
{
    const QString text = QString::fromLatin1(caption ? caption : "").toLower();
    if (text.contains(QLatin1String("right"))) return Side::Right;
    if (text.contains(QLatin1String("left"))) return Side::Left;
    return Side::None;
}

QString sideWord(Side side)
{
    switch (side) {
    case Side::Right: return QCoreApplication::translate("tadsides", "right");
    case Side::Left: return QCoreApplication::translate("tadsides", "left");
    default: return QString();
    }
}

// The order must match the parity rule in sideOfSlot. The texts are only marked for translation
// here; armToTadProblem translates them under the same "MainWindow" context.
const char* slotCaption(int slot)
{
    static const char* const captions[6] = {
        QT_TRANSLATE_NOOP("MainWindow", "Anterior right"),  QT_TRANSLATE_NOOP("MainWindow", "Anterior left"),
        QT_TRANSLATE_NOOP("MainWindow", "Posterior right"), QT_TRANSLATE_NOOP("MainWindow", "Posterior left"),
        QT_TRANSLATE_NOOP("MainWindow", "Optional right"),  QT_TRANSLATE_NOOP("MainWindow", "Optional left")};
    return slot >= 0 && slot < 6 ? captions[slot] : "";
}

// An empty result means no objection, which includes an arm or slot whose side is unknown. The
// slot's nominal side is checked before the position, so the swapped-sides message appears only
// when arm and slot agree.
QString armToTadProblem(Side armSide, int slot, const point& origin)
{
    const Side placed = sideOfSlot(slot);
    if (armSide == Side::None || placed == Side::None) return QString();
    const QString tad = QCoreApplication::translate("MainWindow", slotCaption(slot)).simplified();
    if (placed != armSide)
        return QCoreApplication::translate("tadsides",
                                           "That is the TAD \"%1\", on the patient's %2 side: this arm goes to a "
                                           "TAD on the patient's %3 side.")
            .arg(tad, sideWord(placed), sideWord(armSide));
    // Negative x is the patient's right here. Within 1 unit of the middle no side is claimed: x =
    // -0.6 passes for any slot, while x = -4 contradicts slot 1.
    const Side at = origin[0] < -1.0f ? Side::Right : origin[0] > 1.0f ? Side::Left : Side::None;
    if (at != Side::None && at != placed)
        return QCoreApplication::translate("tadsides",
                                           "The TAD \"%1\" was placed for the patient's %2 side but stands on the "
                                           "%3 side: the TADs were placed on swapped sides. Place each again on its "
                                           "own side in the TAD step.")
            .arg(tad, sideWord(placed), sideWord(at));
    return QString();
}

ArchFrame archFrameOf(const Mesh& m, bool upper)
{
    ArchFrame frame;
    const size_t n = m.vertices.size();
    if (n < 100 || m.faces.empty()) return frame;
    Eigen::Vector3d mean = Eigen::Vector3d::Zero();
    for (const point& v : m.vertices) mean += Eigen::Vector3d(v[0], v[1], v[2]);
    mean /= double(n);
    Eigen::Matrix3d cov = Eigen::Matrix3d::Zero();
    for (const point& v : m.vertices) {
        const Eigen::Vector3d d = Eigen::Vector3d(v[0], v[1], v[2]) - mean;
        cov += d * d.transpose();
    }
    // Eigen sorts the eigenvalues in increasing order, so column 0 is the direction of least
    // spread, taken as the height, and column 2 that of the greatest. The sign of an eigenvector
    // is arbitrary, which is why crownward may still be flipped below.
    const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> eig(cov);
    const auto axis = [&](int k) {
        const Eigen::Vector3d c = eig.eigenvectors().col(k);
        return meshkernel::normalized(point(float(c[0]), float(c[1]), float(c[2])));
    };
    point crownward = axis(0);
    const point e1 = axis(2), e2 = axis(1);
    const point c{float(mean[0]), float(mean[1]), float(mean[2])};

    // Toward the crowns: away from the cut rim of the scan (its border), or,
    // on a closed model, toward where its outer ring stands beyond its middle.
    {
        // An edge is keyed by its sorted vertex pair, so neighbouring faces count the same edge
        // whichever way they run along it. A count of 1 marks the border.
        std::map<std::pair<int, int>, int> edges;
        for (const Mesh::Face& f : m.faces)
            for (int k = 0; k < 3; ++k) ++edges[std::minmax(f[k], f[(k + 1) % 3])];
        double border = 0.0, all = 0.0;
        int borders = 0;
        for (const auto& [e, count] : edges)
            if (count == 1) {
                border += double(meshkernel::dot(m.vertices[size_t(e.first)] - c, crownward));
                ++borders;
            }
        for (const point& v : m.vertices) all += double(meshkernel::dot(v - c, crownward));
        if (borders >= 20) {
            if (border / borders > all / double(n)) crownward = -crownward;
        } else {
            float reach = 0.0f;
            for (const point& v : m.vertices)
                reach = std::max(reach, std::hypot(meshkernel::dot(v - c, e1), meshkernel::dot(v - c, e2)));
            double outer = 0.0, inner = 0.0;
            int nOuter = 0, nInner = 0;
            for (const point& v : m.vertices) {
                const point d = v - c;
                const float r = std::hypot(meshkernel::dot(d, e1), meshkernel::dot(d, e2));
                if (r > 0.75f * reach) outer += meshkernel::dot(d, crownward), ++nOuter;
                if (r < 0.25f * reach) inner += meshkernel::dot(d, crownward), ++nInner;
            }
            if (nOuter == 0 || nInner == 0) return frame;
            if (outer / nOuter < inner / nInner) crownward = -crownward;
        }
    }

    // The crowns: the vertices of the quarter of the height nearest the tips.
    float low = 1e30f, high = -1e30f;
    for (const point& v : m.vertices) {
        const float h = meshkernel::dot(v - c, crownward);
        low = std::min(low, h);
        high = std::max(high, h);
    }
    // With heights from -6 to 10 the band starts at 6.
    const float tipBand = high - 0.25f * (high - low);
    std::vector<point> crowns;
    point sum(0, 0, 0);
    for (const point& v : m.vertices)
        if (meshkernel::dot(v - c, crownward) >= tipBand) {
            const point d = v - c;
            // Dropping the height leaves an offset from c within the e1/e2 plane; c is added back
            // when frame.centre is set.
            const point flat = e1 * meshkernel::dot(d, e1) + e2 * meshkernel::dot(d, e2);
            crowns.push_back(flat);
            sum += flat;
        }
    if (crowns.size() < 50) return frame;
    const point centre = sum / float(crowns.size());

    // The open back: the widest run of near empty sectors round the crowns'
    // centroid; the front lies opposite it.
    constexpr int kSectors = 36;
    int count[kSectors] = {};
    for (const point& q : crowns) {
        const point d = q - centre;
        const float a = std::atan2(meshkernel::dot(d, e2), meshkernel::dot(d, e1));
        // Each sector spans 10 degrees. An angle of exactly pi gives 36, hence the clamp to 35.
        int s = int(std::floor((a + float(M_PI)) / (2.0f * float(M_PI)) * kSectors));
        count[std::clamp(s, 0, kSectors - 1)]++;
    }
    const int most = *std::max_element(count, count + kSectors);
    // Empty means under 5% of the fullest sector: with 200 there, 9 is empty and 10 is not. The
    // double modulo lets s be -1 or run past 35.
    const auto empty = [&](int s) { return count[((s % kSectors) + kSectors) % kSectors] * 20 < most; };
    int bestStart = -1, bestLength = 0;
    for (int s = 0; s < kSectors; ++s) {
        // Counting only from the first sector of a run measures a gap across the wrap in full:
        // sectors 34 to 3 give start 34, length 6.
        if (!empty(s) || empty(s - 1)) continue;
        int length = 0;
        while (length < kSectors && empty(s + length)) ++length;
        if (length > bestLength) bestLength = length, bestStart = s;
    }
    // A U open over at least 40 degrees, and closed over at least half the turn.
    if (bestStart < 0 || bestLength < 4 || bestLength > kSectors / 2) return frame;
    // That gap has its middle at 37 sectors, 370 - 180 = 190 degrees; cosine and sine need no
    // wrapping.
    const float mid = (float(bestStart) + 0.5f * float(bestLength)) / kSectors * 2.0f * float(M_PI) - float(M_PI);
    const point back = meshkernel::normalized(e1 * std::cos(mid) + e2 * std::sin(mid));
    frame.front = -back;
    // The patient's left is up x front, up pointing from the crowns of an
    // upper arch (toward those of a lower one).
    const point up = upper ? -crownward : crownward;
    frame.left = meshkernel::normalized(meshkernel::cross(up, frame.front));
    frame.crownward = crownward;
    frame.centre = c + centre;
    float across = 0.0f;
    for (const point& q : crowns) across = std::max(across, std::fabs(meshkernel::dot(q - centre, frame.left)));
    frame.halfWidth = across;
    frame.found = true;
    return frame;
}

// The point must be in the mesh's coordinates. Its signed distance along left has to exceed the
// margin: with a margin of 2, 2.1 is Left, -2.1 is Right and exactly 2 is None.
Side sideOf(const ArchFrame& frame, const point& p, float margin)
{
    if (!frame.found) return Side::None;
    const float lateral = meshkernel::dot(p - frame.centre, frame.left);
    if (lateral > margin) return Side::Left;
    if (lateral < -margin) return Side::Right;
    return Side::None;
}

}  // namespace tadsides
