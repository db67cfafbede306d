/*
 * Runs a work thread that sleeps until the hotkey, the test event or the wake-up pipe becomes
 * readable. The hotkey leads through questions to a report, while the test event goes straight to
 * making and sending it. Both paths meet in MakeAndSendReport, which captures the stacks, writes
 * them to a file, uploads that and deletes it. All contact with the user goes through a
 * replaceable set of callbacks, whose defaults share one progress program behind a lock.
 */
#include "client/LoopDetector.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <mutex>

#include "client/BugReportUpload.h"
#include "common/Rt_RuntimeUtils.h"
#include "platform/CrashCapture.h"
#include "platform/DialogProgram.h"
#include "platform/FdWait.h"
#include "platform/NamedEvent.h"
#include "platform/gui/GlobalHotkey.h"
#include "platform/DebugOutput.h"

namespace {

constexpr uint32_t kInsertKey = 0x2D;

// The progress form of the dialog program, kept while a report is sent.
struct TProgramProgress {
  std::mutex Lock;
  // Null while no progress window is up; the progress and close callbacks then do nothing.
  std::unique_ptr<TDialogProgram> Program;
};

TProgramProgress& ProgramProgress() {
  static TProgramProgress progress;
  return progress;
}

TLoopDetector::TDialogs DefaultDialogs() {
  TLoopDetector::TDialogs d;
  d.Ask = [](const std::string& caption, const std::string& text) { return AskInDialogProgram(caption, text); };
  d.OpenProgress = [] {
    TProgramProgress& p = ProgramProgress();
    std::lock_guard<std::mutex> guard(p.Lock);
    p.Program = std::make_unique<TDialogProgram>();
    std::string error;
    if (!p.Program->Start({"progress", "Sending report...", "Please wait while Korvan Designer sends the report..."}, error)) {
      // The report is sent without the progress window.
      OutputDebugString("The progress window of the report cannot be shown: " + error);
      // Dropping the program that did not start makes the later callbacks return early instead of
      // writing to it.
      p.Program.reset();
    }
  };
  d.Progress = [](int kind, int64_t value) {
    TProgramProgress& p = ProgramProgress();
    std::lock_guard<std::mutex> guard(p.Lock);
    if (!p.Program) return;
    // Kind 0 sets the range and starts again at zero, kind 1 sets the position, and any other kind
    // puts the position back to zero. For example, (0, 200) writes "range 200" and "position 0",
    // and (1, 50) writes "position 50".
    if (kind == 0) {
      p.Program->WriteLine("range " + std::to_string(value));
      p.Program->WriteLine("position 0");
    } else {
      p.Program->WriteLine("position " + std::to_string(kind == 1 ? value : 0));
    }
  };
  d.CloseProgress = [] {
    TProgramProgress& p = ProgramProgress();
    std::lock_guard<std::mutex> guard(p.Lock);
    if (!p.Program) return;
    p.Program->WriteLine("end");
    p.Program->Finish();
    p.Program.reset();
  };
  d.Terminate = [](int exitCode) { TerminateCurrentProcess(exitCode); };
  return d;
}

std::once_flag gLoopDetectorOnce;

}  // namespace

struct TLoopDetector::TWaitState {
  // Its read end is one of the handles Execute waits on, so a wake from another thread ends the
  // wait.
  TWakeUpPipe WakeUp;
};

TLoopDetector::TLoopDetector() : FWait(std::make_unique<TWaitState>()) {}
// Defined here because the header only declares TWaitState, and the unique_ptr needs the complete
// type to delete it.
TLoopDetector::~TLoopDetector() = default;

TLoopDetector::TDialogs& TLoopDetector::Dialogs() {
  static TDialogs dialogs = DefaultDialogs();
  return dialogs;
}

void TLoopDetector::WakeUp() { FWait->WakeUp.Wake(); }

bool TLoopDetector::MakeAndSendReport() {
  // Captured before the progress window opens, so the stacks show the threads as they were when
  // the report was asked for.
  const std::string report = CaptureAllThreadStacks();
  const std::string file = BugReportFolder() + NewBugReportIdentifier() + "_Contents.txt";
  WriteReportContents(file, "User Forced Crash Report", "User Forced Crash Report", report, "", "");
  TDialogs& d = Dialogs();
  if (d.OpenProgress) d.OpenProgress();
  bool sent = false;
  try {
    // Without an Ask callback every question of the upload counts as answered No. The progress
    // callback may be missing as well.
    sent = SendBugReportFile(
        file, [&](const std::string& question) { return d.Ask && d.Ask("Confirm", question); },
        [&](int kind, int64_t value) {
          if (d.Progress) d.Progress(kind, value);
        },
        nullptr);
  } catch (...) {
    // An exception counts as not sent, so the progress window is still closed and the file still
    // removed below.
    sent = false;
  }
  if (d.CloseProgress) d.CloseProgress();
  std::error_code ec;
  // The file goes whether or not it was sent; the error code overload keeps a failed removal from
  // throwing.
  std::filesystem::remove(file, ec);
  return sent;
}

void TLoopDetector::ForcedReport() {
  TDialogs& d = Dialogs();
  // A missing Ask counts as No, so nothing is captured or sent without consent on this path.
  if (!d.Ask || !d.Ask("Forced Crash Report", "Forced crash report initiated,\r\nContinue sending report to Korvan?")) return;
  MakeAndSendReport();
  // Asked whether or not the report was sent, since the result of sending is not looked at here.
  if (d.Ask("Forced Crash Report", "Would you like to terminate " + GetProductName() + "?")) {
    std::cout.flush();
    if (d.Terminate) d.Terminate(0);
  }
}

void TLoopDetector::Execute() {
  gui::TGlobalHotkey hotkey;
  std::string error;
  const gui::THotkeyRegistration registration =
      hotkey.Register(gui::kHotkeyModControl | gui::kHotkeyModAlt, kInsertKey, error);
  // Another program holds the hotkey: nothing to watch.
  if (registration == gui::THotkeyRegistration::HeldByOther || registration == gui::THotkeyRegistration::Failed) return;
  TNamedEvent event;
  const bool testEvent = event.Open(kTestTimeoutEventName, error);
  // Without a display only the test event can start a report.
  if (registration != gui::THotkeyRegistration::Registered && !testEvent) return;
  while (!Terminated()) {
    // The results come in the order of the handles: 0 the hotkey, 1 the test event, 2 the wake-up
    // pipe. The -1 keeps the event's place when there is none, so the indexes below stay valid.
    const std::vector<bool> ready =
        WaitForReadable({hotkey.WaitHandle(), testEvent ? event.WaitHandle() : -1, FWait->WakeUp.ReadHandle()}, -1);
    // Checked again after the wait, so that a wake-up for shutdown does not start a report first.
    if (Terminated()) break;
    // Emptied, or the pipe would stay readable and the next wait would return at once.
    if (ready[2]) FWait->WakeUp.Drain();
    // Exceptions stop here and at the hotkey below, so a failed report leaves the watcher running
    // for the next request.
    if (ready[1] && event.Consume()) {
      try {
        MakeAndSendReport();
      } catch (...) {
      }
    }
    if (ready[0] && hotkey.TakePresses()) {
      try {
        ForcedReport();
      } catch (...) {
      }
    }
  }
}

void StartLoopDetector() {
  // The once flag lets repeated calls, even from several threads, create a single watcher.
  std::call_once(gLoopDetectorOnce, [] { TWorkThread::Create<TLoopDetector>(); });
}
