// The hint window that reveals a label's caption.
#include "xp/XPLabelHint.h"

#include "platform/gui/Themes.h"
#include "xp/XPCaption.h"
#include "xp/XPLabels.h"

using namespace gui;

TLabelHintWindow::TLabelHintWindow(TComponent* owner, TXPCustomLabel* label) : THintWindow(owner), FLabel(label) {}

void TLabelHintWindow::CreateParams(TCreateParams& params) {
  // The inherited call fills in the parameters, so the extra style bits are added after it.
  THintWindow::CreateParams(params);
  params.ExStyle |= WS_EX_LAYERED | WS_EX_TRANSPARENT;
}

void TLabelHintWindow::Dispatch(TMessage& msg) {
  if (msg.Msg == WM_ERASEBKGND) {
    // A result of 1 tells Windows that the background is dealt with.
    msg.Result = 1;
    return;
  }
  THintWindow::Dispatch(msg);
}

void TLabelHintWindow::Paint() {
  TCanvas& canvas = Canvas();
  TRect r = ClientRect();
  // Growing the rectangle pushes the outer 4 pixels of the tooltip element past the client area,
  // where they are clipped.
  const TRect styled = Rect(r.Left - 4, r.Top - 4, r.Right + 4, r.Bottom + 4);
  // The plain fill also serves as fallback when a style is active but could not draw the element.
  if (!IsStyleActive() || !DrawStyleElement(canvas.Handle(), TStyleElement::seToolTip, styled)) {
    canvas.Brush().SetColor(FColor);
    canvas.Brush().SetStyle(TBrushStyle::bsSolid);
    canvas.FillRect(r);
  }
  // Without a label only the background is painted.
  if (!FLabel) return;
  r.Left += BorderWidth();
  r.Top += BorderWidth();
  TXPDrawCaptionFlags flags;
  if (FLabel->WordWrap()) flags.Include(dcfMultiline);
  DrawControlText(canvas, r, FLabel->Caption(), FLabel->Font(), FLabel->Font().Color(), FLabel->Alignment(),
                  FLabel->Layout(), flags, TEllipsisPosition::epNone, 100);
}
