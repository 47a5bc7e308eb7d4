// The colours scene objects draw with when they carry none of their own: the
// default mesh colour, the back-face colour and the selection colours. One record
// per process, read on the GUI thread while drawing; the application fills it from
// the user's preferences at start-up and whenever they change. Until then it holds
// the factory values of the preferences.
#pragma once

#include <QVector3D>

struct SceneStyle {
    QVector3D defaultMesh{1.0f, 1.0f, 1.0f};
    QVector3D defaultMeshBack{0.0f, 141.0f / 255.0f, 211.0f / 255.0f};
    QVector3D selectedMesh{1.0f, 170.0f / 255.0f, 0.0f};
    QVector3D selectedMeshBack{215.0f / 255.0f, 63.0f / 255.0f, 63.0f / 255.0f};
    QVector3D selectedMeshPartial{1.0f, 0.0f, 0.0f};
    QVector3D selectedMeshPartialBack{128.0f / 255.0f, 0.0f, 0.0f};
    QVector3D selectedPlane{174.0f / 255.0f, 174.0f / 255.0f, 174.0f / 255.0f};
    QVector3D selectedAxis{1.0f, 1.0f, 0.0f};
    QVector3D selectedCurve{1.0f, 1.0f, 0.0f};

    // The record in force.
    static const SceneStyle& current();
    static void setCurrent(const SceneStyle& style);
};
