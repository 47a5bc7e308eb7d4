// Exports of the finished appliance. The exporter on a headless scene: the
// compact two-half layout, tube seats, the tag plate (also on a two-point bar),
// analog holes with their compensation, screw posts and the based arch models,
// every solid closed and edge-manifold as CGAL sees it. The framework step's
// export in a real main window: the files and their names, the open-arch
// question, the preview-service file, failures shown, and the window held busy
// while the scene is read.

#include <QCheckBox>
#include <QDataStream>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <memory>

#include "AppMeshFiles.h"
#include "DesignSceneKit.h"
#include "EntityConstructor.h"
#include "HandleSceneTest.h"
#include "MainWindowTestKit.h"
#include "Mesh.h"
#include "MeshComponents.h"
#include "MeshTransforms.h"
#include "SDF/sdf_entities.h"
#include "SDF/sdf_render.h"
#include "Object3D.h"
#include "SceneTestKit.h"
#include "SolidCheck.h"
#include "casedialogs.h"
#include "cleaner.h"
#include "steps/cmdmakeorthoframe/cmdmakeorthoframe.h"
#include "ui_mainwindow.h"
#include "wizard.h"
#include "exporter/workerexporter.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

double volume(const Mesh* m)
{
    double v = 0;
    for (const auto& f : m->faces)
        v += meshkernel::dot(m->vertices[size_t(f[0])],
                             meshkernel::cross(m->vertices[size_t(f[1])], m->vertices[size_t(f[2])])) /
             6.0;
    return v;
}

Mesh* box(const point& centre, const point& size)
{
    EntityConstructor ec;
    Mesh* m = ec.make_roundedbox(size, 0.3f, 2);
    meshkernel::trans(m, centre);
    return m;
}

// A headless scene and an exporter record on it.
struct Export {
    std::unique_ptr<CustomOpenGLScene> scene = scenetest::makeScene();
    WorkerExporter w;
    Export(int scheme)
    {
        w.scene = scene.get();
        w.scheme = scheme;
        w.outputPath = QStringLiteral("/tmp/never/model.stl");
        w.barRadius = 0.6f;
    }
    ~Export()
    {
        delete w.structure;
        delete w.workingArch;
        delete w.opposingArchMesh;
    }
    Object3D* add(Mesh* m, const QString& name) { return scene->setObject(m, name); }
};

// The compacted structure the export made: one closed, edge-manifold piece.
void expectOneClosedPiece(const Export& e)
{
    ASSERT_NE(e.w.structure, nullptr) << e.w.problems.join('\n').toStdString();
    ASSERT_TRUE(solidcheck::isClosedManifold(e.w.structure)) << e.w.problems.join('\n').toStdString();
    std::vector<int> comps, sizes;
    meshkernel::find_comps(e.w.structure, comps, sizes, false);
    EXPECT_EQ(sizes.size(), 1u) << "one piece";
}

// Exports the lower framework compacted: one closed piece, nothing said against
// it, holding more than the halves (the new bar joins them).
void expectLowerCompactedInOnePiece(Export& e)
{
    e.w.compacted = true;
    e.w.upperWorkingArch = false;
    exporter(&e.w);
    ASSERT_NO_FATAL_FAILURE(expectOneClosedPiece(e));
    EXPECT_TRUE(e.w.problems.isEmpty()) << e.w.problems.join('\n').toStdString();
    EXPECT_GT(volume(e.w.structure), volume(e.w.framework->mesh));
}

}  // namespace

// One side of a framework: a tube of radius 2.5 along the right side of a
// horseshoe arch, from the molars (distal) to the canine (mesial), mirrored to
// the left for side -1; `mesialTip` is the point 1 mm inside its mesial end,
// where the transverse bar "bar_1" ends.
Mesh* frameworkSide(int side, point& mesialTip)
{
    std::vector<point> path;
    for (int i = 0; i <= 20; ++i) {
        const double t = 0.15 + (1.2 - 0.15) * i / 20;
        path.emplace_back(float(side * 20.0 * std::cos(t)), 0.0f, float(-26.0 + 30.0 * std::sin(t)));
    }
    const point tangent = meshkernel::normalized(path.back() - path[path.size() - 2]);
    mesialTip = path.back() + 1.5f * tangent;
    SDF_Tube tube(path, 2.5f);
    SDF_Render render;
    return render.march_cube(tube, meshkernel::dvec3(0.4, 0.4, 0.4), 0.0);
}

// Two halves slanted like the sides of an arch, joined in the design by a bar
// between their mesial ends: laid out compactly, both lie along x with those
// ends facing each other, a new bar joins them into one closed piece, centred,
// on a smaller footprint than the arch's.
TEST(ExporterGeometry, CompactLayoutJoinsTheTwoHalvesWithABar)
{
    Export e(21);
    point tipRight, tipLeft;
    Mesh* halves = frameworkSide(1, tipRight);
    meshkernel::catMeshes(halves, frameworkSide(-1, tipLeft), true);
    halves->need_bbox(true);
    const float footprint = (halves->bbox.max[0] - halves->bbox.min[0]) * (halves->bbox.max[2] - halves->bbox.min[2]);
    e.w.framework = e.add(halves, QStringLiteral("frameWork"));
    e.scene->setCurve({tipLeft, point(0, 0, 8), tipRight}, QColor(Qt::gray), QStringLiteral("bar_1"), false);
    e.w.compacted = true;
    exporter(&e.w);
    ASSERT_NO_FATAL_FAILURE(expectOneClosedPiece(e));
    EXPECT_LT(meshkernel::len(e.w.structure->barycenter()), 1e-3f) << "centred";
    // Both halves lie along x now: long and narrow, on less room than before.
    e.w.structure->need_bbox(true);
    const point size = e.w.structure->bbox.max - e.w.structure->bbox.min;
    EXPECT_GT(size[0], 4.0f * size[2]);
    EXPECT_LT(size[0] * size[2], 0.5f * footprint);
    // Nothing of the halves is lost: the structure holds both and the bar.
    EXPECT_GT(volume(e.w.structure), volume(e.w.framework->mesh));
}

// The transverse bar's ends need not touch the halves: a support bar drawn on
// a lower arch ends a few millimetres off the bands (above them, or short of
// them). The compact layout still joins both halves into one piece; where it
// cannot, the export says why and what to change.
TEST(ExporterGeometry, CompactLayoutJoinsHalvesWhoseBarEndsOffThem)
{
    const struct {
        const char* what;
        point offset;  // of each bar end from the point inside the half's mesial end
    } cases[] = {{"3 mm above the halves", point(0, 3.0f, 0)},
                 {"3 mm below the halves", point(0, -3.0f, 0)},
                 {"2.5 mm short of each half, toward the midline", point(2.5f, 0, 0)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Export e(22);
        point tipRight, tipLeft;
        Mesh* halves = frameworkSide(1, tipRight);
        meshkernel::catMeshes(halves, frameworkSide(-1, tipLeft), true);
        e.w.framework = e.add(halves, QStringLiteral("frameWork"));
        const point toMid(-c.offset[0], c.offset[1], c.offset[2]);
        e.scene->setCurve({tipLeft + c.offset, point(0, c.offset[1], 8), tipRight + toMid}, QColor(Qt::gray),
                          QStringLiteral("bar_1"), false);
        ASSERT_NO_FATAL_FAILURE(expectLowerCompactedInOnePiece(e));
    }
}

// A support bar drawn at the rim of thin bands: the new bar meets each half
// on the mesial end of a band 1 mm thick, 0.3 mm under its top, so that its
// section reaches over the band's top and past its sides. It still joins the
// halves into one piece.
TEST(ExporterGeometry, CompactLayoutJoinsABarThatMeetsTheBandsAtTheirRim)
{
    Export e(22);
    auto* halves = new Mesh;
    point ends[2];
    for (const int side : {1, -1}) {
        const SDF_Box band(point(float(side) * 15.0f, -1.5f, -14.0f), point(1.0f, 3.0f, 20.0f));
        SDF_Render render;
        meshkernel::catMeshes(halves, render.march_cube(band, meshkernel::dvec3(0.2, 0.2, 0.2), 0.0), true);
        ends[side > 0 ? 0 : 1] = point(float(side) * 15.0f, -0.3f, -4.5f);
    }
    e.w.framework = e.add(halves, QStringLiteral("frameWork"));
    e.scene->setCurve({ends[1], point(0, -0.3f, 4), ends[0]}, QColor(Qt::gray), QStringLiteral("bar_1"), false);
    ASSERT_NO_FATAL_FAILURE(expectLowerCompactedInOnePiece(e));
}

TEST(ExporterGeometry, TubeSeatsAreCutFromTheStructure)
{
    Export e(0);
    e.w.framework = e.add(box(point(0, 0, 0), point(12, 12, 12)), QStringLiteral("frameWork"));
    std::unique_ptr<Mesh> plain;
    {
        Export bare(0);
        bare.w.framework = bare.add(box(point(0, 0, 0), point(12, 12, 12)), QStringLiteral("frameWork"));
        exporter(&bare.w);
        ASSERT_TRUE(bare.w.structure);
        plain.reset(new Mesh(bare.w.structure, false, false));
    }
    // A tube standing on the box's +x face.
    Mesh* tube = testmesh::cube();
    tube->setXref(point(6, 0, 0), point(6, 0, 0), point(1, 0, 0), point(0, 1, 0), point(0, 0, 1));
    e.add(tube, QStringLiteral("tube_left"));
    e.w.tubes = true;
    exporter(&e.w);
    ASSERT_TRUE(solidcheck::isClosedManifold(e.w.structure)) << e.w.problems.join('\n').toStdString();
    EXPECT_LT(volume(e.w.structure), volume(plain.get()) - 1.0) << "the seat takes material away";
}

TEST(ExporterGeometry, TagPlateOnTheBarAlsoWithTwoPoints)
{
    size_t plainFaces = 0;
    {
        Export bare(0);
        bare.w.framework = bare.add(box(point(0, 0, 0), point(20, 6, 10)), QStringLiteral("frameWork"));
        exporter(&bare.w);
        ASSERT_TRUE(solidcheck::isClosedManifold(bare.w.structure));
        plainFaces = bare.w.structure->faces.size();
    }
    for (const std::vector<point>& bar :
         {std::vector<point>{point(-6, 0, 4), point(-2, 0, 4), point(2, 0, 4), point(6, 0, 4)},
          std::vector<point>{point(-6, 0, 4), point(6, 0, 4)}}) {
        SCOPED_TRACE(bar.size());
        Export e(0);
        e.w.framework = e.add(box(point(0, 0, 0), point(20, 6, 10)), QStringLiteral("frameWork"));
        e.scene->setCurve(bar, QColor(Qt::gray), QStringLiteral("bar_0"), false);
        exporter(&e.w);
        ASSERT_TRUE(solidcheck::isClosedManifold(e.w.structure)) << e.w.problems.join('\n').toStdString();
        EXPECT_TRUE(e.w.problems.isEmpty());
        EXPECT_GT(e.w.structure->faces.size(), plainFaces) << "the plate is joined on";
    }
}

TEST(ExporterGeometry, AnalogHolesGrowWithTheCompensation)
{
    double volumes[2] = {0, 0};
    const float compensation[2] = {0.0f, 0.3f};
    for (int k = 0; k < 2; ++k) {
        Export e(2);  // a TAD scheme whose models get analog holes
        e.w.framework = e.add(box(point(0, 0, 0), point(10, 4, 10)), QStringLiteral("frameWork"));
        e.add(designscene::turnedCopy(std::unique_ptr<Mesh>(testmesh::syntheticArch(80, 12)).get()),
              QStringLiteral("upperArch"));
        // Two screws on the palate side of the crown, pointing into the base.
        for (int i = 0; i < 2; ++i) {
            Mesh* screw = testmesh::cube();
            const point at = designscene::turned(buildtest::archPoint(i == 0 ? 0.9 : 2.2, M_PI / 2, 0.0));
            screw->setXref(at, at, point(1, 0, 0), point(0, 1, 0), point(0, 0, 1));
            e.add(screw, QStringLiteral("screw_%1").arg(i));
        }
        e.w.exportArches = true;
        e.w.analogHoles = true;
        e.w.buildBases = true;
        e.w.holeCompensation = compensation[k];
        e.w.exportOpposingArch = false;
        exporter(&e.w);
        ASSERT_TRUE(solidcheck::isClosedManifold(e.w.workingArch)) << e.w.problems.join('\n').toStdString();
        EXPECT_EQ(e.w.workingArchPath, "/tmp/never/model_upper.stl");
        volumes[k] = volume(e.w.workingArch);
    }
    EXPECT_LT(volumes[1], volumes[0]) << "wider holes";
}

TEST(ExporterGeometry, ScrewPostsAndBasedArchModels)
{
    {
        Export e(4);  // screw posts on the working model
        e.w.framework = e.add(box(point(0, 0, 0), point(10, 4, 10)), QStringLiteral("frameWork"));
        e.add(designscene::turnedCopy(std::unique_ptr<Mesh>(testmesh::syntheticArch(80, 12)).get()),
              QStringLiteral("upperArch"));
        Mesh* post = box(designscene::turned(buildtest::archPoint(1.5, M_PI / 2, 0.0)), point(2, 6, 2));
        e.add(post, QStringLiteral("screw_0"));
        e.w.exportArches = true;
        e.w.buildBases = true;
        exporter(&e.w);
        ASSERT_TRUE(solidcheck::isClosedManifold(e.w.workingArch)) << e.w.problems.join('\n').toStdString();
    }
    {
        Export e(0);  // plain models: both arches based, with the model label
        e.w.framework = e.add(box(point(0, 0, 0), point(10, 4, 10)), QStringLiteral("frameWork"));
        designscene::addDesign(e.scene.get(), {false, false, true, 80, 12});
        const float at[3] = {0, 0, 0};
        e.scene->setMarker(at, 1.0f, QColor(Qt::red), QStringLiteral("name_AB"));
        e.w.exportArches = true;
        e.w.buildBases = true;
        exporter(&e.w);
        ASSERT_TRUE(solidcheck::isClosedManifold(e.w.workingArch)) << e.w.problems.join('\n').toStdString();
        ASSERT_TRUE(solidcheck::isClosedManifold(e.w.opposingArchMesh));
        EXPECT_EQ(e.w.workingArchPath, "/tmp/never/model_upper.stl");
        EXPECT_EQ(e.w.opposingArchPath, "/tmp/never/model_lower.stl");
    }
}

// The export with its arch based gives the same meshes on one thread and on all.
TEST(ExporterGeometry, SameMeshesOnOneThreadAndOnAll)
{
    std::vector<point> vertices[2][2];
    for (int run = 0; run < 2; ++run) {
        const int threads = omp_get_max_threads();
        if (run == 0) omp_set_num_threads(1);
        Export e(0);
        e.w.framework = e.add(box(point(0, 0, 0), point(10, 4, 10)), QStringLiteral("frameWork"));
        e.w.supports = e.add(box(point(0, 3, 0), point(8, 3, 2)), QStringLiteral("supports"));
        designscene::addDesign(e.scene.get(), {false, false, false, 80, 12});
        e.w.exportArches = true;
        e.w.buildBases = true;
        exporter(&e.w);
        omp_set_num_threads(threads);
        ASSERT_TRUE(e.w.structure && e.w.workingArch) << e.w.problems.join('\n').toStdString();
        vertices[run][0] = e.w.structure->vertices;
        vertices[run][1] = e.w.workingArch->vertices;
    }
    EXPECT_EQ(vertices[0][0], vertices[1][0]) << "structure";
    EXPECT_EQ(vertices[0][1], vertices[1][1]) << "working arch";
}

// ---- the framework step's export ----

namespace {

class FrameExport : public mainwindowtest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (HasFatalFailure()) return;
        wizard = window->getWizard();
        ui = window->getUI();
        wizard->setWizardSchemeSilently(0);
        wizard->processPrefs().DisabledUndercuts = true;
        step = qobject_cast<CmdMakeOrthoFrame*>(wizard->getCommand(4));
        ASSERT_NE(step, nullptr);
    }
    // A built structure and the arches, without running the builder.
    void prepare(Mesh* workingArch = nullptr)
    {
        if (workingArch)
            scene->setObject(workingArch, QStringLiteral("upperArch"));
        else
            designscene::addDesign(scene, {false, false, true, 80, 12});
        scene->setObject(box(point(0, -10, 0), point(20, 4, 10)), QStringLiteral("frameWork"));
        step->initialize();
    }
    void exportAndWait(int mode)
    {
        step->exportImplementation(mode);
        ASSERT_TRUE(scenetest::waitFor([this] { return !step->isExporting(); }, 120000));
    }

    Wizard* wizard = nullptr;
    Ui_MainWindow* ui = nullptr;
    CmdMakeOrthoFrame* step = nullptr;
};

// An open cup whose rim has n vertices.
Mesh* cupWithRim(int n)
{
    auto* m = new Mesh;
    for (int ring = 0; ring < 2; ++ring)
        for (int i = 0; i < n; ++i) {
            const float a = 2.0f * float(M_PI) * i / n;
            m->vertices.emplace_back(20.0f * std::cos(a), -5.0f * ring, 20.0f * std::sin(a));
        }
    m->vertices.emplace_back(0.0f, -8.0f, 0.0f);
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        m->faces.emplace_back(i, n + j, j);
        m->faces.emplace_back(i, n + i, n + j);
        m->faces.emplace_back(n + i, 2 * n, n + j);
    }
    m->need_normals(true);
    return m;
}

}  // namespace

TEST_F(FrameExport, StructureAndBothArchesWithTheirSuffixes)
{
    prepare();
    ui->cbExportArches->setChecked(true);
    fileAnswer = dir.filePath(QStringLiteral("model.stl"));
    ASSERT_NO_FATAL_FAILURE(exportAndWait(0));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].caption, "Export model");
    EXPECT_EQ(requests[0].filter, "STL files (*.stl);;PLY Files (*.ply)");
    for (const char* name : {"model.stl", "model_upper.stl", "model_lower.stl"}) {
        std::unique_ptr<Mesh> m(readModelFile(dir.filePath(QLatin1String(name))));
        ASSERT_TRUE(m) << name;
        m.reset(meshkernel::weldMesh(m.release(), false, false, 1e-6f));
        EXPECT_TRUE(solidcheck::isClosedManifold(m.get())) << name;
    }
    EXPECT_TRUE(step->lastProblems().isEmpty()) << step->lastProblems().join('\n').toStdString();
    step->leave();
}

// A name typed without an extension gets the chosen filter's, and the files are
// in that filter's format.
TEST_F(FrameExport, ANameWithoutExtensionTakesTheChosenFiltersExtensionAndFormat)
{
    prepare();
    ui->cbExportArches->setChecked(true);
    for (const auto& [filter, suffix] : {std::pair{"", "stl"}, std::pair{"PLY Files (*.ply)", "ply"}}) {
        SCOPED_TRACE(suffix);
        onFileRequest = [this, filter = QString::fromLatin1(filter)] {
            if (!filter.isEmpty()) *requests.back().selectedFilter = filter;
        };
        fileAnswer = dir.filePath(QStringLiteral("retainer_framework"));
        ASSERT_NO_FATAL_FAILURE(exportAndWait(0));
        for (const char* part : {"", "_upper", "_lower"}) {
            const QString file = dir.filePath(QStringLiteral("retainer_framework%1.%2").arg(part, suffix));
            const QByteArray bytes = bytesOf(file);
            ASSERT_FALSE(bytes.isEmpty()) << file.toStdString();
            EXPECT_EQ(bytes.startsWith("ply\n"), QLatin1String(suffix) == QLatin1String("ply")) << file.toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("retainer_framework"))));
    }
    onFileRequest = nullptr;
    step->leave();
}

TEST_F(FrameExport, OnlyAnArchOpenFromThreeHundredRimPointsIsAskedAbout)
{
    for (const int rim : {299, 300}) {
        SCOPED_TRACE(rim);
        scene->deleteAll();
        boxes.clear();
        prepare(cupWithRim(rim));
        ui->cbExportArches->setChecked(true);
        fileAnswer = dir.filePath(QStringLiteral("cup%1.stl").arg(rim));
        answer = QMessageBox::Cancel;  // an open model stays open
        ASSERT_NO_FATAL_FAILURE(exportAndWait(0));
        const bool asked = !boxes.empty() && boxes.front().text == "The arch model is open!";
        EXPECT_EQ(asked, rim >= 300);
        if (asked) {
            EXPECT_EQ(boxes.front().informative, "Would you like to close the arch models by building the bases?");
        }
        step->leave();
    }
}

TEST_F(FrameExport, PreviewServiceFileKeepsItsSuffix)
{
    prepare();
    dialogReplies.push_back([](QDialog& d) {
        auto* dialog = qobject_cast<TolvaneDialog*>(&d);
        if (!dialog) return int(QDialog::Rejected);
        const QList<QLineEdit*> fields = dialog->findChildren<QLineEdit*>();
        if (fields.size() < 3) return int(QDialog::Rejected);
        fields[0]->setText(QStringLiteral("Ann"));
        fields[1]->setText(QStringLiteral("C-7"));
        fields[2]->setText(QStringLiteral("blue"));
        return int(QDialog::Accepted);
    });
    // Renamed in the dialog without its suffix: still the preview-service file.
    fileAnswer = dir.filePath(QStringLiteral("case"));
    answer = QMessageBox::Ok;
    ASSERT_NO_FATAL_FAILURE(exportAndWait(1));
    EXPECT_EQ(requests.back().filter, "VSX files (*.vsx)");
    QFile file(dir.filePath(QStringLiteral("case.vsx")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("case"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("case_upper"))));
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_5_6);
    qint32 magic = 0, version = 0;
    QString patient, caseId, colour;
    in >> magic >> version >> patient >> caseId >> colour;
    EXPECT_EQ(quint32(magic), 0xC0C0DADAu);
    EXPECT_EQ(version, 4);
    EXPECT_EQ(QStringList({patient, caseId, colour}).size(), 3);
    bool framework = false;
    in >> framework;
    EXPECT_TRUE(framework);
    step->leave();
}

TEST_F(FrameExport, FailedWritesAreShown)
{
    prepare();
    fileAnswer = dir.filePath(QStringLiteral("missing/folder/model.stl"));
    ASSERT_NO_FATAL_FAILURE(exportAndWait(0));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "The export is not complete");
    EXPECT_TRUE(boxes.back().informative.contains("model.stl was not written: No such file or directory"))
        << boxes.back().informative.toStdString();
    step->leave();
}

TEST_F(FrameExport, WindowIsHeldWhileTheSceneIsRead)
{
    prepare();
    ui->cbExportArches->setChecked(true);
    fileAnswer = dir.filePath(QStringLiteral("held.ply"));
    step->exportImplementation(0);
    ASSERT_TRUE(step->isExporting());
    // Nothing that could change the scene is reachable until the end.
    EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), Ui_MainFrame::PageWaiterIndex);
    EXPECT_FALSE(ui->OGLWidget->isEnabled());
    EXPECT_FALSE(ui->wizardframe->isEnabled());
    EXPECT_FALSE(window->getMenuBar()->isEnabled());
    // A second export or a build cannot start meanwhile.
    step->exportImplementation(0);
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_FALSE(step->buildFrameWork());
    ASSERT_TRUE(scenetest::waitFor([this] { return !step->isExporting(); }, 120000));
    EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), 9);
    EXPECT_TRUE(ui->OGLWidget->isEnabled());
    EXPECT_TRUE(ui->wizardframe->isEnabled());
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("held.ply"))));
    step->leave();
}
