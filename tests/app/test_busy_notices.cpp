// The notices and texts of the main window's feedback, without a window: the
// review e-mail address (hostile texts stay inside their fields), its subject
// and body, the order-state and SpaceMouse notices, and the expander pictures.
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include "menudialogs.h"
#include "os_application.h"
#include "pyrelledata.h"

using namespace menudialogs;

namespace {

// The URL tests below build their expected texts with reviewMailSubject and reviewMailBody
// themselves, so they would not notice a changed wording. The literals here pin it.
TEST(ReviewMail, BodyAndSubjectTexts)
{
    EXPECT_EQ(reviewMailSubject("Case1", true), "Project Case1 approved");
    EXPECT_EQ(reviewMailSubject("Case1", false), "Project Case1 changes request");
    EXPECT_EQ(reviewMailBody("Ann", "Case1", true),
              "Hi Ann,\n\nI inform you that I approve your project Case1.\n\nBest Regards");
    // A refused project: "Motivations" after one blank line, followed by three.
    EXPECT_EQ(reviewMailBody("Ann", "Case1", false),
              "Hi Ann,\n\nI inform you that I need changes on your project Case1.\n\nMotivations\n\n\n\nBest Regards");
}

// Checks each URL from two sides: decoded, its fields must equal the raw inputs; fully encoded, it
// must hold no separators beyond its own. Both outcomes run because the subject and the body
// differ between them.
TEST(ReviewMail, HostileTextsStayInsideTheirFields)
{
    struct Case {
        const char* what;
        QString mail, designer, project;
    };
    // The percent row catches double decoding: "P%0Aq%26r" has to come back with its percent signs
    // as typed, whereas a second decoding would turn it into a line break and an ampersand.
    const Case cases[] = {
        {"plain", "lab@example.com", "Ann", "Case1"},
        {"ampersand and equals in the name", "lab@example.com", "Eve&cc=evil@example.org&bcc=x@y.z", "Case1"},
        {"question mark and percent", "lab@example.com", "50% ?subject=other", "P%0Aq%26r"},
        {"line breaks (header injection)", "lab@example.com", "Eve\r\nBcc: evil@example.org\n", "Case\nTo: x@y"},
        {"project with parameters", "lab@example.com", "Ann", "P&body=replaced&to=evil@example.org"},
        {"accents and blanks", "lab@example.com", "Zoë Müller", "Caso n° 1"},
    };
    for (const Case& c : cases) {
        for (bool approved : {true, false}) {
            const QUrl url = reviewMailUrl(c.mail, c.designer, c.project, approved);
            ASSERT_TRUE(url.isValid()) << c.what;
            EXPECT_EQ(url.scheme(), "mailto") << c.what;
            EXPECT_EQ(url.path(QUrl::FullyDecoded), c.mail) << c.what;
            const QUrlQuery query(url);
            const auto items = query.queryItems(QUrl::FullyDecoded);
            ASSERT_EQ(items.size(), 2) << c.what;
            EXPECT_EQ(items[0].first, "subject") << c.what;
            EXPECT_EQ(items[1].first, "body") << c.what;
            EXPECT_EQ(items[0].second, reviewMailSubject(c.project, approved)) << c.what;
            EXPECT_EQ(items[1].second, reviewMailBody(c.designer, c.project, approved)) << c.what;
            // Nothing raw that a mail client would read as a separator.
            const QString wire = url.toString(QUrl::FullyEncoded);
            // Even the plain row exercises this, since every body has blanks and line breaks of
            // its own.
            for (QChar ch : {QChar('\n'), QChar('\r'), QChar(' ')}) EXPECT_FALSE(wire.contains(ch)) << c.what;
            // The one ampersand stands between subject and body, the one question mark before the
            // subject. "50% ?subject=other" would add a second question mark if it went in
            // unencoded.
            EXPECT_EQ(wire.count('&'), 1) << c.what;
            EXPECT_EQ(wire.count('?'), 1) << c.what;
        }
    }
}

// A refused recipient costs only the address: the path is empty, but the mail keeps its subject
// and body.
TEST(ReviewMail, ARecipientThatIsNotOnePlainAddressIsLeftOut)
{
    // One reason for refusal per entry: a query start, a second recipient after a comma, an
    // ampersand, a line break, a display name with angle brackets, a percent escape, no at sign,
    // and two of them.
    const char* hostile[] = {"lab@example.com?cc=evil@example.org", "lab@example.com,evil@example.org",
                             "lab@example.com&body=x", "lab@example.com\r\nBcc: evil@example.org",
                             "Lab <lab@example.com>", "lab@example.com%0Acc:x", "no-at-sign", "a@b@c"};
    for (const char* mail : hostile) {
        EXPECT_FALSE(isPlainMailAddress(mail)) << mail;
        const QUrl url = reviewMailUrl(mail, "Ann", "Case1", true);
        EXPECT_TRUE(url.path().isEmpty()) << mail;
        // Still two items, so the "?cc=" or "&body=" tail of a refused address has not slipped
        // into the query either.
        EXPECT_EQ(QUrlQuery(url).queryItems().size(), 2) << mail;
    }
    for (const char* mail : {"lab@example.com", "first.last+tag@lab.example.co.uk", ""}) {
        // The empty string skips this check and is tested only for its path, which must be empty
        // too.
        if (*mail) EXPECT_TRUE(isPlainMailAddress(mail)) << mail;
        EXPECT_EQ(reviewMailUrl(mail, "Ann", "Case1", true).path(QUrl::FullyDecoded), QString(mail)) << mail;
    }
}

// preparePyrelleNotice only fills the box, so nothing is shown here. Its result tells the two
// notices apart: false for the plain one with Ok, true for the rejection that asks a Yes/No
// question.
TEST(Notices, OrderStateNotices)
{
    PyrelleData order;
    order.orderStatus = "State 3";
    QMessageBox updated;
    EXPECT_FALSE(preparePyrelleNotice(updated, order, "In production"));
    EXPECT_EQ(updated.windowTitle(), "Vistrada Designer");
    EXPECT_EQ(updated.text(), "Pyrelle notification");
    EXPECT_EQ(updated.informativeText(), "The status of this order has been updated!\n\nIn production");
    EXPECT_EQ(updated.icon(), QMessageBox::Information);
    EXPECT_EQ(updated.standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(updated.styleSheet(), OS_application::getQMessageBoxCommonStyle());

    order.orderStatus = "State 100";
    QMessageBox rejected;
    // The message passed in must not show up: the exact comparison of the informative text below
    // has no place for "ignored".
    EXPECT_TRUE(preparePyrelleNotice(rejected, order, "ignored"));
    EXPECT_EQ(rejected.text(), "Pyrelle notification");
    EXPECT_EQ(rejected.informativeText(),
              "This order has been rejected.\n\nPlease check the web portal for the reasons.\n\nWould you like to "
              "unlock this project file so that you can apply the requested corrections?");
    EXPECT_EQ(rejected.icon(), QMessageBox::Critical);
    EXPECT_EQ(rejected.standardButtons(), QMessageBox::Yes | QMessageBox::No);
    // Stops the test before a null button is passed on. standardButton then maps the button back
    // to its enum value.
    ASSERT_NE(rejected.defaultButton(), nullptr);
    EXPECT_EQ(rejected.standardButton(rejected.defaultButton()), QMessageBox::Yes);
}

TEST(Notices, SpaceMouseNotice)
{
    QMessageBox box;
    prepareSpaceMouseNotice(box);
    EXPECT_EQ(box.text(), "SpaceMouse preferences");
    EXPECT_EQ(box.informativeText(),
              "The SpaceMouse is not connected or disabled.\nPlease connect a SpaceMouse and restart the application "
              "or activate it from preferences page.");
    EXPECT_EQ(box.icon(), QMessageBox::Information);
    EXPECT_EQ(box.standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(box.styleSheet(), OS_application::getQMessageBoxCommonStyle());
}

// A code may match several rows, and the later one decides: "K3158 K3164" gets K3164D.png, not
// K3158D.png. The caption is the code itself unless the row renames it, as for "K5541-10".
TEST(ExpanderPictures, LastMatchingRowWinsAndSomeRowsRename)
{
    const QString icons = ":/icons/Resources/Icons/";
    struct Case {
        const char* code;
        bool distalizer;
        const char* picture;  // file name, "" for none
        const char* caption;
    };
    // The flag matters for K5726, which changes from Expander.png to Expander_distalizer.png.
    // Matching is case-sensitive: "k3282" finds no picture and, like "unknown", keeps its code as
    // the caption.
    const Case cases[] = {
        {"K3158-08D", false, "K3158D.png", "K3158-08D"},
        {"K3282-08Dp", false, "K3282D.png", "K3282-08D (p)"},
        {"K3296", false, "K3282D.png", "K3296"},
        {"K3158 K3164", false, "K3164D.png", "K3158 K3164"},
        {"K5726", false, "Expander.png", "K5726"},
        {"K5726", true, "Expander_distalizer.png", "K5726"},
        {"Plenk", false, "Expander.png", "Plenk"},
        {"Plenk Self", false, "SelfExpander.png", "Plenk Self"},
        {"K5739", true, "SelfExpander_distalizer.png", "K5739"},
        {"PARLO K3282", false, "K3282D_PARL.png", "PARLO K3282"},
        {"DISTALIZER K4465D", false, "DISTA_K3164D.png", "DISTALIZER K4465D"},
        {"K3282D K4465D", false, "K3282D_K3164D.png", "K3282D K4465D"},
        {"EXPANDER_DISTALIZER", false, "Expander_distalizer.png", "EXPANDER_DISTALIZER"},
        {"SELFEXPANDER_DISTALIZER", false, "SelfExpander_distalizer.png", "SELFEXPANDER_DISTALIZER"},
        {"K3349", false, "K3349D.png", "K3349"},
        {"K5541-10", false, "K5541D.png", "Plenk Self Expander Anatomico"},
        {"DISTALIZER K5537D", false, "K5537D.png", "Mini Plenk Self Expander"},
        {"DIST_K5537D_L", false, "K5537D_L.png", "Mini Plenk Self Expander"},
        {"DIST_K5537D_R", false, "K5537D_R.png", "Mini Plenk Self Expander"},
        {"unknown", false, "", "unknown"},
        {"k3282", false, "", "k3282"},
    };
    for (const Case& c : cases) {
        const ExpanderPicture p = expanderPicture(c.code, c.distalizer);
        // The folder is prepended only when a file name is expected. Without the condition, a row
        // with no picture would be compared with the bare folder path instead of an empty string.
        EXPECT_EQ(p.picture, *c.picture ? icons + c.picture : QString()) << c.code;
        EXPECT_EQ(p.caption, QString(c.caption)) << c.code;
    }
}

}  // namespace
