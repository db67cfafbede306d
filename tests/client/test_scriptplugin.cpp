// A script plug-in on the test installation: started through "PluginFactory" and reached only
// through the late-bound adapters, beside a plug-in that implements the module natively.
#include <gtest/gtest.h>

#include "api/DispAdapterRegistration.h"
#include "tests/client/RoutingTestSupport.h"

namespace {

using Strings = std::vector<std::string>;

// Runs a script plug-in behind the host's typed interfaces. The constructor registers the
// late-bound adapters, Start creates the plug-in through its factory, and calls on IServerModule
// or IServerView then go through an adapter to the plug-in's IDispatch. The tests read the results
// from out parameters and from Traces, which they clear after starting so that it holds the calls
// under test alone. IsAdapter tells a wrapped object from a native one.
class ScriptPlugin : public TRoutingTest {
 protected:
  // Registered in the constructor, so the adapters are known before a test body starts its first
  // plug-in.
  ScriptPlugin() { RegisterLateBoundAdapters(); }
  // Whether the object is one of the host's dispatch adapters (they all answer ISupportService).
  static bool IsAdapter(IInterface* object) { return Supports<ISupportService>(object); }
};

TEST_F(ScriptPlugin, StartsThroughItsFactoryAsAModuleAdapter) {
  InstallServer("Script", "TestScriptPlugin");
  ASSERT_TRUE(Start("Script"));
  IServerModule* module = Running("Script");
  ASSERT_NE(module, nullptr);
  EXPECT_TRUE(IsAdapter(module));
  EXPECT_TRUE(Supports<IDispatch>(module));

  std::string name;
  EXPECT_EQ(module->GetModuleName(name), S_OK);
  EXPECT_EQ(name, "Script");
  // The 9 is a marker: a member the plug-in lacks gives E_UNEXPECTED and must leave the caller's
  // variable as it was.
  int32_t count = 9;
  EXPECT_EQ(module->GetDocumentCount(count), E_UNEXPECTED) << "the plug-in has no DispID 122";
  EXPECT_EQ(count, 9);
  ComPtr<IClient> client;
  EXPECT_EQ(module->GetClient(client.Put()), S_OK);
  // Compares pointers: the client comes back through the late-bound call as the host's own object,
  // not wrapped in a further adapter.
  EXPECT_EQ(client.Get(), static_cast<IClient*>(&Client()));
  HMODULE handle = 0;
  EXPECT_EQ(module->GetHandle(handle), S_OK);
  EXPECT_NE(handle, 0u);
}

TEST_F(ScriptPlugin, ItsCommandRunsThroughTheRouterBetweenPreAndPostProcess) {
  InstallServer("Script", "TestScriptPlugin");
  ASSERT_TRUE(Start("Script"));
  Traces.clear();
  EXPECT_EQ(Send("Script:Answer", "A=1"), "Server=Script|Received=A=1");
  EXPECT_EQ(Traces, (Strings{"PreProcess=Script", "PostProcess=Script"}));

  Traces.clear();
  // The lambda gives the buffer a scope of its own and passes the raw HRESULT to Failed.
  EXPECT_TRUE(Failed([&] {
    TTextBuffer buffer(64, "");
    return Client().SendCommand("Script:Unknown", buffer, nullptr);
  }()));
  EXPECT_EQ(Traces, (Strings{"PreProcess=Script", "PostProcess=Script"})) << "the post-process call follows a failure";

  TTextBuffer parameters(64, "A=1"), caption(64), image(64);
  // The flags start at 0 and are expected to be -1, so the answer must really have travelled back
  // through the adapter's by-reference arguments.
  int32_t enabled = 0, checked = 0, visible = 0;
  ASSERT_EQ(Client().QueryCommandState("Script:Answer", parameters, nullptr, enabled, checked, visible, caption, image),
            S_OK);
  EXPECT_EQ(enabled, -1);
  EXPECT_EQ(checked, -1);
  EXPECT_EQ(visible, -1);
  EXPECT_EQ(caption.Text(), "Answer of Script");
  EXPECT_EQ(image.Text(), "answer.bmp");
}

TEST_F(ScriptPlugin, ItsIdleCallAndABroadcastNotificationReachIt) {
  InstallServer("Script", "TestScriptPlugin");
  ASSERT_TRUE(Start("Script"));
  Traces.clear();
  EXPECT_EQ(Client().RunIdlePass(), S_OK);
  EXPECT_EQ(Traces, Strings{"Idle=Script"});
  Traces.clear();
  // ComPtr holds the notification for the length of the broadcast. The cast selects the interface
  // through which the new object is passed on as INotification.
  ComPtr<INotification> notification(static_cast<ISystemNotification*>(NewInstance<TSystemNotification>(11)));
  EXPECT_EQ(Client().BroadcastNotification(notification.Get()), S_OK);
  EXPECT_EQ(Traces, Strings{"Notified=Script"});
}

TEST_F(ScriptPlugin, ItsViewBecomesADocumentViewAdapterOverTheSameObject) {
  InstallServer("Script", "TestScriptPlugin");
  ASSERT_TRUE(Start("Script"));
  ComPtr<IServerView> view;
  ASSERT_EQ(Running("Script")->CreateServerView("Main", view.Put()), S_OK);
  ASSERT_TRUE(view);
  std::string name;
  EXPECT_EQ(view->GetViewName(name), S_OK);
  EXPECT_EQ(name, "Main");
  ComPtr<IServerDocumentView> documentView = view.As<IServerDocumentView>();
  ASSERT_TRUE(documentView);
  // Different interface pointers but the same IDispatch: asking for another interface makes a
  // second adapter, and both stand over one plug-in object.
  EXPECT_NE(static_cast<IInterface*>(documentView.Get()), static_cast<IInterface*>(view.Get()));
  EXPECT_EQ(documentView.As<IDispatch>().Get(), view.As<IDispatch>().Get());
  std::string caption;
  EXPECT_EQ(documentView->GetCaption(caption), S_OK) << "an inherited operation keeps its DispID";
  EXPECT_EQ(caption, "View Main");
  // An interface the view does not offer gives an empty pointer, so asking does not produce an
  // adapter for just anything.
  EXPECT_FALSE(view.As<IDocumentOptionsView>());
}

// Both kinds run side by side. The native module is handed out as it is, and the sender cannot
// tell the two apart by their replies.
TEST_F(ScriptPlugin, APluginThatImplementsTheModuleNativelyStillStartsUnwrapped) {
  InstallServer("Plugin", "TestServerPlugin");
  InstallServer("Script", "TestScriptPlugin");
  ASSERT_TRUE(Start("Plugin"));
  ASSERT_TRUE(Start("Script"));
  EXPECT_FALSE(IsAdapter(Running("Plugin")));
  EXPECT_EQ(Send("Plugin:Answer", "A=1"), "Server=Plugin|Received=A=1");
  EXPECT_EQ(Send("Script:Answer", "B=2"), "Server=Script|Received=B=2");
}

TEST_F(ScriptPlugin, TheApplicationObjectEmptiesTheAdapterCacheAndUnloadsThePlugin) {
  InstallServer("Script", "TestScriptPlugin");
  ASSERT_TRUE(Start("Script"));
  EXPECT_EQ(Send("Script:Answer", "A=1"), "Server=Script|Received=A=1");
  // Makes the final check meaningful: the library was loaded, and adapters were in use, right up
  // to DestroyClient. An adapter still holding a plug-in object would keep the library from
  // unloading.
  ASSERT_TRUE(LibraryLoaded("Script"));
  DestroyClient();
  EXPECT_FALSE(LibraryLoaded("Script")) << "every adapter released its plug-in object before the unload";
}

}  // namespace
