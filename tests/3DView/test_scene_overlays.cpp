// What the scene puts on the view besides the 3D content: the tool strip, the
// warning icons, the tool bar with the message item, the embedded message box
// and the light indicator (created, placed on resize, reached through the
// scene's slots and accessors), and the label items of the markers.
#include <QGraphicsProxyWidget>
#include <QGraphicsRectItem>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "HelpOnScene.h"
#include "Marker3D.h"
#include "MessageOnScene.h"
#include "OverlayLogFrame.h"
#include "QGraphicsLabel.h"
#include "ToolBarOnScene.h"
#include "customOpenGLMessageBox.h"
#include "customopenglscene.h"
#include "glwidget.h"

namespace {

// Builds a scene on a glWidget that the fixture owns and does not show. Tests call the scene's
// slots, then look at the overlay items through its accessors. Where positions depend on the
// camera, they call frontViewFrame() and refreshLabels() themselves, in that order.
class SceneOverlays : public ::testing::Test {
protected:
    void SetUp() override
    {
        widget = std::make_unique<glWidget>();
        scene = std::make_unique<CustomOpenGLScene>(widget.get());
    }
    void TearDown() override
    {
        // The scene was given a plain pointer to the widget, so it goes first and the widget
        // outlives it.
        scene.reset();
        widget.reset();
    }
    // Colour and size are the same for each marker; the tests vary name, position, label text and
    // tooltip. A null text is allowed and gives a label that stays hidden.
    Marker3D* addMarker(const QString& name, float x, float y, float z, const QString& text,
                        const QString& tip = QString())
    {
        const float p[3] = {x, y, z};
        return scene->setMarker(p, 1.0f, QColor(200, 30, 40), name, text, tip, 1.0f);
    }
    // Front view, no shift, the current zoom; frame matrices as a paint would build them.
    void frontViewFrame(int w, int h)
    {
        scene->resize(w, h);
        scene->setRotation(0, 0, 0, 0, 0, 0);
        // Built last, so that they take in the size and rotation just set.
        scene->updateViewMatrices();
    }

    std::unique_ptr<glWidget> widget;
    std::unique_ptr<CustomOpenGLScene> scene;
};

}  // namespace

TEST_F(SceneOverlays, ConstructionCreatesEveryOverlayInItsState)
{
    // Stops the test here if one is missing, because the lines below dereference them.
    ASSERT_TRUE(scene->getOverlayUI() && scene->getHelpOnScene() && scene->getToolBar() && scene->getMessageItem());
    EXPECT_EQ(scene->getOverlayUIProxy()->widget(), scene->getOverlayUI());
    EXPECT_EQ(scene->getHelpOnSceneProxy()->widget(), scene->getHelpOnScene());
    EXPECT_EQ(scene->getHelpOnScene()->getScene(), scene.get());
    EXPECT_TRUE(scene->getOverlayUIProxy()->isVisible());
    EXPECT_TRUE(scene->getHelpOnSceneProxy()->isVisible());

    EXPECT_EQ(scene->getToolBar()->scene(), scene.get());
    // As a child of the tool bar the message item is positioned relative to it and is hidden
    // whenever the bar is.
    EXPECT_EQ(scene->getMessageItem()->parentItem(), scene->getToolBar());
    EXPECT_EQ(scene->getToolBar()->getMessages(), QList<MessageOnScene*>{scene->getMessageItem()});
    EXPECT_FALSE(scene->getMessageItem()->isVisible());
    EXPECT_EQ(scene->getToolBar()->zValue(), 65);

    QGraphicsProxyWidget* boxProxy = scene->getMessageBoxProxy();
    ASSERT_NE(boxProxy, nullptr);
    // Above the 65 of the tool bar, so the box is drawn in front of it.
    EXPECT_EQ(boxProxy->zValue(), 100);
    EXPECT_FALSE(boxProxy->isVisible());
    // The cast gives null for an empty proxy or a widget of another class, and the assertion after
    // it covers both.
    auto* box = qobject_cast<customOpenGLMessageBox*>(boxProxy->widget());
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->getOkButton(), nullptr);
    // Before a request the box has just its OK button. A Cancel button appears once the box is
    // asked for with MessageBoxOkCancel, as a later test shows.
    EXPECT_EQ(box->getCancelButton(), nullptr);

    QGraphicsRectItem* light = scene->getLightIndicator();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->rect(), QRectF(0, 0, 80, 80));
    EXPECT_FALSE(light->isVisible());
    EXPECT_TRUE(light->flags() & QGraphicsItem::ItemIsMovable);
    scene->editLight(true);
    EXPECT_TRUE(light->isVisible());
    scene->editLight(false);
    EXPECT_FALSE(light->isVisible());
}

TEST_F(SceneOverlays, ResizePlacesTheOverlaysAlongTheEdges)
{
    // A usual, a flat and a tall view. Going through them on one scene also shows that each resize
    // places the items anew, without traces of the size before.
    for (QSize size : {QSize(800, 600), QSize(1280, 400), QSize(500, 900)}) {
        SCOPED_TRACE(QString("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        const qreal w = size.width(), h = size.height();
        scene->setSceneRect(0, 0, w, h);
        scene->resize(size.width(), size.height());

        const QRectF strip = scene->getOverlayUIProxy()->sceneBoundingRect();
        // For 800 x 600 this is a strip from y = 510 down to 600 over the full 800 pixels.
        EXPECT_EQ(strip, QRectF(0, h - 90, w, 90)) << "full-width strip along the bottom";

        QGraphicsProxyWidget* help = scene->getHelpOnSceneProxy();
        // Ten pixels from the right and the top edge, using the width that the panel has at that
        // moment.
        EXPECT_EQ(help->pos(), QPointF(w - help->size().width() - 10, 10));
        EXPECT_EQ(scene->getMessageItem()->scenePos(), QPointF(w / 2, 40));
        // The division is done in float on purpose of comparison: for a height of 400 a third
        // differs by about 5e-6 between float and double, more than QPointF's comparison accepts.
        EXPECT_EQ(scene->getLightIndicator()->pos(), QPointF(float(w) / 2, float(h) / 3));
    }
}

// A long two-line message (the unloading bars' editing hint) in a view of a
// laptop's width: the band shows whole inside the view and leaves the tree
// panel's rows (with the icons over them) free; a short one stays centred.
TEST_F(SceneOverlays, ALongMessageShowsWholeBesideTheTreePanel)
{
    const QString hint = "Edit the bar by moving manipulators, adding or removing segments, inserting or\n"
                         "removing curve points with shift and double-clicking the position handler";
    const QString shortText = "Define the initial bar's start and end point";
    // A line too long for any font size: broken at spaces, every word kept.
    const QString check = "Invalid configuration.\nLeft side: the tube does not meet the anterior tooth's axis: move the "
                          "tube (Posterior left) up or down, or tilt it, toward the anterior tooth's crown.";
    for (QSize size : {QSize(900, 700), QSize(1400, 800)}) {
        const qreal w = size.width();
        scene->setSceneRect(0, 0, w, size.height());
        scene->resize(size.width(), size.height());
        QGraphicsProxyWidget* panel = scene->getTreeViewProxy();
        // The area covered by the panel's children, which can be smaller than the panel itself.
        // The free space beside or below them may be used by the message.
        const QRect rows = panel->widget()->childrenRect();
        // Reaches from the panel's corner to the far edge of its children, so a margin before the
        // first child counts as taken too. The children's rectangle is in the panel's coordinates,
        // and scenePos() carries it into the scene.
        const QRectF panelRows(panel->scenePos(), QSizeF(rows.right(), rows.bottom()));
        // The short text comes last on purpose of the font check after this loop: it must return
        // to 20 although the long texts before it may have been shown smaller.
        for (const QString& text : {hint, check, shortText}) {
            SCOPED_TRACE(QString("%1: %2").arg(w).arg(text).toStdString());
            scene->showMessage(text, true);
            MessageOnScene* message = scene->getMessageItem();
            const QRectF band = message->sceneBoundingRect();
            EXPECT_GE(band.left(), 0.0);
            EXPECT_LE(band.right(), w);
            EXPECT_FALSE(band.intersects(panelRows)) << "over the tree panel";
            // The font may shrink to make a long text fit, but not below 10. What still does not
            // fit must be broken into more lines.
            EXPECT_GE(message->getFontSize(), 10);
            // Line breaks put in at spaces are turned back into spaces on both sides, so the
            // comparison shows that no word was lost or changed. The text is copied first because
            // replace() works in place.
            EXPECT_EQ(message->getShownText().replace('\n', ' '), QString(text).replace('\n', ' '));
        }
        EXPECT_EQ(scene->getMessageItem()->getFontSize(), 20) << "a short text keeps its size";
    }
    // In a wide view the short text stays in the middle.
    EXPECT_EQ(scene->getMessageItem()->scenePos(), QPointF(700, 40));
}

TEST_F(SceneOverlays, MessageAndTipSlotsReachTheirItems)
{
    MessageOnScene* message = scene->getMessageItem();
    // The second argument makes the message a kept one, as isKept() confirms below.
    scene->showMessage("Pick the two end points on\nthe bands", true);
    EXPECT_TRUE(message->isVisible());
    EXPECT_TRUE(message->isKept());
    EXPECT_EQ(message->getMessage(), "Pick the two end points on\nthe bands");
    ASSERT_NE(message->getAnimation(), nullptr);
    EXPECT_EQ(message->getAnimation()->duration(), 4000);
    scene->hideMessage();
    EXPECT_FALSE(message->isVisible());

    scene->showMessage("Multiple components detected.", false, true);
    EXPECT_FALSE(message->isKept());
    ASSERT_NE(message->getAnimation(), nullptr);
    // The third argument doubles the animation from 4000 to 8000 milliseconds.
    EXPECT_EQ(message->getAnimation()->duration(), 8000);

    // This way of showing a message gives full opacity at once, even though the message before it
    // came with a fade.
    scene->updateMessage("stays");
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->getAlpha(), 255);
    // An empty text hides the item instead of showing an empty band.
    scene->updateMessage(QString());
    EXPECT_FALSE(message->isVisible());

    // The flag decides whether a log message also appears on the view. With false the item stays
    // hidden, with true it shows up as a message that is not kept.
    scene->appendOverlayLogMessage("not shown", false);
    EXPECT_FALSE(message->isVisible());
    scene->appendOverlayLogMessage("The selected entity is locked!\nThis operation is not allowed", true);
    EXPECT_TRUE(message->isVisible());
    EXPECT_FALSE(message->isKept());
    EXPECT_EQ(message->getMessage(), "The selected entity is locked!\nThis operation is not allowed");

    scene->showCommandTip("Usage tip: Edit the teeth segmentation.");
    EXPECT_EQ(scene->getOverlayUI()->getMessage(), "Usage tip: Edit the teeth segmentation.");
    scene->hideCommandTip();
    // Hiding a tip empties its text, while the strip that carries it stays on the view.
    EXPECT_TRUE(scene->getOverlayUI()->getMessage().isEmpty());
    EXPECT_TRUE(scene->getOverlayUIProxy()->isVisible());
}

TEST_F(SceneOverlays, MessageBoxIsFilledOnRequestAndHidesTheMessageWhenShown)
{
    // Asking for the box fills the one already embedded in the scene and returns it. It stays
    // hidden until exec() is called.
    customOpenGLMessageBox* box = scene->getMessageBox("Vistrada Designer", "Are you sure?", MessageBoxOkCancel);
    ASSERT_EQ(box, scene->getMessageBoxProxy()->widget());
    EXPECT_EQ(box->getTitle(), "Vistrada Designer");
    EXPECT_EQ(box->getText(), "Are you sure?");
    EXPECT_NE(box->getCancelButton(), nullptr);
    EXPECT_FALSE(scene->getMessageBoxProxy()->isVisible());

    scene->updateMessage("under the box");
    // Returns without waiting for an answer, otherwise the click below would not be reached. The
    // result comes through the answer signal.
    box->exec();
    EXPECT_TRUE(scene->getMessageBoxProxy()->isVisible());
    EXPECT_FALSE(scene->getMessageItem()->isVisible());
    // A value that the Cancel button does not send, so a signal that fails to arrive cannot pass
    // as -1.
    int answer = 99;
    QObject::connect(box, &customOpenGLMessageBox::answer, [&](int v) { answer = v; });
    box->getCancelButton()->click();
    EXPECT_EQ(answer, -1);
    EXPECT_FALSE(scene->getMessageBoxProxy()->isVisible());
}

TEST_F(SceneOverlays, MarkersGetLabelItemsWithTheirTextColourAndTooltip)
{
    Marker3D* named = addMarker("m1", 0, 0, 0, "UR6", "upper right first molar");
    Marker3D* silent = addMarker("m2", 1, 0, 0, QString());
    QGraphicsLabel* a = scene->getMarkerLabel(named);
    QGraphicsLabel* b = scene->getMarkerLabel(silent);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->scene(), scene.get());
    EXPECT_EQ(a->toPlainText(), "UR6");
    EXPECT_EQ(a->toolTip(), "upper right first molar");
    EXPECT_TRUE(a->getDrawBackground());
    // rgb() leaves the transparency out, so only the colour itself has to match here. After the
    // recolouring below the label's whole colour is compared.
    EXPECT_EQ(a->getBackgroundColor().rgb(), named->getUniformColor().rgb());
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(b->isVisible()) << "no text, no label";
    EXPECT_TRUE(b->toolTip().isEmpty());

    // One call changes both the marker and its label, and both are checked.
    scene->setMarkerLabelColor(named, QColor(10, 120, 240));
    EXPECT_EQ(named->getUniformColor().rgb(), QColor(10, 120, 240).rgb());
    EXPECT_EQ(a->getBackgroundColor(), QColor(10, 120, 240));

    // The same name again returns the marker without a second label.
    EXPECT_EQ(addMarker("m1", 5, 5, 5, "other"), named);
    int labels = 0;
    // Counts the label items among everything on the scene. The two markers must give two, even
    // after the repeated call.
    for (QGraphicsItem* item : scene->items()) labels += dynamic_cast<QGraphicsLabel*>(item) ? 1 : 0;
    EXPECT_EQ(labels, 2);
}

TEST_F(SceneOverlays, LabelsFollowTheirMarkersOnTheScreenAfterEachFrame)
{
    frontViewFrame(800, 600);
    Marker3D* centre = addMarker("centre", 0, 0, 0, "C");
    Marker3D* near = addMarker("near", 0.2f, 0.1f, 10.0f, "N");
    Marker3D* far = addMarker("far", -0.3f, 0.0f, -10.0f, "F");
    Marker3D* empty = addMarker("empty", 0, 0, 0, QString());
    // Labels are put in place by this call, so it must follow the creation of the markers and any
    // change to them.
    scene->refreshLabels();

    // The middle of the view, then 5 pixels down and right.
    EXPECT_EQ(scene->getMarkerLabel(centre)->pos(), QPointF(405, 305));
    for (Marker3D* m : {near, far}) {
        const meshkernel::point s = scene->getVPPoint(m->getMarkerPoint());
        const QPointF pos = scene->getMarkerLabel(m)->pos();
        EXPECT_NEAR(pos.x(), s[0] + 5, 1e-3);
        EXPECT_NEAR(pos.y(), s[1] + 5, 1e-3);
    }
    // The marker lies at x = 0.2 and y = 0.1, to the right of and above the centre. Scene y grows
    // downwards, so higher up means a smaller value.
    EXPECT_GT(scene->getMarkerLabel(near)->pos().x(), 405);
    EXPECT_LT(scene->getMarkerLabel(near)->pos().y(), 305) << "up on the screen";
    EXPECT_GT(scene->getMarkerLabel(near)->zValue(), scene->getMarkerLabel(far)->zValue()) << "nearer on top";
    EXPECT_FALSE(scene->getMarkerLabel(empty)->isVisible());

    // A label without background sits up and left of its point.
    scene->getMarkerLabel(centre)->setDrawBackground(false);
    // Hiding the marker reaches its label with the next refresh, and so does showing it again.
    centre->setVisible(false);
    scene->refreshLabels();
    EXPECT_FALSE(scene->getMarkerLabel(centre)->isVisible());
    centre->setVisible(true);
    scene->refreshLabels();
    EXPECT_TRUE(scene->getMarkerLabel(centre)->isVisible());
    // The offset of 5 now goes the other way: 400 - 5 = 395 and 300 - 5 = 295.
    EXPECT_EQ(scene->getMarkerLabel(centre)->pos(), QPointF(395, 295));
}

TEST_F(SceneOverlays, LabelItemsLeaveWithTheirMarkers)
{
    Marker3D* m1 = addMarker("m1", 0, 0, 0, "one");
    Marker3D* m2 = addMarker("m2", 0, 0, 0, "two");
    // A QPointer turns null when its object is destroyed, so the checks below prove that the label
    // was deleted and not just taken off the scene.
    QPointer<QGraphicsLabel> l1 = scene->getMarkerLabel(m1);
    QPointer<QGraphicsLabel> l2 = scene->getMarkerLabel(m2);

    m1->sharePointer();  // held elsewhere, so it survives its removal
    scene->removeMarker(m1);
    EXPECT_TRUE(l1.isNull());
    EXPECT_FALSE(scene->hasMarkerLabel(m1));
    scene->reinsertMarker3D(m1);
    // The old label is gone, so this is a new one, built from the text that the marker kept.
    ASSERT_NE(scene->getMarkerLabel(m1), nullptr);
    EXPECT_EQ(scene->getMarkerLabel(m1)->toPlainText(), "one");

    // l1 is null since the removal and does not follow the new label, which needs a pointer of its
    // own.
    QPointer<QGraphicsLabel> again = scene->getMarkerLabel(m1);
    scene->deleteAll();
    EXPECT_TRUE(again.isNull());
    EXPECT_TRUE(l2.isNull());
    for (QGraphicsItem* item : scene->items()) EXPECT_EQ(dynamic_cast<QGraphicsLabel*>(item), nullptr);
}

// Does without the fixture so that it can destroy the scene in the middle of the test. The widget
// is declared first and outlives the scene.
TEST(SceneOverlaysLifetime, SceneGoesWithARunningFadeAndLiveLabels)
{
    glWidget widget;
    auto scene = std::make_unique<CustomOpenGLScene>(&widget);
    const float p[3] = {0, 0, 0};
    scene->setMarker(p, 1.0f, Qt::red, "m", "label", "tip", 1.0f);
    scene->showMessage("fading");
    QPointer<MessageOnScene> message = scene->getMessageItem();
    // No events are processed after showMessage(), so the fade has not finished when the scene
    // goes. Both the item and its animation must be destroyed along with it.
    QPointer<QPropertyAnimation> fade = message->getAnimation();
    scene.reset();
    EXPECT_TRUE(message.isNull());
    EXPECT_TRUE(fade.isNull());
}
