/*
 * Fills message boxes owned by the caller and builds the review e-mail and the expander pictures.
 * The notices go through one shared helper, so they differ only in texts, icon and buttons. The
 * review mail is assembled in layers: subject and body are composed as readable text, then encoded
 * and joined into a "mailto:" address. The expander lookup runs a code through an ordered list of
 * substring tests in which later rows override earlier ones. Nothing is kept between calls except
 * one compiled pattern.
 */
#include "menudialogs.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QRegularExpression>

#include "AppMeshFiles.h"
#include "os_application.h"
#include "pyrelledata.h"

namespace menudialogs {
namespace {

// Puts the heading in the main text and the explanation in the informative text.
void prepare(QMessageBox& box, const QString& text, const QString& informative, QMessageBox::Icon icon,
             QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    box.setStyleSheet(OS_application::getQMessageBoxCommonStyle());
    box.setWindowTitle(QStringLiteral("Vistrada Designer"));
    box.setText(text);
    box.setInformativeText(informative);
    box.setStandardButtons(buttons);
    // Comes after setStandardButtons because the default is looked up among the buttons the box
    // already has; set earlier, it would find no button to mark.
    box.setDefaultButton(defaultButton);
    box.setIcon(icon);
}

// Percent-encodes every byte except the unreserved characters (and the given
// ones), so that nothing put in can end a field or start another.
QString encoded(const QString& text, const QByteArray& keep = QByteArray())
{
    // The encoded bytes are plain ASCII, so reading them as Latin-1 loses nothing. The text is
    // encoded as UTF-8: "A&B" becomes "A%26B", "é" becomes "%C3%A9" and a line break becomes
    // "%0A".
    return QString::fromLatin1(QUrl::toPercentEncoding(text, keep));
}

}  // namespace

void prepareSpaceMouseNotice(QMessageBox& box)
{
    prepare(box, QCoreApplication::translate("MainWindow", "SpaceMouse preferences"),
            QCoreApplication::translate(
                "MainWindow",
                "The SpaceMouse is not connected or disabled.\nPlease connect a SpaceMouse and restart the application "
                "or activate it from preferences page."),
            QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok);
}

void prepareReImportMissing(QMessageBox& box)
{
    // The English source text is also the key under which the translation is looked up, together
    // with the "MainWindow" context. Rewording it here without updating the translation files
    // makes the untranslated text appear.
    prepare(box, QCoreApplication::translate("MainWindow", "ReImport Model"),
            QCoreApplication::translate("MainWindow",
                                        "The selected model dont exist into the document and cannot be re-imported"),
            QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok);
}

// Shares its heading with prepareReImportMissing; the path and the reason reach the user through
// the informative text only.
void prepareReImportUnreadable(QMessageBox& box, const QString& path, const QString& reason)
{
    prepare(box, QCoreApplication::translate("MainWindow", "ReImport Model"), unreadableModelText(path, reason),
            QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok);
}

bool preparePyrelleNotice(QMessageBox& box, const PyrelleData& order, const QString& stateMessage)
{
    // An exact, case-sensitive comparison with the whole state text. The result selects the kind
    // of box and is returned, so the caller knows whether the box's answer is a Yes/No decision or
    // a plain Ok.
    const bool rejected = order.orderStatus == QLatin1String(kRejectedOrderState);
    if (!rejected) {
        prepare(box, QCoreApplication::translate("MainWindow", "Pyrelle notification"),
                QCoreApplication::translate("MainWindow", "The status of this order has been updated!\n\n%1")
                    .arg(stateMessage),
                QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok);
    } else {
        // Yes is the default button, so pressing Enter agrees to unlock the project.
        prepare(
            box, QCoreApplication::translate("MainWindow", "Pyrelle notification"),
            QCoreApplication::translate(
                "MainWindow",
                "This order has been rejected.\n\nPlease check the web portal for the reasons.\n\nWould you like to "
                "unlock this project file so that you can apply the requested corrections?"),
            QMessageBox::Critical, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    }
    return rejected;
}

bool isPlainMailAddress(const QString& mail)
{
    // Both sides of the single "@" need at least one character, and none from the excluded set:
    // "a@b" passes, while "a@b,c@d" fails on the comma and the second "@". The pattern is static,
    // so it is compiled once, on the first call.
    static const QRegularExpression plain(QStringLiteral("^[^@\\s,;:?&=#%<>()\\[\\]\"'\\\\/]+@[^@\\s,;:?&=#%<>()\\[\\]\"'\\\\/]+$"));
    return plain.match(mail).hasMatch();
}

QString reviewMailSubject(const QString& project, bool approved)
{
    // Both values go in through one arg call, so a project named "A%2" keeps its "%2" instead of
    // having it replaced by the verdict.
    return QCoreApplication::translate("MainWindow", "Project %1 %2")
        .arg(project, approved ? QCoreApplication::translate("MainWindow", "approved")
                               : QCoreApplication::translate("MainWindow", "changes request"));
}

QString reviewMailBody(const QString& designer, const QString& project, bool approved)
{
    QString body = QCoreApplication::translate("MainWindow", "Hi %1,").arg(designer);
    body += QStringLiteral("\n\n");
    body += QCoreApplication::translate("MainWindow", "I inform you that I %1 your project %2.")
                .arg(approved ? QCoreApplication::translate("MainWindow", "approve")
                              : QCoreApplication::translate("MainWindow", "need changes on"),
                     project);
    // Together with the separator after this block, the heading is followed by four line breaks,
    // which leaves three empty lines where the reviewer can type the reasons.
    if (!approved) {
        body += QStringLiteral("\n\n");
        body += QCoreApplication::translate("MainWindow", "Motivations");
        body += QStringLiteral("\n\n");
    }
    body += QStringLiteral("\n\n");
    body += QCoreApplication::translate("MainWindow", "Best Regards");
    return body;
}

QUrl reviewMailUrl(const QString& mail, const QString& designer, const QString& project, bool approved)
{
    // Built from encoded pieces: the recipient keeps only its "@", the subject
    // and the body are encoded whole, so "&", "?", "=", "%" and line breaks in
    // them stay text.
    const QString recipient = isPlainMailAddress(mail) ? encoded(mail, "@") : QString();
    // The three pieces must be filled in by a single arg call: encoded text is full of sequences
    // such as "%20", which a further arg call could take for place markers. With an empty
    // recipient the address starts "mailto:?subject=", and the user supplies the address in the
    // mail program.
    const QString address = QStringLiteral("mailto:%1?subject=%2&body=%3")
                                .arg(recipient, encoded(reviewMailSubject(project, approved)),
                                     encoded(reviewMailBody(designer, project, approved)));
    return QUrl(address, QUrl::TolerantMode);
}

ExpanderPicture expanderPicture(const QString& code, bool distalizer)
{
    ExpanderPicture result;
    result.caption = code;
    // A pre-activated screw's code ends in "p", shown as " (p)".
    if (code.endsWith(QLatin1Char('p'))) {
        // "K3158p" gets the caption "K3158 (p)". The tests below still run on the unchanged code,
        // not on the caption.
        result.caption.chop(1);
        result.caption += QStringLiteral(" (p)");
    }

    const QString icons = QStringLiteral(":/icons/Resources/Icons/");
    // A case-sensitive test for the text anywhere in the code, so "K3158" also matches "K3158D".
    auto has = [&code](const char* text) { return code.contains(QLatin1String(text)); };
    // Every matching row replaces the picture: the last match wins.
    if (has("K3158")) result.picture = icons + QStringLiteral("K3158D.png");
    if (has("K3282") || has("K3296")) result.picture = icons + QStringLiteral("K3282D.png");
    // The distalizer flag matters only in this row and the next. A code with "Plenk" falls into
    // one of the two, depending on whether it also contains "Self".
    if (has("K5726") || has("K5718") || (has("Plenk") && !has("Self")))
        result.picture = icons + (distalizer ? QStringLiteral("Expander_distalizer.png") : QStringLiteral("Expander.png"));
    if (has("K5743") || has("K5739") || (has("Plenk") && has("Self")))
        result.picture =
            icons + (distalizer ? QStringLiteral("SelfExpander_distalizer.png") : QStringLiteral("SelfExpander.png"));
    if (has("K3164")) result.picture = icons + QStringLiteral("K3164D.png");
    if (has("K4465")) result.picture = icons + QStringLiteral("K4465D.png");
    if (has("K3177")) result.picture = icons + QStringLiteral("K3177D.png");
    // The combined codes have to stay below the single ones they contain. "K3282D K4465D" first
    // matches the K3282 row, then the K4465 row, and gets its own picture only because its test
    // comes later.
    if (has("PARLO K3282")) result.picture = icons + QStringLiteral("K3282D_PARL.png");
    if (has("DISTALIZER K4465D")) result.picture = icons + QStringLiteral("DISTA_K3164D.png");
    if (has("K3282D K4465D")) result.picture = icons + QStringLiteral("K3282D_K3164D.png");
    if (has("EXPANDER_DISTALIZER")) result.picture = icons + QStringLiteral("Expander_distalizer.png");
    // "SELFEXPANDER_DISTALIZER" also contains "EXPANDER_DISTALIZER", so this row must follow the
    // one above or the plain expander would be shown.
    if (has("SELFEXPANDER_DISTALIZER")) result.picture = icons + QStringLiteral("SelfExpander_distalizer.png");
    if (has("K3349")) result.picture = icons + QStringLiteral("K3349D.png");
    // This row and the three after it replace the caption as well, including an " (p)" ending
    // added above.
    if (has("K5541")) {
        result.picture = icons + QStringLiteral("K5541D.png");
        result.caption = QCoreApplication::translate("MainWindow", "Plenk Self Expander Anatomico");
    }
    if (has("DISTALIZER K5537D")) {
        result.picture = icons + QStringLiteral("K5537D.png");
        result.caption = QCoreApplication::translate("MainWindow", "Mini Plenk Self Expander");
    }
    if (has("DIST_K5537D_L")) {
        result.picture = icons + QStringLiteral("K5537D_L.png");
        result.caption = QCoreApplication::translate("MainWindow", "Mini Plenk Self Expander");
    }
    if (has("DIST_K5537D_R")) {
        result.picture = icons + QStringLiteral("K5537D_R.png");
        result.caption = QCoreApplication::translate("MainWindow", "Mini Plenk Self Expander");
    }
    return result;
}

}  // namespace menudialogs
