// The base of panel frames and popup panels: a frame that knows how to repaint its look for the
// focus it holds and which view it shows, and that tells the GUI manager when it goes.
#pragma once

#include "platform/gui/Frames.h"

class TViewComponent;

class TAbstractPanelFrame : public gui::TFrame {
 public:
  using gui::TFrame::TFrame;
  // Tells the GUI manager to forget the frame when it was the last focused one.
  ~TAbstractPanelFrame() override;
  std::string ClassName() const override { return "TAbstractPanelFrame"; }

  // Repaints the caption as active or inactive.
  virtual void UpdateLook() = 0;
  // The view shown; nil when none.
  virtual TViewComponent* CurrentView() = 0;

  // The first panel frame found walking up from the focused window decides: true when it is this
  // one; false when the focus lies in no panel frame.
  bool IsFocused();

  // After the default handling of WM_THEMECHANGED, UpdateLook.
  void Dispatch(gui::TMessage& msg) override;
};

// The panel frame holding the window (itself or an ancestor); nil when none.
TAbstractPanelFrame* PanelFrameOfWindow(gui::HWND window);
