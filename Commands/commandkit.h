// Small helpers that many commands and pages of the shell use alike: texts of
// object names, directions with a fallback, the usual colours of the steps.
#pragma once

#include <QChar>
#include <QColor>
#include <QString>

#include "Vec.h"

class CustomOpenGLScene;
class Object3D;

namespace cmdkit {

using meshkernel::point;

// An object name or other plain ASCII text of the program.
inline QString latin(const char* text) { return QString::fromLatin1(text); }

// v normalised; the fallback when v is zero.
inline point unitOr(const point& v, const point& fallback = point(1, 0, 0))
{
    return meshkernel::len2(v) > 0.0f ? meshkernel::normalized(v) : fallback;
}

// v divided by its length; the fallback when v is zero.
inline point directionOr(const point& v, const point& fallback)
{
    const float l = meshkernel::len(v);
    return l > 0.0f ? v / l : fallback;
}

// The value of a digit; 0 for any other character.
inline int digitValue(QChar c) { return c.isDigit() ? c.digitValue() : 0; }

// Sets *error when the caller asked for it.
inline void setError(QString* error, const QString& text)
{
    if (error) *error = text;
}

// Normal of the object at p (mean of the four nearest vertex normals); zero without an object.
point localNormal(const Object3D* o, const point& p);

// True when p lies within 0.2 mm of "band_0" or "band_1".
bool onBands(CustomOpenGLScene* scene, const point& p);

// True when the path names a file that exists (not a folder).
bool isExistingFile(const QString& path);

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;

// A first boundary loop of at least this many vertices is the open base of a scan
// (the arch is "open").
constexpr int kOpenArchLoop = 300;

inline const QColor kRed(255, 0, 0);
inline const QColor kBlue(0, 0, 255);
inline const QColor kModelGrey(230, 230, 230);
inline const QColor kFrameworkColour(202, 53, 83);
inline const QColor kTubeColour(29, 175, 214);

}  // namespace cmdkit
