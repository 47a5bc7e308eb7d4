// A synthetic design for the builder tests: a U-shaped arch (open dome band,
// crown towards +z, faces looking outward), its refined copy as a scene object,
// band selections cut out of it around points of the crown, arm and bar curves
// over the crown, and a record filled with the usual design parameters.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "Curve3D.h"
#include "KDtree.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "SyntheticArch.h"
#include "subdiv.h"
#include "workerrecords.h"

namespace buildtest {

using meshkernel::Mesh;
using meshkernel::point;

// Point on the crown of the synthetic arch at arch parameter s (0 .. pi) and
// height fraction h of the crown (phi = pi / 2 is the top).
inline point archPoint(double s, double phi = M_PI / 2, double lift = 0.0)
{
    const double a = 25.0, b = 20.0, halfWidth = 5.0, height = 8.0;
    const double cx = a * std::cos(s), cy = b * std::sin(s);
    double nx = b * std::cos(s), ny = a * std::sin(s);
    const double nl = std::hypot(nx, ny);
    nx /= nl;
    ny /= nl;
    const double bump = 1.0 + 0.12 * std::sin(14.0 * s) * std::sin(phi);
    const double r = halfWidth * std::cos(phi);
    return point(float(cx + r * nx), float(cy + r * ny), float(height * std::sin(phi) * bump + lift));
}

// The faces of m whose three vertices lie within radius of c, as a new mesh.
inline Mesh* patch(const Mesh* m, const point& c, float radius)
{
    auto* out = new Mesh;
    std::vector<int> remap(m->vertices.size(), -1);
    for (const auto& f : m->faces) {
        bool in = true;
        for (int k = 0; k < 3; ++k) in = in && meshkernel::dist(m->vertices[size_t(f[k])], c) < radius;
        if (!in) continue;
        Mesh::Face g;
        for (int k = 0; k < 3; ++k) {
            int& r = remap[size_t(f[k])];
            if (r < 0) {
                r = int(out->vertices.size());
                out->vertices.push_back(m->vertices[size_t(f[k])]);
            }
            g[k] = r;
        }
        out->faces.push_back(g);
    }
    out->need_normals(true);
    return out;
}

inline std::unique_ptr<Object3D> object(Mesh* m, const QString& name)
{
    return std::make_unique<Object3D>(m, name, "", 1.0f, 1.0f, 1.0f, true);
}

inline std::unique_ptr<Curve3D> curve(std::vector<point> pts, const QString& name)
{
    const float grey[3] = {0.5f, 0.5f, 0.5f};
    return std::make_unique<Curve3D>(std::move(pts), grey, name, false);
}

// Points along the crown from s0 to s1, lifted above it.
inline std::vector<point> crownPath(double s0, double s1, int n, double phi, double lift)
{
    std::vector<point> pts;
    for (int i = 0; i <= n; ++i) pts.push_back(archPoint(s0 + (s1 - s0) * i / n, phi, lift));
    return pts;
}

struct Design {
    std::unique_ptr<Mesh> arch;                // working arch
    std::unique_ptr<meshkernel::KDtree> tree;  // over its vertices
    std::unique_ptr<Object3D> refined;
    std::vector<std::unique_ptr<Object3D>> selections;
    std::vector<std::unique_ptr<Curve3D>> curves;
    std::vector<std::unique_ptr<Object3D>> objects;
    std::vector<std::unique_ptr<Mesh>> meshes;
    std::vector<std::unique_ptr<Marker3D>> markers;
    WorkerMakeFramework rec;

    explicit Design(int along = 120, int across = 24)
    {
        Mesh::set_verbose(false);
        arch.reset(testmesh::syntheticArch(along, across));
        arch->need_normals(true);
        tree = std::make_unique<meshkernel::KDtree>(arch->vertices);
        auto* r = new Mesh(arch.get(), false, false);
        while (r->stat(Mesh::StatOpMean, Mesh::StatValEdgeLength) > 0.195f) meshkernel::subdiv(r, 0);
        r->need_normals(true);
        refined = object(r, "upper_refined");
        rec.refinedArch = refined.get();
        rec.workingArch = arch.get();
        rec.workingArchTree = tree.get();
        rec.bandExternalOffset = 0.8f;
        rec.bandInternalOffset = 0.03f;
        rec.extensionExternalOffset = 0.8f;
        rec.extensionInternalOffset = 0.03f;
        rec.armsRadius = 0.8f;
        rec.barRadius = 0.6f;
        rec.tadBarRadius = 0.45f;
        rec.tadArmsWidth = 2.5f;
        rec.cellSize = 0.3;
        rec.scheme = 0;
        rec.ringType = 1;
        rec.ringExternalRadius = 2.15f;
        rec.ringThickness = 1.0f;
    }

    // A band selection named "selection_<name>" around the crown point at s.
    Object3D* addBand(const QString& name, double s, float radius = 3.5f)
    {
        selections.push_back(object(patch(refined->mesh, archPoint(s), radius), QStringLiteral("selection_") + name));
        rec.bandSelections.push_back(selections.back().get());
        return selections.back().get();
    }
    Curve3D* addCurve(std::vector<point> pts, const QString& name)
    {
        curves.push_back(curve(std::move(pts), name));
        return curves.back().get();
    }
    Object3D* addObject(Mesh* m, const QString& name)
    {
        objects.push_back(object(m, name));
        return objects.back().get();
    }
    Mesh* keep(Mesh* m)
    {
        meshes.emplace_back(m);
        return m;
    }
    Marker3D* addMarker(const point& p, float size, const QString& name)
    {
        const float c[3] = {1, 0, 0};
        markers.push_back(std::make_unique<Marker3D>(&p[0], size, c, name, 1.0f));
        return markers.back().get();
    }
    ~Design()
    {
        delete rec.frameWork;
        delete rec.supports;
    }
};

// A TAD arm definition mesh: TAD at O (axis Y, side axis X), path points, one up
// vector per point, and either a second TAD or the free end R.
inline Mesh* tadArm(const point& O, const point& X, const point& Y, const std::vector<point>& path,
                    const point& up, const point* second = nullptr, const point* freeEnd = nullptr)
{
    auto* m = new Mesh;
    m->vertices = path;
    for (size_t i = 0; i < path.size(); ++i) m->colors.push_back(up);
    if (second) {
        m->colors.push_back(second[0]);
        m->colors.push_back(second[1]);
        m->colors.push_back(second[2]);
    }
    const point Z = meshkernel::cross(X, Y);
    m->setXref(O, freeEnd ? *freeEnd : O, X, Y, Z);
    return m;
}

}  // namespace buildtest
