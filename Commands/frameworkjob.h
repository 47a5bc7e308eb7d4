// Framework builds of the design steps: the chosen builder started on the global
// thread pool with a filled task record, and the record taken back in the
// command's completion slot on the GUI thread. The tests put a canned builder in
// place of the real one.
#pragma once

#include <QFutureWatcher>
#include <QString>
#include <functional>

#include "workerrecords.h"

class QObject;

namespace frameworkjob {

using Builder = WorkerMakeFramework* (*)(WorkerMakeFramework*);
using BuilderOverride = std::function<WorkerMakeFramework*(WorkerMakeFramework*)>;

// While set, every build runs this in place of the builder the step chose, and
// reads which builder that was through lastBuilder(). An empty function
// restores the real builders.
void setBuilderOverride(BuilderOverride replacement);
Builder lastBuilder();

// Starts builder(record) on the global pool. The watcher has no parent; its
// finished() reaches the receiver's slot on the GUI thread, where take()
// returns the record.
QFutureWatcher<WorkerMakeFramework*>* start(Builder builder, WorkerMakeFramework* record);

// In a completion slot: the sending watcher's record (null when the sender is
// no framework watcher). The watcher is disconnected and deleted later.
WorkerMakeFramework* take(QObject* sender);

// The record's problems as the user reads them (translated), one per line.
QString problemsText(const WorkerMakeFramework& record);

}  // namespace frameworkjob
