// A failure reported by the operating system: the system's error number with a message that names
// what could not be done.
#pragma once

#include <string>

#include "base/RT_Exceptions.h"

class EOSError : public Exception {
 public:
  EOSError(int errorCode, std::string message);

  int ErrorCode() const noexcept { return FErrorCode; }

 private:
  int FErrorCode;
};
