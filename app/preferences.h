// Per-user settings of Vistrada Designer: one object per run, reached through the
// running application (OS_application::getPreferences).
#pragma once

#include <QColor>
#include <QObject>
#include <QVector3D>

class Preferences : public QObject {
    Q_OBJECT
public:
    explicit Preferences(QObject* parent = nullptr);
    ~Preferences() override;

    // Colours: a plain getter returns the QColor, the Vec getter its red, green
    // and blue as floats in 0..1.
    QColor getDefaultColorMeshes() const;
    QVector3D getDefaultColorMeshesVec() const;
    QColor getDefaultBackColorMeshes() const;
    QVector3D getDefaultBackColorMeshesVec() const;
    QColor getSelectionColorMeshes() const;
    QVector3D getSelectionColorMeshesVec() const;
    QColor getSelectionBackColorMeshes() const;
    QVector3D getSelectionBackColorMeshesVec() const;
    QColor getSelectionColorMeshesPartial() const;
    QVector3D getSelectionColorMeshesPartialVec() const;
    QColor getSelectionBackColorMeshesPartial() const;
    QVector3D getSelectionBackColorMeshesPartialVec() const;
    QColor getSelectionColorPlanes() const;
    QVector3D getSelectionColorPlanesVec() const;
    QColor getSelectionColorAxis() const;
    QVector3D getSelectionColorAxisVec() const;
    QColor getSelectionColorCurves() const;
    QVector3D getSelectionColorCurvesVec() const;

    // Mouse scheme of the 3D view ("3ButtonsMouse": middle button pans, right
    // button rotates; "ALT_as_DoubleClick": Alt-click picks like a double click
    // and Control-drag pans). Both off by default; kept in memory for now.
    bool use3ButtonsMouse() const { return threeButtonsMouse; }
    void set3ButtonsMouse(bool on) { threeButtonsMouse = on; }
    bool isALTasMDC() const { return altAsDoubleClick; }
    void setALTasMDC(bool on) { altAsDoubleClick = on; }

private:
    bool threeButtonsMouse = false;
    bool altAsDoubleClick = false;
    QColor defMeshColor{255, 255, 255};
    QColor defMeshBackColor{152, 25, 25};
    QColor selMeshColor{255, 170, 0};
    QColor selBackMeshColor{215, 63, 63};
    QColor selPartialMeshColor{255, 0, 0};
    QColor selPartialMeshBackColor{128, 0, 0};
    QColor selPlaneColor{174, 174, 174};
    QColor selAxisColor{255, 255, 0};
    QColor selCurveColor{255, 255, 0};
};
