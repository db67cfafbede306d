/*
 * Turns an open document view into a favourite link or a snippet. Both entry points work out a
 * proposed name, let the user edit the proposal, test the result with CheckProposal, and then
 * build the new item and hand it to CreateAndAnnounce. A false result means that something needed
 * was lacking or the user declined; failed interface calls and an unusable proposal raise
 * exceptions instead. FeaturesInDevelopment decides how some favourites' addresses are formed and
 * whether a view properties file is taken along.
 */
#include "vfs/docdata/DocumentDataAdding.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "common/RT_ClientServerInterface.h"
#include "common/RT_OpenLink.h"
#include "common/Rt_Param.h"
#include "common/Rt_RuntimeUtils.h"
#include "common/rt_FileUtil.h"
#include "vfs/docdata/DocumentDataCollectionsManager.h"
#include "vfs/docdata/DocumentDataDisk.h"
#include "vfs/docdata/DocumentDataEditor.h"
#include "vfs/docdata/DocumentDataLinks.h"

using namespace docdata;

namespace {

constexpr const char* kProposedComment = "Comment...";

// The first name that no file (name + extension) in the folder on disk has: nameOf(0), nameOf(1), ...
std::string UniqueName(const TDocumentDataFolder& folder, const std::function<std::string(int)>& nameOf,
                       const std::string& extension) {
  // A folder without a path skips the disk test and gets nameOf(0). With "View of A.View" and
  // "View (1) of A.View" on disk the answer is "View (2) of A".
  const std::string base = folder.GetFullPath();
  std::string name = nameOf(0);
  for (int n = 1; !base.empty() && PathExists(JoinPath(base, name + extension)); ++n) name = nameOf(n);
  return name;
}

bool FeaturesInDevelopment() {
  ComPtr<IClient> client = GetClient();
  bool access = false;
  if (client) OleCheck(client->GetAccessFeaturesInDevelopment(access));
  return access;
}

// Links separate their parameters with ";", while the parameter helpers work on "|"; this converts
// towards the link form.
std::string Semicolons(std::string text) {
  std::replace(text.begin(), text.end(), '|', ';');
  return text;
}

// The favourite view link: "PCBGenericFavoriteView" (the favourites
// collection) or the document's file name (a project's views), "?ViewName=" + the view's name, and
// ";" + the favourites view state when there is one; empty in any other folder.
std::string FavoriteViewLink(IServerDocumentView* view, IServerDocument* document, const TDocumentDataFolder& folder) {
  const TDocumentDataCollection* collection = folder.GetOwnerCollection();
  std::string head;
  // A folder outside any collection gives a null pointer; dynamic_cast passes null through, so
  // both tests fail and the link is empty.
  if (dynamic_cast<const TFavoritesCollection*>(collection))
    head = "PCBGenericFavoriteView";
  else if (dynamic_cast<const TProjectViewsCollection*>(collection))
    OleCheck(document->GetFileName(head));
  else
    return {};
  std::string viewName, state;
  OleCheck(view->GetViewName(viewName));
  OleCheck(view->GetFavoritesViewState(-1, state));
  std::string link = head + "?ViewName=" + viewName;
  // File "b.doc", view "Top" and state "x=1|y=2" give "b.doc?ViewName=Top;x=1;y=2".
  if (!state.empty()) link += ";" + Semicolons(state);
  return link;
}

// Whether the file lies inside the user's temporary folder.
bool IsInTemporaryFolder(const std::string& path) {
  // Both paths are resolved before their texts are compared. An error on either side answers
  // false, so the file is copied and the original kept.
  std::error_code ec;
  const std::filesystem::path file = std::filesystem::weakly_canonical(path, ec);
  if (ec) return false;
  const std::filesystem::path temp = std::filesystem::weakly_canonical(GetTempPathText(), ec);
  if (ec) return false;
  // The closing separator keeps siblings out: "/tmp2/a" begins with "/tmp" but not with "/tmp/".
  const std::string tempText = IncludeTrailingPathDelimiter(temp.string());
  return file.string().starts_with(tempText);
}

// Takes the file that the address's "ViewPropertiesFileName" names beside the new link and answers
// the address naming the new file; the address unchanged when there is none or it cannot be taken.
std::string TakeViewProperties(const std::string& address, const TDocumentDataFolder& target, const std::string& name) {
  const size_t question = address.find('?');
  if (question == std::string::npos) return address;
  std::string parameters = address.substr(question + 1);
  std::replace(parameters.begin(), parameters.end(), ';', '|');
  std::string source;
  if (!GetParameterValueFromString(parameters, "ViewPropertiesFileName", source) || !IsFile(source)) return address;
  // Named after the link, so the two files lie side by side under the same base name.
  const std::string destination = JoinPath(target.GetFullPath(), name + ".ViewProperties");
  try {
    ForceFolder(target.GetFullPath());
    // A file the document left in the temporary folder is moved; anything else of the user's stays
    // where it is and is copied.
    if (IsInTemporaryFolder(source))
      MovePath(source, destination, true);
    else
      CopyFileReplacing(source, destination);
  } catch (const EDocumentDataError&) {
    return address;
  }
  SetParameterValueInString(parameters, "ViewPropertiesFileName", destination);
  return address.substr(0, question + 1) + Semicolons(parameters);
}

// Checks what the editor confirmed: a safe name, a folder of the manager's, no file of that name.
TDocumentDataFolder& CheckProposal(const TDocumentDataProposal& proposal, const std::string& extension) {
  // Comes first because the name is joined into a path further down.
  CheckItemName(proposal.Name);
  // The pointer comes back from the editor, so the manager is asked about it before its path is
  // used.
  if (!proposal.Folder || !GetDocumentDataCollectionsManager().OwnsItem(proposal.Folder))
    throw EDocumentDataError("The folder chosen for \"" + proposal.Name + "\" is none of the favourites or snippets folders");
  const std::string file = JoinPath(proposal.Folder->GetFullPath(), proposal.Name + extension);
  // UniqueName looked only at the proposed name in the proposed folder, and the user may have
  // changed either.
  if (PathExists(file)) throw EDocumentDataError("\"" + file + "\" already exists");
  return *proposal.Folder;
}

// Writes the new link with its companions, renumbers and writes its folder's order and tells
// everybody; a link that cannot be written is taken out again.
void CreateAndAnnounce(TDocumentDataLink* link, IServerDocumentView* view) {
  TDocumentDataFolder* folder = link->Parent();
  try {
    link->CreateItem(view);
  } catch (...) {
    // The caller's pointer is dead after this; passing the error on keeps the caller from using
    // it.
    delete link;
    throw;
  }
  // Numbers are renewed before they are written, and listeners are told last, when the files and
  // the order are complete.
  folder->Reindex();
  folder->WriteIndexes();
  GetDocumentDataCollectionsManager().SendNotification();
}

}  // namespace

// link stays null unless the whole sequence succeeds, also when an exception leaves the function.
bool AddDocumentViewToFavorites(IServerDocumentView* view, TDocumentDataFolder* folder, TDocumentView*& link) {
  link = nullptr;
  if (!view) return false;
  ComPtr<IServerDocument> document;
  OleCheck(view->GetOwnerDocument(document.Put()));
  if (!document) return false;
  TDocumentDataCollectionsManager& manager = GetDocumentDataCollectionsManager();
  if (!folder) folder = manager.FavoritesCollection();
  const bool inDevelopment = FeaturesInDevelopment();

  std::string name, address;
  // A document with a browsing history supplies caption and address itself. Its caption is not
  // made unique, so a clash with an existing file shows up in CheckProposal.
  if (ComPtr<IBackForwardNavigator> history = document.As<IBackForwardNavigator>()) {
    OleCheck(history->GetCurrentCaption(name));
    OleCheck(history->GetCurrentAddress(address));
  } else {
    std::string fileName;
    OleCheck(document->GetFileName(fileName));
    const std::string base = ReplaceExtension(ExtractFileName(fileName), "");
    ForceFolder(folder->GetFullPath());
    name = UniqueName(
        *folder, [&](int n) { return n == 0 ? "View of " + base : "View (" + std::to_string(n) + ") of " + base; }, ".View");
    address = inDevelopment ? FavoriteViewLink(view, document.Get(), *folder) : GetDocumentViewLink(view);
  }
  std::string comment = kProposedComment;

  TDocumentDataCollection* collection = folder->GetOwnerCollection();
  if (!collection) collection = manager.FavoritesCollection();
  // The search covers the whole collection, not just the chosen folder.
  if (TDocumentDataLink* existing = collection->GetDocumentDataItemByAddress(address)) {
    std::string protocol, path, parameters;
    SplitDataAddress(address, protocol, path, parameters);
    const std::string shown = protocol.empty() ? path : protocol + "://" + path;
    if (!ConfirmNoYes("Favorite link to " + shown + " already exists.\r\nDo you want to add duplicate link?")) return false;
    // An agreed duplicate starts from the existing link's values. If that name is taken in the
    // chosen folder, CheckProposal refuses it unless the user alters the name or the folder.
    name = existing->ItemName();
    address = existing->GetDataAddress();
    comment = existing->Comment();
  }

  TDocumentDataProposal proposal{TDocumentDataProposalKind::Favorite, name, comment, folder};
  // The proposal is edited in place: from here its fields count, not the local name, comment and
  // folder.
  if (!EditDocumentDataProposal(proposal)) return false;
  TDocumentDataFolder& target = CheckProposal(proposal, ".View");
  // Waits for the confirmed name and folder, because the properties file is stored under both.
  if (inDevelopment) address = TakeViewProperties(address, target, proposal.Name);

  auto* created = new TDocumentView(&target, proposal.Name, proposal.Comment, address);
  CreateAndAnnounce(created, view);
  link = created;
  return true;
}

bool CreateSnippetFromDocument(IServerDocumentView* view, bool wholeDocument, bool contextSensitive) {
  if (!view) return false;
  ComPtr<IServerDocument> document;
  OleCheck(view->GetOwnerDocument(document.Put()));
  if (!document) return false;
  TDocumentDataCollectionsManager& manager = GetDocumentDataCollectionsManager();
  // Without a current snippet folder or a client the work ends before the user is asked anything.
  TDocumentDataFolder* folder = manager.CurrentSnippetFolder();
  if (!folder) return false;
  ComPtr<IClient> client = GetClient();
  if (!client) return false;

  std::string fileName;
  OleCheck(document->GetFileName(fileName));
  std::string base = ExtractFileName(fileName);
  // Cuts at the first dot, so "a.b.doc" gives "a"; without a dot the name stays whole.
  base = base.substr(0, base.find('.'));
  ForceFolder(folder->GetFullPath());
  const std::string caption = UniqueName(
      *folder, [&](int n) { return n == 0 ? "Snippet of " + base : "Snippet (" + std::to_string(n) + ") of " + base; },
      ".Snippet");

  TDocumentDataProposal proposal{TDocumentDataProposalKind::Snippet, caption, kProposedComment, folder};
  if (!EditDocumentDataProposal(proposal)) return false;
  TDocumentDataFolder& target = CheckProposal(proposal, ".Snippet");
  // Keeps the source document's extension: snippet "Amp" from "Board.doc" has its data in
  // "Amp.doc", beside "Amp.Snippet".
  const std::string dataFile = JoinPath(target.GetFullPath(), proposal.Name + FileExtension(ExtractFileName(fileName)));

  bool created = false;
  // Two answers count here: a failing result code throws, while created may be false without an
  // error.
  OleCheck(document->CreateSnippetFile(view, dataFile, Bool32(wholeDocument), contextSensitive, created));
  if (!created) return false;
  std::string kind;
  OleCheck(document->GetKind(kind));
  ComPtr<IServerDocument> opened;
  // The new file is opened as a document because the snippet item is written with a view of it.
  if (Failed(client->OpenAndShowDocument(kind, dataFile, opened.Put())) || !opened) return false;
  OleCheck(opened->ZoomSnippetContents());
  ComPtr<IServerDocumentView> snippetView;
  OleCheck(opened->GetSnippetView(snippetView.Put()));
  if (!snippetView) return false;

  auto* snippet = new TSnippetDocumentFile(&target, proposal.Name, proposal.Comment, dataFile);
  CreateAndAnnounce(snippet, snippetView.Get());
  manager.SetCurrentSnippetItem(snippet);
  // Closed only now, since CreateAndAnnounce needed the snippet's view.
  OleCheck(client->CloseDocument(opened.Get()));
  return true;
}
