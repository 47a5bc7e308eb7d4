/*
 * Drives a gtest run of a Qt program: it prepares the environment, picks the cases from the
 * filter, runs them and turns the outcome into an exit status. Cases with the 2.1 suffix need the
 * Mesa override before a GL context exists, so the selection is split after gtest has parsed its
 * flags and before the application object is made. Either this process takes the override itself,
 * or it excludes those cases from its own filter and, after its own run, starts the same
 * executable for them and judges the child by its exit and its summary line.
 */
#include "TestMain.h"
#include "TestProcess.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fnmatch.h>

#include <cstdio>
#include <iostream>

#include <gtest/gtest.h>

namespace vdtest {

namespace {

const std::string kCompatSuffix = "/Compat21";

// The size check comes first because the unsigned subtraction would wrap for a name shorter than
// the tail.
bool endsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool anyPatternMatches(const std::string& patterns, const std::string& name)
{
    size_t start = 0;
    // For "A.*:B.*" (7 characters) the pieces are [0, 3) and [4, 7); start then becomes 8 and the
    // loop ends. Empty pieces are passed over, so an empty negative part excludes nothing.
    while (start <= patterns.size()) {
        const size_t end = std::min(patterns.find(':', start), patterns.size());
        const std::string p = patterns.substr(start, end - start);
        // With flags 0 a '*' also matches '/', which the names of parameterised cases contain.
        if (!p.empty() && fnmatch(p.c_str(), name.c_str(), 0) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Every registered test the filter selects, by full name.
std::vector<std::string> selectedTests(const std::string& filter)
{
    std::vector<std::string> names;
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const testing::TestSuite& suite = *unit.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const std::string name = std::string(suite.name()) + "." + suite.GetTestInfo(j)->name();
            if (filterSelects(filter, name)) names.push_back(name);
        }
    }
    return names;
}

// Runs the 2.1 cases in a child process held to 2.1; true when it ran all of them
// and they passed.
bool runCompatCasesInChild(const std::vector<std::string>& names)
{
    std::string filter;
    for (const std::string& n : names) filter += (filter.empty() ? "" : ":") + n;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The override also keeps the child from splitting its selection again: runAllTests skips the
    // split when the variable is set.
    env.insert("MESA_GL_VERSION_OVERRIDE", "2.1");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromStdString("--gtest_filter=" + filter)});
    const bool finished = child.waitForFinished(-1);
    const std::string out = child.readAll().toStdString();
    std::cout << "\n[ OpenGL 2.1 ] " << names.size() << " cases in a process held to OpenGL 2.1:\n"
              << out << std::flush;
    // A child that died before its summary line gives -1, which equals no case count, so the run
    // fails.
    const int ran = testsRunIn(out);
    // A child whose cases all skipped (no 2.1 context) failed none of them.
    const bool ok = finished && child.exitStatus() == QProcess::NormalExit &&
                    (child.exitCode() == 0 || child.exitCode() == kAllSkippedStatus) &&
                    ran == int(names.size());
    if (!ok)
        std::cout << "[  FAILED  ] the OpenGL 2.1 run: exit code " << child.exitCode() << ", ran " << ran << " of "
                  << names.size() << " cases" << std::endl;
    return ok;
}

}  // namespace

bool filterSelects(const std::string& filter, const std::string& name)
{
    // The first dash splits the filter: "*-B.*:C.*" gives "*" and "B.*:C.*", and "-B.*" has an
    // empty positive part, which selects every name.
    const size_t dash = filter.find('-');
    const std::string positive = dash == std::string::npos ? filter : filter.substr(0, dash);
    const std::string negative = dash == std::string::npos ? std::string() : filter.substr(dash + 1);
    const bool in = positive.empty() ? true : anyPatternMatches(positive, name);
    return in && !anyPatternMatches(negative, name);
}

int testsRunIn(const std::string& output)
{
    // Digits must follow the bracket, so the opening "[==========] Running 5 tests from ..." is
    // passed over and "[==========] 5 tests from 2 test suites ran." yields 5.
    static const QRegularExpression ran(QStringLiteral(R"(\[==========\] (\d+) tests? from .* ran\.)"));
    const QRegularExpressionMatch m = ran.match(QString::fromStdString(output));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

int runAllTests(int argc, char** argv, const AppFactory& makeApp)
{
    // Without a display the widgets run offscreen; GL tests then skip (see GLTestContext.h).
    const PrivateUserFolders folders;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    // Settings stores of the tests live in a private folder removed at exit.
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    QCoreApplication::setOrganizationDomain("test.vistrada.invalid");
    QCoreApplication::setApplicationName("VistradaDesignerTests");
    // Must come before the filter is read below; it also takes the gtest flags out of argv before
    // makeApp sees it.
    testing::InitGoogleTest(&argc, argv);
    reportCrashesByName();

    std::vector<std::string> compatInChild;
    if (!qEnvironmentVariableIsSet("MESA_GL_VERSION_OVERRIDE") && !GTEST_FLAG_GET(list_tests)) {
        const std::string filter = GTEST_FLAG_GET(filter);
        const std::vector<std::string> selected = selectedTests(filter);
        std::vector<std::string> compat;
        for (const std::string& n : selected)
            if (endsWith(n, kCompatSuffix)) compat.push_back(n);
        if (!compat.empty() && compat.size() == selected.size()) {
            qputenv("MESA_GL_VERSION_OVERRIDE", "2.1");
        } else if (!compat.empty()) {
            compatInChild = compat;
            const bool hasNegative = filter.find('-') != std::string::npos;
            GTEST_FLAG_SET(filter, filter + (hasNegative ? ":" : "-") + "*" + kCompatSuffix);
        }
    }

    const std::unique_ptr<QCoreApplication> app = makeApp(argc, argv);
    int status = RUN_ALL_TESTS();
    if (!compatInChild.empty() && !runCompatCasesInChild(compatInChild)) return 1;
    // A run whose cases all skipped (and that handed none to a child) shows as skipped.
    return compatInChild.empty() ? statusOfRun(status) : status;
}

}  // namespace vdtest
