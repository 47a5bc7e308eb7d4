/*
 * Lets the user lay, edit and remove swept bars on one arch at a time, then turns the arches,
 * their bands and their bars into internal models on a worker thread. Choosing a bar opens an
 * editor on its stored definition; if there is none, two picks on the arch make the definition
 * first. The index currentBar forms the scene names that are read and written, so an open editor
 * has to be closed, which stores its points, before that index changes. The flag started pairs
 * connecting the page with disconnecting it. When the job ends, its meshes go into the scene, and
 * the step either completes or opens again.
 */
#include "cmdunloadingbars.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

#include "Curve3D.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "SweptBarGeometry.h"
#include "Tools3D.h"
#include "TreeViewFrame.h"
#include "bandbrush.h"
#include "customopenglscene.h"
#include "frameworkbuilders.h"
#include "jobteardown.h"
#include "mainwindow.h"
#include "preferences.h"
#include "tools/sccurve.h"
#include "ui_mainwindow.h"
#include "wizard.h"
#include "commandkit.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

using cmdkit::latin;

using cmdkit::directionOr;

}  // namespace

CmdUnloadingBars::CmdUnloadingBars(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                                   int selectionFilter, MainWindow* mainWindow)
    : Command(action, button, checkable, entityType, selectionFilter, mainWindow)
{
    postProcessing = true;
}

// Connections go before the editor is deleted, so nothing it emits while dying reaches this
// half-destroyed object. The editor is deleted directly and not through deleteEditor, so its
// points are not written back to the scene here. The function given to dropJob frees the record
// and the two result meshes, which postProcessCompleted would otherwise have taken over.
CmdUnloadingBars::~CmdUnloadingBars()
{
    for (const QMetaObject::Connection& c : connections) disconnect(c);
    for (const QMetaObject::Connection& c : editorConnections) disconnect(c);
    delete editor;
    dropJob(watcher, this, [](WorkerMakeMelvo* w) {
        delete w->upperResult;
        delete w->lowerResult;
        delete w;
    });
}

QString CmdUnloadingBars::barName(const char* prefix) const { return QStringLiteral("%1%2").arg(latin(prefix)).arg(currentBar); }

void CmdUnloadingBars::markModified()
{
    if (mainWindow) mainWindow->updateDocumentState(QString(), false);
}

void CmdUnloadingBars::setActiveArchOpacity(int percent)
{
    if (treeView) treeView->setOpacity(upperActive ? UPPER_ARCH : LOWER_ARCH, percent, true);
}

// ---------------------------------------------------------------- definition

std::vector<point> CmdUnloadingBars::straightBarDefinition(point p0, point p1, bool upper, float fillet, float side,
                                                           float up)
{
    // With p0 equal to p1 the length is 0 and the division is skipped; the axis becomes X and all
    // the points fall on p0.
    const float D = meshkernel::dist(p0, p1);
    const point e = D > 0.0f ? (p1 - p0) / D : point(1, 0, 0);
    // The number of segments, so there is one point more. A 10 mm bar gets 4 points at 0, 3.33,
    // 6.67 and 10 mm; a 4 mm bar gets 3 at 0, 2 and 4 mm. Exactly 5 mm still gives two segments.
    const int k = D > 5.0f ? 3 : 2;
    std::vector<point> P;
    for (int i = 0; i < k; ++i) P.push_back(p0 + e * (float(i) * D / float(k)));
    // The end is added as picked rather than computed, so rounding cannot move it off p1.
    P.push_back(p1);
    const size_t n = P.size();
    std::vector<point> T(n);
    // Each point takes the direction of the segment that starts there. The last point starts none
    // and repeats the one before it, which is why at least two points are needed.
    for (size_t i = 1; i < n; ++i) T[i - 1] = directionOr(P[i] - P[i - 1], point(0, 0, 1));
    T[n - 1] = T[n - 2];
    // The section's up side points along -Y on the upper arch and +Y on the lower one.
    const point upDir = upper ? point(0, -1, 0) : point(0, 1, 0);
    std::vector<point> S(n), U(n);
    // Builds the section's two axes across the tangent. On the lower arch a bar along +X gets S =
    // (0, 0, -1) and U = (0, 1, 0), so U comes out as upDir. The first cross product vanishes when
    // a segment runs parallel to Y, hence the second direction handed to directionOr.
    for (size_t i = 0; i < n; ++i) {
        S[i] = directionOr(meshkernel::cross(upDir, T[i]), point(1, 0, 0));
        U[i] = directionOr(meshkernel::cross(T[i], S[i]), point(1, 0, 0));
    }
    // A fillet beyond half the section's smaller side less 0.1 (the most the bar
    // tool gives a section) would fold the bar's ends flat.
    const float limit = std::min(side, up) - 0.1f;
    // With the default 3 by 2 section the limit is 1.9, so a fillet of 2.5 becomes 1.9. The outer
    // max keeps the radius at 0 when a section is so small that the limit itself is negative.
    const float r = std::max(0.0f, std::min(fillet, limit));
    // Seven lists of n entries, one after the other: points, tangents, +side, +up, -side, -up, and
    // the radius in x. Four points give 28 entries. initEditor recognises the layout by its size
    // and reads the radius from the last entry, so neither the order nor the count can change here
    // alone.
    std::vector<point> def;
    def.reserve(7 * n);
    def.insert(def.end(), P.begin(), P.end());
    def.insert(def.end(), T.begin(), T.end());
    for (const point& s : S) def.push_back(s * side);
    for (const point& u : U) def.push_back(u * up);
    for (const point& s : S) def.push_back(s * -side);
    for (const point& u : U) def.push_back(u * -up);
    for (size_t i = 0; i < n; ++i) def.emplace_back(r, 0.0f, 0.0f);
    return def;
}

// ---------------------------------------------------------------- lifecycle

void CmdUnloadingBars::initialize()
{
    // The flag is cleared again by disconnecUI, so a second call without leaving in between
    // changes nothing and connects no slot twice.
    if (started) return;
    started = true;
    principalBar = 0;
    currentBar = -1;
    upperActive = true;
    lowerActive = false;
    updateUIForArchChange();
    // arch was looked up by updateUIForArchChange just above; without the arch in the scene the
    // page is not connected.
    if (arch) connectUI();
}

void CmdUnloadingBars::runCommand()
{
    if (started) return;
    principalBar = 0;
    currentBar = -1;
    upperActive = true;
    lowerActive = false;
    updateUIForArchChange();
    connectUI();
}

// Brings the scene and the tree in line with upperActive and lowerActive, so callers set both
// flags first. It also refreshes arch, which would otherwise still point to the arch shown before.
void CmdUnloadingBars::updateUIForArchChange()
{
    if (!scene || !wizard) return;
    const QStringList curves = upperActive ? QStringList{latin("bar_0"), latin("bar_1")}
                                           : QStringList{latin("bar_2"), latin("bar_3")};
    // The comparison is by whole name, so every curve other than the active arch's two is hidden,
    // whether it belongs to a bar or not.
    for (Curve3D* c : scene->getAllCurves()) c->setVisible(curves.contains(c->getName()));
    scene->showObjects(false, {latin("upperArch"), latin("lowerArch"), latin("bar_0"), latin("bar_1"), latin("bar_2"),
                               latin("bar_3")});
    scene->showAllMarkers(false);
    if (treeView) {
        treeView->enabledElements(lowerActive, upperActive, false, false, false, false, false, false, false, false,
                                  false, true, true, false, false, true);
        treeView->setAnnotationsEnabled(false);
        treeView->enabledHelp(false, QString());
        treeView->setUpperName(latin("upperArch"));
        treeView->setLowerName(latin("lowerArch"));
        treeView->updateTree(wizard->schemeHaveTADS(), false);
        for (TreeElement e : {EXPANDER, SUPPORTS, UPPER_LEFT_BAR, UPPER_RIGHT_BAR, LOWER_LEFT_BAR, LOWER_RIGHT_BAR})
            treeView->setElementVisibile(e, false);
        treeView->setElementVisibile(UPPER_DISCHARGES, true);
        treeView->setElementVisibile(LOWER_DISCHARGES, true);
        treeView->setExtendedEntites({latin("bar_0"), latin("bar_1")}, {latin("bar_2"), latin("bar_3")}, false);
        treeView->setOpacity(UPPER_ARCH, upperActive ? 100 : 0, true);
        treeView->setOpacity(LOWER_ARCH, lowerActive ? 100 : 0, true);
        treeView->setOpacity(UPPER_DISCHARGES, 0, true);
        treeView->setOpacity(LOWER_DISCHARGES, 0, true);
    }
    if (tools) tools->workingView(upperActive);
    arch = scene->getObjectByName(upperActive ? latin("upperArch") : latin("lowerArch"));
    if (arch) arch->setOpacity(1.0f);
}

// Puts the page into its starting state with no bar chosen, then connects it. The connections are
// kept in a list because disconnecUI must drop exactly these; left in place, each new entry would
// make every click run its slot once more.
void CmdUnloadingBars::connectUI()
{
    if (!ui || !scene) return;
    started = true;
    editor = nullptr;
    scene->setActiveMeshPicking(false);
    scene->setPickMode(false);
    updateUI();
    ui->pbUpperActiveBars->setChecked(true);
    ui->pbUBarLeft->setChecked(false);
    ui->pbUBarRight->setChecked(false);
    currentBar = -1;
    ui->frBarEditor->setEnabled(false);
    setFilletRange({});
    showChooseTip();
    connections << connect(ui->pbUpperActiveBars, &QPushButton::clicked, this, &CmdUnloadingBars::onChangeArch)
                << connect(ui->pbLowerActiveBars, &QPushButton::clicked, this, &CmdUnloadingBars::onChangeArch)
                << connect(ui->pbUBarLeft, &QPushButton::clicked, this, &CmdUnloadingBars::onChangeBar)
                << connect(ui->pbUBarRight, &QPushButton::clicked, this, &CmdUnloadingBars::onChangeBar)
                << connect(scene, &CustomOpenGLScene::pointPickedOnObject, this, &CmdUnloadingBars::onPointPickedOnMesh)
                << connect(scene, &CustomOpenGLScene::pickMissed, this, &CmdUnloadingBars::onPickMissed)
                << connect(scene, &CustomOpenGLScene::pointPickedOnCurve, this, &CmdUnloadingBars::onPickCurvePoint)
                << connect(scene, &CustomOpenGLScene::handlerPicked, this, &CmdUnloadingBars::onPickHandlerPoint)
                << connect(ui->pbDeleteCurrentBar, &QPushButton::clicked, this, &CmdUnloadingBars::onRemoveBar)
                << connect(ui->pbAddSegmentEnd, &QPushButton::clicked, this, &CmdUnloadingBars::onAddSegment)
                << connect(ui->pbAddSegmentBegin, &QPushButton::clicked, this, &CmdUnloadingBars::onAddSegment)
                << connect(ui->dsbFilletRadius, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                           &CmdUnloadingBars::onChangeFilletRadius);
    ui->pageUnloadingBars->setEnabled(wizard->editingEnabled());
    ui->stackedWidgetCommandUI->setCurrentIndex(Ui_PageUnloadingBars::PageUnloadingBarsIndex);
    // Pending events, clicks included, are handled inside this call, so it comes last, when the
    // state and the connections are complete.
    QApplication::processEvents();
}

void CmdUnloadingBars::disconnecUI()
{
    // Must run while the scene and currentBar still belong to the edited bar, since it stores the
    // edited points.
    deleteEditor();
    for (const QMetaObject::Connection& c : connections) disconnect(c);
    connections.clear();
    if (scene) {
        scene->setActiveMeshPicking(false);
        scene->setPickMode(false);
    }
    started = false;
}

// Does nothing once onApply has disconnected the page. The later deleteEditor inside disconnecUI
// finds no editor and returns at once, so the points are stored a single time.
void CmdUnloadingBars::leave()
{
    if (!started) return;
    if (treeView) treeView->cleanExtendedEntites();
    if (scene) scene->hideCommandTip();
    deleteEditor();
    resetPicking();
    if (scene) scene->hideMessage();
    disconnecUI();
}

void CmdUnloadingBars::onApply() { disconnecUI(); }

void CmdUnloadingBars::updateUI()
{
    if (!ui) return;
    ui->label_UBars->setText(upperActive ? tr("Upper unloading bars") : tr("Lower unloading bars"));
    ui->frBarEditor->setEnabled(currentBar >= 0 && firstShellContaining(scene, barName("bar_") + latin("_")));
}

// ---------------------------------------------------------------- arch and bar

void CmdUnloadingBars::onChangeArch(bool)
{
    const bool upper = ui->pbUpperActiveBars->isChecked();
    if (upper == upperActive && ui->pbLowerActiveBars->isChecked() == lowerActive) return;
    // Has to come before currentBar is reset: deleteEditor builds the name of the definition to
    // update from it, and with -1 the edited points would find no object and be lost.
    closeBarInEdit();
    // The first bar number of the arch; cleanResultsPartial tells the arches apart by it.
    principalBar = upper ? 0 : 2;
    currentBar = -1;
    upperActive = upper;
    lowerActive = ui->pbLowerActiveBars->isChecked();
    if (scene) {
        scene->setActiveMeshPicking(false);
        scene->setPickMode(false);
    }
    {
        const QSignalBlocker b1(ui->pbUBarLeft), b2(ui->pbUBarRight);
        ui->pbUBarLeft->setChecked(false);
        ui->pbUBarRight->setChecked(false);
    }
    ui->frBarEditor->setEnabled(false);
    updateUIForArchChange();
    updateUI();
    showChooseTip();
}

void CmdUnloadingBars::onChangeBar(bool)
{
    // Both buttons share this slot, so the sender decides; a direct call has no sender and goes by
    // the checked state.
    const bool left = sender() ? sender() == ui->pbUBarLeft : ui->pbUBarLeft->isChecked();
    {
        // The pair is made exclusive before the test for the same bar, so clicking the current
        // bar's button again leaves it checked.
        const QSignalBlocker b1(ui->pbUBarLeft), b2(ui->pbUBarRight);
        ui->pbUBarLeft->setChecked(left);
        ui->pbUBarRight->setChecked(!left);
    }
    // Left and right swap their order between the arches: the upper arch has left 1 and right 0,
    // the lower one left 2 and right 3.
    const int bar = upperActive ? (left ? 1 : 0) : (left ? 2 : 3);
    if (bar == currentBar) return;
    // Closes under the old number. Going from bar 1 to bar 0, the edits land in "bar_def_1"; with
    // the next line first they would overwrite "bar_def_0".
    closeBarInEdit();
    currentBar = bar;
    switchToNewBar();
}

void CmdUnloadingBars::resetPicking()
{
    pickCount = 0;
    if (scene) {
        if (startMarker) scene->removeMarker(startMarker, false);
        if (endMarker) scene->removeMarker(endMarker, false);
    }
    // Cleared together with the count, so no pointer to a removed marker is left for the next
    // pick.
    startMarker = endMarker = nullptr;
}

void CmdUnloadingBars::onPickMissed()
{
    // Speaks up only while an end point is really awaited: a bar chosen, no editor open and mesh
    // picking on.
    if (scene && currentBar >= 0 && !editor && scene->getActiveMeshPicking()) refusePick(missedPickReason());
}

// Ends either phase of work on a bar, picking or editing, and leaves currentBar alone; callers
// change it afterwards.
void CmdUnloadingBars::closeBarInEdit()
{
    currentPickRequest.clear();
    if (scene) {
        scene->hideMessage();
        scene->setActiveMeshPicking(false);
        scene->setPickMode(false);
    }
    deleteEditor();
    resetPicking();
}

// Leaves pickCount and the markers as they are; closeBarInEdit and the second pick are what reset
// them.
void CmdUnloadingBars::startPicking()
{
    if (!scene) return;
    scene->setActiveMeshPicking(true);
    scene->setPickMode(true);
    askForPick(tr("Define the initial bar's start and end point"));
    scene->showCommandTip(tr("Usage tip: Double left mouse button click for define start and end of the bar."));
    setActiveArchOpacity(100);
}

void CmdUnloadingBars::showChooseTip()
{
    if (scene) scene->showCommandTip(tr("Usage tip: Choose Left bar or Right bar to draw a new bar or to edit it."));
}

void CmdUnloadingBars::setFilletRange(const std::vector<point>& definition)
{
    if (!ui) return;
    // Without a definition this is the limit for a new bar, 1.9 with the 3 by 2 section, the same
    // bound straightBarDefinition applies.
    float limit = std::min(sectionSide, sectionUp) - 0.1f;
    if (!definition.empty()) {
        limit = 0.0f;
        for (const meshkernel::SweptSection& s : meshkernel::unpackSweptSections(definition))
            limit = std::max(limit, s.radiusLimit());
    }
    // Lowering the maximum makes the box clamp its value and emit valueChanged, which would reach
    // onChangeFilletRadius and alter the open bar's radius.
    const QSignalBlocker block(ui->dsbFilletRadius);
    // The maximum is kept from falling below the box's minimum when the sections allow hardly any
    // radius.
    ui->dsbFilletRadius->setMaximum(std::max(double(limit), ui->dsbFilletRadius->minimum()));
}

void CmdUnloadingBars::showEditTexts()
{
    if (!scene) return;
    scene->showCommandTip(tr("Usage tip: Edit the bar moving the handles, adding or removing segments."));
    scene->showMessage(tr("Edit the bar by moving manipulators, adding or removing segments, inserting or\nremoving "
                          "curve points with shift and double-clicking the position handler"),
                       true);
}

// Expects currentBar to be set and the previous bar closed. An existing bar goes to the editor, a
// new one to picking.
void CmdUnloadingBars::switchToNewBar()
{
    updateUI();
    Object3D* def = scene ? scene->getObjectByName(barName("bar_def_")) : nullptr;
    // Both parts are required, the drawn curve and a definition with points; if either is missing
    // the bar is drawn anew by picking.
    const bool defined = scene && scene->getCurveByName(barName("bar_")) && def && def->getMesh() &&
                         !def->getMesh()->vertices.empty();
    if (defined) {
        // The question is needed because initEditor removes the internal models. On refusal the
        // bar stays chosen, with no editor open and no picking started.
        if (isCompleted() && !confirmAction(tr("Edit the bar?"), tr("Are you sure?\nAll previously evaluated internal "
                                                                     "models will be deleted!")))
            return;
        initEditor(QString::number(currentBar), def->getMesh()->vertices, barName("bar_"));
        showEditTexts();
    } else {
        startPicking();
    }
    // Comes after updateUI and replaces the state set there: the editing controls work only on a
    // bar that is already defined.
    ui->frBarEditor->setEnabled(defined);
    emit definitionChanged();
    markModified();
}

void CmdUnloadingBars::onPointPickedOnMesh(point p, int, QString name)
{
    // Picks are ignored while an editor is open, so a stray double click cannot replace the bar
    // being edited.
    if (!scene || currentBar < 0 || editor) return;
    if (!name.contains(upperActive ? latin("upperArch") : latin("lowerArch"))) {
        refusePick(upperActive ? tr("That point is not on the upper arch, where this bar is drawn.")
                               : tr("That point is not on the lower arch, where this bar is drawn."));
        return;
    }
    // The first pick only sets a marker and counts; the second builds the bar. A refused pick
    // returned above, so it does not use up either end.
    if (pickCount == 0) {
        startMarker = scene->setMarker(&p[0], 0.5f, QColor(Qt::red), scene->uniqueMarkerName(latin("Pick0")));
        pickCount = 1;
    } else {
        endMarker = scene->setMarker(&p[0], 0.5f, QColor(Qt::red), scene->uniqueMarkerName(latin("Pick1")));
        const point p0 = startMarker ? startMarker->getMarkerPoint() : p;
        const point p1 = endMarker ? endMarker->getMarkerPoint() : p;
        std::vector<point> def = straightBarDefinition(p0, p1, upperActive, float(ui->dsbFilletRadius->value()),
                                                       sectionSide, sectionUp);
        // Any earlier definition of this bar goes first, so deleteEditor later finds just one
        // object of that name to update.
        removeShellsNamed(scene, {barName("bar_def_")});
        auto* m = new Mesh;
        // The mesh serves as mere storage: its vertices are the packed definition and it has no
        // faces.
        m->vertices = def;
        scene->setObject(m, barName("bar_def_"), false, true);
        initEditor(QString::number(currentBar), def, barName("bar_"));
        scene->setActiveMeshPicking(false);
        scene->setPickMode(false);
        currentPickRequest.clear();
        // Only now may the markers go, since the end points were read from them above.
        resetPicking();
        ui->frBarEditor->setEnabled(true);
        markModified();
        unlockNavigation();
        if (wizard) wizard->updateBar();
        showEditTexts();
    }
    emit definitionAdded();
    markModified();
}

// ---------------------------------------------------------------- editor

void CmdUnloadingBars::initEditor(const QString& label, std::vector<point> definition, const QString& curveName)
{
    if (!scene || !ui) return;
    // Opening a bar for editing already drops the internal models, as they would no longer match
    // the bars.
    cleanInternals();
    if (definition.empty() || definition.size() % 7 != 0) {
        // An older definition without the fillet list.
        const size_t n = definition.size() / 6;
        definition.resize(6 * n);
        for (size_t i = 0; i < n; ++i) definition.emplace_back(0.3f, 0.0f, 0.0f);
    }
    // The range comes before the value, because setValue clamps to the maximum in force.
    setFilletRange(definition);
    {
        const QSignalBlocker block(ui->dsbFilletRadius);
        // The last entry holds the last section's radius in x, so the box shows that one even if
        // the sections differ.
        ui->dsbFilletRadius->setValue(definition.empty() ? 0.3 : double(definition.back()[0]));
    }
    ui->pbUndoBar->setEnabled(false);
    ui->pbRedoBar->setEnabled(false);
    // Unlike deleteEditor, this stores nothing from the old editor. onChangeBar has closed it
    // beforehand, and the pick slot returns while one is open.
    delete editor;
    editor = new scCurve(label, definition, curveName, QColor(Qt::cyan), scene, true, true, true, false, false, true);
    editorConnections << connect(editor, &scCurve::curveChanged, this, &Command::definitionAdded)
                      << connect(editor, &scCurve::curveChanged, this, &CmdUnloadingBars::curveChanged)
                      << connect(editor, &scCurve::undoEnabled, this, &CmdUnloadingBars::onUndoEnabled)
                      << connect(editor, &scCurve::redoEnabled, this, &CmdUnloadingBars::onRedoEnabled)
                      << connect(ui->pbUndoBar, &QPushButton::clicked, this, &CmdUnloadingBars::onUndoChange)
                      << connect(ui->pbRedoBar, &QPushButton::clicked, this, &CmdUnloadingBars::onRedoChange);
    scene->setActiveCurvePicking(true);
}

// Closes the editor and is the place where edited points go back into the definition. currentBar
// must still be the edited bar's number.
void CmdUnloadingBars::deleteEditor()
{
    if (!editor) return;
    if (scene) {
        if (Object3D* def = scene->getObjectByName(barName("bar_def_")))
            if (def->getMesh()) def->getMesh()->vertices = editor->getScCurveDefinitionPoints();
    }
    setActiveArchOpacity(100);
    if (scene) scene->setActiveCurvePicking(false);
    for (const QMetaObject::Connection& c : editorConnections) disconnect(c);
    editorConnections.clear();
    if (ui) {
        ui->pbUndoBar->setEnabled(false);
        ui->pbRedoBar->setEnabled(false);
    }
    delete editor;
    editor = nullptr;
    // Back to the range of a new bar, since the range may have been widened or narrowed for the
    // closed one.
    setFilletRange({});
}

// Nothing is stored on each change; the points stay in the editor until deleteEditor takes them.
void CmdUnloadingBars::curveChanged() {}

void CmdUnloadingBars::onPickCurvePoint(point p, QString name)
{
    if (editor && name.contains(latin("bar_"))) editor->insertPoint(p);
}

void CmdUnloadingBars::onPickHandlerPoint(QString name, Qt::KeyboardModifiers modifiers)
{
    // The modifiers must equal Shift exactly, so Shift with Ctrl removes nothing.
    if (!editor || modifiers != Qt::KeyboardModifiers(Qt::ShiftModifier) || !name.contains(latin("VIEWPAN"))) return;
    bool ok = false;
    // The point's number is read from the last three characters, so a name ending in "012" gives
    // 12; if they are no number, point 0 is removed.
    const int index = name.right(3).toInt(&ok);
    editor->removePoint(ok ? index : 0);
}

void CmdUnloadingBars::onAddSegment()
{
    // The argument is false only for the begin button, so a call without a sender counts as the
    // end button.
    if (editor) editor->addSegment(sender() != ui->pbAddSegmentBegin);
}

void CmdUnloadingBars::onChangeFilletRadius(double value)
{
    // Answers changes made in the box by the user; those made by initEditor and setFilletRange are
    // blocked there.
    if (editor) editor->setSectionRadius(float(value));
}

void CmdUnloadingBars::onUndoChange()
{
    if (editor) editor->undoChanges();
}

void CmdUnloadingBars::onRedoChange()
{
    if (editor) editor->redoChanges();
}

void CmdUnloadingBars::onUndoEnabled(bool on)
{
    if (editor) ui->pbUndoBar->setEnabled(on);
}

void CmdUnloadingBars::onRedoEnabled(bool on)
{
    if (editor) ui->pbRedoBar->setEnabled(on);
}

void CmdUnloadingBars::onRemoveBar()
{
    if (currentBar < 0) return;
    if (!confirmAction(tr("Remove this bar?"), tr("Are you sure to delete this element?"))) return;
    // Comes before the removal, as it still writes into the definition object; the editor is then
    // gone before the curve it was opened on.
    deleteEditor();
    // The tube and the definition are scene objects, while the curve of the same name is held
    // separately and needs its own removal below.
    removeShellsNamed(scene, {barName("bar_"), barName("bar_def_")});
    if (scene)
        if (Curve3D* c = scene->getCurveByName(barName("bar_"))) scene->removeCurve(c, false);
    cleanInternals();
    emit definitionChanged();
    markModified();
    // currentBar is unchanged, so the next two picks draw the same bar again.
    startPicking();
    ui->frBarEditor->setEnabled(false);
    unlockNavigation();
    if (wizard) wizard->updateBar();
}

// ---------------------------------------------------------------- results

bool CmdUnloadingBars::isCompleted()
{
    // One model is enough, matching postProcessCompleted, which also accepts a result for a single
    // arch.
    return scene && (scene->getObjectByName(latin("upper_internal")) || scene->getObjectByName(latin("lower_internal")));
}

// Holds even with no bar drawn; makeInternalsRecord then simply passes empty bar lists.
bool CmdUnloadingBars::isDefined() { return true; }

void CmdUnloadingBars::cleanInternals() { removeShellsNamed(scene, {latin("upper_internal"), latin("lower_internal")}); }

void CmdUnloadingBars::cleanResults() { cleanInternals(); }

void CmdUnloadingBars::cleanResultsPartial()
{
    // principalBar is 0 for the upper arch and 2 for the lower, so only the active arch's model is
    // removed.
    removeShellsNamed(scene, {principalBar != 0 ? latin("lower_internal") : latin("upper_internal")});
}

WorkerMakeMelvo* CmdUnloadingBars::makeInternalsRecord() const
{
    auto* w = new WorkerMakeMelvo;
    if (!scene) return w;
    // Takes two consecutive numbers, 0 and 1 for the upper arch, 2 and 3 for the lower. Bands are
    // searched by part of the name because a thickness follows the number; bars are matched by the
    // whole name. Missing ones are skipped, and the pointers remain the scene's objects, not the
    // record's.
    const auto fill = [this](int first, std::vector<Object3D*>& bands, std::vector<Object3D*>& bars) {
        for (int n : {first, first + 1}) {
            if (Object3D* o = firstShellContaining(scene, QStringLiteral("band_%1").arg(n))) bands.push_back(o);
            if (Object3D* o = scene->getObjectByName(QStringLiteral("bar_%1").arg(n))) bars.push_back(o);
        }
    };
    w->upperModel = scene->getObjectByName(latin("upperArch"));
    fill(0, w->upperAreas, w->upperBars);
    w->lowerModel = scene->getObjectByName(latin("lowerArch"));
    fill(2, w->lowerAreas, w->lowerBars);
    if (prefs) w->cellSize = double(prefs->getTessellation());
    return w;
}

// Starts the job and returns at once; the outcome arrives in postProcessCompleted. A watcher that
// exists means a job is under way, so a second call starts no other.
bool CmdUnloadingBars::applyPostProcessing()
{
    if (!scene || watcher) return true;
    if (mainWindow) mainWindow->showWaiter(true, tr("Prepare internal models"), true, false);
    if (treeView) treeView->freeze();
    watcher = new QFutureWatcher<WorkerMakeMelvo*>();
    // Connected before setFuture, so that even a job that ends immediately is noticed.
    connect(watcher, &QFutureWatcherBase::finished, this, &CmdUnloadingBars::postProcessCompleted);
    // The record is filled here, on the calling thread, before the pool function starts.
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), workerMelvoInternals, makeInternalsRecord()));
    scene->update();
    return true;
}

void CmdUnloadingBars::postProcessCompleted()
{
    if (!watcher) return;
    WorkerMakeMelvo* w = takeJob(watcher, this);
    bool built = false;
    QStringList problems;
    if (w) {
        // The worker hands over untranslated source texts; they are translated here in the
        // "MelvoBuilders" context.
        for (const QString& p : w->problems)
            problems << QCoreApplication::translate("MelvoBuilders", p.toUtf8().constData());
        const std::pair<Mesh**, const char*> results[] = {{&w->upperResult, "upper_internal"},
                                                          {&w->lowerResult, "lower_internal"}};
        for (const auto& [result, name] : results) {
            // The pointer is taken out of the record before use, leaving one owner. A missing or
            // faceless mesh is dropped and does not count as built, and a model already in the
            // scene under that name is then left alone.
            Mesh* m = *result;
            *result = nullptr;
            if (!m || m->faces.empty()) {
                delete m;
                continue;
            }
            removeShellsNamed(scene, {latin(name)});
            if (Object3D* o = scene->setObject(m, latin(name), false, true)) o->setVisible(false);
            built = true;
        }
        delete w->appliance;
        delete w;
    }
    if (built) markModified();
    if (mainWindow) mainWindow->showWaiter(false, QString(), true, false);
    // The internal models stay hidden (the panel shows what it froze again).
    for (const char* name : {"upper_internal", "lower_internal"})
        if (Object3D* o = scene->getObjectByName(latin(name))) o->setVisible(false);
    scene->update();
    if (!built) {
        // Nothing the next steps could work on: the step stays and says why.
        if (problems.isEmpty()) problems << tr("No internal model could be built from the arches.");
        warningMessage(tr("Prepare internal models"), problems.join(QLatin1Char('\n')));
        // Opens the page again if it was left; while started is still set, the call returns at
        // once.
        initialize();
        if (wizard) wizard->updateBar();
        emit jobFinished();
        return;
    }
    // One arch was enough to go on: the user is told what was left out, and the step still
    // completes.
    if (!problems.isEmpty()) warningMessage(tr("Some internal models were left out"), problems.join(QLatin1Char('\n')));
    // Sent on both paths, whereas completedPostProcessing follows only when at least one model was
    // built.
    emit jobFinished();
    emit completedPostProcessing();
}
