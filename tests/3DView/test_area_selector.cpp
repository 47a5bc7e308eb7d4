// The area selector: how presses and moves build the outline in each shape, the
// polygon it hands out, what it paints (checked on pixels), and the scene's
// selection mode, shape switches and selection data built from the outline.
#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QWindow>
#include <QPainter>
#include <QPointF>
#include <QPolygonF>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "SceneTestKit.h"
#include "GLTestContext.h"
#include "SelectorItem.h"
#include "customgraphicsview.h"
#include "customopenglscene.h"

namespace {

// Drives a SelectorItem with scripted presses and previews and compares its polygon, box and
// stored points, then paints it into a transparent image and reads the pixels back. These tests
// use a bare item, so item coordinates are also image pixels. Later tests reach the same kind of
// item through CustomOpenGLScene, where a fixture builds a fresh 800 x 600 scene per test and
// counts interactionModeChanged. The last test renders a shown CustomGraphicsView and depends on
// an OpenGL context.
enum class Op { Add, Preview };
struct Step {
    Op op;
    QPointF p;
};

// Replays the steps in order without resetting the item first, so a second call would continue the
// outline left by the first.
void run(SelectorItem& item, const std::vector<Step>& steps)
{
    for (const Step& s : steps) {
        if (s.op == Op::Add)
            item.addPoint(s.p);
        else
            item.previewNextPoint(s.p);
    }
}

// One scripted outline and everything the item must report after the last step. The polygon, the
// box and the stored points are separate expectations because they can disagree, as the polygon
// and rectangle rows show.
struct OutlineCase {
    const char* what;
    int shape;  // 0 rectangle, 1 polygon, 2 lasso
    // Must hold at least one step, because the test reads steps.back().
    std::vector<Step> steps;
    QPolygonF polygon;
    // Compared with both boundingRect() and the bounds of shape(). It can be larger than the
    // polygon: points (0,0) and (50,10) with a preview at (30,80) give a box down to y = 80.
    QRectF box;
    // Counts presses the item kept, not polygon corners: a rectangle hands out four corners but
    // stores one point.
    int storedPoints;
};

// Has to run before the steps, since switching the shape drops the points already placed. A number
// outside 0 to 2 leaves the item in its current shape.
void setShape(SelectorItem& item, int shape)
{
    if (shape == 0) item.setRectMode();
    if (shape == 1) item.setPolygonMode();
    if (shape == 2) item.setLassoMode();
}

// The comparison with getPolygon() depends on point order, so rectangles are written from the
// smallest corner: (10,20), (110,20), (110,70), (10,70).
QPolygonF poly(std::initializer_list<QPointF> pts) { return QPolygonF(QList<QPointF>(pts)); }

TEST(AreaSelector, OutlinesBuiltByPressesAndMoves)
{
    // The rows pair a plain case with its edge cases. In the last polygon row the preview (10,90)
    // would stretch the box to x = 10 and y = 90; the press at (60,5) replaces it, leaving x from
    // 40 to 60 and y from 5 to 40.
    const std::vector<OutlineCase> cases = {
        {"rectangle dragged down-right",
         0,
         {{Op::Add, {10, 20}}, {Op::Preview, {110, 70}}},
         poly({{10, 20}, {110, 20}, {110, 70}, {10, 70}}),
         QRectF(QPointF(10, 20), QPointF(110, 70)),
         1},
        {"rectangle dragged up-left is normalised",
         0,
         {{Op::Add, {110, 70}}, {Op::Preview, {10, 20}}},
         poly({{10, 20}, {110, 20}, {110, 70}, {10, 70}}),
         QRectF(QPointF(10, 20), QPointF(110, 70)),
         1},
        {"rectangle shrinks back when the mouse returns",
         0,
         {{Op::Add, {10, 20}}, {Op::Preview, {300, 250}}, {Op::Preview, {110, 70}}},
         poly({{10, 20}, {110, 20}, {110, 70}, {10, 70}}),
         QRectF(QPointF(10, 20), QPointF(110, 70)),
         1},
        {"rectangle keeps its first corner on a second press",
         0,
         {{Op::Add, {10, 20}}, {Op::Add, {300, 300}}, {Op::Preview, {110, 70}}},
         poly({{10, 20}, {110, 20}, {110, 70}, {10, 70}}),
         QRectF(QPointF(10, 20), QPointF(110, 70)),
         1},
        {"polygon leaves the preview point out",
         1,
         {{Op::Add, {0, 0}}, {Op::Add, {50, 10}}, {Op::Preview, {30, 80}}},
         poly({{0, 0}, {50, 10}}),
         QRectF(QPointF(0, 0), QPointF(50, 80)),
         2},
        {"polygon box forgets an old preview at the next press",
         1,
         {{Op::Add, {40, 40}}, {Op::Preview, {10, 90}}, {Op::Add, {60, 5}}},
         poly({{40, 40}, {60, 5}}),
         QRectF(QPointF(40, 5), QPointF(60, 40)),
         2},
        {"lasso keeps every point",
         2,
         {{Op::Add, {5, 5}}, {Op::Add, {15, 2}}, {Op::Add, {20, 30}}},
         poly({{5, 5}, {15, 2}, {20, 30}}),
         QRectF(QPointF(5, 2), QPointF(20, 30)),
         3},
    };
    for (const OutlineCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new item per row keeps points and shape from leaking into the next case.
        SelectorItem item;
        setShape(item, c.shape);
        run(item, c.steps);
        EXPECT_EQ(item.getPolygon(), c.polygon);
        EXPECT_EQ(item.boundingRect(), c.box);
        EXPECT_EQ(item.shape().boundingRect(), c.box);
        EXPECT_EQ(item.getPoints().size(), c.storedPoints);
        // Holds for rows that end in a press too, so addPoint moves the preview as well. That is
        // how a press makes an older preview disappear from the box.
        EXPECT_EQ(item.getPreviewPoint(), c.steps.back().p);
        EXPECT_TRUE(item.isSelectionActive());
    }
}

TEST(AreaSelector, ResetAndShapeChangesDropTheOutlineButKeepShapeAndPreview)
{
    SelectorItem item;
    EXPECT_EQ(item.getShape(), 0);
    EXPECT_FALSE(item.isSelectionActive());
    EXPECT_EQ(item.zValue(), 65.0);
    // With this flag the item keeps its size in view pixels whatever scaling the view applies.
    EXPECT_TRUE(item.flags() & QGraphicsItem::ItemIgnoresTransformations);

    item.setPolygonMode();
    run(item, {{Op::Add, {10, 10}}, {Op::Add, {40, 30}}, {Op::Preview, {70, 5}}});
    // The preview (70,5) survives the reset while the box becomes null, so the box must not take
    // the preview into account when no point is stored.
    item.resetPoints();
    EXPECT_FALSE(item.isSelectionActive());
    EXPECT_TRUE(item.getPolygon().isEmpty());
    EXPECT_EQ(item.boundingRect(), QRectF());
    EXPECT_EQ(item.getPreviewPoint(), QPointF(70, 5));
    EXPECT_EQ(item.getShape(), 1);

    // Gives the following shape switch a point to drop; without it the inactive state would prove
    // nothing.
    item.addPoint({1, 2});
    item.setLassoMode();
    EXPECT_TRUE(item.isLazzoMode());
    EXPECT_FALSE(item.isSelectionActive());
    item.setRectMode();
    EXPECT_FALSE(item.isLazzoMode());
    // Rectangle without points: the empty box.
    EXPECT_EQ(item.getPolygon(), poly({{0, 0}, {0, 0}, {0, 0}, {0, 0}}));
}

// ---------------------------------------------------------------- painting

QImage paintItem(SelectorItem& item, int w = 200, int h = 120)
{
    QImage image(w, h, QImage::Format_ARGB32);
    // Starts at alpha 0 so that each untouched pixel can be told from a painted one.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The item is painted without style option or widget, so its paint code must not depend on
    // either.
    item.paint(&painter, nullptr, nullptr);
    painter.end();
    return image;
}

bool transparentAt(const QImage& img, int x, int y) { return img.pixelColor(x, y).alpha() == 0; }

// The fill colour (alpha 80 of 255) in the given hue.
void expectFill(const QImage& img, int x, int y, const QColor& hue)
{
    // The small tolerances absorb the rounding of a translucent colour that is blended and then
    // read back.
    const QColor c = img.pixelColor(x, y);
    EXPECT_NEAR(c.alpha(), 80, 2) << x << "," << y;
    EXPECT_NEAR(c.red(), hue.red(), 3) << x << "," << y;
    EXPECT_NEAR(c.green(), hue.green(), 3) << x << "," << y;
    EXPECT_NEAR(c.blue(), hue.blue(), 3) << x << "," << y;
}

// Opaque pixels of the outline along a row between two columns.
int outlinePixels(const QImage& img, int y, int x0, int x1, const QColor& hue)
{
    int n = 0;
    for (int x = x0; x <= x1; ++x) {
        const QColor c = img.pixelColor(x, y);
        // Exact equality leaves out the fill, which has alpha 80, and the gaps between dashes.
        // Both end columns are included in the count.
        if (c.alpha() == 255 && c == hue) ++n;
    }
    return n;
}

TEST(AreaSelector, PaintsNothingWithoutPoints)
{
    SelectorItem item;
    // A preview outlives resetPoints, so this checks that painting is decided by the stored points
    // and not by a leftover preview.
    item.previewNextPoint({50, 50});
    item.resetPoints();
    const QImage img = paintItem(item);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) ASSERT_TRUE(transparentAt(img, x, y));
}

TEST(AreaSelector, RectangleIsOutlinedAndFilledBlueWhenAddingAndGreenWhenRemoving)
{
    for (bool add : {true, false}) {
        SCOPED_TRACE(add ? "adding" : "removing");
        const QColor hue = add ? QColor(0, 0, 255) : QColor(0, 255, 0);
        SelectorItem item;
        item.addPoint({10, 20});
        item.previewNextPoint({110.9, 70.9});  // the drawn rectangle truncates to 100 x 50
        // Set after the outline is complete: the colour has to follow the flag at painting time
        // without new points.
        item.setSelectionAdd(add);
        const QImage img = paintItem(item);

        // Probes the centre and then two pixels inside opposite corners, which shows that the fill
        // reaches the corners while staying clear of the outline.
        expectFill(img, 60, 45, hue);
        expectFill(img, 12, 22, hue);
        expectFill(img, 108, 68, hue);
        // The dash-dot outline runs along the edges at y = 20 and y = 70.
        EXPECT_GT(outlinePixels(img, 20, 10, 110, hue), 30);
        // The edge spans 101 columns; asking for more than 30 leaves room for the gaps of the dash
        // pattern.
        EXPECT_GT(outlinePixels(img, 70, 10, 110, hue), 30);
        // One probe beyond each of the four edges and one diagonally past the bottom right corner.
        for (auto [x, y] : {std::pair{60, 10}, {60, 80}, {3, 45}, {120, 45}, {150, 100}})
            EXPECT_TRUE(transparentAt(img, x, y)) << x << "," << y;
    }
}

TEST(AreaSelector, PolygonIsClosedOverItsPointsAndThePreview)
{
    SelectorItem item;
    item.setPolygonMode();
    item.addPoint({20, 10});
    item.addPoint({180, 10});
    item.previewNextPoint({100, 110});
    const QImage img = paintItem(item);
    const QColor blue(0, 0, 255);
    // Inside the triangle (20,10) (180,10) (100,110): filled; beside it: empty.
    expectFill(img, 100, 40, blue);
    // At y = 90 the sloping sides stand at x = 84 and x = 116, so this point is filled only if the
    // preview really closes the triangle.
    expectFill(img, 100, 90, blue);
    EXPECT_TRUE(transparentAt(img, 25, 100));
    EXPECT_TRUE(transparentAt(img, 175, 100));
    EXPECT_GT(outlinePixels(img, 10, 20, 180, blue), 40);
}

TEST(AreaSelector, PolygonWithOnePointDrawsOnlyTheLineToThePreview)
{
    SelectorItem item;
    item.setPolygonMode();
    item.addPoint({20, 60});
    item.previewNextPoint({180, 60});
    item.setSelectionAdd(false);
    const QImage img = paintItem(item);
    const QColor green(0, 255, 0);
    EXPECT_GT(outlinePixels(img, 60, 20, 180, green), 60);
    // No area: rows away from the line stay empty.
    EXPECT_EQ(outlinePixels(img, 50, 0, 199, green), 0);
    // The row count above sees opaque pixels only; these two probes also rule out a translucent
    // fill on either side of the line.
    EXPECT_TRUE(transparentAt(img, 100, 50));
    EXPECT_TRUE(transparentAt(img, 100, 70));
}

// ---------------------------------------------------------------- the scene's area selection

class SceneSelection : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene = std::make_unique<CustomOpenGLScene>(nullptr);
        scene->setSceneRect(0, 0, 800, 600);
        scene->resize(800, 600);
        // Comes after the resize because the selection data is computed from the matrices of the
        // last update, which must match the 800 x 600 size.
        scene->updateViewMatrices();
        modeChanges = 0;
        // Connected last, so signals raised while the scene is set up are not counted.
        connection = QObject::connect(scene.get(), &CustomOpenGLScene::interactionModeChanged,
                                      [this] { ++modeChanges; });
    }
    void TearDown() override
    {
        // Cut before the scene is destroyed, so nothing emitted during destruction reaches the
        // counter.
        QObject::disconnect(connection);
        scene.reset();
    }
    std::unique_ptr<CustomOpenGLScene> scene;
    int modeChanges = 0;
    QMetaObject::Connection connection;
};

TEST_F(SceneSelection, SelectorIsAnItemOfTheSceneAtTheOriginInRectangleShape)
{
    SelectorItem* item = scene->getSelectorItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->scene(), scene.get());
    EXPECT_EQ(item->pos(), QPointF(0, 0));
    EXPECT_EQ(item->getShape(), 0);
    EXPECT_FALSE(item->isSelectionActive());
    EXPECT_FALSE(scene->getSelectionAdds());
}

TEST_F(SceneSelection, SelectionModeResetsTheOutlineAndTurnsPointPickingOff)
{
    SelectorItem* item = scene->getSelectorItem();
    scene->setPickMode(true);
    item->addPoint({5, 5});
    // Zeroed after the preparation, so that only the calls below are counted. Turning selection on
    // also ends point picking, yet must signal once.
    modeChanges = 0;

    scene->setSelectionMode(true);
    EXPECT_TRUE(scene->getSelectionMode());
    EXPECT_FALSE(scene->getPickMode());
    EXPECT_FALSE(item->isSelectionActive());
    EXPECT_FALSE(scene->isOutlineInProgress());
    EXPECT_EQ(modeChanges, 1);

    // Places a point while the mode is on, to show that leaving the mode drops the outline just as
    // entering it does.
    item->addPoint({5, 5});
    scene->setSelectionMode(false);
    EXPECT_FALSE(item->isSelectionActive());
    EXPECT_EQ(modeChanges, 2);
}

TEST_F(SceneSelection, ResetAndShapeSwitchesClearTheOutlineWithoutSignal)
{
    SelectorItem* item = scene->getSelectorItem();
    struct Case {
        const char* what;
        void (CustomOpenGLScene::*call)();
        int shape;
    };
    // The order matters: the reset row expects shape 2 because the row before it chose the lasso.
    const Case cases[] = {
        {"lasso", &CustomOpenGLScene::setSelectionShapeLasso, 2},
        {"reset keeps the lasso", &CustomOpenGLScene::resetSelection, 2},
        {"polygon", &CustomOpenGLScene::setSelectionShapePolygon, 1},
        {"rectangle", &CustomOpenGLScene::setSelectionShapeRect, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        item->addPoint({10, 10});
        ASSERT_TRUE(item->isSelectionActive());
        (scene.get()->*c.call)();
        EXPECT_FALSE(item->isSelectionActive());
        EXPECT_EQ(item->getShape(), c.shape);
    }
    EXPECT_EQ(modeChanges, 0);
}

TEST_F(SceneSelection, SelectorDataInNormalisedDeviceCoordinatesOfTheLastFrame)
{
    SelectorItem* item = scene->getSelectorItem();
    // In the 800 x 600 view x = 200 becomes 2 * 200 / 800 - 1 = -0.5, and y = 150 becomes 1 - 2 *
    // 150 / 600 = 0.5, since y is flipped.
    item->addPoint({200, 150});
    item->previewNextPoint({600, 450});

    std::vector<meshkernel::point> outline;
    meshkernel::XForm<double> mvp;
    meshkernel::point direction;
    // Starts as the opposite of the expected result, so the check below proves that the call wrote
    // it.
    bool adds = true;
    scene->getSelectorData(outline, mvp, direction, adds);

    const std::vector<meshkernel::point> expected = {
        {-0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {-0.5f, -0.5f, 0.0f}};
    ASSERT_EQ(outline.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(outline[i][k], expected[i][k]) << i;

    const float* m = scene->getModelViewProjectionMatrix().constData();
    // Exact comparison is fine here because widening a float to double loses nothing.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(mvp[i], double(m[i])) << i;
    // The frame is not the identity (the camera zooms), so the copy is a real one.
    EXPECT_NE(mvp, meshkernel::XForm<double>());
    const meshkernel::point toViewer = scene->getViewDirection();
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(direction[k], toViewer[k]);
    EXPECT_FALSE(adds);

    // Lasso corners of the view map to the corners of the device square.
    scene->setSelectionShapeLasso();
    item->addPoint({0, 0});
    item->addPoint({800, 600});
    // Reuses the vector that held four corners; a size of two shows that the old content is
    // replaced, not appended to.
    scene->getSelectorData(outline, mvp, direction, adds);
    ASSERT_EQ(outline.size(), 2u);
    EXPECT_FLOAT_EQ(outline[0][0], -1.0f);
    EXPECT_FLOAT_EQ(outline[0][1], 1.0f);
    EXPECT_FLOAT_EQ(outline[1][0], 1.0f);
    EXPECT_FLOAT_EQ(outline[1][1], -1.0f);
}

// ---------------------------------------------------------------- on the shown view

using scenetest::waitFor;

TEST(AreaSelectorOnTheView, OutlineIsDrawnOverTheSceneInViewPixels)
{
    // A shown view needs an OpenGL surface (a display).
    if (!GLTestContext(GLProfile::Core33).ok()) {
        // With this variable set, a machine without a context fails the test instead of quietly
        // skipping it.
        if (qEnvironmentVariableIsSet("VD_REQUIRE_GL")) FAIL() << "no OpenGL context for a shown view";
        GTEST_SKIP() << "no OpenGL context for a shown view";
    }
    CustomGraphicsView view;
    view.resize(400, 300);
    view.show();
    // The window must be exposed before a snapshot is worth checking, and exposure arrives
    // asynchronously from the window system.
    ASSERT_TRUE(waitFor([&] { return view.windowHandle() && view.windowHandle()->isExposed(); }));
    CustomOpenGLScene* scene = view.getOpenGLScene();
    SelectorItem* item = scene->getSelectorItem();
    item->addPoint({100, 50});
    item->previewNextPoint({300, 250});

    std::unique_ptr<QImage> frame(view.takeSnapShot());
    ASSERT_EQ(frame->size(), QSize(400, 300));
    // The uniform background (241, 241, 241) under the blue fill of alpha 80.
    const int tinted = int(241.0 * 175.0 / 255.0 + 0.5);
    for (auto [x, y] : {std::pair{200, 150}, {110, 60}, {250, 120}}) {
        const QColor c = frame->pixelColor(x, y);
        EXPECT_NEAR(c.red(), tinted, 4) << x << "," << y;
        EXPECT_NEAR(c.green(), tinted, 4) << x << "," << y;
        EXPECT_GT(c.blue(), 235) << x << "," << y;
    }
    // One probe outside each side of the rectangle from (100,50) to (300,250).
    for (auto [x, y] : {std::pair{50, 150}, {350, 150}, {200, 20}, {200, 280}}) {
        const QColor c = frame->pixelColor(x, y);
        EXPECT_NEAR(c.red(), 241, 2) << x << "," << y;
        EXPECT_NEAR(c.blue(), 241, 2) << x << "," << y;
    }

    // Cancelling the outline (as Escape does) brings the background back.
    scene->resetSelection();
    frame.reset(view.takeSnapShot());
    EXPECT_NEAR(frame->pixelColor(200, 150).red(), 241, 2);
}

}  // namespace
