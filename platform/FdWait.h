// Waiting on several descriptors at once (the hotkey's connection, a named event, a wake-up
// pipe), for threads that wait without a message loop.
#pragma once

#include <vector>

// A pipe that wakes a waiting thread: any thread calls Wake, the waiter polls ReadHandle.
class TWakeUpPipe {
 public:
  TWakeUpPipe();
  ~TWakeUpPipe();
  TWakeUpPipe(const TWakeUpPipe&) = delete;
  TWakeUpPipe& operator=(const TWakeUpPipe&) = delete;
  int ReadHandle() const { return FRead; }
  void Wake();
  // Takes the wake-ups that arrived.
  void Drain();

 private:
  int FRead = -1;
  int FWrite = -1;
};

// Waits until one of the descriptors (negative ones are skipped) can be read, up to timeoutMs
// (negative: without limit). The answer says for each whether it is readable; all false after a
// time-out.
std::vector<bool> WaitForReadable(const std::vector<int>& handles, int timeoutMs);
