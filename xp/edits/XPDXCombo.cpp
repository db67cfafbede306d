// The in-place combo box: items and text, opening and closing the pop-up list, the keys, the
// wheel, type-ahead and the classic buttons.
#include "xp/edits/XPDXCombo.h"

#include <algorithm>

#include "base/RT_ScopedCounter.h"
#include "base/RT_Text.h"
#include "platform/gui/Forms.h"
#include "xp/XPLookAndFeel.h"
#include "xp/controls/XPComboMeasures.h"
#include "xp/edits/XPEditResources.h"

using namespace gui;
using namespace xpdx;

namespace {

// Caps the measured item width only, so a wider combo box still wins and 8 pixels are added
// afterwards: items of 500 beside a combo box of 150 give 408, and a combo box of 450 gives 458.
constexpr int kDXMaxDropWidth = 400;
// Longest pause in milliseconds that still extends the typed prefix: the test is "greater than",
// so a gap of 499 continues it and 500 starts a new one.
constexpr uint32_t kDXTypeAheadMs = 499;


bool IsDXButtonMessage(UINT msg) {
  return msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDOWN ||
         msg == WM_RBUTTONUP || msg == WM_MBUTTONDOWN || msg == WM_MBUTTONUP;
}

// The first n characters of a UTF-8 text.
std::string FirstChars(const std::string& text, std::size_t n) {
  // Cuts by code points, not bytes, so a multi-byte character is never split. When n exceeds the
  // length, the whole text comes back.
  const std::u32string t = Utf8ToUtf32(text);
  return Utf32ToUtf8(std::u32string_view(t).substr(0, std::min(n, t.size())));
}

// Counts code points: "é" is 1 here although it takes two bytes in UTF-8. Search uses this count
// for prefix lengths and selection positions.
std::size_t CharCount(std::string_view text) { return Utf8ToUtf32(std::string(text)).size(); }

}  // namespace

// ---- The pop-up list ----

TXPDXPopupListBox::TXPDXPopupListBox(TComponent* owner) : TXPPopupListBase(owner, 0) {}

TXPDXPopupListBox::~TXPDXPopupListBox() = default;

// The owner is the combo box that created the list. The cast gives null for any other owner, so
// callers test the result.
TXPDXCustomComboBox* TXPDXPopupListBox::Combo() const { return dynamic_cast<TXPDXCustomComboBox*>(Owner()); }

TWinControl* TXPDXPopupListBox::ComboControl() const { return Combo(); }

void TXPDXPopupListBox::Popup(int x, int y) {
  TXPDXCustomComboBox* combo = Combo();
  if (!combo) return;
  TakeFont(combo->Parent() ? combo->Parent()->Font() : combo->Font(), combo->HotTrack());
  const int count = Items().Count();
  int width = combo->Width();
  if (combo->AutoDropWidth) {
    int widest = WidestItem([combo](int i) { return combo->GetItemWidth(i); }, combo->DropDownCount());
    widest += 2 * (GetSystemMetrics(SM_CXBORDER) + 2);
    width = std::max(std::min(widest, kDXMaxDropWidth), combo->Width()) + 8;
  }
  // An empty list still opens one row high. With a DropDownCount of 8, 3 items give 3 rows and 20
  // items give 8.
  const int rows = std::max(1, std::min(combo->DropDownCount(), count));
  // Two system border heights round the rows; a list whose look draws a wider frame (the own look's
  // two-pixel frame) gets that frame instead, so that the rows fit without a scroll bar.
  SetBounds(x, y, width, RowHeight() * rows + 2 * GetSystemMetrics(SM_CYBORDER));
  // The frame can only be measured on a window that already has bounds, hence the provisional
  // SetBounds first. A window height of 104 with a client height of 100 means a frame of 4, and
  // the final placement uses that.
  TRect windowRect, clientRect;
  GetWindowRect(Handle(), windowRect);
  GetClientRect(Handle(), clientRect);
  const int frame = std::max(2 * GetSystemMetrics(SM_CYBORDER), windowRect.Height() - clientRect.Height());
  PlaceOnMonitor(x, y, width, frame + RowHeight() * rows);
  SetVisible(true);
  SetTopIndex(ItemIndex());
  // The selection follows the combo box's text. IndexOfItem gives -1 for a text that is no item,
  // and then no row is selected.
  SelectSilently(combo->IndexOfItem(combo->Text()));
  FHook.Open(combo->Handle(), TXPPopupListHook::TCloseOn::AnyActivation);
}

// Closing moves the focus and runs handlers, which can call Close again (WM_KILLFOCUS does so
// while the list counts as open). fClosing stops that recursion, and wasOpen keeps a close of an
// already closed list from firing CloseUp.
void TXPDXPopupListBox::Close(bool success) {
  if (fClosing > 0) return;
  RunWithCounterRaised(fClosing, [&] {
    TXPDXCustomComboBox* combo = Combo();
    const bool wasOpen = FHook.Close(TXPPopupListHook::TCapture::ListOnly);
    if (!combo || !wasOpen) return;
    // Cleared before the focus moves and CloseUp runs, so handlers and WM_KILLFOCUS already see a
    // closed combo box.
    combo->FDroppedDown = false;
    if (combo->CanFocus() && !combo->Focused()) combo->SetFocus();
    combo->Invalidate();
    combo->CloseUp();
    if (success) {
      // With no row selected the typed text stays as it is.
      if (ItemIndex() >= 0) combo->SetTextSilently(Items().Strings(ItemIndex()));
      combo->CreateEditCaret();
      if (combo->Style() == csDropDown) combo->TCustomXPDXEdit::SelectAll();
    } else {
      // Here the text is kept and the list's selection is matched to it, not the other way round.
      const std::string text = combo->Text();
      RunWithCounterRaised(combo->FSuppressChange, [&] { SelectSilently(combo->IndexOfItem(text)); });
    }
  });
}

void TXPDXPopupListBox::Click() {
  TXPDXCustomComboBox* combo = Combo();
  // A raised fSilent marks a selection made by the program, which must not be written back as if
  // the user had picked it.
  if (fSilent > 0 || !combo) return;
  // FSuppressChange covers the text write, during which WM_SETTEXT also skips looking the item up
  // again. Change and Select then run once each.
  RunWithCounterRaised(combo->FSuppressChange, [&] { combo->TCustomXPDXEdit::SetText(CurrentItemText()); });
  combo->Change();
  combo->Select();
}

void TXPDXPopupListBox::KeyDown(WORD& key, TShiftState shift) {
  if (IsListKey(key)) {
    TXPPopupListBase::KeyDown(key, shift);
    return;
  }
  // Other keys go to the combo box's key handling.
  if (TXPDXCustomComboBox* combo = Combo(); combo && combo->OnKeyDown) combo->OnKeyDown(combo, key, shift);
}

// Receives the combo box window's messages while the list is open. It keeps the key presses for
// the list and hands everything else, typed characters included, to the previous window procedure.
LRESULT TXPDXPopupListBox::HookProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const TWindowProc previous = FHook.ComboProc();
  auto toCombo = [&] {
    return previous ? CallWindowProc(previous, hwnd, msg, wParam, lParam) : DefWindowProc(hwnd, msg, wParam, lParam);
  };
  // The open test also matters for a key that arrives after the list has closed: it must reach the
  // combo box normally.
  if (msg < WM_KEYFIRST || msg > WM_KEYLAST || !FHook.IsOpen()) return toCombo();
  const TShiftState shift = KeyDataToShiftState(lParam);
  WORD key = static_cast<WORD>(wParam);
  if (msg == WM_KEYDOWN) {
    // Only without modifiers: Return closes and takes the selected item, Escape closes without
    // taking it. With Shift or Ctrl held they are handled like other keys.
    if ((key == VK_RETURN || key == VK_ESCAPE) && shift == TShiftState{}) {
      Close(key == VK_RETURN);
      return 0;
    }
    KeyDown(key, shift);
    return 0;
  }
  // Windows sends keys pressed with Alt as WM_SYSKEYDOWN, so this pair needs its own test. It
  // mirrors Alt+Up and Alt+Down in the combo box's KeyDown, which open the list.
  if (msg == WM_SYSKEYDOWN && (key == VK_UP || key == VK_DOWN) && shift.Contains(ssAlt)) {
    Close(true);
    return 0;
  }
  return toCombo();  // characters: the combo box's type-ahead
}

// Returns true when the message is used up. A press outside closes the list without taking an
// item, a press on a row selects it, and the release inside the list closes it and takes the
// selection.
bool TXPDXPopupListBox::CapturedMouse(TMessage& m) {
  const TPoint client{m.XPos(), m.YPos()};
  TPoint screen;
  if (TXPPopupListHook::OutsideList(*this, m, screen)) {
    if (!IsDXButtonMessage(m.Msg)) return true;  // moves outside go nowhere
    TXPDXCustomComboBox* combo = Combo();
    const bool onCombo = combo && combo->PointInWindow(screen);
    Close(false);
    if (combo) {
      // Set after Close and before the press is passed on, because that same press may reach the
      // combo box's button and DoButtonClick must then know that it has just closed the list.
      combo->Flag1 = onCombo;
      combo->Flag2 = false;
    }
    if (m.Msg == WM_LBUTTONDOWN || m.Msg == WM_RBUTTONDOWN || m.Msg == WM_MBUTTONDOWN) {
      // The press goes on to this process's window under the point.
      HWND target = WindowFromPoint(screen);
      // WM_NCHITTEST takes screen coordinates while the button messages take client coordinates,
      // hence the conversion. Presses on a caption or border are not passed on.
      if (target && SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(screen.X, screen.Y)) == HTCLIENT) {
        TPoint p = screen;
        gui::ScreenToClient(target, p);
        SendMessage(target, m.Msg, m.WParam, MAKELPARAM(p.X, p.Y));
      }
    }
    return true;
  }
  if (TrackMouseMove(m)) return true;
  if (m.Msg == WM_LBUTTONDOWN) {
    const int index = ItemAtPos(client, true);
    if (index >= 0 && index < Items().Count()) {
      // The silent selection does not report the pick, so Click is called explicitly. A press
      // below the last row selects nothing but is still used up.
      SelectSilently(index);
      Click();
    }
    return true;
  }
  if (m.Msg == WM_LBUTTONUP) {
    Close(true);
    return true;
  }
  return false;
}

// ---- The combo box ----

TXPDXCustomComboBox::TXPDXCustomComboBox(TComponent* owner) : TXPDXCustomButtonEdit(owner) {
  // The combo box must be the owner, since Combo() finds it that way.
  FPopupListBox = new TXPDXPopupListBox(this);
  FPopupListBox->SetParent(this);
  FPopupListBox->SetItemIndex(-1);
  FCaseSensitive = true;
  FPopupListBox->Items().SetCaseSensitive(false);
  FButton2 = new TXPDXEditButton(this);
  // Placed at the right edge before aligning, so that alRight puts this button outermost.
  FButton2->SetLeft(Width());
  FButton2->SetAlign(TAlign::alRight);
  FButton2->SetParent(this);
  FButton2->OnClick = [this](::TObject*) { ButtonTwoClicked(); };
  UpdateButtonVisibility();
  AutoDropWidth = true;
}

TXPDXCustomComboBox::~TXPDXCustomComboBox() {
  // Close calls back into the combo box and finds it by a dynamic_cast, which still succeeds in
  // this destructor but would not in a base class's.
  if (FPopupListBox) FPopupListBox->Close(false);
}

void TXPDXCustomComboBox::ButtonTwoClicked() {
  // A handler replaces the default action; the two never both run.
  if (OnButton2Click) OnButton2Click(this);
  else DoButton2Click();
}

void TXPDXCustomComboBox::CreateHandle() {
  TXPDXCustomButtonEdit::CreateHandle();
  FButton->SetWidth(GetScrollBarSize());
  FButton2->SetWidth(GetScrollBarSize());
  ApplyAreaWidth();
}

bool TXPDXCustomComboBox::PointInWindow(TPoint screen) { return PointInControlWindow(this, screen); }

int TXPDXCustomComboBox::GetItemWidth(int index) {
  // Measuring needs the canvas of an existing window, so without a handle the width is 0, as for
  // an index out of range.
  if (index < 0 || index >= Items().Count() || !HandleAllocated()) return 0;
  return ComboItemTextWidth(Canvas(), Font(), Items().Strings(index));
}

// ---- Items and text ----

int TXPDXCustomComboBox::IndexOfItem(std::string_view text) {
  // The first match wins among duplicates. The comparison follows the list's case rule, not
  // FCaseSensitive directly.
  TXPListBoxStrings& items = Items();
  for (int i = 0; i < items.Count(); ++i) {
    const std::string item = items.Strings(i);
    if (items.CaseSensitive() ? item == text : SameText(item, text)) return i;
  }
  return -1;
}

void TXPDXCustomComboBox::SetTextSilently(std::string_view text) {
  // While FIgnoreSetText is raised, WndProc answers WM_SETTEXT without acting on it, so the list's
  // selection is not looked up again from the text.
  RunWithCounterRaised(FIgnoreSetText, [&] { TCustomXPDXEdit::SetText(text); });
}

void TXPDXCustomComboBox::SetItemIndex(int index) {
  RunWithCounterRaised(FPopupListBox->fSilent, [&] { FPopupListBox->SetItemIndex(index); });
  // Read back rather than reusing the argument, so the text matches what the list really selected.
  // An index of -1 empties the text. No change event is fired here; callers such as moveTo do
  // that.
  const int current = FPopupListBox->ItemIndex();
  SetTextSilently(current >= 0 ? Items().Strings(current) : std::string());
}

void TXPDXCustomComboBox::SetStyle(TXPComboBoxStyle style) {
  if (style == csSimple) style = csDropDown;
  FStyle = style;
  FPopupListBox->SetStyle(style == csOwnerDrawFixed ? lbOwnerDrawFixed : lbStandard);
  // A list style may only show one of its items. Text that matches no item is cleared; text that
  // matches takes the item's own spelling, for example "red" becomes "Red" when case is ignored.
  if (IsListStyle()) {
    const int index = IndexOfItem(Text());
    if (index < 0) SetTextSilently("");
    else SetItemIndex(index);
  }
  Invalidate();
}

void TXPDXCustomComboBox::SetText(std::string_view text) {
  if (FStyle == csDropDownList) {
    // Text that matches no item gives -1, which empties the combo box.
    SetItemIndex(IndexOfItem(text));
    return;
  }
  TCustomXPDXEdit::SetText(text);
}

void TXPDXCustomComboBox::SetEditingText(std::string_view text) {
  TCustomXPDXEdit::SetEditingText(text);
  // The text is accepted even if no item equals it; the list then simply has no selection.
  RunWithCounterRaised(FPopupListBox->fSilent, [&] { FPopupListBox->SetItemIndex(IndexOfItem(text)); });
}

void TXPDXCustomComboBox::Prepare(const TdxInplaceEditParams& params) {
  if (params.Column) {
    // A pick column passes its case rule, items and sorting.
    SetCaseSensitive(params.Column->PickCaseSensitive);
    Items().Clear();
    for (const std::string& item : params.Column->PickItems) Items().Add(item);
    SetSorted(params.Column->PickSorted);
    // Runs after the items are filled, because SetStyle looks the current text up in them.
    if (params.Column->EditorKind == TdxEditorKind::ekPick) SetStyle(csDropDownList);
  }
  TXPDXCustomButtonEdit::Prepare(params);
}

void TXPDXCustomComboBox::SetCaseSensitive(bool v) {
  if (v == FCaseSensitive) return;
  FCaseSensitive = v;
  Items().SetCaseSensitive(v);
}

void TXPDXCustomComboBox::Clear() {
  TCustomXPDXEdit::Clear();
  Items().Clear();
}

void TXPDXCustomComboBox::ClearSelection() {
  RunWithCounterRaised(FPopupListBox->fSilent, [&] { FPopupListBox->SetItemIndex(-1); });
  TCustomXPDXEdit::ClearSelection();
}

// ---- Opening and closing ----

void TXPDXCustomComboBox::DoButtonClick() {
  if ((ComponentState() & csLoading) || ReadOnly()) return;
  // Makes a press on the combo box toggle the list. The press closes the open list and sets Flag1;
  // the click it causes lands here and turns Flag1 into Flag2; SetDroppedDown(true) then reads
  // Flag2 as false, and the list stays closed instead of opening again.
  if (Flag1) {
    Flag1 = false;
    Flag2 = true;
  }
  SetDroppedDown(true);
}

void TXPDXCustomComboBox::SetDroppedDown(bool v) {
  // Must come before FDroppedDown is set, since UpdateHotTrack ignores calls while the list is
  // open.
  UpdateHotTrack(false);
  // Flag2 serves once: it turns this one request into a close and is reset.
  if (Flag2) {
    Flag2 = false;
    v = false;
  }
  if (v == FDroppedDown) return;
  if (!v) {
    FPopupListBox->Close(false);
    return;
  }
  // Set before DropDown, so the handler sees an open combo box. The handler runs before Popup
  // counts and measures the items, so it can still fill them.
  FDroppedDown = true;
  DropDown();
  if (CanFocus() && !Focused()) SetFocus();
  const TPoint p = ClientToScreen({0, Height()});
  // Moves the list up over the combo box's lower edge: with an edge height of 2 it starts 3 pixels
  // above the bottom.
  FPopupListBox->Popup(p.X, p.Y - (GetSystemMetrics(SM_CYEDGE) + 1));
  Invalidate();
}

void TXPDXCustomComboBox::DropDown() {
  if (OnDropDown) OnDropDown(this);
}
void TXPDXCustomComboBox::CloseUp() {
  if (OnCloseUp) OnCloseUp(this);
}
void TXPDXCustomComboBox::Select() {
  if (OnSelect) OnSelect(this);
}

void TXPDXCustomComboBox::ClickButton() { ButtonTwoClicked(); }

// ---- Buttons ----

void TXPDXCustomComboBox::UpdateButtonVisibility() {
  TXPDXCustomButtonEdit::UpdateButtonVisibility();
  if (!FButton2) return;
  const bool visible = IsButtonVisible(FButton2, FShowButton2);
  if (visible != FButton2->Visible()) {
    // Moved to the right edge before it is shown, so that alignment puts it outermost again.
    FButton2->SetLeft(Width());
    FButton2->SetVisible(visible);
  }
}

void TXPDXCustomComboBox::SetShowButton2(bool v) {
  if (v == FShowButton2) return;
  FShowButton2 = v;
  UpdateButtonVisibility();
  ApplyAreaWidth();
  Invalidate();
}

TGraphic* TXPDXCustomComboBox::GetButtonGlyph(TXPDXEditButton* button) {
  return button == FButton ? static_cast<TGraphic*>(TXPEditResourceManager::ComboButtonGlyph())
                           : static_cast<TGraphic*>(TXPEditResourceManager::EllipsisGlyph());
}

void TXPDXCustomComboBox::DrawButton(TXPDXEditButton* button) {
  TCanvas& canvas = button->Canvas();
  TRect r = button->ClientRect();
  // A column of the button face at the left, then the raised (or pressed) edge.
  canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  canvas.Brush().SetColor(clBtnFace);
  canvas.FillRect(Rect(r.Left, r.Top, r.Left + 1, r.Bottom));
  r.Left += 1;
  // State 3 draws the sunken edge and shifts the arrow; state 4 below takes the grey text colour.
  const bool pressed = button->ButtonState() == 3;
  DrawEdge(canvas.Handle(), r, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_MIDDLE | BF_ADJUST);
  // The arrow's width is kept odd so that its tip lies on a middle pixel. An inner width of 14
  // gives 7 and a half of 3, so the points are at left, left + 6 and left + 3; a width of 16 gives
  // 8, raised to 9.
  int width = r.Width() / 2;
  if (width % 2 == 0) ++width;
  const int half = width / 2;
  int left = r.Left + (r.Width() - width) / 2;
  // Centres the arrow, one pixel higher when the height is odd. For Top 1, Bottom 18 and half 3
  // this is (19 - 3) / 2 = 8, then 7.
  int top = (r.Top + r.Bottom - half) / 2;
  if (r.Height() % 2 == 1) --top;
  if (pressed) {
    ++left;
    ++top;
  }
  const TColor color = button->ButtonState() == 4 ? clGrayText : clBtnText;
  canvas.Pen().SetColor(color);
  canvas.Brush().SetColor(color);
  canvas.Polygon({{left, top}, {left + width - 1, top}, {left + half, top + half}});
}

TRect TXPDXCustomComboBox::GetButtonRect() {
  TRect r = TXPDXCustomButtonEdit::GetButtonRect();
  if (FButton2 && FButton2->Visible()) {
    const TRect b = FButton2->BoundsRect();
    // An empty base rectangle is replaced, not united, because its coordinates would otherwise
    // stretch the result.
    r = r.IsEmpty() ? b : Rect(std::min(r.Left, b.Left), std::min(r.Top, b.Top), std::max(r.Right, b.Right), std::max(r.Bottom, b.Bottom));
  }
  return r;
}

TRect TXPDXCustomComboBox::GetEditRect() {
  TRect r = TXPDXCustomButtonEdit::GetEditRect();
  // Never moves the right edge past the left one, so a very narrow control gives an empty
  // rectangle and not a negative width.
  if (FShowButton2 && FButton2) r.Right = std::max(r.Left, r.Right - FButton2->Width());
  return r;
}

int TXPDXCustomComboBox::GetAutoWidth() {
  int w = TXPDXCustomButtonEdit::GetAutoWidth();
  if (FButton2 && FButton2->Visible()) w += FButton2->Width();
  return w;
}

// ---- List styles ----

void TXPDXCustomComboBox::SetCaretPosition(int p) { TCustomXPDXEdit::SetCaretPosition(FStyle == csDropDownList ? 0 : p); }

void TXPDXCustomComboBox::CreateEditCaret() {
  // Close asks for a caret whatever the style is; this test keeps it out of the list styles, whose
  // text is not edited in place.
  if (IsListStyle()) return;
  TCustomXPDXEdit::CreateEditCaret();
}

void TXPDXCustomComboBox::UpdateHotTrack(bool hot) {
  // Freezes the hot state while the list is open.
  if (FDroppedDown) return;
  TCustomXPDXEdit::UpdateHotTrack(hot);
}

void TXPDXCustomComboBox::PaintText(const TRect& rect, TColor back, TColor text, TColor selBack, TColor selText) {
  // The list styles show focus by colouring the whole text. While the list is open, or without
  // focus, the ordinary painting is used.
  if (!IsListStyle() || !Focused() || FDroppedDown) {
    TCustomXPDXEdit::PaintText(rect, back, text, selBack, selText);
    return;
  }
  // Focused and closed: the whole text in the selection colours, with a focus rectangle.
  TRect area = Rect(rect.Left, rect.Top, rect.Right, rect.Bottom + 2);
  TCanvas& canvas = Canvas();
  canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  // A transparent control keeps its background: nothing is filled and the text takes the normal
  // colour instead of the selection's.
  canvas.Brush().SetColor(FTransparent ? back : selBack);
  if (!FTransparent) canvas.FillRect(area);
  canvas.SetFont(Font());
  canvas.Font().SetColor(FTransparent ? text : selText);
  canvas.Brush().SetStyle(TBrushStyle::bsClear);
  TRect t = area;
  DrawText(canvas.Handle(), Text(), t, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
  canvas.Font().SetColor(clWindowText);
  canvas.Brush().SetColor(clWindow);
  canvas.DrawFocusRect(Rect(area.Left - 1, area.Top - 1, area.Right + 1, area.Bottom + 1));
}

void TXPDXCustomComboBox::DblClick() {
  if (IsListStyle()) return;
  TCustomXPDXEdit::DblClick();
}

bool TXPDXCustomComboBox::WantsKey(WORD key, TShiftState shift) {
  // Up and Down are wanted even when the list is closed, since they move through the items. Return
  // and Escape are wanted only to close an open list, and only without modifiers.
  if (key == VK_UP || key == VK_DOWN) return true;
  return FDroppedDown && (key == VK_RETURN || key == VK_ESCAPE) && shift == TShiftState{};
}

// ---- Keys ----

void TXPDXCustomComboBox::KeyDown(WORD& key, TShiftState shift) {
  const bool alt = shift.Contains(ssAlt);
  if (ReadOnly()) {
    // A read-only combo box passes on just the caret keys and Insert, and only in csDropDown
    // style. Every other key is zeroed, so neither the item nor the list's state changes.
    if (FStyle == csDropDown && (key == VK_END || key == VK_HOME || key == VK_LEFT || key == VK_RIGHT || key == VK_INSERT)) {
      TXPDXCustomButtonEdit::KeyDown(key, shift);
      return;
    }
    key = 0;
    return;
  }
  if ((key == VK_UP || key == VK_DOWN) && alt) {
    DoButtonClick();
    key = 0;
    return;
  }
  const int count = Items().Count();
  // Clamps the target and fires the events only on a real move. With 5 items and index 4, Down
  // asks for 5, gets 4 and does nothing; from index -1, both Up and Down go to 0.
  auto moveTo = [&](int index) {
    if (count == 0) return;
    index = std::clamp(index, 0, count - 1);
    if (index == ItemIndex()) return;
    SetItemIndex(index);
    Change();
    Select();
  };
  if (IsListStyle()) {
    switch (key) {
      case VK_END: moveTo(count - 1); break;
      case VK_HOME: moveTo(0); break;
      case VK_LEFT:
      case VK_UP: moveTo(std::max(ItemIndex() - 1, 0)); break;
      case VK_RIGHT:
      case VK_DOWN: moveTo(ItemIndex() + 1); break;
      default:
        // The in-place base still sees the keys of the grid.
        TdxInplaceEdit::KeyDown(key, shift);
        return;
    }
    key = 0;
    return;
  }
  // Runs first, so if the inherited handling zeroes the key, the move below is skipped.
  TXPDXCustomButtonEdit::KeyDown(key, shift);
  if (key == VK_UP || key == VK_DOWN) {
    moveTo(key == VK_UP ? std::max(ItemIndex() - 1, 0) : ItemIndex() + 1);
    TCustomXPDXEdit::SelectAll();
    key = 0;
  }
}

// Selects the next item that begins with s, ignoring case, and returns whether one was found. List
// styles show the item; otherwise the typed text is completed from it.
bool TXPDXCustomComboBox::Search(std::string_view s) {
  if (s.empty()) {
    RunWithCounterRaised(FPopupListBox->fSilent, [&] { FPopupListBox->SetItemIndex(-1); });
    Change();
    return false;
  }
  const int count = Items().Count();
  const int current = ItemIndex();
  // The search starts after the current item and wraps round, trying the current one last: with 5
  // items and index 2 the order is 3, 4, 0, 1, 2. Typing the same prefix again therefore steps
  // through the matches.
  int start = current + 1;
  // If item 0 is selected but the text no longer shows it, item 0 is tried first and not last.
  if (current == 0 && Text() != Items().Strings(0)) start = 0;
  const std::size_t n = CharCount(s);
  int found = -1;
  for (int k = 0; k < count; ++k) {
    const int i = (start + k) % count;
    const std::string item = Items().Strings(i);
    // The length test rules out items shorter than the typed text, for which FirstChars would
    // return the whole item.
    if (SameText(FirstChars(item, n), s) && CharCount(item) >= n) {
      found = i;
      break;
    }
  }
  if (found < 0) return false;
  RunWithCounterRaised(FPopupListBox->fSilent, [&] { FPopupListBox->SetItemIndex(found); });
  const std::string item = Items().Strings(found);
  if (IsListStyle()) {
    // The text now shows the whole item, so the typed prefix has to be kept separately for the
    // next key.
    FFilter = std::string(s);
    SetTextSilently(item);
  } else {
    const std::u32string whole = Utf8ToUtf32(item);
    // Keeps the typed characters as typed and adds the item's rest. Typing "ap" with the item
    // "Apple" gives "apple" with "ple" selected (start 2, length 3), so the next character
    // replaces the completion.
    const std::string completed = std::string(s) + Utf32ToUtf8(std::u32string_view(whole).substr(n));
    FInTextChanging = true;
    FModel.AssignText(Utf8ToUtf32(completed));
    FInTextChanging = false;
    FText = FModel.Text();
    FModel.SetSelStart(static_cast<int>(n));
    FModel.SetSelLength(static_cast<int>(CharCount(completed)) - static_cast<int>(n));
    Change();
  }
  // Finding the current item again fires no OnClick and does not open the list.
  if (found != current) {
    if (OnClick) OnClick(this);
    if (IsListStyle() && !FDroppedDown) SetDroppedDown(true);
  }
  return true;
}

void TXPDXCustomComboBox::KeyPress(char16_t& key) {
  if (ReadOnly() || !AutoComplete) {
    TXPDXCustomButtonEdit::KeyPress(key);
    return;
  }
  // Only OnKeyPress runs in the inherited handling.
  RunWithCounterRaised(FSuppressKeyPress, [&] { TXPDXCustomButtonEdit::KeyPress(key); });
  // A handler that zeroes the key ends the handling here.
  if (key == 0) return;
  if (IsListStyle()) {
    const uint32_t now = GetTickCount();
    // List styles collect keys over time, while csDropDown takes its prefix from the visible text
    // on each key.
    if (now - FLastTime > kDXTypeAheadMs) FFilter.clear();
    FLastTime = now;
  } else {
    FFilter = Text();
  }
  const int selStart = SelStart(), selLength = SelLength(), length = FModel.Length();
  // Completion works only at the end of the text. With the caret after the first letter of "apple"
  // (1 + 0 < 5), the key is plain editing.
  if (FStyle != csDropDownList && selStart + selLength < length) {
    TXPDXCustomButtonEdit::KeyPress(key);
    return;
  }
  if (key == 8) {
    // Backspace has three cases: it deletes the selection ("apple" with "ple" selected becomes
    // "ap"), or the last character in csDropDown style, or else shortens only the hidden prefix.
    // The first two also drop the list's selection, since the text may no longer match it. Change
    // is held back and fired once below.
    RunWithCounterRaised(FSuppressChange, [&] {
      if (selLength > 0) {
        FInTextChanging = true;
        FModel.DeleteSelection();
        FInTextChanging = false;
        RunWithCounterRaised(FPopupListBox->fSilent, [&] { FPopupListBox->SetItemIndex(-1); });
        FModel.SetCaretPosition(selStart, false);
      } else if (FStyle == csDropDown && length > 0) {
        FInTextChanging = true;
        FModel.DeleteBackward(1);
        FInTextChanging = false;
        RunWithCounterRaised(FPopupListBox->fSilent, [&] { FPopupListBox->SetItemIndex(-1); });
        FFilter = Text();
      } else if (!FFilter.empty()) {
        const std::u32string f = Utf8ToUtf32(FFilter);
        FFilter = Utf32ToUtf8(std::u32string_view(f).substr(0, f.size() - 1));
      }
    });
    FText = FModel.Text();
    Change();
    key = 0;
    return;
  }
  if (key == 9) {
    if (AutoDropDown && FDroppedDown) FPopupListBox->Close(false);
    return;
  }
  if (key == 27) return;
  if (AutoDropDown && !FDroppedDown) SetDroppedDown(true);
  // The selected part is about to be replaced, so only the characters before it count: "apple"
  // with "ple" selected and the key "r" searches for "apr".
  const std::string prefix = selLength > 0 ? FirstChars(FFilter, static_cast<std::size_t>(selStart)) : FFilter;
  // Characters above U+FFFF arrive as two WM_CHAR messages, and one half alone is not a valid text
  // to search for.
  if (key >= 0xD800 && key <= 0xDBFF) {
    // Joined with the low surrogate waiting in the queue.
    TMsg next;
    if (HandleAllocated() && PeekMessage(next, Handle(), WM_CHAR, WM_CHAR, PM_NOREMOVE) && next.wParam >= 0xDC00 &&
        next.wParam <= 0xDFFF) {
      const std::u16string pair{key, static_cast<char16_t>(next.wParam)};
      // The low half is taken from the queue only after a match. Otherwise it stays there and both
      // halves reach the inherited handling in turn.
      if (Search(prefix + Utf16ToUtf8(pair))) {
        PeekMessage(next, Handle(), WM_CHAR, WM_CHAR, PM_REMOVE);
        key = 0;
        return;
      }
    }
    TXPDXCustomButtonEdit::KeyPress(key);
    return;
  }
  if (key >= 0xDC00 && key <= 0xDFFF) {
    TXPDXCustomButtonEdit::KeyPress(key);
    return;
  }
  const std::string s = prefix + Utf16ToUtf8(std::u16string(1, key));
  // An unmatched character is dropped in csDropDownList style, and typed as ordinary text in the
  // others.
  if (Search(s)) key = 0;
  else if (FStyle != csDropDownList) TXPDXCustomButtonEdit::KeyPress(key);
  else key = 0;
}

void TXPDXCustomComboBox::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_SETTEXT: {
      // Reports success without touching the text, for writes made by the combo box itself.
      if (FIgnoreSetText > 0) {
        m.Result = 1;
        return;
      }
      const std::string text = m.LParam ? reinterpret_cast<const char*>(m.LParam) : "";
      // csDropDown takes any text. The list styles take an empty text or an existing item;
      // anything else leaves the old text in place, though the answer is still 1. While loading,
      // every text is accepted.
      if ((ComponentState() & csLoading) || FStyle == csDropDown || text.empty()) {
        TXPDXCustomButtonEdit::WndProc(m);
      } else if (IndexOfItem(text) < 0) {
        m.Result = 1;
        return;
      } else {
        TXPDXCustomButtonEdit::WndProc(m);
      }
      // Brings the list's selection in line with the new text. It is skipped during a pick in the
      // list, which has already set the selection.
      if (FSuppressChange == 0)
        RunWithCounterRaised(FIgnoreSetText, [&] {
          RunWithCounterRaised(FPopupListBox->fSilent, [&] { FPopupListBox->SetItemIndex(IndexOfItem(Text())); });
        });
      return;
    }
    case CM_WANTSPECIALKEY:
      // Claims both keys while the list is open, so that they close it and are not used for dialog
      // navigation.
      if (FDroppedDown && (m.WParam == VK_RETURN || m.WParam == VK_ESCAPE)) {
        m.Result = 1;
        return;
      }
      break;
    case CM_ENABLEDCHANGED:
      TXPDXCustomButtonEdit::WndProc(m);
      if (FButton2) FButton2->SetEnabled(Enabled());
      if (!Enabled() && FDroppedDown) FPopupListBox->Close(false);
      return;
    case WM_KILLFOCUS:
      TXPDXCustomButtonEdit::WndProc(m);
      // WParam holds the window that gets the focus. Moving to the list itself keeps it open;
      // moving anywhere else, or to no window, closes it.
      if (FDroppedDown && reinterpret_cast<HWND>(m.WParam) != FPopupListBox->Handle()) FPopupListBox->Close(false);
      // PaintText shows focus in the list styles, so gaining or losing it needs a repaint.
      if (IsListStyle()) Invalidate();
      return;
    case WM_SETFOCUS:
      TXPDXCustomButtonEdit::WndProc(m);
      if (IsListStyle()) Invalidate();
      return;
    case WM_LBUTTONDOWN:
      if (IsListStyle() && !ReadOnly()) {
        // A click on a list-style combo box opens the list.
        if (CanFocus() && !Focused()) SetFocus();
        DoButtonClick();
        return;
      }
      break;
    case WM_MOUSEWHEEL: {
      if (FDroppedDown) {
        // An open list scrolls itself; the combo box's item does not change.
        SendMessage(FPopupListBox->Handle(), m.Msg, m.WParam, m.LParam);
        m.Result = 1;
        return;
      }
      if (ReadOnly()) break;
      const int delta = GET_WHEEL_DELTA_WPARAM(m.WParam);
      const int count = Items().Count();
      if (count > 0 && delta != 0) {
        // Each message moves one item whatever the size of delta, and stops at the ends: with 5
        // items and index 4, turning down gives min(5, 4) = 4 and fires nothing.
        const int index = delta > 0 ? std::max(ItemIndex() - 1, 0) : std::min(ItemIndex() + 1, count - 1);
        if (index != ItemIndex()) {
          SetItemIndex(index);
          Change();
        }
        if (FStyle == csDropDown) TCustomXPDXEdit::SelectAll();
      }
      m.Result = 1;
      return;
    }
    default: break;
  }
  TXPDXCustomButtonEdit::WndProc(m);
}
