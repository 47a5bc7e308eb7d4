// A push button that paints its icon and its text itself: one icon per state
// (normal, hover, pressed, disabled), the icon left or right of the text with a
// set spacing, the pair centred; optionally one font per state, read from the
// IconPushButton blocks of the style sheet that applies to it. The widget style
// draws only the frame and the background.
#pragma once

#include <QFont>
#include <QIcon>
#include <QPushButton>
#include <QSize>
#include <QString>

class IconPushButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(IconPosition iconPosition READ iconPosition WRITE setIconPosition)
    Q_PROPERTY(int iconSpacing READ iconSpacing WRITE setIconSpacing)
    Q_PROPERTY(QSize iconSize READ iconSize WRITE setIconSize)
    Q_PROPERTY(QString normalIcon READ normalIcon WRITE setNormalIcon)
    Q_PROPERTY(QString hoverIcon READ hoverIcon WRITE setHoverIcon)
    Q_PROPERTY(QString pressedIcon READ pressedIcon WRITE setPressedIcon)
    Q_PROPERTY(QString disabledIcon READ disabledIcon WRITE setDisabledIcon)
    Q_PROPERTY(bool customFontEnabled READ customFontEnabled WRITE setCustomFontEnabled)

public:
    enum IconPosition { IconLeft = 0, IconRight = 1 };
    Q_ENUM(IconPosition)

    explicit IconPushButton(QWidget* parent = nullptr);
    explicit IconPushButton(const QString& text, QWidget* parent = nullptr);

    IconPosition iconPosition() const { return m_iconPosition; }
    void setIconPosition(IconPosition position);
    int iconSpacing() const { return m_iconSpacing; }
    void setIconSpacing(int spacing);
    // Hide the base button's icon operations: the base icon is not drawn.
    QSize iconSize() const { return m_iconSize; }
    void setIconSize(const QSize& size);
    void setIcon(const QIcon& icon);

    QString normalIcon() const { return m_normalIconPath; }
    QString hoverIcon() const { return m_hoverIconPath; }
    QString pressedIcon() const { return m_pressedIconPath; }
    QString disabledIcon() const { return m_disabledIconPath; }
    void setNormalIcon(const QString& path);
    void setHoverIcon(const QString& path);
    void setPressedIcon(const QString& path);
    void setDisabledIcon(const QString& path);

    bool customFontEnabled() const { return m_customFontEnabled; }
    void setCustomFontEnabled(bool enabled);

    void setNormalFont(const QFont& font);
    void setHoverFont(const QFont& font);
    void setPressedFont(const QFont& font);
    void setDisabledFont(const QFont& font);
    QFont normalFont() const { return m_normalFont; }
    QFont hoverFont() const { return m_hoverFont; }
    QFont pressedFont() const { return m_pressedFont; }
    QFont disabledFont() const { return m_disabledFont; }

    // Reads the state fonts again from the style sheet that applies.
    void updateStyleSheetFonts();
    void parseStyleSheetFonts();
    QFont getCurrentFont() const;
    QIcon getCurrentIcon() const;
    QSize calculateContentSize() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Looks for the block of one state (state text "", ":hover", ...) and applies
    // it to the font; true when a block was found.
    bool parseStateFont(const QString& styleSheet, const QString& state, QFont& font);
    static void parseStyleSheetFont(const QString& block, QFont& font);
    QString applicableStyleSheet() const;

    IconPosition m_iconPosition = IconLeft;
    int m_iconSpacing = 4;
    QSize m_iconSize{16, 16};
    QString m_normalIconPath;
    QString m_hoverIconPath;
    QString m_pressedIconPath;
    QString m_disabledIconPath;
    QIcon m_normalIcon;
    QIcon m_hoverIcon;
    QIcon m_pressedIcon;
    QIcon m_disabledIcon;
    bool m_hovered = false;
    bool m_customFontEnabled = false;
    QFont m_normalFont;
    QFont m_hoverFont;
    QFont m_pressedFont;
    QFont m_disabledFont;
    bool m_fontsSet = false;
};
