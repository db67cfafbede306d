// Speed settings: named presets kept in "*.SpeedSetting" files of the installation's System folder.
// Each switches bars of window kinds on or off (giving them a type) and may run a script; the
// host offers them through its command "ImportSpeedSettings", which applies the chosen one.
//
// A file is read with the host's configuration tokenizer (Windows-1252, names ignoring case,
// values a word or a quoted text; only "End" is reserved):
//   Caption = 'Text'    Name = Key
//   Script <raw text, line breaks kept> EndScript
//   UpdateBar DocumentKind = SCH BarName = SCH_Main Active = True BarType = Menu End
//   End
// "Active" is true only for "True"; "BarType" "HotkeyTable" is a shortcut table, "Menu" the main
// menu, anything else a toolbar. A field missing from a block keeps its initial value (empty,
// false, main menu); a repeated one takes its last value; other words and fields are skipped.
// Errors are reported by the tokenizer with file and line; when the user cancels, the setting
// keeps what it read (a block being read is dropped). Main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "catalog/ServerRecords.h"

struct TSpeedSettingBarUpdate {
  std::string DocumentKind;  // a window kind's name
  std::string BarName;       // a command tree's ID
  bool Active = false;
  TBarType BarType = btMenu;
};

class TClientSpeedSetting {
 public:
  // Reads one file into this setting. A file that cannot be read raises Exception.
  void LoadFromFile(const std::string& fileName);
  // For each bar update in file order: when active, the window kind gets the bar with its type;
  // then that bar's layout (bar name and kind) in every tools layout of the workspace layout takes
  // the Active flag, and the kind makes the bar available or removes it (a kind that is not
  // installed changes only the layouts). Then a script is sent at once as
  // "ScriptingSystem:RunScriptText" with "Text=" + the script (not escaped), and every document
  // window updates its bars.
  void Apply() const;

  std::string FCaption;
  std::string FName;
  std::string FScript;
  std::vector<TSpeedSettingBarUpdate> FBarUpdates;
};

// Every speed setting of the System folder, one per file, in name order of the files.
class TClientSpeedSettings {
 public:
  // Reads every "*.SpeedSetting" file (any case) of the folder; a file whose reading raises stops
  // the loading with that error.
  void LoadFromFolder(const std::string& folder);
  int Count() const { return static_cast<int>(FList.size()); }
  // EListError outside the list.
  TClientSpeedSetting* Items(int index) const;
  // The first setting whose name equals the text ignoring case; nil when none.
  TClientSpeedSetting* GetSettingByName(const std::string& name) const;

 private:
  std::vector<std::unique_ptr<TClientSpeedSetting>> FList;
};

// The process-wide collection, read from the System folder on first use.
TClientSpeedSettings& GetClientSpeedSettings();
// Frees it; the next GetClientSpeedSettings reads the folder again. For the process end and tests.
void FreeClientSpeedSettings();
