// The system's predefined bitmaps, drawn in the classic look with the layer's own calls.
#include "platform/gui/Winapi.h"

namespace gui {

namespace {

constexpr int kCheckCell = 13;

// The check-box bitmap: columns unchecked, checked, pushed, disabled; rows check box, radio
// button, three-state check box.
HBITMAP DrawCheckBoxes() {
  HBITMAP bitmap = CreateBitmap(4 * kCheckCell, 3 * kCheckCell, 1, 32, nullptr);
  if (!bitmap) return nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  TRect all = Rect(0, 0, 4 * kCheckCell, 3 * kCheckCell);
  HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  FillRect(dc, all, face);
  DeleteObject(face);
  constexpr UINT kRows[] = {DFCS_BUTTONCHECK, DFCS_BUTTONRADIO, DFCS_BUTTON3STATE};
  constexpr UINT kColumns[] = {0, DFCS_CHECKED, DFCS_PUSHED, DFCS_CHECKED | DFCS_INACTIVE};
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 4; ++column) {
      TRect cell = Bounds(column * kCheckCell, row * kCheckCell, kCheckCell, kCheckCell);
      DrawFrameControl(dc, cell, DFC_BUTTON, kRows[row] | kColumns[column]);
    }
  SelectObject(dc, old);
  DeleteDC(dc);
  return bitmap;
}

}  // namespace

HBITMAP LoadBitmap(HINSTANCE instance, int id) {
  if (instance) return nullptr;
  switch (id) {
    case OBM_CHECKBOXES: return DrawCheckBoxes();
    default: return nullptr;
  }
}

}  // namespace gui
