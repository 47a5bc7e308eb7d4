// Shared set-up of the framework design step tests: a real main window whose
// wizard runs a scheme, the synthetic arch as the refined and undercut-free
// working arch, bands and band selections painted around points of its crown,
// expander handles, TAD screws and their axes created by name as the expander
// and TAD steps leave them, and a canned builder in place of the real ones.
#pragma once

#include <QSignalSpy>
#include <atomic>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "Axis3D.h"
#include "Curve3D.h"
#include "EntityConstructor.h"
#include "MainWindowTestKit.h"
#include "Mesh.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "SyntheticArch.h"
#include "customopenglscene.h"
#include "frameworkjob.h"
#include "subdiv.h"
#include "ui_mainwindow.h"
#include "wizard.h"

namespace frameworktest {

using meshkernel::Mesh;
using meshkernel::point;

// Point on the crown of the synthetic arch at arch parameter s (0 .. pi) and
// crown angle phi (pi / 2 is the top), lifted along z.
inline point crown(double s, double phi = M_PI / 2, double lift = 0.0)
{
    const double a = 25.0, b = 20.0, halfWidth = 5.0, height = 8.0;
    double nx = b * std::cos(s), ny = a * std::sin(s);
    const double nl = std::hypot(nx, ny);
    nx /= nl;
    ny /= nl;
    const double bump = 1.0 + 0.12 * std::sin(14.0 * s) * std::sin(phi);
    const double r = halfWidth * std::cos(phi);
    return point(float(a * std::cos(s) + r * nx), float(b * std::sin(s) + r * ny),
                 float(height * std::sin(phi) * bump + lift));
}

// The faces of m whose three vertices all satisfy keep, as a new mesh.
template <class Keep>
Mesh* patchWhere(const Mesh* m, Keep keep)
{
    auto* out = new Mesh;
    std::vector<int> remap(m->vertices.size(), -1);
    for (const auto& f : m->faces) {
        bool in = true;
        for (int k = 0; k < 3; ++k) in = in && keep(m->vertices[size_t(f[k])]);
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

// The faces of m whose three vertices lie within radius of c, as a new mesh.
inline Mesh* patch(const Mesh* m, const point& c, float radius)
{
    return patchWhere(m, [&](const point& v) { return meshkernel::dist(v, c) < radius; });
}

class FrameworkStepTest : public mainwindowtest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (HasFatalFailure()) return;
        ui = window->getUI();
        wizard = window->getWizard();
        builds = 0;
        frameworkjob::setBuilderOverride([this](WorkerMakeFramework* w) {
            ++builds;
            if (cannedFramework) {
                w->frameWork = new Mesh(*cannedFramework);
                if (cannedSupports) w->supports = new Mesh(*cannedSupports);
            }
            w->problems << cannedProblems;
            return w;
        });
        EntityConstructor ec;
        cannedFramework.reset(ec.make_roundedbox(point(4, 4, 4), 0.5f, 2));
        cannedSupports.reset(ec.make_roundedbox(point(2, 2, 2), 0.5f, 2));
    }
    void TearDown() override
    {
        frameworkjob::setBuilderOverride({});
        MainWindowTest::TearDown();
    }

    // The scheme and the working arch: the synthetic arch refined as the
    // refined model, and a copy as the undercut-free arch.
    void setUpScheme(int scheme, int along = 80, int across = 16)
    {
        wizard->setWizardSchemeSilently(scheme);
        Mesh* arch = testmesh::syntheticArch(along, across);
        arch->need_normals(true);
        const bool upper = wizard->isUpperWorkingArch();
        refined = scene->setObject(new Mesh(*arch), upper ? "upper_refined" : "lower_refined");
        undercut = scene->setObject(new Mesh(*arch), wizard->getWorkingUndercutFreeName());
        archModel = scene->setObject(arch, wizard->getWorkingArchName());
    }
    // The wizard stands at the step of the command: a changed definition then
    // cleans only the steps after it, as in the running program.
    void atStep(int commandId)
    {
        const int i = int(wizard->getSteps().indexOf(commandId));
        if (i >= 0) wizard->setCurrentStep(i);
    }
    // A band and its selection around the crown point at s (band index n).
    Object3D* addBand(int n, double s, float radius = 4.0f)
    {
        Mesh* area = patch(refined->getMesh(), crown(s), radius);
        scene->setObject(new Mesh(*area), QStringLiteral("selection_%1").arg(n), false, true);
        Object3D* band = scene->setObject(area, QStringLiteral("band_%1").arg(n), false, false);
        if (band) band->setSavedInDocument(false);
        return band;
    }
    // A TAD screw: its mesh frame at O with axis Y (side axis X).
    Object3D* addScrew(int n, const point& O, const point& Y = point(0, 0, 1), const point& X = point(1, 0, 0))
    {
        EntityConstructor ec;
        Mesh* m = ec.make_ccyl(12, 2, 0.8f);
        meshkernel::trans(m, O);
        m->setXref(O, O, X, Y, meshkernel::cross(X, Y));
        return scene->setObject(m, QStringLiteral("screw_%1").arg(n));
    }
    // A handles object of four points (no faces).
    Object3D* addHandles(const QString& name, const std::vector<point>& points)
    {
        auto* m = new Mesh;
        m->vertices = points;
        return scene->setObject(m, name, false, true);
    }
    // Runs the event loop until the command reports its job back.
    template <class C>
    bool waitJob(C* command, int ms = 30000)
    {
        QSignalSpy done(command, &C::jobFinished);
        return done.count() > 0 || done.wait(ms);
    }

    Ui_MainWindow* ui = nullptr;
    Wizard* wizard = nullptr;
    Object3D* refined = nullptr;
    Object3D* undercut = nullptr;
    Object3D* archModel = nullptr;
    std::atomic<int> builds{0};
    std::unique_ptr<Mesh> cannedFramework;
    std::unique_ptr<Mesh> cannedSupports;
    QStringList cannedProblems;
};

}  // namespace frameworktest
