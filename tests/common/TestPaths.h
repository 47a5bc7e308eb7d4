// Where the tests find this checkout: the repository's root (to read its files or
// run its scripts) and the program. The build writes them into a source of their
// own (build/tests/generated/TestPaths.cpp, compiled into vd_test_process), so
// that no other object holds the checkout's folder and the compiler cache serves
// every test source to a clone in another folder.
#pragma once

namespace vdtest {

// The repository's root, without a trailing slash.
const char* sourceDir();
// The path of the program's executable (empty in a build without the program).
const char* programPath();

}  // namespace vdtest
