/*
 * Builds the solids of a finished distalizer and describes them for saving. The scene readers
 * collect what depends on placed objects (bracket frames, retention holers, molar parts), while
 * exporter works only on the meshes in its record and stores its results there. Each side is
 * joined from its parts, cut by the arch, welded, closed and then drilled. The results are then
 * listed either as separate part files or as items of one glTF scene, and both lists hold plain
 * pointers to meshes owned elsewhere, so they must be used before freeOwned runs.
 */
#include "distalizerexport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <algorithm>
#include <memory>

#include "AppMeshFiles.h"
#include "Frames.h"
#include "HoleFiller.h"
#include "KDtree.h"
#include "MeshBooleans.h"
#include "MeshComponents.h"
#include "MeshRemove.h"
#include "MeshTransforms.h"
#include "ModelBase.h"
#include "Object3D.h"
#include "QuarnelDigitalDistalizerConstructor.h"
#include "cleaner.h"
#include "customopenglscene.h"

using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::xform;

// Frees the holers, the molar parts and the results built by exporter. The brackets, jigs, cuts,
// arms, connectors, bands and arches are not in the list and stay with their owner. Each pointer
// is nulled after its delete, so a second call does nothing.
void WorkerDigitalDistalizerExporter::freeOwned()
{
    for (Mesh** m : {&leftHoler, &rightHoler, &leftDistalizer, &rightDistalizer, &upperModel, &lowerModel,
                     &molarParts, &bandsResult}) {
        delete *m;
        *m = nullptr;
    }
}

namespace distalizer {

namespace {

// The literals passed in are marked with QT_TRANSLATE_NOOP under the same "DistalizerExport"
// context; with another context the lookup would fall back to the source text.
QString problemText(const char* text) { return QCoreApplication::translate("DistalizerExport", text); }

// The mesh welded at tol; the mesh itself when nothing merges (then not a copy).
Mesh* welded(Mesh* m, bool manifoldCheck, float tol)
{
    // A null result means nothing was merged. Otherwise the input is deleted here, so callers must
    // overwrite their own pointer with the returned one.
    Mesh* g = meshkernel::gluedMesh(m, manifoldCheck, false, tol);
    if (!g) return m;
    delete m;
    return g;
}

// Closes the open borders of a part so that the booleans take it as a solid.
void closeBorders(Mesh* m)
{
    meshkernel::HoleFiller holes(m);
    if (holes.getHolesNumber() > 0) holes.fillByHoleSize(0, true, true);
    m->need_normals(true);
}

// All pieces of booleanMeshes in one new mesh; null when the operation failed.
Mesh* booleanAll(int op, Mesh* a, Mesh* b)
{
    std::vector<Mesh*> pieces = meshkernel::booleanMeshes(op, a, nullptr, b, nullptr);
    if (pieces.empty()) return nullptr;
    auto* out = new Mesh;
    meshkernel::catMeshes(out, pieces, true);
    return out;
}

}  // namespace

// Neither argument is deleted: the caller gets a new mesh and decides what to do with the old one.
// Keeping only the largest cluster drops loose fragments that the cutter separates from the body.
Mesh* subtractKeepLargest(Mesh* mesh, Mesh* cutter)
{
    if (!mesh) return nullptr;
    Mesh* out = booleanAll(meshkernel::BOOL_DIFFERENCE, mesh, cutter);
    if (!out) return nullptr;
    meshkernel::keepLargerCluster(out);
    return out;
}

// Joins bracket, arm and optional connector into one shell, unites it with the jig and subtracts
// the seat. All inputs are copied before being changed, and the caller owns the result. A missing
// bracket, jig or arm gives null without a problem line, as that side simply isn't present; a
// failed union or seat cut gives null with one.
Mesh* buildDistalizerSide(Mesh* bracket, Mesh* jig, Mesh* cut, Mesh* arm, Mesh* seat, Mesh* connector,
                          QStringList* problems)
{
    if (!bracket || !jig || !arm) return nullptr;
    auto fail = [problems](const char* text) -> Mesh* {
        if (problems) *problems << problemText(text);
        return nullptr;
    };
    // The bracket's faces without its marker vertices, the arm appended, welded.
    auto* M = new Mesh(bracket, false, false);
    // Done on the copy only: readBracketFrame still needs the marker vertices at the end of the
    // placed bracket's own vertex array.
    meshkernel::remove_unused_vertices(M);
    meshkernel::catMeshes(M, new Mesh(arm, false, false), true);
    Mesh* G = welded(M, false, 1e-5f);

    if (connector) {
        auto* c = new Mesh(connector, false, false);
        std::vector<int> loop;
        meshkernel::HoleFiller border(c);
        // Each vertex of the connector's first border loop is moved onto the nearest vertex of the
        // bracket and arm shell. Without this the two borders would rarely lie within the 1e-5
        // weld distance, and the connector would stay a separate piece.
        if (border.getHole(0, loop) && !G->vertices.empty()) {
            const meshkernel::KDtree tree(G->vertices);
            for (int v : loop) {
                const int k = tree.closest_to_pt_idx(c->vertices[size_t(v)].data());
                if (k >= 0) c->vertices[size_t(v)] = G->vertices[size_t(k)];
            }
        }
        meshkernel::catMeshes(G, c, true);
        G = welded(G, false, 1e-5f);
    }
    // The booleans take closed operands: the open ends of the arm are closed first.
    closeBorders(G);

    std::unique_ptr<Mesh> J;
    if (cut) {
        std::unique_ptr<Mesh> jigCopy(new Mesh(jig, false, false));
        closeBorders(jigCopy.get());
        J.reset(booleanAll(meshkernel::BOOL_DIFFERENCE, jigCopy.get(), cut));
        // When the difference yields nothing, the closed but uncut jig goes into the union, and no
        // problem is recorded.
        if (!J) J = std::move(jigCopy);
        else meshkernel::keepLargerCluster(J.get());
    } else {
        J.reset(new Mesh(jig, false, false));
        closeBorders(J.get());
    }
    // From here the joined shell is owned by a smart pointer, so the early returns below release
    // it.
    std::unique_ptr<Mesh> Gowned(G);
    std::unique_ptr<Mesh> U(booleanAll(meshkernel::BOOL_UNION, G, J.get()));
    if (!U || U->faces.empty()) return fail(QT_TRANSLATE_NOOP("DistalizerExport", "A distalizer side could not be joined to its jig."));

    std::unique_ptr<Mesh> R;
    if (seat) {
        // The seat is subtracted after the union so that one cut shapes bracket, arm, connector
        // and jig alike.
        R.reset(booleanAll(meshkernel::BOOL_DIFFERENCE, U.get(), seat));
        if (!R || R->faces.empty()) return fail(QT_TRANSLATE_NOOP("DistalizerExport", "A distalizer side could not be cut by the arch."));
    } else {
        R = std::move(U);
    }
    meshkernel::keepLargerCluster(R.get());
    meshkernel::HoleFiller holes(R.get());
    if (holes.getHolesNumber() > 0) holes.fillSingleHole(0, false, true);
    R->need_normals(true);
    return R.release();
}

// The frame is read from the last four vertices: with 1000 vertices, 996 is the origin, 997 lies
// along x and 998 along y. The last one is not read. Anything that reorders or removes vertices of
// the placed bracket breaks this. Output pointers may be null.
bool readBracketFrame(CustomOpenGLScene* scene, const QString& tooth, point* origin, point* x, point* y)
{
    Object3D* b = scene ? scene->getObjectByName(QStringLiteral("bracket_") + tooth) : nullptr;
    if (!b || !b->getMesh()) return false;
    const std::vector<point>& v = b->getMesh()->vertices;
    const size_t n = v.size();
    if (n < 4) return false;
    if (origin) *origin = v[n - 4];
    if (x) *x = meshkernel::normalized(v[n - 3] - v[n - 4]);
    if (y) *y = meshkernel::normalized(v[n - 2] - v[n - 4]);
    return true;
}

Mesh* makeRetentionHoler(CustomOpenGLScene* scene, const QString& tooth, bool aesthetic, bool anterior,
                         bool posterior)
{
    if (!anterior && !posterior) return nullptr;
    const int set = aesthetic ? 1 : 0;
    std::unique_ptr<Mesh> holers(new Mesh);
    if (anterior) meshkernel::catMeshes(holers.get(), QuarnelDigitalDistalizerConstructor::getHoler(tooth, set, 0), true);
    if (posterior) meshkernel::catMeshes(holers.get(), QuarnelDigitalDistalizerConstructor::getHoler(tooth, set, 1), true);
    Object3D* placed = scene ? scene->getObjectByName(QStringLiteral("bracket_") + tooth) : nullptr;
    if (!placed || !placed->getMesh()) return nullptr;
    std::unique_ptr<Mesh> library(QuarnelDigitalDistalizerConstructor::getBrackets(tooth, set));
    if (!library) return nullptr;
    xform T;
    // The holers come in the library bracket's coordinates. The rigid motion that takes that
    // bracket onto the placed one is therefore applied to them too, which puts the holes where the
    // bracket now sits.
    meshkernel::fitRigidTransformSampled(library.get(), placed->getMesh()->vertices, T, 1);
    meshkernel::apply_xform(holers.get(), T, true, true);
    holers->need_normals(true);
    return holers.release();
}

// A molar without a placed bracket or library part is skipped. The result is never null but may be
// an empty mesh, which is why exporter tests its faces before subtracting it. The caller owns it.
Mesh* placedMolarParts(CustomOpenGLScene* scene)
{
    auto* parts = new Mesh;
    for (const char* molar : {"16", "26"}) {
        point O, X, Y;
        if (!readBracketFrame(scene, QLatin1String(molar), &O, &X, &Y)) continue;
        Mesh* part = QuarnelDigitalDistalizerConstructor::getBracketsCut(QLatin1String(molar), 1);
        if (!part) continue;
        // The library origin differs between the molars only in the sign of z: "16" starts with
        // '1' and gets -0.8, "26" gets 0.8.
        const point libraryOrigin(0.0f, 1.8f, molar[0] == '1' ? -0.8f : 0.8f);
        meshkernel::apply_xform(part, meshkernel::WCStoWCS(libraryOrigin, point(1, 0, 0), point(0, 1, 0), O, X, Y),
                                true, true);
        meshkernel::catMeshes(parts, part, true);
    }
    return parts;
}

QString vertexArrayMd5(const Mesh* mesh)
{
    if (!mesh || mesh->vertices.empty()) return QString();
    // The digest runs over the raw memory of the array, so a point must be exactly three floats
    // with no padding. Faces don't enter it, while vertex order does.
    static_assert(sizeof(point) == 3 * sizeof(float));
    // fromRawData makes no copy; the mesh must stay unchanged until the hash is taken.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(mesh->vertices.data()),
                                                     qsizetype(mesh->vertices.size() * sizeof(point)));
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

GltfExtras productionMetadata(const QString& workId, const QString& timeStamp, bool opaqueParts, bool haveBands,
                              const QString& leftTooth, const QString& rightTooth, bool anteriorHole,
                              bool posteriorHole)
{
    GltfExtras extras;
    extras << qMakePair(QStringLiteral("WorkID"), workId) << qMakePair(QStringLiteral("WorkTimeStamp"), timeStamp)
           << qMakePair(QStringLiteral("WorkMaterial"), opaqueParts ? QStringLiteral("Metal") : QStringLiteral("Aestetic"))
           << qMakePair(QStringLiteral("WorkType"),
                        haveBands ? QStringLiteral("Tube on bands") : QStringLiteral("Tube only"))
           << qMakePair(QStringLiteral("WorkLeftToothID"), leftTooth)
           << qMakePair(QStringLiteral("WorkRightToothID"), rightTooth);
    // A hole that was not chosen has no entry at all, rather than one saying "no".
    if (anteriorHole) extras << qMakePair(QStringLiteral("WorkRetentionHoleAnterior"), QStringLiteral("yes"));
    if (posteriorHole) extras << qMakePair(QStringLiteral("WorkRetentionHolePosterior"), QStringLiteral("yes"));
    return extras;
}

WorkerDigitalDistalizerExporter* exporter(WorkerDigitalDistalizerExporter* w)
{
    std::unique_ptr<Mesh> seat;
    if (w->upperArch && !w->upperArch->vertices.empty()) {
        // The seat is a copy because the offset moves its vertices, and the unmoved arch is needed
        // again below for the upper model.
        seat.reset(new Mesh(w->upperArch, false, false));
        seat->need_normals();
        meshkernel::offset(seat.get(), 0.03f);
    } else {
        w->problems << problemText(QT_TRANSLATE_NOOP("DistalizerExport", "No upper arch: the distalizer parts are not seated on it."));
    }
    w->rightDistalizer = buildDistalizerSide(w->rightBracket, w->rightJig, w->rightCut, w->rightArm, seat.get(),
                                             w->rightConnector, &w->problems);
    w->leftDistalizer = buildDistalizerSide(w->leftBracket, w->leftJig, w->leftCut, w->leftArm, seat.get(),
                                            w->leftConnector, &w->problems);
    seat.reset();

    // Takes both pointers by reference, since welding and drilling may replace the part. If
    // drilling fails, the undrilled part is kept and a problem is noted. The holer is deleted and
    // nulled here so that freeOwned won't delete it again; for a missing part it is left to
    // freeOwned.
    auto finish = [w](Mesh*& part, Mesh*& holer) {
        if (!part) return;
        part = welded(part, true, 0.001f);
        {
            meshkernel::HoleFiller holes(part);
            if (holes.getHolesNumber() > 0) holes.fillByHoleSize(1000, true, true);
        }
        part->need_normals(true);
        if (holer) {
            if (Mesh* cut = subtractKeepLargest(part, holer)) {
                delete part;
                part = cut;
            } else {
                w->problems << problemText(QT_TRANSLATE_NOOP("DistalizerExport", "The retention holes could not be cut into a distalizer side."));
            }
            delete holer;
            holer = nullptr;
        }
    };
    finish(w->rightDistalizer, w->rightHoler);
    finish(w->leftDistalizer, w->leftHoler);

    if (w->bands) {
        if (w->molarParts && !w->molarParts->faces.empty()) {
            w->bandsResult = booleanAll(meshkernel::BOOL_DIFFERENCE, w->bands, w->molarParts);
            if (!w->bandsResult) w->problems << problemText(QT_TRANSLATE_NOOP("DistalizerExport", "The molar parts could not be taken from the bands."));
        } else {
            // With nothing to subtract, a copy is stored, because freeOwned deletes bandsResult
            // but must not touch the bands themselves.
            w->bandsResult = new Mesh(w->bands, false, false);
        }
    }
    const point up(w->baseDirection[0], w->baseDirection[1], w->baseDirection[2]);
    if (w->upperArch && !w->upperArch->vertices.empty())
        w->upperModel = meshkernel::cleanModelAndAddBase(new Mesh(w->upperArch, false, false), false, up, point(0, 0, 0));
    // The lower arch gets its base in the opposite direction to the upper one, hence the negated
    // vector.
    if (w->lowerArch && !w->lowerArch->vertices.empty())
        w->lowerModel = meshkernel::cleanModelAndAddBase(new Mesh(w->lowerArch, false, false), false, -up, point(0, 0, 0));
    return w;
}

std::vector<PartFile> finalPartFiles(const QString& path, bool opaqueParts,
                                     const WorkerDigitalDistalizerExporter& r, const Mesh* leftTransferBite,
                                     const Mesh* rightTransferBite)
{
    // The path must end in a dot and three letters, as exactly four characters are split off:
    // "case.stl" gives "case" and ".stl", and so "case_DigitalDistalizer_left_metal.stl".
    const QString B = path.left(path.size() - 4), E = path.right(4);
    const QString S = opaqueParts ? QStringLiteral("_metal") : QStringLiteral("_aestetic");
    const std::pair<const Mesh*, QString> table[] = {
        {r.leftDistalizer, B + "_DigitalDistalizer_left" + S + E},
        {leftTransferBite, B + "_transfer_left" + E},
        {r.rightDistalizer, B + "_DigitalDistalizer_right" + S + E},
        {rightTransferBite, B + "_transfer_right" + E},
        {r.bandsResult, B + "_DigitalDistalizer_bands" + E},
        {r.upperModel, B + "_DigitalDistalizer_model" + E},
        {r.lowerModel, B + "_DigitalDistalizer_model_opposite" + E},
    };
    std::vector<PartFile> files;
    for (const auto& [mesh, name] : table)
        if (mesh) files.push_back({name, mesh});
    return files;
}

// A failed file doesn't stop the rest; its line is added to the returned list, which is empty when
// everything was written. Both output lists may be null.
QStringList writePartFiles(const std::vector<PartFile>& files, QStringList* written, QStringList* mended)
{
    QStringList failed;
    for (const PartFile& f : files) {
        QString reason, mend;
        if (writeSolidFile(f.path, f.mesh, &reason, &mend)) {
            if (written) *written << f.path;
            if (mended && !mend.isEmpty()) *mended << mend;
        } else {
            failed << unwrittenFileLine(f.path, reason);
        }
    }
    return failed;
}

void GltfItems::add(Mesh* mesh, const QString& name, const QColor& colour, float opacity)
{
    // Skipping a null mesh before any list grows keeps the five lists the same length, so one
    // index describes one item.
    if (!mesh) return;
    meshes.push_back(mesh);
    names << name;
    colours << colour;
    opacities << opacity;
    tolerances << 0.005f;
}

GltfItems finalGltfItems(CustomOpenGLScene* scene, bool opaqueParts, const WorkerDigitalDistalizerExporter& r)
{
    GltfItems items;
    const QString S = opaqueParts ? QStringLiteral("_metal") : QStringLiteral("_aestetic");
    const QColor metal(207, 218, 218);
    const float partOpacity = opaqueParts ? 1.0f : 0.5f;
    // Scene shells keep the colour and opacity they have on screen, while the built parts get
    // fixed ones. A shell that isn't in the scene is left out.
    auto addShell = [&](const QString& shellName, const QString& entry) {
        Object3D* o = scene ? scene->getObjectByName(shellName) : nullptr;
        if (o && o->getMesh()) items.add(o->getMesh(), entry, o->getUniformColor(), o->getOpacity());
    };
    items.add(r.leftDistalizer, "DD_left" + S, metal, partOpacity);
    addShell(QStringLiteral("transfer_bite_upp_left"), QStringLiteral("DD_TB_upp_left"));
    items.add(r.rightDistalizer, "DD_right" + S, metal, partOpacity);
    addShell(QStringLiteral("transfer_bite_upp_right"), QStringLiteral("DD_TB_upp_right"));
    items.add(r.bandsResult, QStringLiteral("DD_upp_bands"), QColor(Qt::gray), 1.0f);
    items.add(r.upperModel, QStringLiteral("DD_model"), QColor(Qt::gray), 1.0f);
    items.add(r.lowerModel, QStringLiteral("DD_model_opposite"), QColor(Qt::gray), 1.0f);
    QStringList shells{"connector_16", "connector_26", "bracket_16", "bracket_26"};
    // The jigs are listed only when there is no bands result, which includes the case where the
    // bands were given but their cut failed.
    if (!r.bandsResult) shells << "jig_16" << "jig_26";
    for (const QString& name : shells) addShell(name, name);
    return items;
}

}  // namespace distalizer
