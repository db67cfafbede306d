/*
 * Keeps a map from controls to help numbers beside the controls themselves, plus one replaceable
 * routine that shows the help of a number. A control is registered for free notification while it
 * has an entry, so a freed control drops out of the map.
 */
#include "platform/gui/HelpContext.h"

#include <map>

namespace gui {
namespace {

// The entries, kept by a component that hears of each control's destruction.
class THelpContexts : public TComponent {
 public:
  THelpContexts() : TComponent(nullptr) {}
  std::map<const TControl*, int> Contexts;
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation == TOperation::opRemove) Contexts.erase(static_cast<const TControl*>(component));
  }
};

THelpContexts& Contexts() {
  static THelpContexts* contexts = new THelpContexts;  // lives as long as the process
  return *contexts;
}

THelpRoutine& Routine() {
  static THelpRoutine routine;
  return routine;
}

}  // namespace

void SetHelpContext(TControl* control, int helpContext) {
  if (!control) return;
  THelpContexts& c = Contexts();
  if (helpContext == 0) {
    if (c.Contexts.erase(control)) control->RemoveFreeNotification(&c);
    return;
  }
  // Registers on the first entry alone, so changing 5 to 7 later leaves one registration for the
  // removal above to undo.
  if (!c.Contexts.count(control)) control->FreeNotification(&c);
  c.Contexts[control] = helpContext;
}

int GetHelpContext(const TControl* control) {
  const auto& map = Contexts().Contexts;
  const auto it = map.find(control);
  return it == map.end() ? 0 : it->second;
}

int FindHelpContext(TControl* control) {
  // The control's own number wins over its parents'; 0 counts as none and the walk goes on.
  for (TControl* c = control; c; c = c->Parent())
    if (const int context = GetHelpContext(c)) return context;
  return 0;
}

void SetApplicationHelpRoutine(THelpRoutine routine) { Routine() = std::move(routine); }

bool ApplicationHelpContext(int helpContext) { return Routine() && Routine()(helpContext); }

}  // namespace gui
