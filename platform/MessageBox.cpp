/*
 * Takes each box through one decision: end the process in test mode, hand the request to the
 * installed back end, or print it to standard error with a fixed answer. The back end and the
 * predicate share one mutex; they are copied under it and called after it is released, so either
 * may call back into this layer. The two window flags are atomics, read without the mutex.
 */
#include "platform/MessageBox.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include <unistd.h>

namespace {

std::mutex& LayerLock() {
  static std::mutex m;
  return m;
}
TMessageBoxBackEnd& BackEnd() {
  static TMessageBoxBackEnd f;
  return f;
}
TTestModePredicate& Predicate() {
  static TTestModePredicate f;
  return f;
}

std::atomic<bool> gScreenless{false};
std::atomic<bool> gWatched{false};

// Without a display: the box is written to standard error and answered without a question.
int StandardErrorBox(const TMessageBoxRequest& r) {
  // Questions get the declining answer, so both ShowConfirm functions answer false when nobody can
  // be asked.
  int result = mrOk;
  switch (r.Buttons) {
    case TMsgDlgButtons::OKCancel: result = mrCancel; break;
    case TMsgDlgButtons::YesNo: result = mrNo; break;
    case TMsgDlgButtons::OK: break;
  }
  return AnswerUnseenBox(r.Caption.empty() ? StandardMessageBoxCaption(r.Type) : r.Caption, r.Message, result);
}

int Show(const TMessageBoxRequest& r, const std::string& testLine) {
  CheckModalTestMode(testLine);
  TMessageBoxBackEnd backEnd;
  {
    std::lock_guard lock(LayerLock());
    backEnd = BackEnd();
  }
  // LayerLock must be free by now: AreWindowsUnseen can take it again through IsModalTestMode, and
  // std::mutex is not recursive.
  return backEnd && !AreWindowsUnseen() ? backEnd(r) : StandardErrorBox(r);
}

}  // namespace

void SetMessageBoxBackEnd(TMessageBoxBackEnd backEnd) {
  std::lock_guard lock(LayerLock());
  BackEnd() = std::move(backEnd);
}

void SetScreenless(bool screenless) { gScreenless = screenless; }
void SetWindowsWatched(bool watched) { gWatched = watched; }
bool AreWindowsUnseen() { return gScreenless && !gWatched && !IsModalTestMode(); }

int AnswerUnseenBox(const std::string& caption, const std::string& text, int result) {
  const std::string line = caption + ": " + text + "\n";
  // Earlier output goes out first, which keeps the order right when both streams end in the same
  // place.
  std::fflush(stdout);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  return result;
}

void SetTestModePredicate(TTestModePredicate predicate) {
  std::lock_guard lock(LayerLock());
  Predicate() = std::move(predicate);
}

bool IsModalTestMode() {
  TTestModePredicate predicate;
  {
    std::lock_guard lock(LayerLock());
    predicate = Predicate();
  }
  return predicate && predicate();
}

std::string StandardMessageBoxCaption(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::Warning: return "Warning";
    case TMsgDlgType::Error: return "Error";
    case TMsgDlgType::Information: return "Information";
    case TMsgDlgType::Confirmation: return "Confirm";
  }
  return {};
}

int ShowMessageDialog(const TMessageBoxRequest& request) {
  return Show(request, "ShowDialogWithCaption with" + request.Caption + " " + request.Message);
}

bool ShowConfirmNoYes(const std::string& message) {
  TMessageBoxRequest r{{}, message, TMsgDlgType::Confirmation, TMsgDlgButtons::YesNo, false};
  // Anything but mrYes counts as No. Unseen, the message "Delete?" prints "Confirm: Delete?", Show
  // gives mrNo (7) and the answer is false.
  return Show(r, "Running modal ConfirmNoYes " + message) == mrYes;
}

bool ShowConfirmOKCancel(const std::string& message) {
  TMessageBoxRequest r{{}, message, TMsgDlgType::Confirmation, TMsgDlgButtons::OKCancel, false};
  return Show(r, "Running modal ConfirmOKCancel " + message) == mrOk;
}

void CheckModalTestMode(const std::string& line) {
  if (IsModalTestMode()) EndModalTestRun(line);
}

void EndModalTestRun(const std::string& line) {
  std::string text = line + "\n";
  std::fwrite(text.data(), 1, text.size(), stdout);
  // _exit flushes no streams and runs no exit handlers, so a line still buffered would be lost.
  std::fflush(stdout);  // the process ends even when the flush fails
  ::_exit(1);
}
