// The appliance exporter: structure, tube seats, tag plate, lettering, compact
// layout and printable arch models.
#include "workerexporter.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <memory>

#include "AppMeshFiles.h"
#include "Curve3D.h"
#include "EntityConstructor.h"
#include "Frames.h"
#include "HoleFiller.h"
#include "KDtree.h"
#include "Lettering.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "MeshBooleans.h"
#include "MeshComponents.h"
#include "MeshRemove.h"
#include "MeshTransforms.h"
#include "MinimalBoundingBox.h"
#include "ModelBase.h"
#include "Object3D.h"
#include "PrintableSolid.h"
#include "QuarnelConstructor.h"
#include "QuarnelTadsConstructor.h"
#include "cleaner.h"
#include "armnames.h"
#include "customopenglscene.h"
#include "rt/basicraytracing.h"
#include "tadsides.h"
#include "wizard.h"
#include "commandkit.h"

using meshkernel::KDtree;
using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::xform;

namespace {

// Gives the caller a new mesh to own, or null for null. Joins that consume their input are handed
// such copies, so that the scene's own meshes are not given away. The cast is there because the
// constructor takes a non-const pointer.
Mesh* copyOf(const Mesh* m) { return m ? new Mesh(const_cast<Mesh*>(m), false, false) : nullptr; }

// All results of the boolean in one new mesh; null (with the problem noted)
// when the operation gave nothing.
Mesh* booleanOrFail(int op, Mesh* a, const KDtree* ka, Mesh* b, const KDtree* kb, WorkerExporter* w,
                    const QString& what)
{
    // Operation 0 is used here for joining and 2 for cutting b out of a. The inputs are not
    // deleted by this function, whether it succeeds or fails, so each caller still has to free the
    // meshes it made for the call.
    std::vector<Mesh*> parts = meshkernel::booleanMeshes(op, a, ka, b, kb);
    auto* out = new Mesh;
    meshkernel::catMeshes(out, parts, true);
    if (out->faces.empty()) {
        delete out;
        w->problems << QStringLiteral("%1 failed").arg(what);
        return nullptr;
    }
    return out;
}

// From the standard frame (origin 0, first axis x, the given second axis) onto
// the frame (o, x, y).
xform placement(const point& stdSecond, const point& o, const point& x, const point& y)
{
    // The target x takes the place of the standard first axis, and y that of stdSecond. Tools
    // whose length runs along their own Y pass (0, 1, 0) here, while the tube cuts and the tag
    // plate pass (0, 0, 1).
    return meshkernel::WCStoWCS(point(0, 0, 0), point(1, 0, 0), stdSecond, o, x, y);
}

using cmdkit::unitOr;

Object3D* objectNamed(CustomOpenGLScene* s, const QString& n) { return s ? s->getObjectByName(n) : nullptr; }

// Turn by theta about the vertical axis through (cx, cz).
xform turnAbout(double cx, double cz, double theta)
{
    const double c = std::cos(theta), s = std::sin(theta);
    // Rows 0 and 2 turn x and z, and the last column moves the result so that (cx, cz) stays where
    // it is; y is left alone. For a quarter turn about (10, 0), the point x = 12, z = 0 gives x =
    // 0 + 10 = 10 and z = 12 - 10 = 2. The entries not set rely on a new xform being the identity.
    xform t;  // column-major
    t(0, 0) = c;
    t(0, 2) = -s;
    t(2, 0) = s;
    t(2, 2) = c;
    t(0, 3) = cx - c * cx + s * cz;
    t(2, 3) = cz - s * cx - c * cz;
    return t;
}

// The compact layout of a two-piece framework (both halves turned, moved
// closer and joined by a straight bar with rounded ends).
Mesh* compactLayout(Mesh* S, WorkerExporter* w)
{
    // Components come largest first, so the two halves are components 0 and 1 and a third would be
    // dropped; the exporter refuses such a structure before it calls this. With fewer than two
    // components, or no usable bar_1, the result is a plain copy in its original place. The caller
    // owns the result.
    std::vector<int> comps, sizes;
    meshkernel::find_comps(S, comps, sizes, false);
    Curve3D* bar1 = w->scene ? w->scene->getCurveByName(QStringLiteral("bar_1")) : nullptr;
    if (sizes.size() < 2 || !bar1 || bar1->getPointsCount() == 0) return copyOf(S);
    const point e0 = bar1->getPointById(0), e1 = bar1->getPointById(bar1->getPointsCount() - 1);
    std::unique_ptr<Mesh> half[2];
    point anchor[2], centre[2];
    float extent[2];
    // Each half takes the end of the bar nearer to it (the two ends going to
    // different halves), on the half itself: a bar drawn on the arch may end a
    // few millimetres off the bands (above them on a lower arch, or short of
    // them), and the new bar is to meet the halves where they are.
    for (int k = 0; k < 2; ++k) {
        // The component numbers are per face of S, so each half starts as a full copy with the
        // same faces and is then cut down to component k. Changing the faces of the copy before
        // select_comp would make comps point at the wrong ones.
        half[k].reset(copyOf(S));
        meshkernel::select_comp(half[k].get(), comps, k);
    }
    // Per half and end: the end itself where it lies inside the half, else the
    // point a bar's radius inside the half under its vertex nearest to the end;
    // and how far the end is from the half.
    point nearest[2][2];  // [half][end]
    float away[2][2];
    for (int k = 0; k < 2; ++k) {
        half[k]->need_normals(true);
        const KDtree tree(half[k]->vertices);
        for (int end = 0; end < 2; ++end) {
            const point& e = end == 0 ? e0 : e1;
            const int i = tree.closest_to_pt_idx(e.data());
            if (i < 0) {
                nearest[k][end] = e;
                // With no nearest vertex the distance is made huge, so the pairing below prefers
                // the other combination of ends and halves.
                away[k][end] = 1e30f;
                continue;
            }
            const point& v = half[k]->vertices[size_t(i)];
            const point n = unitOr(half[k]->normals[size_t(i)]);
            // An end inside the half (the band it is drawn into) is taken as drawn.
            const bool inside = meshkernel::dot(e - v, n) < 0.0f;
            nearest[k][end] = inside ? e : v - n * w->barRadius;
            away[k][end] = inside ? 0.0f : meshkernel::dist(v, e);
        }
    }
    // Compares the two ways of giving the ends to the halves by their total distance. With half 0
    // at 0.5 from end 0 and half 1 at 1 from end 1, the sum 1.5 beats a crossed sum of, say, 58,
    // and each half takes the end of its own number. Equal sums also count as straight.
    const bool straight = away[0][0] + away[1][1] <= away[0][1] + away[1][0];
    for (int k = 0; k < 2; ++k) {
        anchor[k] = nearest[k][straight ? k : 1 - k];
        std::vector<minimal_bounding_box::MinimalBoundingBox::Point> pts;
        pts.reserve(half[k]->vertices.size());
        for (const point& p : half[k]->vertices) pts.push_back({double(p[0]), double(p[2])});
        // The rectangle is computed in the horizontal plane, so its y coordinate holds the mesh's
        // z. It offers two turns, alpha and beta, of which the next lines choose one.
        const auto rect = minimal_bounding_box::MinimalBoundingBox::calculate(pts, 1.0);
        const double cx = rect.centre.x, cz = rect.centre.y;
        const double alpha = rect.angleToY, beta = rect.sideAngle;
        const point turnedA = turnAbout(cx, cz, alpha) * anchor[k];
        // Alpha is tried on the anchor alone and kept if it moves the anchor towards the other
        // side of the arch. For a half centred at x = 20 with its anchor at x = 15, a turned x of
        // 12 keeps alpha, while 25 means the bar end would face outwards, and beta is used.
        const bool towardMid = cx >= 0 ? float(turnedA[0]) < anchor[k][0] : float(turnedA[0]) > anchor[k][0];
        const xform T = turnAbout(cx, cz, towardMid ? alpha : beta);
        meshkernel::apply_xform(half[k].get(), T, true, true);
        // The anchor has to follow its half through the same turn, or the new bar would be aimed
        // at the old place. The rectangle's centre is the fixed point of the turn, so it needs no
        // such update; its y is set to 0 to make the distance between centres a horizontal one.
        anchor[k] = T * anchor[k];
        centre[k] = point(float(cx), 0.0f, float(cz));
        float lo = 1e30f, hi = -1e30f;
        for (const point& p : half[k]->vertices) {
            lo = std::min(lo, p[0]);
            hi = std::max(hi, p[0]);
        }
        extent[k] = hi - lo;
    }
    // From here on half 0 is the one whose anchor has the larger x: the slide by -gap and the
    // places of bar and label, reckoned from anchor[1], depend on it. The four arrays must be
    // swapped together. The distances in away stay in the old order, which does not matter to the
    // symmetric minimum taken from them later.
    if (anchor[0][0] < anchor[1][0]) {
        std::swap(half[0], half[1]);
        std::swap(anchor[0], anchor[1]);
        std::swap(centre[0], centre[1]);
        std::swap(extent[0], extent[1]);
    }
    const float dist = meshkernel::dist(centre[0], centre[1]);
    const float widths = extent[0] + extent[1];
    std::unique_ptr<Mesh> label;
    // How far half 0 slides towards half 1, leaving 4 mm between them. With centres 40 apart and
    // extents of 12 and 14, the free space is 40 - 13 = 27 and the gap 23. A label 10 long changes
    // this to 40 - 13 - 14 = 13, which leaves 14 for the label and its margin. A negative value
    // moves the halves apart.
    float gap = dist - widths / 2 - 4.0f;
    if (Object3D* lo = w->scene->getFirstObjectStartingWithName(QStringLiteral("label_"))) {
        meshkernel::box b;
        // The text is what follows the six characters of "label_" in the object's name, so
        // "label_AB" gives "AB". The lettering is built anew rather than copied, and its box b
        // supplies the length that the gap must leave free.
        label.reset(labelMesh(lo->getName().mid(6), b, 1.0f, false, isLetteringPlateScheme(w->scheme)));
        const float labelLength = b.valid ? b.max[0] - b.min[0] : 0.0f;
        gap = dist - widths / 2 - (labelLength + 4.0f);
        if (label) {
            const point bc = b.valid ? 0.5f * (b.min + b.max) : point();
            const float L0 = std::fabs(anchor[1][0] - anchor[0][0]) - gap;
            // Read from right to left: the centre of the label's box goes to 2 below the origin in
            // z while the label makes a half turn about z, then the whole moves to the middle of
            // the new bar. L0 is the same length as L below, needed here before the bar is made.
            const xform place = xform::translation(double(anchor[1][0] + L0 / 2), double(anchor[1][1]),
                                                   double(anchor[1][2])) *
                                meshkernel::WCStoWCS(bc, point(1, 0, 0), point(0, 0, 1), point(0, 0, -2),
                                                     point(-1, 0, 0), point(0, 0, 1));
            meshkernel::apply_xform(label.get(), place, true, true);
        }
    }
    // The distance along x between the anchors once half 0 has slid by gap. Anchors at x = 18 and
    // x = -16 with a gap of 23 give 34 - 23 = 11.
    const float L = std::fabs(anchor[1][0] - anchor[0][0]) - gap;
    const float r = w->barRadius;
    // Half the distance between the centres of the two rounded ends. The bar is then 2h + 2r = L -
    // 0.25r long, so each tip stops an eighth of the radius short of its anchor. For L = 11 and r
    // = 1, h is 4.375 and the tips lie at 5.375 from the middle instead of 5.5.
    const float h = (L - 2.25f * r) / 2.0f;
    // Number of extra rings along the straight part, at most about 0.75 apart: L = 11 and r = 1
    // give 9 / 0.75 = 12 rings, spaced 9 / 13. The test on L keeps a negative length from being
    // converted to unsigned.
    const unsigned m = L > 2 * r ? unsigned((L - 2 * r) / 0.75f) : 0u;
    std::vector<point> profile;
    for (int i = 0; i <= 6; ++i) {
        const double th = M_PI - i * (M_PI / 2) / 6;
        // A quarter circle from the lower tip to the full radius, drawn along z. The sine is
        // practically zero at the tip, so the radius is held at 1e-4 or more to keep the first
        // ring from shrinking to a single point.
        profile.emplace_back(std::max(float(r * std::sin(th)), 1e-4f), 0.0f, float(r * std::cos(th) - h));
    }
    if (m > 1)
        for (unsigned i = 1; i <= m; ++i) profile.emplace_back(r, 0.0f, float(i * (L - 2 * r) / (m + 1) - h));
    for (int i = 0; i <= 6; ++i) {
        const double th = M_PI / 2 - i * (M_PI / 2) / 6;
        profile.emplace_back(std::max(float(r * std::sin(th)), 1e-4f), 0.0f, float(r * std::cos(th) + h));
    }
    EntityConstructor ec;
    std::unique_ptr<Mesh> bar(ec.make_solid_of_revolution(30, profile));
    const point q(anchor[1][0] + L / 2, anchor[1][1], anchor[1][2]);
    if (bar) {
        // The values are given column by column: the bar's z axis becomes the world's x, its x
        // becomes -z, and y stays. Its middle lands on q, halfway between anchor[1] and the place
        // where the other anchor comes to lie.
        xform A(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, q[0], q[1], q[2], 1);
        meshkernel::apply_xform(bar.get(), A, true, true);
    }
    // Besides closing the gap in x, this brings the anchor of half 0 to the same height and depth
    // as anchor[1]. The bar runs exactly along x, so without it the bar could miss half 0. The
    // anchor variable itself is not updated.
    meshkernel::trans(half[0].get(), point(-gap, anchor[1][1] - anchor[0][1], anchor[1][2] - anchor[0][2]));
    auto* H = new Mesh;
    meshkernel::catMeshes(H, half[0].release(), true);
    meshkernel::catMeshes(H, half[1].release(), true);
    if (label) meshkernel::catMeshes(H, label.release(), true);
    // Without a bar the halves, and the label if there is one, are returned moved together but not
    // joined. The caller owns them like any other result.
    if (!bar) return H;
    // The halves as they are, for the exact join below.
    const std::unique_ptr<Mesh> whole(copyOf(H));
    H->need_SelectionFlags();
    H->need_neighbors(false);
    H->need_normals(false);
    {
        // Looks from the middle of the bar along its axis both ways for the surfaces it is going
        // to meet. Around each hit, the vertices within three bar radii that face the ray are
        // selected; the limit is passed squared, so r = 1 gives 9. The shared context keeps the
        // second pass from walking vertices already visited.
        const meshkernel::rtEmbree rt(H);
        const KDtree tree(H->vertices);
        GrowContext ctx;
        ctx.tree = &tree;
        ctx.visited.assign(H->vertices.size(), 0);
        for (const point dir : {point(1, 0, 0), point(-1, 0, 0)}) {
            point hit;
            if (rt.hit(q, dir, hit, 0.0f, 1e30f, false)) growFacingRegion(ctx, H, hit, (3 * r) * (3 * r), dir);
        }
    }
    const int nf = int(H->faces.size());
    // Which faces touch a selected vertex is settled for all faces before the next loop selects
    // further vertices. Done in one loop, the selection would creep from face to face in index
    // order. The array is of char because threads writing neighbouring elements of a vector<bool>
    // would share a byte.
    std::vector<char> sel(size_t(nf), 0);
#pragma omp parallel for schedule(static)
    for (int f = 0; f < nf; ++f) {
        const auto& F = H->faces[size_t(f)];
        sel[size_t(f)] = H->selectionVertices[size_t(F[0])] || H->selectionVertices[size_t(F[1])] ||
                         H->selectionVertices[size_t(F[2])];
    }
    std::vector<bool> remove(size_t(nf), false);
    for (int f = 0; f < nf; ++f) {
        H->selectionFaces[size_t(f)] = sel[size_t(f)] != 0;
        remove[size_t(f)] = sel[size_t(f)] != 0;
        if (sel[size_t(f)])
            for (int k = 0; k < 3; ++k) H->selectionVertices[size_t(H->faces[size_t(f)][k])] = true;
    }
    // The patch must be taken while H still carries its selection and all its faces. Only
    // afterwards are the same faces removed from H, so that patch and remainder together make up
    // the halves without overlap.
    std::unique_ptr<Mesh> patch(new Mesh(H, false, true));
    meshkernel::remove_faces(H, remove);
    meshkernel::remove_unused_vertices(H);
    H->removeSelectionFlags();
    // Counts the components of size above 200, so crumbs left by a boolean do not make a good join
    // look like a failed one. The join is accepted at exactly one; zero means that nothing of
    // substance is left.
    const auto pieces = [](Mesh* m) {
        std::vector<int> joined, joinedSizes;
        meshkernel::find_comps(m, joined, joinedSizes, false);
        int n = 0;
        for (int size : joinedSizes) n += size > 200;
        return n;
    };
    // The quick join: the bar with the surface of the halves that faces it
    // where it meets them, the rest of the halves welded back on.
    auto* J = new Mesh;
    {
        const KDtree kb(bar->vertices), kp(patch->vertices);
        std::vector<Mesh*> parts = meshkernel::booleanMeshes(0, bar.get(), &kb, patch.get(), &kp);
        meshkernel::catMeshes(J, parts, true);
    }
    if (!J->faces.empty()) {
        meshkernel::catMeshes(J, H, true);  // takes H
        J = meshkernel::weldMesh(J, true, false, 1e-6f);
    } else {
        delete H;
    }
    // That surface ends where the halves turn away from the bar: at a band's
    // rim, where the support bar may well be drawn, the bar's section reaches
    // past it and the quick join fails. The bar is then joined with the whole
    // closed halves.
    if (J->faces.empty() || pieces(J) != 1) {
        delete J;
        J = new Mesh;
        meshkernel::catMeshes(J, meshkernel::booleanMeshes(0, bar.get(), nullptr, whole.get(), nullptr), true);
    }
    if (J->faces.empty() || pieces(J) != 1) {
        // The mean distance per bar end for the pairing that was chosen, measured on the halves
        // before they were turned, so the figure describes the bar as it was drawn. Ends 0 and 3
        // mm away are reported as 1.5.
        const float apart = std::max(std::min(away[0][0] + away[1][1], away[0][1] + away[1][0]) * 0.5f, 0.0f);
        w->problems << QCoreApplication::translate(
                           "WorkerExporter",
                           "The compacted structure could not be joined: the new bar between its two halves does not "
                           "meet both of them (the support bar is drawn %1 mm away from the bands). Untick \"Export "
                           "compacted loomset\" to export the structure as it is designed, or draw the support bar "
                           "from band to band and export again.")
                           .arg(double(apart), 0, 'f', 1);
        delete J;
        return nullptr;
    }
    // The joined layout is centred on the origin, unlike the results of the earlier returns, which
    // stay where they are.
    meshkernel::trans(J, -J->barycenter());
    return J;
}

// The meshes returned still belong to the scene. Callers must copy them before handing them to a
// join that consumes its input. Numbers with no object or no mesh are skipped, so positions in the
// list are not screw numbers.
std::vector<Mesh*> screwMeshes(CustomOpenGLScene* s)
{
    std::vector<Mesh*> out;
    for (int i = 0; i <= 5; ++i)
        if (Object3D* o = objectNamed(s, QStringLiteral("screw_%1").arg(i)))
            if (o->mesh) out.push_back(o->mesh);
    return out;
}

// The flag given tells whether base is a real point: callers pass false with an empty point, or
// true with one they measured. If no base can be made the mesh comes back as it was, so the result
// can replace the caller's pointer without a null check.
Mesh* withBase(Mesh* m, const point& dir, bool given, const point& base)
{
    Mesh* r = meshkernel::cleanModelAndAddBase(m, given, dir, base);
    return r ? r : m;
}

// Makes the working arch in one of three ways: as it is for plain schemes, joined with the screws
// for screw post schemes, and otherwise with analog holes cut in or with screw supports, as the
// options ask. It then adds the opposing arch if wanted. The results are new meshes stored in w;
// failed booleans leave a null and a noted problem.
void exportArches(WorkerExporter* w)
{
    Object3D* A = objectNamed(w->scene, w->upperWorkingArch ? QStringLiteral("upperArch") : QStringLiteral("lowerArch"));
    const point dir = w->upperWorkingArch ? point(0, 1, 0) : point(0, -1, 0);
    if (A && A->mesh) {
        if (isPlainArchScheme(w->scheme)) {
            w->workingArch = copyOf(A->mesh);
            if (w->buildBases) w->workingArch = withBase(w->workingArch, dir, false, point());
        } else if (isScrewPostScheme(w->scheme)) {
            Mesh* based = withBase(copyOf(A->mesh), dir, false, point());
            auto* screws = new Mesh;
            for (Mesh* m : screwMeshes(w->scene)) meshkernel::catMeshes(screws, copyOf(m), true);
            const KDtree ka(based->vertices), ks(screws->vertices);
            w->workingArch = screws->faces.empty() ? based
                                                   : booleanOrFail(0, based, &ka, screws, &ks, w, "Joining the screw posts");
            // With no screws the based arch itself is the result and must survive. In the other
            // case, a failed join included, it was just an input and is freed here.
            if (w->workingArch != based) delete based;
            delete screws;
        } else {
            if (w->analogHoles) {
                std::unique_ptr<Mesh> holer(QuarnelTadsConstructor::AnalogHoler());
                std::unique_ptr<Mesh> discharger(QuarnelTadsConstructor::AnalogDischarger());
                if (holer && w->holeCompensation != 0.0f) {
                    // Widens the hole tool in x and z but not along y, its axis. A compensation of
                    // 0.3 gives (0.3 + 3) / 3 = 1.1, so a width of 3 becomes 3.3. It is applied
                    // before the discharger is joined on, which therefore keeps its size.
                    const float s = (w->holeCompensation + 3.0f) / 3.0f;
                    meshkernel::scale(holer.get(), s, 1.0f, s);
                }
                Mesh* D = holer && discharger ? booleanOrFail(0, holer.get(), nullptr, discharger.get(), nullptr, w,
                                                              "Joining the analog holer")
                                              : nullptr;
                if (D) {
                    point base;
                    point cand;
                    if (extremePointOnScrew(0, holer.get(), w->scene, cand, dir)) base = cand;
                    for (int i = 1; i <= 3; ++i)
                        if (extremePointOnScrew(i, holer.get(), w->scene, cand, dir) && cand[1] > base[1]) base = cand;
                    auto* tool = new Mesh;
                    for (int i = 0; i <= 5; ++i)
                        if (Object3D* s = objectNamed(w->scene, QStringLiteral("screw_%1").arg(i))) {
                            if (!s->mesh) continue;
                            // Each screw present gets its own copy of the tool, set into the
                            // screw's frame. All copies are gathered in one mesh, so the arch is
                            // cut with a single boolean.
                            Mesh* c = copyOf(D);
                            meshkernel::apply_xform(c, placement(point(0, 1, 0), s->mesh->getXrefO(),
                                                                 s->mesh->getXrefX(), s->mesh->getXrefY()),
                                                    true, true);
                            meshkernel::catMeshes(tool, c, true);
                        }
                    Mesh* based = withBase(copyOf(A->mesh), dir, true, base);
                    if (tool->faces.empty()) {
                        w->workingArch = based;
                    } else {
                        const KDtree ka(based->vertices), kt(tool->vertices);
                        w->workingArch = booleanOrFail(2, based, &ka, tool, &kt, w, "Cutting the analog holes");
                        delete based;
                    }
                    delete tool;
                    delete D;
                }
            }
            // The supports start again from the scene's arch: a result of the analog holes step is
            // freed and replaced, so with both options set the supports decide the outcome.
            if (w->archSupports) {
                delete w->workingArch;
                w->workingArch = nullptr;
                Mesh* copy = copyOf(A->mesh);
                float lo, hi;
                point minV, maxV;
                // Measured on the arch alone, before the screws are joined to it, so that maxV,
                // the point handed to the base, is not shifted by a screw standing out further. It
                // also has to come before copy is freed below.
                meshkernel::extremePointsAlongDirection(copy, lo, hi, minV, maxV, dir);
                auto* screws = new Mesh;
                for (Mesh* m : screwMeshes(w->scene)) meshkernel::catMeshes(screws, copyOf(m), true);
                Mesh* joined = copy;
                if (!screws->faces.empty()) {
                    const KDtree ka(copy->vertices), ks(screws->vertices);
                    joined = booleanOrFail(0, copy, &ka, screws, &ks, w, "Joining the screw supports");
                    delete copy;
                }
                delete screws;
                if (joined) {
                    joined = meshkernel::weldMesh(joined, true, true, 1e-6f);
                    joined = withBase(joined, dir, true, maxV);
                    w->workingArch = meshkernel::weldMesh(joined, true, true, 1e-6f);
                }
            }
        }
        w->workingArchPath = archSuffixPath(w->outputPath, w->upperWorkingArch);
    } else if (A == nullptr) {
        w->problems << QStringLiteral("No working arch to export");
    }
    QList<Marker3D*> names = w->scene->getAllMarkerStartingWithName(QStringLiteral("name_"));
    // The lettering is what follows the five characters of "name_" in the first such marker, so
    // "name_A7" gives "A7".
    const QString text = names.isEmpty() ? QString() : names.first()->getName().mid(5);
    if (!names.isEmpty() && w->buildBases && w->workingArch)
        findSupport(w->workingArch, text, !w->upperWorkingArch, dir);
    Object3D* other = objectNamed(w->scene, w->upperWorkingArch ? QStringLiteral("lowerArch") : QStringLiteral("upperArch"));
    if (other && other->mesh && w->exportOpposingArch) {
        w->opposingArchMesh = copyOf(other->mesh);
        if (w->buildBases) w->opposingArchMesh = withBase(w->opposingArchMesh, -dir, false, point());
        w->opposingArchPath = archSuffixPath(w->outputPath, !w->upperWorkingArch);
        if (!names.isEmpty() && w->buildBases) findSupport(w->opposingArchMesh, text, w->upperWorkingArch, dir);
    }
}

}  // namespace

// These schemes skip the loose part check ahead of the tube seats, may be laid out compactly, and
// take no model tag. None of them is also a tag plate scheme, and the choice of steps in exporter
// relies on that.
bool isFrameworkExportScheme(int s) { return s == 21 || s == 22 || (s >= 29 && s <= 31); }
bool isTagPlateScheme(int s)
{
    return s == 0 || s == 1 || s == 11 || s == 12 || s == 13 || s == 15 || s == 20 || s == 27 || s == 28;
}
bool isPlainArchScheme(int s)
{
    return s == 0 || s == 1 || (s >= 10 && s <= 15) || s == 19 || (s >= 20 && s <= 23) || s == 27 || s == 28 ||
           s == 62 || s == 63;
}
bool isScrewPostScheme(int s)
{
    return s == 4 || s == 8 || s == 18 || s == 26 || s == 31 || s == 34 || s == 45 || s == 48;
}
// The scheme groups may overlap: 31, for one, is a framework, a screw post and a lettering plate
// scheme. A new scheme number therefore has to be weighed against each of the groups.
bool isLetteringPlateScheme(int s) { return (s >= 6 && s <= 9) || (s >= 29 && s <= 34) || (s >= 43 && s <= 49); }

// Treats the last four characters as the extension, so "part.stl" becomes "part_upper.stl". A path
// shorter than that gets the suffix at its end.
QString archSuffixPath(const QString& outputPath, bool upper)
{
    const QString suffix = upper ? QStringLiteral("_upper") : QStringLiteral("_lower");
    if (outputPath.size() < 4) return outputPath + suffix;
    return outputPath.left(outputPath.size() - 4) + suffix + outputPath.right(4);
}

// Repairs the mesh in place, so callers keep their pointer. The order matters: joining corners
// makes faces collapse, the clean-up removes what that leaves, small clusters go next, and holes
// are filled last, on the surface that remains.
void sealMesh(Mesh* mesh)
{
    if (!mesh) return;
    // Corners at one place are one corner in the file: joined first, so that the
    // faces they collapse go with the singular vertices.
    if (Mesh* joined = meshkernel::weldMesh(new Mesh(mesh, false, false), false, false, 1e-6f)) {
        // Everything is cleared, not just the vertices and faces, since data kept per vertex or
        // face would still follow the old numbering.
        mesh->clear();
        mesh->vertices = std::move(joined->vertices);
        mesh->faces = std::move(joined->faces);
        delete joined;
    }
    meshkernel::cleanAllSingularVertices(mesh);
    meshkernel::keepLargerClusters(mesh, 400);
    meshkernel::HoleFiller filler(mesh);
    // The limit is one more than the points of the largest hole, so that one is included too: with
    // a largest hole of 37 points the limit is 38.
    if (filler.getHolesNumber() > 0) filler.fillByHoleSize(filler.getLargerHolePointCount() + 1, true, false);
}

// Sets a copy of the tool on screw i and returns the vertex that lies furthest along dir. The tool
// and the scene are not changed. When the screw or the tool is missing the answer is false and out
// keeps its old value, so callers must test the result before using it.
bool extremePointOnScrew(int i, const Mesh* tool, CustomOpenGLScene* scene, point& out, point dir)
{
    Object3D* s = objectNamed(scene, QStringLiteral("screw_%1").arg(i));
    if (!s || !s->mesh || !tool) return false;
    std::unique_ptr<Mesh> c(copyOf(tool));
    meshkernel::apply_xform(c.get(), placement(point(0, 1, 0), s->mesh->getXrefO(), s->mesh->getXrefX(),
                                               s->mesh->getXrefY()),
                            true, true);
    float lo, hi;
    point minV, maxV;
    meshkernel::extremePointsAlongDirection(c.get(), lo, hi, minV, maxV, dir);
    out = maxV;
    return true;
}

// Spreads from the vertex nearest to the hit to neighbours that face against the direction and lie
// within the limit, and adds them to the mesh's selection. Earlier selections are kept. The
// distance is squared and measured from the hit, not along the surface, so the region stays inside
// a ball. The starting vertex is not tested for its facing.
void growFacingRegion(GrowContext& ctx, Mesh* mesh, const point& hit, float maxDistance2, const point& direction)
{
    if (!ctx.tree || !mesh) return;
    const int start = ctx.tree->closest_to_pt_idx(hit, maxDistance2);
    if (start < 0) return;
    if (ctx.visited.size() != mesh->vertices.size()) ctx.visited.assign(mesh->vertices.size(), 0);
    mesh->need_neighbors(false);
    mesh->need_normals(false);
    mesh->need_selectionVertices();
    ctx.stack.push_back(start);
    while (!ctx.stack.empty()) {
        const int v = ctx.stack.back();
        ctx.stack.pop_back();
        // A vertex is marked when it is taken off the stack, not when it is put on, so several
        // neighbours may have pushed it. The repeats are dropped here.
        if (ctx.visited[size_t(v)]) continue;
        ctx.visited[size_t(v)] = 1;
        mesh->selectionVertices[size_t(v)] = true;
        for (int n : mesh->neighbors[size_t(v)])
            if (!ctx.visited[size_t(n)] && meshkernel::dist2(mesh->vertices[size_t(n)], hit) <= maxDistance2 &&
                meshkernel::dot(mesh->normals[size_t(n)], direction) < 0.0f)
                ctx.stack.push_back(n);
    }
}

namespace {

// The tag plate of a tag-plate scheme on "bar_0", placed; null without one.
Mesh* placedTagPlate(const WorkerExporter* w)
{
    Curve3D* bar0 = w->scene ? w->scene->getCurveByName(QStringLiteral("bar_0")) : nullptr;
    if (!bar0 || !isTagPlateScheme(w->scheme) || bar0->getPointsCount() < 2) return nullptr;
    // The plate sits on the bar's middle point, or between the two points
    // of a bar that has no middle point.
    const int count = bar0->getPointsCount(), n = count / 2;
    // With five points the middle is point 2 and the direction runs between points 1 and 3. With
    // two points the ends give the direction and their mean the place.
    const point a = bar0->getPointById(count == 2 ? 0 : n - 1), b = bar0->getPointById(count == 2 ? 1 : n + 1);
    const point c = count == 2 ? 0.5f * (a + b) : bar0->getPointById(n);
    point d = unitOr(a - b);
    // Makes the direction point to positive x, so the plate is not turned round when the bar is
    // drawn from the other end. The up vector is then the part of z at right angles to the bar;
    // for a bar along x it is z itself.
    if (d[0] < 0) d = -d;
    const point up = unitOr(meshkernel::cross(meshkernel::cross(d, point(0, 0, 1)), d));
    QuarnelConstructor qc;
    Mesh* plate = qc.pyrelleModel();
    if (plate) meshkernel::apply_xform(plate, placement(point(0, 0, 1), c, -d, up), true, true);
    return plate;
}

// A part of the design that a piece of the structure may hold: its name in
// words, points of it (a line's samples, a mesh's vertices) and whether it
// carries the appliance (a band, or a TAD's ring on a TAD-borne appliance).
struct DesignPart {
    QString name;
    std::vector<point> points;
    bool anchor = false;
};

// Points on the rim of a ring of radius r round a TAD's axis (its frame's Y).
std::vector<point> ringRim(const Mesh* screw, float r)
{
    const point o = screw->getXrefO();
    const point y = unitOr(screw->getXrefY(), point(0, 1, 0));
    // Takes out of the frame's X whatever runs along the axis, so the ring is truly round it. If
    // nothing is left, a direction at right angles to y is used instead: y crossed with the
    // world's x, or z where y itself runs along x.
    point x = screw->getXrefX() - y * meshkernel::dot(screw->getXrefX(), y);
    x = unitOr(x, meshkernel::len2(meshkernel::cross(y, point(1, 0, 0))) > 1e-6f
                      ? meshkernel::normalized(meshkernel::cross(y, point(1, 0, 0)))
                      : point(0, 0, 1));
    const point z = meshkernel::cross(y, x);
    std::vector<point> rim;
    // The 48 points are 7.5 degrees apart; at a radius of 2.2 that puts neighbours about 0.29
    // apart.
    for (int k = 0; k < 48; ++k) {
        const float a = 2.0f * float(M_PI) * float(k) / 48.0f;
        rim.push_back(o + (x * std::cos(a) + z * std::sin(a)) * r);
    }
    return rim;
}

// At most about 400 of the points, evenly taken.
std::vector<point> someOf(const std::vector<point>& all)
{
    // The step is rounded down, so up to 799 points are all kept, while 1000 are taken by twos and
    // give 500. The lower bound of 1 keeps the loop from standing still on short lists.
    const size_t step = std::max<size_t>(1, all.size() / 400);
    std::vector<point> out;
    for (size_t i = 0; i < all.size(); i += step) out.push_back(all[i]);
    return out;
}

// Lists the parts found in the scene, to be matched against the pieces of a structure. A part
// without points is not added, and loosePartNames depends on that when it divides by the number of
// points. The order counts as well: where two parts fit a piece equally, the earlier one gives it
// its name.
std::vector<DesignPart> designParts(const WorkerExporter* w)
{
    std::vector<DesignPart> parts;
    CustomOpenGLScene* scene = w->scene;
    if (!scene) return parts;
    const auto line = [&](const QString& curve, const QString& name) {
        Curve3D* c = scene->getCurveByName(curve);
        if (!c || c->getPointsCount() == 0) return;
        DesignPart p{name, {}, false};
        for (int i = 0; i < c->getPointsCount(); ++i) p.points.push_back(c->getPointById(i));
        parts.push_back(std::move(p));
    };
    const auto mesh = [&](const Mesh* m, const QString& name, bool anchor) {
        if (m && !m->vertices.empty()) parts.push_back({name, someOf(m->vertices), anchor});
    };
    for (int k = 0; k < 2; ++k)
        if (Object3D* band = objectNamed(scene, QStringLiteral("band_%1").arg(k)))
            mesh(band->mesh, QCoreApplication::translate("WorkerExporter", "band %1").arg(k + 1), true);
    // The rings round the TADs: a custom ring as it stands, else the rim of
    // the ring the framework builds round the screw.
    for (int i = 0; i < 6; ++i) {
        const QString name = QCoreApplication::translate("WorkerExporter", "the ring of the TAD \"%1\"")
                                 .arg(QCoreApplication::translate("MainWindow", tadsides::slotCaption(i)).simplified());
        if (Object3D* ring = objectNamed(scene, QStringLiteral("custom_ring_%1").arg(i)); ring && ring->mesh)
            mesh(ring->mesh, name, true);
        else if (Object3D* screw = objectNamed(scene, QStringLiteral("screw_%1").arg(i)); screw && screw->mesh)
            parts.push_back({name, ringRim(screw->mesh, 2.2f), true});
    }
    for (int i = 0; i < 4; ++i)
        line(QStringLiteral("bar_%1").arg(i),
             QCoreApplication::translate("WorkerExporter", "support bar %1").arg(i + 1));
    const bool oneExpander = Wizard::schemeHas(Wizard::SchemeTrait::HaveOneExpander, w->scheme);
    for (int i = 0; i < 8; ++i) {
        const char* caption = armnames::armRowCaption(armnames::armRow(i, !w->upperWorkingArch, oneExpander));
        line(armnames::armCurveName(i), QCoreApplication::translate("WorkerExporter", "the arm \"%1\"")
                                            .arg(QCoreApplication::translate("MainWindow", caption).simplified()));
    }
    for (Curve3D* c : scene->getAllCurvesStartingWithName(QStringLiteral("armAdd_")))
        line(c->getName(), QCoreApplication::translate("WorkerExporter", "additional arm %1")
                               .arg(armnames::numberAfter(c->getName(), 7) + 1));
    if (Object3D* label = scene->getFirstObjectStartingWithName(QStringLiteral("label_")))
        mesh(label->mesh, QCoreApplication::translate("WorkerExporter", "the frame label"), false);
    // The tag counts as a part only when the option to export it is on, the same condition under
    // which exporter joins it to the structure.
    if (Object3D* tag = objectNamed(scene, QStringLiteral("model_tag")); tag && w->modelTag)
        mesh(tag->mesh, QCoreApplication::translate("WorkerExporter", "the model tag"), false);
    if (std::unique_ptr<Mesh> plate{placedTagPlate(w)})
        mesh(plate.get(), QCoreApplication::translate("WorkerExporter", "the tag plate"), false);
    return parts;
}

}  // namespace

// Frees the pieces kept for showing in red. The structure and the arch meshes are not deleted
// here.
WorkerExporter::~WorkerExporter() { delete unnamedPieces; }

// Builds the structure step by step in S, each boolean replacing the mesh before it, then makes
// the arches and checks all results together. Problems are added to w as text. A return before the
// end leaves the structure null and makes no arches either.
WorkerExporter* exporter(WorkerExporter* w)
{
    Mesh* fw = w->framework ? w->framework->mesh : nullptr;
    if (!fw || fw->faces.empty()) {
        w->problems << QStringLiteral("No framework to export");
        return w;
    }
    const bool frameworkScheme = isFrameworkExportScheme(w->scheme);
    Mesh* sup = w->supports ? w->supports->mesh : nullptr;
    Mesh* S = nullptr;
    // A compacted framework leaves its supports out. The framework's mesh belongs to the scene
    // object, hence the copy, which later steps may change or free.
    if (!sup || sup->faces.empty() || (frameworkScheme && w->compacted))
        S = copyOf(fw);
    else
        S = booleanOrFail(0, fw, nullptr, sup, nullptr, w, "Joining the supports");
    // Sealing comes before the loose part checks, so crumbs that it removes are not reported as
    // parts that fail to join.
    if (S) sealMesh(S);

    if (S && w->tubes && w->scene && !frameworkScheme) {
        // The tube seats keep the largest piece only: a part that does not join
        // the appliance is said before it could be left out unseen.
        const QString refused = looseRefusal(S, w, QFileInfo(w->outputPath).fileName());
        if (!refused.isEmpty()) {
            w->problems << refused;
            delete S;
            return w;
        }
    }
    if (S && w->tubes && w->scene) {
        QList<Object3D*> tubes = w->scene->getAllObjectStartingWithName(QStringLiteral("tube_"));
        if (!tubes.isEmpty()) {
            QuarnelConstructor qc;
            auto* C = new Mesh;
            for (Object3D* T : tubes) {
                if (!T->mesh) continue;
                const bool left = T->getName().contains(QStringLiteral("_left"));
                Mesh* cut = left ? qc.S6604_12_cut() : qc.S6604_13_cut();
                if (!cut) continue;
                const Mesh* tm = T->mesh;
                point first;
                if (w->upperWorkingArch)
                    first = left ? -tm->getXrefY() : tm->getXrefX();
                else
                    first = left ? -tm->getXrefX() : tm->getXrefY();
                meshkernel::apply_xform(cut, placement(point(0, 0, 1), tm->getXrefO(), first, tm->getXrefZ()), true,
                                        true);
                meshkernel::catMeshes(C, cut, true);
            }
            if (!C->faces.empty()) {
                // A failed cut leaves S null with the problem noted, and the export ends shortly
                // after. Otherwise the largest piece alone is kept, except for schemes 21 and 22,
                // whose pieces all stay.
                Mesh* cutS = booleanOrFail(2, S, nullptr, C, nullptr, w, "Cutting the tube seats");
                delete S;
                S = cutS;
                if (S && w->scheme != 21 && w->scheme != 22) meshkernel::keepLargerCluster(S);
            }
            delete C;
        }
    }
    if (!S) return w;

    // Collects what is joined to the structure in one boolean. The plate is already a mesh of our
    // own, but tag and label belong to the scene and go in as copies.
    auto* P = new Mesh;
    if (Mesh* plate = placedTagPlate(w)) meshkernel::catMeshes(P, plate, true);
    Object3D* label = w->scene ? w->scene->getFirstObjectStartingWithName(QStringLiteral("label_")) : nullptr;
    if (!frameworkScheme && w->scene) {
        Object3D* tag = objectNamed(w->scene, QStringLiteral("model_tag"));
        if (w->modelTag && tag && tag->mesh) meshkernel::catMeshes(P, copyOf(tag->mesh), true);
        if (label && label->mesh) meshkernel::catMeshes(P, copyOf(label->mesh), true);
    }
    Mesh* structure = nullptr;
    // Framework schemes have no tag plate and add neither tag nor label above, so P is empty for
    // them and they get to the branches below. There an uncompacted one is joined with its label,
    // while compactLayout sets a label of its own.
    if (!P->vertices.empty()) {
        structure = booleanOrFail(0, S, nullptr, P, nullptr, w, "Joining the tag plate and lettering");
    } else if (!frameworkScheme || !w->compacted) {
        if (label && label->mesh && !label->mesh->faces.empty())
            structure = booleanOrFail(0, S, nullptr, label->mesh, nullptr, w, "Joining the label");
        else
            structure = copyOf(S);
        if (structure) meshkernel::keepClusterLargerThan(structure, 200);
    } else {
        // The layout turns the two halves and joins them: a third piece would
        // be left out unseen.
        const QString refused = looseRefusal(S, w, QFileInfo(w->outputPath).fileName(), 2);
        if (!refused.isEmpty()) {
            w->problems << refused;
            delete P;
            delete S;
            return w;
        }
        structure = compactLayout(S, w);
    }
    delete P;
    delete S;
    w->structurePath = w->outputPath;
    // Sealed a second time, because the joins and the layout since the first pass can leave new
    // crumbs, doubled corners or open edges.
    if (structure) sealMesh(structure);
    w->structure = structure;

    if (w->exportArches && w->scene) exportArches(w);
    // Has to come last: it judges the structure and both arches, and takes away those that must
    // not be written.
    checkExportedSolids(w);
    return w;
}

// Splits the structure into connected pieces, measures how much of each design part lies on each
// of them, sets the appliance aside and names the rest. The list is empty when there are no more
// pieces than the appliance may have. Pieces matching no part are counted in namelessCount and
// copied into unnamed; either pointer may be null.
QStringList loosePartNames(Mesh* structure, const WorkerExporter* w, int appliancePieces, Mesh* unnamed,
                           int* namelessCount)
{
    if (namelessCount) *namelessCount = 0;
    std::vector<int> comps, sizes;
    if (!structure) return {};
    meshkernel::find_comps(structure, comps, sizes, false);
    if (int(sizes.size()) <= std::max(1, appliancePieces)) return {};
    std::vector<std::vector<point>> pieces(sizes.size());
    {
        // Sorts the vertices by piece through the faces, as component numbers are kept per face.
        // Each vertex is stored once, and one that no face uses is left out.
        std::vector<char> seen(structure->vertices.size(), 0);
        for (size_t f = 0; f < structure->faces.size(); ++f)
            for (int k = 0; k < 3; ++k) {
                const int v = structure->faces[f][k];
                if (seen[size_t(v)]) continue;
                seen[size_t(v)] = 1;
                pieces[size_t(comps[f])].push_back(structure->vertices[size_t(v)]);
            }
    }
    // How much of each design part lies on each piece (within 1.5 mm of its
    // surface: a line's samples run inside a bar or arm, a band's surface
    // inside the framework's band).
    const std::vector<DesignPart> parts = designParts(w);
    std::vector<std::vector<float>> share(pieces.size(), std::vector<float>(parts.size(), 0.0f));
#pragma omp parallel for schedule(dynamic)
    // Each thread writes just the row of its own piece, so no locking is needed.
    for (int k = 0; k < int(pieces.size()); ++k) {
        const KDtree tree(pieces[size_t(k)]);
        for (size_t p = 0; p < parts.size(); ++p) {
            int on = 0;
            for (const point& q : parts[p].points)
                if (tree.closest_to_pt(q, 1.5f * 1.5f)) ++on;
            // The fraction of the part's points lying close to this piece: an arm with 15 of its
            // 20 samples near enough scores 0.75. One part can score on several pieces when it is
            // broken.
            share[size_t(k)][p] = float(on) / float(parts[p].points.size());
        }
    }
    // The appliance is the largest piece (or pieces, for a framework laid out
    // in halves) that holds a band or a TAD's ring (components come largest
    // first), or the largest pieces when none does; the others stay apart
    // from it.
    const auto holdsAnchor = [&](int k) {
        for (size_t p = 0; p < parts.size(); ++p)
            if (parts[p].anchor && share[size_t(k)][p] >= 0.5f) return true;
        return false;
    };
    std::vector<char> appliance(pieces.size(), 0);
    int taken = 0;
    // Two passes, so that size alone does not decide. If the largest piece is a stray bar and the
    // second holds a band, the first pass takes the second piece as the appliance and the bar is
    // reported. The next pass fills places still free with the largest remaining pieces.
    for (int k = 0; k < int(pieces.size()) && taken < appliancePieces; ++k)
        if (holdsAnchor(k)) appliance[size_t(k)] = 1, ++taken;
    for (int k = 0; k < int(pieces.size()) && taken < appliancePieces; ++k)
        if (!appliance[size_t(k)]) appliance[size_t(k)] = 1, ++taken;
    QStringList names;
    std::vector<int> nameless;
    for (int k = 0; k < int(pieces.size()); ++k) {
        if (appliance[size_t(k)]) continue;
        // The part it holds most of; a piece that holds little of any part is
        // a fragment of the one it holds most of.
        int best = -1;
        for (size_t p = 0; p < parts.size(); ++p)
            if (share[size_t(k)][p] > 0.0f && (best < 0 || share[size_t(k)][p] > share[size_t(k)][size_t(best)]))
                best = int(p);
        // From a quarter of a part upwards the piece goes by the part's name. A piece with 0.4 of
        // an arm and 0.1 of a bar is called the arm; one whose best share is 0.1 is called a
        // fragment.
        if (best >= 0 && share[size_t(k)][size_t(best)] >= 0.25f)
            names << parts[size_t(best)].name;
        else if (best >= 0)
            names << QCoreApplication::translate("WorkerExporter", "a fragment of %1").arg(parts[size_t(best)].name);
        else
            nameless.push_back(k);
    }
    // Several fragments of one part would give the same words, so the list may be shorter than the
    // number of loose pieces.
    names.removeDuplicates();
    if (namelessCount) *namelessCount = int(nameless.size());
    if (!nameless.empty()) {
        names << (nameless.size() == 1
                      ? QCoreApplication::translate("WorkerExporter",
                                                    "a piece that belongs to no part of the design (shown in red "
                                                    "on the view)")
                      : QCoreApplication::translate("WorkerExporter",
                                                    "%1 pieces that belong to no part of the design (shown in red "
                                                    "on the view)")
                            .arg(nameless.size()));
        if (unnamed) {
            for (int k : nameless) {
                std::unique_ptr<Mesh> piece(new Mesh(structure, false, false));
                meshkernel::select_comp(piece.get(), comps, k);
                meshkernel::catMeshes(unnamed, piece.release(), true);
            }
        }
    }
    return names;
}

// Words the refusal for several names, for one name that stands for many pieces, or for a single
// part. With an empty list it speaks of "a part of it", so a caller that found no names still gets
// a whole sentence.
QString looseRefusalText(const QString& file, const QStringList& loose, bool onePlural)
{
    const QString what =
        loose.size() > 1 || onePlural
            ? (loose.size() > 1
                   ? QCoreApplication::translate("WorkerExporter", "%1 and %2 do not join the rest of the appliance")
                         .arg(loose.mid(0, loose.size() - 1).join(QStringLiteral(", ")), loose.last())
                   : QCoreApplication::translate("WorkerExporter", "%1 do not join the rest of the appliance")
                         .arg(loose.front()))
            : QCoreApplication::translate("WorkerExporter", "%1 does not join the rest of the appliance")
                  .arg(loose.value(0, QCoreApplication::translate("WorkerExporter", "a part of it")));
    // Both texts go in through one call of arg, so a percent sign with a digit in the file name is
    // not taken for another placeholder.
    return QCoreApplication::translate("WorkerExporter",
                                       "%1 was not written: %2. Change the design so that it touches the "
                                       "appliance, build the framework again and export.")
        .arg(file, what);
}

// Returns the message to show, or an empty string when nothing is loose. Pieces without a name are
// left in w->unnamedPieces for the view; if there are none the mesh is removed again, so a null
// there means nothing to draw in red.
QString looseRefusal(Mesh* structure, WorkerExporter* w, const QString& file, int appliancePieces)
{
    if (!w->unnamedPieces) w->unnamedPieces = new Mesh;
    int nameless = 0;
    const QStringList loose = loosePartNames(structure, w, appliancePieces, w->unnamedPieces, &nameless);
    if (w->unnamedPieces->faces.empty()) {
        delete w->unnamedPieces;
        w->unnamedPieces = nullptr;
    }
    // "2 pieces that belong to no part of the design" alone are named as many.
    return loose.isEmpty() ? QString() : looseRefusalText(file, loose, loose.size() == 1 && nameless > 1);
}

void checkExportedSolids(WorkerExporter* w)
{
    // Holds the addresses of the fields in w, so that clearing a refused mesh below clears the
    // field itself. Just the structure has to be in one piece; the arches may have more.
    struct Result {
        Mesh** mesh;
        const QString* path;
        bool onePiece;
    } results[] = {{&w->structure, &w->structurePath, true},
                   {&w->workingArch, &w->workingArchPath, false},
                   {&w->opposingArchMesh, &w->opposingArchPath, false}};
    for (const Result& r : results) {
        Mesh*& m = *r.mesh;
        if (!m || m->faces.empty()) continue;
        const meshkernel::SolidVerdict before = meshkernel::judgeSolid(m);
        meshkernel::SolidVerdict v = before;
        // The mesh is mended only if it fails the first judgement. That first verdict is kept,
        // since the note about a mended file compares the two.
        if (!v.sound()) v = meshkernel::mendSolid(m);
        const QString file = QFileInfo(*r.path).fileName();
        QString refused;
        if (!v.sound()) {
            const QString fault =
                solidFaultText(v.manifold, v.closed, v.borderEdges, v.selfIntersections, v.outward);
            refused = QCoreApplication::translate("WorkerExporter", "%1 was not written: %2.").arg(file, fault);
        } else if (r.onePiece && v.pieces > 1) {
            refused = looseRefusal(m, w, file);
            // The judgement may count more than one piece where no loose part is found by name.
            // The file is still refused then, with the general wording.
            if (refused.isEmpty()) refused = looseRefusalText(file, {});
        }
        if (refused.isEmpty()) {
            if (!before.sound()) w->mended << mendedLine(*r.path, before, v);
            continue;
        }
        // A refused mesh is freed and set to null, which makes writeExporterResults pass over it
        // without a word. The message added here is therefore what tells the user of the missing
        // file.
        w->problems << refused;
        delete m;
        m = nullptr;
    }
}

// Tries all three files even after one fails. A null mesh is skipped without counting as a
// failure, so true means that no write failed, not that three files exist.
bool writeExporterResults(WorkerExporter* w)
{
    bool ok = true;
    auto write = [&](const Mesh* m, const QString& path) {
        if (!m) return;
        QString reason;
        // An empty mesh is refused without being handed to the writer, so the reason stays empty
        // and the shorter message is used.
        if (m->faces.empty() || !writeMeshFile(path, m, &reason)) {
            w->problems << (reason.isEmpty() ? QStringLiteral("%1 was not written").arg(path)
                                             : QStringLiteral("%1 was not written: %2").arg(path, reason));
            ok = false;
        }
    };
    write(w->structure, w->structurePath);
    write(w->workingArch, w->workingArchPath);
    write(w->opposingArchMesh, w->opposingArchPath);
    return ok;
}
