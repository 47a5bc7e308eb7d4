// An annotation of the project: a question or a warning pinned to a point of a
// model, with a title, a free text and a review status. The design document's
// list owns its notes; a note does not own its scene parts (the stem and the
// icon label are scene objects), so whoever deletes a note removes them first.
//
// The record, its stream form and the annotations file (".vsn") use Qt Core
// only (note.cpp), so file readers can be exercised without a scene; the scene
// parts and the marker image live in note_scene.cpp.
#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QList>
#include <QString>

#include "Vec.h"

class Label3D;
class Axis3D;
class CustomOpenGLScene;
class QIODevice;
class QImage;

class note {
public:
    note() = default;
    // A new note of a kind (0 question, 1 warning) with a title, pinned at a point:
    // status open, no direction yet, empty text, no scene parts.
    note(int kind, QString const& title, meshkernel::point const& anchor);
    ~note() = default;
    note(const note&) = delete;
    note& operator=(const note&) = delete;

    void setType(int value) { type = value; }
    int getType() const { return type; }
    void setFlag(int value) { flag = value; }
    int getFlag() const { return flag; }
    void setNoteTitle(QString const& title) { noteTitle = title; }
    QString getNoteTitle() const { return noteTitle; }
    void setPos(float x, float y, float z) { pos = meshkernel::point(x, y, z); }
    meshkernel::point getPos() const { return pos; }
    void setNormal(float x, float y, float z) { normal = meshkernel::point(x, y, z); }
    meshkernel::point getNormal() const { return normal; }
    void setNoteText(QString const& text) { noteText = text; }
    QString getNoteText() const { return noteText; }

    // ---- scene parts (note_scene.cpp) ----
    // Sets the status, then redraws the marker and the stem for the selection.
    void updateStatusFlagLabel(int status, bool selected);
    // Redraws the label's marker image and the stem's colour and width for the
    // kind, the status and the selection; missing parts are skipped.
    void updateStatusLabel(bool selected);
    // Creates the stem (pos to pos + 8 x normal, not saved with the project's
    // axes) and the icon label at its tip. Call once, after deleteNoteLabel
    // where parts may exist.
    void createNoteLabel(CustomOpenGLScene* scene, bool selected);
    // Removes the label and the stem from the scene (without repainting) and
    // forgets them. A note without scene parts is left as it is.
    void deleteNoteLabel(CustomOpenGLScene* scene);
    // Shows or hides the label and the stem, where present.
    void showNoteLabel(bool visible);

    int type = 0;                  // 0 question; any other value a warning
    int flag = 0;                  // 0 open, 1 accepted, 2 rejected
    meshkernel::point pos{0, 0, 0};     // anchor on the model surface (mm)
    meshkernel::point normal{0, 0, 0};  // direction of the stem; (0, 0, 0) until set
    QString noteTitle;
    QString noteText;
    Label3D* label = nullptr;      // the icon label in the scene, or null
    Axis3D* axis = nullptr;        // the stem in the scene, or null
};

// The 100 x 100 marker of a note: a rounded square coloured by the status
// (green accepted, red rejected, gold otherwise) with the kind's icon on it.
QImage noteMarkerImage(int type, int flag, bool selected);

// ---- stream form ----
// One note record: type, flag, title, pos (3 doubles), normal (3 doubles), text.
// The numbers go out as 8-byte doubles whatever the stream's precision setting.
// A null note writes nothing. A coordinate that readNote would refuse (not
// finite, or beyond a kilometre) is written as 0, respectively at that limit,
// so that what is written always reads back. The version is accepted for the
// callers' sake; every version shares the layout.
void writeNote(QDataStream& s, note const* n, int version);
// Reads one record into a new note without scene parts (the caller owns it).
// Returns null, and leaves the stream in a failed state, when the record is
// cut short, a string is malformed or larger than the bytes left, or a number
// is not a finite coordinate of sensible size; no partial note is returned.
note* readNote(QDataStream& s, int version);

// ---- annotations file (".vsn") ----
namespace notesfile {
constexpr quint32 kMagic = 0xDADAC0C0u;  // shared with the project file
constexpr qint32 kVersion = 25;
constexpr int kStreamVersion = 17;  // the data-stream version the file is written with
}  // namespace notesfile

// The result of reading an annotations file: the new notes in file order (the
// caller owns them), or none and a user-readable reason.
struct NotesFileData {
    QList<note*> notes;
    QString error;
    bool failed() const { return !error.isEmpty(); }
};

// The whole annotations file for these notes (null entries are skipped).
QByteArray assembleAnnotations(QList<note*> const& notes);
// Writes the annotations file through an atomic save: the target is replaced in
// one step or left as it was. Returns whether the file was committed.
bool writeAnnotationsFile(QString const& path, QList<note*> const& notes);
// Reads an annotations file from an open device. On any damage (not an
// annotations file, a negative count, a count beyond the bytes left, a bad
// record) it returns no notes and the reason. A file with no notes is not an
// error: it gives an empty list.
NotesFileData readAnnotations(QIODevice& device);
NotesFileData readAnnotationsFile(QString const& path);
