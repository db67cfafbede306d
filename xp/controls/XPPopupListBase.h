// The base of a combo box's drop-down list, shared by the library's combo box (TXPPopupListBox,
// xp/controls/XPCombo.h) and the in-place one (TXPDXPopupListBox, xp/edits/XPDXCombo.h): a list
// box that is a top-level tool window of its own, never activated and never focused (the combo box
// keeps the focus), holding the hooks of an open list (xp/controls/XPPopupListHook.h). The lists
// answer their combo box, the keys of the combo box while open, the captured mouse and closing.
// Main thread.
#pragma once

#include <functional>
#include <string>

#include "xp/controls/XPLists.h"
#include "xp/controls/XPPopupListHook.h"

class TXPPopupListBase : public TCustomXPListBox {
 public:
  // `extraStyle` is added to the control style (the list holds the capture itself: never
  // csCaptureMouse). The list starts hidden and out of the tab order.
  TXPPopupListBase(gui::TComponent* owner, gui::TControlStyle extraStyle);
  ~TXPPopupListBase() override;

  // Closes an open list: on success the current item's text goes to the combo box.
  virtual void Close(bool success) = 0;
  bool IsOpen() const { return FHook.IsOpen(); }
  // The keys the open list takes from the combo box: Enter, Escape, Page Up, Page Down, End, Home,
  // Up and Down.
  virtual bool IsListKey(gui::WORD key);
  // Gives the focus to the combo box instead (when it can take it and has it not).
  void SetFocus() override;
  // While open and holding the capture: the hook's captured messages, the mouse to CapturedMouse.
  void WndProc(gui::TMessage& msg) override;
  // Enter and Escape are the list's own keys.
  void Dispatch(gui::TMessage& msg) override;

 protected:
  // The combo box the list belongs to (nil without one).
  virtual gui::TWinControl* ComboControl() const = 0;
  // Whether the list's window has the system border.
  virtual bool HasBorder() { return true; }
  // The combo box's replacement window procedure while the list is open.
  virtual gui::LRESULT HookProc(gui::HWND hwnd, gui::UINT msg, gui::WPARAM wParam, gui::LPARAM lParam) = 0;
  // A mouse message while the capture is held; true when it was handled here.
  virtual bool CapturedMouse(gui::TMessage& msg) = 0;
  // The capture went to a child of the list (a scroll bar tracking a press).
  virtual void CaptureToChild() {}

  void CreateParams(gui::TCreateParams& params) override;
  void CreateHandle() override;
  void DestroyWnd() override;

  // Takes the font (without the hot-track underline when `hotTrack`) and creates the window.
  void TakeFont(gui::TFont& from, bool hotTrack);
  // The widest item by `itemWidth` (of an item's index), with room for the vertical bar when the
  // items are more than `rows`.
  int WidestItem(const std::function<int(int)>& itemWidth, int rows);
  // Sets the bounds, adds the horizontal bar's strip when shown, and shows the list on the point's
  // monitor.
  void PlaceOnMonitor(int x, int y, int width, int height);
  // Makes the item current without a Click.
  void SelectSilently(int index);
  // The text of the current item; empty when none is current.
  std::string CurrentItemText();
  // WM_MOUSEMOVE over another item makes it current (by the mouse); false for other messages.
  bool TrackMouseMove(const gui::TMessage& msg);

  TXPPopupListHook FHook;
  int fSilent = 0;  // item-index changes made here raise no Click
};
