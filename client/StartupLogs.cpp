#include "client/StartupLogs.h"

namespace {

struct TStartupLogs {
  std::vector<std::string> Startup;
  std::vector<std::string> Shutdown;
  std::vector<std::string> Screen;
};

TStartupLogs& Logs() {
  static TStartupLogs logs;
  return logs;
}

}  // namespace

void AddStartupLogMessage(const std::string& text) { Logs().Startup.push_back(text); }

void AddShutdownLogMessage(const std::string& text) { Logs().Shutdown.push_back(text); }

void ShowStartupMessage(const std::string& text) {
  if (!text.empty()) Logs().Screen.push_back(text);
}

const std::vector<std::string>& StartupLogMessages() { return Logs().Startup; }
const std::vector<std::string>& ShutdownLogMessages() { return Logs().Shutdown; }
const std::vector<std::string>& StartupScreenMessages() { return Logs().Screen; }

void ClearStartupLogs() { Logs() = TStartupLogs{}; }
