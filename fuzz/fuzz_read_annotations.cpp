// Fuzz target for the annotations file reader: the input is read as a ".vsn"
// file from a memory buffer and, on its own, as a stream of note records. A
// failed read must hand on no note; a successful one only notes with finite
// positions and directions and no scene parts.
#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <cmath>
#include <cstdint>

#include "note.h"

namespace {

void checkNote(const note* n)
{
    if (!n) __builtin_trap();
    if (n->label || n->axis) __builtin_trap();
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(n->pos[k]) || !std::isfinite(n->normal[k])) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        NotesFileData read = readAnnotations(buffer);
        if (read.failed() && !read.notes.isEmpty()) __builtin_trap();
        if (!read.failed() && read.error.size()) __builtin_trap();
        for (note* n : read.notes) checkNote(n);
        qDeleteAll(read.notes);
    }
    {
        // Records back to back, as the project file holds them.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QDataStream s(&buffer);
        s.setVersion(notesfile::kStreamVersion);
        while (!buffer.atEnd()) {
            note* n = readNote(s, notesfile::kVersion);
            if (!n) {
                if (s.status() == QDataStream::Ok) __builtin_trap();
                break;
            }
            checkNote(n);
            delete n;
        }
    }
    return 0;
}
