// The scene parts of a note: marker images by kind, status and selection, the
// stem and the label with their names, the stem's look by status and selection,
// and the operations on notes without scene parts.
#include <QColor>
#include <QImage>
#include <memory>

#include <gtest/gtest.h>

#include "Axis3D.h"
#include "Label3D.h"
#include "SceneTestKit.h"
#include "note.h"

namespace {

using meshkernel::point;

const QColor kGrey(128, 128, 128);
const QColor kGold(255, 215, 0);
const QColor kGreen(0, 255, 0);
const QColor kRed(255, 0, 0);

QColor rgb(QImage const& image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return QColor(c.red(), c.green(), c.blue());
}

// Pixels of the marker: inside the square away from the icon, on the outline,
// outside the rounded corner, and on the icon's dot (both icons have one there).
constexpr int kFillX = 8, kFillY = 50;
constexpr int kOutlineX = 1, kOutlineY = 50;
constexpr int kDotX = 50, kDotY = 82;

TEST(NoteMarker, ColourOutlineAndIconFollowStatusKindAndSelection)
{
    struct Case {
        int flag;
        QColor fill;
    };
    for (Case c : {Case{0, kGold}, Case{1, kGreen}, Case{2, kRed}, Case{3, kGold}, Case{-1, kGold}})
        for (int type : {0, 1, 4})
            for (bool selected : {false, true}) {
                SCOPED_TRACE(testing::Message() << "flag " << c.flag << " type " << type << " selected " << selected);
                const QImage m = noteMarkerImage(type, c.flag, selected);
                ASSERT_EQ(m.size(), QSize(100, 100));
                EXPECT_EQ(m.format(), QImage::Format_RGBA8888);
                EXPECT_EQ(m.pixelColor(0, 0).alpha(), 0);  // outside the rounded corner
                EXPECT_EQ(rgb(m, kFillX, kFillY), c.fill);
                EXPECT_EQ(rgb(m, kOutlineX, kOutlineY), selected ? kGrey : c.fill);
                // The "_n" icons (selected) are light, the "_s" ones dark.
                const QColor dot = rgb(m, kDotX, kDotY);
                if (selected)
                    EXPECT_GT(dot.lightness(), 200);
                else
                    EXPECT_LT(dot.lightness(), 80);
            }
    // The kinds draw different icons.
    EXPECT_NE(noteMarkerImage(0, 0, false), noteMarkerImage(1, 0, false));
    EXPECT_EQ(noteMarkerImage(1, 0, false), noteMarkerImage(9, 0, false));
}

class NoteScene : public ::testing::Test {
protected:
    void SetUp() override { scene = scenetest::makeScene(); }
    void TearDown() override
    {
        for (auto& n : notes) n->deleteNoteLabel(scene.get());
        notes.clear();
        scene.reset();
    }
    note* add(int type, int flag, point anchor, point normal)
    {
        notes.push_back(std::make_unique<note>(type, QStringLiteral("t"), anchor));
        note* n = notes.back().get();
        n->flag = flag;
        n->normal = normal;
        return n;
    }
    std::unique_ptr<CustomOpenGLScene> scene;
    std::vector<std::unique_ptr<note>> notes;
};

TEST_F(NoteScene, PartsStandOnTheAnchorWithUniqueNames)
{
    note* a = add(0, 0, point(1, 2, 3), point(0, 0, 0.5f));
    a->createNoteLabel(scene.get(), true);
    ASSERT_TRUE(a->axis);
    ASSERT_TRUE(a->label);
    EXPECT_EQ(a->axis->getName(), QString("NoteAxis"));
    EXPECT_EQ(a->label->getName(), QString("NoteLabel"));
    EXPECT_EQ(a->axis->getOrigin(), point(1, 2, 3));
    EXPECT_FLOAT_EQ(a->axis->getEnd()[2], 7.0f);  // 8 x 0.5 mm along the normal
    EXPECT_EQ(a->label->getAnchor(), point(1, 2, 7));
    // Grey and thin even when created selected; never stored with the project's axes.
    EXPECT_EQ(a->axis->getUniformColor(), kGrey);
    EXPECT_EQ(a->axis->getThickness(), 3);
    EXPECT_FALSE(a->axis->persistent);
    EXPECT_EQ(a->label->getImageRect().size(), QSize(100, 100));

    note* b = add(1, 0, point(0, 0, 0), point(0, 0, 0));  // no direction yet
    b->createNoteLabel(scene.get(), false);
    EXPECT_EQ(b->axis->getName(), QString("NoteAxis_0"));
    EXPECT_EQ(b->label->getName(), QString("NoteLabel_0"));
    EXPECT_FLOAT_EQ(b->axis->getSize(), 0.0f);
    EXPECT_EQ(b->label->getAnchor(), point(0, 0, 0));
    EXPECT_EQ(scene->getAllAxisStartingWithName("NoteAxi").size(), 2);
    EXPECT_EQ(scene->getAllLabelsStartingWithName("NoteLabel").size(), 2);

    // Removing takes both parts out of the scene and forgets them.
    a->deleteNoteLabel(scene.get());
    EXPECT_EQ(a->axis, nullptr);
    EXPECT_EQ(a->label, nullptr);
    EXPECT_EQ(scene->getAllAxisStartingWithName("NoteAxi").size(), 1);
    EXPECT_EQ(scene->getAllLabelsStartingWithName("NoteLabel").size(), 1);
}

TEST_F(NoteScene, StemLookFollowsStatusOnlyWhileSelected)
{
    note* n = add(0, 0, point(0, 0, 0), point(1, 0, 0));
    n->createNoteLabel(scene.get(), false);
    struct Case {
        int flag;
        bool selected;
        QColor colour;
        int width;
    };
    const Case cases[] = {
        {0, true, kGrey, 5},  {1, true, kGreen, 5}, {2, true, kRed, 5},   {3, true, kGrey, 5},
        {1, false, kGrey, 3}, {2, false, kGrey, 3}, {0, false, kGrey, 3},
    };
    for (Case c : cases) {
        n->updateStatusFlagLabel(c.flag, c.selected);
        EXPECT_EQ(n->flag, c.flag);
        EXPECT_EQ(n->axis->getUniformColor(), c.colour) << c.flag << " " << c.selected;
        EXPECT_EQ(n->axis->getThickness(), c.width) << c.flag << " " << c.selected;
        // The label shows the marker of the same state (the texture copy is mirrored).
        EXPECT_EQ(n->label->getTextureImage().mirrored(false, true).convertToFormat(QImage::Format_RGBA8888),
                  noteMarkerImage(0, c.flag, c.selected));
    }
}

TEST_F(NoteScene, ShowingAndHidingTouchesBothParts)
{
    note* n = add(1, 2, point(0, 0, 0), point(0, 1, 0));
    n->createNoteLabel(scene.get(), false);
    n->showNoteLabel(false);
    EXPECT_FALSE(n->axis->isVisible());
    EXPECT_FALSE(n->label->isVisible());
    n->showNoteLabel(true);
    EXPECT_TRUE(n->axis->isVisible());
    EXPECT_TRUE(n->label->isVisible());
}

TEST_F(NoteScene, ANoteWithoutPartsIsLeftAlone)
{
    note* n = add(0, 1, point(0, 0, 0), point(0, 0, 1));
    n->updateStatusLabel(true);
    n->updateStatusFlagLabel(2, false);
    EXPECT_EQ(n->flag, 2);
    n->showNoteLabel(false);
    n->deleteNoteLabel(scene.get());
    n->deleteNoteLabel(nullptr);
    n->createNoteLabel(nullptr, true);
    EXPECT_EQ(n->axis, nullptr);
    EXPECT_EQ(n->label, nullptr);
    EXPECT_TRUE(scene->getAllAxis().isEmpty());
    EXPECT_TRUE(scene->getAllLabels().isEmpty());
}

}  // namespace
