/*
 * Stands in for the application around the document-kind and navigation code, so that this code
 * runs without the real program. A fake client hands out fake product data, documents, workspace
 * and timers, which answer what a test has set and record what they were asked. Navigation,
 * options and the lookup of document kinds go through the program's own code instead. The fixture
 * installs the client and a message-box routine as process-wide state in SetUp and clears them in
 * TearDown, so nothing of a test's set-up may be relied on after it.
 */
#include "tests/vfs/KindsTestSupport.h"

#include <filesystem>

#include "catalog/ProductInfo.h"
#include "catalog/ServerRecords.h"
#include "common/RT_PDFViewer.h"
#include "base/RT_Text.h"
#include "common/Rt_Locations.h"
#include "preferences/CloudPreferences.h"
#include "preferences/OptionsManager.h"
#include "vfs/kinds/VFSDocumentKind.h"
#include "vfs/kinds/VFSFileExtensions.h"
#include "vfs/navigation/ZebNavigationSystem.h"

namespace kinds_test {

// ---- Product descriptor ---------------------------------------------------------------------------

HRESULT TFakeProductInfo::ImplementingServerName(std::string& name) {
  name.clear();
  return S_OK;
}

HRESULT TFakeProductInfo::ProductInfoGetValue(const std::string& section, const std::string& name,
                                              std::string& value) {
  // A missing entry reads as empty text and still succeeds; only ProductInfoTryGetValue tells
  // missing from empty.
  auto it = Values.find({section, name});
  value = it == Values.end() ? std::string() : it->second;
  return S_OK;
}

HRESULT TFakeProductInfo::ProductInfoTryGetValue(const std::string& section, const std::string& name,
                                                 std::string& value, int32_t& found) {
  auto it = Values.find({section, name});
  // True is -1 in these integer flags, not 1. When the entry is missing, value is left as the
  // caller passed it.
  found = it == Values.end() ? 0 : -1;
  if (found) value = it->second;
  return S_OK;
}

HRESULT TFakeProductInfo::SupportsUIFeature(const std::string& feature, int32_t defaultValue, int32_t& on) {
  auto it = Features.find(feature);
  // A feature the test did not list takes the caller's default unchanged; a listed one answers -1
  // or 0, whatever the default.
  on = it == Features.end() ? defaultValue : (it->second ? -1 : 0);
  return S_OK;
}

HRESULT TFakeProductInfo::SupportsOptionsPage(const std::string&, int32_t defaultValue, int32_t& on) {
  on = defaultValue;
  return S_OK;
}

HRESULT TFakeProductInfo::MainImageListHandle(HANDLE& handle) {
  handle = 0;
  return S_OK;
}

HRESULT TFakeProductInfo::GetBrdDocumentKind(std::string& kind) {
  kind = "PCB";
  return S_OK;
}

// ---- Views and documents --------------------------------------------------------------------------

HRESULT TFakeView::QueryInterface(const GUID& iid, void** obj) {
  return AnswerInterface(static_cast<IServerDocumentView*>(this), iid, obj,
                         {IInterface::IID, IExternalForm::IID, IServerView::IID, IServerDocumentView::IID});
}

HRESULT TFakeView::GetBounds(int32_t& left, int32_t& top, int32_t& width, int32_t& height) {
  left = top = width = height = 0;
  return S_OK;
}

HRESULT TFakeView::GetCaption(std::string& caption) {
  caption = Name;
  return S_OK;
}

HRESULT TFakeView::GetHandle(HWND& handle) {
  handle = 0;
  return S_OK;
}

HRESULT TFakeView::GetIsPanel(int32_t& isPanel) {
  isPanel = 0;
  return S_OK;
}

HRESULT TFakeView::GetViewName(std::string& name) {
  name = Name;
  return S_OK;
}

HRESULT TFakeView::GetViewState(std::string& state) {
  // Answers the state set last, or empty text before the first one. States keeps the earlier ones
  // too, so a test can check the whole sequence.
  state = States.empty() ? std::string() : States.back();
  return S_OK;
}

HRESULT TFakeView::SetViewState(const std::string& state) {
  States.push_back(state);
  return S_OK;
}

HRESULT TFakeView::GetFavoritesViewState(int32_t, std::string& state) {
  state.clear();
  return S_OK;
}

// The returned reference stays valid when more views are added, because the vector holds pointers
// and moves only those.
TFakeView& TFakeDocument::AddView(const std::string& name) {
  Views.push_back(std::make_unique<TFakeView>(name));
  return *Views.back();
}

HRESULT TFakeDocument::GetCount(int32_t& viewCount) {
  viewCount = static_cast<int32_t>(Views.size());
  return S_OK;
}

HRESULT TFakeDocument::GetFileName(std::string& fileName) {
  fileName = FileName;
  return S_OK;
}

HRESULT TFakeDocument::GetView(int32_t index, IServerDocumentView** view) {
  if (!view) return E_POINTER;
  *view = index >= 0 && index < static_cast<int32_t>(Views.size()) ? Views[static_cast<size_t>(index)].get() : nullptr;
  // With two views, indices 0 and 1 succeed; -1 and 2 give null and E_INVALIDARG. The document
  // remains the owner of the view it hands out.
  return *view ? S_OK : E_INVALIDARG;
}

HRESULT TFakeDocument::GetViewByName(const std::string& name, IServerDocumentView** view) {
  if (!view) return E_POINTER;
  *view = nullptr;
  // The loop does not stop at a match, so the last of several views with the same name wins. No
  // match gives null with S_OK, so callers must test the pointer.
  for (const auto& candidate : Views)
    if (SameText(candidate->Name, name)) *view = candidate.get();
  return S_OK;
}

HRESULT TFakeDocument::ReleaseDataFileHandle() {
  // The entry is written even when ReleaseStatus is a failure. A log shared with other fakes shows
  // the order of release and acquire among their calls; without a log nothing is recorded.
  if (Log) Log->push_back("release");
  return ReleaseStatus;
}

HRESULT TFakeDocument::AcquireDataFileHandle() {
  if (Log) Log->push_back("acquire");
  return S_OK;
}

// ---- Forms and providers --------------------------------------------------------------------------

HRESULT TFakeForm::QueryInterface(const GUID& iid, void** obj) {
  if (!obj) return E_POINTER;
  // The two receiver interfaces are answered by hand. The cast matters: obj is a void pointer, so
  // it must hold the address of exactly the base that was asked for.
  if (iid == INavigationParameterReceiver::IID) {
    *obj = static_cast<INavigationParameterReceiver*>(this);
    return S_OK;
  }
  if (iid == INavigationRawParameterReceiver::IID) {
    *obj = static_cast<INavigationRawParameterReceiver*>(this);
    return S_OK;
  }
  return AnswerInterface(static_cast<IExternalForm*>(this), iid, obj, {IInterface::IID, IExternalForm::IID});
}

HRESULT TFakeForm::GetBounds(int32_t& left, int32_t& top, int32_t& width, int32_t& height) {
  left = top = width = height = 0;
  return S_OK;
}

HRESULT TFakeForm::GetCaption(std::string& caption) {
  caption.clear();
  return S_OK;
}

HRESULT TFakeForm::GetHandle(HWND& handle) {
  handle = 0;
  return S_OK;
}

HRESULT TFakeForm::SetParameters(const std::string& parameters) {
  Parameters.push_back(parameters);
  return S_OK;
}

HRESULT TFakeForm::SetRawParameters(const std::string& parameters) {
  RawParameters.push_back(parameters);
  return S_OK;
}

HRESULT TFakeProvider::NavigateTo(const std::string& protocol, const std::string& path, const std::string& parameters,
                                  IInterface* /*context*/, IExternalForm** form, IExternalForm** secondForm,
                                  bool& handled) {
  // The call is recorded whether or not the provider handles it, as protocol, path and parameters
  // joined by bars.
  Calls.push_back(protocol + "|" + path + "|" + parameters);
  if (form) *form = Handles ? Form : nullptr;
  if (secondForm) *secondForm = nullptr;
  // Declining is not an error: with Handles false the form is null and handled is false, but the
  // result is still S_OK.
  handled = Handles;
  return S_OK;
}

// ---- Workspace and timers -------------------------------------------------------------------------

HRESULT TFakeWorkspace::QueryInterface(const GUID& iid, void** obj) {
  if (!obj) return E_POINTER;
  if (iid == IWorkspaceOptionsSource::IID) {
    *obj = static_cast<IWorkspaceOptionsSource*>(this);
    return S_OK;
  }
  if (iid == IWorkspaceMessageList::IID) {
    *obj = static_cast<IWorkspaceMessageList*>(this);
    return S_OK;
  }
  return AnswerInterface(static_cast<IZebWorkSpace*>(this), iid, obj, {IInterface::IID, IZebWorkSpace::IID});
}

HRESULT TFakeWorkspace::GetWorkspaceOptions(IWorkspaceOptions** options) {
  // The workspace serves as its own options object. Without HasOptions the caller gets null
  // together with S_OK.
  if (!options) return E_POINTER;
  *options = HasOptions ? static_cast<IWorkspaceOptions*>(this) : nullptr;
  return S_OK;
}

HRESULT TFakeWorkspace::GetLockedFileReportKind(int32_t& kind) {
  kind = ReportKind;
  return S_OK;
}

HRESULT TFakeWorkspace::AddMessage(const std::string& source, const std::string& text, const std::string&,
                                   const std::string& fileName, const std::string&, const std::string&, int32_t) {
  // Only source, text and file name are kept; the other arguments are dropped, so a test cannot
  // check them here.
  Messages.push_back(source + "|" + text + "|" + fileName);
  return S_OK;
}

HRESULT TFakeTimerManager::AddHandler(ITimerHandler* handler, int32_t intervalMs, bool enabled, int32_t& handlerId) {
  // Numbers only go up, so removing a handler does not free its number for the next one.
  handlerId = NextId++;
  Handlers[handlerId] = {handler, intervalMs, enabled};
  return S_OK;
}

HRESULT TFakeTimerManager::RemoveHandler(int32_t handlerId) {
  Handlers.erase(handlerId);
  return S_OK;
}

HRESULT TFakeTimerManager::GetHandlerEnabled(int32_t handlerId, bool& enabled) {
  auto it = Handlers.find(handlerId);
  // An unknown number reads as disabled, and SetHandlerEnabled ignores it; neither reports an
  // error.
  enabled = it != Handlers.end() && it->second.Enabled;
  return S_OK;
}

HRESULT TFakeTimerManager::SetHandlerEnabled(int32_t handlerId, bool enabled) {
  auto it = Handlers.find(handlerId);
  if (it != Handlers.end()) it->second.Enabled = enabled;
  return S_OK;
}

// Fires each enabled handler once, whatever its interval, so tests need not wait for real time.
void TFakeTimerManager::Tick() {
  // Works on a copy because a handler may add or remove handlers while it runs, which could
  // invalidate the loop. The changes count from the next tick: a handler removed during this one
  // is still called if its turn had not come, so it must stay alive until Tick returns.
  const auto handlers = Handlers;
  for (const auto& [id, entry] : handlers)
    if (entry.Enabled) entry.Handler->HandleTimerEvent(id);
}

// ---- Application object ---------------------------------------------------------------------------

TKindsClient::TKindsClient()
    : FNavigation(CreateNavigationSystem()), FOptions(NewInstance<TOptionsManager>()) {}

TKindsClient::~TKindsClient() = default;

void TKindsClient::ImplementFeature(const std::string& feature, const std::string& server) {
  // Setting a feature again destroys its former record, so pointers obtained earlier through
  // GetServerRecordByFeature end there.
  ServersByFeature[feature] = std::make_unique<TFakeServerRecord>(server);
}

HRESULT TKindsClient::QueryInterface(const GUID& iid, void** obj) {
  // Only the launcher is added here; other requests, and a null obj, go to the base class.
  if (obj && iid == IProcessLauncher::IID) {
    *obj = static_cast<IProcessLauncher*>(this);
    return S_OK;
  }
  return TNullClient::QueryInterface(iid, obj);
}

HRESULT TKindsClient::GetProductInfo(IProductInfo** info) {
  if (!info) return E_POINTER;
  *info = &Product;
  return S_OK;
}

HRESULT TKindsClient::GetNavigationSystem(INavigationSystem** system) {
  if (!system) return E_POINTER;
  // The one system made in the constructor is given out each time, so what is registered through
  // it is seen by later callers of the same client.
  FNavigation.CopyTo(system);
  return S_OK;
}

HRESULT TKindsClient::GetDocumentKindOfPath(const std::string& path, std::string& kind) {
  // Asks the program's lookup rather than a value set by the test, so the client's answer agrees
  // with that of a direct call.
  kind = GetDocumentKindFromPath(path, true);
  return S_OK;
}

HRESULT TKindsClient::OpenAndShowDocument(const std::string& kind, const std::string& fileName,
                                          IServerDocument** document) {
  if (!document) return E_POINTER;
  // Recorded before the lookup, so attempts on files missing from Documents appear too. These
  // answer null with S_OK.
  Opened.push_back(kind + "|" + fileName);
  auto it = Documents.find(fileName);
  *document = it == Documents.end() ? nullptr : it->second;
  return S_OK;
}

HRESULT TKindsClient::FindOpenDocument(const std::string& fileName, IServerDocument** document) {
  if (!document) return E_POINTER;
  // Searches the same map as OpenAndShowDocument but leaves no entry in Opened, so a test can tell
  // a search from an opening.
  auto it = Documents.find(fileName);
  *document = it == Documents.end() ? nullptr : it->second;
  return S_OK;
}

HRESULT TKindsClient::GetServerRecordByFeature(const std::string& feature, IServerRecord** record) {
  if (!record) return E_POINTER;
  auto it = ServersByFeature.find(feature);
  *record = it == ServersByFeature.end() ? nullptr : it->second.get();
  return S_OK;
}

HRESULT TKindsClient::GetTimerManager(ITimerManager** manager) {
  if (!manager) return E_POINTER;
  *manager = &Timers;
  return S_OK;
}

HRESULT TKindsClient::GetWorkspace(IZebWorkSpace** workspace) {
  if (!workspace) return E_POINTER;
  *workspace = Workspace;
  // Unlike the other getters, a missing workspace is reported as a failure as well as by the null
  // pointer.
  return Workspace ? S_OK : E_FAIL;
}

HRESULT TKindsClient::BroadcastNotification(INotification* notification) {
  ComPtr<IKorvanPortalNotification> portal;
  // Only notifications that answer the portal interface are recorded; others are accepted and
  // leave no trace.
  if (notification && Succeeded(notification->QueryInterface(IKorvanPortalNotification::IID, portal.PutVoid())) &&
      portal) {
    // The -1 stays in the record when GetCode writes nothing.
    int32_t code = -1;
    portal->GetCode(code);
    PortalCodes.push_back(code);
  }
  return S_OK;
}

HRESULT TKindsClient::GetOptionsManager(IOptionsManager** manager) {
  if (!manager) return E_POINTER;
  FOptions.CopyTo(manager);
  return S_OK;
}

HRESULT TKindsClient::GetBuildText(std::string& text) {
  text = BuildText;
  return S_OK;
}

HRESULT TKindsClient::IsQuitting(bool& quitting) {
  quitting = Quitting;
  return S_OK;
}

HRESULT TKindsClient::PostCommand(const std::string&, const std::string&, int32_t, IServerDocumentView*) {
  return E_NOTIMPL;
}

HRESULT TKindsClient::SendCommand(const std::string& processString, TTextBuffer& parameters,
                                  IServerDocumentView* /*context*/) {
  // Keeps the command and its parameters joined by a bar: "Open" with "Kind=Text" becomes
  // "Open|Kind=Text".
  Commands.push_back(processString + "|" + parameters.Text());
  return S_OK;
}

HRESULT TKindsClient::QueryCommandState(const std::string&, TTextBuffer&, IServerDocumentView*, int32_t&, int32_t&,
                                        int32_t&, TTextBuffer&, TTextBuffer&) {
  return E_NOTIMPL;
}

// ---- The fixture ----------------------------------------------------------------------------------

TKindsTest::TKindsTest() {
  // The folders must exist before SetUp points the program's locations at them.
  std::filesystem::create_directories(FRoot / "inst/System");
  std::filesystem::create_directories(FRoot / "inst/Help");
}

TKindsTest::~TKindsTest() = default;

// Drops what was remembered about extensions and kinds, so that later lookups start afresh.
// InstallServer does not call this, so a test that installs a server after a lookup has to do so
// itself.
void TKindsTest::ReloadKinds() {
  FreeFileExtensionManager();
  TDocumentKindCache::Current().Clear();
}

void TKindsTest::InstallServer(const std::string& name, const std::string& insPath,
                               const std::vector<TWindowKindEntry>& kinds) {
  auto record = std::make_unique<TServerRecord>();
  record->Name = name;
  record->InsPath = insPath;
  for (const TWindowKindEntry& entry : kinds) {
    auto kind = std::make_unique<TServerWindowKind>();
    kind->Name = entry.Name;
    kind->WindowKindDescription = entry.Description;
    kind->FileExtensions = entry.FileExtensions;
    record->AddWindowKind(std::move(kind));
  }
  // The record is filled completely before it is handed over, since the list owns it from here on.
  // A null answer means it was not added; the assertion then ends only this method, not the
  // calling test.
  ASSERT_NE(nullptr, InstalledServers().AddServer(std::move(record))) << name;
}

void TKindsTest::WriteProductDescriptor(const std::string& implementedBy) {
  Write(SystemFolder() + "Test.Workfield", "[Workfield]\nImplementedBy=" + implementedBy + "\n");
  // The reset comes after the write, so that product data read earlier does not hide the new
  // descriptor.
  ResetProductInfo();
}

void TKindsTest::SetUp() {
  TVFSTest::SetUp();
  // Locations are set before the other resets, so anything read again afterwards comes from the
  // test's own program folder. The client is installed last, once no state of an earlier test is
  // left.
  ResetLocations(ProgramFolder());
  ResetInstalledServers();
  ResetProductInfo();
  ReloadKinds();
  SetClient(&Client);
  // Message boxes are recorded and answered with mrOk at once, so a test never waits for a user.
  // The routine captures this fixture, so it must be removed before the fixture goes.
  SetMessageBoxBackEnd([this](const TMessageBoxRequest& request) {
    Boxes.push_back(request);
    return mrOk;
  });
}

void TKindsTest::TearDown() {
  SetClient(nullptr);
  SetMessageBoxBackEnd(nullptr);
  // SetUp does not set this routine or the two after it, but a test may; clearing them here keeps
  // them from reaching the next test.
  SetOpenPDFAtPageRoutine(nullptr);
  SetCloudAddressService(nullptr);
  SetCompoundFileHeaderReader(nullptr);
  ResetInstalledServers();
  ResetProductInfo();
  ReloadKinds();
  // Without an argument the program's usual locations come back. This precedes the base tear-down.
  ResetLocations();
  TVFSTest::TearDown();
}

}  // namespace kinds_test
