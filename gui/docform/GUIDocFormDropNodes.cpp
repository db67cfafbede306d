// The docking drops of a dragged panel section (or only its current page) into the document window:
// at a dock site (a new frame there, merged with the frame already docked at that side), or into
// one of the window's sections (as tabs, or splitting the section). Each rewrites the tools layout
// and rebuilds the frames concerned; the section may come from this window or from another one,
// whose panels are taken over only when this window does not show them already.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gui/commands/GUIPanelControls.h"
#include "base/RT_Text.h"
#include "gui/ClientGUIManager.h"
#include "gui/docform/GUIDocForm.h"
#include "gui/documents/BinderView.h"
#include "gui/layout/GUIToolsLayout.h"
#include "gui/panels/GUIPanel.h"
#include "gui/panels/GUIViewComponent.h"
#include "platform/gui/Forms.h"

using namespace gui;

namespace {

// The GUI manager's view of that name; nil when none.
TViewComponent* DropViewNamed(const std::string& name) {
  ComPtr<IClientGUIManager> manager = GetGUIManager();
  TViewComponent* view = nullptr;
  if (!manager || Failed(manager->FindViewInAnyForm(name, view))) return nullptr;
  return view;
}

// The panel frame, of any document window, whose tree holds the node; nil when none.
TPanelFrame* FrameHoldingNode(TSectionNode* node) {
  if (!node) return nullptr;
  if (auto* owner = dynamic_cast<TPanelFrame*>(node->Root()->GetParentFrame()); owner && owner->OwnsSection(node))
    return owner;
  ComPtr<IClientGUIManager> manager = GetGUIManager();
  int32_t count = 0;
  if (!manager || Failed(manager->GetDocumentFormCount(count))) return nullptr;
  for (int32_t i = 0; i < count; ++i) {
    IDocumentWindow* window = nullptr;
    if (Failed(manager->GetDocumentForm(i, window))) continue;
    if (auto* form = dynamic_cast<TDocumentForm*>(window))
      for (TPanelFrame* frame : form->Frames())
        if (frame->OwnsSection(node)) return frame;
  }
  return nullptr;
}

std::unique_ptr<TPanelLayout> CopyOfPanel(const TPanelLayout& panel) { return std::make_unique<TPanelLayout>(panel); }

// The view names of the node's panel layouts (only the one named `filter` when given), in order.
std::vector<std::string> DraggedPanelNames(const TPanelFrameSectionLayout& layout, const std::string* filter) {
  std::vector<TPanelLayout*> panels;
  layout.GetAllPanelLayouts(panels);
  std::vector<std::string> names;
  for (const TPanelLayout* panel : panels)
    if (!filter || SameText(panel->ViewName, *filter)) names.push_back(panel->ViewName);
  return names;
}

std::string CurrentPageOf(TSectionNode* node) {
  TPanelFrameSection* first = node->GetFirstSection();
  return first ? first->CurrentPageName() : std::string();
}

}  // namespace

void TDocumentForm::ReleaseFrameLater(TPanelFrame* frame) {
  auto it = std::find(FFrames.begin(), FFrames.end(), frame);
  if (it == FFrames.end()) return;
  FFrames.erase(it);
  if (FFocusedPanel && frame->CurrentView() == FFocusedPanel) FFocusedPanel = nullptr;
  // Nothing is written back into the layout any more; the views leave the frame now.
  frame->BeginSizeUpdate();
  frame->Finalize();
  if (xpbars::TxpDxBar* bar = frame->Bar()) bar->SetVisible(false);
  frame->Hide();
  // The frame belongs to the posted call alone: neither its bar's window nor this window frees it.
  frame->SetParent(nullptr);
  if (TComponent* owner = frame->Owner()) owner->RemoveComponent(frame);
  std::shared_ptr<TPanelFrameLayout> layout;
  if (FToolsLayout) layout = FToolsLayout->TakePanelFrame(frame->FrameLayout());
  PostCall([frame, layout] { delete frame; });
}

void TDocumentForm::DropNodeIntoDockSite(TSectionNode* node, int32_t dockSite, bool onlyCurrentPage,
                                         const TRect& rect) {
  if (!node || !FToolsLayout || dockSite < eDSLeft || dockSite > eDSNone) return;
  const TDockSite site = static_cast<TDockSite>(dockSite);
  TPanelFrame* source = FrameHoldingNode(node);
  TPanelFrameSectionLayout* nodeLayout = node->GetLayout();
  if (!source || !source->FrameLayout() || !nodeLayout) return;
  const std::string page = CurrentPageOf(node);
  const bool mine = FrameIsMine(node);

  // 1. Onto the side the frame already has: nothing; a floating frame dropped whole only moves.
  if (xpbars::TxpDxBar* bar = source->Bar(); mine && bar && bar->GetDockingStyle() == DockSiteToDockingStyle(site)) {
    if (site != eDSNone) return;
    if (!onlyCurrentPage && source->IsTopSection(node)) {
      if (xpbars::TxpBarControl* window = bar->BarControl())
        window->SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
      source->UpdateLayout();
      return;
    }
  }

  // 2. The new frame's layout: the source frame's settings, and the dragged panels.
  IServerDocument* document = CurrentDocument();
  std::unique_ptr<TPanelFrameLayout> target = source->FrameLayout()->Replicate(FToolsLayout, false);
  const TPanelLayout* candidate = nullptr;
  if (onlyCurrentPage) {
    candidate = nodeLayout->GetPanelLayoutByName(page);
  } else {
    nodeLayout->CopyTo(*target->TopSection, false);
    std::vector<TPanelLayout*> visible;
    nodeLayout->GetAllVisiblePanelLayouts(document, CurrentProject(), visible);
    if (visible.size() == 1) candidate = visible.front();
  }
  if (candidate) {
    target->FloatingWidth = candidate->FloatingWidth;
    target->FloatingHeight = candidate->FloatingHeight;
  }

  // 3. Which panels go.
  for (const std::string& name : DraggedPanelNames(*nodeLayout, onlyCurrentPage ? &page : nullptr)) {
    TPanelLayout* panel = nodeLayout->GetPanelLayoutByName(name);
    if (!panel) continue;
    TViewComponent* view = DropViewNamed(name);
    if (!view || !CanDockView(view, site)) {
      if (!onlyCurrentPage) target->TopSection->RemovePanelLayout(name);
    } else if (mine) {
      if (onlyCurrentPage) target->TopSection->AddPanelLayout(CopyOfPanel(*panel));
      nodeLayout->RemovePanelLayout(name);
    } else if (IsPanelVisible(name)) {
      // Shown here already: it stays where it is, here and in the other window.
      target->TopSection->RemovePanelLayout(name);
    } else {
      RemovePanelLayoutsExcept(name, nullptr);
      if (onlyCurrentPage) target->TopSection->AddPanelLayout(CopyOfPanel(*panel));
      panel->Visible = false;
    }
  }
  // Nothing could go: nothing changes.
  if (target->NumPanelLayouts() == 0) return;

  // 4. Where the new frame stands.
  target->DockSite = site;
  if (site == eDSNone) {
    target->FloatLeft = rect.Left;
    target->FloatTop = rect.Top;
    target->State = ePSFloating;
  } else {
    target->State = ePSDocked;
  }

  // 5. The source section shows what it has left.
  if (CanFocus()) SetFocus();
  if (node->SynchronizeWithLayout())
    if (TPanelFrameSection* first = node->GetFirstSection()) first->SetCurrentPageName(page);

  // 6. The source frame keeps its other panels, or goes.
  if (!mine || source->FrameLayout()->NumPanelLayouts() > 0) {
    if (source->Unpinned()) source->SynchronizeWithLayout();
  } else {
    ReleaseFrameLater(source);
  }

  // 7. A frame docked at that side already joins the new one.
  if (site != eDSNone)
    if (TPanelFrame* docked = DockedFrame(DockSiteToDockingStyle(site), true, true)) {
      target->CombineWith(*docked->FrameLayout());
      ReleaseFrameLater(docked);
    }

  // 8. The new frame.
  TPanelFrameLayout* layout = FToolsLayout->AddPanelFrameLayout(std::move(target));
  TPanelFrame* frame = AddFrame(layout);
  frame->SetCurrentDocument(document, FrameActiveDocument(frame), nullptr);
  PlaceSplitters();
  if (BinderView)
    BinderView->UpdateSpacers([this](bool& left, bool& top, bool& right, bool& bottom) {
      DockedFramesExist(left, top, right, bottom);
    });
}

void TDocumentForm::DropNodeIntoSection(TSectionNode* node, TPanelFrameSection* section, int32_t splitRatio,
                                        int32_t index, int32_t dropType, bool onlyCurrentPage) {
  if (!node || !section || !FToolsLayout || dropType < eDTLeft || dropType > eDTAddTabs) return;
  const bool tabs = dropType == eDTAddTabs;
  TSectionNode* targetNode = section->GetSectionNode();
  // 1. A drop onto itself; a tree cannot go into one of its own sections either.
  if (!targetNode || (tabs && index == -1 && node->OwnsSection(targetNode))) return;
  if (node != targetNode && node->OwnsSection(targetNode)) return;
  TPanelFrame* source = FrameHoldingNode(node);
  TPanelFrame* target = nullptr;
  for (TPanelFrame* frame : FFrames)
    if (frame->OwnsSection(targetNode)) target = frame;
  if (!source || !target || !source->FrameLayout() || !node->GetLayout()) return;

  // 2. The page shown, and the page the panels go before.
  const std::string page = CurrentPageOf(node);
  const bool mine = FrameIsMine(node);
  std::string before;
  if (tabs && index >= 0 && index < section->PageCount())
    if (TViewComponent* view = section->GetPages(index)) before = view->ViewName();

  // 3. A split gives a new section beside the target for the dragged panels. The new section
  // starts empty; its panels come with the copy below, once the source has let their views go.
  if (!tabs) {
    TPanelFrameSection* newSection = nullptr;
    TPanelFrameSection* oldSection = nullptr;
    targetNode->SplitSection(static_cast<TDropType>(dropType), nullptr, splitRatio, newSection, oldSection);
    if (!newSection || !oldSection) return;
    if (node == targetNode) node = oldSection->GetSectionNode();
    section = newSection;
    targetNode = section->GetSectionNode();
  }
  TPanelFrameSectionLayout* nodeLayout = node->GetLayout();
  TPanelFrameSectionLayout* sectionLayout = section->FrameSectionLayout();
  if (!nodeLayout || !sectionLayout) return;

  // 4. Split without a single page: the whole dragged tree is copied.
  const bool copied = !tabs && !onlyCurrentPage;
  if (copied) nodeLayout->CopyTo(*sectionLayout, false);

  // 5. The panels move.
  const TDockSite targetSite = target->FrameLayout()->DockSite;
  for (const std::string& name : DraggedPanelNames(*nodeLayout, onlyCurrentPage ? &page : nullptr)) {
    TPanelLayout* panel = nodeLayout->GetPanelLayoutByName(name);
    if (!panel) continue;
    TViewComponent* view = DropViewNamed(name);
    if (!view) {
      ComPtr<IClientGUIManager> manager = GetGUIManager();
      if (manager) manager->FindView(section->CurrentDocument(), CurrentProject(), name, view);
    }
    const bool moves = view && CanDockView(view, targetSite) && (mine || !IsPanelVisible(name));
    if (!moves) {
      if (copied) sectionLayout->RemovePanelLayout(name);
      continue;
    }
    if (node == targetNode && !copied) {
      sectionLayout->MovePanelLayout(panel, before);
      break;
    }
    if (mine) {
      if (!copied) sectionLayout->AddPanelLayout(CopyOfPanel(*panel), before);
      nodeLayout->RemovePanelLayout(name);
    } else if (!panel->Visible && PanelLayoutVisibleInFrames(name)) {
      nodeLayout->RemovePanelLayout(name);
    } else {
      TPanelLayout* existing = sectionLayout->GetPanelLayoutByName(name);
      RemovePanelLayoutsExcept(name, existing);
      if (existing) existing->Visible = existing->Visible || panel->Visible;
      else sectionLayout->AddPanelLayout(CopyOfPanel(*panel), before);
      panel->Visible = false;
    }
  }

  // 6. The source shows what it has left; its frame keeps its other panels, or goes.
  if (CanFocus()) SetFocus();
  source->BeginUpdate();
  if (target != source) target->BeginUpdate();
  if (node->SynchronizeWithLayout())
    if (TPanelFrameSection* first = node->GetFirstSection()) first->SetCurrentPageName(page);
  source->EndUpdate();
  if (target != source) target->EndUpdate();
  if (!mine || target == source || source->FrameLayout()->NumPanelLayouts() > 0) {
    if (source->Unpinned()) source->SynchronizeWithLayout();
  } else {
    ReleaseFrameLater(source);
  }

  // 7. The target frame shows the dropped panels.
  target->SetCurrentDocument(CurrentDocument(), FrameActiveDocument(target), DropViewNamed(page));
  if (target->Unpinned()) target->SynchronizeWithLayout();
  if (BinderView)
    BinderView->UpdateSpacers([this](bool& left, bool& top, bool& right, bool& bottom) {
      DockedFramesExist(left, top, right, bottom);
    });
}
