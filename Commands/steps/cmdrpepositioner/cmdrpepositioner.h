// The expander step: the palatal expander screws of the scheme are chosen from
// the built-in catalogue, placed automatically on the palate of the working
// arch, moved by the user with seven handles and three movement fields under a
// continuous collision test against the arch (and the TADs) and the other
// expanders, and applied as their named parts: body, connector, handle quad
// and, for the mini self-expanders, supports. While one expander is positioned
// it is the unsaved shell "Expander"; applying it replaces it by its parts.
//
// The lower part of the page holds the project's arm parameters (which grow the
// collision boxes), the safety-check switch and a reference plane with a
// millimetre grid through the expander reference point "expRefPts".
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <memory>
#include <vector>

#include "SubBoxContact.h"
#include "Vec.h"
#include "command.h"

class Handler3D;
class Object3D;
class QDoubleSpinBox;
class QPushButton;
class QWidget;

namespace meshkernel {
class Mesh;
class rtCore;
}

class CmdRPEPositioner : public Command {
    Q_OBJECT
public:
    using CollisionSubBox = meshkernel::CollisionSubBox;

    CmdRPEPositioner(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                     int selectionFilter, MainWindow* mainWindow);
    ~CmdRPEPositioner() override;

    bool isCompleted() override;
    bool isDefined() override;
    void initialize() override;
    void leave() override;
    void cleanResults() override;
    void updatePreferenceChanges() override;

    void connectUI();
    void disconnecUI();
    void attachHandlers();

    // ---- the catalogue (index: position in the list that applies to the
    //      expander being edited) ----
    // New meshes owned by the caller; null (an empty list) past the list's end.
    meshkernel::Mesh* getExpanderModelByID(int index);
    std::vector<CollisionSubBox> getExpanderModelBoxesByID(int index);
    meshkernel::Mesh* getExpanderConnectorByID(int index);
    meshkernel::Mesh* getExpanderHandlersByID(int index);
    meshkernel::Mesh* getExpanderSupportsByID(int index);
    QString getExpanderModelPreactivationByID(int index);
    QString getExpanderModelNameByID(int index);
    int getExpanderModelFromName(const QString& name);
    void updateExpanderSelector(ExpanderConfig config);
    // The list entry of a placed expander's body: its own name when that holds
    // "expander_", else "expander_" and the part after its first "_".
    static QString modelEntryName(const QString& objectName);
    // The catalogue entries of a scheme for the anterior (or only) expander and,
    // in the three-expander schemes, for the side ones.
    static QStringList catalogueEntries(int scheme, bool sideExpanders);
    // The scheme's preselected entry (an index of its list, used for every
    // expander of the first placement) and the expander the page edits first.
    struct SchemeSetup {
        int defaultIndex = 1;
        ExpanderConfig startConfig = ExpanderSingle;
    };
    static SchemeSetup schemeSetup(int scheme);

    // ---- placement and application ----
    void prePositioning(int index, bool interactive);
    void applyRPE();
    // The working expander, still being placed, goes into the file as applying
    // it would leave it (body, connector, handles, supports where it stands),
    // the scene unchanged: a save keeps the position the user gave it.
    void keepWorkInProgress(WorkerDataEM& snapshot) override;
    // A working expander that may not be applied (it collides, the checks on)
    // is not kept: the save says so.
    QStringList workNotKept() const override;
    void redefineRPE(bool selectInCombo);
    void showRefPlane(int kind);

    // ---- movement fields ----
    static QString getHidString(int kind);
    void updateUI(int kind, float a, float b, float c);

    // ---- state read by the tests ----
    Object3D* getWorkingExpander() const { return expanderObject; }
    Object3D* getCollisionObject() const { return collisionObject; }
    ExpanderConfig getCurrentConfig() const { return currentConfig; }
    void setCurrentConfig(ExpanderConfig config) { currentConfig = config; }
    int getDefaultModelIndex() const { return defaultModelIndex; }
    const QStringList& getModelNames() const { return modelNames; }
    const QStringList& getSideModelNames() const { return sideModelNames; }
    int getMovementMode() const { return movementMode; }
    int getLastHandleId() const { return lastHandleId; }
    std::array<float, 3> getShownValues() const { return {shownTransversal, shownLongitudinal, shownSagittal}; }
    bool getAskVerticalCorrection() const { return askVerticalCorrection; }
    void setAskVerticalCorrection(bool ask) { askVerticalCorrection = ask; }
    // Handles in the order transversal, longitudinal, sagittal (arrows), then
    // the transversal, longitudinal and sagittal angles, then the free move.
    std::array<Handler3D*, 7> getHandles() const
    {
        return {handleTransversal,      handleLongitudinal,      handleSagittal, handleTransversalAngle,
                handleLongitudinalAngle, handleSagittalAngle, handleMove};
    }

public slots:
    void runCommand() override;
    void onApply() override;
    void onCancel() override;
    void setUIforStep(int step);
    void setMovementUI(int mode);
    void onExpanderChanged(int index);
    void onExpanderChangedInternal(int index);
    void redefineExpander();
    void onResetExpanderPosition();
    void handlerSelected(int kind);
    void handlerTranslation(int kind, float value);
    void handlerRotation(int kind, float angle);
    void handlerMovement(int kind, float x, float y, float z);
    void handlerMovementCompleted(int kind);
    void onMovementChange(double value);
    void onChangeArmParams(double value);
    void onToggleSecurityChecks(bool disable);
    void onSavePrefs();
    void onResetPrefs();
    void onRefGrid(bool on);
    void onRefPlaneChange(bool on);
    void onChangeExpander();

private:
    // The main arms that start on the handles of the expander of this
    // configuration (their curves and definitions) leave the scene: they are
    // built from the expander that is being taken back.
    void removeArmsOfExpander(ExpanderConfig config);
    // The working expander while the scene still lists it (a new document
    // deletes it behind the command's back).
    Object3D* liveExpander();
    // The working arch and the collision object, looked up again when the
    // scene no longer lists them.
    Object3D* liveArch();
    Object3D* liveCollisionObject();
    // The list that applies to a configuration.
    const QStringList& applicableList(ExpanderConfig config) const;
    // Collision set-up of a working expander: collider name, boxes, partners.
    void setupCollisions(Object3D* expander, int index, const std::vector<CollisionSubBox>& boxes);
    // Moves a mesh (frame and geometry) and the box centres by the transform.
    static void moveWithBoxes(meshkernel::Mesh* mesh, std::vector<CollisionSubBox>& boxes,
                              const meshkernel::xform& xf);
    // Tilts the mesh about its centre of rotation so that its axis `axis` turns
    // onto the line between two ray hits on the working arch (offsets ±k along
    // the axis, rays along `ray`); false when a ray misses.
    bool tiltOnArch(meshkernel::Mesh* mesh, std::vector<CollisionSubBox>& boxes, const meshkernel::point& axis,
                    float k, const meshkernel::point& ray);
    // The approach toward the working arch in 0.5 mm steps along `step`, with
    // the mesh's own frame axes as the box axes; true on contact.
    bool approachArch(meshkernel::Mesh* mesh, std::vector<CollisionSubBox>& boxes, const meshkernel::point& step);
    // Moves the placed mesh of model `index` by `away` (at most 6 times) while a
    // vertex of its handle quad, where the arms start, lies within the arms'
    // clearance from the working arch; gives the number of moves.
    int clearHandles(meshkernel::Mesh* mesh, std::vector<CollisionSubBox>& boxes, int index,
                     const meshkernel::point& away);
    // Moves the placed mesh of model `index` along `away` until no point of its
    // connector (vertices and face centres) lies inside the working arch or
    // under its border, where the printed model's base closes it: the
    // connector becomes part of the appliance, yet it may reach beyond the
    // collision boxes that stopped the approach (boxes without margin, a
    // palate sloping past the boxes' corners). Gives the distance moved.
    float clearConnector(meshkernel::Mesh* mesh, std::vector<CollisionSubBox>& boxes, int index,
                         const meshkernel::point& away);
    // Moves the placed mesh of model `index` along `away` (a unit vector) until
    // every vertex of the model's supports lies at least kSupportsClearance
    // outside the working arch (at most kSupportsFarthestMove); gives the
    // distance moved.
    float clearSupports(meshkernel::Mesh* mesh, std::vector<CollisionSubBox>& boxes, int index,
                        const meshkernel::point& away);
    // With three expanders (all with TADs) the side arms run from a TAD to a
    // handle of a side body. Where the straight line from the TAD's origin to
    // that handle comes within the arms' clearance from the working arch, the
    // placed side body (`mesh`, model `index`) moves along `away` in steps of
    // kArmLineStep, at most kArmLineFarthestMove, until it keeps it: a router
    // starting on a line that grazes the palate finds no way clear. Gives the
    // distance moved.
    float clearTadArmLine(meshkernel::Mesh* mesh, std::vector<CollisionSubBox>& boxes, int index,
                          const meshkernel::point& away);
    // After an approach toward the arch (the first placement, a reset, the
    // vertical correction): the connector out of the arch, then the handles
    // with the arms' first legs, the supports and a side arm's line from its
    // TAD at their clearances, each moving the body along `away`.
    void clearOfArch(meshkernel::Mesh* mesh, std::vector<CollisionSubBox>& boxes, int index,
                     const meshkernel::point& away);
    // Rays over the working arch as scanned, built once for the arch as it
    // stands (made again when it changes); null without an arch.
    meshkernel::rtCore* archRays();
    // Whether a point lies inside the arch model as it is printed (the scan
    // closed by its base beyond the palate, toward -out): the ray from it
    // along `out`, toward the mouth, first meets the scan from behind.
    bool insideArch(const meshkernel::point& p, const meshkernel::point& out, float reach);
    // The working expander's connector, as the applied expander will carry
    // it, tested at every move: any vertex inside the arch model makes the
    // expander collide (see setupCollisions).
    struct ConnectorProbe {
        meshkernel::point O, X, Y;  // the catalogue body's frame
        meshkernel::point out;
        std::vector<meshkernel::point> vertices;
    };
    bool connectorInArch(const ConnectorProbe& probe, const meshkernel::Mesh& placed);
    // The lines that say which part of the working expander collides with
    // what; empty when it collides with nothing.
    QStringList collisionLines();
    // The page's message after a move: what the move did (`moveText`, may be
    // empty) and, while the expander collides, which part collides. Kept on
    // the view while it collides; otherwise a move's text shows until the move
    // ends.
    void showCollisionState(const QString& moveText, bool moveEnded);
    // The reference point of the first placement of currentConfig; false when
    // the marker "expRefPts" is missing.
    bool placementPoint(meshkernel::point& P);
    // The lower expander of the K3164 family: laid on the lingual gum behind
    // the lower front teeth (see the placement).
    bool lowerArchExpander() const;
    // Recentres the view (same zoom) on the working expander when part of it
    // lies off the view.
    void keepExpanderInView();
    bool settleBehindLowerIncisors(meshkernel::Mesh* mesh, std::vector<CollisionSubBox>& boxes,
                                   const meshkernel::point& P, float step);

public:
    // Where the last automatic placement of the lower expander ended: whether
    // it came to rest on the arch, how far its start was moved back (mm), how
    // far behind the interincisal point its front ends and how far below that
    // point's height its bottom ends.
    struct LowerPlacement {
        bool onArch = false;
        float movedBack = 0.0f, frontBehindIncisors = 0.0f, bottomBelowIncisors = 0.0f;
    };
    LowerPlacement getLastLowerPlacement() const { return lastLowerPlacement; }
    // The lower expander's reference point lies this far behind the
    // interincisal point; its front is to clear the lingual side of the front
    // crowns, which reach about this far behind that point.
    static constexpr float kLowerReferenceBehindIncisors = 10.0f;
    static constexpr float kLowerCrownsDepth = 8.5f;
    // A side body starts at least this far from the midline (its inner edge).
    static constexpr float kSideBodyMidlineGap = 1.0f;
    // What the supports of a placed expander keep from the arch (mm).
    static constexpr float kSupportsClearance = 0.1f, kSupportsFarthestMove = 3.0f;
    // The steps and the farthest move of a side body whose side arm's line
    // grazes the arch (mm).
    static constexpr float kArmLineStep = 0.25f, kArmLineFarthestMove = 3.0f;

private:
    LowerPlacement lastLowerPlacement;
    void removeWorkingExpander();
    // The parts of catalogue model `index` placed where the working expander
    // stands: new meshes the caller owns (connector, handles and supports may
    // be null); false without a body.
    struct PlacedParts {
        meshkernel::Mesh* body = nullptr;
        meshkernel::Mesh* connector = nullptr;
        meshkernel::Mesh* handles = nullptr;
        meshkernel::Mesh* supports = nullptr;
    };
    bool placedParts(const Object3D* working, int index, PlacedParts& parts);
    // The working expander may be applied: not in collision, or the checks off
    // or a scheme of several expanders.
    bool mayApply(const Object3D* working) const;
    void setSelectorButtonsChecked(ExpanderConfig config);
    ExpanderConfig configOfButton(QObject* button) const;
    std::array<QDoubleSpinBox*, 3> movementBoxes() const;
    // The first and third movement boxes move the working body along the
    // arch's directions whichever way it lies (the side bodies lie along the
    // arch, turned a quarter): "Transversal" across, toward the patient's left
    // (+x), "Sagittal" along the arch, forward (+z). The translation handle of
    // the body that moves most along a box's direction (its kind, TRNX or TRNZ)
    // and the share of a handle step that goes along it.
    struct BoxHandle {
        Handler3D* handle = nullptr;
        int kind = -1;
        float share = 0.0f;
    };
    BoxHandle boxHandle(int box);
    // The box (0 or 2) a translation handle's moves show in, and the share.
    int boxOfHandle(int kind, float* share);
    // The values the boxes show, per body of the step, kept while another body
    // is selected.
    std::map<int, std::array<float, 3>> shownPerBody;
    void markModified();
    void showUsageTip();
    void removeRefPlane();

    int defaultModelIndex = 0;
    QStringList modelNames;
    QStringList sideModelNames;
    Object3D* expanderObject = nullptr;
    Object3D* workingArch = nullptr;
    Object3D* collisionObject = nullptr;
    int movementMode = 0;
    float shownTransversal = 0.0f;
    float shownLongitudinal = 0.0f;
    float shownSagittal = 0.0f;
    int lastHandleId = 0;
    Handler3D* handleTransversal = nullptr;
    Handler3D* handleLongitudinal = nullptr;
    Handler3D* handleSagittal = nullptr;
    Handler3D* handleTransversalAngle = nullptr;
    Handler3D* handleLongitudinalAngle = nullptr;
    Handler3D* handleSagittalAngle = nullptr;
    Handler3D* handleMove = nullptr;
    bool askVerticalCorrection = false;
    std::unique_ptr<meshkernel::rtCore> archRaysCache;
    struct ArchKey {
        const meshkernel::Mesh* mesh = nullptr;
        size_t vertices = 0, faces = 0;
        std::array<meshkernel::point, 3> samples{};
        bool operator==(const ArchKey&) const = default;
    } archRaysKey;
    bool collisionShown = false;
    ExpanderConfig currentConfig = ExpanderSingle;
    bool connected = false;
};
