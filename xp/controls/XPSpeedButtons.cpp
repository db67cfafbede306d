// Speed buttons: properties, states, the mouse, groups, the drop-down part, fading, the glyph strip
// and the action link. The faces are painted in XPSpeedButtonPaint.cpp.
#include "xp/controls/XPSpeedButtons.h"

#include <algorithm>

#include "platform/gui/DragDrop.h"
#include "platform/gui/Forms.h"
#include "xp/XPUtils.h"

using namespace gui;
using xpfade::TXPFadeMode;

// At the default strength 3 a fade-in climbs from 0 to 8 * 3 * 4 = 96, and a fade-out falls from
// 96 to 0, so a fade-out starts at the level where a finished fade-in rests. The largest value, at
// strength 5, is 160, which still fits an alpha byte.
int SpeedButtonVeilAlpha(TXPFadeMode mode, int step, int strength) {
  switch (mode) {
    case TXPFadeMode::xfmFadeIn: return step * strength * 4;
    case TXPFadeMode::xfmFadeOut: return (kSpeedFadeSteps - step) * strength * 4;
    default: return 0;
  }
}

// ---- TXPBaseCustomSpeedButton: construction and properties ----

TXPBaseCustomSpeedButton::TXPBaseCustomSpeedButton(TComponent* owner) : TXPCustomTransparentControl(owner) {
  SetBounds(0, 0, 24, 24);
  TabStop = false;
  SetParentFont(true);
  SetParentColor(true);
  // Clicks come from MouseUp and double clicks only while down (Dispatch), not from the control's
  // own click handling.
  ControlStyle = (ControlStyle & ~(csSetCaption | csClickEvents)) | csDisplayDragImage;
}

TXPBaseCustomSpeedButton::~TXPBaseCustomSpeedButton() {
  *FAlive = false;
  // The timer's callback holds a plain pointer to this button, so the timer must not outlive it.
  FreeFade();
}

void TXPBaseCustomSpeedButton::SetAllowAllUp(bool value) {
  if (value == FAllowAllUp) return;
  FAllowAllUp = value;
  UpdateExclusive();
}

// The tests depend on their order. Group 0 first turns any request into "up", an unchanged value
// then ends the call, and a down button without AllowAllUp refuses to rise. In group 2 without
// AllowAllUp, SetDown(false) on a down button therefore returns with nothing changed.
void TXPBaseCustomSpeedButton::SetDown(bool value) {
  if (FGroupIndex == 0) value = false;
  if (value == FDown) return;
  if (FDown && !FAllowAllUp) return;
  FDown = value;
  FState = value ? TButtonState::bsExclusive : TButtonState::bsUp;
  Redraw(xrrChanged);
  // This comes after FDown is set, because the other buttons read the sender's FDown in
  // ButtonPressed and ignore a sender that is up.
  if (value) UpdateExclusive();
}

// No broadcast is needed here: a button that is up raises no other member of its group.
void TXPBaseCustomSpeedButton::PutUp() {
  if (!FDown) return;
  FDown = false;
  FState = TButtonState::bsUp;
  Redraw(xrrChanged);
}

void TXPBaseCustomSpeedButton::SetDropdownMenu(TPopupMenu* menu) {
  if (menu == FDropdownMenu) return;
  // The old menu's notification is withdrawn and the new one's requested, so that Notification can
  // clear the pointer before it dangles.
  if (FDropdownMenu) FDropdownMenu->RemoveFreeNotification(this);
  FDropdownMenu = menu;
  if (menu) menu->FreeNotification(this);
}

void TXPBaseCustomSpeedButton::SetFadeStrength(int value) {
  if (value < 1 || value > 5)
    throw EInvalidOperation("The fade strength of a speed button lies from 1 to 5, not " + std::to_string(value));
  if (value == FFadeStrength) return;
  FFadeStrength = value;
  Redraw(xrrChanged);
}

void TXPBaseCustomSpeedButton::SetFlat(bool value) {
  if (value == FFlat) return;
  FFlat = value;
  Redraw(xrrChanged);
}

// The new index is stored before the broadcast carries it. A down button that moves into group 2
// thus raises the button that was down there.
void TXPBaseCustomSpeedButton::SetGroupIndex(int value) {
  if (value == FGroupIndex) return;
  FGroupIndex = value;
  UpdateExclusive();
}

void TXPBaseCustomSpeedButton::SetKind(TXPSpeedKind value) {
  if (value == FKind) return;
  FKind = value;
  // The glyph-derived state has to match the new kind before the repaint uses it.
  UpdateGlyphState();
  Redraw(xrrChanged);
}

void TXPBaseCustomSpeedButton::SetLayout(TButtonLayout value) {
  if (value == FLayout) return;
  FLayout = value;
  Redraw(xrrChanged);
}

void TXPBaseCustomSpeedButton::SetMargin(int value) {
  if (value == FMargin) return;
  FMargin = value;
  Redraw(xrrChanged);
}

void TXPBaseCustomSpeedButton::SetSpacing(int value) {
  if (value == FSpacing) return;
  FSpacing = value;
  Redraw(xrrChanged);
}

void TXPBaseCustomSpeedButton::SetStyle(TXPSpeedStyle value) {
  if (value == FStyle) return;
  FStyle = value;
  // A 24 x 24 button becomes 37 wide as xssDropDown and returns to 24 as xssButton. While loading,
  // only the style changes and the width stays as it was set.
  if (!IsLoading()) {
    if (value == xssDropDown && Width() <= Height()) SetWidth(Width() + kSpeedDropDownWidth);
    else if (value == xssButton && Width() > Height()) SetWidth(Width() - kSpeedDropDownWidth);
  }
  Redraw(xrrChanged);
}

void TXPBaseCustomSpeedButton::Loaded() {
  TXPCustomTransparentControl::Loaded();
  UpdateGlyphState();
}

void TXPBaseCustomSpeedButton::Notification(TComponent* component, TOperation operation) {
  TXPCustomTransparentControl::Notification(component, operation);
  if (operation == TOperation::opRemove && component && component == FDropdownMenu) FDropdownMenu = nullptr;
}

// ---- States ----

int TXPBaseCustomSpeedButton::GetDrawState() {
  if (IsDesigning()) return FDown ? 4 : 1;
  if (!Enabled()) return 3;
  if (FDown) return FHot ? 5 : 4;
  if (FState == TButtonState::bsDown || FState == TButtonState::bsExclusive) return 2;
  if (FFlat && !FHot) return 0;
  return 1;
}

int TXPBaseCustomSpeedButton::GetDropDownState() {
  if (IsDesigning()) return FDown ? 4 : 1;
  if (!Enabled()) return 3;
  if (FDown) return FHot ? 5 : 4;
  // An open menu gives cell 2 here while GetDrawState ignores it, so only the drop-down part looks
  // pressed. A button that is down has already returned 4 or 5.
  if (FState == TButtonState::bsDown || FState == TButtonState::bsExclusive || FDropdownDown) return 2;
  if (FFlat && !FHot) return 0;
  return 1;
}

TRect TXPBaseCustomSpeedButton::MainFaceRect() {
  TRect r = ClientRect();
  // The clamp keeps the rectangle from turning inside out. At a client width of 10 the right edge
  // would be -3; it becomes 0, the main face is empty and DropDownRect takes all 10 pixels.
  if (HasDropDownPart()) r.Right = std::max(r.Left, r.Right - kSpeedDropDownWidth);
  return r;
}

TRect TXPBaseCustomSpeedButton::DropDownRect() {
  const TRect client = ClientRect();
  if (!HasDropDownPart()) return Rect(client.Right, client.Top, client.Right, client.Bottom);
  return Rect(std::max(client.Left, client.Right - kSpeedDropDownWidth), client.Top, client.Right, client.Bottom);
}

// ---- The overridable steps (painting ones in XPSpeedButtonPaint.cpp) ----

bool TXPBaseCustomSpeedButton::ShiftsWhenPressed() { return true; }
void TXPBaseCustomSpeedButton::DoClick() { TXPCustomTransparentControl::Click(); }
void TXPBaseCustomSpeedButton::DrawGlyph(TCanvas&, TPoint) {}
bool TXPBaseCustomSpeedButton::HasDropDownPart() { return FStyle == xssDropDown; }
bool TXPBaseCustomSpeedButton::CanBeDown() { return true; }

TXPDrawCaptionFlags TXPBaseCustomSpeedButton::GetTextDrawFlags() {
  TXPDrawCaptionFlags flags;
  if (SmoothDraw()) flags.Include(dcfSmoothText);
  if (!Enabled()) flags.Include(dcfSunkenDisabled);
  return flags;
}

TXPDrawCaptionFlags TXPBaseCustomSpeedButton::GetCaptionFormat() { return {}; }
bool TXPBaseCustomSpeedButton::CaptionFades() { return true; }

void TXPBaseCustomSpeedButton::UpdateExclusive() {
  if (IsLoading() || !Parent()) return;
  // The pointer is converted to TControl* before it becomes a number, because ButtonPressed
  // compares it with the numbers of the parent's Controls entries.
  TMessage msg{CM_BUTTONPRESSED, static_cast<WPARAM>(FGroupIndex), reinterpret_cast<LPARAM>(static_cast<TControl*>(this)), 0};
  Parent()->Broadcast(msg);
}

void TXPBaseCustomSpeedButton::Redraw(TXPRedrawReason) { Invalidate(); }
void TXPBaseCustomSpeedButton::UpdateGlyphState() {}
TSize TXPBaseCustomSpeedButton::GlyphSize() { return {0, 0}; }

// ---- Messages ----

void TXPBaseCustomSpeedButton::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_ERASEBKGND:
      m.Result = 1;  // Paint covers the whole area
      return;
    case WM_LBUTTONDBLCLK:
      TXPCustomTransparentControl::Dispatch(m);  // a press like any other
      // MouseDown does not touch FDown, so this test sees the state that the first click's release
      // left behind.
      if (FDown) DblClick();
      return;
    case CM_BUTTONPRESSED: ButtonPressed(m); return;
    case CM_DIALOGCHAR: DialogChar(m); return;
    case CM_ENABLEDCHANGED: EnabledChanged(m); return;
    case WM_SIZE:
      TXPCustomTransparentControl::Dispatch(m);
      if (Transparent()) Redraw(xrrResized);
      return;
    case WM_MOVE:
      TXPCustomTransparentControl::Dispatch(m);
      Redraw(xrrMoved);
      return;
    default: TXPCustomTransparentControl::Dispatch(m); return;
  }
}

void TXPBaseCustomSpeedButton::ButtonPressed(TMessage& m) {
  if (static_cast<int>(m.WParam) != FGroupIndex || !Parent()) return;
  // Only a button among the parent's controls counts as the sender.
  TXPBaseCustomSpeedButton* sender = nullptr;
  for (int i = 0; i < Parent()->ControlCount(); ++i)
    if (reinterpret_cast<LPARAM>(Parent()->Controls(i)) == m.LParam)
      sender = dynamic_cast<TXPBaseCustomSpeedButton*>(Parent()->Controls(i));
  // The broadcast can reach the sender too, which must not raise itself. A sender that is up
  // changes nothing.
  if (!sender || sender == this || !sender->FDown || !FDown) return;
  // The fields are cleared directly, since SetDown(false) would refuse without AllowAllUp, which
  // is the very case where one button must replace another.
  FDown = false;
  FState = TButtonState::bsUp;
  if (auto* action = dynamic_cast<TCustomAction*>(Action())) action->SetChecked(false);
  Redraw(xrrChanged);
}

// The accelerator runs the click alone; unlike a mouse click it does not change Down. A message
// that does not match goes on to the inherited handling.
void TXPBaseCustomSpeedButton::DialogChar(TMessage& m) {
  if (IsAccel(static_cast<WORD>(m.WParam), Caption()) && Enabled() && Visible() && Parent() && Parent()->Showing()) {
    DoClick();
    m.Result = 1;
    return;
  }
  TXPCustomTransparentControl::Dispatch(m);
}

void TXPBaseCustomSpeedButton::EnabledChanged(TMessage& m) {
  FreeFade();
  // With the mode at xfmNone the veil alpha is 0, so no half-finished fade stays visible on the
  // button.
  FFadeMode = TXPFadeMode::xfmNone;
  TXPCustomTransparentControl::Dispatch(m);
}

void TXPBaseCustomSpeedButton::SetEnabled(bool value) {
  // This is read before the inherited call changes Enabled. The pointer may have come or gone in
  // the meantime, and MouseEnter and MouseLeave leave FHot alone while the button is disabled.
  const bool enabling = value && !Enabled();
  TXPCustomTransparentControl::SetEnabled(value);
  // Once the window takes input again, the pointer may already be over it.
  if (enabling) SyncHotWithPointer();
}

// ---- The mouse ----

void TXPBaseCustomSpeedButton::MouseEnter(TMessage& m) {
  const bool marked = m.WParam == kSpeedHotSyncMarker;
  if (!marked) TXPCustomTransparentControl::MouseEnter(m);
  // The button does not turn hot while the mouse is captured or when a press would start an
  // automatic drag.
  if (FHot || !Enabled() || DragMode == TDragMode::dmAutomatic || GetCapture()) return;
  FHot = true;
  Redraw(xrrChanged);
  if (!marked) StartFade(TXPFadeMode::xfmFadeIn);
}

void TXPBaseCustomSpeedButton::MouseLeave(TMessage& m) {
  const bool marked = m.WParam == kSpeedHotSyncMarker;
  if (!marked) TXPCustomTransparentControl::MouseLeave(m);
  // While a press is held the button stays hot even if the pointer leaves; MouseUp settles the
  // flag afterwards.
  if (!FHot || !Enabled() || FDragging) return;
  FHot = false;
  Redraw(xrrChanged);
  if (!marked) StartFade(TXPFadeMode::xfmFadeOut);
}

// FHot is first set to the opposite of the wanted value, because the handlers return early when
// the flag already matches. If MouseEnter refuses for another reason, such as a capture, the
// button stays not hot.
void TXPBaseCustomSpeedButton::SyncHotWithPointer() {
  TPoint p;
  GetCursorPos(p);
  if (FindDragTarget(p, true) == this) {
    FHot = false;
    Perform(CM_MOUSEENTER, kSpeedHotSyncMarker, 0);
  } else {
    FHot = true;
    Perform(CM_MOUSELEAVE, kSpeedHotSyncMarker, 0);
  }
}

void TXPBaseCustomSpeedButton::MouseMove(TShiftState shift, int x, int y) {
  TXPCustomTransparentControl::MouseMove(shift, x, y);
  // This catches an enter that was refused earlier, for example during a capture, as soon as the
  // pointer moves over the button again.
  if (!FDragging && !FHot) SyncHotWithPointer();
}

void TXPBaseCustomSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TXPCustomTransparentControl::MouseDown(button, shift, x, y);
  if (button != TMouseButton::mbLeft || !Enabled()) return;
  // On a button 37 wide the part starts at x = 24. This path returns before FDragging is set, so
  // the matching MouseUp ends early and no click follows.
  if (HasDropDownPart() && x >= ClientWidth() - kSpeedDropDownWidth) {
    ToggleDropDown();
    return;
  }
  if (!FDown) {
    FState = TButtonState::bsDown;
    Redraw(xrrChanged);
  }
  FDragging = true;
}

void TXPBaseCustomSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TXPCustomTransparentControl::MouseUp(button, shift, x, y);
  if (!FDragging) return;
  // This must be cleared before the final SyncHotWithPointer, or MouseLeave would ignore the
  // message and leave the button hot.
  FDragging = false;
  const bool inside = x >= 0 && x < ClientWidth() && y >= 0 && y < ClientHeight();
  if (!CanBeDown()) {
    if (!FDown) FState = TButtonState::bsUp;
    FHot = false;
  } else if (FGroupIndex == 0) {
    FState = TButtonState::bsUp;
    FHot = false;
  } else if (inside) {
    // An up button goes down, and a down one rises only with AllowAllUp. Without it the argument
    // is true again and SetDown finds nothing to change. Down is settled before DoClick, so a
    // click handler reads the new value.
    SetDown(!(FAllowAllUp && FDown));
  } else {
    // A release outside cancels the press: the state goes back to what Down says, and no click
    // follows.
    FState = FDown ? TButtonState::bsExclusive : TButtonState::bsUp;
  }
  Redraw(xrrChanged);
  if (inside) {
    // The local copy keeps the flag itself alive after the button is gone, so it can still be
    // read.
    const std::shared_ptr<bool> alive = FAlive;
    DoClick();
    if (!*alive) return;  // the click freed the button
  }
  SyncHotWithPointer();
}

// ---- The drop-down part ----

void TXPBaseCustomSpeedButton::ToggleDropDown() {
  FDropdownDown = !FDropdownDown;
  SyncHotWithPointer();
  Redraw(xrrChanged);
  if (FDropdownDown && FDropdownMenu) PopupDropdownMenu();
}

void TXPBaseCustomSpeedButton::PopupDropdownMenu() {
  // The menu tracks the mouse itself; the press that opened it ends here.
  SetMouseCapture(false);
  ControlState &= ~csLButtonDown;
  TPopupMenu* menu = FDropdownMenu;
  menu->PopupComponent = this;
  // The menu opens at the button's lower left corner, in screen coordinates.
  const TPoint at = ClientToScreen(TPoint{0, Height()});
  const std::shared_ptr<bool> alive = FAlive;
  // Popup returns when the menu has closed (after the chosen item's click).
  menu->Popup(at.X, at.Y);
  if (!*alive) return;
  // The flag is cleared before the repaint, so that the drop-down part is no longer drawn pressed.
  FDropdownDown = false;
  SyncHotWithPointer();
  Redraw(xrrChanged);
}

// ---- Fading ----

void TXPBaseCustomSpeedButton::StartFade(TXPFadeMode mode) {
  // The old timer goes first even if no new fade may start, so at most one timer ticks for a
  // button. A full fade takes 8 steps of 20 ms, or 160 ms.
  FreeFade();
  if (FKind != xskFading || !Enabled() || IsLoading()) return;
  FFadeMode = mode;
  FFadeStep = 0;
  FFadeTimer = std::make_unique<TTimer>(nullptr);
  FFadeTimer->SetInterval(kSpeedFadeInterval);
  FFadeTimer->SetOnTimer([this](::TObject*) { FadeTick(); });
}

void TXPBaseCustomSpeedButton::FreeFade() { FFadeTimer.reset(); }

void TXPBaseCustomSpeedButton::FadeTick() {
  ++FFadeStep;
  Redraw(xrrFadeStep);
  if (FFadeStep < kSpeedFadeSteps) return;
  // The timer's own tick is running: it stops now and goes away on a later pass of the loop.
  FFadeTimer->SetEnabled(false);
  // Freeing the timer here would destroy the callback that is still running. Ownership moves into
  // the posted call instead, and FFadeTimer is null at once, so FadeRunning is already false. Mode
  // and step stay, which keeps the final veil level.
  std::shared_ptr<TTimer> finished(FFadeTimer.release());
  PostCall([finished] {});
}

// ---- TXPCustomSpeedButton ----

TXPCustomSpeedButton::TXPCustomSpeedButton(TComponent* owner)
    : TXPBaseCustomSpeedButton(owner), FGlyph(std::make_unique<TAlphaBitmap>()) {
  // Changes made directly through Glyph() also arrive here, not only those made by SetGlyph.
  FGlyph->OnChange = [this](::TObject*) { GlyphChanged(); };
}

// The callback is detached first, so that the bitmap cannot call into a button that is being
// destroyed.
TXPCustomSpeedButton::~TXPCustomSpeedButton() { FGlyph->OnChange = nullptr; }

void TXPCustomSpeedButton::SetGlyph(const TGraphic* value) { FGlyph->Assign(value); }

void TXPCustomSpeedButton::SetNumGlyphs(int value) {
  // Clamping comes before the comparison: 9 counts as 4 and 0 as 1. The count never reaches zero,
  // which GlyphSize relies on when it divides.
  value = std::clamp(value, 1, 4);
  if (value == FNumGlyphs) return;
  FNumGlyphs = value;
  Redraw(xrrChanged);
}

void TXPCustomSpeedButton::GlyphChanged() {
  const int w = FGlyph->Width(), h = FGlyph->Height();
  // The zero height is handled first because the remainder below divides by it. A 64 x 16 strip
  // gives 4 images; a 40 x 16 one is no exact multiple and keeps the previous count.
  if (h == 0) FNumGlyphs = 1;
  else if (w % h == 0) FNumGlyphs = std::max(1, w / h);  // an empty strip is one image too
  UpdateGlyphState();
  Redraw(xrrChanged);
}

int TXPCustomSpeedButton::GetGlyphIndex() {
  const TButtonState state = Enabled() ? FState : TButtonState::bsDisabled;
  const int index = static_cast<int>(state);
  // With two images a disabled button shows image 1, while a pressed one asks for image 2 and
  // falls back to image 0.
  return index < FNumGlyphs ? index : 0;
}

TSize TXPCustomSpeedButton::GlyphSize() {
  if (IsGraphicEmpty(FGlyph.get())) return {0, 0};
  return {FGlyph->Width() / FNumGlyphs, FGlyph->Height()};
}

void TXPCustomSpeedButton::UpdateGlyphState() {
  // The old veil is dropped in every case, so none is left over from a previous glyph once the
  // strip is empty or the kind has changed.
  FVeilBitmap.reset();
  if (Kind() == xskFading && !IsGraphicEmpty(FGlyph.get())) FVeilBitmap = MakeColoredSilhouette(FGlyph.get(), clWhite);
}

// ---- TXPSpeedButton and its action link ----

TControlActionLinkClass TXPSpeedButton::GetActionLinkClass() const {
  return [] { return std::make_unique<TXPSpeedButtonActionLink>(); };
}

void TXPSpeedButton::ActionChange(::TObject* sender, bool checkDefaults) {
  TXPCustomSpeedButton::ActionChange(sender, checkDefaults);
  auto* action = dynamic_cast<TCustomAction*>(sender);
  if (!action) return;
  if (checkDefaults || GroupIndex() == 0) SetGroupIndex(action->GroupIndex());
  TCustomImageList* images = action->ActionList() ? action->ActionList()->Images() : nullptr;
  // A glyph that is already there is kept. This includes one taken from the action earlier, so a
  // later change of the action's image index does not replace it.
  if (!Glyph()->Empty() || !images || action->ImageIndex() < 0 || action->ImageIndex() >= images->Count()) return;
  TBitmap image(images->Width(), images->Height(), TPixelFormat::pf32bit);
  image.Canvas().Brush().SetColor(clFuchsia);
  image.Canvas().FillRect(Rect(0, 0, image.Width(), image.Height()));
  images->Draw(image.Canvas(), 0, 0, action->ImageIndex());
  SetGlyph(&image);
}

void TXPSpeedButtonActionLink::AssignClient(::TObject* client) {
  auto* button = dynamic_cast<TXPCustomSpeedButton*>(client);
  // The check precedes the inherited call, so a wrong client leaves the link as it was.
  if (!button) throw EInvalidOperation("The action link of a speed button needs a speed button as its client");
  TControlActionLink::AssignClient(client);
  FClient = button;
}

// Without AllowAllUp a down button could refuse to rise, and Checked and Down would drift apart;
// such a button is therefore not linked.
bool TXPSpeedButtonActionLink::IsCheckedLinked() {
  auto* action = dynamic_cast<TCustomAction*>(FAction);
  return TControlActionLink::IsCheckedLinked() && FClient && action && FClient->GroupIndex() != 0 &&
         FClient->AllowAllUp() && action->Checked() == FClient->Down();
}

bool TXPSpeedButtonActionLink::IsGroupIndexLinked() {
  auto* action = dynamic_cast<TCustomAction*>(FAction);
  return TControlActionLink::IsGroupIndexLinked() && FClient && action && action->GroupIndex() == FClient->GroupIndex();
}

void TXPSpeedButtonActionLink::SetChecked(bool value) {
  if (IsCheckedLinked()) FClient->SetDown(value);
}

void TXPSpeedButtonActionLink::SetGroupIndex(int value) {
  // A button given its own group stops following: with the action at 2 and the button at 3, a
  // change of the action to 5 leaves the button at 3.
  if (IsGroupIndexLinked()) FClient->SetGroupIndex(value);
}
