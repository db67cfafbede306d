// The flat image buttons and the scroll box's arrow buttons (see XPButton.h); the scroll box and
// the caption panel are in XPScrollBox.cpp and XPCaptionPanel.cpp.
#include "xp/controls/XPButton.h"

#include <algorithm>
#include <cmath>

#include "xp/XPAlphaImageStream.h"
#include "xp/XPCaption.h"
#include "xp/XPGraphics.h"
#include "xp/XPUtils.h"

using namespace gui;
using namespace xpbutton;

namespace {

// The dropped state uses these fixed colours, whatever the button's own colour properties say.
constexpr TColor kMenuDroppedFill = 0xDEEDEF;
constexpr TColor kMenuDroppedFrame = 0x7A868A;

// The resolved colour with `delta` added to each channel, kept within 0..255.
TColor ShiftChannels(TColor color, int delta) {
  // System colours must be resolved to real channel values before any arithmetic. A channel of 250
  // shifted by 10 stops at 255 instead of wrapping round.
  const COLORREF c = ColorToRGBValue(color);
  auto ch = [&](int v) { return static_cast<BYTE>(std::clamp(v + delta, 0, 255)); };
  return RGB(ch(GetRValue(c)), ch(GetGValue(c)), ch(GetBValue(c)));
}

// Ranges from 0 to 765; the image selection below treats a sum under 150 as dark and one over 600
// as light.
int ChannelSum(TColor color) {
  const COLORREF c = ColorToRGBValue(color);
  return GetRValue(c) + GetGValue(c) + GetBValue(c);
}

bool IsEmptyBitmap(const TBitmap* b) { return !b || b->Empty(); }

// Every button of this class in the tree repaints (its active frame may have moved).
void RepaintXPButtons(TWinControl* root) {
  // Walks the tree depth first. The message is handled in Dispatch, which recomputes FActive and
  // invalidates that button; a null root ends the walk.
  if (!root) return;
  for (int i = 0; i < root->ControlCount(); ++i) {
    if (auto* button = dynamic_cast<TXPCustomButton*>(root->Controls(i))) button->Perform(CM_FOCUSCHANGED, 0, 0);
    if (auto* child = dynamic_cast<TWinControl*>(root->Controls(i))) RepaintXPButtons(child);
  }
}

}  // namespace

// ---- TXPCustomButton ----

TXPCustomButton::TXPCustomButton(TComponent* owner) : TXPCustomControl(owner) {
  FWidth = 75;
  FHeight = 25;
  TabStop = true;
  SetParentColor(false);
  SetColor(clBtnFace);
}

// These setters store and repaint, nothing more, and an equal value returns early without a
// repaint. Properties with further effects, such as Default and MenuDropped, have their own
// setters.
#define XP_IMAGE_BUTTON_SETTER(Name, Type, Field) \
  void TXPCustomButton::Set##Name(Type v) {       \
    if (v == Field) return;                       \
    Field = v;                                    \
    Invalidate();                                 \
  }
XP_IMAGE_BUTTON_SETTER(Alignment, TAlignment, FAlignment)
XP_IMAGE_BUTTON_SETTER(Down, bool, FDown)
XP_IMAGE_BUTTON_SETTER(DownColor, TColor, FDownColor)
XP_IMAGE_BUTTON_SETTER(FrameColor, TColor, FFrameColor)
XP_IMAGE_BUTTON_SETTER(HotColor, TColor, FHotColor)
XP_IMAGE_BUTTON_SETTER(HotFrameColor, TColor, FHotFrameColor)
XP_IMAGE_BUTTON_SETTER(PressedColor, TColor, FPressedColor)
XP_IMAGE_BUTTON_SETTER(MultilineCaption, bool, FMultilineCaption)
XP_IMAGE_BUTTON_SETTER(OnlyDrawBitmap, bool, FOnlyDrawBitmap)
XP_IMAGE_BUTTON_SETTER(ShiftOnPress, bool, FShiftOnPress)
XP_IMAGE_BUTTON_SETTER(Transparent, bool, FTransparent)
#undef XP_IMAGE_BUTTON_SETTER

void TXPCustomButton::SetDefault(bool v) {
  if (v == FDefault) return;
  FDefault = v;
  // The other buttons are reached through the form once this one has a window; before that,
  // CreateWnd takes the starting value of FActive from FDefault.
  if (HandleAllocated()) RepaintXPButtons(GetParentForm(this));
  Invalidate();
}

// While a menu is dropped every requested state is replaced by xbsMenuDropped, so hovering and
// pressing can't change the look until SetMenuDropped(false).
void TXPCustomButton::SetState(TXPButtonState v) {
  if (FMenuDropped) v = xbsMenuDropped;
  if (v == FState) return;
  FState = v;
  Invalidate();
}

void TXPCustomButton::SetMenuDropped(bool v) {
  if (v == FMenuDropped) return;
  // The flag must be stored before FollowPointer runs, because SetState reads it. On opening, any
  // state becomes the dropped one; on closing, the pointer position decides between hot and none.
  FMenuDropped = v;
  FollowPointer();
}

void TXPCustomButton::FollowPointer() {
  TPoint p;
  bool over = false;
  // Being inside the client rectangle is not enough: WindowFromPoint also rules out a point where
  // another window lies over the button. Without a window or a cursor position the state becomes
  // xbsNone.
  if (HandleAllocated() && GetCursorPos(p)) over = ClientRect().Contains(ScreenToClient(p)) && WindowFromPoint(p) == Handle();
  SetState(over ? xbsHot : xbsNone);
}

// The focused button is active. The default button is active as long as the focus is on no
// TXPCustomButton, which includes no focused control at all; button controls of other classes
// don't count here.
bool TXPCustomButton::Active() {
  TControl* focused = FindControl(GetFocus());
  if (focused == this) return true;
  return FDefault && !dynamic_cast<TXPCustomButton*>(focused);
}

void TXPCustomButton::Click() {
  // The form's result is set before the inherited click, so code run by that click can still
  // change it. The enabled test covers the result alone; the inherited click runs either way.
  if (Enabled())
    if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(FModalResult);
  TXPCustomControl::Click();
}

void TXPCustomButton::CreateWnd() {
  TXPCustomControl::CreateWnd();
  FActive = FDefault;
}

void TXPCustomButton::DoMouseHover(TMouseState state) {
  if (OnMouseHover) OnMouseHover(this, state);
}

void TXPCustomButton::MouseEnter(TMessage& m) {
  TXPCustomControl::MouseEnter(m);
  // FMouseTrack means the left button went down here and is still held, so dragging off the button
  // and back shows it pressed again instead of hot.
  SetState(FMouseTrack ? xbsPressed : xbsHot);
  DoMouseHover(msEntered);
}

void TXPCustomButton::MouseLeave(TMessage& m) {
  TXPCustomControl::MouseLeave(m);
  // The look is dropped for a plain hover or for a press dragged outside. FMouseTrack stays set,
  // which is how MouseEnter recognises the return.
  if ((FState == xbsHot && !FMouseTrack) || (FState == xbsPressed && FMouseTrack)) SetState(xbsNone);
  DoMouseHover(msLeaved);
}

// Cases that break go on to the base class at the end. Cases that return have either called it
// themselves, because they need its work done first, or keep the message from it.
void TXPCustomButton::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      SetState(xbsPressed);
      FMouseTrack = true;
      break;
    case WM_LBUTTONUP:
      FMouseTrack = false;
      // The toggle comes before the message reaches the base class, so any click raised there
      // already sees the new Down value.
      if (FCanBeDown) SetDown(!FDown);
      FollowPointer();
      break;
    case WM_CAPTURECHANGED:
      // Once the capture is lost the press is over; without this reset the next MouseEnter would
      // show the button pressed with no mouse button held.
      FMouseTrack = false;
      break;
    case WM_CANCELMODE:
      FollowPointer();
      break;
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
      TXPCustomControl::Dispatch(m);
      Invalidate();
      return;
    case CM_FOCUSCHANGED:
      FActive = Active();
      Invalidate();
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TXPCustomControl::Dispatch(m);
      // A focus change on one button can also move the active frame of the default button, so all
      // buttons of the form recompute, not just this one.
      if (HandleAllocated()) RepaintXPButtons(GetParentForm(this));
      return;
    case CM_DIALOGKEY:
      // Return clicks the active button and Escape the cancel button. The result 1 reports the key
      // as handled, and the focus stays where it was.
      if (Enabled() && ((m.WParam == VK_RETURN && Active()) || (m.WParam == VK_ESCAPE && FCancel))) {
        Click();
        m.Result = 1;
        return;
      }
      break;
    case CM_DIALOGCHAR:
      if (((m.WParam == VK_RETURN && Active()) || (m.WParam == VK_ESCAPE && FCancel)) && CanFocus()) {
        SetFocus();
        // The click needs the focus to have really arrived, since SetFocus may not succeed. The
        // key counts as handled in both cases.
        if (Focused()) Click();
        m.Result = 1;
        return;
      }
      break;
    default: break;
  }
  TXPCustomControl::Dispatch(m);
}

// The order matters, since the hot colours are derived from the colours set just before them. With
// a face channel of 240 the frame gets 210, the fill 250, the hot fill 255 (260 clamped) and the
// hot frame 195.
void TXPCustomButton::ApplyDefaultColors() {
  Font().SetColor(cl3DDkShadow);
  SetFrameColor(ShiftChannels(clBtnFace, -30));
  SetColor(ShiftChannels(clBtnFace, 10));
  SetHotColor(ShiftChannels(Color(), 10));
  SetHotFrameColor(ShiftChannels(FFrameColor, -15));
  SetDownColor(clBtnFace);
  SetPressedColor(clBtnFace);
}

// A hook for descendants to paint outside the frame and shrink the rectangle; Paint uses the
// changed rectangle for the frame, the fill and the image.
void TXPCustomButton::DrawBeforeFrame(TRect&) {}

TPoint TXPCustomButton::CenteredImagePos(const TRect& r, TSize size) {
  // Half pixels round up: an image 20 wide in a span of 0..75 starts at 28. An image larger than
  // the rectangle starts at its left or top edge, so it is the right or bottom part that runs
  // over.
  return {std::max(r.Left, (r.Left + r.Right - size.cx + 1) / 2), std::max(r.Top, (r.Top + r.Bottom - size.cy + 1) / 2)};
}

void TXPCustomButton::DrawCaption(const TRect& rect) {
  if (Caption().empty()) return;
  TRect r = rect;
  if (Pressed() && FShiftOnPress) r.Offset(1, 1);
  TXPDrawCaptionFlags flags;
  if (FMultilineCaption) flags.Include(dcfMultiline);
  if (!Enabled()) flags.Include(dcfSunkenDisabled);
  if (SmoothDraw()) flags.Include(dcfSmoothText);
  DrawControlText(Canvas(), r, Caption(), Font(), Font().Color(), FAlignment, TTextLayout::tlCenter, flags,
                  TEllipsisPosition::epNone, 100);
}

void TXPCustomButton::Paint() {
  TCanvas& canvas = Canvas();
  TRect r = ClientRect();
  // A bare button gets its parent's background in place of the frame and fill, except in the
  // dropped state, which paints its own rectangle below.
  const bool bare = FOnlyDrawBitmap || FTransparent;
  if (bare) PaintParentBackground(this, canvas.Handle());
  DrawBeforeFrame(r);
  canvas.Pen().SetStyle(TPenStyle::psSolid);
  canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  switch (FState) {
    case xbsNone:
      canvas.Pen().SetColor(FDown ? FHotFrameColor : FFrameColor);
      canvas.Brush().SetColor(FDown ? FDownColor : Color());
      break;
    case xbsHot:
      canvas.Pen().SetColor(FHotFrameColor);
      // A button that is down uses the pressed fill while hot, so hovering still shows a
      // difference from its resting down colour.
      canvas.Brush().SetColor(FDown ? FPressedColor : FHotColor);
      break;
    case xbsPressed:
      canvas.Pen().SetColor(FHotFrameColor);
      canvas.Brush().SetColor(FPressedColor);
      break;
    case xbsMenuDropped:
      canvas.Pen().SetColor(kMenuDroppedFill);
      canvas.Brush().SetColor(kMenuDroppedFill);
      canvas.Rectangle(r);
      canvas.Pen().SetColor(kMenuDroppedFrame);
      // Left, top and right edges only; the bottom stays open, so the button looks joined to what
      // is dropped below it.
      canvas.Polyline({{r.Left, r.Bottom}, {r.Left, r.Top}, {r.Right - 1, r.Top}, {r.Right - 1, r.Bottom}});
      break;
  }
  if (!bare) {
    if (FState != xbsMenuDropped) canvas.Rectangle(r);
    // The inner frame of a default button is drawn with a clear brush, which keeps the fill just
    // painted. It follows FDefault and not the focus.
    if (FDefault) {
      canvas.Brush().SetStyle(TBrushStyle::bsClear);
      canvas.Rectangle(Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1));
      canvas.Brush().SetStyle(TBrushStyle::bsSolid);
    }
    r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  }
  DrawStateImage(r);
}

// ---- TXPButton ----

TXPButton::TXPButton(TComponent* owner)
    : TXPCustomButton(owner),
      FBitmap(std::make_unique<TBitmap>()),
      FDownBitmap(std::make_unique<TBitmap>()),
      FHotBitmap(std::make_unique<TBitmap>()),
      FPressedBitmap(std::make_unique<TBitmap>()),
      FDarkBitmap(std::make_unique<TBitmap>()),
      FLightBitmap(std::make_unique<TBitmap>()) {}

TXPButton::~TXPButton() = default;

void TXPButton::SetBitmap(const TBitmap* v) {
  FBitmap->Assign(v);
  Invalidate();
}

void TXPButton::SetPressedBitmap(const TBitmap* v) {
  FPressedBitmap->Assign(v);
  Invalidate();
}

// Tries the bitmap of the state, then the one for a dark or light button colour, then the normal
// one, moving on whenever a bitmap is empty. Down comes before hot and pressed, so those two
// bitmaps are not considered while the button is down. Null means there is nothing to draw.
TBitmap* TXPButton::CurrentBitmap() {
  TBitmap* b = nullptr;
  if (FDown) b = FDownBitmap.get();
  else if (FState == xbsHot) b = FHotBitmap.get();
  else if (FState == xbsPressed) b = FPressedBitmap.get();
  if (IsEmptyBitmap(b)) {
    const int sum = ChannelSum(Color());
    b = sum < 150 ? FDarkBitmap.get() : sum > 600 ? FLightBitmap.get() : nullptr;
  }
  if (IsEmptyBitmap(b)) b = FBitmap.get();
  return IsEmptyBitmap(b) ? nullptr : b;
}

void TXPButton::MakeDisabledImage(TBitmap& bitmap, TColor transparentColor) {
  const COLORREF key = ColorToRGBValue(transparentColor);
  TCanvas& c = bitmap.Canvas();
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) {
      const COLORREF p = ColorToRGBValue(c.Pixel(x, y));
      // Pixels of the transparent colour must stay exactly as they are, or the later transparent
      // blit would no longer recognise them.
      if (p == key) continue;
      // The weights add up to 256, so the shift by 8 divides them out and pure white stays 255.
      int grey = (77 * GetRValue(p) + 151 * GetGValue(p) + 28 * GetBValue(p)) >> 8;
      // Dark greys are lifted by three quarters of their distance to 200: 0 becomes 150 and 100
      // becomes 175, while 200 and above stay unchanged.
      if (grey < 200) grey += static_cast<int>(std::lround((200 - grey) * 0.75));
      c.SetPixel(x, y, RGB(grey, grey, grey));
    }
}

void TXPButton::DrawImage(TBitmap* bitmap, TPoint at) {
  TBitmap* source = bitmap;
  TBitmap grey;
  // The top left pixel is the transparent colour; it is read from the source before any greying.
  const TColor key = bitmap->Canvas().Pixel(0, 0);
  if (!Enabled()) {
    grey.Assign(bitmap);
    // The greying works on a copy, so the button's own bitmap keeps its colours. The 24 bit format
    // can hold any grey, which a palette bitmap might not.
    grey.SetPixelFormat(TPixelFormat::pf24bit);
    MakeDisabledImage(grey, key);
    source = &grey;
  }
  TransparentBlit(Canvas().Handle(), at.X, at.Y, source->Canvas().Handle(), 0, 0, source->Width(), source->Height(), key);
}

void TXPButton::DrawStateImage(TRect& rect) {
  TBitmap* bitmap = CurrentBitmap();
  const bool caption = !Caption().empty();
  const TSize size = bitmap ? TSize{bitmap->Width(), bitmap->Height()} : TSize{0, 0};
  if (bitmap && caption) {
    // With both a bitmap and a caption, this option leaves the caption out and draws the bitmap
    // without transparency. Here hovering shifts the image as well as pressing.
    if (FOnlyDrawBitmap) {
      const int shift = Hot() || Pressed() ? 1 : 0;
      Canvas().Draw(rect.Left + shift, rect.Top + shift, bitmap);
      return;
    }
    const int shift = Pressed() ? 1 : 0;
    // The span is exactly as wide as the image, so centring acts on the height alone and x stays
    // 3. With an image 16 wide the caption starts at 22.
    TPoint at = CenteredImagePos(Rect(3, rect.Top, 3 + size.cx, rect.Bottom), size);
    DrawImage(bitmap, {at.X + shift, at.Y + shift});
    DrawCaption(Rect(3 + size.cx + 3, rect.Top, rect.Right, rect.Bottom));
    return;
  }
  if (bitmap) {
    const int shift = Pressed() && FShiftOnPress ? 1 : 0;
    const TPoint at = CenteredImagePos(rect, size);
    DrawImage(bitmap, {at.X + shift, at.Y + shift});
  }
  // Also reached after an image without a caption, where DrawCaption returns at once.
  DrawCaption(Rect(rect.Left + 3, rect.Top, rect.Right - 3, rect.Bottom));
}

// ---- TXPButtonEx ----

TXPButtonEx::TXPButtonEx(TComponent* owner)
    : TXPCustomButton(owner), FImageChangeLink(std::make_unique<TChangeLink>()) {
  // Repaints when the image list reports a change. The handler holds this button's pointer, so the
  // link must not stay registered after the button is gone.
  FImageChangeLink->OnChange = [this](::TObject*) { Invalidate(); };
}

TXPButtonEx::~TXPButtonEx() {
  // The list would otherwise keep a pointer to the link, which is destroyed along with this
  // button.
  if (FImages) FImages->UnRegisterChanges(FImageChangeLink.get());
}

// Shared by the index properties. No range check is made here, so an index may be set before its
// image list; ValidIndex decides when drawing.
void TXPButtonEx::SetIndex(int& field, int value) {
  if (field == value) return;
  field = value;
  Invalidate();
}

void TXPButtonEx::SetImages(TCustomImageList* v) {
  if (v == FImages) return;
  // The old list is released completely before the new one is taken, so its later changes or
  // destruction no longer concern this button. Null is accepted and leaves the button without
  // images.
  if (FImages) {
    FImages->UnRegisterChanges(FImageChangeLink.get());
    FImages->RemoveFreeNotification(this);
  }
  FImages = v;
  if (FImages) {
    FImages->RegisterChanges(FImageChangeLink.get());
    FImages->FreeNotification(this);
  }
  Invalidate();
}

void TXPButtonEx::Notification(TComponent* component, TOperation operation) {
  TXPCustomButton::Notification(component, operation);
  if (operation == TOperation::opRemove && component == FImages) {
    // The list is going away, so the pointer is just cleared; the destructor then has nothing left
    // to unregister.
    FImages = nullptr;
    Invalidate();
  }
}

bool TXPButtonEx::ValidIndex(int index) const { return FImages && index >= 0 && index < FImages->Count(); }

// The same order of choice as TXPButton::CurrentBitmap, with an index outside the list counting as
// a missing image: in a list of three, a hot index of 5 falls through to the next choice.
int TXPButtonEx::CurrentIndex() {
  int index = -1;
  if (FDown) index = FDownBitmapIndex;
  else if (FState == xbsHot) index = FHotBitmapIndex;
  else if (FState == xbsPressed) index = FPressedBitmapIndex;
  if (!ValidIndex(index)) {
    const int sum = ChannelSum(Color());
    index = sum < 150 ? FDarkBitmapIndex : sum > 600 ? FLightBitmapIndex : -1;
  }
  if (!ValidIndex(index)) index = FBitmapIndex;
  return ValidIndex(index) ? index : -1;
}

void TXPButtonEx::DrawStateImage(TRect& rect) {
  const int index = CurrentIndex();
  const bool caption = !Caption().empty();
  // An index of 0 or more implies that a list is assigned, so FImages is not touched when there is
  // no image.
  const TSize size = index >= 0 ? TSize{FImages->Width(), FImages->Height()} : TSize{0, 0};
  TCanvas& canvas = Canvas();
  if (index >= 0 && caption) {
    if (FOnlyDrawBitmap) {
      const int shift = Pressed() ? 1 : 0;
      FImages->Draw(canvas, rect.Left + shift, rect.Top + shift, index, Enabled());
      if (Hot()) {
        // The frame over the image: the pen only, so the image stays visible.
        canvas.Brush().SetStyle(TBrushStyle::bsClear);
        // Uses the pen Paint has already set for the state. Paint draws no frame of its own here,
        // because FOnlyDrawBitmap makes the button bare.
        canvas.Rectangle(rect);
        canvas.Brush().SetStyle(TBrushStyle::bsSolid);
      }
      return;
    }
    const int shift = Pressed() && FShiftOnPress ? 1 : 0;
    const TPoint at = CenteredImagePos(Rect(3, rect.Top, 3 + size.cx, rect.Bottom), size);
    FImages->Draw(canvas, at.X + shift, at.Y + shift, index, Enabled());
    DrawCaption(Rect(3 + size.cx + 3, rect.Top, rect.Right, rect.Bottom));
    return;
  }
  if (index >= 0) {
    const int shift = Pressed() && FShiftOnPress ? 1 : 0;
    const TPoint at = CenteredImagePos(rect, size);
    FImages->Draw(canvas, at.X + shift, at.Y + shift, index, Enabled());
  }
  DrawCaption(Rect(rect.Left + 3, rect.Top, rect.Right - 3, rect.Bottom));
}

// ---- The scroll box's arrow buttons ----

namespace {

void SetupScrollButton(TXPButton& button, std::string_view arrow) {
  TBitmap bitmap;
  bitmap.LoadFromResourceName(ControlLibraryResourceModule(), arrow);
  // The button copies the bitmap, so the local one may be destroyed on return.
  button.SetBitmap(&bitmap);
  button.SetHeight(11);
  button.Anchors = 0;
  // The channels add up to 620, which counts as light. The light bitmap is not set here, so
  // CurrentBitmap falls back to the arrow.
  button.SetColor(0xC8D0D4);
  button.SetFrameColor(clBtnShadow);
  button.SetVisible(false);
}

void WhiteLines(TCanvas& canvas, const std::vector<TPoint>& points) {
  canvas.Pen().SetStyle(TPenStyle::psSolid);
  canvas.Pen().SetColor(clWhite);
  canvas.Polyline(points);
}

}  // namespace

TXPScrollUpButton::TXPScrollUpButton(TComponent* owner) : TXPButton(owner) { SetupScrollButton(*this, "ARROWUP"); }

// White lines on the left, top and right, with the bottom open. The rectangle loses a pixel on
// those three sides only, so for a height of 11 the frame below runs from 1 to 11, down to the
// bottom edge.
void TXPScrollUpButton::DrawBeforeFrame(TRect& r) {
  WhiteLines(Canvas(), {{r.Left, r.Bottom}, {r.Left, r.Top}, {r.Right - 1, r.Top}, {r.Right - 1, r.Bottom}});
  r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom);
}

TXPScrollDownButton::TXPScrollDownButton(TComponent* owner) : TXPButton(owner) { SetupScrollButton(*this, "ARROWDOWN"); }

// The mirror image of the up button, open at the top. The side lines start one pixel above the
// rectangle, and for a height of 11 the frame then runs from 0 to 10.
void TXPScrollDownButton::DrawBeforeFrame(TRect& r) {
  WhiteLines(Canvas(), {{r.Left, r.Top - 1}, {r.Left, r.Bottom - 1}, {r.Right - 1, r.Bottom - 1}, {r.Right - 1, r.Top - 1}});
  r = Rect(r.Left + 1, r.Top, r.Right - 1, r.Bottom - 1);
}
