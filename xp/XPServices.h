// What the runtime asks of the control library beyond its controls: the image scale, the system
// version test and the floating-point set-up. The status bar's routines are the form bases'
// (xp/forms/FormServices.h).
#pragma once

// 1 for double-size (32-pixel) images, else 0: always 0, so the 16-pixel image lists are used.
int GetImageScaleMode();
// Windows 7 or later by the layer's system version (10.0): true. Defined with the drawing and string
// utilities (xp/XPUtils.h).
bool IsWindows7OrLater();

// Masks every floating-point exception, sets 64-bit extended precision and rounding to nearest;
// the program entry calls it once.
void ResetFPUControl();
