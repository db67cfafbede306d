// A popup button's caption, length and face, and its mouse: hovering marks, and the click that
// shows the popup at once and starts a panel drag from it.
#include <algorithm>

#include "base/RT_Text.h"
#include "common/Rt_Util.h"
#include "gui/panels/GUIPanelSection.h"
#include "gui/panels/GUIPopupClass.h"
#include "gui/panels/GUIPopupPanel.h"
#include "gui/panels/GUIViewComponent.h"
#include "platform/gui/Winapi.h"

using namespace gui;

namespace {
constexpr std::size_t kMaxCaptionLength = 32;
constexpr std::size_t kCutCaptionLength = 29;
constexpr int kCaptionMargin = 12;
}  // namespace

// ---- Caption -----------------------------------------------------------------------------------------

void TPopupPanelButton::UpdateCaption() {
  std::string text;
  if (FSingleViewMode) {
    if (FView) text = FView->Text();
  } else if (FSectionNode) {
    std::vector<TViewComponent*> views;
    TPanelFrameSection* first = FSectionNode->GetFirstSection();
    if (TPanelFrameSectionLayout* layout = FSectionNode->GetLayout())
      layout->GetAllVisibleViews(first ? first->CurrentDocument() : nullptr, PanelCurrentProject(), views);
    for (TViewComponent* view : views) {
      if (!text.empty()) text += " - ";
      text += view->Text();
    }
    if (Utf8Length(text) > kMaxCaptionLength) text = Utf8Substr(text, 0, kCutCaptionLength) + "...";
  }
  SetCaption(text);
  TBitmap measure(1, 1);
  measure.Canvas().Font().Assign(&Font());
  SetLength(measure.Canvas().TextWidth(text) + kCaptionMargin);
  Invalidate();
  if (FOnCaptionChanged) FOnCaptionChanged(this);
}

void TPopupPanelButton::SetLength(int length) {
  if (FIsVertical) SetHeight(length);
  else SetWidth(length);
}

// ---- Face -------------------------------------------------------------------------------------------

void TPopupPanelButton::PaintFace(TCanvas& canvas, int width, int height) {
  const bool active = FormIsActive();
  const bool hovered = MouseOverButton();
  const TColor face = static_cast<TColor>(ColorToRGBValue(clBtnFace));
  const TColor text = static_cast<TColor>(ColorToRGBValue(cl3DDkShadow));
  canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  canvas.Brush().SetColor(LightenColor(face, active && hovered ? 20 : 10));
  canvas.Pen().SetColor(DarkenColor(face, (active && hovered) || FPoppedUp ? 30 : 15));
  canvas.Rectangle(0, 0, width, height);
  canvas.Font().Assign(&Font());
  canvas.Font().SetColor(hovered || FPoppedUp ? DarkenColor(text, 10) : text);
  canvas.Brush().SetStyle(TBrushStyle::bsClear);
  const TRect r = Rect(4, 2, width - 4, height - 2);
  const TSize extent = canvas.TextExtent(Caption());
  canvas.TextRect(r, r.Left + (r.Width() - extent.cx) / 2, r.Top + (r.Height() - extent.cy) / 2, Caption());
}

void TPopupPanelButton::Paint() {
  TCanvas& canvas = Canvas();
  canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  canvas.Brush().SetColor(Parent() ? Parent()->Color() : clBtnFace);
  canvas.FillRect(Rect(0, 0, Width(), Height()));
  // The face is drawn lying along the strip, then stood up for a vertical strip.
  const int width = (FIsVertical ? Height() : Width()) - 2;
  const int height = (FIsVertical ? Width() : Height()) - 2;
  if (width <= 0 || height <= 0) return;
  TBitmap image(width, height);
  PaintFace(image.Canvas(), width, height);
  if (!FIsVertical) {
    canvas.Draw(1, 1, &image);
    return;
  }
  HBITMAP turned = CreateQuarterTurnBitmap(image.Handle(), true);
  if (!turned) return;
  HDC source = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(source, turned);
  BitBlt(canvas.Handle(), 1, 1, height, width, source, 0, 0, SRCCOPY);
  SelectObject(source, previous);
  DeleteDC(source);
  DeleteObject(turned);
}

// ---- Mouse ------------------------------------------------------------------------------------------

void TPopupPanelButton::MouseEnter(TMessage& msg) {
  TCustomControl::MouseEnter(msg);
  if (FormIsActive()) Invalidate();
}

void TPopupPanelButton::MouseLeave(TMessage& msg) {
  TCustomControl::MouseLeave(msg);
  FRollMouseFlip = false;
  Invalidate();
}

void TPopupPanelButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != TMouseButton::mbLeft || x < 0 || y < 0 || x >= Width() || y >= Height() || !FPopupPanel) return;
  FRollMouseFlip = true;
  if (FPoppedUp && FPopupPanel->HasFocus() && !AnimationRunning()) {
    HidePanel();
    return;
  }
  // A slide under way gives way to the popup at once.
  if (AnimationRunning()) {
    SetTimerEnabled(FShowTimerID, false);
    SetTimerEnabled(FHideTimerID, false);
    FPoppedUp = false;
  }
  ShowPanel();
  if (!FPopupPanel) return;
  FPopupPanel->FocusPopup();
  // A press and move re-docks the panel; a plain click only shows it. The drag starts once the
  // press has been handled: a drop may rebuild the strip, this button with it.
  if (FPopupPanel) FPopupPanel->DragLater();
}
