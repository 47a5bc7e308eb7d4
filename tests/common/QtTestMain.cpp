// Test main of the Qt parts: the application object exists before any test, with
// settings kept away from the user's own.
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "os_application.h"

int main(int argc, char** argv)
{
    // Without a display the widgets run offscreen; GL tests then skip (see GLTestContext.h).
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    // Settings stores of the tests live in a private folder removed at exit.
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    QCoreApplication::setOrganizationDomain("test.vistrada.invalid");
    QCoreApplication::setApplicationName("VistradaDesignerTests");
    testing::InitGoogleTest(&argc, argv);
    // The light application object: names, preferences and a quiet log; no
    // window, no single-instance channel, no operations-log file.
    OS_application app(argc, argv, OS_application::StartMode::Light);
    return RUN_ALL_TESTS();
}
