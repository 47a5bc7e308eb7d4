// Where the real dental scans are: the folder named by VD_REAL_SCANS, else
// the shared test data beside the checkout (<source>/../shared/testdata/real).
// The scans are never part of the repository; without them every cell skips,
// and the suite says why once.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <cstdio>

#include <gtest/gtest.h>

#include "TestPaths.h"

namespace realscan {

// The folder holding "stl/", or the place looked at when it is missing.
inline QString dataFolder()
{
    const QByteArray named = qgetenv("VD_REAL_SCANS");
    if (!named.isEmpty()) return QDir::cleanPath(QString::fromLocal8Bit(named));
    return QDir::cleanPath(QString::fromUtf8(vdtest::sourceDir()) + QStringLiteral("/../shared/testdata/real"));
}

// The path of a scan of the "stl/" folder.
inline QString scanPath(const char* file) { return dataFolder() + QStringLiteral("/stl/") + QString::fromLatin1(file); }

inline bool haveScans() { return QFileInfo(dataFolder() + QStringLiteral("/stl")).isDir(); }

// The one line a run without the scans prints (ctest reads it as "skipped").
inline void sayScansAbsent()
{
    static bool said = false;
    if (said) return;
    said = true;
    std::printf("Real scans absent: no folder %s/stl (VD_REAL_SCANS names another); every cell skipped\n",
                qPrintable(dataFolder()));
    std::fflush(stdout);
}

}  // namespace realscan
