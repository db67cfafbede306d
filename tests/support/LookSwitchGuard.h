// Tests that switch the control library's look: the switch and the colour scheme it gives are put
// back when the guard goes.
#pragma once

#include "xp/XPLookAndFeel.h"
#include "xp/XPLookSwitch.h"

struct TLookSwitchGuard {
  bool saved = GetXPLookSwitch();
  ~TLookSwitchGuard() {
    SetXPLookSwitch(saved);
    InitColorScheme();
  }
};
