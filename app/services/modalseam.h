// Every modal question and file dialog of the program runs through here, so that
// tests can answer them without a user: call modal::exec(box) instead of box.exec().
#pragma once

#include <QString>
#include <functional>

class QDialog;
class QMessageBox;
class QWidget;

namespace modal {

// Runs a message box and returns what QMessageBox::exec() returns (the standard
// button that was clicked), or what the installed answerer returns for it.
int exec(QMessageBox& box);
// Runs any other modal dialog; returns QDialog::exec()'s result or the answerer's.
int exec(QDialog& dialog);

// A file dialog request: what the program would show.
struct FileRequest {
    bool save = false;      // save dialog (true) or open dialog (false)
    QWidget* parent = nullptr;
    QString caption;
    QString directory;      // folder or suggested file
    QString filter;
    QString* selectedFilter = nullptr;
};
// Asks the installed file answerer; returns false when none is installed (the
// caller then shows the real dialog). When true, `path` is the answer (empty: cancelled).
bool answerFile(const FileRequest& request, QString& path);

// Test hooks: with an answerer installed no dialog is shown. Pass nullptr to remove.
using MessageBoxAnswerer = std::function<int(QMessageBox&)>;
using DialogAnswerer = std::function<int(QDialog&)>;
using FileAnswerer = std::function<QString(const FileRequest&)>;
void setMessageBoxAnswerer(MessageBoxAnswerer answerer);
void setDialogAnswerer(DialogAnswerer answerer);
void setFileAnswerer(FileAnswerer answerer);

}  // namespace modal
