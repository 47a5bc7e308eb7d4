// One workflow walked on one real scan in the shown main window, as a user
// walks it: the workflow chosen on the chooser, the scan imported through the
// import page, then every step of the scheme in order, each given the picks
// it asks for from the scan's table of points (RealScanTable.h), and Next
// clicked until the export. Every file written is judged as the printer's
// software reads it (CGAL: closed, edge-manifold, outward, free of
// self-intersections) and counted in pieces. A cell fails where a step
// cannot be passed, with the workflow, scan, step and what the program said.
// A cell recorded as known open (KnownOpenCells.h) that stops exactly where
// recorded is skipped instead, and says so; one that now exports sound files
// passes and says that its entry is to be dropped.
//
// The Melvo cell takes two scans, the upper and the lower arch of one mouth:
// the upper one opened as the program's start-up model, both posed as the
// orientation leaves them (from their tooth labels: the scans are not
// registered to each other), then the unloading areas, bars, internal models,
// boundaries and appliance to the export, the project saved, opened again and
// exported again to the same bytes.
//
// Each cell prints one line:
//   [cell] <workflow> | <scan> | <exported; file verdicts | blocked at <step>: <reason>> | <secs>
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppMeshFiles.h"
#include "Curve3D.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "MeshComponents.h"
#include "MessageOnScene.h"
#include "Object3D.h"
#include "KnownOpenCells.h"
#include "OverlayLogFrame.h"
#include "RealScanFiles.h"
#include "RealScanTable.h"
#include "MelvoFlowKit.h"
#include "RealScanLabels.h"
#include "SessionSolidKit.h"
#include "SessionTestKit.h"
#include "SolidCheck.h"
#include "cleaner.h"
#include "steps/cmdddtransferbite/cmdddtransferbite.h"
#include "steps/cmdarms/cmdarms.h"
#include "steps/cmdbrackets/cmdbrackets.h"
#include "steps/cmddigitaldistalizer/cmddigitaldistalizer.h"
#include "tools/scdigitaldistalizercurve.h"
#include "menu/cmdeditor.h"
#include "steps/cmdmakeorthoframe/cmdmakeorthoframe.h"
#include "steps/cmdmanualselection/cmdmanualselection.h"
#include "steps/cmdlocalchanges/cmdlocalchanges.h"
#include "steps/cmdmelvoeditor/cmdmelvoeditor.h"
#include "steps/cmdorthomodelsorienter/cmdorthomodelsorienter.h"
#include "steps/cmdrpepositioner/cmdrpepositioner.h"
#include "steps/cmdsupports/cmdsupports.h"
#include "steps/cmdteethsegmentation/cmdteethsegmentation.h"
#include "steps/cmdtransferbite/cmdtransferbite.h"
#include "steps/cmdunloadingareas/cmdunloadingareas.h"
#include "steps/cmdunloadingbars/cmdunloadingbars.h"
#include "steps/cmdwizardchoice/cmdwizardchoice.h"
#include "wizard.h"

namespace realscan {

using meshkernel::Mesh;
using meshkernel::point;

// A workflow as the chooser offers it: its button, and what the page asks
// besides (the lower arch, the TADs placed by hand).
struct Workflow {
    const char* name;  // the cell's name: letters, digits and '_'
    int button;        // CmdWizardChoice's workflow button
    int scheme;        // the scheme the choice ends in
    bool lower = false;
    // The TADs placed by hand on the palate ("manually aligned"): the box of
    // the expander families, or of the distalizer families.
    enum Tads { NoTads, ManualTads, ManualTadsDistalizer } tads = NoTads;
};

// A cell: a workflow on a scan (the Melvo: on an upper scan and the lower
// scan of the same mouth).
struct Cell {
    Workflow workflow;
    const ScanTable* scan;
    const ScanTable* opposing = nullptr;
};

// The scan column of the cell's line.
inline QString scanOf(const Cell& cell)
{
    return cell.opposing ? QStringLiteral("%1 + %2").arg(QLatin1String(cell.scan->name), QLatin1String(cell.opposing->name))
                         : QLatin1String(cell.scan->name);
}

inline void PrintTo(const Cell& cell, std::ostream* os) { *os << cell.workflow.name << " on " << qPrintable(scanOf(cell)); }

inline std::string cellName(const ::testing::TestParamInfo<Cell>& info)
{
    return info.param.opposing ? std::string(info.param.scan->name) + "_with_" + info.param.opposing->name
                               : std::string(info.param.scan->name);
}

inline bool haveScans() { return realscans::present(); }

// The one line a run without the scans prints (ctest reads it as "skipped").
inline void sayScansAbsent()
{
    static bool said = false;
    if (said) return;
    said = true;
    std::printf("Real scans absent: no folder %s/stl (VD_REAL_SCANS names another); every cell skipped\n",
                realscans::folder().c_str());
    std::fflush(stdout);
}

// Thrown where a known open cell stops as recorded: the walk ends there and
// the cell skips.
struct KnownOpen : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The cells of a workflow: on the scans given, or on every scan of its jaw.
inline std::vector<Cell> cellsOn(const Workflow& workflow, const std::vector<const ScanTable*>& scans)
{
    std::vector<Cell> cells;
    for (const ScanTable* scan : scans) cells.push_back({workflow, scan});
    return cells;
}
inline std::vector<Cell> cellsOfJaw(const Workflow& workflow)
{
    return cellsOn(workflow, workflow.lower ? lowerScans() : upperScans());
}

// A rigid motion fitted to point pairs (least squares).
struct RigidMotion {
    Eigen::Matrix3d r = Eigen::Matrix3d::Identity();
    Eigen::Vector3d t = Eigen::Vector3d::Zero();
    point operator()(const point& p) const
    {
        const Eigen::Vector3d q = r * Eigen::Vector3d(p[0], p[1], p[2]) + t;
        return point(float(q[0]), float(q[1]), float(q[2]));
    }
    point direction(const point& d) const
    {
        const Eigen::Vector3d q = r * Eigen::Vector3d(d[0], d[1], d[2]);
        return point(float(q[0]), float(q[1]), float(q[2]));
    }
};

inline RigidMotion fitMotion(const std::vector<point>& from, const std::vector<point>& to)
{
    RigidMotion m;
    const size_t n = std::min(from.size(), to.size());
    if (n < 3) return m;
    Eigen::Vector3d ca = Eigen::Vector3d::Zero(), cb = Eigen::Vector3d::Zero();
    for (size_t i = 0; i < n; ++i) {
        ca += Eigen::Vector3d(from[i][0], from[i][1], from[i][2]);
        cb += Eigen::Vector3d(to[i][0], to[i][1], to[i][2]);
    }
    ca /= double(n);
    cb /= double(n);
    Eigen::Matrix3d h = Eigen::Matrix3d::Zero();
    for (size_t i = 0; i < n; ++i)
        h += (Eigen::Vector3d(from[i][0], from[i][1], from[i][2]) - ca) *
             (Eigen::Vector3d(to[i][0], to[i][1], to[i][2]) - cb).transpose();
    Eigen::JacobiSVD<Eigen::Matrix3d> svd(h, Eigen::ComputeFullU | Eigen::ComputeFullV);
    Eigen::Matrix3d d = Eigen::Matrix3d::Identity();
    d(2, 2) = (svd.matrixV() * svd.matrixU().transpose()).determinant() < 0 ? -1.0 : 1.0;
    m.r = svd.matrixV() * d * svd.matrixU().transpose();
    m.t = cb - m.r * ca;
    return m;
}

// The centre of a face.
inline point faceCentre(const Mesh* m, size_t f)
{
    const auto& F = m->faces[f];
    return (m->vertices[size_t(F[0])] + m->vertices[size_t(F[1])] + m->vertices[size_t(F[2])]) / 3.0f;
}

// What CGAL says of one written file, and how many pieces it holds.
struct FileVerdict {
    QString file;
    ::testing::AssertionResult solid = ::testing::AssertionFailure();
    int pieces = 0;
    std::vector<int> pieceFaces;  // largest first
    size_t faces = 0;
};

inline FileVerdict judgeFile(const QString& path)
{
    FileVerdict v;
    v.file = QFileInfo(path).fileName();
    std::unique_ptr<Mesh> m(sessiontest::readAsPrinted(path));
    if (!m) {
        v.solid = ::testing::AssertionFailure() << "no mesh in the file";
        return v;
    }
    v.faces = m->faces.size();
    std::vector<int> comps, sizes;
    meshkernel::find_comps(m.get(), comps, sizes, false);
    v.pieces = int(sizes.size());
    v.pieceFaces = sizes;
    v.solid = solidcheck::isSolid(m.get());
    return v;
}

class RealScanCell : public sessiontest::MelvoFlow<sessiontest::SessionTest>,
                     public ::testing::WithParamInterface<Cell> {
protected:
    static void SetUpTestSuite()
    {
        if (!haveScans()) sayScansAbsent();
    }
    void SetUp() override
    {
        if (!haveScans()) GTEST_SKIP();
        SessionTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        cell = GetParam();
        scan = cell.scan;
        open = openCellOf(kOpenCells, QLatin1String(cell.workflow.name), scanOf(cell));
        clock.start();
    }
    void TearDown() override
    {
        if (haveScans() && scan) {
            std::printf("[step] %s: %.1f s\n", qPrintable(step), stepClock.elapsed() / 1000.0);
            if (open && !knownOpen && !HasFailure())
                summary += QStringLiteral("; known open entry to drop: the cell now exports sound files");
            std::printf("[cell] %s | %s | %s | %.0f s\n", cell.workflow.name, qPrintable(scanOf(cell)),
                        summary.isEmpty() ? "not reached" : qPrintable(summary), clock.elapsed() / 1000.0);
            std::fflush(stdout);
        }
        SessionTest::TearDown();
    }

    // ---- reporting ----

    // The step under way, for the failures.
    void enter(const QString& stepName)
    {
        if (!step.isEmpty()) std::printf("[step] %s: %.1f s\n", qPrintable(step), stepClock.elapsed() / 1000.0);
        step = stepName;
        stepBoxes = boxes.size();
        stepClock.start();
    }
    std::string where() const
    {
        return std::string(cell.workflow.name) + " on " + scanOf(cell).toStdString() + ", step \"" +
               step.toStdString() + "\"";
    }
    // What the program told the user last: the box, the message on the view.
    QString programSaid() const
    {
        QStringList said;
        if (boxes.size() > stepBoxes) {
            const auto& box = boxes.back();
            said << QStringLiteral("box \"%1\"")
                        .arg(box.text +
                             (box.informative.isEmpty() ? QString() : QStringLiteral(": ") + box.informative));
        }
        MessageOnScene* item = scene->getMessageItem();
        if (item && item->isVisible() && !item->getMessage().isEmpty())
            said << QStringLiteral("view \"%1\"").arg(item->getMessage());
        QString out = said.join(QStringLiteral("; "));
        out.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return out.isEmpty() ? QStringLiteral("nothing said") : out;
    }
    // What the view shows wrong without saying it: arms drawn red.
    QString shownFaults() const
    {
        QStringList red;
        const QString redName = QColor(Qt::red).name();
        for (Curve3D* curve : scene->getAllCurves()) {
            if (!curve->isVisible() || !curve->getName().startsWith(QStringLiteral("arm"))) continue;
            int n = 0;
            for (int i = 0; curve->hasColors() && i < curve->getPointsCount(); ++i) {
                const auto c = curve->getPointColorById(i);
                n += QColor::fromRgbF(c[0], c[1], c[2]).name() == redName;
            }
            if (curve->getUniformColor().name() == redName || n > 0)
                red << QStringLiteral("%1 red at %2 of %3 points")
                           .arg(curve->getName())
                           .arg(n)
                           .arg(curve->getPointsCount());
        }
        // Arms the arms step still waits for.
        if (wizard && wizard->getCurrentStepCommand() == 5)
            for (QPushButton* b : {ui->pbArm0, ui->pbArm1, ui->pbArm2, ui->pbArm3, ui->pbArm4, ui->pbArm5})
                if (b->isVisible() && b->text() == QStringLiteral("Define"))
                    red << QStringLiteral("%1 undefined%2")
                               .arg(b->objectName(), b->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
        return red.isEmpty() ? QString() : QStringLiteral("; ") + red.join(QStringLiteral(", "));
    }
    // A step that could not be passed: the failure's message, and the summary
    // line names it. Where the cell is known open at this step the walk ends
    // here (KnownOpen).
    std::string blocked(const QString& reason)
    {
        summary = QStringLiteral("blocked at %1: %2").arg(step, reason);
        if (!notes.isEmpty()) summary += QStringLiteral(" (%1)").arg(notes.join(QStringLiteral("; ")));
        if (cellEnd(open, step, {}) == CellEnd::KnownOpen) {
            knownOpen = true;
            summary = QStringLiteral("known open (%1): %2").arg(QLatin1String(open->reason), summary);
            throw KnownOpen(summary.toStdString());
        }
        std::string message = where() + " blocked: " + reason.toStdString();
        if (open) message += std::string(" (known open at \"") + open->at + "\", not here)";
        return message;
    }

    // ---- the points of the scan where the program shows them ----

    // Table points (in the scan file's frame) in the scene's frame: the working
    // arch as imported against the same vertices where they are now.
    point now(const point& p) const { return motion(p); }
    void followArch()
    {
        const QString name = wizard->getWorkingArchName();
        for (const QString& candidate : {name + QStringLiteral("_orig"), name}) {
            Object3D* o = scene->getObjectByName(candidate);
            if (o && o->getMesh() && o->getMesh()->vertices.size() == imported.size()) {
                const std::vector<point>& v = o->getMesh()->vertices;
                std::vector<point> a, b;
                for (size_t i = 0; i < v.size(); i += 17) {
                    a.push_back(imported[i]);
                    b.push_back(v[i]);
                }
                motion = fitMotion(a, b);
                return;
            }
        }
        ADD_FAILURE() << where() << ": the working arch cannot be followed";
    }

    // ---- steps ----

    // Chooses the workflow on the chooser and imports the scan as its arch.
    void chooseAndImport()
    {
        enter(QStringLiteral("workflow choice and import"));
        wizard = window->getWizard();
        auto* choice = dynamic_cast<CmdWizardChoice*>(wizard->getCommand(0));
        ASSERT_NE(choice, nullptr);
        // A new document opens on the chooser.
        if (ui->swWorkArea->currentIndex() != 1) {
            ASSERT_NO_FATAL_FAILURE(click(ui->pbWorkFlows));
        }
        ASSERT_NO_FATAL_FAILURE(click(choice->workflowButton(cell.workflow.button)));
        // The arch the appliance is made on, where the workflow offers both.
        if (cell.workflow.lower && !ui->rbWorkLower->isChecked()) {
            ASSERT_NO_FATAL_FAILURE(click(ui->rbWorkLower));
        }
        // No scan body nor TAD head is on the real scans: the TADs are placed by hand.
        // The family's alignment boxes are on the chooser, which the choice closed.
        if (cell.workflow.tads != Workflow::NoTads) {
            ASSERT_NO_FATAL_FAILURE(click(ui->pbWorkFlows));
            ASSERT_NO_FATAL_FAILURE(
                click(cell.workflow.tads == Workflow::ManualTads ? ui->cbManualRings : ui->cbManualRings_DIST));
            ASSERT_NO_FATAL_FAILURE(click(ui->pbWorkFlows));
        }
        ASSERT_EQ(wizard->getWizardScheme(), cell.workflow.scheme) << where();

        fileAnswer = QString::fromStdString(realscans::stlPath(scan->stem));
        CmdEditor* editor = window->getEditorCommand();
        ASSERT_NO_FATAL_FAILURE(click(scan->upper ? ui->pbImportUpperArch : ui->pbImportLowerArch));
        const QString name = scan->upper ? QStringLiteral("upperArch") : QStringLiteral("lowerArch");
        ASSERT_TRUE(scenetest::waitFor([&] { return scene->getObjectByName(name) && editor->isOpen(); }, 60000))
            << blocked(QStringLiteral("the scan was not imported (%1)").arg(programSaid()));
        ASSERT_EQ(wizard->isUpperWorkingArch(), scan->upper) << where();
        imported = scene->getObjectByName(name)->getMesh()->vertices;
        // Nothing to mend on the scan: "Accept without changes".
        ASSERT_NO_FATAL_FAILURE(click(ui->pbCancelEditorChanges));
        ASSERT_TRUE(scenetest::waitFor([&] { return !editor->isOpen() && ui->tbNext->isEnabled(); }, 60000))
            << blocked(QStringLiteral("the model editor did not close (%1)").arg(programSaid()));
        motion = RigidMotion();
    }

    // Next, and the wizard on the following step with its window usable.
    void next()
    {
        const int at = wizard->getCurrentStep();
        // The step's state follows its last action at once (the signals are
        // direct): a short grace for the repaint only.
        ASSERT_TRUE(scenetest::waitFor([this] { return ui->tbNext->isVisible() && ui->tbNext->isEnabled(); }, 2000))
            << blocked(QStringLiteral("Next stays disabled (%1%2)").arg(programSaid(), shownFaults()));
        QTest::mouseClick(ui->tbNext, Qt::LeftButton);
        // On the next step once its start (a build behind the busy page) is done.
        ASSERT_TRUE(scenetest::waitFor([this, at] { return wizard->getCurrentStep() == at + 1 && !busy(); }, kLongWork))
            << blocked(QStringLiteral("Next did not lead on (%1)").arg(programSaid()));
    }
    bool busy() const { return ui->stackedWidgetCommandUI->currentIndex() == Ui_MainFrame::PageWaiterIndex; }

    // The five reference points double-clicked, the orientation computed.
    void orient()
    {
        enter(QStringLiteral("orientation"));
        auto* orienter = dynamic_cast<CmdOrthoModelsOrienter*>(wizard->getCommand(1));
        ASSERT_NE(orienter, nullptr);
        ASSERT_TRUE(scenetest::waitFor([orienter] { return orienter->getStep() == 3; }, 10000))
            << blocked(QStringLiteral("the picks are not asked for (%1)").arg(programSaid()));
        followArch();
        QSignalSpy oriented(orienter, &Command::definitionAdded);
        const point picks[5] = {scan->incisal, scan->posterior[0], scan->posterior[1], scan->posterior[2],
                                scan->posterior[3]};
        for (int k = 0; k < 5; ++k) {
            const QPoint at = pixelOf(now(picks[k]));
            ASSERT_TRUE(view()->rect().contains(at))
                << blocked(QStringLiteral("reference point %1 is off the view").arg(k + 1));
            QTest::mouseDClick(view(), Qt::LeftButton, Qt::NoModifier, at);
            if (k < 4) {
                ASSERT_EQ(orienter->getRefPoints().size(), size_t(k + 1))
                    << blocked(QStringLiteral("reference point %1 was not taken (%2)").arg(k + 1).arg(programSaid()));
            }
        }
        ASSERT_TRUE(oriented.count() > 0 || oriented.wait(60000))
            << blocked(QStringLiteral("no orientation came of the picks (%1)").arg(programSaid()));
        ASSERT_NO_FATAL_FAILURE(next());
        followArch();
        // The arch in the system's frame: the teeth toward -Y on an upper arch
        // (+Y on a lower one), the incisors toward +Z, the midline at x = 0.
        const point teeth = motion.direction(scan->occlusal);
        const point incisal = now(scan->incisal);
        EXPECT_GT(meshkernel::dot(teeth, point(0, scan->upper ? -1.0f : 1.0f, 0)), 0.8f) << where();
        EXPECT_LT(std::fabs(incisal[0]), 3.0f) << where();
        EXPECT_GT(incisal[2], now(scan->bandMolar[0].centre)[2] + 10.0f) << where();
    }

    // The expander placed by the program, applied by moving on.
    void expander()
    {
        enter(QStringLiteral("expander position"));
        auto* positioner = dynamic_cast<CmdRPEPositioner*>(wizard->getCommand(2));
        ASSERT_NE(positioner, nullptr);
        ASSERT_TRUE(scenetest::waitFor([positioner] { return positioner->getWorkingExpander() != nullptr; }, 30000))
            << blocked(QStringLiteral("no expander was placed (%1)").arg(programSaid()));
        ASSERT_NO_FATAL_FAILURE(next());
    }

    // A brush stroke as the mouse makes it: a double click that starts the
    // brush, held and dragged through the points, released.
    void brushStroke(const std::vector<point>& path)
    {
        if (path.empty()) return;
        const QPoint start = pixelOf(path.front());
        QTest::mousePress(view(), Qt::LeftButton, Qt::NoModifier, start);
        QTest::mouseRelease(view(), Qt::LeftButton, Qt::NoModifier, start);
        QTest::mouseDClick(view(), Qt::LeftButton, Qt::NoModifier, start);
        for (size_t i = 1; i < path.size(); ++i) QTest::mouseMove(view(), pixelOf(path[i]));
        QTest::mouseRelease(view(), Qt::LeftButton, Qt::NoModifier, pixelOf(path.back()));
    }
    // The ring a band covers round a molar's crown, in the scene's frame.
    std::vector<point> bandRing(const Molar& molar) const
    {
        const point c = now(molar.centre);
        std::vector<point> ring;
        for (int k = 0; k <= 16; ++k) {
            const double a = 2.0 * M_PI * k / 16.0;
            ring.push_back(c + point(float(molar.radius * std::cos(a)), 0.0f, float(molar.radius * std::sin(a))));
        }
        return ring;
    }

    // The band areas painted round both band molars; Next makes the bands.
    void bands()
    {
        enter(QStringLiteral("bands"));
        auto* selection = dynamic_cast<CmdManualSelection*>(wizard->getCommand(3));
        ASSERT_NE(selection, nullptr);
        ASSERT_TRUE(selection->isStarted()) << blocked(QStringLiteral("the brush is not ready"));
        // Where the bands are optional the step opens on its results: "Redefine" paints.
        if (ui->pbRedefineSelection->isVisible()) {
            ASSERT_NO_FATAL_FAILURE(click(ui->pbRedefineSelection));
        }
        // The slider holds the radius as a share of the arch's size.
        Object3D* refined =
            scene->getObjectByName(scan->upper ? QStringLiteral("upper_refined") : QStringLiteral("lower_refined"));
        ASSERT_NE(refined, nullptr) << blocked(QStringLiteral("no refined arch to paint on"));
        refined->getMesh()->need_bsphere();
        ui->hsLocalSelectionRadius->setValue(int(std::lround(kBrushRadius * 4000.0f / refined->getMesh()->bsphere.r)));
        // Where the step opens on the crowns' side, the rings are stroked seen from
        // the biting side, as the suite has always painted them.
        if (std::fabs(scene->getPickingDirection()[1]) < 0.5f) {
            OverlayLogFrame* overlay = scene->getOverlayUI();
            click(scan->upper ? overlay->getBottomViewButton() : overlay->getTopViewButton());
        }
        for (const Molar& molar : scan->bandMolar) brushStroke(bandRing(molar));
        ASSERT_TRUE(selection->isDefined())
            << blocked(QStringLiteral("the painted areas do not make both bands (%1)").arg(programSaid()));
        ASSERT_NO_FATAL_FAILURE(next());
        for (const char* band : {"band_0", "band_1"})
            ASSERT_NE(scene->getObjectByName(QLatin1String(band)), nullptr)
                << blocked(QStringLiteral("%1 was not built").arg(QLatin1String(band)));
    }

    // A point of a band for an arm's end: on its side toward the midline, at
    // its front or back.
    std::pair<point, int> bandEnd(const QString& band, bool anterior) const
    {
        const Mesh* m = scene->getObjectByName(band)->getMesh();
        auto centre = [m](size_t f) { return faceCentre(m, f); };
        // The inner third by distance to the midline, then the extreme along Z.
        std::vector<float> ax;
        for (size_t f = 0; f < m->faces.size(); ++f) ax.push_back(std::fabs(centre(f)[0]));
        std::vector<float> sorted = ax;
        std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 3), sorted.end());
        const float inner = sorted[sorted.size() / 3];
        int best = -1;
        for (size_t f = 0; f < m->faces.size(); ++f) {
            if (ax[f] > inner) continue;
            if (best < 0 ||
                (anterior ? centre(f)[2] > centre(size_t(best))[2] : centre(f)[2] < centre(size_t(best))[2]))
                best = int(f);
        }
        return {centre(size_t(best)), best};
    }
    // The band on the patient's right (x <= 0) or left.
    QString bandOnSide(bool right) const
    {
        for (const char* name : {"band_0", "band_1"}) {
            Object3D* band = scene->getObjectByName(QLatin1String(name));
            if (!band) continue;
            band->getMesh()->need_bbox();
            const float x = (band->getMesh()->bbox.min[0] + band->getMesh()->bbox.max[0]) * 0.5f;
            if ((x <= 0.0f) == right) return QLatin1String(name);
        }
        return QString();
    }

    // The TAD on the patient's right (x <= 0) or left; of two on a side the
    // front one.
    QString screwOnSide(bool right) const
    {
        QString best;
        float front = -1e9f;
        for (int i = 0; i < 6; ++i) {
            Object3D* screw = scene->getObjectByName(QStringLiteral("screw_%1").arg(i));
            if (!screw || !screw->getMesh()) continue;
            const point o = screw->getMesh()->getXrefO();
            if ((o[0] <= 0.0f) == right && o[2] > front) {
                front = o[2];
                best = screw->getName();
            }
        }
        return best;
    }

    // Every arm the step asks for, defined by its button and the pick it prompts.
    void arms()
    {
        enter(QStringLiteral("arms"));
        auto* command = dynamic_cast<CmdArms*>(wizard->getCommand(5));
        ASSERT_NE(command, nullptr);
        ASSERT_TRUE(command->isStarted()) << blocked(QStringLiteral("the arms step did not start"));
        QPushButton* buttons[6] = {ui->pbArm0, ui->pbArm1, ui->pbArm2, ui->pbArm3, ui->pbArm4, ui->pbArm5};
        for (QPushButton* button : buttons) {
            if (!button->isVisible() || !button->isEnabled() || button->text() != QStringLiteral("Define")) continue;
            ASSERT_NO_FATAL_FAILURE(click(button));
            const QString prompt = scene->getMessageItem()->getMessage();
            const int k = int(std::find(std::begin(buttons), std::end(buttons), button) - std::begin(buttons));
            // The side the prompt names; the side arms without a prompt of their own go to.
            const bool right = prompt.isEmpty() ? k % 2 == 0
                                                : prompt.contains(QStringLiteral("right band")) ||
                                                      prompt.contains(QStringLiteral("right TAD"));
            if (prompt.contains(QStringLiteral("TAD screw"))) {
                const QString screw = screwOnSide(right);
                ASSERT_FALSE(screw.isEmpty()) << blocked(QStringLiteral("no TAD for \"%1\"").arg(prompt));
                emit scene->pointPickedOnObject(scene->getObjectByName(screw)->getMesh()->getXrefO(), 0, screw);
            } else {
                const QString band = bandOnSide(right);
                ASSERT_FALSE(band.isEmpty()) << blocked(QStringLiteral("no band for \"%1\"").arg(prompt));
                const auto [at, face] = bandEnd(band, prompt.contains(QStringLiteral("anterior")));
                emit scene->pointPickedOnObject(at, face, band);
            }
            ASSERT_EQ(button->text(), QStringLiteral("Redefine"))
                << blocked(QStringLiteral("\"%1\" answered with the arm undefined (%2)")
                               .arg(QString(prompt).replace(QLatin1Char('\n'), QLatin1Char(' ')), programSaid()));
        }
        ASSERT_NO_FATAL_FAILURE(next());
    }

    // The TADs placed by hand: for each slot its button, a pick on the palate
    // (the step comes before the orientation: the scan is picked where it
    // lies), the ring confirmed; Next rebuilds the arch round them.
    void tads()
    {
        enter(QStringLiteral("TADs"));
        ASSERT_TRUE(scan->palate) << blocked(QStringLiteral("the scan holds no palate for the TADs"));
        const int count = wizard->schemeHaveFourTADS() ? 4 : 2;
        QPushButton* pick[4] = {ui->pbPickTADS1, ui->pbPickTADS2, ui->pbPickTADS3, ui->pbPickTADS4};
        const QString arch = wizard->getWorkingArchName();
        for (int k = 0; k < count; ++k) {
            ASSERT_NO_FATAL_FAILURE(click(pick[k]));
            emit scene->pointPickedOnObject(now(scan->tads[k]), 0, arch);
            ASSERT_TRUE(scenetest::waitFor([this] { return ui->pbConfirmManualPosition->isEnabled(); }, 10000))
                << blocked(QStringLiteral("no ring was placed for TAD %1 (%2)").arg(k + 1).arg(programSaid()));
            ASSERT_NO_FATAL_FAILURE(click(ui->pbConfirmManualPosition));
        }
        ASSERT_NO_FATAL_FAILURE(next());
    }

    // A point of a band on its outer side: the farthest from the midline.
    std::pair<point, int> bandOuterPoint(const QString& band) const
    {
        const Mesh* m = scene->getObjectByName(band)->getMesh();
        int best = -1;
        float out = -1e9f;
        for (size_t f = 0; f < m->faces.size(); ++f)
            if (std::fabs(faceCentre(m, f)[0]) > out) {
                out = std::fabs(faceCentre(m, f)[0]);
                best = int(f);
            }
        return {faceCentre(m, size_t(best)), best};
    }

    // A hole in each retainer band, on its outer side.
    void retainerHoles()
    {
        enter(QStringLiteral("retainer holes"));
        for (bool right : {true, false}) {
            const QString band = bandOnSide(right);
            if (band.isEmpty()) continue;
            const int before = int(scene->getAllMarkerStartingWithName(QStringLiteral("rhole_")).size());
            ASSERT_NO_FATAL_FAILURE(click(ui->pbAddRetainerHole));
            const auto [at, face] = bandOuterPoint(band);
            emit scene->pointPickedOnObject(at, face, band);
            ASSERT_GT(scene->getAllMarkerStartingWithName(QStringLiteral("rhole_")).size(), before)
                << blocked(QStringLiteral("no hole was placed on %1 (%2)").arg(band, programSaid()));
        }
        ASSERT_NO_FATAL_FAILURE(next());
    }

    // The two retainer supports, each between the bands: the front one and
    // the back one.
    void retainerSupports()
    {
        enter(QStringLiteral("retainer supports"));
        for (int k : {0, 1}) {
            ASSERT_NO_FATAL_FAILURE(click(k == 0 ? ui->pbRSupport0 : ui->pbRSupport1));
            for (bool right : {true, false}) {
                const QString band = bandOnSide(right);
                ASSERT_FALSE(band.isEmpty()) << blocked(QStringLiteral("no band for support %1").arg(k));
                const auto [at, face] = bandEnd(band, k == 0);
                emit scene->pointPickedOnObject(at, face, band);
            }
            ASSERT_NE(scene->getCurveByName(QStringLiteral("retsupp_%1").arg(k)), nullptr)
                << blocked(QStringLiteral("support %1 was not drawn (%2)").arg(k).arg(programSaid()));
        }
        ASSERT_NO_FATAL_FAILURE(next());
    }

    // One additional arm by its button and its two picks.
    void drawAdditionalArm(const std::pair<point, int>& from, const QString& fromName, const std::pair<point, int>& to,
                           const QString& toName)
    {
        const qsizetype before = scene->getAllObjectStartingWithName(QStringLiteral("armAdd_def_")).size();
        ASSERT_NO_FATAL_FAILURE(click(ui->pbAddArm));
        emit scene->pointPickedOnObject(from.first, from.second, fromName);
        emit scene->pointPickedOnObject(to.first, to.second, toName);
        ASSERT_EQ(scene->getAllObjectStartingWithName(QStringLiteral("armAdd_def_")).size(), before + 1) << blocked(
            QStringLiteral("the additional arm from %1 to %2 was not drawn (%3)").arg(fromName, toName, programSaid()));
        ASSERT_NO_FATAL_FAILURE(click(ui->pbPreview_Arms));  // closes the arm's editor
        ASSERT_TRUE(scenetest::waitFor([this] { return !busy(); }, kLongWork))
            << blocked(QStringLiteral("the preview did not end"));
    }
    // The face centre of a band nearest to a point.
    std::pair<point, int> bandPointNear(const QString& band, const point& p) const
    {
        const Mesh* m = scene->getObjectByName(band)->getMesh();
        std::pair<point, int> best{p, -1};
        float d = 1e30f;
        for (size_t f = 0; f < m->faces.size(); ++f) {
            const point c = faceCentre(m, f);
            if (meshkernel::dist2(c, p) < d) {
                d = meshkernel::dist2(c, p);
                best = {c, int(f)};
            }
        }
        return best;
    }
    // The framework's arms: one across the palate from the front of the right
    // band to the front of the left one, and one from each TAD to the band of
    // its side.
    void frameworkArms()
    {
        enter(QStringLiteral("additional arms"));
        const QString right = bandOnSide(true), left = bandOnSide(false);
        ASSERT_FALSE(right.isEmpty() || left.isEmpty()) << blocked(QStringLiteral("no bands for the arms"));
        ASSERT_NO_FATAL_FAILURE(drawAdditionalArm(bandEnd(right, true), right, bandEnd(left, true), left));
        for (int i = 0; i < 6; ++i) {
            const QString screw = QStringLiteral("screw_%1").arg(i);
            Object3D* s = scene->getObjectByName(screw);
            if (!s || !s->getMesh()) continue;
            const point o = s->getMesh()->getXrefO();
            const QString band = o[0] <= 0.0f ? right : left;
            ASSERT_NO_FATAL_FAILURE(drawAdditionalArm({o, 0}, screw, bandPointNear(band, o), band));
        }
        ASSERT_NO_FATAL_FAILURE(next());
    }

    // The picks of a tooth in the table, or null.
    const ToothPicks* picksOf(const QString& tooth) const
    {
        for (const ToothPicks& t : scan->teeth)
            if (tooth == QLatin1String(t.tooth)) return &t;
        return nullptr;
    }

    // A segmentation run: every tooth the run asks for that the table holds
    // double-clicked on its buccal and lingual gum line (the step turns the
    // arch to the side it asks for), the others skipped. In the distalizer's
    // mode the supporting teeth are chosen first.
    void segmentation(int command)
    {
        enter(QStringLiteral("teeth segmentation"));
        auto* seg = dynamic_cast<CmdTeethSegmentation*>(wizard->getCommand(command));
        ASSERT_NE(seg, nullptr);
        ASSERT_TRUE(scenetest::waitFor([seg] { return seg->isStarted(); }, 30000))
            << blocked(QStringLiteral("the segmentation did not start"));
        if (seg->getMode() == 1) {
            for (const char* tooth : {"16", "14", "26", "24"}) {
                auto* use = window->findChild<QToolButton*>(QStringLiteral("tbToothA") + QLatin1String(tooth));
                ASSERT_NE(use, nullptr) << tooth;
                if (picksOf(QLatin1String(tooth)) && !use->isChecked()) {
                    ASSERT_NO_FATAL_FAILURE(click(use));
                }
            }
        }
        QStringList failed;
        ASSERT_NO_FATAL_FAILURE(segmentationRun(seg, failed));
        // The distalizer's supporting tooth the program could not identify is
        // replaced by the other tooth of its pair (13 for 14, 23 for 24), as
        // the user does, and a second run segments it.
        if (seg->getMode() == 1 && !failed.isEmpty()) {
            bool again = false;
            for (const QString& tooth : failed) {
                const QString pair = tooth == QLatin1String("14")   ? QStringLiteral("13")
                                     : tooth == QLatin1String("24") ? QStringLiteral("23")
                                                                    : QString();
                auto* use = window->findChild<QToolButton*>(QStringLiteral("tbToothA") + tooth);
                auto* other = window->findChild<QToolButton*>(QStringLiteral("tbToothA") + pair);
                if (pair.isEmpty() || !picksOf(pair) || !use || !other) continue;
                if (use->isChecked()) {
                    ASSERT_NO_FATAL_FAILURE(click(use));
                }
                if (!other->isChecked()) {
                    ASSERT_NO_FATAL_FAILURE(click(other));
                }
                again = true;
            }
            if (again) {
                ASSERT_NO_FATAL_FAILURE(segmentationRun(seg, failed));
            }
        }
        // A tooth the program could not identify is left out, as its message
        // offers; the cell goes on with the others and names it.
        if (!failed.isEmpty())
            notes << QStringLiteral("teeth not identified: %1").arg(failed.join(QStringLiteral(", ")));
        ASSERT_NO_FATAL_FAILURE(next());
    }
    void segmentationRun(CmdTeethSegmentation* seg, QStringList& failed)
    {
        ASSERT_NO_FATAL_FAILURE(click(ui->pbStartSegmentation));
        for (int guard = 0; guard < 40 && ui->pbStartSegmentation->isChecked(); ++guard) {
            const QString tooth = seg->getQueue().value(seg->getQueueIndex());
            const ToothPicks* picks = picksOf(tooth);
            if (!picks) {
                ASSERT_NO_FATAL_FAILURE(click(ui->pbSkipToothDefinition));
                continue;
            }
            QSignalSpy identified(seg, &CmdTeethSegmentation::toothIdentificationFinished);
            for (const point& p : {picks->buccal, picks->lingual}) {
                const QPoint at = pixelOf(now(p));
                ASSERT_TRUE(view()->rect().contains(at))
                    << blocked(QStringLiteral("the gum line of %1 is off the view").arg(tooth));
                QTest::mouseDClick(view(), Qt::LeftButton, Qt::NoModifier, at);
            }
            ASSERT_TRUE(identified.count() > 0 || identified.wait(60000))
                << blocked(QStringLiteral("tooth %1 was not identified (%2)").arg(tooth, programSaid()));
            if (!identified.at(0).at(1).toBool()) failed << tooth;
        }
        ASSERT_FALSE(ui->pbStartSegmentation->isChecked()) << blocked(QStringLiteral("the run does not end"));
    }

    // The brackets the program places; in the bracket-tray scheme the trays
    // are exported from here.
    void brackets()
    {
        enter(QStringLiteral("brackets"));
        auto* command = dynamic_cast<CmdBrackets*>(wizard->getCommand(17));
        ASSERT_NE(command, nullptr);
        ASSERT_FALSE(scene->getAllObjectStartingWithName(QStringLiteral("bracket_")).isEmpty())
            << blocked(QStringLiteral("no bracket was placed (%1)").arg(programSaid()));
        if (!wizard->isBracketTray()) {
            ASSERT_NO_FATAL_FAILURE(next());
            return;
        }
        enter(QStringLiteral("export"));
        const QString folder = exportFolder(QStringLiteral("trays"));
        fileAnswer = folder + QStringLiteral("/tray.stl");
        QSignalSpy done(command, &CmdBrackets::bracketTrayExported);
        ASSERT_NO_FATAL_FAILURE(click(ui->pbIBGenericExport));
        ASSERT_TRUE(done.count() > 0 || done.wait(kLongWork)) << blocked(QStringLiteral("the export did not end"));
        exported = meshFilesIn(folder);
        ASSERT_FALSE(exported.isEmpty()) << blocked(QStringLiteral("nothing was written (%1)").arg(programSaid()));
    }

    // The transfer bite finished and exported.
    void transferBite()
    {
        enter(QStringLiteral("transfer bite"));
        auto* bite = dynamic_cast<CmdTransferBite*>(wizard->getCommand(18));
        ASSERT_NE(bite, nullptr);
        QSignalSpy built(bite, &CmdTransferBite::transferBiteBuilt);
        ASSERT_NO_FATAL_FAILURE(click(ui->pbPreviewTransferBite));
        ASSERT_TRUE(built.count() > 0 || built.wait(kLongWork)) << blocked(QStringLiteral("the bite was not built"));
        ASSERT_TRUE(built.at(0).at(0).toBool())
            << blocked(QStringLiteral("the bite could not be built (%1)").arg(programSaid()));
        enter(QStringLiteral("export"));
        const QString folder = exportFolder(QStringLiteral("bite"));
        fileAnswer = folder + QStringLiteral("/bite.stl");
        QSignalSpy written(bite, &CmdTransferBite::transferBiteExported);
        ASSERT_NO_FATAL_FAILURE(click(ui->pbExportTransferBite));
        ASSERT_TRUE(written.count() > 0 || written.wait(kLongWork))
            << blocked(QStringLiteral("the export did not end"));
        ASSERT_TRUE(written.at(0).at(0).toBool())
            << blocked(QStringLiteral("the export failed (%1)").arg(programSaid()));
        exported = meshFilesIn(folder);
    }

    // The distalizer the program lays out on the supporting teeth; Next
    // defines its transfer bites.
    void digitalDistalizer()
    {
        enter(QStringLiteral("digital distalizer"));
        auto* design = dynamic_cast<CmdDigitalDistalizer*>(wizard->getCommand(20));
        ASSERT_NE(design, nullptr);
        // Each side's arm shaped with its editor, the lever turned step by step
        // either way until the connector takes a valid angle.
        const std::pair<QPushButton*, const char*> sides[2] = {{ui->pbCMiddleRight, "connector_16"},
                                                               {ui->pbCMiddleLeft, "connector_26"}};
        for (const auto& [button, connector] : sides) {
            Object3D* c = scene->getObjectByName(QLatin1String(connector));
            if (!c || c->getUniformColor() != QColor(Qt::red) || !button->isVisible() || !button->isEnabled()) continue;
            ASSERT_NO_FATAL_FAILURE(click(button));
            ASSERT_NE(design->getCurveEditor(), nullptr) << blocked(QStringLiteral("no arm editor"));
            for (float v = 0.5f; v < 20.0f && c->getUniformColor() == QColor(Qt::red); v += 0.5f) {
                emit design->getCurveEditor()->updateDigitalDistalizer(v);
                if (c->getUniformColor() != QColor(Qt::red)) break;
                emit design->getCurveEditor()->updateDigitalDistalizer(-v);
            }
            ASSERT_NO_FATAL_FAILURE(click(button));
        }
        QStringList red;
        for (const char* name : {"jig_16", "jig_26", "connector_16", "connector_26", "dd_arm_1", "dd_arm_2"})
            if (Object3D* o = scene->getObjectByName(QLatin1String(name)); o && o->getUniformColor() == QColor(Qt::red))
                red << QLatin1String(name);
        ASSERT_TRUE(design->isDefined()) << blocked(
            QStringLiteral("the distalizer is not defined (%1%2)")
                .arg(programSaid(),
                     red.isEmpty() ? QString() : QStringLiteral("; shown red: ") + red.join(QStringLiteral(", "))));
        ASSERT_NO_FATAL_FAILURE(next());
    }

    // The distalizer's transfer bites placed, everything exported as STL.
    void distalizerBites()
    {
        enter(QStringLiteral("transfer bites"));
        auto* bite = dynamic_cast<CmdDDTransferBite*>(wizard->getCommand(21));
        ASSERT_NE(bite, nullptr);
        QSignalSpy placed(bite, &CmdDDTransferBite::transferBitesPlaced);
        ASSERT_NO_FATAL_FAILURE(click(ui->pbPreviewDDTransferBite));
        ASSERT_TRUE(placed.count() > 0 || placed.wait(kLongWork))
            << blocked(QStringLiteral("the bites were not placed (%1)").arg(programSaid()));
        enter(QStringLiteral("export"));
        const QString folder = exportFolder(QStringLiteral("distalizer"));
        fileAnswer = folder + QStringLiteral("/case.stl");
        QSignalSpy written(bite, &CmdDDTransferBite::exportFinished);
        ASSERT_NO_FATAL_FAILURE(click(ui->pbExportDD));
        ASSERT_TRUE(written.count() > 0 || written.wait(kLongWork))
            << blocked(QStringLiteral("the export did not end"));
        ASSERT_TRUE(written.at(0).at(0).toBool())
            << blocked(QStringLiteral("files not written: %1").arg(bite->lastFailedFiles().join(QStringLiteral(", "))));
        exported = meshFilesIn(folder);
    }

    // The supports the program makes; moving on builds the framework.
    void supports()
    {
        enter(QStringLiteral("supports"));
        auto* command = dynamic_cast<CmdSupports*>(wizard->getCommand(6));
        ASSERT_NE(command, nullptr);
        // A bar between the bands the step did not make: its button, then its
        // ends behind the palate on the right band and the left one.
        for (int k : {0, 1}) {
            QPushButton* button = k == 0 ? ui->pbSupport0 : ui->pbSupport1;
            const QString bar = QStringLiteral("bar_%1").arg(k);
            if (command->isDefined() || scene->getCurveByName(bar) || !button->isVisible() || !button->isEnabled())
                continue;
            ASSERT_NO_FATAL_FAILURE(click(button));
            for (bool right : {true, false}) {
                const QString band = bandOnSide(right);
                ASSERT_FALSE(band.isEmpty()) << blocked(QStringLiteral("no band for %1").arg(bar));
                const auto [at, face] = bandEnd(band, k == 0);
                emit scene->pointPickedOnObject(at, face, band);
            }
            ASSERT_NE(scene->getCurveByName(bar), nullptr)
                << blocked(QStringLiteral("%1 was not drawn between the bands (%2)").arg(bar, programSaid()));
        }
        ASSERT_NO_FATAL_FAILURE(next());
    }

    // The review: the framework built, exported with the arch models; every
    // file judged.
    void reviewAndExport()
    {
        enter(QStringLiteral("review and export"));
        auto* frame = qobject_cast<CmdMakeOrthoFrame*>(wizard->getCommand(4));
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(scenetest::waitFor(
            [&] {
                return frame->isStarted() && !frame->isBuilding() &&
                       scene->getObjectByName(QStringLiteral("frameWork"));
            },
            300000))
            << blocked(QStringLiteral("no framework was built (%1)").arg(programSaid()));
        ASSERT_TRUE(frame->isCompleted()) << blocked(
            QStringLiteral("the framework is incomplete: %1").arg(frame->lastProblems().join(QStringLiteral("; "))));
        enter(QStringLiteral("export"));
        if (!ui->cbExportArches->isChecked())
            QTest::mouseClick(ui->cbExportArches, Qt::LeftButton, Qt::NoModifier,
                              QPoint(8, ui->cbExportArches->height() / 2));
        answer = QMessageBox::Ok;  // "Would you like to close the arch models by building the bases?"
        fileAnswer = dir.filePath(QStringLiteral("appliance.stl"));
        ASSERT_NO_FATAL_FAILURE(click(ui->pbExportFrameWork));
        ASSERT_TRUE(scenetest::waitFor([frame] { return !frame->isExporting(); }, 300000))
            << blocked(QStringLiteral("the export did not end"));
        exported = frame->lastExported();
        ASSERT_TRUE(frame->lastProblems().isEmpty())
            << blocked(QStringLiteral("the export said: %1").arg(frame->lastProblems().join(QStringLiteral("; "))));
        ASSERT_FALSE(exported.isEmpty()) << blocked(QStringLiteral("nothing was written"));
    }

    // The faces of the pieces of a file, largest first.
    static QString pieceSizes(const FileVerdict& v)
    {
        QStringList sizes;
        for (size_t i = 0; i < v.pieceFaces.size() && i < 5; ++i) sizes << QString::number(v.pieceFaces[i]);
        return QStringLiteral(" of %1 faces").arg(sizes.join(QStringLiteral(" + ")));
    }
    // A new folder for the files of one export.
    QString exportFolder(const QString& name)
    {
        QDir(dir.path()).mkpath(name);
        return dir.filePath(name);
    }
    // The mesh files an export wrote into its folder.
    static QStringList meshFilesIn(const QString& folder)
    {
        QStringList files;
        for (const QFileInfo& f :
             QDir(folder).entryInfoList({QStringLiteral("*.stl"), QStringLiteral("*.ply")}, QDir::Files, QDir::Name))
            files << f.absoluteFilePath();
        return files;
    }

    // Each file written: a solid in one piece (the appliance of each of these
    // workflows is one piece).
    // A file known unsound leaves the cell known open (skipped at its end)
    // when every other file is sound.
    void judgeExports()
    {
        enter(QStringLiteral("files"));
        QStringList verdicts, unsound;
        std::vector<FileVerdict> judged;
        for (const QString& path : exported) {
            const FileVerdict v = judgeFile(path);
            const bool onePiece = v.pieces == 1;
            verdicts << QStringLiteral("%1 %2%3").arg(
                v.file, v.solid ? QStringLiteral("solid") : QString::fromStdString(v.solid.message()),
                onePiece ? QString() : QStringLiteral(", %1 pieces").arg(v.pieces) + pieceSizes(v));
            if (!v.solid || !onePiece) unsound << verdicts.back();
            judged.push_back(v);
        }
        summary = QStringLiteral("exported; %1").arg(verdicts.join(QStringLiteral("; ")));
        if (!notes.isEmpty()) summary += QStringLiteral(" (%1)").arg(notes.join(QStringLiteral("; ")));
        if (cellEnd(open, QString(), unsound) == CellEnd::KnownOpen) {
            knownOpen = true;
            summary = QStringLiteral("known open (%1): %2").arg(QLatin1String(open->reason), summary);
            return;
        }
        for (const FileVerdict& v : judged) {
            EXPECT_TRUE(v.solid) << where() << ": " << v.file.toStdString();
            EXPECT_EQ(v.pieces, 1) << where() << ": " << v.file.toStdString() << " holds " << v.pieces << " pieces";
        }
        if (open && !unsound.isEmpty())
            ADD_FAILURE() << where() << ": known open at \"" << open->at << "\", but written unsound: "
                          << unsound.join(QStringLiteral("; ")).toStdString();
    }

    // ---- the Melvo appliance, on the two arches of one mouth ----

    // A scan read as the program reads it, with its face labels, posed as the
    // orientation leaves it (the crowns' tips at y = tipLevel), and its teeth.
    struct LabelledArch {
        std::unique_ptr<Mesh> mesh;
        std::vector<int> labels;
        std::map<int, realscanlabels::Tooth> teeth;
    };
    static LabelledArch posedArch(const ScanTable& table, float tipLevel)
    {
        LabelledArch a;
        std::unique_ptr<Mesh> read(readModelFile(QString::fromStdString(realscans::stlPath(table.stem))));
        if (!read) return a;
        a.labels = realscanlabels::faceLabels(QString::fromStdString(realscans::plyPath(table.stem)), *read);
        if (a.labels.empty()) return a;
        a.mesh.reset(realscanlabels::posedCopy(*read, a.labels, table.upper, tipLevel));
        a.teeth = realscanlabels::teethOf(*a.mesh, a.labels, table.upper,
                                          realscanlabels::Frame{point(0, 1, 0), point(0, 0, 1), point(1, 0, 0)});
        return a;
    }
    // Closed boundary marks on the crowns seen from their occlusal side: along
    // the inner side of the teeth from the right end to the left one and back
    // along the outer side, half-way from each crown's centre to its gum line,
    // the last one next to the first.
    static std::vector<point> boundaryMarks(const LabelledArch& a, bool upper)
    {
        std::vector<const realscanlabels::Tooth*> chain;
        const int r = upper ? 10 : 40, l = upper ? 20 : 30;
        for (int k = 7; k >= 1; --k)
            if (a.teeth.count(r + k)) chain.push_back(&a.teeth.at(r + k));
        for (int k = 1; k <= 7; ++k)
            if (a.teeth.count(l + k)) chain.push_back(&a.teeth.at(l + k));
        auto flat = [](const point& p) { return point(p[0], 0, p[2]); };
        std::vector<point> marks;
        for (const realscanlabels::Tooth* t : chain)
            marks.push_back(flat(t->centroid + (t->lingual - t->centroid) * 0.5f));
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            marks.push_back(flat((*it)->centroid + ((*it)->buccal - (*it)->centroid) * 0.5f));
        marks.push_back(marks.front() + meshkernel::normalized(marks.back() - marks.front()) * 1.5f);
        return marks;
    }

    // The last Melvo step's export: its button, then the files written behind the busy page.
    void exportLastMelvoStep()
    {
        auto* last = qobject_cast<CmdLocalChanges*>(wizard->getCommand(14));
        ASSERT_NE(last, nullptr) << blocked(QStringLiteral("no export step"));
        QSignalSpy written(last, &CmdLocalChanges::exportFinished);
        ASSERT_NO_FATAL_FAILURE(click(ui->pbExportInternalModels));
        ASSERT_TRUE(written.count() > 0 || written.wait(kLongWork))
            << blocked(QStringLiteral("the export did not end (%1)").arg(programSaid()));
    }
    // The Melvo workflow from the start-up model to the export, then saved,
    // opened again and exported again.
    void melvo()
    {
        enter(QStringLiteral("workflow choice and import"));
        LabelledArch upper = posedArch(*scan, 2.0f), lower = posedArch(*cell.opposing, -2.0f);
        ASSERT_TRUE(upper.mesh && lower.mesh) << blocked(QStringLiteral("the scans or their tooth labels cannot be read"));
        wizard = window->getWizard();
        QSignalSpy read(window.get(), &MainWindow::startupModelFinished);
        window->openStartupModel(QString::fromStdString(realscans::stlPath(scan->stem)));
        ASSERT_TRUE(read.count() > 0 || read.wait(30000))
            << blocked(QStringLiteral("the scan was not opened (%1)").arg(programSaid()));
        ASSERT_NO_FATAL_FAILURE(chooseWorkflow(cell.workflow.scheme));

        enter(QStringLiteral("orientation"));
        // Both arches as the orientation leaves them, with their refined models.
        for (const char* name : {"upperArch", "lowerArch", "upper_refined", "lower_refined"})
            while (Object3D* o = scene->getObjectByName(QLatin1String(name))) scene->removeObject(o);
        scene->setObject(new Mesh(*upper.mesh), QStringLiteral("upper_refined"));
        scene->setObject(new Mesh(*lower.mesh), QStringLiteral("lower_refined"));
        scene->setObject(new Mesh(*upper.mesh), QStringLiteral("upperArch"));
        scene->setObject(new Mesh(*lower.mesh), QStringLiteral("lowerArch"));
        notes << QStringLiteral("both arches posed from their tooth labels: the scans are not registered");
        const int areasStep = int(wizard->getSteps().indexOf(10));
        ASSERT_GT(areasStep, 0) << blocked(QStringLiteral("the workflow has no unloading areas"));
        wizard->navigateTo(areasStep);

        // An unloading area on each arch, painted over the first molars' crowns.
        enter(QStringLiteral("unloading areas"));
        auto* areas = dynamic_cast<CmdUnloadingAreas*>(wizard->getCommand(10));
        ASSERT_TRUE(areas && areas->isStarted()) << blocked(QStringLiteral("the step did not start"));
        auto paint = [&](const LabelledArch& a, std::initializer_list<int> teeth) {
            for (int t : teeth) {
                ASSERT_TRUE(a.teeth.count(t)) << blocked(QStringLiteral("tooth %1 is not among the labels").arg(t));
                const point c = a.teeth.at(t).tip;
                for (const point& v : a.mesh->vertices)
                    if (meshkernel::dist(v, c) < 3.0f) emit scene->pointPicked(v);
                emit scene->pickContinuoslyEnd();
            }
        };
        ui->hsLocalSelectionRadius_UBands->setValue(500);
        ASSERT_NO_FATAL_FAILURE(paint(upper, {16, 26}));
        ASSERT_NO_FATAL_FAILURE(click(ui->pbLowerActiveBands));
        ui->hsLocalSelectionRadius_UBands->setValue(500);
        ASSERT_NO_FATAL_FAILURE(paint(lower, {36, 46}));
        QSignalSpy previewed(areas, &CmdUnloadingAreas::jobFinished);
        ASSERT_NO_FATAL_FAILURE(click(ui->pbPreview_UBands));
        ASSERT_TRUE(previewed.count() > 0 || previewed.wait(kLongWork))
            << blocked(QStringLiteral("the preview did not end"));
        ASSERT_NO_FATAL_FAILURE(next());

        // The bars: right and left, each by two picks on the palatal gum line
        // of the first molar and the first premolar.
        enter(QStringLiteral("unloading bars"));
        auto* bars = dynamic_cast<CmdUnloadingBars*>(wizard->getCommand(11));
        ASSERT_TRUE(bars && bars->isStarted()) << blocked(QStringLiteral("the step did not start"));
        EXPECT_TRUE(scene->getOverlayUI()->getMessage().startsWith("Usage tip:")) << where() << ": a tip before any bar";
        Object3D* upperModel = scene->getObjectByName(QStringLiteral("upperArch"));
        auto pickOnUpper = [&](int tooth) {
            // Onto the arch from the palate's side.
            ASSERT_TRUE(upper.teeth.count(tooth)) << blocked(QStringLiteral("tooth %1 is not among the labels").arg(tooth));
            const point from = upper.teeth.at(tooth).lingual - point(0, 10, 0), along(0, 1, 0);
            int face = -1;
            float hit[3];
            ASSERT_TRUE(upperModel->IntersectWithRay(from.data(), along.data(), hit, face))
                << blocked(QStringLiteral("the palatal gum line of %1 is off the arch").arg(tooth));
            emit scene->pointPickedOnObject(point(hit[0], hit[1], hit[2]), face, QStringLiteral("upperArch"));
        };
        for (auto [barButton, molar, premolar] :
             {std::tuple{ui->pbUBarRight, 16, 14}, std::tuple{ui->pbUBarLeft, 26, 24}}) {
            ASSERT_NO_FATAL_FAILURE(click(barButton));
            ASSERT_NO_FATAL_FAILURE(pickOnUpper(molar));
            ASSERT_NO_FATAL_FAILURE(pickOnUpper(premolar));
            ASSERT_NE(bars->getEditor(), nullptr)
                << blocked(QStringLiteral("the bar from %1 to %2 was not drawn (%3)").arg(molar).arg(premolar).arg(programSaid()));
            ASSERT_NO_FATAL_FAILURE(click(barButton));
        }
        for (const char* name : {"bar_0", "bar_1"})
            EXPECT_NE(scene->getObjectByName(QLatin1String(name)), nullptr) << where() << ": " << name;

        // The internal models, built on leaving the bars (judged as they are
        // exported); the boundaries double-clicked on them.
        enter(QStringLiteral("internal models"));
        CmdMelvoEditor* shape = nullptr;
        {
            const ::testing::AssertionResult on = barsToShape(bars, shape, kLongWork, false);
            ASSERT_TRUE(on) << blocked(QString::fromStdString(on.message()) + QStringLiteral(" (%1)").arg(programSaid()));
        }
        enter(QStringLiteral("shape"));
        for (const bool up : {true, false}) {
            const ::testing::AssertionResult drawn = drawBoundary(shape, up, boundaryMarks(up ? upper : lower, up));
            ASSERT_TRUE(drawn) << blocked(QString::fromStdString(drawn.message()));
        }
        ASSERT_TRUE(shape->isDefined()) << blocked(QStringLiteral("the shape is not defined (%1)").arg(programSaid()));
        EXPECT_TRUE(solidcheck::isSolid(scene->getObjectByName(QStringLiteral("melvo_template"))->getMesh()))
            << where() << ": the template";

        // The appliance, built on leaving the shape step; every model exported
        // from the last step.
        enter(QStringLiteral("refinement and export"));
        ASSERT_NO_FATAL_FAILURE(click(ui->tbNext));
        ASSERT_TRUE(scenetest::waitFor(
            [&] { return !shape->isBuilding() && wizard->getCurrentStepCommand() == 14; }, kLongWork))
            << blocked(QStringLiteral("the appliance was not built (%1)").arg(programSaid()));
        enter(QStringLiteral("export"));
        const QString folder = exportFolder(QStringLiteral("melvo"));
        fileAnswer = folder + QStringLiteral("/case.stl");
        ASSERT_NO_FATAL_FAILURE(exportLastMelvoStep());
        const QStringList suffixes{QStringLiteral("_upper"), QStringLiteral("_lower"), QStringLiteral("_melvo")};
        for (const QString& sfx : suffixes)
            ASSERT_TRUE(QFileInfo::exists(folder + QStringLiteral("/case%1.stl").arg(sfx)))
                << blocked(QStringLiteral("case%1.stl was not written (%2)").arg(sfx, programSaid()));
        exported = meshFilesIn(folder);
        ASSERT_NO_FATAL_FAILURE(judgeExports());
        // The appliance follows the arch: no wider or deeper than the teeth it sits on.
        std::unique_ptr<Mesh> appliance(readModelFile(folder + QStringLiteral("/case_melvo.stl")));
        ASSERT_NE(appliance, nullptr) << where();
        appliance->need_bbox(true);
        upper.mesh->need_bbox(true);
        for (int k : {0, 2})
            EXPECT_LE(appliance->bbox.max[k] - appliance->bbox.min[k], upper.mesh->bbox.max[k] - upper.mesh->bbox.min[k])
                << where() << ": the appliance's extent along axis " << k;

        // Saved, opened again and exported again: the same files.
        const QString done = summary;
        enter(QStringLiteral("save and reopen"));
        const QString project = dir.filePath(QStringLiteral("melvo.vsp"));
        fileAnswer = project;
        fileAction(QStringLiteral("Save project..."))->trigger();
        ASSERT_TRUE(waitSaved()) << blocked(QStringLiteral("the project was not saved"));
        ASSERT_TRUE(reopenWindow(project, [this] { return scene->getObjectByName(QStringLiteral("melvo")) != nullptr; }))
            << blocked(QStringLiteral("the project did not open again with its appliance"));
        wizard = window->getWizard();
        wizard->navigateTo(int(wizard->getSteps().indexOf(14)));
        ASSERT_TRUE(scenetest::waitFor([this] { return wizard->getCurrentStepCommand() == 14; }, 60000))
            << blocked(QStringLiteral("the export step did not open again"));
        const QString again = exportFolder(QStringLiteral("melvo_again"));
        fileAnswer = again + QStringLiteral("/case.stl");
        ASSERT_NO_FATAL_FAILURE(exportLastMelvoStep());
        for (const QString& sfx : suffixes)
            EXPECT_EQ(bytesOf(again + QStringLiteral("/case%1.stl").arg(sfx)),
                      bytesOf(folder + QStringLiteral("/case%1.stl").arg(sfx)))
                << where() << ": case" << sfx.toStdString() << ".stl exported again differs";
        summary = done;
    }

    // ---- the whole workflow ----

    // The cell's walk; a known open cell that stopped as recorded skips.
    void walkOrSkip()
    {
        try {
            walk();
        } catch (const KnownOpen& stop) {
            GTEST_SKIP() << stop.what();
        }
        if (knownOpen) GTEST_SKIP() << summary.toStdString();
    }

    void walk()
    {
        if (cell.opposing) {
            ASSERT_NO_FATAL_FAILURE(melvo());
            return;
        }
        ASSERT_NO_FATAL_FAILURE(chooseAndImport());
        ASSERT_NO_FATAL_FAILURE(next());
        const QList<int> steps = wizard->getSteps();
        for (int i = 1; i < steps.size(); ++i) {
            ASSERT_EQ(wizard->getCurrentStep(), i) << where();
            switch (steps[i]) {
                case 1:
                    ASSERT_NO_FATAL_FAILURE(orient());
                    break;
                case 2:
                    ASSERT_NO_FATAL_FAILURE(expander());
                    break;
                case 3:
                    // The distalizer's bands are optional: its own step makes them.
                    if (wizard->isDigitalDistalizer())
                        ASSERT_NO_FATAL_FAILURE(next());
                    else
                        ASSERT_NO_FATAL_FAILURE(bands());
                    break;
                case 5:
                    if (wizard->isFrameWork())
                        ASSERT_NO_FATAL_FAILURE(frameworkArms());
                    else if (wizard->isRetainer())
                        ASSERT_NO_FATAL_FAILURE(next());  // no additional arm asked for
                    else
                        ASSERT_NO_FATAL_FAILURE(arms());
                    break;
                case 6:
                    ASSERT_NO_FATAL_FAILURE(supports());
                    break;
                case 7:
                    ASSERT_NO_FATAL_FAILURE(tads());
                    break;
                case 16:
                case 19:
                    ASSERT_NO_FATAL_FAILURE(segmentation(steps[i]));
                    break;
                case 17:
                    ASSERT_NO_FATAL_FAILURE(brackets());
                    if (wizard->isBracketTray()) {
                        ASSERT_NO_FATAL_FAILURE(judgeExports());
                    }
                    break;
                case 18:
                    ASSERT_NO_FATAL_FAILURE(transferBite());
                    ASSERT_NO_FATAL_FAILURE(judgeExports());
                    break;
                case 20:
                    ASSERT_NO_FATAL_FAILURE(digitalDistalizer());
                    break;
                case 21:
                    ASSERT_NO_FATAL_FAILURE(distalizerBites());
                    ASSERT_NO_FATAL_FAILURE(judgeExports());
                    break;
                case 8:
                    ASSERT_NO_FATAL_FAILURE(retainerHoles());
                    break;
                case 9:
                    ASSERT_NO_FATAL_FAILURE(retainerSupports());
                    break;
                case 4:
                    ASSERT_NO_FATAL_FAILURE(reviewAndExport());
                    ASSERT_NO_FATAL_FAILURE(judgeExports());
                    break;
                default:
                    FAIL() << where() << ": no driver for the step of command " << steps[i];
            }
        }
    }

    static constexpr float kBrushRadius = 2.5f;  // mm
    static constexpr int kLongWork = 300000;     // a build on two cores

    Cell cell{};
    const ScanTable* scan = nullptr;
    const OpenCell* open = nullptr;  // the cell's entry among the known open ones
    bool knownOpen = false;          // stopped as its entry records
    Wizard* wizard = nullptr;
    std::vector<point> imported;
    RigidMotion motion;
    QString step;
    QString summary;
    QStringList exported;
    QStringList notes;  // what the cell met that did not stop it
    QElapsedTimer clock, stepClock;
    size_t stepBoxes = 0;  // the boxes shown before the step
};

}  // namespace realscan
