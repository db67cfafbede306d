/*
 * Lays out and paints a drop-down menu in columns, with large image buttons and caption-only
 * buttons as its items. LayoutColumns is the centre: it asks each item control for its width and
 * height, writes the resulting rectangles into the links and controls, and records where the
 * second column starts. Paint runs it again, fills the two sections, draws the separators and then
 * lets each control draw itself in its rectangle. The controls in turn read the second column's
 * position from their parent to pick a matching background, so layout has to come before drawing.
 */
#include "bars/search/ZebMenu.h"

#include <algorithm>
#include <vector>

#include "bars/manager/XPBarDrawing.h"
#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarRoutines.h"
#include "bars/manager/XPBarsModule.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"

namespace xpbars {

const gui::TComponentClassInfo TxpZebMenu::Class = gui::ComponentClassOf<TxpZebMenu>("TxpZebMenu");
const gui::TComponentClassInfo TxpBarLargeButton::Class =
    gui::ComponentClassOf<TxpBarLargeButton>("TxpBarLargeButton");
const gui::TComponentClassInfo TxpMenuRightButton::Class =
    gui::ComponentClassOf<TxpMenuRightButton>("TxpMenuRightButton");

namespace {

constexpr int kSeparatorHeight = 5;
constexpr int kDefaultLargeImageSize = 32;

const TdxBarItemControlClassInfo LargeButtonControlClass{
    "TxpBarLargeButtonControl",
    [](TdxBarItemLink* link) -> TdxBarItemControl* { return new TxpBarLargeButtonControl(link); }};
const TdxBarItemControlClassInfo RightButtonControlClass{
    "TxpMenuRightButtonControl",
    [](TdxBarItemLink* link) -> TdxBarItemControl* { return new TxpMenuRightButtonControl(link); }};

// Runs during static initialisation. The class records and control records it registers are
// defined earlier in this file, so they are initialised by then; keep this below them.
const bool gRegistered = [] {
  RegisterZebMenuItems();
  return true;
}();

gui::TCustomImageList* LargeImagesOf(const TdxBarItemControl* control) {
  TxpBarManager* manager = control->GetBarManager();
  return manager ? manager->LargeImages() : nullptr;
}

// Without an image list the size falls back to 32 x 32, so a button's width, height and caption
// indent stay the same as with images of that size.
gui::TSize LargeImageSize(const TdxBarItemControl* control) {
  if (gui::TCustomImageList* images = LargeImagesOf(control)) return {images->Width(), images->Height()};
  return {kDefaultLargeImageSize, kDefaultLargeImageSize};
}

gui::COLORREF CaptionColor(bool enabled) { return gui::GetSysColor(enabled ? ::COLOR_MENUTEXT : ::COLOR_GRAYTEXT); }

// The item's background: the selection frame while selected, else its section's colour.
void DrawButtonFace(TdxBarItemControl& control, gui::HDC dc, const gui::TRect& r, TColor section) {
  TCustomdxBarControl* parent = control.Parent();
  if (control.DrawSelected() && parent) {
    DrawFramedRect(dc, r, gui::GetSysColorBrush(::COLOR_HIGHLIGHT), parent->GetSelBrush());
    return;
  }
  gui::HBRUSH brush = gui::CreateSolidBrush(section);
  gui::FillRect(dc, r, brush);
  gui::DeleteObject(brush);
}

// The item's left edge decides: with the second column at 126, an item at 126 or beyond gets the
// right colour and one at 1 the left. A menu with one column, or a parent of another class, gives
// the left colour.
TColor SectionColorAt(const TdxBarItemControl& control, const gui::TRect& r) {
  const auto* menu = dynamic_cast<const TZebMenuControl*>(control.Parent());
  const bool right = menu && menu->SecondColumnX() > 0 && r.Left >= menu->SecondColumnX();
  return right ? TZebMenuControl::kRightSectionColor : TZebMenuControl::kLeftSectionColor;
}

}  // namespace

void RegisterZebMenuItems() {
  // The three classes are registered together, so finding the first one registered is enough to
  // make a repeated call do nothing.
  if (BarItemControlClassOf(&TxpZebMenu::Class)) return;
  RegisterBarItemClass(&TxpZebMenu::Class, &SubItemControlClass);
  RegisterBarItemClass(&TxpBarLargeButton::Class, &LargeButtonControlClass);
  RegisterBarItemClass(&TxpMenuRightButton::Class, &RightButtonControlClass);
}

// ---- The application menu ----

TdxBarSubMenuControl* TxpZebMenu::CreateSubMenuControl(TxpBarManager* manager, TdxBarItemLinks* links) {
  return new TZebMenuControl(manager, links);
}

// Works in two passes, because an item's rectangle needs the width of its whole column: the first
// pass assigns links to columns and finds each column's widest item, the second places them from
// top to bottom.
gui::TSize TZebMenuControl::LayoutColumns() {
  struct TColumn {
    std::vector<TdxBarItemLink*> Links;
    int Width = 0;
  };
  std::vector<TColumn> columns;
  TdxBarItemLinks* links = ItemLinks();
  for (int i = 0; links && i < links->VisibleItemCount(); ++i) {
    TdxBarItemLink* link = links->GetVisibleItem(i);
    if (!link->Control()) continue;
    // A first link whose Tag is above 0 simply opens the first column, so no empty column appears
    // before it.
    if (columns.empty() || (link->Tag > 0 && !columns.back().Links.empty())) columns.emplace_back();
    columns.back().Links.push_back(link);
    columns.back().Width = std::max(columns.back().Width, link->Control()->GetWidth());
  }
  FSecondColumnX = 0;
  FFirstColumnWidth = columns.empty() ? 0 : columns.front().Width;
  // An empty menu still gets a size, so that its window does not collapse to nothing.
  if (columns.empty()) return {100, 1 + TextSize() + 3};
  int x = 1;
  int lowest = 0;
  for (size_t c = 0; c < columns.size(); ++c) {
    const bool first = c == 0;
    // With a first column 120 wide, x has gone from 1 to 1 + 120 + 5 = 126 here.
    if (c == 1) FSecondColumnX = x;
    int y = first ? 1 : kLaterColumnTop;
    for (size_t i = 0; i < columns[c].Links.size(); ++i) {
      TdxBarItemLink* link = columns[c].Links[i];
      TdxBarItemControl* control = link->Control();
      // A column's first item gets no separator even if it begins a group, as there is nothing
      // above it to separate.
      const int separator = i > 0 && link->GetBeginGroup() ? kSeparatorHeight : 0;
      control->BeginGroupRect = separator ? ::Rect(x, y, x + columns[c].Width, y + separator) : gui::TRect{};
      y += separator;
      const int h = control->GetHeight();
      link->ItemRect = ::Rect(x, y, x + columns[c].Width, y + h);
      link->RowHeight = h;
      y += h;
      // Taken before the item gap is added, so the gap after a later column's last item does not
      // make the menu taller.
      lowest = std::max(lowest, y);
      if (!first) y += kLaterColumnItemGap;
    }
    x += columns[c].Width + (c + 1 < columns.size() ? kColumnGap : 0);
  }
  int width = 0;
  for (const TColumn& column : columns) width += column.Width;
  // Columns of 120 and 90 give 210 + 5 + 7 = 222.
  width += kColumnGap * static_cast<int>(columns.size() - 1) + kExtraWidth;
  return {width, lowest + 1};
}

gui::TSize TZebMenuControl::CalcSize() { return LayoutColumns(); }

void TZebMenuControl::LayoutItems() {
  if (HandleAllocated()) LayoutColumns();
}

void TZebMenuControl::Paint() {
  gui::HDC dc = Canvas().Handle();
  const gui::TRect c = ClientRect();
  // Refreshes the item rectangles and the column position that the split, the separators and the
  // items' backgrounds below depend on.
  LayoutColumns();
  gui::HBRUSH left = gui::CreateSolidBrush(kLeftSectionColor);
  gui::HBRUSH right = gui::CreateSolidBrush(kRightSectionColor);
  // With the second column at 126 the split is 121, so the gap takes the right colour. With a
  // single column of 120 the menu is 127 wide and the split is 127 - 6 = 121, just past the items.
  const int split = FSecondColumnX > 0 ? FSecondColumnX - kColumnGap : c.Right - (kExtraWidth - 1);
  gui::FillRect(dc, ::Rect(c.Left, c.Top, split, c.Bottom), left);
  gui::FillRect(dc, ::Rect(split, c.Top, c.Right, c.Bottom), right);
  TdxBarItemLinks* links = ItemLinks();
  for (int i = 0; links && i < links->VisibleItemCount(); ++i) {
    TdxBarItemLink* link = links->GetVisibleItem(i);
    TdxBarItemControl* control = link->Control();
    if (!control || link->ItemRect.IsEmpty()) continue;
    if (!control->BeginGroupRect.IsEmpty()) {
      // The separator line at half height with its light twin one pixel below; inset and raised in
      // the right-hand section.
      const bool inRight = FSecondColumnX > 0 && control->BeginGroupRect.Left >= FSecondColumnX;
      gui::TRect r = control->BeginGroupRect;
      // Moving up by 10 puts the line into the gap left after the previous item: if that item ends
      // at 40, the separator spans 50 to 55, becomes 40 to 45, and the line is drawn at 42.
      if (inRight) r = ::Rect(r.Left + 8, r.Top - 10, r.Right - 8, r.Bottom - 10);
      const int y = (r.Top + r.Bottom) / 2;
      gui::HBRUSH line = gui::CreateSolidBrush(12698049);
      gui::HBRUSH twin = gui::CreateSolidBrush(inRight ? 15329769 : 16514043);
      gui::FillRect(dc, ::Rect(r.Left, y, r.Right, y + 1), line);
      gui::FillRect(dc, ::Rect(r.Left, y + 1, r.Right, y + 2), twin);
      gui::DeleteObject(line);
      gui::DeleteObject(twin);
    }
    control->Draw(dc, link->ItemRect, DrawMode());
  }
  gui::DeleteObject(left);
  gui::DeleteObject(right);
}

// ---- Large buttons ----

int TxpBarLargeButtonControl::GetWidth() {
  TCustomdxBarControl* parent = Parent();
  if (!parent) return 0;
  // The first three terms must match the caption offset in Draw. A 32 pixel image and a 60 pixel
  // caption give 3 + 32 + 2 + 60 + 12 = 109.
  return 3 + LargeImageSize(this).cx + 2 + CaptionWidth(parent->Canvas().Handle(), GetCaption()) + 12;
}

int TxpBarLargeButtonControl::GetHeight() { return LargeImageSize(this).cy + 6; }

void TxpBarLargeButtonControl::Draw(gui::HDC dc, const gui::TRect& r, TdxBarDrawMode) {
  DrawButtonFace(*this, dc, r, SectionColorAt(*this, r));
  const gui::TSize image = LargeImageSize(this);
  // An item without an image skips only the drawing; the caption below keeps its indent, so
  // captions line up down the column.
  if (gui::TCustomImageList* images = LargeImagesOf(this); images && Item() && Item()->ImageIndex() >= 0) {
    gui::TCanvas canvas;
    canvas.SetHandle(dc);
    images->Draw(canvas, r.Left + 3, r.Top + 3, Item()->ImageIndex(), GetEnabled());
    // The device context belongs to the caller, so it is detached before the temporary canvas is
    // destroyed.
    canvas.SetHandle(nullptr);
  }
  gui::TRect text = r;
  text.Left = r.Left + 3 + image.cx + 2;
  DrawItemText(dc, GetCaption(), text, CaptionColor(GetEnabled()), false);
}

// ---- Right-hand buttons ----

int TxpMenuRightButtonControl::GetWidth() {
  TCustomdxBarControl* parent = Parent();
  if (!parent) return 0;
  gui::HDC dc = parent->Canvas().Handle();
  int w = CaptionWidth(dc, GetCaption()) + 2 * kTextMargin;
  // A 50 pixel caption with a 30 pixel shortcut gives 50 + 16, then 30 + 8 - 6, then 3: 101 in
  // all.
  if (Item() && Item()->ShortCut()) w += CaptionWidth(dc, gui::ShortCutToText(Item()->ShortCut())) + kTextMargin - 6;
  return w + 3;
}

void TxpMenuRightButtonControl::Draw(gui::HDC dc, const gui::TRect& r, TdxBarDrawMode) {
  DrawButtonFace(*this, dc, r, SectionColorAt(*this, r));
  gui::TRect text = r;
  text.Left = r.Left + 9;
  DrawItemText(dc, GetCaption(), text, CaptionColor(GetEnabled()), false);
}

}  // namespace xpbars
