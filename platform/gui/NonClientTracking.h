// Mouse tracking for the non-client area: TrackMouseEvent with TME_LEAVE | TME_NONCLIENT asks for
// one WM_NCMOUSELEAVE (posted) when the pointer next leaves the window's non-client area, to the
// client area, to another window or out of the layer's windows. One window is tracked at a time; a
// new request replaces the old one, TME_CANCEL withdraws it. Main thread.
#pragma once

#include "platform/gui/Winapi.h"

namespace gui {

constexpr DWORD TME_LEAVE = 0x00000002;
constexpr DWORD TME_NONCLIENT = 0x00000010;
constexpr DWORD TME_CANCEL = 0x80000000;

struct TTrackMouseEvent {
  DWORD cbSize = sizeof(TTrackMouseEvent);
  DWORD dwFlags = 0;
  HWND hwndTrack = nullptr;
  DWORD dwHoverTime = 0;
};

// False for flags other than the leave of the non-client area or of the client area (TME_LEAVE
// alone, ClientMouseTracking.cpp), or for a window that does not exist.
BOOL TrackMouseEvent(TTrackMouseEvent& request);
// The same call as the "user32.dll" lookup entry "TrackMouseEvent" answers it.
BOOL TrackMouseEventProc(TTrackMouseEvent* request);
using TTrackMouseEventProc = BOOL (*)(TTrackMouseEvent*);

namespace detail {
BOOL TrackClientMouseLeave(TTrackMouseEvent& request);
}

}  // namespace gui
