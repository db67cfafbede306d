#include "client/SmallClientServices.h"

ComPtr<ISaveLoadLayout> CreateLayoutSaveLoadManager() {
  return ComPtr<ISaveLoadLayout>(NewInstance<TManageLayout_SaveLoad>());
}
