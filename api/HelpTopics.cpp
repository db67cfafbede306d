/*
 * Gathers help files from the program's and the extensions' Help folders, parses them into
 * case-insensitive maps and answers lookups from those maps. A help request passes the time guard
 * in GetHelpTopic, then Lookup, which asks the THelpTopic objects in load order, and comes back as
 * an address with the encoded alias appended. Server names take a parallel path through
 * TServerDlls, which shares the folder walk and the line splitting. The two process-wide objects
 * keep what they have read until ResetHelpTopics, so files changed in between go unnoticed.
 */
#include "api/HelpTopics.h"

#include <chrono>

#include "common/Rt_EDMS.h"
#include "common/Rt_Locations.h"
#include "common/Rt_RuntimeUtils.h"
#include "platform/AtomicFile.h"
#include "common/rt_FileUtil.h"
#include "platform/FileSystem.h"
#include "preferences/SystemPreferences.h"
#include "platform/DebugOutput.h"

namespace {

constexpr uint64_t kHelpGuardMs = 500;
constexpr const char* kServerDllsFileName = "ServerDlls.txt";

// Drops every character up to code 32 at both ends.
std::string TrimText(const std::string& text) {
  // The unsigned casts in the loops keep UTF-8 bytes from 128 up from counting as negative and
  // being trimmed. A text of nothing but blanks gives an empty string.
  size_t first = 0, last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= 32) ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32) --last;
  return text.substr(first, last - first);
}

// The file's lines (UTF-8, a byte-order mark dropped); none when it cannot be read.
std::vector<std::string> SplitLines(std::string text) {
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  std::vector<std::string> lines;
  size_t start = 0;
  // The <= lets the piece after the last line feed through, even when it is empty: "a\n" gives "a"
  // and "". Empty text gives one empty line, which both parsers skip because it has no "=".
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // Takes off the carriage return of a CR LF line ending.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// A read error is dropped and looks the same as an empty file.
std::string ReadTextOf(const std::string& fileName) {
  std::string bytes, error;
  if (!ReadWholeFile(fileName, bytes, error)) return {};
  return bytes;
}

// Only a "//" in the first two characters counts; an indented one is parsed as an ordinary line.
bool IsComment(const std::string& line) { return line.compare(0, 2, "//") == 0; }

uint64_t SteadyTicks() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The Help folder of the program and of every active extension whose Help folder exists.
// The extensions registry stays locked while it is walked.
std::vector<std::string> HelpFolders() {
  // The program's folder goes in without an existence check, so LoadFolder and ReadTextOf have to
  // cope with a missing one.
  std::vector<std::string> folders{SpecialFolder_KorvanHelp()};
  ComPtr<IPluginsRegistry> registry;
  if (ComPtr<IClient> client = GetClient()) client->GetPluginsRegistry(registry.Put());
  // Locked before the try block, so a failed lock raises without an unlock that has no matching
  // lock.
  if (registry) OleCheck(registry->Lock());
  try {
    ForEachActiveExtension([&](const std::string& folder, bool&) {
      // Plain joining: the extension's folder must already end in a separator.
      const std::string help = folder + "Help/";
      if (DirectoryExists(help)) folders.push_back(help);
    });
  } catch (...) {
    // The result is ignored here so that the exception under way, not an unlock error, reaches the
    // caller.
    if (registry) registry->Unlock();
    throw;
  }
  if (registry) OleCheck(registry->Unlock());
  return folders;
}

// "HelpTrace" lines go to the design workspace's message list when there is one.
void TraceHelp(const std::string& text) {
  // Tracing is optional: without a client, a workspace or a message list the text is quietly
  // dropped.
  ComPtr<IClient> client = GetClient();
  if (!client) return;
  ComPtr<IZebWorkSpace> workspace;
  if (Failed(client->GetWorkspace(workspace.Put())) || !workspace) return;
  ComPtr<IWorkspaceMessageList> messages = workspace.As<IWorkspaceMessageList>();
  if (!messages) return;
  OleCheck(messages->AddMessage("HelpTrace", text, GetProductName(), "", "", "", 0));
}

std::unique_ptr<THelpTopics>& HelpTopicsInstance() {
  static std::unique_ptr<THelpTopics> instance;
  return instance;
}

std::unique_ptr<TServerDlls>& ServerDllsInstance() {
  static std::unique_ptr<TServerDlls> instance;
  return instance;
}

}  // namespace

// ---- THelpTopic ---------------------------------------------------------------------------------

THelpTopic::THelpTopic(const std::string& fileName) { ReadText(ReadTextOf(fileName)); }

std::unique_ptr<THelpTopic> THelpTopic::FromText(const std::string& text) {
  std::unique_ptr<THelpTopic> file(new THelpTopic());
  file->ReadText(text);
  return file;
}

void THelpTopic::ReadText(const std::string& text) {
  for (const std::string& line : SplitLines(text)) {
    if (IsComment(line)) continue;
    // Splits at the last "=", so an alias may contain one but a topic may not: "a=b=c" gives alias
    // "a=b" and topic "c".
    const size_t equals = line.rfind('=');
    if (equals == std::string::npos) continue;
    const std::string name = TrimText(line.substr(0, equals));
    const std::string value = TrimText(line.substr(equals + 1));
    if (name.empty() || value.empty()) continue;
    // These two settings overwrite, so their last line in the file wins, whereas an alias keeps
    // its first.
    if (SameText(name, "HelpRootURL"))
      FHelpRootURL = value;
    else if (SameText(name, "HelpSuffix"))
      FHelpSurfix = value;
    else
      FIDsList.emplace(name, std::make_unique<THelpTopicItem>(value));  // the first line of an alias wins
  }
}

bool THelpTopic::FindHelpTopic(const std::string& alias, std::string& topic) const {
  const auto found = FIDsList.find(alias);
  if (found == FIDsList.end()) return false;
  // Joined at lookup time rather than while reading, which lets the root and suffix lines stand
  // after the aliases they apply to. No separator is added between the parts.
  topic = FHelpRootURL + found->second->HelpTopic + FHelpSurfix;
  return true;
}

// ---- THelpTopics --------------------------------------------------------------------------------

THelpTopics::THelpTopics() : FTicks(&SteadyTicks) {}
THelpTopics::~THelpTopics() = default;

void THelpTopics::Add(std::unique_ptr<THelpTopic> file) {
  if (file) FHelpTopicList.push_back(std::move(file));
}

// Each form of the alias is tried in the whole list before it is shortened, so an exact match in a
// later file beats a shorter one in an earlier file. "Form.Button.Click" is followed by
// "Form.Button" and then "Form".
bool THelpTopics::Lookup(const std::string& alias, std::string& topic) const {
  std::string tried = alias;
  for (;;) {
    for (const auto& file : FHelpTopicList)
      if (file->FindHelpTopic(tried, topic)) return true;
    const size_t dot = tried.rfind('.');
    // A dot in first place ends the search as well, since cutting there would leave an empty
    // alias.
    if (dot == std::string::npos || dot == 0) return false;
    tried.erase(dot);
  }
}

bool THelpTopics::GetHelpTopic(const std::string& alias, std::string& topic) {
  topic.clear();
  const uint64_t now = FTicks();
  // FCalled lets the first call through whatever the clock shows, as FLastCall then holds no real
  // time.
  const bool guarded = FCalled && now - FLastCall < kHelpGuardMs;
  FCalled = true;
  // Refused calls restart the interval too: with calls at 0, 400 and 800 ms the last two are both
  // refused, because 800 - 400 is below 500.
  FLastCall = now;
  if (guarded) return false;
  std::string found;
  const bool ok = Lookup(alias, found);
  // The alias is appended as the caller gave it, even when a shortened form of it matched.
  if (ok) topic = found + "/?help-data=" + EncodeHelpAlias(alias);
  if (GetSystemPreferences().HelpTrace) {
    if (!ok)
      TraceHelp("\"" + alias + "\" - Can not find any topic to use");
    else
      TraceHelp("Requested topic: \"" + alias + "\" Displaying topic: \"" + topic + "\"");
  }
  return ok;
}

// ---- TZebHelpTopics -----------------------------------------------------------------------------

TZebHelpTopics::TZebHelpTopics() {
  for (const std::string& folder : HelpFolders()) LoadFolder(folder);
}

void TZebHelpTopics::LoadFolder(const std::string& helpFolder) {
  std::vector<std::string> names;
  std::string error;
  if (!platform_fs::ListFolder(helpFolder, names, error)) {
    // A help folder that is not installed holds no topics; one that is there but cannot be read is
    // told to the debugger output.
    if (DirectoryExists(helpFolder)) OutputDebugString("The help topics in \"" + helpFolder + "\" cannot be listed: " + error);
    return;
  }
  for (const std::string& name : names) {
    // The length test must come first: for a name under 7 characters, size() - 7 would wrap and
    // substr would throw.
    if (name.size() < 7 || !SameText(std::string_view(name).substr(name.size() - 7), ".HelpID")) continue;
    const std::string path = helpFolder + name;
    // A folder can carry the extension too and is not a topic file.
    if (DirectoryExists(path)) continue;
    Add(std::make_unique<THelpTopic>(path));
  }
}

// ---- TServerDlls --------------------------------------------------------------------------------

TServerDlls::TServerDlls() {
  for (const std::string& folder : HelpFolders()) AddFile(folder + kServerDllsFileName);
}

void TServerDlls::AddFile(const std::string& fileName) { AddText(ReadTextOf(fileName)); }

void TServerDlls::AddText(const std::string& text) {
  for (const std::string& line : SplitLines(text)) {
    if (IsComment(line)) continue;
    // Splits at the first "=", unlike the help-topic files, so a later "=" stays part of the
    // library list.
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string server = TrimText(line.substr(0, equals));
    if (server.empty()) continue;
    // Finds the server's set or creates it, which is how repeated lines merge. A server with an
    // empty list still gets an entry.
    auto& libraries = FServerDlls[server];
    const std::string list = line.substr(equals + 1);
    size_t start = 0;
    // The <= also takes the piece after the last comma. "a.dll, ,b.dll" yields "a.dll", a blank
    // that is skipped, and "b.dll".
    while (start <= list.size()) {
      size_t comma = list.find(',', start);
      if (comma == std::string::npos) comma = list.size();
      const std::string library = TrimText(list.substr(start, comma - start));
      if (!library.empty()) libraries.insert(library);
      start = comma + 1;
    }
  }
}

// Searches server by server, since the map is keyed by server and not by library. serverName is
// empty when nothing matches.
bool TServerDlls::GetServerName(const std::string& dllName, std::string& serverName) const {
  serverName.clear();
  for (const auto& [server, libraries] : FServerDlls) {
    if (libraries.count(dllName)) {
      serverName = server;
      return true;
    }
  }
  return false;
}

// The names come out sorted without regard to case, not in file order, because they are kept in a
// set.
std::vector<std::string> TServerDlls::Libraries(const std::string& serverName) const {
  const auto found = FServerDlls.find(serverName);
  if (found == FServerDlls.end()) return {};
  return {found->second.begin(), found->second.end()};
}

// ---- Process-wide objects -----------------------------------------------------------------------

THelpTopics& ZebHelpTopics() {
  auto& instance = HelpTopicsInstance();
  // If the constructor raises, the pointer stays empty and the next call tries again.
  if (!instance) instance = std::make_unique<TZebHelpTopics>();
  return *instance;
}

TServerDlls& ZebServerDlls() {
  auto& instance = ServerDllsInstance();
  if (!instance) instance = std::make_unique<TServerDlls>();
  return *instance;
}

// References obtained earlier from ZebHelpTopics or ZebServerDlls dangle after this call.
void ResetHelpTopics() {
  HelpTopicsInstance().reset();
  ServerDllsInstance().reset();
}

std::string EncodeHelpAlias(const std::string& alias) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  // Works on bytes, so a UTF-8 character of several bytes becomes several escapes: a blank gives
  // "%20" and "é" gives "%C3%A9". The unsigned type keeps c >> 4 within the 16 digits of kHex.
  for (unsigned char c : alias) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~';
    if (plain) {
      encoded += static_cast<char>(c);
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 15];
    }
  }
  return encoded;
}
