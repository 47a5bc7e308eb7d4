/*
 * Binds each CommandID to a step command class through one table, and gives callers a few calls on
 * three of those classes without their headers. A row holds the constructor arguments and a
 * factory, instantiated from one of two templates, that reads them back from the same row. Lookup
 * goes by position, so a row must stand at the index equal to its id. The calls that take a plain
 * Command find the concrete class with qobject_cast, and a null pointer or another class ends in a
 * harmless result.
 */
#include "stepcommands.h"

#include "Mesh.h"
#include "command.h"
#include "steps/cmdarms/cmdarms.h"
#include "steps/cmdbrackets/cmdbrackets.h"
#include "steps/cmdddtransferbite/cmdddtransferbite.h"
#include "steps/cmddigitaldistalizer/cmddigitaldistalizer.h"
#include "steps/cmdfacemaskpositioner/cmdfacemaskpositioner.h"
#include "steps/cmdlocalchanges/cmdlocalchanges.h"
#include "steps/cmdmakeorthoframe/cmdmakeorthoframe.h"
#include "steps/cmdmanualselection/cmdmanualselection.h"
#include "steps/cmdmelvoeditor/cmdmelvoeditor.h"
#include "steps/cmdorthomodelsorienter/cmdorthomodelsorienter.h"
#include "steps/cmdpyrelle/cmdpyrelle.h"
#include "steps/cmdretainerholes/cmdretainerholes.h"
#include "steps/cmdretainersupports/cmdretainersupports.h"
#include "steps/cmdrpepositioner/cmdrpepositioner.h"
#include "steps/cmdsupports/cmdsupports.h"
#include "steps/cmdtads/cmdtads.h"
#include "steps/cmdtadsguide/cmdtadsguide.h"
#include "steps/cmdteethsegmentation/cmdteethsegmentation.h"
#include "steps/cmdtransferbite/cmdtransferbite.h"
#include "steps/cmdunloadingareas/cmdunloadingareas.h"
#include "steps/cmdunloadingbars/cmdunloadingbars.h"
#include "steps/cmdwizardchoice/cmdwizardchoice.h"

namespace {

// Factories for the rows of the table, once a command class is part of the
// program: include its header and set the row's `create` to make<Class> (or
// makeWithMode<Class> for a class that takes a trailing mode).
template <class C>
[[maybe_unused]] Command* make(MainWindow* mainWindow, const Wizard::StepCommandSpec& row)
{
    // Step commands have no action and no button of their own and are not checkable, hence the
    // three fixed arguments. The row's mode is dropped here; rows using this factory carry -1.
    return new C(nullptr, nullptr, false, ModelTreeEntityType(row.entityType), row.selectionCount, mainWindow);
}

// Lets one class serve several steps: rows 12 and 14 both make CmdLocalChanges, with modes 1 and
// 2, and rows 16 and 19 both make CmdTeethSegmentation, with modes 0 and 1.
template <class C>
[[maybe_unused]] Command* makeWithMode(MainWindow* mainWindow, const Wizard::StepCommandSpec& row)
{
    return new C(nullptr, nullptr, false, ModelTreeEntityType(row.entityType), row.selectionCount, mainWindow,
                 row.mode);
}

// The wizard creates the step commands in this order; the index is the CommandID.
// A null `create`: the step has no command class.
const Wizard::StepCommandSpec kStepCommands[Wizard::CommandCount] = {
    {0, "CmdWizardChoice", ENTITY_ANY, 0, -1, make<CmdWizardChoice>},
    {1, "CmdOrthoModelsOrienter", ENTITY_ANY, 0, -1, make<CmdOrthoModelsOrienter>},
    {2, "CmdRPEPositioner", ENTITY_ANY, 0, -1, make<CmdRPEPositioner>},
    {3, "CmdManualSelection", ENTITY_SHELL, 1, -1, make<CmdManualSelection>},
    {4, "CmdMakeOrthoFrame", ENTITY_ANY, 0, -1, make<CmdMakeOrthoFrame>},
    {5, "CmdArms", ENTITY_ANY, 0, -1, make<CmdArms>},
    {6, "CmdSupports", ENTITY_ANY, 0, -1, make<CmdSupports>},
    {7, "CmdTADS", ENTITY_ANY, 0, -1, make<CmdTADS>},
    {8, "CmdRetainerHoles", ENTITY_ANY, 0, -1, make<CmdRetainerHoles>},
    {9, "CmdRetainerSupports", ENTITY_ANY, 0, -1, make<CmdRetainerSupports>},
    {10, "CmdUnloadingAreas", ENTITY_ANY, 0, -1, make<CmdUnloadingAreas>},
    {11, "CmdUnloadingBars", ENTITY_ANY, 0, -1, make<CmdUnloadingBars>},
    {12, "CmdLocalChanges", ENTITY_ANY, 0, 1, makeWithMode<CmdLocalChanges>},
    {13, "CmdMelvoEditor", ENTITY_ANY, 0, -1, make<CmdMelvoEditor>},
    {14, "CmdLocalChanges", ENTITY_ANY, 0, 2, makeWithMode<CmdLocalChanges>},
    {15, "CmdFaceMaskPositioner", ENTITY_ANY, 0, -1, make<CmdFaceMaskPositioner>},
    {16, "CmdTeethSegmentation", ENTITY_ANY, 0, 0, makeWithMode<CmdTeethSegmentation>},
    {17, "CmdBrackets", ENTITY_ANY, 0, -1, make<CmdBrackets>},
    {18, "CmdTransferBite", ENTITY_ANY, 0, -1, make<CmdTransferBite>},
    {19, "CmdTeethSegmentation", ENTITY_ANY, 0, 1, makeWithMode<CmdTeethSegmentation>},
    {20, "CmdDigitalDistalizer", ENTITY_ANY, 0, -1, make<CmdDigitalDistalizer>},
    {21, "CmdDDTransferBite", ENTITY_ANY, 0, -1, make<CmdDDTransferBite>},
    {22, "CmdPyrelle", ENTITY_ANY, 0, -1, make<CmdPyrelle>},
    {23, "CmdTADSGuide", ENTITY_ANY, 0, -1, make<CmdTADSGuide>},
};

}  // namespace

namespace stepcommands {

Wizard::StepCommandSpec const* spec(CommandID id)
{
    // Both ends are tested before the table is indexed, so -1 and CommandCount give null. The
    // pointer refers to static data and must not be deleted.
    return id >= 0 && id < Wizard::CommandCount ? &kStepCommands[id] : nullptr;
}

Command* makeStructureSculpting(MainWindow* mainWindow)
{
    // Mode 0 is used by neither table row of this class, so this command differs from the ones the
    // wizard makes for steps 12 and 14.
    return new CmdLocalChanges(nullptr, nullptr, false, ENTITY_ANY, 0, mainWindow, 0);
}

bool sculptStructure(Command* localChanges, float value, bool flag)
{
    // qobject_cast gives null for a null pointer as well as for another class; the && below then
    // returns false without running anything.
    auto* command = qobject_cast<CmdLocalChanges*>(localChanges);
    return command && command->direct_execution(value, flag);
}

void openBondingEditor(Command* bracketStep)
{
    if (auto* command = qobject_cast<CmdBrackets*>(bracketStep)) command->direct_execution();
}

int upperArchSlot() { return CmdWizardChoice::UpperArchSlot; }

Object3D* adoptModel(Command* choiceStep, int slot, meshkernel::Mesh* mesh, QString const& path)
{
    // From here on the mesh must end up with the choice step or be deleted, as the caller has
    // given it away.
    auto* choice = qobject_cast<CmdWizardChoice*>(choiceStep);
    if (!choice) {
        delete mesh;
        return nullptr;
    }
    // The offer is made only once a model was adopted. When it returns true the model is looked up
    // in the opposite slot (0 gives 1, any other slot gives 0), so the caller must go on with the
    // returned object and not assume it sits in the slot it asked for.
    Object3D* adopted = choice->adoptModel(slot, mesh, path);
    // A scan opened at start in a workflow of the other arch.
    if (adopted && choice->offerOpenScanAsWorkingArch()) return choice->getModel(slot == 0 ? 1 : 0);
    return adopted;
}

}  // namespace stepcommands
