// The finalisation of an extension's install, update or removal: the actions its "AutoRun.ini"
// (section "autorun", in the extension's folder) declares, run by TPluginsRegistryItem's
// RunFinalizeAction.
//
//   action  key                 kind
//   0       "install"           program: a file of the extension's folder, run after the user agrees
//   1       "uninstall"         program
//   2       "update"            program
//   3       "after install"     script: "file|procedure", sent to "ScriptingSystem:RunScriptFile"
//   4       "before uninstall"  script
//   5       "before update"     script
//   6       "after update"      script
//
// Every value must name a file inside the extension's folder: an absolute name, a ".." leaving the
// folder, a link out of it or a double quote is refused with an error box naming the value, and
// nothing runs. Only an item whose folder is a direct subfolder of the extensions folder acts; for
// any other the action fails naming the folder.
#pragma once

#include <cstdint>
#include <string>

// The key of an action number; empty for a number outside 0 to 6.
std::string FinalizeActionKey(uint32_t action);

// Runs the action for an extension in `folder` identified by `hrid`. Raises what fails while the INI
// file is read or the script command is sent; a program that fails to run is reported in an error box
// and is not a failure.
void RunExtensionFinalizeAction(const std::string& folder, const std::string& hrid, uint32_t action);
