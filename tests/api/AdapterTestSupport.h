// Host-side objects for the tests of the late-bound adapters, and the one-time set-up of the
// adapters for the test process.
#pragma once

#include <typeinfo>

#include "api/DispAdaptersManager.h"
#include "api/ZebDispAdapters.h"
#include "common/RT_AbstractObject.h"
#include "common/RT_ClientServerInterface.h"
#include "tests/support/HostOwned.h"

// The process's one registration of the adapters (later calls do nothing).
inline void EnsureLateBoundAdapters() { RegisterLateBoundAdapters(); }

// An early-bound interface of the host's.
struct ITestPlain : IInterface {
  static constexpr GUID IID = MakeGUID("{6ED082B7-91FA-43C5-A074-B2C1D3F5A096}");
  virtual HRESULT Touch() = 0;

 protected:
  ~ITestPlain() = default;
};

// A host object with IDispatch of its own.
class TTestDispatchObject : public TDispatchObject, public ITestPlain {
  ZEB_CLASS(TTestDispatchObject, TDispatchObject, ITestPlain)

 public:
  HRESULT Touch() override { return S_OK; }
};

// A counted host object without IDispatch.
class TTestPlainObject : public TReferencedObject, public ITestPlain {
  ZEB_CLASS(TTestPlainObject, TReferencedObject, ITestPlain)

 public:
  HRESULT Touch() override { return S_OK; }
};

// A host-owned object: AddRef and Release answer 1.
class TTestUncountedObject : public ITestPlain {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, ITestPlain::IID});
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT Touch() override { return S_OK; }
};

// A script engine's wrapper around an object (not counted: the test keeps it).
class TTestEngineWrapper : public IDCompWrapper {
 public:
  explicit TTestEngineWrapper(IInterface* inner) : FInner(inner) {}
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, IDCompWrapper::IID});
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT Slot3() override { return S_OK; }
  HRESULT Slot4() override { return S_OK; }
  HRESULT GetWrappedObject(IInterface** object) override {
    *object = FInner;
    if (FInner) FInner->AddRef();
    return S_OK;
  }

 private:
  IInterface* FInner;
};

// The class name of an object of the host's class hierarchy ("" for anything else).
inline const char* ClassNameOf(IInterface* object) {
  if (auto* described = dynamic_cast<TReferencedObject*>(object)) return described->ClassDescriptor().ClassName;
  return "";
}
