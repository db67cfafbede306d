// The cloud copy of the preferences. A signed-in user whose account has cloud preferences switched
// on keeps the pages marked for the cloud in a settings archive, the profile P = the user's
// application-data folder + "/_Profile.ZEBPrf", which is uploaded to and downloaded from an address
// handed out per request by the cloud-address service (the portal installs it). Upload runs on the
// main thread (the quit, signing out, the dialog's command); download runs on its own thread and
// hands the status-bar texts, the error box and the import to the main thread, waiting for each.
// Failures go to an error box and to the failure log L = the user's local application-data folder +
// "/CloudPreferences_Failure.log" (one line per failure, appended; never shortened).
//
// Safety: only "https://" addresses are used (certificates verified), and "http://" only to a
// loopback host; any other address is refused. No credential is stored here; the log names the
// address without its query part, which carries the signature. One lock (PreferencesWorkLock)
// serialises the profile, the log and the settings archive's working folder; a download started
// while one runs does nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/NetworkAdapters.h"

// Any service that answers the portal's cloud-preference questions. Called from any thread.
class TCloudAddressService {
 public:
  virtual ~TCloudAddressService() = default;
  virtual bool CloudPreferencesEnabled() = 0;
  // The upload address for the adapter list; empty for none.
  virtual std::string UploadAddress(const std::string& adapters) = 0;
  // The download address; `sameCopies` tells that the cloud copy equals the local one.
  virtual std::string DownloadAddress(const std::string& adapters, bool& sameCopies) = 0;
};
// A nil service (the default) means cloud preferences are off.
void SetCloudAddressService(std::shared_ptr<TCloudAddressService> service);

// Runs the call on the main thread and waits for it; answers false when the call was withdrawn
// without running (the message loop has ended). The program installs it; without one (a process
// without a message loop) calls run at once on the calling thread.
using TMainThreadHandOver = std::function<bool(const std::function<void()>& call)>;
void SetPreferencesMainThreadHandOver(TMainThreadHandOver handOver);

std::string CloudProfilePath();
std::string CloudFailureLogPath();

// "AA-BB-CC-DD-EE-FF" for each address, sorted without regard to case, joined by "," without blanks.
std::string FormatAdapterList(const std::vector<TMacAddress>& addresses);
// The list of this machine's adapters.
std::string LocalAdapterList();
// The address without its query and fragment.
std::string AddressWithoutQuery(const std::string& address);
// "https://..." or "http://" to localhost, 127.x.x.x or [::1].
bool IsAcceptedCloudAddress(const std::string& address);

// One transfer of the profile.
class TKorvanUserPreferencesStorage_AmazonS3 {
 public:
  // False without a file name, a user name or the file; false silently without an address. A failed
  // PUT shows the error box and appends an "Upload" line to the log. Main thread.
  bool UploadPreferencesToCloud();
  // On the download thread; see the header comment. False when no transfer took place or it failed.
  bool DownloadPreferencesFromCloud();

  std::string FPreferencesURL;
  bool FDownloadRequired = false;
  std::string FUserName;
  std::string FFileName;
  bool FForceLoad = false;
};

// Imports its file as the cloud's settings (ImportCloudPreferencesFile). Main thread.
class TCloudPrefsLoader {
 public:
  bool LoadCloudPrefsFromFile();
  std::string FileName;
};

// When a user is signed in, cloud preferences are on and the preferences changed: writes the
// profile with the cloud selection and uploads it. Failures are shown and logged, never raised.
void SavePreferencesToCloud();
// When a user is signed in and cloud preferences are on, starts the download thread (with `force`
// the copy is fetched even when the service says it is current, and download errors are shown).
void StartCloudPreferencesDownload(bool force);
// Whether a download thread runs, and waiting for it to end (for the program's end and tests).
bool CloudPreferencesDownloadRunning();
void WaitForCloudPreferencesDownload();
