// The face mask is made on a scan of the face, and the real scans are arches
// only: the face-mask workflow has no cell. Its line says so on every run, so
// that the table of workflows is complete; a face scan among the real scans
// fails it, to give the workflow its cell.
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdio>

#include <gtest/gtest.h>

#include "RealScanFiles.h"

TEST(Face_mask, HasNoCellWithoutAFaceScan)
{
    const QDir stl(QString::fromStdString(realscans::folder() + "/stl"));
    const QStringList faces = stl.entryList({QStringLiteral("*face*")}, QDir::Files);
    EXPECT_TRUE(faces.isEmpty()) << "a face scan is among the real scans (" << qPrintable(faces.join(", "))
                                 << "): the face-mask workflow needs its cell";
    const char* line = "[cell] Face_mask | none | no cell: the workflow needs a face scan, and the real scans are arches "
                       "only | 0 s\n";
    std::fputs(line, stdout);
    std::fflush(stdout);
    // The matrix's table (./dev.sh realscans) holds the workflow's line too.
    const QString report = qEnvironmentVariable("VD_REAL_SCAN_REPORT");
    if (!report.isEmpty()) {
        QFile out(report);
        if (out.open(QIODevice::Append | QIODevice::Text)) out.write(line);
    }
    if (faces.isEmpty()) GTEST_SKIP() << "no face scan among the real scans: the face-mask workflow has no cell";
}
