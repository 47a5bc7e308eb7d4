// The widget that shows the 3D view: a graphics view whose viewport is the OpenGL
// widget and whose scene is the 3D scene. The scene draws the 3D content in its
// background pass and the overlay items on top. The view keeps the scene
// rectangle equal to the widget, turns the Shift and Escape keys into scene state
// and hands dropped files on (dropped()).
#pragma once

#include <QDropEvent>
#include <QGraphicsView>

class CustomOpenGLScene;
class glWidget;
class QImage;

class CustomGraphicsView : public QGraphicsView {
    Q_OBJECT
public:
    explicit CustomGraphicsView(QWidget* parent = nullptr);
    ~CustomGraphicsView() override;
    CustomGraphicsView(const CustomGraphicsView&) = delete;
    CustomGraphicsView& operator=(const CustomGraphicsView&) = delete;

    CustomOpenGLScene* getOpenGLScene() const { return scene; }
    glWidget* getGLWidget() const { return gl; }

    // A copy of the frame as drawn after a full repaint; the caller owns it.
    QImage* takeSnapShot();
    // Repaints the view (the flag is not used).
    void setUIVisible(bool visible);

signals:
    // Something was dropped on the view; whoever opens documents takes the event.
    void dropped(QDropEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    CustomOpenGLScene* scene = nullptr;  // owned
    glWidget* gl = nullptr;              // owned (the viewport)
};
