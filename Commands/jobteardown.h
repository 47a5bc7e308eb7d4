// Teardown of a pool job a command (or the main window) still holds when it is
// destroyed. The owner started the job with a task record (see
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
