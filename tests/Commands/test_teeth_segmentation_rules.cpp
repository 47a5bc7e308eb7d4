// The rules of the teeth segmentation step apart from its page: the queues of a
// run, the supporting-teeth rule, the instruction and bracket table texts, the
// margin-line handles and the bounded re-trace of a margin line on an arch.
#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>
#include <cmath>
#include <memory>
#include <vector>

#include "KDtree.h"
#include "Mesh.h"
#include "TemplateArch.h"
#include "TeethTemplates.h"
#include "shared.h"
#include "toothsegmentation.h"

using meshkernel::point;
namespace ts = toothsegmentation;

TEST(TeethSegmentationRules, ToothOrderAndQueues)
{
    const QStringList& order = ts::toothOrder();
    ASSERT_EQ(order.size(), 32);
    EXPECT_EQ(order.first(), "18");
    EXPECT_EQ(order[8], "21");
    EXPECT_EQ(order[16], "38");
    EXPECT_EQ(order.last(), "48");
    EXPECT_TRUE(ts::isUpperTooth("28"));
    EXPECT_FALSE(ts::isUpperTooth("31"));
    EXPECT_EQ(ts::quadrantOf("46"), 4);
    EXPECT_EQ(ts::positionOf("46"), 6);

    // The upper arch alone, nothing segmented: 14 teeth, third molars left out.
    EXPECT_EQ(ts::queueForBrackets(true, false, {}),
              QStringList({"17", "16", "15", "14", "13", "12", "11", "21", "22", "23", "24", "25", "26", "27"}));
    // Both arches: 27 is followed by 37; segmented teeth are not queued again.
    const QStringList both = ts::queueForBrackets(true, true, {"16", "44"});
    EXPECT_EQ(both.size(), 26);
    EXPECT_EQ(both.indexOf("37"), both.indexOf("27") + 1);
    EXPECT_FALSE(both.contains("16"));
    EXPECT_FALSE(both.contains("44"));
    EXPECT_EQ(both.last(), "47");
    EXPECT_TRUE(ts::queueForBrackets(false, false, {}).isEmpty());

    // The distalizer queue in its fixed order.
    EXPECT_EQ(ts::queueForDistalizer({"26", "13", "16", "24", "11"}, {"24"}), QStringList({"16", "13", "26"}));
}

TEST(TeethSegmentationRules, SupportingTeethGoTogetherOnEachSide)
{
    struct Row {
        QSet<QString> teeth;
        bool complete;
    };
    const Row rows[] = {
        {{}, false},
        {{"16"}, false},
        {{"16", "14"}, true},
        {{"16", "13"}, true},
        {{"13"}, false},
        {{"16", "13", "26"}, false},
        {{"16", "14", "26", "24"}, true},
        {{"26", "23"}, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(QStringList(r.teeth.values()).join(",").toStdString());
        EXPECT_EQ(ts::supportingTeethComplete(r.teeth), r.complete);
    }
    EXPECT_EQ(ts::pairedSupportingTooth("13"), "14");
    EXPECT_EQ(ts::pairedSupportingTooth("24"), "23");
    EXPECT_TRUE(ts::pairedSupportingTooth("16").isEmpty());
}

TEST(TeethSegmentationRules, MessageTexts)
{
    EXPECT_EQ(ts::pickPointMessage("26", 0), "Tooth 2.6, point 1 of 2: double-click its buccal side on the gum line,\n"
                                             "where the crown meets the gum, half way along the tooth.");
    EXPECT_EQ(ts::pickPointMessage("15", 1), "Tooth 1.5, point 2 of 2: double-click its lingual side on the gum line,\n"
                                             "where the crown meets the gum, half way along the tooth.");
    EXPECT_EQ(ts::runEndMessage({}), "Segmentation completed.");
    EXPECT_EQ(ts::runEndMessage({"21", "22"}),
              "Segmentation ended without 2.1, 2.2: segment these teeth in a new run, or leave them out.");

    EXPECT_EQ(ts::bracketTablesMessage(1, 0),
              "Upper arch bracket positioning B\nLower arch bracket positioning A");
    EXPECT_EQ(ts::bracketTablesMessage(-1, 2), "Lower arch bracket positioning C");
    EXPECT_EQ(ts::bracketTablesMessage(0, -1), "Upper arch bracket positioning A");
    EXPECT_TRUE(ts::bracketTablesMessage(-1, -1).isEmpty());

    EXPECT_EQ(ts::defaultBracketFamily(true, true), 3);
    EXPECT_EQ(ts::defaultBracketFamily(false, true), 2);
    EXPECT_EQ(ts::defaultBracketFamily(false, false), 0);
}

TEST(TeethSegmentationRules, MarginHandlesAlongTheLine)
{
    // A dense circle (400 short segments, the closing one short too).
    std::vector<point> circle;
    const int n = 400;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        circle.emplace_back(float(5 * std::cos(a)), 0.0f, float(5 * std::sin(a)));
    }
    const float length = float(2 * M_PI * 5);
    const float step = dist(circle[1], circle[0]);
    const std::vector<point> handles = ts::marginHandlePositions(circle);
    ASSERT_GE(handles.size(), 15u);
    ASSERT_LE(handles.size(), 16u);
    // Arc length of a point of the circle from the first point.
    auto along = [&](const point& p) {
        double a = std::atan2(double(p[2]), double(p[0]));
        if (a < -1e-6) a += 2 * M_PI;
        return float(a * 5);
    };
    EXPECT_NEAR(along(handles[0]), length / 32, step * 1.01f);
    for (size_t k = 1; k < handles.size(); ++k)
        EXPECT_NEAR(along(handles[k]) - along(handles[k - 1]), length / 16, step * 1.01f) << k;

    // A line of few long segments gets few handles; too short a line none.
    const std::vector<point> square = {point(0, 0, 0), point(1, 0, 0), point(1, 0, 1), point(0, 0, 1)};
    EXPECT_LT(ts::marginHandlePositions(square).size(), 14u);
    EXPECT_TRUE(ts::marginHandlePositions({point(0, 0, 0)}).empty());
}

TEST(TeethSegmentationRules, RetraceOnTheNeighbourhoodMatchesTheWholeArch)
{
    templatearch::SyntheticArch arch = templatearch::buildArch(true);
    TeethTemplates templates(arch.mesh.get(), arch.tree.get(), nullptr, nullptr, point(0, 1, 0));
    point buccal, lingual;
    templatearch::picksFor(arch, 16, buccal, lingual);
    std::vector<point> margin;
    ASSERT_TRUE(templates.identifyTooth(1, 6, buccal, lingual, margin, point(), point()));
    std::vector<point> handles = ts::marginHandlePositions(templates.getMarginLine());
    ASSERT_GE(handles.size(), 14u);
    // One handle moved 0.3 mm outward, as a drag over the arch leaves it.
    handles[3] += arch.outward.at(16) * 0.3f;

    std::vector<point> bounded;
    ASSERT_TRUE(ts::retraceMarginLine(arch.mesh.get(), arch.tree.get(), handles, bounded));

    // The same loop traced on the whole arch.
    std::vector<int> through;
    for (int k = 0; k < ts::kMarginHandles; ++k)
        through.push_back(arch.tree->closest_to_pt_idx(handles[size_t(k)].data(), 0.0f));
    std::vector<point> whole;
    std::vector<int> loop;
    meshkernel::traceVertexLoop(arch.mesh.get(), through, whole, loop, point(0, 1, 0));
    ASSERT_GT(whole.size(), 20u);
    auto farthest = [](const std::vector<point>& a, const std::vector<point>& b) {
        float worst = 0.0f;
        for (const point& p : a) {
            float nearest = 1e9f;
            for (const point& q : b) nearest = std::min(nearest, dist(p, q));
            worst = std::max(worst, nearest);
        }
        return worst;
    };
    EXPECT_LT(farthest(bounded, whole), 0.3f);
    EXPECT_LT(farthest(whole, bounded), 0.3f);
    // It passes through every handle's vertex.
    for (int v : through) {
        float nearest = 1e9f;
        for (const point& q : bounded) nearest = std::min(nearest, dist(q, arch.mesh->vertices[size_t(v)]));
        EXPECT_LT(nearest, 1e-5f);
    }

    // Fewer than 14 handles: refused, the line untouched.
    std::vector<point> untouched = {point(1, 2, 3)};
    handles.resize(13);
    EXPECT_FALSE(ts::retraceMarginLine(arch.mesh.get(), arch.tree.get(), handles, untouched));
    EXPECT_EQ(untouched, std::vector<point>{point(1, 2, 3)});
    EXPECT_FALSE(ts::retraceMarginLine(nullptr, nullptr, handles, untouched));
}

TEST(TeethSegmentationRules, PickViewsLookAtTheSideAskedFor)
{
    // The template arch as the orientation step turns an arch: for every tooth
    // the buccal pick is asked with the camera outside the arch (an
    // incisor's nearly from the front), the lingual one inside it, both from the
    // occlusal side, the world's up on top.
    for (bool upper : {true, false}) {
        const templatearch::SyntheticArch arch = templatearch::buildArch(upper);
        const point occlusal(0, upper ? -1.0f : 1.0f, 0);
        for (const auto& [key, outward] : arch.outward) {
            if (key % 10 == 8) continue;
            SCOPED_TRACE(key);
            for (int pick : {0, 1}) {
                const ts::PickView v = ts::pickView(QString::number(key), pick);
                const point toViewer = -v.intoScreen;
                const float side = pick == 0 ? 1.0f : -1.0f;
                const bool fromTheFront = pick == 0 && key % 10 <= 2;
                EXPECT_GT(side * dot(toViewer, outward), fromTheFront ? 0.9f : 0.3f) << pick;
                EXPECT_GT(dot(toViewer, occlusal), fromTheFront ? 0.3f : 0.5f) << pick;
                EXPECT_NEAR(dot(v.intoScreen, v.screenUp), 0.0f, 1e-5f);
                EXPECT_GT(v.screenUp[1], 0.0f);
            }
        }
    }
}
