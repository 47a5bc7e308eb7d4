/*
 * Turns two boundary curves drawn on the internal arch models into a template band, and that band
 * into the finished appliance. The scene is the shared store: curves, their definition points, the
 * template and the result are looked up by name, most of the names derived from m_templateName.
 * Pressing a boundary or template button opens an editor, and closing the editor removes the
 * results its changes made stale. makeTemplate then fills in a missing template once both curves
 * are closed. The appliance is built on the thread pool from the scene's own objects, and
 * postProcessCompleted puts it into the scene or reopens the page with the reasons.
 */
#include "cmdmelvoeditor.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGroupBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QThreadPool>
#include <QtConcurrent>
#include <memory>

#include "AppMeshFiles.h"
#include "Curve3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "Tools3D.h"
#include "TreeViewFrame.h"
#include "buildcomponents.h"
#include "customopenglscene.h"
#include "frameworkbuilders.h"
#include "jobteardown.h"
#include "mainwindow.h"
#include "modelfilesjob.h"
#include "os_application.h"
#include "tools/sccurveonmesh.h"
#include "tools/scmelvoeditor.h"
#include "ui_mainwindow.h"
#include "wizard.h"
#include "exporter/workerexporter.h"
#include "workerrecords.h"

using meshkernel::Mesh;

CmdMelvoEditor::CmdMelvoEditor(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                               int selectionFilter, MainWindow* mainWindow)
    : Command(action, button, checkable, entityType, selectionFilter, mainWindow)
{
    postProcessing = true;
}

CmdMelvoEditor::~CmdMelvoEditor()
{
    dropJob(m_exportWatcher, this);
    // An editor still open here is deleted without the storing that deleteCurveEditor does, so
    // disconnecUI must have run before if its points are to be kept. Deleting null does nothing,
    // so neither pointer needs a test.
    delete m_curveEditor;
    delete m_templateEditor;
}

// Completion is read from the scene and not from a flag: removing the object "melvo", as
// cleanResults and deleteMelvoEditor do, makes the step unfinished again.
bool CmdMelvoEditor::isCompleted() { return scene && scene->getObjectByName(QStringLiteral("melvo")); }

// Defined means that the template object exists. Two closed curves alone are not enough, which is
// why updateSideSurface tests this after it has called makeTemplate.
bool CmdMelvoEditor::isDefined() { return scene && scene->getObjectByName(m_templateName); }

void CmdMelvoEditor::markModified()
{
    if (mainWindow) mainWindow->updateDocumentState(QString(), false);
}

// Both arches are required even to draw one boundary. initCurveEditor uses the model it looks up
// without a null test, so its callers must check this first.
bool CmdMelvoEditor::haveInternalModels() const
{
    return scene->getObjectByName(QStringLiteral("upper_internal")) &&
           scene->getObjectByName(QStringLiteral("lower_internal"));
}

// The started flag makes a second entry do nothing until disconnecUI clears it.
// postProcessCompleted relies on this: after a failed build it calls initialize again to set the
// page up from the start.
void CmdMelvoEditor::initialize()
{
    if (started) return;
    started = true;
    const QString T = m_templateName;
    scene->showObjects(false, {QStringLiteral("upper_internal"), QStringLiteral("lower_internal"), T});
    scene->showCurves(false, {T + QStringLiteral("_cu"), T + QStringLiteral("_cl")});
    scene->showMarkers(false, {});
    if (treeView) {
        treeView->setAnnotationsEnabled(false);
        treeView->enabledHelp(false, QString());
        treeView->setUpperName(QStringLiteral("upper_internal"));
        treeView->setLowerName(QStringLiteral("lower_internal"));
        treeView->updateTree(wizard->schemeHaveTADS(), false);
        treeView->setElementVisibile(TADS, false);
        treeView->setElementVisibile(EXPANDER, wizard->schemeHaveExpander());
        treeView->enabledElements(true, true, false, false, false, false, false, false, false, false, false, false,
                                  false, false, false, true);
        treeView->setOpacity(UPPER_ARCH, 100, true);
        treeView->setOpacity(LOWER_ARCH, 100, true);
        treeView->setOpacityOnOffMode(UPPER_ARCH, true);
        treeView->setOpacityOnOffMode(LOWER_ARCH, true);
    }
    // On a first entry there may be no template yet; connectUI, called below, tries to make it
    // from stored curves.
    if (Object3D* t = scene->getObjectByName(T)) t->setVisible(true);
    if (tools) {
        tools->frontView();
        tools->fitView();
    }
    connectUI();
}

void CmdMelvoEditor::runCommand() { connectUI(); }

void CmdMelvoEditor::connectUI()
{
    setCommandTitle(QStringLiteral("Melvo Model Editor"));
    ui->pbEditTemplateSurface->setEnabled(isDefined());
    // The template is tried before setUIforStep(0), because that call enables the edit button and
    // shows the template according to whether the object exists at that moment.
    makeTemplate();
    setUIforStep(0);
    {
        // The buttons are cleared with their signals blocked, so that resetting the page does not
        // run handlers meant for the user's own toggles.
        const QSignalBlocker b1(ui->cbMelvoDistances), b2(ui->pbEditTemplateSurface);
        ui->cbMelvoDistances->setChecked(false);
        ui->pbEditTemplateSurface->setChecked(false);
    }
    // A second connection would run a slot twice for one click: with onDefineCurveUpper the first
    // call would open the curve editor and the second would close it at once.
    if (!m_connected) {
        m_connected = true;
        connect(ui->pbDefineUpperBound, &QPushButton::clicked, this, &CmdMelvoEditor::onDefineCurveUpper);
        connect(ui->pbDefineLowerBound, &QPushButton::clicked, this, &CmdMelvoEditor::onDefineCurveLower);
        connect(ui->pbEditTemplateSurface, &QPushButton::clicked, this, &CmdMelvoEditor::onRedefineMelvo);
        connect(ui->pbExportUnloadedModels_2, &QPushButton::clicked, this, &CmdMelvoEditor::onExportUnloadedModels);
    }
    ui->pageMelvoEditor2->setEnabled(wizard->editingEnabled());
    ui->stackedWidgetCommandUI->setCurrentIndex(Ui_PageMelvoEditor2::PageMelvoEditor2Index);
    // Pending events are handled here, so slots may run before this method returns; the
    // connections and the page must already be in their final state.
    QCoreApplication::processEvents();
}

void CmdMelvoEditor::disconnecUI()
{
    scene->hideMessage();
    // The editors are closed while the scene and the page are still in use, because closing stores
    // changed points, removes stale results and may build the template.
    deleteCurveEditor();
    deleteMelvoEditor();
    // This has to follow deleteCurveEditor, which ends in showTip and would otherwise leave a
    // usage tip on the view after the step is gone.
    scene->hideCommandTip();
    if (m_connected) {
        m_connected = false;
        // The null signal and slot cut whatever links these buttons have to this object and leave
        // their links to other receivers alone.
        for (QPushButton* b : {ui->pbDefineUpperBound, ui->pbDefineLowerBound, ui->pbEditTemplateSurface,
                               ui->pbExportUnloadedModels_2})
            disconnect(b, nullptr, this, nullptr);
    }
    started = false;
}

// Step 1 is drawing a boundary, step 2 is reshaping the template, and any other value is the
// resting state with both curves and the template shown. Step 1 reads m_upperCurve, so
// initCurveEditor must have set it before. Curves and template are looked up at each call and may
// be missing.
void CmdMelvoEditor::setUIforStep(int step)
{
    m_subStep = step;
    const QString T = m_templateName;
    Object3D* templ = scene->getObjectByName(T);
    Curve3D* upper = scene->getCurveByName(T + QStringLiteral("_cu"));
    Curve3D* lower = scene->getCurveByName(T + QStringLiteral("_cl"));
    switch (step) {
    case 1:
        ui->gbExportUnloaded->setEnabled(false);
        ui->pbEditTemplateSurface->setEnabled(false);
        ui->gbTemplateTools->setEnabled(false);
        ui->gbCurveTools->setEnabled(true);
        if (templ) templ->setVisible(false);
        if (upper) upper->setVisible(m_upperCurve);
        if (lower) lower->setVisible(!m_upperCurve);
        // The arch being drawn on is made opaque and the other one fully transparent. For the
        // upper boundary that is UPPER_ARCH at 100 with its row enabled, and LOWER_ARCH at 0 with
        // its row locked.
        if (treeView) {
            treeView->setElementEnabled(m_upperCurve ? UPPER_ARCH : LOWER_ARCH, true);
            treeView->setOpacity(m_upperCurve ? UPPER_ARCH : LOWER_ARCH, 100, true);
            treeView->setOpacity(m_upperCurve ? LOWER_ARCH : UPPER_ARCH, 0, true);
            treeView->setElementEnabled(m_upperCurve ? LOWER_ARCH : UPPER_ARCH, false);
        }
        break;
    case 2:
        // The boundary buttons are locked while the template is reshaped: a changed curve goes
        // through cleanResults, which removes the very template the editor works on.
        ui->pbDefineUpperBound->setEnabled(false);
        ui->pbDefineLowerBound->setEnabled(false);
        ui->gbCurveTools->setEnabled(false);
        ui->gbTemplateTools->setEnabled(true);
        if (upper) upper->setVisible(false);
        if (lower) lower->setVisible(false);
        if (treeView)
            for (TreeElement e : {UPPER_ARCH, LOWER_ARCH}) {
                treeView->setElementEnabled(e, true);
                treeView->setOpacity(e, 100, true);
            }
        break;
    default:
        ui->pbDefineUpperBound->setEnabled(true);
        ui->pbDefineLowerBound->setEnabled(true);
        ui->pbEditTemplateSurface->setEnabled(templ != nullptr);
        ui->gbCurveTools->setEnabled(false);
        ui->gbTemplateTools->setEnabled(false);
        ui->gbExportUnloaded->setEnabled(true);
        if (upper) upper->setVisible(true);
        if (lower) lower->setVisible(true);
        if (templ) templ->setVisible(true);
        if (treeView)
            for (TreeElement e : {UPPER_ARCH, LOWER_ARCH}) {
                treeView->setElementEnabled(e, true);
                treeView->setOpacity(e, 100, true);
            }
        break;
    }
    showTip();
    scene->update();
}

void CmdMelvoEditor::showTip()
{
    switch (m_subStep) {
    case 1:
        scene->showCommandTip(tr("Usage tip: Double click points around the arch, inner side then outer side; "
                                 "end next to the first point."));
        break;
    case 2:
        scene->showCommandTip(tr("Usage tip: Drag the template's points to reshape it; press Edit template "
                                 "again when done."));
        break;
    default:
        scene->showCommandTip(isDefined() ? tr("Usage tip: Reshape the template with Edit template, or go on: "
                                               "the appliance is built from it.")
                                          : tr("Usage tip: Draw both boundaries of the appliance with Upper "
                                               "boundary and Lower boundary."));
        break;
    }
}

// Builds a comparison key from each curve's point count, closed flag, first point and last point.
// A curve that is missing or has no points gives "-;", so two missing curves give "-;-;".
QString CmdMelvoEditor::boundariesState(const QStringList& suffixes) const
{
    QString state;
    for (const QString& suffix : suffixes) {
        const Curve3D* c = scene->getCurveByName(m_templateName + suffix);
        // An empty curve must be caught here, since the index of its last point would be -1 below.
        if (!c || c->getPointsCount() == 0) {
            state += QStringLiteral("-;");
            continue;
        }
        const meshkernel::point a = c->getPointById(0), b = c->getPointById(c->getPointsCount() - 1);
        state += QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8;")
                     .arg(c->getPointsCount())
                     .arg(c->isClosed())
                     .arg(double(a[0]))
                     .arg(double(a[1]))
                     .arg(double(a[2]))
                     .arg(double(b[0]))
                     .arg(double(b[1]))
                     .arg(double(b[2]));
    }
    return state;
}

void CmdMelvoEditor::warnOnce(const QString& text, const QString& state)
{
    // The text is part of the key, so two different problems with the same curves are both
    // reported, while the same problem comes back only after the curves' state has changed.
    const QString key = text + QLatin1Char('\n') + state;
    if (m_warned.contains(key)) return;
    // The key is stored before the message is shown, so a check that runs again while the message
    // is up finds it and stays quiet.
    m_warned.insert(key);
    warningMessage(tr("Melvo template"), text);
}

void CmdMelvoEditor::checkBoundariesClosed()
{
    for (const bool upper : {true, false}) {
        const Curve3D* c = scene->getCurveByName(m_templateName + (upper ? QStringLiteral("_cu") : QStringLiteral("_cl")));
        // A curve not drawn yet is not an open one and gives no warning. The upper curve is tested
        // first and the loop ends at the first open one, so with both open the lower is reported
        // after the upper has been closed.
        if (!c || c->isClosed()) continue;
        warnOnce(upper ? tr("The upper boundary is not closed: press Upper boundary and double click next to its "
                            "first point to close it.")
                       : tr("The lower boundary is not closed: press Lower boundary and double click next to its "
                            "first point to close it."),
                 boundariesState({upper ? QStringLiteral("_cu") : QStringLiteral("_cl")}));
        return;
    }
}

void CmdMelvoEditor::makeTemplate()
{
    const QString T = m_templateName;
    // An existing template is kept as it is, reshaping included. After a boundary has changed it
    // must therefore be removed first, which deleteCurveEditor does through cleanResults.
    if (scene->getObjectByName(T)) return;
    Curve3D* upper = scene->getCurveByName(T + QStringLiteral("_cu"));
    Curve3D* lower = scene->getCurveByName(T + QStringLiteral("_cl"));
    if (!upper || !lower || !upper->isClosed() || !lower->isClosed()) return;
    // The reason is copied out of the maker, which is destroyed with the block. The warning then
    // comes after the busy page has been taken down.
    QString problem;
    {
        // The template is built here, on the view's thread: the busy page says so.
        const MainWindow::BusyScope busy(mainWindow, tr("Melvo template creation"));
        scMelvoEditor maker(T, 3.0f, scene->getObjectByName(QStringLiteral("upper_internal")),
                            scene->getObjectByName(QStringLiteral("lower_internal")), ui->cbMelvoDistances->isChecked(),
                            scene);
        if (!maker.isBuilt()) problem = maker.problem();
    }
    if (!problem.isEmpty()) {
        warnOnce(problem, boundariesState({QStringLiteral("_cu"), QStringLiteral("_cl")}));
        return;
    }
    emit definitionChanged();
    markModified();
}

// Expects both internal models to exist and no curve editor to be open, since m_curveEditor is
// overwritten without being deleted.
void CmdMelvoEditor::initCurveEditor(bool upper)
{
    m_upperCurve = upper;
    const QString T = m_templateName;
    const QString def = T + (upper ? QStringLiteral("_cu_def") : QStringLiteral("_cl_def"));
    const QString curve = T + (upper ? QStringLiteral("_cu") : QStringLiteral("_cl"));
    Object3D* model = scene->getObjectByName(upper ? QStringLiteral("upper_internal") : QStringLiteral("lower_internal"));
    scene->setActiveMesh(model->getName());
    scene->setPickMode(true);
    // The "_def" object is a mesh whose vertices are the definition points stored by
    // deleteCurveEditor. With them the editor takes up the earlier curve; without them it starts
    // from the curve's name alone.
    Object3D* stored = scene->getObjectByName(def);
    if (stored && stored->getMesh())
        m_curveEditor = new scCurveOnMesh(curve, stored->getMesh()->vertices, model, scene);
    else
        m_curveEditor = new scCurveOnMesh(curve, model, scene);
    m_curveEditor->setCurveAutomaticClosed(true);
    connect(scene, &CustomOpenGLScene::pointPicked, m_curveEditor, &scCurveOnMesh::addPoint);
    connect(scene, &CustomOpenGLScene::pointEdited, m_curveEditor, &scCurveOnMesh::movePoint);
    // The editor is the context object of this lambda, so the link ends with the editor and is
    // also covered by the disconnect from the scene in deleteCurveEditor.
    connect(scene, &CustomOpenGLScene::pickMissed, m_curveEditor, [this, upper] {
        refusePick(upper ? tr("No point was placed: the double click hit no part of the upper internal model.")
                         : tr("No point was placed: the double click hit no part of the lower internal model."));
    });
    connect(m_curveEditor, &scCurveOnMesh::havePoints, this, &CmdMelvoEditor::onToggleCurveTools);
    connect(ui->pbResetCurve, &QPushButton::clicked, m_curveEditor, &scCurveOnMesh::resetPoints);
    connect(ui->pbUndoCurvePoint, &QPushButton::clicked, m_curveEditor, &scCurveOnMesh::removeAtPoint);
    ui->gbCurveTools->setEnabled(false);
    ui->gbExportUnloaded->setEnabled(false);
}

void CmdMelvoEditor::deleteCurveEditor()
{
    if (m_curveEditor) {
        // An editor closed without changes leaves the template and the appliance in place. After a
        // change both are removed, because they were made from the old curve.
        if (m_curveEditor->isChanged()) {
            const QString def = m_templateName + (m_upperCurve ? QStringLiteral("_cu_def") : QStringLiteral("_cl_def"));
            // The old points are removed before the new ones are stored under the same name, so
            // that a lookup by name cannot find the outdated set.
            scene->removeObject(scene->getObjectByName(def));
            auto* points = new Mesh;
            points->vertices = m_curveEditor->getCurveDefinitionPoints();
            scene->setObject(points, def, false, true);
            cleanResults();
            emit definitionChanged();
            markModified();
        }
        // The links are cut before picking is switched off and the editor deleted, so nothing the
        // scene emits in between reaches it.
        disconnect(scene, nullptr, m_curveEditor, nullptr);
        disconnect(ui->pbResetCurve, nullptr, m_curveEditor, nullptr);
        disconnect(ui->pbUndoCurvePoint, nullptr, m_curveEditor, nullptr);
        m_curveEditor->disconnect(this);
        scene->setActiveMesh(QString());
        scene->setPickMode(false);
        delete m_curveEditor;
    }
    // From here on the code also runs when no editor was open, so such a call still checks the
    // boundaries and may make the template.
    m_curveEditor = nullptr;
    ui->gbCurveTools->setEnabled(false);
    ui->gbExportUnloaded->setEnabled(true);
    updateSideSurface();
}

void CmdMelvoEditor::updateSideSurface()
{
    Curve3D* upper = scene->getCurveByName(m_templateName + QStringLiteral("_cu"));
    Curve3D* lower = scene->getCurveByName(m_templateName + QStringLiteral("_cl"));
    // A first answer from the curves alone, narrowed below by isDefined. With two closed curves
    // from which no template could be made, the button is enabled here and disabled again after
    // makeTemplate.
    ui->pbEditTemplateSurface->setEnabled(upper && lower && upper->isClosed() && lower->isClosed());
    checkBoundariesClosed();
    makeTemplate();
    ui->pbEditTemplateSurface->setEnabled(ui->pbEditTemplateSurface->isEnabled() && isDefined());
    showTip();
}

void CmdMelvoEditor::onToggleCurveTools(int count) { ui->gbCurveTools->setEnabled(count > 0); }

// Works as a toggle on the state of m_curveEditor and not on the button's checked state. Pressed
// while the lower boundary is drawn, it stores that one and opens the upper; pressed again, it
// closes the upper and returns to step 0.
void CmdMelvoEditor::onDefineCurveUpper()
{
    {
        const QSignalBlocker block(ui->pbDefineLowerBound);
        ui->pbDefineLowerBound->setChecked(false);
    }
    if (!haveInternalModels()) {
        const QSignalBlocker block(ui->pbDefineUpperBound);
        ui->pbDefineUpperBound->setChecked(false);
        scene->showMessage(tr("The internal models of both arches are needed to draw the boundaries."));
        return;
    }
    if (!m_curveEditor) {
        initCurveEditor(true);
    } else {
        // Which curve was open decides between switching and closing: the upper editor is reopened
        // only if the lower one was being drawn.
        const bool wasLower = !m_upperCurve;
        deleteCurveEditor();
        if (wasLower) initCurveEditor(true);
    }
    if (m_curveEditor) {
        setUIforStep(1);
    } else {
        if (m_templateEditor) {
            delete m_templateEditor;
            m_templateEditor = nullptr;
        }
        makeTemplate();
        setUIforStep(0);
    }
}

// The mirror of onDefineCurveUpper. When it closes the lower curve, the template is already tried
// inside deleteCurveEditor, by way of updateSideSurface.
void CmdMelvoEditor::onDefineCurveLower()
{
    {
        const QSignalBlocker block(ui->pbDefineUpperBound);
        ui->pbDefineUpperBound->setChecked(false);
    }
    if (!haveInternalModels()) {
        const QSignalBlocker block(ui->pbDefineLowerBound);
        ui->pbDefineLowerBound->setChecked(false);
        scene->showMessage(tr("The internal models of both arches are needed to draw the boundaries."));
        return;
    }
    if (!m_curveEditor) {
        initCurveEditor(false);
    } else {
        const bool wasUpper = m_upperCurve;
        deleteCurveEditor();
        if (wasUpper) initCurveEditor(false);
    }
    setUIforStep(m_curveEditor ? 1 : 0);
}

void CmdMelvoEditor::initMelvoEditor()
{
    delete m_templateEditor;
    // The arguments are the ones makeTemplate passes; a change to one call needs the same change
    // in the other, or template and editor would no longer agree.
    m_templateEditor = new scMelvoEditor(m_templateName, 3.0f, scene->getObjectByName(QStringLiteral("upper_internal")),
                                         scene->getObjectByName(QStringLiteral("lower_internal")),
                                         ui->cbMelvoDistances->isChecked(), scene);
    // A new editor has no history, so both buttons start disabled and follow its undoEnabled and
    // redoEnabled signals.
    ui->pbUndoEditPoint->setEnabled(false);
    ui->pbRedoEditPoint->setEnabled(false);
    connect(ui->pbUndoEditPoint, &QPushButton::clicked, m_templateEditor, &scMelvoEditor::undoHandlerChange);
    connect(ui->pbRedoEditPoint, &QPushButton::clicked, m_templateEditor, &scMelvoEditor::redoHandlerChange);
    connect(ui->pbResetTemplate, &QPushButton::clicked, m_templateEditor, &scMelvoEditor::resetModel);
    connect(ui->cbMelvoDistances, &QCheckBox::toggled, m_templateEditor, &scMelvoEditor::toggleDistances);
    connect(m_templateEditor, &scMelvoEditor::undoEnabled, this, &CmdMelvoEditor::updateUndoBotton);
    connect(m_templateEditor, &scMelvoEditor::redoEnabled, this, &CmdMelvoEditor::updateRedoBotton);
}

void CmdMelvoEditor::deleteMelvoEditor()
{
    if (!m_templateEditor) return;
    for (QObject* from : std::initializer_list<QObject*>{ui->pbUndoEditPoint, ui->pbRedoEditPoint,
                                                         ui->pbResetTemplate, ui->cbMelvoDistances})
        disconnect(from, nullptr, m_templateEditor, nullptr);
    m_templateEditor->disconnect(this);
    // A reshaped template makes the built appliance stale, so "melvo" is removed. The template
    // itself stays because it carries the edits, which is why cleanResults is not used here.
    if (m_templateEditor->isChanged()) {
        scene->removeObject(scene->getObjectByName(QStringLiteral("melvo")));
        emit definitionChanged();
        markModified();
    }
    delete m_templateEditor;
    m_templateEditor = nullptr;
}

void CmdMelvoEditor::onRedefineMelvo()
{
    // Any open editor is closed first, whatever the button says; a new one is opened only if the
    // button is now checked. The step shown afterwards follows from whether an editor exists.
    deleteMelvoEditor();
    if (ui->pbEditTemplateSurface->isChecked()) {
        if (haveInternalModels() && isDefined())
            initMelvoEditor();
        else {
            const QSignalBlocker block(ui->pbEditTemplateSurface);
            ui->pbEditTemplateSurface->setChecked(false);
        }
    }
    setUIforStep(m_templateEditor ? 2 : 0);
}

void CmdMelvoEditor::updateUndoBotton(bool enabled) { ui->pbUndoEditPoint->setEnabled(enabled); }

void CmdMelvoEditor::updateRedoBotton(bool enabled) { ui->pbRedoEditPoint->setEnabled(enabled); }

void CmdMelvoEditor::onExportUnloadedModels()
{
    // The watcher exists while an export is under way, and a second request is ignored until then.
    if (m_exportWatcher) return;
    const QFileInfo document(mainWindow ? mainWindow->getDocumentName() : QStringLiteral("Untitled"));
    // baseName stops at the first dot: a document "/work/case.v2.abc" proposes "/work/case.stl".
    // Without a main window the proposal is "Untitled.stl" in the current directory.
    const QString proposed = document.absolutePath() + QLatin1Char('/') + document.baseName() + QStringLiteral(".stl");
    const QString path = OS_application::getSaveFileName(nullptr, tr("Export models"), proposed,
                                                         tr("STL files (*.stl);;PLY Files (*.ply)"));
    if (path.isEmpty()) return;
    const QStringList suffixes{QStringLiteral("_upper"), QStringLiteral("_lower")};
    auto* w = new WorkerModelFiles;
    // The flag picks the suffix: upper takes index 0, "_upper", and lower takes index 1, "_lower".
    // An arch without a mesh is skipped and the other one is still written.
    for (const auto& [name, upper] : {std::pair{"upper_internal", true}, std::pair{"lower_internal", false}}) {
        Object3D* o = scene->getObjectByName(QLatin1String(name));
        if (!o || !o->getMesh()) continue;
        // A copy is written: the view stays free meanwhile.
        w->files.emplace_back(modelFilePath(path, suffixes[upper ? 0 : 1], suffixes),
                              std::make_unique<Mesh>(o->getMesh(), false, false));
    }
    writeModelFiles(m_exportWatcher, w, tr("Export models"), tr("Export models"),
                    [this](bool allWritten) { emit exportFinished(allWritten); });
}

// Removes what is derived from the boundaries. The curves and their "_cu_def" and "_cl_def" points
// stay, which deleteCurveEditor needs, as it calls this just after storing new points.
void CmdMelvoEditor::cleanResults()
{
    for (const QString& n : {QStringLiteral("melvo"), m_templateName, m_templateName + QStringLiteral("_def")})
        scene->removeObject(scene->getObjectByName(n));
}

void CmdMelvoEditor::leave()
{
    if (!started) return;
    if (treeView) {
        treeView->setOpacityOnOffMode(UPPER_ARCH, false);
        treeView->setOpacityOnOffMode(LOWER_ARCH, false);
    }
    onApply();
}

// An editor still open is closed by disconnecUI, which stores its changes, so the user need not
// finish the editing before going on.
void CmdMelvoEditor::onApply()
{
    emit definitionAdded();
    markModified();
    disconnecUI();
}

void CmdMelvoEditor::onCancel() { disconnecUI(); }

void CmdMelvoEditor::onApplyPostProcess() { applyPostProcessing(); }

// True means that the build has started, is already running or is not needed. The end is told by
// completedPostProcessing, which outside the Melvo scheme is emitted before this method returns.
bool CmdMelvoEditor::applyPostProcessing()
{
    setUIforStep(0);
    // Only the Melvo scheme builds the appliance; elsewhere the step has
    // nothing to build and completes at once.
    if (!wizard->isMelvo()) {
        emit completedPostProcessing();
        return true;
    }
    if (m_watcher) return true;
    if (mainWindow) mainWindow->showWaiter(true, tr("Prepare Melvo model"), true, false);
    // The tree and the view are locked because the worker gets pointers to the scene's own objects
    // and not copies; these must not change or go away while it runs.
    if (treeView) treeView->freeze();
    if (ui->OGLWidget) ui->OGLWidget->setEnabled(false);
    auto* w = new WorkerMakeMelvo;
    w->upperModel = scene->getObjectByName(QStringLiteral("upper_internal"));
    w->lowerModel = scene->getObjectByName(QStringLiteral("lower_internal"));
    w->templateObject = scene->getObjectByName(m_templateName);
    w->cellSize = 0.25;
    m_watcher = new QFutureWatcher<WorkerMakeMelvo*>();
    // The handler is connected before the future is set, so that the end of a very short job is
    // not missed.
    connect(m_watcher, &QFutureWatcher<WorkerMakeMelvo*>::finished, this, &CmdMelvoEditor::postProcessCompleted);
    m_watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), workerMelvo, w));
    scene->update();
    return true;
}

void CmdMelvoEditor::postProcessCompleted()
{
    if (!m_watcher) return;
    WorkerMakeMelvo* w = takeJob(m_watcher, this);
    bool built = false;
    QStringList problems;
    if (w) {
        // The worker reports its problems as untranslated source texts; they are translated here,
        // in the context "MelvoBuilders".
        for (const QString& p : w->problems)
            problems << QCoreApplication::translate("MelvoBuilders", p.toUtf8().constData());
        if (w->appliance) {
            if (Object3D* t = scene->getObjectByName(m_templateName)) t->setVisible(false);
            scene->removeObject(scene->getObjectByName(QStringLiteral("melvo")));
            if (Object3D* o = scene->setObject(w->appliance, QStringLiteral("melvo"), false, false))
                o->setUniformColor(QColor(Qt::yellow));
            // The mesh has been handed to the scene, so the worker's pointer to it is cleared
            // before the worker is deleted.
            w->appliance = nullptr;
            built = true;
        }
        delete w->upperResult;
        delete w->lowerResult;
        delete w;
    }
    // The waiter is taken down and the view enabled for both outcomes, before any warning is
    // shown.
    if (mainWindow) mainWindow->showWaiter(false, QString(), true, false);
    if (ui->OGLWidget) ui->OGLWidget->setEnabled(true);
    if (!built) {
        // Nothing to go on with: the step stays and says why.
        if (problems.isEmpty()) problems << tr("The appliance could not be built from the template.");
        warningMessage(tr("Prepare Melvo model"), problems.join(QLatin1Char('\n')));
        initialize();
        wizard->updateBar();
        return;
    }
    markModified();
    emit completedPostProcessing();
}
