// Nearest face along a ray through the mesh's octree: agreement with a scan of
// every face, ties, rays that meet nothing or only faces behind them, misuse,
// and the octree builder.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <random>
#include <set>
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
    // A coarse closed sphere (rays list many candidates) and a fine flat grid
    // (rays list few of its many faces).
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

        int comparable = 0;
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

            // The octree keeps a face only in the cubes its corners reach, so a
            // ray can cross a large face where no node lists it. Where the
            // nearest face is among the candidates of the crossed nodes the
            // answer is exact.
            std::vector<Octree*> nodes;
            tree->rayIntersect(o, d, nodes);
            std::set<int> candidates;
            for (const Octree* n : nodes) candidates.insert(n->faces.begin(), n->faces.end());
            if (ref.face >= 0 && !candidates.count(ref.face)) {
                if (hit) {
                    EXPECT_GE(scan(m, {face}, o, d).t, ref.t);
                }
                continue;
            }
            ++comparable;
            EXPECT_EQ(face, ref.face);
            EXPECT_EQ(hit, ref.face >= 0);
            if (hit) {
                const double t = scan(m, {face}, o, d).t;
                for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(hitPoint[k], float(double(o[k]) + t * double(d[k])));
            } else {
                EXPECT_EQ(hitPoint, point(99, 99, 99));
            }
        }
        EXPECT_GT(comparable, int(rays.size()) * 9 / 10);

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
