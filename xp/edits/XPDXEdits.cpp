// The in-place editors: the edit model hosted on the tree list's in-place editor base, its keys,
// characters, mouse, caret and painting, the cell painter, and the button form.
#include "xp/edits/XPDXEdits.h"

#include <cstring>

#include "base/RT_Text.h"
#include "platform/gui/Clipbrd.h"
#include "platform/gui/TextInput.h"
#include "xp/XPGraphics.h"
#include "xp/XPLookAndFeel.h"
#include "xp/XPUtils.h"
#include "xp/edits/XPEditResources.h"
#include "xp/edits/XPEditShared.h"

using namespace gui;

namespace {

// The high bit of the key state is set while the key is down, so a held key reads as a negative
// number.
bool KeyHeld(int vk) { return gui::GetKeyState(vk) < 0; }

// Width given to a new button. In the 145 pixel wide button edit it puts the button's left edge at
// 145 - 19 = 126.
constexpr int kDXButtonWidth = 19;

}  // namespace

// ---- TCustomXPDXEdit ----

TCustomXPDXEdit::TCustomXPDXEdit(TComponent* owner) : TdxInplaceEdit(owner), TXPEditCore(static_cast<TWinControl&>(*this)) {
  // The canvas is bound before anything else needs it.
  FEditCanvas = std::make_unique<TControlCanvas>(this);
  // csOpaque would promise that the control covers its whole client area; a transparent edit shows
  // its parent's background, so the flag is taken out.
  ControlStyle = (ControlStyle | csClickEvents | csDoubleClicks) & ~csOpaque;
  FWidth = 121;
  FHeight = 21;
  FColor = clWindow;
  FFrameSize = 0;
  // Frame and border add up to the inset on each side, here 0 + 1 = 1 pixel. Text area, caret,
  // automatic width and height are computed from this sum and must keep using it alike.
  FBorderSize = 1;
}

TCustomXPDXEdit::~TCustomXPDXEdit() { DestroyEditCaret(); }

void TCustomXPDXEdit::Clear() {
  FModel.Clear();
  Invalidate();
}

void TCustomXPDXEdit::SetEditingText(std::string_view text) {
  // While the flag is up, EditTextSet refreshes FText and stops there, so loading a cell value
  // does not reach Change and does not mark the editor as modified.
  FInTextChanging = true;
  FModel.AssignText(Utf8ToUtf32(std::string(text)));
  FInTextChanging = false;
  // EditTextSet leaves before its own reset while the flag is up, so the reset is made here.
  FModel.ResetAfterExternalText();
  FText = FModel.Text();
  Invalidate();
}

// The flag of SetEditingText stays down here, so a notification from the model runs EditTextSet to
// its end, including Change.
void TCustomXPDXEdit::SetText(std::string_view text) {
  FModel.SetText(text);
  FText = FModel.Text();
}

void TCustomXPDXEdit::Prepare(const TdxInplaceEditParams& params) {
  FModel.SetReadOnly(params.ReadOnly);
  FModel.SetMaxLength(params.MaxLength);
  FModel.SetOEMConvert(params.OEMConvert);
  // Values outside the range are pinned before the cast: -1 becomes 0 and 7 becomes 2.
  FModel.SetCharCase(static_cast<TEditCharCase>(std::clamp(params.CharCase, 0, 2)));
  TdxInplaceEdit::Prepare(params);
  if (AutoSelect) FModel.SelectAll();
}

// ---- Model host ----

void TCustomXPDXEdit::EditInvalidate() {
  // FText is the base's copy of the text and must follow the model whenever the model asks for a
  // repaint.
  FText = FModel.Text();
  if (HandleAllocated()) InvalidateRect(FHandle, nullptr, false);
}
void TCustomXPDXEdit::EditCaretMoved() { PlaceCaret(); }
void TCustomXPDXEdit::EditChange() { Change(); }
void TCustomXPDXEdit::EditTextSet() {
  FText = FModel.Text();
  if (FInTextChanging) return;
  FExternalTextChanging = true;
  FModel.ResetAfterExternalText();
  Change();
  FExternalTextChanging = false;
}

void TCustomXPDXEdit::Change() {
  if ((ComponentState() & csLoading) || FSuppressChange > 0) return;
  // Set before the event, so a handler already finds the editor modified.
  Modified = true;
  if (OnChange) OnChange(this);
}

// ---- Properties ----

void TCustomXPDXEdit::SetUseColor(bool v) {
  if (v == FUseColor) return;
  FUseColor = v;
  Invalidate();
}

void TCustomXPDXEdit::SetAutoSize(bool v) {
  if (v == FAutoSize) return;
  FAutoSize = v;
  if (v) AdjustHeight();
}

void TCustomXPDXEdit::SetBorderStyle(TBorderStyle v) {
  if (v == FBorderStyle) return;
  FBorderStyle = v;
  // The border is turned into window styles in CreateParams, so a change needs a new window.
  RecreateWnd();
}

void TCustomXPDXEdit::SetTransparent(bool v) {
  if (v == FTransparent) return;
  FTransparent = v;
  RecreateWnd();
}

// The first match wins: disabled, read-only, focused, hot. A read-only edit that has the focus
// therefore answers teEditTextReadOnly.
TThemedEditState TCustomXPDXEdit::GetThemeState() {
  if (!Enabled()) return teEditTextDisabled;
  if (ReadOnly()) return teEditTextReadOnly;
  if (Focused()) return teEditTextFocused;
  if (FHot) return teEditTextHot;
  return teEditTextNormal;
}

void TCustomXPDXEdit::Invalidate() { TdxInplaceEdit::Invalidate(); }

int TCustomXPDXEdit::GetAutoWidth() {
  // Without a window there is no canvas to measure on (see MeasureCanvas), so the present width is
  // the answer.
  if (!HandleAllocated()) return FWidth;
  int w = FModel.TextWidth(0, FModel.Length()) + 2 * (FFrameSize + FBorderSize);
  if (FModel.Length() > 0) w += Overhang() + 2 * FFrameSize;
  return w;
}

TPopupMenu* TCustomXPDXEdit::GetPopupMenu() {
  return XPEditStandardMenu(this, FModel, Clipboard().HasFormat(CF_UNICODETEXT));
}

// ---- Geometry and caret ----

TRect TCustomXPDXEdit::GetEditRect() {
  TRect r = ClientRect();
  const int inset = FFrameSize + FBorderSize;
  // The far edges are held at or beyond the near ones. A client width of 1 with an inset of 1
  // gives left 1 and right max(1, 0) = 1, an empty area and not a negative one.
  r = Rect(r.Left + inset, r.Top + inset, std::max(r.Left + inset, r.Right - inset),
           std::max(r.Top + inset, r.Bottom - inset));
  return r;
}

void TCustomXPDXEdit::ApplyAreaWidth() {
  // GetEditRect is virtual, so a button edit passes on the narrower width beside its button. Call
  // this again after a change that affects that rectangle.
  if (HandleAllocated()) FModel.SetAreaWidth(GetEditRect().Width());
}

void TCustomXPDXEdit::PlaceCaret() {
  if (!HandleAllocated() || !FCaretCreated) return;
  // The x position is the inset plus the width of the text between the first visible character and
  // the caret: inset 1 and 30 pixels of text give 31.
  SetCaretPos(FFrameSize + FBorderSize + FModel.TextWidth(FModel.FirstChar(), FModel.CaretPos()), FFrameSize + FBorderSize);
}

void TCustomXPDXEdit::CreateEditCaret() {
  if (!HandleAllocated()) return;
  CreateCaret(FHandle, nullptr, 1, std::max(1, GetEditRect().Height()));
  // Must be set before PlaceCaret, which does nothing while the flag is down.
  FCaretCreated = true;
  PlaceCaret();
  ShowCaret(FHandle);
}

void TCustomXPDXEdit::DestroyEditCaret() {
  // A thread has one caret for its windows, so an edit that did not create one must not go on to
  // destroy it.
  if (!FCaretCreated) return;
  if (HandleAllocated()) HideCaret(FHandle);
  DestroyCaret();
  FCaretCreated = false;
}

void TCustomXPDXEdit::AdjustHeight() {
  if (!HandleAllocated()) return;
  FFontHeight = GetTextHeight();
  int needed = FFontHeight + 2 * (FBorderSize + FFrameSize) + 2;
  // The condition mirrors CreateParams, so border height is added just where a border exists. With
  // a text height of 13 and an inset of 1, the need is 13 + 2 + 2 = 17, and a flat border makes it
  // 19.
  if (FBorderStyle == TBorderStyle::bsSingle && !FTransparent) needed += Ctl3D() ? 2 * GetSystemMetrics(SM_CYEDGE) : 2;
  // With automatic size the height is set exactly; otherwise the control grows when it is too low
  // but does not shrink.
  if (FAutoSize || FHeight < needed) SetHeight(needed);
}

// ---- Window ----

void TCustomXPDXEdit::CreateParams(TCreateParams& params) {
  TdxInplaceEdit::CreateParams(params);
  if (FBorderStyle == TBorderStyle::bsSingle && !FTransparent) {
    params.Style |= WS_BORDER;
    if (Ctl3D()) params.ExStyle |= WS_EX_CLIENTEDGE;
  }
  if (FTransparent) params.ExStyle |= WS_EX_TRANSPARENT;
}

void TCustomXPDXEdit::CreateWnd() {
  TdxInplaceEdit::CreateWnd();
  // The steps below need the window: ApplyAreaWidth and AdjustHeight return at once without a
  // handle, so text and settings given earlier take effect on the layout here.
  Realign();
  ApplyAreaWidth();
  FModel.SetFirstChar(FModel.FirstChar());
  AdjustHeight();
}

void TCustomXPDXEdit::PaintWindow(HDC dc) {
  // PaintEdit and PaintText draw through FEditCanvas, so they have to run inside this call, which
  // ties the canvas to the device context being painted.
  FEditCanvas->PaintWith(dc, [this] { PaintEdit(); });
}

void TCustomXPDXEdit::PaintEdit() {
  TColor back = FUseColor ? Color() : XPWindowColor, text, selBack, selText;
  const bool showSelection = Focused() || !FHideSelection;
  if (Enabled()) {
    text = Font().Color();
    // A hidden selection is still drawn as its own run, but in the normal colours, so it cannot be
    // told from the rest.
    selBack = showSelection ? XPSelectionColor : back;
    selText = showSelection ? XPSelectionTextColor : text;
  } else {
    back = XPWindowColor;
    text = XPShadowColor;
    selBack = showSelection ? text : back;
    selText = showSelection ? back : text;
  }
  TCanvas& canvas = *FEditCanvas;
  HDC dc = canvas.Handle();
  if (FTransparent) {
    PaintParentBackground(this, dc);
  } else {
    TRect r = ClientRect();
    HRGN saved = nullptr;
    const TRect button = GetButtonRect();
    // An empty rectangle means no visible button. The same flag guards EndClipRect below, so the
    // clipping is restored exactly when it was changed.
    const bool clip = !button.IsEmpty();
    if (clip) BeginClipRect(dc, button, saved, true);
    canvas.Brush().SetStyle(TBrushStyle::bsSolid);
    canvas.Brush().SetColor(back);
    // Each pass draws a one pixel frame in the background colour and shrinks the rectangle, so the
    // loop covers the whole inset.
    for (int i = 0; i < FFrameSize + FBorderSize; ++i) {
      canvas.FrameRect(r);
      r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    }
    // Fills the lowest two rows inside the inset. For a height of 21 and an inset of 1 the
    // rectangle ends at 20 and rows 18 and 19 are filled; the maximum keeps the strip inside a
    // very low control.
    canvas.FillRect(Rect(r.Left, std::max(r.Top, r.Bottom - 2), r.Right, r.Bottom));
    if (clip) EndClipRect(dc, saved);
  }
  PaintText(GetEditRect(), back, text, selBack, selText);
}

void TCustomXPDXEdit::PaintText(const TRect& rect, TColor back, TColor text, TColor selBack, TColor selText) {
  TCanvas& canvas = *FEditCanvas;
  canvas.SetFont(Font());
  HDC dc = canvas.Handle();
  const std::u32string& shown = FModel.DisplayText();
  const int first = FModel.FirstChar();
  // A character cut off at the right edge counts as well, so it is painted in part; clipping in
  // the run trims it.
  const int last = std::min(static_cast<int>(shown.size()), first + FModel.CharPartialVisibleCount());
  // The selection is cut to the visible range. With characters 5 to 20 shown, a selection from 2
  // to 8 becomes 5 to 8, and one wholly to the left becomes the empty run 5 to 5.
  const int selStart = std::clamp(FModel.SelStart(), first, last);
  const int selEnd = std::clamp(FModel.SelStart() + FModel.SelLength(), first, last);
  auto run = [&](int from, int to, TColor fore, TColor fill) {
    if (from >= to) return;
    // Both edges are measured from the first visible character, so one run ends exactly where the
    // next begins and the text does not shift when the selection changes.
    const int left = rect.Left + FModel.TextWidth(first, from);
    const int right = std::min<int>(rect.Right, rect.Left + FModel.TextWidth(first, to));
    const TRect area{left, rect.Top, right, rect.Bottom};
    SetTextColor(dc, ColorToRGBValue(fore));
    SetBkColor(dc, ColorToRGBValue(fill));
    SetBkMode(dc, FTransparent ? TRANSPARENT : OPAQUE);
    // The opaque fill replaces the old pixels under the text; nothing else does, because
    // WM_ERASEBKGND is answered without erasing. Indexes count characters, so the piece is cut
    // first and converted to UTF-8 afterwards.
    ExtTextOut(dc, left, rect.Top, ETO_CLIPPED | (FTransparent ? 0u : ETO_OPAQUE), &area,
               Utf32ToUtf8(std::u32string_view(shown).substr(static_cast<std::size_t>(from),
                                                             static_cast<std::size_t>(to - from))));
  };
  run(first, selStart, text, back);
  run(selStart, selEnd, selText, selBack);
  run(selEnd, last, text, back);
  const int end = rect.Left + FModel.TextWidth(first, last);
  // The runs end with the text, so what is left of the area must be filled, or deleted characters
  // would stay on the screen.
  if (end < rect.Right && !FTransparent) {
    canvas.Brush().SetStyle(TBrushStyle::bsSolid);
    canvas.Brush().SetColor(back);
    canvas.FillRect(TRect{end, rect.Top, rect.Right, rect.Bottom});
  }
}

bool TCustomXPDXEdit::DrawClientArea(TCanvas& canvas, const TRect& rect, TdxViewData& data) {
  // The live editor paints itself in this case; false tells the caller that nothing was drawn.
  if (data.Editing) return false;
  data.Text = data.Value.IsNull() || data.Value.IsEmpty() ? std::string() : data.Value.AsString();
  // A negative length means not yet counted. Characters are counted, not bytes: an accented letter
  // of two UTF-8 bytes adds 1.
  if (data.TextLength < 0) data.TextLength = static_cast<int>(Utf8ToUtf32(data.Text).size());
  TRect r = rect;
  if (data.GridLayout) {
    r = Rect(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2);
  } else {
    r = Rect(r.Left + 1 + data.LeftIndent, r.Top + 1 + data.TopIndent, r.Right - 1 - data.RightIndent, r.Bottom - 1);
    // Right-aligned text keeps one more pixel free: in a cell from 0 to 100 without indents it
    // ends at 98, not 99.
    if (data.Alignment == TdxAlignment::taRightJustify) r.Right -= 1;
  }
  if (data.Font) canvas.SetFont(*data.Font);
  canvas.Font().SetColor(data.TextColor);
  canvas.Brush().SetStyle(TBrushStyle::bsClear);
  UINT format = DT_NOPREFIX;
  format |= data.Alignment == TdxAlignment::taRightJustify ? DT_RIGHT
            : data.Alignment == TdxAlignment::taCenter     ? DT_CENTER
                                                           : DT_LEFT;
  // DrawText honours vertical centring and bottom alignment for single lines alone, so
  // VertAlignment has no effect on wrapped text.
  if (data.WordWrap) format |= DT_WORDBREAK;
  else format |= DT_SINGLELINE | (data.VertAlignment == 1 ? DT_VCENTER : data.VertAlignment == 2 ? DT_BOTTOM : 0u);
  if (data.EndEllipsis) format |= DT_END_ELLIPSIS;
  if (data.CalcHeight) {
    // DT_CALCRECT changes the rectangle it is given, so the measuring works on a copy and the
    // drawing below keeps the real area.
    TRect m = r;
    data.TextHeight = DrawText(canvas.Handle(), data.Text, m, format | DT_CALCRECT);
    TTextMetric tm{};
    GetTextMetrics(canvas.Handle(), tm);
    // A text height of 39 with lines of 13 gives 3 lines. Empty text still counts as 1, and a zero
    // line height is kept out of the division.
    data.LineCount = tm.tmHeight > 0 ? std::max(1, data.TextHeight / static_cast<int>(tm.tmHeight)) : 1;
  }
  DrawText(canvas.Handle(), data.Text, r, format);
  return true;
}

// ---- Keys and characters ----

void TCustomXPDXEdit::KeyDown(WORD& key, TShiftState shift) {
  // The in-place base first: it may take the key for the grid.
  TdxInplaceEdit::KeyDown(key, shift);
  // The key is passed by reference, so whatever the base made of it, such as 0 for a key it used
  // up, is what the edit sees.
  EditKeyDown(key, shift);
}

void TCustomXPDXEdit::KeyPress(char16_t& key) {
  TdxInplaceEdit::KeyPress(key);
  EditKeyPress(key);
}

void TCustomXPDXEdit::WMImeComposition(TMessage& m) {
  ReadComposition(FHandle, m.LParam);
  TdxInplaceEdit::WndProc(m);
}

// ---- Mouse ----

void TCustomXPDXEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TdxInplaceEdit::MouseDown(button, shift, x, y);
  FocusOnPress(button);
  BeginMouseSelect(button, shift, x, y);
}

void TCustomXPDXEdit::MouseMove(TShiftState shift, int x, int y) {
  TdxInplaceEdit::MouseMove(shift, x, y);
  UpdateCursor();
  ExtendMouseSelect(x);
}

void TCustomXPDXEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // The drag ends before the base and the pop-up menu run, so both meet a finished selection.
  EndMouseSelect();
  TdxInplaceEdit::MouseUp(button, shift, x, y);
  if (button == TMouseButton::mbRight)
    if (TPopupMenu* menu = GetPopupMenu()) {
      const TPoint p = ClientToScreen({x, y});
      menu->Popup(p.X, p.Y);
    }
}

void TCustomXPDXEdit::DblClick() {
  // The word under the mouse; the double click does not go on to the in-place base.
  SelectWordAtCursor();
}

void TCustomXPDXEdit::MouseEnter(TMessage& m) {
  TdxInplaceEdit::MouseEnter(m);
  SetHot(true);
}

void TCustomXPDXEdit::MouseLeave(TMessage& m) {
  TdxInplaceEdit::MouseLeave(m);
  SetHot(false);
}

void TCustomXPDXEdit::WndProc(TMessage& m) {
  switch (m.Msg) {
    // Reported as erased without drawing, which avoids flicker; the paint code must therefore
    // cover the background itself.
    case WM_ERASEBKGND: m.Result = 1; return;
    case CM_ENTER:
      TdxInplaceEdit::WndProc(m);
      Entered();
      return;
    case WM_CANCELMODE:
      CancelMouseSelect();
      break;
    case WM_GETDLGCODE:
      // The base answers first because its result is extended: with the arrow and character flags
      // added, a dialog leaves those keys to the edit.
      TdxInplaceEdit::WndProc(m);
      m.Result |= DLGC_WANTARROWS | DLGC_WANTCHARS;
      return;
    case WM_SETFOCUS:
      TdxInplaceEdit::WndProc(m);
      // The selection colours depend on the focus, so gaining or losing it needs a repaint.
      Invalidate();
      CreateEditCaret();
      return;
    case WM_KILLFOCUS:
      // The caret goes before the base handles the loss of focus, so code run from there can
      // create its own without this edit destroying it later.
      DestroyEditCaret();
      TdxInplaceEdit::WndProc(m);
      CancelMouseSelect();
      Invalidate();
      return;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    // These messages are answered from the model, not from the window's own text. Setting goes
    // through the virtual SetText, so a descendant's rules apply too.
    case WM_SETTEXT: XPEditTextMessage(FModel, m, [this](std::string_view text) { SetText(text); }); return;
    case WM_IME_COMPOSITION: WMImeComposition(m); return;
    case WM_SIZE:
      TdxInplaceEdit::WndProc(m);
      // The order matters: the model needs the new width before it can scroll to the caret, and
      // the caret is placed from the resulting scroll position.
      ApplyAreaWidth();
      FModel.ScrollToCaret();
      PlaceCaret();
      return;
    case CM_FONTCHANGED:
      TdxInplaceEdit::WndProc(m);
      AdjustHeight();
      ApplyAreaWidth();
      return;
    case WM_LBUTTONDBLCLK: {
      // Selects the word; the in-place base (and so the tree list) does not see it.
      DblClick();
      m.Result = 0;
      return;
    }
    default: break;
  }
  TdxInplaceEdit::WndProc(m);
}

// ---- The button ----

TXPDXEditButton::TXPDXEditButton(TComponent* owner) : TSpeedButton(owner) { FWidth = kDXButtonWidth; }

// Disabled beats pressed, and pressed beats hot. DrawButton picks the frame from this number, and
// DrawButtonGlyph shifts the glyph for 3 and takes its other picture for 4.
int TXPDXEditButton::ButtonState() const {
  if (!Enabled()) return 4;
  if (FState == TButtonState::bsDown) return 3;
  return FHot ? 2 : 1;
}

void TXPDXEditButton::Paint() {
  // The button has no look of its own; under a parent that is not a button edit it paints nothing.
  if (auto* edit = dynamic_cast<TXPDXCustomButtonEdit*>(FParent)) edit->DrawButton(this);
}

void TXPDXEditButton::MouseEnter(TMessage& m) {
  FHot = true;
  TSpeedButton::MouseEnter(m);
  Invalidate();
}

void TXPDXEditButton::MouseLeave(TMessage& m) {
  FHot = false;
  TSpeedButton::MouseLeave(m);
  Invalidate();
}

// ---- TXPDXCustomButtonEdit ----

TXPDXCustomButtonEdit::TXPDXCustomButtonEdit(TComponent* owner) : TCustomXPDXEdit(owner) {
  FWidth = 145;
  // The edit owns the button and frees it, so the click handler's captured pointer to the edit
  // stays valid for the button's life.
  FButton = new TXPDXEditButton(this);
  FButton->SetBounds(FWidth - kDXButtonWidth, 0, kDXButtonWidth, FHeight);
  FButton->SetAlign(TAlign::alRight);
  FButton->SetParent(this);
  FButton->OnClick = [this](::TObject*) { ButtonClicked(); };
}

void TXPDXCustomButtonEdit::ButtonClicked() {
  if (OnButtonClick) OnButtonClick(this);
  else DoButtonClick();
}

void TXPDXCustomButtonEdit::ClickButton() { ButtonClicked(); }

void TXPDXCustomButtonEdit::SetShowButton(bool v) {
  if (v == FShowButton) return;
  FShowButton = v;
  UpdateButtonVisibility();
  // GetEditRect depends on FShowButton, so the model must be given the new text width after the
  // change.
  ApplyAreaWidth();
  Invalidate();
}

bool TXPDXCustomButtonEdit::IsButtonVisible(TXPDXEditButton*, bool shown) {
  if (!shown) return false;
  // A transparent edit shows its button just while it has the focus or the mouse is over it.
  if (!FTransparent) return true;
  return Focused() || FHot;
}

void TXPDXCustomButtonEdit::UpdateButtonVisibility() {
  if (FButton) FButton->SetVisible(IsButtonVisible(FButton, FShowButton));
}

void TXPDXCustomButtonEdit::SetTransparent(bool v) {
  TCustomXPDXEdit::SetTransparent(v);
  UpdateButtonVisibility();
}

TGraphic* TXPDXCustomButtonEdit::GetButtonGlyph(TXPDXEditButton*) { return TXPEditResourceManager::EllipsisGlyph(); }

TRect TXPDXCustomButtonEdit::GetButtonRect() {
  if (!FButton || !FButton->Visible()) return TRect{};
  return FButton->BoundsRect();
}

TRect TXPDXCustomButtonEdit::GetEditRect() {
  TRect r = TCustomXPDXEdit::GetEditRect();
  // Tests FShowButton, not visibility, so the text does not jump when a transparent edit hides its
  // button. At width 145 and border 1 the right edge is 144 - (19 + 1 - 1) = 125, leaving column
  // 125 free before the button at 126.
  if (FShowButton && FButton) r.Right = std::max(r.Left, r.Right - (FButton->Width() + 1 - FBorderSize));
  return r;
}

int TXPDXCustomButtonEdit::GetAutoWidth() {
  int w = TCustomXPDXEdit::GetAutoWidth();
  if (FButton && FButton->Visible()) w += FButton->Width();
  return w;
}

void TXPDXCustomButtonEdit::AdjustClientRect(TRect& rect) {
  TCustomXPDXEdit::AdjustClientRect(rect);
  // Aligned children are laid out in this rectangle, so the button stays inside the frame.
  rect = Rect(rect.Left + FFrameSize, rect.Top + FFrameSize, rect.Right - FFrameSize, rect.Bottom - FFrameSize);
}

void TXPDXCustomButtonEdit::PaintEdit() {
  if (FTransparent) {
    UpdateButtonVisibility();
  } else if (FButton && FButton->Visible()) {
    // Vertical lines of the background left of the button.
    TCanvas& canvas = Canvas();
    canvas.Pen().SetColor(FUseColor ? Color() : Enabled() ? XPWindowColor : XPLightColor);
    const TRect b = FButton->BoundsRect();
    // With a border of 1 this draws column 125 in the example at GetEditRect, the gap between text
    // area and button.
    for (int i = 1; i <= FBorderSize; ++i) {
      canvas.MoveTo(b.Left - i, b.Top);
      canvas.LineTo(b.Left - i, b.Bottom);
    }
  }
  TCustomXPDXEdit::PaintEdit();
}

void TXPDXCustomButtonEdit::DrawButton(TXPDXEditButton* button) {
  TCanvas& canvas = button->Canvas();
  TRect r = button->ClientRect();
  // DFCS_ADJUSTRECT shrinks the rectangle to the inside of the drawn frame, and the glyph is then
  // centred in what remains.
  UINT state = DFCS_BUTTONPUSH | DFCS_ADJUSTRECT;
  switch (button->ButtonState()) {
    case 4: state |= DFCS_INACTIVE; break;
    case 3: state |= DFCS_PUSHED; break;
    case 2: state |= DFCS_HOT; break;
    default: break;
  }
  DrawFrameControl(canvas.Handle(), r, DFC_BUTTON, state);
  DrawButtonGlyph(button, r);
}

void TXPDXCustomButtonEdit::DrawButtonGlyph(TXPDXEditButton* button, const TRect& rect) {
  TGraphic* glyph = GetButtonGlyph(button);
  auto* bitmap = dynamic_cast<TBitmap*>(glyph);
  if (!bitmap || bitmap->Empty()) return;
  // The bitmap holds two pictures side by side, normal at the left and disabled at the right. A 20
  // pixel wide bitmap gives w = 10, and in a 17 pixel wide area x is (17 - 10) / 2 = 3.
  const int w = bitmap->Width() / 2, h = bitmap->Height();
  int x = rect.Left + (rect.Width() - w) / 2, y = rect.Top + (rect.Height() - h) / 2;
  if (button->ButtonState() == 3) {
    ++x;
    ++y;
  }
  const int frame = button->ButtonState() == 4 ? 1 : 0;
  HDC src = bitmap->Canvas().Handle();
  // The bottom left pixel of the bitmap sets the transparent colour for both pictures, so it must
  // hold the background colour.
  TransparentBlit(button->Canvas().Handle(), x, y, src, frame * w, 0, w, h, GetPixel(src, 0, h - 1));
}

void TXPDXCustomButtonEdit::KeyDown(WORD& key, TShiftState shift) {
  TCustomXPDXEdit::KeyDown(key, shift);
  // Tested after the base has run, so a key it has set to 0 does not click the button. Shift or
  // Alt held as well rules the click out.
  if (key == VK_RETURN && shift.Contains(ssCtrl) && !shift.Contains(ssAlt) && !shift.Contains(ssShift)) {
    ClickButton();
    key = 0;
  }
}

void TXPDXCustomButtonEdit::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CM_WANTSPECIALKEY:
      if (m.WParam == VK_RETURN && KeyHeld(VK_CONTROL)) {
        // Claims Ctrl+Enter for this control, so it arrives in KeyDown and is not used up as a
        // dialog key.
        m.Result = 1;
        return;
      }
      break;
    case CM_ENABLEDCHANGED:
      TCustomXPDXEdit::WndProc(m);
      if (FButton) FButton->SetEnabled(Enabled());
      return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      TCustomXPDXEdit::WndProc(m);
      // Runs after the base has updated the hot state, which IsButtonVisible reads for a
      // transparent edit.
      UpdateButtonVisibility();
      return;
    default: break;
  }
  TCustomXPDXEdit::WndProc(m);
}
