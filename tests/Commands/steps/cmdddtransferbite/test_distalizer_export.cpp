// The distalizer's transfer-bite step and its export in a main window: the bites
// finished on the pool behind the busy page (only the cuts of the available
// sides), the page states, the retention-hole markers, the refused sculpting, the
// separate part files with their names (closed and manifold, checked with CGAL),
// failed writes reported by file, the glTF/GLB scene checked by the validator,
// its metadata and its Draco primitives decoded back. The finished transfer bites,
// with the molar cuts through them, are solids (CGAL).
#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <draco/compression/decode.h>
#include <nlohmann/json.hpp>

#include "AppMeshFiles.h"
#include "DistalizerSceneKit.h"
#include "MainWindowTestKit.h"
#include "Marker3D.h"
#include "Object3D.h"
#include "SolidCheck.h"
#include "TestMeshes.h"
#include "TestPaths.h"
#include "steps/cmdddtransferbite/cmdddtransferbite.h"
#include "steps/cmddigitaldistalizer/cmddigitaldistalizer.h"
#include "steps/cmdddtransferbite/distalizerexport.h"
#include "ui_mainwindow.h"
#include "wizard.h"

using namespace distalizertest;

namespace {

// Tests run the helpers in wizard order: designAndMoveOn, then finalize, then exportTo. The export
// button stays disabled until the bites are finished. The helpers use ASSERT macros, which leave
// only the helper itself, so tests wrap the calls in ASSERT_NO_FATAL_FAILURE to stop as well.
class DistalizerExport : public mainwindowtest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // A fatal failure in the base set-up returns only from that function, so without this
        // check the code would go on with a window that may not be usable.
        if (HasFatalFailure()) return;
        wizard = window->getWizard();
        wizard->setWizardSchemeSilently(54);
        ui = window->getUI();
        // Commands are fetched by id. The cast yields null if the id belongs to another class,
        // which the assertions below turn into a clear failure instead of a crash.
        design = qobject_cast<CmdDigitalDistalizer*>(wizard->getCommand(20));
        bite = qobject_cast<CmdDDTransferBite*>(wizard->getCommand(21));
        ASSERT_NE(design, nullptr);
        ASSERT_NE(bite, nullptr);
    }
    // The distalizer of the type designed on the teeth, its post-processing run:
    // the wizard is then on the transfer-bite step.
    void designAndMoveOn(const std::vector<QString>& teeth, int type)
    {
        // The teeth go in first because the undercut is made as a copy of the upperArch mesh that
        // this call leaves in the scene.
        addDistalizerTeeth(*scene, teeth);
        Mesh* undercut = new Mesh(*scene->getObjectByName("upperArch")->getMesh());
        scene->setObject(undercut, "upper_undercut", false, true);
        // The type travels as the x coordinate of the DDscheme marker: type 1 is placed at (1, 0,
        // 0). In the tests below, type 0 leads to "Metal" in the metadata and type 1 to "aestetic"
        // in the file names. The marker has to exist before the design step starts.
        const point at(float(type), 0, 0);
        scene->setMarker(at.data(), 0.0f, Qt::red, "DDscheme");
        // navigateTo takes a position in the step list, while 20 is a command id, hence the
        // lookup. The check on the current step further down translates back from position to id.
        wizard->navigateTo(int(wizard->getSteps().indexOf(20)));
        ASSERT_TRUE(design->isStarted());
        ASSERT_TRUE(design->applyPostProcessing());
        ASSERT_EQ(wizard->getSteps().value(wizard->getCurrentStep()), 21);
        ASSERT_TRUE(bite->isStarted());
    }
    // The bites finished with the molar cuts (the stand-in cut boxes run through
    // the whole bite); each bite placed is a solid.
    void finalize()
    {
        int placed = 0;
        // Connected before the click, so the signal cannot be missed however soon the work ends.
        const auto c = QObject::connect(bite, &CmdDDTransferBite::transferBitesPlaced, [&placed] { ++placed; });
        ui->pbPreviewDDTransferBite->click();
        // Checked right after the click, before events are processed by the wait below: the step
        // must be busy and the wizard frame locked while the pool works.
        ASSERT_TRUE(bite->isBusy());
        EXPECT_FALSE(ui->wizardframe->isEnabled());
        const bool done = scenetest::waitFor([&placed] { return placed > 0; }, 120000);
        // The lambda holds a reference to the local counter, so the connection ends before the
        // assertion can leave the function. After a timeout, a late signal would otherwise write
        // to a variable that is gone.
        QObject::disconnect(c);
        ASSERT_TRUE(done);
        // Message texts are reported before the assertion stops the helper, so the log shows what
        // the user would have been told. This also means that no message box may have been
        // recorded before finalize is called.
        for (const auto& b : boxes) ADD_FAILURE() << b.text.toStdString() << " / " << b.informative.toStdString();
        ASSERT_TRUE(boxes.empty());
        EXPECT_TRUE(ui->wizardframe->isEnabled());
        // A side that is not available has no finished bite, so a missing object is skipped here.
        // Tests that need a certain side check for it themselves.
        for (const char* side : {"transfer_bite_upp_left", "transfer_bite_upp_right"})
            if (Object3D* o = scene->getObjectByName(side)) EXPECT_TRUE(solidcheck::isSolid(o->getMesh())) << side;
    }
    // Presses the given export button with the path as the answer to the file dialog, then waits
    // for exportFinished. True means that the signal came and reported success; a disabled button,
    // a timeout and a failed or refused export all give false, so tests tell these apart by the
    // message boxes.
    bool exportTo(QPushButton* button, const QString& path)
    {
        fileAnswer = path;
        int finished = 0;
        bool written = false;
        const auto c = QObject::connect(bite, &CmdDDTransferBite::exportFinished, [&](bool ok) {
            ++finished;
            written = ok;
        });
        if (!button->isEnabled()) return false;
        button->click();
        const bool done = scenetest::waitFor([&finished] { return finished > 0; }, 300000);
        QObject::disconnect(c);
        return done && written;
    }
    QString file(const QString& name) const { return dir.filePath(name); }

    Wizard* wizard = nullptr;
    Ui_MainWindow* ui = nullptr;
    CmdDigitalDistalizer* design = nullptr;
    CmdDDTransferBite* bite = nullptr;
};

}  // namespace

TEST_F(DistalizerExport, LeftSideOnlyFinalizesTheLeftBiteWithTheLeftMolarCuts)
{
    // A side counts as available only with both its teeth: 24 and 26 complete the left, while 16
    // without 14 leaves the right unavailable.
    ASSERT_NO_FATAL_FAILURE(designAndMoveOn({"16", "24", "26"}, 0));
    EXPECT_TRUE(bite->isLeftSideAvailable());
    EXPECT_FALSE(bite->isRightSideAvailable());
    EXPECT_TRUE(ui->pbEditLeftTransferBite->isEnabled());
    EXPECT_FALSE(ui->pbEditRightTransferBite->isEnabled());
    EXPECT_TRUE(ui->pbPreviewDDTransferBite->isEnabled());
    EXPECT_FALSE(ui->pbExportDD->isEnabled());
    ASSERT_NE(scene->getObjectByName("bite_upp_left"), nullptr);
    EXPECT_TRUE(scene->getObjectByName("bite_upp_left")->isVisible());

    // A stray right molar cut is not sent for the left side.
    scene->setObject(testmesh::cube(), "cut_16", false, true);
    std::vector<Mesh*> cuts = bite->offsettedCuts(true, false);
    size_t molarCuts = 0;
    // The comparison adds 1 for a name ending in 26 and 0 otherwise, so cut_16 does not count.
    // Counting from the scene keeps the test independent of how many cuts the molar has.
    for (Object3D* o : scene->getAllObjectStartingWithName("cut_")) molarCuts += o->getName().endsWith("26");
    EXPECT_EQ(cuts.size(), molarCuts);
    // The caller owns the meshes that offsettedCuts returns.
    for (Mesh* m : cuts) delete m;
    scene->removeObject(scene->getObjectByName("cut_16"));

    ASSERT_NO_FATAL_FAILURE(finalize());
    Object3D* left = scene->getObjectByName("transfer_bite_upp_left");
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(scene->getObjectByName("transfer_bite_upp_right"), nullptr);
    EXPECT_EQ(scene->getObjectByName("bite_upp_left"), nullptr) << "the raw bite gives way";
    EXPECT_EQ(left->getUniformColor(), QColor(Qt::green));
    EXPECT_FLOAT_EQ(left->getOpacity(), 0.7f);
    EXPECT_FALSE(left->getMesh()->faces.empty());
    EXPECT_FALSE(ui->pbPreviewDDTransferBite->isEnabled());
    EXPECT_TRUE(ui->pbExportDD->isEnabled());
    EXPECT_TRUE(bite->isCompleted());

    // A new hole offset asked while bites exist: Cancel shows the old value and keeps the bites.
    answer = QMessageBox::Cancel;
    ui->dsbDDTransferBiteHolesOffset->setValue(0.3);
    // The refused value is replaced by the earlier 0.11. That also matters for the next step: a
    // spin box signals only a real change, so setting 0.3 again works because it no longer holds
    // 0.3.
    EXPECT_NEAR(ui->dsbDDTransferBiteHolesOffset->value(), 0.11, 1e-6);
    EXPECT_NE(scene->getObjectByName("transfer_bite_upp_left"), nullptr);
    answer = QMessageBox::Ok;
    ui->dsbDDTransferBiteHolesOffset->setValue(0.3);
    EXPECT_EQ(scene->getObjectByName("transfer_bite_upp_left"), nullptr);
    EXPECT_NE(scene->getObjectByName("bite_upp_left"), nullptr) << "the raw bite is back";
    EXPECT_TRUE(ui->pbPreviewDDTransferBite->isEnabled());
}

TEST_F(DistalizerExport, RetentionHoleMarkersSculptingAndCleanUp)
{
    ASSERT_NO_FATAL_FAILURE(designAndMoveOn({"14", "16", "24", "26"}, 0));
    ui->cbAnteriorHole->setChecked(true);
    ui->cbAnteriorHole->setChecked(false);
    ui->cbAnteriorHole->setChecked(true);
    ui->cbPosteriorHole->setChecked(true);
    // Checking, unchecking and checking again must leave a single marker, so unchecking has to
    // remove the first one.
    EXPECT_EQ(scene->getAllMarkerStartingWithName("DD_antHole").size(), 1);
    ASSERT_NE(scene->getMarkerByName("DD_postHole"), nullptr);
    EXPECT_TRUE(scene->getMarkerByName("DD_postHole")->isRefPoint());
    ui->cbPosteriorHole->setChecked(false);
    EXPECT_EQ(scene->getMarkerByName("DD_postHole"), nullptr);

    // Without bands the sculpting cannot start: the user is told.
    const size_t shown = boxes.size();
    bite->onSculptResults();
    ASSERT_EQ(boxes.size(), shown + 1);
    EXPECT_EQ(boxes.back().text, "The bands cannot be sculpted.");

    bite->cleanResults();
    EXPECT_TRUE(scene->getAllObjectNamesStartingWithName("bite_").isEmpty());
    EXPECT_TRUE(scene->getAllCurvesStartingWithName("bite_").isEmpty());
    // Clean-up takes the raw bites and their curves but keeps the hole marker the user chose.
    EXPECT_NE(scene->getMarkerByName("DD_antHole"), nullptr);
    EXPECT_FALSE(bite->isDefined());
}

TEST_F(DistalizerExport, SeparatePartFilesAreNamedByTypeAndSideAndClosed)
{
    ASSERT_NO_FATAL_FAILURE(designAndMoveOn({"14", "16", "24", "26"}, 1));
    ASSERT_NO_FATAL_FAILURE(finalize());
    // The chosen path serves only as a pattern: x.ply becomes x_transfer_left.ply and so on, with
    // the extension deciding the format.
    ASSERT_TRUE(exportTo(ui->pbExportDD, file("x.ply"))) << bite->lastFailedFiles().join("\n").toStdString();
    for (const char* name : {"x_DigitalDistalizer_left_aestetic.ply", "x_transfer_left.ply",
                             "x_DigitalDistalizer_right_aestetic.ply", "x_transfer_right.ply",
                             "x_DigitalDistalizer_model.ply"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(QFileInfo::exists(file(name)));
        std::unique_ptr<Mesh> m(readModelFile(file(name)));
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(solidcheck::isSolid(m.get()));
    }
    EXPECT_FALSE(QFileInfo::exists(file("x_DigitalDistalizer_bands.ply")));
    EXPECT_FALSE(QFileInfo::exists(file("x_DigitalDistalizer_model_opposite.ply")));
    EXPECT_TRUE(ui->wizardframe->isEnabled()) << "the busy mode ended";

    // ".STL" in capitals is written as STL; a folder that does not exist is reported by file.
    ASSERT_TRUE(exportTo(ui->pbExportDD, file("y.STL")));
    // A PLY file begins with the letters "ply", so their absence shows that the capital extension
    // was not taken for PLY. The extension keeps its capitals in the file name.
    EXPECT_FALSE(bytesOf(file("y_transfer_left.STL")).startsWith("ply"));
    const size_t shown = boxes.size();
    EXPECT_FALSE(exportTo(ui->pbExportDD, file("missing/z.stl")));
    ASSERT_EQ(boxes.size(), shown + 1);
    EXPECT_EQ(boxes.back().text, "Some files could not be written.");
    EXPECT_TRUE(boxes.back().informative.contains("z_transfer_left.stl"));
    EXPECT_FALSE(bite->lastFailedFiles().isEmpty());
}

// A side whose teeth are segmented but whose arm or connector is missing (the
// tube moved off the anterior tooth's height leaves no arm) would be exported
// as a transfer bite with no metal part to carry: both exports refuse it,
// name the side and what it lacks, and write nothing.
TEST_F(DistalizerExport, ASideHalfBuiltIsRefusedByNameAndNothingIsWritten)
{
    ASSERT_NO_FATAL_FAILURE(designAndMoveOn({"14", "16", "24", "26"}, 0));
    ASSERT_NO_FATAL_FAILURE(finalize());
    // Removed only after the bites are finished, so that the export buttons are enabled and the
    // refusal comes from the export itself. Arm 2 and connector 26 both belong to the left side;
    // the right stays whole and must not be named.
    scene->removeObject(scene->getObjectByName("dd_arm_2"));
    scene->removeObject(scene->getObjectByName("connector_26"));
    for (QPushButton* button : {ui->pbExportDD, ui->pbExportDDWebGL}) {
        SCOPED_TRACE(button->objectName().toStdString());
        const size_t shown = boxes.size();
        EXPECT_FALSE(exportTo(button, file(button == ui->pbExportDD ? "h.stl" : "h.glb")));
        ASSERT_EQ(boxes.size(), shown + 1);
        EXPECT_EQ(boxes.back().text, "The export is refused: a side of the distalizer is not finished.");
        EXPECT_TRUE(boxes.back().informative.startsWith("The left side (teeth 2.4 and 2.6) lacks: the connector, the arm."))
            << boxes.back().informative.toStdString();
        EXPECT_FALSE(boxes.back().informative.contains("right side")) << boxes.back().informative.toStdString();
        EXPECT_TRUE(ui->wizardframe->isEnabled());
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << QDir(dir.path()).entryList().join(" ").toStdString();
}

TEST_F(DistalizerExport, GlbSceneHasTheEntriesMetadataAndDracoMeshesAndPassesTheValidator)
{
    ASSERT_NO_FATAL_FAILURE(designAndMoveOn({"14", "16", "24", "26"}, 0));
    ASSERT_NO_FATAL_FAILURE(finalize());
    ui->cbAnteriorHole->setChecked(true);
    ui->cbPosteriorHole->setChecked(true);
    const QString path = file("case.glb");
    ASSERT_TRUE(exportTo(ui->pbExportDDWebGL, path)) << bite->lastFailedFiles().join("\n").toStdString();
    EXPECT_EQ(requests.back().caption, "Export webGL models");

    QProcess node;
    node.start("node", {QDir(QString::fromUtf8(vdtest::sourceDir())).filePath("scripts/gltf-validate.js"), path});
    // Node must be on the path: if the process cannot start, the wait returns false and the test
    // fails here rather than at the exit code.
    ASSERT_TRUE(node.waitForFinished(120000));
    EXPECT_EQ(node.exitCode(), 0) << node.readAllStandardOutput().toStdString();

    // The binary container: a JSON chunk, then the buffer.
    const QByteArray glb = bytesOf(path);
    ASSERT_GT(glb.size(), 20);
    // The GLB header takes 12 bytes, followed by the JSON chunk's length and type at 4 bytes each,
    // so the JSON text starts at byte 20.
    const quint32 jsonLength = *reinterpret_cast<const quint32*>(glb.constData() + 12);
    const nlohmann::json doc = nlohmann::json::parse(glb.mid(20, int(jsonLength)).toStdString());
    // Skips the 8-byte header of the second chunk. With a JSON length of 1000, the buffer starts
    // at 20 + 1000 + 8 = 1028.
    const QByteArray bin = glb.mid(20 + int(jsonLength) + 8);
    QStringList names;
    for (const auto& m : doc["meshes"]) names << QString::fromStdString(m["name"].get<std::string>());
    for (const char* entry : {"DD_left_metal", "DD_TB_upp_left", "DD_right_metal", "DD_TB_upp_right", "DD_model",
                              "connector_16", "connector_26", "bracket_16", "bracket_26", "jig_16", "jig_26"})
        EXPECT_TRUE(names.contains(entry)) << entry;
    EXPECT_FALSE(names.contains("DD_upp_bands"));
    const nlohmann::json& extras = doc["asset"]["extras"];
    // Six pairs are written for any case, and each checked retention hole adds one; with both
    // holes checked that makes eight.
    EXPECT_EQ(extras.size(), 8u);
    EXPECT_EQ(extras["WorkMaterial"], "Metal");
    EXPECT_EQ(extras["WorkType"], "Tube only");
    EXPECT_EQ(extras["WorkLeftToothID"], "24");
    EXPECT_EQ(extras["WorkRetentionHoleAnterior"], "yes");
    EXPECT_EQ(QString::fromStdString(extras["WorkID"].get<std::string>()),
              distalizer::vertexArrayMd5(scene->getObjectByName("upperArch")->getMesh()));

    // Every primitive is Draco-compressed and decodes back with the Draco library.
    int decoded = 0;
    for (const auto& m : doc["meshes"])
        for (const auto& p : m["primitives"]) {
            ASSERT_TRUE(p.contains("extensions"));
            const auto& draco = p["extensions"]["KHR_draco_mesh_compression"];
            const auto& view = doc["bufferViews"][draco["bufferView"].get<size_t>()];
            // Buffer 0 is the binary chunk; the others are embedded as data URIs.
            const size_t b = view["buffer"].get<size_t>();
            QByteArray data = bin;
            if (b > 0) {
                const QString uri = QString::fromStdString(doc["buffers"][b]["uri"].get<std::string>());
                // Keeps what follows the first comma of the data URI, which is the base64 text.
                data = QByteArray::fromBase64(uri.section(',', 1).toLatin1());
            }
            draco::DecoderBuffer in;
            // byteOffset may be left out in glTF and then means 0. The decoder buffer does not
            // copy its input, so data has to live until decoding is done.
            in.Init(data.constData() + view.value("byteOffset", 0), view["byteLength"].get<size_t>());
            draco::Decoder decoder;
            auto result = decoder.DecodeMeshFromBuffer(&in);
            ASSERT_TRUE(result.ok()) << result.status().error_msg() << " " << view.dump();
            EXPECT_GT(result.value()->num_faces(), 0u);
            ++decoded;
        }
    // The totals agree when each mesh holds exactly one primitive.
    EXPECT_EQ(decoded, int(doc["meshes"].size()));
}

TEST(DistalizerExportRules, MetadataPairsAndWorkId)
{
    EXPECT_EQ(distalizer::productionMetadata("id", "t", true, false, "24", "14", false, false).size(), 6);
    const GltfExtras both = distalizer::productionMetadata("id", "t", false, true, "24", "14", true, true);
    ASSERT_EQ(both.size(), 8);
    EXPECT_EQ(both[2].second, "Aestetic");
    EXPECT_EQ(both[3].second, "Tube on bands");
    EXPECT_EQ(both[6].first, "WorkRetentionHoleAnterior");
    EXPECT_EQ(both[7].first, "WorkRetentionHolePosterior");
    // Pairs for absent holes are left out rather than written as "no", so with only the posterior
    // hole its pair moves up from index 7 to 6.
    EXPECT_EQ(distalizer::productionMetadata("id", "t", true, false, "", "", false, true)[6].first,
              "WorkRetentionHolePosterior");

    std::unique_ptr<Mesh> a(testmesh::cube()), b(testmesh::cube());
    const QString id = distalizer::vertexArrayMd5(a.get());
    EXPECT_EQ(id.size(), 32);
    EXPECT_EQ(id, id.toLower());
    // Two separately built cubes share an id, so it depends on the vertex values and not on the
    // mesh object. Moving one coordinate by a thousandth is enough to change it.
    EXPECT_EQ(distalizer::vertexArrayMd5(b.get()), id);
    b->vertices[5][1] += 1e-3f;
    EXPECT_NE(distalizer::vertexArrayMd5(b.get()), id);
    Mesh empty;
    // A mesh without vertices gets an empty id, not the hash of empty data.
    EXPECT_TRUE(distalizer::vertexArrayMd5(&empty).isEmpty());
}

// Every part is written as a printable solid: one that is none, and cannot be
// mended, is left out and listed with the reason; the others are written.
TEST(DistalizerExportRules, PartsThatAreNoSolidAreListedWithTheReasonAndNotWritten)
{
    QTemporaryDir dir;
    std::unique_ptr<Mesh> solid(testmesh::cube()), sheet(testmesh::grid(4));
    const QString good = dir.filePath("x_DigitalDistalizer_left_metal.stl"), bad = dir.filePath("x_DigitalDistalizer_model.stl");
    QStringList written;
    const QStringList failed = distalizer::writePartFiles({{good, solid.get()}, {bad, sheet.get()}}, &written);
    EXPECT_EQ(written, QStringList{good});
    ASSERT_EQ(failed.size(), 1);
    // Each failure entry is the path with native separators, then a colon and the reason.
    EXPECT_TRUE(failed[0].startsWith(QDir::toNativeSeparators(bad) + ": ")) << failed[0].toStdString();
    EXPECT_TRUE(QFileInfo::exists(good));
    EXPECT_FALSE(QFileInfo::exists(bad));
}

TEST(DistalizerExportRules, PartFileNamesFollowThePathTypeAndSide)
{
    WorkerDigitalDistalizerExporter r;
    Mesh m;
    r.leftDistalizer = &m;
    r.rightDistalizer = &m;
    r.upperModel = &m;
    r.bandsResult = &m;
    QStringList names;
    // The left bite is given and the right is null, so x_transfer_right.ply is missing from the
    // list while the right distalizer part stays. The false flag selects the "aestetic" names.
    for (const auto& f : distalizer::finalPartFiles("/d/x.ply", false, r, &m, nullptr)) names << f.path;
    EXPECT_EQ(names, QStringList({"/d/x_DigitalDistalizer_left_aestetic.ply", "/d/x_transfer_left.ply",
                                  "/d/x_DigitalDistalizer_right_aestetic.ply", "/d/x_DigitalDistalizer_bands.ply",
                                  "/d/x_DigitalDistalizer_model.ply"}));
    // All four pointers refer to the local mesh m, which is destroyed before r because it was
    // declared later. Clearing them leaves r with no dangling pointers when its own turn comes.
    r.leftDistalizer = r.rightDistalizer = r.upperModel = r.bandsResult = nullptr;
}

