// The resource allocation file "ZEB.RAF": per server its start-up mode, per window kind the bars it
// shows with their kinds, per panel its button and docking flags.
#pragma once

#include <string>

class TInstalledServers;

// Applies the file to the installed servers. Nothing happens when the file is missing, cannot be
// read or does not start with the version line; an unknown editor, a missing "StartupMode" or a
// missing bar list stops reading, keeping what was read.
void ReadResourceAllocationFile(const std::string& fileName, TInstalledServers& servers);

// The file's text (Windows-1252, lines ending CR LF) for every installed server in registry order.
std::string FormatResourceAllocationFile(const TInstalledServers& servers);

// Writes the file through the temporary fileName + ".$$$" beside it. False with a text in error when
// the temporary cannot be written (it is removed, the target untouched) or cannot take the target's
// place (the target keeps its bytes).
bool WriteResourceAllocationFile(const std::string& fileName, const TInstalledServers& servers,
                                 std::string* error = nullptr);
