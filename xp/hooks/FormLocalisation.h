// The localisation of forms as they are built: every form, frame and data module built through a
// creation routine (gui::CreateComponent, TServerDialog::Create, TServerDataModule::CreateDataModule,
// or a form's first showing) has its texts translated through the translation manager, hints can
// carry translations, panels lose their parent background, and its fonts are adjusted to the
// user's language. Installed at start-up on the layer's component-loaded and component-inserted
// extension points.
//
// A built component is walked in this order (main thread only; components built on other threads
// are left as they are):
//  1. the loading depth rises by 1;
//  2. a form-like component (a form or a TServerDataModule) makes its class name without its first
//     character the current name and, with a manager, pushes the translations of the first name in
//     its ClassNameChain (each without its first character) that the manager knows, else of its own
//     class name so shortened; any other component with a name makes that name current;
//  3. a panel loses its parent background;
//  4. each non-empty string property is translated: with localized dialogs on, under the key
//     property name + "." + the value quoted (TranslationPropertyKey) for the current name; with
//     them off a "Caption" keeps its value and its translation becomes the component's hint;
//     then its owned components are walked;
//  5. a component with a name gets the translation of "Hint.''" as its hint (under its own name),
//     and the current name is cleared;
//  6. a form-like component pops its translations;
//  7. the depth falls by 1; at 0 the font fix-up runs on the component.
// A found hint translation also switches ShowHint on. A component inserted into an owner gets the
// font fix-up. The font fix-up (ReplaceComponentFonts) runs only when the forms database exists,
// the system locale's language is in use and the user chose no client font.
#pragma once

#include <string>
#include <string_view>

#include "common/RT_ClientServerInterface.h"
#include "platform/gui/Classes.h"

// Installs the extension points with the process's translation manager (ClientAPI_
// GetTranslationManager); with a manager also the client-font query (IsClientFontDefined), the
// font callback (AdjustLogFont through ClientAPI_UpdateFont), and records whether the forms
// database exists and the system locale's language is in use.
void InstallFormLocalisation();
// The same with a given manager (nil: none).
void InstallFormLocalisationWith(ITranslationManager* manager);
// Removes the extension points and forgets the manager and the recorded answers.
void RemoveFormLocalisation();

// The walk above, for a component built without a creation routine.
void LocaliseComponent(gui::TComponent& component);

// The key of a property value: name + "." + the value in single quotes, inner quotes doubled.
std::string TranslationPropertyKey(std::string_view propertyName, std::string_view originalValue);

// The client-font query as installed: the first call with an application object asks it
// (AccessSystemFontPreferences) and, when the user chose a font, gives it to ClientFont; that answer
// is kept. Without an application object: false, asked again next time.
bool IsCustomSystemFontDefined();
