// The combo box: styles, item index, opening and closing, keys, the wheel, automatic completion and
// the painting of the edit part. The drop-down list lives in XPComboPopup.cpp.
#include "xp/controls/XPCombo.h"
#include "xp/controls/XPComboMeasures.h"

#include <algorithm>

#include "base/RT_Numbers.h"
#include "base/RT_ScopedCounter.h"
#include "base/RT_Text.h"
#include "platform/gui/Winapi.h"
#include "xp/XPLookAndFeel.h"
#include "xp/XPUtils.h"
#include "xp/edits/XPEditResources.h"

using namespace gui;

namespace {

// UTF-16 writes a character above 0xFFFF as a high half followed by a low half; CompleteWith uses
// these tests to join the two.
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

TXPCustomComboBox::TXPCustomComboBox(TComponent* owner)
    : TXPCustomButtonEdit(owner), FButton2Image(std::make_unique<TPicture>()) {
  FPopupListBox = new TXPPopupListBox(this);
  FButton2 = new TXPEditButton(this);
  FButton2->SetAlign(TAlign::alRight);
  FButton2->SetParent(this);
  FButton2->SetLeft(Width());
  FButton2->OnClick = [this](::TObject*) {
    if (OnButton2Click) OnButton2Click(this);
    else DoButton2Click();
  };
  FButton2Image->OnChange = [this](::TObject*) {
    if (LookAndFeel() == xlfCustom) Invalidate();
  };
  UpdateButtonVisibility();
  // The list is hidden and without a selection before it gets its parent, so it does not show up
  // inside the combo.
  FPopupListBox->SetItemIndex(-1);
  FPopupListBox->SetVisible(false);
  FPopupListBox->SetParent(this);
}

TXPCustomComboBox::~TXPCustomComboBox() {
  Destroying();  // an open list closes without events
  // The handler captures this object, so it is detached before the members go.
  FButton2Image->OnChange = nullptr;
  if (FPopupListBox->IsOpen()) FPopupListBox->Close(false);
}

// ---- Items and properties ----

int TXPCustomComboBox::IndexOfItem(std::string_view text) {
  TXPListBoxStrings& items = Items();
  for (int i = 0; i < items.Count(); ++i) {
    const std::string item = items.Strings(i);
    if (items.CaseSensitive() ? item == text : SameText(item, text)) return i;
  }
  return -1;
}

void TXPCustomComboBox::SetItemIndex(int index) {
  FPopupListBox->SetItemIndex(index);
  // The index is read back because the list decides what it accepts. The text goes through
  // TCustomXPEdit::SetText, since this class's SetText calls SetItemIndex for a csDropDownList and
  // would recurse.
  const int current = FPopupListBox->ItemIndex();
  TCustomXPEdit::SetText(current >= 0 ? Items().Strings(current) : std::string());
}

// Moves the list's index alone, with fSilent raised meanwhile; unlike SetItemIndex it leaves the
// edit's text as it is.
void TXPCustomComboBox::SetListIndexQuietly(int index) {
  RunWithCounterRaised(FPopupListBox->fSilent, [&] { FPopupListBox->SetItemIndex(index); });
}

void TXPCustomComboBox::SetCaseSensitive(bool v) {
  if (v == FCaseSensitive) return;
  FCaseSensitive = v;
  Items().SetCaseSensitive(v);
}

void TXPCustomComboBox::SetShowButton2(bool v) {
  if (v == FShowButton2) return;
  FShowButton2 = v;
  UpdateButtonVisibility();
  Invalidate();
}

void TXPCustomComboBox::SetStyle(TXPComboBoxStyle v) {
  // csSimple is stored as csDropDown, so setting it on a drop-down combo changes nothing.
  if (v == csSimple) v = csDropDown;
  if (v == FStyle) return;
  FStyle = v;
  FPopupListBox->SetStyle(v == csOwnerDrawFixed ? lbOwnerDrawFixed : lbStandard);
  // A pick-only combo may show only an item's text, so text typed earlier is matched to an item or
  // cleared.
  if (IsPickOnly()) {
    const int index = IndexOfItem(Text());
    if (index >= 0) SetItemIndex(index);
    else TCustomXPEdit::SetText("");
  }
  Invalidate();
}

void TXPCustomComboBox::SetText(std::string_view text) {
  // In a csDropDownList, text that matches no item gives index -1, which clears both selection and
  // text.
  if (FStyle == csDropDownList) SetItemIndex(IndexOfItem(text));
  else TCustomXPEdit::SetText(text);
}

void TXPCustomComboBox::Clear() {
  TXPCustomButtonEdit::Clear();
  Items().Clear();
  FModel.SetFirstChar(0);
}

void TXPCustomComboBox::ClearSelection() {
  FPopupListBox->SetItemIndex(-1);
  TXPCustomButtonEdit::ClearSelection();
}

HRESULT TXPCustomComboBox::SelectAll() { return FStyle == csDropDown ? TXPCustomButtonEdit::SelectAll() : S_OK; }

int TXPCustomComboBox::GetAutoWidth() {
  return TXPCustomButtonEdit::GetAutoWidth() + (FButton2 && FButton2->Visible() ? FButton2->Width() : 0);
}

void TXPCustomComboBox::Invalidate() {
  if (Transparent()) UpdateButtonVisibility();
  TXPCustomButtonEdit::Invalidate();
}

TRect TXPCustomComboBox::GetEditRect() {
  TRect r = TXPCustomButtonEdit::GetEditRect();
  // The second button's width comes off the right side, but never past the left edge in a narrow
  // control.
  if (FShowButton2 && FButton2) r.Right = std::max(r.Left, r.Right - FButton2->Width());
  return r;
}

void TXPCustomComboBox::ChangeScale(int M, int D) {
  TXPCustomButtonEdit::ChangeScale(M, D);
  if (D != 0) SetItemHeight(MulDiv(ItemHeight(), M, D));
}

TRect TXPCustomComboBox::GetButtonRect() {
  TRect r = TXPCustomButtonEdit::GetButtonRect();
  if (FShowButton2 && FButton2 && FButton2->Visible()) {
    const TRect second = FButton2->BoundsRect();
    // An empty first rectangle must not enter the union, or its zero corner would stretch the
    // result.
    if (r.IsEmpty()) return second;
    r = TRect{std::min(r.Left, second.Left), std::min(r.Top, second.Top), std::max(r.Right, second.Right),
              std::max(r.Bottom, second.Bottom)};
  }
  return r;
}

bool PointInControlWindow(TWinControl* control, TPoint screen) {
  // Checked first because asking a control for Handle() would create its window.
  if (!control || !control->HandleAllocated()) return false;
  TRect r;
  GetWindowRect(control->Handle(), r);
  return r.Contains(screen);
}

int ComboItemTextWidth(TCanvas& canvas, TFont& font, const std::string& text) {
  if (text.empty()) return 0;
  canvas.SetFont(font);
  TRect r{0, 0, 0, 0};
  // DT_CALCRECT only measures, and DT_NOPREFIX counts an ampersand as a character instead of an
  // underline mark.
  DrawText(canvas.Handle(), text, r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  return r.Width();
}

bool TXPCustomComboBox::PointInWindow(TPoint screen) { return PointInControlWindow(this, screen); }

int TXPCustomComboBox::GetItemWidth(int index) {
  if (index < 0 || index >= Items().Count() || !HandleAllocated()) return 0;
  return ComboItemTextWidth(Canvas(), Font(), Items().Strings(index));
}

// ---- Buttons ----

void TXPCustomComboBox::UpdateButtonVisibility() {
  if (FButton2) {
    const bool visible = IsButtonVisible(FButton2, FShowButton2);
    if (visible != FButton2->Visible()) {
      FButton2->SetLeft(Width());  // the alignment places it at the right edge
      FButton2->SetVisible(visible);
      ApplyAreaWidth();
    }
  }
  TXPCustomButtonEdit::UpdateButtonVisibility();
}

// The area is adjusted only on system versions up to 5; the layer reports a later one.
void TXPCustomComboBox::AdjustButtonArea(TRect&) {}

TGraphic* TXPCustomComboBox::GetButtonGlyph(TXPEditButton* button) {
  // The second button shows the assigned picture, or an ellipsis if that is missing or empty; any
  // other button gets the combo glyph.
  if (button == FButton2) {
    if (TGraphic* g = FButton2Image->Graphic(); g && !g->Empty()) return g;
    return TXPEditResourceManager::EllipsisGlyph();
  }
  return TXPEditResourceManager::ComboButtonGlyph();
}

void TXPCustomComboBox::DoButtonClick() {
  if ((ComponentState() & csLoading) || ReadOnly()) return;
  // Flag1 turns this click into a request to close: it sets Flag2, which SetDroppedDown uses up by
  // replacing true with false. If the list is already closed, nothing happens.
  if (Flag1) {
    Flag1 = false;
    Flag2 = true;
  }
  SetDroppedDown(true);
}

// Clicks the second button; the drop-down button is clicked through FButton.
void TXPCustomComboBox::ClickButton() {
  if (FButton2) FButton2->Click();
}

void TXPCustomComboBox::CreateHandle() {
  TXPCustomButtonEdit::CreateHandle();
  // The first button's width is settled before the second one copies it.
  if (LookAndFeel() == xlfNative && FButton) FButton->SetWidth(GetScrollBarSize());
  if (FButton && FButton2) FButton2->SetWidth(FButton->Width());
}

void TXPCustomComboBox::DestroyWnd() {
  if (FPopupListBox->IsOpen()) FPopupListBox->Close(false);
  TXPCustomButtonEdit::DestroyWnd();
}

// ---- Opening and closing ----

void TXPCustomComboBox::SetDroppedDown(bool v) {
  // Must come before FDroppedDown is set, because UpdateHotTrack ignores calls while the list is
  // open.
  UpdateHotTrack(false);
  if (Flag2) {
    Flag2 = false;
    v = false;
  }
  if (v == FDroppedDown) return;
  // Stored before any event or focus change, so a nested call with the same value, such as the one
  // from WM_KILLFOCUS, returns above.
  FDroppedDown = v;
  const bool destroying = (ComponentState() & csDestroying) != 0;
  if (v) {
    // OnDropDown runs before the list appears, so a handler can still fill the items.
    DropDown();
    if (CanFocus() && !destroying) SetFocus();
    TPoint p{0, Height()};
    if (HandleAllocated()) {
      // From the window's corner (a classic client edge moves the client area in).
      TRect window;
      GetWindowRect(Handle(), window);
      p = {window.Left, window.Bottom};
    } else {
      p = ClientToScreen(p);
    }
    FPopupListBox->Popup(p.X, p.Y);
  } else {
    FPopupListBox->Close(false);
    FPopupListBox->TabStop = false;
    if (CanFocus() && !destroying && HandleAllocated() && !Focused()) SetFocus();
  }
  // During destruction there is no repaint and no OnCloseUp; otherwise that event comes last, when
  // the list is closed and the focus has been dealt with.
  if (destroying) return;
  Invalidate();
  if (!v) CloseUp();
}

void TXPCustomComboBox::DropDown() {
  if (OnDropDown) OnDropDown(this);
}
void TXPCustomComboBox::CloseUp() {
  if (OnCloseUp) OnCloseUp(this);
}
void TXPCustomComboBox::Select() {
  if (OnSelect) OnSelect(this);
}

void TXPCustomComboBox::Click() {
  TXPCustomButtonEdit::Click();
  // A pick-only combo opens on a click anywhere, not just on its button.
  if (IsPickOnly()) DoButtonClick();
}

void TXPCustomComboBox::DblClick() {
  if (FStyle == csDropDown) TXPCustomButtonEdit::DblClick();
}

TPopupMenu* TXPCustomComboBox::GetPopupMenu() {
  return FStyle == csDropDown ? TXPCustomButtonEdit::GetPopupMenu() : PopupMenu;
}

// ---- Edit overrides ----

void TXPCustomComboBox::SetCaretPosition(int p) { TXPCustomButtonEdit::SetCaretPosition(FStyle == csDropDownList ? 0 : p); }
void TXPCustomComboBox::CreateEditCaret() {
  if (FStyle == csDropDown) TXPCustomButtonEdit::CreateEditCaret();
}
void TXPCustomComboBox::DestroyEditCaret() {
  if (FStyle == csDropDown) TXPCustomButtonEdit::DestroyEditCaret();
}
void TXPCustomComboBox::UpdateCursor() {
  if (FStyle == csDropDown) TXPCustomButtonEdit::UpdateCursor();
}
void TXPCustomComboBox::UpdateHotTrack(bool hot) {
  if (!FDroppedDown) TXPCustomButtonEdit::UpdateHotTrack(hot);
}

void TXPCustomComboBox::PaintText(const TRect& rect, TColor back, TColor text, TColor selBack, TColor selText,
                                  TColor frame) {
  TRect r = rect;
  // A handler that sets done replaces all the painting below, including the focus rectangle and
  // NoItemText.
  if (OnDraw) {
    TOwnerDrawState state = 0;
    if (Focused()) state |= odFocused;
    if (!Enabled()) state |= odDisabled;
    bool done = false;
    OnDraw(this, r, state, done);
    if (done) return;
  }
  if (FStyle == csDropDownList && GetLookAndFeelMode() != TLookAndFeelMode::lmClassic) {
    // The text 1 pixel inside the rectangle; the ring keeps the background.
    Canvas().Brush().SetStyle(TBrushStyle::bsSolid);
    Canvas().Brush().SetColor(back);
    Canvas().FillRect(TRect{r.Left, r.Top, r.Right, r.Bottom + FExtraDelta});
    r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
  }
  // The focus rectangle marks a pick-only combo that has no caret to show; while the list is open
  // it is left out.
  if (IsPickOnly() && Focused() && !FDroppedDown) {
    r.Bottom += FExtraDelta;
    TCustomXPEdit::PaintText(r, back, text, selBack, selText, frame);
    Canvas().DrawFocusRect(r);
  } else {
    if (FStyle == csDropDownList) r.Bottom += FExtraDelta;
    TCustomXPEdit::PaintText(r, back, text, selBack, selText, frame);
  }
  if (FStyle == csDropDownList && ItemIndex() < 0 && !NoItemText.empty()) {
    TCanvas& canvas = Canvas();
    canvas.SetFont(Font());
    HDC dc = canvas.Handle();
    TSize zero{0, 0};
    // Any character gives the line height, so "0" is measured to centre the text vertically.
    GetTextExtentPoint32(dc, "0", zero);
    HRGN saved = nullptr;
    BeginClipRect(dc, TRect{r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1}, saved, false);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGBValue(clGrayText));
    TextOut(dc, 3 * FExtraDelta, (Height() - zero.cy) / 2, NoItemText);
    EndClipRect(dc, saved);
  }
}

// ---- Keys ----

void TXPCustomComboBox::StepItem(int index, bool selectAll) {
  SetItemIndex(index);
  if (selectAll) FModel.SelectAll();
}

void TXPCustomComboBox::KeyDown(WORD& key, TShiftState shift) {
  // A read-only combo lets only the caret keys and Insert through, and only as csDropDown; every
  // other key is swallowed, so the item cannot change.
  if (ReadOnly()) {
    const bool moves = key == VK_END || key == VK_HOME || key == VK_LEFT || key == VK_RIGHT || key == VK_INSERT;
    if (FStyle == csDropDown && moves) TXPCustomButtonEdit::KeyDown(key, shift);
    else key = 0;
    return;
  }
  const bool alt = shift.Contains(ssAlt);
  if (IsPickOnly()) {
    switch (key) {
      // With no items this passes -1, which clears the selection and the text.
      case VK_END: StepItem(Items().Count() - 1, false); break;
      case VK_HOME: StepItem(0, false); break;
      case VK_LEFT: StepItem(FPopupListBox->GetPrevIndex(), false); break;
      case VK_RIGHT: StepItem(FPopupListBox->GetNextIndex(), false); break;
      case VK_UP:
      case VK_DOWN:
        if (alt && AltArrowToggles()) FButton->Click();
        else StepItem(key == VK_UP ? FPopupListBox->GetPrevIndex() : FPopupListBox->GetNextIndex(), false);
        break;
      default: TXPCustomButtonEdit::KeyDown(key, shift); return;
    }
    key = 0;
    return;
  }
  // The edit handles the key first; only Up and Down that it leaves uncleared step through the
  // items, with the new text selected.
  TXPCustomButtonEdit::KeyDown(key, shift);
  if (key != VK_UP && key != VK_DOWN) return;
  if (alt && AltArrowToggles()) FButton->Click();
  else StepItem(key == VK_UP ? FPopupListBox->GetPrevIndex() : FPopupListBox->GetNextIndex(), true);
  key = 0;
}

// The edit's own handling of a character, without a second key-press event.
void TXPCustomComboBox::EditKeyPress(char16_t& key) {
  TKeyPressEvent saved = std::move(OnKeyPress);
  // A moved-from function has no defined content, so it is emptied outright. The handler is put
  // back on both the normal and the throwing path.
  OnKeyPress = nullptr;
  try {
    TCustomXPEdit::KeyPress(key);
  } catch (...) {
    OnKeyPress = std::move(saved);
    throw;
  }
  OnKeyPress = std::move(saved);
}

void TXPCustomComboBox::KeyPress(char16_t& key) {
  if (ReadOnly() || !AutoComplete) {
    TXPCustomButtonEdit::KeyPress(key);
    return;
  }
  // This first pass runs with FSuppressKeyPress raised. If it leaves the key set, CompleteWith
  // either completes an item or hands the character to the edit.
  RunWithCounterRaised(FSuppressKeyPress, [&] { TXPCustomButtonEdit::KeyPress(key); });
  if (key != 0) CompleteWith(key);
}

void TXPCustomComboBox::RaiseExternalChange() {
  FExternalTextChanging = true;
  try {
    Change();
  } catch (...) {
    FExternalTextChanging = false;
    throw;
  }
  FExternalTextChanging = false;
}

bool TXPCustomComboBox::CompleteWith(char16_t& key) {
  if (IsPickOnly()) {
    const uint64_t now = GetTickCount64();
    // Keys typed close together add up to one search, such as "b" then "e" for "be"; after a pause
    // of AutoCompleteDelay milliseconds the search starts afresh.
    if (now - FLastTime >= AutoCompleteDelay) FFilter.clear();
    FLastTime = now;
  } else {
    FFilter = FModel.Text32();
  }
  // Completion works only at the end of the text. In "Berlin" with the caret after "Be", 2 + 0 is
  // less than 6 and the key is plain editing; with "rlin" selected, 2 + 4 reaches the end.
  if (FStyle != csDropDownList && FModel.SelStart() + FModel.SelLength() < FModel.Length()) {
    EditKeyPress(key);
    return false;
  }
  if (key == 8) {
    if (FStyle == csDropDown && FModel.SelLength() > 0) {
      FModel.DeleteSelection();
      FPopupListBox->SetItemIndex(-1);
    } else if (FStyle == csDropDown && FModel.Length() > 0) {
      // FSuppressChange is raised for the deletion, and one change is then raised by hand, once
      // the index and the filter fit the shorter text.
      RunWithCounterRaised(FSuppressChange, [&] { FModel.Backspace(); });
      FPopupListBox->SetItemIndex(-1);
      FFilter = FModel.Text32();
      RaiseExternalChange();
    } else if (!FFilter.empty()) {
      FFilter.pop_back();
    }
    key = 0;
    return true;
  }
  if (key == 9) {
    if (AutoDropDown && FDroppedDown) SetDroppedDown(false);
    return false;
  }
  if (key == 13 || key == 27) return false;
  if (AutoDropDown && !FDroppedDown) DoButtonClick();
  // A selected tail comes from an earlier completion and is not counted as typed: with "Be" before
  // the selection, the key "r" gives "Ber".
  std::u32string candidate =
      FModel.SelLength() > 0 ? FFilter.substr(0, std::min<std::size_t>(FFilter.size(), FModel.SelStart())) : FFilter;
  if (IsHighSurrogate(key)) {
    TMsg next{};
    // Looks at the second half without removing it. 0xD83D and 0xDE00 join to 0x10000 + 0xF400 +
    // 0x200 = 0x1F600. Only a match takes the second half from the queue; otherwise it arrives as
    // the next character.
    if (HandleAllocated() && PeekMessage(next, Handle(), WM_CHAR, WM_CHAR, PM_NOREMOVE) &&
        IsLowSurrogate(static_cast<char16_t>(next.wParam))) {
      candidate.push_back(0x10000 + ((static_cast<char32_t>(key) - 0xD800) << 10) + (next.wParam - 0xDC00));
      if (MatchCandidate(candidate)) {
        PeekMessage(next, Handle(), WM_CHAR, WM_CHAR, PM_REMOVE);
        key = 0;
        return true;
      }
      EditKeyPress(key);
      return false;
    }
  }
  candidate.push_back(key);
  if (MatchCandidate(candidate)) {
    key = 0;
    return true;
  }
  // No item fits, so the list loses its selection; a csDropDownList drops the character, the other
  // styles pass it to the edit.
  FPopupListBox->SetItemIndex(-1);
  if (FStyle != csDropDownList) EditKeyPress(key);
  return false;
}

bool TXPCustomComboBox::MatchCandidate(const std::u32string& candidate) {
  if (candidate.empty()) {
    FPopupListBox->SetItemIndex(-1);
    RaiseExternalChange();
    return false;
  }
  TXPListBoxStrings& items = Items();
  const int count = items.Count();
  if (count == 0) return false;
  const int previous = ItemIndex();
  int start = previous;
  // Item 0 may be current although the text differs; starting from -1 then tests it first instead
  // of last.
  if (previous == 0 && items.Strings(0) != Text()) start = -1;
  const std::string prefix = LowerCase(Utf32ToUtf8(candidate));
  int hit = -1;
  for (int step = 1; step <= count && hit < 0; ++step) {
    // The search begins after the current item and wraps round to it last: with five items and
    // index 3 the order is 4, 0, 1, 2, 3. A key can therefore move on to a later match even if the
    // current item fits. Case is ignored whatever the list's setting.
    const int i = (std::max(start, -1) + step) % count;
    if (LowerCase(Utf8Substr(items.Strings(i), 0, static_cast<int>(candidate.size()))) == prefix) hit = i;
  }
  if (hit < 0) return false;
  const std::string itemText = items.Strings(hit);
  SetListIndexQuietly(hit);
  if (IsPickOnly()) {
    FFilter = candidate;
    TCustomXPEdit::SetText(itemText);
  } else {
    const std::u32string item32 = Utf8ToUtf32(itemText);
    // Keeps the typed letters and adds the rest of the item: "be" and "Berlin" show "berlin" with
    // the last four selected, so the next key replaces them. The min keeps substr from throwing.
    const std::u32string shown = candidate + item32.substr(std::min(candidate.size(), item32.size()));
    TCustomXPEdit::SetText(Utf32ToUtf8(shown));
    FModel.SetSelStart(static_cast<int>(candidate.size()));
    FModel.SetSelLength(static_cast<int>(shown.size() - candidate.size()));
  }
  // Fires only when the item changed. The inherited Click is called because this class's own would
  // open a pick-only list.
  if (hit != previous) TXPCustomButtonEdit::Click();
  return true;
}

// ---- Messages ----

void TXPCustomComboBox::WMSetText(TMessage& m) {
  if (FIgnoreSetText > 0) return;
  const std::string text = m.LParam ? reinterpret_cast<const char*>(m.LParam) : "";
  // While loading, text is accepted even without a matching item. Empty text also passes and
  // stands for no selection.
  if (!(ComponentState() & csLoading) && FStyle != csDropDown && !text.empty() && IndexOfItem(text) < 0) {
    m.Result = 1;  // refused: no item has that text
    return;
  }
  TXPCustomButtonEdit::Dispatch(m);
  if (FSuppressChange > 0) return;
  // The list's index follows the new text. FIgnoreSetText makes a WM_SETTEXT sent meanwhile return
  // at once.
  RunWithCounterRaised(FIgnoreSetText, [&] { SetListIndexQuietly(IndexOfItem(Text())); });
}

void TXPCustomComboBox::WMMouseWheel(TMessage& m) {
  if (ReadOnly()) {
    TXPCustomButtonEdit::Dispatch(m);
    return;
  }
  if (FDroppedDown) {
    m.Result = FPopupListBox->Perform(WM_MOUSEWHEEL, m.WParam, m.LParam);
    return;
  }
  const int delta = GET_WHEEL_DELTA_WPARAM(m.WParam);
  // Rolling the wheel up goes to the previous item; a closed csDropDown also selects the new text.
  if (delta > 0) StepItem(FPopupListBox->GetPrevIndex(), FStyle == csDropDown);
  else if (delta < 0) StepItem(FPopupListBox->GetNextIndex(), FStyle == csDropDown);
  m.Result = 1;
}

void TXPCustomComboBox::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_SETTEXT: WMSetText(m); return;
    case WM_MOUSEWHEEL: WMMouseWheel(m); return;
    case CM_ENABLEDCHANGED:
      TXPCustomButtonEdit::Dispatch(m);
      SetDroppedDown(false);
      // Runs after the inherited handling, so the second button copies the first one's new state.
      if (FButton2 && FButton) FButton2->SetEnabled(FButton->Enabled());
      return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      TXPCustomButtonEdit::Dispatch(m);
      if (Transparent() && HandleAllocated()) PostMessage(Handle(), CM_INVALIDATE, 0, 0);
      return;
    case CM_WANTSPECIALKEY:
      TXPCustomButtonEdit::Dispatch(m);
      // While the list is open, Enter and Escape are claimed for it, so they do not reach the
      // form's default or cancel button.
      if (FDroppedDown && (m.WParam == VK_RETURN || m.WParam == VK_ESCAPE)) m.Result = 1;
      return;
    case WM_SETFOCUS:
      TXPCustomButtonEdit::Dispatch(m);
      if (IsPickOnly()) Invalidate();
      return;
    case WM_KILLFOCUS:
      // The list closes before the edit handles the loss of focus.
      SetDroppedDown(false);
      TXPCustomButtonEdit::Dispatch(m);
      if (IsPickOnly()) Invalidate();
      return;
    default: TXPCustomButtonEdit::Dispatch(m); return;
  }
}
