// The design-parameter defaults as a group: the reset of one group, and the
// exchange file "preferences.ini" (export, import, partial and damaged files).
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <optional>
#include <vector>

#include "test_preferences_support.h"

namespace {

// Both markers lie outside the group numbers 0 to 3, so a reset of a single group can never match
// them by number.
constexpr int kAll = 10;   // restored only by the reset of every group
constexpr int kNone = 11;  // never restored

// One design parameter with its expected reset behaviour. The value in changed has to differ from
// def, otherwise a restored parameter could not be told from one left alone.
struct Param {
    QString key;
    int group;
    float def;
    float changed;
    // Type-erased accessors let one loop handle plain float members, setters and getters that take
    // an extra bool, and flags mapped to 0 and 1.
    std::function<void(Preferences&, float)> set;
    std::function<float(const Preferences&)> get;
};

// Builds a Param from a plain setter and getter pair. A is deduced from the setter, so its
// parameter may be any type a float converts to; the getter has to return float. Accessors of
// another shape need a Param written out with lambdas.
template <typename A>
Param param(const char* key, int group, float def, float changed, void (Preferences::*set)(A),
            float (Preferences::*get)() const)
{
    return Param{key, group, def, changed, [set](Preferences& p, float v) { (p.*set)(v); },
                 [get](const Preferences& p) { return (p.*get)(); }};
}

using P = Preferences;

// Every design parameter of the exchange file (the two flags as 0/1), and the
// tessellation step, which only the reset of every group touches.
std::vector<Param> params()
{
    // Holds 39 entries: 23 in groups 0 to 3, 13 under kAll and 3 under kNone. The export test
    // compares the keys in the file with this table, so a new exported parameter needs an entry
    // here and a new count there.
    return {
        param("BandExternalOffset", 0, 0.8f, 1.8f, &P::setBandExternalOffset, &P::getBandExternalOffset),
        param("BandInternalOffset", 0, 0.03f, 0.13f, &P::setBandInternalOffset, &P::getBandInternalOffset),
        param("ExtensionExternalOffset", 0, 0.8f, 0.7f, &P::setExtensionExternalOffset,
              &P::getExtensionExternalOffset),
        param("ExtensionInternalOffset", 0, 0.03f, 0.06f, &P::setExtensionInternalOffset,
              &P::getExtensionInternalOffset),
        param("ArmsRadius", 1, 0.8f, 0.9f, &P::setArmsRadiusRF, &P::getArmsRadiusRF),
        param("ArmsTBRadius", 1, 0.75f, 0.7f, &P::setArmsRadiusTB, &P::getArmsRadiusTB),
        param("ArmsTBLowerArchRadius", 1, 0.65f, 0.6f, &P::setArmsRadiusTBLow, &P::getArmsRadiusTBLow),
        param("ArmMaxPathRadius", 1, 3.0f, 4.0f, &P::setArmMaxPathRadius, &P::getArmMaxPathRadius),
        param("ArmDistanceFromRef", 1, 0.6f, 0.5f, &P::setArmDistanceFromRef, &P::getArmDistanceFromRef),
        param("ArmPlenkDistanceFromRef", 1, 1.0f, 1.5f, &P::setArmPlenkDistanceFromRef,
              &P::getArmPlenkDistanceFromRef),
        Param{"TArmsWidth2", 1, 2.5f, 2.0f, [](P& p, float v) { p.setTArmsWidth(false, v); },
              [](const P& p) { return p.getTArmsWidth(false); }},
        Param{"TArmsWidth4", 1, 3.0f, 3.5f, [](P& p, float v) { p.setTArmsWidth(true, v); },
              [](const P& p) { return p.getTArmsWidth(true); }},
        param("BarRadius", 2, 0.6f, 0.7f, &P::setBarRadius, &P::getBarRadius),
        param("TADBarRadius", 2, 0.45f, 0.55f, &P::setTADBarRadius, &P::getTADBarRadius),
        param("TubeLenght", 2, 3.65f, 4.0f, &P::setTubeLenght, &P::getTubeLenght),
        param("TubeWidth", 2, 2.0f, 2.2f, &P::setTubeWidth, &P::getTubeWidth),
        param("TubeFilletRadius", 2, 0.3f, 0.2f, &P::setTubeFilletRadius, &P::getTubeFilletRadius),
        param("TubeHeight", 2, 2.35f, 2.5f, &P::setTubeHeight, &P::getTubeHeight),
        param("TubeHoleWidth", 2, 0.8f, 0.9f, &P::setTubeHoleWidth, &P::getTubeHoleWidth),
        param("TubeHoleHeight", 2, 0.8f, 0.7f, &P::setTubeHoleHeight, &P::getTubeHoleHeight),
        param("RetainerExternalOffset", 3, 0.6f, 0.65f, &P::setRetainerExternalOffset,
              &P::getRetainerExternalOffset),
        param("RetainerInternalOffset", 3, 0.02f, 0.04f, &P::setRetainerInternalOffset,
              &P::getRetainerInternalOffset),
        param("RetainerSupportRadius", 3, 0.6f, 0.75f, &P::setRetainerSupportRadius,
              &P::getRetainerSupportRadius),
        param("AnalogHoleCompensation", kAll, 0.1f, 0.15f, &P::setAnalogHoleCompensation,
              &P::getAnalogHoleCompensation),
        param("FaceOffset", kAll, 0.5f, 0.6f, &P::setFaceOffset, &P::getFaceOffset),
        param("FaceFrontalThickness", kAll, 4.5f, 5.0f, &P::setFaceFrontalThickness, &P::getFaceFrontalThickness),
        param("FaceChinThickness", kAll, 4.5f, 4.0f, &P::setFaceChinThickness, &P::getFaceChinThickness),
        param("ArmsMaxDiameter", kAll, 1.7f, 1.6f, &P::setArmsMaxDiameterRF, &P::getArmsMaxDiameterRF),
        Param{"ArmsMinDiameter", kAll, 1.5f, 2.0f, [](P& p, float v) { p.setArmsMinDiameterRF(v); },
              [](const P& p) { return p.getArmsMinDiameterRF(false); }},
        param("ArmsMaxTBDiameter", kAll, 1.7f, 1.8f, &P::setArmsMaxDiameterTB, &P::getArmsMaxDiameterTB),
        param("ArmsMinTBDiameter", kAll, 1.4f, 1.3f, &P::setArmsMinDiameterTB, &P::getArmsMinDiameterTB),
        param("ArmsMaxLowDiameter", kAll, 1.6f, 1.5f, &P::setArmsMaxDiameterTBLow, &P::getArmsMaxDiameterTBLow),
        param("ArmsMinLowDiameter", kAll, 1.2f, 1.1f, &P::setArmsMinDiameterTBLow, &P::getArmsMinDiameterTBLow),
        param("TRingExternalRadius", kAll, 2.15f, 2.5f, &P::setRingExternalRadius, &P::getRingExternalRadius),
        param("TransferBiteHolesOffset", kAll, 0.03f, 0.05f, &P::setTransferBiteHoleOffset,
              &P::getTransferBiteHoleOffset),
        param("DDConnectionGap", kAll, 0.0f, 0.3f, &P::setDigitalDistalizerConnectionGap,
              &P::getDigitalDistalizerConnectionGap),
        param("AdditionaArmsRadius", kNone, 0.5f, 0.4f, &P::setAdditionalArmRadius, &P::getAdditionalArmRadius),
        Param{"ModelTag", kNone, 1.0f, 0.0f, [](P& p, float v) { p.setModelTagUsed(v != 0.0f); },
              [](const P& p) { return p.addModelTag() ? 1.0f : 0.0f; }},
        Param{"ConformRPEsArms", kNone, 1.0f, 0.0f, [](P& p, float v) { p.setConformRPEsArms(v != 0.0f); },
              [](const P& p) { return p.conformRPEsArms() ? 1.0f : 0.0f; }},
    };
}

// Moves every table entry off its default through its setter. Tessellation is set separately
// because it is no part of the table; 0.4 is distinct from its default of 0.2, so a reset can be
// seen.
void setAllChanged(Preferences& p)
{
    for (const Param& x : params()) x.set(p, x.changed);
    p.setTessellation(0.4f);
}

// Adds a temporary folder to the empty-store fixture, so the exchange files of a test live apart
// from the preferences store and vanish with the fixture object.
class DesignParameters : public EmptyStore {
protected:
    QString file(const QString& name) const { return dir.filePath(name); }
    void write(const QString& path, const QByteArray& content) const
    {
        // ASSERT_TRUE returns from the enclosing function, which is why this helper returns void.
        // A failure ends the helper, not the calling test. The file is flushed and closed when f
        // goes out of scope.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        // A file that cannot be opened and an empty file both give an empty array, so callers have
        // to check for content they expect.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

TEST_F(DesignParameters, ResetOfAGroupRestoresExactlyItsMembersAndSaves)
{
    // Covers the four real groups, then numbers above 3 (4 and 7) and below 0 (-1 and -5), which
    // all mean a reset of every group.
    for (int group : {0, 1, 2, 3, 4, 7, -1, -5}) {
        SCOPED_TRACE(group);
        // The store has to be emptied before p is built, because construction loads from it and
        // would pick up what the previous group left behind.
        clearStore();
        Preferences p;
        setAllChanged(p);
        p.resetWizardPreferencesGroup(group);
        const bool every = group < 0 || group > 3;
        // Built after the reset, so its values come from the store and show that the reset saved
        // its result.
        Preferences reloaded;
        for (const Param& x : params()) {
            SCOPED_TRACE(x.key.toStdString());
            // For group 2, BarRadius returns to 0.6 while ArmsRadius, in group 1, stays at 0.9.
            // For group 7, FaceOffset returns to 0.5 as a kAll entry, yet AdditionaArmsRadius
            // stays at 0.4 because it is kNone.
            const bool restored = every ? (x.group <= 3 || x.group == kAll) : x.group == group;
            const float want = restored ? x.def : x.changed;
            EXPECT_FLOAT_EQ(x.get(p), want);
            EXPECT_FLOAT_EQ(x.get(reloaded), want);
        }
        EXPECT_FLOAT_EQ(p.getTessellation(), every ? 0.2f : 0.4f);
        EXPECT_FLOAT_EQ(reloaded.getTessellation(), every ? 0.2f : 0.4f);
    }
}

TEST_F(DesignParameters, ExportWritesTheThirtyNineDesignKeysOnly)
{
    Preferences p;
    // 0.75 is exact in binary, so the whole line can be matched in the file. 0.8 is not, so only
    // the beginning of its text is compared.
    p.setBarRadius(0.75f);
    // The colour and the designer's name are given values to show that settings outside the design
    // group stay out of the file even when they have been changed.
    p.setSelectionColorMeshes(Qt::blue);
    p.setDesignerName("Anna");
    const QString path = file("preferences.ini");
    p.exportPreferences(path);

    const QByteArray content = read(path);
    EXPECT_TRUE(content.startsWith("[Preferences]")) << content.constData();
    EXPECT_TRUE(content.contains("\nBandExternalOffset=0.8")) << content.constData();
    EXPECT_TRUE(content.contains("\nBarRadius=0.75\n")) << content.constData();
    EXPECT_TRUE(content.contains("\nModelTag=true\n")) << content.constData();
    EXPECT_TRUE(content.contains("\nConformRPEsArms=true\n")) << content.constData();
    // These are searched as substrings of the whole file, so "SP_" and "Recent" each rule out a
    // family of keys.
    for (const char* absent : {"tas_arm_editing", "SelMeshColor", "DesignerName", "Language", "SP_", "Recent",
                               "FrameWorkTessellation"})
        EXPECT_FALSE(content.contains(absent)) << absent;

    QSettings ini(path, QSettings::IniFormat);
    QStringList keys = ini.allKeys();
    EXPECT_EQ(keys.size(), 39);
    // Floats are written as the settings library writes them and read back exactly.
    EXPECT_EQ(ini.value("Preferences/BandExternalOffset").toFloat(), 0.8f);
    EXPECT_EQ(ini.value("Preferences/TADBarRadius").toFloat(), 0.45f);
    // Together with the count of 39, finding each of the 39 distinct table keys proves that the
    // file holds exactly this set and nothing more.
    for (const Param& x : params()) EXPECT_TRUE(keys.contains("Preferences/" + x.key)) << x.key.toStdString();
}

TEST_F(DesignParameters, ExportThenImportGivesEveryValueBackInMemoryOnly)
{
    const QString path = file("preferences.ini");
    {
        Preferences a;
        setAllChanged(a);
        a.exportPreferences(path);
    }
    // Without this, b would load the changed values that the setters of a had saved, and the
    // import would prove nothing.
    clearStore();
    Preferences b;
    b.importPreferences(path);
    for (const Param& x : params()) EXPECT_FLOAT_EQ(x.get(b), x.changed) << x.key.toStdString();
    EXPECT_TRUE(b.allowTADSArmEditing());
    EXPECT_FLOAT_EQ(b.getTessellation(), 0.2f);  // not part of the file

    // The import itself does not save; the next save-all does.
    Preferences before;
    // A second object reads the store while b holds the imported values in memory; it still finds
    // the defaults, so the import wrote nothing.
    for (const Param& x : params()) EXPECT_FLOAT_EQ(x.get(before), x.def) << x.key.toStdString();
    b.savePreferences();
    Preferences after;
    for (const Param& x : params()) EXPECT_FLOAT_EQ(x.get(after), x.changed) << x.key.toStdString();
}

TEST_F(DesignParameters, ExportIntoAnExistingFileKeepsItsOtherContent)
{
    const QString path = file("shared.ini");
    // One key is known to the export and gets overwritten, 5 becoming 0.8. The unknown key and the
    // foreign section have to survive.
    write(path, "[Other]\nx=1\n\n[Preferences]\nBandExternalOffset=5\nExtra=keep\n");
    Preferences p;
    p.exportPreferences(path);
    QSettings ini(path, QSettings::IniFormat);
    EXPECT_EQ(ini.value("Other/x").toInt(), 1);
    EXPECT_EQ(ini.value("Preferences/Extra").toString(), "keep");
    EXPECT_FLOAT_EQ(ini.value("Preferences/BandExternalOffset").toFloat(), 0.8f);
}

TEST_F(DesignParameters, ImportTakesDefaultsForWhatTheFileLacksOrCannotBeRead)
{
    // One input file and the single parameter it should set. With an empty key no parameter
    // matches, so the import is expected to leave each one at its default.
    struct Case {
        const char* name;
        std::optional<QByteArray> content;  // nullopt: no file at all
        QString key;                        // the one value the file gives, if any
        float value;
    };
    // In the last case, nan and inf parse as floats but are not accepted as values, and the
    // settings library reads "1, 2" as a list because of the comma. TubeWidth shows that a good
    // line among damaged ones still counts.
    const Case cases[] = {
        {"one key", QByteArray("[Preferences]\nBandExternalOffset=1.2\n"), "BandExternalOffset", 1.2f},
        {"other section", QByteArray("[Other]\nBandExternalOffset=1.2\nArmsRadius=0.9\n"), {}, 0},
        {"no section", QByteArray("BandExternalOffset=1.2\nArmsRadius=0.9\n"), {}, 0},
        {"empty file", QByteArray(), {}, 0},
        {"missing file", std::nullopt, {}, 0},
        {"binary", QByteArray("\x00\xff\xfe[Pref\x01=\n\\", 12) + QByteArray(2000, '\x80'), {}, 0},
        {"damaged values",
         QByteArray("[Preferences]\nBarRadius=abc\nArmsRadius=nan\nTADBarRadius=inf\nModelTag=perhaps\n"
                    "TubeHeight=1, 2\nConformRPEsArms=\nTubeWidth=2.5\nFaceOffset=\n"),
         "TubeWidth", 2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearStore();
        Preferences p;
        // Starting from changed values shows that the import itself puts the defaults in; a
        // parameter it merely skipped would keep its changed value and fail.
        setAllChanged(p);
        const QString path = file(QString("in_%1.ini").arg(c.name).replace(' ', '_'));
        if (c.content) write(path, *c.content);
        p.importPreferences(path);
        for (const Param& x : params()) {
            SCOPED_TRACE(x.key.toStdString());
            EXPECT_FLOAT_EQ(x.get(p), x.key == c.key ? c.value : x.def);
        }
        // Tessellation is no part of the exchange file, so the import leaves the 0.4 from
        // setAllChanged alone instead of giving it a default.
        EXPECT_FLOAT_EQ(p.getTessellation(), 0.4f);
    }
}

TEST_F(DesignParameters, ExportToAPathThatCannotBeWrittenChangesNothing)
{
    Preferences p;
    p.setBarRadius(0.75f);
    // The path exists but names a folder, so opening it as an ini file for writing fails. The
    // export has to leave both the folder and the values in memory as they were.
    p.exportPreferences(dir.path());  // a folder, not a file
    EXPECT_FLOAT_EQ(p.getBarRadius(), 0.75f);
    EXPECT_TRUE(QFileInfo(dir.path()).isDir());
}

}  // namespace
