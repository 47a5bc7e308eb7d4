// Start-up rules of the application object that can be checked inside one
// process: surface format, document argument, documents from outside before the
// window exists, language rule, splash pictures, processor label and the
// operations log.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QImage>
#include <QRegularExpression>
#include <QSettings>
#include <QSurfaceFormat>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <easylogging++.h>

#include "os_application.h"
#include "preferences.h"

namespace {

// Null when the process has no application object or one of another class, so the tests assert the
// result before they use it.
OS_application* app() { return qobject_cast<OS_application*>(QCoreApplication::instance()); }

// Makes a one-byte file, enough for existence checks. A failed ASSERT leaves only this helper: the
// calling test records the failure and carries on.
void touch(const QString& path)
{
    // The file is closed, and its byte written out, when f goes out of scope; callers can look for
    // it at once.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// An unreadable file gives an empty list, which the caller's line count then reports. Empty lines
// are dropped, among them the empty piece after the last line break, so they cannot be checked
// through this helper.
QStringList readLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

// The switch counts at any position after the program name, but only as the exact, case-sensitive
// word.
TEST(StartupArguments, SurfaceFormatFollowsTheOpenGL3Switch)
{
    struct Case {
        std::vector<const char*> argv;
        bool core;
    };
    const Case cases[] = {
        {{"VistradaDesigner"}, false},
        {{"VistradaDesigner", "-opengl3"}, true},
        {{"VistradaDesigner", "/tmp/a.stl", "-opengl3"}, true},
        {{"VistradaDesigner", "-opengl3x"}, false},
        {{"VistradaDesigner", "-OPENGL3"}, false},
        {{"-opengl3"}, false},  // the program name does not count
    };
    for (const Case& c : cases) {
        // Unlike the array main() receives, this one has no closing null pointer, so the function
        // has to stop at the count. The entries point at string literals and must not be written
        // to.
        std::vector<char*> argv;
        for (const char* a : c.argv) argv.push_back(const_cast<char*>(a));
        const QSurfaceFormat f = startupSurfaceFormat(int(argv.size()), argv.data());
        const QString what = QStringList(QList<QString>(c.argv.begin(), c.argv.end())).join(' ');
        EXPECT_EQ(f.samples(), 10) << what.toStdString();
        if (c.core) {
            EXPECT_EQ(f.profile(), QSurfaceFormat::CoreProfile) << what.toStdString();
            EXPECT_EQ(f.majorVersion(), 3);
            EXPECT_EQ(f.minorVersion(), 3);
        } else {
            EXPECT_EQ(f.profile(), QSurfaceFormat::CompatibilityProfile) << what.toStdString();
            EXPECT_EQ(f.majorVersion(), 2);
            EXPECT_EQ(f.minorVersion(), 1);
        }
    }
}

TEST(StartupArguments, DocumentIsTakenOnlyWhenItIsTheOneArgument)
{
    QTemporaryDir dir;
    const QString stl = dir.filePath(QStringLiteral("model.stl"));
    touch(stl);
    // Computed from the current folder, so it resolves back to the same file only while that
    // folder stays unchanged.
    const QString relative = QDir::current().relativeFilePath(stl);

    struct Case {
        const char* what;
        QStringList args;
        // The expected return value. When true, the path is overwritten even if the argument names
        // no document; when false, the caller's path stays untouched.
        bool applies;
        QString path;
        // Stays empty for "-opengl3" alone: the switch clears the path without being reported as a
        // refused document.
        QString refused;  // the argument that names no document
    };
    const Case cases[] = {
        {"one existing file", {"prog", stl}, true, stl, QString()},
        {"relative path becomes absolute", {"prog", relative}, true, stl, QString()},
        {"missing file clears", {"prog", dir.filePath("missing.stl")}, true, QString(), dir.filePath("missing.stl")},
        {"folder clears", {"prog", dir.path()}, true, QString(), dir.path()},
        {"-opengl3 alone clears", {"prog", "-opengl3"}, true, QString(), QString()},
        {"-opengl3 with a document", {"prog", "-opengl3", stl}, false, QString(), QString()},
        {"no argument", {"prog"}, false, QString(), QString()},
    };
    for (const Case& c : cases) {
        // A marker no case expects as a result: it tells "set to empty" from "not written at all".
        QString path = QStringLiteral("kept"), refused = QStringLiteral("kept");
        EXPECT_EQ(documentArgument(c.args, &path, &refused), c.applies) << c.what;
        if (c.applies) {
            EXPECT_EQ(path, c.path) << c.what;
            EXPECT_EQ(refused, c.refused) << c.what;
        } else {
            EXPECT_EQ(path, QStringLiteral("kept")) << c.what;
        }
    }
    // Both paths were refused above, yet the user gets a different reason for each: one does not
    // exist, the other is a folder.
    EXPECT_EQ(refusedArgumentText(dir.filePath("missing.stl")),
              QStringLiteral("The file \"%1\" does not exist: nothing was opened.").arg(dir.filePath("missing.stl")));
    EXPECT_EQ(refusedArgumentText(dir.path()),
              QStringLiteral("\"%1\" is a folder, not a document: nothing was opened.").arg(dir.path()));
}

// Before the main window exists, documents from the system and from later
// instances wait in fileToOpen.
TEST(StartupDocuments, DocumentsArrivingBeforeTheWindowWait)
{
    OS_application* a = app();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->getWindow(), nullptr);
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.vsp"));
    const QString second = dir.filePath(QStringLiteral("second.stl"));
    touch(first);
    touch(second);

    // The application object outlives the single test, so a path left by earlier code is cleared
    // first.
    a->open_file(QString());
    QFileOpenEvent open1(first);
    // The event is delivered by a direct call, not posted, so its effect can be read on the next
    // line without an event loop.
    EXPECT_TRUE(a->event(&open1));
    EXPECT_EQ(a->getFileToOpen(), first);

    // A missing file is accepted and ignored; a later event replaces an earlier one.
    QFileOpenEvent missing(dir.filePath(QStringLiteral("missing.vsp")));
    EXPECT_TRUE(a->event(&missing));
    EXPECT_EQ(a->getFileToOpen(), first);
    QFileOpenEvent open2(second);
    EXPECT_TRUE(a->event(&open2));
    EXPECT_EQ(a->getFileToOpen(), second);

    // Commands of the single-instance channel: 1 with an existing file stores it,
    // 1 with a missing one, 0 and unknown numbers change nothing.
    a->command(1, first);
    EXPECT_EQ(a->getFileToOpen(), first);
    a->command(1, dir.filePath(QStringLiteral("gone.stl")));
    a->command(1, QString());
    // The file second exists, so here and in the next call only the command number can be the
    // reason nothing changes.
    a->command(0, second);
    a->command(7, second);
    EXPECT_EQ(a->getFileToOpen(), first);

    // open_file makes no existence test.
    a->open_file(QStringLiteral("/nowhere/x.vsp"));
    EXPECT_EQ(a->getFileToOpen(), QStringLiteral("/nowhere/x.vsp"));
    a->open_file(QString());
}

TEST(StartupApplication, LightObjectHasPreferencesButNoWindowOrChannel)
{
    OS_application* a = app();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->isLight());
    EXPECT_NE(a->getPreferences(), nullptr);
    // The static accessor must lead to the same object as the instance, not to a second set of
    // preferences.
    EXPECT_EQ(OS_application::preferences(), a->getPreferences());
    EXPECT_EQ(a->getWindow(), nullptr);
    EXPECT_EQ(a->getChannel(), nullptr);
    // The web client exists from construction on, offline without addresses.
    ASSERT_NE(a->getWebServiceClient(), nullptr);
    EXPECT_EQ(OS_application::webService(), a->getWebServiceClient());
    // The names the tests set are kept, so their settings stay apart from the user's.
    EXPECT_EQ(QCoreApplication::organizationDomain(), QStringLiteral("test.vistrada.invalid"));
}

TEST(StartupLanguage, StoredPreferenceWinsOverTheSystemLanguage)
{
    QSettings settings(QCoreApplication::organizationDomain(), QCoreApplication::applicationName());
    const QString key = QStringLiteral("Preferences/Language");
    // Invalid when the key is absent; the end of the test uses that to choose between writing the
    // value back and removing the key.
    const QVariant saved = settings.value(key);

    settings.remove(key);
    settings.sync();
    EXPECT_EQ(languagePreference(), QLocale::system().language() == QLocale::Italian ? 1 : 0);
    // A stored 0 differs from no value: on an Italian system the missing key gives 1, while this 0
    // must still win.
    settings.setValue(key, 0);
    settings.sync();
    EXPECT_EQ(languagePreference(), 0);
    settings.setValue(key, 1);
    settings.sync();
    EXPECT_EQ(languagePreference(), 1);
    settings.setValue(key, 5);  // stored as it is; only 1 selects Italian
    settings.sync();
    EXPECT_EQ(languagePreference(), 5);

    if (saved.isValid()) settings.setValue(key, saved);
    else settings.remove(key);
}

TEST(StartupSplash, SixteenPicturesAndTheScaleRule)
{
    // The letters J, K and P are skipped, so index 9 gives SplashL.png, not SplashJ.png.
    const char* expected[] = {"SplashA.png", "SplashB.png", "SplashC.png", "SplashD.png",
                              "SplashE.png", "SplashF.png", "SplashG.png", "SplashH.png",
                              "SplashI.png", "SplashL.png", "SplashM.png", "SplashN.png",
                              "SplashO.png", "SplashQ.png", "SplashR.png", "SplashS.png"};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(splashImageName(i), QLatin1String(expected[i]));
        const QImage img(QStringLiteral(":/Images/Resources/Images/%1").arg(splashImageName(i)));
        // A picture missing from the resources loads as a null image of size 0x0, so this check
        // catches that too.
        EXPECT_EQ(img.size(), QSize(650, 300)) << expected[i];
    }
    // An index just outside 0 to 15, on either side, falls back to the first picture.
    EXPECT_EQ(splashImageName(-1), QStringLiteral("SplashA.png"));
    EXPECT_EQ(splashImageName(16), QStringLiteral("SplashA.png"));

    // The factor is dpi / 96 rounded down, but at least 1: 72 gives 0.75 and so 1, 191 gives 1.99
    // and so 1, 300 gives 3.125 and so 3.
    const std::pair<qreal, int> scale[] = {{72, 1}, {96, 1}, {96.5, 1}, {144, 1}, {191, 1}, {192, 2}, {300, 3}};
    for (const auto& [dpi, factor] : scale) EXPECT_EQ(splashScaleFactor(dpi), factor) << dpi;
}

TEST(StartupSplash, ProcessorLabel)
{
    // The label depends on the pair: 7 is named with either flag, 12 only with 0, and the other
    // pairs tried give an empty text.
    EXPECT_EQ(cpuLabel(7, 1), QStringLiteral("x86-64 on Apple Silicon"));
    EXPECT_EQ(cpuLabel(7, 0), QStringLiteral("x86-64"));
    EXPECT_EQ(cpuLabel(12, 0), QStringLiteral("Apple Silicon"));
    EXPECT_EQ(cpuLabel(12, 1), QString());
    EXPECT_EQ(cpuLabel(255, -1), QString());
    EXPECT_EQ(cpuLabel(0, 0), QString());
    // Holds on whatever machine runs the test; the exact text is checked only where the build
    // target settles it.
    EXPECT_EQ(CPU_Description(), cpuLabel(CPU_Type(), isProcessTranslated()));
#if defined(Q_PROCESSOR_X86_64) && !defined(Q_OS_MACOS)
    EXPECT_EQ(CPU_Description(), QStringLiteral("x86-64"));
#endif
}

// The operations log: created folder, line format, banners, and the restart of
// the file at 2,097,152 bytes.
TEST(StartupLog, FormatBannersAndRestartAtTheSizeLimit)
{
    QTemporaryDir dir;
    // None of these nested folders exists yet, so the call below has to create the whole chain.
    const QString folder = dir.filePath(QStringLiteral("share/Quarnel/VistradaDesigner"));
    const QString path = configureOperationsLog(folder);
    EXPECT_EQ(path, folder + QStringLiteral("/operations.log"));
    // Keep the test's own output readable.
    el::Logger* logger = el::Loggers::getLogger("default");
    // Only the console output is switched off, for all levels; the file output stays, since the
    // checks below read it.
    logger->configurations()->set(el::Level::Global, el::ConfigurationType::ToStandardOutput, "false");
    logger->reconfigure();

    writeOpeningBanner();
    LOG(INFO) << "System settings completed";
    writeClosingBanner();
    // Lines may still sit in the stream's buffer; without the flush the file could be read short.
    el::Loggers::flushAll();

    const QStringList lines = readLines(path);
    // Three lines for the opening banner, one message and three for the closing banner.
    ASSERT_EQ(lines.size(), 7);
    // Date, time with milliseconds after a comma, then the level; the group captures the message
    // alone for the comparison below.
    const QRegularExpression form(QStringLiteral(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2},\d{3} INFO (.*)$)"));
    QStringList messages;
    for (const QString& line : lines) {
        const auto m = form.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        messages << m.captured(1);
    }
    EXPECT_EQ(messages, (QStringList{QString(78, '='), "VistradaDesigner session started.", QString(78, '-'),
                                     "System settings completed", QString(78, '-'),
                                     "VistradaDesigner session concluded.", QString(78, '=')}));

    // 2.5 MB of lines: the file restarts instead of growing past the limit.
    const std::string filler(199, 'x');
    qint64 largest = 0;
    for (int i = 0; i < 11000; ++i) {
        LOG(INFO) << filler;
        // A new QFileInfo each time reads the current size, where a kept one could return a cached
        // value.
        if (i % 500 == 0) largest = std::max(largest, QFileInfo(path).size());
    }
    el::Loggers::flushAll();
    largest = std::max(largest, QFileInfo(path).size());
    // The 512 bytes leave room for a line or two written across the limit before the restart.
    EXPECT_LE(largest, 2097152 + 512);
    // More than the limit was written in total, so a smaller file proves the restart; the next
    // check shows that logging went on after it.
    EXPECT_LT(QFileInfo(path).size(), 2097152);
    EXPECT_GT(QFileInfo(path).size(), 0);

    // Called while dir still exists: its folder, log file included, is deleted when the test
    // returns.
    silenceOperationsLog();
}
