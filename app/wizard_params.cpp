// The project's design parameters: the accessors that route by scheme, the
// exchange with the user's defaults in the preferences, the adaptation to changed
// arm limits, the safety flags and the short-arm test of the TAD arm builders.
#include <algorithm>
#include <cmath>
#include <vector>

#include "HelpOnScene.h"
#include "command.h"
#include "customopenglscene.h"
#include "os_application.h"
#include "preferences.h"
#include "buildcomponents.h"
#include "wizard.h"

namespace {


// A project field and the user's default of the same name. Rows with a setter
// are the ones storePrefs writes back.
struct DefaultRow {
    // Pointer to a member, so one loop can read or write a different field of any record for each
    // row.
    float ProcessPrefs::*field;
    // Plain function pointers suffice because the lambdas in the table capture nothing; the
    // preferences object is passed in at each call.
    float (*get)(const Preferences&);
    // Null marks a value that is read from the defaults but not stored back; callers must test it
    // before the call.
    void (*set)(Preferences&, float);
};

// The single table behind resetPrefs, storePrefs and onChangeLocalPrefs. A new float parameter
// with a user default needs one row here to take part in all three; without a row it is neither
// reset, stored nor filled in after loading.
const std::vector<DefaultRow>& defaultRows()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid.
    static const std::vector<DefaultRow> rows = {
        {&ProcessPrefs::BandExternalOffset, [](const Preferences& p) { return p.getBandExternalOffset(); },
         [](Preferences& p, float v) { p.setBandExternalOffset(v); }},
        {&ProcessPrefs::BandInternalOffset, [](const Preferences& p) { return p.getBandInternalOffset(); },
         [](Preferences& p, float v) { p.setBandInternalOffset(v); }},
        {&ProcessPrefs::ExtensionExternalOffset, [](const Preferences& p) { return p.getExtensionExternalOffset(); },
         [](Preferences& p, float v) { p.setExtensionExternalOffset(v); }},
        {&ProcessPrefs::ExtensionInternalOffset, [](const Preferences& p) { return p.getExtensionInternalOffset(); },
         [](Preferences& p, float v) { p.setExtensionInternalOffset(v); }},
        {&ProcessPrefs::ArmsRadius, [](const Preferences& p) { return p.getArmsRadiusRF(); },
         [](Preferences& p, float v) { p.setArmsRadiusRF(v); }},
        {&ProcessPrefs::ArmsTBRadius, [](const Preferences& p) { return p.getArmsRadiusTB(); },
         [](Preferences& p, float v) { p.setArmsRadiusTB(v); }},
        {&ProcessPrefs::ArmsTBLowerArchRadius, [](const Preferences& p) { return p.getArmsRadiusTBLow(); },
         [](Preferences& p, float v) { p.setArmsRadiusTBLow(v); }},
        {&ProcessPrefs::ArmDistanceFromRef, [](const Preferences& p) { return p.getArmDistanceFromRef(); },
         [](Preferences& p, float v) { p.setArmDistanceFromRef(v); }},
        {&ProcessPrefs::ArmPlenkDistanceFromRef, [](const Preferences& p) { return p.getArmPlenkDistanceFromRef(); },
         [](Preferences& p, float v) { p.setArmPlenkDistanceFromRef(v); }},
        {&ProcessPrefs::ArmMaxPathRadius, [](const Preferences& p) { return p.getArmMaxPathRadius(); },
         [](Preferences& p, float v) { p.setArmMaxPathRadius(v); }},
        {&ProcessPrefs::TArmsWidth2, [](const Preferences& p) { return p.getTArmsWidth(false); },
         [](Preferences& p, float v) { p.setTArmsWidth(false, v); }},
        {&ProcessPrefs::TArmsWidth4, [](const Preferences& p) { return p.getTArmsWidth(true); },
         [](Preferences& p, float v) { p.setTArmsWidth(true, v); }},
        {&ProcessPrefs::BarRadius, [](const Preferences& p) { return p.getBarRadius(); },
         [](Preferences& p, float v) { p.setBarRadius(v); }},
        {&ProcessPrefs::TADBarRadius, [](const Preferences& p) { return p.getTADBarRadius(); },
         [](Preferences& p, float v) { p.setTADBarRadius(v); }},
        {&ProcessPrefs::RetainerExternalOffset, [](const Preferences& p) { return p.getRetainerExternalOffset(); },
         [](Preferences& p, float v) { p.setRetainerExternalOffset(v); }},
        {&ProcessPrefs::RetainerInternalOffset, [](const Preferences& p) { return p.getRetainerInternalOffset(); },
         [](Preferences& p, float v) { p.setRetainerInternalOffset(v); }},
        {&ProcessPrefs::RetainerSupportRadius, [](const Preferences& p) { return p.getRetainerSupportRadius(); },
         [](Preferences& p, float v) { p.setRetainerSupportRadius(v); }},
        {&ProcessPrefs::FaceOffset, [](const Preferences& p) { return p.getFaceOffset(); },
         [](Preferences& p, float v) { p.setFaceOffset(v); }},
        {&ProcessPrefs::FaceFrontalThickness, [](const Preferences& p) { return p.getFaceFrontalThickness(); },
         [](Preferences& p, float v) { p.setFaceFrontalThickness(v); }},
        {&ProcessPrefs::FaceChinThickness, [](const Preferences& p) { return p.getFaceChinThickness(); },
         [](Preferences& p, float v) { p.setFaceChinThickness(v); }},
        {&ProcessPrefs::TRingExternalRadius, [](const Preferences& p) { return p.getRingExternalRadius(); },
         [](Preferences& p, float v) { p.setRingExternalRadius(v); }},
        // The tube sizes are taken from the defaults but never written back.
        {&ProcessPrefs::TubeLenght, [](const Preferences& p) { return p.getTubeLenght(); }, nullptr},
        {&ProcessPrefs::TubeWidth, [](const Preferences& p) { return p.getTubeWidth(); }, nullptr},
        {&ProcessPrefs::TubeHeight, [](const Preferences& p) { return p.getTubeHeight(); }, nullptr},
        {&ProcessPrefs::TubeFilletRadius, [](const Preferences& p) { return p.getTubeFilletRadius(); }, nullptr},
        {&ProcessPrefs::TubeHoleWidth, [](const Preferences& p) { return p.getTubeHoleWidth(); }, nullptr},
        {&ProcessPrefs::TubeHoleHeight, [](const Preferences& p) { return p.getTubeHoleHeight(); }, nullptr},
    };
    return rows;
}

// The ring values that no preference holds.
constexpr int kDefaultRingType = 1;
// Used both by resetPrefs and for a loaded record that lacks the thickness, so the two cases
// agree.
constexpr float kDefaultRingThickness = 1.0f;
// The internal offsets never go below this (mm).
constexpr float kMinInternalOffset = 0.004f;

}  // namespace

// ---- accessors ----

float Wizard::getBandExternalOffset() const
{
    // Retainer schemes keep their own pair of offsets, so changing the scheme switches between two
    // stored values and overwrites neither.
    return isRetainer() ? m_processPrefs.RetainerExternalOffset : m_processPrefs.BandExternalOffset;
}

void Wizard::setBandExternalOffset(float value)
{
    (isRetainer() ? m_processPrefs.RetainerExternalOffset : m_processPrefs.BandExternalOffset) = value;
}

float Wizard::getBandInternalOffset() const
{
    // The floor is applied on reading only. After setting 0.001 the field holds 0.001 and this
    // returns 0.004, while storePrefs, which reads the field directly, passes on 0.001.
    const float v = isRetainer() ? m_processPrefs.RetainerInternalOffset : m_processPrefs.BandInternalOffset;
    return std::max(v, kMinInternalOffset);
}

void Wizard::setBandInternalOffset(float value)
{
    (isRetainer() ? m_processPrefs.RetainerInternalOffset : m_processPrefs.BandInternalOffset) = value;
}

float Wizard::getExtensionExternalOffset() const
{
    // In a retainer scheme band and extension share one value, so this returns the same number as
    // getBandExternalOffset.
    return isRetainer() ? m_processPrefs.RetainerExternalOffset : m_processPrefs.ExtensionExternalOffset;
}

void Wizard::setExtensionExternalOffset(float value)
{
    // Writing here in a retainer scheme would change the offset shared with the band, so the call
    // is dropped. The band setter is the way to change it.
    if (!isRetainer()) m_processPrefs.ExtensionExternalOffset = value;
}

float Wizard::getExtensionInternalOffset() const
{
    // Same floor as for the band: a stored 0 is returned as 0.004.
    const float v = isRetainer() ? m_processPrefs.RetainerInternalOffset : m_processPrefs.ExtensionInternalOffset;
    return std::max(v, kMinInternalOffset);
}

void Wizard::setExtensionInternalOffset(float value)
{
    // Ignored for retainer schemes for the same reason as the external offset: the value read
    // there belongs to the band setter.
    if (!isRetainer()) m_processPrefs.ExtensionInternalOffset = value;
}

float Wizard::getArmsRadius() const
{
    // Must choose the same field as setArmsRadius for each arm kind; otherwise a value set under
    // one scheme would not be read back. The reinforced kind leaves the switch and uses the
    // general radius below.
    switch (getArmKind()) {
    case ArmKind::ToothBorne: return m_processPrefs.ArmsTBRadius;
    case ArmKind::ToothBorneLowerArch: return m_processPrefs.ArmsTBLowerArchRadius;
    case ArmKind::Reinforced: break;
    }
    return m_processPrefs.ArmsRadius;
}

void Wizard::setArmsRadius(float value)
{
    switch (getArmKind()) {
    case ArmKind::ToothBorne: m_processPrefs.ArmsTBRadius = value; return;
    case ArmKind::ToothBorneLowerArch: m_processPrefs.ArmsTBLowerArchRadius = value; return;
    case ArmKind::Reinforced: break;
    }
    m_processPrefs.ArmsRadius = value;
}

// Only the radius is stored; the diameter is derived from it on each call. Setting a diameter of
// 1.5 stores 0.75 in the field of the current arm kind.
float Wizard::getArmsDiameter() const { return 2.0f * getArmsRadius(); }
void Wizard::setArmsDiameter(float value) { setArmsRadius(value / 2.0f); }

float Wizard::getTadsArmsWidth() const
{
    // Schemes with four TADs have a separate width; all others, including those without TADs, use
    // the two-TAD field.
    return schemeHaveFourTADS() ? m_processPrefs.TArmsWidth4 : m_processPrefs.TArmsWidth2;
}

void Wizard::setTadsArmsWidth(float value)
{
    (schemeHaveFourTADS() ? m_processPrefs.TArmsWidth4 : m_processPrefs.TArmsWidth2) = value;
}

float Wizard::getBarRadius() const
{
    // The retainer's support radius takes the place of the bar radius, so getBarDiameter and
    // setBarDiameter follow the scheme too.
    return isRetainer() ? m_processPrefs.RetainerSupportRadius : m_processPrefs.BarRadius;
}

void Wizard::setBarRadius(float value)
{
    (isRetainer() ? m_processPrefs.RetainerSupportRadius : m_processPrefs.BarRadius) = value;
}

float Wizard::getBarDiameter() const { return 2.0f * getBarRadius(); }
void Wizard::setBarDiameter(float value) { setBarRadius(value / 2.0f); }

// Unlike the bar radius, this one does not depend on the scheme; the diameter accessors therefore
// use the field directly.
float Wizard::getTADBarRadius() const { return m_processPrefs.TADBarRadius; }
void Wizard::setTADBarRadius(float value) { m_processPrefs.TADBarRadius = value; }
float Wizard::getTADBarDiameter() const { return 2.0f * m_processPrefs.TADBarRadius; }
void Wizard::setTADBarDiameter(float value) { m_processPrefs.TADBarRadius = value / 2.0f; }

float Wizard::getArmDistanceFromRef() const
{
    // Plenk schemes keep their own distance, so editing it leaves the value of the other schemes
    // alone.
    return isPlenk() ? m_processPrefs.ArmPlenkDistanceFromRef : m_processPrefs.ArmDistanceFromRef;
}

void Wizard::setArmDistanceFromRef(float value)
{
    (isPlenk() ? m_processPrefs.ArmPlenkDistanceFromRef : m_processPrefs.ArmDistanceFromRef) = value;
}

float Wizard::getFaceOffset() const { return m_processPrefs.FaceOffset; }
void Wizard::setFaceOffset(float value) { m_processPrefs.FaceOffset = value; }
float Wizard::getFaceFrontalThickness() const { return m_processPrefs.FaceFrontalThickness; }
void Wizard::setFaceFrontalThickness(float value) { m_processPrefs.FaceFrontalThickness = value; }
float Wizard::getFaceChinThickness() const { return m_processPrefs.FaceChinThickness; }
void Wizard::setFaceChinThickness(float value) { m_processPrefs.FaceChinThickness = value; }

float Wizard::getTubeLenght() const { return m_processPrefs.TubeLenght; }
void Wizard::setTubeLenght(float value) { m_processPrefs.TubeLenght = value; }
float Wizard::getTubeWidth() const { return m_processPrefs.TubeWidth; }
void Wizard::setTubeWidth(float value) { m_processPrefs.TubeWidth = value; }
float Wizard::getTubeHeight() const { return m_processPrefs.TubeHeight; }
void Wizard::setTubeHeight(float value) { m_processPrefs.TubeHeight = value; }
float Wizard::getTubeFilletRadius() const { return m_processPrefs.TubeFilletRadius; }
void Wizard::setTubeFilletRadius(float value) { m_processPrefs.TubeFilletRadius = value; }
float Wizard::getTubeHoleWidth() const { return m_processPrefs.TubeHoleWidth; }
void Wizard::setTubeHoleWidth(float value) { m_processPrefs.TubeHoleWidth = value; }
float Wizard::getTubeHoleHeight() const { return m_processPrefs.TubeHoleHeight; }
void Wizard::setTubeHoleHeight(float value) { m_processPrefs.TubeHoleHeight = value; }
// A hole width of exactly 0 means a tube without a hole.
bool Wizard::isTubeHoled() const { return m_processPrefs.TubeHoleWidth != 0.0f; }
// A hole height of exactly 0 selects the circular form. The width is not looked at, so ask
// isTubeHoled first: width 0.9 with height 0 is a circular hole, while 0 with 0 also returns true
// here although there is no hole.
bool Wizard::isTubeHoleCircular() const { return m_processPrefs.TubeHoleHeight == 0.0f; }

float Wizard::getRingExternalRadius() const { return m_processPrefs.TRingExternalRadius; }
float Wizard::getRingThickness() const { return m_processPrefs.TRingThickness; }

// ---- safety flags ----

bool Wizard::getDisabledUndercuts() const { return m_processPrefs.DisabledUndercuts; }

void Wizard::setDisabledUndercuts(bool disabled)
{
    // The flag is stored even when there is no scene or no help overlay to show the icon; it is
    // the project's value, and the icon merely follows it.
    m_processPrefs.DisabledUndercuts = disabled;
    if (CustomOpenGLScene* s = scene())
        if (HelpOnScene* help = s->getHelpOnScene()) help->setWarningUndercutsDisabled(disabled);
}

bool Wizard::disabledSecurityChecks() const { return m_processPrefs.DisabledSecurityChecks; }

void Wizard::disableSecurityChecks(bool disabled)
{
    // Stored first and independent of the view, like the undercut flag.
    m_processPrefs.DisabledSecurityChecks = disabled;
    if (CustomOpenGLScene* s = scene())
        if (HelpOnScene* help = s->getHelpOnScene()) help->setWarningSecurityChecks(disabled);
}

// ---- exchange with the user's defaults ----

void Wizard::resetPrefs(bool factory)
{
    Preferences* p = OS_application::preferences();
    // Has to run before the copy below, or the project would receive the user's old defaults
    // instead of the factory ones.
    if (factory) p->resetWizardPreferencesGroup(-1);
    // Copies each row whatever the current scheme is, so the retainer, Plenk and arm kind variants
    // are all reset together. The two safety flags have no row and keep their state.
    for (const DefaultRow& row : defaultRows()) m_processPrefs.*row.field = row.get(*p);
    m_processPrefs.TRingType = kDefaultRingType;
    m_processPrefs.TRingThickness = kDefaultRingThickness;
}

// Reads the fields directly and not through the accessors, so the values of all schemes are
// stored, not just those of the current one, and without the floor on the internal offsets.
void Wizard::storePrefs()
{
    Preferences* p = OS_application::preferences();
    for (const DefaultRow& row : defaultRows())
        if (row.set) row.set(*p, m_processPrefs.*row.field);
}

void Wizard::onChangeLocalPrefs(ProcessPrefs const& loaded)
{
    // The record is taken whole or not at all. With a BandExternalOffset of 0, -1 or NaN the
    // project keeps its present values, and the filling below then works on those.
    if (loaded.BandExternalOffset > 0.0f) m_processPrefs = loaded;
    // -1 means "not set". A value that is not a number (a damaged file) is no
    // usable length either and is treated the same way.
    auto unset = [](float v) { return v == -1.0f || !std::isfinite(v); };
    const Preferences* p = OS_application::preferences();
    // Repairs field by field: with a default of 0.75, an ArmsRadius of -1 becomes 0.75, while a
    // loaded 0.6 stays. A 0 counts as set, which matters for the tube hole sizes, where it has a
    // meaning of its own.
    for (const DefaultRow& row : defaultRows())
        if (unset(m_processPrefs.*row.field)) m_processPrefs.*row.field = row.get(*p);
    // The thickness has no row in the table because no preference holds it, so it needs its own
    // check.
    if (unset(m_processPrefs.TRingThickness)) m_processPrefs.TRingThickness = kDefaultRingThickness;
}

void Wizard::updateAfterPreferenceChanges()
{
    const Preferences* p = OS_application::preferences();
    // Lower limit first, then the upper one: crossed limits give the upper one.
    auto clampRadius = [](float& radius, float minDiameter, float maxDiameter) {
        // The limits are diameters and the fields are radii, hence the halves. With limits 1.0 and
        // 2.0, a radius of 0.4 becomes 0.5 and 1.3 becomes 1.0. With crossed limits 2.0 and 1.6, a
        // radius of 0.5 is first raised to 1.0 and then lowered to 0.8.
        if (radius < minDiameter / 2.0f) radius = minDiameter / 2.0f;
        if (radius > maxDiameter / 2.0f) radius = maxDiameter / 2.0f;
    };
    // All three radii are clamped, not just the one in use, so a later change of scheme also finds
    // a radius within the limits that held here.
    clampRadius(m_processPrefs.ArmsRadius, p->getArmsMinDiameterRF(false), p->getArmsMaxDiameterRF());
    clampRadius(m_processPrefs.ArmsTBRadius, p->getArmsMinDiameterTB(), p->getArmsMaxDiameterTB());
    clampRadius(m_processPrefs.ArmsTBLowerArchRadius, p->getArmsMinDiameterTBLow(), p->getArmsMaxDiameterTBLow());
    // Runs after the clamping so that the command sees the adjusted radii. Without a current step,
    // or when the step has no command, the values change and nothing else happens.
    if (m_currentStep >= 0)
        if (Command* command = getCurrentStepCommandTool()) command->updatePreferenceChanges();
}

// ---- short TAD arms ----

bool Wizard::is_TAD_arm_short(meshkernel::point const& p1, meshkernel::point const& n1, meshkernel::point const& d1,
                              meshkernel::point const& p2, meshkernel::point const& n2, meshkernel::point const& d2,
                              float r)
{
    // The test itself is the free function isTadArmShort; this static member passes the arguments
    // on in the same order. It reads no project value, so the caller has to supply the radius.
    return isTadArmShort(p1, n1, d1, p2, n2, d2, r);
}
