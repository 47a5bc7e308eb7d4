// The arms step: the user draws the main arms of a framework appliance (from
// the expander's handles or a TAD screw to the bands), any number of additional
// arms between bands, TADs and arms, and two hooks; the preview builds the whole
// framework in the background. The design lives in the scene: each arm is a
// curve "arm_<k>" (or "armAdd_<n>", "hook_left", "hook_right") drawn from a
// hidden definition object whose mesh holds the control points.
//
// cmdarms.cpp: lifecycle and page; cmdarms_edit.cpp: editing a main arm;
// cmdarms_additional.cpp: additional arms; cmdarms_preview.cpp: the preview;
// cmdarms_picking.cpp: picks on the view; cmdarms_hooks.cpp: hooks;
// cmdarms_checks.cpp: curve edits, TAD anchoring and the start-of-step check.
#pragma once

#include <QString>
#include <vector>

#include "ArmCurveGeometry.h"
#include "command.h"

class Curve3D;
class Marker3D;
class QListWidgetItem;
class QPushButton;
class QWidget;
class ObjectTransformer;
class scEditableCurve;

class CmdArms : public Command {
    Q_OBJECT
public:
    CmdArms(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType, int selectionFilter,
            MainWindow* mainWindow);
    ~CmdArms() override;

    bool isCompleted() override;
    bool isDefined() override;
    void initialize() override;
    void leave() override;
    void cleanResults() override;
    void updatePreferenceChanges() override;

    // ---- state read by the tests and the other Parts ----
    int getCurrentArm() const { return currentArm; }
    int getCurrentAdditionalArm() const { return currentAdditionalArm; }
    scEditableCurve* getEditor() const { return editor; }
    ObjectTransformer* getHookTransformer() const { return hookTransformer; }
    bool isPickingAdditionalArm() const { return pickingAdditionalArm; }
    bool isPickingHook() const { return pickingHook; }
    int getPickStep() const { return pickStep; }
    float getReferenceRingRadius() const { return referenceRingRadius; }
    Curve3D* armCurve(int k) const { return k >= 0 && k < 6 ? armCurves[k] : nullptr; }
    Object3D* armDefinition(int k) const { return k >= 0 && k < 6 ? armDefinitions[k] : nullptr; }

    // Control points of an additional arm between the two picks (straight or
    // conformed to the working arch), as the pick slot makes them.
    std::vector<meshkernel::point> additionalArmPoints(const meshkernel::point& p0, const meshkernel::point& p1,
                                                       bool conformed, float diameter, float distance) const;
    // Section width of a TAD arm: the project's TAD arm width held in 2.2 .. 3.2.
    float tadSectionWidth() const;
    // The expander a main arm starts from.
    ExpanderConfig getRPEforArm(int arm);
    // Starts editing arm k as its button does (sender mapping done).
    void editArm(Curve3D*& curve, Object3D*& definition, int arm, QPushButton* button);
    void resetTADarm(int arm);
    void initEditor(const QString& name, const std::vector<meshkernel::point>& points, const QString& curveName,
                    float distance, const std::vector<meshkernel::point>& upVectors, float sectionWidth,
                    float sectionHeight);
    void refresh_arms();
    void deleteEditor();
    void deleteTransformer();
    void check_arms();
    void check_additionals_arms(bool repair);
    void cleanPreview();
    void createTadsSupports();
    void updateUI();
    void updateAddArmsUI(bool previewToo);
    void updateAdditionalUI(bool listEnabled);
    void updateHooksUI(bool enable);
    void resetPicking();

public slots:
    void runCommand() override;
    void onApply() override;
    void onPreview() override;
    void previewCompleted();
    void onPointPickedOnMesh(meshkernel::point p, int face, const QString& name);
    // A pick that met no object (an empty name): while an arm waits for its
    // points the user is told where to pick.
    void onObjectPicked(const QString& name);
    void onEditArm();
    void onChangeAdditionalArm(QListWidgetItem* item);
    void onAddArm();
    void onAddConformedArm();
    void onAddShortArm();
    void onRemoveArm();
    void onAdditionalArmConformedArmChange(double value);
    void onAdditionalArmRadiusChange(double diameter);
    void onAdditionalArmDistanceChange(double distance);
    void onAddSegment();
    void onSubSegment();
    void onPickHookPosition();
    void onEditHook(bool down);
    void onRemoveHooks();
    void onRemoveHook();
    void onFlipHook();
    void onConvertHook();
    void curveChanged();
    void onPickCurvePoint(meshkernel::point p, const QString& curveName);
    void onPickHandlerPoint(const QString& handleName, Qt::KeyboardModifiers modifiers);
    // Tells on the view which part of the edited main arm collides, with what,
    // by how much and how to clear it; with no colliding arm open in the editor,
    // the same for every required arm that collides (armsReport). Takes the
    // message back once there is nothing to tell.
    void reportCollisions();

signals:
    // The preview build has been taken back.
    void jobFinished();

public:
    // The text reportCollisions shows for the edited main arm; empty when it is clear.
    QString collisionReport() const;
    // The text reportCollisions shows when no edited arm collides: for each
    // required arm that is drawn in the collision colour (and keeps the step
    // from being done), where it collides and by how much as its editor last
    // found it, then how to clear it; empty when no such arm is left.
    QString armsReport() const;

private:
    void connectUI();
    void disconnecUI();
    void setHandleDirections();
    void markModified();
    void restorePageAfterPick();
    void lockForPick();
    void pickMainArmEnd(meshkernel::point p, QString name);
    // The requests of an additional arm's two picks.
    QString additionalArmStartPrompt() const;
    QString additionalArmEndPrompt() const;
    void pickAdditionalArm(meshkernel::point p, const QString& name);
    // A point picked on a band for an arm of the radius: kept when the arm can
    // leave the band from it; on the band's biting edge moved to the nearest
    // point of the band's side it can leave from (`moved` then says so), or
    // refused with the reason (false).
    bool armLeavesBandFrom(meshkernel::point& p, float radius, QString& moved);
    // Says on the view, above what it shows, that a pick was moved.
    void tellMovedPick(const QString& moved);
    void placeHook(meshkernel::point p, const QString& name);
    void makeAdditionalArm();
    void flipHookOf(const QString& side);
    bool isOnBand(const meshkernel::point& q);
    bool isOnExpanderHandlers(const meshkernel::point& q);
    bool isOnScrew(const meshkernel::point& q);
    bool anchored(const meshkernel::point& q);
    // The length of line from an end on a TAD ring (its rim or inside it) to
    // where a tube of the radius leaves the ring: one tube radius at least; 0
    // for an end on no ring.
    float ringJoint(const meshkernel::point& end, float tube) const;
    // The height of the ring of a TAD arm (its custom ring's, else the
    // project's ring thickness).
    float tadRingHeight(int arm) const;
    // The way along a screw's axis Y at O that leads out of the arch (Y or -Y).
    meshkernel::point outOfTheArch(const meshkernel::point& O, const meshkernel::point& Y) const;
    // The TAD arm being edited, whose line still comes within its clearance of
    // the palate just past its joint with a ring: that end is moved up the
    // screw's axis (by at most the ring's height) or round the rim, in steps of
    // 0.1 mm, the smaller moves first, until the line clears there. False, with
    // the arm as it was, when no such place clears it.
    bool clearTadArmEnds();
    void buildHandlerTadArm(int arm, int handle, int screw, ExpanderConfig e);
    bool buildTwoTadsArm(int arm, int c, int d, int scheme);
    int handleIndexForArm(int arm, ExpanderConfig e) const;
    int nextAdditionalArmNumber() const;
    void setWorkingArchOpacity(int percent);
    QPushButton* armButton(int arm) const;
    Object3D* additionalDefinition(int n) const;

    Object3D* arch = nullptr;
    Object3D* handles = nullptr;
    scEditableCurve* editor = nullptr;
    Curve3D* armCurves[6] = {};
    Object3D* armDefinitions[6] = {};
    int currentArm = -1;
    ExpanderConfig currentExpander = ExpanderSingle;
    int currentAdditionalArm = -1;
    bool pickingAdditionalArm = false;
    bool pickingHook = false;
    int pickStep = 0;
    Marker3D* firstPickMarker = nullptr;
    Marker3D* secondPickMarker = nullptr;
    QListWidgetItem* currentAdditionalItem = nullptr;
    bool shortArm = false;
    bool conformedArm = false;
    bool pickAlongArm = false;
    bool firstPickAlongArm = false;
    float referenceRingRadius = 0.0f;
    ObjectTransformer* hookTransformer = nullptr;

    // The line of the report of one arm's worst collision (name, depth, with
    // what, where along it).
    QString stretchReport(int arm, const std::vector<meshkernel::CollisionStretch>& stretches) const;
    // Whether the arm's collisions lie where it leaves a TAD ring that no raise
    // or turn of its end could clear.
    bool blockedAtRing(int arm, const std::vector<meshkernel::CollisionStretch>& stretches) const;

    QList<QMetaObject::Connection> connections;
    QString shownCollisionReport;
    // Per main arm, the line its editor last reported (empty: clear or never edited).
    QString armReports[6];
    // Per main arm whose line could not be cleared where it leaves a TAD ring:
    // the ring height (mm) from which raising its end clears it, -1 when no
    // height does; 0 for an arm clear there.
    float ringHeightNeeded[7] = {};
    // While the ends are tried higher than their rings: curveChanged holds them up to 5 mm.
    bool probingEnds = false;
    // Per main arm: its last report is of an end that cannot leave its TAD ring clear.
    bool armAtRing[6] = {};
};
