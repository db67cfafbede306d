/*
 * Fills a sorted combo with the screen's font families and stores a scalable mark in each entry's
 * object slot. DrawItem reads that mark back to choose a picture, and SetText uses the list to
 * turn a typed text into a listed family name while a control is active.
 */
#include "bars/items/XPBarFontNameCombo.h"

#include "bars/manager/XPBarManager.h"
#include "platform/gui/Forms.h"
#include "bars/items/XPBarItemsModule.h"

namespace xpbars {

const gui::TComponentClassInfo TxpBarFontNameCombo::Class =
    gui::ComponentClassOf<TxpBarFontNameCombo>("TxpBarFontNameCombo");

TxpBarFontNameCombo::TxpBarFontNameCombo(gui::TComponent* owner) : TxpBarCustomCombo(owner) {
  SetDropDownCount(12);
  SetGlyph(LoadBarItemBitmap("XPDXBARFONTNAMECOMBO").get());
  SetShowEditor(false);
  SetSorted(true);
  SetWidth(160);
  if (!DelayedFontNamesLoad) LoadFontNames();
}

void TxpBarFontNameCombo::LoadFontNames() {
  // Without a screen the loaded flag stays off, so a later call can still fill the list.
  if (fFontNamesLoaded || !gui::Screen) return;
  fFontNamesLoaded = true;
  Items().BeginUpdate();
  for (const std::string& family : gui::Screen->Fonts()) {
    // The object slot carries the number 1 or 0, not a pointer, and must not be dereferenced or
    // freed. It belongs to the entry, so sorting does not part it from its name.
    const intptr_t scalable = gui::Screen->IsScalableFontFamily(family) ? 1 : 0;
    Items().AddObject(family, reinterpret_cast<::TObject*>(scalable));
  }
  Items().EndUpdate();
}

bool TxpBarFontNameCombo::IsTrueTypeEntry(int index) {
  return reinterpret_cast<intptr_t>(Items().Objects(index)) == 1;
}

void TxpBarFontNameCombo::DrawItem(int index, const gui::TRect& rect, bool focused, bool inField) {
  if (OnDrawItem || index < 0 || index >= Items().Count()) {
    TxpBarCustomCombo::DrawItem(index, rect, focused, inField);
    return;
  }
  gui::TCanvas& canvas = GetCanvas();
  canvas.FillRect(rect);
  // The pictures are drawn with the manager's image background colour as the see-through one.
  gui::TBitmap picture;
  // Assigned to a local bitmap so that the transparency settings below are made on it and not on
  // the shared picture.
  picture.Assign(IsTrueTypeEntry(index) ? &TrueTypeFontPicture() : &NonTrueTypeFontPicture());
  picture.SetTransparentColor(BarManager() ? BarManager()->ImageListBkColor() : gui::TColor(0xFF00FF));
  picture.SetTransparent(true);
  canvas.Draw(rect.Left, rect.Top + (rect.Height() - picture.Height()) / 2, &picture);
  const std::string& text = Items().Strings(index);
  const int textHeight = canvas.TextHeight(text);
  canvas.Brush().SetStyle(gui::TBrushStyle::bsClear);
  canvas.TextOut(rect.Left + picture.Width() + 2, rect.Top + (rect.Height() - textHeight) / 2, text);
  canvas.Brush().SetStyle(gui::TBrushStyle::bsSolid);
  if (focused) canvas.DrawFocusRect(rect);
}

void TxpBarFontNameCombo::MeasureItemWidth(int index, int& width) {
  TxpBarCustomCombo::MeasureItemWidth(index, width);
  // The scalable picture's width is used for every entry, whichever picture DrawItem chooses, so
  // the two are taken to be equally wide.
  width += TrueTypeFontPicture().Width() + 1;
}

void TxpBarFontNameCombo::SetText(std::string_view text) {
  if (!GetCurItemLink() || text.empty()) {
    TxpBarCustomCombo::SetText(text);
    return;
  }
  // The combo receives the family's own spelling instead of the typed text; with no match it keeps
  // the text it had.
  const int best = IndexOfBestMatch(text);
  if (best < 0) return;
  TxpBarCustomCombo::SetText(Items().Strings(best));
}

}  // namespace xpbars
