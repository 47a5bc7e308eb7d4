// The face-mask positioner on a synthetic face: the default and the stored
// definition, the handles and the parts, the handle moves with their limits,
// the pad resizing, the fit checks and the verdict, and the sensor.
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "FaceScanKit.h"
#include "Handler3D.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "QuarnelFaceMaskConstructor.h"
#include "ToolSceneKit.h"
#include "tools/scfacemask.h"

using meshkernel::point;
using scenetest::near3;

namespace {

using facemasktest::faceZ;

class FaceMask : public tooltest::ToolScene {
protected:
    void SetUp() override
    {
        ToolScene::SetUp();
        face = scene->setObject(facemasktest::faceScan(), "face");
        const point front(0, 30, faceZ(0, 30)), chin(0, -60, faceZ(0, -60));
        scene->setMarker(front.data(), 0.5f, Qt::red, "refFrontPt");
        scene->setMarker(chin.data(), 0.5f, Qt::red, "refPogonionPt");
    }
    std::unique_ptr<scFaceMask> make()
    {
        auto tool = std::make_unique<scFaceMask>("facemask", Qt::white, 1.0f, scene.get());
        verdicts = tooltest::record(tool.get(), &scFaceMask::defined);
        return tool;
    }
    void moveTo(scFaceMask& tool, Handler3D* h, point p)
    {
        h->setPos(p);
        tool.updateHandler(h->getName());
    }
    QColor colourOf(const char* part) const { return scene->getObjectByName(part)->getUniformColor(); }
    int countNamed(const QString& name) const
    {
        int n = 0;
        for (Object3D* o : scene->getAllObject())
            if (o->getName() == name) ++n;
        return n;
    }
    // Extent of a mesh along an axis.
    static float extent(const meshkernel::Mesh& m, point axis)
    {
        float lo = 1e9f, hi = -1e9f;
        for (const point& v : m.vertices) {
            lo = std::min(lo, meshkernel::dot(v, axis));
            hi = std::max(hi, meshkernel::dot(v, axis));
        }
        return hi - lo;
    }

    Object3D* face = nullptr;
    std::shared_ptr<tooltest::SignalLog<bool>> verdicts;
};

}  // namespace

TEST_F(FaceMask, DefaultDefinitionHandlesAndParts)
{
    auto tool = make();
    ASSERT_TRUE(tool->isBuilt());
    Object3D* def = scene->getObjectByName("facemask_def");
    ASSERT_NE(def, nullptr);
    const std::vector<point>& d = def->getMesh()->vertices;
    ASSERT_EQ(d.size(), 8u);
    EXPECT_TRUE(def->getMesh()->faces.empty());
    EXPECT_EQ(d[0], scene->getMarkerByName("refFrontPt")->getMarkerPoint());
    EXPECT_EQ(d[1], scene->getMarkerByName("refPogonionPt")->getMarkerPoint());
    for (int i : {2, 3}) {
        EXPECT_LE(meshkernel::len(d[size_t(i)]), 25.0f + 1e-4f);
        EXPECT_GT(meshkernel::len(d[size_t(i)]), 24.0f);
        EXPECT_FLOAT_EQ(d[size_t(i)][0], 0.0f);
    }
    EXPECT_EQ(d[4], point(41.5f, 0, 0));
    EXPECT_EQ(d[5], point(33, 0, 0));
    EXPECT_NEAR(meshkernel::len(d[6]), 20.0f, 1e-4f);
    EXPECT_NEAR(meshkernel::len(d[7]), 16.0f, 1e-4f);
    EXPECT_FLOAT_EQ(d[6][0], 0.0f);
    EXPECT_FLOAT_EQ(d[7][0], 0.0f);

    const QStringList kinds{"VIEWPAN", "TRNX", "TRNY", "TRNZ", "ROTZX"};
    for (int i = 0; i < 2; ++i) {
        Handler3D* hs[] = {tool->getPanHandler(i), tool->getDepthHandler(i), tool->getWidthHandler(i),
                           tool->getHeightHandler(i), tool->getRotationHandler(i)};
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(hs[k]->getName(), QString("facemask_%1_00%2").arg(kinds[k]).arg(i));
        EXPECT_TRUE(near3(tool->getDepthHandler(i)->getHandlerPoint(), d[size_t(i)] + d[size_t(2 + i)]));
        EXPECT_TRUE(near3(tool->getRotationHandler(i)->getHandlerPoint(),
                          d[size_t(i)] + d[size_t(2 + i)] * (1.0f + 15.0f / meshkernel::len(d[size_t(2 + i)]))));
    }
    for (const char* part : {"FM_Bar", "FM_FrontCon", "FM_FrontSup", "FM_FrontShape", "FM_ChinCon", "FM_ChinSup",
                             "FM_ChinShape", "FM_ChinHoler", "CrossUpp", "CrossLow"})
        EXPECT_NE(scene->getObjectByName(part), nullptr) << part;
    EXPECT_FALSE(scene->getObjectByName("FM_ChinHoler")->isVisible());
    EXPECT_FALSE(scene->getObjectByName("CrossUpp")->isSavedInDocument());
    EXPECT_FLOAT_EQ(scene->getObjectByName("FM_FrontShape")->getOpacity(), 0.75f);
    // The guide points lie on the face's mid-sagittal section.
    for (const point& g : scene->getObjectByName("CrossUpp")->getMesh()->vertices) EXPECT_NEAR(g[0], 0.0f, 1e-4f);
    EXPECT_EQ(scene->getObjectByName("FM_FrontSensor"), nullptr);
}

TEST_F(FaceMask, VerdictChecksTheOutlinesWhereThePassPutsThem)
{
    // The library outlines start near the origin, far below the face: checked
    // there they would miss it. The verdict of the construction must already
    // be the one of the placed mask, and asking again changes nothing.
    auto tool = make();
    EXPECT_TRUE(tool->lastVerdict());
    EXPECT_EQ(colourOf("FM_FrontShape"), QColor(Qt::green));
    EXPECT_EQ(colourOf("FM_ChinShape"), QColor(Qt::green));
    EXPECT_TRUE(tool->isDefined());
    ASSERT_EQ(verdicts->size(), 1u);
    EXPECT_TRUE(tooltest::lastValue(verdicts));

    // A front depth at the far end of its range: the verdict of the drag step is final.
    moveTo(*tool, tool->getDepthHandler(0), tool->getPanHandler(0)->getHandlerPoint() +
                                                tool->getPanHandler(0)->getXrefX() * 60.0f);
    const bool afterDrag = tooltest::lastValue(verdicts);
    EXPECT_EQ(tool->isDefined(), afterDrag);
}

TEST_F(FaceMask, HandleMovesKeepTheirLimits)
{
    auto tool = make();
    const point P0 = tool->getPanHandler(0)->getHandlerPoint(), P1 = tool->getPanHandler(1)->getHandlerPoint();
    const point X0 = tool->getPanHandler(0)->getXrefX(), X1 = tool->getPanHandler(1)->getXrefX();
    const std::vector<point> before = tool->getCurrentDefPoints();

    // Front depth 10: back at 15, the depth vector unchanged; chin depth 10 accepted.
    moveTo(*tool, tool->getDepthHandler(0), P0 + X0 * 10.0f);
    EXPECT_TRUE(near3(tool->getDepthHandler(0)->getHandlerPoint(), P0 + X0 * 15.0f));
    EXPECT_EQ(tool->getCurrentDefPoints()[2], before[2]);
    moveTo(*tool, tool->getDepthHandler(1), P1 + X1 * 10.0f);
    EXPECT_TRUE(near3(tool->getCurrentDefPoints()[3], X1 * 10.0f));
    EXPECT_TRUE(near3(tool->getRotationHandler(1)->getHandlerPoint(), P1 + X1 * 25.0f));

    // A front height of exactly 18 is accepted, 17 is not.
    const point Z0 = tool->getPanHandler(0)->getXrefZ();
    moveTo(*tool, tool->getHeightHandler(0), P0 + Z0 * 18.0f);
    EXPECT_NEAR(meshkernel::len(tool->getCurrentDefPoints()[6]), 18.0f, 1e-3f);
    moveTo(*tool, tool->getHeightHandler(0), P0 + Z0 * 17.0f);
    EXPECT_NEAR(meshkernel::len(tool->getCurrentDefPoints()[6]), 18.0f, 1e-3f);
    EXPECT_TRUE(near3(tool->getHeightHandler(0)->getHandlerPoint(), P0 + Z0 * 18.0f));

    // Width 83 along Y: the front pad twice as wide as the library one.
    const point Y0 = tool->getPanHandler(0)->getXrefY();
    std::unique_ptr<meshkernel::Mesh> library(QuarnelFaceMaskConstructor::front_shape());
    moveTo(*tool, tool->getWidthHandler(0), P0 + Y0 * 83.0f);
    const meshkernel::Mesh* pad = scene->getObjectByName("FM_FrontShape")->getMesh();
    EXPECT_NEAR(extent(*pad, meshkernel::normalized(pad->getXrefX())), 2.0f * extent(*library, point(1, 0, 0)), 1e-2f);
    EXPECT_EQ(pad->vertices.size(), library->vertices.size());

    // A pan far from the face still lands on a guide point of the front profile.
    moveTo(*tool, tool->getPanHandler(0), point(300, 300, 300));
    const point P = tool->getPanHandler(0)->getHandlerPoint();
    bool onGuide = false;
    for (const point& g : scene->getObjectByName("CrossUpp")->getMesh()->vertices) onGuide = onGuide || g == P;
    EXPECT_TRUE(onGuide);
    EXPECT_EQ(tool->getCurrentDefPoints()[0], P);
    EXPECT_TRUE(near3(tool->getDepthHandler(0)->getHandlerPoint(), P + tool->getCurrentDefPoints()[2]));
}

TEST_F(FaceMask, TiltTurnsDepthAndHeightAboutTheWidth)
{
    auto tool = make();
    const std::vector<point> before = tool->getCurrentDefPoints();
    Handler3D* rot = tool->getRotationHandler(1);
    const point X = rot->getXrefX(), Y = rot->getXrefY(), Z = rot->getXrefZ();
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    const point X2 = X * c + Z * s, Z2 = Z * c - X * s;
    rot->setBase(X2, Y, Z2);
    tool->updateHandler(rot->getName());
    const std::vector<point> after = tool->getCurrentDefPoints();
    for (int k : {3, 5, 7}) EXPECT_NEAR(meshkernel::len(after[size_t(k)]), meshkernel::len(before[size_t(k)]), 1e-3f);
    EXPECT_TRUE(near3(meshkernel::normalized(after[5]), meshkernel::normalized(before[5]), 1e-5f));
    EXPECT_TRUE(near3(meshkernel::normalized(after[3]), X2, 1e-5f));
    EXPECT_TRUE(near3(meshkernel::normalized(after[7]), Z2, 1e-5f));
}

TEST_F(FaceMask, PadResizeKeepsARedSupportInTheVerdict)
{
    auto tool = make();
    ASSERT_TRUE(tool->lastVerdict());
    // A front depth of 100 mm puts the bar anchor about 150 mm from the chin
    // connection: the chin support's check fails while both pads still fit.
    moveTo(*tool, tool->getDepthHandler(0),
           tool->getPanHandler(0)->getHandlerPoint() + tool->getPanHandler(0)->getXrefX() * 100.0f);
    EXPECT_EQ(colourOf("FM_ChinSup"), QColor(Qt::red));
    EXPECT_EQ(colourOf("FM_FrontSup"), QColor(Qt::green));
    EXPECT_FALSE(tooltest::lastValue(verdicts));

    // Resizing the chin pad re-checks both outlines; they fit, the support is still red.
    Handler3D* width = tool->getWidthHandler(1);
    moveTo(*tool, width, tool->getPanHandler(1)->getHandlerPoint() + tool->getPanHandler(1)->getXrefY() * 30.0f);
    EXPECT_EQ(colourOf("FM_FrontShape"), QColor(Qt::green));
    EXPECT_EQ(colourOf("FM_ChinShape"), QColor(Qt::green));
    EXPECT_EQ(colourOf("FM_ChinSup"), QColor(Qt::red));
    EXPECT_FALSE(tooltest::lastValue(verdicts));
    EXPECT_FALSE(tool->lastVerdict());

    // Back within range the verdict clears again.
    moveTo(*tool, tool->getDepthHandler(0),
           tool->getPanHandler(0)->getHandlerPoint() + tool->getPanHandler(0)->getXrefX() * 25.0f);
    EXPECT_TRUE(tooltest::lastValue(verdicts));
}

TEST_F(FaceMask, DefinitionPersistsAndPartsAreNotDuplicated)
{
    std::vector<point> moved;
    point depthHandle;
    {
        auto tool = make();
        moveTo(*tool, tool->getDepthHandler(1),
               tool->getPanHandler(1)->getHandlerPoint() + tool->getPanHandler(1)->getXrefX() * 12.0f);
        moved = tool->getCurrentDefPoints();
        depthHandle = tool->getDepthHandler(1)->getHandlerPoint();
    }
    EXPECT_FALSE(mgr->haveHandlers());
    EXPECT_EQ(scene->getObjectByName("facemask_def")->getMesh()->vertices, moved);

    // Without the chin guides both guide sets are made again.
    scene->removeObject(scene->getObjectByName("CrossLow"));
    auto again = make();
    EXPECT_EQ(again->getCurrentDefPoints(), moved);
    EXPECT_TRUE(near3(again->getDepthHandler(1)->getHandlerPoint(), depthHandle, 1e-4f));
    EXPECT_NE(scene->getObjectByName("CrossLow"), nullptr);
    EXPECT_EQ(countNamed("CrossUpp"), 1);
    for (const char* part : {"FM_ChinHoler", "FM_Bar", "FM_FrontShape", "facemask_def"})
        EXPECT_EQ(countNamed(part), 1) << part;

    // Without its handles the tool checks nothing and moves nothing.
    again->cleanSupportEntites();
    EXPECT_FALSE(again->isDefined());
    again->updateShapeResize(0);
    again->setSensorEnabled(true);
    EXPECT_FALSE(tooltest::lastValue(verdicts));

    // A definition of another size is replaced by the default one.
    again.reset();
    scene->getObjectByName("facemask_def")->getMesh()->vertices.resize(7);
    auto fresh = make();
    EXPECT_EQ(scene->getObjectByName("facemask_def")->getMesh()->vertices.size(), 8u);
    EXPECT_EQ(fresh->getCurrentDefPoints()[4], point(41.5f, 0, 0));
}

TEST_F(FaceMask, NothingToBuildWithoutFaceOrReferencePoints)
{
    struct Case {
        const char* what;
        const char* removeObject;
        const char* removeMarker;
    } cases[] = {{"no face", "face", nullptr}, {"no chin marker and no definition", nullptr, "refPogonionPt"}};
    for (const Case& c : cases) {
        auto s = scenetest::makeHandleScene();
        s->setObject(facemasktest::faceScan(), "face");
        const point front(0, 30, faceZ(0, 30)), chin(0, -60, faceZ(0, -60));
        s->setMarker(front.data(), 0.5f, Qt::red, "refFrontPt");
        s->setMarker(chin.data(), 0.5f, Qt::red, "refPogonionPt");
        if (c.removeObject) s->removeObject(s->getObjectByName(c.removeObject));
        if (c.removeMarker) s->removeMarker(s->getMarkerByName(c.removeMarker));
        {
            scFaceMask tool("facemask", Qt::white, 1.0f, s.get());
            auto spy = tooltest::record(&tool, &scFaceMask::defined);
            EXPECT_FALSE(tool.isBuilt()) << c.what;
            EXPECT_FALSE(tool.isDefined()) << c.what;
            ASSERT_EQ(spy->size(), 1u) << c.what;
            EXPECT_FALSE(tooltest::lastValue(spy)) << c.what;
            EXPECT_FALSE(s->getHandlersManager()->haveHandlers()) << c.what;
            EXPECT_EQ(s->getObjectByName("FM_Bar"), nullptr) << c.what;
            EXPECT_EQ(s->getObjectByName("facemask_def"), nullptr) << c.what;
            tool.updateHandler(QString("facemask_TRNX_000"));
            tool.setSensorEnabled(false);
        }
    }
}

TEST_F(FaceMask, SensorPlacedOnTheFaceAndReadBack)
{
    auto tool = make();
    tool->setSensorOffset(2.0f);  // no sensor yet: only stored
    EXPECT_EQ(scene->getObjectByName("FM_FrontSensor"), nullptr);
    tool->setSensorEnabled(true);
    Object3D* sensor = scene->getObjectByName("FM_FrontSensor");
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(sensor->getUniformColor(), QColor(Qt::magenta));
    EXPECT_FALSE(scene->getObjectByName("FM_FrontHoler")->isVisible());
    EXPECT_EQ(scFaceMask::getSensorPosition(scene.get()), 0);
    EXPECT_NEAR(scFaceMask::getSensorOffset(scene.get()), 2.0f, 0.05f);

    tool->setSensorOffset(3.0f);
    EXPECT_NEAR(scFaceMask::getSensorOffset(scene.get()), 3.0f, 0.05f);
    tool->setSensorPosition(1);
    EXPECT_EQ(scFaceMask::getSensorPosition(scene.get()), 1);
    EXPECT_NEAR(scFaceMask::getSensorOffset(scene.get()), 3.0f, 0.1f);
    // A new offset on the side: measured from the face, not from where the
    // sensor faced before.
    tool->setSensorOffset(2.0f);
    EXPECT_NEAR(scFaceMask::getSensorOffset(scene.get()), 2.0f, 0.05f);

    // Switching on when both parts exist only shows the sensor.
    sensor->setVisible(false);
    const std::vector<point> where = sensor->getMesh()->vertices;
    tool->setSensorEnabled(true);
    EXPECT_TRUE(sensor->isVisible());
    EXPECT_EQ(sensor->getMesh()->vertices, where);

    tool->setSensorEnabled(false);
    EXPECT_EQ(scene->getObjectByName("FM_FrontSensor"), nullptr);
    EXPECT_EQ(scene->getObjectByName("FM_FrontHoler"), nullptr);
    EXPECT_EQ(scFaceMask::getSensorPosition(scene.get()), 0);
    EXPECT_FLOAT_EQ(scFaceMask::getSensorOffset(scene.get()), 1.0f);

    // The side read from the sensor's frame origin alone.
    struct Case {
        float x;
        int side;
    } cases[] = {{0.05f, 0}, {-0.2f, -1}, {0.3f, 1}};
    for (const Case& c : cases) {
        meshkernel::Mesh* m = QuarnelFaceMaskConstructor::sensor();
        m->setXrefO(point(c.x, 0, 0));
        Object3D* o = scene->setObject(m, "FM_FrontSensor");
        EXPECT_EQ(scFaceMask::getSensorPosition(scene.get()), c.side) << c.x;
        scene->removeObject(o);
    }
}
