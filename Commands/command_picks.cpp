// What a step asks the user to pick on the view, and the one way every step
// says why a pick was not taken: the reason first, then the request the step
// still waits for, in the same words as when it was first asked.
#include <QCoreApplication>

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
