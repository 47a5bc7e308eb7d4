// A square patch of a plane shown in the 3D scene: reference planes, the symmetry
// plane, planes fitted to picked points and the planes stored in a project. Drawn
// as a filled (possibly transparent, possibly textured) square, an outline and an
// optional grid of lines at a fixed spacing.
//
// The geometry lives on the CPU side (GpuBuffer) and is rebuilt at once by every
// change of position, size, grid or texture; the first draw after a change uploads
// it. The texture image is kept as a QImage and becomes a GL texture at the first
// draw. Colour, opacity, visibility, selection and lock are read at draw time.
#pragma once

#include <QColor>
#include <QImage>
#include <QOpenGLFunctions>
#include <QString>
#include <vector>

#include "GpuBuffer.h"
#include "PlaneData.h"
#include "SharedCount.h"
#include "Vec.h"

class QOpenGLShaderProgram;
class QOpenGLTexture;


class Plane3D : protected QOpenGLFunctions {
public:
    using Vec3 = meshkernel::Vec<3, float>;

    Plane3D(Vec3 const& origin, Vec3 const& normal, Vec3 const& xAxis, Vec3 const& yAxis, float size,
            float opacity, QString const& name, Vec3 const& color);
    // Plane fitted to the points (least squares); the square's half side is 1.5 times
    // the largest distance of a point from the centroid. With fewer than 3 points (or
    // points on a line) the plane is degenerate: origin, axes and size 0.
    Plane3D(std::vector<Vec3>& points, float opacity, QString const& name, Vec3 const& color);
    virtual ~Plane3D();
    Plane3D(const Plane3D&) = delete;
    Plane3D& operator=(const Plane3D&) = delete;

    // Holders beyond the scene: share takes one, free drops one or, when none is
    // left, deletes the plane.
    Plane3D* sharePointer();
    void freeSharedPointer();
    int getReferenceCount() const { return referenceCount.load(); }

    // Rebuilds corners, indices, grid lines and the texture image.
    void initGeometry();
    // Fill (fill true), outline (fill false) and, with grid true, the grid lines.
    // hiddenPass draws the outline thin. Needs a current context and the bound program.
    void drawGeometry(QOpenGLShaderProgram* program, bool fill, bool hiddenPass, bool grid);

    void setPosAndSize(Vec3 origin, Vec3 normal, Vec3 xAxis, Vec3 yAxis, float size);
    Vec3 getOrigin() const { return origin; }
    Vec3 getNormal() const { return normal; }
    Vec3 getXNorm() const { return xAxis; }
    Vec3 getYNorm() const { return yAxis; }
    float getSize() const { return size; }
    // Grows the square by delta when the new half side stays above 1.
    void setSizeIncrement(float delta);

    void setName(QString const& n) { name = n; }
    QString getName() const { return name; }
    void setVisible(bool v) { visible = v; }
    bool isVisible() const { return visible; }
    void toggleVisibility() { visible = !visible; }
    void setAlwaysVisible(bool v) { alwaysVisible = v; }
    bool isAlwaysVisible() const { return alwaysVisible; }
    void setOpacity(float o) { opacity = o; }
    float getOpacity() const { return opacity; }
    bool isOpaque() const { return opacity == 1.0f; }
    void setUniformColor(QColor const& c);
    QColor getUniformColor() const;
    void setGridUniformColor(QColor const& c);
    QColor getGridUniformColor() const;
    void showAsSelected(bool s) { selected = s; }
    bool isSelected() const { return selected; }

    void enableGrid(bool on, float spacing);
    bool isGridEnabled() const { return gridEnabled; }
    float getGridSize() const { return gridSize; }
    int getGridVertexCount() const { return gridVertexCount; }

    bool haveTexture() const { return textureLoaded; }
    void setTexture(QString const& path);
    QString getTexturePath() const { return texturePath; }

    void getPlaneData(PlaneData& data) const;
    // Moves the plane: the origin as a point, the normal and axes by the normal
    // matrix of xf (renormalised).
    void applyTransform(meshkernel::xform const& xf);
    // Ray against the square (both faces); hit is the point on the plane.
    bool IntersectWithRay(float* origin, float* direction, float* hit);
    Vec3 projectPointOnPlane(Vec3 p) const;

    // CPU copies of the geometry: 4 corners of 8 floats (position, normal,
    // texture coordinate), 6 indices, and the grid end points.
    const GpuBuffer& vertices() const { return vertexBuffer; }
    const GpuBuffer& indices() const { return indexBuffer; }
    const GpuBuffer& gridLines() const { return gridBuffer; }
    // The texture image as it will be uploaded (rows bottom-up).
    const QImage& textureImage() const { return image; }

    // Edit protection, toggled by the view tools and saved with the document.
    bool locked = false;
    // Commands clear it on their temporary reference planes.
    bool savedInDocument = true;

private:
    void buildGrid();
    void uploadTexture();
    void releaseTexture();
    void setLineWidth(float w);

    GpuBuffer vertexBuffer{QOpenGLBuffer::VertexBuffer};
    GpuBuffer indexBuffer{QOpenGLBuffer::IndexBuffer};
    GpuBuffer gridBuffer{QOpenGLBuffer::VertexBuffer};
    QOpenGLTexture* texture = nullptr;
    SharedCount referenceCount;
    bool gridEnabled = false;
    float gridSize = 5.0f;
    int gridVertexCount = 0;
    Vec3 origin;
    Vec3 normal;
    Vec3 xAxis;
    Vec3 yAxis;
    float size = 0.0f;
    float opacity = 1.0f;
    bool visible = true;
    bool alwaysVisible = false;
    Vec3 color;
    Vec3 gridColor{0.0f, 0.0f, 0.0f};
    QString texturePath;
    bool selected = false;
    QString name;

    QImage image;                // texture image waiting for (or given to) the GL texture
    bool textureLoaded = false;  // a texture was set up from texturePath
    bool textureDirty = false;   // image changed since the GL texture was made
    bool glReady = false;
};
