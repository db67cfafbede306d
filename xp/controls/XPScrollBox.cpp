// The hover scroll box (see XPButton.h).
#include <algorithm>

#include "xp/XPUtils.h"
#include "xp/controls/XPButton.h"

using namespace gui;

TXPScrollBox::TXPScrollBox(TComponent* owner) : TScrollingWinControl(owner), FTimer(std::make_unique<TTimer>(nullptr)) {
  // The buttons have no owner, so the box deletes them itself. They later become children of the
  // box's parent, which may destroy them first; FreeNotification makes Notification report that.
  ControlStyle = csAcceptsControls | csCaptureMouse | csClickEvents;
  SetParentColor(false);
  SetColor(clWhite);
  SetAutoScroll(false);
  FWidth = 185;
  FHeight = 105;
  FTimer->SetEnabled(false);
  FTimer->SetInterval(20);
  FTimer->SetOnTimer([this](::TObject*) { ScrollStep(); });
  FTopButton = new TXPScrollUpButton(nullptr);
  FTopButton->FreeNotification(this);
  FTopButton->OnMouseHover = [this](::TObject*, TMouseState state) { ButtonHover(true, state); };
  FBottomButton = new TXPScrollDownButton(nullptr);
  FBottomButton->FreeNotification(this);
  FBottomButton->OnMouseHover = [this](::TObject*, TMouseState state) { ButtonHover(false, state); };
}

TXPScrollBox::~TXPScrollBox() {
  // Stopped first, so that no tick scrolls a box whose buttons are going. A button already freed
  // elsewhere is null by now, and deleting null does nothing.
  FTimer->SetEnabled(false);
  delete FTopButton;
  delete FBottomButton;
}

void TXPScrollBox::Notification(TComponent* component, TOperation operation) {
  TScrollingWinControl::Notification(component, operation);
  if (operation != TOperation::opRemove) return;
  if (component == FTopButton) FTopButton = nullptr;
  if (component == FBottomButton) FBottomButton = nullptr;
}

void TXPScrollBox::SetBorderStyle(TBorderStyle v) {
  if (v == FBorderStyle) return;
  FBorderStyle = v;
  // The edge is a window style that CreateParams sets at creation, so the window has to be made
  // anew.
  RecreateWnd();
}

void TXPScrollBox::SetTransparent(bool v) {
  if (v == FTransparent) return;
  FTransparent = v;
  Invalidate();
}

void TXPScrollBox::SetEnableScrollButtons(bool v) {
  if (v == FEnableScrollButtons) return;
  FEnableScrollButtons = v;
  UpdateScrollButtons();
  PlaceScrollButtons();
}

// The position is the content's offset: 0 at the top and negative once scrolled down, so -50 means
// moved up by 50. Unlike ScrollStep, this applies no limits.
void TXPScrollBox::SetPosition(int v) {
  if (v == FPosition) return;
  const int delta = v - FPosition;
  FPosition = v;
  ScrollBy(0, delta);
}

// Only the offset is forgotten; the children are not moved, and where they stand now counts as the
// start.
void TXPScrollBox::Reset() {
  FPosition = 0;
  if (FTopButton) FTopButton->SetVisible(false);
  if (FBottomButton) FBottomButton->SetVisible(false);
}

void TXPScrollBox::UpdateScrollButtons() {
  bool top = false, bottom = false;
  if (FEnableScrollButtons) {
    top = FPosition < 0;
    // Child tops already include the scrolling. A child 200 high at offset -50 ends at 150, so
    // with a client height of 100 the bottom button shows.
    int lowest = 0;
    for (int i = 0; i < ControlCount(); ++i)
      if (Controls(i)->Visible()) lowest = std::max(lowest, Controls(i)->Top() + Controls(i)->Height());
    bottom = lowest > ClientHeight();
  }
  // Before the window exists the buttons have no parent to be shown in.
  if (FTopButton && FTopButton->Parent()) FTopButton->SetVisible(top);
  if (FBottomButton && FBottomButton->Parent()) FBottomButton->SetVisible(bottom);
}

// The buttons are siblings of the box, so they neither scroll with the content nor count as part
// of it. They therefore need the parent's coordinates and must be brought in front of the box.
void TXPScrollBox::PlaceScrollButtons() {
  if (!FParent || !HandleAllocated()) return;
  // The client area's top left in the parent's client coordinates (inside the sunken edge).
  TPoint origin{0, 0};
  MapWindowPoints(Handle(), FParent->Handle(), &origin, 1);
  const int w = ClientWidth();
  if (FTopButton) {
    FTopButton->SetBounds(origin.X, origin.Y, w, FTopButton->Height());
    FTopButton->BringToFront();
  }
  if (FBottomButton) {
    FBottomButton->SetBounds(origin.X, origin.Y + ClientHeight() - FBottomButton->Height(), w, FBottomButton->Height());
    FBottomButton->BringToFront();
  }
}

void TXPScrollBox::ButtonHover(bool top, TMouseState state) {
  if (state == msLeaved) {
    FTimer->SetEnabled(false);
    return;
  }
  // The top button moves the content down (towards its top), the bottom one up.
  FScrollUp = !top;
  FTimer->SetEnabled(true);
}

void TXPScrollBox::ScrollStep() {
  // Capped while still unsigned, so that the conversion to int cannot turn a huge step negative.
  int delta = static_cast<int>(std::min(FScrollDelta, 1u << 20));
  if (FScrollUp) {
    // Towards the end of the content: not further than its lowest visible child needs.
    int lowest = 0;
    for (int i = 0; i < ControlCount(); ++i)
      if (Controls(i)->Visible()) lowest = std::max(lowest, Controls(i)->Top() + Controls(i)->Height());
    // With the lowest child ending at 150 and a client height of 100, a step of 60 is cut to 50
    // and the delta is -50.
    delta = -std::min(delta, std::max(0, lowest - ClientHeight()));
  } else {
    // Towards the top: not past the start of the content.
    delta = std::min(delta, -FPosition);
  }
  // The limit is reached, so the timer stops itself; the next hover event starts it again.
  if (delta == 0) {
    FTimer->SetEnabled(false);
    return;
  }
  // Updated before the children move, so that a realignment during the scroll sees the new offset
  // in UpdateScrollButtons.
  FPosition += delta;
  ScrollBy(0, delta);
}

void TXPScrollBox::SetBounds(int left, int top, int width, int height) {
  // Compared before the base call replaces the old size. After a mere move the buttons have to be
  // carried along here; a change of size is left to AlignControls.
  const bool sized = width != FWidth || height != FHeight;
  TScrollingWinControl::SetBounds(left, top, width, height);
  if (!sized) PlaceScrollButtons();
}

void TXPScrollBox::CreateParams(TCreateParams& params) {
  TScrollingWinControl::CreateParams(params);
  if (FBorderStyle == TBorderStyle::bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TXPScrollBox::CreateWnd() {
  TScrollingWinControl::CreateWnd();
  // The parent comes first, because UpdateScrollButtons passes over a button without one.
  if (FTopButton) FTopButton->SetParent(FParent);
  if (FBottomButton) FBottomButton->SetParent(FParent);
  UpdateScrollButtons();
  PlaceScrollButtons();
}

void TXPScrollBox::AlignControls(TControl* control, TRect& rect) {
  // The children are aligned first, since the buttons depend on where the lowest one ends.
  TScrollingWinControl::AlignControls(control, rect);
  UpdateScrollButtons();
  PlaceScrollButtons();
  if (FTransparent) {
    // The parent's background must stay still while the children move over it, so the whole box is
    // repainted.
    Invalidate();
    if (OnScroll) OnScroll(this);
  }
}

void TXPScrollBox::Dispatch(TMessage& m) {
  if (m.Msg == WM_ERASEBKGND && FTransparent) {
    PaintParentBackground(this, reinterpret_cast<HDC>(m.WParam));
    // A nonzero result tells Windows that the background is done; returning here keeps the box's
    // own colour from covering it.
    m.Result = 1;
    return;
  }
  TScrollingWinControl::Dispatch(m);
}
