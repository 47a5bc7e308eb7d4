// The definitions the construction tools leave in the scene (swept bar, arm
// control points with their up vectors in the colours, curve on mesh, face
// mask) written to a project and read back bit for bit, and a tool built again
// from the reopened definition.
#include <QByteArray>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Marker3D.h"
#include "Object3D.h"
#include "ToolSceneKit.h"
#include "documents/projectfile.h"
#include "tools/sccurve.h"
#include "tools/sccurveonmesh.h"
#include "tools/scfacemask.h"
#include "test_projectfile_kit.h"

using meshkernel::point;

namespace {

template <class T>
bool sameBits(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

meshkernel::Mesh* verticesOnly(const std::vector<point>& points)
{
    auto* m = new meshkernel::Mesh;
    m->vertices = points;
    return m;
}

// A face looking toward +Z with the two reference markers.
void addFace(CustomOpenGLScene& scene)
{
    auto* m = new meshkernel::Mesh;
    for (int j = 0; j <= 60; ++j)
        for (int i = 0; i <= 60; ++i) {
            const float x = -60.0f + 2.0f * float(i), y = -90.0f + 2.5f * float(j);
            m->vertices.emplace_back(x, y, 100.0f - (x * x + y * y) / 160.0f);
        }
    for (int j = 0; j < 60; ++j)
        for (int i = 0; i < 60; ++i) {
            const int a = j * 61 + i;
            m->faces.emplace_back(a, a + 1, a + 62);
            m->faces.emplace_back(a, a + 62, a + 61);
        }
    scene.setObject(m, "face");
    const point front(0.3f, 30.1f, 100.0f - (0.09f + 906.01f) / 160.0f);
    const point chin(-0.2f, -60.3f, 100.0f - (0.04f + 3636.09f) / 160.0f);
    scene.setMarker(front.data(), 0.5f, Qt::red, "refFrontPt");
    scene.setMarker(chin.data(), 0.5f, Qt::red, "refPogonionPt");
}

using ToolDefinitions = tooltest::ToolScene;

}  // namespace

TEST_F(ToolDefinitions, ReopenBitForBit)
{
    // Swept bar: a tool's definition after edits with values that are not round.
    std::vector<meshkernel::SweptSection> sections;
    for (int i = 0; i < 3; ++i)
        sections.push_back({point(4.1f * float(i), 0.3f, -0.7f), point(2.03f, 0.1f, 0), point(0, 2.17f, 0.01f),
                            point(0, 0, 3.3f), point(0, -1.9f, 0), point(0.02f, 0, -2.71f), 0.77f});
    std::vector<point> barDef;
    {
        scCurve bar("bar", meshkernel::packSweptSections(sections), "bar_0", Qt::cyan, scene.get(), true, true, true,
                    false, false, true);
        bar.insertPoint((bar.getDefPoint(1) + bar.getDefPoint(2)) * 0.5f);
        bar.setSectionRadius(1.33f);
        barDef = bar.getScCurveDefinitionPoints();
        scene->setObject(bar.getDefMesh(), "bar_def_0", false, true);
    }

    // Arm: control points with one up vector per point in the colours.
    meshkernel::Mesh* arm = verticesOnly({point(1.1f, 2.2f, 3.3f), point(-4.4f, 5.55f, 0.123f)});
    arm->colors = {meshkernel::Color(0.0f, -0.6f, 0.8f), meshkernel::Color(-0.31f, 0.2f, -0.93f)};
    const std::vector<point> armPoints = arm->vertices;
    const std::vector<meshkernel::Color> armUps = arm->colors;
    scene->setObject(arm, "arm_def0_3", false, true);

    // Curve on mesh: points and split flags.
    std::vector<point> outlineDef;
    {
        scCurveOnMesh outline("melvo_cu", nullptr, scene.get());
        for (const point& p : {point(0.1f, 0.2f, 0.3f), point(5.5f, 1.25f, -0.5f), point(7.7f, 8.8f, 9.9f)})
            outline.addPoint(p);
        outline.splitCurveAtPoint();
        outlineDef = outline.getCurveDefinitionPoints();
        scene->setObject(verticesOnly(outlineDef), "melvo_cu_def", false, true);
    }

    // Face mask: the definition the tool stores, after a handle move.
    addFace(*scene);
    std::vector<point> maskDef;
    {
        scFaceMask mask("facemask", Qt::white, 1.0f, scene.get());
        ASSERT_TRUE(mask.isBuilt());
        Handler3D* depth = mask.getDepthHandler(1);
        depth->setPos(depth->getHandlerPoint() + mask.getPanHandler(1)->getXrefX() * 3.3f);
        mask.updateHandler(depth->getName());
        maskDef = mask.getCurrentDefPoints();
    }

    WorkerDataEM em;
    for (Object3D* o : scene->getAllObject()) em.objects.append(o);
    pftest::Loaded loaded = pftest::readBytes(assembleProject(em));
    ASSERT_FALSE(loaded->failed()) << loaded->error.toStdString();
    const auto shell = [&](const char* name) -> meshkernel::Mesh* {
        for (ShellData& s : loaded->shells)
            if (s.name == QLatin1String(name)) return s.mesh;
        return nullptr;
    };
    for (const char* name : {"bar_def_0", "arm_def0_3", "melvo_cu_def", "facemask_def"})
        ASSERT_NE(shell(name), nullptr) << name;
    EXPECT_EQ(shell("CrossUpp"), nullptr);  // construction aids are not stored
    EXPECT_TRUE(sameBits(shell("bar_def_0")->vertices, barDef));
    EXPECT_TRUE(sameBits(shell("arm_def0_3")->vertices, armPoints));
    EXPECT_TRUE(sameBits(shell("arm_def0_3")->colors, armUps));
    EXPECT_TRUE(sameBits(shell("melvo_cu_def")->vertices, outlineDef));
    EXPECT_TRUE(sameBits(shell("facemask_def")->vertices, maskDef));

    // The tools built again from the reopened definitions give them back unchanged.
    auto reopened = scenetest::makeHandleScene();
    scCurve bar("bar", shell("bar_def_0")->vertices, "bar_0", Qt::cyan, reopened.get(), true, true, true, false,
                false, true);
    EXPECT_TRUE(sameBits(bar.getScCurveDefinitionPoints(), barDef));
    scCurveOnMesh outline("melvo_cu", shell("melvo_cu_def")->vertices, nullptr, reopened.get());
    EXPECT_TRUE(sameBits(outline.getCurveDefinitionPoints(), outlineDef));
    EXPECT_FALSE(outline.isChanged());
    addFace(*reopened);
    reopened->setObject(new meshkernel::Mesh(*shell("facemask_def")), "facemask_def", false, true);
    scFaceMask mask("facemask", Qt::white, 1.0f, reopened.get());
    EXPECT_TRUE(sameBits(mask.getCurrentDefPoints(), maskDef));
}
