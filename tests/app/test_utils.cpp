// The small shared helpers: existing-file test, resource paths, random ids, the
// retain-size switches of hidden widgets and evenly spaced points on a segment.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QSet>
#include <QTemporaryDir>
#include <QWidget>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "utils.h"

using meshkernel::point;

// A folder, a missing path and an empty string must all come back as an empty result. QString
// compares a null and an empty string as equal, so this test accepts either.
TEST(Utils, ExistingFilePathKeepsOnlyExistingFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("case.vsp");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    // The folder carries the same extension as the real file, so a check by name or by bare
    // existence would wrongly accept it.
    QDir(dir.path()).mkdir("folder.vsp");

    EXPECT_EQ(existingFilePath(file), file);
    EXPECT_EQ(existingFilePath(dir.filePath("folder.vsp")), QString());
    EXPECT_EQ(existingFilePath(dir.filePath("missing.vsp")), QString());
    EXPECT_EQ(existingFilePath(QString()), QString());
}

TEST(Utils, ResourcePathsLeadToTheResourcesFolderBesideTheProgramFolder)
{
    // The program's folder is this test's folder; its parent gets a Resources/<folder>.
    QDir up(QCoreApplication::applicationDirPath());
    ASSERT_TRUE(up.cdUp());
    // Remembered before mkpath creates anything, so that the cleanup deletes a Resources folder
    // only when this test made it.
    const bool hadResources = up.exists("Resources");
    // The random part keeps the probe from matching a real resource folder, which matters because
    // the probe is later deleted with everything in it.
    const QString folder = "probe-" + generateRandomId();
    ASSERT_TRUE(up.mkpath("Resources/" + folder));
    const QString expectedDir = QDir(up.absoluteFilePath("Resources/" + folder)).absolutePath();
    EXPECT_EQ(getResourceDirPath(folder), expectedDir);
    EXPECT_EQ(getResourceFilePath(folder, "Poppins-Bold.ttf"), expectedDir + "/Poppins-Bold.ttf");
    QDir(expectedDir).removeRecursively();
    if (!hadResources) QDir(up.absoluteFilePath("Resources")).removeRecursively();

    // A missing folder on the way is skipped: the path stays where the walk stopped.
    const QString missing = "missing-" + generateRandomId();
    // The expected stopping place depends on the cleanup above. If Resources still exists, cd
    // enters it; if it was removed, cd fails and leaves the directory unchanged, so the walk is
    // expected to stop one level higher.
    QDir stop = up;
    stop.cd("Resources");
    EXPECT_EQ(getResourceFilePath(missing, "a.ttf"), stop.absolutePath() + "/a.ttf");
    EXPECT_TRUE(QDir::isAbsolutePath(getResourceFilePath(missing, "a.ttf")));
}

TEST(Utils, RandomIdsAreSixAlphabetCharactersAndVary)
{
    const QString alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QSet<QString> seen;
    QSet<QChar> used;
    // 500 ids of 6 characters give the 3000 draws counted below, about 48 for each of the 62
    // characters.
    for (int i = 0; i < 500; ++i) {
        const QString id = generateRandomId();
        ASSERT_EQ(id.size(), 6);
        for (QChar c : id) {
            ASSERT_TRUE(alphabet.contains(c)) << id.toStdString();
            used.insert(c);
        }
        seen.insert(id);
    }
    EXPECT_GT(seen.size(), 495);  // 62^6 possibilities: repeats are practically impossible
    EXPECT_GT(used.size(), 55);   // 3000 draws reach nearly every character
}

// The right widget's x position serves as the probe: 100 means the hidden left one still takes up
// its minimum width, 0 means it takes none. Margins and spacing are zero so that nothing else adds
// to the number.
TEST(Utils, RetainSizeSwitchesKeepOrReleaseTheGapOfAHiddenWidget)
{
    QWidget host;
    auto* layout = new QHBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* left = new QWidget;
    auto* right = new QWidget;
    for (QWidget* w : {left, right}) {
        // Not fixed-size: Qt re-lays out only widgets whose size can change.
        w->setMinimumSize(100, 20);
        w->setMaximumSize(200, 20);
        w->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        layout->addWidget(w, 0, Qt::AlignLeft);
    }
    // The stretch takes the spare width of the 400 pixel host, so both widgets stay packed at the
    // left.
    layout->addStretch(1);
    host.resize(400, 20);
    host.show();

    setRetainSizeWhenHidden(left);
    EXPECT_TRUE(left->sizePolicy().retainSizeWhenHidden());
    left->hide();
    // Layout requests travel as posted events, so they are delivered and the layout activated
    // before the geometry is read; otherwise the old position could still be seen.
    QCoreApplication::sendPostedEvents();
    layout->activate();
    EXPECT_EQ(right->geometry().x(), 100);  // the gap stays

    // The left widget stays hidden here, so changing the switch alone has to trigger the new
    // layout.
    clearRetainSizeWhenHidden(left);
    EXPECT_FALSE(left->sizePolicy().retainSizeWhenHidden());
    QCoreApplication::sendPostedEvents();
    layout->activate();
    EXPECT_EQ(right->geometry().x(), 0);  // the gap closes

    // Other parts of the policy are left alone; a null widget is ignored.
    EXPECT_EQ(left->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    EXPECT_EQ(left->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    // There is no result to compare; the check is that both calls return without a crash.
    setRetainSizeWhenHidden(nullptr);
    clearRetainSizeWhenHidden(nullptr);
}

namespace {
// Compares the three coordinates within 1e-5, since divided lengths such as 1/3 are not exact in
// float. The label and index only serve the failure message.
void expectNear(const point& a, const point& b, const char* what, int index)
{
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], 1e-5f) << what << " point " << index << " axis " << k;
}
}  // namespace

TEST(Utils, PointsOnSegmentDivideIntoEqualParts)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The expected number of parts is length / spacing rounded down, so parts are never shorter
    // than a usable spacing: 1 / 0.3 = 3.33 gives 3 parts of 0.333, and the diagonal 2.83 / 1.4 =
    // 2.02 gives 2. Zero, negative and NaN spacings count as one part. An infinite end yields no
    // points.
    const struct {
        const char* what;
        // With the end, n parts give n + 1 points; without it, n. A segment shorter than the
        // spacing therefore gives both ends or nothing.
        bool withEnd;
        point from, to;
        float spacing;
        std::vector<point> expected;
    } cases[] = {
        {"with end, spacing 0.3", true, {0, 0, 0}, {1, 0, 0}, 0.3f, {{0, 0, 0}, {1.f / 3, 0, 0}, {2.f / 3, 0, 0}, {1, 0, 0}}},
        {"without end, spacing 0.3", false, {0, 0, 0}, {1, 0, 0}, 0.3f, {{0, 0, 0}, {1.f / 3, 0, 0}, {2.f / 3, 0, 0}}},
        {"exact multiple", true, {1, 1, 1}, {1, 1, 2}, 0.25f, {{1, 1, 1}, {1, 1, 1.25f}, {1, 1, 1.5f}, {1, 1, 1.75f}, {1, 1, 2}}},
        {"diagonal, backwards", true, {2, 2, 0}, {0, 0, 0}, 1.4f, {{2, 2, 0}, {1, 1, 0}, {0, 0, 0}}},
        {"shorter than spacing, without end", false, {0, 0, 0}, {0.1f, 0, 0}, 0.2f, {}},
        {"shorter than spacing, with end", true, {0, 0, 0}, {0.1f, 0, 0}, 0.2f, {{0, 0, 0}, {0.1f, 0, 0}}},
        {"zero length, with end", true, {3, 4, 5}, {3, 4, 5}, 0.2f, {{3, 4, 5}}},
        {"zero length, without end", false, {3, 4, 5}, {3, 4, 5}, 0.2f, {}},
        {"zero spacing, with end", true, {0, 0, 0}, {1, 0, 0}, 0.0f, {{0, 0, 0}, {1, 0, 0}}},
        {"zero spacing, without end", false, {0, 0, 0}, {1, 0, 0}, 0.0f, {{0, 0, 0}}},
        {"negative spacing", true, {0, 0, 0}, {0, 2, 0}, -0.2f, {{0, 0, 0}, {0, 2, 0}}},
        {"NaN spacing", true, {0, 0, 0}, {0, 2, 0}, nan, {{0, 0, 0}, {0, 2, 0}}},
        {"zero length, zero spacing", true, {1, 1, 1}, {1, 1, 1}, 0.0f, {{1, 1, 1}}},
        {"infinite end", true, {0, 0, 0}, {inf, 0, 0}, 0.2f, {}},
    };
    for (const auto& c : cases) {
        const std::vector<point> got = pointsOnSegment(c.withEnd, c.from, c.to, c.spacing);
        // The sizes must match before the loop indexes the expected points. A mismatch ends the
        // whole test, so later cases are not run.
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) expectNear(got[i], c.expected[i], c.what, int(i));
    }
}

TEST(Utils, PointsOnSegmentChainWithoutRepeats)
{
    // How callers lay out a polyline at 0.2: every segment without its end, the last with it.
    const std::vector<point> poly = {{0, 0, 0}, {1, 0, 0}, {1, 1.1f, 0}};
    std::vector<point> path;
    for (size_t i = 0; i + 1 < poly.size(); ++i) {
        // Three points make two segments, i = 0 and i = 1; with i = 1, i + 2 equals 3 and the end
        // point is included.
        const bool last = i + 2 == poly.size();
        const auto part = pointsOnSegment(last, poly[i], poly[i + 1], 0.2f);
        path.insert(path.end(), part.begin(), part.end());
    }
    // The first segment has 1 / 0.2 = 5 parts and leaves out its end, giving 5 points. The second
    // has 1.1 / 0.2 = 5.5, so 5 parts and 6 points with the end. The shared corner comes only from
    // the second.
    ASSERT_EQ(path.size(), 5u + 6u);
    expectNear(path.front(), poly.front(), "chain", 0);
    expectNear(path.back(), poly.back(), "chain", int(path.size() - 1));
    for (size_t i = 1; i < path.size(); ++i) {
        // Steps are 0.2 on the first segment and 1.1 / 5 = 0.22 on the second. A repeated corner
        // would show as a distance of 0, a lost one as about 0.42.
        const float d = meshkernel::dist(path[i - 1], path[i]);
        EXPECT_GT(d, 0.19f) << i;
        EXPECT_LT(d, 0.23f) << i;
    }
}

// The plain quotient is 1e6 / 1e-30 = 1e36 parts, far beyond any integer type or memory, so the
// count has to be limited before it is used. The test accepts at most 2^20 = 1048576 points, but
// not an empty result.
TEST(Utils, PointsOnSegmentTinySpacingEndsInBoundedTime)
{
    // A spacing far below any sensible value must not run away (it is capped).
    const auto pts = pointsOnSegment(false, {0, 0, 0}, {1e6f, 0, 0}, 1e-30f);
    EXPECT_LE(pts.size(), size_t(1) << 20);
    EXPECT_FALSE(pts.empty());
}
