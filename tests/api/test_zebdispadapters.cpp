// The generated dispatch adapters over in-process plug-in objects: what travels in each call, how
// answers come back, the hand-written operations and the registration.
#include <gtest/gtest.h>

#include <string>

#include "api/ZebDispAdapters.h"
#include "common/DispWrappers.h"
#include "platform/SafeCall.h"
#include "common/ZebRecordWrappers.h"
#include "tests/api/AdapterTestSupport.h"
#include "tests/support/NullClient.h"
#include "tests/support/ScriptObject.h"

namespace {

class ZebDispAdapters : public ::testing::Test {
 protected:
  // Adapters can be made only for interfaces that are registered, and this call may be repeated
  // for each test.
  void SetUp() override { EnsureLateBoundAdapters(); }
  // Cached adapters must not outlive the script objects and handlers of the test that made them.
  void TearDown() override { ClearDispAdapterCache(); }

  // The adapter the library's callback gives for the interface over the object.
  template <class I>
  static ComPtr<I> AdapterOf(IDispatch* object) {
    IInterface* out = nullptr;
    // A failure is recorded without ending the test and leaves a null pointer, which is why
    // callers check the result before using it.
    EXPECT_EQ(GetAdapterCallback(&I::IID, object, &out), S_OK);
    // The callback hands over a reference of its own; Adopt takes it without adding another, which
    // would never be released.
    return ComPtr<I>::Adopt(static_cast<I*>(out));
  }
  static IDispatch* Disp(const ComPtr<TScriptObject>& object) { return object.Get(); }
};

// Answers a by-reference argument (argument index in call order) with a value.
HRESULT SetByRef(DISPPARAMS& params, uint32_t argument, Variant value) {
  // The array holds the arguments in reverse order. With three arguments, argument 0 is at index 2
  // and argument 2 at index 0.
  Variant& slot = params.rgvarg[params.cArgs - 1 - argument];
  // An argument passed by value has nowhere to carry an answer, so the call fails as a type
  // mismatch.
  if (!slot.IsByRef()) return DISP_E_TYPEMISMATCH;
  slot.Deref() = std::move(value);
  return S_OK;
}

TEST_F(ZebDispAdapters, RegistrationNamesTheServicesAndBindsTheClasses) {
  std::string name;
  bool found = false;
  EXPECT_EQ(ResolveServiceNameCallback(&IServerModule::IID, &name, &found), S_OK);
  EXPECT_TRUE(found);
  EXPECT_EQ(name, "ServerModule");
  name = "junk";
  // The flag is still true from the query before and the name holds junk, so both must be
  // overwritten for an interface without a service name. The status stays a success.
  EXPECT_EQ(ResolveServiceNameCallback(&IClient::IID, &name, &found), S_OK);
  EXPECT_FALSE(found);
  EXPECT_EQ(name, "");

  auto list = TScriptObject::Create();
  ComPtr<IInterfaceList> adapter = AdapterOf<IInterfaceList>(Disp(list));
  ASSERT_TRUE(adapter);
  EXPECT_STREQ(ClassNameOf(adapter.Get()), "TInterfaceList_Adapter");

  RegisterLateBoundAdapters();  // a second call does nothing
  // The guard against repetition sits in RegisterLateBoundAdapters; the inner function runs again
  // and meets the registered GUIDs.
  EXPECT_THROW(RegisterDispAdapters(), Exception) << "every GUID is registered already";
}

TEST_F(ZebDispAdapters, AViewAdapterBecomesADocumentViewAdapterOverAnObjectThatSupportsTheService) {
  auto view = TScriptObject::Create();
  // The adapter asks through this DispID whether the object supports a service, giving the service
  // name. This object says yes to one name and no to all others.
  view->On(1023, [](DISPPARAMS& params, Variant* result) {
    *result = Variant(params.rgvarg[0].AsString() == "ServerDocumentView");
    return S_OK;
  });
  ComPtr<IServerView> adapter = AdapterOf<IServerView>(Disp(view));
  ASSERT_TRUE(adapter);
  // The query is answered by an adapter of another class, made over the same object once that
  // object has confirmed the service.
  ComPtr<IServerDocumentView> documentView = adapter.As<IServerDocumentView>();
  ASSERT_TRUE(documentView);
  EXPECT_STREQ(ClassNameOf(documentView.Get()), "TServerDocumentView_Adapter");
  // Asking an adapter for IDispatch leads to the plug-in's own object, not to the adapter.
  EXPECT_EQ(documentView.As<IDispatch>().Get(), Disp(view));
  EXPECT_EQ(adapter.As<IExternalForm>().As<IInterface>().Get(), adapter.As<IInterface>().Get())
      << "the parent interface is the same adapter's";
  EXPECT_FALSE(adapter.As<ICategorizedServerView>()) << "a service the object does not support";
}

TEST_F(ZebDispAdapters, AMissingDispIdAnswersUnexpectedAndLeavesTheCount) {
  auto module = TScriptObject::Create();
  ComPtr<IServerModule> adapter = AdapterOf<IServerModule>(Disp(module));
  int32_t count = 17;
  // The script object has no handler at all, so the failed call comes back as a status. A number
  // output keeps the caller's value, while a text output is emptied.
  EXPECT_EQ(adapter->GetDocumentCount(count), MakeHResult(0x8000FFFFu));
  EXPECT_EQ(count, 17);
  std::string name = "old";
  EXPECT_EQ(adapter->GetModuleName(name), E_UNEXPECTED);
  EXPECT_EQ(name, "") << "text outputs are empty after a failure";
}

TEST_F(ZebDispAdapters, GetClientAnswersTheHostsClientWithoutACall) {
  TNullClient client;
  SetClient(&client);
  auto module = TScriptObject::Create();
  // An answer is prepared so that a call could succeed; the count of 0 below then shows that none
  // was made.
  module->Answer(120, Variant(int32_t(1)));
  ComPtr<IServerModule> adapter = AdapterOf<IServerModule>(Disp(module));
  ComPtr<IClient> answered;
  EXPECT_EQ(adapter->GetClient(answered.Put()), S_OK);
  EXPECT_EQ(answered.Get(), static_cast<IClient*>(&client));
  EXPECT_EQ(module->CallCount(120), 0);
  // The client is a local object, so the reference to it and the global pointer are both given up
  // before it goes out of scope.
  answered.Reset();
  SetClient(nullptr);
}

TEST_F(ZebDispAdapters, ObjectResultsConvertHardQueryOrAsIs) {
  // Hard: the library gives an adapter over the plug-in's module object; nil stays nil.
  auto document = TScriptObject::Create();
  auto module = TScriptObject::Create();
  document->Answer(90, Variant(static_cast<IDispatch*>(module.Get())));
  ComPtr<IServerDocument> adapter = AdapterOf<IServerDocument>(Disp(document));
  ComPtr<IServerModule> answered;
  ASSERT_EQ(adapter->GetServerModule(answered.Put()), S_OK);
  ASSERT_TRUE(answered);
  // The module object offers no IServerModule itself, so the answer must be an adapter wrapped
  // around it.
  EXPECT_EQ(answered.As<IDispatch>().Get(), Disp(module));
  // A nil object must not be wrapped, or the caller would get an adapter with nothing behind it.
  document->Answer(90, Variant(static_cast<IDispatch*>(nullptr)));
  EXPECT_EQ(adapter->GetServerModule(answered.Put()), S_OK);
  EXPECT_FALSE(answered);

  // Query: an object without the interface gives nil, with success.
  auto release = TScriptObject::Create();
  auto project = TScriptObject::Create();
  release->Answer(3204, Variant(static_cast<IDispatch*>(project.Get())));
  ComPtr<IDataForProjectReleaseNotification> notification = AdapterOf<IDataForProjectReleaseNotification>(Disp(release));
  ComPtr<IZebProject> zebProject;
  // The project object lacks IZebProject as well, but this operation merely queries for it and
  // builds no adapter. A caller must therefore test the pointer even after a success.
  EXPECT_EQ(notification->GetProject(zebProject.Put()), S_OK);
  EXPECT_FALSE(zebProject);

  // As is: the list's item is the plug-in's object itself.
  auto list = TScriptObject::Create();
  auto item = TScriptObject::Create();
  // Answers the item for index 3 and an empty value otherwise, so the index has to arrive intact.
  list->On(1857, [&](DISPPARAMS& params, Variant* result) {
    *result = params.rgvarg[0].AsInt() == 3 ? Variant(static_cast<IDispatch*>(item.Get())) : Variant();
    return S_OK;
  });
  ComPtr<IInterfaceList> items = AdapterOf<IInterfaceList>(Disp(list));
  EXPECT_EQ(items->Get(3).Get(), static_cast<IInterface*>(Disp(item)));
  // This method returns its value directly and has no status to carry a failure, so an exception
  // is the way to report it.
  EXPECT_THROW(items->GetCount(), EDispatchCallError) << "a plain adapter raises";
}

TEST_F(ZebDispAdapters, ACallTravelsAsTheContractSays) {
  auto module = TScriptObject::Create();
  auto document = TScriptObject::Create();
  // A nil view is enough, because the test looks at the call that arrives and not at its result.
  module->Answer(131, Variant(static_cast<IDispatch*>(nullptr)));
  module->Answer(125, Variant("Script"));
  ComPtr<IServerModule> adapter = AdapterOf<IServerModule>(Disp(module));
  // The document is itself an adapter over the plug-in's object: it arrives unwrapped.
  ComPtr<IServerDocument> documentAdapter = AdapterOf<IServerDocument>(Disp(document));
  ComPtr<IServerDocumentView> view;
  ASSERT_EQ(adapter->CreateServerDocView("Editor", documentAdapter.Get(), view.Put()), S_OK);
  const TScriptCall* call = module->LastCall(131);
  ASSERT_NE(call, nullptr);
  EXPECT_TRUE(call->Iid.IsNull());
  EXPECT_EQ(call->Locale, 0u);
  EXPECT_EQ(call->Flags, DISPATCH_METHOD);
  EXPECT_EQ(call->NamedArgs, 0u);
  EXPECT_TRUE(call->WantsResult);
  // The arguments are recorded in array order, last one first: the call ("Editor", document)
  // arrives as the document, then the text.
  ASSERT_EQ(call->Args.size(), 2u);
  EXPECT_EQ(call->Args[0].Type(), varDispatch);
  // Unwrapping matters because the plug-in knows its own object and would otherwise get a foreign
  // one back.
  EXPECT_EQ(call->Args[0].AsDispatch().Get(), Disp(document)) << "the document first in the array";
  EXPECT_EQ(call->Args[1].Type(), varOleStr);
  EXPECT_EQ(call->Args[1].AsString(), "Editor");

  std::string name;
  ASSERT_EQ(adapter->GetModuleName(name), S_OK);
  EXPECT_EQ(name, "Script");
  // A call with a result and no arguments may be meant for a method or a property, so it carries
  // both flags. The call above has a result too, but also arguments, and goes as a method alone.
  EXPECT_EQ(module->LastCall(125)->Flags, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
  // DispID 116 has no answer, so the call fails, yet it is recorded and its flags can be checked.
  EXPECT_EQ(adapter->ApplicationIdle(), E_UNEXPECTED);
  EXPECT_EQ(module->LastCall(116)->Flags, DISPATCH_METHOD) << "no result wanted";
  EXPECT_FALSE(module->LastCall(116)->WantsResult);

  document->On(73, [](DISPPARAMS&, Variant*) { return S_OK; });
  ASSERT_EQ(documentAdapter->SetModified(true), S_OK);
  const Variant& flag = document->LastCall(73)->Args[0];
  EXPECT_EQ(flag.Type(), varBoolean);
  // True travels as -1, the value automation uses for it, and not as 1.
  EXPECT_EQ(flag.AsInt(), -1);

  auto view2 = TScriptObject::Create();
  view2->Answer(65, Variant("state"));
  ComPtr<IServerView> serverView = AdapterOf<IServerView>(Disp(view2));
  std::string state;
  // The index 2 is sent as a flag, so the plug-in cannot tell it from 1.
  ASSERT_EQ(serverView->GetFavoritesViewState(2, state), S_OK);
  EXPECT_EQ(state, "state");
  EXPECT_EQ(view2->LastCall(65)->Args[0].Type(), varBoolean);
  EXPECT_TRUE(view2->LastCall(65)->Args[0].AsBool()) << "an index other than 0 goes as true";
}

TEST_F(ZebDispAdapters, HandlesAndOutArgumentsComeBackWhole) {
  auto form = TScriptObject::Create();
  // The value needs more than 32 bits; cut to an int32 it would lose the 5 and the comparison
  // below would fail.
  const HWND window = reinterpret_cast<HWND>(uintptr_t(0x0000000500010007ull));
  form->Answer(54, Variant(int64_t(0x0000000500010007ll)));
  // Writes 10, 20, 30 and 40 into the arguments in call order, so a mix-up of positions would show
  // in the bounds.
  form->On(52, [](DISPPARAMS& params, Variant*) {
    for (uint32_t i = 0; i < 4; ++i)
      if (HRESULT status = SetByRef(params, i, Variant(int32_t(10 * (i + 1)))); Failed(status)) return status;
    return S_OK;
  });
  ComPtr<IExternalForm> adapter = AdapterOf<IExternalForm>(Disp(form));
  HWND answered = nullptr;
  ASSERT_EQ(adapter->GetHandle(answered), S_OK);
  EXPECT_EQ(answered, window);
  // Four different values, so that each can be recognised in the recorded call.
  int32_t left = 1, top = 2, width = 3, height = 4;
  ASSERT_EQ(adapter->GetBounds(left, top, width, height), S_OK);
  EXPECT_EQ(left, 10);
  EXPECT_EQ(top, 20);
  EXPECT_EQ(width, 30);
  EXPECT_EQ(height, 40);
  const TScriptCall* call = form->LastCall(52);
  // Index 3 of four is the first argument, left, which went in as 1.
  EXPECT_EQ(call->Args[3].AsInt(), 1) << "the current values go in";
  EXPECT_TRUE(call->ByRef[0]);
}

TEST_F(ZebDispAdapters, LaunchCommandCopiesBackWhatFitsTheBuffer) {
  auto launcher = TScriptObject::Create();
  launcher->On(135, [](DISPPARAMS& params, Variant*) { return SetByRef(params, 1, Variant("ABCDEFGHIJKLMNOPQRST")); });
  ComPtr<ICommandLauncher> adapter = AdapterOf<ICommandLauncher>(Disp(launcher));
  // Eleven places hold ten characters and the terminator, so the answer of 20 letters is cut after
  // "J".
  TTextBuffer buffer(11, "In=1");
  ASSERT_EQ(adapter->LaunchCommand("Answer", buffer, nullptr), S_OK);
  EXPECT_EQ(buffer.Text(), "ABCDEFGHIJ");
  const TScriptCall* call = launcher->LastCall(135);
  ASSERT_EQ(call->Args.size(), 3u);
  EXPECT_EQ(call->Args[2].AsString(), "Answer");
  // The record shows what went in, not the text the handler wrote back afterwards.
  EXPECT_EQ(call->Args[1].AsString(), "In=1");
  EXPECT_TRUE(call->ByRef[1]);

  // A buffer of size 0 stands for no buffer: an empty text goes out, and what comes back is
  // dropped without an error.
  TTextBuffer none(0);
  ASSERT_EQ(adapter->LaunchCommand("Answer", none, nullptr), S_OK);
  EXPECT_EQ(launcher->LastCall(135)->Args[1].AsString(), "");
  EXPECT_EQ(none.Text(), "");
}

TEST_F(ZebDispAdapters, GetCommandStateCopiesTheTextsThatHaveABufferAndTheFlags) {
  auto launcher = TScriptObject::Create();
  // In call order the arguments are the command, the parameters, the context, enabled, checked,
  // visible, caption and image, so 3 to 5 are the flags and 6 and 7 the texts.
  launcher->On(136, [](DISPPARAMS& params, Variant*) {
    SetByRef(params, 1, Variant("State=Extra"));
    SetByRef(params, 3, Variant(true));
    SetByRef(params, 4, Variant(false));
    // A number instead of a flag; any value other than 0 must count as true.
    SetByRef(params, 5, Variant(int32_t(7)));
    SetByRef(params, 6, Variant("Caption"));
    return SetByRef(params, 7, Variant("answer.bmp"));
  });
  ComPtr<ICommandLauncher> adapter = AdapterOf<ICommandLauncher>(Disp(launcher));
  // The caption has no buffer, so the text answered for it has nowhere to go and must be left out
  // while the image is still copied.
  TTextBuffer parameters(64, "A=1"), caption(0), image(64);
  int32_t enabled = 0, checked = 5, visible = 0;
  ASSERT_EQ(adapter->GetCommandState("Answer", parameters, nullptr, enabled, checked, visible, caption, image), S_OK);
  EXPECT_EQ(parameters.Text(), "State=Extra");
  EXPECT_EQ(image.Text(), "answer.bmp");
  EXPECT_EQ(caption.Text(), "");
  // Flags come back as -1 or 0 whatever the plug-in sent, so the 7 for visible also becomes -1.
  EXPECT_EQ(enabled, -1);
  EXPECT_EQ(checked, 0);
  EXPECT_EQ(visible, -1);
  const TScriptCall* call = launcher->LastCall(136);
  ASSERT_EQ(call->Args.size(), 8u);
  // Eight arguments in reverse put checked, argument 4, at index 3, and enabled, argument 3, at
  // index 4.
  EXPECT_EQ(call->Args[3].Type(), varBoolean) << "checked goes as a flag";
  EXPECT_TRUE(call->Args[3].AsBool());
  EXPECT_FALSE(call->Args[4].AsBool()) << "enabled was 0";
}

TEST_F(ZebDispAdapters, NavigateToConvertsTheFormsHard) {
  auto provider = TScriptObject::Create();
  auto form = TScriptObject::Create();
  // Fills in the first form, argument 4, and leaves the second untouched, which must come back as
  // nil. The function's own result becomes the handled flag.
  provider->On(67, [&](DISPPARAMS& params, Variant* result) {
    SetByRef(params, 4, Variant(static_cast<IDispatch*>(form.Get())));
    *result = Variant(true);
    return S_OK;
  });
  ComPtr<INavigationProvider> adapter = AdapterOf<INavigationProvider>(Disp(provider));
  ComPtr<IExternalForm> first, second;
  bool handled = false;
  ASSERT_EQ(adapter->NavigateTo("zeb", "Home", "", nullptr, first.Put(), second.Put(), handled), S_OK);
  EXPECT_TRUE(handled);
  ASSERT_TRUE(first);
  // The object is a bare script object, so the form handed out is an adapter over it.
  EXPECT_EQ(first.As<IDispatch>().Get(), Disp(form));
  EXPECT_FALSE(second);
}

TEST_F(ZebDispAdapters, TheTextDocumentAdapterRaisesAndRefuses) {
  auto text = TScriptObject::Create();
  ComPtr<ITextDocument> adapter = AdapterOf<ITextDocument>(Disp(text));
  // Returns the text of the exception, or a fixed text when there is none, so a call that wrongly
  // succeeds fails the comparison.
  auto message = [&](auto&& call) -> std::string {
    try {
      call();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "no exception";
  };
  EXPECT_EQ(message([&] { adapter->SaveToStream(nullptr); }), "ITextDocument Adapter does not support SaveToStream");
  EXPECT_EQ(message([&] { adapter->LoadFromStream(nullptr); }), "ITextDocument Adapter does not support LoadFromStream");
  EXPECT_EQ(message([&] { adapter->GetText(); }), "ITextDocument Adapter does not support GetText");
  // The refusals come from the adapter itself, before anything is sent to the object.
  EXPECT_EQ(text->Calls().size(), 0u);
  text->Fail(989, "no lines here");
  EXPECT_NE(message([&] { adapter->LineCount(); }).find("no lines here"), std::string::npos)
      << "the plug-in's text reaches the caller";
  EXPECT_THROW(adapter->CurrentLineNumber(), EDispatchCallError) << "a missing DispID raises";

  // With two arguments, index 1 holds the line number, which is argument 0, and the text goes back
  // through argument 1.
  text->On(990, [](DISPPARAMS& params, Variant*) { return SetByRef(params, 1, Variant("line " + params.rgvarg[1].AsString())); });
  std::string line;
  adapter->GetLine(4, line);
  EXPECT_EQ(line, "line 4");
}

TEST_F(ZebDispAdapters, GetTextAtCursorExSendsATransportSetOwningACopy) {
  auto text = TScriptObject::Create();
  std::array<int32_t, 8> seen{};
  // The object must be able to query the argument for ITransportSet, so it has to arrive as an
  // interface and not as a plain value. Reading the set and then clearing it shows both the
  // content sent and who owns it.
  text->On(1013, [&](DISPPARAMS& params, Variant* result) {
    if (params.cArgs != 1 || params.rgvarg[0].Type() != varUnknown) return DISP_E_TYPEMISMATCH;
    ComPtr<ITransportSet> set = params.rgvarg[0].AsInterface().As<ITransportSet>();
    if (!set) return DISP_E_TYPEMISMATCH;
    set->GetData(seen[0], seen[1], seen[2], seen[3], seen[4], seen[5], seen[6], seen[7]);
    set->SetData(0, 0, 0, 0, 0, 0, 0, 0);
    *result = Variant("word");
    return S_OK;
  });
  ComPtr<ITextDocument> adapter = AdapterOf<ITextDocument>(Disp(text));
  TTextCharSet excluded{};
  // Marks the first and the last byte of the 32-byte set. The set travels as eight 32-bit numbers
  // with the lowest byte first, so byte 31 becomes the top byte of the last number: 0x80 gives
  // 0x80000000.
  excluded[0] = 0x11;
  excluded[31] = 0x80;
  EXPECT_EQ(adapter->GetTextAtCursorEx(excluded), "word");
  EXPECT_EQ(seen[0], 0x11);
  EXPECT_EQ(static_cast<uint32_t>(seen[7]), 0x80000000u);
  EXPECT_EQ(excluded[0], 0x11) << "the plug-in wrote into the copy only";
}

TEST_F(ZebDispAdapters, DrawLargeImageProportionalSendsARectangleObject) {
  auto preview = TScriptObject::Create();
  TRect received;
  preview->On(321, [&](DISPPARAMS& params, Variant*) {
    // The rectangle is read back through IDispatch, as a script would do it, which shows that the
    // object sent answers late-bound calls.
    received = TDispRect(params.rgvarg[0].AsDispatch().Get());
    return S_OK;
  });
  ComPtr<IPreviewImage> adapter = AdapterOf<IPreviewImage>(Disp(preview));
  ASSERT_EQ(adapter->DrawLargeImageProportional(HANDLE(9), TRect{1, 2, 30, 40}), S_OK);
  EXPECT_EQ(received.Left, 1);
  EXPECT_EQ(received.Top, 2);
  EXPECT_EQ(received.Right, 30);
  EXPECT_EQ(received.Bottom, 40);
  const TScriptCall* call = preview->LastCall(321);
  EXPECT_STREQ(ClassNameOf(call->Args[0].AsDispatch().Get()), "TRectWrapper");
  // The handle is the first argument, so it stands last in the array, and it travels as a number.
  EXPECT_EQ(call->Args[1].AsInt(), 9);
}

}  // namespace
