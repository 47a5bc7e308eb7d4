// The retainer supports step: two support bars, each joining two points picked
// on the retainer bands and lifted 3 mm off them, edited as curves with the
// editable curve tool; leaving the step builds the retainer framework with its
// holes, supports and additional arms in the background ("frameWork",
// "supports"). The support diameter is a design parameter of the project.
#pragma once

#include <vector>

#include "Vec.h"
#include "command.h"

class Curve3D;
class Marker3D;
class Object3D;
class scEditableCurve;
struct WorkerMakeFramework;
template <typename T>
class QFutureWatcher;

class CmdRetainerSupports : public Command {
    Q_OBJECT
public:
    CmdRetainerSupports(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                        int selectionFilter, MainWindow* mainWindow);
    ~CmdRetainerSupports() override;

    bool isCompleted() override;
    bool isDefined() override;
    bool applyPostProcessing() override;
    void initialize() override;
    void leave() override;
    void cleanResults() override;

    // The six definition points of a support from its two end points and the
    // unit normals of their faces: the lower end, lifted 3 mm, two middle
    // points, the higher end lifted, the higher end.
    static std::vector<meshkernel::point> makeSupportDefinition(const meshkernel::point& p0,
                                                                const meshkernel::point& n0,
                                                                const meshkernel::point& p1,
                                                                const meshkernel::point& n1);
    bool isBuilding() const { return m_watcher != nullptr; }
    int currentSupport() const { return m_currentSupport; }
    int pickCount() const { return m_pickCount; }
    scEditableCurve* editor() const { return m_editor; }

public slots:
    void runCommand() override;
    void onApply() override;
    void onPreview() override;
    void processCompleted() override;
    void onPointPickedOnMesh(meshkernel::point p, int face, QString name);
    // A double click that hit nothing while a support's ends are awaited: said.
    void onPickMissed();
    void onEditSupport0();
    void onEditSupport1();
    void onSavePrefs();
    void onResetPrefs();
    void onPrefChanged(double value);

private:
    void connectUI();
    void disconnecUI();
    void cleanPreview();
    void deleteEditor();
    void initEditor(const QString& index, const QString& definition, const QString& curve, float radius);
    void makeFrameWork(bool final);
    void resetPicking();
    void updateUI();
    void check_supports();
    void editSupport(int k);
    void markModified();
    void setArchOpacities(int working);

    Object3D* m_workingArch = nullptr;
    Curve3D* m_supportCurve0 = nullptr;
    Curve3D* m_supportCurve1 = nullptr;
    scEditableCurve* m_editor = nullptr;
    int m_currentSupport = -1;
    int m_pickCount = 0;
    Marker3D* m_pickMarker0 = nullptr;
    Marker3D* m_pickMarker1 = nullptr;
    meshkernel::point m_pickNormal0;
    meshkernel::point m_pickNormal1;
    bool m_finalBuild = false;
    QFutureWatcher<WorkerMakeFramework*>* m_watcher = nullptr;
    bool m_connected = false;
};
