// Threads that carry a readable name: TNamedThread names its thread after its class, and the two
// snapshot routines name threads that system code starts on the caller's behalf.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Threads.h"

// A thread named after its class name (the kernel keeps 15 bytes, seen in
// /proc/self/task/<id>/comm and by debuggers). Made with NewThread like every thread.
class TNamedThread : public TThread {
 public:
  explicit TNamedThread(bool createSuspended) : TThread(createSuspended) {}
  // Names the thread (by its identifier); a name the system refuses is ignored.
  void Rename(const std::string& newName);

 protected:
  // The naming step, run once the most derived constructor has finished: Rename with the class name.
  virtual void NameThread();
  void AfterConstruction() override;
};

using TThreadIdList = std::vector<uint32_t>;

// Nil while no debugger is attached; else the identifiers of the process's threads now.
std::unique_ptr<TThreadIdList> SnapshotProcessThreads();
// Nothing for nil; else gives the name to every thread of the process not in the earlier list.
void NameNewThreads(const std::string& name, const TThreadIdList* earlier);
