// The arrow-button pair: geometry, the press and repeat, the steps, and the drawing in each look.
#include "xp/controls/XPUpDown.h"

#include "xp/XPGraphics.h"
#include "xp/XPLookAndFeel.h"
#include "xp/XPUtils.h"
#include "xp/controls/XPExtCtrlsResources.h"
#include "xp/controls/XPSpinEditTarget.h"

using namespace gui;

namespace {

constexpr UINT kFirstRepeatMs = 500;
constexpr UINT kRepeatMs = 100;

// The flat look's colours (red in the low byte).
constexpr TColor kFlatPressedFill = 0xB59285;
constexpr TColor kFlatHotFill = 0xD2BDB6;
constexpr TColor kFlatFrame = 0x6A240A;

// The inner rectangle of a face cell (15 x 16) for the nine-part stretching.
constexpr TRect kFaceInner{4, 4, 11, 12};
constexpr int kFaceCellHeight = 16;
constexpr int kGlyphCellHeightVertical = 6;    // 7 x 6 arrows up and down
constexpr int kGlyphCellHeightHorizontal = 7;  // 6 x 7 arrows left and right

constexpr int kStdArrowSize = 8;

// The arrow's direction: up and down for the vertical kind, left and right for the horizontal one.
TXPDirection ArrowDirection(TUpDownKind kind, bool up) {
  if (kind == udkVertical) return up ? dirUp : dirDown;
  return up ? dirLeft : dirRight;
}

// The image state: 3 disabled, 2 pressed, 1 hot, 0 normal.
int ButtonState(bool enabled, bool pressed, bool hot) {
  if (!enabled) return 3;
  if (pressed) return 2;
  return hot ? 1 : 0;
}

// The flat look's line arrow, 7 pixels across and 4 deep, centred in the rectangle: the base line
// without its centre pixel, then lines of 5, 3 and 1 pixels towards the tip.
void DrawLineArrow(TCanvas& canvas, const TRect& rect, TXPDirection direction, TColor color) {
  constexpr int across = 7, depth = 4;
  const bool pointsUpOrDown = direction == dirUp || direction == dirDown;
  const int left = rect.Left + (rect.Width() - (pointsUpOrDown ? across : depth)) / 2;
  const int top = rect.Top + (rect.Height() - (pointsUpOrDown ? depth : across)) / 2;
  canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  canvas.Brush().SetColor(color);
  for (int line = 0; line < depth; ++line) {
    // The line's place along the arrow's depth: the base is the last line for arrows pointing up
    // or left, the first for arrows pointing down or right.
    const int d = direction == dirUp || direction == dirLeft ? depth - 1 - line : line;
    auto segment = [&](int from, int to) {  // [from, to) across the arrow
      if (pointsUpOrDown) canvas.FillRect(Rect(left + from, top + d, left + to, top + d + 1));
      else canvas.FillRect(Rect(left + d, top + from, left + d + 1, top + to));
    };
    if (line == 0) {
      segment(0, across / 2);
      segment(across / 2 + 1, across);
    } else {
      segment(line, across - line);
    }
  }
}

void DrawFlatButton(TCanvas& canvas, const TRect& rect, bool controlEnabled, bool buttonEnabled, bool pressed, bool hot,
                    TXPDirection direction) {
  const bool enabled = controlEnabled && buttonEnabled;
  TColor fill = clBtnFace;
  if (!controlEnabled) fill = XPLightColor;
  else if (enabled && pressed) fill = kFlatPressedFill;
  else if (enabled && hot) fill = kFlatHotFill;
  canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  canvas.Brush().SetColor(fill);
  canvas.FillRect(rect);
  if (enabled && (pressed || hot)) {
    canvas.Brush().SetColor(kFlatFrame);
    canvas.FrameRect(rect);
  }
  const TColor ink = !enabled ? XPShadowColor : pressed ? clWindow : clWindowText;
  DrawLineArrow(canvas, rect, direction, ink);
}

// The own image look: the face cell for the state stretched to the button, the arrow cell centred.
void DrawImageButton(HDC dc, const TRect& rect, TUpDownKind kind, bool up, int state) {
  using xpextctrls::TResourceManager;
  const bool vertical = kind == udkVertical;
  TAlphaImage* face = vertical ? (up ? TResourceManager::XPSpinBtnUp() : TResourceManager::XPSpinBtnDown())
                               : (up ? TResourceManager::XPSpinBtnLeft() : TResourceManager::XPSpinBtnRight());
  TAlphaImage* glyph = vertical ? (up ? TResourceManager::XPSpinGlyphUp() : TResourceManager::XPSpinGlyphDown())
                                : (up ? TResourceManager::XPSpinGlyphLeft() : TResourceManager::XPSpinGlyphRight());
  if (face && !face->Empty())
    DrawNinePatchBitmap(rect, kFaceInner, ImageCell(*face, state, kFaceCellHeight), true, face->Handle(), dc);
  if (glyph && !glyph->Empty()) {
    const int cellHeight = vertical ? kGlyphCellHeightVertical : kGlyphCellHeightHorizontal;
    DrawCenteredBitmap(rect, ImageCell(*glyph, state, cellHeight), dc, true, glyph->Handle());
  }
}

// The native look: a push-button frame, then the "STDARROWS" arrow centred (one pixel right and down
// while pressed), from the enabled or the disabled column by the control's own Enabled.
void DrawNativeButton(HDC dc, const TRect& rect, bool controlEnabled, bool buttonEnabled, bool pressed, bool hot,
                      TXPDirection direction) {
  UINT flags = DFCS_BUTTONPUSH;
  if (hot) flags |= DFCS_HOT;
  if (pressed) flags |= DFCS_PUSHED;
  if (!controlEnabled || !buttonEnabled) flags |= DFCS_INACTIVE;
  TRect frame = rect;
  DrawFrameControl(dc, frame, DFC_BUTTON, flags);

  TBitmap* arrows = xpextctrls::TResourceManager::StdArrows();
  if (!arrows || arrows->Empty()) return;
  int row = 0;  // rows: down, up, right, left
  switch (direction) {
    case dirDown: row = 0; break;
    case dirUp: row = 1; break;
    case dirRight: row = 2; break;
    case dirLeft: row = 3; break;
  }
  const int column = controlEnabled ? 0 : 1;
  const int shift = pressed ? 1 : 0;
  const int x = rect.Left + (rect.Width() - kStdArrowSize) / 2 + shift;
  const int y = rect.Top + (rect.Height() - kStdArrowSize) / 2 + shift;
  TransparentBlit(dc, x, y, arrows->Canvas().Handle(), column * kStdArrowSize, row * kStdArrowSize, kStdArrowSize,
                  kStdArrowSize, clFuchsia);
}

}  // namespace

TXPUpDown::TXPUpDown(TComponent* owner) : TXPCustomControl(owner) {
  FWidth = 32;
  FHeight = 16;
}

TXPUpDown::~TXPUpDown() = default;

// ---- Properties ----

void TXPUpDown::ApplyKindSize() {
  if (FKind == udkVertical) SetBounds(FLeft, FTop, 16, 32);
  else SetBounds(FLeft, FTop, 32, 16);
  Invalidate();
}

void TXPUpDown::SetFlat(bool value) {
  if (value == FFlat) return;
  FFlat = value;
  ApplyKindSize();
}

void TXPUpDown::SetKind(TUpDownKind value) {
  if (value == FKind) return;
  FKind = value;
  ApplyKindSize();
}

void TXPUpDown::SetUpEnabled(bool value) {
  if (value == FUpEnabled) return;
  FUpEnabled = value;
  InvalidateButton(UpRect());
}

void TXPUpDown::SetDownEnabled(bool value) {
  if (value == FDownEnabled) return;
  FDownEnabled = value;
  InvalidateButton(DownRect());
}

TRect TXPUpDown::UpRect() {
  if (FKind == udkHorizontal) return Rect(0, 0, FWidth / 2, FHeight);
  return Rect(0, 0, FWidth, FHeight / 2);
}

TRect TXPUpDown::DownRect() {
  if (FKind == udkHorizontal) return Rect(FWidth - FWidth / 2, 0, FWidth, FHeight);
  return Rect(0, FHeight - FHeight / 2, FWidth, FHeight);
}

// ---- Steps ----

IXPSpinEditTarget* TXPUpDown::SpinEdit() { return dynamic_cast<IXPSpinEditTarget*>(FParent); }

void TXPUpDown::UpStep() {
  if (!FUpEnabled) return;
  if (IXPSpinEditTarget* edit = SpinEdit()) {
    if (edit->SpinReadOnly()) return;
    edit->SpinStepUp();
  }
  UpClick();
}

void TXPUpDown::DownStep() {
  if (!FDownEnabled) return;
  if (IXPSpinEditTarget* edit = SpinEdit()) {
    if (edit->SpinReadOnly()) return;
    edit->SpinStepDown();
  }
  DownClick();
}

void TXPUpDown::Click() {
  if (FIsUpTimer) UpStep();
  else DownStep();
}

void TXPUpDown::UpClick() {
  if (OnUpClick) OnUpClick(this);
}

void TXPUpDown::DownClick() {
  if (OnDownClick) OnDownClick(this);
}

void TXPUpDown::TimerTick() {
  FTimer->SetInterval(kRepeatMs);
  if (FIsUpTimer) UpStep();
  else DownStep();
}

// ---- Input ----

void TXPUpDown::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_LBUTTONDOWN: WMLButtonDown(m); return;
    case WM_LBUTTONUP: WMLButtonUp(m); return;
    case WM_LBUTTONDBLCLK: WMLButtonDblClk(m); return;
    case WM_CAPTURECHANGED:
      TXPCustomControl::Dispatch(m);
      // The mouse was taken away during a press (a dialog opened, say): no release will come, so
      // the press ends here rather than repeating on.
      if (FMouseDown && reinterpret_cast<HWND>(m.LParam) != FHandle) {
        FMouseDown = false;
        if (FTimer) FTimer->SetEnabled(false);
        UpdateStates({-1, -1});
      }
      return;
    default: TXPCustomControl::Dispatch(m); return;
  }
}

void TXPUpDown::WMLButtonDown(TMessage& m) {
  FMouseDown = true;
  TXPCustomControl::Dispatch(m);
  if (IXPSpinEditTarget* edit = SpinEdit(); edit && FParent->CanFocus()) FParent->SetFocus();
  const TPoint p{m.XPos(), m.YPos()};
  UpdateStates(p);
  if (!FTimer) {
    FTimer = std::make_unique<TTimer>(nullptr);
    FTimer->SetEnabled(false);
    FTimer->OnTimer = [this](::TObject*) { TimerTick(); };
  }
  FTimer->SetInterval(kFirstRepeatMs);
  FTimer->SetEnabled(true);
  FIsUpTimer = UpRect().Contains(p);
}

void TXPUpDown::WMLButtonUp(TMessage& m) {
  if (FTimer) FTimer->SetEnabled(false);
  FMouseDown = false;
  const TPoint p{m.XPos(), m.YPos()};
  // The click goes to the button under the pointer at the release.
  FIsUpTimer = UpRect().Contains(p);
  TXPCustomControl::Dispatch(m);  // clicks when the release is inside the control
  UpdateStates(p);
}

void TXPUpDown::WMLButtonDblClk(TMessage& m) {
  // The second press of a double click acts as a release and a new press, so that it steps once
  // more at its own release; the first press's release has already clicked.
  ControlState &= ~csClicked;
  Perform(WM_LBUTTONUP, m.WParam & ~MK_LBUTTON, m.LParam);
  Perform(WM_LBUTTONDOWN, m.WParam, m.LParam);
  TXPCustomControl::Dispatch(m);  // the framework's double click
}

void TXPUpDown::MouseMove(TShiftState shift, int x, int y) {
  TXPCustomControl::MouseMove(shift, x, y);
  if (FMouseDown && FTimer) FTimer->SetEnabled((FIsUpTimer ? UpRect() : DownRect()).Contains({x, y}));
  UpdateStates({x, y});
}

void TXPUpDown::MouseEnter(TMessage& m) {
  TXPCustomControl::MouseEnter(m);
  FMouseInside = true;
}

void TXPUpDown::MouseLeave(TMessage& m) {
  TXPCustomControl::MouseLeave(m);
  FMouseInside = false;
  UpdateStates({-1, -1});
}

void TXPUpDown::UpdateStates(TPoint p) {
  const TRect up = UpRect(), down = DownRect();
  const bool upHot = FMouseInside && up.Contains(p), downHot = FMouseInside && down.Contains(p);
  const bool upPressed = upHot && FMouseDown, downPressed = downHot && FMouseDown;
  if (upHot != FUpHot || upPressed != FUpPressed) {
    FUpHot = upHot;
    FUpPressed = upPressed;
    InvalidateButton(up);
  }
  if (downHot != FDownHot || downPressed != FDownPressed) {
    FDownHot = downHot;
    FDownPressed = downPressed;
    InvalidateButton(down);
  }
}

void TXPUpDown::InvalidateButton(const TRect& rect) {
  if (HandleAllocated()) InvalidateRect(FHandle, &rect, false);
}

// ---- Painting ----

void TXPUpDown::Paint() {
  TCanvas& canvas = Canvas();
  canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  canvas.Brush().SetColor(ParentOrOwnColor(this));
  canvas.FillRect(ClientRect());
  DrawButton(UpRect(), FUpPressed, true, FUpHot);
  DrawButton(DownRect(), FDownPressed, false, FDownHot);
}

void TXPUpDown::DrawButton(const TRect& rect, bool pressed, bool up, bool hot) {
  TCanvas& canvas = Canvas();
  const bool buttonEnabled = up ? FUpEnabled : FDownEnabled;
  const TXPDirection direction = ArrowDirection(FKind, up);
  if (FFlat) {
    DrawFlatButton(canvas, rect, Enabled(), buttonEnabled, pressed, hot, direction);
    return;
  }
  HDC dc = canvas.Handle();
  const int saved = SaveDC(dc);
  switch (GetLookAndFeelMode()) {
    case TLookAndFeelMode::lmOwnLook: DrawImageButton(dc, rect, FKind, up, ButtonState(Enabled() && buttonEnabled, pressed, hot)); break;
    case TLookAndFeelMode::lmStyle:  // the framework's styles have no spin element: the system drawing stands in
    default: DrawNativeButton(dc, rect, Enabled(), buttonEnabled, pressed, hot, direction); break;
  }
  RestoreDC(dc, saved);
}
