// Functions exported by the running program, found by name: how the runtime reaches the host's own
// exports (the client functions) from wherever it is linked. The program must export its symbols
// dynamically (its target has ENABLE_EXPORTS); libraries loaded privately are not searched.
#pragma once

#include <string>

#include "platform/Handles.h"

// The address of the program's export of that name (the program first, then the libraries it was
// linked with), or null when there is none.
void* FindProgramExport(const std::string& name);

// The export as a function pointer of type Fn, or null.
template <class Fn>
Fn BindProgramExport(const std::string& name) {
  return reinterpret_cast<Fn>(FindProgramExport(name));
}

// The address of a loaded library's export of that name (the library and the libraries it needs),
// or null when the handle is 0 or the library has none. The handle is the loader's, as
// IServerModule::GetHandle answers it.
void* FindModuleExport(HMODULE module, const std::string& name);

template <class Fn>
Fn BindModuleExport(HMODULE module, const std::string& name) {
  return reinterpret_cast<Fn>(FindModuleExport(module, name));
}
