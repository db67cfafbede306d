/*
 * Edits, searches and copies a binary tree of sections whose leaves carry the panel tabs. Searches
 * take a node's own list first, then SubNode1, then SubNode2, which decides the one found among
 * equal names. Visibility also asks the installed view queries whether a panel can be shown for a
 * document and project, and the nodes to draw follow from those counts. Splitting, merging and
 * pruning move content in and out of the node they are called on, so that node keeps its address
 * and its place in its parent. Both children must be set or neither, since SubNode1 alone marks a
 * leaf.
 */
#include "gui/layout/PanelSectionLayout.h"

#include <algorithm>

#include "common/RT_ClientServerInterface.h"
#include "base/RT_Text.h"
#include "gui/layout/GUIToolsLayout.h"

namespace {

using TPanelList = std::vector<std::unique_ptr<TPanelLayout>>;

// Answers end() when no name matches; the insertions below use that as the place to append.
TPanelList::iterator FindPanel(TPanelList& list, std::string_view name) {
  return std::find_if(list.begin(), list.end(), [&](const auto& p) { return SameText(p->ViewName, name); });
}

// Every panel layout of that name in the tools layout's frames.
void HideEverywhereIn(const TToolsLayout& layout, std::string_view name) {
  for (int i = 0; i < layout.NumPanelFrames(); ++i) {
    std::vector<TPanelLayout*> panels;
    // The list holds plain pointers to layouts the sections still own, so they are good only while
    // the tree is not changed.
    layout.GetPanelFrame(i)->TopSection->GetAllPanelLayouts(panels);
    for (TPanelLayout* panel : panels)
      if (SameText(panel->ViewName, name)) panel->Visible = false;
  }
}

}  // namespace

// The parent's values are read once, here; later changes to the parent do not reach the child.
// Split relies on this to give the moved content its former ratio and split type.
TPanelFrameSectionLayout::TPanelFrameSectionLayout(TPanelFrameLayout* frame, TPanelFrameSectionLayout* parent)
    : FFrameLayout(frame), ParentNode(parent) {
  if (parent) {
    FSplitType = parent->FSplitType;
    SplitRatio = parent->SplitRatio;
  }
}

TPanelFrameSectionLayout::~TPanelFrameSectionLayout() = default;

// ---- Panel layouts ------------------------------------------------------------------------------

TPanelLayout* TPanelFrameSectionLayout::AddPanelLayout(std::unique_ptr<TPanelLayout> layout,
                                                       std::string_view beforePanel) {
  // An inner node passes the layout down to its leftmost leaf, and beforePanel is looked up in
  // that leaf only.
  TPanelList& list = GetFirstLeafNode()->FPanelLayouts;
  const auto at = beforePanel.empty() ? list.end() : FindPanel(list, beforePanel);
  // The pointer is taken first because the move below leaves `layout` null.
  TPanelLayout* added = layout.get();
  list.insert(at, std::move(layout));
  return added;
}

TPanelLayout* TPanelFrameSectionLayout::InsertLocalPanelLayout(std::unique_ptr<TPanelLayout> layout) {
  FPanelLayouts.push_back(std::move(layout));
  return FPanelLayouts.back().get();
}

void TPanelFrameSectionLayout::RemovePanelLayout(std::string_view name, const TPanelLayout* layoutToLeave) {
  // The exception is made by address, not by name, so one of several layouts with equal names can
  // be kept while the others are freed.
  std::erase_if(FPanelLayouts, [&](const auto& p) { return p.get() != layoutToLeave && SameText(p->ViewName, name); });
  if (SubNode1) SubNode1->RemovePanelLayout(name, layoutToLeave);
  if (SubNode2) SubNode2->RemovePanelLayout(name, layoutToLeave);
}

void TPanelFrameSectionLayout::MovePanelLayout(const TPanelLayout* layout, std::string_view beforePanel) {
  const auto it = std::find_if(FPanelLayouts.begin(), FPanelLayouts.end(), [&](const auto& p) { return p.get() == layout; });
  if (it == FPanelLayouts.end()) return;
  // Taken out of its slot before the erase, which would otherwise free the layout.
  std::unique_ptr<TPanelLayout> taken = std::move(*it);
  FPanelLayouts.erase(it);
  // Looked up only now, since the erase invalidates earlier iterators. With tabs A, B, C, moving A
  // before C leaves B, C and then gives B, A, C. Moving A before its own name finds nothing and
  // puts it last.
  const auto at = beforePanel.empty() ? FPanelLayouts.end() : FindPanel(FPanelLayouts, beforePanel);
  FPanelLayouts.insert(at, std::move(taken));
}

TPanelLayout* TPanelFrameSectionLayout::GetPanelLayouts(int index) const {
  return LayoutListItem(FPanelLayouts, index).get();
}

TPanelLayout* TPanelFrameSectionLayout::GetPanelLayoutByName(std::string_view name) const {
  for (const auto& p : FPanelLayouts)
    if (SameText(p->ViewName, name)) return p.get();
  if (TPanelLayout* found = SubNode1 ? SubNode1->GetPanelLayoutByName(name) : nullptr) return found;
  return SubNode2 ? SubNode2->GetPanelLayoutByName(name) : nullptr;
}

int TPanelFrameSectionLayout::NumPanelLayouts() const {
  return NumLocalPanelLayouts() + (SubNode1 ? SubNode1->NumPanelLayouts() : 0) +
         (SubNode2 ? SubNode2->NumPanelLayouts() : 0);
}

void TPanelFrameSectionLayout::GetAllPanelLayouts(std::vector<TPanelLayout*>& list) const {
  for (const auto& p : FPanelLayouts) list.push_back(p.get());
  if (SubNode1) SubNode1->GetAllPanelLayouts(list);
  if (SubNode2) SubNode2->GetAllPanelLayouts(list);
}

// ---- Visibility ----------------------------------------------------------------------------------

bool TPanelFrameSectionLayout::SuitsOrShownElsewhere(const TPanelLayout& layout, IServerDocument* document,
                                                     IZebProject* project) const {
  ILayoutViewQueries* queries = LayoutViewQueries();
  if (!queries) return false;
  // A view for this document and project settles it, and the other windows are not asked.
  if (queries->GetOrCreateView(document, project, layout.ViewName)) return true;
  // A panel this window cannot show stays counted while another window that could show it does
  // not show it itself.
  const TToolsLayout* own = FFrameLayout ? FFrameLayout->FToolsLayout : nullptr;
  for (const TLayoutWindow& window : queries->GetOpenWindows()) {
    // The own window is skipped, as it has just been found unable to show the panel.
    if (!window.ToolsLayout || window.ToolsLayout == own) continue;
    if (!queries->GetOrCreateView(window.Document, window.Project, layout.ViewName)) continue;
    const TPanelLayout* there = window.ToolsLayout->GetPanelLayoutByViewName(layout.ViewName);
    // A window that could show the panel but has no layout for it, or a hidden one, keeps it
    // counted here. If each such window shows it, the answer is false.
    if (!there || !there->Visible) return true;
  }
  return false;
}

void TPanelFrameSectionLayout::GetAllVisiblePanelLayouts(IServerDocument* document, IZebProject* project,
                                                         std::vector<TPanelLayout*>& list) const {
  for (const auto& p : FPanelLayouts)
    if (p->Visible && SuitsOrShownElsewhere(*p, document, project)) list.push_back(p.get());
  if (SubNode1) SubNode1->GetAllVisiblePanelLayouts(document, project, list);
  if (SubNode2) SubNode2->GetAllVisiblePanelLayouts(document, project, list);
}

int TPanelFrameSectionLayout::NumVisiblePanelLayouts(IServerDocument* document, IZebProject* project) const {
  std::vector<TPanelLayout*> list;
  GetAllVisiblePanelLayouts(document, project, list);
  return static_cast<int>(list.size());
}

void TPanelFrameSectionLayout::GetAllVisibleViews(IServerDocument* document, IZebProject* project,
                                                  std::vector<TViewComponent*>& list) const {
  ILayoutViewQueries* queries = LayoutViewQueries();
  if (!queries) return;
  std::vector<TPanelLayout*> shown;
  GetAllVisiblePanelLayouts(document, project, shown);
  const auto views = queries->GetViews(document, project);
  for (const TPanelLayout* panel : shown) {
    // The views of this document and project come first; a panel counted because of another window
    // is then looked for in any form. Panels for which neither gives a view are left out, so there
    // can be fewer views than visible panel layouts.
    const auto it = std::find_if(views.begin(), views.end(), [&](const auto& v) { return SameText(v.first, panel->ViewName); });
    TViewComponent* view = it != views.end() ? it->second : queries->FindViewInAnyForm(panel->ViewName);
    if (view) list.push_back(view);
  }
}

int TPanelFrameSectionLayout::NumVisibleViews(IServerDocument* document, IZebProject* project) const {
  std::vector<TViewComponent*> list;
  GetAllVisibleViews(document, project, list);
  return static_cast<int>(list.size());
}

bool TPanelFrameSectionLayout::IsPanelLayoutVisible(std::string_view name) const {
  const TPanelLayout* panel = GetPanelLayoutByName(name);
  return panel && panel->Visible;
}

void TPanelFrameSectionLayout::HideAll(IServerDocument* document, IZebProject* project) {
  ILayoutViewQueries* queries = LayoutViewQueries();
  for (const auto& p : FPanelLayouts) {
    if (!p->Visible) continue;
    // A panel that this document and project can show is hidden in all tools layouts of the
    // current workspace; any other is hidden only here.
    if (queries && queries->GetOrCreateView(document, project, p->ViewName)) {
      const TWorkspaceLayout& workspace = CurrentWorkspaceLayout();
      for (int i = 0; i < workspace.ToolsLayoutCount(); ++i) HideEverywhereIn(*workspace.GetToolsLayout(i), p->ViewName);
    }
    // Still needed after the loop above, which is skipped without queries or a view and reaches
    // only the tools layouts of the workspace.
    p->Visible = false;
  }
  if (SubNode1) SubNode1->HideAll(document, project);
  if (SubNode2) SubNode2->HideAll(document, project);
}

// Finds the topmost node with visible panels on both sides. A node with only one such side is
// passed over, so that side gets the whole area. For example, a root whose SubNode1 shows nothing
// and whose SubNode2 is split into two visible leaves answers SubNode2 with its two children.
TPanelFrameSectionLayout::TDisplayNodes TPanelFrameSectionLayout::GetDisplayNodes(IServerDocument* document,
                                                                                  IZebProject* project) {
  if (IsLeaf()) return {nullptr, this, nullptr};
  const bool first = SubNode1->NumVisiblePanelLayouts(document, project) > 0;
  const bool second = SubNode2->NumVisiblePanelLayouts(document, project) > 0;
  if (first && second) return {this, SubNode1.get(), SubNode2.get()};
  if (first) return SubNode1->GetDisplayNodes(document, project);
  if (second) return SubNode2->GetDisplayNodes(document, project);
  // Nothing is visible, yet First is still set, so callers get a node in every case.
  return {nullptr, GetFirstLeafNode(), nullptr};
}

// Stricter than NumVisiblePanelLayouts: a panel counts only if this document and project have a
// view for it, whatever other windows show. A section counts once, however many of its tabs
// qualify.
int TPanelFrameSectionLayout::NumVisibleSections(IServerDocument* document, IZebProject* project) const {
  ILayoutViewQueries* queries = LayoutViewQueries();
  const bool holds = queries && std::any_of(FPanelLayouts.begin(), FPanelLayouts.end(), [&](const auto& p) {
                       return p->Visible && queries->GetOrCreateView(document, project, p->ViewName);
                     });
  return (holds ? 1 : 0) + (SubNode1 ? SubNode1->NumVisibleSections(document, project) : 0) +
         (SubNode2 ? SubNode2->NumVisibleSections(document, project) : 0);
}

// ---- Active pages --------------------------------------------------------------------------------

namespace {
std::string KindOf(IServerDocument* document) {
  std::string kind;
  // A failed kind query is treated like a missing document, so both share one remembered page.
  if (!document || Failed(document->GetKind(kind))) return "DefaultEditor";
  return kind;
}
}  // namespace

std::string TPanelFrameSectionLayout::GetActivePage(IServerDocument* document) const {
  return GetActivePageByKind(KindOf(document));
}

void TPanelFrameSectionLayout::SetActivePage(IServerDocument* document, const std::string& name) {
  SetActivePageByKind(KindOf(document), name);
}

// An empty answer means either an unknown kind or a kind stored with an empty page; callers cannot
// tell them apart.
std::string TPanelFrameSectionLayout::GetActivePageByKind(std::string_view kind) const {
  for (size_t i = 0; i < FKinds.size(); ++i)
    if (SameText(FKinds[i], kind)) return FActivePages[i];
  return {};
}

void TPanelFrameSectionLayout::SetActivePageByKind(const std::string& kind, const std::string& name) {
  for (size_t i = 0; i < FKinds.size(); ++i)
    if (SameText(FKinds[i], kind)) {
      FActivePages[i] = name;
      return;
    }
  // Both lists grow together, because a page is found by the index of its kind.
  FKinds.push_back(kind);
  FActivePages.push_back(name);
}

const std::string& TPanelFrameSectionLayout::GetKnownKinds(int index) const { return LayoutListItem(FKinds, index); }

const std::string& TPanelFrameSectionLayout::GetActivePageByIndex(int index) const {
  return LayoutListItem(FActivePages, index);
}

// ---- The split tree ------------------------------------------------------------------------------

TPanelFrameSectionLayout* TPanelFrameSectionLayout::GetFirstLeafNode() {
  TPanelFrameSectionLayout* node = this;
  while (node->SubNode1) node = node->SubNode1.get();
  return node;
}

void TPanelFrameSectionLayout::SetFrame(TPanelFrameLayout* frame) {
  FFrameLayout = frame;
  if (SubNode1) SubNode1->SetFrame(frame);
  if (SubNode2) SubNode2->SetFrame(frame);
}

// Moves lists and children but not ratio and split type, which callers handle themselves. What
// this section held is overwritten, and `other` is left an empty leaf. `other` must not be owned
// by this section's children, or assigning SubNode1 or SubNode2 could free it halfway.
void TPanelFrameSectionLayout::TakeContentOf(TPanelFrameSectionLayout& other) {
  FKinds = std::exchange(other.FKinds, {});
  FActivePages = std::exchange(other.FActivePages, {});
  FPanelLayouts = std::exchange(other.FPanelLayouts, {});
  SubNode1 = std::move(other.SubNode1);
  SubNode2 = std::move(other.SubNode2);
  if (SubNode1) SubNode1->ParentNode = this;
  if (SubNode2) SubNode2->ParentNode = this;
}

TPanelFrameSectionLayout* TPanelFrameSectionLayout::Split(bool moveToFirst,
                                                          std::unique_ptr<TPanelFrameSectionLayout> other) {
  // The constructor copies this node's ratio and split type, so a subtree moved down keeps its
  // proportions even if the caller then changes this node.
  auto content = std::make_unique<TPanelFrameSectionLayout>(FFrameLayout, this);
  // Has to come before the children are assigned below, which would otherwise free the old ones.
  content->TakeContentOf(*this);
  if (other) {
    other->ParentNode = this;
    // The incoming subtree may come from another frame, so the frame reference is renewed in all
    // its nodes.
    other->SetFrame(FFrameLayout);
  } else {
    other = std::make_unique<TPanelFrameSectionLayout>(FFrameLayout, this);
  }
  TPanelFrameSectionLayout* answer = other.get();
  SubNode1 = moveToFirst ? std::move(content) : std::move(other);
  SubNode2 = moveToFirst ? std::move(other) : std::move(content);
  return answer;
}

void TPanelFrameSectionLayout::CombineWith(const TPanelFrameSectionLayout& other) {
  TPanelFrameSectionLayout* leaf = GetFirstLeafNode();
  // Split keeps `leaf` in place and moves its content one level down, so the pointer stays good
  // and now names the inner node. The tabs here end up in SubNode1, and SubNode2 is the empty
  // target for the copy.
  leaf->Split(true);
  leaf->FSplitType = eSTHorizontal;
  leaf->SplitRatio = 50;
  other.CopyTo(*leaf->SubNode2, false);
}

// Ends with this node taking the place of its two children. Both child nodes are freed on return,
// so pointers to them, `leaf` included, must not be used afterwards; the panel layouts moved out
// keep their addresses.
void TPanelFrameSectionLayout::MergeLeafNode(TPanelFrameSectionLayout* leaf) {
  if (!leaf || (SubNode1.get() != leaf && SubNode2.get() != leaf)) return;
  std::unique_ptr<TPanelFrameSectionLayout> gone = std::move(SubNode1.get() == leaf ? SubNode1 : SubNode2);
  // The move above left one of the two children null, so the one still set is the sibling.
  std::unique_ptr<TPanelFrameSectionLayout> sibling = std::move(SubNode1 ? SubNode1 : SubNode2);
  SubNode1.reset();
  SubNode2.reset();
  if (!sibling->IsLeaf()) {
    TPanelList& target = sibling->GetFirstLeafNode()->FPanelLayouts;
    // The sibling is split, so its structure moves up into this node and the tabs of the leaf go
    // to the end of the sibling's leftmost leaf.
    for (auto& p : gone->FPanelLayouts) target.push_back(std::move(p));
    FSplitType = sibling->FSplitType;
    SplitRatio = sibling->SplitRatio;
    SubNode1 = std::move(sibling->SubNode1);
    SubNode2 = std::move(sibling->SubNode2);
    // The grandchildren still name the sibling as parent, and it is about to be freed.
    SubNode1->ParentNode = this;
    SubNode2->ParentNode = this;
    return;
  }
  FKinds.clear();
  FActivePages.clear();
  FPanelLayouts.clear();
  // Two leaves become one, with the tabs of the removed leaf first, whichever side it was on. For
  // a kind known to both, its page wins too: "A" there and "B" in the sibling gives "A", while an
  // empty page there lets "B" through.
  for (TPanelFrameSectionLayout* from : {gone.get(), sibling.get()}) {
    for (size_t i = 0; i < from->FKinds.size(); ++i)
      if (GetActivePageByKind(from->FKinds[i]).empty()) SetActivePageByKind(from->FKinds[i], from->FActivePages[i]);
    for (auto& p : from->FPanelLayouts) FPanelLayouts.push_back(std::move(p));
  }
}

// Merges into the node rather than clearing it: kinds only the target knows stay, and a tab whose
// name it already has in its own list keeps its own size and visibility.
void TPanelFrameSectionLayout::CopyTo(TPanelFrameSectionLayout& target, bool kindsOnly) const {
  target.SplitRatio = SplitRatio;
  target.FSplitType = FSplitType;
  for (size_t i = 0; i < FKinds.size(); ++i) target.SetActivePageByKind(FKinds[i], FActivePages[i]);
  if (!kindsOnly)
    for (const auto& p : FPanelLayouts)
      if (FindPanel(target.FPanelLayouts, p->ViewName) == target.FPanelLayouts.end())
        target.FPanelLayouts.push_back(std::make_unique<TPanelLayout>(*p));
  if (SubNode1) {
    // Existing children are reused, so their tabs are merged with the copied ones in the same way.
    if (!target.SubNode1) {
      target.SubNode1 = std::make_unique<TPanelFrameSectionLayout>(target.FFrameLayout, &target);
      target.SubNode2 = std::make_unique<TPanelFrameSectionLayout>(target.FFrameLayout, &target);
    }
    SubNode1->CopyTo(*target.SubNode1, false);
    SubNode2->CopyTo(*target.SubNode2, false);
  } else {
    target.SubNode1.reset();
    target.SubNode2.reset();
  }
}

std::unique_ptr<TPanelFrameSectionLayout> TPanelFrameSectionLayout::Replicate(TPanelFrameLayout* frame,
                                                                              TPanelFrameSectionLayout* parent) const {
  auto copy = std::make_unique<TPanelFrameSectionLayout>(frame, parent);
  copy->SplitRatio = SplitRatio;
  copy->FSplitType = FSplitType;
  copy->FKinds = FKinds;
  copy->FActivePages = FActivePages;
  if (SubNode1) {
    // The new node is passed as parent by address, which stays the same when the owning pointer is
    // returned.
    copy->SubNode1 = SubNode1->Replicate(frame, copy.get());
    copy->SubNode2 = SubNode2->Replicate(frame, copy.get());
  }
  return copy;
}

TPanelFrameSectionLayout* TPanelFrameSectionLayout::FindCorrespondingSection(const TPanelFrameSectionLayout& section) {
  std::vector<bool> second;  // the way down to the section, true for SubNode2
  const TPanelFrameSectionLayout* root = &section;
  // Climbing gives the steps from the bottom up, hence the reverse. For the SubNode1 of a root's
  // SubNode2 it collects false, true, which becomes true, false: down to SubNode2, then to
  // SubNode1.
  for (; root->ParentNode; root = root->ParentNode) second.push_back(root->ParentNode->SubNode2.get() == root);
  std::reverse(second.begin(), second.end());
  TPanelFrameSectionLayout* mine = this;
  const TPanelFrameSectionLayout* theirs = root;
  for (const bool down2 : second) {
    // Once the shapes differ the rest of the path means nothing in this tree, so the descent stops
    // at the last node that matched.
    if (mine->IsLeaf() || theirs->IsLeaf() || mine->SplitRatio != theirs->SplitRatio ||
        mine->FSplitType != theirs->FSplitType)
      break;
    mine = (down2 ? mine->SubNode2 : mine->SubNode1).get();
    theirs = (down2 ? theirs->SubNode2 : theirs->SubNode1).get();
  }
  return mine->GetFirstLeafNode();
}

// ---- Pruning -------------------------------------------------------------------------------------

bool TPanelFrameSectionLayout::IsEmptySection(bool kindsCount) const {
  // Only leaves are judged by their lists; an inner node's own lists are not looked at.
  if (!IsLeaf()) return SubNode1->IsEmptySection(kindsCount) && SubNode2->IsEmptySection(kindsCount);
  return FPanelLayouts.empty() && (!kindsCount || FKinds.empty());
}

void TPanelFrameSectionLayout::RemoveEmptySubSections(bool kindsCount) {
  if (!IsLeaf()) {
    // The children are pruned first, which also drops their kinds with empty pages. With
    // kindsCount, a leaf holding only such a kind therefore already counts as empty in the test
    // below.
    SubNode1->RemoveEmptySubSections(kindsCount);
    SubNode2->RemoveEmptySubSections(kindsCount);
    const bool empty1 = SubNode1->IsEmptySection(kindsCount);
    const bool empty2 = SubNode2->IsEmptySection(kindsCount);
    if (empty1 && empty2) {
      SubNode1.reset();
      SubNode2.reset();
    } else if (empty1 || empty2) {
      // The remaining child is detached first, so it outlives the resets and its content can be
      // moved up into this node.
      std::unique_ptr<TPanelFrameSectionLayout> kept = std::move(empty1 ? SubNode2 : SubNode1);
      SubNode1.reset();
      SubNode2.reset();
      TakeContentOf(*kept);
      SplitRatio = kept->SplitRatio;
      FSplitType = kept->FSplitType;
    }
  }
  // Tested again because the collapse above may have turned this node into a leaf.
  if (IsLeaf()) {
    // Runs backwards so that an erase does not shift the entries still to be visited; both lists
    // lose the same index to stay parallel.
    for (size_t i = FKinds.size(); i-- > 0;)
      if (FActivePages[i].empty()) {
        FKinds.erase(FKinds.begin() + static_cast<std::ptrdiff_t>(i));
        FActivePages.erase(FActivePages.begin() + static_cast<std::ptrdiff_t>(i));
      }
  } else {
    FKinds.clear();
    FActivePages.clear();
  }
}
