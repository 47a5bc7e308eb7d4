// The transfer-bite step of the indirect-bonding scheme: on one arch at a time
// the user edits (or defines anew) the bite's centre curve, sets the offset of
// the bracket holes and finalizes: on the thread pool, behind the busy page, the
// arch with its undercuts blocked is carved out of the bite solid and a hole is
// opened at every tooth that carries a bracket. The finished bite is exported
// as a binary STL or PLY file, written on the pool behind the busy page.
//
// Scene: "bite_def_upper"/"bite_def_lower" (the definition points),
// "bite_upper"/"bite_lower" (the solid the curve tool builds), "upper_undercut"/
// "lower_undercut" (the blocked arch), the "cut_" shells with their
// "bracketUsed_" markers, and the result "transfer_bite_upper"/"transfer_bite_lower".
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "Mesh.h"
#include "Vec.h"
#include "command.h"

class Object3D;
class scCurve;
struct WorkerMakeTransferBite;
template <typename T>
class QFutureWatcher;

// The export of a transfer bite on the thread pool: a copy of the bite, owned
// by the record, written to the path the user chose.
struct WorkerWriteBite {
    QString path;
    std::unique_ptr<meshkernel::Mesh> bite;
    bool written = false;
    QString error;  // the system's reason when the write failed
    QString mended;  // the line of a bite mended before it was written
};
WorkerWriteBite* workerWriteBite(WorkerWriteBite* record);

class CmdTransferBite : public Command {
    Q_OBJECT
public:
    CmdTransferBite(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                    int selectionFilter, MainWindow* mainWindow);
    ~CmdTransferBite() override;

    void initialize() override;
    bool isCompleted() override;
    bool isDefined() override;
    void cleanResults() override;
    void leave() override;
    bool applyPostProcessing() override;

    void connectUI();
    void disconnecUI();
    void initEditor(const QString& name, std::vector<meshkernel::point>& points, const QString& previewName, float);
    void deleteEditor();
    // The grown cutters (distalizer::getOffsettedCut) of the teeth of one arch that carry a bracket.
    std::vector<meshkernel::Mesh*> cuttersOf(bool upper, float offset) const;
    void updateViewOnChangeArch();
    void updateTables();
    // Builds the transfer bites of the arches asked for on the calling thread.
    void makePreviewModels(bool upper, bool lower);

    // ---- state, read by the tests ----
    bool isUpperWorking() const { return m_upper; }
    scCurve* getEditor() const { return m_editor; }
    bool isBuilding() const { return m_build != nullptr; }
    bool isExporting() const { return m_export != nullptr; }
    float holeOffset() const { return m_holeOffset; }

public slots:
    void runCommand() override;
    void onApply() override;
    void onMakePreview();
    void processCompleted() override;
    void onChangeArch();
    void onEditTransferBite(bool checked);
    void onResetTransferBite();
    void onExportTransferBite();
    void exportTransferBiteCompleted();
    void onSculptTransferBite() {}
    void onChangeHoleOffset(double value);

signals:
    // A build is over (a bite was made or the reasons were shown).
    void transferBiteBuilt(bool built);
    // An export is over: the file was written, or the user was told it was not.
    void transferBiteExported(bool written);

private:
    QString word() const { return m_upper ? QStringLiteral("upper") : QStringLiteral("lower"); }
    void setDefinitionButtons();
    void resetEditButton();

    bool m_archPresent[2] = {false, false};
    Object3D* m_upperArch = nullptr;  // borrowed
    Object3D* m_lowerArch = nullptr;  // borrowed
    bool m_upper = false;
    scCurve* m_editor = nullptr;  // owned
    float m_holeOffset = 0.03f;
    QList<QMetaObject::Connection> m_connections;
    QMetaObject::Connection m_editorConnection;
    QFutureWatcher<WorkerMakeTransferBite*>* m_build = nullptr;
    QFutureWatcher<WorkerWriteBite*>* m_export = nullptr;
};
