// The program's one look for message boxes and file dialogs, and the export of
// the operations log.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPalette>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStyleHints>

#include <easylogging++.h>

#include "modalseam.h"
#include "os_application.h"
#include "preferences.h"

namespace {

const QString kMessageBoxStyle = QStringLiteral(
    "QMessageBox { font: 10pt \"Poppins\"; background-color: rgb(0, 100, 172); }\n"
    "QMessageBox QLabel{ color: white; } QMessageBox QLabel#qt_msgbox_label { font: 13pt bold; color: white; }\n"
    "QPushButton { min-height: 1.2em; min-width:4em; border-radius: 4px; color: rgb(30, 30, 30); "
    "background-color: rgb(235, 235, 235); }\n"
    "QPushButton:hover { background-color: white; font: bold; color: rgb(19, 153, 199); }\n"
    "QPushButton:pressed, QPushButton:checked { color: black; }\n"
    // A light frame: without it a box over the workflow chooser, whose page is
    // the same blue, merges into the page where no window manager draws one.
    "QMessageBox { border: 2px solid rgb(235, 235, 235); }\n");

const QString kFileDialogTemplate = QStringLiteral(
    "QFileDialog { font: 10pt \"Poppins\"; background-color: %1; color: %2; }"
    "QFileDialog QLabel { color: %2; }"
    "QFileDialog QLineEdit { background-color: %3; border: 1px solid %4; border-radius: 3px; padding: 4px; "
    "color: %15; }"
    "QFileDialog QComboBox { background-color: %3; border: 1px solid %4; border-radius: 3px; padding: 4px; "
    "color: %15; }"
    "QFileDialog QComboBox QLineEdit { background-color: %3; border: none; padding: 0px; }"
    "QFileDialog QComboBox::drop-down { border: none; background-color: transparent; width: 20px; }"
    "QFileDialog QComboBox::down-arrow { width: 12px; height: 12px; }"
    "QFileDialog QComboBox QAbstractItemView { background-color: %3; border: 1px solid %4; "
    "selection-background-color: %5; selection-color: %6; color: %15; }"
    "QFileDialog QTreeView, QFileDialog QListView { background-color: %7; border: 1px solid %8; color: %15;%9 }"
    "QFileDialog QTreeView::item:selected, QFileDialog QListView::item:selected { background-color: %5; "
    "color: %6; }"
    "QFileDialog QTreeView::item:disabled, QFileDialog QListView::item:disabled { color: %10; "
    "background-color: transparent; }"
    "QFileDialog QAbstractItemView#sidebar { background-color: %11; border: none; border-right: 1px solid %12; }"
    "QFileDialog QPushButton { background-color: %13; color: %2; border: 1px solid %4; border-radius: 4px; "
    "padding: 6px 15px; min-width: 70px; }"
    "QFileDialog QScrollBar::handle:vertical, QFileDialog QScrollBar::handle:horizontal  { background-color: %16; }"
    "QFileDialog QHeaderView::section { background-color: %17; height: 18px; padding-top: 6px; "
    "padding-bottom: 2px; padding-right: 4px; padding-left: 4px;}"
    "QFileDialog QHeaderView { background-color: %17; }"
    "QFileDialog QSlider::groove:horizontal, QFileDialog QSlider::groove:vertical { background-color: red; }"
    "QFileDialog QPushButton:hover { background-color: %14; }"
    "QFileDialog QPushButton:pressed { background-color: %5; }");

// Simplified (Qt's own, themed) dialogs when the preferences ask for them.
bool useSimplifiedDialogs()
{
    Preferences* prefs = OS_application::preferences();
    return prefs && prefs->simplifiedDialogs();
}

// The first filter of a ";;"-separated list: the one a dialog selects at first.
QString firstFilter(const QString& filter)
{
    return filter.section(QStringLiteral(";;"), 0, 0);
}

// A "*.ext" pattern of a name filter, the extension captured.
const QRegularExpression& extensionPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
    return pattern;
}

// The extension of the first "*.ext" pattern of a name filter; empty when it has none.
QString filterExtension(const QString& filter)
{
    const QRegularExpressionMatch match = extensionPattern().match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

// The path a save dialog answers with: a name whose extension is one of those the
// offered filters name keeps it (its format follows it); any other name gets the
// chosen filter's extension, so that the name and the format agree with a filter.
QString savedPath(const QString& path, const QString& filters, const QString& selectedFilter)
{
    if (path.isEmpty()) return path;
    const QString suffix = QFileInfo(path).suffix();
    if (!suffix.isEmpty()) {
        for (QRegularExpressionMatchIterator it = extensionPattern().globalMatch(filters); it.hasNext();)
            if (it.next().captured(1).compare(suffix, Qt::CaseInsensitive) == 0) return path;
    }
    return OS_application::completeSuffix(path, selectedFilter);
}

// Opens in the start folder, or in the folder part of the start file with its name preselected.
void placeDialog(QFileDialog& dialog, const QString& start)
{
    const QFileInfo info(start);
    if (!start.isEmpty() && info.exists() && info.isDir()) {
        dialog.setDirectory(info.absoluteFilePath());
    } else {
        dialog.setDirectory(info.path());
        dialog.selectFile(info.fileName());
    }
}

// The folder a file was last chosen in this session, for save dialogs and for
// open dialogs apart (a scan is opened from one folder, the exports go to
// another); empty when none was or it is gone.
QString& rememberedFolder(bool save)
{
    static QString saved, opened;
    return save ? saved : opened;
}

QString lastFolder(bool save)
{
    const QString& folder = rememberedFolder(save);
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void rememberFolder(bool save, const QString& file)
{
    if (!file.isEmpty()) rememberedFolder(save) = QFileInfo(file).absolutePath();
}

// Where a dialog opens: in the last folder used, with the name the caller
// proposes; a proposed file that exists (the open document, saved again) keeps
// its own folder, and so does a proposal when no folder was used yet.
QString startInLastFolder(bool save, const QString& start)
{
    const QString folder = lastFolder(save);
    if (folder.isEmpty()) return start;
    const QFileInfo info(start);
    if (!start.isEmpty() && info.isFile()) return start;
    if (start.isEmpty() || info.isDir()) return folder;
    return folder + QLatin1Char('/') + info.fileName();
}

QString runFileDialog(bool save, QWidget* parent, const QString& caption, const QString& proposed,
                      const QString& filter)
{
    const bool simplified = useSimplifiedDialogs();
    const QString start = startInLastFolder(save, proposed);

    // Tests answer here; the answer stands for what the user chose in the dialog.
    QString selectedFilter = firstFilter(filter);
    modal::FileRequest request;
    request.save = save;
    request.parent = parent;
    request.caption = caption;
    request.directory = start;
    request.filter = filter;
    request.selectedFilter = &selectedFilter;
    QString answered;
    if (modal::answerFile(request, answered)) {
        const QString chosen = save ? savedPath(answered, filter, selectedFilter) : answered;
        rememberFolder(save, chosen);
        return chosen;
    }

    QFileDialog dialog(parent);
    dialog.setWindowTitle(caption);
    placeDialog(dialog, start);
    dialog.setNameFilter(filter);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (simplified) {
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setStyleSheet(OS_application::getFileDialogStyle());
    } else {
        dialog.setOption(QFileDialog::DontUseCustomDirectoryIcons, true);
    }
    if (save) {
        // A name typed without an extension gets the chosen filter's before the
        // dialog asks about replacing an existing file, where the dialog can.
        dialog.setDefaultSuffix(filterExtension(dialog.selectedNameFilter()));
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog](const QString& chosen) { dialog.setDefaultSuffix(filterExtension(chosen)); });
    }

    QString result;
    if (modal::exec(dialog) == QDialog::Accepted) {
        const QStringList files = dialog.selectedFiles();
        if (!files.isEmpty()) result = files.first();
    }
    // The dialog is gone from the screen before the caller's work starts: the
    // window under it is painted again first.
    dialog.hide();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Whatever dialog answered, the file's name ends in an offered filter's
    // extension, and so its format (which follows the name) is that filter's.
    const QString chosen = save ? savedPath(result, filter, dialog.selectedNameFilter()) : result;
    rememberFolder(save, chosen);
    return chosen;
}

}  // namespace

OS_application::DialogColors OS_application::dialogColors(const QString& name)
{
    static const DialogColors dark{"#2b2b2b", "#323232", "#232629", "#2b2b2b", "#454545", "#505050",
                                   "#eff0f1", "#666666", "#555555", "#444444", "#444444", "#31363b",
                                   "#3daee9", "#ffffff", "#ffffff", "#505050"};
    static const DialogColors light{"#f5f5f5", "#ffffff", "#ffffff", "#f0f0f0", "#e1e1e1", "#d0d0d0",
                                    "#222222", "#999999", "#cccccc", "#dcdcdc", "#dcdcdc", QString(),
                                    "#0078d7", "#ffffff", "#707070", "#707070"};
    return name == QLatin1String("dark") ? dark : light;
}

bool OS_application::isDarkColorScheme()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    return QGuiApplication::styleHints()->colorScheme() == Qt::ColorScheme::Dark;
#else
    // Before Qt 6.5 the platform reports its scheme only through the palette:
    // dark when window text is lighter than the window.
    const QPalette palette = QGuiApplication::palette();
    return palette.color(QPalette::WindowText).lightness() > palette.color(QPalette::Window).lightness();
#endif
}

QString OS_application::getQMessageBoxCommonStyle() { return kMessageBoxStyle; }

QString OS_application::getFileDialogStyle() { return getFileDialogStyle(isDarkColorScheme()); }

QString OS_application::getFileDialogStyle(bool darkScheme)
{
    const DialogColors c = dialogColors(darkScheme ? QStringLiteral("dark") : QStringLiteral("light"));
    const QString inputText = darkScheme ? c.text : QStringLiteral("#333333");
    const QString grid = c.gridLine.isEmpty() ? QString() : QStringLiteral(" gridline-color: %1;").arg(c.gridLine);
    // One pass: the values put in are not scanned for placeholders again.
    return kFileDialogTemplate.arg(c.background, c.text, c.inputBackground, c.border, c.selection, c.selectionText,
                                   c.viewBackground, c.viewBorder, grid, c.disabledText, c.sidebarBackground, c.sidebarBorder, c.buttonBackground, c.buttonHover, inputText,
                                   c.scrollHandle, c.header);
}

QString OS_application::getSaveFileName(QWidget* parent, const QString& caption, const QString& start,
                                        const QString& filter)
{
    return runFileDialog(true, parent, caption, start, filter);
}

QString OS_application::getOpenFileName(QWidget* parent, const QString& caption, const QString& start,
                                        const QString& filter)
{
    return runFileDialog(false, parent, caption, start, filter);
}

void OS_application::forgetLastFolders()
{
    rememberedFolder(true).clear();
    rememberedFolder(false).clear();
}

QString OS_application::completeSuffix(const QString& path, const QString& selectedFilter)
{
    if (path.isEmpty()) return path;
    const QString extension = filterExtension(selectedFilter);
    if (extension.isEmpty()) return path;
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.isEmpty() || suffix.toLower() != extension.toLower()) return path + QLatin1Char('.') + extension;
    return path;
}

QString OS_application::getLogFileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/operations.log");
}

bool OS_application::exportLogFile()
{
    const QString target = getSaveFileName(
        nullptr, QCoreApplication::translate("OS_application", "Save operations log"),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/log.txt"),
        QStringLiteral("(*.txt)"));
    if (target.isEmpty()) return false;

    el::Loggers::flushAll();
    // Written through a save file, so an existing file is replaced only once the
    // whole copy has succeeded.
    QFile source(getLogFileName());
    QSaveFile destination(target);
    bool copied = source.open(QIODevice::ReadOnly) && destination.open(QIODevice::WriteOnly);
    while (copied && !source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError) copied = false;
        else if (destination.write(chunk) != chunk.size()) copied = false;
    }
    if (copied) copied = destination.commit();
    else destination.cancelWriting();
    if (copied) return true;

    QMessageBox box;
    box.setStyleSheet(getQMessageBoxCommonStyle());
    box.setWindowTitle(QStringLiteral("Vistrada Designer"));
    box.setText(QCoreApplication::translate("OS_application", "The operations log could not be saved."));
    box.setInformativeText(QDir::toNativeSeparators(target));
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setIcon(QMessageBox::Warning);
    modal::exec(box);
    return false;
}
