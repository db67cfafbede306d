#include "platform/FrameworkTexts.h"

#include <mutex>

namespace {

std::mutex& TextLock() {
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
