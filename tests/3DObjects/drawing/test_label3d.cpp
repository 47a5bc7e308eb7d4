// Labels: the badge picture made from a text, image labels, the quad's size on
// the screen, re-rendering, and the label drawn above its anchor.
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMatrix4x4>
#include <QOpenGLShaderProgram>
#include <memory>

#include <gtest/gtest.h>

#include "GLTestContext.h"
#include "Label3D.h"
#include "SceneDrawTest.h"
#include "VBOHandler.h"
#include "glwidget.h"

using meshkernel::point;

namespace {

const point kOrigin(0, 0, 0);

QFont labelFont()
{
    QFont f = QGuiApplication::font();
    f.setPointSizeF(f.pointSizeF() + 12);
    return f;
}

// The picture as painted (the texture copy runs bottom-up).
QImage painted(const Label3D& l)
{
    return l.getTextureImage().mirrored(false, true);
}

// Top half red, bottom half green.
QImage twoTone(int w, int h)
{
    QImage img(w, h, QImage::Format_RGBA8888);
    img.fill(QColor(0, 255, 0));
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w; ++x) img.setPixelColor(x, y, QColor(255, 0, 0));
    return img;
}

}  // namespace

TEST(Label3D, TextBadgeIsTheTextBoxPlusMarginsOutlinedInTheBorderColour)
{
    const QString text = "12.34 mm";
    const QRect b = QFontMetrics(labelFont()).boundingRect(text);
    ASSERT_GT(b.width(), 0);
    Label3D l(kOrigin.data(), text, "l", QColor(255, 0, 0), QColor(0, 0, 255, 0), nullptr);
    EXPECT_EQ(l.getImageRect(), QRect(0, 0, b.width() + 30, b.height() + 10));
    const QImage img = painted(l);
    ASSERT_EQ(img.size(), l.getImageRect().size());

    // Fill of alpha 0: the outline and the text only.
    const int midY = img.height() / 2;
    const QColor edge = img.pixelColor(1, midY);
    EXPECT_EQ(edge.alpha(), 255);
    EXPECT_GT(edge.red(), 200);
    EXPECT_EQ(img.pixelColor(6, midY).alpha(), 0);  // between outline and text
    EXPECT_EQ(img.pixelColor(img.width() - 7, midY).alpha(), 0);
    int textPixels = 0;
    for (int y = 5; y < img.height() - 5; ++y)
        for (int x = 15; x < img.width() - 15; ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.alpha() > 128) {
                ++textPixels;
                EXPECT_GT(c.red(), 100);  // the text takes the border colour
                EXPECT_EQ(c.blue(), 0);
            }
        }
    EXPECT_GT(textPixels, 20);

    // A filled badge shows the fill inside the outline.
    Label3D filled(kOrigin.data(), text, "f", QColor(255, 0, 0), QColor(0, 0, 255), nullptr);
    EXPECT_EQ(painted(filled).pixelColor(6, midY), QColor(0, 0, 255));
    // Rounded corners: the very corner stays empty.
    EXPECT_EQ(painted(filled).pixelColor(0, 0).alpha(), 0);
}

TEST(Label3D, EmptyTextStillGivesAnOutlinedBadge)
{
    const QRect b = QFontMetrics(labelFont()).boundingRect(QString());
    Label3D l(kOrigin.data(), QString(), "l", QColor(Qt::white), QColor(Qt::black), nullptr);
    EXPECT_EQ(l.getImageRect().size(), QSize(b.width() + 30, b.height() + 10));
    EXPECT_EQ(l.getImageRect().width(), 30);
    EXPECT_GT(painted(l).pixelColor(1, l.getImageRect().height() / 2).alpha(), 200);
}

TEST(Label3D, ImageLabelKeepsThePictureMirroredForTheTexture)
{
    Label3D l(kOrigin.data(), twoTone(40, 20), "img", nullptr);
    EXPECT_TRUE(l.getText().isEmpty());
    EXPECT_EQ(l.getFillColor(), QColor(Qt::transparent));
    EXPECT_EQ(l.getBorderColor(), QColor(Qt::white));
    EXPECT_EQ(l.getImageRect(), QRect(0, 0, 40, 20));
    // Texture row 0 is the picture's bottom row.
    EXPECT_EQ(l.getTextureImage().pixelColor(3, 0), QColor(0, 255, 0));
    EXPECT_EQ(l.getTextureImage().pixelColor(3, 19), QColor(255, 0, 0));

    // A new picture replaces the old one and its rectangle.
    QImage other(8, 4, QImage::Format_RGBA8888);
    other.fill(Qt::blue);
    l.setFromImage(&other);
    EXPECT_EQ(l.getImageRect(), QRect(0, 0, 8, 4));
    l.setFromImage(nullptr);
    EXPECT_EQ(l.getImageRect(), QRect(0, 0, 8, 4));

    // A new background colour renders the (empty) text: an empty badge of that
    // colour with a white outline.
    l.setBackgroundColor(QColor(200, 0, 0));
    EXPECT_EQ(l.getImageRect().width(), 30);
    const QImage badge = painted(l);
    EXPECT_EQ(badge.pixelColor(15, badge.height() / 2), QColor(200, 0, 0));
    EXPECT_EQ(badge.pixelColor(1, badge.height() / 2), QColor(Qt::white));
}

TEST(Label3D, ScreenSizeIsThePictureOverTheViewport)
{
    float sx = 0, sy = 0;
    Label3D::labelSize(QRect(0, 0, 200, 50), 800, 600, sx, sy);
    EXPECT_FLOAT_EQ(sx, 0.25f);
    EXPECT_FLOAT_EQ(sy, 1.0f / 12.0f);
    Label3D::labelSize(QRect(0, 0, 200, 50), 0, 0, sx, sy);  // no viewport yet
    EXPECT_EQ(sx, 0.0f);
    EXPECT_EQ(sy, 0.0f);
}

TEST(Label3D, TextChangesAndTransformsOfTheAnchor)
{
    Label3D l(kOrigin.data(), "a", "l", QColor(Qt::white), QColor(Qt::black), nullptr);
    const int narrow = l.getImageRect().width();
    l.setLabelText("a much longer text");
    EXPECT_EQ(l.getText(), QString("a much longer text"));
    EXPECT_GT(l.getImageRect().width(), narrow + 50);

    l.applyTransform(meshkernel::xform::translation(1.0, 2.0, 3.0));
    EXPECT_EQ(l.getAnchor(), point(1, 2, 3));
}

TEST(Label3D, ReferenceCountingDeletesOnlyAtTheLastHolder)
{
    struct Probe : Label3D {
        Probe(bool* f) : Label3D(kOrigin.data(), "p", "p", QColor(Qt::white), QColor(Qt::black), nullptr), flag(f) {}
        ~Probe() override { *flag = true; }
        bool* flag;
    };
    bool deleted = false;
    Label3D* l = new Probe(&deleted);
    EXPECT_EQ(l->sharePointer(), l);
    l->freeSharedPointer();
    EXPECT_FALSE(deleted);
    l->freeSharedPointer();
    EXPECT_TRUE(deleted);
}

// ------------------------------------------------------------------ drawing

using scenetest::fbPixel;

class LabelDraw : public scenetest::SceneDrawTest {
protected:
    LabelDraw() : SceneDrawTest(scenetest::WidgetSetUp::ProgramsAndShapes) {}
    QImage draw(Label3D& l)
    {
        return unitViewFrame(Labels, false, [&](QOpenGLShaderProgram* p) { l.drawGeometry(p, 200, 200, false); });
    }
    VBOHandler* quad() { return (*widget->getVBOS())[3]; }
};

TEST_P(LabelDraw, PictureStandsUprightOnItsAnchor)
{
    VD_REQUIRE_CONTEXT(*gl);
    // 40 x 20 picture in a 200 x 200 viewport: label_size (0.2, 0.1), so the quad
    // spans x -0.1..0.1 and y 0..0.1: pixels 90..110 across, rows 90..100.
    const point anchor(0, 0, 0);
    Label3D l(anchor.data(), twoTone(40, 20), "img", quad());
    QImage img = draw(l);
    EXPECT_TRUE(l.hasTexture());
    EXPECT_EQ(fbPixel(img, 100, 92), QColor(255, 0, 0));  // top half up
    EXPECT_EQ(fbPixel(img, 100, 98), QColor(0, 255, 0));
    EXPECT_EQ(fbPixel(img, 100, 103), QColor(Qt::black));  // nothing below the anchor
    EXPECT_EQ(fbPixel(img, 86, 95), QColor(Qt::black));
    EXPECT_EQ(fbPixel(img, 114, 95), QColor(Qt::black));

    // A moved anchor moves the label.
    l.applyTransform(meshkernel::xform::translation(0.5, -0.5, 0.0));
    img = draw(l);
    EXPECT_EQ(fbPixel(img, 150, 148), QColor(0, 255, 0));
    EXPECT_EQ(fbPixel(img, 100, 98), QColor(Qt::black));
}

TEST_P(LabelDraw, TransparentBadgeBlendsAndRerenderingKeepsOneTexture)
{
    VD_REQUIRE_CONTEXT(*gl);
    Label3D l(point(0, 0, 0).data(), QString(), "badge", QColor(Qt::white), QColor(0, 0, 255, 0), quad());
    QImage img = draw(l);
    // Inside the empty badge the transparent fill leaves the background.
    EXPECT_EQ(fbPixel(img, 100, 97), QColor(Qt::black));

    l.setBackgroundColor(QColor(0, 0, 255));
    EXPECT_FALSE(l.hasTexture()) << "the old texture goes at once with the context current";
    l.setBackgroundColor(QColor(255, 0, 0));
    img = draw(l);
    EXPECT_TRUE(l.hasTexture());
    const QColor c = fbPixel(img, 100, 97);
    EXPECT_GT(c.red(), 200);
    EXPECT_EQ(c.blue(), 0);

    // An invisible label draws nothing and makes no texture.
    Label3D hidden(point(0, 0, 0).data(), twoTone(40, 20), "hidden", quad());
    hidden.setVisible(false);
    img = draw(hidden);
    EXPECT_FALSE(hidden.hasTexture());
    EXPECT_EQ(fbPixel(img, 100, 95), QColor(Qt::black));
}

INSTANTIATE_TEST_SUITE_P(Profiles, LabelDraw, testing::Values(GLProfile::Core33, GLProfile::Compat21),
                         glProfileName);
