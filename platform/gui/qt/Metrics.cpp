// Monitors, system metrics and colours, and what the system tells of itself and the cursor.
#include "platform/gui/qt/WindowSystem.h"

#include <unistd.h>

#include <algorithm>

namespace gui {
namespace detail {

// ---- Monitors ----
std::vector<TMonitorDescription> gMonitorOverride;

// The override list comes first, then Qt's primary screen, then 96 when no QGuiApplication runs.
// An override without a primary entry answers with its first one. Qt's figure is rounded and kept
// at 1 or more.
int ScreenPixelsPerInch() {
  if (!gMonitorOverride.empty()) {
    for (const TMonitorDescription& m : gMonitorOverride)
      if (m.primary) return m.pixelsPerInch;
    return gMonitorOverride.front().pixelsPerInch;
  }
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    if (QScreen* s = app->primaryScreen()) return std::max(1, qRound(s->logicalDotsPerInch()));
  return 96;
}

// The result always holds at least one monitor, and callers count on that. It is built anew on
// each call.
std::vector<TMonitorDescription> Monitors() {
  if (!gMonitorOverride.empty()) return gMonitorOverride;
  std::vector<TMonitorDescription> list;
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    for (QScreen* s : app->screens()) {
      const QRect g = s->geometry(), a = s->availableGeometry();
      // QRect::right() and bottom() name the last pixel inside, while TRect's edges lie one past
      // it: a 1920 wide screen at 0 gives 1919, and the + 1 makes the edge 1920.
      list.push_back({Rect(g.left(), g.top(), g.right() + 1, g.bottom() + 1),
                      Rect(a.left(), a.top(), a.right() + 1, a.bottom() + 1), s == app->primaryScreen(),
                      qRound(s->logicalDotsPerInch())});
    }
  }
  // GetSystemMetrics takes front() of this list unchecked and MonitorFromRect falls back to index
  // 0, so an empty list must not leave here.
  if (list.empty()) list.push_back({Rect(0, 0, 1024, 768), Rect(0, 0, 1024, 768), true, 96});
  return list;
}

}  // namespace detail

using namespace detail;

// ---- Monitors, metrics, colours ----

int GetMonitorCount() { return static_cast<int>(Monitors().size()); }
// The handle holds a position in the list, not a screen: after the monitors change it names
// whatever then stands at that position.
HMONITOR GetMonitorByIndex(int index) {
  if (index < 0 || index >= GetMonitorCount()) return nullptr;
  return reinterpret_cast<HMONITOR>(EncodeHandle(THandleKind::Monitor, static_cast<uint32_t>(index), 1));
}
static int MonitorIndex(HMONITOR m) {
  uint32_t i, g;
  if (!DecodeHandle(m, THandleKind::Monitor, i, g) || static_cast<int>(i) >= GetMonitorCount()) return -1;
  return static_cast<int>(i);
}
// The monitor with the largest overlap wins, the earlier one on a tie. A rectangle from x 1800 to
// 2000, 100 high, over two 1920 wide monitors side by side covers 12000 pixels of the first and
// 8000 of the second, so the first is taken.
HMONITOR MonitorFromRect(const TRect& r, DWORD flags) {
  const std::vector<TMonitorDescription> list = Monitors();
  int best = -1;
  long bestArea = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    TRect x;
    if (IntersectRect(x, r, list[i].rcMonitor) && long{x.Width()} * x.Height() > bestArea) {
      bestArea = long{x.Width()} * x.Height();
      best = static_cast<int>(i);
    }
  }
  // Empty rectangles end here too, since an area of 0 never beats the starting bestArea.
  if (best < 0) {
    if (flags == MONITOR_DEFAULTTONULL) return nullptr;
    long bestDist = -1;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const TRect& m = list[i].rcMonitor;
      // The gap along one axis, 0 where the spans meet: a rectangle starting at x 2000 beside a
      // monitor ending at 1920 gives 80. The squared sum is enough to compare distances.
      const long dx = std::max({m.Left - r.Right, 0, r.Left - m.Right});
      const long dy = std::max({m.Top - r.Bottom, 0, r.Top - m.Bottom});
      const long d = dx * dx + dy * dy;
      // For the primary monitor the distance plays no part; otherwise the first entry is taken and
      // only a strictly nearer one replaces it.
      if (flags == MONITOR_DEFAULTTOPRIMARY ? list[i].primary : (bestDist < 0 || d < bestDist)) {
        bestDist = d;
        best = static_cast<int>(i);
      }
    }
    // Reached only when the primary monitor was asked for and no entry is marked as such.
    if (best < 0) best = 0;
  }
  return GetMonitorByIndex(best);
}
// A point becomes a rectangle of one pixel, because one without area would overlap nothing.
HMONITOR MonitorFromPoint(TPoint p, DWORD flags) { return MonitorFromRect(Bounds(p.X, p.Y, 1, 1), flags); }
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
  TRect r;
  // Without a window the answer is the monitor holding the origin, or the primary one if none
  // holds it.
  if (!GetWindowRect(hwnd, r)) return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
  if (r.IsEmpty()) r = Bounds(r.Left, r.Top, 1, 1);
  return MonitorFromRect(r, flags);
}
BOOL GetMonitorInfo(HMONITOR monitor, TMonitorDescription& info) {
  const int i = MonitorIndex(monitor);
  if (i < 0) return 0;
  info = Monitors()[static_cast<std::size_t>(i)];
  return 1;
}
BOOL GetMonitorInfo(HMONITOR monitor, TMonitorInfo& info) {
  TMonitorDescription d;
  // The caller must set cbSize beforehand; on a mismatch or an unknown handle info stays as it
  // was.
  if (info.cbSize != sizeof(TMonitorInfo) || !GetMonitorInfo(monitor, d)) return 0;
  info.rcMonitor = d.rcMonitor;
  info.rcWork = d.rcWork;
  info.dwFlags = d.primary ? MONITORINFOF_PRIMARY : 0;
  return 1;
}
// An empty list ends the override and brings Qt's screens back.
void OverrideMonitors(const std::vector<TMonitorDescription>& monitors) { gMonitorOverride = monitors; }

int GetSystemMetrics(int index) {
  const std::vector<TMonitorDescription> list = Monitors();
  TMonitorDescription primary = list.front();
  for (const TMonitorDescription& m : list)
    if (m.primary) primary = m;
  // The virtual screen is the box around all monitors, and its origin may be negative: a 1920 wide
  // monitor to the left of an equal primary one gives Left -1920 and Width 3840.
  TRect virt = primary.rcMonitor;
  for (const TMonitorDescription& m : list) {
    virt.Left = std::min(virt.Left, m.rcMonitor.Left);
    virt.Top = std::min(virt.Top, m.rcMonitor.Top);
    virt.Right = std::max(virt.Right, m.rcMonitor.Right);
    virt.Bottom = std::max(virt.Bottom, m.rcMonitor.Bottom);
  }
  // Only the screen and monitor figures follow the list; the other sizes are fixed pixel counts,
  // whatever the monitor's pixelsPerInch.
  switch (index) {
    case SM_CXSCREEN: return primary.rcMonitor.Width();
    case SM_CYSCREEN: return primary.rcMonitor.Height();
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL: case SM_CYVTHUMB: case SM_CXHTHUMB: return 17;
    case SM_CYCAPTION: return 23;
    case SM_CYSMCAPTION: return 17;
    case SM_SWAPBUTTON: return 0;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CYMENU: return 19;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: case SM_CXDRAG: case SM_CYDRAG: return 4;
    case SM_CMONITORS: return static_cast<int>(list.size());
    case SM_XVIRTUALSCREEN: return virt.Left;
    case SM_YVIRTUALSCREEN: return virt.Top;
    case SM_CXVIRTUALSCREEN: return virt.Width();
    case SM_CYVIRTUALSCREEN: return virt.Height();
    default: return 0;
  }
}

COLORREF GetSysColor(int index) { return static_cast<COLORREF>(GetSystemColor(index)); }

HBRUSH GetSysColorBrush(int index) {
  // One brush per system colour, made again when the colour changes; never deleted by callers.
  static std::map<int, std::pair<COLORREF, HBRUSH>> brushes;
  // Comparing the colour on each call finds a change without SetSysColors having to clear the
  // cache.
  const COLORREF c = GetSysColor(index);
  auto it = brushes.find(index);
  if (it != brushes.end() && it->second.first == c) return it->second.second;
  HBRUSH b = CreateSolidBrush(c);
  if (GdiBrush* gb = Brush(b)) gb->stock = true;
  // The stock mark comes off just before the old brush is deleted. A handle kept from before a
  // colour change is therefore stale, and callers must ask again.
  if (it != brushes.end()) {
    if (GdiBrush* old = Brush(it->second.second)) old->stock = false;
    DeleteObject(it->second.second);
  }
  brushes[index] = {c, b};
  return b;
}

// All colours are set before the first window hears of it, so a handler that reads several of them
// sees the complete new set.
BOOL SetSysColors(int count, const int* indices, const COLORREF* colors) {
  for (int i = 0; i < count; ++i) SetSystemColor(indices[i], static_cast<TColor>(colors[i]));
  const std::vector<HWND> tops = TopLevels();
  for (HWND h : tops) SendMessage(h, WM_SYSCOLORCHANGE, 0, 0);
  // The handlers just called may have destroyed windows, so each handle is looked up again before
  // its whole surface is marked for repainting.
  for (HWND h : tops) {
    Window* w = Win(h);
    if (w && w->native) InvalidateSurfaceRegion(w, QRegion(0, 0, w->native->surface->width, w->native->surface->height));
  }
  return 1;
}

TOSVersionInfo GetVersionInfo() { return {10, 0, 19045}; }
bool IsUserAnAdmin() { return ::geteuid() == 0; }
BOOL GetCursorPos(TPoint& p) {
  // The layer's own record of the position, not a question to the platform.
  p = gCursorPos;
  return 1;
}

}  // namespace gui
