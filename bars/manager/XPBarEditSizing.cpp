// Edit-width sizing while customising: near either end of the selected edit item the cursor
// becomes the edit-sizing cursor; a press there captures the mouse, the width follows the cursor
// (20 to 600 pixels, shown as an inverted frame on the screen) and the release makes it the
// link's own width.
#include <algorithm>

#include "bars/manager/XPBarControls.h"
#include "bars/manager/XPBarCursors.h"
#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarsModule.h"
#include "bars/manager/XPItemControls.h"

namespace xpbars {

namespace {
// The comparisons are strict, so an edge at x = 100 is caught from 94 to 106.
constexpr int kEdgeZone = 7;
constexpr int kFrameWidth = 2;
constexpr int kMinEditWidth = 20;
constexpr int kMaxEditWidth = 600;
}  // namespace

TdxBarEditControl* TdxBarControl::SizingEdit() const { return dynamic_cast<TdxBarEditControl*>(FSelectedItem); }

// Finds which end of the edit the point is near: -1 left, 1 right, 0 none. The left end is tested
// first, so it wins on an edit so narrow that both zones overlap. While any capture is held the
// answer is 0 and the stored edge is cleared; a call during a drag would therefore lose the side
// that EditSizingFrame and EditSizingMove depend on.
bool TdxBarControl::CheckEditSizingEdge(gui::TPoint p) {
  int edge = 0;
  if (TdxBarEditControl* edit = SizingEdit(); edit && !gui::GetCapture()) {
    const gui::TRect r = GetItemRect(edit);
    if (p.Y >= r.Top && p.Y < r.Bottom) {
      if (std::abs(p.X - r.Left) < kEdgeZone)
        edge = -1;
      else if (std::abs(p.X - r.Right) < kEdgeZone)
        edge = 1;
    }
  }
  FSizingEditEdge = edge;
  SetCursor(edge ? crDxBarEditSizing : gui::crDefault);
  return edge != 0;
}

void TdxBarControl::BeginEditSizing() {
  TdxBarEditControl* edit = SizingEdit();
  if (!edit || !edit->ItemLink()) return;
  gui::SetCapture(Handle());
  // The width must be stored before EditSizingFrame, which computes from it. Being non-zero, it
  // also marks the drag as running for EndEditSizing.
  FSizingEditWidth = edit->ItemLink()->GetWidth();
  FSizingEditFrame = EditSizingFrame();
  ToggleEditSizingFrame();
}

gui::TRect TdxBarControl::EditSizingFrame() {
  TdxBarEditControl* edit = SizingEdit();
  if (!edit) return {};
  const gui::TRect r = GetItemRect(edit);
  // The end opposite the dragged one stays put. With a caption part of 40 and a width of 100 the
  // length is 140: dragging the right end of an edit at 10 gives 10 to 150.
  const int length = edit->CaptionPartWidth() + FSizingEditWidth;
  const gui::TRect client = FSizingEditEdge > 0 ? ::Rect(r.Left, r.Top, r.Left + length, r.Bottom)
                                                : ::Rect(r.Right - length, r.Top, r.Right, r.Bottom);
  const gui::TPoint tl = ClientToScreen(client.TopLeft());
  return ::Bounds(tl.X, tl.Y, client.Width(), client.Height());
}

// Inverting the same pixels twice restores them, so one routine both draws and erases, provided
// FSizingEditFrame is unchanged in between. The side strips stop short of the top and bottom ones,
// as a corner inverted twice would vanish.
void TdxBarControl::ToggleEditSizingFrame() {
  const gui::TRect& f = FSizingEditFrame;
  if (f.IsEmpty()) return;
  const int t = kFrameWidth;
  gui::HDC dc = gui::GetDC(nullptr);
  for (const gui::TRect& e : {::Rect(f.Left, f.Top, f.Right, f.Top + t), ::Rect(f.Left, f.Bottom - t, f.Right, f.Bottom),
                              ::Rect(f.Left, f.Top + t, f.Left + t, f.Bottom - t),
                              ::Rect(f.Right - t, f.Top + t, f.Right, f.Bottom - t)})
    gui::InvertRect(dc, e);
  gui::ReleaseDC(nullptr, dc);
  FSizingEditFrameShown = !FSizingEditFrameShown;
}

void TdxBarControl::EditSizingMove(gui::TPoint p) {
  TdxBarEditControl* edit = SizingEdit();
  if (!edit) return;
  const gui::TRect r = GetItemRect(edit);
  const int reach = FSizingEditEdge > 0 ? p.X - r.Left : r.Right - p.X;
  // With the left end at 10, a caption part of 40 and the cursor at 200, the reach is 190 and the
  // width 150; a cursor at 30 gives -20, raised to 20.
  const int width = std::clamp(reach - edit->CaptionPartWidth(), kMinEditWidth, kMaxEditWidth);
  if (width == FSizingEditWidth) return;
  // The old frame is erased before its rectangle is replaced; afterwards its pixels could no
  // longer be found.
  if (FSizingEditFrameShown) ToggleEditSizingFrame();
  FSizingEditWidth = width;
  FSizingEditFrame = EditSizingFrame();
  ToggleEditSizingFrame();
}

void TdxBarControl::EndEditSizing(bool apply) {
  // Zero means no drag is running, so a second call does nothing. The state is cleared before the
  // capture is released because the release notifies the window, and a nested call from there must
  // end here.
  if (!FSizingEditWidth) return;
  if (FSizingEditFrameShown) ToggleEditSizingFrame();
  const int width = FSizingEditWidth;
  FSizingEditWidth = 0;
  FSizingEditEdge = 0;
  FSizingEditFrame = {};
  SetCursor(gui::crDefault);
  if (gui::GetCapture() == Handle()) gui::ReleaseCapture();
  TdxBarEditControl* edit = SizingEdit();
  if (!apply || !edit || !edit->ItemLink()) return;
  TdxBarItemLink* link = edit->ItemLink();
  // An unchanged width is not written to the link, so a link without a width of its own keeps
  // following its item.
  if (link->GetWidth() == width)
    Invalidate();
  else
    link->SetUserWidth(width);
}

}  // namespace xpbars
