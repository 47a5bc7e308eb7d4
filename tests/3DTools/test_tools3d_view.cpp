// The view tools on the camera: the six presets and the working-arch views (where
// each world axis ends up on the screen), the fits, the zoom steps, the slots the
// menus connect to, and the reference axes.
#include <QMatrix4x4>
#include <QMetaMethod>
#include <QVector3D>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "Axis3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "SceneTestKit.h"
#include "TestMeshes.h"
#include "Tools3D.h"
#include "customopenglscene.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

Mesh* movedCube(float dx, float dy, float dz, float scale)
{
    Mesh* m = testmesh::cube();
    for (point& p : m->vertices) p = point(p[0] * scale + dx, p[1] * scale + dy, p[2] * scale + dz);
    return m;
}

class ViewTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene = scenetest::makeScene();
        tools = std::make_unique<Tools3D>(scene.get(), nullptr);
    }
    void TearDown() override
    {
        // The tools were given a bare pointer to the scene, so they go first; the members are
        // declared in the order that gives the same result on destruction.
        tools.reset();
        scene.reset();
    }

    // Where a world direction points on the screen (x right, y up, z toward the viewer).
    QVector3D onScreen(const QVector3D& world) const
    {
        // mapVector() leaves the translation out, and dividing by the zoom takes the scale out, so
        // a unit world axis comes back with length 1 and can be compared with plain directions.
        return scene->buildModelViewMatrix().mapVector(world) / float(scene->getZoom());
    }

    std::unique_ptr<CustomOpenGLScene> scene;
    std::unique_ptr<Tools3D> tools;
};

void expectNear(const QVector3D& a, const QVector3D& b, const char* what)
{
    // The checks do not stop at the first failure, so a wrong view reports every component that is
    // off.
    EXPECT_NEAR(a.x(), b.x(), 1e-5f) << what;
    EXPECT_NEAR(a.y(), b.y(), 1e-5f) << what;
    EXPECT_NEAR(a.z(), b.z(), 1e-5f) << what;
}

TEST_F(ViewTools, PresetsPutTheWorldAxesWhereTheViewExpectsThem)
{
    struct Case {
        const char* what;
        std::function<void(Tools3D&)> apply;
        // Expected screen directions of the world X, Y and Z axes, in the frame of onScreen().
        QVector3D x, y, z;
        QVector3D viewerSide;  // world direction from the model toward the viewer
    };
    // The last column follows from the three before it: it collects their screen z parts. For
    // "left" these are 1, 0 and 0, so the viewer stands on the world +X side.
    const Case cases[] = {
        {"front", [](Tools3D& t) { t.frontView(); }, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1}},
        {"back", [](Tools3D& t) { t.backView(); }, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, -1}},
        {"left", [](Tools3D& t) { t.leftView(); }, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}},
        {"right", [](Tools3D& t) { t.rightView(); }, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {-1, 0, 0}},
        {"top", [](Tools3D& t) { t.topView(); }, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}},
        {"bottom", [](Tools3D& t) { t.bottomView(); }, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}},
        {"upper arch", [](Tools3D& t) { t.workingView(true); }, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}},
        // Each arch from its crowns' side: the lower arch from above.
        {"lower arch", [](Tools3D& t) { t.workingView(false); }, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tools->frontView();
        tools->topView();  // start from another view each time
        c.apply(*tools);
        expectNear(onScreen({1, 0, 0}), c.x, "world X");
        expectNear(onScreen({0, 1, 0}), c.y, "world Y");
        expectNear(onScreen({0, 0, 1}), c.z, "world Z");
        // The scene's view direction is expected to run from the model to the viewer, the opposite
        // of the way the viewer looks.
        const point toViewer = scene->getViewDirection();
        expectNear(QVector3D(toViewer[0], toViewer[1], toViewer[2]), c.viewerSide, "viewer side");
    }
}

TEST_F(ViewTools, UpperArchViewIsTheInitialViewAndWorkingViewsFitWhilePresetsDoNot)
{
    // Read before any tool turns the camera, so these are the angles the scene starts with.
    const meshkernel::dvec3 initial = scene->getViewAngles();
    // A shell 20 times larger and centred at (40, 0, 15), away from the origin, so that the fit
    // has something to adapt to.
    scene->setObject(movedCube(30, -10, 5, 20.0f), "upperArch");
    tools->fitView();
    const double fitted = scene->getZoom();

    for (bool upper : {true, false}) {
        SCOPED_TRACE(upper ? "upper" : "lower");
        // Spoils the zoom first; only a fit inside workingView() can bring back the fitted value.
        scene->setZoomIn(4.0f);
        tools->workingView(upper);
        EXPECT_DOUBLE_EQ(scene->getZoom(), fitted);
    }
    tools->workingView(true);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(scene->getViewAngles()[k], initial[k], 1e-6);

    // A preset keeps the zoom: the front view after the working view, without a fit.
    scene->setZoomIn(4.0f);
    // The zoom is read back instead of assumed to be 4, so the checks below hold whatever
    // setZoomIn() makes of its argument.
    const double zoomed = scene->getZoom();
    tools->frontView();
    EXPECT_DOUBLE_EQ(scene->getZoom(), zoomed);
    expectNear(onScreen({0, 0, 1}), {0, 0, 1}, "front view");

    tools->zoomIn();
    // One step multiplies the zoom by 1.03. The tolerance grows with the zoom, as its rounding
    // error does.
    EXPECT_NEAR(scene->getZoom(), zoomed * 1.03, 1e-6 * zoomed);
    tools->zoomOut();
    tools->zoomOut();
    // One step in and two out leave 1.03 / (1.03 * 1.03) = 1 / 1.03, which shows that a step out
    // is the exact inverse of a step in.
    EXPECT_NEAR(scene->getZoom(), zoomed / 1.03, 1e-6 * zoomed);
}

TEST_F(ViewTools, SlotsTheMenusConnectTo)
{
    const QMetaObject* meta = tools->metaObject();
    QStringList slotNames;
    // Starting at methodOffset() skips what is inherited from the base classes, such as QObject's
    // deleteLater().
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        if (m.methodType() == QMetaMethod::Slot) slotNames << QString::fromLatin1(m.methodSignature());
    }
    // The comparison is exact and ordered: adding, removing or reordering a slot in Tools3D fails
    // here. WCS(), called directly below, is not in the list.
    EXPECT_EQ(slotNames, QStringList({"topView()", "bottomView()", "frontView()", "backView()", "leftView()",
                                  "rightView()", "fitView()", "workingView(bool)", "zoomIn()", "zoomOut()"}));
    // Connected by name, as an action's triggered() would be.
    scene->setZoomIn(2.0f);
    const double before = scene->getZoom();
    // invokeMethod() returns false when no method has this name. In the same thread the call runs
    // at once, so the zoom can be read on the next line.
    ASSERT_TRUE(QMetaObject::invokeMethod(tools.get(), "zoomIn"));
    EXPECT_NEAR(scene->getZoom(), before * 1.03, 1e-6);
}

// ---------------------------------------------------------------- reference axes

TEST_F(ViewTools, ReferenceAxesAtTheOriginOrAtTheShellsMeanCentre)
{
    struct Case {
        const char* what;
        bool atOrigin;
        bool withShells;
        point expected;
    };
    // The mean of the two centres is ((1 + 11) / 2, (2 - 4) / 2, (3 + 7) / 2) = (6, -1, 5). With
    // no shells there is nothing to average and the origin is expected.
    const Case cases[] = {
        {"origin", true, true, point(0, 0, 0)},
        // Cube centres (1, 2, 3) and (11, -4, 7): the hidden one counts too.
        {"mean centre", false, true, point(6, -1, 5)},
        {"mean centre without shells", false, false, point(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Shells left from the case before would shift the mean, and the last case needs a scene
        // with none.
        scene->deleteAll();
        if (c.withShells) {
            scene->setObject(movedCube(0, 1, 2, 2.0f), "a");
            scene->setObject(movedCube(10, -5, 6, 2.0f), "b", false, true);
        }
        tools->WCS(true, c.atOrigin);
        tools->WCS(true, c.atOrigin);  // again: replaced, not doubled
        ASSERT_EQ(scene->getAllAxis().size(), 3);
        const struct {
            const char* name;
            QColor colour;
            point direction;
        } expected[] = {{"RefX", QColor(Qt::red), point(1, 0, 0)},
                        {"RefY", QColor(Qt::green), point(0, 1, 0)},
                        {"RefZ", QColor(Qt::blue), point(0, 0, 1)}};
        for (const auto& e : expected) {
            Axis3D* axis = scene->getAxisByName(e.name);
            // Fatal, because the lines below dereference the axis.
            ASSERT_NE(axis, nullptr) << e.name;
            EXPECT_EQ(axis->getUniformColor(), e.colour) << e.name;
            EXPECT_EQ(axis->getThickness(), 2) << e.name;
            EXPECT_FALSE(axis->persistent) << e.name;
            EXPECT_TRUE(axis->isAlwaysVisible()) << e.name;
            EXPECT_FLOAT_EQ(axis->getSize(), 10.0f) << e.name;
            // Six floats: the start point, then the end point.
            const float* ends = axis->vertices().as<float>();
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(ends[k], c.expected[k], 1e-5f) << e.name;
                // The end lies 10 units along the axis: RefY at the mean centre runs from (6, -1,
                // 5) to (6, 9, 5).
                EXPECT_NEAR(ends[3 + k], c.expected[k] + 10.0f * e.direction[k], 1e-5f) << e.name;
            }
        }
    }
    // Another axis stays; the reference axes go.
    const float from[3] = {0, 0, 0}, to[3] = {0, 0, 5};
    scene->setAxis(from, to, Qt::gray, 1, "other");
    // The last case left its three reference axes in the scene, so this call has to bring four
    // axes down to one.
    tools->WCS(false, true);
    ASSERT_EQ(scene->getAllAxis().size(), 1);
    EXPECT_EQ(scene->getAllAxis().front()->getName(), QString("other"));
}

}  // namespace
