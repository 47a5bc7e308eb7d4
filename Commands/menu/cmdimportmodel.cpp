#include "cmdimportmodel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTextStream>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>
#include <memory>
#include <new>

#include <easylogging++.h>

#include "AppMeshFiles.h"
#include "Axis3D.h"
#include "Curve3D.h"
#include "Marker3D.h"
#include "Measure3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "Plane3D.h"
#include "TreeViewFrame.h"
#include "cmdexportmodel.h"
#include "customopenglscene.h"
#include "jobteardown.h"
#include "mainwindow.h"
#include "modalseam.h"
#include "os_application.h"
#include "preferences.h"
#include "documents/projectfile.h"
#include "undoredoObject3D.h"
#include "wizard.h"

using meshkernel::point;

namespace {

// Names of shells stored by older versions and their names today, applied in
// this order, each to the result of the rows above it.
const std::pair<const char*, const char*> kRenames[] = {
    {"expander_K3158_11D_TB", "expander_K3158D11"},
    {"expander_MiniPlenk", "expander_K5541D"},
    {"exp-r_MiniPlenk", "exp-r_K5537_06D"},
    {"exp-l_MiniPlenk", "exp-l_K5537_06D"},
    {"expander_K5541D_06D", "expander_K5541_06D"},
    {"exp-r_K5548_04D", "exp-r_K5537_06D"},
    {"exp-l_K5548_04D", "exp-l_K5537_06D"},
};

QString renamedShell(QString name)
{
    for (const auto& [stored, current] : kRenames)
        if (name == QLatin1String(stored)) name = QLatin1String(current);
    return name;
}

// Builds the shells of a read project on the calling (loading) thread, as the
// scene would build them on the GUI thread: normals, bounds, KD-tree, octree and
// the buffers' data. Each object takes its record's mesh over. Running out of
// memory stops here; the shells left are built by the scene as before.
void prepareShells(WorkerDataIM& record, bool sharedLayout, std::vector<Object3D*>& out)
{
    out.assign(record.shells.size(), nullptr);
    try {
        for (size_t i = 0; i < record.shells.size(); ++i) {
            ShellData& entry = record.shells[i];
            if (!entry.mesh) continue;
            auto* object = new Object3D(entry.mesh, renamedShell(entry.name), QString(), float(entry.color.redF()),
                                        float(entry.color.greenF()), float(entry.color.blueF()), sharedLayout);
            entry.mesh = nullptr;
            out[i] = object;
            object->showColors(true, false);
        }
    } catch (const std::bad_alloc&) {
    }
}

// The common frame step of the mesh jobs: the frame origin at the bounding
// sphere's centre, the centre of rotation at the world origin.
void placeFrame(meshkernel::Mesh* mesh)
{
    mesh->setOriginToBSphereCenter();
    mesh->setCenterOfRotation(point(0, 0, 0));
}

WorkerDataIM* newMeshRecord(QString const& file, QString const& name)
{
    auto* record = new WorkerDataIM;
    record->scheme = -1;
    record->path = file;
    record->objectName = name;
    return record;
}

// A mesh job's mesh: read through the application's mesh loader (OBJ through
// tinyobjloader with the file's folder for materials, the kernel's formats
// otherwise; normals built, frame placed).
WorkerDataIM* loadThroughKernel(QString const& file, QString const& name)
{
    WorkerDataIM* record = newMeshRecord(file, name);
    std::unique_ptr<LoadedMesh> loaded(loadMeshFile(file, name, false));
    if (loaded) {
        record->mesh = loaded->mesh;
        // Why nothing was read; a mesh record carries no other error.
        if (!record->mesh) record->error = modelReadErrorText(loaded->error);
    }
    return record;
}

}  // namespace

CmdImportModel::CmdImportModel(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                               int selectionFilter, MainWindow* mainWindow)
    : Command(action, button, checkable, entityType, selectionFilter, mainWindow)
{
}

CmdImportModel::~CmdImportModel()
{
    for (const Job& job : jobs) dropJob(job.watcher, this, discardRecord);
    jobs.clear();
    for (note* annotation : pending.notes) delete annotation;
    pending.notes.clear();
}

void CmdImportModel::discardRecord(WorkerDataIM* record)
{
    if (!record) return;
    record->discardContents();
    delete record->mesh;
    record->mesh = nullptr;
    delete record;
}

// ---------------------------------------------------------------- starting a load

bool CmdImportModel::confirmReplace(bool& replace)
{
    replace = false;
    if (!mainWindow || !scene) return false;
    // One project at a time: a second one (a drop, the single-instance channel)
    // while the first is being read is refused.
    if (busyCount > 0) {
        scene->showMessage(tr("Please wait: a file is being read"), false, false, false);
        return false;
    }
    if (mainWindow->refuseWhileSaveReadsScene()) return false;
    if (mainWindow->getCurrentDocument().isEmpty() && !scene->haveObjects(false)) return true;
    // The open document is cleared only once the new one has been read.
    if (!mainWindow->confirmNewScene()) return false;
    replace = true;
    return true;
}

void CmdImportModel::import(QString const& file)
{
    bool replace = false;
    if (docAction && !confirmReplace(replace)) return;
    path = file;
    replaceNext = replace;
    longRun();
}

void CmdImportModel::runCommand()
{
    if (!mainWindow) return;
    path.clear();
    const QString folder = QFileInfo(mainWindow->getDocumentName()).absolutePath();

    QString chosen;
    bool replace = false;
    if (docAction) {
        if (!confirmReplace(replace)) return;
        chosen = OS_application::getOpenFileName(mainWindow, tr("Open document"), folder,
                                                 tr("Project files (*.vsp)"));
    } else if (refModelImport) {
        QMessageBox box(mainWindow);
        box.setStyleSheet(QStringLiteral("QPushButton{ padding-left: 10px; padding-right: 10px; }\n"
                                         "QLabel { color:white; }"));
        box.setWindowTitle(QStringLiteral("Vistrada Designer"));
        box.setText(tr("Import Cranial Case Reference Model"));
        box.setInformativeText(tr("The reference model can not be modified or canceled.\n"
                                  "Are you sure you want to import the cranial case model?"));
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        box.setIcon(QMessageBox::Warning);
        if (modal::exec(box) != QMessageBox::Ok) return;
        chosen = OS_application::getOpenFileName(mainWindow, tr("Import reference model"), folder,
                                                 QStringLiteral("Model files (*.stl *.ply *.obj *.off)"));
    } else {
        const QString filter = QStringLiteral("Model files (*.stl *.ply *.obj *.off *.ctm *.asc *.dcm)");
        chosen = OS_application::getOpenFileName(mainWindow, tr("Import model"), folder, filter);
    }

    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (chosen.isEmpty()) return;
    if (docAction) {
        if (prefs) prefs->appendRecentDoc(chosen);
        mainWindow->updateRecentMenu();
    } else if (prefs) {
        prefs->appendRecentImport(chosen);
    }
    mainWindow->storeLastPath(chosen);
    mainWindow->switchToOpenGLArea();
    path = chosen;
    replaceNext = replace;
    longRun();
}

void CmdImportModel::longRun()
{
    const bool replace = replaceNext;
    replaceNext = false;
    if (path.isEmpty()) return;
    startJob(path, QFileInfo(path).baseName(), false, replace);
}

void CmdImportModel::loadTempDocument()
{
    const QString file = CmdExportModel::tempDocumentPath(prefs ? prefs->getTempPath() : QString());
    if (file.isEmpty()) return;
    tempDocumentLoad = true;
    startJob(file, QString(), true, false);
}

CmdImportModel::JobKind CmdImportModel::jobKindOf(QString const& file)
{
    // The file's suffix decides, in any case: "scan.asc.ply" is a PLY, and a
    // folder named "case.vsp.d" makes none of its files a project.
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("asc")) return JobKind::PointList;
    if (suffix == QLatin1String("obj")) return JobKind::Obj;
    if (projectfile::isProjectPath(file)) return JobKind::Project;
    return JobKind::Mesh;
}

void CmdImportModel::startJob(QString const& file, QString const& name, bool temporary, bool replace)
{
    Job job;
    job.kind = temporary ? JobKind::Project : jobKindOf(file);
    job.temporary = temporary;
    job.replace = replace;

    if (busyCount == 0) loadedInBatch = false;
    if (busyCount == 0 && mainWindow) {
        const bool project = job.kind == JobKind::Project;
        mainWindow->showWaiter(true, project ? tr("Loading file") : tr("Importing file"), true, false);
    }
    ++busyCount;

    job.watcher = new QFutureWatcher<WorkerDataIM*>;
    connect(job.watcher, &QFutureWatcherBase::finished, this, &CmdImportModel::processCompleted);
    if (job.kind == JobKind::Project) job.prepared = std::make_shared<PreparedShells>();
    jobs.append(job);

    QThreadPool* pool = QThreadPool::globalInstance();
    QFuture<WorkerDataIM*> future;
    switch (job.kind) {
    case JobKind::PointList:
        future = QtConcurrent::run(pool, &CmdImportModel::workerASC, file, name);
        break;
    case JobKind::Obj:
        future = QtConcurrent::run(pool, &CmdImportModel::workerOBJ, file, name);
        break;
    case JobKind::Project: {
        // The shells are built on the job's thread too, so that the GUI thread
        // only lists them.
        const std::shared_ptr<PreparedShells> prepared = job.prepared;
        const bool sharedLayout = scene ? scene->sharedMeshLayout() : true;
        future = QtConcurrent::run(pool, [file, name, prepared, sharedLayout]() -> WorkerDataIM* {
            WorkerDataIM* record = workervsp(file, name);
            if (record && !record->failed()) prepareShells(*record, sharedLayout, prepared->objects);
            return record;
        });
        break;
    }
    case JobKind::Mesh:
        future = QtConcurrent::run(pool, &CmdImportModel::workerMesh, file, name);
        break;
    }
    job.watcher->setFuture(future);
}

// ---------------------------------------------------------------- load jobs

WorkerDataIM* CmdImportModel::workerASC(QString const& file, QString const& name)
{
    WorkerDataIM* record = newMeshRecord(file, name);
    auto mesh = std::make_unique<meshkernel::Mesh>();
    QFile input(file);
    if (input.open(QIODevice::ReadOnly | QIODevice::Text)) {
        try {
            // First pass: the number of lines (at most one vertex each).
            qint64 lines = 0;
            {
                QTextStream counter(&input);
                while (!counter.atEnd()) {
                    counter.readLine();
                    ++lines;
                }
            }
            // Room for the vertices only: a point list brings no colours, and
            // room reserved for them would stay with the model unused.
            mesh->vertices.reserve(size_t(lines));

            input.seek(0);
            QTextStream in(&input);
            static const QRegularExpression separator(QStringLiteral("[ ]"));
            std::vector<point> normals;
            bool everyLineHasNormal = true;
            // A normal part that is not a finite number reads as 0. A coordinate
            // that is none ("nan", "1,5", a word, beyond the float range) would
            // put a point where the scan has none: the list is refused.
            auto number = [](QString const& part, bool* finite = nullptr) {
                bool ok = false;
                const float value = part.toFloat(&ok);
                if (finite) *finite = ok && std::isfinite(value);
                return ok && std::isfinite(value) ? value : 0.0f;
            };
            bool readable = true;
            while (readable && !in.atEnd()) {
                const QStringList parts = in.readLine().split(separator, Qt::SkipEmptyParts);
                if (parts.size() < 3) continue;
                point p;
                for (int k = 0; k < 3 && readable; ++k) p[k] = number(parts[k], &readable);
                if (!readable) break;
                mesh->vertices.push_back(p);
                if (parts.size() == 6)
                    normals.push_back(point(number(parts[3]), number(parts[4]), number(parts[5])));
                else
                    everyLineHasNormal = false;
            }
            // A normal table is one normal per vertex or none: a list that gives
            // normals on some lines only keeps none.
            if (everyLineHasNormal && normals.size() == mesh->vertices.size()) mesh->normals = std::move(normals);
            if (!readable) {
                mesh->clear();
                record->error = modelReadErrorText(meshkernel::ReadError::InvalidCoordinates);
            }
        } catch (const std::bad_alloc&) {
            mesh->clear();
        }
    }
    if (!mesh->vertices.empty()) placeFrame(mesh.get());
    record->mesh = mesh.release();
    return record;
}

WorkerDataIM* CmdImportModel::workerOBJ(QString const& file, QString name)
{
    return loadThroughKernel(file, name);
}

WorkerDataIM* CmdImportModel::workerMesh(QString const& file, QString const& name)
{
    return loadThroughKernel(file, name);
}

// ---------------------------------------------------------------- completion

void CmdImportModel::processCompleted()
{
    auto* watcher = dynamic_cast<QFutureWatcher<WorkerDataIM*>*>(sender());
    int index = -1;
    for (int i = 0; i < jobs.size(); ++i)
        if (jobs[i].watcher == watcher) index = i;
    if (index < 0) return;
    const Job job = jobs.takeAt(index);
    watcher->disconnect(this);
    --busyCount;
    WorkerDataIM* record = watcher->result();
    watcher->deleteLater();

    QString failure;  // the reason, when nothing could be opened
    bool failedProject = false;
    if (!record) {
        failure = tr("The file could not be read.");
        failedProject = job.kind == JobKind::Project;
    } else if (job.kind == JobKind::Project) {
        if (job.temporary) tempDocumentLoad = false;
        if (record->failed()) {
            failure = record->error;
            failedProject = true;
        } else if (record->scheme != -1 && !Wizard::isSchemeId(record->scheme)) {
            // Checked before anything is replaced: a workflow this version does
            // not know cannot be opened.
            failure = tr("It was made for a workflow this version does not know (%1).").arg(record->scheme);
            failedProject = true;
        } else {
            // The user agreed to replace the open document: now that the new
            // one is in hand, the old one goes.
            if (job.replace && mainWindow) mainWindow->openNewScene(true);
            insertProject(record, job.temporary, job.prepared.get());
            loadedInBatch = true;
            if (record->version > projectfile::kVersion) newerVersion = record->version;
        }
    } else if (!record->meshes.empty()) {
        if (job.replace && mainWindow) mainWindow->openNewScene(true);
        insertMeshList(record);
        loadedInBatch = true;
    } else if (!record->mesh || record->mesh->vertices.empty()) {
        failure = record->error.isEmpty() ? modelReadErrorText(meshkernel::ReadError::NoVertices) : record->error;
    } else {
        if (job.replace && mainWindow) mainWindow->openNewScene(true);
        insertMesh(record, true);
        loadedInBatch = true;
    }
    const QString file = record ? record->path : QString();
    discardRecord(record);

    if (busyCount == 0) {
        // The tree panel's rows of the loaded scheme: brackets and jigs for
        // indirect bonding, framework and TADs otherwise. The supports row is
        // no row of a workflow's steps (the steps that show it set it
        // themselves). A failed open leaves the panel of the open document.
        if (treeView && loadedInBatch) {
            const int scheme = pending.any ? pending.scheme : (wizard ? wizard->getWizardScheme() : -1);
            const bool bonding = scheme == 42;
            for (TreeElement row : {UPPER_BRACKETS, UPPER_JIGS, LOWER_BRACKETS, LOWER_JIGS})
                treeView->setElementVisibile(row, bonding);
            treeView->setElementVisibile(FRAMEWORK, !bonding);
            treeView->setElementVisibile(TADS, !bonding);
            treeView->setElementVisibile(SUPPORTS, false);
        }
        loadedInBatch = false;
        if (mainWindow) mainWindow->showWaiter(false, QString(), true, false);
    }
    if (!failure.isEmpty()) reportUnreadable(file, failure, failedProject);

    if (busyCount == 0 && pending.any) {
        Pending loaded = pending;
        pending = Pending();
        emit prefsLoaded(loaded.prefs);
        emit pyrelleLoaded(loaded.order);
        emit notesLoaded(loaded.notes);
        emit openStepLoaded(loaded.openStep);
        emit wizardLoaded(loaded.scheme);
    }
    if (busyCount == 0 && newerVersion > 0) {
        const int version = newerVersion;
        newerVersion = 0;
        LOG(INFO) << "Project made by a newer version (file version " << version << "): " << file.toStdString();
        warningMessage(tr("Open document"),
                       tr("The file\n%1\nwas made by a newer version of Vistrada Designer (file version %2; this "
                          "version writes %3).\n\nIts models and design parameters were opened; what only the "
                          "newer version knows was left out, and saving the project here writes it without that.")
                           .arg(QDir::toNativeSeparators(file))
                           .arg(version)
                           .arg(projectfile::kVersion));
    }
}

void CmdImportModel::reportUnreadable(QString const& file, QString const& reason, bool project)
{
    LOG(INFO) << (project ? "Cannot open project " : "Model import failed: ") << file.toStdString() << ": "
              << reason.toStdString();
    const QString shown = QDir::toNativeSeparators(file);
    if (project)
        warningMessage(tr("Open document"), tr("The file\n%1\ncannot be opened.\n%2\n\n"
                                               "Nothing was opened; the open document was not changed.")
                                                .arg(shown, reason));
    else
        warningMessage(tr("Import model"), unreadableModelText(file, reason));
}

void CmdImportModel::insertMesh(WorkerDataIM* record, bool showMessage)
{
    if (!scene) return;
    if (showMessage)
        scene->appendOverlayLogMessage(
            (refModelImport ? tr("Imported Reference Model ") : tr("Imported ")) + record->path, false);
    const QString name = scene->uniqueObjectName(record->objectName);
    meshkernel::Mesh* mesh = record->mesh;
    Object3D* shell = scene->setObject(mesh, name, true, false);
    if (!shell || shell->getMesh() != mesh) return;  // the record keeps (and frees) the mesh
    record->mesh = nullptr;
    shell->showColors(true, false);
    if (refModelImport) {
        shell->setLocked(true);
        shell->setReferenceModel(true);
    }
    if (undoRedo) undoRedo->insertObject(shell, QStringLiteral("Import Model"));
    scene->fitAllView(false);
    if (mainWindow) mainWindow->updateDocumentState(QString(), false);
}

void CmdImportModel::insertMeshList(WorkerDataIM* record)
{
    if (!scene) return;
    std::vector<Object3D*> added;
    for (size_t i = 0; i < record->meshes.size(); ++i) {
        meshkernel::Mesh* mesh = record->meshes[i];
        if (!mesh) continue;
        const QString base = i < record->meshNames.size() ? record->meshNames[i] : record->objectName;
        Object3D* shell = scene->setObject(mesh, scene->uniqueObjectName(base), true, false);
        if (!shell || shell->getMesh() != mesh) continue;
        record->meshes[i] = nullptr;
        shell->showColors(true, false);
        added.push_back(shell);
    }
    if (undoRedo && !added.empty()) undoRedo->insertObjects(added, QStringLiteral("Load Models"));
    if (mainWindow) mainWindow->updateDocumentState(record->path, false);
    scene->fitAllView(false);
}

CmdImportModel::PreparedShells::~PreparedShells()
{
    for (Object3D* object : objects) delete object;
}

void CmdImportModel::insertProject(WorkerDataIM* record, bool temporary, PreparedShells* prepared)
{
    if (!scene) return;
    const int scheme = record->scheme;

    // Shells, in the record's order: those built by the loading job are listed,
    // any other is built here.
    for (size_t i = 0; i < record->shells.size(); ++i) {
        ShellData& entry = record->shells[i];
        Object3D* shell = nullptr;
        Object3D* built = prepared && i < prepared->objects.size() ? prepared->objects[i] : nullptr;
        if (built) {
            // A second shell of a name already in the scene keeps the first one
            // (the built one goes with the record's other leftovers).
            shell = scene->adoptObject(built, true);
            if (!shell) continue;
            prepared->objects[i] = nullptr;
        } else {
            if (!entry.mesh) continue;
            const QString name = renamedShell(entry.name);
            meshkernel::Mesh* mesh = entry.mesh;
            shell = scene->setObjectExtended(mesh, name, QString(), false, float(entry.color.redF()),
                                             float(entry.color.greenF()), float(entry.color.blueF()), true);
            // A second shell of a name already in the scene keeps the first one.
            if (!shell || shell->getMesh() != mesh) continue;
            entry.mesh = nullptr;
        }
        shell->setOpacity(entry.opacity);
        shell->showColors(true, false);
        shell->setLocked(entry.locked);
        shell->setReferenceModel(entry.referenceModel);
        shell->setVisible(entry.visible);
    }

    // A refined framework without its plain form gets a hidden copy of it.
    if (Object3D* refined = scene->getObjectByName(QStringLiteral("frameWork_refined"))) {
        if (!scene->getObjectByName(QStringLiteral("frameWork")) && refined->getMesh()) {
            auto* copy = new meshkernel::Mesh(refined->getMesh(), false, false);
            Object3D* plain = scene->setObject(copy, QStringLiteral("frameWork"), false, true);
            if (!plain || plain->getMesh() != copy) delete copy;
        }
    }

    fillArmDefinitions(scheme);

    // Axes.
    for (const AxisData& entry : record->axes) {
        point origin = entry.origin;
        point direction = entry.direction;
        Axis3D* axis =
            scene->setAxis(origin.data(), direction.data(), entry.length, entry.color, entry.lineWidth, entry.name);
        if (!axis) continue;
        axis->setAlwaysVisible(entry.alwaysVisible);
        axis->locked = entry.locked;
        axis->setVisible(entry.visible);
    }

    // Measures: the measure's name is its axis name without "-axis".
    for (const AxisData& entry : record->measures) {
        const QString name = entry.name.left(std::max(0, int(entry.name.size()) - 5));
        const point from = entry.origin;
        const point to = entry.origin + entry.direction * entry.length;
        Measure3D* measure = scene->setMeasure(from, to, name, QString(), QStringLiteral("mm"));
        if (!measure) continue;
        measure->setLocked(entry.locked);
        measure->setVisible(entry.visible);
        measure->setUniformColor(entry.color);
    }

    // Reference points.
    for (const MarkerData& entry : record->markers) {
        point position = entry.position;
        Marker3D* marker = scene->setMarker(position.data(), 0.5f, entry.color, entry.name, QString(), QString(), 1.0f);
        if (!marker) continue;
        marker->locked = entry.locked;
        marker->setVisible(entry.visible);
        marker->setAlwaysVisible(entry.alwaysVisible);
        marker->setUniformColor(entry.color);
        marker->setRefPoint(true);
        marker->setPickable(false);
        if (entry.name.contains(QLatin1String("rhole_"))) {
            // Retainer holes "rhole_%1_%2": the third part is the radius.
            marker->setAutoSize(false);
            const QStringList parts = entry.name.split(QLatin1Char('_'));
            bool ok = false;
            const float radius = parts.size() > 2 ? parts[2].toFloat(&ok) : 0.0f;
            if (ok && std::isfinite(radius) && radius > 0.0f) marker->setSize(radius);
            marker->setOpacity(0.8f);
        }
    }

    // Planes.
    for (PlaneData& entry : record->planes) {
        Plane3D* plane = scene->setPlane(&entry);
        if (!plane) continue;
        plane->setAlwaysVisible(entry.alwaysVisible);
        plane->enableGrid(entry.gridEnabled, entry.gridSize);
        plane->locked = entry.locked;
        plane->setVisible(entry.visible);
    }

    // Curves: old support-bar curves are dropped; the others come back, and a
    // support bar without its definition gets one.
    const bool barsWithoutDefinitions = !(scheme >= 6 && scheme <= 9);
    for (const CurveData& entry : record->curves) {
        if (entry.name.contains(QLatin1String("bar_")) && entry.name.contains(QLatin1String("_old"))) continue;
        Curve3D* curve = entry.pointColors.size() == entry.points.size()
                             ? scene->setCurve(entry.points, entry.pointColors, entry.color, entry.name, false)
                             : scene->setCurve(entry.points, entry.color, entry.name, false);
        if (!curve) continue;
        curve->setThickness(entry.lineWidth);
        curve->setAlwaysVisible(entry.alwaysVisible);
        curve->locked = entry.locked;
        curve->setVisible(entry.visible);
        if (barsWithoutDefinitions && entry.name.contains(QLatin1String("bar_")))
            addBarDefinition(entry.name, entry.points);
    }

    // Derived again from their definitions on the next load: not saved.
    for (const char* name : {"upper_refined", "lower_refined"})
        if (Object3D* shell = scene->getObjectByName(QLatin1String(name))) shell->setSavedInDocument(false);
    for (Object3D* shell : scene->getAllObjectStartingWithName(QStringLiteral("band_")))
        shell->setSavedInDocument(false);

    // The fasteners of TADs aligned by scan bodies or screw heads are placed
    // here once the built-in part library (QuarnelTadsConstructor) exists.

    const bool anyObject =
        !record->shells.empty() || !record->planes.empty() || !record->axes.empty() || !record->curves.empty();
    if (anyObject) {
        scene->appendOverlayLogMessage(tr("Loaded ") + record->path, false);
        LOG(INFO) << "Loaded " << record->path.toStdString();
        if (!temporary && mainWindow) mainWindow->updateDocumentState(record->path, false);
        scene->fitAllView(false);
    }

    // The notes' scene parts, not selected.
    for (note* annotation : record->notes)
        if (annotation) annotation->createNoteLabel(scene, false);

    // What the wizard hears once the last job has ended; the notes pass to it.
    for (note* annotation : pending.notes) delete annotation;
    pending.any = true;
    pending.prefs = record->prefs;
    pending.order = record->pyrelle;
    pending.notes = record->notes;
    pending.scheme = scheme;
    pending.openStep = temporary ? -1 : record->openStep;
    record->notes.clear();
}

void CmdImportModel::fillArmDefinitions(int scheme)
{
    if (scheme < 2 || scheme > 9 || !scene) return;
    // The single expander's handle quad (expander configuration 0).
    Object3D* handles = scene->getObjectByName(QStringLiteral("handlers"));
    const int arms = scheme >= 6 ? 4 : 2;
    for (int arm = 0; arm < arms; ++arm) {
        const QList<Object3D*> definitions = scene->getAllObjectStartingWithName(QStringLiteral("arm_def%1").arg(arm));
        if (definitions.isEmpty()) continue;
        meshkernel::Mesh* definition = definitions.first()->getMesh();
        if (!definition || definition->colors.size() == definition->vertices.size()) continue;
        Object3D* screw = scene->getObjectByName(QStringLiteral("screw_%1").arg(arm));
        if (!handles || !handles->getMesh() || !screw || !screw->getMesh()) continue;

        const point screwY = screw->getMesh()->getXrefY();
        point normal(1, 0, 0);
        const auto& quad = handles->getMesh()->vertices;
        if (quad.size() >= 3) {
            const point n = meshkernel::cross(point(quad[1] - quad[0]), point(quad[2] - quad[0]));
            const float length = meshkernel::len(n);
            if (length > 0.0f) normal = n / length;
        }
        const size_t count = definition->vertices.size();
        definition->colors.assign(count, meshkernel::Color(screwY[0], screwY[1], screwY[2]));
        for (size_t i = count >= 2 ? count - 2 : 0; i < count; ++i)
            definition->colors[i] = meshkernel::Color(normal[0], normal[1], normal[2]);
    }
}

void CmdImportModel::addBarDefinition(QString const& curveName, std::vector<point> const& points)
{
    // "bar_def_%1" with the character that follows "bar_" in the curve's name.
    if (curveName.size() < 5 || points.empty()) return;
    const QString name = QStringLiteral("bar_def_%1").arg(curveName.at(4));
    if (scene->getObjectByName(name)) return;

    const point p0 = points.front();
    const point pN = points.back();
    const float length = meshkernel::dist(p0, pN);
    point d(1, 0, 0);
    if (length > 0.0f) d = (pN - p0) / length;
    auto* mesh = new meshkernel::Mesh;
    mesh->vertices = {p0, p0 + d * (length / 8.0f), pN - d * (length / 8.0f), pN};
    Object3D* shell = scene->setObject(mesh, name, false, true);
    if (!shell || shell->getMesh() != mesh) delete mesh;
}
