// Test main of the commands and the shell: the light application object (names,
// preferences and a quiet log; no window, no single-instance channel, no
// operations-log file) exists before any test.
#include "TestMain.h"
#include "os_application.h"

int main(int argc, char** argv)
{
    return vdtest::runAllTests(argc, argv, [](int& c, char** v) -> std::unique_ptr<QCoreApplication> {
        return std::make_unique<OS_application>(c, v, OS_application::StartMode::Light);
    });
}
