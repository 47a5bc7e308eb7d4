#include "customgraphicsview.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QOpenGLContext>
#include <QResizeEvent>

#include "customopenglscene.h"
#include "glwidget.h"

CustomGraphicsView::CustomGraphicsView(QWidget* parent) : QGraphicsView(parent)
{
    setFrameShape(QFrame::NoFrame);
    gl = new glWidget(this);
    // The view paints the whole frame itself (the scene clears it first); the
    // widget keeps that frame between paints, so that grabbing the frame buffer
    // returns what is shown instead of a cleared buffer.
    gl->setUpdateBehavior(QOpenGLWidget::PartialUpdate);
    setViewport(gl);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    scene = new CustomOpenGLScene(gl);
    setScene(scene);
    gl->setScene(scene);
}

CustomGraphicsView::~CustomGraphicsView()
{
    // The scene's objects free their GPU buffers only with the view's context
    // current; the widget still lives here.
    const bool current = gl != nullptr && gl->context() != nullptr && gl->context()->isValid() && gl->isValid();
    if (current) gl->makeCurrent();
    CustomOpenGLScene* s = scene;
    scene = nullptr;
    setScene(nullptr);
    if (gl != nullptr) gl->setScene(nullptr);
    delete s;
    if (current) gl->doneCurrent();
    glWidget* w = gl;
    gl = nullptr;
    delete w;
}

void CustomGraphicsView::keyPressEvent(QKeyEvent* event)
{
    if (scene != nullptr) {
        if (event->modifiers() == Qt::ShiftModifier) scene->setShiftKeyPressed(true);
        if (event->key() == Qt::Key_Escape) scene->resetSelection();
    }
    QGraphicsView::keyPressEvent(event);
}

void CustomGraphicsView::keyReleaseEvent(QKeyEvent* event)
{
    // Releasing another key while Shift stays held keeps the flag.
    if (scene != nullptr && event->modifiers() != Qt::ShiftModifier) scene->setShiftKeyPressed(false);
    QGraphicsView::keyReleaseEvent(event);
}

void CustomGraphicsView::resizeEvent(QResizeEvent* event)
{
    if (scene != nullptr) {
        const QSize size = event->size();
        scene->setSceneRect(0, 0, size.width(), size.height());
        scene->resize(size.width(), size.height());
    }
    QGraphicsView::resizeEvent(event);
}

void CustomGraphicsView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData() != nullptr && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CustomGraphicsView::dragMoveEvent(QDragMoveEvent* event)
{
    event->acceptProposedAction();
}

void CustomGraphicsView::dragLeaveEvent(QDragLeaveEvent* event)
{
    Q_UNUSED(event);
}

void CustomGraphicsView::dropEvent(QDropEvent* event)
{
    emit dropped(event);
}

QImage* CustomGraphicsView::takeSnapShot()
{
    if (scene != nullptr) scene->update(QRectF());
    QCoreApplication::processEvents();
    return new QImage(gl->grabFramebuffer());
}

void CustomGraphicsView::setUIVisible(bool visible)
{
    Q_UNUSED(visible);
    update();
}
