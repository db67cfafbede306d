// The host's class of the text editor's search settings: the last search is kept in the client's
// options storage (server "Client", section "SearchSettings"), so it survives a restart with the
// other client options. The module chooses this class for the editor's process-wide object when it
// is initialised; the end of the process frees the object, which saves it.
//
// Values, in this order: "TextToFind", "ReplaceWith" (Text), "PromptOnReplace", "CaseSensitive",
// "WholeWordsOnly", "RegularExpr", "WrapSearch", "ShowNotFound", "ReplaceAll", "InReplace",
// "FirstSearch" (Boolean), "GotoLineNumber" (Integer), "FileMask" (Text), "IncludeSubDirs",
// "SearchHiddenText", "OpenInEditor" (Boolean), "Target", "Direction", "Scope", "Origin" (Integer).
#pragma once

#include "preferences/EasySearchSettings.h"

class TTextEditorSearchSettings : public TEasySearchSettings {
 public:
  // Without a client nothing is read. Otherwise every value is read, each with the current one as
  // its default; a failing status of the storage raises EOleError (values read before keep them).
  void LoadSettings() override;
  // Without a client nothing is written. Otherwise every value is written in the order above; a
  // failing status raises EOleError.
  void SaveSettings() override;
};

// Saves and frees the search settings when they exist; safe to call more than once. Called by the
// end of the process.
void FreeTextEditorSearchSettings();
