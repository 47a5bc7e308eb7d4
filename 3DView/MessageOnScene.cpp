#include "MessageOnScene.h"

#include <QFont>
#include <QFontMetrics>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QStringList>
#include <algorithm>

namespace {

QFont messageFont(int pointSize)
{
    // Falls back to the default family when "Poppins" is not installed.
    return QFont(QStringLiteral("Poppins"), pointSize);
}

}  // namespace

MessageOnScene::MessageOnScene(QGraphicsItem* parent) : QGraphicsWidget(parent, Qt::WindowFlags())
{
    setAcceptHoverEvents(true);
    setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    setFlag(QGraphicsItem::ItemIgnoresTransformations, true);
    hide();
}

MessageOnScene::~MessageOnScene() { stopAnimation(); }

int MessageOnScene::alphaOfFade(int f)
{
    if (f <= 200) return std::min(f, 5) * 51;
    return (255 - f) * 255 / 55;
}

void MessageOnScene::showMessage(const QString& text, bool keepIt, bool slow, bool keepOnClick)
{
    keep = keepIt;
    clickCloses = !keepOnClick;
    fadeValue = 0;
    show();
    setMessage(text);
    animateFade(slow);
}

namespace {

// The line broken at spaces into lines no wider than `width` pixels (a word
// wider than that stays whole on its own line).
QStringList wrappedLine(const QString& line, const QFontMetrics& metrics, int width)
{
    QStringList out;
    QString current;
    for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
        if (!current.isEmpty() && metrics.boundingRect(longer).width() > width) {
            out << current;
            current = word;
        } else {
            current = longer;
        }
    }
    out << current;
    return out;
}

}  // namespace

void MessageOnScene::setMessage(const QString& text)
{
    message = text;
    QStringList lines = text.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    for (fontSize = kFontSize;; --fontSize) {
        const QFontMetrics metrics(messageFont(fontSize));
        textWidth = 0;
        for (const QString& line : lines) textWidth = std::max(textWidth, metrics.boundingRect(line).width());
        // The band is the text and 20 pixels on either side.
        if (availableWidth <= 0 || textWidth + 40 <= availableWidth || fontSize <= kSmallestFont) break;
    }
    const QFontMetrics metrics(messageFont(fontSize));
    if (availableWidth > 0 && textWidth + 40 > availableWidth) {
        // Still too wide in the smallest font: the long lines are broken.
        QStringList wrapped;
        for (const QString& line : lines) wrapped << wrappedLine(line, metrics, availableWidth - 40);
        lines = wrapped;
    }
    shownText = lines.join(QLatin1Char('\n'));
    textWidth = 0;
    textHeight = 0;
    lineHeight = 0;
    for (const QString& line : lines) {
        const QRect r = metrics.boundingRect(line);
        lineHeight = r.height();
        textHeight += r.height();
        textWidth = std::max(textWidth, r.width());
    }
    // The bounding rectangle follows the text.
    prepareGeometryChange();
    update();
}

void MessageOnScene::setAvailableWidth(int pixels)
{
    if (pixels == availableWidth) return;
    availableWidth = pixels;
    setMessage(message);
}

void MessageOnScene::animateFade(bool slow)
{
    // A fade still running from an earlier message would otherwise go on
    // driving this item and could hide the new message when it ends.
    stopAnimation();
    QPropertyAnimation* a = new QPropertyAnimation(this, "fade");
    a->setDuration(slow ? 8000 : 4000);
    a->setStartValue(fadeValue);
    a->setEndValue(keep ? 200 : 255);
    a->setEasingCurve(QEasingCurve::Linear);
    connect(a, &QPropertyAnimation::finished, this, &MessageOnScene::animationFinished);
    animation = a;
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

void MessageOnScene::setFade(int f)
{
    fadeValue = f;
    alpha = alphaOfFade(f);
    update();
}

void MessageOnScene::animationFinished()
{
    if (!keep) hide();
    fadeValue = 0;
    animation = nullptr;
}

void MessageOnScene::hideMessage()
{
    stopAnimation();
    keep = false;
    hide();
    fadeValue = 0;
}

void MessageOnScene::updateMessage(const QString& text)
{
    if (text.isEmpty()) {
        alpha = 0;
        hide();
        return;
    }
    // No fade may change the opacity of a text shown this way.
    stopAnimation();
    setMessage(text);
    keep = true;
    fadeValue = 0;
    alpha = 255;
    show();
    update();
}

void MessageOnScene::stopAnimation()
{
    QPropertyAnimation* a = animation;
    animation = nullptr;
    if (!a) return;
    disconnect(a, nullptr, this, nullptr);
    a->stop();
    delete a;
}

QRectF MessageOnScene::boundingRect() const
{
    const float w = float(textWidth) + 40.0f;
    const float h = float(textHeight) + 20.0f;
    return QRectF(-w / 2.0f, -(float(lineHeight) + 20.0f) / 2.0f, w, h);
}

QPainterPath MessageOnScene::shape() const
{
    QPainterPath path;
    path.addRect(boundingRect());
    return path;
}

void MessageOnScene::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    const QRectF rect = boundingRect();
    QColor back(Qt::gray);
    back.setAlpha(alpha / 2);
    painter->setBrush(back);
    painter->setPen(back);
    painter->drawRoundedRect(rect, 5, 5, Qt::AbsoluteSize);

    QColor front(Qt::white);
    front.setAlpha(alpha);
    painter->setPen(front);
    painter->setFont(messageFont(fontSize));
    painter->drawText(rect, Qt::AlignHCenter | Qt::AlignVCenter, shownText);
}

void MessageOnScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (animation && animation->state() == QAbstractAnimation::Running) {
        // A click during the fade always closes the message.
        keep = false;
        stopAnimation();
        hide();
        fadeValue = 0;
    } else if (keep && clickCloses) {
        keep = false;
        hide();
        fadeValue = 0;
        animation = nullptr;
    }
    if (event) event->accept();
    emit pressed();
}
