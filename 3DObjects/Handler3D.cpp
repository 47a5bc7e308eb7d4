/*
 * Places, orients, colours and draws one drag handle, and answers which axis, plane and pivot its
 * kind uses. The kind is fixed at construction and selects the branch in nearly every method.
 * getXRefNormal() gives the axis that both setActive() and getTransformation() build on, so a
 * change to its table alters facing tests and arrow directions together. Drawing recomputes the
 * size from the zoom first, because the model matrix contains it.
 */
#include "Handler3D.h"

#include <QColor>
#include <QMatrix4x4>
#include <QOpenGLShaderProgram>
#include <QVector3D>
#include <algorithm>
#include <cmath>

#include "SceneMath.h"
#include "VBOHandler.h"

using meshkernel::xform;
using Vec3 = Handler3D::Vec3;

namespace {

bool isRotationKind(int t)
{
    return t == ROTXY || t == ROTYZ || t == ROTZX || t == TIP || t == TORQUE || t == ROTATION;
}
bool isAxisTranslationKind(int t)
{
    // The ranges here and in isPlaneKind() rely on the numeric order of HANDLERTYPE: 5 to 7 and 11
    // to 13 here, 14 to 16 there. A kind inserted between them changes the result.
    return (t >= TRNX && t <= TRNZ) || (t >= LINGUALBUCCALL && t <= EXTRUSION);
}
bool isPlaneKind(int t)
{
    return t >= TRNXY && t <= TRNYZ;
}

// 8-bit colour of three floats, each channel truncated (and kept in 0..255).
QColor toQColor(const Vec3& c)
{
    auto channel = [](float f) { return std::clamp(int(f * 255.0f), 0, 255); };
    return QColor(channel(c[0]), channel(c[1]), channel(c[2]));
}
using scenemath::colourOf;

using scenemath::normalMatrix;

}  // namespace

// xrefSize starts as the drawn size and holds that value until setXref() or reset() supplies a
// frame radius.
Handler3D::Handler3D(HANDLERTYPE t, const float* p, float s, const float* c, const QString& n, float op)
    : type(t), position(p), color(c), size(s), xrefSize(s), opacity(op), name(n)
{
    // The selected colour is the complementary hue at the same saturation and
    // lightness (a grey keeps its grey).
    const QColor base = toQColor(color);
    // Red, with hue 0, gives 180, which is cyan. A grey reports hue -1 and gives 179, which has no
    // effect because its saturation is 0.
    const int hue = (base.hslHue() + 180) % 359;
    selectedColor = colourOf(QColor::fromHsl(hue, base.hslSaturation(), base.lightness(), 255));
}

Handler3D::~Handler3D() = default;

QString Handler3D::typeSuffix(int t)
{
    // Indexed by the kind's number, so the entries must stay in the order of HANDLERTYPE.
    static const char* const suffixes[] = {"_VIEWPAN", "_VIEWROTATION", "_ROTXY",          "_ROTYZ",
                                           "_ROTZX",   "_TRNX",         "_TRNY",           "_TRNZ",
                                           "_TIP",     "_TORQUE",       "_ROTATION",       "_LINGUALBUCCALL",
                                           "_MESIODISTAL", "_EXTRUSION", "_TRNXY",         "_TRNXZ",
                                           "_TRNYZ"};
    if (t < 0 || t > TRNYZ) return QString();
    return QString::fromLatin1(suffixes[t]);
}

void Handler3D::setVBO(const std::vector<VBOHandler*>& shapes)
{
    primaryShape = shapes.empty() ? nullptr : shapes[0];
    const bool noArrow = type == VIEWPAN || type == VIEWROTATION || isPlaneKind(type);
    // A list of fewer than three shapes leaves the handle without an arrow, and drawGeometry()
    // then draws the sphere alone.
    secondaryShape = (!noArrow && shapes.size() > 2) ? shapes[2] : nullptr;
}

void Handler3D::setXref(Vec3 O, Vec3 X, Vec3 Y, Vec3 Z, Vec3 Cr, float radius)
{
    xrefO = O;
    xrefX = X;
    xrefY = Y;
    xrefZ = Z;
    xrefCr = Cr;
    xrefSize = radius;
}

void Handler3D::setBase(Vec3 X, Vec3 Y, Vec3 Z)
{
    xrefX = X;
    xrefY = Y;
    xrefZ = Z;
}

// Only the position and the frame change; colours, flags, drawn size and movement limit stay as
// they were.
void Handler3D::reset(Vec3 p, Vec3 O, Vec3 X, Vec3 Y, Vec3 Z, Vec3 Cr, float radius)
{
    position = p;
    setXref(O, X, Y, Z, Cr, radius);
}

Vec3 Handler3D::getCenter() const
{
    return type == ROTATION ? xrefO : xrefCr;
}

float Handler3D::getXrefSize() const
{
    // Measured anew at each call, so for kinds other than ROTATION the radius passed to setXref()
    // is not what is returned.
    return type == ROTATION ? xrefSize : meshkernel::dist(xrefCr, position);
}

// U, V and N are filled for every kind, even when the result is false. In a right-handed frame U x
// V equals N, except for TRNXZ, where X x Z points along -Y while N is +Y.
bool Handler3D::getXrefPlane(Vec3& U, Vec3& V, Vec3& N) const
{
    switch (type) {
    case ROTYZ:
    case TIP:
    case TRNYZ:
        U = xrefY, V = xrefZ, N = xrefX;
        break;
    case ROTZX:
    case TORQUE:
        U = xrefZ, V = xrefX, N = xrefY;
        break;
    case TRNXZ:
        U = xrefX, V = xrefZ, N = xrefY;
        break;
    default:
        U = xrefX, V = xrefY, N = xrefZ;
        break;
    }
    return type >= ROTXY && type <= EXTRUSION;
}

bool Handler3D::getXRefNormal(Vec3& n) const
{
    switch (type) {
    case ROTYZ:
    case TRNX:
    case TIP:
    case LINGUALBUCCALL:
    case TRNYZ:
        n = xrefX;
        return true;
    case ROTZX:
    case TRNY:
    case TORQUE:
    case MESIODISTAL:
    case TRNXZ:
        n = xrefY;
        return true;
    case ROTXY:
    case TRNZ:
    case ROTATION:
    case EXTRUSION:
    case TRNXY:
        n = xrefZ;
        return true;
    default:
        return false;
    }
}

void Handler3D::setTransfLimit(float limit)
{
    if (limit > 0.0f) transfLimit = limit;
}

// The size given here lasts until the next draw of a visible, enabled handle, which replaces it
// with the zoom-based one.
void Handler3D::setPosAndSize(const float* p, float s)
{
    position = Vec3(p);
    size = s;
}

void Handler3D::setPos(const float* p)
{
    position = Vec3(p);
}

void Handler3D::setColor(const float* c, const float* sel)
{
    color = Vec3(c);
    if (sel) selectedColor = Vec3(sel);
}

bool Handler3D::setActive(Vec3 view, Handler3D* back)
{
    if (back) {
        active = true;
        // The handle is inactive when it lies 1 unit or more further along the view direction than
        // `back`; this overrides the facing test below.
        if (meshkernel::dot(position - back->position, view) >= 1.0f) {
            active = false;
            return false;
        }
    }
    Vec3 axis;
    if (!getXRefNormal(axis)) return active;
    // The absolute value makes an axis pointing toward or away from the viewer count the same.
    // With unit vectors it is the cosine of the angle between them: a TRNX axis 20 degrees off the
    // view gives 0.94 and is inactive, one 30 degrees off gives 0.87 and is active. Rotation and
    // plane kinds work the other way round and drop out when their plane is seen nearly edge-on.
    const float facing = std::fabs(meshkernel::dot(view, axis));
    if (isRotationKind(type))
        active = facing > 0.1f;
    else if (type == TRNX || type == TRNY || type == TRNZ)
        active = facing < 0.9f;
    else if (isPlaneKind(type))
        active = facing > 0.02f;
    // The tooth translations (11 to 13) keep their state.
    return active;
}

xform Handler3D::getTransformation() const
{
    xform R;
    Vec3 v;
    bool turn = false;
    if (isAxisTranslationKind(type) || isPlaneKind(type)) {
        turn = getXRefNormal(v);
    } else if (isRotationKind(type)) {
        Vec3 axis;
        getXRefNormal(axis);
        Vec3 d = position - xrefO;
        meshkernel::normalize(d);  // a zero vector becomes (1, 0, 0)
        // The tangent of the circle around the axis at the handle, which is the direction a
        // rotation moves it. With ROTXY, the standard axes and a handle on +X of xrefO, (1,0,0) x
        // (0,0,1) gives (0,-1,0).
        v = meshkernel::cross(d, axis);
        turn = true;
    }
    if (turn) {
        // k is +Z x v, the axis that turns +Z onto v. For v = (1,0,0) it is (0,1,0) and the angle
        // is 90 degrees. For v along Z, in either sense, k is zero and gives no rotation axis, so
        // R stays the identity.
        const Vec3 k(-v[1], v[0], 0.0f);
        const float l = meshkernel::len(v);
        if ((k[0] != 0.0f || k[1] != 0.0f) && l > 0.0f) {
            // The angle between +Z and v; v is taken as a direction (its length
            // may differ from 1 for a frame that is not orthonormal).
            const float c = std::clamp(v[2] / l, -1.0f, 1.0f);
            R = xform::rotation(double(std::acos(c)), k);
        }
    }
    // Applied right to left: the shape is scaled and turned about its own origin, then moved to
    // the handle.
    return xform::translation(position) * R * xform::scaling(double(size));
}

Vec3 Handler3D::secondColor() const
{
    if (type >= ROTXY && type <= ROTZX) return Vec3(0.8f, 0.8f, 0.8f);
    // lighter(150) multiplies the HSV value by 1.5, so a red of 0.4 becomes 0.6.
    return colourOf(toQColor(color).lighter(150));
}

void Handler3D::drawGeometry(QOpenGLShaderProgram* program, bool visiblePass, double zoom)
{
    if (!visible || !enabled) return;
    // Constant size on the screen.
    size = float(0.018 / zoom);
    if (!program) return;
    const Vec3& front = selected ? selectedColor : color;
    program->setUniformValue("frontColor", QVector3D(front[0], front[1], front[2]));

    const xform M = getTransformation();
    QMatrix4x4 qm = VBOHandler::toQMatrix(M);
    QMatrix4x4 qn = VBOHandler::toQMatrix(normalMatrix(M));
    if (primaryShape) primaryShape->drawGeometryVN(program, qm, qn, opacity, visiblePass);
    if (secondaryShape) {
        const Vec3 c2 = secondColor();
        program->setUniformValue("frontColor", QVector3D(c2[0], c2[1], c2[2]));
        secondaryShape->drawGeometryVN(program, qm, qn, opacity, visiblePass);
    }
}

void Handler3D::applyTransform(const xform& T, bool pointsOnly)
{
    xrefCr = T * xrefCr;
    position = T * position;
    xrefO = T * xrefO;
    if (pointsOnly) return;
    // Axes are directions, so they take the normal matrix and no translation. They are not brought
    // back to length 1 here, which is why getTransformation() divides by the length of v.
    const xform N = normalMatrix(T);
    xrefX = N * xrefX;
    xrefY = N * xrefY;
    xrefZ = N * xrefZ;
}
