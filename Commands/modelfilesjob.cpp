/*
 * Builds the paths of exported models and writes their meshes one after another, sorting each
 * outcome into the record's lists.
 */
#include "modelfilesjob.h"

#include <QFileInfo>

#include "AppMeshFiles.h"
#include "Mesh.h"

QString modelFilePath(const QString& chosen, const QString& suffix, const QStringList& suffixes)
{
    const QFileInfo info(chosen);
    const QString extension = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString base = chosen.left(chosen.size() - extension.size());
    // Only the first suffix that matches, in list order, is removed, ignoring case.
    for (const QString& known : suffixes)
        if (!known.isEmpty() && base.endsWith(known, Qt::CaseInsensitive) && base.size() > known.size()) {
            base.chop(known.size());
            break;
        }
    return base + suffix + extension;
}

WorkerModelFiles* workerModelFiles(WorkerModelFiles* w)
{
    if (!w) return w;
    // A failure does not stop the remaining files; a missing mesh is listed as failed with an
    // empty reason.
    for (const auto& [path, mesh] : w->files) {
        QString reason, mend;
        if (mesh && writeSolidFile(path, mesh.get(), &reason, &mend)) {
            w->written << path;
            if (!mend.isEmpty()) w->mended << mend;
        } else
            w->failed << unwrittenFileLine(path, reason);
    }
    return w;
}
