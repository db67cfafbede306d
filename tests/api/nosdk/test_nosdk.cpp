// The late-bound adapters in a process without the late-binding library: the callbacks before the
// registries exist, and the registration and the adapters without the library. The tests run in
// this order; "before registration" holds only for the first.
#include <gtest/gtest.h>

#include "api/ZebDispAdapters.h"
#include "common/RT_SDKLibraries.h"
#include "tests/support/ScriptObject.h"

namespace {

TEST(WithoutLateBindingLibrary, BeforeRegistrationTheCallbacksFailButANativeAnswerStands) {
  auto plugin = TScriptObject::Create();
  IInterface* out = reinterpret_cast<IInterface*>(1);
  EXPECT_EQ(GetAdapterCallback(&IServerModule::IID, plugin.Get(), &out), E_UNEXPECTED);
  EXPECT_EQ(out, nullptr);

  auto native = TScriptObject::Create();
  plugin->Lend(IServerModule::IID, native.Get());
  ASSERT_EQ(GetAdapterCallback(&IServerModule::IID, plugin.Get(), &out), S_OK);
  EXPECT_EQ(out, static_cast<IInterface*>(static_cast<IDispatch*>(native.Get())));
  out->Release();

  std::string name = "junk";
  bool found = true;
  EXPECT_EQ(ResolveServiceNameCallback(&IServerModule::IID, &name, &found), E_UNEXPECTED);
  EXPECT_EQ(name, "");
  EXPECT_FALSE(found);
  bool removed = true;
  EXPECT_EQ(RemoveAdapterCallback(&IServerModule::IID, plugin.Get(), &removed), E_UNEXPECTED);
  EXPECT_FALSE(removed);
}

TEST(WithoutLateBindingLibrary, TheRegistriesAreFilledAndAdaptersAnswerTheirOwn) {
  ASSERT_FALSE(GetSDKLibraries().ZebAvailable());
  EXPECT_NO_THROW(RegisterLateBoundAdapters());
  std::string name;
  EXPECT_TRUE(FindServiceName(IServerModule::IID, name));
  EXPECT_EQ(name, "ServerModule");
  EXPECT_NE(FindAdapterClass(IInterfaceList::IID), nullptr);

  auto document = TScriptObject::Create();
  auto module = TScriptObject::Create();
  document->Answer(90, Variant(static_cast<IDispatch*>(module.Get())));
  IInterface* out = nullptr;
  ASSERT_EQ(GetAdapterCallback(&IServerDocument::IID, document.Get(), &out), S_OK);
  ComPtr<IServerDocument> adapter = ComPtr<IServerDocument>::Adopt(static_cast<IServerDocument*>(out));
  ASSERT_TRUE(adapter);
  ComPtr<IServerModule> answered;
  EXPECT_EQ(adapter->GetServerModule(answered.Put()), S_OK);
  EXPECT_FALSE(answered) << "without the library the module object gets no interface";
  EXPECT_EQ(document->CallCount(90), 1);
  // No service names from the library: only the adapter's own interfaces and the object's answer.
  EXPECT_FALSE(adapter.As<IServerDocumentView>());
  EXPECT_EQ(document->CallCount(1023), 0);
  ClearDispAdapterCache();
}

}  // namespace
