// Process entry of Vistrada Designer: fixes the OpenGL surface format before any
// window exists, then runs the application object.
#include <QSurfaceFormat>

#include <csignal>

#include "Mesh.h"
#include "os_application.h"

int main(int argc, char** argv)
{
    meshkernel::Mesh::set_verbose(false);
    qInstallMessageHandler(emptyMessageHandler);
    // A write beyond the user's file-size limit (ulimit -f) fails with its error,
    // which the save reports, instead of ending the program with the unsaved work.
    std::signal(SIGXFSZ, SIG_IGN);

    // "-opengl3" anywhere selects a 3.3 core profile; otherwise 2.1 compatibility.
    QSurfaceFormat::setDefaultFormat(startupSurfaceFormat(argc, argv));

    QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    OS_application app(argc, argv);
    return app.exec();
}
