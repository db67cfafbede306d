// A script plug-in for the tests of the late-bound adapters: its "PluginFactory" answers a module
// object, and every object of it answers only IInterface and IDispatch and runs what a DispID
// names from a small table of its own, as a script engine's objects would. The host reaches it
// only through its adapters. Its module is named after its library file ("Script.so" runs as
// "Script").
//
// The objects and their DispIDs:
//   module: 116 idle, 117 notification, 121 command launcher, 124 handle, 125 module name,
//     126 process control, 130 a new view of the given name; 122 (document count) is deliberately
//     missing;
//   command launcher: 135 runs "Answer" (the parameters become "Server=" + name + "|Received=" + the
//     parameters; other commands fail), 136 its state (checked, caption "Answer of " + name, image
//     "answer.bmp", extra state "State=Extra"; other commands neither enabled nor visible);
//   process control: 137 to 140 (the depth, the brackets of every command);
//   view: 49 to 66, a plain form whose name is the one it was made with;
//   every object: 1023, the services it stands in for (the view also for "ServerDocumentView").
// It reports its idle calls, notifications and command brackets through the host command
// "Client:Trace" (parameters "Idle=", "Notified=", "PreProcess=" and "PostProcess=" with its name).
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "common/RT_ClientServerInterface.h"
#include "platform/Dispatch.h"
#include "platform/DynamicLibrary.h"

namespace {

void LibraryMarker() {}

std::string LibraryName() {
  return std::filesystem::path(GetModuleFilePathOf(reinterpret_cast<const void*>(&LibraryMarker))).stem().string();
}

// The arguments of one call in call order (the array holds them last first).
class TArguments {
 public:
  explicit TArguments(DISPPARAMS* params) : FParams(params) {}
  uint32_t Count() const { return FParams ? FParams->cArgs : 0; }
  Variant& operator[](uint32_t i) const {
    if (i >= Count()) throw Exception("The call has no argument " + std::to_string(i + 1));
    return FParams->rgvarg[FParams->cArgs - 1 - i];
  }
  // A by-reference argument's target.
  Variant& Ref(uint32_t i) const {
    Variant& argument = (*this)[i];
    if (!argument.IsByRef()) throw Exception("Argument " + std::to_string(i + 1) + " is not by reference");
    return argument.Deref();
  }

 private:
  DISPPARAMS* FParams;
};

// An object of the plug-in: IInterface and IDispatch, DispIDs from its table.
class TScriptPluginObject : public IDispatch {
 public:
  using TMember = std::function<Variant(const TArguments& arguments)>;

  TScriptPluginObject(std::set<std::string> services) : FServices(std::move(services)) {
    Member(1023, [this](const TArguments& a) { return Variant(FServices.count(a[0].AsString()) > 0); });
  }
  TScriptPluginObject(const TScriptPluginObject&) = delete;
  TScriptPluginObject& operator=(const TScriptPluginObject&) = delete;

  void Member(DISPID id, TMember member) { FMembers[id] = std::move(member); }

  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    if (!obj) return E_POINTER;
    *obj = nullptr;
    if (iid != IInterface::IID && iid != IDispatch::IID) return E_NOINTERFACE;
    *obj = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  int32_t AddRef() override { return ++FCount; }
  int32_t Release() override {
    const int32_t count = --FCount;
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
  HRESULT Invoke(DISPID dispId, const GUID&, LCID, uint16_t, DISPPARAMS* params, Variant* result,
                 EXCEPINFO* excepInfo, uint32_t*) override {
    auto member = FMembers.find(dispId);
    if (member == FMembers.end()) return DISP_E_MEMBERNOTFOUND;
    try {
      Variant answer = member->second(TArguments(params));
      if (result) *result = std::move(answer);
      return S_OK;
    } catch (const std::exception& e) {
      if (excepInfo) excepInfo->Description = e.what();
      return DISP_E_EXCEPTION;
    }
  }

 protected:
  virtual ~TScriptPluginObject() = default;

 private:
  std::atomic<int32_t> FCount{0};
  std::set<std::string> FServices;
  std::map<DISPID, TMember> FMembers;
};

// A new object with its first reference, as a variant.
Variant AsVariant(TScriptPluginObject* object) {
  ComPtr<IDispatch> held(object);
  return Variant(held.Get());
}

// What the plug-in knows of the host: the client it was given, for its traces.
class THost {
 public:
  explicit THost(IDispatch* client) {
    if (client) client->QueryInterface(IClient::IID, FClient.PutVoid());
  }
  void Trace(const std::string& parameters) const {
    ComPtr<IProcessLauncher> router = FClient.As<IProcessLauncher>();
    if (!router) return;
    TTextBuffer buffer(static_cast<int32_t>(parameters.size()) + 1, parameters);
    router->SendCommand("Client:Trace", buffer, nullptr);
  }

 private:
  ComPtr<IClient> FClient;
};

TScriptPluginObject* NewView(const std::string& name) {
  auto* view = new TScriptPluginObject({"ExternalForm", "ServerView", "ServerDocumentView"});
  auto state = std::make_shared<std::string>();
  auto nothing = [](const TArguments&) { return Variant(); };
  for (DISPID id : {49, 50, 51, 55, 56, 57, 58, 59, 64}) view->Member(id, nothing);
  view->Member(52, [](const TArguments& a) {
    for (uint32_t i = 0; i < 4; ++i) a.Ref(i) = Variant(int32_t(10 * (i + 1)));
    return Variant();
  });
  view->Member(53, [name](const TArguments&) { return Variant("View " + name); });
  view->Member(54, [](const TArguments&) { return Variant(int32_t(0)); });
  view->Member(60, [](const TArguments&) { return Variant(false); });
  view->Member(61, [name](const TArguments&) { return Variant(name); });
  view->Member(62, [state](const TArguments&) { return Variant(*state); });
  view->Member(63, [state](const TArguments& a) {
    *state = a[0].AsString();
    return Variant();
  });
  view->Member(65, [state](const TArguments& a) { return Variant(a[0].AsBool() ? "Favourite=" + *state : *state); });
  view->Member(66, [state](const TArguments& a) {
    *state = a[0].AsString();
    return Variant();
  });
  return view;
}

TScriptPluginObject* NewLauncher(const std::string& name) {
  auto* launcher = new TScriptPluginObject({"CommandLauncher"});
  launcher->Member(135, [name](const TArguments& a) {
    if (a[0].AsString() != "Answer") throw Exception("The script knows no command " + a[0].AsString());
    Variant& parameters = a.Ref(1);
    parameters = Variant("Server=" + name + "|Received=" + parameters.AsString());
    return Variant();
  });
  launcher->Member(136, [name](const TArguments& a) {
    const bool known = a[0].AsString() == "Answer";
    a.Ref(3) = Variant(known);
    a.Ref(5) = Variant(known);
    if (known) {
      a.Ref(1) = Variant("State=Extra");
      a.Ref(4) = Variant(true);
      a.Ref(6) = Variant("Answer of " + name);
      a.Ref(7) = Variant("answer.bmp");
    }
    return Variant();
  });
  return launcher;
}

TScriptPluginObject* NewProcessControl(std::shared_ptr<THost> host, const std::string& name) {
  auto* control = new TScriptPluginObject({"ProcessControl"});
  auto depth = std::make_shared<int32_t>(0);
  control->Member(137, [depth](const TArguments&) { return Variant(*depth); });
  control->Member(138, [host, name](const TArguments&) {
    host->Trace("PostProcess=" + name);
    return Variant();
  });
  control->Member(139, [host, name](const TArguments&) {
    host->Trace("PreProcess=" + name);
    return Variant();
  });
  control->Member(140, [depth](const TArguments& a) {
    *depth = a[0].AsInt();
    return Variant();
  });
  return control;
}

TScriptPluginObject* NewModule(IDispatch* client) {
  auto host = std::make_shared<THost>(client);
  const std::string name = LibraryName();
  auto* module = new TScriptPluginObject({"ServerModule"});
  ComPtr<IDispatch> launcher(NewLauncher(name));
  ComPtr<IDispatch> control(NewProcessControl(host, name));
  module->Member(116, [host, name](const TArguments&) {
    host->Trace("Idle=" + name);
    return Variant();
  });
  module->Member(117, [host, name](const TArguments&) {
    host->Trace("Notified=" + name);
    return Variant();
  });
  module->Member(121, [launcher](const TArguments&) { return Variant(launcher.Get()); });
  module->Member(124, [](const TArguments&) {
    return Variant(static_cast<int64_t>(GetModuleHandleOf(reinterpret_cast<const void*>(&LibraryMarker))));
  });
  module->Member(125, [name](const TArguments&) { return Variant(name); });
  module->Member(126, [control](const TArguments&) { return Variant(control.Get()); });
  module->Member(130, [](const TArguments& a) { return AsVariant(NewView(a[0].AsString())); });
  return module;
}

}  // namespace

// The plug-in's module object, one reference for the caller.
extern "C" ZEB_EXPORT IDispatch* PluginFactory(IDispatch* client) {
  ComPtr<IDispatch> module(NewModule(client));
  return module.Detach();
}
