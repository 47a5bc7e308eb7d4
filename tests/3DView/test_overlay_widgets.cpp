// The widgets placed on the 3D view: the warning icons, the tool strip with the
// view buttons and the command tip line, and the embedded message box.
#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>
#include <QWheelEvent>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "HelpOnScene.h"
#include "MessageOnScene.h"
#include "OverlayLogFrame.h"
#include "customOpenGLMessageBox.h"

namespace {

// Both sides of a comparison pass through here because QImage equality needs the same pixel
// format. A null pixmap stays a null image, and two null images compare equal, so callers check
// separately that an expected icon loaded.
QImage imageOf(const QPixmap& p) { return p.toImage().convertToFormat(QImage::Format_ARGB32); }

// Searches all descendants by object name and gives null when no QLabel has that name.
QLabel* label(QWidget* w, const char* name) { return w->findChild<QLabel*>(name); }

}  // namespace

// ---------------------------------------------------------------- warning icons

TEST(WarningIcons, EachSwitchShowsItsIconAndTooltipAndLeavesTheOtherAlone)
{
    const struct {
        const char* name;
        // A member pointer lets one loop body drive both switches, through (help.*c.set)(...).
        void (HelpOnScene::*set)(bool);
        const char* label;
        const char* other;
        const char* icon;
        const char* tooltip;
    } cases[] = {
        {"safety checks", &HelpOnScene::setWarningSecurityChecks, "lbMessage", "lbMessage1",
         ":/icons/Resources/Icons/problem_pressed.png", "Security checks disabled!"},
        {"undercuts", &HelpOnScene::setWarningUndercutsDisabled, "lbMessage1", "lbMessage",
         ":/icons/Resources/Icons/undercut.png", "Undercuts correction disabled!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh widget for each case, so both labels start without an icon.
        HelpOnScene help(nullptr);
        EXPECT_EQ(help.objectName(), "HelpOnSceneFrame");
        EXPECT_TRUE(help.testAttribute(Qt::WA_TranslucentBackground));
        QLabel* mine = label(&help, c.label);
        QLabel* other = label(&help, c.other);
        ASSERT_TRUE(mine && other);
        EXPECT_TRUE(mine->pixmap().isNull());

        const QPixmap icon(c.icon);
        // Must stop the test here: a missing resource would give a null image, which would equal
        // the image of a label that shows nothing.
        ASSERT_FALSE(icon.isNull()) << "icon compiled into the resources";
        for (int i = 0; i < 2; ++i) {  // a second call changes nothing
            (help.*c.set)(true);
            EXPECT_EQ(imageOf(mine->pixmap()), imageOf(icon));
            EXPECT_EQ(mine->toolTip(), c.tooltip);
        }
        EXPECT_TRUE(other->pixmap().isNull());
        EXPECT_TRUE(other->toolTip().isEmpty());

        (help.*c.set)(false);
        EXPECT_TRUE(mine->pixmap().isNull());
        EXPECT_TRUE(mine->toolTip().isEmpty());
    }
}

TEST(WarningIcons, BothCanBeOnTogether)
{
    HelpOnScene help(nullptr);
    help.setWarningSecurityChecks(true);
    help.setWarningUndercutsDisabled(true);
    // Only the first warning goes off again. If the two shared a label or a state, the second icon
    // would vanish with it.
    help.setWarningSecurityChecks(false);
    EXPECT_TRUE(label(&help, "lbMessage")->pixmap().isNull());
    EXPECT_FALSE(label(&help, "lbMessage1")->pixmap().isNull());
    EXPECT_EQ(label(&help, "lbMessage1")->toolTip(), "Undercuts correction disabled!");
}

// ---------------------------------------------------------------- tool strip

TEST(ToolStrip, ButtonsHaveTheirNamesTooltipsAndSignals)
{
    OverlayLogFrame strip;
    const struct {
        QToolButton* button;
        const char* name;
        const char* tooltip;
    } buttons[] = {
        {strip.getFitViewButton(), "tbFitView", "Fit View"},
        {strip.getRotationCenterButton(), "tbRotationCenter", "Rotation Center"},
        {strip.getFrontViewButton(), "tbFront", "Front View"},
        {strip.getBackViewButton(), "tbBack", "Back View"},
        {strip.getLeftViewButton(), "tbLeft", "Left View"},
        {strip.getRightViewButton(), "tbRight", "Right View"},
        {strip.getTopViewButton(), "tbTop", "Top View"},
        {strip.getBottomViewButton(), "tbBottom", "Bottom View"},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        ASSERT_NE(b.button, nullptr);
        EXPECT_EQ(b.button->objectName(), b.name);
        EXPECT_EQ(b.button->toolTip(), b.tooltip);
        EXPECT_EQ(b.button->iconSize(), QSize(32, 32));
        EXPECT_TRUE(b.button->text().isEmpty());
        // The lambdas capture these counters by reference and stay connected after the iteration
        // ends, so a button must not be clicked again later in this test.
        int released = 0, clicked = 0;
        QObject::connect(b.button, &QToolButton::released, [&] { ++released; });
        QObject::connect(b.button, &QToolButton::clicked, [&] { ++clicked; });
        // click() emits pressed, released and clicked before it returns, so the counters can be
        // read at once. It needs no event loop and works although the strip is never shown here.
        b.button->click();
        EXPECT_EQ(released, 1);
        EXPECT_EQ(clicked, 1);
    }
    // Every button is a different widget.
    for (size_t i = 0; i < std::size(buttons); ++i)
        for (size_t j = i + 1; j < std::size(buttons); ++j) EXPECT_NE(buttons[i].button, buttons[j].button);

    EXPECT_FALSE(strip.getRotationCenterButton()->icon().isNull());
    EXPECT_TRUE(strip.styleSheet().contains("QToolButton#tbFitView")) << "style sheet read from the resources";
    EXPECT_TRUE(strip.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(strip.objectName(), "OverlayLogFrame");
}

TEST(ToolStrip, StaysNinetyHighWithTheViewButtonsCentredAndRotationCentreHidden)
{
    OverlayLogFrame strip;
    // isVisible() is true only when the widget and its ancestors are shown, so the strip has to be
    // shown before the buttons are checked.
    strip.show();
    for (int width : {420, 800, 1600}) {
        SCOPED_TRACE(width);
        // Asks for a height of 300 on purpose; the strip has to keep its 90.
        strip.resize(width, 300);
        // Lets the layout place the buttons for the new width before their positions are read.
        QApplication::processEvents();
        EXPECT_EQ(strip.height(), 90);
        EXPECT_FALSE(strip.getRotationCenterButton()->isVisible());

        const std::vector<QToolButton*> shown = {strip.getFitViewButton(),  strip.getFrontViewButton(),
                                                 strip.getBackViewButton(), strip.getLeftViewButton(),
                                                 strip.getRightViewButton(), strip.getTopViewButton(),
                                                 strip.getBottomViewButton()};
        // Start values that the first button replaces: left begins at the far edge, right at zero,
        // and previous at -1 so that a button at x = 0 still counts as further right.
        int left = width, right = 0, previous = -1;
        for (QToolButton* b : shown) {
            EXPECT_TRUE(b->isVisible());
            EXPECT_GT(b->x(), previous) << "buttons in their order from left to right";
            previous = b->x();
            left = std::min(left, b->geometry().left());
            // QRect::right() is left + width - 1, so one is added to get the true edge: a button
            // at x = 10 that is 40 wide has right() 49 and ends at 50.
            right = std::max(right, b->geometry().right() + 1);
        }
        // Compares the middle of the whole group with the middle of the strip. A group from 200 to
        // 600 in a width of 800 gives 400 on both sides; two pixels are allowed for rounding.
        EXPECT_NEAR((left + right) / 2.0, width / 2.0, 2.0);
    }
}

// The view icons are SVG files, drawn by Qt's SVG image support (a dependency).
TEST(ToolStrip, ViewButtonsShowTheirIcons)
{
    ASSERT_TRUE(QImageReader::supportedImageFormats().contains("svg")) << "Qt's SVG image support is missing";
    OverlayLogFrame strip;
    strip.show();
    QApplication::processEvents();
    for (QToolButton* b : {strip.getFitViewButton(), strip.getRotationCenterButton(), strip.getFrontViewButton(),
                           strip.getBackViewButton(), strip.getLeftViewButton(), strip.getRightViewButton(),
                           strip.getTopViewButton(), strip.getBottomViewButton()}) {
        SCOPED_TRACE(b->objectName().toStdString());
        // The returned pixmap can differ in size from the one requested, so the loops below use
        // the image's own width and height.
        const QImage icon = b->icon().pixmap(QSize(32, 32)).toImage();
        ASSERT_FALSE(icon.isNull());
        // An icon that draws nothing can still give a non-null but fully transparent image, so one
        // pixel with some opacity is looked for. Finding it ends both loops.
        bool drawn = false;
        for (int y = 0; y < icon.height() && !drawn; ++y)
            for (int x = 0; x < icon.width() && !drawn; ++x) drawn = qAlpha(icon.pixel(x, y)) > 0;
        EXPECT_TRUE(drawn);
    }
}

TEST(ToolStrip, TipLineShowsAndEmpties)
{
    OverlayLogFrame strip;
    strip.show();
    EXPECT_TRUE(strip.getMessage().isEmpty());
    strip.showMessage("Usage tip: Double left mouse button click for define a point.");
    // Reads the label itself, so the text is known to be on the widget and not just kept for
    // getMessage().
    EXPECT_EQ(label(&strip, "lbMessage")->text(), "Usage tip: Double left mouse button click for define a point.");
    // A null string empties the line; the strip with its buttons has to stay visible.
    strip.showMessage(QString());
    EXPECT_TRUE(strip.getMessage().isEmpty());
    EXPECT_TRUE(strip.isVisible());
}

// ---------------------------------------------------------------- message box

namespace {

// One expected item of the button row, in layout order. The object name is set for Button items
// and stays null for the others.
struct RowItem {
    enum Kind { Stretch, Spacing, Button } kind;
    const char* button = nullptr;
};

// Builds the expected row: a stretch at each end and a spacing between neighbouring buttons.
// {"pbOk", "pbCancel"} gives Stretch, pbOk, Spacing, pbCancel, Stretch, so n buttons make 2n + 1
// items for n of at least one.
std::vector<RowItem> rowOf(std::initializer_list<const char*> buttons)
{
    std::vector<RowItem> row{{RowItem::Stretch}};
    bool first = true;
    for (const char* b : buttons) {
        if (!first) row.push_back({RowItem::Spacing});
        row.push_back({RowItem::Button, b});
        first = false;
    }
    row.push_back({RowItem::Stretch});
    return row;
}

// Compares the real layout with the expected row item by item. A failing ASSERT leaves only this
// helper, and the calling test goes on.
void expectRow(customOpenGLMessageBox& box, const std::vector<RowItem>& expected)
{
    QHBoxLayout* row = box.getButtonRow();
    // Checked first because the loop uses the same index for the layout and for the expected
    // items.
    ASSERT_EQ(row->count(), int(expected.size()));
    // Sizes follow the screen scale and are cut to whole pixels. At a scale of 1.25 the spacing is
    // int(37.5) = 37, and a button is 250 to 375 wide and 62 high.
    const double s = customOpenGLMessageBox::screenScale();
    for (int i = 0; i < row->count(); ++i) {
        SCOPED_TRACE(i);
        QLayoutItem* item = row->itemAt(i);
        switch (expected[size_t(i)].kind) {
        case RowItem::Stretch:
            ASSERT_NE(item->spacerItem(), nullptr);
            // Stretches and fixed spacings are both spacer items in a QHBoxLayout; the stretch
            // factor, 1 or 0, tells them apart.
            EXPECT_EQ(row->stretch(i), 1);
            break;
        case RowItem::Spacing:
            ASSERT_NE(item->spacerItem(), nullptr);
            EXPECT_EQ(item->spacerItem()->sizeHint().width(), int(30 * s));
            EXPECT_EQ(row->stretch(i), 0);
            break;
        case RowItem::Button: {
            // For a spacer widget() is null, and the cast passes null on, so a wrong item type
            // ends at the assertion below.
            auto* b = qobject_cast<QPushButton*>(item->widget());
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->objectName(), expected[size_t(i)].button);
            EXPECT_EQ(b->minimumSize(), QSize(int(200 * s), int(50 * s)));
            EXPECT_EQ(b->maximumSize(), QSize(int(300 * s), int(50 * s)));
            break;
        }
        }
    }
}

}  // namespace

TEST(EmbeddedMessageBox, KindsGiveTheirButtonsIconsAndAnswers)
{
    const QImage errorIcon = imageOf(QPixmap(":ios-icons/Resources/ios-icons/error-512.png"));
    const QImage questionIcon = imageOf(QPixmap(":ios-icons/Resources/ios-icons/help_white-512.png"));
    ASSERT_FALSE(errorIcon.isNull());
    ASSERT_FALSE(questionIcon.isNull());
    // If both icons were the same picture, the icon check below could not tell a question from an
    // error.
    ASSERT_NE(errorIcon, questionIcon);

    const struct {
        // Given as a plain number and cast to the enum, so the test depends on the numeric values
        // and not on the enumerator names.
        int kind;
        std::initializer_list<const char*> buttons;
        bool question;
    } cases[] = {
        {0, {"pbOk", "pbCancel"}, false},
        {1, {"pbOk"}, false},
        {2, {"pbOk", "pbApply", "pbCancel"}, true},
        {7, {"pbOk"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        customOpenGLMessageBox box("Title text", "Body text", CustomOpenGLMessageBoxType(c.kind), nullptr);
        EXPECT_EQ(box.getTitle(), "Title text");
        EXPECT_EQ(box.getText(), "Body text");
        EXPECT_EQ(imageOf(label(&box, "lbIcon")->pixmap()), c.question ? questionIcon : errorIcon);
        expectRow(box, rowOf(c.buttons));

        const struct {
            QPushButton* button;
            int answer;
        } presses[] = {{box.getOkButton(), 0}, {box.getApplyButton(), 1}, {box.getCancelButton(), -1}};
        for (const auto& p : presses) {
            // A kind without this button returns null from its getter; expectRow has already
            // checked which buttons are in the row.
            if (!p.button) continue;
            // Each answer hides the box, so it is shown again before every press.
            box.show();
            // Visibility is recorded inside the handler, because after click() has returned the
            // box is hidden whether that happened before or after the signal.
            std::vector<std::pair<int, bool>> answers;  // value, box visible when it came
            auto connection = QObject::connect(&box, &customOpenGLMessageBox::answer,
                                               [&](int v) { answers.push_back({v, box.isVisible()}); });
            p.button->click();
            // The lambda refers to answers, which ends with this iteration, while the box lives on
            // for the next press.
            QObject::disconnect(connection);
            ASSERT_EQ(answers.size(), 1u);
            EXPECT_EQ(answers[0].first, p.answer);
            EXPECT_FALSE(answers[0].second) << "hidden before the answer";
            EXPECT_FALSE(box.isVisible());
        }
    }
}

TEST(EmbeddedMessageBox, RefillingChangesButtonsButNotTheIcon)
{
    customOpenGLMessageBox box("q", "t", MessageBoxOkApplyCancel, nullptr);
    const QImage icon = imageOf(label(&box, "lbIcon")->pixmap());
    box.setOpenGLMessageBox("New title", "New text", MessageBoxOk);
    EXPECT_EQ(box.getTitle(), "New title");
    EXPECT_EQ(box.getText(), "New text");
    expectRow(box, rowOf({"pbOk"}));
    // The getters must turn null together with the removed buttons, so that no caller keeps using
    // a button of the earlier kind.
    EXPECT_EQ(box.getApplyButton(), nullptr);
    EXPECT_EQ(box.getCancelButton(), nullptr);
    EXPECT_EQ(imageOf(label(&box, "lbIcon")->pixmap()), icon);

    // Adding buttons to a filled row does not pile them up.
    box.addControlButtons(MessageBoxOkCancel);
    // The row held three items after the refill. Added on top, the five new ones would make eight;
    // a replaced row has five.
    expectRow(box, rowOf({"pbOk", "pbCancel"}));
}

TEST(EmbeddedMessageBox, AReceiverMayRefillAndReshowTheBoxFromItsAnswer)
{
    customOpenGLMessageBox box("q", "t", MessageBoxOkCancel, nullptr);
    box.show();
    std::vector<int> answers;
    QObject::connect(&box, &customOpenGLMessageBox::answer, [&](int v) {
        answers.push_back(v);
        // Refills only after the first answer, so the second one ends the exchange.
        if (answers.size() == 1) {
            box.setOpenGLMessageBox("again", "t", MessageBoxOkApplyCancel);
            // exec() has to return without waiting for an answer: it runs inside the click below,
            // and the next click comes only after that one has returned.
            box.exec();
        }
    });
    // The click delivers the answer synchronously, so the row is rebuilt while this button is
    // still emitting its signal.
    box.getCancelButton()->click();  // its own button goes away inside the handler
    // Runs pending events, so anything left over from the first round would show in the checks
    // that follow.
    QApplication::processEvents();
    ASSERT_EQ(answers, std::vector<int>{-1});
    EXPECT_TRUE(box.isVisible());
    // The button is fetched again because the refill built a new row.
    box.getApplyButton()->click();
    EXPECT_EQ(answers, (std::vector<int>{-1, 1}));
}

TEST(EmbeddedMessageBox, ExecHidesTheViewMessageAndShowsTheBox)
{
    // Declared before the box, which receives a pointer to it, so it is destroyed after the box.
    MessageOnScene message;
    message.updateMessage("something");
    customOpenGLMessageBox box(QString(), QString(), MessageBoxOk, &message);
    EXPECT_FALSE(box.isVisible());
    box.exec();
    EXPECT_TRUE(box.isVisible());
    EXPECT_FALSE(message.isVisible());
}

namespace {

// Stands in for the view below the box. Qt passes a mouse or wheel event that a widget ignores on
// to its parent, where these handlers count it.
class CountingParent : public QWidget {
public:
    int presses = 0, wheels = 0, moves = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    // Double clicks count as presses too, so one counter covers both.
    void mouseDoubleClickEvent(QMouseEvent*) override { ++presses; }
    void mouseMoveEvent(QMouseEvent*) override { ++moves; }
    void wheelEvent(QWheelEvent*) override { ++wheels; }
};

}  // namespace

TEST(EmbeddedMessageBox, MouseInputOverTheBoxStopsThere)
{
    CountingParent parent;
    // The parent owns the box and deletes it at the end of the test.
    auto* box = new customOpenGLMessageBox("t", "x", MessageBoxOk, nullptr, &parent);
    parent.resize(600, 450);
    // Without a pressed button Qt delivers move events only to widgets that track the mouse, and
    // the move below has no button.
    box->setMouseTracking(true);
    parent.show();
    box->show();
    const QPointF at(10, 10);
    const QPointF global = box->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent move(QEvent::MouseMove, at, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QWheelEvent wheel(at, global, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    for (QInputEvent* e : std::initializer_list<QInputEvent*>{&press, &twice, &move, &wheel}) {
        // sendEvent() goes through QApplication, which does the passing on to the parent; calling
        // the box's handler directly would skip that step.
        QApplication::sendEvent(box, e);
        EXPECT_TRUE(e->isAccepted()) << "event type " << int(e->type());
    }
    // The accepted flag alone proves little, since the parent's handlers leave an event accepted
    // as well. Counters at zero show that nothing got through.
    EXPECT_EQ(parent.presses, 0);
    EXPECT_EQ(parent.moves, 0);
    EXPECT_EQ(parent.wheels, 0);
}
