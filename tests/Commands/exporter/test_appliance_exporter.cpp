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
#include "AppMeshFiles.h"
#include "MeshComponents.h"
#include "ModelBase.h"
#include "Object3D.h"
#include "PrintableSolid.h"
#include "SceneTestKit.h"
#include "TestMeshes.h"
#include "cleaner.h"
#include "subdiv.h"
#include "SyntheticArch.h"
#include "TadGeometry.h"
#include "exporter/workerexporter.h"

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
    // Under the crown top (y = -8), its rim 1 mm off the tooth.
    scene->setObject(cup(point(0, -9, 20)), "cut_11");
    workerBracketTray(&w);
    EXPECT_EQ(w.workingArch, nullptr);
    EXPECT_TRUE(w.workingArchPath.isEmpty());
    ASSERT_NE(w.opposingArchMesh, nullptr);
    EXPECT_EQ(w.opposingArchPath, "x/tray_upper.stl");
    EXPECT_TRUE(closed(w.opposingArchMesh));
    w.opposingArchMesh->need_bbox(true);
    EXPECT_NEAR(w.opposingArchMesh->bbox.min[1], -11.5f, 0.05f);  // the cup's bottom
    EXPECT_TRUE(w.problems.isEmpty()) << w.problems.join('\n').toStdString();
    delete w.opposingArchMesh;
    w.opposingArchMesh = nullptr;

    // A seat that stays apart from the arch would leave its bracket unbonded:
    // the tray is not made, and the reason names the tooth.
    scene->setObject(box(point(0, -30, 20), point(2, 2, 2)), "cut_12");
    workerBracketTray(&w);
    EXPECT_EQ(w.opposingArchMesh, nullptr);
    ASSERT_EQ(w.problems.size(), 1);
    EXPECT_EQ(w.problems[0].toStdString(), "tray_upper.stl was not written: the seats of the brackets on 1.2 could "
                                           "not be joined to the arch model.");
}

// The upper arch with an S-fold a little inside its outer rim over part of its
// length, as a scan's edge curls: rows after the rim run inward and beyond it,
// towards the base, then back out past it, so the base's wall raised from the
// border crosses them.
Mesh* upperArchWithACurledRim()
{
    const int along = 80, across = 24;
    Mesh* m = testmesh::syntheticArch(along, across);
    // (outward of the rim, height) of the rows after the rim.
    const float fold[6][2] = {{-0.4f, -0.3f}, {-0.7f, -0.6f}, {-0.8f, -0.9f},
                              {-0.7f, -1.1f}, {0.7f, -0.9f},  {0.6f, 0.5f}};
    for (int i = 25; i <= 55; ++i) {
        const double s = M_PI * i / along;
        const double w = std::pow(std::sin(M_PI * (i - 25) / 30.0), 2.0);
        double nx = 20.0 * std::cos(s), ny = 25.0 * std::sin(s);
        const double nl = std::hypot(nx, ny);
        const point n(float(nx / nl), float(ny / nl), 0.0f);
        const point rim = m->vertices[size_t(i * (across + 1))];
        for (int j = 1; j <= 6; ++j) {
            point& v = m->vertices[size_t(i * (across + 1) + j)];
            const point target = rim + fold[j - 1][0] * n + point(0, 0, fold[j - 1][1]);
            v = v + float(w) * (target - v);
        }
    }
    for (point& v : m->vertices) v = point(v[0], -v[2], v[1]);
    return m;
}

// The upper arch of the synthetic arch with its faces turned inward, as some
// scans come.
Mesh* upperArchTurnedInward()
{
    Mesh* m = upperArch();
    for (auto& f : m->faces) std::swap(f[1], f[2]);
    return m;
}

// The based arch as the tray is begun: the base on the cleaned scan.
meshkernel::SolidVerdict basedArchVerdict(Mesh* arch)
{
    std::unique_ptr<Mesh> based(meshkernel::cleanModelAndAddBase(arch, false, point(0, 1, 0), point()));
    meshkernel::cleanAllSingularVertices(based.get());
    meshkernel::keepLargerCluster(based.get());
    meshkernel::closeHoles(based.get(), true, true, 20);
    return meshkernel::judgeSolid(based.get());
}

// Trays written as the bracket step writes them, each required to come out a
// sound solid holding its relief: a scan whose border curls (the base cuts it
// back behind the fold), and a scan turned inward, whose based arch is a solid
// turned inside out until it is mended (with the based arch left inside out
// the union keeps no relief); the mend is told with the tray's file.
TEST(BracketTray, EveryTrayIsASoundSolidHoldingItsRelief)
{
    const struct {
        const char* name;
        Mesh* (*arch)();
        bool basedArchSound;
        const char* mended;
    } cases[] = {
        {"curled rim", upperArchWithACurledRim, true, nullptr},
        {"turned inward", upperArchTurnedInward, false, "tray_upper.stl: faces turned outward"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is what it says.
        const meshkernel::SolidVerdict based = basedArchVerdict(c.arch());
        EXPECT_EQ(based.sound(), c.basedArchSound);
        if (!c.basedArchSound) EXPECT_TRUE(based.closed && !based.outward);
        auto scene = scenetest::makeScene();
        WorkerExporter w;
        w.scene = scene.get();
        w.outputPath = "x/tray.stl";
        scene->setObject(c.arch(), "upperArch");
        scene->setObject(cup(point(0, -9, 20)), "cut_11");
        checkExportedSolids(workerBracketTray(&w));
        EXPECT_TRUE(w.problems.isEmpty()) << w.problems.join('\n').toStdString();
        ASSERT_NE(w.opposingArchMesh, nullptr);
        std::unique_ptr<Mesh> tray(w.opposingArchMesh);
        const meshkernel::SolidVerdict v = meshkernel::judgeSolid(tray.get());
        EXPECT_TRUE(v.sound()) << v.selfIntersections << " crossing pairs, " << v.borderEdges << " open edges";
        EXPECT_EQ(v.pieces, 1);
        tray->need_bbox(true);
        EXPECT_NEAR(tray->bbox.min[1], -11.5f, 0.05f);  // the cup's bottom: the relief is there
        EXPECT_EQ(w.mended, c.mended ? QStringList{QString::fromLatin1(c.mended)} : QStringList());
    }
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

// A vertex split in two at one place, its fan closed by two faces of no area
// between the halves: sound as indices, but a file keeps only the places, and
// read back those two faces collapse onto their edges.
TEST(ApplianceExporter, SealedStructuresKeepNoFaceThatCollapsesInTheFile)
{
    std::unique_ptr<Mesh> m(testmesh::sphere(5.0f, 24, 12));
    m->need_neighbors(true);
    m->need_adjacentfaces(true);
    // The vertex on the equator and its fan in order around it.
    const int v = 12 * 6;
    std::vector<int> fan;
    {
        std::vector<int> faces = m->adjacentfaces[size_t(v)];
        int f = faces.front();
        for (size_t n = 0; n < faces.size(); ++n) {
            fan.push_back(f);
            const auto& F = m->faces[size_t(f)];
            const int k = F[0] == v ? 0 : F[1] == v ? 1 : 2;
            const int next = F[(k + 2) % 3];  // the corner before v: the face beyond shares (next, v)
            for (int g : faces)
                if (g != f) {
                    const auto& G = m->faces[size_t(g)];
                    const int j = G[0] == v ? 0 : G[1] == v ? 1 : 2;
                    if (G[(j + 1) % 3] == next) {
                        f = g;
                        break;
                    }
                }
        }
    }
    ASSERT_GE(fan.size(), 4u);
    const int twin = int(m->vertices.size());
    m->vertices.push_back(m->vertices[size_t(v)]);
    const size_t half = fan.size() / 2;
    for (size_t n = half; n < fan.size(); ++n)
        for (int k = 0; k < 3; ++k)
            if (m->faces[size_t(fan[n])][k] == v) m->faces[size_t(fan[n])][k] = twin;
    // The corners where the halves meet: shared by a face of each half.
    const auto cornerAfter = [&](int f, int centre) {
        const auto& F = m->faces[size_t(f)];
        const int k = F[0] == centre ? 0 : F[1] == centre ? 1 : 2;
        return std::pair<int, int>(F[(k + 1) % 3], F[(k + 2) % 3]);
    };
    const int a = cornerAfter(fan[half - 1], v).second, b = cornerAfter(fan.back(), twin).second;
    m->faces.emplace_back(v, a, twin);
    m->faces.emplace_back(twin, b, v);
    m->clear_edges();
    m->neighbors.clear();
    m->adjacentfaces.clear();
    ASSERT_TRUE(closed(m.get())) << "the fixture is closed as indices";

    sealMesh(m.get());
    // No face keeps two corners at one place, and what is left is closed.
    int collapsing = 0;
    for (const auto& f : m->faces)
        if (m->vertices[size_t(f[0])] == m->vertices[size_t(f[1])] ||
            m->vertices[size_t(f[1])] == m->vertices[size_t(f[2])] ||
            m->vertices[size_t(f[0])] == m->vertices[size_t(f[2])])
            ++collapsing;
    EXPECT_EQ(collapsing, 0);
    EXPECT_TRUE(closed(m.get()));
}

// A part that does not join the appliance (the largest piece that holds a
// band) leaves the structure in pieces: it is not written, and the problem
// names its file and each loose part as the design calls it, also when the
// loose part is the largest piece.
TEST(ApplianceExporter, ALoosePartIsNamedAndNotWritten)
{
    struct Case {
        const char* what;
        float barFrom;  // where the support bar starts along x (the band ends at 2.2)
        bool label;     // a frame label away from the bar
        bool barLine;   // the bar's line in the scene
        bool tube;      // a tube seat cut into the framework (which keeps the largest piece)
        const char* told;
    } cases[] = {
        {"a bar that starts off the band", 6.0f, false, true, false,
         "support bar 2 does not join the rest of the appliance. "},
        {"a label off the bar", 1.5f, true, true, false, "the frame label does not join the rest of the appliance. "},
        {"both", 6.0f, true, true, false, "support bar 2 and the frame label do not join the rest of the appliance. "},
        {"a piece of nothing designed", 6.0f, false, false, false,
         "a piece that belongs to no part of the design (shown in red on the view) does not join"},
        {"a loose bar and a tube seat", 6.0f, false, true, true,
         "support bar 2 does not join the rest of the appliance. "},
        {"a bar that starts in the band", 1.5f, false, true, false, nullptr},
        {"a bar that starts in the band and a tube seat", 1.5f, false, true, true, nullptr},
    };
    for (const Case& c : cases) {
        auto scene = scenetest::makeScene();
        WorkerExporter w;
        w.scene = scene.get();
        w.scheme = 19;
        w.outputPath = "case.stl";
        scene->setObject(box(point(0, 0, 0), point(4, 4, 4)), "band_0");
        w.framework = scene->setObject(box(point(0, 0, 0), point(4.4f, 4.4f, 4.4f)), "frameWork");
        // The bar has more faces than the framework.
        Mesh* bar = box(point((c.barFrom + 20.0f) / 2, 0, 0), point(20.0f - c.barFrom, 1.5f, 1.5f));
        meshkernel::subdiv(bar, 0);
        w.supports = scene->setObject(bar, "supports");
        if (c.barLine) {
            std::vector<point> line;
            for (float x = c.barFrom; x <= 20.0f; x += 0.5f) line.emplace_back(x, 0.0f, 0.0f);
            scene->setCurve(line, QColor(Qt::green), "bar_1", false);
        }
        if (c.label) scene->setObject(box(point(10, 5, 0), point(3, 1, 1)), "label_AB");
        if (c.tube) {
            w.tubes = true;
            scene->setObject(box(point(0, 2.2f, 0), point(2, 2, 2)), "tube_left");
        }
        exporter(&w);
        if (!c.told) {
            EXPECT_NE(w.structure, nullptr) << c.what;
            EXPECT_TRUE(w.problems.isEmpty()) << c.what << ": " << w.problems.join('\n').toStdString();
            delete w.structure;
            continue;
        }
        EXPECT_EQ(w.structure, nullptr) << c.what;
        ASSERT_EQ(w.problems.size(), 1) << c.what << ": " << w.problems.join('\n').toStdString();
        EXPECT_TRUE(w.problems[0].startsWith(QStringLiteral("case.stl was not written: ") + c.told))
            << c.what << ": " << w.problems[0].toStdString();
    }
}

// The appliances borne by TADs: the framework schemes are one piece too (laid
// out compactly, two halves and nothing more), a ring apart from the rest is
// named by its TAD, a small piece on a bar's line as a fragment of that bar,
// and a piece that holds nothing designed is handed back for the view instead
// of being counted; where the rings hold the appliance, loose bands are what
// is named.
TEST(ApplianceExporter, EveryPieceOfATadBorneStructureJoinsOrIsNamed)
{
    struct Case {
        const char* what;
        int scheme;
        bool compacted;
        point ringAt;        // the custom ring of the TAD "Anterior right"; at x = 0 the body holds it
        bool fragment;       // a small piece on support bar 1's line, 1 mm off the body
        int nothing;         // pieces far from every part
        bool bands;          // two bands apart from the body
        const char* told;    // what the refusal names first; null: written in one piece
    } cases[] = {
        {"a ring in the body", 31, false, point(0, 0, 0), false, 0, false, nullptr},
        {"a ring 0.6 mm off the body", 31, false, point(7.6f, 0, 0), false, 0, false,
         "the ring of the TAD \"Anterior right\" does not join"},
        {"a ring off a compacted framework's halves", 31, true, point(0, 0, 14.0f), false, 0, false,
         "the ring of the TAD \"Anterior right\" does not join"},
        {"a fragment of a bar", 31, false, point(0, 0, 0), true, 0, false, "a fragment of support bar 1 does not"},
        {"a piece of nothing", 31, false, point(0, 0, 0), false, 1, false,
         "a piece that belongs to no part of the design (shown in red on the view) does not join"},
        {"two pieces of nothing", 31, false, point(0, 0, 0), false, 2, false,
         "2 pieces that belong to no part of the design (shown in red on the view) do not join"},
        {"loose bands on a TAD-borne expander", 34, false, point(0, 0, 0), false, 0, true,
         "band 1 and band 2 do not join"},
    };
    for (const Case& c : cases) {
        auto scene = scenetest::makeScene();
        WorkerExporter w;
        w.scene = scene.get();
        w.scheme = c.scheme;
        w.compacted = c.compacted;
        w.outputPath = "case.stl";
        // The body with a band: one box, or two halves for the compact layout,
        // each with its band.
        Mesh* frame = box(point(0, 0, 0), point(10, 3, 3));
        meshkernel::subdiv(frame, 0);
        if (c.compacted) {
            Mesh* other = box(point(0, 0, 30), point(10, 3, 3));
            meshkernel::subdiv(other, 0);
            meshkernel::catMeshes(frame, other, true);
            scene->setObject(box(point(3, 0, 30), point(2, 2, 2)), "band_1");
        }
        if (!c.bands) scene->setObject(box(point(-3, 0, 0), point(2, 2, 2)), "band_0");
        Mesh* ring = meshkernel::makeRing(2.0f, 1.1f, 1.0f);
        meshkernel::trans(ring, c.ringAt);
        scene->setObject(new Mesh(ring, false, false), "custom_ring_0");
        if (meshkernel::len(c.ringAt) > 0.0f)
            meshkernel::catMeshes(frame, ring, true);
        else
            delete ring;
        std::vector<point> bar;
        for (float x = -4.0f; x <= 20.0f; x += 0.5f) bar.emplace_back(x, 0.0f, 0.0f);
        scene->setCurve(bar, QColor(Qt::green), "bar_0", false);
        if (c.fragment) meshkernel::catMeshes(frame, box(point(6.5f, 0, 0), point(1.0f, 1.0f, 1.0f)), true);
        for (int k = 0; k < c.nothing; ++k)
            meshkernel::catMeshes(frame, box(point(0, 20.0f + 5.0f * float(k), 0), point(1.5f, 1.5f, 1.5f)), true);
        if (c.bands)
            for (int k = 0; k < 2; ++k) {
                const point at(k == 0 ? -20.0f : 20.0f, 0, 0);
                scene->setObject(box(at, point(4, 4, 4)), QStringLiteral("band_%1").arg(k));
                meshkernel::catMeshes(frame, box(at, point(4.4f, 4.4f, 4.4f)), true);
            }
        if (c.compacted) {
            std::vector<point> across;
            for (float z = 1.5f; z <= 28.5f; z += 0.5f) across.emplace_back(0.0f, 0.0f, z);
            scene->setCurve(across, QColor(Qt::green), "bar_1", false);
        }
        w.framework = scene->setObject(frame, "frameWork");
        exporter(&w);
        if (!c.told) {
            EXPECT_NE(w.structure, nullptr) << c.what;
            EXPECT_TRUE(w.problems.isEmpty()) << c.what << ": " << w.problems.join('\n').toStdString();
            EXPECT_EQ(w.unnamedPieces, nullptr) << c.what;
            delete w.structure;
            continue;
        }
        EXPECT_EQ(w.structure, nullptr) << c.what;
        delete w.structure;
        ASSERT_EQ(w.problems.size(), 1) << c.what << ": " << w.problems.join('\n').toStdString();
        EXPECT_TRUE(w.problems[0].startsWith(QStringLiteral("case.stl was not written: ") + c.told))
            << c.what << ": " << w.problems[0].toStdString();
        // Only the pieces of nothing come back to be shown, where they lie.
        ASSERT_EQ(w.unnamedPieces != nullptr, c.nothing > 0) << c.what;
        if (c.nothing > 0) {
            w.unnamedPieces->need_bbox(true);
            EXPECT_NEAR((w.unnamedPieces->bbox.min[1] + w.unnamedPieces->bbox.max[1]) / 2,
                        20.0f + 2.5f * float(c.nothing - 1), 0.1f)
                << c.what;
        }
    }
}

// Results that cross themselves are mended, or left unwritten with the reason;
// never kept as they are.
TEST(ApplianceExporter, ResultsThatCrossThemselvesAreMendedOrRefused)
{
    WorkerExporter w;
    w.scheme = 10;
    w.workingArch = box(point(0, 0, 0), point(6, 6, 6));
    meshkernel::catMeshes(w.workingArch, box(point(3, 1, 0.5f), point(6, 6, 6)), true);
    w.workingArchPath = "case_upper.stl";
    ASSERT_GT(meshkernel::judgeSolid(w.workingArch).selfIntersections, 0);
    const int crossingFaces = meshkernel::judgeSolid(w.workingArch).crossingFaces;
    checkExportedSolids(&w);
    if (w.workingArch) {
        EXPECT_TRUE(meshkernel::judgeSolid(w.workingArch).sound());
        EXPECT_TRUE(w.problems.isEmpty());
        // Told, with the file.
        EXPECT_EQ(w.mended, QStringList{QStringLiteral("case_upper.stl: %1 crossing faces mended").arg(crossingFaces)});
    } else {
        ASSERT_EQ(w.problems.size(), 1);
        EXPECT_TRUE(w.problems[0].startsWith("case_upper.stl was not written: ")) << w.problems[0].toStdString();
        EXPECT_TRUE(w.mended.isEmpty());
    }
    delete w.workingArch;

    // A result mended of what keeps it from being a solid is told, a sound one is not.
    WorkerExporter open;
    open.scheme = 10;
    open.structure = testmesh::cube();
    open.structure->faces.pop_back();
    open.structurePath = "x/case.stl";
    open.workingArch = box(point(0, 0, 0), point(6, 6, 6));
    open.workingArchPath = "x/case_upper.stl";
    checkExportedSolids(&open);
    EXPECT_TRUE(open.problems.isEmpty()) << open.problems.join('\n').toStdString();
    EXPECT_EQ(open.mended, QStringList{QStringLiteral("case.stl: 3 open edges closed")});
    delete open.structure;
    delete open.workingArch;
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
