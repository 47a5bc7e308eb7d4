// The preview-service file and the bracket-tray arch models.
#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QDataStream>
#include <QSaveFile>
#include <algorithm>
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
#include "MeshTransforms.h"
#include "meshDistance.h"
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

// "1.4" for tooth 14, as the pages name teeth.
QString toothLabel(const QString& id) { return id.size() == 2 ? QStringLiteral("%1.%2").arg(id[0]).arg(id[1]) : id; }

// How far a bracket's relief reaches into the arch past the arch's surface
// (mm): deep enough for the join with the arch to be a plain overlap of two
// solids.
constexpr float kReliefDepth = 1.0f;

// One bracket's relief made a closed solid joined to the arch: its open border
// carried by a ribbon to the arch's surface (0.2 mm inside it where the
// surface lies below the border, 0.1 mm inside the border where the border
// lies on it), then on into the arch and closed there (a relief that is a
// sound solid is taken as it is). Null when the relief has no border or the
// result is no sound solid.
Mesh* reliefSolid(const Mesh* relief, const meshkernel::rtEmbree& rt)
{
    std::unique_ptr<Mesh> R(new Mesh(const_cast<Mesh*>(relief), false, false));
    // A relief that is a solid already is joined as it is.
    if (meshkernel::judgeSolid(R.get()).sound()) return R.release();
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
    std::vector<point> inner, outer, deep;
    for (int v : loop) {
        const point p = R->vertices[size_t(v)];
        inner.push_back(p);
        const point o = p - 3.0f * N;
        // Where the relief overhangs the model's end (a crown at the end of
        // the scan) the ray meets nothing: the border goes straight in there.
        point h;
        const bool below = rt.hit(o, N, h, 0.0f, 1e30f, false) && meshkernel::dist(h, o) > 3.0f;
        outer.push_back(below ? h + 0.2f * N : p + 0.1f * N);
        deep.push_back(outer.back() + (kReliefDepth - 0.1f) * N);
    }
    EntityConstructor ec;
    std::unique_ptr<Mesh> ribbon(ec.make2CurvesRibbon(inner, outer, true, 1));
    std::unique_ptr<Mesh> into(ec.make2CurvesRibbon(outer, deep, true, 1));
    if (!ribbon || !into) return nullptr;
    meshkernel::catMeshes(R.get(), ribbon.release(), true);
    meshkernel::catMeshes(R.get(), into.release(), true);
    Mesh* S = meshkernel::weldMesh(R.release(), true, false, 1e-6f);
    if (!S) return nullptr;
    // The deep end closed, the solid turned to face outward.
    {
        meshkernel::HoleFiller filler(S);
        if (filler.getHolesNumber() > 0) filler.fillByHoleSize(filler.getLargerHolePointCount() + 1, true, true);
    }
    meshkernel::orientOutward(S);
    if (!meshkernel::judgeSolid(S).sound()) {
        delete S;
        return nullptr;
    }
    return S;
}

// The reliefs as a few closed solids apart from one another: reliefs that
// meet (brackets on crowded teeth) joined into one.
std::vector<Mesh*> apartSolids(std::vector<Mesh*> solids)
{
    auto boxesMeet = [](Mesh* a, Mesh* b) {
        a->need_bbox();
        b->need_bbox();
        for (int k = 0; k < 3; ++k)
            if (a->bbox.min[k] > b->bbox.max[k] + 0.05f || b->bbox.min[k] > a->bbox.max[k] + 0.05f) return false;
        return true;
    };
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < solids.size() && !joined; ++i)
            for (size_t j = i + 1; j < solids.size() && !joined; ++j) {
                if (!boxesMeet(solids[i], solids[j])) continue;
                std::vector<Mesh*> parts = meshkernel::booleanMeshes(0, solids[i], nullptr, solids[j], nullptr);
                if (parts.empty()) continue;
                auto* both = new Mesh;
                meshkernel::catMeshes(both, parts, true);
                if (both->faces.empty()) {
                    delete both;
                    continue;
                }
                delete solids[i];
                delete solids[j];
                solids[i] = both;
                solids.erase(solids.begin() + long(j));
                joined = true;
            }
    }
    return solids;
}

// Whether the tray holds a bracket's relief: its point farthest out of the arch
// lies on the tray's surface or inside it.
bool trayHolds(const meshkernel::meshDistance& tray, const meshkernel::meshDistance& arch, const Mesh* relief)
{
    float farthest = -1e30f;
    point top;
    for (const point& p : relief->vertices) {
        const float d = arch.getSignedDistanceFrom(p);
        if (d > farthest) farthest = d, top = p;
    }
    return farthest <= 0.05f || tray.getSignedDistanceFrom(top) <= 0.05f;
}

// The tray model of one arch: the arch with its base, joined with the bracket
// reliefs extended into the arch, in one piece and holding every relief. The
// exporter's check (checkExportedSolids) then judges it as every written solid
// is, mending it or refusing it with the reason. A relief that cannot be
// joined, or a tray that comes out in pieces, is told in the problems and
// the tray not made: a tray without a bracket's seat bonds no bracket there.
Mesh* trayModel(WorkerExporter* w, Object3D* arch, const point& dir, const QStringList& reliefNames,
                const QString& file)
{
    Mesh* B = meshkernel::cleanModelAndAddBase(new Mesh(arch->mesh, false, false), false, dir, point());
    if (!B) {
        w->problems << QCoreApplication::translate("WorkerExporter", "%1 was not written: the arch model could not "
                                                                     "be given its base.")
                           .arg(file);
        return nullptr;
    }
    meshkernel::cleanAllSingularVertices(B);
    meshkernel::keepLargerCluster(B);
    meshkernel::closeHoles(B, true, true, 20);
    // The based arch is made a sound solid before the reliefs are joined: a
    // boolean on a solid that is open or crosses itself has no defined inside
    // there, and the reliefs would be lost. The mend is told with the tray's file.
    if (const meshkernel::SolidVerdict before = meshkernel::judgeSolid(B); !before.sound())
        w->mended << mendedLine(file, before, meshkernel::mendSolid(B));
    meshkernel::orientOutward(B);

    std::vector<std::pair<QString, Object3D*>> cuts;
    for (const QString& name : reliefNames)
        for (Object3D* o : w->scene->getAllObjectStartingWithName(name))
            if (o->mesh) cuts.emplace_back(o->getName().mid(4), o);
    std::sort(cuts.begin(), cuts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList refused;
    std::vector<Mesh*> solids;
    {
        const meshkernel::rtEmbree rt(B);
        for (const auto& [tooth, o] : cuts)
            if (Mesh* r = reliefSolid(o->mesh, rt))
                solids.push_back(r);
            else
                refused << toothLabel(tooth);
    }
    const double archVolume = meshkernel::signedVolume(B);
    Mesh* T = B;
    if (!solids.empty()) {
        auto* C = new Mesh;
        for (Mesh* s : apartSolids(solids)) meshkernel::catMeshes(C, s, true);
        std::vector<Mesh*> parts = meshkernel::booleanMeshes(0, B, nullptr, C, nullptr);
        delete C;
        T = new Mesh;
        meshkernel::catMeshes(T, parts, true);
        delete B;
    }
    // A join cannot shrink the arch: an empty or smaller result lost it.
    if (T->faces.empty() || meshkernel::signedVolume(T) < archVolume * 0.99) {
        w->problems << QCoreApplication::translate("WorkerExporter",
                                                   "%1 was not written: joining the bracket seats to the arch "
                                                   "model failed.")
                           .arg(file);
        delete T;
        return nullptr;
    }
    meshkernel::cleanAllSingularVertices(T);
    for (int pass = 0; pass < 2; ++pass) {
        meshkernel::HoleFiller filler(T);
        if (filler.getHolesNumber() > 0) filler.fillByHoleSize(filler.getLargerHolePointCount() + 1, true, false);
        meshkernel::cleanAllSingularVertices(T);
    }
    // The tray is the piece with the arch; every seat must be on it (a piece
    // apart holds no seat a bracket could be bonded from).
    meshkernel::keepLargerCluster(T);
    {
        const meshkernel::meshDistance tray(T), onArch(arch->mesh);
        for (const auto& [tooth, o] : cuts)
            if (!refused.contains(toothLabel(tooth)) && !trayHolds(tray, onArch, o->mesh)) refused << toothLabel(tooth);
    }
    if (!refused.isEmpty()) {
        w->problems << QCoreApplication::translate("WorkerExporter",
                                                   "%1 was not written: the seats of the brackets on %2 could not "
                                                   "be joined to the arch model.")
                           .arg(file, refused.join(QStringLiteral(", ")));
        delete T;
        return nullptr;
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
                                   QFileInfo(w->workingArchPath).fileName());
    }
    if (Object3D* upper = w->scene->getObjectByName(QStringLiteral("upperArch")); upper && upper->mesh) {
        w->opposingArchPath = archSuffixPath(w->outputPath, true);
        w->opposingArchMesh = trayModel(w, upper, point(0, 1, 0), {QStringLiteral("cut_1"), QStringLiteral("cut_2")},
                                        QFileInfo(w->opposingArchPath).fileName());
    }
    return w;
}
