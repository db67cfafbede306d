// The document bar: items, building the buttons with grouping, layout on one or several lines,
// the active item, the group menu, drop index and drop line, auto-hide and delayed release.
#include "gui/documents/XPDocBar.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "base/RT_Text.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Winapi.h"
#include "xp/controls/XPUpDown.h"

using namespace gui;

namespace {

constexpr int kDropdownWidth = 12;
constexpr int kUpDownWidth = 19;
// Added to the measured width of a button holding more than one item, to leave room for its arrow.
constexpr int kGroupArrowWidth = 13;
constexpr TColor kBottomLineColor = 0xDEDEDE;
// Must stay different from kCloseAutoPopupMessage (WM_USER + 4), which the same Dispatch handles.
constexpr UINT kForcedShownMessage = WM_USER + 3;

// "XPDOCBARDROPDOWN": an 8 x 8 down arrow under a bar, black on the transparent magenta.
const uint8_t kDropdownBitmap[] = {
    0x42, 0x4d, 0xf6, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00, 0x00, 0x28, 0x00,
    0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x01, 0x00, 0x18, 0x00, 0x00, 0x00,
    0x00, 0x00, 0xc0, 0x00, 0x00, 0x00, 0x13, 0x0b, 0x00, 0x00, 0x13, 0x0b, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0x00, 0xff, 0xff, 0x00, 0xff, 0xff, 0x00, 0xff, 0xff,
    0x00, 0xff, 0xff, 0x00, 0xff, 0xff, 0x00, 0xff, 0xff, 0x00, 0xff, 0xff, 0x00, 0xff, 0xff, 0x00,
    0xff, 0xff, 0x00, 0xff, 0xff, 0x00, 0xff, 0xff, 0x00, 0xff, 0xff, 0x00, 0xff, 0xff, 0x00, 0xff,
    0xff, 0x00, 0xff, 0xff, 0x00, 0xff, 0xff, 0x00, 0xff, 0xff, 0x00, 0xff, 0xff, 0x00, 0xff, 0x00,
    0x00, 0x00, 0xff, 0x00, 0xff, 0xff, 0x00, 0xff, 0xff, 0x00, 0xff, 0xff, 0x00, 0xff, 0xff, 0x00,
    0xff, 0xff, 0x00, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0x00, 0xff,
    0xff, 0x00, 0xff, 0xff, 0x00, 0xff, 0xff, 0x00, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0x00, 0xff, 0xff, 0x00, 0xff, 0xff, 0x00,
    0xff, 0xff, 0x00, 0xff, 0xff, 0x00, 0xff, 0xff, 0x00, 0xff, 0xff, 0x00, 0xff, 0xff, 0x00, 0xff,
    0xff, 0x00, 0xff, 0xff, 0x00, 0xff, 0xff, 0x00, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0x00, 0xff, 0xff, 0x00, 0xff, 0xff, 0x00,
    0xff, 0xff, 0x00, 0xff, 0xff, 0x00, 0xff, 0xff, 0x00, 0xff, 0xff, 0x00, 0xff, 0xff, 0x00, 0xff,
    0xff, 0x00, 0xff, 0xff, 0x00, 0xff};

// The static initializer runs once per process, however many bars are made. It has to run before
// the constructor loads the glyph by this resource name.
void RegisterDocBarResources() {
  static const bool registered = [] {
    RegisterModuleResource(GetProgramInstance(), "XPDOCBARDROPDOWN", RT_RCDATA, kDropdownBitmap,
                           sizeof kDropdownBitmap);
    return true;
  }();
  (void)registered;
}

std::vector<TXPDocBarControl*>& Bars() {
  static std::vector<TXPDocBarControl*> bars;
  return bars;
}

// Menus take a single & as the mark of a shortcut letter, so "R&D" is passed as "R&&D" to be shown
// as written.
std::string DoubleAmpersands(const std::string& text) {
  std::string result;
  for (char c : text) {
    result += c;
    if (c == '&') result += '&';
  }
  return result;
}

// AllowAllUp is opened just long enough for the pressed button to come up with no other taking its
// place, then closed again.
void ReleaseAll(TXPSpeedButton* button) {
  button->SetAllowAllUp(true);
  button->SetDown(false);
  button->SetAllowAllUp(false);
}

}  // namespace

// The reference is to the live list: making or destroying a bar changes it, so a loop over it must
// do neither.
const std::vector<TXPDocBarControl*>& DocBarControls() { return Bars(); }

// Fills lines greedily. Widths {50, 60, 40, 30} with 100 available give {0, 1, 3}: 50 + 60
// overflows, so button 1 opens a line; 60 + 40 fills that line exactly, so button 3 opens the
// next.
std::vector<int> DocBarLineIndexes(const std::vector<int>& widths, int available, int laterExtra) {
  std::vector<int> lines;
  if (widths.empty()) return lines;
  lines.push_back(0);
  int total = 0;
  int onLine = 0;
  for (size_t i = 0; i < widths.size(); ++i) {
    const int limit = available + (lines.size() > 1 ? laterExtra : 0);
    total += widths[i];
    ++onLine;
    if (total < limit) continue;
    // A button too wide even when alone on its line falls through and closes that line: {30, 150,
    // 20} with 100 available gives {0, 1, 2}.
    if (total > limit && onLine > 1) {
      // The button that overflows starts the next line.
      lines.push_back(static_cast<int>(i));
      total = widths[i];
      onLine = 1;
      // The line just opened is never the first, so the extra width applies without a test.
      if (total < available + laterExtra) continue;
    }
    // After the last button no line is opened, which keeps the result free of an empty line at the
    // end.
    if (i + 1 < widths.size()) lines.push_back(static_cast<int>(i + 1));
    total = 0;
    onLine = 0;
  }
  return lines;
}

// ---- The button panel ---------------------------------------------------------------------------------

TXPDocBarPopupPanel::TXPDocBarPopupPanel(TComponent* owner, TXPDocBarControl* bar) : TXPCustomControl(owner), FBar(bar) {
  auto* line = new TCustomControl(this);
  line->SetVisible(false);
  line->SetColor(clBlack);
  line->SetParent(this);
  FDropLineCtrl = line;
}

void TXPDocBarPopupPanel::Paint() {
  TCanvas& canvas = Canvas();
  canvas.Brush().SetColor(FBar->Color());
  canvas.FillRect(ClientRect());
  TRect line = ClientRect();
  line.Top = line.Bottom - 3;
  canvas.Brush().SetColor(kBottomLineColor);
  canvas.FillRect(line);
}

void TXPDocBarPopupPanel::DblClick() {
  TXPCustomControl::DblClick();
  // The panel fills the bar's client area, so mouse input beside the buttons arrives here and is
  // passed on with the bar as sender.
  if (FBar->OnDblClick) FBar->OnDblClick(FBar);
}

void TXPDocBarPopupPanel::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TXPCustomControl::MouseUp(button, shift, x, y);
  if (button == TMouseButton::mbRight) FBar->ContextPopup(FBar, ClientToScreen(TPoint{x, y}));
}

void TXPDocBarControl::ContextPopup(TComponent* component, TPoint screen) {
  TPopupMenu* menu = dynamic_cast<TXPDocBarButton*>(component) ? FBtnPopupMenu : PopupMenu;
  // A menu with AutoPopup set opens by itself and would otherwise be opened twice.
  if (!menu || menu->AutoPopup) return;
  // Set before Popup, so the menu's handlers can tell which button or bar it was opened for.
  menu->PopupComponent = component;
  menu->Popup(screen.X, screen.Y);
}

// ---- The bar --------------------------------------------------------------------------------------------

TXPDocBarControl::TXPDocBarControl(TComponent* owner) : TXPCustomControl(owner) {
  RegisterDocBarResources();
  SetBounds(0, 0, 100, BarHeight());
  FBtnPanel = new TXPDocBarPopupPanel(this, this);
  FBtnPanel->SetBounds(0, 0, 100, FBtnHeight + 2 * FMargin);
  FBtnPanel->SetAlign(TAlign::alClient);
  FBtnPanel->SetParent(this);
  FDropdownBtn = new TXPSpeedButton(this);
  FDropdownBtn->SetVisible(false);
  FDropdownBtn->SetFlat(true);
  {
    TBitmap glyph;
    glyph.LoadFromResourceName(GetProgramInstance(), "XPDOCBARDROPDOWN");
    FDropdownBtn->SetGlyph(&glyph);
  }
  FDropdownBtn->SetParent(FBtnPanel);
  FDropdownBtn->OnClick = [this](::TObject*) {
    // The handler runs before DropdownMenu is tested, so it can still fill the menu or assign one.
    if (OnDropdownPopup) OnDropdownPopup(this);
    if (!DropdownMenu) return;
    // The lower right corner together with paRight lines up the menu's right edge with the
    // button's.
    const TPoint corner = FDropdownBtn->ClientToScreen(TPoint{FDropdownBtn->Width(), FDropdownBtn->Height()});
    DropdownMenu->Alignment = TPopupAlignment::paRight;
    DropdownMenu->Popup(corner.X, corner.Y);
  };
  FUpDown = new TXPUpDown(this);
  FUpDown->SetKind(udkVertical);
  FUpDown->SetFlat(true);
  FUpDown->SetVisible(false);
  FUpDown->SetParent(FBtnPanel);
  FUpDown->OnUpClick = [this](::TObject*) { ScrollLine(-1); };
  FUpDown->OnDownClick = [this](::TObject*) { ScrollLine(1); };
  FGroupPopupMenu = new TPopupMenu(this);
  Bars().push_back(this);
}

TXPDocBarControl::~TXPDocBarControl() {
  CloseAutoPopup();
  std::erase(Bars(), this);
  // The buttons are created without an owner component, so the bar has to delete them itself, both
  // those in use and those waiting in the delayed list.
  for (TXPDocBarButton* button : FButtons) delete button;
  for (TXPDocBarButton* button : FDelayedReleaseList) delete button;
  FButtons.clear();
  FDelayedReleaseList.clear();
}

std::unique_ptr<TXPDocBarItem> TXPDocBarControl::CreateItem() { return std::make_unique<TXPDocBarItem>(); }

// Derived bars override this to supply their own button class. The null owner leaves the deletion
// of the button to the bar.
TXPDocBarButton* TXPDocBarControl::CreateButton() { return new TXPDocBarButton(nullptr, this); }

// ---- Items ----------------------------------------------------------------------------------------------

TXPDocBarItem* TXPDocBarControl::AddItem(const std::string& caption, const std::string& fullName, int index,
                                         void* data, int categoryGlyphIndex, const std::string& categoryFullName,
                                         const std::string& categoryCaption, const std::string& categoryKey,
                                         int glyphIndex) {
  std::unique_ptr<TXPDocBarItem> item = CreateItem();
  item->SetCaption(caption);
  item->SetFullName(fullName);
  item->FData = data;
  item->SetCategoryGlyphIndex(categoryGlyphIndex);
  item->FCategoryFullName = categoryFullName;
  item->FCategoryCaption = categoryCaption;
  item->FCategoryKey = categoryKey;
  item->SetGlyphIndex(glyphIndex);
  // The bar owns the item, but its address stays the same while FItems grows or shifts, so the
  // caller may keep this pointer until the item is removed.
  TXPDocBarItem* added = item.get();
  // An index beyond the end appends too, just like a negative one.
  const int at = index < 0 || index > GetItemCount() ? GetItemCount() : index;
  FItems.insert(FItems.begin() + at, std::move(item));
  RecreateButtons();
  return added;
}

void TXPDocBarControl::RemoveItem(int index) {
  TXPDocBarItem* item = GetItem(index);
  if (!item) return;
  if (TXPDocBarButton* button = item->FButton) {
    // The item leaves its button before it is destroyed, because DelayButton walks the button's
    // item list and would otherwise touch a dead item.
    button->RemoveItem(item);
    if (button->GetItemCount() == 0) {
      const int position = IndexOfButton(button);
      // When a button before the first shown one goes, the top index moves along with its button:
      // with top index 4, losing button 2 makes it 3.
      if (position >= 0 && position < FTopIndex) --FTopIndex;
      std::erase(FButtons, button);
      DelayButton(button);
    }
  }
  // The active item is only forgotten: no neighbour is chosen in its place and OnChange is not
  // called.
  if (item == FActiveItem) FActiveItem = nullptr;
  FItems.erase(FItems.begin() + index);
  RecreateButtons();
}

// Unknown data gives index -1, which RemoveItem ignores.
void TXPDocBarControl::RemoveItemByData(void* data) { RemoveItem(GetItemIndexByData(data)); }

void TXPDocBarControl::Clear() {
  BeginUpdate();
  while (GetItemCount() > 0) RemoveItem(GetItemCount() - 1);
  EndUpdate();
}

void TXPDocBarControl::MoveItemsTo(TXPDocBarControl* other) {
  // Moving a bar onto itself would append to FItems while the loop runs over it.
  if (!other || other == this) return;
  other->BeginUpdate();
  // The other bar gets new items with the same values; pointers to the old ones die with Clear,
  // and which item was active is not carried over.
  for (const auto& item : FItems)
    other->AddItem(item->Caption(), item->FullName(), -1, item->FData, item->CategoryGlyphIndex(),
                   item->FCategoryFullName, item->FCategoryCaption, item->FCategoryKey, item->GlyphIndex());
  other->EndUpdate();
  Clear();
}

void TXPDocBarControl::UpdateItem(int index, const std::string& caption) {
  if (TXPDocBarItem* item = GetItem(index)) item->SetCaption(caption);
}

void TXPDocBarControl::UpdateItemCategory(TXPDocBarItem* item, const TUpdateCategoryProc& proc) {
  if (!item || !proc) return;
  int glyph = item->CategoryGlyphIndex();
  // The callback writes the key and both category texts straight into the item; only the glyph
  // takes the way through a local and its setter.
  proc(item->FullName(), item->FCategoryKey, item->FCategoryCaption, item->FCategoryFullName, glyph);
  item->SetCategoryGlyphIndex(glyph);
  RecreateButtons();
}

void TXPDocBarControl::UpdateItemsCategories(const TUpdateCategoryProc& proc) {
  if (!proc) return;
  for (const auto& item : FItems) {
    int glyph = item->CategoryGlyphIndex();
    proc(item->FullName(), item->FCategoryKey, item->FCategoryCaption, item->FCategoryFullName, glyph);
    item->SetCategoryGlyphIndex(glyph);
  }
  // The key decides the grouping, so the buttons are rebuilt once all items have their new
  // categories.
  RecreateButtons();
}

// Answers null for an index out of range. RemoveItem and UpdateItem rely on this to ignore the -1
// of a failed search.
TXPDocBarItem* TXPDocBarControl::GetItem(int index) const {
  return index >= 0 && index < GetItemCount() ? FItems[static_cast<size_t>(index)].get() : nullptr;
}

// Compares addresses without reading the item, so it can also test a pointer whose item may be
// gone, as the group menu does.
int TXPDocBarControl::IndexOfItem(const TXPDocBarItem* item) const {
  for (int i = 0; i < GetItemCount(); ++i)
    if (FItems[static_cast<size_t>(i)].get() == item) return i;
  return -1;
}

// If several items carry the same data, the first one is found.
int TXPDocBarControl::GetItemIndexByData(const void* data) const {
  for (int i = 0; i < GetItemCount(); ++i)
    if (FItems[static_cast<size_t>(i)]->FData == data) return i;
  return -1;
}

TXPDocBarButton* TXPDocBarControl::GetButton(int index) const {
  return index >= 0 && index < GetButtonCount() ? FButtons[static_cast<size_t>(index)] : nullptr;
}

int TXPDocBarControl::IndexOfButton(const TXPDocBarButton* button) const {
  const auto at = std::find(FButtons.begin(), FButtons.end(), button);
  return at == FButtons.end() ? -1 : static_cast<int>(at - FButtons.begin());
}

// ---- Building -------------------------------------------------------------------------------------------

void TXPDocBarControl::DelayButton(TXPDocBarButton* button) {
  // Hides the button and cuts the links of items that still point to it. Taking it out of FButtons
  // is left to the caller.
  button->SetVisible(false);
  for (TXPDocBarItem* item : button->FItems)
    if (item->FButton == button) item->FButton = nullptr;
  FDelayedReleaseList.push_back(button);
}

void TXPDocBarControl::FreeDelayedButtons() {
  std::vector<TXPDocBarButton*> busy;
  for (TXPDocBarButton* button : FDelayedReleaseList) {
    // A button with a raised FSuppressRelease count stays in the list and is looked at again at
    // the next rebuild.
    if (button->FSuppressRelease > 0) busy.push_back(button);
    else delete button;
  }
  FDelayedReleaseList = std::move(busy);
}

// The result includes the gap after the button. With a 16 pixel image, 80 pixels of text and a gap
// of 1 it is 24 + 80 + 1 + 6 = 111.
int TXPDocBarControl::MeasureButton(TXPDocBarButton* button) {
  TCanvas& canvas = Canvas();
  canvas.SetFont(Font());
  const int image = FImageList ? FImageList->Width() + 8 : 4;
  return image + canvas.TextWidth(button->Text()) + FGap + 6;
}

// With equal widths this gives the least room the buttons need; Rearrange widens them afterwards
// if the line has space left.
std::vector<int> TXPDocBarControl::GroupingWidths() {
  std::vector<int> widths;
  for (TXPDocBarButton* button : FButtons)
    widths.push_back(FEqualBtnWidths ? FBtnMinWidth + FGap
                                     : MeasureButton(button) + (button->GetItemCount() > 1 ? kGroupArrowWidth : 0));
  return widths;
}

// Button widths include a gap each, and without a drop-down button the last gap may run into the
// margin. A bar 300 wide with margin 2 and gap 1 has 297, or 284 with the drop-down button.
int TXPDocBarControl::AvailableWidth() const {
  return Width() - 2 * FMargin + (FShowDropdownButton ? -kDropdownWidth : FGap);
}

void TXPDocBarControl::RecreateButtons() {
  // Without a window nothing is built; items may be added before that, and CreateHandle then makes
  // the first build.
  if (FInRecreating || !HandleAllocated()) return;
  ++FInRecreating;
  BeginUpdate();
  // Frees what earlier builds left before this build adds its own buttons to the list, so a button
  // whose handler caused this rebuild outlives it.
  FreeDelayedButtons();
  for (TXPDocBarButton* button : FButtons) DelayButton(button);
  FButtons.clear();
  for (const auto& item : FItems) {
    TXPDocBarButton* button = CreateButton();
    button->Font().Assign(&Font());
    button->ShowHint = FToolTips;
    // Stays hidden until Rearrange has given it a place.
    button->SetVisible(false);
    button->SetParent(FBtnPanel);
    button->AddItem(item.get());
    FButtons.push_back(button);
  }
  if (FGrouping && !FButtons.empty()) {
    // Each round folds one category into a single button and measures again, so no more is grouped
    // than the width demands. It ends when the buttons fit or no two of them share a key.
    for (;;) {
      const std::vector<int> widths = GroupingWidths();
      int sum = 0;
      for (int w : widths) sum += w;
      if (AvailableWidth() >= sum) break;
      // The key most buttons share; among equal counts the one whose first button comes latest.
      std::map<std::string, std::pair<int, int>> keys;  // count, first button
      for (int i = 0; i < GetButtonCount(); ++i) {
        const std::string key = LowerCase(FButtons[static_cast<size_t>(i)]->FCategoryKey);
        // Items without a category key are not grouped.
        if (key.empty()) continue;
        // try_emplace leaves an existing entry alone, so the second number remains the index of
        // the first button with that key.
        auto [at, added] = keys.try_emplace(key, 0, i);
        ++at->second.first;
      }
      std::string best;
      int bestCount = 0, bestFirst = -1;
      for (const auto& [key, entry] : keys)
        if (entry.first > bestCount || (entry.first == bestCount && entry.second > bestFirst)) {
          best = key;
          bestCount = entry.first;
          bestFirst = entry.second;
        }
      // Nothing is left to merge; what still does not fit is left to the line layout.
      if (bestCount < 2) break;
      TXPDocBarButton* first = FButtons[static_cast<size_t>(bestFirst)];
      // Runs backwards so that an erase does not shift buttons still to be visited. bestFirst
      // keeps its index because everything erased lies behind it.
      for (int i = GetButtonCount() - 1; i > bestFirst; --i) {
        TXPDocBarButton* button = FButtons[static_cast<size_t>(i)];
        if (LowerCase(button->FCategoryKey) != best || button->GetItemCount() != 1) continue;
        TXPDocBarItem* item = button->GetItem(0);
        FButtons.erase(FButtons.begin() + i);
        delete button;  // made in this build: no mouse handling can be inside it
        // A null button marks the item for the loop below, which hands it to the remaining button.
        item->FButton = nullptr;
      }
      // The moved items join in item order.
      for (const auto& item : FItems)
        if (!item->FButton && LowerCase(item->FCategoryKey) == best) first->AddItem(item.get());
    }
  }
  // The new buttons know nothing of the active item, so its button is pressed here directly. This
  // does not go through SetActiveItem, and OnChange stays silent since the item has not changed.
  if (FActiveItem && FActiveItem->FButton) {
    TXPDocBarButton* button = FActiveItem->FButton;
    button->SetDown(true);
    button->SetCurIndex(static_cast<int>(std::find(button->FItems.begin(), button->FItems.end(), FActiveItem) -
                                         button->FItems.begin()));
    button->UpdateCaption();
  }
  EndUpdate();
  // Lowered before Rearrange, which returns at once while a rebuild is running.
  --FInRecreating;
  Rearrange();
}

// ---- Layout ---------------------------------------------------------------------------------------------

int TXPDocBarControl::LineOfButton(int index) const {
  int line = 0;
  for (size_t i = 0; i < FLineIndexes.size(); ++i)
    if (FLineIndexes[i] <= index) line = static_cast<int>(i);
  return line;
}

void TXPDocBarControl::Rearrange() {
  if (FInRearranging || FInRecreating || FButtons.empty() || !HandleAllocated()) return;
  int available = AvailableWidth();
  // With no room beyond the scroll buttons, the previous layout is left as it is.
  if (kUpDownWidth >= available) return;
  ++FInRearranging;
  const int n = GetButtonCount();
  // The drop-down button stands on the first line only, so later lines gain its width and the gap:
  // 13 pixels with a gap of 1.
  const int laterExtra = FMultiline && FShowDropdownButton ? FGap + kDropdownWidth : 0;
  std::vector<int> widths = GroupingWidths();
  std::vector<int> lines = DocBarLineIndexes(widths, available, laterExtra);
  const bool upDown = !FMultiline && lines.size() > 1;
  if (upDown) {
    // The scroll buttons take room from the line, so the lines are split again for the smaller
    // width.
    available -= kUpDownWidth + FGap;
    lines = DocBarLineIndexes(widths, available, laterExtra);
  }
  if (FEqualBtnWidths) {
    const int onFirstLine = lines.size() > 1 ? lines[1] : n;
    int w = FBtnMinWidth;
    // Only when all buttons fit on one line do they share its width. Three buttons in 497 pixels
    // with gap 1 get 497 / 3 - 1 = 164 each, kept between the minimum and maximum widths.
    if (onFirstLine == n) w = std::clamp(available / n - FGap, FBtnMinWidth, FBtnMaxWidth);
    // The minimum width yields to a narrow bar: with 50 available and gap 1, a button with a
    // minimum of 100 becomes 49 wide plus its gap.
    for (int& width : widths) width = std::min(available - FGap, w) + FGap;
    lines = DocBarLineIndexes(widths, available, laterExtra);
  } else {
    // A caption longer than the line is cut to the line's width.
    for (int& width : widths) width = std::min(width, available);
  }
  // Only a changed split brings the active item's line into view. Otherwise the line the user
  // scrolled to stays.
  const bool split = lines != FLineIndexes;
  FBtnWidths = widths;
  FLineIndexes = lines;
  if (FMultiline) FTopIndex = 0;
  else if (split && FActiveItem && FActiveItem->FButton)
    FTopIndex = FLineIndexes[static_cast<size_t>(LineOfButton(IndexOfButton(FActiveItem->FButton)))];
  // Moves the top index to the start of its line, from 5 to 4 with lines {0, 4, 7}. This also
  // catches an index left too large after buttons have gone.
  FTopIndex = FLineIndexes.empty() ? 0 : FLineIndexes[static_cast<size_t>(LineOfButton(FTopIndex))];
  const int shownLine = LineOfButton(FTopIndex);
  for (size_t line = 0; line < FLineIndexes.size(); ++line) {
    const int first = FLineIndexes[line];
    const int end = line + 1 < FLineIndexes.size() ? FLineIndexes[line + 1] : n;
    const int y = FMultiline ? FMargin + (FBtnHeight + FGap) * static_cast<int>(line) : FMargin;
    int x = FMargin;
    for (int i = first; i < end; ++i) {
      TXPDocBarButton* button = FButtons[static_cast<size_t>(i)];
      // The stored width includes the gap, so the button itself is that much narrower.
      button->SetBounds(x, y, FBtnWidths[static_cast<size_t>(i)] - FGap, FBtnHeight);
      // On a scrolling bar all lines are placed at the same height, and only the shown one is
      // visible.
      button->SetVisible(FMultiline || static_cast<int>(line) == shownLine);
      x += FBtnWidths[static_cast<size_t>(i)];
    }
  }
  const int right = Width() - FMargin - (FShowDropdownButton ? kDropdownWidth : 0);
  FUpDown->SetVisible(upDown);
  if (upDown) {
    // In a bar 300 wide with margin 2, gap 1 and a drop-down button, right is 286 and the scroll
    // buttons start at 266.
    FUpDown->SetBounds(right - (FShowDropdownButton ? FGap : 0) - kUpDownWidth, FMargin, kUpDownWidth, FBtnHeight);
    FUpDown->SetUpEnabled(shownLine > 0);
    FUpDown->SetDownEnabled(shownLine + 1 < static_cast<int>(FLineIndexes.size()));
  }
  FDropdownBtn->SetVisible(FShowDropdownButton);
  if (FShowDropdownButton) FDropdownBtn->SetBounds(right, FMargin, kDropdownWidth, FBtnHeight);
  ApplyHeight();
  --FInRearranging;
}

void TXPDocBarControl::ScrollLine(int delta) {
  if (FLineIndexes.empty()) return;
  const int line = std::clamp(LineOfButton(FTopIndex) + delta, 0, static_cast<int>(FLineIndexes.size()) - 1);
  SetTopIndex(FLineIndexes[static_cast<size_t>(line)]);
}

int TXPDocBarControl::BarHeight() const {
  if (FAutoHide && !FForcedlyShown) return FAutoHideHeight;
  // Before the first layout there are no line indexes, and the bar counts as one line high.
  const int lines = FMultiline ? std::max<int>(1, static_cast<int>(FLineIndexes.size())) : 1;
  // There is no gap below the last line, hence the final subtraction. With the default sizes one
  // line gives 21 + 4 + 3 - 1 = 27 and two lines give 48.
  return lines * (FBtnHeight + FGap) + 2 * FMargin + FBottomLineSize - FGap;
}

void TXPDocBarControl::ApplyHeight() {
  FBtnPanel->SetVisible(!(FAutoHide && !FForcedlyShown));
  if (Height() != BarHeight()) SetBounds(Left(), Top(), Width(), BarHeight());
}

// ---- Drop index and drop line --------------------------------------------------------------------------

int TXPDocBarControl::GetDropIndexAt(int x, int y) const {
  int row = std::max(0, y - FMargin - FBottomLineSize) / (FBtnHeight + FGap);
  // Without buttons this makes the row -1, which the line test below turns into the answer -1.
  row = std::min(row, GetButtonCount() - 1);
  const int line = row + (FMultiline ? 0 : LineOfButton(FTopIndex));
  if (line < 0 || line >= static_cast<int>(FLineIndexes.size())) return -1;
  const int first = FLineIndexes[static_cast<size_t>(line)];
  const int end = line + 1 < static_cast<int>(FLineIndexes.size()) ? FLineIndexes[static_cast<size_t>(line) + 1]
                                                                    : GetButtonCount();
  int result = first;
  int left = FMargin;
  for (int i = first; i < end; ++i) {
    const int width = FBtnWidths[static_cast<size_t>(i)] - FGap;
    // Counts the buttons whose middle is at or left of x, so the left half of a button means
    // before it and the right half after it. Past the last middle the result is the end of the
    // line.
    if (left + width / 2 <= x) ++result;
    left += FBtnWidths[static_cast<size_t>(i)];
  }
  return result;
}

int TXPDocBarControl::DropLineIndex() const { return FBtnPanel->FDropLineIndex; }

void TXPDocBarControl::SetDropLineIndex(int index) {
  FBtnPanel->FDropLineIndex = index;
  TCustomControl* line = FBtnPanel->FDropLineCtrl;
  if (index < 0) {
    line->SetVisible(false);
    return;
  }
  // With gap 1 and margin 2, b is 1 and the line is 2 pixels wide; from b = 3 on, the line is b
  // wide. A gap of 0 gives b = 0, which is raised to 1 below.
  int b = (std::min(FGap, FMargin) + 1) / 2;
  const int width = b >= 3 ? b : 2;
  b = std::max(b, 1);
  int x = FMargin, y = FMargin;
  if (TXPDocBarButton* button = GetButton(index); button && button->Visible()) {
    x = button->Left() - 2 * b;
    y = button->Top() - b;
  } else if (index > 0) {
    // Past the last button, or before one that is hidden on another line, the drop line goes to
    // the right edge of the button in front.
    if (TXPDocBarButton* last = GetButton(std::min(index, GetButtonCount()) - 1)) {
      x = last->Left() + last->Width();
      y = last->Top() - b;
    }
  }
  line->SetBounds(std::max(x, 0), std::max(y, 0), width, FBtnHeight + 2 * b);
  line->SetVisible(true);
  line->BringToFront();
}

int TXPDocBarControl::ItemIndexForDropLine(int dropIndex, const TXPDocBarButton* dragged) const {
  // Drop indexes count buttons, and a grouped button holds several items. If the first button
  // holds items 0 to 2, drop index 1 means item index 3. Without a button there, the place is
  // after the last item.
  int index = GetItemCount();
  if (TXPDocBarButton* button = GetButton(dropIndex); button && button->GetItemCount() > 0)
    index = IndexOfItem(button->GetItem(0));
  if (dragged && dragged->Bar() == this)
    for (TXPDocBarItem* item : dragged->FItems)
      if (IndexOfItem(item) < index) --index;
  return index;
}

// ---- Active item and clicks --------------------------------------------------------------------------

void TXPDocBarControl::SetActiveItem(TXPDocBarItem* item) {
  // While buttons are being built or laid out, the change is made without calling the handlers.
  const bool quiet = FInRecreating > 0 || FInRearranging > 0;
  // Activating the active item again calls OnItemActivate instead of OnChange.
  if (item == FActiveItem) {
    if (!quiet && OnItemActivate) OnItemActivate(this);
    return;
  }
  BeginUpdate();
  TXPDocBarItem* previous = FActiveItem;
  FActiveItem = item;
  // An item that has no button yet is only remembered; RecreateButtons presses its button once
  // there is one.
  if (!item || item->FButton) {
    if (item) {
      TXPDocBarButton* button = item->FButton;
      const int position = IndexOfButton(button);
      if (!FMultiline && position >= 0 && !FLineIndexes.empty())
        FTopIndex = FLineIndexes[static_cast<size_t>(LineOfButton(position))];
      button->SetDown(true);
      // A grouped button shows one of its documents, so its current index has to follow the active
      // item.
      button->SetCurIndex(static_cast<int>(std::find(button->FItems.begin(), button->FItems.end(), item) -
                                           button->FItems.begin()));
      button->UpdateCaption();
    }
    if (previous && previous->FButton && (!item || previous->FButton != item->FButton)) {
      // With no new item no other button gets pressed, so the old one must be released explicitly.
      if (!item) ReleaseAll(previous->FButton);
      previous->FButton->UpdateCaption();
    }
    if (!item) Rearrange();
    else if (!FMultiline) Rearrange();
  }
  EndUpdate();
  // Called last, when the bar is consistent and redrawn, because the handler may change it again.
  if (!quiet && OnChange) OnChange(this);
}

void TXPDocBarControl::SetActiveItemIndex(int index) {
  // Unlike SetActiveItem, this does nothing at all for the active index, not even OnItemActivate.
  // An index out of range leaves no item active.
  if (index == ActiveItemIndex() && GetItem(index)) return;
  SetActiveItem(GetItem(index));
}

void TXPDocBarControl::FillGroupMenu(TXPDocBarButton* button) {
  TMenuItem* items = FGroupPopupMenu->Items();
  items->Clear();
  FGroupPopupMenu->SetImages(FImageList);
  for (TXPDocBarItem* item : button->FItems) {
    auto* entry = new TMenuItem(FGroupPopupMenu);
    entry->SetCaption(DoubleAmpersands(item->Caption()));
    entry->ImageIndex = item->GlyphIndex();
    entry->Tag = reinterpret_cast<intptr_t>(item);
    entry->OnClick = [this](::TObject* sender) {
      auto* chosen = reinterpret_cast<TXPDocBarItem*>(static_cast<TMenuItem*>(sender)->Tag);
      // The item may have been removed since the menu was filled, so its address is looked up
      // before it is used.
      if (IndexOfItem(chosen) >= 0) SetActiveItem(chosen);
    };
    items->Add(entry);
  }
}

void TXPDocBarControl::ButtonClicked(TXPDocBarButton* button) {
  // A single document is activated directly. A grouped button only opens its menu, and the entry
  // chosen there calls SetActiveItem.
  if (button->GetItemCount() == 1) {
    SetActiveItem(button->GetItem(0));
    return;
  }
  if (button->GetItemCount() == 0) return;
  FillGroupMenu(button);
  const TPoint corner = button->ClientToScreen(TPoint{0, button->Height()});
  FGroupPopupMenu->PopupComponent = button;
  FGroupPopupMenu->Popup(corner.X, corner.Y);
  // The press that closes the menu on its own button goes nowhere else (the menu loop keeps it), so
  // the button needs no note to ignore its next click.
}

// ---- Updates, settings, messages ------------------------------------------------------------------------

void TXPDocBarControl::BeginUpdate() {
  // Calls nest: only the outermost pair switches redrawing and alignment.
  if (FUpdateCount++ > 0) return;
  if (HandleAllocated()) SendMessage(Handle(), WM_SETREDRAW, 0, 0);
  DisableAlign();
  FBtnPanel->DisableAlign();
}

void TXPDocBarControl::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored, so the count cannot go below zero.
  if (FUpdateCount == 0 || --FUpdateCount > 0) return;
  FBtnPanel->EnableAlign();
  EnableAlign();
  if (HandleAllocated()) {
    SendMessage(Handle(), WM_SETREDRAW, 1, 0);
    // Turning redraw on again paints nothing by itself, so everything held back, the child buttons
    // included, is invalidated and painted now.
    RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
}

void TXPDocBarControl::Release() {
  // The message needs a window to be posted to, so one is created if the bar has none yet.
  HandleNeeded();
  PostMessage(Handle(), CM_RELEASE, 0, 0);
}

void TXPDocBarControl::Dispatch(TMessage& msg) {
  if (msg.Msg == CM_RELEASE) {
    // No member may be touched after this, so the method returns without reaching the base class.
    delete this;
    return;
  }
  if (msg.Msg == kCloseAutoPopupMessage) {
    CloseAutoPopup();
    return;
  }
  if (msg.Msg == kForcedShownMessage) {
    FForcedlyShown = msg.WParam != 0;
    ApplyHeight();
    return;
  }
  TXPCustomControl::Dispatch(msg);
}

void TXPDocBarControl::CreateHandle() {
  TXPCustomControl::CreateHandle();
  RecreateButtons();
}

void TXPDocBarControl::Resize() {
  TXPCustomControl::Resize();
  // A new width can change which categories must be grouped, so a mere Rearrange would not be
  // enough.
  RecreateButtons();
}

void TXPDocBarControl::Paint() {
  TCanvas& canvas = Canvas();
  canvas.Brush().SetColor(Color());
  canvas.FillRect(ClientRect());
  TRect line = ClientRect();
  line.Top = line.Bottom - FBottomLineSize;
  canvas.Brush().SetColor(kBottomLineColor);
  canvas.FillRect(line);
}

// The early return spares a rebuild for an unchanged value. The last argument is what follows a
// change: a rebuild where grouping or widths depend on the field, less where only height or
// painting does.
#define ZEB_DOCBAR_SETTER(Name, Field, Type, After) \
  void TXPDocBarControl::Set##Name(Type value) {    \
    if (Field == value) return;                     \
    Field = value;                                  \
    After;                                          \
  }
ZEB_DOCBAR_SETTER(BtnMinWidth, FBtnMinWidth, int, RecreateButtons())
ZEB_DOCBAR_SETTER(BtnMaxWidth, FBtnMaxWidth, int, RecreateButtons())
ZEB_DOCBAR_SETTER(Gap, FGap, int, RecreateButtons())
ZEB_DOCBAR_SETTER(Margin, FMargin, int, RecreateButtons())
ZEB_DOCBAR_SETTER(EqualBtnWidths, FEqualBtnWidths, bool, RecreateButtons())
ZEB_DOCBAR_SETTER(Grouping, FGrouping, bool, RecreateButtons())
ZEB_DOCBAR_SETTER(Multiline, FMultiline, bool, RecreateButtons())
ZEB_DOCBAR_SETTER(ShowDropdownButton, FShowDropdownButton, bool, RecreateButtons())
ZEB_DOCBAR_SETTER(BtnHeight, FBtnHeight, int, Rearrange(); ApplyHeight())
ZEB_DOCBAR_SETTER(AutoHide, FAutoHide, bool, ApplyHeight())
ZEB_DOCBAR_SETTER(AutoHideHeight, FAutoHideHeight, int, ApplyHeight())
ZEB_DOCBAR_SETTER(BottomLineSize, FBottomLineSize, int, ApplyHeight())
ZEB_DOCBAR_SETTER(FadeButtonCaptions, FFadeButtonCaptions, bool, Invalidate())
ZEB_DOCBAR_SETTER(ToolTips, FToolTips, bool, for (TXPDocBarButton* b : FButtons) b->ShowHint = value)
ZEB_DOCBAR_SETTER(ImageList, FImageList, TCustomImageList*, RecreateButtons())
#undef ZEB_DOCBAR_SETTER

void TXPDocBarControl::SetTopIndex(int value) {
  // Several lines are all shown at once, so there the top index is 0. On a scrolling bar Rearrange
  // then moves the value to the start of its line.
  const int index = FMultiline ? 0 : std::clamp(value, 0, std::max(0, GetButtonCount() - 1));
  if (index == FTopIndex) return;
  FTopIndex = index;
  Rearrange();
}

void TXPDocBarControl::SetBtnColors(const TXPDocBarColors& colors) {
  FBtnColors = colors;
  // Colours do not affect the layout, so repainting is enough.
  for (TXPDocBarButton* button : FButtons) button->Invalidate();
}
