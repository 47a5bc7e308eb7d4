// The set-up every test program makes (tests/common/TestProcess.h), checked on
// fresh runs of this very program: a case that brings the process down is named
// in the output, and the user folders of a run are its own and go with it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

namespace {

struct ProbeRun {
    std::string output;
    int status = 0;
};

// Runs this program on the one disabled probe case, output and errors together.
ProbeRun runProbe(const std::string& probe)
{
    // The shell that popen starts would read /proc/self/exe as itself: name this
    // program by its path.
    char self[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return {};
    const std::string command = "'" + std::string(self, size_t(length)) +
                                "' --gtest_also_run_disabled_tests --gtest_filter=DISABLED_TestProcessProbe." + probe + " 2>&1";
    ProbeRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    run.status = ::pclose(pipe);
    return run;
}

std::string environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool folderExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// "NAME=value" lines of a probe's output.
std::map<std::string, std::string> reportedFolders(const std::string& output)
{
    std::map<std::string, std::string> folders;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (line.rfind("folder ", 0) == 0 && eq != std::string::npos)
            folders[line.substr(7, eq - 7)] = line.substr(eq + 1);
    }
    return folders;
}

}  // namespace

// The probes: run only by the tests below, in a child process.
TEST(DISABLED_TestProcessProbe, Segfaults)
{
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

TEST(DISABLED_TestProcessProbe, Aborts)
{
    std::abort();
}

TEST(DISABLED_TestProcessProbe, ReportsItsFolders)
{
    for (const char* name :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME"})
        std::printf("folder %s=%s\n", name, environmentValue(name).c_str());
}

TEST(TestProcess, ACaseThatEndsTheProcessIsNamed)
{
    for (const char* probe : {"Segfaults", "Aborts"}) {
        SCOPED_TRACE(probe);
        const ProbeRun run = runProbe(probe);
        EXPECT_FALSE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
        EXPECT_NE(run.output.find(std::string("[  CRASHED ] DISABLED_TestProcessProbe.") + probe), std::string::npos)
            << run.output;
    }
}

// Each run gets its own home, configuration, data, state and runtime folders in a
// temporary folder it removes at exit; the cache folder stays the caller's.
TEST(TestProcess, EachRunHasItsOwnUserFoldersAndRemovesThem)
{
    const ProbeRun first = runProbe("ReportsItsFolders");
    const ProbeRun second = runProbe("ReportsItsFolders");
    ASSERT_TRUE(WIFEXITED(first.status) && WEXITSTATUS(first.status) == 0) << first.output;
    const std::map<std::string, std::string> a = reportedFolders(first.output), b = reportedFolders(second.output);
    ASSERT_EQ(a.size(), 6u) << first.output;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
        SCOPED_TRACE(name);
        const std::string folder = a.at(name);
        EXPECT_NE(folder.find("/vd-test-"), std::string::npos) << folder;
        EXPECT_NE(folder, environmentValue(name)) << "the caller's own folder";
        EXPECT_NE(folder, b.at(name)) << "two runs share a folder";
        EXPECT_FALSE(folderExists(folder)) << "left behind: " << folder;
    }
    EXPECT_EQ(a.at("XDG_CACHE_HOME"), environmentValue("XDG_CACHE_HOME"));
}
