/*
 * Composes and parses the names of arm curves and definitions, maps arms to table rows and schemes
 * to the arms they require, and adjusts the normals or colours of a mesh the caller passes in. It
 * keeps no state between calls.
 */
#include "armnames.h"

#include <QtGlobal>

#include "Mesh.h"

using meshkernel::point;

namespace armnames {

namespace {

// Both ends belong to the range.
bool in(int s, int lo, int hi) { return s >= lo && s <= hi; }

}  // namespace

QString armCurveName(int arm) { return QStringLiteral("arm_%1").arg(arm); }
QString armDefinitionPrefix(int arm) { return QStringLiteral("arm_def%1_").arg(arm); }
QString armDefinitionName(int arm, int scheme) { return QStringLiteral("arm_def%1_%2").arg(arm).arg(scheme); }
QString additionalArmCurveName(int n) { return QStringLiteral("armAdd_%1").arg(n); }
QString additionalArmDefinitionPrefix(int n) { return QStringLiteral("armAdd_def_%1_").arg(n); }

// Numbers 1, 2.5 and 3 give "armAdd_def_1_2.5_3".
QString additionalArmDefinitionName(int n, double radius, double distance)
{
    return QStringLiteral("armAdd_def_%1_%2_%3").arg(n).arg(radius).arg(distance);
}

// The whole rest of the name must be a number: "arm_3" with skip 4 gives 3, but "arm_def2_19" with
// skip 7 leaves "2_19" and gives 0. A result of 0 can thus also mean failure.
int numberAfter(const QString& name, int skip)
{
    bool ok = false;
    const int n = name.mid(skip).toInt(&ok);
    return ok ? n : 0;
}

// The lower arch exchanges rows 0 and 1; with one expander, arms 4 and 5 move to the optional rows
// 6 and 7.
int armRow(int arm, bool lowerArch, bool oneExpander)
{
    int row = arm;
    if (lowerArch && (row == 0 || row == 1)) row = 1 - row;
    if (oneExpander && (row == 4 || row == 5)) row += 2;
    return row;
}

// The captions are only marked for translation; the caller has to translate them in the
// "MainWindow" context.
const char* armRowCaption(int row)
{
    static const char* const captions[8] = {
        QT_TRANSLATE_NOOP("MainWindow", "Anterior right"), QT_TRANSLATE_NOOP("MainWindow", "Anterior left"),
        QT_TRANSLATE_NOOP("MainWindow", "Posterior right"), QT_TRANSLATE_NOOP("MainWindow", "Posterior left"),
        QT_TRANSLATE_NOOP("MainWindow", "Right\nside"),     QT_TRANSLATE_NOOP("MainWindow", "Left\nside"),
        QT_TRANSLATE_NOOP("MainWindow", "Optional right"), QT_TRANSLATE_NOOP("MainWindow", "Optional left")};
    return row >= 0 && row < 8 ? captions[row] : "";
}

// A scheme not listed here needs the four arms 0 to 3.
QStringList requiredArms(int s)
{
    if (s == 19 || s == 63) return {"arm_2", "arm_3"};
    if (s == 13 || s == 15 || s == 27 || s == 28) return {"arm_0", "arm_1"};
    if (in(s, 32, 34) || in(s, 39, 41)) return {"arm_0", "arm_1", "arm_2", "arm_3", "arm_4", "arm_5"};
    if (in(s, 56, 58)) return {"arm_1", "arm_3"};
    if (in(s, 59, 61)) return {"arm_0", "arm_2"};
    return {"arm_0", "arm_1", "arm_2", "arm_3"};
}

bool swapsHandlePoints(int scheme) { return scheme == 28; }

void setHandleDirections(meshkernel::Mesh* handles, int s, int e, bool swapFirstTwo)
{
    if (!handles || handles->vertices.size() < 2) return;
    std::vector<point>& P = handles->vertices;
    // Done before the directions are computed, so a swap also reverses those taken from P[0] and
    // P[1].
    if (swapFirstTwo) std::swap(P[0], P[1]);
    // In these schemes the value of e decides: 5 takes the four-handle branch, any other value the
    // pair.
    const bool mixed = in(s, 36, 41) || in(s, 51, 53) || in(s, 55, 61);
    if (s == 1 || s == 11 || s == 12 || s == 20) {
        const point d = meshkernel::normalized(P[0] - P[1]);
        handles->normals = {d, -d, d, -d};
    } else if (s == 13 || s == 15 || s == 27 || s == 28 || (mixed && e != 5)) {
        const point d = meshkernel::normalized(P[0] - P[1]);
        handles->normals = {d, -d};
    } else {
        // This branch reads P[2]; with two vertices the normals stay as they were.
        if (P.size() < 3) return;
        const point d = meshkernel::normalized(P[0] - P[2]);
        handles->normals = {d, d, -d, -d};
    }
}

void fixDefArm(meshkernel::Mesh* definition, bool insert, int index)
{
    if (!definition) return;
    std::vector<meshkernel::Color>& c = definition->colors;
    if (!c.empty() && index >= 0) {
        if (insert && index >= 1 && size_t(index) < c.size()) {
            // The new entry is the normalized sum of its neighbours: (1,0,0) and (0,1,0) give
            // about (0.71,0.71,0). Index 0 has no predecessor, so nothing is inserted there.
            const point up = meshkernel::normalized(point(c[size_t(index)]) + point(c[size_t(index - 1)]));
            c.insert(c.begin() + index, meshkernel::Color(up));
        } else if (!insert && size_t(index) < c.size()) {
            c.erase(c.begin() + index);
        }
    }
    definition->need_normals(true);
}

}  // namespace armnames
