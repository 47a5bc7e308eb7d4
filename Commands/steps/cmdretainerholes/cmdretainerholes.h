// The retainer holes step: round holes of a chosen diameter placed by double
// clicks on the retainer bands. A hole lives only as the reference marker
// "rhole_<number>_<radius>" (the radius keeps its size across saving); the page
// lists the holes in the order they were made. A preview builds the retainer
// with its holes cut in the background as "frameWork_preview".
#pragma once

#include <QString>
#include <QStringList>

#include "command.h"

class Marker3D;
class QListWidgetItem;
struct WorkerMakeFramework;
template <typename T>
class QFutureWatcher;

class CmdRetainerHoles : public Command {
    Q_OBJECT
public:
    CmdRetainerHoles(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                     int selectionFilter, MainWindow* mainWindow);
    ~CmdRetainerHoles() override;

    bool isCompleted() override { return true; }
    bool isDefined() override { return true; }
    void initialize() override;
    void leave() override;
    void cleanResults() override {}

    // "rhole_<n>_<r>" with r written with format 'g', precision 6.
    static QString holeName(int number, double radius);
    // The smallest number from 0 up that no "rhole_" name uses.
    static int freeHoleNumber(const QStringList& names);
    // The marker of hole n: the first whose name contains "rhole_<n>_".
    Marker3D* holeMarker(int number) const;
    bool isBuilding() const { return m_watcher != nullptr; }
    int pendingRedefinition() const { return m_redefined; }

public slots:
    void onApply() override;
    void onAddHole();
    void onRemoveCurrentHole();
    void onRemoveAllHoles();
    void onRedefineHole();
    void onPointPickedOnMesh(meshkernel::point p, int face, QString name);
    // A double click that hit nothing while a hole's place is awaited: said.
    void onPickMissed();
    void onChangeRetainerHole(QListWidgetItem* item);
    void onChangeCurrentHoleDiameter(double value);
    void onPreview() override;
    void previewCompleted();

private:
    void connectUI();
    void disconnecUI();
    void cleanPreview();
    void addNewHole(const QString& text);
    bool reloadHoles();
    void setHoleTools(bool enabled);
    void markModified();
    static int entryNumber(const QListWidgetItem* item);

    QFutureWatcher<WorkerMakeFramework*>* m_watcher = nullptr;
    int m_redefined = -1;  // hole being placed again (kept where it was until then), -1 none
    bool m_connected = false;
};
