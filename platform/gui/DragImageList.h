// The image dragged along with the mouse over the whole screen: a picture shown in a topmost,
// input-transparent window of its own above every window, with a hot spot (the picture's point that
// sits at the dragged position). Begin, move, show or hide, end. Main thread only.
#pragma once

#include <memory>

#include "platform/gui/Graphics.h"

namespace gui {

class TDragImageList {
 public:
  TDragImageList(int width, int height);
  ~TDragImageList();
  TDragImageList(const TDragImageList&) = delete;
  TDragImageList& operator=(const TDragImageList&) = delete;

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // Copies the bitmap (no transparent colour); the caller keeps the handle.
  void Add(HBITMAP bitmap);
  bool HasImage() const { return FImage != nullptr; }
  // The picture's point that follows the dragged position.
  void SetDragHotSpot(TPoint hotSpot) { FHotSpot = hotSpot; }
  TPoint DragHotSpot() const { return FHotSpot; }
  // Starts showing the picture at the point of the window's client area (the desktop window's:
  // the screen); false without a picture.
  bool BeginDrag(HWND window, TPoint point);
  // Moves the picture to the point of the window given at BeginDrag.
  bool DragMove(TPoint point);
  // Hides or shows the picture while dragging (for painting under it).
  void DragShow(bool show);
  void EndDrag();
  bool Dragging() const { return FDragging; }
  // The window that shows the picture; nil while not dragging.
  HWND ImageWindow() const { return FWindow; }

 private:
  void Place(TPoint screenPoint);
  LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  int FWidth;
  int FHeight;
  std::unique_ptr<TBitmap> FImage;
  TPoint FHotSpot{0, 0};
  HWND FWindow = nullptr;
  HWND FOrigin = nullptr;
  bool FDragging = false;
  bool FShown = false;
};

}  // namespace gui
