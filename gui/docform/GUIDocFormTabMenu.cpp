// The document-tab menu of a document window: its entries, their states for the document-bar button
// or document bar the menu opens on, opening a button's documents in a new window, and splitting and
// merging the tab groups. What the closing, hiding and saving entries send: GUIDocFormCommands.cpp.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/RT_Text.h"
#include "catalog/ServerRecords.h"
#include "common/RT_ClientServerInterface.h"
#include "catalog/GUIIconLibrary.h"
#include "gui/ClientCapabilities.h"
#include "gui/ClientGUIManager.h"
#include "gui/docform/GUIDocForm.h"
#include "gui/documents/BinderView.h"
#include "gui/documents/XPDocBar.h"
#include "gui/layout/GUIToolsLayout.h"
#include "gui/panels/GUIViewComponent.h"
#include "preferences/SystemPreferences.h"

using namespace gui;

namespace {

// Every "&" doubled, so that a menu shows the text as it stands.
std::string DoubledAmpersands(const std::string& text) {
  std::string doubled;
  for (char c : text) {
    doubled += c;
    if (c == '&') doubled += '&';
  }
  return doubled;
}

void SetShown(TMenuItem* item, bool shown) {
  item->Enabled = shown;
  item->Visible = shown;
}

// Kinds whose documents the menu offers no kind entries for.
bool KindWithoutKindEntries(const std::string& name) {
  return SameText(name, "PCBReleaseView") || SameText(name, "FPGAFLOW") || SameText(name, "PICKATASK");
}

// Whether the open document of that file is modified; true when no open document has that name.
bool OpenDocumentModified(const std::string& fileName) {
  ComPtr<IClient> client = GetClient();
  ComPtr<IServerDocument> document;
  if (!client || Failed(client->FindOpenDocument(fileName, document.Put())) || !document) return true;
  bool modified = false;
  document->GetModified(modified);
  return modified;
}

}  // namespace

void TDocumentForm::CreateTabMenu() {
  BinderViewPopup->AutoPopup = false;
  BinderViewPopup->OnPopup = [this](::TObject* sender) { PopupMenu1Popup(sender); };
  const auto add = [this](const char* caption, std::function<void()> click = {}) {
    auto* item = new TMenuItem(BinderViewPopup);
    item->SetCaption(caption);
    if (click) item->OnClick = [click = std::move(click)](::TObject*) { click(); };
    BinderViewPopup->Items()->Add(item);
    return item;
  };
  MenuItemCloseOne = add("&Close", [this] { MenuItemCloseOneClick(this); });
  HideOneInGroup1 = add("Hi&de", [this] { HideOneInGroup1Click(this); });
  MenuItemClose = add("Close Current", [this] { MenuItemCloseClick(this); });
  MenuItemHide = add("Hide Current", [this] { MenuItemHideClick(this); });
  MenuItemCloseOthersInGroup = add("Close Other Documents In Group", [this] { CloseOrHideOthersInGroup("CloseObject"); });
  MenuItemHideOthersInGroup = add("Hide Other Documents In Group", [this] { CloseOrHideOthersInGroup("HideObject"); });
  MenuItemCloseAllOther = add("Close All &Other Documents", [this] { CloseOrHideAllOther("CloseObject"); });
  MenuItemHideAllOther = add("Hide All Othe&r Documents", [this] { CloseOrHideAllOther("HideObject"); });
  MenuItemCloseDocKind = add("Close Documents Of Kind", [this] { CloseOrHideDocKind("CloseObject"); });
  MenuItemHideDocKind = add("Hide Documents Of Kind", [this] { CloseOrHideDocKind("HideObject"); });
  add("-");
  MenuItemSaveDoc = add("&Save", [this] { MenuItemSaveDocClick(this); });
  add("-");
  MenuItemCloseAll = add("C&lose All Documents", [this] { MenuItemCloseAllClick(this); });
  MenuItemHideAll = add("Hid&e All Documents", [this] { MenuItemHideAllClick(this); });
  miSplitSeparator = add("-");
  MenuItemSplitVertical = add("Split &Vertical", [this] { BinderView->SplitVertical(); });
  MenuItemSplitHorizontal = add("Split &Horizontal", [this] { BinderView->SplitHorizontal(); });
  miTileSeparator = add("-");
  MenuItemTileTabs = add("&Tile All", [this] { BinderView->TileAll(); });
  MenuItemMergeTabs = add("&Merge All", [this] { BinderView->MergeTabs(); });
  miOpenInNewWindowSeparator = add("-");
  MenuItemNewWindow = add("Open In &New Window", [this] { MenuItemNewWindowClick(this); });
  // Splitting and further windows only where the client allows more than one document window.
  const bool multiple = SupportsMultipleDocForms();
  for (TMenuItem* item : {miSplitSeparator, MenuItemSplitVertical, MenuItemSplitHorizontal, miTileSeparator,
                          MenuItemTileTabs, MenuItemMergeTabs, miOpenInNewWindowSeparator, MenuItemNewWindow})
    item->Visible = multiple;
}

void TDocumentForm::PopupMenu1Popup(::TObject*) {
  TFractalTabNode* group = BinderView->ActiveNode();
  if (!group || !group->IsLeaf()) return;
  TComponent* component = BinderViewPopup->PopupComponent;
  auto* button = dynamic_cast<TXPDocBarButton*>(component);
  const bool onBar = dynamic_cast<TXPDocBarControl*>(component) != nullptr;
  TXPDocBarItem* current = button ? button->CurrentItem() : nullptr;
  const bool several = button && button->GetItemCount() > 1;
  const bool pressed = button && button->Down();
  const bool inGroup = several && pressed;
  const std::string name = current ? DoubledAmpersands(current->Caption()) : std::string();

  // 1. The current document of a pressed group.
  SetShown(MenuItemCloseOne, inGroup);
  SetShown(HideOneInGroup1, inGroup);
  if (several) {
    MenuItemCloseOne->SetCaption("Close " + name);
    HideOneInGroup1->SetCaption("Hide " + name);
  }
  // 2. All other documents of the window.
  const bool others = pressed && DocumentCount() > 1;
  SetShown(MenuItemCloseAllOther, others);
  SetShown(MenuItemHideAllOther, others);
  // 3. The other documents of a pressed group.
  SetShown(MenuItemCloseOthersInGroup, inGroup);
  SetShown(MenuItemHideOthersInGroup, inGroup);
  // 4. All documents of the current document's kind; a group of a project's documents offers them
  // only while it is pressed.
  const bool candidate =
      button && (!several || GetSystemPreferences().GroupingInDocumentsBar != dbgByProject || inGroup);
  TServerWindowKind* kind = candidate && current ? InstalledWindowKindOfFile(current->FullName()) : nullptr;
  const bool kindEntries = kind && !KindWithoutKindEntries(kind->Name);
  SetShown(MenuItemCloseDocKind, kindEntries);
  SetShown(MenuItemHideDocKind, kindEntries);
  if (kindEntries) {
    std::string description;
    kind->GetWindowKindDescription(description);
    MenuItemCloseDocKind->SetCaption("Close " + description + "s");
    MenuItemHideDocKind->SetCaption("Hide " + description + "s");
  }
  // 5. What the button or the bar closes and hides.
  const std::string what = onBar ? std::string("Current") : several ? std::string("Group") : name;
  MenuItemClose->SetCaption("Close " + what);
  MenuItemHide->SetCaption("Hide " + what);
  // 6. Saving the button's current document.
  MenuItemSaveDoc->SetCaption("&Save " + name);
  SetShown(MenuItemSaveDoc, !inGroup && (!button || OpenDocumentModified(current ? current->FullName() : "")));
  // 7. Arranging: these only grey out.
  const bool splittable = group->DocumentViewCount() > 1;
  MenuItemSplitVertical->Enabled = splittable;
  MenuItemSplitHorizontal->Enabled = splittable;
  MenuItemMergeTabs->Enabled = BinderView->LeafCount() > 1;
  MenuItemTileTabs->Enabled = BinderView->DocumentViewCount() > 1;
  MenuItemCloseAll->Enabled = BinderView->DocumentViewCount() > 0;
}

void TDocumentForm::MenuItemNewWindowClick(::TObject*) {
  TComponent* component = BinderViewPopup->PopupComponent;
  std::vector<IServerDocument*> documents;
  const auto take = [&](IServerDocument* document) {
    if (document && ContainsDocument(document) &&
        std::find(documents.begin(), documents.end(), document) == documents.end())
      documents.push_back(document);
  };
  if (auto* button = dynamic_cast<TXPDocBarButton*>(component)) {
    for (TViewComponent* view : TBinderView::ViewsOf(button)) take(view->Document());
  } else if (dynamic_cast<TXPDocBarControl*>(component)) {
    take(CurrentDocument());
  }
  ComPtr<IClientGUIManager> manager = GetGUIManager();
  if (documents.empty() || !FToolsLayout || !manager) return;
  std::unique_ptr<TToolsLayout> copy = FToolsLayout->Replicate();
  UpdateFormLayout(&copy->FormLayout);
  copy->FormLayout.Cascade();
  TToolsLayout* layout = CurrentWorkspaceLayout().AddNewLayout(std::move(copy));
  IDocumentWindow* window = nullptr;
  OleCheck(manager->CreateDocumentFormForLayout(layout, -1, window));
  if (!window) return;
  window->Show();
  for (IServerDocument* document : documents) {
    RemoveDocument(document);
    window->AddDocument(document);
  }
}
