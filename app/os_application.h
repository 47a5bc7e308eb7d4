// The application object of Vistrada Designer: start-up in a fixed order, the
// single-instance hand-over, documents from the operating system and the
// closing of the session.
#pragma once

#include <QApplication>
#include <QString>

class MainWindow;
class Preferences;
class QSplashScreen;
class QTranslator;
class UDPCom;
class WebServiceClient;

// Build constants shown on the splash screen, in the window title and the about box.
inline constexpr const char* kAppVersion = "3.0.64";
// The day the program was built, "yyyy-MM-dd" (written by the build).
extern const char* const kAppBuildDate;

// Processor label of the splash screen and of the graphics log lines: "x86-64",
// "Apple Silicon", "x86-64 on Apple Silicon" or empty.
QString CPU_Description();
// The processor type (low byte of "hw.cputype"; 7 x86, 12 arm) and whether the
// process runs translated (1), natively (0) or unknown (-1).
int CPU_Type();
int isProcessTranslated();
// Label for a processor type and translation flag (the rule behind CPU_Description).
QString cpuLabel(int cpuType, int translated);

// 1 when the Italian translation is to be installed: the stored
// "Preferences/Language" when present, else whether the system language is Italian.
int languagePreference();

// The default OpenGL surface format of a run: "-opengl3" among the arguments
// after the program name selects a 3.3 core profile, otherwise 2.1
// compatibility; always 10 samples.
class QSurfaceFormat;
QSurfaceFormat startupSurfaceFormat(int argc, char** argv);

// The document named on the command line: applies only when the argument list
// holds exactly two entries (returns false otherwise); *path is then the absolute
// path of the argument when it names an existing file, else empty, and *refused
// (when given) the argument when it names a missing file or a folder (an option
// such as "-opengl3" names neither), else empty.
bool documentArgument(const QStringList& args, QString* path, QString* refused = nullptr);
// The message shown for a command-line argument that names no document: a
// missing file or a folder.
QString refusedArgumentText(const QString& argument);

// Qt message handler that drops every message.
void emptyMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

// Splash screen helpers: the picture of a drawn index (0..15; any other index
// gives "SplashA.png") and the whole-number scale factor of a logical dpi.
QString splashImageName(int index);
int splashScaleFactor(qreal logicalDpi);

// The operations log (oplog.cpp): "operations.log" in the given folder (created
// when missing), lines "%datetime %level %msg", restarted at 2,097,152 bytes.
// Returns the log file's path.
QString configureOperationsLog(const QString& folder);
// Stops writing the log to a file and to the console (light application objects).
void silenceOperationsLog();
void writeOpeningBanner();
void writeClosingBanner();

class OS_application : public QApplication {
    Q_OBJECT
public:
    // Full: the program's start-up (style, log, fonts, splash, translators,
    // preferences, main window, single-instance channel, startApp).
    // Light: only what library code and tests need: names (unless the caller set
    // them), preferences; no log file, no window, no channel.
    enum class StartMode { Full, Light };

    OS_application(int& argc, char** argv);
    OS_application(int& argc, char** argv, StartMode mode);
    ~OS_application() override;

    bool event(QEvent* e) override;

    void startApplicationInterface();

    Preferences* getPreferences() const;
    MainWindow* getWindow() const;
    WebServiceClient* getWebServiceClient() const;
    UDPCom* getChannel() const { return udp; }
    // Document waiting to be opened (empty: none).
    QString getFileToOpen() const { return fileToOpen; }
    bool isLight() const { return light; }

    // The translators of the language preference (languagePreference()): for
    // Italian the program's own translation and Qt's, for any other value none.
    // Translators installed before are removed first. Texts set afterwards follow
    // the language; widgets built before keep theirs. True when the program's
    // Italian translation was loaded and installed.
    bool applyLanguagePreference();

    // The preferences of the running application; when the running Qt
    // application is not an OS_application (tools), one process-wide object
    // with the stored settings.
    static Preferences* preferences();
    // The web client of the running application; null when the running Qt
    // application is not an OS_application.
    static WebServiceClient* webService();

    // ---- message boxes, file dialogs and log export (os_application_dialogs.cpp) ----
    // One colour set of Qt's own file dialog; colours are "#rrggbb" or empty.
    struct DialogColors {
        QString background, inputBackground, viewBackground, sidebarBackground, buttonBackground, buttonHover,
            text, disabledText, border, viewBorder, sidebarBorder, gridLine, selection, selectionText,
            scrollHandle, header;
    };
    // The set of that name: "dark" or "light" (any other name gives "light").
    static DialogColors dialogColors(const QString& name);
    // True when an application object exists and the system's colour scheme is dark.
    static bool isDarkColorScheme();
    // The style sheet every message box of the program carries.
    static QString getQMessageBoxCommonStyle();
    // The style sheet of Qt's own file dialog, in the set of the system's scheme.
    static QString getFileDialogStyle();
    static QString getFileDialogStyle(bool darkScheme);
    // Save and open dialogs of the program: native, or Qt's own themed dialog when
    // the preferences ask for simplified dialogs. The chosen path, empty when
    // cancelled. Whichever dialog answered, a saved file's name keeps an extension
    // that one of the offered filters names and otherwise gets the chosen filter's
    // (completeSuffix), so that the name, and the format that follows it, agree.
    static QString getSaveFileName(QWidget* parent, const QString& caption, const QString& start,
                                   const QString& filter);
    static QString getOpenFileName(QWidget* parent, const QString& caption, const QString& start,
                                   const QString& filter);
    // The dialogs open in the folder a file was last chosen in during the session
    // (saving and opening apart), with the name the caller proposes; a proposed
    // file that exists keeps its folder. This forgets both folders.
    static void forgetLastFolders();
    // Appends the extension of the first "*.ext" pattern of the filter unless the
    // path already ends in it (compared ignoring case).
    static QString completeSuffix(const QString& path, const QString& selectedFilter);
    // The operations log's file and its copy to a file the user chooses; false when
    // nothing was chosen or the copy failed (the user is told).
    static QString getLogFileName();
    static bool exportLogFile();
    // ---- end of message boxes, file dialogs and log export ----

    // Opens a document from outside in the window: project files through
    // MainWindow::importModel, mesh files through MainWindow::openStartupModel.
    void openDocument(const QString& path);

public slots:
    void startApp();
    void open_file(QString path);
    void wakeup_window();
    void command(int cmd, QString path);

private:
    void buildFull();
    // The scene objects' colours follow the preferences from now on.
    void styleSceneFromPreferences();
    void createSplash();

    // Tells the user that the argument on the command line names no document.
    void reportRefusedArgument();

    QSplashScreen* splash = nullptr;
    MainWindow* window = nullptr;
    Preferences* prefs = nullptr;
    WebServiceClient* webClient = nullptr;
    QString fileToOpen;
    QString refusedArgument;
    UDPCom* udp = nullptr;
    QTranslator* appTranslator = nullptr;
    QTranslator* qtTranslator = nullptr;
    bool light = false;
};
