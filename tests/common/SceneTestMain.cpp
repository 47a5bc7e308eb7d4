// Test main of the scene objects and the view: a plain widget application exists
// before any test; nothing of the application layer is linked.
#include <QApplication>

#include "TestMain.h"

int main(int argc, char** argv)
{
    return vdtest::runAllTests(argc, argv, [](int& c, char** v) -> std::unique_ptr<QCoreApplication> {
        return std::make_unique<QApplication>(c, v);
    });
}
