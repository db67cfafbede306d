// The splitter between a document window's dock areas and its document area: the layer's splitter
// bound to one control (a dock control) that it resizes when dragged, on one side of it. The owner
// places the splitter itself (no alignment); OnPaint (of the layer's splitter) fires after the
// inherited painting so that the owner draws the face.
//
// A drag with the left button gives the bound control its size when the drag began plus the
// distance moved away from its side (a left or top splitter: right or down; a right or bottom
// one: left or up), never below MinSize; OnMoved follows each change. Main thread.
#pragma once

#include "platform/gui/Splitter.h"

enum TcxSplitterAlign { salLeft, salTop, salRight, salBottom };

class TXPcxSplitter : public gui::TSplitter {
 public:
  // A left splitter, unaligned, 3 pixels wide, minimum size 1, with the horizontal-split cursor.
  explicit TXPcxSplitter(gui::TComponent* owner);
  ~TXPcxSplitter() override;
  std::string ClassName() const override { return "TXPcxSplitter"; }

  TcxSplitterAlign AlignSplitter() const { return FAlignSplitter; }
  // Also sets the cursor: crVSplit for top and bottom splitters, crHSplit for left and right ones.
  void SetAlignSplitter(TcxSplitterAlign value);
  bool Vertical() const { return FAlignSplitter == salLeft || FAlignSplitter == salRight; }
  // The control it resizes (nil: none; a drag then does nothing). Forgotten when it is freed.
  gui::TControl* Control() const { return FControl; }
  void SetControl(gui::TControl* control);

  void Notification(gui::TComponent* component, gui::TOperation operation) override;

 protected:
  void MouseDown(gui::TMouseButton button, gui::TShiftState shift, int x, int y) override;
  void MouseMove(gui::TShiftState shift, int x, int y) override;
  void MouseUp(gui::TMouseButton button, gui::TShiftState shift, int x, int y) override;

 private:
  // The pointer position in the parent's client coordinates along the splitter's axis.
  int AxisPosition(int x, int y) const;
  TcxSplitterAlign FAlignSplitter = salLeft;
  gui::TControl* FControl = nullptr;
  bool FDragging = false;
  int FDownPos = 0;
  int FStartSize = 0;
};
