// The text editor's search settings: what its find and replace functions read and update (the text
// to find, the replacement, the options and the scope of the last search). The editor keeps one
// process-wide object of a class that the host may choose before the first use; the object is made
// on first use (defaults, then LoadSettings) and freed by FreeEasySearchSettings (SaveSettings,
// then freed). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Where a search looks.
enum TEasySearchTarget : int32_t { estProjectDocuments = 0, estOpenDocuments = 1, estFolders = 2 };
enum TEasySearchDirection : int32_t { esdForward = 0, esdBackward = 1 };
enum TEasySearchScope : int32_t { essWholeText = 0, essSelectedText = 1 };
enum TEasySearchOrigin : int32_t { esoFromCursor = 0, esoEntireScope = 1 };

class TEasySearchSettings {
 public:
  virtual ~TEasySearchSettings() = default;

  // Loads the stored settings; the editor's own class keeps none, so nothing changes.
  virtual void LoadSettings() {}
  // Stores the settings; the editor's own class keeps none.
  virtual void SaveSettings() {}

  std::string TextToFind;
  std::string ReplaceWith;
  bool PromptOnReplace = true;
  bool CaseSensitive = false;
  bool WholeWordsOnly = false;
  bool RegularExpr = false;
  bool WrapSearch = false;
  bool ShowNotFound = true;
  bool ReplaceAll = false;
  bool InReplace = false;
  bool FirstSearch = false;
  int32_t GotoLineNumber = 0;
  std::string FileMask;
  bool IncludeSubDirs = false;
  bool SearchHiddenText = false;
  bool OpenInEditor = false;
  int32_t Target = estFolders;
  int32_t Direction = esdForward;
  int32_t Scope = essWholeText;
  int32_t Origin = esoEntireScope;
};

// Makes an object of the chosen class (with its defaults, not yet loaded).
using TEasySearchSettingsClass = std::function<std::unique_ptr<TEasySearchSettings>()>;
// Chooses the class of the process-wide object; an empty function is the editor's own class. Has no
// effect on an object that exists already.
void SetEasySearchSettingsClass(TEasySearchSettingsClass makeSettings);

// The process-wide object, made and loaded on the first call.
TEasySearchSettings& GetEasySearchSettings();
// Whether the object exists.
bool EasySearchSettingsExist();
// Saves and frees the object when it exists; safe to call more than once. The next
// GetEasySearchSettings makes a new one.
void FreeEasySearchSettings();
