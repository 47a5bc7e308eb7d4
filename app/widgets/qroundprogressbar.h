// A round progress dial: the value between a minimum and a maximum drawn as a
// ring, a pie or an arc, with the value as text in the middle.
//
// Colours come from the palette: Window fills the background, Base draws the
// outline ring (and the inner disc of the donut), Highlight the value, Text the
// value text (the disabled colour group while disabled). The "value" property can
// be animated (QPropertyAnimation).
//
// A new value repaints the dial at most 25 times a second, and only when it
// moves the arc's end by a degree or more (half a pixel at the step bar's size)
// or changes the text; a smaller move is painted once the value has rested for
// a tenth of a second, so the value shown last is always the value held. In a
// window with a 3D view every repaint of any widget composes the whole window
// again, which on a software renderer costs as much as the work the animation
// shows progress of.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QWidget>

class QPainter;

class QRoundProgressBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValue)
    Q_PROPERTY(double minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(double maximum READ maximum WRITE setMaximum)

public:
    // How the value is drawn: a ring filled up to the value, a pie sector, or an
    // arc drawn with the data pen over the outline circle.
    enum BarStyle { StyleDonut = 0, StylePie = 1, StyleLine = 2 };
    Q_ENUM(BarStyle)

    // Angle (degrees, counter-clockwise from three o'clock) where the value starts.
    static constexpr double PositionLeft = 180;
    static constexpr double PositionTop = 90;
    static constexpr double PositionRight = 0;
    static constexpr double PositionBottom = -90;

    explicit QRoundProgressBar(QWidget* parent = nullptr);

    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    double value() const { return m_value; }

    // Start angle of the value, degrees (counter-clockwise from three o'clock).
    void setNullPosition(double position);
    double nullPosition() const { return m_nullPosition; }

    void setBarStyle(BarStyle style);
    // Integer form for callers that hold the style as a number (2 = StyleLine);
    // an unknown number leaves the style unchanged.
    void setBarStyle(int style);
    BarStyle barStyle() const { return m_barStyle; }

    void setOutlinePenWidth(double width);
    double outlinePenWidth() const { return m_outlinePenWidth; }
    void setDataPenWidth(double width);
    double dataPenWidth() const { return m_dataPenWidth; }

    // Text in the middle: "%v" the value, "%p" the percentage, "%m" the span
    // (maximum - minimum); an empty format draws no text.
    void setFormat(const QString& format);
    void resetFormat();
    QString format() const { return m_format; }
    // Decimals of the value and percentage in the text.
    void setDecimals(int count);
    int decimals() const { return m_decimals; }

    // The text the dial shows for its current value.
    QString valueText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    // A range with maximum below minimum is swapped; the value is clamped into it.
    void setRange(double minimum, double maximum);
    void setMinimum(double minimum);
    void setMaximum(double maximum);
    // The value is clamped into the range.
    void setValue(double value);
    void setValue(int value);

public:
    // Shortest time between two repaints for a new value, milliseconds.
    static constexpr int RepaintInterval = 40;
    // How long a value that moved the arc by less than a degree rests before
    // it is painted, milliseconds.
    static constexpr int RestInterval = 100;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What paintEvent draws for a value (besides what the other properties
    // set): as drawn, or with the arc's end to the degree.
    struct Picture {
        bool filled = false;
        double span = 0;
        QString text;
        bool operator==(const Picture&) const = default;
    };
    Picture pictureOf(double value, bool toTheDegree) const;
    QString textFor(double value) const;
    // A repaint for a new value: now, or once the repaint interval is over.
    void repaintForValue();

    QElapsedTimer m_lastPaint;
    double m_paintedValue = 0;  // the value the last paint drew
    QTimer m_repaintTimer;
    QTimer m_restTimer;
    double m_min = 0;
    double m_max = 100;
    double m_value = 0;
    double m_nullPosition = PositionTop;
    BarStyle m_barStyle = StyleDonut;
    double m_outlinePenWidth = 1;
    double m_dataPenWidth = 1;
    QString m_format = QStringLiteral("%p%");
    int m_decimals = 1;
};
