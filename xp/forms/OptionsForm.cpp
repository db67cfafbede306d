/*
 * Preferences pages are loaded, watched for changes and applied here. The dialog talks to a
 * TOptionsPage, which passes each page operation to its TOptionsForm. SetStateControls loads the
 * controls and then records their values as the baseline; GetModified later compares against that
 * baseline and also honours the explicit mark in FModified. Applying runs the page's
 * GetStateControls override. Load before asking for changes, because until a baseline is stored
 * the comparison has nothing meaningful to compare with.
 */
#include "xp/forms/OptionsForm.h"

#include "platform/SafeCall.h"
#include "xp/XPControlBases.h"

// ---- TOptionsFormDataManager ----------------------------------------------------------------------

HRESULT TOptionsFormDataManager::SaveSettingsToFiles(IInterface*) { return S_OK; }
HRESULT TOptionsFormDataManager::LoadSettingsFromFiles(IInterface*, const std::string&) { return S_OK; }
HRESULT TOptionsFormDataManager::LoadSettingsFromPreviousVersion(int32_t) { return S_OK; }
HRESULT TOptionsFormDataManager::LoadSettingsFromPreR10ZebPrefs(const std::string&, const std::string&) { return S_OK; }

// ---- TOptionsForm -------------------------------------------------------------------------------

TOptionsForm::TOptionsForm(gui::TComponent* owner, int dummy) : TFormWithHelp(owner, dummy) {
  SetParentFont(true);
  // A page taller than the room it gets scrolls, following the thumb while it is dragged.
  SetAutoScroll(true);
  VertScrollBar.Tracking = true;
}

HRESULT TOptionsForm::GetModified(bool& modified) {
  modified = false;
  return SafeCall([&] { modified = FModified || IsAnyValueChanged(this); });
}

HRESULT TOptionsForm::SetModified(bool modified) {
  return SafeCall([&] {
    // Loading the controls can fire their change events, and a page that answers those with
    // SetModified(true) would mark itself modified just by being shown.
    if (FInSetStateControls) return;
    FModified = modified;
    // Clearing the mark alone would not be enough: GetModified also compares values, so an edited
    // control would still report a change until its current value becomes the stored one.
    if (!modified) StoreControlValues();
  });
}

HRESULT TOptionsForm::GetStateControls() { return S_OK; }

HRESULT TOptionsForm::SetStateControls() {
  return SafeCall([&] {
    FInSetStateControls = true;
    try {
      DoSetStateControls();
      // This has to follow the load; taken earlier, the baseline would hold the old values and
      // every freshly loaded difference would count as a user's change.
      StoreControlValues();
    } catch (...) {
      // A failed load must release the mark too, since SetModified ignores its callers for as long
      // as it is set.
      FInSetStateControls = false;
      throw;
    }
    FInSetStateControls = false;
  });
}

HRESULT TOptionsForm::GetNotificationCode(int32_t& code) {
  code = -1;
  return S_OK;
}

HRESULT TOptionsForm::SetDefaultState() { return S_OK; }
HRESULT TOptionsForm::PostEditControls() { return S_OK; }

HRESULT TOptionsForm::OptionsFormDataManager(IOptionsFormDataManager** manager) {
  return SafeCallInterface(manager, [&] { return CreateOptionsFormDataManager(); });
}

HRESULT TOptionsForm::TryApplyFormOptions(bool& applied) {
  return SafeCall([&]() -> HRESULT {
    const HRESULT status = GetStateControls();
    if (Failed(status)) return status;
    applied = true;
    return S_OK;
  });
}

ComPtr<IOptionsFormDataManager> TOptionsForm::CreateOptionsFormDataManager() {
  return ComPtr<IOptionsFormDataManager>(NewInstance<TOptionsFormDataManager>());
}

void TOptionsForm::StoreControlValues() { StoreAllValues(this); }

void TOptionsForm::Dispatch(gui::TMessage& msg) {
  TFormWithHelp::Dispatch(msg);
  if (msg.Msg != gui::CM_DIALOGKEY || msg.Result != 0 || !HandleAllocated()) return;
  const HWND top = gui::GetAncestorRoot(Handle());
  // A nonzero Result means the key is already used. The comparison with the form's own handle
  // keeps a form that is itself the top window from sending the key to itself without end.
  if (top && top != Handle()) msg.Result = gui::SendMessage(top, gui::CM_DIALOGKEY, msg.WParam, msg.LParam);
}

// ---- TOptionsPage -------------------------------------------------------------------------------

TOptionsPage::TOptionsPage(TOptionsForm* form) : TExternalForm(form, true) {}

IOptionsPage* TOptionsPage::FormPage() const { return FForm ? dynamic_cast<TOptionsForm*>(FForm) : nullptr; }

HRESULT TOptionsPage::TellPreferencesChanged() {
  return SafeCall([] {
    if (ComPtr<IClient> client = GetClient()) OleCheck(client->SetPreferencesChanged(true));
  });
}

HRESULT TOptionsPage::GetModified(bool& modified) {
  modified = false;
  IOptionsPage* page = FormPage();
  return page ? page->GetModified(modified) : S_OK;
}

HRESULT TOptionsPage::SetModified(bool modified) {
  IOptionsPage* page = FormPage();
  return page ? page->SetModified(modified) : S_OK;
}

HRESULT TOptionsPage::GetStateControls() {
  IOptionsPage* page = FormPage();
  return page ? page->GetStateControls() : S_OK;
}

HRESULT TOptionsPage::SetStateControls() {
  IOptionsPage* page = FormPage();
  if (!page) return S_OK;
  const HRESULT status = page->SetStateControls();
  // The client hears about the change only after the form succeeded; a failure status is returned
  // as it is.
  return Failed(status) ? status : TellPreferencesChanged();
}

HRESULT TOptionsPage::GetNotificationCode(int32_t& code) {
  code = -1;
  IOptionsPage* page = FormPage();
  return page ? page->GetNotificationCode(code) : S_OK;
}

HRESULT TOptionsPage::SetDefaultState() {
  IOptionsPage* page = FormPage();
  if (!page) return S_OK;
  const HRESULT status = page->SetDefaultState();
  return Failed(status) ? status : TellPreferencesChanged();
}

HRESULT TOptionsPage::PostEditControls() {
  IOptionsPage* page = FormPage();
  return page ? page->PostEditControls() : S_OK;
}

HRESULT TOptionsPage::OptionsFormDataManager(IOptionsFormDataManager** manager) {
  IOptionsPage* page = FormPage();
  if (!page) return SafeCallInterface(manager, [] { return ComPtr<IOptionsFormDataManager>(); });
  return page->OptionsFormDataManager(manager);
}

HRESULT TOptionsPage::TryApplyFormOptions(bool& applied) {
  IOptionsPage* page = FormPage();
  return page ? page->TryApplyFormOptions(applied) : S_OK;
}

ComPtr<IOptionsPage> CreateOptionsPage(const TOptionsFormClass& formClass) {
  if (!formClass) return nullptr;
  TOptionsForm* form = formClass();
  if (!form) return nullptr;
  // The cast names the interface explicitly, and the new page takes over the form.
  return ComPtr<IOptionsPage>(static_cast<IOptionsPage*>(NewInstance<TOptionsPage>(form)));
}
