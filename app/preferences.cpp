/*
 * Holds the application's settings as members and mirrors them to a QSettings store under one
 * group. Reading goes through typed helpers that replace a missing or unusable value with a
 * default and add the group name to the key themselves, so they need a QSettings with no group
 * open. Writing is the reverse: savePreferences opens the group once and the save helpers use bare
 * keys. Two tables tie a key to a member and a factory value, so loading, saving and resetting run
 * over the same rows. Most setters rewrite the whole store at once, while most colour setters only
 * change memory and emit displayChanged.
 */
#include "preferences.h"

#include "SceneStyle.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Used both as the prefix of keys being read and as the group opened for writing, in the user's
// store and in exported files alike. The two uses have to agree, or saved values would no longer
// be found.
const QString kGroup = QStringLiteral("Preferences");
// Serves for writing the day and for parsing it back. With another format, days already stored
// would parse as invalid and count as not due in canIcheckUpdates.
const QString kDayFormat = QStringLiteral("yyyy-MM-dd");

// Scales each channel from 0..255 to 0..1 and drops alpha: QColor(255, 170, 0) becomes about (1.0,
// 0.667, 0.0).
QVector3D vec(const QColor& c)
{
    return QVector3D(float(c.redF()), float(c.greenF()), float(c.blueF()));
}

// The user's store: the application's organisation domain and name, native format.
std::unique_ptr<QSettings> openStore()
{
    // The domain wins and the name is only the fallback. Load and save both come through here, so
    // they reach the same place as long as the application's names are set before the first
    // Preferences is built and do not change afterwards.
    QString organisation = QCoreApplication::organizationDomain();
    if (organisation.isEmpty()) organisation = QCoreApplication::organizationName();
    return std::make_unique<QSettings>(organisation, QCoreApplication::applicationName());
}

// The language is a number: 1 for an Italian system, 0 for any other, so 0 is also the fallback
// for languages with no number of their own.
int systemLanguage()
{
    return QLocale::system().language() == QLocale::Italian ? 1 : 0;
}

// As the default for the last check, this makes a check due on a first run, because
// canIcheckUpdates wants a day before today.
QString yesterday()
{
    return QDate::currentDate().addDays(-1).toString(kDayFormat);
}

// ---- typed reads: a missing key, or a stored value that does not convert to the
// member's type, gives the default (a damaged store never yields 0-sized geometry,
// an invalid colour or NaN). ----

QVariant stored(const QSettings& s, const QString& key)
{
    // The group is part of the key here. If the caller had already opened it, the lookup would go
    // to "Preferences/Preferences/..." and every read would fall back to its default. An invalid
    // QVariant tells the callers that the key is missing.
    const QString full = kGroup + QLatin1Char('/') + key;
    return s.contains(full) ? s.value(full) : QVariant();
}

// INI text with unquoted commas comes back from QSettings as a string list. The readers treat that
// as damage and use the default, since a list with a single entry could otherwise still convert to
// a string.
bool isList(const QVariant& v)
{
    return v.typeId() == QMetaType::QStringList || v.typeId() == QMetaType::QVariantList;
}

// Text such as "64" converts, text such as "abc" gives the default. No range is applied, so any
// int that converts reaches the member.
int settingInt(const QSettings& s, const QString& key, int def)
{
    const QVariant v = stored(s, key);
    if (!v.isValid() || isList(v)) return def;
    bool ok = false;
    const int value = v.toInt(&ok);
    return ok ? value : def;
}

float readFloat(const QSettings& s, const QString& key, float def)
{
    const QVariant v = stored(s, key);
    if (!v.isValid() || isList(v)) return def;
    bool ok = false;
    const float value = v.toFloat(&ok);
    // Text like "nan" or "inf" converts with ok set to true, so the finite test is needed as well.
    // A finite number is taken as it stands, zero and negatives included.
    return ok && std::isfinite(value) ? value : def;
}

bool settingBool(const QSettings& s, const QString& key, bool def)
{
    const QVariant v = stored(s, key);
    if (!v.isValid() || isList(v)) return def;
    // Stores differ in whether a flag comes back as a bool, a number or text, so each form has its
    // own path. For integers anything but 0 is true.
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return v.toLongLong() != 0;
    default: break;
    }
    // The text is compared by hand because QVariant::toBool would take almost any non-empty text
    // as true. Here " TRUE " and "1" are true, "False" and "0" are false, and "yes" gives the
    // default.
    const QString text = v.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1")) return true;
    if (text == QLatin1String("false") || text == QLatin1String("0")) return false;
    return def;
}

QString settingString(const QSettings& s, const QString& key, const QString& def)
{
    const QVariant v = stored(s, key);
    if (!v.isValid() || isList(v) || !v.canConvert<QString>()) return def;
    return v.toString();
}

// There is no default to pass: a missing or unusable entry gives an empty array, which is what
// windowGeometry and windowState then hold.
QByteArray readBytes(const QSettings& s, const QString& key)
{
    const QVariant v = stored(s, key);
    if (!v.isValid() || isList(v) || !v.canConvert<QByteArray>()) return {};
    return v.toByteArray();
}

QColor readColour(const QSettings& s, const QString& key, const QColor& def)
{
    const QVariant v = stored(s, key);
    if (!v.isValid() || isList(v)) return def;
    QColor c;
    // savePreferences writes QColor values, which come back as that type. Text is accepted too, as
    // a colour name or in a form like "#ffaa00", and text that names no colour leaves c invalid,
    // so the default is used.
    if (v.typeId() == QMetaType::QColor)
        c = v.value<QColor>();
    else if (v.canConvert<QString>())
        c = QColor(v.toString().trimmed());
    return c.isValid() ? c : def;
}

// Builds the numbered keys: stem "RecentDoc" with 3 gives "RecentDoc3". Callers count from 0, and
// load and save have to use the same stem for a slot to come back in its place.
QString indexed(const char* stem, int i)
{
    return QLatin1String(stem) + QString::number(i);
}

}  // namespace

// ---- tables ----

const std::vector<Preferences::DesignFloat>& Preferences::designFloats()
{
    // Columns are stored key, member, factory value and restore group. One row is enough for a
    // float to be loaded, saved, exported, imported and restored. The key spellings are what
    // existing stores contain, so "TubeLenght" or "AdditionaArmsRadius" cannot be respelled
    // without losing saved values. The group column is matched in restoreDesignGroup, where
    // kNoGroup keeps a row out of a full restore.
    static const std::vector<DesignFloat> table = {
        {"BandExternalOffset", &Preferences::bandExternalOffset, 0.8f, 0},
        {"BandInternalOffset", &Preferences::bandInternalOffset, 0.03f, 0},
        {"ExtensionExternalOffset", &Preferences::extensionExternalOffset, 0.8f, 0},
        {"ExtensionInternalOffset", &Preferences::extensionInternalOffset, 0.03f, 0},
        {"ArmsRadius", &Preferences::armsRadius, 0.8f, 1},
        {"ArmMaxPathRadius", &Preferences::armMaxPathRadius, 3.0f, 1},
        {"ArmDistanceFromRef", &Preferences::armDistanceFromRef, 0.6f, 1},
        {"ArmPlenkDistanceFromRef", &Preferences::armPlenkDistanceFromRef, 1.0f, 1},
        {"BarRadius", &Preferences::barRadius, 0.6f, 2},
        {"TADBarRadius", &Preferences::tadBarRadius, 0.45f, 2},
        {"AnalogHoleCompensation", &Preferences::analogHoleCompensation, 0.1f, kAllGroups},
        {"RetainerExternalOffset", &Preferences::retainerExternalOffset, 0.6f, 3},
        {"RetainerInternalOffset", &Preferences::retainerInternalOffset, 0.02f, 3},
        {"RetainerSupportRadius", &Preferences::retainerSupportRadius, 0.6f, 3},
        {"ArmsTBLowerArchRadius", &Preferences::armsTBLowerArchRadius, 0.65f, 1},
        {"ArmsTBRadius", &Preferences::armsTBRadius, 0.75f, 1},
        {"AdditionaArmsRadius", &Preferences::additionalArmsRadius, 0.5f, kNoGroup},
        {"FaceOffset", &Preferences::faceOffset, 0.5f, kAllGroups},
        {"FaceFrontalThickness", &Preferences::faceFrontalThickness, 4.5f, kAllGroups},
        {"FaceChinThickness", &Preferences::faceChinThickness, 4.5f, kAllGroups},
        {"ArmsMaxLowDiameter", &Preferences::armsMaxLowDiameter, 1.6f, kAllGroups},
        {"ArmsMinLowDiameter", &Preferences::armsMinLowDiameter, 1.2f, kAllGroups},
        {"ArmsMaxDiameter", &Preferences::armsMaxDiameter, 1.7f, kAllGroups},
        {"ArmsMinDiameter", &Preferences::armsMinDiameter, 1.5f, kAllGroups},
        {"ArmsMaxTBDiameter", &Preferences::armsMaxTBDiameter, 1.7f, kAllGroups},
        {"ArmsMinTBDiameter", &Preferences::armsMinTBDiameter, 1.4f, kAllGroups},
        {"TArmsWidth2", &Preferences::tArmsWidth2, 2.5f, 1},
        {"TArmsWidth4", &Preferences::tArmsWidth4, 3.0f, 1},
        {"TRingExternalRadius", &Preferences::tRingExternalRadius, 2.15f, kAllGroups},
        {"TubeLenght", &Preferences::tubeLenght, 3.65f, 2},
        {"TubeWidth", &Preferences::tubeWidth, 2.0f, 2},
        {"TubeFilletRadius", &Preferences::tubeFilletRadius, 0.3f, 2},
        {"TubeHeight", &Preferences::tubeHeight, 2.35f, 2},
        {"TubeHoleWidth", &Preferences::tubeHoleWidth, 0.8f, 2},
        {"TubeHoleHeight", &Preferences::tubeHoleHeight, 0.8f, 2},
        {"TransferBiteHolesOffset", &Preferences::transferBiteHolesOffset, 0.03f, kAllGroups},
        {"DDConnectionGap", &Preferences::ddConnectionGap, 0.0f, kAllGroups},
    };
    return table;
}

// The rows drive the load, the save and resetPreferences. The factory column is also the load
// default, except for the mesh back colour, which readStore replaces.
const std::vector<Preferences::ColourKey>& Preferences::colourKeys()
{
    // The factory values are those of resetPreferences(); the load never reads
    // "DefMeshBackColor" (see loadPreferences).
    static const std::vector<ColourKey> table = {
        {"DefColorUp", &Preferences::defColorUp, QColor(200, 200, 200)},
        {"DefColorDown", &Preferences::defColorDown, QColor(0, 0, 0)},
        {"DefMeshColor", &Preferences::defMeshColor, QColor(255, 255, 255)},
        {"DefMeshBackColor", &Preferences::defMeshBackColor, QColor(152, 25, 25)},
        {"DefPlaneColor", &Preferences::defPlaneColor, QColor(128, 128, 128)},
        {"DefAxisColor", &Preferences::defAxisColor, QColor(0, 0, 255)},
        {"DefCurveColor", &Preferences::defCurveColor, QColor(0, 195, 0)},
        {"DefPointColor", &Preferences::defPointColor, QColor(255, 0, 255)},
        {"SelMeshColor", &Preferences::selMeshColor, QColor(255, 170, 0)},
        {"SelBackMeshColor", &Preferences::selBackMeshColor, QColor(215, 63, 63)},
        {"SelPartialMeshColor", &Preferences::selPartialMeshColor, QColor(255, 0, 0)},
        {"SelPartialMeshBackColor", &Preferences::selPartialMeshBackColor, QColor(128, 0, 0)},
        {"SelPlaneColor", &Preferences::selPlaneColor, QColor(174, 174, 174)},
        {"SelAxisColor", &Preferences::selAxisColor, QColor(255, 255, 0)},
        {"SelCurveColor", &Preferences::selCurveColor, QColor(255, 255, 0)},
        {"SelPointColor", &Preferences::selPointColor, QColor(255, 0, 0)},
        {"AmbientColor", &Preferences::ambientColor, QColor(0, 0, 0)},
        {"SpecularColor", &Preferences::specularColor, QColor(230, 230, 230)},
    };
    return table;
}

namespace {
// Applied on every load. It differs from the table's factory value (152, 25, 25), which
// resetPreferences applies, so the colour in use after a reset lasts until the next load.
const QColor kMeshBackColour(0, 141, 211);
}

// ---- life ----

Preferences::Preferences(QObject* parent, StoreAccess access) : QObject(parent)
{
    // Starting values only: readStore runs in both branches below and sets these two members
    // again, from the store or from the same defaults.
    language = systemLanguage();
    lastUpdateCheck = yesterday();
    // ReadWrite also writes the complete set back, which fills in missing keys. Any other access
    // mode only reads and leaves the store as it was.
    if (access == StoreAccess::ReadWrite)
        loadPreferences();
    else
        readStore();
}

Preferences::~Preferences() = default;

void Preferences::loadPreferences()
{
    // The order matters: saving first would overwrite the stored settings with the members'
    // current values. Saving after the read replaces missing or rejected entries with the defaults
    // just chosen, and listeners are told once everything is in place.
    readStore();
    savePreferences();
    emit displayChanged();
}

void Preferences::readStore()
{
    const std::unique_ptr<QSettings> store = openStore();
    // The const reference limits this method to reading. No group is opened, because the typed
    // readers put the group name into each key.
    const QSettings& s = *store;

    language = settingInt(s, "Language", systemLanguage());
    autoSaveNotification = settingInt(s, "AutoSaveNotification", 0);
    autoSave = settingBool(s, "AutoSave", false);
    tempDocument = settingBool(s, "TempDocument", true);
    altAsDoubleClick = settingBool(s, "ALT_as_DoubleClick", false);
    nonNativeFileDialog = settingBool(s, "NonNative_FileDialog", false);
    windowGeometry = readBytes(s, "geometry");
    windowState = readBytes(s, "state");

    for (const ColourKey& c : colourKeys()) {
        const QColor def = (c.member == &Preferences::defMeshBackColor) ? kMeshBackColour : c.factory;
        // c.member is a pointer to member, so the one loop assigns a different colour field of
        // this object for each row.
        this->*c.member = readColour(s, QLatin1String(c.key), def);
    }
    // The back colour of meshes is fixed at every start, whatever the store holds.
    defMeshBackColor = kMeshBackColour;

    shininess = settingInt(s, "Shininess", 64);
    showLogWindows = settingBool(s, "ShowLogWindows", true);
    mouseWheelSensibility = settingInt(s, "MouseWheelSensibility", 0);
    previewArchesOpacity = settingInt(s, "PreviewArchesOpacity", 50);
    selectionDefault = settingInt(s, "SelectionDefault", 10);
    selectionPref1 = settingInt(s, "SelectionPref1", 25);
    selectionPref2 = settingInt(s, "SelectionPref2", 50);

    // Passed on with no group open, just as importPreferences does with its file, so one loader
    // serves both.
    loadWizardPreferencesImpl(s);

    // The value has a floor of 0.05: a stored 0.01 becomes 0.05, 0.1 stays 0.1, and a missing or
    // unreadable value gives 0.2. The floor exists only here; setTessellation keeps what it is
    // given until the next load.
    frameWorkTessellation = s.contains(kGroup + "/FrameWorkTessellation")
        ? std::max(readFloat(s, "FrameWorkTessellation", 0.2f), 0.05f)
        : 0.2f;
    showTessellation = settingBool(s, "ShowTessellation", false);

    recentDocs.clear();
    // Missing entries become empty strings rather than being skipped, so position i in the list
    // keeps matching key number i.
    for (int i = 0; i < kStoredRecentDocs; ++i) recentDocs << settingString(s, indexed("RecentDoc", i), QString());
    // After its own stored slots are read, the import list is padded with empty strings until it
    // is at least kStoredRecentDocs long. A list already that long is left alone.
    recentImports.clear();
    for (int i = 0; i < kStoredRecentImports; ++i)
        recentImports << settingString(s, indexed("RecentImport", i), QString());
    while (recentImports.size() < kStoredRecentDocs) recentImports << QString();

    designerName = settingString(s, "DesignerName", QString());
    designerEmail = settingString(s, "DesignerEmail", QString());
    lastUpdateCheck = settingString(s, "LastUpdateCheck", yesterday());
    threeButtonsMouse = settingBool(s, "3ButtonsMouse", false);

    loadSpaceMouseData(store.get());
}

// Writes the full set each time, not just the member that changed. A setter that saves therefore
// also stores earlier changes that were only in memory, such as a colour set through
// setDefaultColorUp or values from importPreferences.
void Preferences::savePreferences()
{
    const std::unique_ptr<QSettings> store = openStore();
    QSettings& s = *store;
    // From here to endGroup keys are written bare. The two save helpers called below rely on this
    // group being open, unlike their load counterparts, which need it closed.
    s.beginGroup(kGroup);

    s.setValue("Language", language);
    s.setValue("AutoSaveNotification", autoSaveNotification);
    s.setValue("AutoSave", autoSave);
    s.setValue("TempDocument", tempDocument);
    s.setValue("ALT_as_DoubleClick", altAsDoubleClick);
    s.setValue("NonNative_FileDialog", nonNativeFileDialog);
    s.setValue("geometry", windowGeometry);
    s.setValue("state", windowState);
    for (const ColourKey& c : colourKeys()) s.setValue(QLatin1String(c.key), this->*c.member);
    s.setValue("Shininess", shininess);
    s.setValue("ShowLogWindows", showLogWindows);
    s.setValue("MouseWheelSensibility", mouseWheelSensibility);
    s.setValue("PreviewArchesOpacity", previewArchesOpacity);
    s.setValue("SelectionDefault", selectionDefault);
    s.setValue("SelectionPref1", selectionPref1);
    s.setValue("SelectionPref2", selectionPref2);

    saveWizardPreferencesImpl(s);

    s.setValue("FrameWorkTessellation", frameWorkTessellation);

    // All slots are written even when the list is shorter, so empty strings replace leftovers from
    // a longer list. Entries beyond the stored count stay in memory only.
    for (int i = 0; i < kStoredRecentDocs; ++i)
        s.setValue(indexed("RecentDoc", i), i < recentDocs.size() ? recentDocs.at(i) : QString());
    for (int i = 0; i < kStoredRecentImports; ++i)
        s.setValue(indexed("RecentImport", i), i < recentImports.size() ? recentImports.at(i) : QString());

    s.setValue("DesignerName", designerName);
    s.setValue("DesignerEmail", designerEmail);
    s.setValue("LastUpdateCheck", lastUpdateCheck);
    s.setValue("3ButtonsMouse", threeButtonsMouse);

    // Has to stay before endGroup, or the SP_ keys would land outside the group, where the load
    // does not look.
    saveSpaceMouseData(store.get());

    // The store object is destroyed on return, and QSettings writes pending changes out at that
    // point.
    s.endGroup();
}

// ---- general setters (each saves, except setALTasMDC) ----

void Preferences::setLanguagePref(int value) { language = value; savePreferences(); }
void Preferences::setWindowGeometry(const QByteArray& value) { windowGeometry = value; savePreferences(); }
void Preferences::setWindowState(const QByteArray& value) { windowState = value; savePreferences(); }
void Preferences::setShowLogWindows(bool value) { showLogWindows = value; savePreferences(); }
void Preferences::setMouseWheelSensibility(int value) { mouseWheelSensibility = value; savePreferences(); }
void Preferences::setDesignerName(const QString& value) { designerName = value; savePreferences(); }
void Preferences::setDesignerEmail(const QString& value) { designerEmail = value; savePreferences(); }
void Preferences::setAutoSaveNotification(int minutes) { autoSaveNotification = minutes; savePreferences(); }
void Preferences::setAutoSaveActive(bool value) { autoSave = value; savePreferences(); }
void Preferences::setTempDocumentActive(bool value) { tempDocument = value; savePreferences(); }
void Preferences::setShininess(int value) { shininess = value; savePreferences(); }
void Preferences::setALTasMDC(bool value)
{
    // Only memory changes and listeners are told. The value reaches the store with the next call
    // that runs savePreferences.
    altAsDoubleClick = value;
    emit displayChanged();
}
void Preferences::setSimplifiedDialogs(bool value) { nonNativeFileDialog = value; savePreferences(); }
void Preferences::set3ButtonsMouse(bool value)
{
    // Saved before the signal goes out, so a slot that runs directly finds member and store in
    // agreement.
    threeButtonsMouse = value;
    savePreferences();
    emit displayChanged();
}
void Preferences::setPreviewArchesOpacity(int value) { previewArchesOpacity = value; savePreferences(); }
void Preferences::setSelectionRadiusDefault(int value) { selectionDefault = value; savePreferences(); }
void Preferences::setSelectionRadiusPref1(int value) { selectionPref1 = value; savePreferences(); }
void Preferences::setSelectionRadiusPref2(int value) { selectionPref2 = value; savePreferences(); }
void Preferences::setTessellation(float value) { frameWorkTessellation = value; savePreferences(); }
void Preferences::setSpaceMouse(bool value) { spaceMouseUse = value; savePreferences(); }

// ---- update-check day ----

bool Preferences::canIcheckUpdates() const
{
    // Due only when the stored day lies before today: yesterday gives -1 and is due, today gives 0
    // and is not, and a day in the future is positive and is not.
    const QDate last = QDate::fromString(lastUpdateCheck, kDayFormat);
    // An invalid date counts 0 days away: not due.
    return QDate::currentDate().daysTo(last) < 0;
}

void Preferences::setLastUpdateDateCheckToNow()
{
    lastUpdateCheck = QDate::currentDate().toString(kDayFormat);
    savePreferences();
}

// The text is stored unchecked. It has to be in kDayFormat, because any text that does not parse
// counts as not due.
void Preferences::setLastUpdateDateCheck(const QString& day)
{
    lastUpdateCheck = day;
    savePreferences();
}

QString Preferences::getTempPath() const { return QDir::tempPath(); }

// Covers the language, all table colours and the few fields named below. Design values, recent
// lists, autoSave, selection radii and the SpaceMouse record keep their current values, and
// savePreferences writes those along with the rest.
void Preferences::resetPreferences()
{
    language = systemLanguage();
    for (const ColourKey& c : colourKeys()) this->*c.member = c.factory;
    showLogWindows = true;
    mouseWheelSensibility = 0;
    autoSaveNotification = 0;
    tempDocument = true;
    shininess = 64;
    savePreferences();
    emit displayChanged();
}

int Preferences::loadCommonPreference(int, QByteArray&) { return 0; }
void Preferences::saveCommonPreferences() {}

// ---- colours ----

QVector3D Preferences::getDefaultColorUpVec() const { return vec(defColorUp); }
// Like the other default and selection colour setters, this changes memory and redraws through
// displayChanged without saving. The colour is stored when something else calls savePreferences,
// and is lost if nothing does.
void Preferences::setDefaultColorUp(const QColor& c) { defColorUp = c; emit displayChanged(); }
QVector3D Preferences::getDefaultColorDownVec() const { return vec(defColorDown); }
void Preferences::setDefaultColorDown(const QColor& c) { defColorDown = c; emit displayChanged(); }
QVector3D Preferences::getDefaultColorMeshesVec() const { return vec(defMeshColor); }
void Preferences::setDefaultColorMeshes(const QColor& c) { defMeshColor = c; emit displayChanged(); }
QVector3D Preferences::getDefaultBackColorMeshesVec() const { return vec(defMeshBackColor); }
void Preferences::setDefaultBackColorMeshes(const QColor& c) { defMeshBackColor = c; emit displayChanged(); }
QVector3D Preferences::getDefaultColorPlanesVec() const { return vec(defPlaneColor); }
void Preferences::setDefaultColorPlanes(const QColor& c) { defPlaneColor = c; emit displayChanged(); }
QVector3D Preferences::getDefaultColorAxisVec() const { return vec(defAxisColor); }
void Preferences::setDefaultColorAxis(const QColor& c) { defAxisColor = c; emit displayChanged(); }
QVector3D Preferences::getDefaultColorCurvesVec() const { return vec(defCurveColor); }
void Preferences::setDefaultColorCurves(const QColor& c) { defCurveColor = c; emit displayChanged(); }
QVector3D Preferences::getDefaultColorPointsVec() const { return vec(defPointColor); }
void Preferences::setDefaultColorPoints(const QColor& c) { defPointColor = c; emit displayChanged(); }
QVector3D Preferences::getSelectionColorMeshesVec() const { return vec(selMeshColor); }
void Preferences::setSelectionColorMeshes(const QColor& c) { selMeshColor = c; emit displayChanged(); }
QVector3D Preferences::getSelectionBackColorMeshesVec() const { return vec(selBackMeshColor); }
void Preferences::setSelectionBackColorMeshes(const QColor& c) { selBackMeshColor = c; emit displayChanged(); }
QVector3D Preferences::getSelectionColorMeshesPartialVec() const { return vec(selPartialMeshColor); }
void Preferences::setSelectionColorMeshesPartial(const QColor& c) { selPartialMeshColor = c; emit displayChanged(); }
QVector3D Preferences::getSelectionBackColorMeshesPartialVec() const { return vec(selPartialMeshBackColor); }
void Preferences::setSelectionBackColorMeshesPartial(const QColor& c) { selPartialMeshBackColor = c; emit displayChanged(); }
QVector3D Preferences::getSelectionColorPlanesVec() const { return vec(selPlaneColor); }
void Preferences::setSelectionColorPlanes(const QColor& c) { selPlaneColor = c; emit displayChanged(); }
QVector3D Preferences::getSelectionColorAxisVec() const { return vec(selAxisColor); }
void Preferences::setSelectionColorAxis(const QColor& c) { selAxisColor = c; emit displayChanged(); }
QVector3D Preferences::getSelectionColorCurvesVec() const { return vec(selCurveColor); }
void Preferences::setSelectionColorCurves(const QColor& c) { selCurveColor = c; emit displayChanged(); }
QVector3D Preferences::getSelectionColorPointsVec() const { return vec(selPointColor); }
void Preferences::setSelectionColorPoints(const QColor& c) { selPointColor = c; emit displayChanged(); }
QVector3D Preferences::getAmbientColorVec() const { return vec(ambientColor); }
// Unlike the default and selection colours, the ambient and specular colours are saved at once,
// before listeners are told.
void Preferences::setAmbientColor(const QColor& c) { ambientColor = c; savePreferences(); emit displayChanged(); }
QVector3D Preferences::getSpecularColorVec() const { return vec(specularColor); }
void Preferences::setSpecularColor(const QColor& c) { specularColor = c; savePreferences(); emit displayChanged(); }

// Builds a snapshot by value: later colour changes do not reach a style already handed out, so a
// caller has to ask again after displayChanged.
SceneStyle Preferences::sceneStyle() const
{
    SceneStyle style;
    style.defaultMesh = vec(defMeshColor);
    style.defaultMeshBack = vec(defMeshBackColor);
    style.selectedMesh = vec(selMeshColor);
    style.selectedMeshBack = vec(selBackMeshColor);
    style.selectedMeshPartial = vec(selPartialMeshColor);
    style.selectedMeshPartialBack = vec(selPartialMeshBackColor);
    style.selectedPlane = vec(selPlaneColor);
    style.selectedAxis = vec(selAxisColor);
    style.selectedCurve = vec(selCurveColor);
    return style;
}

// ---- design-parameter defaults ----

void Preferences::setBandExternalOffset(float v) { bandExternalOffset = v; savePreferences(); }
// The design setters take the value without a range check and save straight away, so setting
// several in a row writes the whole store once for each.
void Preferences::setBandInternalOffset(float v) { bandInternalOffset = v; savePreferences(); }
void Preferences::setExtensionExternalOffset(float v) { extensionExternalOffset = v; savePreferences(); }
void Preferences::setExtensionInternalOffset(float v) { extensionInternalOffset = v; savePreferences(); }
void Preferences::setArmsRadiusRF(float v) { armsRadius = v; savePreferences(); }
void Preferences::setArmsRadiusTB(float v) { armsTBRadius = v; savePreferences(); }
void Preferences::setArmsRadiusTBLow(float v) { armsTBLowerArchRadius = v; savePreferences(); }
void Preferences::setArmMaxPathRadius(float v) { armMaxPathRadius = v; savePreferences(); }
void Preferences::setArmDistanceFromRef(float v) { armDistanceFromRef = v; savePreferences(); }
void Preferences::setArmPlenkDistanceFromRef(float v) { armPlenkDistanceFromRef = v; savePreferences(); }
void Preferences::setBarRadius(float v) { barRadius = v; savePreferences(); }
void Preferences::setTADBarRadius(float v) { tadBarRadius = v; savePreferences(); }
void Preferences::setAnalogHoleCompensation(float v) { analogHoleCompensation = v; savePreferences(); }
void Preferences::setRetainerExternalOffset(float v) { retainerExternalOffset = v; savePreferences(); }
void Preferences::setRetainerInternalOffset(float v) { retainerInternalOffset = v; savePreferences(); }
void Preferences::setRetainerSupportRadius(float v) { retainerSupportRadius = v; savePreferences(); }
void Preferences::setFaceOffset(float v) { faceOffset = v; savePreferences(); }
void Preferences::setFaceFrontalThickness(float v) { faceFrontalThickness = v; savePreferences(); }
void Preferences::setFaceChinThickness(float v) { faceChinThickness = v; savePreferences(); }
void Preferences::setArmsMaxDiameterRF(float v) { armsMaxDiameter = v; savePreferences(); }
// The literal repeats the factory value of the "ArmsMinDiameter" row in designFloats, so the two
// have to be changed together.
float Preferences::getArmsMinDiameterRF(bool factory) const { return factory ? 1.5f : armsMinDiameter; }
void Preferences::setArmsMinDiameterRF(float v) { armsMinDiameter = v; savePreferences(); }
void Preferences::setArmsMaxDiameterTB(float v) { armsMaxTBDiameter = v; savePreferences(); }
void Preferences::setArmsMinDiameterTB(float v) { armsMinTBDiameter = v; savePreferences(); }
void Preferences::setArmsMaxDiameterTBLow(float v) { armsMaxLowDiameter = v; savePreferences(); }
void Preferences::setArmsMinDiameterTBLow(float v) { armsMinLowDiameter = v; savePreferences(); }
// The conditional selects the member itself, not a copy, so the assignment goes to tArmsWidth4
// when four is true and to tArmsWidth2 otherwise.
void Preferences::setTArmsWidth(bool four, float v)
{
    (four ? tArmsWidth4 : tArmsWidth2) = v;
    savePreferences();
}
void Preferences::setRingExternalRadius(float v) { tRingExternalRadius = v; savePreferences(); }
void Preferences::setAdditionalArmRadius(float v) { additionalArmsRadius = v; savePreferences(); }
// modelTag has no row in the float table, so restoring a design group does not touch it. The same
// holds for conformRPEsArmsFlag.
void Preferences::setModelTagUsed(bool v) { modelTag = v; savePreferences(); }
void Preferences::setTubeLenght(float v) { tubeLenght = v; savePreferences(); }
void Preferences::setTubeWidth(float v) { tubeWidth = v; savePreferences(); }
void Preferences::setTubeHeight(float v) { tubeHeight = v; savePreferences(); }
void Preferences::setTubeFilletRadius(float v) { tubeFilletRadius = v; savePreferences(); }
void Preferences::setTubeHoleWidth(float v) { tubeHoleWidth = v; savePreferences(); }
void Preferences::setTubeHoleHeight(float v) { tubeHoleHeight = v; savePreferences(); }
void Preferences::setTransferBiteHoleOffset(float v) { transferBiteHolesOffset = v; savePreferences(); }
void Preferences::setDigitalDistalizerConnectionGap(float v) { ddConnectionGap = v; savePreferences(); }
void Preferences::setConformRPEsArms(bool v) { conformRPEsArmsFlag = v; savePreferences(); }

// ---- design-parameter group operations ----

void Preferences::loadWizardPreferencesImpl(const QSettings& settings)
{
    // The fallback is the factory value, not the current one, so a key missing from the source
    // resets its member. The QSettings must have no group open, since readFloat adds the prefix.
    for (const DesignFloat& f : designFloats())
        this->*f.member = readFloat(settings, QLatin1String(f.key), f.factory);
    tasArmEditing = settingBool(settings, "tas_arm_editing", true);
    modelTag = settingBool(settings, "ModelTag", true);
    conformRPEsArmsFlag = settingBool(settings, "ConformRPEsArms", true);
}

// Writes bare keys, so the caller must already have opened kGroup, as savePreferences and
// exportPreferences do.
void Preferences::saveWizardPreferencesImpl(QSettings& settings) const
{
    for (const DesignFloat& f : designFloats()) settings.setValue(QLatin1String(f.key), this->*f.member);
    settings.setValue("ModelTag", modelTag);
    settings.setValue("ConformRPEsArms", conformRPEsArmsFlag);
}

void Preferences::restoreDesignGroup(int group)
{
    // Groups 0 to 3 select single sets of rows; any other number means a full restore. Group 2
    // puts BarRadius back to 0.6 and TADBarRadius to 0.45 along with the tube sizes, while -1 or 4
    // restores every row except the kNoGroup one, so additionalArmsRadius keeps its value.
    const bool every = group < 0 || group > 3;
    for (const DesignFloat& f : designFloats()) {
        const bool inGroup = every ? (f.group != kNoGroup) : (f.group == group);
        if (inGroup) this->*f.member = f.factory;
    }
    // The tessellation is not in the table, so a full restore sets it separately, to the default
    // that readStore uses.
    if (every) frameWorkTessellation = 0.2f;
}

void Preferences::resetWizardPreferencesGroup(int group)
{
    // restoreDesignGroup only changes memory, which lets it be used without touching the store;
    // the save is added here.
    restoreDesignGroup(group);
    savePreferences();
}

// Writes only the design parameters, with the values now in memory, under the same group and keys
// as the user's store so that importPreferences can read them. The file is written out when the
// local QSettings goes out of scope.
void Preferences::exportPreferences(QString path)
{
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup(kGroup);
    saveWizardPreferencesImpl(file);
    file.endGroup();
}

void Preferences::importPreferences(QString path)
{
    const QSettings file(path, QSettings::IniFormat);
    // Changes memory only: nothing is saved or signalled here. Design values absent from the file
    // go to their defaults, so a path with no file behind it sets them all to defaults.
    loadWizardPreferencesImpl(file);
}

// ---- SpaceMouse record ----

void Preferences::setSpaceMouseData(const SpaceMouseData& data) { spaceMouse = data; }

// Memory only, as with setSpaceMouseData: the record is stored at the next savePreferences.
// spaceMouseUse lies outside the record and is not reset.
void Preferences::resetSpaceMouseData() { spaceMouse.resetSettings(); }

void Preferences::loadSpaceMouseData(QSettings* settings)
{
    const QSettings& s = *settings;
    // A freshly built record supplies the fallback for each field, so the defaults are defined in
    // one place, in SpaceMouseData.
    const SpaceMouseData def;
    SpaceMouseData& d = spaceMouse;
    // Read as int and cut to 16 bits without a range check: a stored 65541 would become 5.
    d.vendorId = quint16(settingInt(s, "SP_DEV_ID", def.vendorId));
    d.productId = quint16(settingInt(s, "SP_DEV_MA", def.productId));
    // The key names do not line up with the fields: PR_NAME holds the manufacturer and MA_NAME the
    // product. saveSpaceMouseData uses the same pairing, and changing one side alone would swap
    // the names in existing stores.
    d.manufacturerName = settingString(s, "SP_DEV_PR_NAME", def.manufacturerName);
    d.productName = settingString(s, "SP_DEV_MA_NAME", def.productName);
    d.dominant = settingBool(s, "SP_F0", def.dominant);
    d.zoomUpDown = settingBool(s, "SP_F1", def.zoomUpDown);
    d.led = settingBool(s, "SP_F2", def.led);
    // Each axis has three numbered keys, so axis 0 uses SP_D0, SP_A0 and SP_S0.
    for (int i = 0; i < SpaceMouseData::kAxes; ++i) {
        d.axisSpeed[i] = settingInt(s, indexed("SP_D", i), def.axisSpeed[i]);
        d.axisActive[i] = settingBool(s, indexed("SP_A", i), def.axisActive[i]);
        d.axisSwap[i] = settingBool(s, indexed("SP_S", i), def.axisSwap[i]);
    }
    for (int i = 0; i < SpaceMouseData::kButtons; ++i)
        d.buttonFunction[i] = settingInt(s, indexed("SP_B", i), def.buttonFunction[i]);
    d.threshold = settingInt(s, "SP_TH", def.threshold);
    spaceMouseUse = settingBool(s, "SP_Use", true);
}

// Expects the group to be open already, whereas loadSpaceMouseData needs it closed. Each key here
// must match the one read there.
void Preferences::saveSpaceMouseData(QSettings* settings)
{
    QSettings& s = *settings;
    const SpaceMouseData& d = spaceMouse;
    // The casts store plain ints and bools whatever the field's own type, which are the forms
    // settingInt and settingBool read back.
    s.setValue("SP_DEV_ID", int(d.vendorId));
    s.setValue("SP_DEV_MA", int(d.productId));
    s.setValue("SP_DEV_PR_NAME", d.manufacturerName);
    s.setValue("SP_DEV_MA_NAME", d.productName);
    s.setValue("SP_F0", d.dominant);
    s.setValue("SP_F1", d.zoomUpDown);
    s.setValue("SP_F2", d.led);
    for (int i = 0; i < SpaceMouseData::kAxes; ++i) {
        s.setValue(indexed("SP_D", i), int(d.axisSpeed[i]));
        s.setValue(indexed("SP_A", i), bool(d.axisActive[i]));
        s.setValue(indexed("SP_S", i), bool(d.axisSwap[i]));
    }
    for (int i = 0; i < SpaceMouseData::kButtons; ++i) s.setValue(indexed("SP_B", i), int(d.buttonFunction[i]));
    s.setValue("SP_TH", int(d.threshold));
    s.setValue("SP_Use", spaceMouseUse);
}

// ---- recent documents and imports ----

namespace {

// Puts path at the front, with earlier copies removed first so that it appears once and does not
// push out another entry. With a maximum of 3, adding b to [a, b, c] gives [b, a, c], and adding d
// to that gives [d, b, a]. One entry at most is dropped, so a list within the limit stays within
// it. maxInMemory must be at least 1, since removeLast needs a non-empty list.
void appendRecent(QStringList& list, const QString& path, int maxInMemory)
{
    list.removeAll(path);
    if (list.size() >= maxInMemory) list.removeLast();
    list.prepend(path);
}

bool removeRecent(QStringList& list, const QString& path)
{
    if (!list.contains(path)) return false;
    list.removeAll(path);
    // An empty slot at the end makes up for the one taken out, so [a, b, c] without a becomes [b,
    // c, ""] and keeps its length.
    list.append(QString());
    return true;
}

}  // namespace

void Preferences::appendRecentDoc(const QString& path)
{
    // The memory limit applies here, not the number of stored slots, so the list can hold entries
    // that savePreferences does not write.
    appendRecent(recentDocs, path, kMaxRecentInMemory);
    savePreferences();
}

void Preferences::appendRecentImport(const QString& path)
{
    appendRecent(recentImports, path, kMaxRecentInMemory);
    savePreferences();
}

void Preferences::removeRecentDoc(const QString& path)
{
    // The return value tells whether the list changed; an unknown path causes no write to the
    // store.
    if (removeRecent(recentDocs, path)) savePreferences();
}

void Preferences::removeRecentImport(const QString& path)
{
    if (removeRecent(recentImports, path)) savePreferences();
}

// Not a plain getter: it replaces the list in memory and saves it. The result has exactly
// kStoredRecentDocs entries, and longer lists are cut to that.
QStringList Preferences::getRecentDocs()
{
    QStringList pruned;
    for (int i = 0; i < kStoredRecentDocs; ++i) {
        const QString path = i < recentDocs.size() ? recentDocs.at(i) : QString();
        // A path that is not an existing file at this moment is blanked in place, so the others
        // keep their positions. Since the result is saved, the entry does not come back by itself
        // if the file reappears later.
        pruned << ((!path.isEmpty() && QFileInfo(path).isFile()) ? path : QString());
    }
    recentDocs = pruned;
    savePreferences();
    return pruned;
}
