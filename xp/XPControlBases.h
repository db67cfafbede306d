// The two bases of every owner-drawn control of the library and the value-state protocol.
//
// TXPCustomControl paints its whole area itself (it answers the erase-background message without
// erasing), prints its own non-client area into a print DC, and takes part in the value-state
// protocol: a page of options asks whether any control's value differs from the stored one and,
// after saving, has every control take its current value as the stored one. Pages do that with
// the typed walk below (IsAnyValueChanged, StoreAllValues), never by sending messages down the tree
// (other windows give WM_USER + 1 meanings of their own). A control still answers WM_USER + 1 for
// code that sends it to that one control: wParam 1 answers IsValueChanged (1 or 0), wParam 2 calls
// StoreValue, other values do nothing.
//
// TXPCustomTransparentControl shows its parent's background under it while Transparent.
#pragma once

#include "platform/gui/Controls.h"

constexpr gui::UINT WM_XP_VALUESTATE = gui::WM_USER + 1;
constexpr gui::WPARAM kValueStateIsChanged = 1;
constexpr gui::WPARAM kValueStateStore = 2;

class TXPCustomControl : public gui::TCustomControl {
 public:
  explicit TXPCustomControl(gui::TComponent* owner);
  std::string ClassName() const override { return "TXPCustomControl"; }

  bool SmoothDraw() const { return FSmoothDraw; }
  // On a change: stores the value and calls SmoothDrawChanged.
  void SetSmoothDraw(bool value);

  // Repaints.
  virtual void SmoothDrawChanged();
  // Whether the control's value differs from the stored one; false here.
  virtual bool IsValueChanged();
  // Takes the current value as the stored one; nothing here.
  virtual void StoreValue();

  void Dispatch(gui::TMessage& msg) override;

 protected:
  // WM_USER + 1, as described above.
  void WMValueState(gui::TMessage& msg);
  // WM_PRINT: the default printing of the client area (and the children when asked); then, with
  // PRF_NONCLIENT (and, with PRF_CHECKVISIBLE, only while visible), the control sends itself
  // WM_NCPAINT with csPaintCopy set and the print DC as the window's print target, so that a border
  // painted through GetWindowDC lands in the image. Answers 1 then.
  void WMPrint(gui::TMessage& msg);

 private:
  bool FSmoothDraw = false;
};

class TXPCustomTransparentControl : public TXPCustomControl {
 public:
  explicit TXPCustomTransparentControl(gui::TComponent* owner);
  std::string ClassName() const override { return "TXPCustomTransparentControl"; }

  bool Transparent() const { return FTransparent; }
  // On a change: stores the value and repaints.
  void SetTransparent(bool value);

  void Dispatch(gui::TMessage& msg) override;

 protected:
  // WM_ERASEBKGND: when not Transparent, or while designed, the client rectangle filled with the
  // resolved Color; otherwise the parent's background. Answers 1.
  void WMEraseBkgnd(gui::TMessage& msg);

 private:
  bool FTransparent = true;
};

// Walks the control tree from `root` (root included) in child order and answers true at the first
// TXPCustomControl whose IsValueChanged answers true, without asking the rest; false when none
// does or root is nil.
bool IsAnyValueChanged(gui::TWinControl* root);
// Calls StoreValue on every TXPCustomControl of the tree from `root` (root included).
void StoreAllValues(gui::TWinControl* root);
