// A control's own choice of look: follow the library's look-and-feel mode (xp/XPLookAndFeel.h), or
// draw from the control's own images and colours.
#pragma once

enum TXPLookAndFeel { xlfNative, xlfCustom };
