// Mouse tracking for the client area: TrackMouseEvent with TME_LEAVE alone asks for one
// WM_MOUSELEAVE (posted, lParam 0) when the pointer next leaves the window's client area: a mouse
// message for another window, or for the window's own non-client area, or the pointer leaving the
// layer's windows. One window is tracked at a time; a new request replaces the old one (the old
// window hears nothing), TME_CANCEL withdraws it. Main thread.
#include <utility>

#include "platform/gui/Messages.h"
#include "platform/gui/NonClientTracking.h"

namespace gui::detail {
namespace {

HWND gClientTracked = nullptr;
HHOOK gClientHook = nullptr;

void ClientLeave() {
  if (HWND tracked = std::exchange(gClientTracked, nullptr); tracked && IsWindow(tracked))
    PostMessage(tracked, WM_MOUSELEAVE, 0, 0);
}

void InstallClientHook() {
  if (gClientHook) return;
  gClientHook = SetWindowsHookEx(WH_MOUSE, [](int code, WPARAM msg, LPARAM data) -> LRESULT {
    if (code == HC_ACTION && gClientTracked && msg != WM_NCMOUSELEAVE) {
      const auto* mh = reinterpret_cast<const TMouseHookStruct*>(data);
      const bool client = msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST;
      if (msg == WM_MOUSELEAVE && mh->hwnd == gClientTracked)
        gClientTracked = nullptr;  // the window's own leave: it hears that one
      else if (mh->hwnd != gClientTracked || !client)
        ClientLeave();
    }
    return CallNextHookEx(gClientHook, code, msg, data);
  });
}

}  // namespace

BOOL TrackClientMouseLeave(TTrackMouseEvent& request) {
  if (request.dwFlags & TME_CANCEL) {
    if (gClientTracked == request.hwndTrack) gClientTracked = nullptr;
    return 1;
  }
  if (!IsWindow(request.hwndTrack)) return 0;
  InstallClientHook();
  gClientTracked = request.hwndTrack;
  return 1;
}

}  // namespace gui::detail
