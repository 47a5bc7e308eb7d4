/*
 * Answers small questions for the commands about a mesh normal, closeness to the bands and whether
 * a path is a file.
 */
#include "commandkit.h"

#include <QFileInfo>
#include <QLatin1String>

#include "Object3D.h"
#include "customopenglscene.h"

namespace cmdkit {

point localNormal(const Object3D* o, const point& p)
{
    float n[3] = {0.0f, 0.0f, 0.0f};
    if (o) o->getLocalNormalByPoint(&p[0], n, -1.0f);
    return point(n[0], n[1], n[2]);
}

bool onBands(CustomOpenGLScene* scene, const point& p)
{
    for (const char* band : {"band_0", "band_1"}) {
        Object3D* b = scene->getObjectByName(QLatin1String(band));
        if (!b || !b->getMesh()) continue;
        point q;
        // dist2 gives a squared distance, so 0.04 stands for 0.2 mm; a hit exactly that far away
        // does not count.
        if (b->getNearestPoint(p, q, 0.04f, true) && meshkernel::dist2(q, p) < 0.04f) return true;
    }
    return false;
}

bool isExistingFile(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

}  // namespace cmdkit
