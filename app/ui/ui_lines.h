// Separator lines of the form's pages.
#pragma once

#include <QFrame>
#include <QString>

namespace formparts {

// A sunken line of the given shape (QFrame::HLine or QFrame::VLine).
inline QFrame* makeLine(QWidget* parent, const char* name, QFrame::Shape shape)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QString::fromLatin1(name));
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace formparts
