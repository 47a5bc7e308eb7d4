// The fields of a framework build record that every step filling one shares:
// the refined working arch, the design parameters of the project, the band
// selections, the working undercut-free model and the additional arms.
#pragma once

#include <QString>

class CustomOpenGLScene;
class Preferences;
class Wizard;
struct WorkerMakeFramework;

// Fills the common fields from the wizard, the preferences and the scene. False,
// with `missing` naming what is absent, when the working undercut-free model the
// builders cut with is not in the scene (the record then must not be built).
bool fillFrameworkDesign(WorkerMakeFramework* record, const Wizard* wizard, const Preferences* prefs,
                         CustomOpenGLScene* scene, QString* missing = nullptr);

// The additional arms: every object "armAdd_def_<n>_<radius>_<distance>" (a
// missing distance counts as "0.0") whose curve "armAdd_<n>" exists gives that
// curve with its radius; names of another form are skipped.
void appendAdditionalArms(WorkerMakeFramework* record, CustomOpenGLScene* scene);
