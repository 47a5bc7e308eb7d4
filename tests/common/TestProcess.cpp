/*
 * Isolates a test process from the user's own folders and makes a crash name the case that was
 * running. The folders are made first, because code run later looks up its paths through the
 * environment variables they replace. A gtest listener keeps the running case's name in a fixed
 * buffer, which the signal handlers and the sanitizer callback read when the process dies. After
 * the run, the gtest counts decide whether a success is reported as skipped instead.
 */
#include "TestProcess.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

// Present only in programs linked with a sanitizer runtime.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));
// A weak symbol that no linked runtime defines has a null address, so the code tests the address
// to learn whether the sanitizer is there.
extern "C" void __asan_init() __attribute__((weak));

namespace vdtest {

namespace {

// A variable that is set but empty counts as unset.
std::string environmentOr(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}

}  // namespace

PrivateUserFolders::PrivateUserFolders()
{
    const std::string home = environmentOr("HOME", std::string());
    // Read before HOME is replaced, so caches stay in the user's real folder: with HOME=/home/u
    // and no XDG_CACHE_HOME this is /home/u/.cache.
    const std::string cache = environmentOr("XDG_CACHE_HOME", home.empty() ? std::string() : home + "/.cache");
    std::string pattern = environmentOr("TMPDIR", "/tmp") + "/vd-test-XXXXXX";
    // mkdtemp overwrites the X's in place. On failure rootDir stays empty, the environment is left
    // as it was and the destructor removes nothing.
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "cannot make the private user folders in %s: %s\n", pattern.c_str(), std::strerror(errno));
        return;
    }
    rootDir = pattern;
    const struct {
        const char* variable;
        const char* folder;
    } folders[] = {{"HOME", "home"},
                   {"XDG_CONFIG_HOME", "config"},
                   {"XDG_DATA_HOME", "data"},
                   {"XDG_STATE_HOME", "state"},
                   {"XDG_RUNTIME_DIR", "runtime"}};
    for (const auto& f : folders) {
        const std::string path = rootDir + "/" + f.folder;
        ::mkdir(path.c_str(), 0700);
        ::setenv(f.variable, path.c_str(), 1);
    }
    if (!cache.empty()) ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
}

PrivateUserFolders::~PrivateUserFolders()
{
    if (rootDir.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(rootDir, ignored);
}

namespace {

// The full name of the running case; written outside signal handlers only.
char runningCase[1024];

// Loops because write() may take only part of the text; it gives up on an error, as a dying
// process can do no more.
void writeAll(const char* text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, text, left);
        if (n <= 0) return;
        text += n;
        left -= size_t(n);
    }
}

// Async-signal-safe: fixed buffers and write() only.
void writeCrashLine(const char* cause)
{
    writeAll("\n[  CRASHED ] ");
    writeAll(runningCase[0] ? runningCase : "outside any test case");
    writeAll(cause);
    writeAll("\n");
}

// The signal stays blocked while its handler runs, so the one raised at the end is delivered on
// return and meets the default action.
void onFatalSignal(int sig)
{
    switch (sig) {
    case SIGSEGV: writeCrashLine(" (segmentation fault)"); break;
    case SIGBUS: writeCrashLine(" (bus error)"); break;
    case SIGFPE: writeCrashLine(" (arithmetic exception)"); break;
    case SIGILL: writeCrashLine(" (illegal instruction)"); break;
    case SIGABRT: writeCrashLine(" (aborted)"); break;
    default: writeCrashLine(" (fatal signal)"); break;
    }
    // The handler was reset on entry: the signal now ends the process as it would have.
    ::raise(sig);
}

void onSanitizerDeath()
{
    writeCrashLine(" (sanitizer report above)");
}

class RunningCaseListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo& info) override
    {
        std::snprintf(runningCase, sizeof runningCase, "%s.%s", info.test_suite_name(), info.name());
    }
    // Clearing the name makes a crash between cases read as outside any test case.
    void OnTestEnd(const testing::TestInfo&) override { runningCase[0] = '\0'; }
};

void installHandler(int sig, bool onAlternateStack)
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND restores the default action on entry; without it the raise in onFatalSignal
    // would enter the handler again and again.
    action.sa_flags = SA_RESETHAND | (onAlternateStack ? SA_ONSTACK : 0);
    ::sigaction(sig, &action, nullptr);
}

}  // namespace

void reportCrashesByName()
{
    // The listener list takes ownership of the object and deletes it.
    testing::UnitTest::GetInstance()->listeners().Append(new RunningCaseListener);
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(onSanitizerDeath);
    // AddressSanitizer reports faults itself (then calls the death callback): keep
    // its handlers. Elsewhere a fault may be a stack overflow, so the handler runs
    // on a stack of its own.
    const bool sanitizerHandlesFaults = __asan_init != nullptr;
    if (!sanitizerHandlesFaults) {
        // Static because the kernel keeps using this memory after the function returns. It serves
        // only the thread that registers it.
        static char alternateStack[64 * 1024];
        stack_t stack;
        std::memset(&stack, 0, sizeof stack);
        stack.ss_sp = alternateStack;
        stack.ss_size = sizeof alternateStack;
        ::sigaltstack(&stack, nullptr);
        for (int sig : {SIGSEGV, SIGBUS, SIGFPE}) installHandler(sig, true);
    }
    // The alternate stack is requested only when the branch above has registered one.
    for (int sig : {SIGILL, SIGABRT}) installHandler(sig, !sanitizerHandlesFaults);
}

namespace {
bool anySkipSkipsTheRun = false;
}

void skipRunWhenAnyCaseSkips() { anySkipSkipsTheRun = true; }

// Changes only a successful status. With 3 passed and 2 skipped the result stays 0 unless
// skipRunWhenAnyCaseSkips was called before; with 0 passed and 2 skipped it is kAllSkippedStatus.
// A run that selected no case has no skips and keeps 0.
int statusOfRun(int status)
{
    const testing::UnitTest& run = *testing::UnitTest::GetInstance();
    if (status == 0 && run.failed_test_count() == 0 && run.skipped_test_count() > 0 &&
        (anySkipSkipsTheRun || run.successful_test_count() == 0))
        return kAllSkippedStatus;
    return status;
}

int runTests(int argc, char** argv)
{
    PrivateUserFolders folders;
    testing::InitGoogleTest(&argc, argv);
    reportCrashesByName();
    return statusOfRun(RUN_ALL_TESTS());
}

}  // namespace vdtest
