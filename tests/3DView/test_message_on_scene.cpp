// The view's message item (fading, keeping, closing on click, measuring its
// text), the tool bar that holds it, the round on-scene button and the marker
// label item. Fades run on Qt's animation timer, driven here by a manual clock
// so that a 4 s fade takes no real time.
#include <QAnimationDriver>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPropertyAnimation>
#include <QVariantAnimation>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "MessageOnScene.h"
#include "QGraphicsLabel.h"
#include "ToolBarOnScene.h"

namespace {

// Replaces the animation timer while alive: time moves only by advanceBy. A
// long animation of its own keeps the timer running, so that the time seen by
// the animations under test never jumps between them.
class ManualClock : public QAnimationDriver {
public:
    // install() comes first so that keeper and later animations run on this driver. keeper's
    // duration is the largest int in milliseconds, about 24.8 days, so no test here outlasts it.
    // The event pass lets its queued start take effect.
    ManualClock()
    {
        install();
        keeper.setStartValue(0);
        keeper.setEndValue(1);
        keeper.setDuration(std::numeric_limits<int>::max());
        keeper.start();
        QCoreApplication::processEvents();
    }
    ~ManualClock() override
    {
        keeper.stop();
        uninstall();
    }
    // Time since the driver was (re)started, as the animation timer expects.
    qint64 elapsed() const override { return now - startedAt; }
    // Lets queued animation starts register, then moves the clock in 10 ms ticks.
    void advanceBy(qint64 ms)
    {
        QCoreApplication::processEvents();
        // The last tick is shorter when ms is no multiple of 10: 25 moves by 10, 10 and 5. With 0
        // only the queued events are handled.
        for (qint64 left = ms; left > 0; left -= 10) {
            // The time must grow before advance(), which makes the animations read elapsed().
            now += std::min<qint64>(10, left);
            advance();
            QCoreApplication::processEvents();
        }
    }

protected:
    void start() override
    {
        // Recorded before the base class reports the start, so that elapsed() begins at 0. now
        // itself is not reset.
        startedAt = now;
        QAnimationDriver::start();
    }

private:
    qint64 now = 0;
    qint64 startedAt = 0;
    QVariantAnimation keeper;
};

class MessageItem : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene = std::make_unique<QGraphicsScene>();
        message = new MessageOnScene();
        scene->addItem(message);
        QObject::connect(message, &MessageOnScene::pressed, [this] { ++presses; });
    }
    // The scene owns the message and deletes it here, while the clock, a member of the fixture, is
    // still installed.
    void TearDown() override { scene.reset(); }

    void click()
    {
        // The press goes straight to the item without hit testing, and no release follows, so the
        // tests rely on the reaction to the press alone.
        QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
        press.setButton(Qt::LeftButton);
        press.setButtons(Qt::LeftButton);
        scene->sendEvent(message, &press);
    }

    ManualClock clock;
    std::unique_ptr<QGraphicsScene> scene;
    MessageOnScene* message = nullptr;  // owned by the scene
    int presses = 0;
};

}  // namespace

TEST(MessageFade, OpacityRisesInFiveStepsHoldsThenFallsToZero)
{
    // Up to 5, each step adds 255 / 5 = 51, so 3 gives 153. From there to 200 alpha stays 255. The
    // last 55 steps fall evenly: 228 gives 255 - 28 * 255 / 55 = 125.2, cut to 125.
    const struct {
        int fade, alpha;
    } cases[] = {{0, 0}, {1, 51}, {3, 153}, {5, 255}, {120, 255}, {200, 255}, {201, 250}, {228, 125}, {255, 0}};
    MessageOnScene m;
    for (const auto& c : cases) {
        m.setFade(c.fade);
        EXPECT_EQ(m.fade(), c.fade);
        EXPECT_EQ(m.getAlpha(), c.alpha) << "fade " << c.fade;
    }
}

TEST(MessageText, BoxHasTheWidestLineAndIsCentredOnTheFirstLine)
{
    const QFontMetrics fm(QFont(QStringLiteral("Poppins"), 20));
    const auto w = [&](const QString& s) { return fm.boundingRect(s).width(); };
    const auto h = [&](const QString& s) { return fm.boundingRect(s).height(); };

    MessageOnScene m;
    EXPECT_FALSE(m.isVisible());
    EXPECT_EQ(m.getFontSize(), 20);

    m.setMessage("Pick the two end points on\nthe bands\nnow");
    const int width = std::max({w("Pick the two end points on"), w("the bands"), w("now")});
    const int height = h("Pick the two end points on") + h("the bands") + h("now");
    EXPECT_EQ(m.getTextWidth(), width);
    EXPECT_EQ(m.getTextHeight(), height);
    EXPECT_EQ(m.getLineHeight(), h("now"));
    // The margins are 20 at each side and 10 above and below. The top depends on the line height,
    // not on the whole text: with width 300, line height 30 and text height 90 the box starts at
    // (-170, -25) and measures 340 x 110, so further lines extend it downward.
    EXPECT_EQ(m.boundingRect(), QRectF(-(width + 40) / 2.0, -(h("now") + 20) / 2.0, width + 40, height + 20));
    EXPECT_EQ(m.shape().boundingRect(), m.boundingRect());

    // An empty line measures nothing but still counts as the last line.
    m.setMessage("first\n");
    EXPECT_EQ(m.getTextHeight(), h("first"));
    EXPECT_EQ(m.getLineHeight(), 0);

    m.setMessage(QString());
    EXPECT_EQ(m.boundingRect(), QRectF(-20, -10, 40, 20));
    EXPECT_FALSE(m.isVisible()) << "setting the text does not show the item";
}

TEST_F(MessageItem, FadesFollowTheFlags)
{
    struct Check {
        int at;  // ms since the message was shown
        bool visible;
        int alpha;
    };
    // The alphas fit an even run of the fade value. The slow one takes 8 s for 0 to 255: after 100
    // ms it is at 3.2, step 3, alpha 153. The kept one takes 4 s for 0 to 200: after 50 ms it is
    // at 2.5, step 2, alpha 102, and it ends at 200, still opaque.
    const struct {
        const char* name;
        bool keep, slow;
        std::vector<Check> checks;
    } cases[] = {
        {"notice", false, false, {{0, true, 0}, {100, true, 255}, {3100, true, 255}, {3600, true, 110},
                                  {4000, false, -1}, {9000, false, -1}}},
        {"slow warning", false, true, {{100, true, 153}, {4000, true, 255}, {6200, true, 255}, {7500, true, 74},
                                       {8000, false, -1}}},
        {"kept instruction", true, false, {{50, true, 102}, {100, true, 255}, {3900, true, 255}, {10000, true, 255}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        message->hideMessage();
        message->showMessage("text", c.keep, c.slow, false);
        int now = 0;
        for (const Check& k : c.checks) {
            clock.advanceBy(k.at - now);
            now = k.at;
            EXPECT_EQ(message->isVisible(), k.visible) << "at " << k.at << " ms";
            // A negative alpha skips the check. The tolerance of 10 covers two steps of the fall,
            // about 4.6 each, but not one step of the rise, which is 51.
            if (k.alpha >= 0) EXPECT_NEAR(message->getAlpha(), k.alpha, 10) << "at " << k.at << " ms";
        }
        EXPECT_EQ(message->getAnimation(), nullptr) << "the finished fade is gone";
    }
}

TEST_F(MessageItem, ClicksCloseDuringTheFadeAndAfterItOnlyWhenAllowed)
{
    // keepOnClick counts only once the 4 s animation is over: a click at 3000 ms closes the
    // message in the first case, one at 4500 ms leaves it in the third.
    const struct {
        const char* name;
        bool keep, keepOnClick;
        int clickAt;
        bool visibleAfterClick;
    } cases[] = {
        // A kept message animates toward 200 for the whole 4 s.
        {"kept, a click while it animates closes even with keep-on-click", true, true, 3000, false},
        {"kept, a click after the animation closes", true, false, 4500, false},
        {"kept with keep-on-click stays after the animation", true, true, 4500, true},
        {"notice closes while fading", false, false, 1000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        message->hideMessage();
        presses = 0;
        message->showMessage("Select a point on the models and\nfill the annotation fields", c.keep, false,
                             c.keepOnClick);
        clock.advanceBy(c.clickAt);
        click();
        EXPECT_EQ(presses, 1);
        EXPECT_EQ(message->isVisible(), c.visibleAfterClick);
        EXPECT_EQ(message->getAnimation(), nullptr);
        // Nothing left over changes the item later.
        clock.advanceBy(5000);
        // 5000 ms exceeds the 4 s of these fades, so an animation that survived the click would
        // have acted by now.
        EXPECT_EQ(message->isVisible(), c.visibleAfterClick);
    }
}

TEST_F(MessageItem, UpdateShowsAtOnceAndEmptyTextHides)
{
    message->updateMessage("Invalid configuration.\nPlease fix the elements positions.");
    EXPECT_TRUE(message->isVisible());
    // No clock step comes before these checks: updateMessage must set full opacity itself and mark
    // the message as kept, without a fade.
    EXPECT_EQ(message->getAlpha(), 255);
    EXPECT_TRUE(message->isKept());
    EXPECT_EQ(message->getAnimation(), nullptr);
    EXPECT_EQ(message->getMessage(), "Invalid configuration.\nPlease fix the elements positions.");
    clock.advanceBy(6000);
    EXPECT_TRUE(message->isVisible());

    message->updateMessage(QString());
    EXPECT_FALSE(message->isVisible());
    EXPECT_EQ(message->getAlpha(), 0);
}

// A fade still running from an earlier message must not act on a later one.
TEST_F(MessageItem, AnEarlierFadeNeitherHidesNorDimsALaterMessage)
{
    message->showMessage("first");
    clock.advanceBy(2000);
    message->showMessage("second", true);
    clock.advanceBy(2500);  // past the end of the first fade
    // The first fade would have ended at 4000 ms and hidden the item; now it is 4500 ms. The
    // second stands at 200 * 2500 / 4000 = 156, inside the opaque range.
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->getAlpha(), 255);

    message->hideMessage();
    message->showMessage("third");
    clock.advanceBy(1000);
    message->hideMessage();
    message->updateMessage("fourth");
    clock.advanceBy(4000);  // the third fade would have ended at alpha 0
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->getAlpha(), 255);
    EXPECT_EQ(message->getMessage(), "fourth");
}

TEST(ToolBar, HoldsTheMessageAndTakesItAlong)
{
    QGraphicsScene scene;
    auto* bar = new ToolBarOnScene(&scene);
    EXPECT_EQ(bar->zValue(), 65);
    EXPECT_TRUE(bar->flags() & QGraphicsItem::ItemIgnoresTransformations);
    EXPECT_TRUE(bar->rect().isEmpty());
    // QPointer turns null when the object is destroyed, which shows below that deleting the bar
    // deletes the message too.
    QPointer<MessageOnScene> message = new MessageOnScene(bar);
    bar->addMessage(message, QPointF(3, 4));
    scene.addItem(bar);
    bar->setPos(200, 40);

    EXPECT_EQ(message->pos(), QPointF(3, 4));
    EXPECT_EQ(message->scenePos(), QPointF(203, 44));
    EXPECT_EQ(scene.items().size(), 2);

    delete bar;
    EXPECT_TRUE(message.isNull());
    EXPECT_TRUE(scene.items().isEmpty());
}

TEST(ToolBar, RoundButtonTakesPressesOnlyInsideItsCircleAndDrawsItsPixmap)
{
    QPixmap red(8, 8);
    red.fill(Qt::red);
    QGraphicsScene scene;
    auto* bar = new ToolBarOnScene(&scene);
    scene.addItem(bar);
    auto* button = new ButtonOnScene(red, bar, "Fit");
    bar->addButton(button, QPointF(50, 50));
    EXPECT_EQ(button->toolTip(), "Fit");
    EXPECT_EQ(button->boundingRect(), QRectF(-30, -30, 60, 60));
    EXPECT_TRUE(button->contains(QPointF(0, 0)));
    EXPECT_TRUE(button->contains(QPointF(29, 0)));
    // (27, 27) lies inside the square box but 38.2 from the centre, beyond the radius of 30.
    EXPECT_FALSE(button->contains(QPointF(27, 27)));

    int pressed = 0;
    QObject::connect(button, &ButtonOnScene::pressed, [&] { ++pressed; });
    // The event keeps its default position (0, 0), the centre of the button.
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setButton(Qt::LeftButton);
    scene.sendEvent(button, &press);
    EXPECT_EQ(pressed, 1);

    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        // Source and target have the same size, so scene units equal pixels and the button's
        // centre is pixel (50, 50). The painter's block ends before the image is read.
        scene.render(&p, QRectF(0, 0, 100, 100), QRectF(0, 0, 100, 100));
    }
    // The pixmap spans 35 to 65 in both directions. x = 30 lies outside it, though still within
    // the circle.
    EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(40, 60), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(30, 50), QColor(Qt::white)) << "the pixmap fills the inner 30 x 30 only";
    delete bar;
}

TEST(MarkerLabel, DrawsItsColouredBackgroundOnlyWhenAsked)
{
    for (bool background : {true, false}) {
        SCOPED_TRACE(background ? "with background" : "without background");
        QGraphicsScene scene;
        // The text is blanks only: they give the label its width without painting anything over
        // the pixel tested at its centre.
        auto* label = new QGraphicsLabel("                ");
        label->setBackgroundColor(QColor(0, 200, 0));
        label->setDrawBackground(background);
        scene.addItem(label);
        label->setPos(10, 10);
        const QRectF box = label->sceneBoundingRect();

        QImage image(200, 100, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            scene.render(&p, QRectF(0, 0, 200, 100), QRectF(0, 0, 200, 100));
        }
        const QColor inside = image.pixelColor(box.center().toPoint());
        EXPECT_EQ(inside, background ? QColor(0, 200, 0) : QColor(Qt::white));
    }
}
