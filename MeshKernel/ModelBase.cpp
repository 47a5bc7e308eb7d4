#include "ModelBase.h"

#include <cfloat>
#include <cmath>
#include <memory>

#include "EntityConstructor.h"
#include "HoleFiller.h"
#include "KDtree.h"
#include "MeshComponents.h"
#include "MeshRemove.h"
#include "MeshTransforms.h"
#include "PrintableSolid.h"
#include "cleaner.h"
#include "lmsmooth.h"
#include "polygon2D.h"
#include "selectors.h"

namespace meshkernel {

namespace {

void clearSelections(Mesh* mesh)
{
    mesh->cleanVerticesSelection();
    mesh->cleanFacesSelection();
}

void smoothBorder(Mesh* mesh) { lmsmooth(mesh, 5, false, false, false, false, true, 3, 1.0f); }

// Points of the outer border loop; empty without loops.
std::vector<point> outerLoopPoints(Mesh* mesh)
{
    std::vector<point> pts;
    const HoleFiller holes(mesh);
    const int outer = outerBorderLoop(holes, mesh);
    if (outer >= 0) holes.getHolePoints(outer, pts);
    return pts;
}

}  // namespace

int outerBorderLoop(const HoleFiller& holes, const Mesh* mesh)
{
    const std::vector<std::vector<int>>* loops = holes.getAllHoles();
    if (!loops || !mesh) return -1;
    int best = -1;
    double bestLength = -1.0;
    for (size_t i = 0; i < loops->size(); ++i) {
        const std::vector<int>& l = (*loops)[i];
        double length = 0.0;
        for (size_t k = 0; k < l.size(); ++k) {
            const int a = l[k], b = l[(k + 1) % l.size()];
            if (a < 0 || b < 0 || size_t(a) >= mesh->vertices.size() || size_t(b) >= mesh->vertices.size()) continue;
            length += dist(mesh->vertices[size_t(a)], mesh->vertices[size_t(b)]);
        }
        if (length > bestLength) {
            bestLength = length;
            best = int(i);
        }
    }
    return best;
}

void extremePointsAlongDirection(Mesh* mesh, float& minimum, float& maximum, point& minVertex, point& maxVertex,
                                 point direction)
{
    minimum = FLT_MAX;
    maximum = -FLT_MAX;
    if (!mesh) return;
    mesh->need_bsphere(true);
    const point c = mesh->bsphere.center;
    for (const point& v : mesh->vertices) {
        const float s = dot(v - c, direction);
        if (minimum > s) {
            minimum = s;
            minVertex = v;
        }
        if (maximum < s) {
            maximum = s;
            maxVertex = v;
        }
    }
}

void smoothAndTrimModelBorder(Mesh* mesh, bool smoothAgain, point d)
{
    if (!mesh) return;
    smoothBorder(mesh);
    mesh->need_selectionVertices();
    selectBoundaryRings(mesh, 3);
    lmsmooth2(mesh, 20, false, true, true, true);
    clearSelections(mesh);

    float lo, hi;
    point minV, maxV;
    extremePointsAlongDirection(mesh, lo, hi, minV, maxV, d);
    const point M = mesh->vertices.empty() ? point() : (minV + maxV) * 0.5f;
    const point origin = M - d * 100.0f, normal = -d;

    std::unique_ptr<polygon2D> outline;
    auto rebuild = [&]() {
        const std::vector<point> border = outerLoopPoints(mesh);
        outline.reset(border.empty() ? nullptr : new polygon2D(origin, normal, border, 0.0f, -1.0f, 1e-4f));
    };
    rebuild();
    constexpr int kMaxCuts = 50;
    int cuts = 0;
    while (outline && outline->getLoopsCount() > 1) {
        if (cuts == kMaxCuts) {
            Mesh::eprintf("smoothAndTrimModelBorder: the border still folds over after %d cuts\n", kMaxCuts);
            break;
        }
        ++cuts;
        const size_t facesBefore = mesh->faces.size();
        {
            const KDtree tree(mesh->vertices);
            mesh->need_selectionVertices();
            const uint64_t keep = outline->getMaxLoopID();
            for (uint64_t l = 0; l < outline->getLoopsCount(); ++l) {
                if (l == keep) continue;
                for (const point& p : outline->loopPoints3D(int(l))) {
                    const int v = tree.closest_to_pt_idx(p, FLT_MAX);
                    if (v >= 0) mesh->selectionVertices[size_t(v)] = true;
                }
            }
        }
        std::vector<bool> drop(mesh->faces.size(), false);
        for (size_t f = 0; f < mesh->faces.size(); ++f) {
            const Mesh::Face& face = mesh->faces[f];
            bool allBorder = true, anySelected = false;
            for (int k = 0; k < 3; ++k) {
                allBorder = allBorder && mesh->is_bdy(face[k]);
                anySelected = anySelected || mesh->selectionVertices[size_t(face[k])];
            }
            drop[f] = allBorder || anySelected;
        }
        remove_faces(mesh, drop);
        remove_unused_vertices(mesh);
        cleanAllSingularVertices(mesh);
        keepLargerCluster(mesh);
        clearSelections(mesh);
        if (mesh->faces.size() == facesBefore) {
            Mesh::eprintf("smoothAndTrimModelBorder: cutting the folds of the border removed nothing\n");
            break;
        }
        if (smoothAgain) smoothBorder(mesh);
        rebuild();
    }
    clearSelections(mesh);
}

namespace {

// closeHoles; loopsLeft receives the border loops (and untraceable border
// pieces) the mesh has at the end.
int closeHolesCounting(Mesh* mesh, bool triangulateOnly, bool smoothOption, int maxPasses, int& loopsLeft)
{
    loopsLeft = 0;
    if (!mesh) return 0;
    auto holes = std::make_unique<HoleFiller>(mesh);
    int pass = 0;
    for (;;) {
        const int loops = holes->getHolesNumber();
        Mesh::dprintf("Found %d holes %d\n", loops, pass);
        if (loops < 2 || pass >= maxPasses) break;
        if (pass >= 2) {
            // Widen every hole but the outer border by the faces around it,
            // then fill the loops of at most 299 vertices.
            const int outer = outerBorderLoop(*holes, mesh);
            std::vector<bool> mask(mesh->vertices.size(), false);
            std::vector<int> ids;
            for (int i = 0; i < loops; ++i) {
                if (i == outer || !holes->getHole(i, ids)) continue;
                for (int v : ids)
                    if (v >= 0 && size_t(v) < mask.size()) mask[size_t(v)] = true;
            }
            holes.reset();
            remove_vertices(mesh, mask);
            cleanAllSingularVertices(mesh);
            keepLargerCluster(mesh);
            HoleFiller filler(mesh);
            const int keep = outerBorderLoop(filler, mesh);
            std::vector<bool> fill(size_t(std::max(filler.getHolesNumber(), 0)), false);
            for (int i = 0; i < filler.getHolesNumber(); ++i)
                fill[size_t(i)] = i != keep && filler.getHoleSize(i) <= 299;
            filler.fillByHoleSelection(fill, triangulateOnly, smoothOption);
        }
        holes.reset();
        if (cleanAllSingularVertices(mesh)) keepLargerCluster(mesh);
        holes = std::make_unique<HoleFiller>(mesh);
        ++pass;
    }
    loopsLeft = holes->getHolesNumber() + holes->getUntracedCount();
    const int open = std::max(holes->getHolesNumber() - 1, 0);
    if (open > 0)
        Mesh::eprintf("closeHoles: %d holes besides the outer border are still open after %d passes\n", open, pass);
    clearSelections(mesh);
    return open;
}

}  // namespace

int closeHoles(Mesh* mesh, bool triangulateOnly, bool smoothOption, int maxPasses)
{
    int loopsLeft;
    return closeHolesCounting(mesh, triangulateOnly, smoothOption, maxPasses, loopsLeft);
}

namespace {

// The model with the wall extruded from its outer border onto the plane
// through F + d, capped, welded on, its other holes closed; loopsLeft receives
// the border loops it still has.
Mesh* extrudedBase(Mesh* model, const point& F, const point& d, int& loopsLeft)
{
    const std::vector<point> border = outerLoopPoints(model);
    if (!border.empty()) {
        const EntityConstructor ec;
        bool dropped = false;
        Mesh* base = ec.make_extrusionToPlane3(F + d, d, border, dropped, 5, true, true, -1.0f, 0.0f, -1.0f);
        catMeshes(model, base, true);
        model = weldMesh(model, false, false, 1e-6f);
    }
    closeHolesCounting(model, true, true, 5, loopsLeft);
    if (loopsLeft > 0) {
        // The loops the hole closing keeps as the model's border: gaps left
        // where the wall's outline dropped border points that fold over.
        {
            HoleFiller filler(model);
            if (filler.getHolesNumber() > 0) filler.fillByHoleSize(filler.getLargerHolePointCount() + 1, true, true);
        }
        cleanAllSingularVertices(model);
        const HoleFiller after(model);
        loopsLeft = after.getHolesNumber() + after.getUntracedCount();
    }
    return model;
}

// At most this many times the scan is cut back where its base crosses it.
constexpr int kMaxBaseCuts = 8;

}  // namespace

Mesh* addModelBase(Mesh* mesh, bool useGivenPoint, point d, point givenPoint, bool* closed)
{
    if (!mesh) return mesh;
    mesh->need_bsphere(true);
    const point c = mesh->bsphere.center;
    point F;
    float best = -FLT_MAX;
    for (const point& v : mesh->vertices) {
        const float s = dot(v - c, d);
        if (s > best) {
            best = s;
            F = v;
        }
    }
    if (useGivenPoint && dot(givenPoint - F, d) > 0.0f) F = givenPoint;

    // The wall goes straight from the border along the direction. Where the
    // scanned surface folds past its own border (a lip along the edge, a
    // sliver between nearly aligned border corners, faces of the scan in near
    // contact), the wall or the scan crosses itself: the scan's vertices at
    // the corners of the crossing faces are cut away, which moves the border
    // back behind the fold, and the base is built again.
    int left = 0;
    if (outerLoopPoints(mesh).empty()) {
        // Nothing to extrude: the holes closed in place.
        mesh = extrudedBase(mesh, F, d, left);
        if (closed) *closed = left == 0;
        clearSelections(mesh);
        return mesh;
    }
    Mesh* based = nullptr;
    for (int cut = 0;; ++cut) {
        based = extrudedBase(new Mesh(mesh, false, false), F, d, left);
        if (cut == kMaxBaseCuts) break;
        const std::vector<std::pair<int, int>> pairs = crossingFacePairs(based);
        if (pairs.empty()) break;
        // A corner of a crossing face is a vertex of the scan, or a vertex of
        // the wall or the cap, found under the border vertex it comes from.
        std::vector<bool> drop(mesh->vertices.size(), false);
        bool any = false;
        {
            const KDtree tree(mesh->vertices);
            std::vector<point> under;
            std::vector<int> underIds;
            for (size_t v = 0; v < mesh->vertices.size(); ++v)
                if (mesh->is_bdy(int(v))) {
                    const point& p = mesh->vertices[v];
                    under.push_back(p - d * dot(p, d));
                    underIds.push_back(int(v));
                }
            const KDtree underTree(under);
            for (const auto& [a, b] : pairs)
                for (int f : {a, b})
                    for (int k = 0; k < 3; ++k) {
                        const point& q = based->vertices[size_t(based->faces[size_t(f)][k])];
                        int v = tree.closest_to_pt_idx(q, 1e-10f);
                        if (v < 0 && !under.empty()) {
                            const int u = underTree.closest_to_pt_idx(q - d * dot(q, d), 1e-6f);
                            if (u >= 0) v = underIds[size_t(u)];
                        }
                        if (v < 0) continue;
                        drop[size_t(v)] = true;
                        any = true;
                    }
        }
        // Crossings of faces made by the hole filling alone are left to the
        // solid's mending.
        if (!any) break;
        delete based;
        based = nullptr;
        remove_vertices(mesh, drop);
        cleanAllSingularVertices(mesh);
        keepLargerCluster(mesh);
    }
    delete mesh;
    mesh = based;
    const bool sealed = left == 0;
    if (!sealed) Mesh::eprintf("addModelBase: the model with its base still has %d open border loops\n", left);
    if (closed) *closed = sealed;
    clearSelections(mesh);
    return mesh;
}

Mesh* cleanModelBorder(Mesh* mesh, point direction)
{
    if (!mesh) return mesh;
    cleanAllSingularVertices(mesh);
    closeHoles(mesh, false, false, 10);
    smoothAndTrimModelBorder(mesh, false, direction);
    return mesh;
}

Mesh* cleanModelAndAddBase(Mesh* mesh, bool useGivenPoint, point direction, point givenPoint, bool* closed)
{
    mesh = cleanModelBorder(mesh, direction);
    return addModelBase(mesh, useGivenPoint, direction, givenPoint, closed);
}

Mesh* extendBorderLoop(Mesh* mesh, const KDtree* kd, const std::vector<int>& loop, float distance)
{
    if (!mesh || !kd || distance == 0.0f) return mesh;
    mesh->need_normals();
    std::vector<point> pts, normals;
    const float sign = distance < 0.0f ? -1.0f : 1.0f;
    for (int v : loop) {
        if (v < 0 || size_t(v) >= mesh->vertices.size()) continue;
        pts.push_back(mesh->vertices[size_t(v)]);
        normals.push_back(localNormalByIndex(mesh, kd, v, 8) * sign);
    }
    const EntityConstructor ec;
    catMeshes(mesh, ec.boundExtension(pts, normals, std::abs(distance)), true);
    return weldMesh(mesh, false, false, 1e-6f);
}

Mesh* extendModelBorder(Mesh* mesh, float distance)
{
    if (!mesh) return mesh;
    std::vector<int> loop;
    {
        const HoleFiller holes(mesh);
        const int outer = outerBorderLoop(holes, mesh);
        if (outer < 0 || !holes.getHole(outer, loop) || loop.empty()) return mesh;
    }
    const KDtree tree(mesh->vertices);
    return extendBorderLoop(mesh, &tree, loop, distance);
}

}  // namespace meshkernel
