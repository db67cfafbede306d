/*
 * Holds what the bars, items, dock controls and popup menus of one form share: sizes, fonts,
 * brushes, the selected item and the update lock. A manager enters a global list under its form,
 * one per form, and is looked up there. Setters store a value and then push it to the live bar
 * windows, docks or item controls. BeginUpdate and EndUpdate nest and hold back redrawing; an
 * action update takes that lock only when an item really changes. HandleFormMessage turns the
 * form's window messages into showing, hiding, moving or recolouring. Loaded applies the
 * visibility and docking values that were put aside during loading.
 */
#include "bars/manager/XPBarManager.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "preferences/BarHideFloating.h"
#include "bars/manager/XPBarControls.h"
#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarHint.h"
#include "bars/manager/XPBarItems.h"
#include "bars/manager/XPBarPopupMenu.h"
#include "bars/manager/XPBarRoutines.h"
#include "bars/manager/XPBarSubItems.h"
#include "bars/manager/XPBars.h"
#include "bars/manager/XPBarsModule.h"
#include "bars/manager/XPDockControls.h"
#include "base/RT_Numbers.h"
#include "platform/gui/ScreenColors.h"

namespace xpbars {
namespace {

// Runs before the base constructor. With neither an owner nor a main form it yields null, which
// the constructor then rejects because null is no form.
gui::TComponent* OwnerOrMainForm(gui::TComponent* owner) {
  if (owner) return owner;
  return gui::Application ? gui::Application->MainForm() : nullptr;
}

// Shifts of 0, 8 and 16 pick red, green and blue of a COLORREF: for 0x00C08040 a shift of 8 gives
// 0x80, that is 128.
int Channel(gui::TColor c, int shift) { return static_cast<int>((static_cast<uint32_t>(c) >> shift) & 0xFF); }

// A colour as a per-channel weighted sum of three colours (percent weights), rounded, clamped to
// 0 .. 255 and mapped to the nearest colour of the screen.
gui::TColor Mix(gui::TColor a, int wa, gui::TColor b, int wb, gui::TColor c, int wc) {
  // Weights may be negative and need not add up to 100, hence the clamp. Channels 200, 100 and 255
  // with weights -2, 30 and 72 give -4 + 30 + 184 = 210, each term being rounded on its own.
  uint32_t out = 0;
  for (int shift : {0, 8, 16}) {
    const int v = MulDiv(Channel(a, shift), wa, 100) + MulDiv(Channel(b, shift), wb, 100) + MulDiv(Channel(c, shift), wc, 100);
    out |= static_cast<uint32_t>(std::clamp(v, 0, 255)) << shift;
  }
  return static_cast<gui::TColor>(gui::GetNearestColor(nullptr, out));
}

// Hands f one channel at a time as 0 .. 255; f may return values outside that range, as they are
// clamped before being put back in place.
gui::TColor PerChannel(gui::TColor c, const std::function<int(int)>& f) {
  uint32_t out = 0;
  for (int shift : {0, 8, 16}) out |= static_cast<uint32_t>(std::clamp(f(Channel(c, shift)), 0, 255)) << shift;
  return static_cast<gui::TColor>(gui::GetNearestColor(nullptr, out));
}

}  // namespace

// Both checks throw before the manager enters the global list, so a failed construction leaves no
// entry behind. The duplicate check also has to come before Add, or the manager would find itself.
TxpBarManager::TxpBarManager(gui::TComponent* owner) : gui::TComponent(OwnerOrMainForm(owner)) {
  FDefautGlyphSize = 16;
  auto* form = dynamic_cast<gui::TCustomForm*>(Owner());
  if (!form) throw gui::EInvalidOperation("TxpBarManager should have as Owner - TForm (TCustomForm)");
  if (BarManagerByForm(form)) throw gui::EInvalidOperation("Form should have only a single TxpBarManager");
  FCreatingFlag = false;
  FMainForm = form;
  BarManagerList().Add(this);
  FBars = std::make_unique<TdxBars>(this);
  FFont.OnChange = [this](::TObject*) { FontChanged(); };
  FShadowBrush = gui::CreateSolidBrush(0x808080);
  FImagesChangeLink.OnChange = [this](::TObject*) {
    if (!IsLoading() && !InUpdate()) RefreshItemGlyphs();
  };
  ComputeSizes();
  FFingersSize = 6;
  RepaintBars();
  // SetUseSystemFont returns at once on an unchanged value, so the flag is cleared first to make
  // sure that the system font is really taken.
  FUseSystemFont = false;
  SetUseSystemFont(true);
  CreateColors();
}

// The order matters. Handlers and the image list registration are cut off while their members
// still exist. The loops over menus and items end because each destructor takes its object out of
// the manager's list. The manager leaves the global list last, so it can still be found by its
// form during the teardown.
TxpBarManager::~TxpBarManager() {
  Destroying();
  detail::ForgetBarHints(this);
  if (GetIsCustomizing()) FIsCustomizing = false;
  EndItemDrag();
  DeleteColors();
  while (!FPopupMenus.empty()) delete FPopupMenus.back();
  if (FShadowBrush) gui::DeleteObject(FShadowBrush);
  FShadowBrush = nullptr;
  if (FImages) FImages->UnRegisterChanges(&FImagesChangeLink);
  FFont.OnChange = nullptr;
  // The pointer is already null while the bars are being destroyed, which is why ShowFloatingBars
  // and HandleFormMessage test FBars.
  FBars.reset();
  FDockControls.clear();
  while (!FItems.empty()) delete FItems.back();
  BarManagerList().Remove(this);
}

TxpBarManager* TxpBarManager::BarManagerByForm(gui::TCustomForm* form) {
  if (!form) return nullptr;
  TdxBarManagerList& list = BarManagerList();
  for (int i = 0; i < list.Count(); ++i)
    if (list.GetBarManager(i)->FMainForm == form) return list.GetBarManager(i);
  return nullptr;
}

TxpBar* TxpBarManager::BarByName(std::string_view name) const {
  for (int i = 0; i < FBars->Count(); ++i)
    if (FBars->GetItem(i)->Name() == name) return FBars->GetItem(i);
  return nullptr;
}

TxpBarItem* TxpBarManager::GetItem(int index) const {
  return index >= 0 && index < GetItemCount() ? FItems[static_cast<std::size_t>(index)] : nullptr;
}

TdxDockControl* TxpBarManager::GetDockControl(int index) const {
  return index >= 0 && index < GetDockControlCount() ? FDockControls[static_cast<std::size_t>(index)] : nullptr;
}

// A hidden main menu bar counts as no main menu, even if it still has a control.
TCustomdxBarControl* TxpBarManager::GetMainMenuControl() const {
  if (!FMainMenuBar || !FMainMenuBar->Visible()) return nullptr;
  return FMainMenuBar->GetControl();
}

// ---- Sizes ----

void TxpBarManager::ComputeSizes() {
  // With a glyph size of 16 a button is 23 x 22; with large icons the glyph is 32 and the button
  // 39 x 38. The arrow width is made even by rounding down, so 11 becomes 10; doubled widths are
  // even already.
  const int factor = FLargeIcons ? 2 : 1;
  FGlyphSize = factor * FDefautGlyphSize;
  FButtonWidth = FGlyphSize + 7;
  FButtonHeight = FGlyphSize + 6;
  FRealButtonArrowWidth = factor * FButtonArrowWidth;
  if (FRealButtonArrowWidth % 2 != 0) --FRealButtonArrowWidth;
}

// The sizes are computed first, since the frames refreshed below are to use the new ones.
void TxpBarManager::SetLargeIcons(bool value) {
  if (value == FLargeIcons) return;
  FLargeIcons = value;
  ComputeSizes();
  for (TCustomdxBarControl* bar : std::vector<TCustomdxBarControl*>(LiveBarControls()))
    if (auto* toolbar = dynamic_cast<TdxBarControl*>(bar); toolbar && toolbar->BarManager() == this && IsLiveBarControl(toolbar))
      toolbar->RefreshFrame();
  RepaintBars();
}

// Widths below 2 are ignored silently and the old value stays.
void TxpBarManager::SetLargeButtonArrowWidth(int value) {
  if (value == FLargeButtonArrowWidth || value < 2) return;
  FLargeButtonArrowWidth = value;
  RepaintBars();
}

void TxpBarManager::RepaintBars() {
  for (TCustomdxBarControl* bar : LiveBarControls())
    if (bar->BarManager() == this) bar->Invalidate();
}

// ---- Settings ----

void TxpBarManager::SetImages(gui::TCustomImageList* images) {
  // The change link is registered with one list at a time. The free notification lets Notification
  // clear the pointer if the list is destroyed first. Glyphs are refreshed for null as well, so
  // that controls stop showing images of the old list.
  if (images == FImages) return;
  if (FImages) FImages->UnRegisterChanges(&FImagesChangeLink);
  FImages = images;
  if (FImages) {
    FImages->RegisterChanges(&FImagesChangeLink);
    FImages->FreeNotification(this);
  }
  RefreshItemGlyphs();
}

void TxpBarManager::RefreshItemGlyphs() {
  // The lock joins the changes of many items into one layout at the end. The catch block keeps the
  // update count balanced; without it a throwing control would leave the manager locked. Items
  // with a negative image index show nothing from the list and are skipped.
  BeginUpdate();
  try {
    for (TxpBarItem* item : std::vector<TxpBarItem*>(FItems))
      if (item->ImageIndex() >= 0) item->GlyphChanged();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// With the system font in use the height is the menu font's already, so only a font of the user's
// own needs adjusting.
void TxpBarManager::SetScaled(bool value) {
  if (value == FScaled) return;
  FScaled = value;
  if (FScaled && !FUseSystemFont) TakeSystemFont();
}

void TxpBarManager::SetUseSystemFont(bool value) {
  if (value == FUseSystemFont) return;
  FUseSystemFont = value;
  if (value) TakeSystemFont();
}

void TxpBarManager::SetWaitForDockingTime(int value) {
  if (value >= 0) FWaitForDockingTime = value;
}

// Visible floating bars are hidden and shown again so that their windows take up the new setting;
// docked and hidden bars are left alone.
void TxpBarManager::SetUseShadow(bool value) {
  if (value == FUseShadow) return;
  FUseShadow = value;
  for (int i = 0; i < FBars->Count(); ++i) {
    TxpBar* bar = FBars->GetItem(i);
    if (bar->Visible() && bar->GetDockingStyle() == dsNone) {
      bar->SetVisible(false);
      bar->SetVisible(true);
    }
  }
}

void TxpBarManager::SetFullScreenMode(bool value) {
  if (value == FFullScreenMode) return;
  FFullScreenMode = value;
  if (TdxDockControl* top = FBars->GetDockControl(dsTop)) top->Recalculate();
}

// ---- Fonts and colours ----

void TxpBarManager::TakeSystemFont() {
  // FFontChanging tells FontChanged that the change comes from here; otherwise it would take it
  // for the user's and switch FUseSystemFont off again. It is reset on an exception too, or later
  // changes by the user would go unnoticed.
  if (!gui::Screen) return;
  FFontChanging = true;
  try {
    if (FUseSystemFont)
      FFont.Assign(&gui::Screen->MenuFont());
    else if (FScaled)
      FFont.SetHeight(gui::Screen->MenuFont().Height());
    FontChanged();
  } catch (...) {
    FFontChanging = false;
    throw;
  }
  FFontChanging = false;
}

// Reached with FFontChanging off, the font was set from outside, so the system font is given up. A
// scaled manager keeps the typeface but puts the menu font's height back, with the flag set so
// that this second change is not taken for another one from outside. Bars with their own font are
// passed over.
void TxpBarManager::FontChanged() {
  if (!FFontChanging) {
    FUseSystemFont = false;
    if (FScaled && gui::Screen) {
      FFontChanging = true;
      FFont.SetHeight(gui::Screen->MenuFont().Height());
      FFontChanging = false;
    }
  }
  RebuildEditFont();
  for (int i = 0; i < FBars->Count(); ++i) {
    TxpBar* bar = FBars->GetItem(i);
    if (!bar->UseOwnFont()) {
      bar->FFontCopying = true;
      bar->Font().Assign(&FFont);
      bar->FFontCopying = false;
      if (TCustomdxBarControl* c = bar->GetControl()) c->FontChanged();
    }
  }
  for (TdxBarPopupMenu* menu : FPopupMenus) menu->ManagerFontChanged();
}

// Negative heights measure the character without its internal leading, so -9 is smaller than -11.
// A scaled font is given at least size -11: -9 becomes -11 and -13 stays, while a positive height
// such as 12 also ends as -11.
void TxpBarManager::RebuildEditFont() {
  FEditFont.Assign(&FFont);
  if (FScaled && gui::Screen) {
    int height = gui::Screen->IconFont().Height();
    if (height >= -10) height = -11;
    FEditFont.SetHeight(height);
  }
}

// Border darkens the shadow colour to 80 percent, and Bar moves the face 16 percent of the way to
// white: a channel of 128 gives 102 and one of 192 gives 192 + 10 = 202. A pure black or pure
// white face skips the mixing, and the three selection colours are then all the highlight colour.
TxpBarManager::TBarColors TxpBarManager::ComputeBarColors() {
  const auto face = static_cast<gui::TColor>(gui::GetSysColor(::COLOR_BTNFACE));
  const auto shadow = static_cast<gui::TColor>(gui::GetSysColor(::COLOR_BTNSHADOW));
  const auto hl = static_cast<gui::TColor>(gui::GetSysColor(::COLOR_HIGHLIGHT));
  const auto win = static_cast<gui::TColor>(gui::GetSysColor(::COLOR_WINDOW));
  TBarColors c;
  c.Border = PerChannel(shadow, [](int v) { return MulDiv(v, 8, 10); });
  c.Bar = PerChannel(face, [](int v) { return v + MulDiv(255 - v, 16, 100); });
  const uint32_t rgb = static_cast<uint32_t>(face) & 0xFFFFFF;
  if (rgb == 0 || rgb == 0xFFFFFF) {
    c.Downed = c.DownedSel = c.Sel = static_cast<gui::TColor>(gui::GetNearestColor(nullptr, static_cast<uint32_t>(hl)));
  } else {
    // These weights add up to 93, so the result is a little darker than a true average of the
    // three; those for DownedSel add up to 98 and those for Sel to 100.
    c.Downed = Mix(face, 11, hl, 9, win, 73);
    c.DownedSel = Mix(face, 14, hl, 44, win, 40);
    c.Sel = Mix(face, -2, hl, 30, win, 72);
  }
  return c;
}

// Handles are set to null after deletion, so CreateColors and the destructor can both call this at
// any time, also before brushes exist.
void TxpBarManager::DeleteColors() {
  for (gui::HBRUSH* b : {&FFlatToolbarsBorderBrush, &FFlatToolbarsBrush, &FFlatToolbarsDownedBrush,
                         &FFlatToolbarsDownedSelBrush, &FFlatToolbarsSelBrush}) {
    if (*b) gui::DeleteObject(*b);
    *b = nullptr;
  }
}

// Runs again on each system colour change, so the old brushes are deleted first; otherwise their
// GDI handles would leak.
void TxpBarManager::CreateColors() {
  DeleteColors();
  const TBarColors c = ComputeBarColors();
  FFlatToolbarsBorderBrush = gui::CreateSolidBrush(static_cast<gui::COLORREF>(c.Border));
  FFlatToolbarsBrush = gui::CreateSolidBrush(static_cast<gui::COLORREF>(c.Bar));
  FFlatToolbarsDownedBrush = gui::CreateSolidBrush(static_cast<gui::COLORREF>(c.Downed));
  FFlatToolbarsDownedSelBrush = gui::CreateSolidBrush(static_cast<gui::COLORREF>(c.DownedSel));
  FFlatToolbarsSelBrush = gui::CreateSolidBrush(static_cast<gui::COLORREF>(c.Sel));
}

// ---- Selection and locks ----

void TxpBarManager::SetSelectedItem(TdxBarItemControl* control) {
  // While customizing, the bar tree that held the old selection has to drop it, but only if the
  // new control is in another tree; within the same tree that would wipe out the new selection.
  if (control == FSelectedItem) return;
  TdxBarItemControl* old = FSelectedItem;
  if (FIsCustomizing && old) {
    TCustomdxBarControl* oldRoot = RootBarControl(old->Parent());
    TCustomdxBarControl* newRoot = control ? RootBarControl(control->Parent()) : nullptr;
    if (oldRoot && oldRoot != newRoot) oldRoot->SetSelectedControl(nullptr);
  }
  // Stored before the repaint, so that the old control is drawn when it is no longer the selected
  // item.
  FSelectedItem = control;
  if (old && old->Parent() && !FDragging) old->Repaint();
  if (OnSelectedItemChanged) OnSelectedItemChanged(this, control);
}

// Locking stops the docks from drawing and passes the flag to the bars. Unlocking goes on in a
// fixed order: docks are recalculated, docked bars lay out their items, and toolbar windows are
// told last, when positions are settled.
void TxpBarManager::SetLockUpdate(bool value) {
  if (value == FLockUpdate) return;
  FLockUpdate = value;
  for (TdxDockControl* dock : FDockControls)
    if (dock->Visible() && dock->HandleAllocated()) gui::SendMessage(dock->Handle(), gui::WM_SETREDRAW, value ? 0 : 1, 0);
  for (int i = 0; i < FBars->Count(); ++i) FBars->GetItem(i)->SetLockUpdate(value);
  if (value) return;
  // Turning WM_SETREDRAW on again does not paint what was missed, so the docks are invalidated
  // explicitly.
  for (TdxDockControl* dock : FDockControls) {
    if (!dock->Visible()) continue;
    dock->Recalculate();
    dock->Invalidate();
  }
  for (TCustomdxBarControl* bar : LiveBarControls())
    if (bar->BarManager() == this && bar->DockingStyle() != dsNone) bar->LayoutItems();
  const std::vector<TCustomdxBarControl*> windows = LiveBarControls();
  for (TCustomdxBarControl* bar : windows)
    if (auto* window = dynamic_cast<TdxBarControl*>(bar); window && IsLiveBarControl(bar) && bar->BarManager() == this)
      window->LockUpdateEnded();
}

// Only the outermost call saves the lock state. Starting unlocked, two calls lock and count to 2;
// the first EndUpdate only counts down to 1, the second unlocks. If the lock was set by hand
// before, it stays set afterwards.
void TxpBarManager::BeginUpdate() {
  if (fUpdateCount == 0) fSaveLockUpdate = FLockUpdate;
  SetLockUpdate(true);
  ++fUpdateCount;
}

void TxpBarManager::EndUpdate() {
  // The restoring work runs while the count is still 1. A surplus EndUpdate changes nothing, as
  // the count never drops below 0.
  if (fUpdateCount == 1) SetLockUpdate(fSaveLockUpdate);
  if (fUpdateCount > 0) --fUpdateCount;
}

void TxpBarManager::BeginActionUpdate() {
  FUpdatingActions = true;
  FActionUpdateLocked = false;
}

// Taken on the first change only, so an action update in which no item changes costs no locking
// and no new layout. FActionUpdateLocked makes later changes share that one BeginUpdate.
void TxpBarManager::ActionUpdateLockUpdate() {
  if (!FUpdatingActions || FActionUpdateLocked) return;
  FActionUpdateLocked = true;
  BeginUpdate();
}

// Calls EndUpdate only if a change took the lock, so that the pair stays balanced with updates
// begun elsewhere.
void TxpBarManager::EndActionUpdate() {
  FUpdatingActions = false;
  if (FActionUpdateLocked) {
    FActionUpdateLocked = false;
    EndUpdate();
  }
}

// Actions are updated through the links of visible bars; a hidden bar's links are not asked.
void TxpBarManager::InitiateAction() {
  for (int i = 0; i < FBars->Count(); ++i)
    if (FBars->GetItem(i)->Visible()) FBars->GetItem(i)->ItemLinks()->UpdateActions();
}

void TxpBarManager::EndItemDrag() {
  FDraggingItemLink = nullptr;
  // The field is cleared before the window is destroyed, so a call that comes back in during
  // DestroyWindow finds nothing left to free.
  if (gui::HWND kept = std::exchange(FDraggingItemLinkParentHandle, nullptr); kept && gui::IsWindow(kept))
    gui::DestroyWindow(kept);
}

void TxpBarManager::HideAll() {
  if (TCustomdxBarControl* active = ActiveBarControl()) active->HideAll();
}

// ---- Floating bars ----

namespace {
// The control is tested before its handle, as a visible bar may have no control or no window yet.
bool FloatingWithWindow(TxpBar* bar) {
  TCustomdxBarControl* c = bar->GetControl();
  return bar->Visible() && bar->GetDockingStyle() == dsNone && c && c->HandleAllocated();
}
}  // namespace

// Showing and hiding windows sends messages that can lead back here, so a flag blocks nested
// calls, and it is cleared on exceptions too. Nothing happens if the preference to hide floating
// panels is off.
void TxpBarManager::ShowFloatingBars(bool activate, gui::HWND newActive) {
  if (FToolbarsVisibleChanging || !GetBarsHideFloatingPanels() || IsDestroying() || !FBars) return;
  FToolbarsVisibleChanging = true;
  try {
    if (activate) {
      // A minimized or disabled form brings no bars back. During customizing only the bars that
      // allow it are shown.
      const bool minimized = FMainForm->WindowState == gui::TWindowState::wsMinimized;
      if (!minimized && FMainForm->Enabled()) {
        for (int i = 0; i < FBars->Count(); ++i) {
          TxpBar* bar = FBars->GetItem(i);
          if (FloatingWithWindow(bar) && (!FIsCustomizing || bar->AllowCustomizing()))
            gui::ShowWindow(bar->GetControl()->Handle(), gui::SW_SHOWNOACTIVATE);
        }
        if (OnFloatingBarsShown) OnFloatingBarsShown(true);
      }
    } else {
      HideAll();
      // Bars are hidden when activation goes to no window, a dead handle or the application's own
      // window. Another live window, such as a dialog, leaves them shown, except while
      // customizing, when the bars that do not allow customizing are hidden anyway.
      const bool foreign = !newActive || !gui::IsWindow(newActive) ||
                           (gui::Application && newActive == gui::Application->Handle());
      if (foreign || FIsCustomizing) {
        for (int i = 0; i < FBars->Count(); ++i) {
          TxpBar* bar = FBars->GetItem(i);
          if (FloatingWithWindow(bar) && (!FIsCustomizing || !bar->AllowCustomizing()))
            gui::ShowWindow(bar->GetControl()->Handle(), gui::SW_HIDE);
        }
        if (OnFloatingBarsShown) OnFloatingBarsShown(false);
        // Draws the form's caption as inactive.
        if (FMainForm->HandleAllocated()) gui::SendMessage(FMainForm->Handle(), gui::WM_NCACTIVATE, 0, 0);
      }
    }
  } catch (...) {
    FToolbarsVisibleChanging = false;
    throw;
  }
  FToolbarsVisibleChanging = false;
}

void TxpBarManager::KeepFloatingBarsOnScreen() {
  // The bottom and right edges are handled before the top and left ones, so a bar larger than the
  // work area keeps its top left corner in view. In a work area of 0 .. 1000 a bar at 950 .. 1050
  // moves by -50. One at 0 .. 1200 first gets -200, which would put its top at -200, so the top
  // rule sets the shift back to 0.
  const gui::TRect desk = DesktopWorkArea();
  for (int i = 0; i < FBars->Count(); ++i) {
    TxpBar* bar = FBars->GetItem(i);
    if (bar->GetDockingStyle() != dsNone) continue;
    auto* control = dynamic_cast<TdxBarControl*>(bar->GetControl());
    const bool withWindow = control && control->HandleAllocated();
    gui::TRect r;
    if (withWindow)
      gui::GetWindowRect(control->Handle(), r);
    else
      r = ::Bounds(bar->FloatLeft(), bar->FloatTop(), bar->FloatClientWidth() + bar->BarNCSizeX(dsNone),
                      bar->FloatClientHeight() + bar->BarNCSizeY(dsNone));
    int dx = 0, dy = 0;
    if (r.Bottom + dy > desk.Bottom) dy = desk.Bottom - r.Bottom;
    if (r.Top + dy < desk.Top) dy = desk.Top - r.Top;
    if (r.Right + dx > desk.Right) dx = desk.Right - r.Right;
    if (r.Left + dx < desk.Left) dx = desk.Left - r.Left;
    if (dx == 0 && dy == 0) continue;
    if (withWindow)
      gui::SetWindowPos(control->Handle(), nullptr, r.Left + dx, r.Top + dy, 0, 0,
                        gui::SWP_NOSIZE | gui::SWP_NOZORDER | gui::SWP_NOACTIVATE);
    // The stored position is moved by the same shift instead of being read back from the window,
    // so bars with and without a window are treated alike.
    bar->SetFloatLeft(bar->FloatLeft() + dx);
    bar->SetFloatTop(bar->FloatTop() + dy);
  }
}

void TxpBarManager::CreateTempBarsList() {
  if (!FTempBarsList) FTempBarsList = std::make_unique<std::vector<TxpBar*>>();
}

// Shows the bars that were waiting, all of them or just those of one dock. With A and C waiting
// for the top dock and B for the left one, a call for the top dock shows C, then A, and keeps B in
// the list.
void TxpBarManager::ShowTempBars(TdxDockControl* only) {
  if (!FTempBarsList) return;
  std::vector<TxpBar*>& list = *FTempBarsList;
  // Going backwards keeps the remaining indices valid after an erase. A bar leaves the list before
  // it is shown.
  for (std::size_t i = list.size(); i-- > 0;) {
    TxpBar* bar = list[i];
    if (only && bar->GetRealDockControl() != only) continue;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    bar->SetVisible(true);
  }
  if (!only || list.empty()) FTempBarsList.reset();
}

void TxpBarManager::HandleFormMessage(gui::TMessage& msg) {
  // Messages still arrive while the form or the manager is being torn down, when bars and docks
  // may be gone; the customizing form itself is not handled either.
  if (IsDestroying() || !FBars || (FMainForm->ComponentState() & gui::csDestroying) || FMainForm == GetCustomizingForm()) return;
  switch (msg.Msg) {
    case gui::WM_CREATE:
      for (TdxDockControl* dock : FDockControls) dock->HandleNeeded();
      ShowTempBars(nullptr);
      break;
    case gui::WM_ACTIVATE: {
      if (IgnoreActiveChanging) break;
      const bool active = msg.WParamLo() != gui::WA_INACTIVE;
      const auto other = reinterpret_cast<gui::HWND>(msg.LParam);
      // Activation moving to one of this manager's own bar windows is not a real loss of focus;
      // without this test, clicking a floating bar could hide it.
      if (!active && BarControlOfHandle(other) && BarControlOfHandle(other)->BarManager() == this) break;
      ShowFloatingBars(active, other);
      // The form disabled under the open Customize dialog hands its activation to the dialog.
      if (gui::TCustomForm* dialog = GetCustomizingForm();
          active && FIsCustomizing && !FMainForm->Enabled() && dialog && dialog->HandleAllocated())
        gui::SetActiveWindow(dialog->Handle());
      break;
    }
    case gui::WM_SYSCOLORCHANGE:
      CreateColors();
      break;
    case gui::WM_SETTINGCHANGE:
      if (msg.WParam == gui::SPI_SETNONCLIENTMETRICS) TakeSystemFont();
      else if (msg.WParam == gui::SPI_SETWORKAREA) KeepFloatingBarsOnScreen();
      break;
    case gui::WM_ACTIVATEAPP:
      // Zero means the application is losing activation. The null handle makes ShowFloatingBars
      // treat the new window as foreign and hide the bars.
      if (msg.WParam == 0) {
        SetSelectedItem(nullptr);
        ShowFloatingBars(false, nullptr);
      }
      break;
    case gui::WM_DISPLAYCHANGE:
      KeepFloatingBarsOnScreen();
      break;
    case gui::WM_SYSCOMMAND: {
      // Windows uses the low four bits of the command itself, so 0xF023 has to be masked to 0xF020
      // before it matches SC_MINIMIZE.
      const gui::WPARAM cmd = msg.WParam & 0xFFF0;
      if (cmd != gui::SC_MINIMIZE && cmd != gui::SC_CLOSE) break;
      for (int i = 0; i < FBars->Count(); ++i) {
        TxpBar* bar = FBars->GetItem(i);
        if (FloatingWithWindow(bar))
          gui::ShowWindow(bar->GetControl()->Handle(), GetBarsHideFloatingPanels() ? gui::SW_HIDE : gui::SW_SHOWNOACTIVATE);
      }
      break;
    }
    default:
      break;
  }
}

// ---- Virtual operations ----

void TxpBarManager::DoClickItem(TxpBarItem* item) {
  if (OnClickItem) OnClickItem(this, item);
}

// A ban on the bar itself comes first. The edges of the form, or no dock at all, then follow the
// manager's FNotDocking, while other docks decide for themselves. OnDocking is called in every
// case, also when the rules have refused already.
bool TxpBarManager::CanDock(TxpBar* bar, TxpBarDockingStyle style, TdxDockControl* dock) {
  bool result;
  if (HasDockingStyle(bar->NotDocking(), style))
    result = false;
  else if (!dock || dock->IsFormDock())
    result = !HasDockingStyle(FNotDocking, style);
  else
    result = dock->AllowDocking(bar);
  if (OnDocking) OnDocking(bar, style, dock, result);
  return result;
}

void TxpBarManager::DoBarClose(TxpBar* bar) {
  if (OnBarClose) OnBarClose(this, bar);
}
// Kept quiet while the bars are loading, since those changes are not made by the user.
void TxpBarManager::DoBarDockingStyleChange(TxpBar* bar) {
  if (OnBarDockingStyleChange && !FBars->Loading()) OnBarDockingStyleChange(this, bar);
}
void TxpBarManager::DoCloseButtonClick() {
  if (OnCloseButtonClick) OnCloseButtonClick(this);
}
void TxpBarManager::DoShowCustomizingPopup(TdxBarItemLinks* links) {
  if (OnShowCustomizingPopup) OnShowCustomizingPopup(this, links);
}
void TxpBarManager::DoShowToolbarsPopup(TdxBarItemLinks* links) {
  if (OnShowToolbarsPopup) OnShowToolbarsPopup(this, links);
}

// Works in stages: links and items get their loaded visibility while the bars are marked as
// loading, then bars are docked and shown, and the docks are recalculated last, once for all bars.
// Under an update lock none of this is done.
void TxpBarManager::Loaded() {
  gui::TComponent::Loaded();
  if (FLockUpdate) return;
  FBars->SetLoading(true);
  // The links inside a sub-menu are settled before the sub-menu item itself, so its own change
  // already finds them right.
  for (TxpBarItem* item : std::vector<TxpBarItem*>(FItems)) {
    if (auto* sub = dynamic_cast<TCustomxpBarSubItem*>(item))
      for (int i = 0; i < sub->ItemLinks()->Count(); ++i) {
        TdxBarItemLink* link = sub->ItemLinks()->GetItem(i);
        link->SetVisible(link->LoadedVisible());
      }
    item->SetVisible(item->LoadedVisible());
  }
  for (int i = 0; i < FBars->Count(); ++i) {
    TxpBar* bar = FBars->GetItem(i);
    bar->MarkPredefined();
    for (int j = 0; j < bar->ItemLinks()->Count(); ++j) {
      TdxBarItemLink* link = bar->ItemLinks()->GetItem(j);
      link->SetVisible(link->LoadedVisible());
    }
  }
  FBars->SetLoading(false);
  for (int i = 0; i < FBars->Count(); ++i) {
    TxpBar* bar = FBars->GetItem(i);
    // A loaded dock control takes precedence over a loaded docking style. Either is applied before
    // the visibility, so a bar does not appear first in the wrong place. The loading mark is off
    // by now, so docking changes made here can reach OnBarDockingStyleChange.
    if (bar->LoadedDockControl())
      bar->SetDockControl(bar->LoadedDockControl());
    else
      bar->SetDockingStyle(bar->LoadedDockingStyle());
    bar->SetVisible(bar->LoadedVisible());
  }
  for (TdxDockControl* dock : FDockControls) dock->Recalculate();
}

void TxpBarManager::Notification(gui::TComponent* component, gui::TOperation operation) {
  gui::TComponent::Notification(component, operation);
  if (operation != gui::TOperation::opRemove) return;
  // Clears the pointer when the list is destroyed before the manager; otherwise SetImages and the
  // destructor would unregister from a dead object. The large images have no change link here, so
  // dropping their pointer is enough.
  if (component == FImages) {
    FImages->UnRegisterChanges(&FImagesChangeLink);
    FImages = nullptr;
  }
  if (component == FLargeImages) FLargeImages = nullptr;
}

}  // namespace xpbars
