/*
 * Renders a label's picture on the CPU, turns it into a texture when drawn, and draws it on the
 * borrowed quad. Text and image labels both pass through setFromImage(), which stores the mirrored
 * picture and sets textureDirty. drawGeometry() then has updateTexture() rebuild the texture
 * before anything is bound. Picture changes therefore work without an OpenGL context, while
 * drawing needs one.
 */
#include "Label3D.h"

#include <QDebug>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QVector2D>
#include <QVector3D>

#include "VBOHandler.h"

Label3D::Label3D(float const* a, QString const& t, QString const& n, QColor const& border, QColor const& fill,
                 VBOHandler* quad)
    : quadShape(quad), text(t), anchor(a), fillColor(fill), borderColor(border), name(n)
{
    initDefaultLabel();
}

Label3D::Label3D(float const* a, QImage image, QString const& n, VBOHandler* quad)
    : quadShape(quad), anchor(a), fillColor(Qt::transparent), borderColor(Qt::white), name(n)
{
    setFromImage(&image);
}

Label3D::~Label3D()
{
    // The count leaves out the first holder, hence the + 1 in the message. Destruction goes on
    // regardless, so remaining holders are left with a dangling pointer.
    const int holders = referenceCount.load();
    if (holders > 0)
        qDebug() << "ERROR: Label " << name << "still have" << holders + 1 << "references";
    dropTexture();
}

Label3D* Label3D::sharePointer()
{
    referenceCount.take();
    return this;
}

// On a label that was never shared this deletes at once, so the caller must not use the pointer
// afterwards.
void Label3D::freeSharedPointer()
{
    if (!referenceCount.drop()) delete this;  // the last holder
}

void Label3D::initDefaultLabel()
{
    QFont font = QGuiApplication::font();
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() + 12);
    else
        font.setPixelSize(font.pixelSize() + 16);  // a pixel-sized font: about 12 points more
    const QRect b = QFontMetrics(font).boundingRect(text);

    // The margin leaves room for the outline and rounded corners: a text box of 100 x 20 gives a
    // picture of 130 x 30.
    QImage picture(b.width() + 30, b.height() + 10, QImage::Format_RGBA8888);
    // Clears to transparent, so the area outside the rounded corners does not show.
    picture.fill(0);
    {
        // The enclosing block ends the painter before setFromImage() reads the picture.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const QRect r = picture.rect();
        QPainterPath path;
        // The 2-pixel pen reaches 1 pixel to each side of the path, so the inset of 1 keeps the
        // outline inside the picture.
        path.addRoundedRect(QRectF(r.x() + 1, r.y() + 1, r.width() - 2, r.height() - 2), 7, 7, Qt::AbsoluteSize);
        const QPen pen(QBrush(borderColor), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        painter.setPen(pen);
        painter.fillPath(path, QBrush(fillColor, Qt::SolidPattern));
        painter.strokePath(path, pen);
        painter.setFont(font);
        painter.drawText(r, Qt::AlignCenter, text);
    }
    setFromImage(&picture);
}

void Label3D::setFromImage(QImage* image)
{
    if (!image) return;
    imageRect = image->rect();
    // GL texture rows run bottom-up.
    textureImage = image->mirrored(false, true);
    textureDirty = true;
    // The old texture goes now when its context is current, else at the next draw.
    if (QOpenGLContext::currentContext()) dropTexture();
}

void Label3D::dropTexture()
{
    if (!texture) return;
    // Without a current context Qt can only forget the GL name (the context's
    // destruction frees it).
    delete texture;
    texture = nullptr;
}

bool Label3D::updateTexture()
{
    // A null picture leaves textureDirty set and returns false, so the label is skipped until a
    // picture arrives.
    if (!textureDirty && texture) return true;
    dropTexture();
    if (textureImage.isNull()) return false;
    texture = new QOpenGLTexture(textureImage, QOpenGLTexture::GenerateMipMaps);
    texture->setMinificationFilter(QOpenGLTexture::Linear);
    texture->setMagnificationFilter(QOpenGLTexture::Linear);
    texture->setWrapMode(QOpenGLTexture::ClampToEdge);
    textureDirty = false;
    return texture->isCreated();
}

void Label3D::labelSize(const QRect& picture, float viewportWidth, float viewportHeight, float& sx, float& sy)
{
    // A picture 200 pixels wide in a viewport of 1000 gives 0.2. A viewport without extent gives 0
    // instead of a division by zero.
    sx = viewportWidth > 0.0f ? float(picture.width()) / viewportWidth : 0.0f;
    sy = viewportHeight > 0.0f ? float(picture.height()) / viewportHeight : 0.0f;
}

void Label3D::drawGeometry(QOpenGLShaderProgram* program, float viewportWidth, float viewportHeight, bool)
{
    if (!visible || !program || !quadShape) return;
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    if (!ctx || !updateTexture()) return;
    QOpenGLFunctions* f = ctx->functions();

    // loc must be handed back to releaseBillboardVBuffer() after the draw.
    const int loc = quadShape->bindBillboardVBuffer(program);
    texture->bind(0);
    program->setUniformValue("texture_sample", 0);
    program->setUniformValue("label_pos", QVector3D(anchor[0], anchor[1], anchor[2]));
    float sx, sy;
    labelSize(imageRect, viewportWidth, viewportHeight, sx, sy);
    program->setUniformValue("label_size", QVector2D(sx, sy));

    // Blending by source alpha lets the transparent corners show the scene. It is switched off
    // afterwards, whatever its state was before.
    f->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    f->glEnable(GL_BLEND);
    f->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    f->glDisable(GL_BLEND);

    texture->release();
    quadShape->releaseBillboardVBuffer(program, loc);
}

void Label3D::setLabelText(QString const& t)
{
    text = t;
    initDefaultLabel();
}

// The picture is rendered anew from the text, so one passed to setFromImage() earlier is replaced.
void Label3D::setBackgroundColor(QColor color)
{
    fillColor = color;
    initDefaultLabel();
}

void Label3D::applyTransform(meshkernel::xform const& xf)
{
    anchor = xf * anchor;
}
