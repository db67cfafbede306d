/*
 * Remembers a single tracked window and uses a mouse hook to notice the pointer leaving its
 * non-client area. A request stores the window and installs the hook once; the hook stays
 * installed and does nothing while no window is stored. Requests for the client area alone go to
 * TrackClientMouseLeave.
 */
#include "platform/gui/NonClientTracking.h"

#include <utility>

#include "platform/gui/Messages.h"

namespace gui {
namespace {

HWND gTracked = nullptr;
HHOOK gHook = nullptr;

void Leave() {
  // Cleared before posting, so one request yields at most one message, and a window destroyed
  // meanwhile gets none.
  if (HWND tracked = std::exchange(gTracked, nullptr); tracked && IsWindow(tracked))
    PostMessage(tracked, WM_NCMOUSELEAVE, 0, 0);
}

void InstallHook() {
  if (gHook) return;
  gHook = SetWindowsHookEx(WH_MOUSE, [](int code, WPARAM msg, LPARAM data) -> LRESULT {
    if (code == HC_ACTION && gTracked) {
      const auto* mh = reinterpret_cast<const TMouseHookStruct*>(data);
      const bool stillNonClient = msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK && mh->hwnd == gTracked;
      if (!stillNonClient && msg != WM_NCMOUSELEAVE) Leave();
    }
    return CallNextHookEx(gHook, code, msg, data);
  });
}

}  // namespace

BOOL TrackMouseEventProc(TTrackMouseEvent* request) { return request ? TrackMouseEvent(*request) : 0; }

BOOL TrackMouseEvent(TTrackMouseEvent& request) {
  const DWORD kind = request.dwFlags & ~TME_CANCEL;
  if (kind == TME_LEAVE) return detail::TrackClientMouseLeave(request);
  if (kind != (TME_LEAVE | TME_NONCLIENT)) return 0;
  if (request.dwFlags & TME_CANCEL) {
    // Cancelling for another window leaves the current request standing.
    if (gTracked == request.hwndTrack) gTracked = nullptr;
    return 1;
  }
  if (!IsWindow(request.hwndTrack)) return 0;
  InstallHook();
  gTracked = request.hwndTrack;
  return 1;
}

}  // namespace gui
