// The about dialog: the application's name and the maker's logo, the version,
// build date and processor kind in the title, and the terms of use, the privacy
// notice and the third-party licences in a text browser; the terms of use can be
// saved as a PDF file. Italian documents for the language preference 1, English
// ones for any other value.
#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>

struct Ui_AboutDialog;

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    AboutDialog(QWidget* parent, int language);
    ~AboutDialog() override;
    AboutDialog(const AboutDialog&) = delete;
    AboutDialog& operator=(const AboutDialog&) = delete;

    // The documents of a language (1 Italian, anything else English).
    static QUrl termsOfUse(int language);
    static QUrl privacyNotice(int language);
    static QUrl licences();
    static QString termsOfUsePdf(int language);
    // "Vistrada Designer <version> - <build date> - <processor>".
    static QString titleFor(const QString& processor);

    Ui_AboutDialog* form() const { return ui; }

public slots:
    void onPrivacy();
    void onThirtyParts();
    void onUsageTerms();
    // Asks for a file and writes the terms of use there as PDF (replacing a file
    // the user chose to overwrite); tells the user whether it worked.
    void onSaveEULA();

private:
    void showDocument(const QUrl& source, bool saveVisible);

    Ui_AboutDialog* ui = nullptr;
    int language = 0;
};
