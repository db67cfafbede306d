/*
 * Carries the servers' start-up modes, bar types and panel flags between the records and a text of
 * words. Reading decodes the bytes, checks the first line, then takes word after word from one
 * shared position and changes the records as it goes, so a stop halfway undoes nothing. Writing
 * builds the whole text in memory before it is saved. The reader relies on the order of words
 * within an entry, so FormatResourceAllocationFile and ReadServerSection must be changed together.
 */
#include "client/ResourceAllocation.h"

#include <string_view>

#include "catalog/ResourceFiles.h"
#include "catalog/ServerRecords.h"
#include "base/RT_Numbers.h"
#include "base/RT_Text.h"
#include "common/Rt_Util.h"
#include "platform/CodePages.h"
#include "platform/FileSystem.h"

namespace {

constexpr std::string_view kVersionLine = "Resource Allocation File - Version 2.0";

bool IsWord(std::string_view token, std::string_view word) { return SameTextTrimmed(token, word); }

// The file's text and how far it has been read.
struct TAllocationText {
  std::string text;
  size_t pos = 0;

  std::string_view Token() { return ReadTextToken(text, pos); }
  int32_t TokenAsInteger() { return ReadTextTokenAsInteger(text, pos); }
  bool AtEnd() const { return pos >= text.size(); }
  // The rest of the line (without its LF) and the reading moved past the LF; false when nothing is
  // left (as getline fails then).
  bool Line(std::string_view& line) {
    // The line handed back is a view into text and holds only as long as text is not changed.
    if (AtEnd()) return false;
    const size_t lf = text.find('\n', pos);
    const size_t end = lf == std::string::npos ? text.size() : lf;
    line = std::string_view(text).substr(pos, end - pos);
    pos = lf == std::string::npos ? text.size() : lf + 1;
    return true;
  }
};

// Takes one word as a flag: True and False in words, otherwise a number where anything but zero is
// true. The writer's "-1" therefore reads as true and its "0" as false; a word that is no number
// counts as false.
bool ReadBoolean(TAllocationText& in) {
  const std::string_view token = in.Token();
  if (IsWord(token, "True")) return true;
  if (IsWord(token, "False")) return false;
  return StrToIntDef(token, 0) != 0;
}

const char* BarTypeText(TBarType type) {
  switch (type) {
    case btMenu: return "Menu";
    case btToolbar: return "Toolbar";
    case btHotkeyTable: break;
  }
  // Also reached by a value outside the enumeration, just as the reader takes any unknown type
  // word for a hotkey table.
  return "HotkeyTable";
}

const char* Flag(bool value) { return value ? "-1" : "0"; }

// Reads one server section after its "Server"; false: stop reading the file.
bool ReadServerSection(TAllocationText& in, TInstalledServers& servers) {
  TServerRecord* server = servers.GetState_Editor_ByName(in.Token());
  // An unknown server does not end the reading: the caller's loop passes over the words of its
  // section until it meets the next "Server".
  if (!server) return true;
  if (!IsWord(in.Token(), "StartupMode")) return false;
  server->StartUpMode = static_cast<TStartUpMode>(in.TokenAsInteger());
  while (!in.AtEnd()) {
    const std::string_view token = in.Token();
    if (IsWord(token, "EndServer")) return true;
    if (IsWord(token, "Editor")) {
      TServerWindowKind* kind = server->GetState_WindowKindByName(in.Token());
      if (!kind) return false;
      const std::string_view list = in.Token();
      // Both spellings are accepted; the writer uses the first.
      if (!IsWord(list, "AvailableBarsList") && !IsWord(list, "AvailableBars")) return false;
      // The list is pairs of bar and type, as in 'Main' Menu, up to the word End. End is looked
      // for only where a bar's name is due, before a type is taken, so the pairs stay in step.
      while (!in.AtEnd()) {
        const std::string_view barID = in.Token();
        if (IsWord(barID, "End")) break;
        const std::string_view type = in.Token();
        kind->SetBarType(std::string(barID),
                         IsWord(type, "Menu") ? btMenu : IsWord(type, "Toolbar") ? btToolbar : btHotkeyTable);
      }
    } else if (IsWord(token, "PanelInfo")) {
      TServerPanelInfo* panel = server->GetState_PanelInfoByName(in.Token());
      // Read even when the panel is unknown, so that the position moves past the flag and the next
      // word is a keyword again.
      const bool visible = ReadBoolean(in);
      if (panel) panel->SetButtonVisible(visible);
    } else if (IsWord(token, "PanelDockInfo")) {
      TServerPanelInfo* panel = server->GetState_PanelInfoByName(in.Token());
      // Vertical comes before horizontal, as the writer puts them; both are taken before the panel
      // is tested, for the same reason as above.
      const bool vertical = ReadBoolean(in);
      const bool horizontal = ReadBoolean(in);
      if (panel) {
        panel->SetCanDockVertical(vertical);
        panel->SetCanDockHorizontal(horizontal);
      }
    }
  }
  // The text ended without "EndServer"; what was read counts, and the caller's loop ends by
  // itself.
  return true;
}

}  // namespace

void ReadResourceAllocationFile(const std::string& fileName, TInstalledServers& servers) {
  std::string bytes;
  int errorNumber = 0;
  bool openFailed = false;
  if (!platform_fs::ReadAllFileBytes(fileName, bytes, errorNumber, openFailed)) return;
  TAllocationText in{AnsiToUtf8(bytes)};
  std::string_view line;
  // The phrase may stand anywhere in the first line and in any case. An exact comparison would
  // fail on the writer's own files, because Line leaves the CR at the end.
  if (!in.Line(line) || AsciiUpperCase(line).find(AsciiUpperCase(kVersionLine)) == std::string::npos) return;
  // Passes over the second line, which the writer leaves blank; sections are looked for from the
  // third line on.
  in.Line(line);
  while (!in.AtEnd())
    if (IsWord(in.Token(), "Server") && !ReadServerSection(in, servers)) return;
}

std::string FormatResourceAllocationFile(const TInstalledServers& servers) {
  const std::string indent5(5, ' '), indent10(10, ' '), indent15(15, ' ');
  std::string text = std::string(kVersionLine) + "\r\n\r\n";
  for (int s = 0; s < servers.NumServers(); ++s) {
    const TServerRecord& server = *servers.GetServer(s);
    text += "Server '" + server.Name + "'\r\n";
    // Stored as the number of the enumeration value, so renumbering TStartUpMode would change the
    // meaning of files already written.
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
