/*
 * Keeps a chosen colour and a list selection in step. FColor is the real value and may be a colour
 * that no entry has; the entry index is derived from it by IndexOfColor, and ColorOfIndex goes the
 * other way. When code sets the colour, FSettingColor is on while the index moves, so Change
 * leaves FColor alone; when the user picks an entry the flag is off and Change takes the entry's
 * colour. The rest draws and measures entries and handles the layout and click of the
 * custom-colour button.
 */
#include "bars/items/XPBarColorCombo.h"

#include "bars/manager/XPBarControls.h"
#include "bars/items/XPBarItemsModule.h"

namespace xpbars {

const gui::TComponentClassInfo TxpBarColorCombo::Class = gui::ComponentClassOf<TxpBarColorCombo>("TxpBarColorCombo");

// Values are in COLORREF order, blue-green-red from the high byte down, so Red is 0x0000FF and
// Blue 0xFF0000. ColorOfIndex and IndexOfColor rely on this order matching the list's entries.
const TStandardColor StandardBarColors[16] = {
    {"Black", 0x000000}, {"Maroon", 0x000080}, {"Green", 0x008000},  {"Olive", 0x008080},
    {"Navy", 0x800000},  {"Purple", 0x800080}, {"Teal", 0x808000},   {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},   {"Lime", 0x00FF00},   {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},  {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},  {"White", 0xFFFFFF}};

namespace {
constexpr int kBoxWidth = 30;
// Runs `step` with the setting flag on, clearing it even on failure.
template <class F>
void WhileSetting(bool& flag, F step) {
  flag = true;
  try {
    step();
  } catch (...) {
    // A flag left on would make later Change calls keep the old FColor instead of taking the
    // picked entry's colour.
    flag = false;
    throw;
  }
  flag = false;
}
}  // namespace

TxpBarColorCombo::TxpBarColorCombo(gui::TComponent* owner) : TxpBarCustomCombo(owner) {
  SetDropDownCount(16);
  SetGlyph(LoadBarItemBitmap("XPDXBARCOLORCOMBO").get());
  // A virtual call in a constructor runs this class's version, so a derived class that overrides
  // FillColorItems has to fill the list again itself.
  FillColorItems();
  SetItemIndex(0);
  SetShowEditor(false);
}

void TxpBarColorCombo::FillColorItems() {
  Items().BeginUpdate();
  Items().Clear();
  if (FShowAutoColor) Items().Add(FAutoColorText);
  for (const TStandardColor& c : StandardBarColors) Items().Add(c.Name);
  Items().EndUpdate();
}

// An index outside the list, such as -1 for a custom colour, answers FColor. With the automatic
// entry shown the table is shifted by one: index 0 is FAutoColor, 1 is Black and 16 is White.
gui::TColor TxpBarColorCombo::ColorOfIndex(int index) const {
  auto& items = const_cast<TxpBarColorCombo*>(this)->Items();
  if (index < 0 || index >= items.Count()) return FColor;
  if (FShowAutoColor && index == 0) return FAutoColor;
  const int i = index - (FShowAutoColor ? 1 : 0);
  return i < 16 ? StandardBarColors[i].Color : FColor;
}

int TxpBarColorCombo::IndexOfColor(gui::TColor color) const {
  // The automatic colour is compared unresolved and first, so it wins over a standard entry with
  // the same RGB value. Below, system colours are resolved to RGB before the table is searched.
  if (FShowAutoColor && color == FAutoColor) return 0;
  const gui::COLORREF rgb = gui::ColorToRGBValue(color);
  for (int i = 0; i < 16; ++i)
    if (static_cast<gui::COLORREF>(StandardBarColors[i].Color) == rgb) return i + (FShowAutoColor ? 1 : 0);
  return -1;
}

void TxpBarColorCombo::SetColor(gui::TColor color) {
  if (color == FColor) return;
  FColor = color;
  // The flag preserves the exact value given: a system colour that resolves to black selects
  // Black, and a Change without the flag would replace it by plain 0x000000.
  WhileSetting(FSettingColor, [&] {
    const int index = IndexOfColor(color);
    if (index == ItemIndex()) {
      RepaintControls();
      Change();
    } else {
      SetItemIndex(index);
    }
  });
}

void TxpBarColorCombo::Change() {
  if (!FSettingColor) FColor = ColorOfIndex(ItemIndex());
  TxpBarCustomCombo::Change();
}

void TxpBarColorCombo::SetAutoColor(gui::TColor color) {
  if (color == FAutoColor) return;
  FAutoColor = color;
  if (!FShowAutoColor) return;
  // The chosen colour stays and only its entry may move: with FColor red, making red the automatic
  // colour moves the index from 10 to 0.
  WhileSetting(FSettingColor, [&] { SetItemIndex(IndexOfColor(FColor)); });
  RepaintControls();
}

void TxpBarColorCombo::SetAutoColorText(std::string_view text) {
  if (text == FAutoColorText) return;
  FAutoColorText = text;
  if (FShowAutoColor) Items().SetStrings(0, FAutoColorText);
  RepaintControls();
}

void TxpBarColorCombo::SetCustomColorText(std::string_view text) {
  FCustomColorText = text;
  RepaintControls();
}

void TxpBarColorCombo::SetShowCustomColorButton(bool value) {
  FShowCustomColorButton = value;
  RepaintControls();
}

void TxpBarColorCombo::SetShowAutoColor(bool value) {
  if (value == FShowAutoColor) return;
  FShowAutoColor = value;
  if (value) {
    Items().Insert(0, FAutoColorText);
    // Only the counts that show the whole list are adjusted; a drop-down count of 8, say, stays 8.
    if (DropDownCount() == 16) SetDropDownCount(17);
  } else {
    Items().Delete(0);
    if (DropDownCount() == 17) SetDropDownCount(16);
  }
  // The insertion or deletion shifted the standard entries by one, so the index is worked out
  // again from FColor: red goes from 9 to 10 when the automatic entry appears.
  WhileSetting(FSettingColor, [&] { SetItemIndex(IndexOfColor(FColor)); });
  RepaintControls();
}

void TxpBarColorCombo::DrawItem(int index, const gui::TRect& rect, bool focused, bool inField) {
  if (OnDrawItem) {
    TxpBarCustomCombo::DrawItem(index, rect, focused, inField);
    return;
  }
  gui::TCanvas& canvas = GetCanvas();
  const std::string text = index >= 0 && index < Items().Count() ? Items().Strings(index) : FCustomColorText;
  const auto signedColor = static_cast<int32_t>(FColor);
  // The box is left out only for the entry -1 when FColor, read as signed, lies from 0xFF000019 to
  // -1. With 0xFF000018 the box is still drawn.
  const bool box = !(index == -1 && signedColor >= static_cast<int32_t>(0xFF000019u) && signedColor <= -1);
  canvas.FillRect(rect);
  int textLeft = rect.Left + 1;
  if (box) {
    const gui::TRect frame{rect.Left, rect.Top, rect.Left + kBoxWidth, rect.Bottom};
    canvas.FrameRect(frame);
    const gui::TRect inner{frame.Left + 1, frame.Top + 1, frame.Right - 1, frame.Bottom - 1};
    gui::FrameRect(canvas.Handle(), inner, gui::GetSysColorBrush(COLOR_BTNSHADOW));
    const gui::TRect fill{inner.Left + 1, inner.Top + 1, inner.Right - 1, inner.Bottom - 1};
    // This brush is created for each drawing and must be deleted below; the system brush used for
    // the inner frame must not be.
    gui::HBRUSH brush = gui::CreateSolidBrush(gui::ColorToRGBValue(ColorOfIndex(index)));
    gui::FillRect(canvas.Handle(), fill, brush);
    gui::DeleteObject(brush);
    textLeft = frame.Right + 1;
  }
  const int textHeight = canvas.TextHeight(text);
  // A clear brush keeps the text from painting over the background; the solid style is put back
  // for later drawing on the shared canvas.
  canvas.Brush().SetStyle(gui::TBrushStyle::bsClear);
  canvas.TextOut(textLeft, rect.Top + (rect.Height() - textHeight) / 2, text);
  canvas.Brush().SetStyle(gui::TBrushStyle::bsSolid);
  if (focused) canvas.DrawFocusRect(rect);
}

void TxpBarColorCombo::MeasureItem(int index, int& height) {
  height = GetCanvas().TextHeight("0") + 4;
  if (OnMeasureItem) OnMeasureItem(this, index, height);
}

void TxpBarColorCombo::MeasureItemWidth(int index, int& width) {
  TxpBarCustomCombo::MeasureItemWidth(index, width);
  width += kBoxWidth;
}

TCustomColorButtonLayout LayoutCustomColorButton(const gui::TRect& rect) {
  TCustomColorButtonLayout out;
  // A height of 18 gives b = 14 / 7 * 7 + 4 = 18, a face 16 wide and dots of side 2 starting 2, 6
  // and 10 pixels from its left. A height of 22 also gives 18. Half the width is rounded down, so
  // at b = 18 the rectangle must be at least 38 wide.
  const int b = ((rect.Height() - 4) / 7) * 7 + 4;
  out.Combo = rect;
  if (b >= rect.Width() / 2) return out;
  out.Shown = true;
  out.Combo.Right -= b;
  out.Button = {rect.Right - b, rect.Top, rect.Right, rect.Bottom};
  out.Face = {out.Button.Left + 1, out.Button.Top + 1, out.Button.Right - 1, out.Button.Bottom - 1};
  const int w = out.Face.Width() / 7;
  for (int i = 0; i < 3; ++i) {
    const int x = out.Face.Left + (2 * i + 1) * w;
    out.Dots[i] = {x, out.Face.Bottom - 2 * w, x + w, out.Face.Bottom - w};
  }
  return out;
}

void ClickCustomColorButton(TxpBarColorCombo& combo, TdxBarItemControl* control) {
  combo.HasExchangeColor = true;
  // Read before any menu closes, because CurColor depends on the entry shown by the focused
  // control.
  combo.ExchangeColor = combo.CurColor();
  const bool onToolbar = control && control->IsOnToolbar();
  if (onToolbar)
    control->SetPressed(true);
  else if (control && control->Parent())
    control->Parent()->HideAll();
  try {
    combo.DirectClick();
  } catch (...) {
    // The colour dialog's failure leaves the combo as it was.
  }
  if (onToolbar) control->SetPressed(false);
}

}  // namespace xpbars
