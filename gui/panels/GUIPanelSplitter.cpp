// The splitter between the halves of a section split.
#include <algorithm>

#include "gui/panels/GUIPanelSplitter.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Winapi.h"

using namespace gui;

namespace {

// The standard 50 % black-and-white pattern.
HBRUSH CreateHalftoneBrush() {
  // CreateBitmap reads rows padded to 16 bits, so each WORD holds one row of the 8 pixel wide
  // bitmap.
  const WORD bits[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
  HBITMAP pattern = CreateBitmap(8, 8, 1, 1, bits);
  HBRUSH brush = CreatePatternBrush(pattern);
  // The brush keeps its own copy of the pattern, so the bitmap can go at once and only the brush
  // is left for the caller to delete.
  DeleteObject(pattern);
  return brush;
}

}  // namespace

TPanelFrameSplitter::TPanelFrameSplitter(TComponent* owner) : TGraphicControl(owner) {
  SetWidth(3);
  SetCursor(crHSplit);
}

TPanelFrameSplitter::~TPanelFrameSplitter() {
  if (Sizing()) StopSizing();
}

void TPanelFrameSplitter::SetKind(TSplitterKind kind) {
  FSplitterKind = kind;
  SetCursor(kind == skHorizontal ? crVSplit : crHSplit);
}

void TPanelFrameSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseDown(button, shift, x, y);
  // Without a first panel there is nothing to measure. FControl then stays null, so Sizing() is
  // false and the later move and release are ignored.
  if (button != TMouseButton::mbLeft || !FPanel1 || !Parent()) return;
  FControl = FPanel1;
  FDownPos = {x, y};
  // Leaves the minimum size for the other half: a parent 400 wide and a minimum of 30 give a
  // maximum of 370.
  FMaxSize = (Vertical() ? Parent()->ClientWidth() : Parent()->ClientHeight()) - FMinSize;
  // Both start equal, so a click without a move is not reported as a change in MouseUp.
  FNewSize = FOldSize = Vertical() ? FControl->Width() : FControl->Height();
  FSplit = 0;
  // The line is drawn on the screen over the parent's area.
  FLineDC = GetDC(nullptr);
  FBrush = CreateHalftoneBrush();
  FPrevBrush = static_cast<HBRUSH>(SelectObject(FLineDC, FBrush));
  // The key events of the form's active control are borrowed while sizing.
  if (TCustomForm* form = GetParentForm(this))
    if (TWinControl* active = form->ActiveControl) {
      FActiveControl = active;
      FOldKeyDown = std::move(active->OnKeyDown);
      active->OnKeyDown = [this](::TObject* sender, WORD& key, TShiftState s) { FocusKeyDown(sender, key, s); };
    }
  DrawLine();
}

void TPanelFrameSplitter::CalcSplitSize(int x, int y, int& newSize, int& split) {
  split = Vertical() ? x - FDownPos.X : y - FDownPos.Y;
  const int current = Vertical() ? FControl->Width() : FControl->Height();
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow. A parent 50 wide gives FMaxSize 20, and the range becomes 30 to 30.
  newSize = std::clamp(current + split, FMinSize, std::max(FMinSize, FMaxSize));
  // Tests the unclamped size. With a width of 200, a move of -180 gives 20, so newSize is 0 and
  // split becomes -200; a move of +250 with a maximum of 370 gives 370 and 170.
  if (current + split <= FMinSize && FAutoSnap) newSize = 0;
  split = newSize - current;
}

void TPanelFrameSplitter::UpdateSize(int x, int y) { CalcSplitSize(x, y, FNewSize, FSplit); }

void TPanelFrameSplitter::DrawLine() {
  if (!FLineDC || !Parent()) return;
  // PATINVERT is an exclusive-or, so a second call with the same FSplit erases the line. The flag
  // follows that toggling, and FSplit may change only while the line is erased.
  FLineVisible = !FLineVisible;
  const TPoint origin = Parent()->ClientToScreen({Left(), Top()});
  if (Vertical()) PatBlt(FLineDC, origin.X + FSplit, origin.Y, Width(), Height(), PATINVERT);
  else PatBlt(FLineDC, origin.X, origin.Y + FSplit, Width(), Height(), PATINVERT);
  GdiFlush();
}

void TPanelFrameSplitter::MouseMove(TShiftState shift, int x, int y) {
  TGraphicControl::MouseMove(shift, x, y);
  if (!Sizing() || !shift.Contains(ssLeft)) return;
  int newSize = 0, split = 0;
  CalcSplitSize(x, y, newSize, split);
  if (newSize == FNewSize) return;
  // Erases at the old offset before FSplit changes, then the second call draws at the new one.
  DrawLine();
  FNewSize = newSize;
  FSplit = split;
  DrawLine();
}

void TPanelFrameSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseUp(button, shift, x, y);
  if (!Sizing() || button != TMouseButton::mbLeft) return;
  if (FLineVisible) DrawLine();
  const int newSize = FNewSize;
  const bool changed = newSize != FOldSize;
  // Ends sizing first, so OnMoved runs with the screen DC released and the key handler given back.
  StopSizing();
  if (changed && OnMoved) OnMoved(this, newSize);
}

void TPanelFrameSplitter::StopSizing() {
  if (FLineVisible) DrawLine();
  FControl = nullptr;
  if (FLineDC) {
    // The brush has to be out of the DC before it is deleted below.
    SelectObject(FLineDC, FPrevBrush);
    ReleaseDC(nullptr, FLineDC);
    FLineDC = nullptr;
  }
  if (FBrush) {
    DeleteObject(FBrush);
    FBrush = nullptr;
  }
  if (FActiveControl) {
    FActiveControl->OnKeyDown = std::move(FOldKeyDown);
    FOldKeyDown = nullptr;
    FActiveControl = nullptr;
  }
}

void TPanelFrameSplitter::FocusKeyDown(::TObject* sender, WORD& key, TShiftState shift) {
  if (key == VK_ESCAPE) {
    StopSizing();
    key = 0;
  } else if (FOldKeyDown) {
    FOldKeyDown(sender, key, shift);
  }
}

void TPanelFrameSplitter::WndProc(TMessage& msg) {
  // Losing the capture ends sizing without applying it.
  if ((msg.Msg == WM_CANCELMODE || msg.Msg == WM_CAPTURECHANGED) && Sizing()) StopSizing();
  TGraphicControl::WndProc(msg);
}
