// Push buttons, bit buttons, check boxes and radio buttons: input, kinds, groups and the glyph
// cache. Painting is in WinXPButtonsPaint.cpp.
#include "xp/controls/WinXPButtons.h"

#include "platform/FrameworkTexts.h"
#include "platform/gui/HelpContext.h"
#include "platform/gui/TextInput.h"
#include "platform/gui/Themes.h"
#include "xp/XPAlphaImageStream.h"
#include "xp/XPControlManager.h"
#include "xp/XPUtils.h"

using namespace gui;

// ---- Glyph cache ----

namespace xpbuttons {
namespace {

// Indexed by the TBitBtnKind value, so the names must keep the order of that enumeration and
// kKindCount must equal their number.
constexpr const char* kKindResources[] = {"",   "BBOK",    "BBCANCEL", "BBHELP",   "BBYES",  "BBNO",
                                          "BBCLOSE", "BBABORT", "BBRETRY",  "BBIGNORE", "BBALL"};
constexpr int kKindCount = 11;

// Owns everything the resource manager hands out; its callers get borrowed pointers. The icon is a
// bare handle and needs the explicit DestroyIcon.
struct TCache {
  std::unique_ptr<TBitmap> Glyphs[kKindCount];
  std::unique_ptr<TAlphaImage> PushButton, CheckBox, RadioButton;
  HICON Shield = nullptr;
  ~TCache() {
    if (Shield) DestroyIcon(Shield);
  }
};

// Returns the pointer by reference so that Cache can fill it and FreeButtonResources can clear it.
TCache*& Loaded() {
  static TCache* cache = nullptr;
  return cache;
}

std::unique_ptr<TAlphaImage> LoadAlpha(const char* name) {
  auto image = std::make_unique<TAlphaImage>();
  image->LoadFromResource(name);
  return image;
}

// Loads the whole set at the first request. The set is stored only once complete, so an exception
// on the way frees the partial set and the next call starts again.
TCache& Cache() {
  TCache*& cache = Loaded();
  if (cache) return *cache;
  auto fresh = std::make_unique<TCache>();
  for (int k = 0; k < kKindCount; ++k) {
    // Created for bkCustom too, and kept empty when a resource is not found, so BitBtnGlyph has a
    // bitmap to return for each kind in the table.
    fresh->Glyphs[k] = std::make_unique<TBitmap>();
    if (k == bkCustom) continue;
    if (HINSTANCE module = FindResourceModule(kKindResources[k], "RCDATA"))
      fresh->Glyphs[k]->LoadFromResourceName(module, kKindResources[k]);
  }
  fresh->PushButton = LoadAlpha("XPPUSHBUTTON");
  fresh->CheckBox = LoadAlpha("XPCHECKBOX");
  fresh->RadioButton = LoadAlpha("XPRADIOBUTTON");
  fresh->Shield = GetStockIconHandle(SIID_SHIELD, false);
  cache = fresh.release();
  return *cache;
}

}  // namespace

TBitmap* TResourceManager::BitBtnGlyph(TBitBtnKind kind) { return Cache().Glyphs[kind].get(); }
TAlphaImage* TResourceManager::PushButton() { return Cache().PushButton.get(); }
TAlphaImage* TResourceManager::CheckBox() { return Cache().CheckBox.get(); }
TAlphaImage* TResourceManager::RadioButton() { return Cache().RadioButton.get(); }
HICON TResourceManager::ShieldIcon() { return Cache().Shield; }

// Pointers and the icon handle obtained earlier are invalid after this. A later request builds a
// new cache, and a call with nothing loaded does nothing.
void FreeButtonResources() {
  delete Loaded();
  Loaded() = nullptr;
}

}  // namespace xpbuttons

namespace {

// Every push button of the tree repaints (the active frame follows the focus).
void RepaintButtons(TWinControl* root) {
  // Null when a button has no parent form yet. The walk recurses into child windows, so buttons on
  // nested panels are reached as well.
  if (!root) return;
  for (int i = 0; i < root->ControlCount(); ++i) {
    if (auto* button = dynamic_cast<TWinXPCustomButton*>(root->Controls(i))) button->Invalidate();
    if (auto* child = dynamic_cast<TWinControl*>(root->Controls(i))) RepaintButtons(child);
  }
}

}  // namespace

// ---- TWinXPCustomButtonControl ----

TWinXPCustomButtonControl::TWinXPCustomButtonControl(TComponent* owner) : TXPCustomControl(owner) { TabStop = true; }

void TWinXPCustomButtonControl::SetWordWrap(bool v) {
  if (v == FWordWrap) return;
  FWordWrap = v;
  // Word wrap is a window style, applied in CreateParams, so it takes effect only in a new window.
  RecreateWnd();
}

void TWinXPCustomButtonControl::SetLookAndFeel(TXPLookAndFeel v) {
  if (v == FLookAndFeel) return;
  FLookAndFeel = v;
  Invalidate();
}

void TWinXPCustomButtonControl::SetPressed(bool v) {
  if (v == FPressed) return;
  FPressed = v;
  Invalidate();
}

void TWinXPCustomButtonControl::PerformClick() { Click(); }

void TWinXPCustomButtonControl::MousePress() {
  FMouseDown = true;
  SetPressed(true);
}

void TWinXPCustomButtonControl::MouseTrack(TPoint p) {
  // While the button is held, dragging outside lifts it and dragging back presses it again; moves
  // without a held button change nothing.
  if (FMouseDown) SetPressed(ClientRect().Contains(p));
}

void TWinXPCustomButtonControl::MouseRelease() {
  FMouseDown = false;
  SetPressed(false);
}

void TWinXPCustomButtonControl::CreateParams(TCreateParams& params) {
  TXPCustomControl::CreateParams(params);
  if (FWordWrap) params.Style |= BS_MULTILINE;
}

void TWinXPCustomButtonControl::MouseEnter(TMessage& m) {
  TXPCustomControl::MouseEnter(m);
  FHot = true;
  Invalidate();
}

void TWinXPCustomButtonControl::MouseLeave(TMessage& m) {
  TXPCustomControl::MouseLeave(m);
  FHot = false;
  Invalidate();
}

void TWinXPCustomButtonControl::WndProc(TMessage& m) {
  // Takes the focus before the press is handled. FSpaceDown serves as a guard during SetFocus: a
  // CN_COMMAND arriving meanwhile is dropped, and a radio button does not toggle on CM_ENTER.
  if (!IsDesigning() && (m.Msg == WM_LBUTTONDOWN || m.Msg == WM_LBUTTONDBLCLK) && !Focused() && CanFocus()) {
    FSpaceDown = true;  // a focus change by mouse
    SetFocus();
    FSpaceDown = false;
    // When the focus could not be taken, the mouse message is swallowed and no press begins.
    if (!Focused()) return;
  }
  if (m.Msg == CN_COMMAND) {
    if (FSpaceDown) return;
    // A zero high word is BN_CLICKED; other notifications are consumed without a click.
    if (HIWORD(m.WParam) == 0) Click();
    return;
  }
  TXPCustomControl::WndProc(m);
}

void TWinXPCustomButtonControl::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_LBUTTONDOWN:
      if (!FSpaceDown) MousePress();
      TXPCustomControl::Dispatch(m);
      return;
    case WM_MOUSEMOVE:
      MouseTrack({m.XPos(), m.YPos()});
      TXPCustomControl::Dispatch(m);
      return;
    case WM_LBUTTONUP:
      if (!FSpaceDown) MouseRelease();
      TXPCustomControl::Dispatch(m);
      return;
    case WM_LBUTTONDBLCLK:
      // Replays the second press of a double click as a release and a new press, so quick repeated
      // clicks each press the button.
      Perform(WM_LBUTTONUP, m.WParam & ~MK_LBUTTON, m.LParam);
      Perform(WM_LBUTTONDOWN, m.WParam, m.LParam);
      TXPCustomControl::Dispatch(m);
      return;
    case WM_KEYDOWN:
      // A key other than space lifts the button, which cancels a pending keyboard click: space
      // down, then Escape, then space up does not click. A button held by the mouse keeps its
      // look.
      if (!FMouseDown) SetPressed(m.WParam == VK_SPACE);
      FSpaceDown = FPressed;
      TXPCustomControl::Dispatch(m);
      return;
    case WM_KEYUP: {
      // Read before the two flags are cleared below. The click itself comes last, with FSpaceDown
      // already false, because TXPCheckBox::SetState tests that flag.
      const bool byKeyboard = FPressed && FSpaceDown;
      if (!FMouseDown) SetPressed(false);
      FSpaceDown = false;
      TXPCustomControl::Dispatch(m);
      if (byKeyboard) PerformClick();
      return;
    }
    case WM_SETFOCUS:
      TXPCustomControl::Dispatch(m);
      Invalidate();
      return;
    case WM_KILLFOCUS:
      TXPCustomControl::Dispatch(m);
      // Losing the focus with space held cancels the click, since the later key-up needs FPressed.
      SetPressed(false);
      Invalidate();
      return;
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
      TXPCustomControl::Dispatch(m);
      Invalidate();
      return;
    default: TXPCustomControl::Dispatch(m); return;
  }
}

// ---- TWinXPCustomButton ----

TWinXPCustomButton::TWinXPCustomButton(TComponent* owner)
    : TWinXPCustomButtonControl(owner), FCustomImage(std::make_unique<TAlphaBitmap>()) {
  SetColor(clBtnFace);
  SetParentColor(false);
  FWidth = 75;
  FHeight = 25;
  FCustomImage->OnChange = [this](::TObject*) {
    // The image is shown only in the custom look, so changes to it in another look need no
    // repaint.
    if (FLookAndFeel == xlfCustom) Invalidate();
  };
}

// The focused button is active; the default button stands in when the focus is not on a push
// button. With the focus in an edit field Enter goes to the default button, but with the focus on
// another push button it goes to that one.
bool TWinXPCustomButton::Active() {
  if (Focused()) return true;
  return FDefault && !dynamic_cast<TWinXPCustomButton*>(FindControl(GetFocus()));
}

void TWinXPCustomButton::SetDefault(bool v) {
  if (v == FDefault) return;
  FDefault = v;
  // Changing the default can alter which button Active picks, so the whole form's buttons repaint,
  // not just this one.
  if (HandleAllocated()) RepaintButtons(GetParentForm(this));
}

// Generates setters for properties that affect only the painting: an equal value is ignored,
// another is stored and the button repainted.
#define XP_BUTTON_REPAINTING_SETTER(Name, Type, Field) \
  void TWinXPCustomButton::Set##Name(Type v) {         \
    if (v == Field) return;                            \
    Field = v;                                         \
    Invalidate();                                      \
  }
XP_BUTTON_REPAINTING_SETTER(Style, TXPButtonStyle, FStyle)
XP_BUTTON_REPAINTING_SETTER(HotColor, TColor, FHotColor)
XP_BUTTON_REPAINTING_SETTER(PressedColor, TColor, FPressedColor)
XP_BUTTON_REPAINTING_SETTER(HotFrameColor, TColor, FHotFrameColor)
XP_BUTTON_REPAINTING_SETTER(FrameColor, TColor, FFrameColor)
XP_BUTTON_REPAINTING_SETTER(DrawFocusRect, bool, FDrawFocusRect)
#undef XP_BUTTON_REPAINTING_SETTER

void TWinXPCustomButton::SetCustomImage(const TAlphaBitmap* image) { FCustomImage->Assign(image); }

bool TWinXPCustomButton::ShiftsWhenPressed() { return !IsStyleActive(); }

// The first match wins: a disabled button never looks pressed or hot, and hot hides the defaulted
// look.
int TWinXPCustomButton::GetStateDetail(bool enabled, bool pressed, bool hot) {
  if (!enabled) return tbPushButtonDisabled;
  if (pressed) return tbPushButtonPressed;
  if (hot) return tbPushButtonHot;
  if (Active()) return tbPushButtonDefaulted;
  return tbPushButtonNormal;
}

void TWinXPCustomButton::Click() {
  // The result is stored before the inherited Click, so code run from there can still change it,
  // for example to keep a modal form open.
  if (Enabled())
    if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(FModalResult);
  TWinXPCustomButtonControl::Click();
}

void TWinXPCustomButton::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TWinXPCustomButtonControl::Dispatch(m);
      // Gaining or losing the focus can move the active state between this button and the default
      // one elsewhere on the form.
      RepaintButtons(GetParentForm(this));
      return;
    case CM_FOCUSCHANGED:
      Invalidate();
      break;
    case WM_GETDLGCODE:
      // Reports the active state rather than FDefault, so the answer follows the focus.
      m.Result = DLGC_BUTTON | (Active() ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
      return;
    case CM_DIALOGKEY:
      // Enter and Escape count only without Shift, Ctrl or Alt. They click without moving the
      // focus, unlike the access key handled below.
      if (Enabled() && ((m.WParam == VK_RETURN && Active()) || (m.WParam == VK_ESCAPE && FCancel)) &&
          KeyDataToShiftState(m.LParam) == TShiftState{}) {
        Click();
        m.Result = 1;
        return;
      }
      break;
    case CM_DIALOGCHAR:
      if (Enabled() && (IsAccel(static_cast<WORD>(m.WParam), Caption()) || (m.WParam == VK_RETURN && Active()) ||
                        (m.WParam == VK_ESCAPE && FCancel)) &&
          CanFocus()) {
        SetFocus();
        // If the focus is refused, for instance by the control being left, there is no click, yet
        // the character still counts as handled.
        if (Focused()) Click();
        m.Result = 1;
        return;
      }
      break;
    default: break;
  }
  TWinXPCustomButtonControl::Dispatch(m);
}

// ---- TXPCustomBitBtn ----

TXPCustomBitBtn::TXPCustomBitBtn(TComponent* owner) : TWinXPCustomButton(owner), FGlyph(std::make_unique<TBitmap>()) {
  // Direct edits of the bitmap are noticed as well as SetGlyph, as both raise OnChange.
  FGlyph->OnChange = [this](::TObject*) { GlyphChanged(); };
}

// FGlyph is destroyed after this body, so the callback is detached first and cannot reach a
// half-destroyed button.
TXPCustomBitBtn::~TXPCustomBitBtn() { FGlyph->OnChange = nullptr; }

void TXPCustomBitBtn::SetGlyph(const TBitmap* glyph) { FGlyph->Assign(glyph); }

// Guesses the number of images from a horizontal strip of squares: 32 x 16 gives 2 and 16 x 16
// gives 1, while 40 x 16 is no whole multiple and keeps the old count. Zero height is handled
// first to avoid a division by zero.
void TXPCustomBitBtn::GlyphChanged() {
  const int w = FGlyph->Width(), h = FGlyph->Height();
  if (h == 0) FNumGlyphs = 1;
  else if (w % h == 0 && w / h >= 1) FNumGlyphs = w / h;
  // A glyph set from outside SetKind makes the button a custom one at the next Kind call.
  if (!FSettingKind) FModifiedGlyph = true;
  Invalidate();
}

void TXPCustomBitBtn::SetNumGlyphs(int n) {
  // Counts below 1 become 1. Even an unchanged count marks the glyph as modified, which turns a
  // standard kind into bkCustom.
  FNumGlyphs = n < 1 ? 1 : n;
  FModifiedGlyph = true;
  Invalidate();
}

void TXPCustomBitBtn::SetLayout(TButtonLayout v) {
  if (v == FLayout) return;
  FLayout = v;
  Invalidate();
}

void TXPCustomBitBtn::SetMargin(int v) {
  // Values below -1 are ignored, not clamped.
  if (v < -1 || v == FMargin) return;
  FMargin = v;
  Invalidate();
}

void TXPCustomBitBtn::SetSpacing(int v) {
  if (v == FSpacing) return;
  FSpacing = v;
  Invalidate();
}

void TXPCustomBitBtn::SetShowShieldIcon(bool v) {
  if (v == FShowShieldIcon) return;
  FShowShieldIcon = v;
  Invalidate();
}

namespace {

TModalResult KindResult(TBitBtnKind kind) {
  switch (kind) {
    case bkOK: return mrOk;
    case bkCancel: return mrCancel;
    case bkYes: return mrYes;
    case bkNo: return mrNo;
    case bkAbort: return mrAbort;
    case bkRetry: return mrRetry;
    case bkIgnore: return mrIgnore;
    case bkAll: return mrAll;
    // Covers bkCustom, bkHelp and bkClose; the last two act through TXPCustomBitBtn::Click instead
    // of a modal result.
    default: return mrNone;
  }
}

TStandardButtonCaption KindCaption(TBitBtnKind kind) {
  switch (kind) {
    case bkCancel: return TStandardButtonCaption::Cancel;
    case bkHelp: return TStandardButtonCaption::Help;
    case bkYes: return TStandardButtonCaption::Yes;
    case bkNo: return TStandardButtonCaption::No;
    case bkClose: return TStandardButtonCaption::Close;
    case bkAbort: return TStandardButtonCaption::Abort;
    case bkRetry: return TStandardButtonCaption::Retry;
    case bkIgnore: return TStandardButtonCaption::Ignore;
    case bkAll: return TStandardButtonCaption::All;
    default: return TStandardButtonCaption::OK;
  }
}

}  // namespace

// Applies a kind as a bundle of default and cancel flags, caption, modal result and glyph. Kind
// later compares all of these but the caption, so the two methods must agree on the rules.
// bkCustom leaves the present values alone.
void TXPCustomBitBtn::SetKind(TBitBtnKind kind) {
  if (kind == FKind) return;
  FKind = kind;
  if (kind != bkCustom) {
    FDefault = kind == bkOK || kind == bkYes;
    FCancel = kind == bkCancel || kind == bkNo;
    // While the form loads, a caption already read is kept and only an empty one gets the standard
    // text.
    if (!(ComponentState() & csLoading) || Caption().empty()) SetCaption(GetStandardButtonCaption(KindCaption(kind)));
    FModalResult = KindResult(kind);
    // The flag keeps GlyphChanged from marking this glyph as the user's.
    FSettingKind = true;
    SetGlyph(xpbuttons::TResourceManager::BitBtnGlyph(kind));
    FSettingKind = false;
    // Set after SetGlyph, because GlyphChanged may have derived another count from the bitmap's
    // size.
    FNumGlyphs = 2;
    FModifiedGlyph = false;
    // FDefault was written directly, without SetDefault, so the repaint of the other buttons has
    // to be asked for here.
    if (HandleAllocated()) RepaintButtons(GetParentForm(this));
  }
  Invalidate();
}

// Reading the kind can change it: once a property departs from the bundle, the kind is stored as
// bkCustom. After bkOK and SetDefault(false) this returns bkCustom, and setting the default again
// does not bring bkOK back.
TBitBtnKind TXPCustomBitBtn::Kind() {
  if (FKind != bkCustom) {
    const bool matches = FDefault == (FKind == bkOK || FKind == bkYes) &&
                         FCancel == (FKind == bkCancel || FKind == bkNo) && FModalResult == KindResult(FKind) &&
                         !FModifiedGlyph;
    if (!matches) FKind = bkCustom;
  }
  return FKind;
}

void TXPCustomBitBtn::Click() {
  // Asked through Kind, not FKind, so a button whose properties were altered clicks as a plain
  // one.
  const TBitBtnKind kind = Kind();
  if (kind == bkHelp) {
    // When no help context is found or the help call reports failure, the click goes on as an
    // ordinary one.
    if (const int context = FindHelpContext(this); context != 0 && ApplicationHelpContext(context)) return;
  } else if (kind == bkClose) {
    if (TCustomForm* form = GetParentForm(this)) {
      // Closing replaces the click: neither the modal result nor the inherited Click is reached.
      // Without a parent form the button clicks normally.
      form->Close();
      return;
    }
  }
  TWinXPCustomButton::Click();
}

void TXPCustomBitBtn::Dispatch(TMessage& m) {
  // The standard message for the elevation shield; a nonzero LParam shows it.
  if (m.Msg == BCM_SETSHIELD) {
    SetShowShieldIcon(m.LParam != 0);
    m.Result = 1;
    return;
  }
  TWinXPCustomButton::Dispatch(m);
}

// ---- TXPCheckControl ----

TXPCheckControl::TXPCheckControl(TComponent* owner)
    : TWinXPCustomButtonControl(owner), FCheckImage(std::make_unique<TPicture>()) {
  FWidth = 113;
  FHeight = 17;
  SetParentColor(true);
  FCheckImage->OnChange = [this](::TObject*) {
    if (FLookAndFeel == xlfCustom) Invalidate();
  };
}

// Detached for the same reason as the glyph of a bit button: the picture is freed after this body.
TXPCheckControl::~TXPCheckControl() { FCheckImage->OnChange = nullptr; }

void TXPCheckControl::SetAlignment(TAlignment v) {
  if (v == FAlignment) return;
  FAlignment = v;
  Invalidate();
}

void TXPCheckControl::SetDrawFocusRect(bool v) {
  if (v == FDrawFocusRect) return;
  FDrawFocusRect = v;
  Invalidate();
}

void TXPCheckControl::SetCheckImage(const TPicture* picture) { FCheckImage->Assign(picture); }

// Uses the same order and steps as the GetStateDetail methods below: 0 normal, 1 hot, 2 pressed, 3
// disabled.
int TXPCheckControl::StateOffset() {
  if (!Enabled()) return 3;
  if (FPressed) return 2;
  return FHot ? 1 : 0;
}

void TXPCheckControl::AdjustHeight() {
  // Measuring needs the control's canvas, so nothing happens before the window exists.
  if (!HandleAllocated()) return;
  Canvas().SetFont(Font());
  std::string caption = StripAmpersands(Caption());
  // A blank caption is measured as a tall letter and one with a descender, so the height does not
  // collapse.
  if (caption.find_first_not_of(' ') == std::string::npos) caption = "Wj";
  SetHeight(Canvas().TextHeight(caption) + 2);
}

void TXPCheckControl::CreateHandle() {
  TWinXPCustomButtonControl::CreateHandle();
  if (FHeight < CheckSize().cy + 4) SetHeight(CheckSize().cy + 4);
  // Earlier font changes could not adjust the height without a handle, so the message is sent
  // again now.
  Perform(CM_FONTCHANGED, 0, 0);
}

void TXPCheckControl::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case CM_FONTCHANGED:
      TWinXPCustomButtonControl::Dispatch(m);
      AdjustHeight();
      return;
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<WORD>(m.WParam), Caption()) && CanFocus()) {
        SetFocus();
        Toggle();
        m.Result = 1;
        return;
      }
      break;
    case CN_COMMAND:
      if (HIWORD(m.WParam) == 0) Toggle();
      return;
    default: break;
  }
  TWinXPCustomButtonControl::Dispatch(m);
}

// ---- TXPCheckBox ----

void TXPCheckBox::SetState(TCheckBoxState v) {
  if (v == FState) return;
  FState = v;
  // A state set from code also raises a click, with FDisableToggle keeping Click from advancing
  // the state again. During a mouse or space press this is skipped, as it is while loading.
  if (!FMouseDown && !FSpaceDown && !(ComponentState() & csLoading)) {
    FDisableToggle = true;
    Click();
    FDisableToggle = false;
  }
  Invalidate();
}

// With AllowGrayed the cycle is unchecked, grayed, checked, unchecked; without it, grayed is left
// out, though a box already grayed still goes to checked.
void TXPCheckBox::Toggle() {
  switch (FState) {
    case cbUnchecked: SetState(AllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

void TXPCheckBox::Click() {
  // Toggle calls SetState, which calls Click again; this guard ends that inner call, so one click
  // reaches the inherited Click once.
  if (FInClick) return;
  FInClick = true;
  if (!FDisableToggle) {
    // The toggle is the click's own change: it must not click again.
    FDisableToggle = true;
    Toggle();
    FDisableToggle = false;
  }
  TWinXPCustomButtonControl::Click();
  FInClick = false;
}

// The details lie in groups of four per mark, in the order unchecked, checked, grayed. A checked
// hot box is 1 + 4 = 5 past the first, a grayed disabled one 3 + 8 = 11.
int TXPCheckBox::GetStateDetail(bool enabled, bool pressed, bool hot) {
  const int s = !enabled ? 3 : pressed ? 2 : hot ? 1 : 0;
  const int mark = FState == cbChecked ? 4 : FState == cbGrayed ? 8 : 0;
  return tbCheckBoxUncheckedNormal + s + mark;
}

UINT TXPCheckBox::GetClassicFlags() {
  UINT flags = DFCS_BUTTONCHECK | DFCS_ADJUSTRECT;
  // Grayed combines the inactive and checked flags, so it appears as a dimmed mark even on an
  // enabled box.
  if (!Enabled() || FState == cbGrayed) flags |= DFCS_INACTIVE;
  if (FPressed) flags |= DFCS_PUSHED;
  if (FState != cbUnchecked) flags |= DFCS_CHECKED;
  return flags;
}

// ---- TXPRadioButton ----

TXPRadioButton::TXPRadioButton(TComponent* owner) : TXPCheckControl(owner) { TabStop = false; }

void TXPRadioButton::UncheckSiblings() {
  if (!FParent) return;
  for (int i = 0; i < FParent->ControlCount(); ++i) {
    auto* other = dynamic_cast<TXPRadioButton*>(FParent->Controls(i));
    // A group is the radio buttons with the same parent and group index. Unchecking a sibling ends
    // there, since SetChecked(false) neither touches siblings nor calls OnClick.
    if (other && other != this && other->FGroupIndex == FGroupIndex) other->SetChecked(false);
  }
}

void TXPRadioButton::SetChecked(bool v) {
  if (v == FChecked) return;
  FChecked = v;
  TabStop = v;
  Invalidate();
  // While loading, the other properties may not have been read yet, so siblings are left alone
  // until Loaded and no event is raised. Otherwise a check set from code calls OnClick just as one
  // by the user does.
  if (v && !(ComponentState() & csLoading)) {
    UncheckSiblings();
    Perform(CM_CHANGED, 0, reinterpret_cast<LPARAM>(this));
    if (OnClick) OnClick(this);
  }
}

void TXPRadioButton::SetGroupIndex(int v) {
  if (v == FGroupIndex) return;
  FGroupIndex = v;
  // Unchecked on moving, so the new group cannot end up with two checked buttons. During loading
  // the check is kept for Loaded to settle.
  if (!(ComponentState() & csLoading)) SetChecked(false);
}

void TXPRadioButton::Loaded() {
  TXPCheckControl::Loaded();
  // Group indexes are known by now, so the exclusivity postponed by SetChecked can be enforced.
  if (FChecked) UncheckSiblings();
}

void TXPRadioButton::PerformClick() {
  // Calls the handler without changing the check, and stays silent on a checked button, whose
  // handler SetChecked has already had its chance to call.
  if (!FChecked && OnClick) OnClick(this);
}

void TXPRadioButton::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_LBUTTONDOWN:
      TXPCheckControl::Dispatch(m);
      // Toggles on the press, not the release, after the inherited handling has recorded the
      // press.
      Toggle();
      return;
    case CM_ENTER:
      TXPCheckControl::Dispatch(m);
      // Entering by keyboard toggles at once. On entry by mouse WndProc holds FSpaceDown true,
      // leaving the toggle to the button-down message that follows.
      if (!FSpaceDown) Toggle();
      return;
    default: TXPCheckControl::Dispatch(m); return;
  }
}

int TXPRadioButton::GetStateDetail(bool enabled, bool pressed, bool hot) {
  const int s = !enabled ? 3 : pressed ? 2 : hot ? 1 : 0;
  // Two groups of four, unchecked then checked: a checked pressed button is 2 + 4 = 6 past the
  // first detail.
  return tbRadioButtonUncheckedNormal + s + (FChecked ? 4 : 0);
}

UINT TXPRadioButton::GetClassicFlags() {
  // The bits are independent, so a checked button that is disabled carries both the inactive and
  // the checked flag.
  UINT flags = DFCS_BUTTONRADIO | DFCS_ADJUSTRECT;
  if (!Enabled()) flags |= DFCS_INACTIVE;
  if (FPressed) flags |= DFCS_PUSHED;
  if (FChecked) flags |= DFCS_CHECKED;
  return flags;
}
