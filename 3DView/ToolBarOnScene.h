// The on-scene tool bar: an invisible holder item that places and owns the
// message item of the view (and round pixmap buttons, should any be added).
#pragma once

#include <QGraphicsRectItem>
#include <QGraphicsWidget>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QString>

class QGraphicsScene;
class MessageOnScene;

// A round button showing a pixmap; only the round area takes presses.
class ButtonOnScene : public QGraphicsWidget {
    Q_OBJECT
public:
    ButtonOnScene(const QPixmap& pixmap, QGraphicsItem* parent = nullptr, const QString& toolTip = QString());

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget = nullptr) override;
    const QPixmap& getPixmap() const { return pixmap; }

signals:
    void pressed();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QPixmap pixmap;
};

class ToolBarOnScene : public QGraphicsRectItem {
public:
    explicit ToolBarOnScene(QGraphicsScene* scene);
    ~ToolBarOnScene() override;
    ToolBarOnScene(const ToolBarOnScene&) = delete;
    ToolBarOnScene& operator=(const ToolBarOnScene&) = delete;

    // Moves the item to the position (in the tool bar's coordinates when it is a
    // child) and takes it over.
    void addButton(ButtonOnScene* button, QPointF position);
    void addMessage(MessageOnScene* message, QPointF position);

    const QList<ButtonOnScene*>& getButtons() const { return buttons; }
    const QList<MessageOnScene*>& getMessages() const { return messages; }

private:
    QGraphicsScene* ownerScene = nullptr;
    QList<ButtonOnScene*> buttons;
    QList<MessageOnScene*> messages;
};
