// What the runtime asks of the control library beyond its controls: the status bar's pane texts,
// the image scale, the system version test and the floating-point set-up.
//
// Until the GUI manager shows them, the status bar is a store of pane texts kept in this module.
#pragma once

#include <string>

// Index 0 and above: that pane's text. -1: every pane empty. -3: keeps the panes aside; -4: puts
// the panes kept by the matching -3 back (keeping nests: a server start inside another keeps and
// restores its own; -4 with nothing kept does nothing). Other negative indices do nothing. Main
// thread.
void SetStatusBarText(int index, const std::string& text);
// The pane's text; empty for a pane never set.
std::string GetStatusBarText(int index);

// 1 for double-size (32-pixel) images, else 0: always 0, so the 16-pixel image lists are used.
int GetImageScaleMode();
// Windows 7 or later by the layer's system version (10.0): true. Defined with the drawing and string
// utilities (xp/XPUtils.h).
bool IsWindows7OrLater();

// Masks every floating-point exception, sets 64-bit extended precision and rounding to nearest;
// the program entry calls it once.
void ResetFPUControl();
