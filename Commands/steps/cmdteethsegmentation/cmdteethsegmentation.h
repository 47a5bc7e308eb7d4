// The teeth segmentation step: the user cuts single teeth out of the arch scans.
// A run walks through a queue of teeth; for each the user double-clicks a buccal
// and a lingual point, the tooth templates are fitted there on the thread pool
// and give the tooth's mesh, margin line and coordinate system. A segmented
// tooth can be opened in an editor that moves its axis with the object handles
// or its margin line with handles over the arch. Mode 0 serves the bracket
// schemes (its post-processing places brackets, jigs and cuts), mode 1 chooses
// and segments the supporting teeth of the digital distalizer.
#pragma once

#include <QList>
#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "Mesh.h"
#include "Vec.h"
#include "command.h"

class Object3D;
class QAbstractButton;
class QPushButton;
class QToolButton;
class TeethTemplates;
class CustomOpenGLScene;
template <typename T>
class QFutureWatcher;

// One identification on the thread pool. It works on a copy of the tooth's
// arch made on the GUI thread (the fitter builds neighbour tables and
// selections on the arch it is given, while the view keeps drawing the
// scene's): the tooth, the picks, and the results the completion slot turns
// into scene entities on the GUI thread.
struct WorkerToothIdentification {
    std::unique_ptr<meshkernel::Mesh> arch;  // the copy, owned by the record
    QString tooth;
    meshkernel::point buccal, lingual;
    bool identified = false;
    std::vector<meshkernel::point> marginLine;
    meshkernel::Mesh* segmented = nullptr;  // owned until the completion slot takes it
    bool haveFrame = false;
    meshkernel::point origin, x, y, z;
};
WorkerToothIdentification* workerToothIdentification(WorkerToothIdentification* record);

// The tooth's scene entities from an identification that gave a mesh: its old
// entities replaced by the margin line (hidden), the tooth mesh (which takes
// the record's mesh over) and, with a frame, the mesh's frame, the axis and
// the flag markers ("bracketUsed_" not for second molars). The new tooth mesh,
// or null when the record holds none.
Object3D* addIdentifiedTooth(CustomOpenGLScene* scene, WorkerToothIdentification& record);
// Removes a tooth's margin line, mesh, jig, cut, axis and flag markers (each if present).
void removeToothObjects(CustomOpenGLScene* scene, const QString& tooth);

class CmdTeethSegmentation : public Command {
    Q_OBJECT
public:
    CmdTeethSegmentation(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                         int selectionFilter, MainWindow* mainWindow, int mode);
    ~CmdTeethSegmentation() override;

    bool isCompleted() override;
    bool isDefined() override;
    bool applyPostProcessing() override;
    void initialize() override;
    void leave() override;
    void cleanResults() override;

    void connectUI();
    void disconnecUI();
    bool canSegment() const;
    bool haveToSegment() const;
    void setToothButtonsEnabled(const QString& tooth, bool enabled);
    QString getPickPointMessageFor(const QString& tooth, int pickCount) const;
    void updateArchView(bool upper);
    void cleanPoints();

    // ---- state, read by the tests ----
    int getMode() const { return m_mode; }
    const QStringList& getQueue() const { return m_queue; }
    int getQueueIndex() const { return m_queueIndex; }
    int getPickCount() const { return m_pickCount; }
    QString getEditedTooth() const { return m_editedTooth; }
    bool isIdentifying() const { return m_identification != nullptr; }
    TeethTemplates* getTemplates() const { return m_templates; }

public slots:
    void runCommand() override;
    void onApply() override;
    void onChangeArch();
    void onEditTooth(bool checked);
    // The tip of the editor: what its handles move, for the open tooth and
    // its running sub-mode; the step's own tip once it is closed.
    void showEditorTip();
    void onCloseEdit();
    void onSelectTooth(bool checked);
    void onRemoveTooth(bool checked);
    void onUseTooth(bool checked);
    void onSegmentation(bool start);
    void onSkipTooth();
    void onPrevTooth();
    void onPointPickedOnMesh(meshkernel::point point, int face, QString name);
    // A double click during a run: one beside every model (an empty name) is
    // answered with the pick asked for again.
    void onObjectPicked(const QString& name);
    void updateMarginLinePos(QString name, meshkernel::point point);
    void onEditWCS(bool on);
    void onEditMarginLine(bool on);
    void updateSegmentedTeethExt(bool upper, bool teeth, bool lines, bool unused1, bool unused2, bool axes);
    void updateSegmentedTeeth(bool upper, bool lower);
    void updateSegmentationView(bool fit);
    void toggleSegmentedTooth(QString tooth, bool showTooth, bool showLine, bool showAxis, bool rebuild = false);
    // Completion of an identification job.
    void identificationCompleted();

signals:
    // A segmentation run has ended (the button is back to "Start segmentation").
    void segmentationRunFinished();
    // An identification job has been turned into the tooth's entities (or refused).
    void toothIdentificationFinished(QString tooth, bool identified);

private:
    int indexOfTooth(const QString& tooth) const;
    QString toothOfSender() const;
    bool hasArchOf(const QString& tooth) const;
    bool isSegmented(const QString& tooth) const;
    void styleSegmentedTooth(Object3D* tooth);
    void makeFlagMarker(const QString& name);
    void makeAxis(const QString& tooth, const meshkernel::point& origin, const meshkernel::point& z);
    void startIdentification();
    // The post-processing's work: the brackets, jigs and cuts of the segmented teeth.
    void placeBrackets();
    // The arch turned so that the side the current pick asks for shows.
    void showPickView();
    // After the second pick of a tooth that was identified (or whose picks
    // could not be used): move to the next tooth.
    void advanceAfterPicks(bool identified);
    // The current tooth's picks discarded and asked for again, the reason (when
    // given) above the request.
    void askAgain(const QString& reason);
    void setRunUI(bool on);
    void documentChanged();
    void setArchSliders(bool upper, bool lower);

    std::vector<QToolButton*> m_removeButtons;
    std::vector<QToolButton*> m_selectButtons;
    std::vector<QToolButton*> m_useButtons;
    std::vector<QPushButton*> m_editButtons;
    int m_mode = 0;
    int m_queueIndex = 0;
    int m_pickCount = 0;
    QStringList m_queue;
    std::vector<QToolButton*> m_queueButtons;
    bool m_hasUpper = false;
    bool m_hasLower = false;
    Object3D* m_upperArch = nullptr;
    Object3D* m_lowerArch = nullptr;
    QString m_editedTooth;
    bool m_marginLineChanged = false;
    TeethTemplates* m_templates = nullptr;

    bool m_runOn = false;
    QList<QMetaObject::Connection> m_connections;
    QMetaObject::Connection m_pickConnection;
    QMetaObject::Connection m_missConnection;
    QMetaObject::Connection m_editConnection;
    QFutureWatcher<WorkerToothIdentification*>* m_identification = nullptr;
};
