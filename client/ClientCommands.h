// The host's own commands ("Client:" + name): registered by name on the client's command launcher
// at start-up, each with its run handler and, where it has one, its state handler. Commands whose
// dialogs are not built yet show that they are not available (ShowFeatureNotImplemented with
// "Client:" + the name and its installed description). Main thread.
#pragma once

#include <string>
#include <vector>

class TClient2001;
class TCommandLauncher;
class TTextBuffer;

// Registers every built-in command except "QuitFromEDAClient" (the application object's own).
void RegisterClientCommands(TClient2001& client, TCommandLauncher& launcher);

// The dynamic-list protocol of a command's state: with "_Path_" empty and "_GetCount_" present the
// count is answered; with "_Path_" an index and "_GetItem_" present that item (and "_GetCount_" =
// "0" when asked too). An index outside the list gives no item. Answers the index asked for, -1
// when none.
int AnswerDynamicList(TTextBuffer& parameters, const std::vector<std::string>& items);
// The number in "_Path_"; the fallback when absent or not a number.
int PathIndexParameter(const std::string& parameters, int fallback);
