/*
 * Paints a scroll bar and drives it from a minimum, a maximum, a page size and a position.
 * Position changes from mouse, keys and timer go through SetPosition to SetParams, which clamps
 * the value and calls Change; the scroll handler is offered the position and may alter it.
 * ThumbSpan turns the numbers into pixels, and hit testing, dragging and painting use that same
 * geometry, so they agree on where the thumb lies. The button size is stored layout state and must
 * be refreshed when bounds, kind, look or window change. Bitmaps for the module's own look are
 * loaded on demand and shared between bars.
 */
#include "xp/controls/XPScrolls.h"

#include "base/RT_Numbers.h"
#include "xp/XPAlphaImageStream.h"
#include "xp/XPControlManager.h"
#include "xp/XPGraphics.h"
#include "xp/XPLookAndFeel.h"
#include "xp/XPUtils.h"

using namespace gui;

namespace xpscrolls {
namespace {

// The enumerators index both kBitmapNames and TImages::Bitmaps, so a new bitmap needs its name at
// the same place in the table, before kBitmapCount.
enum TBitmapIndex {
  kArrowGlyphs, kArrows, kShaftH, kShaftV, kGripperH, kGripperV, kThumbH, kThumbV, kBitmapCount
};
constexpr const char* kBitmapNames[kBitmapCount] = {
    "SCROLLARROWGLYPHS",           "SCROLLARROWS",          "SCROLLSHAFTHORIZONTAL", "SCROLLSHAFTVERTICAL",
    "SCROLLTHUMBGRIPPERHORIZONTAL", "SCROLLTHUMBGRIPPERVERTICAL", "SCROLLTHUMBHORIZONTAL", "SCROLLTHUMBVERTICAL"};

struct TImages {
  std::unique_ptr<TBitmap> Bitmaps[kBitmapCount];
  TAlphaImage* Pattern = nullptr;  // owned by the control manager's list until freed here
  ~TImages() { delete Pattern; }
};

TImages*& Loaded() {
  static TImages* images = nullptr;
  return images;
}

TImages& Images() {
  TImages*& images = Loaded();
  if (!images) {
    // The set is built in a local owner and published only when complete, so an exception part-way
    // frees what was loaded and leaves the pointer null for another try.
    auto fresh = std::make_unique<TImages>();
    for (int i = 0; i < kBitmapCount; ++i) {
      fresh->Bitmaps[i] = std::make_unique<TBitmap>();
      fresh->Bitmaps[i]->LoadFromResourceName(ControlLibraryResourceModule(), kBitmapNames[i]);
    }
    TXPControlManager::CreateAndPrepareAlphaImage(fresh->Pattern, "STDSCROLLPATTERN");
    images = fresh.release();
  }
  return *images;
}

}  // namespace

TBitmap* TResourceManager::ArrowGlyphs() { return Images().Bitmaps[kArrowGlyphs].get(); }
TBitmap* TResourceManager::Arrows() { return Images().Bitmaps[kArrows].get(); }
TAlphaImage* TResourceManager::ScrollPattern() { return Images().Pattern; }
TBitmap* TResourceManager::ShaftHorizontal() { return Images().Bitmaps[kShaftH].get(); }
TBitmap* TResourceManager::ShaftVertical() { return Images().Bitmaps[kShaftV].get(); }
TBitmap* TResourceManager::ThumbGripperHorizontal() { return Images().Bitmaps[kGripperH].get(); }
TBitmap* TResourceManager::ThumbGripperVertical() { return Images().Bitmaps[kGripperV].get(); }
TBitmap* TResourceManager::ThumbHorizontal() { return Images().Bitmaps[kThumbH].get(); }
TBitmap* TResourceManager::ThumbVertical() { return Images().Bitmaps[kThumbV].get(); }

void FreeScrollResources() {
  // Pointers obtained from the accessors die here. Resetting to null lets a later accessor call
  // load the set again, and a second call then has nothing to delete.
  delete Loaded();
  Loaded() = nullptr;
}

}  // namespace xpscrolls

namespace {

constexpr UINT kFirstRepeatMs = 200;
constexpr UINT kRepeatMs = 30;

TColor Pick(TColor c, TColor fallback) { return c == clDefault ? fallback : c; }

// A 17 x 17 cell of row `state`, nine-patched into the rectangle.
void DrawCell(HDC dc, TBitmap* bitmap, const TRect& dest, int state, int cellW, int cellH, const TRect& inner) {
  if (!bitmap || bitmap->Empty()) return;
  DrawNinePatchBitmap(dest, inner, TRect{0, state * cellH, cellW, (state + 1) * cellH}, false, bitmap, dc);
}

void KeyedGlyph(HDC dc, TBitmap* bitmap, const TRect& dest, int row, int size) {
  if (!bitmap || bitmap->Empty()) return;
  HDC src = bitmap->Canvas().Handle();
  // The strip's top-left pixel gives the transparent colour for every row, so all rows must share
  // that background colour.
  const TColor key = GetPixel(src, 0, 0);
  TransparentBlit(dc, (dest.Left + dest.Right - size) / 2, (dest.Top + dest.Bottom - size) / 2, src, 0, row * size, size,
                  size, key);
}

}  // namespace

TCustomXPScrollBar::TCustomXPScrollBar(TComponent* owner)
    : TXPCustomControl(owner),
      FTimer(std::make_unique<TTimer>(nullptr)),
      FArrowImage(std::make_unique<TPicture>()),
      FButtonImage(std::make_unique<TAlphaBitmap>()),
      FThumbImage(std::make_unique<TAlphaBitmap>()),
      FShaftImage(std::make_unique<TAlphaBitmap>()) {
  SetParentColor(false);
  FWidth = 121;
  FHeight = GetScrollBarSize();
  // UpdateButtonSize does nothing until a window handle exists, so this start value holds until
  // CreateHandle measures the bar.
  FBtnSize = GetScrollBarSize();
  TabStop = true;
  ControlStyle |= csOpaque;
  auto repaint = [this](::TObject*) {
    if (UsesCustomLook()) Invalidate();
  };
  FArrowImage->OnChange = repaint;
  FButtonImage->OnChange = repaint;
  FThumbImage->OnChange = repaint;
  FShaftImage->OnChange = repaint;
  FTimer->SetEnabled(false);
  FTimer->OnTimer = [this](::TObject*) { TimerTick(); };
}

TCustomXPScrollBar::~TCustomXPScrollBar() {
  // The handlers capture this. They are detached before the members go, so an image that reports a
  // change while being destroyed cannot call into a half-destroyed bar.
  FArrowImage->OnChange = nullptr;
  FButtonImage->OnChange = nullptr;
  FThumbImage->OnChange = nullptr;
  FShaftImage->OnChange = nullptr;
}

// ---- Range ----

void TCustomXPScrollBar::SetParams(int position, int min, int max) {
  // Returning when nothing changes also keeps a handler that sets the same position again from
  // causing another Change.
  if ((position == FPosition && min == FMin && max == FMax) || max < min) return;
  FMin = min;
  FMax = max;
  // The page is fitted to the new range first because FUsedMax depends on it. With 0 to 100 and a
  // page of 10 the last position is 100 - 9 = 91. A page as large as the range gives FUsedMax =
  // FMin, so the clamp below has a valid span.
  FPageSize = std::clamp(FPageSize, 0, FMax - FMin + 1);
  FUsedMax = FMax - std::max(FPageSize - 1, 0);
  FPosition = std::min(FUsedMax, std::max(FMin, position));
  Change();
  Invalidate();
}

void TCustomXPScrollBar::SetPageSize(int v) {
  v = std::clamp(v, 0, FMax - FMin + 1);
  if (v == FPageSize) return;
  FPageSize = v;
  FUsedMax = FMax - std::max(FPageSize - 1, 0);
  // A larger page can push FUsedMax below the position: with 0 to 9, a page of 4 leaves 6 as the
  // last one. The position is pulled back here directly, without Change.
  if (FPosition > FUsedMax) FPosition = std::max(FMin, FUsedMax);
  Invalidate();
}

void TCustomXPScrollBar::SetKind(TScrollBarKind v) {
  if (v == FKind) return;
  FKind = v;
  if (!(ComponentState() & csLoading)) {
    UpdateButtonSize();
    Invalidate();
  }
}

void TCustomXPScrollBar::SetBelongsToControl(bool v) {
  if (v == FBelongsToControl) return;
  FBelongsToControl = v;
  // CreateParams reads this flag to choose the window's edge, so the window has to be made anew
  // for it to take effect.
  RecreateWnd();
}

void TCustomXPScrollBar::SetShowButtons(bool v) {
  if (v == FShowButtons) return;
  FShowButtons = v;
  UpdateButtonSize();
  Invalidate();
}

void TCustomXPScrollBar::SetLookAndFeel(TXPLookAndFeel v) {
  if (v == FLookAndFeel) return;
  FLookAndFeel = v;
  UpdateButtonSize();
  Invalidate();
}

void TCustomXPScrollBar::Change() {
  if (OnChange) OnChange(this);
}

void TCustomXPScrollBar::Scroll(TScrollCode code, int& position) {
  if (OnScroll) OnScroll(this, code, position);
}

// ---- Layout ----

int TCustomXPScrollBar::Length() { return FKind == sbVertical ? ClientHeight() : ClientWidth(); }
int TCustomXPScrollBar::Breadth() { return FKind == sbVertical ? ClientWidth() : ClientHeight(); }

void TCustomXPScrollBar::UpdateButtonSize() {
  if (!HandleAllocated()) return;
  if (!FShowButtons && (UsesCustomLook() || GetLookAndFeelMode() != TLookAndFeelMode::lmStyle)) {
    FBtnSize = 0;
  } else {
    const int l = Length(), b = Breadth();
    // Buttons are square until the bar is shorter than two of them, then they split its length:
    // 121 x 17 gives 17, 30 x 17 gives 15.
    FBtnSize = l < 2 * b ? l / 2 : b;
  }
  Invalidate();
}

void TCustomXPScrollBar::SetBounds(int left, int top, int width, int height) {
  TXPCustomControl::SetBounds(left, top, width, height);
  UpdateButtonSize();
}

void TCustomXPScrollBar::RequestAlign() {
  TXPCustomControl::RequestAlign();
  const TScrollBarKind before = FKind;
  switch (Align()) {
    case TAlign::alTop:
    case TAlign::alBottom: FKind = sbHorizontal; break;
    case TAlign::alLeft:
    case TAlign::alRight: FKind = sbVertical; break;
    default: break;
  }
  // The parent placed the bar with the old kind; its buttons follow the new one.
  if (FKind != before) UpdateButtonSize();
}

void TCustomXPScrollBar::ChangeScale(int M, int D) {
  if (!FBelongsToControl) TXPCustomControl::ChangeScale(M, D);
}

void TCustomXPScrollBar::CreateParams(TCreateParams& params) {
  TXPCustomControl::CreateParams(params);
  if (GetLookAndFeelMode() == TLookAndFeelMode::lmClassic && !FBelongsToControl) params.ExStyle |= WS_EX_STATICEDGE;
}

void TCustomXPScrollBar::CreateHandle() {
  TXPCustomControl::CreateHandle();
  UpdateButtonSize();
}

TRect TCustomXPScrollBar::Along(int from, int to) {
  if (FKind == sbVertical) return TRect{0, from, ClientWidth(), to};
  return TRect{from, 0, to, ClientHeight()};
}

void TCustomXPScrollBar::ThumbSpan(int& offset, int& length) {
  const int l = Length(), b = Breadth();
  const int track = l - 2 * FBtnSize;
  // The thumb takes the page's share of the track but never less than the bar's breadth. For 121 x
  // 17 with 17 pixel buttons, 0 to 100 and a page of 1, the track is 87, the share rounds to 1 and
  // the thumb becomes 17 long.
  length = std::max(MulDiv(FPageSize, track, FMax - FMin + 1), b);
  FTrackThumbSize = length;
  // With a single reachable position the divisor below would be zero. Otherwise the thumb's free
  // travel maps to the range: position 50 in the example above gives 17 + 50 * 70 / 100 = 52.
  if (FMin == FUsedMax) offset = FBtnSize;
  else offset = FBtnSize + MulDiv(FPosition - FMin, track - length, FUsedMax - FMin);
}

TRect TCustomXPScrollBar::StartButtonRect() { return Along(0, FBtnSize); }
TRect TCustomXPScrollBar::EndButtonRect() { return Along(Length() - FBtnSize, Length()); }

TRect TCustomXPScrollBar::ThumbRect() {
  int offset, length;
  ThumbSpan(offset, length);
  return Along(offset, offset + length);
}

TRect TCustomXPScrollBar::BeforeThumbRect() {
  int offset, length;
  ThumbSpan(offset, length);
  return Along(FBtnSize, offset);
}

TRect TCustomXPScrollBar::AfterThumbRect() {
  int offset, length;
  ThumbSpan(offset, length);
  return Along(offset + length, Length() - FBtnSize);
}

TXPScrollElem TCustomXPScrollBar::ElementAt(TPoint p) {
  // Buttons are tested first and the thumb last, so they win where a very short bar makes the
  // thumb overlap them. At 30 x 17 the end button covers 15 to 30 and the thumb, at the minimum,
  // 15 to 32.
  if (StartButtonRect().Contains(p)) return pseStartButton;
  if (EndButtonRect().Contains(p)) return pseEndButton;
  if (BeforeThumbRect().Contains(p)) return pseBeforeThumb;
  if (AfterThumbRect().Contains(p)) return pseAfterThumb;
  if (ThumbRect().Contains(p)) return pseThumb;
  return pseNone;
}

// ---- Mouse and keys ----

void TCustomXPScrollBar::ScrollStep(TScrollCode code) {
  FTimer->SetInterval(kRepeatMs);
  int p = FPosition;
  switch (code) {
    case scLineUp: p -= SmallChange; break;
    case scLineDown: p += SmallChange; break;
    case scPageUp: p -= LargeChange; break;
    case scPageDown: p += LargeChange; break;
    case scTop: p = FMin; break;
    case scBottom: p = FUsedMax; break;
    default: break;
  }
  // The handler sees a position already within the range and may change it; it is called even when
  // the bar is at its end and p does not move. SetPosition clamps the result once more.
  p = std::clamp(p, FMin, std::max(FMin, FUsedMax));
  Scroll(code, p);
  SetPosition(p);
}

void TCustomXPScrollBar::TimerTick() { ScrollStep(FTimerCode); }

// Tracks the element under the pointer and decides whether the held element repeats. It runs on
// press, release, move, enter and leave, so leaving the held element stops the timer and coming
// back starts it again.
void TCustomXPScrollBar::UpdateHot(TPoint p) {
  FHot = ElementAt(p);
  Invalidate();
  if (FPressed == pseThumb) return;
  TRect pressedRect;
  switch (FPressed) {
    case pseStartButton: pressedRect = StartButtonRect(); break;
    case pseEndButton: pressedRect = EndButtonRect(); break;
    case pseBeforeThumb: pressedRect = BeforeThumbRect(); break;
    case pseAfterThumb: pressedRect = AfterThumbRect(); break;
    default: break;
  }
  const bool run = FPressed != pseNone && pressedRect.Contains(p);
  FTimer->SetEnabled(false);
  if (run) {
    TimerTick();
    // Must follow TimerTick, since ScrollStep has just set the interval to kRepeatMs.
    FTimer->SetInterval(kFirstRepeatMs);
    FTimer->SetEnabled(true);
  }
}

void TCustomXPScrollBar::WMLButtonDown(TMessage& m) {
  TXPCustomControl::Dispatch(m);
  auto* owner = dynamic_cast<TWinControl*>(Owner());
  // A bar that is part of a control hands the focus to its owner, so clicking it does not take the
  // keyboard away from that control.
  if (FBelongsToControl && owner) {
    if (owner->CanFocus()) owner->SetFocus();
  } else if (CanFocus()) {
    SetFocus();
  }
  SetMouseCapture(true);
  const TPoint p{m.XPos(), m.YPos()};
  FPressed = ElementAt(p);
  switch (FPressed) {
    case pseStartButton: FTimerCode = scLineUp; break;
    case pseEndButton: FTimerCode = scLineDown; break;
    case pseBeforeThumb: FTimerCode = scPageUp; break;
    case pseAfterThumb: FTimerCode = scPageDown; break;
    case pseThumb: {
      const TRect thumb = ThumbRect();
      const int along = FKind == sbVertical ? p.Y - thumb.Top : p.X - thumb.Left;
      // The pointer coordinate at which the thumb would sit at FMin. With the thumb at 52 and a
      // press at 60, along is 8 and the start 25; WM_MOUSEMOVE measures travel from there.
      FTrackThumbStart = FBtnSize + along;
      break;
    }
    default: break;
  }
  UpdateHot(p);
}

void TCustomXPScrollBar::WMLButtonUp(TMessage& m) {
  SetMouseCapture(false);
  if (FPressed == pseThumb) {
    int p = FPosition;
    Scroll(scPosition, p);
    SetPosition(p);
  }
  // Cleared before UpdateHot so that the call stops the timer instead of stepping again.
  FPressed = pseNone;
  UpdateHot({m.XPos(), m.YPos()});
  int p = FPosition;
  Scroll(scEndScroll, p);
  SetPosition(p);
  TXPCustomControl::Dispatch(m);
}

void TCustomXPScrollBar::MouseEnter(TMessage& m) {
  TXPCustomControl::MouseEnter(m);
  TPoint p;
  GetCursorPos(p);
  UpdateHot(ScreenToClient(p));
}

void TCustomXPScrollBar::MouseLeave(TMessage& m) {
  TXPCustomControl::MouseLeave(m);
  TPoint p;
  GetCursorPos(p);
  UpdateHot(ScreenToClient(p));
}

void TCustomXPScrollBar::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_LBUTTONDOWN: WMLButtonDown(m); return;
    case WM_LBUTTONUP: WMLButtonUp(m); return;
    case WM_LBUTTONDBLCLK:
      // The second click of a quick pair arrives as a double click instead of a press. Replaying
      // it as release and press makes it step like the others.
      Perform(WM_LBUTTONUP, m.WParam & ~MK_LBUTTON, m.LParam);
      Perform(WM_LBUTTONDOWN, m.WParam, m.LParam);
      TXPCustomControl::Dispatch(m);
      return;
    case WM_MOUSEMOVE: {
      TXPCustomControl::Dispatch(m);
      const TPoint p{m.XPos(), m.YPos()};
      if (FPressed == pseThumb) {
        const int c = FKind == sbVertical ? p.Y : p.X;
        // The thumb's free travel in pixels, used to reverse ThumbSpan: 121 - (34 + 17) = 70, so
        // the pointer at 60 with a start of 25 gives 35 * 100 / 70 = 50. Zero travel leaves only
        // FMin.
        const int d = Length() - (2 * FBtnSize + FTrackThumbSize);
        const int before = FPosition;
        SetPosition(d == 0 ? FMin : FMin + MulDiv(c - FTrackThumbStart, FUsedMax - FMin, d));
        // A drag moves first and reports afterwards, unlike ScrollStep, so Change runs before the
        // scTrack event; the event can still correct the position.
        if (FPosition != before) {
          int pos = FPosition;
          Scroll(scTrack, pos);
          SetPosition(pos);
        }
      }
      UpdateHot(p);
      return;
    }
    case WM_KEYDOWN:
      switch (m.WParam) {
        case VK_PRIOR: ScrollStep(scPageUp); return;
        case VK_NEXT: ScrollStep(scPageDown); return;
        case VK_END: ScrollStep(scBottom); return;
        case VK_HOME: ScrollStep(scTop); return;
        case VK_LEFT:
        case VK_UP: ScrollStep(scLineUp); return;
        case VK_RIGHT:
        case VK_DOWN: ScrollStep(scLineDown); return;
        default: break;
      }
      break;
    case WM_KEYUP:
      TXPCustomControl::Dispatch(m);
      // The virtual key codes from VK_PRIOR to VK_DOWN are contiguous and are just the eight keys
      // handled on key down, so each of them ends with scEndScroll.
      if (m.WParam >= VK_PRIOR && m.WParam <= VK_DOWN) {
        int p = FPosition;
        Scroll(scEndScroll, p);
        SetPosition(p);
      }
      return;
    case WM_GETDLGCODE:
      TXPCustomControl::Dispatch(m);
      // Without this flag a dialog would use the arrow keys to move the focus.
      m.Result |= DLGC_WANTARROWS;
      return;
    case CM_ENABLEDCHANGED:
      TXPCustomControl::Dispatch(m);
      Invalidate();
      return;
    default: break;
  }
  TXPCustomControl::Dispatch(m);
}

// ---- Painting ----

int TCustomXPScrollBar::StateOf(TXPScrollElem element) {
  // The result is a row in the state images: 0 normal, 1 hot, 2 pressed, 3 disabled. Disabled wins
  // over all else, and a held element stays pressed even when the pointer has left it.
  if (!Enabled()) return 3;
  // In classic mode a dragged thumb counts as hot, so its frame is not drawn pushed in. The test
  // reads the mode, so it holds for a custom-look bar in that mode too.
  if (element == FPressed) return element == pseThumb && GetLookAndFeelMode() == TLookAndFeelMode::lmClassic ? 1 : 2;
  return element == FHot ? 1 : 0;
}

void TCustomXPScrollBar::Paint() {
  const bool vertical = FKind == sbVertical;
  DrawShaft(BeforeThumbRect(), StateOf(pseBeforeThumb));
  DrawShaft(AfterThumbRect(), StateOf(pseAfterThumb));
  DrawThumb(ThumbRect(), StateOf(pseThumb));
  if (FShowButtons && FBtnSize > 0) {
    DrawButton(StartButtonRect(), StateOf(pseStartButton), true, vertical ? 0 : 8);
    DrawButton(EndButtonRect(), StateOf(pseEndButton), false, vertical ? 4 : 12);
  }
}

void TCustomXPScrollBar::DrawButton(const TRect& rect, int state, bool startButton, int glyphOffset) {
  TCanvas& canvas = Canvas();
  HDC dc = canvas.Handle();
  if (!UsesCustomLook()) {
    if (GetLookAndFeelMode() == TLookAndFeelMode::lmOwnLook) {
      DrawCell(dc, xpscrolls::TResourceManager::Arrows(), rect, state, 17, 17, TRect{5, 5, 12, 12});
      KeyedGlyph(dc, xpscrolls::TResourceManager::ArrowGlyphs(), rect, state + glyphOffset, 9);
    } else if (GetLookAndFeelMode() == TLookAndFeelMode::lmClassic) {
      const UINT kinds[4] = {DFCS_SCROLLUP, DFCS_SCROLLDOWN, DFCS_SCROLLLEFT, DFCS_SCROLLRIGHT};
      const UINT states[4] = {0, DFCS_HOT, DFCS_PUSHED, DFCS_INACTIVE};
      TRect r = rect;
      DrawFrameControl(dc, r, DFC_SCROLL, kinds[glyphOffset / 4] | states[state]);
    }
    return;
  }
  if (IsGraphicEmpty(FButtonImage.get())) {
    canvas.Pen().SetColor(state == 3 ? XPShadowColor : Pick(FrameColor, clWindowFrame));
    canvas.Brush().SetStyle(TBrushStyle::bsSolid);
    canvas.Brush().SetColor(state == 3 ? XPLightColor : state == 0 ? Pick(ButtonColor, clBtnFace) : Pick(HotButtonColor, clBtnHighlight));
    canvas.Rectangle(rect);
  } else {
    DrawNinePatchBitmap(rect, TRect{5, 5, 12, 12}, TRect{0, state * 17, 17, (state + 1) * 17}, true, FButtonImage->Handle(), dc);
  }
  if (TGraphic* arrows = FArrowImage->Graphic()) {
    // The arrow cells may run across or down; the longer side tells which, and the shorter is the
    // cell's size. The cell order is four states for each of up, down, left and right.
    const bool wide = arrows->Width() > arrows->Height();
    const int side = wide ? arrows->Height() : arrows->Width();
    const int cell = state + (startButton ? 0 : 4) + (FKind == sbHorizontal ? 8 : 0);
    const int x = (rect.Left + rect.Right - side) / 2, y = (rect.Top + rect.Bottom - side) / 2;
    HRGN saved = nullptr;
    // The whole strip is drawn, shifted so that the wanted cell lands at x, y, and the clip hides
    // the rest. A hot right button is cell 1 + 4 + 8 = 13: with 16 pixel cells the strip starts
    // 208 pixels to the left.
    BeginClipRect(dc, Bounds(x, y, side, side), saved, false);
    canvas.Draw(wide ? x - cell * side : x, wide ? y : y - cell * side, arrows);
    EndClipRect(dc, saved);
  }
}

void TCustomXPScrollBar::DrawShaft(const TRect& rect, int state) {
  if (rect.IsEmpty()) return;
  TCanvas& canvas = Canvas();
  HDC dc = canvas.Handle();
  const bool vertical = FKind == sbVertical;
  const TRect inner = vertical ? TRect{1, 0, 16, 17} : TRect{0, 1, 17, 16};
  if (!UsesCustomLook()) {
    if (GetLookAndFeelMode() == TLookAndFeelMode::lmOwnLook) {
      DrawCell(dc, vertical ? xpscrolls::TResourceManager::ShaftVertical() : xpscrolls::TResourceManager::ShaftHorizontal(),
               rect, state, 17, 17, inner);
    } else if (GetLookAndFeelMode() == TLookAndFeelMode::lmClassic) {
      if (state == 2) {
        canvas.Brush().SetStyle(TBrushStyle::bsSolid);
        canvas.Brush().SetColor(clBlack);
        canvas.FillRect(rect);
      } else if (TAlphaImage* pattern = xpscrolls::TResourceManager::ScrollPattern(); pattern && pattern->Handle()) {
        HBRUSH brush = CreatePatternBrush(pattern->Handle());
        FillRect(dc, rect, brush);
        DeleteObject(brush);
      }
    }
    return;
  }
  if (IsGraphicEmpty(FShaftImage.get())) {
    canvas.Pen().SetColor(state == 3 ? XPShadowColor : Pick(FrameColor, clWindowFrame));
    canvas.Brush().SetStyle(TBrushStyle::bsSolid);
    canvas.Brush().SetColor(state == 3 ? XPLightColor : Pick(ShaftColor, clBtnHighlight));
    // The frame lines run only along the bar's long sides. The fill is narrowed by a pixel at each
    // of them so it does not paint over the lines.
    TRect fill = rect;
    if (vertical) {
      canvas.MoveTo(rect.Left, rect.Top);
      canvas.LineTo(rect.Left, rect.Bottom);
      canvas.MoveTo(rect.Right - 1, rect.Top);
      canvas.LineTo(rect.Right - 1, rect.Bottom);
      fill.Left += 1;
      fill.Right -= 1;
    } else {
      canvas.MoveTo(rect.Left, rect.Top);
      canvas.LineTo(rect.Right, rect.Top);
      canvas.MoveTo(rect.Left, rect.Bottom - 1);
      canvas.LineTo(rect.Right, rect.Bottom - 1);
      fill.Top += 1;
      fill.Bottom -= 1;
    }
    canvas.FillRect(fill);
  } else {
    DrawNinePatchBitmap(rect, inner, TRect{0, state * 17, 17, (state + 1) * 17}, true, FShaftImage->Handle(), dc);
  }
}

void TCustomXPScrollBar::DrawThumb(const TRect& rect, int state) {
  TCanvas& canvas = Canvas();
  HDC dc = canvas.Handle();
  const bool vertical = FKind == sbVertical;
  const int cw = vertical ? 15 : 22, ch = vertical ? 22 : 15;
  if (!UsesCustomLook()) {
    if (GetLookAndFeelMode() == TLookAndFeelMode::lmOwnLook) {
      DrawCell(dc, vertical ? xpscrolls::TResourceManager::ThumbVertical() : xpscrolls::TResourceManager::ThumbHorizontal(),
               rect, state, cw, ch, TRect{5, 5, cw - 5, ch - 5});
      KeyedGlyph(dc,
                 vertical ? xpscrolls::TResourceManager::ThumbGripperVertical()
                          : xpscrolls::TResourceManager::ThumbGripperHorizontal(),
                 rect, state, 8);
    } else if (GetLookAndFeelMode() == TLookAndFeelMode::lmClassic) {
      // A disabled classic bar shows no thumb: its place is filled with the shaft pattern, since
      // state is 3 here.
      if (!Enabled()) {
        DrawShaft(rect, state);
        return;
      }
      const UINT states[4] = {0, DFCS_HOT, DFCS_PUSHED, DFCS_INACTIVE};
      TRect r = rect;
      DrawFrameControl(dc, r, DFC_BUTTON, DFCS_BUTTONPUSH | states[state]);
    }
    return;
  }
  if (IsGraphicEmpty(FThumbImage.get())) {
    canvas.Pen().SetColor(state == 3 ? XPShadowColor : Pick(FrameColor, clWindowFrame));
    canvas.Brush().SetStyle(TBrushStyle::bsSolid);
    canvas.Brush().SetColor(state == 3 ? XPLightColor : state == 0 ? Pick(ButtonColor, clBtnFace) : Pick(HotButtonColor, clBtnHighlight));
    TRect box = rect;
    if (vertical) {
      box.Left += 1;
      box.Right -= 1;
    } else {
      box.Top += 1;
      box.Bottom -= 1;
    }
    canvas.Rectangle(box);
  } else {
    DrawNinePatchBitmap(rect, TRect{5, 5, cw - 5, ch - 5}, TRect{0, state * ch, cw, (state + 1) * ch}, true,
                        FThumbImage->Handle(), dc);
  }
}
