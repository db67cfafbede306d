// The host panel that parents a plug-in's form and hands keys to the command system first: a key
// bound to a command runs the command and never reaches the form; any other key goes to the
// focused control, then to the hosted form's window when the control does not take it.
#pragma once

#include "xp/forms/ExternalFormHost.h"

class TClientExternalFormComponent : public TExternalFormComponent {
 public:
  using TExternalFormComponent::TExternalFormComponent;
  std::string ClassName() const override { return "TClientExternalFormComponent"; }

  // CN_KEYDOWN and CN_SYSKEYDOWN: a key the GUI manager reports bound (with the current Alt, Shift
  // and Ctrl states) goes to the client's shortcut handling and the result is 1; otherwise the
  // message goes to the focused window (unless that is this panel) and, when it answers 0 or was
  // not asked, to the hosted form's window; the last answer is the result.
  void Dispatch(gui::TMessage& msg) override;
};

// Whether the application's GUI manager reports the key bound with the current modifier states;
// false without a client or GUI manager.
bool IsKeyBoundNow(gui::WORD key);
