// The library's split button (module XPSplitButton): the push button (TXPBitBtn) with an arrow part
// on its right side. A press on the main part clicks as usual; a press on the arrow part opens the
// drop-down menu or, when a popup control is assigned (it wins over the menu), a small borderless
// top-level window (TPopupContainer) owned by the button's top-level window that holds the control
// and a "&Close" button. The container closes when it loses activation, on a second press on the
// arrow part and on Enter or Escape (through the Close button, default and cancel, also when it is
// placed outside the visible area). All hide requests are posted, so the popup goes after the
// current message. Sizes follow the parent form's font (xp/edits/XPFormScaling.h). Main thread.
#pragma once

#include <string>

#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "xp/controls/WinXPButtons.h"

// The messages the split button posts to its own window.
constexpr gui::UINT XPSB_SHOWPOPUP = gui::WM_USER + 7;
constexpr gui::UINT XPSB_HIDEPOPUP = gui::WM_USER + 8;

// The container of a split button's popup control: a top-level window without style bits (a thin
// border once it shows), topmost, owned by `ownerHandle`; "Segoe UI" 8 points, text height 13.
// Losing activation posts the hide message to the button.
class TPopupContainer : public gui::TForm {
 public:
  TPopupContainer(gui::TComponent* owner, gui::HWND ownerHandle, gui::HWND button);
  std::string ClassName() const override { return "TPopupContainer"; }
  gui::HWND OwnerHandle() const { return FOwnerHandle; }
  // Set before the window is made: a one-pixel border instead of no frame at all.
  bool ThinBorder = false;
  void Dispatch(gui::TMessage& msg) override;

 protected:
  void CreateParams(gui::TCreateParams& params) override;

 private:
  gui::HWND FOwnerHandle;
  gui::HWND FButtonHandle;
};

class TXPSplitButton : public TXPBitBtn {
 public:
  explicit TXPSplitButton(gui::TComponent* owner);
  ~TXPSplitButton() override;
  std::string ClassName() const override { return "TXPSplitButton"; }

  gui::TPopupMenu* DropDownMenu() const { return FDropDownMenu; }
  void SetDropDownMenu(gui::TPopupMenu* menu);
  gui::TWinControl* PopupControl() const { return FPopupControl; }
  // Stores the control and (unless clearing it) takes it off its parent and hides it.
  void SetPopupControl(gui::TWinControl* control);
  bool AutoAddCloseButton = true;
  gui::TNotifyEvent OnAfterHidePopup;
  gui::TNotifyEvent OnBeforeShowPopup;

  bool ArrowButtonPressed() const { return FArrowButtonPressed; }
  // The container while the popup shows; nil otherwise.
  TPopupContainer* PopupHolder() const { return FPopupHolder; }
  // The arrow part: the client rectangle's right part, glyph width + 6 wide.
  TRect ArrowRect();
  // Closes a showing container (the popup control goes back to having no parent), raises the
  // arrow part and runs DoAfterHidePopup.
  void HidePopup();

  void ChangeScale(int M, int D) override;
  void Notification(gui::TComponent* component, gui::TOperation operation) override;
  void Dispatch(gui::TMessage& msg) override;

 protected:
  // The popup control's OnExit with the control, then OnAfterHidePopup.
  virtual void DoAfterHidePopup();
  // OnBeforeShowPopup, then the popup control's OnEnter with the control.
  virtual void DoBeforeShowPopup();
  void Paint() override;

 private:
  void ShowPopup();
  int Scaled(int length);
  gui::LRESULT MainFormProc(gui::HWND hwnd, gui::UINT msg, gui::WPARAM wParam, gui::LPARAM lParam);

  bool FArrowButtonPressed = false;
  bool FArrowTracking = false;
  gui::TPopupMenu* FDropDownMenu = nullptr;
  gui::HWND FMainFormHandle = nullptr;
  gui::TWindowProc FMainFormObjectInstance;
  gui::TWindowProc FMainFormWndProc;
  TPopupContainer* FPopupHolder = nullptr;
  gui::TWinControl* FPopupControl = nullptr;
};
