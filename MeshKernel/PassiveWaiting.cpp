// Linked into every program that uses the mesh library (see CMakeLists.txt):
// OpenMP threads that have finished their share of a parallel loop sleep
// instead of spinning.
//
// GCC's OpenMP runtime lets idle threads spin for a few milliseconds by default.
// On a machine busy with other work the spinning threads take the cores away
// from the threads that still have work, and a parallel loop can end up slower
// than the same loop on one thread. OMP_WAIT_POLICY=passive makes them sleep at
// once. The runtime reads the variable once, while it is loaded, before any
// constructor or main of the program runs; the earliest hook a program has
// (.preinit_array) runs before that, but the C library restores the original
// environment after it. So the hook starts the program anew with the variable
// added, once, when the user has not set it: same process id, arguments and
// environment otherwise. A user's own value (e.g. OMP_WAIT_POLICY=active) is kept.
#include <cstring>

#include <unistd.h>

namespace {

constexpr const char kSetting[] = "OMP_WAIT_POLICY=passive";
constexpr size_t kMaxEnvironment = 4096;

bool hasVariable(char** envp, const char* prefix, size_t prefixLength)
{
    for (char** e = envp; e && *e; ++e)
        if (std::strncmp(*e, prefix, prefixLength) == 0) return true;
    return false;
}

// Programs run under valgrind would leave its control on the new start (it
// follows a program's own exec only when asked to): they keep the default.
bool underValgrind(char** envp)
{
    for (char** e = envp; e && *e; ++e)
        if (std::strncmp(*e, "LD_PRELOAD=", 11) == 0 && std::strstr(*e, "vgpreload")) return true;
    return false;
}

void restartWithPassiveWaiting(int /*argc*/, char** argv, char** envp)
{
    if (!argv || !envp || hasVariable(envp, "OMP_WAIT_POLICY=", 16) || underValgrind(envp)) return;
    char* env[kMaxEnvironment + 2];
    size_t n = 0;
    while (envp[n]) {
        if (n == kMaxEnvironment) return;
        env[n] = envp[n];
        ++n;
    }
    env[n++] = const_cast<char*>(kSetting);
    env[n] = nullptr;
    execve("/proc/self/exe", argv, env);
    // Only reached when the new start failed (no /proc): run with the default.
}

__attribute__((section(".preinit_array"), used)) void (*const kRestartHook)(int, char**, char**) =
    restartWithPassiveWaiting;

}  // namespace
