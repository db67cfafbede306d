#include "api/Api.h"

#include "preferences/OptionsManager.h"

extern "C" void ClientAPI_GetOptionsManager(IOptionsManager** manager) {
  if (!manager) return;
  ComPtr<IOptionsManager> created(NewInstance<TOptionsManager>());
  created.CopyTo(manager);
}
