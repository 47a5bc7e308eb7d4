// The view's rotation centre: after the command starts, the next double click
// on a shell makes the picked point the centre the view turns about. The scene
// does the picking; the command starts it, keeps the command page out of reach
// while it is pending, and reports an empty scene.
#pragma once

#include "command.h"

class CmdRotationCenter : public Command {
    Q_OBJECT
public:
    CmdRotationCenter(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                      int selectionFilter, MainWindow* mainWindow);

public slots:
    void runCommand() override;
};
