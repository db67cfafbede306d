// The base of the host's modal dialogs (TServerDialog, TServerDialogEx) and of the panel forms
// (TServerViewForm).
//
// A dialog is built in code: its class's constructor lays out the design (controls, border style,
// size) and the dialog is made with Create<T>, which then ends the design (Loaded) and runs
// InitDialog; CreateNew<T> makes one without a design (no Loaded) and runs InitDialog. Both run the
// component-loaded hook (gui::RunComponentLoadedHook) once the constructor is done. A dialog
// designed sizeable gets the dialog frame with a sizing border and has its size and position
// remembered per class under the client's Forms key; every dialog is centred on the active
// window's monitor when it is made and, unless its class says otherwise, owned by the client's
// application window. Tab moves through the dialog and into hosted plug-in forms. Main thread.
#pragma once

#include <utility>

#include "common/RT_ProcessSetup.h"
#include "xp/forms/FormWithHelp.h"

class TServerDialog : public TFormWithHelp {
 public:
  // Makes a dialog of the class from its design: T's constructor lays it out, then Loaded and
  // InitDialog run. T's constructor takes the arguments given.
  template <class T, class... Args>
  static T* Create(Args&&... args) {
    T* dialog = new T(std::forward<Args>(args)...);
    gui::RunComponentLoadedHook(*dialog);
    dialog->EndConstruction(true);
    return dialog;
  }
  // Makes a dialog without a design (T's constructor adds nothing of the design): InitDialog only.
  template <class T, class... Args>
  static T* CreateNew(Args&&... args) {
    T* dialog = new T(std::forward<Args>(args)...);
    gui::RunComponentLoadedHook(*dialog);
    dialog->EndConstruction(false);
    return dialog;
  }

  explicit TServerDialog(gui::TComponent* owner, int dummy = 0);
  std::string ClassName() const override { return "TServerDialog"; }

  // Shows the form's window without the layer's placing: its show event runs (an exception there
  // goes to the application's exception handler), then the window is shown with the command of its
  // window state (normal SW_SHOWNORMAL, minimised SW_SHOWMINNOACTIVE, maximised SW_SHOWMAXIMIZED).
  static void DoShowWindow(gui::TCustomForm& form);

  // Slot 1: a query answering 0 that nothing asks.
  virtual int DialogQuery() { return 0; }
  // The border icons the dialog gets when its design is complete: biSystemMenu here.
  virtual gui::TBorderIcons GetBorderIcons();
  // Whether a sizeable dialog's size and position are restored at creation and saved on close.
  virtual bool StoresBounds() { return true; }
  // Whether the window is owned by the client's application window.
  virtual bool OwnedByMainWindow() { return true; }
  virtual bool DialogQuery5() { return true; }
  virtual bool DialogQuery6() { return true; }
  // At the end of Loaded; nothing here.
  virtual void AfterLoaded() {}
  // When closing was allowed, after the bounds were saved; nothing here.
  virtual void AfterCloseQuery() {}
  // The set-up at the end of construction: the own frame (mode 1), centring on the active
  // monitor, the stored bounds of a sizeable dialog, fitting into the work area.
  virtual void InitDialog();
  // Whether FitIntoWorkArea acts; false here.
  virtual bool FitsIntoWorkArea() { return false; }
  // Narrows, shortens and moves the dialog into its monitor's work area (when FitsIntoWorkArea).
  virtual void FitIntoWorkArea();
  // A control whose visible scroll bars FitIntoWorkArea leaves room for; nil here.
  virtual gui::TWinControl* GetWorkAreaScrollControl() { return nullptr; }

  // The design was sizeable (fixed in Loaded).
  bool SizeableDialog() const { return FSizeableDialog; }
  // Sizeable: designed so, or its border style is sizeable or a sizeable tool window.
  bool IsSizeable() const;

  void Loaded() override;
  bool CloseQuery() override;
  void Notification(gui::TComponent* component, gui::TOperation operation) override;
  void Dispatch(gui::TMessage& msg) override;

  // The dialog's bounds as the stored-bounds routines see them, and back.
  TFormGeometry Geometry() const;
  void ApplyGeometry(const TFormGeometry& geometry);

 protected:
  void CreateParams(gui::TCreateParams& params) override;
  // Tab (neither Alt nor Ctrl down): the next tab stop from the focused control in the whole dialog
  // (backwards with Shift); a hosted plug-in form gets FocusFirstTabStop, any other control the
  // focus. Counts as handled even when nothing was found.
  bool DialogTab();
  bool FSizeableDialog = false;

 private:
  void EndConstruction(bool fromDesign);
  void ThemeAddedControl(gui::TControl* control);
};

// Answers the border icons as designed.
class TServerDialogEx : public TServerDialog {
 public:
  using TServerDialog::TServerDialog;
  std::string ClassName() const override { return "TServerDialogEx"; }
  gui::TBorderIcons GetBorderIcons() override { return BorderIcons(); }
};

// The base of the panel forms: every key that reaches the form goes to the client's shortcuts
// (F1 shows the form's help first), and it asks for every key (dialog code 7).
class TServerViewForm : public TFormWithHelp {
 public:
  using TFormWithHelp::TFormWithHelp;
  std::string ClassName() const override { return "TServerViewForm"; }
  // A hook without effect, and a query answering an empty text.
  virtual void ViewFormHook() {}
  virtual std::string ViewFormText() { return {}; }
  void Dispatch(gui::TMessage& msg) override;
};
