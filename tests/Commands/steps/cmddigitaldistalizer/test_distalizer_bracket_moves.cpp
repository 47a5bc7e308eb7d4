// What the digital distalizer step does to the parts it already placed: a
// bracket moved to a height on its tooth (seated on the tooth, metallic, the
// molars and opaque parts whole, the others half transparent), a bracket seated
// again on its tooth (grown by the band offset, the molars then of variant 3),
// its jig coloured by whether the tooth reaches into it, and each arm coloured
// by its own build against the arch: red where the arch is too near, metallic
// where it clears.
#include <QDoubleSpinBox>

#include <gtest/gtest.h>

#include <memory>

#include "DistalizerSceneKit.h"
#include "MainWindowTestKit.h"
#include "Object3D.h"
#include "steps/cmddigitaldistalizer/cmddigitaldistalizer.h"
#include "distalizergeometry.h"
#include "meshDistance.h"
#include "tools/scbracketpositioner.h"
#include "ui_mainwindow.h"
#include "wizard.h"

using namespace distalizertest;

namespace {

class DistalizerParts : public mainwindowtest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (HasFatalFailure()) return;
        wizard = window->getWizard();
        wizard->setWizardSchemeSilently(54);
        ui = window->getUI();
        step = qobject_cast<CmdDigitalDistalizer*>(wizard->getCommand(20));
        ASSERT_NE(step, nullptr);
        addDistalizerTeeth(*scene);
        const int index = int(wizard->getSteps().indexOf(20));
        ASSERT_GT(index, 0);
        wizard->navigateTo(index);
        ASSERT_TRUE(step->isStarted());
    }
    Object3D* part(const char* kind, const QString& tooth) const
    {
        return scene->getObjectByName(QLatin1String(kind) + tooth);
    }
    // The closest distance of a point to a shell's surface.
    static float distanceTo(const Mesh* m, const point& p)
    {
        const meshkernel::meshDistance d(m);
        return std::abs(d.getSignedDistanceFrom(p));
    }
    static bool isMetallicLook(const Object3D* o) { return o->getUniformColor() == QColor(207, 218, 218); }

    Wizard* wizard = nullptr;
    Ui_MainWindow* ui = nullptr;
    CmdDigitalDistalizer* step = nullptr;
};

}  // namespace

TEST_F(DistalizerParts, ABracketMovedToAHeightSitsOnItsToothWithItsToothsOpacity)
{
    const struct {
        const char* tooth;
        bool opaque;
        float opacity;
    } cases[] = {{"14", false, 0.5f}, {"24", true, 1.0f}, {"16", false, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tooth) + (c.opaque ? ", opaque parts" : ""));
        const QString tooth = QLatin1String(c.tooth);
        point O, X, Y, Z;
        ASSERT_TRUE(distalizer::getBracketFrame(tooth, scene, false, &O, &X, &Y, &Z));
        // One millimetre along the bracket's X axis.
        const point height = O + X * 1.0f;
        distalizer::moveBracketToHeight(tooth, scene, step->getDistalizerType(), c.opaque, height, X);
        Object3D* bracket = part("bracket_", tooth);
        ASSERT_NE(bracket, nullptr);
        point O2;
        ASSERT_TRUE(distalizer::getBracketFrame(tooth, scene, false, &O2, nullptr, nullptr, nullptr));
        EXPECT_NEAR(meshkernel::dot(O2 - height, X), 0.0f, 1e-3f) << "at the height asked";
        EXPECT_LT(distanceTo(part("tooth_", tooth)->getMesh(), O2), 1e-3f) << "seated on the tooth";
        for (const char* kind : {"bracket_", "jig_"}) {
            Object3D* o = part(kind, tooth);
            if (!o) continue;
            EXPECT_TRUE(isMetallicLook(o)) << kind;
            EXPECT_FLOAT_EQ(o->getOpacity(), c.opacity) << kind;
            EXPECT_TRUE(o->isVisible()) << kind;
        }
        if (Object3D* cut = part("cut_", tooth)) EXPECT_FALSE(cut->isVisible());
    }
}

TEST_F(DistalizerParts, AMolarSeatedAgainTakesTheBandOffsetAndItsJigSaysWhetherTheToothReachesIn)
{
    const QString molar = QStringLiteral("16");
    scBracketPositioner library(scene, scBracketPositioner::DigitalDistalizer, step->getDistalizerType(), 0.0f);
    // The two molar variants tell apart by their vertices.
    const int type = step->getDistalizerType();
    const int bracketKind = scBracketPositioner::BracketElement;
    std::unique_ptr<Mesh> plainVariant(library.getBracketTemplateModel(bracketKind, molar, type, false));
    std::unique_ptr<Mesh> bandVariant(library.getBracketTemplateModel(bracketKind, molar, type, true));
    ASSERT_TRUE(plainVariant && bandVariant);
    ASSERT_NE(plainVariant->vertices.size(), bandVariant->vertices.size());
    const struct {
        const char* what;
        float bandOffset;
        bool reachIn;  // a piece of the tooth placed inside the jig
    } cases[] = {
        {"no bands, the jig clear", 0.0f, false},
        {"bands, the jig clear", 0.3f, false},
        {"no bands, the tooth inside the jig", 0.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        point O, X, Y, Z;
        ASSERT_TRUE(distalizer::getBracketFrame(molar, scene, false, &O, &X, &Y, &Z));
        // The axis that keeps the bracket's X axis as it is.
        const point axis = meshkernel::normalized(meshkernel::cross(X, Y));
        Object3D* tooth = part("tooth_", molar);
        std::unique_ptr<Mesh> original(new Mesh(*tooth->getMesh()));
        if (c.reachIn) {
            // A small triangle of the tooth inside the jig where this seat puts
            // it, near a jig vertex.
            ASSERT_TRUE(distalizer::reseatBracketOnTooth(molar, scene, type, axis, c.bandOffset));
            Object3D* jig = part("jig_", molar);
            ASSERT_NE(jig, nullptr);
            Mesh* j = jig->getMesh();
            j->need_normals();
            const meshkernel::meshDistance inside(j);
            point at;
            bool found = false;
            for (size_t i = 0; i < j->vertices.size() && !found; i += 7) {
                at = j->vertices[i] - j->normals[i] * 0.05f;
                found = inside.getSignedDistanceFrom(at) < -0.01f;
            }
            ASSERT_TRUE(found);
            Mesh* t = tooth->getMesh();
            const int base = int(t->vertices.size());
            for (const point& v : {at, at + point(0.01f, 0, 0), at + point(0, 0.01f, 0)}) t->vertices.push_back(v);
            t->faces.emplace_back(base, base + 1, base + 2);
            t->normals.clear();
            t->need_normals(true);
        }
        ASSERT_TRUE(distalizer::reseatBracketOnTooth(molar, scene, type, axis, c.bandOffset));

        // The bracket is of the variant the bands ask for, on the grown tooth.
        Object3D* bracket = part("bracket_", molar);
        ASSERT_NE(bracket, nullptr);
        EXPECT_EQ(bracket->getMesh()->vertices.size(),
                  (c.bandOffset > 0 ? bandVariant : plainVariant)->vertices.size());
        EXPECT_TRUE(isMetallicLook(bracket));
        EXPECT_FLOAT_EQ(bracket->getOpacity(), 1.0f);
        point seat;
        ASSERT_TRUE(distalizer::getBracketFrame(molar, scene, false, &seat, nullptr, nullptr, nullptr));
        EXPECT_NEAR(distanceTo(original.get(), seat), c.bandOffset, 0.02f);

        Object3D* jig = part("jig_", molar);
        ASSERT_NE(jig, nullptr);
        EXPECT_EQ(jig->getUniformColor(), c.reachIn ? QColor(Qt::red) : QColor(Qt::blue));
        EXPECT_EQ(jig->isVisible(), c.reachIn);
        EXPECT_FLOAT_EQ(jig->getOpacity(), 0.4f);
        *tooth->getMesh() = *original;
    }
}

// Each build of an arm is coloured by its own clearance from the arch: a gap
// change rebuilds both arms, red inside a box that stands in for the arch around
// them, metallic again once the arch is far off.
TEST_F(DistalizerParts, AnArmIsRedOnlyWhereTheArchComesTooNear)
{
    point low(1e9f, 1e9f, 1e9f), high(-1e9f, -1e9f, -1e9f);
    for (const char* n : {"1", "2"}) {
        Object3D* arm = part("dd_arm_", QLatin1String(n));
        ASSERT_NE(arm, nullptr) << n;
        for (const point& v : arm->getMesh()->vertices)
            for (int k = 0; k < 3; ++k) {
                low[k] = std::min(low[k], v[k]);
                high[k] = std::max(high[k], v[k]);
            }
    }
    const struct {
        const char* what;
        point centre;
        float half;
        bool red;
    } cases[] = {
        {"the arch around the arms", 0.5f * (low + high), 0.5f * meshkernel::len(high - low) + 5.0f, true},
        {"the arch far off", point(0, 500, 0), 5.0f, false},
    };
    double gap = 0.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scene->removeObject(scene->getObjectByName(QStringLiteral("upperArch")));
        Mesh* box = testmesh::cube();
        for (point& v : box->vertices) v = c.centre + (v - point(0.5f, 0.5f, 0.5f)) * (2.0f * c.half);
        box->need_normals(true);
        scene->setObject(box, QStringLiteral("upperArch"));
        // The arm red from an earlier build, so that only this build decides.
        for (const char* n : {"1", "2"}) part("dd_arm_", QLatin1String(n))->setUniformColor(Qt::red);
        gap += 0.05;
        ui->dsbDDGap->setValue(gap);

        for (const char* n : {"1", "2"}) {
            Object3D* built = part("dd_arm_", QLatin1String(n));
            ASSERT_NE(built, nullptr) << n;
            EXPECT_EQ(built->getUniformColor() == QColor(Qt::red), c.red) << n;
            if (!c.red) EXPECT_TRUE(isMetallicLook(built)) << n;
        }
    }
}
