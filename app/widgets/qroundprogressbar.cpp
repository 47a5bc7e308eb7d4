/*
 * Draws a round dial and decides how soon a changed value reaches the screen. Setters other than
 * the value's store their property and request a repaint at once. A new value is first reduced to
 * what it would look like and compared with the last painted value, and then it is repainted,
 * postponed or left alone. Two single-shot timers handle the postponed cases, and paintEvent
 * closes the loop by recording the value and time that the next comparison uses.
 */
#include "qroundprogressbar.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

QRoundProgressBar::QRoundProgressBar(QWidget* parent) : QWidget(parent)
{
    m_repaintTimer.setSingleShot(true);
    connect(&m_repaintTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_restTimer.setSingleShot(true);
    // The value may have returned to the painted one by now, so the exact pictures are compared
    // again before a repaint is requested.
    connect(&m_restTimer, &QTimer::timeout, this, [this] {
        if (pictureOf(m_value, false) != pictureOf(m_paintedValue, false))
            repaintForValue();
    });
}

void QRoundProgressBar::setRange(double minimum, double maximum)
{
    // This also serves the one-sided setters: on 0..100 with value 30, setMinimum(150) arrives as
    // (150, 100), becomes 100..150, and the value moves to 100.
    if (maximum < minimum)
        std::swap(minimum, maximum);
    if (minimum == m_min && maximum == m_max)
        return;
    m_min = minimum;
    m_max = maximum;
    // std::clamp needs its lower bound not above the upper one, which the swap above ensures.
    m_value = std::clamp(m_value, m_min, m_max);
    update();
}

void QRoundProgressBar::setMinimum(double minimum)
{
    setRange(minimum, m_max);
}

void QRoundProgressBar::setMaximum(double maximum)
{
    setRange(m_min, maximum);
}

void QRoundProgressBar::setValue(double value)
{
    // NaN would pass through the clamp and, being unequal to everything, also through the equality
    // test below.
    if (std::isnan(value))
        return;
    value = std::clamp(value, m_min, m_max);
    if (value == m_value)
        return;
    m_value = value;
    // The comparison is with the painted value, not the previous one, so that small steps add up.
    // On 0..100 with no decimals and 10 painted (36 degrees), 10.1 rounds to 36 and waits, while
    // 10.2 rounds to 37 and repaints.
    if (pictureOf(value, false) == pictureOf(m_paintedValue, false)) {
        m_restTimer.stop();  // what is shown is what is held
        return;
    }
    // Each further small move restarts the rest timer, so it fires only after the value has been
    // still for the whole interval.
    if (pictureOf(value, true) != pictureOf(m_paintedValue, true))
        repaintForValue();
    else
        m_restTimer.start(RestInterval);
}

void QRoundProgressBar::repaintForValue()
{
    if (m_repaintTimer.isActive())
        return;  // the repaint due paints the newest value
    // Before the first paint the clock is invalid, which counts as a full interval and lets the
    // update go out at once. With a paint 15 ms ago, the timer gets the remaining 25 ms.
    const qint64 since = m_lastPaint.isValid() ? m_lastPaint.elapsed() : qint64(RepaintInterval);
    if (since >= RepaintInterval)
        update();
    else
        m_repaintTimer.start(int(RepaintInterval - since));
}

void QRoundProgressBar::setValue(int value)
{
    setValue(double(value));
}

void QRoundProgressBar::setNullPosition(double position)
{
    if (position == m_nullPosition)
        return;
    m_nullPosition = position;
    update();
}

void QRoundProgressBar::setBarStyle(BarStyle style)
{
    if (style == m_barStyle)
        return;
    m_barStyle = style;
    update();
}

void QRoundProgressBar::setBarStyle(int style)
{
    // The test relies on StyleDonut being the lowest and StyleLine the highest number of the enum,
    // without gaps.
    if (style >= StyleDonut && style <= StyleLine)
        setBarStyle(BarStyle(style));
}

void QRoundProgressBar::setOutlinePenWidth(double width)
{
    // A negative width becomes 0, which paintEvent takes as no pen at all.
    width = std::max(0.0, width);
    if (width == m_outlinePenWidth)
        return;
    m_outlinePenWidth = width;
    update();
}

void QRoundProgressBar::setDataPenWidth(double width)
{
    width = std::max(0.0, width);
    if (width == m_dataPenWidth)
        return;
    m_dataPenWidth = width;
    update();
}

void QRoundProgressBar::setFormat(const QString& format)
{
    if (format == m_format)
        return;
    m_format = format;
    update();
}

void QRoundProgressBar::resetFormat()
{
    setFormat(QStringLiteral("%p%"));
}

void QRoundProgressBar::setDecimals(int count)
{
    count = std::max(0, count);
    if (count == m_decimals)
        return;
    m_decimals = count;
    update();
}

namespace {

// Share of the range that the value covers, 0..1; an empty range counts as full.
double fractionOf(double value, double minimum, double maximum)
{
    if (maximum <= minimum)
        return 1.0;
    return std::clamp((value - minimum) / (maximum - minimum), 0.0, 1.0);
}

}  // namespace

QRoundProgressBar::Picture QRoundProgressBar::pictureOf(double value, bool toTheDegree) const
{
    Picture picture;
    const double fraction = fractionOf(value, m_min, m_max);
    // Kept apart from the span because a tiny value can round to a span of 0 although paintEvent
    // already draws something for it.
    picture.filled = fraction > 0;
    // The line style's arc goes to the painter in sixteenths of a degree; the
    // other styles draw the exact span.
    if (toTheDegree)
        picture.span = double(std::lround(-360.0 * fraction));
    else
        picture.span = m_barStyle == StyleLine ? double(std::lround(-360.0 * fraction * 16)) : fraction;
    picture.text = textFor(value);
    return picture;
}

QString QRoundProgressBar::valueText() const
{
    return textFor(m_value);
}

QString QRoundProgressBar::textFor(double value) const
{
    if (m_format.isEmpty())
        return QString();
    const double percent = fractionOf(value, m_min, m_max) * 100.0;
    // One pass over the format so that a substituted number is never read again.
    QString text;
    text.reserve(m_format.size() + 8);
    for (qsizetype i = 0; i < m_format.size(); ++i) {
        const QChar c = m_format.at(i);
        // A '%' at the end or before an unknown letter is copied as it stands. With 25 on 0..200
        // and one decimal, "%p%" gives "12.5%".
        if (c == QLatin1Char('%') && i + 1 < m_format.size()) {
            const QChar code = m_format.at(i + 1);
            if (code == QLatin1Char('v')) {
                text += QString::number(value, 'f', m_decimals);
                ++i;
                continue;
            }
            if (code == QLatin1Char('p')) {
                text += QString::number(percent, 'f', m_decimals);
                ++i;
                continue;
            }
            if (code == QLatin1Char('m')) {
                text += QString::number(m_max - m_min, 'f', m_decimals);
                ++i;
                continue;
            }
        }
        text += c;
    }
    return text;
}

QSize QRoundProgressBar::sizeHint() const
{
    return QSize(75, 75);
}

QSize QRoundProgressBar::minimumSizeHint() const
{
    return QSize(20, 20);
}

void QRoundProgressBar::paintEvent(QPaintEvent*)
{
    // The bookkeeping comes before the early returns below, so a dial too small to draw still
    // counts as painted.
    m_lastPaint.start();
    m_paintedValue = m_value;
    m_restTimer.stop();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Active is used even in an inactive window, so the dial keeps its colours when the window
    // loses focus.
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QPalette& pal = palette();

    p.fillRect(rect(), pal.brush(group, QPalette::Window));

    // The dial is the largest centred square; pens stay inside it.
    const double side = std::min(width(), height());
    // Half of a pen's width falls outside the line it follows. A 75 pixel square with pens of 1
    // has a margin of 1.5 and a dial of 72.
    const double margin = std::max(m_outlinePenWidth, m_dataPenWidth) / 2.0 + 1.0;
    const QRectF square((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    const QRectF dial = square.adjusted(margin, margin, -margin, -margin);
    if (dial.width() <= 0 || dial.height() <= 0)
        return;

    const double fraction = fractionOf(m_value, m_min, m_max);
    const double span = -360.0 * fraction;  // clockwise from the null position
    QRectF inner = dial;                       // where the text goes

    switch (m_barStyle) {
    case StyleLine: {
        // Outline circle, then the value as an arc drawn with the data pen.
        p.setBrush(Qt::NoBrush);
        if (m_outlinePenWidth > 0) {
            p.setPen(QPen(pal.brush(group, QPalette::Base), m_outlinePenWidth));
            p.drawEllipse(dial);
        }
        if (fraction > 0 && m_dataPenWidth > 0) {
            p.setPen(QPen(pal.brush(group, QPalette::Highlight), m_dataPenWidth, Qt::SolidLine, Qt::FlatCap));
            // drawArc counts in sixteenths of a degree: a quarter from the top is start 1440, span
            // -1440. pictureOf rounds the span the same way and must change together with this.
            p.drawArc(dial, int(std::lround(m_nullPosition * 16)), int(std::lround(span * 16)));
        }
        const double inset = std::max(m_outlinePenWidth, m_dataPenWidth) / 2.0;
        inner = dial.adjusted(inset, inset, -inset, -inset);
        break;
    }
    case StylePie:
    case StyleDonut: {
        p.setPen(m_outlinePenWidth > 0 ? QPen(pal.brush(group, QPalette::Shadow), m_outlinePenWidth)
                                       : QPen(Qt::NoPen));
        p.setBrush(pal.brush(group, QPalette::Base));
        p.drawEllipse(dial);
        if (fraction > 0) {
            QPainterPath sector;
            // Starting at the centre makes arcTo add the first radius and closeSubpath the second.
            // Unlike drawArc, arcTo takes plain degrees.
            sector.moveTo(dial.center());
            sector.arcTo(dial, m_nullPosition, span);
            sector.closeSubpath();
            p.setPen(m_dataPenWidth > 0 ? QPen(pal.brush(group, QPalette::Shadow), m_dataPenWidth)
                                        : QPen(Qt::NoPen));
            p.setBrush(pal.brush(group, QPalette::Highlight));
            p.drawPath(sector);
        }
        if (m_barStyle == StyleDonut) {
            // A quarter off each side leaves a hole half as wide as the dial, 36 of 72. It is
            // filled with the background brush after the sector, which turns the pie into a ring.
            const double inset = dial.width() / 4.0;
            inner = dial.adjusted(inset, inset, -inset, -inset);
            p.setPen(Qt::NoPen);
            p.setBrush(pal.brush(group, QPalette::Window));
            p.drawEllipse(inner);
        }
        break;
    }
    }

    const QString text = valueText();
    if (text.isEmpty() || inner.width() <= 4)
        return;
    // The text fits inside the ring: its width is at most 70% of the inner circle.
    QFont f = font();
    f.setPixelSize(std::max(1, int(inner.height() * 0.3)));
    const double textWidth = QFontMetricsF(f).horizontalAdvance(text);
    const double room = inner.width() * 0.7;
    // The size shrinks in proportion: at 10 pixels, a text 50 wide with room for 25.2 drops to 5.
    // The minimum of 1 is there because setPixelSize needs a positive size.
    if (textWidth > room)
        f.setPixelSize(std::max(1, int(f.pixelSize() * room / textWidth)));
    p.setFont(f);
    p.setPen(pal.color(group, QPalette::Text));
    p.drawText(inner, Qt::AlignCenter, text);
}
