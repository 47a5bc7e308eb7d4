// The command base class: services taken from the main window, binding to an
// action and a button, the default hooks and slots, the enable rule, the checks
// on scene meshes and the program's message boxes (answered through the modal seam).
#include <QAction>
#include <QMessageBox>
#include <QMetaMethod>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Mesh.h"
#include "MessageOnScene.h"
#include "Object3D.h"
#include "TestMeshes.h"
#include "cleaner.h"
#include "command.h"
#include "customopenglscene.h"
#include "mainwindow.h"
#include "modalseam.h"
#include "os_application.h"
#include "preferences.h"

namespace {

// A step command that records how it was driven and exposes what it cached.
class ProbeCommand : public Command {
public:
    using Command::Command;

    // Both overrides just record and leave out the base body, so a test that wants the base
    // behaviour calls Command::runCommand() by its qualified name or builds a plain Command.
    void runCommand() override { ++runs; }
    void startCommand(bool checked) override { starts.push_back(checked); }

    // The getters hand out the pointers and values the base class holds for its subclasses, so
    // that a test can compare them with what the window and scene return.
    Tools3D* cachedTools() const { return tools; }
    MainWindow* cachedWindow() const { return mainWindow; }
    Wizard* cachedWizard() const { return wizard; }
    TreeViewFrame* cachedTreeView() const { return treeView; }
    Ui_MainWindow* cachedUi() const { return ui; }
    Preferences* cachedPrefs() const { return prefs; }
    CustomOpenGLScene* cachedScene() const { return scene; }
    UndoRedoObject3DStack* cachedUndoRedo() const { return undoRedo; }
    HelpOnScene* cachedHelp() const { return helpOnScene; }
    int filter() const { return selectionFilter; }
    ModelTreeEntityType kind() const { return entityType; }
    void setPostProcessing(bool on) { postProcessing = on; }

    int runs = 0;
    // One entry per startCommand call, in call order: a toggle switched on and then off leaves
    // {true, false}.
    std::vector<bool> starts;
};

// What a message box looked like when it was run.
struct CommandBoxSeen {
    // The fields are copied out while the box is running, since the answerer borrows the box by
    // reference and the checks come after the command has returned. The parent pointer is kept for
    // comparison.
    QWidget* parent = nullptr;
    QString style, title, text, informative;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // customTexts and roles are filled in the same loop pass, so entry i of one belongs to entry i
    // of the other.
    QStringList customTexts;
    QList<QMessageBox::ButtonRole> roles;
};

class CommandTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body but still run TearDown, which copes
    // with a window that was created and an answerer that was not yet installed.
    void SetUp() override
    {
        meshkernel::Mesh::set_verbose(false);
        // Each test creates and destroys its own main window, and Qt by default quits the
        // application when the last window closes. Turning that off keeps one test's teardown from
        // affecting the next.
        QApplication::setQuitOnLastWindowClosed(false);
        window = std::make_unique<MainWindow>(OS_application::preferences());
        scene = window->getScene();
        ASSERT_NE(scene, nullptr);
        // From here on a message box is answered by answerBox instead of waiting for a user. The
        // lambda holds this fixture's address, so it has to be removed before the fixture is
        // destroyed.
        modal::setMessageBoxAnswerer([this](QMessageBox& box) { return answerBox(box); });
    }
    void TearDown() override
    {
        // The answerer goes first, so that a box raised while the window is being destroyed does
        // not come back to this fixture.
        modal::setMessageBoxAnswerer(nullptr);
        window.reset();
    }

    // Records the box, then answers: a standard button to return, or the text of a
    // custom button to click (empty: close the box without a click).
    int answerBox(QMessageBox& box)
    {
        CommandBoxSeen seen;
        seen.parent = box.parentWidget();
        seen.style = box.styleSheet();
        seen.title = box.windowTitle();
        seen.text = box.text();
        seen.informative = box.informativeText();
        seen.icon = box.icon();
        seen.buttons = box.standardButtons();
        // defaultButton() returns null when the box has no default, and that case is recorded as
        // NoButton.
        seen.defaultButton = box.defaultButton() ? box.standardButton(box.defaultButton()) : QMessageBox::NoButton;
        for (QAbstractButton* b : box.buttons()) {
            // Qt reports NoButton for a button that was added with its own text, so Ok and Cancel
            // are filtered out here and end up in seen.buttons instead.
            if (box.standardButton(b) == QMessageBox::NoButton) {
                seen.customTexts << b->text();
                seen.roles << box.buttonRole(b);
            }
        }
        // The record is stored before any click, so it describes the box as it was presented,
        // whatever the answer.
        boxes.push_back(seen);
        // The click is what makes the box report a clickedButton(). With clickText empty nothing
        // is clicked, which stands for closing a custom box without a choice.
        if (!clickText.isEmpty())
            for (QAbstractButton* b : box.buttons())
                if (b->text() == clickText) b->click();
        // This value decides the boxes with standard buttons. For custom buttons the click
        // decides: with answer still at Ok and nothing clicked, confirmCustomAction is expected to
        // give false or 0.
        return int(answer);
    }

    QString shownMessage() const { return scene->getMessageItem()->getMessage(); }
    // A command bound to no action and no button, for tests that call its methods directly. The
    // caller owns it, and as a local in the test body it is gone before TearDown destroys the
    // window.
    std::unique_ptr<ProbeCommand> probe() const
    {
        return std::make_unique<ProbeCommand>(nullptr, nullptr, false, ENTITY_ANY, 0, window.get());
    }

    std::unique_ptr<MainWindow> window;
    CustomOpenGLScene* scene = nullptr;
    // Boxes accumulate over a whole test, so the indexes used in the checks count from the first
    // box that test raised. GoogleTest builds a new fixture for each test, which starts the list
    // empty again.
    std::vector<CommandBoxSeen> boxes;
    // answer and clickText stay in force for later boxes until a test changes them.
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    QString clickText;
};

}  // namespace

TEST_F(CommandTest, ConstructionCachesTheWindowsServices)
{
    ProbeCommand cmd(nullptr, nullptr, false, ENTITY_SHELL, 1, window.get());
    EXPECT_EQ(cmd.cachedWindow(), window.get());
    EXPECT_EQ(cmd.cachedPrefs(), window->getPrefs());
    EXPECT_EQ(cmd.cachedTools(), window->getTools());
    EXPECT_EQ(cmd.cachedScene(), window->getScene());
    EXPECT_EQ(cmd.cachedWizard(), window->getWizard());
    EXPECT_EQ(cmd.cachedUi(), window->getUI());
    EXPECT_EQ(cmd.cachedUndoRedo(), window->getUndoRedo());
    // The help item and the tree view are compared with what the scene returns, not the window.
    // The extra null checks matter because two null pointers would also compare equal.
    EXPECT_EQ(cmd.cachedHelp(), scene->getHelpOnScene());
    EXPECT_NE(cmd.cachedHelp(), nullptr);
    EXPECT_EQ(cmd.cachedTreeView(), scene->getTreeViewUI());
    EXPECT_NE(cmd.cachedTreeView(), nullptr);
    EXPECT_EQ(cmd.kind(), ENTITY_SHELL);
    EXPECT_EQ(cmd.filter(), 1);
    EXPECT_EQ(cmd.getInterfaceIDX(), -1);
    EXPECT_FALSE(cmd.isStarted());
    EXPECT_FALSE(cmd.hasPostProcessing());
    EXPECT_EQ(cmd.parent(), nullptr);

    // Without a main window a command holds no service and still works.
    ProbeCommand lone(nullptr, nullptr, false, ENTITY_ANY, 0, nullptr);
    EXPECT_EQ(lone.cachedScene(), nullptr);
    // The qualified call gets past the counting override and runs the base body with no window
    // behind it.
    lone.Command::runCommand();
    lone.initialize();
    EXPECT_TRUE(lone.isStarted());
}

TEST_F(CommandTest, ActionAndButtonStartTheCommand)
{
    // Plain action and plain button (checkable argument false): pre_runCommand -> runCommand.
    QAction plainAction;
    QPushButton plainButton;
    ProbeCommand a(&plainAction, &plainButton, false, ENTITY_ANY, 0, window.get());
    plainAction.trigger();
    plainButton.click();
    // One run from the action and one from the button.
    EXPECT_EQ(a.runs, 2);
    EXPECT_TRUE(a.starts.empty());

    // A checkable action reaches startCommand(bool) whatever the checkable argument says;
    // the button, with the argument false, still goes through pre_runCommand.
    QAction checkAction;
    checkAction.setCheckable(true);
    QToolButton button;
    button.setCheckable(true);
    ProbeCommand b(&checkAction, &button, false, ENTITY_ANY, 0, window.get());
    // Each trigger flips the checkable action, so startCommand sees true and then false. The
    // single button click below is counted in runs instead.
    checkAction.trigger();
    checkAction.trigger();
    button.click();
    // The parentheses around the vector keep the commas inside its braces from splitting the
    // macro's arguments.
    EXPECT_EQ(b.starts, (std::vector<bool>{true, false}));
    EXPECT_EQ(b.runs, 1);

    // With the checkable argument the button reaches startCommand with its checked state.
    QPushButton toggle;
    toggle.setCheckable(true);
    ProbeCommand c(nullptr, &toggle, true, ENTITY_ANY, 0, window.get());
    toggle.click();
    toggle.click();
    EXPECT_EQ(c.starts, (std::vector<bool>{true, false}));
    EXPECT_EQ(c.runs, 0);
}

TEST_F(CommandTest, SetEnableAndTheEnableRule)
{
    QAction action;
    QPushButton button;
    ProbeCommand cmd(&action, &button, false, ENTITY_ANY, 0, window.get());
    cmd.setEnable(false);
    EXPECT_FALSE(action.isEnabled());
    EXPECT_FALSE(button.isEnabled());
    cmd.setEnable(true);
    EXPECT_TRUE(action.isEnabled());
    EXPECT_TRUE(button.isEnabled());
    // A disabled button no longer starts the command.
    cmd.setEnable(false);
    // QAbstractButton::click() does nothing on a disabled button, so no signal reaches the
    // command.
    button.click();
    EXPECT_EQ(cmd.runs, 0);
    probe()->setEnable(false);  // nothing bound: nothing to do

    // The rows fit this reading of the filter: a positive number is an exact count, a negative one
    // a minimum, and 0 accepts whatever count. So with ENTITY_ANY and 3 selected, -2 passes (3 is
    // at least 2) while 2 fails, and -1 with nothing selected fails. A kind other than ENTITY_ANY
    // must also match the selected kind, as the ENTITY_SHELL row with ENTITY_PLANE selected shows.
    const struct {
        ModelTreeEntityType kind;
        int filter;
        int count;
        ModelTreeEntityType selected;
        bool expected;
    } cases[] = {
        {ENTITY_ANY, -2, 3, ENTITY_SHELL, true},    {ENTITY_ANY, 2, 3, ENTITY_SHELL, false},
        {ENTITY_ANY, 2, 2, ENTITY_CURVE, true},     {ENTITY_ANY, 0, 0, ENTITY_PLANE, true},
        {ENTITY_SHELL, 1, 1, ENTITY_SHELL, true},   {ENTITY_SHELL, 1, 1, ENTITY_PLANE, false},
        {ENTITY_SHELL, -1, 0, ENTITY_SHELL, false}, {ENTITY_CURVE, 0, 7, ENTITY_CURVE, true},
    };
    for (const auto& c : cases) {
        // A new action per row starts enabled, so no row inherits the state the previous one left.
        QAction act;
        ProbeCommand rule(&act, nullptr, false, c.kind, c.filter, window.get());
        EXPECT_EQ(rule.activable(c.count, c.selected), c.expected)
            << "kind " << c.kind << " filter " << c.filter << " count " << c.count << " selected " << c.selected;
        // updateStatus must carry the same verdict over to the bound action.
        rule.updateStatus(c.count, c.selected);
        EXPECT_EQ(act.isEnabled(), c.expected);
    }
}

TEST_F(CommandTest, DefaultHooksAreHarmless)
{
    auto cmd = probe();
    int completed = 0;
    QObject::connect(cmd.get(), &Command::completedPostProcessing, [&] { ++completed; });
    const QString before = shownMessage();

    EXPECT_FALSE(cmd->isChanged());
    EXPECT_FALSE(cmd->isCompleted());
    EXPECT_FALSE(cmd->isDefined());
    EXPECT_FALSE(cmd->hasPostProcessing());
    cmd->setPostProcessing(true);
    EXPECT_TRUE(cmd->hasPostProcessing());
    // The signal is delivered directly within the call, so the counter can be checked right after
    // it.
    EXPECT_TRUE(cmd->applyPostProcessing());
    EXPECT_EQ(completed, 1);

    // Leaving a command that was not started must be accepted.
    cmd->leave();
    EXPECT_FALSE(cmd->isStarted());
    cmd->initialize();
    // Started is a state and not a count: after two calls of initialize, one leave is enough to
    // end it.
    cmd->initialize();
    EXPECT_TRUE(cmd->isStarted());
    cmd->leave();
    EXPECT_FALSE(cmd->isStarted());

    // These calls have no result to check. They must return without trouble on an unbound command,
    // and the later checks on the shown message and on runs cover their side effects.
    cmd->reInitUI();
    cmd->cleanResults();
    cmd->updatePreferenceChanges();
    cmd->processCompleted();
    cmd->onApply();
    cmd->onCancel();
    cmd->onPreview();
    cmd->setCommandTitle("Title");
    cmd->setInterfaceIDX(4);
    EXPECT_EQ(cmd->getInterfaceIDX(), 4);

    // The base run and start show nothing on the view.
    Command base(nullptr, nullptr, false, ENTITY_ANY, 0, window.get());
    // A plain Command is needed here because the probe overrides both methods.
    base.runCommand();
    base.startCommand(true);
    base.pre_runCommand();
    // The text was taken before the first hook ran, so this comparison covers the calls on cmd as
    // well as those on base.
    EXPECT_EQ(shownMessage(), before);
    EXPECT_FALSE(base.isStarted());

    // pre_runCommand dispatches to the subclass.
    cmd->pre_runCommand();
    // Exactly one run also shows that onApply, onPreview and the other hooks above did not start
    // the command.
    EXPECT_EQ(cmd->runs, 1);
}

TEST_F(CommandTest, PreRunPairWaitsForTheWindowsCompletion)
{
    auto cmd = probe();
    cmd->RunNeedPreRunCompletition();
    cmd->RunNeedPreRunCompletition();  // asked twice, runs once
    // Asking does not run anything yet; the run waits for the window's signal.
    EXPECT_EQ(cmd->runs, 0);
    emit window->commandCompleted();
    EXPECT_EQ(cmd->runs, 1);
    emit window->commandCompleted();  // disconnected after the first
    EXPECT_EQ(cmd->runs, 1);
}

TEST_F(CommandTest, MetaObjectListsTheNineSlotsAndSevenSignalsInOrder)
{
    const QMetaObject& mo = Command::staticMetaObject;
    QStringList slotList, signalList;
    // Starting at methodOffset() skips the methods inherited from QObject, which leaves those
    // declared by Command itself.
    for (int i = mo.methodOffset(); i < mo.methodCount(); ++i) {
        const QMetaMethod m = mo.method(i);
        if (m.methodType() == QMetaMethod::Slot) slotList << QString::fromLatin1(m.methodSignature());
        if (m.methodType() == QMetaMethod::Signal) signalList << QString::fromLatin1(m.methodSignature());
    }
    // The whole list is compared, so adding, removing, renaming or reordering a slot in Command
    // means changing this list too. The same holds for the signals below.
    EXPECT_EQ(slotList, (QStringList{"pre_runCommand()", "RunNeedPreRunCompletition()", "pre_runCompleted()",
                                  "runCommand()", "startCommand(bool)", "processCompleted()", "onApply()",
                                  "onCancel()", "onPreview()"}));
    EXPECT_EQ(signalList, (QStringList{"prefsLoaded(ProcessPrefs)", "notesLoaded(QList<note*>)",
                                    "pyrelleLoaded(PyrelleData)", "wizardLoaded(int)", "definitionChanged()",
                                    "definitionAdded()", "completedPostProcessing()"}));
}

TEST_F(CommandTest, LockedAndReferenceObjectsAreRefusedOnTheView)
{
    auto cmd = probe();
    Object3D* free = scene->setObject(testmesh::cube(), "free");
    Object3D* locked = scene->setObject(testmesh::cube(), "locked");
    Object3D* reference = scene->setObject(testmesh::cube(), "reference");
    ASSERT_TRUE(free && locked && reference);
    locked->setLocked(true);
    reference->setReferenceModel(true);
    const QString lockedText = "The selected entity is locked!\nThis operation is not allowed";

    // The message is cleared before each group of checks, so that a text left from an earlier
    // refusal cannot satisfy a later one.
    scene->getMessageItem()->setMessage(QString());
    EXPECT_FALSE(cmd->isObjectLocked(free));
    EXPECT_EQ(shownMessage(), QString());
    // A reference model is refused with the same text as a locked object, although its lock was
    // not set.
    EXPECT_TRUE(cmd->isObjectLocked(reference));
    EXPECT_EQ(shownMessage(), lockedText);
    scene->getMessageItem()->setMessage(QString());
    EXPECT_TRUE(cmd->isObjectLocked(locked));
    EXPECT_EQ(shownMessage(), lockedText);
    EXPECT_TRUE(scene->getMessageItem()->isVisible());
    // Null counts as not locked, so callers must check for a missing object themselves.
    EXPECT_FALSE(cmd->isObjectLocked(nullptr));
}

TEST_F(CommandTest, NonManifoldMeshesAreRefusedOnTheView)
{
    auto cmd = probe();
    // Two tetrahedra touching at one vertex: the vertex's fan is two umbrellas.
    using meshkernel::point;
    // Faces 0 to 3 close one tetrahedron on vertices 0 to 3, faces 4 to 7 the other on 0, 4, 5 and
    // 6. Each edge still has exactly two faces, so the shared vertex 0 is the sole defect, and a
    // check that looks at edges alone would miss it.
    meshkernel::Mesh* bowtie = testmesh::make(
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
        {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}, {0, 5, 4}, {0, 4, 6}, {0, 6, 5}, {4, 5, 6}});
    {
        // The shape is verified on a separate copy, freed at the end of this block, so that the
        // mesh handed to the scene has not been through isManifold beforehand.
        std::unique_ptr<meshkernel::Mesh> check(testmesh::make(bowtie->vertices, bowtie->faces));
        ASSERT_FALSE(meshkernel::isManifold(check.get()));
    }
    Object3D* good = scene->setObject(testmesh::cube(), "good");
    Object3D* bad = scene->setObject(bowtie, "bad");
    ASSERT_TRUE(good && bad);

    scene->getMessageItem()->setMessage(QString());
    EXPECT_FALSE(cmd->isObjectNotManifold(good));
    EXPECT_EQ(shownMessage(), QString());
    EXPECT_TRUE(cmd->isObjectNotManifold(bad));
    EXPECT_EQ(shownMessage(), "Not manifold model!\nPlease clean the model before use this tool");
    // As with the lock check, null is not refused.
    EXPECT_FALSE(cmd->isObjectNotManifold(nullptr));
}

TEST_F(CommandTest, WarningAndConfirmationBoxes)
{
    auto cmd = probe();
    const QString style = OS_application::getQMessageBoxCommonStyle();

    cmd->warningMessage("Text", "More");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].parent, window.get());
    EXPECT_EQ(boxes[0].style, style);
    EXPECT_EQ(boxes[0].title, "Vistrada Designer");
    EXPECT_EQ(boxes[0].text, "Text");
    EXPECT_EQ(boxes[0].informative, "More");
    EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(boxes[0].defaultButton, QMessageBox::Ok);

    answer = QMessageBox::Ok;
    EXPECT_TRUE(cmd->confirmAction("Delete?", "Later steps are lost"));
    answer = QMessageBox::Cancel;
    EXPECT_FALSE(cmd->confirmAction("Delete?", "Later steps are lost"));
    // A result that is neither Ok nor Cancel counts as a refusal.
    answer = QMessageBox::NoButton;  // closed otherwise
    EXPECT_FALSE(cmd->confirmAction("Delete?", ""));
    // One warning plus three confirmations; boxes[1] is the first confirmation.
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[1].buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(boxes[1].defaultButton, QMessageBox::Ok);
    EXPECT_EQ(boxes[1].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes[1].style, style);
    EXPECT_EQ(boxes[1].parent, window.get());
}

TEST_F(CommandTest, CustomConfirmationsReportTheClickedButton)
{
    auto cmd = probe();
    clickText = "Keep";
    EXPECT_TRUE(cmd->confirmCustomAction("Q", "I", "Keep", "Drop"));
    clickText = "Drop";
    EXPECT_FALSE(cmd->confirmCustomAction("Q", "I", "Keep", "Drop"));
    // With no click, closing the box gives the same false as the second button, so the two-button
    // form cannot tell them apart.
    clickText.clear();
    EXPECT_FALSE(cmd->confirmCustomAction("Q", "I", "Keep", "Drop"));
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].customTexts, (QStringList{"Keep", "Drop"}));
    EXPECT_EQ(boxes[0].roles, (QList<QMessageBox::ButtonRole>{QMessageBox::YesRole, QMessageBox::NoRole}));
    EXPECT_EQ(boxes[0].icon, QMessageBox::Question);
    // Custom boxes carry no standard buttons, which is why the click and not the returned value
    // has to settle the answer.
    EXPECT_EQ(boxes[0].buttons, QMessageBox::StandardButtons());
    EXPECT_EQ(boxes[0].style, OS_application::getQMessageBoxCommonStyle());
    EXPECT_EQ(boxes[0].title, "Vistrada Designer");

    // The three-button form returns the position of the clicked button counted from 1, and keeps 0
    // for a box closed without a click. "Both" is second and gives 2.
    const struct {
        const char* click;
        int expected;
    } three[] = {{"Left", 1}, {"Both", 2}, {"Right", 3}, {"", 0}};
    for (const auto& c : three) {
        clickText = c.click;
        EXPECT_EQ(cmd->confirmCustomAction("Which side?", "I", "Left", "Both", "Right"), c.expected) << c.click;
    }
    // The last row clicks nothing, yet its box was recorded with its three buttons before it was
    // answered.
    EXPECT_EQ(boxes.back().customTexts, (QStringList{"Left", "Both", "Right"}));
    EXPECT_EQ(boxes.back().roles, (QList<QMessageBox::ButtonRole>{QMessageBox::ActionRole, QMessageBox::ActionRole,
                                                                   QMessageBox::ActionRole}));
}

TEST_F(CommandTest, StaticMessageBoxesDependOnTheIcon)
{
    // The information box offers Cancel, so this answer must come back as false.
    answer = QMessageBox::Cancel;
    EXPECT_FALSE(Command::Message(window.get(), "Info", "Details", QMessageBox::Information));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(boxes[0].icon, QMessageBox::Information);
    EXPECT_EQ(boxes[0].parent, window.get());

    // With the warning icon the box offers Ok alone, and that answer gives true. The null parent
    // is passed through to the box.
    answer = QMessageBox::Ok;
    EXPECT_TRUE(Command::Warning(nullptr, "Careful", "Details", QMessageBox::Warning));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(boxes[1].defaultButton, QMessageBox::Ok);
    EXPECT_EQ(boxes[1].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes[1].parent, nullptr);
    EXPECT_EQ(boxes[1].text, "Careful");
    EXPECT_EQ(boxes[1].informative, "Details");
    EXPECT_EQ(boxes[1].style, OS_application::getQMessageBoxCommonStyle());
    EXPECT_EQ(boxes[1].title, "Vistrada Designer");
}
