// Where the suite clicks on a labelled scan, worked out from its labels
// (ScanPicks.h), on a small synthetic upper arch written as the dataset
// writes its scans: a height field with a crown per tooth position along a
// horseshoe, the palate rising inside it, every face coloured with its
// tooth's colour (white on the gum). And which scans of a folder make cells
// (ScanCatalogue.h).
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "ScanCatalogue.h"
#include "ScanPicks.h"

namespace {

using meshkernel::point;

// The colours of the upper teeth, as the dataset colours them.
const std::map<int, unsigned> kUpperColours = {
    {11, 0xff0000}, {12, 0x0000ff}, {13, 0x00ff00}, {14, 0xffff00}, {15, 0x00ffff}, {16, 0xff00ff}, {17, 0x1e90ff},
    {21, 0x7fff00}, {22, 0xfff68f}, {23, 0x3cb371}, {24, 0xff6a6a}, {25, 0x836fff}, {26, 0xffd39b}, {27, 0xff6347}};

// A synthetic upper arch: crowns 6 mm long pointing to -y round a horseshoe
// of radius 22 (the front toward +z, the patient's left toward +x), the
// palate rising to +9 mm inside it. `teeth` lists the crowns it has;
// `mirrored` writes it mirrored (x to -x, faces turned), as a mirrored scan.
// `colourOf` colours a crown as another tooth (a scan coloured by place).
// A `proclined` crown leans out of the arch: its labial face runs 6 mm farther
// to the gum than the rest of its border, the gum beside it with it. A
// `flared` crown stands 3 mm out of the row; `squareMolars` gives the molars
// flat buccal and lingual faces (a rounded square facing out of the arch).
std::string writeArch(const QString& folder, const QString& name, const std::vector<int>& teeth, bool mirrored = false,
                      const std::map<int, int>& colourOf = {}, const std::vector<int>& proclined = {},
                      const std::vector<int>& flared = {}, bool squareMolars = false)
{
    const int n = 121;
    const float step = 0.5f, origin = -30.0f;
    struct Crown {
        int tooth;
        point centre;
        float radius;
    };
    std::vector<Crown> crowns;
    for (int t : teeth) {
        const int k = t % 10;
        const float angle = float((k - 0.5) * 14.0 * M_PI / 180.0) * (t / 10 == 2 ? 1.0f : -1.0f);
        const float r = std::find(flared.begin(), flared.end(), t) == flared.end() ? 22.0f : 25.0f;
        crowns.push_back({t, point(r * std::sin(angle), 0, r * std::cos(angle) - 6.0f), k >= 6 ? 4.0f : 2.8f});
    }
    // A crown's reach at a point, 1 on its border.
    auto reach = [&](const Crown& c, float x, float z) {
        if (!squareMolars || c.tooth % 10 < 6) return std::hypot(x - c.centre[0], z - c.centre[2]) / c.radius;
        const float ox = c.centre[0], oz = c.centre[2] + 6.0f, l = std::hypot(ox, oz);
        const float u = ((x - c.centre[0]) * ox + (z - c.centre[2]) * oz) / l / c.radius;
        const float w = ((x - c.centre[0]) * oz - (z - c.centre[2]) * ox) / l / c.radius;
        return std::pow(u * u * u * u + w * w * w * w, 0.25f);
    };
    auto crownAt = [&](float x, float z) -> const Crown* {
        for (const Crown& c : crowns)
            if (reach(c, x, z) < 1.0f) return &c;
        return nullptr;
    };
    // How far a proclined crown's labial side, and the gum outside it, drops
    // to the gum (toward +y).
    auto lean = [&](float x, float z) {
        float drop = 0.0f;
        for (const Crown& c : crowns) {
            if (std::find(proclined.begin(), proclined.end(), c.tooth) == proclined.end()) continue;
            const float ox = c.centre[0] / 22.0f, oz = (c.centre[2] + 6.0f) / 22.0f;
            const float out = (x - c.centre[0]) * ox + (z - c.centre[2]) * oz;
            const float along = (x - c.centre[0]) * oz - (z - c.centre[2]) * ox;
            if (std::fabs(along) < c.radius && out > 0.0f)
                drop = std::max(drop, 6.0f * std::min(1.0f, out / c.radius) * std::sqrt(1.0f - (along / c.radius) * (along / c.radius)));
        }
        return drop;
    };
    auto height = [&](float x, float z) {
        if (const Crown* c = crownAt(x, z)) {
            const float r = reach(*c, x, z);
            return -6.0f * std::sqrt(std::max(0.0f, 1.0f - r * r * r * r)) + lean(x, z);
        }
        const float r = std::hypot(x, z + 6.0f);
        return (r < 18.0f ? 9.0f * (1.0f - (r / 18.0f) * (r / 18.0f)) : 0.0f) + lean(x, z);
    };
    std::vector<point> v;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const float x = origin + step * float(i), z = origin + step * float(j);
            v.emplace_back(mirrored ? -x : x, height(x, z), z);
        }
    struct Face {
        int a, b, c;
        unsigned colour;
    };
    std::vector<Face> faces;
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j + 1 < n; ++j) {
            const int a = i * n + j, b = (i + 1) * n + j, c = (i + 1) * n + j + 1, d = i * n + j + 1;
            for (const auto& [p, q, r] : {std::tuple{a, d, c}, std::tuple{a, c, b}}) {
                const float x = (v[size_t(p)][0] + v[size_t(q)][0] + v[size_t(r)][0]) / 3.0f * (mirrored ? -1.0f : 1.0f);
                const float z = (v[size_t(p)][2] + v[size_t(q)][2] + v[size_t(r)][2]) / 3.0f;
                const Crown* crown = crownAt(x, z);
                const int as = crown && colourOf.count(crown->tooth) ? colourOf.at(crown->tooth) : crown ? crown->tooth : 0;
                const unsigned colour = crown ? kUpperColours.at(as) : 0xffffffu;
                faces.push_back(mirrored ? Face{p, r, q, colour} : Face{p, q, r, colour});
            }
        }
    const std::string path = (folder + QLatin1Char('/') + name).toStdString();
    FILE* f = std::fopen(path.c_str(), "w");
    std::fprintf(f, "ply\nformat ascii 1.0\nelement vertex %zu\nproperty float x\nproperty float y\nproperty float z\n", v.size());
    std::fprintf(f, "element face %zu\nproperty list uchar int vertex_indices\nproperty uchar red\nproperty uchar green\n"
                    "property uchar blue\nproperty uchar alpha\nend_header\n", faces.size());
    for (const point& p : v) std::fprintf(f, "%g %g %g\n", p[0], p[1], p[2]);
    for (const Face& t : faces)
        std::fprintf(f, "3 %d %d %d %u %u %u 255\n", t.a, t.b, t.c, (t.colour >> 16) & 255, (t.colour >> 8) & 255, t.colour & 255);
    std::fclose(f);
    return path;
}

std::vector<int> allTeeth() { return {11, 12, 13, 14, 15, 16, 17, 21, 22, 23, 24, 25, 26, 27}; }
std::vector<int> without(std::vector<int> teeth, int tooth)
{
    teeth.erase(std::remove(teeth.begin(), teeth.end(), tooth), teeth.end());
    return teeth;
}

// The crown centre of a tooth on the synthetic arch (as the writer places it).
point crownCentre(int t)
{
    const int k = t % 10;
    const float angle = float((k - 0.5) * 14.0 * M_PI / 180.0) * (t / 10 == 2 ? 1.0f : -1.0f);
    return point(22.0f * std::sin(angle), 0, 22.0f * std::cos(angle) - 6.0f);
}
float flatDistance(const point& a, const point& b) { return std::hypot(a[0] - b[0], a[2] - b[2]); }

}  // namespace

TEST(ScanPicks, AreWorkedOutFromTheTeethsColours)
{
    QTemporaryDir dir;
    const realscan::ScanPicks p = realscan::picksFromLabels(writeArch(dir.path(), "arch.ply", allTeeth()), true);
    ASSERT_TRUE(p.why.empty()) << p.why;
    EXPECT_GT(meshkernel::dot(p.occlusal, point(0, -1, 0)), 0.95f) << "the crowns point to -y";
    EXPECT_GT(meshkernel::dot(p.front, point(0, 0, 1)), 0.95f);
    EXPECT_GT(meshkernel::dot(p.left, point(1, 0, 0)), 0.95f) << "the patient's left, where the 2x teeth are";
    ASSERT_TRUE(p.incisal) << p.incisal.why;
    EXPECT_LT(std::fabs(p.incisal.at[0]), 1.5f) << "the interincisal point lies on the midline";
    EXPECT_LT(p.incisal.at[1], -5.0f) << "at the incisal edges";
    // Right rear, left rear, left front, right front: the first molars and
    // the second premolars, at their tips.
    const int posterior[4] = {16, 26, 25, 15};
    for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(p.posterior[k]) << p.posterior[k].why;
        EXPECT_LT(flatDistance(p.posterior[k].at, crownCentre(posterior[k])), 1.0f) << "posterior point " << k;
        EXPECT_LT(p.posterior[k].at[1], -5.9f) << "posterior point " << k << " at the tip";
    }
    for (int k = 0; k < 2; ++k) {
        ASSERT_TRUE(p.bandMolar[k]) << p.bandMolar[k].why;
        EXPECT_EQ(p.bandMolar[k].tooth, k == 0 ? 16 : 26);
        EXPECT_LT(flatDistance(p.bandMolar[k].centre, crownCentre(p.bandMolar[k].tooth)), 0.5f);
        EXPECT_NEAR(p.bandMolar[k].centre[1], -3.0f, 0.3f) << "3 mm from the tip";
        EXPECT_GT(p.bandMolar[k].radius, 2.5f);
        EXPECT_LT(p.bandMolar[k].radius, 4.0f) << "within the crown's border";
    }
    for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(p.tads[k]) << p.tads[k].why;
        EXPECT_GT(p.tads[k].at[1], 2.0f) << "TAD site " << k << " on the palate";
        EXPECT_EQ(p.tads[k].at[0] > 0, k % 2 == 1) << "TAD site " << k << " on its side";
        EXPECT_GT(meshkernel::dot(p.tads[k].normal, p.occlusal), 0.5f) << "facing the crowns' side";
    }
    EXPECT_GT(p.tads[0].at[2], p.tads[2].at[2]) << "the anterior sites before the posterior ones";
    for (const int t : allTeeth()) {
        const realscan::ToothPicks* tp = p.tooth(t);
        ASSERT_NE(tp, nullptr) << t;
        ASSERT_TRUE(tp->buccal && tp->lingual) << t << ": " << tp->buccal.why << tp->lingual.why;
        const point c = crownCentre(t);
        const float rb = std::hypot(tp->buccal.at[0], tp->buccal.at[2] + 6.0f), rl = std::hypot(tp->lingual.at[0], tp->lingual.at[2] + 6.0f);
        EXPECT_GT(rb, 22.0f) << t << ": the buccal point out of the arch";
        EXPECT_LT(rl, 22.0f) << t << ": the lingual point inside it";
        EXPECT_LT(flatDistance(tp->buccal.at, c), 4.6f) << t;
        EXPECT_GT(tp->buccal.at[1], -1.5f) << t << ": on the gum line";
    }
}

// A proclined incisor's labial gum line lies far deeper than its lingual one
// and its papillae: its buccal point is taken there, half way along the tooth,
// not near a neighbour where the gum line rises to the contact.
TEST(ScanPicks, TheBuccalPointOfAProclinedCrownIsHalfWayAlongItsLabialGumLine)
{
    QTemporaryDir dir;
    const realscan::ScanPicks p =
        realscan::picksFromLabels(writeArch(dir.path(), "arch.ply", allTeeth(), false, {}, {21}), true);
    ASSERT_TRUE(p.why.empty()) << p.why;
    for (const int t : {11, 21}) {
        SCOPED_TRACE(t);
        const realscan::ToothPicks* tp = p.tooth(t);
        ASSERT_TRUE(tp && tp->buccal && tp->lingual);
        const point c = crownCentre(t), out = meshkernel::normalized(point(c[0], 0, c[2] + 6.0f));
        const point along = meshkernel::cross(out, point(0, 1, 0)), d = tp->buccal.at - c;
        EXPECT_LT(std::fabs(meshkernel::dot(d, along)), 1.0f) << "half way along the tooth";
        EXPECT_GT(meshkernel::dot(d, out), 2.0f) << "on its labial side";
        EXPECT_GT(tp->buccal.at[1], t == 21 ? 4.5f : -1.5f) << "on the gum line";
    }
}

// Beside a gap in the row (a second premolar missing, the second molar
// flared out of the row) the line through the neighbours' centres turns away
// from the first molar's own bucco-lingual line: its points are still taken
// half way along the tooth, on both sides, as its flat buccal face shows.
TEST(ScanPicks, TheGumLinePointsBesideAGapAreHalfWayAlongTheTooth)
{
    QTemporaryDir dir;
    const realscan::ScanPicks p = realscan::picksFromLabels(
        writeArch(dir.path(), "arch.ply", without(allTeeth(), 25), false, {}, {}, {27}, true), true);
    ASSERT_TRUE(p.why.empty()) << p.why;
    {
        const int t = 26;
        const realscan::ToothPicks* tp = p.tooth(t);
        ASSERT_TRUE(tp && tp->buccal && tp->lingual);
        const point c = crownCentre(t), out = meshkernel::normalized(point(c[0], 0, c[2] + 6.0f));
        const point along = meshkernel::cross(out, point(0, 1, 0));
        for (const point& at : {tp->buccal.at, tp->lingual.at})
            EXPECT_LT(std::fabs(meshkernel::dot(at - c, along)), 0.6f) << "half way along the tooth";
        EXPECT_GT(meshkernel::dot(tp->buccal.at - c, out), 2.0f) << "on its buccal side";
    }
}

// What a scan's labels cannot give is named, and a missing tooth leaves the
// others' numbers as they are.
TEST(ScanPicks, NameWhatTheLabelsCannotGive)
{
    QTemporaryDir dir;
    struct Case {
        const char* what;
        std::vector<int> teeth;
        bool mirrored;
        std::function<void(const realscan::ScanPicks&)> check;
        std::map<int, int> colourOf = {};
    };
    const Case cases[] = {
        {"no first premolar", without(allTeeth(), 14), false,
         [](const realscan::ScanPicks& p) {
             ASSERT_TRUE(p.why.empty()) << p.why;
             EXPECT_EQ(p.tooth(14), nullptr);
             ASSERT_NE(p.tooth(15), nullptr) << "the second premolar keeps its number";
             EXPECT_LT(flatDistance(p.tooth(15)->centre, crownCentre(15)), 1.0f);
             EXPECT_TRUE(p.tads[0]) << "the anterior TAD site beside the second premolar instead";
         }},
        {"no right central incisor", without(allTeeth(), 11), false,
         [](const realscan::ScanPicks& p) {
             ASSERT_TRUE(p.why.empty()) << p.why;
             EXPECT_FALSE(p.incisal);
             EXPECT_NE(p.incisal.why.find("11"), std::string::npos) << p.incisal.why;
             EXPECT_TRUE(p.posterior[0]);
         }},
        {"no first molars", without(without(allTeeth(), 16), 26), false,
         [](const realscan::ScanPicks& p) {
             EXPECT_TRUE(p.posterior[0]) << "the second molar's tip instead";
             EXPECT_FALSE(p.bandMolar[0]);
             EXPECT_NE(p.bandMolar[0].why.find("16"), std::string::npos) << p.bandMolar[0].why;
         }},
        {"mirrored", allTeeth(), true,
         [](const realscan::ScanPicks& p) { EXPECT_NE(p.why.find("mirrored"), std::string::npos) << p.why; }},
        {"a few crowns", {11, 21, 16}, false,
         [](const realscan::ScanPicks& p) { EXPECT_NE(p.why.find("fewer than four"), std::string::npos) << p.why; }},
        // The second premolars missing and the molars coloured one place
        // forward: the molar-sized crown behind the first premolar is the
        // first molar all the same.
        {"molars coloured as premolars", without(without(allTeeth(), 15), 25), false,
         [](const realscan::ScanPicks& p) {
             ASSERT_TRUE(p.why.empty()) << p.why;
             EXPECT_EQ(p.tooth(15), nullptr);
             ASSERT_TRUE(p.bandMolar[0]) << p.bandMolar[0].why;
             EXPECT_EQ(p.bandMolar[0].tooth, 16);
             EXPECT_LT(flatDistance(p.bandMolar[0].centre, crownCentre(16)), 0.5f);
             ASSERT_NE(p.tooth(17), nullptr);
             EXPECT_LT(flatDistance(p.tooth(17)->centre, crownCentre(17)), 1.0f);
             ASSERT_NE(p.tooth(14), nullptr) << "the premolar keeps its number";
         },
         {{16, 15}, {17, 16}, {26, 25}, {27, 26}}},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = writeArch(dir.path(), QStringLiteral("arch%1.ply").arg(k++), c.teeth, c.mirrored, c.colourOf);
        c.check(realscan::picksFromLabels(path, true));
    }
    QFile plain(dir.filePath("plain.ply"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
                "element face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n");
    plain.close();
    EXPECT_NE(realscan::picksFromLabels(plain.fileName().toStdString(), true).why.find("no colours"), std::string::npos);
}

// The arches of a folder named by the pattern, each with its STL, make
// cells, a copy under a new name too; the upper and lower arch of one mouth
// pair up; other files do not.
TEST(ScanCatalogue, TakesEveryArchOfTheFolderByItsName)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("stl");
    for (const char* stem : {"upper_arch_A_iosseg021", "lower_arch_A_iosseg021", "upper_arch_Q_iosseg021",
                             "upper_arch_A_iosseg999", "tooth_upper_molar_p26", "upper_arch_C_teeth3ds_YBSESUN6"}) {
        QFile(dir.filePath(QStringLiteral("%1.ply").arg(QLatin1String(stem)))).open(QIODevice::WriteOnly);
        QFile(dir.filePath(QStringLiteral("stl/%1.stl").arg(QLatin1String(stem)))).open(QIODevice::WriteOnly);
    }
    const std::vector<realscan::Scan> scans = realscan::scansInFolder(dir.path().toStdString());
    std::map<std::string, const realscan::Scan*> byName;
    for (const realscan::Scan& s : scans) byName[s.name] = &s;
    ASSERT_EQ(scans.size(), 5u);
    ASSERT_TRUE(byName.count("upper_arch_A") && byName.count("lower_arch_A") && byName.count("upper_arch_Q"));
    ASSERT_TRUE(byName.count("upper_arch_A_iosseg999")) << "a second scan of one letter is named by its stem";
    ASSERT_TRUE(byName.count("upper_arch_C")) << "a scan measured by hand comes with its table";
    EXPECT_NE(byName["upper_arch_C"]->table, nullptr);
    EXPECT_EQ(byName["upper_arch_A"]->table, nullptr);
    EXPECT_FALSE(byName["lower_arch_A"]->upper);
    EXPECT_EQ(byName["upper_arch_A"]->mouth, byName["lower_arch_A"]->mouth) << "one mouth";
    EXPECT_NE(byName["upper_arch_Q"]->mouth, byName["lower_arch_A"]->mouth);
}
