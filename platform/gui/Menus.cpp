// Popup menus: the item tree, shortcut texts, and the menu windows with their modal tracking.
#include "platform/gui/Menus.h"

#include <algorithm>

#include "base/RT_Text.h"
#include "platform/gui/Forms.h"
#include "platform/gui/GuiPrivate.h"

namespace gui {

namespace {

struct KeyName {
  WORD key;
  const char* name;
};
// Read in both directions: KeyText looks up the name, and TextToShortCut finds the key by trying
// each name.
constexpr KeyName kKeyNames[] = {{VK_BACK, "BkSp"}, {VK_TAB, "Tab"},      {VK_ESCAPE, "Esc"},   {VK_RETURN, "Enter"},
                                 {VK_SPACE, "Space"}, {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"},    {VK_END, "End"},
                                 {VK_HOME, "Home"},   {VK_LEFT, "Left"},  {VK_UP, "Up"},        {VK_RIGHT, "Right"},
                                 {VK_DOWN, "Down"},   {VK_INSERT, "Ins"}, {VK_DELETE, "Del"}};

// Letters and digits have virtual key codes equal to their characters, and the function keys are
// numbered from VK_F1. An empty result means the key has no text.
std::string KeyText(WORD key) {
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, static_cast<char>(key));
  if (key >= VK_F1 && key <= VK_F24) return "F" + std::to_string(key - VK_F1 + 1);
  for (const KeyName& k : kKeyNames)
    if (k.key == key) return k.name;
  return {};
}

char32_t UpperChar(char32_t c) {
  const std::u32string up = Utf8ToUtf32(UpperCase(Utf32ToUtf8(std::u32string(1, c))));
  // An upper-case form of more than one character is not used, so that access keys still compare
  // as single characters.
  return up.size() == 1 ? up[0] : c;
}

}  // namespace

// ---- Shortcuts ----------------------------------------------------------------------------------

TShortCut ShortCut(WORD key, TShiftState shift) {
  // The low twelve bits hold the key and the top four are kept for the modifier flags, so a key
  // reaching into them is refused.
  if (key & 0xF000) return scNone;
  TShortCut s = key;
  if (shift.Contains(ssShift)) s |= scShift;
  if (shift.Contains(ssCtrl)) s |= scCtrl;
  if (shift.Contains(ssAlt)) s |= scAlt;
  return s;
}

void ShortCutToKey(TShortCut shortCut, WORD& key, TShiftState& shift) {
  key = shortCut & 0x0FFF;
  shift = TShiftState{};
  if (shortCut & scShift) shift.Include(ssShift);
  if (shortCut & scCtrl) shift.Include(ssCtrl);
  if (shortCut & scAlt) shift.Include(ssAlt);
}

std::string ShortCutToText(TShortCut shortCut) {
  const std::string key = KeyText(shortCut & 0x0FFF);
  // Without a name for the key the modifiers are dropped as well, so no text like "Ctrl+" appears
  // alone.
  if (key.empty()) return {};
  std::string text;
  if (shortCut & scShift) text += "Shift+";
  if (shortCut & scCtrl) text += "Ctrl+";
  if (shortCut & scAlt) text += "Alt+";
  return text + key;
}

TShortCut TextToShortCut(std::string_view text) {
  TShortCut mods = 0;
  // Passes repeat until none removes a prefix, so the order of the modifiers is free: for
  // "Alt+Shift+F4" the first pass takes Alt, the second Shift, and F4 is left for the lookup.
  for (;;) {
    bool found = false;
    for (auto [prefix, bit] : {std::pair<std::string_view, TShortCut>{"Shift+", scShift}, {"Ctrl+", scCtrl}, {"Alt+", scAlt}})
      if (text.size() > prefix.size() && SameText(text.substr(0, prefix.size()), prefix)) {
        mods |= bit;
        text.remove_prefix(prefix.size());
        found = true;
      }
    if (!found) break;
  }
  for (WORD key = 1; key < 0x100; ++key) {
    const std::string name = KeyText(key);
    if (!name.empty() && SameText(name, text)) return static_cast<TShortCut>(key | mods);
  }
  // An unknown key name gives no shortcut at all, whatever modifiers were read.
  return scNone;
}

// "&Save && E&xit" becomes "Save & Exit": a single mark vanishes and a doubled one leaves one
// ampersand.
std::string StripHotkey(std::string_view caption) {
  std::string out;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') out += '&';
      else continue;
      ++i;
      continue;
    }
    out += caption[i];
  }
  return out;
}

// The character after the first single mark, in upper case, or 0 without one. Doubled marks are
// skipped as a pair, so "A && &B" gives B. A mark at the very end has nothing to point at.
char32_t GetHotkey(std::string_view caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    const std::u32string rest = Utf8ToUtf32(caption.substr(i + 1));
    return rest.empty() ? 0 : UpperChar(rest[0]);
  }
  return 0;
}

bool IsAccel(char32_t character, std::string_view caption) {
  // Both sides are in upper case, so case doesn't matter. The tests for 0 keep a caption without a
  // mark from matching anything.
  const char32_t hot = GetHotkey(caption);
  return hot != 0 && character != 0 && UpperChar(character) == hot;
}

// ---- Items --------------------------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

// An item owns its sub-items. Deleting a child runs this same destructor, which removes it from
// FItems here, and that is what ends the loop.
TMenuItem::~TMenuItem() {
  while (!FItems.empty()) delete FItems.back();  // each leaves the list as it goes
  if (FParent) FParent->Remove(this);
}

void TMenuItem::SetChecked(bool value) {
  if (FChecked == value) return;
  FChecked = value;
  // Checking a radio item unchecks the others of its group under the same parent. Their field is
  // set directly, so this does not run again for each sibling.
  if (value && RadioItem && FParent)
    for (TMenuItem* sibling : FParent->FItems)
      if (sibling != this && sibling->RadioItem && sibling->GroupIndex == GroupIndex) sibling->FChecked = false;
}

int TMenuItem::MenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }

int TMenuItem::IndexOf(const TMenuItem* item) const {
  auto it = std::find(FItems.begin(), FItems.end(), item);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
  if (!item) return;
  // Walks from this item up to the root. Finding the new item there would close a loop that the
  // climbs to the root would never leave.
  for (const TMenuItem* p = this; p; p = p->FParent)
    if (p == item) throw EMenuError("A menu item cannot contain itself");
  if (index < 0 || index > Count()) throw EMenuError("Menu index out of range");
  // An item has one parent at most, so it leaves the old one first. Both checks above come before
  // this, so a refused insert changes nothing.
  if (item->FParent) item->FParent->Remove(item);
  // Needed when the item moves within the same parent: with three items, moving the first to index
  // 3 leaves two after the removal, and the index becomes 2.
  if (index > Count()) index = Count();
  FItems.insert(FItems.begin() + index, item);
  item->FParent = this;
}

// Only unlinks the item and leaves it alive, whereas Delete and Clear destroy it. An item that
// isn't a child is ignored.
void TMenuItem::Remove(TMenuItem* item) {
  auto it = std::find(FItems.begin(), FItems.end(), item);
  if (it == FItems.end()) return;
  FItems.erase(it);
  item->FParent = nullptr;
}

void TMenuItem::Delete(int index) {
  if (index < 0 || index >= Count()) throw EMenuError("Menu index out of range");
  // The destructor takes the item out of the list, so nothing is erased here.
  delete FItems[static_cast<std::size_t>(index)];
}

void TMenuItem::Clear() {
  while (!FItems.empty()) delete FItems.back();
}

TMenuItem* TMenuItem::Find(std::string_view caption) const {
  // Access key marks are ignored on both sides, and only direct children are searched.
  const std::string wanted = StripHotkey(caption);
  for (TMenuItem* item : FItems)
    if (SameText(StripHotkey(item->FCaption), wanted)) return item;
  return nullptr;
}

// Only the root knows its menu, because the TMenu constructor sets FMenu there, so the way leads
// up through all the parents.
TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* root = this;
  while (root->FParent) root = root->FParent;
  return root->FMenu;
}

TCustomImageList* TMenuItem::GetImageList() const {
  // Starts at the parent, because SubMenuImages is meant for the items below the one that holds
  // it. The nearest list on the way up wins, then the menu's own.
  for (const TMenuItem* p = FParent; p; p = p->FParent) {
    if (p->FSubMenuImages) return p->FSubMenuImages;
  }
  TMenu* menu = GetParentMenu();
  return menu ? menu->Images() : nullptr;
}

// Points a field at an image list that tells `self` when it is freed.
static void LinkImages(TComponent* self, TCustomImageList*& field, TCustomImageList* images) {
  if (field == images) return;
  // The old list is told to forget this component before the new one is asked to report its end;
  // Notification then clears the field.
  if (field) field->RemoveFreeNotification(self);
  field = images;
  if (images) images->FreeNotification(self);
}

void TMenuItem::SetSubMenuImages(TCustomImageList* images) { LinkImages(this, FSubMenuImages, images); }

void TMenuItem::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // The list is not owned here, so the pointer must go when the list is freed.
  if (operation == TOperation::opRemove && component == FSubMenuImages) FSubMenuImages = nullptr;
}

void TMenuItem::Click() {
  // The check mark changes first, so an OnClick handler sees the new state.
  if (AutoCheck) SetChecked(!FChecked);
  if (OnClick) OnClick(this);
}

// ---- Menus --------------------------------------------------------------------------------------

TMenu::TMenu(TComponent* owner) : TComponent(owner), FItems(std::make_unique<TMenuItem>(nullptr)) {
  FItems->FMenu = this;
}
TMenu::~TMenu() = default;

// Searches depth first. A hidden or disabled item shuts off its whole branch, and an item with
// children can't be the answer itself.
static TMenuItem* FindShortCutIn(const TMenuItem& parent, TShortCut shortCut) {
  for (int i = 0; i < parent.Count(); ++i) {
    TMenuItem* item = parent.Items(i);
    if (!item->Visible || !item->Enabled) continue;
    if (item->ShortCut == shortCut && item->Count() == 0) return item;
    if (TMenuItem* found = FindShortCutIn(*item, shortCut)) return found;
  }
  return nullptr;
}

TMenuItem* TMenu::FindItemByShortCut(TShortCut shortCut) const {
  // Items without a shortcut hold scNone, so searching for it would find the first of them.
  return shortCut == scNone ? nullptr : FindShortCutIn(*FItems, shortCut);
}

void TMenu::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == TOperation::opRemove && component == FImages) FImages = nullptr;
}

void TMenu::SetImages(TCustomImageList* images) { LinkImages(this, FImages, images); }

// ---- Tracking -----------------------------------------------------------------------------------

// One open menu window: the visible items of a parent item, laid out in rows.
struct TMenuLevel {
  // HandleMouse compares this with the row under the pointer to tell whether that row's sub-menu
  // is the one already open.
  TMenuItem* parent = nullptr;
  HWND hwnd = nullptr;
  // Runs parallel to rows: the same index means the same item, and hot is an index into both.
  std::vector<TMenuItem*> items;
  std::vector<TRect> rows;  // client coordinates
  TRect bounds;             // screen
  // The highlighted row, or -1 for none.
  int hot = -1;
  // Captions start at textLeft and shortcuts end at shortcutRight, so both form columns across the
  // rows.
  int textLeft = 0, shortcutRight = 0;
};

// Runs one popup from opening to result. FLevels is the stack of open windows, each entry the
// sub-menu of the one before; keys work on the last, the mouse on any. Open adds the first level,
// Run reads messages until FDone is set or the owner window is gone, and Choose or Cancel sets
// FDone. Popup keeps the object on its stack, and the destructor closes what is still open, also
// after an exception.
class TMenuTracker {
 public:
  TMenuTracker(TPopupMenu& menu, HWND owner) : FMenu(menu), FOwner(owner) {
    FFont.Assign(&Screen->MenuFont());
  }
  ~TMenuTracker() { CloseFrom(0); }

  // Opens the top menu at the point; false when it has nothing to show.
  bool Open(TPoint p) { return OpenLevel(FMenu.Items(), p, nullptr); }
  TMenuItem* Run();
  HWND Window(int depth) const {
    return depth >= 0 && depth < static_cast<int>(FLevels.size()) ? FLevels[static_cast<std::size_t>(depth)]->hwnd : nullptr;
  }

 private:
  static bool Selectable(const TMenuItem* item) { return item->Enabled && !item->IsLine(); }
  // Hidden children don't count, so an item whose children are all hidden behaves like a plain
  // one.
  static bool HasSubMenu(const TMenuItem* item) {
    for (int i = 0; i < item->Count(); ++i)
      if (item->Items(i)->Visible) return true;
    return false;
  }
  bool IsOwnerDrawn(const TMenuItem* item) const {
    return FMenu.OwnerDraw || item->OnDrawItem || item->OnAdvancedDrawItem;
  }

  void Layout(TMenuLevel& level);
  bool OpenLevel(TMenuItem* parent, TPoint anchor, const TMenuLevel* from);
  void CloseFrom(std::size_t depth);
  void Paint(TMenuLevel& level, HDC dc);
  void DrawItem(TMenuLevel& level, TCanvas& canvas, int index);
  void SetHot(TMenuLevel& level, int index);
  void Step(int direction);  // +1 down, -1 up, 2 first, -2 last
  void Activate(std::size_t depth, int index, bool byKey);
  // Only notes the item. Its Click runs in Popup, after the windows are gone.
  void Choose(TMenuItem* item) {
    FChosen = item;
    FDone = true;
  }
  // FChosen stays null, so Run reports that nothing was chosen.
  void Cancel() { FDone = true; }
  bool HandleKey(WPARAM key);
  void HandleChar(char32_t c);
  bool HandleMouse(const TMsg& msg);
  // The level and row under a screen point (row -1 on no item); false outside every menu.
  bool HitTest(TPoint sp, std::size_t& depth, int& row) const;
  LRESULT WndProc(TMenuLevel* level, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void TakeCapture();

  TPopupMenu& FMenu;
  HWND FOwner;
  TFont FFont;
  // Levels are held by pointer so that their addresses survive growth of the vector: window
  // procedures keep such an address, and Activate holds a reference while a further level opens.
  std::vector<std::unique_ptr<TMenuLevel>> FLevels;
  TMenuItem* FChosen = nullptr;
  bool FDone = false;
  // Set while the tracking holds the mouse, so that a capture change it causes itself at the end
  // is not taken for a cancel.
  bool FCaptured = false;
};

namespace {
// The frame around the rows, and also how far a sub-menu overlaps its parent.
constexpr int kBorder = 3;
constexpr int kSeparatorHeight = 9;
constexpr int kArrowWidth = 16;
constexpr int kShortcutGap = 16;
}  // namespace

// Fills rows, the two column edges and the size of the window, with its origin still at 0. The
// size is needed before the window exists, so the text is measured on a tiny bitmap.
void TMenuTracker::Layout(TMenuLevel& level) {
  TBitmap measure(1, 1, TPixelFormat::pf32bit);
  TCanvas& c = measure.Canvas();
  c.SetFont(FFont);
  const int textHeight = c.TextHeight("Wg");
  int imageWidth = 16, imageHeight = 16;
  if (!level.items.empty())
    if (TCustomImageList* images = level.items.front()->GetImageList()) {
      imageWidth = std::max(imageWidth, images->Width());
      imageHeight = images->Height();
    }
  // Text 13 high with images of 16 gives 19, 20 and 19, so rows are 20 high.
  const int rowHeight = std::max({textHeight + 6, imageHeight + 4, 19});
  const int leftColumn = imageWidth + 6;
  int textWidth = 0, shortcutWidth = 0, y = kBorder;
  std::vector<std::pair<int, int>> sizes;  // owner-drawn widths and heights
  for (TMenuItem* item : level.items) {
    const std::string caption = item->Caption();
    const std::size_t tab = caption.find('\t');
    std::string shortcut = item->ShortCut != scNone ? ShortCutToText(item->ShortCut) : std::string();
    // A shortcut may also be written in the caption after a tab, but the ShortCut property wins.
    if (tab != std::string::npos && shortcut.empty()) shortcut = caption.substr(tab + 1);
    int h = item->IsLine() ? kSeparatorHeight : rowHeight;
    int w = 0;
    if (!item->IsLine()) {
      // The default item is drawn bold and is measured bold too, or its text could be too wide for
      // the column.
      if (item->Default) c.Font().SetStyle(fsBold);
      TRect r = Rect(0, 0, 0, 0);
      DrawText(c.Handle(), caption.substr(0, tab), r, DT_SINGLELINE | DT_CALCRECT);
      w = r.Width();
      c.Font().SetStyle(0);
      textWidth = std::max(textWidth, w);
      if (!shortcut.empty()) shortcutWidth = std::max(shortcutWidth, c.TextWidth(shortcut));
    }
    if (IsOwnerDrawn(item) && item->OnMeasureItem) {
      // The handler starts from the usual width and height and may change both.
      int ow = leftColumn + w + kArrowWidth;
      item->OnMeasureItem(item, c, ow, h);
      w = ow;
      h = std::max(h, 1);
    } else {
      // Other rows get their width from the shared text and shortcut columns, so they add none of
      // their own.
      w = 0;
    }
    sizes.emplace_back(w, h);
    // The right edge waits until the widest row is known.
    level.rows.push_back(Rect(kBorder, y, 0, y + h));
    y += h;
  }
  // With a left column of 22, text 80 and shortcuts 40, the width is 22 + 2 + 80 + 16 + 40 + 16 =
  // 176. Captions then start at 27 and shortcuts end at 163, which leaves exactly 136 for text,
  // gap and shortcut.
  int width = leftColumn + 2 + textWidth + (shortcutWidth ? kShortcutGap + shortcutWidth : 0) + kArrowWidth;
  for (const auto& s : sizes) width = std::max(width, s.first);
  for (TRect& r : level.rows) r.Right = kBorder + width;
  level.textLeft = kBorder + leftColumn + 2;
  level.shortcutRight = kBorder + width - kArrowWidth;
  level.bounds = Bounds(0, 0, width + 2 * kBorder, y + kBorder);
}

// from is the parent level, or null for the top menu. Returns false, with nothing added to
// FLevels, when no item is visible or the window can't be created.
bool TMenuTracker::OpenLevel(TMenuItem* parent, TPoint anchor, const TMenuLevel* from) {
  auto level = std::make_unique<TMenuLevel>();
  level->parent = parent;
  for (int i = 0; i < parent->Count(); ++i)
    if (parent->Items(i)->Visible) level->items.push_back(parent->Items(i));
  if (level->items.empty()) return false;
  Layout(*level);
  const int w = level->bounds.Width(), h = level->bounds.Height();
  TMonitorDescription monitor;
  GetMonitorInfo(MonitorFromPoint(anchor, MONITOR_DEFAULTTONEAREST), monitor);
  const TRect work = monitor.rcWork;
  int x = anchor.X, y = anchor.Y;
  if (!from) {
    if (FMenu.Alignment == TPopupAlignment::paRight) x -= w;
    else if (FMenu.Alignment == TPopupAlignment::paCenter) x -= w / 2;
    // Flips to the other side of the point when there is no room: with the work area ending at
    // 1000, a menu 100 wide at 950 moves to 850.
    if (x + w > work.Right) x = anchor.X - w;  // opens to the left of the point
    if (y + h > work.Bottom) y = anchor.Y - h;  // or above it
  } else {
    // A sub-menu overlaps its parent by the border: a parent ending at 300 gives x 297. Without
    // room it opens on the parent's left side with the same overlap.
    x = from->bounds.Right - kBorder;
    if (x + w > work.Right) x = from->bounds.Left - w + kBorder;
    if (y + h > work.Bottom) y = work.Bottom - h;
  }
  // The lower limit is applied last, so a menu larger than the work area shows its top left part.
  x = std::max(work.Left, std::min(x, work.Right - w));
  y = std::max(work.Top, std::min(y, work.Bottom - h));
  level->bounds = Bounds(x, y, w, h);
  // The window procedure keeps this plain pointer, because level is empty once it has moved into
  // FLevels.
  TMenuLevel* raw = level.get();
  level->hwnd = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, "#32768", "", WS_POPUP, x, y, w, h,
                               FOwner, [this, raw](HWND hh, UINT m, WPARAM wp, LPARAM lp) { return WndProc(raw, hh, m, wp, lp); });
  if (!level->hwnd) return false;
  // Added before the window is shown, since WndProc paints only levels it finds in FLevels.
  FLevels.push_back(std::move(level));
  ShowWindow(raw->hwnd, SW_SHOWNOACTIVATE);
  return true;
}

// Closes the deepest window first and keeps the first depth levels. References to closed levels
// are dead afterwards.
void TMenuTracker::CloseFrom(std::size_t depth) {
  while (FLevels.size() > depth) {
    HWND h = FLevels.back()->hwnd;
    FLevels.pop_back();  // the window procedure no longer reaches the level
    DestroyWindow(h);
  }
}

LRESULT TMenuTracker::WndProc(TMenuLevel* level, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Messages can come while the window is being created or destroyed, when its level is not in the
  // list. The pointer is only compared here and is followed only when live.
  const bool live = std::any_of(FLevels.begin(), FLevels.end(), [&](const auto& l) { return l.get() == level; });
  switch (msg) {
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_NCHITTEST: return HTCLIENT;  // the pointer it holds counts everywhere
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      TPaintStruct ps;
      // BeginPaint and EndPaint run even without a live level, because otherwise the area stays
      // invalid and WM_PAINT keeps coming.
      HDC dc = BeginPaint(hwnd, ps);
      if (live) Paint(*level, dc);
      EndPaint(hwnd, ps);
      return 0;
    }
    case WM_CANCELMODE:  // the application lost the activation
      Cancel();
      return 0;
    case WM_CAPTURECHANGED:  // another window took the mouse
      if (FCaptured) Cancel();
      return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

void TMenuTracker::Paint(TMenuLevel& level, HDC dc) {
  TCanvas canvas;
  canvas.SetHandle(dc);
  TRect r = Rect(0, 0, level.bounds.Width(), level.bounds.Height());
  canvas.Brush().SetColor(clMenu);
  canvas.FillRect(r);
  DrawEdge(dc, r, EDGE_RAISED, BF_RECT);
  for (int i = 0; i < static_cast<int>(level.items.size()); ++i) DrawItem(level, canvas, i);
  // The DC belongs to the BeginPaint call, so the canvas lets go of it before it is destroyed.
  canvas.SetHandle(nullptr);
}

void TMenuTracker::DrawItem(TMenuLevel& level, TCanvas& canvas, int index) {
  TMenuItem* item = level.items[static_cast<std::size_t>(index)];
  const TRect row = level.rows[static_cast<std::size_t>(index)];
  const bool selected = index == level.hot && !item->IsLine();
  canvas.SetFont(FFont);
  if (IsOwnerDrawn(item) && (item->OnAdvancedDrawItem || item->OnDrawItem)) {
    TOwnerDrawState state = 0;
    if (selected) state |= odSelected | odFocused;
    if (!item->Enabled) state |= odDisabled | odGrayed;
    if (item->Checked()) state |= odChecked;
    if (item->Default) state |= odDefault;
    // The handler draws into a saved and clipped DC, so it can neither paint over other rows nor
    // leave its settings behind. Refresh follows because the restored DC no longer has what the
    // canvas had selected.
    const int saved = SaveDC(canvas.Handle());
    IntersectClipRect(canvas.Handle(), row.Left, row.Top, row.Right, row.Bottom);
    if (item->OnAdvancedDrawItem) item->OnAdvancedDrawItem(item, canvas, row, state);
    else item->OnDrawItem(item, canvas, row, selected);
    RestoreDC(canvas.Handle(), saved);
    canvas.Refresh();
    return;
  }
  canvas.Brush().SetColor(selected ? clHighlight : clMenu);
  canvas.FillRect(row);
  HDC dc = canvas.Handle();
  if (item->IsLine()) {
    // For a separator 9 high this is the strip from 3 to 5 below its top, the middle of the row.
    TRect line = Rect(row.Left + 1, row.Top + kSeparatorHeight / 2 - 1, row.Right - 1, row.Top + kSeparatorHeight / 2 + 1);
    DrawEdge(dc, line, EDGE_ETCHED, BF_TOP);
    return;
  }
  // Check mark or image in the left column.
  const int columnRight = level.textLeft - 2;
  TCustomImageList* images = item->GetImageList();
  const bool hasImage = images && item->ImageIndex >= 0 && item->ImageIndex < images->Count();
  if (hasImage) {
    // Centres the image in the left column: with the row at 3, the column ending at 25 and an
    // image 16 wide, it starts at 6.
    const int ix = row.Left + (columnRight - row.Left - images->Width()) / 2;
    const int iy = row.Top + (row.Height() - images->Height()) / 2;
    // The image takes the place of the check mark, so a sunken frame shows the checked state
    // instead.
    if (item->Checked()) {
      TRect frame = Rect(ix - 2, iy - 2, ix + images->Width() + 2, iy + images->Height() + 2);
      DrawEdge(dc, frame, BDR_SUNKENOUTER, BF_RECT);
    }
    images->Draw(canvas, ix, iy, item->ImageIndex, item->Enabled);
  } else if (item->Checked()) {
    const int cx = row.Left + (columnRight - row.Left) / 2, cy = row.Top + row.Height() / 2;
    canvas.Pen().SetColor(!item->Enabled ? clGrayText : selected ? clHighlightText : clMenuText);
    canvas.Brush().SetColor(canvas.Pen().Color());
    if (item->RadioItem) {
      canvas.Ellipse(cx - 3, cy - 3, cx + 3, cy + 3);
    } else {
      for (int d = 0; d < 3; ++d) {  // a check mark three pixels thick
        canvas.MoveTo(cx - 4, cy - 2 + d);
        canvas.LineTo(cx - 1, cy + 1 + d);
        canvas.LineTo(cx + 5, cy - 5 + d);
      }
    }
  }
  // Caption, shortcut and sub-menu arrow.
  const std::string& caption = item->Caption();
  const std::size_t tab = caption.find('\t');
  std::string shortcut = item->ShortCut != scNone ? ShortCutToText(item->ShortCut) : std::string();
  if (tab != std::string::npos && shortcut.empty()) shortcut = caption.substr(tab + 1);
  if (item->Default) canvas.Font().SetStyle(fsBold);
  SetBkMode(dc, TRANSPARENT);
  dc = canvas.Handle();
  auto text = [&](int dx, TColor color) {
    canvas.Font().SetColor(color);
    dc = canvas.Handle();
    // Caption and shortcut share one rectangle, aligned to its left and right edges. dx moves both
    // down and right for the embossed copy.
    TRect t = Rect(level.textLeft + dx, row.Top + dx, level.shortcutRight + dx, row.Bottom + dx);
    DrawText(dc, caption.substr(0, tab), t, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    // An ampersand in a shortcut is plain text, while one in the caption marks the access key.
    if (!shortcut.empty()) DrawText(dc, shortcut, t, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
  };
  if (!item->Enabled && !selected) text(1, clBtnHighlight);  // the classic embossed look
  text(0, !item->Enabled ? clGrayText : selected ? clHighlightText : clMenuText);
  canvas.Font().SetStyle(0);
  if (HasSubMenu(item)) {
    const int ax = row.Right - kArrowWidth / 2 - 2, ay = row.Top + row.Height() / 2;
    const TColor arrow = !item->Enabled ? clGrayText : selected ? clHighlightText : clMenuText;
    canvas.Pen().SetColor(arrow);
    canvas.Brush().SetColor(arrow);
    canvas.Polygon({{ax, ay - 4}, {ax + 4, ay}, {ax, ay + 4}});
  }
}

void TMenuTracker::SetHot(TMenuLevel& level, int index) {
  if (level.hot == index) return;
  // Repaints just the row that loses the highlight and the one that gains it; -1 on either side is
  // skipped.
  for (int i : {level.hot, index})
    if (i >= 0 && i < static_cast<int>(level.rows.size())) InvalidateRect(level.hwnd, &level.rows[static_cast<std::size_t>(i)], 0);
  level.hot = index;
}

void TMenuTracker::Step(int direction) {
  TMenuLevel& level = *FLevels.back();
  const int n = static_cast<int>(level.items.size());
  // First and last start just outside the list, so the first step of the loop lands on row 0 or n
  // - 1.
  int i = direction == 2 ? -1 : direction == -2 ? n : level.hot;
  if (i < 0 && direction == -1) i = n;
  const int sense = (direction > 0) ? 1 : -1;
  // One round at most, so a menu without a selectable row keeps its highlight as it was. From the
  // last of four rows, a step down wraps to 0 and goes on to 1 if row 0 is a separator.
  for (int tries = 0; tries < n; ++tries) {
    i += sense;
    if (i >= n) i = 0;
    if (i < 0) i = n - 1;
    if (Selectable(level.items[static_cast<std::size_t>(i)])) {
      SetHot(level, i);
      return;
    }
  }
}

// Enter on a row (or a click): opens a sub-menu, chooses an enabled item.
void TMenuTracker::Activate(std::size_t depth, int index, bool byKey) {
  TMenuLevel& level = *FLevels[depth];
  // Enter may come with no row highlighted, and then nothing happens.
  if (index < 0) return;
  TMenuItem* item = level.items[static_cast<std::size_t>(index)];
  if (!Selectable(item)) return;
  if (HasSubMenu(item)) {
    // Another sub-menu of this level may be open, and only one can hang on a level.
    CloseFrom(depth + 1);
    const TRect row = level.rows[static_cast<std::size_t>(index)];
    // The border is taken off so that the sub-menu's first row lines up with this one. Opened by
    // key it highlights its first selectable row; opened by mouse it waits for the pointer.
    if (OpenLevel(item, TPoint{level.bounds.Right, level.bounds.Top + row.Top - kBorder}, &level) && byKey) Step(2);
    return;
  }
  Choose(item);
}

// Acts on the deepest level and needs at least one open, which the loop in Run checks. False means
// the key is not a menu command, and Run then translates it into a character.
bool TMenuTracker::HandleKey(WPARAM key) {
  const std::size_t depth = FLevels.size() - 1;
  TMenuLevel& level = *FLevels.back();
  switch (key) {
    case VK_DOWN: Step(1); return true;
    case VK_UP: Step(-1); return true;
    case VK_HOME: Step(2); return true;
    case VK_END: Step(-2); return true;
    case VK_RIGHT:
      // Right only opens sub-menus; it never chooses a plain item.
      if (level.hot >= 0 && HasSubMenu(level.items[static_cast<std::size_t>(level.hot)])) Activate(depth, level.hot, true);
      return true;
    case VK_LEFT:
      if (depth > 0) CloseFrom(depth);
      return true;
    case VK_ESCAPE:
      // Escape goes back one level at a time and ends the menu only from the top one.
      if (depth > 0) CloseFrom(depth);
      else Cancel();
      return true;
    case VK_RETURN:
    case VK_SPACE:
      Activate(depth, level.hot, true);
      return true;
    case VK_MENU:
      Cancel();
      return true;
    default: return false;
  }
}

void TMenuTracker::HandleChar(char32_t c) {
  const std::size_t depth = FLevels.size() - 1;
  TMenuLevel& level = *FLevels.back();
  std::vector<int> matches;
  for (int i = 0; i < static_cast<int>(level.items.size()); ++i)
    if (Selectable(level.items[static_cast<std::size_t>(i)]) && IsAccel(c, level.items[static_cast<std::size_t>(i)]->Caption()))
      matches.push_back(i);
  if (matches.empty()) return;
  // A character that fits one row acts at once. With several fits it only moves the highlight, and
  // Enter has to confirm.
  if (matches.size() == 1) {
    SetHot(level, matches.front());
    Activate(depth, matches.front(), true);
    return;
  }
  auto next = std::upper_bound(matches.begin(), matches.end(), level.hot);  // several: the next one
  // The matches are in ascending order: for rows 1, 4 and 6 with 4 highlighted the next is 6, and
  // from 6 it starts again at 1.
  SetHot(level, next == matches.end() ? matches.front() : *next);
}

bool TMenuTracker::HitTest(TPoint sp, std::size_t& depth, int& row) const {
  // Deepest first, because a sub-menu lies over the edge of its parent. Testing before the
  // decrement stops the unsigned counter at 0.
  for (std::size_t d = FLevels.size(); d-- > 0;) {
    const TMenuLevel& level = *FLevels[d];
    if (!level.bounds.Contains(sp)) continue;
    depth = d;
    // A point on the border is inside the menu but on no row.
    row = -1;
    const TPoint p{sp.X - level.bounds.Left, sp.Y - level.bounds.Top};
    for (std::size_t i = 0; i < level.rows.size(); ++i)
      if (level.rows[i].Contains(p)) row = static_cast<int>(i);
    return true;
  }
  return false;
}

bool TMenuTracker::HandleMouse(const TMsg& msg) {
  const UINT m = msg.message;
  const bool press = m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN || m == WM_LBUTTONDBLCLK ||
                     m == WM_RBUTTONDBLCLK || m == WM_MBUTTONDBLCLK || m == WM_NCLBUTTONDOWN || m == WM_NCLBUTTONDBLCLK;
  const bool release = m == WM_LBUTTONUP || m == WM_RBUTTONUP;
  std::size_t depth = 0;
  int row = -1;
  if (!HitTest(msg.pt, depth, row)) {
    if (press) Cancel();  // a press outside closes the menu and goes nowhere else
    return true;
  }
  TMenuLevel& level = *FLevels[depth];
  const TMenuItem* item = row >= 0 ? level.items[static_cast<std::size_t>(row)] : nullptr;
  if (m == WM_MOUSEMOVE || press) {
    // A separator counts as no row, so it is never highlighted.
    if (item && item->IsLine()) row = -1;
    const bool sameSub = row >= 0 && depth + 1 < FLevels.size() && FLevels[depth + 1]->parent == item;
    // A deeper menu closes when the pointer moves to another row, or on a press that isn't on its
    // own row. Merely crossing a border or separator leaves it open.
    if (!sameSub && depth + 1 < FLevels.size() && (row >= 0 || m != WM_MOUSEMOVE)) CloseFrom(depth + 1);
    // Leaving the rows clears the highlight only in the deepest level; above it, the row that
    // leads to the open sub-menu stays marked.
    if (row >= 0 || depth + 1 == FLevels.size()) SetHot(level, row);
    if (row >= 0 && !sameSub && item->Enabled && HasSubMenu(item)) Activate(depth, row, false);
  } else if (release && row >= 0 && !HasSubMenu(item)) {
    // The release chooses, not the press. Activate refuses disabled items, and rows with a
    // sub-menu have already opened on the move or press.
    Activate(depth, row, false);
  }
  return true;
}

// The first menu window takes the mouse capture once it is on the screen (its native window can
// grab the pointer only then): every press, on other programs' windows too, reaches the tracking.
void TMenuTracker::TakeCapture() {
  if (FCaptured || FLevels.empty()) return;
  // Before that, Run simply tries again on its next turn.
  if (!detail::IsNativeWindowExposed(FLevels.front()->hwnd)) return;
  FCaptured = true;
  SetCapture(FLevels.front()->hwnd);
}

TMenuItem* TMenuTracker::Run() {
  while (!FDone && !FLevels.empty()) {
    // With the owner gone the menu ends and nothing is chosen, as FDone is still false.
    if (!IsWindow(FOwner) && FOwner) break;
    TakeCapture();
    TMsg msg;
    if (!PeekMessage(msg, nullptr, 0, 0, PM_REMOVE)) {
      // After each wait the loop checks its conditions and the capture again before it looks for a
      // message.
      WaitMessage();
      continue;
    }
    if (msg.message == WM_QUIT) {  // ends the menu and stays for the loops outside
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if ((msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) ||
        (msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCLBUTTONDBLCLK)) {
      // Mouse messages end here and are not dispatched, so no control reacts to them while the
      // menu is open.
      HandleMouse(msg);
      continue;
    }
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
      if (!HandleKey(msg.wParam)) TranslateMessage(msg);  // letters come back as characters
      continue;
    }
    if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) {
      HandleChar(static_cast<char32_t>(msg.wParam));
      continue;
    }
    if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) continue;  // key releases
    TranslateMessage(msg);
    // The rest, such as painting and timers, is passed on so that the other windows keep working.
    DispatchMessage(msg);
  }
  if (FCaptured) {
    // Cleared first, so that the WM_CAPTURECHANGED caused by the release doesn't count as a
    // cancel.
    FCaptured = false;
    if (!FLevels.empty() && GetCapture() == FLevels.front()->hwnd) ReleaseCapture();
  }
  CloseFrom(0);
  return FDone ? FChosen : nullptr;
}

// ---- TPopupMenu ---------------------------------------------------------------------------------

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner) {}
TPopupMenu::~TPopupMenu() = default;

HWND TPopupMenu::MenuWindow(int depth) const { return FTracker ? FTracker->Window(depth) : nullptr; }

void TPopupMenu::Popup(int x, int y) {
  // A menu that is already open ignores a second call, for example from a handler that runs during
  // tracking.
  if (FTracker) return;
  FPopupPoint = TPoint{x, y};
  // Runs before the items are laid out, so a handler can still add, hide or enable them.
  if (OnPopup) OnPopup(this);
  HWND owner = OwnerWindow;
  // The owner is the window set explicitly, else the form of the component the menu was called
  // for, else the active form, else the application's window.
  if (!owner) {
    if (auto* control = dynamic_cast<TControl*>(PopupComponent))
      if (TCustomForm* form = GetParentForm(control); form && form->HandleAllocated()) owner = form->Handle();
    if (!owner && Screen->ActiveForm() && Screen->ActiveForm()->HandleAllocated()) owner = Screen->ActiveForm()->Handle();
    if (!owner) owner = Application->Handle();
  }
  TMenuItem* chosen = nullptr;
  {
    // The inner block ends the tracker, and with it the menu windows, before the exit message and
    // the handlers run.
    TMenuTracker tracker(*this, owner);
    // With nothing to show, neither the loop messages nor OnClose are sent.
    if (!tracker.Open(FPopupPoint)) return;
    FTracker = &tracker;
    SendMessage(owner, WM_ENTERMENULOOP, 1, 0);
    try {
      chosen = tracker.Run();
    } catch (...) {
      // FTracker points at a local object and must be cleared before the block is left. The exit
      // message is sent here too, so it pairs with the enter message.
      FTracker = nullptr;
      SendMessage(owner, WM_EXITMENULOOP, 1, 0);
      throw;
    }
    FTracker = nullptr;
  }
  SendMessage(owner, WM_EXITMENULOOP, 1, 0);
  if (OnClose) OnClose(this);
  if (chosen) chosen->Click();  // after the menu has closed
}

}  // namespace gui
