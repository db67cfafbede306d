// The window scroll bars: their state per window, their place in the non-client area, the classic
// drawing and the presses that turn into WM_HSCROLL and WM_VSCROLL.
#include <algorithm>
#include <map>

#include "platform/gui/qt/WindowSystem.h"

namespace gui {

using namespace detail;

namespace {

// TrackThumb writes info.nTrackPos; it counts only while trackingThumb is set, and GetScrollInfo
// answers nPos otherwise.
struct BarState {
  TScrollInfo info;
  bool trackingThumb = false;
};
// Indexed by SB_HORZ (0) and SB_VERT (1), so other bar codes, SB_BOTH included, must be turned
// away before they reach the array.
struct WindowBars {
  BarState bars[2];
};

// Keyed by handle; a destroyed window's handle never names another window, so stale entries are
// only dropped when the table is next written.
std::map<HWND, WindowBars>& BarTable() {
  static std::map<HWND, WindowBars> table;
  return table;
}

void DropStaleBars() {
  auto& t = BarTable();
  for (auto it = t.begin(); it != t.end();) it = IsWindow(it->first) ? std::next(it) : t.erase(it);
}

// The highest position that still shows a full page: range 0 to 99 with page 10 gives 90. A page
// of 0 or 1 gives nMax, and a page larger than the range gives nMin. The cast keeps a zero page
// from wrapping round when 1 is taken off.
int MaxPos(const TScrollInfo& i) { return std::max(i.nMin, i.nMax - std::max(static_cast<int>(i.nPage) - 1, 0)); }

bool HasBar(const Window& w, int bar) { return (w.style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0; }

// The bar's rectangle in window coordinates (empty without the bar).
TRect BarRect(const Window& w, int bar) {
  // The bars lie just outside the client rectangle, in the strips that AdjustClientForScrollBars
  // took from it, so w.client must already be up to date with the style.
  if (!HasBar(w, bar)) return {};
  const TRect& c = w.client;
  if (bar == SB_VERT) return Rect(c.Right, c.Top, c.Right + GetSystemMetrics(SM_CXVSCROLL), c.Bottom);
  return Rect(c.Left, c.Bottom, c.Right, c.Bottom + GetSystemMetrics(SM_CYHSCROLL));
}

// An empty thumb is the sign of a disabled bar: DrawBar greys the arrows and ScrollBarPress
// ignores the press.
struct BarParts {
  TRect lineUp, lineDown, track, thumb;
};

// Drawing, hit testing and dragging share this one layout, so they agree on every part. A vertical
// bar 17 wide and 200 high has arrows of 17 and a track of 166. With range 0 to 99, page 10 and
// position 45, the thumb is 166 * 10 / 100 = 16 long and sits (166 - 16) * 45 / 90 = 75 below the
// track's top.
BarParts PartsOf(const TRect& r, int bar, const TScrollInfo& i) {
  BarParts p;
  const bool vert = bar == SB_VERT;
  const int length = vert ? r.Height() : r.Width();
  const int thickness = vert ? r.Width() : r.Height();
  // The arrows are square until the bar is shorter than two of them; then they share its length
  // and leave no track.
  const int arrow = std::min(thickness, length / 2);
  if (vert) {
    p.lineUp = Rect(r.Left, r.Top, r.Right, r.Top + arrow);
    p.lineDown = Rect(r.Left, r.Bottom - arrow, r.Right, r.Bottom);
    p.track = Rect(r.Left, r.Top + arrow, r.Right, r.Bottom - arrow);
  } else {
    p.lineUp = Rect(r.Left, r.Top, r.Left + arrow, r.Bottom);
    p.lineDown = Rect(r.Right - arrow, r.Top, r.Right, r.Bottom);
    p.track = Rect(r.Left + arrow, r.Top, r.Right - arrow, r.Bottom);
  }
  const int trackLength = vert ? p.track.Height() : p.track.Width();
  const int range = i.nMax - i.nMin + 1;
  // There is no thumb when the page covers the whole range or the track is too short to hold the
  // smallest thumb of 8 pixels.
  if (range <= 0 || trackLength < 8 || static_cast<int>(i.nPage) >= range) return p;
  int thumb = i.nPage ? static_cast<int>(static_cast<int64_t>(trackLength) * i.nPage / range) : thickness;
  thumb = std::clamp(thumb, std::min(8, trackLength), trackLength);
  const int span = MaxPos(i) - i.nMin;
  const int pos = i.nPos;
  // The 64-bit product keeps large ranges from overflowing. The span is 0 when nMin equals nMax
  // and the page is 0; the thumb then stays at the start.
  const int offset = span > 0 ? static_cast<int>(static_cast<int64_t>(trackLength - thumb) * (pos - i.nMin) / span) : 0;
  if (vert) p.thumb = Rect(r.Left, p.track.Top + offset, r.Right, p.track.Top + offset + thumb);
  else p.thumb = Rect(p.track.Left + offset, r.Top, p.track.Left + offset + thumb, r.Bottom);
  return p;
}

// The wParam of 1 stands for the whole frame, not a part of it.
void RedrawFrame(HWND hwnd) { SendMessage(hwnd, WM_NCPAINT, 1, 0); }

void DrawBar(HDC dc, const TRect& r, int bar, const TScrollInfo& i) {
  const BarParts p = PartsOf(r, bar, i);
  const bool vert = bar == SB_VERT;
  const bool enabled = !p.thumb.IsEmpty();
  TRect a = p.lineUp, b = p.lineDown;
  const UINT inactive = enabled ? 0 : DFCS_INACTIVE;
  DrawFrameControl(dc, a, DFC_SCROLL, (vert ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | inactive);
  DrawFrameControl(dc, b, DFC_SCROLL, (vert ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | inactive);
  FillRect(dc, p.track, GetSysColorBrush(COLOR_SCROLLBAR));
  if (enabled) {
    TRect t = p.thumb;
    DrawEdge(dc, t, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_SOFT);
  }
}

// The code goes into the low word and the position into the high word; the mask keeps a sign
// extension out of the upper half of a 64-bit WPARAM. The handler runs before this returns and may
// destroy the window, so callers check IsWindow before they go on.
void SendScroll(HWND hwnd, int bar, int code, int pos = 0) {
  SendMessage(hwnd, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKELPARAM(code, pos) & 0xFFFFFFFF, 0);
}

// Drags the thumb with the mouse held: the window gets SB_THUMBTRACK for every move and
// SB_THUMBPOSITION at the release (or when the capture goes elsewhere).
void TrackThumb(HWND hwnd, int bar, TPoint start) {
  Window* w = Win(hwnd);
  if (!w) return;
  BarState& st = BarTable()[hwnd].bars[bar];
  const TScrollInfo startInfo = st.info;
  const BarParts startParts = PartsOf(BarRect(*w, bar), bar, startInfo);
  const bool vert = bar == SB_VERT;
  // The pixels the thumb can travel, set against the positions it can take: with 150 free pixels
  // and a span of 90, a drag of 50 pixels moves 30 positions.
  const int free = vert ? startParts.track.Height() - startParts.thumb.Height()
                        : startParts.track.Width() - startParts.thumb.Width();
  const int span = MaxPos(startInfo) - startInfo.nMin;
  st.trackingThumb = true;
  st.info.nTrackPos = startInfo.nPos;
  SetCapture(hwnd);
  int last = startInfo.nPos;
  TMsg m;
  while (GetCapture() == hwnd && GetMessage(m, nullptr, 0, 0)) {
    if (m.hwnd == hwnd && (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP)) {
      TPoint s{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
      // The start point is in screen coordinates, so each mouse point is converted before the two
      // are compared.
      ClientToScreen(hwnd, s);
      // The travel is measured from the press and not from the previous move, so rounding does not
      // add up over a long drag.
      const int delta = vert ? s.Y - start.Y : s.X - start.X;
      const int pos = free > 0 ? std::clamp(startInfo.nPos + static_cast<int>(static_cast<int64_t>(delta) * span / free),
                                            startInfo.nMin, MaxPos(startInfo))
                               : startInfo.nPos;
      // Moves that come to the same position send nothing.
      if (pos != last) {
        last = pos;
        // Stored before the message goes out, so a handler that asks GetScrollInfo for
        // SIF_TRACKPOS gets the new position. The entry is looked up again because handlers run
        // between moves and may change the table.
        BarTable()[hwnd].bars[bar].info.nTrackPos = pos;
        SendScroll(hwnd, bar, SB_THUMBTRACK, pos);
        if (!IsWindow(hwnd)) return;
      }
      if (m.message == WM_LBUTTONUP) break;
      continue;
    }
    TranslateMessage(m);
    DispatchMessage(m);
  }
  if (GetCapture() == hwnd) ReleaseCapture();
  if (!IsWindow(hwnd)) return;
  BarTable()[hwnd].bars[bar].trackingThumb = false;
  // The drag itself leaves nPos alone; the window has to set the new position in answer to the
  // messages.
  SendScroll(hwnd, bar, SB_THUMBPOSITION, last);
  if (IsWindow(hwnd)) SendScroll(hwnd, bar, SB_ENDSCROLL);
}

}  // namespace

namespace detail {

// Takes the bars' strips off the right and bottom of the rectangle. A window narrower than its bar
// gets an empty client area, not a negative width.
void AdjustClientForScrollBars(const Window& w, TRect& r) {
  if (w.style & WS_VSCROLL) r.Right = std::max(r.Left, r.Right - GetSystemMetrics(SM_CXVSCROLL));
  if (w.style & WS_HSCROLL) r.Bottom = std::max(r.Top, r.Bottom - GetSystemMetrics(SM_CYHSCROLL));
}

bool HasScrollBars(const Window& w) { return (w.style & (WS_VSCROLL | WS_HSCROLL)) != 0; }

void PaintScrollBars(HWND hwnd, HDC dc) {
  Window* w = Win(hwnd);
  if (!w) return;
  auto it = BarTable().find(hwnd);
  // Works on a copy found without operator[], so painting adds no entry; a window that never set a
  // range is drawn with the default state.
  const WindowBars bars = it != BarTable().end() ? it->second : WindowBars{};
  for (int bar : {SB_HORZ, SB_VERT})
    if (HasBar(*w, bar)) DrawBar(dc, BarRect(*w, bar), bar, bars.bars[bar].info);
  // Neither bar covers the square where the two strips meet, so it is filled here.
  if (HasBar(*w, SB_HORZ) && HasBar(*w, SB_VERT)) {
    const TRect v = BarRect(*w, SB_VERT), h = BarRect(*w, SB_HORZ);
    FillRect(dc, Rect(v.Left, h.Top, v.Right, h.Bottom), GetSysColorBrush(COLOR_BTNFACE));
  }
}

LRESULT ScrollBarHitTest(const Window& w, TPoint windowPoint) {
  if (BarRect(w, SB_VERT).Contains(windowPoint)) return HTVSCROLL;
  if (BarRect(w, SB_HORZ).Contains(windowPoint)) return HTHSCROLL;
  return HTNOWHERE;
}

// Turns one press into one scroll step followed by SB_ENDSCROLL, or hands over to TrackThumb,
// which returns only when the drag is over.
void ScrollBarPress(HWND hwnd, LRESULT hit, TPoint screenPoint) {
  Window* w = Win(hwnd);
  if (!w) return;
  const int bar = hit == HTVSCROLL ? SB_VERT : SB_HORZ;
  TRect wr;
  GetWindowRect(hwnd, wr);
  const TPoint p{screenPoint.X - wr.Left, screenPoint.Y - wr.Top};
  const BarParts parts = PartsOf(BarRect(*w, bar), bar, BarTable()[hwnd].bars[bar].info);
  if (parts.thumb.IsEmpty()) return;
  if (parts.thumb.Contains(p)) {
    TrackThumb(hwnd, bar, screenPoint);
    return;
  }
  int code;
  if (parts.lineUp.Contains(p)) code = SB_LINEUP;
  else if (parts.lineDown.Contains(p)) code = SB_LINEDOWN;
  else if (bar == SB_VERT ? p.Y < parts.thumb.Top : p.X < parts.thumb.Left) code = SB_PAGEUP;
  else code = SB_PAGEDOWN;
  SendScroll(hwnd, bar, code);
  if (IsWindow(hwnd)) SendScroll(hwnd, bar, SB_ENDSCROLL);
}

}  // namespace detail

// Takes over just the fields named in fMask and returns the position after clamping, which may
// differ from the one asked for: 95 in a range of 0 to 99 with page 10 becomes 90.
int SetScrollInfo(HWND hwnd, int bar, const TScrollInfo& info, BOOL redraw) {
  if (!IsWindow(hwnd) || (bar != SB_HORZ && bar != SB_VERT)) return 0;
  DropStaleBars();
  TScrollInfo& i = BarTable()[hwnd].bars[bar].info;
  if (info.fMask & SIF_RANGE) {
    i.nMin = info.nMin;
    i.nMax = std::max(info.nMin, info.nMax);
  }
  if (info.fMask & SIF_PAGE) i.nPage = info.nPage;
  if (info.fMask & SIF_POS) i.nPos = info.nPos;
  // Done even without SIF_POS, since a smaller range or larger page can leave the old position out
  // of bounds. It must follow the range and page updates.
  i.nPos = std::clamp(i.nPos, i.nMin, MaxPos(i));
  if (info.fMask & (SIF_RANGE | SIF_PAGE)) {
    // A bar with nothing to scroll is hidden, unless SIF_DISABLENOSCROLL keeps it in view without
    // a thumb. The second test covers a range of one value with page 0, which passes the first.
    const bool needed = i.nMax - i.nMin + 1 > static_cast<int>(i.nPage) && i.nMax > i.nMin;
    ShowScrollBar(hwnd, bar, needed || (info.fMask & SIF_DISABLENOSCROLL));
  }
  if (redraw) RedrawFrame(hwnd);
  return i.nPos;
}

// Fills in only the fields named in fMask. A window without an entry answers with the defaults and
// still counts as a success.
BOOL GetScrollInfo(HWND hwnd, int bar, TScrollInfo& info) {
  if (!IsWindow(hwnd) || (bar != SB_HORZ && bar != SB_VERT)) return 0;
  auto it = BarTable().find(hwnd);
  const TScrollInfo i = it != BarTable().end() ? it->second.bars[bar].info : TScrollInfo{};
  if (info.fMask & SIF_RANGE) {
    info.nMin = i.nMin;
    info.nMax = i.nMax;
  }
  if (info.fMask & SIF_PAGE) info.nPage = i.nPage;
  if (info.fMask & SIF_POS) info.nPos = i.nPos;
  if (info.fMask & SIF_TRACKPOS)
    info.nTrackPos = it != BarTable().end() && it->second.bars[bar].trackingThumb ? i.nTrackPos : i.nPos;
  return 1;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  const int old = GetScrollPos(hwnd, bar);
  TScrollInfo i;
  i.fMask = SIF_POS;
  i.nPos = pos;
  SetScrollInfo(hwnd, bar, i, redraw);
  return old;
}

// A result of 0 can also mean a bad handle or bar.
int GetScrollPos(HWND hwnd, int bar) {
  TScrollInfo i;
  i.fMask = SIF_POS;
  return GetScrollInfo(hwnd, bar, i) ? i.nPos : 0;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  if (!IsWindow(hwnd)) return 0;
  DWORD mask = 0;
  if (bar == SB_HORZ || bar == SB_BOTH) mask |= WS_HSCROLL;
  if (bar == SB_VERT || bar == SB_BOTH) mask |= WS_VSCROLL;
  const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  const DWORD next = show ? (style | mask) : (style & ~mask);
  if (next != style) {
    SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(next));
    // The style alone does not move the client area; SWP_FRAMECHANGED has the frame worked out
    // again. With an unchanged style this is skipped, so SetScrollInfo can call here on every
    // range change.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  return 1;
}

}  // namespace gui
