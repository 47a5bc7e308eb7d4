// The TAD step's post-processing: the working arch rebuilt around the TADs in
// the background, the scheme switched between its two- and four-TAD variants,
// and the arch as it was kept hidden as the previous arch.
#include <QDoubleSpinBox>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include "Curve3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "TreeViewFrame.h"
#include "cmdtads.h"
#include "customopenglscene.h"
#include "jobteardown.h"
#include "mainwindow.h"
#include "tadsjobs.h"
#include "ui_mainwindow.h"
#include "wizard.h"

// Rebuilds the working arch around the placed screws in two halves joined by prepareWatcher. The
// first collects a separate mesh of the arch and the frames of the screws, fits the wizard's
// scheme to the number of screws and starts the job. The second, postProcessCompleted, swaps the
// result in and keeps the old arch hidden. A return of true means started, not finished:
// completedPostProcessing tells when the step is done, and it is not emitted if the update fails.
bool CmdTADS::applyPostProcessing()
{
    if (!scene || !wizard) {
        emit completedPostProcessing();
        return true;
    }
    if (scheme < 0) scheme = wizard->getWizardScheme();
    Object3D* arch = workingArchObject();
    auto* record = new tads::WorkerPrepare;
    record->arch = arch;
    if (arch && arch->getMesh()) record->base = new meshkernel::Mesh(arch->getMesh(), false, false);

    // Adds the frame of one slot's screw, its origin and its X and Y reference points, and reports
    // whether the slot had one.
    auto add = [&](int slot) {
        Object3D* screw = scene->getObjectByName(QStringLiteral("screw_%1").arg(slot));
        if (!screw || !screw->getMesh()) return false;
        const meshkernel::Mesh* m = screw->getMesh();
        record->screws.push_back({m->getXrefO(), m->getXrefX(), m->getXrefY()});
        return true;
    };
    if (wizard->isFrameWork()) {
        for (int i = 0; i < 6; ++i) add(i);
    } else {
        add(0);
        add(1);
        // The third screw decides between the variants. With it, scheme 3 becomes 7 and 44 becomes
        // 47; without it, a four-TAD scheme goes back, 7 to 3 and 47 to 44. A number outside the
        // ranges leaves -1 and the wizard unchanged.
        if (add(2)) {
            for (int i = 3; i < 6; ++i) add(i);
            int four = -1;
            if (scheme >= 2 && scheme <= 5) four = scheme + 4;
            if (scheme >= 43 && scheme <= 45) four = scheme + 3;
            if (four >= 0) wizard->setWizardSchemeSilently(four);
        } else if (wizard->schemeHaveFourTADS()) {
            int two = -1;
            if (scheme >= 6 && scheme <= 8) two = scheme - 4;
            if (scheme >= 46 && scheme <= 48) two = scheme - 3;
            if (two >= 0) wizard->setWizardSchemeSilently(two);
        }
    }
    if (wizard->haveManualTADS() && ui) {
        // A ring diameter of 8 gives a scale of 2, and a ring height of 3 an offset of 1; at
        // height 1 the offset is 0.
        record->ringScale = float(ui->dsbRingDiameter->value()) * 0.25f;
        record->holerOffset = (float(ui->dsbCustomRingHeight->value()) - 1.0f) * 0.5f;
    }

    if (mainWindow) mainWindow->showWaiter(true, tr("Update arch model"), true, false);
    if (treeView) treeView->freeze();
    prepareWatcher = new QFutureWatcher<tads::WorkerPrepare*>(this);
    connect(prepareWatcher, &QFutureWatcher<tads::WorkerPrepare*>::finished, this, &CmdTADS::postProcessCompleted);
    prepareWatcher->setFuture(QtConcurrent::run(tads::workerPrepare, record));
    scene->update();
    return true;
}

void CmdTADS::postProcessCompleted()
{
    if (!prepareWatcher) return;
    tads::WorkerPrepare* record = takeJob(prepareWatcher, nullptr);
    if (mainWindow) mainWindow->showWaiter(false, QString(), true, false);

    // The mesh is detached before the record is deleted. From here this method owns it, and either
    // deletes it on failure or passes it to the scene.
    meshkernel::Mesh* result = record ? record->result : nullptr;
    if (record) record->result = nullptr;
    const QString problem = record ? record->problem : QString();
    delete record;

    Object3D* arch = workingArchObject();
    if (!result || !arch || !scene || !wizard) {
        delete result;
        // The arch stays as it was and the step stays current, usable again.
        warningMessage(tr("Update arch model"),
                       tr("The arch model could not be updated around the TADs:\n%1")
                           .arg(problem.isEmpty() ? tr("the working arch is missing.") : problem));
        initialize();
        return;
    }
    // The order matters: the older previous arch goes first, the current one then takes its name,
    // and only after that is the working arch's name free for the new mesh.
    scene->removeObject(previousArch(), false);
    arch->setName(previousArchName());
    arch->setVisible(false);
    if (Object3D* updated = scene->setObject(result, wizard->getWorkingArchName(), false, false))
        updated->setUniformColor(QColor(230, 230, 230));
    for (const char* name : {"upper_undercut", "lower_undercut", "upper_refined", "lower_refined"})
        scene->removeObject(scene->getObjectByName(QLatin1String(name)), false);
    // Only slots with a custom ring lose their arm; the shell's name carries slot and scheme, as
    // in "arm_def1_40".
    for (int slot = 0; slot < 6; ++slot)
        if (scene->getObjectByName(QStringLiteral("custom_ring_%1").arg(slot))) {
            scene->removeCurve(scene->getCurveByName(QStringLiteral("arm_%1").arg(slot)), false);
            scene->removeObject(scene->getObjectByName(QStringLiteral("arm_def%1_%2").arg(slot).arg(scheme)), false);
        }
    if (treeView) treeView->updateTree(true, false);
    markModified();
    emit completedPostProcessing();
}
