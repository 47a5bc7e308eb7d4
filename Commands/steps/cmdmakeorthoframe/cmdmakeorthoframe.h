// The framework step ("Review & Export"): the last step of the framework,
// retainer and expander schemes. It gathers every definition the earlier steps
// left in the scene into one build record, builds the framework in the
// background, shows it with its supports and the TAD fasteners, decorates it
// (sculpture, frame label, model tag, model label, tubes, analogs, internal
// retentions) and exports it as printable meshes or as the preview-service
// file.
//
// Files: cmdmakeorthoframe.cpp (life cycle, page, view, build results, ring and
// direction options), _build.cpp (the build record and the builder), _labels.cpp
// (model tag, frame label, model label), _export.cpp (exports and their
// options), _tubes.cpp (catalogue tubes), _tabs.cpp (tool tabs, sculpture,
// retentions).
#pragma once

#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTabWidget>

#include "Vec.h"
#include "command.h"

class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class ObjectTransformer;
struct WorkerExporter;
struct WorkerMakeFramework;
template <typename T>
class QFutureWatcher;

// Where a lettering goes on a support bar: the bar's middle, its direction and
// whether a text of a given width fits between its ends.
struct BarAnchor {
    bool found = false;
    meshkernel::point centre;
    meshkernel::point direction;  // unit, turned towards +x
    float usableLength = 0.0f;    // the length the lettering may take
};

// The rigid placement of lettering whose box centre is `boxCentre` onto a bar:
// the lettering's x axis along -direction (upper working arch) or +direction,
// its z axis onto the part of world z perpendicular to the bar (`side` +1) or
// its opposite (`side` -1), the box centre 2 mm from the bar's middle on that
// side.
meshkernel::xform letteringOnBar(const BarAnchor& bar, const meshkernel::point& boxCentre, bool upperWorkingArch,
                                 float side);

class CmdMakeOrthoFrame : public Command {
    Q_OBJECT
public:
    CmdMakeOrthoFrame(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                      int selectionFilter, MainWindow* mainWindow);
    ~CmdMakeOrthoFrame() override;

    bool isCompleted() override;
    bool isDefined() override;
    void initialize() override;
    void leave() override;
    void cleanResults() override;
    void updatePreferenceChanges() override;

    // ---- build (cmdmakeorthoframe_build.cpp) ----
    // The record of the scene's design and the builder of its scheme; the
    // builder index: 0 full, 1 bands and additional arms, 2 with TADs, 3 retainer.
    WorkerMakeFramework* makeFrameworkRecord();
    static int builderForScheme(int scheme);
    // Starts a build behind the busy page; false (with the reason shown) when
    // the scene lacks what every build needs.
    bool buildFrameWork();
    bool isBuilding() const { return m_buildWatcher != nullptr; }
    // What the last build or export left out (also shown to the user).
    QStringList lastProblems() const { return m_lastProblems; }
    // The files the last export wrote.
    QStringList lastExported() const { return m_lastExported; }
    // The lines of the files the last export mended before writing them.
    QStringList lastMended() const { return m_lastMended; }

    // ---- labels (cmdmakeorthoframe_labels.cpp) ----
    void buildModelTag(QString text);
    // The bar that carries the tag and the label: the definition "bar_def_<n>"
    // (not in four-TAD schemes) else the curve "bar_<n>".
    BarAnchor barAnchor(int bar) const;
    bool mustLabelBeForced() const;
    void cleanLabel();
    void buildLabel(QString text);
    void setModelLabel(QString text);

    // ---- export (cmdmakeorthoframe_export.cpp) ----
    bool isExporting() const { return m_exportWatcher != nullptr; }
    void toggleAnalogs(bool on);

    // ---- tool tabs (cmdmakeorthoframe_tabs.cpp) ----
    void appendTabWidget();
    void removeTabWidget();
    void enableOnlyThisTab(const QString& key, bool only);
    int tabIndex(const QString& key) const { return m_tabIndexes.value(key, -1); }
    QTabWidget* tabWidget() const { return m_tabWidget; }

    // ---- page widgets of the tool tabs (read by tests) ----
    QPushButton* addSculptureButton() const { return m_pbAddSculpture; }
    QLineEdit* labelEdit() const { return m_leLabel; }
    QPushButton* removeLabelButton() const { return m_pbRemoveLabel; }
    QLineEdit* modelLabelEdit() const { return m_leModelLabel; }
    QPushButton* removeModelLabelButton() const { return m_pbRemoveModelLabel; }
    QCheckBox* enableTubesBox() const { return m_cbEnableTubes; }
    QPushButton* addTubeButton() const { return m_pbAddTube; }
    QPushButton* removeTubesButton() const { return m_pbRemoveTubes; }
    QPushButton* editLeftTubeButton() const { return m_pbEditLeftTube; }
    QPushButton* editRightTubeButton() const { return m_pbEditRightTube; }
    QDoubleSpinBox* analogHoleOffsetBox() const { return m_dsbAnalogHoleOffset; }
    QCheckBox* retentionsBox() const { return m_cbRetentions; }
    QDoubleSpinBox* retentionDiameterBox() const { return m_dsbRetentionDiameter; }
    QDoubleSpinBox* retentionDepthBox() const { return m_dsbRetentionDepth; }
    QPushButton* rebuildRetentionsButton() const { return m_pbRebuildRetentions; }
    ObjectTransformer* tubeTransformer() const { return m_tubeTransformer; }
    bool isPickIdle() const { return m_pickIdle; }

public slots:
    void runCommand() override;
    void onApply() override;
    void onCancel() override;
    void onPreview() override;
    void processCompleted() override;
    void onChangeRing();
    void onEnableCommonTadsDirection();
    void onExportFramework();
    void onExportTolvaneVSX();
    void onRefineFrameWork();
    void onLabelChanges(QString text);
    void onRemoveLabel(bool checked);
    void onModelLabelChanges(QString text);
    void onRemoveModelLabel(bool checked);
    void onToggleTubes(bool on);
    void onPickTubePosition();
    void onPointPickedOnMesh(meshkernel::point p, int face, QString name);
    void onEditTube(bool checked);
    void onRemoveTubes();
    void exportImplementation(int mode);
    void exportImplementation();
    void exportCompleted();
    void onToggleExportArches(bool checked);
    void onToggleExportArchesSupports(bool checked);
    void onToggleExportCompacted(bool checked);
    void onHolesCompensationChanged(double value);
    void onToggleRetentions(bool on);
    void onRetentionChangeValue(double value);
    void onFrameToolsChanged(int index);

private:
    void createFasteners();
    void updateView();
    void connectUI();
    void disconnecUI();
    void cleanPreview();
    void setOverviewTexts();
    void restoreTreeAfterWork();
    // Busy page, frozen tree panel and a disabled 3D view, so that nothing in
    // the scene changes while a background job reads it; and back.
    void setBusy(bool busy, const QString& text);
    void endTubeEdit();
    void freeze_during_pick(bool freeze);
    void setInterfaceLocked(bool locked);
    void showProblems(const QString& title, const QStringList& problems);
    // Tells what an export wrote: every file and problem into the operations
    // log, the files written on the view (the problems in a box).
    void reportExport(const QStringList& written, const QStringList& problems, const QStringList& mended);
    void markModified();
    bool isCompactedExportRequested() const;
    QString frameworkName() const;

    ObjectTransformer* m_tubeTransformer = nullptr;
    bool m_pickIdle = true;
    QPointer<QTabWidget> m_tabWidget;
    QMap<QString, int> m_tabIndexes;
    int m_labelTabIndex = -1;
    int m_modelLabelTabIndex = -1;
    QPushButton* m_pbAddSculpture = nullptr;
    QLineEdit* m_leLabel = nullptr;
    QPushButton* m_pbRemoveLabel = nullptr;
    QLineEdit* m_leModelLabel = nullptr;
    QPushButton* m_pbRemoveModelLabel = nullptr;
    QCheckBox* m_cbEnableTubes = nullptr;
    QPushButton* m_pbAddTube = nullptr;
    QPushButton* m_pbRemoveTubes = nullptr;
    QPushButton* m_pbEditLeftTube = nullptr;
    QPushButton* m_pbEditRightTube = nullptr;
    QDoubleSpinBox* m_dsbAnalogHoleOffset = nullptr;
    QCheckBox* m_cbRetentions = nullptr;
    QDoubleSpinBox* m_dsbRetentionDiameter = nullptr;
    QDoubleSpinBox* m_dsbRetentionDepth = nullptr;
    QPushButton* m_pbRebuildRetentions = nullptr;

    QFutureWatcher<WorkerMakeFramework*>* m_buildWatcher = nullptr;
    QFutureWatcher<WorkerExporter*>* m_exportWatcher = nullptr;
    QStringList m_lastProblems;
    QStringList m_lastExported;
    QStringList m_lastMended;
    bool m_connected = false;
};
