// Gradient, blend and animation primitives: two-colour and four-corner gradients, alpha blends,
// colour-keyed blits, nine-part stretching, centred bitmaps, control captures, grip dots,
// hatching, screen animations, and the counted start of the antialiased renderer with its record
// builders.
#pragma once

#include <cstdint>

#include "platform/gui/Controls.h"
#include "xp/XPUtils.h"

// ---- Gradients ----------------------------------------------------------------------------------

void DrawGradientPixels(gui::HDC dc, const TRect& rect, TColor startColor, TColor endColor, bool horizontal);
void DrawGradientFill(gui::HDC dc, const TRect& rect, TColor startColor, TColor endColor, bool horizontal);
void DrawBiGradientPixels(gui::HDC dc, const TRect& rect, TColor light, TColor dark, float c11, float c12, float c21, float c22);
void DrawBiGradientFill(gui::HDC dc, const TRect& rect, TColor light, TColor dark, float c11, float c12, float c21, float c22);

// The process-wide pair of gradient routines: the layer has GradientFill, so the fill pair is
// chosen at start-up; tests may force either.
void UseGradientFillRoutines(bool useGradientFill);
bool UsesGradientFillRoutines();

void DrawGradientRect(gui::HDC dc, const TRect& rect, TColor startColor, TColor endColor, bool horizontal);

class TImgLibManager {
 public:
  static void DrawGradient(gui::HDC dc, const TRect& rect, TColor startColor, TColor endColor, bool horizontal);
  static void DrawBiGradient(gui::HDC dc, const TRect& rect, TColor lightColor, TColor darkColor, float coef11,
                             float coef12, float coef21, float coef22);
};

// ---- Blending and blits -------------------------------------------------------------------------

void AlphaBlendBitmap(gui::HDC dst, int x, int y, int width, int height, gui::HDC src, int sx, int sy);
void AlphaBlendStretch(gui::HDC dst, const TRect& dstRect, gui::HDC src, const TRect& srcRect);
void AlphaBlendDC(gui::HDC dst, int x, int y, int width, int height, gui::HDC src, int sx, int sy, uint8_t constantAlpha,
                  uint8_t alphaFormat);
void AlphaBlendDCStretch(gui::HDC dst, const TRect& dstRect, gui::HDC src, const TRect& srcRect, uint8_t constantAlpha,
                         uint8_t alphaFormat);
void TransparentBlit(gui::HDC dst, int x, int y, gui::HDC src, int sx, int sy, int width, int height, TColor keyColor);
void TransparentStretchBlit(gui::HDC dst, int x, int y, int width, int height, gui::HDC src, const TRect& srcRect,
                            TColor keyColor);
// `inner` is relative to the source's top left: Left and Top are the left column's width and the
// top row's height, Right and Bottom where the right column and the bottom row begin.
void DrawNinePatchBitmap(const TRect& dest, const TRect& inner, const TRect& source, bool useAlpha, gui::TBitmap* bitmap,
                         gui::HDC dc);
// The same from a bitmap handle (an alpha image's DIB section), selected into a memory DC for the
// call.
void DrawNinePatchBitmap(const TRect& dest, const TRect& inner, const TRect& source, bool useAlpha, gui::HBITMAP bitmap,
                         gui::HDC dc);
void DrawCenteredBitmap(const TRect& dest, const TRect& source, gui::HDC dc, bool useAlpha, gui::TBitmap* bitmap);
void DrawCenteredBitmap(const TRect& dest, const TRect& source, gui::HDC dc, bool useAlpha, gui::HBITMAP bitmap);
// The control's image through WM_PRINT ($1F), cut to its client area.
void CaptureControlImage(gui::TWinControl* control, gui::TBitmap* bitmap);
void DrawGripDots(gui::TCanvas& canvas, int width, int height, int count, bool vertical);
// Nothing for the solid and clear styles.
void DrawHatchRect(gui::HDC dc, const TRect& rect, gui::TBrushStyle style, TColor color);

// ---- Animations on the screen DC (sleeping on the layer's clock) --------------------------------

void AnimateFocusRects(const TRect& rect, TXPDirection direction, int steps, int delay);
void AnimateFadeControl(gui::TWinControl* control, bool fadeOut, const TRect& fromRect, int delay, int steps,
                        const TRect& toRect);
void AnimateFadeBitmap(gui::TBitmap* bitmap, bool fadeOut, const TRect& fromRect, int delay, int steps, const TRect& toRect);

// ---- The antialiased renderer's start and records -----------------------------------------------

// Counted start: the first user takes a token, the last gives it back.
void AcquireGdiPlus();
void ReleaseGdiPlus();
uintptr_t GdiPlusToken();
int GdiPlusUserCount();

struct TGPPoint {
  int32_t X, Y;
};
struct TGPPointF {
  float X, Y;
};
struct TGPRectF {
  float X, Y, Width, Height;
};
TGPPoint MakeGPPoint(int x, int y);
TGPPointF MakeGPPointF(float x, float y);
TGPRectF MakeGPRectF(float x, float y, float width, float height);
uint32_t MakeGPColor(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue);
// Alpha 255 and the colour's bytes as given (system colours are not resolved).
uint32_t ColorToGPColor(TColor color);
