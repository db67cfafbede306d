#include "bars/manager/XPBarControls.h"

#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarItems.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarShadow.h"
#include "bars/manager/XPBars.h"
#include "bars/manager/XPBarsModule.h"
#include "bars/manager/XPDockControls.h"

namespace xpbars {

// ---- TCustomdxBarControl ----

TCustomdxBarControl::TCustomdxBarControl(TxpBarManager* manager, TdxBarItemLinks* links)
    : gui::TCustomControl(nullptr), FBarManager(manager), FItemLinks(links) {
  FVisible = false;
  detail::RegisterBarControl(this);
  if (manager && manager->MainForm()->HandleAllocated()) SetParentWindow(manager->MainForm()->Handle());
}

TCustomdxBarControl::~TCustomdxBarControl() {
  FShadow.reset();
  if (FBarManager && FBarManager->SelectedItem() && FBarManager->SelectedItem()->Parent() == this)
    FBarManager->SetSelectedItem(nullptr);
  if (FDockControl) FDockControl->RemoveBarControl(this, false);
  detail::UnregisterBarControl(this);
}

void TCustomdxBarControl::SetDockingStyle(TxpBarDockingStyle style) {
  if (style == FDockingStyle) return;
  const bool kindChanges = (style == dsNone) != (FDockingStyle == dsNone);
  FDockingStyle = style;
  if (!kindChanges) return;
  if (style == dsNone) {
    SetParent(nullptr);
    if (FBarManager && FBarManager->MainForm()->HandleAllocated()) SetParentWindow(FBarManager->MainForm()->Handle());
  }
  if (HandleAllocated()) RecreateWnd();
}

void TCustomdxBarControl::SetDockControl(TdxDockControl* dock) {
  FDockControl = dock;
  if (dock && FDockingStyle != dsNone && Parent() != dock) SetParent(dock);
}

int TCustomdxBarControl::MinLength(TxpBarDockingStyle style) {
  if (!FBarManager) return 0;
  return IsVerticalStyle(style) ? FBarManager->ButtonHeight() : FBarManager->ButtonWidth();
}

int TCustomdxBarControl::FullLength(TxpBarDockingStyle style) { return MinLength(style); }

int TCustomdxBarControl::AcrossForLength(TxpBarDockingStyle style, int) {
  if (!FBarManager) return 0;
  return IsVerticalStyle(style) ? FBarManager->ButtonWidth() : FBarManager->ButtonHeight();
}

gui::TSize TCustomdxBarControl::FloatingClientSize() {
  const int length = FullLength(dsTop);
  return {length, AcrossForLength(dsTop, length)};
}

void TCustomdxBarControl::UpdateShadow() {
  const bool wanted = FBarManager && FBarManager->UseShadow() && FDockingStyle == dsNone && Visible() && HandleAllocated();
  if (!wanted) {
    if (FShadow) FShadow->SetVisible(false);
    return;
  }
  if (!FShadow) FShadow = std::make_unique<TdxBarShadow>(Handle());
  gui::TRect r;
  gui::GetWindowRect(Handle(), r);
  FShadow->SetOwnerBounds(gui::TRect{}, r);
  FShadow->SetVisible(true);
}

void TCustomdxBarControl::CreateParams(gui::TCreateParams& params) {
  gui::TCustomControl::CreateParams(params);
  if (FDockingStyle == dsNone || !Parent()) {
    params.Style = gui::WS_POPUP | gui::WS_CLIPCHILDREN;
    params.ExStyle |= gui::WS_EX_TOOLWINDOW;
    if (FBarManager && FBarManager->MainForm()->HandleAllocated()) params.WndParent = FBarManager->MainForm()->Handle();
  }
}

void TCustomdxBarControl::Paint() {
  gui::HDC dc = Canvas().Handle();
  const gui::TRect r = ClientRect();
  if (!FBarManager) return;
  gui::FillRect(dc, r, FBarManager->FlatToolbarsBrush());
  gui::FrameRect(dc, r, FBarManager->FlatToolbarsBorderBrush());
}

void TCustomdxBarControl::WndProc(gui::TMessage& msg) {
  if (msg.Msg == gui::WM_MOUSEACTIVATE) {
    msg.Result = gui::MA_NOACTIVATE;
    return;
  }
  gui::TCustomControl::WndProc(msg);
}

// ---- TdxBarControl ----

TdxBarControl::TdxBarControl(TxpBarManager* manager, TdxBarItemLinks* links) : TCustomdxBarControl(manager, links) {
  if (TxpBar* bar = Bar()) SetCaption(bar->Caption());
}

TdxBarControl::~TdxBarControl() = default;

TxpBar* TdxBarControl::Bar() const { return FItemLinks ? FItemLinks->OwnerBar() : nullptr; }

void TdxBarControl::SetDockingStyle(TxpBarDockingStyle style) {
  TCustomdxBarControl::SetDockingStyle(style);
  FrameChanged();
}

gui::TPoint TdxBarControl::ClientOffset() const {
  if (FDockingStyle != dsNone) return {0, 0};
  return {3, 3 + gui::GetSystemMetrics(gui::SM_CYSMCAPTION)};
}

void TdxBarControl::MoveFloatingTo(gui::TPoint clientOrigin) {
  const gui::TPoint offset = ClientOffset();
  SetBounds(clientOrigin.X - offset.X, clientOrigin.Y - offset.Y, Width(), Height());
  UpdateShadow();
}

void TdxBarControl::StorePosition() {
  TxpBar* bar = Bar();
  if (!bar) return;
  if (FDockingStyle == dsNone) {
    const gui::TPoint offset = ClientOffset();
    bar->SetFloatLeft(Left());
    bar->SetFloatTop(Top());
    bar->SetFloatClientWidth(Width() - 2 * offset.X);
    bar->SetFloatClientHeight(Height() - offset.Y - offset.X);
    return;
  }
  int row = bar->Row();
  bool oneOnRow = bar->OneOnRow();
  if (FDockControl)
    if (TdxDockCol* col = FDockControl->FindCol(this)) {
      for (int i = 0; i < FDockControl->GetRowCount(); ++i)
        if (FDockControl->GetRow(i) == col->DockRow()) row = i;
      oneOnRow = col->DockRow()->ColCount() == 1;
    }
  auto* placed = FDockControl && !FDockControl->IsFormDock() ? static_cast<TdxBarDockControl*>(FDockControl) : nullptr;
  bar->StoreDockedPlace(FDockingStyle, placed, row, oneOnRow, Left(), Top());
}

void TdxBarControl::DestroyWnd() { TCustomdxBarControl::DestroyWnd(); }

// ---- TdxBarItemControl ----

TdxBarItemControl::~TdxBarItemControl() {
  TCustomdxBarControl* parent = Parent();
  if (parent && parent->SelectedControl() == this) parent->SetSelectedControl(nullptr);
  TxpBarManager* manager = GetBarManager();
  if (manager && manager->SelectedItem() == this) manager->SetSelectedItem(nullptr);
}

TxpBarItem* TdxBarItemControl::Item() const { return FItemLink ? FItemLink->Item() : nullptr; }
TxpBarManager* TdxBarItemControl::GetBarManager() const { return FItemLink ? FItemLink->GetBarManager() : nullptr; }
TCustomdxBarControl* TdxBarItemControl::Parent() const { return FItemLink ? FItemLink->GetBarControl() : nullptr; }
bool TdxBarItemControl::IsOnToolbar() const { return Parent() && Parent()->IsToolbar(); }

void TdxBarItemControl::SetPressed(bool value) {
  if (value == FPressed) return;
  FPressed = value;
  Repaint();
}

void TdxBarItemControl::Repaint() {
  TCustomdxBarControl* parent = Parent();
  if (!parent || !parent->HandleAllocated()) return;
  gui::InvalidateRect(parent->Handle(), &FItemLink->ItemRect, 0);
}

}  // namespace xpbars
