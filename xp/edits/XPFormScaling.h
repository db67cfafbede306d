// Scaling lengths and controls by a form's text height (current over design time), and the image
// scale query.
#pragma once

#include <span>

#include "platform/gui/Forms.h"

// The current text height (of "0" on the form's canvas, in the form's font) and the stored
// design-time one; false without a form or with a stored height of 0.
bool GetFormTextHeights(gui::TCustomForm* form, int& current, int& stored);
// length × current / stored, rounded to the nearest; the length itself when the heights are unknown.
int ScaleToFormFont(gui::TCustomForm* form, int length);
// Each control's ChangeScale(current, stored), in order; nothing when the heights are unknown.
void ScaleControlsToFormFont(gui::TCustomForm* form, std::span<gui::TControl* const> controls);
// Stores a form's design-time text height (forms built in code).
void SetFormTextHeight(gui::TCustomForm* form, int height);
// GetImageScaleMode (0: normal images; 1 would be double-size images with the suffix "_x2") is
// declared with the runtime's services of the control library.
#include "xp/XPServices.h"
