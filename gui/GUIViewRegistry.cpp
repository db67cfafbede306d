// The GUI manager's registry of views and the view entries of one document.
#include "gui/GUIViewRegistry.h"

#include <algorithm>

#include "base/RT_Text.h"
#include "common/RT_ClientServerInterface.h"
#include "platform/SafeCall.h"
#include "gui/GUIManagerPrivate.h"
#include "gui/panels/GUIViewComponent.h"

namespace {

// Sorted insert by name (case ignored); false when the name is there already.
template <class TList, class TItem>
bool InsertSorted(TList& list, const std::string& name, TItem item) {
  // The list must already be in CompareText order for the binary search to work. With "Explorer"
  // and "Messages" filed, "libraries" stops at "Messages" and is inserted before it.
  auto it = std::lower_bound(list.begin(), list.end(), name,
                             [](const auto& entry, const std::string& key) { return CompareText(entry.first, key) < 0; });
  // The item came in by value, so on this path it is destroyed on return and the filed entry stays
  // as it was.
  if (it != list.end() && SameText(it->first, name)) return false;
  list.insert(it, {name, std::move(item)});
  return true;
}

template <class TList>
auto FindByName(TList& list, const std::string& name) {
  // Walks the entries from the front comparing with SameText, so this lookup does not depend on
  // the order of the list.
  return std::find_if(list.begin(), list.end(), [&](const auto& entry) { return SameText(entry.first, name); });
}

}  // namespace

// ---- Helpers of the GUI manager -------------------------------------------------------------------

std::unique_ptr<TViewComponent> WrapView(IExternalForm* form, const std::string& suffix) {
  auto component = std::make_unique<TViewComponent>(nullptr);
  component->SetExternalForm(form);
  if (!suffix.empty()) component->SetSuffix(suffix);
  return component;
}

bool IsPanelView(IServerView* view) {
  int32_t isPanel = 0;
  // A failed query is raised by OleCheck and so is never mistaken for "not a panel".
  OleCheck(view->GetIsPanel(isPanel));
  return isPanel != 0;
}

// ---- TDocumentViewComponents ----------------------------------------------------------------------

TDocumentViewComponents::TDocumentViewComponents(IServerDocument* document) : FDocument(document) {
  int32_t count = 0;
  OleCheck(document->GetCount(count));
  for (int32_t i = 0; i < count; ++i) {
    ComPtr<IServerDocumentView> view;
    OleCheck(document->GetView(i, view.Put()));
    // An empty slot is skipped, so the entry can hold fewer components than the document's count.
    if (!view) continue;
    std::unique_ptr<TViewComponent> component = WrapView(view.Get());
    const std::string name = component->ViewName();
    // Panel views go into the sorted list that FindPanelView searches, where the first of two
    // equal names wins and the second component is freed. Editor views are appended in the
    // document's order, and equal names may stand side by side.
    if (IsPanelView(view.Get()))
      InsertSorted(FPanelViews, name, std::move(component));
    else
      FEditorViews.emplace_back(name, std::move(component));
  }
}

TDocumentViewComponents::~TDocumentViewComponents() = default;

TViewComponent* TDocumentViewComponents::FindPanelView(const std::string& name) const {
  auto it = FindByName(FPanelViews, name);
  return it == FPanelViews.end() ? nullptr : it->second.get();
}

void TDocumentViewComponents::AddPanelView(const std::string& name, std::unique_ptr<TViewComponent> view) {
  // The result is dropped: when the name is taken, the new component is freed and the caller is
  // not told.
  InsertSorted(FPanelViews, name, std::move(view));
}

// ---- TGUIViewRegistry -----------------------------------------------------------------------------

TGUIViewRegistry::TGUIViewRegistry() = default;

// Clears the server views first; left to the members' own destruction, the document entries would
// go first, being declared last.
TGUIViewRegistry::~TGUIViewRegistry() {
  ClearServerViews();
  ClearDocuments();
}

TViewComponent* TGUIViewRegistry::FindServerView(const std::string& name) const {
  auto it = FindByName(FServerViews, name);
  return it == FServerViews.end() ? nullptr : it->second.get();
}

bool TGUIViewRegistry::AddServerView(const std::string& name, std::unique_ptr<TViewComponent> view) {
  return InsertSorted(FServerViews, name, std::move(view));
}

std::unique_ptr<TViewComponent> TGUIViewRegistry::TakeServerView(const std::string& name) {
  auto it = FindByName(FServerViews, name);
  if (it == FServerViews.end()) return nullptr;
  // Ownership must move out before the erase, which would otherwise destroy the component with its
  // entry.
  std::unique_ptr<TViewComponent> component = std::move(it->second);
  FServerViews.erase(it);
  return component;
}

// Compares addresses only, so the view passed in is not dereferenced.
std::string TGUIViewRegistry::NameOfServerView(const TViewComponent* view) const {
  for (const TNamedView& entry : FServerViews)
    if (entry.second.get() == view) return entry.first;
  return {};
}

void TGUIViewRegistry::ClearServerViews() { FServerViews.clear(); }

// A document is known by its interface pointer, so the same pointer that was given to AddDocument
// must be used here.
TDocumentViewComponents* TGUIViewRegistry::FindDocument(IServerDocument* document) const {
  for (const auto& entry : FDocumentViews)
    if (entry->Document() == document) return entry.get();
  return nullptr;
}

TDocumentViewComponents* TGUIViewRegistry::AddDocument(IServerDocument* document) {
  // No search for an earlier entry is made; callers check with FindDocument first, since it would
  // keep returning the older of two. The entry is built before it is stored, so an exception from
  // its constructor leaves the list unchanged. The returned pointer survives later additions,
  // because growth moves only the owning pointers.
  FDocumentViews.push_back(std::make_unique<TDocumentViewComponents>(document));
  return FDocumentViews.back().get();
}

void TGUIViewRegistry::RemoveDocument(IServerDocument* document) {
  std::erase_if(FDocumentViews, [&](const auto& entry) { return entry->Document() == document; });
}

void TGUIViewRegistry::ClearDocuments() { FDocumentViews.clear(); }

TGUIViewRegistry::TViewList TGUIViewRegistry::ViewsFor(IServerDocument* document, const std::string& documentKind,
                                                       const std::string& projectKind) const {
  // The list borrows its components: the pointers hold only until the view or its document entry
  // is removed. A name may occur twice, once from the servers and once from the document.
  TViewList views;
  for (const TNamedView& entry : FServerViews)
    if (entry.second->SupportsDocumentKind(documentKind) && entry.second->SupportsProjectKind(projectKind))
      views.emplace_back(entry.first, entry.second.get());
  if (const TDocumentViewComponents* docEntry = document ? FindDocument(document) : nullptr)
    for (const auto& [name, component] : docEntry->PanelViews())
      if (component->SupportsProjectKind(projectKind)) views.emplace_back(name, component.get());
  return views;
}
