// A panel section's header (buttons, look, mouse), the panel list, drop hit tests, painting into a
// DC and the section's messages.
#include <algorithm>

#include "base/RT_Text.h"
#include "common/Rt_EDMS.h"
#include "gui/GUIManager.h"
#include "gui/panels/GUIPanelSection.h"
#include "gui/panels/GUIViewComponent.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Winapi.h"
#include "xp/XPExtPanels.h"
#include "xp/XPUtils.h"
#include "xp/controls/XPButton.h"
#include "xp/controls/XPTabSet.h"
#include "xp/forms/FormServices.h"

using namespace gui;

// ---- Header buttons -----------------------------------------------------------------------------

bool TPanelFrameSection::IsCornerSection() const {
  const TSectionNode* node = FParentNode;
  // Climbs from the section to the root and fails as soon as an ancestor split puts it in the
  // wrong half. In an eSTHorizontal split the upper half, Node1, has to hold it; in the other kind
  // the right half, Node2. With a right half that is itself split horizontally, the upper right
  // section passes both steps and the lower right one fails at the first. A section at the root
  // has no ancestors and is the corner.
  for (const TSectionNode* parent = node->ParentNode(); parent; node = parent, parent = parent->ParentNode()) {
    const TPanelFrameSectionLayout* used = parent->UsedLayout();
    if (!used) return false;
    const bool first = parent->Node1() == node;
    if (used->FSplitType == eSTHorizontal ? !first : first) return false;
  }
  return true;
}

bool PanelLayoutChangeAllowed() { return IsPanelLayoutChangeAllowed(true); }

// Without a bar the four buttons keep the visibility they have; only the tab strip and the
// arrangement are brought up to date.
void TPanelFrameSection::UpdateButtonsVisibility() {
  PageTabs->SetVisible(FTabsForDrop || PageCount() >= 2);
  if (FParentFrame->HasBar()) {
    const bool changeable = !PanelLayoutLocked() && PanelLayoutChangeAllowed();
    const bool corner = IsCornerSection();
    const bool docked = FParentFrame->BarDocked();
    const bool unpinned = FParentFrame->TreeUnpinned();
    const bool canUnpin = FParentFrame->CanUnpin();
    CloseButton->SetVisible(corner && changeable);
    // Unpin and pin test TreeUnpinned in opposite ways, so at most one of them shows;
    // ArrangeButtons relies on this when it gives both the same place.
    UnpinButton->SetVisible(corner && docked && !unpinned && changeable && canUnpin);
    PinButton->SetVisible(corner && docked && unpinned && changeable && canUnpin);
    // The pane-list button depends neither on the corner nor on the permission to change the
    // layout.
    PaneListButton->SetVisible(!FParentFrame->BarMinimised());
  }
  // Has to come last, since the arrangement reads the visibility set above.
  ArrangeButtons();
}

void TPanelFrameSection::ArrangeButtons() {
  // From the right edge: close, unpin or pin (one place), the panel list.
  int right = pnlHeader->Width();
  // With the unpin button hidden, the pin button takes the slot, and the loop skips it if it is
  // hidden as well.
  TXPButtonEx* const order[] = {CloseButton, UnpinButton->Visible() ? UnpinButton : PinButton, PaneListButton};
  for (TXPButtonEx* button : order) {
    if (!button->Visible()) continue;
    right -= kButtonWidth;
    button->SetBounds(right, 2, kButtonWidth, kButtonHeight);
  }
  // The caption takes what the buttons leave: in a header 200 wide with two visible buttons they
  // stand at 184 and 168, and the caption runs from 3 with width 165. The max keeps the width from
  // going negative in a very narrow header.
  pnlCaption->SetBounds(3, 0, std::max(0, right - 3), pnlHeader->Height());
}

// ---- Look ---------------------------------------------------------------------------------------

void TPanelFrameSection::ApplyLook(TColor begin, TColor end, TColor caption) {
  pnlHeader->SetBeginColor(begin);
  pnlHeader->SetEndColor(end);
  pnlCaption->Font().SetColor(caption);
}

void TPanelFrameSection::UpdateLook() {
  TColor first = clBtnFace, second = clBtnFace;
  GetPanelGradientColors(first, second);
  PageTabs->Colors().SetInactiveColor(first);
  PageTabs->Colors().SetBeginColor(first);
  PageTabs->Colors().SetTabColor(second);
  PageTabs->Colors().SetEndColor(second);
  Font().SetColor(clWindowText);
  // Documentation mode goes before focus: in it a focused section looks like the others.
  if (IsDocumentationMode()) ApplyLook(clBlack, clBlack, clWhite);
  else if (IsFocused()) ApplyLook(static_cast<TColor>(0xFEE3BC), static_cast<TColor>(0xEED0A3), clBlack);
  else ApplyLook(static_cast<TColor>(0xE5D2B7), static_cast<TColor>(0xDAC5A5), clBlack);
  pnlHeader->Invalidate();
  pnlCaption->Invalidate();
  for (TXPButtonEx* button : {CloseButton, UnpinButton, PinButton, PaneListButton}) button->Invalidate();
}

// ---- Mouse --------------------------------------------------------------------------------------

void TPanelFrameSection::TabsMouseDown(::TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::mbLeft) {
    TSectionNode* dragged = FParentNode;
    bool onTab = false;
    if (sender == pnlCaption) {
      // Handled ahead of the layout lock below, so a double click works on a locked layout too,
      // and it never starts a drag.
      if (shift.Contains(ssDouble)) {
        FParentFrame->ToggleFloatingMaximised();
        return;
      }
      // The caption text counts as a tab. Elsewhere on the caption the whole tree is dragged, or
      // just this section's node when Shift is held.
      if (pnlCaption->IsPointOnCaptionText(x, y)) onTab = true;
      else if (!shift.Contains(ssShift)) dragged = FParentNode->Root();
    } else if (sender == PageTabs) {
      onTab = PageTabs->IndexOfTabAt(x, y) >= 0;
    }
    if (PanelLayoutLocked() || !PanelLayoutChangeAllowed() || !PanelDragStarter()) return;
    // A lone page is not torn off its section: on a tab or the caption text, three pages give a
    // drag of the active tab, one page a drag of the whole section node.
    const bool activeTabOnly = onTab && PageCount() >= 2;
    PanelDragStarter()(activeTabOnly ? FParentNode : dragged, activeTabOnly, FParentFrame);
  } else if (button == TMouseButton::mbRight) {
    TViewComponent* view = nullptr;
    if (sender == PageTabs) view = GetPages(PageTabs->IndexOfTabAt(x, y));
    else if (sender == pnlCaption) view = CurrentView();
    if (view) FParentFrame->ShowCloseMenu(view, static_cast<TControl*>(sender)->ClientToScreen({x, y}));
  }
}

void TPanelFrameSection::PaneListButtonMouseDown(::TObject*, TMouseButton button, TShiftState, int, int) {
  if (button != TMouseButton::mbLeft) return;
  ShowPanelList(PaneListButton, FFrameSectionLayout, FParentFrame, FCurrentPageName, FCurrentDocument,
                [this](TPanelLayout* panel) { PanelListClick(panel); });
}

void TPanelFrameSection::PanelListClick(TPanelLayout* panel) {
  // A panel shown again leaves the other document windows (while that is not built, nothing else
  // shows it and the section goes on).
  if (!panel->Visible)
    if (ComPtr<IClientGUIManager> manager = GetGUIManager()) manager->HidePanelInOtherForms(panel->ViewName);
  // Reached in both cases; a panel already visible in the layout comes here directly, with no call
  // to the manager.
  ShowView(panel->ViewName);
}

// Gives the menu to the caller instead of opening it; its items take the same click path as those
// of the pane-list button.
TPanelMenu TPanelFrameSection::PanelListMenu() {
  return BuildPanelList(FFrameSectionLayout, FCurrentPageName, FCurrentDocument,
                        [this](TPanelLayout* panel) { PanelListClick(panel); });
}

TPanelMenu BuildPanelList(TPanelFrameSectionLayout* layout, const std::string& currentPage, IServerDocument* document,
                          const std::function<void(TPanelLayout*)>& onClick) {
  TPanelMenu menu;
  if (!layout) return menu;
  std::vector<TViewComponent*> views;
  layout->GetAllVisibleViews(document, PanelCurrentProject(), views);
  for (TViewComponent* view : views) {
    TPanelLayout* panel = layout->GetPanelLayoutByName(view->ViewName());
    if (!panel) continue;
    TPanelMenuItem item;
    item.Caption = view->Text();
    item.CheckItem = true;
    item.Checked = SameText(view->ViewName(), currentPage);
    // The item keeps its own copy of onClick but a bare pointer to the panel layout, so the menu
    // must not be used after the layout has dropped that panel.
    item.OnClick = [onClick, panel] { onClick(panel); };
    menu.Items.push_back(std::move(item));
  }
  return menu;
}

void ShowPanelList(TControl* sender, TPanelFrameSectionLayout* layout, ISectionTreeOwner* owner,
                   const std::string& currentPage, IServerDocument* document,
                   const std::function<void(TPanelLayout*)>& onClick) {
  if (!sender || !owner) return;
  const TPanelMenu menu = BuildPanelList(layout, currentPage, document, onClick);
  const TPoint topLeft = sender->ClientToScreen({0, 0});
  // The button's rectangle in screen coordinates: its bottom-left corner is where the menu opens,
  // and the whole of it is passed as the area to exclude.
  const TRect exclude = Bounds(topLeft.X, topLeft.Y, sender->Width(), sender->Height());
  auto* button = dynamic_cast<TXPCustomButton*>(sender);
  // The button looks pressed for as long as ShowMenu runs. Senders of another class have no such
  // state and just open the menu.
  if (button) button->SetDown(true);
  owner->ShowMenu(menu, {exclude.Left, exclude.Bottom}, &exclude);
  if (button) button->SetDown(false);
}

// ---- Closing from the header --------------------------------------------------------------------

void TPanelFrameSection::CloseButtonClick(::TObject*) {
  // Posted rather than called, so that CloseTree runs after the button's click handling has
  // returned; it takes down the section in which that button stands. Without a window handle
  // nothing happens.
  if (HandleAllocated()) PostMessage(Handle(), WM_SECTION_CLOSE_TREE, 0, 0);
}

void TPanelFrameSection::UnpinButtonClick(::TObject*) { FParentFrame->Unpin(CurrentView()); }
void TPanelFrameSection::PinButtonClick(::TObject*) { FParentFrame->Pin(CurrentView()); }

namespace {
// Children before their parents.
void CollectSections(TSectionNode* node, std::vector<TSectionNode*>& list) {
  // Node1 alone marks a split; Node2 is then used untested, so the two children must exist
  // together.
  if (node->Node1()) {
    CollectSections(node->Node1(), list);
    CollectSections(node->Node2(), list);
  }
  list.push_back(node);
}
}  // namespace

void TPanelFrameSection::CloseTree() {
  TSectionNode* root = FParentNode->Root();
  // Hidden first, so that the pages and splits do not go one by one before the user's eyes.
  if (root->ParentPanel()) root->ParentPanel()->Hide();
  IServerDocument* document = FParentFrame->TreeCurrentDocument();
  IZebProject* project = PanelCurrentProject();
  std::vector<TSectionNode*> nodes;
  CollectSections(root, nodes);
  // This pass empties the sections and hides their views in the layout; collapsing is left to the
  // loop below, which expects sections without pages. Split nodes are in the list too and are
  // skipped for having no section.
  for (TSectionNode* node : nodes) {
    TPanelFrameSection* section = node->Frame();
    if (!section) continue;
    section->RemoveAllPages();
    if (section->FFrameSectionLayout) section->FFrameSectionLayout->HideAll(document, project);
  }
  // The collapse of the last section closes the frame; the nodes go one by one, each collapse
  // rebuilding its parent, so the first section is looked up afresh each time.
  for (int guard = root->GetSectionCount(); guard-- > 0;) {
    TPanelFrameSection* section = root->GetFirstSection();
    // A section that still has pages ends the closing. The guard, taken from the section count at
    // the start, bounds the rounds even if a collapse does not remove a section.
    if (!section || section->PageCount() > 0) break;
    TSectionNode* node = section->GetSectionNode();
    node->SectionClosing(node);
    // Once the root's own section has closed, the frame is closing too, so root is not read again.
    if (node == root) break;
  }
}

// ---- Hit tests ----------------------------------------------------------------------------------

void TPanelFrameSection::GetDropType(TPoint screenPoint, TDropType& dropType, int& dropIndex) {
  // Only dropping as tabs is answered here; the index is worked out below, or by the owner for an
  // unpinned tree.
  dropType = eDTAddTabs;
  if (FParentFrame->TreeUnpinned()) {
    dropIndex = FParentFrame->GetDropIndex(screenPoint);
    return;
  }
  const TPoint p = PageTabs->ScreenToClient(screenPoint);
  const int left = PageTabs->ScrollButtonsWidth();
  const int count = PageTabs->Tabs().Count();
  // The scroll zones are 10 wide. With scroll buttons 30 wide and a strip of 200, they cover x
  // from 30 to 39 and from 191 to 200.
  const bool nearLeft = p.X >= left && p.X < left + 10;
  const bool nearRight = p.X > PageTabs->Width() - 10 && p.X <= PageTabs->Width();
  if (nearLeft || nearRight) {
    if (!FScrolled) {
      if (nearLeft && PageTabs->StartTab() > 0) PageTabs->ScrollTabs(-1);
      else if (nearRight && count > 0 && PageTabs->TabRect(count - 1).Right > PageTabs->Width()) PageTabs->ScrollTabs(1);
      // One step for each entry into a zone: hit tests repeat while the pointer moves, and without
      // the flag the tabs would race past. Leaving the zones clears it.
      FScrolled = true;
    }
  } else {
    FScrolled = false;
  }
  const bool inside = p.X >= 0 && p.Y >= 0 && p.X < PageTabs->Width() && p.Y < PageTabs->Height();
  if (!inside) {
    dropIndex = count;
  } else if (const int tab = PageTabs->IndexOfTabAt(p.X, p.Y); tab >= 0) {
    dropIndex = tab;
  } else {
    // Free space behind the tabs appends. Over the scroll buttons the index is that of the tab
    // just before the first one in view: with StartTab 3 it is 2, and the code below then scrolls
    // tab 2 into view.
    dropIndex = p.X >= left ? count : std::max(0, PageTabs->StartTab() - 1);
  }
  // The tab at the index comes into view.
  if (dropIndex < count) {
    if (dropIndex < PageTabs->StartTab()) PageTabs->SetStartTab(dropIndex);
  } else if (count > 0) {
    // The guard ends the loop when the last tab is wider than the strip and can never fit.
    for (int guard = count; guard-- > 0 && PageTabs->TabRect(count - 1).Right > PageTabs->Width();)
      PageTabs->ScrollTabs(1);
  }
}

TPoint TPanelFrameSection::GetTabInsertion(int index) {
  if (FParentFrame->TreeUnpinned()) return FParentFrame->GetTabInsertion(index);
  const int count = PageTabs->Tabs().Count();
  TPoint p{0, 12};
  // The mark stands 4 inside the left edge of the tab at the index, or 2 before the right edge of
  // the last tab when appending: a tab starting at 60 gives 64, a last tab ending at 180 gives
  // 178. An empty strip gives 0.
  if (index < count) p.X = PageTabs->TabRect(index).Left + 4;
  else if (count > 0) p.X = PageTabs->TabRect(count - 1).Right - 2;
  return PageTabs->ClientToScreen(p);
}

// ---- Painting into a DC ---------------------------------------------------------------------------

namespace {
// The control at its offset from `parent`, through the print path.
void PrintAt(TWinControl* control, TWinControl* parent, HDC dc, const TRect* clip) {
  // View components are left out; PaintToDC prints the children of their hosted forms itself, with
  // a clip.
  if (!control->Visible() || dynamic_cast<TViewComponent*>(control)) return;
  const TPoint origin = control->ClientToScreen({0, 0});
  const TPoint base = parent->ClientToScreen({0, 0});
  const int saved = SaveDC(dc);
  // The clip is in the parent's coordinates, so it must be set before the origin moves; afterwards
  // it would be shifted by the control's offset.
  if (clip) IntersectClipRect(dc, clip->Left, clip->Top, clip->Right, clip->Bottom);
  // The origin is the negated offset: a control at (40, 20) in the parent gets (-40, -20), so its
  // own (0, 0) is drawn at (40, 20).
  SetWindowOrgEx(dc, base.X - origin.X, base.Y - origin.Y, nullptr);
  SendMessage(control->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_CHILDREN | PRF_ERASEBKGND);
  // Undoes both clip and origin, so the next control starts from the caller's DC state.
  RestoreDC(dc, saved);
}
}  // namespace

void TPanelFrameSection::CreateHandles() {
  for (TWinControl* control : std::initializer_list<TWinControl*>{pnlHeader, pnlCaption, CloseButton, UnpinButton,
                                                                  PinButton, PaneListButton, PageTabs, ScrollBox})
    control->HandleNeeded();
  // Every page gets its handle, not just the current one.
  for (TViewComponent* page : FPages) page->HandleNeeded();
}

void TPanelFrameSection::PaintToDC(HDC dc, TWinControl* parentControl) {
  if (!parentControl) return;
  for (int i = 0; i < pnlHeader->ControlCount(); ++i)
    if (auto* child = dynamic_cast<TWinControl*>(pnlHeader->Controls(i))) PrintAt(child, parentControl, dc, nullptr);
  if (TViewComponent* page = CurrentView()) {
    const TPoint a = ScrollBox->ClientToScreen({0, 0});
    const TPoint b = parentControl->ClientToScreen({0, 0});
    // The scroll box in the parent's coordinates. It keeps parts of a form larger than the box
    // from being drawn over the header, the tabs or neighbouring sections.
    const TRect clip = Bounds(a.X - b.X, a.Y - b.Y, ScrollBox->Width(), ScrollBox->Height());
    // The hosted form's visible children: the view component holds the form.
    for (int i = 0; i < page->ControlCount(); ++i)
      if (auto* form = dynamic_cast<TWinControl*>(page->Controls(i)))
        for (int j = 0; j < form->ControlCount(); ++j)
          if (auto* child = dynamic_cast<TWinControl*>(form->Controls(j))) PrintAt(child, parentControl, dc, &clip);
  }
  PrintAt(PageTabs, parentControl, dc, nullptr);
}

// ---- Keys and messages ----------------------------------------------------------------------------

bool RouteBoundKeyToClient(WORD key) {
  ComPtr<IClient> client = GetClient();
  ComPtr<IGUIManager> manager;
  if (!client || client->GetGUIManager(manager.Put()) != S_OK || !manager) return false;
  int32_t bound = 0;
  // GetKeyState sets the high bit for a key that is down, which makes the value negative.
  auto down = [](int vk) { return Bool32(gui::GetKeyState(vk) < 0); };
  if (manager->IsKeyBound(key, down(VK_MENU), down(VK_SHIFT), down(VK_CONTROL), bound) != S_OK || !bound) return false;
  DispatchShortcutToClient(key);
  return true;
}

void TPanelFrameSection::Activated() {
  if (!FParentFrame->TreeUnpinned()) {
    HWND focused = GetFocus();
    // Focus on the section or any window below it counts as inside and is left alone, so a click
    // does not take it from a control in the hosted form.
    const bool outside = !focused || !HandleAllocated() || (focused != Handle() && !IsChild(Handle(), focused));
    if (outside && CanFocus()) {
      SetFocus();
      // The header colours depend on IsFocused, so they are set again after the focus has moved.
      UpdateLook();
    }
  }
  // The hosted form is told in every case, also in an unpinned tree or when the focus was already
  // inside.
  if (TViewComponent* page = CurrentView())
    for (int i = 0; i < page->ControlCount(); ++i)
      if (auto* form = dynamic_cast<TWinControl*>(page->Controls(i)); form && form->HandleAllocated())
        SendMessage(form->Handle(), WM_PANEL_SECTION_ACTIVATED, 0, 0);
}

void TPanelFrameSection::WndProc(TMessage& msg) {
  switch (msg.Msg) {
    case WM_SECTION_CLOSE_TREE:
      CloseTree();
      return;
    case WM_MOUSEACTIVATE:
      // The default handling goes first and sets the activation result; the focus moves after it.
      TFrame::WndProc(msg);
      Activated();
      return;
    case WM_ERASEBKGND:
      PaintParentBackground(this, reinterpret_cast<HDC>(msg.WParam));
      // Reports the background as erased; the frame's own erasing is not run.
      msg.Result = 1;
      return;
    case CM_RELEASE:
      delete this;
      // The object is gone here, so the method must leave without touching a member or the default
      // handling.
      return;
    case CN_KEYDOWN:
      if (RouteBoundKeyToClient(static_cast<WORD>(msg.WParam))) {
        // Marks the key as handled; an unbound key goes on to the frame's default handling.
        msg.Result = 1;
        return;
      }
      break;
    default:
      break;
  }
  TFrame::WndProc(msg);
  if (msg.Msg == WM_SECTION_UPDATELOOK) UpdateLook();
}
