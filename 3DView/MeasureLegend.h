// The colour scale over the 3D view while a distance map is shown on a mesh: a
// vertical bar filled with the map's colour ramp, the values of the band
// boundaries to its right, "+∞" at the top and "-∞" at the bottom, and, when
// given, the share of values in each band.
//
// The bar shows the colours exactly as the distance map gives them: the map
// spreads its ramp from its lowest value (red) to its highest (blue), so the
// lowest values are at the bottom beside "-∞" and the highest at the top
// beside "+∞"; the range is the one the map used (setRange).
//
// The item works in pixels and ignores the view's transformations; its origin
// is the centre of its bounding rectangle.
#pragma once

#include <QGraphicsItem>
#include <QProxyStyle>
#include <vector>

class QLinearGradient;

class MeasureLegend : public QGraphicsItem {
public:
    MeasureLegend(float minimum, float maximum, int bands, int halfWidth, int height);
    ~MeasureLegend() override;
    MeasureLegend(const MeasureLegend&) = delete;
    MeasureLegend& operator=(const MeasureLegend&) = delete;

    // Value range and band count; repaints.
    void setRange(float minimum, float maximum, int bands);
    // Half width and height in pixels; repaints.
    void resizeLegend(int halfWidth, int height);
    // Percentages per band from the top; shown at the next repaint.
    void setDistribution(const std::vector<float>& percentages);
    void cleanDistribution();

    float getMinimum() const { return minimum; }
    float getMaximum() const { return maximum; }
    int getBands() const { return bands; }
    int getHalfWidth() const { return halfWidth; }
    int getHeight() const { return height; }
    float getScale() const { return scale; }
    const std::vector<float>& getDistribution() const { return distribution; }
    // The text beside the boundary between band i - 1 and band i (1 <= i < bands).
    QString boundaryText(int i) const;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    float minimum;
    float maximum;
    int halfWidth;
    int height;
    int bands;
    std::vector<float> distribution;
    QLinearGradient* rampGradient = nullptr;
    QLinearGradient* threeBandGradient = nullptr;
    float scale = 1.0f;
};

// A style that opens combo-box lists as pop-ups, underlines shortcuts and asks
// for the input panel on a click; every other hint is the base style's.
class MyProxyStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit MyProxyStyle(QStyle* style = nullptr);
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};
