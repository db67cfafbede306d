// The own-drawn edit: the model's host, properties, keys, characters, mouse, clipboard, the input
// method and the window messages. Painting is in XPEditPaint.cpp.
#include "xp/edits/XPEdits.h"

#include <cstring>
#include <functional>

#include "base/RT_Text.h"
#include "platform/gui/Clipbrd.h"
#include "platform/gui/TextInput.h"
#include "xp/XPLookAndFeel.h"
#include "xp/XPUtils.h"
#include "xp/edits/XPEditInput.h"
#include "xp/edits/XPEditResources.h"
#include "xp/edits/XPEditShared.h"

using namespace gui;

TCustomXPEdit::TCustomXPEdit(TComponent* owner)
    : TXPCustomControl(owner), TXPEditCore(static_cast<TWinControl&>(*this)), FBackImage(std::make_unique<TAlphaBitmap>()) {
  ControlStyle = (ControlStyle | csClickEvents | csDoubleClicks) & ~csOpaque;
  FWidth = 121;
  FHeight = 21;
  SetParentColor(false);
  FColor = clWindow;
  TabStop = true;
  // Only the xlfCustom look draws from the image, so a change of it repaints nothing in the native
  // look.
  FBackImage->OnChange = [this](::TObject*) {
    if (FLookAndFeel == xlfCustom) Invalidate();
  };
  // These two sizes feed every inset below. Classic insets the text by 0 + 1 = 1 pixel a side, the
  // other mode by 1 + 2 = 3.
  if (GetLookAndFeelMode() == TLookAndFeelMode::lmClassic) {
    FFrameSize = 0;
    FBorderSize = 1;
  } else {
    FFrameSize = 1;
    FBorderSize = 2;
  }
}

TCustomXPEdit::~TCustomXPEdit() { TXPEditResourceManager::EditDestroyed(this); }

// ---- Model host ----

void TCustomXPEdit::EditInvalidate() {
  // The control's own FText is a copy of the model's text and has to be refreshed whenever the
  // model reports a change.
  FText = FModel.Text();
  if (HandleAllocated()) InvalidateRect(FHandle, nullptr, false);
}

void TCustomXPEdit::EditCaretMoved() { PlaceCaret(); }

void TCustomXPEdit::EditChange() { Change(); }

void TCustomXPEdit::EditTextSet() {
  // FText is stored before the message goes out, so whatever handles CM_TEXTCHANGED already finds
  // the new text.
  FText = FModel.Text();
  Perform(CM_TEXTCHANGED, 0, 0);
}

void TCustomXPEdit::Change() {
  // While the form is loading, or while FSuppressChange is above 0, neither the modified flag nor
  // OnChange reacts.
  if ((ComponentState() & csLoading) || FSuppressChange > 0) return;
  FModified = true;
  if (OnChange) OnChange(this);
}

void TCustomXPEdit::TextChanged() {
  if (FInTextChanging) return;
  // The flag stays up through the model's reset and OnChange, so code run from either can tell an
  // assigned text from a typed one.
  FExternalTextChanging = true;
  FModel.ResetAfterExternalText();
  Change();
  FExternalTextChanging = false;
}

// ---- Text and operations ----

void TCustomXPEdit::SetText(std::string_view text) {
  FModel.SetText(text);
  // Copied here as well, so FText agrees with the model even when the assignment brought no
  // notification.
  FText = FModel.Text();
}

void TCustomXPEdit::Clear() { FModel.Clear(); }

TPoint TCustomXPEdit::GetCursorPos() { return CursorPos(); }

int TCustomXPEdit::GetAutoWidth() {
  if (!HandleAllocated()) return FWidth;
  // In the flat mode (frame 1, border 2) a text 50 pixels wide gives 50 + 6 = 56. Not being empty
  // adds the overhang and 2, and a border style adds 4 more: 62 plus the overhang.
  int w = FModel.TextWidth(0, FModel.Length()) + 2 * (FFrameSize + FBorderSize);
  if (FModel.Length() > 0) {
    w += Overhang() + 2 * FFrameSize;
    if (FBorderStyle != TBorderStyle::bsNone) w += 2 * FBorderSize;
  }
  return w;
}

// Compares contents with the last StoreValue, so a text edited and then put back counts as
// unchanged.
bool TCustomXPEdit::IsValueChanged() { return FModel.Text() != FSavedText; }

void TCustomXPEdit::StoreValue() { FSavedText = FModel.Text(); }

void TCustomXPEdit::Loaded() {
  TXPCustomControl::Loaded();
  // Done after the base's Loaded, so that text read from the form can't be undone and doesn't
  // count as modified.
  FModel.ClearUndo();
  FModified = false;
}

// ---- Properties ----

void TCustomXPEdit::SetAutoSize(bool v) {
  if (v == FAutoSize) return;
  FAutoSize = v;
  // CM_FONTCHANGED runs AdjustHeight, which fits the height at once. Switching AutoSize off leaves
  // the height as it is.
  if (v) Perform(CM_FONTCHANGED, 0, 0);
}

void TCustomXPEdit::SetBackImage(const TAlphaBitmap* image) { FBackImage->Assign(image); }

void TCustomXPEdit::SetBorderStyle(TBorderStyle v) {
  if (v == FBorderStyle) return;
  FBorderStyle = v;
  // CreateParams derives the client edge from the border style, so the window must be created
  // anew; a repaint wouldn't change it.
  RecreateWnd();
}

void TCustomXPEdit::SetLookAndFeel(TXPLookAndFeel v) {
  if (v == FLookAndFeel) return;
  FLookAndFeel = v;
  RecreateWnd();
}

void TCustomXPEdit::SetTransparent(bool v) {
  if (v == FTransparent) return;
  FTransparent = v;
  // The register is updated before the window is recreated, and button visibility is settled last
  // because it depends on both the new flag and the window.
  if (v) TXPEditResourceManager::AddTransparentEdit(this);
  else TXPEditResourceManager::RemoveTransparentEdit(this);
  RecreateWnd();
  if (HandleAllocated()) UpdateButtonVisibility();
}

// These fields affect neither the window style nor GetEditRect, so a repaint is enough. Assigning
// the current value returns early and costs none.
#define XP_EDIT_REPAINTING_SETTER(Name, Type, Field) \
  void TCustomXPEdit::Set##Name(Type v) {           \
    if (v == Field) return;                         \
    Field = v;                                      \
    Invalidate();                                   \
  }
XP_EDIT_REPAINTING_SETTER(FrameColor, TColor, FFrameColor)
XP_EDIT_REPAINTING_SETTER(SelectedColor, TColor, FSelectedColor)
XP_EDIT_REPAINTING_SETTER(SelectedTextColor, TColor, FSelectedTextColor)
XP_EDIT_REPAINTING_SETTER(Layout, TTextLayout, FLayout)
XP_EDIT_REPAINTING_SETTER(UseColor, bool, FUseColor)
#undef XP_EDIT_REPAINTING_SETTER

// ---- Caret ----

TRect TCustomXPEdit::GetEditRect() {
  TRect r = ClientRect();
  const int inset = FFrameSize + FBorderSize;
  r.Left += inset;
  r.Top += inset;
  r.Right -= inset;
  r.Bottom -= inset;
  // The strip below the text is FExtraDelta high. With insets of 3, a client area of 121 x 21
  // gives left 3, top 3, right 118 and bottom 18 - 2 = 16.
  if ((GetLookAndFeelMode() != TLookAndFeelMode::lmClassic && Enabled()) || FLookAndFeel == xlfCustom) r.Bottom -= FExtraDelta;
  // A control smaller than its insets yields an empty rectangle, never a negative width or height
  // for the model and the caret.
  if (r.Right < r.Left) r.Right = r.Left;
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  return r;
}

void TCustomXPEdit::ApplyAreaWidth() {
  // GetEditRect is virtual, so a descendant's embedded button is already deducted here. Without a
  // window nothing happens; CreateWnd calls this again.
  if (HandleAllocated()) FModel.SetAreaWidth(GetEditRect().Width());
}

TPoint TCustomXPEdit::CaretPoint() {
  const TRect r = GetEditRect();
  // Measured from the first visible character, not from the start of the text: with a left edge of
  // 3 and 20 pixels of text before the caret, x is 23.
  return {r.Left + FModel.TextWidth(FModel.FirstChar(), FModel.CaretPos()), r.Top};
}

void TCustomXPEdit::PlaceCaret() {
  if (!HandleAllocated()) return;
  const TPoint p = CaretPoint();
  // Without a caret only this step is skipped. The input method's composition window still follows
  // the position.
  if (FCaretCreated) SetCaretPos(p.X, p.Y);
  TCompositionForm form;
  form.dwStyle = CFS_POINT;
  form.ptCurrentPos = p;
  // The context is null when the window has no input context, and one that was obtained must be
  // released again.
  if (HIMC context = ImmGetContext(FHandle)) {
    ImmSetCompositionWindow(context, form);
    ImmReleaseContext(FHandle, context);
  }
}

void TCustomXPEdit::CreateEditCaret() {
  if (!HandleAllocated()) return;
  CreateCaret(FHandle, nullptr, 1, GetEditRect().Height());
  // Set before PlaceCaret, which otherwise would skip SetCaretPos. A new caret is hidden until
  // ShowCaret, so it first appears in its right place.
  FCaretCreated = true;
  PlaceCaret();
  ShowCaret(FHandle);
}

void TCustomXPEdit::DestroyEditCaret() {
  if (!FCaretCreated) return;
  HideCaret(FHandle);
  DestroyCaret();
  FCaretCreated = false;
}

void TCustomXPEdit::AdjustHeight() {
  Canvas().SetFont(Font());
  if (!HandleAllocated()) return;
  // Text 13 pixels high in the flat mode needs 13 + 2 * 3 + 2 = 21, the height the constructor
  // sets.
  int needed = GetTextHeight() + 2 * (FBorderSize + FFrameSize) + FExtraDelta;
  if (FLookAndFeel == xlfNative && GetLookAndFeelMode() == TLookAndFeelMode::lmClassic && FBorderStyle == TBorderStyle::bsSingle && !FTransparent)
    needed += 2 * GetSystemMetrics(SM_CYEDGE);  // the sunken client edge
  // With AutoSize the height follows the font both ways; without it the edit only grows to the
  // needed height and never shrinks.
  if (FAutoSize || FHeight < needed) SetHeight(needed);
}

// ---- Window ----

void TCustomXPEdit::CreateParams(TCreateParams& params) {
  TXPCustomControl::CreateParams(params);
  // AdjustHeight tests the same condition to add the edge's height. Change both together, or the
  // text area comes out too high or too low.
  if (FLookAndFeel == xlfNative && GetLookAndFeelMode() == TLookAndFeelMode::lmClassic && FBorderStyle == TBorderStyle::bsSingle && !FTransparent) {
    params.ExStyle |= WS_EX_CLIENTEDGE;
  }
  if (FTransparent) params.ExStyle |= WS_EX_TRANSPARENT;
}

void TCustomXPEdit::CreateWnd() {
  TXPCustomControl::CreateWnd();
  // The window's edge makes the client area smaller than the bounds the embedded buttons were
  // aligned in before the window existed.
  Realign();
  ApplyAreaWidth();
  // A text set before the window existed was scrolled in an area of no width: scroll it again in
  // the real one, as a size change does.
  FModel.ScrollToCaret();
  FModel.SetFirstChar(FModel.FirstChar());
  FModel.SetCaretPosition(FModel.CaretPos(), true);
  PlaceCaret();
  // AdjustHeight can't set a height before the handle exists, so the font message is sent again
  // now that it does.
  Perform(CM_FONTCHANGED, 0, 0);
}

void TCustomXPEdit::Invalidate() {
  if (FTransparent && FParent && HandleAllocated() && FParent->HandleAllocated()) {
    // The parent's background under the edit and the siblings over it are painted again first.
    const TRect area = BoundsRect();
    // BoundsRect is in the parent's coordinates, as this call needs. Passing true has the parent's
    // background erased too, which removes the old text from under the edit.
    InvalidateRect(FParent->Handle(), &area, true);
    for (int i = 0; i < FParent->ControlCount(); ++i) {
      auto* sibling = dynamic_cast<TWinControl*>(FParent->Controls(i));
      if (!sibling || sibling == this || !sibling->HandleAllocated() || !sibling->Showing()) continue;
      TRect both;
      const TRect r = sibling->BoundsRect();
      // An overlapping sibling is repainted whole, not just in the shared part. The loop passes
      // over controls without a window, hidden ones and this edit.
      if (IntersectRect(both, area, r)) InvalidateRect(sibling->Handle(), nullptr, false);
    }
  }
  TXPCustomControl::Invalidate();
}

// ---- Keys and characters ----

void TCustomXPEdit::KeyDown(WORD& key, TShiftState shift) {
  // The base runs first and takes the key by reference, so a key it changes or clears reaches
  // EditKeyDown in that form. KeyPress follows the same order.
  TXPCustomControl::KeyDown(key, shift);
  EditKeyDown(key, shift);
}

void TCustomXPEdit::KeyPress(char16_t& key) {
  TXPCustomControl::KeyPress(key);
  EditKeyPress(key);
}

void TCustomXPEdit::WMImeComposition(TMessage& m) {
  ReadComposition(FHandle, m.LParam);
  // Calls the base's Dispatch by name, since this class's own Dispatch would lead straight back
  // here.
  TXPCustomControl::Dispatch(m);
}

// ---- Mouse ----

void TCustomXPEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TXPCustomControl::MouseDown(button, shift, x, y);
  const bool tookFocus = FocusOnPress(button);
  // Selecting all waits for the button's release. If the press turns into a drag that moves the
  // caret, MouseMove drops the request and the dragged selection stays.
  if (BeginMouseSelect(button, shift, x, y) && tookFocus && AutoSelect) FNeedSelectAll = true;
}

void TCustomXPEdit::MouseMove(TShiftState shift, int x, int y) {
  TXPCustomControl::MouseMove(shift, x, y);
  UpdateCursor();
  const int before = FModel.CaretPos();
  ExtendMouseSelect(x);
  if (FModel.CaretPos() != before) FNeedSelectAll = false;
}

void TCustomXPEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // The drag ends before SelectAll, so the selection made here isn't part of a mouse selection
  // still in progress.
  EndMouseSelect();
  if (FNeedSelectAll) {
    FNeedSelectAll = false;
    FModel.SelectAll();
  }
  TXPCustomControl::MouseUp(button, shift, x, y);
  if (button == TMouseButton::mbRight) ShowContextMenu(ClientToScreen({x, y}));
}

void TCustomXPEdit::DblClick() { SelectWordAtCursor(); }

void TCustomXPEdit::MouseEnter(TMessage& m) {
  TXPCustomControl::MouseEnter(m);
  // The hot state is set first because descendants consult it when they decide whether their
  // button shows.
  SetHot(true);
  UpdateButtonVisibility();
  Invalidate();
}

void TCustomXPEdit::MouseLeave(TMessage& m) {
  TXPCustomControl::MouseLeave(m);
  SetHot(false);
  UpdateButtonVisibility();
  Invalidate();
}

// ---- Context menu ----

TPopupMenu* TCustomXPEdit::GetPopupMenu() {
  if (PopupMenu) return PopupMenu;
  // The last argument tells the menu whether the clipboard holds text, in either the Unicode or
  // the ANSI format.
  return XPEditStandardMenu(this, FModel, Clipboard().HasFormat(CF_UNICODETEXT) || Clipboard().HasFormat(CF_TEXT));
}

void TCustomXPEdit::ShowContextMenu(TPoint screen) {
  if (TPopupMenu* menu = GetPopupMenu()) menu->Popup(screen.X, screen.Y);
}

// ---- Messages ----

void TCustomXPEdit::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case CM_TEXTCHANGED: TextChanged(); return;
    case CM_ENABLEDCHANGED:
      TXPCustomControl::Dispatch(m);
      ApplyAreaWidth();
      Invalidate();
      return;
    case CM_FONTCHANGED:
      TXPCustomControl::Dispatch(m);
      // The height comes first, then the width. The first visible character is then set again,
      // because the new font changes how much text fits.
      AdjustHeight();
      ApplyAreaWidth();
      FModel.SetFirstChar(FModel.FirstChar());
      return;
    case CM_ENTER:
      TXPCustomControl::Dispatch(m);
      Entered();
      return;
    case WM_CANCELMODE:
      CancelMouseSelect();
      TXPCustomControl::Dispatch(m);
      return;
    case WM_GETDLGCODE:
      TXPCustomControl::Dispatch(m);
      // Added to the base's answer, so that a dialog leaves arrow keys and characters to the edit
      // instead of moving the focus.
      m.Result |= DLGC_WANTARROWS | DLGC_WANTCHARS;
      return;
    case WM_SETFOCUS:
      TXPCustomControl::Dispatch(m);
      Invalidate();
      // Windows keeps one caret per message queue, so the edit creates its caret on gaining focus
      // and gives it up on losing it.
      CreateEditCaret();
      UpdateButtonVisibility();
      return;
    case WM_KILLFOCUS:
      DestroyEditCaret();
      TXPCustomControl::Dispatch(m);
      CancelMouseSelect();
      Invalidate();
      UpdateButtonVisibility();
      return;
    case WM_SETCURSOR:
      TXPCustomControl::Dispatch(m);
      UpdateCursor();
      return;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    // These messages are answered from the model, which holds the real text. A text set from
    // outside takes the same SetText path as one set in code.
    case WM_SETTEXT: XPEditTextMessage(FModel, m, [this](std::string_view text) { SetText(text); }); return;
    case WM_IME_NOTIFY:
      if (m.WParam == IMN_SETOPENSTATUS || m.WParam == IMN_SETCOMPOSITIONWINDOW) {
        // The composition font is renewed when the input method opens or moves its window, so text
        // being composed matches the edit's font.
        if (HIMC context = ImmGetContext(FHandle)) {
          TLogFont lf{};
          GetObject(Font().Handle(), lf);
          ImmSetCompositionFont(context, lf);
          ImmReleaseContext(FHandle, context);
        }
      }
      TXPCustomControl::Dispatch(m);
      return;
    case WM_IME_COMPOSITION: WMImeComposition(m); return;
    case WM_SIZE:
      TXPCustomControl::Dispatch(m);
      ApplyAreaWidth();
      // A narrower area may leave the caret outside it, so the text is scrolled with the new width
      // before the caret is placed.
      FModel.ScrollToCaret();
      PlaceCaret();
      return;
    case WM_ERASEBKGND:
      if (FTransparent && DoubleBuffered && !IsDesigning()) {
        PaintParentBackground(this, reinterpret_cast<HDC>(m.WParam));
        // A nonzero result tells Windows the background is done, so no brush is painted over the
        // parent's picture.
        m.Result = 1;
        return;
      }
      TXPCustomControl::Dispatch(m);
      return;
    default: TXPCustomControl::Dispatch(m); return;
  }
}

// ---- TXPEdit ----

void TXPEdit::SetNumberType(TNumberTypeEx type) {
  const bool loading = (ComponentState() & (csLoading | csReading)) != 0;
  // The model is told whether the form is still being read, and descendants hear of the new type
  // only if the model reports a change.
  if (FModel.SetNumberType(type, loading)) NumberTypeChanged();
}

void TXPEdit::SetNumberRadix(TRadix radix) {
  const bool loading = (ComponentState() & (csLoading | csReading)) != 0;
  if (FModel.SetNumberRadix(radix, loading)) NumberTypeChanged();
}

void TXPEdit::SetNumberPrecision(TPrecision precision) {
  FModel.SetNumberPrecision(precision, (ComponentState() & (csLoading | csReading)) != 0);
}
