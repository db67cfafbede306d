/*
 * Helpers without state of their own, which read windows, monitors, keys and the message queue at
 * the moment of the call. The handle routines climb parent chains or descend through children, and
 * the paint routine empties the queue of paints while keeping a quit.
 */
#include "bars/manager/XPBarRoutines.h"

#include <algorithm>

#include "bars/manager/XPBarControls.h"

namespace xpbars {

gui::TCustomForm* FormOfHandle(gui::HWND handle) {
  for (gui::HWND h = handle; h; h = gui::GetParent(h))
    if (auto* form = dynamic_cast<gui::TCustomForm*>(gui::FindControl(h))) return form;
  return nullptr;
}

TCustomdxBarControl* RootBarControl(TCustomdxBarControl* bar) {
  while (bar && bar->ParentBar()) bar = bar->ParentBar();
  return bar;
}

bool IsAncestorWindow(gui::HWND ancestor, gui::HWND hwnd) {
  if (!ancestor) return false;
  for (gui::HWND h = hwnd; h; h = gui::GetParent(h))
    if (h == ancestor) return true;
  return false;
}

gui::HWND DeepestVisibleWindowAt(gui::TPoint screenPoint) {
  gui::HWND h = gui::WindowFromPoint(screenPoint);
  while (h) {
    gui::TPoint p = screenPoint;
    // ChildWindowFromPoint wants client coordinates of the window searched, so the screen point is
    // converted anew at each level. It returns the window itself when no child is there, and it
    // also finds hidden children, which end the descent.
    gui::ScreenToClient(h, p);
    gui::HWND child = gui::ChildWindowFromPoint(h, p);
    if (!child || child == h || !gui::IsWindowVisible(child)) break;
    h = child;
  }
  return h;
}

// For example "&Save && E&xit&" becomes "Save & Exit&": single marks go, the pair leaves one, and
// the last has nothing to mark.
std::string RemoveAmpersands(std::string_view caption) {
  std::string out;
  out.reserve(caption.size());
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] != '&' || i + 1 == caption.size()) {
      out += caption[i];
      continue;
    }
    if (caption[i + 1] == '&') {
      out += '&';
      ++i;
    }
  }
  return out;
}

gui::TRect DesktopWorkArea() {
  gui::TRect area;
  bool first = true;
  for (int i = 0; i < gui::GetMonitorCount(); ++i) {
    gui::TMonitorDescription d;
    if (!gui::GetMonitorInfo(gui::GetMonitorByIndex(i), d)) continue;
    // The first monitor sets the area. A union with the empty start rectangle would wrongly draw
    // in the point (0, 0).
    if (first) {
      area = d.rcWork;
      first = false;
      continue;
    }
    area.Left = std::min(area.Left, d.rcWork.Left);
    area.Top = std::min(area.Top, d.rcWork.Top);
    area.Right = std::max(area.Right, d.rcWork.Right);
    area.Bottom = std::max(area.Bottom, d.rcWork.Bottom);
  }
  return area;
}

gui::TRect WorkAreaAt(gui::TPoint p) {
  gui::TMonitorDescription d;
  if (gui::GetMonitorInfo(gui::MonitorFromPoint(p, gui::MONITOR_DEFAULTTONEAREST), d)) return d.rcWork;
  return DesktopWorkArea();
}

namespace {
// The high bit of the state means "down" and makes the value negative. GetKeyState follows the
// messages the thread has read, not the hardware at this instant.
bool KeyDown(int vk) { return gui::GetKeyState(vk) < 0; }
bool Swapped() { return gui::GetSystemMetrics(gui::SM_SWAPBUTTON) != 0; }
}  // namespace

// Key states name the physical buttons, so with swapped buttons the primary one is the right.
bool PrimaryButtonDown() { return KeyDown(Swapped() ? gui::VK_RBUTTON : gui::VK_LBUTTON); }
bool SecondaryButtonDown() { return KeyDown(Swapped() ? gui::VK_LBUTTON : gui::VK_RBUTTON); }

gui::TShiftState CurrentShiftState() {
  gui::TShiftState s;
  if (KeyDown(gui::VK_SHIFT)) s.Include(gui::ssShift);
  if (KeyDown(gui::VK_MENU)) s.Include(gui::ssAlt);
  if (KeyDown(gui::VK_CONTROL)) s.Include(gui::ssCtrl);
  return s;
}

void ProcessPaintMessages(gui::HWND hwnd) {
  gui::TMsg msg;
  bool quit = false;
  int quitCode = 0;
  while (gui::PeekMessage(msg, hwnd, gui::WM_PAINT, gui::WM_PAINT, gui::PM_REMOVE)) {
    if (msg.message == gui::WM_QUIT) {
      quit = true;
      quitCode = static_cast<int>(msg.wParam);
      break;
    }
    // Windows keeps producing WM_PAINT until the window's update region is validated, so the loop
    // ends only if the paint handlers do that.
    gui::DispatchMessage(msg);
  }
  // A quit is not lost: peeking the queue may meet one before the paints.
  if (gui::PeekMessage(msg, nullptr, gui::WM_QUIT, gui::WM_QUIT, gui::PM_REMOVE)) {
    quit = true;
    quitCode = static_cast<int>(msg.wParam);
  }
  if (quit) gui::PostQuitMessage(quitCode);
}

}  // namespace xpbars
