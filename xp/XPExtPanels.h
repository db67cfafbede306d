// The extended panel: the container panel of the host's dialogs and panels (headers, coloured
// bands, picture backgrounds). Kind chooses how it paints its face: a raised background frame, a
// bitmap, a gradient, a plain colour with optional alpha, or wavy shading; every kind then draws
// the same optional border, straight or rounded (antialiased). TXPCustomExtPanel carries the
// behaviour and three hooks that panels built on it override (whether to skip the bitmap, and the
// window region the panel clips its window to); TXPExtPanel is the panel forms use.
//
// Property setters act only on a change. A colour set at run time (outside loading) turns
// UseDefaultColor off; while it is on the panel shows the scheme's face colour.
#pragma once

#include <memory>

#include "platform/gui/StdCtrls.h"
#include "xp/XPControlBases.h"

enum TXPExtPanelKind { epkBackground, epkBitmap, epkGradient, epkSimple, epkWavy, epkGradientWithBitmap, epkVerticalWavy };
enum TXPGraphicStretching { xgsNone, xgsStandard, xgsProportional, xgsHorizontal, xgsVertical };
enum TGradientPanelStyle { gsLeftToRight, gsTopToBottom, gsTopShadow };

class TXPCustomExtPanel : public TXPCustomControl {
 public:
  explicit TXPCustomExtPanel(gui::TComponent* owner);
  ~TXPCustomExtPanel() override;
  std::string ClassName() const override { return "TXPCustomExtPanel"; }

  TXPExtPanelKind Kind() const { return FKind; }
  // Updates the window region, realigns the children and repaints.
  void SetKind(TXPExtPanelKind value);
  bool Transparent() const { return FTransparent; }
  // For the bitmap kinds also clears (true) or sets (false) csOpaque; repaints.
  void SetTransparent(bool value);
  uint8_t AlphaBlendValue() const { return FAlphaBlendValue; }
  void SetAlphaBlendValue(uint8_t value);
  // The panel's own bitmap; a change of it repaints the panel.
  gui::TBitmap& Bitmap() { return *FBitmap; }
  // Copies the picture and gives it the panel's BitmapTransparent.
  void SetBitmap(const gui::TBitmap* value);
  bool BitmapTransparent() const { return FBitmapTransparent; }
  void SetBitmapTransparent(bool value);
  TXPGraphicStretching Stretching() const { return FStretching; }
  void SetStretching(TXPGraphicStretching value);
  gui::TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(gui::TAlignment value);
  gui::TTextLayout Layout() const { return FLayout; }
  void SetLayout(gui::TTextLayout value);
  TColor BeginColor() const { return FBeginColor; }
  void SetBeginColor(TColor value);
  TColor EndColor() const { return FEndColor; }
  void SetEndColor(TColor value);
  TGradientPanelStyle GradientStyle() const { return FGradientStyle; }
  void SetGradientStyle(TGradientPanelStyle value);
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor value);
  bool ShowBorder() const { return FShowBorder; }
  void SetShowBorder(bool value);
  bool ShowTop() const { return FShowTop; }
  void SetShowTop(bool value);
  bool ShowBottom() const { return FShowBottom; }
  void SetShowBottom(bool value);
  bool ShowLeft() const { return FShowLeft; }
  void SetShowLeft(bool value);
  bool ShowRight() const { return FShowRight; }
  void SetShowRight(bool value);
  int Radius() const { return FRadius; }
  void SetRadius(int value);
  bool RoundCorners() const { return FRoundCorners; }
  void SetRoundCorners(bool value);
  bool UseDefaultColor() const { return FUseDefaultColor; }
  // On: Color becomes the scheme's face colour. Repaints.
  void SetUseDefaultColor(bool value);
  // BorderWidth is the framework's (TWinControl): setting it realigns the children and repaints.

  // Do nothing.
  void BeginUpdate() {}
  void EndUpdate() {}

  // Reads the legacy values "Stretch" (one byte: nonzero sets xgsStandard, 0 xgsNone) and
  // "Caption" (UTF-8 text: the control's text); they are never written.
  void DefineProperties(gui::TFiler& filer) override;
  // A panel with UseDefaultColor takes the scheme's face colour again.
  void Loaded() override;

  // Paints the face by Kind, then the border.
  void PaintPanel(gui::HDC dc);
  bool IsPanelTransparent();
  // Sets the window region from CreatePanelRegion while UsesPanelRegion answers true (when the
  // window exists), otherwise removes a region the panel set.
  void UpdatePanelRegion();

  void Dispatch(gui::TMessage& msg) override;

  // The hooks, in slot order. True keeps the bitmap kinds from drawing the bitmap (false here).
  virtual bool SkipBitmap();
  // Whether the panel clips its window to CreatePanelRegion (false here).
  virtual bool UsesPanelRegion();
  // A new region (the window takes it over): here a round rectangle from (0, 0) to (client width
  // + 1, client height + 1) with corner ellipses of 5 x 5.
  virtual gui::HRGN CreatePanelRegion();

  // Called instead of the panel's own painting when assigned.
  gui::TNotifyEvent OnPaint;

 protected:
  void Paint() override;
  void AdjustClientRect(TRect& rect) override;
  void Resize() override;
  void CreateWnd() override;
  void DestroyWnd() override;

  void DrawBackgroundFrame(gui::HDC dc);
  void DrawPanelBitmap(gui::HDC dc, bool withBackground);
  void FillPanelBackground(gui::HDC dc);
  void DrawPanelGradient(gui::HDC dc);
  void DrawSimplePanel(gui::HDC dc);
  void DrawWavyLines(gui::HDC dc, bool columns);
  void DrawPanelBorder(gui::HDC dc);

 private:
  bool BitmapKind() const { return FKind == epkBitmap || FKind == epkGradientWithBitmap; }
  bool GradientKind() const { return FKind == epkGradient || FKind == epkGradientWithBitmap; }
  // Repaints when the kind is one the value shows in.
  void Changed(bool shows);
  void RemovePanelRegion();
  void ReadStretch(gui::TStream& stream);
  void ReadCaption(gui::TStream& stream);

  TXPExtPanelKind FKind = epkBackground;
  bool FTransparent = true;
  uint8_t FAlphaBlendValue = 0;
  std::unique_ptr<gui::TBitmap> FBitmap;
  bool FBitmapTransparent = false;
  TXPGraphicStretching FStretching = xgsNone;
  gui::TAlignment FAlignment = gui::TAlignment::taLeftJustify;
  gui::TTextLayout FLayout = gui::TTextLayout::tlTop;
  TColor FBeginColor = gui::cl3DDkShadow;
  TColor FEndColor = gui::clBtnFace;
  TGradientPanelStyle FGradientStyle = gsTopShadow;
  TColor FBorderColor = gui::cl3DDkShadow;
  bool FShowBorder = false;
  bool FShowTop = true, FShowBottom = true, FShowLeft = true, FShowRight = true;
  int FRadius = 0;
  bool FRoundCorners = false;
  bool FUseDefaultColor = true;
  bool FSettingDefaultColor = false;
  bool FRegionSet = false;  // the window holds a region the panel set
};

// The published panel.
class TXPExtPanel : public TXPCustomExtPanel {
 public:
  explicit TXPExtPanel(gui::TComponent* owner) : TXPCustomExtPanel(owner) {}
  std::string ClassName() const override { return "TXPExtPanel"; }
};

// The lightness of line i of n of the wavy kinds for a colour of lightness l:
// sin(i - n / 2) * 3 + (l - i * 20 / n) in floating point, clamped to 0..255, rounded half to even.
uint8_t WaveLightness(uint8_t l, int i, int n);
