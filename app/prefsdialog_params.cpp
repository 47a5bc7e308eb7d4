// The construction-parameter section of the preferences dialog: which field shows
// which preference (and whether as a diameter of a stored radius), the value
// each reset button puts back, the arm-diameter limits, and the exchange file.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalBlocker>
#include <cmath>
#include <vector>

#include "preferences.h"
#include "prefsdialog.h"
#include "ui_prefsdialog.h"

namespace {

using PrefsUi = Ui_PrefsDialog;

// A length field. `scale` 2 shows the diameter of a stored radius. `factory` is
// what the row's reset button shows; `reread` says whether the factory reset reads
// the field again from the preferences (true) or sets `factory` directly.
struct LengthRow {
    // A pointer to a member of the form class, not to a widget: one table serves every dialog, and
    // ui->*row.field picks the widget of the dialog at hand.
    QDoubleSpinBox* PrefsUi::*field;
    QToolButton* PrefsUi::*reset;  // null: the row has no reset button
    const char* key;          // null: not in the exchange file
    float (*get)(const Preferences&);
    void (*set)(Preferences&, float);
    // The field shows the stored value times scale, and the shown value divided by scale is
    // stored: a bar radius of 0.6 appears as 1.2 and goes back as 1.2 / 2 = 0.6. It is a divisor,
    // so it must not be 0.
    double scale;
    // In shown units, so already doubled where scale is 2: the ArmsTBRadius row has 1.5 for a
    // radius of 0.75.
    double factory;
    bool reread;
};

// Expands to two initialisers separated by a comma, filling get and set of a row in that order.
// The lambdas capture nothing, which is what lets them convert to plain function pointers.
#define LENGTH(getter, setter) \
    [](const Preferences& p) { return p.getter(); }, [](Preferences& p, float v) { p.setter(v); }

// The table is built on the first call and shared afterwards. A new length parameter needs one row
// here to be connected, filled, stored, reset and exported. The key texts are the names used
// inside exchange files, so they must be kept letter for letter, "TubeLenght" and
// "AdditionaArmsRadius" included, or files written earlier would no longer match.
const std::vector<LengthRow>& lengthRows()
{
    static const std::vector<LengthRow> rows = {
        {&PrefsUi::dsbExtOffset_prefs, &PrefsUi::tbExtOffset_prefs, "BandExternalOffset",
         LENGTH(getBandExternalOffset, setBandExternalOffset), 1, 0.8, true},
        {&PrefsUi::dsbIntOffset_prefs, &PrefsUi::tbIntOffset_prefs, "BandInternalOffset",
         LENGTH(getBandInternalOffset, setBandInternalOffset), 1, 0.03, true},
        {&PrefsUi::dsbExtOffsetExt_prefs, &PrefsUi::tbExtOffsetExt_prefs, "ExtensionExternalOffset",
         LENGTH(getExtensionExternalOffset, setExtensionExternalOffset), 1, 0.8, true},
        {&PrefsUi::dsbIntOffsetExt_prefs, &PrefsUi::tbIntOffsetExt_prefs, "ExtensionInternalOffset",
         LENGTH(getExtensionInternalOffset, setExtensionInternalOffset), 1, 0.03, true},
        {&PrefsUi::dsbSupportsDiameter_prefs, &PrefsUi::tbSupportsDiameter_prefs, "BarRadius", LENGTH(getBarRadius, setBarRadius),
         2, 1.2, true},
        {&PrefsUi::dsbSupportsTADSDiameter_prefs, &PrefsUi::tbSupportsTADSDiameter_prefs, "TADBarRadius",
         LENGTH(getTADBarRadius, setTADBarRadius), 2, 0.9, true},
        {&PrefsUi::dsbFaceOffset_prefs, &PrefsUi::tbFaceOffset_prefs, "FaceOffset", LENGTH(getFaceOffset, setFaceOffset), 1, 0.5,
         true},
        {&PrefsUi::dsbFrontThickness_prefs, &PrefsUi::tbFrontThickness_prefs, "FaceFrontalThickness",
         LENGTH(getFaceFrontalThickness, setFaceFrontalThickness), 1, 4.5, true},
        {&PrefsUi::dsbChinThickness_prefs, &PrefsUi::tbChinThickness_prefs, "FaceChinThickness",
         LENGTH(getFaceChinThickness, setFaceChinThickness), 1, 4.5, true},
        {&PrefsUi::dsbRetainerExtOffset_prefs, &PrefsUi::tbRetainerExtOffset_prefs, "RetainerExternalOffset",
         LENGTH(getRetainerExternalOffset, setRetainerExternalOffset), 1, 0.6, true},
        {&PrefsUi::dsbRetainerIntOffset_prefs, &PrefsUi::tbRetainerIntOffset_prefs, "RetainerInternalOffset",
         LENGTH(getRetainerInternalOffset, setRetainerInternalOffset), 1, 0.02, true},
        {&PrefsUi::dsbRetainerSupportsDiameter_prefs, &PrefsUi::tbRetainerSupportsDiameter_prefs, "RetainerSupportRadius",
         LENGTH(getRetainerSupportRadius, setRetainerSupportRadius), 2, 1.2, true},
        {&PrefsUi::dsbTessellation_prefs, nullptr, nullptr, LENGTH(getTessellation, setTessellation), 1, 0.2, true},
        {&PrefsUi::dsbArmsTBDiameter_prefs, &PrefsUi::tbArmsTBDiameter_prefs, "ArmsTBRadius", LENGTH(getArmsRadiusTB, setArmsRadiusTB),
         2, 1.5, true},
        {&PrefsUi::dsbArmsRFDiameter_prefs, &PrefsUi::tbArmsRFDiameter_prefs, "ArmsRadius", LENGTH(getArmsRadiusRF, setArmsRadiusRF),
         2, 1.6, true},
        {&PrefsUi::dsbArmsTBLowDiameter_prefs, &PrefsUi::tbArmsTBLowDiameter_prefs, "ArmsTBLowerArchRadius",
         LENGTH(getArmsRadiusTBLow, setArmsRadiusTBLow), 2, 1.3, true},
        {&PrefsUi::dsbTArms2Width_prefs, &PrefsUi::tbTArms2Width_prefs, "TArmsWidth2",
         [](const Preferences& p) { return p.getTArmsWidth(false); },
         [](Preferences& p, float v) { p.setTArmsWidth(false, v); }, 1, 2.5, true},
        {&PrefsUi::dsbTArms4Width_prefs, &PrefsUi::tbTArms4Width_prefs, "TArmsWidth4",
         [](const Preferences& p) { return p.getTArmsWidth(true); },
         [](Preferences& p, float v) { p.setTArmsWidth(true, v); }, 1, 3.0, true},
        {&PrefsUi::dsbMinDistance_prefs, &PrefsUi::tbMinDistance_prefs, "ArmDistanceFromRef",
         LENGTH(getArmDistanceFromRef, setArmDistanceFromRef), 1, 0.6, true},
        {&PrefsUi::dsbPlenkMinDistance_prefs, &PrefsUi::tbPlenkMinDistance_prefs, "ArmPlenkDistanceFromRef",
         LENGTH(getArmPlenkDistanceFromRef, setArmPlenkDistanceFromRef), 1, 1.0, true},
        {&PrefsUi::dsbAdditionalArmsDiameter_prefs, &PrefsUi::tbAdditionalArmsDiameter_prefs, "AdditionaArmsRadius",
         LENGTH(getAdditionalArmRadius, setAdditionalArmRadius), 2, 1.0, true},
        {&PrefsUi::dsbTadsExtDiameter_prefs, &PrefsUi::tbTadsExtDiameter_prefs, "TRingExternalRadius",
         LENGTH(getRingExternalRadius, setRingExternalRadius), 2, 4.3, true},
        {&PrefsUi::dsbTubeLenght, &PrefsUi::tbTubeLenght_prefs, "TubeLenght", LENGTH(getTubeLenght, setTubeLenght), 1, 3.65, true},
        {&PrefsUi::dsbTubeWidth, &PrefsUi::tbTubeWidth_prefs, "TubeWidth", LENGTH(getTubeWidth, setTubeWidth), 1, 2.0, true},
        {&PrefsUi::dsbTubeHeight, &PrefsUi::tbTubeHeight_prefs, "TubeHeight", LENGTH(getTubeHeight, setTubeHeight), 1, 2.35, true},
        {&PrefsUi::dsbTubeFilletRadius, &PrefsUi::tbTubeFilletRadius_prefs, "TubeFilletRadius",
         LENGTH(getTubeFilletRadius, setTubeFilletRadius), 1, 0.3, true},
        {&PrefsUi::dsbTubeHoleWidth, &PrefsUi::tbTubeHoleWidth_prefs, "TubeHoleWidth", LENGTH(getTubeHoleWidth, setTubeHoleWidth),
         1, 0.8, true},
        {&PrefsUi::dsbTubeHoleHeight, &PrefsUi::tbTubeHoleHeight_prefs, "TubeHoleHeight",
         LENGTH(getTubeHoleHeight, setTubeHoleHeight), 1, 0.8, true},
        {&PrefsUi::dsbTransfBiteHoleOffset_prefs, &PrefsUi::tbTransfBiteHoleOffset_prefs, "TransferBiteHolesOffset",
         LENGTH(getTransferBiteHoleOffset, setTransferBiteHoleOffset), 1, 0.03, false},
        {&PrefsUi::dsbDDGap_prefs, &PrefsUi::tbDDGap_prefs, "DDConnectionGap",
         LENGTH(getDigitalDistalizerConnectionGap, setDigitalDistalizerConnectionGap), 1, 0.1, false},
    };
    return rows;
}
#undef LENGTH

// A whole-number field, shown exactly as stored. There is no key, so these settings are not
// written to the exchange file.
struct PercentRow {
    QSpinBox* PrefsUi::*field;
    QToolButton* PrefsUi::*reset;
    int (*get)(const Preferences&);
    void (*set)(Preferences&, int);
    int factory;
};

// The factory numbers 50, 10, 25 and 50 repeat the initial values of the matching Preferences
// members. Both reset paths take them from here, so a changed default has to be changed in both
// places.
const std::vector<PercentRow>& percentRows()
{
    static const std::vector<PercentRow> rows = {
        {&PrefsUi::sbPreviewArchesOpacity, &PrefsUi::tbPreviewArchesOpacity,
         [](const Preferences& p) { return p.getPreviewArchesOpacity(); },
         [](Preferences& p, int v) { p.setPreviewArchesOpacity(v); }, 50},
        {&PrefsUi::sbManualSelectionDefault, &PrefsUi::tbManualSelectionDefault,
         [](const Preferences& p) { return p.getSelectionRadiusDefault(); },
         [](Preferences& p, int v) { p.setSelectionRadiusDefault(v); }, 10},
        {&PrefsUi::sbManualSelectionPref1, &PrefsUi::tbManualSelectionPref1,
         [](const Preferences& p) { return p.getSelectionRadiusPref1(); },
         [](Preferences& p, int v) { p.setSelectionRadiusPref1(v); }, 25},
        {&PrefsUi::sbManualSelectionPref2, &PrefsUi::tbManualSelectionPref2,
         [](const Preferences& p) { return p.getSelectionRadiusPref2(); },
         [](Preferences& p, int v) { p.setSelectionRadiusPref2(v); }, 50},
    };
    return rows;
}

// A check box parameter. There is no factory column because both reset paths set the box to
// checked; a parameter that is off by default would need one.
struct CheckRow {
    QCheckBox* PrefsUi::*field;
    QToolButton* PrefsUi::*reset;
    const char* key;
    bool (*get)(const Preferences&);
    void (*set)(Preferences&, bool);
};

const std::vector<CheckRow>& checkRows()
{
    static const std::vector<CheckRow> rows = {
        {&PrefsUi::cbAddModelTag, &PrefsUi::tbAddModelTag, "ModelTag", [](const Preferences& p) { return p.addModelTag(); },
         [](Preferences& p, bool v) { p.setModelTagUsed(v); }},
        {&PrefsUi::cbConformRPEsArms, &PrefsUi::tbConformRPEsArms, "ConformRPEsArms",
         [](const Preferences& p) { return p.conformRPEsArms(); },
         [](Preferences& p, bool v) { p.setConformRPEsArms(v); }},
    };
    return rows;
}

// A diameter range: two editors (stored as shown) that bound one arm field.
struct RangeRow {
    QDoubleSpinBox* PrefsUi::*min;
    QDoubleSpinBox* PrefsUi::*max;
    QToolButton* PrefsUi::*reset;
    // The arm field bounded by the two editors; it also has its own row in lengthRows. All three
    // show diameters, so they compare directly: a stored radius of 0.75 shows as 1.5, inside a
    // range of 1.4 to 1.7.
    QDoubleSpinBox* PrefsUi::*limits;
    const char* minKey;
    const char* maxKey;
    float (*getMin)(const Preferences&);
    void (*setMin)(Preferences&, float);
    float (*getMax)(const Preferences&);
    void (*setMax)(Preferences&, float);
    double factoryMin;
    double factoryMax;
};

// The getter of the ArmsMinDiameter row passes false to get the stored minimum; true would return
// the fixed 1.5 and hide what the user had set.
const std::vector<RangeRow>& rangeRows()
{
    static const std::vector<RangeRow> rows = {
        {&PrefsUi::dsbArmsTBDiameterMin_prefs, &PrefsUi::dsbArmsTBDiameterMax_prefs, &PrefsUi::tbArmsDiameterRange_prefs,
         &PrefsUi::dsbArmsTBDiameter_prefs, "ArmsMinTBDiameter", "ArmsMaxTBDiameter",
         [](const Preferences& p) { return p.getArmsMinDiameterTB(); },
         [](Preferences& p, float v) { p.setArmsMinDiameterTB(v); },
         [](const Preferences& p) { return p.getArmsMaxDiameterTB(); },
         [](Preferences& p, float v) { p.setArmsMaxDiameterTB(v); }, 1.4, 1.7},
        {&PrefsUi::dsbArmsRFDiameterMin_prefs, &PrefsUi::dsbArmsRFDiameterMax_prefs, &PrefsUi::tbArmsReinforcedDiameterRange_prefs,
         &PrefsUi::dsbArmsRFDiameter_prefs, "ArmsMinDiameter", "ArmsMaxDiameter",
         [](const Preferences& p) { return p.getArmsMinDiameterRF(false); },
         [](Preferences& p, float v) { p.setArmsMinDiameterRF(v); },
         [](const Preferences& p) { return p.getArmsMaxDiameterRF(); },
         [](Preferences& p, float v) { p.setArmsMaxDiameterRF(v); }, 1.5, 1.7},
        {&PrefsUi::dsbArmsTBLowDiameterMin_prefs, &PrefsUi::dsbArmsTBLowDiameterMax_prefs, &PrefsUi::tbLowerArmsDiameterRange_prefs,
         &PrefsUi::dsbArmsTBLowDiameter_prefs, "ArmsMinLowDiameter", "ArmsMaxLowDiameter",
         [](const Preferences& p) { return p.getArmsMinDiameterTBLow(); },
         [](Preferences& p, float v) { p.setArmsMinDiameterTBLow(v); },
         [](const Preferences& p) { return p.getArmsMaxDiameterTBLow(); },
         [](Preferences& p, float v) { p.setArmsMaxDiameterTBLow(v); }, 1.2, 1.6},
    };
    return rows;
}

// Full ranges of the arm fields and of the range editors, as the form builds them.
constexpr double kArmMin = 0.80, kArmMax = 3.00;
// The editors' span lies inside the arm fields' span of 0.80 to 3.00, so whatever range is chosen,
// an arm field can take it.
constexpr double kRangeMin = 1.00, kRangeMax = 3.00;

// Shown values are rounded to two decimals.
bool differs(double shown, double value) { return std::abs(shown - value) > 0.005; }

}  // namespace

// ---------------------------------------------------------------- connections

void PrefsDialog::connectParameters()
{
    // valueChanged fires for setValue as well as for typing, so code that refreshes a field
    // without counting as an edit must block its signals.
    for (const LengthRow& row : lengthRows())
        connect(ui->*row.field, &QDoubleSpinBox::valueChanged, this, &PrefsDialog::on_changeDouble);
    for (const RangeRow& row : rangeRows()) {
        connect(ui->*row.min, &QDoubleSpinBox::valueChanged, this, &PrefsDialog::on_changeDouble);
        connect(ui->*row.max, &QDoubleSpinBox::valueChanged, this, &PrefsDialog::on_changeDouble);
    }
    for (const PercentRow& row : percentRows())
        connect(ui->*row.field, &QSpinBox::valueChanged, this, &PrefsDialog::on_changeInt);
    for (const CheckRow& row : checkRows())
        connect(ui->*row.field, &QCheckBox::toggled, this, &PrefsDialog::on_changeToggle);
    // The range editors get a second slot besides on_changeDouble. Slots run in the order they
    // were connected, so an edit first marks the dialog changed and then moves the limits.
    for (const RangeRow& row : rangeRows()) {
        connect(ui->*row.min, &QDoubleSpinBox::valueChanged, this, &PrefsDialog::on_changeArmsLimits);
        connect(ui->*row.max, &QDoubleSpinBox::valueChanged, this, &PrefsDialog::on_changeArmsLimits);
    }
    connect(ui->cbCustomArmsDiametersRanges, &QCheckBox::toggled, this, &PrefsDialog::onArmRanges);

    // The tessellation row has no reset button, and applying its null member pointer to ui would
    // be undefined, hence the test. All reset buttons share one slot, which finds its row from the
    // sender.
    for (const LengthRow& row : lengthRows())
        if (row.reset) connect(ui->*row.reset, &QToolButton::clicked, this, &PrefsDialog::on_restParameter);
    for (const PercentRow& row : percentRows())
        connect(ui->*row.reset, &QToolButton::clicked, this, &PrefsDialog::on_restParameter);
    for (const CheckRow& row : checkRows())
        connect(ui->*row.reset, &QToolButton::clicked, this, &PrefsDialog::on_restParameter);
    for (const RangeRow& row : rangeRows())
        connect(ui->*row.reset, &QToolButton::clicked, this, &PrefsDialog::on_restParameter);
}

// ---------------------------------------------------------------- filling and storing

void PrefsDialog::openArmLimits()
{
    for (const RangeRow& row : rangeRows()) {
        // Changing a range can clamp the current value and emit valueChanged; unblocked, that
        // would mark the dialog changed and narrow the limits again halfway through the loop.
        const QSignalBlocker b1(ui->*row.limits), b2(ui->*row.min), b3(ui->*row.max);
        (ui->*row.limits)->setRange(kArmMin, kArmMax);
        (ui->*row.min)->setRange(kRangeMin, kRangeMax);
        (ui->*row.max)->setRange(kRangeMin, kRangeMax);
    }
}

// Expects the fields and the editors to hold their new values already, since the limits are taken
// from what the editors show. With 1.4 and 1.7 the arm field is limited to 1.4 to 1.7, the minimum
// editor to 1.00 to 1.7 and the maximum editor to 1.4 to 3.00, so the two cannot cross while the
// user edits.
void PrefsDialog::applyArmLimits()
{
    for (const RangeRow& row : rangeRows()) {
        // An arm value outside its range is clamped silently: a stored radius of 0.95 shows as 1.9
        // and becomes 1.7 under a maximum of 1.7. The dialog is not marked changed, and the
        // preferences keep 0.95 until the fields are stored.
        const QSignalBlocker blocker(ui->*row.limits);
        (ui->*row.limits)->setRange((ui->*row.min)->value(), (ui->*row.max)->value());
    }
    for (const RangeRow& row : rangeRows()) {
        const QSignalBlocker b1(ui->*row.min), b2(ui->*row.max);
        (ui->*row.min)->setMaximum((ui->*row.max)->value());
        (ui->*row.max)->setMinimum((ui->*row.min)->value());
    }
}

void PrefsDialog::fillParameters()
{
    // Limits left from earlier values would clamp what is written now.
    openArmLimits();
    // The spin box rounds the widened float to its own decimals, so 0.03f, which is slightly off
    // as a double, still shows as 0.03.
    for (const LengthRow& row : lengthRows()) {
        const QSignalBlocker blocker(ui->*row.field);
        (ui->*row.field)->setValue(double(row.get(*prefs)) * row.scale);
    }
    for (const PercentRow& row : percentRows()) {
        const QSignalBlocker blocker(ui->*row.field);
        (ui->*row.field)->setValue(row.get(*prefs));
    }
    for (const CheckRow& row : checkRows()) {
        const QSignalBlocker blocker(ui->*row.field);
        (ui->*row.field)->setChecked(row.get(*prefs));
    }
    // The editors are filled after the arm fields, while all limits are still wide open; the
    // limits are narrowed only at the end, when both sides are known.
    for (const RangeRow& row : rangeRows()) {
        const QSignalBlocker b1(ui->*row.min), b2(ui->*row.max);
        (ui->*row.min)->setValue(row.getMin(*prefs));
        (ui->*row.max)->setValue(row.getMax(*prefs));
    }
    // Only the visibility depends on this flag. The tessellation field is filled, and later
    // stored, whether or not the user can see it.
    const bool tessellation = prefs->showTesselation();
    ui->l6_prefs->setVisible(tessellation);
    ui->dsbTessellation_prefs->setVisible(tessellation);
    applyArmLimits();
}

// Works on every row, edited or not, and takes the values from the fields, so they must have been
// filled first. The setters save as they go, so the store is rewritten many times during one call.
void PrefsDialog::storeParameters()
{
    // Undoes the scale before storing: a shown diameter of 4.3 becomes the ring radius 2.15.
    for (const LengthRow& row : lengthRows()) row.set(*prefs, float((ui->*row.field)->value() / row.scale));
    for (const PercentRow& row : percentRows()) row.set(*prefs, (ui->*row.field)->value());
    for (const CheckRow& row : checkRows()) row.set(*prefs, (ui->*row.field)->isChecked());
    for (const RangeRow& row : rangeRows()) {
        row.setMin(*prefs, float((ui->*row.min)->value()));
        row.setMax(*prefs, float((ui->*row.max)->value()));
    }
}

// Relies on the caller having reset the preferences first, because most rows are read back from
// there. Signals stay blocked throughout, so the caller has to mark the dialog changed itself.
void PrefsDialog::resetParametersToFactory()
{
    openArmLimits();
    for (const LengthRow& row : lengthRows()) {
        // Rows with reread false get their table value in the field only; the preferences receive
        // it when the dialog is stored.
        const QSignalBlocker blocker(ui->*row.field);
        (ui->*row.field)->setValue(row.reread ? double(row.get(*prefs)) * row.scale : row.factory);
    }
    // The ranges are read back from the preferences too; factoryMin and factoryMax serve only the
    // reset button of the row.
    for (const RangeRow& row : rangeRows()) {
        const QSignalBlocker b1(ui->*row.min), b2(ui->*row.max);
        (ui->*row.min)->setValue(row.getMin(*prefs));
        (ui->*row.max)->setValue(row.getMax(*prefs));
    }
    // These values come from the table, not from the preferences, so they count only as field
    // contents until OK stores them.
    for (const PercentRow& row : percentRows()) {
        const QSignalBlocker blocker(ui->*row.field);
        (ui->*row.field)->setValue(row.factory);
    }
    for (const CheckRow& row : checkRows()) {
        const QSignalBlocker blocker(ui->*row.field);
        (ui->*row.field)->setChecked(true);
    }
    applyArmLimits();
}

// ---------------------------------------------------------------- section slots

void PrefsDialog::onArmRanges(bool)
{
    // Only shows or hides the editors. Hidden ranges still limit the arm fields and are still
    // stored and exported.
    ui->frArmsDiameterRanges->setVisible(ui->cbCustomArmsDiametersRanges->isChecked());
}

// Runs for all three ranges whichever editor changed; for the untouched ones the same limits are
// set again, which has no effect.
void PrefsDialog::on_changeArmsLimits(double)
{
    // Signals are deliberately live here, unlike in applyArmLimits: lowering a maximum to 1.45
    // while the arm field shows 1.5 pulls the field to 1.45, and its valueChanged marks the dialog
    // changed.
    for (const RangeRow& row : rangeRows())
        (ui->*row.limits)->setRange((ui->*row.min)->value(), (ui->*row.max)->value());
    // As long as the minimum does not exceed the maximum, these calls move limits without altering
    // either value, so the slot does not trigger itself.
    for (const RangeRow& row : rangeRows()) {
        (ui->*row.min)->setMaximum((ui->*row.max)->value());
        (ui->*row.max)->setMinimum((ui->*row.min)->value());
    }
}

void PrefsDialog::on_restParameter()
{
    // The button is recognised by address, so the slot works only when a signal calls it; in a
    // direct call sender() is null and no row matches.
    const QObject* button = sender();
    for (const LengthRow& row : lengthRows()) {
        if (!row.reset || ui->*row.reset != button) continue;
        // The comparison allows half of the second decimal, so a float that merely fails to equal
        // 0.8 exactly is not an edit. An arm field still obeys its range: with a range of 1.6 to
        // 1.7, a reset to 1.5 stops at 1.6.
        if (differs((ui->*row.field)->value(), row.factory)) changed = true;
        (ui->*row.field)->setValue(row.factory);
        return;
    }
    for (const PercentRow& row : percentRows()) {
        if (ui->*row.reset != button) continue;
        if ((ui->*row.field)->value() != row.factory) changed = true;
        (ui->*row.field)->setValue(row.factory);
        return;
    }
    for (const CheckRow& row : checkRows()) {
        if (ui->*row.reset != button) continue;
        // The factory state is checked, so only a cleared box counts as a change.
        if (!(ui->*row.field)->isChecked()) changed = true;
        (ui->*row.field)->setChecked(true);
        return;
    }
    for (const RangeRow& row : rangeRows()) {
        if (ui->*row.reset != button) continue;
        QDoubleSpinBox* min = ui->*row.min;
        QDoubleSpinBox* max = ui->*row.max;
        if (differs(min->value(), row.factoryMin) || differs(max->value(), row.factoryMax)) changed = true;
        // Each editor limits its partner: the one that would be clamped by the
        // other's current value goes second, so both reach their factory values.
        if (row.factoryMin > max->value()) {
            // Example with factory values 1.4 and 1.7 and editors at 1.00 and 1.20: the minimum
            // could not pass 1.20 yet. Raising the maximum to 1.7 runs on_changeArmsLimits at
            // once, which lifts that limit, and 1.4 is then accepted. Blocking signals here would
            // break this.
            max->setValue(row.factoryMax);
            min->setValue(row.factoryMin);
        } else {
            // With the editors at 2.0 and 2.5 the maximum could not go below 2.0, so the minimum
            // drops to 1.4 first; that lowers the partner's limit and lets 1.7 through.
            min->setValue(row.factoryMin);
            max->setValue(row.factoryMax);
        }
        return;
    }
}

// ---------------------------------------------------------------- exchange file

QStringList PrefsDialog::exchangeKeys()
{
    QStringList keys;
    // The row without a key, the tessellation step, is left out, so a file holding nothing else is
    // not taken for a parameter file.
    for (const LengthRow& row : lengthRows())
        if (row.key) keys << QLatin1String(row.key);
    for (const CheckRow& row : checkRows()) keys << QLatin1String(row.key);
    for (const RangeRow& row : rangeRows()) keys << QLatin1String(row.minKey) << QLatin1String(row.maxKey);
    // Three keys that no row carries. The export writes the first two straight from the
    // preferences; the third is recognised in a file but not written.
    keys << QStringLiteral("ArmMaxPathRadius") << QStringLiteral("AnalogHoleCompensation")
         << QStringLiteral("tas_arm_editing");
    return keys;
}

bool PrefsDialog::exportFields(const QString& path) const
{
    // Opening an existing file keeps the keys already in it: the export replaces its own keys and
    // leaves other entries in place.
    QSettings file(path, QSettings::IniFormat);
    // The group name has to match the "Preferences/" prefix that importProblem looks for, or an
    // exported file would be refused on import.
    file.beginGroup(QStringLiteral("Preferences"));
    // Divided by scale like a stored value, so the file holds radii under radius keys and never
    // the diameters on screen. Edits not yet confirmed with OK are included.
    for (const LengthRow& row : lengthRows())
        if (row.key) file.setValue(QLatin1String(row.key), float((ui->*row.field)->value() / row.scale));
    // Saved with the parameters, not shown by the dialog.
    file.setValue(QStringLiteral("ArmMaxPathRadius"), prefs->getArmMaxPathRadius());
    file.setValue(QStringLiteral("AnalogHoleCompensation"), prefs->getAnalogHoleCompensation());
    for (const CheckRow& row : checkRows()) file.setValue(QLatin1String(row.key), (ui->*row.field)->isChecked());
    for (const RangeRow& row : rangeRows()) {
        file.setValue(QLatin1String(row.minKey), float((ui->*row.min)->value()));
        file.setValue(QLatin1String(row.maxKey), float((ui->*row.max)->value()));
    }
    file.endGroup();
    // QSettings writes lazily; without this call the status below would be read before the file
    // was touched, and a failed write would pass as success.
    file.sync();
    return file.status() == QSettings::NoError;
}

QString PrefsDialog::importProblem(const QString& path)
{
    QFile probe(path);
    // Tested before QSettings sees the path, because QSettings treats a missing file as an empty
    // one and reports no error. A folder is refused by isFile.
    if (!QFileInfo(path).isFile() || !probe.open(QIODevice::ReadOnly))
        return tr("The file cannot be read:\n%1").arg(QDir::toNativeSeparators(path));
    probe.close();
    const QSettings file(path, QSettings::IniFormat);
    // Catches a file that opens but cannot be parsed as INI, which deserves a different message
    // from an unreadable one.
    if (file.status() != QSettings::NoError)
        return tr("The file is not a preferences file:\n%1").arg(QDir::toNativeSeparators(path));
    // One known key is enough to accept the file, so a file with only TubeWidth passes. The values
    // themselves are not checked here.
    for (const QString& key : exchangeKeys())
        if (file.contains(QStringLiteral("Preferences/") + key)) return QString();
    return tr("The file holds no construction parameters:\n%1").arg(QDir::toNativeSeparators(path));
}
