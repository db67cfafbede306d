/*
 * Holds the place, look and visibility of a manager's bars and carries changes over to their
 * windows, which a bar reaches through its item links. The collection's Notify gives a new bar its
 * links and the manager's font; without links it has no window. Showing runs from SetVisible
 * through ApplyVisible to ShowWindow or HideWindow, which put the window on a dock or take it off.
 * Docking changes reuse that path, hiding at the old place and showing at the new. While the
 * manager loads, requests for dock, side and visibility are only parked in the FLoaded fields.
 */
#include "bars/manager/XPBars.h"

#include "bars/manager/XPBarControls.h"
#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarRoutines.h"
#include "bars/manager/XPDockControls.h"

namespace xpbars {

// ---- TxpBar ----

TxpBar::TxpBar() {
  // A change to the font from outside turns it into the bar's own font. Code that copies a font in
  // sets FFontCopying first, or the copy would set FUseOwnFont too.
  FFont.OnChange = [this](::TObject*) {
    if (FFontCopying) return;
    FUseOwnFont = true;
    if (TCustomdxBarControl* c = GetControl()) c->FontChanged();
  };
}

// The order matters: OnBarDelete fires while the bar is still whole, and hiding needs the window,
// which is found through FItemLinks, so the links go after both.
TxpBar::~TxpBar() {
  TxpBarManager* manager = GetBarManager();
  if (manager && !manager->IsDestroying() && manager->OnBarDelete) manager->OnBarDelete(manager, this);
  if (manager && !manager->IsDestroying()) SetVisible(false);
  if (manager && manager->FMainMenuBar == this) manager->FMainMenuBar = nullptr;
  if (manager && manager->FTempBarsList) std::erase(*manager->FTempBarsList, this);
  FItemLinks.reset();
  FFont.OnChange = nullptr;
}

TdxBars* TxpBar::Bars() const { return dynamic_cast<TdxBars*>(Collection()); }
TxpBarManager* TxpBar::GetBarManager() const { return Bars() ? Bars()->BarManager() : nullptr; }
TCustomdxBarControl* TxpBar::GetControl() const { return FItemLinks ? FItemLinks->BarControl() : nullptr; }

void TxpBar::SetItemLinks(const TdxBarItemLinks* links) {
  // Copies the contents and keeps the bar's own collection object; a null source changes nothing.
  if (FItemLinks && links) FItemLinks->Assign(links);
}

void TxpBar::SetCaption(std::string_view caption) {
  FCaption = caption;
  if (TCustomdxBarControl* c = GetControl()) c->SetCaption(caption);
  TxpBarManager* manager = GetBarManager();
  // A name is made only once: a bar that has one keeps it when the caption changes. With no other
  // bar named "Tools" the name is "Tools"; if that is taken it becomes "Tools1".
  if (!FName.empty() || (manager && manager->IsLoading()) || caption.empty()) return;
  bool taken = false;
  if (manager)
    for (int i = 0; i < Bars()->Count(); ++i)
      if (Bars()->GetItem(i) != this && Bars()->GetItem(i)->FName == caption) taken = true;
  FName = taken ? Bars()->GetUniqueToolbarName(caption) : std::string(caption);
}

TxpBarDockingStyle TxpBar::GetDockingStyle() const {
  // A placed dock decides the side; the stored style counts only without one.
  return FDockControl ? FDockControl->GetDockingStyle() : FDockingStyle;
}

TxpBarDockingStyle TxpBar::GetDockedDockingStyle() const {
  return FDockedDockControl ? FDockedDockControl->GetDockingStyle() : FDockedDockingStyle;
}

TdxDockControl* TxpBar::GetRealDockControl() const {
  if (FDockControl) return FDockControl;
  const TxpBarDockingStyle style = GetDockingStyle();
  return style == dsNone || !Bars() ? nullptr : Bars()->GetDockControl(style);
}

// Total frame width. The fingers strip lies across the bar's start, so it adds width on horizontal
// sides and height on vertical ones. With a FingersSize of 10, a bar at dsTop has 14 by 4, and one
// at dsLeft 4 by 14.
int TxpBar::BarNCSizeX(TxpBarDockingStyle style) const {
  if (style == dsNone) return 6;
  if (FBorderStyle == TdxBarBorderStyle::bbsNone) return 0;
  const TxpBarManager* m = GetBarManager();
  return 4 + ((style == dsTop || style == dsBottom) && m ? m->FingersSize() : 0);
}

int TxpBar::BarNCSizeY(TxpBarDockingStyle style) const {
  if (style == dsNone) return 6 + gui::GetSystemMetrics(gui::SM_CYSMCAPTION);
  if (FBorderStyle == TdxBarBorderStyle::bbsNone) return 0;
  const TxpBarManager* m = GetBarManager();
  return 4 + ((style == dsLeft || style == dsRight) && m ? m->FingersSize() : 0);
}

bool TxpBar::IsListedInToolbarsPopup() const {
  if (!FAllowClose || FIsMainMenu) return false;
  TCustomdxBarControl* c = GetControl();
  // A bar without a window is listed even with no caption; one with a window needs a caption on
  // the window or on the bar.
  return !c || !c->Caption().empty() || !FCaption.empty();
}

// ---- Look ----

void TxpBar::SetAllowClose(bool value) {
  if (value == FAllowClose) return;
  FAllowClose = value;
  if (TCustomdxBarControl* c = GetControl(); c && GetDockingStyle() == dsNone) c->Invalidate();
}

void TxpBar::SetBorderStyle(TdxBarBorderStyle value) {
  if (value == FBorderStyle) return;
  FBorderStyle = value;
  if (TCustomdxBarControl* c = GetControl()) c->FrameChanged();
}

// Keeps at most one main menu bar per manager. FMultiLine follows the flag, since SetMultiLine
// refuses false for a main menu.
void TxpBar::SetIsMainMenu(bool value) {
  if (value == FIsMainMenu) return;
  TxpBarManager* manager = GetBarManager();
  if (!manager) {
    FIsMainMenu = value;
    FMultiLine = value;
    return;
  }
  manager->BeginUpdate();
  try {
    if (value) {
      // The former main menu gives up the role first; its nested call also clears FMainMenuBar,
      // which is then set to this bar.
      if (manager->FMainMenuBar && manager->FMainMenuBar != this) manager->FMainMenuBar->SetIsMainMenu(false);
      FIsMainMenu = true;
      manager->FMainMenuBar = this;
      FMultiLine = true;
    } else {
      FIsMainMenu = false;
      if (manager->FMainMenuBar == this) manager->FMainMenuBar = nullptr;
      FMultiLine = false;
    }
    if (TCustomdxBarControl* c = GetControl(); c && GetDockingStyle() != dsNone) c->Invalidate();
  } catch (...) {
    // BeginUpdate must be matched on the failing path too, or the manager would stay in its update
    // state.
    manager->EndUpdate();
    throw;
  }
  manager->EndUpdate();
}

void TxpBar::SetMultiLine(bool value) {
  if (value == FMultiLine || (!value && FIsMainMenu)) return;
  FMultiLine = value;
  if (TCustomdxBarControl* c = GetControl()) c->ItemsChanged();
}

void TxpBar::SetRotateWhenVertical(bool value) {
  if (value == FRotateWhenVertical) return;
  FRotateWhenVertical = value;
  if (TCustomdxBarControl* c = GetControl()) c->FontChanged();
}

void TxpBar::SetUseRestSpace(bool value) {
  if (value == FUseRestSpace) return;
  FUseRestSpace = value;
  if (TdxDockControl* dock = GetRealDockControl(); dock && FVisible) dock->Recalculate();
}

void TxpBar::SetWholeRow(bool value) {
  if (value == FWholeRow) return;
  FWholeRow = value;
  // Hiding takes the bar off its dock and showing inserts it again, so the dock places it with the
  // new flag. OnVisibleChanged fires for both steps.
  if (FVisible && GetDockingStyle() != dsNone && GetControl()) {
    SetVisible(false);
    SetVisible(true);
  }
}

void TxpBar::SetUseOwnFont(bool value) {
  if (value == FUseOwnFont) return;
  FUseOwnFont = value;
  // Going back to the shared font copies the manager's font over the bar's own. Turning the switch
  // on leaves the current font as it is.
  if (!value)
    if (TxpBarManager* m = GetBarManager()) {
      FFontCopying = true;
      FFont.Assign(&m->Font());
      FFontCopying = false;
      if (TCustomdxBarControl* c = GetControl()) c->FontChanged();
    }
}

// ---- Visibility ----

void TxpBar::StoreDockedPlace(TxpBarDockingStyle style, TdxBarDockControl* dock, int row, bool oneOnRow, int left,
                              int top) {
  FDockedDockingStyle = style;
  FDockedDockControl = dock;
  SetRow(row);
  FOneOnRow = oneOnRow;
  SetDockedLeft(left);
  SetDockedTop(top);
}

void TxpBar::SetVisible(bool value) {
  TxpBarManager* manager = GetBarManager();
  if (manager && manager->IsDestroying()) return;
  // A locked floating bar only notes the wish, and SetLockUpdate(false) carries it out. Docked
  // bars and customizing are not held back.
  if (FLockUpdate && manager && !manager->GetIsCustomizing() && GetDockingStyle() == dsNone) {
    FNewVisible = value;
    return;
  }
  if (value == FVisible) return;
  FInternallyHidden = false;
  if (manager && manager->IsLoading()) {
    FLoadedVisible = value;
    return;
  }
  ApplyVisible(value);
}

void TxpBar::ApplyVisible(bool value) {
  TxpBarManager* manager = GetBarManager();
  // The window stores its position before anything is hidden, while it still stands at its place.
  if (!value)
    if (auto* c = dynamic_cast<TdxBarControl*>(GetControl()); c && c->Visible()) c->StorePosition();
  FVisible = value;
  // Without a manager or links only the flag changes, yet OnVisibleChanged still fires.
  if (manager && FItemLinks) {
    if (value)
      ShowWindow();
    else
      HideWindow();
  }
  if (OnVisibleChanged) OnVisibleChanged(this);
  if (manager && !manager->IsDestroying() && manager->OnBarVisibleChange) manager->OnBarVisibleChange(manager, this);
}

void TxpBar::ShowWindow() {
  if (!GetControl()) FItemLinks->CreateBarControl();
  auto* c = GetControl();
  if (!c) return;
  const TxpBarDockingStyle style = GetDockingStyle();
  if (style != dsNone) {
    TdxDockControl* dock = GetRealDockControl();
    c->BeginInternal();
    c->SetDockingStyle(style);
    c->SetDockControl(dock);
    c->EndInternal();
    // The docked position is kept in the dock's client coordinates, while InsertBarControl is
    // given a screen point.
    if (dock) dock->InsertBarControl(c, dock->ClientToScreen({FDockedLeft, FDockedTop}), true);
  } else {
    c->BeginInternal();
    c->SetDockingStyle(dsNone);
    c->SetDockControl(nullptr);
    const gui::TSize size = c->FloatingClientSize();
    c->EndInternal();
    auto* bar = dynamic_cast<TdxBarControl*>(c);
    const gui::TPoint offset = bar ? bar->ClientOffset() : gui::TPoint{0, 0};
    // Adds the frame to the client size: offset.X at left, right and bottom, offset.Y at the top.
    // A 200 by 50 client with offset (3, 20) gives a window of 206 by 73.
    c->SetBounds(FFloatLeft, FFloatTop, size.cx + 2 * offset.X, size.cy + offset.Y + offset.X);
  }
  c->SetVisible(true);
  // Shown without activation, so the focus stays where the user is working.
  if (c->HandleAllocated()) gui::ShowWindow(c->Handle(), gui::SW_SHOWNOACTIVATE);
  c->UpdateShadow();
}

// The window is hidden and leaves its dock but is not freed here; ShowWindow uses it again if it
// still exists.
void TxpBar::HideWindow() {
  TCustomdxBarControl* c = GetControl();
  if (!c) return;
  c->SetVisible(false);
  if (c->HandleAllocated()) gui::ShowWindow(c->Handle(), gui::SW_HIDE);
  c->UpdateShadow();
  if (TdxDockControl* dock = c->DockControl()) dock->RemoveBarControl(c, true);
}

void TxpBar::SetLockUpdate(bool value) {
  if (value == FLockUpdate) return;
  FLockUpdate = value;
  TxpBarManager* manager = GetBarManager();
  // The same exceptions as in SetVisible: these bars never defer, so there is nothing to start or
  // catch up on.
  if ((manager && manager->GetIsCustomizing()) || GetDockingStyle() != dsNone) return;
  TCustomdxBarControl* c = GetControl();
  if (value) {
    // Starts from the present state, so unlocking without a SetVisible in between changes no
    // visibility.
    FNewVisible = FVisible;
    return;
  }
  if (c) {
    if (FNewVisible != FVisible)
      SetVisible(FNewVisible);
    else if (FVisible)
      c->Invalidate();
    if (manager && manager->MainForm()->Visible() && c->HandleAllocated()) ProcessPaintMessages(c->Handle());
    return;
  }
  if (FNewVisible != FVisible) {
    SetVisible(FNewVisible);
  } else if (FVisible) {
    // The bar counts as visible but has no window. Clearing the flag keeps SetVisible(true) from
    // returning early, so ShowWindow can create one.
    FVisible = false;
    SetVisible(true);
  }
  if (GetControl() && GetControl()->HandleAllocated()) ProcessPaintMessages(GetControl()->Handle());
}

// ---- Docking changes ----

void TxpBar::DockingStyleChanged() {
  if (FChangingDockingStyle) return;
  if (OnDockingStyleChanged) OnDockingStyleChanged(this);
  if (TxpBarManager* m = GetBarManager()) m->DoBarDockingStyleChange(this);
}

void TxpBar::SetDockControl(TdxBarDockControl* dock) {
  TxpBarManager* manager = GetBarManager();
  if (dock && dock->BarManager() != manager) return;
  if (manager && manager->IsLoading()) {
    FLoadedDockControl = dock;
    return;
  }
  // Only a visible bar with a window has to be hidden and shown again. ApplyVisible is called
  // directly, so a lock cannot defer the two steps and FInternallyHidden stays as it was.
  const bool moves = GetControl() && !FChangingDockingStyle && FVisible && dock != FDockControl;
  if (moves) ApplyVisible(false);
  FChangingDockingStyle = true;
  FDockControl = dock;
  // The side outlives the dock: after a dock at dsTop, SetDockControl(nullptr) leaves the style at
  // dsTop and the bar goes to the top form dock.
  if (dock) FDockingStyle = dock->GetDockingStyle();
  FChangingDockingStyle = false;
  if (moves) ApplyVisible(true);
  if (TCustomdxBarControl* c = GetControl(); c && dock) c->SetDockControl(dock);
  DockingStyleChanged();
}

void TxpBar::SetDockingStyle(TxpBarDockingStyle style) {
  TxpBarManager* manager = GetBarManager();
  if (manager && manager->IsLoading()) {
    FLoadedDockingStyle = style;
    return;
  }
  // Asking for the same side still counts as a change when the bar is on a placed dock, because it
  // moves to the form dock.
  const bool differs = style != GetDockingStyle() || FDockControl;
  const bool rehide = GetControl() && differs && !FChangingDockingStyle && FVisible;
  if (rehide) ApplyVisible(false);
  FDockingStyle = style;
  FChangingDockingStyle = true;
  FDockControl = nullptr;
  FChangingDockingStyle = false;
  if (rehide) ApplyVisible(true);
  if (TCustomdxBarControl* c = GetControl()) {
    c->SetDockingStyle(style);
    if (style != dsNone)
      if (TdxDockControl* dock = GetRealDockControl()) dock->SetSize();
  }
  DockingStyleChanged();
}

// A form dock counts as no placed dock. The same side with a form dock therefore calls
// SetDockControl(nullptr), which keeps the side, while a new side without a new placed dock goes
// to SetDockingStyle.
void TxpBar::ChangeDockingStyle(TxpBarDockingStyle style, TdxDockControl* dock) {
  auto* placed = dynamic_cast<TdxBarDockControl*>(dock);
  if (dock && dock->IsFormDock()) placed = nullptr;
  if (style == GetDockingStyle() || (placed && placed != FDockControl))
    SetDockControl(placed);
  else
    SetDockingStyle(style);
}

void TxpBar::SetDockedDockControl(TdxBarDockControl* dock) {
  if (dock && dock->BarManager() != GetBarManager()) return;
  FDockedDockControl = dock;
}

void TxpBar::Assign(const gui::TPersistent* source) {
  const auto* other = dynamic_cast<const TxpBar*>(source);
  if (!other) {
    gui::TCollectionItem::Assign(source);
    return;
  }
  FAllowClose = other->FAllowClose;
  FAllowCustomizing = other->FAllowCustomizing;
  SetCaption(other->FCaption);
  SetDockedDockControl(other->FDockedDockControl);
  FDockedDockingStyle = other->FDockedDockingStyle;
  FDockedLeft = other->FDockedLeft;
  FDockedTop = other->FDockedTop;
  FFloatLeft = other->FFloatLeft;
  FFloatTop = other->FFloatTop;
  FFloatClientWidth = other->FFloatClientWidth;
  FFloatClientHeight = other->FFloatClientHeight;
  FHidden = other->FHidden;
  // Goes through the setter to keep one main menu: copying from the main menu bar of the same
  // manager takes the role away from the source.
  SetIsMainMenu(other->FIsMainMenu);
  if (FItemLinks && other->FItemLinks) FItemLinks->Assign(other->FItemLinks.get());
  FNotDocking = other->FNotDocking;
  FOneOnRow = other->FOneOnRow;
  FRotateWhenVertical = other->FRotateWhenVertical;
  FRow = other->FRow;
  FWholeRow = other->FWholeRow;
  ChangeDockingStyle(other->GetDockingStyle(), other->FDockControl);
  FUseRestSpace = other->FUseRestSpace;
  // The guard keeps the copy from marking the font as own; SetUseOwnFont then takes the source's
  // switch and, when it turns off, restores the manager's font.
  FFontCopying = true;
  FFont.Assign(&other->FFont);
  FFontCopying = false;
  SetUseOwnFont(other->FUseOwnFont);
  // Comes last, so a hidden bar opens with its links, dock and font already copied.
  SetVisible(other->FVisible);
}

TCustomdxBarControl* TxpBar::CreateBarControl() {
  return new TdxBarControl(GetBarManager(), FItemLinks.get());
}

// ---- TdxBars ----

TdxBars::TdxBars(TxpBarManager* manager)
    : gui::TCollection([] { return new TxpBar(); }), FBarManager(manager) {
  // Docks are stored by side value; the slot of dsNone stays null.
  for (TxpBarDockingStyle side : {dsLeft, dsTop, dsRight, dsBottom})
    FDockControls[side] = new TdxDockControl(manager->MainForm(), side, manager);
}

TdxBars::~TdxBars() {
  // A move ends before its bar can vanish. Bars go before the docks, because a bar being hidden
  // calls RemoveBarControl on its dock. Clear must run here: bars find their manager by casting
  // the collection to TdxBars, which fails once this destructor is done.
  EndMoving();
  Clear();
  for (TdxDockControl*& dock : FDockControls) {
    delete dock;
    dock = nullptr;
  }
}

TxpBar* TdxBars::Add() {
  auto* bar = static_cast<TxpBar*>(gui::TCollection::Add());
  return bar;
}

// Only empties the slot, so the destructor does not delete the same dock twice.
void TdxBars::ForgetDockControl(const TdxDockControl* dock) {
  for (TdxDockControl*& d : FDockControls)
    if (d == dock) d = nullptr;
}

TxpBar* TdxBars::GetItem(int index) const { return static_cast<TxpBar*>(Items(index)); }
void TdxBars::SetItem(int index, const TxpBar* bar) { GetItem(index)->Assign(bar); }
TdxDockControl* TdxBars::GetDockControl(TxpBarDockingStyle side) const { return side == dsNone ? nullptr : FDockControls[side]; }

// Always adds a number: with "Bar1" and "Bar3" present, "Bar" gives "Bar2". The search ends by
// Count() + 1 at the latest, as each bar can block only one number.
std::string TdxBars::GetUniqueToolbarName(std::string_view baseName) const {
  for (int n = 1;; ++n) {
    std::string name = std::string(baseName) + std::to_string(n);
    bool used = false;
    for (int i = 0; i < Count() && !used; ++i) used = GetItem(i)->Name() == name;
    if (!used) return name;
  }
}

void TdxBars::Notify(gui::TCollectionItem* item, gui::TCollectionNotification action) {
  auto* bar = dynamic_cast<TxpBar*>(item);
  // The check for links makes the set-up run once per bar.
  if (!bar || action != gui::TCollectionNotification::cnAdded || bar->FItemLinks) return;
  bar->FItemLinks = std::make_unique<TdxBarItemLinks>(FBarManager, TTypedRef::Of(bar));
  bar->FFontCopying = true;
  bar->FFont.Assign(&FBarManager->Font());
  bar->FFontCopying = false;
  // Fires last, so the handler sees a bar with links and font.
  if (!FBarManager->IsLoading() && FBarManager->OnBarAdd) FBarManager->OnBarAdd(FBarManager, bar);
}

}  // namespace xpbars
