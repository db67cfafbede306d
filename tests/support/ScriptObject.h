// A stand-in for a script plug-in's object in tests: it answers only IInterface and IDispatch (and
// whatever further interfaces a test lends it), dispatches by DispID to handlers the test sets, and
// records every call as it arrived.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "platform/ComBase.h"
#include "platform/Dispatch.h"

// One Invoke as the object saw it. Args are in the order they arrived (the last argument first),
// by-reference ones read through their reference at the time of the call.
struct TScriptCall {
  DISPID DispId = 0;
  GUID Iid;
  LCID Locale = 0;
  uint16_t Flags = 0;
  std::vector<Variant> Args;
  std::vector<bool> ByRef;
  bool WantsResult = false;
  uint32_t NamedArgs = 0;
};

class TScriptObject : public IDispatch {
 public:
  // What a DispID runs: the call's parameters and result (nil when none is wanted).
  using THandler = std::function<HRESULT(DISPPARAMS& params, Variant* result)>;

  static ComPtr<TScriptObject> Create() { return ComPtr<TScriptObject>::Adopt(new TScriptObject()); }

  void On(DISPID id, THandler handler) { FHandlers[id] = std::move(handler); }
  // The DispID answers the value.
  void Answer(DISPID id, Variant value) {
    On(id, [value](DISPPARAMS&, Variant* result) {
      if (result) *result = value;
      return S_OK;
    });
  }
  // Every DispID without a handler succeeds and answers nothing (an empty variant).
  void AcceptAll() { FAcceptAll = true; }
  // The DispID fails with an exception record carrying the text.
  void Fail(DISPID id, std::string text) { FFailures[id] = std::move(text); }
  // QueryInterface answers the object for the GUID (not counted: the test keeps it alive).
  void Lend(const GUID& iid, IInterface* object) { FLent[iid] = object; }

  const std::vector<TScriptCall>& Calls() const { return FCalls; }
  const TScriptCall* LastCall(DISPID id) const {
    for (auto call = FCalls.rbegin(); call != FCalls.rend(); ++call)
      if (call->DispId == id) return &*call;
    return nullptr;
  }
  int CallCount(DISPID id) const {
    int count = 0;
    for (const TScriptCall& call : FCalls) count += call.DispId == id;
    return count;
  }
  int32_t RefCount() const { return FCount.load(); }
  // Set to true when the object is destroyed.
  void WatchDestruction(bool* destroyed) { FDestroyed = destroyed; }

  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    if (!obj) return E_POINTER;
    *obj = nullptr;
    if (iid == IInterface::IID || iid == IDispatch::IID) {
      *obj = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    auto lent = FLent.find(iid);
    if (lent == FLent.end()) return E_NOINTERFACE;
    lent->second->AddRef();
    *obj = lent->second;
    return S_OK;
  }
  int32_t AddRef() override { return ++FCount; }
  int32_t Release() override {
    int32_t count = --FCount;
    if (count == 0) delete this;
    return count;
  }
  HRESULT GetTypeInfoCount(uint32_t* count) override {
    if (count) *count = 0;
    return E_NOTIMPL;
  }
  HRESULT GetTypeInfo(uint32_t, LCID, void**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(const GUID&, const char* const*, uint32_t, LCID, DISPID*) override {
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT Invoke(DISPID dispId, const GUID& iid, LCID locale, uint16_t flags, DISPPARAMS* params, Variant* result,
                 EXCEPINFO* excepInfo, uint32_t*) override {
    TScriptCall call;
    call.DispId = dispId;
    call.Iid = iid;
    call.Locale = locale;
    call.Flags = flags;
    call.WantsResult = result != nullptr;
    if (params) {
      call.NamedArgs = params->cNamedArgs;
      for (uint32_t i = 0; i < params->cArgs; ++i) {
        call.Args.push_back(params->rgvarg[i].Deref());
        call.ByRef.push_back(params->rgvarg[i].IsByRef());
      }
    }
    FCalls.push_back(std::move(call));
    auto failure = FFailures.find(dispId);
    if (failure != FFailures.end()) {
      if (excepInfo) excepInfo->Description = failure->second;
      return DISP_E_EXCEPTION;
    }
    auto handler = FHandlers.find(dispId);
    if (handler == FHandlers.end()) return FAcceptAll ? S_OK : DISP_E_MEMBERNOTFOUND;
    DISPPARAMS none;
    return handler->second(params ? *params : none, result);
  }

 private:
  TScriptObject() = default;
  virtual ~TScriptObject() {
    if (FDestroyed) *FDestroyed = true;
  }

  std::atomic<int32_t> FCount{1};
  std::map<DISPID, THandler> FHandlers;
  std::map<DISPID, std::string> FFailures;
  std::map<GUID, IInterface*> FLent;
  std::vector<TScriptCall> FCalls;
  bool* FDestroyed = nullptr;
  bool FAcceptAll = false;
};
