// The case-data dialog, the grey-key warning and the Mini Plenk configuration
// (answers, refusals, focus, layout), and the about dialog (documents by
// language, the title with the day of the build, the save button's visibility
// and saving the terms of use with its outcome reported).
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <memory>

#include <gtest/gtest.h>

#include "aboutdialog.h"
#include "casedialogs.h"
#include "modalseam.h"
#include "os_application.h"
#include "ui_aboutdialog.h"
#include "ui_casedialogs.h"

namespace {

// Sends the key press straight to the dialog, so it arrives whichever window has the keyboard
// focus. sendEvent returns only after the dialog has handled the event, so callers can check the
// result at once, and it takes no ownership, so the event may live on the stack.
void escape(QDialog& dialog)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &press);
}

// Renders the widget into an image and reads the pixel two columns in from the left edge at half
// height, where the dialog's own background is expected. grab() also paints a hidden widget, so it
// works on a dialog that has already been closed.
QColor middleLeft(QWidget& w)
{
    const QImage shot = w.grab().toImage();
    return QColor(shot.pixel(2, shot.height() / 2));
}

}  // namespace

// ---------------------------------------------------------------- case data

TEST(TolvaneDialog, OkAcceptsOnlyWithAllThreeFieldsAndFocusesTheFirstEmptyOne)
{
    // The three texts go into the fields in this order. `focused` is the object name of the field
    // that must hold the focus after a refused OK.
    struct Case {
        const char* name;
        const char* caseId;
        const char* color;
        const char* focused;  // null: accepted
    };
    // The rows with "Rossi" and no case ID expect leCaseID whether the colour is given or not, so
    // the first gap in the order name, case ID, colour decides and a later one makes no
    // difference.
    const Case cases[] = {
        {"", "", "", "lePatientName"},
        {"Rossi", "", "A2", "leCaseID"},
        {"Rossi", "", "", "leCaseID"},
        {"Rossi", "C-12", "", "leColor"},
        {"Rossi", "C-12", "A2", nullptr},
        {" ", " ", " ", nullptr},  // blanks count as text
    };
    for (const Case& c : cases) {
        // Each row gets its own dialog, so no focus or result carries over from the row before.
        TolvaneDialog dialog;
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        dialog.form()->lePatientName->setText(c.name);
        dialog.form()->leCaseID->setText(c.caseId);
        dialog.form()->leColor->setText(c.color);
        dialog.form()->buttonBox->button(QDialogButtonBox::Ok)->click();
        QApplication::processEvents();
        if (c.focused) {
            EXPECT_TRUE(dialog.isVisible()) << c.focused;
            // ASSERT rather than EXPECT, because the next line dereferences the pointer.
            ASSERT_NE(dialog.focusWidget(), nullptr) << c.focused;
            EXPECT_EQ(dialog.focusWidget()->objectName(), c.focused);
        } else {
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
            EXPECT_EQ(dialog.getCaseID(), c.caseId);  // as typed
            EXPECT_EQ(dialog.getPatientName(), c.name);
            EXPECT_EQ(dialog.getColor(), c.color);
        }
    }
    // Both ways out are tried with the fields still empty: leaving must not run into the check
    // that makes OK refuse.
    for (bool viaEscape : {false, true}) {
        TolvaneDialog dialog;
        dialog.show();
        if (viaEscape)
            escape(dialog);
        else
            dialog.form()->buttonBox->button(QDialogButtonBox::Cancel)->click();
        EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST(TolvaneDialog, Layout)
{
    TolvaneDialog dialog;
    dialog.show();
    // Lets the pending show and layout events run first. The geometry comparisons below need the
    // final positions.
    QApplication::processEvents();
    auto& ui = *dialog.form();
    EXPECT_EQ(dialog.windowTitle(), "Vistrada Designer");
    EXPECT_EQ(ui.label_3->text(), "Tolvane exporter for Lumeo Preview\nPlease enter required case informations");
    EXPECT_EQ(ui.leCaseID->placeholderText(), "please enter the case ID");
    EXPECT_EQ(ui.gridLayout->itemAtPosition(1, 0)->widget(), ui.lbCaseID);
    EXPECT_EQ(ui.gridLayout->itemAtPosition(2, 1)->widget(), ui.leColor);
    // bottom() and right() are the last pixel inside a widget. One at y 0 with height 20 has its
    // bottom at 19, so a neighbour starting at 20 passes the strict comparison and one that
    // overlaps fails.
    EXPECT_LT(ui.label_3->geometry().bottom(), ui.lePatientName->geometry().top());
    EXPECT_LT(ui.leColor->geometry().bottom(), ui.buttonBox->geometry().top());
    EXPECT_LT(ui.lbPatientName->geometry().right(), ui.lePatientName->geometry().left());
    EXPECT_EQ(middleLeft(dialog), QColor(0, 100, 172));
}

// ---------------------------------------------------------------- grey key and Mini Plenk

TEST(K3158xxDDialog, AsksAboutTheChosenExpanderAndAnswersThroughExec)
{
    K3158xxDDialog k3158;
    EXPECT_EQ(k3158.form()->label->text(),
              "Are you sure you want to design a structure using the K3158-xxD with grey key?");
    // The second constructor argument picks the expander named in the question. Left out it gives
    // the K3158 text, false gives the K3282 text.
    K3158xxDDialog k3282(nullptr, false);
    EXPECT_EQ(k3282.form()->label->text(),
              "Are you sure you want to design a structure using the K3282-xxD with grey key?");
    EXPECT_EQ(k3158.form()->lbTitle->text(), "Warning!");
    EXPECT_EQ(k3158.size(), QSize(300, 170));
    // Equal minimum and maximum sizes mean the user cannot resize the dialog.
    EXPECT_EQ(k3158.minimumSize(), k3158.maximumSize());
    EXPECT_EQ(k3158.form()->tbCurrentKey->iconSize(), QSize(180, 32));
    EXPECT_FALSE(k3158.form()->tbCurrentKey->icon().isNull());

    // show() and a click stand in for exec(), which would block the test in its own event loop.
    // result() holds the value exec() would have returned.
    k3158.show();
    k3158.form()->buttonBox->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(k3158.result(), int(QDialog::Accepted));
    k3282.show();
    k3282.form()->buttonBox->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(k3282.result(), int(QDialog::Rejected));
    EXPECT_EQ(middleLeft(k3158), QColor(0, 100, 172));
}

TEST(K5537DDialog, OpensOnTheSchemesConfigurationAndReturnsItsFirstScheme)
{
    struct Case {
        int workType;
        const char* checked;
        int selection;
    };
    // Several work types share one configuration, and the answer is the value of the group, not
    // the number passed in: 57, 56 and 58 tick tbLeft and give 56, 59 and 61 tick tbRight and give
    // 59, 52 and 42 tick tbSymmetric and give 51.
    const Case cases[] = {
        {57, "tbLeft", 56}, {56, "tbLeft", 56}, {58, "tbLeft", 56}, {59, "tbRight", 59},
        {61, "tbRight", 59}, {52, "tbSymmetric", 51}, {42, "tbSymmetric", 51},
    };
    for (const Case& c : cases) {
        K5537DDialog dialog(c.workType, nullptr);
        // The name is compared only for a checked button, so a dialog with none checked would slip
        // through the loop. The count catches that, and two checked at once as well.
        int checkedCount = 0;
        for (QToolButton* b : {dialog.form()->tbRight, dialog.form()->tbSymmetric, dialog.form()->tbLeft})
            if (b->isChecked()) {
                ++checkedCount;
                EXPECT_EQ(b->objectName(), c.checked) << c.workType;
            }
        EXPECT_EQ(checkedCount, 1) << c.workType;
        EXPECT_EQ(dialog.getSelection(), c.selection) << c.workType;
    }

    // 42 opens on the symmetric configuration. Two clicks in a row show that each one releases the
    // button before it and that the selection follows the last click, moving from 51 to 56.
    K5537DDialog dialog(42, nullptr);
    dialog.show();
    dialog.form()->tbRight->click();
    dialog.form()->tbLeft->click();
    EXPECT_FALSE(dialog.form()->tbRight->isChecked());
    EXPECT_FALSE(dialog.form()->tbSymmetric->isChecked());
    EXPECT_TRUE(dialog.form()->tbLeft->isChecked());
    EXPECT_EQ(dialog.getSelection(), 56);
    // OK is the sole button, so Escape is how the test further down gets a rejection.
    EXPECT_EQ(dialog.form()->buttonBox->standardButtons(), QDialogButtonBox::Ok);

    // Right-hand configuration on the left of the dialog, its label below it.
    QApplication::processEvents();
    auto& ui = *dialog.form();
    EXPECT_LT(ui.tbRight->geometry().right(), ui.tbSymmetric->geometry().left());
    EXPECT_LT(ui.tbSymmetric->geometry().right(), ui.tbLeft->geometry().left());
    EXPECT_EQ(ui.gridLayout->itemAtPosition(1, 0)->widget(), ui.lb3);
    EXPECT_EQ(ui.lb3->text(), "Monolateral\nright");
    EXPECT_EQ(ui.tbLeft->iconSize(), QSize(90, 90));
    EXPECT_EQ(dialog.size(), QSize(350, 230));

    dialog.form()->buttonBox->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    // A new dialog is needed because the first one already holds Accepted. Escape still yields
    // Rejected here, so a caller has to check the result before using the selection.
    K5537DDialog closed(42, nullptr);
    closed.show();
    escape(closed);
    EXPECT_EQ(closed.result(), int(QDialog::Rejected));
}

// ---------------------------------------------------------------- about

namespace {

// Answers the file and message boxes through the modal seam, so saving runs to its end without a
// user, and records what was asked and reported.
class About : public ::testing::Test {
protected:
    // The answerers outlive a test unless removed, and they capture `this`. Left in place, they
    // would write into a destroyed fixture the next time a box opened.
    void TearDown() override
    {
        modal::setFileAnswerer(nullptr);
        modal::setMessageBoxAnswerer(nullptr);
    }
    void answerSaveWith(const QString& path)
    {
        // The path is captured by value because the lambda runs after this function has returned.
        // Every request gets the same path until another answerer is installed.
        modal::setFileAnswerer([this, path](const modal::FileRequest& r) {
            requests.push_back(r);
            return path;
        });
        modal::setMessageBoxAnswerer([this](QMessageBox& box) {
            boxes.push_back({box.icon(), box.text()});
            return int(QMessageBox::Ok);
        });
    }
    // A resource that cannot be opened comes back as an empty array, which fails the "%PDF" check
    // below instead of stopping the test.
    static QByteArray resource(const QString& name)
    {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Both lists grow with each request or box. A test that saves more than once has to clear them
    // before it counts again.
    std::vector<modal::FileRequest> requests;
    std::vector<std::pair<QMessageBox::Icon, QString>> boxes;
    QTemporaryDir dir;
};

}  // namespace

TEST_F(About, DocumentsFollowTheLanguageAndEveryResourceExists)
{
    struct Case {
        int language;
        const char* terms;
        const char* privacy;
        const char* pdf;
    };
    // Language 1 gives the Italian documents and 0 the English ones. 7 shows that a number without
    // documents of its own falls back to English.
    const Case cases[] = {
        {1, "EULA_IT.html", "Privacy_IT.html", "EULA_IT.pdf"},
        {0, "EULA_EN.html", "Privacy_EN.html", "EULA_EN.pdf"},
        {7, "EULA_EN.html", "Privacy_EN.html", "EULA_EN.pdf"},
    };
    // The browser takes a qrc URL and QFile a path starting with ":/". Both notations reach the
    // same embedded resources, which is why the PDF check below spells its prefix differently.
    const QString base = "qrc:/documents/Resources/documents/";
    for (const Case& c : cases) {
        AboutDialog dialog(nullptr, c.language);
        EXPECT_EQ(dialog.form()->tbTexts->source(), QUrl(base + c.terms)) << c.language;
        // The source URL alone does not prove that the document was found. Text in the browser
        // does.
        EXPECT_FALSE(dialog.form()->tbTexts->toPlainText().isEmpty()) << c.language;
        dialog.onPrivacy();
        EXPECT_EQ(dialog.form()->tbTexts->source(), QUrl(base + c.privacy)) << c.language;
        EXPECT_FALSE(dialog.form()->tbTexts->toPlainText().isEmpty()) << c.language;
        EXPECT_EQ(AboutDialog::termsOfUsePdf(c.language), ":/documents/Resources/documents/" + QString(c.pdf));
        // PDF files begin with this signature, so the check covers both a missing resource and one
        // of the wrong kind.
        EXPECT_TRUE(resource(AboutDialog::termsOfUsePdf(c.language)).startsWith("%PDF")) << c.language;
    }
    AboutDialog dialog(nullptr, 0);
    dialog.form()->tbThirtyParts->click();
    EXPECT_EQ(dialog.form()->tbTexts->source(), QUrl(base + "Licenses.html"));
    EXPECT_TRUE(dialog.form()->tbTexts->toPlainText().contains("Qt"));
}

TEST_F(About, TitleAndTheSaveButtonOnlyWithTheTermsOfUse)
{
    EXPECT_EQ(AboutDialog::titleFor("x86-64"),
              QStringLiteral("Vistrada Designer 3.0.64 - %1 - x86-64").arg(QLatin1String(kAppBuildDate)));
    AboutDialog dialog(nullptr, 0);
    EXPECT_EQ(dialog.windowTitle(), AboutDialog::titleFor(CPU_Description()));
    // isVisible() is true only while the dialog itself is on screen, so the visibility checks need
    // it shown first.
    dialog.show();
    QApplication::processEvents();
    // The privacy button is hidden, so the tests reach that document by calling onPrivacy()
    // directly.
    EXPECT_FALSE(dialog.form()->tbPrivacy->isVisible());
    EXPECT_TRUE(dialog.form()->pbSave->isVisible());
    dialog.form()->tbThirtyParts->click();
    EXPECT_FALSE(dialog.form()->pbSave->isVisible());
    dialog.form()->tbUsageTerms->click();
    EXPECT_TRUE(dialog.form()->pbSave->isVisible());
    dialog.onPrivacy();
    EXPECT_FALSE(dialog.form()->pbSave->isVisible());

    // Layout: name, logo, the buttons over the browser, the save row, OK.
    auto& ui = *dialog.form();
    // The step before left the privacy text up with the save button hidden. Going back to the
    // terms of use lets the layout be measured with the save button in place.
    dialog.onUsageTerms();
    QApplication::processEvents();
    EXPECT_LE(ui.lbAppName->width(), 400);
    EXPECT_LE(ui.lbLogo->height(), 77);
    EXPECT_LT(ui.lbAppName->geometry().bottom(), ui.lbLogo->geometry().top());
    EXPECT_LT(ui.lbLogo->geometry().bottom(), ui.tbUsageTerms->geometry().top());
    EXPECT_LT(ui.tbUsageTerms->geometry().bottom(), ui.tbTexts->geometry().top());
    EXPECT_LT(ui.tbTexts->geometry().bottom(), ui.frame->geometry().top());
    EXPECT_LT(ui.frame->geometry().bottom(), ui.buttonBox->geometry().top());
    EXPECT_GE(ui.tbTexts->width(), 500);
    EXPECT_EQ(middleLeft(dialog), QColor(0, 100, 172));
}

// The date shown is the day this program was built: the day its executable was
// linked, or the day before when the build ran across midnight.
TEST_F(About, BuildDateIsTheDayOfTheBuild)
{
    // The constant has to be in ISO form. Any other spelling gives an invalid date and ends the
    // test here.
    const QDate built = QDate::fromString(QLatin1String(kAppBuildDate), Qt::ISODate);
    ASSERT_TRUE(built.isValid()) << kAppBuildDate;
    const QDate linked = QFileInfo(QCoreApplication::applicationFilePath()).lastModified().date();
    EXPECT_TRUE(built == linked || built == linked.addDays(-1))
        << kAppBuildDate << " for an executable linked on " << linked.toString(Qt::ISODate).toStdString();
}

TEST_F(About, SavingTheTermsOfUseReportsItsOutcome)
{
    // A new file, then over an existing one (the save dialog asked): both hold the PDF.
    const QString target = dir.filePath("terms.pdf");
    // The second pass saves the English PDF over the Italian one left by the first. The byte
    // comparison below therefore also proves that nothing of the old content remains.
    for (int language : {1, 0}) {
        answerSaveWith(target);
        AboutDialog dialog(nullptr, language);
        dialog.form()->pbSave->click();
        // Exactly one file dialog per click. ASSERT guards the element accesses that follow.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_TRUE(requests[0].save);
        EXPECT_EQ(requests[0].caption, "Save document");
        EXPECT_EQ(requests[0].filter, "PDF (*.pdf)");
        // Only the end of the proposal is compared, because the folder in front of it differs
        // between machines.
        EXPECT_TRUE(requests[0].directory.endsWith("/VistradaDesigner EULA"));
        QFile saved(target);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll(), resource(AboutDialog::termsOfUsePdf(language))) << language;
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].first, QMessageBox::Information);
        // Without clearing, the next pass would count two requests and two boxes.
        requests.clear();
        boxes.clear();
    }

    // Cancelled: nothing written, nothing said.
    answerSaveWith(QString());
    {
        AboutDialog dialog(nullptr, 0);
        dialog.onSaveEULA();
    }
    EXPECT_TRUE(boxes.empty());

    // A folder that does not exist: a warning, no file.
    const QString nowhere = dir.filePath("missing/terms.pdf");
    // The temporary folder has no "missing" subfolder and saving must not create one, so the file
    // cannot be opened for writing.
    answerSaveWith(nowhere);
    AboutDialog dialog(nullptr, 0);
    dialog.onSaveEULA();
    // The cancelled save left the list empty, so this one box belongs to the failed save.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, QMessageBox::Warning);
    EXPECT_EQ(boxes[0].second, "The terms of use could not be saved.");
    EXPECT_FALSE(QFile::exists(nowhere));
}
