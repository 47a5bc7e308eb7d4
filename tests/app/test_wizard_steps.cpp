// The wizard's step machine and step bar on a real form and scene: the order in
// which the commands' hooks run on forward, backward and post-processing moves,
// the resume rule after a scheme is set, definition changes, the step bar's
// buttons, Prev/Next and progress, and the steps without a command.
//
// The step commands are small recording commands installed per CommandID.
#include <QDesktopServices>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QMainWindow>
#include <QPointer>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "HelpOnScene.h"
#include "Mesh.h"
#include "command.h"
#include "customgraphicsview.h"
#include "customopenglscene.h"
#include "mainwindow.h"
#include "menudialogs.h"
#include "modalseam.h"
#include "TestMeshes.h"
#include "os_application.h"
#include "ui_mainwindow.h"
#include "wizard.h"
#include "WizardTestKit.h"

namespace {

// A step command that records its hooks as "<id>:<hook>" in a shared log.
class Probe : public Command {
public:
    enum class PostMode {
        Background,        // returns true; completes later through complete()
        Synchronous,       // returns false: done at once
        EmitAndTrue,       // emits completedPostProcessing() before returning true
    };

    Probe(int id, QStringList* log) : Command(nullptr, nullptr, false, ENTITY_ANY, 0, nullptr), id(id), log(log) {}

    bool hasPostProcessing() override { return postProcess; }
    bool isCompleted() override { return completed; }
    bool isDefined() override { return defined; }
    bool applyPostProcessing() override
    {
        record("applyPostProcessing");
        switch (mode) {
        case PostMode::Background: return true;
        case PostMode::Synchronous: completed = completesOnPost; return false;
        case PostMode::EmitAndTrue:
            completed = completesOnPost;
            emit completedPostProcessing();
            return true;
        }
        return true;
    }
    void reInitUI() override { record("reInitUI"); }
    void initialize() override
    {
        record("initialize");
        Command::initialize();
    }
    void leave() override
    {
        record("leave");
        Command::leave();
    }
    void cleanResults() override { record("cleanResults"); }
    void updatePreferenceChanges() override { record("updatePreferenceChanges"); }

    // The end of a background post-processing.
    void complete()
    {
        completed = true;
        emit completedPostProcessing();
    }
    void changeDefinition() { emit definitionChanged(); }
    void addDefinition() { emit definitionAdded(); }

    int id;
    bool completed = false;
    bool defined = false;
    bool postProcess = false;
    bool completesOnPost = true;
    PostMode mode = PostMode::Background;

private:
    void record(const char* hook) { log->append(QStringLiteral("%1:%2").arg(id).arg(QLatin1String(hook))); }
    QStringList* log;
};

// Scheme 0 runs the CommandIDs 0, 1, 2, 3, 5, 6, 4 (seven steps); scheme 35 runs
// 0, 1, 15 (three steps).
const QList<int> kScheme0 = {0, 1, 2, 3, 5, 6, 4};

class WizardSteps : public WizardOnForm {
protected:
    void SetUp() override
    {
        WizardOnForm::SetUp();
        wizard->setAutoSaveObserver([this]() { log.append(QStringLiteral("autosave")); });
    }

    // Installs a recording command for every CommandID.
    void installAll()
    {
        for (int id = 0; id < Wizard::CommandCount; ++id) install(id);
    }
    Probe* install(int id)
    {
        auto* p = new Probe(id, &log);
        probes[id] = p;
        wizard->installStepCommand(id, p);
        return p;
    }
    // The command of step `step` of the current list.
    Probe* step(int s) { return probes[wizard->getSteps().at(s)]; }
    QString hook(int s, const char* name) { return QStringLiteral("%1:%2").arg(wizard->getSteps().at(s)).arg(name); }

    // Scheme 0 with steps 0 .. k-1 completed and every step defined; step k current.
    void atStep(int k)
    {
        wizard->setWizardSchemeSilently(0);
        for (int s = 0; s < wizard->getStepCount(); ++s) {
            Probe* p = step(s);
            if (!p) continue;  // a step without command
            p->completed = s < k;
            p->defined = true;
        }
        wizard->setCurrentStep(k);
        wizard->onUpdateWizardUI();
        log.clear();
    }
    QList<QToolButton*> buttons() const { return wizard->getStepButtons(); }
    QList<bool> enabledStates() const
    {
        QList<bool> out;
        for (QToolButton* b : buttons()) out.append(b->isEnabled());
        return out;
    }
    int checkedButton() const
    {
        int found = -1;
        for (int i = 0; i < buttons().size(); ++i)
            if (buttons().at(i)->isChecked()) {
                if (found != -1) return -2;  // more than one
                found = i;
            }
        return found;
    }

    QStringList log;
    Probe* probes[Wizard::CommandCount] = {};
};

// ---- the step bar ----

TEST_F(WizardSteps, AfterInitializeOneCheckedFixedButtonNoNavigationNoProgress)
{
    ASSERT_EQ(buttons().size(), 1);
    QToolButton* first = buttons().first();
    EXPECT_EQ(first->text(), QString("Workflow definition\n&& models import"));
    EXPECT_TRUE(first->isCheckable());
    EXPECT_TRUE(first->isChecked());
    EXPECT_EQ(first->iconSize(), QSize(20, 24));
    EXPECT_FALSE(first->icon().pixmap(QSize(20, 24), QIcon::Normal, QIcon::Off).isNull());
    EXPECT_FALSE(first->icon().pixmap(QSize(20, 24), QIcon::Disabled, QIcon::Off).isNull());
    for (int n = 0; n <= 9; ++n) {
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/numbers/Resources/numbers/%1.png").arg(n))) << n;
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/numbers/Resources/numbers/%1_disabled.png").arg(n))) << n;
    }
    EXPECT_EQ(first->minimumSize(), QSize(116, 40));
    EXPECT_EQ(first->maximumHeight(), 55);
    EXPECT_EQ(ui->wizardframeFixedHL->indexOf(first), 0);
    EXPECT_EQ(ui->wizardframeVariableHL->count(), 0);
    EXPECT_EQ(wizard->getSteps(), QList<int>{0});
    EXPECT_EQ(wizard->getCurrentStep(), 0);
    EXPECT_EQ(wizard->getWizardScheme(), -1);
    EXPECT_FALSE(ui->tbPrev->isEnabled());
    EXPECT_FALSE(ui->tbNext->isEnabled());
    EXPECT_EQ(wizard->getProgress(), 0.0f);
}

TEST_F(WizardSteps, SchemeBuildsNumberedButtonsAndProgressCountsCompletedSteps)
{
    installAll();
    wizard->setWizardSchemeSilently(35);
    ASSERT_EQ(wizard->getSteps(), (QList<int>{0, 1, 15}));
    ASSERT_EQ(buttons().size(), 3);
    EXPECT_EQ(buttons().at(1)->text(), QString("Models\norientation"));
    EXPECT_EQ(buttons().at(2)->text(), QString("Face mask\ndefinition"));
    EXPECT_EQ(ui->wizardframeVariableHL->count(), 2);
    EXPECT_EQ(wizard->getCurrentStep(), 0);
    EXPECT_TRUE(log.isEmpty()) << log.join(' ').toStdString();  // no step left or started

    // A click on the button numbered 2 reaches the step machine as step index 1.
    step(0)->completed = true;
    step(0)->defined = true;
    wizard->onUpdateWizardUI();
    EXPECT_EQ(wizard->getProgress(), 50.0f);
    buttons().at(1)->click();
    EXPECT_EQ(wizard->getCurrentStep(), 1);

    step(1)->completed = true;
    wizard->onUpdateProgress();
    EXPECT_EQ(wizard->getProgress(), 100.0f);
    step(2)->completed = true;  // the last step does not count
    wizard->onUpdateProgress();
    EXPECT_EQ(wizard->getProgress(), 100.0f);

    // Another scheme replaces the variable buttons; the fixed one stays.
    QPointer<QToolButton> old = buttons().at(2);
    QToolButton* fixed = buttons().at(0);
    wizard->setCurrentStep(0);
    wizard->setWizardSchemeSilently(0);
    EXPECT_TRUE(old.isNull());
    ASSERT_EQ(buttons().size(), 7);
    EXPECT_EQ(buttons().at(0), fixed);
    EXPECT_EQ(buttons().at(2)->text(), QString("K3282-xxD position\ndefinition"));
    EXPECT_EQ(ui->wizardframeVariableHL->count(), 6);
    // The same scheme again changes nothing.
    QToolButton* second = buttons().at(1);
    wizard->setWizardSchemeSilently(0);
    EXPECT_EQ(buttons().at(1), second);
}

TEST_F(WizardSteps, ProgressWithSevenSteps)
{
    installAll();
    struct Case {
        int completedLeading;
        float progress;
    };
    // 100 * count / 6 in integer division.
    for (Case c : {Case{0, 0.f}, Case{1, 16.f}, Case{2, 33.f}, Case{3, 50.f}, Case{5, 83.f}, Case{6, 100.f}}) {
        atStep(0);
        for (int s = 0; s < c.completedLeading; ++s) step(s)->completed = true;
        wizard->onUpdateProgress();
        EXPECT_EQ(wizard->getProgress(), c.progress) << c.completedLeading;
        for (int s = 0; s < 7; ++s) step(s)->completed = false;
    }
}

TEST_F(WizardSteps, AButtonIsEnabledOnlyWhenEveryEarlierStepIsCompleted)
{
    installAll();
    atStep(0);
    for (int s = 0; s < 7; ++s) step(s)->completed = false;
    // Step 2 completed, step 1 not: buttons 3 stays disabled.
    step(0)->completed = true;
    step(2)->completed = true;
    wizard->onUpdateBar();
    EXPECT_EQ(enabledStates(), (QList<bool>{true, true, false, false, false, false, false}));
    step(1)->completed = true;
    wizard->onUpdateBar();
    EXPECT_EQ(enabledStates(), (QList<bool>{true, true, true, true, false, false, false}));
    EXPECT_EQ(checkedButton(), 0);

    // While the step bar is disabled as a whole (a background job) the chain is
    // still computed from the buttons' own state.
    ui->wizardframe->setEnabled(false);
    step(3)->completed = true;
    wizard->onUpdateBar();
    ui->wizardframe->setEnabled(true);
    EXPECT_EQ(enabledStates(), (QList<bool>{true, true, true, true, true, false, false}));
}

TEST_F(WizardSteps, StepsWithoutCommandCannotBeEntered)
{
    // The program as built today: every step has its command. Without the
    // orientation's, its step has no command.
    for (int id = 0; id < Wizard::CommandCount; ++id) EXPECT_NE(wizard->getCommand(id), nullptr) << id;
    wizard->installStepCommand(1, nullptr);
    wizard->setWizardSchemeSilently(35);
    ASSERT_EQ(buttons().size(), 3);
    wizard->onNext();
    wizard->onChangeStep(2);
    wizard->onNextButton();
    EXPECT_EQ(wizard->getCurrentStep(), 0);
    EXPECT_FALSE(ui->tbNext->isEnabled());
    EXPECT_FALSE(buttons().at(1)->isEnabled());
    EXPECT_FALSE(buttons().at(1)->toolTip().isEmpty());
    EXPECT_TRUE(log.isEmpty());

    // Every command but the orientation step's (CommandID 1).
    for (int id = 0; id < Wizard::CommandCount; ++id)
        if (id != 1) install(id);
    atStep(0);
    step(0)->completed = true;
    wizard->onUpdateWizardUI();
    EXPECT_FALSE(buttons().at(1)->isEnabled());
    EXPECT_FALSE(buttons().at(1)->toolTip().isEmpty());
    // The step after it has its command, and says that it waits for one that is not there.
    EXPECT_FALSE(buttons().at(2)->isEnabled());
    EXPECT_FALSE(buttons().at(2)->toolTip().isEmpty());
    EXPECT_NE(buttons().at(2)->toolTip(), buttons().at(1)->toolTip());
    EXPECT_FALSE(ui->tbNext->isEnabled());  // the next step has no command
    wizard->onNext();
    wizard->onChangeStep(2);
    EXPECT_EQ(wizard->getCurrentStep(), 0);
    EXPECT_EQ(checkedButton(), 0);  // the clicked button is not left checked
    EXPECT_TRUE(log.isEmpty()) << log.join(' ').toStdString();

    // Nor is it entered backwards: Prev from step 2 stays.
    wizard->setCurrentStep(2);
    wizard->onUpdateWizardUI();
    EXPECT_FALSE(ui->tbPrev->isEnabled());
    wizard->onPrev();
    EXPECT_EQ(wizard->getCurrentStep(), 2);
    EXPECT_TRUE(log.isEmpty());
}

// ---- moves ----

// The Melvo workflow as the program is built: every step has its command, so
// no step says it waits for a missing one; the steps after the current one stay
// disabled until the earlier ones are done.
TEST_F(WizardSteps, EveryStepOfTheMelvoWorkflowHasItsCommand)
{
    wizard->setWizardSchemeSilently(23);
    ASSERT_EQ(wizard->getSteps(), (QList<int>{0, 1, 10, 11, 12, 13, 14}));
    for (int id : wizard->getSteps()) EXPECT_TRUE(Wizard::isStepCommandAvailable(CommandID(id))) << id;
    QStringList tips;
    for (QToolButton* button : buttons()) tips << button->toolTip();
    EXPECT_EQ(tips, QStringList(7, QString()));
    for (int i : {2, 3, 4, 5, 6}) EXPECT_FALSE(buttons().at(i)->isEnabled()) << i;
}

TEST_F(WizardSteps, ForwardMoveLeavesAutosavesAndStarts)
{
    installAll();
    atStep(1);
    step(1)->postProcess = true;
    step(1)->completed = true;  // completed: no post-processing is due
    ui->tbNext->click();
    EXPECT_EQ(log, (QStringList{hook(1, "leave"), "autosave", hook(2, "initialize")}));
    EXPECT_EQ(wizard->getCurrentStep(), 2);
    EXPECT_EQ(checkedButton(), 2);
    EXPECT_TRUE(ui->tbPrev->isEnabled());
    EXPECT_TRUE(wizard->isRunningCommand(wizard->getSteps().at(2)));
    EXPECT_FALSE(wizard->isRunningCommand(wizard->getSteps().at(1)));
}

TEST_F(WizardSteps, ClickingTheCurrentStepOnlyRefreshes)
{
    installAll();
    atStep(2);
    buttons().at(2)->click();
    EXPECT_TRUE(log.isEmpty()) << log.join(' ').toStdString();
    EXPECT_EQ(wizard->getCurrentStep(), 2);
    EXPECT_EQ(checkedButton(), 2);
}

TEST_F(WizardSteps, BackwardMoveRunsNoPostProcessing)
{
    installAll();
    atStep(3);
    step(3)->completed = false;
    step(3)->postProcess = true;  // defined, not completed, with post-processing
    buttons().at(1)->click();
    EXPECT_EQ(log, (QStringList{hook(3, "leave"), "autosave", hook(1, "initialize")}));
    EXPECT_EQ(wizard->getCurrentStep(), 1);

    log.clear();
    ui->tbPrev->click();
    EXPECT_EQ(log, (QStringList{hook(1, "leave"), "autosave", hook(0, "initialize")}));
    EXPECT_EQ(wizard->getCurrentStep(), 0);
    EXPECT_FALSE(ui->tbPrev->isEnabled());
}

TEST_F(WizardSteps, BackgroundPostProcessingLandsOnTheFollowingStep)
{
    installAll();
    atStep(2);
    Probe* current = step(2);
    current->postProcess = true;
    current->mode = Probe::PostMode::Background;
    // The user clicks the button of step 5 (its predecessors look completed).
    for (int s = 2; s < 5; ++s) step(s)->completed = true;
    wizard->onUpdateBar();
    current->completed = false;
    ASSERT_TRUE(buttons().at(5)->isEnabled());
    buttons().at(5)->click();
    EXPECT_EQ(log, (QStringList{hook(2, "leave"), hook(2, "applyPostProcessing")}));
    EXPECT_EQ(wizard->getCurrentStep(), 2);
    EXPECT_EQ(checkedButton(), 2);

    current->complete();
    EXPECT_EQ(log, (QStringList{hook(2, "leave"), hook(2, "applyPostProcessing"), hook(2, "leave"), "autosave",
                                hook(3, "initialize")}));
    EXPECT_EQ(wizard->getCurrentStep(), 3);
}

TEST_F(WizardSteps, PostProcessingDoneAtOnceContinuesTheMove)
{
    installAll();
    atStep(2);
    step(2)->completed = false;
    step(2)->postProcess = true;
    step(2)->mode = Probe::PostMode::Synchronous;
    wizard->onNext();
    EXPECT_EQ(log, (QStringList{hook(2, "leave"), hook(2, "applyPostProcessing"), hook(2, "leave"), "autosave",
                                hook(3, "initialize")}));
    EXPECT_EQ(wizard->getCurrentStep(), 3);
}

TEST_F(WizardSteps, CompletionReportedInsideApplyMovesExactlyOnce)
{
    installAll();
    struct Case {
        bool completesOnPost;
    };
    // Also when the command still reports not completed after its
    // post-processing: no second post-processing, no endless recursion.
    for (Case c : {Case{true}, Case{false}}) {
        atStep(2);
        step(2)->completed = false;
        step(2)->postProcess = true;
        step(2)->mode = Probe::PostMode::EmitAndTrue;
        step(2)->completesOnPost = c.completesOnPost;
        wizard->onChangeStep(4);
        EXPECT_EQ(log, (QStringList{hook(2, "leave"), hook(2, "applyPostProcessing"), hook(2, "leave"), "autosave",
                                    hook(3, "initialize")}))
            << c.completesOnPost;
        EXPECT_EQ(wizard->getCurrentStep(), 3);
        wizard->leaveCurrentStep();
    }
}

TEST_F(WizardSteps, LateCompletionAfterANewDocumentDoesNotMoveTheWizard)
{
    installAll();
    atStep(2);
    Probe* current = step(2);
    current->completed = false;
    current->postProcess = true;
    wizard->onNext();
    ASSERT_EQ(wizard->getCurrentStep(), 2);
    wizard->leaveCurrentStep();
    wizard->reset();
    // The user picks the same scheme again; step 0 is ready to move on.
    wizard->setWizardSchemeSilently(0);
    step(0)->completed = true;
    log.clear();
    current->complete();
    EXPECT_EQ(wizard->getCurrentStep(), 0);
    EXPECT_TRUE(log.isEmpty()) << log.join(' ').toStdString();
}

TEST_F(WizardSteps, NavigationButtonsFollowTheCurrentStep)
{
    installAll();
    atStep(2);
    step(2)->defined = false;
    wizard->onUpdateNextPrev();
    EXPECT_FALSE(ui->tbNext->isEnabled());
    wizard->onNextButton();  // Next is disabled: nothing happens
    EXPECT_EQ(wizard->getCurrentStep(), 2);
    step(2)->addDefinition();  // a definition grows: the buttons follow
    EXPECT_FALSE(ui->tbNext->isEnabled());
    step(2)->defined = true;
    step(2)->addDefinition();
    EXPECT_TRUE(ui->tbNext->isEnabled());
    EXPECT_TRUE(log.isEmpty());
    wizard->onNextButton();
    EXPECT_EQ(wizard->getCurrentStep(), 3);

    // At the last step Next is disabled even when defined.
    atStep(6);
    EXPECT_FALSE(ui->tbNext->isEnabled());
    wizard->onNext();
    EXPECT_EQ(wizard->getCurrentStep(), 6);
    ui->tbPrev->setEnabled(false);
    wizard->onPrevButton();
    EXPECT_EQ(wizard->getCurrentStep(), 6);
    ui->tbPrev->setEnabled(true);
    wizard->onPrevButton();
    EXPECT_EQ(wizard->getCurrentStep(), 5);
}

// ---- definition changes ----

TEST_F(WizardSteps, AChangedDefinitionCleansEveryLaterStepInOrder)
{
    installAll();
    atStep(2);
    step(2)->changeDefinition();
    EXPECT_EQ(log, (QStringList{hook(3, "cleanResults"), hook(4, "cleanResults"), hook(5, "cleanResults"),
                                hook(6, "cleanResults")}));

    log.clear();
    wizard->resetLastSteps(2);
    EXPECT_EQ(log, (QStringList{hook(5, "cleanResults"), hook(6, "cleanResults")}));
    log.clear();
    wizard->resetLastSteps(10);  // never the current step or earlier ones
    EXPECT_EQ(log.first(), hook(3, "cleanResults"));
    EXPECT_EQ(log.size(), 4);
    log.clear();
    wizard->resetThisStep(15);
    EXPECT_EQ(log, QStringList{"15:cleanResults"});
    log.clear();
    wizard->resetThisStep(99);  // no such command
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(WizardSteps, QueriesOnLaterSteps)
{
    installAll();
    atStep(2);
    EXPECT_EQ(wizard->getCurrentStepCommand(), 2);
    EXPECT_EQ(wizard->getCurrentStepCommandTool(), step(2));
    EXPECT_FALSE(wizard->commandNeedChangeDefinition());
    EXPECT_FALSE(wizard->isNextStepCompleted());
    step(5)->completed = true;
    EXPECT_TRUE(wizard->commandNeedChangeDefinition());
    step(3)->completed = true;
    EXPECT_TRUE(wizard->isNextStepCompleted());
    EXPECT_FALSE(wizard->isLastStepDefined());
    step(6)->completed = true;  // "defined" reads the completed state
    EXPECT_TRUE(wizard->isLastStepDefined());

    // At the last step the next step is the current one.
    wizard->setCurrentStep(6);
    step(6)->completed = false;
    EXPECT_FALSE(wizard->isNextStepCompleted());
    step(6)->completed = true;
    EXPECT_TRUE(wizard->isNextStepCompleted());

    wizard->reInitCommandUI(4);
    wizard->reInitCommandUI(-1);
    wizard->reInitCommandUI(Wizard::CommandCount);
    wizard->updateCommandPreferenceChanges(6);
    EXPECT_EQ(log, (QStringList{"4:reInitUI", "6:updatePreferenceChanges"}));

    wizard->setEnabled(true);
    EXPECT_TRUE(wizard->isEnabled());
    wizard->enableNext(false);
    EXPECT_FALSE(wizard->isEnabled());
}

// ---- schemes set on a loaded project ----

TEST_F(WizardSteps, SettingASchemeResumesAfterTheLeadingCompletedSteps)
{
    installAll();
    struct Case {
        int completedLeading;  // steps 0 .. n-1 completed
        QList<int> defined;    // further steps that report defined
        int expected;
    };
    const Case cases[] = {
        {0, {}, 0},          // nothing completed
        {0, {1}, 1},         // step 1 defined: one further
        {4, {}, 3},          // steps 0-3 completed
        {4, {4}, 4},         // ... and step 4 defined
        {6, {6}, 5},         // the step after is the last one: not taken
        {7, {}, 6},          // all completed: the last step
        {3, {4}, 2},         // step 3 is not defined: a gap stops the run
    };
    for (const Case& c : cases) {
        wizard->reset();
        for (Probe* p : probes) {
            p->completed = false;
            p->defined = false;
        }
        for (int s = 0; s < c.completedLeading; ++s) probes[kScheme0.at(s)]->completed = true;
        for (int s : c.defined) probes[kScheme0.at(s)]->defined = true;
        log.clear();
        wizard->setWizardScheme(0);
        EXPECT_EQ(wizard->getCurrentStep(), c.expected) << c.completedLeading;
        // Step 0 is left, no autosave, the resumed step is started.
        EXPECT_EQ(log, (QStringList{"0:leave", hook(c.expected, "initialize")})) << c.completedLeading;
        EXPECT_EQ(checkedButton(), c.expected);
        wizard->leaveCurrentStep();
    }
    EXPECT_EQ(ui->swWorkArea->currentIndex(), 0);
}

// A project saved inside a step opens in that step again, when every step
// before it is complete (the step resumed is not before it); a step beyond the
// one reached, the scheme choice or a command the scheme does not list is not
// taken, and the step is heard for one opening only.
TEST_F(WizardSteps, AProjectSavedInsideAnEarlierStepOpensThere)
{
    installAll();
    const struct {
        const char* what;
        int openStep;  // index into the scheme's steps (its command is handed over), -1: a command it lacks
        int expected;
    } cases[] = {
        {"an earlier step", 2, 2},
        {"the step reached", 3, 3},
        {"beyond the step reached", 5, 3},
        {"the scheme choice", 0, 3},
        {"a command of no step of the scheme", -1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        wizard->reset();
        for (Probe* p : probes) {
            p->completed = false;
            p->defined = false;
        }
        for (int s = 0; s < 4; ++s) probes[kScheme0.at(s)]->completed = true;
        wizard->setOpenStepOnLoad(c.openStep >= 0 ? kScheme0.at(c.openStep) : 999);
        wizard->setWizardScheme(0);
        EXPECT_EQ(wizard->getCurrentStep(), c.expected);
        wizard->leaveCurrentStep();
        // Heard once: the next scheme set resumes as usual.
        wizard->reset();
        wizard->setWizardScheme(0);
        EXPECT_EQ(wizard->getCurrentStep(), 3);
        wizard->leaveCurrentStep();
    }
}

TEST_F(WizardSteps, SettingASchemeShowsTheProjectWarnings)
{
    installAll();
    wizard->processPrefs().DisabledSecurityChecks = true;
    wizard->processPrefs().DisabledUndercuts = false;
    wizard->setWizardScheme(35);
    QStringList tips;
    for (QLabel* label : scene->getHelpOnScene()->findChildren<QLabel*>())
        if (!label->toolTip().isEmpty()) tips.append(label->toolTip());
    EXPECT_EQ(tips, QStringList{"Security checks disabled!"});
}

TEST_F(WizardSteps, AnUnknownSchemeDiscardsTheDocument)
{
    installAll();
    atStep(2);
    int discards = 0;
    QObject::connect(wizard.get(), &Wizard::discard_document, [&discards]() { ++discards; });
    for (int id : {-2, 65, 1000}) {
        wizard->setWizardScheme(id);
        wizard->setWizardSchemeSilently(id);
    }
    // No scheme is a scheme only a loaded document may bring.
    wizard->setWizardSchemeSilently(-1);
    EXPECT_EQ(discards, 7);
    EXPECT_EQ(ui->swWorkArea->currentIndex(), 1);
    EXPECT_EQ(wizard->getWizardScheme(), 0);
    EXPECT_EQ(wizard->getCurrentStep(), 2);
    EXPECT_EQ(buttons().size(), 7);
    EXPECT_TRUE(log.isEmpty());
}

// A document saved before its workflow was chosen is no unknown scheme: it
// leaves the running step and opens on the scheme choice, keeping the document.
TEST_F(WizardSteps, ALoadedDocumentWithoutSchemeOpensOnTheChoice)
{
    installAll();
    atStep(2);
    int discards = 0;
    QObject::connect(wizard.get(), &Wizard::discard_document, [&discards]() { ++discards; });
    const QString leftStep = hook(2, "leave");
    wizard->setWizardScheme(-1);
    EXPECT_EQ(discards, 0);
    EXPECT_EQ(wizard->getWizardScheme(), -1);
    EXPECT_EQ(wizard->getSteps(), QList<int>{0});
    EXPECT_EQ(wizard->getCurrentStep(), 0);
    EXPECT_EQ(buttons().size(), 1);
    EXPECT_EQ(checkedButton(), 0);
    EXPECT_FALSE(ui->tbNext->isEnabled());
    EXPECT_FALSE(ui->tbPrev->isEnabled());
    EXPECT_EQ(log, QStringList({leftStep, "0:initialize"}));
}

TEST_F(WizardSteps, ALoadedSchemeWithFewerStepsLeavesTheRunningCommand)
{
    installAll();
    atStep(5);
    wizard->startCurrentStep();
    Probe* running = step(5);
    ASSERT_TRUE(running->isStarted());
    log.clear();
    wizard->setWizardScheme(35);  // three steps: index 5 does not exist there
    EXPECT_FALSE(running->isStarted());
    EXPECT_EQ(log.first(), QStringLiteral("%1:leave").arg(running->id));
    EXPECT_EQ(wizard->getSteps(), (QList<int>{0, 1, 15}));
    EXPECT_GE(wizard->getCurrentStep(), 0);
    EXPECT_LT(wizard->getCurrentStep(), 3);
}

TEST_F(WizardSteps, ASilentSchemeChangeBeyondTheCurrentStepDoesNotFail)
{
    // Callers change the scheme silently only at step 0 or between lists of the
    // same length; a current step beyond the new list must still be harmless.
    installAll();
    atStep(5);
    wizard->setWizardSchemeSilently(35);
    EXPECT_EQ(wizard->getCurrentStep(), 5);
    EXPECT_EQ(wizard->getCurrentStepCommand(), -1);
    EXPECT_EQ(wizard->getCurrentStepCommandTool(), nullptr);
    EXPECT_FALSE(ui->tbNext->isEnabled());
    EXPECT_EQ(checkedButton(), -1);
    wizard->onNext();
    wizard->leaveCurrentStep();
    wizard->startCurrentStep();
    wizard->onCommandHaveChangedDefintion();
    EXPECT_FALSE(wizard->isNextStepCompleted());
    EXPECT_TRUE(log.isEmpty()) << log.join(' ').toStdString();
}

TEST_F(WizardSteps, ResetReturnsToTheSchemeChoice)
{
    installAll();
    atStep(3);
    wizard->setPyrelleOrderID("77");
    wizard->setPyrelleOrderPrice(120.5f);
    wizard->reset();
    EXPECT_EQ(wizard->getWizardScheme(), -1);
    EXPECT_EQ(wizard->getSteps(), QList<int>{0});
    EXPECT_EQ(wizard->getCurrentStep(), 0);
    EXPECT_EQ(buttons().size(), 1);
    EXPECT_EQ(ui->wizardframeVariableHL->count(), 0);
    EXPECT_EQ(log, QStringList{"0:initialize"});  // reset leaves nothing itself
    EXPECT_TRUE(wizard->getPyrelleOrderID().isEmpty());
    EXPECT_EQ(wizard->getPyrelleOrderPrice(), 120.5f);
    EXPECT_EQ(wizard->getProgress(), 0.0f);
}

// ---- commands and their lifetime ----

TEST_F(WizardSteps, InstalledCommandsAreOwnedAndReplaced)
{
    QPointer<Probe> first = install(3);
    QPointer<Probe> second = install(3);
    EXPECT_TRUE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(wizard->getCommand(3), second.data());
    wizard->installStepCommand(-1, nullptr);
    wizard->installStepCommand(Wizard::CommandCount, nullptr);
    wizard->installStepCommand(3, nullptr);  // the step becomes unavailable
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(wizard->getCommand(3), nullptr);

    QPointer<Probe> kept = install(4);
    QPointer<QToolButton> fixed = buttons().at(0);
    wizard.reset();
    EXPECT_TRUE(kept.isNull());
    EXPECT_TRUE(fixed.isNull());
}

// ---- the wizard of the main window ----

TEST(WizardInWindow, NavigationAutosavesThroughTheWindowAndProgressReachesTheDial)
{
    meshkernel::Mesh::set_verbose(false);
    auto window = std::make_unique<MainWindow>(OS_application::preferences());
    Wizard* wizard = window->getWizard();
    ASSERT_NE(wizard, nullptr);
    Ui_MainWindow* ui = window->getUI();
    EXPECT_EQ(wizard->getStepButtons().size(), 1);
    EXPECT_FALSE(ui->tbNext->isEnabled());

    QStringList log;
    int saves = 0;
    wizard->setAutoSaveObserver([&saves]() { ++saves; });
    for (int id = 0; id < Wizard::CommandCount; ++id) wizard->installStepCommand(id, new Probe(id, &log));
    wizard->setWizardSchemeSilently(35);
    auto* first = static_cast<Probe*>(wizard->getCommand(0));
    first->completed = true;
    first->defined = true;
    wizard->onUpdateWizardUI();
    EXPECT_TRUE(ui->tbNext->isEnabled());
    ui->tbNext->click();
    EXPECT_EQ(wizard->getCurrentStep(), 1);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(wizard->getProgress(), 50.0f);

    // The review buttons open the review e-mail, approving or asking for changes.
    QTextBrowser receiver;
    QDesktopServices::setUrlHandler("mailto", &receiver, "setSource");
    window->setCurrentFileUserMail("lab@example.com");
    ui->tbApprove->click();
    EXPECT_EQ(receiver.source(), menudialogs::reviewMailUrl("lab@example.com", QString(), QString(), true));
    ui->tbRefuse->click();
    EXPECT_EQ(receiver.source(), menudialogs::reviewMailUrl("lab@example.com", QString(), QString(), false));
    QDesktopServices::unsetUrlHandler("mailto");
    window.reset();
}

// A step command that notes whether the document was still there when it was left.
class LeaveProbe : public Probe {
public:
    LeaveProbe(int id, QStringList* log, CustomOpenGLScene* scene) : Probe(id, log), scene(scene) {}
    void leave() override
    {
        if (isStarted()) documentAtLeave = scene->haveObjects(false);
        Probe::leave();
    }
    CustomOpenGLScene* scene;
    bool documentAtLeave = false;
};

// However the document goes (a new one, a load discarded, an unsupported one
// cleaned away), the running design step is left first, once, while its
// document is still there, and the wizard ends on the scheme choice.
TEST(WizardInWindow, ClearingTheDocumentLeavesTheRunningStepFirst)
{
    meshkernel::Mesh::set_verbose(false);
    modal::setMessageBoxAnswerer([](QMessageBox&) { return int(QMessageBox::Ok); });
    struct Case {
        const char* what;
        std::function<void(MainWindow&)> clear;
    };
    const std::vector<Case> cases = {
        {"new document", [](MainWindow& w) { w.openNewScene(true); }},
        {"discarded load", [](MainWindow& w) { w.onDiscardLoading(); }},
        {"unsupported document", [](MainWindow& w) { w.cleanUnsupportedDocument(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto window = std::make_unique<MainWindow>(OS_application::preferences());
        Wizard* wizard = window->getWizard();
        CustomOpenGLScene* scene = window->getScene();
        QStringList log;
        for (int id = 0; id < Wizard::CommandCount; ++id)
            wizard->installStepCommand(id, new LeaveProbe(id, &log, scene));
        wizard->setWizardSchemeSilently(35);
        auto* first = static_cast<Probe*>(wizard->getCommand(0));
        first->completed = true;
        first->defined = true;
        wizard->onUpdateWizardUI();
        window->getUI()->tbNext->click();
        ASSERT_EQ(wizard->getCurrentStep(), 1);
        auto* running = static_cast<LeaveProbe*>(wizard->getCurrentStepCommandTool());
        ASSERT_TRUE(running->isStarted());
        scene->setObject(testmesh::cube(), QStringLiteral("upperArch"));
        ASSERT_TRUE(scene->haveObjects(false));
        log.clear();

        c.clear(*window);
        EXPECT_FALSE(running->isStarted());
        EXPECT_TRUE(running->documentAtLeave);
        EXPECT_EQ(log.count(QStringLiteral("%1:leave").arg(running->id)), 1) << log.join(' ').toStdString();
        EXPECT_FALSE(scene->haveObjects(false));
        EXPECT_EQ(wizard->getCurrentStep(), 0);
        window.reset();
    }
    modal::setMessageBoxAnswerer(nullptr);
}

}  // namespace
