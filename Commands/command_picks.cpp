// What a step asks the user to pick on the view, and the one way every step
// says why a pick was not taken: the reason first, then the request the step
// still waits for, in the same words as when it was first asked. And the one
// way an export ends: the files it wrote named.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <easylogging++.h>

#include "command.h"
#include "customopenglscene.h"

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

void Command::reportExportedFiles(const QString& title, const QStringList& written, const QStringList& failed)
{
    for (const QString& file : written) LOG(INFO) << "Exported file " << QDir::toNativeSeparators(file).toStdString();
    for (const QString& line : failed) LOG(ERROR) << "Export: " << line.toStdString();
    if (scene) {
        if (!written.isEmpty()) {
            QStringList names;
            for (const QString& file : written) names << QFileInfo(file).fileName();
            scene->showMessage(tr("Exported files:\n%1\n(in %2)")
                                   .arg(names.join(QLatin1Char('\n')),
                                        QDir::toNativeSeparators(QFileInfo(written.first()).absolutePath())),
                               false, true, false);
        } else if (failed.isEmpty()) {
            scene->showMessage(tr("No models to export"));
        }
    }
    if (!failed.isEmpty()) warningMessage(title, tr("These files could not be written:\n%1").arg(failed.join('\n')));
}
