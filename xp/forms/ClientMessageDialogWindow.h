// The host's message dialog as a window: its presenter measures with the windowing layer's fonts
// and shows the laid-out dialog as a modal form.
#pragma once

#include <memory>

#include "xp/forms/ClientMessageDialog.h"
#include "platform/gui/Forms.h"

// The dialog's form: the screen's message font, owned by the client's application window.
class TEDAClientMessageForm : public gui::TForm {
 public:
  explicit TEDAClientMessageForm(gui::HWND ownerWindow);
  std::string ClassName() const override { return "TEDAClientMessageForm"; }
};

class TWindowedClientMessageDialogPresenter final : public IClientMessageDialogPresenter {
 public:
  // The message font's letters and height, the message measured word-wrapped half the screen
  // wide, the screen, the dialog frame and the application title.
  TMessageDialogMetrics MeasureDialog(const std::string& message) override;
  int ShowModal(const TClientMessageForm& form) override;
  // The form of the laid-out dialog, placed as the dialog says (not shown).
  std::unique_ptr<TEDAClientMessageForm> CreateForm(const TClientMessageForm& form);
};
TWindowedClientMessageDialogPresenter& WindowedClientMessageDialogPresenter();

// For the program's start, once the windowing layer is initialised: the host's message dialog and
// the runtime's message boxes show as windows (test mode still comes first). Where no screen shows
// them (AreWindowsUnseen) they keep writing to standard error.
void InstallMessageDialogWindows();
