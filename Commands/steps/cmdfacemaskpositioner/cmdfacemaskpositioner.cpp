/*
 * Runs the page on which a face mask is placed on the scanned face, built and exported. connectUI
 * fills the page from the wizard and the scene and opens the interactive tool unless a finished
 * mask is already there; disconnecUI takes both down again. Building closes the tool, hands scene
 * parts and page values to a pool thread in one record, and makeModelsCompleted places the
 * resulting meshes under fixed object names. Those names are the shared state: completion and
 * export look them up in the scene. Redefining deletes the results and reopens the tool, while
 * resetting also deletes the placed parts.
 */
#include "cmdfacemaskpositioner.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

#include "AppMeshFiles.h"
#include "Mesh.h"
#include "Object3D.h"
#include "TreeViewFrame.h"
#include "customopenglscene.h"
#include "frameworkbuilders.h"
#include "jobteardown.h"
#include "mainwindow.h"
#include "modelfilesjob.h"
#include "os_application.h"
#include "tools/scfacemask.h"
#include "ui_mainwindow.h"
#include "wizard.h"
#include "workerrecords.h"

namespace {

// The objects cleanResults removes: the placed parts, the built supports and the definition. A new
// scene object that belongs to the mask has to be listed here as well, or it outlives a reset and
// the next tool starts beside it.
const char* const kMaskObjects[] = {"CrossUpp",     "CrossLow",      "FM_Bar",       "FM_FrontCon",
                                    "FM_FrontSup",  "FM_FrontShape", "FM_ChinCon",   "FM_ChinSup",
                                    "FM_ChinShape", "FM_ChinHoler",  "FM_Upper",     "FM_Lower",
                                    "FM_FaceSupport", "FM_FrontSensor", "FM_FrontHoler", "facemask_def"};

// The inputs the build cannot do without.
const char* const kBuildInputs[] = {"face", "FM_FrontShape", "FM_FrontSup", "FM_ChinShape", "FM_ChinSup",
                                    "FM_ChinHoler"};

// Frees the record with the three meshes the build made. The other pointers in it (face, shapes,
// supports, holers, bar) belong to the scene and must not be deleted here. A result that was
// placed in the scene has been set to null before, so deleting it does nothing.
void freeFaceMaskRecord(WorkerFaceMask* record)
{
    if (!record) return;
    delete record->frontResult;
    delete record->chinResult;
    delete record->faceSupport;
    delete record;
}

}  // namespace

CmdFaceMaskPositioner::CmdFaceMaskPositioner(QAction* action, QWidget* button, bool checkable,
                                             ModelTreeEntityType entityType, int selectionFilter,
                                             MainWindow* mainWindow)
    : Command(action, button, checkable, entityType, selectionFilter, mainWindow)
{
}

CmdFaceMaskPositioner::~CmdFaceMaskPositioner()
{
    // A build may still be pending, so its record is given a function that frees it. The tool is
    // deleted directly and not through deleteEditor, which would also call updateUI and touch the
    // page's widgets.
    dropJob(m_build, this, freeFaceMaskRecord);
    dropJob(m_export, this);
    delete m_editor;
}

// ---- hooks ----

void CmdFaceMaskPositioner::initialize()
{
    // connectUI sets the flag too and disconnecUI clears it, so a step that was left or applied
    // can be started again, while a second start of a running step changes nothing.
    if (started) {
        qDebug("Already started FaceMaskPositioner");
        return;
    }
    started = true;
    qDebug("Start FaceMaskPositioner");
    if (treeView) {
        treeView->setAnnotationsEnabled(false);
        treeView->enabledHelp(false, QString());
        treeView->setUpperName(QStringLiteral("upperArch"));
        treeView->setLowerName(QStringLiteral("lowerArch"));
        treeView->updateTree(wizard->schemeHaveTADS(), false);
        treeView->setElementVisibile(EXPANDER, false);
        treeView->setElementVisibile(SUPPORTS, false);
    }
    if (Object3D* sensor = scene->getObjectByName(QStringLiteral("FM_FrontSensor"))) sensor->setVisible(true);
    connectUI();
}

bool CmdFaceMaskPositioner::isCompleted()
{
    // The front and chin supports decide completion. The face support does not count here, though
    // updateUI asks for it before it allows the export.
    return scene->getObjectByName(QStringLiteral("FM_Upper")) && scene->getObjectByName(QStringLiteral("FM_Lower"));
}

bool CmdFaceMaskPositioner::isDefined() { return m_defined || isCompleted(); }

void CmdFaceMaskPositioner::cleanResults()
{
    for (const char* name : kMaskObjects) scene->removeObject(scene->getObjectByName(QLatin1String(name)));
}

void CmdFaceMaskPositioner::leave()
{
    if (!started) return;
    qDebug("Leave CmdFaceMaskPositioner");
    scene->hideCommandTip();
    scene->hideMessage();
    disconnecUI();
}

void CmdFaceMaskPositioner::runCommand()
{
    // After onApply the page is disconnected and started is false, so running the command again
    // reconnects it. While the page is live this does nothing.
    if (!started) connectUI();
}

void CmdFaceMaskPositioner::onApply() { disconnecUI(); }

// ---- page ----

void CmdFaceMaskPositioner::connectUI()
{
    // Connections left from an earlier call are cut first; otherwise a slot would run twice for
    // one click. disconnecUI also clears started, which is why the flag is set after it.
    if (!m_connections.isEmpty()) disconnecUI();
    started = true;
    setCommandTitle(tr("Face mask positioner"));
    // The signals stay blocked while the stored values are loaded, so filling the page is not
    // taken for an edit by the user.
    for (QWidget* w : std::initializer_list<QWidget*>{ui->dsbFaceOffset, ui->dsbMaskFrontTickness,
                                                      ui->dsbMaskChinTickness, ui->cbFaceSensorSlot,
                                                      ui->dsbSensorOffset, ui->cbSensorOnLeft, ui->cbSensorOnCenter,
                                                      ui->cbSensorOnRight})
        w->blockSignals(true);
    ui->dsbFaceOffset->setValue(wizard->getFaceOffset());
    ui->dsbMaskFrontTickness->setValue(wizard->getFaceFrontalThickness());
    ui->dsbMaskChinTickness->setValue(wizard->getFaceChinThickness());
    ui->cbFaceSensorSlot->setChecked(scene->getObjectByName(QStringLiteral("FM_FrontSensor")) != nullptr);
    ui->dsbSensorOffset->setValue(scFaceMask::getSensorOffset(scene));
    // Position code of the sensor: 0 is the centre, 1 the left and -1 the right. A code of -1
    // checks just the right box. onChangedSensorPosition sends the same codes back to the tool, so
    // both places must change together.
    const int p = scFaceMask::getSensorPosition(scene);
    ui->cbSensorOnCenter->setChecked(p == 0);
    ui->cbSensorOnLeft->setChecked(p == 1);
    ui->cbSensorOnRight->setChecked(p == -1);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->dsbFaceOffset, ui->dsbMaskFrontTickness,
                                                      ui->dsbMaskChinTickness, ui->cbFaceSensorSlot,
                                                      ui->dsbSensorOffset, ui->cbSensorOnLeft, ui->cbSensorOnCenter,
                                                      ui->cbSensorOnRight})
        w->blockSignals(false);

    auto keep = [this](QMetaObject::Connection c) { m_connections << c; };
    keep(connect(ui->pbResetMask, &QPushButton::clicked, this, &CmdFaceMaskPositioner::onResetMask));
    keep(connect(ui->pbRedefineMask, &QPushButton::clicked, this, &CmdFaceMaskPositioner::onRedefineMask));
    keep(connect(ui->dsbFaceOffset, &QDoubleSpinBox::valueChanged, this, &CmdFaceMaskPositioner::onChangedOffset));
    keep(connect(ui->dsbMaskFrontTickness, &QDoubleSpinBox::valueChanged, this,
                 &CmdFaceMaskPositioner::onChangedFrontThickness));
    keep(connect(ui->dsbMaskChinTickness, &QDoubleSpinBox::valueChanged, this,
                 &CmdFaceMaskPositioner::onChangedChinThickness));
    keep(connect(ui->cbFaceSensorSlot, &QCheckBox::toggled, this, &CmdFaceMaskPositioner::onChangedSensorSlot));
    keep(connect(ui->dsbSensorOffset, &QDoubleSpinBox::valueChanged, this,
                 &CmdFaceMaskPositioner::onChangedSensorOffset));
    for (QCheckBox* box : {ui->cbSensorOnCenter, ui->cbSensorOnLeft, ui->cbSensorOnRight})
        keep(connect(box, &QCheckBox::toggled, this, &CmdFaceMaskPositioner::onChangedSensorPosition));
    keep(connect(ui->pbMakeMask, &QPushButton::clicked, this, &CmdFaceMaskPositioner::onMakeModels));
    keep(connect(ui->pbExportMaskModels, &QPushButton::clicked, this, &CmdFaceMaskPositioner::onExportMask));

    if (Object3D* face = scene->getObjectByName(QStringLiteral("face"))) face->setVisible(true);
    m_editor = nullptr;
    // A finished mask opens for viewing without the tool: bar, connections and the two supports
    // are shown and the face support stays hidden. Without a finished mask the tool opens at once.
    if (isCompleted()) {
        for (const char* name : {"FM_Bar", "FM_Upper", "FM_Lower", "FM_FrontCon", "FM_ChinCon"})
            if (Object3D* o = scene->getObjectByName(QLatin1String(name))) o->setVisible(true);
        if (Object3D* o = scene->getObjectByName(QStringLiteral("FM_FaceSupport"))) o->setVisible(false);
    } else {
        initEditor();
    }
    updateUI();
    ui->pageFaceMaskPositioner->setEnabled(wizard->editingEnabled());
    ui->stackedWidgetCommandUI->setCurrentIndex(Ui_PageFaceMaskPositioner::PageFaceMaskPositionerIndex);
    QApplication::processEvents();
}

void CmdFaceMaskPositioner::disconnecUI()
{
    deleteEditor();
    for (const QMetaObject::Connection& c : m_connections) disconnect(c);
    m_connections.clear();
    started = false;
}

void CmdFaceMaskPositioner::initEditor()
{
    if (m_editor) return;
    m_editor = new scFaceMask(QStringLiteral("facemask"), QColor(Qt::cyan), 1.0f, scene);
    // The tool reports later changes through the signal, but its state at creation is read
    // directly, since a mask restored from the scene may already be defined before the connection
    // exists.
    m_editorConnection = connect(m_editor, &scFaceMask::defined, this, &CmdFaceMaskPositioner::onDefinitionState);
    m_defined = m_editor->isDefined();
    emit definitionChanged();
    updateUI();
}

void CmdFaceMaskPositioner::deleteEditor()
{
    if (m_editor) {
        // The connection is cut before the tool goes, so nothing it emits while being deleted can
        // change m_defined. updateUI then runs even when no tool was open, which brings the
        // buttons in line with the scene.
        disconnect(m_editorConnection);
        delete m_editor;
        m_editor = nullptr;
    }
    updateUI();
}

void CmdFaceMaskPositioner::updateUI()
{
    // Two facts drive the buttons: whether the tool is open and whether the face support exists.
    // With the tool open and the mask defined, Make is on and Redefine and Export are off. After a
    // build that gave a face support, the tool is closed, so Make goes off and Redefine and Export
    // come on.
    const bool e = m_editor != nullptr;
    const bool s = scene->getObjectByName(QStringLiteral("FM_FaceSupport")) != nullptr;
    for (QWidget* w : std::initializer_list<QWidget*>{ui->pbResetMask, ui->dsbFaceOffset, ui->dsbMaskFrontTickness,
                                                      ui->dsbMaskChinTickness, ui->cbFaceSensorSlot})
        w->setEnabled(e);
    ui->pbRedefineMask->setEnabled(!e);
    const bool sensor = e && ui->cbFaceSensorSlot->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{ui->dsbSensorOffset, ui->cbSensorOnLeft, ui->cbSensorOnCenter,
                                                      ui->cbSensorOnRight})
        w->setEnabled(sensor);
    ui->pbMakeMask->setEnabled(e && m_defined);
    ui->pbExportMaskModels->setEnabled(!e && s);
}

// ---- parameters ----

void CmdFaceMaskPositioner::onChangedOffset(double value) { wizard->setFaceOffset(float(value)); }
// The thickness is just stored in the wizard, and no part is rebuilt. The build reads the spin
// boxes itself when it starts.
void CmdFaceMaskPositioner::onChangedFrontThickness(double value) { wizard->setFaceFrontalThickness(float(value)); }
void CmdFaceMaskPositioner::onChangedChinThickness(double value) { wizard->setFaceChinThickness(float(value)); }

void CmdFaceMaskPositioner::onChangedSensorSlot(bool on)
{
    if (m_editor) m_editor->setSensorEnabled(on);
    updateUI();
}

void CmdFaceMaskPositioner::onChangedSensorOffset(double value)
{
    if (m_editor) m_editor->setSensorOffset(float(value));
}

void CmdFaceMaskPositioner::onChangedSensorPosition(bool)
{
    // Makes the three check boxes behave like radio buttons: the box that was clicked ends up
    // checked, even when the click was meant to uncheck it, and the other two are cleared. The
    // blockers keep these changes from calling this slot again. With the left box as sender the
    // tool gets 1.
    QObject* from = sender();
    for (QCheckBox* box : {ui->cbSensorOnCenter, ui->cbSensorOnLeft, ui->cbSensorOnRight}) {
        const QSignalBlocker block(box);
        box->setChecked(box == from);
    }
    if (m_editor) m_editor->setSensorPosition(from == ui->cbSensorOnCenter ? 0 : from == ui->cbSensorOnLeft ? 1 : -1);
    scene->update();
}

void CmdFaceMaskPositioner::onDefinitionState(bool defined)
{
    m_defined = defined;
    ui->pbMakeMask->setEnabled(m_editor && defined);
}

// ---- reset and redefine ----

void CmdFaceMaskPositioner::onResetMask()
{
    // Every part and result goes: the user is asked first.
    if (!confirmAction(tr("Reset the mask?"), tr("Are you sure?\nAll parts of the mask will be placed again and the "
                                                 "supports built later will be deleted.")))
        return;
    // The tool goes before the parts it works on are removed, and a new one is made once the scene
    // has been emptied of them.
    deleteEditor();
    cleanResults();
    {
        // cleanResults has removed the sensor, so the box must be off too. Its signal is held
        // because no tool exists at this point to take the change.
        const QSignalBlocker block(ui->cbFaceSensorSlot);
        ui->cbFaceSensorSlot->setChecked(false);
    }
    emit definitionChanged();
    initEditor();
    // Set after initEditor so that the change reaches the new tool through onChangedSensorOffset.
    // If the box already shows 1.0, no signal is sent.
    ui->dsbSensorOffset->setValue(1.0);
}

void CmdFaceMaskPositioner::onRedefineMask()
{
    if (!confirmAction(tr("Redefine the mask?"),
                       tr("Are you sure to redefine the mask?\nAll elements built later using this element will be "
                          "deleted.")))
        return;
    if (m_editor) return;
    // Just the built results are deleted. The placed parts, such as the shapes and supports, stay
    // in the scene, so the new tool can go on from them; onResetMask removes those as well.
    for (const char* name : {"FM_Upper", "FM_Lower", "FM_FaceSupport"})
        scene->removeObject(scene->getObjectByName(QLatin1String(name)));
    initEditor();
}

// ---- building ----

void CmdFaceMaskPositioner::onMakeModels()
{
    if (m_build) return;
    // The inputs are checked before anything changes: a missing part leaves
    // the tool open and the page as it was.
    QStringList missing;
    // FM_Bar and FM_FrontHoler are not among the required inputs, so the record below may carry
    // null for these two.
    for (const char* name : kBuildInputs)
        if (!scene->getObjectByName(QLatin1String(name))) missing << QLatin1String(name);
    if (!missing.isEmpty()) {
        warningMessage(tr("The mask cannot be built."), tr("Missing parts: %1").arg(missing.join(QStringLiteral(", "))));
        return;
    }
    deleteEditor();
    if (mainWindow) mainWindow->showWaiter(true, tr("Prepare custom supports"), true, false);
    if (treeView) treeView->freeze();
    // The record points to live scene objects that the pool thread reads, so they must stay in the
    // scene unchanged until makeModelsCompleted. The numbers are copied out of the spin boxes here
    // because widgets may be used on the GUI thread only.
    auto* record = new WorkerFaceMask;
    auto get = [this](const char* name) { return scene->getObjectByName(QLatin1String(name)); };
    record->face = get("face");
    record->bar = get("FM_Bar");
    record->frontShape = get("FM_FrontShape");
    record->frontSupport = get("FM_FrontSup");
    record->frontHoler = get("FM_FrontHoler");
    record->chinShape = get("FM_ChinShape");
    record->chinSupport = get("FM_ChinSup");
    record->chinHoler = get("FM_ChinHoler");
    record->frontThickness = float(ui->dsbMaskFrontTickness->value());
    record->chinThickness = float(ui->dsbMaskChinTickness->value());
    record->faceOffset = float(ui->dsbFaceOffset->value());
    m_build = new QFutureWatcher<WorkerFaceMask*>();
    // Connected before setFuture, so a job that ends very quickly still reports its end.
    connect(m_build, &QFutureWatcher<WorkerFaceMask*>::finished, this, &CmdFaceMaskPositioner::makeModelsCompleted);
    m_build->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), workerFaceMask, record));
    scene->update();
}

void CmdFaceMaskPositioner::makeModelsCompleted()
{
    if (!m_build) return;
    WorkerFaceMask* record = takeJob(m_build, this);
    QStringList problems;
    if (record) {
        // The worker leaves its messages untranslated; they are translated here under the context
        // "FaceMask", which must match the one they are marked with.
        for (const QString& p : record->problems)
            problems << QCoreApplication::translate("FaceMask", p.toUtf8().constData());
        // Puts one result in the scene in place of the old object of that name. The scene takes
        // the mesh, so the record's pointer is cleared and freeFaceMaskRecord does not delete it.
        // Without a mesh it returns false and leaves the old object and the outline parts alone,
        // so a partly failed build still places what it has.
        auto place = [this](meshkernel::Mesh*& mesh, const char* name, bool hidden) {
            if (!mesh) return false;
            scene->removeObject(scene->getObjectByName(QLatin1String(name)));
            Object3D* o = scene->setObject(mesh, QLatin1String(name), false, hidden);
            mesh = nullptr;
            if (o && !hidden) o->setUniformColor(Qt::blue);
            return true;
        };
        if (place(record->frontResult, "FM_Upper", false))
            for (const char* name : {"FM_FrontShape", "FM_FrontSup"})
                if (Object3D* o = scene->getObjectByName(QLatin1String(name))) o->setVisible(false);
        if (place(record->chinResult, "FM_Lower", false))
            for (const char* name : {"FM_ChinShape", "FM_ChinSup"})
                if (Object3D* o = scene->getObjectByName(QLatin1String(name))) o->setVisible(false);
        place(record->faceSupport, "FM_FaceSupport", true);
    }
    freeFaceMaskRecord(record);
    updateUI();
    if (mainWindow) mainWindow->updateDocumentState(QString(), false);
    // The panel comes back once the job is over.
    if (treeView) treeView->updateTree(wizard->schemeHaveTADS(), false);
    if (mainWindow) mainWindow->showWaiter(false, QString(), true, false);
    if (!problems.isEmpty()) warningMessage(tr("The mask was built in part."), problems.join('\n'));
    // True needs both: no reported problem, and the front and chin supports present in the scene.
    emit maskBuilt(problems.isEmpty() && isCompleted());
}

// ---- export ----

void CmdFaceMaskPositioner::onExportMask()
{
    if (m_export) return;
    // The proposed name is the document's name up to its first dot, in the document's folder:
    // "case.v2.abc" gives "case.stl".
    const QFileInfo document(mainWindow ? mainWindow->getDocumentName() : QString());
    const QString path = OS_application::getSaveFileName(
        nullptr, tr("Export model"), document.path() + '/' + document.baseName() + QStringLiteral(".stl"),
        QStringLiteral("STL files (*.stl);;PLY Files (*.ply)"));
    if (path.isEmpty()) return;
    const QStringList suffixes{QStringLiteral("_FaceSupport"), QStringLiteral("_FrontSupport"),
                               QStringLiteral("_ChinSupport")};
    // The number is the index into suffixes: FM_Upper has 1 and is written as "_FrontSupport".
    // Reordering one list means reordering the other.
    const std::pair<const char*, int> parts[] = {{"FM_FaceSupport", 0}, {"FM_Upper", 1}, {"FM_Lower", 2}};
    auto* w = new WorkerModelFiles;
    for (const auto& [name, k] : parts) {
        Object3D* o = scene->getObjectByName(QLatin1String(name));
        // A support that was not built is left out and the others are still written. Each file
        // gets its own copy of the mesh, so the writing does not depend on the scene object
        // staying as it is.
        if (!o || !o->getMesh()) continue;
        w->files.emplace_back(modelFilePath(path, suffixes[k], suffixes),
                              std::make_unique<meshkernel::Mesh>(o->getMesh(), false, false));
    }
    writeModelFiles(m_export, w, tr("Export models"), tr("Some mask models were not exported."),
                    [this](bool allWritten) { emit exportFinished(allWritten); });
}

