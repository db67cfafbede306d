/*
 * Names threads by identifier, either a TNamedThread after its own class or threads that appeared
 * between two listings. For the latter, call SnapshotProcessThreads before the code that starts
 * threads and NameNewThreads after it.
 */
#include "common/RT_NamedThread.h"

#include <algorithm>
#include <typeinfo>

#include "platform/ProcessControl.h"

void TNamedThread::Rename(const std::string& newName) { NameThreadById(ThreadID(), newName); }

// typeid gives the most derived class only once construction is complete, hence the call from
// AfterConstruction and not from a constructor.
void TNamedThread::NameThread() { Rename(ClassNameOfObject(typeid(*this))); }

void TNamedThread::AfterConstruction() {
  NameThread();
  TThread::AfterConstruction();
}

std::unique_ptr<TThreadIdList> SnapshotProcessThreads() {
  if (!IsDebuggerAttached()) return nullptr;
  return std::make_unique<TThreadIdList>(ListProcessThreads());
}

void NameNewThreads(const std::string& name, const TThreadIdList* earlier) {
  // Null means no snapshot was taken. An empty list would differ: every thread would count as new.
  if (!earlier) return;
  for (uint32_t id : ListProcessThreads())
    if (std::find(earlier->begin(), earlier->end(), id) == earlier->end()) NameThreadById(id, name);
}
