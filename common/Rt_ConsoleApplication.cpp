/*
 * Runs a program, passes its captured output to callbacks as text and returns its exit code.
 * Execute starts the process and waits in short steps; between them it handles window messages,
 * reads output and checks the timeout. ReadOutput cuts the bytes into pieces, which DeliverText
 * decodes and hands on. The lock guards the running and aborted flags and the process handle,
 * through which Abort and Terminate can reach the process; the line state is used without it, by
 * the thread in Execute.
 */
#include "common/Rt_ConsoleApplication.h"

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include "common/RT_OSError.h"
#include "base/RT_Text.h"
#include "platform/CodePages.h"
#include "platform/gui/Forms.h"

namespace {

constexpr std::size_t kLineLimit = 512;  // a line is delivered once it has grown past this
constexpr std::size_t kReadChunk = 513;
constexpr int kWaitStepMs = 100;

// The steady clock keeps timeouts right when the system time is changed.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Without the characters up to code 32 at both ends.
std::string TrimControls(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  return s.substr(b, e - b);
}

// The program path, quoted when it holds a blank; a quote is added only at an end that lacks one.
std::string QuotedProgram(const std::string& path) {
  // The command line is split again in Execute; without quotes a blank would end the program path
  // early.
  if (path.find(' ') == std::string::npos) return path;
  std::string q = path;
  if (q.front() != '"') q.insert(q.begin(), '"');
  if (q.size() < 2 || q.back() != '"') q += '"';
  return q;
}

// The entries of an environment block: each ends in a zero character, an empty one ends the block.
std::vector<std::string> ParseEnvironmentBlock(const std::string& block) {
  std::vector<std::string> entries;
  std::size_t pos = 0;
  while (pos < block.size()) {
    std::size_t end = block.find('\0', pos);
    // A last entry without its zero character is still taken. "A=1", zero, "B=2", zero, zero gives
    // two entries.
    if (end == std::string::npos) end = block.size();
    std::string entry = block.substr(pos, end - pos);
    if (entry.empty()) break;
    // An entry that begins with "=" is refused as well, since its name would be empty.
    if (entry.find('=') == std::string::npos || entry.front() == '=')
      throw Exception("The environment block holds an entry without a name and \"=\": \"" + entry + "\"");
    entries.push_back(std::move(entry));
    pos = end + 1;
  }
  return entries;
}

std::string DecodeOutput(const std::string& bytes, TEncodingType encoding) {
  // Valid UTF-8 is kept whatever encoding was asked for; the encoding decides only how other bytes
  // are read.
  if (IsValidUtf8(bytes)) return bytes;
  if (encoding == TEncodingType::UTF8) return Utf32ToUtf8(Utf8ToUtf32(bytes));  // ill-formed parts become U+FFFD
  return AnsiToUtf8(bytes);
}

}  // namespace

// One flag sets both redirecting and waiting, so output is captured only in a run that waits for
// its end.
TConsoleAppWrapper::TConsoleAppWrapper(std::string AApplicationName, bool AUseProcessMsgs, TProcessJob* AJobHandle,
                                       bool ARedirectHideWait, TConsoleTextEvent AOnNewLine,
                                       TConsoleTextEvent AOnUpdateLine, std::string AWorkDir, std::string AEnvStr,
                                       std::string AParameters)
    : FApplicationName(std::move(AApplicationName)),
      FParameters(std::move(AParameters)),
      FEnvStr(std::move(AEnvStr)),
      FWorkDir(std::move(AWorkDir)),
      FOnNewLine(std::move(AOnNewLine)),
      FOnUpdateLine(std::move(AOnUpdateLine)),
      FRedirect(ARedirectHideWait),
      FHide(ARedirectHideWait),
      FWaitUntilFinish(ARedirectHideWait),
      FJobHandle(AJobHandle),
      FUseProcessMsgs(AUseProcessMsgs) {}

TConsoleAppWrapper::~TConsoleAppWrapper() { Abort(); }

bool TConsoleAppWrapper::Executing() const {
  std::lock_guard lock(FLock);
  return FExecuting;
}

// The answer false tells the wait in Execute that the application is about to quit.
bool TConsoleAppWrapper::ProcessMessages() {
  gui::TApplication* application = gui::Application;
  if (!FUseProcessMsgs || !application || !application->Initialized()) {
    std::this_thread::yield();
    return true;
  }
  gui::TMsg msg;
  // The quit message is only looked at, not removed, so the loops outside still receive it.
  if (application->ModalLoopsEnding() ||
      gui::PeekMessage(msg, nullptr, gui::WM_QUIT, gui::WM_QUIT, gui::PM_NOREMOVE | gui::PM_NOYIELD))
    return false;
  // Remembered beforehand to tell a quit met during this call from an earlier one; only the former
  // is posted again.
  const bool terminated = application->Terminated();
  application->ProcessMessages();
  if (!terminated && application->Terminated()) {
    // The quit met here is posted again for the loops around the wait.
    gui::PostQuitMessage(application->ExitCode);
    return false;
  }
  return !application->ModalLoopsEnding();
}

void TConsoleAppWrapper::DeliverText() {
  // With this option the timeout measures silence rather than the whole run.
  if (FResetTimeoutOnOutput) FElapsedStartMs = NowMs();
  std::string text = DecodeOutput(FLine, FEncoding);
  FLine.clear();
  // Such a text waits for its successor: "File: a" followed by " bad " is delivered as "File: a:
  // bad". The early return leaves FLineFeed as it was, so the joined text can still open a new
  // line.
  if (EndsWith(text, "file Not found") || StartsWith(text, "File:")) {
    FHeldText = std::move(text);
    return;
  }
  if (!FHeldText.empty()) {
    text = FHeldText + ": " + TrimControls(text);
    FHeldText.clear();
  }
  // A line feed makes the next text a new line; without one it updates the current line. So "10%",
  // CR, "20%", CR at the start gives two updates, and after a further LF the next text is a new
  // line.
  if (FLineFeed) {
    FLineFeed = false;
    if (FOnNewLine) FOnNewLine(text);
  } else if (FOnUpdateLine) {
    FOnUpdateLine(text);
  }
  ProcessMessages();
}

void TConsoleAppWrapper::ReadOutput() {
  char buffer[kReadChunk];
  for (;;) {
    long n = FProcessHandle->ReadAvailable(buffer, sizeof buffer);
    if (n <= 0) return;
    for (long i = 0; i < n; ++i) {
      char c = buffer[i];
      // A line feed is only noted here; a carriage return or the length limit delivers the text.
      if (c == '\n') {
        FLineFeed = true;
      } else if (c == '\r') {
        DeliverText();
      } else {
        FLine += c;
        if (FLine.size() > kLineLimit) DeliverText();
      }
    }
  }
}

uint32_t TConsoleAppWrapper::Execute(uint32_t ATimeoutSeconds, bool AResetTimeoutOnOutput,
                                     TEncodingType AEncodingType, int AStdOutputHandle, uint32_t ACreationFlags) {
  (void)ACreationFlags;  // console creation flags have no counterpart for a spawned process
  {
    std::lock_guard lock(FLock);
    // A call during a run returns 0 and starts nothing.
    if (FExecuting) return 0;
    FExecuting = true;
    FAborted = false;
  }
  // The destructor resets the run state on every way out, exceptions included; otherwise later
  // calls would find FExecuting still set.
  struct TRunEnd {
    TConsoleAppWrapper& w;
    ~TRunEnd() {
      std::lock_guard lock(w.FLock);
      w.FExecuting = false;
      w.FProcessHandle.reset();
      w.FProcessID = 0;
    }
  } runEnd{*this};

  std::vector<std::string> args = SplitWindowsCommandLine(QuotedProgram(FApplicationName) + " " + FParameters);
  if (args.empty() || args[0].empty()) throw EOSError(ENOENT, "No console program was given to run");
  TChildProcessOptions options;
  options.Program = args[0];
  options.Arguments = args;
  if (!FEnvStr.empty()) {
    options.UseEnvironment = true;
    options.Environment = ParseEnvironmentBlock(FEnvStr);
  }
  options.WorkingFolder = FWorkDir;
  options.CaptureOutput = FRedirect;
  // 0 means that no handle was given and is passed on as -1.
  options.StdOutputFd = AStdOutputHandle != 0 ? AStdOutputHandle : -1;
  options.Job = FJobHandle;

  auto process = std::make_shared<TChildProcess>();
  std::string error;
  if (!process->Start(options, error)) throw EOSError(process->StartErrorCode(), error);
  {
    // From here on Abort and Terminate can act; without a stored handle they return at once.
    std::lock_guard lock(FLock);
    FProcessHandle = process;
    FProcessID = process->Pid();
  }
  FLine.clear();
  FLineFeed = false;
  FHeldText.clear();
  FResetTimeoutOnOutput = AResetTimeoutOnOutput;
  FEncoding = AEncodingType;

  if (!FWaitUntilFinish) {
    process->CloseOutput();
    process->Detach();  // reaped in the background once it ends
    return 0;
  }

  // Widened before multiplying: 0xFFFFFFFF seconds are 4,294,967,295,000 ms, far beyond 32 bits.
  const int64_t timeoutMs = static_cast<int64_t>(ATimeoutSeconds) * 1000;
  FElapsedStartMs = NowMs();
  bool timedOut = false;
  bool quitRequested = false;
  for (;;) {
    if (process->Wait(kWaitStepMs, FRedirect) == TChildProcess::TWaitResult::Ended) break;
    if (!ProcessMessages() && !quitRequested) {
      // A quit request ends the wait first: the program is ended, the quit goes on after it.
      quitRequested = true;
      // Called once; the loop then goes on until the process has really ended.
      Abort();
    }
    if (FRedirect) ReadOutput();
    if (NowMs() - FElapsedStartMs > timeoutMs) {
      timedOut = true;
      break;
    }
  }
  // Fetches what was written between the last read and the end of the process.
  if (FRedirect) ReadOutput();
  // Remains the result after a timeout; an aborted run returns STATUS_CONTROL_C_EXIT instead of
  // the program's own code.
  uint32_t exitCode = STILL_ACTIVE;
  if (!timedOut) {
    std::lock_guard lock(FLock);
    exitCode = FAborted ? STATUS_CONTROL_C_EXIT : process->ExitCode();
  }
  // Delivers a last line that had no carriage return. It also runs when FLine is empty, so
  // handlers can receive an empty text, and a held text still waiting is then released.
  DeliverText();
  if (timedOut) {
    process->Kill();
    process->Wait(-1);
  }
  return exitCode;
}

// Does not wait for the process to end; the loop in Execute notices that. Without a running
// process it does nothing, which lets the destructor call it at any time.
void TConsoleAppWrapper::Abort() {
  std::lock_guard lock(FLock);
  if (!FExecuting || !FProcessHandle) return;
  FAborted = true;
  if (FJobHandle) FJobHandle->Terminate();
  FProcessHandle->Kill();
}

void TConsoleAppWrapper::Terminate(uint32_t AWaitMs) {
  std::shared_ptr<TChildProcess> process;
  {
    std::lock_guard lock(FLock);
    if (!FExecuting || !FProcessHandle) return;
    // The copy keeps the process object alive after Execute drops its own, and the wait below runs
    // without the lock, which Abort and the end of Execute need.
    process = FProcessHandle;
  }
  process->RequestEnd();
  const int64_t deadline = NowMs() + AWaitMs;
  while (!process->HasEnded()) {
    // With AWaitMs 0 a process that has not ended yet is aborted at once.
    if (NowMs() >= deadline) {
      Abort();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

uint32_t RunConsoleApplication(const std::string& AApplicationName, const std::string& AParameters,
                               const std::string& AEnvStr, const std::string& AWorkDir, bool ARedirect,
                               TConsoleTextEvent AOnNewLine, TConsoleTextEvent AOnUpdateLine) {
  TConsoleAppWrapper wrapper(AApplicationName, false, nullptr, ARedirect, std::move(AOnNewLine),
                             std::move(AOnUpdateLine), AWorkDir, AEnvStr, AParameters);
  // The largest timeout, about 136 years, amounts to none.
  return wrapper.Execute(0xFFFFFFFFu, false, TEncodingType::OSDefault, 0, 0);
}
