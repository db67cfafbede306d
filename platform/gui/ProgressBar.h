// The progress bar: a sunken strip that shows Position between Min and Max as a filled part from
// the left (normal style), or a block that keeps moving along the strip (marquee style, one step
// every MarqueeInterval milliseconds of the layer's clock while the bar is visible).
//
// Position is always kept within Min .. Max; StepIt adds Step and stops at Max. Setting Min above
// Max (or Max below Min) moves the other end with it. Main thread.
#pragma once

#include <memory>

#include "platform/gui/Controls.h"

namespace gui {

class TTimer;

enum class TProgressBarStyle { pbstNormal, pbstMarquee };

class TProgressBar : public TCustomControl {
 public:
  explicit TProgressBar(TComponent* owner);
  ~TProgressBar() override;
  std::string ClassName() const override { return "TProgressBar"; }

  int Min() const { return FMin; }
  void SetMin(int value);
  int Max() const { return FMax; }
  void SetMax(int value);
  int Position() const { return FPosition; }
  // Clamped to Min .. Max; repaints on a change.
  void SetPosition(int value);
  int Step() const { return FStep; }
  void SetStep(int value) { FStep = value; }
  // Position + Step, clamped.
  void StepIt();
  TProgressBarStyle Style() const { return FStyle; }
  void SetStyle(TProgressBarStyle value);
  // The marquee block's step time (default 100 ms).
  unsigned MarqueeInterval() const { return FMarqueeInterval; }
  void SetMarqueeInterval(unsigned ms);
  // The left edge of the marquee block in client coordinates (for painting and tests).
  int MarqueeOffset() const { return FMarqueeOffset; }
  // The filled part of the normal style, in client coordinates (empty at Min).
  TRect FilledRect();
  void SetVisible(bool value) override;

 protected:
  void Paint() override;

 private:
  void UpdateMarqueeTimer();
  void MarqueeTick();
  int FMin = 0;
  int FMax = 100;
  int FPosition = 0;
  int FStep = 10;
  TProgressBarStyle FStyle = TProgressBarStyle::pbstNormal;
  unsigned FMarqueeInterval = 100;
  int FMarqueeOffset = 0;
  std::unique_ptr<TTimer> FMarqueeTimer;
};

}  // namespace gui
