/*
 * Runs what an extension's AutoRun.ini names for one numbered step of its installing, updating or
 * removal. The number selects a key, whose value in the "autorun" section names either a program,
 * started after the user agrees, or a script with an optional procedure, run through a server
 * process. Both kinds go through JoinInsideFolder, which refuses names that lead out of the
 * extension's folder. TPluginsRegistryItem enters here with its own path and HRID.
 */
#include "preferences/ExtensionFinalization.h"

#include <filesystem>

#include "base/RT_Text.h"
#include "common/RT_ApiImports.h"
#include "platform/SafeCall.h"
#include "common/RT_ClientServerInterface.h"
#include "common/Rt_Locations.h"
#include "common/Rt_Param.h"
#include "common/Rt_RuntimeUtils.h"
#include "platform/IniFiles.h"
#include "preferences/ExtensionFolders.h"
#include "preferences/PluginsRegistryItem.h"
#include "preferences/RunCmd64.h"

namespace fs = std::filesystem;

namespace {

// The position is the action number, so the order matters: 0 to 2 name programs and 3 to 6
// scripts, divided by kLastProgramAction.
constexpr const char* kActionKeys[] = {"install",          "uninstall",     "update",      "after install",
                                       "before uninstall", "before update", "after update"};
constexpr uint32_t kLastProgramAction = 2;

// Absolute names must be caught before the join, because joining a path with an absolute one drops
// the folder. The colon test also catches drive forms such as "C:x".
bool IsAbsoluteName(const std::string& name) {
  return !name.empty() && (name[0] == '/' || name[0] == '\\' || (name.size() >= 2 && name[1] == ':'));
}

// The folder joined with a name that must stay inside it; empty (after an error box naming the
// value) when it does not.
std::string JoinInsideFolder(const std::string& folder, const std::string& value, const std::string& hrid) {
  std::string name = value;
  for (char& c : name)
    if (c == '\\') c = '/';
  const auto refuse = [&](const std::string& why) {
    ShowErrorBox("The finalize value \"" + value + "\" of \"" + hrid + "\" extension is refused: " + why +
                 ". Nothing is run.");
    return std::string();
  };
  if (IsAbsoluteName(name)) return refuse("it is not a name inside the extension's folder");
  // The explicit length 2 makes the null character part of the searched set. A double quote would
  // end the quoted command line in RunProgramAction too early.
  if (name.find_first_of(std::string("\"\0", 2)) != std::string::npos)
    return refuse("it holds a character that a file name here may not hold");
  const fs::path joined = fs::path(folder) / name;
  std::error_code error;
  const fs::path base = fs::canonical(folder, error);
  if (error) return refuse("the extension's folder cannot be resolved");
  // Unlike canonical, this accepts a name whose last parts do not exist, so the check covers
  // missing files too. Links in the existing part are resolved before the comparison.
  const fs::path resolved = fs::weakly_canonical(joined, error);
  if (error) return refuse("it cannot be resolved");
  // With the base "/e/a", "/e/a/bin/x" gives "bin/x" and is accepted, "/e/b/x" gives "../b/x" and
  // is refused, and the folder itself gives ".", also refused.
  const fs::path relative = resolved.lexically_relative(base);
  if (relative.empty() || *relative.begin() == ".." || relative == ".")
    return refuse("it leaves the extension's folder \"" + folder + "\"");
  return joined.string();
}

// The parameter buffer's capacity: the first of 512, 1024, ... that holds the text and 256 more.
int32_t ParameterCapacity(const std::string& parameters) {
  // A length of 100 needs 356 and gets 512; a length of 300 needs 556 and gets 1024.
  const size_t wanted = Utf8Length(parameters) + 256;
  size_t capacity = 512;
  while (capacity < wanted) capacity *= 2;
  return static_cast<int32_t>(capacity);
}

void RunProgramAction(const std::string& folder, const std::string& hrid, const std::string& key,
                      const std::string& value) {
  const std::string file = JoinInsideFolder(folder, value, hrid);
  if (file.empty()) return;
  std::error_code error;
  // A value that names no existing file ends quietly, before the user is asked anything.
  if (!fs::is_regular_file(file, error)) return;
  if (!ConfirmNoYes("\"" + file + "\" need to be run to finalize the " + key + " of \"" + hrid +
                    "\" extension. Do you want to run it?"))
    return;
  std::string failure;
  bool ran = false;
  try {
    // The very file tested and shown runs, by its full name, in the extension's folder.
    ran = RunCommand("\"" + file + "\"", folder, failure, TRunCmd64::NormalPriorityClass);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (!ran)
    ShowErrorBox("Failed to run \"" + file + "\" to finalize the " + key + " of \"" + hrid + "\" extension.\r\n" +
                 failure);
}

void RunScriptAction(const std::string& folder, const std::string& hrid, const std::string& value) {
  // "a|Main|x" gives the script "a" and the procedure "Main", and the rest is dropped. Without a
  // bar the whole value is the script and the procedure stays empty.
  const size_t bar = value.find('|');
  const std::string script = value.substr(0, bar);
  std::string procedure;
  if (bar != std::string::npos) {
    procedure = value.substr(bar + 1);
    procedure = procedure.substr(0, procedure.find('|'));
  }
  if (script.empty()) return;
  const std::string file = JoinInsideFolder(folder, script, hrid);
  if (file.empty()) return;
  std::string parameters;
  SetParameterValueInString(parameters, "FileName", file);
  SetParameterValueInString(parameters, "ProcName", procedure);
  ComPtr<IClient> client = GetClient();
  if (!client) return;
  ComPtr<IServerDocumentView> view;
  OleCheck(client->GetCurrentView(view.Put()));
  TTextBuffer buffer(ParameterCapacity(parameters), parameters);
  RunServerProcess("ScriptingSystem:RunScriptFile", buffer, view.Get());
}

}  // namespace

std::string FinalizeActionKey(uint32_t action) {
  // A number past the table gives an empty key, on which RunExtensionFinalizeAction returns
  // without doing anything.
  return action < std::size(kActionKeys) ? kActionKeys[action] : std::string();
}

void RunExtensionFinalizeAction(const std::string& folder, const std::string& hrid, uint32_t action) {
  const std::string key = FinalizeActionKey(action);
  if (key.empty()) return;
  if (!IsExtensionSubfolder(folder, SpecialFolder_KorvanExtensions()))
    throw Exception("The extension folder \"" + folder + "\" of \"" + hrid +
                    "\" is not inside the extensions folder; its finalize actions do not run");
  const std::string iniFile = (fs::path(folder) / "AutoRun.ini").string();
  std::error_code error;
  if (!fs::is_regular_file(iniFile, error)) return;
  const std::string value = TIniFile(iniFile).ReadString("autorun", key, "");
  if (value.empty()) return;
  if (action <= kLastProgramAction)
    RunProgramAction(folder, hrid, key, value);
  else
    RunScriptAction(folder, hrid, value);
}

HRESULT TPluginsRegistryItem::RunFinalizeAction(uint32_t action) {
  return SafeCall([&] { RunExtensionFinalizeAction(FPath, FHRID, action); });
}
