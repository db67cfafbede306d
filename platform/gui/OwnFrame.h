// Top-level windows that draw their own frame. The native window is then frameless while the
// window keeps its caption and frame styles, and the window's whole rectangle is its own: its
// non-client area comes from WM_NCCALCSIZE, is painted on WM_NCPAINT and answers WM_NCHITTEST; the
// default handling of WM_NCLBUTTONDOWN starts the window manager's move and resize for HTCAPTION
// and the sizing codes, so that moving and sizing work where no program may place windows.
//
// The window-manager states: WM_SYSCOMMAND with SC_MINIMIZE, SC_MAXIMIZE and SC_RESTORE (default
// handling) minimises, maximises and restores a top-level window; WS_MAXIMIZE and WS_MINIMIZE in
// its style tell the state. Before a top-level window is first shown, WM_GETMINMAXINFO is sent and
// its minimum tracking size becomes the native window's minimum size. Main thread.
#pragma once

#include "platform/gui/Winapi.h"

namespace gui {

struct TMinMaxInfo {
  TPoint ptReserved;
  TPoint ptMaxSize;
  TPoint ptMaxPosition;
  TPoint ptMinTrackSize;
  TPoint ptMaxTrackSize;
};

// Makes the top-level window draw its own frame (or gives it back to the window manager); the
// client rectangle is computed again. Nothing for a child window.
void SetWindowOwnFrame(HWND hwnd, bool own);
BOOL WindowHasOwnFrame(HWND hwnd);

// Whether the window is maximised or minimised (WS_MAXIMIZE, WS_MINIMIZE).
BOOL IsZoomed(HWND hwnd);
BOOL IsIconic(HWND hwnd);

}  // namespace gui
