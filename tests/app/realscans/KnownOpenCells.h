// The cells known not to reach a sound, fitting export yet, each with where
// it goes wrong and the words of what it says there. A cell walks its whole
// workflow and collects its faults: a step it is blocked at (the walk ends
// there) or a tooth left unidentified, each with the step and what the program
// said, and per file written each fault of the file (not a solid, in pieces,
// too deep inside its model), under the file's name. Then:
//  - no fault: the cell passes; an entry it still has is to be dropped (its
//    line says so);
//  - every fault matched by an entry of the cell (the same step or file, its
//    text holding the entry's words): the cell is known open, skipped with
//    "known open" on its line and in the skip message, so it never shows as
//    passed, nor does its workflow;
//  - any fault that no entry matches (another step, another file, the same
//    step for another reason): the cell fails, as a cell without an entry does.
// An entry is added only for a fault someone is mending, and dropped with the
// mend.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace realscan {

struct OpenCell {
    const char* workflow;  // the workflow as the cell's line names it
    const char* scan;      // the scan (or pair) as the cell's line names it
    const char* at;        // the step it is blocked at or faulted in, or the file that is faulty
    const char* words;     // words the fault's text holds (compared ignoring case)
};

// A fault of a cell: where (a step or a file) and what.
struct Fault {
    QString at;
    QString text;
};

inline bool matches(const OpenCell& open, const Fault& fault)
{
    return fault.at == QLatin1String(open.at) && fault.text.contains(QLatin1String(open.words), Qt::CaseInsensitive);
}

// The entries of a cell.
inline std::vector<const OpenCell*> openCellsOf(const std::vector<OpenCell>& table, const QString& workflow,
                                                const QString& scan)
{
    std::vector<const OpenCell*> out;
    for (const OpenCell& open : table)
        if (workflow == QLatin1String(open.workflow) && scan == QLatin1String(open.scan)) out.push_back(&open);
    return out;
}

enum class CellEnd { Sound, KnownOpen, Fails };
inline CellEnd cellEnd(const std::vector<const OpenCell*>& open, const std::vector<Fault>& faults)
{
    if (faults.empty()) return CellEnd::Sound;
    for (const Fault& f : faults) {
        bool known = false;
        for (const OpenCell* o : open) known = known || matches(*o, f);
        if (!known) return CellEnd::Fails;
    }
    return CellEnd::KnownOpen;
}

// The entries no fault of the cell matched (to be dropped when the cell ends).
inline QStringList unusedEntries(const std::vector<const OpenCell*>& open, const std::vector<Fault>& faults)
{
    QStringList out;
    for (const OpenCell* o : open) {
        bool used = false;
        for (const Fault& f : faults) used = used || matches(*o, f);
        if (!used) out << QStringLiteral("%1: %2").arg(QLatin1String(o->at), QLatin1String(o->words));
    }
    return out;
}

inline const std::vector<OpenCell> kOpenCells = {
};

}  // namespace realscan
