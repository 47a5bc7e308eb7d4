// The band selection step on a real main window: the brush radius from the
// slider, painting by the brush (faces selected only with their three
// corners, the same bits on any thread count), the selection and band objects
// by side, small holes closed in the stored areas, the completion rules, the
// preview through the bands builder, the undercut map and the bands made again
// from the stored areas when a project is opened.
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <algorithm>
#include <omp.h>

#include "FrameworkStepKit.h"
#include "TreeViewFrame.h"
#include "bandmaker.h"
#include "documents/projectfile.h"
#include "steps/cmdmanualselection/cmdmanualselection.h"
#include "menu/editorbrush.h"
#include "frameworkbuilders.h"
#include "preferences.h"

using frameworktest::crown;
using meshkernel::Mesh;
using meshkernel::point;

namespace {

class BandSelection : public frameworktest::FrameworkStepTest {
protected:
    void start(int scheme)
    {
        setUpScheme(scheme);
        command = dynamic_cast<CmdManualSelection*>(wizard->getCommand(3));
        ASSERT_NE(command, nullptr);
        prefs->setSelectionRadiusDefault(10);
        command->initialize();
        ASSERT_TRUE(command->isStarted());
    }
    // One stroke of the brush at each point (select, or deselect).
    void stroke(const std::vector<point>& points, bool deselect = false)
    {
        for (const point& p : points) command->paintAt(p, deselect);
        command->onPointContinuoslyEnd();
    }
    bool exists(const char* name) const { return scene->getObjectByName(QString::fromLatin1(name)) != nullptr; }

    CmdManualSelection* command = nullptr;
};

// A flat grid of n x n vertices (1 mm apart) whose faces inside the cell block
// [i0, i0 + a) x [j0, j0 + b) are removed; with `extra` one more triangle next to
// the block goes too.
Mesh* gridWithHole(int n, int i0, int j0, int a, int b, bool extra)
{
    auto* m = new Mesh;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) m->vertices.emplace_back(float(i), float(j), 0.0f);
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j + 1 < n; ++j) {
            const bool hole = i >= i0 && i < i0 + a && j >= j0 && j < j0 + b;
            const int p = i * n + j, q = p + n;
            if (!hole) m->faces.emplace_back(p, q, q + 1);
            if (!hole && !(extra && i == i0 + a && j == j0)) m->faces.emplace_back(p, q + 1, p + 1);
        }
    m->need_SelectionFlags();
    m->selectionFaces.assign(m->faces.size(), true);
    return m;
}

}  // namespace

TEST_F(BandSelection, BrushRadiusFollowsTheSliderAsAShareOfTheArch)
{
    ASSERT_NO_FATAL_FAILURE(start(0));
    Mesh* m = refined->getMesh();
    m->need_bsphere(false);
    const float R = m->bsphere.r;
    EXPECT_EQ(ui->hsLocalSelectionRadius->value(), 100);
    EXPECT_NEAR(command->getBrushRadius(), R / 40.0f, 1e-5f);
    ui->hsLocalSelectionRadius->setValue(1000);
    EXPECT_NEAR(command->getBrushRadius(), R / 4.0f, 1e-5f);
    EXPECT_EQ(ui->hsLocalSelectionRadius->toolTip(),
              QStringLiteral("100% - %1mm").arg(double(R / 4.0f), 0, 'f', 2));
    ui->hsLocalSelectionRadius->setValue(255);
    EXPECT_EQ(ui->hsLocalSelectionRadius->toolTip().section(QLatin1Char('%'), 0, 0), "26");
}

TEST_F(BandSelection, FacesAreSelectedOnlyWithTheirThreeCorners)
{
    Mesh tri;
    tri.vertices = {point(0, 0, 0), point(1, 0, 0), point(0, 1, 0), point(1, 1, 0)};
    tri.faces = {Mesh::Face(0, 1, 2), Mesh::Face(1, 3, 2)};
    tri.need_SelectionFlags();
    tri.selectionVertices = {true, true, false, true};
    editorbrush::refreshAllFaces(tri);
    EXPECT_FALSE(tri.selectionFaces[0]) << "two of three corners";
    EXPECT_FALSE(tri.selectionFaces[1]);
    tri.selectionVertices[2] = true;
    editorbrush::refreshAllFaces(tri);
    EXPECT_TRUE(tri.selectionFaces[0] && tri.selectionFaces[1]);

    // The bits of a large mesh do not depend on the thread count.
    std::unique_ptr<Mesh> arch(testmesh::syntheticArch(400, 60));
    arch->need_SelectionFlags();
    for (size_t v = 0; v < arch->vertices.size(); ++v) arch->selectionVertices[v] = (v * 7919u) % 5u != 0;
    std::vector<bool> reference;
    for (int threads : {1, 4, 16}) {
        omp_set_num_threads(threads);
        arch->selectionFaces.assign(arch->faces.size(), false);
        editorbrush::refreshAllFaces(*arch);
        if (reference.empty())
            reference = arch->selectionFaces;
        else
            EXPECT_EQ(arch->selectionFaces, reference) << threads << " threads";
    }
    omp_set_num_threads(omp_get_num_procs());
    arch->need_adjacentfaces(false);
    std::vector<bool> serial(arch->faces.size());
    for (size_t f = 0; f < arch->faces.size(); ++f) {
        const auto& F = arch->faces[f];
        serial[f] = arch->selectionVertices[size_t(F[0])] && arch->selectionVertices[size_t(F[1])] &&
                    arch->selectionVertices[size_t(F[2])];
    }
    EXPECT_EQ(reference, serial);
}

TEST_F(BandSelection, BrushPaintsTheConnectedPatchInsideItsSphere)
{
    ASSERT_NO_FATAL_FAILURE(start(0));
    ui->hsLocalSelectionRadius->setValue(150);  // about 1.2 mm
    const float r = command->getBrushRadius();
    const point p = crown(0.4);
    command->paintAt(p, false);
    Mesh* m = refined->getMesh();
    int selected = 0;
    for (size_t v = 0; v < m->vertices.size(); ++v) {
        if (!m->selectionVertices[v]) continue;
        ++selected;
        EXPECT_LE(meshkernel::dist(m->vertices[v], p), r + 1e-4f);
    }
    EXPECT_GT(selected, 3);
    // The same seed again changes nothing, even with the brush moved.
    const std::vector<bool> before = m->selectionVertices;
    command->paintAt(p + point(0.01f, 0, 0), true);
    EXPECT_EQ(m->selectionVertices, before);
    command->onPointContinuoslyEnd();
    // A new stroke with the deselect mode clears them.
    stroke({p}, true);
    EXPECT_FALSE(editorbrush::anyFaceSelected(*m));
}

// A quick drag whose samples lie farther apart than the brush is wide paints
// the way between them too: one stroke, one continuous band without rings.
TEST_F(BandSelection, AQuickStrokePaintsTheWayBetweenItsSamples)
{
    ASSERT_NO_FATAL_FAILURE(start(0));
    ui->hsLocalSelectionRadius->setValue(150);  // about 1.2 mm
    const float r = command->getBrushRadius();
    const point a = crown(0.4), b = crown(0.65);
    ASSERT_GT(meshkernel::dist(a, b), 4.0f * r) << "samples wider apart than the brush";
    stroke({a, b});
    Mesh* m = refined->getMesh();
    // Every vertex of the crown's top line between the samples is painted.
    int unpainted = 0;
    for (double s = 0.41; s < 0.64; s += 0.005) {
        const int v = refined->getNearestPointID(crown(s), 0.0f);
        ASSERT_GE(v, 0);
        if (!m->selectionVertices[size_t(v)]) ++unpainted;
    }
    EXPECT_EQ(unpainted, 0);
    // Two strokes are two: the way between them stays unpainted.
    stroke({crown(1.4)}, false);
    stroke({crown(1.6)}, false);
    EXPECT_FALSE(m->selectionVertices[size_t(refined->getNearestPointID(crown(1.5), 0.0f))]);
}

TEST_F(BandSelection, OneSidePaintedGivesItsSelectionAndTheFirstBand)
{
    ASSERT_NO_FATAL_FAILURE(start(0));
    ui->hsLocalSelectionRadius->setValue(300);
    stroke({crown(0.3), crown(0.4)});
    QSignalSpy added(command, &Command::definitionAdded);
    EXPECT_FALSE(command->makeBands(0));
    EXPECT_EQ(added.count(), 1);
    EXPECT_TRUE(exists("selection_1"));
    EXPECT_TRUE(exists("band_0"));
    EXPECT_FALSE(exists("selection_0"));
    EXPECT_FALSE(exists("band_1"));
    Object3D* band = scene->getObjectByName("band_0");
    EXPECT_FALSE(band->isSavedInDocument());
    EXPECT_TRUE(scene->getObjectByName("selection_1")->isSavedInDocument());
    EXPECT_EQ(band->getUniformColor(), QColor(Qt::blue));

    // Painting the other side completes the step of an ordinary scheme.
    stroke({crown(2.8)});
    EXPECT_TRUE(command->makeBands(0));
    EXPECT_TRUE(exists("band_1") && exists("selection_0"));
}

TEST_F(BandSelection, ExtensionsLeaveOutTheBandsAreas)
{
    ASSERT_NO_FATAL_FAILURE(start(0));
    ui->hsLocalSelectionRadius->setValue(300);
    stroke({crown(0.4)});
    command->makeBands(0);
    const size_t bandFaces = scene->getObjectByName("selection_1")->getMesh()->faces.size();
    // The extension group is painted over the band and beyond it.
    ui->pbExtensionsSelection->click();
    EXPECT_FALSE(command->isBandsGroupActive());
    stroke({crown(0.4), crown(0.55)});
    ui->pbBandsSelection->click();
    ASSERT_TRUE(exists("selection_3"));
    Mesh* extension = scene->getObjectByName("selection_3")->getMesh();
    Object3D* bandArea = scene->getObjectByName("selection_1");
    int shared = 0;
    for (const point& v : extension->vertices)
        if (bandArea->getNearestPointID(v, 1e-8f) >= 0) ++shared;
    // Only the rim where the two areas meet may touch.
    EXPECT_LT(shared, int(bandFaces) / 4);
    EXPECT_TRUE(exists("band_2"));
}

TEST_F(BandSelection, HolesUpToTenBoundaryVerticesAreClosed)
{
    struct Case {
        bool extra;
        int holes;
    } cases[] = {{false, 0}, {true, 1}};  // a 10-vertex and an 11-vertex hole
    for (const Case& c : cases) {
        std::unique_ptr<Mesh> grid(gridWithHole(12, 4, 4, 2, 3, c.extra));
        const bandmaker::SideAreas areas = bandmaker::selectedAreasBySide(grid.get());
        ASSERT_NE(areas.positive, nullptr);
        EXPECT_EQ(areas.nonPositive, nullptr) << "every piece lies at x > 0";
        std::unique_ptr<Mesh> area(areas.positive);
        // Boundary loops: the grid's rim, and the hole when it stays open.
        std::map<std::pair<int, int>, int> edges;
        for (const auto& f : area->faces)
            for (int k = 0; k < 3; ++k) ++edges[std::minmax(f[k], f[(k + 1) % 3])];
        int boundary = 0;
        for (const auto& e : edges) boundary += e.second == 1;
        EXPECT_EQ(boundary, 44 + (c.holes ? 11 : 0)) << (c.extra ? "11" : "10");
    }
}

TEST_F(BandSelection, CompletionNeedsBothBandsOrOneInRetainers)
{
    struct Case {
        int scheme;
        bool oneBand, twoBands;
    } cases[] = {{0, false, true}, {10, true, true}, {21, true, true}};
    for (const Case& c : cases) {
        scene->deleteAll();
        setUpScheme(c.scheme, 40, 8);
        auto* cmd = dynamic_cast<CmdManualSelection*>(wizard->getCommand(3));
        addBand(0, 2.8);
        EXPECT_EQ(cmd->isCompleted(), c.oneBand) << c.scheme;
        addBand(1, 0.4);
        EXPECT_EQ(cmd->isCompleted(), c.twoBands) << c.scheme;
    }
}

TEST_F(BandSelection, PreviewBuildsTheBandFrameworkOnlyWhenComplete)
{
    ASSERT_NO_FATAL_FAILURE(start(0));
    ui->hsLocalSelectionRadius->setValue(300);
    stroke({crown(0.4)});
    ui->pbPreview_Bands->click();
    EXPECT_TRUE(exists("band_0"));
    EXPECT_EQ(builds, 0) << "one band: no builder";
    EXPECT_FALSE(exists("frameWork_preview"));

    stroke({crown(2.8)});
    ui->pbPreview_Bands->click();
    ASSERT_TRUE(waitJob(command));
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(frameworkjob::lastBuilder(), &workerFrameWorkBands);
    Object3D* preview = scene->getObjectByName("frameWork_preview");
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(preview->isSavedInDocument());
    EXPECT_EQ(preview->getUniformColor(), QColor(202, 53, 83));
    EXPECT_NE(ui->stackedWidgetCommandUI->currentIndex(), Ui_MainFrame::PageWaiterIndex);

    // A failed build says so and leaves no preview.
    cannedFramework.reset();
    cannedProblems = {QStringLiteral("No working arch")};
    const size_t shown = boxes.size();
    ui->pbPreview_Bands->click();
    ASSERT_TRUE(waitJob(command));
    EXPECT_FALSE(exists("frameWork_preview"));
    ASSERT_EQ(boxes.size(), shown + 1);
    EXPECT_EQ(boxes.back().text, "The bands could not be built");
    EXPECT_EQ(boxes.back().informative, "No working arch");
}

// Making the bands from the painted areas holds the GUI thread for a while on a
// refined scan (seconds on a real one): the busy page is on screen before they
// are made, for the preview of a retainer and when the user switches between
// the two groups, and gives the page back afterwards.
TEST_F(BandSelection, BusyPageShowsWhileTheBandsAreMade)
{
    ASSERT_NO_FATAL_FAILURE(start(10));
    QStackedWidget* pages = ui->stackedWidgetCommandUI;
    const int bandPage = pages->currentIndex();
    // What the scene held each time the busy page came.
    QStringList madeWhenBusy;
    QObject::connect(pages, &QStackedWidget::currentChanged, pages, [&](int index) {
        if (index != Ui_MainFrame::PageWaiterIndex) return;
        QStringList made;
        for (const char* name : {"band_0", "band_1", "band_2", "band_3"})
            if (exists(name)) made << QLatin1String(name);
        madeWhenBusy << made.join(QLatin1Char(' '));
    });
    ui->hsLocalSelectionRadius->setValue(300);
    const struct {
        const char* what;
        QAbstractButton* button;
        double at;
        const char* before;  // the bands made when the busy page comes
        const char* after;   // the band the action makes
    } cases[] = {
        {"preview of one retainer band", ui->pbPreview_Bands, 0.4, "", "band_0"},
        {"to the positioners, the other side painted", ui->pbExtensionsSelection, 2.8, "", "band_1"},
        {"back to the retainer", ui->pbBandsSelection, 0.55, "band_0 band_1", "band_2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.at >= 0) stroke({crown(c.at)});
        madeWhenBusy.clear();
        c.button->click();
        if (c.button == ui->pbPreview_Bands) ASSERT_TRUE(waitJob(command));
        ASSERT_FALSE(madeWhenBusy.isEmpty()) << "no busy page";
        EXPECT_EQ(madeWhenBusy.first(), QLatin1String(c.before));
        EXPECT_TRUE(exists(c.after));
        EXPECT_EQ(pages->currentIndex(), bandPage);
        EXPECT_TRUE(ui->wizardframe->isEnabled());
    }
}

// The distalizer's bands are optional: with nothing painted the step is
// complete, yet its page opens ready to paint (no results, no Redefine); a
// preview with nothing painted says what to do and starts no builder.
TEST_F(BandSelection, TheDistalizersPageOpensReadyToPaintWithoutBands)
{
    ASSERT_NO_FATAL_FAILURE(start(54));
    EXPECT_TRUE(command->isCompleted());
    EXPECT_TRUE(ui->hsLocalSelectionRadius->isEnabled());
    EXPECT_TRUE(ui->pbCleanSelection->isEnabled());
    EXPECT_TRUE(ui->pbRedefineSelection->isHidden());
    EXPECT_TRUE(scene->getPickContinuosly());

    const size_t shown = boxes.size();
    ui->pbPreview_Bands->click();
    EXPECT_EQ(builds, 0);
    ASSERT_EQ(boxes.size(), shown + 1);
    EXPECT_EQ(boxes.back().text, "No bands to preview");

    // Painted both sides: the preview builds them.
    ui->hsLocalSelectionRadius->setValue(300);
    stroke({crown(0.4)});
    stroke({crown(2.8)});
    ui->pbPreview_Bands->click();
    ASSERT_TRUE(waitJob(command));
    EXPECT_EQ(builds, 1);
}

// On a refined scan the step's entry (the brush's tables of the arch, the
// stored areas found on it again) and leaving it with areas painted but not
// made into bands yet (the bands made then) hold the GUI thread for a second
// or two: the busy page comes before that work, and the step's page and the
// step bar are back after it.
TEST_F(BandSelection, BusyPageCoversTheEntryAndTheBandsMadeOnLeaving)
{
    setUpScheme(0);
    command = dynamic_cast<CmdManualSelection*>(wizard->getCommand(3));
    ASSERT_NE(command, nullptr);
    QStackedWidget* pages = ui->stackedWidgetCommandUI;
    Mesh* arch = refined->getMesh();
    ASSERT_TRUE(arch->neighbors.empty());
    // What the step had done each time the busy page came.
    struct Seen {
        bool tables;    // the arch's neighbour table built
        bool marked;    // some vertex of the arch marked as painted
        bool band;      // "band_0" made
    };
    std::vector<Seen> busy;
    QObject::connect(pages, &QStackedWidget::currentChanged, pages, [&](int index) {
        if (index != Ui_MainFrame::PageWaiterIndex) return;
        const auto& marks = arch->selectionVertices;
        busy.push_back({!arch->neighbors.empty(), std::find(marks.begin(), marks.end(), true) != marks.end(),
                        exists("band_0")});
    });
    const auto done = [&](const char* what, bool tables, bool marked, bool band) {
        SCOPED_TRACE(what);
        ASSERT_FALSE(busy.empty()) << "no busy page";
        EXPECT_EQ(busy.front().tables, tables);
        EXPECT_EQ(busy.front().marked, marked);
        EXPECT_EQ(busy.front().band, band);
        EXPECT_EQ(pages->currentIndex(), Ui_PageSelection::PageSelectionIndex);
        EXPECT_TRUE(ui->wizardframe->isEnabled());
        EXPECT_FALSE(ui->frameNavigation->isHidden());
        busy.clear();
    };

    command->initialize();
    ASSERT_TRUE(command->isStarted());
    ASSERT_NO_FATAL_FAILURE(done("entry", false, false, false));
    EXPECT_FALSE(arch->neighbors.empty());

    // Painted, then left: the bands are made behind the busy page.
    ui->hsLocalSelectionRadius->setValue(300);
    stroke({crown(0.4)});
    ASSERT_FALSE(exists("band_0"));
    command->leave();
    ASSERT_NO_FATAL_FAILURE(done("leaving", true, true, false));
    EXPECT_TRUE(exists("band_0"));

    // Entered again: the stored areas are marked on the arch behind it.
    command->initialize();
    ASSERT_NO_FATAL_FAILURE(done("entry with stored areas", false, false, true));
    EXPECT_TRUE(std::find(arch->selectionVertices.begin(), arch->selectionVertices.end(), true) !=
                arch->selectionVertices.end());
}

TEST_F(BandSelection, RecordOfThePreviewReadsTheProjectAndPreferences)
{
    ASSERT_NO_FATAL_FAILURE(start(21));
    prefs->setTessellation(0.15f);
    wizard->setBandExternalOffset(0.9f);
    addBand(0, 2.8);
    WorkerMakeFramework seen;
    frameworkjob::setBuilderOverride([&seen](WorkerMakeFramework* w) {
        seen.cellSize = w->cellSize;
        seen.bandSelections = w->bandSelections;
        seen.workingArch = w->workingArch;
        seen.refinedArch = w->refinedArch;
        seen.bandExternalOffset = w->bandExternalOffset;
        return w;
    });
    command->onPreview();
    ASSERT_TRUE(waitJob(command));
    EXPECT_EQ(seen.cellSize, double(0.15f));
    EXPECT_FLOAT_EQ(seen.bandExternalOffset, 0.9f);
    ASSERT_EQ(seen.bandSelections.size(), 1u);
    EXPECT_EQ(seen.refinedArch, refined);
    EXPECT_EQ(seen.workingArch, undercut->getMesh());
}

TEST_F(BandSelection, UndercutMapColoursAndRefreshesThePanel)
{
    ASSERT_NO_FATAL_FAILURE(start(21));
    TreeViewFrame* panel = scene->getTreeViewUI();
    ui->cbShowUndercuts->click();
    ASSERT_TRUE(waitJob(command));
    Mesh* m = refined->getMesh();
    ASSERT_EQ(m->colors.size(), m->vertices.size());
    // The panel is usable again after the job.
    EXPECT_TRUE(panel->isElementEnabled(UPPER_ARCH));
    ui->cbShowUndercuts->click();
    EXPECT_TRUE(m->colors.empty());
}

TEST_F(BandSelection, RefusedUndercutSwitchLeavesTheProjectAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(start(21));
    wizard->setDisabledUndercuts(false);
    answer = QMessageBox::Cancel;
    ui->cbDisableUndercutCorrection->click();
    EXPECT_FALSE(ui->cbDisableUndercutCorrection->isChecked());
    EXPECT_FALSE(wizard->getDisabledUndercuts());
    answer = QMessageBox::Ok;
    ui->cbDisableUndercutCorrection->click();
    EXPECT_TRUE(wizard->getDisabledUndercuts());
}

namespace {

int selectedFaces(const Mesh* m)
{
    return int(std::count(m->selectionFaces.begin(), m->selectionFaces.end(), true));
}

}  // namespace

// Bands painted and not yet made into bands (no switch of group, no preview,
// the step not left): a save and an autosave keep them, and the project opened
// again shows the same faces painted in the bands step. The painting stays as
// it was in the open window, ready for the next stroke.
TEST_F(BandSelection, SavesKeepThePaintedAreasAndReopeningShowsThem)
{
    for (const bool autosave : {false, true}) {
        SCOPED_TRACE(autosave ? "autosave" : "save");
        ASSERT_NO_FATAL_FAILURE(start(0));
        atStep(3);
        const QString path = dir.filePath(autosave ? "autosaved.vsp" : "saved.vsp");
        fileAnswer = path;
        window->updateDocumentState(QString(), false);
        fileAction(QStringLiteral("Save project..."))->trigger();
        ASSERT_TRUE(waitSaved());
        ASSERT_EQ(window->getCurrentDocument(), path);
        const QByteArray before = bytesOf(path);

        ui->hsLocalSelectionRadius->setValue(300);
        stroke({crown(0.3), crown(0.4)});
        stroke({crown(2.8)});
        const int painted = selectedFaces(refined->getMesh());
        ASSERT_GT(painted, 0);
        ASSERT_FALSE(exists("selection_0") || exists("selection_1"));  // painted only
        ASSERT_TRUE(window->isDocumentModified());
        if (autosave) {
            prefs->setAutoSaveActive(true);
            window->autoSaveDocument(false);
            ASSERT_TRUE(waitSaved());
            prefs->setAutoSaveActive(false);
        } else {
            fileAction(QStringLiteral("Save project..."))->trigger();
            ASSERT_TRUE(waitSaved());
        }
        EXPECT_FALSE(window->isDocumentModified());
        EXPECT_NE(bytesOf(path), before);
        // The painting is still there to go on with.
        EXPECT_EQ(selectedFaces(refined->getMesh()), painted);
        EXPECT_TRUE(command->isStarted());

        // The file holds the areas and the step it was saved in.
        {
            std::unique_ptr<WorkerDataIM> file(workervsp(path, QString()));
            ASSERT_FALSE(file->failed()) << file->error.toStdString();
            EXPECT_EQ(file->openStep, 3);
            file->discardContents();
        }
        // Opened again, the bands step shows the same faces painted. (This
        // scene's earlier steps are not complete: the step is entered here as
        // the user would.)
        MainWindow fresh(prefs);
        fresh.importModel(path);
        ASSERT_TRUE(scenetest::waitFor([&fresh] { return fresh.getMenuBar()->isEnabled(); }, 20000));
        CustomOpenGLScene* again = fresh.getScene();
        EXPECT_NE(again->getObjectByName(QStringLiteral("selection_0")), nullptr);
        EXPECT_NE(again->getObjectByName(QStringLiteral("selection_1")), nullptr);
        auto* reopened = dynamic_cast<CmdManualSelection*>(fresh.getWizard()->getCommand(3));
        ASSERT_NE(reopened, nullptr);
        if (fresh.getWizard()->getCurrentStepCommandTool() != reopened) {
            fresh.getWizard()->leaveCurrentStep();
            fresh.getWizard()->setCurrentStep(int(fresh.getWizard()->getSteps().indexOf(3)));
            reopened->initialize();
        }
        EXPECT_TRUE(reopened->isStarted());
        Object3D* arch = again->getObjectByName(refined->getName());
        ASSERT_NE(arch, nullptr);
        EXPECT_EQ(selectedFaces(arch->getMesh()), painted);

        command->leave();
        window->newDocument();
        refined = nullptr;
    }
}

TEST_F(BandSelection, BandsComeBackFromTheStoredAreas)
{
    setUpScheme(0, 60, 12);
    auto* cmd = dynamic_cast<CmdManualSelection*>(wizard->getCommand(3));
    addBand(0, 2.8);
    addBand(1, 0.4);
    addBand(3, 0.6);
    for (const char* name : {"band_0", "band_1", "band_3"}) scene->removeObject(scene->getObjectByName(name));
    EXPECT_FALSE(cmd->isCompleted());
    cmd->restoreDerivedEntities();
    EXPECT_TRUE(cmd->isCompleted());
    EXPECT_TRUE(exists("band_2")) << "the extension of the positive side is the first extension band";
    EXPECT_FALSE(scene->getObjectByName("band_0")->isSavedInDocument());
}
