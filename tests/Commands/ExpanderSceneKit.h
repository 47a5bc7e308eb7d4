// Scenes for the expander and TAD steps: a flat palate plate at a known
// height, the expander reference point, TAD screws with known frames, and a
// main window whose wizard runs the real step commands.
#pragma once

#include <QColor>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "MainWindowTestKit.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "QuarnelTadsConstructor.h"
#include "customopenglscene.h"
#include "wizard.h"

namespace expandertest {

using meshkernel::Mesh;
using meshkernel::point;

// A horizontal plate at height y over x in [-half, half], z in [-half, half]
// (spacing 0.5 mm), its faces toward -y: a palate above the expander (or
// toward +y, `up`: the floor of a lower arch below it).
inline Mesh* plateAt(float y, float half = 25.0f, float spacing = 0.5f, bool up = false)
{
    auto* m = new Mesh;
    const int n = int(2.0f * half / spacing + 0.5f);
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) m->vertices.push_back(point(-half + spacing * i, y, -half + spacing * j));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i;
            if (up) {
                m->faces.emplace_back(a, a + n + 1, a + 1);
                m->faces.emplace_back(a + 1, a + n + 1, a + n + 2);
            } else {
                m->faces.emplace_back(a, a + 1, a + n + 1);
                m->faces.emplace_back(a + 1, a + n + 2, a + n + 1);
            }
        }
    m->need_normals(true);
    return m;
}

// A TAD screw whose frame origin is at `origin`, its axis along +y.
inline Mesh* screwAt(point origin)
{
    Mesh* m = QuarnelTadsConstructor::Screw003_2009_10();
    meshkernel::apply_xform(m, meshkernel::xform::translation(double(origin[0]), double(origin[1]), double(origin[2])));
    return m;
}

class StepScene : public mainwindowtest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (HasFatalFailure()) return;
        wizard = window->getWizard();
        ui = window->getUI();
        ASSERT_NE(wizard, nullptr);
    }

    // The scheme set without entering any step; the wizard stands on the step
    // of the command under test, so that its definition changes clean only
    // the steps after it.
    void scheme(int id)
    {
        wizard->setWizardSchemeSilently(id);
        const int step = int(wizard->getSteps().indexOf(stepUnderTest));
        if (step >= 0) wizard->setCurrentStep(step);
    }
    // The working arch of the scheme: a palate plate at height y.
    Object3D* palate(float y)
    {
        Object3D* arch =
            scene->setObject(plateAt(y, 25.0f, 0.5f, wizard->isLowerWorkingArch()), wizard->getWorkingArchName());
        EXPECT_NE(arch, nullptr);
        return arch;
    }
    Marker3D* referencePoint(point p)
    {
        return scene->setMarker(&p[0], 0.5f, QColor(Qt::green), QStringLiteral("expRefPts"));
    }
    Object3D* screw(int slot, point origin)
    {
        return scene->setObject(screwAt(origin), QStringLiteral("screw_%1").arg(slot));
    }
    Object3D* shell(const QString& name) const { return scene->getObjectByName(name); }

    Wizard* wizard = nullptr;
    Ui_MainWindow* ui = nullptr;
    int stepUnderTest = 2;
};

}  // namespace expandertest
