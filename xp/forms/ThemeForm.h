// The library's own frame for forms in look-and-feel mode 1: a caption band with the window icon,
// the title and the caption buttons, side and bottom borders drawn from alpha images, a window
// region with rounded top corners, and the frame's own hit testing and button states. The native
// window is frameless (platform/gui/OwnFrame.h); hit tests of the caption and the sizing borders
// hand moving and sizing to the window manager, and the caption buttons post system commands.
//
// TThemeForm is a component owned by the form that puts its message handling in front of the
// form's window procedure (the form's WindowProc; every message it does not handle reaches the
// saved procedure unchanged). TFormThemeData describes a frame look; TFormThemeData_WinXP is the
// only look, one process-wide object with the eleven images "FRAMECAPTION", "FRAMELEFT",
// "FRAMERIGHT", "FRAMEBOTTOM" (two halves: active above, inactive below), "CAPTIONBUTTON",
// "CLOSEBUTTON" and the glyphs "CLOSEBUTTONGLYPH", "HELPBUTTONGLYPH", "MAXBUTTONGLYPH",
// "MINBUTTONGLYPH", "RESTOREBUTTONGLYPH" (eight square frames: active normal, hot, pressed,
// disabled, then the same inactive). Main thread.
#pragma once

#include <memory>

#include "platform/gui/Forms.h"
#include "xp/XPAlphaImages.h"

// In mode 1 gives the form a TThemeForm with the XP look; otherwise nothing.
void ApplyXPFormTheme(gui::TCustomForm* form);

namespace xpframe {

enum TButtonState { bsNormal, bsHot, bsPressed, bsDisabled };
enum TButtonKind { bkNone, bkHelp, bkMin, bkMax, bkClose };
enum TFormMetricsIndex {
  fmiBorderSize,
  fmiCaptionHeight,
  fmiCaptionFontHeight,
  fmiCaptionButtonSpace,
  fmiCaptionButtonRightDelta,
  fmiCaptionButtonTopDelta,
  fmiCaptionButtonBottomDelta,
  fmiSystemMenuSize,
  fmiNoSystemMenuTextDelta,
  fmiSystemMenuTextDelta,
  fmiSystemMenuBorderDelta,
};

// A frame look. Rectangles are window coordinates.
class TFormThemeData : public ::TObject {
 public:
  virtual void DrawBottomBorder(const TRect& rect, gui::HDC dc, bool active) = 0;
  virtual void DrawCaption(const TRect& rect, gui::HDC dc, bool active) = 0;
  virtual void DrawCaptionText(const TRect& rect, gui::HDC dc, bool active, const std::string& text) = 0;
  virtual void DrawCloseButton(const TRect& rect, gui::HDC dc, bool active, TButtonState state) = 0;
  virtual void DrawHelpButton(const TRect& rect, gui::HDC dc, bool active, TButtonState state) = 0;
  virtual void DrawLeftBorder(const TRect& rect, gui::HDC dc, bool active) = 0;
  virtual void DrawMaxButton(const TRect& rect, gui::HDC dc, bool active, TButtonState state) = 0;
  virtual void DrawMinButton(const TRect& rect, gui::HDC dc, bool active, TButtonState state) = 0;
  virtual void DrawRestoreButton(const TRect& rect, gui::HDC dc, bool active, TButtonState state) = 0;
  virtual void DrawRightBorder(const TRect& rect, gui::HDC dc, bool active) = 0;
  virtual void DrawSystemMenu(const TRect& rect, gui::HDC dc, gui::HICON icon, bool active) = 0;
  // A new region for a window of that size (the caller owns it).
  virtual gui::HRGN GetWindowRgn(int width, int height) = 0;
  virtual TColor FormColor() = 0;
  virtual int SystemDefaultCaptionHeight() = 0;
  virtual int GetMetrics(TFormMetricsIndex index) = 0;
};

class TFormThemeData_WinXP : public TFormThemeData {
 public:
  // Made on the first call; freed by FreeFormThemeData.
  static TFormThemeData_WinXP* GetInstance();
  ~TFormThemeData_WinXP() override;

  void DrawBottomBorder(const TRect& rect, gui::HDC dc, bool active) override;
  void DrawCaption(const TRect& rect, gui::HDC dc, bool active) override;
  // The caption font, transparent, one line, no prefixes, an ellipsis at the end; once offset by
  // (1, 1) in $83180A, then in place in white.
  void DrawCaptionText(const TRect& rect, gui::HDC dc, bool active, const std::string& text) override;
  void DrawCloseButton(const TRect& rect, gui::HDC dc, bool active, TButtonState state) override;
  void DrawHelpButton(const TRect& rect, gui::HDC dc, bool active, TButtonState state) override;
  void DrawLeftBorder(const TRect& rect, gui::HDC dc, bool active) override;
  void DrawMaxButton(const TRect& rect, gui::HDC dc, bool active, TButtonState state) override;
  void DrawMinButton(const TRect& rect, gui::HDC dc, bool active, TButtonState state) override;
  void DrawRestoreButton(const TRect& rect, gui::HDC dc, bool active, TButtonState state) override;
  void DrawRightBorder(const TRect& rect, gui::HDC dc, bool active) override;
  void DrawSystemMenu(const TRect& rect, gui::HDC dc, gui::HICON icon, bool active) override;
  // (0, 0, W, H) without a notch at each top corner: rows 0 to 4 lose 5, 3, 2, 1, 1 pixels.
  gui::HRGN GetWindowRgn(int width, int height) override;
  // $D8E9EC.
  TColor FormColor() override { return 0xD8E9EC; }
  int SystemDefaultCaptionHeight() override { return FSystemDefaultCaptionHeight; }
  int GetMetrics(TFormMetricsIndex index) override;

 private:
  TFormThemeData_WinXP();
  void DrawButton(const TRect& rect, gui::HDC dc, bool active, TButtonState state, TAlphaImage* frame, TAlphaImage* glyph);
  int FBorderSize = 4;
  std::unique_ptr<gui::TFont> FCaptionFont;
  int FCaptionFontHeight = 0;
  int FCaptionHeight = 0;
  int FSystemDefaultCaptionHeight = 0;
  TAlphaImage* FCaptionImage = nullptr;
  TAlphaImage* FLeftBorderImage = nullptr;
  TAlphaImage* FRightBorderImage = nullptr;
  TAlphaImage* FBottomBorderImage = nullptr;
  TAlphaImage* FCaptionButtonImage = nullptr;
  TAlphaImage* FCloseButtonImage = nullptr;
  TAlphaImage* FCloseButtonGlyph = nullptr;
  TAlphaImage* FHelpButtonGlyph = nullptr;
  TAlphaImage* FMaxButtonGlyph = nullptr;
  TAlphaImage* FMinButtonGlyph = nullptr;
  TAlphaImage* FRestoreButtonGlyph = nullptr;
};

void FreeFormThemeData();

class TThemeForm : public gui::TComponent {
 public:
  // Takes over the form's window procedure, makes its window again with the new frame, grows the
  // form by the caption's difference and gives it the look's colour.
  TThemeForm(gui::TCustomForm* form, TFormThemeData* themeData);
  // Puts the saved procedure back, so that the form's last messages never reach a freed frame.
  ~TThemeForm() override;
  std::string ClassName() const override { return "TThemeForm"; }

  // Screen rectangles of the frame's parts for the window's current place and state (empty when
  // the part does not show).
  TRect CaptionRect();
  TRect CloseButtonRect();
  TRect MaxButtonRect();
  TRect MinButtonRect();
  TRect HelpButtonRect();
  TRect IconRect();
  TRect TitleRect();
  bool ShowsIcon();
  bool ShowsClose();
  bool ShowsMax();
  bool ShowsRestore();
  bool ShowsMin();
  bool ShowsHelp();
  TButtonState StateOf(TButtonKind kind);
  TButtonKind HoverButton() const { return FHoverButton; }
  TButtonKind PressedButton() const { return FPressedButton; }

 private:
  void WndProc(gui::TMessage& msg);
  void Default(gui::TMessage& msg) { FFormWndProc(msg); }
  TRect ButtonRect(int position);
  TButtonKind ButtonAt(TPoint screen);
  void SetWindowRegion(int width, int height, bool redraw);
  void PaintFrame(bool active);
  void PaintCaption(gui::HDC dc, bool active);
  void SetHoverButton(TButtonKind kind);
  void SetPressedButton(TButtonKind kind);
  int Metric(TFormMetricsIndex index) { return FFormThemeData->GetMetrics(index); }
  bool Maximized();
  bool FormActive();
  gui::HICON FormIcon();

  gui::TCustomForm* FForm;
  gui::TWndMethod FFormWndProc;
  TFormThemeData* FFormThemeData;
  int FWidth = 0, FHeight = 0;
  TButtonKind FHoverButton = bkNone, FPressedButton = bkNone, FDownButton = bkNone;
  bool FUpdateRgn = false;
  bool FSuppressWMNCCalcSize = false;
};

}  // namespace xpframe
