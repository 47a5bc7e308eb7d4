/*
 * Runs the first page of the wizard, where the user picks a workflow scheme and imports the arch
 * or face models that the scheme works on. A constant table ties each workflow button to the
 * scheme it selects and to the schemes that show it checked, and small tables turn an alignment
 * box into a scheme of the same family. A click goes through the questions and the scene clean-up
 * before the wizard receives the new scheme, and the page, the tree panel and the tip are then
 * refreshed from the wizard. Imports run on a worker thread and come back through a future
 * watcher, after which the mesh is handed to the scene and its object is kept in the slot's
 * member. The scene can lose or rename objects on its own, so the slot members are checked against
 * it before use. Clean-up has to run while the old scheme is still set, because it asks the wizard
 * which arch is the working one.
 */
#include "cmdwizardchoice.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

#include <easylogging++.h>

#include "AppMeshFiles.h"
#include "Axis3D.h"
#include "Curve3D.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "MeshComponents.h"
#include "Object3D.h"
#include "Tools3D.h"
#include "TreeViewFrame.h"
#include "casedialogs.h"
#include "cleaner.h"
#include "customopenglscene.h"
#include "jobteardown.h"
#include "mainwindow.h"
#include "modalseam.h"
#include "os_application.h"
#include "ui_mainwindow.h"
#include "utils.h"
#include "wizard.h"
#include "commandkit.h"

namespace {

const char* const kUpperArch = "upperArch";
const char* const kLowerArch = "lowerArch";
const char* const kFace = "face";
// An arch under an "_orig" name is the saved state of a scan: liveModel() and initialize() prefer
// it to the plain name, and restoreWorkingArch() renames it back.
const char* const kUpperArchOrig = "upperArch_orig";
const char* const kLowerArchOrig = "lowerArch_orig";
const char* const kUpperArchAdditional = "upperArch_T_add";

using cmdkit::latin;

// ---- the workflow buttons ----

struct SchemeRange {
    // Both ends belong to the range, so a single scheme is written with the same number twice.
    int first;
    int last;
};

// Pointers to members let the table be constant and exist before any page does; workflowButton()
// applies them to the page in use. The position of a row is its group id, so moving a row changes
// the meaning of the ids used in the family tables and in onChangeWizard().
struct WorkflowButtonRow {
    QToolButton* Ui_PageWorkFlow::*button;
    QLabel* Ui_PageWorkFlow::*caption;
    int selects;             // the scheme a click chooses (24: the first configuration)
    SchemeRange checked[2];  // the schemes for which the button shows checked ({-1, -1}: none)
};

// Indexed by the group id.
const WorkflowButtonRow kWorkflowButtons[CmdWizardChoice::WorkflowButtonCount] = {
    {&Ui_PageWorkFlow::tbK3282D, &Ui_PageWorkFlow::lb_K3282, 0, {{0, 0}, {-1, -1}}},
    {&Ui_PageWorkFlow::tbK3158D, &Ui_PageWorkFlow::lb_K3158, 1, {{1, 1}, {-1, -1}}},
    {&Ui_PageWorkFlow::tbPlenkExpander, &Ui_PageWorkFlow::lb_Expander, 11, {{11, 11}, {-1, -1}}},
    {&Ui_PageWorkFlow::tbRetainer, &Ui_PageWorkFlow::lb_Retainer, 10, {{10, 10}, {14, 14}}},
    {&Ui_PageWorkFlow::tbK3282D_TADS, &Ui_PageWorkFlow::lb_K3282D_TADS, 2, {{2, 9}, {-1, -1}}},
    {&Ui_PageWorkFlow::tbK3164D, &Ui_PageWorkFlow::lb_K3164D, 13, {{13, 13}, {15, 15}}},
    {&Ui_PageWorkFlow::tbPlenkDistalizer, &Ui_PageWorkFlow::lb_PlenkDistalizer, 16, {{16, 18}, {-1, -1}}},
    {&Ui_PageWorkFlow::tbK3282D_2Arms, &Ui_PageWorkFlow::lb_K3282D, 19, {{19, 19}, {-1, -1}}},
    {&Ui_PageWorkFlow::tbK3158D_TB, &Ui_PageWorkFlow::lb_K3158_TB, 20, {{20, 20}, {-1, -1}}},
    {&Ui_PageWorkFlow::tbLoomset, &Ui_PageWorkFlow::lb_Loomset, 21, {{21, 22}, {-1, -1}}},
    {&Ui_PageWorkFlow::tbMelVO, &Ui_PageWorkFlow::lb_Melvo, 23, {{23, 23}, {-1, -1}}},
    {&Ui_PageWorkFlow::tbPlenkSelfExpander, &Ui_PageWorkFlow::lb_SelfExpander, 12, {{12, 12}, {-1, -1}}},
    {&Ui_PageWorkFlow::tbPlenkSelfDistalizer, &Ui_PageWorkFlow::lb_PlenkSelfDistalizer, 24, {{24, 26}, {-1, -1}}},
    {&Ui_PageWorkFlow::tbK4465D, &Ui_PageWorkFlow::lb_K4465D, 27, {{27, 27}, {-1, -1}}},
    {&Ui_PageWorkFlow::tbK3177D, &Ui_PageWorkFlow::lb_K3177D, 28, {{28, 28}, {-1, -1}}},
    {&Ui_PageWorkFlow::tbLoomsetTADS, &Ui_PageWorkFlow::lb_LoomsetTADS, 29, {{29, 31}, {-1, -1}}},
    {&Ui_PageWorkFlow::tbK3282D_RUR_TADS, &Ui_PageWorkFlow::lb_K3282D_RUR_TADS, 32, {{32, 34}, {-1, -1}}},
    {&Ui_PageWorkFlow::tbFaceMask, &Ui_PageWorkFlow::lbFaceMask, 35, {{35, 35}, {-1, -1}}},
    {&Ui_PageWorkFlow::tbK3164D_TADS, &Ui_PageWorkFlow::lb_K3164D_TADS, 36, {{36, 38}, {-1, -1}}},
    {&Ui_PageWorkFlow::tbK3282D_K3164D_TADS, &Ui_PageWorkFlow::lb_K3282D_K3164D_TADS, 39, {{39, 41}, {-1, -1}}},
    {&Ui_PageWorkFlow::tbIndirectBonding, &Ui_PageWorkFlow::lbIndirectBonding, 42, {{42, 42}, {-1, -1}}},
    {&Ui_PageWorkFlow::tbK3349D_TADS, &Ui_PageWorkFlow::lb_K3349D_TADS, 43, {{43, 48}, {-1, -1}}},
    {&Ui_PageWorkFlow::tbK3349D, &Ui_PageWorkFlow::lb_K3349D, 49, {{49, 49}, {-1, -1}}},
    {&Ui_PageWorkFlow::tbK5541, &Ui_PageWorkFlow::lb_K5541, 50, {{50, 50}, {-1, -1}}},
    {&Ui_PageWorkFlow::tbK5537_TADS, &Ui_PageWorkFlow::lb_K5537_TADS, 51, {{51, 53}, {56, 61}}},
    {&Ui_PageWorkFlow::tbDigitalDistalizer, &Ui_PageWorkFlow::lbDigitalDistalizer, 54, {{54, 54}, {-1, -1}}},
    {&Ui_PageWorkFlow::tbK5537_TB, &Ui_PageWorkFlow::lb_K5537_TB, 55, {{55, 55}, {-1, -1}}},
    {&Ui_PageWorkFlow::tbK3296D, &Ui_PageWorkFlow::lb_K3296, 62, {{62, 62}, {-1, -1}}},
    {&Ui_PageWorkFlow::tbK3296D_2Arms, &Ui_PageWorkFlow::lb_K3296_2, 63, {{63, 63}, {-1, -1}}},
    {&Ui_PageWorkFlow::tbBracketTray, &Ui_PageWorkFlow::lbBracketTray, 64, {{64, 64}, {-1, -1}}},
};

// The families whose variant the alignment boxes choose.
const int kTADSFamilies[] = {4, 15, 16, 21};
// Button 24 is listed here but has no row in kDISTAVariants, because its schemes depend on the
// chosen configuration as well as on the alignment box.
const int kDISTAFamilies[] = {6, 12, 18, 19, 24};
// The id of the configuration button of the Mini Plenk self expander.
constexpr int kK5537Button = 24;

bool contains(const int* first, const int* last, int id) { return std::find(first, last, id) != last; }
bool isTADSFamily(int id) { return contains(std::begin(kTADSFamilies), std::end(kTADSFamilies), id); }
bool isDISTAFamily(int id) { return contains(std::begin(kDISTAFamilies), std::end(kDISTAFamilies), id); }

bool inRange(int scheme, int first, int last) { return scheme >= first && scheme <= last; }

// The schemes of one Mini Plenk configuration: 51 to 53, 56 to 58 or 59 to 61.
bool inK5537Configuration(int scheme, int configuration) { return inRange(scheme, configuration, configuration + 2); }

// Per alignment variant (scan body, TAD head, manual): the scheme of a family.
struct VariantRow {
    int button;  // group id
    // Indexed by the alignment variant, in the same order as the boxes and as the flags in
    // usesAlignmentVariant().
    int schemes[3];
};
// Example: with button 21 checked, the TAD head box (variant 1) leads to scheme 44.
const VariantRow kTADSVariants[] = {{4, {2, 3, 4}}, {15, {29, 30, 31}}, {16, {32, 33, 34}}, {21, {43, 44, 45}}};
const VariantRow kDISTAVariants[] = {{6, {16, 17, 18}}, {12, {24, 25, 26}}, {18, {36, 37, 38}}, {19, {39, 40, 41}}};

// Sets a frame's three exclusive alignment boxes without any of them sending.
void setAlignmentBoxes(QCheckBox* const (&boxes)[3], const bool (&states)[3])
{
    // The boxes are connected through toggled, which setChecked() sends as well. Without the
    // blockers a mere refresh would run onChangeTADSWizard() or onChangeDISTAWizard(), which may
    // ask the user and change the scheme.
    QSignalBlocker b0(boxes[0]);
    QSignalBlocker b1(boxes[1]);
    QSignalBlocker b2(boxes[2]);
    // The box to check first: the others are released by the exclusivity. A
    // checked exclusive box cannot be unchecked on its own, so with no state
    // set the boxes stay as they are.
    for (int i = 0; i < 3; ++i)
        if (states[i] && boxes[i]) boxes[i]->setChecked(true);
    // Example: for the states {false, true, false} the loop above checks box 1, and this one then
    // clears boxes 0 and 2, which are no longer the checked box of their set.
    for (int i = 0; i < 3; ++i)
        if (!states[i] && boxes[i]) boxes[i]->setChecked(false);
}

// The variant of the alignment box that sent (0 scan body, 1 TAD head, 2 manual);
// -1 when it is none of the frame's boxes.
int alignmentVariant(const QObject* box, QCheckBox* const (&boxes)[3])
{
    for (int i = 0; i < 3; ++i)
        if (box == boxes[i]) return i;
    // Callers treat -1 as a reason to return, since the result is used as an array index
    // afterwards.
    return -1;
}

// True when the scheme already uses that alignment variant.
bool usesAlignmentVariant(const Wizard& wizard, int variant)
{
    // The order of the flags defines the meaning of the variant number. The variant has to be 0 to
    // 2 here; the callers have already left on a negative one.
    const bool current[3] = {wizard.haveScanBodies(), wizard.haveScrewHeads(), wizard.haveManualTADS()};
    return current[variant];
}

// The scheme of that variant in the family whose workflow button is checked; -1
// when none of the families is.
int checkedFamilyScheme(const CmdWizardChoice& command, const VariantRow (&rows)[4], int variant)
{
    // The workflow buttons share an exclusive group, so the first checked row is the answer. The
    // page must exist, because workflowButton() gives null without it.
    for (const VariantRow& row : rows)
        if (command.workflowButton(row.button)->isChecked()) return row.schemes[variant];
    return -1;
}

// Screws built for one alignment variant do not fit another: with any in the scene
// the user is asked first and the scene is cleaned. False when the user refused.
bool clearScrewsForVariantChange(CmdWizardChoice& command, CustomOpenGLScene& scene)
{
    // With no screws nothing depends on the alignment kind, and the change goes ahead without a
    // question.
    if (scene.getAllObjectStartingWithName(latin("screw")).isEmpty()) return true;
    if (!command.confirmAction(CmdWizardChoice::tr("Change TADs modeling workflow?"),
                               CmdWizardChoice::tr("Are you sure to change the TADs modeling workflow?\nMany elements "
                                                   "already build using this element will be deleted.")))
        return false;
    // This takes away far more than the screws: frameworks, expanders, teeth, brackets and arms go
    // too, and the working arch returns to its saved copy. It has to happen before the caller sets
    // the new scheme.
    command.sceneCleaner();
    return true;
}

// Keeps the count of group slots running, so that the page's groups are not
// deleted inside their own signal.
struct DepthScope {
    // Counting in the constructor and destructor keeps the depth right on each early return of a
    // slot. A depth above zero makes deInitUI() retire the groups instead of deleting them.
    explicit DepthScope(int& depth) : d(depth) { ++d; }
    ~DepthScope() { --d; }
    int& d;
};

}  // namespace

// ---- expander lookups of the scheme change ----

bool Command::existExpander()
{
    // Looks for one shell per body prefix and stops at the first that carries a code; which
    // configuration matched is not reported.
    if (!scene) return false;
    // Body prefix and the length of the prefix that precedes the catalogue code,
    // for the configurations 0 to 7.
    struct Body {
        const char* prefix;
        int codeStart;
    };
    // Entries repeat because several configurations share a body prefix. The number is the length
    // of the prefix: 9 for "expander_" and 6 for the "exp-x_" forms.
    static const Body bodies[8] = {{"expander_", 9}, {"exp-a_", 6}, {"exp-p_", 6}, {"exp-l_", 6},
                                   {"exp-r_", 6},    {"exp-a_", 6}, {"exp-l_", 6}, {"exp-r_", 6}};
    for (const Body& body : bodies) {
        Object3D* shell = scene->getFirstObjectStartingWithName(latin(body.prefix));
        // A name that ends right after the prefix has no catalogue code and does not count:
        // "exp-a_" has 6 characters and is passed over, while one more character makes it an
        // expander.
        if (shell && shell->getName().size() > body.codeStart) return true;
    }
    return false;
}

// Removes straight from the scene instead of through removeShell(), since none of these names
// belongs to a model slot.
void Command::removeAllExpanders()
{
    if (!scene) return;
    const auto removeContaining = [this](const char* text) {
        for (Object3D* shell : scene->getAllObjectStartingWithName(latin(text))) scene->removeObject(shell, false);
    };
    // This text is the common start of the body prefixes that existExpander() looks for.
    removeContaining("exp");
    // These two need a lookup by full name: "connectors" does not start with "con-", nor
    // "handlers" with "han-".
    for (const char* name : {"connectors", "handlers"})
        if (Object3D* shell = scene->getObjectByName(latin(name))) scene->removeObject(shell, false);
    removeContaining("con-");
    removeContaining("han-");
    removeContaining("supports-");
}

// ---- the command ----

CmdWizardChoice::CmdWizardChoice(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                                 int selectionFilter, MainWindow* mainWindow)
    : Command(action, button, checkable, entityType, selectionFilter, mainWindow)
{
    if (ui) {
        // These buttons come and go with the models of their slots, so their place in the layout
        // matters while they are hidden.
        for (QToolButton* edit : {ui->tbEditUpperModel, ui->tbEditLowerModel, ui->tbEditFaceModel})
            if (edit) setRetainSizeWhenHidden(edit);
    }
}

CmdWizardChoice::~CmdWizardChoice()
{
    // Loads still running: wait for them and drop what they read.
    for (auto it = m_loads.cbegin(); it != m_loads.cend(); ++it) {
        // The mesh and its record are separate allocations and both have to be freed here. For a
        // load that completes normally, processCompleted() takes them over instead.
        dropJob(it.key(), this, [](WorkerDataDef* record) {
            delete record->mesh;
            delete record;
        });
    }
    m_loads.clear();
    for (const QMetaObject::Connection& connection : std::as_const(m_connections)) QObject::disconnect(connection);
    m_connections.clear();
    // The groups are children of this object. Deleting them here also takes them off its list of
    // children, so QObject does not delete them a second time.
    delete m_workflowGroup;
    delete m_archGroup;
    m_workflowGroup = m_archGroup = nullptr;
    qDeleteAll(m_retiredGroups);
    m_retiredGroups.clear();
}

// ---- static lookups ----

QString CmdWizardChoice::modelName(int slot)
{
    switch (slot) {
    case UpperArchSlot: return latin(kUpperArch);
    case LowerArchSlot: return latin(kLowerArch);
    case FaceSlot: return latin(kFace);
    // An empty name marks an invalid slot; processCompleted() and adoptModel() rely on it to turn
    // down slot -1.
    default: return QString();
    }
}

int CmdWizardChoice::schemeOfWorkflowButton(int id)
{
    // Gives the table's starting scheme. For a family with alignment variants
    // applyWorkflowChange() may still move it, and -1 stands for an id outside the table.
    return id >= 0 && id < WorkflowButtonCount ? kWorkflowButtons[id].selects : -1;
}

bool CmdWizardChoice::workflowButtonChecksScheme(int id, int scheme)
{
    if (id < 0 || id >= WorkflowButtonCount) return false;
    // Example: button 3 and scheme 14 fail the first range, 10 to 10, and match the second, 14 to
    // 14. Unused ranges are skipped by their negative start; otherwise scheme -1, meaning no
    // choice yet, would match {-1, -1} and check nearly every button.
    for (const SchemeRange& range : kWorkflowButtons[id].checked)
        if (range.first >= 0 && inRange(scheme, range.first, range.last)) return true;
    return false;
}

QToolButton* CmdWizardChoice::workflowButton(int id) const
{
    // Null comes back without a page or for an id outside the table. Code that loops over the
    // valid ids after testing the page can use the result directly.
    if (!ui || id < 0 || id >= WorkflowButtonCount) return nullptr;
    return static_cast<Ui_PageWorkFlow*>(ui)->*(kWorkflowButtons[id].button);
}

// ---- model members ----

Object3D*& CmdWizardChoice::modelMember(int slot)
{
    // Returns a reference, so an assignment through it changes the slot itself. Any number other
    // than the two arch slots ends at the face member, which is why callers check the slot first.
    if (slot == UpperArchSlot) return m_upperModel;
    if (slot == LowerArchSlot) return m_lowerModel;
    return m_faceModel;
}

QToolButton* CmdWizardChoice::editButton(int slot) const
{
    if (!ui) return nullptr;
    switch (slot) {
    case UpperArchSlot: return ui->tbEditUpperModel;
    case LowerArchSlot: return ui->tbEditLowerModel;
    case FaceSlot: return ui->tbEditFaceModel;
    default: return nullptr;
    }
}

bool CmdWizardChoice::isInScene(Object3D* object) const
{
    // Compares addresses and does not read through the pointer, so it can be asked about an object
    // that has already been destroyed. It cannot tell whether another object now sits at the same
    // address; liveModel() compares names for that.
    return object && scene && scene->getAllObject().contains(object);
}

// A pure query: it neither clears a stale member nor searches the scene for a replacement, as
// liveModel() does. The const_cast serves to reuse modelMember() and nothing is written through
// it.
Object3D* CmdWizardChoice::getModel(int slot) const
{
    if (slot < UpperArchSlot || slot > FaceSlot) return nullptr;
    Object3D* model = const_cast<CmdWizardChoice*>(this)->modelMember(slot);
    return isInScene(model) ? model : nullptr;
}

Object3D* CmdWizardChoice::liveModel(int slot)
{
    if (slot < UpperArchSlot || slot > FaceSlot || !scene) return nullptr;
    // Held by reference, so that clearing or finding the model below updates the slot and not a
    // local copy.
    Object3D*& member = modelMember(slot);
    const QString name = modelName(slot);
    // An arch may be known by two names, for example "upperArch" and "upperArch_orig"; the face
    // has one, and an empty saved name stands for that.
    const QString saved = slot == FaceSlot ? QString() : name + QStringLiteral("_orig");
    // A member that left the scene by other means (or whose address now holds
    // another object) is forgotten.
    if (member && (!isInScene(member) || (member->getName() != name && member->getName() != saved))) member = nullptr;
    // The saved copy is tried before the plain name, the same preference as in initialize(), so
    // that editing and replacing act on the original scan when a later step has made a working
    // copy.
    if (!member) {
        // A model put into the scene by other means belongs to the slot as well.
        member = saved.isEmpty() ? nullptr : scene->getObjectByName(saved);
        if (!member) member = scene->getObjectByName(name);
    }
    return member;
}

void CmdWizardChoice::removeShell(Object3D* object)
{
    if (!object || !scene) return;
    // The slots are cleared before the object leaves the scene, so that none of them keeps
    // pointing at it afterwards.
    for (Object3D** member : {&m_upperModel, &m_lowerModel, &m_faceModel})
        if (*member == object) *member = nullptr;
    scene->removeObject(object, false);
}

void CmdWizardChoice::removeShellNamed(QString const& name)
{
    // A name that is not in the scene gives null, which removeShell() ignores, so callers need not
    // check first.
    if (scene) removeShell(scene->getObjectByName(name));
}

void CmdWizardChoice::removeShellsContaining(QString const& text)
{
    if (!scene) return;
    for (Object3D* shell : scene->getAllObjectStartingWithName(text)) removeShell(shell);
}

// ---- hooks ----

bool CmdWizardChoice::isCompleted()
{
    if (!scene || !wizard) return false;
    // The plain names decide. An arch that is present just as its "_orig" copy does not complete
    // the step.
    const bool upper = scene->getObjectByName(latin(kUpperArch)) != nullptr;
    const bool lower = scene->getObjectByName(latin(kLowerArch)) != nullptr;
    if (wizard->isMelvo()) return upper && lower;
    if (wizard->isIndirectBonding() || wizard->isBracketTray()) return upper || lower;
    if (wizard->isFaceMask()) return scene->getObjectByName(latin(kFace)) != nullptr;
    // The remaining schemes work on a single arch, and the wizard says which one by name.
    return scene->getObjectByName(wizard->getWorkingArchName()) != nullptr;
}

bool CmdWizardChoice::isDefined() { return isCompleted(); }

void CmdWizardChoice::initialize()
{
    // The flag makes a repeated call harmless. It is reset by leave() and disconnecUI(), after
    // which the page can be set up again.
    if (started) return;
    started = true;
    if (scene && wizard) {
        Object3D* upperOrig = scene->getObjectByName(latin(kUpperArchOrig));
        Object3D* lowerOrig = scene->getObjectByName(latin(kLowerArchOrig));
        // Each arch contributes one name, the saved copy if there is one, matching the object that
        // the slot takes below.
        const QStringList shown = {latin(upperOrig ? kUpperArchOrig : kUpperArch),
                                   latin(lowerOrig ? kLowerArchOrig : kLowerArch), latin(kFace)};
        scene->showObjects(false, shown);
        scene->showCurves(false, QStringList());
        scene->showMarkers(false, QStringList());

        m_upperModel = upperOrig ? upperOrig : scene->getObjectByName(latin(kUpperArch));
        m_lowerModel = lowerOrig ? lowerOrig : scene->getObjectByName(latin(kLowerArch));
        for (Object3D* model : {m_upperModel, m_lowerModel})
            if (model) model->setOpacity(1.0f);
        m_faceModel = scene->getObjectByName(latin(kFace));
        if (m_faceModel) {
            m_faceModel->setOpacity(1.0f);
            // A face model can be present under a scheme that does not use it; it then stays in
            // the scene but hidden.
            m_faceModel->setVisible(wizard->isFaceMask());
        }
        // Has to follow the assignments above, because the arch rows are enabled from the slot
        // members.
        prepareTreePanel();
    }
    if (tools) {
        tools->frontView();
        tools->fitView();
    }
    connectUI();
}

// Brings the panel to the state of this page: arch rows enabled according to the slot members, TAD
// and support rows hidden. Call it after the members have been updated, or the rows show the
// previous models.
void CmdWizardChoice::prepareTreePanel()
{
    if (!treeView || !wizard) return;
    treeView->setAnnotationsEnabled(false);
    treeView->enabledHelp(false, QString());
    treeView->updateTree(wizard->schemeHaveTADS(), false);
    treeView->setElementVisibile(TADS, false);
    treeView->setElementVisibile(SUPPORTS, false);
    treeView->setElementVisibile(EXPANDER, wizard->schemeHaveExpander());
    treeView->setOpacity(UPPER_ARCH, 100, false);
    treeView->setOpacity(LOWER_ARCH, 100, false);
    treeView->enabledElements(m_upperModel != nullptr, m_lowerModel != nullptr, false, false, false, false, false,
                              false, false, false, false, false, false, false, false, true);
}

// The counterpart of prepareTreePanel() for a newly chosen scheme. It sets the rows by workflow
// and leaves the arch rows' enabling and opacity alone.
void CmdWizardChoice::showSchemeRows()
{
    if (!treeView || !wizard) return;
    treeView->updateTree(wizard->schemeHaveTADS(), false);
    treeView->setElementVisibile(EXPANDER, wizard->schemeHaveExpander());
    // Indirect bonding works with brackets and jigs, every other scheme with a
    // framework and TADs.
    const bool bonding = wizard->getWizardScheme() == 42;
    for (TreeElement row : {UPPER_BRACKETS, UPPER_JIGS, LOWER_BRACKETS, LOWER_JIGS})
        treeView->setElementVisibile(row, bonding);
    treeView->setElementVisibile(FRAMEWORK, !bonding);
    treeView->setElementVisibile(TADS, !bonding);
    // The supports row belongs to no step of a workflow: a panel that showed
    // it before (a new panel does) shows it no longer.
    treeView->setElementVisibile(SUPPORTS, false);
}

void CmdWizardChoice::connectUI()
{
    // Set before the page test, so that runCommand() does not start again even when there is no
    // page.
    started = true;
    setCommandTitle(tr("Wizard"));
    if (!ui) return;
    initUI();
    ui->stackedWidgetCommandUI->setCurrentIndex(Ui_PageWizardStart::PageWizardStartIndex);
    // Waiting events are delivered inside this call, painting among them, before the tip is shown.
    // Slots of the page, connected by initUI() just above, may therefore already run here.
    QCoreApplication::processEvents();
    if (scene) scene->showCommandTip(usageTip());
}

bool CmdWizardChoice::anyModel() const
{
    return scene && scene->haveObjects(false);
}

// Goes from the general to the particular: no scheme yet, step complete, and then the model still
// missing for the kind of scheme. The later branches can rely on the step being incomplete.
QString CmdWizardChoice::usageTip() const
{
    if (!wizard || !scene || wizard->getWizardScheme() < 0) {
        if (wizard && scene && anyModel())
            return tr("Usage tip: Choose the workflow for the model with \"Choose Workflow\".");
        return tr("Usage tip: Define the modeling type and import arch or faces models.");
    }
    // isCompleted() is not declared const, hence the cast.
    if (const_cast<CmdWizardChoice*>(this)->isCompleted()) {
        if (ui && ui->tbNext && ui->tbNext->isEnabled()) return tr("Usage tip: Press Next to go on with the workflow.");
        return tr("Usage tip: The models are in place. Save the project to keep them.");
    }
    if (wizard->isFaceMask()) return tr("Usage tip: Import the face model.");
    const bool upper = scene->getObjectByName(latin(kUpperArch)) != nullptr;
    if (wizard->isMelvo()) {
        if (!upper && !scene->getObjectByName(latin(kLowerArch)))
            return tr("Usage tip: Import the upper and the lower arch models.");
        // Both arches being present was handled above as a completed step, so an upper arch found
        // here means that the lower one is missing.
        return upper ? tr("Usage tip: Import the lower arch model.") : tr("Usage tip: Import the upper arch model.");
    }
    if (wizard->isIndirectBonding() || wizard->isBracketTray())
        return tr("Usage tip: Import the upper or the lower arch model.");
    return wizard->isUpperWorkingArch() ? tr("Usage tip: Import the upper arch model.")
                                        : tr("Usage tip: Import the lower arch model.");
}

void CmdWizardChoice::refreshGuidance()
{
    // Page events can arrive when the page is not set up; the button and the tip are then left as
    // they are.
    if (!started || !ui || !wizard) return;
    const int s = wizard->getWizardScheme();
    // Shown whenever there is something besides the chooser to look at.
    ui->pbWorkFlows->setVisible(s >= 0 || anyModel() || ui->swWorkArea->currentIndex() != 1);
    if (scene) scene->showCommandTip(usageTip());
}

// Handles a single scan that was opened under the name of the wrong arch. After the user agrees,
// the object is renamed and moved to the other slot, and no file is read again. True means that
// the scan changed sides.
bool CmdWizardChoice::offerOpenScanAsWorkingArch()
{
    if (!wizard || !scene || wizard->getWizardScheme() < 0) return false;
    // Schemes on both arches, on either arch, or on the face keep what is open.
    if (wizard->isMelvo() || wizard->isFaceMask() || wizard->isIndirectBonding() || wizard->isBracketTray())
        return false;
    // Example: when the scheme works on the lower arch, "lowerArch" is the name wanted and an
    // object called "upperArch" is the candidate.
    const bool lower = wizard->isLowerWorkingArch();
    const QString working = latin(lower ? kLowerArch : kUpperArch);
    const QString other = latin(lower ? kUpperArch : kLowerArch);
    Object3D* open = scene->getObjectByName(other);
    // There must be a candidate and the working name must be free, or the rename would give two
    // objects one name. A saved copy of either arch shows that a later step has already worked on
    // it, and then the names stay.
    if (!open || scene->getObjectByName(working) || scene->getObjectByName(working + QStringLiteral("_orig")) ||
        scene->getObjectByName(other + QStringLiteral("_orig")))
        return false;
    // A design on the open arch says which arch it is.
    if (designEntitiesExist()) return false;
    const bool yes =
        lower ? confirmAction(tr("Use the open scan as the lower arch?"),
                              tr("The open scan is the upper arch, and this workflow works on the lower arch.\nPress "
                                 "Ok if it is the lower arch: it becomes the lower arch and nothing is imported "
                                 "again.\nPress Cancel to keep it as the upper arch and import the lower arch."))
              : confirmAction(tr("Use the open scan as the upper arch?"),
                              tr("The open scan is the lower arch, and this workflow works on the upper arch.\nPress "
                                 "Ok if it is the upper arch: it becomes the upper arch and nothing is imported "
                                 "again.\nPress Cancel to keep it as the lower arch and import the upper arch."));
    if (!yes) return false;
    // The name and the slot have to change together: liveModel() forgets a member whose name does
    // not fit its slot.
    open->setName(working);
    Object3D*& from = modelMember(lower ? UpperArchSlot : LowerArchSlot);
    // Cleared when it holds this very object, so that two slots do not share one model.
    if (from == open) from = nullptr;
    modelMember(lower ? LowerArchSlot : UpperArchSlot) = open;
    if (QToolButton* edit = editButton(lower ? UpperArchSlot : LowerArchSlot)) edit->setVisible(false);
    if (QToolButton* edit = editButton(lower ? LowerArchSlot : UpperArchSlot)) edit->setVisible(true);
    LOG(INFO) << "The open scan " << other.toStdString() << " is now " << working.toStdString();
    // Runs after the slots have been swapped, so the arch row that is enabled is the new one.
    prepareTreePanel();
    emit definitionAdded();
    if (mainWindow) mainWindow->updateDocumentState(QString(), false);
    refreshGuidance();
    return true;
}

// Common end of a scheme change; the argument is the scheme from before, and the wizard must
// already hold the new one. With equal numbers nothing happens, so choosing the same workflow
// again does not mark the document as changed.
void CmdWizardChoice::schemeChanged(int before)
{
    if (!wizard || wizard->getWizardScheme() == before) return;
    offerOpenScanAsWorkingArch();
    // The scheme is stored with the project: a new one is a change to save, once
    // there is something to save (a project needs a model).
    if (mainWindow && scene && scene->haveObjects(false)) mainWindow->updateDocumentState(QString(), false);
    // Comes after the offer above, since a renamed scan can complete the step and change the tip.
    refreshGuidance();
}

void CmdWizardChoice::runCommand()
{
    if (!started) connectUI();
}

void CmdWizardChoice::cleanResults()
{
    // Goes through the slots in enum order by their plain names. Saved "_orig" copies are not
    // touched.
    for (int slot = UpperArchSlot; slot <= FaceSlot; ++slot) removeShellNamed(modelName(slot));
}

// Besides tearing the page down as disconnecUI() does, this drops the scans that the scheme has no
// use for and hides the tip.
void CmdWizardChoice::leave()
{
    if (!started) return;
    if (scene && wizard) {
        // A scan that the scheme does not use is dropped with the step.
        if (wizard->isFaceMask()) {
            removeShellNamed(latin(kUpperArch));
            removeShellNamed(latin(kLowerArch));
        } else {
            removeShellNamed(latin(kFace));
        }
        scene->hideCommandTip();
    }
    deInitUI();
    if (ui) ui->swWorkArea->setCurrentIndex(0);
    // Allows initialize() to set the page up again on the next visit.
    started = false;
}

void CmdWizardChoice::onApply() { disconnecUI(); }

// Takes the page down but leaves the models in the scene, unlike leave().
void CmdWizardChoice::disconnecUI()
{
    deInitUI();
    if (ui) ui->swWorkArea->setCurrentIndex(0);
    started = false;
}

void CmdWizardChoice::reInitUI()
{
    // Going through a full tear-down makes the buttons and boxes be read again from the wizard's
    // present scheme.
    deInitUI();
    initUI();
}

// ---- page set-up and tear-down ----

void CmdWizardChoice::initUI()
{
    // Sets the state of the widgets first, then builds the groups, and connects last. The order
    // keeps the page's own setChecked() calls from reaching the user slots.
    if (!ui || !wizard) return;
    // Set up twice without a tear-down in between: start from a clean page.
    if (m_workflowGroup || m_archGroup || !m_connections.isEmpty()) deInitUI();
    // At depth zero no slot of a retired group is running, so those groups can go now.
    if (m_groupSignalDepth == 0) {
        qDeleteAll(m_retiredGroups);
        m_retiredGroups.clear();
    }

    // 1. Everything of the chooser is visible.
    for (QFrame* frame :
         {ui->frRPE4, ui->frRPE2, ui->frDISTALIZER_TB, ui->frTADS, ui->frDISTALIZER_Title, ui->frADDITIONALS})
        frame->setVisible(true);
    for (const WorkflowButtonRow& row : kWorkflowButtons) {
        (static_cast<Ui_PageWorkFlow*>(ui)->*(row.button))->setVisible(true);
        (static_cast<Ui_PageWorkFlow*>(ui)->*(row.caption))->setVisible(true);
    }

    // 2. Without a scheme the chooser is what the user sees, unless a model is
    //    already there (a scan opened from outside, a project saved before the
    //    choice): then the model is shown and the button leads to the chooser.
    const int s = wizard->getWizardScheme();
    const bool chooser = s < 0 && !anyModel();
    {
        const QSignalBlocker blocker(ui->pbWorkFlows);
        ui->pbWorkFlows->setChecked(chooser);
    }
    ui->pbWorkFlows->setVisible(!chooser);
    // Page 1 of the stack is the chooser and page 0 holds the models and imports; the checked
    // state of pbWorkFlows follows the same rule.
    ui->swWorkArea->setCurrentIndex(chooser ? 1 : 0);

    // 3.
    enableArchSelector();

    // 4. - 6. Before any connection: nothing here changes the scheme.
    for (int id = 0; id < WorkflowButtonCount; ++id) workflowButton(id)->setChecked(workflowButtonChecksScheme(id, s));
    bool tadsFamily = false;
    for (int id : kTADSFamilies) tadsFamily = tadsFamily || workflowButton(id)->isChecked();
    bool distaFamily = false;
    for (int id : kDISTAFamilies) distaFamily = distaFamily || workflowButton(id)->isChecked();
    QCheckBox* const tads[3] = {ui->cbTADS_ScanBody, ui->cbTADS_Heads, ui->cbManualRings};
    QCheckBox* const dista[3] = {ui->cbTADS_ScanBody_DIST, ui->cbTADS_Heads_DIST, ui->cbManualRings_DIST};
    // The alignment boxes stay open before a workflow is chosen: the TAD kind
    // is chosen with the workflow, in one visit.
    (void)tadsFamily;
    (void)distaFamily;
    for (QCheckBox* box : tads) box->setEnabled(true);
    for (QCheckBox* box : dista) box->setEnabled(true);
    // A set without a tick starts with the scan body, so a kind is already selected when the user
    // picks a workflow. If the scheme names another kind, setAlignmentBoxes() below replaces it.
    if (!tads[0]->isChecked() && !tads[1]->isChecked() && !tads[2]->isChecked()) tads[0]->setChecked(true);
    if (!dista[0]->isChecked() && !dista[1]->isChecked() && !dista[2]->isChecked()) dista[0]->setChecked(true);
    // Schemes 29 to 34 are also recognised by number, in steps of three: 30 and 33 tick the TAD
    // head box whatever the wizard's flag says.
    const bool tadsStates[3] = {s == 29 || s == 32 || wizard->haveScanBodies(),
                                s == 30 || s == 33 || wizard->haveScrewHeads(),
                                s == 31 || s == 34 || wizard->haveManualTADS()};
    setAlignmentBoxes(tads, tadsStates);
    const bool distaStates[3] = {wizard->haveScanBodies(), wizard->haveScrewHeads(), wizard->haveManualTADS()};
    setAlignmentBoxes(dista, distaStates);

    // 7.
    UpdateUIforFaces();
    updateWorkFlowSelected();

    // 8. The groups.
    m_workflowGroup = new QButtonGroup(this);
    m_workflowGroup->setExclusive(true);
    // The id is the row in kWorkflowButtons; onChangeWizard() receives it and looks the scheme up
    // by it.
    for (int id = 0; id < WorkflowButtonCount; ++id) m_workflowGroup->addButton(workflowButton(id), id);
    m_archGroup = new QButtonGroup(this);
    // These ids are what onChangeActiveArch() tests: 0 for the upper arch, 1 for the lower.
    m_archGroup->addButton(ui->rbWorkUpper, 0);
    m_archGroup->addButton(ui->rbWorkLower, 1);

    // 9. Connections.
    m_connections << connect(m_workflowGroup, &QButtonGroup::idClicked, this, &CmdWizardChoice::onChangeWizard);
    m_connections << connect(m_archGroup, &QButtonGroup::idClicked, this, &CmdWizardChoice::onChangeActiveArch);
    m_connections << connect(ui->pbImportUpperArch, &QAbstractButton::clicked, this,
                             &CmdWizardChoice::onDefineUpperArch);
    m_connections << connect(ui->pbImportLowerArch, &QAbstractButton::clicked, this,
                             &CmdWizardChoice::onDefineLowerArch);
    m_connections << connect(ui->pbImportFace, &QAbstractButton::clicked, this, &CmdWizardChoice::onDefineFace);
    for (int slot = UpperArchSlot; slot <= FaceSlot; ++slot) editButton(slot)->setVisible(getModel(slot) != nullptr);
    m_connections << connect(ui->tbEditUpperModel, &QAbstractButton::clicked, this, &CmdWizardChoice::onEditUpperArch);
    m_connections << connect(ui->tbEditLowerModel, &QAbstractButton::clicked, this, &CmdWizardChoice::onEditLowerArch);
    m_connections << connect(ui->tbEditFaceModel, &QAbstractButton::clicked, this, &CmdWizardChoice::onEditFace);
    // Unlike clicked, toggled also comes from setChecked() and from the box that loses its check
    // to another. Code that sets these boxes while connected has to block their signals.
    for (QCheckBox* box : tads)
        m_connections << connect(box, &QAbstractButton::toggled, this, &CmdWizardChoice::onChangeTADSWizard);
    for (QCheckBox* box : dista)
        m_connections << connect(box, &QAbstractButton::toggled, this, &CmdWizardChoice::onChangeDISTAWizard);
    m_connections << connect(ui->pbWorkFlows, &QAbstractButton::clicked, this, &CmdWizardChoice::onWorkflowSelection);
    for (QToolButton* info : {ui->tbCurrentWorkFlow, ui->tbCurrentWorkFlowIcon, ui->tbInfoProduct})
        m_connections << connect(info, &QAbstractButton::clicked, this, &CmdWizardChoice::onWorkflowInfoProduct);
    m_connections << connect(ui->tbCurrentKey, &QAbstractButton::clicked, this, &CmdWizardChoice::onWorkflowInfoKey);

    // 10. No editing once an order has been placed.
    ui->pageWizardStart->setEnabled(wizard->editingEnabled());
}

void CmdWizardChoice::deInitUI()
{
    // Connections go first, so that nothing done to the groups below can reach a slot.
    for (const QMetaObject::Connection& connection : std::as_const(m_connections)) QObject::disconnect(connection);
    m_connections.clear();
    for (QButtonGroup* group : {m_workflowGroup, m_archGroup}) {
        if (!group) continue;
        // buttons() returns a list of its own, so removing while walking through it is fine. A
        // group that is retired rather than deleted is thus left without buttons and no longer
        // controls the page.
        for (QAbstractButton* button : group->buttons()) group->removeButton(button);
        // Inside one of the group's own signals the group lives on until the slot
        // has returned; it is deleted at the next set-up or tear-down.
        if (m_groupSignalDepth > 0)
            m_retiredGroups.append(group);
        else
            delete group;
    }
    // Cleared whether the group was deleted or retired: initUI() takes a non-null pointer as a
    // page still set up.
    m_workflowGroup = nullptr;
    m_archGroup = nullptr;
    // Reached outside the groups' signals, this also frees the groups kept back by an earlier
    // tear-down.
    if (m_groupSignalDepth == 0) {
        qDeleteAll(m_retiredGroups);
        m_retiredGroups.clear();
    }
}

void CmdWizardChoice::UpdateUIforFaces()
{
    if (!ui || !wizard) return;
    const bool face = wizard->isFaceMask();
    ui->lbFaceImport->setVisible(face);
    ui->frFaceModel->setVisible(face);
    for (QWidget* arch : {static_cast<QWidget*>(ui->lbMaxillaryImport), static_cast<QWidget*>(ui->frUpperModel),
                          static_cast<QWidget*>(ui->lbMandibularImport), static_cast<QWidget*>(ui->frLowerModel)})
        arch->setVisible(!face);
    // The choice of arch makes sense for schemes that work on one arch. Face, both-arch and
    // either-arch schemes hide it.
    const bool archChoice =
        !face && !wizard->isIndirectBonding() && !wizard->isBracketTray() && !wizard->isMelvo();
    ui->line_27->setVisible(archChoice);
    ui->frWorkArch->setVisible(archChoice);
    for (int slot = UpperArchSlot; slot <= FaceSlot; ++slot) editButton(slot)->setVisible(getModel(slot) != nullptr);
}

void CmdWizardChoice::enableArchSelector()
{
    if (!ui || !wizard) return;
    const int s = wizard->getWizardScheme();
    // These schemes come in upper and lower pairs, 10/14, 13/15 and 21/22, and
    // onChangeActiveArch() switches within a pair. For other schemes the radio buttons show the
    // arch but cannot be changed.
    const bool both = s == 10 || s == 13 || s == 14 || s == 15 || s == 21 || s == 22;
    ui->rbWorkUpper->setEnabled(both);
    ui->rbWorkLower->setEnabled(both);
    // The lower halves of the pairs, and 28, which has no partner here: its button shows the lower
    // arch while both stay disabled.
    if (s == 14 || s == 15 || s == 22 || s == 28)
        ui->rbWorkLower->setChecked(true);
    else
        ui->rbWorkUpper->setChecked(true);
    // Before a workflow is chosen the pictures import nothing, and say why.
    const QString why = s >= 0 ? QString() : tr("Choose a workflow first: the models are imported for it");
    // The face import is left out because UpdateUIforFaces() shows its frame just for the face
    // mask workflow.
    for (QToolButton* import : {ui->pbImportUpperArch, ui->pbImportLowerArch}) {
        import->setEnabled(s >= 0);
        import->setToolTip(why);
    }
}

// Reads all it shows from the wizard, so it has to be called after the scheme has been set.
void CmdWizardChoice::updateWorkFlowSelected()
{
    if (!ui || !wizard) return;
    ui->tbCurrentWorkFlowIcon->setIcon(QIcon(wizard->getCurrentWorkflowIcon()));
    const QString name = wizard->getCurrentWorkflow();
    if (name.isEmpty()) {
        ui->tbCurrentWorkFlow->setText(tr("Please select\na workflow"));
        ui->tbCurrentWorkFlow->setToolTip(QString());
    } else {
        ui->tbCurrentWorkFlow->setText(name);
        ui->tbCurrentWorkFlow->setToolTip(tr("Click here to get detailed information about this product"));
    }
    ui->tbInfoProduct->setVisible(wizard->haveProductLink());
    ui->pbWorkFlows->setText(wizard->getWizardScheme() < 0 ? tr("Choose\nWorkflow") : tr("Change\nWorkflow"));
    QString code;
    // The string goes in empty and is used as the tool tip after the call, so the call must come
    // before setToolTip().
    const QPixmap key = wizard->getCurrentKeyIcon(code);
    ui->tbCurrentKey->setIcon(QIcon(key));
    ui->tbCurrentKey->setToolTip(code);
}

// ---- user slots ----

void CmdWizardChoice::onWorkflowSelection()
{
    if (!ui) return;
    // A checkable button has already changed its state when clicked is sent, so isChecked() is the
    // new state.
    ui->swWorkArea->setCurrentIndex(ui->pbWorkFlows->isChecked() ? 1 : 0);
}

void CmdWizardChoice::onWorkflowInfoProduct()
{
    if (!wizard) return;
    const QUrl url = wizard->getCurrentProductLink();
    // A workflow without a product page gives an empty address, and the click then does nothing.
    if (!url.isEmpty()) QDesktopServices::openUrl(url);
}

void CmdWizardChoice::onWorkflowInfoKey()
{
    if (!wizard) return;
    const QUrl url = wizard->getCurrentKeylink();
    if (!url.isEmpty()) QDesktopServices::openUrl(url);
}

void CmdWizardChoice::onDefineUpperArch() { defineModel(UpperArchSlot); }
void CmdWizardChoice::onDefineLowerArch() { defineModel(LowerArchSlot); }
void CmdWizardChoice::onDefineFace() { defineModel(FaceSlot); }
void CmdWizardChoice::onEditUpperArch() { editModel(UpperArchSlot); }
void CmdWizardChoice::onEditLowerArch() { editModel(LowerArchSlot); }
void CmdWizardChoice::onEditFace() { editModel(FaceSlot); }

void CmdWizardChoice::editModel(int slot)
{
    // liveModel() rather than getModel(), so that a model brought into the scene by other means
    // can be edited too.
    Object3D* model = liveModel(slot);
    if (model && mainWindow) mainWindow->startEditorCommand(model, slot, Ui_PageWizardStart::PageWizardStartIndex);
}

// Returns the page to its import view, asks before an existing model is replaced, and then starts
// the import. Answering yes removes nothing yet; adoptModel() does that once a mesh is there.
void CmdWizardChoice::defineModel(int slot)
{
    if (!ui) return;
    ui->swWorkArea->setCurrentIndex(0);
    {
        const QSignalBlocker blocker(ui->pbWorkFlows);
        ui->pbWorkFlows->setChecked(false);
    }
    ui->pbWorkFlows->setVisible(true);

    if (liveModel(slot)) {
        // Indexed by slot, so the order must be upper arch, lower arch, face. QT_TR_NOOP only
        // marks the texts for translation; tr() translates them when they are used.
        static const char* const informative[3] = {
            QT_TR_NOOP("The upper arch is already defined. Are you sure to redefine this element?\nAll elements "
                       "built later using this element will be deleted."),
            QT_TR_NOOP("The lower arch is already defined. Are you sure to redefine this element?\nAll elements "
                       "built later using this element will be deleted."),
            QT_TR_NOOP("The face model is already defined. Are you sure to redefine this element?\nAll elements "
                       "built later using this element will be deleted.")};
        if (!confirmAction(tr("Redefine element?"), tr(informative[slot]))) return;
        // The model in place is replaced only once the new file has been read: a
        // cancelled choice or an unreadable file leaves it where it is.
    }
    importModel(slot);
}

// Asks for a file and reads it on a worker thread, then returns at once. The rest of the import
// happens in processCompleted(), and several imports may be under way together.
void CmdWizardChoice::importModel(int slot)
{
    if (slot < UpperArchSlot || slot > FaceSlot) return;
    static const char* const captions[3] = {QT_TR_NOOP("Open upper arch model"), QT_TR_NOOP("Open lower arch model"),
                                            QT_TR_NOOP("Open face model")};
    const QString folder = mainWindow ? mainWindow->getDocumentName() : QString();
    const QString path = OS_application::getOpenFileName(nullptr, tr(captions[slot]), folder,
                                                         tr("Model files (*.stl *.ply *.obj *.off)"));
    // A cancelled dialog gives an empty path; neither the waiter nor the pending count has been
    // touched by then.
    if (path.isEmpty()) return;

    auto* watcher = new LoadWatcher(this);
    // Connected before setFuture(), so that a load that ends very quickly cannot finish unnoticed.
    connect(watcher, &QFutureWatcherBase::finished, this, &CmdWizardChoice::processCompleted);
    // The entry keeps the path for messages and marks the load as still running; the destructor
    // goes through this map to wait for such loads.
    m_loads.insert(watcher, path);
    // Each increment is matched by the decrement in processCompleted(). finishImport() takes the
    // waiter down when the count is back at zero.
    ++m_pendingImports;
    watcher->setFuture(QtConcurrent::run(workerDataDef, path, slot));
    LOG(INFO) << "Importing model " << path.toStdString() << " (slot " << slot << ")";

    if (mainWindow) {
        mainWindow->showWaiter(true, tr("Importing\nmodel"), true, false);
        if (treeView) treeView->freeze();
        mainWindow->storeLastPath(path);
    }
}

void CmdWizardChoice::processCompleted()
{
    auto* watcher = dynamic_cast<LoadWatcher*>(sender());
    // A watcher that is not in the map has been dealt with already, and its signal is ignored.
    if (!watcher || !m_loads.contains(watcher)) return;
    disconnect(watcher, &QFutureWatcherBase::finished, this, &CmdWizardChoice::processCompleted);
    // Lowered before finishImport() runs on either path below, because that method tests the
    // count.
    --m_pendingImports;
    const QString path = m_loads.take(watcher);
    // The worker's result is a raw pointer that now belongs to this method; the smart pointer
    // frees the record on each way out.
    std::unique_ptr<WorkerDataDef> record(watcher->result());
    // The watcher is the sender of the signal being handled, so it is deleted later from the event
    // loop.
    watcher->deleteLater();

    // Without a record the slot is -1, whose model name is empty, so the failure branch below
    // covers that case too.
    const int slot = record ? record->slot : -1;
    meshkernel::Mesh* mesh = record ? record->mesh : nullptr;
    // The mesh now has one owner, this method, until it is deleted or passed to adoptModel().
    if (record) record->mesh = nullptr;
    if (!mesh || modelName(slot).isEmpty() || !scene) {
        // Nothing readable: the scene and the document stay as they were.
        delete mesh;
        const QString reason = record ? record->error : QString();
        LOG(INFO) << "Model import failed: " << path.toStdString()
                  << (reason.isEmpty() ? std::string() : ": " + reason.toStdString());
        // The waiter is taken down before the message, so that it does not stay up while the user
        // reads.
        finishImport();
        warningMessage(tr("Import model"), unreadableModelText(path, reason));
        return;
    }
    // From here the mesh belongs to adoptModel(), which frees it if the scene does not take it. It
    // runs before finishImport(), so that the tree panel sees the new slot member.
    Object3D* object = adoptModel(slot, mesh, path);
    finishImport();
    // The last import to complete hands its model to the model editor, which
    // returns to this page.
    if (object && m_pendingImports == 0 && mainWindow)
        mainWindow->startEditorCommand(object, slot, Ui_PageWizardStart::PageWizardStartIndex);
}

// Takes over the mesh: it ends up in the scene or is deleted here, and null is returned in the
// second case. The old model goes first, which frees the name for the new one.
Object3D* CmdWizardChoice::adoptModel(int slot, meshkernel::Mesh* mesh, QString const& path)
{
    const QString name = modelName(slot);
    if (!mesh || name.isEmpty() || !scene) {
        delete mesh;
        return nullptr;
    }

    // The new model replaces the slot's model (and, for an arch, the working copy
    // a later step made of it).
    bool replaced = false;
    if (Object3D* old = liveModel(slot)) {
        removeShell(old);
        replaced = true;
    }
    // liveModel() may have returned the "_orig" copy, and the working copy still holds the plain
    // name. Example: with "upperArch_orig" and "upperArch" present, the first block removes the
    // former and this one the latter.
    if (Object3D* old = scene->getObjectByName(name)) {
        removeShell(old);
        replaced = true;
    }
    if (replaced) {
        if (QToolButton* edit = editButton(slot)) edit->setVisible(false);
        // Sent for a replacement and not for a first import, which is reported by definitionAdded
        // alone.
        emit definitionChanged();
    }

    Object3D* object = nullptr;
    if (slot == UpperArchSlot && wizard && wizard->haveManualTADS()) {
        // Manually aligned TADs: the smaller pieces of the scan become the hidden
        // additional model, the largest piece the arch.
        removeShellNamed(latin(kUpperArchAdditional));
        // Splitting needs the scan twice: the copy is reduced to the smaller pieces, while the
        // original mesh is reduced to the largest one below.
        auto* additional = new meshkernel::Mesh(mesh, false, false);
        if (!meshkernel::keepSmallerClusters(additional) || additional->vertices.empty() ||
            additional->faces.empty()) {
            // No smaller pieces were left, so the copy has no use and was not handed to the scene.
            delete additional;
        } else {
            scene->setObject(additional, latin(kUpperArchAdditional), false, true);
            scene->showMessage(tr("Multiple components detected.\nThe smallest ones will be displayed as additional "
                                  "model."),
                               false, true, false);
        }
        meshkernel::keepLargerCluster(mesh);
        object = scene->setObject(mesh, name, true, false);
    } else {
        // For the other slots and alignment kinds the pieces stay together in one model, and the
        // user is just told about them.
        if (meshkernel::countClusters(mesh) > 1)
            scene->showMessage(tr("Multiple components detected"), false, true, false);
        object = scene->setObject(mesh, name, true, false);
    }
    // The scene has taken the mesh when the returned object holds this very pointer. Anything else
    // means that the mesh is still owned here.
    if (!object || object->getMesh() != mesh) {
        // The name could not be freed: the mesh stays ours.
        delete mesh;
        object = nullptr;
    }

    if (object) {
        if (slot != FaceSlot) object->setUniformColor(QColor(230, 230, 230));
        // Set before the signals and the refresh below, so that whoever asks for the slot's model
        // gets the new one.
        modelMember(slot) = object;
        if (QToolButton* edit = editButton(slot)) edit->setVisible(true);
        emit definitionAdded();
        if (mainWindow) mainWindow->updateDocumentState(QString(), false);
        LOG(INFO) << "Imported " << name.toStdString() << " from " << path.toStdString();
        // The new model is shown, not the chooser.
        if (ui) {
            const QSignalBlocker blocker(ui->pbWorkFlows);
            ui->pbWorkFlows->setChecked(false);
            ui->swWorkArea->setCurrentIndex(0);
        }
    }
    // Also runs after a failure, because the old model may be gone by then and the tip has to say
    // so.
    refreshGuidance();
    return object;
}

void CmdWizardChoice::finishImport()
{
    // Example: of two imports under way, the first to end leaves a count of 1 and the waiter stays
    // up; the second brings it to 0 and the page is released.
    if (m_pendingImports > 0) return;
    if (mainWindow) mainWindow->showWaiter(false, QString(), true, false);
    prepareTreePanel();
}

// ---- scheme change ----

void CmdWizardChoice::checkWorkflowButtons(int scheme)
{
    // Makes the buttons agree with a scheme, either after a refused change or when the scheme
    // stays. A click has already moved the check to the clicked button, which is why it must be
    // put back.
    if (!ui) return;
    // An exclusive group refuses to uncheck its checked button.
    const bool exclusive = m_workflowGroup && m_workflowGroup->exclusive();
    if (exclusive) m_workflowGroup->setExclusive(false);
    for (int id = 0; id < WorkflowButtonCount; ++id) {
        QToolButton* button = workflowButton(id);
        const QSignalBlocker blocker(button);
        button->setChecked(workflowButtonChecksScheme(id, scheme));
    }
    // Exclusivity is switched back on after the loop, when the buttons already match the scheme;
    // doing so inside the loop would keep the old button checked.
    if (exclusive) m_workflowGroup->setExclusive(true);
}

// Called when the user declines a question that the workflow depends on. True means that a new
// scene was opened; false means that the document stays, with the buttons returned to its scheme
// unless there is no main window.
bool CmdWizardChoice::discardDocumentAfterRefusal()
{
    if (!mainWindow) return false;
    // A document with unsaved changes is discarded only after the user agreed;
    // an unchanged one goes at once.
    const int scheme = wizard ? wizard->getWizardScheme() : -1;
    // The scheme was read before this call, since opening a new scene can alter the wizard's
    // state.
    if (mainWindow->openNewScene(!mainWindow->isDocumentModified())) return true;
    checkWorkflowButtons(scheme);
    return false;
}

// The flag tells the dialog which product is asked about: onChangeWizard() passes true for button
// 1 and false for buttons 0 and 7.
bool CmdWizardChoice::confirmGreyKey(bool k3158)
{
    K3158xxDDialog dialog(mainWindow, k3158);
    return modal::exec(dialog) == QDialog::Accepted;
}

// Returns -1 when the dialog is cancelled. Otherwise the result is used as the first scheme of a
// configuration, 51, 56 or 59, to which the alignment variant is added later.
int CmdWizardChoice::chooseK5537Configuration(int scheme)
{
    K5537DDialog dialog(scheme, mainWindow);
    if (modal::exec(dialog) != QDialog::Accepted) return -1;
    return dialog.getSelection();
}

// Decides whether a change of workflow needs a question first: expanders, screws, added arms and
// teeth count as a design, while bare models do not.
bool CmdWizardChoice::designEntitiesExist() const
{
    if (!scene) return false;
    if (const_cast<CmdWizardChoice*>(this)->existExpander()) return true;
    for (const char* text : {"screw", "armAdd_def_", "tooth_"})
        if (!scene->getAllObjectStartingWithName(latin(text)).isEmpty()) return true;
    return false;
}

// Collects the answers and leaves early on a refusal. The wizard keeps its old scheme until
// applyWorkflowChange(), so an early return has just the buttons to put right.
void CmdWizardChoice::onChangeWizard(int id)
{
    if (!wizard || !ui || id < 0 || id >= WorkflowButtonCount) return;
    const DepthScope scope(m_groupSignalDepth);
    // The scheme in force before the click, used both for comparison and for restoring the
    // buttons.
    const int s = wizard->getWizardScheme();
    int scheme = schemeOfWorkflowButton(id);

    // 1. The questions of the grey-key and configuration buttons. Refused: the
    //    document is discarded (one with unsaved changes only after a question).
    if (id == 0 || id == 1 || id == 7) {
        if (!confirmGreyKey(id == 1)) {
            discardDocumentAfterRefusal();
            return;
        }
    } else if (id == kK5537Button) {
        // The dialog replaces the table's starting scheme with the first scheme of the chosen
        // configuration.
        scheme = chooseK5537Configuration(s);
        if (scheme < 0) {
            discardDocumentAfterRefusal();
            return;
        }
    }

    // 2. The scheme is already one of the button's.
    const bool same = id == kK5537Button ? inK5537Configuration(s, scheme) : workflowButtonChecksScheme(id, s);
    // Example: with scheme 57, choosing configuration 56 again changes nothing, as 56 to 58 belong
    // together. Choosing 59 is a change, although the same button covers both. For other buttons
    // the checked ranges decide, so the alignment variant in use is kept.
    if (same) {
        checkWorkflowButtons(s);
        return;
    }

    // 3. Design entities of the previous scheme go, after a question.
    if (designEntitiesExist()) {
        if (!confirmAction(tr("Change modeling workflow?"),
                           tr("Are you sure to change the modeling workflow?\nMany elements already build using this "
                              "element will be deleted."))) {
            checkWorkflowButtons(s);
            return;
        }
        // Must come before the scheme changes: restoreWorkingArch() asks the wizard for the
        // working arch, and that has to be the one of the old workflow.
        sceneCleaner();
    }

    // 4.
    applyWorkflowChange(id, scheme);
}

// Turns a button and its scheme into the final scheme, sets it, and refreshes the page from the
// wizard. The page must exist, and the questions and the clean-up must be over.
void CmdWizardChoice::applyWorkflowChange(int id, int scheme)
{
    const int before = wizard->getWizardScheme();
    if (m_workflowGroup)
        for (int i = 0; i < WorkflowButtonCount; ++i) m_workflowGroup->addButton(workflowButton(i), i);
    // A TAD-supported workflow starts with the TAD kind ticked on its frame
    // (the scan body, which its scheme names, unless the user ticked another).
    QCheckBox* const tads[3] = {ui->cbTADS_ScanBody, ui->cbTADS_Heads, ui->cbManualRings};
    QCheckBox* const dista[3] = {ui->cbTADS_ScanBody_DIST, ui->cbTADS_Heads_DIST, ui->cbManualRings_DIST};
    const auto ticked = [](QCheckBox* const (&boxes)[3]) {
        for (int i = 0; i < 3; ++i)
            if (boxes[i]->isChecked()) return i;
        // With no box ticked the scan body variant is taken, which is the first scheme of each
        // family.
        return 0;
    };
    if (isTADSFamily(id)) {
        const int variant = ticked(tads);
        // Example: button 15 arrives with scheme 29; with the TAD head box ticked, variant 1, it
        // becomes 30.
        for (const VariantRow& row : kTADSVariants)
            if (row.button == id) scheme = row.schemes[variant];
    } else if (isDISTAFamily(id)) {
        const int variant = ticked(dista);
        // Example: configuration 59 with the manual box ticked, variant 2, gives 59 + 2 = 61.
        if (id == kK5537Button)
            scheme += variant;  // the configuration's scan-body scheme, then its other kinds
        else
            for (const VariantRow& row : kDISTAVariants)
                if (row.button == id) scheme = row.schemes[variant];
    }

    // The refreshes below read the wizard, so the scheme must be set before them.
    wizard->setWizardSchemeSilently(scheme);
    LOG(INFO) << "Workflow scheme " << scheme;
    {
        // The boxes are set from the new scheme's flags, so they show what the wizard holds rather
        // than what was ticked. The frame of another family is left alone.
        const bool states[3] = {wizard->haveScanBodies(), wizard->haveScrewHeads(), wizard->haveManualTADS()};
        if (isTADSFamily(id)) setAlignmentBoxes(tads, states);
        if (isDISTAFamily(id)) setAlignmentBoxes(dista, states);
    }

    UpdateUIforFaces();
    showSchemeRows();
    enableArchSelector();
    updateWorkFlowSelected();

    // The choice is made: the chooser gives way to the models and the import
    // page, and its button stays to come back to it.
    {
        const QSignalBlocker blocker(ui->pbWorkFlows);
        ui->pbWorkFlows->setChecked(false);
    }
    ui->swWorkArea->setCurrentIndex(0);
    // Comes last because it may ask about the open scan, and the page should show the new workflow
    // by then.
    schemeChanged(before);
}

// Puts the ticks back after a refused change of variant; the scheme itself was not touched.
// Schemes 29 to 31 are also recognised by number.
void CmdWizardChoice::restoreTADSBoxes()
{
    const int s = wizard->getWizardScheme();
    QCheckBox* const boxes[3] = {ui->cbTADS_ScanBody, ui->cbTADS_Heads, ui->cbManualRings};
    const bool states[3] = {wizard->haveScanBodies() || s == 29, wizard->haveScrewHeads() || s == 30,
                            wizard->haveManualTADS() || s == 31};
    setAlignmentBoxes(boxes, states);
}

void CmdWizardChoice::restoreDISTABoxes()
{
    QCheckBox* const boxes[3] = {ui->cbTADS_ScanBody_DIST, ui->cbTADS_Heads_DIST, ui->cbManualRings_DIST};
    const bool states[3] = {wizard->haveScanBodies(), wizard->haveScrewHeads(), wizard->haveManualTADS()};
    setAlignmentBoxes(boxes, states);
}

void CmdWizardChoice::onChangeTADSWizard(bool)
{
    if (!wizard || !ui || !scene) return;
    QCheckBox* const boxes[3] = {ui->cbTADS_ScanBody, ui->cbTADS_Heads, ui->cbManualRings};
    // One slot serves the three boxes, and the sender tells which variant was meant.
    const int variant = alignmentVariant(sender(), boxes);
    if (variant < 0) return;
    // The box's variant is the scheme's already (also the box losing its check).
    if (usesAlignmentVariant(*wizard, variant)) return;
    // The scheme is still the old one here, as the clean-up inside needs it to find the working
    // arch.
    if (!clearScrewsForVariantChange(*this, *scene)) {
        restoreTADSBoxes();
        return;
    }
    const int before = wizard->getWizardScheme();
    // With no TAD family checked this gives -1 and the scheme stays. The tick is still kept in the
    // box, and applyWorkflowChange() reads it when a workflow is chosen.
    const int scheme = checkedFamilyScheme(*this, kTADSVariants, variant);
    if (scheme >= 0) wizard->setWizardSchemeSilently(scheme);
    updateWorkFlowSelected();
    schemeChanged(before);
}

void CmdWizardChoice::onChangeDISTAWizard(bool)
{
    if (!wizard || !ui || !scene) return;
    QCheckBox* const boxes[3] = {ui->cbTADS_ScanBody_DIST, ui->cbTADS_Heads_DIST, ui->cbManualRings_DIST};
    const int variant = alignmentVariant(sender(), boxes);
    if (variant < 0) return;
    if (usesAlignmentVariant(*wizard, variant)) return;
    if (!clearScrewsForVariantChange(*this, *scene)) {
        restoreDISTABoxes();
        return;
    }
    const int s = wizard->getWizardScheme();
    int scheme = checkedFamilyScheme(*this, kDISTAVariants, variant);
    // This button has no row in kDISTAVariants, so its scheme is worked out from the present one.
    // Example: scheme 57 lies in 56 to 58, and the manual box (variant 2) gives 58.
    if (scheme < 0 && workflowButton(kK5537Button)->isChecked()) {
        // The configuration stays; the variant changes within it.
        for (int configuration : {51, 56, 59})
            if (inK5537Configuration(s, configuration)) scheme = configuration + variant;
    }
    if (scheme >= 0) wizard->setWizardSchemeSilently(scheme);
    updateWorkFlowSelected();
    schemeChanged(s);
}

// Switches between the two schemes of an upper and lower pair, for example 13 to 15 for the lower
// arch. A scheme without a partner stays as it is, and schemeChanged() then does nothing.
void CmdWizardChoice::onChangeActiveArch(int id)
{
    if (!wizard) return;
    const DepthScope scope(m_groupSignalDepth);
    const bool lower = id == 1;
    const int s = wizard->getWizardScheme();
    int scheme = s;
    if (s == 10 || s == 14)
        scheme = lower ? 14 : 10;
    else if (s == 13 || s == 15)
        scheme = lower ? 15 : 13;
    else if (s == 21 || s == 22)
        scheme = lower ? 22 : 21;
    if (scheme != s) wizard->setWizardSchemeSilently(scheme);
    updateWorkFlowSelected();
    schemeChanged(s);
}

// ---- scene clean-up ----

void CmdWizardChoice::restoreWorkingArch()
{
    // The scene and the wizard were checked by sceneCleaner().
    const QString saved = latin(wizard->isUpperWorkingArch() ? kUpperArchOrig : kLowerArchOrig);
    Object3D* copy = scene->getObjectByName(saved);
    // Without a saved copy the working arch is left as it is.
    if (!copy) return;
    const QString name = wizard->getWorkingArchName();
    // The edited arch goes first, so that its name is free for the copy. removeShell() also clears
    // its slot, which is filled with the copy below.
    if (Object3D* edited = scene->getObjectByName(name)) removeShell(edited);
    copy->setName(name);
    copy->setVisible(true);
    copy->setOpacity(1.0f);
    if (name.contains(QLatin1String("upper")))
        m_upperModel = copy;
    else
        m_lowerModel = copy;
    if (treeView) treeView->setOpacity(name.contains(QLatin1String("upper")) ? UPPER_ARCH : LOWER_ARCH, 100, false);
}

// Removes what the design steps added and leaves the imported models, except that the working arch
// goes back to its saved copy. Run it before a new scheme is set. Missing objects are skipped, so
// it works at any stage of a design.
void CmdWizardChoice::sceneCleaner()
{
    if (!scene || !wizard) return;
    const auto axesContaining = [this](const char* text) {
        for (Axis3D* axis : scene->getAllAxisStartingWithName(latin(text))) scene->removeAxis(axis, false);
    };
    const auto axisNamed = [this](const char* name) {
        if (Axis3D* axis = scene->getAxisByName(latin(name))) scene->removeAxis(axis, false);
    };
    const auto curvesContaining = [this](const char* text) {
        for (Curve3D* curve : scene->getAllCurvesStartingWithName(latin(text))) scene->removeCurve(curve, false);
    };
    const auto curveNamed = [this](QString const& name) {
        if (Curve3D* curve = scene->getCurveByName(name)) scene->removeCurve(curve, false);
    };
    const auto markersContaining = [this](const char* text) {
        for (Marker3D* marker : scene->getAllMarkerStartingWithName(latin(text))) scene->removeMarker(marker, false);
    };
    const auto markerNamed = [this](const char* name) {
        if (Marker3D* marker = scene->getMarkerByName(latin(name))) scene->removeMarker(marker, false);
    };
    // Shells go through removeShell(), so that a slot member cannot keep pointing at a removed
    // object.
    const auto shellsContaining = [this](const char* text) { removeShellsContaining(latin(text)); };
    const auto shellNamed = [this](const char* name) { removeShellNamed(latin(name)); };

    // 1. Frameworks.
    shellNamed("frameWork");
    shellNamed("frameWork_refined");
    // 2. Expanders, connectors, handles, supports.
    removeAllExpanders();
    // 3. - 4. TADs.
    for (const char* text : {"screw", "custom_ring", "fastener_"}) shellsContaining(text);
    axesContaining("tad_axis");
    // 5. - 6. Tubes and labels.
    shellsContaining("tube_");
    shellsContaining("label_");
    // The "tubeg" names do not start with "tube_", so they are removed by full name.
    for (const char* name : {"tube_left", "tube_right", "tubeg_left", "tubeg_right"}) shellNamed(name);
    // 7. - 8. Teeth.
    shellsContaining("tooth_");
    curvesContaining("marginLine_");
    axesContaining("az_");
    markersContaining("bracketUsed_");
    markersContaining("toothUsed_");
    markerNamed("upperTable");
    markerNamed("lowerTable");
    // 9. Brackets, jigs, transfer bites.
    for (const char* text : {"jig_", "cut_", "bracket_", "transfer_bite_", "bite_"}) shellsContaining(text);
    curvesContaining("bite_");
    // 10. - 11. Digital distalizer.
    shellsContaining("dd_arm");
    shellsContaining("connector_");
    markersContaining("cHand_");
    markersContaining("conHand_");
    shellNamed("DDBands_refined");
    shellNamed("DDBands");
    markerNamed("DDscheme");
    // 12. The working arch as it was before the TAD step.
    restoreWorkingArch();
    // 13. - 14. Models of the orientation step.
    for (const char* name : {"upper_undercut", "upper_refined", "lower_undercut", "lower_refined", "model_tag"})
        shellNamed(name);
    axisNamed("model_axis");
    markerNamed("refFrontPt");
    markerNamed("refPogonionPt");
    // 15. - 16. Arms and bars.
    for (int i = 0; i <= 6; ++i) curveNamed(QStringLiteral("arm_%1").arg(i));
    shellsContaining("arm_def");
    curvesContaining("armAdd_");
    shellsContaining("armAdd_def");
    curvesContaining("bar_");
    shellsContaining("bar_def");

    // The TAD ring of a new design.
    wizard->processPrefs().TRingExternalRadius = 2.15f;
    wizard->processPrefs().TRingThickness = 1.0f;
    if (mainWindow) mainWindow->updateDocumentState(QString(), false);
    // One update of the view is asked for after all the removals.
    scene->update();
    LOG(INFO) << "Design entities of the previous workflow removed";
}
