// The item controls with an in-place window: the edit window shown over the field while the
// control is focused (the library's edit control, a child of the bar window whose messages pass
// through the control first), edits and combos with their drawing and keys.
#include <algorithm>

#include "bars/manager/XPBarDrawing.h"
#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarRoutines.h"
#include "bars/manager/XPBarWindowItems.h"
#include "bars/manager/XPBars.h"
#include "bars/manager/XPBarsModule.h"
#include "bars/manager/XPItemControls.h"
#include "platform/gui/EditMessages.h"
#include "xp/edits/XPEdits.h"

namespace xpbars {

namespace {

gui::COLORREF Sys(int index) { return gui::GetSysColor(index); }

}  // namespace

// ---- The in-place window base ----

TdxBarWinControl::TdxBarWinControl(TdxBarItemLink* link) : TdxBarItemControl(link) { FHasWindow = true; }

// The edit's hook captures this control, so it has to be taken off before the members go.
TdxBarWinControl::~TdxBarWinControl() { DestroyEditWindow(); }

bool TdxBarWinControl::CanClickItem() const {
  return Parent() && Parent()->DrawMode() == TdxBarDrawMode::dmRotated;
}

gui::TRect TdxBarWinControl::FieldRect() const { return ItemLink() ? ItemLink()->ItemRect : gui::TRect{}; }

void TdxBarWinControl::DestroyEditWindow() {
  if (!FEdit) return;
  // The member is emptied first, so code that runs during the destruction finds no edit, and a
  // second call returns at once.
  std::unique_ptr<::TCustomXPEdit> edit = std::move(FEdit);
  FFocused = false;
  // Its own procedure again: the window's last messages (WM_DESTROY) must not reach this control.
  ::TCustomXPEdit* raw = edit.get();
  edit->WindowProc = [raw](gui::TMessage& msg) { raw->WndProc(msg); };
  edit.reset();
}

// The edit window is a child of the bar window and goes before it; the next SetFocused(true) makes
// a new one.
void TdxBarWinControl::BeforeDestroyParentHandle() { DestroyEditWindow(); }

std::string TdxBarWinControl::GetText() const { return FEdit ? FEdit->Text() : std::string(); }

void TdxBarWinControl::SetText(std::string_view text) {
  if (!FEdit) return;
  // The change notification is sent, not posted, so it comes back to EditMessage while FFocusing
  // is still set. Text put in by the program therefore does not run EditTextChanged; only the
  // user's typing does.
  FFocusing = true;
  FEdit->SetText(text);
  FEdit->SelectAll();
  FFocusing = false;
}

// Both directions do nothing when the state is already as asked, which also ends calls that come
// back here through Deactivate. The edit is made at the first focus and only hidden afterwards, so
// its limits, font, bounds and text are set again each time.
void TdxBarWinControl::SetFocused(bool value) {
  TCustomdxBarControl* parent = Parent();
  auto* item = dynamic_cast<TxpBarWindowItem*>(Item());
  if (!parent || !item || value == FFocused) return;
  if (value) {
    if (!parent->HandleAllocated()) return;
    FPrevFocusedWnd = gui::GetFocus();
    // The window that gets the focus back must be visible; otherwise the main form stands in, and
    // with no form handle nothing is restored.
    if (!FPrevFocusedWnd || !gui::IsWindowVisible(FPrevFocusedWnd)) {
      TxpBarManager* m = GetBarManager();
      FPrevFocusedWnd = m && m->MainForm()->HandleAllocated() ? m->MainForm()->Handle() : nullptr;
    }
    if (!FEdit) {
      FEdit = std::make_unique<::TCustomXPEdit>(nullptr);
      ::TCustomXPEdit* edit = FEdit.get();
      edit->SetParent(parent);
      // The edit tells its parent of a change; the bar window reflects it back (EditMessage).
      edit->OnChange = [edit](::TObject*) {
        if (edit->HandleAllocated() && edit->Parent() && edit->Parent()->HandleAllocated())
          gui::SendMessage(edit->Parent()->Handle(), gui::WM_COMMAND, static_cast<gui::WPARAM>(gui::EN_CHANGE) << 16,
                           reinterpret_cast<gui::LPARAM>(edit->Handle()));
      };
      // EditMessage is virtual, so the derived control sees a message first. On false the edit's
      // own procedure does not run for it.
      edit->WindowProc = [this, edit](gui::TMessage& msg) {
        if (EditMessage(msg)) edit->WndProc(msg);
      };
    }
    if (auto* e = dynamic_cast<TxpBarEdit*>(item)) {
      FEdit->SetMaxLength(e->MaxLength());
      FEdit->SetReadOnly(e->ReadOnly() || e->EmptyWindow());
    }
    FEdit->Canvas().Font().SetHandle(parent->GetEditFontHandle());
    FEdit->Font().SetHandle(parent->GetEditFontHandle());
    Activate(true);
    // Set before the edit is filled and focused: from here DrawField leaves the interior to the
    // edit, and EditMessage treats a lost focus as the user going elsewhere.
    FFocused = true;
    const gui::TRect r = WindowRect();
    // One pixel is left on each side for the frame that DrawField paints: a window rectangle from
    // 100 to 200 gives an edit from 101 to 199.
    const gui::TRect inner = ::Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    FEdit->SetBounds(inner.Left, inner.Top, inner.Width(), inner.Height());
    FEdit->SetVisible(true);
    SetText(item->Text());
    FEdit->HandleNeeded();
    gui::SetFocus(FEdit->Handle());
    Repaint();
    return;
  }
  // Cleared before the window is hidden and the focus moves. Both can bring WM_KILLFOCUS, which
  // with the flag still set would hide all the bars. The base's Deactivate is called by name,
  // since the virtual one leads back here.
  FFocused = false;
  TdxBarItemControl::Deactivate(true);
  if (FEdit) FEdit->SetVisible(false);
  // Taken into a local and cleared first, because SetFocus sends messages that may run other code.
  // The window may have been destroyed or hidden in the meantime, hence the checks.
  const gui::HWND back = FPrevFocusedWnd;
  FPrevFocusedWnd = nullptr;
  if (back && gui::IsWindow(back) && gui::IsWindowVisible(back)) gui::SetFocus(back);
  Repaint();
}

// Nothing is committed on this way. When focused, SetFocused(false) already deactivates the base
// at once; the second call passes on the caller's own flag.
void TdxBarWinControl::Deactivate(bool immediately) {
  if (FFocused) SetFocused(false);
  TdxBarItemControl::Deactivate(immediately);
}

void TdxBarWinControl::Click() {
  // A click on the field focuses it; only on rotated bars (no field) the item's click runs.
  if (CanClickItem()) {
    TdxBarItemControl::Click();
    return;
  }
  SetFocused(true);
}

void TdxBarWinControl::EditTextChanged() {
  if (auto* it = dynamic_cast<TxpBarWindowItem*>(Item())) it->CurChange();
}

void TdxBarWinControl::Commit() {
  auto* item = dynamic_cast<TxpBarWindowItem*>(Item());
  if (item && FEdit) item->SetText(GetText());
}

bool TdxBarWinControl::EditMessage(gui::TMessage& msg) {
  TCustomdxBarControl* parent = Parent();
  auto* item = dynamic_cast<TxpBarWindowItem*>(Item());
  switch (msg.Msg) {
    case gui::CN_COMMAND:
      // Only the change notification is answered here; other commands go on to the edit.
      if (gui::HIWORD(msg.WParam) != gui::EN_CHANGE) return true;
      if (!FFocusing) EditTextChanged();
      msg.Result = 1;
      return false;
    case gui::WM_SETFOCUS:
      if (item && item->OnEnter) item->OnEnter(item);
      return true;
    case gui::WM_KILLFOCUS:
      if (FFocused) {
        // The edit handles the loss of focus first, since HideAll may deactivate this control. As
        // its procedure has then run, false keeps the hook from running it a second time.
        FEdit->WndProc(msg);
        if (TCustomdxBarControl* active = ActiveBarControl()) active->HideAll();
        if (item && item->OnExit) item->OnExit(item);
        return false;
      }
      return true;
    case gui::WM_KEYDOWN: {
      const auto key = static_cast<gui::WORD>(msg.WParam);
      if (key == gui::VK_TAB) {
        Commit();
        // Posted rather than sent, so the bar handles the Tab only after this control has given up
        // the focus.
        if (parent && parent->HandleAllocated()) gui::PostMessage(parent->Handle(), gui::WM_KEYDOWN, gui::VK_TAB, 0);
        SetFocused(false);
        return false;
      }
      if (key == gui::VK_RETURN) {
        Commit();
        // Giving up the focus and changing the selection can both run code that destroys the bar,
        // so the pointer is kept in a local and checked again before each use.
        TCustomdxBarControl* p = parent;
        SetFocused(false);
        if (IsLiveBarControl(p)) {
          p->SetSelectedItem(nullptr);
          if (IsLiveBarControl(p)) p->HideAll();
        }
        return false;
      }
      // No commit: the typed text stays in the hidden edit and is replaced by the item's text at
      // the next focus. Unlike Return, the bar stays open with this control selected.
      if (key == gui::VK_ESCAPE) {
        TCustomdxBarControl* p = parent;
        SetFocused(false);
        if (IsLiveBarControl(p)) {
          p->SetSelectedItem(nullptr);
          p->SelectByKey(this);
        }
        return false;
      }
      return true;
    }
    case gui::WM_SYSKEYDOWN:
      // Alt alone must not close the bars, or a combination such as Alt+Down could not reach a
      // combo that is still open for input. Alt with another key closes them, and so does F10;
      // Shift+F10 is also swallowed.
      if (msg.WParam != gui::VK_MENU) {
        if (TCustomdxBarControl* active = ActiveBarControl()) active->HideAll();
        if (msg.WParam == gui::VK_F10 && gui::GetKeyState(gui::VK_SHIFT) < 0) return false;
      }
      return true;
    case gui::WM_RBUTTONDOWN:
      if (parent && parent->HandleAllocated()) gui::PostMessage(parent->Handle(), msg.Msg, msg.WParam, msg.LParam);
      return false;
    default:
      return true;
  }
}

// ---- Edits ----

TxpBarEdit* TdxBarEditControl::Edit() const { return dynamic_cast<TxpBarEdit*>(Item()); }

bool TdxBarEditControl::ShowsCaption() const {
  TCustomdxBarControl* parent = Parent();
  if (parent && parent->IsMenuWindow()) return true;
  TxpBarEdit* e = Edit();
  return e && e->ShowCaption();
}

// The ampersands are left out because they mark the access key and take no room. A caption 40
// pixels wide gives 51; a hidden one gives 0, so callers can add the result without asking.
int TdxBarEditControl::CaptionPartWidth() const {
  TCustomdxBarControl* parent = Parent();
  if (!parent || !ShowsCaption()) return 0;
  return parent->Canvas().TextWidth(RemoveAmpersands(GetCaption())) + 11;
}

// With a caption part of 51, a link width of 100 gives 151. A link width of 10 would give 61 and
// is raised to the minimum, 71, so at least 20 pixels remain for the field.
int TdxBarEditControl::GetWidth() {
  const int link = ItemLink() ? ItemLink()->GetWidth() : 0;
  return std::max(CaptionPartWidth() + link, GetMinWidth());
}

int TdxBarEditControl::GetMinWidth() { return CaptionPartWidth() + 20; }

int TdxBarEditControl::GetHeight() {
  TCustomdxBarControl* parent = Parent();
  if (!parent) return 0;
  // Where a caption shows, the row must hold both the edit's font and the bar's own text.
  if (parent->IsMenuWindow() || ShowsCaption()) return std::max(parent->EditTextSize(), parent->TextSize());
  return parent->EditTextSize();
}

gui::TRect TdxBarEditControl::FieldRect() const {
  gui::TRect r = ItemLink() ? ItemLink()->ItemRect : gui::TRect{};
  TCustomdxBarControl* parent = Parent();
  // Menu rows begin with a column as wide as the row is high plus 5, then a gap of 2. In a row at
  // 0 and 22 high the caption starts at 29, and with a caption part of 51 the field starts at 80.
  // Draw computes the same offsets for the caption, so the two must change together.
  if (parent && parent->IsMenuWindow()) r.Left += r.Height() + 5 + 2;
  r.Left += CaptionPartWidth();
  return r;
}

void TdxBarEditControl::DrawField(gui::HDC dc, const gui::TRect& field, bool hot) {
  TCustomdxBarControl* parent = Parent();
  const bool enabled = GetEnabled();
  const bool toolbar = !parent->IsMenuWindow();
  // An enabled field at rest on a toolbar gets a frame in the bar's background, so it shows none
  // until it is hot. In menus, and when disabled, the shadow colour outlines it.
  gui::HBRUSH frame = hot ? gui::GetSysColorBrush(::COLOR_HIGHLIGHT)
                      : (toolbar && enabled) ? parent->BkBrush()
                                             : gui::GetSysColorBrush(::COLOR_BTNSHADOW);
  gui::FrameRect(dc, field, frame);
  const gui::TRect inner = ::Rect(field.Left + 1, field.Top + 1, field.Right - 1, field.Bottom - 1);
  if (!enabled) {
    gui::FillRect(dc, inner, parent->BkBrush());
    return;
  }
  if (FFocused) return;  // the edit window covers the field
  gui::FillRect(dc, inner, gui::GetSysColorBrush(::COLOR_WINDOW));
  TxpBarEdit* e = Edit();
  if (!e) return;
  gui::TCanvas canvas;
  canvas.SetHandle(dc);
  canvas.Font().SetHandle(parent->GetEditFontHandle());
  canvas.Font().SetColor(gui::clWindowText);
  canvas.Brush().SetColor(gui::clWindow);
  // The item draws the interior itself, so it is clipped to the inside of the frame. RestoreDC
  // lifts the clip and undoes what was selected since, and the canvas then lets go of the caller's
  // dc.
  const int saved = gui::SaveDC(dc);
  gui::IntersectClipRect(dc, inner.Left, inner.Top, inner.Right, inner.Bottom);
  e->DrawInterior(canvas, inner, ItemLink());
  gui::RestoreDC(dc, saved);
  canvas.SetHandle(nullptr);
}

void TdxBarEditControl::Draw(gui::HDC dc, const gui::TRect& r, TdxBarDrawMode mode) {
  TCustomdxBarControl* parent = Parent();
  const bool enabled = GetEnabled();
  const bool hot = DrawSelected() && enabled;
  gui::FillRect(dc, r, parent->BkBrush());
  gui::TRect captionRect = r;
  if (mode == TdxBarDrawMode::dmMenu) {
    gui::FillRect(dc, ::Rect(r.Left, r.Top, r.Left + r.Height() + 5, r.Bottom), parent->GetBarBrush());
    captionRect.Left = r.Left + r.Height() + 5 + 2;
  }
  if (ShowsCaption()) {
    captionRect.Right = captionRect.Left + CaptionPartWidth();
    gui::TRect text = captionRect;
    text.Left += 2;
    DrawItemText(dc, GetCaption(), text, Sys(enabled ? ::COLOR_BTNTEXT : ::COLOR_GRAYTEXT), false);
  }
  // The field comes from the link's ItemRect and not from r, so the caller has to pass that same
  // rectangle for caption and field to line up.
  DrawField(dc, FieldRect(), hot);
}

// ---- Combos ----

gui::TRect TCustomdxBarComboControl::DropDownButtonRect() const {
  // The button lies inside the field's frame: for a field from 100 to 220 and an arrow width of 12
  // it runs from 207 to 219.
  const gui::TRect field = FieldRect();
  TCustomdxBarControl* parent = Parent();
  const int w = parent ? parent->ComboBoxArrowWidth() : 0;
  return ::Rect(field.Right - 1 - w, field.Top + 1, field.Right - 1, field.Bottom - 1);
}

// The edit stops short of the button, so the button stays visible and gets its own presses. With
// the button at 207 the edit ends at 206 after the inset, and DrawField paints the free column
// between them.
gui::TRect TCustomdxBarComboControl::WindowRect() const {
  gui::TRect r = FieldRect();
  r.Right = DropDownButtonRect().Left;
  return r;
}

void TCustomdxBarComboControl::DrawField(gui::HDC dc, const gui::TRect& field, bool hot) {
  TdxBarEditControl::DrawField(dc, field, hot);
  TCustomdxBarControl* parent = Parent();
  const bool enabled = GetEnabled();
  const gui::TRect b = DropDownButtonRect();
  gui::HBRUSH state = hot && FDroppedDown ? parent->GetDownedSelBrush()
                      : hot               ? parent->GetSelBrush()
                      : FDroppedDown      ? parent->GetDownedBrush()
                                          : parent->BkBrush();
  if (hot) {
    // The frame reaches one pixel beyond the button and so covers the field's own frame on three
    // sides.
    DrawHighlightFrame(dc, ::Rect(b.Left - 1, b.Top - 1, b.Right + 1, b.Bottom + 1));
    gui::FillRect(dc, b, state);
  } else {
    gui::HBRUSH light = enabled ? gui::GetSysColorBrush(::COLOR_BTNHIGHLIGHT) : parent->BkBrush();
    gui::FrameRect(dc, b, light);
    gui::FillRect(dc, ::Rect(b.Left - 1, b.Top, b.Left, b.Bottom), light);
    gui::FillRect(dc, ::Rect(b.Left + 1, b.Top + 1, b.Right - 1, b.Bottom - 1), state);
  }
  // The arrow's width is made odd so that it has a middle pixel: a button 12 wide gives 6, then 5,
  // and 3 is passed on; one 14 wide gives 7 and passes 4.
  int aw = b.Width() / 2;
  if (aw % 2 == 0) --aw;
  const int shift = FDroppedDown && !hot ? 1 : 0;
  const gui::COLORREF color = !enabled ? Sys(::COLOR_BTNSHADOW)
                              : (FDroppedDown && hot) ? Sys(::COLOR_HIGHLIGHTTEXT)
                                                      : Sys(::COLOR_BTNTEXT);
  DrawArrow(dc, {(b.Left + b.Right) / 2 + shift, (b.Top + b.Bottom) / 2 + shift}, (aw + 1) / 2,
            TArrowDirection::adDown, color);
}

void TCustomdxBarComboControl::SetDroppedDown(bool value) {
  auto* combo = dynamic_cast<TCustomxpBarCombo*>(Item());
  TCustomdxBarControl* parent = Parent();
  if (!combo || !parent || value == FDroppedDown) return;
  if (combo->ReadOnly()) return;
  // Changed before the item is called: CloseUp or DropDown may lead back here, and a repeated
  // request for the same state then returns at once.
  FDroppedDown = value;
  Repaint();
  if (!value) {
    combo->CloseUp();
    return;
  }
  const gui::TRect field = FieldRect();
  const bool side = parent->IsMenuWindow() || parent->Vertical();
  const gui::TPoint at = parent->ClientToScreen(side ? gui::TPoint{field.Right, field.Top}
                                                     : gui::TPoint{field.Left, field.Bottom});
  combo->DropDown(at.X, at.Y);
}

void TCustomdxBarComboControl::Deactivate(bool immediately) {
  // Closes the drop-down even when the control is not focused; the base reaches SetFocused only
  // when it is.
  SetDroppedDown(false);
  TdxBarWinControl::Deactivate(immediately);
}

void TCustomdxBarComboControl::SetFocused(bool value) {
  // The drop-down closes while the edit is still shown and focused, before the focus goes back.
  if (!value) SetDroppedDown(false);
  TdxBarEditControl::SetFocused(value);
}

// Sets the two flags that Click reads on release. A first press finds the list closed and opens
// it, and the release leaves it open. A second press finds it open and changes nothing, and its
// release closes it. Opening and closing both on the press would make the release undo one of
// them.
void TCustomdxBarComboControl::MouseDown(bool byMouse) {
  FPressOnDropButton = false;
  TCustomdxBarControl* parent = Parent();
  auto* combo = dynamic_cast<TCustomxpBarCombo*>(Item());
  if (!byMouse || !parent || !combo) return;
  const gui::TPoint p = parent->LastButtonDownPoint();
  if (!DropDownButtonRect().Contains(p) && (combo->ShowEditor() || !FieldRect().Contains(p))) return;
  FPressOnDropButton = true;
  FOnPressDroppedDown = FDroppedDown;
  if (FDroppedDown) return;
  if (!FFocused) SetFocused(true);
  // Asked again because SetFocused can decline, for example when the bar has no window handle; the
  // list opens only over a focused edit.
  if (FFocused) SetDroppedDown(true);
}

// While the list is open, its window and the windows inside it count as this control's own.
bool TCustomdxBarComboControl::OwnsWindow(gui::HWND hwnd) const {
  auto* combo = dynamic_cast<TCustomxpBarCombo*>(Item());
  gui::TWinControl* window = FDroppedDown && combo ? combo->GetDropDownWindow() : nullptr;
  return window && window->HandleAllocated() && IsAncestorWindow(window->Handle(), hwnd);
}

void TCustomdxBarComboControl::Click() {
  if (!FPressOnDropButton) {
    TdxBarEditControl::Click();
    return;
  }
  FPressOnDropButton = false;
  if (FOnPressDroppedDown) SetDroppedDown(false);
}

bool TCustomdxBarComboControl::EditMessage(gui::TMessage& msg) {
  if (msg.Msg == gui::WM_KEYDOWN && msg.WParam == gui::VK_F4) {
    SetDroppedDown(!FDroppedDown);
    return false;
  }
  // Taken before the base sees it, because the base answers a system key other than Alt by hiding
  // the bars.
  if (msg.Msg == gui::WM_SYSKEYDOWN && (msg.WParam == gui::VK_UP || msg.WParam == gui::VK_DOWN)) {
    SetDroppedDown(!FDroppedDown);
    return false;
  }
  auto* combo = dynamic_cast<TCustomxpBarCombo*>(Item());
  if (FDroppedDown && combo && msg.Msg == gui::WM_KEYDOWN) {
    const auto key = static_cast<gui::WORD>(msg.WParam);
    gui::TShiftState shift;
    if (gui::GetKeyState(gui::VK_SHIFT) < 0) shift.Include(gui::ssShift);
    if (gui::GetKeyState(gui::VK_CONTROL) < 0) shift.Include(gui::ssCtrl);
    if (gui::GetKeyState(gui::VK_MENU) < 0) shift.Include(gui::ssAlt);
    gui::TWinControl* window = combo->GetDropDownWindow();
    // The drop-down window gets only the keys the item claims for it. The others, as well as all
    // keys while the list is closed, go on to the base, so typing still reaches the edit.
    if (window && window->HandleAllocated() && combo->CheckKeyForDropDownWindow(key, shift)) {
      gui::SendMessage(window->Handle(), msg.Msg, msg.WParam, msg.LParam);
      return false;
    }
  }
  return TdxBarWinControl::EditMessage(msg);
}

void TdxBarComboControl::EditTextChanged() {
  // The item's event runs first, as its handler may change the list; the index is then matched
  // against the list it leaves.
  TCustomdxBarComboControl::EditTextChanged();
  SyncLocalItemIndex();
}

void TdxBarComboControl::SyncLocalItemIndex() {
  auto* combo = dynamic_cast<TxpBarCustomCombo*>(Item());
  if (!combo) return;
  const std::string text = FFocused ? GetText() : combo->Text();
  const gui::TStrings& items = combo->Items();
  // An index whose entry equals the text is kept, which matters with duplicates: in red, green,
  // green the index 2 stays 2 for "green" and is not searched anew.
  if (FLocalItemIndex < 0 || items.Count() == 0 || FLocalItemIndex >= items.Count() ||
      items.Strings(FLocalItemIndex) != text)
    FLocalItemIndex = combo->IndexOfBestMatch(text);
}

void TdxBarComboControl::ChooseLocalItemIndex(int index) {
  auto* combo = dynamic_cast<TxpBarCustomCombo*>(Item());
  if (!combo || index < 0 || index >= combo->Items().Count()) return;
  FLocalItemIndex = index;
  // Without the focus only the index changes, as there is no edit on show to carry the entry.
  if (FFocused) SetText(combo->Items().Strings(index));
}

void TdxBarComboControl::SetFocused(bool value) {
  if (value)
    if (auto* combo = dynamic_cast<TxpBarCustomCombo*>(Item())) FLocalItemIndex = combo->ItemIndex();
  TCustomdxBarComboControl::SetFocused(value);
}

bool TdxBarComboControl::EditMessage(gui::TMessage& msg) {
  auto* combo = dynamic_cast<TxpBarCustomCombo*>(Item());
  const bool noModifier = gui::GetKeyState(gui::VK_SHIFT) >= 0 && gui::GetKeyState(gui::VK_CONTROL) >= 0 &&
                          gui::GetKeyState(gui::VK_MENU) >= 0;
  if (combo && msg.Msg == gui::WM_KEYDOWN && !FDroppedDown && noModifier &&
      (msg.WParam == gui::VK_UP || msg.WParam == gui::VK_DOWN)) {
    const int count = combo->Items().Count();
    if (count > 0) {
      const int step = msg.WParam == gui::VK_UP ? -1 : 1;
      // The steps stop at the ends without wrapping. From -1, Down gives 0 and Up gives -2,
      // clamped to 0; in a list of five, Down at 4 stays at 4.
      FLocalItemIndex = std::clamp(FLocalItemIndex + step, 0, count - 1);
      // SetText holds back the change event, so stepping neither tells the item nor searches for
      // the index again; the item learns of the choice at Commit.
      SetText(combo->Items().Strings(FLocalItemIndex));
    }
    return false;
  }
  return TCustomdxBarComboControl::EditMessage(msg);
}

void TdxBarComboControl::Commit() {
  auto* combo = dynamic_cast<TxpBarCustomCombo*>(Item());
  if (!combo || !FEdit) return;
  const std::string text = GetText();
  // The index may be only a best match, so it counts only if its entry is exactly the text. Then
  // the row itself is committed, which tells duplicates apart; other text goes to the item as
  // typed.
  if (FLocalItemIndex >= 0 && FLocalItemIndex < combo->Items().Count() &&
      combo->Items().Strings(FLocalItemIndex) == text) {
    combo->SetItemIndex(FLocalItemIndex);
    return;
  }
  combo->SetText(text);
}

}  // namespace xpbars
