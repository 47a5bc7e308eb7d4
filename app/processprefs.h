// The design parameters of one project: the sizes the design steps build with
// (offsets, radii, widths, thicknesses, tube sizes, in millimetres), the TAD ring
// values and the project's two safety flags. The wizard holds the project's copy,
// the project file saves and restores it, and commands pass it by value in their
// prefsLoaded signal.
//
// A length of exactly -1 means "not set": when a project is loaded such a field
// takes the user's default of the same name from the preferences.
#pragma once

#include <QMetaType>

struct ProcessPrefs {
    float BandExternalOffset = -1.0f;
    float BandInternalOffset = -1.0f;
    float ExtensionExternalOffset = -1.0f;
    float ExtensionInternalOffset = -1.0f;
    float ArmsRadius = -1.0f;  // arm radius of the reinforced arm kind
    float TArmsWidth2 = -1.0f;  // TAD arm width, schemes with two TADs
    float TArmsWidth4 = -1.0f;  // TAD arm width, schemes with four TADs
    float ArmMaxPathRadius = -1.0f;
    float ArmDistanceFromRef = -1.0f;
    float ArmPlenkDistanceFromRef = -1.0f;  // the same for the Plenk schemes 11 and 12
    float BarRadius = -1.0f;
    float TADBarRadius = -1.0f;
    // Kept in the record for its layout only: nothing fills or reads it and the
    // project file does not store it.
    float AnalogHoleCompensation = -1.0f;
    float RetainerExternalOffset = -1.0f;
    float RetainerInternalOffset = -1.0f;
    float RetainerSupportRadius = -1.0f;
    float ArmsTBLowerArchRadius = -1.0f;  // arm radius, tooth-borne lower-arch kind
    float ArmsTBRadius = -1.0f;  // arm radius, tooth-borne kind
    float FaceOffset = -1.0f;
    float FaceFrontalThickness = -1.0f;
    float FaceChinThickness = -1.0f;
    int TRingType = 1;  // TAD ring type: 0 accurate, 1 standard, 2 ovalized
    float TRingExternalRadius = 2.15f;
    float TRingThickness = 1.0f;
    bool DisabledSecurityChecks = false;
    bool DisabledUndercuts = false;
    float TubeLenght = -1.0f;
    float TubeWidth = -1.0f;
    float TubeFilletRadius = -1.0f;
    float TubeHeight = -1.0f;
    float TubeHoleWidth = -1.0f;  // 0: the tube has no hole
    float TubeHoleHeight = -1.0f;  // 0: the hole is circular

    bool operator==(const ProcessPrefs&) const = default;
};

// 31 four-byte slots: the two flags share one word.
static_assert(sizeof(ProcessPrefs) == 31 * 4, "ProcessPrefs layout changed");

Q_DECLARE_METATYPE(ProcessPrefs)
