// The design document of the open project and the machine that leads the user
// through the steps of the current appliance scheme.
//
// The wizard owns the step commands (one per CommandID), holds the scheme id, the
// scheme's step list and the current step, and drives the step bar of the main
// window: one checkable numbered button per step, Prev and Next, and the progress
// dial. Moving between steps follows a fixed protocol with the commands' hooks:
// leave the current command, run its post-processing when moving forward,
// autosave, start the target command. A command that changes its definition makes
// every later step clean its results.
//
// The same object holds the project's design parameters, its order record and
// its annotations, and answers the scheme predicates that every command asks.
// Everything runs on the GUI thread.
#pragma once

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

#include "Vec.h"
#include "processprefs.h"
#include "pyrelledata.h"

class Command;
class CustomOpenGLScene;
class MainWindow;
class QSignalMapper;
class QToolButton;
class Ui_MainWindow;
class note;

// Index of a step command in the wizard's command list (0 .. 23).
using CommandID = int;

class Wizard : public QObject {
    Q_OBJECT
public:
    // Number of step commands (CommandID 0 .. 23).
    static constexpr int CommandCount = 24;

    explicit Wizard(MainWindow* mainWindow);
    ~Wizard() override;
    Wizard(const Wizard&) = delete;
    Wizard& operator=(const Wizard&) = delete;

    // ---- creation and wiring (wizard.cpp) ----
    // Creates the step commands, connects the navigation buttons, builds the
    // fixed button of step 0 and sets "no scheme".
    void initialize();
    void connectCommand(Command* command);
    void disconnectCommand(Command* command);
    QToolButton* addWizardButton(QString const& title, int number, bool fixedPart);
    void cleanWizardBar();

    // ---- scheme (wizard.cpp) ----
    // True for the scheme ids 0 .. 64 (-1 is "no scheme chosen").
    static bool isSchemeId(int workType) { return workType >= 0 && workType <= 64; }
    void fillScheme(int workType);
    void setWizardSchemeSilently(int workType);
    void reset();

    // ---- navigation (wizard.cpp) ----
    // Target step index, or -1 (with the current step -1) to resume.
    void navigateTo(int step);
    void skipToNext();
    void startCurrentStep();
    void leaveCurrentStep();
    void dumpScene();
    void updateBar();

    // ---- definition changes (wizard.cpp) ----
    void resetLastSteps(int count);
    void resetThisStep(CommandID id);

    // ---- queries (wizard.cpp) ----
    int getCurrentStep() const { return m_currentStep; }
    void setCurrentStep(int step) { m_currentStep = step; }
    // CommandID of the current step; -1 when there is none.
    CommandID getCurrentStepCommand() const;
    // Command of the current step; null when there is none or it has no class.
    Command* getCurrentStepCommandTool() const;
    bool isNextStepCompleted() const;
    bool isLastStepDefined() const;
    bool commandNeedChangeDefinition() const;
    bool isRunningCommand(CommandID id) const;
    void updateCommandPreferenceChanges(CommandID id);
    void reInitCommandUI(int id);
    void setEnabled(bool enabled) { m_enabled = enabled; }
    void enableNext(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    // The step list (CommandID per step) and the step bar's buttons.
    QList<int> getSteps() const { return m_steps; }
    int getStepCount() const { return int(m_steps.size()); }
    QList<QToolButton*> getStepButtons() const { return m_stepButtons; }
    // The command with that id; null when the id is out of range or the command
    // has no class.
    Command* getCommand(CommandID id) const;
    // Progress (0..100) last sent to the step bar's dial.
    float getProgress() const { return m_progress; }

    // ---- order record (wizard_order.cpp) ----
    int getPyrelleOrderType() const { return m_pyrelleData.orderType; }
    void setPyrelleOrderType(int type) { m_pyrelleData.orderType = type; }
    QString getPyrelleOrderName() const { return m_pyrelleData.orderName; }
    void setPyrelleOrderName(QString const& name) { m_pyrelleData.orderName = name; }
    QString getPyrelleOrderTubes() const { return m_pyrelleData.tubes; }
    void setPyrelleOrderTubes(QString const& tubes) { m_pyrelleData.tubes = tubes; }
    QString getPyrelleOrderID() const { return m_pyrelleData.orderID; }
    void setPyrelleOrderID(QString const& id) { m_pyrelleData.orderID = id; }
    float getPyrelleOrderPrice() const { return m_pyrelleData.price; }
    void setPyrelleOrderPrice(float price) { m_pyrelleData.price = price; }
    QString getPyrelleOrderPriceUnit() const { return m_pyrelleData.priceUnit; }
    void setPyrelleOrderPriceUnit(QString const& unit) { m_pyrelleData.priceUnit = unit; }
    QString getPyrelleOrderStatus() const { return m_pyrelleData.orderStatus; }
    void setPyrelleOrderStatus(QString const& status);
    PyrelleData getPyrelleData() const { return m_pyrelleData; }
    void cleanPyrelleData();
    void resetPyrelleCase();
    QString getPyrelleUpdateMessage() const;
    // False once the project has an order with a known state.
    bool editingEnabled() const;

    // ---- annotations (wizard_order.cpp) ----
    QList<note*> getNotes() const { return m_notes; }
    // The wizard owns the note from now on.
    void addAnnotation(note* annotation);
    int getAnnotationCount() const { return int(m_notes.size()); }
    note* getAnnotation(int index) const;
    void removeAnnotation(int index);
    void cleanAnnotations();

    // ---- schemes (wizard_schemes.cpp) ----
    // Everything derived from the scheme id alone: names, icons, key parts,
    // product pages, step lists, predicates, arm kind and working arch. The static
    // lookups answer for any id (outside 0..64 there is no scheme); the members
    // answer for the current scheme.

    // Arm kind of a scheme; selects the arm radius field and its diameter limits.
    enum class ArmKind { Reinforced, ToothBorne, ToothBorneLowerArch };

    // One key per scheme predicate below.
    enum class SchemeTrait {
        HaveTADS, HaveTwoTADS, HaveFourTADS, HaveScanBodies, HaveScrewHeads, HaveManualTADS,
        HaveExpander, HaveOneExpander, HaveTwoExpanders, HaveThreeExpanders,
        HaveTwoArms, HaveFourArms, HaveSixArms,
        Retainer, FrameWork, FrameWorkWithTADS, Melvo, FaceMask, IndirectBonding, BracketTray,
        DigitalDistalizer, Parlo, DistoExpander, Distalizer, PlenkDistalizer, MiniPlenkDistalizer,
        LeftMiniPlenkDistalizer, RightMiniPlenkDistalizer, ToothBourne, Plenk
    };

    // One step of a scheme: its command and the translated title of its button.
    struct StepEntry {
        CommandID command = 0;
        QString title;
    };

    // How the wizard creates the command behind a CommandID: every step command
    // gets no action, no button, checkable false, the entity kind, the selection
    // count and the main window, plus the trailing mode where `mode` >= 0.
    // A null `create`: the step has no command class and cannot be entered.
    struct StepCommandSpec {
        CommandID id;
        const char* className;
        int entityType;      // ModelTreeEntityType
        int selectionCount;
        int mode;            // -1: the class takes no mode argument
        Command* (*create)(MainWindow* mainWindow, StepCommandSpec const& row);
    };

    static bool schemeHas(SchemeTrait trait, int workType);
    static ArmKind armKindOf(int workType);
    // The whole step list: entry 0 is the scheme choice step (CommandID 0) with the
    // title of the fixed first button; the entries after it are the buttons
    // numbered 2, 3, ... Empty for an id outside 0..64.
    static QList<StepEntry> schemeSteps(int workType);
    // Translated display name; empty for 5, 9 and ids outside 0..64.
    static QString schemeDisplayName(int workType);
    // Resource paths of the scheme icon and of the key part's picture, the key
    // part's code, the product page's URL; empty where the scheme has none.
    static QString schemeIconResource(int workType);
    static QString schemeKeyCode(int workType);
    static QString schemeKeyIconResource(int workType);
    static QUrl schemeProductLink(int workType);
    // Working arch of a scheme; the indirect-bonding and bracket-tray schemes look
    // for "upperArch" and "lowerArch" in the given scene (null: neither exists).
    static bool lowerWorkingArchOf(int workType, CustomOpenGLScene const* scene);
    // The CommandID table; null for an id outside 0 .. CommandCount - 1.
    static StepCommandSpec const* stepCommandSpec(CommandID id);
    // A new command for that id, or null when its `create` is null.
    static Command* createStepCommand(CommandID id, MainWindow* mainWindow);
    static bool isStepCommandAvailable(CommandID id);

    int getWizardScheme() const { return m_workType; }
    QString getCurrentWorkflow() const;
    QPixmap getCurrentWorkflowIcon() const;
    // Sets `code` to the key part's code (empty when there is none).
    QPixmap getCurrentKeyIcon(QString& code) const;
    bool haveProductLink() const;
    QUrl getCurrentProductLink() const;
    QUrl getCurrentKeylink() const;

    bool schemeHaveTADS() const;
    bool schemeHaveTwoTADS() const;
    bool schemeHaveFourTADS() const;
    bool haveScanBodies() const;
    bool haveScrewHeads() const;
    bool haveManualTADS() const;
    bool schemeHaveExpander() const;
    bool schemeHaveOneExpander() const;
    bool schemeHaveTwoExpanders() const;
    bool schemeHaveThreeExpanders() const;
    bool haveTwoArms() const;
    bool haveFourArms() const;
    bool haveSixArms() const;
    bool isRetainer() const;
    bool isFrameWork() const;
    bool isFrameWorkWithTADS() const;
    bool isMelvo() const;
    bool isFaceMask() const;
    bool isIndirectBonding() const;
    bool isBracketTray() const;
    bool isDigitalDistalizer() const;
    bool isParlo() const;
    bool isDistoExpander() const;
    bool isDistalizer() const;
    bool isPlenkDistalizer() const;
    bool isMiniPlenkDistalizer() const;
    bool isLeftMiniPlenkDistalizer() const;
    bool isRightMiniPlenkDistalizer() const;
    bool isToothBourne() const;
    bool isPlenk() const;

    ArmKind getArmKind() const;
    bool isLowerWorkingArch() const;
    bool isUpperWorkingArch() const;
    QString getWorkingArchName() const;
    QString getOppositeArchName() const;
    QString getFaceModelName() const;
    QString getWorkingUndercutFreeName() const;
    // The preferences' arm diameter limits of the scheme's arm kind.
    float getMaxArmDiameter() const;
    float getMinArmDiameter() const;
    // ---- end of schemes ----

    // ---- design parameters (wizard_params.cpp) ----
    // The project's sizes; the accessors route by scheme (retainer schemes use the
    // retainer values, arms the radius of the scheme's arm kind). Setters store the
    // value unchanged.
    float getBandExternalOffset() const;
    void setBandExternalOffset(float value);
    // At least 0.004.
    float getBandInternalOffset() const;
    void setBandInternalOffset(float value);
    float getExtensionExternalOffset() const;
    void setExtensionExternalOffset(float value);  // nothing for retainer schemes
    float getExtensionInternalOffset() const;      // at least 0.004
    void setExtensionInternalOffset(float value);  // nothing for retainer schemes
    float getArmsRadius() const;
    void setArmsRadius(float value);
    float getArmsDiameter() const;
    void setArmsDiameter(float value);
    float getTadsArmsWidth() const;
    void setTadsArmsWidth(float value);
    float getBarRadius() const;
    void setBarRadius(float value);
    float getBarDiameter() const;
    void setBarDiameter(float value);
    float getTADBarRadius() const;
    void setTADBarRadius(float value);
    float getTADBarDiameter() const;
    void setTADBarDiameter(float value);
    float getArmDistanceFromRef() const;
    void setArmDistanceFromRef(float value);
    float getFaceOffset() const;
    void setFaceOffset(float value);
    float getFaceFrontalThickness() const;
    void setFaceFrontalThickness(float value);
    float getFaceChinThickness() const;
    void setFaceChinThickness(float value);
    float getTubeLenght() const;
    void setTubeLenght(float value);
    float getTubeWidth() const;
    void setTubeWidth(float value);
    float getTubeHeight() const;
    void setTubeHeight(float value);
    float getTubeFilletRadius() const;
    void setTubeFilletRadius(float value);
    float getTubeHoleWidth() const;
    void setTubeHoleWidth(float value);
    float getTubeHoleHeight() const;
    void setTubeHoleHeight(float value);
    bool isTubeHoled() const;
    bool isTubeHoleCircular() const;
    float getRingExternalRadius() const;
    float getRingThickness() const;
    bool getDisabledUndercuts() const;
    // Also shows or hides the view's warning icon.
    void setDisabledUndercuts(bool disabled);
    bool disabledSecurityChecks() const;
    // Also shows or hides the view's warning icon.
    void disableSecurityChecks(bool disabled);

    // Copy of the whole record (the project saver takes it).
    ProcessPrefs getLocalProcessPrefs() const { return m_processPrefs; }
    // The record itself, for the fields the commands read and write directly
    // (ring type, ring radius and thickness, ArmMaxPathRadius).
    ProcessPrefs& processPrefs() { return m_processPrefs; }
    ProcessPrefs const& processPrefs() const { return m_processPrefs; }
    // Project values := the user's defaults (with `factory`, the defaults are
    // first restored to their factory values).
    void resetPrefs(bool factory);
    // The user's defaults := the project values (not the tube sizes, ring type,
    // ring thickness or flags).
    void storePrefs();
    // Clamps the three arm radii into the preferences' diameter limits, then lets
    // the current step's command adapt.
    void updateAfterPreferenceChanges();
    static bool is_TAD_arm_short(meshkernel::point const& p1, meshkernel::point const& n1,
                                 meshkernel::point const& d1, meshkernel::point const& p2,
                                 meshkernel::point const& n2, meshkernel::point const& d2, float r);
    // ---- end of design parameters ----

    // ---- test seam (wizard.cpp) ----
    // A wizard on a form and a scene without a main window: nothing is autosaved,
    // no progress reaches a dial, no e-mail is sent (the observers still see them).
    Wizard(Ui_MainWindow* ui, CustomOpenGLScene* scene);
    // Puts a command in place of the step command `id` (the previous one is
    // disconnected and deleted); the wizard owns and connects the new one. A null
    // command makes the step unavailable. Ids outside 0 .. 23 are ignored.
    void installStepCommand(CommandID id, Command* command);
    // Called whenever the wizard asks the main window to autosave.
    void setAutoSaveObserver(std::function<void()> observer) { m_autoSaveObserver = std::move(observer); }

public slots:
    // The step (command id) a project being opened was saved in: the next
    // setWizardScheme resumes there when every step before it is complete.
    void setOpenStepOnLoad(int commandId) { m_openStepOnLoad = commandId; }
    void setWizardScheme(int workType);
    void onLoadNotes(QList<note*> const& notes);
    void onNextButton();
    void onPrevButton();
    void onPyrelleOrderStatusReceived(bool success, PyrelleOrderStatus const& status, QString const& message);
    // ---- design parameters slot (wizard_params.cpp) ----
    // A loaded project's record: taken when its BandExternalOffset is above 0;
    // then every field still -1 takes the user's default.
    void onChangeLocalPrefs(ProcessPrefs const& prefs);
    // ---- end of design parameters slot ----
    void onChangePyrelleData(PyrelleData const& data);
    void onNext();
    void onPrev();
    void onChangeStep(int number);
    void onUpdateWizardUI();
    void onUpdateBar();
    void onUpdateNextPrev();
    void onUpdateProgress();
    void onCommandHaveAddedDefintion();
    void onCommandHaveChangedDefintion();
    void onApprove();
    void onRefuse();

signals:
    void discard_document();
    void notifyPyrelleUpdate();

private:
    // True when `step` is an index of the step list whose command exists.
    bool isStepAvailable(int step) const;
    Command* stepCommand(int step) const;
    void resume();
    // Starts a step's command; in the bracket workflows the tree panel then
    // names only their layers.
    void startStepCommand(Command* command);
    void requestAutoSave();
    CustomOpenGLScene* scene() const;
    // Connects the command's three signals to the step machine.
    void wireCommand(Command* command);
    // The tooltip of a step button whose command does not exist.
    static QString unavailableStepToolTip();
    // The tool tip of a step that waits for an earlier one that is not available.
    static QString unreachableStepToolTip();

    MainWindow* m_mainWindow = nullptr;
    Ui_MainWindow* m_ui = nullptr;
    QSignalMapper* m_stepMapper = nullptr;
    QList<Command*> m_commands;
    QList<QToolButton*> m_stepButtons;
    ProcessPrefs m_processPrefs;
    PyrelleData m_pyrelleData;
    bool m_pyrelleUpdatePending = false;
    QToolButton* m_pyrelleButton = nullptr;
    QList<int> m_steps;
    int m_workType = -1;
    int m_currentStep = -1;
    int m_openStepOnLoad = -1;
    bool m_enabled = false;
    QList<note*> m_notes;

    // Bookkeeping of this implementation.
    CustomOpenGLScene* m_scene = nullptr;  // the scene, when there is no main window
    float m_progress = 0.0f;
    std::function<void()> m_autoSaveObserver;
    // Set while a command's applyPostProcessing() runs: a completion it reports
    // before returning moves on without asking for the post-processing again.
    bool m_inPostProcessing = false;
    // The step bar's frame; gone when the window was destroyed before the wizard.
    QPointer<QWidget> m_barFrame;
};
