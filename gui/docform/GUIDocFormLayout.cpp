// The document window's placement (applied from and written into its form layout), full-screen
// mode, the splitters beside the dock sites and the document area.
#include <algorithm>

#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBars.h"
#include "bars/manager/XPDockControls.h"
#include "gui/docform/GUIDocForm.h"
#include "gui/documents/BinderView.h"
#include "gui/layout/GUIToolsLayout.h"
#include "gui/panels/XPcxSplitter.h"
#include "platform/gui/OwnFrame.h"
#include "xp/XPExtPanels.h"
#include "xp/XPLabels.h"
#include "xp/forms/FormServices.h"

using namespace gui;

namespace {

// All three channels are equal, so the grey is the same whichever order the bytes are read in.
constexpr TColor kSplitterLineColor = 0xA9A9A9;
constexpr int kGripLength = 26;

// Gives nullptr without a manager or its bars, so the two size helpers below can be called at any
// stage.
xpbars::TdxDockControl* DockOf(xpbars::TxpBarManager* manager, TxpBarDockingStyle side) {
  return manager && manager->Bars() ? manager->Bars()->GetDockControl(side) : nullptr;
}

// A hidden or missing dock counts as 0, so it takes no room from the document area.
int DockWidth(xpbars::TxpBarManager* m, TxpBarDockingStyle side) {
  xpbars::TdxDockControl* dock = DockOf(m, side);
  return dock && dock->Visible() ? dock->Width() : 0;
}

int DockHeight(xpbars::TxpBarManager* m, TxpBarDockingStyle side) {
  xpbars::TdxDockControl* dock = DockOf(m, side);
  return dock && dock->Visible() ? dock->Height() : 0;
}

// Three lines along the splitter and the grip of white dots on the middle one.
void PaintDockSplitter(TXPcxSplitter& splitter, bool horizontal) {
  TCanvas& canvas = splitter.Canvas();
  const int length = horizontal ? splitter.Width() : splitter.Height();
  canvas.Pen().SetStyle(TPenStyle::psSolid);
  canvas.Pen().SetColor(kSplitterLineColor);
  for (int line = 0; line < 3; ++line) {
    if (horizontal) {
      canvas.MoveTo(0, line);
      canvas.LineTo(length, line);
    } else {
      canvas.MoveTo(line, 0);
      canvas.LineTo(line, length);
    }
  }
  // The grip is centred, with a dot on every second pixel, 13 in all. For a length of 200 the dots
  // run from 87 to 111. For a length of 20 the start is -3, and the check in the loop drops the
  // dots that fall outside.
  const int start = (length - kGripLength) / 2;
  for (int i = 0; i < kGripLength; i += 2) {
    if (start + i < 0 || start + i >= length) continue;
    if (horizontal)
      canvas.SetPixel(start + i, 1, clWhite);
    else
      canvas.SetPixel(1, start + i, clWhite);
  }
}

}  // namespace

// The pointer leads into FToolsLayout and is valid only as long as that layout; callers must
// expect nullptr when there is none.
TFormLayout* TDocumentForm::OwnFormLayout() { return FToolsLayout ? &FToolsLayout->FormLayout : nullptr; }

void TDocumentForm::HorzSplitterPaint(::TObject* sender) { PaintDockSplitter(*static_cast<TXPcxSplitter*>(sender), true); }
void TDocumentForm::VertSplitterPaint(::TObject* sender) { PaintDockSplitter(*static_cast<TXPcxSplitter*>(sender), false); }

// ---- Placement -------------------------------------------------------------------------------------

TRect TDocumentForm::MaximizedBounds() {
  // The work area of the monitor nearest to the restored bounds: where a maximised window stands
  // also when no window manager maximises it.
  const TRect normal = FHasNormalRect ? FNormalRect : BoundsRect();
  // The top left corner alone picks the monitor. A window from 1900 to 2700 on two screens that
  // meet at 1920 is maximised on the left one, although most of it lies on the right.
  TMonitor* monitor = Screen ? Screen->MonitorFromPoint(TPoint{normal.Left, normal.Top}) : nullptr;
  return monitor ? monitor->WorkareaRect : normal;
}

// Brings the window to its restored state and bounds first and maximises it afterwards, so that
// the restored rectangle is known before the maximised one replaces it.
void TDocumentForm::ApplyPlacement() {
  TFormLayout* layout = OwnFormLayout();
  if (!layout) return;
  // The panel is hidden while the window changes size, and its former visibility is put back at
  // the end.
  const bool background = WorkspacePanel->Visible();
  WorkspacePanel->SetVisible(false);
  FIgnoreActivated = true;
  try {
    if (HandleAllocated() && (IsZoomed(Handle()) || IsIconic(Handle())))
      SendMessage(Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
    // Must be set before MaximizedBounds is called below, which chooses the monitor from it.
    FNormalRect = layout->NormalRect;
    FHasNormalRect = true;
    SetBoundsRect(layout->NormalRect);
    WindowState = TWindowState::wsNormal;
    if (layout->Maximized) {
      WindowState = TWindowState::wsMaximized;
      SetBoundsRect(MaximizedBounds());
      if (HandleAllocated() && Visible()) SendMessage(Handle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    }
  } catch (...) {
    // The flag is reset on both ways out; left set after an exception, it would stay on for the
    // life of the window.
    FIgnoreActivated = false;
    throw;
  }
  FIgnoreActivated = false;
  // The system may not have followed the request, so the state is read back from the real window.
  // A window that is neither zoomed nor iconic keeps the value set above.
  if (HandleAllocated())
    WindowState = IsZoomed(Handle()) ? TWindowState::wsMaximized
                  : IsIconic(Handle()) ? TWindowState::wsMinimized
                                       : WindowState;
  WorkspacePanel->SetVisible(background);
  Realign();
  ArrangeDocumentArea();
  Invalidate();
  layout->IsOpen = true;
}

// Writes into the layout given, or into the window's own one for nullptr. NewWindowForViews uses
// the first form to fill a copy.
void TDocumentForm::UpdateFormLayout(TFormLayout* formLayout) {
  TFormLayout* layout = formLayout ? formLayout : OwnFormLayout();
  if (!layout) return;
  const bool maximized = HandleAllocated() ? IsZoomed(Handle()) != 0 : WindowState == TWindowState::wsMaximized;
  layout->Maximized = maximized;
  // The bounds of a maximised or full-screen window are not its restored ones, so the remembered
  // rectangle is stored instead, provided there is one.
  layout->NormalRect = (maximized || FullScreenMode()) && FHasNormalRect ? FNormalRect : BoundsRect();
  if (maximized) layout->MaxTopLeft = TPoint{Left(), Top()};
  layout->PanelButtonsVisible = Panel_Buttons->Visible();
  // When the first status panel is hidden, the width is taken from the progress panel.
  layout->StatusPanelWidth1 = BottomStatusPanel1->Visible() ? BottomStatusPanel1->Width() : ProgressPanel->Width();
  layout->StatusPanelWidth2 = BottomStatusPanel2->Width();
}

// ---- Full screen -----------------------------------------------------------------------------------

bool TDocumentForm::FullScreenMode() {
  TFormLayout* layout = OwnFormLayout();
  return layout && layout->IsFullScreen;
}

void TDocumentForm::SetFullScreenMode(bool value) {
  TFormLayout* layout = OwnFormLayout();
  if (!layout || value == layout->IsFullScreen) return;
  // Written while IsFullScreen is still false, so that a restored window stores its present bounds
  // and Maximized tells its state before full screen.
  if (!layout->IsFullScreen) UpdateFormLayout(nullptr);
  layout->IsFullScreen = value;
  // Leaving full screen returns to the maximised state if the layout says so, and to the restored
  // bounds otherwise.
  const bool maximise = value || layout->Maximized;
  if (maximise) SetBoundsRect(MaximizedBounds());
  if (HandleAllocated()) {
    if (maximise && !IsZoomed(Handle())) SendMessage(Handle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    if (!maximise && IsZoomed(Handle())) SendMessage(Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
  }
  WindowState = maximise ? TWindowState::wsMaximized : TWindowState::wsNormal;
  if (!maximise && FHasNormalRect) SetBoundsRect(FNormalRect);
  // Reads the mode through FullScreenMode, so IsFullScreen must already hold the new value.
  SetWindowStyleForFullScreen();
  PlaceSplitters();
}

// Full screen swaps the caption for the popup style, and leaving it swaps them back; the other
// style bits are kept.
void TDocumentForm::SetWindowStyleForFullScreen() {
  if (!HandleAllocated()) return;
  DWORD style = static_cast<DWORD>(GetWindowLong(Handle(), GWL_STYLE));
  if (FullScreenMode())
    style = (style & ~WS_CAPTION) | WS_POPUP;
  else
    style = (style & ~WS_POPUP) | WS_CAPTION;
  SetWindowLong(Handle(), GWL_STYLE, static_cast<LONG>(style));
  // SWP_FRAMECHANGED makes Windows work out the frame again, without which the new style would not
  // show. The zero position and size are ignored because of the other flags.
  SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOOWNERZORDER |
                   SWP_NOSENDCHANGING);
}

// ---- Splitters and the document area ---------------------------------------------------------------

void TDocumentForm::PlaceSplitters() {
  if (FDestroying || !LeftSplitter) return;
  DisableAlign();
  // A splitter shows beside each side with a pinned, visible frame, at the document area's edge
  // (which is where the frame's dock area ends).
  const TRect area = DocumentAreaRect();
  constexpr int kSplitter = 3;
  auto frameAt = [this](TxpBarDockingStyle side) { return DockedFrame(side, false, false) != nullptr; };
  const bool left = frameAt(dsLeft), top = frameAt(dsTop), right = frameAt(dsRight), bottom = frameAt(dsBottom);
  // The vertical splitters span the document area less the horizontal ones.
  const int innerTop = area.Top + (top ? kSplitter : 0);
  // Example: an area from 200,50 to 1000,650 with frames at left and top puts the top splitter at
  // 200,50, 800 wide, and the left one at 200,53, 597 high.
  const int innerBottom = area.Bottom - (bottom ? kSplitter : 0);
  if (left) LeftSplitter->SetBounds(area.Left, innerTop, kSplitter, std::max(0, innerBottom - innerTop));
  if (right) RightSplitter->SetBounds(area.Right - kSplitter, innerTop, kSplitter, std::max(0, innerBottom - innerTop));
  if (top) TopSplitter->SetBounds(area.Left, area.Top, area.Width(), kSplitter);
  if (bottom) BottomSplitter->SetBounds(area.Left, area.Bottom - kSplitter, area.Width(), kSplitter);
  LeftSplitter->SetVisible(left);
  TopSplitter->SetVisible(top);
  RightSplitter->SetVisible(right);
  BottomSplitter->SetVisible(bottom);
  EnableAlign();
  // Must come after the SetVisible calls, since ArrangeDocumentArea leaves room only for visible
  // splitters.
  ArrangeDocumentArea();
}

// The client area less the visible docks and status bars. A client area of 1000 by 700 with a left
// dock of 200, a top dock of 50 and one status bar of 20 gives 200,50 to 1000,680.
TRect TDocumentForm::DocumentAreaRect() {
  TRect r = ClientRect();
  r.Left += DockWidth(FxpBarManager, dsLeft);
  r.Right -= DockWidth(FxpBarManager, dsRight);
  r.Top += DockHeight(FxpBarManager, dsTop);
  r.Bottom -= DockHeight(FxpBarManager, dsBottom);
  if (StatusBar1 && StatusBar1->Visible()) r.Bottom -= StatusBar1->Height();
  if (StatusBar2 && StatusBar2->Visible()) r.Bottom -= StatusBar2->Height();
  // In a window too small for its docks the area shrinks to zero and never has a negative size.
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  if (r.Right < r.Left) r.Right = r.Left;
  return r;
}

void TDocumentForm::ArrangeDocumentArea() {
  if (!WorkspacePanel || FDestroying) return;
  TRect r = DocumentAreaRect();
  // The 3 here and below must match kSplitter in PlaceSplitters, or the document area would
  // overlap the splitters or leave a gap.
  if (LeftSplitter->Visible()) r.Left += 3;
  if (RightSplitter->Visible()) r.Right -= 3;
  if (TopSplitter->Visible()) r.Top += 3;
  if (BottomSplitter->Visible()) r.Bottom -= 3;
  WorkspacePanel->SetBoundsRect(r);
  // Both controls get the same rectangle, as SetBackgroundPanelVisibility shows one in place of
  // the other.
  if (BinderView) BinderView->SetBoundsRect(r);
}

void TDocumentForm::SetBackgroundPanelVisibility() {
  TColor begin = 0, end = 0;
  GetPanelGradientColors(begin, end);
  WorkspacePanel->SetKind(epkSimple);
  WorkspacePanel->SetTransparent(false);
  WorkspacePanel->SetUseDefaultColor(false);
  // The end colour is used for the plain colour and for both gradient ends, which gives a flat
  // fill.
  WorkspacePanel->SetColor(end);
  WorkspacePanel->SetBeginColor(end);
  WorkspacePanel->SetEndColor(end);
  // Depends on FDocuments alone, so it must be called after the list has changed.
  WorkspacePanel->SetVisible(FDocuments.empty());
  if (BinderView) BinderView->SetVisible(!FDocuments.empty());
}

void TDocumentForm::Resize() {
  TTaskBarForm::Resize();
  // Skipped until the status bar exists and again during destruction, when the child controls
  // cannot be relied on.
  if (!FDestroying && StatusBar1) {
    ArrangeIndicators();
    ArrangeDocumentArea();
  }
}
