// The strip along the bottom edge of the 3D view: the view buttons (fit view and
// the six standard views, centred in a row) and, below them, one line of
// command tips. The main window connects the buttons to the view tools.
#pragma once

#include <QString>
#include <QWidget>

class QToolButton;
class QLabel;
class OverlayLogFrameForm;

class OverlayLogFrame : public QWidget {
    Q_OBJECT
public:
    explicit OverlayLogFrame(QWidget* parent = nullptr);
    ~OverlayLogFrame() override;
    OverlayLogFrame(const OverlayLogFrame&) = delete;
    OverlayLogFrame& operator=(const OverlayLogFrame&) = delete;

    // The command tip line; an empty text empties it (the strip stays).
    void showMessage(const QString& text);
    QString getMessage() const;

    QToolButton* getFitViewButton() const;
    QToolButton* getFrontViewButton() const;
    QToolButton* getBackViewButton() const;
    QToolButton* getLeftViewButton() const;
    QToolButton* getRightViewButton() const;
    QToolButton* getTopViewButton() const;
    QToolButton* getBottomViewButton() const;
    QToolButton* getRotationCenterButton() const;

private:
    OverlayLogFrameForm* ui = nullptr;
};
