/*
 * Binds the two exported C functions to the C++ code behind them, with their signatures checked at
 * compile time against the types that importers use.
 */
#include "api/TranslationExports.h"

#include <type_traits>

#include "api/TranslationManager.h"
#include "common/RT_ApiImports.h"
#include "common/RT_FontReplacement.h"
#include "common/Rt_Locations.h"
#include "platform/gui/Winapi.h"

static_assert(std::is_same_v<decltype(&ClientAPI_GetTranslationManager), TClientAPI_GetTranslationManager>);
static_assert(std::is_same_v<decltype(&ClientAPI_UpdateFont), TClientAPI_UpdateFont>);

extern "C" void ClientAPI_GetTranslationManager(ITranslationManager** manager) {
  if (!manager) return;
  // Built on the first call with a pointer; the static keeps its own reference, so the manager
  // outlives its callers' releases.
  static ComPtr<TTranslationManager> instance = CreateTranslationManager(GetLocalizedResourcesFolder() + "Forms.fdb");
  ITranslationManager* result = instance.Get();
  result->AddRef();
  *manager = result;
}

extern "C" int32_t ClientAPI_UpdateFont(void* logFont) {
  if (!logFont) return 0;
  return Bool32(ReplaceFont(*static_cast<gui::TLogFont*>(logFont)));
}
