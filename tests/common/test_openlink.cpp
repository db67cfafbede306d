// OpenLink's steps in their order: the external browser, PDF pages, open views, the current
// document, the navigation system and the start page; and the links of document views.
#include "common/RT_OpenLink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/RT_PDFViewer.h"
#include "platform/DesktopOpen.h"
#include "tests/support/FakeNavigationSystem.h"
#include "tests/support/HostOwned.h"
#include "tests/support/NullClient.h"
#include "tests/support/NullServerDocument.h"
#include "tests/support/NullServerModule.h"
#include "tests/support/NullServerView.h"

namespace openlink_test {

// Maps "Zeb://Alias" to "Zeb://Target", keeps every navigated address.
class TRecordingNavigation : public TFakeNavigationSystem {
 public:
  HRESULT MapAddress(const std::string& address, std::string& mapped) override {
    mapped = address == "Zeb://Alias" ? "Zeb://Target" : address;
    return S_OK;
  }
  // Hands back no form and reports the address as handled. Navigated stays empty as long as
  // nothing asked to navigate, which is how the tests show that another step took the link.
  HRESULT Navigate(IInterface*, std::string& address, IExternalForm** form, bool& handled) override {
    Nil(form);
    Navigated.push_back(address);
    handled = true;
    return S_OK;
  }
  std::vector<std::string> Navigated;
};

// Views point to their document and the document owns its views, so one of the two must be
// declared before it is defined.
class TLinkDocument;

class TLinkView : public TNullServerViewOf<IServerDocumentView> {
 public:
  TLinkView(TLinkDocument* owner, std::string name, std::string state)
      : Owner(owner), Name(std::move(name)), State(std::move(state)) {}
  HRESULT GetOwnerDocument(IServerDocument** document) override;
  HRESULT GetViewName(std::string& name) override { return name = Name, S_OK; }
  HRESULT GetViewState(std::string& state) override { return state = State, S_OK; }
  // The "fav|" prefix tells this state from the plain one; its bar becomes a semicolon in the
  // link, as in "fav;Page=3".
  HRESULT GetFavoritesViewState(int32_t, std::string& state) override { return state = "fav|" + State, S_OK; }
  HRESULT SetFavoritesViewState(const std::string& state) override { return Applied = state, S_OK; }
  HRESULT PerformAutoZoom() override { return S_OK; }
  HRESULT UpdateStatusBar() override { return S_OK; }
  TLinkDocument* Owner;
  std::string Name, State, Applied;
};

class TLinkDocument : public TNullServerDocument {
 public:
  explicit TLinkDocument(std::string fileName, std::string kind = "SCH")
      : FileName(std::move(fileName)), Kind(std::move(kind)) {}
  // The reference stays valid when more views are added, because growing the vector moves the
  // unique_ptrs and not the views.
  TLinkView& AddView(const std::string& name, const std::string& state = {}) {
    Views.push_back(std::make_unique<TLinkView>(this, name, state));
    return *Views.back();
  }
  HRESULT GetFileName(std::string& fileName) override { return fileName = FileName, S_OK; }
  HRESULT GetKind(std::string& kind) override { return kind = Kind, S_OK; }
  HRESULT GetCount(int32_t& count) override { return count = static_cast<int32_t>(Views.size()), S_OK; }
  // An index out of range gives a null view together with S_OK, so the caller has to look at the
  // pointer and not at the result.
  HRESULT GetView(int32_t index, IServerDocumentView** view) override {
    *view = index >= 0 && index < static_cast<int32_t>(Views.size()) ? Views[static_cast<size_t>(index)].get() : nullptr;
    return S_OK;
  }
  HRESULT GetViewByName(const std::string& name, IServerDocumentView** view) override {
    *view = nullptr;
    // The search is case-sensitive and does not stop at a match, so the last of several views with
    // one name wins.
    for (auto& v : Views)
      if (v->Name == name) *view = v.get();
    return S_OK;
  }
  std::string FileName, Kind;
  std::vector<std::unique_ptr<TLinkView>> Views;
};

// Defined after TLinkDocument because turning its pointer into an IServerDocument pointer needs
// the complete class.
HRESULT TLinkView::GetOwnerDocument(IServerDocument** document) {
  *document = Owner;
  return S_OK;
}

class TLinkModule : public TNullServerModule {
 public:
  HRESULT GetDocumentCount(int32_t& count) override { return count = static_cast<int32_t>(Documents.size()), S_OK; }
  HRESULT GetDocuments(int32_t index, IServerDocument** document) override {
    *document = Documents.at(static_cast<size_t>(index));
    return S_OK;
  }
  // Not owned: a test's document on the stack has to outlive the calls that may look it up.
  std::vector<IServerDocument*> Documents;
};

// The client-API object, only for the stored external-browser preference.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
class TLinkClientAPI : public IClientAPI_Interface {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, IClientAPI_Interface::IID});
  }
  // The counts are constant because the object is a member of TLinkClient and must not delete
  // itself on a Release.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
// Turns a row of the API table into an override that returns S_OK and leaves out parameters as the
// caller set them. The bodies use no parameter, hence the disabled warning.
#define ZEB_LINK_TEST_ROW(Name, Slot, Flat, Shape, Params) HRESULT Name Params override { return S_OK; }
  ZEB_CLIENT_API_TABLE(ZEB_LINK_TEST_ROW)
#undef ZEB_LINK_TEST_ROW
};
#pragma GCC diagnostic pop

class TLinkClient : public TNullClient {
 public:
  HRESULT GetNavigationSystem(INavigationSystem** system) override {
    *system = &Navigation;
    return S_OK;
  }
  HRESULT CreateClientAPI(IClientAPI_Interface** api) override {
    *api = &Api;
    return S_OK;
  }
  HRESULT GetServerModuleCount(int32_t& count) override { return count = 1, S_OK; }
  HRESULT GetServerModule(int32_t, IServerModule** module) override {
    *module = &Module;
    return S_OK;
  }
  HRESULT ShowDocument(IServerDocument* document) override {
    Shown.push_back(document);
    return S_OK;
  }
  // Answers S_OK with a null document and records "kind:fileName", so a request for the start page
  // shows up as "PICKATASK:" followed by the link.
  HRESULT OpenAndShowDocument(const std::string& kind, const std::string& fileName,
                              IServerDocument** document) override {
    Opened.push_back(kind + ":" + fileName);
    *document = nullptr;
    return S_OK;
  }
  HRESULT GetDocumentKindOfPath(const std::string&, std::string& kind) override { return kind = "SCH", S_OK; }
  TRecordingNavigation Navigation;
  TLinkClientAPI Api;
  TLinkModule Module;
  std::vector<IServerDocument*> Shown;
  std::vector<std::string> Opened;
};

class OpenLinks : public ::testing::Test {
 protected:
  OpenLinks() : FScoped(&Client) {
    platform_desktop::SetDesktopOpenRoutine([this](const std::vector<std::string>& arguments) {
      Desktop.push_back(arguments.back());
      return true;
    });
    SetOpenPDFAtPageRoutine([this](const std::string& file, int32_t page) {
      Pdf.push_back(file + "@" + std::to_string(page));
      return true;
    });
  }
  // Both routines capture this, so they have to be taken out before the fixture is gone; a later
  // call would otherwise run on destroyed members.
  ~OpenLinks() override {
    platform_desktop::SetDesktopOpenRoutine(nullptr);
    SetOpenPDFAtPageRoutine(nullptr);
  }
  TLinkClient Client;
  // Declared after Client, so it is destroyed first and its pointer to the client stays valid for
  // its whole life.
  TScopedClient FScoped;
  std::vector<std::string> Desktop, Pdf;
};

TEST_F(OpenLinks, PdfPagesAndTheDocumentationAddressGoOutside) {
  EXPECT_TRUE(OpenLink("/docs/manual.PDF#page=12"));
  // The extension and the word "page" match in either case. "twelve" is no number, so the page
  // becomes -1 and the file is still passed on.
  EXPECT_TRUE(OpenLink("/docs/manual.pdf#PAGE=twelve"));
  EXPECT_EQ(Pdf, (std::vector<std::string>{"/docs/manual.PDF@12", "/docs/manual.pdf@-1"}));

  EXPECT_TRUE(OpenLink("Zeb://Documentation"));
  EXPECT_EQ(Desktop, (std::vector<std::string>{GetDocumentationRoot()}));
  EXPECT_NE(GetDocumentationRoot().find(".invalid"), std::string::npos);
  EXPECT_TRUE(Client.Navigation.Navigated.empty());
  EXPECT_TRUE(IsShellProtocol("HTTPS"));
  EXPECT_FALSE(IsShellProtocol("zeb"));
}

TEST_F(OpenLinks, AnOpenViewsLinkInAnotherCaseShowsItsDocument) {
  TLinkDocument board("/work/Board.BrdDoc");
  board.AddView("Main");
  Client.Module.Documents.push_back(&board);
  // Link and path differ in letter case alone. Shown proves that the open document was found, and
  // the empty Opened that it was not opened a second time.
  EXPECT_TRUE(OpenLink("/WORK/board.brddoc"));
  EXPECT_EQ(Client.Shown, (std::vector<IServerDocument*>{&board}));
  EXPECT_TRUE(Client.Opened.empty());
}

TEST_F(OpenLinks, AFileLinkWithTheBrowserOffGoesToTheStartPage) {
  // The result is false even though the start page is asked for, with the link as its file name.
  EXPECT_FALSE(OpenLink("file:///tmp/notes.txt"));
  EXPECT_EQ(Client.Opened, (std::vector<std::string>{"PICKATASK:file:///tmp/notes.txt"}));
  EXPECT_TRUE(Client.Navigation.Navigated.empty());
  EXPECT_TRUE(Desktop.empty());
}

TEST_F(OpenLinks, ViewLinksCarryTheViewNameAndState) {
  TLinkDocument sheet("/work/Sheet.SchDoc");
  TLinkView& first = sheet.AddView("Editor", "Zoom=2|X=10");
  // A link is the file name, a question mark and the state with its bars turned into semicolons.
  // The first view goes without a ViewName; the second one carries it ahead of its state.
  EXPECT_EQ(GetDocumentViewLink(&first), "/work/Sheet.SchDoc?Zoom=2;X=10");
  TLinkView& second = sheet.AddView("Preview", "Page=3");
  EXPECT_EQ(GetDocumentViewLink(&second), "/work/Sheet.SchDoc?ViewName=Preview;Page=3");
  EXPECT_EQ(GetFavoriteViewLink(&second, 0), "/work/Sheet.SchDoc?ViewName=Preview;fav;Page=3");
  EXPECT_EQ(GetDocumentViewLink(nullptr), "");

  // A view link of a file that is not open and not a board opens nothing.
  EXPECT_FALSE(OpenDocumentViewLink("/work/Other.SchDoc?ViewName=Editor"));
  EXPECT_TRUE(Client.Shown.empty());
}

}  // namespace openlink_test
