// One workflow walked on one real scan in the shown main window, as a user
// walks it: the workflow chosen on the chooser, the scan imported through the
// import page, then every step of the scheme in order, each given the picks
// it asks for from the scan's table of points (RealScanTable.h), and Next
// clicked until the export. Every file written is judged as the printer's
// software reads it (CGAL: closed, edge-manifold, outward, free of
// self-intersections) and counted in pieces. A cell fails where a step
// cannot be passed, with the workflow, scan, step and what the program said.
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QElapsedTimer>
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
#include <memory>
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
#include "RealScanData.h"
#include "RealScanTable.h"
#include "../sessions/SessionTestKit.h"
#include "SolidCheck.h"
#include "cleaner.h"
#include "cmdarms.h"
#include "cmdeditor.h"
#include "cmdmakeorthoframe.h"
#include "cmdmanualselection.h"
#include "cmdorthomodelsorienter.h"
#include "cmdrpepositioner.h"
#include "cmdsupports.h"
#include "cmdwizardchoice.h"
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
};

// A cell: a workflow on a scan.
struct Cell {
    Workflow workflow;
    const ScanTable* scan;
};

inline void PrintTo(const Cell& cell, std::ostream* os) { *os << cell.workflow.name << " on " << cell.scan->name; }

inline std::string cellName(const ::testing::TestParamInfo<Cell>& info) { return info.param.scan->name; }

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

// What CGAL says of one written file, and how many pieces it holds.
struct FileVerdict {
    QString file;
    ::testing::AssertionResult solid = ::testing::AssertionFailure();
    int pieces = 0;
    size_t faces = 0;
};

inline FileVerdict judgeFile(const QString& path)
{
    FileVerdict v{QFileInfo(path).fileName()};
    std::unique_ptr<Mesh> m(readModelFile(path));
    if (!m || m->faces.empty()) {
        v.solid = ::testing::AssertionFailure() << "no mesh in the file";
        return v;
    }
    // Binary STL keeps every corner apart: welded as the printer's software does.
    m.reset(meshkernel::weldMesh(m.release(), false, false, 1e-6f));
    v.faces = m->faces.size();
    v.pieces = meshkernel::countClusters(m.get());
    v.solid = solidcheck::isSolid(m.get());
    return v;
}

class RealScanCell : public sessiontest::SessionTest, public ::testing::WithParamInterface<Cell> {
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
        clock.start();
    }
    void TearDown() override
    {
        if (haveScans() && scan) {
            std::printf("[cell] %s | %s | %s | %.0f s\n", cell.workflow.name, scan->name,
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
        stepClock.start();
    }
    std::string where() const
    {
        return std::string(cell.workflow.name) + " on " + scan->name + ", step \"" + step.toStdString() + "\"";
    }
    // What the program told the user last: the box, the message on the view.
    QString programSaid() const
    {
        QStringList said;
        if (!boxes.empty()) {
            const auto& box = boxes.back();
            said << QStringLiteral("box \"%1\"").arg(box.text + (box.informative.isEmpty() ? QString()
                                                                                              : QStringLiteral(": ") +
                                                                                                    box.informative));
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
                red << QStringLiteral("%1 red at %2 of %3 points").arg(curve->getName()).arg(n).arg(curve->getPointsCount());
        }
        return red.isEmpty() ? QString() : QStringLiteral("; ") + red.join(QStringLiteral(", "));
    }
    // A step that could not be passed; the summary line names it.
    ::testing::AssertionResult blocked(const QString& reason)
    {
        summary = QStringLiteral("blocked at %1: %2").arg(step, reason);
        return ::testing::AssertionFailure() << where() << " blocked: " << reason.toStdString();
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

    int stepIndexOf(int command) const { return int(wizard->getSteps().indexOf(command)); }

    // Chooses the workflow on the chooser and imports the scan as its arch.
    void chooseAndImport()
    {
        enter(QStringLiteral("workflow choice and import"));
        wizard = window->getWizard();
        auto* choice = dynamic_cast<CmdWizardChoice*>(wizard->getCommand(0));
        ASSERT_NE(choice, nullptr);
        // A new document opens on the chooser.
        if (ui->swWorkArea->currentIndex() != 1) ASSERT_NO_FATAL_FAILURE(click(ui->pbWorkFlows));
        ASSERT_NO_FATAL_FAILURE(click(choice->workflowButton(cell.workflow.button)));
        // The arch the appliance is made on, where the workflow offers both.
        if (cell.workflow.lower && !ui->rbWorkLower->isChecked()) ASSERT_NO_FATAL_FAILURE(click(ui->rbWorkLower));
        ASSERT_EQ(wizard->getWizardScheme(), cell.workflow.scheme) << where();
        ASSERT_EQ(wizard->isUpperWorkingArch(), scan->upper) << where();

        fileAnswer = scanPath(scan->file);
        CmdEditor* editor = window->getEditorCommand();
        ASSERT_NO_FATAL_FAILURE(click(scan->upper ? ui->pbImportUpperArch : ui->pbImportLowerArch));
        const QString name = wizard->getWorkingArchName();
        ASSERT_TRUE(scenetest::waitFor([&] { return scene->getObjectByName(name) && editor->isOpen(); }, 60000))
            << blocked(QStringLiteral("the scan was not imported (%1)").arg(programSaid()));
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
        ASSERT_TRUE(scenetest::waitFor([this] { return ui->tbNext->isVisible() && ui->tbNext->isEnabled(); }, 10000))
            << blocked(QStringLiteral("Next stays disabled (%1%2)").arg(programSaid(), shownFaults()));
        QTest::mouseClick(ui->tbNext, Qt::LeftButton);
        // On the next step once its start (a build behind the busy page) is done.
        ASSERT_TRUE(scenetest::waitFor(
            [this, at] { return wizard->getCurrentStep() == at + 1 && !busy(); }, kLongWork))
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
            if (k < 4)
                ASSERT_EQ(orienter->getRefPoints().size(), size_t(k + 1))
                    << blocked(QStringLiteral("reference point %1 was not taken (%2)").arg(k + 1).arg(programSaid()));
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
        for (int k = 0; k <= 24; ++k) {
            const double a = 2.0 * M_PI * k / 24.0;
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
        // The slider holds the radius as a share of the arch's size.
        Object3D* refined = scene->getObjectByName(scan->upper ? QStringLiteral("upper_refined") : QStringLiteral("lower_refined"));
        ASSERT_NE(refined, nullptr) << blocked(QStringLiteral("no refined arch to paint on"));
        refined->getMesh()->need_bsphere();
        ui->hsLocalSelectionRadius->setValue(int(std::lround(kBrushRadius * 4000.0f / refined->getMesh()->bsphere.r)));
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
        auto centre = [m](size_t f) {
            const auto& F = m->faces[f];
            return (m->vertices[size_t(F[0])] + m->vertices[size_t(F[1])] + m->vertices[size_t(F[2])]) / 3.0f;
        };
        // The inner third by distance to the midline, then the extreme along Z.
        std::vector<float> ax;
        for (size_t f = 0; f < m->faces.size(); ++f) ax.push_back(std::fabs(centre(f)[0]));
        std::vector<float> sorted = ax;
        std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 3), sorted.end());
        const float inner = sorted[sorted.size() / 3];
        int best = -1;
        for (size_t f = 0; f < m->faces.size(); ++f) {
            if (ax[f] > inner) continue;
            if (best < 0 || (anterior ? centre(f)[2] > centre(size_t(best))[2] : centre(f)[2] < centre(size_t(best))[2]))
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
            const bool right = prompt.contains(QStringLiteral("right band")) ||
                               prompt.contains(QStringLiteral("right TAD"));
            if (prompt.contains(QStringLiteral("TAD screw"))) {
                const QString screw = QStringLiteral("screw_%1").arg(right ? 0 : 1);
                Object3D* s = scene->getObjectByName(screw);
                ASSERT_NE(s, nullptr) << blocked(QStringLiteral("%1 is missing for \"%2\"").arg(screw, prompt));
                emit scene->pointPickedOnObject(s->getMesh()->getXrefO(), 0, screw);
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
            [&] { return frame->isStarted() && !frame->isBuilding() && scene->getObjectByName(QStringLiteral("frameWork")); },
            300000))
            << blocked(QStringLiteral("no framework was built (%1)").arg(programSaid()));
        ASSERT_TRUE(frame->isCompleted())
            << blocked(QStringLiteral("the framework is incomplete: %1").arg(frame->lastProblems().join(QStringLiteral("; "))));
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

    // Each file written: a solid, in one piece unless the appliance has several.
    void judgeExports(int appliancePieces = 1)
    {
        enter(QStringLiteral("files"));
        QStringList verdicts;
        bool sound = true;
        for (const QString& path : exported) {
            const FileVerdict v = judgeFile(path);
            const bool appliance = path == exported.front();
            const bool onePiece = appliance ? v.pieces <= appliancePieces : v.pieces == 1;
            verdicts << QStringLiteral("%1 %2%3").arg(v.file, v.solid ? QStringLiteral("solid") : QString::fromStdString(v.solid.message()),
                                                  onePiece ? QString() : QStringLiteral(", %1 pieces").arg(v.pieces));
            EXPECT_TRUE(v.solid) << where() << ": " << v.file.toStdString();
            EXPECT_TRUE(onePiece) << where() << ": " << v.file.toStdString() << " holds " << v.pieces << " pieces";
            sound = sound && v.solid && onePiece;
        }
        summary = QStringLiteral("exported; %1").arg(verdicts.join(QStringLiteral("; ")));
    }

    // ---- the whole workflow ----

    void walk()
    {
        ASSERT_NO_FATAL_FAILURE(chooseAndImport());
        ASSERT_NO_FATAL_FAILURE(next());
        const QList<int> steps = wizard->getSteps();
        for (int i = 1; i < steps.size(); ++i) {
            ASSERT_EQ(wizard->getCurrentStep(), i) << where();
            switch (steps[i]) {
            case 1: ASSERT_NO_FATAL_FAILURE(orient()); break;
            case 2: ASSERT_NO_FATAL_FAILURE(expander()); break;
            case 3: ASSERT_NO_FATAL_FAILURE(bands()); break;
            case 5: ASSERT_NO_FATAL_FAILURE(arms()); break;
            case 6: ASSERT_NO_FATAL_FAILURE(supports()); break;
            case 4:
                ASSERT_NO_FATAL_FAILURE(reviewAndExport());
                ASSERT_NO_FATAL_FAILURE(judgeExports());
                break;
            default: FAIL() << where() << ": no driver for the step of command " << steps[i];
            }
        }
    }

    static constexpr float kBrushRadius = 2.5f;  // mm
    static constexpr int kLongWork = 300000;  // a build on two cores

    Cell cell{};
    const ScanTable* scan = nullptr;
    Wizard* wizard = nullptr;
    std::vector<point> imported;
    RigidMotion motion;
    QString step;
    QString summary;
    QStringList exported;
    QElapsedTimer clock, stepClock;
};

}  // namespace realscan
