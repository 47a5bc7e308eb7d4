// The Melvo editor step: the user draws the upper and the lower boundary of the
// appliance on the internal models with the curve-on-mesh tool; from the two
// closed curves the step makes the template band, which the shape editor
// reshapes point by point; leaving the step builds the appliance "melvo" from
// the template and the two internal models in the background. The page also
// writes the internal models to files.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include "command.h"

class scCurveOnMesh;
class scMelvoEditor;
struct WorkerMakeMelvo;
struct WorkerModelFiles;
template <typename T>
class QFutureWatcher;

class CmdMelvoEditor : public Command {
    Q_OBJECT
public:
    CmdMelvoEditor(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                   int selectionFilter, MainWindow* mainWindow);
    ~CmdMelvoEditor() override;

    bool isCompleted() override;
    bool isDefined() override;
    void initialize() override;
    void leave() override;
    void cleanResults() override;
    bool applyPostProcessing() override;

    QString templateName() const { return m_templateName; }
    scCurveOnMesh* curveEditor() const { return m_curveEditor; }
    scMelvoEditor* templateEditor() const { return m_templateEditor; }
    bool isBuilding() const { return m_watcher != nullptr; }
    // True while the internal models chosen for export are being written.
    bool isExporting() const { return m_exportWatcher != nullptr; }
    int subStep() const { return m_subStep; }

public slots:
    void runCommand() override;
    void onApply() override;
    void onCancel() override;
    void onDefineCurveUpper();
    void onDefineCurveLower();
    void onToggleCurveTools(int count);
    void onRedefineMelvo();
    void updateUndoBotton(bool enabled);
    void updateRedoBotton(bool enabled);
    // Asks for the file and writes the internal models on the pool, behind the
    // busy page ("<name>_upper", "<name>_lower").
    void onExportUnloadedModels();
    void postProcessCompleted();
    void onApplyPostProcess();

signals:
    // The export has ended (true: every file was written).
    void exportFinished(bool ok);

private:
    void connectUI();
    void disconnecUI();
    void setUIforStep(int step);
    void initCurveEditor(bool upper);
    void deleteCurveEditor();
    void updateSideSurface();
    void initMelvoEditor();
    void deleteMelvoEditor();
    // Makes the template from the two closed boundary curves when there is
    // none; says why when the curves give none.
    void makeTemplate();
    bool haveInternalModels() const;
    void markModified();
    // The usage tip of the sub-step and of what is drawn so far.
    void showTip();
    // A boundary left open says how to close it.
    void checkBoundariesClosed();
    // The warning, unless the same one was shown for the boundaries it is about
    // as they are now (the buttons run the checks again at every toggle).
    void warnOnce(const QString& text, const QString& state);
    // The state of the boundary curves with these name suffixes, for warnOnce.
    QString boundariesState(const QStringList& suffixes) const;

    QString m_templateName = QStringLiteral("melvo_template");
    scCurveOnMesh* m_curveEditor = nullptr;
    scMelvoEditor* m_templateEditor = nullptr;
    bool m_upperCurve = true;
    QFutureWatcher<WorkerMakeMelvo*>* m_watcher = nullptr;
    QFutureWatcher<WorkerModelFiles*>* m_exportWatcher = nullptr;
    bool m_connected = false;
    int m_subStep = 0;
    QSet<QString> m_warned;  // each warning with the boundaries' state it was shown for
};
