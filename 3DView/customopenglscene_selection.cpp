// Area selection of the scene: the outline item, the selection mode and shape
// switches, and the hand-over of a finished outline as selection data.
#include "SelectorItem.h"
#include "customopenglscene.h"

void CustomOpenGLScene::createSelector()
{
    selector = new SelectorItem();
    selector->setPos(0.0, 0.0);
    addItem(selector);
}

void CustomOpenGLScene::destroySelector()
{
    if (selector == nullptr) return;
    // Taken out first, so the scene's own clean-up never sees it again.
    if (selector->scene() == this) removeItem(selector);
    delete selector;
    selector = nullptr;
}

void CustomOpenGLScene::setSelectionMode(bool on)
{
    selectionMode = on;
    outlineInProgress = false;
    if (on) pickMode = false;
    selector->resetPoints();
    emit interactionModeChanged();
}

void CustomOpenGLScene::resetSelection()
{
    selector->resetPoints();
    outlineInProgress = false;
}

void CustomOpenGLScene::setSelectionShapeRect()
{
    selector->setRectMode();
    outlineInProgress = false;
}

void CustomOpenGLScene::setSelectionShapePolygon()
{
    selector->setPolygonMode();
    outlineInProgress = false;
}

void CustomOpenGLScene::setSelectionShapeLasso()
{
    selector->setLassoMode();
    outlineInProgress = false;
}

void CustomOpenGLScene::getSelectorData(std::vector<meshkernel::point>& outline, meshkernel::XForm<double>& mvp,
                                        meshkernel::point& direction, bool& adds) const
{
    mvp = meshkernel::XForm<double>(modelViewProjection.constData());
    const QPolygonF polygon = selector->getPolygon();
    outline.clear();
    outline.reserve(size_t(polygon.size()));
    // A view never drawn has no size yet: its outline maps to the centre rather
    // than to infinities.
    const float halfW = viewportWidth > 0.0f ? viewportWidth / 2.0f : 1.0f;
    const float halfH = viewportHeight > 0.0f ? viewportHeight / 2.0f : 1.0f;
    for (const QPointF& p : polygon)
        outline.push_back(meshkernel::point(float(p.x()) / halfW - 1.0f, 1.0f - float(p.y()) / halfH, 0.0f));
    direction = getViewDirection();
    adds = selectionAdds;
}
