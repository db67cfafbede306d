#include "bars/RibbonManager.h"

#include "base/RT_Exceptions.h"

namespace {

TRibbonCurrentContextHook gCurrentContextHook = nullptr;

// The ribbon manager while no main ribbon can exist: nothing is ever initialised.
class TRibbonManager final : public IRibbonManagerClient {
 public:
  void InitializeMainRibbon(TMainRibbon*) override {
    throw Exception("Main ribbons cannot be initialized: this build has no ribbon layer");
  }
  void ReleaseMainRibbon(TMainRibbon*) override { throw Exception("Main ribbon was not initialized"); }
  void FinalizeAll() override { ++FFinalizeCount; }
  void SetContext(TMainRibbon*, const std::string&) override {}

  int FinalizeCount() const { return FFinalizeCount; }

 private:
  int FFinalizeCount = 0;
};

TRibbonManager& RibbonManager() {
  static TRibbonManager manager;
  return manager;
}

}  // namespace

void SetRibbonCurrentContextHook(TRibbonCurrentContextHook hook) { gCurrentContextHook = hook; }
TRibbonCurrentContextHook GetRibbonCurrentContextHook() { return gCurrentContextHook; }

IServerDocumentView* RibbonCurrentContext(TDocumentForm* form) {
  return gCurrentContextHook ? gCurrentContextHook(form) : nullptr;
}

IRibbonManagerClient* GetRibbonManagerClient() { return &RibbonManager(); }
int RibbonFinalizeCount() { return RibbonManager().FinalizeCount(); }
