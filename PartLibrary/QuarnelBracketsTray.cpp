/*
 * Finds the bracket, pad or cut template for a tooth code and returns it as a new mesh. A static
 * getter passes the code to its class's constant family object, whose element() reduces it to a
 * stored right-side code plus a mirror flag, builds a table name and loads it through
 * meshFromResource. The family objects hold nothing but a folder name, so calls may come in any
 * order.
 */
#include "QuarnelBracketsTray.h"

#include <QByteArray>

#include "PartTables.h"

using meshkernel::Mesh;

namespace partlibrary {

namespace {

// The stored code (right side) and the reflection for one of the 24 codes;
// false for any other string.
bool storedCode(const QString& tooth, QByteArray& stored, bool& mirrored)
{
    // The length is checked first because the next line reads characters 0 and 1; this also turns
    // away "011" and the empty string.
    if (tooth.size() != 2) return false;
    const QChar q = tooth[0], p = tooth[1];
    if (p < QLatin1Char('1') || p > QLatin1Char('6')) return false;
    if (q == QLatin1Char('1') || q == QLatin1Char('4')) {
        mirrored = false;
        stored = tooth.toLatin1();
    } else if (q == QLatin1Char('2') || q == QLatin1Char('3')) {
        mirrored = true;
        // The position digit is kept and only the quadrant changes: "24" becomes "14" and "36"
        // becomes "46", both mirrored.
        stored = QByteArray(1, q == QLatin1Char('2') ? '1' : '4') + char(p.toLatin1());
    } else {
        return false;
    }
    return true;
}

}  // namespace

Mesh* TrayBracketFamily::element(const char* element, const QString& tooth) const
{
    QByteArray stored;
    bool mirrored = false;
    if (!storedCode(tooth, stored, mirrored)) return nullptr;
    // The first-molar templates are shared by the four families.
    const bool molar = stored.endsWith('6');
    // In family mbt018 the cut for "21" is "tray/mbt018/cut_11", while the cut for "36" is
    // "tray/molar/cut_46" in whichever family asks.
    const QByteArray name = QByteArray("tray/") + (molar ? "molar" : folder_) + '/' + element + '_' + stored;
    return meshFromResource(name.constData(), mirrored ? Reflection::MirrorZ : Reflection::None);
}

Mesh* TrayBracketFamily::bracket(const QString& tooth) const { return element("bracket", tooth); }
Mesh* TrayBracketFamily::base(const QString& tooth) const { return element("base", tooth); }
Mesh* TrayBracketFamily::cut(const QString& tooth) const { return element("cut", tooth); }

}  // namespace partlibrary

#define VD_TRAY_BRACKET_DEFINE(ClassName, folder)                                                               \
    namespace {                                                                                                 \
    constexpr partlibrary::TrayBracketFamily family##ClassName(folder);                                         \
    }                                                                                                           \
    Mesh* ClassName::getBrackets(QString tooth) { return family##ClassName.bracket(tooth); }                    \
    Mesh* ClassName::getBracketsBase(QString tooth) { return family##ClassName.base(tooth); }                   \
    Mesh* ClassName::getCut(QString tooth) { return family##ClassName.cut(tooth); }

VD_TRAY_BRACKET_DEFINE(QuarnelBracketsMBT_MD_018, "mbt018")
VD_TRAY_BRACKET_DEFINE(QuarnelBracketsMBT_MD_022, "mbt022")
VD_TRAY_BRACKET_DEFINE(QuarnelBracketsRoth_MD_018, "roth018")
VD_TRAY_BRACKET_DEFINE(QuarnelBracketsRoth_MD_022, "roth022")
