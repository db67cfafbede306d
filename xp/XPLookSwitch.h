// The control library's process-wide look switch: whether the controls use the library's own flat
// palette where the system's native look would otherwise be drawn. The look-and-feel mode reads it;
// the system preferences' "UseLuna" setting writes it. On until set. Safe from any thread.
#pragma once

void SetXPLookSwitch(bool on);
bool GetXPLookSwitch();
