// A finished design in a real main window's scene, as the design steps leave
// it for the framework, retainer and export steps: the synthetic upper arch
// (crown turned towards -y, as an upper scan), its refined copy, two band
// selections with their bands, a support bar with its definition points, and
// on request the opposing arch. Everything is made by name, the way the steps
// hand it over.
#pragma once

#include <cmath>
#include <vector>

#include "Curve3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "SyntheticArch.h"
#include "customopenglscene.h"
#include "frameworkconstructors/BuilderFixture.h"
#include "subdiv.h"

namespace designscene {

using meshkernel::Mesh;
using meshkernel::point;

// The builder kit's arch coordinates (crown +z) turned into the scene's (crown -y).
inline point turned(const point& p) { return point(p[0], -p[2], p[1]); }

inline Mesh* turnedCopy(const Mesh* m)
{
    auto* out = new Mesh(const_cast<Mesh*>(m), false, false);
    for (point& v : out->vertices) v = turned(v);
    out->normals.clear();
    out->need_normals(true);
    return out;
}

inline std::vector<point> turnedPath(double s0, double s1, int n, double lift)
{
    std::vector<point> pts = buildtest::crownPath(s0, s1, n, M_PI / 2, lift);
    for (point& p : pts) p = turned(p);
    return pts;
}

struct Options {
    bool bands = true;
    bool bar = true;
    bool opposingArch = false;
    int along = 120;
    int across = 24;
};

// Adds the design to the scene; the scene owns every object.
inline void addDesign(CustomOpenGLScene* scene, const Options& o = {})
{
    Mesh::set_verbose(false);
    std::unique_ptr<Mesh> arch(testmesh::syntheticArch(o.along, o.across));
    arch->need_normals(true);
    std::unique_ptr<Mesh> refined(new Mesh(arch.get(), false, false));
    while (refined->stat(Mesh::StatOpMean, Mesh::StatValEdgeLength) > 0.195f) meshkernel::subdiv(refined.get(), 0);
    refined->need_normals(true);
    scene->setObject(turnedCopy(arch.get()), QStringLiteral("upperArch"));
    scene->setObject(turnedCopy(refined.get()), QStringLiteral("upper_refined"), false, true);
    if (o.bands)
        for (const auto& [name, s] : {std::pair{"0", 0.4}, std::pair{"1", 2.7}}) {
            std::unique_ptr<Mesh> p(buildtest::patch(refined.get(), buildtest::archPoint(s), 4.0f));
            scene->setObject(turnedCopy(p.get()), QStringLiteral("selection_") + name, false, true);
            scene->setObject(turnedCopy(p.get()), QStringLiteral("band_") + name);
        }
    if (o.bar) {
        scene->setCurve(turnedPath(0.5, 2.6, 60, 4.0), QColor(Qt::gray), QStringLiteral("bar_1"), false);
        auto* def = new Mesh;
        def->vertices = turnedPath(0.5, 2.6, 3, 4.0);  // the bar's four control points
        scene->setObject(def, QStringLiteral("bar_def_1"), false, true);
    }
    if (o.opposingArch) {
        Mesh* lower = turnedCopy(arch.get());
        for (point& v : lower->vertices) v = point(v[0], -v[1] - 4.0f, v[2]);
        lower->flip();
        lower->normals.clear();
        lower->need_normals(true);
        scene->setObject(lower, QStringLiteral("lowerArch"));
    }
}

}  // namespace designscene
