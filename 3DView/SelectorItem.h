// The outline the user draws over the 3D view to select an area of a mesh: a
// rectangle dragged from corner to corner, a polygon clicked point by point, or a
// free lasso. The item only collects the outline in view pixels (the scene
// rectangle equals the view), draws it on top of the 3D content and hands it out
// as a polygon; the scene drives it from its mouse handlers.
#pragma once

#include <QGraphicsItem>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

class SelectorItem : public QGraphicsItem {
public:
    enum Shape : int { Rectangle = 0, Polygon = 1, Lasso = 2 };

    SelectorItem();
    ~SelectorItem() override = default;
    SelectorItem(const SelectorItem&) = delete;
    SelectorItem& operator=(const SelectorItem&) = delete;

    // Switching the shape drops the outline drawn so far.
    void setRectMode();
    void setPolygonMode();
    void setLassoMode();
    bool isLazzoMode() const { return shapeKind == Lasso; }
    int getShape() const { return shapeKind; }

    // Back to idle: no points, empty box. The preview point is kept.
    void resetPoints();
    // A press (or, for a lasso, a move). A rectangle keeps its first corner.
    void addPoint(QPointF p);
    // The rubber band: the box of the stored points grown to include p.
    void previewNextPoint(QPointF p);
    void evalBBox();

    bool isSelectionActive() const { return !points.isEmpty(); }
    // true: the outline adds to the selection (blue); false: it removes (green).
    void setSelectionAdd(bool add);
    bool isSelectionAdd() const { return add; }

    // Polygon and lasso: the stored points (not the preview point); rectangle:
    // the corners of the box in the order (min x, min y), (max x, min y),
    // (max x, max y), (min x, max y).
    QPolygonF getPolygon() const;
    const QList<QPointF>& getPoints() const { return points; }
    QPointF getPreviewPoint() const { return previewPoint; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QList<QPointF> points;
    QPointF previewPoint{0.0, 0.0};
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
    bool add = true;
    int shapeKind = Rectangle;
};
