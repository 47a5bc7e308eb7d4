/*
 * Paints the optional rounded plate first and the text item's own content after it, so the text
 * stays on top.
 */
#include "QGraphicsLabel.h"

#include <QPainter>

void QGraphicsLabel::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    if (drawBackground) {
        painter->setBrush(QBrush(backgroundColor, Qt::SolidPattern));
        painter->drawRoundedRect(boundingRect(), 5, 5, Qt::AbsoluteSize);
    }
    QGraphicsTextItem::paint(painter, option, widget);
}
