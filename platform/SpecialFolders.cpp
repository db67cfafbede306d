/*
 * Works out per-user, shared and temporary folders from environment variables, the account
 * database and the user's "user-dirs.dirs" file. Most lookups try an absolute environment path
 * first and fall back to a name below the home folder; an empty string means unknown and is passed
 * up through the helpers. ForceUserFolder and GetUserTempFolder go further and create folders,
 * leaving the ownership and permission checks to platform_fs. The installation folder is the one
 * piece of state kept between calls, behind its own mutex.
 */
#include "platform/SpecialFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/DynamicLibrary.h"
#include "platform/FileSystem.h"

namespace {

// A lone "/" is kept, so the root never turns into an empty string, which would read as unknown.
// "/a//" becomes "/a".
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// An environment variable that holds an absolute path; empty otherwise (the XDG rules ignore
// relative paths).
std::string AbsoluteEnvPath(const char* name) {
  const char* v = std::getenv(name);
  if (!v || v[0] != '/') return {};
  return WithoutTrailingSlashes(v);
}

// Asks the account database for the process's real user id. getpwuid_r reports ERANGE when the
// buffer is too small, so the buffer is doubled until the entry fits, for example from 16384 to
// 32768 bytes. The text of pw_dir lies in that buffer, so it is copied into a string before the
// buffer goes away.
std::string AccountHomeFolder() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf may answer -1 when it has no limit to give; 16384 is then the first size tried.
  std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
  struct passwd pw {};
  struct passwd* found = nullptr;
  while (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == ERANGE) buf.resize(buf.size() * 2);
  if (!found || !found->pw_dir || found->pw_dir[0] != '/') return {};
  return WithoutTrailingSlashes(found->pw_dir);
}

std::string UnderHome(const char* relative) {
  std::string home = GetHomeFolder();
  if (home.empty()) return {};
  // A home of "/" counts as empty here, so the result is "/.config" and not "//.config".
  return (home == "/" ? std::string() : home) + "/" + relative;
}

// The value of one entry of "user-dirs.dirs": a line NAME="$HOME/..." or NAME="/...", shell quoting
// with backslash escapes. Answers empty when the entry is missing or not in one of those forms.
std::string UserDirsEntry(std::string_view name) {
  std::string config = SpecialFolder_ApplicationData();
  if (config.empty()) return {};
  // A missing file needs no special case: the first getline fails and the answer is empty.
  std::ifstream in(config + "/user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] == '#') continue;
    if (line.compare(i, name.size(), name) != 0) continue;
    i += name.size();
    // The name matched so far may be the start of a longer one; demanding "=" right after it rules
    // that out.
    if (i >= line.size() || line[i] != '=') continue;
    ++i;
    std::string value;
    bool quoted = i < line.size() && line[i] == '"';
    if (quoted) ++i;
    for (; i < line.size(); ++i) {
      char c = line[i];
      if (quoted && c == '"') break;
      // Without quotes the value ends at the first blank or at a comment sign.
      if (!quoted && (c == ' ' || c == '\t' || c == '#')) break;
      // The character after a backslash is taken as it is, so \" inside quotes adds a quote and
      // does not end the value.
      if (c == '\\' && i + 1 < line.size()) c = line[++i];
      value += c;
    }
    std::string home = GetHomeFolder();
    if (value == "$HOME") return home;
    if (value.rfind("$HOME/", 0) == 0) {
      if (home.empty()) return {};
      // Position 5 is just past "$HOME", so the slash stays: "$HOME/Desk" with home "/home/u"
      // gives "/home/u/Desk".
      return WithoutTrailingSlashes((home == "/" ? std::string() : home) + value.substr(5));
    }
    if (!value.empty() && value[0] == '/') return WithoutTrailingSlashes(value);
    // The first line that assigns the name decides. An unusable value ends the search here, and
    // UserFolder then takes its fallback.
    return {};
  }
  return {};
}

std::string UserFolder(std::string_view entry, const char* fallback) {
  std::string folder = UserDirsEntry(entry);
  return folder.empty() ? UnderHome(fallback) : folder;
}

const char* UserFolderKindName(TUserFolderKind kind) {
  switch (kind) {
    case TUserFolderKind::Configuration:
      return "configuration";
    case TUserFolderKind::Data:
      return "data";
    case TUserFolderKind::Cache:
      return "cache";
  }
  return "per-user";
}

std::string UserFolderOfKind(TUserFolderKind kind) {
  switch (kind) {
    case TUserFolderKind::Configuration:
      return SpecialFolder_ApplicationData();
    case TUserFolderKind::Data:
      return SpecialFolder_LocalApplicationData();
    case TUserFolderKind::Cache:
      return SpecialFolder_UserCache();
  }
  // Reached for a value outside the enumerators; ForceUserFolder then refuses because its base is
  // empty.
  return {};
}

std::mutex installationMutex;
// Either empty, meaning not set, or a path ending in "/". InstallationSubfolder relies on that
// slash when it appends its relative name. Read and written under installationMutex.
std::string installationFolder;

std::string InstallationSubfolder(const char* relative) {
  std::string base = GetInstallationFolder();
  return base.empty() ? std::string() : base + relative;
}

}  // namespace

std::string GetHomeFolder() {
  std::string home = AbsoluteEnvPath("HOME");
  return home.empty() ? AccountHomeFolder() : home;
}

std::string SpecialFolder_ApplicationData() {
  std::string v = AbsoluteEnvPath("XDG_CONFIG_HOME");
  return v.empty() ? UnderHome(".config") : v;
}

std::string SpecialFolder_LocalApplicationData() {
  std::string v = AbsoluteEnvPath("XDG_DATA_HOME");
  return v.empty() ? UnderHome(".local/share") : v;
}

std::string SpecialFolder_UserCache() {
  std::string v = AbsoluteEnvPath("XDG_CACHE_HOME");
  return v.empty() ? UnderHome(".cache") : v;
}

bool ForceUserFolder(TUserFolderKind kind, const std::string& relative, std::string& folder, std::string& error) {
  const std::string base = UserFolderOfKind(kind);
  if (base.empty()) {
    error = std::string("The user's ") + UserFolderKindName(kind) + " folder is unknown (no home folder)";
    return false;
  }
  if (!ForceFolders(base, 0700, error)) return false;
  // For the root the path starts empty, as each name brings its own slash. If no name follows, the
  // base itself is answered at the end.
  std::string path = base == "/" ? std::string() : base;
  size_t at = 0;
  // Takes one name per round and skips empty ones. For "a//b" the pieces are "a", "" and "b"; at
  // then becomes 5, past the length 4, and the loop ends. Going from the top down means that each
  // folder has passed its check before anything is made inside it.
  while (at <= relative.size()) {
    size_t end = relative.find('/', at);
    if (end == std::string::npos) end = relative.size();
    const std::string name = relative.substr(at, end - at);
    at = end + 1;
    if (name.empty()) continue;
    // Either name would make the path differ from the chain of folders checked one by one, and
    // ".." could climb above the base.
    if (name == "." || name == "..") {
      error = "The folder \"" + relative + "\" is refused: it must stay below the user's " + UserFolderKindName(kind) +
              " folder";
      return false;
    }
    path += "/" + name;
    // A link there is followed: the folder it leads to must be the user's own too.
    if (!platform_fs::EnsureOwnFolder(path, {true, 022, "its group or other users may write to it"}, error)) return false;
  }
  folder = path.empty() ? base : path;
  return true;
}

std::string SpecialFolder_Desktop() { return UserFolder("XDG_DESKTOP_DIR", "Desktop"); }
std::string SpecialFolder_MyDocuments() { return UserFolder("XDG_DOCUMENTS_DIR", "Documents"); }
std::string SpecialFolder_CommonDocumnetTemplates() { return UserFolder("XDG_TEMPLATES_DIR", "Templates"); }

std::string SpecialFolder_AllUserApplicationData() { return InstallationSubfolder("AllUsers/ApplicationData"); }
std::string SpecialFolder_AllUserDocuments() { return InstallationSubfolder("AllUsers/Documents"); }
std::string SpecialFolder_TemplatesForAllUsers() { return InstallationSubfolder("AllUsers/Templates"); }

std::string SpecialFolder_Windows() { return {}; }

std::string GetSystemTempFolder() {
  std::string v = AbsoluteEnvPath("TMPDIR");
  return v.empty() ? std::string("/tmp") : v;
}

namespace {

// Makes the folder and the parents it lacks, each with mode 0700 (as the creation mask allows);
// false with a message naming the one that cannot be made.
bool MakeFolderWithParents(const std::string& folder, std::string& error) {
  // Starts at 1 so that the leading slash does not yield an empty part. "/a/b" gives "/a" at end 2
  // and "/a/b" at end 4. An existing name is accepted here whatever it is; GetUserTempFolder
  // checks the folder it then makes inside.
  for (size_t end = 1; end <= folder.size(); ++end) {
    if (end < folder.size() && folder[end] != '/') continue;
    const std::string part = folder.substr(0, end);
    if (::mkdir(part.c_str(), 0700) == 0 || errno == EEXIST) continue;
    error = "Cannot create the folder \"" + part + "\": " + std::string(std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace

bool GetUserTempFolder(std::string& folder, std::string& error) {
  // The effective user id keeps the folders of different users apart in a shared temporary folder.
  const std::string name = "zeb-" + std::to_string(::geteuid());
  const std::string tmp = GetSystemTempFolder();
  const std::string shared = (tmp == "/" ? "" : tmp) + "/" + name;
  // Kept although the second place may still succeed: if that fails too, the message gives both
  // reasons.
  std::string refused;
  if (platform_fs::EnsurePrivateFolder(shared, refused)) {
    folder = shared;
    return true;
  }
  // The user's own place for it: nobody else can have made a folder there.
  std::string base = AbsoluteEnvPath("XDG_RUNTIME_DIR");
  if (base.empty()) base = SpecialFolder_UserCache();
  if (base.empty()) {
    error = refused + "; no runtime or cache folder is known to take its place";
    return false;
  }
  const std::string own = (base == "/" ? "" : base) + "/" + name;
  std::string ownError;
  // The parents must exist before the private folder can be made. The || stops at the first
  // failure, so ownError describes that one.
  if (!MakeFolderWithParents(base, ownError) || !platform_fs::EnsurePrivateFolder(own, ownError)) {
    error = refused + "; " + ownError;
    return false;
  }
  folder = own;
  return true;
}

void SetInstallationFolder(const std::string& folder) {
  std::lock_guard lock(installationMutex);
  installationFolder = folder.empty() ? std::string() : WithoutTrailingSlashes(folder);
  // The root still ends in its slash after trimming and must not get a second one. "/opt/app//" is
  // trimmed to "/opt/app" and stored as "/opt/app/".
  if (!installationFolder.empty() && installationFolder.back() != '/') installationFolder += '/';
}

std::string GetInstallationFolder() {
  {
    // The lock covers just the stored value and is released before the program's path is looked
    // up.
    std::lock_guard lock(installationMutex);
    if (!installationFolder.empty()) return installationFolder;
  }
  std::string program = GetProgramFilePath();
  size_t slash = program.rfind('/');
  if (slash == std::string::npos) return {};
  // Keeps the slash: "/opt/app/prog" gives "/opt/app/".
  return program.substr(0, slash + 1);
}
