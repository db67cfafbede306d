// The help-aware form bases every form of the host derives from. TBaseFormWithHelp adds the theme
// step that the control-inserted event runs for every control put onto the form; TFormWithHelp
// adds context help on F1 and on the window help request, built from the form's and the control's
// names, the client's user-interface font, the localisation font substitution of controls, late
// binding, and the test mode in which a modal form ends the process.
//
// Help keywords: the server name of the module holding the form's code, ".Dlg.", the form's help
// name, then the control's parents (below the form) and the control joined by "."; a page
// control's active page is appended (Client.Dlg.EditItemForm.pnlButtons.btnOK). Main thread.
#pragma once

#include <string>

#include "common/RT_AbstractObject.h"
#include "platform/gui/Forms.h"

class TBaseFormWithHelp : public gui::TForm {
 public:
  // The construction without a form design (owner, dummy).
  explicit TBaseFormWithHelp(gui::TComponent* owner, int dummy = 0);
  std::string ClassName() const override { return "TBaseFormWithHelp"; }

  // A hook without effect (kept for the slot order).
  virtual void BaseFormHook() {}
  // Brings the component in line with the current look; nothing here.
  virtual void UpdateTheme(gui::TComponent* component);
};

// Installs the control-inserted event of the layer: the nearest TBaseFormWithHelp walking up from
// an inserted control (itself included) gets UpdateTheme for it. InstallBaseFormHooks
// (xp/forms/ClientFont.h) runs it too; safe to call again.
void InstallFormThemeEvent();

class TFormWithHelp : public TBaseFormWithHelp, public IDispatch {
  ZEB_ROOT_CLASS_DESCRIPTOR(TFormWithHelp, IDispatch)

 public:
  explicit TFormWithHelp(gui::TComponent* owner, int dummy = 0);
  std::string ClassName() const override { return "TFormWithHelp"; }

  // Host-owned: references change nothing.
  HRESULT QueryInterface(const GUID& iid, void** obj) override;
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  HRESULT GetTypeInfoCount(uint32_t* count) override;
  HRESULT GetTypeInfo(uint32_t index, LCID locale, void** typeInfo) override;
  HRESULT GetIDsOfNames(const GUID& iid, const char* const* names, uint32_t nameCount, LCID locale,
                        DISPID* dispIds) override;
  HRESULT Invoke(DISPID dispId, const GUID& iid, LCID locale, uint16_t flags, DISPPARAMS* params, Variant* result,
                 EXCEPINFO* excepInfo, uint32_t* argErr) override;

  // The help topic of a control: false for nil; else the topic looked up for its keyword.
  virtual bool GetHelpTarget(gui::TControl* control, std::string& target);
  // The component's Name; an empty name gives the class name without a leading "T". For the form
  // itself a Name that begins with that class help name and "_" (a further instance) gives the
  // class help name.
  virtual std::string GetHelpName(gui::TComponent* component);
  // The keyword of a control (nil: the form).
  virtual std::string GetHelpKeyword(gui::TControl* control);
  // Opens the control's help topic when it has one.
  virtual void ShowHelp(gui::TControl* control);
  // Gives the font the client's user-interface font (AssignClientFont).
  virtual void ApplyClientFont(gui::TFont* font);

  // When a client font is defined, every font of the component takes ClientFont; then the same for
  // each child control of a windowed control and for each owned component, in index order.
  void UpdateTheme(gui::TComponent* component) override;
  // ReplaceComponentFonts for the component, only when the localisation service reports a
  // translated-forms file and the use of the system locale's language, no client font is defined
  // and no form is being read.
  void UpdateFont(gui::TComponent* component);
  // The design is complete: with a client font every font of the form takes it; ShowHint on.
  void Loaded() override;
  // In test mode (IsTestMode): "TFormWithHelp.ShowModal - Running modal dialog " + class name +
  // " " + caption on standard output, then the process ends with exit code 1. Otherwise the
  // layer's ShowModal.
  int ShowModal() override;

  bool HandleHelp() const { return FHandleHelp; }
  void SetHandleHelp(bool value) { FHandleHelp = value; }

  void Dispatch(gui::TMessage& msg) override;

 protected:
  // CM_CHILDKEY: F1 (while FHandleHelp) is the form's; with Shift, Ctrl or Alt it goes to the
  // client's shortcuts, otherwise the control's help is shown. Answers whether it was handled.
  bool HandleHelpKey(gui::WORD key, gui::TControl* control);
  bool FIgnoreWhatsThis = false;
  bool FHandleHelp = true;
};

// When the font is non-nil and the client defines a system font (its system font preferences, read
// mode), the font takes its name, size, style, colour and character set. Nothing without a client.
void AssignClientFont(gui::TFont* font);
