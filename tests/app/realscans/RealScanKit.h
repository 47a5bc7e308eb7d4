// One workflow walked on one real scan in the shown main window, as a user
// walks it: the workflow chosen on the chooser, the scan imported through the
// import page (both arches of one mouth for the Melvo), then every step of the
// scheme in order, each given the picks it asks for and Next clicked until the
// export. The picks come from the scan (ScanPicks.h: its tooth labels, or the
// table of a scan without them), each made as a double click (or a brush
// drag) where the shown view draws the point, the view turned first where it
// does not show it facing the viewer (ViewHand.h); the program's own ray
// picking decides what is hit, and a pick it ignores blocks the cell with the
// step and the prompt on the view. Every file the workflow must write is
// looked for (a missing or an extra file is a fault) and judged (FileJudge.h):
// read by CGAL, a solid in its pieces, and the appliance's parts fitted against
// the closed model of their arch. The faults of a cell are matched against the
// known open ones (KnownOpenCells.h).
//
// The Melvo takes the upper and the lower arch of one mouth. The scans of one
// case are not in occlusion: one cell imports them as they are and expects the
// program to say that they overlap; the other imports the lower arch posed in
// occlusion under the upper one by the suite (from both scans' labels, written
// to a folder of the cell) as a user imports a registered pair, and walks to
// the export, then saves, opens the project again and exports again to the
// same bytes.
//
// Each cell prints one line:
//   [cell] <workflow> | <scan> | <exported; file verdicts | blocked at <step>: <reason>> [| faults] | <secs>
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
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
#include "FileJudge.h"
#include "Handler3D.h"
#include "KnownOpenCells.h"
#include "Marker3D.h"
#include "MelvoFlowKit.h"
#include "Mesh.h"
#include "MeshComponents.h"
#include "MessageOnScene.h"
#include "ModelBase.h"
#include "Object3D.h"
#include "OverlayLogFrame.h"
#include "RealScanFiles.h"
#include "ScanCatalogue.h"
#include "SessionTestKit.h"
#include "ViewHand.h"
#include "menu/cmdeditor.h"
#include "steps/cmdarms/cmdarms.h"
#include "steps/cmdbrackets/cmdbrackets.h"
#include "steps/cmdddtransferbite/cmdddtransferbite.h"
#include "steps/cmddigitaldistalizer/cmddigitaldistalizer.h"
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
#include "tools/scdigitaldistalizercurve.h"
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
    // A framework in two halves, a band and its arms on each side, joined
    // only by the support bar drawn from band to band, and exported compacted
    // as the review offers it when the user comes back to it.
    bool compacted = false;
};

// A cell: a workflow on a scan; the Melvo on an upper scan and the lower scan
// of the same mouth, posed in occlusion by the suite or as scanned.
struct Cell {
    Workflow workflow;
    Scan scan;
    Scan opposing;           // the lower arch of the Melvo (no name otherwise)
    bool asScanned = false;  // the Melvo's pair imported as it was scanned
};

inline const char* kNoScans = "no_real_scans";

// The scan column of the cell's line, and the case's name.
inline QString scanOf(const Cell& cell)
{
    QString s = QString::fromStdString(cell.scan.name);
    if (!cell.opposing.name.empty()) s += QStringLiteral("_with_") + QString::fromStdString(cell.opposing.name);
    if (cell.asScanned) s += QStringLiteral("_as_scanned");
    return s;
}
inline void PrintTo(const Cell& cell, std::ostream* os) { *os << cell.workflow.name << " on " << qPrintable(scanOf(cell)); }
inline std::string cellName(const ::testing::TestParamInfo<Cell>& info) { return scanOf(info.param).toStdString(); }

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

// Which cells a run makes: the full matrix (every workflow on every scan of
// its jaw) when VD_REAL_SCAN_MATRIX is "full", else the covering set that CI
// runs: the workflows of a jaw (in the order of their chooser buttons) and its
// scans (in name order) are dealt out together, one cell each, until every
// workflow has met an arch of its jaw and every arch a workflow (workflow j
// mod W on scan j mod n, j < max(W, n)); and every cell with a known open
// entry at a step (those with an entry at a file only, a part too deep in its
// model, are covered by the rotation: they are most of the matrix).
inline bool fullMatrix() { return qEnvironmentVariable("VD_REAL_SCAN_MATRIX") == QLatin1String("full"); }
// The chooser buttons of the workflows on each jaw, the Melvo's apart (both
// jaws hold the bracket workflows, 20 and 29). The test of the matrix checks
// them against the workflows the suite makes.
inline constexpr int kUpperButtons[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 15,
                                        16, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
inline constexpr int kLowerButtons[] = {3, 5, 9, 14, 20, 29};
inline constexpr int kUpperWorkflows = int(std::size(kUpperButtons));
inline constexpr int kLowerWorkflows = int(std::size(kLowerButtons));
inline bool covers(const Workflow& w, const std::vector<Scan>& jaw, size_t index)
{
    const bool upper = jaw[index].upper;
    const int* buttons = upper ? kUpperButtons : kLowerButtons;
    const int workflows = upper ? kUpperWorkflows : kLowerWorkflows, n = int(jaw.size());
    const int rank = int(std::find(buttons, buttons + workflows, w.button) - buttons);
    if (rank == workflows) return true;  // a workflow the table misses: on every arch (the matrix test fails it)
    for (int j = rank; j < std::max(workflows, n); j += workflows)
        if (j % n == int(index)) return true;
    return false;
}
bool hasOpenEntry(const char* workflow, const std::string& scan);

// The cells of a workflow on the scans of its jaw, or of both jaws (one that
// only says the scans are absent when there are none).
inline std::vector<Cell> cellsOfJaw(const Workflow& workflow, bool bothJaws = false)
{
    std::vector<Cell> cells;
    for (const bool upper : {true, false}) {
        if (!bothJaws && upper == workflow.lower) continue;
        const std::vector<Scan> jaw = scansOfJaw(upper);
        for (size_t i = 0; i < jaw.size(); ++i)
            if (fullMatrix() || covers(workflow, jaw, i) || hasOpenEntry(workflow.name, jaw[i].name))
                cells.push_back({workflow, jaw[i]});
    }
    if (cells.empty()) cells.push_back({workflow, Scan{kNoScans, kNoScans}});
    return cells;
}
// The Melvo's cells: per upper arch with the lower arch of its mouth, posed
// and as scanned (the covering set: every pair once, posed and as scanned in
// turn, starting posed).
inline std::vector<Cell> melvoCells(const Workflow& workflow)
{
    std::vector<Cell> cells;
    int pairs = 0;
    for (const Scan& s : allScans())
        if (const Scan* lower = s.upper ? lowerOfMouth(s) : nullptr) {
            const bool posedInTurn = pairs++ % 2 == 0;
            for (const bool asScanned : {false, true}) {
                const Cell cell{workflow, s, *lower, asScanned};
                if (fullMatrix() || asScanned != posedInTurn || hasOpenEntry(workflow.name, scanOf(cell).toStdString()))
                    cells.push_back(cell);
            }
        }
    if (cells.empty()) cells.push_back({workflow, Scan{kNoScans, kNoScans}});
    return cells;
}

// Thrown where a cell is blocked: the walk ends there.
struct Blocked : std::runtime_error {
    using std::runtime_error::runtime_error;
};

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

inline point faceCentre(const Mesh* m, size_t f)
{
    const auto& F = m->faces[f];
    return (m->vertices[size_t(F[0])] + m->vertices[size_t(F[1])] + m->vertices[size_t(F[2])]) / 3.0f;
}
inline point faceNormalOf(const Mesh* m, size_t f)
{
    const auto& F = m->faces[f];
    const point& a = m->vertices[size_t(F[0])];
    return meshkernel::normalized(
        meshkernel::cross(m->vertices[size_t(F[1])] - a, m->vertices[size_t(F[2])] - a));
}

inline bool hasOpenEntry(const char* workflow, const std::string& scan)
{
    for (const OpenCell* o : openCellsOf(kOpenCells, QLatin1String(workflow), QString::fromStdString(scan)))
        if (!QLatin1String(o->at).endsWith(QLatin1String(".stl"))) return true;
    return false;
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
        cell = GetParam();
        if (!haveScans() || cell.scan.name == kNoScans) {
            sayScansAbsent();
            GTEST_SKIP() << realscans::absentReason();
        }
        SessionTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        open = openCellsOf(kOpenCells, QLatin1String(cell.workflow.name), scanOf(cell));
        hand = std::make_unique<ViewHand>(scene, view());
        // Drawn only where a pick needs it (ViewHand::draw).
        view()->setUpdatesEnabled(false);
        clock.start();
        walking = true;
    }
    void TearDown() override
    {
        if (walking) {
            std::printf("[step] %s: %.1f s\n", qPrintable(step), stepClock.elapsed() / 1000.0);
            QString line = summary.isEmpty() ? QStringLiteral("not reached") : summary;
            QStringList other;
            for (const Fault& f : faults)
                if (!line.contains(f.text)) other << f.at + QStringLiteral(": ") + f.text;
            if (!other.isEmpty()) line += QStringLiteral(" | faults: ") + other.join(QStringLiteral("; "));
            const QStringList unused = unusedEntries(open, faults);
            if (!unused.isEmpty() && end != CellEnd::Fails)
                line += QStringLiteral(" | known open entry to drop: ") + unused.join(QStringLiteral("; "));
            // What the cell came to, first on its line: passed, known open (skipped) or failed.
            const bool failed = HasFailure() || end == CellEnd::Fails;
            line = (failed ? QStringLiteral("failed: ") : end == CellEnd::KnownOpen ? QStringLiteral("known open: ")
                                                                                     : QStringLiteral("passed: ")) +
                   line;
            if (!pose.isEmpty()) line += QStringLiteral(" | ") + pose;
            line.replace(QLatin1Char('\n'), QLatin1Char(' '));
            const QString text = QStringLiteral("[cell] %1 | %2 | %3 | %4 s\n")
                                     .arg(QLatin1String(cell.workflow.name), scanOf(cell), line)
                                     .arg(clock.elapsed() / 1000.0, 0, 'f', 0);
            if (hand && hand->frames) std::printf("[draw] %d frames in %.1f s\n", hand->frames, hand->drawing);
            std::fputs(qPrintable(text), stdout);
            std::fflush(stdout);
            // The matrix's table (./dev.sh realscans): one line per cell, appended.
            const QString report = qEnvironmentVariable("VD_REAL_SCAN_REPORT");
            if (!report.isEmpty()) {
                QFile out(report);
                if (out.open(QIODevice::Append | QIODevice::Text)) out.write(text.toUtf8());
            }
        }
        if (view()) view()->setUpdatesEnabled(true);
        SessionTest::TearDown();
    }

    // ---- reporting ----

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
                        .arg(box.text + (box.informative.isEmpty() ? QString() : QStringLiteral(": ") + box.informative));
        }
        MessageOnScene* item = scene->getMessageItem();
        if (item && item->isVisible() && !item->getMessage().isEmpty())
            said << QStringLiteral("view \"%1\"").arg(item->getMessage());
        QString out = said.join(QStringLiteral("; "));
        out.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return out.isEmpty() ? QStringLiteral("nothing said") : out;
    }
    // What the view shows wrong without saying it: arms drawn red, arms still undefined.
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
                red << QStringLiteral("%1 red at %2 of %3 points").arg(curve->getName()).arg(n).arg(curve->getPointsCount());
        }
        if (wizard && wizard->getCurrentStepCommand() == 5)
            for (QPushButton* b : {ui->pbArm0, ui->pbArm1, ui->pbArm2, ui->pbArm3, ui->pbArm4, ui->pbArm5})
                if (b->isVisible() && b->text() == QStringLiteral("Define"))
                    red << QStringLiteral("%1 undefined%2").arg(b->objectName(), b->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
        return red.isEmpty() ? QString() : QStringLiteral("; ") + red.join(QStringLiteral(", "));
    }
    // A fault that does not stop the walk.
    void fault(const QString& at, const QString& text) { faults.push_back({at, text}); }
    // A step that could not be passed: recorded, and the walk ends (Blocked).
    [[noreturn]] void block(const QString& reason)
    {
        QString r = reason;
        r.replace(QLatin1Char('\n'), QLatin1Char(' '));
        summary = QStringLiteral("blocked at %1: %2").arg(step, r);
        fault(step, r);
        throw Blocked(where() + " blocked: " + r.toStdString());
    }
    void need(bool ok, const QString& reason)
    {
        if (!ok) block(reason);
    }

    // ---- the scan's points where the program shows them ----

    point now(const point& p) const { return motion(p); }
    point nowDir(const point& d) const { return meshkernel::normalized(motion.direction(d)); }
    // The direction the crowns of the working arch point to, in the scene.
    point crownsNow() const { return nowDir(picks->occlusal); }
    // The working arch followed: its vertices as imported against the same
    // vertices where they are now.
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
        block(QStringLiteral("the working arch cannot be followed (its vertices changed)"));
    }
    // The directions to look at a point from: along its normal, then half way
    // to the crowns' side, then from the crowns' side.
    std::vector<point> looks(const point& normal) const
    {
        const point c = crownsNow();
        std::vector<point> out;
        if (meshkernel::len(normal) > 0.5f) out.push_back(normal);
        if (meshkernel::len(normal) > 0.5f) out.push_back(meshkernel::normalized(point(normal + c)));
        out.push_back(c);
        return out;
    }
    // A pick: the point double-clicked where the view shows it (turned first
    // where it does not), then the program's answer awaited. An ignored pick
    // blocks the cell with the prompt on the view.
    void pick(const QString& what, const point& at, const point& normal, const std::function<bool()>& taken,
              const QString& on = QString(), int ms = 3000)
    {
        const QString prompt = programSaid();
        need(hand->doubleClickOn(at, looks(normal), on), what + QStringLiteral(" is off the view"));
        if (!waitUntil(taken, ms))
            block(QStringLiteral("%1 was ignored (prompt: %2; now: %3)").arg(what, prompt, programSaid()));
    }
    // A pick of a scan point (file frame), or the block that names why the
    // scan cannot give it.
    void pickScan(const QString& what, const Pick& p, const std::function<bool()>& taken, const QString& on = QString())
    {
        need(bool(p), QStringLiteral("%1: %2").arg(what, QString::fromStdString(p.why)));
        pick(what, now(p.at), nowDir(p.normal), taken, on);
    }

    // ---- steps ----

    // An arch imported through the import page: the file chosen, the model
    // editor accepted without changes.
    void importArch(bool upper, const QString& file, bool last = true)
    {
        fileAnswer = file;
        CmdEditor* editor = window->getEditorCommand();
        ASSERT_NO_FATAL_FAILURE(click(upper ? ui->pbImportUpperArch : ui->pbImportLowerArch));
        const QString name = upper ? QStringLiteral("upperArch") : QStringLiteral("lowerArch");
        need(waitUntil([&] { return scene->getObjectByName(name) && editor->isOpen(); }, 60000),
             QStringLiteral("%1 was not imported (%2)").arg(QFileInfo(file).fileName(), programSaid()));
        if (upper == picks->upper) imported = scene->getObjectByName(name)->getMesh()->vertices;
        ASSERT_NO_FATAL_FAILURE(click(ui->pbCancelEditorChanges));  // "Accept without changes"
        need(waitUntil([&] { return !editor->isOpen() && (!last || ui->tbNext->isEnabled()); }, 60000),
             QStringLiteral("the model editor did not close (%1)").arg(programSaid()));
    }

    // Chooses the workflow on the chooser and imports the scan (and for the
    // Melvo the lower arch of its mouth).
    void chooseAndImport()
    {
        enter(QStringLiteral("workflow choice and import"));
        wizard = window->getWizard();
        auto* choice = dynamic_cast<CmdWizardChoice*>(wizard->getCommand(0));
        ASSERT_NE(choice, nullptr);
        if (ui->swWorkArea->currentIndex() != 1) {
            ASSERT_NO_FATAL_FAILURE(click(ui->pbWorkFlows));
        }
        ASSERT_NO_FATAL_FAILURE(click(choice->workflowButton(cell.workflow.button)));
        if (cell.workflow.lower && !ui->rbWorkLower->isChecked()) {
            ASSERT_NO_FATAL_FAILURE(click(ui->rbWorkLower));
        }
        if (cell.workflow.tads != Workflow::NoTads) {
            ASSERT_NO_FATAL_FAILURE(click(ui->pbWorkFlows));
            ASSERT_NO_FATAL_FAILURE(
                click(cell.workflow.tads == Workflow::ManualTads ? ui->cbManualRings : ui->cbManualRings_DIST));
            ASSERT_NO_FATAL_FAILURE(click(ui->pbWorkFlows));
        }
        ASSERT_EQ(wizard->getWizardScheme(), cell.workflow.scheme) << where();
        ASSERT_NO_FATAL_FAILURE(importArch(cell.scan.upper, QString::fromStdString(realscans::stlPath(cell.scan.stem)),
                                           cell.opposing.name.empty()));
        if (!cell.opposing.name.empty()) {
            ASSERT_NO_FATAL_FAILURE(importArch(false, opposingFile()));
        }
        ASSERT_EQ(wizard->isUpperWorkingArch(), cell.scan.upper) << where();
        motion = RigidMotion();
    }

    // Next, and the wizard on the following step with its window usable.
    void next()
    {
        const int at = wizard->getCurrentStep();
        if (!waitUntil([this] { return ui->tbNext->isVisible() && ui->tbNext->isEnabled(); }, 2000))
            block(QStringLiteral("Next stays disabled (%1%2)").arg(programSaid(), shownFaults()));
        QTest::mouseClick(ui->tbNext, Qt::LeftButton);
        if (!waitUntil([this, at] { return wizard->getCurrentStep() == at + 1 && !busy(); }, kLongWork))
            block(QStringLiteral("Next did not lead on (%1)").arg(programSaid()));
    }
    bool busy() const { return ui->stackedWidgetCommandUI->currentIndex() == Ui_MainFrame::PageWaiterIndex; }

    // The five reference points double-clicked, the orientation computed.
    void orient()
    {
        enter(QStringLiteral("orientation"));
        auto* orienter = dynamic_cast<CmdOrthoModelsOrienter*>(wizard->getCommand(1));
        ASSERT_NE(orienter, nullptr);
        need(waitUntil([orienter] { return orienter->getStep() == 3; }, 10000),
             QStringLiteral("the picks are not asked for (%1)").arg(programSaid()));
        followArch();
        QSignalSpy oriented(orienter, &Command::definitionAdded);
        const char* names[5] = {"the interincisal point", "the first posterior right point",
                                "the second posterior left point", "the third posterior left point",
                                "the fourth posterior right point"};
        const Pick* points[5] = {&picks->incisal, &picks->posterior[0], &picks->posterior[1], &picks->posterior[2],
                                 &picks->posterior[3]};
        for (int k = 0; k < 5; ++k) {
            const size_t want = size_t(k + 1);
            pickScan(QLatin1String(names[k]), *points[k], [&] {
                return k < 4 ? orienter->getRefPoints().size() >= want : oriented.count() > 0 || busy();
            });
        }
        need(oriented.count() > 0 || oriented.wait(60000),
             QStringLiteral("no orientation came of the picks (%1)").arg(programSaid()));
        ASSERT_NO_FATAL_FAILURE(next());
        followArch();
        // The arch in the system's frame: the teeth toward -Y on an upper arch
        // (+Y on a lower one), the incisors toward +Z, the midline at x = 0.
        const point incisal = now(picks->incisal.at);
        const float crowns = meshkernel::dot(crownsNow(), point(0, picks->upper ? -1.0f : 1.0f, 0)),
                    front = meshkernel::dot(nowDir(picks->front), point(0, 0, 1));
        auto degrees = [](float cosine) { return std::acos(std::clamp(cosine, -1.0f, 1.0f)) * float(180.0 / M_PI); };
        pose = QStringLiteral("pose: crowns %1 deg off %2, front %3 deg off +Z, midline %4 mm off x = 0")
                   .arg(degrees(crowns), 0, 'f', 1)
                   .arg(picks->upper ? QStringLiteral("-Y") : QStringLiteral("+Y"))
                   .arg(degrees(front), 0, 'f', 1)
                   .arg(std::fabs(incisal[0]), 0, 'f', 1);
        EXPECT_GT(crowns, 0.8f) << where() << " (" << pose.toStdString() << ")";
        EXPECT_LT(std::fabs(incisal[0]), 3.0f) << where() << " (" << pose.toStdString() << ")";
        EXPECT_GT(front, 0.8f) << where() << " (" << pose.toStdString() << ")";
    }

    // The expander placed by the program, applied by moving on.
    void expander()
    {
        enter(QStringLiteral("expander position"));
        auto* positioner = dynamic_cast<CmdRPEPositioner*>(wizard->getCommand(2));
        ASSERT_NE(positioner, nullptr);
        need(waitUntil([positioner] { return positioner->getWorkingExpander() != nullptr; }, 30000),
             QStringLiteral("no expander was placed (%1)").arg(programSaid()));
        ASSERT_NO_FATAL_FAILURE(next());
    }

    // A brush stroke as the mouse makes it: the view turned to look at the
    // points from `from` and moved onto them, a double click that starts the
    // brush held and dragged through them, released.
    void brushStroke(const std::vector<point>& path, const point& from)
    {
        if (path.empty()) return;
        point middle(0, 0, 0);
        for (const point& p : path) middle += p / float(path.size());
        hand->turnToFace(from);
        hand->bringIntoView(middle);
        std::vector<QPoint> pixels;
        for (size_t i = 1; i < path.size(); ++i) pixels.push_back(hand->pixelOf(path[i]));
        hand->doubleClick(hand->pixelOf(path.front()), true);
        hand->dragThrough(pixels);
    }
    // The ring a band covers round a molar's crown, in the scene's frame.
    std::vector<point> bandRing(const BandMolar& molar) const
    {
        const point c = now(molar.centre), up = crownsNow();
        const point a = meshkernel::normalized(meshkernel::cross(up, std::fabs(up[0]) < 0.9f ? point(1, 0, 0) : point(0, 0, 1)));
        const point b = meshkernel::cross(up, a);
        std::vector<point> ring;
        for (int k = 0; k <= 16; ++k) {
            const float t = float(2.0 * M_PI * k / 16.0);
            ring.push_back(c + (a * std::cos(t) + b * std::sin(t)) * molar.radius);
        }
        return ring;
    }
    // A slider set as its handle is dragged to a value (within its range).
    static void slide(QSlider* s, int value) { s->setValue(std::clamp(value, s->minimum(), s->maximum())); }

    // The band areas painted round both band molars; Next makes the bands.
    void bands()
    {
        enter(QStringLiteral("bands"));
        auto* selection = dynamic_cast<CmdManualSelection*>(wizard->getCommand(3));
        ASSERT_NE(selection, nullptr);
        need(selection->isStarted(), QStringLiteral("the brush is not ready"));
        if (ui->pbRedefineSelection->isVisible()) {
            ASSERT_NO_FATAL_FAILURE(click(ui->pbRedefineSelection));
        }
        for (const BandMolar& m : picks->bandMolar)
            need(bool(m), QStringLiteral("the band area: %1").arg(QString::fromStdString(m.why)));
        Object3D* refined =
            scene->getObjectByName(picks->upper ? QStringLiteral("upper_refined") : QStringLiteral("lower_refined"));
        need(refined != nullptr, QStringLiteral("no refined arch to paint on"));
        refined->getMesh()->need_bsphere();
        // The slider holds the radius as a share of the arch's size.
        slide(ui->hsLocalSelectionRadius, int(std::lround(kBrushRadius * 4000.0f / refined->getMesh()->bsphere.r)));
        for (const BandMolar& molar : picks->bandMolar) brushStroke(bandRing(molar), crownsNow());
        need(waitUntil([&] { return selection->isDefined(); }, 2000),
             QStringLiteral("the painted areas do not make both bands (%1)").arg(programSaid()));
        ASSERT_NO_FATAL_FAILURE(next());
        for (const char* band : {"band_0", "band_1"})
            need(scene->getObjectByName(QLatin1String(band)) != nullptr,
                 QStringLiteral("%1 was not built").arg(QLatin1String(band)));
    }

    // A point of a model (scene frame) with its normal, where a user sees it:
    // the first hit on the model of a ray along `dir` through `aim` (or
    // through points near it), the normal turned against the ray.
    struct OnObject {
        point at, normal;
        bool ok = false;
    };
    OnObject surfaceHit(const QString& name, const point& aim, const point& dir) const
    {
        Object3D* o = scene->getObjectByName(name);
        if (!o || !o->getMesh()) return {};
        const point d = meshkernel::normalized(dir);
        const point a = meshkernel::normalized(meshkernel::cross(d, std::fabs(d[1]) < 0.9f ? point(0, 1, 0) : point(1, 0, 0)));
        const point b = meshkernel::cross(d, a);
        for (float r : {0.0f, 0.5f, 1.0f, 1.5f, 2.0f})
            for (int k = 0; k < (r == 0.0f ? 1 : 8); ++k) {
                const float t = float(M_PI * k / 4.0);
                const point from = aim + (a * std::cos(t) + b * std::sin(t)) * r - d * 60.0f;
                float hit[3];
                int face = -1;
                if (!o->IntersectWithRay(from.data(), d.data(), hit, face) || face < 0) continue;
                point n = faceNormalOf(o->getMesh(), size_t(face));
                if (meshkernel::dot(n, d) > 0) n = -n;
                return {point(hit[0], hit[1], hit[2]), n, true};
            }
        return {};
    }
    // The middle of a model's box, and its half extents.
    static void boxOf(Object3D* o, point& centre, point& half)
    {
        o->getMesh()->need_bbox(true);
        centre = (o->getMesh()->bbox.min + o->getMesh()->bbox.max) * 0.5f;
        half = (o->getMesh()->bbox.max - o->getMesh()->bbox.min) * 0.5f;
    }
    // Points of a band on its side toward the midline, at its front or back
    // part, seen from the midline and a little from the crowns' side: the
    // middle of that part first, then places round it.
    std::vector<OnObject> bandEnd(const QString& band, bool anterior,
                                  std::initializer_list<float> alongs = {0.5f, 0.3f, 0.7f, 0.1f}) const
    {
        point c, h;
        boxOf(scene->getObjectByName(band), c, h);
        const point inward(c[0] <= 0.0f ? 1.0f : -1.0f, 0, 0);
        const point dir = meshkernel::normalized(point(-inward - crownsNow() * 0.6f));
        std::vector<OnObject> out;
        for (float along : alongs)
            for (float height : {0.0f, 0.3f, -0.3f}) {
                const point aim = c + inward * (h[0] * 0.5f) + point(0, 0, (anterior ? 1.0f : -1.0f) * h[2] * along) +
                                  crownsNow() * (h[1] * height);
                if (OnObject p = surfaceHit(band, aim, dir); p.ok) out.push_back(p);
            }
        return out;
    }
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
    // The TAD on the patient's right (x <= 0) or left; of two on a side the front one.
    QString screwOnSide(bool right) const
    {
        QString best;
        float front = -1e9f;
        for (int i = 0; i < 6; ++i) {
            Object3D* screw = scene->getObjectByName(QStringLiteral("screw_%1").arg(i));
            if (!screw || !screw->getMesh()) continue;
            const point o = screw->getMesh()->getXrefO();
            if ((o[0] <= 0.0f) == right && o[2] > front) front = o[2], best = screw->getName();
        }
        return best;
    }
    // Where a user double-clicks a TAD: the top of its head as seen from the
    // crowns' side.
    OnObject screwHead(const QString& screw) const
    {
        Object3D* s = scene->getObjectByName(screw);
        return surfaceHit(screw, s->getMesh()->getXrefO(), -crownsNow());
    }
    // A point of a band on its outer side, seen from outside the arch.
    OnObject bandOuterPoint(const QString& band) const
    {
        point c, h;
        boxOf(scene->getObjectByName(band), c, h);
        const point outward(c[0] <= 0.0f ? -1.0f : 1.0f, 0, 0);
        return surfaceHit(band, c, -outward);
    }
    // A point of a band seen from a point beside it.
    OnObject bandPointNear(const QString& band, const point& p) const
    {
        point c, h;
        boxOf(scene->getObjectByName(band), c, h);
        return surfaceHit(band, c + meshkernel::normalized(point(p - c)) * (std::min(h[0], h[2]) * 0.5f),
                          meshkernel::normalized(point(c - p - crownsNow() * 5.0f)));
    }
    void pickOn(const QString& what, const OnObject& p, const std::function<bool()>& taken, const QString& on = QString())
    {
        need(p.ok, what + QStringLiteral(": no place on it to pick"));
        pick(what, p.at, p.normal, taken, on);
    }
    // The first of the places that the view shows (turned to each in turn),
    // picked; the first one when the view shows none.
    void pickOn(const QString& what, const std::vector<OnObject>& places, const std::function<bool()>& taken,
                const QString& on = QString())
    {
        need(!places.empty(), what + QStringLiteral(": no place on it to pick"));
        for (const OnObject& p : places)
            if (hand->lookAt(p.at, looks(p.normal), on)) return pick(what, p.at, p.normal, taken, on);
        pick(what, places.front().at, places.front().normal, taken, on);
    }

    // Every arm the step asks for, defined by its button and the pick it prompts.
    void arms()
    {
        enter(QStringLiteral("arms"));
        auto* command = dynamic_cast<CmdArms*>(wizard->getCommand(5));
        ASSERT_NE(command, nullptr);
        need(command->isStarted(), QStringLiteral("the arms step did not start"));
        QPushButton* buttons[6] = {ui->pbArm0, ui->pbArm1, ui->pbArm2, ui->pbArm3, ui->pbArm4, ui->pbArm5};
        for (QPushButton* button : buttons) {
            if (!button->isVisible() || !button->isEnabled() || button->text() != QStringLiteral("Define")) continue;
            ASSERT_NO_FATAL_FAILURE(click(button));
            const QString prompt = scene->getMessageItem()->getMessage();
            const int k = int(std::find(std::begin(buttons), std::end(buttons), button) - std::begin(buttons));
            const bool right = prompt.isEmpty() ? k % 2 == 0
                                                : prompt.contains(QStringLiteral("right band")) ||
                                                      prompt.contains(QStringLiteral("right TAD"));
            const QString arm = QStringLiteral("the end of arm %1").arg(k);
            auto defined = [button] { return button->text() == QStringLiteral("Redefine"); };
            if (prompt.contains(QStringLiteral("TAD screw"))) {
                const QString screw = screwOnSide(right);
                need(!screw.isEmpty(), QStringLiteral("no TAD for \"%1\"").arg(prompt));
                pickOn(arm + QStringLiteral(" on ") + screw, screwHead(screw), defined, screw);
            } else {
                const QString band = bandOnSide(right);
                need(!band.isEmpty(), QStringLiteral("no band for \"%1\"").arg(prompt));
                pickOn(arm + QStringLiteral(" on ") + band, bandEnd(band, prompt.contains(QStringLiteral("anterior"))),
                       defined, band);
            }
        }
        ASSERT_NO_FATAL_FAILURE(joinBandsNoArmReaches());
        ASSERT_NO_FATAL_FAILURE(next());
    }
    // True when a shown arm or bar comes within a few millimetres of the band
    // (an arm's end is lifted off the band by its radius and clearance).
    bool armReaches(const QString& band) const
    {
        Object3D* b = scene->getObjectByName(band);
        if (!b || !b->getMesh()) return false;
        for (Curve3D* c : scene->getAllCurves()) {
            if (!c->isVisible() || !(c->getName().startsWith(QStringLiteral("arm")) ||
                                     c->getName().startsWith(QStringLiteral("bar_"))))
                continue;
            for (int i = 0; i < c->getPointsCount(); ++i)
                if (b->getPointDistanceFromObject(c->getPointById(i), 3.0f * 3.0f, false) <= 3.0f) return true;
        }
        return false;
    }
    // A band that none of the main arms reaches (the twin-screw appliance's
    // arms run between its screws and the TADs only) is joined as a user
    // joins it: an additional arm from the TAD nearest to it on its side, as
    // seen from the crowns' side, to the band's side facing that TAD.
    void joinBandsNoArmReaches()
    {
        const point crowns = crownsNow();
        auto flat = [&](const point& v) { return point(v - crowns * meshkernel::dot(v, crowns)); };
        for (bool right : {true, false}) {
            const QString band = bandOnSide(right);
            if (band.isEmpty() || armReaches(band)) continue;
            point c, h;
            boxOf(scene->getObjectByName(band), c, h);
            QString screw;
            point at;
            float nearest = 3.4e38f;
            for (int i = 0; i < 6; ++i) {
                Object3D* s = scene->getObjectByName(QStringLiteral("screw_%1").arg(i));
                if (!s || !s->getMesh()) continue;
                const point o = s->getMesh()->getXrefO();
                const float d = meshkernel::len(flat(o - c));
                if ((o[0] <= 0.0f) != right || d >= nearest) continue;
                nearest = d, screw = s->getName(), at = o;
            }
            need(!screw.isEmpty(), QStringLiteral("no arm reaches %1 and no TAD is on its side").arg(band));
            // Where the view shows none of the band's side facing the TAD, its
            // side toward the midline at the end nearer the TAD.
            std::vector<OnObject> to;
            if (OnObject p = bandPointNear(band, at); p.ok) to.push_back(p);
            for (const OnObject& p : bandEnd(band, at[2] > c[2])) to.push_back(p);
            ASSERT_NO_FATAL_FAILURE(drawAdditionalArm(screw, {screwHead(screw)}, band, to));
        }
    }

    // The TADs placed by hand: for each slot its button, a pick on the palate
    // (the step comes before the orientation: the scan is picked where it
    // lies), the ring confirmed; Next rebuilds the arch round them.
    void tads()
    {
        enter(QStringLiteral("TADs"));
        followArch();
        const int count = wizard->schemeHaveFourTADS() ? 4 : 2;
        QPushButton* tadButtons[4] = {ui->pbPickTADS1, ui->pbPickTADS2, ui->pbPickTADS3, ui->pbPickTADS4};
        const QString arch = wizard->getWorkingArchName();
        for (int k = 0; k < count; ++k) {
            ASSERT_NO_FATAL_FAILURE(click(tadButtons[k]));
            pickScan(QStringLiteral("TAD %1 on the palate").arg(k + 1), picks->tads[k],
                     [this] { return ui->pbConfirmManualPosition->isEnabled(); }, arch);
            ASSERT_NO_FATAL_FAILURE(click(ui->pbConfirmManualPosition));
        }
        ASSERT_NO_FATAL_FAILURE(next());
    }

    // A hole in each retainer band, on its outer side.
    void retainerHoles()
    {
        enter(QStringLiteral("retainer holes"));
        for (bool right : {true, false}) {
            const QString band = bandOnSide(right);
            if (band.isEmpty()) continue;
            const qsizetype before = scene->getAllMarkerStartingWithName(QStringLiteral("rhole_")).size();
            ASSERT_NO_FATAL_FAILURE(click(ui->pbAddRetainerHole));
            pickOn(QStringLiteral("a hole on ") + band, bandOuterPoint(band), [&] {
                return scene->getAllMarkerStartingWithName(QStringLiteral("rhole_")).size() > before;
            }, band);
        }
        ASSERT_NO_FATAL_FAILURE(next());
    }

    // The two retainer supports, each between the bands: the front one and the back one.
    void retainerSupports()
    {
        enter(QStringLiteral("retainer supports"));
        for (int k : {0, 1}) {
            ASSERT_NO_FATAL_FAILURE(click(k == 0 ? ui->pbRSupport0 : ui->pbRSupport1));
            const QString curve = QStringLiteral("retsupp_%1").arg(k);
            for (bool right : {true, false}) {
                const QString band = bandOnSide(right);
                need(!band.isEmpty(), QStringLiteral("no band for support %1").arg(k));
                const size_t seen = pickedMarkers();
                pickOn(QStringLiteral("support %1 on %2").arg(k).arg(band), bandEnd(band, k == 0), [&] {
                    return right ? pickedMarkers() > seen || scene->getCurveByName(curve) != nullptr
                                 : scene->getCurveByName(curve) != nullptr;
                }, band);
            }
        }
        ASSERT_NO_FATAL_FAILURE(next());
    }
    // The markers a step leaves where a first pick of two was taken.
    size_t pickedMarkers() const
    {
        return size_t(scene->getAllMarkerStartingWithName(QStringLiteral("Pick")).size() +
                      scene->getAllMarkerStartingWithName(QStringLiteral("tooth_point_")).size());
    }

    // One additional arm by its button and its two picks.
    void drawAdditionalArm(const QString& fromName, const std::vector<OnObject>& from, const QString& toName,
                           const std::vector<OnObject>& to, bool conformed = false)
    {
        const qsizetype before = scene->getAllObjectStartingWithName(QStringLiteral("armAdd_def_")).size();
        ASSERT_NO_FATAL_FAILURE(click(conformed ? ui->pbAddConformedArm : ui->pbAddArm));
        const size_t seen = pickedMarkers();
        pickOn(QStringLiteral("the start of an additional arm on ") + fromName, from,
               [&] { return pickedMarkers() > seen; }, fromName);
        pickOn(QStringLiteral("the end of an additional arm on ") + toName, to, [&] {
            return scene->getAllObjectStartingWithName(QStringLiteral("armAdd_def_")).size() == before + 1;
        }, toName);
        ASSERT_NO_FATAL_FAILURE(click(ui->pbPreview_Arms));  // closes the arm's editor
        need(waitUntil([this] { return !busy(); }, kLongWork), QStringLiteral("the preview did not end"));
    }
    // The framework's arms: one across the palate from the front of the right
    // band to the front of the left one, and one from each TAD to the band of its side.
    void frameworkArms()
    {
        enter(QStringLiteral("additional arms"));
        const QString right = bandOnSide(true), left = bandOnSide(false);
        need(!right.isEmpty() && !left.isEmpty(), QStringLiteral("no bands for the arms"));
        if (!cell.workflow.compacted)
            ASSERT_NO_FATAL_FAILURE(drawAdditionalArm(right, bandEnd(right, true), left, bandEnd(left, true)));
        for (int i = 0; i < 6; ++i) {
            const QString screw = QStringLiteral("screw_%1").arg(i);
            Object3D* s = scene->getObjectByName(screw);
            if (!s || !s->getMesh()) continue;
            const point o = s->getMesh()->getXrefO();
            const QString band = o[0] <= 0.0f ? right : left;
            // Where the view shows none of the band's side facing the TAD (the
            // palate before it), its side toward the midline at the end nearer
            // the TAD, as a user turns to the band where it can be seen.
            point c, h;
            boxOf(scene->getObjectByName(band), c, h);
            std::vector<OnObject> to;
            if (OnObject p = bandPointNear(band, o); p.ok) to.push_back(p);
            for (const OnObject& p : bandEnd(band, o[2] > c[2])) to.push_back(p);
            ASSERT_NO_FATAL_FAILURE(drawAdditionalArm(screw, {screwHead(screw)}, band, to));
        }
        ASSERT_NO_FATAL_FAILURE(next());
    }

    // A segmentation run: every tooth the run asks for double-clicked on its
    // buccal and lingual gum line, the teeth the scan lacks skipped. In the
    // distalizer's mode the supporting teeth are chosen first. A tooth the
    // program cannot identify is a fault; a supporting tooth of the
    // distalizer is then replaced by the other tooth of its pair (13 for 14,
    // 23 for 24), as a user does, and a second run segments it.
    void segmentation(int command)
    {
        enter(QStringLiteral("teeth segmentation"));
        auto* seg = dynamic_cast<CmdTeethSegmentation*>(wizard->getCommand(command));
        ASSERT_NE(seg, nullptr);
        need(waitUntil([seg] { return seg->isStarted(); }, 30000), QStringLiteral("the segmentation did not start"));
        auto usable = [&](const QString& t) {
            const ToothPicks* tp = picks->tooth(t.toInt());
            return tp && tp->buccal && tp->lingual;
        };
        if (seg->getMode() == 1) {
            for (const char* tooth : {"16", "14", "26", "24"}) {
                auto* use = window->findChild<QToolButton*>(QStringLiteral("tbToothA") + QLatin1String(tooth));
                ASSERT_NE(use, nullptr) << tooth;
                if (usable(QLatin1String(tooth)) && !use->isChecked()) {
                    ASSERT_NO_FATAL_FAILURE(click(use));
                }
            }
        }
        QStringList failed;
        ASSERT_NO_FATAL_FAILURE(segmentationRun(seg, failed));
        if (seg->getMode() == 1 && !failed.isEmpty()) {
            bool again = false;
            for (const QString& tooth : failed) {
                const QString pair = tooth == QLatin1String("14")   ? QStringLiteral("13")
                                     : tooth == QLatin1String("24") ? QStringLiteral("23")
                                                                    : QString();
                auto* use = window->findChild<QToolButton*>(QStringLiteral("tbToothA") + tooth);
                auto* other = window->findChild<QToolButton*>(QStringLiteral("tbToothA") + pair);
                if (pair.isEmpty() || !usable(pair) || !use || !other) continue;
                if (use->isChecked()) {
                    ASSERT_NO_FATAL_FAILURE(click(use));
                }
                if (!other->isChecked()) {
                    ASSERT_NO_FATAL_FAILURE(click(other));
                }
                again = true;
            }
            if (again) {
                QStringList failedAgain;
                ASSERT_NO_FATAL_FAILURE(segmentationRun(seg, failedAgain));
            }
        }
        ASSERT_NO_FATAL_FAILURE(next());
    }
    void segmentationRun(CmdTeethSegmentation* seg, QStringList& failed)
    {
        ASSERT_NO_FATAL_FAILURE(click(ui->pbStartSegmentation));
        for (int guard = 0; guard < 40 && ui->pbStartSegmentation->isChecked(); ++guard) {
            const QString tooth = seg->getQueue().value(seg->getQueueIndex());
            const ToothPicks* tp = picks->tooth(tooth.toInt());
            // Not on the scan, or asked for again after it failed in this run
            // (its fault recorded): skipped, as a user skips it.
            if (!tp || failed.contains(tooth)) {
                ASSERT_NO_FATAL_FAILURE(click(ui->pbSkipToothDefinition));
                continue;
            }
            need(tp->buccal && tp->lingual,
                 QStringLiteral("tooth %1: %2").arg(tooth, QString::fromStdString(tp->buccal ? tp->lingual.why : tp->buccal.why)));
            QSignalSpy identified(seg, &CmdTeethSegmentation::toothIdentificationFinished);
            const size_t seen = pickedMarkers();
            pick(QStringLiteral("the buccal gum line of %1").arg(tooth), now(tp->buccal.at), nowDir(tp->buccal.normal),
                 [&] { return pickedMarkers() > seen || identified.count() > 0; });
            pick(QStringLiteral("the lingual gum line of %1").arg(tooth), now(tp->lingual.at),
                 nowDir(tp->lingual.normal), [&] { return identified.count() > 0 || busy(); });
            need(identified.count() > 0 || identified.wait(60000),
                 QStringLiteral("tooth %1 was not identified (%2)").arg(tooth, programSaid()));
            if (!identified.at(0).at(1).toBool()) {
                failed << tooth;
                fault(step, QStringLiteral("tooth %1 was not identified (%2)").arg(tooth, programSaid()));
            }
        }
        need(!ui->pbStartSegmentation->isChecked(), QStringLiteral("the run does not end"));
    }

    // The brackets the program places; in the bracket-tray scheme the trays
    // are exported from here.
    void brackets()
    {
        enter(QStringLiteral("brackets"));
        auto* command = dynamic_cast<CmdBrackets*>(wizard->getCommand(17));
        ASSERT_NE(command, nullptr);
        need(!scene->getAllObjectStartingWithName(QStringLiteral("bracket_")).isEmpty(),
             QStringLiteral("no bracket was placed (%1)").arg(programSaid()));
        if (!wizard->isBracketTray()) {
            ASSERT_NO_FATAL_FAILURE(next());
            return;
        }
        enter(QStringLiteral("export"));
        const QString folder = exportFolder(QStringLiteral("trays"));
        fileAnswer = folder + QStringLiteral("/tray.stl");
        QSignalSpy done(command, &CmdBrackets::bracketTrayExported);
        ASSERT_NO_FATAL_FAILURE(click(ui->pbIBGenericExport));
        need(done.count() > 0 || done.wait(kLongWork), QStringLiteral("the export did not end"));
        const QString jaw = picks->upper ? QStringLiteral("upper") : QStringLiteral("lower");
        ASSERT_NO_FATAL_FAILURE(judgeExport(folder, {{QStringLiteral("tray_%1.stl").arg(jaw), Role::RestingPart}}));
    }

    // The transfer bite finished and exported.
    void transferBite()
    {
        enter(QStringLiteral("transfer bite"));
        auto* bite = dynamic_cast<CmdTransferBite*>(wizard->getCommand(18));
        ASSERT_NE(bite, nullptr);
        QSignalSpy built(bite, &CmdTransferBite::transferBiteBuilt);
        ASSERT_NO_FATAL_FAILURE(click(ui->pbPreviewTransferBite));
        need(built.count() > 0 || built.wait(kLongWork), QStringLiteral("the bite was not built"));
        need(built.at(0).at(0).toBool(), QStringLiteral("the bite could not be built (%1)").arg(programSaid()));
        enter(QStringLiteral("export"));
        const QString folder = exportFolder(QStringLiteral("bite"));
        fileAnswer = folder + QStringLiteral("/bite.stl");
        QSignalSpy written(bite, &CmdTransferBite::transferBiteExported);
        ASSERT_NO_FATAL_FAILURE(click(ui->pbExportTransferBite));
        need(written.count() > 0 || written.wait(kLongWork), QStringLiteral("the export did not end"));
        need(written.at(0).at(0).toBool(), QStringLiteral("the export failed (%1)").arg(programSaid()));
        ASSERT_NO_FATAL_FAILURE(judgeExport(folder, {{QStringLiteral("bite.stl"), Role::RestingPart}}));
    }

    // The distalizer the program lays out on the supporting teeth; a side
    // whose connector shows red is mended by turning its lever handle, as a
    // user does, until the connector is no longer red; Next defines its
    // transfer bites.
    void digitalDistalizer()
    {
        enter(QStringLiteral("digital distalizer"));
        auto* design = dynamic_cast<CmdDigitalDistalizer*>(wizard->getCommand(20));
        ASSERT_NE(design, nullptr);
        ASSERT_NO_FATAL_FAILURE(chooseTheTeethThePageNames());
        // A side the page says is wrong at its lever, or whose connector is
        // red, gets its lever turned.
        struct Side {
            QPushButton* button;
            const char* connector;
            const char* words;
        };
        const Side sides[2] = {{ui->pbCMiddleRight, "connector_16", "Right side: the arm"},
                               {ui->pbCMiddleLeft, "connector_26", "Left side: the arm"}};
        for (const Side& side : sides) {
            auto wrong = [&] {
                Object3D* c = scene->getObjectByName(QLatin1String(side.connector));
                return (c && c->getUniformColor() == QColor(Qt::red)) || programSaid().contains(QLatin1String(side.words));
            };
            if (!wrong() || !side.button->isVisible() || !side.button->isEnabled()) continue;
            ASSERT_NO_FATAL_FAILURE(click(side.button));
            scDigitalDistalizerCurve* editor = design->getCurveEditor();
            need(editor && editor->getLeverHandler(), QStringLiteral("no lever to turn for %1").arg(QLatin1String(side.connector)));
            turnLever(editor->getLeverHandler(), [&] { return !wrong(); });
            ASSERT_NO_FATAL_FAILURE(click(side.button));
        }
        // The page's checks follow the last edit: awaited before the step is judged.
        waitUntil([&] { return design->isDefined() || programSaid() != QLatin1String("nothing said"); }, 3000);
        QStringList red;
        for (const char* name : {"jig_16", "jig_26", "connector_16", "connector_26", "dd_arm_1", "dd_arm_2"})
            if (Object3D* o = scene->getObjectByName(QLatin1String(name)); o && o->getUniformColor() == QColor(Qt::red))
                red << QLatin1String(name);
        need(design->isDefined(),
             QStringLiteral("the distalizer is not defined (%1%2)")
                 .arg(programSaid(), red.isEmpty() ? QString() : QStringLiteral("; shown red: ") + red.join(QStringLiteral(", "))));
        ASSERT_NO_FATAL_FAILURE(next());
    }
    // The page names another anterior tooth for a side ("Choose tooth 2.3
    // instead of 2.4 in the teeth segmentation step"): as a user does, back to
    // the segmentation, that tooth chosen in place of the other (the removal
    // confirmed) and segmented, and forward again to the distalizer, once.
    void chooseTheTeethThePageNames()
    {
        static const QRegularExpression named(
            QStringLiteral("Choose tooth (\\d)\\.(\\d) instead of (\\d)\\.(\\d) in the teeth segmentation step"));
        QStringList choose;
        for (auto it = named.globalMatch(programSaid()); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString tooth = m.captured(1) + m.captured(2);
            const ToothPicks* tp = picks->tooth(tooth.toInt());
            if (tp && tp->buccal && tp->lingual) choose << tooth;
        }
        if (choose.isEmpty()) return;
        const int here = wizard->getCurrentStep();
        const int segmentationAt = int(wizard->getSteps().indexOf(19));
        ASSERT_GT(segmentationAt, 0);
        while (wizard->getCurrentStep() > segmentationAt) {
            const int at = wizard->getCurrentStep();
            ASSERT_NO_FATAL_FAILURE(click(ui->tbPrev));
            need(waitUntil([this, at] { return wizard->getCurrentStep() == at - 1 && !busy(); }, kLongWork),
                 QStringLiteral("Back did not lead back (%1)").arg(programSaid()));
        }
        auto* seg = dynamic_cast<CmdTeethSegmentation*>(wizard->getCommand(19));
        ASSERT_NE(seg, nullptr);
        need(waitUntil([seg] { return seg->isStarted(); }, 30000), QStringLiteral("the segmentation did not start"));
        for (const QString& tooth : choose) {
            auto* use = window->findChild<QToolButton*>(QStringLiteral("tbToothA") + tooth);
            ASSERT_NE(use, nullptr) << tooth.toStdString();
            if (!use->isChecked()) {
                ASSERT_NO_FATAL_FAILURE(click(use));
            }
        }
        QStringList failed;
        ASSERT_NO_FATAL_FAILURE(segmentationRun(seg, failed));
        while (wizard->getCurrentStep() < here) ASSERT_NO_FATAL_FAILURE(next());
        enter(QStringLiteral("digital distalizer"));
    }
    // The lever handle dragged round its pivot, as the mouse turns it: the
    // view turned to look along the lever's axis, the pointer rested on the
    // handle, pressed, then moved round the pivot a few degrees at a time one
    // way to the end of its travel and back the other way, until `good` holds.
    void turnLever(Handler3D* lever, const std::function<bool()>& good)
    {
        point u, v, n;
        lever->getXrefPlane(u, v, n);
        hand->turnToFace(n);
        hand->bringIntoView(lever->getXrefO());
        const QPoint O = hand->pixelOf(lever->getXrefO());
        for (int sign : {1, -1}) {
            // Each sweep starts where the handle is.
            const QPoint H = hand->pixelOf(lever->getHandlerPoint());
            const double r = std::hypot(double(H.x() - O.x()), double(H.y() - O.y()));
            const double a0 = std::atan2(double(H.y() - O.y()), double(H.x() - O.x()));
            auto at = [&](double a) {
                return QPoint(O.x() + int(std::lround(r * std::cos(a))), O.y() + int(std::lround(r * std::sin(a))));
            };
            hand->draw();  // the handle's place under the pointer, as drawn now
            hand->moveTo(H);
            hand->send(QEvent::MouseButtonPress, H, Qt::LeftButton, Qt::LeftButton);
            bool done = false;
            QPoint last = H;
            // A quarter turn one way, then half a turn back the other way.
            for (int k = 1; k <= (sign > 0 ? 36 : 72) && !done; ++k) {
                last = at(a0 + sign * k * M_PI / 72.0);
                hand->moveTo(last, Qt::LeftButton);
                done = good();
            }
            hand->send(QEvent::MouseButtonRelease, last, Qt::LeftButton, Qt::NoButton);
            if (qEnvironmentVariableIsSet("VD_SUITE_TRACE")) {
                const QPoint now = hand->pixelOf(lever->getHandlerPoint());
                std::printf("[lever] from pixel (%d, %d) round (%d, %d), %s: the handle now at (%d, %d)%s\n", H.x(), H.y(), O.x(),
                            O.y(), sign > 0 ? "one way" : "the other way", now.x(), now.y(), done ? ", set" : "");
            }
            if (done) return;
        }
    }

    // The distalizer's transfer bites placed, everything exported as STL.
    void distalizerBites()
    {
        enter(QStringLiteral("transfer bites"));
        auto* bite = dynamic_cast<CmdDDTransferBite*>(wizard->getCommand(21));
        ASSERT_NE(bite, nullptr);
        QSignalSpy placed(bite, &CmdDDTransferBite::transferBitesPlaced);
        ASSERT_NO_FATAL_FAILURE(click(ui->pbPreviewDDTransferBite));
        need(placed.count() > 0 || placed.wait(kLongWork), QStringLiteral("the bites were not placed (%1)").arg(programSaid()));
        enter(QStringLiteral("export"));
        const QString folder = exportFolder(QStringLiteral("distalizer"));
        fileAnswer = folder + QStringLiteral("/case.stl");
        QSignalSpy written(bite, &CmdDDTransferBite::exportFinished);
        ASSERT_NO_FATAL_FAILURE(click(ui->pbExportDD));
        need(written.count() > 0 || written.wait(kLongWork), QStringLiteral("the export did not end"));
        need(written.at(0).at(0).toBool(),
             QStringLiteral("files not written: %1").arg(bite->lastFailedFiles().join(QStringLiteral(", "))));
        const QString model = QStringLiteral("case_DigitalDistalizer_model.stl");
        ASSERT_NO_FATAL_FAILURE(judgeExport(folder, {{model, Role::Model},
                                                     {QStringLiteral("case_DigitalDistalizer_right_metal.stl"), Role::Part, 1, 0.0f, {model}},
                                                     {QStringLiteral("case_DigitalDistalizer_left_metal.stl"), Role::Part, 1, 0.0f, {model}},
                                                     {QStringLiteral("case_transfer_right.stl"), Role::RestingPart, 1, 0.0f, {model}},
                                                     {QStringLiteral("case_transfer_left.stl"), Role::RestingPart, 1, 0.0f, {model}}}));
    }

    // The supports the program makes; a bar it did not make is drawn between
    // the bands by its button and its two picks; moving on builds the framework.
    void supports()
    {
        enter(QStringLiteral("supports"));
        auto* command = dynamic_cast<CmdSupports*>(wizard->getCommand(6));
        ASSERT_NE(command, nullptr);
        // Where the program says the bar collides with the expander, the
        // user places it again nearer the band's end.
        for (int k : {0, 1}) {
            QPushButton* button = k == 0 ? ui->pbSupport0 : ui->pbSupport1;
            const QString bar = QStringLiteral("bar_%1").arg(k);
            // The halves of a compacted framework are joined by the support bar.
            const bool wanted = !command->isDefined() || (cell.workflow.compacted && k == 1);
            for (const float along : {0.5f, 0.75f, 0.95f}) {
                if (!wanted || scene->getCurveByName(bar) || !button->isVisible() || !button->isEnabled())
                    break;
                const size_t shown = boxes.size();
                ASSERT_NO_FATAL_FAILURE(click(button));
                for (bool right : {true, false}) {
                    const QString band = bandOnSide(right);
                    need(!band.isEmpty(), QStringLiteral("no band for %1").arg(bar));
                    const size_t seen = pickedMarkers();
                    pickOn(QStringLiteral("%1 on %2").arg(bar, band), bandEnd(band, k == 0, {along, along - 0.2f}), [&] {
                        return right ? pickedMarkers() > seen || scene->getCurveByName(bar) != nullptr
                                     : scene->getCurveByName(bar) != nullptr || boxes.size() > shown;
                    }, band);
                }
                if (scene->getCurveByName(bar) || boxes.size() == shown || !boxes.back().text.contains(QStringLiteral("Collision")))
                    break;
            }
            need(!wanted || scene->getCurveByName(bar) != nullptr || !button->isVisible(),
                 QStringLiteral("%1 was not drawn (%2)").arg(bar, programSaid()));
        }
        ASSERT_NO_FATAL_FAILURE(next());
    }

    // The review: the framework built, exported with the arch model.
    void reviewAndExport()
    {
        enter(QStringLiteral("review and export"));
        auto* frame = qobject_cast<CmdMakeOrthoFrame*>(wizard->getCommand(4));
        ASSERT_NE(frame, nullptr);
        need(waitUntil([&] { return frame->isStarted() && !frame->isBuilding() && scene->getObjectByName(QStringLiteral("frameWork")); },
                       kLongWork),
             QStringLiteral("no framework was built (%1)").arg(programSaid()));
        need(frame->isCompleted(),
             QStringLiteral("the framework is incomplete: %1").arg(frame->lastProblems().join(QStringLiteral("; "))));
        if (wizard->isRetainer()) judgeRetainerSupportsPreview();
        if (cell.workflow.compacted) {
            // Back to the supports and on again: the review offers the
            // compacted export, ticked, for the framework it built.
            const int review = wizard->getCurrentStep();
            QTest::mouseClick(ui->tbPrev, Qt::LeftButton);
            need(waitUntil([&] { return wizard->getCurrentStep() == review - 1 && !busy(); }, kLongWork),
                 QStringLiteral("Back did not lead to the supports (%1)").arg(programSaid()));
            ASSERT_NO_FATAL_FAILURE(next());
            need(waitUntil([&] { return frame->isStarted() && !frame->isBuilding() && scene->getObjectByName(QStringLiteral("frameWork")); },
                           kLongWork),
                 QStringLiteral("no framework on coming back (%1)").arg(programSaid()));
            need(!ui->cbExportCompacted->isHidden() && ui->cbExportCompacted->isChecked() && ui->cbExportCompacted->isEnabled(),
                 QStringLiteral("the review does not offer the compacted export ticked (the box is %1, %2, %3)")
                     .arg(ui->cbExportCompacted->isHidden() ? QStringLiteral("hidden") : QStringLiteral("shown"),
                          ui->cbExportCompacted->isChecked() ? QStringLiteral("ticked") : QStringLiteral("not ticked"),
                          ui->cbExportCompacted->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled")));
        }
        enter(QStringLiteral("export"));
        if (!ui->cbExportArches->isChecked())
            QTest::mouseClick(ui->cbExportArches, Qt::LeftButton, Qt::NoModifier, QPoint(8, ui->cbExportArches->height() / 2));
        answer = QMessageBox::Ok;  // "Would you like to close the arch models by building the bases?"
        const QString folder = exportFolder(QStringLiteral("framework"));
        fileAnswer = folder + QStringLiteral("/appliance.stl");
        ASSERT_NO_FATAL_FAILURE(click(ui->pbExportFrameWork));
        need(waitUntil([frame] { return !frame->isExporting(); }, kLongWork), QStringLiteral("the export did not end"));
        need(frame->lastProblems().isEmpty(),
             QStringLiteral("the export said: %1").arg(frame->lastProblems().join(QStringLiteral("; "))));
        if (cell.workflow.compacted) judgeCompactLayout(folder + QStringLiteral("/appliance.stl"));
        const QString model = QStringLiteral("appliance_%1.stl").arg(picks->upper ? QStringLiteral("upper") : QStringLiteral("lower"));
        // The compacted structure is laid out for printing, off the arch: one
        // solid, not fitted.
        ASSERT_NO_FATAL_FAILURE(judgeExport(folder, {{QStringLiteral("appliance.stl"),
                                                      cell.workflow.compacted ? Role::LaidOut : Role::Part, 1, 0.0f, {model}},
                                                     {model, Role::Model}}));
    }

    // The compacted structure against the framework on the arch: the
    // framework's two halves, brought closer together than on the arch.
    void judgeCompactLayout(const QString& path)
    {
        Object3D* f = scene->getObjectByName(QStringLiteral("frameWork"));
        if (!f || !f->getMesh()) return fault(step, QStringLiteral("no framework to compare the compacted structure with"));
        meshkernel::Mesh halves = *f->getMesh();
        if (const int pieces = meshkernel::countClusters(&halves); pieces != 2)
            fault(step, QStringLiteral("the framework is in %1 pieces, not two halves").arg(pieces));
        std::string why;
        const std::unique_ptr<Mesh> laidOut = readFile(path, &why);
        if (!laidOut) return;  // the file's own verdict says why
        const auto width = [](const Mesh& m) {
            float lo = FLT_MAX, hi = -FLT_MAX;
            for (const point& v : m.vertices) lo = std::min(lo, v[0]), hi = std::max(hi, v[0]);
            return hi - lo;
        };
        const float onArch = width(*f->getMesh()), compacted = width(*laidOut);
        if (qEnvironmentVariableIsSet("VD_SUITE_TRACE"))
            std::printf("[judge] compacted structure %.1f mm wide (the framework on the arch %.1f mm), %zu faces\n",
                        compacted, onArch, laidOut->faces.size());
        if (!(compacted < onArch))
            fault(step, QStringLiteral("the compacted structure is %1 mm wide, the framework on the arch %2 mm")
                            .arg(compacted, 0, 'f', 1)
                            .arg(onArch, 0, 'f', 1));
    }

    // The retainer's supports as the preview shows them: one closed piece per
    // support, without a piece cut off a support, a sliver beside it or a spike.
    void judgeRetainerSupportsPreview()
    {
        Object3D* s = scene->getObjectByName(QStringLiteral("supports"));
        if (!s || !s->getMesh()) return fault(step, QStringLiteral("the preview shows no supports"));
        meshkernel::Mesh copy = *s->getMesh();
        const int pieces = meshkernel::countClusters(&copy);
        {
            std::vector<double> total(copy.vertices.size(), 0.0);
            for (const auto& f : copy.faces)
                for (int k = 0; k < 3; ++k) {
                    const point& a = copy.vertices[size_t(f[k])];
                    const point u = copy.vertices[size_t(f[(k + 1) % 3])] - a, v = copy.vertices[size_t(f[(k + 2) % 3])] - a;
                    const double l = double(meshkernel::len(u)) * double(meshkernel::len(v));
                    if (l > 0.0) total[size_t(f[k])] += std::acos(std::clamp(double(meshkernel::dot(u, v)) / l, -1.0, 1.0));
                }
            double sharpest = 1e9;
            for (double t : total)
                if (t > 0.0) sharpest = std::min(sharpest, t);
            // A smooth surface's vertex has about 360 degrees around it, a crease
            // or a corner of the cut along the arch less; a spike far less.
            if (sharpest * 180.0 / M_PI < 140.0)
                fault(step, QStringLiteral("the preview's supports have a spike: %1 degrees around a vertex")
                                .arg(sharpest * 180.0 / M_PI, 0, 'f', 0));
        }
        if (pieces != 2)
            fault(step, QStringLiteral("the preview's supports are in %1 pieces, not one per support").arg(pieces));
        if (const auto closed = solidcheck::isClosedManifold(&copy); !closed)
            fault(step, QStringLiteral("the preview's supports: %1").arg(QString::fromStdString(closed.message())));
    }

    // ---- files ----

    QString exportFolder(const QString& name)
    {
        QDir(dir.path()).mkpath(name);
        return dir.filePath(name);
    }
    static QStringList meshFilesIn(const QString& folder)
    {
        QStringList files;
        for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) files << f.fileName();
        return files;
    }
    // The program's own closed model of the working arch (its model base, as
    // the exports build it), for the parts of a workflow that writes none.
    std::unique_ptr<FitModel> archModelBase()
    {
        auto fm = std::make_unique<FitModel>();
        fm->name = QStringLiteral("the arch's model base");
        Object3D* arch = scene->getObjectByName(wizard->getWorkingArchName());
        if (!arch || !arch->getMesh()) {
            fm->why = "no working arch";
            return fm;
        }
        Mesh* copy = new Mesh(*arch->getMesh());
        copy->normals.clear();
        Mesh* based = meshkernel::cleanModelAndAddBase(copy, false, picks->upper ? point(0, 1, 0) : point(0, -1, 0), point());
        if (!based) {
            fm->why = "the model base could not be built";
            delete copy;
            return fm;
        }
        fm->model = std::make_unique<fitcheck::Model>(*based);
        delete based;
        return fm;
    }
    // The design part nearest to a point: a band, arm, bar, TAD, ring or tube
    // of the scene (within 3 mm).
    QString nearestPart(const point& p) const
    {
        QString best;
        float nearest = 9.0f;
        for (Object3D* o : scene->getAllObject(false)) {
            const QString n = o->getName();
            if (!o->getMesh() || o->getMesh()->vertices.empty()) continue;
            static const char* kinds[] = {"band_", "arm", "bar_", "screw_", "custom_ring", "ring", "tube", "jig_",
                                          "connector_", "dd_arm", "bracket_", "expander", "hook"};
            if (!std::any_of(std::begin(kinds), std::end(kinds), [&](const char* k) { return n.startsWith(QLatin1String(k)); }))
                continue;
            for (const point& v : o->getMesh()->vertices)
                if (meshkernel::dist2(v, p) < nearest) nearest = meshkernel::dist2(v, p), best = n;
        }
        for (Curve3D* c : scene->getAllCurves())
            for (int i = 0; i < c->getPointsCount(); ++i) {
                const point q = c->getPointById(i);
                if (meshkernel::dist2(q, p) < nearest) nearest = meshkernel::dist2(q, p), best = c->getName();
            }
        return best;
    }
    // The files of an export folder against the list the workflow must
    // write: a missing or an extra file is a fault; each file written is
    // judged. The summary line holds the verdicts.
    void judgeExport(const QString& folder, const std::vector<ExpectedFile>& expected)
    {
        enter(QStringLiteral("files"));
        const QStringList written = meshFilesIn(folder);
        QStringList verdicts;
        std::map<QString, std::unique_ptr<FitModel>> models;
        auto modelOf = [&](const QString& name) -> const FitModel* {
            std::unique_ptr<FitModel>& m = models[name];
            if (m) return m.get();
            if (name.isEmpty()) {
                m = archModelBase();
                return m.get();
            }
            m = std::make_unique<FitModel>();
            m->name = name;
            std::string why;
            std::unique_ptr<Mesh> mesh = readFile(folder + QLatin1Char('/') + name, &why);
            if (!mesh) m->why = why;
            else {
                QElapsedTimer t;
                t.start();
                m->model = std::make_unique<fitcheck::Model>(*mesh);
                if (qEnvironmentVariableIsSet("VD_SUITE_TRACE"))
                    std::printf("[judge] %s as a model (%zu faces): %.2f s\n", qPrintable(name), mesh->faces.size(), t.nsecsElapsed() / 1e9);
            }
            return m.get();
        };
        for (const ExpectedFile& e : expected) {
            if (!written.contains(e.name)) {
                fault(QStringLiteral("export"), QStringLiteral("%1 was not written (%2)").arg(e.name, programSaid()));
                verdicts << e.name + QStringLiteral(" missing");
                continue;
            }
            std::vector<const FitModel*> fits;
            if (e.role != Role::Model) {
                if (e.models.isEmpty()) fits.push_back(modelOf(QString()));
                for (const QString& m : e.models) fits.push_back(modelOf(m));
            }
            FileVerdict v = judgeFile(folder + QLatin1Char('/') + e.name, e, fits);
            if (!v.fittedOn.isEmpty() && v.depth.deepest > v.limit) v.nearPart = nearestPart(v.depth.at);
            verdicts << v.line();
            for (const QString& f : v.faults) fault(e.name, f);
        }
        for (const QString& f : written)
            if (std::none_of(expected.begin(), expected.end(), [&](const ExpectedFile& e) { return e.name == f; })) {
                fault(QStringLiteral("export"), QStringLiteral("%1 was written besides the appliance's files").arg(f));
                verdicts << f + QStringLiteral(" extra");
            }
        summary = QStringLiteral("exported; %1").arg(verdicts.join(QStringLiteral("; ")));
    }

    // ---- the Melvo appliance, on the two arches of one mouth ----

    // The lower arch's file: as scanned, or posed in occlusion under the upper
    // one (written once into the cell's folder).
    QString opposingFile()
    {
        if (cell.asScanned) return QString::fromStdString(realscans::stlPath(cell.opposing.stem));
        const QString posedDir = exportFolder(QStringLiteral("posed"));
        const QString path = posedDir + QLatin1Char('/') + QString::fromStdString(cell.opposing.stem) + QStringLiteral(".stl");
        Mesh posed;
        std::string why;
        need(poseLowerUnderUpper(realscans::plyPath(cell.scan.stem), realscans::plyPath(cell.opposing.stem), posed, why),
             QStringLiteral("the lower arch cannot be posed in occlusion: %1").arg(QString::fromStdString(why)));
        need(writeBinaryStl(path.toStdString(), posed), QStringLiteral("the posed lower arch cannot be written"));
        return path;
    }
    // The lower arch followed as the upper one is (its vertices as imported
    // against where they are now).
    RigidMotion lowerMotion;
    std::vector<point> importedLower;
    void followLower()
    {
        Object3D* o = scene->getObjectByName(QStringLiteral("lowerArch"));
        need(o && o->getMesh() && o->getMesh()->vertices.size() == importedLower.size(),
             QStringLiteral("the lower arch cannot be followed (its vertices changed)"));
        std::vector<point> a, b;
        for (size_t i = 0; i < importedLower.size(); i += 17) {
            a.push_back(importedLower[i]);
            b.push_back(o->getMesh()->vertices[i]);
        }
        lowerMotion = fitMotion(a, b);
    }
    // The posed lower arch's picks in its file's frame: the labels' picks
    // moved by the pose (the same faces, moved).
    ScanPicks lowerPicks;
    bool overlapSaid() const
    {
        const QString words = QStringLiteral("The lower arch overlaps the upper arch");
        for (const auto& box : boxes)
            if (box.text.startsWith(words) || box.informative.startsWith(words)) return true;
        MessageOnScene* item = scene->getMessageItem();
        return item && item->isVisible() && item->getMessage().startsWith(words);
    }

    // An unloading area painted over a molar's crown: a short stroke round its
    // tip, seen from its crowns' side.
    void paintArea(const point& tip, const point& crowns)
    {
        const point a = meshkernel::normalized(meshkernel::cross(crowns, std::fabs(crowns[0]) < 0.9f ? point(1, 0, 0) : point(0, 0, 1)));
        const point b = meshkernel::cross(crowns, a);
        std::vector<point> path;
        for (int k = 0; k <= 12; ++k) {
            const float t = float(2.0 * M_PI * k / 12.0);
            path.push_back(tip + (a * std::cos(t) + b * std::sin(t)) * 1.5f);
        }
        brushStroke(path, crowns);
    }

    // The last Melvo step's export: its button, then the files written behind the busy page.
    void exportLastMelvoStep()
    {
        auto* last = qobject_cast<CmdLocalChanges*>(wizard->getCommand(14));
        need(last != nullptr, QStringLiteral("no export step"));
        QSignalSpy written(last, &CmdLocalChanges::exportFinished);
        ASSERT_NO_FATAL_FAILURE(click(ui->pbExportInternalModels));
        need(written.count() > 0 || written.wait(kLongWork), QStringLiteral("the export did not end (%1)").arg(programSaid()));
    }
    void melvo()
    {
        ASSERT_NO_FATAL_FAILURE(chooseAndImport());
        importedLower = scene->getObjectByName(QStringLiteral("lowerArch"))->getMesh()->vertices;
        ASSERT_NO_FATAL_FAILURE(next());
        if (cell.asScanned && overlapSaid()) {
            summary = QStringLiteral("said that the lower arch overlaps the upper arch, on entering the orientation");
            return;
        }
        ASSERT_EQ(wizard->getCurrentStepCommand(), 1) << where();
        ASSERT_NO_FATAL_FAILURE(orient());
        if (cell.asScanned) {
            need(overlapSaid(), QStringLiteral("went on without a word that the lower arch overlaps the upper arch (%1)")
                                    .arg(programSaid()));
            summary = QStringLiteral("said that the lower arch overlaps the upper arch, on the orientation");
            return;
        }
        followLower();
        // The lower arch's picks: the posed file is the lower scan moved, so
        // its labels' picks are moved the same way.
        {
            Mesh lowerScan, posed;
            std::vector<int> tooth;
            std::string why;
            need(labels::readColouredPly(realscans::plyPath(cell.opposing.stem), false, lowerScan, tooth, why) &&
                     poseLowerUnderUpper(realscans::plyPath(cell.scan.stem), realscans::plyPath(cell.opposing.stem), posed, why),
                 QStringLiteral("the lower arch's labels: %1").arg(QString::fromStdString(why)));
            std::vector<point> a, b;
            for (size_t i = 0; i < lowerScan.vertices.size(); i += 17) a.push_back(lowerScan.vertices[i]), b.push_back(posed.vertices[i]);
            const RigidMotion pose = fitMotion(a, b);
            lowerPicks = picksOf(cell.opposing);
            auto move = [&](Pick& p) {
                p.at = pose(p.at);
                p.normal = meshkernel::normalized(pose.direction(p.normal));
            };
            for (auto& [t, tp] : lowerPicks.teeth) {
                move(tp.buccal), move(tp.lingual);
                tp.tip = pose(tp.tip), tp.centre = pose(tp.centre);
            }
            lowerPicks.occlusal = meshkernel::normalized(pose.direction(lowerPicks.occlusal));
        }
        auto lowerNow = [&](const point& p) { return lowerMotion(p); };

        // An unloading area on each arch, painted over the first molars' crowns.
        enter(QStringLiteral("unloading areas"));
        auto* areas = dynamic_cast<CmdUnloadingAreas*>(wizard->getCommand(10));
        need(areas && areas->isStarted(), QStringLiteral("the step did not start"));
        for (int t : {16, 26}) {
            const ToothPicks* tp = picks->tooth(t);
            need(tp != nullptr, QStringLiteral("the unloading area of %1: %1 is not among the labels").arg(t));
            paintArea(now(tp->tip), crownsNow());
        }
        ASSERT_NO_FATAL_FAILURE(click(ui->pbLowerActiveBands));
        for (int t : {36, 46}) {
            const ToothPicks* tp = lowerPicks.tooth(t);
            need(tp != nullptr, QStringLiteral("the unloading area of %1: %1 is not among the labels").arg(t));
            paintArea(lowerNow(tp->tip), meshkernel::normalized(lowerMotion.direction(lowerPicks.occlusal)));
        }
        QSignalSpy previewed(areas, &CmdUnloadingAreas::jobFinished);
        ASSERT_NO_FATAL_FAILURE(click(ui->pbPreview_UBands));
        need(previewed.count() > 0 || previewed.wait(kLongWork), QStringLiteral("the preview did not end"));
        ASSERT_NO_FATAL_FAILURE(next());

        // The bars: right and left, each by two picks on the palatal gum line
        // of the first molar and the first premolar.
        enter(QStringLiteral("unloading bars"));
        auto* bars = dynamic_cast<CmdUnloadingBars*>(wizard->getCommand(11));
        need(bars && bars->isStarted(), QStringLiteral("the step did not start"));
        for (auto [barButton, molar, premolar] : {std::tuple{ui->pbUBarRight, 16, 14}, std::tuple{ui->pbUBarLeft, 26, 24}}) {
            ASSERT_NO_FATAL_FAILURE(click(barButton));
            for (int t : {molar, premolar}) {
                const ToothPicks* tp = picks->tooth(t);
                need(tp && tp->lingual, QStringLiteral("the bar's end on %1: %2").arg(t).arg(tp ? QString::fromStdString(tp->lingual.why) : QStringLiteral("not among the labels")));
                const size_t seen = pickedMarkers();
                pick(QStringLiteral("the bar's end on the palatal gum line of %1").arg(t), now(tp->lingual.at),
                     nowDir(tp->lingual.normal), [&] { return pickedMarkers() > seen || bars->getEditor() != nullptr; },
                     QStringLiteral("upperArch"));
            }
            need(bars->getEditor() != nullptr,
                 QStringLiteral("the bar from %1 to %2 was not drawn (%3)").arg(molar).arg(premolar).arg(programSaid()));
            ASSERT_NO_FATAL_FAILURE(click(barButton));
        }

        // The internal models, built on leaving the bars (judged as they are
        // exported); the boundaries double-clicked on them.
        enter(QStringLiteral("internal models"));
        CmdMelvoEditor* shape = nullptr;
        {
            const ::testing::AssertionResult on = barsToShape(bars, shape, kLongWork, false);
            need(bool(on), QString::fromStdString(on.message()) + QStringLiteral(" (%1)").arg(programSaid()));
        }
        enter(QStringLiteral("shape"));
        for (const bool up : {true, false}) {
            hand->draw();
            const ::testing::AssertionResult drawn = drawBoundary(shape, up, up ? boundaryMarks(*picks, [&](const point& p) { return now(p); })
                                                                                 : boundaryMarks(lowerPicks, lowerNow));
            need(bool(drawn), QString::fromStdString(drawn.message()));
        }
        need(shape->isDefined(), QStringLiteral("the shape is not defined (%1)").arg(programSaid()));

        // The appliance, built on leaving the shape step; every model exported
        // from the last step.
        enter(QStringLiteral("refinement and export"));
        ASSERT_NO_FATAL_FAILURE(click(ui->tbNext));
        need(waitUntil([&] { return !shape->isBuilding() && wizard->getCurrentStepCommand() == 14; }, kLongWork),
             QStringLiteral("the appliance was not built (%1)").arg(programSaid()));
        enter(QStringLiteral("export"));
        const QString folder = exportFolder(QStringLiteral("melvo"));
        fileAnswer = folder + QStringLiteral("/case.stl");
        ASSERT_NO_FATAL_FAILURE(exportLastMelvoStep());
        const QStringList names{QStringLiteral("case_upper.stl"), QStringLiteral("case_lower.stl"), QStringLiteral("case_melvo.stl")};
        need(waitUntil([&] { return std::all_of(names.begin(), names.end(), [&](const QString& n) { return QFileInfo::exists(folder + QLatin1Char('/') + n); }); }, kLongWork),
             QStringLiteral("the export did not write its three files (%1)").arg(programSaid()));
        ASSERT_NO_FATAL_FAILURE(judgeExport(folder, {{names[0], Role::Model},
                                                     {names[1], Role::Model},
                                                     {names[2], Role::RestingPart, 1, 0.0f, {names[0], names[1]}}}));

        // Saved, opened again, the export step reached through the step bar,
        // and exported again: the same files.
        const QString done = summary;
        enter(QStringLiteral("save and reopen"));
        const QString project = dir.filePath(QStringLiteral("melvo.vsp"));
        fileAnswer = project;
        fileAction(QStringLiteral("Save project..."))->trigger();
        need(waitSaved(), QStringLiteral("the project was not saved"));
        need(reopenWindow(project, [this] { return scene->getObjectByName(QStringLiteral("melvo")) != nullptr; }),
             QStringLiteral("the project did not open again with its appliance"));
        hand = std::make_unique<ViewHand>(scene, view());
        view()->setUpdatesEnabled(false);
        wizard = window->getWizard();
        const int exportStep = int(wizard->getSteps().indexOf(14));
        need(exportStep >= 0 && exportStep < wizard->getStepButtons().size(), QStringLiteral("no export step in the step bar"));
        ASSERT_NO_FATAL_FAILURE(click(wizard->getStepButtons()[exportStep]));
        need(waitUntil([this] { return wizard->getCurrentStepCommand() == 14 && !busy(); }, 60000),
             QStringLiteral("the export step did not open again"));
        const QString again = exportFolder(QStringLiteral("melvo_again"));
        fileAnswer = again + QStringLiteral("/case.stl");
        ASSERT_NO_FATAL_FAILURE(exportLastMelvoStep());
        need(waitUntil([&] { return std::all_of(names.begin(), names.end(), [&](const QString& n) { return QFileInfo::exists(again + QLatin1Char('/') + n); }); }, kLongWork),
             QStringLiteral("the export after reopening did not write its three files (%1)").arg(programSaid()));
        for (const QString& n : names)
            if (bytesOf(again + QLatin1Char('/') + n) != bytesOf(folder + QLatin1Char('/') + n))
                fault(QStringLiteral("save and reopen"), QStringLiteral("%1 exported again differs").arg(n));
        summary = done;
    }
    // Closed boundary marks on the crowns seen from their occlusal side:
    // along the inner side of the teeth from the right end to the left one and
    // back along the outer side, half-way from each crown's centre to its gum
    // line, the last one next to the first (scene frame).
    template <class Now>
    static std::vector<point> boundaryMarks(const ScanPicks& p, Now where)
    {
        std::vector<const ToothPicks*> chain;
        const int r = p.upper ? 10 : 40, l = p.upper ? 20 : 30;
        for (int k = 7; k >= 1; --k)
            if (const ToothPicks* t = p.tooth(r + k); t && t->buccal && t->lingual) chain.push_back(t);
        for (int k = 1; k <= 7; ++k)
            if (const ToothPicks* t = p.tooth(l + k); t && t->buccal && t->lingual) chain.push_back(t);
        std::vector<point> marks;
        for (const ToothPicks* t : chain) marks.push_back(where(t->centre + (t->lingual.at - t->centre) * 0.5f));
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            marks.push_back(where((*it)->centre + ((*it)->buccal.at - (*it)->centre) * 0.5f));
        if (marks.size() > 2) marks.push_back(marks.front() + meshkernel::normalized(point(marks.back() - marks.front())) * 1.5f);
        return marks;
    }

    // ---- the whole workflow ----

    void walkOrSkip()
    {
        try {
            walk();
        } catch (const Blocked&) {
        }
        end = cellEnd(open, faults);
        if (HasFatalFailure()) return;
        if (end == CellEnd::KnownOpen) GTEST_SKIP() << "known open: " << summary.toStdString();
        if (end == CellEnd::Fails) {
            for (const Fault& f : faults) ADD_FAILURE() << where() << ": " << f.at.toStdString() << ": " << f.text.toStdString();
        }
    }

    void walk()
    {
        enter(QStringLiteral("scan files"));
        for (const Scan* s : {&cell.scan, cell.opposing.name.empty() ? nullptr : &cell.opposing})
            if (s && !QFileInfo::exists(QString::fromStdString(realscans::stlPath(s->stem))))
                block(QStringLiteral("no binary STL %1").arg(QString::fromStdString(realscans::stlPath(s->stem))));
        picks = &picksOf(cell.scan);
        if (!picks->why.empty()) {
            enter(QStringLiteral("labels"));
            block(QStringLiteral("the scan's picks cannot be worked out: %1").arg(QString::fromStdString(picks->why)));
        }
        if (!cell.opposing.name.empty()) {
            ASSERT_NO_FATAL_FAILURE(melvo());
            return;
        }
        ASSERT_NO_FATAL_FAILURE(chooseAndImport());
        ASSERT_NO_FATAL_FAILURE(next());
        const QList<int> steps = wizard->getSteps();
        for (int i = 1; i < steps.size(); ++i) {
            ASSERT_EQ(wizard->getCurrentStep(), i) << where();
            switch (steps[i]) {
                case 1: ASSERT_NO_FATAL_FAILURE(orient()); break;
                case 2: ASSERT_NO_FATAL_FAILURE(expander()); break;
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
                case 6: ASSERT_NO_FATAL_FAILURE(supports()); break;
                case 7: ASSERT_NO_FATAL_FAILURE(tads()); break;
                case 16:
                case 19: ASSERT_NO_FATAL_FAILURE(segmentation(steps[i])); break;
                case 17: ASSERT_NO_FATAL_FAILURE(brackets()); break;
                case 18: ASSERT_NO_FATAL_FAILURE(transferBite()); break;
                case 20: ASSERT_NO_FATAL_FAILURE(digitalDistalizer()); break;
                case 21: ASSERT_NO_FATAL_FAILURE(distalizerBites()); break;
                case 8: ASSERT_NO_FATAL_FAILURE(retainerHoles()); break;
                case 9: ASSERT_NO_FATAL_FAILURE(retainerSupports()); break;
                case 4: ASSERT_NO_FATAL_FAILURE(reviewAndExport()); break;
                default: FAIL() << where() << ": no driver for the step of command " << steps[i];
            }
        }
    }

    static constexpr float kBrushRadius = 2.5f;  // mm
    static constexpr int kLongWork = 300000;     // a build on two cores

    Cell cell{};
    const ScanPicks* picks = nullptr;
    std::vector<const OpenCell*> open;  // the cell's entries among the known open ones
    std::vector<Fault> faults;
    CellEnd end = CellEnd::Sound;
    bool walking = false;
    std::unique_ptr<ViewHand> hand;
    Wizard* wizard = nullptr;
    std::vector<point> imported;
    RigidMotion motion;
    QString step;
    QString summary;
    QString pose;  // how the orientation left the arch against its labels' frame
    QElapsedTimer clock, stepClock;
    size_t stepBoxes = 0;
};

}  // namespace realscan
