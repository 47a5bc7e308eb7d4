// The step machine of the design document and the step bar of the main window.
#include "wizard.h"

#include <QIcon>
#include <QLayout>
#include <QSignalBlocker>
#include <QSignalMapper>
#include <QStackedWidget>
#include <QToolButton>
#include <QtGlobal>

#include "HelpOnScene.h"
#include "TreeViewFrame.h"
#include "command.h"
#include "customopenglscene.h"
#include "mainwindow.h"
#include "note.h"
#include "ui_mainwindow.h"

// ---- creation and wiring ----

Wizard::Wizard(MainWindow* mainWindow) : QObject(nullptr), m_mainWindow(mainWindow)
{
    if (m_mainWindow) m_ui = m_mainWindow->getUI();
    if (m_ui) m_barFrame = m_ui->wizardframe;
    cleanWizardBar();
    resetPrefs(false);
}

Wizard::Wizard(Ui_MainWindow* ui, CustomOpenGLScene* scene) : QObject(nullptr), m_ui(ui), m_scene(scene)
{
    if (m_ui) m_barFrame = m_ui->wizardframe;
    cleanWizardBar();
    resetPrefs(false);
}

Wizard::~Wizard()
{
    // The form may already be gone when the window was destroyed first.
    const bool formAlive = m_ui && !m_barFrame.isNull();
    if (formAlive) {
        cleanWizardBar();
        if (m_ui->tbNext) disconnect(m_ui->tbNext, nullptr, this, nullptr);
        if (m_ui->tbPrev) disconnect(m_ui->tbPrev, nullptr, this, nullptr);
        // The fixed button of step 0 was made by this wizard as well.
        for (QToolButton* button : std::as_const(m_stepButtons)) delete button;
    }
    m_stepButtons.clear();
    for (Command* command : std::as_const(m_commands)) {
        if (!command) continue;
        disconnectCommand(command);
        delete command;
    }
    m_commands.clear();
    delete m_stepMapper;
    m_stepMapper = nullptr;
    // The notes are ours; their scene parts belong to the scene, which the window
    // empties on its own at shut-down.
    qDeleteAll(m_notes);
    m_notes.clear();
}

void Wizard::initialize()
{
    if (m_stepMapper) return;  // initialised once

    // Commands without a class stay null: their steps cannot be entered.
    for (CommandID id = 0; id < CommandCount; ++id) connectCommand(createStepCommand(id, m_mainWindow));

    if (m_ui) {
        if (m_ui->tbNext) connect(m_ui->tbNext, &QAbstractButton::clicked, this, &Wizard::onNext);
        if (m_ui->tbPrev) connect(m_ui->tbPrev, &QAbstractButton::clicked, this, &Wizard::onPrev);
        if (m_ui->tbApprove) connect(m_ui->tbApprove, &QAbstractButton::clicked, this, &Wizard::onApprove);
        if (m_ui->tbRefuse) connect(m_ui->tbRefuse, &QAbstractButton::clicked, this, &Wizard::onRefuse);
    }

    m_stepMapper = new QSignalMapper(this);
    connect(m_stepMapper, &QSignalMapper::mappedInt, this, &Wizard::onChangeStep);

    m_stepButtons.append(addWizardButton(tr("Workflow definition\n&& models import"), 1, true));

    m_workType = -1;
    m_steps = {0};
    m_currentStep = 0;
    onUpdateBar();
    onUpdateProgress();
    onUpdateNextPrev();
}

void Wizard::wireCommand(Command* command)
{
    if (!command) return;
    connect(command, &Command::definitionAdded, this, &Wizard::onCommandHaveAddedDefintion);
    connect(command, &Command::definitionChanged, this, &Wizard::onCommandHaveChangedDefintion);
    connect(command, &Command::completedPostProcessing, this, &Wizard::onNext);
}

void Wizard::connectCommand(Command* command)
{
    wireCommand(command);
    // Appended even when null, so that the index stays the CommandID.
    m_commands.append(command);
}

void Wizard::disconnectCommand(Command* command)
{
    if (!command) return;
    disconnect(command, &Command::definitionAdded, this, &Wizard::onCommandHaveAddedDefintion);
    disconnect(command, &Command::definitionChanged, this, &Wizard::onCommandHaveChangedDefintion);
    disconnect(command, &Command::completedPostProcessing, this, &Wizard::onNext);
}

QToolButton* Wizard::addWizardButton(QString const& title, int number, bool fixedPart)
{
    auto* button = new QToolButton();
    if (title.contains(QLatin1String("Pyrelle"))) {
        button->setStyleSheet(QStringLiteral("QToolButton { border: none; }"));
    } else {
        QIcon icon;
        icon.addFile(QStringLiteral(":/numbers/Resources/numbers/%1.png").arg(number), QSize(), QIcon::Normal,
                     QIcon::Off);
        icon.addFile(QStringLiteral(":/numbers/Resources/numbers/%1_disabled.png").arg(number), QSize(),
                     QIcon::Disabled, QIcon::Off);
        icon.addFile(QStringLiteral(":/numbers/Resources/numbers/%1_disabled.png").arg(number), QSize(),
                     QIcon::Active, QIcon::On);
        button->setIcon(icon);
        button->setIconSize(QSize(20, 24));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    button->setCheckable(true);
    button->setChecked(false);
    button->setText(title);
    button->setMinimumSize(116, 40);
    button->setMaximumHeight(55);

    if (m_ui) {
        QHBoxLayout* layout = fixedPart ? m_ui->wizardframeFixedHL : m_ui->wizardframeVariableHL;
        if (layout) layout->addWidget(button);
    }
    if (m_stepMapper) {
        connect(button, &QAbstractButton::clicked, m_stepMapper, qOverload<>(&QSignalMapper::map));
        m_stepMapper->setMapping(button, number);
    }
    return button;
}

void Wizard::cleanWizardBar()
{
    if (!m_ui || !m_ui->wizardframeVariableHL) return;
    QHBoxLayout* layout = m_ui->wizardframeVariableHL;
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            layout->removeWidget(widget);
            m_stepButtons.removeAll(static_cast<QToolButton*>(widget));
            delete widget;
        }
        delete item;
    }
}

QString Wizard::unavailableStepToolTip()
{
    return tr("This step is not available in this version of the program");
}

QString Wizard::unreachableStepToolTip()
{
    return tr("This step comes after a step that is not available in this version of the program");
}

// ---- scheme ----

void Wizard::fillScheme(int workType)
{
    cleanWizardBar();
    m_workType = workType;
    const QList<StepEntry> entries = schemeSteps(workType);
    QList<int> steps;
    steps.reserve(entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        steps.append(entries.at(i).command);
        if (i == 0) continue;  // step 0 is the fixed button
        m_stepButtons.append(addWizardButton(entries.at(i).title, i + 1, false));
    }
    if (steps.isEmpty()) steps = {0};  // not a scheme: only the choice step
    m_steps = steps;
}

void Wizard::setWizardScheme(int workType)
{
    // -1: a document saved before its workflow was chosen. It opens on the
    // scheme choice, like a new one; only other ids are not supported.
    const bool noScheme = workType == -1;
    if (!noScheme && !isSchemeId(workType)) {
        if (m_ui && m_ui->swWorkArea) m_ui->swWorkArea->setCurrentIndex(1);
        emit discard_document();
        return;
    }
    if (m_ui && m_ui->swWorkArea) m_ui->swWorkArea->setCurrentIndex(0);

    // The command to leave is the one running now, that is the current step of the
    // step list before the scheme changes it.
    Command* running = stepCommand(m_currentStep);
    if (noScheme) {
        cleanWizardBar();
        m_workType = -1;
        m_steps = {0};
    } else if (workType != m_workType) {
        fillScheme(workType);
    }
    if (running) running->leave();
    dumpScene();

    if (CustomOpenGLScene* sc = scene()) {
        if (HelpOnScene* help = sc->getHelpOnScene()) {
            help->setWarningSecurityChecks(m_processPrefs.DisabledSecurityChecks);
            help->setWarningUndercutsDisabled(m_processPrefs.DisabledUndercuts);
        }
    }

    m_currentStep = -1;
    navigateTo(-1);
    m_openStepOnLoad = -1;

    if (m_pyrelleUpdatePending) {
        m_pyrelleUpdatePending = false;
        emit notifyPyrelleUpdate();
    }
}

void Wizard::setWizardSchemeSilently(int workType)
{
    if (!isSchemeId(workType)) {
        emit discard_document();
        return;
    }
    if (workType == m_workType) return;
    fillScheme(workType);
    onUpdateBar();
    onUpdateProgress();
    onUpdateNextPrev();
}

void Wizard::reset()
{
    cleanWizardBar();
    cleanPyrelleData();
    m_workType = -1;
    m_steps = {0};
    m_currentStep = 0;
    onUpdateBar();
    onUpdateProgress();
    onUpdateNextPrev();
    if (Command* command = getCommand(0)) startStepCommand(command);
}

// ---- navigation ----

Command* Wizard::getCommand(CommandID id) const
{
    if (id < 0 || id >= m_commands.size()) return nullptr;
    return m_commands.at(id);
}

Command* Wizard::stepCommand(int step) const
{
    if (step < 0 || step >= m_steps.size()) return nullptr;
    return getCommand(m_steps.at(step));
}

bool Wizard::isStepAvailable(int step) const { return stepCommand(step) != nullptr; }

void Wizard::requestAutoSave()
{
    if (m_autoSaveObserver) m_autoSaveObserver();
    if (m_mainWindow) m_mainWindow->autoSaveDocument(false);
}

void Wizard::navigateTo(int step)
{
    if (m_currentStep == -1) {
        resume();
        return;
    }
    if (step == m_currentStep) {
        onUpdateBar();
        onUpdateProgress();
        onUpdateNextPrev();
        return;
    }
    // Only a step of the list whose command exists can be entered.
    if (!isStepAvailable(step)) return;

    const int from = m_currentStep;
    Command* current = stepCommand(from);
    if (step > from && current && !m_inPostProcessing && current->isDefined() && !current->isCompleted() &&
        current->hasPostProcessing()) {
        current->leave();
        m_inPostProcessing = true;
        const bool background = current->applyPostProcessing();
        m_inPostProcessing = false;
        // The command may have reported its completion before returning; the
        // wizard has then moved on already.
        if (m_currentStep != from) return;
        // The command's completedPostProcessing() moves the wizard on later.
        if (background) return;
    }

    if (current) current->leave();
    requestAutoSave();
    m_currentStep = step;
    onUpdateBar();
    onUpdateProgress();
    onUpdateNextPrev();
    if (Command* next = stepCommand(m_currentStep)) startStepCommand(next);
}

void Wizard::resume()
{
    // Objects a project does not store come back before the steps are judged.
    for (int i = 0; i < m_steps.size(); ++i)
        if (Command* command = stepCommand(i)) command->restoreDerivedEntities();
    m_currentStep = 0;
    for (int i = 0; i < m_steps.size(); ++i) {
        Command* command = stepCommand(i);
        if (!command || !command->isCompleted()) break;
        m_currentStep = i;
    }
    if (m_currentStep < m_steps.size() - 2) {
        Command* following = stepCommand(m_currentStep + 1);
        if (following && following->isDefined()) ++m_currentStep;
    }
    // A project saved inside an earlier step opens there again (the steps
    // before it are complete, or the step reached would not be beyond it).
    const int saved = m_openStepOnLoad >= 0 ? int(m_steps.indexOf(m_openStepOnLoad)) : -1;
    m_openStepOnLoad = -1;
    if (saved > 0 && saved < m_currentStep && isStepAvailable(saved)) m_currentStep = saved;
    onUpdateBar();
    onUpdateProgress();
    onUpdateNextPrev();
    if (Command* command = stepCommand(m_currentStep)) startStepCommand(command);
}

void Wizard::onNext()
{
    // A post-processing that ends after the wizard left its step (a new document,
    // another scheme) must not move the new workflow.
    if (auto* command = qobject_cast<Command*>(sender())) {
        if (command != stepCommand(m_currentStep)) return;
    }
    navigateTo(m_currentStep + 1);
}

void Wizard::skipToNext() { navigateTo(m_currentStep + 1); }

void Wizard::onPrev()
{
    if (m_currentStep > 0) navigateTo(m_currentStep - 1);
}

void Wizard::onNextButton()
{
    if (m_ui && m_ui->tbNext && m_ui->tbNext->isEnabled()) navigateTo(m_currentStep + 1);
}

void Wizard::onPrevButton()
{
    if (m_ui && m_ui->tbPrev && m_ui->tbPrev->isEnabled() && m_currentStep > 0) navigateTo(m_currentStep - 1);
}

void Wizard::onChangeStep(int number)
{
    navigateTo(number - 1);
    // A refused or postponed move leaves the clicked button toggled: show the
    // current step again.
    onUpdateBar();
}

void Wizard::startStepCommand(Command* command)
{
    command->initialize();
    // The bracket workflows name only their own layers in the tree panel: the
    // arches with their brackets and jigs, none of a framework's parts.
    if (!isIndirectBonding() && !isBracketTray()) return;
    CustomOpenGLScene* s = scene();
    TreeViewFrame* panel = s ? s->getTreeViewUI() : nullptr;
    if (!panel) return;
    for (TreeElement e : {EXPANDER, FRAMEWORK, TADS, FASTENERS, SUPPORTS, UPPER_DISCHARGES, UPPER_LEFT_BAR,
                          UPPER_RIGHT_BAR, LOWER_DISCHARGES, LOWER_LEFT_BAR, LOWER_RIGHT_BAR})
        panel->setElementVisibile(e, false);
}

void Wizard::startCurrentStep()
{
    if (Command* command = stepCommand(m_currentStep)) startStepCommand(command);
}

void Wizard::leaveCurrentStep()
{
    if (Command* command = stepCommand(m_currentStep)) command->leave();
    dumpScene();
}

void Wizard::dumpScene()
{
    if (CustomOpenGLScene* sc = scene()) sc->dumpScene(true, false, false, false);
}

// ---- step bar ----

void Wizard::updateBar() { onUpdateBar(); }

void Wizard::onUpdateWizardUI()
{
    onUpdateBar();
    onUpdateProgress();
    onUpdateNextPrev();
}

void Wizard::onUpdateBar()
{
    // The chain is computed on the buttons' own enabled flags: while the step bar
    // is disabled as a whole (a background job), isEnabled() is false for every
    // button and would lock the bar.
    bool previousEnabled = true;
    bool behindUnavailable = false;  // an earlier step cannot be done in this version
    for (int i = 0; i < m_stepButtons.size(); ++i) {
        QToolButton* button = m_stepButtons.at(i);
        if (!button) continue;
        const bool available = isStepAvailable(i);
        if (i >= 1) {
            Command* previous = stepCommand(i - 1);
            const bool enabled = previous && previous->isCompleted() && previousEnabled && available;
            button->setEnabled(enabled);
            previousEnabled = enabled;
        } else {
            previousEnabled = !button->testAttribute(Qt::WA_ForceDisabled);
        }
        // A disabled step says why: it is not built, or it waits for one that is not.
        button->setToolTip(!available ? unavailableStepToolTip()
                                      : (behindUnavailable ? unreachableStepToolTip() : QString()));
        if (!available) behindUnavailable = true;
        const QSignalBlocker blocker(button);
        button->setChecked(i == m_currentStep);
    }
}

void Wizard::onUpdateProgress()
{
    const int n = int(m_steps.size());
    int progress = 0;
    if (n >= 2) {
        int count = 0;
        for (int i = 1; i < m_stepButtons.size(); ++i) {
            Command* previous = stepCommand(i - 1);
            if (previous && previous->isCompleted()) ++count;
        }
        progress = 100 * count / (n - 1);
    }
    m_progress = float(progress);
    if (m_mainWindow) m_mainWindow->updateProgress(m_progress);
}

void Wizard::onUpdateNextPrev()
{
    if (!m_ui) return;
    const int n = int(m_steps.size());
    if (m_ui->tbPrev) m_ui->tbPrev->setEnabled(m_currentStep > 0 && isStepAvailable(m_currentStep - 1));
    if (m_ui->tbNext) {
        Command* current = stepCommand(m_currentStep);
        m_ui->tbNext->setEnabled(m_currentStep >= 0 && m_currentStep < n - 1 && current && current->isDefined() &&
                                 isStepAvailable(m_currentStep + 1));
    }
}

// ---- definition changes ----

void Wizard::onCommandHaveAddedDefintion()
{
    onUpdateNextPrev();
    onUpdateProgress();
    onUpdateBar();
}

void Wizard::onCommandHaveChangedDefintion()
{
    for (int i = qMax(0, m_currentStep + 1); i < m_steps.size(); ++i)
        if (Command* command = stepCommand(i)) command->cleanResults();
    onUpdateNextPrev();
    onUpdateProgress();
    onUpdateBar();
}

void Wizard::resetLastSteps(int count)
{
    const int n = int(m_steps.size());
    for (int i = qMax(m_currentStep + 1, n - count); i < n; ++i)
        if (Command* command = stepCommand(i)) command->cleanResults();
    onUpdateNextPrev();
    onUpdateProgress();
    onUpdateBar();
}

void Wizard::resetThisStep(CommandID id)
{
    if (Command* command = getCommand(id)) command->cleanResults();
    onUpdateNextPrev();
    onUpdateProgress();
    onUpdateBar();
}

// ---- queries ----

CommandID Wizard::getCurrentStepCommand() const
{
    if (m_currentStep < 0 || m_currentStep >= m_steps.size()) return -1;
    return m_steps.at(m_currentStep);
}

Command* Wizard::getCurrentStepCommandTool() const { return stepCommand(m_currentStep); }

bool Wizard::isNextStepCompleted() const
{
    const int step = m_currentStep + 1 < m_steps.size() ? m_currentStep + 1 : m_currentStep;
    Command* command = stepCommand(step);
    return command && command->isCompleted();
}

bool Wizard::isLastStepDefined() const
{
    Command* command = stepCommand(int(m_steps.size()) - 1);
    return command && command->isCompleted();
}

bool Wizard::commandNeedChangeDefinition() const
{
    for (int i = qMax(0, m_currentStep + 1); i < m_steps.size(); ++i) {
        Command* command = stepCommand(i);
        // Completed, or holding what the user drew or picked there.
        if (command && (command->isCompleted() || command->holdsUserDefinitions())) return true;
    }
    return false;
}

bool Wizard::isRunningCommand(CommandID id) const
{
    Command* command = getCommand(id);
    return command && command->isStarted();
}

void Wizard::updateCommandPreferenceChanges(CommandID id)
{
    if (Command* command = getCommand(id)) command->updatePreferenceChanges();
}

void Wizard::reInitCommandUI(int id)
{
    if (Command* command = getCommand(id)) command->reInitUI();
}

// ---- review buttons ----

void Wizard::onApprove()
{
    if (m_mainWindow) m_mainWindow->sendFeedBackByEmail(true);
}

void Wizard::onRefuse()
{
    if (m_mainWindow) m_mainWindow->sendFeedBackByEmail(false);
}

// ---- scene and test seam ----

CustomOpenGLScene* Wizard::scene() const
{
    if (m_mainWindow) return m_mainWindow->getScene();
    return m_scene;
}

void Wizard::installStepCommand(CommandID id, Command* command)
{
    if (id < 0 || id >= CommandCount) return;
    while (m_commands.size() < CommandCount) m_commands.append(nullptr);
    Command* old = m_commands.at(id);
    if (old == command) return;
    if (old) {
        disconnectCommand(old);
        delete old;
    }
    m_commands[id] = command;
    wireCommand(command);
    onUpdateBar();
    onUpdateProgress();
    onUpdateNextPrev();
}
