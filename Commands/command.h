// Base class of every command of Vistrada Designer: the workflow steps that the
// wizard drives and the commands the main window owns. It caches the main
// window's services, binds an optional action and button, declares the hooks
// through which the wizard and the main window drive a command, and offers the
// operations many commands share (message boxes, lock and manifold checks).
#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>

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

    // ---- enabling and bookkeeping ----
    void setEnable(bool enable);
    bool activable(int count, ModelTreeEntityType kind);
    void updateStatus(int count, ModelTreeEntityType kind);
    void setInterfaceIDX(int idx);
    int getInterfaceIDX();
    // Accepts the page title; nothing keeps it.
    void setCommandTitle(QString const& title);
    bool isStarted() const { return started; }

    // ---- checks on scene meshes (report on the 3D view) ----
    bool isObjectLocked(Object3D* object);
    bool isObjectNotManifold(Object3D* object);

    // ---- modal message boxes, styled like every box of the program ----
    void warningMessage(QString text, QString informativeText);
    bool confirmAction(QString text, QString informativeText);
    bool confirmCustomAction(QString text, QString informativeText, QString yesText, QString noText);
    int confirmCustomAction(QString text, QString informativeText, QString first, QString second, QString third);
    static bool Message(MainWindow* parent, QString text, QString informativeText, QMessageBox::Icon icon);
    static bool Warning(MainWindow* parent, QString text, QString informativeText, QMessageBox::Icon icon);

    // ---- shared operations of the design commands (expander naming, rings,
    //      support bars, arm definitions, structure check) join here ----

    // ---- expander lookups of the scheme change (cmdwizardchoice.cpp) ----
    // True when a placed expander body ("expander_", "exp-a_", "exp-p_", "exp-l_",
    // "exp-r_" followed by its catalogue code) is in the scene.
    bool existExpander();
    // Removes every shell containing "exp", the shells "connectors" and
    // "handlers", then every shell containing "con-", "han-" or "supports-".
    void removeAllExpanders();
    // ---- end of expander lookups ----

    // ---- expander look (cmdannotations.cpp) ----
    // Opacity, or visibility, of every shell whose name starts with "exp".
    void setExpanderOpacity(float opacity);
    void setExpandersVisible(bool visible);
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
    TreeViewFrame* treeView = nullptr;  // the scene tree panel; stays null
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
};
