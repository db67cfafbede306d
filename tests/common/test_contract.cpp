/*
 * Checks the contract between the client and its servers: the order of operations in the
 * interfaces, option texts, feature server names, the global client, display names and
 * notifications. The slot tests read vtable offsets out of member function pointers and compare
 * them with fixed numbers, so adding, removing or moving an operation makes them fail. The rest
 * call the helpers with fake clients and documents. The client is global, so a test that needs one
 * installs it and takes it back before the fake goes out of scope.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "common/RT_ClientServerInterface.h"
#include "tests/support/FakeNavigationSystem.h"
#include "tests/support/NullClient.h"
#include "tests/support/NullServerDocument.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Slot numbers as the compiler lays them out. In the Itanium C++ ABI a pointer to a virtual member
// function holds 1 + the byte offset of its vtable entry; the vtable of an interface without a
// virtual destructor holds exactly its operations, so offset / pointer size is the slot.

template <class PMF>
size_t SlotOf(PMF pmf) {
  // Only the first word of the member pointer is copied; the adjustment of the object address that
  // follows it is not needed. With pointers of 8 bytes, the fourth operation has the offset 24 and
  // is held as 25, and (25 - 1) / 8 gives slot 3.
  uintptr_t raw = 0;
  std::memcpy(&raw, &pmf, sizeof raw);
  // For a function that is not virtual the word holds a code address instead of an offset, and the
  // calculation below would give a meaningless slot.
  EXPECT_EQ(raw & 1u, 1u) << "not a virtual member function";
  return (raw - 1) / sizeof(void*);
}

// One virtual function more than I: its slot is the number of slots I has.
template <class I>
struct TSlotProbe : I {
  virtual void ProbeSlot();
};

template <class I>
size_t SlotCount() {
  // IInterface fills slots 0 to 2, so a probe on it lands in slot 3, which is also the number of
  // its operations.
  return SlotOf(&TSlotProbe<I>::ProbeSlot);
}

TEST(ContractSlots, NamedOperationsSitInTheirSlots) {
  EXPECT_EQ(SlotOf(&IInterface::QueryInterface), 0u);
  EXPECT_EQ(SlotOf(&IInterface::Release), 2u);
  // The three operations of IInterface come first, so the first operation of an interface derived
  // from it has slot 3.
  EXPECT_EQ(SlotOf(&IProcessLauncher::PostCommand), 3u);
  EXPECT_EQ(SlotOf(&IProcessLauncher::QueryCommandState), 5u);
  EXPECT_EQ(SlotOf(&IServerModule::CreateDocumentShowOrHide), 21u);
  EXPECT_EQ(SlotOf(&IServerDocument::GetDocumentModifiedDate), 43u);
  EXPECT_EQ(SlotOf(&IServerView::GetIsPanel), 14u);  // after the 11 of IExternalForm
  // Here two parents come before: 3 slots of IInterface, 11 of IExternalForm and 7 of IServerView
  // make 21, the first slot that IServerDocumentView has of its own.
  EXPECT_EQ(SlotOf(&IServerDocumentView::GetOwnerDocument), 21u);
  EXPECT_EQ(SlotOf(&INavigationSystem::ParseAddress), 7u);
  EXPECT_EQ(SlotOf(&INavigationSystem::Navigate), 8u);
  EXPECT_EQ(SlotOf(&INavigationSystem::MapAddress), 10u);
  EXPECT_EQ(SlotOf(&IDocumentLinkInfo::GetCaption), 4u);
  EXPECT_EQ(SlotOf(&IPluginsRegistryItem::GetPath), 5u);
  EXPECT_EQ(SlotOf(&IPluginsRegistryItem::GetStatus), 6u);
  EXPECT_EQ(SlotOf(&IPluginsRegistryItem::GetPlatformVersions), 25u);
  EXPECT_EQ(SlotOf(&IPluginsRegistryItem::SetHRID), 26u);
  EXPECT_EQ(SlotOf(&IPluginsRegistryItem::SetIsSystem), 47u);
  // The last operation of its interface: 47 operations after the 3 inherited ones fill slots 3 to
  // 49. A change anywhere before it would move this number.
  EXPECT_EQ(SlotOf(&IPluginsRegistryItem::RunFinalizeAction), 49u);
  EXPECT_EQ(SlotOf(&IPluginsRegistry::GetCount), 7u);
  EXPECT_EQ(SlotOf(&IPluginsRegistry::Unlock), 13u);
  EXPECT_EQ(SlotOf(&IPluginsPlatformVersions::Clear), 7u);
  EXPECT_EQ(SlotOf(&IUpdatesManager::Reserved8), 8u);
}

TEST(ContractSlots, ClientSlotsKeepTheirNumbersAroundTheReservedOnes) {
  struct Case {
    size_t slot;
    size_t expected;
    const char* name;
  };
  // The reserved operations are there to hold their places. Without Reserved34, for example,
  // AddServerView would move from 36 to 35, and callers built against the old order would reach
  // the wrong function. The rows sit on both sides of each gap, so a shift can be traced to the
  // place where it began.
  const Case cases[] = {
      {SlotOf(&IClient::ClearLoadedDocuments), 3, "ClearLoadedDocuments"},
      {SlotOf(&IClient::GetDefaultExtension), 33, "GetDefaultExtension"},
      {SlotOf(&IClient::Reserved34), 34, "Reserved34"},
      {SlotOf(&IClient::Reserved35), 35, "Reserved35"},
      {SlotOf(&IClient::AddServerView), 36, "AddServerView"},
      {SlotOf(&IClient::GetFirstShownDocumentOfKind), 41, "GetFirstShownDocumentOfKind"},
      {SlotOf(&IClient::Reserved42), 42, "Reserved42"},
      {SlotOf(&IClient::Reserved43), 43, "Reserved43"},
      {SlotOf(&IClient::BeginRecoverySave), 44, "BeginRecoverySave"},
      {SlotOf(&IClient::GetNavigationSystem), 49, "GetNavigationSystem"},
      {SlotOf(&IClient::IsInitialized), 57, "IsInitialized"},
      {SlotOf(&IClient::Reserved58), 58, "Reserved58"},
      {SlotOf(&IClient::GetDocumentKind), 59, "GetDocumentKind"},
      {SlotOf(&IClient::GetWorkspace), 88, "GetWorkspace"},
      {SlotOf(&IClient::CreateClientAPI), 91, "CreateClientAPI"},
      {SlotOf(&IClient::Reserved92), 92, "Reserved92"},
      {SlotOf(&IClient::Reserved93), 93, "Reserved93"},
      {SlotOf(&IClient::GetPluginsRegistry), 94, "GetPluginsRegistry"},
      {SlotOf(&IClient::LoadPreferencesFromVault), 101, "LoadPreferencesFromVault"},
      {SlotOf(&IClient::Reserved102), 102, "Reserved102"},
      {SlotOf(&IClient::GetZebUrlCommandData), 103, "GetZebUrlCommandData"},
      {SlotOf(&IClient::GetProductInfo), 104, "GetProductInfo"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.slot, c.expected) << c.name;
}

TEST(ContractSlots, EveryFullyDeclaredInterfaceHasItsNumberOfOperations) {
  struct Case {
    const char* name;
    size_t slots;
    // Subtracted below so that a row counts just what the interface declares itself: IServerView
    // has 21 slots, IExternalForm has 14, and the difference is 7.
    size_t parentSlots;
    size_t operations;
  };
// Takes the name shown on failure from the type itself, so the two cannot differ. The parent must
// be the direct one, otherwise the operations of those in between are counted as well.
#define ZEB_SLOT_CASE(I, Parent, ops) \
  { #I, SlotCount < I>(), SlotCount < Parent>(), ops }
  // INotification adds nothing to IInterface, so its row is 0 and the operations of the kinds
  // derived from it begin at slot 3.
  const Case cases[] = {
      ZEB_SLOT_CASE(IClient, IInterface, 102),
      ZEB_SLOT_CASE(IProcessLauncher, IInterface, 3),
      ZEB_SLOT_CASE(IPluginsRegistry, IInterface, 11),
      ZEB_SLOT_CASE(IPluginsRegistryItem, IInterface, 47),
      ZEB_SLOT_CASE(IPluginsPlatformVersions, IInterface, 5),
      ZEB_SLOT_CASE(IUpdatesManager, IInterface, 6),
      ZEB_SLOT_CASE(IServerModule, IInterface, 19),
      ZEB_SLOT_CASE(ICommandLauncher, IInterface, 2),
      ZEB_SLOT_CASE(IProcessControl, IInterface, 4),
      ZEB_SLOT_CASE(IServerDocument, IInterface, 41),
      ZEB_SLOT_CASE(IExternalForm, IInterface, 11),
      ZEB_SLOT_CASE(IServerView, IExternalForm, 7),
      ZEB_SLOT_CASE(ICategorizedServerView, IServerView, 2),
      ZEB_SLOT_CASE(IServerDocumentView, IServerView, 3),
      ZEB_SLOT_CASE(IDocumentOptionsView, IExternalForm, 9),
      ZEB_SLOT_CASE(IExternalFormHolder, IInterface, 3),
      ZEB_SLOT_CASE(IFloatingWindow, IInterface, 5),
      ZEB_SLOT_CASE(IOptionsPage, IInterface, 9),
      ZEB_SLOT_CASE(IOptionsFormDataManager, IInterface, 4),
      ZEB_SLOT_CASE(IServerOptions, IInterface, 3),
      ZEB_SLOT_CASE(INotification, IInterface, 0),
      ZEB_SLOT_CASE(ITypedNotification, IInterface, 3),
      ZEB_SLOT_CASE(IDocumentNotification, INotification, 3),
      ZEB_SLOT_CASE(IViewNotification, INotification, 1),
      ZEB_SLOT_CASE(IDocumentFormNotification, INotification, 2),
      ZEB_SLOT_CASE(IModuleNotification, INotification, 2),
      ZEB_SLOT_CASE(ISystemNotification, INotification, 1),
      ZEB_SLOT_CASE(IKorvanPortalNotification, INotification, 2),
      ZEB_SLOT_CASE(INotificationHandler, IInterface, 1),
      ZEB_SLOT_CASE(ITimerHandler, IInterface, 1),
      ZEB_SLOT_CASE(IThreadSynchronize, IInterface, 4),
      ZEB_SLOT_CASE(ITimerManager, IInterface, 5),
      ZEB_SLOT_CASE(INavigationSystem, IInterface, 12),
      ZEB_SLOT_CASE(INavigationProvider, IInterface, 1),
      ZEB_SLOT_CASE(IEventNavigated, IInterface, 2),
      ZEB_SLOT_CASE(IGetImplementor, IInterface, 1),
  };
#undef ZEB_SLOT_CASE
  // Checked as an absolute number, because a change in IInterface would add the same amount to
  // both sides of the differences below and cancel out.
  EXPECT_EQ(SlotCount<IInterface>(), 3u);
  for (const Case& c : cases) EXPECT_EQ(c.slots - c.parentSlots, c.operations) << c.name;
}

// ---------------------------------------------------------------------------------------------
// Option texts

TEST(ContractOptions, ConfirmationOptionFromText) {
  // Case is ignored but spacing is not: NEVER is recognised, while "ask first" with a blank is an
  // unknown text. Unknown and empty texts give coAskIfModified.
  const std::pair<const char*, TConfirmationOption> cases[] = {
      {"askfirst", coAskFirst},       {"NEVER", coNever},    {"AskIfModified", coAskIfModified}, {"always", coAlways},
      {"ask first", coAskIfModified}, {"", coAskIfModified},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(TextToConfirmationOption(text), expected) << text;
}

TEST(ContractOptions, DocumentsBarGroupingFromText) {
  // The option also accepts an on/off value, where TRUE or 1 means grouping by document kind.
  // Apart from case the texts must match exactly, so " 1" with its blank, 2 and ByProject without
  // a blank all give dbgNone.
  const std::pair<const char*, TDocumentsBarGrouping> cases[] = {
      {"TRUE", dbgByDocKind},
      {"1", dbgByDocKind},
      {"false", dbgNone},
      {"0", dbgNone},
      {"2", dbgNone},
      {" 1", dbgNone},
      {"by project", dbgByProject},
      {"BY DOCUMENT KIND", dbgByDocKind},
      {"none", dbgNone},
      {"ByProject", dbgNone},
      {"", dbgNone},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(TextToDocumentsBarGrouping(text), expected) << text;
}

TEST(ContractOptions, TextsRoundTripAndValuesOutsideRaise) {
  // The loops step through the numbers between the first and last option, so an option added
  // inside that range is covered without a change here.
  for (int v = dbgNone; v <= dbgByProject; ++v) {
    auto value = static_cast<TDocumentsBarGrouping>(v);
    EXPECT_EQ(TextToDocumentsBarGrouping(DocumentsBarGroupingToText(value)), value);
  }
  for (int v = coNever; v <= coAlways; ++v) {
    auto value = static_cast<TConfirmationOption>(v);
    EXPECT_EQ(TextToConfirmationOption(ConfirmationOptionToText(value)), value);
  }
  EXPECT_EQ(DocumentsBarGroupingToText(dbgByDocKind), "By Document Kind");
  EXPECT_EQ(ConfirmationOptionToText(coAskIfModified), "AskIfModified");
  // A number outside the options raises an error, unlike an unknown text, which falls back to a
  // default.
  EXPECT_THROW(DocumentsBarGroupingToText(static_cast<TDocumentsBarGrouping>(3)), EConvertError);
  EXPECT_THROW(ConfirmationOptionToText(static_cast<TConfirmationOption>(-1)), EConvertError);
}

// ---------------------------------------------------------------------------------------------
// Feature server names

TEST(ContractFeatureNames, RecognisedAndExtracted) {
  // The name must begin and end with a percent sign. In "%" the same character does both, so it
  // counts, although there is no feature in it.
  const std::pair<const char*, bool> names[] = {{"%", true},          {"%%", true},     {"%Workfield%", true},
                                                {"Workfield", false}, {"%Work", false}, {"Work%", false},
                                                {"", false}};
  for (const auto& [name, expected] : names) EXPECT_EQ(IsFeatureServerName(name), expected) << name;

  // At most one percent sign is taken from each end, whether or not the name is a feature server
  // name: "%%%" keeps its middle one, "%" becomes empty and "%Work" loses just the first.
  const std::pair<const char*, const char*> extracted[] = {
      {"%Workfield%", "Workfield"}, {"%", ""}, {"%%%", "%"}, {"Workfield%", "Workfield"}, {"%Work", "Work"}, {"", ""}};
  for (const auto& [name, expected] : extracted) EXPECT_EQ(ExtractFeatureName(name), expected) << name;
  EXPECT_EQ(MakeFeatureServerName("Workfield"), "%Workfield%");
}

// ---------------------------------------------------------------------------------------------
// The global client

TEST(ContractClient, SetClientThenNil) {
  TNullClient client;
  SetClient(&client);
  EXPECT_EQ(GetClient().Get(), static_cast<IClient*>(&client));
  // This also keeps the global client from pointing to an object that ends with the test.
  SetClient(nullptr);
  EXPECT_FALSE(GetClient());
}

struct TWorkspaceClient : TNullClient {
  // The status GetWorkspace answers; it is independent of the pointer, so a test can combine a
  // failure with a pointer that is not null.
  HRESULT status = S_OK;
  IZebWorkSpace* left = nullptr;  // what the failing call leaves behind
  HRESULT GetWorkspace(IZebWorkSpace** workspace) override {
    *workspace = left;
    return status;
  }
};

TEST(ContractClient, GetWorkspaceAnswersNilWithTheFailure) {
  // Not a real object and never used as one; it shows whether the output is overwritten when there
  // is no client.
  IZebWorkSpace* workspace = reinterpret_cast<IZebWorkSpace*>(0x1);
  EXPECT_EQ(GetWorkspace(&workspace), E_FAIL) << "no client";
  EXPECT_EQ(workspace, nullptr);
  // There is still no client here, yet the answer is E_POINTER and not E_FAIL, so the argument is
  // checked first.
  EXPECT_EQ(GetWorkspace(nullptr), E_POINTER);

  TWorkspaceClient client;
  TScopedClient scope(&client);
  client.status = E_UNEXPECTED;
  // The pointer left by a failing call must be dropped without being used: calling anything on
  // 0x1, even Release, would crash.
  client.left = reinterpret_cast<IZebWorkSpace*>(0x1);
  workspace = nullptr;
  EXPECT_EQ(GetWorkspace(&workspace), E_UNEXPECTED);
  EXPECT_EQ(workspace, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Display names

struct TNavigatingClient : TNullClient {
  TFakeNavigationSystem navigation;
  HRESULT GetNavigationSystem(INavigationSystem** system) override {
    *system = &navigation;
    // The navigation system is a member of the client, but the pointer is handed out with a
    // reference, as for any other object.
    navigation.AddRef();
    return S_OK;
  }
};

struct TNamedDocument : TNullServerDocument {
  std::string fileName;
  // Can be set to a failure while the name is still filled in, so that the status alone decides
  // what the caller does.
  HRESULT fileNameStatus = S_OK;
  explicit TNamedDocument(std::string name) : fileName(std::move(name)) {}
  HRESULT GetFileName(std::string& name) override {
    name = fileName;
    return fileNameStatus;
  }
};

// Both bases lead back to IInterface, so its three operations are overridden here once to serve
// pointers of either kind.
struct TCaptionedDocument : TNamedDocument, IDocumentLinkInfo {
  std::string caption;
  TCaptionedDocument(std::string name, std::string text) : TNamedDocument(std::move(name)), caption(std::move(text)) {}
  // Adds the link information to what the plain document answers. The cast matters because the
  // second base lies at a different address from the start of the object, and the caller will use
  // the pointer as exactly that interface.
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    if (obj && iid == IDocumentLinkInfo::IID) {
      *obj = static_cast<IDocumentLinkInfo*>(this);
      return S_OK;
    }
    return TNamedDocument::QueryInterface(iid, obj);
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT GetCurrentLink(std::string& link) override {
    link.clear();
    return S_OK;
  }
  HRESULT GetCaption(std::string& text) override {
    text = caption;
    return S_OK;
  }
  HRESULT ShowsLink(const std::string&, bool& shows) override {
    shows = false;
    return S_OK;
  }
  HRESULT HandlesProtocol(const std::string&, bool& handles) override {
    handles = false;
    return S_OK;
  }
};

TEST(ContractDisplayName, CaptionThenZebPathThenFileName) {
  // No document gives an empty name and not an error.
  EXPECT_EQ(GetDocumentDisplayName(nullptr), "");

  TNavigatingClient client;
  TScopedClient scope(&client);
  const std::pair<const char*, const char*> files[] = {
      {"Zeb://Home", "Home"},
      {"zeb://Pages/Start/?Mode=1", "Pages/Start"},
      {"C:\\Boards\\main.BrdDoc", "main.BrdDoc"},
      {"/home/ann/boards/main.BrdDoc", "main.BrdDoc"},
      {"http://host/docs/guide.pdf", "guide.pdf"},
      {"Zebra://x/y", "y"},
      {"plain.txt", "plain.txt"},
  };
  for (const auto& [file, expected] : files) {
    TNamedDocument document(file);
    EXPECT_EQ(GetDocumentDisplayName(&document), expected) << file;
  }

  // The same address as in the first case above, which gave Home; with a caption present the
  // address is not used.
  TCaptionedDocument captioned("Zeb://Home", "Start Page");
  EXPECT_EQ(GetDocumentDisplayName(&captioned), "Start Page");
  TCaptionedDocument uncaptioned("/a/b.SchSheet", "");
  EXPECT_EQ(GetDocumentDisplayName(&uncaptioned), "b.SchSheet") << "an empty caption falls through";
}

TEST(ContractDisplayName, WithoutClientTheFileNamePartAndFailuresRaise) {
  TNamedDocument document("Zeb://Home/Start");
  // With no client there is no navigation system to ask, so the Zeb address is treated like a path
  // and only its last part is left, where the whole would be Home/Start.
  EXPECT_EQ(GetDocumentDisplayName(&document), "Start");
  // The name is still filled in, so the error below must come from the status.
  document.fileNameStatus = E_FAIL;
  EXPECT_THROW(GetDocumentDisplayName(&document), EOleError);
}

// ---------------------------------------------------------------------------------------------
// Notifications

std::string TypeOf(ITypedNotification* notification) {
  // Starts with a text that no kind uses, so a getter that wrote nothing would be noticed.
  std::string type = "unset";
  EXPECT_EQ(notification->GetNotificationType(type), S_OK);
  return type;
}

// Takes the first reference of a new notification, as ITypedNotification.
template <class T>
ComPtr<ITypedNotification> Typed(T* notification) {
  // The returned pointer keeps the notification alive, so a raw pointer to it may be used only as
  // long as that one is held.
  ComPtr<ITypedNotification> typed;
  EXPECT_TRUE(Supports(notification->AsNotification(), typed));
  return typed;
}

TEST(ContractNotifications, EveryKindReportsItsTypeText) {
  TNullServerDocument document;
  // The three ways of making a document notification, from a document, a name or both, share one
  // type text, and the code has no influence on it. TTypedNotification is the exception among
  // these: its text is passed in.
  const std::pair<ComPtr<ITypedNotification>, const char*> cases[] = {
      {Typed(NewInstance<TDocumentNotification>(0, &document)), "korvan.zeb.document"},
      {Typed(NewInstance<TDocumentNotification>(3, std::string("gen.txt"))), "korvan.zeb.document"},
      {Typed(NewInstance<TDocumentNotification>(25, std::string("old.txt"), &document)), "korvan.zeb.document"},
      {Typed(NewInstance<TViewNotification>(6)), "korvan.zeb.view"},
      {Typed(NewInstance<TDocumentFormNotification>(1, HWND(42))), "korvan.zeb.documentform"},
      {Typed(NewInstance<TModuleNotification>("SCH", 0)), "korvan.zeb.module"},
      {Typed(NewInstance<TSystemNotification>(22)), "korvan.zeb.system"},
      {Typed(NewInstance<TKorvanPortalNotification>(10, "Designer")), "korvan.zeb.portal"},
      {Typed(NewInstance<TTypedNotification>("korvan.zeb.shutdown", nullptr, 0)), "korvan.zeb.shutdown"},
  };
  for (const auto& [notification, expected] : cases) EXPECT_EQ(TypeOf(notification.Get()), expected);
}

TEST(ContractNotifications, KindInterfacesAnswerCodeAndField) {
  TNullServerDocument document;
  ComPtr<ITypedNotification> renamed =
      Typed(NewInstance<TDocumentNotification>(25, std::string("old.SchSheet"), &document));
  // Each kind has its own interface for its code and field, which is reached by asking the typed
  // notification for it.
  ComPtr<IDocumentNotification> doc = renamed.As<IDocumentNotification>();
  ASSERT_TRUE(doc);
  int32_t code = 0;
  ComPtr<IServerDocument> server;
  std::string oldName;
  EXPECT_EQ(doc->GetCode(code), S_OK);
  EXPECT_EQ(doc->GetServerDocument(server.Put()), S_OK);
  EXPECT_EQ(doc->GetOldFileName(oldName), S_OK);
  EXPECT_EQ(code, 25);
  EXPECT_EQ(server.Get(), &document);
  EXPECT_EQ(oldName, "old.SchSheet");

  ComPtr<ITypedNotification> generated = Typed(NewInstance<TDocumentNotification>(3, std::string("gen.txt")));
  EXPECT_EQ(generated.As<IDocumentNotification>()->GetServerDocument(server.Put()), S_OK);
  EXPECT_FALSE(server) << "a generated document has no server document";

  ComPtr<ITypedNotification> module = Typed(NewInstance<TModuleNotification>("PCB", 0));
  std::string name;
  EXPECT_EQ(module.As<IModuleNotification>()->GetModuleName(name), S_OK);
  EXPECT_EQ(name, "PCB");

  // The handle is just stored and given back, so any number will do and no window is needed.
  ComPtr<ITypedNotification> form = Typed(NewInstance<TDocumentFormNotification>(1, HWND(0x1234)));
  HWND handle = 0;
  EXPECT_EQ(form.As<IDocumentFormNotification>()->GetHandle(handle), S_OK);
  EXPECT_EQ(handle, HWND(0x1234));

  ComPtr<ITypedNotification> portal = Typed(NewInstance<TKorvanPortalNotification>(2, "Designer"));
  EXPECT_EQ(portal.As<IKorvanPortalNotification>()->GetApplicationName(name), S_OK);
  EXPECT_EQ(name, "Designer");
  EXPECT_FALSE(portal.As<IDocumentNotification>()) << "only the declared kind is answered";
}

TEST(ContractNotifications, TypedNotificationCarriesDataAndCode) {
  TNullServerDocument payload;
  // Any object can be the data; a document is used here because one is at hand, and it comes back
  // as the same object.
  ComPtr<ITypedNotification> typed = Typed(NewInstance<TTypedNotification>("korvan.zeb.custom", &payload, 7));
  ASSERT_TRUE(typed);
  int32_t code = 0;
  ComPtr<IInterface> data;
  EXPECT_EQ(typed->GetNotificationCode(code), S_OK);
  EXPECT_EQ(typed->GetNotificationData(data.Put()), S_OK);
  EXPECT_EQ(code, 7);
  EXPECT_EQ(data.Get(), static_cast<IInterface*>(&payload));
  EXPECT_TRUE(typed.As<IDispatch>()) << "typed notifications answer late-bound calls";
  EXPECT_EQ(typed->GetNotificationData(nullptr), E_POINTER);
}

// A kind of our own declaring two interfaces, and a subclass declaring none.
class TTwoKindNotification : public TNotificationWithCode, public IViewNotification, public ISystemNotification {
  // The order of the interfaces matters: the last one listed supplies the type when no text has
  // been set.
  ZEB_CLASS(TTwoKindNotification, TNotificationWithCode, IViewNotification, ISystemNotification)

 public:
  using TNotificationWithCode::TNotificationWithCode;
  // One override answers for both interfaces and passes on the code stored by the base class.
  HRESULT GetCode(int32_t& code) override { return GetNotificationCode(code); }
};

class TPlainSubNotification : public TTwoKindNotification {
  // Lists no interface, so the search for a type has to go on to the parent class.
  ZEB_CLASS_DESCRIPTOR(TPlainSubNotification, TTwoKindNotification)

 public:
  using TTwoKindNotification::TTwoKindNotification;
};

TEST(ContractNotifications, WithoutTypeTextTheLastInterfaceOfTheMostDerivedDeclaringClass) {
  ComPtr<ITypedNotification> bare = Typed(NewInstance<TNotificationWithCode>(0));
  // With no text set, the type is an interface id written out as text. The literal fixes that id,
  // so changing it would show here.
  EXPECT_EQ(TypeOf(bare.Get()), "{99F0E16B-92D2-4FA9-8C31-13634E0C1326}");

  ComPtr<ITypedNotification> two = Typed(NewInstance<TTwoKindNotification>(0));
  EXPECT_EQ(TypeOf(two.Get()), GUIDToString(ISystemNotification::IID));
  ComPtr<ITypedNotification> sub = Typed(NewInstance<TPlainSubNotification>(0));
  // The subclass gives the same answer as its parent, not the one for the bare notification above,
  // so the search stops at the nearest class that lists interfaces.
  EXPECT_EQ(TypeOf(sub.Get()), GUIDToString(ISystemNotification::IID));

  // Kept as a raw pointer because the text is set through the class and not through the interface;
  // it stays valid while typed holds the object.
  auto* named = NewInstance<TNotificationWithCode>(5);
  ComPtr<ITypedNotification> typed = Typed(named);
  // A text set after creation takes the place of the interface id.
  named->SetNotificationType("korvan.zeb.mine");
  EXPECT_EQ(TypeOf(typed.Get()), "korvan.zeb.mine");
}

}  // namespace
