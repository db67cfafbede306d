/*
 * Keeps the open documents of a window as a tree whose nodes hold document entries and may be
 * split in two. Each node owns its entries and sub-nodes, while the view pointers in the entries
 * are only borrowed. Access by index goes through GetOpenDocumentLayout, which does the range
 * check for the getters and setters.
 */
#include "gui/layout/OpenDocsLayout.h"

#include <algorithm>

#include "base/RT_Text.h"

TFractalOpenDocsLayout::~TFractalOpenDocsLayout() = default;

void TFractalOpenDocsLayout::Clear() {
  SubNode1.reset();
  SubNode2.reset();
  FOpenDocuments.clear();
}

TOpenDocumentLayout* TFractalOpenDocsLayout::AddDocument(const std::string& path, const std::string& view,
                                                         const std::string& state) {
  auto entry = std::make_unique<TOpenDocumentLayout>();
  entry->DocPath = path;
  entry->ViewName = view;
  entry->ViewState = state;
  // Entries live on the heap, so the returned pointer stays valid as the list grows, until the
  // entry is removed or the node cleared.
  FOpenDocuments.push_back(std::move(entry));
  return FOpenDocuments.back().get();
}

void TFractalOpenDocsLayout::RemoveDocument(std::string_view path) {
  const auto it = std::find_if(FOpenDocuments.begin(), FOpenDocuments.end(),
                               [&](const auto& d) { return SameText(d->DocPath, path); });
  // Only the first entry with the path goes; AddDocument does not refuse a path twice, so another
  // may remain.
  if (it != FOpenDocuments.end()) FOpenDocuments.erase(it);
}

TOpenDocumentLayout* TFractalOpenDocsLayout::GetOpenDocumentLayout(int index) const {
  return LayoutListItem(FOpenDocuments, index).get();
}

const std::string& TFractalOpenDocsLayout::GetOpenDocument(int index) const { return GetOpenDocumentLayout(index)->DocPath; }

const std::string& TFractalOpenDocsLayout::GetOpenDocumentViewName(int index) const {
  return GetOpenDocumentLayout(index)->ViewName;
}

const std::string& TFractalOpenDocsLayout::GetOpenDocumentViewState(int index) const {
  return GetOpenDocumentLayout(index)->ViewState;
}

TViewComponent* TFractalOpenDocsLayout::GetOpenDocumentViewPtr(int index) const {
  return GetOpenDocumentLayout(index)->PointerData;
}

void TFractalOpenDocsLayout::SetOpenDocumentViewPtr(int index, TViewComponent* view) {
  GetOpenDocumentLayout(index)->PointerData = view;
}

void TFractalOpenDocsLayout::Split(int32_t position, TSplitType type) {
  // A node already split is left alone, which keeps its sub-trees from being replaced. Entries of
  // the node itself stay in it and are not passed down.
  if (!IsLeaf()) return;
  SubNode1 = std::make_unique<TFractalOpenDocsLayout>();
  SubNode2 = std::make_unique<TFractalOpenDocsLayout>();
  SplitPosition = position;
  SplitType = type;
}

void TFractalOpenDocsLayout::RemoveEmptyLeafs() {
  if (IsLeaf()) return;
  // Working from the bottom up lets a sub-tree with nothing but empty leaves collapse before its
  // own emptiness is tested below.
  SubNode1->RemoveEmptyLeafs();
  SubNode2->RemoveEmptyLeafs();
  if (!SubNode1->IsEmpty() && !SubNode2->IsEmpty()) return;
  // The children are held in locals because this node's pointers are about to be refilled from one
  // of them. Without a split child both stay null: with A in one leaf and nothing in the other,
  // this node becomes a leaf holding A.
  std::unique_ptr<TFractalOpenDocsLayout> first = std::move(SubNode1);
  std::unique_ptr<TFractalOpenDocsLayout> second = std::move(SubNode2);
  for (TFractalOpenDocsLayout* child : {first.get(), second.get()})
    for (auto& entry : child->FOpenDocuments) FOpenDocuments.push_back(std::move(entry));
  // A split child that is left keeps its tab groups: it takes this node's place.
  TFractalOpenDocsLayout* split = !first->IsLeaf() ? first.get() : !second->IsLeaf() ? second.get() : nullptr;
  if (split) {
    SubNode1 = std::move(split->SubNode1);
    SubNode2 = std::move(split->SubNode2);
    SplitPosition = split->SplitPosition;
    SplitType = split->SplitType;
  }
}

void TFractalOpenDocsLayout::CopyTo(TFractalOpenDocsLayout& target) const {
  // Clearing also drops the target's sub-nodes; otherwise Split below would do nothing on a target
  // already split, and the old position and type would remain.
  target.Clear();
  target.ActiveDocument = ActiveDocument;
  for (const auto& entry : FOpenDocuments) {
    target.FOpenDocuments.push_back(std::make_unique<TOpenDocumentLayout>(*entry));
    target.FOpenDocuments.back()->PointerData = nullptr;  // the views belong to the source's window
  }
  if (!IsLeaf()) {
    target.Split(SplitPosition, SplitType);
    SubNode1->CopyTo(*target.SubNode1);
    SubNode2->CopyTo(*target.SubNode2);
  }
}
