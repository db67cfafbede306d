// The Vista speed button.
#include "gui/panels/VistaControls.h"

#include <algorithm>

#include "platform/gui/Forms.h"
#include "platform/gui/Messages.h"
#include "xp/XPGraphics.h"
#include "xp/XPImageLists.h"
#include "xp/XPLookAndFeel.h"
#include "xp/XPUtils.h"
#include "xp/controls/XPExtCtrlsResources.h"

using namespace gui;

namespace {

// The custom image's frames are nine-patches with these margins.
const TRect kCustomInner{4, 4, -5, -5};  // right and bottom: from the frame's far edges
// The shared speed-button image's frames (20 x 23) with 4-pixel margins.
const TRect kSharedInner{4, 4, 16, 19};

}  // namespace

TVistaCustomSpeedButton::TVistaCustomSpeedButton(TComponent* owner)
    : TXPCustomSpeedButton(owner),
      FBitmapNormal(std::make_unique<TBitmap>()),
      FBitmapHot(std::make_unique<TBitmap>()),
      FCustomImage(std::make_unique<TAlphaBitmap>()) {
  SetFlat(true);
  SetMargin(8);
  SetSpacing(8);
  TabStop = true;
  // Called directly because SetLookAndFeel returns early when the value equals the field's
  // default, which would leave the button kind unset.
  ApplyLookAndFeel();
  // CustomImage() hands out the bitmap itself, so edits made there reach the screen through this
  // handler. The other looks do not draw the image and need no repaint.
  FCustomImage->OnChange = [this](::TObject*) {
    if (FLookAndFeel == xlfCustom) Invalidate();
  };
  FontChanged();
  SetBounds(Left(), Top(), 48, 48);
}

// The handler captures this, so it is taken off before the members go and a late change cannot
// reach a half-destroyed button.
TVistaCustomSpeedButton::~TVistaCustomSpeedButton() { FCustomImage->OnChange = nullptr; }

void TVistaCustomSpeedButton::SetCustomImage(const TGraphic* image) {
  FCustomImage->Assign(image);
  if (FLookAndFeel == xlfCustom) Invalidate();
}

void TVistaCustomSpeedButton::SetHintCaption(std::string_view value) {
  if (value == FHintCaption) return;
  FHintCaption = std::string(value);
  if (FOptions & vsbDrawHintCaption) Invalidate();
}

void TVistaCustomSpeedButton::SetHintCaptionRows(int value) {
  if (value == FHintCaptionRows) return;
  // A negative count is stored as 0, which makes CalcButtonLayout add no height for the hint
  // caption.
  FHintCaptionRows = std::max(0, value);
  Invalidate();
}

void TVistaCustomSpeedButton::SetLookAndFeel(TXPLookAndFeel value) {
  if (value == FLookAndFeel) return;
  FLookAndFeel = value;
  ApplyLookAndFeel();
  Invalidate();
}

void TVistaCustomSpeedButton::SetOptions(TVistaSpeedButtonOptions value) {
  if (value == FOptions) return;
  FOptions = value;
  // Invalidate would not be enough: the frame and hot-face options are painted into the prepared
  // bitmaps, which Redraw builds again.
  Redraw(xrrChanged);
}

void TVistaCustomSpeedButton::ApplyLookAndFeel() { SetKind(FLookAndFeel == xlfNative ? xskFading : xskStandard); }

void TVistaCustomSpeedButton::FontChanged() {
  // The size is three quarters of the button's, rounded down: 12 gives 9, 9 gives 6. Changes made
  // through HintFont() last until the next CM_FONTCHANGED, which copies the button's font over
  // them.
  FHintFont.Assign(&Font());
  FHintFont.SetSize(Font().Size() * 3 / 4);
}

// A 120 x 20 strip has frames 20 wide, so state 2 gives {40, 0, 60, 20}. A square image counts as
// a vertical strip, and pixels left over from the division by 6 belong to no frame. The state is
// not range-checked; it must be 0 to 5.
TRect TVistaCustomSpeedButton::CustomFrameRect(int drawState) {
  const int w = FCustomImage->Width(), h = FCustomImage->Height();
  if (FCustomImage->Empty() || w <= 0 || h <= 0) return {};
  if (w > h) {
    const int frame = w / 6;
    return TRect{drawState * frame, 0, (drawState + 1) * frame, h};
  }
  const int frame = h / 6;
  return TRect{0, drawState * frame, w, (drawState + 1) * frame};
}

// ---- Faces -------------------------------------------------------------------------------------------

void TVistaCustomSpeedButton::FillBackground(TBitmap& face) {
  face.SetPixelFormat(TPixelFormat::pf32bit);
  face.SetSize(Width(), Height());
  TCanvas& canvas = face.Canvas();
  // The faces are later copied whole over the button, so transparency is made by painting the
  // parent's background into the bitmap. A change behind the button shows only after the faces are
  // built again.
  if (Transparent() && Parent()) {
    PaintParentBackground(this, canvas.Handle(), nullptr);
  } else {
    canvas.Brush().SetColor(Color());
    canvas.FillRect(TRect{0, 0, Width(), Height()});
  }
}

void TVistaCustomSpeedButton::BuildNormalImage() {
  FillBackground(*FBitmapNormal);
  if (!(FOptions & vsbDrawInactiveFrame)) return;
  TCanvas& canvas = FBitmapNormal->Canvas();
  canvas.Pen().SetStyle(TPenStyle::psSolid);
  canvas.Pen().SetColor(Enabled() ? BlendColors(clHotLight, clWindow, 0.5) : XPShadowColor);
  // With a clear brush RoundRect draws only the outline and leaves the background alone. The solid
  // style is put back because FillBackground fills with this same brush on the next build.
  canvas.Brush().SetStyle(TBrushStyle::bsClear);
  canvas.RoundRect(0, 0, Width(), Height(), 5, 5);
  canvas.Brush().SetStyle(TBrushStyle::bsSolid);
}

void TVistaCustomSpeedButton::BuildHotImage() {
  FillBackground(*FBitmapHot);
  if (!(FOptions & vsbDrawActiveButton)) return;
  TCanvas& canvas = FBitmapHot->Canvas();
  const TRect client{0, 0, Width(), Height()};
  if (GetLookAndFeelMode() == TLookAndFeelMode::lmOwnLook) {
    if (TAlphaImage* shared = GetSpeedButtonImage()) {
      // The frames lie one below the other, 23 pixels each: state 2 takes rows 46 to 69. The state
      // is read at build time, so the hot face must be rebuilt when it changes.
      const int state = GetDrawState();
      DrawNinePatchBitmap(client, kSharedInner, TRect{0, state * 23, 20, (state + 1) * 23}, true, shared->Handle(),
                          canvas.Handle());
    }
    return;
  }
  // The classic look (platform styles are never active): an edge by the pressed state.
  TRect edge = client;
  // State 2 and states from 4 up count as pressed; DrawContent and Paint use the same test to
  // shift by one pixel, so the three must agree.
  DrawEdge(canvas.Handle(), edge, GetDrawState() == 2 || GetDrawState() >= 4 ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
}

void TVistaCustomSpeedButton::Redraw(TXPRedrawReason reason) {
  // Nothing is built while loading, without a window or at zero size; DrawFadingFace makes up for
  // it when the sizes differ. Building comes before the base call so that any painting it causes
  // finds current faces.
  if ((ComponentState() & csLoading) == 0 && HandleAllocated() && Width() > 0 && Height() > 0) {
    BuildNormalImage();
    BuildHotImage();
  }
  TXPCustomSpeedButton::Redraw(reason);
}

void TVistaCustomSpeedButton::DrawFadingFace(TCanvas& canvas, const TRect&) {
  if (FBitmapNormal->Width() != Width() || FBitmapNormal->Height() != Height()) {
    BuildNormalImage();
    BuildHotImage();
  }
  HDC dc = canvas.Handle();
  const int w = Width(), h = Height();
  // Step 4 of 8 gives 127 and step 8 gives 255; the clamp keeps a step outside 0 to 8 from
  // wrapping in the byte.
  const uint8_t alpha = static_cast<uint8_t>(std::clamp(FFadeStep * 255 / 8, 0, 255));
  switch (FFadeMode) {
    case xpfade::TXPFadeMode::xfmNone:
      BitBlt(dc, 0, 0, w, h, FBitmapNormal->Canvas().Handle(), 0, 0, SRCCOPY);
      break;
    case xpfade::TXPFadeMode::xfmFadeIn:
      BitBlt(dc, 0, 0, w, h, FBitmapNormal->Canvas().Handle(), 0, 0, SRCCOPY);
      AlphaBlendDC(dc, 0, 0, w, h, FBitmapHot->Canvas().Handle(), 0, 0, alpha, 0);
      break;
    // Fading out swaps the layers: the hot face lies below and the normal one covers it more as
    // the step grows.
    default:
      BitBlt(dc, 0, 0, w, h, FBitmapHot->Canvas().Handle(), 0, 0, SRCCOPY);
      AlphaBlendDC(dc, 0, 0, w, h, FBitmapNormal->Canvas().Handle(), 0, 0, alpha, 0);
      break;
  }
}

void TVistaCustomSpeedButton::DrawStandardFace(TCanvas& canvas, const TRect& face) {
  if (FLookAndFeel != xlfCustom) {
    TXPCustomSpeedButton::DrawStandardFace(canvas, face);
    return;
  }
  if (FCustomImage->Empty()) return;
  const TRect source = CustomFrameRect(GetDrawState());
  // The negative right and bottom margins are added to the frame's size, so a 20 x 20 frame gives
  // {4, 4, 15, 15}, relative to the frame and not to the strip.
  const TRect inner{kCustomInner.Left, kCustomInner.Top, source.Width() + kCustomInner.Right,
                    source.Height() + kCustomInner.Bottom};
  DrawNinePatchBitmap(TRect{0, 0, Width(), Height()}, inner, source, true, FCustomImage->Handle(), canvas.Handle());
}

// ---- Content -----------------------------------------------------------------------------------------

void TVistaCustomSpeedButton::CalcButtonLayout(TCanvas& canvas, const TRect& content, TPoint& glyphPos,
                                               TRect& captionRect) {
  if (!(FOptions & vsbDrawHintCaption)) {
    TXPCustomSpeedButton::CalcButtonLayout(canvas, content, glyphPos, captionRect);
    return;
  }
  // Laid out as the caption followed by HintCaptionRows lines: the caption moves up by half of
  // them and the rectangle takes them in below it.
  TXPCustomSpeedButton::CalcButtonLayout(canvas, content, glyphPos, captionRect);
  canvas.SetFont(Font());
  const int extra = canvas.TextHeight("0") * FHintCaptionRows;
  // Subtracting the half already used sends an odd pixel to the bottom: 17 extra pixels move the
  // top up by 8 and the bottom down by 9.
  captionRect.Top -= extra / 2;
  captionRect.Bottom += extra - extra / 2;
  captionRect.Right = std::min(captionRect.Right, ClientRect().Right - 3);
}

TXPDrawCaptionFlags TVistaCustomSpeedButton::GetTextDrawFlags() {
  TXPDrawCaptionFlags flags = TXPCustomSpeedButton::GetTextDrawFlags();
  // Meant for the hint caption; DrawContent takes the flag off again for the caption, which stays
  // on one line.
  if (FOptions & vsbDrawHintCaption) flags = flags + dcfMultiline;
  return flags;
}

void TVistaCustomSpeedButton::DrawContent(TCanvas& canvas, const TRect& face, TColor color) {
  if (!(FOptions & vsbDrawHintCaption)) {
    TXPCustomSpeedButton::DrawContent(canvas, face, color);
    return;
  }
  TRect content{face.Left + 1, face.Top + 1, face.Right - 1, face.Bottom - 1};
  const int state = GetDrawState();
  if (state == 2 || state >= 4) content.Offset(1, 1);
  TPoint glyphPos;
  TRect captionRect;
  CalcButtonLayout(canvas, content, glyphPos, captionRect);
  const TSize glyph = GlyphSize();
  if (glyph.cx > 0 && glyph.cy > 0) DrawGlyph(canvas, glyphPos);
  TRect clipped;
  // When the caption lies wholly outside the content nothing more is drawn, and LastCaptionRect
  // and LastHintRect keep their earlier values.
  if (!IntersectRect(clipped, captionRect, content)) return;
  if (Enabled() && Kind() == xskFading) color = xpfade::FadeColor(color, FFadeMode, FFadeStep, FFadeStrength);
  // The area is halved whatever the number of rows: from 10 to 50 the caption gets 10 to 30. The
  // hint starts at 30 and runs to the content's right and bottom edges, so it may be wider than
  // the caption.
  const int middle = clipped.Top + clipped.Height() / 2;
  FLastCaptionRect = TRect{clipped.Left, clipped.Top, clipped.Right, middle};
  FLastHintRect = TRect{clipped.Left, middle, content.Right, content.Bottom};
  DrawControlText(canvas, FLastCaptionRect, Caption(), Font(), color, TAlignment::taLeftJustify,
                  TTextLayout::tlCenter, GetTextDrawFlags() - dcfMultiline, TEllipsisPosition::epNone, 100);
  DrawControlText(canvas, FLastHintRect, FHintCaption, FHintFont, color, TAlignment::taLeftJustify,
                  TTextLayout::tlTop, GetTextDrawFlags(), TEllipsisPosition::epNone, 100);
}

void TVistaCustomSpeedButton::Paint() {
  TXPCustomSpeedButton::Paint();
  if (!(FOptions & vsbDrawFocusRect) || !Focused()) return;
  TRect focus{3, 3, Width() - 3, Height() - 3};
  const int state = GetDrawState();
  if (state == 2 || state >= 4) focus.Offset(1, 1);
  Canvas().Brush().SetStyle(TBrushStyle::bsClear);
  Canvas().DrawFocusRect(focus);
  Canvas().Brush().SetStyle(TBrushStyle::bsSolid);
}

// ---- Input -------------------------------------------------------------------------------------------

void TVistaCustomSpeedButton::DoClick() {
  if (!Enabled()) return;
  // Set before the base handles the click, so whatever runs there can still change the form's
  // result. A button left at mrNone writes mrNone to the form.
  if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(FModalResult);
  TXPCustomSpeedButton::DoClick();
}

void TVistaCustomSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::mbLeft && !Focused()) {
    if (CanFocus()) SetFocus();
    // Asked again because SetFocus can fail or the focus can be moved elsewhere while it changes.
    if (!Focused()) return;  // a button that cannot take the focus drops the press
  }
  TXPCustomSpeedButton::MouseDown(button, shift, x, y);
}

void TVistaCustomSpeedButton::KeyDown(WORD& key, TShiftState shift) {
  if (key == VK_SPACE || key == VK_RETURN) {
    // Zeroing the key marks it as handled, so nothing after this acts on it.
    key = 0;
    DoClick();
    return;
  }
  TXPCustomSpeedButton::KeyDown(key, shift);
}

void TVistaCustomSpeedButton::Dispatch(TMessage& msg) {
  switch (msg.Msg) {
    case CM_WANTSPECIALKEY:
      // Claiming Enter brings it to KeyDown here instead of letting the form use it for its
      // default button.
      if (msg.WParam == VK_RETURN) {
        msg.Result = 1;
        return;
      }
      break;
    case WM_GETDLGCODE:
      // Arrows and characters come to the button rather than to dialog navigation; Tab is not
      // claimed, so it still moves the focus.
      msg.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
      return;
    default:
      break;
  }
  // The base goes first so that the steps below, such as FontChanged reading Font(), see the state
  // it has updated.
  TXPCustomSpeedButton::Dispatch(msg);
  switch (msg.Msg) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Invalidate();
      break;
    case CM_FONTCHANGED:
      FontChanged();
      break;
    case CM_COLORCHANGED:
    case CM_PARENTCOLORCHANGED:
      // Colours are painted into the prepared faces, so they have to be rebuilt; a focus change
      // only needs the repaint above, as Paint draws the focus rectangle.
      Redraw(xrrChanged);
      break;
    default:
      break;
  }
}
