// The main window of Vistrada Designer: the form with the 3D view, the hub that
// hands the shared services (scene, view tools, wizard, preferences, form) to the
// commands, and the keeper of the open project document (title, modified state,
// recent documents, autosave, closing rules).
#pragma once

#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>

class Command;
class CustomOpenGLScene;
class Object3D;
class OverlayLogFrame;
class Preferences;
class QAction;
class QCloseEvent;
class QDragEnterEvent;
class QDragLeaveEvent;
class QDropEvent;
class QMenuBar;
class QMovie;
class QResizeEvent;
class QTimer;
class QTextStream;  // busy page, progress and notices (mainwindow_busy.cpp)
class SpaceMouseController;
class Tools3D;
struct Ui_MainWindow;
class Wizard;

// Project commands, undo stack, model preparation commands and panels of other
// subsystems; only pointers are held here.
class CmdAnnotations;
class CmdEditor;
class CmdExportModel;
class CmdImportModel;
class CmdLocalChanges;
class CmdMeasures;
class SpaceMouseDialog;
class UndoRedoObject3DStack;

struct WorkerDataDef;
template <typename T>
class QFutureWatcher;

// Keeps a spin box from changing its value under the mouse wheel: the wheel
// event is marked ignored and swallowed, so it travels on to the parent widgets
// (the scroll area around a command page scrolls instead).
class filterMouseWheel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(Preferences* prefs, QWidget* parent = nullptr);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // ---- services (mainwindow.cpp) ----
    Tools3D* getTools() const { return tools; }
    Wizard* getWizard() const { return wizard; }
    CustomOpenGLScene* getScene() const { return scene; }
    // The object undo stack; the same address for the window's whole life.
    UndoRedoObject3DStack* getUndoRedo() const { return undoRedo; }
    // The model editor (opened through startEditorCommand).
    CmdEditor* getEditorCommand() const { return editorCommand; }
    // The sculpting of a built structure (started through startRefineCommand).
    // The main window's own local changes command (see stepcommands.h), as its
    // class: a caller that asks for it includes the class's header.
    template <class LocalChanges = CmdLocalChanges>
    LocalChanges* getLocalChangesCommand() const { return static_cast<LocalChanges*>(localChangesCommand); }
    Ui_MainWindow* getUI() const { return ui; }
    Preferences* getPrefs() const { return prefs; }
    OverlayLogFrame* getOverlayUI() const { return overlayUI; }
    SpaceMouseController* getSpaceMouse() const { return spaceMouse; }
    QMenuBar* getMenuBar() const { return mainMenuBar; }
    CmdMeasures* getMeasuresCommand() const { return measuresCommand; }

    // While the menu bar is disabled, closing the window is refused.
    void setMenuEnabled(bool enabled);
    // Shows page 0 of the work area (the 3D view).
    void switchToOpenGLArea();

    // Sculpts the built framework (flag false) or the distalizer bands (flag
    // true); value is the distance of the frozen areas. False when the sculpting
    // could not start (nothing to sculpt): the caller tells the user.
    bool startRefineCommand(float value, bool flag);
    // `page` is the index of the command page to return to (CommandUIPage).
    void startEditorCommand(Object3D* object, int kind, int page);
    void startBondingEditor();
    void saveBondingDocument();
    void forceNewDocument(bool unused);
    void showDemoMessage();
    // Opens the device dialog unless one is open already.
    void openSpaceMouseDialog();

    // ---- document lifecycle (mainwindow_document.cpp) ----
    // Non-empty path of an existing file: the document becomes that file, clean.
    // Empty path: the document is modified exactly when `saved` is false.
    void updateDocumentState(const QString& path, bool saved);
    QString getDocumentName() const;
    QString getCurrentDocument() const { return currentDocument; }
    bool isDocumentModified() const { return documentModified; }
    // Grows with every change of the document state (edits, saves, new, open):
    // a save that finishes later tells from it whether it still describes the
    // open document.
    quint64 getDocumentRevision() const { return documentRevision; }
    QString getLastPath() const { return lastPath; }
    void storeLastPath(const QString& file);
    // Before a save replaces the document's file: true when the file is still the
    // one this window opened or last wrote, or the user agrees to replace the one
    // another session or program put there. An autosave asks only until the user
    // has said no once; the user's own save asks every time.
    bool mayOverwriteDocument(bool autosave);
    // A save wrote the file at path: when it is the document's, that file is now
    // the one this window knows.
    void noteDocumentWritten(const QString& path);
    // The user's save has ended: a window that was asked to close once the
    // document is saved closes now when it was saved, and stays otherwise.
    void userSaveEnded(bool saved);
    // True, with a note on the view, while a save still reads the scene's
    // objects: nothing may clear the document meanwhile.
    bool refuseWhileSaveReadsScene();
    bool checkBeforeLoad();
    bool openNewScene(bool force);
    // ---- deferred document replacement (mainwindow_document.cpp) ----
    // The question of openNewScene(false) alone: true when the user agrees to
    // clear the document. Nothing is cleared here: the open command clears the
    // document only once the new project has been read.
    bool confirmNewScene();
    // ---- end of deferred document replacement ----
    void newDocument();
    void importModel(const QString& path);
    void updateRecentMenu();
    void initAutoSaver();
    void updateAutoSaver();
    QTimer* getAutoSaveTimer() const { return autoSaveTimer; }
    void deleteTempDocument();
    bool checkTempDocument();
    void saveTempDocument();
    void loadTempDocument();
    void cleanUnsupportedDocument();
    // A mesh file given on the command line or by a second instance: read in the
    // background and placed as the upper arch model of the workflow's first step,
    // as its import does; the document is marked modified. An unreadable file
    // leaves the scene as it was and says why.
    void openStartupModel(const QString& path);
    // True while a start-up model is being read.
    bool isLoadingStartupModel() const { return startupWatcher != nullptr; }

    // ---- menus, actions and shortcuts (mainwindow_menu.cpp) ----
    // The window's own commands, the menu bar ("File", "View", "Preferences",
    // "About", "Internals") and the view presets; run once by the constructor.
    void prepareMenu();

private:
    void showPreferencesDialog();
    void showSpaceMouseFromMenu();
    void showAboutDialog();
    void manualCheckUpdates();
    void saveSpaceMouseLog();
    // "ReImport model": replaces a model of the document by a scan file of the
    // same base name.
    void reImportModel();

public:
    // ---- end of menus ----

    // ---- busy page, progress and notices (mainwindow_busy.cpp) ----
    // Busy page on (busy) or off. Unless keepUI, the navigation strip is shown and
    // the step bar and menu bar are enabled exactly when not busy.
    void showWaiter(bool busy, const QString& text, bool switchPage, bool keepUI);
    // The busy page (showWaiter with busy, text, switchPage and not keepUI) put
    // on screen at once, before work that holds the GUI thread for a while.
    void showWaiterNow(const QString& text);
    // The busy page on screen (showWaiterNow) for the life of a scope that holds
    // the GUI thread, and off again at its end. Nothing without a window, nor
    // while the busy page shows already: its owner takes it away.
    class BusyScope {
    public:
        BusyScope(MainWindow* window, const QString& text);
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        MainWindow* window;
    };
    // Animates the step progress ring to the value (per cent).
    void updateProgress(float value);
    // Runs one update check through the registry for the feed of the settings
    // (nothing when no feed host is set); manual checks report every outcome.
    void checkUpdates(bool manual);
    // True when the settings name an update feed.
    bool canCheckUpdates() const;
    void setExpanderModel(const QString& code);
    void toggleAnnotationsPage(bool on);
    // The step bar and menus locked (on) or unlocked, the navigation hidden,
    // and the command page saved and restored around a tool page.
    void switchToolPage(bool on);
    // Closes the annotations page, and the measures page, when open (before a
    // document reset).
    void closeAnnotationsBeforeReset();
    // Empties the document: temporary document, undo stack, notes, scene,
    // wizard state and design parameters; untitled and clean afterwards.
    void clearDocument();
    void toggleMeasuresPage(bool on);
    void sendFeedBackByEmail(bool approved);
    void setCurrentFileUserName(const QString& name) { currentFileUserName = name; }
    QString getCurrentFileUserName() const { return currentFileUserName; }
    void setCurrentFileUserMail(const QString& mail) { currentFileUserMail = mail; }
    QString getCurrentFileUserMail() const { return currentFileUserMail; }
    void setVisibleUserName(const QString& name);
    void setVisibletModelType(const QString& type);
    void setProjectStatusCompleted(bool completed);
    void toggleStructureModelDistanceMap();
    // Diagnostic dumps of the style sheets ("exported_styles.qss",
    // "deep_exported_styles.qss" in the application's data folder).
    void exportStylesheetsToFile();
    void startFullDump();
    void dumpStylesRecursive(QWidget* widget, int level, QTextStream& out);
    // Folder of the two dump files.
    static QString styleDumpFolder();

public slots:
    void UpdaterCompleted(const QString& url);
    void UpdateStarted();
    void onNotifyPyrelleUpdate();

public:
    // ---- end of busy page, progress and notices ----

signals:
    void commandCompleted();
    void pressedCancel();
    // The start-up model has been read and placed (true) or refused (false).
    void startupModelFinished(bool loaded);

public slots:
    void autoSaveDocument(bool force);
    void autoSaveDocument();
    void openRecent(bool checked);
    void onDiscardLoading();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;

public:
    // Public: the 3D view hands its own drops on to the window.
    void dropEvent(QDropEvent* event) override;

private:
    void setConnections();
    void setTitle();
    void startupModelRead();

    Ui_MainWindow* ui = nullptr;
    QMovie* waitMovie = nullptr;
    Wizard* wizard = nullptr;
    QMenuBar* mainMenuBar = nullptr;
    QAction* saveAction = nullptr;
    QAction* saveAsAction = nullptr;
    QList<QAction*> recentActions;
    Preferences* prefs = nullptr;
    CustomOpenGLScene* scene = nullptr;
    SpaceMouseController* spaceMouse = nullptr;
    SpaceMouseDialog* spaceMouseDialog = nullptr;
    Tools3D* tools = nullptr;
    // Owned by the window: created first, bound to the scene by setConnections,
    // emptied before the scene is cleared, destroyed last.
    UndoRedoObject3DStack* undoRedo = nullptr;
    OverlayLogFrame* overlayUI = nullptr;
    QTimer* autoSaveTimer = nullptr;
    QString lastPath;
    QString currentDocument;
    bool documentModified = false;
    // Quit was answered "Yes" to "Save document?": the window closes once the
    // save it started has written the document.
    bool closeOnceSaved = false;
    quint64 documentRevision = 0;
    // Identity of the document's file as this window last read or wrote it
    // (device, inode, size, modification time); empty when unknown.
    QByteArray documentStamp;
    bool refusedExternalOverwrite = false;
    QString currentFileUserName;
    QString currentFileUserMail;
    QList<Command*> commands;
    int savedCommandPage = 0;
    QString savedCommandTip;  // the tip of that page, shown again when the tool page closes
    QAction* rotationCenterAction = nullptr;
    CmdImportModel* importCommand = nullptr;
    CmdExportModel* saveCommand = nullptr;
    CmdExportModel* saveAsCommand = nullptr;
    Command* localChangesCommand = nullptr;
    CmdEditor* editorCommand = nullptr;
    CmdAnnotations* annotationsCommand = nullptr;
    CmdMeasures* measuresCommand = nullptr;
    QString parkedDocument;
    bool parkDocuments = false;

    // The background read of a start-up model (openStartupModel).
    QFutureWatcher<WorkerDataDef*>* startupWatcher = nullptr;
    QString startupPath;
};
