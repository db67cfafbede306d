// Labels: the caption drawing step, its measuring and the automatic sizing rule.
#include "platform/gui/StdCtrls.h"

namespace gui {

namespace {

// Maps to one DrawText flag. DoDrawText tests for epNone itself, so the 0 for it only closes the
// switch.
UINT EllipsisFlag(TEllipsisPosition e) {
  switch (e) {
    case TEllipsisPosition::epPathEllipsis: return DT_PATH_ELLIPSIS;
    case TEllipsisPosition::epEndEllipsis: return DT_END_ELLIPSIS;
    case TEllipsisPosition::epWordEllipsis: return DT_WORD_ELLIPSIS;
    case TEllipsisPosition::epNone: break;
  }
  return 0;
}

}  // namespace

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
  ControlStyle |= csOpaque | csReplicatable;
  FWidth = 65;
  FHeight = 17;
  FColor = clBtnFace;
  FParentColor = true;
}

void TCustomLabel::SetAlignment(TAlignment a) {
  if (a == FAlignment) return;
  FAlignment = a;
  Invalidate();
}
void TCustomLabel::SetLayout(TTextLayout l) {
  if (l == FLayout) return;
  FLayout = l;
  Invalidate();
}
void TCustomLabel::SetWordWrap(bool w) {
  if (w == FWordWrap) return;
  FWordWrap = w;
  // Wrapping changes the height the text needs, so an automatic size is worked out again before
  // the repaint.
  AdjustBounds();
  Invalidate();
}
void TCustomLabel::SetAutoSize(bool a) {
  if (a == FAutoSize) return;
  FAutoSize = a;
  AdjustBounds();
}
void TCustomLabel::SetTransparent(bool t) {
  if (t == FTransparent) return;
  FTransparent = t;
  // csOpaque has to follow FTransparent: Paint fills the background only when the label is not
  // transparent, so a see-through label must not claim to cover what lies behind it.
  if (t) ControlStyle &= ~csOpaque;
  else ControlStyle |= csOpaque;
  Invalidate();
}
void TCustomLabel::SetEllipsisPosition(TEllipsisPosition e) {
  if (e == FEllipsisPosition) return;
  FEllipsisPosition = e;
  Invalidate();
}
void TCustomLabel::SetText(std::string_view text) {
  if (text == FText) return;
  TGraphicControl::SetText(text);
  AdjustBounds();
}
void TCustomLabel::Loaded() {
  TGraphicControl::Loaded();
  AdjustBounds();
}

UINT TCustomLabel::DrawTextFlags() const {
  UINT f = DT_EXPANDTABS;
  if (FWordWrap) f |= DT_WORDBREAK;
  if (!ShowAccelChar) f |= DT_NOPREFIX;
  if (FAlignment == TAlignment::taCenter) f |= DT_CENTER;
  else if (FAlignment == TAlignment::taRightJustify) f |= DT_RIGHT;
  return f;
}

// Serves both Paint and AdjustBounds. With DT_CALCRECT in the flags it only measures, leaving the
// result in rect; otherwise it draws, and rect.Top may move for the layout.
void TCustomLabel::DoDrawText(TRect& rect, UINT flags) {
  std::string text = FText;
  const bool measure = (flags & DT_CALCRECT) != 0;
  // An empty caption (or a lone access-key mark) still measures one line high.
  if (measure && (text.empty() || (ShowAccelChar && text == "&"))) text += ' ';
  if (!ShowAccelChar) flags |= DT_NOPREFIX;
  // An automatically sized label takes its size from the full text, so shortening applies only to
  // a fixed size. Tab expansion is dropped whenever an ellipsis flag is set.
  if (FEllipsisPosition != TEllipsisPosition::epNone && !FAutoSize)
    flags = (flags & ~DT_EXPANDTABS) | EllipsisFlag(FEllipsisPosition);
  TCanvas& c = Canvas();
  c.SetFont(FFont);
  if (measure) {
    DrawText(c.Handle(), text, rect, flags);
    return;
  }
  if (FLayout != TTextLayout::tlTop) {
    // Measured on a copy, because DT_CALCRECT overwrites the rectangle. In a label 40 high with
    // text 16 high, spare is 24: the top moves down 24 for tlBottom and 12 for the centred layout.
    TRect calc = rect;
    DrawText(c.Handle(), text, calc, flags | DT_CALCRECT);
    const int spare = rect.Height() - calc.Height();
    rect.Top += FLayout == TTextLayout::tlBottom ? spare : spare / 2;
  }
  if (!FEnabled) {
    TRect shifted = rect;
    // The highlight goes one pixel down and right and is drawn first, so that the shadow-coloured
    // text lies over it and looks engraved.
    shifted.Offset(1, 1);
    c.Font().SetColor(clBtnHighlight);
    DrawText(c.Handle(), text, shifted, flags);
    c.Font().SetColor(clBtnShadow);
    DrawText(c.Handle(), text, rect, flags);
  } else {
    DrawText(c.Handle(), text, rect, flags);
  }
}

void TCustomLabel::Paint() {
  TCanvas& c = Canvas();
  const TRect client = ClientRect();
  if (!FTransparent) {
    c.Brush().SetColor(FColor);
    c.Brush().SetStyle(TBrushStyle::bsSolid);
    c.FillRect(client);
  }
  c.Brush().SetStyle(TBrushStyle::bsClear);
  TRect r = client;
  DoDrawText(r, DrawTextFlags());
}

void TCustomLabel::AdjustBounds() {
  // While the form is being read, the properties are still incomplete; Loaded measures once at the
  // end instead.
  if (!FAutoSize || (FComponentState & (csLoading | csReading))) return;
  TRect r = ClientRect();
  // The screen's DC; a memory DC of the screen's kind where there is no screen.
  HDC screen = GetDC(nullptr);
  HDC dc = screen ? screen : CreateCompatibleDC(nullptr);
  auto release = [&] {
    if (screen) ReleaseDC(nullptr, screen);
    else DeleteDC(dc);
  };
  try {
    static_cast<TControlCanvas&>(Canvas()).UseDC(dc, [&] {
      DoDrawText(r, DT_EXPANDTABS | DT_CALCRECT | (FWordWrap ? DT_WORDBREAK : 0));
    });
  } catch (...) {
    // The DC is given back on the error path too, by the call that matches how it was obtained.
    release();
    throw;
  }
  release();
  const int width = r.Width(), height = r.Height();
  // Right-justified text keeps its right edge: at left 10 and width 65, a new width of 40 gives
  // left 35, and the edge stays at 75.
  const int left = FAlignment == TAlignment::taRightJustify ? FLeft + FWidth - width : FLeft;
  switch (FAlign) {
    case TAlign::alTop:
    // An aligned label changes only the side its alignment leaves free: the height at top or
    // bottom, the width at left or right, and nothing when it fills the client area.
    case TAlign::alBottom: SetBounds(FLeft, FTop, FWidth, height); break;
    case TAlign::alLeft:
    case TAlign::alRight: SetBounds(left, FTop, width, FHeight); break;
    case TAlign::alClient: break;
    default: SetBounds(left, FTop, width, height); break;
  }
}

void TCustomLabel::Dispatch(TMessage& m) {
  if (m.Msg == CM_FONTCHANGED) {
    AdjustBounds();
    Invalidate();
    return;
  }
  // The access key moves the focus to FocusControl, and Result 1 reports the character as used.
  // When a condition fails, the message goes on to the base class.
  if (m.Msg == CM_DIALOGCHAR && FocusControl && FEnabled && ShowAccelChar && IsAccel(static_cast<WORD>(m.WParam), FText) &&
      FocusControl->CanFocus()) {
    FocusControl->SetFocus();
    m.Result = 1;
    return;
  }
  TGraphicControl::Dispatch(m);
}

}  // namespace gui
