// IconPushButton: the icon of each state, the state fonts read from style sheets,
// the content size and where icon and text are painted.
#include <QApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QImage>
#include <QMetaEnum>
#include <QPainter>
#include <QPixmap>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

#include <gtest/gtest.h>

#include "iconpushbutton.h"

namespace {

// Square PNG files of one colour, one per state, in a private folder.
struct IconFiles {
    QTemporaryDir dir;
    QString make(const char* name, const QColor& colour)
    {
        QPixmap pixmap(32, 32);
        pixmap.fill(colour);
        const QString path = dir.filePath(QString::fromLatin1(name) + ".png");
        pixmap.save(path);
        return path;
    }
};

QColor iconColour(const QIcon& icon)
{
    if (icon.isNull())
        return QColor();
    return icon.pixmap(QSize(16, 16)).toImage().pixelColor(8, 8);
}

void enter(IconPushButton& button)
{
    QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&button, &event);
}

void leave(IconPushButton& button)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &event);
}

}  // namespace

TEST(IconPushButton, InitialValues)
{
    IconPushButton button;
    EXPECT_EQ(button.iconPosition(), IconPushButton::IconLeft);
    EXPECT_EQ(button.iconSpacing(), 4);
    EXPECT_EQ(button.iconSize(), QSize(16, 16));
    EXPECT_TRUE(button.normalIcon().isEmpty());
    EXPECT_TRUE(button.getCurrentIcon().isNull());
    EXPECT_FALSE(button.customFontEnabled());
    EXPECT_TRUE(button.testAttribute(Qt::WA_Hover));
    EXPECT_TRUE(button.hasMouseTracking());
    const QMetaEnum positions = QMetaEnum::fromType<IconPushButton::IconPosition>();
    EXPECT_EQ(positions.keyToValue("IconRight"), 1);
    // The properties are reachable through the meta-object.
    EXPECT_TRUE(button.setProperty("iconPosition", QVariant::fromValue(IconPushButton::IconRight)));
    EXPECT_EQ(button.iconPosition(), IconPushButton::IconRight);
    EXPECT_TRUE(button.setProperty("iconSize", QSize(30, 30)));
    EXPECT_EQ(button.iconSize(), QSize(30, 30));

    IconPushButton withText("Next");
    EXPECT_EQ(withText.text(), "Next");
}

TEST(IconPushButton, IconOfEachState)
{
    IconFiles files;
    const QString normal = files.make("normal", Qt::red);
    const QString hover = files.make("hover", Qt::green);
    const QString pressed = files.make("pressed", Qt::blue);
    const QString disabled = files.make("disabled", Qt::yellow);

    IconPushButton button;
    button.setNormalIcon(normal);
    EXPECT_EQ(button.normalIcon(), normal);
    EXPECT_EQ(iconColour(button.getCurrentIcon()), QColor(Qt::red));
    // Without a hover, pressed or disabled icon the normal one stands in.
    enter(button);
    EXPECT_EQ(iconColour(button.getCurrentIcon()), QColor(Qt::red));
    button.setDown(true);
    EXPECT_EQ(iconColour(button.getCurrentIcon()), QColor(Qt::red));
    button.setDown(false);
    button.setEnabled(false);
    EXPECT_EQ(iconColour(button.getCurrentIcon()), QColor(Qt::red));
    button.setEnabled(true);

    button.setHoverIcon(hover);
    button.setPressedIcon(pressed);
    button.setDisabledIcon(disabled);
    EXPECT_EQ(iconColour(button.getCurrentIcon()), QColor(Qt::green));  // still hovered
    button.setDown(true);
    EXPECT_EQ(iconColour(button.getCurrentIcon()), QColor(Qt::blue));
    button.setDown(false);
    leave(button);
    EXPECT_EQ(iconColour(button.getCurrentIcon()), QColor(Qt::red));
    button.setEnabled(false);
    EXPECT_EQ(iconColour(button.getCurrentIcon()), QColor(Qt::yellow));
    // Entering a disabled button does not make it hovered.
    enter(button);
    button.setEnabled(true);
    EXPECT_EQ(iconColour(button.getCurrentIcon()), QColor(Qt::red));

    // An empty path gives a null icon; setIcon fills every state but keeps the paths.
    button.setNormalIcon(QString());
    EXPECT_TRUE(button.getCurrentIcon().isNull());
    button.setIcon(QIcon(pressed));
    button.setEnabled(false);
    EXPECT_EQ(iconColour(button.getCurrentIcon()), QColor(Qt::blue));
    EXPECT_EQ(button.disabledIcon(), disabled);
}

namespace {

struct FontCase {
    const char* name;        // object name of the button
    const char* sheet;       // the button's own style sheet
    int normalSize;          // expected point size, or -1: the button's own
    bool normalBold;
    bool hoverBold;
    bool hoverItalic;
};

}  // namespace

TEST(IconPushButton, StateFontsFromTheStyleSheet)
{
    const FontCase cases[] = {
        // The main window's sheet for the navigation buttons.
        {"tbNext",
         "IconPushButton { font-size: 16pt; background-color: transparent; color : white; } "
         "IconPushButton:disabled { color: rgb(84, 176, 223) } IconPushButton:hover { font-weight: bold; }",
         16, false, true, false},
        // Units are ignored: 14px is 14 points.
        {"b", "IconPushButton { font-size: 14px; }", 14, false, false, false},
        // Case-sensitive and only the listed weights.
        {"b", "IconPushButton { font-weight: Bold; }", -1, false, false, false},
        {"b", "IconPushButton { font-weight: 600; }", -1, false, false, false},
        {"b", "IconPushButton { font-weight: 800; }", -1, true, false, false},
        {"b", "IconPushButton:hover { font-style: oblique; }", -1, false, false, false},
        {"b", "IconPushButton:hover { font-style: italic; }", -1, false, false, true},
        // A block for the button's name comes before the generic block of the state.
        {"tbNext", "IconPushButton#tbNext:hover { font-weight: bold; } IconPushButton:hover { font-style: italic; }",
         -1, false, true, false},
        {"tbPrev", "IconPushButton#tbNext:hover { font-weight: bold; } IconPushButton:hover { font-style: italic; }",
         -1, false, false, true},
        // The generic normal block does not match a named or a hover block.
        {"b", "IconPushButton#other { font-size: 30pt; } IconPushButton:hover { font-size: 31pt; }", -1, false, false,
         false},
        // A name that is no valid pattern falls back to the generic block.
        {"a(b", "IconPushButton { font-size: 19pt; }", 19, false, false, false},
        // A size too large for an int leaves the size as it is.
        {"b", "IconPushButton { font-size: 99999999999999pt; }", -1, false, false, false},
    };
    for (const FontCase& c : cases) {
        SCOPED_TRACE(c.sheet);
        IconPushButton button;
        button.setObjectName(c.name);
        QFont base = button.font();
        base.setPointSize(9);
        base.setBold(false);
        button.setFont(base);
        button.setStyleSheet(c.sheet);
        button.updateStyleSheetFonts();
        EXPECT_TRUE(button.customFontEnabled());
        EXPECT_EQ(button.normalFont().pointSize(), c.normalSize < 0 ? 9 : c.normalSize);
        EXPECT_EQ(button.normalFont().bold(), c.normalBold);
        EXPECT_EQ(button.hoverFont().bold(), c.hoverBold);
        EXPECT_EQ(button.hoverFont().italic(), c.hoverItalic);
    }
}

TEST(IconPushButton, StyleSheetSourcesAndCurrentFont)
{
    // No sheet anywhere: nothing changes, custom fonts stay off.
    const QString appSheet = qApp->styleSheet();
    ASSERT_TRUE(appSheet.isEmpty());
    {
        IconPushButton button;
        const QFont before = button.normalFont();
        button.updateStyleSheetFonts();
        button.show();
        enter(button);
        EXPECT_FALSE(button.customFontEnabled());
        EXPECT_EQ(button.normalFont(), before);
        EXPECT_EQ(button.getCurrentFont(), button.font());
    }

    // A block that names no font property still turns the custom fonts on.
    {
        IconPushButton button;
        button.setStyleSheet("IconPushButton:disabled { color: red; }");
        button.updateStyleSheetFonts();
        EXPECT_TRUE(button.customFontEnabled());
    }

    // The nearest ancestor's sheet is used when the button has none; showing reads it.
    QWidget grandParent;
    grandParent.setStyleSheet("IconPushButton:hover { font-weight: bold; } IconPushButton:disabled { font-size: 7pt; }");
    QWidget parent(&grandParent);
    auto* button = new IconPushButton("Go", &parent);
    QFont base = button->font();
    base.setPointSize(11);
    button->setFont(base);
    EXPECT_FALSE(button->customFontEnabled());
    grandParent.show();
    EXPECT_TRUE(button->customFontEnabled());
    EXPECT_TRUE(button->hoverFont().bold());
    EXPECT_EQ(button->disabledFont().pointSize(), 7);

    EXPECT_FALSE(button->getCurrentFont().bold());
    enter(*button);
    EXPECT_TRUE(button->getCurrentFont().bold());
    // Disabled while still hovered: the disabled font, never the hover font.
    button->setEnabled(false);
    EXPECT_FALSE(button->getCurrentFont().bold());
    EXPECT_EQ(button->getCurrentFont().pointSize(), 7);
    button->setEnabled(true);
    leave(*button);
    EXPECT_FALSE(button->getCurrentFont().bold());

    // Custom fonts switched off: the button's own font.
    button->setCustomFontEnabled(false);
    enter(*button);  // entering reads the sheet again and switches them back on
    EXPECT_TRUE(button->customFontEnabled());
    grandParent.hide();
}

TEST(IconPushButton, FontSettersSurviveLaterStyleSheetReadings)
{
    IconPushButton button;
    QFont hover = button.font();
    hover.setItalic(true);
    hover.setPointSize(13);
    button.setHoverFont(hover);
    // Fonts are set: a later reading changes only the properties its blocks name.
    button.setStyleSheet("IconPushButton:hover { font-weight: bold; }");
    button.updateStyleSheetFonts();
    EXPECT_TRUE(button.hoverFont().bold());
    EXPECT_TRUE(button.hoverFont().italic());
    EXPECT_EQ(button.hoverFont().pointSize(), 13);
}

TEST(IconPushButton, ContentSizeCountsTheIconOnlyWhenThereIsOne)
{
    IconFiles files;
    IconPushButton button("Next");
    button.setIconSpacing(8);
    button.setIconSize(QSize(10, 10));
    const QSize text = button.calculateContentSize();
    EXPECT_EQ(text, QFontMetrics(button.font()).size(Qt::TextShowMnemonic, "Next"));

    button.setNormalIcon(files.make("n", Qt::red));
    EXPECT_EQ(button.calculateContentSize(), QSize(text.width() + 10 + 8, text.height()));
    button.setIconSize(QSize(10, 100));
    EXPECT_EQ(button.calculateContentSize(), QSize(text.width() + 18, 100));
    // The position of the icon plays no part.
    button.setIconPosition(IconPushButton::IconRight);
    EXPECT_EQ(button.calculateContentSize(), QSize(text.width() + 18, 100));
    EXPECT_EQ(button.minimumSizeHint(), button.sizeHint());
    EXPECT_GE(button.sizeHint().height(), 100);

    // With custom fonts the largest state font counts.
    QFont big = button.font();
    big.setPointSize(big.pointSize() * 3);
    button.setPressedFont(big);
    button.setCustomFontEnabled(true);
    button.setIconSize(QSize(10, 10));
    const QSize bigText = QFontMetrics(big).size(Qt::TextShowMnemonic, "Next");
    EXPECT_EQ(button.calculateContentSize().width(), bigText.width() + 18);
}

namespace {

// Bounding box of the pixels that satisfy the test.
template <typename Pred>
QRect boxOf(const QImage& image, Pred pred)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (pred(image.pixelColor(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

bool isRed(const QColor& c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }
bool isGreen(const QColor& c) { return c.green() > 150 && c.red() < 100 && c.blue() < 100; }

QImage rendered(IconPushButton& button)
{
    QImage image(button.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    button.render(&image);
    return image;
}

}  // namespace

TEST(IconPushButton, PaintsIconAndTextWhereTheyBelong)
{
    IconFiles files;
    IconPushButton button;
    button.setStyle(QStyleFactory::create("Fusion"));
    QPalette palette = button.palette();
    palette.setColor(QPalette::Active, QPalette::ButtonText, QColor(0, 255, 0));
    palette.setColor(QPalette::Inactive, QPalette::ButtonText, QColor(0, 255, 0));
    button.setPalette(palette);
    QFont f = button.font();
    f.setPixelSize(16);
    button.setFont(f);
    button.resize(160, 40);
    button.setIconSize(QSize(20, 20));
    button.setIconSpacing(8);
    button.setNormalIcon(files.make("n", Qt::red));

    // Icon alone: centred in the contents rectangle.
    QRect icon = boxOf(rendered(button), isRed);
    ASSERT_TRUE(icon.isValid());
    EXPECT_EQ(icon.size(), QSize(20, 20));
    EXPECT_NEAR(icon.center().x(), 80, 2);
    EXPECT_NEAR(icon.center().y(), 20, 2);

    // Icon left of the text.
    button.setText("Next");
    QImage image = rendered(button);
    icon = boxOf(image, isRed);
    QRect text = boxOf(image, isGreen);
    ASSERT_TRUE(text.isValid());
    EXPECT_LT(icon.right(), text.left());
    EXPECT_GE(text.left() - icon.right(), 8);
    // The pair is centred: the gaps left and right of it are about equal.
    EXPECT_NEAR(icon.left() - 0, 160 - text.right(), 12);

    // Icon right of the text.
    button.setIconPosition(IconPushButton::IconRight);
    image = rendered(button);
    icon = boxOf(image, isRed);
    text = boxOf(image, isGreen);
    EXPECT_LT(text.right(), icon.left());

    // Text alone, centred.
    button.setNormalIcon(QString());
    text = boxOf(rendered(button), isGreen);
    EXPECT_NEAR(text.center().x(), 80, 3);
    EXPECT_FALSE(boxOf(rendered(button), isRed).isValid());

    // Disabled without a disabled icon: the normal icon in the disabled mode (no pure red).
    button.setText(QString());
    button.setNormalIcon(files.make("n2", Qt::red));
    button.setEnabled(false);
    image = rendered(button);
    EXPECT_FALSE(boxOf(image, isRed).isValid());
    const QColor centre = image.pixelColor(80, 20);
    EXPECT_NE(centre, QColor(Qt::white));
}
