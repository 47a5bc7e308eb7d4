// The bracket libraries: the four tray families, the Step and Roth
// libraries and the digital distalizer parts.
#include <gtest/gtest.h>

#include <QByteArray>
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "Frames.h"
#include "MeshTransforms.h"
#include "PartChecks.h"
#include "PartTables.h"
#include "QuarnelBracketsStepRoth.h"
#include "QuarnelBracketsTray.h"
#include "QuarnelConstructor.h"
#include "QuarnelDigitalDistalizerConstructor.h"

using namespace partchecks;
using Getter = std::function<Mesh*(QString)>;

namespace {

// A code is a quadrant digit 1 to 4 followed by a position 1 to 6; position 6 is the first molar,
// which several tests single out by the second character.
const char* const kCodes[24] = {"11", "12", "13", "14", "15", "16", "21", "22", "23", "24", "25", "26",
                                "31", "32", "33", "34", "35", "36", "41", "42", "43", "44", "45", "46"};
// Near misses as well as nonsense: a getter that trimmed its argument would accept "11 ", and one
// that went by the numeric value would accept "011". Only an exact match on the text turns all of
// these down.
const char* const kBadCodes[] = {"17", "27", "37", "47", "18", "48", " 11", "11 ", "011", "1", "", "51", "10", "x1"};

// The getters hand over raw pointers that the caller owns, so a result that can be non-null goes
// into a MeshPtr.
struct TrayFamily {
    const char* name;
    Getter bracket, base, cut;
};

// The first entry is the one the others are compared with in the shared-molar test.
std::vector<TrayFamily> trayFamilies()
{
    return {{"MBT 0.018", QuarnelBracketsMBT_MD_018::getBrackets, QuarnelBracketsMBT_MD_018::getBracketsBase,
             QuarnelBracketsMBT_MD_018::getCut},
            {"MBT 0.022", QuarnelBracketsMBT_MD_022::getBrackets, QuarnelBracketsMBT_MD_022::getBracketsBase,
             QuarnelBracketsMBT_MD_022::getCut},
            {"Roth 0.018", QuarnelBracketsRoth_MD_018::getBrackets, QuarnelBracketsRoth_MD_018::getBracketsBase,
             QuarnelBracketsRoth_MD_018::getCut},
            {"Roth 0.022", QuarnelBracketsRoth_MD_022::getBrackets, QuarnelBracketsRoth_MD_022::getBracketsBase,
             QuarnelBracketsRoth_MD_022::getCut}};
}

// Normalised sum of the unit face normals (no z dropped).
point unitNormalSum(const Mesh& m)
{
    // Every face adds its normal once with no weight applied here, so many small faces pull the
    // direction more than one large one. Summing in double keeps rounding low before the result
    // goes back to float.
    double s[3] = {0, 0, 0};
    for (size_t f = 0; f < m.faces.size(); ++f) {
        const point n = m.trinorm(int(f));
        for (int k = 0; k < 3; ++k) s[k] += n[k];
    }
    // The normals must not cancel out. A mesh without faces gives 0/0, and the resulting NaN fails
    // the EXPECT_LT and EXPECT_NEAR checks of the callers.
    const double l = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    return point(float(s[0] / l), float(s[1] / l), float(s[2] / l));
}

// The z-mirror relation of the left-side templates: vertices with z
// negated bit for bit, faces with their first and third index exchanged.
void expectZMirror(const Mesh& right, const Mesh& left)
{
    // The sizes come first because the loops index both meshes with one counter. A failing ASSERT
    // leaves only this helper; the calling test carries on with its next statement.
    ASSERT_EQ(right.vertices.size(), left.vertices.size());
    ASSERT_EQ(right.faces.size(), left.faces.size());
    for (size_t i = 0; i < right.vertices.size(); ++i) {
        ASSERT_EQ(left.vertices[i][0], right.vertices[i][0]);
        ASSERT_EQ(left.vertices[i][1], right.vertices[i][1]);
        // No tolerance: the values are compared with float ==, under which 0 and -0 count as
        // equal.
        ASSERT_EQ(left.vertices[i][2], -right.vertices[i][2]);
    }
    // Negating z alone would turn the surface inside out. Reversing the index order, (4, 7, 9) to
    // (9, 7, 4), restores the outward winding, and with it the positive volume that isClosedSolid
    // asks for. Faces must also keep their order in the list.
    for (size_t f = 0; f < right.faces.size(); ++f)
        ASSERT_EQ(left.faces[f], Mesh::Face(right.faces[f][2], right.faces[f][1], right.faces[f][0]));
}

// Reads a stored mesh by its resource name, past the constructors' getters, so that it can serve
// as the reference for what they return. The caller owns the result.
Mesh* raw(const QByteArray& name)
{
    return partlibrary::meshFromResource(name.constData());
}

}  // namespace

// ------------------------------------------------------------------ tray families

TEST(TrayBrackets, ExactlyTheTwentyFourCodes)
{
    for (const TrayFamily& fam : trayFamilies()) {
        SCOPED_TRACE(fam.name);
        for (const char* code : kCodes) {
            MeshPtr b(fam.bracket(code)), p(fam.base(code)), c(fam.cut(code));
            ASSERT_TRUE(b && p && c) << code;
        }
        for (const char* code : kBadCodes) {
            EXPECT_EQ(fam.bracket(code), nullptr) << code;
            EXPECT_EQ(fam.base(code), nullptr) << code;
            EXPECT_EQ(fam.cut(code), nullptr) << code;
        }
        // A null QString is a different value from the empty string in kBadCodes, so it gets its
        // own check.
        EXPECT_EQ(fam.bracket(QString()), nullptr);
    }
    // The tray families give the same direction for any code asked here, even an invalid one, so
    // this getter can't be used to find out whether a code exists.
    EXPECT_EQ(QuarnelBracketsRoth_MD_022::getBracketsBaseNormal("11"), point(0, 1, 0));
    EXPECT_EQ(QuarnelBracketsMBT_MD_018::getBracketsBaseNormal("36"), point(0, 1, 0));
    EXPECT_EQ(QuarnelBracketsMBT_MD_022::getBracketsBaseNormal("nope"), point(0, 1, 0));
}

TEST(TrayBrackets, LeftSideIsTheZMirrorAndKeepsItsShape)
{
    for (const TrayFamily& fam : trayFamilies()) {
        SCOPED_TRACE(fam.name);
        for (int position = 1; position <= 6; ++position) {
            // Quadrant 1 pairs with 2 and quadrant 4 with 3: position 3 compares "13" with "23"
            // and "43" with "33".
            for (auto [right, left] : {std::pair{10, 20}, std::pair{40, 30}}) {
                const QString r = QString::number(right + position), l = QString::number(left + position);
                SCOPED_TRACE(l.toStdString());
                MeshPtr rb(fam.bracket(r)), lb(fam.bracket(l)), rp(fam.base(r)), lp(fam.base(l)), rc(fam.cut(r)),
                    lc(fam.cut(l));
                expectZMirror(*rb, *lb);
                expectZMirror(*rp, *lp);
                expectZMirror(*rc, *lc);
                // Still a solid, a pad facing the tooth, a cut open at its lowest plane.
                EXPECT_TRUE(isClosedSolid(*lb));
                // A pad's normals point towards -y, the opposite of the bonding direction, which
                // has a positive y.
                EXPECT_LT(unitNormalSum(*lp)[1], 0.0f);
                const Extents ce = extents(*lc), be = extents(*lb), pe = extents(*lp);
                // Starts far below any part, so a cut in which no open edge is found fails the
                // comparison with the lowest plane instead of passing unnoticed.
                float rimY = -1e9f;
                std::set<int> rim;
                const SurfaceStats cs = surfaceStats(*lc);
                EXPECT_GT(cs.boundaryEdges, 0);
                for (const auto& f : lc->faces)
                    for (int k = 0; k < 3; ++k) {
                        const int a = f[k], b = f[(k + 1) % 3];
                        bool reversed = false;
                        // surfaceStats only counts open edges, but here their vertices are needed.
                        // Edge 3 to 8 is open when no face runs 8 to 3. The search goes through
                        // all faces for every edge, so its cost grows with the square of the face
                        // count.
                        for (const auto& g : lc->faces)
                            for (int j = 0; j < 3 && !reversed; ++j) reversed = g[j] == b && g[(j + 1) % 3] == a;
                        if (!reversed) {
                            // Recording the start vertex is enough: along a closed rim with
                            // consistent winding, the end of one open edge is the start of the
                            // next.
                            rim.insert(a);
                            rimY = std::max(rimY, lc->vertices[size_t(a)][1]);
                        }
                    }
                // Exact equality, since the rim has to lie in one plane at the cut's minimum y and
                // not merely close to it.
                for (int v : rim) EXPECT_EQ(lc->vertices[size_t(v)][1], ce.lo[1]);
                EXPECT_EQ(rimY, ce.lo[1]);
                // The cut covers the bracket in x, z and upward, and reaches
                // a little below the pad.
                for (int k : {0, 2}) {
                    EXPECT_NEAR(ce.lo[k], be.lo[k], 0.01f);
                    EXPECT_NEAR(ce.hi[k], be.hi[k], 0.01f);
                }
                EXPECT_NEAR(ce.hi[1], be.hi[1], 0.01f);
                // With the pad's lowest point at y = 1.000, the cut has to end between 0.945 and
                // 0.974.
                EXPECT_GE(pe.lo[1] - ce.lo[1], 0.026f);
                EXPECT_LE(pe.lo[1] - ce.lo[1], 0.055f);
                // One range serves all families and positions. The volume is signed, so it would
                // also fall outside the range if the winding were reversed.
                const double volume = surfaceStats(*lb).volume;
                EXPECT_GE(volume, 6.75);
                EXPECT_LE(volume, 12.80);
            }
        }
    }
}

TEST(TrayBrackets, FirstMolarsSharedOtherTeethDiffer)
{
    // Comparing each family with the first is enough, because sameMesh is exact equality of
    // vertices and faces, order included: if all equal the first, they equal each other.
    const auto families = trayFamilies();
    for (const char* code : {"16", "26", "46", "36"})
        for (size_t i = 1; i < families.size(); ++i) {
            EXPECT_TRUE(sameMesh(*MeshPtr(families[0].bracket(code)), *MeshPtr(families[i].bracket(code))));
            EXPECT_TRUE(sameMesh(*MeshPtr(families[0].base(code)), *MeshPtr(families[i].base(code))));
            EXPECT_TRUE(sameMesh(*MeshPtr(families[0].cut(code)), *MeshPtr(families[i].cut(code))));
        }
    // Four families make six pairs. One tooth stands for the rest here, and a difference in either
    // vertices or faces is enough.
    for (size_t i = 0; i < families.size(); ++i)
        for (size_t j = i + 1; j < families.size(); ++j)
            EXPECT_FALSE(sameMesh(*MeshPtr(families[i].bracket("11")), *MeshPtr(families[j].bracket("11"))))
                << families[i].name << " / " << families[j].name;
}

// The placement engine derives the first molars' bonding direction from
// their pads: the normalised sum of the negated unit face normals.
TEST(TrayBrackets, DerivedFirstMolarBondingDirections)
{
    // The z signs follow from the mirror: "16" and "26" differ only there, as do "46" and "36".
    // The figures are rounded to three decimals, hence the tolerance of 2e-3. One family is
    // enough, as the molar pads are shared.
    const struct {
        const char* code;
        float x, y, z;
    } expected[] = {{"16", 0.046f, 0.989f, 0.142f}, {"26", 0.046f, 0.989f, -0.142f},
                    {"46", -0.007f, 0.990f, -0.143f}, {"36", -0.007f, 0.990f, 0.143f}};
    for (const auto& e : expected) {
        MeshPtr base(QuarnelBracketsRoth_MD_018::getBracketsBase(e.code));
        const point d = -unitNormalSum(*base);
        EXPECT_NEAR(d[0], e.x, 2e-3) << e.code;
        EXPECT_NEAR(d[1], e.y, 2e-3) << e.code;
        EXPECT_NEAR(d[2], e.z, 2e-3) << e.code;
    }
}

TEST(TrayBrackets, MbtLowerIncisorPadsAreFlatFortyTwoGons)
{
    for (auto getter : {QuarnelBracketsMBT_MD_018::getBracketsBase, QuarnelBracketsMBT_MD_022::getBracketsBase})
        for (const char* code : {"41", "42", "31", "32"}) {
            MeshPtr pad(getter(code));
            EXPECT_EQ(pad->vertices.size(), 42u);
            // A polygon with n corners and no inner vertices splits into n - 2 triangles: 42 - 2 =
            // 40. Of their 120 directed edges, 78 pair up along 39 diagonals and 42 remain as the
            // outline.
            EXPECT_EQ(pad->faces.size(), 40u);
            EXPECT_EQ(surfaceStats(*pad).boundaryEdges, 42);
            for (const point& v : pad->vertices) EXPECT_EQ(v[1], pad->vertices[0][1]);
        }
}

// ------------------------------------------------------------------ Step and Roth

struct Library {
    const char* name;
    // First part of the resource names: "step" and code "11" give "step/bracket_11".
    const char* folder;
    Getter bracket, base, jig;
    // The second argument picks the variant: 0 for the thin cutter, any other value for the full
    // cut.
    std::function<Mesh*(QString, int)> cut;
    // Returns a value, not a pointer, so an unknown code shows up as the zero vector. Callers have
    // to test for that before using it as a direction.
    std::function<point(QString)> direction;
};

std::vector<Library> stepRoth()
{
    return {{"Step", "step", QuarnelBracketsStepConstructor::getBrackets, QuarnelBracketsStepConstructor::getBracketsBase,
             QuarnelBracketsStepConstructor::getJig, QuarnelBracketsStepConstructor::getCut,
             QuarnelBracketsStepConstructor::getBracketsBaseNormal},
            {"Roth", "roth", QuarnelBracketsRothConstructor::getBrackets, QuarnelBracketsRothConstructor::getBracketsBase,
             QuarnelBracketsRothConstructor::getJig, QuarnelBracketsRothConstructor::getCut,
             QuarnelBracketsRothConstructor::getBracketsBaseNormal}};
}

TEST(StepRothBrackets, CodesVariantsAndStoredTables)
{
    for (const Library& lib : stepRoth()) {
        SCOPED_TRACE(lib.name);
        for (const char* code : kBadCodes) {
            EXPECT_EQ(lib.bracket(code), nullptr) << code;
            EXPECT_EQ(lib.base(code), nullptr);
            EXPECT_EQ(lib.jig(code), nullptr);
            EXPECT_EQ(lib.cut(code, 0), nullptr);
            EXPECT_EQ(lib.cut(code, 1), nullptr);
            EXPECT_EQ(lib.direction(code), point(0, 0, 0));
        }
        // Every side is returned as stored, without a reflection.
        for (const char* code : kCodes) {
            const QByteArray c(code);
            MeshPtr b(lib.bracket(code));
            ASSERT_TRUE(b) << code;
            EXPECT_TRUE(sameMesh(*b, *MeshPtr(raw(QByteArray(lib.folder) + "/bracket_" + c))));
            EXPECT_TRUE(sameMesh(*MeshPtr(lib.cut(code, 0)), *MeshPtr(raw(QByteArray(lib.folder) + "/cutter_" + c))));
        }
        // Variant 0 is the thin cutter, any other the full cut.
        MeshPtr box(lib.cut("16", 0));
        EXPECT_EQ(box->vertices.size(), 8u);
        EXPECT_TRUE(sameMesh(*MeshPtr(lib.cut("16", 1)), *MeshPtr(lib.cut("16", -5))));
        // Guards the line above: two equal meshes would prove little if both were still the
        // eight-vertex box.
        EXPECT_GT(MeshPtr(lib.cut("16", 1))->vertices.size(), 8u);
        EXPECT_EQ(MeshPtr(lib.cut("11", 0))->vertices.size(), 76u);
        const Extents e = extents(*box);
        EXPECT_NEAR(e.lo[0], 4.6f, 1e-6);
        EXPECT_NEAR(e.hi[1], 1.93f, 1e-6);
        EXPECT_NEAR(extents(*MeshPtr(lib.cut("46", 0))).lo[0], 4.05f, 1e-6);
    }
    // Teeth "12" and "14" tell the two libraries apart, whereas "11" has 76 vertices in both.
    EXPECT_EQ(MeshPtr(QuarnelBracketsStepConstructor::getCut("12", 0))->vertices.size(), 32u);
    EXPECT_EQ(MeshPtr(QuarnelBracketsStepConstructor::getCut("14", 0))->vertices.size(), 12u);
    EXPECT_EQ(MeshPtr(QuarnelBracketsStepConstructor::getCut("14", 0))->faces.size(), 20u);
    EXPECT_EQ(MeshPtr(QuarnelBracketsRothConstructor::getCut("12", 0))->vertices.size(), 60u);
    // A closed triangle mesh without handles has 2V - 4 faces, so 116 faces mean 60 vertices;
    // likewise the 12 vertices of the Step cutter give 20 faces.
    EXPECT_EQ(MeshPtr(QuarnelBracketsRothConstructor::getCut("14", 0))->faces.size(), 116u);
    // The molar jigs are the same in both libraries.
    for (const char* code : {"16", "26", "36", "46"})
        EXPECT_TRUE(sameMesh(*MeshPtr(QuarnelBracketsStepConstructor::getJig(code)),
                             *MeshPtr(QuarnelBracketsRothConstructor::getJig(code))));
}

TEST(StepRothBrackets, ThinCuttersArePrismsOverFiftySquareMillimetres)
{
    for (const Library& lib : stepRoth())
        for (const char* code : kCodes) {
            // First molars have boxes of 2 by 25 by 1.8, a volume of 90, and are checked in the
            // next test.
            if (code[1] == '6') continue;
            MeshPtr cutter(lib.cut(code, 0));
            const Extents e = extents(*cutter);
            EXPECT_EQ(e.lo[2], -0.5f);
            EXPECT_EQ(e.hi[2], 0.5f);
            // The prism is exactly 1 thick in z, so its volume equals the area of its outline.
            EXPECT_NEAR(surfaceStats(*cutter).volume, 50.0, 0.05) << lib.name << " " << code;
            // Euler's formula for a closed triangle mesh without handles: 76 vertices need 148
            // faces. The casts keep the subtraction signed.
            EXPECT_EQ(int(cutter->faces.size()), 2 * int(cutter->vertices.size()) - 4);
        }
}

TEST(StepRothBrackets, MolarCuttersAreTheCataloguesBoxes)
{
    struct Row {
        const char* code;
        float xlo, xhi;
    };
    // Every molar box spans y -23.07 to 1.93 and z -0.895 to 0.905, on both sides.
    const Row rows[] = {{"16", 4.6f, 6.6f}, {"26", 4.6f, 6.6f}, {"36", 4.05f, 6.05f}, {"46", 4.05f, 6.05f}};
    for (const Library& lib : stepRoth())
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(lib.name) + " " + r.code);
            MeshPtr cutter(lib.cut(r.code, 0));
            // Must stop the test on a mismatch: extents reads vertex 0 and so needs a mesh that
            // isn't empty.
            ASSERT_EQ(cutter->vertices.size(), 8u);
            EXPECT_EQ(cutter->faces.size(), 12u);
            EXPECT_TRUE(isClosedSolid(*cutter));
            const Extents e = extents(*cutter);
            EXPECT_NEAR(e.lo[0], r.xlo, 1e-5);
            EXPECT_NEAR(e.hi[0], r.xhi, 1e-5);
            EXPECT_NEAR(e.lo[1], -23.07f, 1e-5);
            EXPECT_NEAR(e.hi[1], 1.93f, 1e-5);
            EXPECT_NEAR(e.lo[2], -0.895f, 1e-5);
            EXPECT_NEAR(e.hi[2], 0.905f, 1e-5);
        }
}

TEST(StepRothBrackets, StoredBondingDirectionsFollowThePads)
{
    for (const Library& lib : stepRoth())
        for (const char* code : kCodes) {
            const point stored = lib.direction(code);
            // The temporary MeshPtr lives until the end of this statement, so the pad is still
            // there during the call and is freed straight after it.
            const point rule = partlibrary::bondingDirectionOfPad(MeshPtr(lib.base(code)).get());
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(stored[k], rule[k], 1e-6) << lib.name << " " << code;
            // The stored directions have no z part at all, unlike those derived for the tray
            // molars, so x and y alone make up the unit length.
            EXPECT_EQ(stored[2], 0.0f);
            EXPECT_NEAR(len(stored), 1.0f, 1e-6);
        }
    // The loop only compares table and rule with each other. These literals also catch a change
    // that moves both together: 0.224083² + 0.974570² = 1.
    const point step11 = QuarnelBracketsStepConstructor::getBracketsBaseNormal("11");
    EXPECT_NEAR(step11[0], -0.224083f, 1e-5);
    EXPECT_NEAR(step11[1], 0.974570f, 1e-5);
    const point roth45 = QuarnelBracketsRothConstructor::getBracketsBaseNormal("45");
    EXPECT_NEAR(roth45[0], 0.333661f, 1e-5);
    EXPECT_NEAR(roth45[1], 0.942693f, 1e-5);
}

// ------------------------------------------------------------------ digital distalizer

using DD = QuarnelDigitalDistalizerConstructor;

TEST(DistalizerParts, WhichPartEachCodeAndConfigurationGets)
{
    // Null cases.
    EXPECT_EQ(DD::getBrackets("17", 0), nullptr);
    // Which codes are served depends on the getter: "31" has no bracket but does have a hook base
    // below, and "46" has no cut while "44" has one.
    EXPECT_EQ(DD::getBrackets("31", 0), nullptr);
    EXPECT_EQ(DD::getBracketsBase("36", 1), nullptr);
    EXPECT_EQ(DD::getBracketsCut("13", 1), nullptr);
    EXPECT_EQ(DD::getHookBase("16", 1), nullptr);
    EXPECT_EQ(DD::getJig("13"), nullptr);
    EXPECT_EQ(DD::getJig("36"), nullptr);
    EXPECT_EQ(DD::getJig("6"), nullptr);
    EXPECT_EQ(DD::getCut("46", 0), nullptr);

    // Kinds and sides.
    EXPECT_TRUE(sameMesh(*MeshPtr(DD::getBrackets("23", 4)), *MeshPtr(raw("distalizer/hook_k1"))));
    // The left hook is the stored one and the right hook its mirror image. The relation is its own
    // inverse, so the order of the two arguments doesn't matter.
    expectZMirror(*MeshPtr(DD::getBrackets("23", 4)), *MeshPtr(DD::getBrackets("13", 4)));
    expectZMirror(*MeshPtr(DD::getBrackets("25", 5)), *MeshPtr(DD::getBrackets("15", 2)));
    // The hook kinds expected here repeat every three configurations: 4 gives k1, 5 matches 2, and
    // -3 gives k0.
    EXPECT_TRUE(sameMesh(*MeshPtr(DD::getBrackets("21", -3)), *MeshPtr(raw("distalizer/hook_k0"))));
    EXPECT_TRUE(sameMesh(*MeshPtr(DD::getBrackets("26", 2)), *MeshPtr(raw("distalizer/molar_r6604"))));
    EXPECT_TRUE(sameMesh(*MeshPtr(DD::getBrackets("26", -1)), *MeshPtr(raw("distalizer/molar_r6604"))));
    EXPECT_TRUE(sameMesh(*MeshPtr(DD::getBrackets("26", 3)), *MeshPtr(raw("distalizer/molar_s6604"))));
    EXPECT_TRUE(sameMesh(*MeshPtr(DD::getHookBase("31", 1)), *MeshPtr(raw("distalizer/plate_k1"))));
    expectZMirror(*MeshPtr(raw("distalizer/plate_k2")), *MeshPtr(DD::getHookBase("14", 5)));
    EXPECT_TRUE(sameMesh(*MeshPtr(DD::getJig("16")), *MeshPtr(QuarnelBracketsStepConstructor::getJig("16"))));
    EXPECT_TRUE(sameMesh(*MeshPtr(DD::getJig("26")), *MeshPtr(raw("jigs/molar_26"))));
    MeshPtr box(DD::getCut("16", 5));
    EXPECT_EQ(box->vertices.size(), 8u);
    EXPECT_NEAR(extents(*box).lo[2], -0.87f, 1e-6);
    EXPECT_NEAR(extents(*MeshPtr(DD::getCut("26", 0))).lo[2], -0.93f, 1e-6);
    EXPECT_TRUE(sameMesh(*MeshPtr(DD::getCut("44", 4)), *MeshPtr(raw("distalizer/hookcut_k1"))));

    // Connections: closed unless the configuration is 2 or 5; mirrored for "16" only.
    MeshPtr closed(DD::getConnection("36", 0)), open(DD::getConnection("16", 5));
    EXPECT_TRUE(sameMesh(*closed, *MeshPtr(raw("distalizer/connection"))));
    EXPECT_TRUE(isClosedSolid(*closed));
    expectZMirror(*MeshPtr(raw("distalizer/connection_open")), *open);
    // Mirroring reverses every directed edge together, so the number of open edges is the same as
    // in the stored part.
    EXPECT_EQ(surfaceStats(*open).boundaryEdges, 4);

    // Holers: set 1 for any set other than 0, posterior only for position 1.
    EXPECT_TRUE(sameMesh(*MeshPtr(DD::getHoler("23", 0, 7)), *MeshPtr(raw("distalizer/holer_s0_ant"))));
    expectZMirror(*MeshPtr(raw("distalizer/holer_s1_post")), *MeshPtr(DD::getHoler("14", 2, 1)));
    const Extents post = extents(*MeshPtr(raw("distalizer/holer_s1_post")));
    // These are the limits of the stored part; the mirrored one returned for "14" spans 0.8 to 2.3
    // instead.
    EXPECT_NEAR(post.lo[2], -2.3f, 1e-5);
    EXPECT_NEAR(post.hi[2], -0.8f, 1e-5);

    // Tube cut: the S6604 cut volume moved rigidly.
    MeshPtr tubeCut(DD::getBracketsCut("26", 0)), s6604Cut(QuarnelConstructor().S6604_12_cut());
    // The fit and the loop pair vertices by index, so the counts have to agree first.
    ASSERT_EQ(tubeCut->vertices.size(), s6604Cut->vertices.size());
    meshkernel::xform rigid;
    ASSERT_TRUE(meshkernel::fitRigidTransform(s6604Cut->vertices, tubeCut->vertices, rigid));
    for (size_t i = 0; i < tubeCut->vertices.size(); ++i)
        EXPECT_LT(dist(rigid * s6604Cut->vertices[i], tubeCut->vertices[i]), 1e-4f);

    EXPECT_EQ(DD::getBracketsBaseNormal("13"), point(0, 1, 0));
    // Only 0, 1, 3 and 4 have their own counts. 99 is divisible by 3 and still gives 4, not 37, so
    // the count doesn't follow the remainder.
    const int counts[][2] = {{0, 37}, {1, 40}, {2, 4}, {3, 37}, {4, 40}, {5, 4}, {-1, 4}, {99, 4}};
    for (const auto& c : counts) EXPECT_EQ(DD::getHolePointCount(c[0]), c[1]) << c[0];
}

TEST(DistalizerParts, MarkerVerticesOfHooksAndMolarParts)
{
    // Molar parts end with their frame: origin and 0.1 mm along x, y, z;
    // mirrored, the frame's z axis is reversed.
    MeshPtr tube(DD::getBrackets("16", 3)), attachment(DD::getBrackets("26", 2));
    const size_t n = tube->vertices.size();
    // Taken from the mirrored "16" part, hence the last point at -0.914433, 0.1 below the origin
    // in z. The unmirrored "26" part has the same z values with the sign changed.
    const float expected[4][3] = {{0, 1.79823f, -0.814433f}, {0.1f, 1.79823f, -0.814433f}, {0, 1.89823f, -0.814433f},
                                  {0, 1.79823f, -0.914433f}};
    for (size_t i = 0; i < 4; ++i) {
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(tube->vertices[n - 4 + i][k], expected[i][k], 1e-6);
        const point& p = attachment->vertices[attachment->vertices.size() - 4 + i];
        EXPECT_NEAR(p[2], -expected[i][2], 1e-6);
    }
    // No face uses the frame vertices, which is why they are counted as unused; isClosedSolid
    // takes such a number as its markers argument.
    EXPECT_EQ(surfaceStats(*tube).unusedVertices, 4);

    // Hooks: the n rim points, in order around the hole, then the centre and
    // three axis points.
    const float dx[3] = {-0.1f, 0.1f, -0.0914f};
    for (int configuration = 0; configuration < 3; ++configuration) {
        SCOPED_TRACE(configuration);
        MeshPtr hook(DD::getBrackets("24", configuration));
        const int count = DD::getHolePointCount(configuration);
        const size_t nv = hook->vertices.size();
        EXPECT_EQ(surfaceStats(*hook).unusedVertices, count + 4);
        // The vertex list ends with the outline and then four frame points. With 37 outline
        // points, the last 41 vertices are markers and everything before them belongs to the
        // surface.
        std::vector<point> outline(hook->vertices.end() - 4 - count, hook->vertices.end() - 4);
        // Each outline point is a rim vertex, and consecutive ones are rim edges.
        std::set<std::pair<int, int>> directed;
        for (const auto& f : hook->faces)
            for (int k = 0; k < 3; ++k) directed.insert({f[k], f[(k + 1) % 3]});
        auto vertexAt = [&](const point& p) {
            // The search stops before the markers; otherwise each outline point would find itself.
            // Outline points are copies of surface vertices, so exact equality is enough.
            for (size_t v = 0; v < nv - size_t(count) - 4; ++v)
                if (hook->vertices[v] == p) return int(v);
            return -1;
        };
        point mean(0, 0, 0);
        for (int i = 0; i < count; ++i) {
            // The modulo closes the loop: with four points, point 3 is followed by point 0.
            const int a = vertexAt(outline[size_t(i)]), b = vertexAt(outline[size_t((i + 1) % count)]);
            ASSERT_GE(a, 0);
            ASSERT_GE(b, 0);
            // A rim edge occurs in one direction only, an inner edge in both. Either direction is
            // accepted because the outline may run with or against the winding.
            const bool rimEdge = (directed.count({a, b}) && !directed.count({b, a})) ||
                                 (directed.count({b, a}) && !directed.count({a, b}));
            EXPECT_TRUE(rimEdge) << i;
            EXPECT_NEAR(outline[size_t(i)][2], outline[0][2], 0.005f);
            mean += outline[size_t(i)];
        }
        mean = mean * (1.0f / float(count));
        const point centre = hook->vertices[nv - 4];
        // The centre is the mean of the outline except in configuration 1, where it lies 0.1 away
        // from it.
        EXPECT_NEAR(dist(centre, mean), configuration == 1 ? 0.1f : 0.0f, 1e-5);
        // The last three vertices lie along x, y and z from the centre, in that order. The sign
        // and length of the x offset depend on the configuration, so code that builds a frame from
        // them has to normalise.
        EXPECT_NEAR(hook->vertices[nv - 3][0] - centre[0], dx[configuration], 1e-6);
        EXPECT_NEAR(hook->vertices[nv - 2][1] - centre[1], 0.1f, 1e-6);
        EXPECT_NEAR(hook->vertices[nv - 1][2] - centre[2], 0.1f, 1e-6);
        EXPECT_LE(outline[0][2], -3.1f);
        EXPECT_GE(outline[0][2], -4.0f);
    }
}

TEST(DistalizerParts, PlacedHookFitIsReportedWhenTheCountsDiffer)
{
    MeshPtr library(DD::getBrackets("23", 1));
    // A second call gives a separate mesh, so moving this one leaves the library hook where it
    // was.
    MeshPtr placed(DD::getBrackets("23", 1));
    // Points are multiplied on the right, so the hook is turned first and shifted afterwards.
    const meshkernel::xform move = meshkernel::xform::translation(3.0, -2.0, 1.5) * meshkernel::xform::rotation(0.7, 0.2, 1.0, 0.3);
    meshkernel::apply_xform(placed.get(), move, true, true);
    meshkernel::xform fitted;
    ASSERT_TRUE(DD::fitPlacedHook(library.get(), placed.get(), fitted));
    // The fitted transform takes library points to placed points, not the reverse. Every 37th
    // vertex is sampled.
    for (size_t i = 0; i < library->vertices.size(); i += 37)
        EXPECT_LT(dist(fitted * library->vertices[i], placed->vertices[i]), 1e-4f);

    // A placed part of another configuration has other vertices: no fit.
    MeshPtr other(DD::getBrackets("23", 0));
    // Filled with a non-identity value on purpose: the identity expected below then shows that a
    // failed fit resets its output.
    fitted = move;
    EXPECT_FALSE(DD::fitPlacedHook(library.get(), other.get(), fitted));
    EXPECT_EQ(fitted, meshkernel::xform());
    EXPECT_FALSE(DD::fitPlacedHook(library.get(), nullptr, fitted));
}
