#include "client/ResourceAllocation.h"

#include <fstream>
#include <sstream>

#include "client/ResourceFiles.h"
#include "client/ServerRecords.h"
#include "base/RT_Numbers.h"
#include "base/RT_Text.h"
#include "common/Rt_Util.h"

namespace {

constexpr std::string_view kVersionLine = "Resource Allocation File - Version 2.0";

bool IsWord(const std::string& token, std::string_view word) { return SameTextTrimmed(token, word); }

bool ReadBoolean(std::istream& in) {
  const std::string token = ReadTextToken(in);
  if (IsWord(token, "True")) return true;
  if (IsWord(token, "False")) return false;
  return StrToIntDef(token, 0) != 0;
}

bool AtEnd(std::istream& in) { return in.peek() == std::char_traits<char>::eof(); }

const char* BarTypeText(TBarType type) {
  switch (type) {
    case btMenu: return "Menu";
    case btToolbar: return "Toolbar";
    case btHotkeyTable: break;
  }
  return "HotkeyTable";
}

const char* Flag(bool value) { return value ? "-1" : "0"; }

// Reads one server section after its "Server"; false: stop reading the file.
bool ReadServerSection(std::istream& in, TInstalledServers& servers) {
  TServerRecord* server = servers.GetState_Editor_ByName(ReadTextToken(in));
  if (!server) return true;
  if (!IsWord(ReadTextToken(in), "StartupMode")) return false;
  server->StartUpMode = static_cast<TStartUpMode>(ReadTextTokenAsInteger(in));
  while (!AtEnd(in)) {
    const std::string token = ReadTextToken(in);
    if (IsWord(token, "EndServer")) return true;
    if (IsWord(token, "Editor")) {
      TServerWindowKind* kind = server->GetState_WindowKindByName(ReadTextToken(in));
      if (!kind) return false;
      const std::string list = ReadTextToken(in);
      if (!IsWord(list, "AvailableBarsList") && !IsWord(list, "AvailableBars")) return false;
      while (!AtEnd(in)) {
        const std::string barID = ReadTextToken(in);
        if (IsWord(barID, "End")) break;
        const std::string type = ReadTextToken(in);
        kind->SetBarType(barID, IsWord(type, "Menu") ? btMenu : IsWord(type, "Toolbar") ? btToolbar : btHotkeyTable);
      }
    } else if (IsWord(token, "PanelInfo")) {
      TServerPanelInfo* panel = server->GetState_PanelInfoByName(ReadTextToken(in));
      const bool visible = ReadBoolean(in);
      if (panel) panel->SetButtonVisible(visible);
    } else if (IsWord(token, "PanelDockInfo")) {
      TServerPanelInfo* panel = server->GetState_PanelInfoByName(ReadTextToken(in));
      const bool vertical = ReadBoolean(in);
      const bool horizontal = ReadBoolean(in);
      if (panel) {
        panel->SetCanDockVertical(vertical);
        panel->SetCanDockHorizontal(horizontal);
      }
    }
  }
  return true;
}

}  // namespace

void ReadResourceAllocationFile(const std::string& fileName, TInstalledServers& servers) {
  std::ifstream file(fileName, std::ios::binary);
  if (!file) return;
  std::stringstream bytes;
  bytes << file.rdbuf();
  std::istringstream in(AnsiToUtf8(bytes.str()));
  std::string line;
  if (!std::getline(in, line) || AsciiUpperCase(line).find(AsciiUpperCase(kVersionLine)) == std::string::npos) return;
  std::getline(in, line);
  while (!AtEnd(in))
    if (IsWord(ReadTextToken(in), "Server") && !ReadServerSection(in, servers)) return;
}

std::string FormatResourceAllocationFile(const TInstalledServers& servers) {
  const std::string indent5(5, ' '), indent10(10, ' '), indent15(15, ' ');
  std::string text = std::string(kVersionLine) + "\r\n\r\n";
  for (int s = 0; s < servers.NumServers(); ++s) {
    const TServerRecord& server = *servers.GetServer(s);
    text += "Server '" + server.Name + "'\r\n";
    text += indent5 + "StartupMode " + std::to_string(static_cast<int>(server.StartUpMode)) + "\r\n";
    for (int k = 0; k < server.NumWindowKinds(); ++k) {
      const TServerWindowKind& kind = *server.GetServerWindowKind(k);
      text += indent5 + "Editor '" + kind.Name + "'\r\n" + indent10 + "AvailableBarsList\r\n";
      TServerWindowKind::TBarList bars;
      kind.GetAvailableBars(bars);
      for (const auto& [id, type] : bars) text += indent15 + "'" + id + "' " + BarTypeText(type) + "\r\n";
      text += indent10 + "End\r\n";
    }
    for (int p = 0; p < server.NumPanels(); ++p) {
      const TServerPanelInfo& panel = *server.GetServerPanelInfo(p);
      text += indent5 + "PanelInfo '" + panel.FName + "' " + Flag(panel.FButtonVisible) + "\r\n";
      text += indent5 + "PanelDockInfo '" + panel.FName + "' " + Flag(panel.FDockVertical) + " " +
              Flag(panel.FDockHorizontal) + "\r\n";
    }
    text += "EndServer\r\n";
  }
  return Utf8ToAnsi(text);
}

bool WriteResourceAllocationFile(const std::string& fileName, const TInstalledServers& servers, std::string* error) {
  return SaveThroughTemporary(fileName + ".$$$", fileName, FormatResourceAllocationFile(servers), error);
}
