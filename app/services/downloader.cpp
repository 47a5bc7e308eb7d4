/*
 * Fetches an installer over HTTPS into a partial file, checks its signature and offers to open it,
 * with one small window showing the progress. beginDownload resets the state and sends the
 * request, saveFile appends the pieces as they arrive, and finished either starts again at a
 * redirect target or renames the file and passes it to installUpdate. m_reply, m_replyDone and
 * m_cancelled tell these steps whether a signal still matters. The file name, folder and expected
 * size have to be set before the start and left alone until the end, since the paths are worked
 * out anew at each use.
 */
#include "downloader.h"

#include <QDateTime>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <cmath>

#include "desktopseam.h"
#include "modalseam.h"
#include "replylimits.h"
#include "ui_downloader.h"
#include "updatesignature.h"
#include "websettings.h"

namespace {

const char* const kTitle = "Vistrada Designer";

const char* const kWindowStyle =
    "QObject { font: 10pt \"Poppins\"; }\n"
    "QFrame[frameShape=\"4\"] { border: none; background: white; max-height: 1px; }\n"
    "QFrame[frameShape=\"5\"] { border: none; background: white; max-width: 1px; }\n"
    "QLabel { color: white; }\n"
    "#Downloader { background-color: rgb(0, 100, 172); }\n"
    "QPushButton { min-height: 1.2em; min-width: 3em; padding-left: 10px; padding-right: 10px; "
    "background-color: white; color: rgb(80, 80, 80); border-radius: 4px; }\n"
    "QPushButton:hover { font: bold; }\n"
    "QPushButton:pressed, QPushButton:checked { font: bold; background-color: white; color: rgb(19, 153, 199); }\n"
    "QPushButton:disabled { background: transparent; color: rgb(84, 176, 223); border-color: rgb(84, 176, 223); }";

// Unsigned, so a clock set back during a download gives a huge elapsed time in
// calculateTimeRemaining, not a negative one; the speed then normally comes out as 0 and the label
// stays as it was.
quint32 nowSeconds() { return quint32(QDateTime::currentSecsSinceEpoch()); }

// A message box of the update windows: no parent, the common style and title.
void prepareBox(QMessageBox& box)
{
    box.setStyleSheet(Downloader::getMessageBoxStyle());
    box.setWindowTitle(QString::fromLatin1(kTitle));
}

}  // namespace

Downloader::Downloader(QWidget* parent) : QWidget(parent), m_ui(new Ui_Downloader)
{
    m_ui->setupUi(this);
    setStyleSheet(QString::fromLatin1(kWindowStyle));
    m_manager = new QNetworkAccessManager();
    setDownloadDir(QDir::homePath() + QStringLiteral("/Downloads/"));
    setWindowIcon(QIcon());
    // These hints give a title bar without a close button, so the window is left through its own
    // buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_ui->openButton->setEnabled(false);
    m_ui->openButton->hide();
    connect(m_ui->stopButton, &QPushButton::clicked, this, &Downloader::cancelDownload);
    connect(m_ui->openButton, &QPushButton::clicked, this, &Downloader::installUpdate);
    setFixedSize(minimumSizeHint());
}

Downloader::~Downloader()
{
    // Must come before the deletes: abort() emits finished, and without the disconnect in
    // dropReply that would run the end of the download on an object being destroyed. The manager
    // has no parent and is deleted here.
    dropReply();
    delete m_ui;
    delete m_manager;
}

// ---- settings ----

void Downloader::setUrlId(const QString& url) { m_url = url; }
void Downloader::setFileName(const QString& file) { m_fileName = plainFileName(file); }
void Downloader::setUserAgentString(const QString& agent) { m_userAgentString = agent; }
void Downloader::setUseCustomInstallProcedures(bool custom) { m_useCustomProcedures = custom; }
void Downloader::setMandatoryUpdate(bool mandatory_update) { m_mandatoryUpdate = mandatory_update; }
void Downloader::setExpectedBytesSize(qint64 bytes) { m_expectedBytes = bytes; }
void Downloader::setSignature(QString signature) { m_signature = signature; }

// Upper bound for the bytes accepted: the announced size plus a tenth plus 1 MiB. For 50,000,000
// bytes that is 50,000,000 + 5,000,000 + 1,048,576 = 56,048,576. An unknown size (0 or less) takes
// the general installer limit.
qint64 Downloader::installerLimit(qint64 expectedBytes)
{
    if (expectedBytes <= 0) return replylimits::kInstallerBytes;
    return expectedBytes + expectedBytes / 10 + (qint64(1) << 20);
}

QString Downloader::downloadDir() const { return m_downloadDir.absolutePath(); }

void Downloader::setDownloadDir(const QString& downloadDir)
{
    if (m_downloadDir.absolutePath() != downloadDir) m_downloadDir.setPath(downloadDir);
}

// Reduces a name to its last path component, so that the result stays inside the download folder.
// "a/b\c.exe" becomes "c.exe"; "dir/" leaves nothing and gives the default name.
QString Downloader::plainFileName(const QString& name)
{
    QString plain = name;
    // lastIndexOf gives -1 for a separator that is absent, so the larger value is the last
    // separator of either kind, or -1 when there is none.
    const qsizetype cut = std::max(plain.lastIndexOf(QLatin1Char('/')), plain.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0) plain = plain.mid(cut + 1);
    // An unusable name is replaced as a whole, not repaired: empty, a folder reference, or one
    // holding a control character.
    bool usable = !plain.isEmpty() && plain != QLatin1String(".") && plain != QLatin1String("..");
    for (const QChar c : plain)
        if (c.category() == QChar::Other_Control || c == QChar(0)) usable = false;
    return usable ? plain : QString::fromLatin1(kDefaultFileName);
}

// Lies beside the final file, so finishing the download is a rename within one folder.
QString Downloader::partialPath() const { return finalPath() + QStringLiteral(".part"); }

QString Downloader::finalPath() const { return m_downloadDir.filePath(plainFileName(m_fileName)); }

QString Downloader::getMessageBoxStyle()
{
    return QStringLiteral(
        "QMessageBox { font: 10pt \"Poppins\"; background-color: rgb(0, 100, 172); }\n"
        "QLabel { color: white; }\n"
        "QPushButton { min-height: 1.2em; min-width:3em; padding-left: 10px; padding-right: 10px; "
        "background-color: white; color : rgb(80, 80, 80); border-radius : 4px; }\n"
        "QPushButton:hover { font: bold; }\n"
        "QPushButton:pressed, QPushButton:checked { font: bold; background-color: white; color : rgb(19, 153, 199); "
        "}\n"
        "QPushButton:disabled { background: transparent; color: rgb(84, 176, 223); border-color: rgb(84, 176, 223); "
        "}");
}

// ---- the download ----

void Downloader::startDownload(const QUrl& url) { beginDownload(url, 0); }

// m_reply is cleared and the signals are cut before abort(), which emits finished at once and
// would otherwise re-enter this object. Deletion is deferred because a redirect gets here from
// within the old reply's own finished signal.
void Downloader::dropReply()
{
    if (!m_reply) return;
    QNetworkReply* old = m_reply;
    m_reply = nullptr;
    disconnect(old, nullptr, this, nullptr);
    old->abort();
    old->deleteLater();
}

void Downloader::beginDownload(const QUrl& url, int redirects)
{
    // A reply still running (the one a redirect replaces, or an earlier download)
    // writes nothing more.
    dropReply();
    m_redirects = redirects;
    m_cancelled = false;
    m_stopReason.clear();
    m_waitingForOpen = false;
    m_ui->progressBar->setValue(0);
    m_ui->stopButton->setText(tr("Stop"));
    m_ui->downloadLabel->setText(tr("Downloading updates"));
    m_ui->timeLabel->setText(tr("Time remaining") + QStringLiteral(": ") + tr("unknown"));
    m_ui->openButton->setEnabled(false);
    m_ui->openButton->hide();

    m_startTime = nowSeconds();
    if (!m_downloadDir.exists()) m_downloadDir.mkpath(QStringLiteral("."));
    // Both files have to go: saveFile appends, so an old partial file would end up in front of the
    // new data, and QFile::rename does not overwrite an existing final file.
    QFile::remove(finalPath());
    QFile::remove(partialPath());

    if (webtls::isSecureUrl(url)) {
        QNetworkRequest request(url);
        if (!m_userAgentString.isEmpty()) request.setRawHeader("User-Agent", m_userAgentString.toUtf8());
        // Redirects are followed here, where their targets are checked.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // A server that stops sending ends the download as a failed one, and
        // one that sends more than the installer's size is stopped there.
        const replylimits::Limits limits{installerLimit(m_expectedBytes), m_transferTimeoutMs, 0, true};
        replylimits::prepare(request, limits);
        m_reply = m_manager->get(request);
        replylimits::watch(m_reply, limits);
        m_replyDone = false;
        connect(m_reply, &QNetworkReply::downloadProgress, this, &Downloader::updateProgress);
        // Every piece goes to the file as it comes (the progress signal comes
        // only every so often, and the reply holds a bounded piece).
        connect(m_reply, &QNetworkReply::readyRead, this, [this] { saveFile(0, 0); });
        connect(m_reply, &QNetworkReply::finished, this, &Downloader::finished);
    } else {
        // Nothing is fetched from an address that is not HTTPS: the download ends
        // at once with nothing received.
        m_replyDone = false;
        // Queued rather than called directly, so the window is shown and beginDownload has
        // returned before finished opens its message box. m_reply is null on this path.
        QTimer::singleShot(0, this, &Downloader::finished);
    }
    showNormal();
}

void Downloader::updateProgress(qint64 received, qint64 total)
{
    m_ui->progressBar->setRange(0, 100);
    // Qt reports -1 when the server gives no length; the expected size then stands in. If that is
    // unknown too, the bar and labels keep their starting state, but the data is still saved.
    if (total <= 0) total = m_expectedBytes;
    if (total > 0) {
        // Computed in 64 bits: 30,000,000 of 120,000,000 bytes gives 25. More bytes than the total
        // would give a value above 100, which the bar ignores.
        m_ui->progressBar->setValue(int(received * 100 / total));
        calculateSizes(received, total);
        calculateTimeRemaining(received, total);
    }
    saveFile(received, total);
}

// Writes whatever the reply has buffered, so the two arguments are not needed. readAll empties the
// buffer, which lets the progress, readyRead and finished handlers all call this without writing a
// byte twice.
void Downloader::saveFile(qint64 received, qint64 total)
{
    Q_UNUSED(received);
    Q_UNUSED(total);
    if (!m_reply || !m_reply->isOpen() || m_cancelled) return;
    // The body of a redirect is not the installer.
    if (m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid()) return;
    QFile file(partialPath());
    // Returning before readAll leaves the data in the reply for the next call.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    file.write(m_reply->readAll());
    file.close();
}

void Downloader::calculateSizes(qint64 received, qint64 total)
{
    m_ui->downloadLabel->setText(tr("Downloading updates") + QStringLiteral(" (") + sizeText(received, false) +
                                 QLatin1Char(' ') + tr("of") + QLatin1Char(' ') + sizeText(total, true) +
                                 QLatin1Char(')'));
}

QString Downloader::sizeText(qint64 bytes, bool total)
{
    if (bytes < 1024) return tr("%1 bytes").arg(bytes);
    const bool kilo = bytes < 1048576;
    // Integer division cuts the fraction off: 500,000 bytes shows as 488 KB, and 1,536,000 as 1
    // MB.
    const qint64 whole = kilo ? bytes / 1024 : bytes / 1048576;
    const QString format = kilo ? tr("%1 KB") : tr("%1 MB");
    return total ? format.arg(round(double(whole))) : format.arg(whole);
}

// Rounds to two decimals, halves away from zero: 1.237 becomes 1.24.
double Downloader::round(const double& input)
{
    return double(std::round(float(input) * 100.0f) / 100.0f);
}

// Uses the mean speed since the request began, which a redirect restarts. 20,000,000 of 80,000,000
// bytes after 10 seconds is 2,000,000 per second, leaving 30 seconds. The two early returns
// prevent a division by zero and leave the label unchanged.
void Downloader::calculateTimeRemaining(qint64 received, qint64 total)
{
    const quint32 elapsed = nowSeconds() - m_startTime;
    if (elapsed == 0) return;
    const qint64 speed = received / qint64(elapsed);
    if (speed == 0) return;
    m_ui->timeLabel->setText(tr("Time remaining") + QStringLiteral(": ") + remainingText((total - received) / speed));
}

// Rounds to the nearest unit, and the limits are exclusive: 60 reads "60 seconds", 89 "1 minute",
// 90 "2 minutes", 7200 "120 minutes" and 9000 "about 3 hours". Zero and negative values read "1
// second".
QString Downloader::remainingText(qint64 seconds)
{
    const double r = double(seconds);
    if (seconds > 7200) return tr("about %1 hours").arg(int(r / 3600.0 + 0.5));
    if (seconds > 60) {
        const int minutes = int(r / 60.0 + 0.5);
        return minutes < 2 ? tr("1 minute") : tr("%1 minutes").arg(minutes);
    }
    const int count = int(r + 0.5);
    return count < 2 ? tr("1 second") : tr("%1 seconds").arg(count);
}

void Downloader::cancelDownload()
{
    // Once the download has ended, the same button only closes the window, without a question; a
    // mandatory update then also ends the program.
    if (m_replyDone) {
        if (m_mandatoryUpdate) desktop::quit();
        hide();
        return;
    }
    QMessageBox box;
    prepareBox(box);
    box.setWindowTitle(tr("Automatic Update"));
    box.setIcon(QMessageBox::Question);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setText(m_mandatoryUpdate ? tr("Are you sure you want to cancel the download? This is a mandatory update, "
                                       "exiting now will close the application")
                                  : tr("Are you sure you want to cancel the download?"));
    // The download goes on while the question is open, because the box runs its own event loop.
    // Any answer but Yes leaves it untouched.
    if (modal::exec(box) != QMessageBox::Yes) return;
    hide();
    // The reply may have ended while the question was open.
    if (!m_replyDone) {
        // Set before abort(), which runs finished before it returns: the flag keeps finished from
        // following a redirect, saving more data or recording a failure reason.
        m_cancelled = true;
        if (m_reply)
            m_reply->abort();
        else
            finished();
    }
    // Comes after finished has run, so its message box has been closed by the time the program is
    // asked to quit.
    if (m_mandatoryUpdate) desktop::quit();
}

// ---- end of the download, verification and installation ----

void Downloader::finished()
{
    // Lets the end run once per download. If a cancel called finished directly for an address that
    // was not fetched, the queued call still arrives and stops here.
    if (m_replyDone) return;
    QNetworkReply* reply = m_reply;
    if (reply && !m_cancelled) {
        const QVariant target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
        if (target.isValid()) {
            // A redirect target may be relative, so it is resolved against the address that sent
            // it.
            const QUrl next = reply->url().resolved(target.toUrl());
            if (webtls::isSecureUrl(next) && m_redirects < kMaxRedirects) {
                // This drops the current reply and leaves m_replyDone false for the next one, so
                // nothing below may run for the old reply.
                beginDownload(next, m_redirects + 1);
                return;
            }
        } else if (reply->bytesAvailable() > 0) {
            saveFile(0, 0);  // what arrived after the last progress notification
        }
    }
    // Set before any message box opens, since signals handled meanwhile must see the download as
    // ended.
    m_replyDone = true;
    if (reply && !m_cancelled) m_stopReason = replylimits::failure(reply);
    if (reply) reply->close();

    // Stopped by the user or not, what arrived is reported and checked: a part
    // fails the check and is deleted with the "corrupted" message.
    QFile::rename(partialPath(), finalPath());
    // Sent before the signature check, and also after a failed or cancelled download, so a
    // receiver cannot take it as proof of a good file.
    emit downloadFinished(m_url, finalPath());
    installUpdate();
    // The window stays only when the user put off a verified installer and can still press Open.
    if (!m_waitingForOpen) hide();
}

QString Downloader::evalMD5(const QString& path) { return updatesign::md5OfFile(path); }

// Runs at the end of a download and again on each press of Open, so the file on disk is verified
// anew each time before it is opened. With custom procedures it does nothing, and the file is left
// to whoever receives downloadFinished.
void Downloader::installUpdate()
{
    if (m_useCustomProcedures) return;
    m_waitingForOpen = false;
    const QByteArray key = WebSettings::fromStore().signatureKeyBytes();
    if (updatesign::verifyFile(finalPath(), m_signature, key)) {
        m_ui->stopButton->setText(tr("Close"));
        m_ui->downloadLabel->setText(tr("Download complete!"));
        m_ui->timeLabel->setText(tr("The installer will open separately") + QStringLiteral("..."));

        QMessageBox box;
        prepareBox(box);
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        box.setInformativeText(tr("Click \"OK\" to begin installing the update"));
        box.setText(m_mandatoryUpdate ? tr("In order to install the update, you may need to quit the "
                                           "application.This is a mandatory update, exiting now will close the "
                                           "application")
                                      : tr("In order to install the update, you may need to quit the application."));
        if (modal::exec(box) == QMessageBox::Ok) {
            openDownload();
            return;
        }
        // quit() only asks the event loop to end, so the lines below still run.
        if (m_mandatoryUpdate) desktop::quit();
        m_ui->openButton->setEnabled(true);
        m_ui->openButton->show();
        m_ui->timeLabel->setText(tr("Click the \"Open\" button to apply the update"));
        m_waitingForOpen = true;
        return;
    }

    QMessageBox box;
    prepareBox(box);
    box.setIcon(QMessageBox::Critical);
    box.setStandardButtons(QMessageBox::Ok);
    box.setText(tr("The downloaded file is corrupted!"));
    // The reason is empty after a cancel or when no request was sent; the box then shows only the
    // main message.
    if (!m_stopReason.isEmpty()) box.setInformativeText(tr("The download did not complete: %1.").arg(m_stopReason));
    modal::exec(box);
    // A file that failed the check is not kept, so it cannot be opened later from the download
    // folder.
    QFile::remove(finalPath());
    // Needed when the check failed after a press of Open, where finished is not there to hide the
    // window.
    if (isVisible() && m_replyDone) hide();
}

// Called only from installUpdate, right after the signature check and the user's OK; a new caller
// would have to verify the file first.
void Downloader::openDownload()
{
    if (!m_fileName.isEmpty()) {
        desktop::openUrl(QUrl::fromLocalFile(finalPath()));
        desktop::quit();
        return;
    }
    QMessageBox box;
    prepareBox(box);
    box.setIcon(QMessageBox::Critical);
    box.setStandardButtons(QMessageBox::Ok);
    box.setInformativeText(tr("Error"));
    box.setText(tr("Cannot find downloaded update!"));
    modal::exec(box);
}
