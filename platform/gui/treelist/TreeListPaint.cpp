// The tree list's painting: the header row, the rows with their tree indent, buttons, lines, images
// and cells (through the cell-draw hook and the installed cell painter), the border, and drawing
// chosen rows into another canvas.
#include <algorithm>
#include <string>

#include "platform/gui/treelist/TreeList.h"
#include "platform/gui/treelist/InplaceEdit.h"

namespace gui {

namespace {

// The height of a text line of the font, measured on a screen DC; the last answer is kept for the
// same face, height and style (rows ask for it often).
int LineHeightOf(TFont& font) {
  static std::string lastKey;
  static int lastHeight = 0;
  const std::string key = font.Name() + "|" + std::to_string(font.Height()) + "|" + std::to_string(static_cast<int>(font.Style()));
  if (key == lastKey && lastHeight > 0) return lastHeight;
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font.Handle());
  TTextMetric tm{};
  GetTextMetrics(dc, tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  lastKey = key;
  lastHeight = std::max(1, static_cast<int>(tm.tmHeight));
  return lastHeight;
}

// A text has one line more than it has breaks, and CR LF counts as a single break: "a\r\nb" gives
// 2, "a\n" gives 2 and an empty text gives 1.
int LineCountOf(const std::string& text) {
  int n = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      ++n;
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (text[i] == '\n') {
      ++n;
    }
  }
  return n;
}

// Leaves the canvas with a solid brush of this colour, so callers that draw text next set the
// style back to bsClear.
void FillWith(TCanvas& canvas, const TRect& r, TColor color) {
  canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  canvas.Brush().SetColor(color);
  canvas.FillRect(r);
}

void Line(TCanvas& canvas, int x1, int y1, int x2, int y2) {
  canvas.MoveTo(x1, y1);
  canvas.LineTo(x2, y2);
}

}  // namespace

int TdxTreeList::DefaultRowHeight() const {
  int h = LineHeightOf(const_cast<TdxTreeList*>(this)->Font()) + 4;
  if (Images) h = std::max(h, Images->Height() + 1);
  return h;
}

// The visible cell with the most line breaks decides, up to MaxRowLineCount; lines that come from
// word wrapping do not count. With a 13-pixel line, a base of 17 and a limit of 2, a three-line
// cell gives 17 + 13 = 30.
int TdxTreeList::RowHeight(const TdxTreeListNode* node) const {
  const int base = DefaultRowHeight();
  if (!node || !FOptionsEx.Contains(aoRowAutoHeight) || MaxRowLineCount <= 1) return base;
  int lines = 1;
  for (const auto& c : FColumns)
    if (c->Visible()) lines = std::max(lines, LineCountOf(node->Strings(c->Index())));
  lines = std::min(lines, MaxRowLineCount);
  return base + (lines - 1) * LineHeightOf(const_cast<TdxTreeList*>(this)->Font());
}

int TdxTreeList::HeaderHeight() const {
  if (!ShowHeader) return 0;
  // A row count below 1 is taken as 1. A 13-pixel line gives 19 for one header row and 38 for two.
  return (LineHeightOf(const_cast<TdxTreeList*>(this)->Font()) + 6) * std::max(1, HeaderPanelRowCount);
}

void TdxTreeList::DrawBorder(HDC dc) {
  TRect r;
  GetWindowRect(Handle(), r);
  r = Rect(0, 0, r.Width(), r.Height());
  switch (FLookAndFeel) {
    case TdxLookAndFeel::lfStandard: DrawEdge(dc, r, EDGE_SUNKEN, BF_RECT); break;
    case TdxLookAndFeel::lfFlat: FrameRect(dc, r, GetSysColorBrush(COLOR_BTNSHADOW)); break;
    case TdxLookAndFeel::lfUltraFlat: FrameRect(dc, r, GetSysColorBrush(COLOR_BTNSHADOW)); break;
  }
}

void TdxTreeList::PaintHeader(TCanvas& canvas, int leftCoord, int width) {
  const int h = HeaderHeight();
  if (h <= 0) return;
  // Scrolling shifts the start to the left: with leftCoord 30 and columns 100 wide, the first
  // covers -30 to 70 and the second starts at 70.
  int x = -leftCoord;
  canvas.Font().Assign(&Font());
  canvas.Brush().SetStyle(TBrushStyle::bsClear);
  for (int p = 0; p < GetHeaderColumnCount(); ++p) {
    TdxTreeListColumn* c = Columns(GetHeaderAbsoluteIndex(p));
    if (!c) continue;
    TRect r = Rect(x, 0, x + c->DisplayWidth(), h);
    // Advanced before the skip below, so columns outside the view still push the following ones to
    // their places. PaintRow does the same, which keeps the cells under their headers.
    x = r.Right;
    if (r.Right <= 0 || r.Left >= width) continue;
    FillWith(canvas, r, clBtnFace);
    if (FLookAndFeel == TdxLookAndFeel::lfStandard) {
      TRect e = r;
      DrawEdge(canvas.Handle(), e, EDGE_RAISED, BF_RECT);
    } else {
      canvas.Pen().SetColor(clBtnShadow);
      Line(canvas, r.Right - 1, r.Top, r.Right - 1, r.Bottom);
      Line(canvas, r.Left, r.Bottom - 1, r.Right, r.Bottom - 1);
    }
    TRect t = Rect(r.Left + 4, r.Top, r.Right - 4, r.Bottom);
    // The mark needs more than 12 pixels and then takes 12 from the caption. In a column from 0 to
    // 100, t runs from 4 to 96, the triangle from 87 to 95, and the caption ends at 84.
    if (c->SortOrder != TdxSortOrder::soNone && t.Width() > 12) {
      // A small triangle at the right: up for ascending, down for descending.
      const int cx = t.Right - 5, cy = (t.Top + t.Bottom) / 2;
      const bool up = c->SortOrder == TdxSortOrder::soAscending;
      canvas.Pen().SetColor(clBtnShadow);
      canvas.Brush().SetStyle(TBrushStyle::bsSolid);
      canvas.Brush().SetColor(clBtnShadow);
      canvas.Polygon(up ? std::vector<TPoint>{{cx - 4, cy + 2}, {cx + 4, cy + 2}, {cx, cy - 2}}
                        : std::vector<TPoint>{{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}});
      t.Right -= 12;
    }
    canvas.Brush().SetStyle(TBrushStyle::bsClear);
    canvas.Font().SetColor(clBtnText);
    const UINT align = c->Alignment == TdxAlignment::taRightJustify ? DT_RIGHT
                       : c->Alignment == TdxAlignment::taCenter     ? DT_CENTER
                                                                    : DT_LEFT;
    DrawText(canvas.Handle(), c->Caption, t, align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  }
  if (x < width) FillWith(canvas, Rect(std::max(0, x), 0, width, h), clBtnFace);
}

void TdxTreeList::PaintRow(TCanvas& canvas, TdxTreeListNode* node, int top, int height, int leftCoord,
                           int absoluteIndex, bool forOutput) {
  (void)absoluteIndex;
  // Output shows the selection whatever the focus. On screen it shows while the list or its editor
  // has the focus, or when HideSelection is off.
  const bool showSelection = forOutput || Focused() || (FEditor && FEditor->Focused()) || !HideSelection;
  const int count = GetHeaderColumnCount();
  const int clientWidth = forOutput ? 1 << 30 : ClientWidth();
  int x = -leftCoord;
  for (int p = 0; p < count; ++p) {
    TdxTreeListColumn* column = Columns(GetHeaderAbsoluteIndex(p));
    if (!column) continue;
    const TRect cell = Rect(x, top, x + column->DisplayWidth(), top + height);
    x = cell.Right;
    if (cell.Right <= 0 || cell.Left >= clientWidth) continue;
    TdxCellDrawInfo info;
    info.Canvas = &canvas;
    info.Rect = cell;
    info.Node = node;
    info.Column = column;
    info.VisiblePosition = p;
    info.Selected = node->Selected() && showSelection;
    info.Focused = !forOutput && node == FFocusedNode && (Options.Contains(aoRowSelect) || p == FFocusedColumn);
    info.Color = Color();
    info.TextColor = Font().Color();
    // A selection shown while the list lacks the focus is drawn in clBtnFace instead of
    // clHighlight. Hot tracking colours just rows that are not drawn as selected.
    if (info.Selected) {
      info.Color = Focused() || forOutput ? clHighlight : clBtnFace;
      info.TextColor = Focused() || forOutput ? clHighlightText : clBtnText;
    } else if (node == FHotNode && FOptionsEx.Contains(aoHotTrack)) {
      info.TextColor = clHotLight;
    }
    // The hook runs before the cell is drawn. Of its changes, the code below reads back Color,
    // TextColor, Focused and Done; a new Rect has no effect here. Done skips the rest of the cell:
    // background, indent, image, text, grid and focus rectangle.
    DoDrawCell(info);
    if (info.Done) continue;
    FillWith(canvas, cell, info.Color);
    TRect textRect = cell;
    if (p == 0) {
      // The tree indent: lines, the expand button and the image.
      const int level = node->Level();
      // The number of indent slots. With ShowRoot a level 1 node has 2, which at an IndentWidth of
      // 16 moves the text 32 pixels in; without it, top-level nodes have none and so get no
      // button.
      const int levels = level + (ShowRoot ? 1 : 0);
      const int cy = (cell.Top + cell.Bottom) / 2;
      canvas.Pen().SetColor(TreeLineColor);
      canvas.Pen().SetStyle(TPenStyle::psDot);
      if (ShowLines) {
        for (int l = 0; l < levels; ++l) {
          const int cx = cell.Left + l * IndentWidth + IndentWidth / 2;
          // The ancestor at this depth: its line goes on when it has a next sibling.
          const TdxTreeListNode* a = node;
          // Slot levels - 1 belongs to the node itself, and each slot to its left to one parent
          // further up. With 3 slots, slot 0 takes two steps up, to the grandparent.
          for (int up = levels - 1; up > l && a; --up) a = a->Parent();
          if (!a) continue;
          // In the node's own slot the vertical line stops at the middle when no sibling follows,
          // and a short branch leads to the right. Outer slots get a line only where that ancestor
          // has a later sibling.
          const bool last = l == levels - 1;
          if (last) {
            Line(canvas, cx, cell.Top, cx, a->GetNextSibling() ? cell.Bottom : cy);
            Line(canvas, cx, cy, cell.Left + (l + 1) * IndentWidth, cy);
          } else if (a->GetNextSibling()) {
            Line(canvas, cx, cell.Top, cx, cell.Bottom);
          }
        }
      }
      canvas.Pen().SetStyle(TPenStyle::psSolid);
      if (ShowButtons && node->HasChildren() && levels > 0) {
        // A 9 by 9 box centred in the node's own slot, drawn after the tree lines so that it
        // covers their crossing. The upright stroke turns the minus into a plus for a collapsed
        // node.
        const int cx = cell.Left + (levels - 1) * IndentWidth + IndentWidth / 2;
        const TRect b = Rect(cx - 4, cy - 4, cx + 5, cy + 5);
        FillWith(canvas, b, clWindow);
        canvas.Brush().SetColor(clGrayText);
        canvas.FrameRect(b);
        canvas.Pen().SetColor(clWindowText);
        Line(canvas, cx - 2, cy, cx + 3, cy);
        if (!node->Expanded()) Line(canvas, cx, cy - 2, cx, cy + 3);
      }
      textRect.Left += levels * IndentWidth;
      if (Images && node->ImageIndex >= 0) {
        // Goes by the node's own state and not by info.Selected, so SelectedIndex is used even
        // while the highlight is hidden.
        const int index = node->Selected() && node->SelectedIndex >= 0 ? node->SelectedIndex : node->ImageIndex;
        Images->Draw(canvas, textRect.Left + 1, cell.Top + (cell.Height() - Images->Height()) / 2, index);
        textRect.Left += Images->Width() + 2;
      }
    }
    TdxViewData data;
    data.Value = node->Values(column->Index());
    data.Font = &canvas.Font();
    canvas.Font().Assign(&Font());
    data.Color = info.Color;
    data.TextColor = info.TextColor;
    data.Alignment = column->Alignment;
    data.WordWrap = FOptionsEx.Contains(aoRowAutoHeight) && MaxRowLineCount > 1;
    data.VertAlignment = data.WordWrap ? 0 : 1;
    data.LeftIndent = 1;
    data.RightIndent = 1;
    data.Editing = FEditor && node == FFocusedNode && p == FFocusedColumn;
    bool drawn = false;
    // The installed painter has the first turn, with the cell's value; if there is none, or it
    // answers false, the DrawText below takes over with the cell's text.
    if (!data.Editing && TreeListEditorFactory().DrawClientArea)
      drawn = TreeListEditorFactory().DrawClientArea(canvas, textRect, data);
    if (!drawn && !data.Editing) {
      canvas.Brush().SetStyle(TBrushStyle::bsClear);
      canvas.Font().SetColor(info.TextColor);
      TRect t = Rect(textRect.Left + 2, textRect.Top + 1, textRect.Right - 2, textRect.Bottom - 1);
      const UINT align = column->Alignment == TdxAlignment::taRightJustify ? DT_RIGHT
                         : column->Alignment == TdxAlignment::taCenter     ? DT_CENTER
                                                                           : DT_LEFT;
      // DT_VCENTER works only together with DT_SINGLELINE, so wrapped text starts at the top.
      const UINT layout = data.WordWrap ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER);
      DrawText(canvas.Handle(), node->Strings(column->Index()), t, align | layout | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    if (ShowGrid) {
      canvas.Pen().SetColor(GridLineColor);
      Line(canvas, cell.Right - 1, cell.Top, cell.Right - 1, cell.Bottom);
      Line(canvas, cell.Left, cell.Bottom - 1, cell.Right, cell.Bottom - 1);
    }
    if (info.Focused && Focused() && !Options.Contains(aoHideFocusRect)) {
      canvas.Font().SetColor(clWindowText);
      canvas.Brush().SetColor(info.Color);
      // Starts at the text, leaving the indent and image outside, and keeps one pixel clear for
      // the grid lines. With aoRowSelect each cell of the focused row gets its own rectangle.
      canvas.DrawFocusRect(Rect(textRect.Left, cell.Top, cell.Right - (ShowGrid ? 1 : 0), cell.Bottom - (ShowGrid ? 1 : 0)));
    }
  }
  if (!forOutput && x < clientWidth) FillWith(canvas, Rect(std::max(0, x), top, clientWidth, top + height), Color());
}

// Rows are drawn from FTopIndex down until the data area is full, and the last one may be cut by
// the bottom edge. Each row paints its own strip to the right of the columns, so only the space
// below the rows is left to fill.
void TdxTreeList::Paint() {
  TCanvas& canvas = Canvas();
  const TRect client = ClientRect();
  PaintHeader(canvas, FLeftCoord, client.Width());
  const TRect area = DataArea();
  int top = area.Top;
  for (int i = FTopIndex; i < VisibleRowCount() && top < area.Bottom; ++i) {
    TdxTreeListNode* n = VisibleRow(i);
    const int h = RowHeight(n);
    PaintRow(canvas, n, top, h, FLeftCoord, n->FAbsoluteIndex, false);
    top += h;
  }
  if (top < area.Bottom) FillWith(canvas, Rect(area.Left, top, area.Right, area.Bottom), Color());
}

void TdxTreeList::DoDrawCell(TdxCellDrawInfo&) {}

TSize TdxTreeList::MeasureRows(const std::vector<TdxTreeListNode*>& rows) {
  int width = 0;
  for (int p = 0; p < GetHeaderColumnCount(); ++p)
    if (TdxTreeListColumn* c = Columns(GetHeaderAbsoluteIndex(p))) width += c->DisplayWidth();
  // A header of 19 and three rows of 17 give a height of 70; an empty list of rows leaves the
  // header alone.
  int height = HeaderHeight();
  for (TdxTreeListNode* n : rows) height += RowHeight(n);
  return {width, height};
}

TSize TdxTreeList::DrawRows(TCanvas& canvas, const std::vector<TdxTreeListNode*>& rows) {
  const TSize size = MeasureRows(rows);
  // The loop reads FAbsoluteIndex directly and not through AbsoluteIndex(), so the caches must be
  // current first. Entries of `rows` must not be nil, since each one is dereferenced.
  RebuildCaches();
  PaintHeader(canvas, 0, size.cx);
  int top = HeaderHeight();
  for (TdxTreeListNode* n : rows) {
    const int h = RowHeight(n);
    PaintRow(canvas, n, top, h, 0, n->FAbsoluteIndex, true);
    top += h;
  }
  return size;
}

}  // namespace gui
