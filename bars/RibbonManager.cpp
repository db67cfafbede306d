/*
 * Keeps one process-wide ribbon manager behind two faces: plug-ins get a counted interface whose
 * methods answer statuses, while the host gets a plain pointer whose methods can throw.
 * Registrations gather in two lists of counted references until FinalizeAll empties them; nothing
 * here calls the registered objects. Apart from the manager, a single function pointer answers a
 * document window's current context.
 */
#include "bars/RibbonManager.h"

#include <algorithm>
#include <vector>

#include "base/RT_Exceptions.h"
#include "common/RT_AbstractObject.h"
#include "platform/SafeCall.h"

namespace {

TRibbonCurrentContextHook gCurrentContextHook = nullptr;

// The ribbon manager while no main ribbon can exist: nothing is ever initialised, so registered
// servers and receivers are only kept.
class TRibbonManager final : public TReferencedObject, public IRibbonManager, public IRibbonManagerClient {
  // IRibbonManagerClient is not named here: it has no identifier, and the host gets it as a plain
  // pointer from GetRibbonManagerClient.
  ZEB_CLASS(TRibbonManager, TReferencedObject, IRibbonManager)

 public:
  // ---- IRibbonManager ----
  HRESULT RegisterServerRibbonManager(IServerRibbonManager* manager) override {
    return SafeCall([&] {
      if (!manager) throw Exception("No server ribbon factory was given");
      // Identity is the interface pointer: registering the same pointer a second time fails, and
      // the list still holds it once.
      const bool known = std::any_of(FServerRibbonManagers.begin(), FServerRibbonManagers.end(),
                                     [&](const ComPtr<IServerRibbonManager>& m) { return m.Get() == manager; });
      if (known) throw Exception("Server ribbon factory already registered");
      // Built into every initialised main ribbon; there are none in this build.
      FServerRibbonManagers.emplace_back(manager);
    });
  }
  HRESULT AddContextEventsHandler(IRibbonContextEvents* receiver) override {
    return SafeCall([&] {
      if (!receiver) throw Exception("No ribbon context receiver was given");
      // Receivers, unlike server managers, are not checked for duplicates, so one added twice is
      // held twice.
      FRibbonContextEvents.emplace_back(receiver);
    });
  }
  HRESULT GetActiveTabCaption(std::string& caption) override {
    return SafeCallText(caption, [] { return std::string(); });
  }
  HRESULT SetActiveTab(const std::string&) override { return S_OK; }

  // ---- IRibbonManagerClient ----
  void InitializeMainRibbon(TMainRibbon*) override {
    throw Exception("Main ribbons cannot be initialized: this build has no ribbon layer");
  }
  void ReleaseMainRibbon(TMainRibbon*) override { throw Exception("Main ribbon was not initialized"); }
  void FinalizeAll() override {
    // Counts calls, not work done: two calls from the start give 2 even if both lists were empty.
    ++FFinalizeCount;
    FServerRibbonManagers.clear();
    FRibbonContextEvents.clear();
  }
  void SetContext(TMainRibbon*, const std::string&) override {}

  int FinalizeCount() const { return FFinalizeCount; }

 private:
  std::vector<ComPtr<IServerRibbonManager>> FServerRibbonManagers;
  std::vector<ComPtr<IRibbonContextEvents>> FRibbonContextEvents;
  int FFinalizeCount = 0;
};

// The singleton keeps one reference of its own for the life of the process.
TRibbonManager& RibbonManager() {
  static const ComPtr<TRibbonManager> manager(NewInstance<TRibbonManager>());
  return *manager;
}

}  // namespace

void SetRibbonCurrentContextHook(TRibbonCurrentContextHook hook) { gCurrentContextHook = hook; }
TRibbonCurrentContextHook GetRibbonCurrentContextHook() { return gCurrentContextHook; }

IServerDocumentView* RibbonCurrentContext(TDocumentForm* form) {
  return gCurrentContextHook ? gCurrentContextHook(form) : nullptr;
}

IRibbonManagerClient* GetRibbonManagerClient() { return &RibbonManager(); }
// The caller's release is not the last one, since the static in RibbonManager() holds its own
// reference.
ComPtr<IRibbonManager> GetRibbonManager() { return ComPtr<IRibbonManager>(&RibbonManager()); }
int RibbonFinalizeCount() { return RibbonManager().FinalizeCount(); }
