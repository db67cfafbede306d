// The own-drawn edit: the model's host, properties, keys, characters, mouse, clipboard, the input
// method and the window messages. Painting is in XPEditPaint.cpp.
#include "xp/edits/XPEdits.h"

#include <cstring>
#include <functional>

#include "base/RT_Text.h"
#include "common/RT_ClientServerInterface.h"
#include "platform/SafeCall.h"
#include "platform/gui/Clipbrd.h"
#include "platform/gui/TextInput.h"
#include "xp/XPLookAndFeel.h"
#include "xp/XPUtils.h"
#include "xp/edits/XPEditInput.h"
#include "xp/edits/XPEditResources.h"
#include "xp/edits/XPEditShared.h"

using namespace gui;

namespace {

bool KeyHeld(int vk) { return gui::GetKeyState(vk) < 0; }

}  // namespace

TCustomXPEdit::TCustomXPEdit(TComponent* owner) : TXPCustomControl(owner), FBackImage(std::make_unique<TAlphaBitmap>()) {
  ControlStyle = (ControlStyle | csClickEvents | csDoubleClicks) & ~csOpaque;
  FWidth = 121;
  FHeight = 21;
  SetParentColor(false);
  FColor = clWindow;
  TabStop = true;
  FBackImage->OnChange = [this](::TObject*) {
    if (FLookAndFeel == xlfCustom) Invalidate();
  };
  if (GetLookAndFeelMode() == TLookAndFeelMode::lmClassic) {
    FFrameSize = 0;
    FBorderSize = 1;
  } else {
    FFrameSize = 1;
    FBorderSize = 2;
  }
  FModel.SetHost(this);
  FModel.SetMeasurer(this);
  FModel.ClearUndo();
}

TCustomXPEdit::~TCustomXPEdit() {
  TXPEditResourceManager::EditDestroyed(this);
  FModel.SetHost(nullptr);
  FModel.SetMeasurer(nullptr);
}

HRESULT TCustomXPEdit::QueryInterface(const GUID& iid, void** obj) { return XPEditQueryInterface(this, iid, obj); }

// ---- Model host ----

void TCustomXPEdit::EditInvalidate() {
  FText = FModel.Text();
  if (HandleAllocated()) InvalidateRect(FHandle, nullptr, false);
}

void TCustomXPEdit::EditCaretMoved() { PlaceCaret(); }

void TCustomXPEdit::EditChange() { Change(); }

void TCustomXPEdit::EditTextSet() {
  FText = FModel.Text();
  Perform(CM_TEXTCHANGED, 0, 0);
}

void TCustomXPEdit::WithMeasureDC(const std::function<void(HDC)>& measure) {
  XPEditWithMeasureDC(HandleAllocated() ? &Canvas() : nullptr, Font(), measure);
}

void TCustomXPEdit::PartialExtents(std::u32string_view text, std::vector<int>& extents) {
  WithMeasureDC([&](HDC dc) { XPEditPartialExtents(dc, text, extents); });
}

int TCustomXPEdit::Overhang() {
  int overhang = 0;
  WithMeasureDC([&](HDC dc) { overhang = XPEditOverhang(dc); });
  return overhang;
}

void TCustomXPEdit::Change() {
  if ((ComponentState() & csLoading) || FSuppressChange > 0) return;
  FModified = true;
  if (OnChange) OnChange(this);
}

void TCustomXPEdit::TextChanged() {
  if (FInTextChanging) return;
  FExternalTextChanging = true;
  FModel.ResetAfterExternalText();
  Change();
  FExternalTextChanging = false;
}

// ---- Text and operations ----

void TCustomXPEdit::SetText(std::string_view text) {
  FModel.SetText(text);
  FText = FModel.Text();
}

void TCustomXPEdit::InsertText(std::string_view text) {
  FInTextChanging = true;
  FModel.InsertText(text);
  FInTextChanging = false;
}

HRESULT TCustomXPEdit::Undo() {
  return SafeCall([&] { FModel.Undo(); });
}

HRESULT TCustomXPEdit::CopyToClipboard() {
  return SafeCall([&] {
    if (FModel.PasswordChar()) return;  // a password never leaves the edit
    Clipboard().SetAsText(FModel.SelText());
  });
}

HRESULT TCustomXPEdit::CutToClipboard() {
  return SafeCall([&] {
    Check(CopyToClipboard());
    Check(DeleteSelection());
  });
}

HRESULT TCustomXPEdit::PasteFromClipboard() {
  return SafeCall([&] {
    if (Clipboard().HasFormat(CF_UNICODETEXT)) InsertText(Clipboard().AsText());
  });
}

HRESULT TCustomXPEdit::DeleteSelection() {
  return SafeCall([&] {
    FInTextChanging = true;
    FModel.DeleteSelection();
    FInTextChanging = false;
  });
}

HRESULT TCustomXPEdit::SelectAll() {
  return SafeCall([&] { FModel.SelectAll(); });
}

void TCustomXPEdit::Check(HRESULT status) { OleCheck(status); }

void TCustomXPEdit::Clear() { FModel.Clear(); }

void TCustomXPEdit::ClearSelection() { Check(DeleteSelection()); }

TPoint TCustomXPEdit::GetCursorPos() {
  TPoint p;
  gui::GetCursorPos(p);
  return ScreenToClient(p);
}

int TCustomXPEdit::GetAutoWidth() {
  if (!HandleAllocated()) return FWidth;
  int w = FModel.TextWidth(0, FModel.Length()) + 2 * (FFrameSize + FBorderSize);
  if (FModel.Length() > 0) {
    w += Overhang() + 2 * FFrameSize;
    if (FBorderStyle != TBorderStyle::bsNone) w += 2 * FBorderSize;
  }
  return w;
}

bool TCustomXPEdit::IsValueChanged() { return FModel.Text() != FSavedText; }

void TCustomXPEdit::StoreValue() { FSavedText = FModel.Text(); }

void TCustomXPEdit::Loaded() {
  TXPCustomControl::Loaded();
  FModel.ClearUndo();
  FModified = false;
}

// ---- Properties ----

void TCustomXPEdit::SetAutoSize(bool v) {
  if (v == FAutoSize) return;
  FAutoSize = v;
  if (v) Perform(CM_FONTCHANGED, 0, 0);
}

void TCustomXPEdit::SetBackImage(const TAlphaBitmap* image) { FBackImage->Assign(image); }

void TCustomXPEdit::SetBorderStyle(TBorderStyle v) {
  if (v == FBorderStyle) return;
  FBorderStyle = v;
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
  if (v) TXPEditResourceManager::AddTransparentEdit(this);
  else TXPEditResourceManager::RemoveTransparentEdit(this);
  RecreateWnd();
  if (HandleAllocated()) UpdateButtonVisibility();
}

#define XP_EDIT_REPAINTING_SETTER(Name, Type, Field) \
  void TCustomXPEdit::Set##Name(Type v) {           \
    if (v == Field) return;                         \
    Field = v;                                      \
    Invalidate();                                   \
  }
XP_EDIT_REPAINTING_SETTER(FrameColor, TColor, FFrameColor)
XP_EDIT_REPAINTING_SETTER(SelectedColor, TColor, FSelectedColor)
XP_EDIT_REPAINTING_SETTER(SelectedTextColor, TColor, FSelectedTextColor)
XP_EDIT_REPAINTING_SETTER(HideSelection, bool, FHideSelection)
XP_EDIT_REPAINTING_SETTER(Layout, TTextLayout, FLayout)
XP_EDIT_REPAINTING_SETTER(UseColor, bool, FUseColor)
#undef XP_EDIT_REPAINTING_SETTER

void TCustomXPEdit::SetReadOnly(bool v) {
  if (v == FModel.ReadOnly()) return;
  FModel.SetReadOnly(v);
  Invalidate();
}

void TCustomXPEdit::SetHotTrack(bool v) {
  FHotTrack = v;
  UpdateHotTrack(false);
}

void TCustomXPEdit::UpdateHotTrack(bool hot) { XPEditUpdateHotTrack(Font(), hot && FTransparent && FHotTrack); }

// ---- Caret ----

TRect TCustomXPEdit::GetEditRect() {
  TRect r = ClientRect();
  const int inset = FFrameSize + FBorderSize;
  r.Left += inset;
  r.Top += inset;
  r.Right -= inset;
  r.Bottom -= inset;
  if ((GetLookAndFeelMode() != TLookAndFeelMode::lmClassic && Enabled()) || FLookAndFeel == xlfCustom) r.Bottom -= FExtraDelta;
  if (r.Right < r.Left) r.Right = r.Left;
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  return r;
}

void TCustomXPEdit::ApplyAreaWidth() {
  if (HandleAllocated()) FModel.SetAreaWidth(GetEditRect().Width());
}

TPoint TCustomXPEdit::CaretPoint() {
  const TRect r = GetEditRect();
  return {r.Left + FModel.TextWidth(FModel.FirstChar(), FModel.CaretPos()), r.Top};
}

void TCustomXPEdit::PlaceCaret() {
  if (!HandleAllocated()) return;
  const TPoint p = CaretPoint();
  if (FCaretCreated) SetCaretPos(p.X, p.Y);
  TCompositionForm form;
  form.dwStyle = CFS_POINT;
  form.ptCurrentPos = p;
  if (HIMC context = ImmGetContext(FHandle)) {
    ImmSetCompositionWindow(context, form);
    ImmReleaseContext(FHandle, context);
  }
}

void TCustomXPEdit::CreateEditCaret() {
  if (!HandleAllocated()) return;
  CreateCaret(FHandle, nullptr, 1, GetEditRect().Height());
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

void TCustomXPEdit::SetCaretPosition(int p) { FModel.SetCaretPosition(p, KeyHeld(VK_SHIFT) || FMouseSelect); }

int TCustomXPEdit::GetTextHeight() {
  int height = 0;
  WithMeasureDC([&](HDC dc) { height = XPEditTextHeight(dc); });
  return height;
}

void TCustomXPEdit::AdjustHeight() {
  Canvas().SetFont(Font());
  if (!HandleAllocated()) return;
  int needed = GetTextHeight() + 2 * (FBorderSize + FFrameSize) + FExtraDelta;
  if (FLookAndFeel == xlfNative && GetLookAndFeelMode() == TLookAndFeelMode::lmClassic && FBorderStyle == TBorderStyle::bsSingle && !FTransparent)
    needed += 2 * GetSystemMetrics(SM_CYEDGE);  // the sunken client edge
  if (FAutoSize || FHeight < needed) SetHeight(needed);
}

// ---- Window ----

void TCustomXPEdit::CreateParams(TCreateParams& params) {
  TXPCustomControl::CreateParams(params);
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
  Perform(CM_FONTCHANGED, 0, 0);
}

void TCustomXPEdit::Invalidate() {
  if (FTransparent && FParent && HandleAllocated() && FParent->HandleAllocated()) {
    // The parent's background under the edit and the siblings over it are painted again first.
    const TRect area = BoundsRect();
    InvalidateRect(FParent->Handle(), &area, true);
    for (int i = 0; i < FParent->ControlCount(); ++i) {
      auto* sibling = dynamic_cast<TWinControl*>(FParent->Controls(i));
      if (!sibling || sibling == this || !sibling->HandleAllocated() || !sibling->Showing()) continue;
      TRect both;
      const TRect r = sibling->BoundsRect();
      if (IntersectRect(both, area, r)) InvalidateRect(sibling->Handle(), nullptr, false);
    }
  }
  TXPCustomControl::Invalidate();
}

bool TCustomXPEdit::InTextArea(TPoint p) { return GetEditRect().Contains(p); }

void TCustomXPEdit::UpdateCursor() {
  if (IsDesigning()) return;
  SetCursor(InTextArea(GetCursorPos()) ? crIBeam : crDefault);
}

// ---- Keys and characters ----

void TCustomXPEdit::KeyDown(WORD& key, TShiftState shift) {
  TXPCustomControl::KeyDown(key, shift);
  if (key == 0) return;
  XPEditKeyDown(FModel, *this, key, shift);
}

void TCustomXPEdit::KeyPress(char16_t& key) {
  TXPCustomControl::KeyPress(key);
  if (key == 0 || FSuppressKeyPress > 0) return;
  FCharInput.KeyPress(FModel, *this, key);
}

void TCustomXPEdit::EditMoveCaret(int position) { SetCaretPosition(position); }

void TCustomXPEdit::EditStep(const std::function<void()>& step) { RunFlaggedEditStep(FInTextChanging, step); }

void TCustomXPEdit::EditCopy() { Check(CopyToClipboard()); }
void TCustomXPEdit::EditCut() { Check(CutToClipboard()); }
void TCustomXPEdit::EditPaste() { Check(PasteFromClipboard()); }
void TCustomXPEdit::EditUndo() { Check(Undo()); }

void TCustomXPEdit::WMImeComposition(TMessage& m) {
  FCharInput.ReadComposition(FHandle, m.LParam);
  TXPCustomControl::Dispatch(m);
}

// ---- Mouse ----

void TCustomXPEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TXPCustomControl::MouseDown(button, shift, x, y);
  bool tookFocus = false;
  if ((button == TMouseButton::mbLeft || button == TMouseButton::mbRight) && !Focused() && CanFocus()) {
    SetFocus();
    tookFocus = true;
  }
  if (button != TMouseButton::mbLeft || shift.Contains(ssDouble) || !InTextArea({x, y})) return;
  FModel.SetCaretPosition(FModel.PositionAtX(x - GetEditRect().Left), KeyHeld(VK_SHIFT));
  SetMouseCapture(true);
  FMouseSelect = true;
  if (tookFocus && AutoSelect) FNeedSelectAll = true;
}

void TCustomXPEdit::MouseMove(TShiftState shift, int x, int y) {
  TXPCustomControl::MouseMove(shift, x, y);
  UpdateCursor();
  if (!FMouseSelect) return;
  const int before = FModel.CaretPos();
  FModel.SetCaretPosition(FModel.PositionAtX(x - GetEditRect().Left), true);
  if (FModel.CaretPos() != before) FNeedSelectAll = false;
}

void TCustomXPEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (FMouseSelect) {
    SetMouseCapture(false);
    FMouseSelect = false;
  }
  if (FNeedSelectAll) {
    FNeedSelectAll = false;
    FModel.SelectAll();
  }
  TXPCustomControl::MouseUp(button, shift, x, y);
  if (button == TMouseButton::mbRight) ShowContextMenu(ClientToScreen({x, y}));
}

void TCustomXPEdit::CancelMouseSelect() {
  if (!FMouseSelect) return;
  FMouseSelect = false;
  if (MouseCapture()) SetMouseCapture(false);
}

void TCustomXPEdit::DblClick() {
  const TPoint p = GetCursorPos();
  if (InTextArea(p)) FModel.SelectWordAt(FModel.PositionAtX(p.X - GetEditRect().Left));
}

void TCustomXPEdit::MouseEnter(TMessage& m) {
  TXPCustomControl::MouseEnter(m);
  FHot = true;
  UpdateHotTrack(true);
  UpdateButtonVisibility();
  Invalidate();
}

void TCustomXPEdit::MouseLeave(TMessage& m) {
  TXPCustomControl::MouseLeave(m);
  FHot = false;
  UpdateHotTrack(false);
  UpdateButtonVisibility();
  Invalidate();
}

// ---- Context menu ----

TPopupMenu* TCustomXPEdit::GetPopupMenu() {
  if (PopupMenu) return PopupMenu;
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
      AdjustHeight();
      ApplyAreaWidth();
      FModel.SetFirstChar(FModel.FirstChar());
      return;
    case CM_ENTER:
      TXPCustomControl::Dispatch(m);
      if (AutoSelect && !KeyHeld(VK_LBUTTON)) FModel.SelectAll();
      else FModel.ScrollToCaret();
      return;
    case WM_CANCELMODE:
      CancelMouseSelect();
      TXPCustomControl::Dispatch(m);
      return;
    case WM_GETDLGCODE:
      TXPCustomControl::Dispatch(m);
      m.Result |= DLGC_WANTARROWS | DLGC_WANTCHARS;
      return;
    case WM_SETFOCUS:
      TXPCustomControl::Dispatch(m);
      Invalidate();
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
    case WM_SETTEXT: XPEditTextMessage(FModel, m, [this](std::string_view text) { SetText(text); }); return;
    case WM_IME_NOTIFY:
      if (m.WParam == IMN_SETOPENSTATUS || m.WParam == IMN_SETCOMPOSITIONWINDOW) {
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
      FModel.ScrollToCaret();
      PlaceCaret();
      return;
    case WM_ERASEBKGND:
      if (FTransparent && DoubleBuffered && !IsDesigning()) {
        PaintParentBackground(this, reinterpret_cast<HDC>(m.WParam));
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
  if (FModel.SetNumberType(type, loading)) NumberTypeChanged();
}

void TXPEdit::SetNumberRadix(TRadix radix) {
  const bool loading = (ComponentState() & (csLoading | csReading)) != 0;
  if (FModel.SetNumberRadix(radix, loading)) NumberTypeChanged();
}

void TXPEdit::SetNumberPrecision(TPrecision precision) {
  FModel.SetNumberPrecision(precision, (ComponentState() & (csLoading | csReading)) != 0);
}
