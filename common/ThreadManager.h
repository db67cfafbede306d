// The manager of the work threads. For now no work threads are registered with it: Shutdown only
// closes it, so that no work thread can be registered afterwards.
#pragma once

class TThreadManager {
 public:
  // The process-wide manager.
  static TThreadManager& Instance();
  // No new work threads from now on; each registered one would be terminated and waited for (none
  // are registered yet). Safe to call again.
  void Shutdown();
  bool IsShutDown() const { return FShutDown; }
  // The number of registered work threads (0).
  int ThreadCount() const { return 0; }

 private:
  TThreadManager() = default;
  bool FShutDown = false;
};
