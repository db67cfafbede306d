// Shared set-up of the document-kind, navigation, portal-session and export tests: a temporary
// installation (program folder with its System and Help folders, the user's folders) beside the
// virtual file system of TVFSTest, an application object that records what it is asked, and fakes of
// the product descriptor, workspace, options object, documents, views, protocol handlers and forms.
// All fakes are host-owned: they ignore reference counting and live as members of the test.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/RT_ClientServerInterface.h"
#include "common/Rt_EDMS.h"
#include "platform/MessageBox.h"
#include "tests/support/TestFolders.h"
#include "tests/support/HostOwned.h"
#include "tests/support/NullClient.h"
#include "tests/support/NullServerDocument.h"
#include "tests/vfs/VfsTestSupport.h"

namespace kinds_test {

class TFakeProductInfo : public IProductInfo {
 public:
  std::map<std::pair<std::string, std::string>, std::string> Values;  // (section, name) -> value
  std::map<std::string, bool> Features;                               // the "UI" switches

  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, IProductInfo::IID});
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT ImplementingServerName(std::string& name) override;
  HRESULT CustomSplash(IInterface** splash) override { return Nil(splash); }
  HRESULT ProductInfoGetValue(const std::string& section, const std::string& name, std::string& value) override;
  HRESULT ProductInfoTryGetValue(const std::string& section, const std::string& name, std::string& value,
                                 int32_t& found) override;
  HRESULT SupportsUIFeature(const std::string& feature, int32_t defaultValue, int32_t& on) override;
  HRESULT SupportsOptionsPage(const std::string&, int32_t defaultValue, int32_t& on) override;
  HRESULT MainImageListHandle(HANDLE& handle) override;
  HRESULT GetBrdDocumentKind(std::string& kind) override;
};

// A document view with a name that records the view states it is given.
class TFakeView : public IServerDocumentView {
 public:
  explicit TFakeView(std::string name) : Name(std::move(name)) {}
  std::string Name;
  std::vector<std::string> States;

  HRESULT QueryInterface(const GUID& iid, void** obj) override;
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT SetParentWindow(IExternalFormHolder*) override { return S_OK; }
  HRESULT ParentWindowCreated() override { return S_OK; }
  HRESULT ParentWindowDestroyed() override { return S_OK; }
  HRESULT GetBounds(int32_t& left, int32_t& top, int32_t& width, int32_t& height) override;
  HRESULT GetCaption(std::string& caption) override;
  HRESULT GetHandle(HWND& handle) override;
  HRESULT Hide() override { return S_OK; }
  HRESULT SetBounds(int32_t, int32_t, int32_t, int32_t) override { return S_OK; }
  HRESULT SetFocus() override { return S_OK; }
  HRESULT Show() override { return S_OK; }
  HRESULT FocusFirstTabStop() override { return S_OK; }
  HRESULT GetIsPanel(int32_t& isPanel) override;
  HRESULT GetViewName(std::string& name) override;
  HRESULT GetViewState(std::string& state) override;
  HRESULT SetViewState(const std::string& state) override;
  HRESULT ReceiveNotification(INotification*) override { return S_OK; }
  HRESULT GetFavoritesViewState(int32_t, std::string& state) override;
  HRESULT SetFavoritesViewState(const std::string&) override { return S_OK; }
  HRESULT GetOwnerDocument(IServerDocument** document) override { return Nil(document); }
  HRESULT PerformAutoZoom() override { return S_OK; }
  HRESULT UpdateStatusBar() override { return S_OK; }
};

// A document of one file with views; records the releases and reacquisitions of its data file.
class TFakeDocument : public TNullServerDocument {
 public:
  explicit TFakeDocument(std::string fileName) : FileName(std::move(fileName)) {}
  std::string FileName;
  std::vector<std::unique_ptr<TFakeView>> Views;
  std::vector<std::string>* Log = nullptr;  // "release" and "acquire" go here
  HRESULT ReleaseStatus = S_OK;

  TFakeView& AddView(const std::string& name);

  HRESULT GetCount(int32_t& viewCount) override;
  HRESULT GetFileName(std::string& fileName) override;
  HRESULT GetView(int32_t index, IServerDocumentView** view) override;
  HRESULT GetViewByName(const std::string& name, IServerDocumentView** view) override;
  HRESULT ReleaseDataFileHandle() override;
  HRESULT AcquireDataFileHandle() override;
};

// An installed server record of which only the name is asked.
class TFakeServerRecord : public IServerRecord {
 public:
  explicit TFakeServerRecord(std::string name) : Name(std::move(name)) {}
  std::string Name;

  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, IServerRecord::IID});
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT GetVersion(std::string& text) override { return Empty(text); }
  HRESULT GetCopyRight(std::string& text) override { return Empty(text); }
  HRESULT GetDate(std::string& text) override { return Empty(text); }
  HRESULT GetGeneralInfo(std::string& text) override { return Empty(text); }
  HRESULT GetSupportsDDBRead(int32_t& value) override { return Zero(value); }
  HRESULT GetSupportsDDBWrite(int32_t& value) override { return Zero(value); }
  HRESULT GetSystemExtension(int32_t& value) override { return Zero(value); }
  HRESULT GetName(std::string& name) override {
    name = Name;
    return S_OK;
  }
  HRESULT GetInsPath(std::string& text) override { return Empty(text); }
  HRESULT GetExePath(std::string& text) override { return Empty(text); }
  HRESULT GetDescription(std::string& text) override { return Empty(text); }
  HRESULT GetServerFileExist(int32_t& value) override { return Zero(value); }
  HRESULT GetIsDocumentWizard(int32_t& value) override { return Zero(value); }
  HRESULT GetRCSFilePath(std::string& text) override { return Empty(text); }
  HRESULT GetWindowKindCount(int32_t& value) override { return Zero(value); }
  HRESULT GetCommandCount(int32_t& value) override { return Zero(value); }
  HRESULT GetPanelInfoCount(int32_t& value) override { return Zero(value); }
  HRESULT GetCommand(int32_t, IServerProcess** command) override { return Nil(command); }
  HRESULT GetWindowKind(int32_t, IServerWindowKind** kind) override { return Nil(kind); }
  HRESULT GetWindowKindByName(const std::string&, IServerWindowKind** kind) override { return Nil(kind); }
  HRESULT GetPanelInfo(int32_t, IServerPanelInfo** info) override { return Nil(info); }
  HRESULT GetPanelInfoByName(const std::string&, IServerPanelInfo** info) override { return Nil(info); }
  HRESULT GetDocumentFilterCount(int32_t& value) override { return Zero(value); }
  HRESULT GetDocumentFilter(int32_t, std::string& kind, std::string& filter) override {
    kind.clear();
    return Empty(filter);
  }

 private:
  static HRESULT Empty(std::string& text) {
    text.clear();
    return S_OK;
  }
  static HRESULT Zero(int32_t& value) {
    value = 0;
    return S_OK;
  }
};

// A form a provider answers; it takes both kinds of parameters.
class TFakeForm : public IExternalForm, public INavigationParameterReceiver, public INavigationRawParameterReceiver {
 public:
  std::vector<std::string> Parameters, RawParameters;

  HRESULT QueryInterface(const GUID& iid, void** obj) override;
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT SetParentWindow(IExternalFormHolder*) override { return S_OK; }
  HRESULT ParentWindowCreated() override { return S_OK; }
  HRESULT ParentWindowDestroyed() override { return S_OK; }
  HRESULT GetBounds(int32_t& left, int32_t& top, int32_t& width, int32_t& height) override;
  HRESULT GetCaption(std::string& caption) override;
  HRESULT GetHandle(HWND& handle) override;
  HRESULT Hide() override { return S_OK; }
  HRESULT SetBounds(int32_t, int32_t, int32_t, int32_t) override { return S_OK; }
  HRESULT SetFocus() override { return S_OK; }
  HRESULT Show() override { return S_OK; }
  HRESULT FocusFirstTabStop() override { return S_OK; }
  HRESULT SetParameters(const std::string& parameters) override;
  HRESULT SetRawParameters(const std::string& parameters) override;
};

// A protocol handler: records each call as "protocol|path|parameters" and answers Handled (and the
// form, when it has one).
class TFakeProvider : public INavigationProvider {
 public:
  explicit TFakeProvider(bool handles = true) : Handles(handles) {}
  bool Handles;
  TFakeForm* Form = nullptr;
  std::vector<std::string> Calls;

  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, INavigationProvider::IID});
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT NavigateTo(const std::string& protocol, const std::string& path, const std::string& parameters,
                     IInterface* context, IExternalForm** form, IExternalForm** secondForm, bool& handled) override;
};

// The design workspace: its options object (when it has one) with the report kind for locked files,
// and its message list.
class TFakeWorkspace : public IZebWorkSpace,
                       public IWorkspaceOptionsSource,
                       public IWorkspaceOptions,
                       public IWorkspaceMessageList {
 public:
  bool HasOptions = true;
  int32_t ReportKind = kReportAsMessage;
  std::vector<std::string> Messages;  // "source|text|fileName"

  HRESULT QueryInterface(const GUID& iid, void** obj) override;
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT GetWorkspaceOptions(IWorkspaceOptions** options) override;
  HRESULT GetLockedFileReportKind(int32_t& kind) override;
  HRESULT AddMessage(const std::string& source, const std::string& text, const std::string& origin,
                     const std::string& fileName, const std::string& process, const std::string& parameters,
                     int32_t imageIndex) override;
};

// The shared timer service as far as the portal session uses it.
class TFakeTimerManager : public ITimerManager {
 public:
  struct THandler {
    ITimerHandler* Handler;
    int32_t Interval;
    bool Enabled;
  };
  std::map<int32_t, THandler> Handlers;
  int32_t NextId = 0x10001;

  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, ITimerManager::IID});
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT AddHandler(ITimerHandler* handler, int32_t intervalMs, bool enabled, int32_t& handlerId) override;
  HRESULT RemoveHandler(int32_t handlerId) override;
  HRESULT GetHandlerEnabled(int32_t handlerId, bool& enabled) override;
  HRESULT SetHandlerEnabled(int32_t handlerId, bool enabled) override;
  HRESULT SetGlobalEnabled(bool) override { return S_OK; }
  // Runs every enabled handler once, as a tick of their timers.
  void Tick();
};

// The application object: the product descriptor, the real navigation system, a process launcher
// that records each command as "process|parameters", documents by file name, servers by feature, the
// timer service, the workspace and every broadcast portal notification's code.
class TKindsClient : public TNullClient, public IProcessLauncher {
 public:
  TKindsClient();
  ~TKindsClient() override;

  TFakeProductInfo Product;
  std::vector<std::string> Commands;
  std::map<std::string, TFakeDocument*> Documents;  // by file name
  std::vector<std::string> Opened;                  // "kind|file" of every open-and-show request
  std::map<std::string, std::unique_ptr<TFakeServerRecord>> ServersByFeature;
  TFakeTimerManager Timers;
  TFakeWorkspace* Workspace = nullptr;
  std::vector<int32_t> PortalCodes;
  std::string BuildText = "Build 17";
  bool Quitting = false;

  INavigationSystem* Navigation() const { return FNavigation.Get(); }
  void ImplementFeature(const std::string& feature, const std::string& server);

  HRESULT QueryInterface(const GUID& iid, void** obj) override;
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }

  HRESULT GetProductInfo(IProductInfo** info) override;
  HRESULT GetNavigationSystem(INavigationSystem** system) override;
  HRESULT GetDocumentKindOfPath(const std::string& path, std::string& kind) override;
  HRESULT OpenAndShowDocument(const std::string& kind, const std::string& fileName,
                              IServerDocument** document) override;
  HRESULT FindOpenDocument(const std::string& fileName, IServerDocument** document) override;
  HRESULT GetServerRecordByFeature(const std::string& feature, IServerRecord** record) override;
  HRESULT GetTimerManager(ITimerManager** manager) override;
  HRESULT GetWorkspace(IZebWorkSpace** workspace) override;
  HRESULT BroadcastNotification(INotification* notification) override;
  HRESULT GetOptionsManager(IOptionsManager** manager) override;
  HRESULT GetBuildText(std::string& text) override;
  HRESULT IsQuitting(bool& quitting) override;

  HRESULT PostCommand(const std::string&, const std::string&, int32_t, IServerDocumentView*) override;
  HRESULT SendCommand(const std::string& processString, TTextBuffer& parameters,
                      IServerDocumentView* context) override;
  HRESULT QueryCommandState(const std::string&, TTextBuffer&, IServerDocumentView*, int32_t&, int32_t&, int32_t&,
                            TTextBuffer&, TTextBuffer&) override;

 private:
  ComPtr<INavigationSystem> FNavigation;
  ComPtr<IOptionsManager> FOptions;
};

// A temporary installation with the recording application object as the process-wide client. The
// document-kind table, the kind cache, the installed servers and every replaceable routine are
// reset around each test; message boxes are recorded instead of shown.
class TKindsTest : public TVFSTest {
 protected:
  TKindsTest();
  ~TKindsTest() override;
  void SetUp() override;
  void TearDown() override;

  std::string Root() const { return FRoot.Path() + "/"; }
  std::string ProgramFolder() const { return Root() + "inst/"; }
  std::string SystemFolder() const { return ProgramFolder() + "System/"; }
  std::string HelpFolder() const { return ProgramFolder() + "Help/"; }

  // Makes the file (and its folders) with the content.
  static void Write(const std::string& path, const std::string& content) { WriteTestFile(path, content); }
  // Forgets the kind table and the cache, so that the next question builds the table from the files.
  static void ReloadKinds();

  struct TWindowKindEntry {
    std::string Name;
    std::string Description;
    std::vector<std::string> FileExtensions;
  };
  // Installs a server record with its installation file's path and window kinds.
  static void InstallServer(const std::string& name, const std::string& insPath,
                            const std::vector<TWindowKindEntry>& kinds = {});
  // A product descriptor in the System folder naming the server that implements the product.
  void WriteProductDescriptor(const std::string& implementedBy);

  TKindsClient Client;
  std::vector<TMessageBoxRequest> Boxes;

 private:
  TTestUserFolders FRoot;
};

}  // namespace kinds_test
