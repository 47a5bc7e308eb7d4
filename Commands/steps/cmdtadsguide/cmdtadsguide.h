// The TAD insertion guide step: the user paints the guide's bands on the
// working arch's refined model with the band brush. Unchecking the paint button
// splits the painted faces into pieces, joins those with their centre at x <= 0
// into the hidden "selection_guide_0" and the others into "selection_guide_1",
// and makes their smoothed bands "band_guide_<k>" (numbered in the order they are
// made). The preview builds the guide from the selections on the pool.
#pragma once

#include <QList>
#include <QString>

#include "bandbrush.h"
#include "command.h"

class CmdTADSGuide : public Command {
    Q_OBJECT
public:
    CmdTADSGuide(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType, int selectionFilter,
                 MainWindow* mainWindow);
    ~CmdTADSGuide() override;

    bool isCompleted() override;
    bool isDefined() override;
    void initialize() override;
    void leave() override;
    void cleanResults() override;

    void cleanBands();
    void makeBands();
    void replaySelection();
    // One brush stroke step at p (the first after the page is connected removes
    // the guide's entities).
    void paintAt(meshkernel::point p, bool deselect);
    const BandBrush& brush() const { return bandBrush; }
    QString radiusToolTip() const;

public slots:
    void runCommand() override;
    void onApply() override;
    void onCancel() override;
    void onPreview() override;
    void previewCompleted();
    void onSelectBands();
    void onCleanBands();
    void onPointPicked(meshkernel::point p);
    void onPointContinuoslyEnd();
    void onLocalRadiusChanged(int value);
    void onLocalRadiusEditing();
    void onLocalRadiusFinished();
    void onRadiusDefault();
    void onRadiusPref1();
    void onRadiusPref2();

signals:
    // The preview job has been taken back.
    void jobFinished();

private:
    void connectUI();
    void disconnecUI();
    void refreshTree(bool previewOpacity);
    void markModified();
    bool takeWorkingModel(bool setOpaque);

    bool firstPick = false;
    bool previewRunning = false;
    BandBrush bandBrush;
    QList<QMetaObject::Connection> connections;
};
