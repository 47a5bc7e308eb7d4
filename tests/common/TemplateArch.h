// A stand-in for an arch scan made of the tooth templates themselves, with the
// pose of every tooth known: the templates of one arch (with a few micrometres
// of scan noise) placed along a curve, the lowest points of their cervical
// borders on the plane y = 0, set into a gum 1 mm higher than the border next
// to it so that every crown stands in a groove. Used by the template-fitting tests and by the segmentation command's.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "KDtree.h"
#include "Mesh.h"
#include "MeshComponents.h"
#include "MeshRemove.h"
#include "MeshTransforms.h"
#include "TeethTemplates.h"

namespace templatearch {

using meshkernel::KDtree;
using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::xform;

inline const point kArchUp(0, 1, 0);

// Boundary loops of a surface, each in the order of its border edges.
inline std::vector<std::vector<int>> borderLoops(const Mesh& m)
{
    std::set<std::pair<int, int>> directed;
    for (const auto& f : m.faces)
        for (int k = 0; k < 3; ++k) directed.insert({f[k], f[(k + 1) % 3]});
    std::map<int, int> next;
    for (const auto& e : directed)
        if (!directed.count({e.second, e.first})) next[e.first] = e.second;
    std::vector<std::vector<int>> loops;
    std::set<int> seen;
    for (const auto& [start, unused] : next) {
        if (seen.count(start)) continue;
        std::vector<int> loop;
        for (int v = start; !seen.count(v); v = next.at(v)) {
            seen.insert(v);
            loop.push_back(v);
        }
        loops.push_back(loop);
    }
    return loops;
}

// A synthetic arch: the templates of one arch (with a few micrometres of scan
// noise) placed along a curve with known poses, the lowest points of their
// cervical borders on the plane y = 0, set into a gum 1 mm higher than the
// nearest border: a grid with a hole around every crown, each hole's rim
// joined to the crown's border by a strip, so that every crown stands in a
// groove. Upper teeth point down (-y), lower
// teeth up; all faces look to the occlusal side.
struct SyntheticArch {
    bool upper = true;
    std::unique_ptr<Mesh> mesh;
    std::unique_ptr<KDtree> tree;
    // Pose of each tooth (key quadrant * 10 + tooth): rigid, applied after
    // the placement of TeethTemplates::getTemplateTooth.
    std::map<int, xform> pose;
    std::map<int, point> centre, outward;
};

inline SyntheticArch buildArch(bool upper)
{
    SyntheticArch arch;
    arch.upper = upper;
    TeethTemplates library(nullptr, nullptr, nullptr, nullptr, kArchUp);
    auto all = std::make_unique<Mesh>();
    struct Crown {
        point centre;
        std::vector<int> border;  // indices into the arch mesh
    };
    std::vector<Crown> crowns;
    for (int side = 0; side < 2; ++side) {
        const int q = upper ? 1 + side : 4 - side;
        float along = 1.0f;  // arc length from the midline
        for (int tooth = 1; tooth <= 8; ++tooth) {
            std::unique_ptr<Mesh> crown(library.getTemplateTooth(q, tooth));
            crown->need_bbox(true);
            const float width = crown->bbox.max[2] - crown->bbox.min[2];
            const float cervical = upper ? crown->bbox.max[1] : crown->bbox.min[1];
            // An arch of radius 26 around (0, 0, -20), turned as the
            // orientation step turns an arch (+x to the patient's left, +y
            // up, +z to the front): quadrants 1 and 4, the patient's right,
            // at -x; the buccal side (-x) turned outward.
            const float angle = (along + width / 2) / 26.0f;
            const float sx = side == 0 ? -1.0f : 1.0f;
            const point c(sx * 26.0f * std::sin(angle), -cervical, 26.0f * std::cos(angle) - 20.0f);
            const point out = meshkernel::normalized(point(c[0], 0, c[2] + 20.0f));
            const double turn = std::atan2(-double(out[2]), -double(out[0]));
            const xform pose = xform::translation(c) * xform::rotation(-turn, 0.0, 1.0, 0.0);
            meshkernel::apply_xform(crown.get(), pose, true, true);
            const int key = q * 10 + tooth;
            arch.pose[key] = pose;
            arch.centre[key] = point(c[0], 0, c[2]);
            arch.outward[key] = out;
            const auto loops = borderLoops(*crown);
            std::set<int> border(loops[0].begin(), loops[0].end());
            for (size_t v = 0; v < crown->vertices.size(); ++v)
                if (!border.count(int(v)))
                    for (int k = 0; k < 3; ++k) crown->vertices[v][k] += 0.004f * float(std::sin(12.9898 * double(v) + 78.233 * k));
            EXPECT_EQ(loops.size(), 1u);
            Crown placed{point(c[0], 0, c[2]), {}};
            const int offset = int(all->vertices.size());
            for (int v : loops[0]) placed.border.push_back(v + offset);
            crowns.push_back(placed);
            meshkernel::catMeshes(all.get(), crown.release(), true);
            along += width + 2.2f;
        }
    }
    all->normals.clear();
    all->need_bbox(true);

    // The gum: a grid without the cells near a crown.
    const float spacing = 0.25f;
    const float x0 = all->bbox.min[0] - 3, z0 = all->bbox.min[2] - 3;
    const int nx = int((all->bbox.max[0] + 3 - x0) / spacing) + 1, nz = int((all->bbox.max[2] + 3 - z0) / spacing) + 1;
    // Distance of the crown's border from its centre in the direction of p.
    // Distance of each crown's border from its centre, by direction (a
    // degree per entry), and the same for a point's direction.
    std::vector<std::vector<float>> radii;
    for (const Crown& c : crowns) {
        std::vector<float> r(360, 0.0f);
        for (int v : c.border) {
            const point& b = all->vertices[size_t(v)];
            const double a = std::atan2(double(b[2] - c.centre[2]), double(b[0] - c.centre[0]));
            const int bin = (int(std::floor(a * 180 / M_PI)) + 360) % 360;
            for (int d = -8; d <= 8; ++d) {
                float& slot = r[size_t((bin + d + 360) % 360)];
                slot = std::max(slot, std::hypot(b[0] - c.centre[0], b[2] - c.centre[2]));
            }
        }
        radii.push_back(r);
    }
    auto borderRadius = [&](const Crown& c, const point& p) {
        const double a = std::atan2(double(p[2] - c.centre[2]), double(p[0] - c.centre[0]));
        return radii[size_t(&c - crowns.data())][size_t((int(std::floor(a * 180 / M_PI)) + 360) % 360)];
    };
    auto nearCrown = [&](const point& p) {
        for (const Crown& c : crowns)
            if (std::hypot(p[0] - c.centre[0], p[2] - c.centre[2]) < borderRadius(c, p) + 0.25f) return true;
        return false;
    };
    // The gum stands 1 mm over the cervical border nearest to it (it follows
    // the border's rise between the teeth), so every crown sits in a groove.
    const float s = upper ? -1.0f : 1.0f;
    std::vector<point> borderPlan;
    std::vector<float> borderHeight;
    for (const Crown& c : crowns)
        for (int v : c.border) {
            const point& b = all->vertices[size_t(v)];
            borderPlan.push_back(point(b[0], 0, b[2]));
            borderHeight.push_back(b[1]);
        }
    const KDtree borderTree(borderPlan);
    Mesh gum;
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i) {
            const point plan(x0 + i * spacing, 0, z0 + j * spacing);
            const int nearest = borderTree.closest_to_pt_idx(plan.data(), 0.0f);
            gum.vertices.push_back(point(plan[0], borderHeight[size_t(nearest)] + 1.0f * s, plan[2]));
        }
    std::vector<bool> blocked(gum.vertices.size());
    for (size_t v = 0; v < blocked.size(); ++v) blocked[v] = nearCrown(gum.vertices[v]);
    for (int j = 0; j + 1 < nz; ++j)
        for (int i = 0; i + 1 < nx; ++i) {
            const int a = j * nx + i, b = a + 1, c = a + nx + 1, d = a + nx;
            if (blocked[size_t(a)] || blocked[size_t(b)] || blocked[size_t(c)] || blocked[size_t(d)]) continue;
            gum.faces.push_back(Mesh::Face(a, b, c));
            gum.faces.push_back(Mesh::Face(a, c, d));
        }
    meshkernel::remove_unused_vertices(&gum);
    // Faces to the occlusal side, like the crowns'.
    if (!upper)
        for (auto& f : gum.faces) std::swap(f[1], f[2]);
    const int gumOffset = int(all->vertices.size());
    const auto holes = borderLoops(gum);
    meshkernel::catMeshes(all.get(), new Mesh(gum), true);
    all->normals.clear();

    // Each hole's rim joined to the crown inside it by a strip, zipped by
    // angle. Consecutive border vertices run the way their crown's and the
    // gum's border edges run, so the strip takes the reverse of both.
    for (const Crown& c : crowns) {
        const std::vector<int>* rim = nullptr;
        for (const auto& h : holes) {
            const point& p = gum.vertices[size_t(h[0])];
            if (std::hypot(p[0] - c.centre[0], p[2] - c.centre[2]) < borderRadius(c, p) + 1.0f) rim = &h;
        }
        EXPECT_NE(rim, nullptr);
        if (!rim) continue;
        std::vector<int> inner(c.border.rbegin(), c.border.rend()), outer;
        for (int v : *rim) outer.push_back(v + gumOffset);
        auto angleOf = [&](int v) {
            const point& p = all->vertices[size_t(v)];
            return std::atan2(double(p[2] - c.centre[2]), double(p[0] - c.centre[0]));
        };
        // The direction both loops turn in, and each loop started at its
        // vertex nearest to angle 0.
        const double turn = std::remainder(angleOf(inner[1]) - angleOf(inner[0]), 2 * M_PI) > 0 ? 1.0 : -1.0;
        auto startAtZero = [&](std::vector<int>& loop) {
            std::rotate(loop.begin(),
                        std::min_element(loop.begin(), loop.end(),
                                         [&](int a, int b) { return std::fabs(angleOf(a)) < std::fabs(angleOf(b)); }),
                        loop.end());
        };
        startAtZero(inner);
        startAtZero(outer);
        // Angle of each vertex along the loop's turn, unwrapped from its start
        // (a full turn past the last one).
        auto unwrap = [&](const std::vector<int>& loop) {
            std::vector<double> a(loop.size() + 1, 0.0);
            for (size_t k = 1; k < loop.size(); ++k)
                a[k] = a[k - 1] + turn * std::remainder(angleOf(loop[k]) - angleOf(loop[k - 1]), 2 * M_PI);
            a[loop.size()] = 2 * M_PI;
            return a;
        };
        const std::vector<double> ai = unwrap(inner), ao = unwrap(outer);
        size_t i = 0, j = 0;
        const size_t ni = inner.size(), no = outer.size();
        while (i < ni || j < no) {
            const bool advanceInner = j >= no || (i < ni && ai[i + 1] < ao[j + 1]);
            if (advanceInner) {
                all->faces.push_back(Mesh::Face(inner[i % ni], inner[(i + 1) % ni], outer[j % no]));
                ++i;
            } else {
                all->faces.push_back(Mesh::Face(inner[i % ni], outer[(j + 1) % no], outer[j % no]));
                ++j;
            }
        }
    }
    all->need_normals();
    arch.mesh = std::move(all);
    arch.tree = std::make_unique<KDtree>(arch.mesh->vertices);
    return arch;
}

// Picks on the gum line (the crown's cervical border) or just above it: the arch
// vertices farthest out (buccal) and farthest in (lingual) near the tooth.
inline void picksFor(const SyntheticArch& arch, int key, point& buccal, point& lingual)
{
    const float s = arch.upper ? -1.0f : 1.0f;
    const point c = arch.centre.at(key), out = arch.outward.at(key);
    float best = -1e9f, worst = 1e9f;
    for (const point& v : arch.mesh->vertices) {
        const float h = s * v[1];
        if (h < -0.01f || h > 0.6f) continue;
        const point d(v[0] - c[0], 0, v[2] - c[2]);
        if (len(d) > 7.0f) continue;
        // Stay near the bucco-lingual line through the centre.
        const float across = len(d - out * dot(d, out));
        if (across > 1.0f) continue;
        const float t = dot(d, out);
        if (t > best) {
            best = t;
            buccal = v;
        }
        if (t < worst) {
            worst = t;
            lingual = v;
        }
    }
}

}  // namespace templatearch
