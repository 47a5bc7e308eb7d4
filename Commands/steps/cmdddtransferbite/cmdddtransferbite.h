// The last step of the digital distalizer: each side's raw bite block becomes a
// finished transfer bite, cut against the undercut-free upper arch with pockets
// where the molar's cut volumes lie (enlarged by the hole offset). The bite
// outlines can be edited or reset, the retention holes chosen, the bands of the
// banded types sculpted, and the final models exported as separate STL/PLY files
// or as one glTF/GLB scene with production metadata.
//
// The bites and the export are built on the global pool behind the busy page;
// their completion slots place the results and write the files on the GUI thread.
// The design lives in scene entities ("bite_def_upp_*", "bite_upp_*",
// "transfer_bite_upp_*", the markers "DD_antHole" and "DD_postHole").
#pragma once

#include <QString>
#include <QStringList>

#include "command.h"
#include "distalizerexport.h"

class scCurve;
struct WorkerMakeDigitalDistalizerTransferBite;
template <typename T>
class QFutureWatcher;

class CmdDDTransferBite : public Command {
    Q_OBJECT
public:
    CmdDDTransferBite(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                      int selectionFilter, MainWindow* mainWindow);
    ~CmdDDTransferBite() override;

    bool isCompleted() override;
    bool isDefined() override;
    void initialize() override;
    void leave() override;
    void cleanResults() override;

    // Enlarged copies (owned by the caller) of the cut volumes of the molars of the
    // asked sides: shells containing "cut_" whose name ends in "26" (left) or "16" (right).
    std::vector<meshkernel::Mesh*> offsettedCuts(bool left, bool right);
    // The synchronous rebuild of the asked sides' transfer bites (tests and tools).
    void makePreviewModels(bool left, bool right);

    // ---- what the step holds (read by tests) ----
    int getDistalizerType() const { return distalizerType; }
    bool hasBands() const { return haveBands; }
    bool isLeftSideAvailable() const { return leftSideAvailable; }
    // Per side the segmented teeth make available and that lacks a part the
    // export writes, a line naming the side and what it lacks; empty when
    // every such side is whole (a side without its teeth is not expected).
    QStringList unfinishedSides();
    bool isRightSideAvailable() const { return rightSideAvailable; }
    float getHoleOffset() const { return holeOffset; }
    scCurve* getTransferBiteEditor() const { return transferBiteEditor; }
    bool isBusy() const { return biteWatcher || exportWatcher; }
    // The files the last export wrote, and those that failed.
    QStringList lastWrittenFiles() const { return writtenFiles; }
    QStringList lastFailedFiles() const { return failedFiles; }

signals:
    // After the finished transfer bites are placed, and after an export ended.
    void transferBitesPlaced();
    void exportFinished(bool written);

public slots:
    void runCommand() override;
    void onApply() override;
    void onMakePreview();
    void processCompleted() override;
    void processDDCompleted();
    void onChangeHoleOffset(double value);
    void onEditLeftTransferBite(bool checked);
    void onEditRightTransferBite(bool checked);
    void onResetRightTransferBite();
    void onResetLeftTransferBite();
    void onExportResults();
    void onExportWebGL();
    void onSculptResults();
    void onToggleAnteriorHole(bool on);
    void onTogglePosteriorHole(bool on);

private:
    void connectUI();
    void disconnecUI();
    void discoverTeeth();
    void initTransferBiteEditor(bool left);
    void deleteTransferBiteEditor();
    void cleanFinalized();
    void updateViewOnChangeArch(bool noBands);
    void placeTransferBite(WorkerMakeDigitalDistalizerTransferBite* record, bool left);
    void rebuildTransferBite(bool left);
    void styleDistalizerPart(const QString& name);
    void editTransferBite(bool left, bool checked);
    void resetTransferBite(bool left);
    void toggleHole(const QString& marker, bool on);
    void refreshTree();
    void enterBusy(const QString& text);
    void leaveBusy();
    void exportInternal(EXPORT_MODE mode);
    bool writeFinalParts(const QString& path, WorkerDigitalDistalizerExporter* record);
    bool writeFinalGltf(const QString& path, WorkerDigitalDistalizerExporter* record);

    QString leftAnteriorTooth, rightAnteriorTooth;
    QString leftMolarTooth, rightMolarTooth;
    int distalizerType = 0;
    bool leftSideAvailable = false;
    bool rightSideAvailable = false;
    int editorSide = 0;
    scCurve* transferBiteEditor = nullptr;
    float holeOffset = 0.0f;
    bool haveBands = false;
    bool opaqueParts = false;
    bool anteriorHole = false;
    bool posteriorHole = false;
    QFutureWatcher<WorkerMakeDigitalDistalizerTransferBite*>* biteWatcher = nullptr;
    QFutureWatcher<WorkerDigitalDistalizerExporter*>* exportWatcher = nullptr;
    QStringList writtenFiles, failedFiles;
};
