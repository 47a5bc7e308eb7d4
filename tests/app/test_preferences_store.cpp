// The preferences store: defaults on an empty store, the save-all and reload of
// every key, which setters save and which only change memory, damaged stored
// values, the tessellation floor, the update-check day and the SpaceMouse record.
#include <QDate>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLocale>

#include <functional>
#include <vector>

#include "test_preferences_support.h"

namespace {

// Renders a QVariant through QDebug, which prints the type along with the value, so a failed
// comparison also shows a mismatch of types.
std::string text(const QVariant& v)
{
    QString out;
    QDebug(&out) << v;
    return out.toStdString();
}

// The expected language is 1 on an Italian system and 0 on any other, so the default in the table
// depends on the machine that runs the tests.
int systemLanguage() { return QLocale::system().language() == QLocale::Italian ? 1 : 0; }
QString yesterday() { return QDate::currentDate().addDays(-1).toString("yyyy-MM-dd"); }

// One key of the store: its default, a different value, how to set and read it.
struct Row {
    // The name under the "Preferences/" group of the store; the raw helpers are called with this
    // short form.
    QString key;
    QVariant def;
    QVariant changed;
    // Takes no value: the setter is already bound to the row's changed value, so the tests can run
    // through rows of different types in one loop.
    std::function<void(Preferences&)> set;
    std::function<QVariant(const Preferences&)> get;
    // When false, the value reaches the store only with a later save-all, and an object built in
    // the meantime still loads the old one.
    bool saves = true;         // the setter rewrites the store
    bool fixedOnLoad = false;  // the load ignores the stored value
};

// General form for accessors that are not a plain setter and getter pair. The values are wrapped
// with their exact type T, so a float is compared with a float and not with a rounded double or a
// text.
template <typename T>
Row rowFn(const char* key, T def, T changed, std::function<void(Preferences&, T)> set,
          std::function<T(const Preferences&)> get, bool saves = true)
{
    // The lambdas capture by value because the row outlives this call and its parameters.
    return Row{key, QVariant::fromValue(def), QVariant::fromValue(changed),
               [set, changed](Preferences& p) { set(p, changed); },
               [get](const Preferences& p) { return QVariant::fromValue(get(p)); }, saves};
}

// T is named by the caller, since an empty {} or a string literal would not give it. A is deduced
// from the setter, which lets setters taking a value and setters taking a const reference share
// this template.
template <typename T, typename A>
Row row(const char* key, T def, T changed, void (Preferences::*set)(A), T (Preferences::*get)() const,
        bool saves = true)
{
    return rowFn<T>(key, def, changed, [set](Preferences& p, T v) { (p.*set)(v); },
                    [get](const Preferences& p) { return (p.*get)(); }, saves);
}

using P = Preferences;

std::vector<Row> rows()
{
    // Gives the false passed as the saves argument a readable name in the rows below.
    const bool memoryOnly = false;
    // One row for each scalar key that a save-all writes. The window geometry contains a zero
    // byte, so its length is passed explicitly; otherwise the array would end at that byte. The
    // changed language is whichever of 0 and 1 the system does not give.
    std::vector<Row> r = {
        row<int>("Language", systemLanguage(), systemLanguage() ? 0 : 1, &P::setLanguagePref, &P::getLanguagePref),
        row<QByteArray>("geometry", {}, QByteArray("\x00\x01geo\xff=,", 8), &P::setWindowGeometry,
                        &P::getWindowGeometry),
        row<QByteArray>("state", {}, QByteArray("state\n[x]", 9), &P::setWindowState, &P::getWindowState),
        row<bool>("ShowLogWindows", true, false, &P::setShowLogWindows, &P::getShowLogWindows),
        row<int>("MouseWheelSensibility", 0, 7, &P::setMouseWheelSensibility, &P::getMouseWheelSensibility),
        row<QString>("DesignerName", {}, "Anna Rossi, Lab \"Nord\"; ü", &P::setDesignerName, &P::getDesignerName),
        row<QString>("DesignerEmail", {}, "anna@lab.invalid", &P::setDesignerEmail, &P::getDesignerEmail),
        row<int>("AutoSaveNotification", 0, 5, &P::setAutoSaveNotification, &P::getAutoSaveNotification),
        row<bool>("AutoSave", false, true, &P::setAutoSaveActive, &P::isAutoSaveActive),
        row<bool>("TempDocument", true, false, &P::setTempDocumentActive, &P::isTempDocumentActive),
        row<QString>("LastUpdateCheck", yesterday(), "2024-02-29", &P::setLastUpdateDateCheck,
                     &P::getLastUpdateDataCheck),
        row<int>("Shininess", 64, 12, &P::setShininess, &P::getShininess),
        row<bool>("ALT_as_DoubleClick", false, true, &P::setALTasMDC, &P::isALTasMDC, memoryOnly),
        row<bool>("NonNative_FileDialog", false, true, &P::setSimplifiedDialogs, &P::simplifiedDialogs),
        row<bool>("3ButtonsMouse", false, true, &P::set3ButtonsMouse, &P::use3ButtonsMouse),
        row<int>("PreviewArchesOpacity", 50, 33, &P::setPreviewArchesOpacity, &P::getPreviewArchesOpacity),
        row<int>("SelectionDefault", 10, -5, &P::setSelectionRadiusDefault, &P::getSelectionRadiusDefault),
        row<int>("SelectionPref1", 25, 40, &P::setSelectionRadiusPref1, &P::getSelectionRadiusPref1),
        row<int>("SelectionPref2", 50, 90, &P::setSelectionRadiusPref2, &P::getSelectionRadiusPref2),
        row<float>("FrameWorkTessellation", 0.2f, 0.35f, &P::setTessellation, &P::getTessellation),
        row<bool>("SP_Use", true, false, &P::setSpaceMouse, &P::useSpaceMouse),

        // colours: all but the ambient and specular setters change memory only
        row<QColor>("DefColorUp", QColor(200, 200, 200), QColor(1, 2, 3), &P::setDefaultColorUp,
                    &P::getDefaultColorUp, memoryOnly),
        row<QColor>("DefColorDown", QColor(0, 0, 0), QColor(4, 5, 6), &P::setDefaultColorDown,
                    &P::getDefaultColorDown, memoryOnly),
        row<QColor>("DefMeshColor", QColor(255, 255, 255), QColor(7, 8, 9), &P::setDefaultColorMeshes,
                    &P::getDefaultColorMeshes, memoryOnly),
        row<QColor>("DefMeshBackColor", QColor(0, 141, 211), QColor(10, 11, 12), &P::setDefaultBackColorMeshes,
                    &P::getDefaultBackColorMeshes, memoryOnly),
        row<QColor>("DefPlaneColor", QColor(128, 128, 128), QColor(13, 14, 15), &P::setDefaultColorPlanes,
                    &P::getDefaultColorPlanes, memoryOnly),
        row<QColor>("DefAxisColor", QColor(0, 0, 255), QColor(16, 17, 18), &P::setDefaultColorAxis,
                    &P::getDefaultColorAxis, memoryOnly),
        row<QColor>("DefCurveColor", QColor(0, 195, 0), QColor(19, 20, 21), &P::setDefaultColorCurves,
                    &P::getDefaultColorCurves, memoryOnly),
        row<QColor>("DefPointColor", QColor(255, 0, 255), QColor(22, 23, 24), &P::setDefaultColorPoints,
                    &P::getDefaultColorPoints, memoryOnly),
        row<QColor>("SelMeshColor", QColor(255, 170, 0), QColor(25, 26, 27), &P::setSelectionColorMeshes,
                    &P::getSelectionColorMeshes, memoryOnly),
        row<QColor>("SelBackMeshColor", QColor(215, 63, 63), QColor(28, 29, 30), &P::setSelectionBackColorMeshes,
                    &P::getSelectionBackColorMeshes, memoryOnly),
        row<QColor>("SelPartialMeshColor", QColor(255, 0, 0), QColor(31, 32, 33),
                    &P::setSelectionColorMeshesPartial, &P::getSelectionColorMeshesPartial, memoryOnly),
        row<QColor>("SelPartialMeshBackColor", QColor(128, 0, 0), QColor(34, 35, 36),
                    &P::setSelectionBackColorMeshesPartial, &P::getSelectionBackColorMeshesPartial, memoryOnly),
        row<QColor>("SelPlaneColor", QColor(174, 174, 174), QColor(37, 38, 39), &P::setSelectionColorPlanes,
                    &P::getSelectionColorPlanes, memoryOnly),
        row<QColor>("SelAxisColor", QColor(255, 255, 0), QColor(40, 41, 42), &P::setSelectionColorAxis,
                    &P::getSelectionColorAxis, memoryOnly),
        row<QColor>("SelCurveColor", QColor(255, 255, 0), QColor(43, 44, 45), &P::setSelectionColorCurves,
                    &P::getSelectionColorCurves, memoryOnly),
        row<QColor>("SelPointColor", QColor(255, 0, 0), QColor(46, 47, 48), &P::setSelectionColorPoints,
                    &P::getSelectionColorPoints, memoryOnly),
        row<QColor>("AmbientColor", QColor(0, 0, 0), QColor(49, 50, 51), &P::setAmbientColor, &P::getAmbientColor),
        row<QColor>("SpecularColor", QColor(230, 230, 230), QColor(52, 53, 54), &P::setSpecularColor,
                    &P::getSpecularColor),

        // design-parameter defaults
        row<float>("BandExternalOffset", 0.8f, 0.81f, &P::setBandExternalOffset, &P::getBandExternalOffset),
        row<float>("BandInternalOffset", 0.03f, 0.04f, &P::setBandInternalOffset, &P::getBandInternalOffset),
        row<float>("ExtensionExternalOffset", 0.8f, 0.82f, &P::setExtensionExternalOffset,
                   &P::getExtensionExternalOffset),
        row<float>("ExtensionInternalOffset", 0.03f, 0.05f, &P::setExtensionInternalOffset,
                   &P::getExtensionInternalOffset),
        row<float>("ArmsRadius", 0.8f, 0.9f, &P::setArmsRadiusRF, &P::getArmsRadiusRF),
        row<float>("ArmsTBRadius", 0.75f, 0.76f, &P::setArmsRadiusTB, &P::getArmsRadiusTB),
        row<float>("ArmsTBLowerArchRadius", 0.65f, 0.66f, &P::setArmsRadiusTBLow, &P::getArmsRadiusTBLow),
        row<float>("ArmMaxPathRadius", 3.0f, 3.5f, &P::setArmMaxPathRadius, &P::getArmMaxPathRadius),
        row<float>("ArmDistanceFromRef", 0.6f, 0.61f, &P::setArmDistanceFromRef, &P::getArmDistanceFromRef),
        row<float>("ArmPlenkDistanceFromRef", 1.0f, 1.1f, &P::setArmPlenkDistanceFromRef,
                   &P::getArmPlenkDistanceFromRef),
        row<float>("BarRadius", 0.6f, 0.62f, &P::setBarRadius, &P::getBarRadius),
        row<float>("TADBarRadius", 0.45f, 0.46f, &P::setTADBarRadius, &P::getTADBarRadius),
        row<float>("AnalogHoleCompensation", 0.1f, 0.12f, &P::setAnalogHoleCompensation,
                   &P::getAnalogHoleCompensation),
        row<float>("RetainerExternalOffset", 0.6f, 0.63f, &P::setRetainerExternalOffset,
                   &P::getRetainerExternalOffset),
        row<float>("RetainerInternalOffset", 0.02f, 0.025f, &P::setRetainerInternalOffset,
                   &P::getRetainerInternalOffset),
        row<float>("RetainerSupportRadius", 0.6f, 0.64f, &P::setRetainerSupportRadius,
                   &P::getRetainerSupportRadius),
        row<float>("FaceOffset", 0.5f, 0.55f, &P::setFaceOffset, &P::getFaceOffset),
        row<float>("FaceFrontalThickness", 4.5f, 4.6f, &P::setFaceFrontalThickness, &P::getFaceFrontalThickness),
        row<float>("FaceChinThickness", 4.5f, 4.7f, &P::setFaceChinThickness, &P::getFaceChinThickness),
        row<float>("ArmsMaxDiameter", 1.7f, 1.8f, &P::setArmsMaxDiameterRF, &P::getArmsMaxDiameterRF),
        rowFn<float>(
            "ArmsMinDiameter", 1.5f, 1.45f, [](P& p, float v) { p.setArmsMinDiameterRF(v); },
            [](const P& p) { return p.getArmsMinDiameterRF(false); }),
        row<float>("ArmsMaxTBDiameter", 1.7f, 1.75f, &P::setArmsMaxDiameterTB, &P::getArmsMaxDiameterTB),
        row<float>("ArmsMinTBDiameter", 1.4f, 1.35f, &P::setArmsMinDiameterTB, &P::getArmsMinDiameterTB),
        row<float>("ArmsMaxLowDiameter", 1.6f, 1.65f, &P::setArmsMaxDiameterTBLow, &P::getArmsMaxDiameterTBLow),
        row<float>("ArmsMinLowDiameter", 1.2f, 1.25f, &P::setArmsMinDiameterTBLow, &P::getArmsMinDiameterTBLow),
        rowFn<float>(
            "TArmsWidth2", 2.5f, 2.0f, [](P& p, float v) { p.setTArmsWidth(false, v); },
            [](const P& p) { return p.getTArmsWidth(false); }),
        rowFn<float>(
            "TArmsWidth4", 3.0f, 3.25f, [](P& p, float v) { p.setTArmsWidth(true, v); },
            [](const P& p) { return p.getTArmsWidth(true); }),
        row<float>("TRingExternalRadius", 2.15f, 2.3f, &P::setRingExternalRadius, &P::getRingExternalRadius),
        row<float>("AdditionaArmsRadius", 0.5f, 0.45f, &P::setAdditionalArmRadius, &P::getAdditionalArmRadius),
        row<bool>("ModelTag", true, false, &P::setModelTagUsed, &P::addModelTag),
        row<float>("TubeLenght", 3.65f, 3.7f, &P::setTubeLenght, &P::getTubeLenght),
        row<float>("TubeWidth", 2.0f, 2.1f, &P::setTubeWidth, &P::getTubeWidth),
        row<float>("TubeHeight", 2.35f, 2.4f, &P::setTubeHeight, &P::getTubeHeight),
        row<float>("TubeFilletRadius", 0.3f, 0.35f, &P::setTubeFilletRadius, &P::getTubeFilletRadius),
        row<float>("TubeHoleWidth", 0.8f, 0.85f, &P::setTubeHoleWidth, &P::getTubeHoleWidth),
        row<float>("TubeHoleHeight", 0.8f, 0.9f, &P::setTubeHoleHeight, &P::getTubeHoleHeight),
        row<float>("TransferBiteHolesOffset", 0.03f, 0.035f, &P::setTransferBiteHoleOffset,
                   &P::getTransferBiteHoleOffset),
        row<float>("DDConnectionGap", 0.0f, 0.2f, &P::setDigitalDistalizerConnectionGap,
                   &P::getDigitalDistalizerConnectionGap),
        row<bool>("ConformRPEsArms", true, false, &P::setConformRPEsArms, &P::conformRPEsArms),
    };
    // The row helpers have no parameter for this flag, so the one key whose stored value is
    // ignored is marked afterwards, by name.
    for (Row& x : r)
        if (x.key == "DefMeshBackColor") x.fixedOnLoad = true;
    return r;
}

// A raw value may come back from the store in another type, such as a text for a number. It is
// converted to the type of the expected value before comparing; raw is a copy, so converting it in
// place touches nothing else.
QVariant as(QVariant raw, const QVariant& like)
{
    raw.convert(like.metaType());
    return raw;
}

// Counts the keys of the "Preferences/" group only, so keys of other groups in the same store do
// not disturb the totals.
int storedKeyCount()
{
    int n = 0;
    for (const QString& k : rawStore()->allKeys())
        if (k.startsWith("Preferences/")) ++n;
    return n;
}

using PreferencesStore = EmptyStore;

TEST_F(PreferencesStore, EmptyStoreGivesEveryDefaultAndWritesEverySavedKey)
{
    // Building the object is enough to fill the store; no setter or save is called before hasRaw
    // finds the keys.
    Preferences p;
    for (const Row& r : rows()) {
        SCOPED_TRACE(r.key.toStdString());
        EXPECT_EQ(r.get(p), r.def) << text(r.get(p));
        // Guards the table itself: a changed value equal to the default would make the save and
        // reload tests pass without proving anything.
        EXPECT_NE(r.changed, r.def);
        EXPECT_TRUE(hasRaw(r.key));
    }
    EXPECT_FALSE(p.showTesselation());
    EXPECT_TRUE(p.allowTADSArmEditing());
    EXPECT_EQ(p.getSpaceMouseData(), SpaceMouseData());
    EXPECT_EQ(p.getRecentDocs(), QStringList(6, QString()));
    EXPECT_EQ(p.getTempPath(), QDir::tempPath());

    // Every save-all writes the same 119 keys; the read-only ones never appear.
    EXPECT_EQ(storedKeyCount(), 119);
    EXPECT_FALSE(hasRaw("ShowTessellation"));
    EXPECT_FALSE(hasRaw("tas_arm_editing"));
    EXPECT_FALSE(hasRaw("RecentImport4"));
    p.setShininess(3);
    // The 119 keys are the 78 rows of the table, 6 recent documents, 4 recent imports and 31 keys
    // of the SpaceMouse record: 4 for identity, 3 flags, 6 each for speed, activity and swap, 5
    // buttons and the threshold.
    EXPECT_EQ(storedKeyCount(), 119);
}

// A read-only object (what a tool without the application gets) reads the stored
// values like the application's object but writes nothing: not on an empty store,
// not over a damaged value.
TEST_F(PreferencesStore, ReadOnlyObjectReadsWithoutWritingTheStore)
{
    {
        // The access mode is fixed at construction, which matters because the load itself would
        // otherwise write the store.
        Preferences p(nullptr, Preferences::StoreAccess::ReadOnly);
        for (const Row& r : rows()) EXPECT_EQ(r.get(p), r.def) << r.key.toStdString();
        EXPECT_EQ(storedKeyCount(), 0);
    }
    // One good value, one below the tessellation floor and one damaged. A writing object would
    // replace the last two, so they reveal any write.
    putRaw("SelMeshColor", QColor(1, 2, 3));
    putRaw("FrameWorkTessellation", 0.01f);
    putRaw("Shininess", QStringLiteral("not a number"));
    {
        Preferences p(nullptr, Preferences::StoreAccess::ReadOnly);
        EXPECT_EQ(p.getSelectionColorMeshes(), QColor(1, 2, 3));
        EXPECT_FLOAT_EQ(p.getTessellation(), 0.05f);
        EXPECT_EQ(p.getShininess(), 64);
        // Still just the three keys put in above. The floor of 0.05 and the default shininess of
        // 64 exist only in the object, while the store keeps 0.01 and the text.
        EXPECT_EQ(storedKeyCount(), 3);
        EXPECT_FLOAT_EQ(getRaw("FrameWorkTessellation").toFloat(), 0.01f);
        EXPECT_EQ(getRaw("Shininess").toString(), QStringLiteral("not a number"));
    }
    // The application's object fills the store in.
    Preferences app;
    // A writing object completes the same store: the three existing keys are rewritten and the
    // others added, which gives the full number again.
    EXPECT_EQ(storedKeyCount(), 119);
}

TEST_F(PreferencesStore, SaveAllThenReloadGivesEveryValueBack)
{
    const std::vector<Row> table = rows();
    {
        Preferences a;
        // All values are set before any is checked, so a setter that disturbs the member of
        // another row is caught.
        for (const Row& r : table) r.set(a);
        for (const Row& r : table) EXPECT_EQ(r.get(a), r.changed) << r.key.toStdString();
        // Writes the memory-only values whatever the order of the table; without it they would
        // depend on a saving setter coming after them.
        a.savePreferences();
    }
    Preferences b;
    for (const Row& r : table) {
        SCOPED_TRACE(r.key.toStdString());
        // For the mesh back colour the default is expected although another colour was saved,
        // because the load puts in its fixed value.
        EXPECT_EQ(r.get(b), r.fixedOnLoad ? r.def : r.changed) << text(r.get(b));
    }
    // The store holds what was saved; the reload wrote the fixed back colour over it.
    for (const Row& r : table) {
        SCOPED_TRACE(r.key.toStdString());
        EXPECT_EQ(as(getRaw(r.key), r.changed), r.fixedOnLoad ? r.def : r.changed) << text(getRaw(r.key));
    }
}

TEST_F(PreferencesStore, EachSetterSavesOrOnlyChangesMemory)
{
    for (const Row& r : rows()) {
        SCOPED_TRACE(r.key.toStdString());
        // Each row starts from an empty store. Otherwise a saving setter of an earlier row would
        // leave its value behind and blur what this one wrote.
        clearStore();
        {
            Preferences a;
            r.set(a);
        }  // nothing saves at exit
        Preferences b;
        // Three outcomes meet here: a saved value comes back, a memory-only value is lost and
        // gives the default, and the fixed back colour gives its default whether or not it was
        // saved.
        const QVariant want = (r.saves && !r.fixedOnLoad) ? r.changed : r.def;
        EXPECT_EQ(r.get(b), want) << text(r.get(b));
        if (r.saves) EXPECT_EQ(as(getRaw(r.key), r.changed), want);
    }
}

TEST_F(PreferencesStore, MemoryOnlyValuesReachTheStoreWithTheNextSaveAll)
{
    Preferences a;
    a.setSelectionColorMeshes(Qt::blue);
    a.setALTasMDC(true);
    // The temporary object loads the store and still finds the old colour, although a already
    // holds blue in memory.
    EXPECT_NE(Preferences().getSelectionColorMeshes(), QColor(Qt::blue));
    a.setShininess(3);  // any saving setter writes every member
    Preferences b;
    EXPECT_EQ(b.getSelectionColorMeshes(), QColor(Qt::blue));
    EXPECT_TRUE(b.isALTasMDC());
}

TEST_F(PreferencesStore, OneStoredColourLeavesEverythingElseAtItsDefault)
{
    putRaw("SelMeshColor", QColor(Qt::blue));
    Preferences p;
    // Blue is (0, 0, 255), so the vector is exactly (0, 0, 1) and can be compared without a
    // tolerance.
    EXPECT_EQ(p.getSelectionColorMeshesVec(), QVector3D(0, 0, 1));
    for (const Row& r : rows())
        if (r.key != "SelMeshColor") EXPECT_EQ(r.get(p), r.def) << r.key.toStdString();
}

TEST_F(PreferencesStore, DamagedOrWronglyTypedValuesFallBackToTheirDefaults)
{
    // A key and a raw value that its type cannot take. The row table supplies the default expected
    // in its place.
    struct Case {
        const char* key;
        QVariant stored;
    };
    // The texts nan, inf and -inf do convert to floats, so they are turned down for not being
    // finite. The lists and the number 42 are of a type that does not convert to what the key
    // holds.
    const Case cases[] = {
        {"SelectionDefault", "ten"},
        {"AutoSaveNotification", "5 minutes"},
        {"Shininess", QStringList{"1", "2"}},
        {"AutoSave", "perhaps"},  // a text that is neither true nor false does not read as true
        {"ModelTag", "perhaps"},
        {"ShowLogWindows", QStringList{"a", "b"}},
        {"BandExternalOffset", "wide"},
        {"BarRadius", "nan"},
        {"TADBarRadius", "inf"},
        {"ArmsRadius", "-inf"},
        {"FrameWorkTessellation", "nan"},
        {"SelMeshColor", "not a colour"},
        {"SpecularColor", 42},
        {"DesignerName", QStringList{"Anna", "Rossi"}},
        {"LastUpdateCheck", QVariantList{1, 2}},
    };
    // All damaged values are stored together, so the loop below also shows that one of them does
    // not stop the load of the keys after it.
    for (const Case& c : cases) putRaw(c.key, c.stored);
    Preferences p;
    for (const Row& r : rows()) {
        SCOPED_TRACE(r.key.toStdString());
        EXPECT_EQ(r.get(p), r.def) << text(r.get(p));
    }
    // The load writes the defaults back over the damaged values.
    EXPECT_EQ(getRaw("SelectionDefault").toInt(), 10);
    EXPECT_FLOAT_EQ(getRaw("BarRadius").toFloat(), 0.6f);
    EXPECT_EQ(getRaw("SelMeshColor").value<QColor>(), QColor(255, 170, 0));

    // Well-formed values of another representation are taken.
    clearStore();
    // Spaces around a number and the letter case of TRUE do not matter, 0 reads as false, and
    // "#102030" gives the channels 16, 32 and 48.
    putRaw("SelectionPref1", "  42 ");
    putRaw("AutoSave", "TRUE");
    putRaw("TempDocument", 0);
    putRaw("SelCurveColor", "#102030");
    Preferences q;
    EXPECT_EQ(q.getSelectionRadiusPref1(), 42);
    EXPECT_TRUE(q.isAutoSaveActive());
    EXPECT_FALSE(q.isTempDocumentActive());
    EXPECT_EQ(q.getSelectionColorCurves(), QColor(0x10, 0x20, 0x30));
}

TEST_F(PreferencesStore, UnreadableStoreFileGivesDefaultsAndIsRewritten)
{
    const QString path = rawStore()->fileName();
    // Overwrites the store's file directly, as bytes the settings library did not write. The
    // lambda returns nothing because ASSERT_TRUE needs a void function.
    const auto writeStore = [&](const QByteArray& content) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    };

    // Binary garbage.
    writeStore(QByteArray("\x00\xff[Preferences\n=\n\\\\\"@Variant(\x01\x02\n", 26) + QByteArray(4096, '\xfe'));
    {
        Preferences p;
        for (const Row& r : rows()) EXPECT_EQ(r.get(p), r.def) << r.key.toStdString();
        // Read back after the load: the store has been rewritten into a form the settings library
        // can parse, with the default of 50 in place.
        EXPECT_EQ(getRaw("PreviewArchesOpacity").toInt(), 50);
    }

    // A readable file with a serialised value of an unknown type next to a good one.
    clearStore();
    // The doubled backslashes put single ones into the file, where they are escapes for the
    // settings library to decode. The good key on the line before has to be read in spite of the
    // bad value.
    writeStore("[Preferences]\nSelectionPref2=77\nShininess=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x1)\n");
    Preferences p;
    EXPECT_EQ(p.getSelectionRadiusPref2(), 77);
    for (const Row& r : rows())
        if (r.key != "SelectionPref2") EXPECT_EQ(r.get(p), r.def) << r.key.toStdString();
    EXPECT_EQ(getRaw("Shininess").toInt(), 64);
}

TEST_F(PreferencesStore, TessellationStepIsRaisedOnLoadOnly)
{
    // Below the floor of 0.05, so the load raises it and writes the raised value back.
    putRaw("FrameWorkTessellation", 0.01f);
    Preferences p;
    EXPECT_FLOAT_EQ(p.getTessellation(), 0.05f);
    EXPECT_FLOAT_EQ(getRaw("FrameWorkTessellation").toFloat(), 0.05f);
    // The setter applies no floor: 0.01 is kept in memory and saved as it is. The next load would
    // raise it to 0.05 again.
    p.setTessellation(0.01f);
    EXPECT_FLOAT_EQ(p.getTessellation(), 0.01f);
    EXPECT_FLOAT_EQ(getRaw("FrameWorkTessellation").toFloat(), 0.01f);
}

TEST_F(PreferencesStore, MeshBackColourIsFixedAtEveryLoad)
{
    // Green is a valid colour, so it is not turned down as damaged; the load replaces any stored
    // value of this key with (0, 141, 211).
    putRaw("DefMeshBackColor", QColor(Qt::green));
    Preferences p;
    EXPECT_EQ(p.getDefaultBackColorMeshes(), QColor(0, 141, 211));
    EXPECT_NEAR(p.getDefaultBackColorMeshesVec().z(), 211 / 255.0, 1e-6);
}

TEST_F(PreferencesStore, ShowTessellationIsReadButNeverWritten)
{
    putRaw("ShowTessellation", true);
    Preferences p;
    EXPECT_TRUE(p.showTesselation());
    // A saving setter triggers a save-all. The key is not among those written, yet it has to stay
    // in the store with its value.
    p.setShininess(1);
    EXPECT_TRUE(getRaw("ShowTessellation").toBool());
}

TEST_F(PreferencesStore, UpdateCheckIsDueOnlyAfterAnEarlierDay)
{
    // Taken once, so the cases built around today all refer to the same day.
    const QDate today = QDate::currentDate();
    struct Case {
        QString day;
        bool due;
    };
    // Only a day strictly before today is due; today and tomorrow are not. Texts that give no date
    // are not due either, including "2024-13-45", which has the right shape but no such month.
    const Case cases[] = {
        {today.addDays(-1).toString("yyyy-MM-dd"), true},
        {"2001-01-01", true},
        {today.toString("yyyy-MM-dd"), false},
        {today.addDays(1).toString("yyyy-MM-dd"), false},
        {"", false},
        {"yesterday", false},
        {"2024-13-45", false},
    };
    Preferences p;
    // An empty store gives yesterday as the last check, which is an earlier day.
    EXPECT_TRUE(p.canIcheckUpdates());  // the first run counts as due
    for (const Case& c : cases) {
        p.setLastUpdateDateCheck(c.day);
        EXPECT_EQ(p.canIcheckUpdates(), c.due) << c.day.toStdString();
        // The setter stores the text unchanged even when it is no date; the judgement is made when
        // canIcheckUpdates reads it.
        EXPECT_EQ(getRaw("LastUpdateCheck").toString(), c.day);
    }
    // Starts from a day that is due, so the change to not due can only come from the next call.
    // The new object below confirms that this call also saved.
    p.setLastUpdateDateCheck("2001-01-01");
    p.setLastUpdateDateCheckToNow();
    EXPECT_EQ(p.getLastUpdateDataCheck(), today.toString("yyyy-MM-dd"));
    EXPECT_FALSE(Preferences().canIcheckUpdates());
}

TEST_F(PreferencesStore, SmallRulesOfTheAccessors)
{
    Preferences p;
    // The notification counts as active from one minute upwards; zero and negative values switch
    // it off.
    for (auto [minutes, active] : {std::pair{0, false}, {-1, false}, {1, true}, {90, true}}) {
        p.setAutoSaveNotification(minutes);
        EXPECT_EQ(p.isAutoSaveNotificationActive(), active) << minutes;
    }
    p.setTArmsWidth(false, 2.0f);
    // The bool selects one of two separate widths: setting the one for false to 2.0 leaves the one
    // for true at its default of 3.0.
    EXPECT_FLOAT_EQ(p.getTArmsWidth(true), 3.0f);
    EXPECT_FLOAT_EQ(p.getTArmsWidth(false), 2.0f);
    p.setArmsMinDiameterRF(1.1f);
    // With true the getter still gives 1.5 after the value was set to 1.1; only false returns what
    // was set.
    EXPECT_FLOAT_EQ(p.getArmsMinDiameterRF(true), 1.5f);
    EXPECT_FLOAT_EQ(p.getArmsMinDiameterRF(false), 1.1f);
    QByteArray common("x");
    // The call returns 0 and leaves the caller's array as it was, so a caller can tell from the
    // result that nothing was loaded.
    EXPECT_EQ(p.loadCommonPreference(3, common), 0);
    EXPECT_EQ(common, QByteArray("x"));
}

TEST_F(PreferencesStore, FactoryResetOfTheDisplaySettings)
{
    Preferences p;
    // Moves settings on both sides of the reset off their defaults: those it restores, and
    // auto-save, the three-button mouse and the bar radius, which it has to leave alone.
    p.setSelectionColorMeshes(Qt::cyan);
    p.setAmbientColor(Qt::white);
    p.setShininess(3);
    p.setAutoSaveNotification(9);
    p.setTempDocumentActive(false);
    p.setShowLogWindows(false);
    p.setMouseWheelSensibility(4);
    p.setAutoSaveActive(true);
    p.set3ButtonsMouse(true);
    p.setBarRadius(0.9f);
    p.resetPreferences();

    EXPECT_EQ(p.getSelectionColorMeshes(), QColor(255, 170, 0));
    EXPECT_EQ(p.getAmbientColor(), QColor(0, 0, 0));
    // The reset uses a different back colour from the load: (152, 25, 25) here, (0, 141, 211) once
    // an object is built from the store.
    EXPECT_EQ(p.getDefaultBackColorMeshes(), QColor(152, 25, 25));  // until the next load
    EXPECT_EQ(p.getShininess(), 64);
    EXPECT_EQ(p.getAutoSaveNotification(), 0);
    EXPECT_TRUE(p.isTempDocumentActive());
    EXPECT_TRUE(p.getShowLogWindows());
    EXPECT_EQ(p.getMouseWheelSensibility(), 0);
    EXPECT_EQ(p.getLanguagePref(), systemLanguage());
    // left alone
    EXPECT_TRUE(p.isAutoSaveActive());
    EXPECT_TRUE(p.use3ButtonsMouse());
    EXPECT_FLOAT_EQ(p.getBarRadius(), 0.9f);
    // saved
    EXPECT_EQ(getRaw("Shininess").toInt(), 64);
    // Must come before the next line, because the object built there writes the fixed colour over
    // this one while loading.
    EXPECT_EQ(getRaw("DefMeshBackColor").value<QColor>(), QColor(152, 25, 25));
    EXPECT_EQ(Preferences().getDefaultBackColorMeshes(), QColor(0, 141, 211));
}

// ---- SpaceMouse record ----

SpaceMouseData changedRecord()
{
    // A record with mixed values for the round trip. The patterns for activity and swap differ
    // from each other, and the speeds all differ and include negative ones, so a mixed-up index or
    // array shows.
    SpaceMouseData d;
    d.vendorId = 0x256F;
    d.productId = 0xC635;
    d.manufacturerName = "3Dconnexion";
    d.productName = "SpaceMouse Compact";
    d.dominant = true;
    d.zoomUpDown = false;
    d.led = false;
    d.axisSpeed = {10, -20, 30, -40, 50, -60};
    d.axisActive = {true, false, true, false, true, false};
    d.axisSwap = {false, true, true, false, false, true};
    d.threshold = 7;
    d.buttonFunction = {3, 2, 0, 9, 1};
    return d;
}

TEST_F(PreferencesStore, SpaceMouseRecordIsKeptInMemoryUntilASaveAll)
{
    const SpaceMouseData d = changedRecord();
    {
        // This object is destroyed without a save, so the check after the block shows that neither
        // the setter nor the destructor writes the record.
        Preferences a;
        a.setSpaceMouseData(d);
        EXPECT_EQ(a.getSpaceMouseData(), d);
    }
    EXPECT_EQ(Preferences().getSpaceMouseData(), SpaceMouseData());

    Preferences a;
    a.setSpaceMouseData(d);
    a.savePreferences();
    Preferences b;
    EXPECT_EQ(b.getSpaceMouseData(), d);

    // The keys as the store holds them.
    EXPECT_EQ(getRaw("SP_DEV_ID").toInt(), 0x256F);
    // The key names do not follow the fields: SP_DEV_ID holds the vendor id and SP_DEV_MA the
    // product id, SP_DEV_PR_NAME the manufacturer's name and SP_DEV_MA_NAME the product's.
    // Existing stores depend on this pairing.
    EXPECT_EQ(getRaw("SP_DEV_MA").toInt(), 0xC635);
    EXPECT_EQ(getRaw("SP_DEV_PR_NAME").toString(), "3Dconnexion");
    EXPECT_EQ(getRaw("SP_DEV_MA_NAME").toString(), "SpaceMouse Compact");
    EXPECT_TRUE(getRaw("SP_F0").toBool());
    EXPECT_FALSE(getRaw("SP_F1").toBool());
    EXPECT_FALSE(getRaw("SP_F2").toBool());
    // The digit in these keys is the array index from 0: SP_D3 is axisSpeed[3], SP_A5 is
    // axisActive[5], SP_S5 is axisSwap[5] and SP_B3 is buttonFunction[3].
    EXPECT_EQ(getRaw("SP_D3").toInt(), -40);
    EXPECT_FALSE(getRaw("SP_A5").toBool());
    EXPECT_TRUE(getRaw("SP_S5").toBool());
    EXPECT_EQ(getRaw("SP_B3").toInt(), 9);
    EXPECT_EQ(getRaw("SP_TH").toInt(), 7);
    // Whether the device is used is a setting of its own next to the record, so storing the record
    // leaves it at its default of true.
    EXPECT_TRUE(getRaw("SP_Use").toBool());
}

TEST_F(PreferencesStore, SpaceMouseKeysReadFromAStore)
{
    // Too large for 16 bits, so only the remainder is kept: 70000 - 65536 = 4464.
    putRaw("SP_DEV_ID", 70000);  // ids are 16 bits wide
    putRaw("SP_B2", 3);
    // A text that is no number gives the default speed of 0, and one that is no truth value gives
    // the default of true for the axis below.
    putRaw("SP_D0", "fast");
    putRaw("SP_A1", "sometimes");
    putRaw("SP_Use", false);
    Preferences p;
    const SpaceMouseData d = p.getSpaceMouseData();
    EXPECT_EQ(d.vendorId, 4464);
    EXPECT_EQ(d.buttonFunction[2], SpaceMouseData::NextStep);
    EXPECT_EQ(d.axisSpeed[0], 0);
    EXPECT_TRUE(d.axisActive[1]);
    EXPECT_FALSE(p.useSpaceMouse());
}

TEST_F(PreferencesStore, SpaceMouseResetKeepsTheIdentity)
{
    Preferences p;
    p.setSpaceMouseData(changedRecord());
    p.resetSpaceMouseData();
    // Starts from a default record and copies in only the four identity fields, so the comparison
    // also demands that speeds, axes, flags, threshold and buttons are back at their defaults.
    SpaceMouseData want;
    want.vendorId = 0x256F;
    want.productId = 0xC635;
    want.manufacturerName = "3Dconnexion";
    want.productName = "SpaceMouse Compact";
    EXPECT_EQ(p.getSpaceMouseData(), want);
}

}  // namespace
