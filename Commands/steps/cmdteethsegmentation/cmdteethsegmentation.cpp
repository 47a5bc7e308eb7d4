/*
 * Segments teeth from an arch scan by two picks per tooth, and lets the user edit the results.
 * onSegmentation builds a queue of teeth; the picks for the current one start a background fit on
 * a copy of the arch, and identificationCompleted either adds the tooth to the scene and moves on
 * or asks for the same tooth again. The scene holds the state, in objects named by a prefix and
 * the tooth's two digits, and connectUI reads the buttons from it. Mode 0 prepares teeth for
 * brackets, mode 1 the supporting teeth of the distalizer. Button vectors, templates and
 * connections last from connectUI to disconnecUI.
 */
#include "cmdteethsegmentation.h"

#include <QApplication>
#include <QFutureWatcher>
#include <QPushButton>
#include <QStackedWidget>
#include <QThreadPool>
#include <QToolButton>
#include <QtConcurrent/QtConcurrentRun>

#include "Axis3D.h"
#include "Curve3D.h"
#include "Handler3D.h"
#include "Marker3D.h"
#include "Object3D.h"
#include "TeethTemplates.h"
#include "Tools3D.h"
#include "TreeViewFrame.h"
#include "customopenglscene.h"
#include "jobteardown.h"
#include "tools/scbracketpositioner.h"
#include "mainwindow.h"
#include "toothsegmentation.h"
#include "ui_mainwindow.h"
#include "wizard.h"
#include "commandkit.h"

using meshkernel::point;
namespace ts = toothsegmentation;

namespace {

using cmdkit::kBlue;
using cmdkit::kRed;

}  // namespace

// ---- the identification job ----

WorkerToothIdentification* workerToothIdentification(WorkerToothIdentification* r)
{
    // A record without an arch goes back as it came, so the caller has to look at its identified
    // flag and its mesh before using it.
    if (!r || !r->arch) return r;
    const int q = ts::quadrantOf(r->tooth), n = ts::positionOf(r->tooth);
    meshkernel::Mesh* arch = r->arch.get();
    // The search tree is built here over the copied arch, so the job does not need the scene's
    // tree.
    meshkernel::KDtree tree(arch->vertices);
    const bool upper = ts::isUpperTooth(r->tooth);
    // One arch is handed over, in the upper or the lower pair of arguments depending on the tooth;
    // the other pair stays null.
    TeethTemplates templates(upper ? arch : nullptr, upper ? &tree : nullptr, upper ? nullptr : arch,
                             upper ? nullptr : &tree, point(0, 1, 0));
    std::vector<point> margin;
    r->identified = templates.identifyTooth(q, n, r->buccal, r->lingual, margin, point(), point());
    if (!r->identified) return r;
    r->marginLine = templates.getMarginLine();
    // From here the record carries the mesh. Whoever takes the record back must give the mesh to
    // the scene or delete it, as deleting the record alone does not appear to be enough for the
    // callers below.
    r->segmented = templates.getSegmentedTooth();
    // The frame can be missing although the tooth was identified; origin and axes are to be used
    // when haveFrame is true.
    r->haveFrame = templates.getTemplateWCS(q, n, r->origin, r->x, r->y, r->z, true);
    return r;
}

Object3D* addIdentifiedTooth(CustomOpenGLScene* scene, WorkerToothIdentification& r)
{
    if (!scene || !r.segmented) return nullptr;
    const QString& t = r.tooth;
    // What an earlier identification of the same tooth left goes first, so that looking up a name
    // finds the new object and not the old one.
    scene->removeCurve(scene->getCurveByName("marginLine_" + t));
    scene->removeObject(scene->getObjectByName("tooth_" + t));
    scene->removeAxis(scene->getAxisByName("az_" + t));
    scene->removeMarker(scene->getMarkerByName("toothUsed_" + t));
    scene->removeMarker(scene->getMarkerByName("bracketUsed_" + t));
    if (!r.marginLine.empty())
        if (Curve3D* line = scene->setCurve(r.marginLine, kRed, "marginLine_" + t, false)) line->setVisible(false);
    Object3D* tooth = scene->setObject(r.segmented, "tooth_" + t, false, false);
    // The mesh has been handed to the scene, so the record lets go of it and the caller can delete
    // the record without touching the tooth.
    r.segmented = nullptr;
    if (!tooth) return nullptr;
    tooth->setUniformColor(Qt::green);
    tooth->setOpacity(0.15f);
    if (r.haveFrame) {
        // The frame is stored in the tooth's mesh, with the origin also serving as centre of
        // rotation. The axis editor, makeAxis and the margin line cut read it from there later.
        tooth->getMesh()->setXref(r.origin, r.origin, r.x, r.y, r.z);
        // The drawn axis reaches 10 units to both sides of the origin: with the origin at 0 and z
        // = (0, 1, 0) it runs from (0, -10, 0) to (0, 10, 0).
        const point from = r.origin - r.z * 10.0f, to = r.origin + r.z * 10.0f;
        if (Axis3D* axis = scene->setAxis(from.data(), to.data(), kBlue, 1, "az_" + t)) axis->setAlwaysVisible(true);
        bracketmarkers::place(scene, "toothUsed_" + t, 0.0f, kRed);
        // Teeth at position 7 get no bracket flag: 16 receives both markers, 17 just toothUsed_17.
        if (!t.contains('7')) bracketmarkers::place(scene, "bracketUsed_" + t, 0.0f, kRed);
    }
    return tooth;
}

void removeToothObjects(CustomOpenGLScene* scene, const QString& t)
{
    if (!scene) return;
    scene->removeCurve(scene->getCurveByName("marginLine_" + t));
    scene->removeObject(scene->getObjectByName("tooth_" + t));
    // Jig and cut are built for this tooth, so they go with it; addIdentifiedTooth leaves them
    // alone when it replaces a tooth.
    scene->removeObject(scene->getObjectByName("jig_" + t));
    scene->removeObject(scene->getObjectByName("cut_" + t));
    scene->removeAxis(scene->getAxisByName("az_" + t));
    scene->removeMarker(scene->getMarkerByName("bracketUsed_" + t));
    scene->removeMarker(scene->getMarkerByName("toothUsed_" + t));
}

// ---- construction ----

CmdTeethSegmentation::CmdTeethSegmentation(QAction* action, QWidget* button, bool checkable,
                                           ModelTreeEntityType entityType, int selectionFilter,
                                           MainWindow* mainWindow, int mode)
    : Command(action, button, checkable, entityType, selectionFilter, mainWindow), m_mode(mode)
{
    // Bracket placement follows the segmentation in mode 0; mode 1 has no such stage.
    postProcessing = mode == 0;
}

CmdTeethSegmentation::~CmdTeethSegmentation()
{
    // A job may still be running when the command goes away; the function given here frees the
    // mesh and the record it returns.
    dropJob(m_identification, this, [](WorkerToothIdentification* r) {
        delete r->segmented;
        delete r;
    });
    delete m_templates;
}

// ---- helpers ----

int CmdTeethSegmentation::indexOfTooth(const QString& t) const
{
    // Buttons are matched by the two digits at the end of their object names. The index holds for
    // all four button vectors, and the result is -1 while the page is disconnected and the vectors
    // are empty.
    for (size_t i = 0; i < m_editButtons.size(); ++i)
        if (m_editButtons[i]->objectName().endsWith(t)) return int(i);
    return -1;
}

QString CmdTeethSegmentation::toothOfSender() const
{
    const QObject* s = sender();
    // Works inside a slot reached by a signal; on a direct call there is no sender and the result
    // is empty.
    return s ? s->objectName().right(2) : QString();
}

bool CmdTeethSegmentation::hasArchOf(const QString& t) const { return ts::isUpperTooth(t) ? m_hasUpper : m_hasLower; }

bool CmdTeethSegmentation::isSegmented(const QString& t) const
{
    // The margin line, not the tooth mesh, is what marks a tooth as segmented for the buttons, the
    // queue and the end message.
    return scene->getCurveByName("marginLine_" + t) != nullptr;
}

void CmdTeethSegmentation::styleSegmentedTooth(Object3D* tooth)
{
    // Null is accepted so that connectUI can pass the lookup result for each tooth, segmented or
    // not.
    if (!tooth) return;
    tooth->setOpacity(0.15f);
    tooth->setCrossingWCSPlane(0, 0, Qt::black, tooth->getOpacity());
    tooth->setCrossingWCSPlane(1, 1, Qt::red, tooth->getOpacity());
    tooth->enableCrossingPlane(0, true);
    tooth->enableCrossingPlane(1, true);
    tooth->crossing = true;
    tooth->setUniformColor(Qt::green);
    tooth->setVisible(true);
}

void CmdTeethSegmentation::makeFlagMarker(const QString& name)
{
    // The marker is a flag: its presence carries the meaning, and its value stays 0. One that
    // exists is kept.
    if (!scene->getMarkerByName(name)) bracketmarkers::place(scene, name, 0.0f, kRed);
}

void CmdTeethSegmentation::makeAxis(const QString& t, const point& o, const point& z)
{
    scene->removeAxis(scene->getAxisByName("az_" + t));
    const point from = o - z * 10.0f, to = o + z * 10.0f;
    if (Axis3D* axis = scene->setAxis(from.data(), to.data(), kBlue, 1, "az_" + t)) axis->setAlwaysVisible(true);
}

void CmdTeethSegmentation::documentChanged()
{
    emit definitionChanged();
    mainWindow->updateDocumentState(QString(), false);
}

// Fades each arch fully in or out; the teeth follow the arch sliders while the tree has them
// enabled.
void CmdTeethSegmentation::setArchSliders(bool upper, bool lower)
{
    if (!treeView) return;
    treeView->setOpacity(UPPER_ARCH, upper ? 100 : 0, true);
    treeView->setOpacity(LOWER_ARCH, lower ? 100 : 0, true);
}

QString CmdTeethSegmentation::getPickPointMessageFor(const QString& t, int c) const
{
    return ts::pickPointMessage(t, c);
}

// ---- predicates and hooks ----

bool CmdTeethSegmentation::canSegment() const
{
    if (m_mode == 0) return true;
    // The choice is read from the checked select buttons, so a tooth counts here before it has
    // been segmented. A side is served by either of its two teeth: with 14, 23, 16 and 26 checked,
    // all four arguments are true.
    auto checked = [this](const char* id) {
        for (QToolButton* b : m_selectButtons)
            if (b->objectName().endsWith(QLatin1String(id))) return b->isChecked();
        return false;
    };
    return ts::supportingTeethComplete(checked("13") || checked("14"), checked("23") || checked("24"), checked("16"),
                                       checked("26"));
}

// In mode 1 there is work as long as one chosen tooth has no margin line. Together with canSegment
// this decides whether the start button is enabled.
bool CmdTeethSegmentation::haveToSegment() const
{
    if (m_mode == 0) return true;
    for (QToolButton* b : m_selectButtons)
        if (b->isChecked() && !isSegmented(b->objectName().right(2))) return true;
    return false;
}

bool CmdTeethSegmentation::isDefined()
{
    // One segmented tooth is enough in mode 0. Mode 1 asks for the supporting teeth and looks for
    // their meshes in the scene, not at the buttons.
    if (m_mode == 0) return !scene->getAllCurvesStartingWithName("marginLine_").isEmpty();
    QSet<QString> segmented;
    for (const char* id : {"13", "14", "23", "24", "16", "26"})
        if (scene->getObjectByName(QString("tooth_") + id)) segmented.insert(id);
    return ts::supportingTeethComplete(segmented);
}

bool CmdTeethSegmentation::isCompleted()
{
    // Brackets left from an earlier segmentation do not complete a step whose
    // teeth were cleaned away.
    if (m_mode == 0) return isDefined() && !scene->getAllObjectStartingWithName("bracket_").isEmpty();
    return isDefined();
}

void CmdTeethSegmentation::cleanResults()
{
    for (Curve3D* c : scene->getAllCurvesStartingWithName("marginLine_")) scene->removeCurve(c);
    for (Object3D* o : scene->getAllObjectStartingWithName("tooth_")) scene->removeObject(o);
    for (Axis3D* a : scene->getAllAxisStartingWithName("az_")) scene->removeAxis(a);
    for (Marker3D* m : scene->getAllMarkerStartingWithName("toothUsed_")) scene->removeMarker(m);
    for (Marker3D* m : scene->getAllMarkerStartingWithName("bracketUsed_")) scene->removeMarker(m);
}

bool CmdTeethSegmentation::applyPostProcessing()
{
    // The brackets are placed before the signal goes out, so a receiver finds them in the scene.
    placeBrackets();
    emit completedPostProcessing();
    return true;
}

void CmdTeethSegmentation::placeBrackets()
{
    // Seconds on a real arch: the busy page shows while the brackets are placed
    // (it is gone before the wizard moves on to the bracket step).
    const MainWindow::BusyScope busy(mainWindow, tr("Placing the brackets"));
    // Brackets, jigs and cuts of an earlier placement are cleared by prefix, including those of
    // teeth that are no longer segmented and would not be replaced below.
    for (const char* prefix : {"jig_", "cut_", "bracket_"})
        for (Object3D* o : scene->getAllObjectStartingWithName(prefix)) scene->removeObject(o);
    scene->removeMarker(scene->getMarkerByName("upperTable"));
    scene->removeMarker(scene->getMarkerByName("lowerTable"));

    // The bracket family stays in the document once chosen.
    int family = bracketmarkers::value(scene, "bracketScheme");
    // A negative value means that no family has been stored yet. The default is then kept as the
    // value of a fully transparent marker, so the next placement finds it and does not choose
    // again.
    if (family < 0) {
        family = ts::defaultBracketFamily(wizard->isBracketTray(), wizard->isDigitalDistalizer());
        bracketmarkers::place(scene, "bracketScheme", float(family), QColor(0, 0, 0, 0));
    }

    scBracketPositioner positioner(scene, scBracketPositioner::BracketFamily(family), 0, 0.0f);
    // Gives -1 for an arch that is not in the scene, 0 when the family is positioned by the middle
    // of the tooth and needs no table search, and otherwise the best matching table.
    const auto tableOf = [&](bool upper) {
        if (!scene->getObjectByName(upper ? "upperArch" : "lowerArch")) return -1;
        return positioner.usesMidToothPositioning() ? 0 : positioner.getBestTableMatch(upper);
    };
    const int upperTable = tableOf(true), lowerTable = tableOf(false);
    // A table marker is placed for an arch that exists; without one, the marker stays removed, as
    // done above.
    if (upperTable != -1) bracketmarkers::place(scene, "upperTable", float(upperTable), QColor(Qt::green));
    if (lowerTable != -1) bracketmarkers::place(scene, "lowerTable", float(lowerTable), QColor(Qt::yellow));
    if (wizard->isIndirectBonding())
        scene->showMessage(ts::bracketTablesMessage(upperTable, lowerTable), false, false, false);

    // The vectors run in parallel and both arches are collected into the same ones, so index i has
    // to mean the same tooth in each. The jigs are the exception: they can be missing altogether,
    // hence the check in the loop.
    std::vector<QString> teeth;
    std::vector<meshkernel::Mesh*> brackets, jigs, cuts;
    std::vector<bool> collisions;
    positioner.getBracketsPositioned(true, upperTable, teeth, brackets, jigs, cuts, collisions);
    positioner.getBracketsPositioned(false, lowerTable, teeth, brackets, jigs, cuts, collisions);
    for (size_t i = 0; i < teeth.size(); ++i) {
        const QString& t = teeth[i];
        if (Object3D* b = scene->setObject(brackets[i], "bracket_" + t, false, false)) {
            b->setObjectMetallic(1.0f);
            // Brackets are made for the teeth the positioner returns but shown for those flagged
            // with bracketUsed, so the flag can be changed without placing them again.
            b->setVisible(scene->getMarkerByName("bracketUsed_" + t) != nullptr);
        }
        if (!jigs.empty())
            if (Object3D* j = scene->setObject(jigs[i], "jig_" + t, false, false)) {
                // A red jig marks a collision reported by the positioner, a blue one has none.
                j->setUniformColor(collisions[i] ? QColor(Qt::red) : QColor(Qt::blue));
                j->setOpacity(0.4f);
            }
        scene->setObject(cuts[i], "cut_" + t, false, true);
    }
}

void CmdTeethSegmentation::initialize()
{
    // Set up once per visit: disconnecUI clears the flag when the page is left.
    if (started) return;
    started = true;
    scene->showObjects(false, {"lowerArch", "upperArch"});
    scene->showCurves(false, {});
    scene->showMarkers(false, {});
    // The distalizer is shown from the upper working view; other work starts from the front, where
    // both arches can be seen.
    if (wizard->isDigitalDistalizer())
        tools->workingView(true);
    else
        tools->frontView();
    tools->fitView();
    if (treeView) {
        // The arch sliders also fade the segmented teeth.
        treeView->setTeethEnabled(true);
        treeView->setAnnotationsEnabled(false);
        treeView->enabledHelp(false, QString());
        treeView->updateTree(wizard->schemeHaveTADS(), false);
        for (TreeElement row : {EXPANDER, TADS, FRAMEWORK}) treeView->setElementVisibile(row, false);
        treeView->enabledElements(true, true, false, false, false, false, false, false, false, false, false, false,
                                  false, false, false, true);
        const bool upper = wizard->isUpperWorkingArch();
        setArchSliders(upper, !upper);
    }
    ui->pbDirectSaveChanges->hide();
    ui->pbBack->hide();
    connectUI();
}

void CmdTeethSegmentation::runCommand()
{
    if (!started) connectUI();
}

void CmdTeethSegmentation::leave()
{
    // Nothing to undo on a page that was not started, or whose leaving has already run through
    // disconnecUI.
    if (!started) return;
    scene->hideCommandTip();
    onApply();
    if (treeView) treeView->setTeethEnabled(false);
}

void CmdTeethSegmentation::onApply() { disconnecUI(); }

// ---- page ----

void CmdTeethSegmentation::connectUI()
{
    // A page connected twice would answer every click twice.
    if (!m_connections.isEmpty()) {
        // disconnecUI clears the flag, but a page that is merely connected again has not been
        // left, so the earlier value is put back.
        const bool wasStarted = started;
        disconnecUI();
        started = wasStarted;
    }
    setCommandTitle(tr("Teeth Segmenter"));
    // The arch pointers are kept until the page is connected again; picks and fits go through them
    // without another lookup.
    m_upperArch = scene->getObjectByName("upperArch");
    m_lowerArch = scene->getObjectByName("lowerArch");
    m_hasUpper = m_upperArch != nullptr;
    m_hasLower = m_lowerArch != nullptr;

    ui->frBrackets->hide();
    ui->frTeethSegmenter->show();
    ui->stackedWidgetArches->setCurrentIndex(0);
    if (wizard->isUpperWorkingArch())
        ui->pbEditUpperArch->setChecked(true);
    else
        ui->pbEditLowerArch->setChecked(true);
    ui->frEditTooth->hide();
    ui->pbEditUpperArch->setEnabled(m_hasUpper);
    ui->pbEditLowerArch->setEnabled(m_hasLower);

    // Names of older documents.
    for (Axis3D* a : scene->getAllAxisStartingWithName("az-")) a->setName(QString(a->getName()).replace('-', '_'));
    for (Object3D* o : scene->getAllObjectStartingWithName("Cut_")) o->setName(QString(o->getName()).replace('C', 'c'));

    m_removeButtons.clear();
    m_selectButtons.clear();
    m_useButtons.clear();
    m_editButtons.clear();
    for (const QString& t : ts::toothOrder()) {
        // The form's button arrays run by quadrant with eight places each: tooth 26, quadrant 2
        // and position 6, gives (2 - 1) * 8 + 6 - 1 = 13. The vectors filled here follow
        // toothOrder instead, so one index addresses the same tooth in all four.
        const int i = (ts::quadrantOf(t) - 1) * 8 + ts::positionOf(t) - 1;
        m_removeButtons.push_back(ui->tbTooth[i]);
        m_selectButtons.push_back(ui->tbToothA[i]);
        m_useButtons.push_back(ui->tbToothB[i]);
        m_editButtons.push_back(ui->pbTooth[i]);
    }
    // The bracket step shares these buttons and hides the remove buttons: the
    // page shows its own set again.
    for (size_t i = 0; i < m_removeButtons.size(); ++i) {
        m_removeButtons[i]->setToolTip(tr("Delete segmented tooth"));
        m_removeButtons[i]->setVisible(true);
        m_editButtons[i]->setVisible(true);
        m_selectButtons[i]->setToolTip(tr("Use this tooth"));
        // The two modes show different choice buttons: mode 1 picks the supporting teeth, mode 0
        // the teeth used for the bracket analysis.
        m_selectButtons[i]->setVisible(m_mode == 1);
        m_useButtons[i]->setToolTip(tr("Use this tooth for the\nbrackets position analysis"));
        m_useButtons[i]->setVisible(m_mode == 0);
        m_editButtons[i]->setToolTip(tr("Edit tooth segmentation"));
    }

    // Both arches are shown if present, in place of the single working arch that initialize set.
    setArchSliders(m_hasUpper, m_hasLower);
    // These templates work on the scene's own meshes and trees and serve the margin line editor.
    // The identification job builds its own set on a copy, so the two do not share data.
    m_templates = new TeethTemplates(m_upperArch ? m_upperArch->getMesh() : nullptr,
                                     m_upperArch ? m_upperArch->getKdTree() : nullptr,
                                     m_lowerArch ? m_lowerArch->getMesh() : nullptr,
                                     m_lowerArch ? m_lowerArch->getKdTree() : nullptr, point(0, 1, 0));

    for (size_t i = 0; i < m_removeButtons.size(); ++i) {
        // The buttons are brought in line with the scene: the margin line decides about remove,
        // edit and use, the toothUsed marker about the use and select states.
        const QString t = ts::toothOrder()[int(i)];
        Curve3D* line = scene->getCurveByName("marginLine_" + t);
        if (line) line->setVisible(false);
        styleSegmentedTooth(scene->getObjectByName("tooth_" + t));
        const bool used = scene->getMarkerByName("toothUsed_" + t) != nullptr;
        // The remove, select and use buttons report each change of state, also one made by code,
        // and other steps share them; without the block this would look like clicks.
        for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{m_removeButtons[i], m_selectButtons[i],
                                                                          m_useButtons[i], m_editButtons[i]})
            b->blockSignals(true);
        m_removeButtons[i]->setChecked(line != nullptr);
        m_removeButtons[i]->setEnabled(hasArchOf(t));
        m_editButtons[i]->setEnabled(line != nullptr);
        m_editButtons[i]->setChecked(false);
        m_useButtons[i]->setEnabled(line != nullptr);
        m_useButtons[i]->setChecked(used);
        m_selectButtons[i]->setChecked(used);
        m_selectButtons[i]->setEnabled(true);
        for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{m_removeButtons[i], m_selectButtons[i],
                                                                          m_useButtons[i], m_editButtons[i]})
            b->blockSignals(false);
    }

    ui->frSkipToothDefinition->hide();
    // Teeth at position 8 are not offered. This has to come after the loop above, which enables
    // the remove and select buttons.
    for (const char* t : {"18", "28", "38", "48"}) setToothButtonsEnabled(t, false);
    if (wizard->isDigitalDistalizer()) {
        scene->showCommandTip(isDefined()
                                  ? tr("Usage tip: Edit the teeth segmentation.")
                                  : tr("Usage tip: Define the supporting teeth of the Digital Distalizer and proceed "
                                       "to segmentation."));
        // In mode 1 these teeth cannot be supporting teeth, so their buttons are off.
        for (const char* t : {"17", "27", "11", "21", "12", "22", "15", "25"}) setToothButtonsEnabled(t, m_mode != 1);
    } else {
        scene->showCommandTip(tr("Usage tip: Start or edit teeth segmentation."));
    }

    // Connections collected here are cut together in disconnecUI. The pick, miss and edit
    // connections come and go with a run or an edit and are kept in members of their own.
    auto keep = [this](QMetaObject::Connection c) { m_connections << c; };
    keep(connect(ui->pbEditUpperArch, &QPushButton::clicked, this, &CmdTeethSegmentation::onChangeArch));
    keep(connect(ui->pbEditLowerArch, &QPushButton::clicked, this, &CmdTeethSegmentation::onChangeArch));
    keep(connect(ui->pbEditClose, &QPushButton::clicked, this, &CmdTeethSegmentation::onCloseEdit));
    keep(connect(ui->pbEditWCS, &QPushButton::clicked, this, &CmdTeethSegmentation::onEditWCS));
    keep(connect(ui->pbEditMarginLine, &QPushButton::clicked, this, &CmdTeethSegmentation::onEditMarginLine));
    keep(connect(ui->pbStartSegmentation, &QPushButton::clicked, this, &CmdTeethSegmentation::onSegmentation));
    keep(connect(ui->pbSkipToothDefinition, &QPushButton::clicked, this, &CmdTeethSegmentation::onSkipTooth));
    keep(connect(ui->pbBackToothDefinition, &QPushButton::clicked, this, &CmdTeethSegmentation::onPrevTooth));
    for (size_t i = 0; i < m_removeButtons.size(); ++i) {
        // toggled also fires when code changes the state, so code that sets these three kinds of
        // button blocks their signals. The edit buttons use clicked, which setChecked does not
        // emit.
        keep(connect(m_removeButtons[i], &QToolButton::toggled, this, &CmdTeethSegmentation::onRemoveTooth));
        keep(connect(m_selectButtons[i], &QToolButton::toggled, this, &CmdTeethSegmentation::onSelectTooth));
        keep(connect(m_useButtons[i], &QToolButton::toggled, this, &CmdTeethSegmentation::onUseTooth));
        keep(connect(m_editButtons[i], &QPushButton::clicked, this, &CmdTeethSegmentation::onEditTooth));
    }

    ui->pbStartSegmentation->setEnabled(canSegment() && haveToSegment());
    ui->stackedWidgetArches->setCurrentIndex(ui->pbEditUpperArch->isChecked() ? 0 : 1);
    ui->pageTeethSegmenter->setEnabled(wizard->editingEnabled());
    ui->stackedWidgetCommandUI->setCurrentIndex(Ui_PageTeethSegmenter::PageTeethSegmenterIndex);
    QApplication::processEvents();
}

void CmdTeethSegmentation::disconnecUI()
{
    // An identification still running uses the fitter: its result is dropped.
    if (m_identification) {
        QFutureWatcher<WorkerToothIdentification*>* watcher = m_identification;
        // The member is cleared and the watcher disconnected before waiting, so
        // identificationCompleted cannot run for a page that is being taken apart. The wait blocks
        // until the job returns its record, which then has to be freed here with its mesh.
        m_identification = nullptr;
        watcher->disconnect(this);
        watcher->waitForFinished();
        if (WorkerToothIdentification* r = watcher->result()) {
            delete r->segmented;
            delete r;
        }
        watcher->deleteLater();
        // Closes the waiter that startIdentification opened, since identificationCompleted will
        // not do it.
        mainWindow->showWaiter(false, QString(), true, true);
    }
    scene->hideMessage();
    cleanPoints();
    delete m_templates;
    m_templates = nullptr;
    for (const QMetaObject::Connection& c : m_connections) disconnect(c);
    m_connections.clear();
    // These belong to a run or a margin line edit that may still be open. Disconnecting a
    // connection that was not made does nothing.
    disconnect(m_pickConnection);
    disconnect(m_missConnection);
    disconnect(m_editConnection);
    for (size_t i = 0; i < m_removeButtons.size(); ++i) {
        m_removeButtons[i]->setToolTip(QString());
        m_selectButtons[i]->setToolTip(QString());
        m_useButtons[i]->setToolTip(QString());
        m_editButtons[i]->setToolTip(QString());
    }
    // With the vectors empty, indexOfTooth returns -1 and late calls by tooth name fall through
    // without effect.
    m_removeButtons.clear();
    m_selectButtons.clear();
    m_useButtons.clear();
    m_editButtons.clear();
    started = false;
}

// A tooth without a button on the page is ignored, so callers can pass fixed lists of teeth.
void CmdTeethSegmentation::setToothButtonsEnabled(const QString& t, bool enabled)
{
    const int i = indexOfTooth(t);
    if (i < 0) return;
    m_removeButtons[size_t(i)]->setEnabled(enabled);
    m_selectButtons[size_t(i)]->setEnabled(enabled);
    m_useButtons[size_t(i)]->setEnabled(enabled);
    m_editButtons[size_t(i)]->setEnabled(enabled);
}

void CmdTeethSegmentation::onChangeArch()
{
    ui->stackedWidgetArches->setCurrentIndex(ui->pbEditUpperArch->isChecked() ? 0 : 1);
}

// ---- per-tooth buttons ----

void CmdTeethSegmentation::onSelectTooth(bool checked)
{
    // Keeps at most one tooth of a side pair chosen. Suppose 13 is chosen and segmented and the
    // user checks 14: on refusal 14 is unchecked again and 13 stays; on consent 13 is unchecked
    // and its objects are removed.
    const QString t = toothOfSender();
    auto* senderButton = qobject_cast<QToolButton*>(sender());
    const int i = indexOfTooth(t);
    if (i < 0 || !senderButton) return;
    auto confirmRemoval = [this]() {
        return confirmAction(tr("Remove this segmented tooth?"),
                             tr("Are you sure?\nAll elements built later using this element will be deleted."));
    };
    if (checked) {
        // The other tooth of the side pair goes; its segmentation is work the
        // user confirms before it is thrown away.
        const QString other = ts::pairedSupportingTooth(t);
        const int j = other.isEmpty() ? -1 : indexOfTooth(other);
        if (j >= 0 && m_selectButtons[size_t(j)]->isChecked()) {
            if (isSegmented(other) && !confirmRemoval()) {
                // Without the block, taking the check back would enter this slot again as a
                // deselection of the tooth.
                const QSignalBlocker block(senderButton);
                senderButton->setChecked(false);
                return;
            }
            // The partner is unchecked silently because its removal is done right here; its own
            // signal would ask the user a second time.
            const QSignalBlocker block(m_selectButtons[size_t(j)]);
            m_selectButtons[size_t(j)]->setChecked(false);
            removeToothObjects(scene, other);
            for (QAbstractButton* b :
                 std::initializer_list<QAbstractButton*>{m_editButtons[size_t(j)], m_removeButtons[size_t(j)],
                                                         m_useButtons[size_t(j)]})
                b->setEnabled(false);
            // Unchecking these two with signals on would call onUseTooth and onRemoveTooth, and
            // the latter opens another confirmation.
            const QSignalBlocker b1(m_useButtons[size_t(j)]), b2(m_removeButtons[size_t(j)]);
            m_useButtons[size_t(j)]->setChecked(false);
            m_removeButtons[size_t(j)]->setChecked(false);
        }
    } else {
        if (isSegmented(t) && !confirmRemoval()) {
            const QSignalBlocker block(senderButton);
            // The user kept the tooth, so the check returns without this slot running again.
            senderButton->setChecked(true);
            return;
        }
        removeToothObjects(scene, t);
        m_editButtons[size_t(i)]->setEnabled(false);
        m_removeButtons[size_t(i)]->setEnabled(false);
        m_useButtons[size_t(i)]->setEnabled(false);
        const QSignalBlocker b1(m_useButtons[size_t(i)]), b2(m_removeButtons[size_t(i)]);
        m_useButtons[size_t(i)]->setChecked(false);
        m_removeButtons[size_t(i)]->setChecked(false);
    }
    // Both conditions can change with one click: the set of supporting teeth may become complete
    // or incomplete, and a newly chosen tooth may still need segmenting.
    ui->pbStartSegmentation->setEnabled(canSegment() && haveToSegment());
    documentChanged();
    scene->update();
}

void CmdTeethSegmentation::onUseTooth(bool checked)
{
    const QString t = toothOfSender();
    // The marker is removed in either case and made again when checked, so there is one marker at
    // most and its presence equals the button's state.
    scene->removeMarker(scene->getMarkerByName("toothUsed_" + t));
    if (checked) makeFlagMarker("toothUsed_" + t);
    documentChanged();
    scene->update();
}

void CmdTeethSegmentation::onRemoveTooth(bool checked)
{
    // The remove button is checked while its tooth is segmented, and the slot runs after the click
    // has flipped it. So checked == false is the request to remove a segmented tooth, and checked
    // == true a click on a tooth with nothing to remove.
    auto* button = qobject_cast<QToolButton*>(sender());
    const QString t = toothOfSender();
    const int i = indexOfTooth(t);
    if (!button || i < 0) return;
    const bool confirmed =
        confirmAction(tr("Remove this segmented tooth?"),
                      tr("Are you sure?\nAll elements built later using this element will be deleted."));
    if (confirmed && checked) {
        // A click on a tooth that is not segmented: nothing to remove.
        const QSignalBlocker block(button);
        button->setChecked(false);
        return;
    }
    if (confirmed) {
        // The button is already unchecked at this point, which matches a tooth without
        // segmentation; what is left is to clear the scene and the buttons that need a tooth.
        removeToothObjects(scene, t);
        m_editButtons[size_t(i)]->setEnabled(false);
        m_useButtons[size_t(i)]->setEnabled(false);
        {
            const QSignalBlocker block(m_useButtons[size_t(i)]);
            m_useButtons[size_t(i)]->setChecked(false);
        }
        documentChanged();
        scene->update();
    } else {
        const QSignalBlocker block(button);
        // On refusal the click is undone by restoring the state before it: an unchecked button
        // becomes checked again.
        button->setChecked(!checked);
    }
    // In mode 1 the tooth stays chosen after its segmentation is removed, so haveToSegment turns
    // true and the run can be started for it.
    ui->pbStartSegmentation->setEnabled(canSegment() && haveToSegment());
}

// ---- the picking run ----

void CmdTeethSegmentation::cleanPoints()
{
    // Clears the markers alone; the callers that want the picks asked for again set m_pickCount to
    // 0 themselves.
    for (Marker3D* m : scene->getAllMarkerStartingWithName("tooth_point_")) scene->removeMarker(m);
}

void CmdTeethSegmentation::setRunUI(bool on)
{
    m_runOn = on;
    ui->pbStartSegmentation->setText(on ? tr("Stop segmentation") : tr("Start segmentation"));
    ui->frSkipToothDefinition->setVisible(on);
    // The arch pages are locked during a run, because the queue was built from their buttons at
    // the start.
    ui->stackedWidgetArches->setEnabled(!on);
    scene->setActiveMesh(QString());
    scene->setActiveMeshPicking(on);
    scene->setPickMode(on);
    // Sent whenever the page returns to its idle state, also when a start found nothing to
    // segment.
    if (!on) emit segmentationRunFinished();
}

void CmdTeethSegmentation::onSegmentation(bool start)
{
    // The teeth the run asked for that it leaves unsegmented, for its last word.
    QStringList notSegmented;
    if (!start)
        for (const QString& t : m_queue)
            if (!isSegmented(t)) notSegmented << t;
    // Both the start and the end of a run go through this view; a start with teeth to do changes
    // it again further down.
    if (wizard->isDigitalDistalizer())
        tools->workingView(true);
    else
        tools->frontView();
    tools->fitView();
    // The list of teeth left over was taken from the queue above, so the queue may be cleared no
    // earlier than here.
    m_queue.clear();
    m_queueButtons.clear();

    if (start) {
        lockNavigation();
        m_queueIndex = 0;
        QSet<QString> segmented, chosen;
        for (size_t i = 0; i < m_removeButtons.size(); ++i) {
            const QString t = ts::toothOrder()[int(i)];
            // Segmented teeth are read from the remove buttons and chosen ones from the select
            // buttons. Mode 1 builds the queue from both, mode 0 from the present arches and the
            // teeth already done.
            if (m_removeButtons[i]->isChecked()) segmented.insert(t);
            if (m_selectButtons[i]->isChecked()) chosen.insert(t);
        }
        m_queue = m_mode == 1 ? ts::queueForDistalizer(chosen, segmented)
                              : ts::queueForBrackets(m_hasUpper, m_hasLower, segmented);
        // Runs parallel to m_queue, so advanceAfterPicks reaches the button of the current tooth
        // with the queue's index.
        for (const QString& t : m_queue) m_queueButtons.push_back(m_removeButtons[size_t(indexOfTooth(t))]);
        // With nothing left to do, the lock and the start button's check are taken back and the
        // page returns to idle without connecting the picks.
        if (m_queue.isEmpty()) {
            scene->showMessage(tr("Segmentation completed."), false, false, false);
            const QSignalBlocker block(ui->pbStartSegmentation);
            ui->pbStartSegmentation->setChecked(false);
            unlockNavigation();
            setRunUI(false);
            return;
        }
        // The first tooth decides which arch the run opens with; the other arch and its teeth are
        // hidden so that they do not cover it.
        const bool upper = ts::isUpperTooth(m_queue.first());
        tools->workingView(upper);
        setArchSliders(upper, !upper);
        updateSegmentedTeethExt(true, upper, false, false, false, upper);
        updateSegmentedTeethExt(false, !upper, false, false, false, !upper);
        m_pickCount = 0;
        // Two signals are needed: one brings points on a model, the other tells of clicks that hit
        // none. Both last until the run ends.
        m_pickConnection = connect(scene, &CustomOpenGLScene::pointPickedOnObject, this,
                                   &CmdTeethSegmentation::onPointPickedOnMesh);
        m_missConnection =
            connect(scene, &CustomOpenGLScene::objectPicked, this, &CmdTeethSegmentation::onObjectPicked);
        askForPick(getPickPointMessageFor(m_queue.first(), 0));
        showPickView();
        scene->showCommandTip(tr("Usage tip: Double left mouse button click for define a point."));
        setRunUI(true);
        return;
    }

    disconnect(m_pickConnection);
    disconnect(m_missConnection);
    endPickRequest();
    scene->showMessage(ts::runEndMessage(notSegmented), false, false, false);
    scene->showCommandTip(tr("Usage tip: Select a tool for segment or edit the identified teeth."));
    // An index of -1 marks that no run is active; the pick handlers and the steps through the
    // queue check for it.
    m_queueIndex = -1;
    cleanPoints();
    updateSegmentedTeethExt(true, true, false, false, false, true);
    updateSegmentedTeethExt(false, true, false, false, false, true);
    setArchSliders(m_hasUpper, m_hasLower);
    unlockNavigation();
    // The buttons are set again from the scene, which now holds the teeth the run has added. The
    // teeth at position 8 are switched off afterwards because this loop enables their remove
    // buttons.
    for (size_t i = 0; i < m_removeButtons.size(); ++i) {
        const QString t = ts::toothOrder()[int(i)];
        m_removeButtons[i]->setEnabled(hasArchOf(t));
        m_editButtons[i]->setEnabled(isSegmented(t));
        m_useButtons[i]->setEnabled(isSegmented(t));
    }
    for (const char* t : {"18", "28", "38", "48"}) setToothButtonsEnabled(t, false);
    ui->pbStartSegmentation->setEnabled(canSegment() && haveToSegment());
    setRunUI(false);
}

void CmdTeethSegmentation::onPointPickedOnMesh(point p, int, QString)
{
    // Picks while a tooth is being identified are not part of the run.
    if (m_identification || m_queueIndex < 0 || m_queueIndex >= m_queue.size()) return;
    scene->hideMessage();
    // The number in the name tells the picks apart: tooth_point_0 is the buccal one, tooth_point_1
    // the lingual one. startIdentification looks them up by these names.
    scene->setMarker(p.data(), 0.5f, kRed, QString("tooth_point_%1").arg(m_pickCount), QString(), QString(), 1.0f);
    ++m_pickCount;
    // The second pick completes the pair, but the order of the two is checked before a fit is
    // started. After the first pick the method goes on below and asks for the second.
    if (m_pickCount == 2) {
        Marker3D* buccal = scene->getMarkerByName("tooth_point_0");
        if (buccal && ts::picksSwapped(m_queue[m_queueIndex], buccal->getMarkerPoint(), p)) {
            // Identified so, the tooth would be turned inside out: both picks again.
            cleanPoints();
            m_pickCount = 0;
            askAgain(tr("The buccal point lies inside the lingual one: pick the outer side of the tooth first."));
            return;
        }
        startIdentification();
        return;
    }
    askForPick(getPickPointMessageFor(m_queue[m_queueIndex], m_pickCount));
    showPickView();
}

// A click beside the models leaves the pick count and the markers as they are, so the user repeats
// just the missed pick.
void CmdTeethSegmentation::onObjectPicked(const QString& name)
{
    // Picks on a model come with its name and go to onPointPickedOnMesh.
    if (!name.isEmpty() || m_identification || m_queueIndex < 0 || m_queueIndex >= m_queue.size()) return;
    refusePick(missedPickReason());
}

void CmdTeethSegmentation::showPickView()
{
    if (m_queueIndex < 0 || m_queueIndex >= m_queue.size()) return;
    const ts::PickView view = ts::pickView(m_queue[m_queueIndex], m_pickCount);
    // The screen's axes in the world: right, up and toward the viewer; then
    // where each world axis points on the screen.
    const point z = -view.intoScreen, y = view.screenUp, x = meshkernel::cross(y, z);
    // These are the columns of the matrix whose rows are x, y and z. Looking straight down, with
    // intoScreen (0, -1, 0) and screenUp (0, 0, -1), gives z = (0, 1, 0) and x = (1, 0, 0); then a
    // = (1, 0, 0), b = (0, 0, 1) and c = (0, -1, 0): the world's y points at the viewer and its z
    // down the screen.
    const point a(x[0], y[0], z[0]), b(x[1], y[1], z[1]), c(x[2], y[2], z[2]);
    // The lingual pick is asked with the view turned about the buccal one, at
    // the user's zoom: the tooth stays where it is on the screen.
    if (m_pickCount == 1)
        if (Marker3D* buccal = scene->getMarkerByName("tooth_point_0")) {
            scene->turnViewKeeping(buccal->getMarkerPoint(), a, b, c);
            return;
        }
    // The first pick of a tooth gets a fresh view fitted to the window. The second also ends here
    // if the buccal marker is gone.
    tools->changeViewDirections(a, b, c);
    tools->fitView();
}

void CmdTeethSegmentation::startIdentification()
{
    scene->update();
    Marker3D* buccal = scene->getMarkerByName("tooth_point_0");
    Marker3D* lingual = scene->getMarkerByName("tooth_point_1");
    // Without both points or without the arch there is nothing to fit, so the run goes on to the
    // next tooth and this one stays unsegmented.
    if (!buccal || !lingual) {
        advanceAfterPicks(false);
        return;
    }
    Object3D* arch = ts::isUpperTooth(m_queue[m_queueIndex]) ? m_upperArch : m_lowerArch;
    if (!arch || !arch->getMesh()) {
        advanceAfterPicks(false);
        return;
    }
    auto* record = new WorkerToothIdentification;
    // The job gets its own copy of the arch, so the scene's mesh can change or go while the fit is
    // running.
    record->arch.reset(new meshkernel::Mesh(arch->getMesh(), false, false));
    record->tooth = m_queue[m_queueIndex];
    record->buccal = buccal->getMarkerPoint();
    record->lingual = lingual->getMarkerPoint();
    mainWindow->showWaiter(true, tr("Identifying tooth %1.%2").arg(record->tooth[0]).arg(record->tooth[1]), true,
                           true);
    // A non-null watcher also serves as the busy flag: picks, skipping and going back are ignored
    // until the fit has returned.
    m_identification = new QFutureWatcher<WorkerToothIdentification*>(this);
    // Connected before the future is set, because a job that finishes at once could otherwise send
    // its signal before anyone listens.
    connect(m_identification, &QFutureWatcherBase::finished, this, &CmdTeethSegmentation::identificationCompleted);
    m_identification->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), workerToothIdentification, record));
}

void CmdTeethSegmentation::identificationCompleted()
{
    QFutureWatcher<WorkerToothIdentification*>* watcher = m_identification;
    // Cleared first, since the member blocks picks and the next tooth is asked for from within
    // this method.
    m_identification = nullptr;
    if (!watcher) return;
    WorkerToothIdentification* r = watcher->result();
    watcher->deleteLater();
    mainWindow->showWaiter(false, QString(), true, true);
    if (!r) {
        advanceAfterPicks(false);
        return;
    }
    // Copied because the record is deleted before the name is used for the last time.
    const QString t = r->tooth;
    // A fit without a tooth mesh is no segmentation: the tooth stays as it was.
    const bool usable = r->identified && r->segmented && !r->segmented->faces.empty();
    if (!usable) {
        // The mesh has not gone to the scene, so it is freed here together with the record.
        delete r->segmented;
        delete r;
        warningMessage(tr("The tooth %1 could not be identified.").arg(ts::toothName(t)), ts::notIdentifiedAdvice());
        // The queue index does not move, so the same tooth is asked for again. The reason is empty
        // because the warning has already given it.
        askAgain(QString());
        emit toothIdentificationFinished(t, false);
        return;
    }
    // A tooth cut out on a neighbour's crown, or where another tooth stands,
    // is not taken: the same tooth is asked for again, with the reason.
    std::vector<ts::PlacedTooth> placed;
    // A name of 8 characters is the prefix tooth_ and two digits, as in tooth_16, so the last two
    // are the tooth's number. Other names with this prefix are left out.
    for (Object3D* o : scene->getAllObjectStartingWithName("tooth_"))
        if (o->getMesh() && o->getName().size() == 8) placed.push_back({o->getName().right(2), o->getMesh()});
    Object3D* arch = ts::isUpperTooth(t) ? m_upperArch : m_lowerArch;
    point archCentre(0, 0, 0);
    if (arch && arch->getMesh()) {
        arch->getMesh()->need_bbox(false);
        // The middle of the arch's bounding box; it stays at the origin when there is no arch
        // mesh.
        archCentre = (arch->getMesh()->bbox.min + arch->getMesh()->bbox.max) * 0.5f;
    }
    const QString refused = ts::segmentRefusal(t, *r->segmented, placed, archCentre);
    if (!refused.isEmpty()) {
        delete r->segmented;
        delete r;
        askAgain(refused);
        emit toothIdentificationFinished(t, false);
        return;
    }

    // Takes the mesh out of the record, so deleting the record below leaves the new tooth intact.
    Object3D* tooth = addIdentifiedTooth(scene, *r);
    if (tooth && r->haveFrame) {
        styleSegmentedTooth(tooth);
        documentChanged();
    }
    delete r;
    // Sent while the queue still stands at this tooth; the step to the next one follows.
    emit toothIdentificationFinished(t, true);
    advanceAfterPicks(true);
}

void CmdTeethSegmentation::askAgain(const QString& reason)
{
    if (m_queueIndex < 0 || m_queueIndex >= m_queue.size()) return;
    // Both picks are dropped, not just the last, because the pair is checked and fitted as a
    // whole.
    cleanPoints();
    m_pickCount = 0;
    askForPick(getPickPointMessageFor(m_queue[m_queueIndex], 0));
    if (!reason.isEmpty()) refusePick(reason);
    showPickView();
}

void CmdTeethSegmentation::advanceAfterPicks(bool identified)
{
    // If the run was ended while the fit was under way, the queue is empty and the index -1, and
    // there is nothing to advance.
    if (m_queueIndex < 0 || m_queueIndex >= m_queue.size()) return;
    if (identified) {
        QToolButton* removeButton = m_queueButtons[size_t(m_queueIndex)];
        {
            // The button turns checked to show the tooth as segmented; with its signal on,
            // onRemoveTooth would ask whether to remove the new tooth.
            const QSignalBlocker block(removeButton);
            removeButton->setChecked(true);
        }
        // In mode 0 a new tooth is ready for editing and for the analysis at once. In mode 1 the
        // edit buttons are enabled at the end of the run.
        if (m_mode == 0) {
            const int i = indexOfTooth(m_queue[m_queueIndex]);
            const QSignalBlocker b1(m_editButtons[size_t(i)]), b2(m_useButtons[size_t(i)]);
            m_editButtons[size_t(i)]->setEnabled(true);
            m_useButtons[size_t(i)]->setEnabled(true);
            m_useButtons[size_t(i)]->setChecked(true);
        }
    }
    cleanPoints();
    ++m_queueIndex;
    m_pickCount = 0;
    // Called after the index has moved, because it compares the new tooth with the one before it
    // to see whether the arch changes.
    updateSegmentationView(true);
    if (m_queueIndex < m_queue.size()) {
        askForPick(getPickPointMessageFor(m_queue[m_queueIndex], m_pickCount));
        showPickView();
    } else {
        // The end is called directly, not through a click, so the start button has to be unchecked
        // here. Its signal is blocked to keep the end from running twice.
        onSegmentation(false);
        const QSignalBlocker block(ui->pbStartSegmentation);
        ui->pbStartSegmentation->setChecked(false);
    }
}

void CmdTeethSegmentation::onSkipTooth()
{
    if (m_queue.isEmpty() || m_identification) return;
    cleanPoints();
    m_pickCount = 0;
    // The arch is noted before the index moves; the view changes just where the queue goes from an
    // upper to a lower tooth.
    const bool wasUpper = ts::isUpperTooth(m_queue[m_queueIndex]);
    ++m_queueIndex;
    // Skipping the last tooth ends the run. Skipped teeth have no margin line, so the end message
    // counts them among those not segmented.
    if (m_queueIndex >= m_queue.size()) {
        onSegmentation(false);
        const QSignalBlocker block(ui->pbStartSegmentation);
        ui->pbStartSegmentation->setChecked(false);
        return;
    }
    if (wasUpper && !ts::isUpperTooth(m_queue[m_queueIndex])) updateArchView(false);
    askForPick(getPickPointMessageFor(m_queue[m_queueIndex], m_pickCount));
    showPickView();
}

void CmdTeethSegmentation::onPrevTooth()
{
    // Covers the first tooth, which has none before it, and the idle state with its index of -1.
    if (m_queueIndex <= 0 || m_identification) return;
    cleanPoints();
    m_pickCount = 0;
    const bool wasLower = !ts::isUpperTooth(m_queue[m_queueIndex]);
    // The previous tooth may already be segmented; picking it again replaces its objects, as
    // addIdentifiedTooth removes the old ones by name.
    --m_queueIndex;
    if (wasLower && ts::isUpperTooth(m_queue[m_queueIndex])) updateArchView(true);
    askForPick(getPickPointMessageFor(m_queue[m_queueIndex], m_pickCount));
    showPickView();
}

void CmdTeethSegmentation::updateArchView(bool upper)
{
    setArchSliders(upper, !upper);
    updateSegmentedTeethExt(true, upper, false, false, false, upper);
    updateSegmentedTeethExt(false, !upper, false, false, false, !upper);
    tools->changeViewDirections(upper ? point(1, 0, 0) : point(-1, 0, 0), point(0, 0, -1), point(0, 1, 0));
    tools->fitView();
    m_pickCount = 0;
    cleanPoints();
}

void CmdTeethSegmentation::updateSegmentationView(bool fit)
{
    if (m_queueIndex < 0 || m_queueIndex >= m_queue.size()) return;
    // The display changes at one place in the queue: a lower tooth that is first or follows an
    // upper one. In 16, 26, 36, 46 that is index 2; at index 3 the tooth before is already a lower
    // one and nothing is done.
    if (ts::isUpperTooth(m_queue[m_queueIndex])) return;
    if (m_queueIndex > 0 && !ts::isUpperTooth(m_queue[m_queueIndex - 1])) return;
    updateSegmentedTeethExt(true, false, false, false, false, false);
    updateSegmentedTeethExt(false, true, false, false, false, true);
    setArchSliders(false, true);
    if (fit) {
        tools->workingView(false);
        tools->fitView();
    }
}

// ---- display of the teeth ----

void CmdTeethSegmentation::toggleSegmentedTooth(QString t, bool showTooth, bool showLine, bool showAxis,
                                                bool rebuild)
{
    Object3D* tooth = scene->getObjectByName("tooth_" + t);
    if (!tooth) return;
    tooth->setVisible(showTooth);
    // The axis is drawn again from the frame stored in the tooth's mesh, where edits of the frame
    // end up. It comes before the visibility below because it creates a new axis object.
    if (rebuild) makeAxis(t, tooth->getMesh()->getXrefO(), tooth->getMesh()->getXrefZ());
    if (Curve3D* line = scene->getCurveByName("marginLine_" + t)) line->setVisible(showLine);
    if (Axis3D* axis = scene->getAxisByName("az_" + t)) axis->setVisible(showAxis);
    scene->update();
}

void CmdTeethSegmentation::updateSegmentedTeethExt(bool upper, bool teeth, bool lines, bool, bool, bool axes)
{
    // The first digit of a tooth's number is its quadrant, so the prefixes tooth_1 and tooth_2
    // cover the upper arch, tooth_3 and tooth_4 the lower one. The two unnamed parameters have no
    // effect.
    const QStringList digits = upper ? QStringList{"1", "2"} : QStringList{"3", "4"};
    for (const QString& d : digits) {
        for (Object3D* o : scene->getAllObjectStartingWithName("tooth_" + d)) o->setVisible(teeth);
        for (Curve3D* c : scene->getAllCurvesStartingWithName("marginLine_" + d)) c->setVisible(lines);
        for (Axis3D* a : scene->getAllAxisStartingWithName("az_" + d)) a->setVisible(axes);
    }
}

void CmdTeethSegmentation::updateSegmentedTeeth(bool a, bool b)
{
    updateSegmentedTeethExt(true, a, false, false, false, a);
    updateSegmentedTeethExt(false, b, false, false, false, b);
}

// ---- the tooth editor ----

void CmdTeethSegmentation::onEditTooth(bool checked)
{
    // The sender is one of the edit buttons or, through onCloseEdit, the close button. In that
    // case checked is false and no tooth name is taken from it.
    QObject* from = sender();
    for (QPushButton* b : m_editButtons)
        if (b != from && b->isChecked()) {
            const QSignalBlocker block(b);
            b->setChecked(false);
        }
    ui->frEditTooth->setVisible(checked);
    ui->pbStartSegmentation->setEnabled(!checked);
    // Remembered before the old tooth is closed, so that an open axis or margin line edit can
    // carry over to the newly chosen tooth.
    const bool wcs = ui->pbEditWCS->isChecked(), margin = ui->pbEditMarginLine->isChecked();

    // The previous tooth has to be closed while m_editedTooth still names it: both editors act on
    // that member, and leaving the margin line edit is what cuts the tooth again.
    if (!m_editedTooth.isEmpty()) {
        if (wcs) onEditWCS(false);
        if (margin) onEditMarginLine(false);
        if (Object3D* old = scene->getObjectByName("tooth_" + m_editedTooth)) old->setUniformColor(Qt::green);
    }
    // An empty name stands for a closed editor, and the two editors return at once when they see
    // it.
    m_editedTooth = checked && from ? from->objectName().right(2) : QString();
    const bool upper = ts::isUpperTooth(m_editedTooth);
    m_marginLineChanged = false;
    if (checked) {
        lockNavigation();
        setArchSliders(upper, !upper);
        tools->workingView(upper);
    } else {
        unlockNavigation();
        updateSegmentedTeethExt(true, true, false, false, false, true);
        updateSegmentedTeethExt(false, true, false, false, false, true);
        setArchSliders(m_hasUpper, m_hasLower);
        if (wizard->isDigitalDistalizer())
            tools->workingView(true);
        else
            tools->frontView();
        tools->fitView();
        ui->pbStartSegmentation->setEnabled(canSegment() && haveToSegment());
    }
    if (checked)
        if (Object3D* tooth = scene->getObjectByName("tooth_" + m_editedTooth)) tooth->setUniformColor(Qt::yellow);
    showEditorTip();
    // While a tooth is edited, its own arch's teeth are shown and the others hidden; with the
    // editor closed both sets are visible. For an edited lower tooth the first call gets false and
    // the second true.
    updateSegmentedTeethExt(true, !checked || upper, false, false, false, !checked || upper);
    updateSegmentedTeethExt(false, !(checked && upper), false, false, false, !(checked && upper));
    if (!m_editedTooth.isEmpty()) toggleSegmentedTooth(m_editedTooth, true, false, true, true);
    // Continues the axis edit on the new tooth if it was open on the old one; otherwise the button
    // is set back to match.
    if (wcs && !m_editedTooth.isEmpty()) {
        onEditWCS(true);
    } else {
        const QSignalBlocker block(ui->pbEditWCS);
        ui->pbEditWCS->setChecked(false);
    }
    if (margin && !m_editedTooth.isEmpty()) {
        onEditMarginLine(true);
    } else {
        const QSignalBlocker block(ui->pbEditMarginLine);
        ui->pbEditMarginLine->setChecked(false);
    }
    scene->update();
}

void CmdTeethSegmentation::showEditorTip()
{
    if (m_editedTooth.isEmpty()) {
        scene->showCommandTip(wizard->isDigitalDistalizer() ? tr("Usage tip: Edit the teeth segmentation.")
                                                            : tr("Usage tip: Start or edit teeth segmentation."));
    } else if (ui->pbEditWCS->isChecked()) {
        // The handles move and turn the tooth's frame: x buccal (red), y along
        // the arch (green), z toward the biting end (blue); a ring turns about
        // the axis of its colour.
        scene->showCommandTip(
            tr("Usage tip: Axis of tooth %1: drag the red arrow to move it toward the cheek or the tongue, the "
               "green one along the arch, the blue one along the tooth; drag the blue ring to turn it about its "
               "long axis, the red ring to tip it toward a neighbour, the green ring to tilt it toward the cheek "
               "or the tongue. The axis is drawn again when you leave the axis edit.")
                .arg(ts::toothName(m_editedTooth)));
    } else if (ui->pbEditMarginLine->isChecked()) {
        scene->showCommandTip(
            tr("Usage tip: Margin line of tooth %1: drag the red points over the arch onto the gum line; the line "
               "follows the surface through them, and the tooth is cut again along it when you leave the margin "
               "line edit.")
                .arg(ts::toothName(m_editedTooth)));
    } else {
        scene->showCommandTip(
            tr("Usage tip: Tooth %1: edit its axis or its margin line, or close the editor.")
                .arg(ts::toothName(m_editedTooth)));
    }
}

void CmdTeethSegmentation::onCloseEdit()
{
    // The buttons are cleared first, then the editor closes along the same path as when an edit
    // button is released.
    for (QPushButton* b : m_editButtons)
        if (b->isChecked()) {
            const QSignalBlocker block(b);
            b->setChecked(false);
        }
    onEditTooth(false);
}

void CmdTeethSegmentation::onEditWCS(bool on)
{
    if (m_editedTooth.isEmpty()) return;
    // The two editors exclude each other, since the axis edit moves the tooth and the margin line
    // edit replaces its mesh.
    ui->pbEditMarginLine->setEnabled(!on);
    Object3D* tooth = scene->getObjectByName("tooth_" + m_editedTooth);
    if (!tooth) return;
    if (on) {
        // Six handles: a move along each axis of the frame and a turn in each of its planes.
        for (HANDLERTYPE kind : {TRNX, TRNY, TRNZ, ROTXY, ROTYZ, ROTZX})
            if (Handler3D* h = scene->setObjectHandler(tooth, kind, true)) h->setAlwaysVisible(true);
        const bool upper = ts::isUpperTooth(m_editedTooth);
        setArchSliders(upper, !upper);
        documentChanged();
    } else {
        scene->removeObjectHandler(tooth);
        // The handles have changed the frame but not the drawn axis, so it is built again from the
        // mesh.
        toggleSegmentedTooth(m_editedTooth, true, false, true, true);
        mainWindow->updateDocumentState(QString(), false);
    }
    scene->setObjectsHandlersMode(on, true);
    showEditorTip();
}

void CmdTeethSegmentation::onEditMarginLine(bool on)
{
    if (m_editedTooth.isEmpty()) return;
    Curve3D* line = scene->getCurveByName("marginLine_" + m_editedTooth);
    Object3D* tooth = scene->getObjectByName("tooth_" + m_editedTooth);
    if (!line || !tooth) return;
    ui->pbEditWCS->setEnabled(!on);
    // The line takes the axis's place while it is edited, and the axis comes back afterwards.
    toggleSegmentedTooth(m_editedTooth, true, on, !on, false);
    const bool upper = ts::isUpperTooth(m_editedTooth);
    if (on) {
        // The handles are taken from the line as it is now and numbered in order along it;
        // updateMarginLinePos collects them again by these numbers.
        const std::vector<point> handles = ts::marginHandlePositions(line->getTessellation(false));
        for (size_t k = 0; k < handles.size(); ++k)
            scene->setMarker(handles[k].data(), 0.5f, kRed, QString("mlh_%1").arg(k), QString(), QString(), 1.0f);
        // The arch becomes the active mesh, the one updateMarginLinePos asks the scene for when it
        // traces the line over the surface.
        scene->setActiveMesh(upper ? "upperArch" : "lowerArch");
        m_editConnection =
            connect(scene, &CustomOpenGLScene::pointEdited, this, &CmdTeethSegmentation::updateMarginLinePos);
        setArchSliders(upper, !upper);
    } else {
        for (Marker3D* m : scene->getAllMarkerStartingWithName("mlh_")) scene->removeMarker(m);
        // The tooth is cut once, on leaving the edit, and not at all if no handle changed the
        // line.
        if (m_marginLineChanged && m_templates) {
            std::vector<point> points = line->getTessellation(false);
            meshkernel::Mesh* cut = m_templates->getSegmentedToothRedefined(
                ts::quadrantOf(m_editedTooth), ts::positionOf(m_editedTooth), points);
            // If the cut fails, the tooth keeps its old mesh, while the edited line stays in the
            // scene.
            if (cut) {
                meshkernel::Mesh* old = tooth->getMesh();
                // The frame is read before the mesh is replaced and then given to the new one, so
                // an axis the user has adjusted survives a new margin line. Read after the update,
                // it would come from a mesh that may be gone.
                const point o = old->getXrefO(), c = old->getXrefCenterOfRotation(), x = old->getXrefX(),
                            y = old->getXrefY(), z = old->getXrefZ();
                tooth->forceMeshUpdate(true, cut, false);
                cut->setXref(o, c, x, y, z);
            }
        }
        m_marginLineChanged = false;
        scene->setActiveMesh(QString());
        disconnect(m_editConnection);
    }
    scene->setPickMode(on);
    showEditorTip();
}

void CmdTeethSegmentation::updateMarginLinePos(QString, point)
{
    Object3D* arch = scene->getActiveMesh();
    if (!arch || m_editedTooth.isEmpty()) return;
    std::vector<point> handles;
    for (int k = 0; k < ts::kMarginHandles; ++k) {
        Marker3D* m = scene->getMarkerByName(QString("mlh_%1").arg(k));
        // A line with fewer handles than the loop needs is not re-traced.
        if (!m) return;
        handles.push_back(m->getMarkerPoint());
    }
    std::vector<point> line;
    // When the line cannot be traced through the handles, the old one stays and nothing is marked
    // as changed.
    if (!ts::retraceMarginLine(arch->getMesh(), arch->getKdTree(), handles, line)) return;
    Curve3D* curve = scene->getCurveByName("marginLine_" + m_editedTooth);
    if (!curve) return;
    // Dragging updates the line alone. The flag set below makes onEditMarginLine cut the tooth
    // when the edit is left.
    curve->setTessellation(line);
    m_marginLineChanged = true;
    documentChanged();
}
