// Exports of the framework step: the printable structure with optional arch
// models, the preview-service file, and the export options of the page.
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPushButton>
#include <QThreadPool>
#include <QtConcurrent>
#include <algorithm>
#include <memory>

#include <easylogging++.h>

#include "Frames.h"
#include "HoleFiller.h"
#include "Mesh.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "QuarnelTadsConstructor.h"
#include "TreeViewFrame.h"
#include "casedialogs.h"
#include "cmdmakeorthoframe.h"
#include "customopenglscene.h"
#include "jobteardown.h"
#include "mainwindow.h"
#include "modalseam.h"
#include "os_application.h"
#include "preferences.h"
#include "ui_mainwindow.h"
#include "wizard.h"
#include "exporter/workerexporter.h"
#include "commandkit.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

using cmdkit::kOpenArchLoop;

}  // namespace

void CmdMakeOrthoFrame::onExportFramework() { exportImplementation(0); }

void CmdMakeOrthoFrame::onExportTolvaneVSX() { exportImplementation(1); }

void CmdMakeOrthoFrame::exportImplementation() { exportImplementation(0); }

// Both export buttons end up here: mode 0 writes the structure as STL or PLY, mode 1 the
// preview-service file. The method asks for the path and options on the GUI side, fills a record
// and hands it to the thread pool; the files themselves are written in exportCompleted. Any other
// mode, a running job or a missing framework makes it return without doing anything.
void CmdMakeOrthoFrame::exportImplementation(int mode)
{
    if ((mode != 0 && mode != 1) || m_exportWatcher || m_buildWatcher) return;
    // The refined framework is preferred, so sculpture work ends up in the export; the plain one
    // is the fallback.
    Object3D* framework = scene->getObjectByName(QStringLiteral("frameWork_refined"));
    if (!framework) framework = scene->getObjectByName(QStringLiteral("frameWork"));
    if (!framework) return;
    Object3D* supports = scene->getObjectByName(QStringLiteral("supports"));
    QString patient, caseId, colour;
    const QFileInfo document(mainWindow ? mainWindow->getDocumentName() : QStringLiteral("Untitled"));
    // baseName stops at the first dot, so a document "/work/case.v2.dat" proposes "/work/case".
    const QString proposed = document.absolutePath() + QLatin1Char('/') + document.baseName();
    QString path, busyText;
    if (mode == 1) {
        TolvaneDialog dialog(mainWindow);
        // Cancelling here leaves the step untouched, since nothing has been marked busy or removed
        // from the scene yet.
        if (modal::exec(dialog) != QDialog::Accepted) return;
        patient = dialog.getPatientName();
        caseId = dialog.getCaseID();
        colour = dialog.getColor();
        path = OS_application::getSaveFileName(mainWindow, tr("Export model"), proposed,
                                               tr("VSX files (*.vsx)"));
        // The preview service reads only its own file: a name changed in the
        // dialog keeps the suffix that makes it one.
        if (!path.isEmpty() && !path.contains(QStringLiteral(".vsx"))) path += QStringLiteral(".vsx");
        busyText = tr("Export VSX file");
    } else {
        path = OS_application::getSaveFileName(mainWindow, tr("Export model"), proposed,
                                               tr("STL files (*.stl);;PLY Files (*.ply)"));
        // The label says what is written: the framework alone, or with the models.
        const bool models = ui->cbExportArches->isChecked() || ui->cbExportArchesSupports->isChecked();
        busyText = models ? tr("Export models") : tr("Export framework");
    }
    // An empty path means that the save dialog was cancelled. This is the last exit before the
    // page goes busy; from here on the method must reach the launch, because exportCompleted is
    // what releases the page.
    if (path.isEmpty()) return;
    setBusy(true, busyText);
    // These pieces belong to the previous export; exportCompleted puts new ones in if this run
    // finds any.
    scene->removeObject(scene->getObjectByName(QStringLiteral("loose_pieces")));

    endTubeEdit();
    // Testing one pointer covers all the tube controls, because the tab widget creates them
    // together and clears them together.
    if (m_pbEditLeftTube) {
        // Blocked so that resetting the buttons raises no signals of their own while the export is
        // being prepared.
        const QSignalBlocker b1(m_pbEditLeftTube), b2(m_pbEditRightTube);
        m_pbEditLeftTube->setEnabled(scene->getObjectByName(QStringLiteral("tube_left")) != nullptr);
        m_pbEditRightTube->setEnabled(scene->getObjectByName(QStringLiteral("tube_right")) != nullptr);
        m_pbEditLeftTube->setChecked(false);
        m_pbEditRightTube->setChecked(false);
        m_pbRemoveTubes->setEnabled(m_pbEditLeftTube->isEnabled() || m_pbEditRightTube->isEnabled());
    }

    // The record is deleted in exportCompleted, along with the three meshes the run leaves in it.
    auto* w = new WorkerExporter;
    w->scene = scene;
    w->framework = framework;
    w->supports = supports;
    w->outputPath = path;
    w->patientName = patient;
    w->caseId = caseId;
    w->colour = colour;
    w->scheme = wizard->getWizardScheme();
    w->analogHoles = ui->cbExportArches->isChecked();
    w->archSupports = ui->cbExportArchesSupports->isChecked();
    // The preview-service file includes the arches whatever the two check boxes say.
    w->exportArches = mode == 1 || w->analogHoles || w->archSupports;
    // The spin box has the first say, then the stored preference, and 0.1 when neither is there.
    w->holeCompensation = m_dsbAnalogHoleOffset ? float(m_dsbAnalogHoleOffset->value())
                                                : (prefs ? prefs->getAnalogHoleCompensation() : 0.1f);
    w->upperWorkingArch = wizard->isUpperWorkingArch();
    w->tubes = m_cbEnableTubes && m_cbEnableTubes->isChecked();
    w->modelTag = prefs ? prefs->addModelTag() : true;
    w->compacted = ui->cbExportCompacted->isChecked();
    w->barRadius = wizard->getBarRadius();
    w->buildBases = false;
    // The bases matter only when arches are exported. Without a working arch mesh the flag stays
    // false and no question is asked.
    if (w->exportArches)
        if (Object3D* arch = scene->getObjectByName(wizard->getWorkingArchName()); arch && arch->getMesh()) {
            // The hole filler gets a copy of its own, so examining the arch leaves the mesh shown
            // in the scene as it is. The copy is dropped at the end of this block.
            std::unique_ptr<Mesh> copy(new Mesh(arch->getMesh(), false, false));
            meshkernel::HoleFiller holes(copy.get());
            // A first loop below the kOpenArchLoop limit lets the bases be built without asking.
            // At the limit or above it the arch counts as open and the user decides.
            if (holes.getHoleSize(0) < kOpenArchLoop)
                w->buildBases = true;
            else
                w->buildBases = confirmAction(tr("The arch model is open!"),
                                              tr("Would you like to close the arch models by building the bases?"));
        }

    m_exportWatcher = new QFutureWatcher<WorkerExporter*>();
    // Connected before the future is set, so that even a very short run is followed by
    // exportCompleted.
    connect(m_exportWatcher, &QFutureWatcher<WorkerExporter*>::finished, this, &CmdMakeOrthoFrame::exportCompleted);
    m_exportWatcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), exporter, w));
    scene->update();
}

// Second half of the export: takes the record back, writes the files, shows loose pieces, frees
// the meshes and reports. A null record skips all of that, but the page is still released and the
// three lists of the last run are still replaced.
void CmdMakeOrthoFrame::exportCompleted()
{
    if (!m_exportWatcher) return;
    WorkerExporter* w = takeJob(m_exportWatcher, this);
    QStringList problems;
    QStringList written;
    QStringList mended;
    if (w) {
        QStringList wanted;
        // The suffix added in exportImplementation tells the two kinds of export apart here, as
        // the record does not carry the mode.
        if (!w->outputPath.contains(QStringLiteral(".vsx"))) {
            const std::pair<const Mesh*, QString> files[3] = {{w->structure, w->structurePath},
                                                              {w->workingArch, w->workingArchPath},
                                                              {w->opposingArchMesh, w->opposingArchPath}};
            // Only files whose mesh was made are expected, so an export of the framework alone
            // does not count the arch files.
            for (const auto& [mesh, file] : files)
                if (mesh) wanted << file;
            writeExporterResults(w);
        } else {
            // The structure the run made is not part of the preview-service
            // file: only what happens to the file itself is reported.
            w->problems.clear();
            wanted << w->outputPath;
            workervsx(w);
        }
        // Read after the writing, so that problems recorded by the writers are included. They also
        // decide below which of the expected files count as written: a problem text containing a
        // file's full path strikes that file off.
        problems = w->problems;
        mended = w->mended;
        // The pieces of the structure that belong to no part of the design,
        // shown where they are.
        if (w->unnamedPieces && !w->unnamedPieces->faces.empty()) {
            Mesh* pieces = w->unnamedPieces;
            // The pointer is taken out of the record before the mesh goes to the scene, so that
            // the two do not both hold it.
            w->unnamedPieces = nullptr;
            pieces->need_normals(true);
            if (Object3D* shown = scene->setObject(pieces, QStringLiteral("loose_pieces"), false, false)) {
                shown->setUniformColor(QColor(Qt::red));
                // The red pieces are only a hint on the screen and stay out of the saved document.
                shown->setSavedInDocument(false);
            }
        }
        // A file is written when no problem names it.
        for (const QString& file : wanted)
            if (std::none_of(problems.begin(), problems.end(),
                             [&file](const QString& problem) { return problem.contains(file); }))
                written << file;
        // The meshes are freed one by one before the record that points to them.
        delete w->structure;
        delete w->workingArch;
        delete w->opposingArchMesh;
        delete w;
    }
    // Outside the block above, so that the page is released even when the run brought back no
    // record.
    setBusy(false, QString());
    restoreTreeAfterWork();
    scene->update();
    m_lastProblems = problems;
    m_lastExported = written;
    // Only a file that was written was mended.
    m_lastMended.clear();
    // A mended line starts with the bare file name and a colon. "case.stl: ..." is kept when
    // "/work/case.stl" is among the written files and dropped otherwise.
    for (const QString& line : mended)
        if (std::any_of(written.begin(), written.end(),
                        [&line](const QString& file) { return line.startsWith(QFileInfo(file).fileName() + ':'); }))
            m_lastMended << line;
    reportExport(written, problems, m_lastMended);
}

// Everything goes to the log, but the success message appears only when at least one file was
// written and there was no problem. A partly failed export shows its problems instead, and the
// mended lines are then told separately.
void CmdMakeOrthoFrame::reportExport(const QStringList& written, const QStringList& problems,
                                     const QStringList& mended)
{
    for (const QString& file : written) LOG(INFO) << "Exported file " << file.toStdString();
    for (const QString& problem : problems) LOG(ERROR) << "Export: " << problem.toStdString();
    if (!written.isEmpty() && problems.isEmpty()) {
        QStringList names;
        for (const QString& file : written) names << QFileInfo(file).fileName();
        QString message = tr("Exported files:\n%1").arg(names.join(QLatin1Char('\n')));
        // The message is handed over before it is shown, so that the mended lines can become part
        // of it.
        tellMended(mended, &message);
        scene->showMessage(message, false, true, false);
    } else {
        tellMended(mended);
    }
    if (!problems.isEmpty()) showProblems(tr("The export is not complete"), problems);
}

// The two arch options exclude each other: switching one on switches the other off. Since both
// handlers act on the other box only when checked, the change they cause does not bounce back.
void CmdMakeOrthoFrame::onToggleExportArches(bool checked)
{
    if (checked) ui->cbExportArchesSupports->setChecked(false);
    // With manually placed TADs there are no analogs to swap in, so only the check boxes change.
    if (wizard->haveManualTADS()) return;
    if (treeView) {
        // The tree row follows the objects named "analog_" while analogs are shown; the empty
        // strings end that.
        if (checked)
            treeView->useAlternativeTADS(tr("The opacity of the analogs shown in the TADs' place"),
                                         QStringLiteral("analog_"));
        else
            treeView->useAlternativeTADS(QString(), QString());
    }
    // Screws and analogs occupy the same place, so the screws are hidden exactly while the analogs
    // are on.
    for (int i = 0; i <= 5; ++i)
        if (Object3D* s = scene->getObjectByName(QStringLiteral("screw_%1").arg(i))) s->setVisible(!checked);
    toggleAnalogs(checked);
    scene->update();
}

void CmdMakeOrthoFrame::onToggleExportArchesSupports(bool checked)
{
    if (checked) ui->cbExportArches->setChecked(false);
}

// Old analogs are removed first in either case, so calling this twice with true does not double
// them.
void CmdMakeOrthoFrame::toggleAnalogs(bool on)
{
    for (int i = 0; i <= 5; ++i) scene->removeObject(scene->getObjectByName(QStringLiteral("analog_%1").arg(i)));
    if (on)
        for (int i = 0; i <= 5; ++i) {
            Object3D* screw = scene->getObjectByName(QStringLiteral("screw_%1").arg(i));
            // A TAD number that is not in use, or has no mesh to take the position from, gets no
            // analog.
            if (!screw || !screw->getMesh()) continue;
            Mesh* analog = QuarnelTadsConstructor::Analog();
            if (!analog) continue;
            const Mesh* m = screw->getMesh();
            // Carries the analog from the standard frame, X and Y at the origin, onto the screw's
            // own origin, X and Y, so that it stands exactly in the screw's place.
            meshkernel::apply_xform(analog,
                                    meshkernel::WCStoWCS(point(0, 0, 0), point(1, 0, 0), point(0, 1, 0), m->getXrefO(),
                                                         m->getXrefX(), m->getXrefY()),
                                    true, true);
            if (Object3D* o = scene->setObject(analog, QStringLiteral("analog_%1").arg(i), false, false)) {
                o->setUniformColor(QColor(255, 191, 0));
                o->setOpacity(0.5f);
                // Analogs are rebuilt from the screws whenever needed, so they are not stored with
                // the document.
                o->setSavedInDocument(false);
            }
        }
    scene->update();
    if (treeView) treeView->setOpacity(SUPPORTS, on ? 50 : 100, false);
}

// Compacting changes what the framework is built from, as makeFrameworkRecord leaves the bars out
// for it. The existing framework is therefore dropped and built anew in both directions, after a
// confirmation.
void CmdMakeOrthoFrame::onToggleExportCompacted(bool checked)
{
    const QString info =
        checked ? tr("The structure can be compacted!\n\nWould you like to export the structure by compacting its "
                     "components?\n\nThe left and right parts will be conveniently arranged to reduce the print "
                     "volume.\n\nAny changes previously made to the framework will be deleted.")
                : tr("The structure is ready to be exported as compacted.\n\nAre you sure you want to deactivate "
                     "this mode?\n\nAny changes previously made to the framework will be deleted.");
    if (!confirmAction(tr("Spaces reduction"), info)) {
        // When the user declines, the box goes back to its former state; without the blocker that
        // change would ask the question again.
        const QSignalBlocker block(ui->cbExportCompacted);
        ui->cbExportCompacted->setChecked(!checked);
        return;
    }
    cleanPreview();
    buildFrameWork();
}

// Kept as a preference as well, which exportImplementation falls back on when the spin box does
// not exist.
void CmdMakeOrthoFrame::onHolesCompensationChanged(double value)
{
    if (prefs) prefs->setAnalogHoleCompensation(float(value));
}
