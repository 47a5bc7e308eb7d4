// The open and import command: opens project files (".vsp") and imports mesh
// files (point lists ".asc", OBJ and the mesh kernel's formats) into the scene.
//
// Files are read by background jobs on the global thread pool; the completion
// slot, on the GUI thread, turns the job's load record into scene objects,
// repairs names and objects of older projects and hands the project's design
// parameters, order record, notes and scheme to the wizard (prefsLoaded,
// pyrelleLoaded, notesLoaded, wizardLoaded, in this order, once the last
// running job has ended).
//
// A project replaces the open document only once it has been read: a file
// that cannot be read as a project opens nothing, says so, and leaves the open
// document (scene, title, wizard) as it was.
#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <vector>

#include "Vec.h"
#include "command.h"

struct WorkerDataIM;
class Object3D;
template <typename T>
class QFutureWatcher;

class CmdImportModel : public Command {
    Q_OBJECT
public:
    CmdImportModel(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                   int selectionFilter, MainWindow* mainWindow);
    // Waits for the jobs still running and frees their records.
    ~CmdImportModel() override;
    CmdImportModel(const CmdImportModel&) = delete;
    CmdImportModel& operator=(const CmdImportModel&) = delete;

    // On: open projects; off: import models.
    void setDocAction(bool value) { docAction = value; }
    bool getDocAction() const { return docAction; }
    void setRefModelImport(bool value) { refModelImport = value; }

    // Loads the path: at once when importing models; for projects only when
    // the user agrees to replace the open document (or nothing is open).
    void import(QString const& file);
    // Starts the load job that the path calls for.
    void longRun();
    // Reloads the temporary autosave document (no caller in the workflow).
    void loadTempDocument();

    // Number of jobs started and not yet completed.
    int getBusyCount() const { return busyCount; }

signals:
    // The step (its command id) a project was saved in, just before wizardLoaded.
    void openStepLoaded(int commandId);

public:

    // The load jobs: (path, object name) -> a new load record, never null.
    // workerASC: a point list ("x y z" per line, optionally "nx ny nz").
    static WorkerDataIM* workerASC(QString const& file, QString const& name);
    // workerOBJ, workerMesh: OBJ files and the mesh kernel's formats.
    static WorkerDataIM* workerOBJ(QString const& file, QString name);
    static WorkerDataIM* workerMesh(QString const& file, QString const& name);

public slots:
    void runCommand() override;
    void processCompleted() override;

private:
    // What a running job reads and what its completion does.
    enum class JobKind { PointList, Obj, Mesh, Project };
    // The shells of a read project, built on the loading job's thread (one per
    // shell record, null where there is none); the completion slot lists them.
    // Those never listed are deleted with this.
    struct PreparedShells {
        std::vector<Object3D*> objects;
        PreparedShells() = default;
        PreparedShells(const PreparedShells&) = delete;
        PreparedShells& operator=(const PreparedShells&) = delete;
        ~PreparedShells();
    };
    struct Job {
        QFutureWatcher<WorkerDataIM*>* watcher = nullptr;
        JobKind kind = JobKind::Mesh;
        bool temporary = false;  // the temporary document
        bool replace = false;    // clear the open document once the project was read
        std::shared_ptr<PreparedShells> prepared;  // projects only
    };

    // Whether the open document may be replaced. Asks the user only when a
    // document is open or the scene holds shells; clears nothing.
    bool confirmReplace(bool& replace);
    static JobKind jobKindOf(QString const& file);
    void startJob(QString const& file, QString const& name, bool temporary, bool replace);
    // The parts of the completion slot.
    void insertMesh(WorkerDataIM* record, bool showMessage);
    void insertMeshList(WorkerDataIM* record);
    void insertProject(WorkerDataIM* record, bool temporary, PreparedShells* prepared);
    void fillArmDefinitions(int scheme);
    void addBarDefinition(QString const& curveName, std::vector<meshkernel::point> const& points);
    void reportUnreadable(QString const& file, QString const& reason, bool project);
    // Frees a record and everything it still holds.
    static void discardRecord(WorkerDataIM* record);

    QString path;
    bool docAction = false;
    int busyCount = 0;
    // Something was put into the scene since the busy page came up: only then
    // do the tree panel's rows follow the loaded scheme.
    bool loadedInBatch = false;
    // The file version of a project made by a newer version, told once it is open.
    int newerVersion = 0;
    bool tempDocumentLoad = false;
    bool refModelImport = false;
    // The user's answer to the replace question, for the job that longRun()
    // starts next.
    bool replaceNext = false;

    // What the wizard hears when the last job has ended: the last project read.
    struct Pending {
        bool any = false;
        ProcessPrefs prefs;
        PyrelleData order;
        QList<note*> notes;
        int scheme = -1;
        int openStep = -1;
    } pending;

    QList<Job> jobs;
};
