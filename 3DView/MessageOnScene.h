// The message item of the 3D view: a short text over the rendered scene that
// fades in, stays, and either fades out by itself or stays until it is hidden
// (or clicked away). The scene forwards its showMessage, updateMessage and
// hideMessage slots to it.
#pragma once

#include <QGraphicsWidget>
#include <QPointer>
#include <QPropertyAnimation>
#include <QString>


class MessageOnScene : public QGraphicsWidget {
    Q_OBJECT
    Q_PROPERTY(int fade READ fade WRITE setFade)
public:
    explicit MessageOnScene(QGraphicsItem* parent = nullptr);
    ~MessageOnScene() override;

    // keep: stay at full opacity after fading in; slow: 8 s instead of 4 s;
    // keepOnClick: a click after the fade-in does not close a kept message.
    void showMessage(const QString& text, bool keep = false, bool slow = false, bool keepOnClick = false);
    // Sets and measures the text; the item keeps its visibility. A text wider
    // than the room given is drawn in a smaller font, and its long lines are
    // broken at spaces where even the smallest is too wide, so that it shows whole.
    void setMessage(const QString& text);
    // The widest the band may be, in pixels (0: no limit); the text is measured again.
    void setAvailableWidth(int pixels);
    int getAvailableWidth() const { return availableWidth; }
    // Starts the fade from the current value (to 200 when kept, else to 255).
    void animateFade(bool slow);
    void setFade(int f);
    int fade() const { return fadeValue; }
    void hideMessage();
    // A non-empty text is shown at once, kept, at full opacity; an empty text
    // hides the item.
    void updateMessage(const QString& text);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget = nullptr) override;

    QString getMessage() const { return message; }
    QString getShownText() const { return shownText; }
    int getAlpha() const { return alpha; }
    bool isKept() const { return keep; }
    bool closesOnClick() const { return clickCloses; }
    // The running fade, or null.
    QPropertyAnimation* getAnimation() const { return animation; }
    int getTextWidth() const { return textWidth; }
    int getTextHeight() const { return textHeight; }
    int getLineHeight() const { return lineHeight; }
    int getFontSize() const { return fontSize; }

    // Opacity 0..255 of a fade value: up in five steps, full from 5 to 200,
    // then down to 0 at 255.
    static int alphaOfFade(int f);

signals:
    void valueChanged(int value);
    void pressed();

public slots:
    void animationFinished();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

private:
    // Stops and deletes the running fade, if any, so that it no longer drives
    // this item (a stale fade would hide or dim a newer message).
    void stopAnimation();

    QPointer<QPropertyAnimation> animation;
    QString message;
    QString shownText;  // the message as drawn: its long lines broken to fit
    int fadeValue = 0;
    int alpha = 0;
    bool keep = false;
    bool clickCloses = false;
    static constexpr int kFontSize = 20;      // the message's font, in points
    static constexpr int kSmallestFont = 10;  // the least it shrinks to for a long line
    int fontSize = kFontSize;
    int availableWidth = 0;
    int textWidth = 10;
    int textHeight = 10;
    int lineHeight = 10;
};
