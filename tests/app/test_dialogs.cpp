// The program's one look for message boxes and file dialogs, and the export of
// the operations log: style sheets, colour sets, the save and open dialogs (set
// up as the user would see them, answered through the modal seam) and the copy
// of the log to a chosen file.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "MainWindowTestKit.h"

#include "modalseam.h"
#include "os_application.h"
#include "preferences.h"

namespace {

// Removes every answerer and restores the dialog preference at the end of a test.
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        prefs = OS_application::preferences();
        ASSERT_NE(prefs, nullptr);
        wasSimplified = prefs->simplifiedDialogs();
        mainwindowtest::forgetLastFolders();
    }
    void TearDown() override
    {
        modal::setFileAnswerer(nullptr);
        modal::setDialogAnswerer(nullptr);
        modal::setMessageBoxAnswerer(nullptr);
        prefs->setSimplifiedDialogs(wasSimplified);
    }
    static void writeFile(const QString& path, const QByteArray& data)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    Preferences* prefs = nullptr;
    bool wasSimplified = false;
};

}  // namespace

TEST(DialogStyles, MessageBoxStyleIsSixLinesWithTheProgramsLook)
{
    const QString style = OS_application::getQMessageBoxCommonStyle();
    const QStringList lines = style.split('\n');
    ASSERT_EQ(lines.size(), 7);  // six lines, each ended by a line feed
    EXPECT_TRUE(lines.last().isEmpty());
    EXPECT_EQ(lines[0], "QMessageBox { font: 10pt \"Poppins\"; background-color: rgb(0, 100, 172); }");
    EXPECT_TRUE(lines[1].contains("QMessageBox QLabel#qt_msgbox_label { font: 13pt bold; color: white; }"));
    EXPECT_TRUE(lines[3].startsWith("QPushButton:hover {"));
    EXPECT_EQ(lines[4], "QPushButton:pressed, QPushButton:checked { color: black; }");
    EXPECT_EQ(lines[5], "QMessageBox { border: 2px solid rgb(235, 235, 235); }");

    // Qt accepts the sheet: a box that carries it paints on the program's blue,
    // inside a light frame that sets it off from a page of the same blue.
    QMessageBox box;
    box.setStyleSheet(style);
    box.setText(QStringLiteral("Warning!"));
    box.ensurePolished();
    EXPECT_EQ(box.palette().color(QPalette::Window), QColor(0, 100, 172));
    box.resize(box.sizeHint());
    const QImage shot = box.grab().toImage();
    const QColor edge = shot.pixelColor(0, shot.height() / 2), inside = shot.pixelColor(5, shot.height() / 2);
    EXPECT_EQ(edge, QColor(235, 235, 235)) << edge.name().toStdString();
    EXPECT_EQ(inside, QColor(0, 100, 172)) << inside.name().toStdString();
}

TEST(DialogStyles, ColourSetsByName)
{
    const auto dark = OS_application::dialogColors("dark");
    const auto light = OS_application::dialogColors("light");
    EXPECT_EQ(dark.background, "#2b2b2b");
    EXPECT_EQ(dark.gridLine, "#31363b");
    EXPECT_EQ(dark.header, "#505050");
    EXPECT_EQ(light.background, "#f5f5f5");
    EXPECT_TRUE(light.gridLine.isEmpty());
    EXPECT_EQ(light.selection, "#0078d7");
    // Every colour is "#" and six hex digits (or the empty grid line of the light set).
    for (const auto& set : {dark, light})
        for (const QString& c : {set.background, set.inputBackground, set.viewBackground, set.sidebarBackground,
                                 set.buttonBackground, set.buttonHover, set.text, set.disabledText, set.border,
                                 set.viewBorder, set.sidebarBorder, set.selection, set.selectionText,
                                 set.scrollHandle, set.header})
            EXPECT_TRUE(QColor::isValidColorName(c) && c.size() == 7) << c.toStdString();
    // Anything but "dark" is the light set.
    EXPECT_EQ(OS_application::dialogColors("unknown").background, light.background);
}

TEST(DialogStyles, FileDialogStyleFollowsTheColourScheme)
{
    const QString dark = OS_application::getFileDialogStyle(true);
    const QString light = OS_application::getFileDialogStyle(false);
    for (const QString& s : {dark, light}) {
        EXPECT_FALSE(s.contains('%')) << "placeholder left";
        EXPECT_EQ(s.count("QFileDialog {"), 1);
        EXPECT_EQ(s.count('}'), 19);
        EXPECT_FALSE(s.contains('\n'));
        EXPECT_TRUE(s.startsWith("QFileDialog { font: 10pt \"Poppins\";"));
        EXPECT_TRUE(s.contains("QFileDialog QScrollBar::handle:horizontal  { background-color: "));
    }
    EXPECT_TRUE(dark.contains("QFileDialog { font: 10pt \"Poppins\"; background-color: #2b2b2b; color: #eff0f1; }"));
    EXPECT_TRUE(dark.contains("color: #eff0f1; gridline-color: #31363b; }"));
    EXPECT_TRUE(dark.contains("QFileDialog QLineEdit { background-color: #323232; border: 1px solid #555555; "
                              "border-radius: 3px; padding: 4px; color: #eff0f1; }"));
    // Two-digit placeholders take their own values, not %1 followed by a digit.
    EXPECT_TRUE(dark.contains("item:disabled { color: #666666;"));
    EXPECT_TRUE(dark.contains("QFileDialog QHeaderView { background-color: #505050; }"));
    EXPECT_TRUE(dark.contains("QFileDialog QPushButton:hover { background-color: #505050; }"));

    EXPECT_FALSE(light.contains("gridline-color"));
    EXPECT_TRUE(light.contains("QFileDialog QTreeView, QFileDialog QListView { background-color: #ffffff; "
                               "border: 1px solid #dcdcdc; color: #333333; }"));
    EXPECT_TRUE(light.contains("QFileDialog QLabel { color: #222222; }"));
    EXPECT_TRUE(light.contains("QFileDialog QAbstractItemView#sidebar { background-color: #f0f0f0; border: none; "
                               "border-right: 1px solid #dcdcdc; }"));

    // Without arguments the system's scheme decides.
    EXPECT_EQ(OS_application::getFileDialogStyle(), OS_application::getFileDialogStyle(OS_application::isDarkColorScheme()));
}

TEST(DialogStyles, SuffixCompletionTakesTheFirstPatternOfTheFilter)
{
    const struct {
        const char* path;
        const char* filter;
        const char* expected;
    } cases[] = {
        {"/d/log", "(*.txt)", "/d/log.txt"},
        {"/d/log.TXT", "(*.txt)", "/d/log.TXT"},
        {"/d/log.csv", "(*.txt)", "/d/log.csv.txt"},
        {"/d/a.ply", "Mesh (*.stl *.ply)", "/d/a.ply.stl"},
        {"/d/a.stl", "Mesh (*.stl *.ply)", "/d/a.stl"},
        {"/d/a", "All files (*)", "/d/a"},
        {"/d/a.b", "", "/d/a.b"},
        {"/d.x/name", "Project files (*.vsp)", "/d.x/name.vsp"},
        {"", "(*.txt)", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OS_application::completeSuffix(c.path, c.filter), QString(c.expected)) << c.path << " " << c.filter;
}

TEST_F(Dialogs, AnsweredRequestsCarryTheCallersArguments)
{
    QList<modal::FileRequest> seen;
    modal::setFileAnswerer([&](const modal::FileRequest& r) {
        seen << r;
        return QString(r.save ? "/tmp/out/model" : "/tmp/in/model.stl");
    });
    prefs->setSimplifiedDialogs(false);
    QWidget parent;
    // Whichever dialog answers, a saved file ends in the chosen filter's extension.
    EXPECT_EQ(OS_application::getSaveFileName(&parent, "Save document", "/tmp/x/name.vsp", "Project files (*.vsp)"),
              "/tmp/out/model.vsp");
    EXPECT_EQ(OS_application::getOpenFileName(nullptr, "Open document", "/tmp", "Meshes (*.stl);;All (*)"),
              "/tmp/in/model.stl");
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen[0].save);
    EXPECT_EQ(seen[0].parent, &parent);
    EXPECT_EQ(seen[0].caption, "Save document");
    EXPECT_EQ(seen[0].directory, "/tmp/x/name.vsp");
    EXPECT_EQ(seen[0].filter, "Project files (*.vsp)");
    EXPECT_FALSE(seen[1].save);
    EXPECT_EQ(seen[1].filter, "Meshes (*.stl);;All (*)");

    // So does Qt's own dialog; the open dialog never completes.
    prefs->setSimplifiedDialogs(true);
    EXPECT_EQ(OS_application::getSaveFileName(nullptr, "Save", "/tmp", "Project files (*.vsp)"), "/tmp/out/model.vsp");
    EXPECT_EQ(OS_application::getOpenFileName(nullptr, "Open", "/tmp", "Project files (*.vsp)"), "/tmp/in/model.stl");
    // The answerer may pick another filter, as the user can: the name follows it.
    for (const bool simplified : {false, true}) {
        prefs->setSimplifiedDialogs(simplified);
        // The chosen filter's extension goes to a name without one, and to a name
        // whose extension no offered filter names; an offered one stays.
        const struct {
            const char *filter, *typed, *expected;
        } cases[] = {
            {"All (*)", "model", "model"},
            {"PLY Files (*.ply)", "model", "model.ply"},
            {"STL files (*.stl)", "model", "model.stl"},
            {"STL files (*.stl)", "model.PLY", "model.PLY"},
            {"STL files (*.stl)", "model.v2", "model.v2.stl"},
            {"PLY Files (*.ply)", "model.Stl", "model.Stl"},
        };
        for (const auto& c : cases) {
            modal::setFileAnswerer([&c](const modal::FileRequest& r) {
                *r.selectedFilter = QString(c.filter);
                return QStringLiteral("/tmp/out/") + c.typed;
            });
            EXPECT_EQ(OS_application::getSaveFileName(nullptr, "Save", "/tmp", "STL files (*.stl);;PLY Files (*.ply);;All (*)"),
                      QStringLiteral("/tmp/out/") + c.expected)
                << c.filter << " " << c.typed << (simplified ? " simplified" : " native");
        }
    }
    // Cancelled: empty, nothing appended.
    modal::setFileAnswerer([](const modal::FileRequest&) { return QString(); });
    EXPECT_EQ(OS_application::getSaveFileName(nullptr, "Save", "/tmp", "(*.txt)"), QString());
}

// Dialogs open in the folder a file was last chosen in, saving and opening
// apart (the scans come from one folder, the exports go to another), with the
// name the caller proposes; the open document saved again stays where it is; a
// folder that is gone gives the caller's proposal back.
TEST_F(Dialogs, DialogsOpenInTheLastFolderUsedForSavingAndForOpeningApart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* sub : {"scans", "exports", "gone"}) ASSERT_TRUE(QDir(dir.path()).mkdir(QLatin1String(sub)));
    QStringList proposed;
    QString answer;
    modal::setFileAnswerer([&](const modal::FileRequest& r) {
        proposed << r.directory;
        return answer;
    });
    const QString scans = dir.filePath("scans"), exports = dir.filePath("exports");
    // No folder used yet: where the caller proposes.
    answer = scans + "/upper.stl";
    OS_application::getOpenFileName(nullptr, "Import model", scans, "Meshes (*.stl)");
    answer = exports + "/case.stl";
    OS_application::getSaveFileName(nullptr, "Export models", scans + "/case.stl", "STL files (*.stl)");
    EXPECT_EQ(proposed.value(0), scans);
    EXPECT_EQ(proposed.value(1), scans + "/case.stl");
    // The next export proposes the folder saved to, with the caller's name; an
    // import, the folder opened from.
    answer.clear();
    OS_application::getSaveFileName(nullptr, "Export models", scans + "/case_2.stl", "STL files (*.stl)");
    OS_application::getOpenFileName(nullptr, "Import model", dir.path(), "Meshes (*.stl)");
    EXPECT_EQ(proposed.value(2), exports + "/case_2.stl");
    EXPECT_EQ(proposed.value(3), scans);
    // A cancelled dialog changes nothing; the open document saved again keeps its file.
    const QString document = scans + "/case.vsp";
    writeFile(document, "x");
    OS_application::getSaveFileName(nullptr, "Save document", document, "Project files (*.vsp)");
    EXPECT_EQ(proposed.value(4), document);
    // A folder saved to that is gone since: the caller's proposal.
    answer = dir.filePath("gone/x.stl");
    OS_application::getSaveFileName(nullptr, "Export models", scans + "/case.stl", "STL files (*.stl)");
    ASSERT_TRUE(QDir(dir.filePath("gone")).removeRecursively());
    answer.clear();
    OS_application::getSaveFileName(nullptr, "Export models", scans + "/case.stl", "STL files (*.stl)");
    EXPECT_EQ(proposed.value(6), scans + "/case.stl");
}

TEST_F(Dialogs, SaveDialogIsSetUpAsTheUserSeesIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkdir("sub");

    struct Seen {
        QString title, directory, lineText, style, defaultSuffix;
        QFileDialog::FileMode mode;
        QFileDialog::AcceptMode accept;
        bool nonNative, plainIcons;
        QStringList filters;
        QWidget* parent;
    };
    QList<Seen> seen;
    QString typed;  // what the "user" types before accepting; empty: cancel
    modal::setDialogAnswerer([&](QDialog& d) {
        auto* fd = qobject_cast<QFileDialog*>(&d);
        if (!fd) return int(QDialog::Rejected);
        auto* edit = fd->findChild<QLineEdit*>("fileNameEdit");
        seen << Seen{fd->windowTitle(), QDir(fd->directory()).absolutePath(), edit ? edit->text() : QString("<none>"),
                     fd->styleSheet(), fd->defaultSuffix(), fd->fileMode(), fd->acceptMode(),
                     fd->testOption(QFileDialog::DontUseNativeDialog),
                     fd->testOption(QFileDialog::DontUseCustomDirectoryIcons), fd->nameFilters(), fd->parentWidget()};
        if (typed.isEmpty()) return int(QDialog::Rejected);
        fd->selectFile(typed);
        return int(QDialog::Accepted);
    });

    // Qt's own dialog: themed, opens in the folder of the start file with its name preselected.
    prefs->setSimplifiedDialogs(true);
    QWidget parent;
    typed = dir.filePath("log");
    EXPECT_EQ(OS_application::getSaveFileName(&parent, "Save operations log", dir.filePath("sub/log.txt"), "(*.txt)"),
              dir.filePath("log.txt"));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].title, "Save operations log");
    EXPECT_EQ(seen[0].directory, QDir(dir.filePath("sub")).absolutePath());
    EXPECT_EQ(seen[0].lineText, "log.txt");
    EXPECT_EQ(seen[0].mode, QFileDialog::AnyFile);
    EXPECT_EQ(seen[0].accept, QFileDialog::AcceptSave);
    EXPECT_TRUE(seen[0].nonNative);
    EXPECT_EQ(seen[0].style, OS_application::getFileDialogStyle());
    EXPECT_EQ(seen[0].filters, QStringList{"(*.txt)"});
    EXPECT_EQ(seen[0].parent, &parent);

    // Start argument naming a folder: the dialog opens in the folder saved to
    // last, with no name. A name ending in an extension the filters offer keeps it.
    typed = dir.filePath("sub/a.ply");
    EXPECT_EQ(OS_application::getSaveFileName(nullptr, "Export", dir.filePath("sub"), "Mesh (*.stl *.ply)"),
              dir.filePath("sub/a.ply"));
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[1].directory, QDir(dir.path()).absolutePath());
    EXPECT_EQ(seen[1].lineText, QString());

    // Native mode: no style sheet, plain icons; the name still gets the filter's
    // extension, which the dialog knows as its default suffix (so that it asks
    // about replacing the file under the completed name).
    prefs->setSimplifiedDialogs(false);
    typed = dir.filePath("plain");
    EXPECT_EQ(OS_application::getSaveFileName(nullptr, "Save", dir.path(), "(*.txt)"), dir.filePath("plain.txt"));
    ASSERT_EQ(seen.size(), 3);
    EXPECT_FALSE(seen[2].nonNative);
    EXPECT_TRUE(seen[2].plainIcons);
    EXPECT_TRUE(seen[2].style.isEmpty());
    EXPECT_EQ(seen[2].defaultSuffix, "txt");
    EXPECT_EQ(seen[1].defaultSuffix, "stl");

    // Cancelled: empty.
    prefs->setSimplifiedDialogs(true);
    typed.clear();
    EXPECT_EQ(OS_application::getSaveFileName(nullptr, "Save", dir.path(), "(*.txt)"), QString());
}

TEST_F(Dialogs, OpenDialogAsksForOneExistingFileWithoutCompletion)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath("case.dat"), "x");
    prefs->setSimplifiedDialogs(true);

    QFileDialog::FileMode mode = QFileDialog::Directory;
    QFileDialog::AcceptMode accept = QFileDialog::AcceptSave;
    modal::setDialogAnswerer([&](QDialog& d) {
        auto* fd = qobject_cast<QFileDialog*>(&d);
        mode = fd->fileMode();
        accept = fd->acceptMode();
        fd->selectFile(dir.filePath("case.dat"));
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(OS_application::getOpenFileName(nullptr, "Open document", dir.path(), "Project files (*.vsp)"),
              dir.filePath("case.dat"));
    EXPECT_EQ(mode, QFileDialog::ExistingFile);
    EXPECT_EQ(accept, QFileDialog::AcceptOpen);
}

TEST_F(Dialogs, LogExportCopiesTheLogOverTheChosenFile)
{
    const QString log = OS_application::getLogFileName();
    EXPECT_EQ(log, QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/operations.log");
    const bool hadLog = QFile::exists(log);
    const QByteArray oldLog = hadLog ? readFile(log) : QByteArray();
    writeFile(log, "2026-01-01 INFO first line\n2026-01-01 INFO second line\n");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath("exported.txt");
    writeFile(target, "old content that is longer than the log itself, to be replaced entirely");

    modal::FileRequest asked;
    modal::setFileAnswerer([&](const modal::FileRequest& r) {
        asked = r;
        return target;
    });
    int boxes = 0;
    modal::setMessageBoxAnswerer([&](QMessageBox&) { return ++boxes, int(QMessageBox::Ok); });

    EXPECT_TRUE(OS_application::exportLogFile());
    // Other test programs running at the same time may append to the shared log
    // after the copy: the copy is the log as it was, starting with our lines.
    const QByteArray copied = readFile(target);
    EXPECT_TRUE(copied.startsWith("2026-01-01 INFO first line\n2026-01-01 INFO second line\n")) << copied.toStdString();
    EXPECT_TRUE(readFile(log).startsWith(copied));
    EXPECT_EQ(boxes, 0);
    EXPECT_TRUE(asked.save);
    EXPECT_EQ(asked.parent, nullptr);
    EXPECT_EQ(asked.caption, "Save operations log");
    EXPECT_EQ(asked.directory, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/log.txt");
    EXPECT_EQ(asked.filter, "(*.txt)");

    // Cancelled: nothing written, nothing said.
    modal::setFileAnswerer([](const modal::FileRequest&) { return QString(); });
    EXPECT_FALSE(OS_application::exportLogFile());
    EXPECT_EQ(boxes, 0);

    if (hadLog) writeFile(log, oldLog);
    else QFile::remove(log);
}

TEST_F(Dialogs, LogExportThatCannotWriteSaysSoAndKeepsTheTarget)
{
    const QString log = OS_application::getLogFileName();
    const bool hadLog = QFile::exists(log);
    const QByteArray oldLog = hadLog ? readFile(log) : QByteArray();
    writeFile(log, "a line\n");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString target = dir.filePath("no-such-folder/log.txt");
    modal::setFileAnswerer([&](const modal::FileRequest&) { return target; });
    QStringList said;
    QString style, title;
    modal::setMessageBoxAnswerer([&](QMessageBox& box) {
        said << box.text();
        style = box.styleSheet();
        title = box.windowTitle();
        return int(QMessageBox::Ok);
    });

    // Destination folder missing.
    EXPECT_FALSE(OS_application::exportLogFile());
    EXPECT_FALSE(QFile::exists(target));
    ASSERT_EQ(said.size(), 1);
    EXPECT_EQ(style, OS_application::getQMessageBoxCommonStyle());
    EXPECT_EQ(title, "Vistrada Designer");

    // No log yet: an existing target stays as it was.
    QFile::remove(log);
    target = dir.filePath("kept.txt");
    writeFile(target, "keep me");
    EXPECT_FALSE(OS_application::exportLogFile());
    EXPECT_EQ(readFile(target), "keep me");
    EXPECT_EQ(said.size(), 2);

    if (hadLog) writeFile(log, oldLog);
}
