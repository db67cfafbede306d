/*
 * Keeps one process-wide pointer that falls back to a do-nothing object, so the accessor can
 * dereference it unchecked; an installed object must live until it is replaced.
 */
#include "catalog/FormActions.h"

namespace {

class TNoFormActions final : public ICurrentFormActions {
 public:
  TFormAction FindAction(const TProcessLauncher&) override { return nullptr; }
  void UpdateAction(TFormAction) override {}
  bool IsVisible(TFormAction) override { return false; }
  bool IsEnabled(TFormAction) override { return false; }
};

TNoFormActions gNoFormActions;
ICurrentFormActions* gFormActions = &gNoFormActions;

}  // namespace

ICurrentFormActions& CurrentFormActions() { return *gFormActions; }

void SetCurrentFormActions(ICurrentFormActions* actions) { gFormActions = actions ? actions : &gNoFormActions; }
