// The test main of the Qt test programs: the process set up before the
// application object (private user folders and settings, see TestProcess.h;
// offscreen widgets without a display) and the OpenGL 2.1 cases run on a true 2.1
// context.
//
// Mesa answers a 2.1 compatibility request with its newest compatibility context,
// and holds a process to 2.1 only through MESA_GL_VERSION_OVERRIDE, read before
// the first context. So a run that selects only cases of the 2.1 set (names
// ending in "/Compat21", as ctest runs them in a process of their own) forces the
// version for the whole process; a run that selects both runs the others in the
// process and the 2.1 cases in a child process held to 2.1, and fails unless the
// child ran every one of them and passed.
#pragma once

#include <QCoreApplication>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vdtest {

using AppFactory = std::function<std::unique_ptr<QCoreApplication>(int& argc, char** argv)>;

int runAllTests(int argc, char** argv, const AppFactory& makeApp);

// Whether a gtest filter ("positive[-negative]", patterns split by ':') selects
// the full test name.
bool filterSelects(const std::string& filter, const std::string& name);

// The number of tests a gtest run reports as run ("[==========] N tests from ...
// ran."), or -1 when the output has no such line.
int testsRunIn(const std::string& output);

}  // namespace vdtest
