/*
 * Paints a push button whose frame comes from the style, while the icon and text are chosen by
 * state, measured and placed here. State fonts come from the setters or from IconPushButton blocks
 * in a style sheet, read on show while no fonts are set and on every mouse entry while enabled.
 * getCurrentFont and getCurrentIcon combine m_hovered with isDown() and isEnabled() at paint time.
 * The state fonts count only while both m_customFontEnabled and m_fontsSet hold; a matched block
 * raises both, a font setter only the second.
 */
#include "iconpushbutton.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

// The font properties read from a style sheet block, compiled once for all
// buttons.
const QRegularExpression& weightPattern()
{
    static const QRegularExpression re(QStringLiteral("font-weight\\s*:\\s*(\\w+)"));
    return re;
}
const QRegularExpression& sizePattern()
{
    // Only the leading digits are captured: "12px" gives 12 and "10.5pt" gives 10.
    static const QRegularExpression re(QStringLiteral("font-size\\s*:\\s*(\\d+)"));
    return re;
}
const QRegularExpression& stylePattern()
{
    static const QRegularExpression re(QStringLiteral("font-style\\s*:\\s*(\\w+)"));
    return re;
}

}  // namespace

IconPushButton::IconPushButton(QWidget* parent) : QPushButton(parent)
{
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
}

IconPushButton::IconPushButton(const QString& text, QWidget* parent) : IconPushButton(parent)
{
    setText(text);
}

// Swapping the sides leaves the total size as it was, so a repaint is enough; spacing and icon
// size feed sizeHint and also need updateGeometry().
void IconPushButton::setIconPosition(IconPosition position)
{
    if (position == m_iconPosition)
        return;
    m_iconPosition = position;
    update();
}

void IconPushButton::setIconSpacing(int spacing)
{
    if (spacing == m_iconSpacing)
        return;
    m_iconSpacing = spacing;
    updateGeometry();
    update();
}

void IconPushButton::setIconSize(const QSize& size)
{
    if (size == m_iconSize)
        return;
    m_iconSize = size;
    updateGeometry();
    update();
}

// Replaces the icons of all four states, so icons for single states have to be set after this
// call. QAbstractButton::setIcon is not virtual: a call through a base class pointer does not come
// here.
void IconPushButton::setIcon(const QIcon& icon)
{
    m_normalIcon = icon;
    m_hoverIcon = icon;
    m_pressedIcon = icon;
    m_disabledIcon = icon;
    update();
}

// An empty path gives a null icon, which getCurrentIcon takes as "not set" and passes over.
static QIcon iconFromPath(const QString& path)
{
    return path.isEmpty() ? QIcon() : QIcon(path);
}

void IconPushButton::setNormalIcon(const QString& path)
{
    m_normalIconPath = path;
    m_normalIcon = iconFromPath(path);
    update();
}

void IconPushButton::setHoverIcon(const QString& path)
{
    m_hoverIconPath = path;
    m_hoverIcon = iconFromPath(path);
    update();
}

void IconPushButton::setPressedIcon(const QString& path)
{
    m_pressedIconPath = path;
    m_pressedIcon = iconFromPath(path);
    update();
}

void IconPushButton::setDisabledIcon(const QString& path)
{
    m_disabledIconPath = path;
    m_disabledIcon = iconFromPath(path);
    update();
}

void IconPushButton::setCustomFontEnabled(bool enabled)
{
    if (enabled == m_customFontEnabled)
        return;
    m_customFontEnabled = enabled;
    update();
}

// Once any state font is set, showEvent no longer reads the style sheet and parseStyleSheetFonts
// no longer resets the four fonts to font(). A mouse entry still reads the sheet, so a matching
// block can change the weight, size or style given here.
void IconPushButton::setNormalFont(const QFont& font)
{
    m_normalFont = font;
    m_fontsSet = true;
    updateGeometry();
    update();
}

void IconPushButton::setHoverFont(const QFont& font)
{
    m_hoverFont = font;
    m_fontsSet = true;
    updateGeometry();
    update();
}

void IconPushButton::setPressedFont(const QFont& font)
{
    m_pressedFont = font;
    m_fontsSet = true;
    updateGeometry();
    update();
}

void IconPushButton::setDisabledFont(const QFont& font)
{
    m_disabledFont = font;
    m_fontsSet = true;
    updateGeometry();
    update();
}

void IconPushButton::updateStyleSheetFonts()
{
    parseStyleSheetFonts();
}

// Exactly one sheet is used, with no merging: a parent's non-empty sheet hides the application's
// even when it has no IconPushButton block.
QString IconPushButton::applicableStyleSheet() const
{
    // The button's own sheet, else the nearest ancestor's, else the application's.
    for (const QWidget* w = this; w; w = w->parentWidget())
        if (!w->styleSheet().isEmpty())
            return w->styleSheet();
    return qApp ? qApp->styleSheet() : QString();
}

void IconPushButton::parseStyleSheetFonts()
{
    const QString sheet = applicableStyleSheet();
    if (sheet.isEmpty())
        return;
    // Every state starts from font(), not from the plain block, so a state block has to repeat
    // what it shares with the plain one. On later reads a property that the block does not mention
    // keeps its earlier value.
    if (!m_fontsSet) {
        m_normalFont = font();
        m_hoverFont = font();
        m_pressedFont = font();
        m_disabledFont = font();
    }
    parseStateFont(sheet, QString(), m_normalFont);
    parseStateFont(sheet, QStringLiteral(":hover"), m_hoverFont);
    parseStateFont(sheet, QStringLiteral(":pressed"), m_pressedFont);
    parseStateFont(sheet, QStringLiteral(":disabled"), m_disabledFont);
    if (m_fontsSet)
        updateGeometry();
}

// Looks for the block of this object name first and for the generic one only if that fails; the
// two are not combined. For the name "ok" and the state ":hover", "IconPushButton#ok:hover {
// font-size: 12px }" matches and the text between the braces is parsed. The first matching block
// in the sheet wins. An empty state matches only a block without a pseudo-state, because the brace
// must follow directly or after white space.
bool IconPushButton::parseStateFont(const QString& styleSheet, const QString& state, QFont& font)
{
    // A default match reports hasMatch() as false, so a button without an object name goes
    // straight to the generic block.
    QRegularExpressionMatch match;
    if (!objectName().isEmpty()) {
        // The name goes in as it is; a name that makes the pattern invalid simply
        // finds nothing and the generic block is used.
        const QRegularExpression named(
            QStringLiteral("IconPushButton#%1%2\\s*\\{([^}]*)\\}").arg(objectName(), state));
        if (named.isValid())
            match = named.match(styleSheet);
    }
    if (!match.hasMatch()) {
        const QRegularExpression generic(QStringLiteral("IconPushButton%1\\s*\\{([^}]*)\\}").arg(state));
        if (generic.isValid())
            match = generic.match(styleSheet);
    }
    if (!match.hasMatch())
        return false;
    parseStyleSheetFont(match.captured(1), font);
    // Finding a block switches the state fonts on without a call to setCustomFontEnabled.
    m_customFontEnabled = true;
    m_fontsSet = true;
    return true;
}

void IconPushButton::parseStyleSheetFont(const QString& block, QFont& font)
{
    const QRegularExpressionMatch weight = weightPattern().match(block);
    if (weight.hasMatch()) {
        const QString value = weight.captured(1).trimmed();
        // The comparison is case-sensitive, and 700 to 900 all become Bold. Other values, such as
        // 600, leave the weight as it is.
        if (value == QLatin1String("bold") || value == QLatin1String("700") || value == QLatin1String("800") ||
            value == QLatin1String("900"))
            font.setWeight(QFont::Bold);
        else if (value == QLatin1String("normal") || value == QLatin1String("400"))
            font.setWeight(QFont::Normal);
    }
    const QRegularExpressionMatch size = sizePattern().match(block);
    if (size.hasMatch()) {
        bool ok = false;
        const int points = size.captured(1).toInt(&ok);
        // Whatever unit follows, the number is taken as points; a size that does
        // not fit an int (or 0) leaves the font as it is.
        if (ok && points > 0)
            font.setPointSize(points);
    }
    const QRegularExpressionMatch style = stylePattern().match(block);
    // Any value other than "italic", "oblique" included, sets the normal style; without the
    // property the font's style is kept.
    if (style.hasMatch())
        font.setStyle(style.captured(1).trimmed() == QLatin1String("italic") ? QFont::StyleItalic
                                                                             : QFont::StyleNormal);
}

// The first state that applies and has a font with a family wins, in the order disabled, pressed,
// hover, normal; otherwise the widget's own font is used.
QFont IconPushButton::getCurrentFont() const
{
    if (m_customFontEnabled && m_fontsSet) {
        const bool enabled = isEnabled();
        if (!enabled && !m_disabledFont.family().isEmpty())
            return m_disabledFont;
        if (isDown() && !m_pressedFont.family().isEmpty())
            return m_pressedFont;
        // Disabling the button under the pointer does not clear m_hovered, hence the extra test.
        if (m_hovered && enabled && !m_hoverFont.family().isEmpty())
            return m_hoverFont;
        if (!m_normalFont.family().isEmpty())
            return m_normalFont;
    }
    return font();
}

// A state without an icon falls through to the next one. The result may be null, which the callers
// take as "no icon".
QIcon IconPushButton::getCurrentIcon() const
{
    if (!isEnabled() && !m_disabledIcon.isNull())
        return m_disabledIcon;
    if (isDown() && !m_pressedIcon.isNull())
        return m_pressedIcon;
    if (m_hovered && !m_hoverIcon.isNull())
        return m_hoverIcon;
    return m_normalIcon;
}

// Takes the largest text size over the usable state fonts, so the button does not change size when
// hovering switches to a bolder font. For example, with texts 40 and 46 wide and 15 high, a 16 x
// 16 icon and a spacing of 4, the result is 46 + 16 + 4 = 66 wide and 16 high.
QSize IconPushButton::calculateContentSize() const
{
    QList<QFont> fonts;
    if (m_customFontEnabled && m_fontsSet) {
        for (const QFont* f : {&m_normalFont, &m_hoverFont, &m_pressedFont, &m_disabledFont})
            if (!f->family().isEmpty())
                fonts << *f;
    }
    if (fonts.isEmpty())
        fonts << font();

    int width = 0;
    int height = 0;
    for (const QFont& f : fonts) {
        // TextShowMnemonic leaves the "&" of a shortcut out of the measured width; paintEvent has
        // to use the same flag for the sizes to agree.
        const QSize s = QFontMetrics(f).size(Qt::TextShowMnemonic, text());
        width = qMax(width, s.width());
        height = qMax(height, s.height());
    }
    if (!getCurrentIcon().isNull()) {
        width += m_iconSize.width() + m_iconSpacing;
        height = qMax(height, m_iconSize.height());
    }
    return QSize(width, height);
}

QSize IconPushButton::sizeHint() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style adds its frame and padding around the measured content.
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, calculateContentSize(), this);
}

// Equal to sizeHint, so that layouts do not squeeze the button below its full label and icon.
QSize IconPushButton::minimumSizeHint() const
{
    return sizeHint();
}

void IconPushButton::enterEvent(QEnterEvent* event)
{
    if (isEnabled()) {
        m_hovered = true;
        // Reading again on each entry picks up a style sheet, object name or parent changed since
        // the last one.
        parseStyleSheetFonts();
    }
    QPushButton::enterEvent(event);
    update();
}

void IconPushButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    QPushButton::leaveEvent(event);
    update();
}

void IconPushButton::showEvent(QShowEvent* event)
{
    QPushButton::showEvent(event);
    // Read here and not in the constructor, since the parent, the object name and the sheets may
    // be set after construction. While no block has matched and no font was set, every show tries
    // again.
    if (!m_fontsSet)
        parseStyleSheetFonts();
}

void IconPushButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);

    // Frame and background only: the style gets neither text nor icon.
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);

    const QRect content = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const QString label = text();
    const QIcon icon = getCurrentIcon();

    // The mode lets QIcon pick or derive a pixmap for the state, such as a greyed one when
    // disabled, even if the same icon serves all states.
    QIcon::Mode mode = QIcon::Normal;
    if (!isEnabled())
        mode = QIcon::Disabled;
    else if (isDown())
        mode = QIcon::Selected;
    else if (m_hovered)
        mode = QIcon::Active;

    const QFont currentFont = getCurrentFont();
    painter.setFont(currentFont);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));

    const bool hasIcon = !icon.isNull();
    const bool hasText = !label.isEmpty();
    const int iw = m_iconSize.width();
    const int ih = m_iconSize.height();

    if (hasIcon && !hasText) {
        const QRect iconRect(content.left() + (content.width() - iw) / 2, content.top() + (content.height() - ih) / 2,
                             iw, ih);
        icon.paint(&painter, iconRect, Qt::AlignCenter, mode, QIcon::Off);
    } else if (!hasIcon && hasText) {
        painter.drawText(content, Qt::AlignCenter | Qt::TextShowMnemonic, label);
    } else if (hasIcon && hasText) {
        const QSize textSize = QFontMetrics(currentFont).size(Qt::TextShowMnemonic, label);
        const int tw = textSize.width();
        const int th = textSize.height();
        // Icon, gap and text are centred as one group. In a content area 100 wide starting at 0,
        // with a 16 wide icon, a spacing of 4 and text 40 wide, the group is 60 wide and starts at
        // 20: the icon goes to 20 and the text to 40, or the text to 20 and the icon to 64. If the
        // area is too narrow, the offset turns negative and the group sticks out on both sides.
        const int groupWidth = iw + m_iconSpacing + tw;
        const int groupHeight = qMax(ih, th);
        const int left = content.left() + (content.width() - groupWidth) / 2;
        const int top = content.top() + (content.height() - groupHeight) / 2;
        QRect iconRect;
        QRect textRect;
        if (m_iconPosition == IconLeft) {
            iconRect = QRect(left, top + (groupHeight - ih) / 2, iw, ih);
            textRect = QRect(left + iw + m_iconSpacing, top + (groupHeight - th) / 2, tw, th);
        } else {
            textRect = QRect(left, top + (groupHeight - th) / 2, tw, th);
            iconRect = QRect(left + tw + m_iconSpacing, top + (groupHeight - ih) / 2, iw, ih);
        }
        icon.paint(&painter, iconRect, Qt::AlignCenter, mode, QIcon::Off);
        // AlignAbsolute keeps the text at the left of its rectangle in right-to-left layouts too,
        // where AlignLeft alone would be mirrored.
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextShowMnemonic,
                         label);
    }
}
