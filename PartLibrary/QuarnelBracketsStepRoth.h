// The Step and Roth bracket systems offered outside the bracket-tray scheme
// (bracket families 0 and 1).
//
// For each of the 24 tooth codes ("11" to "16", "21" to "26", "31" to "36",
// "41" to "46", whole-string match) a library holds five meshes in one frame
// (millimetres; origin at the centre of the bonding pad, +y away from the
// tooth, z mesiodistal, +x toward the incisal or occlusal edge):
// - the bracket (closed; on the molars a tube),
// - the base pad (open sheet whose triangles face -y, into the tooth),
// - the positioning jig (closed arm reaching over the crown along +x; the
//   molar jigs are the same in both libraries),
// - the full cut (open shell around the bracket) and
// - the thin cutter (closed prism 1 mm thick across z = 0; a box on the
//   molars).
// Every side has its own tables: nothing is mirrored at run time.
//
// The bonding direction of a code is the stored unit vector (x, y, 0) that
// the base pad gives: the negated sum of its unit face normals with z set to
// 0, normalised.
//
// No state; every getter is static and returns a new mesh owned by the
// caller, or null (the zero vector for the direction) for another code.
#pragma once

#include <QString>

#include "Mesh.h"
#include "Vec.h"

namespace partlibrary {

class StepRothLibrary {
public:
    explicit constexpr StepRothLibrary(const char* folder) : folder_(folder) {}
    meshkernel::Mesh* bracket(const QString& code) const;
    meshkernel::Mesh* base(const QString& code) const;
    meshkernel::Mesh* jig(const QString& code) const;
    meshkernel::Mesh* cut(const QString& code, int variant) const;
    meshkernel::point bondingDirection(const QString& code) const;

private:
    meshkernel::Mesh* element(const char* element, const QString& code) const;
    const char* folder_;
};

// Index 0 to 23 of one of the 24 codes in the order 11..16, 21..26, 31..36,
// 41..46; -1 for any other string.
int toothCodeIndex(const QString& code);

// The bonding-direction rule over a base pad: minus the sum of the unit face
// normals, z set to 0, normalised ((1, 0, 0) when that is zero).
meshkernel::point bondingDirectionOfPad(const meshkernel::Mesh* pad);

}  // namespace partlibrary

#define VD_STEP_ROTH_CLASS(ClassName)                                                  \
    class ClassName {                                                                  \
    public:                                                                            \
        ClassName() {}                                                                 \
        ~ClassName() {}                                                                \
        static meshkernel::Mesh* getBrackets(QString code);                            \
        static meshkernel::Mesh* getBracketsBase(QString code);                        \
        static meshkernel::Mesh* getJig(QString code);                                 \
        /* The full cut for a variant other than 0, the thin cutter for 0. */         \
        static meshkernel::Mesh* getCut(QString code, int variant);                    \
        static meshkernel::point getBracketsBaseNormal(QString code);                  \
    };

VD_STEP_ROTH_CLASS(QuarnelBracketsStepConstructor)
VD_STEP_ROTH_CLASS(QuarnelBracketsRothConstructor)

#undef VD_STEP_ROTH_CLASS
