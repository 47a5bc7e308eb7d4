// The scene parts of a note: the stem, the icon label and its marker image.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "Axis3D.h"
#include "Label3D.h"
#include "customopenglscene.h"
#include "note.h"

namespace {

constexpr float kStemLength = 8.0f;  // mm along the note's direction
constexpr int kStemWidth = 3;
constexpr int kSelectedStemWidth = 5;
constexpr int kMarkerSize = 100;

QColor stemGrey() { return QColor(Qt::darkGray); }

// Any status other than 1 or 2 is drawn gold, including an unknown number read from a file, since
// readNote does not restrict the status.
QColor statusColour(int flag)
{
    switch (flag) {
    case 1: return QColor(0, 255, 0);
    case 2: return QColor(255, 0, 0);
    default: return QColor(255, 215, 0);
    }
}

}  // namespace

QImage noteMarkerImage(int type, int flag, bool selected)
{
    QImage image(kMarkerSize, kMarkerSize, QImage::Format_RGBA8888);
    // A new QImage starts with undefined pixels; without this the corners outside the rounded
    // square would show them.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);

    const QColor fill = statusColour(flag);
    // Unselected, the outline has the fill's own colour and does not stand out; selected, it
    // becomes a dark grey frame.
    QPen pen(selected ? stemGrey() : fill, 4, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    QPainterPath box;
    // The numbers fit a 100 x 100 image with a margin of 1, so they must change together with
    // kMarkerSize.
    box.addRoundedRect(QRectF(1, 1, 98, 98), 7, 7);
    painter.fillPath(box, fill);
    painter.strokePath(box, pen);

    const char* icon = type == 0 ? (selected ? ":/icons/Resources/Icons/question_n.png"
                                             : ":/icons/Resources/Icons/question_s.png")
                                 : (selected ? ":/icons/Resources/Icons/problem_n.png"
                                             : ":/icons/Resources/Icons/problem_s.png");
    // If the icon cannot be loaded, the marker is still returned as a plain coloured square. The
    // source area is fixed at 512 x 512, so icon files need that size to fill the marker exactly.
    const QImage picture(QString::fromLatin1(icon));
    if (!picture.isNull())
        painter.drawImage(QRectF(0, 0, kMarkerSize, kMarkerSize), picture, QRectF(0, 0, 512, 512));
    painter.end();
    return image;
}

void note::createNoteLabel(CustomOpenGLScene* scene, bool selected)
{
    if (!scene) return;
    // The direction is used as it is: (0, 0, 1) gives an 8 mm stem, (0, 0, 2) one of 16 mm. With
    // (0, 0, 0) the tip falls on the anchor.
    const meshkernel::point tip = pos + normal * kStemLength;
    axis = scene->setAxis(&pos[0], &tip[0], stemGrey(), kStemWidth, scene->uniqueAxisName(QStringLiteral("NoteAxis")));
    // The note record rebuilds the stem; the project does not store it as an axis.
    if (axis) axis->persistent = false;
    label = scene->setLabel(&tip[0], noteMarkerImage(type, flag, selected),
                            scene->uniqueLabelName(QStringLiteral("NoteLabel")));
}

// With a null scene the pointers are only forgotten and nothing is removed.
void note::deleteNoteLabel(CustomOpenGLScene* scene)
{
    if (scene) {
        if (label) scene->removeLabel(label, false);
        if (axis) scene->removeAxis(axis, false);
    }
    label = nullptr;
    axis = nullptr;
}

void note::updateStatusFlagLabel(int status, bool selected)
{
    // Stored first, because updateStatusLabel takes the colours from the field.
    flag = status;
    updateStatusLabel(selected);
}

void note::updateStatusLabel(bool selected)
{
    if (label) {
        QImage image = noteMarkerImage(type, flag, selected);
        label->setFromImage(&image);
    }
    if (axis) {
        if (!selected) {
            axis->setUniformColor(stemGrey());
            axis->setThickness(kStemWidth);
        } else {
            // A selected open note keeps the grey stem, so there only the width, 5 instead of 3,
            // shows the selection.
            axis->setUniformColor(flag == 1 ? QColor(0, 255, 0) : flag == 2 ? QColor(255, 0, 0) : stemGrey());
            axis->setThickness(kSelectedStemWidth);
        }
    }
}

void note::showNoteLabel(bool visible)
{
    if (label) label->setVisible(visible);
    if (axis) axis->setVisible(visible);
}
