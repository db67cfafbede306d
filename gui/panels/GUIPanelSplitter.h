// The splitter between the two halves of a section split. Dragged with the left button it draws
// an inverted 50 % pattern line on the screen over its parent's area and, on release, reports the
// first half's new size (snapped to 0 within the minimum size); Escape or a lost capture ends the
// drag without applying it. While sizing it borrows the key event of its form's active control and
// gives it back when sizing ends. It paints nothing itself: the parent's background shows through.
#pragma once

#include <functional>

#include "platform/gui/Controls.h"

// skHorizontal sizes an eSTHorizontal split (halves one above the other).
enum TSplitterKind { skHorizontal, skVertical };
using TSplitterMovedEvent = std::function<void(::TObject* sender, int newPosition)>;

class TPanelFrameSplitter : public gui::TGraphicControl {
 public:
  // AutoSnap on, 3 wide, cursor crHSplit, minimum size 30, pattern line, old size -1.
  explicit TPanelFrameSplitter(gui::TComponent* owner);
  ~TPanelFrameSplitter() override;
  std::string ClassName() const override { return "TPanelFrameSplitter"; }

  TSplitterKind Kind() const { return FSplitterKind; }
  // crVSplit for skHorizontal, crHSplit for skVertical.
  void SetKind(TSplitterKind kind);
  gui::TControl* Panel() const { return FPanel1; }
  void SetPanel(gui::TControl* panel) { FPanel1 = panel; }
  bool Sizing() const { return FControl != nullptr; }
  int MinSize() const { return FMinSize; }
  TSplitterMovedEvent OnMoved;

 protected:
  void Paint() override {}
  void MouseDown(gui::TMouseButton button, gui::TShiftState shift, int x, int y) override;
  void MouseMove(gui::TShiftState shift, int x, int y) override;
  void MouseUp(gui::TMouseButton button, gui::TShiftState shift, int x, int y) override;
  void WndProc(gui::TMessage& msg) override;

 private:
  bool Vertical() const { return FSplitterKind == skVertical; }
  void CalcSplitSize(int x, int y, int& newSize, int& split);
  void UpdateSize(int x, int y);
  void DrawLine();
  void StopSizing();
  void FocusKeyDown(::TObject* sender, gui::WORD& key, gui::TShiftState shift);

  gui::TWinControl* FActiveControl = nullptr;
  bool FAutoSnap = true;
  gui::HBRUSH FBrush = nullptr;
  gui::TControl* FControl = nullptr;
  gui::TPoint FDownPos;
  gui::HDC FLineDC = nullptr;
  bool FLineVisible = false;
  int FMinSize = 30;
  int FMaxSize = 0;
  int FNewSize = 0;
  gui::TKeyEvent FOldKeyDown;
  int FOldSize = -1;
  gui::HBRUSH FPrevBrush = nullptr;
  int FSplit = 0;
  gui::TControl* FPanel1 = nullptr;
  TSplitterKind FSplitterKind = skVertical;
};
