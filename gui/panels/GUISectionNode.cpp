// The node tree of panel sections: leaves hold a section, splits two halves with a splitter.
#include <cmath>

#include "base/RT_Text.h"
#include "gui/panels/GUIPanelSection.h"
#include "gui/panels/GUIViewComponent.h"
#include "platform/gui/Winapi.h"
#include "xp/XPExtPanels.h"

using namespace gui;

// Builds the whole subtree at once, since Initialize creates child nodes through this same
// constructor. The layout, the parent node and the panel are borrowed: the destructor frees the
// sections, halves and splitter made here, but none of those three.
TSectionNode::TSectionNode(ISectionTreeOwner* owner, IServerDocument* document, TSectionNode* parentNode,
                           TPanelFrameSectionLayout* layout, TXPExtPanel* parentPanel)
    : FParentPanel(parentPanel), FLayout(layout), FParentNode(parentNode), FParentFrame(owner) {
  Initialize(document);
}

TSectionNode::~TSectionNode() { Clear(); }

int TSectionNode::TotalWidth() const { return FParentPanel ? FParentPanel->Width() : 0; }
int TSectionNode::TotalHeight() const { return FParentPanel ? FParentPanel->Height() : 0; }

TSectionNode* TSectionNode::Root() {
  TSectionNode* node = this;
  while (node->FParentNode) node = node->FParentNode;
  return node;
}

// Expects an empty node; callers rebuilding one clear it first, because the pointers are
// overwritten here. The layout picks what to display for the document: two nodes make a split, one
// makes a section, none leaves the node empty. FUsedLayout is the layout node whose ratio the
// split uses, and it need not be FLayout itself.
void TSectionNode::Initialize(IServerDocument* document) {
  FUsedLayout = nullptr;
  if (!FLayout) return;
  const TPanelFrameSectionLayout::TDisplayNodes nodes = FLayout->GetDisplayNodes(document, PanelCurrentProject());
  FUsedLayout = nodes.Parent;
  if (nodes.First && nodes.Second) {
    CreateSplit(nodes.First, nodes.Second, document);
  } else if (nodes.First) {
    FFrame = new TPanelFrameSection(FParentFrame->TreeOwnerComponent(), FParentFrame, this);
    FFrame->SetParent(FParentPanel);
    FFrame->SetBounds(0, 0, TotalWidth(), TotalHeight());
    FFrame->SetAlign(TAlign::alClient);
    FFrame->Initialize(nodes.First, document);
    FFrame->Show();
  }
}

// The halves are sized before the child nodes are built, because each child measures its own
// section or split from the panel it is given. FUsedLayout must be set by then, or SizeSections
// returns without doing anything.
void TSectionNode::CreateSplit(TPanelFrameSectionLayout* first, TPanelFrameSectionLayout* second,
                               IServerDocument* document) {
  TComponent* owner = FParentFrame->TreeOwnerComponent();
  auto makeHalf = [&] {
    auto* half = new TXPExtPanel(owner);
    half->SetKind(epkSimple);
    half->SetParent(FParentPanel);
    return half;
  };
  Panel1 = makeHalf();
  Panel2 = makeHalf();
  Splitter = new TPanelFrameSplitter(owner);
  Splitter->SetPanel(Panel1);
  Splitter->SetColor(clBtnShadow);
  Splitter->SetParent(FParentPanel);
  // The handler holds a plain pointer to this node. That works because the node deletes its
  // splitter, at the latest in its destructor.
  Splitter->OnMoved = [this](::TObject* sender, int position) { SplitterMoved(sender, position); };
  SizeSections();
  Panel1->Show();
  Panel2->Show();
  Splitter->Show();
  FNode1 = std::make_unique<TSectionNode>(FParentFrame, document, this, first, Panel1);
  FNode2 = std::make_unique<TSectionNode>(FParentFrame, document, this, second, Panel2);
  // The corner rule needs both children in place.
  UpdateButtonsVisibility();
}

// The splitter goes first because it refers to Panel1. The pointers are set to null so that a
// second call does nothing.
void TSectionNode::FreeSplitWindows() {
  delete Splitter;
  delete Panel1;
  delete Panel2;
  Splitter = nullptr;
  Panel1 = Panel2 = nullptr;
}

// Child nodes go before the halves, since their windows lie inside Panel1 and Panel2.
void TSectionNode::Clear() {
  FNode1.reset();
  FNode2.reset();
  delete FFrame;
  FFrame = nullptr;
  FreeSplitWindows();
}

// SplitRatio is the first half's share in percent of the extent without the 4-pixel splitter. A
// height of 504 at ratio 30 gives p = 150: the first half takes 0 to 150, the splitter 150 to 154,
// and the second the remaining 350. A node without a split returns at once.
void TSectionNode::SizeSections() {
  if (!Panel1 || !Panel2 || !FUsedLayout) return;
  const int r = FUsedLayout->SplitRatio;
  const int w = TotalWidth(), h = TotalHeight();
  TRect first, second, splitter;
  if (FUsedLayout->FSplitType == eSTHorizontal) {
    const int p = r * (h - 4) / 100;
    first = Bounds(0, 0, w, p);
    second = Bounds(0, p + 4, w, h - p - 4);
    splitter = Bounds(0, p, w, 4);
    Splitter->SetKind(skHorizontal);
  } else {
    const int p = r * (w - 4) / 100;
    first = Bounds(0, 0, p, h);
    second = Bounds(p + 4, 0, w - p - 4, h);
    splitter = Bounds(p, 0, 4, h);
    Splitter->SetKind(skVertical);
  }
  // Both halves move in one batch.
  if (Panel1->HandleAllocated() && Panel2->HandleAllocated()) {
    HDWP batch = BeginDeferWindowPos(2);
    constexpr UINT flags = SWP_NOACTIVATE | SWP_NOZORDER;
    // Each call may return a different batch handle, so the result must be carried into the next
    // call.
    batch = DeferWindowPos(batch, Panel1->Handle(), nullptr, first.Left, first.Top, first.Width(), first.Height(), flags);
    batch = DeferWindowPos(batch, Panel2->Handle(), nullptr, second.Left, second.Top, second.Width(), second.Height(),
                           flags);
    EndDeferWindowPos(batch);
  }
  // The controls keep the bounds too (the batch reaches only the windows).
  Panel1->SetBoundsRect(first);
  Panel2->SetBoundsRect(second);
  Splitter->SetBoundsRect(splitter);
  // The children come last because they read their sizes from the halves just set.
  if (FNode1) FNode1->SizeSections();
  if (FNode2) FNode2->SizeSections();
}

// Only for a node that is split: the halves are used without a test.
void TSectionNode::Resize() {
  Panel1->BeginUpdate();
  Panel2->BeginUpdate();
  SizeSections();
  Panel2->EndUpdate();
  Panel1->EndUpdate();
}

// The reverse of the sum in SizeSections, with the position taken along the split axis. With an
// extent of 504, position 151 gives 30.2, stored as 30, and Resize then puts the splitter at 150.
// An extent of 4 or less leaves nothing to divide, so the ratio stays.
void TSectionNode::SplitterMoved(::TObject*, int newPosition) {
  if (!FUsedLayout) return;
  const int d = (FUsedLayout->FSplitType == eSTHorizontal ? TotalHeight() : TotalWidth()) - 4;
  if (d <= 0) return;
  // Rounded to the nearest, halves to even.
  FUsedLayout->SplitRatio = static_cast<int32_t>(std::nearbyint(static_cast<double>(newPosition) * 100.0 / d));
  Resize();
}

// Tries what is displayed first and changes the layout only if that fails. As the children are
// asked before this node rebuilds, the rebuild happens at the lowest displayed node whose layout
// knows the view, and the rest of the tree keeps its windows.
bool TSectionNode::ShowView(const std::string& viewName) {
  if (FFrame) {
    if (FFrame->ShowView(viewName)) return true;
  } else if (FNode1) {
    if (FNode1->ShowView(viewName)) {
      // A half squeezed too small is widened so the view can be seen: a ratio of 10 becomes 25.
      // For the second half the limit is mirrored, so 90 becomes 75.
      if (FUsedLayout && FUsedLayout->SplitRatio < 25) {
        FUsedLayout->SplitRatio = 25;
        Resize();
      }
      return true;
    }
    if (FNode2->ShowView(viewName)) {
      if (FUsedLayout && FUsedLayout->SplitRatio > 75) {
        FUsedLayout->SplitRatio = 75;
        Resize();
      }
      return true;
    }
  }
  // Nothing displayed could show it: the layout node takes it and the node is built again.
  TPanelLayout* panel = FLayout ? FLayout->GetPanelLayoutByName(viewName) : nullptr;
  // No layout below this node knows the name. A parent split takes the false as a sign to ask its
  // other child.
  if (!panel) return false;
  FParentPanel->BeginUpdate();
  panel->Visible = true;
  Clear();
  Initialize(FParentFrame->TreeCurrentDocument());
  FParentPanel->EndUpdate();
  return true;
}

// The layout is marked before the section is asked, because hiding the view there may close the
// section, and SectionClosing then rebuilds from the layout.
void TSectionNode::HideView(const std::string& viewName) {
  if (FLayout)
    if (TPanelLayout* panel = FLayout->GetPanelLayoutByName(viewName)) panel->Visible = false;
  if (FFrame) {
    FFrame->HideView(viewName);
  } else if (FNode1) {
    // The first child may collapse this split while it hides the view.
    TSectionNode* second = FNode2.get();
    FNode1->HideView(viewName);
    // The saved pointer is compared before it is used: after a collapse FNode2 is empty or another
    // node, and the old one must not be called.
    if (FNode2.get() == second && second) second->HideView(viewName);
  }
}

// Counts just a section's current page; a view on a tab behind it gives false. Letter case does
// not matter.
bool TSectionNode::IsPanelVisible(const std::string& viewName) {
  if (FFrame) return SameText(FFrame->CurrentPageName(), viewName);
  return FNode1 && (FNode1->IsPanelVisible(viewName) || FNode2->IsPanelVisible(viewName));
}

void TSectionNode::SetCurrentDocument(IServerDocument* document, IServerDocument* activeDocument,
                                      TViewComponent* view) {
  if (!FLayout) return;
  const TPanelFrameSectionLayout::TDisplayNodes nodes = FLayout->GetDisplayNodes(document, PanelCurrentProject());
  // The layout nodes are compared by address. If the document leads to the same ones, the existing
  // windows are kept and just told of the change; any other result clears the node and builds it
  // again.
  const bool sameLeaf = FFrame && nodes.First && !nodes.Second && FFrame->FrameSectionLayout() == nodes.First;
  const bool sameSplit = FNode1 && nodes.First && nodes.Second && FNode1->GetLayout() == nodes.First &&
                         FNode2->GetLayout() == nodes.Second;
  if (sameLeaf) {
    FFrame->SetCurrentDocument(document, activeDocument, view);
  } else if (sameSplit) {
    FUsedLayout = nodes.Parent;
    // The halves are brought to the layout's present ratio before the children handle the
    // document.
    SizeSections();
    FNode1->SetCurrentDocument(document, activeDocument, view);
    FNode2->SetCurrentDocument(document, activeDocument, view);
  } else {
    Clear();
    Initialize(document);
  }
}

bool TSectionNode::SynchronizeWithLayout() {
  FParentPanel->BeginUpdate();
  if (FFrame) {
    FFrame->SynchronizeWithLayout();
  } else if (FNode1) {
    // A child that closes collapses this split and this node is built again; then the second
    // child is not asked.
    TSectionNode* first = FNode1.get();
    if (first->SynchronizeWithLayout() && FNode1.get() == first) FNode2->SynchronizeWithLayout();
  }
  FParentPanel->EndUpdate();
  // False means that nothing is left to show here, which the parent split reads as a child that
  // has closed.
  return (FFrame && FFrame->PageCount() > 0) || FNode1;
}

namespace {
// Calls f for the first child, then the second, skipping missing ones. The recursive methods below
// can therefore run on a section, a split or an empty node alike.
template <class F>
void ForBoth(std::unique_ptr<TSectionNode>& a, std::unique_ptr<TSectionNode>& b, F&& f) {
  if (a) f(*a);
  if (b) f(*b);
}
}  // namespace

void TSectionNode::UpdateLook() {
  if (FFrame) FFrame->UpdateLook();
  ForBoth(FNode1, FNode2, [](TSectionNode& n) { n.UpdateLook(); });
}

void TSectionNode::UpdateButtonsVisibility() {
  if (FFrame) FFrame->UpdateButtonsVisibility();
  ForBoth(FNode1, FNode2, [](TSectionNode& n) { n.UpdateButtonsVisibility(); });
}

void TSectionNode::RemoveAllPages() {
  if (FFrame) FFrame->RemoveAllPages();
  ForBoth(FNode1, FNode2, [](TSectionNode& n) { n.RemoveAllPages(); });
}

void TSectionNode::CreateHandles() {
  if (FFrame) FFrame->CreateHandles();
  ForBoth(FNode1, FNode2, [](TSectionNode& n) { n.CreateHandles(); });
}

void TSectionNode::PaintToDC(HDC dc, TWinControl* parentControl) {
  if (FFrame) FFrame->PaintToDC(dc, parentControl);
  ForBoth(FNode1, FNode2, [&](TSectionNode& n) { n.PaintToDC(dc, parentControl); });
}

// Gives a view only if one of the sections has the focus; otherwise the result is null, even
// though views are showing.
TViewComponent* TSectionNode::CurrentView() {
  if (FFrame) return FFrame->IsFocused() ? FFrame->CurrentView() : nullptr;
  if (!FNode1) return nullptr;
  if (TViewComponent* view = FNode1->CurrentView()) return view;
  return FNode2->CurrentView();
}

// Adds the pages of each section, including those behind the current tab, in tree order. The list
// is not cleared first.
void TSectionNode::GetAllCurrentViews(std::vector<TViewComponent*>& list) {
  if (FFrame)
    for (int i = 0; i < FFrame->PageCount(); ++i) list.push_back(FFrame->GetPages(i));
  ForBoth(FNode1, FNode2, [&](TSectionNode& n) { n.GetAllCurrentViews(list); });
}

// Brings the pages back into their sections' scroll boxes, for instance after they were parented
// elsewhere. They are hidden first, and choosing the current page then decides which one shows.
void TSectionNode::PinPanels(TViewComponent* activeView) {
  if (FFrame) {
    bool holdsActive = false;
    for (int i = 0; i < FFrame->PageCount(); ++i) {
      TViewComponent* page = FFrame->GetPages(i);
      page->SetParent(FFrame->ScrollBox);
      page->Hide();
      holdsActive = holdsActive || page == activeView;
    }
    // The current page is chosen afresh, so that it is shown in its scroll box again.
    FFrame->SetCurrentPageName({});
    // The section holding the active view puts that view in front. Others take the page their
    // layout names for the active document kind. A null activeView matches no page, so it is not
    // dereferenced.
    if (holdsActive) {
      FFrame->SetCurrentPageName(activeView->ViewName());
    } else if (FFrame->FrameSectionLayout()) {
      FFrame->SetCurrentPageName(FFrame->FrameSectionLayout()->GetActivePageByKind(FFrame->ActiveDocumentKind()));
    }
  }
  ForBoth(FNode1, FNode2, [&](TSectionNode& n) { n.PinPanels(activeView); });
}

void TSectionNode::BeginPanelDrag(TSectionNode* source) {
  // The dragged subtree is left out, as it cannot be dropped onto itself. With a null source all
  // sections show their tabs.
  if (source && source->OwnsSection(this)) return;
  if (FFrame) FFrame->ShowTabsForDrop(true);
  ForBoth(FNode1, FNode2, [&](TSectionNode& n) { n.BeginPanelDrag(source); });
}

void TSectionNode::EndPanelDrag() {
  // Applies to all sections, also those that were skipped at the start of the drag.
  if (FFrame) FFrame->ShowTabsForDrop(false);
  ForBoth(FNode1, FNode2, [](TSectionNode& n) { n.EndPanelDrag(); });
}

// A node counts as owning itself, which is what makes BeginPanelDrag skip the source's top node
// too.
bool TSectionNode::OwnsSection(const TSectionNode* node) const {
  return node == this || (FNode1 && (FNode1->OwnsSection(node) || FNode2->OwnsSection(node)));
}

// Searches the sections' layouts, not their open pages, so a section is found even while the view
// is hidden in it.
TPanelFrameSection* TSectionNode::GetSectionWithView(const std::string& viewName) {
  if (FFrame)
    return FFrame->FrameSectionLayout() && FFrame->FrameSectionLayout()->GetPanelLayoutByName(viewName) ? FFrame
                                                                                                      : nullptr;
  if (!FNode1) return nullptr;
  if (TPanelFrameSection* section = FNode1->GetSectionWithView(viewName)) return section;
  return FNode2->GetSectionWithView(viewName);
}

// Follows first children down to the top or left section and does not try the second child if that
// path ends empty.
TPanelFrameSection* TSectionNode::GetFirstSection() {
  if (FFrame) return FFrame;
  return FNode1 ? FNode1->GetFirstSection() : nullptr;
}

int TSectionNode::GetSectionCount() const {
  if (FFrame) return 1;
  return FNode1 ? FNode1->GetSectionCount() + FNode2->GetSectionCount() : 0;
}

// Moves just this node's own windows. Those of the child nodes lie inside the halves and go with
// them, so no recursion is needed, apart from the new sizes.
void TSectionNode::SetParentPanel(TXPExtPanel* parentPanel) {
  FParentPanel = parentPanel;
  if (FFrame) {
    FFrame->SetParent(parentPanel);
  } else if (Panel1) {
    Panel1->SetParent(parentPanel);
    Panel2->SetParent(parentPanel);
    Splitter->SetParent(parentPanel);
  }
  SizeSections();
}

// Takes the windows out of their parent without deleting them; they still belong to this node.
// SectionClosing needs this because it deletes the halves while the child nodes wait to be freed.
void TSectionNode::DetachWindows() {
  // The pages go first: views are shown again by the node rebuilt in their place.
  RemoveAllPages();
  for (TControl* control : std::initializer_list<TControl*>{FFrame, Panel1, Panel2, Splitter})
    if (control) {
      control->Hide();
      control->SetParent(nullptr);
    }
}

// Goes from this node up to the root, so a handler set at any level of the path hears of the
// change.
void TSectionNode::CaptionChanged() {
  for (TSectionNode* node = this; node; node = node->FParentNode)
    if (node->OnCaptionChanged) node->OnCaptionChanged(nullptr);
}

void TSectionNode::SectionClosing(TSectionNode* child) {
  // A section closing in this node is passed to the parent, which then gets this node as the child
  // to remove. Only the root, having no parent, closes the whole frame.
  if (child == this || !child) {
    // The root's own section closed.
    if (!FParentNode) FParentFrame->CloseFrame();
    else FParentNode->SectionClosing(this);
    return;
  }
  FParentPanel->BeginUpdate();
  TPanelFrameSectionLayout* closingLayout = child->GetLayout();
  // A closed child whose layout holds no more panels is merged into the parent layout, so the
  // split disappears there too and the rebuild below does not bring it back.
  if (closingLayout && closingLayout->ParentNode && closingLayout->NumPanelLayouts() == 0)
    closingLayout->ParentNode->MergeLeafNode(closingLayout);
  TPanelFrameSection* closingSection = child->Frame();
  // Read now, while the closing section is still attached. A child that is itself a split has no
  // section, so the frame's document is used.
  IServerDocument* document = closingSection ? closingSection->CurrentDocument() : FParentFrame->TreeCurrentDocument();
  // Both children leave their windows' parents and are freed later: the closing one is in the
  // call chain, and the other may be too (a section closing its whole tree from its header).
  FNode1->DetachWindows();
  FNode2->DetachWindows();
  // The move leaves the chosen pointer null, which lets the next line find the other child: if the
  // second one closes, FNode2 is moved here and FNode1 there.
  FParentFrame->FreeNodeLater(child == FNode1.get() ? std::move(FNode1) : std::move(FNode2));
  FParentFrame->FreeNodeLater(FNode1 ? std::move(FNode1) : std::move(FNode2));
  // Possible only after both children were detached, since their windows lay inside these halves.
  FreeSplitWindows();
  // This node stays and takes over what remains, so the parent's pointer to it is still valid.
  Initialize(document);
  FParentPanel->EndUpdate();
  FParentFrame->SectionChanging();
  // With nothing left to show, the collapse goes on upwards.
  if (!FFrame && !FNode1) SectionClosing(this);
}

// Turns a section into a split of the old layout and a new one. Both results stay null if the
// request is refused: adding tabs is no split, and a node without a section or layout cannot be
// split.
void TSectionNode::SplitSection(TDropType dropType, std::unique_ptr<TPanelFrameSectionLayout> newLayout, int splitRatio,
                                TPanelFrameSection*& newFrame, TPanelFrameSection*& oldFrame) {
  newFrame = oldFrame = nullptr;
  if (dropType == eDTAddTabs || !FFrame || !FLayout) return;
  FParentPanel->BeginUpdate();
  // Must be read before the section is deleted, as both new children are built for it.
  IServerDocument* document = FFrame->CurrentDocument();
  delete FFrame;
  FFrame = nullptr;
  const bool oldFirst = dropType == eDTRight || dropType == eDTBottom;
  FLayout->Split(oldFirst, std::move(newLayout));
  FLayout->FSplitType = dropType == eDTLeft || dropType == eDTRight ? eSTVertical : eSTHorizontal;
  // splitRatio is the new section's share, while the layout stores that of the first half.
  // Dropping at the right with 30 keeps the old section first and stores 70; dropping at the left
  // with 30 puts the new one first and stores 30.
  FLayout->SplitRatio = dropType == eDTLeft || dropType == eDTTop ? splitRatio : 100 - splitRatio;
  // CreateSplit sizes the halves through FUsedLayout, so it must point at the layout just split.
  FUsedLayout = FLayout;
  CreateSplit(FLayout->SubNode1.get(), FLayout->SubNode2.get(), document);
  SizeSections();
  // This is a new section built on the old layout; the one that was split is gone, and pointers to
  // it must be replaced by this result.
  oldFrame = (oldFirst ? FNode1 : FNode2)->GetFirstSection();
  newFrame = (oldFirst ? FNode2 : FNode1)->GetFirstSection();
  FParentPanel->EndUpdate();
}
