// The bar manager's process-wide switch that hides its floating bars while the application is not
// active. On until the system preferences exist; from then on it holds their "HideFloatingPanels"
// value, which their setter copies here. Safe from any thread.
#pragma once

void SetBarsHideFloatingPanels(bool on);
bool GetBarsHideFloatingPanels();
