// What every test program sets up before its first test, whatever its main.
//
// Private user folders: the process gets its own home, configuration, data, state
// and runtime folders (HOME and the XDG variables, set before anything reads them)
// in a temporary folder removed at exit, so that no test reads or writes the user's
// own files and two test programs running side by side never meet in one file.
// The cache folder stays the user's: the tools scripts/install-deps.sh fetches
// there (the glTF validator) and the font and shader caches are read from it.
//
// Crashes by name: a case that ends the process (a signal, an abort, a sanitizer
// report) prints "[  CRASHED ] Suite.Case" before the process dies, so a run of
// many cases in one process still names the case that brought it down.
#pragma once

#include <string>

namespace vdtest {

class PrivateUserFolders {
public:
    PrivateUserFolders();
    ~PrivateUserFolders();
    PrivateUserFolders(const PrivateUserFolders&) = delete;
    PrivateUserFolders& operator=(const PrivateUserFolders&) = delete;

    // The temporary folder that holds the others (empty when it could not be made).
    const std::string& root() const { return rootDir; }

private:
    std::string rootDir;
};

// Installs the crash report; call after testing::InitGoogleTest.
void reportCrashesByName();

// The exit status of a run whose every selected case was skipped (none failed,
// none passed): ctest shows such a test as skipped (SuiteTests.cmake), not as
// passed.
constexpr int kAllSkippedStatus = 77;
// RUN_ALL_TESTS's status, or kAllSkippedStatus when every case that ran skipped
// (or, in a program that asked for it, when none failed and any skipped).
int statusOfRun(int status);
// Asked by a program whose skipped case means the run is not a pass (the
// real-scan cells: a cell known open skips, and its workflow must not read as
// passed).
void skipRunWhenAnyCaseSkips();

// The whole set-up of a test program without an application object: private
// folders, crash report, then every selected test.
int runTests(int argc, char** argv);

}  // namespace vdtest
