/*
 * Sizes and moves the bounds of a document window and copies its placement to another layout. Both
 * the default status panel widths and the cascade step are worked out from a fresh snapshot of the
 * screen state.
 */
#include "gui/layout/FormLayout.h"

#include <cmath>

#include "platform/Screen.h"

int32_t DefaultStatusPanelWidth() {
  // Fixed the first time a monitor is known; 0 before.
  static int32_t width = -1;
  if (width >= 0) return width;
  const TScreenState screen = GetScreenState();
  const int primary = PrimaryMonitor(screen);
  if (primary < 0) return 0;
  // Halves round away from zero: a monitor 1366 pixels wide gives 341.5, stored as 342.
  width = static_cast<int32_t>(std::lround(screen.Monitors[static_cast<size_t>(primary)].BoundsRect.Width() / 4.0));
  return width;
}

TFormLayout::TFormLayout() : StatusPanelWidth1(DefaultStatusPanelWidth()), StatusPanelWidth2(DefaultStatusPanelWidth()) {}

void TFormLayout::Position(TPoint point) { NormalRect.Offset(point.X - NormalRect.Left, point.Y - NormalRect.Top); }

void TFormLayout::Cascade() {
  const TScreenState screen = GetScreenState();
  const int monitor = MonitorNearestPoint(screen, NormalRect.TopLeft());
  if (monitor < 0) return;
  const TRect& work = screen.Monitors[static_cast<size_t>(monitor)].WorkareaRect;
  // Both edges must fit: a rectangle ending at 1000, 850 moves only if the work area reaches at
  // least 1030, 880.
  if (work.Right >= NormalRect.Right + 30 && work.Bottom >= NormalRect.Bottom + 30) {
    NormalRect.Offset(30, 30);
  } else {
    Position({0, 0});
  }
}

void TFormLayout::CopyTo(TFormLayout& target) const {
  target.Maximized = Maximized;
  target.MaxTopLeft = MaxTopLeft;
  target.NormalRect = NormalRect;
  target.PanelButtonsVisible = PanelButtonsVisible;
  target.StatusPanelWidth1 = StatusPanelWidth1;
  target.StatusPanelWidth2 = StatusPanelWidth2;
  target.ActiveDocument = ActiveDocument;
  target.IsFullScreen = IsFullScreen;
}
