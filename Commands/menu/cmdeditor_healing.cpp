// The model editor's healing runs: healing, automatic healing (which then
// applies the editor) and boundary smoothing, each in one background job on a copy
// of the edited mesh, reported on the view when it completes.
#include <QFutureWatcher>
#include <QPushButton>
#include <QStackedWidget>
#include <QtConcurrent/QtConcurrentRun>

#include "Mesh.h"
#include "Object3D.h"
#include "cmdeditor.h"
#include "customopenglscene.h"
#include "editorworkers.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"
#include "undoredoObject3D.h"

void CmdEditor::onToolClean()
{
    if (!m_workObject || m_tool != ToolNone) return;
    m_tool = ToolHealing;
    pushUndo(QStringLiteral("Healing"));
    startlongRun(ToolHealing);
}

void CmdEditor::onToolAutomaticClean()
{
    if (!m_workObject || m_tool != ToolNone) return;
    m_tool = ToolAutomaticHealing;
    pushUndo(QStringLiteral("Automatic Healing"));
    startlongRun(ToolAutomaticHealing);
}

void CmdEditor::onToolSmoothBoundaries()
{
    if (!m_workObject || m_tool != ToolNone) return;
    m_tool = ToolSmoothBoundaries;
    pushUndo(QStringLiteral("Smooth boundaries"));
    startlongRun(ToolSmoothBoundaries);
}

void CmdEditor::startlongRun(int type)
{
    if (!m_workObject || !m_workObject->getMesh()) return;
    auto* record = new WorkerEditorDataDef;
    record->object = m_workObject;
    // The run works on a copy: the scene keeps drawing and reading the model.
    record->mesh = new meshkernel::Mesh(m_workObject->getMesh(), false, false);
    record->modelKind = m_modelKind;
    record->type = type;

    auto* watcher = new HealingWatcher(this);
    m_jobs << watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, &CmdEditor::processCompleted);
    ++m_runningJobs;

    m_tool = type;
    QString text;
    WorkerEditorDataDef* (*run)(WorkerEditorDataDef*) = workerEditorHealing;
    switch (type) {
    case ToolAutomaticHealing: text = tr("Automatic healing\nof model"); break;
    case ToolSmoothBoundaries:
        text = tr("Smooth boundaries\nof model");
        run = workerEditorSmoothBoundaries;
        break;
    default: text = tr("Healing\nof model"); break;
    }
    if (mainWindow) mainWindow->showWaiter(true, text, true, true);
    watcher->setFuture(QtConcurrent::run(run, record));
}

void CmdEditor::processCompleted()
{
    auto* watcher = dynamic_cast<HealingWatcher*>(sender());
    if (!ownsJob(watcher)) return;
    m_jobs.removeAll(watcher);
    disconnect(watcher, nullptr, this, nullptr);
    --m_runningJobs;
    WorkerEditorDataDef* record = watcher->result();
    watcher->deleteLater();
    if (!record) return;

    const int type = record->type;
    if (record->object == m_workObject && m_workObject && record->mesh) {
        // The healed copy replaces the model's mesh.
        m_workObject->forceMeshUpdate(true, record->mesh, true);
        record->mesh = nullptr;
        m_workMesh = m_workObject->getMesh();
        if (type == ToolHealing || type == ToolAutomaticHealing) {
            if (scene) scene->showMessage(healingReport(record->removedFaces, record->removedVertices));
            // A run that changed nothing leaves no step to undo.
            if (record->removedFaces == 0 && record->removedVertices == 0 && undoRedo)
                undoRedo->forgetLastChange(true);
        }
    }
    delete record->mesh;
    delete record;

    if (m_runningJobs == 0) {
        if (mainWindow) mainWindow->showWaiter(false, QString(), true, true);
        ui->sWEditorToolsUI->setCurrentIndex(Ui_PageEditor::EditorToolsPage);
        ui->frEditorExit->show();
        ui->frUndoRedo->show();
        m_tool = ToolNone;
        if (type == ToolAutomaticHealing) onApply();
    }
    repaint();
}
