// A named event shared between processes of one user, for a test harness to wake a waiting
// thread: a FIFO of that name in the user's runtime folder (platform/NamedObjects.h, mode 0700,
// refused when another user owns it). The harness creates and sets it; the waiter opens it only
// to wait. It resets itself: each Set wakes one wait.
#pragma once

#include <string>

class TNamedEvent {
 public:
  TNamedEvent() = default;
  TNamedEvent(const TNamedEvent&) = delete;
  TNamedEvent& operator=(const TNamedEvent&) = delete;
  // Closes; the creator also removes the FIFO.
  ~TNamedEvent();

  // Makes the event (mode 0600), replacing one of the same name; it is not set. False with a text.
  bool Create(const std::string& name, std::string& error);
  // Opens an existing event for waiting; false (with a text) when there is none, or when it is not
  // a FIFO of the calling user.
  bool Open(const std::string& name, std::string& error);
  bool IsOpen() const { return FFd >= 0; }
  // Sets the event (the creator, or anyone who opened it).
  bool Set();
  // The descriptor that becomes readable while the event is set (for poll).
  int WaitHandle() const { return FFd; }
  // Takes the set state (after poll reported it); true when it was set.
  bool Consume();
  // Waits up to timeoutMs (negative: without limit); true when it was set (and is now reset).
  bool Wait(int timeoutMs);
  void Close();

 private:
  std::string FPath;
  int FFd = -1;
  bool FCreated = false;
};
