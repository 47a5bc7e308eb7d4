// The appliance schemes: for every scheme id (none, 0..64 and ids outside the
// range) its name, pictures, key part, product page, step list with button
// titles, predicates, arm kind, arm limits and working arch, checked against a
// table written out here scheme by scheme; the CommandID table; and the working
// arch of the schemes that ask the scene.
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "HelpOnScene.h"
#include "TestMeshes.h"
#include "customopenglscene.h"
#include "glwidget.h"
#include "os_application.h"
#include "preferences.h"
#include "command.h"
#include "wizard.h"

namespace {

using Trait = Wizard::SchemeTrait;
using ArmKind = Wizard::ArmKind;

// ---- the expected tables, written out from the scheme list ----

const char* const kPositionTitle = "<position>";  // stands for the scheme's position title

// Each pair is a command id and its button title, in the order the steps run. Step 0 is common to
// the schemes and is left out here; the test puts it in front. The doubled ampersand is Qt's
// escape for one shown ampersand, since a single one would mark a shortcut key.
const std::map<char, std::vector<std::pair<int, const char*>>> kLists = {
    {'1',
     {{1, "Models\norientation"}, {2, kPositionTitle}, {3, "Bands\ndefinition"}, {5, "Arms\ndefinition"},
      {6, "Support\ndefinition"}, {4, "Review &&\nExport"}}},
    {'2',
     {{7, "TADS\nIdentification"}, {1, "Models\norientation"}, {2, kPositionTitle}, {3, "Bands\ndefinition"},
      {5, "Arms\ndefinition"}, {6, "Support\ndefinition"}, {4, "Review &&\nExport"}}},
    {'3',
     {{1, "Models\norientation"}, {3, "Retainer\ndefinition"}, {8, "Holes\ndefinition"},
      {5, "Additional arms\ndefinition"}, {9, "Supports\ndefinition"}, {4, "Review &&\nExport"}}},
    {'4',
     {{1, "Models\norientation"}, {3, "Shapes\ndefinition"}, {5, "Arms\ndefinition"}, {6, "Support\ndefinition"},
      {4, "Review &&\nExport"}}},
    {'5',
     {{7, "TADS\nIdentification"}, {1, "Models\norientation"}, {3, "Shapes\ndefinition"}, {5, "Arms\ndefinition"},
      {6, "Support\ndefinition"}, {4, "Review &&\nExport"}}},
    {'6',
     {{1, "Models\norientation"}, {10, "Unloading areas\ndefinition"}, {11, "Unloading bars\ndefinition"},
      {12, "Refinement of\nmodels shape"}, {13, "Shape\ndefinition"}, {14, "Refinement &&\nExport"}}},
    {'7',
     {{7, "TADS\nIdentification"}, {1, "Models\norientation"}, {2, kPositionTitle}, {3, "Bands\ndefinition"},
      {5, "Arms\ndefinition"}, {4, "Review &&\nExport"}}},
    {'8', {{1, "Models\norientation"}, {15, "Face mask\ndefinition"}}},
    {'9',
     {{1, "Models\norientation"}, {16, "Teeth\nsegmentation"}, {17, "Brackets\nediting"},
      {18, "Transfer bite\ndefinition"}}},
    {'A',
     {{1, "Models\norientation"}, {19, "Teeth\nsegmentation"}, {3, "Bands\ndefinition"},
      {20, "Digital Distalizer\ndefinition"}, {21, "Transfer bites\ndefinition"}}},
    {'B', {{1, "Models\norientation"}, {16, "Teeth\nsegmentation"}, {17, "Brackets editing\n&& Export"}}},
};

// One row of expectations for one scheme id. An empty string means the value is expected to be
// empty, which differs from an id with no row at all: ids 5 and 9 have rows with pictures and
// steps but an empty name.
struct Expected {
    int id;
    const char* name;      // "" for none
    const char* icon;      // file name
    const char* keyCode;   // "" for none
    const char* keyIcon;   // "" for none
    // Compared with QUrl::path(), so upper and lower case matter: some rows use VistradaDesigner
    // and others vistradadesigner.
    const char* page;      // path on the product site, "" for none
    // Key into kLists, looked up with at(), which throws for a letter that has no list.
    char list;             // '1'..'9', 'A' (S10), 'B' (S11)
    // Replaces kPositionTitle when the expected titles are built. It is filled in for the rows on
    // lists 1, 2 and 7, the lists that hold the placeholder, and empty for the rest.
    const char* position;  // "" for none
};

// Position titles shared by several rows; the titles used for fewer schemes are written out in the
// rows themselves.
const char* const K3282P = "K3282-xxD position\ndefinition";
const char* const MiniP = "Mini Plenk Self Expander\nposition definition";
const char* const K3349P = "K3349-xxD position\ndefinition";

// One row for each id from 0 to 64. Rows are found by their id field and not by index, so their
// order is free, but an id without a row would be tested as if it were no scheme: empty name, no
// pictures and no steps.
const Expected kSchemes[] = {
    {0, "K3282-xxD 4 arms", "K3282D.png", "K2914-01", "K2914.png", "/VistradaDesigner-2", '1', K3282P},
    {1, "K3158-xxD 4 arms", "K3158D.png", "K2914-01", "K2914.png", "/VistradaDesigner-1", '1',
     "K3158-xxD position\ndefinition"},
    {2, "K3282-xxD\nscanbody aligned", "K3282D.png", "K2914-01", "K2914.png", "/VistradaDesigner-2", '2', K3282P},
    {3, "K3282-xxD\nTAD heads", "K3282D.png", "K2914-01", "K2914.png", "/VistradaDesigner-2", '2', K3282P},
    {4, "K3282-xxD with\nmanually aligned", "K3282D.png", "K2914-01", "K2914.png", "/VistradaDesigner-2", '2',
     K3282P},
    {5, "", "K3282D.png", "K2914-01", "K2914.png", "/VistradaDesigner-2", '2', K3282P},
    {6, "K3282-xxD\nscanbody aligned", "K3282D.png", "K2914-01", "K2914.png", "/VistradaDesigner-2", '2', K3282P},
    {7, "K3282-xxD\nTAD heads aligned", "K3282D.png", "K2914-01", "K2914.png", "/VistradaDesigner-2", '2', K3282P},
    {8, "K3282-xxD\nmanually aligned", "K3282D.png", "K2914-01", "K2914.png", "/VistradaDesigner-2", '2', K3282P},
    {9, "", "K3282D.png", "K2914-01", "K2914.png", "/VistradaDesigner-2", '2', K3282P},
    {10, "Tolvane\nmaxillary arch", "Tolvane.png", "", "", "", '3', ""},
    {11, "Plenk Expander", "Expander.png", "K2923-00", "K2923.png", "/VistradaDesigner-3", '1',
     "Plenk Expander\nposition definition"},
    {12, "Plenk Self Expander", "SelfExpander.png", "", "", "/VistradaDesigner-3", '1',
     "Plenk Self Expander\nposition definition"},
    {13, "K3164-xxD 2 arms\nmaxillary arch", "K3164D.png", "K2923-00", "K2923.png", "", '1',
     "K3164-xxD position\ndefinition"},
    {14, "Tolvane\nmandibular arch", "Tolvane.png", "", "", "", '3', ""},
    {15, "K3164-xxD 2 arms\nmandibular arch", "K3164D.png", "K2923-00", "K2923.png", "", '1',
     "K3164-xxD position\ndefinition"},
    {16, "Plenk Expander\nDistalizer\nscanbody aligned", "Expander_distalizer.png", "K2923-00", "K2923.png",
     "/VistradaDesigner-3", '2', "Plenk Expander\nposition definition"},
    {17, "Plenk Expander\nDistalizer\nTAD heads aligned", "Expander_distalizer.png", "K2923-00", "K2923.png",
     "/VistradaDesigner-3", '2', "Plenk Expander\nposition definition"},
    {18, "Plenk Expander\nDistalizer\nmanually aligned", "Expander_distalizer.png", "K2923-00", "K2923.png",
     "/VistradaDesigner-3", '2', "Plenk Expander\nposition definition"},
    {19, "K3282-xxD 2 arms", "K3282D.png", "K2914-01", "K2914.png", "/VistradaDesigner-2", '1', K3282P},
    {20, "K3158Dxx 4 arms", "K3158D.png", "K2923-00", "K2923.png", "/VistradaDesigner-1", '1',
     "K3158Dxx\nposition definition"},
    {21, "Loomset\nmaxillary arch", "FrameWork.png", "", "", "", '4', ""},
    {22, "Loomset\nmandibular arch", "FrameWork.png", "", "", "", '4', ""},
    {23, "Melvo", "melvo.png", "", "", "", '6', ""},
    {24, "Plenk Self Expander\nDistalizer\nscanbody aligned", "SelfExpander_distalizer.png", "", "",
     "/VistradaDesigner-3", '2', "Plenk SelfExpander\nposition definition"},
    {25, "Plenk Self Expander\nDistalizer\nTAD heads aligned", "SelfExpander_distalizer.png", "", "",
     "/VistradaDesigner-3", '2', "Plenk SelfExpander\nposition definition"},
    {26, "Plenk Self Expander\nDistalizer\nmanually aligned", "SelfExpander_distalizer.png", "", "",
     "/VistradaDesigner-3", '2', "Plenk SelfExpander\nposition definition"},
    {27, "K4465-xxD 2 arms\nmaxillary arch", "K4465D.png", "K2923-00", "K2923.png", "/VistradaDesigner-4", '1',
     "K4465-xxD position\ndefinition"},
    {28, "K3177-xxD 2 arms\nmandibular arch", "K3177D.png", "K2923-00", "K2923.png", "/VistradaDesigner-5", '1',
     "K3177-xxD position\ndefinition"},
    {29, "Loomset with TADs\nmaxillary arch\nscanbody aligned", "FrameWork.png", "", "", "", '5', ""},
    {30, "Loomset with TADs\nmaxillary arch\nTAD heads aligned", "FrameWork.png", "", "", "", '5', ""},
    {31, "Loomset with TADs\nmaxillary arch\nmanually aligned", "FrameWork.png", "", "", "", '5', ""},
    {32, "PARLO K3282-xxD\nscanbody aligned", "K3282D_BRAX.png", "K2914-01", "K2914.png", "", '7',
     "PARLO K3282-xxD\nposition definition"},
    {33, "PARLO K3282-xxD\nTAD heads aligned", "K3282D_BRAX.png", "K2914-01", "K2914.png", "", '7',
     "PARLO K3282-xxD\nposition definition"},
    {34, "PARLO K3282-xxD\nmanually aligned", "K3282D_BRAX.png", "K2914-01", "K2914.png", "", '7',
     "PARLO K3282-xxD\nposition definition"},
    {35, "Face\nMask", "FaceMask_transparent.png", "", "", "", '8', ""},
    {36, "K4465-xxD Distalizer\nscanbody aligned", "DISTA_K3164D.png", "K2923-00", "K2923.png", "", '2',
     "K4465-xxD Distalizer\nposition definition"},
    {37, "K4465-xxD Distalizer\nTAD heads aligned", "DISTA_K3164D.png", "K2923-00", "K2923.png", "", '2',
     "K4465-xxD Distalizer\nposition definition"},
    {38, "K4465-xxD Distalizer\nmanually aligned", "DISTA_K3164D.png", "K2923-00", "K2923.png", "", '2',
     "K4465-xxD Distalizer\nposition definition"},
    {39, "K3282-xxD K4465-xxD\nscanbody aligned", "K3282D_K3164D.png", "K2923-00 + K2914-01", "K2923-K2914.png", "",
     '2', "K3282-xxD - K4465-xxD\nposition definition"},
    {40, "K3282-xxD K4465-xxD\nTAD heads aligned", "K3282D_K3164D.png", "K2923-00 + K2914-01", "K2923-K2914.png",
     "", '2', "K3282-xxD - K4465-xxD\nposition definition"},
    {41, "K3282-xxD K4465-xxD\nmanually aligned", "K3282D_K3164D.png", "K2923-00 + K2914-01", "K2923-K2914.png", "",
     '2', "K3282-xxD - K4465-xxD\nposition definition"},
    {42, "Indirect\nbonding", "IndirectBonding_transparent.png", "", "", "", '9', ""},
    {43, "K3349D-xxD\nscanbody aligned", "K3349D.png", "K3349D Key", "K3349D_Key.png", "/vistradadesigner-6", '2',
     K3349P},
    {44, "K3349D-xxD\nTAD heads aligned", "K3349D.png", "K3349D Key", "K3349D_Key.png", "/vistradadesigner-6", '2',
     K3349P},
    {45, "K3349D-xxD\nmanually aligned", "K3349D.png", "K3349D Key", "K3349D_Key.png", "/vistradadesigner-6", '2',
     K3349P},
    {46, "K3349D-xxD\nscanbody aligned", "K3349D.png", "K3349D Key", "K3349D_Key.png", "/vistradadesigner-6", '2',
     K3349P},
    {47, "K3349D-xxD\nTAD heads aligned", "K3349D.png", "K3349D Key", "K3349D_Key.png", "/vistradadesigner-6", '2',
     K3349P},
    {48, "K3349D-xxD\nmanually aligned", "K3349D.png", "K3349D Key", "K3349D_Key.png", "/vistradadesigner-6", '2',
     K3349P},
    {49, "K3349-xxD 4 arms", "K3349D.png", "K3349D Key", "K3349D_Key.png", "/vistradadesigner-6", '1', K3349P},
    {50, "Plenk Self Expander\nAnatomica 4 arms", "K5541D.png", "", "", "", '1',
     "Plenk Self Expander Anatomico\nposition definition"},
    {51, "Mini Plenk Self Expander\nbilateral distalizer\nscanbody aligned", "K5537D.png", "", "",
     "/vistradadesigner-7", '2', MiniP},
    {52, "Mini Plenk Self Expander\nbilateral distalizer\nTAD heads aligned", "K5537D.png", "", "",
     "/vistradadesigner-7", '2', MiniP},
    {53, "Mini Plenk Self Expander\nbilateral distalizer\nmanually aligned", "K5537D.png", "", "",
     "/vistradadesigner-7", '2', MiniP},
    {54, "Digital Distalizer", "DigitalDistalizer_transparent.png", "", "", "", 'A', ""},
    {55, "Mini Plenk\nSelf Expander\nDistalizer", "K5537D.png", "", "", "/vistradadesigner-7", '1', MiniP},
    {56, "Left Mini Plenk Self Expander\nleft distalizer\nscanbody aligned", "K5537D_L.png", "", "",
     "/vistradadesigner-7", '2', MiniP},
    {57, "Left Mini Plenk Self Expander\nleft distalizer\nTAD heads aligned", "K5537D_L.png", "", "",
     "/vistradadesigner-7", '2', MiniP},
    {58, "Left Mini Plenk Self Expander\nleft distalizer\nmanually aligned", "K5537D_L.png", "", "",
     "/vistradadesigner-7", '2', MiniP},
    {59, "Right Mini Plenk Self Expander\nright distalizer\nscanbody aligned", "K5537D_R.png", "", "",
     "/vistradadesigner-7", '2', MiniP},
    {60, "Right Mini Plenk Self Expander\nright distalizer\nTAD heads aligned", "K5537D_R.png", "", "",
     "/vistradadesigner-7", '2', MiniP},
    {61, "Right Mini Plenk Self Expander\nright distalizer\nmanually aligned", "K5537D_R.png", "", "",
     "/vistradadesigner-7", '2', MiniP},
    {62, "K3296Dxx 4 arms", "K3282D.png", "K2923-00", "K2923.png", "/vistradadesigner-9", '1',
     "K3296Dxx position\ndefinition"},
    {63, "K3296Dxx 2 arms", "K3282D.png", "K2923-00", "K2923.png", "/vistradadesigner-9", '1',
     "K3296Dxx position\ndefinition"},
    {64, "Bracket\ntray", "BracketTray_transparent.png", "", "", "", 'B', ""},
};

// Predicates, each with its ids listed one by one. `all` marks the predicates
// that hold for every id except the listed ones.
struct ExpectedTrait {
    // The value passed to the static Wizard::schemeHas.
    Trait trait;
    // Printed when a check fails, so that the failing predicate can be told apart from the others
    // in the loop; it is not compared with anything.
    const char* name;
    // Turns ids into a list of exceptions. The rule then also covers ids that are no scheme:
    // schemeHaveExpander is expected to be true for -1, 65, 100 and -2, because none of them is
    // listed.
    bool all;
    std::set<int> ids;
    // The member form of the same predicate, which answers for the wizard's current scheme.
    // Keeping it beside the trait lets one loop check that both forms give the same answer.
    bool (Wizard::*member)() const;
};

// The table is built on the first call and shared after that, so the returned reference stays
// valid for the whole test run. A new predicate needs a row here to be covered by the loop in
// EverySchemeIdMatchesTheTable.
const std::vector<ExpectedTrait>& expectedTraits()
{
    static const std::vector<ExpectedTrait> traits = {
        {Trait::HaveTADS, "schemeHaveTADS", false,
         {2, 3, 4, 5, 6, 7, 8, 9, 16, 17, 18, 24, 25, 26, 29, 30, 31, 32, 33, 34, 36, 37, 38, 39, 40, 41, 43, 44, 45,
          46, 47, 48, 51, 52, 53, 56, 57, 58, 59, 60, 61},
         &Wizard::schemeHaveTADS},
        {Trait::HaveTwoTADS, "schemeHaveTwoTADS", false,
         {2, 3, 4, 5, 16, 17, 18, 24, 25, 26, 36, 37, 38, 39, 40, 41, 43, 44, 45, 51, 52, 53, 56, 57, 58, 59, 60, 61},
         &Wizard::schemeHaveTwoTADS},
        {Trait::HaveFourTADS, "schemeHaveFourTADS", false, {6, 7, 8, 9, 29, 30, 31, 32, 33, 34, 46, 47, 48},
         &Wizard::schemeHaveFourTADS},
        {Trait::HaveScanBodies, "haveScanBodies", false, {2, 6, 16, 24, 29, 32, 36, 39, 43, 46, 51, 56, 59},
         &Wizard::haveScanBodies},
        {Trait::HaveScrewHeads, "haveScrewHeads", false, {3, 7, 17, 25, 30, 33, 37, 40, 44, 47, 52, 57, 60},
         &Wizard::haveScrewHeads},
        {Trait::HaveManualTADS, "haveManualTADS", false, {4, 8, 18, 26, 31, 34, 38, 41, 45, 48, 53, 58, 61},
         &Wizard::haveManualTADS},
        {Trait::HaveExpander, "schemeHaveExpander", true, {10, 14, 21, 22, 23, 29, 30, 31, 35, 42, 54, 64},
         &Wizard::schemeHaveExpander},
        {Trait::HaveOneExpander, "schemeHaveOneExpander", true,
         {10, 14, 21, 22, 23, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 51, 52, 53, 54, 55, 64},
         &Wizard::schemeHaveOneExpander},
        {Trait::HaveTwoExpanders, "schemeHaveTwoExpanders", false, {32, 33, 34, 36, 37, 38, 51, 52, 53, 55},
         &Wizard::schemeHaveTwoExpanders},
        {Trait::HaveThreeExpanders, "schemeHaveThreeExpanders", false, {39, 40, 41},
         &Wizard::schemeHaveThreeExpanders},
        {Trait::HaveTwoArms, "haveTwoArms", false, {13, 15, 19, 27, 28, 63}, &Wizard::haveTwoArms},
        {Trait::HaveFourArms, "haveFourArms", false, {6, 7, 8, 9, 29, 30, 31, 46, 47, 48}, &Wizard::haveFourArms},
        {Trait::HaveSixArms, "haveSixArms", false, {32, 33, 34, 39, 40, 41}, &Wizard::haveSixArms},
        {Trait::Retainer, "isRetainer", false, {10, 14}, &Wizard::isRetainer},
        {Trait::FrameWork, "isFrameWork", false, {21, 22, 29, 30, 31}, &Wizard::isFrameWork},
        {Trait::FrameWorkWithTADS, "isFrameWorkWithTADS", false, {29, 30, 31}, &Wizard::isFrameWorkWithTADS},
        {Trait::Melvo, "isMelvo", false, {23}, &Wizard::isMelvo},
        {Trait::FaceMask, "isFaceMask", false, {35}, &Wizard::isFaceMask},
        {Trait::IndirectBonding, "isIndirectBonding", false, {42}, &Wizard::isIndirectBonding},
        {Trait::BracketTray, "isBracketTray", false, {64}, &Wizard::isBracketTray},
        {Trait::DigitalDistalizer, "isDigitalDistalizer", false, {54}, &Wizard::isDigitalDistalizer},
        {Trait::Parlo, "isParlo", false, {32, 33, 34}, &Wizard::isParlo},
        {Trait::DistoExpander, "isDistoExpander", false, {39, 40, 41}, &Wizard::isDistoExpander},
        {Trait::Distalizer, "isDistalizer", false,
         {16, 17, 18, 24, 25, 26, 36, 37, 38, 51, 52, 53, 55, 56, 57, 58, 59, 60, 61}, &Wizard::isDistalizer},
        {Trait::PlenkDistalizer, "isPlenkDistalizer", false, {16, 17, 18, 24, 25, 26}, &Wizard::isPlenkDistalizer},
        {Trait::MiniPlenkDistalizer, "isMiniPlenkDistalizer", false, {51, 52, 53, 55, 56, 57, 58, 59, 60, 61},
         &Wizard::isMiniPlenkDistalizer},
        {Trait::LeftMiniPlenkDistalizer, "isLeftMiniPlenkDistalizer", false, {56, 57, 58},
         &Wizard::isLeftMiniPlenkDistalizer},
        {Trait::RightMiniPlenkDistalizer, "isRightMiniPlenkDistalizer", false, {59, 60, 61},
         &Wizard::isRightMiniPlenkDistalizer},
        {Trait::ToothBourne, "isToothBourne", false, {20}, &Wizard::isToothBourne},
        {Trait::Plenk, "isPlenk", false, {11, 12}, &Wizard::isPlenk},
    };
    return traits;
}

// Ids whose arms use the TB limits. This set and kToothBorneLower have no id in common, and an id
// in neither is expected to be Reinforced, which includes -1 and the ids outside the range. It is
// unrelated to the ToothBourne trait, which lists id 20 alone.
const std::set<int> kToothBorne = {11, 12, 13, 16, 17, 18, 20, 21, 24, 25, 26, 27, 29, 30, 31, 36, 37, 38, 39,
                                   40, 41, 50, 51, 52, 53, 55, 56, 57, 58, 59, 60, 61, 62, 63};
// Ids whose arms use the TBLow limits.
const std::set<int> kToothBorneLower = {15, 22, 28};
// Ids that work on the lower arch whatever the scene holds. Id 14 is here but not in
// kToothBorneLower: it works on the lower arch with Reinforced arms. Ids 42 and 64 are absent
// because their arch depends on the scene.
const std::set<int> kLowerArch = {14, 15, 22, 28};

// For a plain row the id must be listed; for a row marked all it must not be. With
// schemeHaveExpander, id 10 is listed and gives false, while id 0 is not and gives true.
bool expectedTrait(const ExpectedTrait& t, int id) { return t.all ? !t.ids.count(id) : t.ids.count(id) > 0; }

// Returns a pointer into kSchemes, or null for an id without a row. The callers use null as the
// sign that nothing but empty values is expected.
const Expected* expectedRow(int id)
{
    for (const Expected& e : kSchemes)
        if (e.id == id) return &e;
    return nullptr;
}

// Distinct arm limits, so that the test sees which pair a scheme reads.
struct ArmLimits {
    // The values lie 0.01 apart, far more than the rounding EXPECT_FLOAT_EQ accepts. A scheme that
    // read the RF maximum in place of the TB one would return 1.91 where 1.92 is expected, and
    // fail.
    float minRF = 1.31f, maxRF = 1.91f, minTB = 1.32f, maxTB = 1.92f, minLow = 1.33f, maxLow = 1.93f;
};

// Ids asked: none, every scheme, and ids outside the range.
std::vector<int> idsToCheck()
{
    // -1 comes first and stands for a wizard with no scheme chosen, a state the wizard can really
    // be in, unlike the ids added at the end.
    std::vector<int> ids = {-1};
    for (int id = 0; id <= 64; ++id) ids.push_back(id);
    // 65 is the first id past the last scheme, 100 lies well beyond it, and -2 is below the value
    // for none.
    ids.insert(ids.end(), {65, 100, -2});
    return ids;
}

// Gives each test a new wizard without a scene and known arm limits. The preferences come from the
// application and are shared between tests, so they are reset both before and after each one.
class WizardSchemes : public ::testing::Test {
protected:
    // The reset comes before the setters so that it cannot undo the limits written here, and the
    // wizard is built last, when the preferences already hold them.
    void SetUp() override
    {
        prefs = OS_application::preferences();
        prefs->resetWizardPreferencesGroup(-1);
        prefs->setArmsMinDiameterRF(limits.minRF);
        prefs->setArmsMaxDiameterRF(limits.maxRF);
        prefs->setArmsMinDiameterTB(limits.minTB);
        prefs->setArmsMaxDiameterTB(limits.maxTB);
        prefs->setArmsMinDiameterTBLow(limits.minLow);
        prefs->setArmsMaxDiameterTBLow(limits.maxLow);
        // The second argument is the scene. With null there, the schemes that look for their arch
        // in the scene fall back to the upper one.
        wizard = std::make_unique<Wizard>(nullptr, nullptr);
    }
    void TearDown() override
    {
        // The wizard goes first, so that it no longer exists when the preferences under it are
        // reset.
        wizard.reset();
        prefs->resetWizardPreferencesGroup(-1);
    }
    // The wizard on that scheme (-1: none). Ids outside 0..64 are refused and
    // leave the wizard without a scheme.
    void selectScheme(int id)
    {
        // Clears the scheme left by the previous call. The ids are tried one after another on the
        // same wizard, so a refused id would otherwise be tested with the scheme before it still
        // in place.
        wizard->reset();
        wizard->setWizardSchemeSilently(id);
    }

    // Not owned: the object belongs to the application, and the fixture just writes to it and
    // resets it.
    Preferences* prefs = nullptr;
    ArmLimits limits;
    // Held by pointer so that TearDown can destroy it at a chosen moment and WizardSchemesOnScene
    // can replace it with one that has a scene.
    std::unique_ptr<Wizard> wizard;
};

// The static functions take an id and are checked for all of idsToCheck. The members answer for
// the current scheme, so they are checked just for the ids the wizard can hold. Both are compared
// with the same expected values, which ties the two forms together.
TEST_F(WizardSchemes, EverySchemeIdMatchesTheTable)
{
    for (int id : idsToCheck()) {
        // Adds the id to every failure message inside the loop; without it a failure would not
        // tell which scheme it came from.
        SCOPED_TRACE("scheme " + std::to_string(id));
        const Expected* e = expectedRow(id);
        selectScheme(id);
        const bool reachable = id >= -1 && id <= 64;  // ids the wizard can hold
        if (reachable) {
            EXPECT_EQ(wizard->getWizardScheme(), id);
        }

        // Name, pictures, key part and product page.
        const QString name = e ? QString::fromUtf8(e->name) : QString();
        // Qt treats a null and an empty QString as equal, so ids 5 and 9, whose names are empty,
        // and the ids without a row pass through the same comparison.
        EXPECT_EQ(Wizard::schemeDisplayName(id), name);
        EXPECT_EQ(Wizard::schemeIconResource(id),
                  e ? QString(":/icons/Resources/Icons/") + e->icon : QString());
        EXPECT_EQ(Wizard::schemeKeyCode(id), e ? QString::fromUtf8(e->keyCode) : QString());
        // The folder is added just when there is a file name. A scheme without a key part must
        // return an empty string and not the bare folder: id 2 expects the path ending in
        // K2914.png, id 12 expects nothing.
        const QString keyIcon = e && *e->keyIcon ? QString(":/icons/Resources/Icons/") + e->keyIcon : QString();
        EXPECT_EQ(Wizard::schemeKeyIconResource(id), keyIcon);
        const bool hasPage = e && *e->page;
        // Compares presence first, so that the path is examined just where a link is expected.
        EXPECT_EQ(Wizard::schemeProductLink(id).isEmpty(), !hasPage);
        if (hasPage) {
            // The path alone is compared; the host of the link is not pinned by this test.
            EXPECT_EQ(Wizard::schemeProductLink(id).path(), QString(e->page));
        }
        if (reachable) {
            EXPECT_EQ(wizard->getCurrentWorkflow(), name);
            // Among the reachable ids, -1 is the one without a row, so it is the one that must
            // have no picture.
            EXPECT_EQ(wizard->getCurrentWorkflowIcon().isNull(), e == nullptr);
            // Filled in beforehand so that the call has to overwrite it. If getCurrentKeyIcon left
            // the string alone for a scheme without a key part, an initially empty string would
            // hide that.
            QString code = "stale";
            const QPixmap key = wizard->getCurrentKeyIcon(code);
            EXPECT_EQ(code, e ? QString::fromUtf8(e->keyCode) : QString());
            EXPECT_EQ(key.isNull(), keyIcon.isEmpty());
            EXPECT_EQ(wizard->haveProductLink(), hasPage);
            EXPECT_EQ(wizard->getCurrentProductLink(), Wizard::schemeProductLink(id));
            // Holds for every reachable id, also for those that do have a key part.
            EXPECT_TRUE(wizard->getCurrentKeylink().isEmpty());
        }

        // Step list with the button titles.
        const QList<Wizard::StepEntry> steps = Wizard::schemeSteps(id);
        if (!e) {
            EXPECT_TRUE(steps.isEmpty());
        } else {
            const auto& list = kLists.at(e->list);
            // This is an ASSERT because the code below indexes into steps. The extra one is the
            // common first step: list 1 has six entries, so its schemes have seven steps. A
            // mismatch ends the whole test, and the ids after it are not checked.
            ASSERT_EQ(steps.size(), qsizetype(list.size() + 1));
            EXPECT_EQ(steps[0].command, 0);
            EXPECT_EQ(steps[0].title, QString("Workflow definition\n&& models import"));
            // Collects the command ids in order while the titles are checked. For scheme 0 it ends
            // up as 0, 1, 2, 3, 5, 6, 4.
            QList<int> commands = {0};
            for (size_t i = 0; i < list.size(); ++i) {
                // This compares pointers, not text. It works because the lists store
                // kPositionTitle itself; a placeholder typed out again as a literal would not be
                // sure to match and could be taken as a real title.
                const char* title = list[i].second == kPositionTitle ? e->position : list[i].second;
                EXPECT_EQ(steps[qsizetype(i) + 1].command, list[i].first) << "step " << i + 1;
                EXPECT_EQ(steps[qsizetype(i) + 1].title, QString::fromUtf8(title)) << "step " << i + 1;
                commands << list[i].first;
            }
            // The list comparison includes the order, so the wizard must offer the same steps in
            // the same sequence as the static table.
            EXPECT_EQ(wizard->getSteps(), commands);
        }

        // Predicates.
        for (const ExpectedTrait& t : expectedTraits()) {
            const bool want = expectedTrait(t, id);
            // Asked for ids outside the range as well, where a plain row expects false and a row
            // marked all expects true.
            EXPECT_EQ(Wizard::schemeHas(t.trait, id), want) << t.name;
            if (reachable) {
                // Calls the member through its pointer. The inner parentheses are required because
                // a call binds tighter than the ->* operator.
                EXPECT_EQ((wizard.get()->*t.member)(), want) << t.name;
            }
        }

        // Arm kind and its diameter limits.
        const ArmKind kind = kToothBorne.count(id)        ? ArmKind::ToothBorne
                             : kToothBorneLower.count(id) ? ArmKind::ToothBorneLowerArch
                                                          : ArmKind::Reinforced;
        // The arm kind selects one pair of limits. Id 13 is ToothBorne and expects 1.32 to 1.92,
        // id 15 is ToothBorneLowerArch and expects 1.33 to 1.93, and id 10 is in neither set and
        // expects 1.31 to 1.91.
        EXPECT_EQ(Wizard::armKindOf(id), kind);
        if (reachable) {
            EXPECT_EQ(wizard->getArmKind(), kind);
            const float wantMax = kind == ArmKind::ToothBorne            ? limits.maxTB
                                  : kind == ArmKind::ToothBorneLowerArch ? limits.maxLow
                                                                         : limits.maxRF;
            const float wantMin = kind == ArmKind::ToothBorne            ? limits.minTB
                                  : kind == ArmKind::ToothBorneLowerArch ? limits.minLow
                                                                         : limits.minRF;
            EXPECT_FLOAT_EQ(wizard->getMaxArmDiameter(), wantMax);
            EXPECT_FLOAT_EQ(wizard->getMinArmDiameter(), wantMin);
        }

        // Working arch (no scene: the schemes that ask it find no arch).
        const bool lower = kLowerArch.count(id) > 0;
        // Ids 42 and 64 expect the upper arch here, since there is no scene to ask.
        // WizardSchemesOnScene covers them with arches present.
        EXPECT_EQ(Wizard::lowerWorkingArchOf(id, nullptr), lower);
        if (reachable) {
            EXPECT_EQ(wizard->isLowerWorkingArch(), lower);
            // Upper and lower exclude each other, and one of them holds even when no scheme is
            // chosen: -1 counts as upper.
            EXPECT_EQ(wizard->isUpperWorkingArch(), !lower);
            EXPECT_EQ(wizard->getWorkingArchName(), lower ? QString("lowerArch") : QString("upperArch"));
            EXPECT_EQ(wizard->getOppositeArchName(), lower ? QString("upperArch") : QString("lowerArch"));
            // These names apply while the undercuts correction is on. With it disabled the wizard
            // returns the plain arch name, as the last test shows.
            EXPECT_EQ(wizard->getWorkingUndercutFreeName(), lower ? QString("lower_undercut") : QString("upper_undercut"));
            // The face model has the same name for every scheme, whichever arch is worked on.
            EXPECT_EQ(wizard->getFaceModelName(), QString("face"));
        }
    }
}

// The reinforced minimum is the stored one, not the fixed factory minimum.
TEST_F(WizardSchemes, ReinforcedMinimumIsTheStoredValue)
{
    // Written after the wizard was built, and different from the 1.31 set in SetUp, so the getter
    // has to pick up a later change and cannot rely on a value kept from construction.
    prefs->setArmsMinDiameterRF(1.2f);
    selectScheme(0);
    EXPECT_FLOAT_EQ(wizard->getMinArmDiameter(), 1.2f);
}

// Facts that tie the tables together: the TAD identification step is in the
// lists of exactly the TAD schemes, before the orientation step; the expander
// position step in those of exactly the expander schemes; a TAD scheme has two
// or four TADs; the alignment predicates pick at most one member.
TEST_F(WizardSchemes, TablesAgreeWithEachOther)
{
    // Starts at 0 and not at -1: without a scheme the step list is empty while schemeHaveExpander
    // is true, so the rule about the position step would not hold.
    for (int id = 0; id <= 64; ++id) {
        SCOPED_TRACE("scheme " + std::to_string(id));
        QList<int> commands;
        for (const Wizard::StepEntry& s : Wizard::schemeSteps(id)) commands << s.command;
        const bool tads = Wizard::schemeHas(Trait::HaveTADS, id);
        EXPECT_EQ(commands.contains(7), tads);
        if (tads) {
            // In scheme 2 the commands begin 0, 7, 1, so the indexes are 1 and 2. If the
            // orientation step were absent, indexOf would give -1 and the comparison would fail
            // too.
            EXPECT_LT(commands.indexOf(7), commands.indexOf(1));
        } else {
            // Without TADs the orientation comes directly after the common first step.
            EXPECT_EQ(commands.indexOf(1), 1);
        }
        EXPECT_EQ(commands.contains(2), Wizard::schemeHas(Trait::HaveExpander, id));
        // Between two bools, != is an exclusive or. Scheme 2 has two TADs and gives true, scheme 6
        // has four and gives true, and scheme 0 has neither and gives false.
        EXPECT_EQ(tads, Wizard::schemeHas(Trait::HaveTwoTADS, id) != Wizard::schemeHas(Trait::HaveFourTADS, id));
        const int alignments = int(Wizard::schemeHas(Trait::HaveScanBodies, id)) +
                               int(Wizard::schemeHas(Trait::HaveScrewHeads, id)) +
                               int(Wizard::schemeHas(Trait::HaveManualTADS, id));
        // At most one, not exactly one: schemes 5 and 9 have TADs but none of the three alignment
        // predicates.
        EXPECT_LE(alignments, 1);
        if (alignments) {
            EXPECT_TRUE(tads);
        }
        // No step list reaches the ordering or the TAD guide step.
        EXPECT_FALSE(commands.contains(22));
        EXPECT_FALSE(commands.contains(23));
    }
}

// The command table: classes, the arguments that differ, and the steps without a
// command class, whose commands are not created and report unavailable.
TEST_F(WizardSchemes, CommandTable)
{
    // The expected part of a StepCommandSpec. The create pointer is left out because it is checked
    // by whether a command can be made.
    struct Row {
        const char* className;
        int entityType;
        int selectionCount;
        // Tells apart steps that share a class: CmdLocalChanges is command 12 with mode 1 and
        // command 14 with mode 2, and CmdTeethSegmentation is command 16 with mode 0 and command
        // 19 with mode 1.
        int mode;
    };
    // The index is the command id. If CommandCount grows without a new row here, the added entries
    // are zero-filled and the class name comparison fails on the null pointer; if it shrinks, the
    // surplus rows do not compile.
    const Row rows[Wizard::CommandCount] = {
        {"CmdWizardChoice", 9, 0, -1},       {"CmdOrthoModelsOrienter", 9, 0, -1}, {"CmdRPEPositioner", 9, 0, -1},
        {"CmdManualSelection", 0, 1, -1},    {"CmdMakeOrthoFrame", 9, 0, -1},      {"CmdArms", 9, 0, -1},
        {"CmdSupports", 9, 0, -1},           {"CmdTADS", 9, 0, -1},                {"CmdRetainerHoles", 9, 0, -1},
        {"CmdRetainerSupports", 9, 0, -1},   {"CmdUnloadingAreas", 9, 0, -1},      {"CmdUnloadingBars", 9, 0, -1},
        {"CmdLocalChanges", 9, 0, 1},        {"CmdMelvoEditor", 9, 0, -1},         {"CmdLocalChanges", 9, 0, 2},
        {"CmdFaceMaskPositioner", 9, 0, -1}, {"CmdTeethSegmentation", 9, 0, 0},    {"CmdBrackets", 9, 0, -1},
        {"CmdTransferBite", 9, 0, -1},       {"CmdTeethSegmentation", 9, 0, 1},    {"CmdDigitalDistalizer", 9, 0, -1},
        {"CmdDDTransferBite", 9, 0, -1},     {"CmdPyrelle", 9, 0, -1},             {"CmdTADSGuide", 9, 0, -1},
    };
    for (int id = 0; id < Wizard::CommandCount; ++id) {
        SCOPED_TRACE("command " + std::to_string(id));
        const Wizard::StepCommandSpec* row = Wizard::stepCommandSpec(id);
        // An ASSERT, because the pointer is dereferenced in the lines that follow.
        ASSERT_NE(row, nullptr);
        // The id stored in the row must equal the id asked for, which catches rows that were
        // swapped or inserted out of order.
        EXPECT_EQ(row->id, id);
        EXPECT_STREQ(row->className, rows[id].className);
        EXPECT_EQ(row->entityType, rows[id].entityType);
        EXPECT_EQ(row->selectionCount, rows[id].selectionCount);
        EXPECT_EQ(row->mode, rows[id].mode);
        EXPECT_EQ(Wizard::isStepCommandAvailable(id), row->create != nullptr);
        // A command exactly where its class is built.
        std::unique_ptr<Command> made(Wizard::createStepCommand(id, nullptr));
        // Creation and availability must both follow from the create pointer. The unique_ptr takes
        // over the new command and destroys it at the end of each pass.
        EXPECT_EQ(made != nullptr, row->create != nullptr);
    }
    // The scheme choice and model import step is built.
    EXPECT_TRUE(Wizard::isStepCommandAvailable(0));
    // CommandCount is the first id past the end, so this covers both edges of the table and a
    // value far outside. The lookup must give null, and the other two functions must cope with
    // that.
    for (int id : {-1, Wizard::CommandCount, 100}) {
        EXPECT_EQ(Wizard::stepCommandSpec(id), nullptr);
        EXPECT_FALSE(Wizard::isStepCommandAvailable(id));
        EXPECT_EQ(Wizard::createStepCommand(id, nullptr), nullptr);
    }
}

// ---- working arch from the scene, undercut-free model and warnings ----

class WizardSchemesOnScene : public WizardSchemes {
protected:
    // The base class builds a wizard without a scene, which is replaced here. The order follows
    // the dependencies: the scene is given the widget, and the wizard is given the scene.
    void SetUp() override
    {
        WizardSchemes::SetUp();
        widget = std::make_unique<glWidget>();
        scene = std::make_unique<CustomOpenGLScene>(widget.get());
        wizard = std::make_unique<Wizard>(nullptr, scene.get());
    }
    // The wizard is a member of the base class, so plain destruction would remove the scene and
    // widget before it. Resetting by hand, in the reverse order of SetUp, keeps the wizard from
    // outliving the scene it was given.
    void TearDown() override
    {
        wizard.reset();
        scene.reset();
        widget.reset();
        WizardSchemes::TearDown();
    }
    // The shape does not matter, so a cube will do; the wizard recognises an arch by the name of
    // the object.
    void addArch(const char* name) { scene->setObject(testmesh::cube(), name); }
    // Collects the tooltips of the help labels as one string. Sorting makes the result independent
    // of the order in which the labels were created, and no warnings give an empty string.
    QString toolTips() const
    {
        QStringList tips;
        for (QLabel* label : scene->getHelpOnScene()->findChildren<QLabel*>())
            if (!label->toolTip().isEmpty()) tips << label->toolTip();
        tips.sort();
        return tips.join("|");
    }

    std::unique_ptr<glWidget> widget;
    std::unique_ptr<CustomOpenGLScene> scene;
};

// The lower arch is chosen just when it is the only one present; with both arches, or with none,
// the upper one wins.
TEST_F(WizardSchemesOnScene, BondingAndTraySchemesTakeTheArchTheSceneHas)
{
    struct Case {
        bool upper, lower;
        const char* arch;
    };
    const Case cases[] = {{false, false, "upperArch"}, {false, true, "lowerArch"}, {true, false, "upperArch"},
                          {true, true, "upperArch"}};
    for (const Case& c : cases) {
        // Removes the arches of the previous case. Otherwise the lower arch of the second case
        // would still be there in the third, which is meant to have the upper one alone.
        scene->deleteAll();
        if (c.upper) addArch("upperArch");
        if (c.lower) addArch("lowerArch");
        for (int id : {42, 64}) {
            SCOPED_TRACE("scheme " + std::to_string(id) + " upper " + std::to_string(c.upper) + " lower " +
                         std::to_string(c.lower));
            selectScheme(id);
            EXPECT_EQ(wizard->getWorkingArchName(), QString(c.arch));
            EXPECT_EQ(wizard->isLowerWorkingArch(), QString(c.arch) == "lowerArch");
            EXPECT_EQ(wizard->isUpperWorkingArch(), QString(c.arch) == "upperArch");
            EXPECT_EQ(wizard->getOppositeArchName(), QString(c.arch) == "upperArch" ? "lowerArch" : "upperArch");
            // The static function gets the scene as an argument and must agree with the wizard,
            // which uses the scene it was built with.
            EXPECT_EQ(Wizard::lowerWorkingArchOf(id, scene.get()), QString(c.arch) == "lowerArch");
        }
        // Other schemes never ask the scene.
        selectScheme(0);
        EXPECT_EQ(wizard->getWorkingArchName(), QString("upperArch"));
        selectScheme(14);
        EXPECT_EQ(wizard->getWorkingArchName(), QString("lowerArch"));
    }
}

TEST_F(WizardSchemesOnScene, SafetyFlagsSwitchTheWarningsAndTheUndercutFreeModel)
{
    // A scheme on the lower arch, so that the model name checked below differs from the upper arch
    // name that is the fallback elsewhere.
    selectScheme(22);
    EXPECT_EQ(toolTips(), QString());
    wizard->setDisabledUndercuts(true);
    EXPECT_TRUE(wizard->getDisabledUndercuts());
    // The flag must also reach the local process preferences and not just the wizard's own getter.
    EXPECT_TRUE(wizard->getLocalProcessPrefs().DisabledUndercuts);
    // With the correction disabled there is no separate undercut-free model to use, so the name
    // falls back to that of the arch itself.
    EXPECT_EQ(wizard->getWorkingUndercutFreeName(), QString("lowerArch"));
    EXPECT_EQ(toolTips(), QString("Undercuts correction disabled!"));
    wizard->disableSecurityChecks(true);
    EXPECT_TRUE(wizard->disabledSecurityChecks());
    // The second warning is added beside the first and does not replace it. Sorting puts the
    // security text first although it was switched on last.
    EXPECT_EQ(toolTips(), QString("Security checks disabled!|Undercuts correction disabled!"));
    selectScheme(0);
    // The flag outlives the reset and the change of scheme in selectScheme: the plain name is
    // still returned, now for the upper arch.
    EXPECT_EQ(wizard->getWorkingUndercutFreeName(), QString("upperArch"));
    wizard->setDisabledUndercuts(false);
    wizard->disableSecurityChecks(false);
    EXPECT_FALSE(wizard->getLocalProcessPrefs().DisabledSecurityChecks);
    // Switching the flag off brings back the undercut model name without choosing the scheme
    // again.
    EXPECT_EQ(wizard->getWorkingUndercutFreeName(), QString("upper_undercut"));
    // Both warnings must be gone from the help labels once their flags are off.
    EXPECT_EQ(toolTips(), QString());
}

}  // namespace
