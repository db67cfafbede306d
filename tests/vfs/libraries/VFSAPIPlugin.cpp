// A plug-in library as servers are built: its own copy of the runtime, hidden symbols, and the
// VFSAPI_ functions bound by name from the program that loads it, as the runtime binds them at
// start-up. The tests call the exports through the entries it bound.
#include <string>

#include "common/RT_ApiImports.h"
#include "platform/ComBase.h"

// Binds the VFS names and answers how many resolved; the names that did not go into `unbound`,
// separated by ",", as far as the capacity allows.
extern "C" ZEB_EXPORT int32_t PluginBindVFSAPI(char* unbound, int32_t capacity) {
  BindVFSAPI();
  int32_t bound = 0;
  std::string missing;
  for (int i = 0; i < VFSAPINameCount(); ++i) {
    const std::string_view name = VFSAPIName(i);
    if (VFSAPIEntry(name)) {
      ++bound;
    } else {
      if (!missing.empty()) missing += ",";
      missing += name;
    }
  }
  if (unbound && capacity > 0) {
    const std::string text = missing.substr(0, static_cast<size_t>(capacity - 1));
    text.copy(unbound, text.size());
    unbound[text.size()] = '\0';
  }
  return bound;
}

// The entry the plug-in bound for the name; nil when unbound.
extern "C" ZEB_EXPORT void* PluginVFSAPIEntry(const char* name) { return name ? VFSAPIEntry(name) : nullptr; }
