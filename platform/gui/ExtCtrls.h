// Panels, images, paint boxes, timers and (platform/gui/Splitter.h) the splitter.
#pragma once

#include "platform/gui/Splitter.h"
#include "platform/gui/StdCtrls.h"

namespace gui {

enum class TPanelBevel { bvNone, bvLowered, bvRaised, bvSpace };
enum class TBorderStyle { bsNone, bsSingle };

class TPanel : public TCustomControl {
 public:
  explicit TPanel(TComponent* owner);
  std::string ClassName() const override { return "TPanel"; }
  TPanelBevel BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TPanelBevel b);
  TPanelBevel BevelInner() const { return FBevelInner; }
  void SetBevelInner(TPanelBevel b);
  int BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(int w);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle s);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment a);
  bool ShowCaption = true;

 protected:
  void CreateParams(TCreateParams& params) override;
  void AdjustClientRect(TRect& rect) override;
  void Paint() override;
  TPanelBevel FBevelOuter = TPanelBevel::bvRaised;
  TPanelBevel FBevelInner = TPanelBevel::bvNone;
  int FBevelWidth = 1;
  TBorderStyle FBorderStyle = TBorderStyle::bsNone;
  TAlignment FAlignment = TAlignment::taCenter;
};

// Draws the bevel lines of a rectangle (top and left in one colour, bottom and right in the other)
// `width` times and shrinks the rectangle by them.
void Frame3D(TCanvas& canvas, TRect& rect, TColor topColor, TColor bottomColor, int width);

class TImage : public TGraphicControl {
 public:
  explicit TImage(TComponent* owner);
  std::string ClassName() const override { return "TImage"; }
  TPicture& Picture() { return FPicture; }
  bool Stretch = false;
  bool Center = false;
  bool Proportional = false;
  bool Transparent = false;
  // The rectangle the picture is drawn into.
  TRect DestRect();

 protected:
  void Paint() override;
  TPicture FPicture;
};

class TPaintBox : public TGraphicControl {
 public:
  explicit TPaintBox(TComponent* owner);
  std::string ClassName() const override { return "TPaintBox"; }
  TNotifyEvent OnPaint;

 protected:
  void Paint() override;
};

// A timer on the layer's timer table, delivered through a hidden window.
class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;
  std::string ClassName() const override { return "TTimer"; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool e);
  UINT Interval() const { return FInterval; }
  void SetInterval(UINT ms);
  TNotifyEvent OnTimer;
  void SetOnTimer(TNotifyEvent e);

 private:
  void UpdateTimer();
  HWND FWindow = nullptr;
  bool FEnabled = true;
  UINT FInterval = 1000;
};

}  // namespace gui
