// The question the hotkey overview and the command search ask about a launcher: its action in the
// current document form. Until the document forms exist the installed answerer knows no action.
#pragma once

class TProcessLauncher;

// An action of the current document form (identity only; the forms own them).
using TFormAction = const void*;

class ICurrentFormActions {
 public:
  virtual ~ICurrentFormActions() = default;
  // The launcher's action in the current document form; nil when there is none.
  virtual TFormAction FindAction(const TProcessLauncher& launcher) = 0;
  // Tells the action to update its state.
  virtual void UpdateAction(TFormAction action) = 0;
  virtual bool IsVisible(TFormAction action) = 0;
  virtual bool IsEnabled(TFormAction action) = 0;
};

// The installed answerer (never nil); nil restores the one that knows no action. Not owned.
ICurrentFormActions& CurrentFormActions();
void SetCurrentFormActions(ICurrentFormActions* actions);
