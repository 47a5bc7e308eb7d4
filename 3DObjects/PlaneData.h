// Description of a plane, as the project files carry it (no GPU state, so the
// file readers need no OpenGL headers).
#pragma once

#include <QColor>
#include <QString>

#include "Vec.h"

struct PlaneData {
    meshkernel::Vec<3, float> origin;
    meshkernel::Vec<3, float> normal;
    meshkernel::Vec<3, float> xAxis;
    meshkernel::Vec<3, float> yAxis;
    double fitValue = 0.0;  // residual of a fit; project files do not carry it
    float size = 0.0f;
    QString name;
    bool visible = true;
    bool alwaysVisible = false;
    float opacity = 0.3f;
    QColor color;  // invalid until set
    bool gridEnabled = false;
    float gridSize = 5.0f;
    bool locked = false;
};
