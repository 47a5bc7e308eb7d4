// The supports step: after the bands and arms the user completes the framework
// with the support bars "bar_0" and "bar_1" (picked between bands, or made by
// the step between TADs or expander handles), the TAD ring kind and the tubes
// on the vestibular side of the bands, previews it, and gets "frameWork" and
// "supports" built in the background when moving on.
//
// cmdsupports.cpp: lifecycle, page, preview and framework build;
// cmdsupports_tubes.cpp: tubes; cmdsupports_bars.cpp: picked bars and their
// editor; cmdsupports_generated.cpp: bars the step makes; cmdsupports_checks.cpp:
// the definition check, the bar diameter, the design defaults and the ring kind.
#pragma once

#include <QString>
#include <vector>

#include "command.h"

class Curve3D;
class Marker3D;
class ObjectTransformer;
class scEditableCurve;
namespace meshkernel {
class Mesh;
}

class CmdSupports : public Command {
    Q_OBJECT
public:
    CmdSupports(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                int selectionFilter, MainWindow* mainWindow);
    ~CmdSupports() override;

    bool isCompleted() override;
    bool isDefined() override;
    // A bar with one end picked is not in a file: a save says so.
    QStringList workNotKept() const override;
    // The support bars drawn here are lost when an earlier step's design changes.
    bool holdsUserDefinitions() const override;
    bool applyPostProcessing() override;
    void initialize() override;
    void leave() override;
    void cleanResults() override;

    // ---- state read by the tests ----
    scEditableCurve* getEditor() const { return supportEditor; }
    ObjectTransformer* getTubeTransformer() const { return tubeTransformer; }
    int getDefiningSupport() const { return definingSupport; }
    int getPickedEndPoints() const { return pickedEndPoints; }
    bool isPickingTubePosition() const { return pickingTubePosition; }
    Curve3D* getSupport0Curve() const { return support0Curve; }
    Curve3D* getSupport1Curve() const { return support1Curve; }

    // ---- operations of the step ----
    void makeFrameWork(bool final);
    void cleanPreview();
    void deleteEditor();
    void updateUI();
    void check_supports();
    void resetPicking();
    void initEditor(const QString& editorName, const QString& defName, const QString& curveName, float armDistance);
    void generateAnteriorTADBar();
    void generateAnteriorK3282bar();
    void generatePosteriorK3282bar();
    void updateTubeUI();
    void removeTubes(bool notify);
    void updateGenericTubes();

    // The definition points of a picked bar: E0, E0 + s, E1 - s, E1 with
    // s = (E1 - E0) / 8.
    static std::vector<meshkernel::point> pickedBarDefinition(const meshkernel::point& e0,
                                                              const meshkernel::point& e1);
    // The first sample closer to the object than r + 0.1 (strict); -1 when none.
    static int firstCollision(const std::vector<meshkernel::point>& samples, Object3D* object, float r);
    // A tube mesh at the origin and its object name.
    static meshkernel::Mesh* makeTubeMesh(bool upper, bool right, bool catalogue, QString& name,
                                          const meshkernel::point& size, const meshkernel::point& hole,
                                          float holeLength, float filletRadius);
    static meshkernel::Mesh* makeGenericTubeMesh(int side, const meshkernel::point& size,
                                                 const meshkernel::point& hole, float holeLength,
                                                 float filletRadius);
    // The hole size that keeps a wall at least as thick as the fillet.
    static float limitedHole(float outer, float hole, float fillet);

public slots:
    void runCommand() override;
    void processCompleted() override;
    void onApply() override;
    void onPreview() override;

    void onEditSupport0();
    void onEditSupport1();
    void onPointPickedOnMesh(meshkernel::point p, int face, const QString& name);
    void onPickCurvePoint(meshkernel::point p, const QString& curveName);
    // A pick that met no object (an empty name): while end points are awaited
    // the user is told where to pick.
    void onObjectPicked(const QString& name);
    void supportTadsChanged();
    void generateDistalizerSupport();
    void onGenerateAutomaticTADBar();
    void onPrefChanged(double value);
    void onSavePrefs();
    void onResetPrefs();
    void onChangeRing();

    void onChangeTubes(bool);
    void onPickTubePosition();
    void onEditTube(bool on);
    void onRemoveTubes();
    void onToggleTubes(bool on);
    void onTubesHoled(bool on);
    void onChangeTubesHole(bool);
    void onChangeTubeLenght(double value);
    void onChangeTubeHeight(double value);
    void onChangeTubeWidth(double value);
    void onChangeTubeFilletRadius(double value);
    void onChangeTubeHoleHeight(double value);
    void onChangeTubeHoleWidth(double value);

signals:
    // A framework build of this step has been taken back.
    void jobFinished();

private:
    void connectUI();
    void disconnecUI();
    void setupTubes();
    void markModified();
    void startDefinition(int support);
    void editSupport(int support);
    void pickEndPoint(meshkernel::point p, const QString& name);
    void placeTube(meshkernel::point p, const QString& name);
    void endTubeMove();
    void keepTubeWalls(bool height, bool width);
    void showFramework(bool visible);
    bool genericTubesExist() const;
    Object3D* tubeOfSide(bool left) const;
    float editedDiameter() const;
    bool fourTadFramework() const;
    void refreshTree();
    void removeNamed(const QStringList& names);

    // The working arch, looked up when needed: a pointer kept across a cleared
    // scene would outlive the object.
    Object3D* workingArch() const;
    Curve3D* support0Curve = nullptr;
    Curve3D* support1Curve = nullptr;
    Curve3D* posteriorBarCurve = nullptr;
    scEditableCurve* supportEditor = nullptr;
    int definingSupport = -1;
    int pickedEndPoints = 0;
    Marker3D* firstPickMarker = nullptr;
    Marker3D* secondPickMarker = nullptr;
    QString firstPickObject;
    ObjectTransformer* tubeTransformer = nullptr;
    bool pickingTubePosition = false;
    bool finalBuild = false;

    QList<QMetaObject::Connection> connections;
};
