// Animated showing and hiding of child windows: AnimateWindow slides a window in or out over a time
// on the layer's clock (so tests run it on the fake clock), the same under X11 and Wayland because
// child windows are the layer's own. Main thread.
#pragma once

#include "platform/gui/Winapi.h"

namespace gui {

constexpr DWORD AW_HOR_POSITIVE = 0x00000001;  // left to right
constexpr DWORD AW_HOR_NEGATIVE = 0x00000002;  // right to left
constexpr DWORD AW_VER_POSITIVE = 0x00000004;  // top to bottom
constexpr DWORD AW_VER_NEGATIVE = 0x00000008;  // bottom to top
constexpr DWORD AW_HIDE = 0x00010000;
constexpr DWORD AW_SLIDE = 0x00040000;

// Shows (or, with AW_HIDE, hides) a child window by sliding it in the directions given: the shown
// part grows (or shrinks) step by step over `time` milliseconds, one step every 10 ms of the
// layer's clock, and the window ends shown (or hidden) with its own region back. FALSE for a window
// that is not a child window, without AW_SLIDE or without a direction, and when the window already
// is in the state asked for; nothing changes then.
BOOL AnimateWindow(HWND hwnd, DWORD time, DWORD flags);

}  // namespace gui
