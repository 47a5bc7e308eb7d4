// Per-user settings of Vistrada Designer: one object per run, reached through the
// running application (OS_application::getPreferences / OS_application::preferences),
// the main window's getPrefs() or the pointer every command keeps.
//
// The object mirrors the user's settings store (QSettings on the application's
// organisation domain and name, group "Preferences"). A setter assigns its member
// and rewrites the whole store (savePreferences()), except the colour setters other
// than setAmbientColor/setSpecularColor, setALTasMDC and setSpaceMouseData, which
// only change memory until the next save-all. Nothing saves at exit.
//
// GUI thread only: background jobs get copies of the values they need.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector3D>

#include <vector>

#include "spacemousedata.h"

class QSettings;
struct SceneStyle;

class Preferences : public QObject {
    Q_OBJECT
public:
    // How construction treats the store: the application's object reads it and
    // writes it back whole (defaults filled in); a read-only object only reads it
    // and leaves the store as it found it until one of its saving setters runs.
    enum class StoreAccess { ReadWrite, ReadOnly };

    explicit Preferences(QObject* parent = nullptr, StoreAccess access = StoreAccess::ReadWrite);
    ~Preferences() override;

    // Reads every key from the store (defaults for missing or unreadable values),
    // then writes the whole store back.
    void loadPreferences();
    // Save-all: rewrites every saved key of the group "Preferences".
    void savePreferences();

    // ---- general settings ----
    int getLanguagePref() const { return language; }  // 1 Italian, anything else English
    void setLanguagePref(int value);
    QByteArray getWindowGeometry() const { return windowGeometry; }
    void setWindowGeometry(const QByteArray& value);
    QByteArray getWindowState() const { return windowState; }
    void setWindowState(const QByteArray& value);
    bool getShowLogWindows() const { return showLogWindows; }
    void setShowLogWindows(bool value);
    int getMouseWheelSensibility() const { return mouseWheelSensibility; }
    void setMouseWheelSensibility(int value);
    QString getDesignerName() const { return designerName; }
    void setDesignerName(const QString& value);
    QString getDesignerEmail() const { return designerEmail; }
    void setDesignerEmail(const QString& value);
    int getAutoSaveNotification() const { return autoSaveNotification; }  // minutes
    bool isAutoSaveNotificationActive() const { return autoSaveNotification > 0; }
    void setAutoSaveNotification(int minutes);
    bool isAutoSaveActive() const { return autoSave; }
    void setAutoSaveActive(bool value);
    bool isTempDocumentActive() const { return tempDocument; }
    void setTempDocumentActive(bool value);
    int getShininess() const { return shininess; }
    void setShininess(int value);
    bool isALTasMDC() const { return altAsDoubleClick; }
    void setALTasMDC(bool value);  // memory only
    bool simplifiedDialogs() const { return nonNativeFileDialog; }
    void setSimplifiedDialogs(bool value);
    bool use3ButtonsMouse() const { return threeButtonsMouse; }
    void set3ButtonsMouse(bool value);
    int getPreviewArchesOpacity() const { return previewArchesOpacity; }  // percent
    void setPreviewArchesOpacity(int value);
    int getSelectionRadiusDefault() const { return selectionDefault; }
    void setSelectionRadiusDefault(int value);
    int getSelectionRadiusPref1() const { return selectionPref1; }
    void setSelectionRadiusPref1(int value);
    int getSelectionRadiusPref2() const { return selectionPref2; }
    void setSelectionRadiusPref2(int value);
    float getTessellation() const { return frameWorkTessellation; }  // mm
    void setTessellation(float value);
    bool showTesselation() const { return showTessellation; }  // read only, never saved
    bool useSpaceMouse() const { return spaceMouseUse; }
    void setSpaceMouse(bool value);

    // ---- update-check day ("yyyy-MM-dd") ----
    // True when the stored day lies before today.
    bool canIcheckUpdates() const;
    QString getLastUpdateDataCheck() const { return lastUpdateCheck; }
    void setLastUpdateDateCheckToNow();
    void setLastUpdateDateCheck(const QString& day);

    // The platform's temporary folder (the save command keeps its temporary document there).
    QString getTempPath() const;

    // Display settings back to factory values, then save-all.
    void resetPreferences();
    // Unused hooks kept for compatibility: the first returns 0 and touches nothing,
    // the second does nothing.
    int loadCommonPreference(int index, QByteArray& data);
    void saveCommonPreferences();

    // ---- colours: the plain getter returns the QColor, the Vec getter its red,
    // green and blue as floats in 0..1. Setters change memory only, except
    // setAmbientColor and setSpecularColor, which save. ----
    QColor getDefaultColorUp() const { return defColorUp; }
    QVector3D getDefaultColorUpVec() const;
    void setDefaultColorUp(const QColor& c);
    QColor getDefaultColorDown() const { return defColorDown; }
    QVector3D getDefaultColorDownVec() const;
    void setDefaultColorDown(const QColor& c);
    QColor getDefaultColorMeshes() const { return defMeshColor; }
    QVector3D getDefaultColorMeshesVec() const;
    void setDefaultColorMeshes(const QColor& c);
    QColor getDefaultBackColorMeshes() const { return defMeshBackColor; }
    QVector3D getDefaultBackColorMeshesVec() const;
    void setDefaultBackColorMeshes(const QColor& c);
    QColor getDefaultColorPlanes() const { return defPlaneColor; }
    QVector3D getDefaultColorPlanesVec() const;
    void setDefaultColorPlanes(const QColor& c);
    QColor getDefaultColorAxis() const { return defAxisColor; }
    QVector3D getDefaultColorAxisVec() const;
    void setDefaultColorAxis(const QColor& c);
    QColor getDefaultColorCurves() const { return defCurveColor; }
    QVector3D getDefaultColorCurvesVec() const;
    void setDefaultColorCurves(const QColor& c);
    QColor getDefaultColorPoints() const { return defPointColor; }
    QVector3D getDefaultColorPointsVec() const;
    void setDefaultColorPoints(const QColor& c);
    QColor getSelectionColorMeshes() const { return selMeshColor; }
    QVector3D getSelectionColorMeshesVec() const;
    void setSelectionColorMeshes(const QColor& c);
    QColor getSelectionBackColorMeshes() const { return selBackMeshColor; }
    QVector3D getSelectionBackColorMeshesVec() const;
    void setSelectionBackColorMeshes(const QColor& c);
    QColor getSelectionColorMeshesPartial() const { return selPartialMeshColor; }
    QVector3D getSelectionColorMeshesPartialVec() const;
    void setSelectionColorMeshesPartial(const QColor& c);
    QColor getSelectionBackColorMeshesPartial() const { return selPartialMeshBackColor; }
    QVector3D getSelectionBackColorMeshesPartialVec() const;
    void setSelectionBackColorMeshesPartial(const QColor& c);
    QColor getSelectionColorPlanes() const { return selPlaneColor; }
    QVector3D getSelectionColorPlanesVec() const;
    void setSelectionColorPlanes(const QColor& c);
    QColor getSelectionColorAxis() const { return selAxisColor; }
    QVector3D getSelectionColorAxisVec() const;
    void setSelectionColorAxis(const QColor& c);
    QColor getSelectionColorCurves() const { return selCurveColor; }
    QVector3D getSelectionColorCurvesVec() const;
    void setSelectionColorCurves(const QColor& c);
    QColor getSelectionColorPoints() const { return selPointColor; }
    QVector3D getSelectionColorPointsVec() const;
    void setSelectionColorPoints(const QColor& c);
    QColor getAmbientColor() const { return ambientColor; }
    QVector3D getAmbientColorVec() const;
    void setAmbientColor(const QColor& c);  // saves
    // The colours scene objects draw with, as these preferences set them.
    SceneStyle sceneStyle() const;
    QColor getSpecularColor() const { return specularColor; }
    QVector3D getSpecularColorVec() const;
    void setSpecularColor(const QColor& c);  // saves

    // ---- design-parameter defaults (lengths in mm); every setter saves ----
    float getBandExternalOffset() const { return bandExternalOffset; }
    void setBandExternalOffset(float v);
    float getBandInternalOffset() const { return bandInternalOffset; }
    void setBandInternalOffset(float v);
    float getExtensionExternalOffset() const { return extensionExternalOffset; }
    void setExtensionExternalOffset(float v);
    float getExtensionInternalOffset() const { return extensionInternalOffset; }
    void setExtensionInternalOffset(float v);
    float getArmsRadiusRF() const { return armsRadius; }
    void setArmsRadiusRF(float v);
    float getArmsRadiusTB() const { return armsTBRadius; }
    void setArmsRadiusTB(float v);
    float getArmsRadiusTBLow() const { return armsTBLowerArchRadius; }
    void setArmsRadiusTBLow(float v);
    float getArmMaxPathRadius() const { return armMaxPathRadius; }
    void setArmMaxPathRadius(float v);
    float getArmDistanceFromRef() const { return armDistanceFromRef; }
    void setArmDistanceFromRef(float v);
    float getArmPlenkDistanceFromRef() const { return armPlenkDistanceFromRef; }
    void setArmPlenkDistanceFromRef(float v);
    float getBarRadius() const { return barRadius; }
    void setBarRadius(float v);
    float getTADBarRadius() const { return tadBarRadius; }
    void setTADBarRadius(float v);
    float getAnalogHoleCompensation() const { return analogHoleCompensation; }
    void setAnalogHoleCompensation(float v);
    float getRetainerExternalOffset() const { return retainerExternalOffset; }
    void setRetainerExternalOffset(float v);
    float getRetainerInternalOffset() const { return retainerInternalOffset; }
    void setRetainerInternalOffset(float v);
    float getRetainerSupportRadius() const { return retainerSupportRadius; }
    void setRetainerSupportRadius(float v);
    bool allowTADSArmEditing() const { return true; }
    float getFaceOffset() const { return faceOffset; }
    void setFaceOffset(float v);
    float getFaceFrontalThickness() const { return faceFrontalThickness; }
    void setFaceFrontalThickness(float v);
    float getFaceChinThickness() const { return faceChinThickness; }
    void setFaceChinThickness(float v);
    float getArmsMaxDiameterRF() const { return armsMaxDiameter; }
    void setArmsMaxDiameterRF(float v);
    // With true the factory minimum 1.5 whatever is stored; with false the stored value.
    float getArmsMinDiameterRF(bool factory) const;
    void setArmsMinDiameterRF(float v);
    float getArmsMaxDiameterTB() const { return armsMaxTBDiameter; }
    void setArmsMaxDiameterTB(float v);
    float getArmsMinDiameterTB() const { return armsMinTBDiameter; }
    void setArmsMinDiameterTB(float v);
    float getArmsMaxDiameterTBLow() const { return armsMaxLowDiameter; }
    void setArmsMaxDiameterTBLow(float v);
    float getArmsMinDiameterTBLow() const { return armsMinLowDiameter; }
    void setArmsMinDiameterTBLow(float v);
    // true: "TArmsWidth4"; false: "TArmsWidth2".
    float getTArmsWidth(bool four) const { return four ? tArmsWidth4 : tArmsWidth2; }
    void setTArmsWidth(bool four, float v);
    float getRingExternalRadius() const { return tRingExternalRadius; }
    void setRingExternalRadius(float v);
    float getAdditionalArmRadius() const { return additionalArmsRadius; }
    void setAdditionalArmRadius(float v);
    bool addModelTag() const { return modelTag; }
    void setModelTagUsed(bool v);
    float getTubeLenght() const { return tubeLenght; }
    void setTubeLenght(float v);
    float getTubeWidth() const { return tubeWidth; }
    void setTubeWidth(float v);
    float getTubeHeight() const { return tubeHeight; }
    void setTubeHeight(float v);
    float getTubeFilletRadius() const { return tubeFilletRadius; }
    void setTubeFilletRadius(float v);
    float getTubeHoleWidth() const { return tubeHoleWidth; }
    void setTubeHoleWidth(float v);
    float getTubeHoleHeight() const { return tubeHoleHeight; }
    void setTubeHoleHeight(float v);
    float getTransferBiteHoleOffset() const { return transferBiteHolesOffset; }
    void setTransferBiteHoleOffset(float v);
    float getDigitalDistalizerConnectionGap() const { return ddConnectionGap; }
    void setDigitalDistalizerConnectionGap(float v);
    bool conformRPEsArms() const { return conformRPEsArmsFlag; }
    void setConformRPEsArms(bool v);

    // ---- design-parameter group operations ----
    // Reads the forty design-parameter keys ("Preferences/<key>") from any settings
    // object; missing or unreadable values take their factory default. Does not save.
    void loadWizardPreferencesImpl(const QSettings& settings);
    // Writes the thirty-nine saved design-parameter keys by bare name; the caller
    // has the group "Preferences" open.
    void saveWizardPreferencesImpl(QSettings& settings) const;
    // 0 bands and extensions, 1 arms, 2 bars and tubes, 3 retainer, any other value
    // every group plus the tessellation step and the shared design values; then save-all.
    void resetWizardPreferencesGroup(int group);
    // The exchange file ("preferences.ini", INI format, section "Preferences").
    void exportPreferences(QString path);
    // Reads the design parameters from an exchange file; memory only.
    void importPreferences(QString path);

    // ---- SpaceMouse record ----
    SpaceMouseData getSpaceMouseData() const { return spaceMouse; }
    void setSpaceMouseData(const SpaceMouseData& data);  // memory only
    void resetSpaceMouseData();                          // settings only, memory only
    void loadSpaceMouseData(QSettings* settings);
    void saveSpaceMouseData(QSettings* settings);

    // ---- recent documents and imports (most recent first) ----
    void appendRecentDoc(const QString& path);
    void appendRecentImport(const QString& path);
    void removeRecentDoc(const QString& path);
    void removeRecentImport(const QString& path);
    // Six entries, files that are gone (or folders) as empty slots; prunes the list and saves.
    QStringList getRecentDocs();
    QStringList getRecentImports() const { return recentImports; }

    // Number of recent entries each store keeps.
    static constexpr int kStoredRecentDocs = 6;
    static constexpr int kStoredRecentImports = 4;
    static constexpr int kMaxRecentInMemory = 8;

    // ---- glTF container key (gltfcontainer.cpp) ----
    // The 32-byte AES-256 key of the encrypted glTF container (".gle"): the store's
    // "Preferences/containerKey", 64 hexadecimal digits; a missing or malformed value
    // gives the built-in default that every installation shares. Read from the store
    // at every call, never saved by save-all, never logged.
    static QByteArray getContainerKey();
    // ---- end of glTF container key ----

signals:
    // A value the scene draws or reacts with changed: a colour, the mouse scheme
    // (three-button mouse, Alt-click as double click), or all of them after a load
    // or a reset.
    void displayChanged();

private:
    // Reads every key from the store, without writing it.
    void readStore();

    // The design-parameter floats as one table: key, member, factory value and
    // reset group (0..3, kAllGroups: only the reset of every group, kNoGroup: never reset).
    static constexpr int kAllGroups = -2;
    static constexpr int kNoGroup = -1;
    struct DesignFloat {
        const char* key;
        float Preferences::*member;
        float factory;
        int group;
    };
    struct ColourKey {
        const char* key;
        QColor Preferences::*member;
        QColor factory;
    };
    static const std::vector<DesignFloat>& designFloats();
    static const std::vector<ColourKey>& colourKeys();
    void restoreDesignGroup(int group);

    int language = 0;
    int autoSaveNotification = 0;
    bool autoSave = false;
    bool tempDocument = true;
    bool altAsDoubleClick = false;
    bool nonNativeFileDialog = false;
    QByteArray windowGeometry;
    QByteArray windowState;

    QColor defColorUp{200, 200, 200};
    QColor defColorDown{0, 0, 0};
    QColor defMeshColor{255, 255, 255};
    QColor defMeshBackColor{0, 141, 211};
    QColor defPlaneColor{128, 128, 128};
    QColor defAxisColor{0, 0, 255};
    QColor defCurveColor{0, 195, 0};
    QColor defPointColor{255, 0, 255};
    QColor selMeshColor{255, 170, 0};
    QColor selBackMeshColor{215, 63, 63};
    QColor selPartialMeshColor{255, 0, 0};
    QColor selPartialMeshBackColor{128, 0, 0};
    QColor selPlaneColor{174, 174, 174};
    QColor selAxisColor{255, 255, 0};
    QColor selCurveColor{255, 255, 0};
    QColor selPointColor{255, 0, 0};
    QColor ambientColor{0, 0, 0};
    QColor specularColor{230, 230, 230};

    int shininess = 64;
    bool showLogWindows = true;
    int mouseWheelSensibility = 0;
    int previewArchesOpacity = 50;
    int selectionDefault = 10;
    int selectionPref1 = 25;
    int selectionPref2 = 50;

    // design-parameter defaults
    float bandExternalOffset = 0.8f;
    float bandInternalOffset = 0.03f;
    float extensionExternalOffset = 0.8f;
    float extensionInternalOffset = 0.03f;
    float armsRadius = 0.8f;
    float armMaxPathRadius = 3.0f;
    float armDistanceFromRef = 0.6f;
    float armPlenkDistanceFromRef = 1.0f;
    float barRadius = 0.6f;
    float tadBarRadius = 0.45f;
    float analogHoleCompensation = 0.1f;
    float retainerExternalOffset = 0.6f;
    float retainerInternalOffset = 0.02f;
    float retainerSupportRadius = 0.6f;
    float armsTBLowerArchRadius = 0.65f;
    float armsTBRadius = 0.75f;
    bool tasArmEditing = true;
    float additionalArmsRadius = 0.5f;
    float faceOffset = 0.5f;
    float faceFrontalThickness = 4.5f;
    float faceChinThickness = 4.5f;
    float armsMaxLowDiameter = 1.6f;
    float armsMinLowDiameter = 1.2f;
    float armsMaxDiameter = 1.7f;
    float armsMinDiameter = 1.5f;
    float armsMaxTBDiameter = 1.7f;
    float armsMinTBDiameter = 1.4f;
    float tArmsWidth2 = 2.5f;
    float tArmsWidth4 = 3.0f;
    float tRingExternalRadius = 2.15f;
    bool modelTag = true;
    float tubeLenght = 3.65f;
    float tubeWidth = 2.0f;
    float tubeFilletRadius = 0.3f;
    float tubeHeight = 2.35f;
    float tubeHoleWidth = 0.8f;
    float tubeHoleHeight = 0.8f;
    float transferBiteHolesOffset = 0.03f;
    float ddConnectionGap = 0.0f;
    bool conformRPEsArmsFlag = true;

    float frameWorkTessellation = 0.2f;
    bool showTessellation = false;

    QStringList recentDocs;
    QStringList recentImports;

    QString designerName;
    QString designerEmail;
    QString lastUpdateCheck;
    bool threeButtonsMouse = false;
    bool spaceMouseUse = true;
    SpaceMouseData spaceMouse;
};
