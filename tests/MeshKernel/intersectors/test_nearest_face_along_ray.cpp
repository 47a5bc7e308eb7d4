// Nearest face along a ray through the mesh's octree: agreement with a scan of
// every face, ties, rays that meet nothing or only faces behind them, misuse,
// and the octree builder.
#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "TestMeshes.h"
#include "intersectors/nearest_face_along_ray.h"
#include "intersectors/ray_mesh_intersectors.h"

using namespace meshkernel;

namespace {

struct Hit {
    int face = -1;
    double t = 0.0;
};

// Nearest face hit in front of the origin by scanning the given faces; lowest
// index among equal distances.
Hit scan(const Mesh* m, const std::vector<int>& faces, const point& o, const point& d)
{
    Hit best;
    best.t = DBL_MAX;
    for (const int f : faces) {
        const Mesh::Face& fc = m->faces[size_t(f)];
        double t, u, v;
        if (rayTriangleIntersect(o, d, m->vertices[size_t(fc[0])], m->vertices[size_t(fc[1])],
                                 m->vertices[size_t(fc[2])], t, u, v) &&
            t > DBL_EPSILON && (t < best.t || (t == best.t && f < best.face))) {
            best.t = t;
            best.face = f;
        }
    }
    return best;
}

std::vector<int> allFaces(const Mesh* m)
{
    std::vector<int> f(m->faces.size());
    for (size_t i = 0; i < f.size(); ++i) f[i] = int(i);
    return f;
}

}  // namespace

TEST(NearestFaceAlongRay, AgreesWithAScanOfEveryFace)
{
    // A coarse closed sphere (faces much larger than the octree's cells, which
    // a ray may cross where no node files them) and a fine flat grid (rays list
    // few of its many faces). The answer is exact in every case.
    std::unique_ptr<Mesh> sphere(testmesh::sphere(2.0f, 48, 24));
    std::unique_ptr<Mesh> grid(testmesh::grid(160));
    for (point& v : grid->vertices) v = point(v[0] / 80 - 1, v[1] / 80 - 1, 0.1f * std::sin(3 * v[0] / 80));
    for (Mesh* m : {sphere.get(), grid.get()}) {
        SCOPED_TRACE(m->faces.size());
        std::unique_ptr<Octree> tree(buildMeshOctree(m));
        ASSERT_NE(tree, nullptr);
        const std::vector<int> every = allFaces(m);

        std::mt19937 rng(9);
        std::uniform_real_distribution<float> u(-1, 1);
        std::vector<std::pair<point, point>> rays;
        for (int i = 0; i < 400; ++i) {
            const point o = (i % 2) ? point(u(rng), u(rng), u(rng)) * 4.0f : point(u(rng), u(rng), u(rng));
            const point target = point(u(rng), u(rng), u(rng)) * 1.5f;
            rays.push_back({o, (target - o) * (0.5f + std::fabs(u(rng)))});
        }

        std::vector<int> serialFace(rays.size());
        std::vector<point> serialPoint(rays.size());
        for (size_t i = 0; i < rays.size(); ++i) {
            SCOPED_TRACE(i);
            const point o = rays[i].first, d = rays[i].second;
            point hitPoint(99, 99, 99);
            int face = 123;
            const bool hit = intersectWithRay(m, tree.get(), hitPoint, face, o, d);
            serialFace[i] = face;
            serialPoint[i] = hitPoint;
            const Hit ref = scan(m, every, o, d);

            EXPECT_EQ(face, ref.face);
            EXPECT_EQ(hit, ref.face >= 0);
            if (hit) {
                const double t = scan(m, {face}, o, d).t;
                for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(hitPoint[k], float(double(o[k]) + t * double(d[k])));
            } else {
                EXPECT_EQ(hitPoint, point(99, 99, 99));
            }
        }

        // Many threads at once give the serial answers.
        std::vector<int> parallelFace(rays.size());
        std::vector<point> parallelPoint(rays.size(), point(99, 99, 99));
#pragma omp parallel for schedule(dynamic, 8)
        for (int i = 0; i < int(rays.size()); ++i)
            intersectWithRay(m, tree.get(), parallelPoint[size_t(i)], parallelFace[size_t(i)], rays[size_t(i)].first,
                             rays[size_t(i)].second);
        EXPECT_EQ(parallelFace, serialFace);
        EXPECT_EQ(parallelPoint, serialPoint);
    }
}

TEST(NearestFaceAlongRay, FindsFacesCrossingCubesTheirCornersMiss)
{
    // A scan-density height field (edges about 0.2 mm over 40 mm, corners
    // jittered). Rays aim at the centroids of faces whose corners lie in
    // different depth-5 cubes of the octree: where a centroid lies in a cube that
    // holds none of its face's corners, that cube does not file the face, and a
    // query walking only the crossed cubes answers with a face behind it.
    const int n = 200;
    std::unique_ptr<Mesh> m(testmesh::grid(n));
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
    for (point& v : m->vertices) {
        const float x = (v[0] + jitter(rng)) * 0.2f, y = (v[1] + jitter(rng)) * 0.2f;
        v = point(x, y, 1.5f * std::sin(x * 0.4f) * std::cos(y * 0.3f));
    }
    std::unique_ptr<Octree> tree(buildMeshOctree(m.get()));
    const float cube = 2.0f * tree->halfSize / 32.0f;
    auto cell = [&](const point& p) {
        const point q = (p - tree->boxCenter) / cube;
        return std::array<int, 3>{int(std::floor(q[0])), int(std::floor(q[1])), int(std::floor(q[2]))};
    };
    const std::vector<int> every = allFaces(m.get());
    std::uniform_real_distribution<float> tilt(-0.6f, 0.6f);
    int rays = 0;
    for (size_t f = 0; f < m->faces.size() && rays < 1500; ++f) {
        const Mesh::Face& fc = m->faces[f];
        const point c = m->centroid(int(f));
        const auto cc = cell(c);
        if (cc == cell(m->vertices[size_t(fc[0])]) || cc == cell(m->vertices[size_t(fc[1])]) ||
            cc == cell(m->vertices[size_t(fc[2])]))
            continue;
        ++rays;
        const point o = c + point(tilt(rng), tilt(rng), 1.0f) * 5.0f;
        const point d = c - o;
        point hit;
        int face = -1;
        const bool found = intersectWithRay(m.get(), tree.get(), hit, face, o, d);
        const Hit ref = scan(m.get(), every, o, d);
        ASSERT_EQ(face, ref.face) << "ray " << rays;
        EXPECT_EQ(found, ref.face >= 0);
    }
    EXPECT_GT(rays, 50);
}

TEST(NearestFaceAlongRay, TiesBehindAndMisses)
{
    // Two parallel squares z = 0 and z = 1 (faces 0-1 and 2-3), and a copy of
    // face 2 as face 4: every ray along z through the upper square meets two
    // faces at one distance.
    std::unique_ptr<Mesh> m(testmesh::make(
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
        {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}, {4, 5, 6}}));
    std::unique_ptr<Octree> tree(buildMeshOctree(m.get()));
    const struct {
        const char* name;
        point o, d;
        int face;
        point hit;
    } cases[] = {
        {"equal distances: lower index", {0.7f, 0.2f, 3}, {0, 0, -1}, 2, {0.7f, 0.2f, 1}},
        {"the same from below", {0.7f, 0.2f, -3}, {0, 0, 1}, 0, {0.7f, 0.2f, 0}},
        {"between the squares, looking up: the one behind is ignored", {0.2f, 0.7f, 0.1f}, {0, 0, 1}, 3,
         {0.2f, 0.7f, 1}},
        {"direction of length 4", {0.2f, 0.7f, 0.5f}, {0, 0, -4}, 1, {0.2f, 0.7f, 0}},
        {"everything behind", {0.5f, 0.5f, 2}, {0, 0, 1}, -1, {}},
        {"passes through no node", {5, 5, -3}, {0, 0, 1}, -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        point hit(42, 42, 42);
        int face = 77;
        EXPECT_EQ(intersectWithRay(m.get(), tree.get(), hit, face, c.o, c.d), c.face >= 0);
        EXPECT_EQ(face, c.face);
        if (c.face >= 0) {
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(hit[k], c.hit[k], 1e-6f);
        } else {
            EXPECT_EQ(hit, point(42, 42, 42));
        }
    }

    // Missing arguments, or an octree built over more faces than the mesh now
    // has, find nothing rather than reading out of range.
    point hit(42, 42, 42);
    int face = 5;
    EXPECT_FALSE(intersectWithRay(nullptr, tree.get(), hit, face, point(0.5f, 0.5f, 3), point(0, 0, -1)));
    EXPECT_EQ(face, -1);
    face = 5;
    EXPECT_FALSE(intersectWithRay(m.get(), nullptr, hit, face, point(0.5f, 0.5f, 3), point(0, 0, -1)));
    EXPECT_EQ(face, -1);
    m->faces.resize(2);
    EXPECT_TRUE(intersectWithRay(m.get(), tree.get(), hit, face, point(0.7f, 0.2f, 3), point(0, 0, -1)));
    EXPECT_EQ(face, 0);
    m->faces.clear();
    EXPECT_FALSE(intersectWithRay(m.get(), tree.get(), hit, face, point(0.7f, 0.2f, 3), point(0, 0, -1)));
}

TEST(NearestFaceAlongRay, BuildMeshOctreeUsesTheBoundingSphere)
{
    std::unique_ptr<Mesh> m(testmesh::sphere(3.0f, 16, 8));
    for (point& v : m->vertices) v = v + point(10, -2, 5);
    std::unique_ptr<Octree> tree(buildMeshOctree(m.get()));
    ASSERT_TRUE(m->bsphere.valid);
    EXPECT_EQ(tree->mesh, m.get());
    EXPECT_EQ(tree->boxCenter, m->bsphere.center);
    EXPECT_EQ(tree->halfSize, m->bsphere.r);
    EXPECT_EQ(tree->minSize, m->bsphere.r / 30.0f);
    EXPECT_FALSE(tree->isLeaf());  // built

    std::unique_ptr<Mesh> empty(new Mesh);
    std::unique_ptr<Octree> none(buildMeshOctree(empty.get()));
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->isLeaf());
    EXPECT_EQ(none->getNumberOfFaces(), 0);
    point hit;
    int face = 3;
    EXPECT_FALSE(intersectWithRay(empty.get(), none.get(), hit, face, point(0, 0, 0), point(1, 0, 0)));
    EXPECT_EQ(face, -1);
    EXPECT_EQ(buildMeshOctree(nullptr), nullptr);
}
