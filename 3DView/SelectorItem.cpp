/*
 * Collects the points of a rectangle, polygon or lasso and keeps a bounding box that serves as
 * item geometry and, for a rectangle, as the selection itself. Points enter through addPoint,
 * while previewNextPoint stretches the box to the cursor without storing anything. Painting and
 * getPolygon read this shared state, so a change to the box must be announced to the scene first.
 */
#include "SelectorItem.h"

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <algorithm>

SelectorItem::SelectorItem() : QGraphicsItem(nullptr)
{
    setFlag(QGraphicsItem::ItemIgnoresTransformations);
    setZValue(65);
    resetPoints();
}

void SelectorItem::setRectMode()
{
    shapeKind = Rectangle;
    resetPoints();
}

void SelectorItem::setPolygonMode()
{
    shapeKind = Polygon;
    resetPoints();
}

void SelectorItem::setLassoMode()
{
    shapeKind = Lasso;
    resetPoints();
}

void SelectorItem::resetPoints()
{
    // Must come before the box changes: the scene still needs the old bounds to clear the area
    // drawn so far.
    prepareGeometryChange();
    // Keeps the storage when not shared: a lasso refills it on every drag.
    points.clear();
    minX = minY = maxX = maxY = 0.0;
    update();
}

void SelectorItem::addPoint(QPointF p)
{
    prepareGeometryChange();
    previewPoint = p;
    // A rectangle keeps its first corner; the opposite one follows the preview.
    if (shapeKind == Rectangle && !points.isEmpty()) return;
    points.append(p);
    evalBBox();
    update();
}

void SelectorItem::previewNextPoint(QPointF p)
{
    prepareGeometryChange();
    // Going back to the stored points first lets the box shrink again. With a corner at (10, 10),
    // a preview at (50, 40) gives x 10..50 and y 10..40; a next one at (5, 20) gives x 5..10 and y
    // 10..20.
    evalBBox();
    previewPoint = p;
    minX = std::min(minX, p.x());
    minY = std::min(minY, p.y());
    maxX = std::max(maxX, p.x());
    maxY = std::max(maxY, p.y());
    update();
}

void SelectorItem::evalBBox()
{
    if (points.isEmpty()) return;
    minX = maxX = points.first().x();
    minY = maxY = points.first().y();
    for (qsizetype i = 1; i < points.size(); ++i) {
        const QPointF& q = points[i];
        minX = std::min(minX, q.x());
        minY = std::min(minY, q.y());
        maxX = std::max(maxX, q.x());
        maxY = std::max(maxY, q.y());
    }
}

void SelectorItem::setSelectionAdd(bool a)
{
    add = a;
    update();
}

QPolygonF SelectorItem::getPolygon() const
{
    // After a single press a rectangle has an empty box, so its four corners coincide.
    if (shapeKind != Rectangle) return QPolygonF(points);
    QPolygonF box;
    box << QPointF(minX, minY) << QPointF(maxX, minY) << QPointF(maxX, maxY) << QPointF(minX, maxY);
    return box;
}

QRectF SelectorItem::boundingRect() const { return QRectF(QPointF(minX, minY), QPointF(maxX, maxY)); }

QPainterPath SelectorItem::shape() const
{
    QPainterPath path;
    path.addRect(boundingRect());
    return path;
}

void SelectorItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    if (points.isEmpty() || painter == nullptr) return;

    const QColor line = add ? QColor(Qt::blue) : QColor(Qt::green);
    const QBrush fill(add ? QColor(0, 0, 255, 80) : QColor(0, 255, 0, 80), Qt::SolidPattern);
    const QPen pen(QBrush(line, Qt::SolidPattern), 2, Qt::DashDotLine, Qt::RoundCap, Qt::RoundJoin);

    painter->save();
    painter->setPen(pen);
    if (shapeKind == Rectangle) {
        // The casts cut off fractions: a left edge of 10.7 is drawn at 10, though getPolygon still
        // returns 10.7.
        const QRect rect(int(minX), int(minY), int(maxX - minX), int(maxY - minY));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(rect);
        painter->fillRect(rect, fill);
    } else {
        QPolygonF outline(points);
        outline << previewPoint;
        // With one stored point the outline is just the line to the preview point; from two on it
        // is closed.
        if (points.size() >= 2) outline << points.first();
        painter->drawPolygon(outline, Qt::OddEvenFill);
        QPainterPath path;
        path.addPolygon(outline);
        painter->fillPath(path, fill);
    }
    painter->restore();
}
