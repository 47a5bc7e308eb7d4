/*
 * Gathers the inputs of a framework build from scene objects found by name, the wizard's
 * parameters and the command's arm and expander lookups. Each step's record function allocates a
 * record, runs fillCommon() first and fillArch() last, and calls the part collectors between them.
 * The collectors depend on that order, because they read the scheme and the arch side that
 * fillCommon() stored. Several of the lists they append to are matched by position, so entries
 * must be pushed or skipped together. Two further functions choose the builder from the scheme
 * number alone.
 */
#include "frameworkrecord.h"

#include <QStringList>

#include "Axis3D.h"
#include "Curve3D.h"
#include "Frames.h"
#include "Mesh.h"
#include "Object3D.h"
#include "customopenglscene.h"
#include "frameworkbuilders.h"
#include "preferences.h"
#include "wizard.h"

using meshkernel::point;

namespace frameworkrecord {

namespace {

// The integer after the first `skip` characters of a name; 0 when it is none.
int numberAfter(const QString& name, int skip)
{
    // The whole remainder must be a number: "arm_12" with skip 4 gives 12, while "arm_12_x" gives
    // 0. A result of 0 therefore means either number zero or no readable number.
    bool ok = false;
    const int n = name.mid(skip).toInt(&ok);
    return ok ? n : 0;
}

// (external radius, hole radius, height) of "custom_ring_<n>", when it exists
// with its three values.
bool customRing(const Source& s, int n, std::array<float, 3>& ring)
{
    const Object3D* o = s.scene.getObjectByName(QStringLiteral("custom_ring_%1").arg(n));
    const meshkernel::Mesh* m = o ? o->getMesh() : nullptr;
    // On failure the caller's ring is left unwritten, so it may be used only after a true result.
    if (!m || m->values.size() < 3) return false;
    ring = {m->values[0], m->values[1], m->values[2]};
    return true;
}

}  // namespace

void fillCommon(WorkerMakeFramework& w, const Source& s)
{
    const bool upper = s.wizard.isUpperWorkingArch();
    w.refinedArch = s.scene.getObjectByName(upper ? QStringLiteral("upper_refined") : QStringLiteral("lower_refined"));
    w.bandExternalOffset = s.wizard.getBandExternalOffset();
    w.bandInternalOffset = s.wizard.getBandInternalOffset();
    w.extensionExternalOffset = s.wizard.getExtensionExternalOffset();
    w.extensionInternalOffset = s.wizard.getExtensionInternalOffset();
    w.cellSize = double(s.prefs ? s.prefs->getTessellation() : 0.2f);
    w.scheme = s.wizard.getWizardScheme();
    w.upperWorkingArch = upper;
    w.splitResults = true;
    w.bandSelections = s.scene.getAllObjectStartingWithNameVector(QStringLiteral("selection_"));
}

void fillArch(WorkerMakeFramework& w, const Source& s)
{
    Object3D* arch = s.scene.getObjectByName(s.wizard.getWorkingUndercutFreeName());
    w.workingArch = arch ? arch->getMesh() : nullptr;
    // The tree is requested only when the arch has a mesh, so a missing arch or mesh leaves both
    // pointers null.
    w.workingArchTree = arch && arch->getMesh() ? arch->getKdTree() : nullptr;
    Object3D* seat = s.scene.getObjectByName(s.wizard.getWorkingArchName());
    w.seatArch = seat ? seat->getMesh() : nullptr;
}

void addExpanderPart(WorkerMakeFramework& w, const Source& s, Command::ExpanderConfig k)
{
    Object3D* connector = s.command.getConnector(k);
    Object3D* handles = s.command.getHandlers(k);
    // Pushed even when null, like the handle mesh below, so that one index means the same expander
    // in connectors, handleMeshes, expanderSchemes and expanderBoxFlags. connectorSupports takes
    // only the supports that were found, so its indices do not match those lists.
    w.connectors.push_back(connector);
    // Only a connector support under a name of its own: "supports" is also the
    // name of the framework's own supports, built before.
    if (s.command.getConnectorSupportName(k) != QStringLiteral("supports"))
        if (Object3D* support = s.command.getConnectorSupport(k)) w.connectorSupports.push_back(support);
    w.handleMeshes.push_back(handles ? handles->getMesh() : nullptr);

    const int scheme = w.scheme;
    // A one-expander scheme keeps its own number as the rule. With several expanders the rule
    // depends on the part: a three-expander scheme gets 0 for the anterior expander and 27 for the
    // left and right ones, while a two-expander scheme gets 27 for both in a distalizer and 0
    // otherwise.
    int rule = scheme;
    if (s.wizard.schemeHaveTwoExpanders())
        rule = s.wizard.isDistalizer() ? 27 : 0;
    else if (s.wizard.schemeHaveThreeExpanders())
        rule = k == Command::ExpanderThreeAnterior ? 0 : 27;
    w.expanderSchemes.push_back(rule);

    // The model test must come first because scheme 12 is also in the list below it: with this
    // model scheme 12 gets no box, with another model it does. Schemes 24 to 26 with another model
    // fall through to the later tests. In the last case only the side expanders of a
    // three-expander scheme get a box.
    bool box;
    if ((scheme == 12 || (scheme >= 24 && scheme <= 26)) &&
        s.command.getExpanderModel(Command::ExpanderSingle).contains(QStringLiteral("K5739-06D")))
        box = false;
    else if (scheme == 11 || scheme == 12 || scheme == 13 || scheme == 15 || scheme == 27 || scheme == 28 ||
             s.wizard.isDistalizer())
        box = true;
    else
        box = s.wizard.schemeHaveThreeExpanders() && k != Command::ExpanderThreeAnterior;
    w.expanderBoxFlags.push_back(box);
}

void addExpanderParts(WorkerMakeFramework& w, const Source& s)
{
    using C = Command;
    // The call order here fixes each expander's index in the parallel lists. A two-expander scheme
    // that is neither Parlo nor distalizer adds no part.
    if (s.wizard.schemeHaveOneExpander()) {
        addExpanderPart(w, s, s.command.getSingleRPEExpanderConfig());
    } else if (s.wizard.schemeHaveTwoExpanders()) {
        if (s.wizard.isParlo()) {
            addExpanderPart(w, s, C::ExpanderAnterior);
            addExpanderPart(w, s, C::ExpanderPosterior);
        } else if (s.wizard.isDistalizer()) {
            addExpanderPart(w, s, C::ExpanderRight);
            addExpanderPart(w, s, C::ExpanderLeft);
        }
    } else if (s.wizard.schemeHaveThreeExpanders()) {
        addExpanderPart(w, s, C::ExpanderThreeAnterior);
        addExpanderPart(w, s, C::ExpanderThreeLeft);
        addExpanderPart(w, s, C::ExpanderThreeRight);
    }
}

void addArms(WorkerMakeFramework& w, const Source& s)
{
    for (Curve3D* curve : s.scene.getAllCurvesStartingWithName(QStringLiteral("arm_"))) {
        const int arm = numberAfter(curve->getName(), 4);
        const bool tad = s.command.isTadArm(arm);
        // The TAD test wins, so an arm that both tests would accept is handled as a plain TAD arm.
        const bool rounded = !tad && s.command.isRoundedTadArm(arm);
        if (!tad && !rounded) {
            w.armCurves.push_back(curve);
            continue;
        }
        // The definition's name joins arm number and scheme: arm 2 in scheme 21 looks for
        // "arm_def2_21".
        const Object3D* def =
            s.scene.getObjectByName(QStringLiteral("arm_def%1_%2").arg(arm).arg(w.scheme));
        if (!def || !def->getMesh()) continue;
        if (tad) {
            w.tadArmMeshes.push_back(def->getMesh());
            std::array<float, 3> ring;
            if (customRing(s, arm, ring)) w.ringData.push_back(ring);
        } else {
            // Mesh and curve are pushed together, after the definition check, so equal indices
            // belong to the same rounded arm.
            w.roundedTadArmMeshes.push_back(def->getMesh());
            w.roundedTadArmCurves.push_back(curve);
        }
    }
}

void addFourTadScrews(WorkerMakeFramework& w, const Source& s)
{
    // The screws go into the same lists as the TAD arms of addArms(), and follow them because the
    // record functions call addArms() first. The number in the screw's name selects its ring:
    // "screw_3" uses "custom_ring_3".
    if (!s.wizard.isFrameWork() || !s.wizard.schemeHaveFourTADS()) return;
    for (Object3D* screw : s.scene.getAllObjectStartingWithNameVector(QStringLiteral("screw_"))) {
        if (!screw->getMesh()) continue;
        w.tadArmMeshes.push_back(screw->getMesh());
        std::array<float, 3> ring;
        if (customRing(s, numberAfter(screw->getName(), 6), ring)) w.ringData.push_back(ring);
    }
}

bool readAdditionalArmName(const QString& name, int& number, float& radius, float& distance)
{
    // "armAdd_def_2_0.8" splits into four parts and is padded with "0.0", giving number 2, radius
    // 0.8 and distance 0. A name that stops after the number also gets radius 0. Text that is not
    // a number reads as 0 and does not make the call fail.
    QStringList parts = name.split(QLatin1Char('_'), Qt::KeepEmptyParts);
    while (parts.size() < 5) parts << QStringLiteral("0.0");
    if (parts.size() != 5) return false;
    number = parts[2].toInt();
    radius = parts[3].toFloat();
    distance = parts[4].toFloat();
    return true;
}

void addAdditionalArmsAndHooks(WorkerMakeFramework& w, const Source& s)
{
    for (Object3D* def : s.scene.getAllObjectStartingWithNameVector(QStringLiteral("armAdd_def_"))) {
        int n = 0;
        float radius = 0.0f, distance = 0.0f;
        if (!readAdditionalArmName(def->getName(), n, radius, distance)) continue;
        Curve3D* curve = s.scene.getCurveByName(QStringLiteral("armAdd_%1").arg(n));
        // Skipping before either push keeps curves and radii the same length.
        if (!curve) continue;
        w.addArmCurves.push_back(curve);
        w.addArmRadii.push_back(radius);
    }
    for (Curve3D* hook : s.scene.getAllCurvesStartingWithName(QStringLiteral("hook"))) {
        w.addArmCurves.push_back(hook);
        w.addArmRadii.push_back(0.65f);
    }
}

void addTadAxes(WorkerMakeFramework& w, const Source& s)
{
    // "tads_axis" takes precedence over "model_axis"; with neither in the scene the common
    // direction stays zero.
    point common(0, 0, 0);
    if (const Axis3D* a = s.scene.getAxisByName(QStringLiteral("tads_axis")))
        common = a->getDir();
    else if (const Axis3D* m = s.scene.getAxisByName(QStringLiteral("model_axis")))
        common = m->getDir();
    for (int i = 0; i <= 5; ++i) {
        const Axis3D* axis = s.scene.getAxisByName(QStringLiteral("tad_axis_%1").arg(i));
        const Object3D* screw = s.scene.getObjectByName(QStringLiteral("screw_%1").arg(i));
        if (!axis || !screw || !screw->getMesh()) continue;
        // Entries come in pairs, origin then direction, counted by accepted TADs and not by their
        // numbers. If only TADs 1 and 3 qualify, entries 0 and 1 belong to TAD 1 and entries 2 and
        // 3 to TAD 3.
        w.tadAxes.push_back(screw->getMesh()->getXrefO());
        w.tadAxes.push_back(axis->getUniformColor() == QColor(Qt::green) ? common : point(0, 0, 0));
    }
}

void addGenericTubes(WorkerMakeFramework& w, const Source& s)
{
    const std::vector<Object3D*> tubes = s.scene.getAllObjectStartingWithNameVector(QStringLiteral("tubeg_"));
    // Without tubes the record keeps its zero tube dimensions.
    if (tubes.empty()) return;
    w.tubeFilletRadius = s.wizard.getTubeFilletRadius();
    w.tubeWidth = s.wizard.getTubeWidth();
    w.tubeHeight = s.wizard.getTubeHeight();
    w.tubeLength = s.wizard.getTubeLenght();
    w.tubeHoleWidth = s.wizard.getTubeHoleWidth();
    w.tubeHoleHeight = s.wizard.getTubeHoleHeight();
    w.tubeHoleLength = s.wizard.getTubeLenght();
    for (Object3D* tube : tubes) {
        const meshkernel::Mesh* m = tube->getMesh();
        if (!m) continue;
        const bool left = tube->getName().contains(QStringLiteral("_left"));
        // The tube's direction comes from its mesh frame and depends on arch and side: Y reversed
        // or X for left or right on the upper arch, X reversed or Y on the lower. A name without
        // "_left" counts as right.
        point d;
        if (w.upperWorkingArch)
            d = left ? -m->getXrefY() : m->getXrefX();
        else
            d = left ? -m->getXrefX() : m->getXrefY();
        // The first three arguments are the world origin, X and Z; the last three are the tube's
        // origin, the direction chosen above and its own Z.
        w.tubeFrames.push_back(meshkernel::WCStoWCS(point(0, 0, 0), point(1, 0, 0), point(0, 0, 1), m->getXrefO(),
                                                    d, m->getXrefZ()));
        w.tubeSides.push_back(left ? -1.0f : 1.0f);
    }
}

void addBars(WorkerMakeFramework& w, const Source& s)
{
    const bool framework = s.wizard.isFrameWork();
    const bool parlo = s.wizard.isParlo();
    const bool oneExpanderTads = s.wizard.schemeHaveOneExpander() && s.wizard.schemeHaveTADS();
    const bool fourTads = s.wizard.schemeHaveFourTADS();
    for (Curve3D* bar : s.scene.getAllCurvesStartingWithName(QStringLiteral("bar_"))) {
        const int n = numberAfter(bar->getName(), 4);
        // Bar 4 is a TAD bar in any scheme outside the framework ones; bar 0 is one only with a
        // single expander and TADs, or in Parlo. A bar whose number cannot be read counts as bar
        // 0.
        bool tadBar;
        if (framework)
            tadBar = false;
        else if (oneExpanderTads)
            tadBar = n == 0 || n == 4 || fourTads || parlo;
        else
            tadBar = n == 4 || parlo;
        (tadBar ? w.tadBarCurves : w.barCurves).push_back(bar);
    }
}

WorkerMakeFramework* bandsRecord(const Source& s)
{
    auto* w = new WorkerMakeFramework;
    fillCommon(*w, s);
    fillArch(*w, s);
    return w;
}

WorkerMakeFramework* armsRecord(const Source& s)
{
    // Bar radii, tubes and TAD axes are not filled here and keep the record's defaults;
    // supportsRecord() adds them.
    auto* w = new WorkerMakeFramework;
    fillCommon(*w, s);
    w->armsRadius = s.wizard.getArmsRadius();
    w->ringType = s.wizard.processPrefs().TRingType;
    w->ringExternalRadius = s.wizard.getRingExternalRadius();
    w->ringThickness = s.wizard.getRingThickness();
    w->tadArmsWidth = s.wizard.getTadsArmsWidth();
    addArms(*w, s);
    addFourTadScrews(*w, s);
    addAdditionalArmsAndHooks(*w, s);
    addExpanderParts(*w, s);
    fillArch(*w, s);
    return w;
}

WorkerMakeFramework* supportsRecord(const Source& s)
{
    auto* w = new WorkerMakeFramework;
    fillCommon(*w, s);
    w->armsRadius = s.wizard.getArmsRadius();
    w->barRadius = s.wizard.getBarRadius();
    w->tadBarRadius = s.wizard.getTADBarRadius();
    w->ringType = s.wizard.processPrefs().TRingType;
    w->ringExternalRadius = s.wizard.getRingExternalRadius();
    w->ringThickness = s.wizard.getRingThickness();
    w->tadArmsWidth = s.wizard.getTadsArmsWidth();
    w->retentions = false;
    addTadAxes(*w, s);
    addGenericTubes(*w, s);
    addArms(*w, s);
    addFourTadScrews(*w, s);
    addBars(*w, s);
    addAdditionalArmsAndHooks(*w, s);
    addExpanderParts(*w, s);
    fillArch(*w, s);
    return w;
}

frameworkjob::Builder armsBuilder(int scheme)
{
    if (scheme >= 29 && scheme <= 31) return workerFrameWorkBandsAddArmsTads;
    // Only the arms step sends schemes 10 and 14 to the retainer builder; supportsBuilder() lets
    // them fall to its default, workerFrameWorkFull.
    if (scheme == 10 || scheme == 14) return workerRetainerFull;
    if (scheme == 21 || scheme == 22) return workerFrameWorkBandsAddArms;
    return workerFrameWorkBandsArms;
}

frameworkjob::Builder supportsBuilder(int scheme)
{
    if (scheme >= 29 && scheme <= 31) return workerFrameWorkBandsAddArmsTads;
    if (scheme == 21 || scheme == 22) return workerFrameWorkBandsAddArms;
    return workerFrameWorkFull;
}

}  // namespace frameworkrecord
