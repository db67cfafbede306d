// The base of every page of the Preferences dialog: TOptionsForm, a form that implements
// IOptionsPage itself with modified tracking over its controls' value state; TOptionsPage, which
// offers such a form to the dialog as an external form whose page operations all go to the form;
// CreateOptionsPage, and TOptionsFormDataManager, the data manager that does nothing.
//
// A page supplies DoSetStateControls (load its controls from its settings) and GetStateControls
// (write them back), and where it needs them SetDefaultState, PostEditControls,
// GetNotificationCode and CreateOptionsFormDataManager. The controls' value state is read and
// stored with the control library's typed walk (xp/XPControlBases.h). Main thread only.
#pragma once

#include <functional>
#include <string>

#include "common/RT_ExternalForm.h"
#include "xp/forms/FormWithHelp.h"

class TOptionsFormDataManager : public TDispatchObject, public IOptionsFormDataManager {
  ZEB_CLASS(TOptionsFormDataManager, TDispatchObject, IOptionsFormDataManager)

 public:
  // All four do nothing and succeed.
  HRESULT SaveSettingsToFiles(IInterface* files) override;
  HRESULT LoadSettingsFromFiles(IInterface* files, const std::string& text) override;
  HRESULT LoadSettingsFromPreviousVersion(int32_t version) override;
  HRESULT LoadSettingsFromPreR10ZebPrefs(const std::string& first, const std::string& second) override;
};

class TOptionsForm : public TFormWithHelp, public IOptionsPage {
  ZEB_CLASS_DESCRIPTOR(TOptionsForm, TFormWithHelp, IOptionsPage)

 public:
  // Not modified; the parent's font.
  explicit TOptionsForm(gui::TComponent* owner, int dummy = 0);
  std::string ClassName() const override { return "TOptionsForm"; }

  HRESULT QueryInterface(const GUID& iid, void** obj) override { return TFormWithHelp::QueryInterface(iid, obj); }
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }

  // The page's mark when set; otherwise whether any control's value differs from its stored one.
  HRESULT GetModified(bool& modified) override;
  // Ignored while SetStateControls runs; false also makes every control's current value its stored
  // one (StoreControlValues).
  HRESULT SetModified(bool modified) override;
  // Nothing in the base: a page writes its controls back to its settings.
  HRESULT GetStateControls() override;
  // DoSetStateControls, then StoreControlValues, with the in-progress mark set meanwhile.
  HRESULT SetStateControls() override;
  // -1 in the base.
  HRESULT GetNotificationCode(int32_t& code) override;
  HRESULT SetDefaultState() override;
  HRESULT PostEditControls() override;
  // A new data manager of the page each time.
  HRESULT OptionsFormDataManager(IOptionsFormDataManager** manager) override;
  // GetStateControls, then true; an error becomes the failure status (applied stays as it was).
  HRESULT TryApplyFormOptions(bool& applied) override;

  bool InSetStateControls() const { return FInSetStateControls; }

  // Dialog keys the form does not use go on to the window that holds the page.
  void Dispatch(gui::TMessage& msg) override;

 protected:
  virtual ComPtr<IOptionsFormDataManager> CreateOptionsFormDataManager();
  // Every control takes its current value as its stored one.
  virtual void StoreControlValues();
  // A page loads its controls from its settings; nothing in the base.
  virtual void DoSetStateControls() {}

 private:
  bool FModified = false;
  bool FInSetStateControls = false;
};

// An options form as the Preferences dialog's page: an external form that owns its form
// (destroyed at once when released). Every page operation goes to the form; without a form they
// succeed with the defaults (not modified, code -1, no data manager, the applied value left as the
// caller set it). After the form's SetStateControls and SetDefaultState the application object is
// told that preferences changed.
class TOptionsPage : public TExternalForm, public IOptionsPage {
  ZEB_CLASS(TOptionsPage, TExternalForm, IOptionsPage)

 public:
  explicit TOptionsPage(TOptionsForm* form);

  HRESULT GetModified(bool& modified) override;
  HRESULT SetModified(bool modified) override;
  HRESULT GetStateControls() override;
  HRESULT SetStateControls() override;
  HRESULT GetNotificationCode(int32_t& code) override;
  HRESULT SetDefaultState() override;
  HRESULT PostEditControls() override;
  HRESULT OptionsFormDataManager(IOptionsFormDataManager** manager) override;
  HRESULT TryApplyFormOptions(bool& applied) override;

 private:
  // The form's page, nil without a form.
  IOptionsPage* FormPage() const;
  HRESULT TellPreferencesChanged();
};

// Makes a form of the class (a routine that creates it without owner) and its page; nil for no
// class.
using TOptionsFormClass = std::function<TOptionsForm*()>;
ComPtr<IOptionsPage> CreateOptionsPage(const TOptionsFormClass& formClass);
