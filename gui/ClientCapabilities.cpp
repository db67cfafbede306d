#include "gui/ClientCapabilities.h"

#include <mutex>
#include <optional>

#include "base/RT_Text.h"
#include "common/Rt_Locations.h"
#include "common/rt_FileUtil.h"
#include "platform/IniFiles.h"

namespace {

// A switch of section "Capabilities": true when missing, "True"/"False" in any case, else a number.
bool ReadSwitch(const TIniFile& ini, const char* name) {
  const std::string value = ini.ReadString("Capabilities", name, "");
  if (CompareText(value, "True") == 0) return true;
  if (CompareText(value, "False") == 0) return false;
  if (value.empty()) return true;
  // Numbers as the INI layer reads them; anything else gives the default.
  return ini.ReadInteger("Capabilities", name, 1) != 0;
}

std::mutex gLock;
std::optional<TClientCapabilities> gKept;

}  // namespace

TClientCapabilities ReadClientCapabilities(const std::string& systemFolder) {
  const TIniFile ini(systemFolder + "ClientCapabilities.ini");
  TClientCapabilities capabilities;
  capabilities.SupportsMultipleDocForms = ReadSwitch(ini, "SupportsMultipleDocForms");
  return capabilities;
}

const TClientCapabilities& ClientCapabilities() {
  std::lock_guard<std::mutex> guard(gLock);
  if (!gKept) {
    try {
      gKept = ReadClientCapabilities(IncludeTrailingPathDelimiter(SpecialFolder_KorvanSystem()));
    } catch (const EIniFileException&) {
      gKept = TClientCapabilities();  // an unreadable file counts as a missing one
    }
  }
  return *gKept;
}

bool ReadSupportsMultipleDocForms(const std::string& systemFolder) {
  return ReadClientCapabilities(systemFolder).SupportsMultipleDocForms;
}

bool SupportsMultipleDocForms() { return ClientCapabilities().SupportsMultipleDocForms; }

void ForgetClientCapabilities() {
  std::lock_guard<std::mutex> guard(gLock);
  gKept.reset();
}
