/*
 * Keeps one replaceable answerer per kind of dialog; the entry points ask it first and, when none
 * is set, run the real dialog or, for files, return false.
 */
#include "modalseam.h"

#include <QDialog>
#include <QMessageBox>

namespace modal {
namespace {
MessageBoxAnswerer& boxAnswerer()
{
    static MessageBoxAnswerer a;
    return a;
}
DialogAnswerer& dialogAnswerer()
{
    static DialogAnswerer a;
    return a;
}
FileAnswerer& fileAnswerer()
{
    static FileAnswerer a;
    return a;
}
}  // namespace

int exec(QMessageBox& box)
{
    if (auto& a = boxAnswerer())
        return a(box);
    return box.exec();
}

// The overload follows the static type: a message box passed as a QDialog& is answered here.
int exec(QDialog& dialog)
{
    if (auto& a = dialogAnswerer())
        return a(dialog);
    return dialog.exec();
}

// On false, path keeps the value the caller gave it.
bool answerFile(const FileRequest& request, QString& path)
{
    auto& a = fileAnswerer();
    if (!a)
        return false;
    path = a(request);
    return true;
}

void setMessageBoxAnswerer(MessageBoxAnswerer answerer) { boxAnswerer() = std::move(answerer); }
void setDialogAnswerer(DialogAnswerer answerer) { dialogAnswerer() = std::move(answerer); }
void setFileAnswerer(FileAnswerer answerer) { fileAnswerer() = std::move(answerer); }

}  // namespace modal
