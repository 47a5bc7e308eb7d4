/*
 * Finds the tables of a bracket set by tooth code and returns them as meshes or as a bonding
 * direction. StepRothLibrary checks the code, builds a resource name from its folder, the element
 * and the code, and leaves the loading to PartTables. The macro at the end gives each public
 * constructor class its own library object, so the two sets differ only in their folder.
 */
#include "QuarnelBracketsStepRoth.h"

#include <QByteArray>
#include <cstring>

#include "PartTables.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace partlibrary {

// Maps two digits, 1 to 4 and then 1 to 6, onto 0 to 23: "11" gives 0, "16" gives 5, "21" gives 6
// and "46" gives 23. Anything else, "17" included, gives -1.
int toothCodeIndex(const QString& code)
{
    if (code.size() != 2) return -1;
    const int q = code[0].unicode() - '1';
    const int p = code[1].unicode() - '1';
    if (q < 0 || q > 3 || p < 0 || p > 5) return -1;
    return q * 6 + p;
}

// Sums the reversed unit normals, so each face counts equally whatever its area, and drops z.
// Normals (-1, 0, 0) and (0, -1, 0) give about (0.707, 0.707, 0).
point bondingDirectionOfPad(const Mesh* pad)
{
    double x = 0, y = 0;
    if (pad)
        for (size_t f = 0; f < pad->faces.size(); ++f) {
            const point n = meshkernel::normalized(pad->trinorm(int(f)));
            x -= n[0];
            y -= n[1];
        }
    const double l = std::sqrt(x * x + y * y);
    // Written as a negation so that NaN is caught along with zero; a null or empty pad also ends
    // here.
    if (!(l > 0)) return point(1, 0, 0);
    return point(float(x / l), float(y / l), 0);
}

// Code "11" in folder "step" gives "step/bracket_11". A bad code returns null, whereas a missing
// table gives an empty mesh.
Mesh* StepRothLibrary::element(const char* element, const QString& code) const
{
    if (toothCodeIndex(code) < 0) return nullptr;
    const QByteArray name = QByteArray(folder_) + '/' + element + '_' + code.toLatin1();
    return meshFromResource(name.constData());
}

Mesh* StepRothLibrary::bracket(const QString& code) const { return element("bracket", code); }
Mesh* StepRothLibrary::base(const QString& code) const { return element("base", code); }

Mesh* StepRothLibrary::jig(const QString& code) const
{
    const int index = toothCodeIndex(code);
    // Checked here because the molar branch below does not pass through element.
    if (index < 0) return nullptr;
    // The molar jigs are shared with the other library.
    if (index % 6 == 5) return meshFromResource(("jigs/molar_" + code.toLatin1()).constData());
    return element("jig", code);
}

Mesh* StepRothLibrary::cut(const QString& code, int variant) const
{
    // Only variant 0 selects the "cutter" tables.
    return element(variant != 0 ? "cut" : "cutter", code);
}

point StepRothLibrary::bondingDirection(const QString& code) const
{
    const int index = toothCodeIndex(code);
    if (index < 0) return point(0, 0, 0);
    const QByteArray name = QByteArray(folder_) + "/directions";
    const QByteArrayView table = tableResource(name.constData());
    // The table must reach past the wanted entry: "21" has index 6, starts at byte 72 and needs 84
    // bytes.
    if (table.size() < qsizetype((index + 1) * sizeof(point))) {
        Mesh::eprintf("Part table %s is missing\n", name.constData());
        return point(0, 0, 0);
    }
    point p;
    // Copied bytewise, since the resource data need not be aligned for floats.
    std::memcpy(&p, table.data() + index * sizeof(point), sizeof(point));
    return p;
}

}  // namespace partlibrary

// Pasting the class name into the object's name keeps the two expansions from clashing in this
// file.
#define VD_STEP_ROTH_DEFINE(ClassName, folder)                                                                      \
    namespace {                                                                                                     \
    constexpr partlibrary::StepRothLibrary library##ClassName(folder);                                              \
    }                                                                                                               \
    Mesh* ClassName::getBrackets(QString code) { return library##ClassName.bracket(code); }                         \
    Mesh* ClassName::getBracketsBase(QString code) { return library##ClassName.base(code); }                        \
    Mesh* ClassName::getJig(QString code) { return library##ClassName.jig(code); }                                  \
    Mesh* ClassName::getCut(QString code, int variant) { return library##ClassName.cut(code, variant); }            \
    point ClassName::getBracketsBaseNormal(QString code) { return library##ClassName.bondingDirection(code); }

VD_STEP_ROTH_DEFINE(QuarnelBracketsStepConstructor, "step")
VD_STEP_ROTH_DEFINE(QuarnelBracketsRothConstructor, "roth")
