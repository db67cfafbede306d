/*
 * Passes each text to an installed capture and, when enabled, to standard error, with one mutex
 * guarding both settings. The environment is consulted only while no explicit setting exists, and
 * its answer is then kept.
 */
#include "platform/DebugOutput.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

namespace {
std::mutex gLock;
std::optional<bool> gEnabled;
TDebugOutputCapture gCapture;

bool EnabledLocked() {
  if (!gEnabled) {
    const char* env = std::getenv("ZEB_DEBUG_OUTPUT");
    gEnabled = env && std::strcmp(env, "1") == 0;
  }
  return *gEnabled;
}
}  // namespace

void OutputDebugString(std::string_view text) {
  std::lock_guard<std::mutex> guard(gLock);
  // The capture runs with gLock held, so it must not call back into these functions.
  if (gCapture) gCapture(text);
  if (EnabledLocked()) {
    std::string line(text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
}

void SetDebugOutputEnabled(bool enabled) {
  std::lock_guard<std::mutex> guard(gLock);
  gEnabled = enabled;
}

bool IsDebugOutputEnabled() {
  std::lock_guard<std::mutex> guard(gLock);
  return EnabledLocked();
}

TDebugOutputCapture SetDebugOutputCapture(TDebugOutputCapture capture) {
  std::lock_guard<std::mutex> guard(gLock);
  TDebugOutputCapture old = std::move(gCapture);
  gCapture = std::move(capture);
  return old;
}
