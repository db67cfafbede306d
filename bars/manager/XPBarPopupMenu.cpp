/*
 * Opens a list of item links as a menu window and keeps its fonts in step with the bar manager's
 * until the program sets its own. Opening first ends other modes and captures, then hands a new
 * window to the links, which hold it while it is open. The window's popup and close events switch
 * a visible flag, and that flag drives the message loop. A second flag tells font copies from the
 * manager apart from changes by the program.
 */
#include "bars/manager/XPBarPopupMenu.h"

#include <algorithm>

#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarsModule.h"

namespace xpbars {
namespace {

// A form without a manager of its own also falls back to the first manager in the list.
TxpBarManager* ManagerForOwner(gui::TComponent* owner) {
  TdxBarManagerList& list = BarManagerList();
  if (list.Count() == 0) throw gui::EInvalidOperation("There are no TdxBarManagers available");
  if (auto* form = dynamic_cast<gui::TCustomForm*>(owner))
    if (TxpBarManager* m = TxpBarManager::BarManagerByForm(form)) return m;
  return list.GetBarManager(0);
}

// The window of an open popup menu: the menu's fonts and its side band.
class TdxBarPopupMenuControl : public TdxBarSubMenuControl {
 public:
  TdxBarPopupMenuControl(TdxBarPopupMenu* menu, TxpBarManager* manager, TdxBarItemLinks* links)
      : TdxBarSubMenuControl(manager, links), FMenu(menu) {
    SetBarSize(menu->BarSize());
    // The window keeps a plain pointer to the menu, so the menu must outlive it.
    PaintBar = [menu](gui::TCanvas& canvas, const gui::TRect& r) { menu->DoPaintBar(canvas, r); };
  }
  std::string ClassName() const override { return "TdxBarPopupMenuControl"; }
  gui::HFONT GetEditFontHandle() const override { return FMenu->EditFontHandle(); }

 protected:
  void UpdateFont() override { Canvas().Font().Assign(&FMenu->Font()); }

 private:
  TdxBarPopupMenu* FMenu;
};

}  // namespace

TdxBarPopupMenu::TdxBarPopupMenu(gui::TComponent* owner) : gui::TComponent(owner) {
  FBarManager = ManagerForOwner(owner);
  FBarManager->FPopupMenus.push_back(this);
  FItemLinks = std::make_unique<TdxBarItemLinks>(FBarManager, TTypedRef::Of(this));
  FFontCopying = true;
  FFont.Assign(&FBarManager->Font());
  FFontCopying = false;
  // Hooked up only after the first copy, so taking the manager's font does not count as a change
  // by the program.
  FFont.OnChange = [this](::TObject*) { FontChanged(); };
}

TdxBarPopupMenu::~TdxBarPopupMenu() {
  FDestroying = true;
  FFont.OnChange = nullptr;
  // The links go first, and an open window with them, because that window still reads the menu's
  // fonts.
  FItemLinks.reset();
  FEditFont.reset();
  if (FBarManager) std::erase(FBarManager->FPopupMenus, this);
}

void TdxBarPopupMenu::SetBarManager(TxpBarManager* manager) {
  if (manager == FBarManager) return;
  if (!manager && !FDestroying) throw gui::EInvalidOperation("A popup menu needs a bar manager");
  if (FBarManager) std::erase(FBarManager->FPopupMenus, this);
  FBarManager = manager;
  if (!FBarManager) return;
  FBarManager->FPopupMenus.push_back(this);
  FItemLinks->SetBarManager(FBarManager);
  ManagerFontChanged();
}

void TdxBarPopupMenu::SetItemLinks(const TdxBarItemLinks* links) {
  if (links) FItemLinks->Assign(links);
}

void TdxBarPopupMenu::FontChanged() {
  // Without this test each copy of the manager's font would turn FUseOwnFont on and cut the menu
  // off from later changes.
  if (FFontCopying) return;
  FUseOwnFont = true;
  if (!FEditFont) FEditFont = std::make_unique<gui::TFont>();
  FEditFont->Assign(&FFont);
}

void TdxBarPopupMenu::SetUseOwnFont(bool value) {
  if (value == FUseOwnFont) return;
  FUseOwnFont = value;
  if (value) {
    // The own edit font starts as a copy of the present menu font, which up to now was the
    // manager's.
    FontChanged();
    return;
  }
  FEditFont.reset();
  // Works only because FUseOwnFont is already false; ManagerFontChanged returns early while it is
  // set.
  ManagerFontChanged();
}

void TdxBarPopupMenu::ManagerFontChanged() {
  if (FUseOwnFont || !FBarManager) return;
  FFontCopying = true;
  FFont.Assign(&FBarManager->Font());
  FFontCopying = false;
}

gui::HFONT TdxBarPopupMenu::EditFontHandle() {
  if (FUseOwnFont && FEditFont) return FEditFont->Handle();
  return FBarManager ? FBarManager->EditFont().Handle() : nullptr;
}

TdxBarSubMenuControl* TdxBarPopupMenu::GetSubMenuControl() const {
  return dynamic_cast<TdxBarSubMenuControl*>(FItemLinks->BarControl());
}

TdxBarSubMenuControl* TdxBarPopupMenu::CreateSubMenuControl() {
  return new TdxBarPopupMenuControl(this, FBarManager, FItemLinks.get());
}

void TdxBarPopupMenu::DoPaintBar(gui::TCanvas& canvas, const gui::TRect& r) {
  if (OnPaintBar) OnPaintBar(this, canvas, r);
}

void TdxBarPopupMenu::Loaded() {
  gui::TComponent::Loaded();
  for (int i = 0; i < FItemLinks->Count(); ++i) {
    TdxBarItemLink* link = FItemLinks->GetItem(i);
    link->SetVisible(link->LoadedVisible());
  }
}

void TdxBarPopupMenu::PopupEx(int x, int y, const gui::TRect* ownerBounds, int ownerHeight, int ownerWidth) {
  // Popup takes only a point, so the owner's place travels through members. They are cleared on
  // both ways out, or a later plain Popup would open against the old owner. Mind the order of the
  // parameters: height comes before width, while SetOwnerPlace takes the width first.
  if (ownerBounds) FOwnerBounds = *ownerBounds;
  FOwnerHeight = ownerHeight;
  FOwnerWidth = ownerWidth;
  try {
    Popup(x, y);
  } catch (...) {
    FOwnerBounds.reset();
    FOwnerHeight = FOwnerWidth = 0;
    throw;
  }
  FOwnerBounds.reset();
  FOwnerHeight = FOwnerWidth = 0;
}

void TdxBarPopupMenu::Popup(int x, int y) {
  // The second test also catches a window that the links already hold although its popup event has
  // not set the flag.
  if (FPopupMenuVisible || GetSubMenuControl() || !FBarManager) return;
  // Modes of the owner form and of a window holding the capture end first.
  auto* form = dynamic_cast<gui::TCustomForm*>(Owner());
  if (!form) form = FBarManager->MainForm();
  if (form && form->HandleAllocated()) gui::SendMessage(form->Handle(), gui::WM_CANCELMODE, 0, 0);
  // Asked only after the form's cancel message, which may already have released the capture.
  if (gui::HWND capture = gui::GetCapture()) {
    gui::SendMessage(capture, gui::WM_CANCELMODE, 0, 0);
    gui::ReleaseCapture();
  }

  TdxBarSubMenuControl* menu = CreateSubMenuControl();
  // From here GetSubMenuControl finds the window, and the links are responsible for it.
  FItemLinks->AdoptBarControl(menu);
  menu->DownDirection = DownDirection;
  if (FOwnerBounds) menu->SetOwnerBounds(*FOwnerBounds);
  menu->SetOwnerPlace(x, y, FOwnerWidth, FOwnerHeight);
  if (auto* owner = dynamic_cast<gui::TWinControl*>(Owner()); owner && owner->HandleAllocated())
    menu->ParentWnd = owner->Handle();
  // Both handlers change the flag before calling the program's event, so that event sees the new
  // state.
  menu->OnPopup = [this](::TObject*) {
    FPopupMenuVisible = true;
    if (OnPopup) OnPopup(this);
  };
  menu->OnCloseUp = [this](::TObject*) {
    FPopupMenuVisible = false;
    if (OnCloseUp) OnCloseUp(this);
  };
  menu->Show();
  // The window stays open after this return and lives on the caller's message loop. PopupEx may
  // clear the owner's place then, since the window has been given it above.
  if (DontUseMessageLoop) return;

  while (FPopupMenuVisible) {
    gui::TMsg m;
    // The message is only looked at here, so that anything but a command or help message is left
    // for HandleModalMessage to take out.
    if (gui::PeekMessage(m, nullptr, 0, 0, gui::PM_NOREMOVE)) {
      if (m.message == gui::WM_COMMAND || m.message == gui::WM_HELP) {
        gui::PeekMessage(m, nullptr, m.message, m.message, gui::PM_REMOVE);
        continue;
      }
    }
    // One step of the layer's loop; after the menu closed the next message stays queued, so it
    // is handled by the loop around once Popup returns.
    if (!gui::Application->HandleModalMessage()) break;
  }
}

}  // namespace xpbars
