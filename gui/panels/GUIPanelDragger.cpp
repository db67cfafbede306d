/*
 * Runs a panel drag from the first pointer position to the drop. Run captures the mouse and pumps
 * messages itself; pointer moves and Ctrl changes go to UpdateAt, which works out the target,
 * places the outline, then the arrows and the triangle. The target lives in members such as
 * TargetForm, TargetFrame, TargetDockSite, DropType and DropIndex, which Drop reads at the end.
 * The arrows are placed after the target is known, so each hit on an arrow is judged by where the
 * previous update left it. EndDrag must run once on each way out, since it gives back the capture
 * and the cursor.
 */
#include "gui/panels/GUIPanelDragger.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gui/commands/GUIPanelControls.h"
#include "base/RT_Exceptions.h"
#include "catalog/ProductInfo.h"
#include "gui/ClientGUIManager.h"
#include "gui/layout/PanelFrameLayout.h"
#include "gui/panels/GUIPanel.h"
#include "gui/panels/GUIViewComponent.h"
#include "vfs/VFSClientFiles.h"
#include "xp/XPExtPanels.h"

using namespace gui;

namespace {

constexpr int kDragThreshold = 10;
constexpr int kSnapLimit = 15;
// This table, the next one and the position functions share one order: left, right, top, bottom.
// An index into ZoneDropWindows means the same side in each, so they must change together.
constexpr std::array<TDockSite, 4> kArrowSites = {eDSLeft, eDSRight, eDSTop, eDSBottom};
constexpr std::array<TDropType, 4> kArrowTypes = {eDTLeft, eDTRight, eDTTop, eDTBottom};

ComPtr<IClientGUIManager> Gui() { return GetGUIManager(); }

// Gives an empty list without a GUI manager and leaves out windows that cannot be fetched, so
// callers need no null checks on the entries.
std::vector<IDocumentWindow*> DocumentWindows() {
  std::vector<IDocumentWindow*> windows;
  ComPtr<IClientGUIManager> gui = Gui();
  if (!gui) return windows;
  int32_t count = 0;
  gui->GetDocumentFormCount(count);
  for (int32_t i = 0; i < count; ++i) {
    IDocumentWindow* window = nullptr;
    if (Succeeded(gui->GetDocumentForm(i, window)) && window) windows.push_back(window);
  }
  return windows;
}

// A control's client area on the screen.
TRect ScreenRectOf(TControl* control) {
  const TPoint origin = control->ClientToScreen({0, 0});
  return Bounds(origin.X, origin.Y, control->Width(), control->Height());
}

TPoint CentreOf(const TRect& r) { return {r.Left + r.Width() / 2, r.Top + r.Height() / 2}; }

// A document window's client area on the screen; empty when its handle names no window.
TRect WindowClientRect(IDocumentWindow* window) {
  TRect client;
  HWND handle = window->Handle();
  if (!IsWindow(handle) || !GetClientRect(handle, client)) return {};
  TPoint origin{0, 0};
  ClientToScreen(handle, origin);
  return Bounds(origin.X, origin.Y, client.Width(), client.Height());
}

// Null at any step, be it the node, its layout or the frame layout, comes back as null; callers
// have to test for it.
TPanelFrameLayout* FrameLayoutOf(TSectionNode* node) {
  return node && node->GetLayout() ? node->GetLayout()->FFrameLayout : nullptr;
}

TPanelFrameLayout* FrameLayoutOf(TPanelFrameSection* section) {
  return section && section->FrameSectionLayout() ? section->FrameSectionLayout()->FFrameLayout : nullptr;
}

// The section must not be null; one without a parent counts as pinned.
bool SectionUnpinned(TPanelFrameSection* section) { return section->GetParent() && section->GetParent()->TreeUnpinned(); }

// In the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
int RoundHalfEven(double value) { return static_cast<int>(std::nearbyint(value)); }

// The feedback windows let the hit test through for its duration, so that what lies below them
// is found (the border windows stay: the hit test looks past them itself).
class TLetHitTestThrough {
 public:
  explicit TLetHitTestThrough(std::vector<HWND> windows) : FWindows(std::move(windows)) {
    for (HWND hwnd : FWindows) {
      const LONG style = GetWindowLong(hwnd, GWL_EXSTYLE);
      FStyles.push_back(style);
      // A layered window with WS_EX_TRANSPARENT is passed over when the system looks for the
      // window under a point. The old style is kept at the same index as its window.
      SetWindowLong(hwnd, GWL_EXSTYLE, style | WS_EX_LAYERED | WS_EX_TRANSPARENT);
    }
  }
  // Runs on an exception too, so no feedback window stays transparent to the mouse. Windows
  // destroyed in the meantime are passed over.
  ~TLetHitTestThrough() {
    for (size_t i = 0; i < FWindows.size(); ++i)
      if (IsWindow(FWindows[i])) SetWindowLong(FWindows[i], GWL_EXSTYLE, FStyles[i]);
  }
  // A copy would put the styles back a second time, perhaps after they had been changed again.
  TLetHitTestThrough(const TLetHitTestThrough&) = delete;
  TLetHitTestThrough& operator=(const TLetHitTestThrough&) = delete;

 private:
  std::vector<HWND> FWindows;
  std::vector<LONG> FStyles;
};

// Paints what is pending without taking any input off the queue: the loop's own mouse and key
// messages stay for the loop. A quit request (which no filter holds back) is left for the loop.
void ProcessPendingPaints() {
  TMsg msg;
  // WM_PAINT keeps coming for a window that does not validate its area, so the count is limited to
  // keep one such window from blocking the drag.
  for (int guard = 0; guard < 1000 && PeekMessage(msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++guard) {
    if (msg.message == WM_QUIT) {
      // Taking WM_QUIT off the queue used it up; posting it again lets GetMessage in Run return 0
      // and cancel the drag.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    DispatchMessage(msg);
  }
}

}  // namespace

// ---- The rules ------------------------------------------------------------------------------------

int PanelDropFittedSize(int available, int wanted) {
  // The wanted size holds as long as it takes no more than half: 300 out of 1000 stays 300. With
  // 400 available it is shared in proportion instead, 400 * 300 / 700 = 171.
  if (available / 2.0 >= wanted) return wanted;
  // Guards the division below. Two zeros already left by the line above; this catches opposite
  // values such as -5 and 5.
  if (available + wanted == 0) return 0;
  return RoundHalfEven(static_cast<double>(available) * wanted / (available + wanted));
}

// Each 32-pixel arrow sits 12 pixels inside its edge. Around (500, 400) in a 600 x 300 section the
// left arrow is at (212, 384) and the right one at (756, 384), ending at 788 of 800. Below 112
// pixels the spacing stops shrinking, so the arrows keep clear of each other and may reach outside
// the section.
std::array<TPoint, 4> SectionArrowPositions(TPoint c, int clientWidth, int clientHeight) {
  const int w = std::max(clientWidth, 112), h = std::max(clientHeight, 112);
  return {TPoint{c.X - w / 2 + 12, c.Y - 16}, TPoint{c.X + w / 2 - 44, c.Y - 16}, TPoint{c.X - 16, c.Y - h / 2 + 12},
          TPoint{c.X - 16, c.Y + h / 2 - 44}};
}

// A tight cross of fixed size, independent of the window: the left arrow ends 16 pixels before the
// centre and the right one starts 17 after it.
std::array<TPoint, 4> WindowArrowPositions(TPoint c) {
  return {TPoint{c.X - 48, c.Y - 16}, TPoint{c.X + 17, c.Y - 16}, TPoint{c.X - 14, c.Y - 49}, TPoint{c.X - 14, c.Y + 15}};
}

// The axes are settled separately, each by the smallest offset within the limit. A rectangle (10,
// 200, 210, 300) against a work area (0, 0, 1920, 1040) gives (-10, 0): its left edge is near, its
// top and bottom are not.
TPoint PanelDragSnapOffset(const TRect& r, const std::vector<TRect>& candidates) {
  int bestX = 0, bestY = 0;
  bool foundX = false, foundY = false;
  auto consider = [](int offset, int& best, bool& found) {
    if (std::abs(offset) > kSnapLimit) return;
    // The comparison is strict, so of two equally near edges the one considered first wins; the
    // order of the candidates matters.
    if (!found || std::abs(offset) < std::abs(best)) {
      best = offset;
      found = true;
    }
  };
  for (const TRect& c : candidates) {
    // Vertical edges attract only when the two rectangles meet in height, give or take the limit.
    // Otherwise a window far above or below would pull the outline sideways.
    if (r.Top <= c.Bottom + kSnapLimit && r.Bottom >= c.Top - kSnapLimit)
      for (int offset : {c.Right - r.Left, c.Left - r.Left, c.Left - r.Right, c.Right - r.Right})
        consider(offset, bestX, foundX);
    if (r.Left <= c.Right + kSnapLimit && r.Right >= c.Left - kSnapLimit)
      for (int offset : {c.Bottom - r.Top, c.Top - r.Top, c.Top - r.Bottom, c.Bottom - r.Bottom})
        consider(offset, bestY, foundY);
  }
  return {bestX, bestY};
}

// ---- Creation -----------------------------------------------------------------------------------------

TPanelDragger::TPanelDragger(TSectionNode* source, bool activeTabOnly) : SourceNode(source), ActiveTabOnly(activeTabOnly) {
  // The rest of the class uses SourceNode without testing it, so a null node has to be refused
  // here.
  if (!source) throw Exception("No panel section was given to drag");
  TPanelFrameSection* first = source->GetFirstSection();
  // The window that holds the source: the one whose frames own it, else the one whose form the
  // frame lives in, else the current one.
  const std::vector<IDocumentWindow*> windows = DocumentWindows();
  for (IDocumentWindow* window : windows)
    if (window->FrameIsMine(source)) {
      TargetForm = window;
      break;
    }
  if (!TargetForm && first && first->GetParent())
    if (auto* owner = dynamic_cast<TWinControl*>(first->GetParent()->TreeOwnerComponent())) {
      // The frame's component normally has an owner that can be the form; without one the
      // component itself is tried.
      TComponent* holder = owner->Owner() ? owner->Owner() : owner;
      if (auto* form = dynamic_cast<TWinControl*>(holder); form && form->HandleAllocated())
        for (IDocumentWindow* window : windows)
          if (window->Handle() == form->Handle()) TargetForm = window;
    }
  ComPtr<IClientGUIManager> gui = Gui();
  IDocumentWindow* current = nullptr;
  if (gui) gui->GetCurrentDocumentForm(current);
  // This may still be null when there is no current window; Drop then does nothing unless a target
  // is found during the drag.
  if (!TargetForm) TargetForm = current;

  TPanelLayout* panel = nullptr;
  // For a single tab its index and the number of pages are kept, because WorkOutTarget corrects
  // the insertion index when the tab moves within its own section.
  if (activeTabOnly && first) {
    if (first->FrameSectionLayout()) panel = first->FrameSectionLayout()->GetPanelLayoutByName(first->CurrentPageName());
    SourceIndex = first->CurrentPageIndex();
    SourcePages = first->PageCount();
  } else if (source->GetLayout()) {
    std::vector<TPanelLayout*> visible;
    source->GetLayout()->GetAllVisiblePanelLayouts(current ? current->CurrentDocument() : nullptr,
                                                   PanelCurrentProject(), visible);
    // One visible panel brings its own floating size. With several, no single panel can speak for
    // the node, and the size of the frame layout is used below.
    if (visible.size() == 1) panel = visible[0];
  }
  if (panel) {
    FloatWidth = panel->FloatingWidth;
    FloatHeight = panel->FloatingHeight;
  } else if (TPanelFrameLayout* frame = FrameLayoutOf(source)) {
    FloatWidth = frame->FloatingWidth;
    FloatHeight = frame->FloatingHeight;
  }
}

TPanelDragger::~TPanelDragger() {
  FreeWindows();
  // The application's window is only borrowed for the capture; a window is deallocated here only
  // if BeginDrag allocated it.
  if (FOwnCaptureWindow && FCaptureWindow) DeallocateHWnd(FCaptureWindow);
}

void TPanelDragger::FreeWindows() {
  DragWindow.reset();
  for (auto& arrow : ZoneDropWindows) arrow.reset();
  TabInsertion.reset();
}

HWND TPanelDragger::SourceBarWindow() const {
  TPanelFrameSection* first = SourceNode->GetFirstSection();
  if (!first) return nullptr;
  if (auto* frame = dynamic_cast<TPanelFrame*>(first->GetParent()))
    if (frame->Bar() && frame->Bar()->BarControl() && frame->Bar()->BarControl()->HandleAllocated())
      return frame->Bar()->BarControl()->Handle();
  return nullptr;
}

// Tries the bar's window first, then the control that owns the frame tree, then the section
// itself; without any section the rectangle is empty.
TRect TPanelDragger::SourceBarRect() const {
  if (HWND bar = SourceBarWindow()) {
    TRect r;
    if (GetWindowRect(bar, r)) return r;
  }
  TPanelFrameSection* first = SourceNode->GetFirstSection();
  if (first && first->GetParent())
    if (auto* owner = dynamic_cast<TControl*>(first->GetParent()->TreeOwnerComponent())) return ScreenRectOf(owner);
  return first ? ScreenRectOf(first) : TRect{};
}

// ---- The loop ---------------------------------------------------------------------------------------

void TPanelDragger::BeginDrag(TPoint pointer) {
  // 1. The capture and the offset of the pointer from the nearer edges of the source's bar.
  FCaptureWindow = Application ? Application->Handle() : nullptr;
  if (!FCaptureWindow) {
    FCaptureWindow = AllocateHWnd([](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); });
    FOwnCaptureWindow = true;
  }
  // Run compares the capture with this window on each turn, so losing the capture to another
  // window ends the drag.
  SetCapture(FCaptureWindow);
  const TRect bar = SourceBarRect();
  const int left = pointer.X - bar.Left, right = bar.Right - pointer.X;
  const int top = pointer.Y - bar.Top, bottom = bar.Bottom - pointer.Y;
  // The distance is kept from the nearer edge, because the floating size can differ from the
  // bar's. With a bar from x 100 to 400 and the pointer at 380, the offset is 20 from the right,
  // and the outline's right edge stays 20 pixels beyond the pointer.
  OffsetIsFromLeft = left <= right;
  OffsetIsFromTop = top <= bottom;
  Offset = {OffsetIsFromLeft ? left : right, OffsetIsFromTop ? top : bottom};
  // 2. The state at the start.
  StartedDrag = false;
  StartPoint = pointer;
  LastMousePos = pointer;
  DrawRect = TRect{};
  // The name is kept, not the pointer, so that EndDrag looks the view up again after the drop has
  // rearranged the panels.
  if (TViewComponent* view = SourceNode->CurrentView()) FFocusViewName = view->ViewName();
  FSavedCursor = Screen ? Screen->Cursor() : crDefault;
  ValidDrop = false;
  FCancelled = false;
  FEnded = false;
  // 3. The feedback windows.
  DragWindow = std::make_unique<TPanelDragCursor>(nullptr, SourceNode->TotalWidth(), SourceNode->TotalHeight());
  // The source must be set before CaptureDragImage, which paints from it, and the image must exist
  // before Setup, so that the outline's picture contains it.
  DragWindow->Source = SourceNode;
  DragWindow->ActiveOnly = ActiveTabOnly;
  DragWindow->CaptureDragImage();
  DragWindow->Setup();
  for (size_t i = 0; i < ZoneDropWindows.size(); ++i) {
    ZoneDropWindows[i] = std::make_unique<TDropZoneWindow>(nullptr, kArrowTypes[i]);
    ZoneDropWindows[i]->Setup();
  }
  TabInsertion = std::make_unique<TTabInsertionWindow>(nullptr);
  InsertionVisible = false;
}

void TPanelDragger::Run() {
  TPoint pointer;
  GetCursorPos(pointer);
  BeginDrag(pointer);
  bool cancelled = false;
  try {
    const int button = GetPrimaryMouseButtonKey();
    // Both conditions are tested before each message. The asynchronous state shows a released
    // button even if its message went elsewhere, and the key is the one that acts as primary when
    // the buttons are swapped.
    while (GetCapture() == FCaptureWindow && GetAsyncKeyState(button) < 0) {
      TMsg msg;
      const BOOL got = GetMessage(msg, nullptr, 0, 0);
      if (got < 0) break;
      if (got == 0) {
        // The application is to end: the quit goes on after the drag, which is cancelled.
        PostQuitMessage(static_cast<int>(msg.wParam));
        cancelled = true;
        break;
      }
      const bool keyMessage = msg.message == WM_KEYDOWN || msg.message == WM_KEYUP || msg.message == WM_SYSKEYDOWN ||
                              msg.message == WM_SYSKEYUP;
      if (keyMessage) {
        // Escape is recognised on its release as well as on its press.
        if (msg.wParam == VK_ESCAPE) {
          cancelled = true;
          break;
        }
        // Bit 30 of lParam tells that the key was already down. A held Ctrl repeats its message,
        // and working the target out again for each repeat would change nothing.
        const bool repeated = (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && (msg.lParam & (LPARAM{1} << 30));
        // The Ctrl state comes from the message itself, so pressing or releasing the key changes
        // the outline at once, without waiting for a mouse move.
        if (msg.wParam == VK_CONTROL && !repeated) UpdateAt(msg.pt, msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN);
        continue;  // every other key is swallowed
      }
      if (msg.message == WM_MOUSEMOVE) {
        // Moves that queued up while the last update ran count only by the latest one: the
        // outline keeps up with the pointer instead of replaying its way.
        TMsg next;
        // Only the very next message is looked at and it stays in the queue, so a button or key
        // message between two moves keeps its place in the order.
        if (PeekMessage(next, nullptr, 0, 0, PM_NOREMOVE) && next.message == WM_MOUSEMOVE) continue;
        UpdateAt(msg.pt, gui::GetKeyState(VK_CONTROL) < 0);
        continue;
      }
      if (msg.message == WM_LBUTTONUP) break;
      // Everything else is dispatched as usual, so timers and paints of the application go on
      // during the drag.
      TranslateMessage(msg);
      DispatchMessage(msg);
    }
  } catch (...) {
    // An exception counts as a cancel: the feedback goes away and nothing is dropped before the
    // exception travels on.
    EndDrag(true);
    throw;
  }
  EndDrag(cancelled);
}

void TPanelDragger::EndDrag(bool cancelled) {
  // The flag is set before any work, so a second call, even one made from within the drop, does
  // nothing.
  if (FEnded) return;
  FEnded = true;
  FCancelled = cancelled;
  // The capture may already belong to another window, from which it must not be taken.
  if (FCaptureWindow && GetCapture() == FCaptureWindow) ReleaseCapture();
  // The feedback windows go before the drop. DrawRect and the target members stay, and Drop works
  // from those.
  FreeWindows();
  // The screen cursor comes back however the end goes.
  struct TCursorBack {
    TCursor Cursor;
    ~TCursorBack() {
      if (Screen) Screen->SetCursor(Cursor);
    }
  } cursorBack{FSavedCursor};
  ComPtr<IClientGUIManager> gui = Gui();
  // Answers BeginPanelDrag in UpdateAt, which is not called for a click that stayed below the
  // threshold.
  if (StartedDrag && gui) gui->EndPanelDrag();
  if (ValidDrop && StartedDrag && !cancelled) {
    // Until the GUI manager's transparency by command exists the call may answer "not built";
    // the drop goes on either way.
    if (gui) gui->SetTransparentByUser(0);
    Drop();
    // Lets the messages queued by the drop be handled before the view is looked up and given the
    // focus.
    if (Application) Application->ProcessMessages();
    if (gui && !FFocusViewName.empty()) {
      TViewComponent* view = nullptr;
      if (Succeeded(gui->FindViewInAnyForm(FFocusViewName, view)) && view && view->CanFocus()) view->SetFocus();
    }
  }
}

// ---- Update at a point --------------------------------------------------------------------------------

void TPanelDragger::UpdateAt(TPoint pointer, bool ctrl) {
  LastMousePos = pointer;
  // 1. The threshold.
  if (!StartedDrag) {
    // The drag starts as soon as one axis reaches the threshold: (9, 9) is still a click, (10, 0)
    // is a drag. Once started, returning to the start point does not undo it.
    if (std::abs(pointer.X - StartPoint.X) < kDragThreshold && std::abs(pointer.Y - StartPoint.Y) < kDragThreshold) return;
    if (ComPtr<IClientGUIManager> gui = Gui()) gui->BeginPanelDrag(SourceNode);
    StartedDrag = true;
  }
  // 2. The target and the outline.
  WorkOutTarget(pointer, ctrl);
  if (DragWindow) {
    // With neither a section nor a dock site the panels float; either of the two gives a docked
    // preview.
    if (!ValidDrop) DragWindow->HideAll();
    else if (!TargetFrame && TargetDockSite == eDSNone) DragWindow->PlaceFloating(DrawRect);
    else DragWindow->PlaceDocked(DrawRect);
  }
  // 3 and 4. The arrows.
  PlaceArrows(pointer);
  // 5. Cursor, triangle, paints.
  if (Screen) Screen->SetCursor(ValidDrop ? crArrow : crNo);
  if (TabInsertion) {
    if (InsertionVisible) TabInsertion->ShowAt(TriangleApex, TriangleDir);
    else TabInsertion->SetVisible(false);
  }
  // The system delivers WM_PAINT only when nothing else is queued. A steady stream of moves would
  // hold the paints back and leave trails, so they are done here.
  ProcessPendingPaints();
}

void TPanelDragger::PlaceArrows(TPoint pointer) {
  const bool useArrows = ProductSupportsUIFeature("SplittedPanels", true);
  // On an arrow of a window's cross the target can become a section docked at that side. Without
  // this test the arrows would jump to that section and leave the pointer.
  const bool onCrossArrow = FOnArrow && ZoneDropsForm;
  std::array<TPoint, 4> places{};
  bool placed = false;
  if (ValidDrop && TargetFrame && !SectionUnpinned(TargetFrame) && !onCrossArrow) {
    const TRect r = ScreenRectOf(TargetFrame);
    places = SectionArrowPositions(CentreOf(r), r.Width(), r.Height());
    // Null marks the arrows as belonging to a section; WorkOutTarget reads this in the next update
    // to tell the two kinds apart.
    ZoneDropsForm = nullptr;
    placed = true;
  } else if (!TargetFrame) {
    for (IDocumentWindow* window : DocumentWindows()) {
      TRect r = WindowClientRect(window);
      if (r.IsEmpty()) continue;
      TRect inner = r;
      if (!GetWindowRect(window->Handle(), inner)) continue;
      // The pointer must be at least 4 pixels inside the window's outer edge. The first window in
      // the list that contains it gets the cross.
      inner = Rect(inner.Left + 4, inner.Top + 4, inner.Right - 4, inner.Bottom - 4);
      if (!inner.Contains(pointer)) continue;
      places = WindowArrowPositions(CentreOf(r));
      ZoneDropsForm = window;
      placed = true;
      break;
    }
  }
  if (placed) {
    ZoneDropsVisible = useArrows;
    for (size_t i = 0; i < ZoneDropWindows.size(); ++i)
      if (ZoneDropWindows[i]) ZoneDropWindows[i]->SetBounds(places[i].X, places[i].Y, 32, 32);
  } else if (!onCrossArrow) {
    ZoneDropsVisible = false;
  }
  for (size_t i = 0; i < ZoneDropWindows.size(); ++i) {
    TDropZoneWindow* arrow = ZoneDropWindows[i].get();
    if (!arrow) continue;
    // Arrows of a section are shown together, while those of a window's cross are asked about one
    // by one, so a side that refuses the node shows no arrow.
    const bool show = ZoneDropsVisible && (!ZoneDropsForm || ZoneDropsForm->CanDropSection(SourceNode, kArrowSites[i]));
    if (show) {
      arrow->MoveTo(arrow->Left(), arrow->Top());
      arrow->ShowTopmost();
    } else {
      arrow->SetVisible(false);
    }
  }
}

// ---- Working out the target -----------------------------------------------------------------------------

void TPanelDragger::WorkOutTarget(TPoint pointer, bool ctrl) {
  // 1. The hit test, through the feedback windows.
  int32_t dockStyle = eDSNone;
  TRect dockRect;
  TPanelFrameSection* section = nullptr;
  IDocumentWindow* window = nullptr;
  if (ComPtr<IClientGUIManager> gui = Gui()) {
    std::vector<HWND> feedback;
    auto add = [&](TWinControl* control) {
      if (control && control->HandleAllocated()) feedback.push_back(control->Handle());
    };
    add(DragWindow.get());
    if (DragWindow) add(DragWindow->DockZoneWindow());
    for (auto& arrow : ZoneDropWindows) add(arrow.get());
    add(TabInsertion.get());
    // Lives until the end of this block, so the original styles are back before anything else
    // happens to the windows.
    TLetHitTestThrough through(std::move(feedback));
    // A failed call may have written some of its results, so they are all reset and the panels
    // float.
    if (Failed(gui->FindPanelDropForm(pointer.X, pointer.Y, SourceNode, dockStyle, dockRect, section, window))) {
      dockStyle = eDSNone;
      section = nullptr;
      window = nullptr;
    }
  }
  // The number is checked against the range before the cast; this relies on eDSLeft being the
  // first site and eDSNone the last.
  TDockSite dock = dockStyle >= eDSLeft && dockStyle <= eDSNone ? static_cast<TDockSite>(dockStyle) : eDSNone;
  // 2. Ctrl: the panels float.
  if (ctrl) {
    section = nullptr;
    dock = eDSNone;
  }
  // 3. What the window cannot take.
  if (window && dock != eDSNone && !window->CanDropSection(SourceNode, dock)) dock = eDSNone;
  // A section can be refused too: the window is asked about the site where the section's frame is
  // docked, and a section without a frame layout is no target.
  if (window && section) {
    TPanelFrameLayout* frame = FrameLayoutOf(section);
    if (!frame || !window->CanDropSection(SourceNode, frame->DockSite)) section = nullptr;
  }
  // 4. The window becomes the target.
  if (window && (section || dock != eDSNone)) TargetForm = window;
  // 5. A whole node never lands inside itself.
  if (!ActiveTabOnly && section && SourceNode->OwnsSection(section->GetSectionNode())) section = nullptr;
  // A single tab is exempt from the test above, since it may move within its section or be split
  // off from it.
  TargetFrame = section;
  TargetDockSite = dock;
  // 6. Reset.
  DrawRect = TRect{};
  ValidDrop = false;
  InsertionVisible = false;
  DropIndex = -1;
  DropType = eDTAddTabs;
  // 7. The section's drop type and index.
  if (TargetFrame) {
    TargetFrame->GetDropType(pointer, DropType, DropIndex);
    // The insertion index counts the dragged tab as still present. With tab 1 of 4 dragged, an
    // index of 2 becomes 3; indices up to 1 and the end position 4 stay as they are.
    if (ActiveTabOnly && TargetFrame == SourceNode->Frame() && DropIndex > SourceIndex && DropIndex < SourcePages)
      ++DropIndex;
  }
  // 8. On an arrow.
  FOnArrow = false;
  if (ZoneDropsVisible)
    for (size_t i = 0; i < ZoneDropWindows.size(); ++i) {
      TDropZoneWindow* arrow = ZoneDropWindows[i].get();
      // Tested by rectangle, since the arrows were transparent to the hit test above.
      if (!arrow || !arrow->Visible() || !arrow->BoundsRect().Contains(pointer)) continue;
      FOnArrow = true;
      DropIndex = -1;
      if (ZoneDropsForm) {
        TargetForm = ZoneDropsForm;
        TargetDockSite = kArrowSites[i];
        TargetFrame = nullptr;
        // If the side already holds a frame, the node joins the first section there as tabs after
        // the last page. Otherwise TargetFrame stays null and the node gets the dock site itself.
        if (TPanelFrame* docked = ZoneDropsForm->DockedFrame(DockSiteToDockingStyle(TargetDockSite), false, false))
          if (TPanelFrameSection* first = docked->GetFirstSection()) {
            TargetFrame = first;
            DropType = eDTAddTabs;
            DropIndex = first->PageCount();
          }
      } else {
        // An arrow of a section changes only how the node lands; the section found by the hit test
        // stays the target.
        DropType = kArrowTypes[i];
      }
      break;
    }
  // 9. A landing place exists.
  ValidDrop = true;
  // 10. The triangle.
  if (DropIndex != -1 && TargetFrame) {
    TriangleApex = TargetFrame->GetTabInsertion(DropIndex);
    InsertionVisible = true;
    TriangleDir = eApexUp;
    // The tabs of an unpinned frame run along a window edge, so the triangle turns with the side;
    // a pinned section keeps the tip up.
    if (SectionUnpinned(TargetFrame))
      if (TPanelFrameLayout* frame = FrameLayoutOf(TargetFrame)) switch (frame->DockSite) {
          case eDSLeft: TriangleDir = eApexLeft; break;
          case eDSTop: TriangleDir = eApexUp; break;
          case eDSRight: TriangleDir = eApexRight; break;
          case eDSBottom: TriangleDir = eApexDown; break;
          case eDSNone: break;
        }
  }
  // 11. The outline.
  PlaceOutlineRect(pointer, ctrl);
  (void)dockRect;
  if (!TargetFrame && TargetDockSite != eDSNone) {
    TPanelFrameLayout* source = FrameLayoutOf(SourceNode);
    // The node is already docked at this side of this window, so the preview shows the place it
    // has now.
    const bool ownSite = source && TargetDockSite == source->DockSite && TargetForm && TargetForm->FrameIsMine(SourceNode);
    if (ownSite) {
      DrawRect = SourceBarRect();
    } else {
      TRect r = dockRect;
      if (FOnArrow && ZoneDropsForm) {
        // An arrow of a window's cross: the edge of that window's client area.
        const TRect client = WindowClientRect(ZoneDropsForm);
        // The rectangle starts as a line without thickness on the chosen edge and is widened
        // inwards below. A client area 1200 wide with a docked width of 250 gives x 0 to 250 on
        // the left and 950 to 1200 on the right.
        switch (TargetDockSite) {
          case eDSLeft: r = Rect(client.Left, client.Top, client.Left, client.Bottom); break;
          case eDSRight: r = Rect(client.Right, client.Top, client.Right, client.Bottom); break;
          case eDSTop: r = Rect(client.Left, client.Top, client.Right, client.Top); break;
          case eDSBottom: r = Rect(client.Left, client.Bottom, client.Right, client.Bottom); break;
          case eDSNone: break;
        }
      }
      const int width = source ? source->DockedWidth : 200, height = source ? source->DockedHeight : 200;
      switch (TargetDockSite) {
        case eDSLeft: r.Right = r.Left + width; break;
        case eDSRight: r.Left = r.Right - width; break;
        case eDSTop: r.Bottom = r.Top + height; break;
        case eDSBottom: r.Top = r.Bottom - height; break;
        case eDSNone: break;
      }
      DrawRect = r;
    }
  }
}

void TPanelDragger::PlaceOutlineRect(TPoint pointer, bool ctrl) {
  if (!TargetFrame && TargetDockSite == eDSNone) {
    // Floating at the pointer, keeping the pointer's place in the bar where it can.
    int left = OffsetIsFromLeft ? pointer.X - Offset.X : pointer.X + Offset.X - FloatWidth;
    int top = OffsetIsFromTop ? pointer.Y - Offset.Y : pointer.Y + Offset.Y - FloatHeight;
    // Keeps the pointer within the outline when the bar was wider than the floating size. With an
    // offset of 350 from the left, the pointer at 500 and a width of 200, left would be 150 and is
    // raised to 300.
    left = std::max(std::min(left, pointer.X), pointer.X - FloatWidth);
    top = std::max(std::min(top, pointer.Y), pointer.Y - FloatHeight);
    if (Screen)
      if (TMonitor* monitor = Screen->MonitorFromPoint(pointer)) top = std::max(top, monitor->Top());
    DrawRect = Bounds(left, top, FloatWidth, FloatHeight);
    // Ctrl also switches the snapping off, so the outline can be placed freely.
    if (!ctrl) {
      std::vector<TRect> candidates;
      const HWND own = SourceBarWindow();
      for (xpbars::TxpBarControl* control : xpbars::GetBarControlList()) {
        xpbars::TxpDxBar* bar = control->xpBar();
        // The source's own bar is left out, or the outline would stick to the place it is being
        // dragged from.
        if (!bar || !bar->IsNewBar() || !control->HandleAllocated() || control->Handle() == own) continue;
        // Only visible floating bars attract the outline.
        if (bar->GetDockingStyle() != dsNone || !IsWindowVisible(control->Handle())) continue;
        TRect r;
        if (GetWindowRect(control->Handle(), r)) candidates.push_back(r);
      }
      // The work areas come after the bars, so at equal distance a bar wins.
      if (Screen)
        for (int i = 0; i < Screen->MonitorCount(); ++i) candidates.push_back(Screen->Monitors(i)->WorkareaRect);
      const TPoint snap = PanelDragSnapOffset(DrawRect, candidates);
      // Snapping moves the outline and keeps its size.
      DrawRect = Bounds(DrawRect.Left + snap.X, DrawRect.Top + snap.Y, FloatWidth, FloatHeight);
    }
    return;
  }
  if (!TargetFrame) return;  // a dock site: worked out by the caller
  // Inserting a tab into an unpinned frame outlines the whole control that owns the frame, not
  // just the section.
  if (DropType == eDTAddTabs && DropIndex != -1 && SectionUnpinned(TargetFrame)) {
    if (auto* owner = dynamic_cast<TControl*>(TargetFrame->GetParent()->TreeOwnerComponent())) {
      DrawRect = ScreenRectOf(owner);
      return;
    }
  }
  const TRect r = ScreenRectOf(TargetFrame);
  // Drop uses the same rule for its ratio, so the preview and the share the node gets agree; a
  // change here belongs in both places.
  const int w = PanelDropFittedSize(r.Width(), FloatWidth), h = PanelDropFittedSize(r.Height(), FloatHeight);
  switch (DropType) {
    case eDTLeft: DrawRect = Rect(r.Left, r.Top, r.Left + w, r.Bottom); break;
    case eDTRight: DrawRect = Rect(r.Right - w, r.Top, r.Right, r.Bottom); break;
    case eDTTop: DrawRect = Rect(r.Left, r.Top, r.Right, r.Top + h); break;
    case eDTBottom: DrawRect = Rect(r.Left, r.Bottom - h, r.Right, r.Bottom); break;
    case eDTAddTabs: DrawRect = r; break;
  }
}

// ---- The drop ---------------------------------------------------------------------------------------------

void TPanelDragger::Drop() {
  // No window was found at creation or during the drag, so there is nowhere to put the node.
  if (!TargetForm) return;
  if (TargetFrame) {
    const int width = TargetFrame->Width(), height = TargetFrame->Height();
    const bool across = DropType == eDTLeft || DropType == eDTRight;
    const int part = across ? PanelDropFittedSize(width, FloatWidth) : PanelDropFittedSize(height, FloatHeight);
    const int whole = across ? width : height;
    // The section takes the share as a percentage: 171 of 400 pixels is 42.75, rounded to 43. A
    // section without extent is split in half, which also avoids dividing by zero.
    const int ratio = whole > 0 ? RoundHalfEven(100.0 * part / whole) : 50;
    TargetForm->DropNodeIntoSection(SourceNode, TargetFrame, ratio, DropIndex, DropType, ActiveTabOnly);
  } else {
    // Without a section the site may be eDSNone, the floating case; DrawRect goes along as it was
    // last previewed, snapping included.
    TargetForm->DropNodeIntoDockSite(SourceNode, TargetDockSite, ActiveTabOnly, DrawRect);
  }
}

// ---- Installation -------------------------------------------------------------------------------------------

void InstallPanelDragger() {
  // The dragger lives on the stack and Run returns only when the drag is over, so the starter
  // blocks its caller until then and the destructor clears up afterwards.
  SetPanelDragStarter([](TSectionNode* dragged, bool activeTabOnly, ISectionTreeOwner*) {
    TPanelDragger dragger(dragged, activeTabOnly);
    dragger.Run();
  });
}
