// The project's design parameters: record defaults, filling from the user's
// defaults (plain and factory), the -1 rule for loaded projects, storing the
// project values as defaults (exactly the listed keys), clamping the arm radii
// to changed limits, the accessors that route by scheme, and the short-arm test.
#include <QCoreApplication>
#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "command.h"
#include "os_application.h"
#include "preferences.h"
#include "wizard.h"

namespace {

using meshkernel::point;

// One project field, the user's default it falls back to (settings key and
// getter), and whether storing the project values writes it.
struct Field {
    const char* name;
    // A pointer to member lets one loop read or write the same field in any record, as in
    // r.*f.field.
    float ProcessPrefs::*field;
    // The key is relative to the "Preferences" group, the form in which storeSnapshot() returns
    // its keys.
    const char* key;
    // A plain function pointer is enough because the lambdas in the table capture nothing. Some
    // getters need an argument, as getTArmsWidth(bool) does, which a pointer to member function
    // could not carry.
    float (*pref)(const Preferences&);
    // False for the six tube sizes: they are filled from the user's defaults but not written back
    // to them.
    bool stored;
};

// The table is built on the first call and then shared. Ring type, ring thickness, the analog hole
// compensation and the two flags are not in it, because they follow other rules; the tests check
// them by hand. A new length that falls back to a user default needs a row here, or the loops
// below pass over it.
const std::vector<Field>& fields()
{
    static const std::vector<Field> f = {
        {"BandExternalOffset", &ProcessPrefs::BandExternalOffset, "BandExternalOffset",
         [](const Preferences& p) { return p.getBandExternalOffset(); }, true},
        {"BandInternalOffset", &ProcessPrefs::BandInternalOffset, "BandInternalOffset",
         [](const Preferences& p) { return p.getBandInternalOffset(); }, true},
        {"ExtensionExternalOffset", &ProcessPrefs::ExtensionExternalOffset, "ExtensionExternalOffset",
         [](const Preferences& p) { return p.getExtensionExternalOffset(); }, true},
        {"ExtensionInternalOffset", &ProcessPrefs::ExtensionInternalOffset, "ExtensionInternalOffset",
         [](const Preferences& p) { return p.getExtensionInternalOffset(); }, true},
        {"ArmsRadius", &ProcessPrefs::ArmsRadius, "ArmsRadius",
         [](const Preferences& p) { return p.getArmsRadiusRF(); }, true},
        {"TArmsWidth2", &ProcessPrefs::TArmsWidth2, "TArmsWidth2",
         [](const Preferences& p) { return p.getTArmsWidth(false); }, true},
        {"TArmsWidth4", &ProcessPrefs::TArmsWidth4, "TArmsWidth4",
         [](const Preferences& p) { return p.getTArmsWidth(true); }, true},
        {"ArmMaxPathRadius", &ProcessPrefs::ArmMaxPathRadius, "ArmMaxPathRadius",
         [](const Preferences& p) { return p.getArmMaxPathRadius(); }, true},
        {"ArmDistanceFromRef", &ProcessPrefs::ArmDistanceFromRef, "ArmDistanceFromRef",
         [](const Preferences& p) { return p.getArmDistanceFromRef(); }, true},
        {"ArmPlenkDistanceFromRef", &ProcessPrefs::ArmPlenkDistanceFromRef, "ArmPlenkDistanceFromRef",
         [](const Preferences& p) { return p.getArmPlenkDistanceFromRef(); }, true},
        {"BarRadius", &ProcessPrefs::BarRadius, "BarRadius", [](const Preferences& p) { return p.getBarRadius(); },
         true},
        {"TADBarRadius", &ProcessPrefs::TADBarRadius, "TADBarRadius",
         [](const Preferences& p) { return p.getTADBarRadius(); }, true},
        {"RetainerExternalOffset", &ProcessPrefs::RetainerExternalOffset, "RetainerExternalOffset",
         [](const Preferences& p) { return p.getRetainerExternalOffset(); }, true},
        {"RetainerInternalOffset", &ProcessPrefs::RetainerInternalOffset, "RetainerInternalOffset",
         [](const Preferences& p) { return p.getRetainerInternalOffset(); }, true},
        {"RetainerSupportRadius", &ProcessPrefs::RetainerSupportRadius, "RetainerSupportRadius",
         [](const Preferences& p) { return p.getRetainerSupportRadius(); }, true},
        {"ArmsTBLowerArchRadius", &ProcessPrefs::ArmsTBLowerArchRadius, "ArmsTBLowerArchRadius",
         [](const Preferences& p) { return p.getArmsRadiusTBLow(); }, true},
        {"ArmsTBRadius", &ProcessPrefs::ArmsTBRadius, "ArmsTBRadius",
         [](const Preferences& p) { return p.getArmsRadiusTB(); }, true},
        {"FaceOffset", &ProcessPrefs::FaceOffset, "FaceOffset", [](const Preferences& p) { return p.getFaceOffset(); },
         true},
        {"FaceFrontalThickness", &ProcessPrefs::FaceFrontalThickness, "FaceFrontalThickness",
         [](const Preferences& p) { return p.getFaceFrontalThickness(); }, true},
        {"FaceChinThickness", &ProcessPrefs::FaceChinThickness, "FaceChinThickness",
         [](const Preferences& p) { return p.getFaceChinThickness(); }, true},
        {"TRingExternalRadius", &ProcessPrefs::TRingExternalRadius, "TRingExternalRadius",
         [](const Preferences& p) { return p.getRingExternalRadius(); }, true},
        {"TubeLenght", &ProcessPrefs::TubeLenght, "TubeLenght", [](const Preferences& p) { return p.getTubeLenght(); },
         false},
        {"TubeWidth", &ProcessPrefs::TubeWidth, "TubeWidth", [](const Preferences& p) { return p.getTubeWidth(); },
         false},
        {"TubeFilletRadius", &ProcessPrefs::TubeFilletRadius, "TubeFilletRadius",
         [](const Preferences& p) { return p.getTubeFilletRadius(); }, false},
        {"TubeHeight", &ProcessPrefs::TubeHeight, "TubeHeight", [](const Preferences& p) { return p.getTubeHeight(); },
         false},
        {"TubeHoleWidth", &ProcessPrefs::TubeHoleWidth, "TubeHoleWidth",
         [](const Preferences& p) { return p.getTubeHoleWidth(); }, false},
        {"TubeHoleHeight", &ProcessPrefs::TubeHoleHeight, "TubeHoleHeight",
         [](const Preferences& p) { return p.getTubeHoleHeight(); }, false},
    };
    return f;
}

// Every saved key of the user's store with its stored text.
std::map<QString, QString> storeSnapshot()
{
    // The domain is preferred and the name stands in when it is empty. The snapshot is of use only
    // as long as this choice names the store that the preferences write to.
    QString organisation = QCoreApplication::organizationDomain();
    if (organisation.isEmpty()) organisation = QCoreApplication::organizationName();
    QSettings store(organisation, QCoreApplication::applicationName());
    // Inside the group allKeys() returns names without the "Preferences/" prefix, so they can be
    // compared with Field::key.
    store.beginGroup("Preferences");
    std::map<QString, QString> out;
    // Values are compared as text, whatever type they were stored with.
    for (const QString& key : store.allKeys()) out[key] = store.value(key).toString();
    return out;
}

// A command that counts the hand-over of changed preferences.
class RecordingCommand : public Command {
public:
    // The base class gets null pointers and neutral values, which is enough here because the tests
    // use nothing but the counting override.
    RecordingCommand() : Command(nullptr, nullptr, false, ENTITY_ANY, 0, nullptr) {}
    void updatePreferenceChanges() override { ++updates; }
    int updates = 0;
};

// The preferences object is shared by the whole process, so it is reset before and after each
// test; otherwise values set by one test would reach the next. The wizard is not built in SetUp()
// because its constructor copies the user's defaults: a test decides through the order of
// setDistinctDefaults() and makeWizard() whether the new project sees the changed defaults or the
// factory ones.
class WizardParams : public ::testing::Test {
protected:
    void SetUp() override
    {
        prefs = OS_application::preferences();
        prefs->resetWizardPreferencesGroup(-1);
    }
    void TearDown() override
    {
        // This is the reset of the unique_ptr, which destroys the wizard; wizard->reset() is the
        // wizard's own method. The wizard goes first, so none is alive while the shared
        // preferences change.
        wizard.reset();
        prefs->resetWizardPreferencesGroup(-1);
    }
    void makeWizard(int scheme = -1)
    {
        // A second call destroys the previous wizard, so a reference obtained from processPrefs()
        // must be fetched again after each makeWizard().
        wizard = std::make_unique<Wizard>(nullptr, nullptr);
        // With the default of -1 no scheme is set and the wizard stays as constructed.
        if (scheme >= 0) wizard->setWizardSchemeSilently(scheme);
    }
    // Distinct user defaults: 1.01, 1.02, ... in field order (tube sizes included).
    void setDistinctDefaults()
    {
        // The value is raised before each use, so the band's external offset gets 1.02 and the
        // last one, the tube hole height, 1.28. As no two defaults are equal, a field filled from
        // the wrong default is noticed.
        float v = 1.01f;
        prefs->setBandExternalOffset(v += 0.01f);
        prefs->setBandInternalOffset(v += 0.01f);
        prefs->setExtensionExternalOffset(v += 0.01f);
        prefs->setExtensionInternalOffset(v += 0.01f);
        prefs->setArmsRadiusRF(v += 0.01f);
        // The flag picks the width: false belongs to TArmsWidth2 and true to TArmsWidth4.
        prefs->setTArmsWidth(false, v += 0.01f);
        prefs->setTArmsWidth(true, v += 0.01f);
        prefs->setArmMaxPathRadius(v += 0.01f);
        prefs->setArmDistanceFromRef(v += 0.01f);
        prefs->setArmPlenkDistanceFromRef(v += 0.01f);
        prefs->setBarRadius(v += 0.01f);
        prefs->setTADBarRadius(v += 0.01f);
        prefs->setRetainerExternalOffset(v += 0.01f);
        prefs->setRetainerInternalOffset(v += 0.01f);
        prefs->setRetainerSupportRadius(v += 0.01f);
        prefs->setArmsRadiusTBLow(v += 0.01f);
        prefs->setArmsRadiusTB(v += 0.01f);
        prefs->setFaceOffset(v += 0.01f);
        prefs->setFaceFrontalThickness(v += 0.01f);
        prefs->setFaceChinThickness(v += 0.01f);
        prefs->setRingExternalRadius(v += 0.01f);
        prefs->setTubeLenght(v += 0.01f);
        prefs->setTubeWidth(v += 0.01f);
        prefs->setTubeFilletRadius(v += 0.01f);
        prefs->setTubeHeight(v += 0.01f);
        prefs->setTubeHoleWidth(v += 0.01f);
        prefs->setTubeHoleHeight(v += 0.01f);
        // Kept apart from the sequence: the project must not take this value, and storing must not
        // overwrite it.
        prefs->setAnalogHoleCompensation(0.77f);
    }
    void expectFieldsEqualDefaults(const ProcessPrefs& r)
    {
        // The comparison is with the defaults as they are at the time of the call. EXPECT_FLOAT_EQ
        // allows a few units in the last place, so tiny rounding differences do not matter.
        for (const Field& f : fields()) EXPECT_FLOAT_EQ(r.*f.field, f.pref(*prefs)) << f.name;
    }

    Preferences* prefs = nullptr;
    std::unique_ptr<Wizard> wizard;
};

TEST_F(WizardParams, RecordDefaults)
{
    const ProcessPrefs r;
    // The ring's external radius is left out because it starts with a real value, 2.15, and not
    // with the -1 that marks a field as unset.
    for (const Field& f : fields())
        if (f.field != &ProcessPrefs::TRingExternalRadius) {
            EXPECT_EQ(r.*f.field, -1.0f) << f.name;
        }
    EXPECT_EQ(r.AnalogHoleCompensation, -1.0f);
    EXPECT_FLOAT_EQ(r.TRingExternalRadius, 2.15f);
    EXPECT_FLOAT_EQ(r.TRingThickness, 1.0f);
    EXPECT_EQ(r.TRingType, 1);
    EXPECT_FALSE(r.DisabledSecurityChecks);
    EXPECT_FALSE(r.DisabledUndercuts);
    // A valid meta type lets the record be carried in a QVariant.
    EXPECT_TRUE(QMetaType::fromType<ProcessPrefs>().isValid());
}

// A new wizard carries the user's defaults; a reset copies them again, sets the
// ring type and thickness and leaves the flags and the unfilled value alone.
TEST_F(WizardParams, ResetFillsFromTheDefaults)
{
    // The defaults must be set before the wizard is built, since its constructor copies them.
    setDistinctDefaults();
    makeWizard();
    ProcessPrefs r = wizard->getLocalProcessPrefs();
    expectFieldsEqualDefaults(r);
    EXPECT_EQ(r.TRingType, 1);
    EXPECT_FLOAT_EQ(r.TRingThickness, 1.0f);
    EXPECT_EQ(r.AnalogHoleCompensation, -1.0f);  // never filled from the defaults

    ProcessPrefs& own = wizard->processPrefs();
    // 9.0 lies far from the defaults of 1.02 to 1.28, so a field that the reset forgets is
    // noticed.
    for (const Field& f : fields()) own.*f.field = 9.0f;
    own.TRingType = 2;
    own.TRingThickness = 1.7f;
    own.AnalogHoleCompensation = 3.0f;
    own.DisabledSecurityChecks = true;
    own.DisabledUndercuts = true;
    wizard->resetPrefs(false);
    // The record is fetched again because r is a copy taken before the reset.
    r = wizard->getLocalProcessPrefs();
    expectFieldsEqualDefaults(r);
    EXPECT_EQ(r.TRingType, 1);
    EXPECT_FLOAT_EQ(r.TRingThickness, 1.0f);
    EXPECT_FLOAT_EQ(r.AnalogHoleCompensation, 3.0f);
    EXPECT_TRUE(r.DisabledSecurityChecks);
    EXPECT_TRUE(r.DisabledUndercuts);
}

// With the factory flag the defaults themselves go back to factory values first
// (and are saved), then the project takes them.
TEST_F(WizardParams, FactoryResetRestoresTheDefaultsFirst)
{
    makeWizard();
    // Here the defaults change after the wizard was built, so the project still holds the earlier
    // ones. The reset has to undo the change in the defaults as well as fill the project.
    setDistinctDefaults();
    wizard->resetPrefs(true);
    // The factory values are written out as numbers for all 27 fields of the table. Comparing only
    // with the getters would also pass if the defaults had not gone back to factory values.
    const struct {
        float ProcessPrefs::*field;
        float factory;
    } factory[] = {
        {&ProcessPrefs::BandExternalOffset, 0.8f}, {&ProcessPrefs::BandInternalOffset, 0.03f},
        {&ProcessPrefs::ExtensionExternalOffset, 0.8f}, {&ProcessPrefs::ExtensionInternalOffset, 0.03f},
        {&ProcessPrefs::ArmsRadius, 0.8f}, {&ProcessPrefs::ArmsTBRadius, 0.75f},
        {&ProcessPrefs::ArmsTBLowerArchRadius, 0.65f}, {&ProcessPrefs::ArmDistanceFromRef, 0.6f},
        {&ProcessPrefs::ArmPlenkDistanceFromRef, 1.0f}, {&ProcessPrefs::ArmMaxPathRadius, 3.0f},
        {&ProcessPrefs::TArmsWidth2, 2.5f}, {&ProcessPrefs::TArmsWidth4, 3.0f}, {&ProcessPrefs::BarRadius, 0.6f},
        {&ProcessPrefs::TADBarRadius, 0.45f}, {&ProcessPrefs::RetainerExternalOffset, 0.6f},
        {&ProcessPrefs::RetainerInternalOffset, 0.02f}, {&ProcessPrefs::RetainerSupportRadius, 0.6f},
        {&ProcessPrefs::FaceOffset, 0.5f}, {&ProcessPrefs::FaceFrontalThickness, 4.5f},
        {&ProcessPrefs::FaceChinThickness, 4.5f}, {&ProcessPrefs::TRingExternalRadius, 2.15f},
        {&ProcessPrefs::TubeLenght, 3.65f}, {&ProcessPrefs::TubeWidth, 2.0f}, {&ProcessPrefs::TubeHeight, 2.35f},
        {&ProcessPrefs::TubeFilletRadius, 0.3f}, {&ProcessPrefs::TubeHoleWidth, 0.8f},
        {&ProcessPrefs::TubeHoleHeight, 0.8f},
    };
    const ProcessPrefs r = wizard->getLocalProcessPrefs();
    for (const auto& f : factory) EXPECT_FLOAT_EQ(r.*f.field, f.factory);
    expectFieldsEqualDefaults(r);
    // A missing key would give empty text, which converts to 0, so this also shows that the key
    // exists in the store.
    EXPECT_EQ(storeSnapshot()["BandExternalOffset"].toFloat(), 0.8f);  // saved
}

// A loaded record is taken when its BandExternalOffset is above 0; then every
// field that holds -1 takes the user's default, and a ring thickness of -1
// becomes 1.0. The ring type, the flags and the unfilled value are not touched.
TEST_F(WizardParams, LoadedRecordAndTheMinusOneRule)
{
    setDistinctDefaults();
    struct Case {
        const char* what;
        float bandExternalOffset;
        bool taken;
    };
    // The rows lie above, on and below the limit; 0 itself is not enough for the record to be
    // taken.
    const Case cases[] = {{"positive offset", 0.7f, true}, {"zero offset", 0.0f, false}, {"unset offset", -1.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeWizard();
        // The project before loading: its own values, two of them unset.
        ProcessPrefs& own = wizard->processPrefs();
        // The project holds 5.0, the loaded record 6.0 and the defaults lie between 1.02 and 1.28,
        // so each result tells where it came from.
        for (const Field& f : fields()) own.*f.field = 5.0f;
        // Unset values in the project itself show that the -1 rule also runs when the loaded
        // record is refused.
        own.BarRadius = -1.0f;
        own.TRingThickness = -1.0f;
        own.TRingType = 0;
        own.AnalogHoleCompensation = -1.0f;

        // The loaded record: its own values, some unset, and both flags.
        ProcessPrefs loaded;
        for (const Field& f : fields()) loaded.*f.field = 6.0f;
        loaded.BandExternalOffset = c.bandExternalOffset;
        // The project has 5.0 in these two fields, but a record that is taken replaces them with
        // -1 first. They must therefore end at the user's default and not at the old 5.0.
        loaded.TubeWidth = -1.0f;
        loaded.ArmsTBRadius = -1.0f;
        loaded.TRingType = 2;
        loaded.TRingThickness = 1.4f;
        loaded.DisabledSecurityChecks = true;
        loaded.DisabledUndercuts = true;

        wizard->onChangeLocalPrefs(loaded);
        const ProcessPrefs r = wizard->getLocalProcessPrefs();
        if (c.taken) {
            EXPECT_FLOAT_EQ(r.BandExternalOffset, 0.7f);
            EXPECT_FLOAT_EQ(r.TubeWidth, prefs->getTubeWidth());
            EXPECT_FLOAT_EQ(r.ArmsTBRadius, prefs->getArmsRadiusTB());
            // The project's own -1 is overwritten by the record's 6.0 before the rule looks at it,
            // so no default is used.
            EXPECT_FLOAT_EQ(r.BarRadius, 6.0f);
            EXPECT_FLOAT_EQ(r.TRingThickness, 1.4f);
            EXPECT_EQ(r.TRingType, 2);
            EXPECT_TRUE(r.DisabledSecurityChecks);
            EXPECT_TRUE(r.DisabledUndercuts);
        } else {
            // The refused record leaves no trace: the 5.0 values and the cleared flags are still
            // the project's. Only the project's own two unset values, bar radius and ring
            // thickness, have been filled.
            EXPECT_FLOAT_EQ(r.BandExternalOffset, 5.0f);
            EXPECT_FLOAT_EQ(r.TubeWidth, 5.0f);
            EXPECT_FLOAT_EQ(r.BarRadius, prefs->getBarRadius());
            EXPECT_FLOAT_EQ(r.TRingThickness, 1.0f);
            EXPECT_EQ(r.TRingType, 0);
            EXPECT_FALSE(r.DisabledSecurityChecks);
            EXPECT_FALSE(r.DisabledUndercuts);
        }
        // Stays unset on both paths, although the user's default for it is 0.77.
        EXPECT_EQ(r.AnalogHoleCompensation, -1.0f);
    }
}

// A record with nothing set but its first value: every field of the table
// takes its default, the ring radius keeps the record's own default.
TEST_F(WizardParams, LoadedRecordWithOnlyTheFirstValue)
{
    setDistinctDefaults();
    makeWizard();
    ProcessPrefs loaded;
    // 0.9 is above 0, so the record is taken although nearly everything else in it is -1.
    loaded.BandExternalOffset = 0.9f;
    loaded.TRingThickness = -1.0f;
    wizard->onChangeLocalPrefs(loaded);
    const ProcessPrefs r = wizard->getLocalProcessPrefs();
    for (const Field& f : fields()) {
        if (f.field == &ProcessPrefs::BandExternalOffset) {
            EXPECT_FLOAT_EQ(r.*f.field, 0.9f);
        } else if (f.field == &ProcessPrefs::TRingExternalRadius) {
            // The radius starts at 2.15, not at -1, so the rule does not see it as unset and the
            // user's default of 1.22 is not used.
            EXPECT_FLOAT_EQ(r.*f.field, 2.15f);
        } else {
            EXPECT_FLOAT_EQ(r.*f.field, f.pref(*prefs)) << f.name;
        }
    }
    EXPECT_FLOAT_EQ(r.TRingThickness, 1.0f);
}

// Values that are no number (a damaged project file) are not kept as lengths:
// they take the user's default like -1.
TEST_F(WizardParams, LoadedRecordWithDamagedValues)
{
    setDistinctDefaults();
    makeWizard();
    // NaN compares unequal to everything and infinity is not -1 either, so a plain comparison with
    // -1 would let both through as lengths.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    ProcessPrefs loaded;
    // 0.5 makes the first value valid, so the record is taken, and it lies outside the defaults,
    // so replaced fields can be told from kept ones.
    for (const Field& f : fields()) loaded.*f.field = 0.5f;
    loaded.ArmsRadius = nan;
    loaded.TubeHeight = inf;
    loaded.FaceOffset = -inf;
    loaded.TRingThickness = nan;
    wizard->onChangeLocalPrefs(loaded);
    const ProcessPrefs r = wizard->getLocalProcessPrefs();
    EXPECT_FLOAT_EQ(r.ArmsRadius, prefs->getArmsRadiusRF());
    EXPECT_FLOAT_EQ(r.TubeHeight, prefs->getTubeHeight());
    EXPECT_FLOAT_EQ(r.FaceOffset, prefs->getFaceOffset());
    // The ring thickness falls back to the fixed 1.0, not to a user default.
    EXPECT_FLOAT_EQ(r.TRingThickness, 1.0f);
    EXPECT_FLOAT_EQ(r.BarRadius, 0.5f);

    // A record whose first value is no number is not taken at all.
    ProcessPrefs unusable = loaded;
    // NaN > 0 is false, so this record fails the same test as one with 0 or -1. The new bar radius
    // of 0.25 would show if it were taken; 0.5 remains from the load before.
    unusable.BandExternalOffset = nan;
    unusable.BarRadius = 0.25f;
    wizard->onChangeLocalPrefs(unusable);
    EXPECT_FLOAT_EQ(wizard->getLocalProcessPrefs().BarRadius, 0.5f);
}

// Storing writes the twenty-one listed defaults and no other key of the store.
TEST_F(WizardParams, StoreWritesExactlyTheListedKeys)
{
    setDistinctDefaults();
    makeWizard();
    ProcessPrefs& own = wizard->processPrefs();
    float v = 2.51f;
    // The project gets 2.52 to 2.78, one value for each of the 27 fields. None equals a default
    // between 1.02 and 1.28, so each key that is written must change its text.
    for (const Field& f : fields()) own.*f.field = (v += 0.01f);
    // These three have no place among the stored keys, so a write of any of them would show up as
    // an extra changed key.
    own.TRingThickness = 1.9f;
    own.TRingType = 0;
    own.AnalogHoleCompensation = 0.11f;

    // Taken directly before the store, so that the difference between the two snapshots comes from
    // storePrefs() alone.
    const std::map<QString, QString> before = storeSnapshot();
    wizard->storePrefs();
    const std::map<QString, QString> after = storeSnapshot();

    QStringList changed;
    for (const auto& [key, value] : after) {
        auto it = before.find(key);
        // A key counts as changed if it is new or if its text differs.
        if (it == before.end() || it->second != value) changed << key;
    }
    QStringList listed;
    for (const Field& f : fields())
        if (f.stored) listed << f.key;
    // Both lists are sorted because the table is in field order and the snapshot in key order.
    changed.sort();
    listed.sort();
    EXPECT_EQ(changed, listed);
    // The fixed number catches a stored flag that is switched by mistake in the table, which the
    // comparison of the lists could not tell from a change in the wizard.
    EXPECT_EQ(listed.size(), 21);

    for (const Field& f : fields()) {
        if (f.stored) {
            // Both sides are checked: the value the preferences return now and the text saved in
            // the store.
            EXPECT_FLOAT_EQ(f.pref(*prefs), own.*f.field) << f.name;
            EXPECT_FLOAT_EQ(after.at(f.key).toFloat(), own.*f.field) << f.name;
        } else {
            // A tube size must still differ from the project's value, since it was not handed
            // over.
            EXPECT_NE(f.pref(*prefs), own.*f.field) << f.name;
        }
    }
    // Still the user's value; the project's 0.11 was not written.
    EXPECT_FLOAT_EQ(prefs->getAnalogHoleCompensation(), 0.77f);
}

// The three arm radii are clamped to half the preferences' limits, lower bound
// first; the current step's command then adapts.
TEST_F(WizardParams, ArmRadiiFollowChangedLimits)
{
    struct Case {
        // Limits are diameters while radius and expected are radii. Limits of 1.5 and 1.7
        // therefore allow 0.75 to 0.85.
        float minDiameter, maxDiameter, radius, expected;
    };
    // In the crossed row the bounds are 0.9 and 0.7: the lower one first lifts 0.8 to 0.9, then
    // the upper one cuts it to 0.7. In the opposite order the result would be 0.9.
    const Case cases[] = {
        {1.5f, 1.7f, 0.5f, 0.75f},   // below the range
        {1.5f, 1.7f, 1.0f, 0.85f},   // above the range
        {1.5f, 1.7f, 0.8f, 0.8f},    // inside
        {1.5f, 1.7f, 0.75f, 0.75f},  // on the bound
        {1.8f, 1.4f, 0.8f, 0.7f},    // crossed limits: the upper one wins
    };
    struct Kind {
        const char* name;
        // Each kind pairs its radius field with the setters of its own limits, so one loop can run
        // the same cases on all three.
        float ProcessPrefs::*field;
        void (Preferences::*setMin)(float);
        void (Preferences::*setMax)(float);
    };
    const Kind kinds[] = {
        {"reinforced", &ProcessPrefs::ArmsRadius, &Preferences::setArmsMinDiameterRF,
         &Preferences::setArmsMaxDiameterRF},
        {"tooth-borne", &ProcessPrefs::ArmsTBRadius, &Preferences::setArmsMinDiameterTB,
         &Preferences::setArmsMaxDiameterTB},
        {"lower arch", &ProcessPrefs::ArmsTBLowerArchRadius, &Preferences::setArmsMinDiameterTBLow,
         &Preferences::setArmsMaxDiameterTBLow},
    };
    makeWizard();
    // Only the command of the current step is told about changed preferences, so the step must be
    // 0 before a command installed there can count.
    wizard->reset();  // step 0 is current
    // The test keeps the pointer only to read the counter and does not delete it.
    auto* command = new RecordingCommand;
    wizard->installStepCommand(0, command);
    int calls = 0;
    for (const Kind& k : kinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(k.name) + " radius " + std::to_string(c.radius));
            // Brings the limits of all kinds back to factory values, so those set for the previous
            // kind do not clamp a radius that is expected to stay.
            prefs->resetWizardPreferencesGroup(-1);
            (prefs->*k.setMin)(c.minDiameter);
            (prefs->*k.setMax)(c.maxDiameter);
            ProcessPrefs& own = wizard->processPrefs();
            // 0.78 lies within every kind's factory limits.
            own.ArmsRadius = own.ArmsTBRadius = own.ArmsTBLowerArchRadius = 0.78f;
            // Must come after the common 0.78, which would otherwise overwrite the case's value.
            own.*k.field = c.radius;
            // A marker outside the three arm radii; the clamping must leave it as it is.
            own.BarRadius = 0.123f;
            ProcessPrefs expected = own;
            expected.*k.field = c.expected;
            wizard->updateAfterPreferenceChanges();
            const ProcessPrefs after = wizard->getLocalProcessPrefs();
            EXPECT_FLOAT_EQ(after.*k.field, c.expected);
            // The clamped field was already compared with a tolerance. Taking over its actual
            // value keeps rounding there from failing the comparison of the whole record, which is
            // about the other fields.
            expected.*k.field = after.*k.field;
            EXPECT_TRUE(after == expected) << "another field changed";
            // The command is told once per update, also in the cases where the radius is already
            // within its limits and does not change.
            EXPECT_EQ(command->updates, ++calls);
        }
    }
}

// The factory limits clamp the other radii too (TB 0.7..0.85, Low 0.6..0.8).
TEST_F(WizardParams, ClampUsesEachKindsOwnLimits)
{
    makeWizard();
    ProcessPrefs& own = wizard->processPrefs();
    // The reinforced radius rises to its own lower limit, 0.75, while the same 0.1 in the
    // tooth-borne field stops at 0.7. The reference shows the results directly, without fetching
    // the record again.
    own.ArmsRadius = 0.1f;
    own.ArmsTBRadius = 0.1f;
    own.ArmsTBLowerArchRadius = 5.0f;
    wizard->updateAfterPreferenceChanges();  // no step command: nothing else happens
    EXPECT_FLOAT_EQ(own.ArmsRadius, 0.75f);
    EXPECT_FLOAT_EQ(own.ArmsTBRadius, 0.7f);
    EXPECT_FLOAT_EQ(own.ArmsTBLowerArchRadius, 0.8f);
}

// The accessors route by scheme.
TEST_F(WizardParams, AccessorsRouteByScheme)
{
    // Retainer scheme: band and extension offsets are the retainer ones; the
    // extension setters do nothing; the bar is the retainer support.
    makeWizard(10);
    ProcessPrefs& r = wizard->processPrefs();
    // The values all differ, so a getter that reads the extension field instead of the retainer
    // one is noticed: 0.9 against 0.61.
    r.RetainerExternalOffset = 0.61f;
    r.RetainerInternalOffset = 0.021f;
    r.ExtensionExternalOffset = 0.9f;
    r.RetainerSupportRadius = 0.66f;
    wizard->setExtensionExternalOffset(1.2f);
    wizard->setExtensionInternalOffset(1.3f);
    // The field itself is read here, because the getter returns the retainer offset for this
    // scheme and would not show whether the setter had written.
    EXPECT_FLOAT_EQ(r.ExtensionExternalOffset, 0.9f);
    EXPECT_FLOAT_EQ(wizard->getExtensionExternalOffset(), 0.61f);
    EXPECT_FLOAT_EQ(wizard->getExtensionInternalOffset(), 0.021f);
    EXPECT_FLOAT_EQ(wizard->getBandExternalOffset(), 0.61f);
    EXPECT_FLOAT_EQ(wizard->getBarRadius(), 0.66f);
    wizard->setBandExternalOffset(0.5f);
    wizard->setBarDiameter(1.4f);
    wizard->setBandInternalOffset(0.05f);
    EXPECT_FLOAT_EQ(r.RetainerExternalOffset, 0.5f);
    // The setter takes a diameter and stores half of it: 1.4 becomes a support radius of 0.7.
    EXPECT_FLOAT_EQ(r.RetainerSupportRadius, 0.7f);
    EXPECT_FLOAT_EQ(r.RetainerInternalOffset, 0.05f);
    EXPECT_FLOAT_EQ(wizard->getBarDiameter(), 1.4f);

    // Other schemes: the band fields; the internal offsets never below 0.004.
    makeWizard(0);
    // Fetched anew because the retainer wizard, and with it the record behind r, is gone.
    ProcessPrefs& b = wizard->processPrefs();
    // A value that is too small and one that is unset both read as 0.004.
    for (float stored : {0.001f, -1.0f}) {
        b.BandInternalOffset = stored;
        b.ExtensionInternalOffset = stored;
        EXPECT_FLOAT_EQ(wizard->getBandInternalOffset(), 0.004f);
        EXPECT_FLOAT_EQ(wizard->getExtensionInternalOffset(), 0.004f);
    }
    b.BandInternalOffset = 0.03f;
    // A value above the floor comes back unchanged.
    EXPECT_FLOAT_EQ(wizard->getBandInternalOffset(), 0.03f);
    wizard->setExtensionExternalOffset(1.2f);
    // Unlike in the retainer scheme, the extension setter takes effect here.
    EXPECT_FLOAT_EQ(wizard->getExtensionExternalOffset(), 1.2f);
    b.BarRadius = 0.55f;
    // Diameters are twice the stored radius: 0.55 reads as 1.1, and setting 0.8 below stores 0.4.
    EXPECT_FLOAT_EQ(wizard->getBarDiameter(), 1.1f);
    wizard->setTADBarDiameter(0.8f);
    EXPECT_FLOAT_EQ(b.TADBarRadius, 0.4f);
    EXPECT_FLOAT_EQ(wizard->getTADBarDiameter(), 0.8f);

    // Arm radius by arm kind.
    const struct {
        // Schemes 13 and 15 have their own arm kinds. Scheme 0 and a wizard without a scheme both
        // use the reinforced radius.
        int scheme;
        float ProcessPrefs::*field;
    } arms[] = {{13, &ProcessPrefs::ArmsTBRadius}, {15, &ProcessPrefs::ArmsTBLowerArchRadius},
                {0, &ProcessPrefs::ArmsRadius}, {-1, &ProcessPrefs::ArmsRadius}};
    for (const auto& a : arms) {
        SCOPED_TRACE("scheme " + std::to_string(a.scheme));
        makeWizard(a.scheme);
        ProcessPrefs& p = wizard->processPrefs();
        p.ArmsRadius = p.ArmsTBRadius = p.ArmsTBLowerArchRadius = 0.5f;
        wizard->setArmsDiameter(1.6f);
        EXPECT_FLOAT_EQ(p.*a.field, 0.8f);
        // All three start at 0.5 and one becomes 0.8, so the sum is 0.8 + 0.5 + 0.5 = 1.8. If two
        // had changed it would be 2.1.
        EXPECT_FLOAT_EQ(p.ArmsRadius + p.ArmsTBRadius + p.ArmsTBLowerArchRadius, 1.8f);  // only one changed
        EXPECT_FLOAT_EQ(wizard->getArmsRadius(), 0.8f);
        EXPECT_FLOAT_EQ(wizard->getArmsDiameter(), 1.6f);
    }

    // Distance from the reference: the Plenk value for 11 and 12.
    for (int scheme : {11, 12, 13}) {
        makeWizard(scheme);
        ProcessPrefs& p = wizard->processPrefs();
        p.ArmDistanceFromRef = 0.6f;
        p.ArmPlenkDistanceFromRef = 1.0f;
        EXPECT_FLOAT_EQ(wizard->getArmDistanceFromRef(), scheme == 13 ? 0.6f : 1.0f) << scheme;
        wizard->setArmDistanceFromRef(2.0f);
        // The setter must route like the getter, or a value that was just set would not be read
        // back.
        EXPECT_FLOAT_EQ(scheme == 13 ? p.ArmDistanceFromRef : p.ArmPlenkDistanceFromRef, 2.0f) << scheme;
    }

    // TAD arm width: the four-TAD value for the four-TAD schemes.
    for (int scheme : {6, 2, 32}) {
        makeWizard(scheme);
        ProcessPrefs& p = wizard->processPrefs();
        p.TArmsWidth2 = 2.5f;
        p.TArmsWidth4 = 3.0f;
        EXPECT_FLOAT_EQ(wizard->getTadsArmsWidth(), scheme == 2 ? 2.5f : 3.0f) << scheme;
    }

    // Tube hole shape; ring values.
    makeWizard(0);
    ProcessPrefs& t = wizard->processPrefs();
    wizard->setTubeHoleWidth(0.0f);
    wizard->setTubeHoleHeight(0.0f);
    // A hole of size zero counts as no hole, yet it still answers as circular, so the shape means
    // something only when isTubeHoled() is true.
    EXPECT_FALSE(wizard->isTubeHoled());
    EXPECT_TRUE(wizard->isTubeHoleCircular());
    wizard->setTubeHoleWidth(0.8f);
    wizard->setTubeHoleHeight(0.5f);
    EXPECT_TRUE(wizard->isTubeHoled());
    // With 0.8 by 0.5 the two sizes differ, so the hole is not circular.
    EXPECT_FALSE(wizard->isTubeHoleCircular());
    t.TRingExternalRadius = 2.4f;
    t.TRingThickness = 1.2f;
    EXPECT_FLOAT_EQ(wizard->getRingExternalRadius(), 2.4f);
    EXPECT_FLOAT_EQ(wizard->getRingThickness(), 1.2f);
}

TEST(WizardShortArm, Cases)
{
    // The origin z has two uses: it is the first end of the arm, and as d1 or d2 it is the zero
    // vector that stands for a direction not given.
    const point z(0, 0, 0), up(0, 0, 1);
    struct Case {
        const char* what;
        point p2, d1, d2, n2;
        // The radius also sets the distance limit, 2 * 2.15 = 4.3.
        float r;
        bool shortArm;
    };
    // In the first row the ends move towards each other by 1.96 each, from 0 and 10 to 1.96 and
    // 8.04, which leaves 6.08. In the second, 5 - 2 * 1.96 = 1.08. The two given rows start 3.8
    // apart and shift each end by 0.3: outwards gives 4.4, inwards 3.2. The facing row shows that
    // a distance below 4.3 does not make an arm short by itself. The last row needs the fixed
    // direction because a zero vector has none.
    const Case cases[] = {
        // Directions from the other end: offsets r - 0.19 = 1.96 on both sides.
        {"far apart", point(10, 0, 0), z, z, up, 2.15f, false},  // |Q2 - Q1| = 6.08
        {"close", point(5, 0, 0), z, z, up, 2.15f, true},        // 1.08 < 4.3 and 1.08 < 2.1
        // Given directions pointing away: offsets 0.3, w = 4.4 > 4.3.
        {"given, away", point(3.8f, 0, 0), point(-1, 0, 0), point(1, 0, 0), up, 2.15f, false},
        // Given directions pointing towards each other: w = 3.2 < 4.3 but both
        // projections 3.2 >= 2.1.
        {"given, facing", point(3.8f, 0, 0), point(1, 0, 0), point(-1, 0, 0), up, 2.15f, false},
        // Only the height differs: the flattened direction is zero, so (1, 0, 0).
        {"along the axis", point(0, 0, 3), z, z, up, 2.15f, true},
    };
    for (const Case& c : cases) {
        // The first end stays at the origin with its normal along z; each end is passed as point,
        // normal and direction, so the case's p2, n2 and d2 are not in the order of the struct.
        EXPECT_EQ(Wizard::is_TAD_arm_short(z, up, c.d1, c.p2, c.n2, c.d2, c.r), c.shortArm) << c.what;
    }
}

}  // namespace
