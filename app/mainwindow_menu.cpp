// The main window's menus, actions and shortcuts: the menu bar in the form's top
// row ("File", "View", "Preferences", "About", "Internals"), the view presets
// bound to the view tools and to the view-button strip on the scene, and the
// window's own commands.
//
// A menu entry whose command or dialog the window does not hold (its field is
// null) is created disabled.
#include "mainwindow.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStackedWidget>
#include <QToolButton>
#include <memory>

#include <easylogging++.h>

#include "AppMeshFiles.h"
#include "aboutdialog.h"
#include "Mesh.h"
#include "Object3D.h"
#include "OverlayLogFrame.h"
#include "Tools3D.h"
#include "menu/cmdannotations.h"
#include "menu/cmdeditor.h"
#include "menu/cmdmeasures.h"
#include "menu/cmdrotationcenter.h"
#include "menu/cmdexportmodel.h"
#include "menu/cmdimportmodel.h"
#include "stepcommands.h"
#include "workerdatadef.h"
#include "customopenglscene.h"
#include "menudialogs.h"
#include "modalseam.h"
#include "os_application.h"
#include "preferences.h"
#include "prefsdialog.h"
#include "spacemousecontroller.h"
#include "subdiv.h"
#include "ui_mainwindow.h"
#include "webserviceclient.h"
#include "wizard.h"

namespace {

// Longest edge (mm) of the refined copy of the upper arch.
constexpr float kRefinedMaxEdge = 0.195f;

// One row of the presets table in prepareMenu. The two texts are untranslated literals that go
// through tr() when the action is built. The slot and button are member pointers, so one loop can
// tie a menu action and its strip button to the same Tools3D slot.
struct ViewPreset {
    const char* text;
    const char* icon;
    QKeySequence shortcut;
    const char* toolTip;
    void (Tools3D::*slot)();
    QToolButton* (OverlayLogFrame::*button)() const;
};

}  // namespace

// The commands are created first because the menu actions connect to them as receivers. Pointers
// such as wizard, tools, scene, overlayUI and spaceMouse are tested while the menus are built, so
// one that is null now gets no connection if it is set later. A second call would add another menu
// bar and append the commands again.
void MainWindow::prepareMenu()
{
    // 1-3. The window's own commands.
    // ---- project save and open (cmdexportmodel.cpp, cmdimportmodel.cpp) ----
    saveCommand = new CmdExportModel(nullptr, nullptr, false, ENTITY_ANY, 0, this);
    saveCommand->setDocAction(true);
    saveCommand->setDocOverwrite(true);  // saves over currentDocument
    commands.append(saveCommand);
    // Built like saveCommand but without setDocOverwrite(true), which is the one difference in
    // setup between the two.
    saveAsCommand = new CmdExportModel(nullptr, nullptr, false, ENTITY_ANY, 0, this);
    saveAsCommand->setDocAction(true);  // always asks for a file name
    commands.append(saveAsCommand);
    // ---- model editor (Commands/menu/cmdeditor*) ----
    // Held by the window outside `commands`; entered through startEditorCommand.
    editorCommand = new CmdEditor(nullptr, nullptr, false, ENTITY_ANY, 0, this, 0);
    // Both this command and localChangesCommand below report changes to the same wizard slot.
    // Without a wizard the command still exists, but the signal has no receiver here.
    if (wizard) connect(editorCommand, &Command::definitionChanged, wizard, &Wizard::onCommandHaveChangedDefintion);
    // ---- end of model editor ----
    // ---- structure sculpting (Commands/steps/cmdlocalchanges) ----
    // Held by the window outside `commands`; entered through startRefineCommand.
    localChangesCommand = stepcommands::makeStructureSculpting(this);
    if (wizard)
        connect(localChangesCommand, &Command::definitionChanged, wizard, &Wizard::onCommandHaveChangedDefintion);
    // ---- end of structure sculpting ----
    importCommand = new CmdImportModel(nullptr, nullptr, false, ENTITY_ANY, 0, this);
    // These links have to exist before the command first runs, since a Qt signal emitted with no
    // receiver is lost. Through them the wizard gets the step, scheme, preferences and notes that
    // come with a loaded project.
    if (wizard) {
        connect(importCommand, &CmdImportModel::openStepLoaded, wizard, &Wizard::setOpenStepOnLoad);
        connect(importCommand, &Command::wizardLoaded, wizard, &Wizard::setWizardScheme);
        connect(importCommand, &Command::prefsLoaded, wizard, &Wizard::onChangeLocalPrefs);
        connect(importCommand, &Command::pyrelleLoaded, wizard, &Wizard::onChangePyrelleData);
        connect(importCommand, &Command::notesLoaded, wizard, &Wizard::onLoadNotes);
    }
    // ---- end of project save and open ----
    if (wizard) {
        // Here the direction is reversed: the wizard tells the window, whereas the import links
        // above let a command tell the wizard.
        connect(wizard, &Wizard::discard_document, this, &MainWindow::onDiscardLoading);
        connect(wizard, &Wizard::notifyPyrelleUpdate, this, &MainWindow::onNotifyPyrelleUpdate);
        // The service may be absent, in which case the order status is not linked and the rest of
        // the setup goes on.
        if (WebServiceClient* client = OS_application::webService())
            connect(client, &WebServiceClient::pyrelleOrderStatusReceived, wizard,
                    &Wizard::onPyrelleOrderStatusReceived);
    }
    importCommand->setDocAction(true);  // opens project documents
    commands.append(importCommand);
    // ---- annotations (cmdannotations.cpp) ----
    annotationsCommand = new CmdAnnotations(nullptr, nullptr, false, ENTITY_ANY, 0, this);
    commands.append(annotationsCommand);
    // ---- end of annotations ----
    // ---- measures (cmdmeasures.cpp) ----
    measuresCommand = new CmdMeasures(nullptr, nullptr, false, ENTITY_ANY, 0, this);
    commands.append(measuresCommand);
    // ---- end of measures ----

    // 4. The menu bar, drawn by Qt in the form's top row.
    mainMenuBar = new QMenuBar(this);
    mainMenuBar->setObjectName(QStringLiteral("mainMenuBar"));
    // On platforms with a system-wide menu bar, such as macOS, Qt would otherwise move the menus
    // there and the form's top row would stay empty.
    mainMenuBar->setNativeMenuBar(false);
    ui->menuHL->addWidget(mainMenuBar);

    // 5. File menu.
    QMenu* fileMenu = new QMenu(tr("File"), mainMenuBar);
    fileMenu->setObjectName(QStringLiteral("menuFile"));

    QAction* newAction = new QAction(tr("New project"), this);
    // A standard key takes the platform's own bindings, which may be several or none. The same
    // holds for the other standard keys used in these menus.
    newAction->setShortcuts(QKeySequence::New);
    newAction->setStatusTip(tr("Start a new project"));
    // The lambda drops the checked flag that triggered carries, so openNewScene gets a fixed
    // false. With the window as context object, the connection ends when the window does.
    connect(newAction, &QAction::triggered, this, [this] { openNewScene(false); });
    fileMenu->addAction(newAction);
    fileMenu->addSeparator();

    QAction* openAction = new QAction(tr("Open project..."), this);
    openAction->setShortcuts(QKeySequence::Open);
    openAction->setStatusTip(tr("Open an existing project file"));
    openAction->setEnabled(importCommand != nullptr);
    connect(openAction, &QAction::triggered, importCommand, &CmdImportModel::runCommand);
    fileMenu->addAction(openAction);

    QMenu* recentMenu = fileMenu->addMenu(tr("Open recent"));
    recentMenu->setObjectName(QStringLiteral("menuOpenRecent"));
    // This empties the list of pointers; it does not delete the actions, which belong to the
    // window as their parent.
    recentActions.clear();
    // Six entries are made once, hidden and without text, and kept in recentActions for reuse.
    // They share one slot, and triggered carries no index, so openRecent has to find out for
    // itself which entry was chosen.
    for (int i = 0; i < 6; ++i) {
        QAction* action = new QAction(this);
        action->setVisible(false);
        // A recent document is opened by the project import command.
        action->setEnabled(importCommand != nullptr);
        connect(action, &QAction::triggered, this, &MainWindow::openRecent);
        recentActions.append(action);
        recentMenu->addAction(action);
    }
    recentMenu->menuAction()->setEnabled(importCommand != nullptr);
    // Called after the loop, when all six entries are in both the list and the submenu.
    updateRecentMenu();
    fileMenu->addSeparator();

    // Kept in a field, as saveAsAction is, so that it can be enabled after this function has
    // ended. While an action is disabled its shortcut does not fire either.
    saveAction = new QAction(tr("Save project..."), this);
    saveAction->setShortcuts(QKeySequence::Save);
    saveAction->setStatusTip(tr("Save the project file"));
    saveAction->setEnabled(false);
    connect(saveAction, &QAction::triggered, saveCommand, &CmdExportModel::runCommand);
    fileMenu->addAction(saveAction);

    saveAsAction = new QAction(tr("Save project as..."), this);
    saveAsAction->setShortcuts(QKeySequence::SaveAs);
    saveAsAction->setStatusTip(tr("Save the project as file"));
    saveAsAction->setEnabled(false);
    connect(saveAsAction, &QAction::triggered, saveAsCommand, &CmdExportModel::runCommand);
    fileMenu->addAction(saveAsAction);
    fileMenu->addSeparator();

    QAction* quitAction = new QAction(tr("Quit Vistrada Designer"), this);
    quitAction->setShortcuts(QKeySequence::Quit);
    quitAction->setStatusTip(tr("Quit the Vistrada Designer application"));
    // Going through close() sends the window a close event, so a close handler can still refuse;
    // quitting the application directly would skip that step.
    connect(quitAction, &QAction::triggered, this, &QWidget::close);
    fileMenu->addAction(quitAction);

    // 6. View presets, the rotation-centre action and the strip on the scene.
    const ViewPreset presets[] = {
        {QT_TR_NOOP("Fit All"), ":/svg/Resources/svg/FitView.svg", QKeySequence(Qt::SHIFT | Qt::Key_F),
         QT_TR_NOOP("Fit all\n%1"), &Tools3D::fitView, &OverlayLogFrame::getFitViewButton},
        {QT_TR_NOOP("Front"), ":/svg/Resources/svg/ViewFront.svg", QKeySequence(Qt::SHIFT | Qt::Key_Down),
         QT_TR_NOOP("Front view\n%1"), &Tools3D::frontView, &OverlayLogFrame::getFrontViewButton},
        {QT_TR_NOOP("Back"), ":/svg/Resources/svg/ViewBack.svg", QKeySequence(Qt::SHIFT | Qt::Key_Up),
         QT_TR_NOOP("Back view\n%1"), &Tools3D::backView, &OverlayLogFrame::getBackViewButton},
        {QT_TR_NOOP("Left"), ":/svg/Resources/svg/ViewLeft.svg", QKeySequence(Qt::SHIFT | Qt::Key_Left),
         QT_TR_NOOP("Left view\n%1"), &Tools3D::leftView, &OverlayLogFrame::getLeftViewButton},
        {QT_TR_NOOP("Right"), ":/svg/Resources/svg/ViewRight.svg", QKeySequence(Qt::SHIFT | Qt::Key_Right),
         QT_TR_NOOP("Right view\n%1"), &Tools3D::rightView, &OverlayLogFrame::getRightViewButton},
        {QT_TR_NOOP("Top"), ":/svg/Resources/svg/ViewTop.svg", QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Up),
         QT_TR_NOOP("Top view\n%1"), &Tools3D::topView, &OverlayLogFrame::getTopViewButton},
        {QT_TR_NOOP("Bottom"), ":/svg/Resources/svg/ViewBottom.svg", QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Down),
         QT_TR_NOOP("Bottom view\n%1"), &Tools3D::bottomView, &OverlayLogFrame::getBottomViewButton},
    };
    // Filled in the order of the presets table. The connecting loop further down relies on this
    // and uses one index for both.
    QList<QAction*> viewActions;
    for (const ViewPreset& preset : presets) {
        QAction* action = new QAction(QIcon(QString::fromLatin1(preset.icon)), tr(preset.text), this);
        action->setShortcut(preset.shortcut);
        // The text is translated with %1 still in it, because that is the string the translation
        // is looked up by, and the shortcut is filled in afterwards. For example, "Front view\n%1"
        // with Shift+Down becomes "Front view", a line break and "Shift+Down" on Windows; macOS
        // shows key symbols instead.
        action->setToolTip(tr(preset.toolTip).arg(preset.shortcut.toString(QKeySequence::NativeText)));
        viewActions.append(action);
    }

    // Must exist before the CmdRotationCenter below, which receives it in its constructor.
    rotationCenterAction =
        new QAction(QIcon(QStringLiteral(":/svg/Resources/svg/RotationCenter.svg")), tr("Rotation center"), this);
    // ---- rotation centre (cmdrotationcenter.cpp) ----
    // The command binds the action's trigger; the action sits in no menu.
    commands.append(new CmdRotationCenter(rotationCenterAction, nullptr, false, ENTITY_ANY, 0, this));
    // ---- end of rotation centre ----

    if (overlayUI && scene) {
        // The strip button does not go through rotationCenterAction; it starts the pick on the
        // scene itself.
        if (QToolButton* button = overlayUI->getRotationCenterButton()) {
            connect(button, &QToolButton::clicked, this, [this] {
                // The command panel is locked before the pick starts. In the other order, a pick
                // that ended at once would unlock the panel first and then leave it locked.
                ui->stackedWidgetCommandUI->setEnabled(false);
                scene->pickRotationCenter();
            });
        }
    }
    // This is the counterpart of the lock set by the strip button. It is connected even without an
    // overlay, and enabling a panel that is already enabled changes nothing.
    if (scene) {
        // The rotation-centre pick has ended, with or without a new centre.
        connect(scene, &CustomOpenGLScene::overcommandFinished, this,
                [this] { ui->stackedWidgetCommandUI->setEnabled(true); });
    }
    // Index i addresses the same preset in the table and in viewActions. Without tools the actions
    // still appear in the menu but trigger nothing.
    for (int i = 0; i < int(std::size(presets)); ++i) {
        if (tools) connect(viewActions[i], &QAction::triggered, tools, presets[i].slot);
        if (tools && overlayUI) {
            // The outer parentheses are needed because a call binds tighter than ->*. A getter
            // that returns null just leaves that preset without a strip button.
            if (QToolButton* button = (overlayUI->*presets[i].button)())
                connect(button, &QToolButton::released, tools, presets[i].slot);
        }
    }
    QMenu* viewMenu = new QMenu(tr("View"), mainMenuBar);
    viewMenu->setObjectName(QStringLiteral("menuView"));
    // The menu keeps the order of the table. This also puts the actions on a widget, which Qt
    // needs before their shortcuts can work.
    viewMenu->addActions(viewActions);

    // 7. Preferences and About menus.
    QMenu* prefsMenu = new QMenu(tr("Preferences"), mainMenuBar);
    prefsMenu->setObjectName(QStringLiteral("menuPreferences"));
    QAction* prefsAction = new QAction(tr("Preferences"), this);
    prefsAction->setShortcuts(QKeySequence::Preferences);
    connect(prefsAction, &QAction::triggered, this, &MainWindow::showPreferencesDialog);
    prefsMenu->addAction(prefsAction);
    // Decided once: a device connected later does not bring the entry.
    if (spaceMouse && spaceMouse->isRunning()) {
        QAction* deviceAction = new QAction(tr("Space Mouse"), this);
        connect(deviceAction, &QAction::triggered, this, &MainWindow::showSpaceMouseFromMenu);
        prefsMenu->addAction(deviceAction);
    }

    QMenu* aboutMenu = new QMenu(tr("About"), mainMenuBar);
    aboutMenu->setObjectName(QStringLiteral("menuAbout"));
    QAction* aboutAction = new QAction(tr("About"), this);
    connect(aboutAction, &QAction::triggered, this, &MainWindow::showAboutDialog);
    aboutMenu->addAction(aboutAction);
    aboutMenu->addSeparator();
    QAction* updatesAction = new QAction(tr("Check Updates"), this);
    // Evaluated once while the menu is built; the entry does not follow later changes of the
    // answer by itself.
    updatesAction->setEnabled(canCheckUpdates());
    connect(updatesAction, &QAction::triggered, this, &MainWindow::manualCheckUpdates);
    aboutMenu->addAction(updatesAction);
    QAction* logAction = new QAction(tr("Export operations log"), this);
    connect(logAction, &QAction::triggered, this, [] { OS_application::exportLogFile(); });
    aboutMenu->addAction(logAction);

    // 8. Into the bar, then the developers' menu.
    mainMenuBar->addMenu(fileMenu);
    mainMenuBar->addMenu(viewMenu);
    mainMenuBar->addMenu(prefsMenu);
    mainMenuBar->addMenu(aboutMenu);

    QMenu* internalsMenu = new QMenu(tr("Internals"), mainMenuBar);
    internalsMenu->setObjectName(QStringLiteral("menuInternals"));
    QAction* reImportAction = new QAction(tr("ReImport model"), this);
    connect(reImportAction, &QAction::triggered, this, &MainWindow::reImportModel);
    internalsMenu->addAction(reImportAction);
    QAction* deviceLogAction = new QAction(tr("SpaceMouse log"), this);
    connect(deviceLogAction, &QAction::triggered, this, &MainWindow::saveSpaceMouseLog);
    internalsMenu->addAction(deviceLogAction);
    mainMenuBar->addMenu(internalsMenu);
}

// The dialog lives on the stack, so modal::exec must not return while it is still in use. The
// wizard and spaceMouse pointers are handed over unchecked, so the dialog has to cope with either
// being null.
void MainWindow::showPreferencesDialog()
{
    if (!prefs) return;
    PrefsDialog dialog(prefs, spaceMouse, wizard, this);
    modal::exec(dialog);
}

// The menu entry was created on isRunning(), but the click is decided on isEnabled(), so the state
// may have changed in between. The notice appears if the controller is missing or disabled, and
// also if spaceMouseDialog is already set.
void MainWindow::showSpaceMouseFromMenu()
{
    if (!spaceMouseDialog && spaceMouse && spaceMouse->isEnabled()) {
        openSpaceMouseDialog();
        return;
    }
    QMessageBox box(this);
    menudialogs::prepareSpaceMouseNotice(box);
    modal::exec(box);
}

void MainWindow::showAboutDialog()
{
    // Without preferences, language 0 is used.
    AboutDialog dialog(this, prefs ? prefs->getLanguagePref() : 0);
    modal::exec(dialog);
}

void MainWindow::manualCheckUpdates()
{
    LOG(INFO) << "Manual check for updates started.";
    checkUpdates(true);
}

void MainWindow::saveSpaceMouseLog()
{
    const QString path =
        OS_application::getSaveFileName(nullptr, tr("Save report"), QString(), QStringLiteral("(*.txt)"));
    // An empty path means the file dialog was cancelled. A missing controller ends here too, and
    // no report is written.
    if (path.isEmpty() || !spaceMouse) return;
    spaceMouse->printDevicesReport(path);
}

// Replaces the model whose name matches the chosen file. The steps are lookup by name, reading the
// file, swapping the meshes and, for the upper arch, rebuilding its refined copy.
void MainWindow::reImportModel()
{
    if (!scene) return;
    const QString path = OS_application::getOpenFileName(nullptr, tr("ReImport model"), getDocumentName(),
                                                         QStringLiteral("Model files (*.stl *.ply *.obj *.off)"));
    if (path.isEmpty()) return;

    // baseName() stops at the first dot, so "upperArch.stl" and "upperArch.v2.stl" both look for
    // an object called "upperArch".
    const QString name = QFileInfo(path).baseName();
    Object3D* old = scene->getObjectByName(name);
    if (!old) {
        QMessageBox box(this);
        menudialogs::prepareReImportMissing(box);
        modal::exec(box);
        return;
    }

    // The file is read and checked as the model import does it, before the old
    // model is removed, so that a file that is no usable model leaves the
    // document as it was.
    std::unique_ptr<WorkerDataDef> read(workerDataDef(path, 0));
    // Takes ownership of the mesh, so the worker data must not delete it as well. A null result
    // and a result without a mesh both end up in the failure branch below, the first with an empty
    // reason.
    std::unique_ptr<meshkernel::Mesh> mesh(read ? read->mesh : nullptr);
    if (!mesh) {
        const QString reason = read ? read->error : QString();
        LOG(INFO) << "Model import failed: " << path.toStdString() << ": " << reason.toStdString();
        QMessageBox box(this);
        menudialogs::prepareReImportUnreadable(box, path, reason);
        modal::exec(box);
        return;
    }

    // Read before the removal, because old must not be used after it.
    const bool visible = old->isVisible();
    scene->removeObject(old, true);
    // Colours that came with the file are dropped before the mesh reaches the scene.
    mesh->colors.clear();
    // release() hands the raw pointer to the scene, and this function no longer frees it. The old
    // name is reused so that later lookups by name find the new model.
    Object3D* model = scene->setObject(mesh.release(), name, true, false);
    if (model) model->setVisible(visible);
    // Shows the new model for files that leave at the next check; the upper arch gets a second
    // update once its copy is done.
    scene->update();

    if (name != QLatin1String("upperArch") || !model) return;

    // The copy is rebuilt only if the document already had one; re-importing the arch does not
    // create it.
    if (Object3D* refined = scene->getObjectByName(QStringLiteral("upper_refined"))) {
        scene->removeObject(refined, false);
        // A separate mesh is built from the model's, so the subdivision below works on the copy.
        auto* copy = new meshkernel::Mesh(model->getMesh(), false, false);
        // The longest edge is measured again before each pass, and the loop relies on every
        // accepted pass shortening it. If a pass halved the edges, a longest edge of 1.0 would go
        // to 0.5, 0.25 and 0.125 and stop after three passes. An arch already at or below the
        // limit is not subdivided.
        while (copy->stat(meshkernel::Mesh::StatOpMax, meshkernel::Mesh::StatValEdgeLength) > kRefinedMaxEdge) {
            // A mesh the subdivision refuses stays as it is.
            if (!meshkernel::subdiv(copy, 0)) break;
        }
        // Normals and adjacency are requested after the last pass, since subdivision changes the
        // vertices and faces they describe.
        copy->need_normals();
        copy->need_adjacentfaces();
        if (Object3D* shell = scene->setObject(copy, QStringLiteral("upper_refined"), true, false)) {
            shell->setUniformColor(QColor(230, 230, 230));
            // The copy is derived from the arch's mesh and is marked to stay out of the saved
            // document.
            shell->setSavedInDocument(false);
        }
    }
    // An existing "upper_undercut" is left as it is.
    scene->update();
}
