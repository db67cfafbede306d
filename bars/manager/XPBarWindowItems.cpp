// Drop-down width (GetDropDownWidth): with a width below 1, start from the current link's width
// minus the combo control's button width minus 4 (without a link, from the set width), minus the
// scroll bar when the list has more entries than the drop-down count, then at least the widest
// entry. Always + 4, and + the scroll bar width for a longer list.
#include "bars/manager/XPBarWindowItems.h"

#include <algorithm>

#include "bars/manager/XPBarControls.h"
#include "bars/manager/XPBarItemLinks.h"
#include "base/RT_Text.h"

namespace xpbars {

const gui::TComponentClassInfo TxpBarEdit::Class = gui::ComponentClassOf<TxpBarEdit>("TxpBarEdit");
const gui::TComponentClassInfo TCustomxpBarCombo::Class = gui::ComponentClassOf<TCustomxpBarCombo>("TCustomxpBarCombo");
const gui::TComponentClassInfo TxpBarCombo::Class = gui::ComponentClassOf<TxpBarCombo>("TxpBarCombo");

// ---- TxpBarWindowItem ----

void TxpBarWindowItem::SetText(std::string_view text) {
  if (text == FText) return;
  FText = text;
  RepaintControls();
  Change();
  RepaintControls();
}

void TxpBarWindowItem::Change() {
  if (!IsLoading() && OnChange) OnChange(this);
}

// ---- TxpBarEdit ----

void TxpBarEdit::SetShowCaption(bool value) {
  if (value == FShowCaption) return;
  FShowCaption = value;
  RepaintBars();
}

void TxpBarEdit::SetWidth(int value) {
  value = std::clamp(value, 20, 600);
  if (value == FWidth) return;
  FWidth = value;
  WidthChanged();
}

void TxpBarEdit::WidthChanged() {
  ForEachControl([](TdxBarItemLink* link, TdxBarItemControl* c) {
    if (!(link->UserDefine() & udWidth)) c->Refresh();
  });
}

bool TxpBarEdit::AccessKeyAllowed(TdxBarItemLink* link) const {
  if (!FEnabled) return false;
  return !link || !link->Links() || !link->Links()->OwnerBar() || FShowCaption;
}

void TxpBarEdit::DrawInterior(gui::TCanvas& canvas, const gui::TRect& rect, TdxBarItemLink* link) {
  canvas.FillRect(rect);
  gui::TRect r = rect;
  r.Left += 2;
  r.Right -= 2;
  r.Top += 2;
  const std::string text = link && link->Control() && link->Control()->Active() ? GetCurText() : FText;
  canvas.Brush().SetStyle(gui::TBrushStyle::bsClear);
  canvas.TextRect(r, r.Left, r.Top, text);
}

// ---- TCustomxpBarCombo ----

bool TCustomxpBarCombo::CheckKeyForDropDownWindow(gui::WORD key, gui::TShiftState shift) {
  bool result = key != gui::VK_TAB && key != gui::VK_RETURN && key != gui::VK_ESCAPE;
  if (OnCheckKeyForDropDownWindow) OnCheckKeyForDropDownWindow(this, key, shift, result);
  return result;
}

// ---- TxpBarCustomCombo ----

TxpBarCustomCombo::TxpBarCustomCombo(gui::TComponent* owner)
    : TCustomxpBarCombo(owner), FItems(std::make_unique<gui::TStringList>()) {
  FItems->OnChange = [this](::TObject*) { ItemsChanged(); };
}

TxpBarCustomCombo::~TxpBarCustomCombo() { FItems->OnChange = nullptr; }

void TxpBarCustomCombo::SetItems(const gui::TStrings& items) { FItems->Assign(&items); }

void TxpBarCustomCombo::ItemsChanged() {
  FItemIndex = FItems->IndexOf(FText);
  RepaintControls();
}

void TxpBarCustomCombo::SetItemIndex(int index) {
  if (index < 0 || index >= FItems->Count()) index = -1;
  FItemIndex = index;
  const std::string text = index >= 0 ? FItems->Strings(index) : std::string();
  if (text != FText) {
    TxpBarWindowItem::SetText(text);
  } else {
    RepaintControls();
    Change();
  }
}

void TxpBarCustomCombo::SetText(std::string_view text) {
  if (FItemIndex == -1 || FItemIndex >= FItems->Count() || FItems->Strings(FItemIndex) != text)
    FItemIndex = FItems->IndexOf(text);
  TxpBarWindowItem::SetText(text);
}

void TxpBarCustomCombo::SetSorted(bool value) {
  if (value == FSorted) return;
  FSorted = value;
  FItems->SetSorted(value);
  FItemIndex = FItems->IndexOf(FText);
}

int TxpBarCustomCombo::GetCurItemIndex() const { return FItemIndex; }

int TxpBarCustomCombo::IndexOfBestMatch(std::string_view text) const {
  if (text.empty()) return -1;
  const bool caseSensitive = FItems->CaseSensitive();
  const std::string wanted = caseSensitive ? std::string(text) : UpperCase(text);
  std::size_t best = 0;
  int result = -1;
  for (int i = 0; i < FItems->Count(); ++i) {
    const std::string entry = caseSensitive ? FItems->Strings(i) : UpperCase(FItems->Strings(i));
    if (entry.compare(0, best, wanted, 0, best) != 0 || entry.size() < best) continue;
    std::size_t matched = best;
    while (matched < wanted.size() && matched < entry.size() && entry[matched] == wanted[matched]) {
      ++matched;
      result = i;
    }
    if (matched == wanted.size()) return i;
    best = std::max(best, matched);
  }
  return result;
}

bool TxpBarCustomCombo::CheckKeyForDropDownWindow(gui::WORD key, gui::TShiftState shift) {
  const bool plain = !shift.Contains(gui::ssShift) && !shift.Contains(gui::ssCtrl) && !shift.Contains(gui::ssAlt);
  return plain && (key == gui::VK_PRIOR || key == gui::VK_NEXT || key == gui::VK_UP || key == gui::VK_DOWN);
}

int TxpBarCustomCombo::GetDropDownWidth(int currentLinkWidth, int buttonWidth, int scrollBarWidth) {
  const bool scrolls = FItems->Count() > FDropDownCount;
  int width = FDropDownWidth;
  if (FDropDownWidth < 1) {
    width = currentLinkWidth >= 0 ? currentLinkWidth - buttonWidth - 4 : FDropDownWidth;
    if (scrolls) width -= scrollBarWidth;
    for (int i = 0; i < FItems->Count(); ++i) {
      int w = 0;
      MeasureItemWidth(i, w);
      width = std::max(width, w);
    }
  }
  width += 4;
  if (scrolls) width += scrollBarWidth;
  return width;
}

gui::TCanvas& TxpBarCustomCombo::GetCanvas() {
  if (InteriorCanvas) return *InteriorCanvas;
  if (!FMeasureBitmap) FMeasureBitmap = std::make_unique<gui::TBitmap>(1, 1);
  return FMeasureBitmap->Canvas();
}

void TxpBarCustomCombo::MeasureItem(int index, int& height) {
  height = FItemHeight > 0 ? FItemHeight : GetCanvas().TextHeight("Qq");
  if (OnMeasureItem) OnMeasureItem(this, index, height);
}

void TxpBarCustomCombo::MeasureItemWidth(int index, int& width) {
  const std::string text = index >= 0 && index < FItems->Count() ? FItems->Strings(index) : FText;
  width = GetCanvas().TextWidth(text) + 2;
}

void TxpBarCustomCombo::DrawItem(int index, const gui::TRect& rect, bool focused, bool inField) {
  if (OnDrawItem) {
    OnDrawItem(this, index, rect, focused);
    return;
  }
  gui::TCanvas& canvas = GetCanvas();
  canvas.FillRect(rect);
  const std::string text = index >= 0 && index < FItems->Count() ? FItems->Strings(index) : FText;
  canvas.TextOut(rect.Left + 2, inField ? rect.Top + 2 : rect.Top, text);
  if (focused) canvas.DrawFocusRect(rect);
}

gui::TPoint PlaceDropDown(gui::TPoint p, int w, int h, int itemWidth, int itemHeight, bool inMenuOrVertical,
                          const gui::TRect& work) {
  if (inMenuOrVertical) {
    if (p.X + w > work.Right && work.Right - p.X < p.X - itemWidth - work.Left) p.X = p.X - itemWidth - w;
    if (p.Y + h > work.Bottom) p.Y = work.Bottom - h;
  } else {
    if (p.X + w > work.Right) p.X = work.Right - w;
    if (p.Y + h > work.Bottom && work.Bottom - p.Y < p.Y - itemHeight - work.Top) p.Y = p.Y - itemHeight - h;
  }
  p.X = std::max(p.X, work.Left);
  p.Y = std::max(p.Y, work.Top);
  return p;
}

}  // namespace xpbars
