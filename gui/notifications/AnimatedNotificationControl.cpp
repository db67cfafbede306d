/*
 * Shows a notification bubble with an optional ear, icon, message and close button in a layered
 * popup window that takes no activation, and animates its appearance. The constructor fixes
 * colours and size and calls DrawBubble, which renders the full picture into FBitmap;
 * UpdateLayered then hands that picture, or the part a slide or roll has uncovered, to the window.
 * TransShow and TransHide set the direction in FSign and start a timer, whose Tick moves FAlpha
 * for a fade or FDelta for a slide or roll. FSign is 1 while showing, -1 while hiding and 0 at
 * rest.
 */
#include "gui/notifications/AnimatedNotificationControl.h"

#include <algorithm>
#include <cmath>

#include "base/RT_Exceptions.h"
#include "gui/notifications/AnimatedNotificationRunner.h"
#include "platform/RT_MemoryStream.h"
#include "platform/gui/ProcessCursor.h"
#include "platform/gui/Messages.h"
#include "platform/gui/NonClientTracking.h"
#include "xp/XPImageLists.h"

namespace gui {

namespace {

#include "gui/notifications/AnimatedCloseImages.inc"

constexpr UINT_PTR kTransitionTimerId = 1;
// Upper limits in pixels for the message text when the control works out its own size.
constexpr int kTextBoxWidth = 300;
constexpr int kTextBoxHeight = 1000;
constexpr float kCornerRadius = 4.0f;  // arcs of 8 × 8 pixels
// Measuring and drawing share these flags so that both break the lines alike. DT_NOPREFIX keeps an
// ampersand in a message as a plain character.
constexpr UINT kMessageFormat = DT_LEFT | DT_WORDBREAK | DT_END_ELLIPSIS | DT_NOPREFIX;

// The close button's pictures are part of this module; they are registered on first use.
void RegisterCloseImages() {
  // The static's initialiser runs once, on the first call; later calls do nothing. The names must
  // match those ImageNameFor returns, with HOT added for the highlighted picture.
  static const bool registered = [] {
    HINSTANCE module = GetModuleOfAddress(kAnimClosedark);
    RegisterModuleResource(module, "ANIMCLOSEDARK", RT_RCDATA, kAnimClosedark, sizeof kAnimClosedark);
    RegisterModuleResource(module, "ANIMCLOSEDARKHOT", RT_RCDATA, kAnimClosedarkhot, sizeof kAnimClosedarkhot);
    RegisterModuleResource(module, "ANIMCLOSELIGHT", RT_RCDATA, kAnimCloselight, sizeof kAnimCloselight);
    RegisterModuleResource(module, "ANIMCLOSELIGHTHOT", RT_RCDATA, kAnimCloselighthot, sizeof kAnimCloselighthot);
    return true;
  }();
  (void)registered;
}

// Searches the modules in list order and takes the first that has the resource. If none has it,
// this throws, so the caller never goes on with an unloaded picture.
void LoadPngResource(TPngImage& image, const std::string& name) {
  for (HINSTANCE module : GetResourceModules()) {
    const uint8_t* data = nullptr;
    std::size_t size = 0;
    if (!FindModuleResource(module, name, RT_RCDATA, data, size)) continue;
    TMemoryStream stream;
    stream.SetBytes(std::vector<uint8_t>(data, data + size));
    image.LoadFromStream(stream);
    return;
  }
  throw Exception("The notification image resource \"" + name + "\" is missing");
}

// The message font, antialiased.
void AssignNotificationFont(TFont& font, const TNotificationFont& from) {
  font.SetName(from.Name);
  font.SetSize(from.Size);
  font.SetStyle(from.Style);
  font.SetQuality(TFontQuality::fqAntialiased);
}

// Rounds and then limits the result to a byte: 200 × 1.2 gives 240, while 230 × 1.2 gives 276 and
// becomes 255. Without the limit the cast would wrap to a dark value.
uint8_t ScaledLightness(uint8_t l, double factor) {
  return static_cast<uint8_t>(std::clamp(std::lround(l * factor), 0L, 255L));
}

// Builds a picture pixel from a colour. Red sits in the low byte of a TColor but in the third byte
// of the pixel, so the channels swap places. Each is scaled by alpha, as blending with
// AC_SRC_ALPHA expects: a channel of 200 at alpha 128 becomes 100.
uint32_t Premultiplied(TColor c, int alpha) {
  const uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  auto pm = [alpha](uint32_t v) { return (v * static_cast<uint32_t>(alpha) + 127) / 255; };
  return static_cast<uint32_t>(alpha) << 24 | pm(r) << 16 | pm(g) << 8 | pm(b);
}

// Blends channel by channel; t must lie from 0, which gives a, to 1, which gives b. Channels 100
// and 200 at 0.25 give 125.
TColor Mix(TColor a, TColor b, double t) {
  auto ch = [&](int shift) {
    const double v = ((a >> shift) & 0xFF) * (1 - t) + ((b >> shift) & 0xFF) * t;
    return static_cast<TColor>(std::lround(v)) << shift;
  };
  return ch(0) | ch(8) | ch(16);
}

// The bubble's shape: a rounded rectangle and the ear's triangle (tip at the window edge).
struct TBubbleShape {
  float L, T, R, B;  // the rectangle's edges (pixel edges, not centres)
  float Ax, Ay, Bx, By, Cx, Cy;  // the ear's base ends and tip
  bool HasEar;

  bool InRoundRect(float x, float y) const {
    if (x < L || x > R || y < T || y > B) return false;
    // The nearest point of the rectangle shrunk by the radius is the corner's centre for points
    // near a corner, so one distance test covers both corners and sides. With L and T at 0, point
    // (1, 1) is 3 away both ways, and 18 > 16 puts it outside; (2, 1) gives 13 and is inside.
    const float cx = std::clamp(x, L + kCornerRadius, R - kCornerRadius);
    const float cy = std::clamp(y, T + kCornerRadius, B - kCornerRadius);
    const float dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= kCornerRadius * kCornerRadius;
  }
  bool InEar(float x, float y) const {
    if (!HasEar) return false;
    auto side = [](float x1, float y1, float x2, float y2, float px, float py) {
      return (x2 - x1) * (py - y1) - (y2 - y1) * (px - x1);
    };
    // Each value tells on which side of one edge the point lies. A point is inside when no two
    // signs are opposed, which works for either winding order and counts points on an edge as
    // inside.
    const float d1 = side(Ax, Ay, Bx, By, x, y), d2 = side(Bx, By, Cx, Cy, x, y), d3 = side(Cx, Cy, Ax, Ay, x, y);
    const bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
  }
  bool Inside(float x, float y) const { return InRoundRect(x, y) || InEar(x, y); }
};

}  // namespace

// ---- TAnimatedCloseButton ----

std::string TAnimatedCloseButton::ImageNameFor(TColor backColor) {
  const TColor c = ColorToRGBValue(backColor);
  // A light background gets the dark picture and a dark one the light picture, so that the cross
  // stands out.
  const int luminance = RGBLuminance(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return luminance >= 128 ? "ANIMCLOSEDARK" : "ANIMCLOSELIGHT";
}

TAnimatedCloseButton::TAnimatedCloseButton(TColor backColor) : FName(ImageNameFor(backColor)) {
  // Registration must come before the loads below, which look the pictures up by name.
  RegisterCloseImages();
  LoadPngResource(FImage, FName);
  LoadPngResource(FImageHot, FName + "HOT");
}

// ---- TAnimatedNotificationControl ----

TAnimatedNotificationControl::TAnimatedNotificationControl(const TWindowParams& params, bool showCloseButton,
                                                           const TTransitionAnimation& transition,
                                                           TNotificationWindowOptions options, TXPDirection earSide,
                                                           HWND owner)
    : FMessage(params.Message), FFont(params.Font), FEarSide(earSide), FOptions(options), FTransition(transition) {
  // The control keeps its own copy of the icon, which the destructor destroys; the caller's icon
  // is left alone.
  if (params.Icon) FIcon = CopyIcon(params.Icon);
  if (showCloseButton) FCloseBtn = std::make_unique<TAnimatedCloseButton>(params.BackColor);

  uint8_t h = 0, s = 0, l = 0;
  ColorToHSL(params.BackColor, h, s, l);
  // Strong colours get a wider gradient. With saturation above 127 and lightness 150, the top is
  // 180, the bottom 120 and the frame 90; with a weaker colour they are 165, 135 and 120.
  const double factor = s > 127 ? 0.2 : 0.1;
  FStartColor = HSLToColor(h, s, ScaledLightness(l, 1 + factor));
  FEndColor = HSLToColor(h, s, ScaledLightness(l, 1 - factor));
  FFrameColor = HSLToColor(h, s, ScaledLightness(l, 1 - 2 * factor));

  // The system shadow of the window class is the window manager's on this platform; the layered
  // picture carries none of its own.
  FHandle = CreateWindowEx(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, "TAnimatedNotificationControl", "",
                           WS_POPUP, 0, 0, 1, 1, owner,
                           [this](HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return WndProc(hwnd, msg, wp, lp); });
  if (!FHandle) throw Exception("The notification window could not be created");
  // The size comes first: it settles the ear and allocates FBitmap, which DrawBubble fills. The
  // bubble's shape and the window region are both derived from the same dimensions.
  InitSize(params);
  SetWindowPos(FHandle, nullptr, 0, 0, FWidth, FHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  DrawBubble();
  SetBubbleRegion();
}

TAnimatedNotificationControl::~TAnimatedNotificationControl() {
  if (FHandle) {
    KillTimer(FHandle, kTransitionTimerId);
    // The handle is cleared before the window goes, so Visible() is false for messages that arrive
    // during DestroyWindow.
    HWND h = FHandle;
    FHandle = nullptr;
    DestroyWindow(h);
  }
  if (FIcon) DestroyIcon(FIcon);
}

LRESULT TAnimatedNotificationControl::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    // Nothing is painted in response to messages, because UpdateLayered supplies the window's
    // picture.
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      TPaintStruct ps;
      // The empty paint marks the window as up to date; without it the system would keep sending
      // WM_PAINT.
      BeginPaint(hwnd, ps);
      EndPaint(hwnd, ps);
      return 0;
    }
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_TIMER:
      if (wp == kTransitionTimerId) Tick();
      return 0;
    case WM_MOUSEMOVE: {
      const TPoint p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      // The system reports a leave only on request, and each request serves once. The flag makes
      // the first move after a leave ask again and limits FOnMouseEnter to one call per visit.
      if (!FMouseInside) {
        FMouseInside = true;
        TTrackMouseEvent track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = hwnd;
        TrackMouseEvent(track);
        if (FOnMouseEnter) FOnMouseEnter();
      }
      if (FCloseBtn) {
        const bool hot = FCloseBtn->Bounds.Contains(p);
        // The picture is rendered anew just when the highlight changes, not on each mouse move.
        if (hot != FCloseBtn->Hot()) {
          FCloseBtn->SetHot(hot);
          SetProcessCursor(hot ? IDC_HANDPOINT : IDC_ARROW);  // the close button's hand
          DrawBubble();
          // While hidden, the new picture just waits in FBitmap; TransShow hands it to the window
          // later.
          if (Visible()) UpdateLayered();
        }
      }
      return 0;
    }
    case WM_MOUSELEAVE:
      FMouseInside = false;
      if (FCloseBtn && FCloseBtn->Hot()) {
        FCloseBtn->SetHot(false);
        SetProcessCursor(IDC_ARROW);
        DrawBubble();
        if (Visible()) UpdateLayered();
      }
      if (FOnMouseLeave) FOnMouseLeave();
      return 0;
    case WM_LBUTTONUP: {
      const TPoint p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      // The close button lies within the body, so it is tested first. A click on it does nothing
      // further when no handler is set and is not passed on as a body click.
      if (FCloseBtn && FCloseBtn->Bounds.Contains(p)) {
        if (FOnCloseBtnClick) FOnCloseBtnClick();
      } else if (FOnBodyClick) {
        FOnBodyClick();
      }
      return 0;
    }
    default:
      return DefWindowProc(hwnd, msg, wp, lp);
  }
}

// Runs once. A given size is used as it stands and leaves no ear; otherwise icon, text, ear and
// close button add up to the size.
void TAnimatedNotificationControl::InitSize(const TWindowParams& params) {
  if (FSizeInitialized) return;
  FSizeInitialized = true;
  if (params.Size.cx != 0 || params.Size.cy != 0) {
    FWidth = params.Size.cx;
    FHeight = params.Size.cy;
    FEarSize = 0;
  } else {
    TSize icon{0, 0};
    if (FIcon) icon = GetIconSize(FIcon);
    TSize text{0, 0};
    if (!FMessage.empty()) {
      TFont font;
      AssignNotificationFont(font, FFont);
      HDC dc = CreateCompatibleDC(nullptr);
      HGDIOBJ old = SelectObject(dc, font.Handle());
      TRect box{0, 0, kTextBoxWidth, kTextBoxHeight};
      DrawText(dc, FMessage, box, kMessageFormat | DT_CALCRECT);
      SelectObject(dc, old);
      DeleteDC(dc);
      // A single word too long to break can widen the measured box beyond the limit, so both
      // dimensions are capped again.
      text = {std::min(box.Width(), kTextBoxWidth), std::min(box.Height(), kTextBoxHeight)};
    }
    // With a 32 × 32 icon and a 100 × 26 text this gives 32 + 4 + 100 + 8 = 144 by 32 + 8 = 40.
    // The smaller side, 40, selects an ear of 8, and an ear pointing down makes the height 48.
    FWidth = icon.cx + (FMessage.empty() ? 0 : 4 + text.cx) + 8;
    FHeight = std::max(icon.cy, text.cy) + 8;
    const int smaller = std::min(FWidth, FHeight);
    FEarSize = smaller < 30 ? 4 : smaller < 60 ? 8 : 16;
    if (FEarSide == dirUp || FEarSide == dirDown) FHeight += FEarSize;
    else FWidth += FEarSize;
    if (FCloseBtn) FWidth += FCloseBtn->Width() + 4;
  }
  // At least one pixel each way keeps the buffers and the bitmaps made from these sizes from being
  // empty.
  FWidth = std::max(FWidth, 1);
  FHeight = std::max(FHeight, 1);
  // BubbleRect depends on the final width, height and ear size, so it is not asked for earlier.
  const TRect bubble = BubbleRect();
  if (FCloseBtn)
    FCloseBtn->Bounds = TRect{bubble.Right - 4 - FCloseBtn->Width(), bubble.Top + 4, bubble.Right - 4,
                              bubble.Top + 4 + FCloseBtn->Height()};
  // Rows run from top to bottom, one 32-bit value per pixel. FBitmapEmpty is the work buffer in
  // which UpdateLayered builds partial pictures.
  FBitmap.assign(static_cast<std::size_t>(FWidth) * FHeight, 0);
  FBitmapEmpty.assign(FBitmap.size(), 0);
}

// The window less the strip the ear takes on its side; with an ear size of 0 this is the whole
// window.
TRect TAnimatedNotificationControl::BubbleRect() const {
  TRect r{0, 0, FWidth, FHeight};
  switch (FEarSide) {
    case dirLeft: r.Left += FEarSize; break;
    case dirUp: r.Top += FEarSize; break;
    case dirRight: r.Right -= FEarSize; break;
    case dirDown: r.Bottom -= FEarSize; break;
  }
  return r;
}

// Renders the whole bubble into FBitmap, whatever the state of the animation. It samples the shape
// first, then lets GDI draw icon and text over it, and blends the close button in last.
void TAnimatedNotificationControl::DrawBubble() {
  const TRect b = BubbleRect();
  TBubbleShape shape{float(b.Left), float(b.Top), float(b.Right), float(b.Bottom), 0, 0, 0, 0, 0, 0, FEarSize > 0};
  const float e = float(FEarSize);
  const float mx = (b.Left + b.Right) / 2.0f, my = (b.Top + b.Bottom) / 2.0f;
  // The ear's base lies half a pixel inside the rectangle, so the two shapes overlap and no seam
  // shows between them.
  switch (FEarSide) {
    case dirDown: shape.Ax = mx - e; shape.Ay = b.Bottom - 0.5f; shape.Bx = mx + e; shape.By = shape.Ay;
      shape.Cx = mx; shape.Cy = float(FHeight); break;
    case dirUp: shape.Ax = mx - e; shape.Ay = b.Top + 0.5f; shape.Bx = mx + e; shape.By = shape.Ay;
      shape.Cx = mx; shape.Cy = 0; break;
    case dirRight: shape.Ax = b.Right - 0.5f; shape.Ay = my - e; shape.Bx = shape.Ax; shape.By = my + e;
      shape.Cx = float(FWidth); shape.Cy = my; break;
    case dirLeft: shape.Ax = b.Left + 0.5f; shape.Ay = my - e; shape.Bx = shape.Ax; shape.By = my + e;
      shape.Cx = 0; shape.Cy = my; break;
  }

  // The shape antialiased by 4 × 4 samples per pixel; with a frame, samples within one pixel of
  // the outline take the frame colour.
  const bool frame = (FOptions & woDrawFrame) != 0;
  // At least 1, so that a bubble one pixel high does not divide by zero.
  const float span = std::max(1.0f, float(b.Height() - 1));
  HDC dc = CreateCompatibleDC(nullptr);
  TBitmapInfoHeader header;
  header.biWidth = FWidth;
  // A negative height makes the rows run from the top, as the loops below and FBitmap expect.
  header.biHeight = -FHeight;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, header, nullptr, &bits);
  if (!dib || !bits) {
    DeleteDC(dc);
    throw Exception("The notification picture could not be made");
  }
  auto* px = static_cast<uint32_t*>(bits);
  for (int y = 0; y < FHeight; ++y) {
    // Rows of an ear above or below the body fall outside 0 to 1 and are held to the nearest end
    // colour of the gradient.
    const TColor fill = Mix(FStartColor, FEndColor, std::clamp((y - b.Top) / span, 0.0f, 1.0f));
    for (int x = 0; x < FWidth; ++x) {
      int inside = 0, edge = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          const float fx = x + (sx + 0.5f) / 4, fy = y + (sy + 0.5f) / 4;
          if (!shape.Inside(fx, fy)) continue;
          ++inside;
          if (frame && (!shape.Inside(fx - 1, fy) || !shape.Inside(fx + 1, fy) || !shape.Inside(fx, fy - 1) ||
                        !shape.Inside(fx, fy + 1)))
            ++edge;
        }
      const TColor c = inside ? Mix(fill, FFrameColor, double(edge) / inside) : 0;
      // Coverage becomes alpha: 8 of 16 samples give 128, and 16 give 255. The colour was mixed by
      // the share of edge samples among those inside, so 4 of 16 take a quarter of the frame
      // colour.
      px[static_cast<std::size_t>(y) * FWidth + x] = inside ? Premultiplied(c, (inside * 255 + 8) / 16) : 0;
    }
  }

  // The content inside the bubble less 4 pixels, and less the close button.
  HGDIOBJ oldBitmap = SelectObject(dc, dib);
  TRect content{b.Left + 4, b.Top + 4, b.Right - 4, b.Bottom - 4};
  // The close button's column stays free over the full height, so text never runs beneath it.
  if (FCloseBtn) content.Right -= FCloseBtn->Width() + 4;
  int textLeft = content.Left;
  if (FIcon) {
    const TSize is = GetIconSize(FIcon);
    DrawIconEx(dc, content.Left, content.Top + (content.Height() - is.cy) / 2, FIcon, is.cx, is.cy, 0, nullptr,
               DI_NORMAL);
    textLeft += is.cx + 4;
  }
  if (!FMessage.empty() && textLeft < content.Right) {
    TFont font;
    AssignNotificationFont(font, FFont);
    HGDIOBJ oldFont = SelectObject(dc, font.Handle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGBValue(FFont.Color));
    // The text is measured at the width really left for it and then centred: 26 pixels of text in
    // a content height of 32 start 3 pixels down. Taller text is cut to the content height.
    TRect measure{textLeft, 0, content.Right, kTextBoxHeight};
    DrawText(dc, FMessage, measure, kMessageFormat | DT_CALCRECT);
    const int th = std::min(measure.Height(), content.Height());
    TRect r{textLeft, content.Top + (content.Height() - th) / 2, content.Right, 0};
    r.Bottom = r.Top + th;
    DrawText(dc, FMessage, r, kMessageFormat);
    SelectObject(dc, oldFont);
  }
  // GDI may still hold drawing calls back; they must be finished before the bits are read
  // directly.
  GdiFlush();
  SelectObject(dc, oldBitmap);
  DeleteDC(dc);
  // px points into the bitmap's own memory, so the copy has to come before DeleteObject.
  std::copy(px, px + FBitmap.size(), FBitmap.begin());
  DeleteObject(dib);

  if (FCloseBtn) {  // straight-alpha picture over the opaque bubble
    const TPngImage& img = FCloseBtn->Picture();
    for (int y = 0; y < img.Height(); ++y)
      for (int x = 0; x < img.Width(); ++x) {
        const int wx = FCloseBtn->Bounds.Left + x, wy = FCloseBtn->Bounds.Top + y;
        // A window of a given size may be smaller than the button, so pixels beyond it are
        // skipped.
        if (wx < 0 || wy < 0 || wx >= FWidth || wy >= FHeight) continue;
        const uint32_t s = img.Pixel(x, y), a = s >> 24;
        uint32_t& d = FBitmap[static_cast<std::size_t>(wy) * FWidth + wx];
        uint32_t out = 0;
        for (int sh = 0; sh < 32; sh += 8) {
          // Treating the source alpha as 255 lets one formula serve colour and alpha. Over an
          // opaque pixel the result stays 255; a colour of 200 at alpha 128 over 100 gives 150.
          const uint32_t sv = sh == 24 ? 255 : (s >> sh) & 0xFF;
          const uint32_t v = (sv * a + ((d >> sh) & 0xFF) * (255 - a) + 127) / 255;
          out |= v << sh;
        }
        d = out;
      }
  }
}

// Limits the window to the bubble and its ear. It follows the geometry of DrawBubble, so a change
// to the shape has to be made in both.
void TAnimatedNotificationControl::SetBubbleRegion() {
  const TRect b = BubbleRect();
  // The region leaves out its right and bottom edges, hence the extra pixel. The 8 × 8 corner
  // ellipse matches a radius of 4.
  HRGN rgn = CreateRoundRectRgn(b.Left, b.Top, b.Right + 1, b.Bottom + 1, 8, 8);
  if (FEarSize > 0) {
    const int mx = (b.Left + b.Right) / 2, my = (b.Top + b.Bottom) / 2, e = FEarSize;
    TPoint ear[3];
    switch (FEarSide) {
      case dirDown: ear[0] = {mx - e, b.Bottom - 1}; ear[1] = {mx + e, b.Bottom - 1}; ear[2] = {mx, FHeight}; break;
      case dirUp: ear[0] = {mx - e, b.Top + 1}; ear[1] = {mx + e, b.Top + 1}; ear[2] = {mx, 0}; break;
      case dirRight: ear[0] = {b.Right - 1, my - e}; ear[1] = {b.Right - 1, my + e}; ear[2] = {FWidth, my}; break;
      case dirLeft: ear[0] = {b.Left + 1, my - e}; ear[1] = {b.Left + 1, my + e}; ear[2] = {0, my}; break;
    }
    HRGN tri = CreatePolygonRgn(ear, 3, 2 /* winding */);
    CombineRgn(rgn, rgn, tri, RGN_OR);
    DeleteObject(tri);
  }
  // SetWindowRgn hands the region over to the system, so it is not deleted here as the triangle
  // is.
  SetWindowRgn(FHandle, rgn, 0);
}

int TAnimatedNotificationControl::SlideLength() const {
  return FTransition.Direction == dirLeft || FTransition.Direction == dirRight ? FWidth : FHeight;
}

// Gives the part of the window that is uncovered at the present FDelta. For a width of 144 and
// FDelta 36, direction left uncovers columns 108 to 143 and direction right columns 0 to 35.
// Without a slide or roll it is the whole window.
TRect TAnimatedNotificationControl::VisiblePart() const {
  if (FTransition.Kind != takSlide && FTransition.Kind != takRoll) return TRect{0, 0, FWidth, FHeight};
  const int k = std::clamp(FDelta, 0, SlideLength());
  // Slide and roll show the same part of the window; they differ in the part of the bubble there.
  switch (FTransition.Direction) {
    case dirLeft: return TRect{FWidth - k, 0, FWidth, FHeight};
    case dirRight: return TRect{0, 0, k, FHeight};
    case dirUp: return TRect{0, FHeight - k, FWidth, FHeight};
    case dirDown: return TRect{0, 0, FWidth, k};
  }
  return TRect{0, 0, FWidth, FHeight};
}

void TAnimatedNotificationControl::UpdateLayered() {
  // The picture to show: the whole bubble, or during a slide or roll the visible part of it; a
  // slide shows the bubble's leading part there, a roll the part that stands in place.
  const TRect part = VisiblePart();
  const std::vector<uint32_t>* picture = &FBitmap;
  if (part.Width() != FWidth || part.Height() != FHeight) {
    // Clearing removes what the previous step drew, which matters when the visible part shrinks
    // during a hide.
    std::fill(FBitmapEmpty.begin(), FBitmapEmpty.end(), 0);
    int dx = 0, dy = 0;  // source = window - (dx, dy)
    // With width 144 and 36 columns visible, a slide to the left has dx = 108, so window column
    // 108 shows bubble column 0. A roll leaves both shifts at 0 and shows each pixel in its own
    // place.
    if (FTransition.Kind == takSlide) switch (FTransition.Direction) {
        case dirLeft: dx = FWidth - part.Width(); break;
        case dirRight: dx = -(FWidth - part.Width()); break;
        case dirUp: dy = FHeight - part.Height(); break;
        case dirDown: dy = -(FHeight - part.Height()); break;
      }
    for (int y = part.Top; y < part.Bottom; ++y)
      for (int x = part.Left; x < part.Right; ++x) {
        const int sx = x - dx, sy = y - dy;
        if (sx < 0 || sy < 0 || sx >= FWidth || sy >= FHeight) continue;
        FBitmapEmpty[static_cast<std::size_t>(y) * FWidth + x] = FBitmap[static_cast<std::size_t>(sy) * FWidth + sx];
      }
    picture = &FBitmapEmpty;
  }
  TBitmapInfoHeader header;
  header.biWidth = FWidth;
  header.biHeight = -FHeight;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, header, nullptr, &bits);
  // A failure here leaves the window with its former picture, whereas DrawBubble throws.
  if (!dib || !bits) return;
  std::copy(picture->begin(), picture->end(), static_cast<uint32_t*>(bits));
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, dib);
  const TSize size{FWidth, FHeight};
  const TPoint origin{0, 0};
  TBlendFunction blend;
  // FAlpha scales the whole picture on top of the alpha of its pixels; 255 leaves them as they
  // are.
  blend.SourceConstantAlpha = FAlpha;
  blend.AlphaFormat = AC_SRC_ALPHA;
  // The indirect call is used when the loader finds it; the plain call in the other branch passes
  // the same picture and blend. Neither is given a position, so the window stays where MoveTo put
  // it.
  if (auto indirect = TDynamicAPILoader::UpdateLayeredWindowIndirect()) {
    TUpdateLayeredWindowInfo info;
    info.psize = &size;
    info.hdcSrc = dc;
    info.pptSrc = &origin;
    info.pblend = &blend;
    info.dwFlags = ULW_ALPHA;
    indirect(FHandle, &info);
  } else {
    UpdateLayeredWindow(FHandle, nullptr, nullptr, &size, dc, &origin, 0, &blend, ULW_ALPHA);
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(dib);
}

bool TAnimatedNotificationControl::Visible() const { return FHandle && IsWindowVisible(FHandle); }

TPoint TAnimatedNotificationControl::Position() const {
  TRect r;
  GetWindowRect(FHandle, r);
  return TPoint{r.Left, r.Top};
}

void TAnimatedNotificationControl::StartTimer() {
  // A fade takes 32 ticks, so a duration of 320 gives one every 10 ms. Using the same timer id
  // again replaces a timer that is still running.
  SetTimer(FHandle, kTransitionTimerId, static_cast<UINT>(std::max(1, FTransition.Duration / 32)));
}

void TAnimatedNotificationControl::TransShow() {
  // A show that is running or complete is left alone. During a hide the call turns the motion
  // round from the current FAlpha or FDelta, and that hide's finish callback is not run.
  if (Visible() && FSign != -1) return;
  FSign = 1;
  switch (FTransition.Kind) {
    case takNone:
      FAlpha = 255;
      FDelta = SlideLength();
      break;
    case takFade:
      if (!Visible()) FAlpha = 0;
      FDelta = SlideLength();
      break;
    case takSlide:
    case takRoll:
      FAlpha = 255;
      if (!Visible()) FDelta = 0;
      break;
  }
  // The first picture is set before the window appears, so that no outdated picture shows for a
  // moment.
  UpdateLayered();
  if (!Visible()) {
    ShowWindow(FHandle, SW_SHOWNOACTIVATE);
    if (FOnShowingChanged) FOnShowingChanged(true);
  }
  if (FTransition.Kind == takNone) {
    FSign = 0;
    KillTimer(FHandle, kTransitionTimerId);
  } else {
    StartTimer();
  }
}

void TAnimatedNotificationControl::TransHide(std::function<void()> finish) {
  // For a hidden window the callback is neither stored nor called. A second call during a hide
  // replaces the earlier callback.
  if (!Visible()) return;
  FFinish = std::move(finish);
  FSign = -1;
  if (FTransition.Kind == takNone) {
    EndHide();
    return;
  }
  StartTimer();
}

// Stops any transition and hides at once. A finish callback still waiting is dropped without being
// called.
void TAnimatedNotificationControl::HideNow() {
  KillTimer(FHandle, kTransitionTimerId);
  FSign = 0;
  FFinish = nullptr;
  if (!Visible()) return;
  ShowWindow(FHandle, SW_HIDE);
  if (FOnShowingChanged) FOnShowingChanged(false);
}

void TAnimatedNotificationControl::EndHide() {
  KillTimer(FHandle, kTransitionTimerId);
  FSign = 0;
  ShowWindow(FHandle, SW_HIDE);
  // The callback is moved out before any handler runs, so a handler that calls HideNow or
  // TransHide cannot clear or replace it. FOnShowingChanged is told first, then the callback runs.
  std::function<void()> finish = std::move(FFinish);
  FFinish = nullptr;
  if (FOnShowingChanged) FOnShowingChanged(false);
  if (finish) finish();
}

void TAnimatedNotificationControl::Tick() {
  if (FSign == 0) {
    KillTimer(FHandle, kTransitionTimerId);
    return;
  }
  bool done = false;
  if (FTransition.Kind == takFade) {
    // Computed as an int, since a BYTE would wrap. From 0, the 31st step reaches 248 and the 32nd
    // gives 256, which is held to 255 and ends the fade.
    const int a = FAlpha + 8 * FSign;
    FAlpha = static_cast<BYTE>(std::clamp(a, 0, 255));
    done = FSign > 0 ? a >= 255 : a <= 0;
  } else {
    const int length = SlideLength();
    // A length of 144 gives 4.5, rounded to 5, and so 29 ticks. A length of 10 would round to 0;
    // the minimum of 1 keeps it moving.
    const int step = std::max(1, static_cast<int>(std::lround(length / 32.0)));
    FDelta = std::clamp(FDelta + step * FSign, 0, length);
    done = FSign > 0 ? FDelta >= length : FDelta <= 0;
  }
  // A finished hide goes straight to EndHide, with no need to draw the last, empty step.
  if (FSign < 0 && done) {
    EndHide();
    return;
  }
  UpdateLayered();
  if (done) {
    FSign = 0;
    KillTimer(FHandle, kTransitionTimerId);
  }
}

void TAnimatedNotificationControl::TransMove(TPoint pos, const TRect* bounds) {
  if (bounds) {
    // The limit applied last wins when the window is larger than the bounds. With bounds from 0 to
    // 100 and a width of 144, an ear on the right gives -44 and keeps the right edge in line;
    // otherwise the result is 0 and the left edge stays in view.
    if (FEarSide == dirRight) pos.X = std::min(std::max(pos.X, bounds->Left), bounds->Right - FWidth);
    else pos.X = std::max(std::min(pos.X, bounds->Right - FWidth), bounds->Left);
    // The same rule vertically: an ear at the bottom keeps the bottom edge within the bounds,
    // otherwise the top edge has priority.
    if (FEarSide == dirDown) pos.Y = std::min(std::max(pos.Y, bounds->Top), bounds->Bottom - FHeight);
    else pos.Y = std::max(std::min(pos.Y, bounds->Bottom - FHeight), bounds->Top);
  }
  MoveTo(pos);
  if (Visible()) UpdateLayered();
}

void TAnimatedNotificationControl::MoveTo(TPoint pos) {
  SetWindowPos(FHandle, nullptr, pos.X, pos.Y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace gui
