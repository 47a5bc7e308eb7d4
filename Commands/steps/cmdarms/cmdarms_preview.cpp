// The arms step: the framework preview built in the background.
#include <QListWidget>
#include <QPushButton>

#include "Mesh.h"
#include "Object3D.h"
#include "TreeViewFrame.h"
#include "cmdarms.h"
#include "customopenglscene.h"
#include "frameworkjob.h"
#include "frameworkrecord.h"
#include "mainwindow.h"
#include "preferences.h"
#include "ui_mainwindow.h"
#include "wizard.h"
#include "commandkit.h"

namespace {

using cmdkit::latin;

}  // namespace

void CmdArms::cleanPreview()
{
    // Without a scene there is nothing to clear, and a missing tree or wizard skips just the
    // fading below. Both solids are looked up by name, so the call does no harm when one or both
    // are absent.
    if (!scene) return;
    for (const char* name : {"frameWork_preview", "supports_preview"})
        if (Object3D* o = scene->getObjectByName(latin(name))) scene->removeObject(o, false);
    if (treeView && wizard) {
        // The arch being worked on becomes half transparent at 50 and the opposite one disappears
        // at 0; previewCompleted later sets them from the preferences.
        const bool upper = wizard->isUpperWorkingArch();
        treeView->setOpacity(UPPER_ARCH, upper ? 50 : 0, true);
        treeView->setOpacity(LOWER_ARCH, upper ? 0 : 50, true);
    }
}

void CmdArms::onPreview()
{
    if (!scene || !wizard) return;
    deleteEditor();
    deleteTransformer();
    {
        // Blocking the list's signals keeps clearSelection from running selection handlers while
        // the current arm is being reset.
        const QSignalBlocker block(ui->lwAdditionalsArms);
        ui->lwAdditionalsArms->clearSelection();
    }
    updateAddArmsUI(false);
    updateUI();
    currentArm = -1;
    currentAdditionalArm = -1;
    currentAdditionalItem = nullptr;
    cleanPreview();

    if (mainWindow) mainWindow->showWaiter(true, tr("FrameWork creation"), true, false);
    if (treeView) treeView->freeze();
    // The source is built from dereferenced wizard and scene pointers, which is why the method
    // returns early when either is null.
    const frameworkrecord::Source source{*this, *wizard, *scene, prefs};
    WorkerMakeFramework* record = frameworkrecord::armsRecord(source);
    // The builder is picked from the scheme stored in the record, so the record has to exist
    // before the job starts.
    auto* watcher = frameworkjob::start(frameworkrecord::armsBuilder(record->scheme), record);
    connect(watcher, &QFutureWatcherBase::finished, this, &CmdArms::previewCompleted);
    scene->update();
}

void CmdArms::previewCompleted()
{
    WorkerMakeFramework* record = frameworkjob::take(sender());
    if (!record) return;
    meshkernel::Mesh* frame = record->frameWork;
    meshkernel::Mesh* supports = record->supports;
    // From here the two meshes are handled apart from the record: each goes to the scene or is
    // deleted below, and deleting the record cannot reach them.
    record->frameWork = record->supports = nullptr;
    // The text is taken now because the record is deleted before the warnings at the end need it.
    const QString problems = frameworkjob::problemsText(*record);
    // A frame without faces counts as a failed build, and then the supports are discarded too,
    // even if they have faces.
    const bool built = frame && !frame->faces.empty();
    if (built) {
        if (Object3D* old = scene->getObjectByName(latin("frameWork_preview"))) scene->removeObject(old, false);
        if (Object3D* o = scene->setObject(frame, latin("frameWork_preview"), false, false)) {
            o->setUniformColor(QColor(202, 53, 83));
            o->setCreaseShaded(true, 0.5235f);
            o->setSavedInDocument(false);
        }
        // The old supports go even when the new build has none, otherwise they would stay beside a
        // frame they do not belong to.
        if (Object3D* old = scene->getObjectByName(latin("supports_preview"))) scene->removeObject(old, false);
        if (supports && !supports->faces.empty()) {
            if (Object3D* o = scene->setObject(supports, latin("supports_preview"), true, false)) {
                o->setUniformColor(QColor(100, 100, 100));
                o->setCreaseShaded(true, 0.5235f);
                o->setSavedInDocument(false);
            }
        } else {
            delete supports;
        }
        markModified();
    } else {
        delete frame;
        delete supports;
    }
    if (wizard->schemeHaveTADS()) removeReferenceRings();
    scene->update();
    delete record;
    if (mainWindow) mainWindow->showWaiter(false, QString(), true, false);
    if (treeView) {
        const bool tads = wizard->schemeHaveTADS();
        const bool upper = wizard->isUpperWorkingArch();
        const int opacity = prefs ? prefs->getPreviewArchesOpacity() : 50;
        treeView->updateTree(tads, false);
        treeView->enabledElements(true, true, true, true, tads, false, false, false, false, false, false, false,
                                  false, false, false, true);
        treeView->setOpacity(UPPER_ARCH, upper ? opacity : 0, true);
        treeView->setOpacity(LOWER_ARCH, upper ? 0 : opacity, true);
        treeView->setOpacity(FRAMEWORK, 100, true);
        treeView->setOpacity(EXPANDER, 20, true);
        if (tads) treeView->setOpacity(SUPPORTS, 100, true);
    }
    // A failed build and a partial one get different titles; jobFinished follows in both cases.
    if (!built)
        warningMessage(tr("The framework could not be built"), problems);
    else if (!problems.isEmpty())
        warningMessage(tr("Some parts of the framework were left out"), problems);
    reportCollisions();
    emit jobFinished();
}
