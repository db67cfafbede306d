/*
 * Hands out the texts of the class library's dialogs, one of which can be replaced at run time
 * under a mutex. The button captions are fixed except Cancel, which is looked up at each request
 * and so follows a redirection.
 */
#include "platform/FrameworkTexts.h"

#include <mutex>

namespace {

std::mutex& TextLock() {
  // Built at first use, so static constructors elsewhere may already ask for texts.
  static std::mutex m;
  return m;
}
std::string& CancelButton() {
  static std::string text = "Cancel";
  return text;
}

}  // namespace

std::string GetFrameworkText(TFrameworkText id) {
  std::lock_guard lock(TextLock());
  switch (id) {
    // The copy is made while the lock is held, so a redirection on another thread cannot change
    // the string midway.
    case TFrameworkText::CancelButton: return CancelButton();
  }
  return {};
}

void RedirectFrameworkText(TFrameworkText id, std::string text) {
  std::lock_guard lock(TextLock());
  switch (id) {
    case TFrameworkText::CancelButton: CancelButton() = std::move(text); break;
  }
}

std::string GetStandardButtonCaption(TStandardButtonCaption which) {
  switch (which) {
    case TStandardButtonCaption::OK: return "OK";
    // Takes the lock itself; the mutex is not recursive, so no caller may already hold it.
    case TStandardButtonCaption::Cancel: return GetFrameworkText(TFrameworkText::CancelButton);
    case TStandardButtonCaption::Help: return "&Help";
    case TStandardButtonCaption::Yes: return "&Yes";
    case TStandardButtonCaption::No: return "&No";
    case TStandardButtonCaption::Close: return "&Close";
    case TStandardButtonCaption::Abort: return "&Abort";
    case TStandardButtonCaption::Retry: return "&Retry";
    case TStandardButtonCaption::Ignore: return "&Ignore";
    case TStandardButtonCaption::All: return "&All";
  }
  return {};
}
