// The client's user-interface font and the font substitution of the localisation service, as the
// form bases apply them: `ClientFont` (one process-wide font, filled by the localisation service
// once the user chose a font), the installable query `IsClientFontDefined` and callback
// `AdjustLogFont` (defaults answer false), and `ReplaceComponentFonts`.
//
// The localisation service installs its own query and callback at start-up; InstallBaseFormHooks
// puts the defaults in place only where nothing is installed yet and creates ClientFont. Main
// thread.
#pragma once

#include <functional>

#include "platform/gui/Graphics.h"

using TIsClientFontDefined = std::function<bool()>;
// Changes the logical-font record when the font must be substituted; answers whether it did.
using TAdjustLogFont = std::function<bool(gui::TLogFont& font)>;

// Installs the query (an empty function puts the default back); answers the one it replaces.
TIsClientFontDefined SetIsClientFontDefined(TIsClientFontDefined query);
TAdjustLogFont SetAdjustLogFont(TAdjustLogFont callback);
// Whether the user chose a client user-interface font (the installed query; false by default).
bool IsClientFontDefined();
// The installed callback; false (and the record untouched) by default.
bool AdjustLogFont(gui::TLogFont& font);

// The process-wide client font; created by InstallBaseFormHooks (or on first use).
gui::TFont& ClientFont();

// The start-up step of the form bases: the defaults of the query and the callback where none is
// installed, the control-inserted event (InstallFormThemeEvent), and ClientFont. Safe to call
// again.
void InstallBaseFormHooks();

// What the localisation service reports for the run-time font substitution of controls: a
// translated-forms file exists, the client uses the system locale's language, and how deeply
// forms are being read from their designs right now (0 outside any read).
struct TLocalisationFontState {
  bool TranslatedFormsFile = false;
  bool UseSystemLocaleLanguage = false;
  int FormReadingDepth = 0;
};
using TLocalisationFontStateQuery = std::function<TLocalisationFontState()>;
// Installs the localisation service's answer (empty: the default, everything false and 0).
void SetLocalisationFontStateQuery(TLocalisationFontStateQuery query);
TLocalisationFontState GetLocalisationFontState();

// For the component and, depth first, every component it owns: each of its font objects
// (GetFontObjects) goes through AdjustLogFont, and a font whose record was changed is rebuilt from
// it.
void ReplaceComponentFonts(gui::TComponent* component);
