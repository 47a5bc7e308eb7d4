// The distance legend: the bar shows, beside each value, the colour the
// distance map gives that value over the range the map used; the boundary
// texts; the three-band fill; the scene's legend and its forwarding calls.
#include <QGraphicsProxyWidget>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "MeasureLegend.h"
#include "Mesh.h"
#include "Object3D.h"
#include "SceneTestKit.h"
#include "TestMeshes.h"
#include "customopenglscene.h"

namespace {

// The legend painted on a black image, its origin at the image centre.
QImage paintLegend(MeasureLegend& legend)
{
    const QRectF r = legend.boundingRect();
    QImage image(int(r.width()) + 20, int(r.height()) + 20, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.translate(-r.left() + 10, -r.top() + 10);
    legend.paint(&painter, nullptr, nullptr);
    painter.end();
    return image;
}

// The pixel in the middle of the bar at the height of a value (top = maximum).
QColor barColourAt(const QImage& image, const MeasureLegend& legend, float value)
{
    const QRectF r = legend.boundingRect();
    const int barWidth = (2 * legend.getHalfWidth()) / 3;
    const double t = (legend.getMaximum() - value) / (legend.getMaximum() - legend.getMinimum());
    const int x = int(-r.left() + 10 - legend.getHalfWidth() + barWidth / 2);
    const int y = int(std::lround(10 + t * r.height()));
    return image.pixelColor(x, y);
}

int channelDistance(const QColor& a, const QColor& b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

QColor toQColor(const meshkernel::Color& c) { return QColor(int(c[0] * 255.0f), int(c[1] * 255.0f), int(c[2] * 255.0f)); }

}  // namespace

TEST(MeasureLegend, BarShowsTheColourTheMapGivesEachValue)
{
    // A sphere against one shifted sideways: signed distances from about -3
    // to +3 mm, coloured by the map over its own range.
    auto scene = scenetest::makeScene();
    Object3D* structure = scene->setObject(testmesh::sphere(10.0f, 48, 24), "frameWork");
    meshkernel::Mesh* shifted = testmesh::sphere(10.0f, 48, 24);
    for (auto& v : shifted->vertices) v[0] += 3.0f;
    Object3D* arch = scene->setObject(shifted, "upperArch");
    structure->mapDistances(arch, 10.0f);
    float lo = 0.0f, hi = 0.0f;
    ASSERT_TRUE(structure->getDistanceMapRange(lo, hi));
    ASSERT_GT(hi - lo, 4.0f);

    MeasureLegend legend(-5.0f, 5.0f, 10, 30, 400);
    legend.setRange(lo, hi, 10);
    const QImage image = paintLegend(legend);

    // Vertices at the lowest, highest and a spread of values between: the bar
    // beside each value has that vertex's colour (away from the tick lines and
    // the rounded ends).
    const meshkernel::Mesh* mesh = structure->getMesh();
    const float margin = 0.02f * (hi - lo);
    const float bandHeight = (hi - lo) / 10.0f;
    int checked = 0;
    for (size_t i = 0; i < mesh->vertices.size(); i += 7) {
        const float value = mesh->values[i];
        if (value < lo + margin || value > hi - margin) continue;
        const float inBand = std::fmod(hi - value, bandHeight);
        if (inBand < 0.05f * bandHeight || inBand > 0.95f * bandHeight) continue;
        SCOPED_TRACE(value);
        EXPECT_LE(channelDistance(barColourAt(image, legend, value), toQColor(mesh->colors[i])), 8);
        ++checked;
    }
    EXPECT_GT(checked, 50);

    // The ends: the highest values blue at the top beside "+inf", the lowest red
    // at the bottom beside "-inf".
    const QColor top = barColourAt(image, legend, hi - margin);
    const QColor bottom = barColourAt(image, legend, lo + margin);
    EXPECT_GT(top.blue(), top.red());
    EXPECT_GT(bottom.red(), 200);
    EXPECT_LT(bottom.blue(), 60);
}

TEST(MeasureLegend, BoundaryTextsAndGeometry)
{
    struct Case {
        float minimum, maximum;
        int bands;
        std::vector<const char*> texts;  // boundaries 1 .. bands-1, from the top
    };
    const Case cases[] = {
        {-5.0f, 5.0f, 10, {"+4.0", "+3.0", "+2.0", "+1.0", "0.0", "-1.0", "-2.0", "-3.0", "-4.0"}},
        {-1.5f, 1.5f, 3, {"+0.5", "-0.5"}},
        {0.0f, 0.3f, 3, {"+0.2", "+0.1"}},
        {-0.3f, 0.0f, 3, {"-0.1", "-0.2"}},
        // A boundary that rounds to zero reads 0.0 with no sign.
        {-0.04f, 0.06f, 2, {"0.0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maximum);
        MeasureLegend legend(c.minimum, c.maximum, c.bands, 30, 400);
        for (int i = 1; i < c.bands; ++i) EXPECT_EQ(legend.boundaryText(i), c.texts[size_t(i - 1)]) << i;
    }

    // Centred on its origin; a resize keeps it centred.
    MeasureLegend legend(-5.0f, 5.0f, 10, 30, 400);
    EXPECT_EQ(legend.boundingRect(), QRectF(-30, -200, 60, 400));
    EXPECT_EQ(legend.shape().boundingRect(), legend.boundingRect());
    legend.resizeLegend(45, 301);
    EXPECT_EQ(legend.boundingRect(), QRectF(-45, -150, 90, 301));
    EXPECT_TRUE(legend.flags() & QGraphicsItem::ItemIgnoresTransformations);
}

TEST(MeasureLegend, ThreeBandsAreBlueGreenRedAndNoBandsDrawOnlyTheBar)
{
    MeasureLegend legend(0.0f, 3.0f, 3, 30, 300);
    QImage image = paintLegend(legend);
    EXPECT_EQ(barColourAt(image, legend, 2.5f), QColor(0, 0, 255));
    EXPECT_EQ(barColourAt(image, legend, 1.5f), QColor(0, 255, 0));
    EXPECT_EQ(barColourAt(image, legend, 0.5f), QColor(255, 0, 0));

    // No bands (nor a division by zero): the bar is still filled.
    legend.setRange(0.0f, 3.0f, 0);
    image = paintLegend(legend);
    EXPECT_NE(barColourAt(image, legend, 1.5f), QColor(Qt::black));
}

TEST(MeasureLegend, DistributionIsACopyAndProxyStyleHints)
{
    MeasureLegend legend(-5.0f, 5.0f, 10, 30, 400);
    std::vector<float> shares = {10.0f, 20.0f, 70.0f};
    legend.setDistribution(shares);
    shares[0] = 99.0f;
    EXPECT_EQ(legend.getDistribution(), (std::vector<float>{10.0f, 20.0f, 70.0f}));
    legend.setDistribution(legend.getDistribution());
    EXPECT_EQ(legend.getDistribution().size(), 3u);
    // Fewer entries than bands and more than bands both paint.
    paintLegend(legend);
    legend.setDistribution(std::vector<float>(14, 5.0f));
    paintLegend(legend);
    legend.cleanDistribution();
    EXPECT_TRUE(legend.getDistribution().empty());

    MyProxyStyle style;
    EXPECT_EQ(style.styleHint(QStyle::SH_ComboBox_Popup), 25);
    EXPECT_EQ(style.styleHint(QStyle::SH_UnderlineShortcut), 1);
    EXPECT_EQ(style.styleHint(QStyle::SH_RequestSoftwareInputPanel), 1);
}

TEST(MeasureLegend, SceneKeepsOneHiddenLegendBesideTheViewsLeftEdge)
{
    auto scene = scenetest::makeScene(1000, 700);
    MeasureLegend* legend = scene->getLegend();
    ASSERT_NE(legend, nullptr);
    EXPECT_EQ(legend->scene(), scene.get());
    EXPECT_FALSE(legend->isVisible());
    EXPECT_EQ(legend->getMinimum(), -5.0f);
    EXPECT_EQ(legend->getMaximum(), 5.0f);
    EXPECT_EQ(legend->getBands(), 10);

    // Resized with the view: 0.8 of its height, the bar 15 pixels from the left.
    const float scale = legend->getScale();
    EXPECT_EQ(legend->getHeight(), 560);
    EXPECT_EQ(legend->getHalfWidth(), int(30.0f * scale));
    EXPECT_FLOAT_EQ(float(legend->pos().x()), 30.0f * scale + 15.0f);
    EXPECT_NEAR(legend->sceneBoundingRect().left(), 15.0, 1.0);
    EXPECT_LT(legend->sceneBoundingRect().bottom(), 700.0);

    // The tree panel at the top left steps aside while the legend is shown.
    QGraphicsProxyWidget* panel = scene->getTreeViewProxy();
    EXPECT_EQ(panel->pos(), QPointF(0, 0));
    scene->setLegendVisible(true);
    EXPECT_TRUE(legend->isVisible());
    EXPECT_GT(panel->sceneBoundingRect().left(), legend->sceneBoundingRect().right());
    scene->resize(900, 500);
    EXPECT_GT(panel->sceneBoundingRect().left(), legend->sceneBoundingRect().right());
    scene->setLegendRange(-0.4f, 0.4f, 8);
    EXPECT_EQ(legend->getMinimum(), -0.4f);
    EXPECT_EQ(legend->getMaximum(), 0.4f);
    EXPECT_EQ(legend->getBands(), 8);
    scene->setLegendDistribution({50.0f, 50.0f});
    EXPECT_EQ(legend->getDistribution().size(), 2u);
    scene->cleanLegendDistribution();
    EXPECT_TRUE(legend->getDistribution().empty());
    scene->setLegendVisible(false);
    EXPECT_FALSE(legend->isVisible());
    EXPECT_EQ(panel->pos(), QPointF(0, 0));
}
