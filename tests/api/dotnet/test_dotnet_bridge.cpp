// The dispatch bridge on the real runtime: managed objects of the test plug-in seen as IDispatch,
// host objects seen by managed code, and the plug-in's module loaded through LoadDotNetPlugin.
#include <gtest/gtest.h>

#include <atomic>

#include "api/DispAdapterRegistration.h"
#include "api/DotNetSupport.h"
#include "base/RT_Text.h"
#include "common/RT_ClientImplementation.h"
#include "common/RT_DotNet.h"
#include "platform/Dispatch.h"

namespace {

// File names are appended without a separator, so the macro's value has to end in one.
const std::string kBridgeFolder = ZEB_DOTNET_TEST_FOLDER;

// Creates a new managed probe on each call, so the tests share no probe state. The outcome of the
// creation is not checked here, which is why each test asserts the pointer before using it.
ComPtr<IDispatch> BridgeProbe() {
  Variant object;
  CreateDotNetPluginObject(kBridgeFolder + "CSharpPlugin.dll", "CSharpPlugin.Probe", object);
  return object.AsDispatch();
}

// Defaults to a method call. Property tests pass other flags, and a caller that wants the error
// text has to spell out the flags to reach the last parameter.
HRESULT BridgeCall(IDispatch* target, const std::string& name, std::vector<Variant> args, Variant* result,
                   uint16_t flags = DISPATCH_METHOD, std::string* error = nullptr) {
  return DispatchCallByName(target, name, flags, args, result, error);
}

// A host object with three members: "Add" answers its argument plus one, "Bump" adds one to its
// by-reference argument, "Refuse" fails with an exception record. Kept for the whole process: the
// proxies managed code holds release their references whenever the collector finalises them.
class TBridgeHostObject : public IDispatch {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    if (iid != IInterface::IID && iid != IDispatch::IID) return E_NOINTERFACE;
    // The reference is taken before the pointer is handed out, so the caller owes one Release for
    // each successful query.
    AddRef();
    *obj = static_cast<IDispatch*>(this);
    return S_OK;
  }
  int32_t AddRef() override { return ++Count; }
  // Reaching zero deletes nothing. The object just keeps the number, so a test can still read the
  // count after the proxies have let go.
  int32_t Release() override { return --Count; }
  HRESULT GetTypeInfoCount(uint32_t* count) override { return *count = 0, S_OK; }
  HRESULT GetTypeInfo(uint32_t, LCID, void**) override { return E_NOTIMPL; }
  // Looks at the first name alone and ignores its case. The id is the table index plus one, so
  // "ADD" gives 1, "Bump" 2 and "Refuse" 3, the same numbers Invoke compares against. A new member
  // needs a change in both places.
  HRESULT GetIDsOfNames(const GUID&, const char* const* names, uint32_t, LCID, DISPID* ids) override {
    const char* known[] = {"Add", "Bump", "Refuse"};
    for (DISPID i = 0; i < 3; ++i)
      if (SameText(names[0], known[i])) return *ids = i + 1, S_OK;
    *ids = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT Invoke(DISPID id, const GUID&, LCID, uint16_t, DISPPARAMS* params, Variant* result, EXCEPINFO* info,
                 uint32_t*) override {
    if (id == 1) *result = Variant(params->rgvarg[0].AsInt() + 1);
    if (id == 2) {
      // A plain value is refused, because the increment would have no caller's variable to land
      // in.
      if (!params->rgvarg[0].IsByRef()) return DISP_E_TYPEMISMATCH;
      // Writes through the reference, so the caller's own variable changes, not the argument slot.
      params->rgvarg[0].Deref() = Variant(params->rgvarg[0].AsInt() + 1);
    }
    if (id == 3) {
      // The text travels in the exception record. The return code tells the caller to look there,
      // and a later test expects managed code to see exactly these words.
      info->Description = "the host refuses";
      return DISP_E_EXCEPTION;
    }
    return S_OK;
  }
  // Starts at 1 for the reference the process itself keeps, so 1 means that no proxy holds the
  // object. It is atomic so that counting from more than one thread loses nothing.
  std::atomic<int32_t> Count{1};
};

// One instance is shared by all tests and deliberately not deleted, so a proxy finalised late,
// even after its test has ended, still has a live object to release.
TBridgeHostObject& BridgeHost() {
  static TBridgeHostObject* host = new TBridgeHostObject;
  return *host;
}

TEST(DotNetBridgeTest, NamesAreFoundWithoutCaseAndCarryTheirDispIds) {
  ComPtr<IDispatch> probe = BridgeProbe();
  ASSERT_TRUE(probe);
  for (const char* name : {"Numbered", "NUMBERED", "numbered"}) {
    DISPID id = 0;
    EXPECT_EQ(probe->GetIDsOfNames(GUID{}, &name, 1, 0, &id), S_OK) << name;
    EXPECT_EQ(id, 42) << name;
  }
  const char* plain = "describe";
  DISPID plainId = 0;
  EXPECT_EQ(probe->GetIDsOfNames(GUID{}, &plain, 1, 0, &plainId), S_OK);
  // Numbered carries the id 42, so another member has to get a different one.
  EXPECT_NE(plainId, 42);
  const char* missing = "Absent";
  DISPID missingId = 0;
  EXPECT_EQ(probe->GetIDsOfNames(GUID{}, &missing, 1, 0, &missingId), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(missingId, DISPID_UNKNOWN);
  Variant result;
  // An id that no lookup gave out is answered with an error code, even with null parameters.
  EXPECT_EQ(probe->Invoke(987654, GUID{}, 0, DISPATCH_METHOD, nullptr, &result, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
}

TEST(DotNetBridgeTest, ValuesMapBothWaysAndOverloadsGoByArgumentCount) {
  ComPtr<IDispatch> probe = BridgeProbe();
  ASSERT_TRUE(probe);
  Variant result;
  ASSERT_EQ(BridgeCall(probe.Get(), "Describe", {Variant(int32_t(7)), Variant(true), Variant("x"), Variant(2.5)}, &result),
            S_OK);
  EXPECT_EQ(result.AsString(), "7/True/x/2.5");
  // Arguments convert to the parameters' types where they can.
  ASSERT_EQ(BridgeCall(probe.Get(), "Describe", {Variant(int16_t(3)), Variant(int32_t(0)), Variant(int32_t(5)),
                                                 Variant(int32_t(1))}, &result),
            S_OK);
  // Each argument took its parameter's type: the 16-bit 3 prints as 3, the integer 0 became False,
  // 5 became the text "5" and 1 became a floating-point 1.
  EXPECT_EQ(result.AsString(), "3/False/5/1");
  ASSERT_EQ(BridgeCall(probe.Get(), "Numbered", {}, &result), S_OK);
  EXPECT_EQ(result.Type(), varInteger);
  EXPECT_EQ(result.AsInt(), 42);
  ASSERT_EQ(BridgeCall(probe.Get(), "Count", {}, &result), S_OK);
  EXPECT_EQ(result.AsInt(), 0);
  ASSERT_EQ(BridgeCall(probe.Get(), "count", {Variant(int32_t(1)), Variant(int32_t(1))}, &result), S_OK);
  EXPECT_EQ(result.AsInt(), 2);
  // Count was just called with no arguments and with two. One argument fits neither overload, so
  // the error concerns the number of arguments, not their types.
  EXPECT_EQ(BridgeCall(probe.Get(), "Count", {Variant(int32_t(1))}, &result), DISP_E_BADPARAMCOUNT);
  // Four arguments is the right number for Describe, so the failure comes from converting "seven"
  // to the integer parameter.
  EXPECT_EQ(BridgeCall(probe.Get(), "Describe", {Variant("seven"), Variant(true), Variant("x"), Variant(1.0)}, &result),
            DISP_E_TYPEMISMATCH);
  // Properties and fields.
  ASSERT_EQ(BridgeCall(probe.Get(), "Scale", {Variant(1.5)}, nullptr, DISPATCH_PROPERTYPUT), S_OK);
  ASSERT_EQ(BridgeCall(probe.Get(), "scale", {}, &result, DISPATCH_PROPERTYGET), S_OK);
  EXPECT_EQ(result.Type(), varDouble);
  EXPECT_EQ(result.AsDouble(), 1.5);
  ASSERT_EQ(BridgeCall(probe.Get(), "Text", {}, &result, DISPATCH_PROPERTYGET), S_OK);
  EXPECT_EQ(result.AsString(), "start");
}

TEST(DotNetBridgeTest, ByReferenceArgumentsComeBackAndExceptionsBecomeErrors) {
  ComPtr<IDispatch> probe = BridgeProbe();
  ASSERT_TRUE(probe);
  Variant number(int32_t(4)), text("ab");
  Variant result;
  // The by-reference variants point at the two locals, which therefore have to live through the
  // call. The managed side's changes show up in them directly: 4 becomes 8 and "ab" becomes
  // "abab".
  ASSERT_EQ(BridgeCall(probe.Get(), "Twice", {Variant::ByRef(&number), Variant::ByRef(&text)}, &result), S_OK);
  EXPECT_EQ(number.AsInt(), 8);
  EXPECT_EQ(text.AsString(), "abab");
  std::string error;
  // The managed exception's message arrives through the error argument, while the call itself
  // returns the general exception code.
  EXPECT_EQ(BridgeCall(probe.Get(), "Fail", {}, &result, DISPATCH_METHOD, &error), DISP_E_EXCEPTION);
  EXPECT_EQ(error, "the probe refuses");
}

TEST(DotNetBridgeTest, ObjectsKeepTheirIdentityAcrossTheBridge) {
  ComPtr<IDispatch> probe = BridgeProbe();
  ASSERT_TRUE(probe);
  Variant same, again, other;
  ASSERT_EQ(BridgeCall(probe.Get(), "Same", {}, &same), S_OK);
  ASSERT_EQ(BridgeCall(probe.Get(), "Same", {}, &again), S_OK);
  ASSERT_EQ(BridgeCall(probe.Get(), "Other", {}, &other), S_OK);
  // Comparing raw pointers is the point here: an equal value behind a second wrapper would fail.
  EXPECT_EQ(same.AsDispatch().Get(), probe.Get()) << "one IDispatch per managed object";
  EXPECT_EQ(again.AsDispatch().Get(), probe.Get());
  EXPECT_NE(other.AsDispatch().Get(), probe.Get());

  TBridgeHostObject& host = BridgeHost();
  Variant echoed, isHost;
  ASSERT_EQ(BridgeCall(probe.Get(), "Echo", {Variant(static_cast<IDispatch*>(&host))}, &echoed), S_OK);
  // The host pointer goes in, is wrapped for managed code and comes out unwrapped. A bridge that
  // wrapped the proxy again would return a different pointer.
  EXPECT_EQ(echoed.AsDispatch().Get(), static_cast<IDispatch*>(&host)) << "a proxy gives its host object again";
  ASSERT_EQ(BridgeCall(probe.Get(), "IsHost", {Variant(static_cast<IDispatch*>(&host))}, &isHost), S_OK);
  EXPECT_TRUE(isHost.AsBool());
  ASSERT_EQ(BridgeCall(probe.Get(), "IsHost", {other}, &isHost), S_OK);
  EXPECT_FALSE(isHost.AsBool()) << "a managed object comes back to managed code as itself";
  ASSERT_EQ(BridgeCall(probe.Get(), "Echo", {other}, &echoed), S_OK);
  EXPECT_EQ(echoed.AsDispatch().Get(), other.AsDispatch().Get());
}

TEST(DotNetBridgeTest, ACollectedProxyReleasesItsHostObjectOnTheNextBridgeCall) {
  ComPtr<IDispatch> probe = BridgeProbe();
  ASSERT_TRUE(probe);
  TBridgeHostObject& host = BridgeHost();
  Variant result;
  // Each pass hands the host to managed code, which may leave proxies holding references to it.
  // They are garbage once the call returns.
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(BridgeCall(probe.Get(), "IsHost", {Variant(static_cast<IDispatch*>(&host))}, &result), S_OK);
  // The runtime's collector scans stacks conservatively: a stale word may keep a proxy for another
  // collection or two, so collect until the count is back (never below: none is released twice).
  for (int attempt = 0; attempt < 50 && host.Count.load() != 1; ++attempt) {
    ASSERT_EQ(BridgeCall(probe.Get(), "Collect", {}, nullptr), S_OK);
    // The answer is not used. This is the further bridge call on which references of collected
    // proxies are given back.
    ASSERT_EQ(BridgeCall(probe.Get(), "Count", {}, &result), S_OK);
    ASSERT_GE(host.Count.load(), 1) << "a reference released twice";
  }
  EXPECT_EQ(host.Count.load(), 1) << "every proxy's reference is released, none twice";
}

TEST(DotNetBridgeTest, ManagedCodeCallsHostObjectsByName) {
  ComPtr<IDispatch> probe = BridgeProbe();
  ASSERT_TRUE(probe);
  TBridgeHostObject& host = BridgeHost();
  const Variant hostArg(static_cast<IDispatch*>(&host));
  Variant result;
  // The upper-case name checks that the lookup from managed code ignores case as well; 41 plus one
  // gives 42.
  ASSERT_EQ(BridgeCall(probe.Get(), "CallHost", {hostArg, Variant("ADD"), Variant(int32_t(41))}, &result), S_OK);
  EXPECT_EQ(result.AsInt(), 42);
  ASSERT_EQ(BridgeCall(probe.Get(), "CallHostByRef", {hostArg, Variant("Bump")}, &result), S_OK);
  EXPECT_EQ(result.AsInt(), 6);
  const struct {
    const char* Member;
    const char* Text;
  } failures[] = {{"Refuse", "the host refuses"}, {"Nothing", "The host object has no member Nothing"}};
  // The outer call succeeds and returns the message managed code caught. For Refuse it is the
  // host's own description. For Nothing the host just answers an unknown-name code, so the
  // sentence is made on the bridge's side.
  for (const auto& failure : failures) {
    ASSERT_EQ(BridgeCall(probe.Get(), "CallHostFailing", {hostArg, Variant(failure.Member)}, &result), S_OK);
    EXPECT_EQ(result.AsString(), failure.Text);
  }
}

// The client the plug-in's factory receives (it counts no references, so the plug-in's proxy of
// it holds none).
class TBridgeTestClient : public TClient {};

TEST(DotNetBridgeTest, ThePlugInsModuleLauncherAndProcessControlWorkThroughTheAdapters) {
  RegisterLateBoundAdapters();
  // Declared before the module and launcher pointers, so it is destroyed after they have let go of
  // the plug-in's objects.
  TBridgeTestClient client;
  IServerModule* raw = nullptr;
  ASSERT_EQ(LoadDotNetPlugin((kBridgeFolder + "CSharpPlugin.dll").c_str(), "CSharpPlugin.PluginFactory",
                             "InvokePluginFactory", &raw),
            S_OK);
  ComPtr<IServerModule> module = ComPtr<IServerModule>::Adopt(raw);
  ASSERT_TRUE(module);
  std::string name;
  EXPECT_EQ(module->GetModuleName(name), S_OK);
  EXPECT_EQ(name, "CSharpServer");
  EXPECT_EQ(module->ApplicationIdle(), S_OK);
  EXPECT_EQ(module->ReceiveNotification(nullptr), S_OK);
  // Starts at 1 so that the zero expected below proves the call wrote to it.
  HMODULE handle = 1;
  EXPECT_EQ(module->GetHandle(handle), S_OK);
  EXPECT_EQ(handle, HMODULE{});

  ComPtr<ICommandLauncher> launcher;
  ASSERT_EQ(module->GetCommandLauncher(launcher.Put()), S_OK);
  ASSERT_TRUE(launcher);
  TTextBuffer parameters(256, "A=1");
  EXPECT_EQ(launcher->LaunchCommand("Answer", parameters, nullptr), S_OK);
  EXPECT_EQ(parameters.Text(), "Server=CSharpServer|Received=A=1");
  TTextBuffer refused(256, "");
  EXPECT_EQ(launcher->LaunchCommand("Unknown", refused, nullptr), E_UNEXPECTED);
  TTextBuffer stateParameters(256, "B=2"), caption(256, ""), image(256, "");
  // Each start value differs from the expected answer, so an output left untouched fails the test.
  int32_t enabled = 0, checked = -1, visible = 0;
  EXPECT_EQ(launcher->GetCommandState("Answer", stateParameters, nullptr, enabled, checked, visible, caption, image),
            S_OK);
  // Automation writes true as -1, so enabled and visible are true here and checked is false.
  EXPECT_EQ(enabled, -1);
  EXPECT_EQ(checked, 0);
  EXPECT_EQ(visible, -1);
  EXPECT_EQ(caption.Text(), "Answer B=2");

  ComPtr<IProcessControl> control;
  ASSERT_EQ(module->GetProcessControl(control.Put()), S_OK);
  ASSERT_TRUE(control);
  // Two entries and one exit leave a depth of 1. Setting the depth afterwards replaces the running
  // count instead of adding to it, so 5 is read back, not 6.
  EXPECT_EQ(control->PreProcess(nullptr, ""), S_OK);
  EXPECT_EQ(control->PreProcess(nullptr, ""), S_OK);
  EXPECT_EQ(control->PostProcess(nullptr, ""), S_OK);
  int32_t depth = 0;
  EXPECT_EQ(control->GetProcessDepth(depth), S_OK);
  EXPECT_EQ(depth, 1);
  EXPECT_EQ(control->SetProcessDepth(5), S_OK);
  EXPECT_EQ(control->GetProcessDepth(depth), S_OK);
  EXPECT_EQ(depth, 5);

  // The same launcher object each time: one IDispatch, so one cached adapter.
  ComPtr<ICommandLauncher> again;
  ASSERT_EQ(module->GetCommandLauncher(again.Put()), S_OK);
  EXPECT_EQ(again.Get(), launcher.Get());
}

}  // namespace
