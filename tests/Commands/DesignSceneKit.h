// A finished design in a real main window's scene, as the design steps leave
// it for the framework, retainer and export steps: the synthetic upper arch
// (crown turned towards -y, as an upper scan), its refined copy, two band
// selections with their bands, a support bar across the palate with its
// definition points, and on request the opposing arch. Everything is made by
// name, the way the steps hand it over: the bar's ends are points on the
// bands, its line and definition what picking them gives.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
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

// The band's vertex nearest to p: a point picked on the band.
inline point onBandNear(const Mesh* band, const point& p)
{
    point best = band->vertices.front();
    for (const point& v : band->vertices)
        if (meshkernel::dist2(v, p) < meshkernel::dist2(best, p)) best = v;
    return best;
}

// A support bar picked from e0 to e1: its line, points 0.2 apart with both
// ends, and its definition points e0, e0 + s, e1 - s, e1 (s an eighth of the way).
inline std::vector<point> barLine(const point& e0, const point& e1)
{
    const int m = std::max(1, int(meshkernel::dist(e0, e1) / 0.2f));
    std::vector<point> pts;
    for (int i = 0; i <= m; ++i) pts.push_back(e0 + (e1 - e0) * (float(i) / float(m)));
    return pts;
}
inline std::vector<point> barDefinition(const point& e0, const point& e1)
{
    const point s = (e1 - e0) / 8.0f;
    return {e0, e0 + s, e1 - s, e1};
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
    const double bandAt[2] = {0.4, 2.7};
    std::vector<point> barEnds;
    for (int k = 0; k < 2; ++k) {
        std::unique_ptr<Mesh> p(buildtest::patch(refined.get(), buildtest::archPoint(bandAt[k]), 4.0f));
        // The palatal side of the band, where a bar across the palate starts.
        barEnds.push_back(onBandNear(p.get(), buildtest::archPoint(bandAt[k], M_PI / 2 + 0.45)));
        if (!o.bands) continue;
        scene->setObject(turnedCopy(p.get()), QStringLiteral("selection_%1").arg(k), false, true);
        scene->setObject(turnedCopy(p.get()), QStringLiteral("band_%1").arg(k));
    }
    if (o.bar) {
        const point e0 = turned(barEnds[0]), e1 = turned(barEnds[1]);
        scene->setCurve(barLine(e0, e1), QColor(Qt::gray), QStringLiteral("bar_1"), false);
        auto* def = new Mesh;
        def->vertices = barDefinition(e0, e1);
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
