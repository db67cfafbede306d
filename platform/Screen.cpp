/*
 * Answers questions about the display and the keyboard through two replaceable callbacks, one for
 * the screen state and one for key states. Both callbacks are guarded by one mutex. The monitor
 * functions touch no shared state: they work on the TScreenState passed in, so a caller can take
 * one snapshot from GetScreenState and ask it several questions. The indexes they return count
 * into that snapshot's Monitors.
 */
#include "platform/Screen.h"

#include <algorithm>
#include <mutex>

namespace {

std::mutex& SourceLock() {
  static std::mutex m;
  return m;
}
TScreenStateSource& ScreenSource() {
  static TScreenStateSource f;
  return f;
}
TKeyStateSource& KeySource() {
  static TKeyStateSource f;
  return f;
}

// Squared distance from the point to the nearest point of the rectangle (0 inside).
int64_t DistanceSquared(const TRect& r, TPoint p) {
  // Right and Bottom lie just outside the rectangle. With Left 0 and Right 1920, X 1919 gives 0
  // and X 1920 gives 1.
  int64_t dx = p.X < r.Left ? r.Left - p.X : (p.X >= r.Right ? p.X - (r.Right - 1) : 0);
  int64_t dy = p.Y < r.Top ? r.Top - p.Y : (p.Y >= r.Bottom ? p.Y - (r.Bottom - 1) : 0);
  return dx * dx + dy * dy;
}

// Squared gap between two rectangles (0 when they touch or overlap).
int64_t GapSquared(const TRect& a, const TRect& b) {
  int64_t dx = std::max<int64_t>({0, int64_t(a.Left) - b.Right, int64_t(b.Left) - a.Right});
  int64_t dy = std::max<int64_t>({0, int64_t(a.Top) - b.Bottom, int64_t(b.Top) - a.Bottom});
  return dx * dx + dy * dy;
}

}  // namespace

void SetScreenStateSource(TScreenStateSource source) {
  std::lock_guard lock(SourceLock());
  ScreenSource() = std::move(source);
}

TScreenState GetScreenState() {
  // The callback is copied under the lock and run after its release, so it may call back into
  // these functions without deadlock on the mutex.
  TScreenStateSource source;
  {
    std::lock_guard lock(SourceLock());
    source = ScreenSource();
  }
  return source ? source() : TScreenState{};
}

TRect DesktopRect(const TScreenState& screen) {
  if (screen.Monitors.empty()) return {};
  // Starting from a real monitor, not from an empty rectangle, keeps (0, 0) out of the result when
  // no monitor covers it.
  TRect r = screen.Monitors.front().BoundsRect;
  for (const TMonitorRecord& m : screen.Monitors) {
    r.Left = std::min(r.Left, m.BoundsRect.Left);
    r.Top = std::min(r.Top, m.BoundsRect.Top);
    r.Right = std::max(r.Right, m.BoundsRect.Right);
    r.Bottom = std::max(r.Bottom, m.BoundsRect.Bottom);
  }
  return r;
}

int MonitorNearestPoint(const TScreenState& screen, TPoint point) {
  int best = -1;
  int64_t bestDistance = 0;
  for (size_t i = 0; i < screen.Monitors.size(); ++i) {
    int64_t d = DistanceSquared(screen.Monitors[i].BoundsRect, point);
    // The strict comparison lets the first monitor win a tie.
    if (best < 0 || d < bestDistance) {
      best = static_cast<int>(i);
      bestDistance = d;
    }
  }
  return best;
}

int MonitorNearestRect(const TScreenState& screen, const TRect& rect) {
  int best = -1;
  int64_t bestArea = 0;
  for (size_t i = 0; i < screen.Monitors.size(); ++i) {
    TRect common;
    if (!IntersectRect(common, screen.Monitors[i].BoundsRect, rect)) continue;
    int64_t area = int64_t(common.Width()) * common.Height();
    if (best < 0 || area > bestArea) {
      best = static_cast<int>(i);
      bestArea = area;
    }
  }
  // Without any overlap best is still -1, and the second pass goes by gap instead.
  if (best >= 0) return best;
  int64_t bestGap = 0;
  for (size_t i = 0; i < screen.Monitors.size(); ++i) {
    int64_t gap = GapSquared(screen.Monitors[i].BoundsRect, rect);
    if (best < 0 || gap < bestGap) {
      best = static_cast<int>(i);
      bestGap = gap;
    }
  }
  return best;
}

int PrimaryMonitor(const TScreenState& screen) {
  for (size_t i = 0; i < screen.Monitors.size(); ++i)
    if (screen.Monitors[i].Primary) return static_cast<int>(i);
  return screen.Monitors.empty() ? -1 : 0;
}

void SetKeyStateSource(TKeyStateSource source) {
  std::lock_guard lock(SourceLock());
  KeySource() = std::move(source);
}

int16_t GetKeyState(int virtualKey) {
  TKeyStateSource source;
  {
    std::lock_guard lock(SourceLock());
    source = KeySource();
  }
  // -128 is 0xFF80 in 16 bits: the sign bit is set and the lowest bit is clear.
  return source && source(virtualKey) ? int16_t(-128) : int16_t(0);
}
