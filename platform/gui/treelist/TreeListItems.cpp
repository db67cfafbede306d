// Columns and nodes of the tree list.
#include "platform/gui/treelist/TreeListItems.h"

#include "platform/gui/treelist/TreeList.h"

namespace gui {

// ---- Columns ----

int TdxTreeListColumn::VisibleIndex() const {
  if (!FVisible) return -1;
  int n = 0;
  for (int i = 0; i < FOwner->ColumnCount(); ++i) {
    const TdxTreeListColumn* c = FOwner->Columns(i);
    if (c == this) return n;
    if (c->Visible()) ++n;
  }
  return -1;
}

int TdxTreeListColumn::DisplayWidth() const { return FDisplayWidth; }

void TdxTreeListColumn::SetVisible(bool v) {
  if (FVisible == v) return;
  FVisible = v;
  FOwner->LayoutChanged();
}

// ---- Nodes ----

TdxTreeListNode::~TdxTreeListNode() = default;

TdxTreeListNode* TdxTreeListNode::Parent() const {
  return FParent && FParent->FParent ? FParent : nullptr;  // the hidden root is no parent
}

// An index outside the children answers nil. GetNextSibling and GetPrevSibling rely on that: they
// ask for FIndex + 1 and FIndex - 1 without checking for the last or first child.
TdxTreeListNode* TdxTreeListNode::Items(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return FChildren[static_cast<std::size_t>(index)].get();
}

TdxTreeListNode* TdxTreeListNode::AddChild() { return InsertChild(Count()); }

// The index is clamped, so -5 inserts at the front and a large one appends. Children from the
// insertion point on get a new FIndex, because the sibling lookup and Delete use it as the
// position in FChildren.
TdxTreeListNode* TdxTreeListNode::InsertChild(int index) {
  index = std::clamp(index, 0, Count());
  std::unique_ptr<TdxTreeListNode> node = FOwner->MakeNode();
  node->FParent = this;
  TdxTreeListNode* raw = node.get();
  FChildren.insert(FChildren.begin() + index, std::move(node));
  for (int i = index; i < Count(); ++i) FChildren[static_cast<std::size_t>(i)]->FIndex = i;
  FOwner->StructureChanged();
  return raw;
}

// Each Delete erases the child from FChildren, which is what ends the loop. Going from the back
// leaves no later siblings to renumber.
void TdxTreeListNode::DeleteChildren() {
  while (!FChildren.empty()) FChildren.back()->Delete();
}

// Children go first, so NodeDeleting runs for the descendants before it runs for this node, which
// is still linked to its parent at that point.
void TdxTreeListNode::Delete() {
  DeleteChildren();
  FOwner->NodeDeleting(this);
  TdxTreeListNode* parent = FParent;
  // The hidden root has no parent: its children are gone by now, but the root itself stays.
  if (!parent) return;
  const int at = FIndex;
  // Ownership moves into `self`, so erasing the slot does not destroy the node while its siblings
  // are still being renumbered.
  std::unique_ptr<TdxTreeListNode> self = std::move(parent->FChildren[static_cast<std::size_t>(at)]);
  parent->FChildren.erase(parent->FChildren.begin() + at);
  for (int i = at; i < parent->Count(); ++i) parent->FChildren[static_cast<std::size_t>(i)]->FIndex = i;
  // Read now, since FOwner is a member of the object that the reset destroys.
  TdxTreeList* owner = FOwner;
  self.reset();  // this node is gone from here on
  owner->StructureChanged();
}

int TdxTreeListNode::Level() const {
  int n = 0;
  for (const TdxTreeListNode* p = Parent(); p; p = p->Parent()) ++n;
  return n;
}

int TdxTreeListNode::AbsoluteIndex() const {
  FOwner->RebuildCaches();
  return FAbsoluteIndex;
}

// Looks at the ancestors only: a collapsed node under expanded parents is visible, and so is a
// top-level node.
bool TdxTreeListNode::IsVisible() const {
  for (const TdxTreeListNode* p = Parent(); p; p = p->Parent())
    if (!p->FExpanded) return false;
  return true;
}

// Ignores the expanded states: the first child, else the next sibling of the nearest node on the
// way up that has one. For A with children A1 and A2, followed by B, the order is A, A1, A2, B,
// nil.
TdxTreeListNode* TdxTreeListNode::GetNext() const {
  if (!FChildren.empty()) return FChildren.front().get();
  for (const TdxTreeListNode* n = this; n && n->FParent; n = n->FParent)
    if (TdxTreeListNode* s = n->GetNextSibling()) return s;
  return nullptr;
}

TdxTreeListNode* TdxTreeListNode::GetNextSibling() const { return FParent ? FParent->Items(FIndex + 1) : nullptr; }
TdxTreeListNode* TdxTreeListNode::GetPrevSibling() const { return FParent ? FParent->Items(FIndex - 1) : nullptr; }

bool TdxTreeListNode::HasAsParent(const TdxTreeListNode* node) const {
  for (const TdxTreeListNode* p = Parent(); p; p = p->Parent())
    if (p == node) return true;
  return false;
}

std::string TdxTreeListNode::Strings(int column) const {
  if (column < 0 || column >= static_cast<int>(FTexts.size())) return {};
  return FTexts[static_cast<std::size_t>(column)];
}

void TdxTreeListNode::SetStrings(int column, std::string_view text) {
  if (column < 0) return;
  if (column >= static_cast<int>(FTexts.size())) FTexts.resize(static_cast<std::size_t>(column) + 1);
  // Equal text may be skipped only when no value is set for the column. After SetValues with a
  // number whose text is "5", SetStrings with "5" must still clear the flag, or Values would keep
  // answering the number.
  if (FTexts[static_cast<std::size_t>(column)] == text && !(column < static_cast<int>(FHasValue.size()) && FHasValue[static_cast<std::size_t>(column)])) return;
  FTexts[static_cast<std::size_t>(column)] = std::string(text);
  if (column < static_cast<int>(FHasValue.size())) FHasValue[static_cast<std::size_t>(column)] = false;
  FOwner->NodeTextChanged(this);
}

Variant TdxTreeListNode::Values(int column) const {
  if (column >= 0 && column < static_cast<int>(FHasValue.size()) && FHasValue[static_cast<std::size_t>(column)])
    return FValues[static_cast<std::size_t>(column)];
  return Variant(Strings(column));
}

void TdxTreeListNode::SetValues(int column, const Variant& value) {
  if (column < 0) return;
  const auto n = static_cast<std::size_t>(column) + 1;
  if (FValues.size() < n) {
    FValues.resize(n);
    FHasValue.resize(n, false);
  }
  if (FTexts.size() < n) FTexts.resize(n);
  FValues[n - 1] = value;
  FHasValue[n - 1] = true;
  // A null or empty value shows as no text, but its flag is set, so Values answers that value and
  // not an empty string.
  FTexts[n - 1] = value.IsNull() || value.IsEmpty() ? std::string() : value.AsString();
  FOwner->NodeTextChanged(this);
}

int TdxTreeListNode::ValueCount() const { return std::max(FOwner->ColumnCount(), static_cast<int>(FTexts.size())); }

void TdxTreeListNode::SetExpanded(bool v) {
  if (FExpanded == v) return;
  // Done before the rows disappear: a focus somewhere below this node moves up to it rather than
  // staying on a hidden row.
  if (!v && FOwner->FocusedNode() && FOwner->FocusedNode()->HasAsParent(this)) FOwner->SetFocusedNode(this);
  FExpanded = v;
  FOwner->StructureChanged();
}

void TdxTreeListNode::Expand(bool recurse) {
  SetExpanded(true);
  if (recurse)
    for (auto& c : FChildren) c->Expand(true);
}

void TdxTreeListNode::Collapse(bool recurse) {
  if (recurse)
    for (auto& c : FChildren) c->Collapse(true);
  SetExpanded(false);
}

void TdxTreeListNode::SetSelected(bool v) {
  if (FSelected == v) return;
  FSelected = v;
  FOwner->NodeSelectionChanged(this, v);
}

bool TdxTreeListNode::Focused() const { return FOwner->FocusedNode() == this; }

void TdxTreeListNode::SetFocused(bool v) {
  if (v) FOwner->SetFocusedNode(this);
  else if (Focused()) FOwner->SetFocusedNode(nullptr);
}

void TdxTreeListNode::Changed() { FOwner->LayoutChanged(); }

}  // namespace gui
