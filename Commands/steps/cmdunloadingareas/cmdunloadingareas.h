// The unloading areas step of the Melvo appliance: on each arch the user paints,
// with the band brush, a principal and a secondary unloading area on the refined
// model. A finished area becomes the hidden "selection_<area>_<thickness>" (the
// patch cut out of the model, saved with the project) and the hidden
// "band_<area>_<thickness>" (the smoothed patch, remade when a project is
// opened); areas 0 and 1 belong to the upper arch, 2 and 3 to the lower. The
// preview thickens the bands of each arch into "udisc" / "ldisc" on the pool.
#pragma once

#include <QFutureWatcher>
#include <QList>
#include <QString>

#include "bandbrush.h"
#include "command.h"

struct WorkerMakeMelvo;

class CmdUnloadingAreas : public Command {
    Q_OBJECT
public:
    CmdUnloadingAreas(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                      int selectionFilter, MainWindow* mainWindow);
    ~CmdUnloadingAreas() override;

    bool isCompleted() override;
    bool isDefined() override;
    bool applyPostProcessing() override;
    void initialize() override;
    void leave() override;
    void cleanResults() override;
    void updatePreferenceChanges() override;

    // The thickness as it goes into the entities' names (shortest form: 1.0 -> "1").
    static QString thicknessText(double value);
    // The area number read from a band or selection name ("band_2_0.85" -> 2;
    // 0 when the field is no number).
    static int areaOfName(const QString& name);

    int getCurrentArea() const { return currentArea; }
    int getPrincipalArea() const { return principalArea; }
    bool isUpperActive() const { return upperActive; }
    const BandBrush& brush() const { return bandBrush; }
    // One brush stroke step at p (the first of a stroke removes the area's results).
    void paintAt(meshkernel::point p, bool deselect);
    // The record the preview sends, filled from the scene (null when it holds no band).
    WorkerMakeMelvo* makePreviewRecord() const;

    void updateUIForArchChange(bool turnView, bool hideBars);
    void updateBandVisibility();
    void cleanResultsPartial();
    void closeAreaSelection();
    void switchToNewArea();
    void makeBand();
    void replaySelection();
    void hidePreview(bool upper);
    void cleanPreview(bool upper);
    void cleanSecondarySelection();

public slots:
    void runCommand() override;
    void onApply() override;
    void onCancel() override;
    void onPreview() override;
    void previewCompleted();
    void onCleanSelection();
    void setUIforStep(int step);
    void onRedefine();
    void onChangeArch(bool checked);
    void onChangeArea(bool checked);
    void onPointPicked(meshkernel::point p);
    void onPointContinuoslyEnd();
    void onLocalRadiusChanged(int value);
    void onLocalRadiusEditing();
    void onLocalRadiusFinished();
    void onChangeExtOff(double value);
    void onRadiusDefault();
    void onRadiusPref1();
    void onRadiusPref2();

signals:
    // The preview job has been taken back.
    void jobFinished();

private:
    void connectUI();
    void disconnecUI();
    void enterPainting();
    void showUsageTip();
    void removeActivePreview();
    void markModified();
    QString radiusToolTip() const;

    int principalArea = 0;
    bool lowerActive = false;
    bool upperActive = false;
    int currentArea = 0;
    bool firstPick = false;
    bool previewAsPostProcessing = false;
    BandBrush bandBrush;
    QFutureWatcher<WorkerMakeMelvo*>* watcher = nullptr;
    QList<QMetaObject::Connection> connections;
};
