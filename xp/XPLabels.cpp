// The label: construction, properties, links, hot tracking, the reveal hint, the disabled glyph,
// and the drawing and measuring of glyph and caption.
#include "xp/XPLabels.h"

#include <numeric>

#include "base/RT_Numbers.h"
#include "common/RT_OSError.h"
#include "platform/ChildProcess.h"
#include "platform/gui/Hints.h"
#include "xp/XPAlphaImages.h"
#include "xp/XPBitmapEffects.h"
#include "xp/XPLabelHint.h"

using namespace gui;

namespace {

// The function-local static is built on first use, so a setter called during static initialisation
// still finds a constructed object.
TLabelLinkRoutine& NavigateRoutine() {
  static TLabelLinkRoutine routine;
  return routine;
}
TLabelLinkRoutine& NavigateInNewWindowRoutine() {
  static TLabelLinkRoutine routine;
  return routine;
}

// Pixels, not multiplied by the label's scale factors. PlaceLabelGlyph and CalcLabelTextRect must
// share the value, or automatic sizing would reserve a different room than drawing takes.
constexpr int kGlyphSpacing = 3;

bool IsVertical(TXPTextOrientation orientation) { return orientation != xtoDefault; }

// Sets a flag for its lifetime and puts the old value back.
class TFlagScope {
 public:
  // The old value is read in the initialiser list, before the body sets the flag. As the
  // destructor restores it instead of writing false, an inner scope leaves the flag set for the
  // outer one.
  explicit TFlagScope(bool& flag) : FFlag(flag), FOld(flag) { flag = true; }
  ~TFlagScope() { FFlag = FOld; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& FFlag;
  bool FOld;
};

bool HasGraphic(const TPicture* picture) { return picture && picture->Graphic() && !picture->Graphic()->Empty(); }

// Runs `use` with a canvas on the screen's DC (a memory DC of the screen's kind where there is no
// screen), released afterwards.
template <class F>
void WithScreenCanvas(F&& use) {
  HDC screen = GetDC(nullptr);
  HDC dc = screen ? screen : CreateCompatibleDC(nullptr);
  TCanvas canvas;
  canvas.SetHandle(dc);
  auto release = [&] {
    // The canvas lets go of the handle before the DC is given back, so it does not keep a dead
    // one. A DC from GetDC needs ReleaseDC, one from CreateCompatibleDC needs DeleteDC.
    canvas.SetHandle(nullptr);
    if (screen) ReleaseDC(nullptr, screen);
    else DeleteDC(dc);
  };
  try {
    use(canvas);
  } catch (...) {
    release();
    throw;
  }
  release();
}

}  // namespace

// ---- Link routines ------------------------------------------------------------------------------

void SetLabelNavigateRoutine(TLabelLinkRoutine routine) { NavigateRoutine() = std::move(routine); }
void SetLabelNavigateInNewWindowRoutine(TLabelLinkRoutine routine) { NavigateInNewWindowRoutine() = std::move(routine); }

void OpenAddressExternally(const std::string& address) {
  // Must precede front() below, which is undefined on an empty string.
  if (address.empty()) throw Exception("An empty address cannot be opened");
  TChildProcessOptions options;
  options.Program = "xdg-open";
  // The first entry is the program's own name (argv[0]), the second the address: "-v" goes out as
  // "./-v".
  options.Arguments = {"xdg-open", address.front() == '-' ? "./" + address : address};
  TChildProcess child;
  std::string error;
  if (!child.Start(options, error))
    throw EOSError(child.StartErrorCode(), "Cannot open \"" + address + "\" with xdg-open: " + error);
  child.Detach();
}

// ---- Caption flags, placement and measuring -----------------------------------------------------

TXPDrawCaptionFlags LabelCaptionFlags(bool enabled, bool sunkenDisabled, bool showAccelChar,
                                      TXPTextOrientation orientation, bool smooth, bool wordWrap) {
  TXPDrawCaptionFlags flags;
  if (!enabled && sunkenDisabled) flags.Include(dcfSunkenDisabled);
  if (wordWrap) flags.Include(dcfMultiline);
  if (!showAccelChar) flags.Include(dcfNoPrefix);
  if (smooth && enabled) {
    flags.Include(dcfSmoothText);
    flags.Include(dcfCustomUnderline);
  }
  if (orientation == xtoVertical) flags.Include(dcfVertical);
  if (orientation == xtoVerticalClockwise) {
    flags.Include(dcfVertical);
    flags.Include(dcfVertClockwise);
  }
  return flags;
}

TSize ScaledGlyphSize(const TPicture* glyph, int scaleM, int scaleD) {
  if (!HasGraphic(glyph)) return {};
  // MulDiv rounds to the nearest integer: a side of 15 at 5 / 4 is 18.75 and becomes 19.
  return {MulDiv(glyph->Width(), scaleM, scaleD), MulDiv(glyph->Height(), scaleM, scaleD)};
}

// Picks the corner and shortens the text first, then shifts the glyph across the text. For a 100 x
// 40 rectangle at (0, 0), a 16 x 16 glyph, xglLeft, xtoDefault and tlCenter, the text starts at 16
// + 3 = 19, spare is 40 - 16 = 24, the shift is 12 and the glyph covers (0, 12) to (16, 28).
TLabelGlyphPlacement PlaceLabelGlyph(const TRect& rect, TSize glyphSize, TXPGlyphLayout glyphLayout,
                                     TXPTextOrientation orientation, TTextLayout layout) {
  const int w = glyphSize.cx, h = glyphSize.cy;
  TLabelGlyphPlacement p;
  p.TextRect = rect;
  const TPoint topLeft{rect.Left, rect.Top}, topRight{rect.Right - w, rect.Top};
  const TPoint bottomLeft{rect.Left, rect.Bottom - h}, bottomRight{rect.Right - w, rect.Bottom - h};
  TPoint at;
  if (glyphLayout == xglLeft) {
    switch (orientation) {
      case xtoDefault: at = topLeft; p.TextRect.Left += w + kGlyphSpacing; break;
      case xtoVertical: at = bottomLeft; p.TextRect.Bottom -= h + kGlyphSpacing; break;
      case xtoVerticalClockwise: at = topRight; p.TextRect.Top += h + kGlyphSpacing; break;
    }
  } else {
    switch (orientation) {
      case xtoDefault: at = topRight; p.TextRect.Right -= w + kGlyphSpacing; break;
      case xtoVertical: at = topLeft; p.TextRect.Top += h + kGlyphSpacing; break;
      case xtoVerticalClockwise: at = bottomRight; p.TextRect.Bottom -= h + kGlyphSpacing; break;
    }
  }
  // Across the text by Layout: the text's top is the rectangle's top, left or right.
  const int spare = IsVertical(orientation) ? p.TextRect.Width() - w : p.TextRect.Height() - h;
  // A glyph larger than the rectangle makes spare negative: 30 - 40 = -10 gives a centre shift of
  // -5, so the glyph sticks out by 5 on both sides.
  const int shift = layout == TTextLayout::tlCenter ? spare / 2 : layout == TTextLayout::tlBottom ? spare : 0;
  switch (orientation) {
    case xtoDefault: at.Y += shift; break;
    case xtoVertical: at.X += shift; break;
    // Both clockwise corners lie on the right edge, where the text has its top, so the shift goes
    // left.
    case xtoVerticalClockwise: at.X -= shift; break;
  }
  p.GlyphRect = Bounds(at.X, at.Y, w, h);
  return p;
}

TRect CalcLabelTextRect(TCanvas& canvas, const TRect& rect, std::string_view caption, TFont& font, bool wordWrap,
                        bool smoothDraw, TEllipsisPosition ellipsis, TXPTextOrientation orientation, bool showAccelChar,
                        bool enabled, bool sunkenDisabled, const TPicture* glyph, int scaleM, int scaleD) {
  std::string text(caption);
  // An empty caption still measures one line high.
  if (text.empty() || (showAccelChar && text == "&")) text += ' ';
  const TXPDrawCaptionFlags flags =
      LabelCaptionFlags(enabled, sunkenDisabled, showAccelChar, orientation, smoothDraw, wordWrap);
  TSize size = MeasureControlText(canvas, rect, text, font, flags, ellipsis, 100);
  const TSize g = ScaledGlyphSize(glyph, scaleM, scaleD);
  // A 60 x 13 horizontal caption with a 16 x 16 glyph takes 60 + 16 + 3 = 79 by max(13, 16) = 16.
  // Without a glyph the spacing is left out too.
  if (g.cx > 0 || g.cy > 0) {
    if (IsVertical(orientation)) {
      size.cx = std::max(size.cx, g.cx);
      size.cy += g.cy + kGlyphSpacing;
    } else {
      size.cx += g.cx + kGlyphSpacing;
      size.cy = std::max(size.cy, g.cy);
    }
  }
  return Bounds(rect.Left, rect.Top, size.cx, size.cy);
}

// ---- The label ----------------------------------------------------------------------------------

TXPCustomLabel::TXPCustomLabel(TComponent* owner)
    : TCustomLabel(owner),
      FGlyph(std::make_unique<TPicture>()),
      FGlyphDisabled(std::make_unique<TPicture>()),
      FHotTrack(std::make_unique<TXPHotTrack>()) {
  ControlStyle |= csDisplayDragImage;
  SetTransparent(true);
  // The state MouseLeave puts back. Dispatch, ParentFontChanged and CursorChanged keep it current
  // when the label's own settings change.
  FSavedFontColor = FFont.Color();
  FSavedFontStyle = FFont.Style();
  FSavedParentFont = FParentFont;
  FSavedCursor = FCursor;
}

// The hint window was created with a pointer to this label, so it goes while the label is still
// whole. Left to member destruction, it would outlive the members declared after it, such as
// FLinkAddress.
TXPCustomLabel::~TXPCustomLabel() { FHintWindow.reset(); }

void TXPCustomLabel::SizeAndRepaint() {
  AdjustBounds();
  Invalidate();
}

void TXPCustomLabel::SetGlyph(const TPicture* value) {
  FGlyph->Assign(value);
  UpdateDisabledGlyph();
  SizeAndRepaint();
}

void TXPCustomLabel::SetGlyphLayout(TXPGlyphLayout value) {
  if (value == FGlyphLayout) return;
  FGlyphLayout = value;
  SizeAndRepaint();
}

void TXPCustomLabel::SetHotTrack(const TXPHotTrack* value) {
  FHotTrack->Assign(value);
  Invalidate();
}

void TXPCustomLabel::SetOrientation(TXPTextOrientation value) {
  if (value == FOrientation) return;
  // An 80 x 16 label turned vertical becomes 16 x 80; a change between the two vertical directions
  // keeps the size. While loading, the bounds are left as they were set.
  const bool exchange = IsVertical(value) != IsVertical(FOrientation) && !(FComponentState & csLoading);
  // Set before SetBounds, because a resize runs AdjustBounds, which must measure with the new
  // orientation.
  FOrientation = value;
  if (exchange) SetBounds(FLeft, FTop, FHeight, FWidth);
  SizeAndRepaint();
}

void TXPCustomLabel::SetSmoothDraw(bool value) {
  if (value == FSmoothDraw) return;
  FSmoothDraw = value;
  SizeAndRepaint();
}

void TXPCustomLabel::SetSunkenDisabled(bool value) {
  if (value == FSunkenDisabled) return;
  FSunkenDisabled = value;
  UpdateDisabledGlyph();
  SizeAndRepaint();
}

void TXPCustomLabel::InternalChange(const std::function<void()>& change) {
  const TFlagScope internal(FInternalChange);
  change();
}

void TXPCustomLabel::AdjustBounds() {
  // Resize calls AdjustBounds, so a resize made by the framework's sizing comes back here and must
  // end at once instead of recursing.
  if (FAdjusting) return;
  const TFlagScope adjusting(FAdjusting);
  TCustomLabel::AdjustBounds();
}

void TXPCustomLabel::Loaded() {
  TCustomLabel::Loaded();
  // Glyph() hands out the picture itself, so a glyph filled in without SetGlyph gets its disabled
  // copy here.
  UpdateDisabledGlyph();
}

void TXPCustomLabel::ChangeScale(int M, int D) {
  if (M > 0 && D > 0 && M != D) {
    // The products are formed in 64 bits, where two ints cannot overflow. From 5 / 4, scaling by 6
    // / 5 gives 30 / 20, and the divisor 10 reduces it to 3 / 2. If a reduced factor still exceeds
    // an int, both old factors stay while the framework's scaling goes ahead.
    const int64_t m = static_cast<int64_t>(FScaleM) * M, d = static_cast<int64_t>(FScaleD) * D;
    const int64_t g = std::gcd(m, d);
    // Kept in lowest terms, the factors stay small however often a label is scaled.
    if (m / g <= INT32_MAX && d / g <= INT32_MAX) {
      FScaleM = static_cast<int>(m / g);
      FScaleD = static_cast<int>(d / g);
    }
  }
  TCustomLabel::ChangeScale(M, D);
  SizeAndRepaint();
}

void TXPCustomLabel::Resize() {
  TCustomLabel::Resize();
  AdjustBounds();
}

void TXPCustomLabel::ParentFontChanged() {
  TCustomLabel::ParentFontChanged();
  if (!FInternalChange) FSavedParentFont = FParentFont;
  AdjustBounds();
}

void TXPCustomLabel::CursorChanged() {
  TCustomLabel::CursorChanged();
  if (!FInternalChange) FSavedCursor = FCursor;
}

void TXPCustomLabel::Dispatch(TMessage& msg) {
  switch (msg.Msg) {
    case CM_FONTCHANGED:
      // The label's own font: a font set on the label no longer follows the parent's either.
      if (!FInternalChange) {
        FSavedFontColor = FFont.Color();
        FSavedFontStyle = FFont.Style();
        FSavedParentFont = FParentFont;
      }
      TCustomLabel::Dispatch(msg);
      return;
    case CM_ENABLEDCHANGED:
      TCustomLabel::Dispatch(msg);
      // Smooth drawing applies to an enabled label only, so the measured size can change with the
      // enabled state.
      AdjustBounds();
      return;
    default: TCustomLabel::Dispatch(msg); return;
  }
}

void TXPCustomLabel::Click() {
  TCustomLabel::Click();
  // xlsCustom is left out because NavigateLink would call OnClick, which belongs to the
  // framework's click.
  if (FLinkStyle != xlsCustom) NavigateLink();
}

void TXPCustomLabel::NavigateLink() {
  // This also keeps OnClick from running when NavigateLink is called directly with xlsCustom.
  if (FLinkAddress.empty()) return;
  switch (FLinkStyle) {
    case xlsCustom:
      if (OnClick) OnClick(this);
      return;
    case xlsNavigate:
      // Calls a local copy, so a routine that installs another one does not destroy itself while
      // it runs.
      if (TLabelLinkRoutine routine = NavigateRoutine()) routine(FLinkAddress);
      return;
    case xlsNavigateInNewWindow:
      if (TLabelLinkRoutine routine = NavigateInNewWindowRoutine()) routine(FLinkAddress);
      return;
    case xlsOpenExternally: OpenAddressExternally(FLinkAddress); return;
  }
}

void TXPCustomLabel::ActionChange(::TObject* sender, bool checkDefaults) {
  TCustomLabel::ActionChange(sender, checkDefaults);
  if (auto* action = dynamic_cast<TCustomAction*>(sender)) {
    TCustomActionList* list = action->ActionList();
    TCustomImageList* images = list ? list->Images() : nullptr;
    // An action without a list, images or a valid index leaves the present glyph alone.
    if (images && action->ImageIndex() >= 0 && action->ImageIndex() < images->Count())
      LoadGlyphFromImageList(images, action->ImageIndex());
  }
  Invalidate();
}

void TXPCustomLabel::LoadGlyphFromImageList(TCustomImageList* images, int index) {
  if (!images || index < 0 || index >= images->Count()) return;
  TBitmap& bitmap = FGlyph->Bitmap();
  bitmap.SetSize(images->Width(), images->Height());
  TCanvas& c = bitmap.Canvas();
  // The fill wipes the previous glyph from the bitmap. Pixels the image leaves bare stay fuchsia,
  // and UpdateDisabledGlyph then turns on transparent drawing.
  c.Brush().SetColor(clFuchsia);
  c.Brush().SetStyle(TBrushStyle::bsSolid);
  c.FillRect(Rect(0, 0, images->Width(), images->Height()));
  images->Draw(c, 0, 0, index);
  UpdateDisabledGlyph();
  SizeAndRepaint();
}

void TXPCustomLabel::UpdateDisabledGlyph() {
  // This changes the normal glyph as well, before it is copied. For an empty picture the cast of a
  // null graphic gives null and the step is skipped.
  if (auto* bitmap = dynamic_cast<TBitmap*>(FGlyph->Graphic())) {
    bitmap->SetPixelFormat(TPixelFormat::pf32bit);
    bitmap->SetTransparent(true);
  }
  // Starting from the glyph each time keeps repeated calls from greying an already grey copy.
  // Graphics of other kinds remain plain copies.
  FGlyphDisabled->Assign(FGlyph.get());
  TGraphic* copy = FGlyphDisabled->Graphic();
  if (auto* alpha = dynamic_cast<TAlphaBitmap*>(copy)) {
    alpha->SetMonochrome(true);
  } else if (auto* bitmap = dynamic_cast<TBitmap*>(copy); bitmap && !bitmap->Empty()) {
    bitmap->SetPixelFormat(TPixelFormat::pf32bit);
    if (FSunkenDisabled) MakeBitmapGrayscale(bitmap);
    else MakeBitmapDisabled(bitmap);
  }
}

void TXPCustomLabel::MouseEnter(TMessage& msg) {
  TCustomLabel::MouseEnter(msg);
  // Comes before the enabled test, so a disabled label reveals its caption too, and before the hot
  // font is set, so the caption is measured in the font the label had until now.
  if (FRevealCaptionInHint) ShowRevealHint();
  if (!FEnabled) return;
  InternalChange([&] {
    if (FHotTrack->TrackFontColor) FFont.SetColor(FHotTrack->HotFontColor);
    if (FHotTrack->TrackFontStyle) FFont.SetStyle(FHotTrack->HotFontStyle);
    if (FHotTrack->TrackCursor) SetCursor(FHotTrack->HotCursor);
  });
}

void TXPCustomLabel::MouseLeave(TMessage& msg) {
  TCustomLabel::MouseLeave(msg);
  FHintWindow.reset();
  // There is no enabled test here: a label disabled under the mouse must still get its own font
  // and cursor back.
  InternalChange([&] {
    if (FHotTrack->TrackFontColor) FFont.SetColor(FSavedFontColor);
    if (FHotTrack->TrackFontStyle) FFont.SetStyle(FSavedFontStyle);
    // Comes last, because setting colour or style can end the following of the parent's font.
    if (FHotTrack->TrackFontColor || FHotTrack->TrackFontStyle) SetParentFont(FSavedParentFont);
    if (FHotTrack->TrackCursor) SetCursor(FSavedCursor);
  });
}

void TXPCustomLabel::ShowRevealHint() {
  TXPDrawCaptionFlags flags;
  if (FWordWrap) flags.Include(dcfMultiline);
  TSize size;
  const TRect client = ClientRect();
  WithScreenCanvas([&](TCanvas& canvas) {
    size = MeasureControlText(canvas, client, FText, FFont, flags, TEllipsisPosition::epNone, 100);
  });
  // A caption exactly as wide as the label counts as fitting.
  if (FWidth >= size.cx) return;
  FHintWindow = std::make_unique<TLabelHintWindow>(nullptr, this);
  FHintWindow->SetBorderWidth(2);
  const TPoint origin = ClientToScreen({0, 0});
  // For a label at screen position (200, 300) and a caption of 80 x 13, the window goes to (199,
  // 299) with a size of 84 x 17.
  FHintWindow->ActivateHint(Bounds(origin.X - 1, origin.Y - 1, size.cx + 4, size.cy + 4), FText);
}

TSize TXPCustomLabel::CalculateAutoSize(std::string_view caption, int width, TFont& font, bool wordWrap,
                                        bool smoothDraw, TEllipsisPosition ellipsis, TXPTextOrientation orientation,
                                        bool showAccelChar, bool sunkenDisabled, const TPicture* glyph, int scaleM,
                                        int scaleD) {
  TRect r;
  WithScreenCanvas([&](TCanvas& canvas) {
    r = CalcLabelTextRect(canvas, Rect(0, 0, width, 0), caption, font, wordWrap, smoothDraw, ellipsis, orientation,
                          showAccelChar, true, sunkenDisabled, glyph, scaleM, scaleD);
  });
  return {r.Width(), r.Height()};
}

void TXPCustomLabel::DoDrawText(TRect& rect, UINT flags) {
  TCanvas& canvas = Canvas();
  // The measuring pass only rewrites rect and draws nothing.
  if (flags & DT_CALCRECT) {
    rect = CalcLabelTextRect(canvas, rect, FText, FFont, FWordWrap, FSmoothDraw, FEllipsisPosition, FOrientation,
                             ShowAccelChar, FEnabled, FSunkenDisabled, FGlyph.get(), FScaleM, FScaleD);
    return;
  }
  TPicture& picture = FEnabled ? *FGlyph : *FGlyphDisabled;
  canvas.SetFont(FFont);
  const TColor color = !FEnabled && !FSunkenDisabled ? clBtnFace : FFont.Color();
  TRect textRect = rect;
  // Placement follows the normal glyph even when the label is disabled, so the caption does not
  // move with the enabled state, and its room is kept if the disabled picture is empty.
  if (HasGraphic(FGlyph.get())) {
    const TLabelGlyphPlacement place =
        PlaceLabelGlyph(rect, ScaledGlyphSize(FGlyph.get(), FScaleM, FScaleD), FGlyphLayout, FOrientation, FLayout);
    if (HasGraphic(&picture)) canvas.StretchDraw(place.GlyphRect, picture.Graphic());
    textRect = place.TextRect;
  }
  DrawControlText(canvas, textRect, FText, FFont, color, FAlignment, FLayout,
                  LabelCaptionFlags(FEnabled, FSunkenDisabled, ShowAccelChar, FOrientation, FSmoothDraw, FWordWrap),
                  FEllipsisPosition, 100);
}
