// Main window: construction, the services it hands to the commands, destruction.
#include "mainwindow.h"


#include <QApplication>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFutureWatcher>
#include <QIcon>
#include <QMenuBar>
#include <QMovie>
#include <QPalette>
#include <QPixmap>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>

#include "menu/cmdeditor.h"
#include "customgraphicsview.h"
#include "jobteardown.h"
#include "Mesh.h"
#include "customopenglscene.h"
#include "preferences.h"
#include "modalseam.h"
#include "qsimpleupdater.h"
#include "spacemousecontroller.h"
#include "spacemousedialog.h"
#include "Tools3D.h"
#include "TreeViewFrame.h"
#include "undoredoObject3D.h"

#include "command.h"
#include "stepcommands.h"
#include "workerdatadef.h"
#include "menu/cmdexportmodel.h"
#include "ui_mainwindow.h"
#include "wizard.h"

// Builds the main window and keeps the objects its commands share: the scene, tools, undo stack,
// wizard, SpaceMouse reader and auto-save timer. The constructor goes in a fixed order: widgets
// first, then setConnections, which fetches the scene, then the wizard and the SpaceMouse reader,
// whose signal links need both, and last the wizard's current step. The small methods after it
// hand requests to the wizard or to a held command. The destructor releases these objects in
// dependency order, while the widgets still exist. The event filter here withholds wheel events
// from the boxes it is installed on.
bool filterMouseWheel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        // Returning true keeps the event from the spin box; leaving it ignored lets Qt offer it to
        // the parent widget, so a surrounding scroll area can still scroll.
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

namespace {

void styleNavigationButton(IconPushButton* button, IconPushButton::IconPosition position, const QString& stem)
{
    if (!button) return;
    const QString base = QStringLiteral(":/svg/Resources/svg/") + stem;
    button->setIconPosition(position);
    button->setIconSize(QSize(30, 30));
    button->setIconSpacing(8);
    button->setNormalIcon(base + QStringLiteral("_normal.svg"));
    button->setHoverIcon(base + QStringLiteral("_over.svg"));
    button->setPressedIcon(base + QStringLiteral("_over.svg"));
    button->setDisabledIcon(base + QStringLiteral("_disabled.svg"));
    button->setStyleSheet(QStringLiteral(
        "IconPushButton { font-size: 16pt; background-color: transparent; color : white; } "
        "IconPushButton:disabled { color: rgb(84, 176, 223) } IconPushButton:hover { font-weight: bold; }"));
}

}  // namespace

// Everything that uses `scene` has to come after setConnections, which sets it. The `preferences`
// pointer may be null; the code here that reads it checks first.
MainWindow::MainWindow(Preferences* preferences, QWidget* parent) : QMainWindow(parent)
{
    ui = new Ui_MainWindow;
    prefs = preferences;
    // Inactive until setConnections binds it to the scene.
    undoRedo = new UndoRedoObject3DStack;

    ui->setupUi(this);
    ui->frameFeedBack->hide();

    styleNavigationButton(ui->tbNext, IconPushButton::IconRight, QStringLiteral("Next"));
    styleNavigationButton(ui->tbPrev, IconPushButton::IconLeft, QStringLiteral("Prev"));

    // Tooth toggles: A buttons show a check box, B buttons an accept mark.
    QIcon toothA;
    toothA.addFile(QStringLiteral(":/icons/Resources/Icons/unchecked.png"), QSize(), QIcon::Normal, QIcon::Off);
    toothA.addFile(QStringLiteral(":/icons/Resources/Icons/checked.png"), QSize(), QIcon::Normal, QIcon::On);
    toothA.addFile(QStringLiteral(":/icons/Resources/Icons/unchecked_disabled.png"), QSize(), QIcon::Disabled,
                   QIcon::Off);
    toothA.addFile(QStringLiteral(":/icons/Resources/Icons/checked_disabled.png"), QSize(), QIcon::Disabled,
                   QIcon::On);
    QIcon toothB;
    toothB.addFile(QStringLiteral(":/icons/Resources/Icons/accepted1_normal.png"), QSize(), QIcon::Normal,
                   QIcon::Off);
    toothB.addFile(QStringLiteral(":/icons/Resources/Icons/accept_pressed.png"), QSize(), QIcon::Normal, QIcon::On);
    // The button number is quadrant times ten plus tooth, so quadrant 3, tooth 6 looks up
    // tbToothA36 and tbToothB36. The numbers run 11 to 18, 21 to 28, 31 to 38 and 41 to 48; a
    // button the form lacks is skipped.
    for (int quadrant = 1; quadrant <= 4; ++quadrant) {
        for (int tooth = 1; tooth <= 8; ++tooth) {
            const QString number = QString::number(quadrant * 10 + tooth);
            if (auto* a = findChild<QToolButton*>(QStringLiteral("tbToothA") + number)) a->setIcon(toothA);
            if (auto* b = findChild<QToolButton*>(QStringLiteral("tbToothB") + number)) b->setIcon(toothB);
        }
    }

    // Busy animation (started by the busy page).
    ui->lbWaitAnimation->setScaledContents(true);
    // The movie has no parent and the label does not take ownership of it, so the destructor
    // deletes it.
    waitMovie = new QMovie(QStringLiteral(":/icons/Resources/Icons/wait.gif"));
    waitMovie->setScaledSize(QSize(75, 75));
    waitMovie->setCacheMode(QMovie::CacheAll);
    ui->lbWaitAnimation->setMovie(waitMovie);

    // Step progress ring.
    QRoundProgressBar* ring = ui->qrpProgress;
    ring->setValue(0);
    ring->setDecimals(0);
    ring->setBarStyle(QRoundProgressBar::StyleLine);
    ring->setOutlinePenWidth(6.0);
    ring->setDataPenWidth(10.0);
    // A copy is edited and set back at the end; changes to it have no effect on the ring before
    // that setPalette call.
    QPalette palette = ring->palette();
    const QColor blue(84, 176, 223);
    // Window and Base are alike in all three groups; Text and Highlight follow one by one because
    // the disabled state differs: blue text and an invisible highlight instead of white.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, Qt::transparent);
        palette.setColor(group, QPalette::Base, blue);
    }
    palette.setColor(QPalette::Active, QPalette::Text, Qt::white);
    palette.setColor(QPalette::Inactive, QPalette::Text, Qt::white);
    palette.setColor(QPalette::Disabled, QPalette::Text, blue);
    palette.setColor(QPalette::Active, QPalette::Highlight, Qt::white);
    palette.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, Qt::transparent);
    ring->setPalette(palette);

    ui->pageWorkFlow->setStyleSheet(QStringLiteral(
        "QLabel {font: 14pt;}\n"
        "QLabel#lbTitle0,QLabel#lbTitle1,QLabel#lbTitle2,QLabel#lbTitle3,QLabel#lbTitle4,QLabel#lbTitle5,"
        "QLabel#lbTitle6 {font: 24pt;}\n"
        "QCheckBox {font: 14pt; spacing: 5px;}\n"
        "QCheckBox::indicator {width: 20px; height: 20px;}\n"));
    ui->pbWorkFlows->setStyleSheet(QStringLiteral("min-height: 3em; font: 14pt;"));
    ui->tbCurrentWorkFlow->setStyleSheet(QStringLiteral("QToolButton {font: 16pt;}"));

    // Logo at the screen's pixel ratio, at most 150 x 77.
    QPixmap logo(QStringLiteral(":/Images/Resources/Images/Quarnel.png"));
    if (!logo.isNull()) {
        const qreal ratio = qApp->devicePixelRatio();
        // The limit is in device pixels, so at ratio 2 it is 300 x 154. A 600 x 200 logo is then
        // scaled to 300 x 100 and shown as 150 x 50 once the ratio is set on it. Smaller logos are
        // not enlarged.
        const QSize largest = QSize(150, 77) * ratio;
        if (logo.width() > largest.width() || logo.height() > largest.height())
            logo = logo.scaled(largest, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        logo.setDevicePixelRatio(ratio);
    }
    ui->lbLogo->setPixmap(logo);

    QFont waitFont = QApplication::font();
    // pointSize() is -1 for a font defined in pixels; such a font is used unchanged. Otherwise the
    // point number plus 4 becomes the pixel size, 12 pt giving 16 px.
    if (waitFont.pointSize() > 0) waitFont.setPixelSize(waitFont.pointSize() + 4);
    ui->labelWait->setFont(waitFont);

    setConnections();

    wizard = new Wizard(this);
    wizard->initialize();

    // The SpaceMouse reader: created always, activated only when the user wants it.
    spaceMouse = new SpaceMouseController(scene);
    if (prefs) {
        // The stored parameters are handed over before start(), so the reader begins with the
        // user's settings.
        spaceMouse->setParameters(prefs->getSpaceMouseData());
        if (prefs->useSpaceMouse()) spaceMouse->start();
    }

    connect(scene, &CustomOpenGLScene::showSpaceMouseDialog, this, &MainWindow::openSpaceMouseDialog);
    // The wizard must already exist here, since these connections take its pointer.
    connect(scene, &CustomOpenGLScene::goPrevious, wizard, &Wizard::onPrevButton);
    connect(scene, &CustomOpenGLScene::goNext, wizard, &Wizard::onNextButton);

    prepareMenu();

    lastPath = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    updateDocumentState(QString(), true);
    setAcceptDrops(true);
    initAutoSaver();

    ui->stackedWidgetCommandUI->setCurrentIndex(1);
    update();

    // Spin boxes of decimals ignore the wheel; integer ones keep it.
    // Each filter belongs to its spin box, so it goes with it.
    for (QDoubleSpinBox* box : findChildren<QDoubleSpinBox*>()) box->installEventFilter(new filterMouseWheel(box));

    // Started only after the scene links, menu and command page are in place, as the step runs in
    // the finished window.
    wizard->startCurrentStep();

    QSimpleUpdater* updater = QSimpleUpdater::getInstance();
    connect(updater, &QSimpleUpdater::checkingFinished, this, &MainWindow::UpdaterCompleted);
    connect(updater, &QSimpleUpdater::started_update, this, &MainWindow::UpdateStarted);

    parkedDocument.clear();
    parkDocuments = false;
}

// Background work is waited for first, then commands, wizard and tools go, and the undo stack
// last. Deleting a null pointer does nothing, so only the objects that need a stop or kill call
// are checked.
MainWindow::~MainWindow()
{
    // A start-up model still being read: wait for it and drop its mesh.
    dropJob(startupWatcher, this, [](WorkerDataDef* record) {
        // The mesh goes first because it is reached through the record.
        delete record->mesh;
        delete record;
    });
    startupWatcher = nullptr;

    if (waitMovie) waitMovie->stop();

    // The model editor and the structure sculpting are held outside `commands`.
    delete editorCommand;
    editorCommand = nullptr;
    delete localChangesCommand;
    localChangesCommand = nullptr;
    for (Command* command : commands) delete command;
    commands.clear();

    delete wizard;
    wizard = nullptr;
    // This frees only the structure of widget pointers. The widgets are children of the window and
    // live until the base class destructor, but `ui` can't be used to reach them from here on.
    delete ui;
    ui = nullptr;
    // The tools were given the undo stack when created, so they are deleted before it.
    delete tools;
    tools = nullptr;
    delete waitMovie;
    waitMovie = nullptr;

    if (spaceMouse) {
        spaceMouse->kill();
        delete spaceMouse;
        spaceMouse = nullptr;
    }

    if (autoSaveTimer) {
        autoSaveTimer->stop();
        delete autoSaveTimer;
        autoSaveTimer = nullptr;
    }

    // Before the widget tree (and the scene with it) goes: the entries release
    // their references while the scene still lists its objects.
    delete undoRedo;
    undoRedo = nullptr;
}

// Called once from the constructor, after setupUi and before the wizard is created. The tools
// receive the undo stack before it is bound to the scene.
void MainWindow::setConnections()
{
    scene = ui->OGLWidget->getOpenGLScene();
    tools = new Tools3D(scene, undoRedo);
    undoRedo->connectScene(scene);  // the stack becomes active
    overlayUI = scene->getOverlayUI();
    // Documents dropped on the view open here.
    connect(ui->OGLWidget, &CustomGraphicsView::dropped, this, &MainWindow::dropEvent);
    // The scene tree panel's measuring and annotation buttons switch pages here;
    // its supports slider asks whether the frame step (command 4) is current.
    if (TreeViewFrame* panel = scene->getTreeViewUI()) {
        connect(panel, &TreeViewFrame::measuresPageToggled, this, &MainWindow::toggleMeasuresPage);
        connect(panel, &TreeViewFrame::annotationsPageToggled, this, &MainWindow::toggleAnnotationsPage);
        // The wizard does not exist yet at this point, so the test looks it up at each call and
        // answers false while there is none.
        panel->setFrameStepTest([this] { return wizard && wizard->getCurrentStepCommand() == 4; });
    }
    // The scene follows the user's mouse scheme.
    if (prefs) {
        const auto pushMouseScheme = [this] {
            scene->setMouseScheme({prefs->use3ButtonsMouse(), prefs->isALTasMDC()});
        };
        // Pushed once by hand, because displayChanged reports only later changes. The lambda reads
        // the preferences anew each time.
        pushMouseScheme();
        connect(prefs, &Preferences::displayChanged, this, pushMouseScheme);
    }
}

void MainWindow::setMenuEnabled(bool enabled)
{
    if (mainMenuBar) mainMenuBar->setEnabled(enabled);
}

void MainWindow::switchToOpenGLArea()
{
    ui->swWorkArea->setCurrentIndex(0);
}

bool MainWindow::startRefineCommand(float value, bool flag)
{
    return stepcommands::sculptStructure(localChangesCommand, value, flag);
}

// Without an object or an editor command the request is dropped silently. `page` is cast to
// CommandUIPage unchecked, so callers must pass a valid page value.
void MainWindow::startEditorCommand(Object3D* object, int kind, int page)
{
    if (!object || !editorCommand) return;
    editorCommand->direct_execution(object, kind, CommandUIPage(page));
}

void MainWindow::startBondingEditor()
{
    // The bracket step of the wizard, run from the annotations.
    if (wizard) stepcommands::openBondingEditor(wizard->getCommand(17));
}

void MainWindow::saveBondingDocument()
{
    if (saveCommand) saveCommand->runCommand();
}

// The flag is ignored: either value resets the wizard's command UI with argument 0.
void MainWindow::forceNewDocument(bool)
{
    wizard->reInitCommandUI(0);
}

void MainWindow::showDemoMessage() {}

// modal::exec keeps handling events, so the scene can ask for the dialog again while it is open.
// The member pointer is the guard: it is set before exec and cleared after the delete, which lets
// the next request through.
void MainWindow::openSpaceMouseDialog()
{
    // A device button pressed while the dialog runs must not open a second one.
    if (spaceMouseDialog || !spaceMouse) return;
    spaceMouseDialog = new SpaceMouseDialog(spaceMouse, prefs, this);
    modal::exec(*spaceMouseDialog);
    delete spaceMouseDialog;
    spaceMouseDialog = nullptr;
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
}

void MainWindow::dragLeaveEvent(QDragLeaveEvent*) {}
