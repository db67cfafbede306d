// The adapter table as a whole: registration order and names, DispIDs unique across interfaces,
// inherited operations keeping their DispIDs in every descendant.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "api/ZebDispAdapters.h"
#include "tests/api/AdapterTestSupport.h"
#include "tests/support/ScriptObject.h"

namespace {

// Compares the adapter registry with a fixed list, then drives adapters over a scripted object to
// see which DispIDs reach it. SetUp makes sure the registration has run, because the lookups and
// GetAdapterCallback depend on it, and TearDown empties the adapter cache between tests. SentBy
// joins the parts: it runs a helper such as CallExternalForm through an adapter and returns the
// recorded DispIDs, which are compared with the consecutive numbers from Range. The order of the
// calls inside those helpers is therefore part of what is expected.
class AdapterTable : public ::testing::Test {
 protected:
  void SetUp() override { EnsureLateBoundAdapters(); }
  void TearDown() override { ClearDispAdapterCache(); }

  // The DispIDs the object received, in order, from the calls `run` makes through the adapter of
  // the GUID over a plug-in object that accepts everything.
  template <class I, class Run>
  static std::vector<DISPID> SentBy(const GUID& adapterIid, Run run) {
    auto plugin = TScriptObject::Create();
    plugin->AcceptAll();
    IInterface* out = nullptr;
    EXPECT_EQ(GetAdapterCallback(&adapterIid, plugin.Get(), &out), S_OK);
    // Adopt takes over the reference the callback handed out, without adding another.
    ComPtr<IInterface> adapter = ComPtr<IInterface>::Adopt(out);
    // The adapter may be a descendant's, such as the one for ICategorizedServerView, and must
    // still answer the base interface whose calls are made.
    ComPtr<I> as = adapter.As<I>();
    EXPECT_TRUE(as);
    // EXPECT does not stop the function, so a missing interface is skipped here; the list then
    // stays empty and the caller's comparison fails without a crash.
    if (as) run(as.Get());
    std::vector<DISPID> ids;
    // The record starts with the object's creation, so a call sent while the adapter was being
    // made would show up here as an extra DispID.
    for (const TScriptCall& call : plugin->Calls()) ids.push_back(call.DispId);
    return ids;
  }
};

// Both ends are included: Range(60, 66) gives seven numbers. A first above last gives an empty
// list.
std::vector<DISPID> Range(DISPID first, DISPID last) {
  std::vector<DISPID> ids;
  for (DISPID id = first; id <= last; ++id) ids.push_back(id);
  return ids;
}

// Calls the operations in DispID order, from SetParentWindow as 49 to FocusFirstTabStop as 59.
// Moving a line here breaks the comparison although the adapter is right.
void CallExternalForm(IExternalForm* form) {
  int32_t a = 0, b = 0, c = 0, d = 0;
  std::string text;
  HWND window = nullptr;
  form->SetParentWindow(nullptr);
  form->ParentWindowCreated();
  form->ParentWindowDestroyed();
  form->GetBounds(a, b, c, d);
  form->GetCaption(text);
  form->GetHandle(window);
  form->Hide();
  form->SetBounds(1, 2, 3, 4);
  form->SetFocus();
  form->Show();
  form->FocusFirstTabStop();
}

// The same scheme for the seven operations a server view adds, from GetIsPanel as 60 to
// SetFavoritesViewState as 66.
void CallServerView(IServerView* view) {
  int32_t panel = 0;
  std::string text;
  view->GetIsPanel(panel);
  view->GetViewName(text);
  view->GetViewState(text);
  view->SetViewState("s");
  view->ReceiveNotification(nullptr);
  view->GetFavoritesViewState(0, text);
  view->SetFavoritesViewState("s");
}

TEST_F(AdapterTable, ThirtyOneAdaptersInRegistrationOrderEachRegisteredOnce) {
  const std::vector<std::string> expected = {
      "DragDropObject", "ExternalForm", "ServerView", "NavigationProvider", "Notification",
      "ExternalFormHolder", "ServerDocument", "ServerDocumentView", "ServerModule", "CommandLauncher",
      "ProcessControl", "FloatingWindow", "NotificationHandler", "TimerHandler", "PreviewImage",
      "SearchResults", "SearchProvider", "OptionsStorage", "DocumentOptionsView", "CategorizedServerView",
      "EventNavigated", "Strings", "OptionsFormDataManager", "OptionsPage", "ServerOptions",
      "ThreadSynchronize", "TextDocument", "InterfaceList", "ToolChainOptionsStorage",
      "DataForProjectReleaseNotification", "ExternalRevisionDetailsFrame"};
  const std::vector<TDispAdapterInfo>& classes = DispAdapterClasses();
  // Must stop the test on a mismatch, since the loop below indexes both lists with the same
  // number.
  ASSERT_EQ(classes.size(), expected.size());
  std::set<GUID> iids;
  std::set<const TAdapterClass*> bound;
  for (size_t i = 0; i < classes.size(); ++i) {
    const TDispAdapterInfo& info = classes[i];
    EXPECT_EQ(info.ServiceName(), expected[i]);
    // The class name follows from the service name: "Strings" gives "TStrings_Adapter".
    EXPECT_EQ(std::string(info.ClassName), "T" + expected[i] + "_Adapter");
    // The insertion reports false for a value already present, so a GUID or a class registered
    // twice is named here.
    EXPECT_TRUE(iids.insert(info.Iid).second) << info.ClassName;
    EXPECT_TRUE(bound.insert(info.Class).second) << info.ClassName;
    EXPECT_EQ(FindAdapterClass(info.Iid), info.Class) << info.ClassName;
    std::string name;
    EXPECT_TRUE(FindServiceName(info.Iid, name));
    EXPECT_EQ(name, expected[i]);
    EXPECT_STREQ(info.Class->Descriptor->ClassName, info.ClassName);
  }
  // An interface that has no adapter must give null, not some default class.
  EXPECT_EQ(FindAdapterClass(IClient::IID), nullptr);
}

TEST_F(AdapterTable, DispIdsAreUniqueAcrossInterfaces) {
  std::map<DISPID, std::string> owners;
  // Entered beforehand, so that an operation numbered 1023 is reported as a clash with the service
  // query.
  owners[1023] = "SupportsService";
  for (const TDispAdapterOperation& operation : DispAdapterOperations()) {
    // Several operations share this marker for "sends nothing", so it must stay out of the
    // uniqueness check.
    if (operation.DispId == ZEB_NO_DISPID) continue;
    const std::string owner = std::string(operation.ClassName) + "." + operation.Operation;
    // A failed emplace leaves the first owner in place, which lets the message name both
    // operations.
    auto [entry, inserted] = owners.emplace(operation.DispId, owner);
    EXPECT_TRUE(inserted) << operation.DispId << " of " << owner << " is also " << entry->second;
  }
  // The operations that send nothing: GetClient and the three refused text-document operations.
  std::set<std::string> silent;
  for (const TDispAdapterOperation& operation : DispAdapterOperations())
    if (operation.DispId == ZEB_NO_DISPID) silent.insert(std::string(operation.ClassName) + "." + operation.Operation);
  EXPECT_EQ(silent, (std::set<std::string>{"TServerModule_Adapter.GetClient", "TTextDocument_Adapter.SaveToStream",
                                           "TTextDocument_Adapter.LoadFromStream", "TTextDocument_Adapter.GetText"}));
}

TEST_F(AdapterTable, InheritedOperationsKeepTheirDispIdsInEveryDescendant) {
  for (const GUID& iid : {IExternalForm::IID, IServerView::IID, IServerDocumentView::IID,
                          ICategorizedServerView::IID, IDocumentOptionsView::IID})
    EXPECT_EQ(SentBy<IExternalForm>(iid, CallExternalForm), Range(49, 59)) << GUIDToString(iid);
  for (const GUID& iid : {IServerView::IID, IServerDocumentView::IID, ICategorizedServerView::IID})
    EXPECT_EQ(SentBy<IServerView>(iid, CallServerView), Range(60, 66)) << GUIDToString(iid);
  // Ten calls in DispID order, from AddExternalParameter as 378 to ModifyExternalParameter as 387.
  auto storage = [](IOptionsStorage* options) {
    std::string text;
    bool exists = false;
    options->AddExternalParameter("s", "n", "v");
    options->ClearExternalParameters("s");
    options->GetExternalParameterValue("s", "n", "d", text);
    options->DeleteExternalParameter("s", "n");
    options->GetSectionText("s", text);
    options->SectionExists("s", exists);
    options->GetFileName(text);
    options->BeginUpdate();
    options->EndUpdate();
    options->ModifyExternalParameter("s", "n", "v");
  };
  // The adapter is made for the descendant interface but called through the base one, so the base
  // numbers must come back unchanged.
  EXPECT_EQ(SentBy<IOptionsStorage>(IToolChainOptionsStorage::IID, storage), Range(378, 387));
}

}  // namespace
