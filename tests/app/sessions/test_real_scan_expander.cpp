// Expander frameworks on the real scans, walked as a user walks them in a
// shown main window: the scan opened and oriented, the workflow chosen, the
// expander placed by the program, both bands painted around the first molars,
// every required arm drawn from its handle to its band by two picks. The arms
// the program routes itself are clear of the arch, so that the step is done.
// Skipped where the scans are absent.
#include <QPushButton>
#include <QSignalSpy>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "Curve3D.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "MeshComponents.h"
#include "RealScanPoses.h"
#include "SessionSolidKit.h"
#include "cleaner.h"
#include "steps/cmdmakeorthoframe/cmdmakeorthoframe.h"
#include "SessionTestKit.h"
#include "armnames.h"
#include "steps/cmdarms/cmdarms.h"
#include "steps/cmdmanualselection/cmdmanualselection.h"
#include "steps/cmdrpepositioner/cmdrpepositioner.h"
#include "steps/cmdwizardchoice/cmdwizardchoice.h"
#include "steps/cmdorthomodelsorienter/orientationjobs.h"
#include "tools/sceditablecurve.h"
#include "wizard.h"

namespace {

using meshkernel::Mesh;
using meshkernel::point;

constexpr int kExpanderCommand = 2;
constexpr int kBandsCommand = 3;
constexpr int kArmsCommand = 5;
constexpr int kSupportsCommand = 6;
constexpr int kReviewCommand = 4;

class RealScanExpander : public sessiontest::SessionTest {
protected:
    void SetUp() override
    {
        if (!realscans::present()) GTEST_SKIP() << realscans::absentReason();
        SessionTest::SetUp();
    }

    // The scan opened as the upper arch, the scheme's workflow chosen, the
    // orientation's results made as its job makes them, the expander placed.
    void startAtExpander(const realscan::Scan& scan, int scheme)
    {
        arch.reset(realscan::orientedUpperScan(scan));
        ASSERT_NE(arch, nullptr) << scan.stem;
        ASSERT_NO_FATAL_FAILURE(openScanAndChoose(QStringLiteral("case.stl"), new Mesh(*arch), scheme, wizard));

        orientation::ArchJob job;
        job.source = new Mesh(*arch);
        job.direction = point(0, -1, 0);
        job.run();
        ASSERT_NE(job.refined, nullptr);
        ASSERT_NE(job.undercut, nullptr);
        job.refined->need_normals(true);
        scene->setObject(job.refined, QStringLiteral("upper_refined"), false, true);
        job.refined = nullptr;
        job.undercut->need_normals(true);
        scene->setObject(job.undercut, QStringLiteral("upper_undercut"), false, true);
        job.undercut = nullptr;
        orientation::ArchPicks frame;
        ASSERT_TRUE(orientation::archPicksFrame(realscan::orientationPicks(arch.get()), point(0, -1, 0), false, frame));
        const point ref = orientation::applianceReference(frame, {}, false, false, scheme);
        ASSERT_NE(scene->setMarker(&ref[0], 0.2f, QColor(Qt::darkMagenta), QStringLiteral("expRefPts")), nullptr);

        wizard->navigateTo(stepOf(kExpanderCommand));
        ASSERT_TRUE(onStep(stepOf(kExpanderCommand)));
        auto* expander = dynamic_cast<CmdRPEPositioner*>(wizard->getCommand(kExpanderCommand));
        ASSERT_NE(expander, nullptr);
        ASSERT_NE(expander->getWorkingExpander(), nullptr);
    }
    // On to the arms: the expander applied, a band painted around each first
    // molar's crown, the arms step entered (which makes the bands).
    void walkToArms(const realscan::Scan& scan, int scheme)
    {
        ASSERT_NO_FATAL_FAILURE(startAtExpander(scan, scheme));
        ASSERT_NO_FATAL_FAILURE(click(ui->tbNext));
        ASSERT_TRUE(onStep(stepOf(kBandsCommand)));
        ui->hsLocalSelectionRadius->setValue(300);
        for (float side : {-1.0f, 1.0f}) paintMolar(realscan::molarCrown(arch.get(), side));
        ASSERT_TRUE(wizard->getCommand(kBandsCommand)->isDefined());
        ASSERT_NO_FATAL_FAILURE(click(ui->tbNext));
        ASSERT_TRUE(onStep(stepOf(kArmsCommand)));
        arms = dynamic_cast<CmdArms*>(wizard->getCommand(kArmsCommand));
        ASSERT_NE(arms, nullptr);
        for (const char* name : {"band_0", "band_1"}) ASSERT_NE(scene->getObjectByName(QLatin1String(name)), nullptr);
    }
    // One stroke of the brush over the crown's side walls, from the cusps
    // 5 mm toward the gum, all around the molar.
    void paintMolar(const point& c)
    {
        const float tip = realscan::crownTip(arch.get());
        for (const point& p : arch->vertices) {
            const float dx = p[0] - c[0], dz = p[2] - c[2];
            if (dx * dx + dz * dz < 5.5f * 5.5f && p[1] > tip + 1.0f && p[1] < tip + 5.0f) emit scene->pointPicked(p);
        }
        emit scene->pickContinuoslyEnd();
    }
    int stepOf(int command) const { return int(wizard->getSteps().indexOf(command)); }

    // The point of a band a user picks for an arm: on the band's side toward
    // the palate, at its front (anterior arm) or back (posterior arm) half,
    // the one nearest to where the arm leaves the expander.
    std::pair<point, int> bandPick(const QString& band, bool anterior, const point& from) const
    {
        const Mesh* m = scene->getObjectByName(band)->getMesh();
        point centre(0, 0, 0);
        for (const point& p : m->vertices) centre += p;
        centre = centre / float(m->vertices.size());
        size_t best = 0;
        float bestDistance = 1e30f;
        for (size_t f = 0; f < m->faces.size(); ++f) {
            const auto& F = m->faces[f];
            const point p = (m->vertices[size_t(F[0])] + m->vertices[size_t(F[1])] + m->vertices[size_t(F[2])]) / 3.0f;
            if (std::fabs(p[0]) > std::fabs(centre[0])) continue;  // the palate's side
            if (anterior != (p[2] > centre[2])) continue;
            const float d = meshkernel::dist2(p, from);
            if (d < bestDistance) {
                bestDistance = d;
                best = f;
            }
        }
        const auto& F = m->faces[best];
        return {(m->vertices[size_t(F[0])] + m->vertices[size_t(F[1])] + m->vertices[size_t(F[2])]) / 3.0f,
                int(best)};
    }

    // Every required arm drawn by its button and a pick on its band, where the
    // program routes it itself; the number of colliding samples of each arm.
    void drawRequiredArms(int scheme, std::vector<std::pair<QString, int>>& red)
    {
        QPushButton* buttons[4] = {ui->pbArm0, ui->pbArm1, ui->pbArm2, ui->pbArm3};
        Object3D* handles = scene->getObjectByName(QStringLiteral("handlers"));
        for (const QString& name : armnames::requiredArms(scheme)) {
            const int arm = armnames::numberAfter(name, 4);
            SCOPED_TRACE(name.toStdString());
            ASSERT_NO_FATAL_FAILURE(click(buttons[arm]));
            const bool right = arm == 0 || arm == 2;
            const QString band = QStringLiteral("band_%1").arg(right ? 0 : 1);
            point from(0, 0, 0);
            if (handles && handles->getMesh() && !handles->getMesh()->vertices.empty())
                from = handles->getMesh()->vertices[size_t(std::min<int>(arm, int(handles->getMesh()->vertices.size()) - 1))];
            const auto [at, face] = bandPick(band, arm < 2, from);
            emit scene->pointPickedOnObject(at, face, band);
            Curve3D* curve = scene->getCurveByName(name);
            ASSERT_NE(curve, nullptr);
            int count = 0;
            for (int i = 0; i < curve->getPointsCount(); ++i)
                if (curve->getPointColorById(i) == point(1, 0, 0)) ++count;
            red.emplace_back(name + QStringLiteral(": ") + arms->collisionReport(), count);
            if (curve->getUniformColor() != QColor(Qt::red)) red.back().second = 0;
        }
    }

    std::unique_ptr<Mesh> arch;
    Wizard* wizard = nullptr;
    CmdArms* arms = nullptr;
};

struct ArmCase {
    const realscan::Scan* scan;
    int scheme;
    const char* name;
};

class RealScanArms : public RealScanExpander, public ::testing::WithParamInterface<ArmCase> {};

// Arms drawn by their button and a pick on the band, where the program routes
// them itself: none collides, so the step is done. On to the export: the support
// bar between the bands, the framework built by moving on, the framework and the
// arch model exported. Every file is a printable solid (CGAL) in one piece. (One
// walk for both: the export starts from the arms this checks.)
TEST_P(RealScanArms, RoutedArmsAreClearAndExportedFilesAreSolidsInOnePiece)
{
    const ArmCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(walkToArms(*c.scan, c.scheme));
    std::vector<std::pair<QString, int>> red;
    ASSERT_NO_FATAL_FAILURE(drawRequiredArms(c.scheme, red));
    for (const auto& [what, count] : red) EXPECT_EQ(count, 0) << what.toStdString();
    ASSERT_TRUE(arms->isCompleted());
    ASSERT_NO_FATAL_FAILURE(click(ui->tbNext));
    ASSERT_TRUE(onStep(stepOf(kSupportsCommand)));
    // A bar the step does not lay itself: between the bands, at their front
    // (bar 0) or back (bar 1).
    const std::pair<QPushButton*, bool> bars[2] = {{ui->pbSupport0, true}, {ui->pbSupport1, false}};
    for (int b = 0; b < 2; ++b) {
        const auto [button, front] = bars[b];
        if (scene->getCurveByName(QStringLiteral("bar_%1").arg(b)) || !button->isVisible()) continue;
        ASSERT_NO_FATAL_FAILURE(click(button));
        for (int k : {1, 0}) {
            const QString band = QStringLiteral("band_%1").arg(k);
            const auto [at, face] = bandPick(band, front, point(0, 0, front ? 100 : -100));
            emit scene->pointPickedOnObject(at, face, band);
        }
        EXPECT_NE(scene->getCurveByName(QStringLiteral("bar_%1").arg(b)), nullptr) << b;
    }
    auto* frame = qobject_cast<CmdMakeOrthoFrame*>(wizard->getCommand(kReviewCommand));
    ASSERT_NE(frame, nullptr);
    ASSERT_NO_FATAL_FAILURE(click(ui->tbNext));
    ASSERT_TRUE(scenetest::waitFor(
        [&] {
            return wizard->getCurrentStep() == stepOf(kReviewCommand) && !frame->isBuilding() &&
                   scene->getObjectByName(QStringLiteral("frameWork"));
        },
        180000));
    ui->cbExportArches->setChecked(true);
    const QString path = dir.filePath(QStringLiteral("frame.stl"));
    fileAnswer = path;
    click(ui->pbExportFrameWork);
    ASSERT_TRUE(scenetest::waitFor([frame] { return !frame->isExporting(); }, 120000));
    EXPECT_TRUE(frame->lastProblems().isEmpty()) << frame->lastProblems().join('\n').toStdString();
    const QStringList written = frame->lastExported();
    EXPECT_EQ(written.size(), 2) << written.join(' ').toStdString();
    for (const QString& file : written) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_TRUE(sessiontest::closedManifoldFile(file, true));
        std::unique_ptr<Mesh> m(sessiontest::readAsPrinted(file));
        ASSERT_NE(m, nullptr);
        std::vector<int> comps, sizes;
        meshkernel::find_comps(m.get(), comps, sizes, false);
        EXPECT_EQ(sizes.size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Scans, RealScanArms,
                         ::testing::Values(ArmCase{&realscan::kUpperA, 0, "FourArmsOnA"},
                                           ArmCase{&realscan::kUpperB, 19, "TwoArmsOnB"},
                                           ArmCase{&realscan::kUpperC, 11, "PlenkOnC"}),
                         [](const ::testing::TestParamInfo<ArmCase>& info) { return std::string(info.param.name); });

}  // namespace
