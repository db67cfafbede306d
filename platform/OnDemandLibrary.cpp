/*
 * Resolves functions of a shared library by name, loading the library at the first lookup.
 */
#include "platform/OnDemandLibrary.h"

#include "platform/DynamicLibrary.h"

TOnDemandLibrary::TOnDemandLibrary(const char* fileName)
    : FFileName(fileName), FLibrary(std::make_unique<TDynamicLibrary>()) {}

TOnDemandLibrary::~TOnDemandLibrary() = default;

void* TOnDemandLibrary::Function(const char* name) {
  std::call_once(FLoadOnce, [this] {
    // A Load that returns false is not tried again: call_once counts it as done, and later calls
    // throw with the stored text.
    if (!FLibrary->Load(FFileName)) FLoadError = FLibrary->LastError();
  });
  if (!FLibrary->Loaded())
    throw EOnDemandLibraryError("The library " + std::string(FFileName) + " cannot be loaded (needed for " + name +
                                "): " + FLoadError);
  void* function = FLibrary->Symbol(name);
  if (!function)
    throw EOnDemandLibraryError("The library " + std::string(FFileName) + " has no function " + name);
  return function;
}
