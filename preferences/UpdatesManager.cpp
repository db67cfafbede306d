/*
 * Records a request to reconfigure or update the product and later turns it into one start of the
 * installer. A request checks its values, fetches the session of the current update source and
 * only then sets the state; the pending state decides which other requests are refused. Executing
 * the pending action builds the switch list for that state, writes the session into a private file
 * when the source has one, and starts the program detached. Session files that were left behind
 * are cleared by a separate function, which relies on the same name prefix.
 */
#include "preferences/UpdatesManager.h"

#include <chrono>
#include <filesystem>
#include <random>

#include "base/RT_Exceptions.h"
#include "platform/SafeCall.h"
#include "common/Rt_EDMS.h"
#include "common/Rt_Locations.h"
#include "common/Rt_RuntimeUtils.h"
#include "platform/AtomicFile.h"
#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "platform/NamedObjects.h"
#include "preferences/OptionsManager.h"
#include "preferences/RunCmd64.h"

namespace {

constexpr const char* kInstallerName = "KorvanInstaller.exe";
// The session files' names in the runtime folder: this prefix, the process id, "." and a random
// number.
constexpr const char* kSessionFilePrefix = "installer-session.";
// A session file the installer left is removed at a start this many seconds after it was written
// (a younger one may belong to an installer that has not read it yet).
constexpr int kSessionFileLifetimeSeconds = 60;

bool StartDetached(const std::string& program, const std::vector<std::string>& arguments, std::string& error) {
  TChildProcessOptions options;
  options.Program = program;
  options.Arguments = arguments;
  // A session of its own and the Detach below let the installer go on after this process has
  // ended, which it must, as it is started at shut-down.
  options.NewSession = true;
  TChildProcess process;
  if (!process.Start(options, error)) return false;
  process.Detach();
  return true;
}

// The function-local static is made on first use, so setting a launcher works even during the
// initialisation of other modules. It starts empty, which makes Launch fall back on StartDetached.
TInstallerLauncher& Launcher() {
  static TInstallerLauncher launcher;
  return launcher;
}

// A value the installer reads from its command line: no double quote, no control character.
void CheckSwitchValue(const std::string& what, const std::string& value) {
  // The cast matters where char is signed: the byte 0xC3 of a UTF-8 letter would be -61, below
  // 0x20, and every accented name would be refused.
  for (const char c : value)
    if (c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      throw Exception("The " + what + " \"" + value + "\" holds a double quote or a control character and cannot be "
                      "passed to the installer");
}

// These two build the list elements: Switch("Modify") becomes "-Modify", and ValueSwitch("UI",
// "Simple", false) becomes "-UI:Simple".
TInstallerSwitch Switch(const std::string& name) { return {name, false, {}, false}; }
TInstallerSwitch ValueSwitch(const std::string& name, const std::string& value, bool quoted) {
  return {name, true, value, quoted};
}

// Writes the session into a new file of mode 0600 in the user's runtime folder (mode 0700) and
// answers its path.
std::string WriteSessionFile(const std::string& session) {
  std::string folder, error;
  if (!GetRuntimeFolder(folder, error))
    throw Exception(std::string("Cannot hand the session to ") + kInstallerName + ": " + error);
  std::random_device random;
  // The folder must end with a separator, as none is added here. With process 4321 and the random
  // numbers 17 and 905 the name is "installer-session.4321.17905"; RemoveLeftInstallerSessionFiles
  // finds it by the prefix alone.
  const std::string path = folder + kSessionFilePrefix + std::to_string(platform_fs::GetCurrentProcessId()) + "." +
                           std::to_string(random()) + std::to_string(random());
  if (!ReplaceFileAtomically(path, session, kPrivateFileMode, error))
    throw Exception(std::string("Cannot hand the session to ") + kInstallerName + ": " + error);
  return path;
}

// Starts the installer with the switches; with a session, the switch "-SessionFile" names the file
// that holds it (which goes again when the installer does not start).
void Launch(const std::string& program, std::vector<TInstallerSwitch> switches, const std::string* session) {
  std::string sessionFile;
  // A null pointer means that no session switch is passed at all, while an empty text still writes
  // a file and names it. The file has to exist before the start, because the installer may read it
  // at once.
  if (session) {
    sessionFile = WriteSessionFile(*session);
    switches.push_back(ValueSwitch("SessionFile", sessionFile, true));
  }
  // The first element is the program itself, as is usual for an argument vector; the switches
  // follow it.
  std::vector<std::string> arguments{program};
  for (const std::string& argument : InstallerArgumentList(switches)) arguments.push_back(argument);
  std::string error;
  const TInstallerLauncher& launcher = Launcher();
  const bool started = launcher ? launcher(program, arguments, error) : StartDetached(program, arguments, error);
  if (!started) {
    // A failure to remove the file is dropped, so that the exception reports why the start failed.
    std::string ignored;
    if (!sessionFile.empty()) platform_fs::RemoveFile(sessionFile, ignored);
    throw Exception(std::string("Cannot start ") + kInstallerName + "\r\n" + error);
  }
}

// The session of the portal, when signed in.
std::string PortalSessionID() {
  ComPtr<IClient> client = GetClient();
  if (!client) return {};
  ComPtr<IZebKorvanPortal> portal;
  if (Failed(client->GetPortalSession(portal.Put())) || !portal) return {};
  bool signedIn = false;
  std::string session;
  if (Failed(portal->IsSignedIn(signedIn)) || !signedIn || Failed(portal->GetSessionText(session))) return {};
  return session;
}

// The session of the vault's server manager, when somebody is signed in.
std::string VaultSessionID() {
  ComPtr<IEDMS_ZebServerManager> manager;
  if (Failed(GetEDMSZebServerManager(manager.Put())) || !manager) return {};
  ComPtr<IInterface> login;
  std::string session;
  // The login object only shows that somebody is signed in; the session text itself comes from
  // Slot9.
  if (Failed(manager->Slot8(login.Put())) || !login || Failed(manager->Slot9(session))) return {};
  return session;
}

}  // namespace

// Values stay unquoted because each switch is an element of its own: a schema path with a blank in
// it still arrives as one argument.
std::vector<std::string> InstallerArgumentList(const std::vector<TInstallerSwitch>& switches) {
  std::vector<std::string> arguments;
  for (const TInstallerSwitch& s : switches) arguments.push_back("-" + s.Name + (s.HasValue ? ":" + s.Value : ""));
  return arguments;
}

std::string InstallerCommandLineText(const std::vector<TInstallerSwitch>& switches) {
  std::string text;
  for (const TInstallerSwitch& s : switches) {
    if (!text.empty()) text += ' ';
    text += "-" + s.Name;
    // Nothing is escaped inside the quotes, so a double quote in a value would end it early;
    // CheckSwitchValue refuses such schema names and identifiers. The schema "/tmp/a b" gives
    // -Schema:"/tmp/a b".
    if (s.HasValue) text += ":" + (s.Quoted ? "\"" + s.Value + "\"" : s.Value);
  }
  return text;
}

void SetInstallerLauncher(TInstallerLauncher launcher) { Launcher() = std::move(launcher); }

ComPtr<IUpdatesManager> CreateUpdatesManager() { return ComPtr<IUpdatesManager>(NewInstance<TUpdatesManager>()); }

// ---- Requests -------------------------------------------------------------------------------------

HRESULT TUpdatesManager::GetInstallationReleaseFileName(std::string& fileName) {
  return SafeCallText(fileName, [] { return SpecialFolder_Installation() + "Installation.Release"; });
}

HRESULT TUpdatesManager::GetSchemaFileName(std::string& fileName) {
  // While a reconfiguration is pending the requested schema is answered; in both other states it
  // is the installation's release file.
  if (FState == TState::Reconfigure) return SafeCallText(fileName, [this] { return FSchemaFileName; });
  return GetInstallationReleaseFileName(fileName);
}

HRESULT TUpdatesManager::RequestReconfigure(const std::string& schemaFileName) {
  return SafeCall([&] {
    if (FState == TState::InstallUpdate) throw Exception("Cannot reconfigure product while installation of update pending");
    CheckSwitchValue("schema file name", schemaFileName);
    // The members are assigned only after the checks and the session lookup have passed, so a
    // refused request leaves an earlier reconfiguration as it was.
    std::string session = GetSourceSessionID();
    CheckSwitchValue("session text", session);
    FSchemaFileName = schemaFileName;
    FSessionID = std::move(session);
    FState = TState::Reconfigure;
  });
}

HRESULT TUpdatesManager::RequestUpdate(const std::string& installerFileName) {
  return SafeCall([&] {
    if (FState == TState::Reconfigure) throw Exception("Cannot update product while reconfiguration is pending");
    if (FState == TState::InstallUpdate) throw Exception("Product already running update");
    // The session is fetched now and kept until shut-down; signing out in between does not change
    // the text that is handed over.
    std::string session = GetSourceSessionID();
    CheckSwitchValue("session text", session);
    FPendingUpdateInstaller = installerFileName;
    FSessionID = std::move(session);
    FState = TState::InstallUpdate;
  });
}

HRESULT TUpdatesManager::Reserved7(int32_t, int32_t) { return S_OK; }
HRESULT TUpdatesManager::Reserved8(int32_t, int32_t) { return S_OK; }

// ---- Sessions -------------------------------------------------------------------------------------

int32_t TUpdatesManager::UpdatesSource() {
  // A new options manager is asked on each call, so a changed option counts from the next call on.
  // Without a reader the source stays 0, the portal. A failing read raises, which makes a request
  // fail.
  ComPtr<TOptionsManager> options(NewInstance<TOptionsManager>());
  ComPtr<IOptionsReader> reader;
  OleCheck(options->GetOptionsReader("ExtensionManager", "", reader.Put()));
  int32_t source = 0;
  if (reader) OleCheck(reader->ReadInteger("AutoUpdatePrefs", "UpdatesSource", 0, source));
  return source;
}

std::string TUpdatesManager::GetSourceSessionID() {
  // The sources handled here must match those in PassesSession. Source 2, for example, gives an
  // empty session here and no session switch there.
  switch (UpdatesSource()) {
    case 0:
      return PortalSessionID();
    case 1:
      return VaultSessionID();
    default:
      return {};
  }
}

// ---- The installer --------------------------------------------------------------------------------

std::string TUpdatesManager::ReconfigureInstallerFile() { return NativeProgramFile(SpecialFolder_Installation() + kInstallerName); }

bool TUpdatesManager::PassesSession() {
  const int32_t source = UpdatesSource();
  return source == 0 || source == 1;
}

// The schema name was already checked by RequestReconfigure; only the identifier, read now, still
// needs it. Launch appends the session switch after these.
std::vector<TInstallerSwitch> TUpdatesManager::ReconfigureSwitches() const {
  const std::string uniqueID = GetInstallationUniqueID();
  CheckSwitchValue("installation's unique identifier", uniqueID);
  std::vector<TInstallerSwitch> switches{Switch("Modify"),
                                         ValueSwitch("UniqueID", uniqueID, true),
                                         ValueSwitch("Schema", FSchemaFileName, true),
                                         Switch("AutoInstall"),
                                         ValueSwitch("ProcessID", std::to_string(platform_fs::GetCurrentProcessId()), false),
                                         ValueSwitch("UI", "Simple", false)};
  return switches;
}

std::vector<TInstallerSwitch> TUpdatesManager::UpdateSwitches() const {
  const std::string uniqueID = GetInstallationUniqueID();
  CheckSwitchValue("installation's unique identifier", uniqueID);
  std::vector<TInstallerSwitch> switches{Switch("Update"),
                                         ValueSwitch("UniqueID", uniqueID, true),
                                         Switch("AutoInstall"),
                                         ValueSwitch("ProcessID", std::to_string(platform_fs::GetCurrentProcessId()), false),
                                         ValueSwitch("UI", "Simple", false),
                                         Switch("SelfRemove")};
  return switches;
}

void TUpdatesManager::LaunchReconfigure() {
  try {
    Launch(ReconfigureInstallerFile(), ReconfigureSwitches(), PassesSession() ? &FSessionID : nullptr);
  } catch (const std::exception& e) {
    // Catching here keeps the error from reaching SafeCall in ExecutePendingAction, while
    // LaunchUpdate lets it through.
    ShowErrorBox(e.what());
  }
}

void TUpdatesManager::LaunchUpdate() {
  Launch(NativeProgramFile(FPendingUpdateInstaller), UpdateSwitches(), PassesSession() ? &FSessionID : nullptr);
}

void RemoveLeftInstallerSessionFiles() {
  namespace fs = std::filesystem;
  std::string folder, error;
  std::vector<std::string> names;
  if (!GetRuntimeFolder(folder, error) || !platform_fs::ListFolder(folder, names, error)) return;
  // The time comes from the file clock, so it can be compared with the write times below.
  const auto now = fs::file_time_type::clock::now();
  for (const std::string& name : names) {
    // A search limited to position 0 tests whether the name starts with the prefix. The process id
    // is not looked at, so files of earlier runs are matched too.
    if (name.rfind(kSessionFilePrefix, 0) != 0) continue;
    std::error_code ec;
    const fs::file_time_type written = fs::last_write_time(folder + name, ec);
    // A file that vanished since the listing sets ec and is skipped. One written 59 seconds ago
    // stays, one of 60 seconds goes.
    if (ec || now - written < std::chrono::seconds(kSessionFileLifetimeSeconds)) continue;
    platform_fs::RemoveFile(folder + name, error);
  }
}

HRESULT TUpdatesManager::ExecutePendingAction() {
  return SafeCall([this] {
    // The state is not reset afterwards, so a second call would start the installer again.
    switch (FState) {
      case TState::Reconfigure:
        LaunchReconfigure();
        break;
      case TState::InstallUpdate:
        LaunchUpdate();
        break;
      case TState::Nothing:
        break;
    }
  });
}
