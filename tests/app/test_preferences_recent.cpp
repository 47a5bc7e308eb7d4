// The recent documents and imports: order, de-duplication, the limits in memory
// and in the store, removal and the pruning of files that are gone.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "test_preferences_support.h"

namespace {

// Supplies real files for the document list, since a document whose file is missing loses its
// entry. Imports need no files, and the tests use made-up paths for them.
class RecentLists : public EmptyStore {
protected:
    // A file that exists, in the test's folder.
    QString touch(const QString& name) const
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("vsp");
        return path;
    }
    // Reads the six document slots straight from the store, past any Preferences object. An unset
    // slot reads as an empty string.
    static QStringList storedDocs()
    {
        QStringList out;
        for (int i = 0; i < 6; ++i) out << getRaw(QString("RecentDoc%1").arg(i)).toString();
        return out;
    }
    // Pads an expected list to the six slots that a loaded list has; a null QString compares equal
    // to an empty one.
    static QStringList six(QStringList head)
    {
        while (head.size() < 6) head << QString();
        return head;
    }
    QTemporaryDir dir;
};

TEST_F(RecentLists, AppendMovesAPathToTheFrontWithoutDuplicates)
{
    const QString a = touch("a.vsp"), b = touch("b.vsp"), c = touch("c.vsp");
    Preferences p;
    p.appendRecentDoc(a);
    EXPECT_EQ(storedDocs(), six({a}));  // every append saves
    p.appendRecentDoc(c);
    p.appendRecentDoc(b);
    // Appending a again moves it from the end to the front: b, c, a becomes a, b, c.
    p.appendRecentDoc(a);
    EXPECT_EQ(p.getRecentDocs(), six({a, b, c}));
    p.appendRecentDoc(c);
    EXPECT_EQ(p.getRecentDocs(), six({c, a, b}));
    EXPECT_EQ(storedDocs(), six({c, a, b}));
    EXPECT_FALSE(hasRaw("RecentDoc6"));
    EXPECT_EQ(Preferences().getRecentDocs(), six({c, a, b}));
}

TEST_F(RecentLists, PathsDifferingInLetterCaseAreDistinct)
{
    const QString lower = touch("case.vsp"), upper = touch("Case.vsp");
    Preferences p;
    p.appendRecentDoc(lower);
    p.appendRecentDoc(upper);
    EXPECT_EQ(p.getRecentDocs(), six({upper, lower}));
}

TEST_F(RecentLists, AtMostEightInMemoryAndSixOrFourInTheStore)
{
    QStringList docs;
    for (int i = 1; i <= 9; ++i) docs << touch(QString("d%1.vsp").arg(i));
    Preferences p;
    for (const QString& d : docs) p.appendRecentDoc(d);
    // Of d1 to d9 the store keeps the newest six, d9 down to d4, which are docs[8] down to
    // docs[3].
    EXPECT_EQ(storedDocs(), (QStringList{docs[8], docs[7], docs[6], docs[5], docs[4], docs[3]}));
    EXPECT_EQ(Preferences().getRecentDocs(), storedDocs());

    // The imports are never pruned, so the list in memory shows the limit of eight.
    EXPECT_EQ(p.getRecentImports(), QStringList(6, QString()));
    p.appendRecentImport("/models/i1.stl");
    // The six empty slots count towards the size, so the first append gives seven entries rather
    // than replacing a slot.
    EXPECT_EQ(p.getRecentImports().size(), 7);
    QStringList expected;
    for (int i = 2; i <= 9; ++i) p.appendRecentImport(QString("/models/i%1.stl").arg(i));
    for (int i = 9; i >= 2; --i) expected << QString("/models/i%1.stl").arg(i);
    EXPECT_EQ(p.getRecentImports(), expected);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(getRaw(QString("RecentImport%1").arg(i)).toString(), expected[i]);
    EXPECT_FALSE(hasRaw("RecentImport4"));
    // Only four imports were stored, and the load fills the list up to six with empty slots.
    EXPECT_EQ(Preferences().getRecentImports(), six(expected.mid(0, 4)));
}

TEST_F(RecentLists, RemovalLeavesAnEmptySlotAtTheEnd)
{
    const QString a = touch("a.vsp"), b = touch("b.vsp"), c = touch("c.vsp");
    Preferences p;
    for (const QString& x : {c, b, a}) p.appendRecentDoc(x);
    p.removeRecentDoc(b);
    EXPECT_EQ(storedDocs(), six({a, c}));
    EXPECT_EQ(p.getRecentDocs(), six({a, c}));

    // A path that is not in the list changes nothing and does not save.
    p.setSelectionColorMeshes(Qt::blue);  // memory only
    p.removeRecentDoc(dir.filePath("elsewhere.vsp"));
    p.removeRecentImport("/models/none.stl");
    EXPECT_NE(Preferences().getSelectionColorMeshes(), QColor(Qt::blue));
    EXPECT_EQ(p.getRecentDocs(), six({a, c}));

    p.appendRecentImport("/models/x.stl");
    p.appendRecentImport("/models/y.stl");
    p.removeRecentImport("/models/x.stl");
    QStringList imports = p.getRecentImports();
    // Six empty slots plus two appends make eight; removing x leaves seven, and the empty slot
    // added at the end makes eight again.
    EXPECT_EQ(imports.size(), 8);
    EXPECT_EQ(imports.first(), "/models/y.stl");
    EXPECT_FALSE(imports.contains("/models/x.stl"));
}

TEST_F(RecentLists, RemovingAPathStoredTwiceShortensTheListSafely)
{
    const QString a = touch("a.vsp"), b = touch("b.vsp");
    // Appending never creates a duplicate, so it is put into the store directly. Both copies of a
    // have to go, leaving b first.
    putRaw("RecentDoc0", a);
    putRaw("RecentDoc1", b);
    putRaw("RecentDoc3", a);
    Preferences p;
    p.removeRecentDoc(a);
    EXPECT_EQ(storedDocs(), six({b}));
    EXPECT_EQ(p.getRecentDocs(), six({b}));
    p.appendRecentDoc(a);
    EXPECT_EQ(p.getRecentDocs(), six({a, b}));
}

TEST_F(RecentLists, FilesThatAreGoneBecomeEmptySlotsInPlace)
{
    // The folder exists under its name but is not a file, so its entry is emptied just like that
    // of the deleted file.
    const QString a = touch("a.vsp"), gone = touch("gone.vsp"), folder = dir.filePath("folder.vsp");
    ASSERT_TRUE(QDir().mkpath(folder));
    putRaw("RecentDoc0", folder);
    putRaw("RecentDoc1", a);
    putRaw("RecentDoc2", gone);
    putRaw("RecentDoc4", "");
    ASSERT_TRUE(QFile::remove(gone));

    Preferences p;
    EXPECT_EQ(p.getRecentDocs(), six({"", a}));
    EXPECT_EQ(storedDocs(), six({"", a}));  // pruned and saved

    // The slots do not close up: later appends push them down.
    const QString n = touch("new.vsp");
    p.appendRecentDoc(n);
    EXPECT_EQ(p.getRecentDocs(), six({n, "", a}));
}

}  // namespace
