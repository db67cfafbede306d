/*
 * Wraps a form for use inside a host's window: each interface call runs in a SafeCall, which turns
 * an exception into a status. SetParentWindow stores the holder, ParentWindowCreated later asks
 * that holder for its window and moves the form into it, and ParentWindowDestroyed takes the
 * form's window down while the form itself lives on. All operations share FForm: some quietly skip
 * a null one, others fail through CheckedForm.
 */
#include "common/RT_ExternalForm.h"

#include <vector>

#include "base/RT_Exceptions.h"
#include "platform/SafeCall.h"
#include "common/RT_ServerImplementation.h"
#include "platform/gui/Winapi.h"

TExternalForm::TExternalForm(gui::TCustomForm* form, bool forceDestroy) : FForm(form), FForceDestroy(forceDestroy) {
  if (!FForm) return;
  FForm->SetBorderStyle(gui::TFormBorderStyle::bsNone);
  FForm->OnActivate = [](::TObject*) {};
}

TExternalForm::~TExternalForm() {
  FParentWindow = nullptr;
  if (!FForm) return;
  gui::TCustomForm* form = FForm;
  // Cleared before the form is disposed of, so the wrapper no longer points at a form that is
  // going away.
  FForm = nullptr;
  bool quitting = false;
  ComPtr<IClient> client = GetClient();
  // A failed query counts as not quitting, so the form is then freed later unless FForceDestroy is
  // set.
  if (client && Failed(client->IsQuitting(quitting))) quitting = false;
  if (!client || quitting || FForceDestroy) {
    delete form;
  } else if (form->HandleAllocated()) {
    form->Release();
  } else {
    new TDelayedDestroyer(form);
  }
}

gui::TCustomForm& TExternalForm::CheckedForm() const {
  if (!FForm) throw Exception("The external form has no form");
  return *FForm;
}

HRESULT TExternalForm::SetParentWindow(IExternalFormHolder* holder) {
  return SafeCall([&]() -> HRESULT {
    // A non-null holder is only stored here; the form moves when ParentWindowCreated is called.
    FParentWindow = ComPtr<IExternalFormHolder>(holder);
    if (FForm && !holder) return ParentWindowDestroyed();
    return S_OK;
  });
}

HRESULT TExternalForm::ParentWindowCreated() {
  return SafeCall([&] {
    gui::TCustomForm& form = CheckedForm();
    // Left and top are saved before the parent changes and applied again at the end, with the
    // width and height as they stand then.
    const int left = form.Left(), top = form.Top();
    if (FParentWindow) {
      HWND window = nullptr;
      // A failure of the holder raises here, so the form is neither moved nor shown and the caller
      // gets the failure status.
      OleCheck(FParentWindow->GetParentWindow(window));
      form.SetParentWindow(window);
      // The form's window lives inside the holder's window, not as a window of its own.
      form.HandleNeeded();
      if (window) gui::SetParent(form.Handle(), window);
      form.SetVisible(true);
    } else {
      form.SetVisible(false);
    }
    form.SetBounds(left, top, form.Width(), form.Height());
  });
}

HRESULT TExternalForm::ParentWindowDestroyed() {
  return SafeCall([&] {
    if (!FForm) return;
    if (FForm->OnHide) FForm->OnHide(FForm);
    FForm->ControlState |= gui::csRecreating;
    try {
      FForm->DestroyHandle();
    } catch (...) {
      FForm->ControlState &= ~gui::csRecreating;
      throw;
    }
    // The flag covers only the destruction of the handle; the catch above clears it too, or a
    // failure would leave the form marked as being recreated.
    FForm->ControlState &= ~gui::csRecreating;
    FForm->SetVisible(false);
    FForm->SetParentWindow(nullptr);
  });
}

HRESULT TExternalForm::GetBounds(int32_t& left, int32_t& top, int32_t& width, int32_t& height) {
  // Zeroed outside the protected part, so a failure answers zeros and not the caller's old values.
  left = top = width = height = 0;
  return SafeCall([&] {
    gui::TCustomForm& form = CheckedForm();
    left = form.Left();
    top = form.Top();
    width = form.Width();
    height = form.Height();
  });
}

HRESULT TExternalForm::GetCaption(std::string& caption) {
  return SafeCallText(caption, [&] { return FForm ? FForm->Caption() : std::string(); });
}

HRESULT TExternalForm::GetHandle(HWND& handle) {
  handle = nullptr;
  return SafeCall([&] {
    if (FForm && FForm->HandleAllocated()) handle = FForm->Handle();
  });
}

HRESULT TExternalForm::Hide() {
  return SafeCall([&] { CheckedForm().Hide(); });
}

HRESULT TExternalForm::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  return SafeCall([&] { CheckedForm().SetBounds(left, top, width, height); });
}

HRESULT TExternalForm::SetFocus() {
  return SafeCall([&] {
    if (FForm && FForm->Visible() && FForm->Enabled() && FForm->CanFocus()) FForm->SetFocus();
  });
}

HRESULT TExternalForm::Show() {
  return SafeCall([&] { CheckedForm().Show(); });
}

HRESULT TExternalForm::FocusFirstTabStop() {
  return SafeCall([&] {
    gui::TCustomForm& form = CheckedForm();
    if (!form.Enabled()) return;
    std::vector<gui::TWinControl*> controls;
    form.GetTabOrderList(controls);
    for (gui::TWinControl* control : controls) {
      // The search ends at the first match; when no control qualifies, the focus stays where it is
      // and the call still succeeds.
      if (control->CanFocus() && control->TabStop) {
        control->SetFocus();
        return;
      }
    }
  });
}
