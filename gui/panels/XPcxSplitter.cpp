// The document window's splitter.
#include "gui/panels/XPcxSplitter.h"

#include <algorithm>

TXPcxSplitter::TXPcxSplitter(gui::TComponent* owner) : gui::TSplitter(owner) {
  // The owner places it: no alignment.
  SetAlign(gui::TAlign::alNone);
  SetMinSize(1);
  SetWidth(3);
  SetCursor(gui::crHSplit);
}

// Going through SetControl withdraws the free notification, so the bound control keeps no
// registration for a splitter that is gone.
TXPcxSplitter::~TXPcxSplitter() { SetControl(nullptr); }

void TXPcxSplitter::SetAlignSplitter(TcxSplitterAlign value) {
  FAlignSplitter = value;
  SetCursor(Vertical() ? gui::crHSplit : gui::crVSplit);
}

void TXPcxSplitter::SetControl(gui::TControl* control) {
  if (control == FControl) return;
  if (FControl) FControl->RemoveFreeNotification(this);
  FControl = control;
  if (FControl) FControl->FreeNotification(this);
}

void TXPcxSplitter::Notification(gui::TComponent* component, gui::TOperation operation) {
  // The control is being freed elsewhere, so only the pointer is dropped, and a drag under way
  // ends with it.
  if (operation == gui::TOperation::opRemove && component == FControl) {
    FControl = nullptr;
    FDragging = false;
  }
  gui::TSplitter::Notification(component, operation);
}

// The mouse coordinates are relative to the splitter, which may itself move during a drag. Adding
// its own position gives a measure that such moves do not shift.
int TXPcxSplitter::AxisPosition(int x, int y) const { return Vertical() ? Left() + x : Top() + y; }

void TXPcxSplitter::MouseDown(gui::TMouseButton button, gui::TShiftState shift, int x, int y) {
  if (button != gui::TMouseButton::mbLeft || !FControl || !Enabled()) {
    gui::TControl::MouseDown(button, shift, x, y);
    return;
  }
  FDragging = true;
  FDownPos = AxisPosition(x, y);
  // Each move is worked out from this size and FDownPos, not from the last step, so clamping at
  // MinSize builds up no error.
  FStartSize = Vertical() ? FControl->Width() : FControl->Height();
  gui::TControl::MouseDown(button, shift, x, y);
}

void TXPcxSplitter::MouseMove(gui::TShiftState shift, int x, int y) {
  gui::TControl::MouseMove(shift, x, y);
  if (!FDragging || !FControl) return;
  const int moved = AxisPosition(x, y) - FDownPos;
  const bool growsWithPointer = FAlignSplitter == salLeft || FAlignSplitter == salTop;
  // A right splitter with start size 200, dragged from 500 to 470, has moved -30 and gives 230; a
  // left one would give 170.
  const int size = std::max(MinSize(), FStartSize + (growsWithPointer ? moved : -moved));
  if (size == (Vertical() ? FControl->Width() : FControl->Height())) return;
  if (Vertical()) {
    // A right-hand control keeps its right edge.
    const int right = FControl->Left() + FControl->Width();
    // With Left 600 and Width 200 the right edge is 800, so size 230 puts Left at 570.
    FControl->SetBounds(FAlignSplitter == salRight ? right - size : FControl->Left(), FControl->Top(), size,
                        FControl->Height());
  } else {
    const int bottom = FControl->Top() + FControl->Height();
    FControl->SetBounds(FControl->Left(), FAlignSplitter == salBottom ? bottom - size : FControl->Top(),
                        FControl->Width(), size);
  }
  // Fires after SetBounds, so a handler reads the new size; moves that leave the size unchanged
  // return earlier.
  if (OnMoved) OnMoved(this);
}

void TXPcxSplitter::MouseUp(gui::TMouseButton button, gui::TShiftState shift, int x, int y) {
  if (button == gui::TMouseButton::mbLeft) FDragging = false;
  gui::TControl::MouseUp(button, shift, x, y);
}
