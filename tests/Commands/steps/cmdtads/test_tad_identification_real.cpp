// The TAD identification on the real upper arches, which hold no scan body and
// no TAD: a double click on the palate or on a crown finds no TAD, in the
// scan-body and in the TAD-head workflows, and the view says why. The picks
// are found on each scan's own shape (its palate round the middle of the arch,
// its cusp tips), so that any upper arch of the folder is tried.
#include <QDir>
#include <QPushButton>
#include <cmath>
#include <memory>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "AppMeshFiles.h"
#include "ExpanderSceneKit.h"
#include "TadStepScene.h"
#include "MessageOnScene.h"
#include "RealScanFiles.h"
#include "steps/cmdtads/cmdtads.h"
#include "tadsides.h"
#include "ui_mainwindow.h"

namespace {

using meshkernel::Mesh;
using meshkernel::point;

// The nearest hit of a ray on the mesh's faces.
bool firstHit(const Mesh& m, const point& o, const point& d, point& hit)
{
    float best = 1e30f;
    for (const auto& f : m.faces) {
        const point a = m.vertices[size_t(f[0])], e1 = m.vertices[size_t(f[1])] - a, e2 = m.vertices[size_t(f[2])] - a;
        const point p = meshkernel::cross(d, e2);
        const float det = meshkernel::dot(e1, p);
        if (std::fabs(det) < 1e-12f) continue;
        const point t = o - a;
        const float u = meshkernel::dot(t, p) / det;
        const point q = meshkernel::cross(t, e1);
        const float v = meshkernel::dot(d, q) / det;
        const float s = meshkernel::dot(e2, q) / det;
        if (u >= 0 && v >= 0 && u + v <= 1 && s > 0 && s < best) best = s;
    }
    if (best == 1e30f) return false;
    hit = o + d * best;
    return true;
}

struct Picks {
    std::vector<point> palate, crowns;
};

// Where a user would try on an arch: the palate round the middle of the arch
// (its vertices' centroid and 5 mm before and behind it, seen from the crowns' side), and the cusp tips of
// the four quarters of the arch. The crowns' side is the one of the least
// spread axis toward which the outer ring of the arch (the teeth) stands.
Picks picksOn(const Mesh& m)
{
    Eigen::Vector3d mean = Eigen::Vector3d::Zero();
    for (const point& v : m.vertices) mean += Eigen::Vector3d(v[0], v[1], v[2]);
    mean /= double(m.vertices.size());
    Eigen::Matrix3d cov = Eigen::Matrix3d::Zero();
    for (const point& v : m.vertices) {
        const Eigen::Vector3d d = Eigen::Vector3d(v[0], v[1], v[2]) - mean;
        cov += d * d.transpose();
    }
    const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> eig(cov);
    const auto col = [&](int k) {
        const Eigen::Vector3d c = eig.eigenvectors().col(k);
        return point(float(c[0]), float(c[1]), float(c[2]));
    };
    point up = col(0);
    const point e1 = col(2), e2 = col(1);
    const point c{float(mean[0]), float(mean[1]), float(mean[2])};
    float reach = 0;
    for (const point& v : m.vertices) {
        const point d = v - c;
        reach = std::max(reach, std::hypot(meshkernel::dot(d, e1), meshkernel::dot(d, e2)));
    }
    double outer = 0, inner = 0;
    int nOuter = 0, nInner = 0;
    for (const point& v : m.vertices) {
        const point d = v - c;
        const float r = std::hypot(meshkernel::dot(d, e1), meshkernel::dot(d, e2));
        if (r > 0.75f * reach) outer += meshkernel::dot(d, up), ++nOuter;
        if (r < 0.25f * reach) inner += meshkernel::dot(d, up), ++nInner;
    }
    if (outer / std::max(1, nOuter) < inner / std::max(1, nInner)) up = -up;  // now toward the crowns
    Picks picks;
    const float offsets[3][2] = {{0, 0}, {-5, 0}, {5, 0}};  // along the arch: the rugae lie in front
    for (const auto& [a, b] : offsets) {
        point hit;
        if (firstHit(m, c + e1 * a + e2 * b + up * 40.0f, -up, hit)) picks.palate.push_back(hit);
    }
    point tip[4];
    float height[4] = {-1e9f, -1e9f, -1e9f, -1e9f};
    for (const point& v : m.vertices) {
        const point d = v - c;
        const int q = (meshkernel::dot(d, e1) < 0 ? 0 : 1) + (meshkernel::dot(d, e2) < 0 ? 0 : 2);
        if (meshkernel::dot(d, up) > height[q]) height[q] = meshkernel::dot(d, up), tip[q] = v;
    }
    for (const point& t : tip) picks.crowns.push_back(t);
    return picks;
}

class TadIdentificationOnRealScans : public expandertest::TadStepScene {};

}  // namespace

TEST_F(TadIdentificationOnRealScans, APickWhereNoTadIsFindsNone)
{
    if (!realscans::present()) GTEST_SKIP() << realscans::absentReason();
    const QStringList uppers =
        QDir(QString::fromStdString(realscans::folder() + "/stl")).entryList({QStringLiteral("upper_arch_*.stl")});
    ASSERT_FALSE(uppers.isEmpty());
    for (const QString& file : uppers) {
        Mesh* mesh = readModelFile(QString::fromStdString(realscans::folder() + "/stl/") + file);
        ASSERT_NE(mesh, nullptr) << file.toStdString();
        const Picks picks = picksOn(*mesh);
        ASSERT_GE(picks.palate.size(), 2u) << file.toStdString() << ": the palate was not found";
        scene->removeObject(scene->getObjectByName(QStringLiteral("upperArch")));
        scene->setObject(mesh, QStringLiteral("upperArch"));
        const tadsides::ArchFrame frame = tadsides::archFrameOf(*mesh, true);
        // The scan-body workflow, then the TAD-head one.
        for (int s : {2, 3}) {
            scheme(s);
            command->disconnecUI();
            command->initialize();
            // Every palate pick and a crown for the scan bodies; one of each
            // for the heads, whose check is the same.
            const size_t palate = s == 2 ? picks.palate.size() : 1;
            std::vector<point> all(picks.palate.begin(), picks.palate.begin() + long(palate));
            all.push_back(picks.crowns[s == 2 ? 0 : 3]);
            for (size_t k = 0; k < all.size(); ++k) {
                const std::string where = file.toStdString() + (s == 2 ? " scan body" : " TAD head") +
                                          (k < palate ? ", palate pick " : ", crown pick ") + std::to_string(k);
                // The TAD of the pick's side (the step refuses a pick across
                // the midline).
                const bool left = tadsides::sideOf(frame, all[k], 2.0f) == tadsides::Side::Left;
                (left ? ui->pbPickTADS2 : ui->pbPickTADS1)->click();
                emit scene->pointPickedOnObject(all[k], 0, QStringLiteral("upperArch"));
                ASSERT_TRUE(scenetest::waitFor([this] { return !command->isJobRunning(); }, 120000)) << where;
                const QString said = scene->getMessageItem()->getMessage();
                EXPECT_EQ(scene->getObjectByName(QStringLiteral("screw_0")), nullptr) << where;
                EXPECT_EQ(scene->getObjectByName(QStringLiteral("screw_1")), nullptr) << where;
                EXPECT_TRUE(said.startsWith(QStringLiteral("No TAD was found there: "))) << where << ": "
                                                                                          << said.toStdString();
                std::printf("[pick] %s: %s\n", where.c_str(), qPrintable(said.section(QLatin1Char('\n'), 0, 0)));
                for (const char* name : {"screw_0", "screw_1"})
                    scene->removeObject(scene->getObjectByName(QLatin1String(name)));
            }
        }
    }
}
