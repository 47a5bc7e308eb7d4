#include "utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSizePolicy>
#include <QWidget>

#include <cmath>

QString existingFilePath(QString path)
{
    // A regular file only: a named pipe, a device or a socket is no document
    // (opening a pipe would wait for a writer).
    const QFileInfo info(path);
    if (info.exists() && info.isFile()) return path;
    return QString();
}

QString getResourceDirPath(QString folder)
{
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp();
    dir.cd(QStringLiteral("Resources"));
    dir.cd(folder);
    return dir.absolutePath();
}

QString getResourceFilePath(QString folder, QString file)
{
    return getResourceDirPath(folder) + QLatin1Char('/') + file;
}

QString generateRandomId()
{
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString id;
    id.reserve(6);
    for (int i = 0; i < 6; ++i)
        id.append(alphabet.at(int(QRandomGenerator::system()->bounded(quint32(alphabet.size())))));
    return id;
}

void setRetainSizeWhenHidden(QWidget* widget)
{
    if (!widget) return;
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

void clearRetainSizeWhenHidden(QWidget* widget)
{
    if (!widget) return;
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(false);
    widget->setSizePolicy(policy);
}

std::vector<meshkernel::point> pointsOnSegment(bool withEnd, meshkernel::point from, meshkernel::point to,
                                               float spacing)
{
    // Above this many parts the request makes no sense (and would exhaust memory).
    constexpr float kMaxParts = float(1 << 20);

    std::vector<meshkernel::point> points;
    const meshkernel::point delta = to - from;
    const float length = meshkernel::len(delta);
    if (!std::isfinite(length)) return points;

    // Counted in single precision like the spacing itself, so that 1 / 0.2 gives 5 parts.
    float parts = 1.0f;
    if (length == 0.0f) parts = 0.0f;
    else if (std::isfinite(spacing) && spacing > 0.0f) parts = std::trunc(length / spacing);
    if (!(parts <= kMaxParts)) parts = kMaxParts;
    const long long m = static_cast<long long>(parts);

    if (m == 0) {
        // Shorter than the spacing: no inner point; the end when asked for.
        if (withEnd) {
            points.push_back(from);
            if (length > 0.0f) points.push_back(to);
        }
        return points;
    }

    const meshkernel::point direction = delta / length;
    const float step = length / float(m);
    const long long last = withEnd ? m : m - 1;
    points.reserve(size_t(last + 1));
    for (long long i = 0; i <= last; ++i) points.push_back(from + (float(i) * step) * direction);
    return points;
}
