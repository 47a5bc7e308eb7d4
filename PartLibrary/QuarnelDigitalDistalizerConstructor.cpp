/*
 * Turns a tooth code and a configuration number into the name of a stored mesh table and a mirror
 * flag, then loads that table as a new mesh. The getters share a few helpers: one maps the
 * configuration to a kind number, one recognises the hook codes and their side, and one builds the
 * resource path and picks the reflection. Nothing is kept between calls, so the getters can be
 * called in any order. The last function works the other way and recovers the transform of a hook
 * that has already been placed.
 */
#include "QuarnelDigitalDistalizerConstructor.h"

#include <QByteArray>

#include "Frames.h"
#include "PartTables.h"

using meshkernel::Mesh;
using partlibrary::Reflection;

namespace {

// Values outside 0 to 5 also give kind 0, so an unexpected configuration still names a table.
int hookKind(int configuration)
{
    if (configuration == 1 || configuration == 4) return 1;
    if (configuration == 2 || configuration == 5) return 2;
    return 0;
}

bool secondMolarPart(int configuration) { return configuration > 2; }

Mesh* part(const QByteArray& name, bool mirrored)
{
    const QByteArray path = "distalizer/" + name;
    return partlibrary::meshFromResource(path.constData(), mirrored ? Reflection::MirrorZ : Reflection::None);
}

// Configuration 4 has kind 1, so "hook" becomes "hook_k1".
QByteArray kindName(const char* element, int kind) { return QByteArray(element) + "_k" + QByteArray::number(kind); }

// The character at i, or 0 when the code is shorter (matches none).
char at(const QString& code, int i) { return i < code.size() ? char(code[i].unicode() < 128 ? code[i].unicode() : 0) : 0; }

// The flag is written only on a match; callers start it at false and read it only after a true
// result.
bool isHookCode(const QString& code, bool& mirrored)
{
    static const char* const codes[] = {"11", "12", "13", "14", "15", "21", "22", "23", "24", "25"};
    for (int i = 0; i < 10; ++i)
        if (code == QLatin1String(codes[i])) {
            // The codes of side 1 fill the first five places, so the index alone tells the side:
            // "13" at index 2 is mirrored, "23" at index 7 is not. Reordering the list would break
            // this.
            mirrored = i < 5;
            return true;
        }
    return false;
}

}  // namespace

Mesh* QuarnelDigitalDistalizerConstructor::getBrackets(QString code, int configuration)
{
    bool mirrored = false;
    if (isHookCode(code, mirrored)) return part(kindName("hook", hookKind(configuration)), mirrored);
    if (code == QLatin1String("16") || code == QLatin1String("26"))
        return part(secondMolarPart(configuration) ? "molar_s6604" : "molar_r6604", code == QLatin1String("16"));
    return nullptr;
}

Mesh* QuarnelDigitalDistalizerConstructor::getBracketsBase(QString code, int configuration)
{
    bool mirrored = false;
    if (isHookCode(code, mirrored)) return part(kindName("pad", hookKind(configuration)), mirrored);
    if (code == QLatin1String("16") || code == QLatin1String("26")) return part("pad_molar", code == QLatin1String("16"));
    return nullptr;
}

Mesh* QuarnelDigitalDistalizerConstructor::getBracketsCut(QString code, int)
{
    if (code == QLatin1String("16") || code == QLatin1String("26")) return part("tubecut", code == QLatin1String("16"));
    return nullptr;
}

Mesh* QuarnelDigitalDistalizerConstructor::getConnection(QString code, int configuration)
{
    const bool open = configuration == 2 || configuration == 5;
    return part(open ? "connection_open" : "connection", code == QLatin1String("16"));
}

Mesh* QuarnelDigitalDistalizerConstructor::getHookBase(QString code, int configuration)
{
    // A code shorter than two characters yields 0 here, not '6', so it still gets a plate.
    if (at(code, 1) == '6') return nullptr;
    return part(kindName("plate", hookKind(configuration)), at(code, 0) == '1');
}

Mesh* QuarnelDigitalDistalizerConstructor::getJig(QString code)
{
    if (at(code, 1) != '6') return nullptr;
    // The jig tables lie outside "distalizer/", so they are loaded without part().
    if (at(code, 0) == '1') return partlibrary::meshFromResource("jigs/molar_16");
    if (at(code, 0) == '2') return partlibrary::meshFromResource("jigs/molar_26");
    return nullptr;
}

Mesh* QuarnelDigitalDistalizerConstructor::getCut(QString code, int configuration)
{
    if (at(code, 1) == '6') {
        if (at(code, 0) == '1') return part("box_16", false);
        if (at(code, 0) == '2') return part("box_26", false);
        return nullptr;
    }
    return part(kindName("hookcut", hookKind(configuration)), at(code, 0) == '1');
}

Mesh* QuarnelDigitalDistalizerConstructor::getHoler(QString code, int set, int position)
{
    // Set 1 with position 1 gives "holer_s1_post"; set 0 with position 0 gives "holer_s0_ant".
    const QByteArray name = QByteArray("holer_s") + (set != 0 ? '1' : '0') + (position == 1 ? "_post" : "_ant");
    return part(name, at(code, 0) == '1');
}

int QuarnelDigitalDistalizerConstructor::getHolePointCount(int configuration)
{
    static const int counts[5] = {37, 40, 4, 37, 40};
    // The cast makes a negative value a very large one, so a single comparison guards both ends of
    // the table; -1 gives 4.
    return unsigned(configuration) < 5u ? counts[configuration] : 4;
}

bool QuarnelDigitalDistalizerConstructor::fitPlacedHook(const Mesh* libraryHook, const Mesh* placedHook,
                                                        meshkernel::xform& transform)
{
    transform = meshkernel::xform();
    // The fit pairs vertices by index, so unequal counts must be refused first. The transform was
    // reset above, so this exit leaves the identity.
    if (!libraryHook || !placedHook || libraryHook->vertices.size() != placedHook->vertices.size()) return false;
    return meshkernel::fitRigidTransform(libraryHook->vertices, placedHook->vertices, transform);
}
