// The appliance schemes: everything the design document derives from the scheme
// id alone. Names, icons, key parts, product pages and step lists come from one
// table with a row per scheme; the predicates and arm kinds from tables of id
// ranges. Which command class each step makes is the step commands' table
// (Commands/stepcommands.h).
#include <QCoreApplication>
#include <QtGlobal>
#include <array>
#include <vector>

#include "customopenglscene.h"
#include "os_application.h"
#include "preferences.h"
#include "stepcommands.h"
#include "wizard.h"

namespace {

// Scheme ids index kSchemes directly, so this range and the table must grow together. Raising
// kLastScheme without adding a row still compiles, but the last row is then zero filled: null
// name, null icon and step list S1. An extra row without raising kLastScheme does not compile.
constexpr int kFirstScheme = 0;
constexpr int kLastScheme = 64;

// Both ends are inclusive, so 0 and 64 pass while -1 and 65 fail. The cast to size_t in schemeRow
// relies on this test, because a negative id would turn into a huge index.
bool isScheme(int workType) { return workType >= kFirstScheme && workType <= kLastScheme; }

// The tables hold source text only and the translation is looked up here, at the call, so the
// result follows the translators installed at that moment. The context "Wizard" has to equal the
// one in the QT_TRANSLATE_NOOP marks, or the lookup misses and Qt returns the source text.
QString wizardText(const char* text) { return QCoreApplication::translate("Wizard", text); }

// ---- step lists ----

// Title of a step button; null: the scheme's position title.
struct StepDef {
    // This is the id of the command, not the number of the button. In S1, for example, command 4
    // comes last and so belongs to button 7, while command 5 belongs to button 5.
    CommandID command;
    // Untranslated source text with static lifetime; schemeSteps translates it when it builds the
    // list. The line breaks in it are part of the translation key, so changing one also loses the
    // existing translation.
    const char* title;
};

// The enumerators are indexes into kStepLists, so their order must equal the order of the lists
// there; the S1 to S11 labels beside the lists are comments that nothing checks. StepListCount has
// to stay last because it gives the array its size.
enum StepList { S1, S2, S3, S4, S5, S6, S7, S8, S9, S10, S11, StepListCount };

// The steps after the scheme choice step, in button order (numbers 2, 3, ...).
// "&&" shows one ampersand on a button.
const std::vector<StepDef> kStepLists[StepListCount] = {
    /* S1 */ {{1, QT_TRANSLATE_NOOP("Wizard", "Models\norientation")},
              {2, nullptr},
              {3, QT_TRANSLATE_NOOP("Wizard", "Bands\ndefinition")},
              {5, QT_TRANSLATE_NOOP("Wizard", "Arms\ndefinition")},
              {6, QT_TRANSLATE_NOOP("Wizard", "Support\ndefinition")},
              {4, QT_TRANSLATE_NOOP("Wizard", "Review &&\nExport")}},
    /* S2 */ {{7, QT_TRANSLATE_NOOP("Wizard", "TADS\nIdentification")},
              {1, QT_TRANSLATE_NOOP("Wizard", "Models\norientation")},
              {2, nullptr},
              {3, QT_TRANSLATE_NOOP("Wizard", "Bands\ndefinition")},
              {5, QT_TRANSLATE_NOOP("Wizard", "Arms\ndefinition")},
              {6, QT_TRANSLATE_NOOP("Wizard", "Support\ndefinition")},
              {4, QT_TRANSLATE_NOOP("Wizard", "Review &&\nExport")}},
    /* S3 */ {{1, QT_TRANSLATE_NOOP("Wizard", "Models\norientation")},
              {3, QT_TRANSLATE_NOOP("Wizard", "Retainer\ndefinition")},
              {8, QT_TRANSLATE_NOOP("Wizard", "Holes\ndefinition")},
              {5, QT_TRANSLATE_NOOP("Wizard", "Additional arms\ndefinition")},
              {9, QT_TRANSLATE_NOOP("Wizard", "Supports\ndefinition")},
              {4, QT_TRANSLATE_NOOP("Wizard", "Review &&\nExport")}},
    /* S4 */ {{1, QT_TRANSLATE_NOOP("Wizard", "Models\norientation")},
              {3, QT_TRANSLATE_NOOP("Wizard", "Shapes\ndefinition")},
              {5, QT_TRANSLATE_NOOP("Wizard", "Arms\ndefinition")},
              {6, QT_TRANSLATE_NOOP("Wizard", "Support\ndefinition")},
              {4, QT_TRANSLATE_NOOP("Wizard", "Review &&\nExport")}},
    /* S5 */ {{7, QT_TRANSLATE_NOOP("Wizard", "TADS\nIdentification")},
              {1, QT_TRANSLATE_NOOP("Wizard", "Models\norientation")},
              {3, QT_TRANSLATE_NOOP("Wizard", "Shapes\ndefinition")},
              {5, QT_TRANSLATE_NOOP("Wizard", "Arms\ndefinition")},
              {6, QT_TRANSLATE_NOOP("Wizard", "Support\ndefinition")},
              {4, QT_TRANSLATE_NOOP("Wizard", "Review &&\nExport")}},
    /* S6 */ {{1, QT_TRANSLATE_NOOP("Wizard", "Models\norientation")},
              {10, QT_TRANSLATE_NOOP("Wizard", "Unloading areas\ndefinition")},
              {11, QT_TRANSLATE_NOOP("Wizard", "Unloading bars\ndefinition")},
              {12, QT_TRANSLATE_NOOP("Wizard", "Refinement of\nmodels shape")},
              {13, QT_TRANSLATE_NOOP("Wizard", "Shape\ndefinition")},
              {14, QT_TRANSLATE_NOOP("Wizard", "Refinement &&\nExport")}},
    /* S7 */ {{7, QT_TRANSLATE_NOOP("Wizard", "TADS\nIdentification")},
              {1, QT_TRANSLATE_NOOP("Wizard", "Models\norientation")},
              {2, nullptr},
              {3, QT_TRANSLATE_NOOP("Wizard", "Bands\ndefinition")},
              {5, QT_TRANSLATE_NOOP("Wizard", "Arms\ndefinition")},
              {4, QT_TRANSLATE_NOOP("Wizard", "Review &&\nExport")}},
    /* S8 */ {{1, QT_TRANSLATE_NOOP("Wizard", "Models\norientation")},
              {15, QT_TRANSLATE_NOOP("Wizard", "Face mask\ndefinition")}},
    /* S9 */ {{1, QT_TRANSLATE_NOOP("Wizard", "Models\norientation")},
              {16, QT_TRANSLATE_NOOP("Wizard", "Teeth\nsegmentation")},
              {17, QT_TRANSLATE_NOOP("Wizard", "Brackets\nediting")},
              {18, QT_TRANSLATE_NOOP("Wizard", "Transfer bite\ndefinition")}},
    /* S10 */ {{1, QT_TRANSLATE_NOOP("Wizard", "Models\norientation")},
               {19, QT_TRANSLATE_NOOP("Wizard", "Teeth\nsegmentation")},
               {3, QT_TRANSLATE_NOOP("Wizard", "Bands\ndefinition")},
               {20, QT_TRANSLATE_NOOP("Wizard", "Digital Distalizer\ndefinition")},
               {21, QT_TRANSLATE_NOOP("Wizard", "Transfer bites\ndefinition")}},
    /* S11 */ {{1, QT_TRANSLATE_NOOP("Wizard", "Models\norientation")},
               {16, QT_TRANSLATE_NOOP("Wizard", "Teeth\nsegmentation")},
               {17, QT_TRANSLATE_NOOP("Wizard", "Brackets editing\n&& Export")}},
};

// This title is kept out of the step lists because the step is common to all schemes: schemeSteps
// puts it in front of whichever list the scheme uses, as button 1.
const char* const kFirstStepTitle = QT_TRANSLATE_NOOP("Wizard", "Workflow definition\n&& models import");

// ---- the scheme table ----

// The key article that goes with a scheme's appliance.
struct KeyPart {
    // Text to show, not necessarily a single article: the combined key part holds two codes joined
    // by a plus sign. It is not marked for translation, and schemeKeyCode returns it as it stands.
    const char* code;
    // File name only; schemeKeyIconResource puts kIconFolder in front. Code and icon are tested
    // separately by their lookups, so a key part should set both or neither.
    const char* icon;
};
// Both pointers are null, which makes schemeKeyCode and schemeKeyIconResource return empty strings
// for the schemes that use it.
constexpr KeyPart kNoKey{nullptr, nullptr};
constexpr KeyPart kK2914{"K2914-01", "K2914.png"};
constexpr KeyPart kK2923{"K2923-00", "K2923.png"};
// Schemes 39 to 41 use this pair. A row has room for one KeyPart, so two articles are expressed as
// one entry with a joint code and a joint picture.
constexpr KeyPart kK2923K2914{"K2923-00 + K2914-01", "K2923-K2914.png"};
constexpr KeyPart kK3349Key{"K3349D Key", "K3349D_Key.png"};

// A row does not store its scheme id; its position in kSchemes is the id. The initialisers are
// positional too, so a new field in the middle would shift the values of all the rows.
struct SchemeRow {
    // Null in rows 5 and 9. These ids are still valid and have an icon, a key and steps, so a
    // missing name must not be taken for an unknown scheme.
    const char* name;  // display name; null: none
    // Must not be null: schemeIconResource checks that the row exists but not this pointer.
    // Several schemes may share one file, as rows 2 to 9 do.
    const char* icon;  // file in ":/icons/Resources/Icons/"
    KeyPart key;
    // This number is a case label in productPath, not an index. A number without a case there,
    // such as 8, acts like 0 and gives no link.
    int page;  // product page; 0: none
    // Picks the entry of kStepLists. Many rows share a list, so editing a list changes the wizard
    // for all the schemes that name it; a step for one scheme alone needs a new list.
    StepList steps;
    // Fills in for the null title in a step list. Only S1, S2 and S7 contain such an entry, so
    // rows using those lists need a title here and the other rows leave it null.
    const char* positionTitle;  // title of the expander position step; null: none
};

// Row order is the meaning of this table. The id labels are comments only, and inserting or
// removing a row in the middle would renumber all the later schemes, while kTraits and the arm and
// arch ranges below would go on using the old numbers. New schemes therefore go at the end,
// together with a new kLastScheme and entries in the range tables that apply.
const std::array<SchemeRow, kLastScheme + 1> kSchemes = {{
    /* 0 */ {QT_TRANSLATE_NOOP("Wizard", "K3282-xxD 4 arms"), "K3282D.png", kK2914, 2, S1,
             QT_TRANSLATE_NOOP("Wizard", "K3282-xxD position\ndefinition")},
    /* 1 */ {QT_TRANSLATE_NOOP("Wizard", "K3158-xxD 4 arms"), "K3158D.png", kK2914, 1, S1,
             QT_TRANSLATE_NOOP("Wizard", "K3158-xxD position\ndefinition")},
    /* 2 */ {QT_TRANSLATE_NOOP("Wizard", "K3282-xxD\nscanbody aligned"), "K3282D.png", kK2914, 2, S2,
             QT_TRANSLATE_NOOP("Wizard", "K3282-xxD position\ndefinition")},
    /* 3 */ {QT_TRANSLATE_NOOP("Wizard", "K3282-xxD\nTAD heads"), "K3282D.png", kK2914, 2, S2,
             QT_TRANSLATE_NOOP("Wizard", "K3282-xxD position\ndefinition")},
    /* 4 */ {QT_TRANSLATE_NOOP("Wizard", "K3282-xxD with\nmanually aligned"), "K3282D.png", kK2914, 2, S2,
             QT_TRANSLATE_NOOP("Wizard", "K3282-xxD position\ndefinition")},
    /* 5 */ {nullptr, "K3282D.png", kK2914, 2, S2, QT_TRANSLATE_NOOP("Wizard", "K3282-xxD position\ndefinition")},
    /* 6 */ {QT_TRANSLATE_NOOP("Wizard", "K3282-xxD\nscanbody aligned"), "K3282D.png", kK2914, 2, S2,
             QT_TRANSLATE_NOOP("Wizard", "K3282-xxD position\ndefinition")},
    /* 7 */ {QT_TRANSLATE_NOOP("Wizard", "K3282-xxD\nTAD heads aligned"), "K3282D.png", kK2914, 2, S2,
             QT_TRANSLATE_NOOP("Wizard", "K3282-xxD position\ndefinition")},
    /* 8 */ {QT_TRANSLATE_NOOP("Wizard", "K3282-xxD\nmanually aligned"), "K3282D.png", kK2914, 2, S2,
             QT_TRANSLATE_NOOP("Wizard", "K3282-xxD position\ndefinition")},
    /* 9 */ {nullptr, "K3282D.png", kK2914, 2, S2, QT_TRANSLATE_NOOP("Wizard", "K3282-xxD position\ndefinition")},
    /* 10 */ {QT_TRANSLATE_NOOP("Wizard", "Tolvane\nmaxillary arch"), "Tolvane.png", kNoKey, 0, S3, nullptr},
    /* 11 */ {QT_TRANSLATE_NOOP("Wizard", "Plenk Expander"), "Expander.png", kK2923, 3, S1,
              QT_TRANSLATE_NOOP("Wizard", "Plenk Expander\nposition definition")},
    /* 12 */ {QT_TRANSLATE_NOOP("Wizard", "Plenk Self Expander"), "SelfExpander.png", kNoKey, 3, S1,
              QT_TRANSLATE_NOOP("Wizard", "Plenk Self Expander\nposition definition")},
    /* 13 */ {QT_TRANSLATE_NOOP("Wizard", "K3164-xxD 2 arms\nmaxillary arch"), "K3164D.png", kK2923, 0, S1,
              QT_TRANSLATE_NOOP("Wizard", "K3164-xxD position\ndefinition")},
    /* 14 */ {QT_TRANSLATE_NOOP("Wizard", "Tolvane\nmandibular arch"), "Tolvane.png", kNoKey, 0, S3, nullptr},
    /* 15 */ {QT_TRANSLATE_NOOP("Wizard", "K3164-xxD 2 arms\nmandibular arch"), "K3164D.png", kK2923, 0, S1,
              QT_TRANSLATE_NOOP("Wizard", "K3164-xxD position\ndefinition")},
    /* 16 */ {QT_TRANSLATE_NOOP("Wizard", "Plenk Expander\nDistalizer\nscanbody aligned"),
              "Expander_distalizer.png", kK2923, 3, S2,
              QT_TRANSLATE_NOOP("Wizard", "Plenk Expander\nposition definition")},
    /* 17 */ {QT_TRANSLATE_NOOP("Wizard", "Plenk Expander\nDistalizer\nTAD heads aligned"),
              "Expander_distalizer.png", kK2923, 3, S2,
              QT_TRANSLATE_NOOP("Wizard", "Plenk Expander\nposition definition")},
    /* 18 */ {QT_TRANSLATE_NOOP("Wizard", "Plenk Expander\nDistalizer\nmanually aligned"),
              "Expander_distalizer.png", kK2923, 3, S2,
              QT_TRANSLATE_NOOP("Wizard", "Plenk Expander\nposition definition")},
    /* 19 */ {QT_TRANSLATE_NOOP("Wizard", "K3282-xxD 2 arms"), "K3282D.png", kK2914, 2, S1,
              QT_TRANSLATE_NOOP("Wizard", "K3282-xxD position\ndefinition")},
    /* 20 */ {QT_TRANSLATE_NOOP("Wizard", "K3158Dxx 4 arms"), "K3158D.png", kK2923, 1, S1,
              QT_TRANSLATE_NOOP("Wizard", "K3158Dxx\nposition definition")},
    /* 21 */ {QT_TRANSLATE_NOOP("Wizard", "Loomset\nmaxillary arch"), "FrameWork.png", kNoKey, 0, S4, nullptr},
    /* 22 */ {QT_TRANSLATE_NOOP("Wizard", "Loomset\nmandibular arch"), "FrameWork.png", kNoKey, 0, S4, nullptr},
    /* 23 */ {QT_TRANSLATE_NOOP("Wizard", "Melvo"), "melvo.png", kNoKey, 0, S6, nullptr},
    /* 24 */ {QT_TRANSLATE_NOOP("Wizard", "Plenk Self Expander\nDistalizer\nscanbody aligned"),
              "SelfExpander_distalizer.png", kNoKey, 3, S2,
              QT_TRANSLATE_NOOP("Wizard", "Plenk SelfExpander\nposition definition")},
    /* 25 */ {QT_TRANSLATE_NOOP("Wizard", "Plenk Self Expander\nDistalizer\nTAD heads aligned"),
              "SelfExpander_distalizer.png", kNoKey, 3, S2,
              QT_TRANSLATE_NOOP("Wizard", "Plenk SelfExpander\nposition definition")},
    /* 26 */ {QT_TRANSLATE_NOOP("Wizard", "Plenk Self Expander\nDistalizer\nmanually aligned"),
              "SelfExpander_distalizer.png", kNoKey, 3, S2,
              QT_TRANSLATE_NOOP("Wizard", "Plenk SelfExpander\nposition definition")},
    /* 27 */ {QT_TRANSLATE_NOOP("Wizard", "K4465-xxD 2 arms\nmaxillary arch"), "K4465D.png", kK2923, 4, S1,
              QT_TRANSLATE_NOOP("Wizard", "K4465-xxD position\ndefinition")},
    /* 28 */ {QT_TRANSLATE_NOOP("Wizard", "K3177-xxD 2 arms\nmandibular arch"), "K3177D.png", kK2923, 5, S1,
              QT_TRANSLATE_NOOP("Wizard", "K3177-xxD position\ndefinition")},
    /* 29 */ {QT_TRANSLATE_NOOP("Wizard", "Loomset with TADs\nmaxillary arch\nscanbody aligned"),
              "FrameWork.png", kNoKey, 0, S5, nullptr},
    /* 30 */ {QT_TRANSLATE_NOOP("Wizard", "Loomset with TADs\nmaxillary arch\nTAD heads aligned"),
              "FrameWork.png", kNoKey, 0, S5, nullptr},
    /* 31 */ {QT_TRANSLATE_NOOP("Wizard", "Loomset with TADs\nmaxillary arch\nmanually aligned"),
              "FrameWork.png", kNoKey, 0, S5, nullptr},
    /* 32 */ {QT_TRANSLATE_NOOP("Wizard", "PARLO K3282-xxD\nscanbody aligned"), "K3282D_BRAX.png", kK2914, 0, S7,
              QT_TRANSLATE_NOOP("Wizard", "PARLO K3282-xxD\nposition definition")},
    /* 33 */ {QT_TRANSLATE_NOOP("Wizard", "PARLO K3282-xxD\nTAD heads aligned"), "K3282D_BRAX.png", kK2914, 0, S7,
              QT_TRANSLATE_NOOP("Wizard", "PARLO K3282-xxD\nposition definition")},
    /* 34 */ {QT_TRANSLATE_NOOP("Wizard", "PARLO K3282-xxD\nmanually aligned"), "K3282D_BRAX.png", kK2914, 0, S7,
              QT_TRANSLATE_NOOP("Wizard", "PARLO K3282-xxD\nposition definition")},
    /* 35 */ {QT_TRANSLATE_NOOP("Wizard", "Face\nMask"), "FaceMask_transparent.png", kNoKey, 0, S8, nullptr},
    /* 36 */ {QT_TRANSLATE_NOOP("Wizard", "K4465-xxD Distalizer\nscanbody aligned"), "DISTA_K3164D.png", kK2923, 0, S2,
              QT_TRANSLATE_NOOP("Wizard", "K4465-xxD Distalizer\nposition definition")},
    /* 37 */ {QT_TRANSLATE_NOOP("Wizard", "K4465-xxD Distalizer\nTAD heads aligned"), "DISTA_K3164D.png", kK2923, 0, S2,
              QT_TRANSLATE_NOOP("Wizard", "K4465-xxD Distalizer\nposition definition")},
    /* 38 */ {QT_TRANSLATE_NOOP("Wizard", "K4465-xxD Distalizer\nmanually aligned"), "DISTA_K3164D.png", kK2923, 0, S2,
              QT_TRANSLATE_NOOP("Wizard", "K4465-xxD Distalizer\nposition definition")},
    /* 39 */ {QT_TRANSLATE_NOOP("Wizard", "K3282-xxD K4465-xxD\nscanbody aligned"),
              "K3282D_K3164D.png", kK2923K2914, 0, S2,
              QT_TRANSLATE_NOOP("Wizard", "K3282-xxD - K4465-xxD\nposition definition")},
    /* 40 */ {QT_TRANSLATE_NOOP("Wizard", "K3282-xxD K4465-xxD\nTAD heads aligned"),
              "K3282D_K3164D.png", kK2923K2914, 0, S2,
              QT_TRANSLATE_NOOP("Wizard", "K3282-xxD - K4465-xxD\nposition definition")},
    /* 41 */ {QT_TRANSLATE_NOOP("Wizard", "K3282-xxD K4465-xxD\nmanually aligned"),
              "K3282D_K3164D.png", kK2923K2914, 0, S2,
              QT_TRANSLATE_NOOP("Wizard", "K3282-xxD - K4465-xxD\nposition definition")},
    /* 42 */ {QT_TRANSLATE_NOOP("Wizard", "Indirect\nbonding"),
              "IndirectBonding_transparent.png", kNoKey, 0, S9, nullptr},
    /* 43 */ {QT_TRANSLATE_NOOP("Wizard", "K3349D-xxD\nscanbody aligned"), "K3349D.png", kK3349Key, 6, S2,
              QT_TRANSLATE_NOOP("Wizard", "K3349-xxD position\ndefinition")},
    /* 44 */ {QT_TRANSLATE_NOOP("Wizard", "K3349D-xxD\nTAD heads aligned"), "K3349D.png", kK3349Key, 6, S2,
              QT_TRANSLATE_NOOP("Wizard", "K3349-xxD position\ndefinition")},
    /* 45 */ {QT_TRANSLATE_NOOP("Wizard", "K3349D-xxD\nmanually aligned"), "K3349D.png", kK3349Key, 6, S2,
              QT_TRANSLATE_NOOP("Wizard", "K3349-xxD position\ndefinition")},
    /* 46 */ {QT_TRANSLATE_NOOP("Wizard", "K3349D-xxD\nscanbody aligned"), "K3349D.png", kK3349Key, 6, S2,
              QT_TRANSLATE_NOOP("Wizard", "K3349-xxD position\ndefinition")},
    /* 47 */ {QT_TRANSLATE_NOOP("Wizard", "K3349D-xxD\nTAD heads aligned"), "K3349D.png", kK3349Key, 6, S2,
              QT_TRANSLATE_NOOP("Wizard", "K3349-xxD position\ndefinition")},
    /* 48 */ {QT_TRANSLATE_NOOP("Wizard", "K3349D-xxD\nmanually aligned"), "K3349D.png", kK3349Key, 6, S2,
              QT_TRANSLATE_NOOP("Wizard", "K3349-xxD position\ndefinition")},
    /* 49 */ {QT_TRANSLATE_NOOP("Wizard", "K3349-xxD 4 arms"), "K3349D.png", kK3349Key, 6, S1,
              QT_TRANSLATE_NOOP("Wizard", "K3349-xxD position\ndefinition")},
    /* 50 */ {QT_TRANSLATE_NOOP("Wizard", "Plenk Self Expander\nAnatomica 4 arms"), "K5541D.png", kNoKey, 0, S1,
              QT_TRANSLATE_NOOP("Wizard", "Plenk Self Expander Anatomico\nposition definition")},
    /* 51 */ {QT_TRANSLATE_NOOP("Wizard", "Mini Plenk Self Expander\nbilateral distalizer\nscanbody aligned"),
              "K5537D.png", kNoKey, 7, S2,
              QT_TRANSLATE_NOOP("Wizard", "Mini Plenk Self Expander\nposition definition")},
    /* 52 */ {QT_TRANSLATE_NOOP("Wizard", "Mini Plenk Self Expander\nbilateral distalizer\nTAD heads aligned"),
              "K5537D.png", kNoKey, 7, S2,
              QT_TRANSLATE_NOOP("Wizard", "Mini Plenk Self Expander\nposition definition")},
    /* 53 */ {QT_TRANSLATE_NOOP("Wizard", "Mini Plenk Self Expander\nbilateral distalizer\nmanually aligned"),
              "K5537D.png", kNoKey, 7, S2,
              QT_TRANSLATE_NOOP("Wizard", "Mini Plenk Self Expander\nposition definition")},
    /* 54 */ {QT_TRANSLATE_NOOP("Wizard", "Digital Distalizer"),
              "DigitalDistalizer_transparent.png", kNoKey, 0, S10, nullptr},
    /* 55 */ {QT_TRANSLATE_NOOP("Wizard", "Mini Plenk\nSelf Expander\nDistalizer"), "K5537D.png", kNoKey, 7, S1,
              QT_TRANSLATE_NOOP("Wizard", "Mini Plenk Self Expander\nposition definition")},
    /* 56 */ {QT_TRANSLATE_NOOP("Wizard", "Left Mini Plenk Self Expander\nleft distalizer\nscanbody aligned"),
              "K5537D_L.png", kNoKey, 7, S2,
              QT_TRANSLATE_NOOP("Wizard", "Mini Plenk Self Expander\nposition definition")},
    /* 57 */ {QT_TRANSLATE_NOOP("Wizard", "Left Mini Plenk Self Expander\nleft distalizer\nTAD heads aligned"),
              "K5537D_L.png", kNoKey, 7, S2,
              QT_TRANSLATE_NOOP("Wizard", "Mini Plenk Self Expander\nposition definition")},
    /* 58 */ {QT_TRANSLATE_NOOP("Wizard", "Left Mini Plenk Self Expander\nleft distalizer\nmanually aligned"),
              "K5537D_L.png", kNoKey, 7, S2,
              QT_TRANSLATE_NOOP("Wizard", "Mini Plenk Self Expander\nposition definition")},
    /* 59 */ {QT_TRANSLATE_NOOP("Wizard", "Right Mini Plenk Self Expander\nright distalizer\nscanbody aligned"),
              "K5537D_R.png", kNoKey, 7, S2,
              QT_TRANSLATE_NOOP("Wizard", "Mini Plenk Self Expander\nposition definition")},
    /* 60 */ {QT_TRANSLATE_NOOP("Wizard", "Right Mini Plenk Self Expander\nright distalizer\nTAD heads aligned"),
              "K5537D_R.png", kNoKey, 7, S2,
              QT_TRANSLATE_NOOP("Wizard", "Mini Plenk Self Expander\nposition definition")},
    /* 61 */ {QT_TRANSLATE_NOOP("Wizard", "Right Mini Plenk Self Expander\nright distalizer\nmanually aligned"),
              "K5537D_R.png", kNoKey, 7, S2,
              QT_TRANSLATE_NOOP("Wizard", "Mini Plenk Self Expander\nposition definition")},
    /* 62 */ {QT_TRANSLATE_NOOP("Wizard", "K3296Dxx 4 arms"), "K3282D.png", kK2923, 9, S1,
              QT_TRANSLATE_NOOP("Wizard", "K3296Dxx position\ndefinition")},
    /* 63 */ {QT_TRANSLATE_NOOP("Wizard", "K3296Dxx 2 arms"), "K3282D.png", kK2923, 9, S1,
              QT_TRANSLATE_NOOP("Wizard", "K3296Dxx position\ndefinition")},
    /* 64 */ {QT_TRANSLATE_NOOP("Wizard", "Bracket\ntray"), "BracketTray_transparent.png", kNoKey, 0, S11, nullptr},
}};

// The lookups that need a row go through this one bounds check. The pointer leads into a static
// table, so it stays valid and nobody has to free it; null means that the id lies outside 0 to 64,
// and callers test for that.
const SchemeRow* schemeRow(int workType) { return isScheme(workType) ? &kSchemes[size_t(workType)] : nullptr; }

// The prefix ":/" makes this a path in the Qt resource system, not on disk. File names are
// appended directly, so the slash at the end is needed.
const char* const kIconFolder = ":/icons/Resources/Icons/";

// The maker's product web site; the page number selects the path.
const char* const kProductSite = "https://www.quarnel.com";

// The result starts with a slash because schemeProductLink appends it to a site address that ends
// without one. The capitals differ between the entries, and URL paths can be case sensitive, so
// the paths are spelled out instead of being built from the number.
const char* productPath(int page)
{
    switch (page) {
    case 1: return "/VistradaDesigner-1";
    case 2: return "/VistradaDesigner-2";
    case 3: return "/VistradaDesigner-3";
    case 4: return "/VistradaDesigner-4";
    case 5: return "/VistradaDesigner-5";
    case 6: return "/vistradadesigner-6";
    case 7: return "/vistradadesigner-7";
    case 9: return "/vistradadesigner-9";
    // Covers 0, which marks a scheme without a product page, and numbers with no case above. The
    // null becomes an empty QUrl in schemeProductLink.
    default: return nullptr;
    }
}

// ---- predicates and arm kinds as id ranges ----

struct Range {
    // Both ends belong to the range, so a single id is written with the same number twice, as in
    // {10, 10}.
    int first;
    int last;
};

// Tests the ranges one after the other, so their order does not matter and overlaps do no harm.
// The id is not checked against the valid schemes: -1 simply matches none of the ranges in use.
bool inRanges(int workType, const std::vector<Range>& ranges)
{
    for (const Range& r : ranges)
        if (workType >= r.first && workType <= r.last) return true;
    // An empty list ends here too and matches no id.
    return false;
}

// A predicate holds for the ids in its ranges, or, when `except` is set, for
// every id outside them (ids outside 0..64 and -1 included).
struct TraitRow {
    Wizard::SchemeTrait trait;
    // Turns the ranges into a list of exceptions. A new scheme id then has the trait until it is
    // listed, while with false it lacks the trait until it is listed.
    bool except;
    std::vector<Range> ranges;
};

using T = Wizard::SchemeTrait;
// Rows are found by trait, so their order is free, but a second row for a trait would never be
// reached. Some rows depend on each other and must be changed together: HaveTADS is the union of
// HaveTwoTADS and HaveFourTADS, and within 0 to 64 each id with HaveExpander has exactly one of
// the one, two and three expander traits. Scheme 32, for example, is left out of HaveOneExpander
// and listed in HaveTwoExpanders.
const TraitRow kTraits[] = {
    {T::HaveTADS, false, {{2, 9}, {16, 18}, {24, 26}, {29, 34}, {36, 41}, {43, 48}, {51, 53}, {56, 61}}},
    {T::HaveTwoTADS, false, {{2, 5}, {16, 18}, {24, 26}, {36, 41}, {43, 45}, {51, 53}, {56, 61}}},
    {T::HaveFourTADS, false, {{6, 9}, {29, 34}, {46, 48}}},
    {T::HaveScanBodies, false,
     {{2, 2}, {6, 6}, {16, 16}, {24, 24}, {29, 29}, {32, 32}, {36, 36}, {39, 39}, {43, 43}, {46, 46}, {51, 51},
      {56, 56}, {59, 59}}},
    {T::HaveScrewHeads, false,
     {{3, 3}, {7, 7}, {17, 17}, {25, 25}, {30, 30}, {33, 33}, {37, 37}, {40, 40}, {44, 44}, {47, 47}, {52, 52},
      {57, 57}, {60, 60}}},
    {T::HaveManualTADS, false,
     {{4, 4}, {8, 8}, {18, 18}, {26, 26}, {31, 31}, {34, 34}, {38, 38}, {41, 41}, {45, 45}, {48, 48}, {53, 53},
      {58, 58}, {61, 61}}},
    {T::HaveExpander, true, {{10, 10}, {14, 14}, {21, 23}, {29, 31}, {35, 35}, {42, 42}, {54, 54}, {64, 64}}},
    {T::HaveOneExpander, true, {{10, 10}, {14, 14}, {21, 23}, {29, 42}, {51, 55}, {64, 64}}},
    {T::HaveTwoExpanders, false, {{32, 34}, {36, 38}, {51, 53}, {55, 55}}},
    {T::HaveThreeExpanders, false, {{39, 41}}},
    {T::HaveTwoArms, false, {{13, 13}, {15, 15}, {19, 19}, {27, 28}, {63, 63}}},
    {T::HaveFourArms, false, {{6, 9}, {29, 31}, {46, 48}}},
    {T::HaveSixArms, false, {{32, 34}, {39, 41}}},
    {T::Retainer, false, {{10, 10}, {14, 14}}},
    {T::FrameWork, false, {{21, 22}, {29, 31}}},
    {T::FrameWorkWithTADS, false, {{29, 31}}},
    {T::Melvo, false, {{23, 23}}},
    {T::FaceMask, false, {{35, 35}}},
    {T::IndirectBonding, false, {{42, 42}}},
    {T::BracketTray, false, {{64, 64}}},
    {T::DigitalDistalizer, false, {{54, 54}}},
    {T::Parlo, false, {{32, 34}}},
    {T::DistoExpander, false, {{39, 41}}},
    {T::Distalizer, false, {{16, 18}, {24, 26}, {36, 38}, {51, 53}, {55, 61}}},
    {T::PlenkDistalizer, false, {{16, 18}, {24, 26}}},
    {T::MiniPlenkDistalizer, false, {{51, 53}, {55, 61}}},
    {T::LeftMiniPlenkDistalizer, false, {{56, 58}}},
    {T::RightMiniPlenkDistalizer, false, {{59, 61}}},
    {T::ToothBourne, false, {{20, 20}}},
    {T::Plenk, false, {{11, 12}}},
};

// No id here also appears in the lower arch list below. If one did, armKindOf would return
// ToothBorne, since it tests this list first.
const std::vector<Range> kToothBorneArms = {{11, 13}, {16, 18}, {20, 21}, {24, 27}, {29, 31},
                                                      {36, 41}, {50, 53}, {55, 63}};
// Not the same as the list of lower arch schemes: scheme 14 works on the lower arch but is missing
// here, so its arm kind is Reinforced. The arm kind can't be derived from the arch.
const std::vector<Range> kToothBorneLowerArchArms = {{15, 15}, {22, 22}, {28, 28}};

// Schemes whose working arch is the lower one, and those that ask the scene.
const std::vector<Range> kLowerArchSchemes = {{14, 15}, {22, 22}, {28, 28}};
// For these two ids the arch depends on which models are loaded. An id in neither this list nor
// the one above counts as upper arch.
const std::vector<Range> kArchFromSceneSchemes = {{42, 42}, {64, 64}};


}  // namespace

// ---- static lookups ----

bool Wizard::schemeHas(SchemeTrait trait, int workType)
{
    // The comparison with except flips the result for exception rows. For HaveExpander, scheme 10
    // is in the ranges, so true != true gives false; scheme 0 is not, so false != true gives true,
    // and -1 comes out true in the same way.
    for (const TraitRow& row : kTraits)
        if (row.trait == trait) return inRanges(workType, row.ranges) != row.except;
    // A trait without a row is false for all ids and nothing reports it, so a new enumerator in
    // SchemeTrait needs its row in kTraits.
    return false;
}

// Reinforced is the fallback, not a list of its own: scheme 11 gives ToothBorne, 15 gives
// ToothBorneLowerArch, and 0 gives Reinforced. An id outside the table, such as -1, also ends up
// as Reinforced.
Wizard::ArmKind Wizard::armKindOf(int workType)
{
    if (inRanges(workType, kToothBorneArms)) return ArmKind::ToothBorne;
    if (inRanges(workType, kToothBorneLowerArchArms)) return ArmKind::ToothBorneLowerArch;
    return ArmKind::Reinforced;
}

// Joins the common first step with the list named by the scheme's row, so the position in the
// result plus one is the button number. Scheme 19 uses S1 and gets seven entries, the third of
// them titled with the row's own position title.
QList<Wizard::StepEntry> Wizard::schemeSteps(int workType)
{
    const SchemeRow* row = schemeRow(workType);
    // Leaves before the common step is added, so an invalid id gives an empty list and not a list
    // with one step.
    if (!row) return {};
    QList<StepEntry> steps;
    // Command id 0 stands for this step and does not occur in kStepLists. It must be appended
    // before the loop to keep the button numbers right.
    steps.append({0, wizardText(kFirstStepTitle)});
    for (const StepDef& step : kStepLists[row->steps]) {
        // A list with a position step belongs to a scheme with a position title.
        const char* title = step.title ? step.title : row->positionTitle;
        // If neither the list nor the row has a title, the step is still appended, with an empty
        // text. Skipping it would move the later steps to other button numbers.
        steps.append({step.command, title ? wizardText(title) : QString()});
    }
    return steps;
}

// Empty for ids outside the table and also for the nameless schemes 5 and 9, so an empty name does
// not prove that the id is invalid. Names can contain line breaks.
QString Wizard::schemeDisplayName(int workType)
{
    const SchemeRow* row = schemeRow(workType);
    return row && row->name ? wizardText(row->name) : QString();
}

// Gives a resource path and not a picture; scheme 23, for example, gives
// ":/icons/Resources/Icons/melvo.png". Only an id outside the table gives an empty string.
QString Wizard::schemeIconResource(int workType)
{
    const SchemeRow* row = schemeRow(workType);
    return row ? QString::fromLatin1(kIconFolder) + QString::fromLatin1(row->icon) : QString();
}

// An empty result has two possible causes, an id outside the table or a scheme without a key part,
// such as 12. The result does not tell them apart.
QString Wizard::schemeKeyCode(int workType)
{
    const SchemeRow* row = schemeRow(workType);
    return row && row->key.code ? QString::fromLatin1(row->key.code) : QString();
}

QString Wizard::schemeKeyIconResource(int workType)
{
    const SchemeRow* row = schemeRow(workType);
    // Both tests are needed: the row may be missing, and an existing row may carry kNoKey, whose
    // icon is null. Without the second test the result would be the bare folder path, which
    // getCurrentKeyIcon would try to load.
    return row && row->key.icon ? QString::fromLatin1(kIconFolder) + QString::fromLatin1(row->key.icon) : QString();
}

QUrl Wizard::schemeProductLink(int workType)
{
    const SchemeRow* row = schemeRow(workType);
    // Takes two steps from id to path: scheme 62 has page 9, which has a case in productPath,
    // while scheme 10 has page 0 and gets null. The last line turns null into an empty QUrl, which
    // haveProductLink relies on.
    const char* path = row ? productPath(row->page) : nullptr;
    return path ? QUrl(QString::fromLatin1(kProductSite) + QString::fromLatin1(path)) : QUrl();
}

// The id alone decides for all schemes but 42 and 64, so the scene may be null for the others.
// Upper is the default, and lower has to be proved by a list or by the loaded models.
bool Wizard::lowerWorkingArchOf(int workType, const CustomOpenGLScene* scene)
{
    if (inRanges(workType, kLowerArchSchemes)) return true;
    if (inRanges(workType, kArchFromSceneSchemes)) {
        // Upper wins when both arches are loaded, and a missing scene counts as upper too. Lower
        // is therefore reported only when the lower arch is the only one of the two present.
        if (!scene || scene->getObjectByName(QStringLiteral("upperArch"))) return false;
        // The lower arch must really be there: in a scene with neither model the answer stays
        // upper.
        return scene->getObjectByName(QStringLiteral("lowerArch")) != nullptr;
    }
    return false;
}

const Wizard::StepCommandSpec* Wizard::stepCommandSpec(CommandID id) { return stepcommands::spec(id); }

// The factory receives its own table row besides the window, so it can read the row's data while
// it builds the command. Callers must be ready for null, which comes back for an id without a row
// and for a row without a factory.
Command* Wizard::createStepCommand(CommandID id, MainWindow* mainWindow)
{
    const StepCommandSpec* row = stepCommandSpec(id);
    return row && row->create ? row->create(mainWindow, *row) : nullptr;
}

// Makes the same test as createStepCommand but builds nothing, so the two conditions must stay
// alike. True means that there is a factory to call; it says nothing about what the factory
// returns.
bool Wizard::isStepCommandAvailable(CommandID id)
{
    const StepCommandSpec* row = stepCommandSpec(id);
    return row && row->create;
}

// ---- the current scheme ----

QString Wizard::getCurrentWorkflow() const { return schemeDisplayName(m_workType); }

// Reads the picture from the resource on each call and keeps no copy. Like any QPixmap it needs a
// running GUI application. The result is a null pixmap when there is no path, and also when the
// file can't be loaded.
QPixmap Wizard::getCurrentWorkflowIcon() const
{
    const QString resource = schemeIconResource(m_workType);
    return resource.isEmpty() ? QPixmap() : QPixmap(resource);
}

// Returns two results: the icon as the return value and the code through the reference. For a
// scheme without a key part both are empty.
QPixmap Wizard::getCurrentKeyIcon(QString& code) const
{
    // Assigned before the icon is looked up and without a condition, so a code left in the
    // caller's variable from an earlier scheme is overwritten even when the new one is empty.
    code = schemeKeyCode(m_workType);
    const QString resource = schemeKeyIconResource(m_workType);
    return resource.isEmpty() ? QPixmap() : QPixmap(resource);
}

// Builds the same link as getCurrentProductLink and tests it, so the two can't disagree for one
// scheme.
bool Wizard::haveProductLink() const { return !schemeProductLink(m_workType).isEmpty(); }
QUrl Wizard::getCurrentProductLink() const { return schemeProductLink(m_workType); }
QUrl Wizard::getCurrentKeylink() const { return QUrl(); }

// This and the following predicates look m_workType up again on each call and cache nothing, so
// they follow a change of scheme at once.
bool Wizard::schemeHaveTADS() const { return schemeHas(SchemeTrait::HaveTADS, m_workType); }
bool Wizard::schemeHaveTwoTADS() const { return schemeHas(SchemeTrait::HaveTwoTADS, m_workType); }
bool Wizard::schemeHaveFourTADS() const { return schemeHas(SchemeTrait::HaveFourTADS, m_workType); }
// At most one of the scan body, screw head and manual predicates holds for a scheme. Schemes 5 and
// 9 have TADs but none of the three, so code that chooses by them needs a case for that.
bool Wizard::haveScanBodies() const { return schemeHas(SchemeTrait::HaveScanBodies, m_workType); }
bool Wizard::haveScrewHeads() const { return schemeHas(SchemeTrait::HaveScrewHeads, m_workType); }
bool Wizard::haveManualTADS() const { return schemeHas(SchemeTrait::HaveManualTADS, m_workType); }
// This predicate and schemeHaveOneExpander are stored as exceptions, so they are true when
// m_workType is outside 0 to 64, where the other traits are all false. Check for a valid scheme
// first where that matters.
bool Wizard::schemeHaveExpander() const { return schemeHas(SchemeTrait::HaveExpander, m_workType); }
bool Wizard::schemeHaveOneExpander() const { return schemeHas(SchemeTrait::HaveOneExpander, m_workType); }
bool Wizard::schemeHaveTwoExpanders() const { return schemeHas(SchemeTrait::HaveTwoExpanders, m_workType); }
bool Wizard::schemeHaveThreeExpanders() const { return schemeHas(SchemeTrait::HaveThreeExpanders, m_workType); }
// The two, four and six arm predicates can all be false, as they are for scheme 10, so none of
// them can be concluded from the other two being false.
bool Wizard::haveTwoArms() const { return schemeHas(SchemeTrait::HaveTwoArms, m_workType); }
bool Wizard::haveFourArms() const { return schemeHas(SchemeTrait::HaveFourArms, m_workType); }
bool Wizard::haveSixArms() const { return schemeHas(SchemeTrait::HaveSixArms, m_workType); }
bool Wizard::isRetainer() const { return schemeHas(SchemeTrait::Retainer, m_workType); }
bool Wizard::isFrameWork() const { return schemeHas(SchemeTrait::FrameWork, m_workType); }
// Narrower than isFrameWork, which also holds for schemes 29 to 31. Code that tells the two apart
// must test this one first.
bool Wizard::isFrameWorkWithTADS() const { return schemeHas(SchemeTrait::FrameWorkWithTADS, m_workType); }
bool Wizard::isMelvo() const { return schemeHas(SchemeTrait::Melvo, m_workType); }
bool Wizard::isFaceMask() const { return schemeHas(SchemeTrait::FaceMask, m_workType); }
bool Wizard::isIndirectBonding() const { return schemeHas(SchemeTrait::IndirectBonding, m_workType); }
bool Wizard::isBracketTray() const { return schemeHas(SchemeTrait::BracketTray, m_workType); }
bool Wizard::isDigitalDistalizer() const { return schemeHas(SchemeTrait::DigitalDistalizer, m_workType); }
bool Wizard::isParlo() const { return schemeHas(SchemeTrait::Parlo, m_workType); }
// Schemes 39 to 41, which isDistalizer does not include; code meant for both groups has to ask
// both.
bool Wizard::isDistoExpander() const { return schemeHas(SchemeTrait::DistoExpander, m_workType); }
// Wider than the two predicates that follow taken together: schemes 36 to 38 are in this one but
// in neither of them.
bool Wizard::isDistalizer() const { return schemeHas(SchemeTrait::Distalizer, m_workType); }
bool Wizard::isPlenkDistalizer() const { return schemeHas(SchemeTrait::PlenkDistalizer, m_workType); }
// Includes the left group, 56 to 58, and the right group, 59 to 61. Schemes 51 to 53 and 55 belong
// to neither side, so a false answer for left does not mean right.
bool Wizard::isMiniPlenkDistalizer() const { return schemeHas(SchemeTrait::MiniPlenkDistalizer, m_workType); }
bool Wizard::isLeftMiniPlenkDistalizer() const { return schemeHas(SchemeTrait::LeftMiniPlenkDistalizer, m_workType); }
bool Wizard::isRightMiniPlenkDistalizer() const
{
    return schemeHas(SchemeTrait::RightMiniPlenkDistalizer, m_workType);
}
// Holds for scheme 20 alone and is independent of ArmKind::ToothBorne, which covers many more
// schemes. Use getArmKind for decisions about arms.
bool Wizard::isToothBourne() const { return schemeHas(SchemeTrait::ToothBourne, m_workType); }
// Only schemes 11 and 12; their distalizer relatives, 16 to 18 and 24 to 26, answer to
// isPlenkDistalizer instead.
bool Wizard::isPlenk() const { return schemeHas(SchemeTrait::Plenk, m_workType); }

Wizard::ArmKind Wizard::getArmKind() const { return armKindOf(m_workType); }

// For schemes 42 and 64 the answer can change while models are loaded or removed, because the
// scene is asked on each call. Do not keep the result across an import.
bool Wizard::isLowerWorkingArch() const { return lowerWorkingArchOf(m_workType, scene()); }
// Defined as the exact opposite, so one of the two always holds, even with no valid scheme, where
// the answer is upper.
bool Wizard::isUpperWorkingArch() const { return !isLowerWorkingArch(); }

// These are the object names that lowerWorkingArchOf searches for in the scene, so the spelling
// has to match there. The name does not promise that such an object is loaded.
QString Wizard::getWorkingArchName() const
{
    return isLowerWorkingArch() ? QStringLiteral("lowerArch") : QStringLiteral("upperArch");
}

// Works by comparing the string from getWorkingArchName, so the literal here must be changed along
// with the one there. Otherwise the comparison would fail each time and the result would be
// "lowerArch" for both arches.
QString Wizard::getOppositeArchName() const
{
    return getWorkingArchName() == QLatin1String("lowerArch") ? QStringLiteral("upperArch")
                                                              : QStringLiteral("lowerArch");
}

// The same for all schemes: the face model does not depend on the working arch.
QString Wizard::getFaceModelName() const { return QStringLiteral("face"); }

// Gives the name of the model to work on with undercuts taken into account. Scheme 15 gives
// "lower_undercut", or "lowerArch" when undercuts are disabled in the process preferences.
QString Wizard::getWorkingUndercutFreeName() const
{
    const bool lower = isLowerWorkingArch();
    // With undercuts disabled the arch model itself takes the place of the undercut model, so
    // callers can use the returned name without testing the preference themselves.
    if (m_processPrefs.DisabledUndercuts) return lower ? QStringLiteral("lowerArch") : QStringLiteral("upperArch");
    return lower ? QStringLiteral("lower_undercut") : QStringLiteral("upper_undercut");
}

// The limit comes from the user preferences and is chosen by arm kind, not by scheme, so schemes
// of one kind share it: 11 and 20 both read the TB value. The preferences object must exist before
// this is called.
float Wizard::getMaxArmDiameter() const
{
    const Preferences* p = OS_application::preferences();
    switch (getArmKind()) {
    case ArmKind::ToothBorne: return p->getArmsMaxDiameterTB();
    case ArmKind::ToothBorneLowerArch: return p->getArmsMaxDiameterTBLow();
    // Leaves the switch for the return at the end, which gives the function a value on all paths.
    // With no default label, compilers can warn when a new arm kind is not handled here.
    case ArmKind::Reinforced: break;
    }
    return p->getArmsMaxDiameterRF();
}

// Must select by the same arm kinds as getMaxArmDiameter, or the minimum and the maximum would
// come from different groups of preferences. A new arm kind needs a case in both.
float Wizard::getMinArmDiameter() const
{
    const Preferences* p = OS_application::preferences();
    switch (getArmKind()) {
    case ArmKind::ToothBorne: return p->getArmsMinDiameterTB();
    case ArmKind::ToothBorneLowerArch: return p->getArmsMinDiameterTBLow();
    case ArmKind::Reinforced: break;
    }
    return p->getArmsMinDiameterRF(false);
}
