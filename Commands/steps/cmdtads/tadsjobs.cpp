/*
 * Does the heavy mesh work of the TAD step on records of plain data, apart from the scene and the
 * widgets, so it can run on another thread. For an identification, copyAroundPick cuts out the
 * scan near the pick, and workerTads then fits templates to it, has judgeFit check the best pose
 * and returns a placed screw. The other jobs cut the TAD holes into the arch, load an additional
 * model and align it. A job hands back its record with either a result or a readable reason where
 * it has one. Input meshes stored in a record belong to it and are freed by the job, so they
 * cannot be used after the call.
 */
#include "tadsjobs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <memory>

#include "AppMeshFiles.h"
#include "Frames.h"
#include "HoleFiller.h"
#include "MeshBooleans.h"
#include "MeshComponents.h"
#include "MeshRemove.h"
#include "MeshTransforms.h"
#include "QuarnelTadsConstructor.h"
#include "TadGeometry.h"
#include "cleaner.h"
#include "specialtools.h"
#include "subdiv.h"

using meshkernel::Mesh;
using meshkernel::xform;

namespace tads {

namespace {

// Free functions have no tr of their own, so the texts are looked up under the fixed context
// "tads".
QString tr(const char* text) { return QCoreApplication::translate("tads", text); }

// The transform from the TAD model space (origin, X, Y) onto a TAD frame.
xform toFrame(const TadFrame& f)
{
    // Maps the model's origin and the points at 1 on X and Y onto the frame's three points, which
    // fixes both position and rotation.
    return meshkernel::WCStoWCS(point(0, 0, 0), point(1, 0, 0), point(0, 1, 0), f.origin, f.x, f.y);
}

}  // namespace

// ---------------------------------------------------------------- identification

WorkerTads::~WorkerTads()
{
    // The record owns both meshes. Whoever takes the result must set the pointer to null before
    // deleting the record.
    delete source;
    delete result;
}

// Copies the faces around the pick into a new mesh that the caller owns, and reports the seed's
// number in the copy. The tree must have been built on the vertices of this very mesh, because its
// answers are turned into vertex numbers by pointer distance.
Mesh* copyAroundPick(const Mesh* source, const meshkernel::KDtree* tree, point pick, int seed, int* seedOut)
{
    if (!source || !tree || seed < 0 || size_t(seed) >= source->vertices.size()) return nullptr;
    const size_t nv = source->vertices.size();
    std::vector<char> near(nv, 0);
    std::vector<const float*> found;
    // The radius is a hair larger, so rounding does not drop vertices lying right on the limit.
    tree->find_n_closest_to_pt(found, &pick[0], kRegionRadius * 1.0001f);
    const float* base = &source->vertices[0][0];
    for (const float* q : found) {
        // The tree returns pointers to the coordinates. With three floats per vertex, a pointer 12
        // floats past the first one means vertex 4.
        const ptrdiff_t i = (q - base) / 3;
        if (i >= 0 && size_t(i) < nv) near[size_t(i)] = 1;
    }
    // The seed counts as near even when it lies beyond the radius, so its faces are part of the
    // copy.
    near[size_t(seed)] = 1;
    const ptrdiff_t nf = ptrdiff_t(source->faces.size());
    // One char per face and not vector<bool>, whose packed bits could not be written from several
    // threads at once.
    std::vector<char> keep(size_t(nf), 0);
#pragma omp parallel for schedule(static)
    for (ptrdiff_t f = 0; f < nf; ++f) {
        const Mesh::Face& face = source->faces[size_t(f)];
        bool any = false, valid = true;
        for (int k = 0; k < 3; ++k) {
            // Checked before near is read, so a face with a corner number out of range is dropped
            // and not followed. One near corner is enough to keep a valid face, which lets the
            // copy reach slightly past the radius.
            valid = valid && face[k] >= 0 && size_t(face[k]) < nv;
            any = any || (valid && near[size_t(face[k])]);
        }
        keep[size_t(f)] = valid && any;
    }
    // Holds -1 for a vertex left out and 0 for one to copy, until the loop below writes the final
    // number. If vertices 4, 7 and 9 are kept, they become 0, 1 and 2.
    std::vector<int> index(nv, -1);
    auto* copy = new Mesh;
    for (ptrdiff_t f = 0; f < nf; ++f)
        if (keep[size_t(f)]) {
            const Mesh::Face& face = source->faces[size_t(f)];
            for (int k = 0; k < 3; ++k) index[size_t(face[k])] = 0;
            copy->faces.push_back(face);
        }
    // Keeps the seed in the copy even if no face uses it, so that seedOut is a valid number.
    index[size_t(seed)] = 0;
    // Normals are copied when there is exactly one for each vertex; a partial list would no longer
    // match after the renumbering.
    const bool normals = source->normals.size() == nv;
    int next = 0;
    for (size_t v = 0; v < nv; ++v)
        if (index[v] == 0) {
            index[v] = next++;
            copy->vertices.push_back(source->vertices[v]);
            if (normals) copy->normals.push_back(source->normals[v]);
        }
    // The copied faces still carry the source's numbers up to this point.
    for (Mesh::Face& face : copy->faces)
        for (int k = 0; k < 3; ++k) face[k] = index[size_t(face[k])];
    if (seedOut) *seedOut = index[size_t(seed)];
    return copy;
}

// Fits the templates that come into question and passes the best pose through three checks:
// residual, distance to the scan, angle to the palate. The first check that fails writes the
// refusal and leaves the result null.
WorkerTads* workerTads(WorkerTads* record)
{
    if (!record) return record;
    delete record->result;
    record->result = nullptr;
    // Narrows the copy to the part belonging to the seed and the pick; the copy itself is no
    // longer needed and is freed at once.
    std::unique_ptr<Mesh> region(meshkernel::subMesh(record->source, record->seedVertex, record->point));
    delete record->source;
    record->source = nullptr;
    // A high value stands for no fit, for the case that the job stops before fitting.
    record->residual = 100.0f;
    if (!region || region->faces.empty()) return record;

    // The templates of the kind, each seated on the pick; all their fits run at
    // once, each ending at its first fit below the identification limit.
    using Maker = Mesh* (*)(point&, point&);
    std::vector<Maker> makers;
    if (record->kind == 1) {
        // The standard template is added before the PSM one. The code below relies on this order
        // when it reads the first fit as standard and the last as PSM.
        if (record->psmMode != 1) makers.push_back(static_cast<Maker>(&QuarnelTadsConstructor::ScanBodyShort));
        if (record->psmMode != 0) makers.push_back(static_cast<Maker>(&QuarnelTadsConstructor::ScanBodyPSMShort));
    } else {
        makers.push_back(&QuarnelTadsConstructor::ScrewHead);
    }
    // The starts hold bare pointers into these templates, so the list has to live until the fits
    // and the judgement are done. Growth of the vector moves the owners and not the meshes.
    std::vector<std::unique_ptr<Mesh>> templates;
    std::vector<meshkernel::TemplateStart> starts;
    for (Maker make : makers) {
        point ref, refNormal;
        templates.emplace_back(make(ref, refNormal));
        starts.push_back(
            {templates.back().get(), meshkernel::seatTemplate(ref, refNormal, record->point, record->normal)});
    }
    const std::vector<meshkernel::TemplateFit> fits =
        meshkernel::fitTemplates(region.get(), starts, record->kind == 1, kIdentifiedResidual);

    xform pose;
    float residual = 100.0f;
    if (record->kind == 1) {
        // Stands in for a template that was not tried. Its values do not reach the pose: mode 0
        // takes the standard fit, mode 1 the PSM fit, and the two are compared in mode -1 alone,
        // where both exist.
        const meshkernel::TemplateFit none;
        const meshkernel::TemplateFit& standard = record->psmMode != 1 ? fits.front() : none;
        const meshkernel::TemplateFit& psm = record->psmMode != 0 ? fits.back() : none;
        record->psmFound =
            record->psmMode == 1 || (record->psmMode == -1 && psmTemplateWins(standard.residual, psm.residual));
        pose = record->psmFound ? psm.pose : standard.pose;
        residual = record->psmFound ? psm.residual : standard.residual;
    } else {
        pose = fits.front().pose;
        residual = fits.front().residual;
    }
    record->residual = residual;
    const QString part = record->kind == 1 ? tr("a scan body") : tr("a TAD head");
    // Written as a negation so that a residual that is not a number is refused too; the two limits
    // below are tested in the same way.
    if (!(residual < kIdentifiedResidual)) {
        record->refusal = record->kind == 1 ? tr("no scan body fits the scan there")
                                            : tr("no TAD head fits the scan there");
        return record;
    }
    // PSM is the last template whether one or two were tried; in the other cases the first one was
    // used.
    const size_t chosen = record->kind == 1 && record->psmFound ? templates.size() - 1 : 0;
    // A low residual can still come from a part sunk into the surface or lying askew, so the pose
    // is judged again by the points a scanner can see and by its direction.
    const FitJudgement judged =
        judgeFit(region.get(), exposedTemplatePoints(templates[chosen].get(), record->kind), pose, record->point);
    record->fitError = judged.fitError;
    record->axisAngle = judged.axisAngle;
    if (!(judged.fitError <= kExposedFitLimit)) {
        record->refusal = tr("the scan lies %1 mm from the surface of %2 fitted there (at most %3 mm is a match)")
                              .arg(double(judged.fitError), 0, 'f', 2)
                              .arg(part)
                              .arg(double(kExposedFitLimit), 0, 'f', 2);
        return record;
    }
    if (!(judged.axisAngle <= kAxisAngleLimit)) {
        record->refusal = tr("%1 fitted there would stand %2° from the palate's normal (at most %3°)")
                              .arg(part)
                              .arg(double(judged.axisAngle), 0, 'f', 0)
                              .arg(double(kAxisAngleLimit), 0, 'f', 0);
        return record;
    }
    record->result = placedScrew(pose, residual);
    return record;
}

// Picks the template points at its outer end, which a scan should show. The template stands along
// Y with that end at the smallest Y.
std::vector<point> exposedTemplatePoints(const Mesh* templ, int kind)
{
    std::vector<point> out;
    if (!templ || templ->vertices.empty()) return out;
    float top = 1e30f;
    for (const point& v : templ->vertices) top = std::min(top, v[1]);
    // For a scan body whose end lies at Y = -4, points up to Y = -2 count; for a head with the
    // same end the limit is -3.
    const float depth = kind == 1 ? 2.0f : 1.0f;
    float outer = 0.0f;
    // The largest distance from the Y axis over the whole template, the measure for leaving out
    // the socket: with 2 mm, head points closer than 1.1 mm to the axis are skipped.
    for (const point& v : templ->vertices) outer = std::max(outer, std::hypot(v[0], v[2]));
    for (const point& v : templ->vertices) {
        if (v[1] > top + depth) continue;
        // The head's socket is too narrow and deep for a scanner to see.
        if (kind != 1 && std::hypot(v[0], v[2]) < 0.55f * outer) continue;
        out.push_back(v);
    }
    return out;
}

// Measures how far the placed visible points lie from the scan, and how far the part leans from
// the surrounding surface. With an empty region or no points it returns the judgement in its
// initial state.
FitJudgement judgeFit(Mesh* region, const std::vector<point>& exposed, const xform& pose, const point& pick)
{
    FitJudgement j;
    if (!region || region->faces.empty() || exposed.empty()) return j;
    // Made ready ahead of the parallel loop, so that the threads share a finished mesh.
    region->need_normals(false);
    region->need_adjacentfaces(false);
    const meshkernel::KDtree tree(region->vertices);
    const ptrdiff_t n = ptrdiff_t(exposed.size());
    // Each thread writes to its own entries and the sum is taken afterwards in order, so the
    // result does not vary with the number of threads.
    std::vector<double> d2(size_t(n), 0.0);
#pragma omp parallel for schedule(static)
    for (ptrdiff_t i = 0; i < n; ++i) {
        const point p = pose * exposed[size_t(i)];
        point q;
        // A point with no nearest place on the scan counts as 100 mm away, squared, so it raises
        // the mean heavily where leaving it out would flatter the fit.
        d2[size_t(i)] = meshkernel::closestPointOnMesh(region, &tree, p, q, 0.0f)
                            ? double(meshkernel::dist2(p, q))
                            : 1e4;
    }
    double sum = 0.0;
    for (double v : d2) sum += v;
    j.fitError = float(std::sqrt(sum / double(n)));

    // The part's outer axis, placed, and the palate's normal around it.
    const point origin = pose * point(0, 0, 0);
    // The outer end lies towards negative Y. Subtracting the placed origin removes the shift and
    // leaves a pure direction.
    point axis = pose * point(0, -1, 0) - origin;
    axis = meshkernel::normalized(axis);
    point away(0, 0, 0), all(0, 0, 0);
    for (const Mesh::Face& f : region->faces) {
        const point a = region->vertices[size_t(f[0])], b = region->vertices[size_t(f[1])],
                    c = region->vertices[size_t(f[2])];
        // Left unnormalised, so large triangles weigh more in the sum and a densely meshed spot
        // does not dominate the normal.
        const point area = meshkernel::cross(b - a, c - a);  // twice the area along the face's normal
        const point centre = (a + b + c) / 3.0f;
        if (meshkernel::dist2(centre, pick) > kRegionRadius * kRegionRadius) continue;
        all += area;
        const point r = centre - origin;
        // Taking the part along the axis out of r leaves the distance from the axis line. For an
        // axis along Z and r = (3, 4, 7) that is 5 mm, so the face counts as palate and not as the
        // part itself.
        if (meshkernel::len2(r - axis * meshkernel::dot(r, axis)) > 3.5f * 3.5f) away += area;
    }
    // If no area lies far enough from the axis, the normal of the whole neighbourhood is used.
    const point normal = meshkernel::len2(away) > 0.0f ? away : all;
    if (meshkernel::len2(normal) > 0.0f) {
        // Rounding can push the product of two unit vectors just past 1, where acos gives no
        // number.
        const float c = std::max(-1.0f, std::min(1.0f, meshkernel::dot(axis, meshkernel::normalized(normal))));
        j.axisAngle = std::acos(c) * 57.2957795f;
    }
    return j;
}

// Gives a new screw in the fitted pose, owned by the caller, or null when the residual is not
// below the limit.
Mesh* placedScrew(const xform& pose, float residual)
{
    if (!(residual < kIdentifiedResidual)) return nullptr;
    Mesh* screw = QuarnelTadsConstructor::Screw003_2009_10();
    meshkernel::apply_xform(screw, pose, true, true);
    return screw;
}

// ---------------------------------------------------------------- arch update

WorkerPrepare::~WorkerPrepare()
{
    delete base;
    delete result;
}

// Adds a support around each TAD to the arch and then cuts the holes. Each step that can fail
// writes its own problem and returns with the result null.
WorkerPrepare* workerPrepare(WorkerPrepare* record)
{
    if (!record) return record;
    delete record->result;
    record->result = nullptr;
    // Ownership moves from the record to the local pointer, so the early returns free the mesh and
    // the record's destructor does not free it again.
    std::unique_ptr<Mesh> base(record->base);
    record->base = nullptr;
    if (!base || base->faces.empty()) {
        record->problem = tr("The arch model has no faces.");
        return record;
    }

    std::vector<Mesh*> holers, supporters;
    for (const TadFrame& f : record->screws) {
        const xform T = toFrame(f);
        Mesh* holer = QuarnelTadsConstructor::Holer();
        // Widens the hole shape across its axis and keeps its length: a radius of 2 mm becomes 2.6
        // mm.
        meshkernel::apply_xform(holer, xform::scaling(1.3, 1.0, 1.3), false, true);
        if (record->ringScale != 1.0f || record->holerOffset != 0.0f) {
            // The shift is made in model space, before T, so it follows the TAD's own Y direction
            // and not that of the arch.
            const point shift = record->holerOffset * holer->getXrefY();
            meshkernel::apply_xform(holer, xform::translation(double(shift[0]), double(shift[1]), double(shift[2])),
                                    false, true);
        }
        meshkernel::apply_xform(holer, T, true, true);
        holers.push_back(holer);
        Mesh* supporter = QuarnelTadsConstructor::Supporter();
        meshkernel::apply_xform(supporter, T, true, true);
        supporters.push_back(supporter);
    }
    if (holers.empty()) {
        record->problem = tr("No TAD is defined.");
        return record;
    }
    // The shapes are joined first, so that one union and one difference serve all TADs and
    // overlapping neighbours cause no extra cuts.
    bool failedHolers = false, failedSupporters = false;
    std::unique_ptr<Mesh> holer(meshkernel::uniteMeshes(holers, &failedHolers));
    std::unique_ptr<Mesh> supporter(meshkernel::uniteMeshes(supporters, &failedSupporters));
    if (failedHolers || failedSupporters) {
        record->problem = tr("The shapes around the TADs could not be joined.");
        return record;
    }

    // The scan, reduced to its largest piece and repaired: the booleans take
    // manifold operands only.
    meshkernel::keepLargerCluster(base.get());
    meshkernel::cleanAllSingularVertices(base.get());
    // Tested after the repair, since the cleaning may leave nothing or fail to close the surface.
    if (base->faces.empty() || !meshkernel::isManifold(base.get())) {
        record->problem = tr("The arch model is not manifold and could not be repaired.");
        return record;
    }

    // Runs one boolean and joins its pieces into a single mesh owned by the caller; null means
    // that no face came out. The search trees are built anew here because the first operand
    // differs between the two calls.
    auto booleanStep = [&](int op, Mesh* a, Mesh* b) -> Mesh* {
        const meshkernel::KDtree kdA(a->vertices), kdB(b->vertices);
        std::vector<Mesh*> pieces = meshkernel::booleanMeshes(op, a, &kdA, b, &kdB);
        if (pieces.empty()) return nullptr;
        auto* joined = new Mesh;
        meshkernel::catMeshes(joined, pieces, true);
        if (joined->faces.empty()) {
            delete joined;
            return nullptr;
        }
        return joined;
    };
    // The union comes before the difference, so the holes also pass through the added supports.
    // The other order could fill them again.
    std::unique_ptr<Mesh> united(booleanStep(meshkernel::BOOL_UNION, base.get(), supporter.get()));
    if (!united) {
        record->problem = tr("The supports of the TADs could not be joined to the arch model.");
        return record;
    }
    meshkernel::keepLargerCluster(united.get());
    std::unique_ptr<Mesh> cut(booleanStep(meshkernel::BOOL_DIFFERENCE, united.get(), holer.get()));
    if (!cut) {
        record->problem = tr("The holes of the TADs could not be cut in the arch model.");
        return record;
    }

    // A borrowed pointer for the clean-up; cut keeps the ownership until release hands the mesh to
    // the record.
    Mesh* r = cut.get();
    meshkernel::cleanAllSingularVertices(r);
    meshkernel::remove_unused_vertices(r);
    meshkernel::keepLargerCluster(r);
    // Removing singular vertices can open new holes, so filling and cleaning alternate until a
    // round finds nothing to clean, with 20 rounds as the upper bound.
    for (int round = 0; round < 20; ++round) {
        {
            // The inner block ends the filler's life before the cleaning changes the mesh it was
            // built on.
            meshkernel::HoleFiller filler(r);
            filler.fillByHoleSize(100, true, true);
        }
        const bool changed = meshkernel::cleanAllSingularVertices(r);
        meshkernel::keepLargerCluster(r);
        if (!changed) break;
    }
    if (r->faces.empty()) {
        record->problem = tr("Nothing was left of the arch model.");
        return record;
    }
    // The surface has changed since the scan was read, so the normals are made again for the final
    // shape.
    r->need_normals(true);
    record->result = cut.release();
    return record;
}

// ---------------------------------------------------------------- additional model

WorkerAdditionalRef::~WorkerAdditionalRef() { delete result; }

// Finds the files that belong together by number. For upper_3.stl it looks for upper_1.stl to
// upper_6.stl in the same folder and returns those that exist if there are at least two; otherwise
// the given path stands alone.
QStringList additionalModelFiles(const QString& path)
{
    const QFileInfo info(path);
    const QStringList parts = info.baseName().split(QLatin1Char('_'));
    bool numbered = false;
    // The flag set by toInt decides, so a last part such as "left" is not taken for a number.
    if (parts.size() >= 2) parts.last().toInt(&numbered);
    if (numbered) {
        QString prefix = info.absolutePath() + QLatin1Char('/');
        for (int i = 0; i + 1 < parts.size(); ++i) prefix += parts.at(i) + QLatin1Char('_');
        QStringList set;
        for (int k = 1; k <= 6; ++k) {
            const QString candidate = prefix + QString::number(k) + QLatin1Char('.') + info.completeSuffix();
            if (QFileInfo::exists(candidate)) set << candidate;
        }
        if (set.size() >= 2) return set;
    }
    return {path};
}

// Reads the file or its numbered set into one mesh and refines it towards the arch's edge length.
// The caller owns the returned record.
WorkerAdditionalRef* workerAdditionalRef(QString path, float targetEdge)
{
    auto* record = new WorkerAdditionalRef;
    const QStringList files = additionalModelFiles(path);
    auto* mesh = new Mesh;
    QStringList unreadable;
    // An unreadable file is noted and skipped while the others still load, so a record can carry
    // both a problem and a result.
    for (const QString& file : files) {
        meshkernel::ReadError error = meshkernel::ReadError::None;
        Mesh* part = readModelFile(file, &error);
        if (!part || part->faces.empty()) {
            unreadable << unreadableModelText(file, part ? tr("the model has no faces") : modelReadErrorText(error));
            delete part;
            continue;
        }
        meshkernel::catMeshes(mesh, part, true);
    }
    record->problem = unreadable.join(QStringLiteral("\n\n"));
    // Nothing could be read: the record returns with its problem text and no mesh.
    if (mesh->faces.empty()) {
        delete mesh;
        return record;
    }
    meshkernel::cleanAllSingularVertices(mesh);
    const float m = mesh->stat(Mesh::StatOpMean, Mesh::StatValEdgeLength);
    // A deviation of up to a tenth is accepted: for a target of 0.5, a mean of 0.54 stays and one
    // of 0.6 is subdivided. A target of 0 turns the refinement off, and eight rounds bound the
    // growth in faces.
    if (targetEdge > 0.0f && std::fabs(targetEdge - m) > 0.1f * targetEdge) {
        // A model finer than the arch is left as it is.
        for (int round = 0; round < 8 && mesh->stat(Mesh::StatOpMean, Mesh::StatValEdgeLength) > targetEdge; ++round)
            if (!meshkernel::subdiv(mesh, 0)) break;
        mesh->need_normals(true);
    }
    record->result = mesh;
    return record;
}

WorkerAdditionalRefAlign::~WorkerAdditionalRefAlign()
{
    delete fixed;
    delete moving;
}

// Repeats the alignment of moving onto fixed, keeps the closest run and reports it as a gain only
// if the distance really fell.
WorkerAdditionalRefAlign* workerAdditionalRefAlign(WorkerAdditionalRefAlign* record)
{
    // With a mesh missing the record goes back untouched, and a mesh that is present stays owned
    // by it.
    if (!record || !record->fixed || !record->moving) return record;
    Mesh* fixed = record->fixed;
    Mesh* moving = record->moving;
    fixed->need_normals(false);
    const meshkernel::KDtree kdFixed(fixed->vertices), kdMoving(moving->vertices);
    const xform identity;
    // The distance before alignment, measured in the same way as the final one so that the two can
    // be compared.
    const float rms0 = meshkernel::distanceRMS(moving, identity, fixed, &kdFixed);
    xform W, B;
    float best = 100.0f;
    bool lastFailed = false;
    int runs = 0;
    for (; runs < 10; ++runs) {
        float d = 0.0f;
        lastFailed = !meshkernel::icpAlignMeshes(fixed, moving, &kdFixed, &kdMoving, &identity, &W, &d, false, false, 0,
                                                 false);
        // A failed run or one no closer than the best so far is dropped, and the next run still
        // takes place.
        if (lastFailed || d >= best) continue;
        B = W;
        best = d;
        // The meshes practically coincide here, so more runs would gain nothing.
        if (d < 1e-7f) break;
    }
    const xform outcome = runs == 10 && lastFailed ? identity : B;
    const float rms1 = meshkernel::distanceRMS(moving, outcome, fixed, &kdFixed);
    // Without a gain the record's transform stays as it was, so a poor alignment cannot move the
    // model.
    if (rms0 > rms1) {
        record->xform = outcome;
        record->improved = true;
    }
    // This is the distance under the computed transform, also when that transform was not adopted;
    // improved tells the two cases apart.
    record->rms = rms1;
    delete record->fixed;
    delete record->moving;
    // Both pointers are cleared because the destructor would otherwise free the meshes again.
    record->fixed = record->moving = nullptr;
    return record;
}

}  // namespace tads
