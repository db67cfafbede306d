// The drop-down list's base: its top-level window, focus, size on the monitor and the captured
// mouse's common steps.
#include "xp/controls/XPPopupListBase.h"

#include <algorithm>

#include "base/RT_ScopedCounter.h"
#include "platform/gui/DetachedWindows.h"
#include "platform/gui/Forms.h"
#include "xp/XPLookAndFeel.h"

using namespace gui;

// Turns a list box into the detached window a combo box drops down, leaving closing, combo box
// keys and captured mouse input to derived lists. The window is created as a child and then
// detached, and TakeFont forces that creation. While the list is open, messages pass through FHook
// first, and those it does not take go on to the ordinary list box.
TXPPopupListBase::TXPPopupListBase(TComponent* owner, TControlStyle extraStyle)
    : TCustomXPListBox(owner),
      FHook(
          *this, [this](HWND hwnd, UINT msg, WPARAM w, LPARAM l) { return HookProc(hwnd, msg, w, l); },
          [this] { Close(false); }) {
  // Cleared before extraStyle is added, so a caller passing csCaptureMouse would switch it back
  // on.
  ControlStyle &= ~csCaptureMouse;
  ControlStyle |= extraStyle;
  SetVisible(false);
  TabStop = false;
}

TXPPopupListBase::~TXPPopupListBase() = default;

bool TXPPopupListBase::IsListKey(WORD key) {
  switch (key) {
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_UP:
    case VK_DOWN: return true;
    default: return false;
  }
}

// There is no inherited call: when the combo box cannot take the focus, the request is dropped.
void TXPPopupListBase::SetFocus() {
  TWinControl* combo = ComboControl();
  if (combo && combo->CanFocus() && !combo->Focused()) combo->SetFocus();
}

void TXPPopupListBase::CreateParams(TCreateParams& p) {
  TCustomXPListBox::CreateParams(p);
  // Assigned, not or-ed: style bits set by the base class are lost unless added again here.
  p.Style = WS_CHILD | WS_CLIPCHILDREN;
  if (HasBorder()) p.Style |= WS_BORDER;
  // Never activated by a press: the combo box keeps the focus.
  p.ExStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
  // The class styles CS_SAVEBITS and CS_DROPSHADOW ask for nothing this layer does: it saves no
  // bits, and the window manager draws any shadow.
}

void TXPPopupListBase::CreateHandle() {
  TCustomXPListBox::CreateHandle();
  // A top-level tool window of its own, never activated.
  gui::DetachWindow(this);
}

void TXPPopupListBase::DestroyWnd() {
  // Must precede the window's destruction, or the combo box would still run HookProc for a list
  // without a window.
  FHook.RestoreComboProc();
  TCustomXPListBox::DestroyWnd();
}

void TXPPopupListBase::TakeFont(TFont& from, bool hotTrack) {
  // Edited as a copy, so the caller's font keeps its underline.
  TFont font;
  font.Assign(&from);
  if (hotTrack) font.SetStyle(static_cast<TFontStyles>(font.Style() & ~fsUnderline));
  Font().Assign(&font);
  HandleNeeded();
}

int TXPPopupListBase::WidestItem(const std::function<int(int)>& itemWidth, int rows) {
  const int count = Items().Count();
  int widest = 0;
  for (int i = 0; i < count; ++i) widest = std::max(widest, itemWidth(i));
  // With 8 rows, 8 items add nothing; a ninth turns a width of 90 into 107 for a 17-pixel bar.
  if (count > rows) widest += GetScrollBarSize();
  return widest;
}

void TXPPopupListBase::PlaceOnMonitor(int x, int y, int width, int height) {
  SetBounds(x, y, width, height);
  if (TControl* strip = HorzScrollBar()->Parent(); strip && strip->Visible() && HorzScrollBar()->Visible())
    height += strip->Height();
  TXPPopupListHook::ShowOnMonitor(*this, x, y, width, height);
}

void TXPPopupListBase::SelectSilently(int index) {
  // A counter, unlike a flag, keeps nested calls silent until the outermost returns.
  RunWithCounterRaised(fSilent, [&] { SetItemIndex(index); });
}

std::string TXPPopupListBase::CurrentItemText() { return ItemIndex() >= 0 ? Items().Strings(ItemIndex()) : std::string(); }

bool TXPPopupListBase::TrackMouseMove(const TMessage& m) {
  if (m.Msg != WM_MOUSEMOVE) return false;
  const int index = ItemAtPos({m.XPos(), m.YPos()}, true);
  // Off the items, the current one stays; the move still counts as handled.
  if (index >= 0 && index < Items().Count() && index != ItemIndex()) SetItemIndexByMouse(index);
  return true;
}

void TXPPopupListBase::WndProc(TMessage& m) {
  if (FHook.CapturedMessage(m, [this] { CaptureToChild(); }, [this](TMessage& mouse) { return CapturedMouse(mouse); }))
    return;
  TCustomXPListBox::WndProc(m);
}

void TXPPopupListBase::Dispatch(TMessage& m) {
  // A non-zero result claims the key before the form's default or cancel button can take it.
  if (m.Msg == CM_WANTSPECIALKEY && (m.WParam == VK_RETURN || m.WParam == VK_ESCAPE)) {
    m.Result = 1;
    return;
  }
  TCustomXPListBox::Dispatch(m);
}
