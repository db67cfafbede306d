// One late-bound call through a dispatch adapter against the same call on a native module:
// GetDocumentCount through TServerModule_Adapter over an in-process plug-in object, and on a native
// IServerModule.
#include <benchmark/benchmark.h>

#include "api/ZebDispAdapters.h"
#include "tests/support/NullServerModule.h"

namespace {

class TCountingModule : public TNullServerModule {
 public:
  HRESULT GetDocumentCount(int32_t& count) override {
    count = 3;
    return S_OK;
  }
};

// A plug-in's module object that answers DispID 122 (host-owned: it lives on the stack).
class TPluginModule : public IDispatch {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    *obj = nullptr;
    if (iid != IInterface::IID && iid != IDispatch::IID) return E_NOINTERFACE;
    *obj = static_cast<IDispatch*>(this);
    return S_OK;
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT GetTypeInfoCount(uint32_t*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(uint32_t, LCID, void**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(const GUID&, const char* const*, uint32_t, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(DISPID dispId, const GUID&, LCID, uint16_t, DISPPARAMS*, Variant* result, EXCEPINFO*,
                 uint32_t*) override {
    if (dispId != 122) return DISP_E_MEMBERNOTFOUND;
    if (result) *result = Variant(int32_t(3));
    return S_OK;
  }
};

void BM_GetDocumentCount_ThroughAdapter(benchmark::State& state) {
  TPluginModule plugin;
  ComPtr<IInterface> adapter = AdapterClassOf<TServerModule_Adapter>.Create(&plugin);
  ComPtr<IServerModule> module = adapter.As<IServerModule>();
  int32_t count = 0;
  for (auto _ : state) {
    if (Failed(module->GetDocumentCount(count))) state.SkipWithError("the call failed");
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(BM_GetDocumentCount_ThroughAdapter);

void BM_GetDocumentCount_Native(benchmark::State& state) {
  TCountingModule native;
  IServerModule* module = &native;
  int32_t count = 0;
  for (auto _ : state) {
    module->GetDocumentCount(count);
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(BM_GetDocumentCount_Native);

}  // namespace

BENCHMARK_MAIN();
