/*
 * Turns the bite definition of each upper side into a finished transfer bite and exports the
 * distalizer as part files or as one glTF scene. A side passes through three scene objects:
 * "bite_def_" keeps the curve points, "bite_" is the raw bite shown by the curve editor, and
 * "transfer_bite_" is what the worker makes from the raw one. Editing, resetting or changing the
 * hole offset drops the finished bites and brings the raw ones back, so the preview has to run
 * again before an export. Both jobs take a record filled on the UI thread, and their finished
 * slots take it back, free it and unlock the page.
 */
#include "cmdddtransferbite.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QtConcurrent>
#include <memory>
#include <easylogging++.h>

#include "Marker3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "Tools3D.h"
#include "TreeViewFrame.h"
#include "customopenglscene.h"
#include "distalizergeometry.h"
#include "frameworkbuilders.h"
#include "documents/gltfexport.h"
#include "jobteardown.h"
#include "mainwindow.h"
#include "os_application.h"
#include "tools/sccurve.h"
#include "tools/scbracketpositioner.h"
#include "ui_mainwindow.h"
#include "wizard.h"
#include "workerrecords.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

// The suffix shared by the three name helpers, so the objects of one side differ only in their
// prefix: left gives "bite_def_upp_left", "bite_upp_left" and "transfer_bite_upp_left".
QString sideWord(bool left) { return left ? QStringLiteral("upp_left") : QStringLiteral("upp_right"); }
QString rawBiteName(bool left) { return QStringLiteral("bite_") + sideWord(left); }
QString definitionName(bool left) { return QStringLiteral("bite_def_") + sideWord(left); }
QString transferBiteName(bool left) { return QStringLiteral("transfer_bite_") + sideWord(left); }

}  // namespace

CmdDDTransferBite::CmdDDTransferBite(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                                     int selectionFilter, MainWindow* mainWindow)
    : Command(action, button, checkable, entityType, selectionFilter, mainWindow)
{
}

CmdDDTransferBite::~CmdDDTransferBite()
{
    // The callback frees what the record owns: the offset cuts and the results not yet placed. The
    // arch and the raw bites in it are borrowed from the scene and must not be deleted here.
    dropJob(biteWatcher, this, [](WorkerMakeDigitalDistalizerTransferBite* r) {
        for (Mesh* m : r->cutMeshes) delete m;
        delete r->leftResult;
        delete r->rightResult;
        delete r;
    });
    dropJob(exportWatcher, this, [](WorkerDigitalDistalizerExporter* r) {
        r->freeOwned();
        delete r;
    });
    // Deleted directly and not through deleteTransferBiteEditor, so the points of a curve still
    // open are not copied back into the definition.
    delete transferBiteEditor;
}

// ---- completion ----

bool CmdDDTransferBite::isCompleted()
{
    // One finished side is enough. Bands complete the step by themselves, because the export asks
    // for no transfer bite when they exist.
    return scene && (!scene->getAllObjectNamesStartingWithName(QStringLiteral("transfer_bite_")).isEmpty() ||
                     scene->getObjectByName(QStringLiteral("DDBands")));
}

bool CmdDDTransferBite::isDefined()
{
    return scene && (!scene->getAllObjectNamesStartingWithName(QStringLiteral("bite_def")).isEmpty() ||
                     scene->getObjectByName(QStringLiteral("DDBands")));
}

void CmdDDTransferBite::cleanResults()
{
    if (!scene) return;
    // "bite_" is also the start of "bite_def_", but not of "transfer_bite_", which therefore needs
    // its own entry. Each prefix is searched anew after the previous removals, so no object is
    // removed twice.
    for (const char* text : {"transfer_bite_", "bite_def", "bite_"})
        for (Object3D* o : scene->getAllObjectStartingWithName(QLatin1String(text))) scene->removeObject(o, false);
    // The editor's curve bears the name of the raw bite and is looked up apart from the objects,
    // so the loop above does not reach it.
    for (Curve3D* c : scene->getAllCurvesStartingWithName(QStringLiteral("bite_"))) scene->removeCurve(c, false);
}

// ---- entering and leaving ----

void CmdDDTransferBite::initialize()
{
    // A second entry would connect the page again, and each click would then run its slot twice.
    if (started) {
        qDebug("Already started distalizer transfer bite");
        return;
    }
    started = true;
    if (!scene || !ui) return;
    const Marker3D* scheme = scene->getMarkerByName(QStringLiteral("DDscheme"));
    // The type travels as the x coordinate of the marker: 3.0 gives type 3, and without a marker
    // the type is 0.
    distalizerType = scheme ? int(scheme->getMarkerPoint()[0]) : 0;
    haveBands = scene->getObjectByName(QStringLiteral("DDBands")) != nullptr;
    // Types 1 and 4 are the exceptions. The flag sets the metallic look of the parts here and is
    // handed to the export as well.
    opaqueParts = distalizerType != 1 && distalizerType != 4;
    QStringList visible{"upperArch", "connector_16", "connector_26", "dd_arm_1", "dd_arm_2"};
    if (!haveBands) visible << "bite_upp_left" << "bite_upp_right";
    scene->showObjects(false, visible);
    if (haveBands) {
        // The refined bands take precedence over the plain ones; the export makes the same choice,
        // so the user sees what is written.
        if (Object3D* b = scene->getObjectByName(QStringLiteral("DDBands_refined")))
            b->setVisible(true);
        else if (Object3D* bands = scene->getObjectByName(QStringLiteral("DDBands")))
            bands->setVisible(true);
    }
    scene->showCurves(false, {});
    scene->showMarkers(false, {});
    if (tools) {
        tools->bottomView();
        tools->fitView();
    }
    if (treeView) {
        treeView->setTeethEnabled(false);
        treeView->setAnnotationsEnabled(false);
        treeView->enabledHelp(false, QString());
        treeView->setElementVisibile(EXPANDER, false);
        treeView->setElementVisibile(SUPPORTS, false);
        treeView->setElementVisibile(FRAMEWORK, false);
        refreshTree();
    }
    ui->pbExportDDWebGL->setVisible(true);
    ui->lbDDHolesOffset->setVisible(true);
    ui->dsbDDTransferBiteHolesOffset->setVisible(true);
    // Comes last because it reads haveBands and opaqueParts, and because it turns on parts by
    // tooth that are not in the list given to showObjects.
    connectUI();
}

// Sets the tree rows from haveBands. It runs on entry and again after each job, since enterBusy
// freezes the tree.
void CmdDDTransferBite::refreshTree()
{
    if (!treeView) return;
    treeView->updateTree(wizard && wizard->schemeHaveTADS(), false);
    treeView->enabledElements(true, true, false, false, false, false, false, true, !haveBands, false, false, false,
                              false, false, false, true);
}

void CmdDDTransferBite::leave()
{
    if (!started) return;
    if (scene) scene->hideCommandTip();
    // Goes through disconnecUI, which stores the points of a curve still open before the page is
    // released.
    onApply();
    if (treeView) treeView->setTeethEnabled(false);
}

void CmdDDTransferBite::runCommand()
{
    // Connects the page again after onApply has released it. The scheme and the bands are not read
    // again on this path; only initialize does that.
    if (!started) connectUI();
}

void CmdDDTransferBite::onApply() { disconnecUI(); }

void CmdDDTransferBite::discoverTeeth()
{
    // Cleared first because find returns early on a side without its molar and would otherwise
    // leave the teeth of an earlier scene.
    leftAnteriorTooth.clear();
    rightAnteriorTooth.clear();
    leftMolarTooth.clear();
    rightMolarTooth.clear();
    auto find = [this](const char* molar, const char* quadrant, QString& molarField, QString& anteriorField) {
        if (!scene->getObjectByName(QStringLiteral("tooth_") + QLatin1String(molar))) return;
        molarField = QLatin1String(molar);
        QStringList others = scene->getAllObjectNamesStartingWithName(QLatin1String(quadrant));
        // What remains besides the first molar must be exactly one tooth. With tooth_26 and
        // tooth_23 the left side gets "26" and "23"; with tooth_24 as well, the anterior tooth
        // stays empty because the choice would be ambiguous.
        others.removeIf([](const QString& n) { return n.endsWith(QLatin1Char('6')); });
        if (others.size() == 1) anteriorField = others.front().right(2);
    };
    find("26", "tooth_2", leftMolarTooth, leftAnteriorTooth);
    find("16", "tooth_1", rightMolarTooth, rightAnteriorTooth);
    // A side takes part only with both teeth known. The edit and reset buttons, the rebuilding of
    // the raw bites and the export check all follow these two flags.
    leftSideAvailable = !leftMolarTooth.isEmpty() && !leftAnteriorTooth.isEmpty();
    rightSideAvailable = !rightMolarTooth.isEmpty() && !rightAnteriorTooth.isEmpty();
}

void CmdDDTransferBite::connectUI()
{
    // Set here too, because runCommand reaches this method without initialize.
    started = true;
    setCommandTitle(tr("DigitalDistalizer Transfer Bite"));
    scene->showCommandTip(tr("Usage tip: Define or edit each transfer bite by selecting the correspondent button."));
    // The presence of the marker is the whole flag; toggleHole puts it at the origin, so its
    // position says nothing.
    anteriorHole = scene->getMarkerByName(QStringLiteral("DD_antHole")) != nullptr;
    posteriorHole = scene->getMarkerByName(QStringLiteral("DD_postHole")) != nullptr;
    {
        const QSignalBlocker a(ui->cbAnteriorHole), p(ui->cbPosteriorHole);
        ui->cbAnteriorHole->setChecked(anteriorHole);
        ui->cbPosteriorHole->setChecked(posteriorHole);
    }
    transferBiteEditor = nullptr;
    // Has to precede the button states and updateViewOnChangeArch, which both depend on the teeth
    // found here.
    discoverTeeth();
    ui->pbEditLeftTransferBite->setEnabled(!haveBands && leftSideAvailable);
    ui->pbResetLeftTransferBite->setEnabled(!haveBands && leftSideAvailable);
    ui->pbEditRightTransferBite->setEnabled(!haveBands && rightSideAvailable);
    ui->pbResetRightTransferBite->setEnabled(!haveBands && rightSideAvailable);
    for (QPushButton* b : {ui->pbEditLeftTransferBite, ui->pbEditRightTransferBite}) {
        const QSignalBlocker block(b);
        b->setChecked(false);
    }
    // Preview and export exclude each other. One finished side already opens the export, and
    // exportInternal then checks each side by itself.
    const bool finalized = haveBands || scene->getObjectByName(transferBiteName(true)) ||
                           scene->getObjectByName(transferBiteName(false));
    ui->pbPreviewDDTransferBite->setEnabled(!finalized);
    ui->pbExportDD->setEnabled(finalized);
    ui->pbExportDDWebGL->setEnabled(finalized);
    if (treeView) {
        treeView->setOpacity(UPPER_BRACKETS, 100, true);
        if (!haveBands) treeView->setOpacity(UPPER_JIGS, 100, true);
    }
    // The offset starts at 0.11 on each connection and is not read from the scene. holeOffset
    // holds the last accepted value, to which a refused change returns.
    holeOffset = 0.11f;
    {
        const QSignalBlocker block(ui->dsbDDTransferBiteHolesOffset);
        ui->dsbDDTransferBiteHolesOffset->setValue(double(holeOffset));
    }
    ui->lbDDHolesOffset->setEnabled(!haveBands);
    ui->dsbDDTransferBiteHolesOffset->setEnabled(!haveBands);
    updateViewOnChangeArch(!haveBands);
    ui->pbDDSculpture->setVisible(haveBands);

    // Connected only after the widgets have their values, so filling the page runs none of these
    // slots.
    connect(ui->pbEditRightTransferBite, &QPushButton::clicked, this, &CmdDDTransferBite::onEditRightTransferBite);
    connect(ui->pbEditLeftTransferBite, &QPushButton::clicked, this, &CmdDDTransferBite::onEditLeftTransferBite);
    connect(ui->pbResetRightTransferBite, &QPushButton::clicked, this, &CmdDDTransferBite::onResetRightTransferBite);
    connect(ui->pbResetLeftTransferBite, &QPushButton::clicked, this, &CmdDDTransferBite::onResetLeftTransferBite);
    connect(ui->pbPreviewDDTransferBite, &QPushButton::clicked, this, &CmdDDTransferBite::onMakePreview);
    connect(ui->pbExportDD, &QPushButton::clicked, this, &CmdDDTransferBite::onExportResults);
    connect(ui->pbExportDDWebGL, &QPushButton::clicked, this, &CmdDDTransferBite::onExportWebGL);
    connect(ui->pbDDSculpture, &QPushButton::clicked, this, &CmdDDTransferBite::onSculptResults);
    connect(ui->dsbDDTransferBiteHolesOffset, &QDoubleSpinBox::valueChanged, this,
            &CmdDDTransferBite::onChangeHoleOffset);
    connect(ui->cbAnteriorHole, &QCheckBox::toggled, this, &CmdDDTransferBite::onToggleAnteriorHole);
    connect(ui->cbPosteriorHole, &QCheckBox::toggled, this, &CmdDDTransferBite::onTogglePosteriorHole);

    // Without a wizard the page is always open for editing; with one, the wizard decides.
    ui->pageDDTransferBite->setEnabled(!wizard || wizard->editingEnabled());
    ui->stackedWidgetCommandUI->setCurrentIndex(Ui_PageDDTransferBite::PageDDTransferBiteIndex);
    QCoreApplication::processEvents();
}

void CmdDDTransferBite::disconnecUI()
{
    // Must come before the rest of the teardown: it writes the edited points into the definition,
    // which would otherwise keep the old curve.
    deleteTransferBiteEditor();
    if (ui) {
        // The list has to name each widget that connectUI connects. One left out would keep its
        // old connection and run its slot twice after the next entry.
        for (QObject* w : std::initializer_list<QObject*>{
                 ui->pbEditRightTransferBite, ui->pbEditLeftTransferBite, ui->pbResetRightTransferBite,
                 ui->pbResetLeftTransferBite, ui->pbPreviewDDTransferBite, ui->pbExportDD, ui->pbExportDDWebGL,
                 ui->pbDDSculpture, ui->dsbDDTransferBiteHolesOffset, ui->cbAnteriorHole, ui->cbPosteriorHole})
            disconnect(w, nullptr, this, nullptr);
    }
    started = false;
}

// ---- busy mode ----

void CmdDDTransferBite::enterBusy(const QString& text)
{
    // Each call needs a matching leaveBusy, or the navigation stays locked. The callers therefore
    // do their checks and early returns before they enter.
    lockNavigation();
    if (mainWindow) mainWindow->showWaiter(true, text, true, false);
    if (treeView) treeView->freeze();
}

void CmdDDTransferBite::leaveBusy()
{
    if (mainWindow) mainWindow->showWaiter(false, QString(), true, false);
    unlockNavigation();
    // The rows are set again at the end because the tree was frozen during the job.
    refreshTree();
}

// ---- finalizing the transfer bites ----

std::vector<Mesh*> CmdDDTransferBite::offsettedCuts(bool left, bool right)
{
    // The caller owns the returned meshes and deletes them when the job is done. They are new
    // offset meshes, so the "cut_" shells in the scene stay as they are.
    std::vector<Mesh*> cuts;
    const float offset = float(ui->dsbDDTransferBiteHolesOffset->value());
    for (Object3D* o : scene->getAllObjectStartingWithName(QStringLiteral("cut_"))) {
        // The last two characters of the name tell the molar: "cut_26" belongs to the left side
        // and "cut_16" to the right. Cuts of other teeth are passed over, and so is a cut for
        // which no offset mesh comes back.
        const QString end = o->getName().right(2);
        if ((end == QLatin1String("26") && left) || (end == QLatin1String("16") && right))
            if (Mesh* c = distalizer::getOffsettedCut(o->getMesh(), offset)) cuts.push_back(c);
    }
    return cuts;
}

void CmdDDTransferBite::onMakePreview()
{
    Object3D* arch = scene->getObjectByName(QStringLiteral("upper_undercut"));
    Object3D* L = scene->getObjectByName(rawBiteName(true));
    Object3D* R = scene->getObjectByName(rawBiteName(false));
    // One raw bite is enough, since a side may be missing. A second job is refused while
    // biteWatcher is set, because processCompleted handles one record at a time.
    if (!arch || !(L || R) || biteWatcher) return;
    enterBusy(tr("Transfer bite\ncreation"));
    // Closing the editor stores its points and keeps the user from changing the raw bite while the
    // worker reads it.
    deleteTransferBiteEditor();
    for (QPushButton* b : {ui->pbEditLeftTransferBite, ui->pbEditRightTransferBite}) {
        const QSignalBlocker block(b);
        b->setChecked(false);
    }
    auto* record = new WorkerMakeDigitalDistalizerTransferBite;
    record->workingArchObject = arch;
    if (Object3D* seat = scene->getObjectByName(QStringLiteral("upperArch"))) record->seatArch = seat->getMesh();
    record->leftBite = L;
    record->rightBite = R;
    // The float 0.4 widened to double is about 0.400000006, not 0.4. rebuildTransferBite writes it
    // the same way, so both paths work with the same cell size.
    record->cellSize = double(0.4f);
    // Built before the job starts because it reads the spin box, which belongs to the UI thread. A
    // side without a raw bite gets no cuts.
    record->cutMeshes = offsettedCuts(L != nullptr, R != nullptr);
    biteWatcher = new QFutureWatcher<WorkerMakeDigitalDistalizerTransferBite*>();
    // Connected before the future is set, so a job that ends at once cannot finish unnoticed.
    connect(biteWatcher, &QFutureWatcher<WorkerMakeDigitalDistalizerTransferBite*>::finished, this,
            &CmdDDTransferBite::processCompleted);
    biteWatcher->setFuture(QtConcurrent::run(workerDigitalDistalizerTransferBite, record));
}

void CmdDDTransferBite::placeTransferBite(WorkerMakeDigitalDistalizerTransferBite* record, bool left)
{
    // A reference to the record's own pointer: clearing it at the end tells processCompleted that
    // the mesh has been handed over, and its later delete then does nothing.
    Mesh*& result = left ? record->leftResult : record->rightResult;
    // Without a result the raw bite and an older finished one stay in the scene, so a failed side
    // can be tried again.
    if (!result) return;
    scene->removeObject(scene->getObjectByName(rawBiteName(left)), false);
    scene->removeObject(scene->getObjectByName(transferBiteName(left)), true);
    if (Object3D* o = scene->setObject(result, transferBiteName(left), false, false)) {
        o->setUniformColor(QColor(Qt::green));
        o->setOpacity(0.7f);
    } else {
        // The scene did not take the mesh, so it still belongs to this method.
        delete result;
    }
    result = nullptr;
}

void CmdDDTransferBite::processCompleted()
{
    if (!biteWatcher) return;
    auto* watcher = biteWatcher;
    // Cleared at once, so that a new preview can start and a repeated signal returns at the check
    // above.
    biteWatcher = nullptr;
    watcher->disconnect(this);
    WorkerMakeDigitalDistalizerTransferBite* record = watcher->result();
    // Noted before the placement, which sets the result pointers to null even when it succeeds.
    const bool placedLeft = record->leftBite && record->leftResult;
    const bool placedRight = record->rightBite && record->rightResult;
    if (record->leftBite) placeTransferBite(record, true);
    if (record->rightBite) placeTransferBite(record, false);
    for (Mesh* m : record->cutMeshes) delete m;
    // Frees only results that were not handed over; after placeTransferBite has consumed one, its
    // pointer is null.
    delete record->leftResult;
    delete record->rightResult;
    // Copied out because the record is gone by the time the message is shown.
    const QStringList problems = record->problems;
    if (placedLeft || placedRight) mainWindow->updateDocumentState(QString(), false);
    scene->update();
    delete record;
    // This slot runs inside the watcher's own signal, so the watcher may only be deleted once
    // control is back in the event loop.
    watcher->deleteLater();
    leaveBusy();
    // A job that placed nothing is reported even when it gave no reason; the text is then empty
    // and only the title speaks.
    if (!problems.isEmpty() || (!placedLeft && !placedRight)) {
        QStringList texts;
        // The worker hands over source texts; they are translated here under the "TransferBite"
        // context.
        for (const QString& p : problems) texts << QCoreApplication::translate("TransferBite", p.toUtf8().constData());
        warningMessage(tr("The transfer bites could not be finished."), texts.join(QLatin1Char('\n')));
    }
    // Asks the scene and not the two placed flags, so a finished bite that was there before also
    // keeps the export open.
    const bool finalized = scene->getObjectByName(transferBiteName(true)) || scene->getObjectByName(transferBiteName(false));
    ui->pbPreviewDDTransferBite->setEnabled(!finalized);
    ui->pbExportDD->setEnabled(finalized);
    ui->pbExportDDWebGL->setEnabled(finalized);
    emit transferBitesPlaced();
}

// Does the preview's work for one side in the calling thread, without a watcher or the busy mode,
// so the caller waits until the bite is there.
void CmdDDTransferBite::rebuildTransferBite(bool left)
{
    Object3D* arch = scene->getObjectByName(QStringLiteral("upper_undercut"));
    Object3D* raw = scene->getObjectByName(rawBiteName(left));
    if (!arch || !raw) return;
    WorkerMakeTransferBite record;
    record.workingArchObject = arch;
    if (Object3D* seat = scene->getObjectByName(QStringLiteral("upperArch"))) record.seatArch = seat->getMesh();
    record.biteDefinition = raw;
    record.cellSize = double(0.4f);
    // Exactly one side is true: the left bite gets only the cuts of tooth 26, the right one only
    // those of tooth 16.
    record.cutMeshes = offsettedCuts(left, !left);
    workerTransferBite(&record);
    for (Mesh* m : record.cutMeshes) delete m;
    // Without a new bite nothing in the scene is touched, so the raw and any older finished bite
    // remain.
    if (record.bite) {
        scene->removeObject(scene->getObjectByName(transferBiteName(left)), true);
        if (Object3D* o = scene->setObject(record.bite, transferBiteName(left), true, false)) {
            o->setUniformColor(QColor(Qt::green));
            o->setOpacity(0.7f);
        } else {
            delete record.bite;
        }
        scene->removeObject(scene->getObjectByName(rawBiteName(left)), false);
    }
}

void CmdDDTransferBite::makePreviewModels(bool left, bool right)
{
    deleteTransferBiteEditor();
    if (left) rebuildTransferBite(true);
    if (right) rebuildTransferBite(false);
}

// ---- bite editing ----

void CmdDDTransferBite::initTransferBiteEditor(bool left)
{
    // 2 stands for left and 1 for right. deleteTransferBiteEditor reads it to find the definition
    // that gets the points back. An editor already open must be closed before this call, since
    // both the side and the pointer are overwritten.
    editorSide = left ? 2 : 1;
    Object3D* definition = scene->getObjectByName(definitionName(left));
    // No editor opens on a missing definition or one of fewer than 14 points; the pointer stays
    // null, and closing it later does nothing.
    if (!definition || !definition->getMesh() || definition->getMesh()->vertices.size() < 14) return;
    transferBiteEditor = new scCurve(rawBiteName(left), definition->getMesh()->vertices, rawBiteName(left),
                                     QColor(Qt::cyan), scene, false, false, true, true, false, false);
    transferBiteEditor->setZEnabled(false, true, false);
    connect(transferBiteEditor, &scCurve::curveChanged, this, &Command::definitionAdded);
}

void CmdDDTransferBite::deleteTransferBiteEditor()
{
    if (!transferBiteEditor) return;
    // The definition is looked up by name again, since it may have been removed while the editor
    // was open; the points are then dropped.
    if (Object3D* definition = scene->getObjectByName(definitionName(editorSide == 2)))
        if (definition->getMesh()) definition->getMesh()->vertices = transferBiteEditor->getScCurveDefinitionPoints();
    disconnect(transferBiteEditor, nullptr, this, nullptr);
    delete transferBiteEditor;
    transferBiteEditor = nullptr;
}

void CmdDDTransferBite::cleanFinalized()
{
    // Both sides go, even when only one is being changed: the preview works on all raw bites
    // together and the export needs each side finished.
    for (bool left : {true, false})
        scene->removeObject(scene->getObjectByName(transferBiteName(left)), false);
    deleteTransferBiteEditor();
    for (bool left : {true, false}) {
        if (left ? !leftSideAvailable : !rightSideAvailable) continue;
        // Opening an editor builds the raw bite from the stored definition, and closing it writes
        // the points back. This restores the raw bite that was removed when the finished one was
        // placed. No editor is open afterwards, so callers that want one open it after this
        // method.
        initTransferBiteEditor(left);
        deleteTransferBiteEditor();
    }
}

void CmdDDTransferBite::editTransferBite(bool left, bool checked)
{
    QPushButton* own = left ? ui->pbEditLeftTransferBite : ui->pbEditRightTransferBite;
    QPushButton* other = left ? ui->pbEditRightTransferBite : ui->pbEditLeftTransferBite;
    // Only switching on asks, because that is when finished bites may be lost. A refusal puts the
    // button back and leaves the scene as it was.
    if (checked && !confirmAction(left ? tr("Edit left transfer bite?") : tr("Edit right transfer bite?"),
                                  tr("Are you sure you want to change the transfer bite?"))) {
        const QSignalBlocker block(own);
        own->setChecked(false);
        return;
    }
    deleteTransferBiteEditor();
    cleanFinalized();
    {
        const QSignalBlocker block(other);
        other->setChecked(false);
    }
    // Has to follow cleanFinalized, which closes any editor on its way.
    if (checked) initTransferBiteEditor(left);
    // No preview while a curve is open. Checking the button turns the preview off, unchecking it
    // turns the preview on; the exports stay off in both cases until a new preview is finished.
    ui->pbPreviewDDTransferBite->setEnabled(!own->isChecked());
    ui->pbExportDD->setEnabled(false);
    ui->pbExportDDWebGL->setEnabled(false);
}

void CmdDDTransferBite::onEditLeftTransferBite(bool checked) { editTransferBite(true, checked); }
void CmdDDTransferBite::onEditRightTransferBite(bool checked) { editTransferBite(false, checked); }

void CmdDDTransferBite::resetTransferBite(bool left)
{
    if (!confirmAction(left ? tr("Reset left transfer bite?") : tr("Reset right transfer bite?"),
                       tr("Are you sure you want to reset the transfer bite?")))
        return;
    // Runs before the new definition is built. Otherwise the points of a curve still open would be
    // written over it on closing.
    deleteTransferBiteEditor();
    cleanFinalized();
    for (QPushButton* b : {ui->pbEditLeftTransferBite, ui->pbEditRightTransferBite}) {
        const QSignalBlocker block(b);
        b->setChecked(false);
    }
    ui->pbPreviewDDTransferBite->setEnabled(true);
    ui->pbExportDD->setEnabled(!ui->pbPreviewDDTransferBite->isEnabled());
    ui->pbExportDDWebGL->setEnabled(!ui->pbPreviewDDTransferBite->isEnabled());
    scBracketPositioner positioner(scene, scBracketPositioner::DigitalDistalizer, 0, 0.0f);
    if (left ? leftSideAvailable : rightSideAvailable) {
        // Only this side gets a new definition. The other keeps its own and has lost just its
        // finished bite to cleanFinalized.
        positioner.buildDigitalDistalizerTransferBite(left, true);
        // The raw bite is the preview of the new definition.
        initTransferBiteEditor(left);
        deleteTransferBiteEditor();
    }
}

void CmdDDTransferBite::onResetRightTransferBite() { resetTransferBite(false); }
void CmdDDTransferBite::onResetLeftTransferBite() { resetTransferBite(true); }

void CmdDDTransferBite::onChangeHoleOffset(double value)
{
    // Asks only when a finished bite would be lost. Going from 0.11 to 0.2, a refusal shows 0.11
    // again, with the signal blocked so that this slot does not start anew.
    if ((scene->getObjectByName(transferBiteName(true)) || scene->getObjectByName(transferBiteName(false))) &&
        !confirmAction(tr("Change holes offset"), tr("Are you sure?"))) {
        const QSignalBlocker block(ui->dsbDDTransferBiteHolesOffset);
        ui->dsbDDTransferBiteHolesOffset->setValue(double(holeOffset));
        return;
    }
    holeOffset = float(value);
    // The offset enters a bite only through the cuts made for it, so bites finished with the old
    // value have to be built again.
    cleanFinalized();
    for (QPushButton* b : {ui->pbEditLeftTransferBite, ui->pbEditRightTransferBite}) {
        const QSignalBlocker block(b);
        b->setChecked(false);
    }
    ui->pbPreviewDDTransferBite->setEnabled(true);
    ui->pbExportDD->setEnabled(false);
    ui->pbExportDDWebGL->setEnabled(false);
}

void CmdDDTransferBite::toggleHole(const QString& name, bool on)
{
    // Removing first leaves one marker at most, however often the hole is switched on; switching
    // off is just this removal.
    scene->removeMarker(scene->getMarkerByName(name), false);
    if (!on) return;
    const point origin(0, 0, 0);
    if (Marker3D* m = scene->setMarker(origin.data(), 0.0f, QColor(Qt::magenta), name, QString(), QString(), 1.0f)) {
        m->setVisible(false);
        m->setRefPoint(true);
        m->setPickable(false);
    }
}

void CmdDDTransferBite::onToggleAnteriorHole(bool on)
{
    // Flag and marker change together: the export reads the flag, while the next connectUI and the
    // saved scene go by the marker.
    anteriorHole = on;
    toggleHole(QStringLiteral("DD_antHole"), on);
}

void CmdDDTransferBite::onTogglePosteriorHole(bool on)
{
    posteriorHole = on;
    toggleHole(QStringLiteral("DD_postHole"), on);
}

void CmdDDTransferBite::onSculptResults()
{
    // The wall is added to the band's inner offset: 0.1 from the wizard gives 0.25, and without a
    // wizard the value is 0.15.
    const float value = (wizard ? wizard->getBandInternalOffset() : 0.0f) + 0.15f;
    if (!mainWindow || !mainWindow->startRefineCommand(value, true))
        warningMessage(tr("The bands cannot be sculpted."), tr("The bands of the distalizer were not found."));
}

// ---- view ----

void CmdDDTransferBite::styleDistalizerPart(const QString& name)
{
    Object3D* o = scene->getObjectByName(name);
    // A missing part is passed over, so callers may ask for names built from an unknown tooth,
    // such as a bare "bracket_".
    if (!o) return;
    o->setOpacity(1.0f);
    o->setVisible(true);
    // The condition covers both tests before the choice is made. For type 1, "bracket_26" and
    // "connector_16" get 1.0 because of the 6, while "bracket_23" and "dd_arm_1" get 0.5.
    o->setObjectMetallic(opaqueParts || name.contains(QLatin1Char('6')) ? 1.0f : 0.5f);
}

void CmdDDTransferBite::updateViewOnChangeArch(bool noBands)
{
    for (bool left : {true, false}) {
        Object3D* finished = scene->getObjectByName(transferBiteName(left));
        if (finished) finished->setVisible(true);
        // The raw bite shows only while its side has no finished one, so the two never cover each
        // other.
        if (Object3D* raw = scene->getObjectByName(rawBiteName(left))) raw->setVisible(!finished);
    }
    for (const QString& name : {"bracket_" + leftAnteriorTooth, "bracket_" + leftMolarTooth,
                                "bracket_" + rightAnteriorTooth, "bracket_" + rightMolarTooth,
                                "jig_" + leftAnteriorTooth, "jig_" + rightAnteriorTooth})
        styleDistalizerPart(name);
    // With bands the molar jigs are left as they are; without them they are shown in blue, apart
    // from the metallic parts.
    if (noBands) {
        for (const QString& name : {"jig_" + leftMolarTooth, "jig_" + rightMolarTooth}) {
            if (Object3D* j = scene->getObjectByName(name)) {
                j->setOpacity(1.0f);
                j->setVisible(true);
                j->setUniformColor(QColor(Qt::blue));
            }
        }
    }
    for (const char* name : {"connector_16", "connector_26", "dd_arm_1", "dd_arm_2"}) styleDistalizerPart(QLatin1String(name));
}

// ---- export ----

void CmdDDTransferBite::onExportResults() { exportInternal(EXPORT_RESULTS); }
void CmdDDTransferBite::onExportWebGL() { exportInternal(EXPORT_WEBGL); }

QStringList CmdDDTransferBite::unfinishedSides()
{
    QStringList lines;
    if (!scene) return lines;
    // Read again because the scene may have changed since the page was connected. A side without
    // both teeth is skipped and not reported, so a device for one side can be exported.
    discoverTeeth();
    // Writes the number with a point: "26" becomes "2.6".
    auto tooth = [](const QString& t) { return t.left(1) + QLatin1Char('.') + t.mid(1); };
    for (bool left : {false, true}) {
        if (!(left ? leftSideAvailable : rightSideAvailable)) continue;
        const QString A = left ? leftAnteriorTooth : rightAnteriorTooth;
        const QString M = left ? leftMolarTooth : rightMolarTooth;
        QStringList missing;
        auto lacks = [this](const QString& name) { return scene->getObjectByName(name) == nullptr; };
        if (lacks(QStringLiteral("bracket_") + M)) missing << tr("the tube on tooth %1").arg(tooth(M));
        // The hook base is reported only when the attachment itself is there, so one missing
        // attachment does not give two complaints.
        if (lacks(QStringLiteral("bracket_") + A)) missing << tr("the attachment on tooth %1").arg(tooth(A));
        else if (lacks(QStringLiteral("jig_") + A))
            missing << tr("the hook base of the attachment on tooth %1").arg(tooth(A));
        if (lacks(QStringLiteral("connector_") + M)) missing << tr("the connector");
        // dd_arm_2 belongs to the left side and dd_arm_1 to the right; exportInternal pairs them
        // the same way.
        if (lacks(left ? QStringLiteral("dd_arm_2") : QStringLiteral("dd_arm_1"))) missing << tr("the arm");
        if (!haveBands && lacks(transferBiteName(left))) missing << tr("the transfer bite");
        if (missing.isEmpty()) continue;
        lines << tr("%1 (teeth %2 and %3) lacks: %4.")
                     .arg(left ? tr("The left side") : tr("The right side"), tooth(A), tooth(M),
                          missing.join(QStringLiteral(", ")));
    }
    return lines;
}

void CmdDDTransferBite::exportInternal(EXPORT_MODE mode)
{
    if (exportWatcher) return;
    // A side half built would leave the print without its metal part, or a
    // transfer bite with nothing to carry: nothing is written then.
    const QStringList unfinished = unfinishedSides();
    if (!unfinished.isEmpty()) {
        LOG(INFO) << "Digital distalizer export refused: " << unfinished.join(QLatin1Char(' ')).toStdString();
        warningMessage(tr("The export is refused: a side of the distalizer is not finished."),
                       unfinished.join(QLatin1Char('\n')) +
                           tr("\nGo back to the Digital Distalizer step and complete that side (its page says what "
                              "is wrong), then finish its transfer bite here."));
        // A refusal also ends the export for listeners. The busy mode has not been entered yet, so
        // there is nothing to undo.
        emit exportFinished(false);
        return;
    }
    // The label fits what the export writes: the finished parts, or their web scene.
    enterBusy(mode == EXPORT_WEBGL ? tr("Models export\nfor webGL") : tr("Final models\ncreation"));
    auto* r = new WorkerDigitalDistalizerExporter;
    r->mode = mode;
    // These meshes are borrowed: the record points at the scene's own data, which must stay in
    // place until the job ends.
    auto meshOf = [this](const QString& name) -> Mesh* {
        Object3D* o = scene->getObjectByName(name);
        return o ? o->getMesh() : nullptr;
    };
    r->upperArch = meshOf(QStringLiteral("upperArch"));
    r->lowerArch = meshOf(QStringLiteral("lowerArch"));
    // Connectors are handed over for integral types only; for the others the pointer stays null
    // even if the scene holds one.
    const bool integral = distalizer::isIntegralType(distalizerType);
    const bool aesthetic = distalizer::isAestheticType(distalizerType);
    auto fill = [&](bool left) {
        const QString t = left ? leftAnteriorTooth : rightAnteriorTooth;
        const QString m = left ? leftMolarTooth : rightMolarTooth;
        (left ? r->leftBracket : r->rightBracket) = meshOf("bracket_" + t);
        (left ? r->leftJig : r->rightJig) = meshOf("jig_" + t);
        (left ? r->leftArm : r->rightArm) = t.isEmpty() ? nullptr : meshOf(left ? "dd_arm_2" : "dd_arm_1");
        (left ? r->leftConnector : r->rightConnector) = integral && !m.isEmpty() ? meshOf("connector_" + m) : nullptr;
        // Without an anterior tooth the side gets no cut and no holer. The holer is made here,
        // before the job, because it needs the scene and the two hole flags.
        if (!t.isEmpty()) {
            (left ? r->leftCut : r->rightCut) = meshOf("cut_" + t);
            (left ? r->leftHoler : r->rightHoler) =
                distalizer::makeRetentionHoler(scene, t, aesthetic, anteriorHole, posteriorHole);
        }
    };
    fill(true);
    fill(false);
    r->bands = meshOf(QStringLiteral("DDBands_refined"));
    if (!r->bands) r->bands = meshOf(QStringLiteral("DDBands"));
    // The placed molar parts matter only together with bands, so without bands the list stays
    // empty.
    if (r->bands) r->molarParts = distalizer::placedMolarParts(scene);

    exportWatcher = new QFutureWatcher<WorkerDigitalDistalizerExporter*>();
    connect(exportWatcher, &QFutureWatcher<WorkerDigitalDistalizerExporter*>::finished, this,
            &CmdDDTransferBite::processDDCompleted);
    exportWatcher->setFuture(QtConcurrent::run(distalizer::exporter, r));
}

bool CmdDDTransferBite::writeFinalParts(const QString& path, WorkerDigitalDistalizerExporter* r)
{
    auto meshOf = [this](const QString& name) -> const Mesh* {
        Object3D* o = scene->getObjectByName(name);
        return o ? o->getMesh() : nullptr;
    };
    // The finished bites are taken from the scene at this point, since the export record does not
    // carry them.
    const std::vector<distalizer::PartFile> files =
        distalizer::finalPartFiles(path, opaqueParts, *r, meshOf(transferBiteName(true)), meshOf(transferBiteName(false)));
    QStringList mended;
    // The return value lists the failures and becomes failedFiles; the export counts as written
    // only when that list is empty.
    failedFiles = distalizer::writePartFiles(files, &writtenFiles, &mended);
    tellMended(mended);
    return failedFiles.isEmpty();
}

bool CmdDDTransferBite::writeFinalGltf(const QString& path, WorkerDigitalDistalizerExporter* r)
{
    const distalizer::GltfItems items = distalizer::finalGltfItems(scene, opaqueParts, *r);
    Object3D* upper = scene->getObjectByName(QStringLiteral("upperArch"));
    // The metadata ties the file to its arch through a hash of the arch's vertices and records the
    // time in UTC, so it does not depend on the local time zone.
    const GltfExtras extras = distalizer::productionMetadata(
        distalizer::vertexArrayMd5(upper ? upper->getMesh() : nullptr),
        QDateTime::currentDateTimeUtc().toString(Qt::ISODate), opaqueParts, haveBands, leftAnteriorTooth,
        rightAnteriorTooth, anteriorHole, posteriorHole);
    QString error;
    if (write_glTF(path, items.meshes, items.names, items.colours, items.opacities, items.tolerances, extras, &error)) {
        writtenFiles << path;
        return true;
    }
    failedFiles << path + QStringLiteral(": ") + error;
    return false;
}

void CmdDDTransferBite::processDDCompleted()
{
    if (!exportWatcher) return;
    // The record belongs to this method from here on and is freed below on every path, also when
    // the user cancels the file dialog.
    WorkerDigitalDistalizerExporter* r = takeJob(exportWatcher, this);
    // Emptied so the messages below speak of this export alone.
    writtenFiles.clear();
    failedFiles.clear();

    const QString document = mainWindow ? mainWindow->getDocumentName() : QString();
    const QFileInfo info(document);
    // The suggestion drops only the last suffix: "/data/case.v2.abc" gives "/data/case.v2".
    const QString suggested = info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
    const bool webgl = r->mode != EXPORT_RESULTS;
    const QString chosen =
        webgl ? OS_application::getSaveFileName(nullptr, tr("Export webGL models"), suggested,
                                                tr("glTF files (*.gltf);;GLB files (*.glb)"))
              : OS_application::getSaveFileName(nullptr, tr("Export models"), suggested,
                                                tr("STL files (*.stl);;PLY Files (*.ply)"));
    bool written = false;
    // An empty name means the dialog was cancelled: nothing is written and written stays false.
    if (!chosen.isEmpty()) written = webgl ? writeFinalGltf(chosen, r) : writeFinalParts(chosen, r);
    // Taken before the record is deleted, for the message below.
    const QStringList problems = r->problems;
    r->freeOwned();
    delete r;
    leaveBusy();
    // Failed files come first, and parts left out are told only when all files were written. After
    // a cancel neither message appears.
    if (!chosen.isEmpty() && !failedFiles.isEmpty())
        warningMessage(tr("Some files could not be written."), failedFiles.join(QLatin1Char('\n')));
    else if (!chosen.isEmpty() && !problems.isEmpty())
        warningMessage(tr("Some parts were left out of the export."), problems.join(QLatin1Char('\n')));
    // Sent last, when the record is freed and the page unlocked. False covers both a cancel and a
    // failed file; an export that left parts out still counts as written.
    emit exportFinished(written);
}
