#include "vfs/VFSFailures.h"

bool TVFSFailures::Fail(const std::string& text) {
  KeepFailure(text);
  return false;
}

std::string TVFSFailures::FailureText(const char* action, const std::string& item, const std::string& cause) const {
  return std::string("Cannot ") + action + " '" + item + "'" + FailurePlace() + ": " + cause;
}

void TVFSFailures::KeepFailure(const std::string& text) {
  std::lock_guard<std::mutex> lock(FFailureLock);
  FLastFailure = text;
}

std::string TVFSFailures::KeptFailure() const {
  std::lock_guard<std::mutex> lock(FFailureLock);
  return FLastFailure;
}

// Keeping the text is best effort (it needs memory): the operation's answer still says it failed.
void TVFSFailures::KeepRaisedFailure(const char* action, const std::string& item) noexcept {
  std::string source, cause;
  TakeThreadErrorInfo(source, cause);  // hands the texts over without copying them
  SafeCall([&] { Fail(action, item, cause); });
}
