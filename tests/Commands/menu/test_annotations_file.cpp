// The stream form of a note and the annotations file: exact layout, round trips
// for every kind and status, and damaged or hostile files that must open nothing.
#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "note.h"

namespace {

using meshkernel::point;

// Serialises one note into memory through writeNote and returns the raw bytes. parseNote is its
// counterpart and pins the same stream version, so a round trip never depends on the library's
// default stream format.
QByteArray streamNote(note const* n, int version = notesfile::kVersion)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream s(&buffer);
    s.setVersion(17);
    writeNote(s, n, version);
    return bytes;
}

// Takes the bytes by value because QBuffer only points at them; the copy lives until the function
// returns. The raw pointer from readNote goes straight into a unique_ptr, and a null result means
// the record was refused.
std::unique_ptr<note> parseNote(QByteArray bytes, QDataStream::Status* status = nullptr, int version = 25)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream s(&buffer);
    s.setVersion(17);
    std::unique_ptr<note> n(readNote(s, version));
    // The status is taken after the read, so it shows whether readNote left the stream failed, not
    // just whether it returned a note.
    if (status) *status = s.status();
    return n;
}

// The coordinates are exact binary fractions, so the same numbers written as doubles in a
// hand-built record match bit for bit.
std::unique_ptr<note> makeNote(int type, int flag, QString const& title, QString const& text)
{
    auto n = std::make_unique<note>(type, title, point(1.25f, -3.5f, 40.0f));
    n->flag = flag;
    n->normal = point(0.25f, -0.5f, 0.75f);
    n->noteText = text;
    return n;
}

// The order of arguments matters: a is the original and b the note read back. Only b must have
// null label and axis, as neither is part of the stored record.
void expectSameNote(note const& a, note const& b)
{
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.flag, b.flag);
    EXPECT_EQ(a.noteTitle, b.noteTitle);
    // A null and an empty QString compare equal, so the null state needs its own check to catch
    // one turning into the other.
    EXPECT_EQ(a.noteTitle.isNull(), b.noteTitle.isNull());
    EXPECT_EQ(a.noteText, b.noteText);
    EXPECT_EQ(a.noteText.isNull(), b.noteText.isNull());
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(a.pos[k], b.pos[k]);
        EXPECT_EQ(a.normal[k], b.normal[k]);
    }
    EXPECT_EQ(b.label, nullptr);
    EXPECT_EQ(b.axis, nullptr);
}

// Builds the 4-byte big-endian form without QDataStream, so expected bytes don't come from the
// same machinery as the code under test.
QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

QByteArray beDouble(double d)
{
    quint64 raw;
    // Copies the bit pattern into an integer so it can be byte-swapped; a plain conversion would
    // change the value.
    std::memcpy(&raw, &d, 8);
    QByteArray b(8, '\0');
    qToBigEndian(raw, b.data());
    return b;
}

// One record written by hand: strings as raw byte counts and UTF-16BE units.
QByteArray handRecord(qint32 type, qint32 flag, QByteArray title, const double p[6], QByteArray text)
{
    // The casts to quint32 keep the two's complement bits, so a count or type of -1 comes out as
    // FF FF FF FF.
    QByteArray r = be32(quint32(type)) + be32(quint32(flag)) + title;
    for (int i = 0; i < 6; ++i) r += beDouble(p[i]);
    return r + text;
}

// The length prefix counts bytes, not characters: "Ab" becomes 00 00 00 04 00 41 00 62. Works for
// ASCII only, since the high byte of each unit is fixed at zero.
QByteArray utf16String(const char* ascii)
{
    QByteArray s = be32(quint32(2 * std::strlen(ascii)));
    // The explicit size is needed: without it the QByteArray constructor would stop at the zero
    // byte and add nothing.
    for (const char* c = ascii; *c; ++c) s += QByteArray("\0", 1) + QByteArray(1, *c);
    return s;
}

QByteArray fileHeader(quint32 magic, qint32 version, qint32 count)
{
    return be32(magic) + be32(quint32(version)) + be32(quint32(count));
}

// Runs the file reader on bytes in memory. The caller must free the notes in the result, usually
// by handing them to OwnedNotes.
NotesFileData readNotesBytes(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return readAnnotations(buffer);
}

// Deletes the notes of a read result when the scope ends. Create it right after the read and
// before any ASSERT, because a failed ASSERT returns from the test at once. Never copy it: two
// holders would delete the same notes twice.
struct OwnedNotes {
    QList<note*> list;
    ~OwnedNotes() { qDeleteAll(list); }
};

// Three anchor coordinates followed by three direction components, in the order the record stores
// them.
constexpr double kGood[6] = {1, 2, 3, 0, 0, 1};

// ---- the record ----

TEST(NoteStream, RoundTripsEveryKindAndStatusFieldByField)
{
    // Types 7 and -3 must come back unchanged as well, so the reader may not reject or normalise a
    // type it doesn't know.
    for (int type : {0, 1, 7, -3})
        for (int flag : {0, 1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << "type " << type << " flag " << flag);
            // The title has characters outside ASCII, and the text ends in one beyond 16 bits,
            // which takes a surrogate pair. Both halves must survive.
            auto n = makeNote(type, flag, QStringLiteral("Cusp 16 \u00e9\u26a0"), QStringLiteral("line 1\nline 2 \U0001F9B7"));
            auto back = parseNote(streamNote(n.get()));
            ASSERT_TRUE(back);
            expectSameNote(*n, *back);
        }
}

TEST(NoteStream, NullAndEmptyStringsKeepTheirForm)
{
    note blank;  // never-set strings: null
    const QByteArray bytes = streamNote(&blank);
    // 64 bytes: type, flag, title length, six 8-byte numbers and text length. A null string is
    // only the length marker FFFFFFFF with nothing after it.
    ASSERT_EQ(bytes.size(), 4 + 4 + 4 + 48 + 4);
    // Offset 8 is the title length, just after type and flag.
    EXPECT_EQ(bytes.mid(8, 4), QByteArray("\xff\xff\xff\xff", 4));
    EXPECT_EQ(bytes.right(4), QByteArray("\xff\xff\xff\xff", 4));
    auto back = parseNote(bytes);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->noteTitle.isNull());
    EXPECT_TRUE(back->noteText.isNull());

    // An empty string that isn't null is stored with length 0 instead of the marker, and must read
    // back empty but not null.
    auto empty = makeNote(0, 0, QLatin1String(""), QLatin1String(""));
    const QByteArray emptyBytes = streamNote(empty.get());
    EXPECT_EQ(emptyBytes.mid(8, 4), be32(0));
    auto emptyBack = parseNote(emptyBytes);
    ASSERT_TRUE(emptyBack);
    EXPECT_FALSE(emptyBack->noteTitle.isNull());
    EXPECT_TRUE(emptyBack->noteTitle.isEmpty());
    EXPECT_FALSE(emptyBack->noteText.isNull());
}

TEST(NoteStream, LayoutIsFixedWhateverTheVersionAndTheStreamPrecision)
{
    auto n = makeNote(1, 2, QStringLiteral("A"), QString(""));
    // The temporary array lives until the end of the full expression, so the pointer from data()
    // stays valid while handRecord runs.
    const QByteArray expected =
        handRecord(1, 2, utf16String("A"), std::array<double, 6>{1.25, -3.5, 40, 0.25, -0.5, 0.75}.data(),
                   be32(0));
    for (int version : {12, 24, 25, 26}) EXPECT_EQ(streamNote(n.get(), version), expected) << version;

    // A caller's single-precision stream still gets 8-byte numbers, and keeps its setting.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Unlike streamNote, this stream keeps the library's default version, so the comparison also
    // shows that the layout doesn't hang on that setting.
    QDataStream s(&buffer);
    s.setFloatingPointPrecision(QDataStream::SinglePrecision);
    writeNote(s, n.get(), 25);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(s.floatingPointPrecision(), QDataStream::SinglePrecision);

    for (int version : {12, 24, 25, 26}) {
        auto back = parseNote(expected, nullptr, version);
        ASSERT_TRUE(back);
        expectSameNote(*n, *back);
    }
}

TEST(NoteStream, NullNoteWritesNothing)
{
    EXPECT_TRUE(streamNote(nullptr).isEmpty());
}

TEST(NoteStream, DamagedRecordsGiveNoNoteAndAFailedStream)
{
    const QByteArray good = handRecord(0, 1, utf16String("Ab"), kGood, utf16String("text"));
    // The undamaged record must parse first; otherwise the refusals below would prove nothing
    // about the damage.
    ASSERT_TRUE(parseNote(good));
    // Every cut of a good record.
    for (int cut = 0; cut < good.size(); ++cut) {
        // The record is 76 bytes long, so cuts of 0 to 75 bytes end inside every field in turn,
        // including between fields and inside length prefixes.
        QDataStream::Status status = QDataStream::Ok;
        EXPECT_FALSE(parseNote(good.left(cut), &status)) << "cut at " << cut;
        EXPECT_NE(status, QDataStream::Ok) << "cut at " << cut;
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const double withNan[6] = {1, nan, 3, 0, 0, 1};
    const double withInf[6] = {1, 2, 3, 0, -inf, 1};
    // Finite but outside the range of plus or minus 1e6 to which the writer limits coordinates, so
    // the reader must check range as well as finiteness.
    const double far[6] = {1e9, 2, 3, 0, 0, 1};
    // Each record breaks one rule. Three bytes can't be whole UTF-16 units. A title of 1000 bytes
    // has only 52 bytes left after its length. FFFFFFFE is even and just below the null marker, so
    // neither the parity check nor the null check catches it; the length has to be compared with
    // the data that remains.
    const Case cases[] = {
        {"odd title byte count", handRecord(0, 0, be32(3) + "abc", kGood, be32(0))},
        {"title beyond the data", handRecord(0, 0, be32(1000), kGood, be32(0))},
        {"title of 4 GB - 2", handRecord(0, 0, be32(0xFFFFFFFEu), kGood, be32(0))},
        {"text beyond the data", handRecord(0, 0, be32(0), kGood, be32(0x7FFFFFF0u) + "xx")},
        {"NaN coordinate", handRecord(0, 0, be32(0), withNan, be32(0))},
        {"infinite direction", handRecord(0, 0, be32(0), withInf, be32(0))},
        {"point a kilometre away", handRecord(0, 0, be32(0), far, be32(0))},
    };
    for (const Case& c : cases) {
        QDataStream::Status status = QDataStream::Ok;
        EXPECT_FALSE(parseNote(c.bytes, &status)) << c.what;
        EXPECT_NE(status, QDataStream::Ok) << c.what;
    }
}

TEST(NoteStream, WhateverIsWrittenReadsBack)
{
    // A note refused on reading would make the whole project unreadable, so the
    // writer never produces one: damaged numbers go out as storable values, and
    // a long pasted text comes back whole.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        point pos, normal, expectedPos, expectedNormal;
        int textChars;
    };
    // Non-finite components become 0 one by one, so (-inf, 2, inf) is stored as (0, 2, 0), while
    // large finite ones are clamped: 1e9 to 1e6 and -1e9 to -1e6. The long text takes 18,000,000
    // bytes per record, so a reader's length limit must not be set below that.
    const Case cases[] = {
        {"NaN direction", {1, 2, 3}, {nan, 0, 1}, {1, 2, 3}, {0, 0, 1}, 4},
        {"infinite anchor", {-inf, 2, inf}, {0, 0, 1}, {0, 2, 0}, {0, 0, 1}, 4},
        {"anchor far away", {1e9f, -1e9f, 5}, {0, 1, 0}, {1e6f, -1e6f, 5}, {0, 1, 0}, 4},
        {"text of 9 million characters", {1, 2, 3}, {0, 0, 1}, {1, 2, 3}, {0, 0, 1}, 9'000'000},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto n = makeNote(1, 2, QStringLiteral("t"), QString(c.textChars, QChar(u'x')));
        n->pos = c.pos;
        n->normal = c.normal;
        const QString path = dir.filePath(QStringLiteral("case.vsn"));
        // The same note is listed twice so that the second record only reads correctly if the
        // first ended exactly where it should. The writer only borrows the pointers; n still owns
        // the note.
        ASSERT_TRUE(writeAnnotationsFile(path, {n.get(), n.get()}));
        NotesFileData read = readAnnotationsFile(path);
        OwnedNotes owned{read.notes};
        ASSERT_FALSE(read.failed()) << read.error.toStdString();
        ASSERT_EQ(read.notes.size(), 2);
        for (note* back : read.notes) {
            EXPECT_EQ(back->pos, c.expectedPos);
            EXPECT_EQ(back->normal, c.expectedNormal);
            EXPECT_EQ(back->noteText.size(), c.textChars);
        }
    }
}

TEST(NoteStream, AFailedStreamReadsNothingMore)
{
    QByteArray bytes = handRecord(0, 0, be32(0), kGood, be32(0));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream s(&buffer);
    // The record itself is valid, so a null result can only come from the failed status. The
    // buffer position of 0 shows that no byte was consumed.
    s.setStatus(QDataStream::ReadCorruptData);
    EXPECT_EQ(readNote(s, 25), nullptr);
    EXPECT_EQ(buffer.pos(), 0);
}

// ---- the annotations file ----

TEST(AnnotationsFile, ExactBytesOfSmallFiles)
{
    // The 12-byte header is magic, version and count, all big-endian; hexadecimal 19 is version
    // 25.
    EXPECT_EQ(assembleAnnotations({}), QByteArray::fromHex("DADAC0C0" "00000019" "00000000"));

    auto n = makeNote(1, 2, QStringLiteral("A"), QString(""));
    const QByteArray bytes = assembleAnnotations({n.get()});
    // 12 bytes of header plus a record of 66: 4 type, 4 flag, 6 title, 48 numbers and 4 for the
    // empty text.
    ASSERT_EQ(bytes.size(), 78);
    EXPECT_EQ(bytes.left(12), QByteArray::fromHex("DADAC0C0" "00000019" "00000001"));
    EXPECT_EQ(bytes.mid(12), streamNote(n.get()));

    // Null entries of the list are neither counted nor written.
    EXPECT_EQ(assembleAnnotations({nullptr, n.get(), nullptr}), bytes);
}

TEST(AnnotationsFile, RoundTripKeepsOrderAndFields)
{
    // The vector owns the notes and list only borrows them, so the vector has to outlive every use
    // of list.
    std::vector<std::unique_ptr<note>> notes;
    QList<note*> list;
    for (int i = 0; i < 6; ++i) {
        // Over six notes, i % 2 and i % 3 give each pairing of types 0 and 1 with flags 0, 1 and 2
        // exactly once. Titles and positions differ too, so a swapped order would show.
        notes.push_back(makeNote(i % 2, i % 3, QStringLiteral("Note %1").arg(i), QStringLiteral("text %1").arg(i)));
        notes.back()->pos = point(float(i), float(-i), 0.5f * i);
        list.append(notes.back().get());
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("case.vsn"));
    ASSERT_TRUE(writeAnnotationsFile(path, list));
    NotesFileData read = readAnnotationsFile(path);
    OwnedNotes owned{read.notes};
    ASSERT_FALSE(read.failed()) << read.error.toStdString();
    ASSERT_EQ(read.notes.size(), 6);
    for (int i = 0; i < 6; ++i) expectSameNote(*notes[i], *read.notes[i]);

    // Another version number in the header reads alike; so does a file with no notes.
    for (qint32 version : {24, 26}) {
        QByteArray bytes = assembleAnnotations(list);
        // Bytes 4 to 7 hold the version, between magic and count; the rest of the file stays as it
        // was.
        bytes.replace(4, 4, be32(quint32(version)));
        NotesFileData other = readNotesBytes(bytes);
        OwnedNotes o{other.notes};
        EXPECT_FALSE(other.failed());
        EXPECT_EQ(other.notes.size(), 6);
    }
    NotesFileData none = readNotesBytes(assembleAnnotations({}));
    // An empty list alone doesn't mean an error. Callers must ask failed() to tell a file without
    // notes from a refused one.
    EXPECT_FALSE(none.failed());
    EXPECT_TRUE(none.notes.isEmpty());
}

TEST(AnnotationsFile, WriterReplacesOrKeepsTheTargetWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.vsn"));
    auto first = makeNote(0, 0, QStringLiteral("first"), QStringLiteral("x"));
    auto second = makeNote(1, 1, QStringLiteral("second"), QStringLiteral("y"));
    ASSERT_TRUE(writeAnnotationsFile(path, {first.get(), second.get()}));
    // The second list is shorter, so any bytes left over from the first write would show up in the
    // comparison below.
    ASSERT_TRUE(writeAnnotationsFile(path, {second.get()}));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), assembleAnnotations({second.get()}));
    f.close();

    // A missing parent folder makes the write fail; the writer must not create the folder itself.
    EXPECT_FALSE(writeAnnotationsFile(dir.filePath(QStringLiteral("missing/folder/a.vsn")), {first.get()}));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing"))));
    // The listing must hold just the target, so neither the successful writes nor the failed one
    // may leave another file beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.vsn")});
}

TEST(AnnotationsFile, MalformedFilesOpenNothingAndSayWhy)
{
    const QByteArray record = handRecord(0, 0, utf16String("t"), kGood, utf16String("x"));
    const QByteArray good = fileHeader(notesfile::kMagic, 25, 2) + record + record;
    {
        // Proves the hand-built base file is valid before variants of it are expected to fail. The
        // inner scope frees its two notes straight away.
        NotesFileData ok = readNotesBytes(good);
        OwnedNotes o{ok.notes};
        ASSERT_FALSE(ok.failed());
        ASSERT_EQ(ok.notes.size(), 2);
    }
    const double nan[6] = {std::nan(""), 0, 0, 0, 0, 1};
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The cases damage the header first, then the count, then the records. A count of 0x7FFFFFFF
    // is backed by a single 68-byte record, so the count can't be relied on as a measure of what
    // follows. In the last case a good record comes before the bad one.
    const Case cases[] = {
        {"empty file", QByteArray()},
        {"three bytes", QByteArray::fromHex("DADAC0")},
        {"project magic only", be32(notesfile::kMagic)},
        {"other magic", fileHeader(0xC0C0DADAu, 25, 0)},
        {"little-endian magic", QByteArray::fromHex("C0C0DADA") + be32(25) + be32(0)},
        {"no count", be32(notesfile::kMagic) + be32(25)},
        {"negative count", fileHeader(notesfile::kMagic, 25, -1)},
        {"most negative count", fileHeader(notesfile::kMagic, 25, std::numeric_limits<qint32>::min())},
        {"count of two billion", fileHeader(notesfile::kMagic, 25, 0x7FFFFFFF) + record},
        {"one record missing", fileHeader(notesfile::kMagic, 25, 3) + record + record},
        {"last record cut", good.left(good.size() - 1)},
        {"huge title", fileHeader(notesfile::kMagic, 25, 1) + handRecord(0, 0, be32(0x7FFFFFFE), kGood, be32(0))},
        {"NaN anchor", fileHeader(notesfile::kMagic, 25, 2) + record + handRecord(0, 0, be32(0), nan, be32(0))},
    };
    for (const Case& c : cases) {
        NotesFileData r = readNotesBytes(c.bytes);
        OwnedNotes o{r.notes};
        EXPECT_TRUE(r.failed()) << c.what;
        // Reading is all or nothing: notes already parsed before the damage must be dropped, not
        // returned as a partial list.
        EXPECT_TRUE(r.notes.isEmpty()) << c.what;
        EXPECT_FALSE(r.error.isEmpty()) << c.what;
    }
    // A file that cannot be opened says so too.
    NotesFileData missing = readAnnotationsFile(QStringLiteral("/nonexistent/folder/x.vsn"));
    // A failure to open is reported through the same result as a malformed file, so callers need
    // only one check.
    EXPECT_TRUE(missing.failed());
    EXPECT_TRUE(missing.notes.isEmpty());
}

}  // namespace
