// The main-thread call queue: work on other threads hands calls (IThreadSynchronize items) to the
// main thread and waits for them. A call made on the main thread runs at once; from another thread
// it is queued, the message loop is woken with a null message to the application window, and the
// caller waits on the item's signal event until the item has run on an idle pass (or in an explicit
// drain) or has been removed. The queue's lock is recursive and held while queued calls run, so a
// queued call must not wait for a thread that is itself queueing a call.
#pragma once

#include "common/RT_ClientServerInterface.h"

// Nothing for nil. For an item of the main thread (its GetSourceThreadID names it), or one handed
// over on the main thread, RunSynchronized runs at once and a failing status raises EOleError. Otherwise the item is queued and the calling
// thread waits without time limit; an item whose signal handle names no event raises EThread
// "Synchronize item without a signal event" and is not queued.
void SynchronizeWithMainThread(IThreadSynchronize* item);
// Runs every queued item, oldest first, under the queue's lock: RunSynchronized (an exception or
// failing status is swallowed), AfterRunSynchronized, then the item's signal event is set. True
// when items were run. Off the main thread it raises EThread "CheckSynchronize called from thread
// $%x, which is NOT the main thread" (the calling thread's number in hexadecimal).
bool RunPendingSynchronizations();
// Withdraws the item (nothing when it is not queued) and sets its signal event, so that its waiting
// thread goes on without the item having run.
void RemovePendingSynchronization(IThreadSynchronize* item);
// Whether items may be waiting (the pending flag); any thread, for the message loop's question
// whether idle work is pending.
bool HasPendingSynchronizations();

// Makes this queue the thread class's way to the main thread (TThread::Synchronize): a call from
// another thread is queued as an item and the thread waits until it has run; an exception of the
// call comes back to that thread.
void InstallThreadSynchronization();
