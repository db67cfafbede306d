/*
 * Puts buttons inside the right edge of the own-drawn edit: an up-down that steps an integer, or a
 * push button with a glyph. In both, GetEditRect gives up room for the button, and
 * UpdateButtonVisibility shows or hides it and then calls ApplyAreaWidth so that the model
 * measures the text area again. Text assigned to the spin edit passes through ValidateValue, which
 * may assign a clamped number in its turn. The push button doesn't draw itself: its Paint calls
 * the parent edit's DrawButton, which gets the picture from the virtual GetButtonGlyph.
 */
#include "xp/edits/XPSpinEdits.h"

#include <charconv>
#include <string>

#include "platform/gui/Clipbrd.h"
#include "xp/XPGraphics.h"
#include "xp/XPLookAndFeel.h"
#include "xp/XPUtils.h"
#include "xp/edits/XPEditResources.h"

using namespace gui;

namespace {

constexpr int kButtonWidth = 19;

// GetKeyState sets the top bit while a key is down, which makes the result negative.
bool CtrlHeld() { return gui::GetKeyState(VK_CONTROL) < 0; }

// FBorderSize vertical lines directly left of `rect`, inside the frame.
void DrawSeparatorLines(TCanvas& canvas, const TRect& rect, int borderSize, int frameSize, int clientHeight, TColor color) {
  canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  canvas.Brush().SetColor(color);
  // For a button starting at x = 100 with border 2, frame 1 and client height 21, this fills x 98
  // to 100 and y 1 to 20.
  canvas.FillRect(TRect{rect.Left - borderSize, frameSize, rect.Left, clientHeight - frameSize});
}

bool MouseInside(TControl* control) {
  TPoint p;
  GetCursorPos(p);
  return control->ClientRect().Contains(control->ScreenToClient(p));
}

}  // namespace

// ---- TBaseXPSpinEdit ----

TBaseXPSpinEdit::TBaseXPSpinEdit(TComponent* owner) : TCustomXPEdit(owner) {
  // Without this flag the control's name isn't copied into its text, which has to stay a number.
  ControlStyle &= ~csSetCaption;
  FUpDown = new TXPUpDown(this);
  FUpDown->SetKind(udkVertical);
  FUpDown->SetWidth(kButtonWidth);
  FUpDown->SetAlign(TAlign::alRight);
  FUpDown->SetParent(this);
  FUpDown->SetVisible(true);
  SetText("0");
  // Set after the first SetText: in this constructor a virtual call can't yet reach the derived
  // class that knows the bounds, so that text must not be validated.
  FConstructed = true;
}

TRect TBaseXPSpinEdit::GetEditRect() {
  TRect r = TCustomXPEdit::GetEditRect();
  // A right edge of 118 less the button's 19 leaves 99. The max keeps the rectangle from turning
  // negative in a very narrow edit.
  if (FUpDown && FUpDown->Visible()) r.Right = std::max(r.Left, r.Right - FUpDown->Width());
  return r;
}

TRect TBaseXPSpinEdit::GetButtonRect() { return FUpDown ? FUpDown->BoundsRect() : TRect{}; }

int TBaseXPSpinEdit::GetAutoWidth() {
  return TCustomXPEdit::GetAutoWidth() + (FUpDown && FUpDown->Visible() ? FUpDown->Width() : 0);
}

void TBaseXPSpinEdit::AdjustClientRect(TRect& rect) {
  TCustomXPEdit::AdjustClientRect(rect);
  // Aligned children are laid out in this rectangle, so the up-down stays inside the frame ring
  // instead of covering it.
  rect.Left += FFrameSize;
  rect.Top += FFrameSize;
  rect.Right -= FFrameSize;
  rect.Bottom -= FFrameSize;
}

bool TBaseXPSpinEdit::IsValidChar(char16_t c) {
  bool valid = c == u'+' || c == u'-' || (c >= u'0' && c <= u'9') || c == u'.' || (c < 32 && c != u'\r');
  // With the editor disabled, printable characters and backspace (8) are refused, while other
  // control codes such as Ctrl+C (3) still pass.
  if (!FEditorEnabled && valid && (c >= 32 || c == 8)) valid = false;
  return valid;
}

void TBaseXPSpinEdit::UpdateButtonVisibility() {
  if (!FUpDown) return;
  // The up-down is a control of its own, so the mouse over it is checked separately from the
  // edit's hot state. Otherwise the button could vanish just as the mouse reaches it.
  const bool visible = !Transparent() || IsDesigning() || Focused() || FHot || MouseInside(FUpDown);
  // Paint calls this method too, so returning when nothing changes keeps painting from causing the
  // next repaint endlessly.
  if (visible == FUpDown->Visible()) return;
  FUpDown->SetVisible(visible);
  ApplyAreaWidth();
}

void TBaseXPSpinEdit::Paint() {
  if (Transparent()) {
    UpdateButtonVisibility();
  } else if (FUpDown && FUpDown->Visible()) {
    DrawSeparatorLines(Canvas(), FUpDown->BoundsRect(), FBorderSize, FFrameSize, ClientHeight(),
                       Enabled() ? XPWindowColor : XPLightColor);
  }
  TCustomXPEdit::Paint();
}

void TBaseXPSpinEdit::KeyDown(WORD& key, TShiftState shift) {
  // The key isn't cleared, so after the step the base handles it as well.
  if (key == VK_UP) FUpDown->UpStep();
  else if (key == VK_DOWN) FUpDown->DownStep();
  TCustomXPEdit::KeyDown(key, shift);
}

void TBaseXPSpinEdit::KeyPress(char16_t& key) {
  if (!IsValidChar(key)) {
    // A refused character is cleared and never gets to the base's KeyPress or to the model.
    key = 0;
    return;
  }
  TCustomXPEdit::KeyPress(key);
}

void TBaseXPSpinEdit::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case CM_TEXTCHANGED:
      // Validating before the base raises OnChange means a number out of range is already clamped
      // when the handler reads it.
      if (FConstructed) ValidateValue();  // not before the bounds' class exists
      TCustomXPEdit::Dispatch(m);
      return;
    case CM_ENABLEDCHANGED:
      TCustomXPEdit::Dispatch(m);
      if (FUpDown) FUpDown->SetEnabled(Enabled());
      return;
    case CM_EXIT:
      TCustomXPEdit::Dispatch(m);
      ValidateValue();
      return;
    case WM_MOUSEWHEEL: {
      const int delta = GET_WHEEL_DELTA_WPARAM(m.WParam);
      // Only the sign of the delta counts, so one wheel message is one step however large it is.
      // The message isn't passed on to the base.
      if (delta > 0) FUpDown->UpStep();
      else if (delta < 0) FUpDown->DownStep();
      m.Result = 1;
      return;
    }
    default: TCustomXPEdit::Dispatch(m); return;
  }
}

// ---- TCustomXPSpinEdit ----

int TCustomXPSpinEdit::CheckValue(int v) const {
  // Both bounds at 0 mean no limit at all, so a range of exactly 0 to 0 can't be expressed.
  if (FMinValue == 0 && FMaxValue == 0) return v;
  if (v < FMinValue) return FMinValue;
  if (v > FMaxValue) return FMaxValue;
  return v;
}

int TCustomXPSpinEdit::Value() {
  std::string text = Text();
  const auto first = text.find_first_not_of(" \t");
  // An empty or blank text counts as the minimum.
  if (first == std::string::npos) return FMinValue;
  text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  std::string_view s = text;
  // std::from_chars accepts a minus but no plus, so a leading plus is removed: " +12 " is trimmed
  // to "+12" and read as 12.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be a number that fits an int. "12a" stops early and "99999999999" is out
  // of range, so both give the minimum.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return FMinValue;
  return v;
}

void TCustomXPSpinEdit::SetValue(int v) {
  if (v == Value()) return;
  SetText(std::to_string(CheckValue(v)));
}

// Assigning a clamped number sends CM_TEXTCHANGED and comes back here, where value and clamped
// value now agree, and SetValue returns. With bounds 0 and 100, "500" becomes "100" in one such
// round.
void TCustomXPSpinEdit::ValidateValue() { SetValue(CheckValue(Value())); }

void TCustomXPSpinEdit::StepUp() {
  // Added in 64 bits, so a step up from 2147483647 is held at that limit instead of overflowing.
  // SetValue then applies the edit's own bounds. StepDown does the same at the lower end.
  const long long next = static_cast<long long>(Value()) + Increment;
  SetValue(static_cast<int>(std::clamp<long long>(next, INT32_MIN, INT32_MAX)));
}

void TCustomXPSpinEdit::StepDown() {
  const long long next = static_cast<long long>(Value()) - Increment;
  SetValue(static_cast<int>(std::clamp<long long>(next, INT32_MIN, INT32_MAX)));
}

// ---- TXPEditButton ----

TXPEditButton::TXPEditButton(TComponent* owner) : TSpeedButton(owner) { FWidth = kButtonWidth; }

// Disabled wins over pressed and pressed over hot. DrawButton uses the result minus one as the row
// in its images, so the numbers must keep the order normal 1, hot 2, pressed 3, disabled 4.
int TXPEditButton::ButtonState() const {
  if (!Enabled()) return 4;
  if (FState == TButtonState::bsDown) return 3;
  return FHot ? 2 : 1;
}

void TXPEditButton::Paint() {
  // In a parent of another class the button draws nothing.
  if (auto* edit = dynamic_cast<TXPCustomButtonEdit*>(FParent)) edit->DrawButton(this);
}

void TXPEditButton::MouseEnter(TMessage& m) {
  FHot = true;
  TSpeedButton::MouseEnter(m);
  Invalidate();
  // The parent repaints as well, because a transparent edit decides while painting whether the
  // button shows, and that check reads the button's hot state.
  if (FParent) FParent->Invalidate();
}

void TXPEditButton::MouseLeave(TMessage& m) {
  FHot = false;
  TSpeedButton::MouseLeave(m);
  Invalidate();
  if (FParent) FParent->Invalidate();
}

void TXPEditButton::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case CM_ENABLEDCHANGED:
      TSpeedButton::Dispatch(m);
      // Resetting the state keeps a button disabled in mid-press from showing as pressed once it
      // is enabled again.
      FState = Enabled() ? TButtonState::bsUp : TButtonState::bsDisabled;
      Invalidate();
      return;
    case WM_LBUTTONDOWN:
      TSpeedButton::Dispatch(m);
      // The focus goes to the edit, so a click on its button makes it the active field.
      if (FParent && FParent->CanFocus()) FParent->SetFocus();
      Invalidate();
      return;
    default: TSpeedButton::Dispatch(m); return;
  }
}

// ---- TXPCustomButtonEdit ----

TXPCustomButtonEdit::TXPCustomButtonEdit(TComponent* owner)
    : TCustomXPEdit(owner), FButtonImage(std::make_unique<TAlphaBitmap>()), FDropDownGlyph(std::make_unique<TAlphaBitmap>()) {
  FWidth = 145;
  FButton = new TXPEditButton(this);
  FButton->SetAlign(TAlign::alRight);
  FButton->SetParent(this);
  FButton->SetVisible(true);
  FButton->OnClick = [this](::TObject*) { ButtonClicked(); };
  auto repaint = [this](::TObject*) {
    if (LookAndFeel() == xlfCustom) Invalidate();
  };
  FButtonImage->OnChange = repaint;
  FDropDownGlyph->OnChange = repaint;
}

TXPCustomButtonEdit::~TXPCustomButtonEdit() {
  // The handlers use this object, so they are detached before its members and base are destroyed.
  FButtonImage->OnChange = nullptr;
  FDropDownGlyph->OnChange = nullptr;
}

void TXPCustomButtonEdit::ButtonClicked() {
  // An assigned handler replaces the built-in action; the two never both run.
  if (OnButtonClick) OnButtonClick(this);
  else DoButtonClick();
}

void TXPCustomButtonEdit::ClickButton() {
  // Tests the ShowButton setting, not whether the button is visible now, so Ctrl+Enter also works
  // while a transparent edit hides it.
  if (FShowButton) FButton->Click();
}

void TXPCustomButtonEdit::SetShowButton(bool v) {
  if (v == FShowButton) return;
  FShowButton = v;
  UpdateButtonVisibility();
  Invalidate();
}

TRect TXPCustomButtonEdit::GetEditRect() {
  TRect r = TCustomXPEdit::GetEditRect();
  // A button 19 wide with border 2 takes 19 + 1 - 2 = 18 pixels, with border 1 the full 19. The
  // room stays reserved while a transparent edit hides the button.
  if (FShowButton && FButton) r.Right = std::max(r.Left, r.Right - (FButton->Width() + 1 - FBorderSize));
  return r;
}

TRect TXPCustomButtonEdit::GetButtonRect() { return FShowButton && FButton ? FButton->BoundsRect() : TRect{}; }

int TXPCustomButtonEdit::GetAutoWidth() {
  return TCustomXPEdit::GetAutoWidth() + (FButton && FButton->Visible() ? FButton->Width() : 0);
}

void TXPCustomButtonEdit::AdjustButtonArea(TRect& rect) {
  rect.Left += FFrameSize;
  rect.Top += FFrameSize;
  rect.Right -= FFrameSize;
  rect.Bottom -= FFrameSize;
}

void TXPCustomButtonEdit::AdjustClientRect(TRect& rect) {
  TCustomXPEdit::AdjustClientRect(rect);
  AdjustButtonArea(rect);
}

bool TXPCustomButtonEdit::IsButtonVisible(TXPEditButton* button, bool shown) {
  const bool visible = shown && (!Transparent() || IsDesigning() || Focused() || FHot || button->Hot());
  // The designer shows even invisible controls unless this flag is set, so it has to follow the
  // visibility decided here.
  if (visible) button->ControlStyle &= ~csNoDesignVisible;
  else button->ControlStyle |= csNoDesignVisible;
  return visible;
}

void TXPCustomButtonEdit::UpdateButtonVisibility() {
  if (!FButton) return;
  const bool visible = IsButtonVisible(FButton, FShowButton);
  if (visible == FButton->Visible()) return;
  FButton->SetVisible(visible);
  ApplyAreaWidth();
}

void TXPCustomButtonEdit::KeyDown(WORD& key, TShiftState shift) {
  TCustomXPEdit::KeyDown(key, shift);
  // Only Ctrl alone with Enter counts, with no other shift state. The key is then cleared so
  // nothing later acts on it.
  if (key == VK_RETURN && shift == TShiftState{ssCtrl}) {
    ClickButton();
    key = 0;
  }
}

void TXPCustomButtonEdit::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case CM_WANTSPECIALKEY:
      // Claiming Enter here keeps the form from using it for its default button. Without
      // WantsReturn or Ctrl the base decides.
      if (m.WParam == VK_RETURN && (WantsReturn || CtrlHeld())) {
        m.Result = 1;
        return;
      }
      break;
    case CM_ENABLEDCHANGED:
      TCustomXPEdit::Dispatch(m);
      if (FButton) FButton->SetEnabled(Enabled());
      return;
    default: break;
  }
  TCustomXPEdit::Dispatch(m);
}

void TXPCustomButtonEdit::Paint() {
  if (Transparent()) {
    UpdateButtonVisibility();
  } else {
    const TRect button = GetButtonRect();
    if (!button.IsEmpty()) {
      DrawSeparatorLines(Canvas(), button, FBorderSize, FFrameSize, ClientHeight(),
                         UsesOwnColors() ? Color() : (Enabled() ? XPWindowColor : XPLightColor));
      // The area under the button is filled with the edit's background, so gaps around the
      // button's face match the text area.
      Canvas().Brush().SetColor(BackgroundColor());
      Canvas().FillRect(button);
    }
  }
  TCustomXPEdit::Paint();
}

void TXPCustomButtonEdit::DrawButton(TXPEditButton* button) {
  TCanvas& canvas = button->Canvas();
  HDC dc = canvas.Handle();
  TRect r = button->ClientRect();
  const int state = button->ButtonState();
  if (LookAndFeel() == xlfNative) {
    if (GetLookAndFeelMode() == TLookAndFeelMode::lmClassic) {
      // DFCS_ADJUSTRECT shrinks the rectangle to the inside of the button's edge, and the glyph is
      // later centred in what remains.
      UINT flags = DFCS_BUTTONPUSH | DFCS_ADJUSTRECT;
      if (state == 4) flags |= DFCS_INACTIVE;
      if (state == 2) flags |= DFCS_HOT;
      if (state == 3) flags |= DFCS_PUSHED;
      DrawFrameControl(dc, r, DFC_BUTTON, flags);
    } else if (TBitmap* faces = TXPEditResourceManager::ComboButton(); faces && !faces->Empty()) {
      // The faces are stacked in rows 16 pixels high, so a pressed button (state 3) uses rows 32
      // to 48.
      DrawNinePatchBitmap(r, TRect{3, 3, 12, 13}, TRect{0, (state - 1) * 16, 15, state * 16}, false, faces, dc);
    }
  } else {
    r.Top += FFrameSize;
    r.Right -= FFrameSize;
    r.Bottom -= FFrameSize;
    if (!FButtonImage->Empty()) {
      PaintParentBackground(button, dc);
      // The custom image holds the four states one below the other: at a height of 80 each is 20
      // high, and the hot one spans 20 to 40.
      const int quarter = FButtonImage->Height() / 4;
      const TRect cell{0, (state - 1) * quarter, FButtonImage->Width(), state * quarter};
      if (StretchButtonImage) {
        DrawNinePatchBitmap(r, TRect{3, 3, cell.Width() - 3, quarter - 3}, cell, true, FButtonImage->Handle(), dc);
      } else {
        DrawCenteredBitmap(r, cell, dc, true, FButtonImage->Handle());
      }
    } else if (BackImage().Empty()) {
      TColor brush = Color(), pen = FrameColor();
      // Hot and pressed share one colour. A disabled button ignores the control's colours, and
      // clDefault is replaced by a system colour just before drawing.
      if (state == 2 || state == 3) brush = HotColor();
      else if (state == 4) {
        brush = XPLightColor;
        pen = XPShadowColor;
      }
      canvas.Pen().SetColor(pen == clDefault ? clWindowFrame : pen);
      canvas.Brush().SetStyle(TBrushStyle::bsSolid);
      canvas.Brush().SetColor(brush == clDefault ? clBtnFace : brush);
      canvas.Rectangle(r);
    } else {
      PaintParentBackground(button, dc);
    }
  }
  DrawButtonGlyph(button, r);
}

void TXPCustomButtonEdit::DrawButtonGlyph(TXPEditButton* button, const TRect& rect) {
  TGraphic* glyph = LookAndFeel() == xlfCustom ? nullptr : GetButtonGlyph(button);
  if (!glyph || glyph->Empty()) return;
  // A glyph holds two frames side by side, the second for the disabled state: in one 24 wide, each
  // is 12 and the disabled one starts at 12.
  const int w = glyph->Width() / 2, h = glyph->Height();
  int x = rect.Left + (rect.Width() - w) / 2, y = rect.Top + (rect.Height() - h) / 2;
  if (button->ButtonState() == 3 && GetLookAndFeelMode() == TLookAndFeelMode::lmClassic) {
    ++x;
    ++y;
  }
  const int frame = button->ButtonState() == 4 ? 1 : 0;
  TCanvas& canvas = button->Canvas();
  if (auto* bitmap = dynamic_cast<TBitmap*>(glyph)) {
    HDC src = bitmap->Canvas().Handle();
    // The bottom left pixel of the bitmap gives the colour that is left out, so glyphs need their
    // background there.
    TransparentBlit(canvas.Handle(), x, y, src, frame * w, 0, w, h, GetPixel(src, 0, h - 1));
  } else {
    HRGN saved = nullptr;
    BeginClipRect(canvas.Handle(), Bounds(x, y, w, h), saved, false);
    // Other graphics are drawn whole, shifted left by the frame's offset, and the clip lets only
    // the wanted frame show. The previous clip region is restored afterwards.
    canvas.Draw(x - frame * w, y, glyph);
    EndClipRect(canvas.Handle(), saved);
  }
}

TGraphic* TXPButtonEdit::GetButtonGlyph(TXPEditButton*) { return TXPEditResourceManager::EllipsisGlyph(); }
