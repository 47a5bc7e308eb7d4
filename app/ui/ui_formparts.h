// Small builders shared by the command pages of the form: a widget of a kind
// with its object name, the usual layouts, and the spin boxes and sliders with
// their ranges. Margins follow the form's rules: 11 on a layout installed on a
// widget, none on a nested one; -1 leaves a side to the layout system.
#pragma once

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>
#include <QString>
#include <QWidget>

#include <cmath>
#include <limits>

#include "ui_lines.h"

namespace formparts {

// A layout side left to the layout system.
inline constexpr int kDefault = -1;

// A spin box value the form leaves unset.
inline constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// A text of the main window's pages, translated (its source text marked elsewhere).
inline QString translated(const char* text) { return QCoreApplication::translate("MainWindow", text); }

// The form's taller push buttons ("style 2em", "style 1.8em").
inline constexpr const char* kTallButtonStyle = "QPushButton{min-height: 2em;}";
inline constexpr const char* kTallerButtonStyle = "QPushButton{min-height: 1.8em;}";

template <class W>
W* named(QWidget* parent, const char* name)
{
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

inline QLabel* label(QWidget* parent, const char* name, Qt::Alignment alignment = {})
{
    auto* l = named<QLabel>(parent, name);
    if (alignment) l->setAlignment(alignment);
    return l;
}

inline QLabel* centredLabel(QWidget* parent, const char* name)
{
    return label(parent, name, Qt::AlignCenter);
}

inline QPushButton* button(QWidget* parent, const char* name, bool checkable = false, bool autoExclusive = false)
{
    auto* b = named<QPushButton>(parent, name);
    if (checkable) b->setCheckable(true);
    if (autoExclusive) b->setAutoExclusive(true);
    return b;
}

inline QPushButton* tallButton(QWidget* parent, const char* name, bool checkable = false)
{
    QPushButton* b = button(parent, name, checkable);
    b->setStyleSheet(QString::fromLatin1(kTallButtonStyle));
    return b;
}

inline QFrame* frame(QWidget* parent, const char* name, QFrame::Shape shape = QFrame::StyledPanel,
                     QFrame::Shadow shadow = QFrame::Raised)
{
    auto* f = named<QFrame>(parent, name);
    f->setFrameShape(shape);
    f->setFrameShadow(shadow);
    return f;
}

// A frame that keeps QFrame's own shape and shadow.
inline QFrame* plainFrame(QWidget* parent, const char* name) { return named<QFrame>(parent, name); }

// A double spin box with its range and step; a NaN value leaves the box at its
// minimum (the form sets no value of its own). The suffix comes with the texts.
inline QDoubleSpinBox* spinBox(QWidget* parent, const char* name, double minimum, double maximum, double step,
                               double value = std::nan(""), int decimals = 2)
{
    auto* box = named<QDoubleSpinBox>(parent, name);
    box->setDecimals(decimals);
    box->setMinimum(minimum);
    box->setMaximum(maximum);
    box->setSingleStep(step);
    if (!std::isnan(value)) box->setValue(value);
    return box;
}

inline QSlider* slider(QWidget* parent, const char* name, int minimum, int maximum, int value)
{
    auto* s = named<QSlider>(parent, name);
    s->setOrientation(Qt::Horizontal);
    s->setMinimum(minimum);
    s->setMaximum(maximum);
    s->setValue(value);
    s->setTickPosition(QSlider::NoTicks);
    return s;
}

// A layout installed on a widget: spacing 6, margins 11 unless given.
template <class L>
L* on(QWidget* owner, int left = 11, int top = 11, int right = 11, int bottom = 11)
{
    auto* layout = new L(owner);
    layout->setSpacing(6);
    layout->setContentsMargins(left, top, right, bottom);
    return layout;
}

// A layout nested in another: spacing 6, no margins unless given.
template <class L>
L* nested(int left = 0, int top = 0, int right = 0, int bottom = 0)
{
    auto* layout = new L();
    layout->setSpacing(6);
    layout->setContentsMargins(left, top, right, bottom);
    return layout;
}

// Vertical and horizontal expanding spacers.
inline QSpacerItem* vSpacer(int width = 20, int height = 40)
{
    return new QSpacerItem(width, height, QSizePolicy::Minimum, QSizePolicy::Expanding);
}
inline QSpacerItem* hSpacer(int width = 40, int height = 20)
{
    return new QSpacerItem(width, height, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

inline QFrame* hLine(QWidget* parent, const char* name) { return makeLine(parent, name, QFrame::HLine); }
inline QFrame* vLine(QWidget* parent, const char* name) { return makeLine(parent, name, QFrame::VLine); }

}  // namespace formparts
