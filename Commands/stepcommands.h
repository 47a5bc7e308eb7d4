// The step commands as the shell sees them. The wizard keeps which step is which
// (its CommandIDs and the schemes' step lists); this table says which command
// class each CommandID makes, so that the wizard and the main window make and
// drive the step commands without their headers.
//
// The main window also runs three step classes outside their steps: the local
// changes command of its own (mode 0, on a built structure from the design
// pages), the bracket step opened from the annotations, and the workflow choice
// step that takes a model read at start-up. The functions below do that for it.
#pragma once

#include <QString>

#include "wizard.h"

class Command;
class MainWindow;
class Object3D;
namespace meshkernel {
class Mesh;
}

namespace stepcommands {

// The row of the table for `id`, or null for an id outside 0 .. CommandCount - 1.
// A row with a null `create` is a step without a command class.
Wizard::StepCommandSpec const* spec(CommandID id);

// The main window's own local changes command (mode 0); the caller owns it.
Command* makeStructureSculpting(MainWindow* mainWindow);
// Runs that command on the built structure; false when `localChanges` is null or
// the run does not start.
bool sculptStructure(Command* localChanges, float value, bool flag);

// Opens the bracket step's editor from the annotations; nothing when `bracketStep`
// is not the bracket step's command.
void openBondingEditor(Command* bracketStep);

// The slot of the upper arch in the workflow choice step.
int upperArchSlot();
// Gives `mesh` (owned by the call from then on) to the workflow choice step as the
// model of `slot`; the model's object, or null when it was refused or `choiceStep`
// is not the workflow choice step (the mesh is then deleted).
Object3D* adoptModel(Command* choiceStep, int slot, meshkernel::Mesh* mesh, QString const& path);

}  // namespace stepcommands
