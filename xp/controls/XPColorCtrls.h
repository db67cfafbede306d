// The colour pickers of the colour dialog: the honeycomb of 127 colours with 15 greys, a white and a
// black hexagon (THexagonalColorControl), the lightness bar (TLuminationColorControl) and the
// hue-saturation field (THueSaturationColorControl). All three are tab stops that want the arrow
// keys and repaint when they gain or lose the focus. Hue, saturation and lightness are on a 0..255
// scale (ColorToHSL / HSLToColor of xp/XPImageLists.h). Main thread.
#pragma once

#include <array>
#include <memory>

#include "xp/XPControlBases.h"
#include "xp/controls/XPColorTables.h"

// The honeycomb. Selection index: 0..126 a cell, -1 nothing, -2 the white hexagon, -3 the black
// hexagon, -10 - i grey i. The control fixes its own size from its six metrics whatever bounds are
// asked (188 x 204 by default).
class THexagonalColorControl : public TXPCustomControl {
 public:
  static constexpr int kNone = -1, kWhite = -2, kBlack = -3, kFirstGrey = -10;

  explicit THexagonalColorControl(gui::TComponent* owner);
  std::string ClassName() const override { return "THexagonalColorControl"; }

  // The cell's colour; $FFFFFF for white, the grey for a grey, 0 for black and for nothing.
  TColor SelectedColor() const;
  // Selects white for $FFFFFF, black for 0, else the first cell with the colour, else the first
  // grey with it, else nothing.
  void SetSelectedColor(TColor value);
  int SelectedIndex() const { return FSelectedIndex; }
  // Clamps to -24..126 and turns -9..-4 into -1; on a change stores it, fires DoChange, repaints.
  void SetSelectedIndex(int value);
  // The last hit test landed on a cell (or grey, or hexagon).
  bool MouseOnCell() const { return FMouseOnCell; }

  // The cell positions (top-left corners) and the two large hexagons' positions.
  TPoint CellPosition(int index) const { return {FXCoords[index], FYCoords[index]}; }
  TPoint GreyPosition(int index) const { return {FGreyXCoords[index], FGreyYCoords[index]}; }
  TPoint WhitePosition() const { return {FBigHexX1, FBigHexY}; }
  TPoint BlackPosition() const { return {FBigHexX2, FBigHexY}; }
  int HexXSize() const { return FHexXSize; }
  int HexYSize() const { return FHexYSize; }

  gui::TNotifyEvent OnChange;

  void SetBounds(int left, int top, int width, int height) override;
  void ChangeScale(int M, int D) override;
  void Loaded() override;
  void Dispatch(gui::TMessage& msg) override;

  // Fires OnChange.
  virtual void DoChange();

 protected:
  void Paint() override;
  void MouseDown(gui::TMouseButton button, gui::TShiftState shift, int x, int y) override;
  void MouseMove(gui::TShiftState shift, int x, int y) override;
  void MouseUp(gui::TMouseButton button, gui::TShiftState shift, int x, int y) override;
  void KeyDown(gui::WORD& key, gui::TShiftState shift) override;

 private:
  void RebuildGeometry();
  int FixedWidth() const;
  int FixedHeight() const;
  void HitTest(int x, int y);
  void StepLeft();
  void StepRight();
  void DrawFrame(gui::TCanvas& canvas, int x, int y, int w, int h, int s);

  int FSelectedIndex = kNone;
  bool FMouseDown = false;
  bool FMouseOnCell = false;
  std::array<int, xpcolors::kHoneycombCount> FXCoords{}, FYCoords{}, FDecCounts{}, FIncCounts{};
  std::array<int, xpcolors::kGreyCount> FGreyXCoords{}, FGreyYCoords{};
  int FBigHexX1 = 0, FBigHexX2 = 0, FBigHexY = 0, FHexHeight = 0;
  int FHexXSize = 14, FHexYSize = 15, FHexXDist = 14, FHexYDist = 12, FHexXHalfDist = 7, FSelGap = 3;
};

// Fills the hexagon of width w, height h and slope s at (x, y) with the canvas's brush.
void FillHexagon(gui::TCanvas& canvas, int x, int y, int w, int h, int s);

// The lightness bar: a gradient from white through BarColor to black on the left and a triangle
// marking Lumination. 25 x 270 at creation.
class TLuminationColorControl : public TXPCustomControl {
 public:
  explicit TLuminationColorControl(gui::TComponent* owner);
  std::string ClassName() const override { return "TLuminationColorControl"; }

  int Lumination() const { return FLumination; }
  // Clamped to 0..255; on a change DoChange and a repaint.
  void SetLumination(int value);
  int ArrowSize() const { return FArrowSize; }
  void SetArrowSize(int value);
  TColor BarColor() const { return FBarColor; }
  void SetBarColor(TColor value);
  int BarWidth() const { return FBarWidth; }
  void SetBarWidth(int value);
  // The marker's three points for the current value and height.
  std::array<TPoint, 3> MarkerPoints();
  // The value a press at height y gives (not clamped).
  int LuminationAt(int y);

  gui::TNotifyEvent OnChange;
  void Dispatch(gui::TMessage& msg) override;
  // Fires OnChange.
  virtual void DoChange();

 protected:
  void Paint() override;
  void MouseDown(gui::TMouseButton button, gui::TShiftState shift, int x, int y) override;
  void MouseMove(gui::TShiftState shift, int x, int y) override;
  void MouseUp(gui::TMouseButton button, gui::TShiftState shift, int x, int y) override;
  void KeyDown(gui::WORD& key, gui::TShiftState shift) override;

 private:
  int FLumination = 128;
  int FBarWidth = 14;
  int FArrowSize = 7;
  TColor FBarColor = 255;
  bool FMouseDown = false;
};

// The hue-saturation field: hue along x, saturation up y, lightness 128, with a cross-hair at the
// current point. 256 x 256 at creation; the bitmap is refilled whenever the size is set.
class THueSaturationColorControl : public TXPCustomControl {
 public:
  explicit THueSaturationColorControl(gui::TComponent* owner);
  ~THueSaturationColorControl() override;
  std::string ClassName() const override { return "THueSaturationColorControl"; }

  int Hue() const { return FHue; }
  // Clamped to 0..255; on a change DoHueChange and a repaint.
  void SetHue(int value);
  int Saturation() const { return FSaturation; }
  // Clamped to 0..255; on a change DoSatChange and a repaint.
  void SetSaturation(int value);
  // The filled field (the control's size once its window exists).
  gui::TBitmap& FieldBitmap() { return *FHueSatBitmap; }

  gui::TNotifyEvent OnHueChange;
  gui::TNotifyEvent OnSatChange;
  void SetBounds(int left, int top, int width, int height) override;
  void Dispatch(gui::TMessage& msg) override;
  virtual void DoHueChange();
  virtual void DoSatChange();

 protected:
  void Paint() override;
  void CreateWnd() override;
  void MouseDown(gui::TMouseButton button, gui::TShiftState shift, int x, int y) override;
  void MouseMove(gui::TShiftState shift, int x, int y) override;
  void MouseUp(gui::TMouseButton button, gui::TShiftState shift, int x, int y) override;
  void KeyDown(gui::WORD& key, gui::TShiftState shift) override;

 private:
  void FillField();
  void PickAt(int x, int y);

  int FHue = 0;
  int FSaturation = 0;
  bool FMouseDown = false;
  std::unique_ptr<gui::TBitmap> FHueSatBitmap;
};
