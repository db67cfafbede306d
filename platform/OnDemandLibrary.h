// System libraries that the runtime loads the first time one of their functions is called: the HTTP,
// ZIP, ODBC, encryption and sound libraries (and the dozens of libraries they need themselves) cost
// a program start nothing unless the start uses them. Their functions keep their own names: the
// runtime defines each function it calls as a forwarder to the library's own, so the code that
// calls them is written against the library's header as usual.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "base/RT_Exceptions.h"

class TDynamicLibrary;

// A library or one of its functions that could not be had; the message names both.
class EOnDemandLibraryError : public Exception {
 public:
  using Exception::Exception;
};

class TOnDemandLibrary {
 public:
  // `fileName` is the library's file name as the system's loader finds it (its soname).
  explicit TOnDemandLibrary(const char* fileName);
  ~TOnDemandLibrary();  // leaves the library loaded: code may still run in it
  TOnDemandLibrary(const TOnDemandLibrary&) = delete;
  TOnDemandLibrary& operator=(const TOnDemandLibrary&) = delete;

  // The address of the library's function `name`; the first call loads the library (once, from
  // any thread). Throws EOnDemandLibraryError when the library cannot be loaded or lacks the name.
  void* Function(const char* name);
  const char* FileName() const { return FFileName; }

 private:
  const char* FFileName;
  std::once_flag FLoadOnce;
  std::unique_ptr<TDynamicLibrary> FLibrary;
  std::string FLoadError;
};

// Defines `accessor()`, this file's one TOnDemandLibrary for the library file `fileName`. It is never
// destroyed: destructors that run as the program ends may still call the library.
#define ZEB_ON_DEMAND_LIBRARY(accessor, fileName)                                   \
  namespace {                                                                       \
  TOnDemandLibrary& accessor() {                                                    \
    static TOnDemandLibrary& library = *new TOnDemandLibrary(fileName);             \
    return library;                                                                 \
  }                                                                                 \
  }

// Marks a forwarder: it stands for the runtime's own calls only and is not exported, so the library
// and other modules keep reaching the library's own function.
#define ZEB_FORWARDER __attribute__((visibility("hidden")))

// The library's function of the same name as a pointer of that function's own type, looked up at
// its first use and kept.
#define ZEB_ON_DEMAND(library, name)                                                                \
  ([]() -> decltype(&name) {                                                                        \
    static const auto function = reinterpret_cast<decltype(&name)>((library).Function(#name));      \
    return function;                                                                                \
  }())
