/*
 * Translates the published string properties of newly built components and fixes up their fonts.
 * The loaded hook starts a recursive walk from the built component down through those it owns,
 * while the inserted hook runs only the font step. Both use one process-wide state with the
 * manager, the current lookup name and the nesting depth; it has no lock, so the hooks ignore
 * calls from other threads. Installing fills this state and saves the earlier hooks, and removing
 * puts them back and resets it.
 */
#include "xp/hooks/FormLocalisation.h"

#include <vector>

#include "common/RT_ApiImports.h"
#include "common/RT_ServerImplementation.h"
#include "platform/SystemInfo.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "xp/forms/ClientFont.h"

using namespace gui;

namespace {

// CurrentName and Depth change during a walk, while the other fields are set on installation or,
// for the CustomFont pair, on the first answered font query. The Previous hooks are held only to
// be put back later; the hooks here do not call them.
struct TLocalisationState {
  bool Installed = false;
  ComPtr<ITranslationManager> Manager;
  std::string CurrentName;
  int Depth = 0;
  bool FormsDatabaseExists = false;
  bool UseSystemLocaleLanguage = false;
  bool CustomFontAsked = false;
  bool CustomFont = false;
  TComponentHook PreviousLoaded;
  TComponentHook PreviousInserted;
};

TLocalisationState& State() {
  static TLocalisationState state;
  return state;
}

// Such components start a new translation scope in Walk: they are looked up by class name, whereas
// others are looked up by their instance name.
bool IsFormLike(TComponent& component) {
  return dynamic_cast<TCustomForm*>(&component) || dynamic_cast<TServerDataModule*>(&component);
}

// Drops the type prefix, so "TOrderForm" becomes "OrderForm"; an empty name is returned as it is,
// because substr(1) would throw on it.
std::string WithoutFirstCharacter(const std::string& name) { return name.empty() ? name : name.substr(1); }

// The translation found for the key under the component name; false when none.
bool Translate(const std::string& componentName, const std::string& key, std::string& value) {
  ITranslationManager* manager = State().Manager.Get();
  if (!manager) return false;
  int32_t found = 0;
  std::string translated;
  // A failed call and a missing translation count alike, and value is then left untouched, so
  // callers can keep the text they had.
  if (Failed(manager->GetTranslatedProperty(componentName, key, translated, found)) || !found) return false;
  value = translated;
  return true;
}

// The hint step: the translation of the key becomes the hint, ShowHint on.
void TranslateHint(TComponent& component, const std::string& componentName, const std::string& propertyName,
                   const std::string& originalValue) {
  if (!State().Manager) return;
  TPublishedProperty hint;
  if (!component.FindPublishedProperty("Hint", hint)) return;
  std::string translation;
  if (!Translate(componentName, TranslationPropertyKey(propertyName, originalValue), translation)) return;
  hint.Set(translation);
  TPublishedProperty showHint;
  if (component.FindPublishedProperty("ShowHint", showHint)) showHint.Set("True");
}

// Lets a derived form without translations of its own use those of an ancestor: the first class in
// the chain that the manager knows wins. This name only selects the translation set; lookups
// inside it still use the component's own class name.
std::string TranslationFormName(TComponent& component) {
  if (ITranslationManager* manager = State().Manager.Get())
    for (const std::string& name : component.ClassNameChain()) {
      int32_t found = 0;
      if (Succeeded(manager->IsFormTranslated(WithoutFirstCharacter(name), found)) && found)
        return WithoutFirstCharacter(name);
    }
  return WithoutFirstCharacter(component.ClassName());
}

// Keys are built from the values collected before the loop, so setting one translated property
// does not alter the key of a later one. Empty values are skipped here; an empty hint gets its
// turn through the "Hint.''" key at the end of Walk.
void TranslateStringValues(TComponent& component) {
  TLocalisationState& state = State();
  std::vector<TPublishedProperty> properties;
  component.GetPublishedProperties(properties);
  const bool localizedDialogs = CallClientAPI_GetUseLocalizedDialogs();
  for (const TPublishedProperty& property : properties) {
    if (!property.IsString || property.Value.empty()) continue;
    if (localizedDialogs) {
      std::string translation;
      if (Translate(state.CurrentName, TranslationPropertyKey(property.Name, property.Value), translation))
        property.Set(translation);
    } else if (property.Name == "Caption") {
      TranslateHint(component, state.CurrentName, property.Name, property.Value);
    }
  }
}

// Tests the recorded flags first, so the client-font query is made only when a replacement is
// otherwise due. Without a manager both flags stay false and fonts are never replaced.
void FontFixUp(TComponent& component) {
  const TLocalisationState& state = State();
  if (!state.FormsDatabaseExists || !state.UseSystemLocaleLanguage) return;
  if (IsClientFontDefined()) return;
  ReplaceComponentFonts(&component);
}

// Recursive, with the state shared by all levels: each level raises Depth on entry and lowers it
// on exit, and a form-like component sets its translation set before its texts and children are
// handled and unsets it after them.
void Walk(TComponent& component) {
  TLocalisationState& state = State();
  ++state.Depth;
  const bool formLike = IsFormLike(component);
  const bool named = !component.Name().empty();
  if (formLike) {
    state.CurrentName = WithoutFirstCharacter(component.ClassName());
    if (state.Manager) state.Manager->SetCurrentForm(TranslationFormName(component));
  } else if (named) {
    state.CurrentName = component.Name();
  }
  // The name this component's own lookups use (its children change the current name meanwhile).
  const std::string ownName = state.CurrentName;
  if (auto* panel = dynamic_cast<TPanel*>(&component)) panel->ParentBackground = false;
  TranslateStringValues(component);
  // The list may change while children are adjusted: walk a copy.
  std::vector<TComponent*> owned;
  for (int i = 0; i < component.ComponentCount(); ++i) owned.push_back(component.Components(i));
  for (TComponent* child : owned) Walk(*child);
  if (named || formLike) {
    // Coming after the children and after the string values, this overrides a hint made from the
    // caption, but only if a translation for the empty hint exists. ownName is needed because
    // named children have cleared CurrentName by now.
    TranslateHint(component, ownName, "Hint", "");
    state.CurrentName.clear();
  }
  if (formLike && state.Manager) state.Manager->SetCurrentForm("");
  // Only the outermost call gets here with 0, so a frame or named child inside a form does not
  // start a font pass of its own.
  if (--state.Depth == 0) FontFixUp(component);
}

void OnComponentLoaded(TComponent& component) {
  if (::IsMainThread()) LocaliseComponent(component);
}

void OnComponentInserted(TComponent& component) {
  if (::IsMainThread()) FontFixUp(component);
}

}  // namespace

// Doubling the inner quotes keeps the closing quote unambiguous: Caption with the value Don't
// gives Caption.'Don''t', and Hint with an empty value gives Hint.''.
std::string TranslationPropertyKey(std::string_view propertyName, std::string_view originalValue) {
  std::string key(propertyName);
  key += ".'";
  for (char c : originalValue) {
    if (c == '\'') key += '\'';
    key += c;
  }
  key += '\'';
  return key;
}

void LocaliseComponent(TComponent& component) { Walk(component); }

// The answer is stored only after a successful call. With no client, or after a failed call,
// CustomFontAsked stays false, so the next call asks again instead of keeping a false answer.
bool IsCustomSystemFontDefined() {
  TLocalisationState& state = State();
  if (state.CustomFontAsked) return state.CustomFont;
  ComPtr<IClient> client = CallClientAPI_GetClientInterface();
  if (!client) return false;
  bool use = false;
  std::string name;
  int32_t size = 0, color = 0;
  uint8_t style = 0, charset = 0;
  if (Failed(client->AccessSystemFontPreferences(0, use, name, size, style, color, charset))) return false;
  if (use) {
    TFont& font = ClientFont();
    font.SetName(name);
    font.SetSize(size);
    font.SetStyle(style);
    font.SetColor(color);
    font.SetCharset(charset);
  }
  state.CustomFont = use;
  state.CustomFontAsked = true;
  return use;
}

void InstallFormLocalisationWith(ITranslationManager* manager) {
  TLocalisationState& state = State();
  // Removing first keeps a second installation from saving this code's own hooks as the previous
  // ones, which a later removal would then put back.
  if (state.Installed) RemoveFormLocalisation();
  state.Installed = true;
  state.Manager = ComPtr<ITranslationManager>(manager);
  state.PreviousLoaded = SetComponentLoadedHook(OnComponentLoaded);
  state.PreviousInserted = SetComponentInsertedHook(OnComponentInserted);
  // With a null manager the hooks still run and panels are still adjusted, but nothing is
  // translated and the font callbacks are left alone. RemoveFormLocalisation makes the same test
  // before clearing those callbacks.
  if (manager) {
    int32_t exists = 0;
    state.FormsDatabaseExists = Succeeded(manager->FormsDatabaseExists(exists)) && exists;
    SetIsClientFontDefined(IsCustomSystemFontDefined);
    SetAdjustLogFont([](TLogFont& font) { return CallClientAPI_UpdateFont(&font); });
    state.UseSystemLocaleLanguage = CallClientAPI_GetUseSystemLocaleLanguage();
  }
  SetLocalisationFontStateQuery([] {
    const TLocalisationState& s = State();
    return TLocalisationFontState{s.FormsDatabaseExists, s.UseSystemLocaleLanguage, s.Depth};
  });
}

// The temporary pointer lives until the end of the full expression, so the raw manager stays valid
// throughout the call that stores it.
void InstallFormLocalisation() { InstallFormLocalisationWith(CallClientAPI_GetTranslationManager().Get()); }

void RemoveFormLocalisation() {
  TLocalisationState& state = State();
  if (!state.Installed) return;
  SetComponentLoadedHook(std::move(state.PreviousLoaded));
  SetComponentInsertedHook(std::move(state.PreviousInserted));
  SetLocalisationFontStateQuery(nullptr);
  if (state.Manager) {
    SetIsClientFontDefined(nullptr);
    SetAdjustLogFont(nullptr);
  }
  // Must come last, since the saved hooks and the manager test above still read the state. The
  // reset also forgets the font answer, so a new installation asks the client again.
  state = TLocalisationState{};
}
