// A flat picture pinned to a 3-D point: a text rendered into a rounded, outlined
// badge, or any image, drawn as a screen-facing quad of constant pixel size whose
// bottom edge is centred on the anchor. The picture is made on the CPU (QPainter)
// and becomes a texture at the first draw after it changed; every label draws the
// view's one shared quad.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

#include "SharedCount.h"
#include "Vec.h"

class QOpenGLShaderProgram;
class QOpenGLTexture;
class VBOHandler;

class Label3D {
public:
    // A text label with its outline and background colours.
    Label3D(float const* anchor, QString const& text, QString const& name, QColor const& borderColor,
            QColor const& fillColor, VBOHandler* quad);
    // An image label: no text, transparent background, white outline.
    Label3D(float const* anchor, QImage image, QString const& name, VBOHandler* quad);
    virtual ~Label3D();
    Label3D(const Label3D&) = delete;
    Label3D& operator=(const Label3D&) = delete;

    // Holders beyond the scene: share takes one, free drops one or, when none is
    // left, deletes the label.
    Label3D* sharePointer();
    void freeSharedPointer();
    int getReferenceCount() const { return referenceCount.load(); }

    // Renders the text into a new badge picture.
    void initDefaultLabel();
    // Takes a new picture (a null pointer is ignored).
    void setFromImage(QImage* image);
    // Draws with the label program bound: "label_pos" the anchor, "label_size" the
    // picture's size as a fraction of the viewport.
    void drawGeometry(QOpenGLShaderProgram* program, float viewportWidth, float viewportHeight, bool unused = false);
    void setLabelText(QString const& text);
    void setBackgroundColor(QColor color);
    // Moves the anchor (projective divide).
    void applyTransform(meshkernel::xform const& xf);

    // The quad's extent on the screen in normalised device units for a viewport.
    static void labelSize(const QRect& picture, float viewportWidth, float viewportHeight, float& sx, float& sy);

    QString getText() const { return text; }
    meshkernel::point getAnchor() const { return anchor; }
    void setAnchor(float const* a) { anchor = meshkernel::point(a); }
    QRect getImageRect() const { return imageRect; }
    // The current picture as handed to the texture (rows mirrored for GL).
    const QImage& getTextureImage() const { return textureImage; }
    QColor getFillColor() const { return fillColor; }
    QColor getBorderColor() const { return borderColor; }
    bool hasTexture() const { return texture != nullptr; }
    void setVisible(bool v) { visible = v; }
    bool isVisible() const { return visible; }
    void toggleVisibility() { visible = !visible; }
    void setName(QString const& n) { name = n; }
    QString getName() const { return name; }

    // Edit protection, toggled by the view tools.
    bool locked = false;

private:
    // Creates the texture of the current picture when it changed (context current).
    bool updateTexture();
    void dropTexture();

    VBOHandler* quadShape = nullptr;
    QOpenGLTexture* texture = nullptr;
    QString text;
    meshkernel::point anchor;
    QRect imageRect;
    QColor fillColor;
    QColor borderColor;
    SharedCount referenceCount;
    bool visible = true;
    QString name;
    // CPU side of the texture, uploaded at the next draw while textureDirty.
    QImage textureImage;
    bool textureDirty = false;
};
