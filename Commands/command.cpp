/*
 * Gives every command its common ground: it wires an action and a button to the start of the
 * command, supplies plain defaults for the hooks and slots, decides from the selection whether the
 * command is enabled, and shows the message boxes. A trigger goes either to startCommand or
 * through pre_runCommand to runCommand, and both defaults end in a note on the scene. The pointers
 * to scene, tools, wizard and UI are read once in the constructor and shared by the methods. Boxes
 * are all prepared by one helper and run through modal::exec.
 */
#include "command.h"

#include <easylogging++.h>

#include <QAction>
#include <QAbstractButton>
#include <QPushButton>
#include <QWidget>

#include "Object3D.h"
#include "Tools3D.h"
#include "cleaner.h"
#include "customopenglscene.h"
#include "modalseam.h"
#include "os_application.h"

#include "mainwindow.h"
#include "ui_mainwindow.h"
#include "utils.h"
#include "wizard.h"

namespace {

const char* const kDisplayName = "Vistrada Designer";

// The main window is the parent of every box of a command.
QWidget* boxParent(MainWindow* window) { return window; }

// Every box of the program: parent, common style, title, texts, in this order.
void prepareCommandBox(QMessageBox& box, QString const& text, QString const& informativeText)
{
    box.setStyleSheet(OS_application::getQMessageBoxCommonStyle());
    box.setWindowTitle(QString::fromLatin1(kDisplayName));
    box.setText(text);
    box.setInformativeText(informativeText);
}

}  // namespace

// No Qt parent is passed on, so the object tree will not delete the command; its creator has to
// see to that.
Command::Command(QAction* action_, QWidget* button_, bool checkable, ModelTreeEntityType entityType_,
                 int selectionFilter_, MainWindow* mainWindow_)
    : QObject(nullptr),
      mainWindow(mainWindow_),
      action(action_),
      button(button_),
      selectionFilter(selectionFilter_),
      entityType(entityType_),
      interfaceIDX(-1),
      started(false),
      postProcessing(false)
{
    // Read only once: a scene, wizard or UI that the main window makes later is not picked up, so
    // they must exist before the commands do.
    if (mainWindow) {
        prefs = mainWindow->getPrefs();
        tools = mainWindow->getTools();
        scene = mainWindow->getScene();
        wizard = mainWindow->getWizard();
        undoRedo = mainWindow->getUndoRedo();
        helpOnScene = scene ? scene->getHelpOnScene() : nullptr;
        treeView = scene ? scene->getTreeViewUI() : nullptr;
        ui = mainWindow->getUI();
    }

    if (action) {
        // The action's own checkable property decides here, while the constructor's checkable
        // argument counts for the button alone. The property must therefore be set before the
        // command is built.
        if (action->isCheckable())
            connect(action, &QAction::triggered, this, &Command::startCommand);
        else
            connect(action, &QAction::triggered, this, &Command::pre_runCommand);
    }
    if (button) {
        // Any button-like widget that has a clicked signal (push or tool button).
        if (auto* b = qobject_cast<QAbstractButton*>(button)) {
            if (checkable)
                connect(b, &QAbstractButton::clicked, this, &Command::startCommand);
            else
                connect(b, &QAbstractButton::clicked, this, &Command::pre_runCommand);
        } else if (checkable) {
            // Connected by signature, for widgets that are no QAbstractButton. The match is made
            // at run time: a widget without this signal gets a Qt warning and no connection.
            connect(button, SIGNAL(clicked(bool)), this, SLOT(startCommand(bool)));
        } else {
            connect(button, SIGNAL(clicked()), this, SLOT(pre_runCommand()));
        }
    }
}

// ---- hooks ----

bool Command::hasPostProcessing() { return postProcessing; }
bool Command::isChanged() { return false; }
bool Command::isCompleted() { return false; }
bool Command::isDefined() { return false; }

bool Command::applyPostProcessing()
{
    // Sent even though there is nothing to do, so that whoever waits for the signal can go on.
    emit completedPostProcessing();
    return true;
}

void Command::reInitUI() {}

void Command::initialize()
{
    if (!started) started = true;
}

void Command::leave() { started = false; }
void Command::cleanResults() {}
void Command::updatePreferenceChanges() {}
void Command::restoreDerivedEntities() {}

void Command::keepWorkInProgress(WorkerDataEM&) {}

QStringList Command::workNotKept() const { return {}; }

// ---- slots ----

void Command::pre_runCommand() { runCommand(); }

void Command::RunNeedPreRunCompletition()
{
    // Puts runCommand off until the main window reports a command as completed. The unique
    // connection keeps a second request made meanwhile from running it twice.
    if (mainWindow)
        connect(mainWindow, &MainWindow::commandCompleted, this, &Command::pre_runCompleted, Qt::UniqueConnection);
}

void Command::pre_runCompleted()
{
    // Disconnected before the run, so one request gives one run. Otherwise any later completion,
    // this command's own included, would start it again.
    if (mainWindow) disconnect(mainWindow, &MainWindow::commandCompleted, this, &Command::pre_runCompleted);
    runCommand();
}

void Command::runCommand()
{
    if (scene) scene->appendOverlayLogMessage(QStringLiteral("Command not yet implemented"), false);
}

// The qualified call bypasses overriding: it shows the note of the base class even where a derived
// class has its own runCommand.
void Command::startCommand(bool) { Command::runCommand(); }
void Command::processCompleted() {}
void Command::onApply() {}
void Command::onCancel() {}
void Command::onPreview() {}

// ---- enabling ----

void Command::setEnable(bool enable)
{
    if (action) action->setEnabled(enable);
    if (button) button->setEnabled(enable);
}

// The filter holds the wanted count: 0 accepts any number, 2 exactly two, and -2 two or more. The
// kind must match as well, unless the command takes ENTITY_ANY.
bool Command::activable(int count, ModelTreeEntityType kind)
{
    const bool kindOk = entityType == kind || entityType == ENTITY_ANY;
    const bool countOk = selectionFilter == 0 || (selectionFilter < 0 && count >= -selectionFilter) ||
                         (selectionFilter > 0 && count == selectionFilter);
    return kindOk && countOk;
}

void Command::updateStatus(int count, ModelTreeEntityType kind) { setEnable(activable(count, kind)); }
bool Command::quitAllowedWhileLocked() const { return false; }
void Command::setInterfaceIDX(int idx) { interfaceIDX = idx; }
int Command::getInterfaceIDX() { return interfaceIDX; }
void Command::setCommandTitle(QString const&) {}

void Command::lockNavigation()
{
    if (ui) {
        // Set before hiding, so that the frame keeps its space and the layout around it does not
        // jump.
        setRetainSizeWhenHidden(ui->frameNavigation);
        ui->frameNavigation->hide();
        ui->wizardframe->setEnabled(false);
    }
    if (mainWindow) mainWindow->setMenuEnabled(false);
}

void Command::unlockNavigation()
{
    if (mainWindow) mainWindow->setMenuEnabled(true);
    if (ui) {
        // Undone in the reverse order: the frame is visible again before it gives up its reserved
        // space.
        ui->frameNavigation->show();
        clearRetainSizeWhenHidden(ui->frameNavigation);
        ui->wizardframe->setEnabled(true);
    }
}

// Call it only with a scene, which is used untested here; the tools may be missing, and then the
// view stays as it is.
void Command::showArchesFromFront()
{
    scene->showObjects(false, {QStringLiteral("lowerArch"), QStringLiteral("upperArch")});
    scene->showCurves(false, {});
    scene->showMarkers(false, {});
    if (tools) {
        tools->frontView();
        tools->fitView();
    }
}

// ---- the later steps' work ----

bool Command::holdsUserDefinitions() const { return false; }

// True means go ahead, also when there is no wizard or no later step is affected. It only asks:
// deleting the later elements is left to others.
bool Command::confirmLaterStepsChange()
{
    if (!wizard || !wizard->commandNeedChangeDefinition()) return true;
    return confirmAction(tr("Change the design?"),
                         tr("Later steps hold elements made on this step's design.\nAre you sure?\nAll elements built "
                            "later using this element will be deleted."));
}

// ---- checks ----

bool Command::isObjectLocked(Object3D* object)
{
    // False for a missing object too, so a caller cannot take false as proof that there is an
    // object to work on.
    if (!object) return false;
    // A reference model counts as locked even when its own lock is off.
    if (object->isLocked() || object->isReferenceModel()) {
        if (scene)
            scene->appendOverlayLogMessage(
                tr("The selected entity is locked!\nThis operation is not allowed"), true);
        return true;
    }
    return false;
}

bool Command::isObjectNotManifold(Object3D* object)
{
    // As with the lock test, a missing object or mesh gives false without a message.
    if (!object || !object->getMesh()) return false;
    if (meshkernel::isManifold(object->getMesh())) return false;
    if (scene)
        scene->appendOverlayLogMessage(tr("Not manifold model!\nPlease clean the model before use this tool"), true);
    return true;
}

// ---- message boxes ----

void Command::tellMended(const QStringList& mended, QString* message)
{
    // Empty entries mean nothing was mended; when only those are given, neither log nor message is
    // written.
    QStringList lines;
    for (const QString& line : mended)
        if (!line.isEmpty()) lines << line;
    if (lines.isEmpty()) return;
    for (const QString& line : lines) LOG(INFO) << "Mended before writing: " << line.toStdString();
    // A caller that passes its own text gets the lines appended to it, each on a new line, and the
    // scene shows nothing. The log gets them either way.
    if (message) {
        *message += QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
        return;
    }
    if (scene) scene->showMessage(lines.join(QLatin1Char('\n')), false, true, false);
}

void Command::warningMessage(QString text, QString informativeText)
{
    QMessageBox box(boxParent(mainWindow));
    prepareCommandBox(box, text, informativeText);
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setIcon(QMessageBox::Warning);
    modal::exec(box);
}

bool Command::confirmAction(QString text, QString informativeText)
{
    QMessageBox box(boxParent(mainWindow));
    prepareCommandBox(box, text, informativeText);
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Ok);
    box.setIcon(QMessageBox::Warning);
    // Ok is the default button, so Enter confirms; closing the box or pressing Escape counts as
    // Cancel.
    return modal::exec(box) == QMessageBox::Ok;
}

bool Command::confirmCustomAction(QString text, QString informativeText, QString yesText, QString noText)
{
    QMessageBox box(boxParent(mainWindow));
    prepareCommandBox(box, text, informativeText);
    QPushButton* yes = box.addButton(yesText, QMessageBox::YesRole);
    box.addButton(noText, QMessageBox::NoRole);
    box.setIcon(QMessageBox::Question);
    modal::exec(box);
    // Custom buttons have no standard code to compare, so the clicked button itself is asked for.
    // Anything but the yes button counts as no.
    return box.clickedButton() == yes;
}

int Command::confirmCustomAction(QString text, QString informativeText, QString first, QString second, QString third)
{
    QMessageBox box(boxParent(mainWindow));
    prepareCommandBox(box, text, informativeText);
    QPushButton* b1 = box.addButton(first, QMessageBox::ActionRole);
    QPushButton* b2 = box.addButton(second, QMessageBox::ActionRole);
    QPushButton* b3 = box.addButton(third, QMessageBox::ActionRole);
    box.setIcon(QMessageBox::Question);
    modal::exec(box);
    QAbstractButton* clicked = box.clickedButton();
    if (clicked == b1) return 1;
    if (clicked == b2) return 2;
    if (clicked == b3) return 3;
    // 0 means that none of the three was clicked; callers have to treat it as no choice made.
    return 0;
}

bool Command::Message(MainWindow* parent, QString text, QString informativeText, QMessageBox::Icon icon)
{
    QMessageBox box(boxParent(parent));
    prepareCommandBox(box, text, informativeText);
    // Only an Information box offers Cancel and can be declined. With other icons Ok is the sole
    // button, so the result carries no decision.
    if (icon == QMessageBox::Information)
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    else
        box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setIcon(icon);
    return modal::exec(box) == QMessageBox::Ok;
}

bool Command::Warning(MainWindow* parent, QString text, QString informativeText, QMessageBox::Icon icon)
{
    // The icon is passed on as given: with Information this box gets a Cancel button too.
    return Message(parent, text, informativeText, icon);
}
