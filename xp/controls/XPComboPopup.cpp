// The combo box's drop-down list: its top-level window, opening and closing, the captured mouse
// and the keys it takes from the combo box while it is open.
#include <algorithm>

#include "base/RT_ScopedCounter.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Winapi.h"
#include "xp/XPLookAndFeel.h"
#include "xp/controls/XPCombo.h"

using namespace gui;

namespace {

constexpr int kMaxAutoDropWidth = 400;

// Releases count here as well as presses, so CapturedMouse also closes the list when a button is
// let go outside it.
bool IsButtonMessage(UINT msg) {
  return msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDOWN ||
         msg == WM_RBUTTONUP || msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDOWN || msg == WM_MBUTTONUP ||
         msg == WM_MBUTTONDBLCLK;
}

// Presses and double clicks without the releases: only these are handed on to a scroll bar or to
// the window under the point.
bool IsPressMessage(UINT msg) {
  return msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDOWN || msg == WM_RBUTTONDBLCLK ||
         msg == WM_MBUTTONDOWN || msg == WM_MBUTTONDBLCLK;
}


}  // namespace

TXPPopupListBox::TXPPopupListBox(TComponent* owner) : TXPPopupListBase(owner, csNoDesignVisible) {
  // A bar that tracks a press holds the capture meanwhile; the list takes it back at the release.
  for (TCustomXPScrollBar* bar : {VertScrollBar(), HorzScrollBar()}) {
    // The copy is taken before the replacement below, so that BarWindowProc can still run the
    // bar's own procedure.
    TWndMethod previous = bar->WindowProc;
    bar->WindowProc = [this, bar, previous](TMessage& m) { BarWindowProc(bar, previous, m); };
  }
}

TXPPopupListBox::~TXPPopupListBox() = default;

// Null when the owner is not a combo box, which is why the callers test the result before using
// it.
TXPCustomComboBox* TXPPopupListBox::Combo() const { return dynamic_cast<TXPCustomComboBox*>(Owner()); }

TWinControl* TXPPopupListBox::ComboControl() const { return Combo(); }

// ---- Window ----

bool TXPPopupListBox::HasBorder() {
  TXPCustomComboBox* combo = Combo();
  return !combo || combo->LookAndFeel() == xlfNative;
}

TColor TXPPopupListBox::GetBackColor() {
  TXPCustomComboBox* combo = Combo();
  if (combo && combo->LookAndFeel() == xlfCustom) return combo->Color();
  return TCustomXPListBox::GetBackColor();
}

void TXPPopupListBox::AdjustNonClientRect(TRect& rect) {
  TXPCustomComboBox* combo = Combo();
  if (combo && combo->LookAndFeel() == xlfCustom) {
    // Room for what PaintNonClientFrame draws: the outer pixel is the frame line and the second
    // one shows the combo box's colour.
    rect.Left += 2;
    rect.Top += 2;
    rect.Right -= 2;
    rect.Bottom -= 2;
    return;
  }
  TCustomXPListBox::AdjustNonClientRect(rect);
}

bool TXPPopupListBox::PaintNonClientFrame() {
  TXPCustomComboBox* combo = Combo();
  if (!combo || combo->LookAndFeel() != xlfCustom) return TCustomXPListBox::PaintNonClientFrame();
  // A window DC has its origin at the window's corner, not the client area's, so the rectangle
  // painted starts at 0,0.
  HDC dc = GetWindowDC(Handle());
  if (!dc) return true;
  TRect window;
  GetWindowRect(Handle(), window);
  const TRect whole{0, 0, window.Width(), window.Height()};
  HBRUSH brush = CreateSolidBrush(ColorToRGBValue(combo->Color()));
  const TColor frame = combo->FrameColor() == clDefault ? clWindowFrame : combo->FrameColor();
  HBRUSH pen = CreateSolidBrush(ColorToRGBValue(frame));
  FillRect(dc, whole, brush);
  FrameRect(dc, whole, pen);
  DeleteObject(brush);
  DeleteObject(pen);
  ReleaseDC(Handle(), dc);
  return true;
}

void TXPPopupListBox::FirstItemBecameCurrent() {
  TXPCustomComboBox* combo = Combo();
  if (!combo) return;
  // The raised counter keeps this from being reported as a change, and the qualified call goes
  // past the combo box's own SetText override.
  RunWithCounterRaised(combo->FSuppressChange, [&] { combo->TCustomXPEdit::SetText(Items().Strings(ItemIndex())); });
}

// ---- Opening and closing ----

void TXPPopupListBox::Popup(int x, int y) {
  TXPCustomComboBox* combo = Combo();
  if (!combo) return;
  // Hints stay off while the list is open; Close puts the saved value back.
  combo->FSaveShowHint = combo->ShowHint;
  combo->ShowHint = false;

  TakeFont(Parent()->Font(), combo->HotTrack());

  const TLookAndFeelMode mode = GetLookAndFeelMode();
  const int count = Items().Count();
  int width = combo->Width();
  if (combo->AutoDropWidth) {
    const int widest = WidestItem([combo](int i) { return combo->GetItemWidth(i); }, combo->DropDownCount());
    const int border = GetSystemMetrics(SM_CXBORDER) - (mode == TLookAndFeelMode::lmClassic ? 1 : 0);
    // The limit applies to the measured width only, never to the combo box's own. With a border
    // metric of 1 outside the classic mode, a widest item of 120 gives 120 + (1 + 3) * 2 = 128;
    // one of 500 is cut to 400, but a combo box 450 wide still gets a list of 450.
    width = std::max(std::min(widest + (border + 3) * 2, kMaxAutoDropWidth), combo->Width());
  }
  // An empty list still shows one row. With 3 items and a DropDownCount of 8 there are 3 rows; at
  // a row height of 16 and a border metric of 1 the window is 2 * 2 + 48 = 52 high, or 50 in the
  // classic mode.
  const int rows = std::max(1, std::min(combo->DropDownCount(), count));
  const int height = (GetSystemMetrics(SM_CYBORDER) + (mode != TLookAndFeelMode::lmClassic ? 1 : 0)) * 2 + RowHeight() * rows;
  PlaceOnMonitor(x, y, width, height);
  SetTopIndex(ItemIndex());
  SetVisible(true);
  // Makes the item matching the edit's text current, or none when the lookup gives -1, without the
  // text copy and events of Click.
  SelectSilently(combo->IndexOfItem(combo->Text()));

  fBarTracking = false;
  // Opening the hook comes last: from here on HookProc diverts the combo box's keys, so the list
  // must already be placed, visible and aligned.
  FHook.Open(combo->Handle(), TXPPopupListHook::TCloseOn::Deactivation);
}

void TXPPopupListBox::Close(bool success) {
  // Giving up the capture and the dropped-down state below can lead back here; the nested call
  // must not handle the text a second time.
  if (fClosingFlag > 0) return;
  RunWithCounterRaised(fClosingFlag, [&] {
    TXPCustomComboBox* combo = Combo();
    fBarTracking = false;
    // The result separates a real close from a call on a list that was not open: the latter only
    // resets the dropped-down state and leaves text, selection and hint setting alone.
    const bool wasOpen = FHook.Close(TXPPopupListHook::TCapture::ListAndChildren);
    if (!combo) return;
    combo->SetDroppedDown(false);
    if (!wasOpen) return;
    if (success) {
      // Without a current item the typed text stays as it is, even on success.
      if (ItemIndex() >= 0) combo->TCustomXPEdit::SetText(Items().Strings(ItemIndex()));
      combo->CreateEditCaret();
      if (combo->Style() == csDropDown) combo->TCustomXPEdit::SelectAll();
    } else {
      SelectSilently(combo->IndexOfItem(combo->Text()));
    }
    combo->ShowHint = combo->FSaveShowHint;
  });
}

void TXPPopupListBox::Click() {
  TXPCustomComboBox* combo = Combo();
  if (fSilent > 0 || !combo) return;
  const std::string text = CurrentItemText();
  // The text is set with change reports suppressed, then Change is called explicitly under
  // FExternalTextChanging, so handlers already see the new text. Select follows only if Change did
  // not throw.
  RunWithCounterRaised(combo->FSuppressChange, [&] { combo->TCustomXPEdit::SetText(text); });
  combo->FExternalTextChanging = true;
  try {
    combo->Change();
  } catch (...) {
    combo->FExternalTextChanging = false;
    throw;
  }
  combo->FExternalTextChanging = false;
  combo->Select();
}

// ---- Keys of the combo box while the list is open ----

LRESULT TXPPopupListBox::HookProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg >= WM_KEYFIRST && msg <= WM_KEYLAST && FHook.IsOpen()) {
    TMessage m{msg, wParam, lParam, 0};
    ListKeyMessage(m, hwnd);
    return m.Result;
  }
  return FHook.CallComboProc(hwnd, msg, wParam, lParam);
}

void TXPPopupListBox::ListKeyMessage(TMessage& m, HWND hwnd) {
  const TWindowProc previous = FHook.ComboProc();
  auto toCombo = [&] { m.Result = CallWindowProc(previous, hwnd, m.Msg, m.WParam, m.LParam); };
  TXPCustomComboBox* combo = Combo();
  const TShiftState shift = KeyDataToShiftState(m.LParam);
  WORD key = static_cast<WORD>(m.WParam);
  if (m.Msg == WM_KEYDOWN) {
    // Only the plain keys close the list; with a modifier held they go through the checks below
    // like other keys.
    if ((key == VK_RETURN || key == VK_ESCAPE) && shift == TShiftState{}) {
      Close(key == VK_RETURN);
      return;
    }
    if (IsListKey(key)) {
      KeyDown(key, shift);
      return;
    }
    toCombo();
    return;
  }
  // Alt with an arrow arrives as a system key message, so the WM_KEYDOWN branch does not see it.
  // It closes the list and accepts the current item.
  if (m.Msg == WM_SYSKEYDOWN && (key == VK_UP || key == VK_DOWN) && shift.Contains(ssAlt) && combo &&
      combo->AltArrowToggles()) {
    Close(true);
    return;
  }
  toCombo();
}

// ---- The captured mouse ----

bool TXPPopupListBox::CapturedMouse(TMessage& m) {
  TPoint screen;
  if (TXPPopupListHook::OutsideList(*this, m, screen)) {
    if (IsButtonMessage(m.Msg)) PressOutside(m, screen);
    return true;  // moves outside are ignored
  }
  // A press on one of the bars is left to the bar.
  for (TCustomXPScrollBar* bar : {VertScrollBar(), HorzScrollBar()}) {
    if (!IsPressMessage(m.Msg) || !bar->IsShowing() || !bar->HandleAllocated()) continue;
    const TPoint p = bar->ScreenToClient(screen);
    if (!bar->ClientRect().Contains(p)) continue;
    // The capture sends the press to the list, so the bar gets it only through this call, in its
    // own client coordinates.
    SendMessage(bar->Handle(), m.Msg, m.WParam, MAKELPARAM(p.X, p.Y));
    return true;
  }
  if (TrackMouseMove(m)) return false;
  // Letting the left button go inside the list accepts the current item.
  if (m.Msg == WM_LBUTTONUP) {
    Close(true);
    return true;
  }
  return false;
}

void TXPPopupListBox::PressOutside(TMessage& m, TPoint screen) {
  TXPCustomComboBox* combo = Combo();
  // Determined before closing, and the flags are set before the press is handed on, because the
  // combo box may receive that press and treat its next open request as a close.
  const bool onCombo = combo && combo->PointInWindow(screen);
  Close(false);
  if (combo) {
    combo->Flag1 = onCombo;
    combo->Flag2 = false;
  }
  if (!IsPressMessage(m.Msg)) return;
  // The press goes on to this process's window under the point (none: another program's).
  HWND target = WindowFromPoint(screen);
  if (!target) return;
  const LRESULT hit = SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(screen.X, screen.Y));
  // The target can be destroyed while it answers the hit test, so its handle is checked again.
  if (!IsWindow(target) || hit == HTNOWHERE || hit == HTTRANSPARENT) return;
  if (hit == HTCLIENT) {
    TPoint p = screen;
    gui::ScreenToClient(target, p);
    SendMessage(target, m.Msg, m.WParam, MAKELPARAM(p.X, p.Y));
  } else {
    // Client and non-client mouse messages run in the same order, so shifting the base converts
    // one to the other: WM_LBUTTONDOWN, 0x201 - 0x200 + 0xA0 = 0xA1, is WM_NCLBUTTONDOWN. These
    // carry the hit code and screen coordinates.
    SendMessage(target, m.Msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE, static_cast<WPARAM>(hit), MAKELPARAM(screen.X, screen.Y));
  }
}

void TXPPopupListBox::BarWindowProc(TCustomXPScrollBar* bar, const TWndMethod& previous, TMessage& m) {
  // The bar finishes its own release first; taking the capture earlier would interrupt its
  // tracking. The list may have closed meanwhile, hence the checks that follow.
  previous(m);
  if (m.Msg == WM_LBUTTONUP && FHook.IsOpen() && HandleAllocated() && bar->HandleAllocated() && GetCapture() != Handle()) {
    fBarTracking = false;
    SetCapture(Handle());
  }
}
