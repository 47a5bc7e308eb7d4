/*
 * Lets the user place, resize, move and delete holes on the retainer bands and preview the
 * framework with them cut. The scene's markers named "rhole_<number>_<radius>" are the stored
 * definition; the list shows "Hole <number>" entries, and the two are matched through that number
 * alone. initialize() rebuilds the list from the markers, a button then arms picking, and the
 * accepted pick writes the marker and its entry. Each edit of a hole drops the preview through
 * cleanPreview(). The preview itself is computed on a pool thread and brought into the scene by
 * previewCompleted().
 */
#include "cmdretainerholes.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFutureWatcher>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QThreadPool>
#include <QtConcurrent>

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
#include "ui_mainwindow.h"
#include "wizard.h"
#include "workerrecords.h"
#include "commandkit.h"

using meshkernel::point;

namespace {

using cmdkit::onBands;

}  // namespace

CmdRetainerHoles::CmdRetainerHoles(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                                   int selectionFilter, MainWindow* mainWindow)
    : Command(action, button, checkable, entityType, selectionFilter, mainWindow)
{
}

CmdRetainerHoles::~CmdRetainerHoles() = default;

// Packs number and radius into the marker's name, with up to six significant digits: hole 3 of
// radius 0.75 becomes "rhole_3_0.75". freeHoleNumber(), holeMarker() and reloadHoles() depend on
// this layout, so a change here must be made there too.
QString CmdRetainerHoles::holeName(int number, double radius)
{
    return QStringLiteral("rhole_%1_%2").arg(number).arg(QString::number(radius, 'g', 6));
}

// Gives the lowest number not in use, so gaps left by removed holes are filled first: with
// "rhole_0_0.75" and "rhole_2_1" present the result is 1, and with no names it is 0.
int CmdRetainerHoles::freeHoleNumber(const QStringList& names)
{
    QList<int> used;
    for (const QString& n : names) {
        const QStringList parts = n.split(QLatin1Char('_'), Qt::SkipEmptyParts);
        // A name without a second part, or with one that is not a number, counts as 0 and so keeps
        // 0 occupied.
        used << (parts.size() > 1 ? parts[1].toInt() : 0);
    }
    int n = 0;
    while (used.contains(n)) ++n;
    return n;
}

Marker3D* CmdRetainerHoles::holeMarker(int number) const
{
    // The underscore after the number belongs to the search: without it, looking for hole 1 could
    // also find "rhole_10_0.75".
    return scene->getFirstMarkerStartingWithName(QStringLiteral("rhole_%1_").arg(number));
}

// Reads the number back from the entry's text, "Hole 3" giving 3. The text must therefore keep the
// number as its second word, in translations too. A null item or a single word gives -1, a number
// no hole has.
int CmdRetainerHoles::entryNumber(const QListWidgetItem* item)
{
    if (!item) return -1;
    const QStringList words = item->text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words.size() > 1 ? words[1].toInt() : -1;
}

void CmdRetainerHoles::markModified()
{
    if (mainWindow) mainWindow->updateDocumentState(QString(), false);
}

void CmdRetainerHoles::initialize()
{
    // connectUI() sets this flag and disconnecUI() clears it, so a repeated call on the open step
    // neither resets the view nor reloads the list.
    if (started) return;
    const bool upper = wizard->isUpperWorkingArch();
    scene->showObjects(false, {wizard->getWorkingArchName(), QStringLiteral("band_0"), QStringLiteral("band_1"),
                               QStringLiteral("band_2"), QStringLiteral("band_3")});
    scene->showCurves(false, {});
    if (treeView) {
        treeView->setAnnotationsEnabled(true);
        treeView->updateTree(wizard->schemeHaveTADS(), false);
        treeView->setElementVisibile(EXPANDER, wizard->schemeHaveExpander());
        treeView->setElementVisibile(TADS, false);
        treeView->enabledElements(true, true, false, false, false, false, false, false, false, false, false, false,
                                  false, false, false, true);
        treeView->setOpacity(UPPER_ARCH, upper ? 50 : 0, true);
        treeView->setOpacity(LOWER_ARCH, upper ? 0 : 50, true);
    }
    if (tools) tools->workingView(upper);
    connectUI();
}

// Switches the controls that need an existing hole. The Add and Preview buttons are left out, so a
// first hole can be added while the list is empty.
void CmdRetainerHoles::setHoleTools(bool enabled)
{
    ui->pbRemoveRetainerHole->setEnabled(enabled);
    ui->pbRemoveAllRetainerHoles->setEnabled(enabled);
    ui->pbRedefineRetainerHole->setEnabled(enabled);
    ui->dsbCurrentRetainerHoleDiameter->setEnabled(enabled);
}

void CmdRetainerHoles::connectUI()
{
    started = true;
    setCommandTitle(QStringLiteral("Retainer Holes"));
    scene->showCommandTip(tr("Usage tip: Add or edit the retainer holes."));
    // -1 means that no hole is being moved; 0 or more is the number of the hole whose new place is
    // awaited.
    m_redefined = -1;
    // The list is filled before the signals are connected, and the return value tells whether a
    // hole is left for the editing tools to work on.
    setHoleTools(reloadHoles());
    ui->lwRetainerHoles->setEnabled(true);
    // Guards against connecting twice, which would run every slot twice for one click or one pick.
    if (!m_connected) {
        m_connected = true;
        connect(scene, &CustomOpenGLScene::pointPickedOnObject, this, &CmdRetainerHoles::onPointPickedOnMesh);
        connect(scene, &CustomOpenGLScene::pickMissed, this, &CmdRetainerHoles::onPickMissed);
        connect(ui->pbAddRetainerHole, &QPushButton::clicked, this, &CmdRetainerHoles::onAddHole);
        connect(ui->pbRemoveRetainerHole, &QPushButton::clicked, this, &CmdRetainerHoles::onRemoveCurrentHole);
        connect(ui->pbRemoveAllRetainerHoles, &QPushButton::clicked, this, &CmdRetainerHoles::onRemoveAllHoles);
        connect(ui->pbRedefineRetainerHole, &QPushButton::clicked, this, &CmdRetainerHoles::onRedefineHole);
        connect(ui->pbPreview_Retainer, &QPushButton::clicked, this, &CmdRetainerHoles::onPreview);
        connect(ui->dsbCurrentRetainerHoleDiameter, &QDoubleSpinBox::valueChanged, this,
                &CmdRetainerHoles::onChangeCurrentHoleDiameter);
        connect(ui->lwRetainerHoles, &QListWidget::itemClicked, this, &CmdRetainerHoles::onChangeRetainerHole);
    }
    ui->pageRetainerHoles->setEnabled(wizard->editingEnabled());
    ui->stackedWidgetCommandUI->setCurrentIndex(Ui_PageRetainerHoles::PageRetainerHolesIndex);
    QCoreApplication::processEvents();
}

void CmdRetainerHoles::disconnecUI()
{
    if (m_connected) {
        m_connected = false;
        disconnect(scene, &CustomOpenGLScene::pointPickedOnObject, this, &CmdRetainerHoles::onPointPickedOnMesh);
        disconnect(scene, &CustomOpenGLScene::pickMissed, this, &CmdRetainerHoles::onPickMissed);
        currentPickRequest.clear();
        // Drops whatever connects these widgets to this step, so a signal added for one of them in
        // connectUI() needs no line here; a new widget has to join the list.
        for (QObject* w : std::initializer_list<QObject*>{
                 ui->pbAddRetainerHole, ui->pbRemoveRetainerHole, ui->pbRemoveAllRetainerHoles,
                 ui->pbRedefineRetainerHole, ui->pbPreview_Retainer, ui->dsbCurrentRetainerHoleDiameter,
                 ui->lwRetainerHoles})
            disconnect(w, nullptr, this, nullptr);
    }
    scene->setActiveMeshPicking(false);
    scene->setPickMode(false);
    // A hole whose new place was not picked stays where it was.
    m_redefined = -1;
    // Lets initialize() set the step up again, and makes a leave() that follows onApply() return
    // at once.
    started = false;
}

void CmdRetainerHoles::leave()
{
    if (!started) return;
    scene->hideMessage();
    scene->hideCommandTip();
    scene->removeObject(scene->getObjectByName(QStringLiteral("frameWork_preview")));
    disconnecUI();
}

void CmdRetainerHoles::onApply() { disconnecUI(); }

// Rebuilds the list from the scene's markers and removes those that no longer lie on the bands.
// Returns true when at least one hole is kept. Each kept hole passes through addNewHole(), so the
// last one ends up selected and red.
bool CmdRetainerHoles::reloadHoles()
{
    const QList<Marker3D*> markers = scene->getAllMarkerStartingWithName(QStringLiteral("rhole_"));
    ui->lwRetainerHoles->clear();
    for (const char* band : {"band_0", "band_1"})
        if (Object3D* b = scene->getObjectByName(QLatin1String(band)); b && b->getMesh())
            b->getMesh()->need_adjacentfaces(false);
    QStringList dropped;
    bool kept = false;
    for (Marker3D* m : markers) {
        const QStringList parts = m->getName().split(QLatin1Char('_'), Qt::SkipEmptyParts);
        if (!onBands(scene, m->getMarkerPoint())) {
            // The user is told the hole's number, or the whole name when it holds none. It is
            // noted before the marker is removed.
            dropped << (parts.size() > 1 ? parts[1] : m->getName());
            scene->removeMarker(m, false);
            continue;
        }
        addNewHole(tr("Hole %1").arg(parts.size() > 1 ? parts[1] : QStringLiteral("0")));
        m->setVisible(true);
        kept = true;
    }
    // One signal and one message cover all the dropped holes, after the loop, so listeners meet
    // the finished list.
    if (!dropped.isEmpty()) {
        // The bands changed since these holes were placed.
        emit definitionChanged();
        markModified();
        scene->showMessage(tr("These holes no longer lie on the retainer bands and were removed: %1")
                               .arg(dropped.join(QStringLiteral(", "))),
                           false, false, false);
    }
    scene->update();
    return kept;
}

void CmdRetainerHoles::addNewHole(const QString& text)
{
    auto* item = new QListWidgetItem(text, ui->lwRetainerHoles);
    ui->lwRetainerHoles->setCurrentItem(item);
    // Called directly because setting the current item in code does not emit itemClicked, the
    // signal that otherwise leads to this slot.
    onChangeRetainerHole(item);
}

// Undoes what previewCompleted() did to the view: holes and bands are shown again, the preview
// object goes, and the working arch returns to opacity 50 with the other one at 0.
void CmdRetainerHoles::cleanPreview()
{
    for (Marker3D* m : scene->getAllMarkerStartingWithName(QStringLiteral("rhole_"))) m->setVisible(true);
    scene->removeObject(scene->getObjectByName(QStringLiteral("frameWork_preview")));
    for (Object3D* o : scene->getAllObjectStartingWithName(QStringLiteral("band_"))) o->setVisible(true);
    if (treeView) {
        const bool upper = wizard->isUpperWorkingArch();
        treeView->setOpacity(UPPER_ARCH, upper ? 50 : 0, true);
        treeView->setOpacity(LOWER_ARCH, upper ? 0 : 50, true);
    }
}

void CmdRetainerHoles::onAddHole()
{
    // Forgets a move that was begun but not picked; otherwise the next pick would relocate that
    // hole instead of creating one.
    m_redefined = -1;
    askForPick(tr("Please edit the desired size and\nselect the point on the retainer surface"));
    scene->setActiveMeshPicking(true);
    scene->setPickMode(true);
    ui->pbRemoveRetainerHole->setEnabled(false);
    ui->pbRemoveAllRetainerHoles->setEnabled(false);
    ui->pbRedefineRetainerHole->setEnabled(false);
    // The list is locked until a pick is accepted, so the selection cannot change meanwhile. The
    // diameter box stays open because the pick reads the new hole's size from it.
    ui->lwRetainerHoles->setEnabled(false);
    ui->dsbCurrentRetainerHoleDiameter->setEnabled(true);
    cleanPreview();
}

void CmdRetainerHoles::onPickMissed()
{
    // Misses matter only while a pick is awaited; ordinary clicks beside the model stay without a
    // message.
    if (scene && scene->getActiveMeshPicking()) refusePick(missedPickReason());
}

void CmdRetainerHoles::onPointPickedOnMesh(point p, int, QString)
{
    // A hole off the retainer's bands would cut nothing: refused at once.
    for (const char* band : {"band_0", "band_1"})
        if (Object3D* b = scene->getObjectByName(QLatin1String(band)); b && b->getMesh())
            b->getMesh()->need_adjacentfaces(false);
    // A refused point returns before pick mode is switched off and before m_redefined is reset, so
    // the user can simply pick again for the same purpose.
    if (!onBands(scene, p)) {
        refusePick(tr("That point is not on the retainer: a hole goes on its bands."));
        return;
    }
    endPickRequest();
    scene->setActiveMeshPicking(false);
    scene->setPickMode(false);
    QStringList names;
    for (Marker3D* m : scene->getAllMarkerStartingWithName(QStringLiteral("rhole_"))) names << m->getName();
    // A moved hole keeps its number and so its list entry; a new one takes the lowest free number.
    const int n = m_redefined >= 0 ? m_redefined : freeHoleNumber(names);
    // The old marker goes only now that a valid place is known, and before the new one is set, so
    // two markers never share the number.
    if (m_redefined >= 0) scene->removeMarker(holeMarker(m_redefined), false);
    m_redefined = -1;
    // The box holds a diameter while markers and their names hold a radius: 1.5 in the box gives
    // 0.75 and, for hole 2, "rhole_2_0.75".
    const float r = float(ui->dsbCurrentRetainerHoleDiameter->value()) * 0.5f;
    if (Marker3D* m = scene->setMarker(p.v, r, QColor(Qt::darkYellow), holeName(n, double(r)), QString(), QString(),
                                       1.0f)) {
        m->setRefPoint(true);
        m->setAutoSize(false);
        m->setOpacity(0.8f);
    }
    const QString text = tr("Hole %1").arg(n);
    // A moved hole finds its entry here and counts as a change; a new one has none and is
    // announced as an addition.
    const QList<QListWidgetItem*> same = ui->lwRetainerHoles->findItems(text, Qt::MatchExactly);
    if (!same.isEmpty()) {
        ui->lwRetainerHoles->setCurrentItem(same.first());
        onChangeRetainerHole(same.first());
        emit definitionChanged();
    } else {
        addNewHole(text);
        emit definitionAdded();
    }
    markModified();
    setHoleTools(true);
    ui->lwRetainerHoles->setEnabled(true);
}

// Paints the chosen hole red and the others dark yellow, and shows its diameter. An entry without
// a matching marker leaves all of them yellow and the box untouched.
void CmdRetainerHoles::onChangeRetainerHole(QListWidgetItem* item)
{
    const int n = entryNumber(item);
    for (Marker3D* m : scene->getAllMarkerStartingWithName(QStringLiteral("rhole_")))
        m->setUniformColor(QColor(Qt::darkYellow));
    if (Marker3D* m = holeMarker(n)) {
        m->setUniformColor(QColor(Qt::red));
        // Without the blocker, setValue() would run onChangeCurrentHoleDiameter(), so merely
        // selecting a hole would mark the project modified and write the box's rounded value back
        // to the marker.
        const QSignalBlocker block(ui->dsbCurrentRetainerHoleDiameter);
        ui->dsbCurrentRetainerHoleDiameter->setValue(2.0 * double(m->getSize()));
    }
    cleanPreview();
    scene->update();
}

void CmdRetainerHoles::onChangeCurrentHoleDiameter(double value)
{
    QListWidgetItem* item = ui->lwRetainerHoles->currentItem();
    const int n = entryNumber(item);
    Marker3D* m = item ? holeMarker(n) : nullptr;
    if (!m) return;
    m->setSize(float(value * 0.5));
    // The radius is part of the name, so size and name have to change together: a diameter of 2.5
    // on hole 3 gives "rhole_3_1.25".
    m->setName(holeName(n, value * 0.5));
    scene->update();
    emit definitionChanged();
    markModified();
    cleanPreview();
}

void CmdRetainerHoles::onRemoveCurrentHole()
{
    QListWidgetItem* item = ui->lwRetainerHoles->currentItem();
    if (!item) return;
    if (!confirmAction(tr("Remove the hole?"), tr("Are you sure to delete the currently selected hole?"))) return;
    // The marker is looked up through the entry's text, so it must go before the entry does.
    scene->removeMarker(holeMarker(entryNumber(item)));
    // takeItem() hands the item over to the caller, hence the delete. The other holes keep their
    // numbers.
    delete ui->lwRetainerHoles->takeItem(ui->lwRetainerHoles->row(item));
    if (ui->lwRetainerHoles->count() > 0) {
        ui->lwRetainerHoles->setCurrentRow(0);
        onChangeRetainerHole(ui->lwRetainerHoles->item(0));
    } else {
        setHoleTools(false);
    }
    emit definitionChanged();
    markModified();
    cleanPreview();
}

void CmdRetainerHoles::onRemoveAllHoles()
{
    if (!confirmAction(tr("Remove all holes?"), tr("Are you sure to delete all the holes?"))) return;
    ui->lwRetainerHoles->clear();
    for (Marker3D* m : scene->getAllMarkerStartingWithName(QStringLiteral("rhole_"))) scene->removeMarker(m, false);
    setHoleTools(false);
    emit definitionChanged();
    markModified();
    cleanPreview();
}

void CmdRetainerHoles::onRedefineHole()
{
    QListWidgetItem* item = ui->lwRetainerHoles->currentItem();
    if (!item) return;
    if (!confirmAction(tr("Redefine the hole position?"),
                       tr("Are you sure to redefine the position of the currently selected hole?")))
        return;
    // Remembered for onPointPickedOnMesh(), which reuses the number and replaces the marker.
    m_redefined = entryNumber(item);
    // The hole stays where it is, shown (and in a save meanwhile), until its
    // new place is picked.
    askForPick(tr("Please select the new hole position\non the retainer surface"));
    scene->setActiveMeshPicking(true);
    scene->setPickMode(true);
    // This locks the diameter box as well, so the moved hole takes the diameter shown when the
    // move began.
    setHoleTools(false);
    ui->lwRetainerHoles->setEnabled(false);
    emit definitionChanged();
    markModified();
    cleanPreview();
}

void CmdRetainerHoles::onPreview()
{
    // A watcher that is still set means a preview is being computed; a second click is ignored.
    if (m_watcher) return;
    auto* r = new WorkerMakeFramework;
    QString missing;
    // Until the job starts, the record belongs to this method, so the failure path deletes it. The
    // scene and the waiter are still untouched at that point.
    if (!fillFrameworkDesign(r, wizard, prefs, scene, &missing)) {
        delete r;
        warningMessage(tr("FrameWork creation"),
                       tr("The model \"%1\" the framework is built on is missing.").arg(missing));
        return;
    }
    scene->removeObject(scene->getObjectByName(QStringLiteral("frameWork_preview")));
    if (mainWindow) mainWindow->showWaiter(true, tr("FrameWork creation"), true, false);
    if (treeView) treeView->freeze();
    if (ui->OGLWidget) ui->OGLWidget->setEnabled(false);
    for (Marker3D* m : scene->getAllMarkerStartingWithName(QStringLiteral("rhole_"))) r->holeMarkers.push_back(m);
    m_watcher = new QFutureWatcher<WorkerMakeFramework*>();
    // Connected before setFuture(), so that even a job that ends at once is reported.
    connect(m_watcher, &QFutureWatcher<WorkerMakeFramework*>::finished, this, &CmdRetainerHoles::previewCompleted);
    m_watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), workerRetainerHoled, r));
    scene->update();
}

void CmdRetainerHoles::previewCompleted()
{
    if (!m_watcher) return;
    // The record can come back null; the waiter, the view and the tree are restored below in that
    // case too.
    WorkerMakeFramework* r = takeJob(m_watcher, this);
    QStringList problems;
    if (r) {
        problems = r->problems;
        if (r->frameWork) {
            scene->removeObject(scene->getObjectByName(QStringLiteral("frameWork_preview")));
            if (Object3D* o = scene->setObject(r->frameWork, QStringLiteral("frameWork_preview"), false, false)) {
                o->setUniformColor(QColor(202, 53, 83));
                o->setCreaseShaded(true, 0.5235f);
                o->setOpacity(0.6f);
            }
            // The scene has been given this object, so the record lets go of it before being
            // deleted.
            r->frameWork = nullptr;
            markModified();
            // The preview already shows the holes cut into the bands, so markers and plain bands
            // are hidden until cleanPreview() brings them back.
            for (Marker3D* m : scene->getAllMarkerStartingWithName(QStringLiteral("rhole_"))) m->setVisible(false);
            for (Object3D* o : scene->getAllObjectStartingWithName(QStringLiteral("band_"))) o->setVisible(false);
        }
        delete r->supports;
        r->supports = nullptr;
        delete r;
    }
    scene->update();
    if (mainWindow) mainWindow->showWaiter(false, QString(), true, false);
    if (ui->OGLWidget) ui->OGLWidget->setEnabled(true);
    if (treeView) {
        const bool upper = wizard->isUpperWorkingArch();
        const int opacity = prefs ? prefs->getPreviewArchesOpacity() : 50;
        treeView->updateTree(wizard->schemeHaveTADS(), false);
        treeView->enabledElements(true, true, false, false, false, false, false, false, false, false, false, false,
                                  false, false, false, true);
        treeView->setOpacity(UPPER_ARCH, upper ? opacity : 0, true);
        treeView->setOpacity(LOWER_ARCH, upper ? 0 : opacity, true);
    }
    // Shown last, when the waiter is gone and the view is enabled again. Problems may be reported
    // along with a usable framework, not just in place of one.
    if (!problems.isEmpty()) warningMessage(tr("FrameWork creation"), problems.join(QLatin1Char('\n')));
}
