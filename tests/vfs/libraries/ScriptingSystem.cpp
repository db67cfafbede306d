// A stand-in scripting system module: its export hands out a counted interface object.
#include <atomic>

#include "platform/ComBase.h"

namespace {
// Gives each caller of the exported function an object of its own. The count starts at zero and
// `GetScriptingSystem` takes the first reference for the caller, so the object lives until the
// last `Release` deletes it.
class TScriptingSystem final : public IInterface {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    if (!obj) return E_POINTER;
    if (iid == IInterface::IID) {
      *obj = static_cast<IInterface*>(this);
      AddRef();
      return S_OK;
    }
    *obj = nullptr;
    return E_NOINTERFACE;
  }
  int32_t AddRef() override { return ++FCount; }
  int32_t Release() override {
    int32_t count = --FCount;
    if (count == 0) delete this;
    return count;
  }

 private:
  // Private, so that outside code can end the object only through `Release`.
  ~TScriptingSystem() = default;
  std::atomic<int32_t> FCount{0};
};
}  // namespace

extern "C" __attribute__((visibility("default"))) void GetScriptingSystem(IInterface** result) {
  if (!result) return;
  *result = new TScriptingSystem;
  (*result)->AddRef();
}
