// Drop-down width (GetDropDownWidth): with a width below 1, start from the current link's width
// minus the combo control's button width minus 4 (without a link, from the set width), minus the
// scroll bar when the list has more entries than the drop-down count, then at least the widest
// entry. Always + 4, and + the scroll bar width for a longer list.
#include "bars/manager/XPBarWindowItems.h"

#include <algorithm>

#include "bars/manager/XPBarControls.h"
#include "bars/manager/XPBarDropDownList.h"
#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarRoutines.h"
#include "bars/manager/XPItemControls.h"
#include "base/RT_Text.h"
#include "platform/gui/Forms.h"

namespace xpbars {

// Holds the text of edit and combo items on bars, and sizes, places, shows and hides the window a
// combo drops down. The base combo fixes the order of opening: the event, the window, its size,
// its place on screen, then DroppedDown once it is visible; the list combo overrides those steps
// to use its own list box. FText is the committed value and FItemIndex follows it, so changes to
// the text, the entries or the sorting look the index up again. While a control has the focus, its
// own text and local index take precedence over these two. Measuring and drawing share whatever
// canvas GetCanvas picks at that moment.
const gui::TComponentClassInfo TxpBarEdit::Class = gui::ComponentClassOf<TxpBarEdit>("TxpBarEdit");
const gui::TComponentClassInfo TCustomxpBarCombo::Class = gui::ComponentClassOf<TCustomxpBarCombo>("TCustomxpBarCombo");
const gui::TComponentClassInfo TxpBarCombo::Class = gui::ComponentClassOf<TxpBarCombo>("TxpBarCombo");

// ---- TxpBarWindowItem ----

void TxpBarWindowItem::SetText(std::string_view text) {
  // Setting the same text again ends here, so OnChange does not fire. FText is stored before
  // Change, so a handler that sets this same text again stops at this test instead of recursing.
  if (text == FText) return;
  FText = text;
  RepaintControls();
  Change();
  RepaintControls();
}

void TxpBarWindowItem::Change() {
  if (!IsLoading() && OnChange) OnChange(this);
}

// ---- TxpBarEdit ----

void TxpBarEdit::SetShowCaption(bool value) {
  if (value == FShowCaption) return;
  FShowCaption = value;
  RepaintBars();
}

void TxpBarEdit::SetWidth(int value) {
  // The limit is applied before the comparison: with a width of 20, a request for 10 becomes 20
  // and nothing is refreshed.
  value = std::clamp(value, 20, 600);
  if (value == FWidth) return;
  FWidth = value;
  WidthChanged();
}

void TxpBarEdit::WidthChanged() {
  ForEachControl([](TdxBarItemLink* link, TdxBarItemControl* c) {
    // A link whose user set a width of its own does not follow the item's width, so its control
    // needs no refresh.
    if (!(link->UserDefine() & udWidth)) c->Refresh();
  });
}

bool TxpBarEdit::AccessKeyAllowed(TdxBarItemLink* link) const {
  if (!FEnabled) return false;
  // The caption matters only for a link on a bar. With no link, or with links that have no owner
  // bar, an enabled item allows the key even when FShowCaption is off.
  return !link || !link->Links() || !link->Links()->OwnerBar() || FShowCaption;
}

void TxpBarEdit::DrawInterior(gui::TCanvas& canvas, const gui::TRect& rect, TdxBarItemLink* link) {
  canvas.FillRect(rect);
  gui::TRect r = rect;
  r.Left += 2;
  r.Right -= 2;
  r.Top += 2;
  // The active control shows the text being edited; the others show the committed FText.
  const std::string text = link && link->Control() && link->Control()->Active() ? GetCurText() : FText;
  canvas.Brush().SetStyle(gui::TBrushStyle::bsClear);
  canvas.TextRect(r, r.Left, r.Top, text);
}

// ---- TCustomxpBarCombo ----

bool TCustomxpBarCombo::CheckKeyForDropDownWindow(gui::WORD key, gui::TShiftState shift) {
  // The default is true for all keys but Tab, Enter and Escape; a handler receives that default
  // and can overrule it.
  bool result = key != gui::VK_TAB && key != gui::VK_RETURN && key != gui::VK_ESCAPE;
  if (OnCheckKeyForDropDownWindow) OnCheckKeyForDropDownWindow(this, key, shift, result);
  return result;
}

gui::TWinControl* TCustomxpBarCombo::GetDropDownWindow() {
  gui::TWinControl* window = nullptr;
  if (OnGetDropDownWindow) OnGetDropDownWindow(this, window);
  return window;
}

void TCustomxpBarCombo::DropDown(int x, int y) {
  // The event comes before the window is fetched and sized, so entries that a handler adds here
  // count in the measured width and height.
  if (OnDropDown) OnDropDown(this);
  gui::TWinControl* window = GetDropDownWindow();
  if (!window) return;
  // PlaceDropDown works from the window's width and height, so sizing has to come first.
  SizeDropDownWindow(window);
  TdxBarItemLink* link = GetCurItemLink();
  TCustomdxBarControl* bar = link ? link->GetBarControl() : nullptr;
  const bool inMenuOrVertical = bar && (bar->IsMenuWindow() || bar->Vertical());
  const int itemWidth = link ? link->ItemRect.Width() : 0;
  const int itemHeight = link ? link->ItemRect.Height() : 0;
  const gui::TPoint at =
      PlaceDropDown({x, y}, window->Width(), window->Height(), itemWidth, itemHeight, inMenuOrVertical, WorkAreaAt({x, y}));
  window->HandleNeeded();
  // SWP_NOACTIVATE shows the window without taking activation from the window the user is typing
  // in. SWP_NOSIZE makes the two zero sizes ignored.
  gui::SetWindowPos(window->Handle(), gui::HWND_TOPMOST, at.X, at.Y, 0, 0,
                    gui::SWP_NOSIZE | gui::SWP_NOACTIVATE | gui::SWP_SHOWWINDOW);
  window->SetBounds(at.X, at.Y, window->Width(), window->Height());
  window->SetVisible(true);
  DroppedDown();
}

void TCustomxpBarCombo::CloseUp() {
  if (gui::TWinControl* window = GetDropDownWindow()) {
    if (window->HandleAllocated()) gui::ShowWindow(window->Handle(), gui::SW_HIDE);
    window->SetVisible(false);
  }
  // Fires even when there was no window to hide.
  if (OnCloseUp) OnCloseUp(this);
}

// ---- TxpBarCustomCombo ----

TxpBarCustomCombo::TxpBarCustomCombo(gui::TComponent* owner)
    : TCustomxpBarCombo(owner),
      FItems(std::make_unique<gui::TStringList>()),
      FListBox(std::make_unique<TdxBarDropDownListBox>(this)) {
  FItems->OnChange = [this](::TObject*) { ItemsChanged(); };
}

// The hook captures this, so it is removed before the members are destroyed; a late change of the
// list would otherwise call into a half-destroyed item.
TxpBarCustomCombo::~TxpBarCustomCombo() { FItems->OnChange = nullptr; }

gui::TWinControl* TxpBarCustomCombo::GetDropDownWindow() {
  gui::TWinControl* window = TCustomxpBarCombo::GetDropDownWindow();
  return window ? window : FListBox.get();
}

void TxpBarCustomCombo::SizeDropDownWindow(gui::TWinControl* window) {
  // A window supplied by the OnGetDropDownWindow handler keeps its own size.
  if (window != FListBox.get()) return;
  TdxBarItemLink* link = GetCurItemLink();
  TdxBarItemControl* control = link ? link->Control() : nullptr;
  TCustomdxBarControl* bar = control ? control->Parent() : nullptr;
  // With the handle created, GetCanvas can answer the list box's canvas, so the font set next is
  // the one the entries are measured with, unless InteriorCanvas is set.
  FListBox->HandleNeeded();
  if (bar) FListBox->Canvas().Font().SetHandle(bar->GetEditFontHandle());
  FListBox->Canvas().Font().SetColor(gui::clWindowText);
  FListBox->Items().Assign(FItems.get());
  const int scrollBar = gui::GetSystemMetrics(gui::SM_CXVSCROLL);
  auto* combo = dynamic_cast<TCustomdxBarComboControl*>(control);
  // A link width of -1 stands for no link and makes GetDropDownWidth start from the set width.
  const int width = GetDropDownWidth(link ? link->ItemRect.Width() : -1,
                                     combo ? combo->DropDownButtonRect().Width() : 0, scrollBar);
  // 4 is added to the heights of the entries shown, at most FDropDownCount of them: three entries
  // of 16 give 52, an empty list gives 4.
  int height = 4;
  for (int i = 0; i < std::min(FItems->Count(), FDropDownCount); ++i) {
    int h = 0;
    MeasureItem(i, h);
    height += h;
  }
  FListBox->SetBounds(FListBox->Left(), FListBox->Top(), width, height);
}

void TxpBarCustomCombo::DropDown(int x, int y) {
  // The list belongs to the manager's form while it is open.
  TxpBarManager* manager = BarManager();
  if (manager && manager->MainForm() && manager->MainForm()->HandleAllocated()) {
    FListBox->HandleNeeded();
    // The owner is set before the inherited call shows the list; CloseUp sets it back to 0.
    gui::SetWindowLongPtr(FListBox->Handle(), gui::GWLP_HWNDPARENT,
                          reinterpret_cast<intptr_t>(manager->MainForm()->Handle()));
  }
  TCustomxpBarCombo::DropDown(x, y);
}

void TxpBarCustomCombo::DroppedDown() {
  TdxBarItemLink* link = GetCurItemLink();
  if (auto* control = link ? dynamic_cast<TdxBarComboControl*>(link->Control()) : nullptr) {
    // The control's local index is brought up to date before it is read on the next line.
    control->SyncLocalItemIndex();
    const int local = control->LocalItemIndex();
    const std::string text = control->Focused() ? control->GetText() : FText;
    // The local index is selected only if its entry still equals the text, ignoring case.
    // Otherwise nothing is selected and the list just scrolls to the closest entry, or to the top
    // when there is none.
    if (local >= 0 && local < FItems->Count() && SameText(FItems->Strings(local), text)) {
      FListBox->SetItemIndex(local);
    } else {
      FListBox->SetItemIndex(-1);
      FListBox->SetTopIndex(std::max(IndexOfBestMatch(text), 0));
    }
  }
  // A negative key state means the left button is still down. The list then takes the capture, so
  // that the rest of that mouse movement reaches it.
  if (gui::GetKeyState(gui::VK_LBUTTON) < 0 && FListBox->HandleAllocated()) {
    gui::SetCapture(FListBox->Handle());
    FListBox->WaitForCapture = true;
  }
}

void TxpBarCustomCombo::CloseUp() {
  // The flag is cleared before ReleaseCapture, which itself notifies the list box that it lost the
  // capture.
  FListBox->WaitForCapture = false;
  if (FListBox->HandleAllocated()) {
    if (gui::GetCapture() == FListBox->Handle()) gui::ReleaseCapture();
    gui::ShowWindow(FListBox->Handle(), gui::SW_HIDE);
    gui::SetWindowLongPtr(FListBox->Handle(), gui::GWLP_HWNDPARENT, 0);
  }
  TCustomxpBarCombo::CloseUp();
}

void TxpBarCustomCombo::SetItems(const gui::TStrings& items) { FItems->Assign(&items); }

void TxpBarCustomCombo::ItemsChanged() {
  // The text is kept when the entries change; if it is no longer among them, the index becomes -1.
  FItemIndex = FItems->IndexOf(FText);
  RepaintControls();
}

void TxpBarCustomCombo::SetItemIndex(int index) {
  // An index outside the list counts as no selection, which also empties the text.
  if (index < 0 || index >= FItems->Count()) index = -1;
  FItemIndex = index;
  const std::string text = index >= 0 ? FItems->Strings(index) : std::string();
  if (text != FText) {
    // Calls the base setter directly, because this class's SetText could look the index up again.
    // With equal entries at 0 and 2, choosing 2 therefore stays 2.
    TxpBarWindowItem::SetText(text);
  } else {
    // The base setter returns early on equal text, so the repaint and the change event are raised
    // here, even when the same index is set again.
    RepaintControls();
    Change();
  }
}

void TxpBarCustomCombo::SetText(std::string_view text) {
  // The current index is kept if its entry already equals the text exactly, which preserves the
  // choice among duplicates. It is settled before the base setter runs, so an OnChange handler
  // sees an index that fits the new text.
  if (FItemIndex == -1 || FItemIndex >= FItems->Count() || FItems->Strings(FItemIndex) != text)
    FItemIndex = FItems->IndexOf(text);
  TxpBarWindowItem::SetText(text);
}

void TxpBarCustomCombo::SetSorted(bool value) {
  if (value == FSorted) return;
  FSorted = value;
  FItems->SetSorted(value);
  // Sorting moves entries, so the old index may point at another one; the text decides the new
  // position.
  FItemIndex = FItems->IndexOf(FText);
}

int TxpBarCustomCombo::GetCurItemIndex() const {
  TdxBarItemLink* link = GetCurItemLink();
  auto* control = link ? dynamic_cast<TdxBarComboControl*>(link->Control()) : nullptr;
  return control && control->Focused() ? control->LocalItemIndex() : FItemIndex;
}

// Finds the entry sharing the longest prefix with the text, ignoring case unless the list is case
// sensitive. With Blue, Black, Brown, the text "brx" matches one letter of Blue, no more of Black
// and two of Brown, so the answer is 2. The result moves only on a longer match, so the first
// entry wins a tie. Empty text, or no shared first letter, gives -1.
int TxpBarCustomCombo::IndexOfBestMatch(std::string_view text) const {
  if (text.empty()) return -1;
  const bool caseSensitive = FItems->CaseSensitive();
  const std::string wanted = caseSensitive ? std::string(text) : UpperCase(text);
  std::size_t best = 0;
  int result = -1;
  for (int i = 0; i < FItems->Count(); ++i) {
    const std::string entry = caseSensitive ? FItems->Strings(i) : UpperCase(FItems->Strings(i));
    // An entry that differs within the best prefix so far cannot beat it, so comparison resumes
    // after that prefix.
    if (entry.compare(0, best, wanted, 0, best) != 0 || entry.size() < best) continue;
    std::size_t matched = best;
    while (matched < wanted.size() && matched < entry.size() && entry[matched] == wanted[matched]) {
      ++matched;
      result = i;
    }
    // The whole text matched, and no later entry can do better.
    if (matched == wanted.size()) return i;
    best = std::max(best, matched);
  }
  return result;
}

bool TxpBarCustomCombo::CheckKeyForDropDownWindow(gui::WORD key, gui::TShiftState shift) {
  // Only unmodified Page Up, Page Down, Up and Down qualify; the inherited rule and its event are
  // not consulted.
  const bool plain = !shift.Contains(gui::ssShift) && !shift.Contains(gui::ssCtrl) && !shift.Contains(gui::ssAlt);
  return plain && (key == gui::VK_PRIOR || key == gui::VK_NEXT || key == gui::VK_UP || key == gui::VK_DOWN);
}

int TxpBarCustomCombo::GetDropDownWidth(int currentLinkWidth, int buttonWidth, int scrollBarWidth) {
  const bool scrolls = FItems->Count() > FDropDownCount;
  int width = FDropDownWidth;
  // For a link of 120, a button of 16, a scroll bar of 17 and a list that scrolls: 120 - 16 - 4 -
  // 17 = 83. A widest entry of 90 raises that to 90, and the additions below make 111. A set width
  // of 1 or more skips the measuring, so long entries do not widen it.
  if (FDropDownWidth < 1) {
    width = currentLinkWidth >= 0 ? currentLinkWidth - buttonWidth - 4 : FDropDownWidth;
    if (scrolls) width -= scrollBarWidth;
    for (int i = 0; i < FItems->Count(); ++i) {
      int w = 0;
      MeasureItemWidth(i, w);
      width = std::max(width, w);
    }
  }
  width += 4;
  if (scrolls) width += scrollBarWidth;
  return width;
}

gui::TCanvas& TxpBarCustomCombo::GetCanvas() {
  // The order matters: a canvas set for drawing the field wins, then the list box's if its window
  // exists. The one-pixel bitmap, made once and kept, allows measuring before there is any window.
  if (InteriorCanvas) return *InteriorCanvas;
  if (FListBox->HandleAllocated()) return FListBox->Canvas();
  if (!FMeasureBitmap) FMeasureBitmap = std::make_unique<gui::TBitmap>(1, 1);
  return FMeasureBitmap->Canvas();
}

void TxpBarCustomCombo::MeasureItem(int index, int& height) {
  height = FItemHeight > 0 ? FItemHeight : GetCanvas().TextHeight("Qq");
  // The handler receives the default height and can replace it.
  if (OnMeasureItem) OnMeasureItem(this, index, height);
}

void TxpBarCustomCombo::MeasureItemWidth(int index, int& width) {
  const std::string text = index >= 0 && index < FItems->Count() ? FItems->Strings(index) : FText;
  // The 2 matches the left offset at which DrawItem puts the text.
  width = GetCanvas().TextWidth(text) + 2;
}

void TxpBarCustomCombo::DrawItem(int index, const gui::TRect& rect, bool focused, bool inField) {
  // A handler takes over the whole drawing, including the background and the focus rectangle.
  if (OnDrawItem) {
    OnDrawItem(this, index, rect, focused);
    return;
  }
  gui::TCanvas& canvas = GetCanvas();
  canvas.FillRect(rect);
  // An index outside the list, such as -1, draws the item's own text, which need not be an entry.
  const std::string text = index >= 0 && index < FItems->Count() ? FItems->Strings(index) : FText;
  canvas.TextOut(rect.Left + 2, inField ? rect.Top + 2 : rect.Top, text);
  if (focused) canvas.DrawFocusRect(rect);
}

gui::TPoint PlaceDropDown(gui::TPoint p, int w, int h, int itemWidth, int itemHeight, bool inMenuOrVertical,
                          const gui::TRect& work) {
  if (inMenuOrVertical) {
    // Beside a menu item p is its right edge, so the window flips to the left only if there is
    // more room there. With a work area of 0 to 1000, p.X 900, w 200 and itemWidth 150, 100 is
    // less than 750, so X becomes 550 and the window ends at the item's left edge, 750.
    if (p.X + w > work.Right && work.Right - p.X < p.X - itemWidth - work.Left) p.X = p.X - itemWidth - w;
    if (p.Y + h > work.Bottom) p.Y = work.Bottom - h;
  } else {
    if (p.X + w > work.Right) p.X = work.Right - w;
    // On a horizontal bar p is the item's bottom edge. With a work area of 0 to 800, p.Y 700, h
    // 200 and itemHeight 20, 100 below is less than 680 above, so Y becomes 480. If there is at
    // least as much room below, the window stays there and may run past the bottom.
    if (p.Y + h > work.Bottom && work.Bottom - p.Y < p.Y - itemHeight - work.Top) p.Y = p.Y - itemHeight - h;
  }
  // Applied last, so a window larger than the work area keeps its left and top edges visible.
  p.X = std::max(p.X, work.Left);
  p.Y = std::max(p.Y, work.Top);
  return p;
}

}  // namespace xpbars
