/*
 * Keeps the ordered links through which a bar or menu shows its items, and the window those links
 * are drawn in. A link takes caption, glyph, paint style and width from its item unless the
 * matching FUserDefine bit selects its own value, and owns the control that represents it. Changes
 * to items or visibility pass through RebuildLists, which derives the available and visible lists;
 * navigation, grouping and access keys all work from the visible one. Controls exist only while
 * the collection has a bar control, so that has to be set before the links create theirs.
 */
#include "bars/manager/XPBarItemLinks.h"

#include <algorithm>

#include "bars/manager/XPBarControls.h"
#include "bars/manager/XPBarItems.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarPopups.h"
#include "bars/manager/XPBarSubItems.h"
#include "bars/manager/XPBarWindowItems.h"
#include "bars/manager/XPBars.h"
#include "bars/manager/XPBarsModule.h"
#include "platform/gui/KeyboardLayout.h"

namespace xpbars {

// One pointer serves all collections; the destructor of the link it names resets it, so it does
// not outlive that link.
TdxBarItemLink* TdxBarItemLinks::DraggingLink = nullptr;

// ---- TdxBarItemLink ----

TdxBarItemLink::TdxBarItemLink() : FUserGlyph(std::make_unique<gui::TBitmap>()) {}

// Detaches the link from everything that points at it: the drag state, the selection of manager
// and bar, and the item's list of links. The selections are cleared before the control is freed,
// since both compare against its address.
TdxBarItemLink::~TdxBarItemLink() {
  TdxBarItemLinks* links = Links();
  if (links && TdxBarItemLinks::DraggingLink == this) {
    const int vi = links->VisibleIndexOf(this);
    TdxBarItemLink* next = vi >= 0 ? links->GetVisibleItem(vi + 1) : nullptr;
    // Keeps the group borders right when the dragged link leaves. If the first link goes, its
    // successor becomes first and drops its own group mark; if a link that starts a group goes,
    // the successor takes the mark over. In A | B C, removing B leaves A | C.
    if (next && ((vi == 0 && next->FBeginGroup) || (FBeginGroup && !next->FBeginGroup))) {
      next->FBeginGroup = !next->FBeginGroup;
      if (next->Control()) next->Control()->Refresh();
    }
    TdxBarItemLinks::DraggingLink = nullptr;
  }
  if (FControl) {
    TxpBarManager* manager = GetBarManager();
    if (manager && manager->SelectedItem() == FControl.get()) manager->SetSelectedItem(nullptr);
    if (TCustomdxBarControl* bar = GetBarControl(); bar && bar->SelectedControl() == FControl.get())
      bar->SetSelectedControl(nullptr);
  }
  FControl.reset();
  if (FItem) {
    std::erase(FItem->FLinks, this);
    if (FItem->FClickItemLink == this) FItem->FClickItemLink = nullptr;
  }
  FItem = nullptr;
  if (TCustomdxBarControl* bar = GetBarControl()) bar->Invalidate();
}

TdxBarItemLinks* TdxBarItemLink::Links() const { return dynamic_cast<TdxBarItemLinks*>(Collection()); }
TCustomdxBarControl* TdxBarItemLink::GetBarControl() const { return Links() ? Links()->BarControl() : nullptr; }
TxpBarManager* TdxBarItemLink::GetBarManager() const { return Links() ? Links()->BarManager() : nullptr; }
int TdxBarItemLink::GetVisibleIndex() const { return Links() ? Links()->VisibleIndexOf(this) : -1; }
int TdxBarItemLink::GetAvailableIndex() const { return Links() ? Links()->AvailableIndexOf(this) : -1; }

// A null item deletes the link itself, so the caller must not touch the link after such a call.
// Setting the same item again does nothing.
void TdxBarItemLink::SetItem(TxpBarItem* item) {
  if (!item) {
    delete this;
    return;
  }
  if (item == FItem) return;
  if (FItem) std::erase(FItem->FLinks, this);
  FItem = nullptr;
  TdxBarItemLinks* links = Links();
  if (links) {
    // A submenu must not come to contain itself, directly or through others. On refusal the link
    // is left without item and control, and the lists are rebuilt before the exception so that
    // they no longer hold it.
    if (auto* sub = links->Owner().As<TCustomxpBarSubItem>(); sub && !sub->CanContainItem(item)) {
      DestroyControl();
      links->RebuildLists();
      throw gui::EInvalidOperation("You cannot create recursive subitems");
    }
  }
  FItem = item;
  item->FLinks.push_back(this);
  if (links) {
    links->RebuildLists();
    CreateControl();
  }
}

std::string TdxBarItemLink::GetCaption() const {
  // Without an item the link's own caption is used even if its bit is not set; the glyph follows
  // the same rule.
  return (FUserDefine & udCaption) || !FItem ? FUserCaption : FItem->Caption();
}

const gui::TBitmap* TdxBarItemLink::GetGlyph() const {
  return (FUserDefine & udGlyph) || !FItem ? FUserGlyph.get() : &FItem->Glyph();
}

TdxBarPaintStyle TdxBarItemLink::GetPaintStyle() const {
  if (FUserDefine & udPaintStyle) return FUserPaintStyle;
  if (auto* button = dynamic_cast<const TxpBarButton*>(FItem)) return button->PaintStyle();
  return psStandard;
}

int TdxBarItemLink::GetWidth() const {
  if (FUserDefine & udWidth) return FUserWidth;
  // Only edit items have a width to inherit; for other items without a user width the answer is 0.
  if (auto* edit = dynamic_cast<const TxpBarEdit*>(FItem)) return edit->Width();
  return 0;
}

void TdxBarItemLink::SetUserCaption(std::string_view caption) {
  FUserCaption = caption;
  FUserDefine |= udCaption;
  if (FControl) FControl->CaptionChanged();
}

void TdxBarItemLink::SetUserGlyph(const gui::TBitmap* glyph) {
  // A null glyph still sets the bit, so the link then shows whatever its own bitmap already holds.
  if (glyph) FUserGlyph->Assign(glyph);
  FUserDefine |= udGlyph;
  if (FControl) FControl->GlyphChanged();
}

void TdxBarItemLink::SetUserPaintStyle(TdxBarPaintStyle style) {
  FUserPaintStyle = style;
  FUserDefine |= udPaintStyle;
  if (FControl) FControl->Refresh();
}

void TdxBarItemLink::SetUserWidth(int width) {
  // The same range as edit sizing with the mouse: 700 becomes 600 and 5 becomes 20.
  FUserWidth = std::clamp(width, 20, 600);
  FUserDefine |= udWidth;
  if (FControl) FControl->Refresh();
  if (OnChange) OnChange(this);
}

void TdxBarItemLink::SetUserDefine(TdxBarUserDefines value) {
  // Only bits that were set and are now absent count as cleared. Going from caption and width to
  // width alone empties the caption and leaves the width as it is. A bit newly set here brings no
  // value with it; the getter then returns the stored one.
  const TdxBarUserDefines cleared = FUserDefine & ~value;
  FUserDefine = value;
  if (cleared & udCaption) FUserCaption.clear();
  if (cleared & udGlyph) FUserGlyph = std::make_unique<gui::TBitmap>();
  if (cleared & udPaintStyle) FUserPaintStyle = psStandard;
  if (cleared & udWidth) FUserWidth = 0;
  if (FControl) {
    FControl->CaptionChanged();
    FControl->GlyphChanged();
  }
}

// Answers whether a group visibly begins at this link, which can differ from the stored mark. The
// first visible link never begins one, and the mark of a hidden link passes to the next visible
// one: with A, a hidden marked B, then C, the answer for C is true.
bool TdxBarItemLink::GetBeginGroup() const {
  const TdxBarItemLinks* links = Links();
  if (!links) return FBeginGroup;
  const int vi = links->VisibleIndexOf(this);
  if (vi <= 0) return false;
  if (FBeginGroup) return true;
  const TdxBarItemLink* prev = links->GetVisibleItem(vi - 1);
  // Looks only at the links between the previous visible one and this one, which are by definition
  // not visible.
  for (int i = links->IndexOf(prev) + 1; i < links->IndexOf(this); ++i)
    if (links->GetItem(i)->FBeginGroup) return true;
  return false;
}

void TdxBarItemLink::SetBeginGroup(bool value) {
  // Compares with the stored mark and not with GetBeginGroup, so a mark can be set on a link that
  // already begins a group through a hidden neighbour.
  if (value == FBeginGroup) return;
  FBeginGroup = value;
  if (FControl) FControl->Refresh();
  if (TCustomdxBarControl* bar = GetBarControl()) bar->ItemsChanged();
  TxpBarManager* manager = GetBarManager();
  // The entries of the module's own popups are no links of the user's bars: nothing to report.
  const bool ownPopup = Links() && Links()->Owner().As<TdxBarOwnLinksPopup>();
  if (BarCustomizingHooks && manager && !manager->IsLoading() && !ownPopup)
    BarCustomizingHooks->OnCustomizeLinkChanged(manager, this);
}

void TdxBarItemLink::SetVisible(bool value) {
  TdxBarItemLinks* links = Links();
  TxpBarManager* manager = GetBarManager();
  // While the manager loads or the collection is being assigned, the value is only noted in
  // FLoadedVisible; TdxBarItemLinks::Assign applies it once all links are in place.
  if ((manager && manager->IsLoading()) || (links && links->Assigning())) {
    FLoadedVisible = value;
    return;
  }
  if (value == FVisible) return;
  FVisible = value;
  if (!links) return;
  links->RebuildLists();
  // A link keeps a control only if it is shown, its item is actually visible and there is a
  // window; in all other cases an existing control is freed.
  if (links->BarControl() && value && FItem && FItem->GetActuallyVisible())
    CreateControl();
  else
    DestroyControl();
}

// Makes the control that fits the item's class and the bar's position. Without a window or an item
// it returns and leaves things as they are, so callers need not check first.
void TdxBarItemLink::CreateControl() {
  TdxBarItemLinks* links = Links();
  if (!links || !links->BarControl() || !FItem) return;
  TdxBarItemControlClass cls = nullptr;
  TxpBar* bar = links->OwnerBar();
  const bool vertical = links->BarControl()->DockingStyle() == dsLeft || links->BarControl()->DockingStyle() == dsRight;
  // On a left or right docked bar that rotates its content, a window item is represented by a
  // plain button control.
  if (dynamic_cast<TxpBarWindowItem*>(FItem) && bar && vertical && bar->RotateWhenVertical())
    cls = BarItemControlClassOf(&TxpBarButton::Class);
  else
    cls = BarItemControlClassOf(FItem->ClassType());
  if (!cls) {
    FControl.reset();
    return;
  }
  // A control of the right class is kept, so repeated calls are harmless and do not lose its
  // state; a change of class replaces it.
  if (FControl && FControl->ControlClass == cls) return;
  FControl.reset(cls->Create(this));
  if (FControl) FControl->ControlClass = cls;
}

void TdxBarItemLink::DestroyControl() { FControl.reset(); }

void TdxBarItemLink::Assign(const gui::TPersistent* source) {
  const auto* other = dynamic_cast<const TdxBarItemLink*>(source);
  if (!other) {
    gui::TCollectionItem::Assign(source);
    return;
  }
  Data = other->Data;
  FUserCaption = other->FUserCaption;
  FUserGlyph->Assign(other->FUserGlyph.get());
  FUserPaintStyle = other->FUserPaintStyle;
  FUserWidth = other->FUserWidth;
  // A source without an item leaves this link's item alone, because SetItem with null would delete
  // the link in the middle of the copy.
  if (other->FItem) SetItem(other->FItem);
  FUserDefine = other->FUserDefine;
  // Copies the effective group start, not the stored mark, so a border inherited from a hidden
  // link is kept even if that link is not copied along.
  FBeginGroup = other->GetBeginGroup();
  SetVisible(other->FVisible);
}

// ---- TdxBarItemLinks ----

TdxBarItemLinks::TdxBarItemLinks(TxpBarManager* manager, TTypedRef owner)
    : gui::TCollection([] { return new TdxBarItemLink(); }), FBarManager(manager), FOwner(owner) {}

TdxBarItemLinks::~TdxBarItemLinks() {
  // Links first (their controls belong to the window), then the window.
  BeginUpdate();
  while (Count() > 0) delete GetItem(Count() - 1);
  FBarControl.reset();
}

TxpBar* TdxBarItemLinks::OwnerBar() const { return FOwner.As<TxpBar>(); }

TdxBarItemLink* TdxBarItemLinks::Add() { return static_cast<TdxBarItemLink*>(gui::TCollection::Add()); }
TdxBarItemLink* TdxBarItemLinks::Insert(int index) { return static_cast<TdxBarItemLink*>(gui::TCollection::Insert(index)); }
TdxBarItemLink* TdxBarItemLinks::GetItem(int index) const { return static_cast<TdxBarItemLink*>(Items(index)); }

int TdxBarItemLinks::IndexOf(const TdxBarItemLink* link) const { return link && link->Collection() == this ? link->Index() : -1; }

// Compares addresses only, so a null, hidden or foreign link simply gives -1.
int TdxBarItemLinks::VisibleIndexOf(const TdxBarItemLink* link) const {
  const auto it = std::find(FVisibleItems.begin(), FVisibleItems.end(), link);
  return it == FVisibleItems.end() ? -1 : static_cast<int>(it - FVisibleItems.begin());
}

int TdxBarItemLinks::AvailableIndexOf(const TdxBarItemLink* link) const {
  const auto it = std::find(FAvailableItems.begin(), FAvailableItems.end(), link);
  return it == FAvailableItems.end() ? -1 : static_cast<int>(it - FAvailableItems.begin());
}

// An index outside the list gives null, which lets callers ask for the neighbour after the last
// link without a check.
TdxBarItemLink* TdxBarItemLinks::GetVisibleItem(int index) const {
  return index >= 0 && index < VisibleItemCount() ? FVisibleItems[static_cast<std::size_t>(index)] : nullptr;
}

TdxBarItemLink* TdxBarItemLinks::GetAvailableItem(int index) const {
  return index >= 0 && index < AvailableItemCount() ? FAvailableItems[static_cast<std::size_t>(index)] : nullptr;
}

bool TdxBarItemLinks::HasItem(const TxpBarItem* item) const {
  for (int i = 0; i < Count(); ++i) {
    TxpBarItem* own = GetItem(i)->Item();
    if (own == item) return true;
    // Descends into submenus at any depth; the recursion relies on no submenu containing itself.
    if (auto* sub = dynamic_cast<TCustomxpBarSubItem*>(own); sub && sub->ItemLinks()->HasItem(item)) return true;
  }
  return false;
}

void TdxBarItemLinks::CreateBarControl() {
  FBarControl.reset();
  if (TxpBar* bar = OwnerBar()) FBarControl.reset(bar->CreateBarControl());
  if (!FBarControl) return;
  // The window is in place by now; CreateControl would return without doing anything if it were
  // not.
  for (int i = 0; i < Count(); ++i) {
    TdxBarItemLink* link = GetItem(i);
    if (link->Visible() && link->Item() && link->Item()->GetActuallyVisible()) link->CreateControl();
  }
}

void TdxBarItemLinks::AdoptBarControl(TCustomdxBarControl* control) {
  // The collection owns the window from here on and frees the one it had; null just drops the old
  // one.
  FBarControl.reset(control);
  if (!FBarControl) return;
  for (int i = 0; i < Count(); ++i) {
    TdxBarItemLink* link = GetItem(i);
    if (link->Visible() && link->Item() && link->Item()->GetActuallyVisible()) link->CreateControl();
  }
}

void TdxBarItemLinks::DestroyBarControl() {
  for (int i = 0; i < Count(); ++i) GetItem(i)->DestroyControl();
  FBarControl.reset();
}

void TdxBarItemLinks::FreeForeignItems(TxpBarManager* manager) {
  TxpBar* bar = OwnerBar();
  if (bar) bar->SetLockUpdate(true);
  // Runs backwards because each deletion shifts the links behind it.
  for (int i = Count() - 1; i >= 0; --i) {
    TdxBarItemLink* link = GetItem(i);
    TxpBarManager* m = link->Item() ? link->Item()->BarManager() : nullptr;
    // With a manager given, the links to that manager's items go. With null, the links go whose
    // item belongs to a manager other than this collection's, and that includes links without an
    // item, whose manager counts as null.
    if (manager ? m == manager : m != FBarManager) delete link;
  }
  if (bar) bar->SetLockUpdate(false);
}

void TdxBarItemLinks::Assign(const gui::TPersistent* source) {
  const auto* other = dynamic_cast<const TdxBarItemLinks*>(source);
  if (!other) {
    gui::TCollection::Assign(source);
    return;
  }
  // The flag makes each link's SetVisible store its value only; it is cleared on an exception too,
  // or later visibility changes would have no effect.
  FAssigning = true;
  try {
    gui::TCollection::Assign(source);
  } catch (...) {
    FAssigning = false;
    throw;
  }
  FAssigning = false;
  for (int i = 0; i < Count(); ++i) {
    TdxBarItemLink* link = GetItem(i);
    const bool visible = link->FLoadedVisible;
    // SetVisible returns early when the value is unchanged, so the opposite is set first to force
    // the lists and the control to be brought up to date.
    link->FVisible = !visible;
    link->SetVisible(visible);
  }
}

// Derives both lists in collection order: available means the item is actually visible, visible
// means the link is shown as well. Of five links, one with a hidden item and another hidden
// itself, four are available and three visible. The index and navigation methods are only as
// current as the last call.
void TdxBarItemLinks::RebuildLists() {
  FAvailableItems.clear();
  FVisibleItems.clear();
  for (int i = 0; i < Count(); ++i) {
    TdxBarItemLink* link = GetItem(i);
    if (!link->Item() || !link->Item()->GetActuallyVisible()) continue;
    FAvailableItems.push_back(link);
    if (link->Visible()) FVisibleItems.push_back(link);
  }
  if (FBarControl) FBarControl->ItemsChanged();
  if (OnChange) OnChange(this);
}

void TdxBarItemLinks::Update(gui::TCollectionItem*) { RebuildLists(); }

// Whatever is not owned by a TxpBar counts as a menu.
bool TdxBarItemLinks::InMenu() const { return !OwnerBar(); }

int TdxBarItemLinks::ShownCount() const {
  if (InMenu() || !FBarControl) return VisibleItemCount();
  const gui::TRect client = FBarControl->ClientRect();
  int n = 0;
  for (TdxBarItemLink* link : FVisibleItems) {
    const gui::TRect& r = link->ItemRect;
    // Counting stops at the first link not wholly inside the window, so the result is a leading
    // part of the visible list. In a client width of 200, links ending at 80, 160 and 240 give 2.
    // The rectangles must already have been laid out.
    if (r.Left < client.Left || r.Top < client.Top || r.Right > client.Right || r.Bottom > client.Bottom) break;
    ++n;
  }
  return n;
}

namespace {
bool Selectable(const TdxBarItemLink* link) { return link->Control() && link->Control()->Selectable(); }
}  // namespace

TdxBarItemLink* TdxBarItemLinks::First() const {
  for (TdxBarItemLink* link : FVisibleItems)
    if (Selectable(link)) return link;
  return nullptr;
}

TdxBarItemLink* TdxBarItemLinks::Last() const {
  for (auto it = FVisibleItems.rbegin(); it != FVisibleItems.rend(); ++it)
    if (Selectable(*it)) return *it;
  return nullptr;
}

// Searches forward with wrap-around. Of four links, index 3 leads to (3 + 1 + 4) % 4 = 0; an
// unknown or null link has index -1 and so also starts at 0. The last step returns to the link
// itself, which is the answer if nothing else is selectable.
TdxBarItemLink* TdxBarItemLinks::Next(const TdxBarItemLink* link) const {
  const int n = VisibleItemCount();
  const int start = VisibleIndexOf(link);
  for (int k = 1; k <= n; ++k) {
    TdxBarItemLink* candidate = FVisibleItems[static_cast<std::size_t>((start + k + n) % n)];
    if (Selectable(candidate)) return candidate;
  }
  return nullptr;
}

TdxBarItemLink* TdxBarItemLinks::Prev(const TdxBarItemLink* link) const {
  const int n = VisibleItemCount();
  int start = VisibleIndexOf(link);
  // An unknown link is treated as the first, so the search begins at the last one.
  if (start < 0) start = 0;
  for (int k = 1; k <= n; ++k) {
    // The remainder of a negative number is negative in C++, hence the second addition: from index
    // 0 of four, -1 % 4 is -1, plus 4 gives 3.
    TdxBarItemLink* candidate = FVisibleItems[static_cast<std::size_t>(((start - k) % n + n) % n)];
    if (Selectable(candidate)) return candidate;
  }
  return nullptr;
}

TdxBarItemLink* TdxBarItemLinks::FindItemWithAccel(gui::WORD key, gui::TShiftState shift,
                                                   const TdxBarItemLink* after) const {
  std::vector<TdxBarItemLink*> candidates;
  // In a menu, links that cannot be selected are candidates too; on a bar they are left out.
  for (TdxBarItemLink* link : FVisibleItems)
    if (InMenu() || Selectable(link)) candidates.push_back(link);
  const int n = static_cast<int>(candidates.size());
  int start = -1;
  for (int i = 0; i < n; ++i)
    if (candidates[static_cast<std::size_t>(i)] == after) start = i;
  // Starts behind the given link and comes to it last, so when several captions share a key,
  // passing the previous match steps through them in turn. If that link is not a candidate the
  // search starts at the first.
  for (int k = 1; k <= n; ++k) {
    TdxBarItemLink* link = candidates[static_cast<std::size_t>((start + k + n) % n)];
    if (link->Item() && link->Item()->AccessKeyAllowed(link) && CaptionHasAccessKey(link->GetCaption(), key, shift))
      return link;
  }
  return nullptr;
}

void TdxBarItemLinks::UpdateActions() {
  for (int i = 0; i < Count(); ++i) {
    TxpBarItem* item = GetItem(i)->Item();
    if (!item) continue;
    // An action pushes the state its update pass finds to the links.
    if (gui::TBasicAction* action = item->GetAction()) action->Update();
    if (auto* sub = dynamic_cast<TxpBarSubItem*>(item)) sub->UpdateEmpty();
  }
}

// ---- Access keys ----

namespace {
// The UTF-16 unit of the code point starting at `i` (BMP only; others answer 0), and its length.
char16_t DecodeAt(std::string_view s, std::size_t i, std::size_t& len) {
  // The caller guarantees that the index is inside the string. The bytes C3 A9 give (3 << 6) | 29
  // hex = E9, the letter é.
  const auto c = static_cast<unsigned char>(s[i]);
  len = 1;
  if (c < 0x80) return c;
  if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
    len = 2;
    return static_cast<char16_t>(((c & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F));
  }
  if ((c & 0xF0) == 0xE0 && i + 2 < s.size()) {
    len = 3;
    return static_cast<char16_t>(((c & 0x0F) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3F) << 6) |
                                 (static_cast<unsigned char>(s[i + 2]) & 0x3F));
  }
  // A four-byte character is stepped over whole; a stray or cut-off byte counts as one, so the
  // caller always moves forward.
  len = (c & 0xF8) == 0xF0 ? 4 : 1;
  return 0;
}
}  // namespace

// Tests whether the key, with the Shift and Ctrl state given, is one the caption marks with an
// ampersand. Each mark is tried in turn until one fits. The loop needs a character after the
// ampersand, so a trailing one marks nothing and an empty caption gives false.
bool CaptionHasAccessKey(std::string_view caption, gui::WORD key, gui::TShiftState shift) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    // A doubled ampersand is a literal one; both are skipped, so the second is not taken for a
    // mark.
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    std::size_t len = 0;
    const char16_t c = DecodeAt(caption, i + 1, len);
    // This leaves the index on the last byte of the marked character, and the loop's increment
    // moves past it.
    i += len;
    if (!c) continue;
    const bool upperLetter = c >= u'A' && c <= u'Z';
    const char16_t lower = upperLetter ? static_cast<char16_t>(c - u'A' + u'a') : c;
    // The keyboard layout translates the character: the low byte is the key, the high byte the
    // modifiers it needs, and -1 means that no key produces it.
    const gui::SHORT scan = gui::VkKeyScan(lower);
    if (scan == -1 || (scan & 0xFF) != key) continue;
    int needed = (scan >> 8) & 0x03;  // Shift and Ctrl; Alt is ignored
    int pressed = (shift.Contains(gui::ssShift) ? 1 : 0) | (shift.Contains(gui::ssCtrl) ? 2 : 0);
    // For a capital A to Z the Shift state is ignored on both sides, so "&File" answers to F with
    // or without Shift. Other characters must match exactly: one that the layout puts on a shifted
    // key needs Shift pressed.
    if (upperLetter) {
      needed &= ~1;
      pressed &= ~1;
    }
    if (needed == pressed) return true;
  }
  return false;
}

}  // namespace xpbars
