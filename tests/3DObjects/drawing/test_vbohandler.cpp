// Shared handle shapes: the tessellation each kind and resolution gives, the
// buffer layouts, outward winding, and the GL state of the drawing passes.
#include <QMatrix4x4>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "GLTestContext.h"
#include "Mesh.h"
#include "SceneDrawTest.h"
#include "VBOHandler.h"
#include "glwidget.h"

using meshkernel::point;

namespace {

// Signed volume enclosed by the triangles (positive when they face outward).
double signedVolume(const meshkernel::Mesh& m)
{
    double v = 0;
    for (const auto& f : m.faces) {
        const point &a = m.vertices[size_t(f[0])], &b = m.vertices[size_t(f[1])], &c = m.vertices[size_t(f[2])];
        v += double(meshkernel::dot(a, meshkernel::cross(b, c))) / 6.0;
    }
    return v;
}

// Area of a regular n-gon inscribed in the unit circle, over pi: the factor a
// faceted solid of revolution loses against the round one.
double polygonFactor(int n)
{
    return 0.5 * n * std::sin(2 * M_PI / n) / M_PI;
}

double cone(double r, double h)
{
    return M_PI * r * r * h / 3.0;
}
double cylinder(double r, double h)
{
    return M_PI * r * r * h;
}

}  // namespace

using scenetest::fbPixel;

struct ShapeCase {
    int type;
    int resolution;
    int vertices;
    int triangles;
};

class VBOHandlerShapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(VBOHandlerShapes, CountsAndInterleavedLayoutFollowTheMesh)
{
    const ShapeCase c = GetParam();
    VBOHandler shape(c.type, c.resolution);
    std::unique_ptr<meshkernel::Mesh> mesh(shape.initMesh());
    ASSERT_TRUE(mesh);
    EXPECT_EQ(int(mesh->vertices.size()), c.vertices);
    EXPECT_EQ(int(mesh->faces.size()), c.triangles);
    ASSERT_EQ(mesh->normals.size(), mesh->vertices.size());

    EXPECT_EQ(shape.getIndexCount(), 3 * c.triangles);
    ASSERT_EQ(shape.getVertexBuffer().size(), size_t(c.vertices) * 24);
    ASSERT_EQ(shape.getIndexBuffer().size(), size_t(c.triangles) * 12);

    // Position then normal per vertex; the corners face by face.
    const float* v = shape.getVertexBuffer().as<float>();
    for (size_t i = 0; i < mesh->vertices.size(); i += 37) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(v[i * 6 + size_t(k)], mesh->vertices[i][k]) << "vertex " << i;
            EXPECT_FLOAT_EQ(v[i * 6 + 3 + size_t(k)], mesh->normals[i][k]) << "vertex " << i;
        }
    }
    const uint32_t* idx = shape.getIndexBuffer().as<uint32_t>();
    for (size_t f = 0; f < mesh->faces.size(); f += 13)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(idx[f * 3 + size_t(k)], uint32_t(mesh->faces[f][k]));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, VBOHandlerShapes,
    testing::Values(
        // The view's sphere: 40 slices, 40 stacks: 2 poles + 40 x 39 ring vertices.
        ShapeCase{SPHERE, 20, 2 + 40 * 39, 2 * 40 * 39}, ShapeCase{SPHERE, 5, 2 + 10 * 9, 2 * 10 * 9},
        // Arrows: pieces of two profile points turned in 2r steps, not welded.
        ShapeCase{DOUBLE_ARROW, 10, 5 * 2 * 20, 5 * 2 * 20}, ShapeCase{SPLIT_DOUBLE_ARROW, 10, 8 * 2 * 20, 8 * 2 * 20},
        ShapeCase{SPLIT_DOUBLE_ARROW, 3, 8 * 2 * 6, 8 * 2 * 6}));

TEST(VBOHandler, EveryShapeFacesOutwardWithTheProfilesGiven)
{
    // The enclosed volumes pin both the winding (positive) and the profiles: the
    // +Z head has base radius 0.7, the -Z head 0.75; the split shaft keeps only
    // two stubs of 0.5.
    const double f = polygonFactor(20);
    const double heads = cone(0.7, 1.7) + cone(0.75, 1.7);
    struct Case {
        int type;
        double volume;
    } cases[] = {
        {SPHERE, 4.0 / 3.0 * M_PI},
        {DOUBLE_ARROW, f * (heads + cylinder(0.25, 3.6))},
        {SPLIT_DOUBLE_ARROW, f * (heads + 2 * cylinder(0.25, 0.5))},
    };
    for (const Case& c : cases) {
        VBOHandler shape(c.type, c.type == SPHERE ? 20 : 10);
        std::unique_ptr<meshkernel::Mesh> mesh(shape.initMesh());
        ASSERT_TRUE(mesh);
        const double vol = signedVolume(*mesh);
        EXPECT_NEAR(vol, c.volume, 0.03 * c.volume) << "type " << c.type;
    }
    // Sphere normals point away from the centre.
    VBOHandler sphere(SPHERE, 20);
    std::unique_ptr<meshkernel::Mesh> s(sphere.initMesh());
    for (size_t i = 0; i < s->vertices.size(); ++i)
        ASSERT_GT(meshkernel::dot(s->normals[i], s->vertices[i]), 0.95f) << "vertex " << i;
}

TEST(VBOHandler, SplitArrowLeavesRoomForTheSphere)
{
    VBOHandler split(SPLIT_DOUBLE_ARROW, 10);
    std::unique_ptr<meshkernel::Mesh> m(split.initMesh());
    float zmin = 1e9f, zmax = -1e9f, nearest = 1e9f;
    for (const point& p : m->vertices) {
        zmin = std::min(zmin, p[2]);
        zmax = std::max(zmax, p[2]);
        nearest = std::min(nearest, std::fabs(p[2]));
    }
    EXPECT_NEAR(zmin, -3.5f, 1e-5f);
    EXPECT_NEAR(zmax, 3.5f, 1e-5f);
    EXPECT_NEAR(nearest, 1.3f, 1e-5f);  // nothing inside the unit sphere

    // The continuous arrow does cross the middle.
    VBOHandler full(DOUBLE_ARROW, 10);
    std::unique_ptr<meshkernel::Mesh> f(full.initMesh());
    bool crosses = false;
    for (const auto& face : f->faces) {
        const float a = f->vertices[size_t(face[0])][2], b = f->vertices[size_t(face[1])][2],
                    c = f->vertices[size_t(face[2])][2];
        crosses |= std::min({a, b, c}) < 0 && std::max({a, b, c}) > 0;
    }
    EXPECT_TRUE(crosses);
}

TEST(VBOHandler, BillboardIsAFourVertexQuadWithoutIndices)
{
    VBOHandler quad(BILLBOARD, 10);
    EXPECT_EQ(quad.getHandlerType(), BILLBOARD);
    EXPECT_EQ(quad.initMesh(), nullptr);
    EXPECT_EQ(quad.getIndexCount(), 0);
    EXPECT_TRUE(quad.getIndexBuffer().empty());
    ASSERT_EQ(quad.getVertexBuffer().size(), 48u);
    const float expected[12] = {-0.5f, 0, 0, 0.5f, 0, 0, -0.5f, 1, 0, 0.5f, 1, 0};
    const float* v = quad.getVertexBuffer().as<float>();
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(v[i], expected[i]) << i;
}

// ------------------------------------------------------------------ drawing

class VBOHandlerDraw : public scenetest::SceneDrawTest {
protected:
    // The shape program with an orthographic view of [-1, 1]^2.
    QOpenGLShaderProgram* bindShapeProgram() { return bindUnitView(VNtrf, true); }
    static QMatrix4x4 scaling(float s)
    {
        QMatrix4x4 m;
        m.scale(s);
        return m;
    }
};

TEST_P(VBOHandlerDraw, FaintPassDrawsOnlyBehindGeometryAndRestoresTheDepthTest)
{
    VD_REQUIRE_CONTEXT(*gl);
    QOpenGLFunctions* f = gl->context()->functions();
    VBOHandler sphere(SPHERE, 20);
    QMatrix4x4 trf = scaling(0.5f), ntrf = scaling(2.0f);

    // Nothing in front: the reversed depth test lets nothing through.
    ASSERT_TRUE(gl->beginFrame(64, 64, Qt::black));
    QOpenGLShaderProgram* p = bindShapeProgram();
    ASSERT_TRUE(p);
    p->setUniformValue("frontColor", QVector3D(1, 0, 0));
    f->glDepthFunc(GL_ALWAYS);
    sphere.drawGeometryVN(p, trf, ntrf, 1.0f, false);
    GLint func = 0;
    f->glGetIntegerv(GL_DEPTH_FUNC, &func);
    EXPECT_EQ(func, GL_LEQUAL);
    EXPECT_EQ(fbPixel(gl->grab(), 32, 32), QColor(Qt::black));

    // Everything "hidden" (depth cleared to 0): a faint red added to the
    // background (at most 0.3 of the colour per layer drawn).
    ASSERT_TRUE(gl->beginFrame(64, 64, Qt::black));
    f->glClearDepthf(0.0f);
    f->glClear(GL_DEPTH_BUFFER_BIT);
    f->glClearDepthf(1.0f);
    p = bindShapeProgram();
    p->setUniformValue("frontColor", QVector3D(1, 0, 0));
    sphere.drawGeometryVN(p, trf, ntrf, 1.0f, false);
    const QColor c = fbPixel(gl->grab(), 32, 32);
    EXPECT_GT(c.red(), 5);
    EXPECT_LE(c.red(), 2 * 77 + 2);
    EXPECT_EQ(c.green(), 0);
    EXPECT_EQ(c.blue(), 0);
    EXPECT_FALSE(f->glIsEnabled(GL_BLEND));
}

TEST_P(VBOHandlerDraw, TranslucentVisiblePassBlendsAndOpaqueOneCovers)
{
    VD_REQUIRE_CONTEXT(*gl);
    QOpenGLFunctions* f = gl->context()->functions();
    VBOHandler sphere(SPHERE, 20);
    QMatrix4x4 trf = scaling(0.5f), ntrf = scaling(2.0f);
    for (float alpha : {1.0f, 0.5f}) {
        ASSERT_TRUE(gl->beginFrame(64, 64, QColor(0, 0, 255)));
        QOpenGLShaderProgram* p = bindShapeProgram();
        p->setUniformValue("frontColor", QVector3D(1, 0, 0));
        sphere.drawGeometryVN(p, trf, ntrf, alpha, true);
        EXPECT_FALSE(f->glIsEnabled(GL_BLEND));
        EXPECT_FALSE(f->glIsEnabled(GL_CULL_FACE));
        const QColor c = fbPixel(gl->grab(), 32, 32);
        if (alpha == 1.0f) {
            EXPECT_EQ(c, QColor(255, 0, 0));
        } else {
            EXPECT_NEAR(c.red(), 128, 3);
            EXPECT_NEAR(c.blue(), 128, 3);
        }
        // Outside the sphere the background stays.
        EXPECT_EQ(fbPixel(gl->grab(), 2, 2), QColor(0, 0, 255));
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, VBOHandlerDraw, testing::Values(GLProfile::Core33, GLProfile::Compat21),
                         glProfileName);
