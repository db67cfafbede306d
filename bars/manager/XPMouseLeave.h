// Mouse-leave tracking of the bar windows: the system's tracking (looked up once as
// "TrackMouseEvent" of "user32.dll") posts WM_MOUSELEAVE when the pointer leaves the client area;
// without it a 50 ms timer compares the deepest visible window under the cursor with the tracked
// window and sends the tracked window WM_MOUSELEAVE when they differ. One window at a time.
#pragma once

#include "platform/gui/Winapi.h"

namespace xpbars {

void StartMouseLeaveTracking(gui::HWND hwnd);
// Withdraws the tracking of that window (nothing when another one is tracked).
void StopMouseLeaveTracking(gui::HWND hwnd);
// The window tracked now, nil when none.
gui::HWND MouseLeaveTrackedWindow();
// Looks the system's tracking up again (tests make it absent through the layer's lookup).
void ReloadMouseLeaveTracking();

}  // namespace xpbars
