// The commands of the test servers that work on windows of the shared runtime, so that a test sees
// that a server and the host live in one class library:
//   "FindControl" with "Handle=" + a window handle (decimal): the buffer becomes "Control=" + the
//     name of the control behind that window as this library's code finds it (empty for none);
//   "CreatePanel" with "Parent=" + a window handle and "Name=" + a name: a panel of that name is
//     made inside the control behind the handle (its owner too, so it goes with it); the buffer
//     becomes "Handle=" + the panel's window handle, or "Handle=0" when the handle names no control;
//   "SharedAtom": the library's module start-up of the shared control atom; the buffer becomes
//     "Atom=" + the atom it found (0 for none); "DestroyAtoms": deletes it from the library's code;
//   "StartTimer" with "Interval=" + milliseconds: starts a timer of the server that fires once and
//     then reports "Timer=" + the server name through the trace callback.
#pragma once

#include <functional>
#include <memory>
#include <string>

class TCommandLauncher;

namespace gui {
class TTimer;
}

class TTestServerWindows {
 public:
  using TTrace = std::function<void(const std::string& parameters)>;
  TTestServerWindows(std::string serverName, TTrace trace);
  ~TTestServerWindows();
  TTestServerWindows(const TTestServerWindows&) = delete;
  TTestServerWindows& operator=(const TTestServerWindows&) = delete;

  void RegisterCommands(TCommandLauncher& launcher);

 private:
  std::string FName;
  TTrace FTrace;
  std::unique_ptr<gui::TTimer> FTimer;
};
