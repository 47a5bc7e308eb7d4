/*
 * Keeps a polyline as a point list, from which a KD-tree, a bounding box and an interleaved vertex
 * array are derived. Code that moves or replaces points must refresh all three: rebuilKDtree for
 * the tree, initGeometry for the array, and a cleared bboxValid so that computeBBox runs again at
 * the next use. Nearest-point and ray queries go through the tree, minDistFromPoint walks the
 * segments, and drawing takes its vertices from the array.
 */
#include "Curve3D.h"

#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QOpenGLVersionFunctionsFactory>
#include <QOpenGLFunctions_2_1>
#include <QVector3D>
#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cmath>
#include <limits>

#include "SceneStyle.h"
#include "SceneGL.h"

using Vec3 = Curve3D::Vec3;

float pointSegmentDistance(const Vec3& p, const Vec3& a, const Vec3& b, int& where)
{
    const Vec3 ab = b - a;
    // Testing the start first also covers a segment of zero length: ab is then zero, the dot
    // product is 0, and the function returns before the division by len(ab).
    if (dot(p - a, ab) <= 0.0f) {
        where = -1;
        return dist(p, a);
    }
    if (dot(p - b, ab) >= 0.0f) {
        where = 1;
        return dist(p, b);
    }
    where = 0;
    // The cross product's length is the area of the parallelogram on ab, so dividing by the base
    // leaves the height. With a = (0, 0, 0), b = (10, 0, 0) and p = (4, 3, 0) that is 30 / 10 = 3.
    return len(cross(ab, p - a)) / len(ab);
}

Curve3D::Curve3D(std::vector<Vec3> pts, const float* c, QString const& n, bool cl)
    : points(std::move(pts)), closed(cl), color(c), name(n)
{
    // The caller passes the points without the repeated one; a list that already ends on its first
    // point would gain a segment of zero length.
    if (closed && !points.empty()) points.push_back(points.front());
    rebuilKDtree();
    initGeometry();
}

Curve3D::Curve3D(std::vector<Vec3> pts, std::vector<Vec3> colors, const float* c, QString const& n, bool cl)
    : points(std::move(pts)), closed(cl), color(c), name(n)
{
    // Compared before the closing point is added, because the caller supplies one colour per point
    // of its own list. On a mismatch the colours are dropped and the uniform colour is used.
    hasPointColors = colors.size() == points.size();
    if (hasPointColors) pointColors = std::move(colors);
    if (closed && !points.empty()) {
        points.push_back(points.front());
        // The closing point repeats the first one, colour included.
        if (hasPointColors) pointColors.push_back(pointColors.front());
    }
    rebuilKDtree();
    initGeometry();
}

Curve3D::~Curve3D() = default;

Curve3D* Curve3D::sharePointer()
{
    referenceCount.take();
    return this;
}

void Curve3D::freeSharedPointer()
{
    if (!referenceCount.drop()) delete this;  // the last holder
}

void Curve3D::initGeometry()
{
    const ptrdiff_t n = ptrdiff_t(points.size());
    const int stride = hasPointColors ? 6 : 3;
    // Sized in advance so that each pass of the parallel loop writes only its own record at i *
    // stride and needs no lock.
    std::vector<float> v(size_t(n) * size_t(stride));
    const Vec3* p = points.data();
    const Vec3* pc = pointColors.data();
    const ptrdiff_t nc = ptrdiff_t(pointColors.size());
    float* out = v.data();
    const Vec3 uniform = color;
    const bool colored = hasPointColors;
#pragma omp parallel for schedule(static) if (n > 16384)
    for (ptrdiff_t i = 0; i < n; ++i) {
        float* r = out + i * stride;
        r[0] = p[i][0];
        r[1] = p[i][1];
        r[2] = p[i][2];
        if (colored) {
            // Points beyond the end of the colour list take the uniform colour instead of reading
            // past it.
            const Vec3& c = i < nc ? pc[i] : uniform;
            r[3] = c[0];
            r[4] = c[1];
            r[5] = c[2];
        }
    }
    vertexBuffer.set(v);
}

void Curve3D::setColors(const std::vector<Vec3>& colors)
{
    pointColors.insert(pointColors.end(), colors.begin(), colors.end());
    initGeometry();
}

void Curve3D::rebuilKDtree()
{
    // The tree answers with indices into points, so it has to be rebuilt whenever their positions
    // or order change.
    kdtree = std::make_unique<meshkernel::KDtree>(points);
}

int Curve3D::getNearestPointId(Vec3 p, float maxdist2) const
{
    if (!kdtree) return -1;
    return kdtree->closest_to_pt_idx(p.v, maxdist2);
}

Vec3 Curve3D::getNearestPoint(Vec3 p, float maxdist2) const
{
    const int i = getNearestPointId(p, maxdist2);
    // (0, 0, 0) can also be a real point of the curve; a caller that must tell a miss apart should
    // use getNearestPointId.
    return i >= 0 && size_t(i) < points.size() ? points[size_t(i)] : Vec3(0.0f, 0.0f, 0.0f);
}

float Curve3D::minDistFromPoint(Vec3 p, int& segment, int& where) const
{
    segment = -1;
    where = 0;
    float best = std::numeric_limits<float>::infinity();
    if (points.size() < 2) return best;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        int w = 0;
        const float d = pointSegmentDistance(p, points[i], points[i + 1], w);
        // The strict comparison keeps the earlier segment on a tie. A point nearest to an inner
        // vertex is therefore reported on the segment that ends there, with where = 1.
        if (d < best) {
            best = d;
            segment = int(i);
            where = w;
        }
    }
    return best;
}

bool Curve3D::isClosed() const
{
    if (closed) return true;
    if (points.empty()) return false;
    // The limit is a squared distance, about 0.032 units. A single point is its own first and
    // last, so it counts as closed.
    return dist2(points.front(), points.back()) < 0.001f;
}

QColor Curve3D::getUniformColor() const
{
    return QColor(int(color[0] * 255), int(color[1] * 255), int(color[2] * 255));
}

void Curve3D::setUniformColor(QColor const& c)
{
    color = Vec3(float(c.redF()), float(c.greenF()), float(c.blueF()));
    // The uniform colour can be baked into the vertex array, where it stands in for absent point
    // colours, hence the refill.
    initGeometry();
}

int Curve3D::vertexIndex(const float* p) const
{
    if (!p || points.empty()) return -1;
    // Compare addresses as integers: p may belong to another array.
    const auto first = reinterpret_cast<std::uintptr_t>(points.data()->v);
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t bytes = points.size() * sizeof(Vec3);
    if (at < first || at >= first + bytes) return -1;
    // The division rounds down, so a pointer to any coordinate finds its point: with 12 bytes per
    // point, the y of point 2 lies at byte 28 and gives 28 / 12 = 2.
    return int((at - first) / sizeof(Vec3));
}

Vec3 Curve3D::getPointById(int i) const
{
    return i >= 0 && size_t(i) < points.size() ? points[size_t(i)] : Vec3(0.0f, 0.0f, 0.0f);
}

Vec3 Curve3D::getPointColorById(int i) const
{
    return i >= 0 && size_t(i) < pointColors.size() ? pointColors[size_t(i)] : Vec3(0.0f, 0.0f, 0.0f);
}

void Curve3D::applyTransform(meshkernel::xform const& M, bool keepKDtree)
{
    const ptrdiff_t n = ptrdiff_t(points.size());
    Vec3* p = points.data();
#pragma omp parallel for schedule(static) if (n > 16384)
    for (ptrdiff_t i = 0; i < n; ++i) p[i] = M * p[i];
    bboxValid = false;
    if (!keepKDtree) rebuilKDtree();
    initGeometry();
}

void Curve3D::computeBBox()
{
    // Starts inverted so that the first point sets both corners. Without points the box stays
    // inverted, which is why its users test points.empty() before reading it.
    Vec3 mn(FLT_MAX, FLT_MAX, FLT_MAX), mx(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const Vec3& p : points)
        for (int k = 0; k < 3; ++k) {
            mn[k] = std::min(mn[k], p[k]);
            mx[k] = std::max(mx[k], p[k]);
        }
    bboxMin = mn;
    bboxMax = mx;
    bboxValid = true;
}

void Curve3D::updateBBox(Vec3& min, Vec3& max)
{
    if (!bboxValid) computeBBox();
    if (points.empty()) return;
    for (int k = 0; k < 3; ++k) {
        min[k] = std::min(min[k], bboxMin[k]);
        max[k] = std::max(max[k], bboxMax[k]);
    }
}

void Curve3D::updateViewRadius(Vec3 centre, float& radius)
{
    // A curve without points has no extent (its empty box would span everything).
    if (!visible || points.empty()) return;
    if (!bboxValid) computeBBox();
    // Radius of a sphere around centre that holds the whole box: distance to the box centre plus
    // half the diagonal. A box from (0, 0, 0) to (6, 8, 0) seen from (0, 0, 0) gives 5 + 5 = 10.
    const float r = dist(centre, (bboxMin + bboxMax) * 0.5f) + len(bboxMax - bboxMin) * 0.5f;
    radius = std::max(radius, r);
}

std::vector<Vec3> Curve3D::getTessellation(bool refine) const
{
    if (!refine || points.empty()) return points;
    std::vector<Vec3> out;
    // n points and their n - 1 midpoints, so 3 points become 5. The early return for an empty list
    // keeps this unsigned size from wrapping around.
    out.reserve(2 * points.size() - 1);
    out.push_back(points.front());
    for (size_t i = 1; i < points.size(); ++i) {
        out.push_back((points[i - 1] + points[i]) * 0.5f);
        out.push_back(points[i]);
    }
    return out;
}

void Curve3D::setTessellation(const std::vector<Vec3>& pts)
{
    // Points are taken as they come, with no closing point added; for a closed curve the list must
    // already repeat its first point, as the one from getTessellation does.
    points = pts;
    // Colours belong to the old points; they are kept only while they still match.
    if (hasPointColors && pointColors.size() != points.size()) {
        hasPointColors = false;
        pointColors.clear();
    }
    bboxValid = false;
    rebuilKDtree();
    initGeometry();
}

void Curve3D::invert()
{
    std::reverse(points.begin(), points.end());
    if (hasPointColors) std::reverse(pointColors.begin(), pointColors.begin() + std::min(pointColors.size(), points.size()));
    // Coordinates are unchanged but their indices are not, so the tree is rebuilt while the
    // bounding box stays valid.
    rebuilKDtree();
    initGeometry();
}

bool Curve3D::IntersectWithRay(float* origin, float* direction, float tolerance, Vec3& out)
{
    // A zero tolerance would fall back to the tree's default bound and report a
    // far point as a hit.
    if (!kdtree || !(tolerance > 0.0f) || points.empty()) return false;
    // The tree measures distances to the line from the query origin in single
    // precision, so an origin far from the curve (the view's picking rays start in
    // front of the whole scene) drowns the few hundredths of a millimetre that
    // matter. The same line, started at the foot of the curve's box centre, keeps
    // the numbers of the curve's own size.
    const Vec3 o(origin), d(direction);
    Vec3 from = o;
    const double dd = double(len2(d));
    if (dd > 0.0 && std::isfinite(dd)) {
        if (!bboxValid) computeBBox();
        const Vec3 c = (bboxMin + bboxMax) * 0.5f;
        // Parameter of the foot of c on the line, in double to keep digits when the origin is far
        // away. Origin (0, 0, 1000), direction (0, 0, -1) and box centre (2, 0, 5) give t = 995
        // and from = (0, 0, 5). A zero or non-finite direction skips this and keeps the given
        // origin.
        const double t = (double(c[0] - o[0]) * d[0] + double(c[1] - o[1]) * d[1] + double(c[2] - o[2]) * d[2]) / dd;
        from = Vec3(float(o[0] + t * d[0]), float(o[1] + t * d[1]), float(o[2] + t * d[2]));
    }
    // The tree takes a squared bound. Its answer is one of the curve's points, not a spot between
    // two of them.
    const float* hit = kdtree->closest_to_ray(from.v, direction, tolerance * tolerance);
    if (!hit) return false;
    out = Vec3(hit);
    return true;
}

// White (1, 1, 1) becomes 0.75 in each channel and black becomes 0.25, so both stay visible.
QVector3D Curve3D::hiddenColor(const QVector3D& shown) { return 0.5f * shown + QVector3D(0.25f, 0.25f, 0.25f); }

void Curve3D::drawGeometry(QOpenGLShaderProgram* program, bool hiddenPass)
{
    if (!scenegl::readyToDraw(visible, program, *this, glReady)) return;
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    const int n = int(points.size());
    if (n == 0 || !vertexBuffer.bind()) return;

    // Strides and offsets are in bytes and must match the layout of initGeometry: three position
    // floats, then three colour floats starting at byte 12.
    const int stride = hasPointColors ? 24 : 12;
    const int aPos = scenegl::feedFloats(program, "a_position", 0, 3, stride);
    int aCol = -1;
    if (hasPointColors) {
        aCol = scenegl::feedFloats(program, "a_color", 12, 3, stride);
    } else {
        const QVector3D c =
            selected ? SceneStyle::current().selectedCurve : QVector3D(color[0], color[1], color[2]);
        program->setUniformValue("lineColor", hiddenPass ? hiddenColor(c) : c);
    }

    const bool core = ctx->format().profile() == QSurfaceFormat::CoreProfile;
    float w = hiddenPass ? 0.1f : float(thickness);
    if (core && w > 1.0f) w = 1.0f;  // core profiles have no wide lines
    glLineWidth(w > 0.0f ? w : 1.0f);
    // No GL_LINE_SMOOTH: the view's multisampling smooths lines, and smoothed
    // strips of many short segments came out with stray straight strokes across
    // the model on some drivers (Mesa's software renderer among them).
    glDrawArrays(GL_LINE_STRIP, 0, n);
    glLineWidth(1.0f);

    // Round joints on old contexts: the points drawn as smooth dots.
    if (!hiddenPass && ctx->format().majorVersion() <= 2 && !core) {
        // The factory can return null when the context lacks these functions; the curve is then
        // drawn without dots.
        if (auto* gl21 = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_1>(ctx)) {
            // Dots are two pixels smaller than the line is wide, but at least 1: thickness 6 gives
            // 4.
            gl21->glPointSize(float(std::max(thickness - 2, 1)));
            gl21->glEnable(GL_POINT_SMOOTH);
            gl21->glDrawArrays(GL_POINTS, 0, n);
            gl21->glDisable(GL_POINT_SMOOTH);
            gl21->glPointSize(1.0f);
        }
    }

    if (aPos >= 0) program->disableAttributeArray(aPos);
    if (aCol >= 0) program->disableAttributeArray(aCol);
    vertexBuffer.release();
}
