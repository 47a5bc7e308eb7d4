/*
 * Runs a framework build on the global thread pool and hands its record back through a future
 * watcher. start() notes the requested builder, then launches either that builder or the override;
 * take() later recovers the record from the watcher that signalled. The override and the noted
 * builder are function-local statics shared by every build.
 */
#include "frameworkjob.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace frameworkjob {

namespace {

BuilderOverride& replacement()
{
    static BuilderOverride f;
    return f;
}

Builder& chosen()
{
    static Builder b = nullptr;
    return b;
}

}  // namespace

void setBuilderOverride(BuilderOverride f) { replacement() = std::move(f); }

Builder lastBuilder() { return chosen(); }

QFutureWatcher<WorkerMakeFramework*>* start(Builder builder, WorkerMakeFramework* record)
{
    chosen() = builder;
    auto* watcher = new QFutureWatcher<WorkerMakeFramework*>;
    // The task keeps its own copy of the function, so a later setBuilderOverride() leaves a build
    // already started unchanged.
    if (const BuilderOverride f = replacement())
        watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [f, record] { return f(record); }));
    else
        watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), builder, record));
    return watcher;
}

WorkerMakeFramework* take(QObject* sender)
{
    auto* watcher = dynamic_cast<QFutureWatcher<WorkerMakeFramework*>*>(sender);
    if (!watcher) return nullptr;
    watcher->disconnect();
    // result() waits for an unfinished build, so a call before finished() would block the calling
    // thread.
    WorkerMakeFramework* record = watcher->future().isValid() ? watcher->result() : nullptr;
    watcher->deleteLater();
    return record;
}

QString problemsText(const WorkerMakeFramework& record)
{
    QStringList lines;
    for (const QString& p : record.problems)
        lines << QCoreApplication::translate("FrameworkBuilders", p.toUtf8().constData());
    return lines.join(QLatin1Char('\n'));
}

}  // namespace frameworkjob
