// Where a tooth cut out at its picks stands, judged against the teeth
// segmented before it, on the labelled real arches (RealScanTeethKit.h;
// skipped without them): a tooth identified at its own gum-line picks is
// taken on every arch; a tooth identified at the picks of a neighbour that is
// segmented already (it overlaps it), at the picks of its counterpart across
// the midline, or at the picks of a tooth beyond a segmented one along the
// arch is refused, the reason naming the tooth it collides with.
#include <gtest/gtest.h>

#include "RealScanTeethKit.h"
#include "toothsegmentation.h"

using namespace realteeth;
namespace ts = toothsegmentation;

namespace {

point archCentreOf(const Arch& a)
{
    Mesh* m = a.scene->getObjectByName(a.archName())->getMesh();
    m->need_bbox(false);
    return (m->bbox.min + m->bbox.max) * 0.5f;
}

// The teeth of the scene but `except`, as the segmentation step judges a new
// one against them.
std::vector<ts::PlacedTooth> placedBut(const Arch& a, const QString& except)
{
    std::vector<ts::PlacedTooth> placed;
    for (Object3D* o : a.scene->getAllObjectStartingWithName("tooth_"))
        if (o->getName().right(2) != except) placed.push_back({o->getName().right(2), o->getMesh()});
    return placed;
}

// Tooth `id` identified at the gum-line picks of tooth `at`; the reason it is
// refused against the scene's teeth but `id` (empty: taken). False when the
// identification itself fails.
bool refusalAt(Arch& a, const QString& id, const QString& at, QString& reason)
{
    const Scan::Tooth* t = toothOf(*a.scan, at);
    if (!t) return false;
    WorkerToothIdentification r;
    r.arch.reset(new Mesh(*a.scene->getObjectByName(a.archName())->getMesh()));
    r.tooth = id;
    r.buccal = t->buccal;
    r.lingual = t->lingual;
    workerToothIdentification(&r);
    std::unique_ptr<Mesh> segment(r.segmented);
    if (!r.identified || !segment) return false;
    reason = ts::segmentRefusal(id, *segment, placedBut(a, id), archCentreOf(a));
    return true;
}

}  // namespace

TEST(SegmentPlacesOnRealScans, OwnPicksAreTakenPicksOnAnotherToothAreRefused)
{
    std::vector<Arch> all = arches();
    if (all.empty()) GTEST_SKIP() << realscans::absentReason();
    for (Arch& a : all) {
        SCOPED_TRACE(a.scan->name);
        segment(a);
        // Every tooth at its own picks stands where it should among the others.
        for (const QString& id : a.identified) {
            Object3D* own = a.scene->getObjectByName("tooth_" + id);
            EXPECT_EQ(ts::segmentRefusal(id, *own->getMesh(), placedBut(a, id), archCentreOf(a)).toStdString(), "")
                << id.toStdString();
        }

        const QString q1 = a.scan->upper ? "1" : "4", q2 = a.scan->upper ? "2" : "3";
        struct Case {
            QString id, at, named;  // tooth, whose picks, the tooth the reason names
            QString missing;        // taken away before (a neighbour not segmented yet)
        };
        const std::vector<Case> cases = {
            // On the crown of the lateral incisor segmented before it.
            {q2 + "1", q2 + "2", "overlaps " + q2 + ".2", ""},
            // Across the midline, its counterpart not segmented yet.
            {q2 + "1", q1 + "1", "across the midline from " + q2 + ".1", q1 + "1"},
            // On the first premolar's crown, beyond the segmented canine,
            // the premolar not segmented yet.
            {q2 + "2", q2 + "4", "beyond " + q2 + ".3", q2 + "4"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE((c.id + " at the picks of " + c.at).toStdString());
            std::unique_ptr<Mesh> keep;
            if (!c.missing.isEmpty()) {
                Object3D* gone = a.scene->getObjectByName("tooth_" + c.missing);
                ASSERT_NE(gone, nullptr);
                keep.reset(new Mesh(*gone->getMesh()));
                a.scene->removeObject(gone);
            }
            QString reason;
            if (refusalAt(a, c.id, c.at, reason)) {
                EXPECT_TRUE(reason.contains(c.named)) << reason.toStdString();
                EXPECT_TRUE(reason.endsWith("the gum line of " + ts::toothName(c.id) + " itself."))
                    << reason.toStdString();
            }
            if (keep) a.scene->setObject(keep.release(), "tooth_" + c.missing, false, false);
        }
    }
}
