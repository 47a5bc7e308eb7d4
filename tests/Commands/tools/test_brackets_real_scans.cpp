// Brackets and bracket trays on the labelled real arches (RealScanTeethKit.h;
// skipped without them), every tooth segmented at its gum-line picks: the
// indirect-bonding brackets sit in the middle of their crowns along the arch
// at the table's height and meet no other; the tray of an arch holds the arch
// and the seat of every placed bracket, in one sound piece, also where only a
// few teeth carry brackets. Each bracket's offset and height error are
// printed, arch by arch.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "BracketHeights.h"
#include "MeshComponents.h"
#include "PrintableSolid.h"
#include "RealScanTeethKit.h"
#include "exporter/workerexporter.h"

using namespace realteeth;

namespace {

class BracketsOnRealScans : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        segmented = new std::vector<Arch>(arches());
        for (Arch& a : *segmented) segment(a);
    }
    static void TearDownTestSuite()
    {
        delete segmented;
        segmented = nullptr;
    }
    void SetUp() override
    {
        if (segmented->empty()) GTEST_SKIP() << realscans::absentReason();
    }
    // The brackets, jigs and cuts of an earlier placement taken away.
    static void unplace(Arch& a)
    {
        for (const char* prefix : {"bracket_", "jig_", "cut_"})
            for (Object3D* o : a.scene->getAllObjectStartingWithName(prefix)) a.scene->removeObject(o);
    }
    static std::vector<Arch>* segmented;
};

std::vector<Arch>* BracketsOnRealScans::segmented = nullptr;

}  // namespace

TEST_F(BracketsOnRealScans, SitInTheMiddleOfTheirCrownsAtTheTablesHeightApart)
{
    double sumOffset = 0.0;
    int placed = 0;
    for (Arch& a : *segmented) {
        SCOPED_TRACE(a.scan->name);
        EXPECT_TRUE(a.failed.isEmpty()) << a.failed.join(' ').toStdString();
        unplace(a);
        const Placement p = placeBrackets(a, scBracketPositioner::Step, true);
        std::printf("%s, table %c: tooth, offset along the arch (mm, + mesial), height below the occlusal end "
                    "(mm), wanted, error\n",
                    a.scan->name.c_str(), char('A' + p.row));
        // Every tooth the table has (first incisor to first molar) carries its bracket.
        int wanted = 0;
        for (const QString& t : a.identified) wanted += t.back().digitValue() <= 6 ? 1 : 0;
        EXPECT_EQ(int(p.teeth.size()), wanted);
        for (const QString& t : p.teeth) {
            const Scan::Tooth* tooth = toothOf(*a.scan, t);
            ASSERT_NE(tooth, nullptr);
            const BracketOnCrown b = judgeBracket(*a.scan, *tooth, *a.scene->getObjectByName("bracket_" + t)->getMesh());
            const float height = bracketheights::height(a.scan->upper, p.row, tooth->position);
            std::printf("  %s  %+5.2f  %5.2f  %4.2f  %+5.2f\n", t.toStdString().c_str(), b.offset, b.height, height,
                        b.height - height);
            // On its own crown, near its middle: a bracket on a neighbour, or
            // off the crown, is half a crown (3 mm or more) away.
            EXPECT_LE(std::fabs(b.offset), 1.5f) << t.toStdString();
            EXPECT_LE(std::fabs(b.height - height), 2.0f) << t.toStdString();
            sumOffset += std::fabs(b.offset);
            ++placed;
        }
        for (size_t i = 0; i < p.teeth.size(); ++i)
            for (size_t j = i + 1; j < p.teeth.size(); ++j)
                EXPECT_FALSE(meshesMeet(*a.scene->getObjectByName("bracket_" + p.teeth[i])->getMesh(),
                                        *a.scene->getObjectByName("bracket_" + p.teeth[j])->getMesh()))
                    << p.teeth[i].toStdString() << " and " << p.teeth[j].toStdString();
    }
    EXPECT_LT(sumOffset / placed, 0.3);
}

TEST_F(BracketsOnRealScans, TrayHoldsTheArchAndTheSeatOfEveryPlacedBracket)
{
    for (Arch& a : *segmented) {
        SCOPED_TRACE(a.scan->name);
        unplace(a);
        const Placement p = placeBrackets(a, scBracketPositioner::MBT018, false);
        // A few brackets, as on a lower arch bonded on one side only, or the
        // front of an upper one: the seats of the others taken away.
        const QStringList bonded = a.scan->upper ? QStringList{"14", "13", "12", "11", "21", "22", "23", "24"}
                                                 : QStringList{"34", "35", "36"};
        QStringList seats;
        for (const QString& t : p.teeth)
            if (bonded.contains(t))
                seats << t;
            else
                a.scene->removeObject(a.scene->getObjectByName("cut_" + t));
        ASSERT_FALSE(seats.isEmpty());

        WorkerExporter w;
        w.scene = a.scene.get();
        w.outputPath = QStringLiteral("tray.stl");
        workerBracketTray(&w);
        checkExportedSolids(&w);
        std::unique_ptr<Mesh> tray(a.scan->upper ? w.opposingArchMesh : w.workingArch);
        std::unique_ptr<Mesh> other(a.scan->upper ? w.workingArch : w.opposingArchMesh);
        EXPECT_EQ(other, nullptr);
        ASSERT_NE(tray, nullptr) << w.problems.join('\n').toStdString();
        EXPECT_TRUE(w.problems.isEmpty()) << w.problems.join('\n').toStdString();
        const meshkernel::SolidVerdict verdict = meshkernel::judgeSolid(tray.get());
        EXPECT_TRUE(verdict.sound());
        EXPECT_EQ(verdict.pieces, 1);

        // Inside the tray or on it: every seat, and the crowns of the arch up
        // to the second molars but where the base trims the scan's border
        // (at the back of a crown the scan ends on: a few vertices, by under
        // a millimetre).
        const meshkernel::meshDistance inTray(tray.get());
        auto outside = [&](const std::vector<point>& points, float& farthest) {
            int n = 0;
            farthest = 0.0f;
            for (const point& q : points) {
                const float d = inTray.getSignedDistanceFrom(q);
                n += d > 0.05f ? 1 : 0;
                farthest = std::max(farthest, d);
            }
            return n;
        };
        float farthest = 0.0f;
        for (const Scan::Tooth& t : a.scan->teeth) {
            if (t.position > 7) continue;
            const std::vector<point> crown = crownFrame(*a.scan, t).vertices;
            EXPECT_LE(outside(crown, farthest), int(crown.size()) * 3 / 100) << "crown " << idOf(t).toStdString();
            EXPECT_LT(farthest, 1.0f) << "crown " << idOf(t).toStdString();
        }
        for (const QString& t : seats)
            EXPECT_EQ(outside(a.scene->getObjectByName("cut_" + t)->getMesh()->vertices, farthest), 0)
                << "seat " << t.toStdString() << ", " << farthest << " mm out";
    }
}
