// The messages of the start-up and shut-down logs and of the start-up screen, kept in memory in the
// order they came until the timing logs and the start-up screen show and write them. One seam for
// every writer: the application object's server start and stop, the document opening, and the
// client API's message exports once they exist. Main thread.
#pragma once

#include <string>
#include <vector>

// The start-up log ("Starting server ..." and the like).
void AddStartupLogMessage(const std::string& text);
// The shut-down log ("Unload Server: ..." and the like).
void AddShutdownLogMessage(const std::string& text);
// A progress message of the start-up screen ("Loading Document ..." and the like); an empty text is
// not shown and not kept.
void ShowStartupMessage(const std::string& text);

// What has been kept so far, oldest first.
const std::vector<std::string>& StartupLogMessages();
const std::vector<std::string>& ShutdownLogMessages();
const std::vector<std::string>& StartupScreenMessages();
// Forgets everything kept (for tests, and once the logs have been written).
void ClearStartupLogs();
