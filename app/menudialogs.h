// The small dialogs and notices of the main window's menus and busy page, and
// the texts they are made of. Each `prepare...` function fills a message box the
// caller owns (common style, title, texts, buttons, icon); the caller runs it
// with modal::exec.
#pragma once

#include <QString>
#include <QUrl>

class QMessageBox;
struct PyrelleData;

namespace menudialogs {

// "Space Mouse" entry when no device is usable.
void prepareSpaceMouseNotice(QMessageBox& box);
// "ReImport model" with a file whose base name is no model of the document.
void prepareReImportMissing(QMessageBox& box);
// "ReImport model" with a file that is not a readable mesh, and why.
void prepareReImportUnreadable(QMessageBox& box, const QString& path, const QString& reason);

// Order-state notice. A rejected order ("State 100") asks whether to unlock the
// project (Yes / No); any other state is told with Ok only. Returns whether the
// order was rejected.
bool preparePyrelleNotice(QMessageBox& box, const PyrelleData& order, const QString& stateMessage);
// The order state of a rejected order.
inline constexpr const char* kRejectedOrderState = "State 100";

// The review e-mail: a "mailto:" address whose recipient, subject and body are
// percent-encoded, so that no text put in (the designer's name or address, the
// project name) can add header fields or recipients. A recipient that is not one
// plain address is left out.
QUrl reviewMailUrl(const QString& mail, const QString& designer, const QString& project, bool approved);
// Subject and body of the review e-mail as the user reads them.
QString reviewMailSubject(const QString& project, bool approved);
QString reviewMailBody(const QString& designer, const QString& project, bool approved);
// True when the text is one plain e-mail address (one "@", no blanks, no list
// or header separators).
bool isPlainMailAddress(const QString& mail);

// Picture and caption of the expander model shown on the arms, bars and TADs
// pages for an expander code. The picture is a resource path, empty when no row
// matches.
struct ExpanderPicture {
    QString picture;
    QString caption;
};
ExpanderPicture expanderPicture(const QString& code, bool distalizer);

}  // namespace menudialogs
