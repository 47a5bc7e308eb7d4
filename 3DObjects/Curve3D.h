// A polyline of the 3D scene: margin lines, arch curves, arm and bar paths, hole
// outlines. Keeps its points, optional per-point colours, a uniform colour, a line
// width and a KD-tree over its points for picking and snapping. The vertex array
// is rebuilt on the CPU side at every change and uploaded at the next draw.
//
// A closed curve stores its first point a second time at the end, so the closing
// segment is an ordinary segment of the point list.
#pragma once

#include <QColor>
#include <QOpenGLFunctions>
#include <QString>
#include <QVector3D>
#include <memory>
#include <vector>

#include "GpuBuffer.h"
#include "KDtree.h"
#include "SharedCount.h"
#include "Vec.h"

class QOpenGLShaderProgram;

// Distance from p to the segment a-b; where := -1 when the nearest point is the
// start (p lies before it), 1 when it is the end (after it), 0 beside the segment.
float pointSegmentDistance(const meshkernel::Vec<3, float>& p, const meshkernel::Vec<3, float>& a,
                           const meshkernel::Vec<3, float>& b, int& where);

class Curve3D : protected QOpenGLFunctions {
public:
    using Vec3 = meshkernel::Vec<3, float>;

    Curve3D(std::vector<Vec3> points, const float* color, QString const& name, bool closed);
    // Per-point colours are used only when there is one per point.
    Curve3D(std::vector<Vec3> points, std::vector<Vec3> colors, const float* color, QString const& name,
            bool closed);
    virtual ~Curve3D();
    Curve3D(const Curve3D&) = delete;
    Curve3D& operator=(const Curve3D&) = delete;

    // Holders beyond the scene: share takes one, free drops one or, when none is
    // left, deletes the curve.
    Curve3D* sharePointer();
    void freeSharedPointer();
    int getReferenceCount() const { return referenceCount.load(); }

    // Refills the vertex array from the points (and colours).
    void initGeometry();
    // Appends per-point colours and refills the vertex array.
    void setColors(const std::vector<Vec3>& colors);
    // hiddenPass: the part behind other geometry, drawn thin, dashed and in
    // hiddenColor of the curve's colour, so that it reads as one line behind
    // the surface rather than as marks on it.
    void drawGeometry(QOpenGLShaderProgram* program, bool hiddenPass);
    // The muted colour of a line's hidden part: halfway to a mid grey.
    static QVector3D hiddenColor(const QVector3D& shown);

    void setName(QString const& n) { name = n; }
    QString getName() const { return name; }

    meshkernel::KDtree* getKDtree() const { return kdtree.get(); }
    void rebuilKDtree();
    // Nearest point within the squared distance maxdist2 (0 or less: no bound
    // beyond the curve's own extent); -1 / (0, 0, 0) when none.
    int getNearestPointId(Vec3 p, float maxdist2) const;
    Vec3 getNearestPoint(Vec3 p, float maxdist2) const;
    // Distance from p to the nearest segment, its index and where p lies along it
    // (see pointSegmentDistance); +infinity, -1 and 0 with fewer than two points.
    float minDistFromPoint(Vec3 p, int& segment, int& where) const;
    // Built closed, or first and last point closer than sqrt(0.001).
    bool isClosed() const;

    QColor getUniformColor() const;
    void setUniformColor(QColor const& c);
    void setUniformColors(QColor const& c) { setUniformColor(c); }
    Vec3 getColor() const { return color; }
    void showAsSelected(bool s) { selected = s; }
    bool isSelected() const { return selected; }
    // The vertex data carries one colour per point.
    bool hasColors() const { return hasPointColors; }

    int getPointsCount() const { return int(points.size()); }
    // Index of the point whose coordinates p addresses inside the point list; -1
    // when p does not point at a point of this curve.
    int vertexIndex(const float* p) const;
    Vec3 getPointById(int i) const;
    Vec3 getPointColorById(int i) const;

    // Transforms every point; keepKDtree leaves the tree as it was (the caller
    // rebuilds it later).
    void applyTransform(meshkernel::xform const& M, bool keepKDtree = false);

    void setVisible(bool v) { visible = v; }
    bool isVisible() const { return visible; }
    void toggleVisibility() { visible = !visible; }
    void setAlwaysVisible(bool v) { alwaysVisible = v; }
    bool isAlwaysVisible() const { return alwaysVisible; }
    void setThickness(int t) { thickness = t; }
    int getThickness() const { return thickness; }

    // Merges the box of the points into min and max.
    void updateBBox(Vec3& min, Vec3& max);
    // Enlarges radius to cover the curve seen from centre (visible curves only).
    void updateViewRadius(Vec3 centre, float& radius);

    // Copy of the points; refine inserts the midpoint of every segment.
    std::vector<Vec3> getTessellation(bool refine) const;
    void setTessellation(const std::vector<Vec3>& pts);
    void invert();

    // The curve point nearest to the ray's line within tolerance; out is left alone
    // on a miss.
    bool IntersectWithRay(float* origin, float* direction, float tolerance, Vec3& out);

    // CPU copy of the vertex array: 3 floats per point, or 6 with per-point colours.
    const GpuBuffer& vertices() const { return vertexBuffer; }

    // Edit protection; stored in the project file.
    bool locked = false;
    // Written to the project file.
    bool persistent = true;

private:
    void computeBBox();

    GpuBuffer vertexBuffer{QOpenGLBuffer::VertexBuffer};
    std::unique_ptr<meshkernel::KDtree> kdtree;
    SharedCount referenceCount;
    std::vector<Vec3> points;
    std::vector<Vec3> pointColors;
    bool closed = false;
    Vec3 color;
    bool visible = true;
    bool alwaysVisible = false;
    int thickness = 6;
    bool selected = false;
    bool hasPointColors = false;
    Vec3 bboxMax{0.0f, 0.0f, 0.0f};
    Vec3 bboxMin{0.0f, 0.0f, 0.0f};
    bool bboxValid = false;
    QString name;
    bool glReady = false;
};
