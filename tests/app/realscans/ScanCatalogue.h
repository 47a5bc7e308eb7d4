// The scans of the real-scan folder (RealScanFiles.h says where it is), as
// the suite makes cells of them: every arch named
// "<upper|lower>_arch_<letter>_<source><case>.ply" with its binary STL under
// "stl/" (the PLY's face colours are its tooth labels), and the scans measured
// by hand (RealScanTable.h) that are there. A scan is known by its cell name,
// "<jaw>_arch_<letter>" (the whole stem where two scans would share it); the
// upper and the lower arch of one mouth share "<letter>_<source><case>".
// Nothing here names a scan of the folder: a scan copied in under a new name
// makes its own cells.
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "RealScanFiles.h"
#include "RealScanTable.h"
#include "ScanPicks.h"

namespace realscan {

struct Scan {
    std::string name;   // the cell's name of the scan
    std::string stem;   // its files: stl/<stem>.stl and <stem>.ply
    bool upper = true;
    std::string mouth;  // shared by the upper and the lower arch of one mouth; empty for a table scan
    const ScanTable* table = nullptr;  // the hand-measured picks of a scan without labels
};

// Every scan of a folder, by cell name.
inline std::vector<Scan> scansInFolder(const std::string& folder)
{
    std::vector<Scan> scans;
    const QDir dir(QString::fromStdString(folder));
    if (!dir.exists()) return scans;
    auto taken = [&](const std::string& name) {
        return std::any_of(scans.begin(), scans.end(), [&](const Scan& s) { return s.name == name; });
    };
    for (const ScanTable* t : tableScans())
        if (QFileInfo::exists(dir.filePath(QStringLiteral("stl/%1.stl").arg(QLatin1String(t->stem)))))
            scans.push_back({t->name, t->stem, t->upper, std::string(), t});
    static const QRegularExpression pattern(QStringLiteral("^(upper|lower)_arch_([A-Za-z])_([A-Za-z]+[A-Za-z0-9_]*)\\.ply$"));
    QStringList files = dir.entryList({QStringLiteral("*_arch_*.ply")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        const QRegularExpressionMatch m = pattern.match(file);
        if (!m.hasMatch()) continue;
        const std::string stem = QFileInfo(file).completeBaseName().toStdString();
        if (std::any_of(scans.begin(), scans.end(), [&](const Scan& s) { return s.stem == stem; })) continue;
        Scan s;
        s.upper = m.captured(1) == QLatin1String("upper");
        s.name = (m.captured(1) + QStringLiteral("_arch_") + m.captured(2)).toStdString();
        if (taken(s.name)) s.name = stem;
        s.stem = stem;
        s.mouth = (m.captured(2) + QLatin1Char('_') + m.captured(3)).toStdString();
        scans.push_back(s);
    }
    std::sort(scans.begin(), scans.end(), [](const Scan& a, const Scan& b) { return a.name < b.name; });
    return scans;
}

inline const std::vector<Scan>& allScans()
{
    static const std::vector<Scan> scans = scansInFolder(realscans::folder());
    return scans;
}

// The scans of one jaw.
inline std::vector<Scan> scansOfJaw(bool upper)
{
    std::vector<Scan> out;
    for (const Scan& s : allScans())
        if (s.upper == upper) out.push_back(s);
    return out;
}

// The lower arch of an upper arch's mouth, or null.
inline const Scan* lowerOfMouth(const Scan& upper)
{
    if (upper.mouth.empty()) return nullptr;
    for (const Scan& s : allScans())
        if (!s.upper && s.mouth == upper.mouth) return &s;
    return nullptr;
}

// The picks of a scan, worked out once per program.
inline const ScanPicks& picksOf(const Scan& scan)
{
    static std::mutex lock;
    static std::map<std::string, std::unique_ptr<ScanPicks>> done;
    const std::lock_guard<std::mutex> hold(lock);
    std::unique_ptr<ScanPicks>& p = done[scan.stem];
    if (!p)
        p = std::make_unique<ScanPicks>(scan.table ? picksFromTable(*scan.table)
                                                   : picksFromLabels(realscans::plyPath(scan.stem), scan.upper));
    return *p;
}

}  // namespace realscan
