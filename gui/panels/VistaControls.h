// The Vista speed button: a large command-link style button with a caption, an optional smaller
// second line (the hint caption), a rounded frame and a hot face, used by the close query dialog.
// It takes the focus (tab stop; Space and Enter click it), and a click gives its parent form its
// ModalResult. LookAndFeel xlfNative makes it a fading button over two prepared faces (normal and
// hot); xlfCustom a standard one drawn from CustomImage, a strip of six state frames (the draw
// states 0 to 5) along its longer side. Main thread.
#pragma once

#include <memory>
#include <string>

#include "xp/XPControlLook.h"
#include "xp/controls/XPSpeedButtons.h"

enum TVistaSpeedButtonOption : uint8_t {
  vsbDrawInactiveFrame = 1,
  vsbDrawFocusRect = 2,
  vsbDrawHintCaption = 4,
  vsbDrawActiveButton = 8,
};
using TVistaSpeedButtonOptions = uint8_t;

class TVistaCustomSpeedButton : public TXPCustomSpeedButton {
 public:
  // Flat, margin 8, spacing 8, a tab stop, options inactive frame, focus rectangle and active
  // button, an empty hint caption of one row, look xlfNative, 48 x 48.
  explicit TVistaCustomSpeedButton(gui::TComponent* owner);
  ~TVistaCustomSpeedButton() override;
  std::string ClassName() const override { return "TVistaCustomSpeedButton"; }

  TAlphaBitmap& CustomImage() { return *FCustomImage; }
  // Copies the image; a change repaints while the look is xlfCustom.
  void SetCustomImage(const gui::TGraphic* image);
  const std::string& HintCaption() const { return FHintCaption; }
  void SetHintCaption(std::string_view value);
  int HintCaptionRows() const { return FHintCaptionRows; }
  void SetHintCaptionRows(int value);
  gui::TFont& HintFont() { return FHintFont; }
  TXPLookAndFeel LookAndFeel() const { return FLookAndFeel; }
  void SetLookAndFeel(TXPLookAndFeel value);
  TVistaSpeedButtonOptions Options() const { return FOptions; }
  void SetOptions(TVistaSpeedButtonOptions value);
  gui::TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(gui::TModalResult value) { FModalResult = value; }
  // xlfNative: a fading button; xlfCustom: a standard one.
  void ApplyLookAndFeel();
  // The rectangle of the custom image's frame for a draw state (empty without an image).
  TRect CustomFrameRect(int drawState);
  // The caption and hint caption rectangles of the last painting.
  TRect LastCaptionRect() const { return FLastCaptionRect; }
  TRect LastHintRect() const { return FLastHintRect; }

  void Dispatch(gui::TMessage& msg) override;

 protected:
  void DoClick() override;
  void DrawStandardFace(gui::TCanvas& canvas, const TRect& face) override;
  void DrawFadingFace(gui::TCanvas& canvas, const TRect& face) override;
  void DrawContent(gui::TCanvas& canvas, const TRect& face, TColor color) override;
  void CalcButtonLayout(gui::TCanvas& canvas, const TRect& content, TPoint& glyphPos, TRect& captionRect) override;
  TXPDrawCaptionFlags GetTextDrawFlags() override;
  void Redraw(TXPRedrawReason reason) override;
  virtual void BuildNormalImage();
  virtual void BuildHotImage();
  void Paint() override;
  void MouseDown(gui::TMouseButton button, gui::TShiftState shift, int x, int y) override;
  void KeyDown(gui::WORD& key, gui::TShiftState shift) override;

 private:
  void FillBackground(gui::TBitmap& face);
  void FontChanged();
  std::unique_ptr<gui::TBitmap> FBitmapNormal;
  std::unique_ptr<gui::TBitmap> FBitmapHot;
  TVistaSpeedButtonOptions FOptions = vsbDrawInactiveFrame | vsbDrawFocusRect | vsbDrawActiveButton;
  std::string FHintCaption;
  int FHintCaptionRows = 1;
  gui::TFont FHintFont;
  gui::TModalResult FModalResult = gui::mrNone;
  TXPLookAndFeel FLookAndFeel = xlfNative;
  std::unique_ptr<TAlphaBitmap> FCustomImage;
  TRect FLastCaptionRect;
  TRect FLastHintRect;
};

class TVistaSpeedButton : public TVistaCustomSpeedButton {
 public:
  using TVistaCustomSpeedButton::TVistaCustomSpeedButton;
  std::string ClassName() const override { return "TVistaSpeedButton"; }
};
