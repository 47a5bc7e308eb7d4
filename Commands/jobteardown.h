// The end of a pool job a command (or the main window) holds: taken in its
// completion slot, or torn down when the holder is destroyed. The owner started the job with a task record (see
// frameworkconstructors/workerrecords.h) and would have taken the record back in
// its completion slot; at teardown no slot may run any more, so the job is
// awaited here and its record dropped.
#pragma once

#include <QFutureWatcher>
#include <QObject>

// Disconnects the watcher from receiver (null: from every receiver), so no
// completion slot runs; waits for the job; hands the job's record to
// freeRecord, when the job returned one; deletes the watcher. A null watcher is
// left alone. The caller owns the watcher and, through freeRecord, decides what
// of the record is freed: the record itself and the results it owns, never the
// scene objects, meshes and curves its input pointers borrow.
template <typename Record, typename FreeRecord>
void dropJob(QFutureWatcher<Record*>* watcher, const QObject* receiver, FreeRecord&& freeRecord)
{
    if (!watcher) return;
    watcher->disconnect(receiver);
    watcher->waitForFinished();
    if (Record* record = watcher->result()) freeRecord(record);
    delete watcher;
}

// The same for a record that owns no results: the record alone is deleted.
template <typename Record>
void dropJob(QFutureWatcher<Record*>* watcher, const QObject* receiver)
{
    dropJob(watcher, receiver, [](Record* record) { delete record; });
}

// In the completion slot of a job held in `held` (not null): takes it out
// (`held` is left null), disconnects its watcher from receiver (null: from
// every receiver), schedules the watcher's deletion and returns the job's
// record, which the caller now owns (null when the job returned none).
template <typename Record>
Record* takeJob(QFutureWatcher<Record*>*& held, const QObject* receiver)
{
    QFutureWatcher<Record*>* watcher = held;
    held = nullptr;
    watcher->disconnect(receiver);
    Record* record = watcher->result();
    watcher->deleteLater();
    return record;
}
