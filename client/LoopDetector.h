// The watcher of the forced crash report: a work thread (common/ThreadManager.h) that waits for
// the global hotkey Ctrl+Alt+Insert and then, on its own thread (the main thread may hang), asks
// through the dialog program (platform/DialogProgram.h) and sends a report of all threads' call
// stacks with the bug-report upload (client/BugReportUpload.h).
//
// For test harnesses, the named event "KorvanDesignerTestTimeoutEvent" (platform/NamedEvent.h):
// when it exists at the watcher's start, setting it sends the report at once with no question.
// Without an X display no hotkey can be registered and the watcher runs only for that event;
// when another client holds the hotkey the watcher ends. It waits on the hotkey's connection, the
// event and a wake-up pipe at once, so TThreadManager::Shutdown ends it promptly.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "common/ThreadManager.h"

inline constexpr const char* kTestTimeoutEventName = "KorvanDesignerTestTimeoutEvent";

class TLoopDetector : public TWorkThread {
  ZEB_CLASS_DESCRIPTOR(TLoopDetector, TWorkThread)

 public:
  TLoopDetector();
  ~TLoopDetector() override;

  // What the watcher does, replaceable for tests: the questions (true for Yes) and the progress
  // dialog. By default the dialog program beside the program.
  struct TDialogs {
    std::function<bool(const std::string& caption, const std::string& text)> Ask;
    std::function<void()> OpenProgress;
    std::function<void(int kind, int64_t value)> Progress;
    std::function<void()> CloseProgress;
    std::function<void(int exitCode)> Terminate;
  };
  static TDialogs& Dialogs();

  // The forced report after the hotkey: ask, send, ask whether to end the program.
  static void ForcedReport();
  // Makes the report of all threads and sends it; true when it was sent.
  static bool MakeAndSendReport();

 protected:
  void Execute() override;
  void WakeUp() override;

 private:
  struct TWaitState;
  std::unique_ptr<TWaitState> FWait;
};

// Makes the watcher (once per process), as the program's module start-up does.
void StartLoopDetector();
