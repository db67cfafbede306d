// What an arrow-button pair (TXPUpDown, xp/controls/XPUpDown.h) asks of the spin edit it sits in.
//
// A spin edit that holds an up-down as its child implements this interface beside its control
// class; the up-down finds it by casting its parent. Each step of the buttons (a click or a repeat)
// then first asks the edit: a read-only edit ends the step there (no step, no event), any other
// takes its own step up or down before the up-down fires its event. A press on the buttons also
// focuses the edit when the edit can take the focus (the parent's own CanFocus and SetFocus).
// Main thread.
#pragma once

class IXPSpinEditTarget {
 public:
  virtual ~IXPSpinEditTarget() = default;

  // True while the edit's value must not change through the buttons.
  virtual bool SpinReadOnly() = 0;
  // The edit's own step up (for example its value plus its increment) and step down.
  virtual void SpinStepUp() = 0;
  virtual void SpinStepDown() = 0;
};
