// Tests that switch the control library's look: restores the look switch and the colour scheme it
// gives when the test ends.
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
