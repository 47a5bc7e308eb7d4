// The measuring tool of the main window: opened over the current step's page,
// it measures on the visible models the distance between two picked points,
// the orthogonal distance from a point to the working arch, the distance from
// a point to the working arch along the occlusal direction, or the angle of
// three points. Completed measurements stay on the view until the tool is reset
// or left; a new pick after a completed measurement starts the next one.
#pragma once

#include <QColor>
#include <QList>

#include "Vec.h"
#include "command.h"

class Axis3D;
class Marker3D;
class Measure3D;

class CmdMeasures : public Command {
    Q_OBJECT
public:
    enum MeasureMode { MeasureDistance = 0, MeasureOrthogonal = 1, MeasureOcclusal = 2, MeasureAngle = 3 };

    CmdMeasures(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType, int selectionFilter,
                MainWindow* mainWindow);

    bool isCompleted() override { return true; }
    bool isDefined() override { return true; }
    void initialize() override;
    void leave() override;
    void cleanResults() override {}

    // On: shows and starts the tool; off: leaves it (called by the main window).
    void direct_execution(bool on);
    void connectUI();
    void disconnecUI();
    // Removes the measurement in progress and every completed one.
    void clearMeasurement();
    MeasureMode currentMode() const;
    void startPicking();
    // Drops the measurement in progress; completed ones stay.
    void resetCurrentPick();
    QColor labelColorForMode(MeasureMode mode) const;
    // The angle of the three points picked, drawn with its legs and label.
    void computeAngle(QColor const& color);

    // ---- state read by the tests ----
    const QList<meshkernel::point>& getPoints() const { return m_points; }
    const QList<Marker3D*>& getPickMarkers() const { return m_pickMarkers; }
    const QList<Marker3D*>& getAngleMarkers() const { return m_angleMarkers; }
    const QList<Axis3D*>& getAngleAxes() const { return m_angleAxes; }
    const QList<Measure3D*>& getMeasures() const { return m_measures; }
    const QList<Marker3D*>& getAngleLabels() const { return m_angleLabels; }
    bool isMeasureDone() const { return m_measureDone; }

public slots:
    void onApply() override;
    void onPointPickedOnMesh(meshkernel::point point, int face, QString const& name);
    void onModeChanged();
    void onResetPick();
    void onCloseMeasures();

private:
    // The working arch ("upperArch" or "lowerArch" by the scheme), or null.
    Object3D* workingArch() const;
    QString workingArchName() const;
    // A small, unpickable point marker.
    Marker3D* pointMarker(meshkernel::point const& p, QColor const& color, QString const& base);
    // Keeps a new measure: colour, list, result label.
    void keepMeasure(Measure3D* measure, QColor const& color);

    QList<meshkernel::point> m_points;
    QList<Marker3D*> m_pickMarkers;
    QList<Marker3D*> m_angleMarkers;
    QList<Axis3D*> m_angleAxes;
    QList<Measure3D*> m_measures;
    QList<Marker3D*> m_angleLabels;
    bool m_measureDone = false;
    bool m_connected = false;
};
