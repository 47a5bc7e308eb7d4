// The cells known not to reach a sound export yet: per cell, where it stops
// (the step it is blocked at, as its [cell] line names the step: "arms",
// "export", ...; or the one file it writes unsound, as "appliance_lower.stl",
// or that file with its verdict as the line gives it, as "tray_upper.stl
// self-intersecting") and why. Such a cell still walks its whole workflow,
// and then:
//  - stopped exactly as recorded (blocked at that step; or exported with that
//    file unsound, in the recorded way where one is given, and every other
//    file sound): skipped, "known open" on its line and in the skip message,
//    so that it never shows as passed;
//  - exported and sound: passes, and its line says that the entry is to be
//    dropped;
//  - stopped at another step, another file unsound, the recorded file unsound
//    in another way, or with another file: fails, as a cell without an entry
//    does.
// An entry is added only for a fault someone is mending, and dropped with the
// mend.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace realscan {

struct OpenCell {
    const char* workflow;  // the workflow as the cell's line names it
    const char* scan;      // the scan as the cell's line names it
    const char* at;        // the step it is blocked at, or the file it writes unsound (and how)
    const char* reason;    // why, in a few words
};

inline const std::vector<OpenCell> kOpenCells = {
    // No arm of this design reaches a band, yet the suite paints the two
    // (optional) bands: the export refuses the structure, naming a band that
    // does not join.
    {"PARLO_K3282_TADs", "upper_arch_A", "export", "support bar 1 and band 1 do not join the framework"},
    {"PARLO_K3282_TADs", "upper_arch_B", "export", "support bar 1 and band 1 do not join the framework"},
    {"PARLO_K3282_TADs", "upper_arch_C", "export", "support bar 1 and band 2 do not join the framework"},
};

// The entry of a cell, or null.
inline const OpenCell* openCellOf(const std::vector<OpenCell>& table, const QString& workflow, const QString& scan)
{
    for (const OpenCell& open : table)
        if (workflow == QLatin1String(open.workflow) && scan == QLatin1String(open.scan)) return &open;
    return nullptr;
}

// How the end of a cell stands against its entry (null when it has none): the
// step it was blocked at (empty when it exported) and the verdicts of the
// files it wrote unsound, as its line gives them ("<file> <verdict>").
enum class CellEnd { Sound, KnownOpen, Fails };
inline CellEnd cellEnd(const OpenCell* open, const QString& blockedAt, const QStringList& unsound)
{
    if (blockedAt.isEmpty() && unsound.isEmpty()) return CellEnd::Sound;
    if (!open) return CellEnd::Fails;
    const QString at = QLatin1String(open->at);
    if (!blockedAt.isEmpty()) return blockedAt == at ? CellEnd::KnownOpen : CellEnd::Fails;
    if (unsound.size() != 1) return CellEnd::Fails;
    return unsound[0] == at || unsound[0].startsWith(at + QLatin1Char(' ')) ? CellEnd::KnownOpen : CellEnd::Fails;
}

}  // namespace realscan
