// The progress bar.
#include "platform/gui/ProgressBar.h"

#include <algorithm>

#include "platform/gui/ExtCtrls.h"

namespace gui {

namespace {
// The marquee block's width and its step.
constexpr int kMarqueeBlockWidth = 40;
constexpr int kMarqueeStep = 8;
}  // namespace

TProgressBar::TProgressBar(TComponent* owner) : TCustomControl(owner) {
  FWidth = 150;
  FHeight = 17;
}

TProgressBar::~TProgressBar() = default;

void TProgressBar::SetMin(int value) {
  if (value == FMin) return;
  FMin = value;
  // The ends are put in order first because std::clamp needs low <= high. With 0..100 and position
  // 40, SetMin(120) makes Max and position 120 too.
  FMax = std::max(FMax, FMin);
  FPosition = std::clamp(FPosition, FMin, FMax);
  Invalidate();
}

void TProgressBar::SetMax(int value) {
  if (value == FMax) return;
  FMax = value;
  FMin = std::min(FMin, FMax);
  FPosition = std::clamp(FPosition, FMin, FMax);
  Invalidate();
}

void TProgressBar::SetPosition(int value) {
  // Clamped before the comparison, so a value beyond the end where the bar already stands causes
  // no repaint.
  value = std::clamp(value, FMin, FMax);
  if (value == FPosition) return;
  FPosition = value;
  Invalidate();
}

void TProgressBar::StepIt() {
  // Widened so that a huge step cannot overflow before the clamp.
  const long long next = static_cast<long long>(FPosition) + FStep;
  SetPosition(static_cast<int>(std::clamp<long long>(next, FMin, FMax)));
}

void TProgressBar::SetStyle(TProgressBarStyle value) {
  if (value == FStyle) return;
  FStyle = value;
  FMarqueeOffset = 0;
  UpdateMarqueeTimer();
  Invalidate();
}

void TProgressBar::SetMarqueeInterval(unsigned ms) {
  FMarqueeInterval = std::max(1u, ms);
  // A running timer takes the new interval at once; otherwise the stored value is used when the
  // next timer is made.
  if (FMarqueeTimer) FMarqueeTimer->SetInterval(FMarqueeInterval);
}

void TProgressBar::SetVisible(bool value) {
  // The base call goes first, since UpdateMarqueeTimer reads Visible().
  TCustomControl::SetVisible(value);
  UpdateMarqueeTimer();
}

void TProgressBar::UpdateMarqueeTimer() {
  const bool run = FStyle == TProgressBarStyle::pbstMarquee && Visible();
  if (!run) {
    // The offset is kept, so a bar hidden and shown again resumes where its block stood.
    FMarqueeTimer.reset();
    return;
  }
  if (FMarqueeTimer) return;
  FMarqueeTimer = std::make_unique<TTimer>(nullptr);
  FMarqueeTimer->SetInterval(FMarqueeInterval);
  // Capturing this holds because the bar owns the timer, which has no other owner.
  FMarqueeTimer->SetOnTimer([this](::TObject*) { MarqueeTick(); });
  FMarqueeTimer->SetEnabled(true);
}

void TProgressBar::MarqueeTick() {
  const int inner = std::max(1, ClientWidth() - 2);
  FMarqueeOffset += kMarqueeStep;
  // With a client width of 150 the offset runs 0, 8, ... 144; the next step, 152, passes 148 and
  // wraps to -40, where the block is wholly hidden before sliding in.
  if (FMarqueeOffset >= inner) FMarqueeOffset = -kMarqueeBlockWidth;
  Invalidate();
}

TRect TProgressBar::FilledRect() {
  const TRect client = ClientRect();
  TRect inner{client.Left + 1, client.Top + 1, client.Right - 1, client.Bottom - 1};
  // Also keeps the division below from meeting a zero span.
  if (inner.Right <= inner.Left || FMax <= FMin) return TRect{inner.Left, inner.Top, inner.Left, inner.Bottom};
  const long long span = FMax - FMin;
  // The product is widened before dividing: 148 pixels at position 25 of 0..100 give 3700 / 100 =
  // 37.
  const int width = static_cast<int>((static_cast<long long>(inner.Width()) * (FPosition - FMin)) / span);
  return TRect{inner.Left, inner.Top, inner.Left + width, inner.Bottom};
}

void TProgressBar::Paint() {
  TCanvas& canvas = Canvas();
  TRect client = ClientRect();
  Frame3D(canvas, client, clBtnShadow, clBtnHighlight, 1);
  canvas.Brush().SetColor(clBtnFace);
  canvas.FillRect(client);
  canvas.Brush().SetColor(clHighlight);
  if (FStyle == TProgressBarStyle::pbstNormal) {
    const TRect filled = FilledRect();
    if (filled.Right > filled.Left) canvas.FillRect(filled);
    return;
  }
  TRect block{client.Left + FMarqueeOffset, client.Top, client.Left + FMarqueeOffset + kMarqueeBlockWidth,
              client.Bottom};
  // Cuts off the part of the block that has not yet entered or has already left the strip.
  block.Left = std::max(block.Left, client.Left);
  block.Right = std::min(block.Right, client.Right);
  if (block.Right > block.Left) canvas.FillRect(block);
}

}  // namespace gui
