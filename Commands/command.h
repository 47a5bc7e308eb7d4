// Base class of every command of Vistrada Designer: the workflow steps that the
// wizard drives and the commands the main window owns. It caches the main
// window's services, binds an optional action and button, declares the hooks
// through which the wizard and the main window drive a command, and offers the
// operations many commands share (message boxes, lock and manifold checks).
#pragma once

#include <QFutureWatcher>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "Vec.h"

#include "KernelMetaTypes.h"  // point and xform in the commands' slots
#include "ModelTreeEntityType.h"
#include "note.h"
#include "processprefs.h"
#include "pyrelledata.h"

class QAction;
class QWidget;
class Tools3D;
class MainWindow;
class Wizard;
class TreeViewFrame;
class Ui_MainWindow;
class Preferences;
class CustomOpenGLScene;
class UndoRedoObject3DStack;
class HelpOnScene;
class Object3D;
struct WorkerDataEM;
struct WorkerModelFiles;

class Command : public QObject {
    Q_OBJECT
public:
    Command(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType, int selectionFilter,
            MainWindow* mainWindow);

    // ---- hooks the wizard and the main window call ----
    virtual bool hasPostProcessing();
    virtual bool isChanged();
    virtual bool isCompleted();
    virtual bool isDefined();
    // Base: emits completedPostProcessing() at once and returns true.
    virtual bool applyPostProcessing();
    virtual void reInitUI();
    virtual void initialize();
    virtual void leave();
    virtual void cleanResults();
    virtual void updatePreferenceChanges();
    // Rebuilds the scene objects of this step that the project file does not
    // keep from those it keeps (after a project was opened). Base: nothing.
    virtual void restoreDerivedEntities();
    // True while the command has locked the navigation only to wait for the
    // user's picks, with no work under way: the window may then be closed (the
    // usual question about unsaved work still comes). Base: false.
    virtual bool quitAllowedWhileLocked() const;
    // The work done inside the running step and not yet made into its results
    // (painted areas, a part moved by typed values) put where a save keeps it:
    // into the scene objects the project file stores, or as shells of the file
    // only (`snapshot.ownedObjects`). Called on the running step by every save
    // and autosave just before its snapshot is taken. Base: nothing.
    virtual void keepWorkInProgress(WorkerDataEM& snapshot);
    // The work inside the running step that a save cannot keep, one line each
    // in the user's words: a save says so before it writes. Base: none.
    virtual QStringList workNotKept() const;

    // ---- enabling and bookkeeping ----
    void setEnable(bool enable);
    bool activable(int count, ModelTreeEntityType kind);
    void updateStatus(int count, ModelTreeEntityType kind);
    void setInterfaceIDX(int idx);
    int getInterfaceIDX();
    // Accepts the page title; nothing keeps it.
    void setCommandTitle(QString const& title);
    bool isStarted() const { return started; }
    // While a command leads the user through its own flow: the step navigation
    // hidden (its room kept), the step bar and the menus off; and back.
    void lockNavigation();
    void unlockNavigation();
    // The two arches alone (no other object, curve or marker), seen from the
    // front and fitted to the view.
    void showArchesFromFront();

    // ---- what the step asks the user to pick, and why a pick is not taken (command_picks.cpp) ----
    // Shows the step's request on the view, kept until the next message, and
    // remembers its words: a refused pick repeats them unchanged.
    void askForPick(const QString& request);
    // A pick the step does not take (or a double click that hit no model): the
    // view shows why and, under it, the request the step still waits for, in the
    // words askForPick gave it (with no request, the reason alone, fading); the
    // operations log keeps the reason. Nothing of the step changes: the next
    // pick answers the same request.
    void refusePick(const QString& reason);
    // The request the step waits for (empty when it waits for no pick).
    QString pickRequest() const { return currentPickRequest; }
    // The step waits for no pick any more (its request is forgotten, the view's
    // message hidden).
    void endPickRequest();
    // Why a double click that hit no model placed nothing.
    static QString missedPickReason();

    // ---- checks on scene meshes (report on the 3D view) ----
    bool isObjectLocked(Object3D* object);
    bool isObjectNotManifold(Object3D* object);

    // ---- what a change of this step's design costs the later steps ----
    // True when cleaning this step's results (an earlier step's design changed)
    // would remove something the user drew or picked here. Base: false.
    virtual bool holdsUserDefinitions() const;
    // Before a change of this step's design that makes the later steps clean
    // their results: true when nothing the user made there would be lost, or
    // when the user confirms the loss; false (nothing to change) otherwise.
    bool confirmLaterStepsChange();

    // ---- the end of an export (command_picks.cpp) ----
    // Every export ends here: each file written is named on the view (and its
    // folder) and in the operations log; the files that could not be written
    // are said in a box titled `title`, with their reasons; with neither, the
    // view says there was nothing to export. The lines of files written after
    // their solid was mended (`mended`) follow the names (tellMended).
    void reportExportedFiles(const QString& title, const QStringList& written, const QStringList& failed,
                             const QStringList& mended = {});
    // Writes the job's files on the pool behind the busy page titled
    // `busyTitle`, then reports them as above under `reportTitle` and hands
    // `done` whether every file was written. The job is taken; `held` is the
    // command's watcher, set while the files are written (the command's
    // teardown drops it with dropJob) and null again before `done` runs. A job
    // with no file is reported at once as nothing exported.
    void writeModelFiles(QFutureWatcher<WorkerModelFiles*>*& held, WorkerModelFiles* job, const QString& busyTitle,
                         const QString& reportTitle, const std::function<void(bool)>& done);

    // ---- modal message boxes, styled like every box of the program ----
    void warningMessage(QString text, QString informativeText);
    // Files written after their solid was mended ("appliance.stl: 12 crossing
    // faces mended"): each line goes to the log and to the view, appended to
    // *message when the caller shows one of its own, else shown alone.
    void tellMended(const QStringList& mended, QString* message = nullptr);
    bool confirmAction(QString text, QString informativeText);
    bool confirmCustomAction(QString text, QString informativeText, QString yesText, QString noText);
    int confirmCustomAction(QString text, QString informativeText, QString first, QString second, QString third);
    static bool Message(MainWindow* parent, QString text, QString informativeText, QMessageBox::Icon icon);
    static bool Warning(MainWindow* parent, QString text, QString informativeText, QMessageBox::Icon icon);

    // ---- shared operations of the design commands (expander naming, rings,
    //      support bars, arm definitions, structure check) join here ----

    // ---- expanders, connectors and handles (command_expanders.cpp) ----
    // One placed appliance of the scheme: its shells are found by name only.
    enum ExpanderConfig {
        ExpanderSingle = 0,        // "expander_", "connectors", "supports", "handlers"
        ExpanderAnterior = 1,      // two appliances: "exp-a_", "con-a", "supports", "han-a"
        ExpanderPosterior = 2,     // "exp-p_", "con-p", "supports", "han-p"
        ExpanderLeft = 3,          // left distalizer: "exp-l_", "con-l", "supports-l", "han-l"
        ExpanderRight = 4,         // right distalizer: "exp-r_", "con-r", "supports-r", "han-r"
        ExpanderThreeAnterior = 5, // three appliances: "exp-a_", "con-a", "supports", "han-a"
        ExpanderThreeLeft = 6,     // "exp-l_", "con-l", "supports", "han-l"
        ExpanderThreeRight = 7,    // "exp-r_", "con-r", "supports", "han-r"
        ExpanderOfScheme = 8       // the single appliance of the scheme, resolved where stated
    };
    // ExpanderRight or ExpanderLeft in the mini Plenk distalizer schemes of that
    // side, else ExpanderSingle.
    ExpanderConfig getSingleRPEExpanderConfig();
    QString getExpanderWildCard(ExpanderConfig config);
    Object3D* getExpander(ExpanderConfig config);
    QString getExpanderName(ExpanderConfig config);
    // Catalogue code of the placed body ("expander_K3282_08D" -> "K3282-08D").
    QString getExpanderModel(ExpanderConfig config);
    void removeExpander(ExpanderConfig config);
    void setConnectorsVisible(bool visible);
    void setConnectorsOpacity(float opacity);
    QString getConnectorName(ExpanderConfig config);
    QString getConnectorSupportName(ExpanderConfig config);
    QString getHandlersName(ExpanderConfig config);
    Object3D* getConnector(ExpanderConfig config);
    Object3D* getConnectorSupport(ExpanderConfig config);
    Object3D* getHandlers(ExpanderConfig config);
    bool haveConnector(ExpanderConfig config);
    bool haveHandlers(ExpanderConfig config);
    void removeConnector(ExpanderConfig config);
    void removeHandlers(ExpanderConfig config);
    // Attachment point and direction of handle `index` of the appliance; in the
    // TAD schemes the point moves back along ref by half the ring thickness
    // beyond 1.3 mm. Outputs untouched when the handle quad is missing.
    void getHandlerPointAndDir(int index, meshkernel::point& point, meshkernel::point& direction,
                               ExpanderConfig config, meshkernel::point ref);
    meshkernel::point getConnectorCenter(ExpanderConfig config);
    meshkernel::point getConnectorNormal(ExpanderConfig config);
    // Shows the catalogue codes of the scheme's appliances in the main window.
    void setExpanderModelIcons();
    QString getPreactivationDescription(ExpanderConfig config);

    // ---- arm definitions (command_armdefinition.cpp) ----
    // Lays out arm `arm` from the handle (P, D) to its anchor T (a band point, or
    // the TAD of frame F; F[4..7] the second TAD of a TAD-to-TAD arm), stores the
    // control points as the hidden mesh "arm_def<arm>_<scheme>" and returns them.
    std::vector<meshkernel::point> buildPointsHandlers(int arm, meshkernel::point P, meshkernel::point D,
                                                       meshkernel::point T, float step, float clearance,
                                                       meshkernel::point N, meshkernel::point* F, bool& isShort,
                                                       int scheme, Object3D* model, float ringRadius);

    // ---- reference rings, TAD and twin-screw support bars (command_tadsupports.cpp) ----
    float getReferenceRingRadius(bool inner);
    void createReferenceRings();
    void removeReferenceRings();
    // Support bar of the TAD pair (first, first + 1); first is 0, 2 or 4.
    void addTADsSupport(int first, Object3D* obstacle, bool force);
    bool isTadArm(int arm);
    bool isRoundedTadArm(int arm);
    bool existTAD(int index);
    // U-shaped bar of the anterior (0) or posterior (1) twin screw.
    void addParloSupport(int bar);
    // A bar's sampled centre line kept clear of the model as the arms are:
    // every sample farther than `keep` along the line from both ends (its joints
    // with the rings or bands it leaves) that comes nearer to the model's
    // surface than `clearance`, or lies inside it, is lifted out along the
    // nearest surface's normal, the lift spread over 2 mm of line on both sides
    // so that the bar bends instead of kinking; again while a sample is too near,
    // at most 12 times. True when the line ends clear.
    static bool liftClearOf(std::vector<meshkernel::point>& path, Object3D* model, float clearance, float keep);

    // ---- structure check (command_structure.cpp) ----
    // True when the bands and the additional arms form exactly two separate pieces.
    bool isStructureCollapsible();

    // ---- expander lookups of the scheme change (cmdwizardchoice.cpp) ----
    // True when a placed expander body ("expander_", "exp-a_", "exp-p_", "exp-l_",
    // "exp-r_" followed by its catalogue code) is in the scene.
    bool existExpander();
    // Removes every shell containing "exp", the shells "connectors" and
    // "handlers", then every shell containing "con-", "han-" or "supports-".
    void removeAllExpanders();
    // ---- end of expander lookups ----

    // ---- expander look (cmdannotations.cpp) ----
    // Opacity, or visibility, of every shell whose name contains "exp".
    void setExpanderOpacity(float opacity);
    void setExpandersVisible(bool visible);
    // Shows the appliance as built for viewing: labels hidden, the refined
    // framework in place of the raw one, or else the bands, arm and bar curves
    // and the expanders.
    void showBuiltAppliance();
    // ---- end of expander look ----

public slots:
    virtual void pre_runCommand();
    virtual void RunNeedPreRunCompletition();
    virtual void pre_runCompleted();
    virtual void runCommand();
    virtual void startCommand(bool checked);
    virtual void processCompleted();
    virtual void onApply();
    virtual void onCancel();
    virtual void onPreview();

signals:
    void prefsLoaded(ProcessPrefs prefs);
    void notesLoaded(QList<note*> notes);
    void pyrelleLoaded(PyrelleData data);
    void wizardLoaded(int scheme);
    void definitionChanged();
    void definitionAdded();
    void completedPostProcessing();

protected:
    Tools3D* tools = nullptr;
    MainWindow* mainWindow = nullptr;
    Wizard* wizard = nullptr;
    TreeViewFrame* treeView = nullptr;  // the scene tree panel (the scene's)
    Ui_MainWindow* ui = nullptr;
    Preferences* prefs = nullptr;
    CustomOpenGLScene* scene = nullptr;
    UndoRedoObject3DStack* undoRedo = nullptr;  // the object undo stack (the main window's)
    HelpOnScene* helpOnScene = nullptr;
    QAction* action = nullptr;
    QWidget* button = nullptr;
    int selectionFilter = 0;
    ModelTreeEntityType entityType = ENTITY_ANY;
    int interfaceIDX = -1;
    bool started = false;
    bool postProcessing = false;
    QString currentPickRequest;
};
