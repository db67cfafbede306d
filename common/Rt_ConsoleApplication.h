// Running an external console program (an archiver, a command interpreter, an access tool) with its
// standard output and error captured, handed to the caller line by line while it runs, with a
// time-out and an early end.
//
// Output is cut into texts at each CR and whenever 513 bytes have gathered; an LF only marks that the
// next text is a new line (OnNewLine) rather than an update of the current one (OnUpdateLine). A text
// beginning with "File:" or ending with "file Not found" is held back and put in front of the next
// text, joined by ": ".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/ChildProcess.h"

// How the program's output bytes are read: OSDefault takes UTF-8 when the bytes are valid UTF-8,
// else Windows-1252.
enum class TEncodingType { OSDefault, UTF8 };

using TConsoleTextEvent = std::function<void(const std::string& text)>;

class TConsoleAppWrapper {
 public:
  // AApplicationName: the program (a path, or a bare name looked for along the PATH of AEnvStr when it
  // has one, else along the caller's). AJobHandle: the job to run it in, or null. ARedirectHideWait:
  // capture the output and wait for the end (hiding has no meaning here). AEnvStr: an environment
  // block ("NAME=value" entries, each ending in a zero character, the block in a second one) that
  // becomes the program's whole environment, or empty for the caller's. AParameters: the argument
  // text, split by the Windows rules.
  TConsoleAppWrapper(std::string AApplicationName, bool AUseProcessMsgs, TProcessJob* AJobHandle,
                     bool ARedirectHideWait, TConsoleTextEvent AOnNewLine, TConsoleTextEvent AOnUpdateLine,
                     std::string AWorkDir, std::string AEnvStr, std::string AParameters);
  TConsoleAppWrapper(const TConsoleAppWrapper&) = delete;
  TConsoleAppWrapper& operator=(const TConsoleAppWrapper&) = delete;
  // Aborts a program still running.
  ~TConsoleAppWrapper();

  // Runs the program and answers its exit code; STILL_ACTIVE when ATimeoutSeconds passed without
  // output that reset it (the program is then ended), STATUS_CONTROL_C_EXIT when it was aborted or
  // when a quit request ended the wait (ProcessMessages).
  // Without waiting the result is 0 right after the start. Does nothing and answers 0 while a run is
  // under way. AStdOutputHandle: a descriptor for standard output, 0 for the pipe. ACreationFlags
  // are not used here. Raises EOSError when the program cannot be started.
  uint32_t Execute(uint32_t ATimeoutSeconds, bool AResetTimeoutOnOutput, TEncodingType AEncodingType,
                   int AStdOutputHandle, uint32_t ACreationFlags);
  // Ends the running program (its whole job, when one was given) at once. Safe from a callback or
  // another thread.
  void Abort();
  // Asks the running program to end, waits up to AWaitMs milliseconds, then aborts it.
  void Terminate(uint32_t AWaitMs);

  bool Executing() const;

 private:
  void ReadOutput();
  void DeliverText();
  // With the process-messages flag, one pass over the windowing layer's queue, so that the windows
  // repaint and answer while the program runs; false when a quit request came (a WM_QUIT, which
  // stays posted, or the end of the modal loops). Without the flag it only yields.
  bool ProcessMessages();

  std::string FApplicationName;
  std::string FParameters;
  std::string FEnvStr;
  std::string FWorkDir;
  TConsoleTextEvent FOnNewLine;
  TConsoleTextEvent FOnUpdateLine;
  bool FRedirect;
  bool FHide;
  bool FWaitUntilFinish;
  TProcessJob* FJobHandle;
  bool FUseProcessMsgs;
  bool FExecuting = false;
  std::shared_ptr<TChildProcess> FProcessHandle;
  int FProcessID = 0;

  mutable std::mutex FLock;
  bool FAborted = false;
  // Output state of one run.
  std::string FLine;
  bool FLineFeed = false;
  std::string FHeldText;
  bool FResetTimeoutOnOutput = false;
  TEncodingType FEncoding = TEncodingType::OSDefault;
  int64_t FElapsedStartMs = 0;
};

// Runs the program to its end (no time limit, Windows-1252 or UTF-8 output, the pipe for standard
// output) and answers its exit code.
uint32_t RunConsoleApplication(const std::string& AApplicationName, const std::string& AParameters,
                               const std::string& AEnvStr, const std::string& AWorkDir, bool ARedirect,
                               TConsoleTextEvent AOnNewLine, TConsoleTextEvent AOnUpdateLine);
