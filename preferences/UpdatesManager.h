// The updates launcher: a plug-in asks for a reconfiguration of the installed product or for a
// product update while the environment runs; the request is only recorded, and the product's
// installer is started when the application object shuts down, detached in a session of its own,
// with the switches that say what to do, which installation to change, which process started it and
// which portal or vault session to use.
//
// The installer gets its switches as a list, one element per switch with its value unquoted (what it
// sees after its own parsing); CommandLineText gives the same list as one line with the values in
// double quotes. The session text never goes on the command line, which every user of the machine
// can read: when the update source is the portal or the vault, it is written into a new file of
// mode 0600 in the user's runtime folder (mode 0700), and the last switch, "-SessionFile:<path>",
// names that file (which is empty when nobody is signed in). The installer reads the file and deletes it;
// one it left is removed at a later start (RemoveLeftInstallerSessionFiles).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/RT_AbstractObject.h"
#include "common/RT_ClientServerInterface.h"

// The host's own side of the updates manager (no plug-in sees it).
struct IUpdatesManagerInternal : IInterface {
  static constexpr GUID IID = MakeGUID("{58AE902E-D6D6-4A58-9671-6C05F9B98157}");
  // Starts the installer for what is pending; nothing when nothing is. A reconfiguration whose
  // installer does not start is reported in an error box; an update that does not start fails.
  virtual HRESULT ExecutePendingAction() = 0;  // 3

 protected:
  ~IUpdatesManagerInternal() = default;
};

// One switch of the installer: "-" + name, then ":" and the value when it has one.
struct TInstallerSwitch {
  std::string Name;
  bool HasValue = false;
  std::string Value;
  // Written in double quotes in the one-line form.
  bool Quoted = false;
};

// Starts the installer, not waited for; false with the system's message when it cannot.
using TInstallerLauncher =
    std::function<bool(const std::string& program, const std::vector<std::string>& arguments, std::string& error)>;

class TUpdatesManager : public TReferencedObject, public IUpdatesManager, public IUpdatesManagerInternal {
  ZEB_CLASS(TUpdatesManager, TReferencedObject, IUpdatesManager, IUpdatesManagerInternal)
 public:
  enum class TState { Nothing, Reconfigure, InstallUpdate };

  HRESULT GetInstallationReleaseFileName(std::string& fileName) override;
  HRESULT GetSchemaFileName(std::string& fileName) override;
  // Refused while an update is pending ("Cannot reconfigure product while installation of update
  // pending"); a later request replaces an earlier one. A name holding a double quote or a control
  // character is refused.
  HRESULT RequestReconfigure(const std::string& schemaFileName) override;
  // Refused while a reconfiguration ("Cannot update product while reconfiguration is pending") or an
  // update ("Product already running update") is pending.
  HRESULT RequestUpdate(const std::string& installerFileName) override;
  HRESULT Reserved7(int32_t first, int32_t second) override;
  HRESULT Reserved8(int32_t first, int32_t second) override;
  HRESULT ExecutePendingAction() override;

  TState State() const { return FState; }
  const std::string& SessionID() const { return FSessionID; }

  // The switches of a reconfiguration and of an update, without the session file's, which the
  // launch adds when PassesSession.
  std::vector<TInstallerSwitch> ReconfigureSwitches() const;
  std::vector<TInstallerSwitch> UpdateSwitches() const;
  // Whether the installer gets a session: the update source (read now) is 0 or 1.
  static bool PassesSession();

  // The session of the update source read now: 0 the portal session when signed in, 1 the vault
  // session when signed in, else empty.
  static std::string GetSourceSessionID();
  // The update source: option "UpdatesSource" of section "AutoUpdatePrefs" of "ExtensionManager",
  // default 0.
  static int32_t UpdatesSource();
  // SpecialFolder_Installation() + "KorvanInstaller.exe", as the native program file.
  static std::string ReconfigureInstallerFile();

 private:
  void LaunchReconfigure();
  void LaunchUpdate();

  std::string FPendingUpdateInstaller;
  std::string FSchemaFileName;
  TState FState = TState::Nothing;
  std::string FSessionID;
};

// The switches as the installer receives them: "-Name" or "-Name:value".
std::vector<std::string> InstallerArgumentList(const std::vector<TInstallerSwitch>& switches);
// The same separated by single blanks, quoted values in double quotes.
std::string InstallerCommandLineText(const std::vector<TInstallerSwitch>& switches);

// Removes the session files that installers left in the user's runtime folder, once they are older
// than a minute (a younger one may wait for an installer that has not read it yet). For the start.
void RemoveLeftInstallerSessionFiles();

// Test seam: replaces the launcher (an empty function restores the real one, which starts the program
// in a session of its own and does not wait for it).
void SetInstallerLauncher(TInstallerLauncher launcher);

ComPtr<IUpdatesManager> CreateUpdatesManager();
