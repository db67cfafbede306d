// Documents that are open in a running server but shown in no window: the groups' drop-down
// button shows while there are any that belong to the design workspace, and its menu lists them
// (by kind once there are many) for the user to show again.
#include <algorithm>

#include "base/RT_Text.h"
#include "catalog/ServerRecords.h"
#include "common/RT_DocumentImages.h"
#include "platform/SafeCall.h"
#include "common/RT_StrUtils.h"
#include "common/rt_FileUtil.h"
#include "gui/documents/BinderView.h"
#include "gui/documents/XPDocBar.h"

using namespace gui;

namespace {

constexpr int kKindMenusFrom = 11;  // documents; with fewer every document is an item of its own

// In a menu caption a single ampersand marks the next letter as the shortcut key, so a file called
// "R&D.txt" has to go in as "R&&D.txt" to show its ampersand.
std::string DoubledAmpersands(const std::string& text) {
  std::string doubled;
  for (char c : text) {
    doubled += c;
    if (c == '&') doubled += '&';
  }
  return doubled;
}

// Whether the design workspace knows a document of that file (it belongs to one of its projects).
bool InWorkspace(IZebWorkSpace* workspace, const std::string& fileName) {
  // A missing workspace, a failed lookup and a lookup that succeeds without giving a project all
  // count as "not in the workspace".
  ComPtr<IZebProject> project;
  return workspace && Succeeded(workspace->GetProjectOfFile(fileName, project.Put())) && project;
}

std::string KindOf(IServerDocument* document) {
  std::string kind;
  document->GetKind(kind);
  return kind;
}

std::string FileNameOf(IServerDocument* document) {
  std::string fileName;
  document->GetFileName(fileName);
  return fileName;
}

// The item is only created here; the caller still has to add it to a menu. Without a click handler
// it does nothing when chosen, and an image index of -1 is passed for items that have no picture.
TMenuItem* NewItem(TComponent* owner, const std::string& caption, int imageIndex, TNotifyEvent click = {}) {
  auto* item = new TMenuItem(owner);
  item->SetCaption(caption);
  item->ImageIndex = imageIndex;
  item->OnClick = std::move(click);
  return item;
}

// The handler captures the ComPtr by value, so the document stays referenced for as long as the
// menu item keeps its handler. Only the caption has its ampersands doubled; the image is looked up
// with the unchanged file name.
TMenuItem* DocumentItem(TComponent* owner, const ComPtr<IServerDocument>& document) {
  const std::string fileName = FileNameOf(document.Get());
  return NewItem(owner, DoubledAmpersands(ExtractFileName(fileName)), GetDocumentImageIndex(fileName, KindOf(document.Get())),
                 [document](::TObject*) {
                   // The client is fetched when the item is clicked, not when the menu is filled,
                   // so a click after the client has gone does nothing.
                   if (ComPtr<IClient> client = GetClient()) OleCheck(client->ShowDocument(document.Get()));
                 });
}

// "%Workfield%:ShowHiddenDocument" with "Mode=All" is enabled and visible.
bool ShowAllAvailable(IClient* client) {
  ComPtr<IProcessLauncher> router = ComPtr<IClient>(client).As<IProcessLauncher>();
  if (!router) return false;
  // The query needs buffers for a caption and an image as well, but only the enabled and visible
  // flags decide the answer.
  TTextBuffer parameters(512, "Mode=All"), caption(512, ""), image(512, "");
  int32_t enabled = 0, checked = 0, visible = 0;
  if (Failed(router->QueryCommandState("%Workfield%:ShowHiddenDocument", parameters, nullptr, enabled, checked, visible,
                                       caption, image)))
    return false;
  return enabled != 0 && visible != 0;
}

}  // namespace

// ---- Watching shown and hidden documents ----------------------------------------------------------------

THiddenDocsWatcher::THiddenDocsWatcher(TBinderView& binderView) : FBinderView(binderView) {
  // The outcome is remembered so that the destructor takes back only a registration that
  // succeeded.
  if (ComPtr<IClient> client = GetClient()) FRegistered = Succeeded(client->RegisterNotificationHandler(this));
}

THiddenDocsWatcher::~THiddenDocsWatcher() {
  if (FRegistered)
    if (ComPtr<IClient> client = GetClient()) client->UnregisterNotificationHandler(this);
}

HRESULT THiddenDocsWatcher::QueryInterface(const GUID& iid, void** obj) {
  if (!obj) return E_POINTER;
  // Both identifiers lead to the same INotificationHandler pointer; for any other identifier the
  // output is set to null before E_NOINTERFACE is returned, as COM requires.
  if (iid == IInterface::IID || iid == INotificationHandler::IID) {
    *obj = static_cast<INotificationHandler*>(this);
    return S_OK;
  }
  *obj = nullptr;
  return E_NOINTERFACE;
}

HRESULT THiddenDocsWatcher::HandleNotification(INotification* notification) {
  // A return inside the lambda leaves only the lambda; the HRESULT handed to the caller is the one
  // SafeCall returns.
  return SafeCall([&] {
    ComPtr<IDocumentNotification> document =
        notification ? ComPtr<INotification>(notification).As<IDocumentNotification>() : ComPtr<IDocumentNotification>();
    // Other kinds of notification are ignored, and so is one that arrives while the binder view is
    // being destroyed, because the update walks its groups.
    if (!document || FBinderView.Destroying()) return;
    // Starts at a value that neither branch below handles.
    int32_t code = -1;
    OleCheck(document->GetCode(code));
    if (code == 1) {
      ComPtr<IServerDocument> opening;
      OleCheck(document->GetServerDocument(opening.Put()));
      // The document named by the notification is left out of the count. If it is the only hidden
      // one, the list is empty and the button goes away at once.
      FBinderView.UpdateHiddenDocsButtons(opening.Get());
    } else if (code == 12) {
      FBinderView.UpdateHiddenDocsButtons(nullptr);
    }
  });
}

// ---- The list and the button ------------------------------------------------------------------------------

std::vector<ComPtr<IServerDocument>> TBinderView::HiddenDocuments(IServerDocument* openingDoc) {
  // Goes through every document of every server module. Without a client or a workspace the result
  // is empty, which callers treat as "nothing hidden", while a failed call on a module or document
  // goes through OleCheck.
  std::vector<ComPtr<IServerDocument>> hidden;
  ComPtr<IClient> client = GetClient();
  if (!client) return hidden;
  ComPtr<IZebWorkSpace> workspace;
  if (Failed(client->GetWorkspace(workspace.Put())) || !workspace) return hidden;
  int32_t moduleCount = 0;
  OleCheck(client->GetServerModuleCount(moduleCount));
  for (int32_t m = 0; m < moduleCount; ++m) {
    ComPtr<IServerModule> module;
    OleCheck(client->GetServerModule(m, module.Put()));
    if (!module) continue;
    int32_t documentCount = 0;
    OleCheck(module->GetDocumentCount(documentCount));
    for (int32_t d = 0; d < documentCount; ++d) {
      ComPtr<IServerDocument> document;
      OleCheck(module->GetDocuments(d, document.Put()));
      // With a null openingDoc nothing is left out, since null documents have already been dropped
      // by the first half of the test.
      if (!document || document.Get() == openingDoc) continue;
      // Starts as true, so a document is listed only if the server expressly reports it as not
      // shown.
      bool shown = true;
      OleCheck(document->GetIsShown(shown));
      // The cheap flag is tested first, so the workspace is searched only for documents that are
      // really hidden.
      if (!shown && InWorkspace(workspace.Get(), FileNameOf(document.Get()))) hidden.push_back(document);
    }
  }
  return hidden;
}

// Serves a single group; the constructor of a node with its own controls uses it to set the button
// of the new bar.
void TFractalTabNode::UpdateHiddenDocsButton(IServerDocument* openingDoc) {
  if (DocBarControl) DocBarControl->SetShowDropdownButton(!TBinderView::HiddenDocuments(openingDoc).empty());
}

void TBinderView::UpdateHiddenDocsButtons(IServerDocument* openingDoc) {
  // The list is built once and its result used for all groups, as each call to HiddenDocuments
  // walks all the servers again.
  const bool show = !HiddenDocuments(openingDoc).empty();
  for (TFractalTabNode* leaf : Leaves())
    if (leaf->DocBarControl) leaf->DocBarControl->SetShowDropdownButton(show);
}

void TBinderView::FillHiddenDocumentsMenu(TMenuItem* root) {
  root->Clear();
  // The items get the same owner as the root item, so they belong to the component that holds the
  // menu.
  TComponent* owner = root->Owner();
  const std::vector<ComPtr<IServerDocument>> hidden = HiddenDocuments(nullptr);
  if (hidden.empty()) {
    // The menu is never left empty; this entry has no click handler.
    root->Add(NewItem(owner, "<no hidden documents>", -1));
    return;
  }
  ComPtr<IClient> client = GetClient();
  if (client && ShowAllAvailable(client.Get())) {
    root->Add(NewItem(owner, "Show All Hidden Documents", -1, [](::TObject*) {
      // Nothing is captured: the client and its launcher are looked up again at the click, and the
      // command is dropped if either is missing.
      ComPtr<IClient> current = GetClient();
      ComPtr<IProcessLauncher> router = current ? current.As<IProcessLauncher>() : ComPtr<IProcessLauncher>();
      if (!router) return;
      TTextBuffer parameters(512, "Mode=All");
      OleCheck(router->SendCommand("%Workfield%:ShowHiddenDocument", parameters, nullptr));
    }));
    root->Add(NewItem(owner, std::string(cLineCaption), -1));
  }
  // The distinct kinds, sorted without regard to case.
  std::vector<std::string> kinds;
  for (const ComPtr<IServerDocument>& document : hidden) {
    const std::string kind = KindOf(document.Get());
    // The first spelling met stands for the kind, so "Text" and "TEXT" give one entry. The
    // submenus below must compare in the same way, or a document could be missing from all of
    // them.
    if (std::none_of(kinds.begin(), kinds.end(), [&](const std::string& k) { return SameText(k, kind); }))
      kinds.push_back(kind);
  }
  // Ten documents are listed flat whatever their kinds, and so are eleven of a single kind; eleven
  // documents of two kinds give two submenus.
  if (static_cast<int>(hidden.size()) < kKindMenusFrom || kinds.size() < 2) {
    for (const ComPtr<IServerDocument>& document : hidden) root->Add(DocumentItem(owner, document));
    return;
  }
  std::sort(kinds.begin(), kinds.end(), [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  for (const std::string& kind : kinds) {
    std::string caption = kind;
    // The description of the registered window kind is the better caption; if the kind is not
    // registered, or its description is empty or fails, the kind's own name is shown.
    if (TServerWindowKind* windowKind = InstalledServers().GetState_WindowKind_ByName(kind)) {
      std::string description;
      if (Succeeded(windowKind->GetWindowKindDescription(description)) && !description.empty()) caption = description;
    }
    TMenuItem* sub = NewItem(owner, caption, GetImageIndexByName(kind));
    root->Add(sub);
    // Since the kinds are distinct under this comparison, a document matches just one submenu.
    // Inside it the documents keep the order in which the servers listed them.
    for (const ComPtr<IServerDocument>& document : hidden)
      if (SameText(KindOf(document.Get()), kind)) sub->Add(DocumentItem(owner, document));
  }
}
