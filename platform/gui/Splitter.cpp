// The splitter: finding its neighbour, the size a drag proposes, and painting.
#include "platform/gui/Splitter.h"

#include <algorithm>

namespace gui {

namespace {

bool Horizontal(TAlign a) { return a == TAlign::alLeft || a == TAlign::alRight; }

}  // namespace

TSplitter::TSplitter(TComponent* owner) : TGraphicControl(owner) {
  FAlign = TAlign::alLeft;
  FWidth = 3;
  FHeight = 100;
  FColor = clBtnFace;
  FParentColor = true;
  FCursor = crSizeWE;
}

TSplitter::~TSplitter() {
  if (FNeighbour) FNeighbour->RemoveFreeNotification(this);
}

void TSplitter::SetBeveled(bool value) {
  if (value == FBeveled) return;
  FBeveled = value;
  Invalidate();
}

void TSplitter::SetMinSize(int value) { FMinSize = std::max(1, value); }

void TSplitter::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  if (operation == TOperation::opRemove && component == FNeighbour) {
    FNeighbour = nullptr;  // freed: nothing left to resize
    StopSizing();
  }
}

void TSplitter::Paint() {
  TCanvas& c = Canvas();
  const TRect r = ClientRect();
  c.Brush().SetStyle(TBrushStyle::bsSolid);
  c.Brush().SetColor(FColor);
  c.FillRect(r);
  if (FBeveled) {
    // One pixel in from both ends along the splitter.
    TRect b = Horizontal(FAlign) ? Rect(r.Left, r.Top + 1, r.Right, r.Bottom - 1) : Rect(r.Left + 1, r.Top, r.Right - 1, r.Bottom);
    c.Pen().SetStyle(TPenStyle::psSolid);
    c.Pen().SetWidth(1);
    c.Pen().SetColor(clBtnHighlight);
    c.MoveTo(b.Left, b.Bottom - 1);
    c.LineTo(b.Left, b.Top);
    c.LineTo(b.Right, b.Top);
    c.Pen().SetColor(clBtnShadow);
    c.MoveTo(b.Right - 1, b.Top + 1);
    c.LineTo(b.Right - 1, b.Bottom - 1);
    c.LineTo(b.Left, b.Bottom - 1);
  }
  if (OnPaint) OnPaint(this);
}

TControl* TSplitter::FindNeighbour() {
  if (!FParent) return nullptr;
  for (int i = 0; i < FParent->ControlCount(); ++i) {
    TControl* c = FParent->Controls(i);
    if (c == this || !c->Visible() || c->Align() != FAlign) continue;
    const bool acrossOverlap = Horizontal(FAlign) ? c->Top() < FTop + FHeight && FTop < c->Top() + c->Height()
                                                  : c->Left() < FLeft + FWidth && FLeft < c->Left() + c->Width();
    if (!acrossOverlap) continue;
    bool touches = false;
    switch (FAlign) {
      case TAlign::alLeft: touches = c->Left() + c->Width() == FLeft; break;
      case TAlign::alRight: touches = c->Left() == FLeft + FWidth; break;
      case TAlign::alTop: touches = c->Top() + c->Height() == FTop; break;
      case TAlign::alBottom: touches = c->Top() == FTop + FHeight; break;
      default: break;
    }
    if (touches) return c;
  }
  return nullptr;
}

int TSplitter::NeighbourSize() const {
  if (!FNeighbour) return 0;
  return Horizontal(FAlign) ? FNeighbour->Width() : FNeighbour->Height();
}

void TSplitter::SetNeighbourSize(int size) {
  TControl* n = FNeighbour;
  switch (FAlign) {
    case TAlign::alLeft: n->SetWidth(size); break;
    case TAlign::alRight: n->SetBounds(n->Left() + n->Width() - size, n->Top(), size, n->Height()); break;
    case TAlign::alTop: n->SetHeight(size); break;
    case TAlign::alBottom: n->SetBounds(n->Left(), n->Top() + n->Height() - size, n->Width(), size); break;
    default: break;
  }
}

void TSplitter::ApplySize(int size) {
  if (!FNeighbour || size == NeighbourSize()) return;
  SetNeighbourSize(size);
  if (OnMoved) OnMoved(this);
}

int TSplitter::ProposedSize(int x, int y) const {
  int moved = 0;
  switch (FAlign) {
    case TAlign::alLeft: moved = x - FDownPos.X; break;
    case TAlign::alRight: moved = FDownPos.X - x; break;
    case TAlign::alTop: moved = y - FDownPos.Y; break;
    case TAlign::alBottom: moved = FDownPos.Y - y; break;
    default: break;
  }
  // Without live resizing the splitter stays where the drag began, so the distance counts from the
  // size then; with it, the splitter moves with the neighbour and the distance from the current size.
  const int base = ResizeStyle == TResizeStyle::rsUpdate ? NeighbourSize() : FStartSize;
  return std::max(FMinSize, std::min(base + moved, std::max(FMinSize, FMaxSize)));
}

void TSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::mbLeft && !FSizing && (FNeighbour = FindNeighbour())) {
    FNeighbour->FreeNotification(this);
    FSizing = true;
    FDownPos = {x, y};
    FNewSize = FStartSize = NeighbourSize();
    // The neighbour may grow into the space of the parent's client area that the controls aligned
    // on the same axis (this splitter among them) leave, less MinSize.
    const bool horizontal = Horizontal(FAlign);
    int space = (horizontal ? FParent->ClientWidth() : FParent->ClientHeight()) - 2 * FParent->BorderWidth() - FMinSize;
    for (int i = 0; i < FParent->ControlCount(); ++i) {
      TControl* c = FParent->Controls(i);
      if (c == FNeighbour || !c->Visible()) continue;
      if (horizontal && Horizontal(c->Align())) space -= c->Width();
      if (!horizontal && (c->Align() == TAlign::alTop || c->Align() == TAlign::alBottom)) space -= c->Height();
    }
    FMaxSize = space;
  }
  TGraphicControl::MouseDown(button, shift, x, y);
}

void TSplitter::MouseMove(TShiftState shift, int x, int y) {
  // The sizing cursor follows the axis (a cursor of the program's own choice stays).
  if (FCursor == crSizeWE || FCursor == crSizeNS) SetCursor(Horizontal(FAlign) ? crSizeWE : crSizeNS);
  if (FSizing) {
    if (!shift.Contains(ssLeft)) {
      // The release went elsewhere (the mouse was taken away): the drag ends where it stands.
      StopSizing();
    } else if (int size = ProposedSize(x, y); size != FNewSize) {
      if (DoCanResize(size)) {
        FNewSize = std::max(0, size);
        if (ResizeStyle == TResizeStyle::rsUpdate) ApplySize(FNewSize);
      }
    }
  }
  TGraphicControl::MouseMove(shift, x, y);
}

void TSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::mbLeft && FSizing) {
    ApplySize(FNewSize);
    StopSizing();
  }
  TGraphicControl::MouseUp(button, shift, x, y);
}

bool TSplitter::DoCanResize(int& newSize) {
  bool accept = true;
  if (OnCanResize) OnCanResize(this, newSize, accept);
  return accept;
}

void TSplitter::StopSizing() {
  if (FNeighbour) FNeighbour->RemoveFreeNotification(this);
  FNeighbour = nullptr;
  FSizing = false;
}

}  // namespace gui
