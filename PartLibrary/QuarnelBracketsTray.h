// The bracket systems of the bracket-tray scheme: MBT and Roth prescriptions,
// each with a 0.018-inch and a 0.022-inch slot (bracket families 3 to 6).
//
// For the 24 tooth codes "11" to "16", "21" to "26", "31" to "36" and "41"
// to "46" each family gives three templates in one frame (millimetres): the
// bracket (closed solid, rising from its base along +y), its base pad (open
// sheet across y = 0 whose triangles face -y, toward the tooth) and its cut
// (open shell over the bracket, open toward the tooth at a single rim loop in
// the plane of its lowest point). z runs along the arch; x along the crown.
// The right-side teeth (11-16, 41-46) are stored; 21-26 and 31-36 are the
// mirror images (z -> -z) of 11-16 and 41-46. The first-molar templates are
// the same in all four families.
//
// A code matches only when the whole string equals one of the 24 (so "17",
// " 11", "011" and the empty string give null). The classes have no state;
// every getter is static and returns a new mesh owned by the caller.
#pragma once

#include <QString>

#include "Mesh.h"
#include "Vec.h"

namespace partlibrary {

// One tray family: the table folder of its own templates.
class TrayBracketFamily {
public:
    explicit constexpr TrayBracketFamily(const char* folder) : folder_(folder) {}
    meshkernel::Mesh* bracket(const QString& tooth) const;
    meshkernel::Mesh* base(const QString& tooth) const;
    meshkernel::Mesh* cut(const QString& tooth) const;

private:
    meshkernel::Mesh* element(const char* element, const QString& tooth) const;
    const char* folder_;
};

}  // namespace partlibrary

#define VD_TRAY_BRACKET_CLASS(ClassName)                                                \
    class ClassName {                                                                   \
    public:                                                                             \
        ClassName() {}                                                                  \
        ~ClassName() {}                                                                 \
        static meshkernel::Mesh* getBrackets(QString tooth);                            \
        static meshkernel::Mesh* getBracketsBase(QString tooth);                        \
        static meshkernel::Mesh* getCut(QString tooth);                                 \
        /* The bonding direction in the template frame: always (0, 1, 0). */           \
        static meshkernel::point getBracketsBaseNormal(QString) { return {0, 1, 0}; }   \
    };

VD_TRAY_BRACKET_CLASS(QuarnelBracketsMBT_MD_018)
VD_TRAY_BRACKET_CLASS(QuarnelBracketsMBT_MD_022)
VD_TRAY_BRACKET_CLASS(QuarnelBracketsRoth_MD_018)
VD_TRAY_BRACKET_CLASS(QuarnelBracketsRoth_MD_022)

#undef VD_TRAY_BRACKET_CLASS
