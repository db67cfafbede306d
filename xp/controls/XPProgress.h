// The library's own progress bar (module XPProgress): a windowed control that takes no focus and
// shows how far Position has moved from Min towards Max, horizontally or vertically, as a row of
// chunks or as a continuous (Smooth) bar.
//
// Looks: xlfNative by the look-and-feel mode (xp/XPLookAndFeel.h): 0 the classic sunken frame with
// chunks in the bar colour, 1 the module's own images (xpprogress::TResourceManager), 2 an active
// framework style (the layer brings no style with progress elements, so only the parent's
// background shows; the mode is never taken). xlfCustom paints from the bar's colours, or from
// BackImage and BarImage when both are set. Main thread.
#pragma once

#include <memory>

#include "xp/XPAlphaImages.h"
#include "xp/XPControlBases.h"
#include "xp/XPControlLook.h"

enum TProgressBarOrientation { pbHorizontal, pbVertical };
enum TProgressBarState { pbsNormal, pbsError, pbsPaused };

namespace xpprogress {

// The bar's shared images (alpha image streams, loaded as they are, without colour substitution),
// all loaded on the first call of any accessor:
//   ChunkHorz "XPPROGRESSCHUNKHORZ" 10 x 12, ChunkVert "XPPROGRESSCHUNKVERT" 12 x 10 (one chunk),
//   PrBarHorz "XPPROGRESSBARHORZ" 9 x 19, PrBarVert "XPPROGRESSBARVERT" 19 x 9 (frame and trough).
class TResourceManager {
 public:
  static TAlphaImage* ChunkHorz();
  static TAlphaImage* ChunkVert();
  static TAlphaImage* PrBarHorz();
  static TAlphaImage* PrBarVert();
};

// Frees the images (the control library's end); the next accessor call loads them again.
void FreeProgressResources();

}  // namespace xpprogress

// What one paint of the bar is laid out from.
struct TXPProgressLayout {
  TRect Inner;            // the client rectangle less the margins
  int ChunkWidth = 0;     // cw
  int ChunkHeight = 0;    // ch
  int Step = 0;           // chunk length along the bar (cw horizontally, ch vertically)
  int Gap = 0;            // between chunks
  int Length = 0;         // the inner rectangle along the bar
  int ChunkCount = 0;     // chunks shown
  int FilledLength = 0;   // pixels filled by a smooth bar
};

class TXPProgressBar : public TXPCustomControl {
 public:
  explicit TXPProgressBar(gui::TComponent* owner);
  ~TXPProgressBar() override;
  std::string ClassName() const override { return "TXPProgressBar"; }

  // These setters store a different value and repaint.
  TColor BackgroundColor() const { return FBackgroundColor; }
  void SetBackgroundColor(TColor value);
  TColor BarColor() const { return FBarColor; }
  void SetBarColor(TColor value);
  TColor FrameColor() const { return FFrameColor; }
  void SetFrameColor(TColor value);
  TXPLookAndFeel LookAndFeel() const { return FLookAndFeel; }
  void SetLookAndFeel(TXPLookAndFeel value);
  bool Smooth() const { return FSmooth; }
  void SetSmooth(bool value);
  TProgressBarState State() const { return FState; }
  void SetState(TProgressBarState value);

  // The owned images; the setters assign the given image into them. A change of either repaints
  // only in the custom look.
  TAlphaBitmap& BackImage() { return *FBackImage; }
  void SetBackImage(const TAlphaBitmap* value);
  TAlphaBitmap& BarImage() { return *FBarImage; }
  void SetBarImage(const TAlphaBitmap* value);

  // These setters store a different value, then clamp Position and repaint: unless Min and Max are
  // both 0, a Position below Min becomes Min, and after that a Position above Max becomes Max.
  int Min() const { return FMin; }
  void SetMin(int value);
  int Max() const { return FMax; }
  void SetMax(int value);
  int Position() const { return FPosition; }
  void SetPosition(int value);

  // On a change: stores the value and, unless loading or aligned, exchanges width and height.
  TProgressBarOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TProgressBarOrientation value);

  int Step = 10;
  // Position + Step, through SetPosition (clamped).
  void StepIt();
  // Position + delta, through SetPosition (clamped).
  void StepBy(int delta);

  // Called with the bar after every paint.
  gui::TNotifyEvent OnPostPaint;

  // The colours painted with, looked up now: enabled, the bar's own (clDefault: clHighlight,
  // clBtnFace, clDefault); disabled, XPDisabledTextColor, XPLightColor and XPShadowColor.
  TColor UsedBarColor() const;
  TColor UsedBackgroundColor() const;
  TColor UsedFrameColor() const;
  // The layout of the current look, size and values.
  TXPProgressLayout Layout();

 protected:
  void Paint() override;
  // Calls OnPostPaint when assigned.
  virtual void DoPostPaint();

 private:
  void SetRange(int min, int max, int position);
  bool UsesImageDrawer() const;
  void DrawClassic(const TXPProgressLayout& layout, TColor frameColor, gui::HRGN clip);
  void DrawBitmaps(const TXPProgressLayout& layout, gui::HRGN clip);
  void DrawImages(const TXPProgressLayout& layout, gui::HRGN clip);
  void DrawStyle(const TXPProgressLayout& layout, gui::HRGN clip);
  void SelectClip(gui::HRGN clip);
  // The chunk k (0-based) of the classic and image drawers.
  TRect ChunkRect(const TXPProgressLayout& layout, int k) const;
  // The part of the inner rectangle a smooth bar fills.
  TRect FilledRect(const TXPProgressLayout& layout) const;

  TColor FBackgroundColor = gui::clDefault;
  TColor FBarColor = gui::clDefault;
  TColor FFrameColor = gui::clDefault;
  int FMin = 0;
  int FMax = 100;
  int FPosition = 0;
  TProgressBarOrientation FOrientation = pbHorizontal;
  bool FSmooth = false;
  TProgressBarState FState = pbsNormal;
  TXPLookAndFeel FLookAndFeel = xlfNative;
  std::unique_ptr<TAlphaBitmap> FBackImage;
  std::unique_ptr<TAlphaBitmap> FBarImage;
};
