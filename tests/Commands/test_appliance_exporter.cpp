// The appliance exporter on a headless scene: the structure from framework and
// supports, arch file names, the preview-service file byte by byte, and results
// that are never written when they are empty.
#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

#include "EntityConstructor.h"
#include "Mesh.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "SceneTestKit.h"
#include "SyntheticArch.h"
#include "workerexporter.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

Mesh* box(const point& centre, const point& size)
{
    EntityConstructor ec;
    Mesh* m = ec.make_roundedbox(size, 0.3f, 2);
    meshkernel::trans(m, centre);
    return m;
}

// The synthetic arch turned so that its crown points along -y, as an upper arch.
Mesh* upperArch()
{
    Mesh* m = testmesh::syntheticArch(80, 12);
    for (point& v : m->vertices) v = point(v[0], -v[2], v[1]);
    return m;
}

// An open cup of radius 1.5 from y0 down to y0 - 2, its rim facing +y.
Mesh* cup(const point& rimCentre)
{
    auto* m = new Mesh;
    const int n = 16;
    for (int ring = 0; ring < 2; ++ring)
        for (int i = 0; i < n; ++i) {
            const float a = 2.0f * float(M_PI) * i / n;
            m->vertices.push_back(rimCentre + point(1.5f * std::cos(a), -2.0f * ring, 1.5f * std::sin(a)));
        }
    m->vertices.push_back(rimCentre + point(0, -2.5f, 0));
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        m->faces.emplace_back(i, j, n + j);
        m->faces.emplace_back(i, n + j, n + i);
        m->faces.emplace_back(n + i, n + j, 2 * n);
    }
    return m;
}

// Every edge is shared by exactly two faces.
bool closed(const Mesh* m)
{
    std::map<std::pair<int, int>, int> edges;
    for (const auto& f : m->faces)
        for (int k = 0; k < 3; ++k) ++edges[std::minmax(f[k], f[(k + 1) % 3])];
    for (const auto& [e, n] : edges)
        if (n != 2) return false;
    return !edges.empty();
}

}  // namespace

TEST(BracketTray, ReliefsJoinTheBasedArchOfEachPresentJaw)
{
    auto scene = scenetest::makeScene();
    WorkerExporter w;
    w.scene = scene.get();
    w.outputPath = "x/tray.stl";
    scene->setObject(upperArch(), "upperArch");
    // Under the crown top (y = -8), its rim 1 mm off the tooth; a closed relief
    // has no border to extend and is left out.
    scene->setObject(cup(point(0, -9, 20)), "cut_11");
    scene->setObject(box(point(0, -30, 20), point(2, 2, 2)), "cut_12");
    workerBracketTray(&w);
    EXPECT_EQ(w.workingArch, nullptr);
    EXPECT_TRUE(w.workingArchPath.isEmpty());
    ASSERT_NE(w.opposingArchMesh, nullptr);
    EXPECT_EQ(w.opposingArchPath, "x/tray_upper.stl");
    EXPECT_TRUE(closed(w.opposingArchMesh));
    w.opposingArchMesh->need_bbox(true);
    EXPECT_NEAR(w.opposingArchMesh->bbox.min[1], -11.5f, 0.05f);  // the cup's bottom, not the closed box
    delete w.opposingArchMesh;
}

TEST(ApplianceExporter, ArchPathsTakeTheSuffixBeforeTheExtension)
{
    EXPECT_EQ(archSuffixPath("x/case.ply", true), "x/case_upper.ply");
    EXPECT_EQ(archSuffixPath("x/case.stl", false), "x/case_lower.stl");
}

TEST(ApplianceExporter, StructureIsTheFrameworkJoinedWithItsSupports)
{
    auto scene = scenetest::makeScene();
    WorkerExporter w;
    w.scene = scene.get();
    w.scheme = 10;
    w.outputPath = "case.stl";
    w.framework = scene->setObject(box(point(0, 0, 0), point(10, 4, 4)), "frameWork");
    exporter(&w);
    ASSERT_NE(w.structure, nullptr);
    EXPECT_EQ(w.structurePath, "case.stl");
    const size_t alone = w.structure->faces.size();
    EXPECT_EQ(w.workingArch, nullptr);
    EXPECT_EQ(w.opposingArchMesh, nullptr);
    delete w.structure;
    w.structure = nullptr;

    w.supports = scene->setObject(box(point(6, 0, 0), point(6, 2, 2)), "supports");
    exporter(&w);
    ASSERT_NE(w.structure, nullptr);
    EXPECT_TRUE(w.problems.isEmpty());
    // One joined solid reaching past the framework's end.
    w.structure->need_bbox(true);
    EXPECT_NEAR(w.structure->bbox.max[0], 9.0f, 0.05f);
    EXPECT_NE(w.structure->faces.size(), alone);
    delete w.structure;
}

TEST(ApplianceExporter, EmptyResultsAreNotWritten)
{
    QTemporaryDir dir;
    WorkerExporter w;
    w.structure = new Mesh;
    w.structurePath = dir.filePath("s.stl");
    EXPECT_FALSE(writeExporterResults(&w));
    EXPECT_FALSE(QFile::exists(w.structurePath));
    EXPECT_EQ(w.problems.size(), 1);
    delete w.structure;
    w.structure = box(point(0, 0, 0), point(2, 2, 2));
    w.problems.clear();
    EXPECT_TRUE(writeExporterResults(&w));
    EXPECT_TRUE(QFile::exists(w.structurePath));
    delete w.structure;
}

TEST(PreviewServiceFile, FieldsInOrderWithTheUpperArchFirst)
{
    auto scene = scenetest::makeScene();
    QTemporaryDir dir;
    WorkerExporter w;
    w.scene = scene.get();
    w.outputPath = dir.filePath("case.vsx");
    w.patientName = "";  // empty, not null
    w.colour = "blue";
    w.framework = scene->setObject(box(point(0, 0, 0), point(2, 2, 2)), "frameWork");
    std::unique_ptr<Mesh> lower(box(point(0, -5, 0), point(1, 1, 1)));
    std::unique_ptr<Mesh> upper(box(point(0, 5, 0), point(3, 3, 3)));
    w.upperWorkingArch = false;
    w.workingArch = lower.get();
    w.opposingArchMesh = upper.get();
    workervsx(&w);
    QFile f(w.outputPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QDataStream in(&f);
    in.setVersion(QDataStream::Qt_5_6);
    qint32 magic = 0, version = 0;
    in >> magic >> version;
    EXPECT_EQ(quint32(magic), 0xC0C0DADAu);
    EXPECT_EQ(version, 4);
    quint32 len = 0;
    in >> len;
    EXPECT_EQ(len, 0u);  // empty patient name
    in >> len;
    EXPECT_EQ(len, 0xFFFFFFFFu);  // null case id
    QString colour;
    in >> colour;
    EXPECT_EQ(colour, "blue");
    bool present = false;
    in >> present;
    ASSERT_TRUE(present);
    auto skipMesh = [&](size_t& vertices) {
        qint32 n = 0;
        in >> n;
        vertices = size_t(n);
        double d;
        for (qint32 i = 0; i < 3 * n; ++i) in >> d;
        in >> n;
        qint32 k;
        for (qint32 i = 0; i < 3 * n; ++i) in >> k;
        in >> n;
        for (qint32 i = 0; i < n; ++i) in >> d;
        in >> n;
        for (qint32 i = 0; i < 3 * n; ++i) in >> d;
        for (int i = 0; i < 15; ++i) in >> d;
    };
    size_t nv = 0;
    skipMesh(nv);
    EXPECT_EQ(nv, w.framework->mesh->vertices.size());
    in >> present;
    EXPECT_FALSE(present);  // no supports: one byte 0 and no record
    in >> present;
    ASSERT_TRUE(present);
    skipMesh(nv);
    EXPECT_EQ(nv, upper->vertices.size());  // the upper arch comes first
    in >> present;
    ASSERT_TRUE(present);
    skipMesh(nv);
    EXPECT_EQ(nv, lower->vertices.size());
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(in.status(), QDataStream::Ok);
}
