// The digital distalizer step: on each side of the upper arch a tube on the first
// molar, an attach on one other segmented tooth of the quadrant, a connector at
// the tube and an arm from the attach to the connector. The step places the
// brackets, lets the user move them and shape the arm with the editors, rebuilds
// connector and arm after every change with their checks (invalid parts red), and
// builds the transfer-bite definitions in its post-processing.
//
// The design lives in scene entities: "bracket_<n>", "jig_<n>", "cut_<n>",
// "connector_16"/"connector_26", "dd_arm_1" (right)/"dd_arm_2" (left), and the
// hidden reference-point markers "DDscheme" (x: the type), "cHand_1"/"cHand_2"
// (the arm-curve parameter in y/z) and "conHand_1"/"conHand_2" (present while the
// side's arm is conformed; x: its offset). Everything runs on the GUI thread.
#pragma once

#include <QString>
#include <QStringList>

#include "command.h"

class Marker3D;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class scBracketEditor;
class scDigitalDistalizerCurve;
namespace meshkernel {
class Mesh;
}

class CmdDigitalDistalizer : public Command {
    Q_OBJECT
public:
    CmdDigitalDistalizer(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                         int selectionFilter, MainWindow* mainWindow);
    ~CmdDigitalDistalizer() override;

    bool hasPostProcessing() override;
    bool isCompleted() override;
    bool isDefined() override;
    bool applyPostProcessing() override;
    void initialize() override;
    void leave() override;
    void cleanResults() override;

    // True when no jig, connector or arm that exists is pure red.
    bool checkArmsValidity() const;
    // The parts a side the teeth make available lacks (bracket, attachment's
    // hook, connector, arm), as the page names them; empty for a complete side
    // and for a side without its teeth (a one-sided case).
    QStringList missingParts(bool left);
    // What the automatic layout of each side moved, and by how much, as the
    // view and the log say it (right side first).
    QStringList layoutNotes() const;
    void rebuild(bool left, bool right);
    bool rebuildArm(bool left);
    void resolveOrientations(bool left);
    void updateObjectsMaterials();
    void deselectButtons();

    // ---- what the step holds (read by tests) ----
    int getDistalizerType() const { return distalizerType; }
    float getBandOffset() const { return bandOffset; }
    bool areOpaqueParts() const { return opaqueParts; }
    QString getLeftAnteriorTooth() const { return leftAnteriorTooth; }
    QString getRightAnteriorTooth() const { return rightAnteriorTooth; }
    QString getLeftMolarTooth() const { return leftMolarTooth; }
    QString getRightMolarTooth() const { return rightMolarTooth; }
    scBracketEditor* getBracketEditor() const { return bracketEditor; }
    scDigitalDistalizerCurve* getCurveEditor() const { return curveEditor; }

public slots:
    void runCommand() override;
    void onEditTube(bool checked);
    void onEditAttach(bool checked);
    void onEditCurve(bool checked);
    void onPreviewChange(QString text);
    void onChangeDDPoint(float value);
    void onChangeArmType(bool checked);
    void onChangeOffset(double value);
    void onChangeDigitalDistalizerType(int index);
    void onChangeGap(double gap);
    void onApply() override;

protected:
    // A double click on the view, where no part is placed by clicking, says
    // what moves the parts instead.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectUI();
    void disconnecUI();
    void discoverTeeth();
    // The page's widgets of one side.
    struct SideWidgets {
        QPushButton* anterior;   // the anterior bracket's editor
        QPushButton* middle;     // the arm curve's editor
        QPushButton* posterior;  // the tube's editor
        QPushButton* conform;
        QLabel* offsetLabel;
        QDoubleSpinBox* offset;
    };
    SideWidgets sideWidgets(bool left) const;
    const QString& anteriorTooth(bool left) const { return left ? leftAnteriorTooth : rightAnteriorTooth; }
    const QString& molarTooth(bool left) const { return left ? leftMolarTooth : rightMolarTooth; }
    // Unchecks the editor buttons of both sides but keep, without signals.
    void uncheckEditButtons(QPushButton* keep);
    void openBracketEditor(QPushButton* sender, const QString& tooth, bool attach, bool checked);
    // Deletes the bracket and curve editors, if open.
    void deleteEditors();
    void closeEditors();
    // Puts the side's arm (taking it) in the scene in place of the old one, red
    // where it is not clear of the arch.
    void placeArm(bool left, meshkernel::Mesh* arm, bool clear);
    void applyPartMaterial(const QString& name, bool jig);
    Marker3D* armCurveMarker(bool left, bool create);
    // The side's h from its marker (y right, z left); false without the marker.
    bool armCurveValue(bool left, float& h) const;
    void setArmCurveValue(bool left, float h);
    // Builds the side's arm from the current frames (no connector, no checks).
    meshkernel::Mesh* buildArm(bool left, float h, bool* clear);
    void modified();
    bool sideAvailable(bool left) const;
    // The usage tip of the open editor (or of the page without one).
    void showTip();
    void onViewDoubleClick();
    void noteLayout(bool left, const QString& text);
    void takeOverSide(bool left);
    // Turns the side's tube about its long axis toward the arm when the arm
    // meets it from inside the tooth, as far as its jig stays clear of the
    // molar. True when it turned.
    // Slides the side's new tube along the molar until its plane crosses the
    // anterior tooth's axis half-way (within the crown, its jig clear), when it
    // misses that axis.
    void levelTubeWithAnteriorTooth(bool left);
    bool turnTubeTowardArm(bool left);
    // Moves the side's arm lever to the nearest value within its reach at which
    // the arm stays clear of the teeth and meets the tube validly, when the arm
    // is too close. True when it moved the lever.
    bool clearArmOfTheTeeth(bool left);
    // Moves the side's anterior attachment over its crown when its hole, where
    // the arm starts, lies closer to the arch than the arm's clearance (the gum
    // or a neighbouring crown bulging next to it), which no lever value mends.
    // True when it moved the attachment to a place whose hole is clear.
    bool clearArmStartOfTheArch(bool left);
    // Whether the hole of the side's anterior attachment, where the arm starts,
    // lies farther from the arch than the arm keeps clear.
    bool armStartClear(bool left);
    // What the last preview of each side found wrong, shown side by side on the
    // view (hidden when both sides are valid).
    struct SideFindings {
        QString unplaced;  // a tooth of the side that carries no part
        bool noAxis = false;
        bool tubeAxis = false;
        bool molarAxis = false;  // with tubeAxis: the tube lies far from upright
        bool jig = false;
        bool connector = false;
        bool arm = false;
        bool armStart = false;  // with arm: already at the attachment's hole
        // The attachment nearer the tube than any arm spans: its distance and
        // the least the arm needs (0 when far enough).
        float span = 0.0f, spanNeeded = 0.0f;
    };
    // What each side's last preview found wrong, what the layout moved and,
    // when given, a first line (the answer to a double click), on the view.
    void showFindings(const QString& first = QString());
    SideFindings findings[2];  // right, left
    QStringList notes[2];      // right, left: what the automatic layout moved
    QMetaObject::Connection doubleClicks;

    scBracketEditor* bracketEditor = nullptr;
    scDigitalDistalizerCurve* curveEditor = nullptr;
    Object3D* editedBracket = nullptr;
    Object3D* editedTooth = nullptr;
    QString leftAnteriorTooth, rightAnteriorTooth;
    QString leftMolarTooth, rightMolarTooth;
    int distalizerType = 0;
    Marker3D* schemeMarker = nullptr;
    float bandOffset = 0.0f;
    bool opaqueParts = false;
    bool editing = false;
};
