/*
 * Provides a round pixmap button and an invisible holder that positions buttons and messages and
 * deletes them in its destructor. A press on a button is accepted and passed on as a signal, with
 * no state kept in the button. The holder does not reparent what it is given, so its lists alone
 * decide what it deletes.
 */
#include "ToolBarOnScene.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionGraphicsItem>

#include "MessageOnScene.h"

// ---------------------------------------------------------------- ButtonOnScene

ButtonOnScene::ButtonOnScene(const QPixmap& pm, QGraphicsItem* parent, const QString& toolTip)
    : QGraphicsWidget(parent), pixmap(pm)
{
    setAcceptHoverEvents(true);
    setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    setFlag(QGraphicsItem::ItemIgnoresTransformations, true);
    setToolTip(toolTip);
}

// Centred on the origin, so a button's position is its middle. The pixmap fills the inner 30 by
// 30, and the ellipse in shape leaves the corners of the 60 by 60 box to the items below.
QRectF ButtonOnScene::boundingRect() const { return QRectF(-30, -30, 60, 60); }

QPainterPath ButtonOnScene::shape() const
{
    QPainterPath path;
    path.addEllipse(boundingRect());
    return path;
}

void ButtonOnScene::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(widget);
    if (option && (option->state & QStyle::State_Sunken)) painter->translate(1, 1);
    painter->drawPixmap(QRectF(-15, -15, 30, 30), pixmap, QRectF(pixmap.rect()));
}

void ButtonOnScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Accepting the press makes this item the mouse grabber, so the release comes here too.
    if (event) event->accept();
    emit pressed();
    update();
}

void ButtonOnScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    Q_UNUSED(event);
    update();
}

// ---------------------------------------------------------------- ToolBarOnScene

ToolBarOnScene::ToolBarOnScene(QGraphicsScene* scene) : QGraphicsRectItem(nullptr), ownerScene(scene)
{
    setRect(QRectF());
    setPen(Qt::NoPen);
    setBrush(Qt::NoBrush);
    setFlag(QGraphicsItem::ItemIgnoresTransformations, true);
    setZValue(65);
}

ToolBarOnScene::~ToolBarOnScene()
{
    // Leaves the scene before the children are deleted, and only if the item is still in that
    // scene.
    if (ownerScene && scene() == ownerScene) ownerScene->removeItem(this);
    // Children leave this item as they go, so nothing is deleted twice.
    const QList<ButtonOnScene*> ownedButtons = buttons;
    buttons.clear();
    qDeleteAll(ownedButtons);
    const QList<MessageOnScene*> ownedMessages = messages;
    messages.clear();
    qDeleteAll(ownedMessages);
}

void ToolBarOnScene::addButton(ButtonOnScene* button, QPointF position)
{
    if (!button) return;
    button->setPos(position);
    // Add an item once: the destructor deletes each entry of the list.
    buttons.append(button);
}

void ToolBarOnScene::addMessage(MessageOnScene* message, QPointF position)
{
    if (!message) return;
    message->setPos(position);
    messages.append(message);
}
