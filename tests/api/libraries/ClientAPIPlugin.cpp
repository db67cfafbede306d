// A plug-in library as servers are built: its own hidden symbols, the shared runtime, and the
// ClientAPI_ functions found by name in the program that loads it.
#include <cstdint>

#include "common/RT_ApiImports.h"
#include "platform/ComBase.h"
#include "platform/ExportBinding.h"

// Binds the runtime's client-API names and answers how many of them resolved.
extern "C" ZEB_EXPORT int32_t PluginBindClientAPI() {
  BindClientAPI();
  int32_t bound = 0;
  for (int i = 0; i < ClientAPINameCount(); ++i)
    if (ClientAPIEntry(ClientAPIName(i))) ++bound;
  return bound;
}

// The program's export of that name, found as a plug-in finds it; nil when there is none.
extern "C" ZEB_EXPORT void* PluginFindClientAPI(const char* name) { return name ? FindProgramExport(name) : nullptr; }
