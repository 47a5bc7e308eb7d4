// The main window's feedback to the user: the busy page every background job
// shows, the animated step-progress ring, the end of an update check, the
// order-state notice, the expander-model picture, the switches to the
// annotations and measures pages, the review e-mail, the status labels and the
// style-sheet dumps for diagnostics.
#include "mainwindow.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMovie>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTextStream>
#include <QToolButton>

#include <easylogging++.h>

#include "Object3D.h"
#include "OverlayLogFrame.h"
#include "menu/cmdannotations.h"
#include "menu/cmdmeasures.h"
#include "customopenglscene.h"
#include "menudialogs.h"
#include "modalseam.h"
#include "os_application.h"
#include "preferences.h"
#include "qsimpleupdater.h"
#include "updater.h"
#include "ui_mainwindow.h"
#include "utils.h"
#include "websettings.h"
#include "wizard.h"

namespace {

// The command page that was showing when the busy page last replaced it.
int waiterSavedPage = 0;

// Object name of the running progress-ring animation (a child of the window).
const char* const kProgressAnimation = "qrpProgressAnimation";

// The expander pictures of the arms, bars and TADs pages.
const char* const kExpanderButtons[] = {"tbRPEIcon_Arms", "tbRPEIcon_Bars", "tbRPEIcon_TADS"};

// A long caption in two lines, broken at the space nearest its middle, so that
// the picture's button stays within its column.
QString inTwoLines(const QString& caption)
{
    if (caption.size() <= 14) return caption;
    int best = -1;
    for (int i = 0; i < caption.size(); ++i)
        if (caption[i] == QLatin1Char(' ') &&
            (best < 0 || std::abs(i - int(caption.size()) / 2) < std::abs(best - int(caption.size()) / 2)))
            best = i;
    if (best < 0) return caption;
    QString two = caption;
    two[best] = QLatin1Char('\n');
    return two;
}

QString widgetName(const QWidget* widget)
{
    return widget->objectName().isEmpty() ? QStringLiteral("Unnamed") : widget->objectName();
}

}  // namespace

void MainWindow::showWaiter(bool busy, const QString& text, bool switchPage, bool keepUI)
{
    if (!keepUI) {
        ui->frameNavigation->setVisible(!busy);
        ui->wizardframe->setEnabled(!busy);
        if (mainMenuBar) mainMenuBar->setEnabled(!busy);
    }
    if (busy) {
        if (switchPage) {
            // A second busy call while the busy page shows keeps the page to return
            // to: remembering the busy page itself would leave the user on it.
            const int current = ui->stackedWidgetCommandUI->currentIndex();
            if (current != Ui_MainFrame::PageWaiterIndex) waiterSavedPage = current;
            ui->stackedWidgetCommandUI->setCurrentIndex(Ui_MainFrame::PageWaiterIndex);
        }
        ui->labelWaitMessage->setText(text);
        if (waitMovie) waitMovie->start();
    } else {
        if (waitMovie) waitMovie->stop();
        ui->stackedWidgetCommandUI->setCurrentIndex(waiterSavedPage);
    }
}

void MainWindow::showWaiterNow(const QString& text)
{
    showWaiter(true, text, true, false);
    // Painted now; no user input is taken meanwhile, so nothing starts in between.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

MainWindow::BusyScope::BusyScope(MainWindow* w, const QString& text)
    : window(w && w->ui->stackedWidgetCommandUI->currentIndex() != Ui_MainFrame::PageWaiterIndex ? w : nullptr)
{
    if (window) window->showWaiterNow(text);
}

MainWindow::BusyScope::~BusyScope()
{
    if (window) window->showWaiter(false, QString(), true, false);
}

void MainWindow::updateProgress(float value)
{
    QRoundProgressBar* ring = ui->qrpProgress;
    if (!ring) return;
    // A newer value replaces an animation still running toward an older one.
    for (QPropertyAnimation* running :
         findChildren<QPropertyAnimation*>(QLatin1String(kProgressAnimation), Qt::FindDirectChildrenOnly)) {
        running->setObjectName(QString());
        running->stop();
    }
    if (ring->value() == double(value)) return;

    auto* animation = new QPropertyAnimation(ring, "value", this);
    animation->setObjectName(QLatin1String(kProgressAnimation));
    animation->setDuration(1000);
    animation->setEasingCurve(QEasingCurve::OutExpo);
    animation->setStartValue(ring->value());
    animation->setEndValue(double(value));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

bool MainWindow::canCheckUpdates() const { return !WebSettings::fromStore().feedUrl().isEmpty(); }

void MainWindow::checkUpdates(bool manual)
{
    // Without a feed host in the settings no check runs.
    const QString url = WebSettings::fromStore().feedUrl().toString();
    if (url.isEmpty()) return;
    QSimpleUpdater* updater = QSimpleUpdater::getInstance();
    updater->setModuleVersion(url, QLatin1String(kAppVersion));
    updater->setNotifyOnFinish(url, manual);
    updater->setNotifyMandatoryOnly(url, manual ? false : !(prefs && prefs->canIcheckUpdates()));
    updater->setNotifyOnUpdate(url, true);
    updater->setUseCustomAppcast(url, false);
    updater->setDownloaderEnabled(url, true);
    updater->checkForUpdates(url);
}

void MainWindow::UpdaterCompleted(const QString& url)
{
    // A check that read no feed is no check: the next start tries again. The
    // checker is the one of the configured address (a redirect changes the
    // address the signal carries, not the registry's key).
    Q_UNUSED(url);
    const QString feed = WebSettings::fromStore().feedUrl().toString();
    const QString failure = feed.isEmpty() ? QString() : QSimpleUpdater::getInstance()->getUpdater(feed)->lastError();
    if (!failure.isEmpty()) {
        LOG(INFO) << "Updates check failed: " << failure.toStdString();
    } else {
        LOG(INFO) << "Updates check completed.";
        if (prefs) prefs->setLastUpdateDateCheckToNow();
    }
    parkDocuments = false;
    if (!parkedDocument.isEmpty()) {
        const QString document = parkedDocument;
        parkedDocument.clear();
        importModel(document);
    }
}

void MainWindow::UpdateStarted() { parkedDocument.clear(); }

void MainWindow::onNotifyPyrelleUpdate()
{
    if (!wizard) return;
    QMessageBox box(this);
    const bool rejected =
        menudialogs::preparePyrelleNotice(box, wizard->getPyrelleData(), wizard->getPyrelleUpdateMessage());
    const int answer = modal::exec(box);
    if (rejected && answer == QMessageBox::Yes) {
        wizard->resetPyrelleCase();
        updateDocumentState(QString(), false);
        autoSaveDocument(true);
    }
}

void MainWindow::setExpanderModel(const QString& code)
{
    const bool distalizer = wizard && wizard->isDistalizer();
    const menudialogs::ExpanderPicture picture = menudialogs::expanderPicture(code, distalizer);
    QPixmap pixmap;
    if (!picture.picture.isEmpty() && pixmap.load(picture.picture))
        pixmap = pixmap.scaledToHeight(80, Qt::FastTransformation);
    // The buttons live on pages built with their steps; a page that is missing
    // is skipped.
    for (const char* name : kExpanderButtons) {
        if (auto* button = findChild<QToolButton*>(QLatin1String(name))) {
            button->setIcon(pixmap.isNull() ? QIcon() : QIcon(pixmap));
            button->setText(inTwoLines(picture.caption));
        }
    }
}

void MainWindow::switchToolPage(bool on)
{
    ui->wizardframe->setEnabled(!on);
    if (mainMenuBar) mainMenuBar->setEnabled(!on);
    if (on) {
        savedCommandPage = ui->stackedWidgetCommandUI->currentIndex();
        setRetainSizeWhenHidden(ui->frameNavigation);
    } else {
        ui->stackedWidgetCommandUI->setCurrentIndex(savedCommandPage);
        clearRetainSizeWhenHidden(ui->frameNavigation);
    }
    ui->frameNavigation->setVisible(!on);
}

void MainWindow::toggleAnnotationsPage(bool on)
{
    if (on && scene && scene->getOverlayUI()) savedCommandTip = scene->getOverlayUI()->getMessage();
    switchToolPage(on);
    // ---- annotations (cmdannotations.cpp) ----
    // The command shows and fills the page (on) or leaves it (off).
    if (annotationsCommand) annotationsCommand->direct_execution(on);
    // ---- end of annotations ----
    // The page the tool covered comes back with its tip.
    if (!on && scene) scene->showCommandTip(savedCommandTip);
}

void MainWindow::toggleMeasuresPage(bool on)
{
    if (on && scene && scene->getOverlayUI()) savedCommandTip = scene->getOverlayUI()->getMessage();
    switchToolPage(on);
    // ---- measures (cmdmeasures.cpp) ----
    if (measuresCommand) measuresCommand->direct_execution(on);
    // ---- end of measures ----
    if (!on && scene) scene->showCommandTip(savedCommandTip);
}

void MainWindow::sendFeedBackByEmail(bool approved)
{
    const QString project = QFileInfo(currentDocument).completeBaseName();
    // Without a registered mail client nothing happens.
    QDesktopServices::openUrl(
        menudialogs::reviewMailUrl(currentFileUserMail, currentFileUserName, project, approved));
}

void MainWindow::setVisibleUserName(const QString& name)
{
    if (auto* label = findChild<QLabel*>(QStringLiteral("lbDesigner")))
        label->setText(name.isEmpty() ? tr("Not defined") : name);
}

void MainWindow::setVisibletModelType(const QString& type)
{
    if (auto* label = findChild<QLabel*>(QStringLiteral("lbExpanderModel")))
        label->setText(type.isEmpty() ? tr("Not defined") : type);
}

void MainWindow::setProjectStatusCompleted(bool completed)
{
    if (auto* label = findChild<QLabel*>(QStringLiteral("lbProjectStatus")))
        label->setText(completed ? tr("Completed") : tr("Incompleted"));
}

void MainWindow::toggleStructureModelDistanceMap()
{
    if (!scene || !wizard) return;
    Object3D* structure = nullptr;
    for (const char* name : {"frameWork_refined", "frameWork", "frameWork_preview"}) {
        structure = scene->getObjectByName(QLatin1String(name));
        if (structure) break;
    }
    Object3D* arch = scene->getObjectByName(wizard->getWorkingArchName());
    if (!structure || !arch) return;
    if (structure->haveMeshColors()) {
        structure->cleanMeshColors();
        scene->setLegendVisible(false);
    } else {
        structure->mapDistances(arch, 10.0f);
        // The legend shows the range over which the map spread its colours.
        float lo = 0.0f, hi = 0.0f;
        if (structure->getDistanceMapRange(lo, hi)) scene->setLegendRange(lo, hi, 10);
        scene->setLegendVisible(true);
    }
    scene->update();
}

QString MainWindow::styleDumpFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

void MainWindow::exportStylesheetsToFile()
{
    const QString folder = styleDumpFolder();
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/exported_styles.qss"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return;
    QTextStream out(&file);
    out << "/* ==================================================\n";
    out << "   DUMP STYLESHEETS - " << QDateTime::currentDateTime().toString(Qt::TextDate) << "\n";
    out << "   ================================================== */\n\n";
    const QString global = qApp ? qApp->styleSheet() : QString();
    if (!global.isEmpty()) out << "/* GLOBAL APPLICATION STYLE */\n" << global << "\n\n";
    for (QWidget* widget : findChildren<QWidget*>()) {
        const QString sheet = widget->styleSheet();
        if (sheet.isEmpty()) continue;
        const QString name = widgetName(widget);
        const QString className = QString::fromLatin1(widget->metaObject()->className());
        const QString trimmed = sheet.trimmed();
        out << "/* Widget: " << name << " (" << className << ") */\n";
        if (trimmed.startsWith(QLatin1String("background")) || trimmed.startsWith(QLatin1String("color")))
            out << className << "#" << name << " {\n  " << trimmed << "\n}\n\n";
        else
            out << trimmed << "\n\n";
    }
}

void MainWindow::startFullDump()
{
    const QString folder = styleDumpFolder();
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/deep_exported_styles.qss"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return;
    QTextStream out(&file);
    out << "/* DUMP GERARCHICO STYLESHEETS */\n\n";
    dumpStylesRecursive(this, 0, out);
}

void MainWindow::dumpStylesRecursive(QWidget* widget, int level, QTextStream& out)
{
    if (!widget) return;
    const QString indent(level * 2, QLatin1Char(' '));
    const QString sheet = widget->styleSheet().trimmed();
    if (!sheet.isEmpty()) {
        const QString name = widgetName(widget);
        const QString className = QString::fromLatin1(widget->metaObject()->className());
        out << indent << "/* Livello " << level << " - Widget: " << name << " (" << className << ") */\n";
        if (sheet.contains(QLatin1Char('{'))) {
            QString indented = sheet;
            indented.replace(QLatin1Char('\n'), QLatin1Char('\n') + indent);
            out << indent << indented << "\n\n";
        } else {
            out << indent << className << "#" << name << " {\n" << indent << "  " << sheet << "\n" << indent << "}\n\n";
        }
    }
    for (QObject* child : widget->children()) {
        if (auto* childWidget = qobject_cast<QWidget*>(child)) dumpStylesRecursive(childWidget, level + 1, out);
    }
}
