// A worker thread that runs queued tasks one after another and reports each result.
//
// Tasks are IWorkerTask objects queued from any thread (first in, first out). The thread takes them
// in order; a task whose Perform raises counts as failed. After each task the task-performed event
// runs, on the worker thread, with the task and its result; its handler passes results on to the
// main thread itself. When the queue is empty the thread waits for new work at most 1000 ms at a
// time, so a queued task starts at once and Terminate is noticed within that time. The owner
// terminates the thread and waits for it before deleting it.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

#include "common/RT_AbstractObject.h"
#include "common/RT_NamedThread.h"
#include "platform/Handles.h"

// One unit of work for a worker thread. Perform answers true on success; the worker loop treats an
// exception as false.
struct IWorkerTask : IInterface {
  static constexpr GUID IID = MakeGUID("{D814371A-C6AA-4B31-AE16-C6DD4F0CEBF1}");
  virtual bool Perform() = 0;

 protected:
  ~IWorkerTask() = default;
};

// The counted base of tasks; Perform answers false until a subclass does the work.
class TWorkerTask : public TReferencedObject, public IWorkerTask {
  ZEB_CLASS(TWorkerTask, TReferencedObject, IWorkerTask)

 public:
  bool Perform() override { return false; }
  // The object behind the interface.
  TWorkerTask* I_ObjectAddress() { return this; }
};

using TTaskPerformEvent = std::function<void(IWorkerTask* task, bool result)>;

class TWorkerThread : public TNamedThread {
 public:
  // Made with NewThread: lock, empty queue, signal not set; keeps the event.
  TWorkerThread(bool createSuspended, TTaskPerformEvent onTaskPerform);
  ~TWorkerThread() override;

  // Appends the task and wakes the thread (any thread, also a running task).
  void QueueTask(IWorkerTask* task);
  // The first queued task, removed from the queue; nil when none waits.
  ComPtr<IWorkerTask> DequeueTask();
  int CountTasks();

 protected:
  void Execute() override;

 private:
  std::mutex FLock;
  std::deque<ComPtr<IWorkerTask>> FTasks;
  HANDLE FSignal;  // manual reset
  TTaskPerformEvent FOnTaskPerform;
};
