// The one layer every modal message box and confirmation goes through.
//
// Test mode: when the test-mode predicate answers true (it is asked at every box, never cached), a box
// writes its line to standard output, flushes it and ends the process with exit code 1, so that an
// automated run never waits on a dialog. Otherwise the box goes to the display back end that the
// windowing layer installs; without one, or when no one can see its windows (AreWindowsUnseen),
// caption and text go to standard error and the box answers OK, or No / Cancel when it asks a
// question.
#pragma once

#include <functional>
#include <string>

enum class TMsgDlgType { Warning, Error, Information, Confirmation };
enum class TMsgDlgButtons { OK, OKCancel, YesNo };

// Modal results.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;

struct TMessageBoxRequest {
  // Empty: the standard caption of the type (StandardMessageBoxCaption).
  std::string Caption;
  std::string Message;
  TMsgDlgType Type = TMsgDlgType::Information;
  TMsgDlgButtons Buttons = TMsgDlgButtons::OK;
  bool StayOnTop = false;
};

// Shows the box and answers its modal result.
using TMessageBoxBackEnd = std::function<int(const TMessageBoxRequest&)>;
using TTestModePredicate = std::function<bool()>;

// An empty function restores the standard-error fallback.
void SetMessageBoxBackEnd(TMessageBoxBackEnd backEnd);

// Windows nobody can see: the windowing layer says so when it starts on a platform without a screen
// (the offscreen platform, chosen by itself or asked for). Outside the test mode every box and modal
// dialog then stays off the screen: its caption and text go to standard error and it answers as its
// default or cancel button would (AnswerUnseenBox). Tests that drive the windows of such a platform
// themselves say that they watch them, and the windows show as usual.
void SetScreenless(bool screenless);
void SetWindowsWatched(bool watched);
// Screenless, not watched and not in the test mode (whose own rule comes first).
bool AreWindowsUnseen();
// Writes "caption: text" and a line end to standard error and answers the result.
int AnswerUnseenBox(const std::string& caption, const std::string& text, int result);
// An empty function means never in test mode (the start-up state).
void SetTestModePredicate(TTestModePredicate predicate);
bool IsModalTestMode();

// "Warning", "Error", "Information", "Confirm".
std::string StandardMessageBoxCaption(TMsgDlgType type);

// A box with the given caption. Test-mode line: "ShowDialogWithCaption with" + caption + " " + message.
int ShowMessageDialog(const TMessageBoxRequest& request);
// A Yes/No question with the standard caption; true for Yes.
// Test-mode line: "Running modal ConfirmNoYes " + message.
bool ShowConfirmNoYes(const std::string& message);
// An OK/Cancel question with the standard caption; true for OK.
// Test-mode line: "Running modal ConfirmOKCancel " + message.
bool ShowConfirmOKCancel(const std::string& message);

// For other modal dialogs: in test mode writes the line and ends the process with exit code 1;
// otherwise returns.
void CheckModalTestMode(const std::string& line);
// Writes the line to standard output, flushes it and ends the process at once with exit code 1.
[[noreturn]] void EndModalTestRun(const std::string& line);
