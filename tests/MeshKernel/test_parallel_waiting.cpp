// Programs linked with the mesh library start with idle OpenMP threads sleeping
// (OMP_WAIT_POLICY=passive) unless the user chose a policy: checked on fresh
// starts of this very program with a chosen environment.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "TestMeshes.h"

extern char** environ;

namespace {

// A start of this program with VD_WAIT_POLICY_REPORT set is a child of the test
// below: it writes the policy it started with to that file and ends at once,
// before any test runs.
const bool kReportedAsChild = [] {
    const char* report = std::getenv("VD_WAIT_POLICY_REPORT");
    if (!report) return false;
    const char* policy = std::getenv("OMP_WAIT_POLICY");
    std::ofstream(report) << (policy ? policy : "<unset>") << "\n";
    std::_Exit(0);
}();

// Runs this program again with the environment without OMP_WAIT_POLICY plus
// `extra`, and returns what the child reported.
std::string policySeenByFreshStart(const std::string& extra)
{
    testmesh::TempDir dir;
    const std::string out = dir.file("policy.txt");
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("OMP_WAIT_POLICY=", 0) != 0) env.emplace_back(*e);
    env.push_back("VD_WAIT_POLICY_REPORT=" + out);
    if (!extra.empty()) env.push_back(extra);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    char* argv[] = {self.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) != 0) return "<spawn failed>";
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "<child failed>";
    std::ifstream in(out);
    std::string seen;
    std::getline(in, seen);
    return seen;
}

}  // namespace

TEST(ParallelWaiting, StartsWithPassiveWaitingUnlessChosen)
{
    EXPECT_EQ(policySeenByFreshStart(""), "passive");
    EXPECT_EQ(policySeenByFreshStart("OMP_WAIT_POLICY=active"), "active");
}
