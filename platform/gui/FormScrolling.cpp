// Forms that scroll their controls under a vertical scroll bar, and the size limits of forms.
#include <algorithm>
#include <vector>

#include "platform/gui/Forms.h"
#include "platform/gui/OwnFrame.h"

namespace gui {

// ---- Size limits ----

void TCustomForm::SetConstraints(const TSizeConstraints& c) {
  FConstraints = c;
  SetBounds(FLeft, FTop, FWidth, FHeight);
}

// The minimum is applied after the maximum and so wins a conflict: MaxWidth 200 with MinWidth 300
// gives 300. A maximum of 0 means no limit.
void TCustomForm::SetBounds(int left, int top, int width, int height) {
  const TSizeConstraints& c = FConstraints;
  if (c.MaxWidth > 0) width = std::min(width, c.MaxWidth);
  if (c.MaxHeight > 0) height = std::min(height, c.MaxHeight);
  width = std::max(width, c.MinWidth);
  height = std::max(height, c.MinHeight);
  TWinControl::SetBounds(left, top, width, height);
}

// Only narrows the limits already in the record; a maximum track size of 0 there counts as unset
// and is replaced.
void TCustomForm::ApplyConstraints(TMinMaxInfo& info) const {
  const TSizeConstraints& c = FConstraints;
  info.ptMinTrackSize.X = std::max(info.ptMinTrackSize.X, c.MinWidth);
  info.ptMinTrackSize.Y = std::max(info.ptMinTrackSize.Y, c.MinHeight);
  if (c.MaxWidth > 0) info.ptMaxTrackSize.X = info.ptMaxTrackSize.X > 0 ? std::min(info.ptMaxTrackSize.X, c.MaxWidth) : c.MaxWidth;
  if (c.MaxHeight > 0)
    info.ptMaxTrackSize.Y = info.ptMaxTrackSize.Y > 0 ? std::min(info.ptMaxTrackSize.Y, c.MaxHeight) : c.MaxHeight;
}

// ---- Scrolling ----

void TCustomForm::SetAutoScroll(bool value) {
  if (value == FAutoScroll) return;
  FAutoScroll = value;
  UpdateScrollRange();
}

void TCustomForm::AlignControls(TControl* control, TRect& rect) {
  TWinControl::AlignControls(control, rect);
  UpdateScrollRange();
}

void TCustomForm::UpdateScrollRange() {
  // A form that never scrolled leaves its scroll bars alone.
  if (FUpdatingScrollRange || (!FAutoScroll && !FScrollBarSet)) return;
  // Setting the scroll bar can resize the client area, and the WM_SIZE that follows calls this
  // method again; the flag stops that recursion.
  FUpdatingScrollRange = true;
  // Tops are stored as scrolled, so the position is added back: Top 150, height 25 at position 100
  // reaches down to 275.
  int range = 0;
  if (FAutoScroll)
    for (TControl* c : FControls)
      if (c->Visible()) range = std::max(range, c->Top() + c->Height() + FVertScrollPos);
  FVertScrollRange = range;
  if (HandleAllocated()) {
    // A range the page covers hides the bar; the client area changes with it.
    TScrollInfo si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // nMax is the last position, not a count: a range of 275 gives 274.
    si.nMax = std::max(range - 1, 0);
    si.nPage = static_cast<UINT>(std::max(ClientHeight(), 0));
    si.nPos = FVertScrollPos;
    SetScrollInfo(Handle(), SB_VERT, si, 1);
    // Turning AutoScroll off makes one last pass with range 0, which clears this flag; later calls
    // then return at once.
    FScrollBarSet = FAutoScroll;
  }
  FUpdatingScrollRange = false;
  // Within the new range (all the way back when nothing reaches below the client area).
  SetVertScrollPosition(FVertScrollPos);
}

void TCustomForm::SetVertScrollPosition(int pos) {
  // The last position shows the final page: range 500 in a client height of 200 stops at 300.
  pos = std::clamp(pos, 0, std::max(0, FVertScrollRange - ClientHeight()));
  if (pos == FVertScrollPos) return;
  const int delta = FVertScrollPos - pos;
  FVertScrollPos = pos;
  // Alignment waits until the whole set has moved, so controls are not realigned against
  // half-scrolled neighbours.
  DisableAlign();
  for (TControl* c : std::vector<TControl*>(FControls)) c->SetBounds(c->Left(), c->Top() + delta, c->Width(), c->Height());
  EnableAlign();
  if (HandleAllocated()) SetScrollPos(Handle(), SB_VERT, pos, 1);
  Invalidate();
}

void TCustomForm::VertScroll(int code, int thumb) {
  int pos = FVertScrollPos;
  switch (code) {
    case SB_LINEUP: pos -= VertScrollBar.Increment; break;
    case SB_LINEDOWN: pos += VertScrollBar.Increment; break;
    case SB_PAGEUP: pos -= ClientHeight(); break;
    case SB_PAGEDOWN: pos += ClientHeight(); break;
    case SB_THUMBTRACK:
      if (!VertScrollBar.Tracking) return;
      pos = thumb;
      break;
    case SB_THUMBPOSITION: pos = thumb; break;
    case SB_TOP: pos = 0; break;
    // Past the last page on purpose; SetVertScrollPosition clamps it.
    case SB_BOTTOM: pos = FVertScrollRange; break;
    default: return;
  }
  SetVertScrollPosition(pos);
}

}  // namespace gui
