// The judge of how an appliance seats on its model (FitCheck.h), on a model
// whose depths are known by hand: a closed box 10 mm a side.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "FitCheck.h"
#include "Mesh.h"
#include "TestMeshes.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

std::unique_ptr<Mesh> boxModel()
{
    std::unique_ptr<Mesh> m(testmesh::cube());
    for (point& p : m->vertices) p = p * 10.0f;
    return m;
}

}  // namespace

TEST(FitCheck, DepthsInsideAClosedModel)
{
    const std::unique_ptr<Mesh> box = boxModel();
    const fitcheck::Model model(*box);
    ASSERT_TRUE(model.valid()) << model.why();
    struct Case {
        point p;
        double depth;
    } cases[] = {
        {{5, 5, 5}, 5.0},      // the centre: 5 mm to every face
        {{5, 5, 9.7f}, 0.3},   // 0.3 mm under the top
        {{5, 5, 9.97f}, 0.0},  // within half the limit of the surface: resting on it
        {{5, 5, 11}, 0.0},     // outside
        {{-1, 5, 5}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p[0] << " " << c.p[1] << " " << c.p[2]);
        Mesh part;
        part.vertices = {c.p};
        const fitcheck::Depth d = model.depthOf(part);
        EXPECT_NEAR(d.deepest, c.depth, 1e-4);
        EXPECT_EQ(d.over, c.depth > 0.1 ? 1u : 0u);
        EXPECT_EQ(d.seats(), c.depth <= 0.1);
    }
    // Of several vertices the deepest is reported where it is.
    Mesh part;
    part.vertices = {{5, 5, 11}, {5, 5, 9.5f}, {5, 5, 9.0f}, {20, 0, 0}};
    const fitcheck::Depth d = model.depthOf(part);
    EXPECT_NEAR(d.deepest, 1.0, 1e-4);
    EXPECT_EQ(d.at, point(5, 5, 9.0f));
    EXPECT_EQ(d.over, 2u);
    EXPECT_EQ(d.vertices, 4u);
}

TEST(FitCheck, AnOpenModelHasNoInside)
{
    std::unique_ptr<Mesh> box = boxModel();
    box->faces.pop_back();
    const fitcheck::Model model(*box);
    EXPECT_FALSE(model.valid());
    EXPECT_EQ(model.why(), "the model is not closed");
}

TEST(FitCheck, ReadsAFileAsCgalDoes)
{
    const testmesh::TempDir dir;
    const std::string path = dir.file("box.stl");
    std::unique_ptr<Mesh> box = boxModel();
    ASSERT_TRUE(box->write(path));
    Mesh read;
    std::string why;
    ASSERT_TRUE(fitcheck::readWithCgal(path, read, &why)) << why;
    EXPECT_EQ(read.vertices.size(), 8u);  // the facets' equal corners are one point
    EXPECT_EQ(read.faces.size(), 12u);
    EXPECT_FALSE(fitcheck::readWithCgal(dir.file("none.stl"), read, &why));
}
