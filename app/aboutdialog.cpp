/*
 * Fills the dialog in the constructor, then swaps documents in one text browser: each document
 * slot picks an address and hands it to showDocument, which also shows or hides the save button.
 * The language is fixed at construction, so a changed preference needs a new dialog. Saving does
 * not export what the browser shows: onSaveEULA copies a PDF compiled into the program to the
 * chosen path through copyResource, then reports the outcome. Texts, images and style sheet are Qt
 * resources, so their paths here must match the resource file.
 */
#include "aboutdialog.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QSaveFile>
#include <QStandardPaths>

#include "modalseam.h"
#include "os_application.h"
#include "ui_aboutdialog.h"

namespace {

bool italian(int language) { return language == 1; }

QPixmap atScreenRatio(const QString& resource)
{
    QPixmap pixmap(resource);
    // With the screen's ratio set, the image is laid out in logical pixels: 300 pixels across at
    // ratio 2 take up 150. Without an application object the ratio falls back to 1.
    pixmap.setDevicePixelRatio(qApp ? qApp->devicePixelRatio() : 1.0);
    return pixmap;
}

// Writes the bytes of a compiled-in file to the path, replacing what was there
// only once the whole copy is written. The reason of a failure goes to `error`.
bool copyResource(const QString& resource, const QString& path, QString* error)
{
    QFile source(resource);
    if (!source.open(QIODevice::ReadOnly)) {
        *error = source.errorString();
        return false;
    }
    const QByteArray bytes = source.readAll();
    QSaveFile target(path);
    if (!target.open(QIODevice::WriteOnly)) {
        *error = target.errorString();
        return false;
    }
    // A short write counts as a failure just like -1. Cancelling discards the temporary copy, so a
    // file already at the path keeps its content.
    if (target.write(bytes) != bytes.size()) {
        *error = target.errorString();
        target.cancelWriting();
        return false;
    }
    // Only the commit puts the copy in place of the old file; it can still fail after every byte
    // was written, so its result decides.
    if (!target.commit()) {
        *error = target.errorString();
        return false;
    }
    return true;
}

}  // namespace

AboutDialog::AboutDialog(QWidget* parent, int lang) : QDialog(parent), ui(new Ui_AboutDialog), language(lang)
{
    ui->setupUi(this);

    QFile style(QStringLiteral(":/styles/Resources/styles/quarnel_AboutDialog.qss"));
    // A style sheet that cannot be opened is passed over, and the dialog keeps the style it
    // inherits.
    if (style.open(QIODevice::ReadOnly | QIODevice::Text)) setStyleSheet(QString::fromUtf8(style.readAll()));

    ui->lbLogo->setPixmap(atScreenRatio(QStringLiteral(":/Images/Resources/Images/Quarnel.png")));
    ui->lbLogo->setMaximumSize(150, 77);

    const QPixmap name = atScreenRatio(QStringLiteral(":/Images/Resources/Images/AppName.png"));
    setWindowTitle(titleFor(CPU_Description()));
    ui->lbAppName->setPixmap(name);
    ui->lbAppName->setMaximumSize(400, 38);

    ui->tbPrivacy->hide();

    connect(ui->tbPrivacy, &QPushButton::clicked, this, &AboutDialog::onPrivacy);
    connect(ui->tbThirtyParts, &QPushButton::clicked, this, &AboutDialog::onThirtyParts);
    connect(ui->tbUsageTerms, &QPushButton::clicked, this, &AboutDialog::onUsageTerms);
    connect(ui->pbSave, &QPushButton::clicked, this, &AboutDialog::onSaveEULA);

    // Starts on the terms of use, which also puts the save button in its matching state.
    onUsageTerms();
}

AboutDialog::~AboutDialog()
{
    // Frees only the form's struct of pointers; the widgets are children of the dialog and are
    // destroyed with it.
    delete ui;
}

QUrl AboutDialog::termsOfUse(int lang)
{
    return QUrl(italian(lang) ? QStringLiteral("qrc:/documents/Resources/documents/EULA_IT.html")
                              : QStringLiteral("qrc:/documents/Resources/documents/EULA_EN.html"));
}

QUrl AboutDialog::privacyNotice(int lang)
{
    return QUrl(italian(lang) ? QStringLiteral("qrc:/documents/Resources/documents/Privacy_IT.html")
                              : QStringLiteral("qrc:/documents/Resources/documents/Privacy_EN.html"));
}

QUrl AboutDialog::licences() { return QUrl(QStringLiteral("qrc:/documents/Resources/documents/Licenses.html")); }

// A plain ":/" path, because QFile opens this one; the browser's documents need the "qrc:" URL
// form instead.
QString AboutDialog::termsOfUsePdf(int lang)
{
    return italian(lang) ? QStringLiteral(":/documents/Resources/documents/EULA_IT.pdf")
                         : QStringLiteral(":/documents/Resources/documents/EULA_EN.pdf");
}

QString AboutDialog::titleFor(const QString& processor)
{
    // One arg call with all three values fills the places in a single pass, so a "%1" inside the
    // processor text stays as it is.
    return QStringLiteral("Vistrada Designer %1 - %2 - %3")
        .arg(QLatin1String(kAppVersion), QLatin1String(kAppBuildDate), processor);
}

// saveVisible is true only for the terms of use, since onSaveEULA writes their PDF whichever
// document is on show.
void AboutDialog::showDocument(const QUrl& source, bool saveVisible)
{
    ui->pbSave->setVisible(saveVisible);
    ui->tbTexts->clear();
    ui->tbTexts->setSource(source);
}

void AboutDialog::onUsageTerms() { showDocument(termsOfUse(language), true); }
void AboutDialog::onPrivacy() { showDocument(privacyNotice(language), false); }
void AboutDialog::onThirtyParts() { showDocument(licences(), false); }

void AboutDialog::onSaveEULA()
{
    const QString suggested =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/VistradaDesigner EULA");
    const QString path = OS_application::getSaveFileName(nullptr, tr("Save document"), suggested,
                                                         QStringLiteral("PDF (*.pdf)"));
    // An empty path means the user cancelled, so nothing is written and no message appears.
    if (path.isEmpty()) return;

    QString error;
    const bool saved = copyResource(termsOfUsePdf(language), path, &error);
    QMessageBox box(this);
    box.setStyleSheet(OS_application::getQMessageBoxCommonStyle());
    box.setWindowTitle(QStringLiteral("Vistrada Designer"));
    if (saved) {
        box.setIcon(QMessageBox::Information);
        box.setText(tr("The terms of use have been saved."));
        box.setInformativeText(QDir::toNativeSeparators(path));
    } else {
        box.setIcon(QMessageBox::Warning);
        box.setText(tr("The terms of use could not be saved."));
        // Path and reason go in together: a folder named "50%2" would otherwise have the reason
        // inserted into its name.
        box.setInformativeText(QStringLiteral("%1\n%2").arg(QDir::toNativeSeparators(path), error));
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    modal::exec(box);
}
