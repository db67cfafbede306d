// How a file system of the VFS (native folders, compound files, design databases) says why an
// operation failed: the operation answers false (or -1, or not found) and keeps one sentence that
// names the item and the cause; the caller reads it through the file system's LastError() right
// after the failing call. Each file system derives from TVFSFailures once.
//
// An operation's body runs in the interface frame (Attempt, on platform/SafeCall.h): what it raises
// becomes "Cannot <action> '<item>'<place>: <the exception's text>", where the place is what the
// file system names as its storage (" in the compound file '...'"). A failure found without an
// exception is one Fail line with its own sentence.
#pragma once

#include <mutex>
#include <string>

#include "platform/SafeCall.h"

class TVFSFailures {
 public:
  // The last failure's text (empty when nothing failed yet).
  std::string LastError() const { return KeptFailure(); }

 protected:
  TVFSFailures() = default;
  virtual ~TVFSFailures() = default;

  // Keeps the text as the last failure; answers false, for "return Fail(...)".
  bool Fail(const std::string& text);
  // "Cannot <action> '<item>'<place>: <cause>".
  std::string FailureText(const char* action, const std::string& item, const std::string& cause) const;
  // Keeps the failure of an operation on the item, with the cause; answers false.
  bool Fail(const char* action, const std::string& item, const std::string& cause) {
    return Fail(FailureText(action, item, cause));
  }

  // Runs the body and answers its result; what it raises is kept as the failure of the action on
  // the item (with the exception's text as the cause) and the answer is fallback.
  template <class R, class Body>
  R Attempt(R fallback, const char* action, const std::string& item, Body&& body) noexcept {
    R result = fallback;
    if (Succeeded(SafeCall([&] { result = body(); }))) return result;
    KeepRaisedFailure(action, item);
    return fallback;
  }

  // Where the file system keeps its texts: here by default; one whose engine keeps its own last
  // error (a database connection) keeps them there.
  virtual void KeepFailure(const std::string& text);
  virtual std::string KeptFailure() const;
  // Follows the item in a text: "" or " in the ... '<file>'".
  virtual std::string FailurePlace() const { return {}; }

 private:
  void KeepRaisedFailure(const char* action, const std::string& item) noexcept;

  mutable std::mutex FFailureLock;
  std::string FLastFailure;
};
