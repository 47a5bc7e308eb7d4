/*
 * Draws a vertical colour bar with boundary values and optional percentages, and adds a style that
 * overrides three hints. The constructor prepares two gradients from top to bottom; paint
 * stretches them to the current height and picks the hard-edged one for exactly three bands, the
 * smooth ramp otherwise. Range, size and distribution are plain state that paint reads, so a
 * setter only stores values and, where needed, requests a repaint. The geometry is centred on the
 * origin, and boundingRect and paint must split the height in the same way.
 */
#include "MeasureLegend.h"

#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QScreen>

#include "Object3D.h"

namespace {

// Samples of the map's ramp along the bar; the gradient interpolates between
// them in RGB, close to the map's own HSV ramp.
constexpr int kRampSamples = 16;

// Expects channels from 0 to 1 and cuts off the fraction: 0.5 becomes 127.
QColor toQColor(const meshkernel::Color& c)
{
    return QColor(int(c[0] * 255.0f), int(c[1] * 255.0f), int(c[2] * 255.0f));
}

}  // namespace

MeasureLegend::MeasureLegend(float minimum_, float maximum_, int bands_, int halfWidth_, int height_)
    : minimum(minimum_), maximum(maximum_), halfWidth(halfWidth_), height(height_), bands(bands_)
{
    setFlag(QGraphicsItem::ItemIgnoresTransformations, true);
    setCacheMode(QGraphicsItem::NoCache);
    setZValue(-1);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const qreal dpi = screen->logicalDotsPerInch();
        // Enlarges text and corner radius on dense screens but never shrinks them: 144 dpi gives
        // 1.5 and so 18-pixel text, while 96 dpi or less gives 1.
        scale = dpi > 96.0 ? float(dpi / 96.0) : 1.0f;
    }

    // Position 0 is the top of the bar. The map gives its first colour (red) to
    // the lowest value and its last (blue) to the highest: the top shows t = 1.
    rampGradient = new QLinearGradient;
    // Both ends are included, which makes 17 stops. For k = 4 the position is 0.25 and the colour
    // is the ramp's at 0.75.
    for (int k = 0; k <= kRampSamples; ++k) {
        const float position = float(k) / float(kRampSamples);
        rampGradient->setColorAt(position, toQColor(Object3D::rampColor(1.0f - position, false)));
    }

    threeBandGradient = new QLinearGradient;
    // Two stops 0.0002 apart around each third make the colour change look like a sharp edge: on a
    // 300-pixel bar the blend covers 0.06 pixels.
    threeBandGradient->setColorAt(0.0, QColor(0, 0, 255));
    threeBandGradient->setColorAt(0.33323333, QColor(0, 0, 255));
    threeBandGradient->setColorAt(0.33343333, QColor(0, 255, 0));
    threeBandGradient->setColorAt(0.66656667, QColor(0, 255, 0));
    threeBandGradient->setColorAt(0.66676667, QColor(255, 0, 0));
    threeBandGradient->setColorAt(1.0, QColor(255, 0, 0));
}

// The brushes made in paint hold their own copies of the gradients, so these two objects belong to
// the legend alone.
MeasureLegend::~MeasureLegend()
{
    delete rampGradient;
    delete threeBandGradient;
}

void MeasureLegend::setRange(float minimum_, float maximum_, int bands_)
{
    minimum = minimum_;
    maximum = maximum_;
    bands = bands_;
    update(boundingRect());
}

void MeasureLegend::resizeLegend(int halfWidth_, int height_)
{
    // Must come before the new sizes are stored, because the scene still needs the old rectangle
    // to update its index and clear the old area.
    prepareGeometryChange();
    halfWidth = halfWidth_;
    height = height_;
    update(boundingRect());
}

void MeasureLegend::setDistribution(const std::vector<float>& percentages)
{
    if (&percentages == &distribution) return;
    distribution = percentages;
}

void MeasureLegend::cleanDistribution() { distribution.clear(); }

QRectF MeasureLegend::boundingRect() const
{
    // For an odd height the extra pixel goes below the origin: 101 runs from -50 to 51, matching
    // top and bottom in paint.
    return QRectF(-halfWidth, -(height / 2), 2 * halfWidth, height);
}

QPainterPath MeasureLegend::shape() const
{
    QPainterPath path;
    path.addRect(boundingRect());
    return path;
}

QString MeasureLegend::boundaryText(int i) const
{
    // Counts down from the maximum: a range of -1 to 1 with 4 bands gives "+0.5", "0.0" and "-0.5"
    // for i = 1, 2, 3. bands must not be 0; paint asks only for i from 1 to bands - 1.
    const float value = maximum + float(i) * ((minimum - maximum) / float(bands));
    const QString number = QString::number(double(value), 'f', 1);
    // A value that rounds to zero reads 0.0, without a sign.
    if (number == QLatin1String("0.0") || number == QLatin1String("-0.0")) return QStringLiteral("0.0");
    return value > 0.0f ? QStringLiteral("+") + number : number;
}

void MeasureLegend::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const int top = -(height / 2);
    const int bottom = height - height / 2;
    const int barWidth = (2 * halfWidth) / 3;
    const int pixelSize = int(12.0f * scale);

    // The gradients use the item's pixel coordinates, so their ends are set on each paint to
    // follow resizeLegend.
    rampGradient->setStart(-halfWidth, top);
    rampGradient->setFinalStop(-halfWidth, bottom);
    threeBandGradient->setStart(-halfWidth, top);
    threeBandGradient->setFinalStop(-halfWidth, bottom);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPen pen(Qt::white, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter->setPen(pen);
    painter->setBrush(bands == 3 ? QBrush(*threeBandGradient) : QBrush(*rampGradient));
    const qreal radius = 5.0 * scale;
    painter->drawRoundedRect(QRectF(-halfWidth, top, barWidth, height), radius, radius, Qt::AbsoluteSize);

    QFont font = painter->font();
    if (pixelSize > 0) font.setPixelSize(pixelSize);
    painter->setFont(font);
    // The tick lines stay white on the bar; the texts stand on the view's light
    // background and take the panels' blue, as every label over the view does.
    QPen textPen(pen);
    textPen.setColor(QColor(0, 100, 172));

    // The bar's right edge lies at -barWidth / 2, and the texts start 2 pixels beside it and end
    // at the item's right edge. With halfWidth 60 the bar spans -60 to -20 and the texts -18 to
    // 60.
    const qreal textLeft = 2.0 - barWidth / 2.0;
    const qreal textWidth = 2.0 * barWidth - 2.0;
    // Puts the previous pen back after each text, so the tick lines drawn in between stay white.
    const auto text = [&](qreal y, const QString& s) {
        const QPen barPen = painter->pen();
        painter->setPen(textPen);
        painter->drawText(QRectF(textLeft, y, textWidth, pixelSize), Qt::AlignLeft | Qt::AlignTop, s);
        painter->setPen(barPen);
    };

    // Guards the division below; without bands only the bar and the lower infinity sign are drawn.
    if (bands >= 1) {
        // Whole pixels only: height 100 with 3 bands gives 33 each, and the pixel left over falls
        // to the lowest band.
        const int bandHeight = height / bands;
        for (int i = 0; i < bands; ++i) {
            const int y = top + i * bandHeight;
            if (i == 0) {
                text(y, QStringLiteral("+\u221E"));
            } else {
                text(y, boundaryText(i));
                painter->drawLine(-halfWidth, y, int(-barWidth / 2.0), y);
            }
            // A distribution shorter than the band count leaves the remaining bands without a
            // percentage, and an empty one shows none.
            if (size_t(i) < distribution.size())
                text(y + bandHeight / 2.0, QString::number(double(distribution[size_t(i)]), 'f', 1) + QLatin1Char('%'));
        }
    }
    // Raised by the text height so that the sign ends at the bottom of the bar instead of below
    // it.
    text(height / 2 - pixelSize, QStringLiteral("-\u221E"));
    painter->restore();
}

// ---------------------------------------------------------------------------

MyProxyStyle::MyProxyStyle(QStyle* style) : QProxyStyle(style) {}

int MyProxyStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const
{
    // The combo-box case returns the hint's own number, which is not zero and so reads as true.
    switch (hint) {
    case QStyle::SH_ComboBox_Popup:
        return int(QStyle::SH_ComboBox_Popup);
    case QStyle::SH_UnderlineShortcut:
        return 1;
    case QStyle::SH_RequestSoftwareInputPanel:
        return 1;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}
