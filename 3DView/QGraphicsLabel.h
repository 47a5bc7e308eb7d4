// The 2D text label shown next to a landmark marker: a text item that can draw
// a rounded background of the marker's colour behind its text. The scene
// creates one per marker and moves it to the marker's screen position after
// every frame.
#pragma once

#include <QColor>
#include <QGraphicsTextItem>

class QGraphicsLabel : public QGraphicsTextItem {
    Q_OBJECT
public:
    using QGraphicsTextItem::QGraphicsTextItem;

    void setBackgroundColor(const QColor& color) { backgroundColor = color; }
    QColor getBackgroundColor() const { return backgroundColor; }
    void setDrawBackground(bool on) { drawBackground = on; }
    bool getDrawBackground() const { return drawBackground; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QColor backgroundColor;
    bool drawBackground = false;
};
