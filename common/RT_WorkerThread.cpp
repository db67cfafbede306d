/*
 * Runs queued tasks in order on one thread and hands each result to the event. The lock guards the
 * queue, and a signal wakes Execute from its wait. Terminated is checked between drains, so a
 * drain once begun empties the queue.
 */
#include "common/RT_WorkerThread.h"

#include "common/RT_ExceptionHooks.h"
#include "platform/WaitEvents.h"

TWorkerThread::TWorkerThread(bool createSuspended, TTaskPerformEvent onTaskPerform)
    : TNamedThread(createSuspended), FSignal(CreateEvent(true, false)), FOnTaskPerform(std::move(onTaskPerform)) {}

TWorkerThread::~TWorkerThread() {
  // The owner has terminated and waited; should it not have, the loop must not outlive its queue.
  TerminateAndWait();
  FOnTaskPerform = nullptr;
  CloseHandle(FSignal);
}

void TWorkerThread::QueueTask(IWorkerTask* task) {
  std::lock_guard lock(FLock);
  FTasks.emplace_back(task);
  SetEvent(FSignal);
}

ComPtr<IWorkerTask> TWorkerThread::DequeueTask() {
  std::lock_guard lock(FLock);
  if (FTasks.empty()) return {};
  ComPtr<IWorkerTask> task = std::move(FTasks.front());
  FTasks.pop_front();
  return task;
}

int TWorkerThread::CountTasks() {
  std::lock_guard lock(FLock);
  return static_cast<int>(FTasks.size());
}

void TWorkerThread::Execute() {
  while (!Terminated()) {
    // The reset must precede the drain: a task queued later sets the signal again and the wait
    // returns at once. Reset after the drain, that signal could be lost.
    ResetEvent(FSignal);
    while (ComPtr<IWorkerTask> task = DequeueTask()) {
      bool result = false;
      try {
        result = task->Perform();
      } catch (...) {
        NotifyExceptionCaught();
        result = false;
        NotifyExceptionFinished();
      }
      if (FOnTaskPerform) {
        try {
          FOnTaskPerform(task.Get(), result);
        } catch (...) {
        }
      }
    }
    WaitForSingleObject(FSignal, 1000);
  }
}
