// QRoundProgressBar: range and value, the text it shows, the animatable "value"
// property and the arc it draws in the step bar's look.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPropertyAnimation>
#include <QTimer>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "SceneTestKit.h"
#include "qroundprogressbar.h"

TEST(RoundProgressBar, RangeAndValue)
{
    QRoundProgressBar dial;
    EXPECT_EQ(dial.minimum(), 0.0);
    EXPECT_EQ(dial.maximum(), 100.0);
    EXPECT_EQ(dial.value(), 0.0);

    dial.setValue(42.5);
    EXPECT_EQ(dial.value(), 42.5);
    dial.setValue(150);  // the int overload
    EXPECT_EQ(dial.value(), 100.0);
    dial.setValue(-3.0);
    EXPECT_EQ(dial.value(), 0.0);
    dial.setValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(dial.value(), 0.0);

    dial.setValue(80.0);
    dial.setRange(50.0, 10.0);  // swapped
    EXPECT_EQ(dial.minimum(), 10.0);
    EXPECT_EQ(dial.maximum(), 50.0);
    EXPECT_EQ(dial.value(), 50.0);
    dial.setMinimum(60.0);  // above the maximum: the two change places
    EXPECT_EQ(dial.minimum(), 50.0);
    EXPECT_EQ(dial.maximum(), 60.0);

    dial.setBarStyle(2);
    EXPECT_EQ(dial.barStyle(), QRoundProgressBar::StyleLine);
    dial.setBarStyle(7);
    EXPECT_EQ(dial.barStyle(), QRoundProgressBar::StyleLine);
    dial.setOutlinePenWidth(6.0);
    dial.setDataPenWidth(10.0);
    EXPECT_EQ(dial.outlinePenWidth(), 6.0);
    EXPECT_EQ(dial.dataPenWidth(), 10.0);
}

TEST(RoundProgressBar, ValueText)
{
    struct Case {
        double min, max, value;
        int decimals;
        const char* format;
        const char* text;
    };
    const Case cases[] = {
        {0, 100, 42.4, 0, nullptr, "42%"},
        {0, 100, 42.46, 1, nullptr, "42.5%"},
        {0, 100, 100, 0, nullptr, "100%"},
        {50, 150, 100, 0, "%p%", "50%"},
        {0, 10, 3, 0, "%v of %m", "3 of 10"},
        {0, 10, 3, 2, "%v", "3.00"},
        {0, 100, 5, 0, "", ""},
        {0, 100, 5, -2, "%p%", "5%"},
        {0, 100, 5, 0, "100%", "100%"},  // only %v, %p and %m are replaced
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QRoundProgressBar dial;
        dial.setRange(c.min, c.max);
        dial.setValue(c.value);
        dial.setDecimals(c.decimals);
        if (c.format)
            dial.setFormat(QString::fromLatin1(c.format));
        EXPECT_EQ(dial.valueText(), QString::fromLatin1(c.text));
    }
    QRoundProgressBar dial;
    dial.setFormat("%v");
    dial.resetFormat();
    EXPECT_EQ(dial.format(), "%p%");
}

TEST(RoundProgressBar, ValuePropertyAnimates)
{
    QRoundProgressBar dial;
    EXPECT_TRUE(dial.setProperty("value", 12.0));
    EXPECT_EQ(dial.value(), 12.0);

    QPropertyAnimation animation(&dial, "value");
    animation.setDuration(60);
    animation.setEasingCurve(QEasingCurve::OutExpo);
    animation.setStartValue(dial.value());
    animation.setEndValue(80.0);
    QEventLoop loop;
    QObject::connect(&animation, &QPropertyAnimation::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    double seen = -1;
    QObject::connect(&animation, &QPropertyAnimation::valueChanged, [&] { seen = dial.value(); });
    animation.start();
    loop.exec();
    EXPECT_EQ(animation.state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(dial.value(), 80.0);
    EXPECT_GT(seen, 12.0);
}

namespace {

// The step bar's look: transparent background, blue outline, white value and text.
QRoundProgressBar* stepBarDial()
{
    auto* dial = new QRoundProgressBar();
    dial->resize(100, 100);
    dial->setBarStyle(QRoundProgressBar::StyleLine);
    dial->setOutlinePenWidth(6.0);
    dial->setDataPenWidth(10.0);
    dial->setDecimals(0);
    QPalette p = dial->palette();
    const QColor blue(84, 176, 223);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Window, Qt::transparent);
        p.setColor(g, QPalette::Base, blue);
    }
    p.setColor(QPalette::Active, QPalette::Text, Qt::white);
    p.setColor(QPalette::Inactive, QPalette::Text, Qt::white);
    p.setColor(QPalette::Disabled, QPalette::Text, blue);
    p.setColor(QPalette::Active, QPalette::Highlight, Qt::white);
    p.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
    p.setColor(QPalette::Disabled, QPalette::Highlight, Qt::transparent);
    dial->setPalette(p);
    return dial;
}

QImage draw(QRoundProgressBar& dial)
{
    QImage image(dial.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    dial.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

enum class Px { Clear, White, Blue, Other };

Px kind(const QColor& c)
{
    if (c.alpha() < 30)
        return Px::Clear;
    if (c.red() > 230 && c.green() > 230 && c.blue() > 230)
        return Px::White;
    if (std::abs(c.red() - 84) < 25 && std::abs(c.green() - 176) < 25 && std::abs(c.blue() - 223) < 25)
        return Px::Blue;
    return Px::Other;
}

// The pixel on the ring at an angle measured clockwise from twelve o'clock.
QColor onRing(const QImage& image, double degreesClockwise)
{
    const double cx = image.width() / 2.0, cy = image.height() / 2.0;
    const double r = 100 / 2.0 - 6.0;  // side/2 - (max pen / 2 + 1)
    const double a = degreesClockwise * M_PI / 180.0;
    return image.pixelColor(int(std::lround(cx + r * std::sin(a) - 0.5)), int(std::lround(cy - r * std::cos(a) - 0.5)));
}

}  // namespace

TEST(RoundProgressBar, DrawsTheValueAsAnArcFromTheTop)
{
    std::unique_ptr<QRoundProgressBar> dial(stepBarDial());
    dial->setFormat(QString());  // no text in the way

    dial->setValue(25.0);
    QImage image = draw(*dial);
    EXPECT_EQ(kind(onRing(image, 10)), Px::White);   // just after the start
    EXPECT_EQ(kind(onRing(image, 45)), Px::White);
    EXPECT_EQ(kind(onRing(image, 80)), Px::White);   // just before a quarter
    EXPECT_EQ(kind(onRing(image, 135)), Px::Blue);   // outline only
    EXPECT_EQ(kind(onRing(image, 270)), Px::Blue);
    EXPECT_EQ(kind(onRing(image, 350)), Px::Blue);   // the arc runs clockwise
    EXPECT_EQ(kind(image.pixelColor(50, 50)), Px::Clear);
    EXPECT_EQ(kind(image.pixelColor(1, 1)), Px::Clear);

    dial->setValue(100.0);
    image = draw(*dial);
    for (double a : {10.0, 100.0, 190.0, 280.0, 350.0})
        EXPECT_EQ(kind(onRing(image, a)), Px::White) << a;

    dial->setValue(0.0);
    image = draw(*dial);
    for (double a : {10.0, 100.0, 190.0, 280.0})
        EXPECT_EQ(kind(onRing(image, a)), Px::Blue) << a;

    // Disabled: the value's colour is transparent, the outline stays.
    dial->setValue(50.0);
    dial->setEnabled(false);
    image = draw(*dial);
    EXPECT_EQ(kind(onRing(image, 90)), Px::Blue);
}

TEST(RoundProgressBar, DrawsTheTextInTheMiddle)
{
    std::unique_ptr<QRoundProgressBar> dial(stepBarDial());
    dial->setValue(42.0);
    QImage image = draw(*dial);
    int white = 0, blue = 0;
    for (int y = 30; y < 70; ++y)
        for (int x = 25; x < 75; ++x) {
            const Px k = kind(image.pixelColor(x, y));
            white += k == Px::White;
            blue += k == Px::Blue;
        }
    EXPECT_GT(white, 20);
    EXPECT_EQ(blue, 0);

    // Disabled, the text takes the disabled text colour.
    dial->setEnabled(false);
    image = draw(*dial);
    white = blue = 0;
    for (int y = 30; y < 70; ++y)
        for (int x = 25; x < 75; ++x) {
            const Px k = kind(image.pixelColor(x, y));
            white += k == Px::White;
            blue += k == Px::Blue;
        }
    EXPECT_EQ(white, 0);
    EXPECT_GT(blue, 20);
}

namespace {

// The paints a widget gets: when (ms since the start) and the dial's value then.
struct PaintLog : QObject {
    QElapsedTimer clock;
    std::vector<std::pair<qint64, double>> paints;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) paints.push_back({clock.elapsed(), static_cast<QRoundProgressBar*>(o)->value()});
        return false;
    }
};

}  // namespace

// In a window with a 3D view every repaint composes the whole window again: the
// dial repaints for a new value only when its picture changes, at most once per
// repaint interval, a move of the arc by less than a degree once the value rests,
// and always for the last value.
TEST(RoundProgressBar, RepaintsForANewValueOnlyWhenItsPictureChangesAndAtMost25TimesASecond)
{
    std::unique_ptr<QRoundProgressBar> dial(stepBarDial());
    PaintLog log;
    log.clock.start();
    dial->installEventFilter(&log);
    dial->setValue(10.0);
    dial->show();
    ASSERT_TRUE(scenetest::waitFor([&] { return !log.paints.empty(); }, 5000));
    scenetest::waitFor([] { return false; }, 2 * QRoundProgressBar::RepaintInterval);
    const size_t settled = log.paints.size();

    // 10.001 % draws the arc to the same sixteenth of a degree and the same "10%".
    dial->setValue(10.001);
    scenetest::waitFor([] { return false; }, 3 * QRoundProgressBar::RestInterval);
    EXPECT_EQ(log.paints.size(), settled);
    EXPECT_EQ(dial->value(), 10.001);

    // 10.1 % moves the arc's end by a third of a degree: painted once it rests.
    const qint64 moved = log.clock.elapsed();
    dial->setValue(10.1);
    ASSERT_TRUE(scenetest::waitFor([&] { return log.paints.size() > settled; }, 5000));
    EXPECT_GE(log.paints.back().first - moved, QRoundProgressBar::RestInterval - 5);
    EXPECT_EQ(log.paints.back().second, 10.1);

    // The step bar's animation: a second of OutExpo easing to the new value.
    log.paints.clear();
    QPropertyAnimation animation(dial.get(), "value");
    animation.setDuration(1000);
    animation.setEasingCurve(QEasingCurve::OutExpo);
    animation.setStartValue(dial->value());
    animation.setEndValue(60.0);
    const qint64 start = log.clock.elapsed();
    animation.start();
    ASSERT_TRUE(scenetest::waitFor([&] { return animation.state() == QAbstractAnimation::Stopped; }, 5000));
    scenetest::waitFor([] { return false; }, 3 * QRoundProgressBar::RepaintInterval);
    ASSERT_FALSE(log.paints.empty());
    // The end value is shown: the last paint drew the arc to the same sixteenth of a degree.
    scenetest::waitFor([] { return false; }, 2 * QRoundProgressBar::RestInterval);
    EXPECT_NEAR(log.paints.back().second, 60.0, 100.0 / (360 * 16));
    EXPECT_LE(log.paints.size(), size_t(1000 / QRoundProgressBar::RepaintInterval + 3));
    EXPECT_GE(log.paints.size(), size_t(5));  // it does animate
    // A coarse timer may fire a few milliseconds early. A paint that shows the value
    // the one before showed is the window system's (an expose on a busy display), not
    // a new value's.
    for (size_t i = 1; i < log.paints.size(); ++i)
        if (log.paints[i].second != log.paints[i - 1].second)
            EXPECT_GE(log.paints[i].first - log.paints[i - 1].first, QRoundProgressBar::RepaintInterval - 5) << i;
    EXPECT_LT(log.paints.front().first - start, 2 * QRoundProgressBar::RepaintInterval);

    // A picture that changes otherwise (the style) repaints at once.
    log.paints.clear();
    dial->setBarStyle(QRoundProgressBar::StylePie);
    EXPECT_TRUE(scenetest::waitFor([&] { return !log.paints.empty(); }, 1000));
}
