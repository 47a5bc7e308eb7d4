// The table conventions: the shared builder with its reflection, the fixed
// turns, and the compiled-in tables themselves (every closed one a solid, every
// open one an edge-manifold surface).
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QRegularExpression>
#include <cmath>
#include <cstring>

#include "PartChecks.h"
#include "PartTables.h"
#include "QuarnelConstructor.h"

using namespace partchecks;
using meshkernel::xform;

namespace {

// A tetrahedron wound outward, one vertex at z = 0 and one at z = -0.0.
const float kTetraVertices[] = {0.25f, 0.5f, 0.0f, 1.5f, 0.0f, -0.0f, 0.0f, 1.5f, 0.0f, 0.0f, 0.0f, 1.0f};
// The base triangle 0, 2, 1 has its normal along -z, away from the apex at z = 1. Every face keeps
// this outward order, so a reflection in z that left the indices alone would turn the solid inside
// out.
const int kTetraFaces[] = {0, 2, 1, 0, 1, 3, 1, 2, 3, 2, 0, 3};

// Compares the bytes because == takes 0.0 and -0.0 as equal and would miss a lost or added sign on
// a zero.
bool bitEqual(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST(MeshFromTables, CopiesAndMirrorsInZWithReversedWinding)
{
    MeshPtr plain(meshFromTables(kTetraVertices, 4, kTetraFaces, 4, false));
    MeshPtr mirrored(meshFromTables(kTetraVertices, 4, kTetraFaces, 4, true));
    ASSERT_EQ(plain->vertices.size(), 4u);
    ASSERT_EQ(mirrored->faces.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 3; ++k) EXPECT_TRUE(bitEqual(plain->vertices[size_t(i)][k], kTetraVertices[3 * i + k]));
        // x and y bit-identical, the sign bit of z flipped (0 becomes -0 and -0 becomes 0).
        EXPECT_TRUE(bitEqual(mirrored->vertices[size_t(i)][0], kTetraVertices[3 * i]));
        EXPECT_TRUE(bitEqual(mirrored->vertices[size_t(i)][1], kTetraVertices[3 * i + 1]));
        EXPECT_TRUE(bitEqual(mirrored->vertices[size_t(i)][2], -kTetraVertices[3 * i + 2]));
        // The three indices are read backwards, so face 0 goes from (0, 2, 1) to (1, 2, 0). That
        // undoes the inversion the reflection causes and keeps the faces looking outward.
        EXPECT_EQ(mirrored->faces[size_t(i)], meshkernel::Mesh::Face(kTetraFaces[3 * i + 2], kTetraFaces[3 * i + 1], kTetraFaces[3 * i]));
        EXPECT_EQ(plain->faces[size_t(i)], meshkernel::Mesh::Face(kTetraFaces[3 * i], kTetraFaces[3 * i + 1], kTetraFaces[3 * i + 2]));
    }
    EXPECT_TRUE(std::signbit(mirrored->vertices[0][2]));
    EXPECT_FALSE(std::signbit(mirrored->vertices[1][2]));

    // The same positive volume; the normals are the unmirrored ones with z negated.
    const double v = surfaceStats(*plain).volume;
    // The base area is 0.5625 and the height 1, so the tetrahedron encloses 0.1875.
    EXPECT_GT(v, 0.0);
    EXPECT_NEAR(surfaceStats(*mirrored).volume, v, 1e-9);
    ASSERT_EQ(mirrored->normals.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(mirrored->normals[i][0], plain->normals[i][0], 1e-6);
        EXPECT_NEAR(mirrored->normals[i][1], plain->normals[i][1], 1e-6);
        // Reflection and reversed winding together take a normal (x, y, z) to (x, y, -z). With the
        // winding left as it was, the result would be (-x, -y, z).
        EXPECT_NEAR(mirrored->normals[i][2], -plain->normals[i][2], 1e-6);
    }
    // Default reference frame.
    EXPECT_EQ(plain->getXrefX(), meshkernel::point(1, 0, 0));
    EXPECT_EQ(plain->getXrefO(), meshkernel::point(0, 0, 0));
}

TEST(MeshFromTables, EmptyOrNegativeCountsGiveAnEmptyMeshWithoutNormals)
{
    // The same count serves for vertices and faces, and the table pointers stay valid, so the
    // count alone has to produce the empty mesh.
    for (int count : {0, -3}) {
        MeshPtr m(meshFromTables(kTetraVertices, count, kTetraFaces, count, true));
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->vertices.empty());
        EXPECT_TRUE(m->faces.empty());
        EXPECT_TRUE(m->normals.empty());
    }
}

TEST(MeshFromTables, GettersReturnIndependentEqualMeshes)
{
    QuarnelConstructor library;
    MeshPtr a(library.K3282_08D()), b(library.K3282_08D());
    // The next steps write to vertex 0 and drop a face, which needs a mesh that has some.
    ASSERT_FALSE(a->vertices.empty());
    EXPECT_TRUE(sameMesh(*a, *b));
    a->vertices[0] = meshkernel::point(100, 100, 100);
    a->faces.pop_back();
    // Fetched after a was changed: if the getter handed out shared data, the moved vertex or the
    // missing face would show up in c or b.
    MeshPtr c(library.K3282_08D());
    EXPECT_TRUE(sameMesh(*b, *c));
    EXPECT_EQ(b->normals.size(), b->vertices.size());
}

TEST(FixedTurns, QuarterTurnAboutYUsesTheRoundedAngle)
{
    const xform t = partlibrary::quarterTurnY();
    // 1.5708 is larger than pi/2 by about 3.6732e-6, so the cosine is slightly negative instead of
    // zero, and the sine falls short of 1 by about 6.75e-12.
    EXPECT_DOUBLE_EQ(t(0, 0), std::cos(1.5708));
    EXPECT_NEAR(t(0, 0), -3.6732051e-6, 1e-13);
    EXPECT_NEAR(t(2, 0), 0.99999999999325, 1e-14);
    EXPECT_EQ(t(0, 3), 0.0);

    // +X goes to +Z, +Z to -X.
    const meshkernel::point x = partlibrary::quarterTurnY(meshkernel::point(1, 0, 0));
    const meshkernel::point z = partlibrary::quarterTurnY(meshkernel::point(0, 0, 1));
    EXPECT_NEAR(x[2], 1.0f, 1e-6);
    EXPECT_NEAR(z[0], -1.0f, 1e-6);

    // A turned part is the unturned one turned, normals and frame included.
    QuarnelConstructor library;
    MeshPtr flat(library.K5726_06D(false)), turned(library.K5726_06D(true));
    ASSERT_EQ(flat->vertices.size(), turned->vertices.size());
    for (size_t i = 0; i < flat->vertices.size(); ++i) {
        const meshkernel::point expected = partlibrary::quarterTurnY(flat->vertices[i]);
        for (int k = 0; k < 3; ++k) ASSERT_NEAR(turned->vertices[i][k], expected[k], 1e-5);
        const meshkernel::point n = partlibrary::quarterTurnY(flat->normals[i]);
        for (int k = 0; k < 3; ++k) ASSERT_NEAR(turned->normals[i][k], n[k], 1e-5);
    }
    // The frame's x axis becomes the first column of the turn, (cos, 0, sin). The tolerance of
    // 1e-9 is far below 3.67e-6, so an exact quarter turn would fail here.
    EXPECT_NEAR(turned->getXrefX()[0], -3.6732051e-6, 1e-9);
    EXPECT_NEAR(turned->getXrefX()[2], 1.0f, 1e-7);
    const Extents e = extents(*turned);
    // The z range is the flat part's x range, 12.5 long, and the x range is its z range negated.
    EXPECT_NEAR(e.lo[2], -6.863f, 1e-3);
    EXPECT_NEAR(e.hi[2], 5.637f, 1e-3);
    EXPECT_NEAR(e.lo[0], -5.5f, 1e-3);
    EXPECT_NEAR(e.hi[0], 5.5f, 1e-3);
}

TEST(FixedTurns, QuarterTurnAboutZIsExactlyHalfPiAndKeepsTheFrame)
{
    const xform t = partlibrary::quarterTurnZ();
    // The cosine of the double nearest to pi/2 is about 6.1e-17, not zero, hence a tolerance here
    // and exact values for the sines.
    EXPECT_NEAR(t(0, 0), 6.123234e-17, 1e-22);
    EXPECT_EQ(t(1, 0), 1.0);
    EXPECT_EQ(t(0, 1), -1.0);
    MeshPtr m(meshFromTables(kTetraVertices, 4, kTetraFaces, 4, false));
    partlibrary::applyQuarterTurnZ(m.get());
    for (int i = 0; i < 4; ++i) {
        // The turn takes (x, y) to (-y, x): vertex 0 goes from (0.25, 0.5) to (-0.5, 0.25).
        EXPECT_NEAR(m->vertices[size_t(i)][0], -kTetraVertices[3 * i + 1], 1e-7);
        EXPECT_NEAR(m->vertices[size_t(i)][1], kTetraVertices[3 * i], 1e-7);
    }
    // Unlike the turn about y, this one moves the vertices and leaves the reference frame at its
    // default.
    EXPECT_EQ(m->getXrefX(), meshkernel::point(1, 0, 0));
}

// Every table compiled into the program: face indices within their vertex
// table, no face naming a vertex twice; closed parts closed, edge-manifold
// and of positive volume; open parts edge-manifold with a border. Marker
// vertices (used by no face) only where the parts carry them.
TEST(CompiledTables, EveryTableKeepsItsSurfaceProperties)
{
    // Matched against the whole table name, without directory prefix or extension. A table not
    // matched here is held to the closed rules, so a new open one has to be added.
    const QRegularExpression open(
        "^(tray/.*/(base|cut)_.*|(step|roth)/(base|cut)_.*|distalizer/(hook_k.|pad_.*|connection_open)|teeth/.*|"
        "tads/(ScrewHead|ScanBody.*|Ring|RingTolerant)|facemask/(front_support|front_shape|chin_support|chin_shape|"
        "chin_holer))$");
    // Exact numbers of vertices that no face uses; a table not listed must have none.
    const std::map<QString, int> markers = {{"distalizer/hook_k0", 41}, {"distalizer/hook_k1", 44},
                                            {"distalizer/hook_k2", 8},  {"distalizer/molar_r6604", 4},
                                            {"distalizer/molar_s6604", 4}};
    int tables = 0, closedTables = 0;
    QDirIterator it(":/partlibrary", QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.endsWith(".vtx")) continue;
        // Cuts off the prefix and the four characters of ".vtx":
        // ":/partlibrary/melvo/template.vtx" becomes "melvo/template".
        const QString name = path.mid(QString(":/partlibrary/").size()).chopped(4);
        QByteArray faces = name.toLatin1();
        // These two vertex tables share one face table, so its indices must fit both.
        if (name == "expander/K5541_6D_supp" || name == "expander/K5541_9D_supp") faces = "expander/K5541_supp";
        SCOPED_TRACE(name.toStdString());
        const QByteArrayView v = partlibrary::tableResource((name.toLatin1() + ".vtx").constData());
        const QByteArrayView f = partlibrary::tableResource((faces + ".tri").constData());
        // A vertex is three 4-byte floats and a face three 4-byte indices, so a remainder means a
        // truncated table, which the divisions below would silently round down.
        ASSERT_EQ(v.size() % 12, 0);
        ASSERT_EQ(f.size() % 12, 0);
        MeshPtr m(partlibrary::meshFromRawTables(v.data(), int(v.size() / 12), f.data(), int(f.size() / 12),
                                                 partlibrary::Reflection::None, false));
        ASSERT_FALSE(m->vertices.empty());
        ASSERT_FALSE(m->faces.empty());
        const SurfaceStats s = surfaceStats(*m);
        EXPECT_EQ(s.outOfRange, 0);
        EXPECT_EQ(s.degenerate, 0);
        EXPECT_EQ(s.nonManifold, 0);
        const auto marker = markers.find(name);
        EXPECT_EQ(s.unusedVertices, marker == markers.end() ? 0 : marker->second);
        if (open.match(name).hasMatch()) {
            EXPECT_GT(s.boundaryEdges, 0);
        } else {
            EXPECT_EQ(s.boundaryEdges, 0);
            EXPECT_GT(s.volume, 0.0);
            ++closedTables;
        }
        ++tables;
    }
    // Lower bounds keep the test from passing when the resource directory is empty or mostly
    // absent and the loop checks little or nothing.
    EXPECT_GT(tables, 400);
    EXPECT_GT(closedTables, 200);
}
