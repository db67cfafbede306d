/*
 * Fakes the application around document data collections: the code under test reaches the client,
 * the item editor and message boxes through process-wide hooks that the fixture sets in its
 * constructor and takes back in its destructor. Requests land in lists and counters for a test to
 * check afterwards, while flags and scripted answers set beforehand choose the replies. The client
 * owns the documents it opens but finds them by raw pointer, so closing one forgets it without
 * destroying it.
 */
#include "tests/vfs/docdata/DocDataTestSupport.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/RT_ApiImports.h"
#include "common/RT_DocumentImages.h"
#include "common/Rt_Locations.h"
#include "preferences/SystemPreferences.h"
#include "vfs/docdata/DocumentDataItems.h"

namespace docdata_test {

// ---- Views and documents --------------------------------------------------------------------------

HRESULT TTestView::GetOwnerDocument(IServerDocument** document) {
  if (!document) return E_POINTER;
  *document = Document;
  return S_OK;
}

// The view keeps a raw pointer to its document, so the object must stay at one address.
TTestDocument::TTestDocument(std::string fileName, std::string kind) : FileName(std::move(fileName)), Kind(std::move(kind)) {
  View.Document = this;
}

HRESULT TTestDocument::QueryInterface(const GUID& iid, void** obj) {
  // Back/forward support depends on a flag, so one class can play documents with and without
  // history; the list below leaves that interface out.
  if (History && iid == IBackForwardNavigator::IID) {
    *obj = static_cast<IBackForwardNavigator*>(this);
    return S_OK;
  }
  return AnswerInterface(static_cast<IServerDocument*>(this), iid, obj, {IInterface::IID, IServerDocument::IID});
}

// An index other than 0 still gives S_OK, with a null view, so callers must test the pointer.
HRESULT TTestDocument::GetView(int32_t index, IServerDocumentView** view) {
  if (!view) return E_POINTER;
  *view = index == 0 ? &View : nullptr;
  return S_OK;
}

HRESULT TTestDocument::CreateSnippetFile(IServerDocumentView*, const std::string& fileName, int32_t, bool, bool& created) {
  // The request is recorded even when refused; a refusal gives S_OK with created false and writes
  // no file.
  SnippetFiles.push_back(fileName);
  created = !RefuseSnippet;
  if (created) WriteBytes(fileName, "snippet data");
  return S_OK;
}

HRESULT TTestDocument::GetSnippetView(IServerDocumentView** view) {
  if (!view) return E_POINTER;
  *view = SnippetView;
  return S_OK;
}

// ---- The application object -----------------------------------------------------------------------

HRESULT TTestClient::BroadcastNotification(INotification* notification) {
  ComPtr<IDocumentDataNotification> data;
  if (Supports(notification, data))
    ++DocumentDataNotifications;
  else
    ++OtherNotifications;
  return S_OK;
}

HRESULT TTestClient::GetServerViewByName(const std::string& name, IServerView** view) {
  if (!view) return E_POINTER;
  auto found = Views.find(name);
  *view = found == Views.end() ? nullptr : found->second;
  return S_OK;
}

HRESULT TTestClient::FindOpenDocument(const std::string& fileName, IServerDocument** document) {
  if (!document) return E_POINTER;
  auto found = OpenDocuments.find(fileName);
  *document = found == OpenDocuments.end() ? nullptr : found->second;
  return S_OK;
}

HRESULT TTestClient::CloseDocument(IServerDocument* document) {
  Closed.push_back(document);
  for (auto it = OpenDocuments.begin(); it != OpenDocuments.end(); ++it) {
    // Both sides are compared as IServerDocument pointers, the type the caller holds. The loop
    // must stop after the erase, which invalidates the iterator.
    if (static_cast<IServerDocument*>(it->second) == document) {
      OpenDocuments.erase(it);
      break;
    }
  }
  return S_OK;
}

HRESULT TTestClient::OpenAndShowDocument(const std::string& kind, const std::string& fileName, IServerDocument** document) {
  if (!document) return E_POINTER;
  OpenRequests.push_back(kind + "|" + fileName);
  auto opened = std::make_unique<TTestDocument>(fileName, kind);
  if (OpenedHaveSnippetView) opened->SnippetView = &opened->View;
  opened->View.Window = OpenedWindow;
  OpenDocuments[fileName] = opened.get();
  *document = opened.get();
  // Moving the unique_ptr leaves the document where it is, so the pointers already handed out stay
  // valid. Opening the same name again replaces the map entry but keeps the earlier document alive
  // here.
  Opened.push_back(std::move(opened));
  return S_OK;
}

bool TScriptedEditor::EditProposal(TDocumentDataProposal& proposal) {
  // Recorded before the script runs, so the list shows the proposal as offered, not as the script
  // changed it.
  Proposals.push_back(proposal);
  return Script ? Script(proposal) : true;
}

// ---- The fixture ----------------------------------------------------------------------------------

TDocDataTest::TDocDataTest() {
  std::filesystem::create_directories(FRoot / "inst/System");
  ResetLocations(FRoot / "inst/");
  BindClientAPI();
  SetClient(&Client);
  SetDocumentDataItemEditor(&Editor);
  SetMessageBoxBackEnd([this](const TMessageBoxRequest& request) {
    Boxes.push_back(request);
    // With no scripted answer left, an OK box gets mrOk, a Yes/No box mrNo and other boxes
    // mrCancel; scripted answers are used up in order.
    if (Answers.empty()) return request.Buttons == TMsgDlgButtons::OK ? mrOk : request.Buttons == TMsgDlgButtons::YesNo ? mrNo : mrCancel;
    const int answer = Answers.front();
    Answers.pop_front();
    return answer;
  });
}

TDocDataTest::~TDocDataTest() {
  // The managers are freed while the client is still set; the hooks pointing into this fixture are
  // cleared next, before its members die.
  FreeDocumentDataCollectionsManager();
  FreeMainImageList();
  FreeSystemPreferences();
  SetDocumentDataItemEditor(nullptr);
  SetMessageBoxBackEnd(nullptr);
  SetClient(nullptr);
  UnbindClientAPI();
  ResetLocations();
}

// Answers "?" when the options or the value are missing, which keeps an absent value distinct from
// an empty one.
std::string TDocDataTest::InstalledValue(const std::string& name) {
  ComPtr<IOptionsManager> options = CallClientAPI_GetOptionsManager();
  ComPtr<IOptionsReader> reader;
  if (!options || Failed(options->GetOptionsReader("Client", "", reader.Put())) || !reader) return "?";
  int32_t exists = 0;
  reader->ValueExists("InstalledCollections", name, exists);
  if (!exists) return "?";
  std::string value;
  reader->ReadString("InstalledCollections", name, "", value);
  return value;
}

void TDocDataTest::WriteInstalledValue(const std::string& name, const std::string& value) {
  ComPtr<IOptionsManager> options = CallClientAPI_GetOptionsManager();
  ComPtr<IOptionsWriter> writer;
  // A failed assertion leaves just this helper; the calling test runs on unless it checks for
  // fatal failures.
  ASSERT_TRUE(options && Succeeded(options->GetOptionsWriter("Client", writer.Put())) && writer);
  ASSERT_TRUE(Succeeded(writer->WriteString("InstalledCollections", name, value)));
}

void TDocDataTest::WriteInstalledCount(int32_t count) {
  ComPtr<IOptionsManager> options = CallClientAPI_GetOptionsManager();
  ComPtr<IOptionsWriter> writer;
  ASSERT_TRUE(options && Succeeded(options->GetOptionsWriter("Client", writer.Put())) && writer);
  ASSERT_TRUE(Succeeded(writer->WriteInteger("InstalledCollections", "Count", count)));
}

// ---- Helpers --------------------------------------------------------------------------------------

std::string ReadBytes(const std::string& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The temporary stream closes at the end of the statement, so the file is complete on return.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Names(const TDocumentDataFolder& folder) {
  std::string text;
  // Items named A and B give "A,B"; an empty folder gives "".
  for (const TDocumentDataItem* item : folder.Items()) text += (text.empty() ? "" : ",") + item->ItemName();
  return text;
}

}  // namespace docdata_test
