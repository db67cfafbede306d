/*
 * Holds the replaceable font callbacks and the client font in one process-wide store, and applies
 * the substitution callback to component trees. Setters swap a function into the store; the query
 * functions call what is installed or fall back to a default, so they work before
 * InstallBaseFormHooks has run. ReplaceComponentFonts reaches the callback through AdjustLogFont.
 */
#include "xp/forms/ClientFont.h"

#include <memory>
#include <utility>
#include <vector>

#include "xp/forms/FormWithHelp.h"

namespace {

struct THooks {
  TIsClientFontDefined IsDefined;
  TAdjustLogFont Adjust;
  TLocalisationFontStateQuery LocalisationState;
  std::unique_ptr<gui::TFont> Font;
};

// The function-local static is built on the first call, so code that installs a hook during static
// initialisation finds it ready.
THooks& Hooks() {
  static THooks hooks;
  return hooks;
}

bool DefaultIsClientFontDefined() { return false; }
bool DefaultAdjustLogFont(gui::TLogFont&) { return false; }

}  // namespace

TIsClientFontDefined SetIsClientFontDefined(TIsClientFontDefined query) {
  return std::exchange(Hooks().IsDefined, std::move(query));
}
TAdjustLogFont SetAdjustLogFont(TAdjustLogFont callback) { return std::exchange(Hooks().Adjust, std::move(callback)); }

bool IsClientFontDefined() {
  // Calls a copy, so a query that installs another one while running does not destroy the function
  // being executed.
  const TIsClientFontDefined query = Hooks().IsDefined;
  return query ? query() : DefaultIsClientFontDefined();
}

bool AdjustLogFont(gui::TLogFont& font) {
  const TAdjustLogFont callback = Hooks().Adjust;
  return callback ? callback(font) : DefaultAdjustLogFont(font);
}

gui::TFont& ClientFont() {
  std::unique_ptr<gui::TFont>& font = Hooks().Font;
  if (!font) font = std::make_unique<gui::TFont>();
  return *font;
}

void InstallBaseFormHooks() {
  THooks& hooks = Hooks();
  if (!hooks.IsDefined) hooks.IsDefined = DefaultIsClientFontDefined;
  if (!hooks.Adjust) hooks.Adjust = DefaultAdjustLogFont;
  InstallFormThemeEvent();
  ClientFont();
}

void SetLocalisationFontStateQuery(TLocalisationFontStateQuery query) { Hooks().LocalisationState = std::move(query); }

TLocalisationFontState GetLocalisationFontState() {
  const TLocalisationFontStateQuery query = Hooks().LocalisationState;
  return query ? query() : TLocalisationFontState{};
}

void ReplaceComponentFonts(gui::TComponent* component) {
  if (!component) return;
  std::vector<gui::TFont*> fonts;
  component->GetFontObjects(fonts);
  for (gui::TFont* font : fonts) {
    if (!font) continue;
    gui::TLogFont record;
    gui::GetObject(font->Handle(), record);
    // A false answer leaves the font with its present handle, and no new font is created for it.
    if (!AdjustLogFont(record)) continue;
    const gui::HFONT changed = gui::CreateFontIndirect(record);
    font->SetHandle(changed);
    gui::DeleteObject(changed);
  }
  for (int i = 0; i < component->ComponentCount(); ++i) ReplaceComponentFonts(component->Components(i));
}
