// The unloading bars step of the Melvo appliance: on each arch up to two bars
// (0 upper right, 1 upper left, 2 lower left, 3 lower right). Two picks on the
// arch lay a straight bar between them; the swept-bar tool then edits it (points
// moved, inserted and removed, segments added, section fillet, undo and redo).
// A bar is kept as its packed definition in the hidden "bar_def_<n>" and drawn as
// the curve and tube "bar_<n>". Leaving forward builds the internal models
// "upper_internal" and "lower_internal" from each arch, its unloading bands and
// its bars on the pool.
#pragma once

#include <QFutureWatcher>
#include <QList>
#include <vector>

#include "command.h"

class Marker3D;
class scCurve;
struct WorkerMakeMelvo;

class CmdUnloadingBars : public Command {
    Q_OBJECT
public:
    CmdUnloadingBars(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                     int selectionFilter, MainWindow* mainWindow);
    ~CmdUnloadingBars() override;

    bool isCompleted() override;
    bool isDefined() override;
    bool applyPostProcessing() override;
    void initialize() override;
    void leave() override;
    void cleanResults() override;

    // The packed definition of a straight bar from p0 to p1 (three segments
    // beyond 5 mm, else two) with the section of a new bar on the upper or lower
    // arch and the given fillet.
    static std::vector<meshkernel::point> straightBarDefinition(meshkernel::point p0, meshkernel::point p1, bool upper,
                                                                float fillet, float side = 3.0f, float up = 2.0f);
    // The record the post-processing sends (the caller owns it).
    WorkerMakeMelvo* makeInternalsRecord() const;

    void initEditor(const QString& label, std::vector<meshkernel::point> definition, const QString& curveName);
    void deleteEditor();
    void switchToNewBar();
    void closeBarInEdit();
    void resetPicking();
    void updateUI();
    void updateUIForArchChange();
    void cleanResultsPartial();
    void cleanInternals();

    int getCurrentBar() const { return currentBar; }
    bool isUpperActive() const { return upperActive; }
    scCurve* getEditor() const { return editor; }
    int getPickCount() const { return pickCount; }

public slots:
    void runCommand() override;
    void onApply() override;
    void postProcessCompleted();
    void onPointPickedOnMesh(meshkernel::point p, int face, QString name);
    // A double click that hit nothing while a bar's ends are awaited: said.
    void onPickMissed();
    void onPickCurvePoint(meshkernel::point p, QString name);
    void onPickHandlerPoint(QString name, Qt::KeyboardModifiers modifiers);
    void curveChanged();
    void onChangeArch(bool checked);
    void onChangeBar(bool checked);
    void onRemoveBar();
    void onAddSegment();
    void onChangeFilletRadius(double value);
    void onUndoChange();
    void onRedoChange();
    void onUndoEnabled(bool on);
    void onRedoEnabled(bool on);

signals:
    // The internal models' job has been taken back (built or not).
    void jobFinished();

private:
    void connectUI();
    void disconnecUI();
    void startPicking();
    void showEditTexts();
    // The tip while no bar is chosen.
    void showChooseTip();
    // The fillet box holds what the bar's sections take: up to the largest
    // corner radius of any of them (of a new bar's section without a definition).
    void setFilletRange(const std::vector<meshkernel::point>& definition);
    void markModified();
    void setActiveArchOpacity(int percent);
    QString barName(const char* prefix) const;

    int principalBar = 0;
    bool lowerActive = false;
    bool upperActive = false;
    int currentBar = -1;
    Object3D* arch = nullptr;
    scCurve* editor = nullptr;
    float sectionSide = 3.0f;
    float sectionUp = 2.0f;
    int pickCount = 0;
    Marker3D* startMarker = nullptr;
    Marker3D* endMarker = nullptr;
    QFutureWatcher<WorkerMakeMelvo*>* watcher = nullptr;
    QList<QMetaObject::Connection> connections;
    QList<QMetaObject::Connection> editorConnections;
};
