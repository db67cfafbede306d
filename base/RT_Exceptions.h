#pragma once
// The exception classes of the runtime. Every failure inside the host is one of these (or derives
// from `Exception`); the message is UTF-8 text meant for the user.

#include <exception>
#include <string>
#include <utility>
#include <vector>

class Exception : public std::exception {
 public:
  explicit Exception(std::string message);
  ~Exception() override;

  const std::string& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FMessage.c_str(); }

  // The class names the exception was raised as, "Exception" first and then each name a derived
  // class added: code that must recognise a class it cannot name (one of a library above it)
  // compares these, without regard to case.
  const std::vector<std::string>& ClassNames() const noexcept { return FClassNames; }

 protected:
  // For a derived class's constructor: adds its own name to the chain.
  void AddClassName(std::string name) { FClassNames.push_back(std::move(name)); }

 private:
  std::string FMessage;
  std::vector<std::string> FClassNames{"Exception"};
};

// A text could not be read as the value asked for ("'abc' is not a valid integer value").
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// An index or an operation outside what a list holds.
class EListError : public Exception {
 public:
  using Exception::Exception;
};

class EInvalidPointer : public Exception {
 public:
  EInvalidPointer();
  using Exception::Exception;
};

// An object was used after it had been destroyed.
class EInvalidAccessToObject : public Exception {
 public:
  EInvalidAccessToObject();
  using Exception::Exception;
};

// A thread was used against its rules (a main-thread operation called from another thread).
class EThread : public Exception {
 public:
  using Exception::Exception;
};

// A silent abort: unwinds to the nearest handler, which shows nothing.
class EAbort : public Exception {
 public:
  EAbort();
  using Exception::Exception;
};
