// The scene as the listener of the 6-DOF SpaceMouse: motion records move the
// camera in screen directions, buttons trigger view and workflow actions.
#include <cmath>

#include "customopenglscene.h"

void CustomOpenGLScene::spaceMouseMovements(const double* m)
{
    if (m == nullptr) return;
    using X = meshkernel::xform;
    // S: the device's rotation, in view coordinates.
    const double a = std::sqrt(m[3] * m[3] + m[4] * m[4] + m[5] * m[5]);
    const X S = a > 1e-12 ? X::rotation(a, m[3] / a, m[4] / a, m[5] / a) : X::identity();
    const X M = S * viewRotation();

    // Z-Y-Z angles of S * R, phi kept in [0, pi].
    double f = std::atan2(M(1, 2), M(0, 2));
    double t = std::atan2(std::sqrt(M(0, 2) * M(0, 2) + M(1, 2) * M(1, 2)), M(2, 2));
    if (f < 0.0) {
        f += M_PI;
        t = -t;
    }
    const double c = std::cos(f), s = std::sin(f);
    phi = f;
    theta = t;
    psi = std::atan2(c * M(1, 0) - s * M(0, 0), c * M(1, 1) - s * M(0, 1));

    zoom = zoom * (1.0 + m[2]);

    // The view turns about its rotation centre, then pans in screen directions.
    double turned[3];
    for (int i = 0; i < 3; ++i) turned[i] = S(i, 0) * shift[0] + S(i, 1) * shift[1] + S(i, 2) * shift[2];
    shift[0] = turned[0] + m[0] / zoom;
    shift[1] = turned[1] + m[1] / zoom;
    shift[2] = turned[2];

    markHandlers();
    update();
}

void CustomOpenGLScene::spaceMouseButton(const int&) {}

void CustomOpenGLScene::spaceMouseButtonUserFunction(const int& code)
{
    switch (code) {
    case 0:
        emit showSpaceMouseDialog();
        break;
    case 1:
        ZoomAll(false);
        break;
    case 2:
        emit goPrevious();
        break;
    case 3:
        emit goNext();
        break;
    default:
        break;
    }
}
