// The look shared by every owner-drawn control of the library: the look-and-feel mode, the seven
// scheme colours and the system metrics measured once at start-up.
//
// lmClassic draws with the system's classic drawing, lmOwnLook with the library's own flat palette
// and images, lmStyle with the framework's active style (never active here: its paths are compiled
// but not taken). Drawers choose by a control's own LookAndFeel first and by the mode second.
//
// The program's start-up and the test environment call InitControlMetrics once. InitColorScheme
// runs again whenever the system colours change (the control manager's hidden window calls it
// before it reloads the managed images). Main thread.
#pragma once

#include "platform/gui/Controls.h"

// The look-and-feel mode (see above); its values keep the numbers the modes always had.
enum class TLookAndFeelMode : int { lmClassic = 0, lmOwnLook = 1, lmStyle = 2 };

// lmStyle when the framework's style is active, else lmOwnLook when the look switch
// (xp/XPLookSwitch.h) is on, else lmClassic. Computed on every call.
TLookAndFeelMode GetLookAndFeelMode();

// The scheme colours. With lmOwnLook the flat palette's values; in the other modes the system colour
// constants themselves (clWindow, clBtnFace, ...), resolved when drawn, so that they follow the
// system colours without being set again.
extern TColor XPWindowColor;
extern TColor XPFaceColor;
extern TColor XPSelectionColor;
extern TColor XPSelectionTextColor;
extern TColor XPShadowColor;
extern TColor XPLightColor;
extern TColor XPDisabledTextColor;

// Sets the seven scheme colours for the current mode.
void InitColorScheme();

// Once per process (later calls do nothing): InitColorScheme, then the check-box glyph size (the
// system's check-box bitmap divided into 4 columns and 3 rows), then the scroll-bar size (17 with
// lmOwnLook, else the system's arrow width of a horizontal scroll bar).
void InitControlMetrics();

// The measured check-box glyph size (width, height) and scroll-bar size; 0 before
// InitControlMetrics ran.
TSize GetCheckBoxSize();
int GetScrollBarSize();
