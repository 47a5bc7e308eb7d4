// Scene mesh object: vertex layouts, triangle and selection lists, crease splits and
// edge lists, checked on the CPU copies of the buffers.
#include <QColor>
#include <QImage>
#include <QString>
#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "Object3D.h"
#include "SceneObjects.h"
#include "TestMeshes.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

using scenetest::vertexSlot;

// Saves a side x side picture of one colour (a texture file); false when it fails.
bool savePicture(const std::string& path, int side, Qt::GlobalColor colour)
{
    QImage img(side, side, QImage::Format_RGB32);
    img.fill(colour);
    return img.save(QString::fromStdString(path));
}

std::vector<uint32_t> indices(const GpuBuffer& b)
{
    return std::vector<uint32_t>(b.as<uint32_t>(), b.as<uint32_t>() + b.count<uint32_t>());
}

point slotPosition(const Object3D& o, uint32_t i)
{
    const float* f = vertexSlot(o, int(i));
    return point(f[0], f[1], f[2]);
}

point slotNormal(const Object3D& o, uint32_t i)
{
    const float* f = vertexSlot(o, int(i));
    return point(f[3], f[4], f[5]);
}

// Two triangles folded along the edge (0,0,0)-(1,0,0) at the given dihedral angle.
Mesh* roof(double degrees)
{
    const double a = degrees * M_PI / 180.0;
    return testmesh::make({{0, 0, 0}, {1, 0, 0}, {0.5f, 1, 0}, {0.5f, float(-std::cos(a)), float(std::sin(a))}},
                          {{0, 1, 2}, {1, 0, 3}});
}

// Every drawn triangle of an object shows its face: the positions of the mesh face
// and, when faceNormals, the face's unit normal at each corner.
void expectTrianglesMatchFaces(const Object3D& o, const Mesh* m, const std::vector<uint32_t>& tri,
                               bool faceNormals)
{
    ASSERT_EQ(tri.size(), 3 * m->faces.size());
    for (size_t f = 0; f < m->faces.size(); ++f) {
        const point n = m->trinorm(int(f));
        for (int k = 0; k < 3; ++k) {
            const uint32_t s = tri[3 * f + size_t(k)];
            const point p = slotPosition(o, s);
            const point want = m->vertices[size_t(m->faces[f][k])];
            EXPECT_LT(len(p - want), 1e-6f) << "face " << f << " corner " << k;
            if (faceNormals) {
                EXPECT_LT(len(slotNormal(o, s) - n), 1e-5f) << "face " << f << " corner " << k;
            }
        }
    }
}

}  // namespace

TEST(Object3DBuffers, VertexSizes)
{
    EXPECT_EQ(Object3D::vertexSize(0), 24);
    EXPECT_EQ(Object3D::vertexSize(1), 36);
    EXPECT_EQ(Object3D::vertexSize(2), 32);
    EXPECT_EQ(Object3D::vertexSize(3), 36);
}

// Each format in both layouts: the byte size and the contents of every slot.
TEST(Object3DBuffers, FormatLayoutsInBothLayouts)
{
    testmesh::TempDir dir;
    const std::string texPath = dir.file("tex.png");
    ASSERT_TRUE(savePicture(texPath, 4, Qt::green));

    const point colours[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const meshkernel::vec2 uvs[3] = {{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}};
    struct Case {
        const char* what;
        int format;
        bool withColours, withTexture, showColours, showTexture;
        int third;  // 0 none, 1 colour, 2 white, 3 (u, v), 4 (u, v, 0), 5 zero triple
    };
    const Case cases[] = {
        {"position normal", 0, true, true, false, false, 0},
        {"colour", 1, true, false, true, false, 1},
        {"colour of a mesh without colours is white", 1, false, false, false, false, 2},
        {"texture coordinate", 2, false, true, false, true, 3},
        {"data triple, nothing shown", 3, true, true, false, false, 5},
        {"data triple carries the colour", 3, true, false, true, false, 1},
        {"data triple carries the texture coordinate", 3, true, true, true, true, 4},
    };
    for (bool shared : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (shared ? " (shared)" : " (per corner)"));
            Mesh* m = testmesh::triangle();
            if (c.withColours) m->colors.assign(colours, colours + 3);
            if (c.withTexture) {
                m->texcoords.assign(uvs, uvs + 3);
                m->textureFile = texPath;
            }
            Object3D o(m, "t", "", 1, 1, 1, shared);
            EXPECT_EQ(o.hasTexture, c.withTexture);
            o.showingColors = c.showColours;
            o.showingTexture = c.showTexture;
            o.initGeomMesh(o.mesh, true, c.format);
            ASSERT_EQ(o.vertexFormat, c.format);
            ASSERT_EQ(o.vertexCount, 3);
            const int vs = Object3D::vertexSize(c.format);
            ASSERT_EQ(o.vertexBuffer.size(), size_t(3 * vs));
            const std::vector<uint32_t> tri = indices(o.triangleBuffer);
            ASSERT_EQ(tri.size(), 3u);
            for (int k = 0; k < 3; ++k) {
                const int v = int(o.mesh->faces[0][k]);
                const float* f = vertexSlot(o, int(tri[size_t(k)]));
                for (int a = 0; a < 3; ++a) EXPECT_EQ(f[a], o.mesh->vertices[size_t(v)][a]);
                EXPECT_NEAR(f[5], 1.0f, 1e-6f);  // the triangle faces +z
                switch (c.third) {
                case 1:
                    for (int a = 0; a < 3; ++a) EXPECT_EQ(f[6 + a], colours[v][a]);
                    break;
                case 2:
                    for (int a = 0; a < 3; ++a) EXPECT_EQ(f[6 + a], 1.0f);
                    break;
                case 3:
                    EXPECT_EQ(f[6], uvs[v][0]);
                    EXPECT_EQ(f[7], uvs[v][1]);
                    break;
                case 4:
                    EXPECT_EQ(f[6], uvs[v][0]);
                    EXPECT_EQ(f[7], uvs[v][1]);
                    EXPECT_EQ(f[8], 0.0f);
                    break;
                case 5:
                    for (int a = 0; a < 3; ++a) EXPECT_EQ(f[6 + a], 0.0f);
                    break;
                default:
                    break;
                }
            }
        }
}

TEST(Object3DBuffers, FormatChoiceFollowsTheDisplayFlags)
{
    testmesh::TempDir dir;
    const std::string texPath = dir.file("tex.png");
    ASSERT_TRUE(savePicture(texPath, 2, Qt::red));
    Mesh* m = testmesh::triangle();
    m->colors.assign(3, meshkernel::Color(point(1, 0, 0)));
    m->texcoords.assign(3, meshkernel::vec2(0.5f, 0.5f));
    m->textureFile = texPath;
    Object3D o(m, "t", "", 1, 1, 1, true);
    // Colours and texture both shown: neither is drawn.
    EXPECT_TRUE(o.isShowingColors());
    EXPECT_TRUE(o.isShowingTexture());
    EXPECT_EQ(o.vertexFormat, 0);
    o.showTexture(false);
    EXPECT_EQ(o.vertexFormat, 1);
    o.showTexture(true);
    o.showColors(false, false);
    EXPECT_EQ(o.vertexFormat, 2);
}

// Per-corner layout: flat shading gives every corner its own vertex with the face
// normal; smooth shading shares the vertices with their own normals.
TEST(Object3DBuffers, PerCornerLayout)
{
    {
        Object3D o(testmesh::cube(), "flat", "", 1, 1, 1, false);
        ASSERT_TRUE(o.isFlatShaded());
        EXPECT_EQ(o.vertexCount, 36);
        ASSERT_EQ(o.gpuVertices.size(), 36u);
        size_t copies = 0;
        for (size_t v = 0; v < o.vertexCopies.size(); ++v) {
            copies += o.vertexCopies[v].size();
            for (int32_t s : o.vertexCopies[v]) EXPECT_EQ(int(o.gpuVertices[size_t(s)].index), int(v));
        }
        EXPECT_EQ(copies, 28u);
        for (int v = 0; v < 8; ++v) EXPECT_EQ(o.gpuVertices[size_t(v)].index, float(v));
        expectTrianglesMatchFaces(o, o.mesh, indices(o.triangleBuffer), true);
    }
    {
        Object3D o(testmesh::cube(), "smooth", "", 1, 1, 1, false);
        o.setFlatShaded(false);
        EXPECT_EQ(o.vertexCount, 8);
        EXPECT_TRUE(o.vertexCopies.empty());
        for (int v = 0; v < 8; ++v) EXPECT_LT(len(slotNormal(o, uint32_t(v)) - o.mesh->normals[size_t(v)]), 1e-6f);
        expectTrianglesMatchFaces(o, o.mesh, indices(o.triangleBuffer), false);
    }
}

// The selected faces go to their own list, in face order; in the per-corner layout
// they leave the triangle list.
TEST(Object3DBuffers, SelectedFacesInBothLayouts)
{
    for (bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared" : "per corner");
        Object3D o(testmesh::cube(), "c", "", 1, 1, 1, shared);
        EXPECT_EQ(o.selectedIndexCount, 0);
        o.mesh->selectionFaces.assign(12, false);
        o.mesh->selectionFaces[4] = true;
        o.mesh->selectionFaces[9] = true;
        o.updateMeshSelection(false, true);
        ASSERT_EQ(o.selectedIndexCount, 6);
        const std::vector<uint32_t> sel = indices(o.selectedTriangleBuffer);
        for (int k = 0; k < 3; ++k) {
            EXPECT_LT(len(slotPosition(o, sel[size_t(k)]) - o.mesh->vertices[size_t(o.mesh->faces[4][k])]), 1e-6f);
            EXPECT_LT(len(slotPosition(o, sel[size_t(3 + k)]) - o.mesh->vertices[size_t(o.mesh->faces[9][k])]), 1e-6f);
        }
        EXPECT_EQ(o.triangleIndexCount, shared ? 36 : 30);

        o.updateMeshSelection(true, true);
        EXPECT_EQ(o.selectedIndexCount, 0);
        EXPECT_EQ(o.triangleIndexCount, 36);
    }
}

// In point mode the selected points are the vertices of the selected faces.
TEST(Object3DBuffers, PointModeSplitsSelectedPoints)
{
    Object3D o(testmesh::cube(), "c", "", 1, 1, 1, true);
    o.mesh->selectionFaces.assign(12, false);
    o.mesh->selectionFaces[2] = true;  // (4, 5, 6)
    o.setViewModeMesh(false);
    EXPECT_EQ(indices(o.triangleBuffer), (std::vector<uint32_t>{0, 1, 2, 3, 7}));
    EXPECT_EQ(indices(o.selectedTriangleBuffer), (std::vector<uint32_t>{4, 5, 6}));
    EXPECT_EQ(o.triangleIndexCount, 5);
    EXPECT_EQ(o.selectedIndexCount, 3);
}

// A selection refresh without rebuild leaves the vertex and triangle lists alone.
TEST(Object3DBuffers, SelectionRefreshWithoutRebuild)
{
    Object3D o(testmesh::cube(), "c", "", 1, 1, 1, true);
    o.updateGeomMeshByXform(meshkernel::xform::translation(3.0, 0.0, 0.0), false);  // marks the buffer
    const std::vector<uint8_t> before = o.vertexBuffer.data();
    o.mesh->selectionFaces.assign(12, false);
    o.mesh->selectionFaces[0] = true;
    o.updateMeshSelection(false, false);
    EXPECT_EQ(o.vertexBuffer.data(), before);
    EXPECT_EQ(o.triangleIndexCount, 36);
    EXPECT_EQ(o.selectedIndexCount, 3);
}

// Crease shading splits the shared layout at edges sharper than 25 degrees,
// whatever angle was asked for, and not at all while a texture is present.
TEST(Object3DBuffers, CreaseSplitOfTheSharedLayout)
{
    struct Case {
        double fold;       // dihedral angle of the roof, degrees
        float askedAngle;  // radians given to setCreaseShaded
        int vertices;
    };
    const Case cases[] = {
        {30.0, float(40.0 * M_PI / 180.0), 6},  // still split at 25 degrees
        {20.0, 0.1f, 4},                        // below 25 degrees: no split
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fold);
        Object3D o(roof(c.fold), "roof", "", 1, 1, 1, true);
        o.setCreaseShaded(true, c.askedAngle);
        EXPECT_EQ(o.vertexCount, c.vertices);
        expectTrianglesMatchFaces(o, o.mesh, indices(o.triangleBuffer), c.vertices == 6);
        // The object's mesh is not changed by the split.
        EXPECT_EQ(o.mesh->vertices.size(), 4u);
    }

    Object3D cube(testmesh::cube(), "c", "", 1, 1, 1, true);
    cube.setCreaseShaded(true, 0.4f);
    EXPECT_EQ(cube.vertexCount, 36);
    expectTrianglesMatchFaces(cube, cube.mesh, indices(cube.triangleBuffer), true);

    testmesh::TempDir dir;
    const std::string texPath = dir.file("t.png");
    ASSERT_TRUE(savePicture(texPath, 2, Qt::blue));
    Mesh* textured = roof(30.0);
    textured->texcoords.assign(4, meshkernel::vec2(0, 0));
    textured->textureFile = texPath;
    Object3D t(textured, "t", "", 1, 1, 1, true);
    t.setCreaseShaded(true, 0.4f);
    EXPECT_EQ(t.vertexCount, 4);
}

TEST(Object3DBuffers, MakeCreaseMeshKeepsColoursAndFrame)
{
    Object3D o(roof(90.0), "roof", "", 1, 1, 1, true);
    o.mesh->colors = {meshkernel::Color(point(1, 0, 0)), meshkernel::Color(point(0, 1, 0)),
                      meshkernel::Color(point(0, 0, 1)), meshkernel::Color(point(1, 1, 0))};
    o.mesh->xrefO = point(1, 2, 3);
    Mesh* c = o.makeCreaseMesh(o.mesh, 0.436332f);
    ASSERT_EQ(c->vertices.size(), 6u);
    ASSERT_EQ(c->colors.size(), 6u);
    // The second face's corners on the fold use the copies, with their colours.
    for (int k = 0; k < 2; ++k) {
        const int v = c->faces[1][k];
        EXPECT_GE(v, 4);
        EXPECT_EQ(c->vertices[size_t(v)], o.mesh->vertices[size_t(o.mesh->faces[1][k])]);
        EXPECT_EQ(c->colors[size_t(v)], o.mesh->colors[size_t(o.mesh->faces[1][k])]);
    }
    EXPECT_EQ(c->xrefO, point(1, 2, 3));
    EXPECT_TRUE(c->flags.empty());
    EXPECT_TRUE(c->across_edge.empty());
    delete c;
    EXPECT_TRUE(o.needCreaseShading(0.436332f));
    EXPECT_FALSE(o.needCreaseShading(2.0f));
}

// Edge and feature-edge lists for the edge display modes.
TEST(Object3DBuffers, EdgeLists)
{
    struct Case {
        const char* what;
        Mesh* (*mesh)();
        bool edges;
        int mode;  // 0 none, 1 bounds, 2 sharp
        float degrees;
        int edgeLines, featureLines;
    };
    const Case cases[] = {
        {"full wireframe of the grid", [] { return testmesh::grid(2); }, true, 0, 0, 16, 0},
        {"grid borders with wireframe", [] { return testmesh::grid(2); }, true, 1, 0, 8, 8},
        {"grid borders alone", [] { return testmesh::grid(2); }, false, 1, 0, 0, 8},
        {"closed cube has no border", [] { return testmesh::cube(); }, true, 1, 0, 18, 0},
        {"cube sharp edges with wireframe", [] { return testmesh::cube(); }, true, 2, 30, 6, 12},
        {"cube sharp edges alone", [] { return testmesh::cube(); }, false, 2, 30, 0, 12},
        {"grid borders count as sharp below 1 radian", [] { return testmesh::grid(2); }, false, 2, 30, 0, 8},
        {"grid borders do not count above 1 radian", [] { return testmesh::grid(2); }, false, 2, 80, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Object3D o(c.mesh(), "e", "", 1, 1, 1, true);
        if (c.edges) o.setEdgesShaded(true);
        if (c.mode == 1) o.setBoundsShaded(true);
        if (c.mode == 2) o.setSharpEdgesShaded(true, c.degrees);
        EXPECT_EQ(o.edgeIndexCount, 2 * c.edgeLines);
        EXPECT_EQ(o.featureEdgeIndexCount, 2 * c.featureLines);
        EXPECT_EQ(o.edgeBuffer.count<uint32_t>(), size_t(2 * c.edgeLines));
        EXPECT_EQ(o.featureEdgeBuffer.count<uint32_t>(), size_t(2 * c.featureLines));
        EXPECT_TRUE(o.mesh->edges.empty());
        // Every listed line joins two vertices of one face, and no line is listed twice.
        std::set<std::pair<uint32_t, uint32_t>> seen;
        for (const GpuBuffer* b : {&o.edgeBuffer, &o.featureEdgeBuffer}) {
            const std::vector<uint32_t> l = indices(*b);
            for (size_t i = 0; i + 1 < l.size(); i += 2)
                EXPECT_TRUE(seen.insert({std::min(l[i], l[i + 1]), std::max(l[i], l[i + 1])}).second);
        }
    }
}

TEST(Object3DBuffers, SharpVerticesComeFromTheFeatureEdges)
{
    Object3D o(testmesh::cube(), "c", "", 1, 1, 1, true);
    o.setSharpEdgesShaded(true, 30.0f);
    const std::vector<int32_t> sharp = o.getSharpVertices();
    ASSERT_EQ(sharp.size(), 24u);
    const std::vector<uint32_t> feature = indices(o.featureEdgeBuffer);
    for (size_t i = 0; i < sharp.size(); ++i) EXPECT_EQ(uint32_t(sharp[i]), feature[i]);
    // Each sharp edge of the cube is axis-aligned (the diagonals are flat).
    for (size_t i = 0; i < sharp.size(); i += 2) {
        const point d = o.mesh->vertices[size_t(sharp[i])] - o.mesh->vertices[size_t(sharp[i + 1])];
        EXPECT_FLOAT_EQ(len(d), 1.0f);
    }

    Object3D g(testmesh::grid(2), "g", "", 1, 1, 1, true);
    g.setBoundsShaded(true);
    EXPECT_GT(g.featureEdgeIndexCount, 0);
    EXPECT_TRUE(g.getSharpVertices().empty());
}

namespace {

// A UV sphere with its vertices pushed about, so that many edges are sharp.
Mesh* bumpySphere()
{
    Mesh* m = testmesh::sphere(1.0f, 100, 60);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> d(-0.03f, 0.03f);
    for (point& p : m->vertices) p += point(d(rng), d(rng), d(rng));
    return m;
}

// The corner split done one corner at a time, in face order: the first corner of
// a marked vertex keeps it, every later corner appends a copy. Returns the corner
// indices; copies[j] is the vertex of copy nv + j.
std::vector<uint32_t> sequentialSplit(const Mesh* m, const std::vector<int>& marked, std::vector<int>& copies)
{
    std::vector<int> state(marked);
    std::vector<uint32_t> corners;
    copies.clear();
    for (const Mesh::Face& f : m->faces)
        for (int k = 0; k < 3; ++k) {
            const int v = f[k];
            if (state[size_t(v)] == 0) {
                corners.push_back(uint32_t(v));
            } else if (state[size_t(v)] == 1) {
                corners.push_back(uint32_t(v));
                state[size_t(v)] = 2;
            } else {
                corners.push_back(uint32_t(m->vertices.size() + copies.size()));
                copies.push_back(v);
            }
        }
    return corners;
}

std::vector<int> sharpVertices(Mesh* m, float angle)
{
    Mesh copy(m, false, false);
    copy.need_across_edge();
    std::vector<int> marked(copy.vertices.size(), 0);
    for (size_t f = 0; f < copy.faces.size(); ++f)
        for (int e = 0; e < 3; ++e)
            if (copy.fastdiedral(int(f), e) > angle) {
                marked[size_t(copy.faces[f][(e + 1) % 3])] = 1;
                marked[size_t(copy.faces[f][(e + 2) % 3])] = 1;
            }
    return marked;
}

}  // namespace

// The parallel builds give what a sequential pass gives, on a mesh large enough
// to be cut into many chunks.
TEST(Object3DBuffers, ParallelBuildsMatchASequentialPass)
{
    std::mt19937 rng(3);
    // Crease split of the shared layout.
    {
        Object3D o(bumpySphere(), "s", "", 1, 1, 1, true);
        ASSERT_GT(o.mesh->faces.size(), 10000u);
        o.mesh->selectionFaces.assign(o.mesh->faces.size(), false);
        for (size_t f = 0; f < o.mesh->faces.size(); ++f) o.mesh->selectionFaces[f] = rng() % 5 == 0;
        o.setCreaseShaded(true, 0.4f);
        std::vector<int> copies;
        const std::vector<int> marked = sharpVertices(o.mesh, 0.436332f);
        const size_t nMarked = size_t(std::count(marked.begin(), marked.end(), 1));
        ASSERT_GT(nMarked, 1000u);
        ASSERT_LT(nMarked, o.mesh->vertices.size());
        const std::vector<uint32_t> corners = sequentialSplit(o.mesh, marked, copies);
        EXPECT_EQ(size_t(o.vertexCount), o.mesh->vertices.size() + copies.size());
        EXPECT_EQ(indices(o.triangleBuffer), corners);
        std::vector<uint32_t> selected;
        for (size_t f = 0; f < o.mesh->faces.size(); ++f)
            if (o.mesh->selectionFaces[f]) selected.insert(selected.end(), &corners[3 * f], &corners[3 * f] + 3);
        EXPECT_EQ(indices(o.selectedTriangleBuffer), selected);
        for (size_t j = 0; j < copies.size(); ++j)
            ASSERT_EQ(slotPosition(o, uint32_t(o.mesh->vertices.size() + j)), o.mesh->vertices[size_t(copies[j])]);
        // Every corner of a marked vertex carries its face's normal.
        for (size_t c = 0; c < corners.size(); ++c) {
            if (!marked[size_t(o.mesh->faces[c / 3][int(c % 3)])]) continue;
            ASSERT_LT(len(slotNormal(o, corners[c]) - o.mesh->trinorm(int(c / 3))), 1e-4f) << c;
        }
    }
    // Per-corner flat layout, with a selection.
    {
        Object3D o(bumpySphere(), "s", "", 1, 1, 1, false);
        o.mesh->selectionFaces.assign(o.mesh->faces.size(), false);
        for (size_t f = 0; f < o.mesh->faces.size(); ++f) o.mesh->selectionFaces[f] = rng() % 7 == 0;
        o.updateMeshSelection(false, true);
        std::vector<int> copies;
        const std::vector<uint32_t> corners =
            sequentialSplit(o.mesh, std::vector<int>(o.mesh->vertices.size(), 1), copies);
        ASSERT_EQ(o.gpuVertices.size(), o.mesh->vertices.size() + copies.size());
        for (size_t j = 0; j < copies.size(); ++j)
            ASSERT_EQ(int(o.gpuVertices[o.mesh->vertices.size() + j].index), copies[j]);
        std::vector<uint32_t> unselected, selected;
        for (size_t f = 0; f < o.mesh->faces.size(); ++f)
            (o.mesh->selectionFaces[f] ? selected : unselected)
                .insert((o.mesh->selectionFaces[f] ? selected : unselected).end(), &corners[3 * f],
                        &corners[3 * f] + 3);
        EXPECT_EQ(indices(o.triangleBuffer), unselected);
        EXPECT_EQ(indices(o.selectedTriangleBuffer), selected);
        size_t listed = 0;
        for (const auto& l : o.vertexCopies) {
            listed += l.size();
            ASSERT_TRUE(std::is_sorted(l.begin(), l.end()));
        }
        EXPECT_EQ(listed, copies.size());
    }
    // Feature edges.
    {
        Object3D o(bumpySphere(), "s", "", 1, 1, 1, true);
        Mesh copy(o.mesh, false, false);
        copy.need_edges(true);
        std::vector<uint32_t> sharp, rest;
        for (const Mesh::Edge& e : copy.edges)
            (std::fabs(e.value) >= double(float(30.0 * M_PI / 180.0)) ? sharp : rest)
                .insert((std::fabs(e.value) >= double(float(30.0 * M_PI / 180.0)) ? sharp : rest).end(),
                        {uint32_t(e.from), uint32_t(e.to)});
        ASSERT_GT(sharp.size(), 1000u);
        o.setEdgesShaded(true);
        o.setSharpEdgesShaded(true, 30.0f);
        EXPECT_EQ(indices(o.featureEdgeBuffer), sharp);
        EXPECT_EQ(indices(o.edgeBuffer), rest);
    }
}
