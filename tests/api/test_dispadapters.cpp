// The late-bound adapter framework: adapter identity and QueryInterface, the adapter cache and the
// library's callbacks, reverse adapters, and the conversions. Runs against the stand-in ZebSDK that
// the build copies into "System/" beside this test.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "api/DispAdapterCall.h"
#include "api/DispAdaptersManager.h"
#include "platform/SafeCall.h"
#include "tests/api/AdapterTestSupport.h"
#include "tests/support/ScriptObject.h"

namespace {

// Two interfaces of the test's own, each with an adapter class, registered once for the process.
struct ITestProbe : IInterface {
  // Fixed IIDs let the tests register this interface, lend an implementation for it and look it up
  // by GUID.
  static constexpr GUID IID = MakeGUID("{0E7A2C51-3B94-4D6F-8A1E-5C2B7D9F4A30}");
  virtual HRESULT Ping(int32_t& value) = 0;

 protected:
  // The destructor is protected and not virtual, so nothing can delete an object through this
  // interface; lifetime goes through the reference count.
  ~ITestProbe() = default;
};

struct ITestOther : IInterface {
  static constexpr GUID IID = MakeGUID("{1F8B3D62-4CA5-4E70-9B2F-6D3C8EA05B41}");
  virtual HRESULT Pong() = 0;

 protected:
  ~ITestOther() = default;
};

// An interface with a service name but no adapter class.
constexpr GUID kNamedOnly = MakeGUID("{2A9C4E73-5DB6-4F81-AC30-7E4D9FB16C52}");

// Forwards Ping to the plug-in object as a late-bound call with dispatch id 7, the id the status
// test scripts with Answer and reads back with LastCall.
class TTestProbe_Adapter : public TAbstractAdapter, public ITestProbe {
  ZEB_CLASS(TTestProbe_Adapter, TAbstractAdapter, ITestProbe)

 public:
  using TAbstractAdapter::TAbstractAdapter;
  HRESULT Ping(int32_t& value) override {
    // The RInt kind makes value the call's result, not an argument: the status test sees a call
    // without arguments. value is written only on success, so a 42 passed in survives when the
    // object has no id 7.
    return adapter_call::TAdapterCall<adapter_kind::RInt<>>::Status(StaticClassDescriptor, "Ping", Dispatch(), 7,
                                                                    value);
  }
};

// A second adapter class over the same kind of object, so that tests can ask one adapter for
// another interface and check that the cache keeps the two apart.
class TTestOther_Adapter : public TAbstractAdapter, public ITestOther {
  ZEB_CLASS(TTestOther_Adapter, TAbstractAdapter, ITestOther)

 public:
  using TAbstractAdapter::TAbstractAdapter;
  HRESULT Pong() override {
    return adapter_call::TAdapterCall<>::Status(StaticClassDescriptor, "Pong", Dispatch(), 8);
  }
};

void RegisterTestInterfaces() {
  // SetUp runs before each test, but registering a GUID twice raises, so the work sits in the
  // initializer of a local static, which runs once per process.
  static const bool once = [] {
    RegisterServiceName(ITestProbe::IID, "TestProbe");
    RegisterServiceName(ITestOther::IID, "TestOther");
    // This GUID gets a name but no adapter class, which separates "the service is known" from "an
    // adapter can be made" in the tests below.
    RegisterServiceName(kNamedOnly, "NamedOnly");
    RegisterAdapterClass(ITestProbe::IID, AdapterClassOf<TTestProbe_Adapter>);
    RegisterAdapterClass(ITestOther::IID, AdapterClassOf<TTestOther_Adapter>);
    return true;
  }();
  (void)once;
}

class DispAdapters : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureLateBoundAdapters();
    RegisterTestInterfaces();
  }
  // The cache holds references to adapters, and through them to the plug-in objects, so without
  // this a test's objects would outlive it.
  void TearDown() override { ClearDispAdapterCache(); }

  // Asks for an adapter the way the library does. The callback hands out a reference with the
  // pointer, so Adopt takes it over without counting again; a plain ComPtr construction would leak
  // one.
  static ComPtr<IInterface> Adapter(const GUID& iid, IDispatch* object) {
    IInterface* out = nullptr;
    EXPECT_EQ(GetAdapterCallback(&iid, object, &out), S_OK);
    return ComPtr<IInterface>::Adopt(out);
  }
  template <class I>
  static ComPtr<I> AdapterAs(IDispatch* object) {
    // Detach passes the one reference on to the new pointer, so the count does not change. The
    // downcast holds only if the answer really is an I, which is why the test that lends a foreign
    // object uses Adapter instead.
    return ComPtr<I>::Adopt(static_cast<I*>(Adapter(I::IID, object).Detach()));
  }
  // Two pointers belong to the same COM object exactly when their queries for IInterface give the
  // same address. The result owns no reference: use it for comparison only, while the caller still
  // holds the object.
  static IInterface* Identity(IInterface* object) { return ComPtr<IInterface>(object).As<IInterface>().Get(); }
};

TEST_F(DispAdapters, AnAdapterAnswersThePluginObjectForIDispatchAndItselfForItsOwnInterfaces) {
  auto plugin = TScriptObject::Create();
  ComPtr<ITestProbe> probe = AdapterAs<ITestProbe>(plugin.Get());
  ASSERT_TRUE(probe);
  // Asking for IDispatch leaves the adapter and yields the plug-in object itself, so no second
  // dispatch layer is put around it.
  EXPECT_EQ(probe.As<IDispatch>().Get(), static_cast<IDispatch*>(plugin.Get()));
  EXPECT_EQ(probe.As<ITestProbe>().Get(), probe.Get());
  ComPtr<ISupportService> support = probe.As<ISupportService>();
  ASSERT_TRUE(support);
  // ISupportService is answered by the adapter: the identity is the probe's, and the plug-in
  // object is not involved.
  EXPECT_EQ(Identity(support.Get()), Identity(probe.Get()));
  // The identities differ although IDispatch leads from one to the other, so an adapter must not
  // be taken for its plug-in object by comparing IInterface.
  EXPECT_NE(Identity(probe.Get()), Identity(plugin.Get()));
}

TEST_F(DispAdapters, AGuidWithoutServiceNameFallsBackToThePluginObjectsOwnAnswer) {
  auto plugin = TScriptObject::Create();
  auto native = TScriptObject::Create();
  constexpr GUID unnamed = MakeGUID("{3BAD5F84-6EC7-4092-BD41-8F5EA0C27D63}");
  // From here on the script object answers a query for this GUID with the native object.
  plugin->Lend(unnamed, native.Get());
  ComPtr<ITestProbe> probe = AdapterAs<ITestProbe>(plugin.Get());
  void* answer = nullptr;
  ASSERT_EQ(probe->QueryInterface(unnamed, &answer), S_OK);
  // The cast goes through IDispatch to name one particular IInterface base, so that the addresses
  // compared are of the same subobject.
  EXPECT_EQ(answer, static_cast<IInterface*>(static_cast<IDispatch*>(native.Get())));
  // QueryInterface gave a reference with the raw pointer, so it is released by hand.
  static_cast<IInterface*>(answer)->Release();
  EXPECT_EQ(plugin->CallCount(1023), 0) << "no service name: SupportsService is not asked";
  constexpr GUID unknown = MakeGUID("{4CBE6095-7FD8-41A3-8E52-90AFB1D38E74}");
  // Neither a service name nor a lent object exists for this GUID, so the plug-in object's refusal
  // comes through.
  EXPECT_EQ(probe->QueryInterface(unknown, &answer), E_NOINTERFACE);
}

TEST_F(DispAdapters, AServiceThePluginSupportsGivesAnotherAdapterOverTheSameObject) {
  auto plugin = TScriptObject::Create();
  // Dispatch id 1023 is SupportsService. This script says yes only to a single argument
  // "TestOther", so a wrong name or argument count would make the query below fail.
  plugin->On(1023, [](DISPPARAMS& params, Variant* result) {
    *result = Variant(params.cArgs == 1 && params.rgvarg[0].AsString() == "TestOther");
    return S_OK;
  });
  ComPtr<ITestProbe> probe = AdapterAs<ITestProbe>(plugin.Get());
  ComPtr<ITestOther> other = probe.As<ITestOther>();
  ASSERT_TRUE(other);
  // The new adapter is an object of its own, not a further interface of the first one; what they
  // share is the plug-in object behind them.
  EXPECT_NE(Identity(other.Get()), Identity(probe.Get()));
  EXPECT_EQ(other.As<IDispatch>().Get(), static_cast<IDispatch*>(plugin.Get()));
  const TScriptCall* asked = plugin->LastCall(1023);
  ASSERT_NE(asked, nullptr);
  // SupportsService is called purely as a method, whereas a call without arguments that wants a
  // result also carries the property-get flag, as the Ping test shows.
  EXPECT_EQ(asked->Flags, DISPATCH_METHOD);
  ASSERT_EQ(asked->Args.size(), 1u);
  EXPECT_EQ(asked->Args[0].Type(), varOleStr);
  EXPECT_TRUE(asked->WantsResult);

  // A service the object does not support: its own answer, here none.
  void* answer = nullptr;
  // The script answers false for "NamedOnly", so the query falls back to the plug-in object, which
  // has nothing lent for this GUID.
  EXPECT_EQ(probe->QueryInterface(kNamedOnly, &answer), E_NOINTERFACE);
}

TEST_F(DispAdapters, AFailingSupportsServiceReachesTheRequesterAsAnError) {
  auto plugin = TScriptObject::Create();
  plugin->Fail(1023, "script failed");
  ComPtr<ITestProbe> probe = AdapterAs<ITestProbe>(plugin.Get());
  // A pointer that is not null shows that the failing query itself writes null to its output.
  void* answer = reinterpret_cast<void*>(1);
  const HRESULT status = probe->QueryInterface(ITestOther::IID, &answer);
  // A script error is kept apart from a plain "not supported", which would be E_NOINTERFACE.
  EXPECT_EQ(status, E_UNEXPECTED);
  EXPECT_EQ(answer, nullptr);
  std::string source, text;
  // The text travels beside the status as thread error information, and it names the operation
  // that failed.
  ASSERT_TRUE(TakeThreadErrorInfo(source, text));
  EXPECT_NE(text.find("SupportsService"), std::string::npos) << text;
  EXPECT_EQ(text.find("script failed"), std::string::npos) << "the plug-in's text is not passed on: " << text;
}

TEST_F(DispAdapters, TheCacheGivesOneAdapterPerObjectAndClassUntilItIsRemoved) {
  auto plugin = TScriptObject::Create();
  ComPtr<IInterface> first = Adapter(ITestProbe::IID, plugin.Get());
  ComPtr<IInterface> again = Adapter(ITestProbe::IID, plugin.Get());
  EXPECT_EQ(first.Get(), again.Get());
  // The adapter class is part of the cache key: the same object under another interface gets a
  // different adapter.
  EXPECT_NE(Identity(Adapter(ITestOther::IID, plugin.Get()).Get()), Identity(first.Get()));

  bool removed = false;
  // Removal drops only the cache's reference; the old adapter lives on through first and again.
  EXPECT_EQ(RemoveAdapterCallback(&ITestProbe::IID, plugin.Get(), &removed), S_OK);
  EXPECT_TRUE(removed);
  ComPtr<IInterface> fresh = Adapter(ITestProbe::IID, plugin.Get());
  // Because first still holds the old adapter, its address cannot be reused, so different pointers
  // prove that a new one was made.
  EXPECT_NE(fresh.Get(), first.Get());

  // Having nothing to remove is no error: the status stays S_OK and the flag, still true from the
  // call above, must be set to false.
  EXPECT_EQ(RemoveAdapterCallback(&kNamedOnly, plugin.Get(), &removed), S_OK);
  EXPECT_FALSE(removed) << "no adapter class for the GUID";
}

TEST_F(DispAdapters, TheCacheKeepsThePluginObjectAliveUntilItsAdapterGoes) {
  bool destroyed = false;
  {
    auto plugin = TScriptObject::Create();
    plugin->WatchDestruction(&destroyed);
    // The returned pointer is dropped at once and the block then releases the test's own, so the
    // cache is the only thing left that keeps the object alive.
    Adapter(ITestProbe::IID, plugin.Get());
  }
  EXPECT_FALSE(destroyed);
  ClearDispAdapterCache();
  EXPECT_TRUE(destroyed);
}

TEST_F(DispAdapters, ANativeImplementationIsHandedOutAsItselfAndAnUnknownGuidAsNil) {
  auto plugin = TScriptObject::Create();
  auto native = TScriptObject::Create();
  plugin->Lend(ITestProbe::IID, native.Get());
  // The object's own answer to the GUID comes before any adapter is made. The native object is no
  // ITestProbe, so it is compared as IInterface without a downcast.
  EXPECT_EQ(Adapter(ITestProbe::IID, plugin.Get()).Get(), static_cast<IInterface*>(static_cast<IDispatch*>(native.Get())));

  IInterface* out = reinterpret_cast<IInterface*>(1);
  // A GUID without adapter class gives S_OK with a null output, so callers must test the pointer
  // and not the status alone.
  EXPECT_EQ(GetAdapterCallback(&kNamedOnly, plugin.Get(), &out), S_OK);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(GetAdapterCallback(&ITestProbe::IID, nullptr, &out), S_OK);
  EXPECT_EQ(out, nullptr);
}

TEST_F(DispAdapters, TheServiceNameCallbackAnswersTheRegistry) {
  // Starting with junk shows that the callback replaces the text.
  std::string name = "junk";
  bool found = false;
  EXPECT_EQ(ResolveServiceNameCallback(&ITestOther::IID, &name, &found), S_OK);
  EXPECT_TRUE(found);
  EXPECT_EQ(name, "TestOther");
  constexpr GUID unknown = MakeGUID("{5DCF71A6-80E9-42B4-9F63-A1B0C2E49F85}");
  // name and found still hold the previous hit, so this checks that a miss resets both and still
  // returns S_OK.
  EXPECT_EQ(ResolveServiceNameCallback(&unknown, &name, &found), S_OK);
  EXPECT_FALSE(found);
  EXPECT_EQ(name, "");
}

TEST_F(DispAdapters, RegisteringAGuidTwiceRaises) {
  // Relies on the registration done in SetUp. A different name or class for a known GUID raises as
  // well; it does not replace the first.
  EXPECT_THROW(RegisterServiceName(ITestProbe::IID, "Again"), Exception);
  EXPECT_THROW(RegisterAdapterClass(ITestProbe::IID, AdapterClassOf<TTestOther_Adapter>), Exception);
}

TEST_F(DispAdapters, AStatusOperationAnswersUnexpectedAndLeavesItsOutputForAMissingDispId) {
  auto plugin = TScriptObject::Create();
  ComPtr<ITestProbe> probe = AdapterAs<ITestProbe>(plugin.Get());
  int32_t value = 42;
  // Nothing is scripted for id 7 yet, so the call fails and the 42 stays.
  EXPECT_EQ(probe->Ping(value), E_UNEXPECTED);
  EXPECT_EQ(value, 42);
  plugin->Answer(7, Variant(int32_t(5)));
  EXPECT_EQ(probe->Ping(value), S_OK);
  EXPECT_EQ(value, 5);
  const TScriptCall* call = plugin->LastCall(7);
  ASSERT_NE(call, nullptr);
  // Such a call could be a method or a property read, and the caller cannot tell which, so both
  // flags are sent.
  EXPECT_EQ(call->Flags, DISPATCH_METHOD | DISPATCH_PROPERTYGET) << "no arguments, a result";
  EXPECT_TRUE(call->Iid.IsNull());
  EXPECT_EQ(call->Locale, 0u);
}

// ---- Reverse adapters and conversions -----------------------------------------------------------

TEST_F(DispAdapters, AHostDispatchObjectTravelsAsItsOwnDispatch) {
  ComPtr<TTestDispatchObject> host(NewInstance<TTestDispatchObject>());
  ComPtr<IDispatch> dispatch = InterfaceToDispatch(static_cast<ITestPlain*>(host.Get()));
  // The object implements IDispatch itself, so it is passed as it is and no reverse adapter is
  // made.
  EXPECT_EQ(dispatch.Get(), static_cast<IDispatch*>(host.Get()));
  EXPECT_EQ(InterfaceToDispatch(nullptr).Get(), nullptr);
}

TEST_F(DispAdapters, APlainCountedHostObjectGetsOneReverseAdapterWhileItLives) {
  ComPtr<TTestPlainObject> host(NewInstance<TTestPlainObject>());
  ComPtr<IDispatch> first = InterfaceToDispatch(static_cast<ITestPlain*>(host.Get()));
  ASSERT_TRUE(first);
  EXPECT_STREQ(ClassNameOf(first.Get()), "TSDKAdapter");
  // The temporary adds and drops its own reference, so the count checks below are not disturbed.
  EXPECT_EQ(InterfaceToDispatch(static_cast<ITestPlain*>(host.Get())).Get(), first.Get());
  EXPECT_EQ(first.As<ITestPlain>().Get(), static_cast<ITestPlain*>(host.Get()))
      << "asked for an early-bound interface the reverse adapter answers the host object's own";
  EXPECT_STREQ(ClassNameOf(first.As<IInterface>().Get()), "TSDKAdapter") << "IInterface is the adapter's own";
  // One reference is the test's and one the adapter's. Finding the same adapter again took no
  // further reference on the host.
  EXPECT_EQ(host->RefCount(), 2) << "the adapter holds one reference";
  // Whatever remembers the reverse adapter does not keep it alive: dropping the caller's last
  // reference destroys it and frees the host object.
  first.Reset();
  EXPECT_EQ(host->RefCount(), 1) << "the adapter died with its last reference";
  ComPtr<IDispatch> fresh = InterfaceToDispatch(static_cast<ITestPlain*>(host.Get()));
  ASSERT_TRUE(fresh);
  EXPECT_EQ(host->RefCount(), 2) << "a new adapter";
  fresh.Reset();
  EXPECT_EQ(host->RefCount(), 1);
}

TEST_F(DispAdapters, BothCachesStaySoundUnderThreads) {
  auto plugin = TScriptObject::Create();
  ComPtr<TTestPlainObject> host(NewInstance<TTestPlainObject>());
  // Holding this reference fixes the address that every lookup in the threads must return.
  ComPtr<IInterface> expected = Adapter(ITestProbe::IID, plugin.Get());
  // The threads only count deviations; the assertions follow after the join.
  std::atomic<int> mismatches{0}, nils{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      // Eight threads with 2000 rounds make 16000 lookups in each direction. A lookup that meets a
      // reverse adapter on its way out must yield a usable one, never null.
      for (int i = 0; i < 2000; ++i) {
        IInterface* out = nullptr;
        GetAdapterCallback(&ITestProbe::IID, plugin.Get(), &out);
        if (out != expected.Get()) ++mismatches;
        // Each successful callback added a reference, so it is given back here or the adapter
        // would never go.
        if (out) out->Release();
        // Reverse adapters are made and dropped at once, so lookups meet dying ones.
        if (!InterfaceToDispatch(static_cast<ITestPlain*>(host.Get()))) ++nils;
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_EQ(nils.load(), 0);
  EXPECT_EQ(host->RefCount(), 1) << "every reverse adapter died and released the host object";
}

TEST_F(DispAdapters, AnObjectThatDoesNotCountGetsAnUncountedReverseAdapter) {
  // The host object lives on the stack and is declared before dispatch, so the adapter, destroyed
  // first, never outlives what it points to.
  TTestUncountedObject host;
  ComPtr<IDispatch> dispatch = InterfaceToDispatch(&host);
  ASSERT_TRUE(dispatch);
  EXPECT_STREQ(ClassNameOf(dispatch.Get()), "TSDKNonRefCountedAdapter");
  EXPECT_EQ(dispatch.As<ITestPlain>().Get(), static_cast<ITestPlain*>(&host));
}

TEST_F(DispAdapters, AScriptEngineWrapperHandsOverTheObjectInside) {
  auto inner = TScriptObject::Create();
  TTestEngineWrapper wrapper(inner.Get());
  // The wrapper does not travel itself: the script side gets back its own object, with no layer
  // around it.
  EXPECT_EQ(InterfaceToDispatch(&wrapper).Get(), static_cast<IDispatch*>(inner.Get()));
}

TEST_F(DispAdapters, ATypedNotificationOfTheLibraryTypeHandsOverItsData) {
  auto data = TScriptObject::Create();
  // The type string decides: this one unwraps the notification to its data, while the shutdown
  // type below travels as the notification object.
  ComPtr<TTypedNotification> sdk(NewInstance<TTypedNotification>("KORVAN.zeb.sdk", data.Get(), 0));
  EXPECT_EQ(NotificationToDispatch(sdk.Get()).Get(), static_cast<IDispatch*>(data.Get()));
  ComPtr<TTypedNotification> other(NewInstance<TTypedNotification>("korvan.zeb.shutdown", data.Get(), 0));
  EXPECT_EQ(NotificationToDispatch(other.Get()).Get(), static_cast<IDispatch*>(other.Get()));
}

TEST_F(DispAdapters, HardAndQueryConversions) {
  EXPECT_EQ(HardInterface<ITestProbe>(nullptr).Get(), nullptr);
  auto plugin = TScriptObject::Create();
  ComPtr<ITestProbe> hard = HardInterface<ITestProbe>(plugin.Get());
  ASSERT_TRUE(hard) << "the library answers through the host's callback";
  EXPECT_EQ(hard.As<IDispatch>().Get(), static_cast<IDispatch*>(plugin.Get()));
  // The library gives nothing for a GUID without adapter class: nil, no error.
  EXPECT_EQ(HardInterface(kNamedOnly, plugin.Get()).Get(), nullptr);
  // QueryInterfaceOf asks just the object and makes no adapter, so it finds nothing here although
  // HardInterface has just produced one for the same GUID.
  EXPECT_EQ(QueryInterfaceOf<ITestProbe>(plugin.Get()).Get(), nullptr);
  auto native = TScriptObject::Create();
  // Once the object itself answers the GUID, the plain query succeeds and returns exactly the lent
  // object.
  plugin->Lend(ITestOther::IID, native.Get());
  EXPECT_EQ(QueryInterfaceOf(ITestOther::IID, plugin.Get()).Get(),
            static_cast<IInterface*>(static_cast<IDispatch*>(native.Get())));
}

}  // namespace
