/*
 * Runs a collapsible panel whose header strip and border are drawn in the window's non-client
 * area. The gradient and bitmap option groups forward to the panel; the border and header groups
 * hold their own fields and call back after a change to repaint the frame, recalculate the client
 * area, measure the header or recreate the window. NonClientClient turns the window rectangle into
 * the client rectangle, while ButtonRect, DrawHeader and DrawBorder work in window coordinates. A
 * click goes from Dispatch to SetCollapsed and on to Switch, which fires the events, saves or
 * restores the expanded size and animates before and after the resize.
 */
#include "xp/controls/XPPanelGroups.h"

#include <algorithm>
#include <cmath>

#include "base/RT_Numbers.h"
#include "platform/gui/Forms.h"
#include "platform/gui/NonClientTracking.h"
#include "platform/gui/Winapi.h"
#include "platform/gui/WindowAnimation.h"
#include "xp/XPAlphaImageStream.h"
#include "xp/XPBitmapEffects.h"
#include "xp/XPCaption.h"
#include "xp/XPGraphics.h"
#include "xp/XPImageLists.h"
#include "xp/XPUtils.h"

using namespace gui;
using namespace xppanels;

namespace xppanels {

// ---- Option groups ----

void TXPGradientOptions::Assign(const TPersistent* source) {
  // The values live in the panel, not in this group, so copying goes through the setters, and
  // these write to this group's own panel. A source of another type is left to the base class.
  if (auto* s = dynamic_cast<const TXPGradientOptions*>(source)) {
    SetBeginColor(s->BeginColor());
    SetEndColor(s->EndColor());
    SetStyle(s->Style());
    return;
  }
  TPanelOptionsGroup::Assign(source);
}
TColor TXPGradientOptions::BeginColor() const { return FOwner->BeginColor(); }
void TXPGradientOptions::SetBeginColor(TColor value) { FOwner->SetBeginColor(value); }
TColor TXPGradientOptions::EndColor() const { return FOwner->EndColor(); }
void TXPGradientOptions::SetEndColor(TColor value) { FOwner->SetEndColor(value); }
TGradientPanelStyle TXPGradientOptions::Style() const { return FOwner->GradientStyle(); }
void TXPGradientOptions::SetStyle(TGradientPanelStyle value) { FOwner->SetGradientStyle(value); }

void TXPBitmapOptions::Assign(const TPersistent* source) {
  if (auto* s = dynamic_cast<const TXPBitmapOptions*>(source)) {
    // Bitmap() is a non-const accessor, hence the cast; the source bitmap is handed on as a
    // pointer to const.
    auto* other = const_cast<TXPBitmapOptions*>(s);
    SetAlignment(s->Alignment());
    SetBitmap(&other->Bitmap());
    SetStretching(s->Stretching());
    SetTransparent(s->Transparent());
    SetVerticalAlignment(s->VerticalAlignment());
    return;
  }
  TPanelOptionsGroup::Assign(source);
}
TAlignment TXPBitmapOptions::Alignment() const { return FOwner->Alignment(); }
void TXPBitmapOptions::SetAlignment(TAlignment value) { FOwner->SetAlignment(value); }
TBitmap& TXPBitmapOptions::Bitmap() { return FOwner->Bitmap(); }
void TXPBitmapOptions::SetBitmap(const TBitmap* value) { FOwner->SetBitmap(value); }
TXPGraphicStretching TXPBitmapOptions::Stretching() const { return FOwner->Stretching(); }
void TXPBitmapOptions::SetStretching(TXPGraphicStretching value) { FOwner->SetStretching(value); }
bool TXPBitmapOptions::Transparent() const { return FOwner->BitmapTransparent(); }
void TXPBitmapOptions::SetTransparent(bool value) { FOwner->SetBitmapTransparent(value); }
// Translates the panel's text layout into the vertical alignment type; SetVerticalAlignment is the
// reverse mapping. In both directions a value other than centre or bottom ends up as top.
TVerticalAlignment TXPBitmapOptions::VerticalAlignment() const {
  switch (FOwner->Layout()) {
    case TTextLayout::tlCenter: return taVerticalCenter;
    case TTextLayout::tlBottom: return taAlignBottom;
    default: return taAlignTop;
  }
}
void TXPBitmapOptions::SetVerticalAlignment(TVerticalAlignment value) {
  FOwner->SetLayout(value == taVerticalCenter ? TTextLayout::tlCenter
                    : value == taAlignBottom  ? TTextLayout::tlBottom
                                              : TTextLayout::tlTop);
}

void TXPBorder::Assign(const TPersistent* source) {
  if (auto* s = dynamic_cast<const TXPBorder*>(source)) {
    // The fields are copied directly and the panel is told once at the end. Going through the
    // setters would refresh the window for one changed field after another.
    FColor = s->FColor;
    FRoundness = s->FRoundness;
    FShape = s->FShape;
    FStyle = s->FStyle;
    FWidth = s->FWidth;
    FOwner->GeometryChanged();
    FOwner->ShapeChanged();
    return;
  }
  TPanelOptionsGroup::Assign(source);
}
void TXPBorder::SetColor(TColor value) {
  if (value == FColor) return;
  FColor = value;
  // The border is painted together with the header in the non-client area, so the header's repaint
  // also shows the new border colour.
  FOwner->HeaderChanged();
}
void TXPBorder::SetRoundness(unsigned value) {
  if (value == FRoundness) return;
  FRoundness = value;
  // A rectangular panel has no window region, so its roundness has no visible effect. The value is
  // still stored and is used once SetShape picks another shape.
  if (FShape != bshRectangle) FOwner->ShapeChanged();
}
void TXPBorder::SetShape(TXPBorderShape value) {
  if (value == FShape) return;
  FShape = value;
  FOwner->ShapeChanged();
}
void TXPBorder::SetStyle(TXPBorderStyle value) {
  if (value == FStyle) return;
  FStyle = value;
  // The style decides which sides the border takes from the client area, so the client rectangle
  // has to be recalculated, not just repainted.
  FOwner->GeometryChanged();
}
void TXPBorder::SetWidth(unsigned value) {
  if (value == FWidth) return;
  FWidth = value;
  FOwner->GeometryChanged();
}
// True when the border runs around all four sides. The normal style leaves the header's side open,
// but with no header on show it closes there too.
bool TXPBorder::IsFull() const {
  return FStyle == xbsFull || (FStyle == xbsNormal && !FOwner->Header().IsShown());
}

TXPHeader::TXPHeader(TXPCustomHeaderPanel* owner)
    : TPanelOptionsGroup(owner), FFont(std::make_unique<TFont>()), FGlyph(std::make_unique<TPicture>()) {
  // Copied before the handler is attached. The handler runs HeaderMeasure, which reads the panel's
  // FHeader, and that is still null while this constructor runs.
  FFont->Assign(&owner->Font());
  FFont->OnChange = [this](::TObject*) {
    FOwner->ButtonChanged();
    FOwner->HeaderMeasure();
  };
  FGlyph->OnChange = [this](::TObject*) { GlyphChanged(); };
}
TXPHeader::~TXPHeader() {
  // Both handlers capture this object, so they are detached before the font and the picture are
  // destroyed and can't call into a header that is going away.
  FFont->OnChange = nullptr;
  FGlyph->OnChange = nullptr;
}

void TXPHeader::Assign(const TPersistent* source) {
  if (auto* s = dynamic_cast<const TXPHeader*>(source)) {
    FAlignment = s->FAlignment;
    FBeginColor = s->FBeginColor;
    FButtonAlignment = s->FButtonAlignment;
    FButtonStyle = s->FButtonStyle;
    FEndColor = s->FEndColor;
    FGlyphAlignment = s->FGlyphAlignment;
    FGlyphVerticalAlignment = s->FGlyphVerticalAlignment;
    // The options must be in place before the glyph is assigned below, because GlyphChanged reads
    // xhoGlyphTransparent from them.
    FOptions = s->FOptions;
    FSize = s->FSize;
    FStyle = s->FStyle;
    FVerticalAlignment = s->FVerticalAlignment;
    FVisible = s->FVisible;
    FFont->Assign(s->FFont.get());
    FGlyph->Assign(s->FGlyph.get());
    // The font, colours and button style may all have changed, so the button picture is rebuilt
    // first. The new size and visibility then need a new client rectangle.
    FOwner->ButtonChanged();
    FOwner->GeometryChanged();
    return;
  }
  TPanelOptionsGroup::Assign(source);
}

void TXPHeader::SetAlignment(TAlignment value) {
  if (value == FAlignment) return;
  FAlignment = value;
  FOwner->HeaderChanged();
}
void TXPHeader::SetBeginColor(TColor value) {
  if (value == FBeginColor) return;
  FBeginColor = value;
  FOwner->ButtonChanged();
}
void TXPHeader::SetButtonAlignment(TLeftRight value) {
  if (value == FButtonAlignment) return;
  FButtonAlignment = value;
  FOwner->HeaderChanged();
}
void TXPHeader::SetButtonStyle(TXPHeaderButtonStyle value) {
  if (value == FButtonStyle) return;
  FButtonStyle = value;
  FOwner->ButtonChanged();
}
void TXPHeader::SetEndColor(TColor value) {
  if (value == FEndColor) return;
  FEndColor = value;
  // Arrow buttons are filled with the end colour and the automatic caption colour takes its hue
  // from it, so a repaint alone would leave an outdated button picture.
  FOwner->ButtonChanged();
}
// True as soon as one of the compared attributes differs from the panel's own font.
bool TXPHeader::IsFontStored() {
  TFont& p = FOwner->Font();
  return FFont->Charset() != p.Charset() || FFont->Color() != p.Color() || FFont->Height() != p.Height() ||
         FFont->Name() != p.Name() || FFont->Orientation() != p.Orientation() || FFont->Pitch() != p.Pitch() ||
         FFont->Size() != p.Size() || FFont->Style() != p.Style();
}
void TXPHeader::SetGlyph(const TPicture* value) {
  FGlyph->Assign(value);  // the picture's change runs GlyphChanged
}
void TXPHeader::GlyphChanged() {
  // A newly assigned graphic brings its own transparency flag, so the header's option is applied
  // to it again. The glyph may also change the automatic header size, hence the measuring.
  if (TGraphic* g = FGlyph->Graphic()) g->SetTransparent((FOptions & xhoGlyphTransparent) != 0);
  FOwner->HeaderMeasure();
}
void TXPHeader::SetGlyphAlignment(TLeftRight value) {
  if (value == FGlyphAlignment) return;
  FGlyphAlignment = value;
  FOwner->HeaderChanged();
}
void TXPHeader::SetGlyphVerticalAlignment(TVerticalAlignment value) {
  if (value == FGlyphVerticalAlignment) return;
  FGlyphVerticalAlignment = value;
  FOwner->HeaderChanged();
}
void TXPHeader::SetOptions(TXPHeaderOptions value) {
  if (value == FOptions) return;
  // Exclusive-or leaves just the bits that differ: going from binary 0110 to 0011 gives 0101. The
  // tests below then react to switching an option on and off alike.
  const TXPHeaderOptions changed = value ^ FOptions;
  FOptions = value;
  if (changed & (xhoAutoCaptionColor | xhoAutoCaptionFont)) FOwner->ButtonChanged();
  // One of three refreshes is chosen, the strongest first: a new window, then measuring, then a
  // plain repaint.
  if (changed & xhoVisibleExpanded) FOwner->HeaderRecreate();
  else if (changed & (xhoAutoCaptionFont | xhoAutoSize | xhoDrawCaption | xhoMultilineCaption)) FOwner->HeaderMeasure();
  else FOwner->HeaderChanged();
  // Handled apart from the chain above because the flag must also reach the graphic. The repaint
  // has to follow that, or the glyph would be drawn with the old setting.
  if (changed & xhoGlyphTransparent) {
    if (TGraphic* g = FGlyph->Graphic()) g->SetTransparent((value & xhoGlyphTransparent) != 0);
    FOwner->HeaderChanged();
  }
}
void TXPHeader::SetSize(unsigned value) {
  if (value == FSize) return;
  FSize = value;
  // The header's thickness is taken off the client area, so the child area moves or shrinks with
  // it.
  FOwner->GeometryChanged();
}
void TXPHeader::SetStyle(TXPHeaderGradientStyle value) {
  if (value == FStyle) return;
  FStyle = value;
  FOwner->HeaderChanged();
}
void TXPHeader::SetVerticalAlignment(TVerticalAlignment value) {
  if (value == FVerticalAlignment) return;
  FVerticalAlignment = value;
  FOwner->HeaderChanged();
}
void TXPHeader::SetVisible(bool value) {
  if (value == FVisible) return;
  FVisible = value;
  FOwner->GeometryChanged();
}
// A visible header is shown whenever the panel is collapsed, but on an expanded panel it also
// needs xhoVisibleExpanded. Collapsing can therefore make a header appear, and Switch refreshes
// the frame for that reason.
bool TXPHeader::IsShown() const { return FVisible && (FOwner->Collapsed() || (FOptions & xhoVisibleExpanded)); }
// AutoSizeHeader and DrawHeader test this before they use the graphic, so it also has to rule out
// a missing or zero-sized one.
bool TXPHeader::IsGlyphValid() const {
  const TGraphic* g = FGlyph->Graphic();
  return (FOptions & xhoDrawGlyph) && g && !g->Empty() && g->Width() > 0 && g->Height() > 0;
}
bool TXPHeader::IsCaptionValid() const { return (FOptions & xhoDrawCaption) && !FOwner->Text().empty(); }

void TXPCollapseAnimation::Assign(const TPersistent* source) {
  if (auto* s = dynamic_cast<const TXPCollapseAnimation*>(source)) {
    FKind = s->FKind;
    FSteps = s->FSteps;
    FTime = s->FTime;
    return;
  }
  TPanelOptionsGroup::Assign(source);
}
// The delay between two animation steps, rounded to a whole number: a time of 300 in 7 steps is
// 42.86 and gives 43. Zero steps give 0 instead of a division by zero.
int TXPCollapseAnimation::Interval() const {
  if (FSteps == 0) return 0;
  return static_cast<int>(RoundHalfEven(static_cast<double>(FTime) / FSteps));
}

}  // namespace xppanels

// ---- The panel ----

namespace {

// Resolves the colour to plain RGB first and then, for a disabled panel, to its grey, so the
// drawing code can use the result directly for gradients.
COLORREF Resolved(TColor c, bool disabled) {
  const COLORREF rgb = ColorToRGBValue(c);
  return disabled ? static_cast<COLORREF>(ColorToGray(static_cast<TColor>(rgb))) : rgb;
}

TTextLayout LayoutOf(TVerticalAlignment v) {
  return v == taAlignTop ? TTextLayout::tlTop : v == taAlignBottom ? TTextLayout::tlBottom : TTextLayout::tlCenter;
}

// A triangle pointing `dir` (0 down, 1 up, 2 right, 3 left), centred in the cell.
void DrawTriangle(TCanvas& canvas, const TRect& cell, int dir, TColor colour) {
  // The triangle has k rows, half the cell's smaller side rounded up and at least 3. A cell of 8
  // by 13 gives k = 4, and half runs 3, 2, 1, 0, so the rows are 7, 5, 3 and 1 pixels wide.
  const int k = std::max(3, (std::min(cell.Width(), cell.Height()) + 1) / 2);
  const int cx = cell.Left + cell.Width() / 2, cy = cell.Top + cell.Height() / 2;
  canvas.Brush().SetColor(colour);
  for (int j = 0; j < k; ++j) {
    const int half = k - 1 - j;  // rows from the base to the tip
    switch (dir) {
      case 0: canvas.FillRect(TRect(cx - half, cy - k / 2 + j, cx + half + 1, cy - k / 2 + j + 1)); break;
      case 1: canvas.FillRect(TRect(cx - half, cy + k / 2 - j, cx + half + 1, cy + k / 2 - j + 1)); break;
      case 2: canvas.FillRect(TRect(cx - k / 2 + j, cy - half, cx - k / 2 + j + 1, cy + half + 1)); break;
      default: canvas.FillRect(TRect(cx + k / 2 - j, cy - half, cx + k / 2 - j + 1, cy + half + 1)); break;
    }
  }
}

}  // namespace

TXPCustomHeaderPanel::TXPCustomHeaderPanel(TComponent* owner)
    : TXPCustomExtPanel(owner), FNCBtnGlyph(std::make_unique<TBitmap>()) {
  // The groups are created before any call that needs them: SetBounds below tests FHeader, and
  // BuildButtonGlyph returns without a picture while it is null.
  FGradientOptions = std::make_unique<TXPGradientOptions>(this);
  FBitmapOptions = std::make_unique<TXPBitmapOptions>(this);
  FBorder = std::make_unique<TXPBorder>(this);
  FHeader = std::make_unique<TXPHeader>(this);
  FAnimation = std::make_unique<TXPCollapseAnimation>(this);
  SetBounds(Left(), Top(), 200, 100);
  SetKind(epkSimple);
  SetShowBorder(false);
  SetUseDefaultColor(false);
  TabStop = false;
  ControlStyle |= csOpaque | csReplicatable;
  // SetBounds stores the size the panel had before the call, so the saved size is set once more
  // from the new bounds.
  FSavedWidth = Width();
  FSavedHeight = Height();
  BuildButtonGlyph();
}

TXPCustomHeaderPanel::~TXPCustomHeaderPanel() = default;

void TXPCustomHeaderPanel::CreateParams(TCreateParams& params) {
  TXPCustomExtPanel::CreateParams(params);
  // The panel's painting stays out of its children and of overlapping siblings.
  params.Style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
}

bool TXPCustomHeaderPanel::CanCollapse() { return (FOptions & hpoCanCollapse) != 0; }
void TXPCustomHeaderPanel::DoBeforeSwitch() {
  // Runs before FCollapsed changes, so true here means the panel is about to expand. DoAfterSwitch
  // runs after the change and reads the same field the other way round.
  if (FCollapsed) {
    if (OnExpanding) OnExpanding(this);
  } else if (OnCollapsing) {
    OnCollapsing(this);
  }
}
void TXPCustomHeaderPanel::DoAfterSwitch() {
  if (FCollapsed) {
    if (OnCollapsed) OnCollapsed(this);
  } else if (OnExpanded) {
    OnExpanded(this);
  }
}
bool TXPCustomHeaderPanel::GetSmoothDraw() { return SmoothDraw(); }

// The strip the header takes from the window right now, 0 when it is not on show. Code that needs
// the thickness regardless of that reads FHeader->Size().
int TXPCustomHeaderPanel::HeaderThickness() const {
  return FHeader->IsShown() ? static_cast<int>(FHeader->Size()) : 0;
}

void TXPCustomHeaderPanel::SetOptions(TXPHeaderPanelOptions value) {
  if (value == FOptions) return;
  const TXPHeaderPanelOptions changed = value ^ FOptions;
  // Stored before the tests below, because CanCollapse() reads the new options.
  FOptions = value;
  if (changed & hpoCanCollapse) {
    // Only a collapsed panel has anything to expand: running the sequence on an expanded one would
    // report a collapse and size the panel back to an outdated height.
    if (!CanCollapse() && FCollapsed && !FSwitchingHeight) Switch(false);
    // The button may have just disappeared or appeared, so an old hot state must not carry over.
    FNonClientButtonHot = false;
    RedrawFrame();
  }
  // The header moves between the top and the left edge. The button picture depends on the layout,
  // and the client area has to be cut differently.
  if (changed & hpoHorizontalLayout) {
    BuildButtonGlyph();
    UpdateFrame();
  }
}

void TXPCustomHeaderPanel::SetCollapsed(bool value) {
  // Calls that arrive while a switch is resizing or animating the panel are ignored, so Switch is
  // not entered again from there.
  if (value == FCollapsed || FSwitchingHeight) return;
  // The option limits collapsing but not expanding, so a collapsed panel can still be opened
  // without it.
  if (value && !CanCollapse()) return;
  Switch(value);
}

// The content area at its expanded size, in screen coordinates once a window exists, whatever size
// the panel has now. A window at (100, 50) with a saved size of 200 by 100, a full border of 1 and
// a header of 20 gives (101, 71) to (299, 149).
TRect TXPCustomHeaderPanel::AnimationRect() {
  TRect r;
  if (HandleAllocated()) GetWindowRect(FHandle, r);
  else r = BoundsRect();
  r.Right = r.Left + FSavedWidth;
  r.Bottom = r.Top + FSavedHeight;
  if (FBorder->IsValid() && FBorder->IsFull()) {
    const int b = static_cast<int>(FBorder->Width());
    r = TRect(r.Left + b, r.Top + b, r.Right - b, r.Bottom - b);
  }
  const int h = static_cast<int>(FHeader->Size());
  // Tests Visible() and not IsShown(), so the strip is left out also for a header that shows just
  // in the collapsed state.
  if (FHeader->Visible()) {
    if (HorizontalLayout()) r.Left += h;
    else r.Top += h;
  }
  return r;
}

// The part of the animation that needs the panel at its old size; Switch resizes it afterwards and
// then calls AnimateAfter. The focus rectangles are finished here in both directions.
void TXPCustomHeaderPanel::AnimateBefore(bool collapse, const TRect& rect, std::unique_ptr<TBitmap>& capture) {
  const bool horz = HorizontalLayout();
  switch (FAnimation->Kind()) {
    case xakFocusRects:
      AnimateFocusRects(rect, collapse ? (horz ? dirLeft : dirUp) : (horz ? dirRight : dirDown),
                        static_cast<int>(FAnimation->Steps()), FAnimation->Interval() / 2);
      break;
    case xakFading:
      if (collapse) {
        capture = std::make_unique<TBitmap>();
        capture->SetPixelFormat(TPixelFormat::pf32bit);
        // The picture is taken now because the client area is about to shrink to nothing.
        // AnimateAfter fades it out and frees it.
        CaptureControlImage(this, capture.get());
      } else {
        // Keeps the resized panel from showing before it has been faded in. AnimateAfter must
        // switch drawing on again, or the window would stay frozen.
        SendMessage(FHandle, WM_SETREDRAW, 0, 0);
      }
      break;
    case xakSliding:
      if (collapse)
        AnimateWindow(FHandle, FAnimation->Time(), AW_SLIDE | AW_HIDE | (horz ? AW_HOR_NEGATIVE : AW_VER_NEGATIVE));
      else
        ShowWindow(FHandle, SW_HIDE);
      break;
    default:
      break;
  }
}

void TXPCustomHeaderPanel::AnimateAfter(bool collapse, const TRect& rect, std::unique_ptr<TBitmap>& capture) {
  const bool horz = HorizontalLayout();
  // The content area folded flat against the header, the end or start of the fade. The vertical
  // layout turns (101, 71, 299, 149) into (101, 71, 299, 71).
  const TRect flat = horz ? TRect(rect.Left, rect.Top, rect.Left, rect.Bottom) : TRect(rect.Left, rect.Top, rect.Right, rect.Top);
  const UINT redraw = RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN;
  switch (FAnimation->Kind()) {
    case xakFading:
      if (collapse) {
        // Lets the parent paint what the smaller panel has uncovered before the fade is drawn over
        // it.
        if (Parent()) Parent()->Update();
        AnimateFadeBitmap(capture.get(), true, rect, FAnimation->Interval(), static_cast<int>(FAnimation->Steps()), flat);
        capture.reset();
      } else {
        SendMessage(FHandle, WM_SETREDRAW, 1, 0);
        AnimateFadeControl(this, false, flat, FAnimation->Interval(), static_cast<int>(FAnimation->Steps()), rect);
        // Changes made while drawing was off were not painted, so the frame, the background and
        // the children are all invalidated.
        RedrawWindow(FHandle, nullptr, nullptr, redraw);
      }
      break;
    case xakSliding:
      if (collapse) {
        // AW_HIDE left the whole window hidden, but the header of a collapsed panel must remain on
        // screen. SW_SHOWNA brings it back without activating it.
        ShowWindow(FHandle, SW_SHOWNA);
      } else {
        AnimateWindow(FHandle, FAnimation->Time(), AW_SLIDE | (horz ? AW_HOR_POSITIVE : AW_VER_POSITIVE));
        RedrawWindow(FHandle, nullptr, nullptr, redraw);
      }
      break;
    default:
      break;
  }
}

// Performs the change in a fixed order: event, new state, frame, saved size, first half of the
// animation, resize, second half, event. Callers make sure that no switch is already running.
void TXPCustomHeaderPanel::Switch(bool collapse) {
  DoBeforeSwitch();
  // While this is set, SetCollapsed refuses calls and SetBounds leaves the saved size alone.
  FSwitchingHeight = true;
  try {
    FCollapsed = collapse;
    // The border and the header depend on FCollapsed, so the client area is recalculated for the
    // new state before any size is set.
    UpdateFrame();
    // Only a change started by the mouse is animated; one made by code or by the options takes
    // effect at once.
    const bool animate = FUserCollapsing && FAnimation->Kind() != xakNone && HandleAllocated();
    std::unique_ptr<TBitmap> capture;
    if (collapse) {
      // A focused child would vanish with the client area, so the focus moves on first. FCollapsed
      // is already set, so GetTabOrderList no longer offers the panel's children.
      TWinControl* focused = FindControl(GetFocus());
      if (focused && (focused == this || ContainsControl(focused)))
        if (TCustomForm* form = GetParentForm(this)) form->SelectNext(this, true, true);
      // Taken before the shrinking below; expanding later returns to exactly this size.
      FSavedWidth = Width();
      FSavedHeight = Height();
    }
    const TRect rect = AnimationRect();
    if (animate) AnimateBefore(collapse, rect, capture);
    // A client size of zero leaves the window with just its non-client part: the header, if shown,
    // and a full border.
    if (collapse) {
      if (HorizontalLayout()) SetClientWidth(0);
      else SetClientHeight(0);
    } else {
      if (HorizontalLayout()) SetWidth(FSavedWidth);
      else SetHeight(FSavedHeight);
    }
    if (animate) AnimateAfter(collapse, rect, capture);
  } catch (...) {
    // Left set, the flag would block further switches. FCollapsed keeps its new value, so the
    // closing event still reports the state the panel is now in.
    FSwitchingHeight = false;
    DoAfterSwitch();
    throw;
  }
  FSwitchingHeight = false;
  DoAfterSwitch();
}

void TXPCustomHeaderPanel::SetBounds(int left, int top, int width, int height) {
  // During loading the requested size is remembered directly. Loaded() later replaces it with the
  // size the panel really has.
  if (ComponentState() & csLoading) {
    FSavedWidth = width;
    // A collapsed or switching panel keeps its saved size; otherwise the size of the bare header
    // would replace the expanded one. The size kept here is the one before this call, and Switch
    // stores the current one itself when it collapses.
    FSavedHeight = height;
  } else if (!FCollapsed && !FSwitchingHeight && FHeader) {
    FSavedWidth = Width();
    FSavedHeight = Height();
  }
  TXPCustomExtPanel::SetBounds(left, top, width, height);
}

// Cuts the border and the header off a window rectangle, in whatever coordinates it comes. A
// window of 200 by 100 with a normal border of 1 and a header of 20 on top gives (1, 20) to (199,
// 99), a client area of 198 by 79.
TRect TXPCustomHeaderPanel::NonClientClient(const TRect& w) {
  TRect r = w;
  if (FBorder->IsValid()) {
    const int b = static_cast<int>(FBorder->Width());
    if (FBorder->IsFull()) {
      r = TRect(r.Left + b, r.Top + b, r.Right - b, r.Bottom - b);
    } else if (!FCollapsed) {
      r.Right -= b;
      r.Bottom -= b;
      if (HorizontalLayout()) r.Top += b;
      else r.Left += b;
    }
  }
  const int h = HeaderThickness();
  if (HorizontalLayout()) r.Left += h;
  else r.Top += h;
  // A window smaller than its header and border gets an empty client area instead of a negative
  // one.
  r.Right = std::max(r.Left, r.Right);
  r.Bottom = std::max(r.Top, r.Bottom);
  return r;
}

TRect TXPCustomHeaderPanel::ClientRect() {
  // With a window the system keeps the client rectangle. Without one it is worked out here by the
  // rule WM_NCCALCSIZE uses, so children can be laid out before the window exists.
  if (HandleAllocated() || !FHeader) return TXPCustomExtPanel::ClientRect();
  const TRect r = NonClientClient(TRect(0, 0, Width(), Height()));
  return TRect(0, 0, r.Width(), r.Height());
}

bool TXPCustomHeaderPanel::UsesPanelRegion() { return FBorder && FBorder->Shape() != bshRectangle; }

HRGN TXPCustomHeaderPanel::CreatePanelRegion() {
  const int w = Width(), h = Height(), d = static_cast<int>(FBorder->Roundness());
  // The right and bottom edges of a region are exclusive, hence the extra pixel. The roundness is
  // the full width and height of the corner ellipse, not its radius.
  HRGN rgn = CreateRoundRectRgn(0, 0, w + 1, h + 1, d, d);
  if (FBorder->Shape() == bshWinXP) {
    // Adding the half away from the header squares its corners, so just those on the header's side
    // stay round. The helper region is deleted here, while the result passes to the caller.
    HRGN half = HorizontalLayout() ? CreateRectRgn(w / 2, 0, w + 1, h + 1) : CreateRectRgn(0, h / 2, w + 1, h + 1);
    CombineRgn(rgn, rgn, half, RGN_OR);
    DeleteObject(half);
  }
  return rgn;
}

void TXPCustomHeaderPanel::RedrawFrame() {
  // RDW_FRAME needs RDW_INVALIDATE to have an effect; the header and the border are then painted
  // through WM_NCPAINT.
  if (HandleAllocated()) RedrawWindow(FHandle, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}
void TXPCustomHeaderPanel::UpdateFrame() {
  // Changes neither position nor size. SWP_FRAMECHANGED makes the system send WM_NCCALCSIZE, the
  // message in which the client area is set.
  if (HandleAllocated())
    SetWindowPos(FHandle, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}
void TXPCustomHeaderPanel::GeometryChanged() {
  UpdateFrame();
  RedrawFrame();
}
void TXPCustomHeaderPanel::ShapeChanged() {
  // The new region changes which pixels belong to the window, so both the client area and the
  // frame are repainted.
  UpdatePanelRegion();
  Invalidate();
  RedrawFrame();
}
void TXPCustomHeaderPanel::HeaderChanged() { RedrawFrame(); }
void TXPCustomHeaderPanel::ButtonChanged() {
  BuildButtonGlyph();
  RedrawFrame();
}
void TXPCustomHeaderPanel::HeaderMeasure() {
  // AutoSizeHeader repaints the frame itself, whether or not it gets as far as measuring.
  if (FHeader->Options() & xhoAutoSize) AutoSizeHeader();
  else RedrawFrame();
}
void TXPCustomHeaderPanel::HeaderRecreate() {
  if (HandleAllocated()) RecreateWnd();
}
void TXPCustomHeaderPanel::SmoothDrawChanged() {
  Invalidate();
  RedrawFrame();
}

TFont& TXPCustomHeaderPanel::CaptionFont() {
  return (FHeader->Options() & xhoAutoCaptionFont) ? Font() : FHeader->Font();
}

TColor TXPCustomHeaderPanel::AutoCaptionColor() {
  uint8_t h, s, l;
  ColorToHSL(static_cast<TColor>(ColorToRGBValue(FHeader->EndColor())), h, s, l);
  // Keeps the hue of the header's end colour with fixed saturation and lightness. Zero saturation
  // turns the caption grey on a disabled panel.
  return HSLToColor(h, Enabled() ? 123 : 0, 106);
}

namespace {

TXPDrawCaptionFlags HeaderTextFlags(bool smooth, bool multiline) {
  TXPDrawCaptionFlags flags{dcfNoPrefix};
  if (smooth) flags.Include(dcfSmoothText);
  if (multiline) flags.Include(dcfMultiline);
  return flags;
}

}  // namespace

void TXPCustomHeaderPanel::AutoSizeHeader() {
  // While loading, the text, font and glyph may still be incomplete, so measuring waits for
  // Loaded().
  if (!(FHeader->Options() & xhoAutoSize) || (ComponentState() & (csLoading | csReading))) {
    RedrawFrame();
    return;
  }
  // The header is at least 18 thick. A glyph needs 1 pixel on either side and the caption 2, the
  // margins DrawHeader uses: a glyph of 24 and a text of 13 give the largest of 18, 26 and 17, so
  // 26.
  int size = 18;
  if (FHeader->IsGlyphValid()) size = std::max(size, FHeader->Glyph().Height() + 2);
  if (FHeader->IsCaptionValid()) {
    TCanvas canvas;
    // The screen's device context is used because the panel may not have a window yet.
    HDC dc = GetDC(nullptr);
    canvas.SetHandle(dc);
    const TSize text = MeasureControlText(canvas, TRect(0, 0, Width(), 0), Text(), CaptionFont(),
                                          HeaderTextFlags(GetSmoothDraw(), FHeader->Options() & xhoMultilineCaption),
                                          TEllipsisPosition::epNone, 100);
    // The canvas lets go of the handle before it is released.
    canvas.SetHandle(nullptr);
    ReleaseDC(nullptr, dc);
    size = std::max(size, static_cast<int>(text.cy) + 4);
  }
  // Writes the field directly, so the frame is refreshed here even if the size comes out the same.
  FHeader->FSize = static_cast<unsigned>(size);
  GeometryChanged();
}

void TXPCustomHeaderPanel::DrawArrowGlyph(TFont& captionFont) {
  // Arrow buttons are drawn as filled triangles in cells measured on the first character of the
  // caption font (plain style): down while collapsed and up while expanded, right and left in the
  // horizontal layout.
  TFont font;
  font.Assign(&captionFont);
  font.SetStyle({});
  TCanvas measure;
  HDC screen = GetDC(nullptr);
  measure.SetHandle(screen);
  // The character is just measured to get a cell that fits the caption font; DrawTriangle makes
  // the picture.
  const TSize cell = MeasureControlText(measure, TRect(0, 0, 100, 100), HorizontalLayout() ? "4" : "6", font,
                                        HeaderTextFlags(GetSmoothDraw(), false), TEllipsisPosition::epNone, 100);
  measure.SetHandle(nullptr);
  ReleaseDC(nullptr, screen);
  // At least 4 by 4, so the bitmap is not empty even if the text measures as nothing. ButtonRect
  // would hide the button for an empty one.
  const int cw = std::max<int>(cell.cx, 4), ch = std::max<int>(cell.cy, 4);
  FNCBtnGlyph->SetPixelFormat(TPixelFormat::pf24bit);
  // Four pictures side by side, the first two for the collapsed and the last two for the expanded
  // panel. ButtonRect and DrawHeader rely on this when they divide the width by four.
  FNCBtnGlyph->SetSize(4 * cw, ch);
  TCanvas& c = FNCBtnGlyph->Canvas();
  c.Brush().SetStyle(TBrushStyle::bsSolid);
  // The background also serves as the transparent colour: DrawHeader reads its key from the bottom
  // left pixel, which the triangles leave uncovered.
  c.Brush().SetColor(static_cast<TColor>(ColorToRGBValue(FHeader->EndColor())));
  c.FillRect(TRect(0, 0, 4 * cw, ch));
  const TColor colour = (FHeader->Options() & xhoAutoCaptionColor) ? AutoCaptionColor()
                                                                    : static_cast<TColor>(ColorToRGBValue(font.Color()));
  for (int i = 0; i < 4; ++i) {
    const bool expanded = i >= 2;
    const int dir = HorizontalLayout() ? (expanded ? 3 : 2) : (expanded ? 1 : 0);
    DrawTriangle(c, TRect(i * cw, 0, (i + 1) * cw, ch), dir, colour);
  }
  FNCBtnGlyph->Changed();
}

void TXPCustomHeaderPanel::BuildButtonGlyph() {
  // The panel can ask for the picture before its header group exists; the constructor calls again
  // at its end.
  if (!FHeader) return;
  switch (FHeader->ButtonStyle()) {
    case hbsChevron:
      FNCBtnGlyph->LoadFromResourceName(ControlLibraryResourceModule(),
                                        HorizontalLayout() ? "XPCOLLAPSEEXPANDHORZ" : "XPCOLLAPSEEXPAND");
      break;
    case hbsPlus:
      FNCBtnGlyph->LoadFromResourceName(ControlLibraryResourceModule(), "XPBUTTONPLUSMINUS");
      break;
    default:
      DrawArrowGlyph(CaptionFont());
      break;
  }
}

// The button in window coordinates, empty when the panel can't collapse or there is no picture.
// With a width of 200, a header of 20 and pictures of 13 by 13, right alignment gives x = 200 - 13
// - 1 = 186 and y = 7 / 2 = 3, so (186, 3) to (199, 16).
TRect TXPCustomHeaderPanel::ButtonRect() {
  if (!CanCollapse() || FNCBtnGlyph->Empty()) return {};
  const int bw = FNCBtnGlyph->Width() / 4, bh = FNCBtnGlyph->Height();
  const int h = static_cast<int>(FHeader->Size());
  const bool left = FHeader->ButtonAlignment() == taLeftJustify;
  // The horizontal layout reads from bottom to top, so left alignment means the bottom end of the
  // header and right alignment the top end.
  const bool horz = HorizontalLayout();
  int x, y;
  if (left && !horz) x = 1, y = (h - bh) / 2;
  else if (left) x = (h - bw) / 2, y = Height() - bh - 1;
  else if (!horz) x = Width() - bw - 1, y = (h - bh) / 2;
  else x = (h - bw) / 2, y = 1;
  if (FBorder->IsValid() && FBorder->IsFull()) {
    const int b = static_cast<int>(FBorder->Width());
    // Moves the button inwards by the width of a full border, away from the edge it is aligned to.
    // In the example a border of 1 moves it to (185, 4).
    x += (left || horz) ? b : -b;
    y += (horz && left) ? -b : b;
  }
  return TRect(x, y, x + bw, y + bh);
}

void TXPCustomHeaderPanel::DrawHeader(TCanvas& canvas) {
  const bool disabled = !Enabled();
  const bool horz = HorizontalLayout();
  const COLORREF begin = Resolved(FHeader->BeginColor(), disabled), end = Resolved(FHeader->EndColor(), disabled);
  uint8_t H, S, L;
  ColorToHSL(static_cast<TColor>(end), H, S, L);
  // A lighter shade of the end colour, two thirds of the way to white: a lightness of 100 gives
  // 255 - 155 / 3 = 204.
  const TColor tint = HSLToColor(H, disabled ? 0 : S, static_cast<uint8_t>(255 - (255 - L) / 3));
  HDC dc = canvas.Handle();

  TRect r(0, 0, Width(), Height());
  if (FBorder->IsValid() && FBorder->IsFull()) {
    const int b = static_cast<int>(FBorder->Width());
    r = TRect(r.Left + b, r.Top + b, r.Right - b, r.Bottom - b);
  }
  const int size = static_cast<int>(FHeader->Size());
  // Limits the area inside the border to the header strip, and to what there is of it in a panel
  // smaller than its header.
  if (horz) r.Right = std::min(r.Right, r.Left + size);
  else r.Bottom = std::min(r.Bottom, r.Top + size);

  canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  switch (FHeader->Style()) {
    case hgsNone:
      canvas.Brush().SetColor(static_cast<TColor>(begin));
      canvas.FillRect(r);
      break;
    case hgsLeftToRight:
      // The header's left end is at the bottom here, so the colours are swapped and the gradient
      // runs vertically.
      if (horz) DrawGradientRect(dc, r, end, begin, false);
      else DrawGradientRect(dc, r, begin, end, true);
      break;
    case hgsTopToBottom:
      DrawGradientRect(dc, r, begin, end, horz);
      break;
    case hgsStriped: {
      const TColor mid = BlendColors(begin, end, 0.85);
      const int across = horz ? r.Width() : r.Height();
      for (int i = 0; i < across; ++i) {
        // A line along the header: rows in the vertical layout, columns (bottom up) in the horizontal one.
        const TRect line = horz ? TRect(r.Left + i, r.Top, r.Left + i + 1, r.Bottom) : TRect(r.Left, r.Top + i, r.Right, r.Top + i + 1);
        const int length = horz ? line.Height() : line.Width();
        if (i % 3 == 2) {
          if (horz) DrawGradientRect(dc, line, tint, begin, false);
          else DrawGradientRect(dc, line, begin, tint, true);
          continue;
        }
        // The first part takes a third of the length and the second the rest, including the
        // remainder: 200 splits into 66 and 134 with no gap.
        const int third = length / 3;
        if (horz) {
          DrawGradientRect(dc, TRect(line.Left, line.Bottom - third, line.Right, line.Bottom), mid, begin, false);
          DrawGradientRect(dc, TRect(line.Left, line.Top, line.Right, line.Bottom - third), end, mid, false);
        } else {
          DrawGradientRect(dc, TRect(line.Left, line.Top, line.Left + third, line.Bottom), begin, mid, true);
          DrawGradientRect(dc, TRect(line.Left + third, line.Top, line.Right, line.Bottom), mid, end, true);
        }
      }
      break;
    }
  }

  // Two lines along the edge facing the content: the light tint outermost and a darker, nearly
  // grey one beside it. L is widened to int, so L * 9 does not overflow before the division.
  if (FHeader->Options() & xhoDrawUnderline) {
    const TColor second = HSLToColor(H, disabled ? 0 : 8, static_cast<uint8_t>(L * 9 / 10));
    canvas.Brush().SetColor(tint);
    canvas.FillRect(horz ? TRect(r.Right - 1, r.Top, r.Right, r.Bottom) : TRect(r.Left, r.Bottom - 1, r.Right, r.Bottom));
    canvas.Brush().SetColor(second);
    canvas.FillRect(horz ? TRect(r.Right - 2, r.Top, r.Right - 1, r.Bottom) : TRect(r.Left, r.Bottom - 2, r.Right, r.Bottom - 1));
  }

  // The space still free in the header. The button, the glyph and the caption take from it in this
  // order, so they don't overlap while there is room.
  TRect area = r;
  if (CanCollapse() && !FNCBtnGlyph->Empty()) {
    const TRect b = ButtonRect();
    const int iw = FNCBtnGlyph->Width() / 4, ih = FNCBtnGlyph->Height();
    const TRect src(ButtonImageIndex() * iw, 0, (ButtonImageIndex() + 1) * iw, ih);
    TBitmap* source = FNCBtnGlyph.get();
    std::unique_ptr<TBitmap> grey;
    if (disabled) {
      // The grey version is made on a copy, so the coloured picture is there again when the panel
      // is enabled.
      grey = std::make_unique<TBitmap>();
      grey->Assign(FNCBtnGlyph.get());
      grey->SetPixelFormat(TPixelFormat::pf32bit);
      MakeBitmapGrayscale(grey.get());
      source = grey.get();
    }
    // Read from the bitmap that is really drawn, since turning it grey changes the background
    // colour as well.
    const TColor key = static_cast<TColor>(GetPixel(source->Canvas().Handle(), 0, ih - 1));
    TransparentStretchBlit(dc, b.Left, b.Top, b.Width(), b.Height(), source->Canvas().Handle(), src, key);
    const bool left = FHeader->ButtonAlignment() == taLeftJustify;
    if (!horz) {
      if (left) area.Left = b.Right;
      else area.Right = b.Left;
    } else {
      if (left) area.Bottom = b.Top;
      else area.Top = b.Bottom;
    }
  }

  if (FHeader->IsGlyphValid()) {
    TGraphic* g = FHeader->Glyph().Graphic();
    const int gw = g->Width(), gh = g->Height();
    int x, y;
    const TVerticalAlignment va = FHeader->GlyphVerticalAlignment();
    const bool leftSide = FHeader->GlyphAlignment() == taLeftJustify;
    if (!horz) {
      y = va == taAlignTop ? area.Top + 1 : va == taAlignBottom ? area.Bottom - 1 - gh : r.Top + (r.Height() - gh) / 2;
      if (leftSide) {
        // One pixel stays free on both sides of the glyph: with the area starting at 0 and a glyph
        // 16 wide, x is 1 and the caption area starts at 18.
        x = area.Left + 1;
        area.Left = x + gw + 1;
      } else {
        x = area.Right - 1 - gw;
        area.Right = x - 1;
      }
    } else {
      // In the horizontal layout, top and bottom alignment mean the left and right side of the
      // strip, and a left-aligned glyph sits at the lower end.
      x = va == taAlignTop ? area.Left + 1 : va == taAlignBottom ? area.Right - 1 - gw : r.Left + (r.Width() - gw) / 2;
      if (leftSide) {
        y = area.Bottom - 1 - gh;
        area.Bottom = y - 1;
      } else {
        y = area.Top + 1;
        area.Top = y + gh + 1;
      }
    }
    auto* bitmap = dynamic_cast<TBitmap*>(g);
    // Just bitmaps can be turned grey here; other kinds of graphic keep their colours on a
    // disabled panel.
    if (disabled && bitmap) {
      TBitmap grey;
      grey.Assign(bitmap);
      grey.SetPixelFormat(TPixelFormat::pf32bit);
      MakeBitmapGrayscale(&grey);
      grey.SetTransparent(g->Transparent());
      canvas.Draw(x, y, &grey);
    } else {
      canvas.Draw(x, y, g);
    }
  }

  if (FHeader->IsCaptionValid()) {
    TXPDrawCaptionFlags flags = HeaderTextFlags(GetSmoothDraw(), FHeader->Options() & xhoMultilineCaption);
    if (horz) flags.Include(dcfVertical);
    const TColor colour = (FHeader->Options() & xhoAutoCaptionColor) ? AutoCaptionColor() : clDefault;
    // The caption gets what the button and the glyph have left, with 4 pixels of margin along the
    // header and 2 across it. AutoSizeHeader adds the same 2 + 2 to the text height.
    const TRect text = horz ? TRect(area.Left + 2, area.Top + 4, area.Right - 2, area.Bottom - 4)
                            : TRect(area.Left + 4, area.Top + 2, area.Right - 4, area.Bottom - 2);
    DrawControlText(canvas, text, Text(), CaptionFont(), colour, FHeader->Alignment(),
                    LayoutOf(FHeader->VerticalAlignment()), flags, TEllipsisPosition::epNone, 100);
  }
}

void TXPCustomHeaderPanel::DrawBorder(TCanvas& canvas) {
  if (!FBorder->IsValid()) return;
  const int b = static_cast<int>(FBorder->Width()), w = Width(), h = Height();
  canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  canvas.Brush().SetColor(static_cast<TColor>(Resolved(FBorder->Color(), !Enabled())));
  if (FBorder->IsFull()) {
    canvas.FillRect(TRect(0, 0, w, b));
    canvas.FillRect(TRect(0, h - b, w, h));
    canvas.FillRect(TRect(0, 0, b, h));
    canvas.FillRect(TRect(w - b, 0, w, h));
    return;
  }
  // NonClientClient reserves no room for a partial border while collapsed, so none is drawn.
  if (FCollapsed) return;
  // The bands beside the header start behind it, which leaves the header's own side without a
  // border.
  const int head = HeaderThickness();
  if (HorizontalLayout()) {
    canvas.FillRect(TRect(head, 0, w, b));
    canvas.FillRect(TRect(head, h - b, w, h));
    canvas.FillRect(TRect(w - b, 0, w, h));
  } else {
    canvas.FillRect(TRect(0, head, b, h));
    canvas.FillRect(TRect(w - b, head, w, h));
    canvas.FillRect(TRect(0, h - b, w, h));
  }
}

void TXPCustomHeaderPanel::PaintNonClient() {
  if (!HandleAllocated()) return;
  // A window device context covers the frame too and has its origin at the window's top left
  // corner, the coordinates in which the header, the button and the border are computed.
  HDC dc = GetWindowDC(FHandle);
  if (!dc) return;
  {
    TCanvas canvas;
    canvas.SetHandle(dc);
    if (FHeader->IsShown()) DrawHeader(canvas);
    DrawBorder(canvas);
    // Detached so that the canvas no longer holds the handle when it is released below.
    canvas.SetHandle(nullptr);
  }
  ReleaseDC(FHandle, dc);
}

void TXPCustomHeaderPanel::SetButtonHot(bool hot) {
  // Mouse moves arrive in quick succession, so the frame is repainted just when the state really
  // changes.
  if (hot == FNonClientButtonHot) return;
  FNonClientButtonHot = hot;
  RedrawFrame();
}

bool TXPCustomHeaderPanel::PointOnButton(TPoint p) {
  if (!CanCollapse() || !HandleAllocated()) return false;
  TRect wr;
  GetWindowRect(FHandle, wr);
  // Takes a screen point and makes it relative to the window. With the window at (100, 50), the
  // point (290, 58) becomes (190, 8), which lies in a button at (186, 3) to (199, 16).
  return ButtonRect().Contains(TPoint{p.X - wr.Left, p.Y - wr.Top});
}

bool TXPCustomHeaderPanel::PointOnHeader(TPoint p) {
  if (!FHeader->IsShown() || !HandleAllocated()) return false;
  TRect wr;
  GetWindowRect(FHandle, wr);
  const int x = p.X - wr.Left, y = p.Y - wr.Top, size = static_cast<int>(FHeader->Size());
  // Tests just the direction across the header; the callers pass points from the window's own
  // mouse messages, so the other direction is not checked.
  return HorizontalLayout() ? x >= 0 && x < size : y >= 0 && y < size;
}

void TXPCustomHeaderPanel::SetText(std::string_view text) {
  TXPCustomExtPanel::SetText(text);
  // The header is measured again if all three options are set, since a caption that wraps can
  // change its height with the text. Otherwise a repaint is enough.
  const TXPHeaderOptions all = xhoAutoSize | xhoDrawCaption | xhoMultilineCaption;
  if ((FHeader->Options() & all) == all) AutoSizeHeader();
  else RedrawFrame();
}

void TXPCustomHeaderPanel::ChangeScale(int M, int D) {
  // Equal values would change nothing, and a zero divisor makes MulDiv return -1. A header of 20
  // scaled by 120 / 96 becomes 25.
  if (M != D && D != 0) {
    FHeader->FFont->SetHeight(MulDiv(FHeader->FFont->Height(), M, D));
    FHeader->FSize = static_cast<unsigned>(MulDiv(static_cast<int>(FHeader->FSize), M, D));
  }
  TXPCustomExtPanel::ChangeScale(M, D);
}

void TXPCustomHeaderPanel::Loaded() {
  // The base goes first, because AutoSizeHeader does not measure while the loading state is set.
  TXPCustomExtPanel::Loaded();
  FSavedWidth = Width();
  FSavedHeight = Height();
  BuildButtonGlyph();
  AutoSizeHeader();
}

void TXPCustomHeaderPanel::GetTabOrderList(std::vector<TWinControl*>& list) {
  // The children of a collapsed panel have no visible area, so the Tab key must not reach them.
  if (FCollapsed) return;
  TXPCustomExtPanel::GetTabOrderList(list);
}

void TXPCustomHeaderPanel::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_NCCALCSIZE:
      // The first rectangle comes in as the proposed window and goes back as the client area. The
      // base class is not called, so the system adds no frame of its own.
      if (auto* p = reinterpret_cast<TNCCalcSizeParams*>(m.LParam)) p->rgrc[0] = NonClientClient(p->rgrc[0]);
      m.Result = 0;
      return;
    case WM_NCHITTEST:
      if (IsDesigning()) {
        // In the designer the whole panel counts as client area, so clicks on the header don't
        // arrive as the non-client messages that would collapse it.
        m.Result = HTCLIENT;
        return;
      }
      TXPCustomExtPanel::Dispatch(m);
      // Other hits become a plain border, which the system neither sizes nor moves. The mouse then
      // reports through the WM_NC messages handled below.
      if (m.Result != HTCLIENT && m.Result != HTNOWHERE) m.Result = HTBORDER;
      return;
    case WM_NCPAINT:
      PaintNonClient();
      m.Result = 0;
      return;
    case WM_NCMOUSEMOVE: {
      // Non-client messages carry screen coordinates, which can be negative on a monitor left of
      // or above the main one; these macros keep the sign.
      SetButtonHot(PointOnButton(TPoint{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)}));
      TTrackMouseEvent track;
      // A leave request is used up once it has been answered, so it is renewed with the mouse
      // moves. Without it the button would stay hot after the mouse has gone.
      track.dwFlags = TME_LEAVE | TME_NONCLIENT;
      track.hwndTrack = FHandle;
      TrackMouseEvent(track);
      m.Result = 0;
      return;
    }
    case WM_NCMOUSELEAVE:
      SetButtonHot(false);
      m.Result = 0;
      return;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: {
      const TPoint p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
      // The second press of a double click arrives as its own message, so the button reacts to
      // both. Elsewhere on the header just a double click counts, and only with
      // hpoDblClickCollapsing.
      const bool toggle = PointOnButton(p) || (m.Msg == WM_NCLBUTTONDBLCLK && (FOptions & hpoDblClickCollapsing) &&
                                               PointOnHeader(p) && (CanCollapse() || FCollapsed));
      m.Result = 0;
      if (!toggle) return;
      // Tells Switch to animate. It is cleared on failure as well, or a later change made by code
      // would be animated too.
      FUserCollapsing = true;
      try {
        SetCollapsed(!FCollapsed);
      } catch (...) {
        FUserCollapsing = false;
        throw;
      }
      FUserCollapsing = false;
      return;
    }
    case CM_ENABLEDCHANGED:
      TXPCustomExtPanel::Dispatch(m);
      // The colours change to or from grey, and a button that was hot must not stay so on a
      // disabled panel.
      FNonClientButtonHot = false;
      RedrawFrame();
      return;
    case CM_FONTCHANGED:
      TXPCustomExtPanel::Dispatch(m);
      // The caption may use the panel's font, so the arrow picture, whose cell is measured with
      // it, and the automatic header size may both be outdated.
      BuildButtonGlyph();
      HeaderMeasure();
      return;
    default:
      TXPCustomExtPanel::Dispatch(m);
  }
}
