// What the combo boxes (the window combo box and the in-place one) measure alike: whether a screen
// point lies in a control's window, and the width of an item's text.
#pragma once

#include <string>

#include "platform/gui/Controls.h"

// Whether the screen point lies in the control's window (false without a window).
bool PointInControlWindow(gui::TWinControl* control, TPoint screen);
// The width of an item's text drawn on the canvas in the font (DrawText measuring); 0 for "".
int ComboItemTextWidth(gui::TCanvas& canvas, gui::TFont& font, const std::string& text);
