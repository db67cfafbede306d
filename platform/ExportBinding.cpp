#include "platform/ExportBinding.h"

#include <dlfcn.h>

void* FindProgramExport(const std::string& name) {
  if (name.empty()) return nullptr;
  // The program's own handle searches the program and the libraries of its global scope, in load order.
  static void* const program = ::dlopen(nullptr, RTLD_NOW);
  if (!program) return nullptr;
  return ::dlsym(program, name.c_str());
}

void* FindModuleExport(HMODULE module, const std::string& name) {
  if (module == 0 || name.empty()) return nullptr;
  return ::dlsym(reinterpret_cast<void*>(module), name.c_str());
}
