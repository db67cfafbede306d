// Push buttons, panels, images, paint boxes and timers (labels: Label.cpp).
#include "platform/gui/ExtCtrls.h"

#include <algorithm>

namespace gui {

// ---- TButton ----

TButton::TButton(TComponent* owner) : TWinControl(owner) {
  ControlStyle = csSetCaption | csCaptureMouse | csOpaque;
  FWidth = 75;
  FHeight = 25;
  TabStop = true;
  FColor = clBtnFace;
}
void TButton::SetDefault(bool d) {
  if (d == FDefault) return;
  FDefault = d;
  Invalidate();
}
void TButton::CreateParams(TCreateParams& p) {
  TWinControl::CreateParams(p);
  p.Style |= WS_TABSTOP;
}
void TButton::Click() {
  // The form gets its result before the inherited click runs; mrNone leaves the form alone.
  if (TCustomForm* form = GetParentForm(this); form && ModalResult != mrNone) form->SetModalResult(ModalResult);
  TWinControl::Click();
}
void TButton::MouseDown(TMouseButton b, TShiftState s, int x, int y) {
  if (b == TMouseButton::mbLeft && FEnabled) {
    if (!Focused() && CanFocus()) SetFocus();
    FDown = true;
    Invalidate();
  }
  TWinControl::MouseDown(b, s, x, y);
}
void TButton::MouseUp(TMouseButton b, TShiftState s, int x, int y) {
  // Remembered before FDown is cleared, because the click is decided only after the inherited
  // handling. A press dragged off the button and released outside ends without a click.
  const bool wasDown = FDown && b == TMouseButton::mbLeft;
  if (wasDown) {
    FDown = false;
    Invalidate();
  }
  TWinControl::MouseUp(b, s, x, y);
  if (wasDown && ClientRect().Contains({x, y})) Click();
}
void TButton::PaintWindow(HDC dc) {
  TRect r = ClientRect();
  if (FDefault || Focused()) {
    HBRUSH frame = CreateSolidBrush(ColorToRGBValue(clWindowFrame));
    FrameRect(dc, r, frame);
    DeleteObject(frame);
    // The frame costs one pixel on each side: a 75 by 25 client area leaves a 73 by 23 face.
    r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  }
  UINT state = DFCS_BUTTONPUSH;
  if (FDown) state |= DFCS_PUSHED;
  if (!FEnabled) state |= DFCS_INACTIVE;
  TRect face = r;
  DrawFrameControl(dc, face, DFC_BUTTON, state);
  HGDIOBJ old = SelectObject(dc, FFont.Handle());
  SetBkMode(dc, TRANSPARENT);
  TRect text = r;
  if (FDown) text.Offset(1, 1);
  if (FEnabled) {
    SetTextColor(dc, ColorToRGBValue(clBtnText));
    DrawText(dc, FText, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  } else {
    // The highlight copy goes down first, one pixel right and down; in the other order it would
    // cover parts of the shadow text.
    TRect shifted = text;
    shifted.Offset(1, 1);
    SetTextColor(dc, ColorToRGBValue(clBtnHighlight));
    DrawText(dc, FText, shifted, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SetTextColor(dc, ColorToRGBValue(clBtnShadow));
    DrawText(dc, FText, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  SelectObject(dc, old);
  if (Focused()) {
    // Black on white replaces the caption's colour, so that the focus rectangle does not depend on
    // whether the button is enabled.
    SetTextColor(dc, 0);
    SetBkColor(dc, 0xFFFFFF);
    DrawFocusRect(dc, Rect(r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 3));
  }
}
bool TButton::IsActiveButton() {
  if (Focused()) return true;
  // With the focus in an edit box the cast gives null and the default button is active; with the
  // focus on another button it yields to that one.
  return FDefault && !dynamic_cast<TButton*>(FindControl(GetFocus()));
}
void TButton::KeyUp(WORD& key, TShiftState shift) {
  TWinControl::KeyUp(key, shift);
  // The inherited call ran first and takes key by reference, so a handler that zeroes it
  // suppresses the click. Zeroing it here marks the key as used.
  if (key == VK_SPACE && Focused()) {
    key = 0;
    Click();
  }
}
void TButton::Dispatch(TMessage& m) {
  switch (m.Msg) {
    // PaintWindow draws the whole face, so erasing first would only add flicker.
    case WM_ERASEBKGND: m.Result = 1; return;
    case WM_GETDLGCODE:
      m.Result = DLGC_BUTTON | (IsActiveButton() ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
      return;
    case CM_DIALOGKEY:
      // Any shift state lets the key pass on, so Ctrl+Enter does not click. Result 1 reports the
      // key as taken.
      if (((m.WParam == VK_RETURN && IsActiveButton()) || (m.WParam == VK_ESCAPE && Cancel)) &&
          KeyDataToShiftState(m.LParam) == TShiftState{} && CanFocus()) {
        Click();
        m.Result = 1;
        return;
      }
      break;
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<WORD>(m.WParam), FText) && CanFocus()) {
        Click();
        m.Result = 1;
        return;
      }
      break;
    case CM_ENTER:
    case CM_EXIT:
      Invalidate();  // the default frame follows the focused button
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: Invalidate(); break;
    default: break;
  }
  TWinControl::Dispatch(m);
}

// ---- TPanel ----

void Frame3D(TCanvas& canvas, TRect& r, TColor topColor, TColor bottomColor, int width) {
  // Each pass draws a ring one pixel wide and shrinks r, so the caller gets the interior back:
  // width 2 turns (0, 0, 185, 41) into (2, 2, 183, 39). The top and left strokes stop one pixel
  // short, which gives the top right and bottom left corners to bottomColor.
  for (int i = 0; i < width; ++i) {
    canvas.Brush().SetStyle(TBrushStyle::bsSolid);
    canvas.Brush().SetColor(topColor);
    canvas.FillRect(Rect(r.Left, r.Top, r.Right - 1, r.Top + 1));
    canvas.FillRect(Rect(r.Left, r.Top, r.Left + 1, r.Bottom - 1));
    canvas.Brush().SetColor(bottomColor);
    canvas.FillRect(Rect(r.Right - 1, r.Top, r.Right, r.Bottom));
    canvas.FillRect(Rect(r.Left, r.Bottom - 1, r.Right, r.Bottom));
    r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  }
}

TPanel::TPanel(TComponent* owner) : TCustomControl(owner) {
  ControlStyle = csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csOpaque | csDoubleClicks | csReplicatable;
  FWidth = 185;
  FHeight = 41;
  FColor = clBtnFace;
}
void TPanel::SetBevelOuter(TPanelBevel b) {
  if (b == FBevelOuter) return;
  FBevelOuter = b;
  // Bevels change the room AdjustClientRect leaves, so the children are laid out again.
  Realign();
  Invalidate();
}
void TPanel::SetBevelInner(TPanelBevel b) {
  if (b == FBevelInner) return;
  FBevelInner = b;
  Realign();
  Invalidate();
}
void TPanel::SetBevelWidth(int w) {
  // Widths below 1 are ignored without an error.
  if (w == FBevelWidth || w < 1) return;
  FBevelWidth = w;
  Realign();
  Invalidate();
}
void TPanel::SetBorderStyle(TBorderStyle s) {
  if (s == FBorderStyle) return;
  FBorderStyle = s;
  // The border is an extended window style set in CreateParams, so the window has to be made anew.
  RecreateWnd();
}
void TPanel::SetAlignment(TAlignment a) {
  if (a == FAlignment) return;
  FAlignment = a;
  Invalidate();
}
void TPanel::CreateParams(TCreateParams& p) {
  TCustomControl::CreateParams(p);
  if (FBorderStyle == TBorderStyle::bsSingle) p.ExStyle |= WS_EX_CLIENTEDGE;
}
// Each bevel other than bvNone, bvSpace included, takes FBevelWidth from every side. With both
// present at width 1, a 185 by 41 area shrinks to 181 by 37.
void TPanel::AdjustClientRect(TRect& r) {
  TCustomControl::AdjustClientRect(r);
  int n = 0;
  if (FBevelOuter != TPanelBevel::bvNone) n += FBevelWidth;
  if (FBevelInner != TPanelBevel::bvNone) n += FBevelWidth;
  r = Rect(r.Left + n, r.Top + n, r.Right - n, r.Bottom - n);
}
void TPanel::Paint() {
  TCanvas& c = Canvas();
  TRect r = ClientRect();
  // Captures r by reference: outer bevel, border and inner bevel each start where the last one
  // ended, and the fill and caption use what remains.
  auto bevel = [&](TPanelBevel b) {
    if (b == TPanelBevel::bvNone) return;
    const TColor top = b == TPanelBevel::bvLowered ? clBtnShadow : clBtnHighlight;
    const TColor bottom = b == TPanelBevel::bvLowered ? clBtnHighlight : clBtnShadow;
    // Takes up its width but is painted in the panel's own colour, so it shows as a gap.
    if (b == TPanelBevel::bvSpace) {
      Frame3D(c, r, FColor, FColor, FBevelWidth);
      return;
    }
    Frame3D(c, r, top, bottom, FBevelWidth);
  };
  bevel(FBevelOuter);
  if (FBorderWidth > 0) Frame3D(c, r, FColor, FColor, FBorderWidth);
  bevel(FBevelInner);
  c.Brush().SetStyle(TBrushStyle::bsSolid);
  c.Brush().SetColor(FColor);
  c.FillRect(r);
  if (ShowCaption && !FText.empty()) {
    c.Brush().SetStyle(TBrushStyle::bsClear);
    c.SetFont(FFont);
    UINT f = DT_VCENTER | DT_SINGLELINE | DT_EXPANDTABS;
    // Left alignment needs no flag, since DT_LEFT is zero.
    if (FAlignment == TAlignment::taCenter) f |= DT_CENTER;
    else if (FAlignment == TAlignment::taRightJustify) f |= DT_RIGHT;
    DrawText(c.Handle(), FText, r, f);
  }
}

// ---- TImage, TPaintBox ----

static void DesignFrame(TCanvas& c, const TRect& r) {
  c.Pen().SetStyle(TPenStyle::psDash);
  c.Pen().SetColor(clBtnText);
  // The clear brush leaves the interior unfilled, so only the dashed outline is drawn.
  c.Brush().SetStyle(TBrushStyle::bsClear);
  c.Rectangle(r);
}

TImage::TImage(TComponent* owner) : TGraphicControl(owner) {
  ControlStyle |= csReplicatable;
  FWidth = 105;
  FHeight = 105;
  FPicture.OnChange = [this](::TObject*) { Invalidate(); };
}
// Without Stretch, Proportional only shrinks a picture that exceeds the control; with Stretch it
// also enlarges. A 200 by 100 picture in a 105 by 105 control: 105 * 100 is not above 105 * 200,
// so the width limits, w is 105 and h is 100 * 105 / 200 = 52. Center then moves it down by (105 -
// 52) / 2 = 26.
TRect TImage::DestRect() {
  const int pw = FPicture.Width(), ph = FPicture.Height();
  int w = pw, h = ph;
  if (Stretch || (Proportional && (pw > FWidth || ph > FHeight))) {
    if (Proportional && pw > 0 && ph > 0) {
      // Compares the two aspect ratios by cross-multiplying, in 64 bits so that large sizes do not
      // overflow.
      if (int64_t{FWidth} * ph > int64_t{FHeight} * pw) {
        h = FHeight;
        w = static_cast<int>(int64_t{pw} * FHeight / ph);
      } else {
        w = FWidth;
        h = static_cast<int>(int64_t{ph} * FWidth / pw);
      }
    } else {
      w = FWidth;
      h = FHeight;
    }
  }
  TRect r = Bounds(0, 0, w, h);
  // The offset is negative for an unscaled picture larger than the control, which cuts it on both
  // sides.
  if (Center) r.Offset((FWidth - w) / 2, (FHeight - h) / 2);
  return r;
}
void TImage::Paint() {
  if (IsDesigning()) DesignFrame(Canvas(), ClientRect());
  if (TGraphic* g = FPicture.Graphic(); g && !g->Empty()) {
    const bool keep = g->Transparent();
    // Written only when it differs: a change reported by the picture reaches Invalidate through
    // OnChange and would ask for another paint.
    if (Transparent != keep) g->SetTransparent(Transparent);
    Canvas().StretchDraw(DestRect(), g);
  }
}

TPaintBox::TPaintBox(TComponent* owner) : TGraphicControl(owner) {
  ControlStyle |= csReplicatable;
  FWidth = 105;
  FHeight = 105;
}
void TPaintBox::Paint() {
  if (IsDesigning()) DesignFrame(Canvas(), ClientRect());
  if (OnPaint) OnPaint(this);
}

// ---- TTimer ----

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
  // The timer needs a window to receive WM_TIMER. The callback captures this, so the destructor
  // has to remove the window before the object goes.
  FWindow = AllocateHWnd([this](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == WM_TIMER) {
      try {
        // KillTimer does not take back a WM_TIMER already queued, so FEnabled is tested again
        // here. The catch keeps a handler's std::exception from leaving the window procedure.
        if (FEnabled && OnTimer) OnTimer(this);
      } catch (const std::exception&) {
        Application->HandleException(this);
      }
      return 0;
    }
    return DefWindowProc(h, msg, w, l);
  });
}
TTimer::~TTimer() {
  FEnabled = false;
  KillTimer(FWindow, 1);
  DeallocateHWnd(FWindow);
}
void TTimer::UpdateTimer() {
  // Stopping first makes every call start a full new period. No timer runs at interval 0, without
  // a handler or while designing.
  KillTimer(FWindow, 1);
  if (FEnabled && FInterval > 0 && OnTimer && !(FComponentState & csDesigning)) SetTimer(FWindow, 1, FInterval);
}
void TTimer::SetEnabled(bool e) {
  if (e == FEnabled) return;
  FEnabled = e;
  UpdateTimer();
}
void TTimer::SetInterval(UINT ms) {
  // Setting the same interval again does not restart the running period.
  if (ms == FInterval) return;
  FInterval = ms;
  UpdateTimer();
}
void TTimer::SetOnTimer(TNotifyEvent e) {
  OnTimer = std::move(e);
  // An enabled timer without a handler is not running, so assigning one can start it and clearing
  // it stops it.
  UpdateTimer();
}

}  // namespace gui
