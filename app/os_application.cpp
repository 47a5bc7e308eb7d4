/*
 * Starts the application, keeps its long-lived objects and routes documents to the main window. In
 * full mode the constructor builds everything and queues startApp, which runs once the event loop
 * turns and decides by the UDP role: the first instance shows its window, a later one passes its
 * document on and quits. Paths come from the command line, from file-open events and from other
 * instances; they end in openDocument, or wait in fileToOpen while there is no window. Light mode
 * creates only the web client and the preferences, so the window, splash and UDP pointers stay
 * null there.
 */
#include "os_application.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QSplashScreen>
#include <QStandardPaths>
#include <QSurfaceFormat>
#include <QTimer>
#include <QTranslator>

#include <cmath>
#include <cstring>
#include <random>

#if defined(Q_OS_MACOS)
#include <cerrno>
#include <sys/sysctl.h>
#endif

#include <easylogging++.h>

#include "AppMeshFiles.h"
#include "SceneStyle.h"
#include "mainwindow.h"
#include "modalseam.h"
#include "preferences.h"
#include "documents/projectfile.h"
#include "udpcom.h"
#include "utils.h"
#include "webserviceclient.h"
#include "websettings.h"

namespace {

// The five faces of the interface font, registered in this order. The bundle
// carries each face as TrueType or, where only the web distribution of the font
// was at hand, as WOFF2 of the same name.
const char* const kFontFaces[] = {"Poppins-Regular", "Poppins-Thin", "Poppins-Bold", "Poppins-ExtraLight",
                                  "Poppins-SemiBold"};
// Family that stands in for Poppins when none of its faces could be registered.
const char* const kFallbackFamily = "DejaVu Sans";

// Drawn through fromUtf8, so the compiler has to store this literal as UTF-8.
const char* const kCopyright = "Copyright \u00A9 2026 Quarnel. All rights reserved.";

// Tries each face as TrueType first and moves on to WOFF2 when that file is absent or cannot be
// registered. A single registered face is enough to keep the fallback family out.
void registerFonts()
{
    bool any = false;
    for (const char* face : kFontFaces) {
        for (const char* ext : {".ttf", ".woff2"}) {
            const QString path = getResourceFilePath(QStringLiteral("fonts"), QLatin1String(face) + QLatin1String(ext));
            if (!QFileInfo::exists(path)) continue;
            if (QFontDatabase::addApplicationFont(path) >= 0) {
                any = true;
                break;
            }
        }
    }
    if (!any) QFont::insertSubstitution(QStringLiteral("Poppins"), QLatin1String(kFallbackFamily));
}

// Draws one text of the splash screen centred on the relative point (0.2898, f).
void drawSplashText(QPainter& painter, const QFont& font, const QString& text, float f, int W, int H)
{
    const QSize s = QFontMetrics(font).size(Qt::TextSingleLine, text);
    // Half the text's width is taken off so that it is centred horizontally: with W = 1000 and a
    // text 200 wide, x is 289.8 - 100, cut to 189.
    const float x = 0.2898f * float(W) - 0.5f * float(s.width());
    const float y = f * float(H) - 0.5f * float(s.height());
    painter.drawText(QPoint(int(x), int(y)), text);
}

}  // namespace

// ---- processor label ----

#if defined(Q_OS_MACOS)
int CPU_Type()
{
    int value = 0;
    size_t size = sizeof(value);
    // A key the system does not know gives 0, any other failure 255; cpuLabel has no text for
    // either.
    if (sysctlbyname("hw.cputype", &value, &size, nullptr, 0) == -1) return errno == ENOENT ? 0 : 255;
    // Keeps the low byte only, which drops the 64-bit flag in the high bits: 0x01000007 becomes 7
    // and 0x0100000C becomes 12.
    return value & 0xff;
}

int isProcessTranslated()
{
    int value = 0;
    size_t size = sizeof(value);
    // A system without this key does not translate processes, hence 0. Another failure gives -1,
    // which leaves the processor label empty.
    if (sysctlbyname("sysctl.proc_translated", &value, &size, nullptr, 0) == -1) return errno == ENOENT ? 0 : -1;
    return value;
}
#else
// Without the Mach sysctl keys the processor kind of the build stands in (the
// same numbers: 7 x86, 12 arm); nothing runs translated.
int CPU_Type()
{
#if defined(Q_PROCESSOR_X86_64)
    return 7;
#elif defined(Q_PROCESSOR_ARM_64)
    return 12;
#else
    return 0;
#endif
}

int isProcessTranslated() { return 0; }
#endif

// Combinations not listed, such as an unknown processor or a translation state of -1, give an
// empty text.
QString cpuLabel(int cpuType, int translated)
{
    if (cpuType == 7 && translated == 1) return QStringLiteral("x86-64 on Apple Silicon");
    if (cpuType == 7 && translated == 0) return QStringLiteral("x86-64");
    if (cpuType == 12 && translated == 0) return QStringLiteral("Apple Silicon");
    return QString();
}

QString CPU_Description() { return cpuLabel(CPU_Type(), isProcessTranslated()); }

// ---- start-up helpers ----

int languagePreference()
{
    // The store is found by the domain and the application name, so both must be set before the
    // first call.
    QSettings settings(QCoreApplication::organizationDomain(), QCoreApplication::applicationName());
    const QString key = QStringLiteral("Preferences/Language");
    // A stored choice wins over the system language. The value 1 stands for Italian and is the
    // only one applyLanguagePreference acts on.
    if (settings.contains(key)) return settings.value(key).toInt();
    return QLocale::system().language() == QLocale::Italian ? 1 : 0;
}

// Has the signature qInstallMessageHandler expects; while it is installed, Qt's messages are
// dropped.
void emptyMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    Q_UNUSED(type);
    Q_UNUSED(context);
    Q_UNUSED(message);
}

QString splashImageName(int index)
{
    // The letters have gaps, so the index is no offset into the alphabet: 8 is SplashI, 9 is
    // SplashL.
    static const char* const names[16] = {"SplashA.png", "SplashB.png", "SplashC.png", "SplashD.png",
                                          "SplashE.png", "SplashF.png", "SplashG.png", "SplashH.png",
                                          "SplashI.png", "SplashL.png", "SplashM.png", "SplashN.png",
                                          "SplashO.png", "SplashQ.png", "SplashR.png", "SplashS.png"};
    if (index < 0 || index > 15) return QStringLiteral("SplashA.png");
    return QLatin1String(names[index]);
}

// Works on the raw argument list, so it can be called before an application object exists.
QSurfaceFormat startupSurfaceFormat(int argc, char** argv)
{
    bool core = false;
    for (int i = 1; i < argc; ++i)
        if (argv[i] && std::strcmp(argv[i], "-opengl3") == 0) core = true;
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    if (core) {
        format.setProfile(QSurfaceFormat::CoreProfile);
        format.setVersion(3, 3);
    } else {
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setVersion(2, 1);
    }
    // A request only; the platform may provide fewer samples.
    format.setSamples(10);
    return format;
}

bool documentArgument(const QStringList& args, QString* path, QString* refused)
{
    // The list includes the program name, so two entries mean exactly one argument. On false
    // neither output is written. True says only that there was one argument: the path is empty
    // when it named no usable file.
    if (args.size() != 2) return false;
    const QString argument = args.at(1);
    QString existing = existingFilePath(argument);
    if (!existing.isEmpty()) existing = QFileInfo(existing).absoluteFilePath();
    if (path) *path = existing;
    if (refused) {
        // An argument starting with "-" that names nothing on disk counts as an option, so
        // "-opengl3" alone is neither opened nor reported as refused.
        const bool option = argument.startsWith(QLatin1Char('-')) && !QFileInfo::exists(argument);
        *refused = existing.isEmpty() && !argument.isEmpty() && !option ? argument : QString();
    }
    return true;
}

QString refusedArgumentText(const QString& argument)
{
    const QFileInfo info(argument);
    // Shown as an absolute path so that the user sees which folder a relative argument was
    // resolved against.
    const QString shown = QDir::toNativeSeparators(info.absoluteFilePath());
    if (info.isDir())
        return QCoreApplication::translate("OS_application", "\"%1\" is a folder, not a document: nothing was opened.")
            .arg(shown);
    const QString notAFile = notAFileReason(argument);
    if (!notAFile.isEmpty())
        return QCoreApplication::translate("OS_application", "\"%1\" is not a document (%2): nothing was opened.")
            .arg(shown, notAFile);
    // Reached only when the argument is no folder and notAFileReason had nothing to say about it.
    return QCoreApplication::translate("OS_application", "The file \"%1\" does not exist: nothing was opened.")
        .arg(shown);
}

// Gives whole factors, rounded down and never below 1: 96 and 144 dpi give 1, 192 dpi gives 2.
int splashScaleFactor(qreal logicalDpi)
{
    if (logicalDpi > 96.0) return int(logicalDpi / 96.0);
    return 1;
}

// ---- the application object ----

OS_application::OS_application(int& argc, char** argv) : OS_application(argc, argv, StartMode::Full) {}

OS_application::OS_application(int& argc, char** argv, StartMode mode)
    : QApplication(argc, argv), light(mode == StartMode::Light)
{
    if (light) {
        // Library code and tests: their own names when they set them, the
        // preferences, and a quiet log.
        if (organizationDomain().isEmpty()) {
            // Set only when the program has no domain of its own, and before any settings are
            // read.
            setOrganizationName(QStringLiteral("Quarnel"));
            setOrganizationDomain(QStringLiteral("Quarnel"));
            setApplicationName(QStringLiteral("VistradaDesigner"));
        }
        silenceOperationsLog();
        webClient = new WebServiceClient(WebSettings::fromStore());
        prefs = new Preferences(this);
        styleSceneFromPreferences();
        return;
    }
    buildFull();
}

void OS_application::buildFull()
{
    // The names come first: the language setting is looked up by them and the log folder's path is
    // derived from them.
    setOrganizationName(QStringLiteral("Quarnel"));
    setOrganizationDomain(QStringLiteral("Quarnel"));
    setApplicationName(QStringLiteral("VistradaDesigner"));

    QFile style(QStringLiteral(":/styles/Resources/styles/quarnel.qss"));
    if (style.open(QIODevice::ReadOnly | QIODevice::Text)) setStyleSheet(QString::fromUtf8(style.readAll()));

    configureOperationsLog(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
    writeOpeningBanner();

    // Must precede createSplash, which draws its texts in Poppins.
    registerFonts();
    createSplash();

    // Runs before the window is built, so that texts translated during its construction already
    // find the translators.
    applyLanguagePreference();

    // The maker's web services: the deployment's trust anchors first, then the
    // client, whose online check holds start-up only while addresses are set.
    const WebSettings web = WebSettings::fromStore();
    if (!webtls::trustCertificatesFrom(web.trustedCertificates))
        LOG(INFO) << "Trusted certificates not read: " << web.trustedCertificates.toStdString();
    webClient = new WebServiceClient(web);
    LOG(INFO) << "Network settings completed";

    prefs = new Preferences(this);
    styleSceneFromPreferences();
    LOG(INFO) << "System settings completed";

    // A document is taken only when it is the one argument. It is kept as an
    // absolute path: a later instance hands it to a process with another
    // working folder.
    QString argument;
    if (documentArgument(arguments(), &argument, &refusedArgument)) fileToOpen = argument;

    // Needs the preferences, which is why they are created above; the destructor deletes the two
    // in the opposite order.
    window = new MainWindow(prefs);
    window->setFont(QApplication::font());
    window->setFocus(Qt::OtherFocusReason);

    udp = new UDPCom();
    // Only the instance holding the server role listens for commands; the others just send one
    // from startApp.
    if (udp->isServer()) connect(udp, &UDPCom::command, this, &OS_application::command);

    // Deferred until the event loop runs, because startApp may call quit, which has no effect
    // before that.
    QTimer::singleShot(0, this, &OS_application::startApp);
}

void OS_application::createSplash()
{
    std::random_device device("/dev/urandom");
    std::mt19937 generator(device());
    std::uniform_real_distribution<double> distribution(0.0, 16.0);
    // Cutting off the fraction gives each of the 16 pictures the same share: 14.7 becomes 14,
    // SplashR.
    const int index = int(distribution(generator));

    QPixmap pixmap(QStringLiteral(":/Images/Resources/Images/%1").arg(splashImageName(index)));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int factor = splashScaleFactor(screen ? screen->logicalDotsPerInch() : 96.0);
    // Scaled before the texts are drawn, so that they are rendered at the final size rather than
    // enlarged with the picture.
    if (!pixmap.isNull() && factor != 1) {
        const QSize size(int(std::lround(double(pixmap.width()) * factor)),
                         int(std::lround(double(pixmap.height()) * factor)));
        pixmap = pixmap.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    // A painter cannot work on a null pixmap. If the picture is missing, the splash object is
    // still created, only without content. The block also ends the painter before the pixmap is
    // handed over.
    if (!pixmap.isNull()) {
        QPainter painter(&pixmap);
        QFont font(QStringLiteral("Poppins"));
        font.setPointSize(10);
        painter.setFont(font);
        painter.setPen(Qt::white);
        const int W = pixmap.width(), H = pixmap.height();
        drawSplashText(painter, font,
                       QStringLiteral("Version %1 - %2").arg(QLatin1String(kAppVersion), CPU_Description()), 0.83f,
                       W, H);
        drawSplashText(painter, font, QStringLiteral("Build Date %1").arg(QLatin1String(kAppBuildDate)), 0.89f, W,
                       H);
        drawSplashText(painter, font, QString::fromUtf8(kCopyright), 0.95f, W, H);
    }
    splash = new QSplashScreen(pixmap);
    splash->show();
}

// Can be called again after the preference changes, since it drops the previous translators first.
// The result tells only whether the application's own translation was installed; a missing Qt
// translation does not affect it.
bool OS_application::applyLanguagePreference()
{
    // A translator removes itself from the application when deleted.
    delete appTranslator;
    appTranslator = nullptr;
    delete qtTranslator;
    qtTranslator = nullptr;
    // The pointers are already null here, so returning early leaves the untranslated texts in
    // force.
    if (languagePreference() != 1) return false;
    bool installed = false;
    appTranslator = new QTranslator(this);
    if (appTranslator->load(QStringLiteral("designer_it_IT"), QStringLiteral(":/translations/translations")))
        installed = installTranslator(appTranslator);
    qtTranslator = new QTranslator(this);
    if (qtTranslator->load(QStringLiteral("qt_it_IT"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(qtTranslator);
    return installed;
}

OS_application::~OS_application()
{
    // Goes first, so that no command from another instance arrives while the window is being taken
    // down.
    delete udp;
    udp = nullptr;
    delete splash;
    splash = nullptr;
    delete window;
    window = nullptr;
    delete webClient;
    webClient = nullptr;
    // Also a child of this object, but deleted by hand so that it goes after the window that uses
    // it; deleting it detaches it from its parent, so it is not deleted twice.
    delete prefs;
    prefs = nullptr;
    delete appTranslator;
    appTranslator = nullptr;
    delete qtTranslator;
    qtTranslator = nullptr;
    // Light mode wrote no opening banner, so it gets no closing one.
    if (!light) {
        writeClosingBanner();
        el::Loggers::flushAll();
    }
}

bool OS_application::event(QEvent* e)
{
    if (e->type() == QEvent::FileOpen) {
        const QString path = existingFilePath(static_cast<QFileOpenEvent*>(e)->file());
        // The event counts as handled even when its path names no usable file.
        if (path.isEmpty()) return true;
        if (window) {
            wakeup_window();
            openDocument(path);
        } else {
            // Kept until startApplicationInterface opens it. There is room for one path, so a
            // later one replaces it.
            fileToOpen = path;
        }
        return true;
    }
    return QApplication::event(e);
}

void OS_application::startApp()
{
    // Without a UDP object the process behaves as the first instance.
    if (!udp || udp->isServer()) {
        // The automatic update check runs only where a feed is configured.
        if (window && window->canCheckUpdates()) {
            LOG(INFO) << "Automatic check for updates started.";
            window->checkUpdates(false);
        }
        startApplicationInterface();
        if (splash && window) splash->finish(window);
        connect(this, &QGuiApplication::lastWindowClosed, this, &QCoreApplication::quit);
        // Comes after the window is shown, so that the message box can have it as parent.
        reportRefusedArgument();
        return;
    }
    LOG(INFO) << "Another instance of the application is already running.";
    // The running instance is only woken up; the user hears why here.
    if (splash) splash->close();
    reportRefusedArgument();
    // The numbers are those command() understands: 1 carries a document path, 0 only brings the
    // running window to the front.
    if (!fileToOpen.isEmpty())
        udp->sendMessageToServer(1, fileToOpen);
    else
        udp->sendMessageToServer(0, QString());
    QCoreApplication::quit();
}

void OS_application::startApplicationInterface()
{
    if (!window || !prefs) return;
    const QByteArray geometry = prefs->getWindowGeometry();
    if (!geometry.isEmpty()) {
        const QByteArray state = prefs->getWindowState();
        window->restoreGeometry(geometry);
        // The 0 is a layout version: restoreState rejects a state that was saved under another
        // number.
        window->restoreState(state, 0);
        window->show();
    } else {
        // Without stored geometry the window is given the screen's size and then shown maximised.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            window->resize(screen->geometry().width(), screen->geometry().height());
        window->showMaximized();
    }
    // Done last, so the document opens in a window that is already visible.
    if (!fileToOpen.isEmpty()) openDocument(fileToOpen);
}

void OS_application::reportRefusedArgument()
{
    if (refusedArgument.isEmpty()) return;
    const QString text = refusedArgumentText(refusedArgument);
    // Cleared before the box opens, so the same argument is reported once.
    refusedArgument.clear();
    LOG(INFO) << "Document not opened: " << text.toStdString();
    // In a later instance the window exists but was never shown, so the box gets no parent there.
    QMessageBox box(window && window->isVisible() ? window : nullptr);
    box.setStyleSheet(getQMessageBoxCommonStyle());
    box.setWindowTitle(QStringLiteral("Vistrada Designer"));
    box.setText(QCoreApplication::translate("OS_application", "Open document"));
    box.setInformativeText(text);
    box.setIcon(QMessageBox::Warning);
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    modal::exec(box);
}

void OS_application::openDocument(const QString& path)
{
    if (!window) {
        fileToOpen = path;
        return;
    }
    // Project files go through the document lifecycle; a mesh file is shown as
    // the model to work on.
    if (!projectfile::isProjectPath(path) && UDPCom::isOpenableDocument(path))
        window->openStartupModel(path);
    else
        window->importModel(path);
}

void OS_application::open_file(QString path)
{
    if (window)
        openDocument(path);
    else
        fileToOpen = path;
}

void OS_application::wakeup_window()
{
    if (!window) return;
    // Clears only the minimised bit and keeps the rest, so a window that was maximised before
    // comes back maximised.
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->raise();
    window->activateWindow();
}

void OS_application::command(int cmd, QString path)
{
    if (cmd == 1) {
        // Checked again on this side, since the path comes from another process. If it names no
        // usable file, the command ends before the window is raised.
        const QString existing = existingFilePath(path);
        if (existing.isEmpty()) return;
        if (window) {
            wakeup_window();
            openDocument(existing);
        } else {
            fileToOpen = existing;
        }
    } else if (cmd == 0) {
        wakeup_window();
    }
}

Preferences* OS_application::getPreferences() const { return prefs; }

// Needs prefs to be set, so both start modes call it right after creating them. It applies the
// style once, then again on each displayChanged signal.
void OS_application::styleSceneFromPreferences()
{
    SceneStyle::setCurrent(prefs->sceneStyle());
    connect(prefs, &Preferences::displayChanged, this, [this] { SceneStyle::setCurrent(prefs->sceneStyle()); });
}

MainWindow* OS_application::getWindow() const { return window; }

WebServiceClient* OS_application::getWebServiceClient() const { return webClient; }

// Returns null when the running application object is not an OS_application, so callers have to
// check the result.
WebServiceClient* OS_application::webService()
{
    auto* app = qobject_cast<OS_application*>(QCoreApplication::instance());
    return app ? app->getWebServiceClient() : nullptr;
}

// The read-only fallback serves programs without an OS_application. Where one exists its own
// pointer is returned, which is null until the constructor has created the preferences.
Preferences* OS_application::preferences()
{
    if (auto* app = qobject_cast<OS_application*>(QCoreApplication::instance())) return app->getPreferences();
    // Read only: a tool that only draws must not rewrite the user's settings.
    static Preferences fallback(nullptr, Preferences::StoreAccess::ReadOnly);
    return &fallback;
}
