// The fillers of the framework task record: how the band, arms and supports
// steps collect their design from the scene (by object names), the project's
// design parameters and the preferences into one WorkerMakeFramework, and which
// builder each step starts for a scheme. They need no window: a scene without a
// view serves them. Every filler leaves the record's results null and asks the
// builder to mesh the supports apart.
#pragma once

#include <QString>

#include "command.h"
#include "frameworkjob.h"
#include "workerrecords.h"

class CustomOpenGLScene;
class Preferences;
class Wizard;

namespace frameworkrecord {

// Where a filler reads: the step's command (for its scene lookups of expanders
// and TAD arms), the project's wizard, the scene and the preferences.
struct Source {
    Command& command;
    Wizard& wizard;
    CustomOpenGLScene& scene;
    const Preferences* prefs = nullptr;  // null: the default tessellation 0.2
};

// The common first steps: refined arch, the four offsets, cell size, scheme,
// working arch side, then the band selections ("selection_" objects in scene
// order).
void fillCommon(WorkerMakeFramework& w, const Source& s);
// The last step: mesh and KD-tree of the undercut-free working arch.
void fillArch(WorkerMakeFramework& w, const Source& s);

// One expander part k: its connector and handles mesh (null when missing, so
// the four expander lists stay parallel), its rule scheme and box rule.
void addExpanderPart(WorkerMakeFramework& w, const Source& s, Command::ExpanderConfig k);
// Every expander part of the scheme, in the steps' order.
void addExpanderParts(WorkerMakeFramework& w, const Source& s);

// Arm curves ("arm_" in the name) by the arm classification. A TAD or rounded
// TAD arm without its definition object adds nothing (its curve and custom ring
// neither), so the lists the builders walk together stay parallel.
void addArms(WorkerMakeFramework& w, const Source& s);
// In four-TAD framework schemes: every "screw_" mesh and its custom ring.
void addFourTadScrews(WorkerMakeFramework& w, const Source& s);
// Additional arms with their radii ("armAdd_def_" definitions whose curve
// exists), then every hook curve with radius 0.65.
void addAdditionalArmsAndHooks(WorkerMakeFramework& w, const Source& s);
// Two entries per TAD that has its axis: the screw's origin and the common
// insertion direction (zero when the TAD's axis is not green).
void addTadAxes(WorkerMakeFramework& w, const Source& s);
// Generic tube dimensions and placements, when a "tubeg_" object exists.
void addGenericTubes(WorkerMakeFramework& w, const Source& s);
// Bar curves ("bar_" in the name) as support bars or TAD bars by the scheme.
void addBars(WorkerMakeFramework& w, const Source& s);

// The whole record of each step (allocated; the caller hands it to a builder).
WorkerMakeFramework* bandsRecord(const Source& s);
WorkerMakeFramework* armsRecord(const Source& s);
WorkerMakeFramework* supportsRecord(const Source& s);

// The builder of the arms preview and of the supports build for a scheme.
frameworkjob::Builder armsBuilder(int scheme);
frameworkjob::Builder supportsBuilder(int scheme);

// "armAdd_def_<n>_<radius>_<distance>" read back: false for a name of more than
// five "_" parts; a name of four parts reads distance 0.
bool readAdditionalArmName(const QString& name, int& number, float& radius, float& distance);

}  // namespace frameworkrecord
