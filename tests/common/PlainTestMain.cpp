// Test main of the programs without an application object (the mesh and part
// libraries, the appliance builders).
#include "TestProcess.h"

int main(int argc, char** argv)
{
    return vdtest::runTests(argc, argv);
}
