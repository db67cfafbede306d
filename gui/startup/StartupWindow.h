// The start-up screen's window: a borderless pop-up that stays on top and never takes activation,
// with the product's splash picture (CenterImage), the build version (Label_BuildNumber), the
// copyright (Label_Copyright), the newest progress message (Label_Line1) with the one before it just above
// (Label_Line2), and an optional loading picture, laid out by the product descriptor's section
// "Splash". The model around it is in gui/startup/StartupScreen.h.
#pragma once

#include <string>
#include <vector>

#include "gui/startup/StartupLogs.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

class TProductInfo;
class TSideShadowForm;

// A label placement of the section "Splash" ("Copyright", "Build", "Starting1", "Starting2"):
// "x, y, RRGGBB". A value without exactly three items reads as x 0, y 0, black; numbers that do not
// parse read as 0. Color is the screen's colour (blue in the high byte).
struct TSplashLabelPlacement {
  int X = 0;
  int Y = 0;
  TColor Color = 0;
  bool Hidden() const { return X < 0 && Y < 0; }
};
TSplashLabelPlacement ParseSplashLabelPlacement(const std::string& value);

class TStartUpWindow : public gui::TForm {
 public:
  // Empty message lines, both tick counts now, the build version shown, then the picture and the
  // layout of the product descriptor (none: the design layout).
  explicit TStartUpWindow(gui::TComponent* owner);
  ~TStartUpWindow() override;
  std::string ClassName() const override { return "TStartUpWindow"; }

  gui::TImage* CenterImage = nullptr;
  gui::TLabel* Label_BuildNumber = nullptr;
  gui::TLabel* Label_Copyright = nullptr;
  gui::TLabel* Label_Line1 = nullptr;
  gui::TLabel* Label_Line2 = nullptr;
  // The loading picture of "LoadingImage"; nil without one.
  gui::TImage* StartupImage = nullptr;
  // Switched off; when it fires it sets CanClose and closes the screen (CloseStartupWindow).
  gui::TTimer* Timer1 = nullptr;

  std::vector<std::string> LogLines;
  // StartTickCount and LastMessageTickCount.
  TTimingLogClock Ticks;
  bool FUseShadows = false;
  bool FScaleText = true;
  // The four side shadows while shown (gui/startup/SideShadows.h); nil otherwise.
  TSideShadowForm* FShadow_Left = nullptr;
  TSideShadowForm* FShadow_Top = nullptr;
  TSideShadowForm* FShadow_Right = nullptr;
  TSideShadowForm* FShadow_Bottom = nullptr;
  bool CanClose = false;

  // Line 2 takes line 1, line 1 the text, and the timed line goes to LogLines. Nothing for an empty
  // text.
  void ShowMessageLine(const std::string& text);
  // "Version " + the product version text on Label_BuildNumber.
  void ShowBuildVersion();
  // Shows the window without activation, sized to its picture: with FUseShadows, the side shadows
  // ("splash") place it, centred with them in the work area of its monitor; otherwise it is
  // centred there alone. The active form stays what it was.
  void ShowWithoutActivation();
  // Closes and frees the side shadows (nothing without them).
  void CloseShadows();

 protected:
  void CreateParams(gui::TCreateParams& params) override;
  void DoShow() override;

 private:
  void LoadProductLayout(TProductInfo& info);
  void PlaceLabel(gui::TLabel& label, const std::string& value);
  std::vector<int> FDesignFontHeights;
  bool FFontsScaled = false;
};

namespace detail {
// Tells the model (StartupScreen.cpp) that its window is being destroyed.
void StartupWindowDestroyed(TStartUpWindow* window);
}  // namespace detail
