// What a step asks the user to pick on the view, and the one way every step
// says why a pick was not taken: the reason first, then the request the step
// still waits for, in the same words as when it was first asked. And the one
// way an export ends: the files it wrote named.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

#include <easylogging++.h>

#include "command.h"
#include "customopenglscene.h"
#include "jobteardown.h"
#include "mainwindow.h"
#include "Mesh.h"
#include "modelfilesjob.h"

void Command::askForPick(const QString& request)
{
    currentPickRequest = request;
    if (scene) scene->showMessage(request, true, false, false);
}

void Command::refusePick(const QString& reason)
{
    LOG(INFO) << "Pick not taken: " << QString(reason).replace(QLatin1Char('\n'), QLatin1Char(' ')).toStdString();
    if (!scene) return;
    // With no request to repeat, the reason fades by itself.
    if (currentPickRequest.isEmpty())
        scene->showMessage(reason, false, true, false);
    else
        scene->showMessage(reason + QStringLiteral("\n\n") + currentPickRequest, true, false, false);
}

void Command::endPickRequest()
{
    currentPickRequest.clear();
    if (scene) scene->hideMessage();
}

QString Command::missedPickReason()
{
    return QCoreApplication::translate("Command",
                                       "No point was placed: the double click hit no model\n(beside the arch, "
                                       "between two teeth, or on a see-through model, which takes no picks).");
}

void Command::reportExportedFiles(const QString& title, const QStringList& written, const QStringList& failed,
                                  const QStringList& mended)
{
    for (const QString& file : written) LOG(INFO) << "Exported file " << QDir::toNativeSeparators(file).toStdString();
    for (const QString& line : failed) LOG(ERROR) << "Export: " << line.toStdString();
    if (!written.isEmpty()) {
        QStringList names;
        for (const QString& file : written) names << QFileInfo(file).fileName();
        QString message = tr("Exported files:\n%1\n(in %2)")
                              .arg(names.join(QLatin1Char('\n')),
                                   QDir::toNativeSeparators(QFileInfo(written.first()).absolutePath()));
        tellMended(mended, &message);
        if (scene) scene->showMessage(message, false, true, false);
    } else if (failed.isEmpty() && scene) {
        scene->showMessage(tr("No models to export"));
    }
    if (!failed.isEmpty()) warningMessage(title, tr("These files could not be written:\n%1").arg(failed.join('\n')));
}

void Command::writeModelFiles(QFutureWatcher<WorkerModelFiles*>*& held, WorkerModelFiles* job, const QString& busyTitle,
                              const QString& reportTitle, const std::function<void(bool)>& done)
{
    std::unique_ptr<WorkerModelFiles> owned(job);
    if (!owned || owned->files.empty()) {
        reportExportedFiles(reportTitle, {}, {});
        if (done) done(false);
        return;
    }
    if (mainWindow) mainWindow->showWaiter(true, busyTitle, true, false);
    held = new QFutureWatcher<WorkerModelFiles*>();
    QFutureWatcher<WorkerModelFiles*>** slot = &held;
    connect(held, &QFutureWatcher<WorkerModelFiles*>::finished, this, [this, slot, reportTitle, done] {
        if (!*slot) return;
        std::unique_ptr<WorkerModelFiles> w(takeJob(*slot, this));
        if (mainWindow) mainWindow->showWaiter(false, QString(), true, false);
        const QStringList written = w ? w->written : QStringList();
        const QStringList failed = w ? w->failed : QStringList();
        // A model that could not be written, or is no printable solid and was
        // not written, is said with its reason: it must not pass for exported.
        reportExportedFiles(reportTitle, written, failed, w ? w->mended : QStringList());
        if (done) done(failed.isEmpty() && !written.isEmpty());
    });
    held->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), workerModelFiles, owned.release()));
}
