// Two small services the application object owns and hands to servers: the labs switches for
// features still in development, and the layout save and load manager. For now both exist and do
// nothing else: the labs manager holds no feature yet, the layout manager offers no operation yet
// (there are no workspace layouts to restore or save).
#pragma once

#include "common/RT_AbstractObject.h"
#include "common/RT_ClientServerInterface.h"

// Owned by the application object (its counting is its owner's), handed out as IInterface.
class TLabsManager : public TDispatchObjectNoRef {
  ZEB_CLASS_DESCRIPTOR(TLabsManager, TDispatchObjectNoRef)

 public:
  TLabsManager() = default;
};

class TManageLayout_SaveLoad : public TReferencedObject, public ISaveLoadLayout {
  ZEB_CLASS(TManageLayout_SaveLoad, TReferencedObject, ISaveLoadLayout)

 public:
  TManageLayout_SaveLoad() = default;
};

// A new layout save and load manager, one counted reference for the caller.
ComPtr<ISaveLoadLayout> CreateLayoutSaveLoadManager();
