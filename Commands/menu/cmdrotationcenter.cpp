#include "cmdrotationcenter.h"

#include <QStackedWidget>

#include "customopenglscene.h"
#include "ui_mainwindow.h"

CmdRotationCenter::CmdRotationCenter(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                                     int selectionFilter, MainWindow* mainWindow)
    : Command(action, button, checkable, entityType, selectionFilter, mainWindow)
{
}

void CmdRotationCenter::runCommand()
{
    if (!scene) return;
    // Hidden shells count: the pick itself looks at the visible ones.
    if (!scene->haveObjects(false)) {
        scene->appendOverlayLogMessage(tr("No objects found"), true);
        return;
    }
    // The scene's overcommandFinished(), at the end of the pick, enables the
    // command stack again (the main window's connection).
    if (ui) ui->stackedWidgetCommandUI->setEnabled(false);
    scene->pickRotationCenter();
}
