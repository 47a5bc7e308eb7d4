// Model files written on the thread pool, and their names: the files an export
// step writes from the meshes of the scene (the internal models, the Melvo
// appliance), each a copy the record owns, so that the interface stays free
// while the files are judged and written (the busy page shows meanwhile). The
// record goes in with the files to write and comes back with what was written.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

namespace meshkernel {
class Mesh;
}

// The path of one model of an export of several: the chosen path with the
// model's suffix before its extension, the chosen name first losing any of the
// export's suffixes it already ends in, so that a file gets one suffix whatever
// the user typed ("case.stl" -> "case_melvo.stl"; "062_melvo.stl" ->
// "062_melvo.stl" and, for "_upper", "062_upper.stl").
QString modelFilePath(const QString& chosen, const QString& suffix, const QStringList& suffixes);

struct WorkerModelFiles {
    // In: each file with the mesh to write there (a copy the record owns).
    std::vector<std::pair<QString, std::unique_ptr<meshkernel::Mesh>>> files;
    // Out: the files written, a line per file that was not (its reason), and a
    // line per file written after its solid was mended (what was mended).
    QStringList written;
    QStringList failed;
    QStringList mended;
};

// Writes every file of the record as a printable solid (writeSolidFile) and
// returns the record. Pool thread; touches no widget.
WorkerModelFiles* workerModelFiles(WorkerModelFiles* w);
