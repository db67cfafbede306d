/*
 * Fills a sorted drop-down list with the screen's font families, at construction or on a later
 * call of LoadFontNames, and matches texts set on a linked item to that list.
 */
#include "xp/baritems/XPBarFontNameCombo.h"

#include "platform/gui/Forms.h"

namespace xpbars {

const gui::TComponentClassInfo TxpBarFontNameCombo::Class =
    gui::ComponentClassOf<TxpBarFontNameCombo>("TxpBarFontNameCombo");

TxpBarFontNameCombo::TxpBarFontNameCombo(gui::TComponent* owner) : TxpBarCustomCombo(owner) {
  SetDropDownCount(12);
  SetShowEditor(false);
  SetSorted(true);
  SetWidth(160);
  if (!DelayedFontNamesLoad) LoadFontNames();
}

void TxpBarFontNameCombo::LoadFontNames() {
  // Without a Screen the flag stays false, so a later call can still fill the list; once set, it
  // prevents duplicates.
  if (fFontNamesLoaded || !gui::Screen) return;
  fFontNamesLoaded = true;
  Items().BeginUpdate();
  for (const std::string& family : gui::Screen->Fonts())
    Items().AddObject(family, reinterpret_cast<::TObject*>(static_cast<intptr_t>(1)));
  Items().EndUpdate();
}

void TxpBarFontNameCombo::SetText(std::string_view text) {
  if (!GetCurItemLink() || text.empty()) {
    TxpBarCustomCombo::SetText(text);
    return;
  }
  // The stored text becomes the list's own spelling; without a match the old text stays.
  const int best = IndexOfBestMatch(text);
  if (best < 0) return;
  TxpBarCustomCombo::SetText(Items().Strings(best));
}

}  // namespace xpbars
