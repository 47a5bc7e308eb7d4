/*
 * Lets the user join the retainer bands with two support bars, each set by two double clicks on a
 * band, and builds the framework from them. The two picks become a six-point definition mesh
 * "retsupp_def_<k>", from which a short-lived curve editor makes the curve "retsupp_<k>"; later
 * edits go back into the definition when the editor closes. A preview or the final pass gathers
 * curves, holes and arms into a record, runs it on a pool thread and puts the result in the scene
 * as "frameWork" and "supports". Scene names are the shared state, so curve pointers are looked up
 * again after changes. Changing a support or the bar diameter removes the built framework.
 */
#include "cmdretainersupports.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QFutureWatcher>
#include <QPushButton>
#include <QStackedWidget>
#include <QThreadPool>
#include <QtConcurrent>

#include "Curve3D.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "Tools3D.h"
#include "TreeViewFrame.h"
#include "customopenglscene.h"
#include "frameworkbuilders.h"
#include "frameworkrecordfill.h"
#include "jobteardown.h"
#include "mainwindow.h"
#include "preferences.h"
#include "tools/sceditablecurve.h"
#include "ui_mainwindow.h"
#include "wizard.h"
#include "workerrecords.h"
#include "commandkit.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

using cmdkit::unitOr;

using cmdkit::onBands;

}  // namespace

// Turns two picks and their normals into the six handles of a bar, running from the lower pick B
// to the higher pick A. The order matters elsewhere: check_supports() tests entries 0 and 5
// against the bands, and makeFrameWork() takes the middle from entries 2 and 3. For picks (0,0,0)
// and (10,0,0) with normals (0,1,0) the handles are (0,0,0), (0,3,0), (3,3,0), (7,3,0), (10,3,0),
// (10,0,0).
std::vector<point> CmdRetainerSupports::makeSupportDefinition(const point& p0, const point& n0, const point& p1,
                                                              const point& n1)
{
    // Height is the y coordinate. On equal heights the test is false, so the second pick becomes A
    // and the first becomes B.
    const bool firstHigher = p0[1] > p1[1];
    const point A = firstHigher ? p0 : p1, nA = firstHigher ? n0 : n1;
    const point B = firstHigher ? p1 : p0, nB = firstHigher ? n1 : n0;
    // Both ends first rise 3 units along their own normals, so the bar leaves the band surface
    // before it turns towards the other end.
    const point B1 = B + 3.0f * nB, A1 = A + 3.0f * nA;
    const float L = meshkernel::len(A1 - B1);
    // The inner handles sit 3 units in from the raised ends, or 0.4 of the span when it is 6 or
    // less, so that the two steps together stay shorter than the span: a span of 5 gives steps of
    // 2, 4 in total.
    const float s = L > 6.0f ? 3.0f : 0.4f * L;
    // Coinciding raised points give L = 0; the fixed x direction avoids dividing by zero.
    const point d = L > 0.0f ? (A1 - B1) / L : point(1, 0, 0);
    // Removing the part of d along nB keeps the step from B1 to C at right angles to the lower
    // normal, so the bar bends over the band there instead of climbing further.
    const point t = unitOr(d - meshkernel::dot(d, nB) * nB);
    const point C = B1 + s * t;
    const point u = unitOr(C - A1);
    // D is measured towards C and not towards B1, so the upper end aims at the handle already
    // placed.
    const point D = A1 + s * u;
    return {B, B1, C, D, A1, A};
}

CmdRetainerSupports::CmdRetainerSupports(QAction* action, QWidget* button, bool checkable,
                                         ModelTreeEntityType entityType, int selectionFilter, MainWindow* mainWindow)
    : Command(action, button, checkable, entityType, selectionFilter, mainWindow)
{
    postProcessing = true;
}

CmdRetainerSupports::~CmdRetainerSupports() { delete m_editor; }

// Needs the built framework as well as both bars, whereas isDefined() is content with the two
// curves alone.
bool CmdRetainerSupports::isCompleted() { return scene->getObjectByName(QStringLiteral("frameWork")) && isDefined(); }

bool CmdRetainerSupports::isDefined()
{
    return scene->getCurveByName(QStringLiteral("retsupp_0")) && scene->getCurveByName(QStringLiteral("retsupp_1"));
}

// Only starts the final build and returns while the worker may still be running; the end is
// announced by completedPostProcessing from processCompleted().
bool CmdRetainerSupports::applyPostProcessing()
{
    makeFrameWork(true);
    return true;
}

void CmdRetainerSupports::markModified()
{
    if (mainWindow) mainWindow->updateDocumentState(QString(), false);
}

// Gives the working arch the asked opacity and the opposite arch 0, so only one of them shows.
void CmdRetainerSupports::setArchOpacities(int working)
{
    if (!treeView) return;
    const bool upper = wizard->isUpperWorkingArch();
    treeView->setOpacity(UPPER_ARCH, upper ? working : 0, true);
    treeView->setOpacity(LOWER_ARCH, upper ? 0 : working, true);
}

void CmdRetainerSupports::initialize()
{
    // started stays true until disconnecUI(), so a repeated call while the step is open does not
    // reset the scene or the tree.
    if (started) return;
    scene->showObjects(false, {wizard->getWorkingArchName(), QStringLiteral("band_0"), QStringLiteral("band_1"),
                               QStringLiteral("band_2"), QStringLiteral("band_3")});
    scene->showCurves(false, {QStringLiteral("retsupp_0"), QStringLiteral("retsupp_1")});
    for (Marker3D* m : scene->getAllMarkerStartingWithName(QStringLiteral("rhole_"))) m->setVisible(true);
    for (Curve3D* c : scene->getAllCurvesStartingWithName(QStringLiteral("armAdd_"))) c->setVisible(true);
    if (tools) tools->workingView(wizard->isUpperWorkingArch());
    // Must be set before connectUI(), because check_supports() may open an editor there and
    // initEditor() hands this pointer to it.
    m_workingArch = scene->getObjectByName(wizard->getWorkingArchName());
    if (treeView) {
        treeView->setAnnotationsEnabled(true);
        treeView->enabledHelp(false, QString());
        treeView->updateTree(false, false);
        treeView->setElementVisibile(EXPANDER, wizard->schemeHaveExpander());
        treeView->setElementVisibile(TADS, true);
        treeView->enabledElements(true, true, false, false, false, false, false, false, false, false, false, false,
                                  false, false, false, true);
        treeView->setOpacity(EXPANDER, 0, false);
    }
    setArchOpacities(50);
    m_editor = nullptr;
    connectUI();
}

// Wires the page again when the step is not open, without the scene and tree setup that
// initialize() does.
void CmdRetainerSupports::runCommand()
{
    if (!started) connectUI();
}

void CmdRetainerSupports::connectUI()
{
    started = true;
    setCommandTitle(QStringLiteral("Framework RetanierSupports"));
    resetPicking();
    scene->showCommandTip(tr("Usage tip: Define or edit each support by selecting the correspondent button."));
    // Runs before updateUI(), since it can rebuild missing curves or drop definitions, and the
    // button texts depend on which curves exist.
    check_supports();
    updateUI();
    {
        // Loading the stored diameter is not a user edit: unblocked, valueChanged could reach
        // onPrefChanged(), which asks for confirmation and removes the framework.
        const QSignalBlocker block(ui->dsbSupportsDiameter_Retainer);
        ui->dsbSupportsDiameter_Retainer->setValue(double(wizard->getBarDiameter()));
    }
    scene->setActiveMeshPicking(false);
    scene->setPickMode(false);
    // Guards against connecting twice, which would run each slot twice per signal and count one
    // double click as both end points.
    if (!m_connected) {
        m_connected = true;
        connect(scene, &CustomOpenGLScene::pointPickedOnObject, this, &CmdRetainerSupports::onPointPickedOnMesh);
        connect(scene, &CustomOpenGLScene::pickMissed, this, &CmdRetainerSupports::onPickMissed);
        connect(ui->pbRSupport0, &QPushButton::clicked, this, &CmdRetainerSupports::onEditSupport0);
        connect(ui->pbRSupport1, &QPushButton::clicked, this, &CmdRetainerSupports::onEditSupport1);
        connect(ui->pbSavePrefs_Retainer, &QPushButton::clicked, this, &CmdRetainerSupports::onSavePrefs);
        connect(ui->pbResetPrefs_Retainer, &QPushButton::clicked, this, &CmdRetainerSupports::onResetPrefs);
        connect(ui->pbPreview_Retainer_Support, &QPushButton::clicked, this, &CmdRetainerSupports::onPreview);
        connect(ui->dsbSupportsDiameter_Retainer, &QDoubleSpinBox::valueChanged, this,
                &CmdRetainerSupports::onPrefChanged);
    }
    ui->pageRetainerSupports->setEnabled(wizard->editingEnabled());
    ui->stackedWidgetCommandUI->setCurrentIndex(Ui_PageRetainerSupports::PageRetainerSupportsIndex);
    QCoreApplication::processEvents();
}

void CmdRetainerSupports::disconnecUI()
{
    if (m_connected) {
        m_connected = false;
        disconnect(scene, &CustomOpenGLScene::pointPickedOnObject, this, &CmdRetainerSupports::onPointPickedOnMesh);
        disconnect(scene, &CustomOpenGLScene::pickMissed, this, &CmdRetainerSupports::onPickMissed);
        currentPickRequest.clear();
        // The null signal and slot drop every connection from these widgets to this object. A
        // widget newly wired in connectUI() has to be added to this list too, or its slot stays
        // live after the step is closed.
        for (QObject* w : std::initializer_list<QObject*>{ui->pbRSupport0, ui->pbRSupport1, ui->pbSavePrefs_Retainer,
                                                          ui->pbResetPrefs_Retainer, ui->pbPreview_Retainer_Support,
                                                          ui->dsbSupportsDiameter_Retainer})
            disconnect(w, nullptr, this, nullptr);
    }
    scene->setActiveMeshPicking(false);
    scene->setPickMode(false);
    started = false;
}

// Closes the step while it is open: the editor's handles are stored first, then half-made picks
// are dropped and full opacity is restored. disconnecUI() comes last because it clears started,
// the flag tested at the top.
void CmdRetainerSupports::leave()
{
    if (!started) return;
    deleteEditor();
    resetPicking();
    scene->hideCommandTip();
    // The stored pointer is compared with a fresh lookup before use, since the arch may have been
    // replaced or removed in the scene meanwhile.
    if (m_workingArch && scene->getObjectByName(wizard->getWorkingArchName()) == m_workingArch)
        m_workingArch->setOpacity(1.0f);
    Object3D* frame = scene->getObjectByName(QStringLiteral("frameWork"));
    // A refined framework takes the place of the plain one, so the plain one is hidden and the two
    // do not overlap.
    if (Object3D* refined = scene->getObjectByName(QStringLiteral("frameWork_refined"))) {
        if (frame) frame->setVisible(false);
        refined->setOpacity(1.0f);
    } else if (frame) {
        frame->setOpacity(1.0f);
    }
    scene->hideMessage();
    unlockNavigation();
    disconnecUI();
}

// Clears started through disconnecUI(), so a following leave() returns at once and a later
// initialize() can open the step again.
void CmdRetainerSupports::onApply() { disconnecUI(); }

// The bars stay as long as any object whose name starts with "band" exists. When they are removed,
// the "retsupp_def_" meshes are left in the scene, and check_supports() can rebuild the curves
// from them once band_0 and band_1 are back.
void CmdRetainerSupports::cleanResults()
{
    if (!scene->getAllObjectStartingWithName(QStringLiteral("band")).isEmpty()) return;
    for (const char* n : {"retsupp_0", "retsupp_1"}) scene->removeCurve(scene->getCurveByName(QLatin1String(n)));
    m_supportCurve0 = m_supportCurve1 = nullptr;
}

// Ends any pick in progress. With m_currentSupport at -1, hits and misses are both ignored, so a
// caller that wants picks must set the support number after this call, as editSupport() does.
void CmdRetainerSupports::resetPicking()
{
    m_currentSupport = -1;
    m_pickCount = 0;
    if (m_pickMarker0) scene->removeMarker(m_pickMarker0);
    if (m_pickMarker1) scene->removeMarker(m_pickMarker1);
    m_pickMarker0 = m_pickMarker1 = nullptr;
}

// Looks the curves up again and labels each button with what the next click does: "Define" without
// a curve, "Edit" with one, "Redefine" while its editor is open. m_currentSupport must therefore
// be set before the call. Preview needs both curves.
void CmdRetainerSupports::updateUI()
{
    m_supportCurve0 = scene->getCurveByName(QStringLiteral("retsupp_0"));
    m_supportCurve1 = scene->getCurveByName(QStringLiteral("retsupp_1"));
    auto text = [this](int k, Curve3D* curve) {
        if (!curve) return tr("Define");
        if (m_editor && m_currentSupport == k) return tr("Redefine");
        return tr("Edit");
    };
    ui->pbRSupport0->setText(text(0, m_supportCurve0));
    ui->pbRSupport1->setText(text(1, m_supportCurve1));
    ui->pbPreview_Retainer_Support->setEnabled(m_supportCurve0 && m_supportCurve1);
}

// Opens an editor on the handles held in the definition mesh. Without that mesh it returns and
// leaves m_editor as it was, so callers close an open editor first; otherwise the old one would be
// lost when the pointer is overwritten.
void CmdRetainerSupports::initEditor(const QString& index, const QString& definition, const QString& curve,
                                     float radius)
{
    Object3D* def = scene->getObjectByName(definition);
    if (!def || !def->getMesh()) return;
    m_editor = new scEditableCurve(index, true, def->getMesh()->vertices, curve, QColor(Qt::green), 4.0f, radius,
                                   wizard->getBarRadius(), m_workingArch, {}, scene, false, {}, 0.0f, 0.0f);
    connect(m_editor, &scEditableCurve::curveChanged, this, &CmdRetainerSupports::definitionAdded);
}

// Closes the editor after copying its handles into the definition mesh, so the next edit or build
// starts from the shape as last dragged. Does nothing without an editor, so it can be called at
// any time; m_currentSupport is left unchanged.
void CmdRetainerSupports::deleteEditor()
{
    if (!m_editor) return;
    const QString curve = m_editor->getCurveName();
    // The support number is the last character of the curve name, "retsupp_1" giving 1; this holds
    // only while the numbers have one digit.
    const int k = curve.isEmpty() ? 0 : curve.right(1).toInt();
    if (Object3D* def = scene->getObjectByName(QStringLiteral("retsupp_def_%1").arg(k)); def && def->getMesh())
        def->getMesh()->vertices = m_editor->getHandlerPoints();
    scene->setActiveCurvePicking(false);
    // Cut before the delete so that nothing the editor emits while it goes away is passed on as
    // definitionAdded.
    m_editor->disconnect(this);
    delete m_editor;
    m_editor = nullptr;
    m_supportCurve0 = scene->getCurveByName(QStringLiteral("retsupp_0"));
    m_supportCurve1 = scene->getCurveByName(QStringLiteral("retsupp_1"));
}

// Restores bars that have a definition but no curve. If both end points still lie on the bands,
// the curve is made again; if not, the definition is removed and the user is told. It needs band_0
// and band_1 and leaves definitions alone while either is missing.
void CmdRetainerSupports::check_supports()
{
    Object3D* band0 = scene->getObjectByName(QStringLiteral("band_0"));
    Object3D* band1 = scene->getObjectByName(QStringLiteral("band_1"));
    if (!band0 || !band1) return;
    for (Object3D* b : {band0, band1})
        if (b->getMesh()) b->getMesh()->need_adjacentfaces(false);
    QStringList dropped;
    for (int k = 0; k < 2; ++k) {
        // A support that still has its curve is accepted as it is; its end points are not tested
        // again.
        if (scene->getCurveByName(QStringLiteral("retsupp_%1").arg(k))) continue;
        Object3D* def = scene->getObjectByName(QStringLiteral("retsupp_def_%1").arg(k));
        if (!def || !def->getMesh()) continue;
        const auto& v = def->getMesh()->vertices;
        // The size test comes first because entry 5 is read right after it.
        if (v.size() == 6 && onBands(scene, v[0]) && onBands(scene, v[5])) {
            // The editor is opened and closed at once only because it is what makes the curve from
            // the handles.
            initEditor(QString::number(k), def->getName(), QStringLiteral("retsupp_%1").arg(k), wizard->getBarRadius());
            deleteEditor();
            emit definitionAdded();
            markModified();
        } else {
            scene->removeObject(def);
            // Supports are numbered from 0 in names but from 1 in messages, so retsupp_0 is
            // reported as Support 1.
            dropped << tr("Support %1").arg(k + 1);
        }
    }
    if (!dropped.isEmpty()) {
        emit definitionChanged();
        markModified();
        scene->showMessage(tr("The end points of these supports no longer lie on the bands; define them again: %1")
                               .arg(dropped.join(QStringLiteral(", "))),
                           false, false, false);
    }
    m_supportCurve0 = scene->getCurveByName(QStringLiteral("retsupp_0"));
    m_supportCurve1 = scene->getCurveByName(QStringLiteral("retsupp_1"));
}

void CmdRetainerSupports::onPickMissed()
{
    if (m_currentSupport >= 0) refusePick(missedPickReason());
}

// Collects the two end points of the awaited support. The first accepted click only leaves a
// marker and its normal; the second builds the definition and the curve, then ends the pick mode
// and undoes the locks set by editSupport().
void CmdRetainerSupports::onPointPickedOnMesh(point p, int face, QString name)
{
    if (m_currentSupport < 0) return;
    if (!name.contains(QStringLiteral("band"))) {
        refusePick(tr("That point is not on a band."));
        return;
    }
    Object3D* picked = scene->getObjectByName(name);
    // Upward default, kept when no object of the picked name is found.
    float normal[3] = {0, 1, 0};
    if (picked) picked->getFaceNormalByIndex(face, normal);
    const point n(normal[0], normal[1], normal[2]);
    const QString markerName = scene->uniqueMarkerName(m_pickCount == 0 ? QStringLiteral("Pick0") : QStringLiteral("Pick1"));
    Marker3D* marker = scene->setMarker(p.v, 0.5f, QColor(Qt::red), markerName, QString(), QString(), 1.0f);
    if (m_pickCount == 0) {
        m_pickMarker0 = marker;
        m_pickNormal0 = n;
    } else {
        m_pickMarker1 = marker;
        m_pickNormal1 = n;
    }
    ++m_pickCount;
    // Both markers are needed, because the end points are read back from them below.
    if (m_pickCount < 2 || !m_pickMarker0 || !m_pickMarker1) return;

    const int k = m_currentSupport;
    auto* def = new Mesh;
    def->vertices = makeSupportDefinition(m_pickMarker0->getMarkerPoint(), m_pickNormal0,
                                          m_pickMarker1->getMarkerPoint(), m_pickNormal1);
    const QString defName = QStringLiteral("retsupp_def_%1").arg(k);
    // The old definition goes first so that the name refers to one mesh only; lookups by name are
    // how the other methods find it.
    scene->removeObject(scene->getObjectByName(defName));
    scene->setObject(def, defName, false, true);
    initEditor(QString::number(k), defName, QStringLiteral("retsupp_%1").arg(k), wizard->getBarRadius());
    deleteEditor();
    emit definitionChanged();
    // Removes the two pick markers and sets the support number to -1, so a further double click
    // adds nothing.
    resetPicking();
    updateUI();
    endPickRequest();
    scene->setActiveMeshPicking(false);
    scene->setPickMode(false);
    scene->showCommandTip(tr("Usage tip: Define or edit each support by selecting the correspondent button."));
    emit definitionAdded();
    markModified();
    unlockNavigation();
    wizard->updateBar();
    ui->pbRSupport0->setEnabled(true);
    ui->pbRSupport1->setEnabled(true);
}

void CmdRetainerSupports::onEditSupport0() { editSupport(0); }

void CmdRetainerSupports::onEditSupport1() { editSupport(1); }

// What a click does depends on the state: with no curve it starts picking, with a curve it opens
// the editor, and with that editor already open it offers to redefine the bar. If a framework
// exists, the user must first agree to lose it, and refusing leaves everything unchanged.
void CmdRetainerSupports::editSupport(int k)
{
    if (scene->getObjectByName(QStringLiteral("frameWork"))) {
        if (!confirmAction(tr("Edit this support?"), tr("Are you sure to edit this support?\nAll elements built later "
                                                        "using this element will be deleted.")))
            return;
        cleanPreview();
    }
    // An editor open on the other support is closed and its handles saved. The editor of this same
    // support is kept, since its presence marks the second click.
    if (m_currentSupport != k) deleteEditor();
    Curve3D* curve = scene->getCurveByName(QStringLiteral("retsupp_%1").arg(k));
    if (curve) {
        if (!m_editor) {
            // Set before updateUI(), which shows "Redefine" only for the support whose number
            // matches.
            m_currentSupport = k;
            initEditor(QString::number(k), QStringLiteral("retsupp_def_%1").arg(k), QStringLiteral("retsupp_%1").arg(k),
                       wizard->getBarRadius());
            updateUI();
            cleanPreview();
            return;
        }
        if (!confirmAction(tr("Redefine this support bar?"),
                           tr("This support bar is already defined.\nAre you sure to redefine this element?\nAll "
                              "elements built later using this element will be deleted."))) {
            updateUI();
            return;
        }
        // The editor must close before the curve and definition are removed, as closing it writes
        // the handles into the definition.
        deleteEditor();
        scene->removeCurve(scene->getCurveByName(QStringLiteral("retsupp_%1").arg(k)));
        scene->removeObject(scene->getObjectByName(QStringLiteral("retsupp_def_%1").arg(k)));
        (k == 0 ? m_supportCurve0 : m_supportCurve1) = nullptr;
        emit definitionChanged();
        markModified();
        scene->update();
    }
    cleanPreview();
    resetPicking();
    updateUI();
    // Comes after resetPicking(), which would set it back to -1 and make the scene ignore the
    // clicks.
    m_currentSupport = k;
    scene->showCommandTip(tr("Usage tip: Double left mouse button click for define a point."));
    askForPick(tr("Pick the two end points of the support\non the retainer"));
    scene->setActiveMeshPicking(true);
    scene->setPickMode(true);
    lockNavigation();
    // Both buttons stay off while points are awaited, so the support number cannot change between
    // the two picks; onPointPickedOnMesh() turns them on again.
    ui->pbRSupport0->setEnabled(false);
    ui->pbRSupport1->setEnabled(false);
}

// Collects the design on the calling thread and starts the worker. The record carries plain
// pointers to scene markers and curves, so the view is disabled and the tree frozen until
// processCompleted() runs. final decides whether success ends the step or only shows a preview.
void CmdRetainerSupports::makeFrameWork(bool final)
{
    // One build at a time: a request made while a watcher exists is ignored.
    if (m_watcher) return;
    // Writes pending handle changes into the definition meshes, which are read below for the
    // anchors.
    deleteEditor();
    updateUI();
    m_finalBuild = final;
    auto* r = new WorkerMakeFramework;
    QString missing;
    if (!fillFrameworkDesign(r, wizard, prefs, scene, &missing)) {
        delete r;
        warningMessage(tr("FrameWork creation"),
                       tr("The model \"%1\" the framework is built on is missing.").arg(missing));
        return;
    }
    if (mainWindow) mainWindow->showWaiter(true, tr("FrameWork creation"), true, false);
    if (treeView) treeView->freeze();
    if (ui->OGLWidget) ui->OGLWidget->setEnabled(false);
    r->splitResults = true;
    for (Marker3D* m : scene->getAllMarkerStartingWithName(QStringLiteral("rhole_"))) r->holeMarkers.push_back(m);
    for (Curve3D* c : scene->getAllCurvesStartingWithName(QStringLiteral("retsupp_"))) {
        Object3D* def = scene->getObjectByName(QStringLiteral("retsupp_def_%1").arg(c->getName().right(1)));
        // Entries 2 and 3 are read next, so a shorter definition is skipped together with its bar.
        if (!def || !def->getMesh() || def->getMesh()->vertices.size() < 4) continue;
        const auto& v = def->getMesh()->vertices;
        r->barCurves.push_back(c);
        // The anchor is the midpoint of the two inner handles: (3,3,0) and (7,3,0) give (5,3,0).
        // It is pushed together with its curve, so equal indexes in both lists belong to the same
        // bar.
        r->loopAnchors.push_back(0.5f * (v[2] + v[3]));
    }
    appendAdditionalArms(r, scene);
    m_watcher = new QFutureWatcher<WorkerMakeFramework*>();
    // Connected before setFuture(), so that a job which finishes very quickly is still noticed.
    connect(m_watcher, &QFutureWatcher<WorkerMakeFramework*>::finished, this, &CmdRetainerSupports::processCompleted);
    m_watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), workerRetainerFull, r));
    scene->update();
}

// Takes the record back from the worker, moves its meshes into the scene and enables the view
// again whether or not the build succeeded. Problems are shown even when a framework was made, and
// do not stop the step then.
void CmdRetainerSupports::processCompleted()
{
    if (!m_watcher) return;
    WorkerMakeFramework* r = takeJob(m_watcher, this);
    bool built = false;
    QStringList problems;
    if (r) {
        problems = r->problems;
        if (r->frameWork) {
            // Done only once a new framework exists, so a failed build leaves an earlier one in
            // place. It also shows the holes, bands and bars again, which is why they are hidden
            // after it.
            cleanPreview();
            if (Object3D* f = scene->setObject(r->frameWork, QStringLiteral("frameWork"), false, false)) {
                f->setOpacity(0.6f);
                f->setUniformColor(QColor(202, 53, 83));
                f->setCreaseShaded(true, 0.5235f);
            }
            // The mesh has been handed to the scene; clearing the field keeps the record from
            // holding on to it.
            r->frameWork = nullptr;
            if (r->supports) {
                if (Object3D* s = scene->setObject(r->supports, QStringLiteral("supports"), true, false)) {
                    s->setUniformColor(QColor(100, 100, 100));
                    s->setCreaseShaded(true, 0.5235f);
                }
                r->supports = nullptr;
            }
            for (Marker3D* m : scene->getAllMarkerStartingWithName(QStringLiteral("rhole_"))) m->setVisible(false);
            for (Object3D* o : scene->getAllObjectStartingWithName(QStringLiteral("band_"))) o->setVisible(false);
            for (Curve3D* c : scene->getAllCurvesStartingWithName(QStringLiteral("retsupp_"))) c->setVisible(false);
            built = true;
        }
        // Still set only when no framework came back, because supports are shown only together
        // with one; otherwise this deletes null, which does nothing.
        delete r->supports;
        r->supports = nullptr;
        delete r;
    }
    scene->update();
    if (mainWindow) mainWindow->showWaiter(false, QString(), true, false);
    if (ui->OGLWidget) ui->OGLWidget->setEnabled(true);
    if (treeView) {
        treeView->updateTree(false, false);
        treeView->enabledElements(true, true, true, false, false, false, false, false, false, false, false, false,
                                  false, false, false, true);
        treeView->setOpacity(EXPANDER, 0, false);
    }
    setArchOpacities(prefs ? prefs->getPreviewArchesOpacity() : 50);
    wizard->updateBar();
    if (!built) {
        if (problems.isEmpty()) problems << tr("The builder made no framework.");
        warningMessage(tr("FrameWork creation"), problems.join(QLatin1Char('\n')));
        // The step has nothing to hand on: it stays open.
        if (m_finalBuild) initialize();
        return;
    }
    if (!problems.isEmpty()) warningMessage(tr("FrameWork creation"), problems.join(QLatin1Char('\n')));
    if (m_finalBuild) {
        emit completedPostProcessing();
    } else {
        for (const char* n : {"frameWork", "supports"})
            if (Object3D* o = scene->getObjectByName(QLatin1String(n))) {
                o->setOpacity(0.6f);
                o->setVisible(true);
            }
    }
}

// Shows what is already built and starts a build only when neither framework exists. Reuse works
// because editing a support or changing the diameter removes both. The refined one is preferred,
// and the holes, bands and bars are hidden since the framework stands in for them.
void CmdRetainerSupports::onPreview()
{
    Object3D* shown = scene->getObjectByName(QStringLiteral("frameWork_refined"));
    Object3D* frame = scene->getObjectByName(QStringLiteral("frameWork"));
    if (shown) {
        if (frame) frame->setVisible(false);
    } else {
        shown = frame;
        if (!shown) {
            makeFrameWork(false);
            return;
        }
    }
    shown->setOpacity(0.6f);
    shown->setVisible(true);
    if (Object3D* s = scene->getObjectByName(QStringLiteral("supports"))) {
        s->setOpacity(0.6f);
        s->setVisible(true);
    }
    for (Marker3D* m : scene->getAllMarkerStartingWithName(QStringLiteral("rhole_"))) m->setVisible(false);
    for (Object3D* o : scene->getAllObjectStartingWithName(QStringLiteral("band_"))) o->setVisible(false);
    for (Curve3D* c : scene->getAllCurvesStartingWithName(QStringLiteral("retsupp_"))) c->setVisible(false);
    scene->update();
}

// Removes the built results and brings back the parts they were built from, returning the view to
// its editing state. The definitions and bar curves are not touched.
void CmdRetainerSupports::cleanPreview()
{
    for (const char* n : {"frameWork", "frameWork_refined", "supports"})
        scene->removeObject(scene->getObjectByName(QLatin1String(n)));
    for (Marker3D* m : scene->getAllMarkerStartingWithName(QStringLiteral("rhole_"))) m->setVisible(true);
    for (Object3D* o : scene->getAllObjectStartingWithName(QStringLiteral("band_"))) o->setVisible(true);
    for (Curve3D* c : scene->getAllCurvesStartingWithName(QStringLiteral("retsupp_"))) c->setVisible(true);
    setArchOpacities(50);
}

// Stores a new bar diameter and removes what was built with the old one. If a framework exists,
// the user is asked first.
void CmdRetainerSupports::onPrefChanged(double value)
{
    if (scene->getObjectByName(QStringLiteral("frameWork")) &&
        !confirmAction(tr("Redefine this parameter?"),
                       tr("This parameter is used by elements already defined.\nAre you sure to redefine this "
                          "parameter?\nAll elements built later using this parameter will be deleted."))) {
        // The box already shows the refused value, so the stored one is put back, with signals
        // blocked to avoid asking again. Going from 2.0 to 2.5 and refusing shows 2.0.
        const QSignalBlocker block(ui->dsbSupportsDiameter_Retainer);
        ui->dsbSupportsDiameter_Retainer->setValue(double(wizard->getBarDiameter()));
        return;
    }
    wizard->setBarDiameter(float(value));
    // Removed before definitionChanged is emitted, so its receivers no longer find a framework of
    // the old diameter.
    for (const char* n : {"frameWork", "frameWork_refined"}) scene->removeObject(scene->getObjectByName(QLatin1String(n)));
    markModified();
    emit definitionChanged();
    scene->update();
    cleanPreview();
}

void CmdRetainerSupports::onSavePrefs()
{
    if (confirmAction(tr("Save preferences values?"), tr("Are you sure you want to save the values in the preferences?")))
        wizard->storePrefs();
}

// Asks two questions with different meanings: refusing the first cancels, while refusing the
// second still resets, only not to the factory defaults.
void CmdRetainerSupports::onResetPrefs()
{
    const QString info = scene->getObjectByName(QStringLiteral("frameWork"))
                             ? tr("These values are used by elements already defined.\nAre you sure to reset the "
                                  "parameters?\nAll elements built later using the parameters will be deleted.")
                             : tr("Are you sure you want to reset the preference values?");
    if (!confirmAction(tr("Reset preferences values?"), info)) return;
    const bool factory =
        confirmAction(tr("Reset to factory defaults?"), tr("Do you want to reset the parameters to factory defaults?"));
    wizard->resetPrefs(factory);
    {
        // Blocked because the reset is already confirmed; onPrefChanged() would ask a second time
        // while the framework still exists.
        const QSignalBlocker block(ui->dsbSupportsDiameter_Retainer);
        ui->dsbSupportsDiameter_Retainer->setValue(double(wizard->getBarDiameter()));
    }
    for (const char* n : {"frameWork", "frameWork_refined"}) scene->removeObject(scene->getObjectByName(QLatin1String(n)));
    emit definitionChanged();
    markModified();
}
