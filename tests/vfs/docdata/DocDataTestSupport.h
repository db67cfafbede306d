// Shared set-up of the favourites and snippets tests: a temporary installation and user (HOME, XDG
// folders, TMPDIR and the program folder point into it, so the registry, the options storage and the
// System folder's "Favorites" are the test's own), an application object that records what it is
// asked, documents and views to add, a scripted item editor and recorded message boxes with
// scripted answers. All fakes are host-owned: they ignore reference counting and live as members.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/RT_ClientServerInterface.h"
#include "platform/MessageBox.h"
#include "tests/support/TestFolders.h"
#include "tests/support/HostOwned.h"
#include "tests/support/NullClient.h"
#include "tests/support/NullServerDocument.h"
#include "tests/support/NullServerView.h"
#include "vfs/docdata/DocumentDataCollectionsManager.h"
#include "vfs/docdata/DocumentDataEditor.h"
#include "vfs/docdata/DocumentDataServerViews.h"

namespace docdata_test {

class TTestDocument;

// A document view: a name, a view state, a favourites view state, a window and its document.
class TTestView : public TNullServerViewOf<IServerDocumentView> {
 public:
  TTestDocument* Document = nullptr;
  std::string Name = "Sheet1";
  std::string State;
  std::string FavoritesState;
  HWND Window = nullptr;

  HRESULT GetCaption(std::string& caption) override { return caption = Name, S_OK; }
  HRESULT GetHandle(HWND& handle) override { return handle = Window, S_OK; }
  HRESULT GetViewName(std::string& name) override { return name = Name, S_OK; }
  HRESULT GetViewState(std::string& state) override { return state = State, S_OK; }
  HRESULT GetFavoritesViewState(int32_t, std::string& state) override { return state = FavoritesState, S_OK; }
  HRESULT GetOwnerDocument(IServerDocument** document) override;
  HRESULT PerformAutoZoom() override { return S_OK; }
  HRESULT UpdateStatusBar() override { return S_OK; }
};

// A document of one file and kind with one view; it writes snippet files when asked (unless told to
// refuse) and answers a snippet view once opened. With History set it implements the back-forward
// navigator with that address and caption.
class TTestDocument : public TNullServerDocument, public IBackForwardNavigator {
 public:
  explicit TTestDocument(std::string fileName, std::string kind = "SCH");
  std::string FileName, Kind;
  TTestView View;
  bool History = false;
  std::string HistoryAddress, HistoryCaption;
  bool RefuseSnippet = false;
  std::vector<std::string> SnippetFiles;  // every file it was asked to write
  TTestView* SnippetView = nullptr;       // answered by GetSnippetView
  int Zooms = 0;

  HRESULT QueryInterface(const GUID& iid, void** obj) override;
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT GetFileName(std::string& fileName) override { return fileName = FileName, S_OK; }
  HRESULT GetKind(std::string& kind) override { return kind = Kind, S_OK; }
  HRESULT GetCount(int32_t& count) override { return count = 1, S_OK; }
  HRESULT GetView(int32_t index, IServerDocumentView** view) override;
  HRESULT CreateSnippetFile(IServerDocumentView* view, const std::string& fileName, int32_t wholeDocument,
                            bool contextSensitive, bool& created) override;
  HRESULT ZoomSnippetContents() override { return ++Zooms, S_OK; }
  HRESULT GetSnippetView(IServerDocumentView** view) override;
  HRESULT GetCurrentAddress(std::string& address) override { return address = HistoryAddress, S_OK; }
  HRESULT GetCurrentCaption(std::string& caption) override { return caption = HistoryCaption, S_OK; }
};

// The panels' selection: a server view named "Favorites" or "Snippets" with a current item.
template <class TPanelInterface>
class TTestPanelView : public TNullServerViewOf<TPanelInterface> {
 public:
  explicit TTestPanelView(std::string name) : Name(std::move(name)) {}
  std::string Name;
  TDocumentDataItem* Current = nullptr;

  HRESULT GetIsPanel(int32_t& isPanel) override { return isPanel = -1, S_OK; }
  HRESULT GetViewName(std::string& name) override { return name = Name, S_OK; }
  HRESULT GetCurrentItem(TDocumentDataItem*& item) override { return item = Current, S_OK; }
  HRESULT SetCurrentItem(TDocumentDataItem* item) override { return Current = item, S_OK; }
};
using TTestFavoritesView = TTestPanelView<IFavoritesServerView>;
using TTestSnippetsView = TTestPanelView<ISnippetsServerView>;

// The application object: server views by name, open documents by file name (opening a file makes
// a document of it that answers its snippet view), closed documents, the in-development switch and
// the document-data notifications it broadcast.
class TTestClient : public TNullClient {
 public:
  // A design workspace exists, so documents get their kind's image.
  struct TWorkspace : IZebWorkSpace {
    HRESULT QueryInterface(const GUID&, void** obj) override { return *obj = nullptr, E_NOINTERFACE; }
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
  } Workspace;
  // A product that hands out no image list of its own.
  struct TProduct : IProductInfo {
    HRESULT QueryInterface(const GUID&, void** obj) override { return *obj = nullptr, E_NOINTERFACE; }
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    HRESULT ImplementingServerName(std::string& name) override { return name.clear(), S_OK; }
    HRESULT CustomSplash(IInterface** splash) override { return *splash = nullptr, S_OK; }
    HRESULT ProductInfoGetValue(const std::string&, const std::string&, std::string& value) override {
      return value.clear(), S_OK;
    }
    HRESULT ProductInfoTryGetValue(const std::string&, const std::string&, std::string& value,
                                   int32_t& found) override {
      value.clear();
      return found = 0, S_OK;
    }
    HRESULT SupportsUIFeature(const std::string&, int32_t defaultValue, int32_t& on) override {
      return on = defaultValue, S_OK;
    }
    HRESULT SupportsOptionsPage(const std::string&, int32_t defaultValue, int32_t& on) override {
      return on = defaultValue, S_OK;
    }
    HRESULT MainImageListHandle(HANDLE& handle) override { return handle = 0, S_OK; }
    HRESULT GetBrdDocumentKind(std::string& kind) override { return kind.clear(), S_OK; }
  } Product;
  std::map<std::string, IServerView*> Views;
  std::map<std::string, TTestDocument*> OpenDocuments;
  std::vector<std::unique_ptr<TTestDocument>> Opened;  // documents made by OpenAndShowDocument
  std::vector<std::string> OpenRequests;                // "kind|file"
  std::vector<IServerDocument*> Closed;
  bool InDevelopment = false;
  bool OpenedHaveSnippetView = true;
  HWND OpenedWindow = nullptr;  // the window of every opened document's view
  int DocumentDataNotifications = 0;
  int OtherNotifications = 0;

  HRESULT BroadcastNotification(INotification* notification) override;
  HRESULT GetServerViewByName(const std::string& name, IServerView** view) override;
  HRESULT FindOpenDocument(const std::string& fileName, IServerDocument** document) override;
  HRESULT CloseDocument(IServerDocument* document) override;
  HRESULT OpenAndShowDocument(const std::string& kind, const std::string& fileName, IServerDocument** document) override;
  HRESULT GetAccessFeaturesInDevelopment(bool& access) override { return access = InDevelopment, S_OK; }
  HRESULT GetWorkspace(IZebWorkSpace** workspace) override { return *workspace = &Workspace, S_OK; }
  HRESULT GetProductInfo(IProductInfo** info) override { return *info = &Product, S_OK; }
};

// The item editor: records every proposal and answers through Script (confirming unchanged when
// none is set).
class TScriptedEditor : public IDocumentDataItemEditor {
 public:
  std::vector<TDocumentDataProposal> Proposals;
  std::function<bool(TDocumentDataProposal&)> Script;

  bool EditProposal(TDocumentDataProposal& proposal) override;
};

class TDocDataTest : public ::testing::Test {
 protected:
  TDocDataTest();
  ~TDocDataTest() override;

  std::string Root() const { return FRoot.Path() + "/"; }
  std::string FavoritesFolder() const { return Root() + "inst/System/Favorites"; }
  // The options of "Client" as the manager keeps them (registry values, "?" when missing).
  static std::string InstalledValue(const std::string& name);
  static void WriteInstalledValue(const std::string& name, const std::string& value);
  static void WriteInstalledCount(int32_t count);
  // The manager, made now.
  TDocumentDataCollectionsManager& Manager() { return GetDocumentDataCollectionsManager(); }

  TTestClient Client;
  TScriptedEditor Editor;
  std::vector<TMessageBoxRequest> Boxes;
  std::deque<int> Answers;  // modal results of the next boxes (OK / No when empty)

 private:
  TTestUserFolders FRoot;
};

// The file's bytes.
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
// The item names of a folder in Items order, joined by ",".
std::string Names(const TDocumentDataFolder& folder);

}  // namespace docdata_test
