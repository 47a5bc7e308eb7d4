// The preview-service file and the bracket-tray arch models.
#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QDataStream>
#include <QSaveFile>
#include <memory>

#include "AppMeshFiles.h"
#include "EntityConstructor.h"
#include "HoleFiller.h"
#include "Mesh.h"
#include "MeshBooleans.h"
#include "MeshComponents.h"
#include "ModelBase.h"
#include "Object3D.h"
#include "cleaner.h"
#include "customopenglscene.h"
#include "rt/basicraytracing.h"
#include "PrintableSolid.h"
#include "workerexporter.h"

using meshkernel::Mesh;
using meshkernel::point;

WorkerExporter* workervsx(WorkerExporter* w)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QDataStream out(&buffer);
        out.setVersion(QDataStream::Qt_5_6);
        out << qint32(0xC0C0DADA) << qint32(4) << w->patientName << w->caseId << w->colour;
        auto record = [&](const Mesh* m) {
            out << bool(m != nullptr);
            if (m) writeMeshData(out, m);
        };
        record(w->framework ? w->framework->mesh : nullptr);
        record(w->supports ? w->supports->mesh : nullptr);
        record(w->upperWorkingArch ? w->workingArch : w->opposingArchMesh);
        record(w->upperWorkingArch ? w->opposingArchMesh : w->workingArch);
    }
    QSaveFile file(w->outputPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        w->problems << QStringLiteral("%1 was not written").arg(w->outputPath);
    return w;
}

namespace {

// One relief extended to the arch surface by a ribbon from its open border;
// null when it has no border or a ray misses the arch.
Mesh* reliefWithRibbon(const Mesh* relief, const meshkernel::rtEmbree& rt)
{
    std::unique_ptr<Mesh> R(new Mesh(const_cast<Mesh*>(relief), false, false));
    std::vector<int> loop;
    {
        meshkernel::HoleFiller filler(R.get());
        if (filler.getHolesNumber() < 1 || !filler.getHole(0, loop) || loop.size() < 3) return nullptr;
    }
    const int n = int(loop.size());
    const point p0 = R->vertices[size_t(loop[0])];
    const point p1 = R->vertices[size_t(loop[size_t(std::lround(n / 3.0) % n)])];
    const point p2 = R->vertices[size_t(loop[size_t(std::lround(2.0 * n / 3.0) % n)])];
    point N = meshkernel::cross(p1 - p0, p2 - p0);
    N = meshkernel::len2(N) > 0.0f ? meshkernel::normalized(N) : point(0, 1, 0);
    if (meshkernel::dot(N, R->barycenter() - p0) > 0.0f) N = -N;
    std::vector<point> inner, outer;
    for (int v : loop) {
        const point p = R->vertices[size_t(v)];
        inner.push_back(p);
        const point o = p - 3.0f * N;
        point h;
        // A ray that misses leaves the rings uneven: the relief is left out.
        if (!rt.hit(o, N, h, 0.0f, 1e30f, false)) return nullptr;
        outer.push_back(meshkernel::dist(h, o) > 3.0f ? h + 0.2f * N : p + 0.1f * N);
    }
    EntityConstructor ec;
    Mesh* ribbon = ec.make2CurvesRibbon(inner, outer, true, 1);
    if (!ribbon) return nullptr;
    meshkernel::catMeshes(R.get(), ribbon, true);
    return meshkernel::weldMesh(R.release(), true, false, 1e-6f);
}

// The tray model of one arch: the arch with its base, joined with the bracket
// reliefs extended to the arch. The exporter's check (checkExportedSolids)
// judges it as every written solid is, mending it or refusing it with the reason.
Mesh* trayModel(WorkerExporter* w, Object3D* arch, const point& dir, const QStringList& reliefNames,
               const QString& path)
{
    Mesh* B = meshkernel::cleanModelAndAddBase(new Mesh(arch->mesh, false, false), false, dir, point());
    if (!B) return nullptr;
    meshkernel::cleanAllSingularVertices(B);
    meshkernel::keepLargerCluster(B);
    meshkernel::closeHoles(B, true, true, 20);
    // The based arch is made a sound solid before the reliefs are joined: a
    // boolean on a solid turned inside out (a scan whose faces face inward) or
    // crossing itself has no defined inside, and the reliefs would be lost.
    // The mend is told with the tray's file.
    if (const meshkernel::SolidVerdict before = meshkernel::judgeSolid(B); !before.sound())
        w->mended << mendedLine(path, before, meshkernel::mendSolid(B));
    auto* C = new Mesh;
    {
        const meshkernel::rtEmbree rt(B);
        for (const QString& name : reliefNames)
            for (Object3D* o : w->scene->getAllObjectStartingWithName(name))
                if (o->mesh)
                    if (Mesh* r = reliefWithRibbon(o->mesh, rt)) meshkernel::catMeshes(C, r, true);
    }
    Mesh* T = B;
    if (!C->faces.empty()) {
        std::vector<Mesh*> parts = meshkernel::booleanMeshes(0, B, nullptr, C, nullptr);
        T = new Mesh;
        meshkernel::catMeshes(T, parts, true);
        delete B;
        if (T->faces.empty()) {
            w->problems << QStringLiteral("Joining the bracket reliefs failed");
            delete T;
            delete C;
            return nullptr;
        }
    }
    delete C;
    meshkernel::keepLargerCluster(T);
    meshkernel::cleanAllSingularVertices(T);
    meshkernel::keepLargerCluster(T);
    for (int pass = 0; pass < 2; ++pass) {
        meshkernel::HoleFiller filler(T);
        if (filler.getHolesNumber() > 0) filler.fillByHoleSize(filler.getLargerHolePointCount() + 1, true, false);
        meshkernel::cleanAllSingularVertices(T);
        meshkernel::keepLargerCluster(T);
    }
    return T;
}

}  // namespace

WorkerExporter* workerBracketTray(WorkerExporter* w)
{
    if (!w->scene) return w;
    if (Object3D* lower = w->scene->getObjectByName(QStringLiteral("lowerArch")); lower && lower->mesh) {
        w->workingArchPath = archSuffixPath(w->outputPath, false);
        w->workingArch = trayModel(w, lower, point(0, -1, 0), {QStringLiteral("cut_3"), QStringLiteral("cut_4")},
                                   w->workingArchPath);
    }
    if (Object3D* upper = w->scene->getObjectByName(QStringLiteral("upperArch")); upper && upper->mesh) {
        w->opposingArchPath = archSuffixPath(w->outputPath, true);
        w->opposingArchMesh = trayModel(w, upper, point(0, 1, 0), {QStringLiteral("cut_1"), QStringLiteral("cut_2")},
                                        w->opposingArchPath);
    }
    return w;
}
