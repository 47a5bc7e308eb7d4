// Whether the band areas and the additional arms of a framework form exactly
// two separate pieces (the structure can then be compacted).
#include <memory>
#include <vector>

#include "Curve3D.h"
#include "KDtree.h"
#include "Mesh.h"
#include "MeshComponents.h"
#include "Object3D.h"
#include "command.h"
#include "customopenglscene.h"

using meshkernel::point;

namespace {

// Near means within about 1.414 mm (squared distance 2.0).
constexpr float kNear2 = 2.0f;

struct StructureArm {
    Curve3D* curve;
    std::vector<point> points;
};

bool nearShell(const StructureArm& arm, const Object3D* shell)
{
    for (const point& p : arm.points)
        if (shell->getNearestPointID(p, kNear2) >= 0) return true;
    return false;
}

bool nearArm(const StructureArm& a, const StructureArm& b)
{
    for (const point& p : a.points)
        if (b.curve->getNearestPointId(p, kNear2) >= 0) return true;
    return false;
}

// The band and its extension of one side touch: some border vertex of the
// smaller of the first two shells has a vertex of the other within 0.2 mm.
bool shellsTouch(const std::vector<Object3D*>& shells)
{
    if (shells.size() < 2) return true;
    Object3D* a = shells[0];
    Object3D* b = shells[1];
    if (!a->getMesh() || !b->getMesh()) return false;
    if (b->getMesh()->vertices.size() < a->getMesh()->vertices.size()) std::swap(a, b);
    meshkernel::Mesh* m = a->getMesh();
    m->need_adjacentfaces();
    for (int v = 0; v < int(m->vertices.size()); ++v)
        if (m->is_bdy(v) && b->getNearestPointID(m->vertices[v], 0.04f) >= 0) return true;
    return false;
}

// The side's shells and the arms resting on them form one piece.
bool sideJoined(const std::vector<Object3D*>& shells, const std::vector<const StructureArm*>& arms)
{
    const bool touch = shellsTouch(shells);
    if (arms.empty()) return touch;

    meshkernel::Mesh merged;
    for (Object3D* shell : shells)
        if (shell->getMesh()) meshkernel::catMeshes(&merged, shell->getMesh(), false);
    if (merged.vertices.empty()) return false;
    std::vector<int> comps, sizes;
    meshkernel::find_comps(&merged, comps, sizes);
    merged.need_adjacentfaces();
    const meshkernel::KDtree tree(merged.vertices);
    std::vector<bool> marked(sizes.size(), false);
    for (const StructureArm* arm : arms) {
        for (const point& p : arm->points) {
            const int v = tree.closest_to_pt_idx(&p[0], kNear2);
            if (v < 0) continue;
            if (touch) return true;
            const auto& faces = merged.adjacentfaces[v];
            if (!faces.empty() && comps[faces.front()] >= 0) marked[comps[faces.front()]] = true;
        }
    }
    if (touch) return false;
    for (bool m : marked)
        if (!m) return false;
    return true;
}

}  // namespace

bool Command::isStructureCollapsible()
{
    if (!scene) return false;
    std::vector<Object3D*> sideShells[2];
    const std::vector<Object3D*> shells = scene->getAllObjectStartingWithNameVector(QStringLiteral("selection_"));
    std::vector<int> sideOf;
    for (Object3D* shell : shells) {
        const QString& name = shell->getName();
        const int side = (name.contains(QLatin1Char('0')) || name.contains(QLatin1Char('2'))) ? 0 : 1;
        sideOf.push_back(side);
        sideShells[side].push_back(shell);
    }

    std::vector<StructureArm> arms;
    for (Curve3D* curve : scene->getAllCurvesStartingWithName(QStringLiteral("armAdd_")))
        arms.push_back({curve, curve->getTessellation(false)});

    // 1. Each arm by the sides it touches.
    std::vector<const StructureArm*> lists[2], loose;
    for (const StructureArm& arm : arms) {
        bool touched[2] = {false, false};
        for (size_t i = 0; i < shells.size(); ++i)
            if (!touched[sideOf[i]] && nearShell(arm, shells[i])) touched[sideOf[i]] = true;
        if (touched[0] && !touched[1]) lists[0].push_back(&arm);
        else if (touched[1] && !touched[0]) lists[1].push_back(&arm);
        else if (!touched[0] && !touched[1]) loose.push_back(&arm);
    }

    // 2. Loose arms that rest on the arms of a side join that side.
    const auto nearList = [](const StructureArm* arm, const std::vector<const StructureArm*>& list) {
        for (const StructureArm* other : list)
            if (nearArm(*arm, *other)) return true;
        return false;
    };
    for (bool attached = true; attached;) {
        attached = false;
        std::vector<bool> keep(loose.size(), true);
        for (int i = int(loose.size()) - 1; i >= 0; --i) {
            for (int side = 0; side < 2; ++side) {
                if (nearList(loose[i], lists[side])) {
                    lists[side].push_back(loose[i]);
                    keep[i] = false;
                    attached = true;
                    break;
                }
            }
        }
        std::vector<const StructureArm*> rest;
        for (size_t i = 0; i < loose.size(); ++i)
            if (keep[i]) rest.push_back(loose[i]);
        loose.swap(rest);
    }

    // 3. Each side that forms one piece with its arms.
    int count = 0;
    for (int side = 0; side < 2; ++side)
        if (!sideShells[side].empty() && sideJoined(sideShells[side], lists[side])) ++count;

    // 4. Groups of loose arms that rest on each other.
    std::vector<bool> seen(loose.size(), false);
    for (size_t start = 0; start < loose.size(); ++start) {
        if (seen[start]) continue;
        ++count;
        std::vector<size_t> stack{start};
        seen[start] = true;
        while (!stack.empty()) {
            const size_t i = stack.back();
            stack.pop_back();
            for (size_t j = 0; j < loose.size(); ++j) {
                if (seen[j] || !(nearArm(*loose[i], *loose[j]) || nearArm(*loose[j], *loose[i]))) continue;
                seen[j] = true;
                stack.push_back(j);
            }
        }
    }
    return count == 2;
}
