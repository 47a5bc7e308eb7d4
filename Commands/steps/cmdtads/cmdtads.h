// The TAD step: the temporary anchorage screws (up to six slots) of the
// appliance on the working arch. Depending on the scheme a TAD is identified by
// fitting a scan-body or TAD-head template to the scan around a double click
// (in the background), or placed by hand as a custom ring with a hidden screw
// pin. Every TAD shows its axis; the user may choose a common insertion
// direction (the mean of selected TAD axes, or the model's). An additional scan
// or reference model can be imported, aligned by three point pairs and refined
// by ICP. Leaving the step forward rebuilds the working arch around the TADs
// (supporters united, holers cut), keeping the previous arch hidden.
#pragma once

#include <QString>
#include <vector>

#include "Vec.h"
#include "command.h"
#include "tadsides.h"

class Object3D;
class ObjectTransformer;
class QAbstractButton;
class QCheckBox;
class QPushButton;
template <typename T>
class QFutureWatcher;

namespace tads {
struct WorkerTads;
struct WorkerPrepare;
struct WorkerAdditionalRef;
struct WorkerAdditionalRefAlign;
}  // namespace tads

class CmdTADS : public Command {
    Q_OBJECT
public:
    // One alignment pick: on the arch (fixed) or on the additional model, and
    // its place in its list.
    struct PickRecord {
        bool fixed = true;
        int index = 0;
    };

    CmdTADS(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType, int selectionFilter,
            MainWindow* mainWindow);
    ~CmdTADS() override;

    bool isCompleted() override;
    bool isDefined() override;
    bool applyPostProcessing() override;
    void initialize() override;
    void leave() override;
    void cleanResults() override;

    void connectUI();
    void disconnecUI();
    void cleanTAD(int slot, bool keepScrew);
    void moveTAD(int from, int to);

    // ---- axes and the common insertion direction ----
    bool showTADaxis(int slot, bool show, bool recreate);
    void deleteTADaxis(int slot);
    void updateAxisSelector();
    void selectTADaxis(int slot, bool on);
    void updateCommonAxisDirection();

    // ---- slots, locators, rings ----
    void createLocator(int slot);
    void updateButtonTexts();
    void changeCustomRing(int slot, float outerRadius, float innerRadius, float height);
    void placeScrew(Object3D* ring, int slot);
    void enableCustomRingFrame();

    // ---- additional model ----
    float evalAligment();
    void addReferencePoint(bool fixed, meshkernel::point p);
    // The name of the additional model and of the previous arch of the working arch.
    QString additionalModelName() const;
    QString previousArchName() const;

    // ---- state read by the tests ----
    int getScheme() const { return scheme; }
    int getCurrentTAD() const { return currentTAD; }
    float getAlignmentRms() const { return alignmentRms; }
    void setAlignmentRms(float rms) { alignmentRms = rms; }
    const meshkernel::xform& getAlignmentDisplacement() const { return alignmentDisplacement; }
    const std::vector<meshkernel::point>& getFixedPoints() const { return fixedPoints; }
    const std::vector<meshkernel::point>& getMovingPoints() const { return movingPoints; }
    const std::vector<PickRecord>& getPickHistory() const { return pickHistory; }
    ObjectTransformer* getRingTransformer() const { return ringTransformer; }
    float getRingDiameter() const { return ringDiameter; }
    float getRingHoleDiameter() const { return ringHoleDiameter; }
    float getRingHeight() const { return ringHeight; }
    // True while one of the step's background jobs runs.
    bool isJobRunning() const;

public slots:
    void runCommand() override;
    void onPointPickedOnMesh(meshkernel::point point, int face, QString const& name);
    void onDetectTad();
    void onAbortIdentification();
    void onShowEditAxis(bool on);
    void onToggleTadAxis(bool on);
    void onChangeInsertDirection(bool on);
    void onResetScenario();
    void postProcessCompleted();
    void processTADIdentificationCompleted();
    void onImportAdditionalRefModel();
    void onEditAdditionalRefModel();
    void additionalRefImportCompleted();
    void onRemoveAdditionalRefModel();
    void onAlignAdditionalRefModel();
    void onUndoLastPoint();
    void onResetAligment();
    void onRegisterAdditionalRefModel();
    void additionalRefRegistrationCompleted();
    void onConfirmManualPosition();
    void onChangeCustomRing(double value);
    void onChangeRingHeight(double value);
    void onChangeRingHeight2(double value);
    void onConfirmRedefineRing();
    void onChangeRing();
    void onApply() override;

private:
    // Scheme sets of the step.
    bool isIdentificationScheme() const;
    bool isManualScheme() const;
    bool hasTadArms() const;
    // The slot of a pick button, of an axis box.
    int slotOfButton(QObject* sender) const;
    QPushButton* pickButton(int slot) const;
    QCheckBox* axisBox(int slot) const;
    Object3D* workingArchObject() const;
    Object3D* additionalModel() const;
    Object3D* previousArch() const;
    // The previous arch takes the working arch's name again (the update undone).
    bool restorePreviousArch();
    // The tree panel as the slots leave it; with the filter, only the TADs
    // and arch rows stay enabled.
    void refreshTree(bool filter);
    // The page after a request ends (identification, abort, confirmation).
    void enablePickPage();
    void enableExtraSlots();
    void setRequestWidgetsEnabled(bool enabled);
    void startIdentification(meshkernel::point p, Object3D* object);
    void placeCustomRing(meshkernel::point p, Object3D* object);
    void handleAlignmentPick(meshkernel::point p, QString const& name);
    void finishAlignmentMode();
    void alignmentButtonsCommonEnd();
    void disableAdditionalButtons();
    // Switches a four-TAD scheme with at most two TADs left to its two-TAD
    // variant; the step is entered again under the new scheme.
    void switchToTwoTadScheme(int slot);
    void markModified();
    void releaseRingTransformer();
    // The TAD of a slot being identified again stays, shown through, until a
    // new one replaces it (releaseHeldTAD removes it then); a request that ends
    // without one puts it back as it was (restoreHeldTAD).
    void holdTAD(int slot);
    void restoreHeldTAD();
    void releaseHeldTAD();
    void editCustomTAD();
    // Before a ring change throws away what later steps built (the framework,
    // the arms, the bars, the last step's result) the user is asked; a refusal
    // puts the boxes back. A change that another one set off is not asked again.
    bool redefinitionAllowed(const QString& title);
    bool laterResultsExist() const;

    // The working arch's own frame (sides, view), read when the step starts.
    tadsides::ArchFrame archFrame;
    // Names the patient's sides on the view; removes them (false).
    void showSides(bool show);
    // The prompt's words on the side the slot's TAD goes on; empty when the
    // arch does not tell its sides.
    QString sideHint(int slot) const;
    // Why a pick at p cannot be the slot's TAD (it lies on the other side of
    // the midline); empty when it can.
    QString wrongSide(int slot, const meshkernel::point& p) const;

    int scheme = -1;
    int currentTAD = 0;
    meshkernel::xform alignmentDisplacement;
    float alignmentRms = -1.0f;
    std::vector<meshkernel::point> fixedPoints;
    std::vector<meshkernel::point> movingPoints;
    std::vector<PickRecord> pickHistory;
    float ringDiameter = 4.0f;
    float ringHoleDiameter = 2.25f;
    float ringHeight = 0.0f;
    ObjectTransformer* ringTransformer = nullptr;

    struct HeldTAD {
        int slot = -1;
        float screwOpacity = -1.0f;  // the screw's own, while it is shown through
    } held;

    bool connected = false;
    bool changeAccepted = false;
    QFutureWatcher<tads::WorkerTads*>* identificationWatcher = nullptr;
    QFutureWatcher<tads::WorkerPrepare*>* prepareWatcher = nullptr;
    QFutureWatcher<tads::WorkerAdditionalRef*>* importWatcher = nullptr;
    QFutureWatcher<tads::WorkerAdditionalRefAlign*>* alignWatcher = nullptr;
};
