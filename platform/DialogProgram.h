// The small dialog program beside the program ("zeb-dialog"), which shows questions and a progress
// form for threads that cannot use the main thread's windows (it may be blocked):
//   zeb-dialog question <caption> <text>    exit code 6 for Yes, 7 for No
//   zeb-dialog progress <caption> <text>    reads "range <n>", "position <n>" and "end" lines on
//                                           its standard input; ends at "end" or at its end
// TDialogProgram starts it with a pipe to its standard input; TDialogInput is the program's side.
#pragma once

#include <string>
#include <vector>

// The dialog program's file: "zeb-dialog" beside the running program.
std::string DialogProgramPath();

inline constexpr int kDialogProgramYes = 6;
inline constexpr int kDialogProgramNo = 7;

class TDialogProgram {
 public:
  TDialogProgram() = default;
  TDialogProgram(const TDialogProgram&) = delete;
  TDialogProgram& operator=(const TDialogProgram&) = delete;
  // Closes the input and waits for the end.
  ~TDialogProgram();

  // Starts the program with the arguments (after its name); false with a text.
  bool Start(const std::vector<std::string>& arguments, std::string& error);
  // Writes a line to its input; false when it no longer reads.
  bool WriteLine(const std::string& line);
  // Closes its input and waits for its end; the exit code, or 128 + the signal that ended it, or
  // -1 when it never started.
  int Finish();

 private:
  int FPid = -1;
  int FInput = -1;
  int FExitCode = -1;
};

// Asks the question in the dialog program; true for Yes. False when the program cannot start.
bool AskInDialogProgram(const std::string& caption, const std::string& text);

// The dialog program's input: lines that have arrived on standard input, without waiting.
class TDialogInput {
 public:
  TDialogInput();
  // Appends the complete lines read now; false once the input has ended.
  bool Poll(std::vector<std::string>& lines);

 private:
  std::string FPending;
  bool FEnded = false;
};
