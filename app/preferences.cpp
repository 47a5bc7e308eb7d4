#include "preferences.h"

namespace {
QVector3D vec(const QColor& c) { return QVector3D(float(c.redF()), float(c.greenF()), float(c.blueF())); }
}  // namespace

Preferences::Preferences(QObject* parent) : QObject(parent) {}
Preferences::~Preferences() = default;

QColor Preferences::getDefaultColorMeshes() const { return defMeshColor; }
QVector3D Preferences::getDefaultColorMeshesVec() const { return vec(defMeshColor); }
QColor Preferences::getDefaultBackColorMeshes() const { return defMeshBackColor; }
QVector3D Preferences::getDefaultBackColorMeshesVec() const { return vec(defMeshBackColor); }
QColor Preferences::getSelectionColorMeshes() const { return selMeshColor; }
QVector3D Preferences::getSelectionColorMeshesVec() const { return vec(selMeshColor); }
QColor Preferences::getSelectionBackColorMeshes() const { return selBackMeshColor; }
QVector3D Preferences::getSelectionBackColorMeshesVec() const { return vec(selBackMeshColor); }
QColor Preferences::getSelectionColorMeshesPartial() const { return selPartialMeshColor; }
QVector3D Preferences::getSelectionColorMeshesPartialVec() const { return vec(selPartialMeshColor); }
QColor Preferences::getSelectionBackColorMeshesPartial() const { return selPartialMeshBackColor; }
QVector3D Preferences::getSelectionBackColorMeshesPartialVec() const { return vec(selPartialMeshBackColor); }
QColor Preferences::getSelectionColorPlanes() const { return selPlaneColor; }
QVector3D Preferences::getSelectionColorPlanesVec() const { return vec(selPlaneColor); }
QColor Preferences::getSelectionColorAxis() const { return selAxisColor; }
QVector3D Preferences::getSelectionColorAxisVec() const { return vec(selAxisColor); }
QColor Preferences::getSelectionColorCurves() const { return selCurveColor; }
QVector3D Preferences::getSelectionColorCurvesVec() const { return vec(selCurveColor); }
