// The hooks a combo box's drop-down list holds while it is open, shared by the library's combo box
// (xp/controls/XPCombo.h) and the in-place one (xp/edits/XPDXCombo.h): the list takes the mouse
// capture, the combo box's window procedure is replaced so that its keys reach the list, and the
// main window's hook closes the list when the application is deactivated. Close undoes all three
// and hides the list. Main thread.
#pragma once

#include <functional>

#include "platform/gui/Controls.h"

class TXPPopupListHook {
 public:
  // Which WM_ACTIVATEAPP closes the open list.
  enum class TCloseOn { Deactivation, AnyActivation };
  // Whom closing cancels and releases the capture of.
  enum class TCapture {
    ListAndChildren,  // WM_CANCELMODE to any holder; released when the list or a child holds it
    ListOnly,         // WM_CANCELMODE to another holder; released when the list holds it
  };

  // `list` is the drop-down list; `keys` is the combo box's window procedure while the list is
  // open, `close` closes the list (with false) on the application's deactivation.
  TXPPopupListHook(gui::TWinControl& list, gui::TWindowProc keys, std::function<void()> close);
  ~TXPPopupListHook();
  TXPPopupListHook(const TXPPopupListHook&) = delete;
  TXPPopupListHook& operator=(const TXPPopupListHook&) = delete;

  bool IsOpen() const { return FOpen; }
  // The combo box's own window procedure while it is replaced (empty otherwise).
  const gui::TWindowProc& ComboProc() const { return FComboProc; }
  // Hands a message to the combo box's own window procedure (the default one when there is none).
  gui::LRESULT CallComboProc(gui::HWND hwnd, gui::UINT msg, gui::WPARAM wParam, gui::LPARAM lParam) const;

  // Shows the list at the screen point with the size, moved (never flipped) to stay on the point's
  // monitor; `height` is the height the monitor rule counts with.
  static void ShowOnMonitor(gui::TWinControl& list, int x, int y, int width, int height);
  // Takes the capture and the hooks for the combo box's window.
  void Open(gui::HWND combo, TCloseOn closeOn);
  // Gives back the capture and the hooks and hides the list; answers whether it was open.
  bool Close(TCapture capture);
  // Puts the combo box's own window procedure back (nothing when it is not replaced).
  void RestoreComboProc();

  // The open list's own messages while it holds the capture: the capture lost to another window
  // and WM_CANCELMODE close the list (the capture taken by a child of the list, a scroll bar
  // tracking a press, runs `toChild`), and mouse messages go to `mouse`, which answers whether it
  // handled them. Answers whether the message was handled; nothing is handled while closed.
  bool CapturedMessage(gui::TMessage& m, const std::function<void()>& toChild,
                       const std::function<bool(gui::TMessage&)>& mouse);
  // The screen point of a mouse message to the list, and whether it lies outside the list's window.
  static bool OutsideList(gui::TWinControl& list, const gui::TMessage& m, TPoint& screen);

 private:
  gui::TWinControl& FList;
  gui::TWindowProc FKeys;
  std::function<void()> FClose;
  gui::TWindowProc FComboProc;
  gui::HWND FCombo = nullptr;
  bool FOpen = false;
};
