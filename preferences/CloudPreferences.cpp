/*
 * Moves the settings profile between this machine and an address handed out by the installed
 * service. Saving writes the profile and uploads it on the calling thread; a download runs on a
 * detached thread that fetches the file and, only when the transfer succeeded, has it imported
 * through the main-thread hand-over. One mutex guards the installed service and hand-over, another
 * the download-running flag, while PreferencesWorkLock covers the longer work on the profile and
 * the log.
 */
#include "preferences/CloudPreferences.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <thread>

#include "base/RT_Text.h"
#include "common/RT_ClientServerInterface.h"
#include "common/Rt_Locations.h"
#include "common/Rt_RuntimeUtils.h"
#include "platform/AtomicFile.h"
#include "platform/HttpTransfer.h"
#include "preferences/SettingsArchive.h"
#include "xp/forms/FormServices.h"

namespace {

constexpr const char* kCaption = "Cloud Preferences";

std::mutex gServiceLock;
std::shared_ptr<TCloudAddressService> gService;
TMainThreadHandOver gHandOver;

std::mutex gDownloadLock;
std::condition_variable gDownloadEnded;
bool gDownloadRunning = false;

// Gives a shared copy, so the service stays alive through the caller's use even when
// SetCloudAddressService replaces it meanwhile.
std::shared_ptr<TCloudAddressService> Service() {
  std::lock_guard<std::mutex> guard(gServiceLock);
  return gService;
}

bool RunOnMainThread(const std::function<void()>& call) {
  TMainThreadHandOver handOver;
  {
    // The hand-over is copied under the lock but called after it is released: the call can take
    // long, and gServiceLock is not recursive, so a call that reached Service() would otherwise
    // lock up.
    std::lock_guard<std::mutex> guard(gServiceLock);
    handOver = gHandOver;
  }
  if (!handOver) {
    call();
    return true;
  }
  return handOver(call);
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// Whether a user is signed in; gives the user name.
bool SignedIn(std::string& userName) {
  ComPtr<IClient> client = GetClient();
  if (!client) return false;
  ComPtr<IZebKorvanPortal> session;
  if (Failed(client->GetPortalSession(session.Put())) || !session) return false;
  bool signedIn = false;
  if (Failed(session->IsSignedIn(signedIn)) || !signedIn) return false;
  return Succeeded(session->GetUserName(userName));
}

std::string LogTimeText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // At exactly 00:00:00 the line carries the date alone, otherwise the date, a blank and the time.
  const bool midnight = local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0;
  return midnight ? GetCurrentDateText() : GetCurrentDateText() + " " + GetCurrentTimeText();
}

// Appends one line; the file is read whole and written whole. Called under PreferencesWorkLock.
void AppendFailureLog(const std::string& operation, const std::string& fileName, const std::string& address,
                      const std::string& message) {
  const std::string path = CloudFailureLogPath();
  std::string text, error;
  bool missing = false;
  // A missing file is the normal first use and starts an empty log. Any other read failure stops
  // here, since the rewrite below would replace the earlier entries with the new line alone.
  if (!ReadWholeFile(path, text, error, &missing) && !missing) {
    std::fprintf(stderr, "The cloud preferences failure log was not written: %s\n", error.c_str());
    return;
  }
  // Closes an unfinished last line, so that the new entry starts on a line of its own.
  if (!text.empty() && text.back() != '\n') text += '\n';
  text += LogTimeText() + " - Operation: " + operation + "; FileName: " + fileName +
          "; Key: " + AddressWithoutQuery(address) + "; Error: " + message + "\n";
  if (!ReplaceFileAtomically(path, text, kPrivateFileMode, error))
    std::fprintf(stderr, "The cloud preferences failure log was not written: %s\n", error.c_str());
}

bool IsLoopbackHost(const std::string& host) {
  if (SameText(host, "localhost") || host == "[::1]") return true;
  // The second test keeps out host names that merely begin with "127.", such as "127.example",
  // which could resolve to any machine.
  return host.rfind("127.", 0) == 0 && host.find_first_not_of("0123456789.") == std::string::npos;
}

// Must follow each setting of gDownloadRunning: a flag left set would turn away later downloads
// and keep WaitForCloudPreferencesDownload waiting.
void EndDownload() {
  std::lock_guard<std::mutex> guard(gDownloadLock);
  gDownloadRunning = false;
  gDownloadEnded.notify_all();
}

}  // namespace

void SetCloudAddressService(std::shared_ptr<TCloudAddressService> service) {
  std::lock_guard<std::mutex> guard(gServiceLock);
  gService = std::move(service);
}

void SetPreferencesMainThreadHandOver(TMainThreadHandOver handOver) {
  std::lock_guard<std::mutex> guard(gServiceLock);
  gHandOver = std::move(handOver);
}

std::string CloudProfilePath() { return SpecialFolder_KorvanApplicationData() + "/_Profile.ZEBPrf"; }
std::string CloudFailureLogPath() { return SpecialFolder_KorvanLocalApplicationData() + "/CloudPreferences_Failure.log"; }

std::string FormatAdapterList(const std::vector<TMacAddress>& addresses) {
  std::vector<std::string> texts;
  for (const TMacAddress& mac : addresses) {
    // Six two-digit bytes and five dashes make 17 characters, plus the terminating null.
    char text[18];
    std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    texts.emplace_back(text);
  }
  // Makes the list independent of the order in which the adapters were given.
  std::sort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  std::string list;
  for (const std::string& t : texts) list += (list.empty() ? "" : ",") + t;
  return list;
}

std::string LocalAdapterList() { return FormatAdapterList(ListNetworkAdapterAddresses()); }

// Without "?" or "#" the search gives npos, and substr then keeps the whole address.
std::string AddressWithoutQuery(const std::string& address) { return address.substr(0, address.find_first_of("?#")); }

bool IsAcceptedCloudAddress(const std::string& address) {
  const std::string lower = AsciiLowerCase(address);
  // The bare scheme is 8 characters long, so at least one character must follow it.
  if (lower.rfind("https://", 0) == 0) return lower.size() > 8;
  if (lower.rfind("http://", 0) != 0) return false;
  std::string authority = address.substr(7, address.find_first_of("/?#", 7) - 7);
  // Text before "@" is user information, not the host: "localhost:x@other" cut at its colon would
  // read as "localhost" although the connection goes to "other".
  if (authority.find('@') != std::string::npos) return false;
  std::string host = authority;
  // A bracketed host contains colons itself, so it is cut after the "]": "[::1]:8080" gives
  // "[::1]". Without a "]", npos + 1 wraps to 0 and the empty host is refused.
  if (host.rfind('[', 0) == 0)
    host = host.substr(0, host.find(']') + 1);
  else
    host = host.substr(0, host.find(':'));
  return IsLoopbackHost(host);
}

// Does not take PreferencesWorkLock itself. SavePreferencesToCloud holds it around this call,
// which also covers the write to the failure log.
bool TKorvanUserPreferencesStorage_AmazonS3::UploadPreferencesToCloud() {
  if (FFileName.empty() || FUserName.empty() || !FileExists(FFileName)) return false;
  std::shared_ptr<TCloudAddressService> service = Service();
  FPreferencesURL.clear();
  if (!service) return false;
  const std::string address = service->UploadAddress(LocalAdapterList());
  if (!address.empty()) FPreferencesURL = address;
  if (FPreferencesURL.empty()) return false;
  bool ok = false;
  std::string message;
  if (!IsAcceptedCloudAddress(FPreferencesURL)) {
    message = "Refused the address: only https addresses are used";
  } else {
    try {
      const THttpResponse response = HttpPutFile(FPreferencesURL, FFileName, "x-amz-acl:private");
      // Integer division accepts the statuses 200 to 299: 204 / 100 is 2, 304 / 100 is 3.
      ok = response.StatusCode / 100 == 2;
      message = "AmazonS3 response: " + response.StatusText;
    } catch (const EHttpError& e) {
      message = "Put to AmazonS3 failed: " + e.Message();
    }
  }
  // A successful transfer sets a message too, so `ok` decides whether anything is reported.
  if (!ok && !message.empty()) {
    ShowErrorWithDetails("Failed to upload your cloud preferences.", message, kCaption);
    AppendFailureLog("Upload", FFileName, FPreferencesURL, message);
  }
  return ok;
}

bool TKorvanUserPreferencesStorage_AmazonS3::DownloadPreferencesFromCloud() {
  if (FFileName.empty() || FUserName.empty()) return false;
  FPreferencesURL.clear();
  FDownloadRequired = false;
  // Pairs with EndStatusBarOperation at the end of the method; an early return added in between
  // would leave the operation open.
  RunOnMainThread([] {
    BeginStatusBarOperation();
    SetStatusBarText(1, "Checking Cloud Preferences");
  });
  if (std::shared_ptr<TCloudAddressService> service = Service()) {
    bool same = false;
    const std::string address = service->DownloadAddress(LocalAdapterList(), same);
    if (!address.empty()) {
      FPreferencesURL = address;
      // When the copies are the same the address is still kept, so that FForceLoad alone can bring
      // about the transfer.
      FDownloadRequired = !same;
    }
  }
  RunOnMainThread([] { SetStatusBarText(1, "Downloading Cloud Preferences"); });
  bool ok = false;
  std::string message;
  if (!FPreferencesURL.empty() && (FForceLoad || FDownloadRequired)) {
    {
      // Held for the transfer and the log line only. The error box below waits for the main
      // thread, which may itself be waiting for this lock in SavePreferencesToCloud; showing the
      // box inside this block could leave both threads waiting for each other.
      std::lock_guard<std::recursive_mutex> guard(PreferencesWorkLock());
      if (!IsAcceptedCloudAddress(FPreferencesURL)) {
        message = "Refused the address: only https addresses are used";
      } else {
        try {
          const THttpResponse response = HttpGetToFile(FPreferencesURL, FFileName);
          ok = response.StatusCode / 100 == 2;
          if (ok)
            message = "AmazonS3 response: " + response.StatusText;
          else if (response.StatusCode == 404)
            message = "Unable to locate cloud preferences";
          else
            message = "Get from AmazonS3 failed: " + response.StatusText;
        } catch (const EHttpError& e) {
          message = "Get from AmazonS3 failed: " + e.Message();
        }
      }
      if (!ok && !message.empty()) AppendFailureLog("Download", FFileName, FPreferencesURL, message);
    }
    if (!ok && !message.empty() && FForceLoad)
      RunOnMainThread([&] { ShowErrorWithDetails("Failed to retrieve your cloud preferences.", message, kCaption); });
  }
  RunOnMainThread([] { EndStatusBarOperation(); });
  return ok;
}

bool TCloudPrefsLoader::LoadCloudPrefsFromFile() { return ImportCloudPreferencesFile(FileName); }

void SavePreferencesToCloud() {
  try {
    // The service is asked first: without cloud preferences nothing else is asked.
    std::shared_ptr<TCloudAddressService> service = Service();
    if (!service || !service->CloudPreferencesEnabled()) return;
    std::string userName;
    if (!SignedIn(userName)) return;
    ComPtr<IClient> client = GetClient();
    bool changed = false;
    if (!client || Failed(client->GetPreferencesChanged(changed)) || !changed) return;
    // Held from writing the profile to the end of the upload, so a download cannot replace the
    // file in between.
    std::lock_guard<std::recursive_mutex> guard(PreferencesWorkLock());
    const std::string profile = CloudProfilePath();
    TManageSettings_SaveLoad(false).SaveSettingsToCloud(profile);
    if (!FileExists(profile)) return;
    TKorvanUserPreferencesStorage_AmazonS3 storage;
    storage.FFileName = profile;
    storage.FUserName = userName;
    storage.UploadPreferencesToCloud();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "The cloud preferences were not saved: %s\n", e.what());
  }
}

void StartCloudPreferencesDownload(bool force) {
  std::shared_ptr<TCloudAddressService> service = Service();
  if (!service || !service->CloudPreferencesEnabled()) return;
  std::string userName;
  if (!SignedIn(userName)) return;
  {
    // Test and set happen under one lock, so two callers cannot both start a thread.
    std::lock_guard<std::mutex> guard(gDownloadLock);
    if (gDownloadRunning) return;
    gDownloadRunning = true;
  }
  const std::string profile = CloudProfilePath();
  try {
    // The values are captured by copy because this function returns while the detached thread is
    // still using them.
    std::thread([profile, userName, force] {
      // An exception that left the thread's function would terminate the program, so it ends here
      // as a line on stderr.
      try {
        TKorvanUserPreferencesStorage_AmazonS3 storage;
        storage.FFileName = profile;
        storage.FUserName = userName;
        storage.FForceLoad = force;
        if (storage.DownloadPreferencesFromCloud()) {
          TCloudPrefsLoader loader;
          loader.FileName = profile;
          // Capturing `loader` by reference relies on RunOnMainThread returning only after the
          // call has run or been withdrawn.
          RunOnMainThread([&] { loader.LoadCloudPrefsFromFile(); });
        }
      } catch (const std::exception& e) {
        std::fprintf(stderr, "The cloud preferences were not loaded: %s\n", e.what());
      }
      // Stands after the try block, so it runs after a success, a failed transfer or a caught
      // exception, and only once the import is over.
      EndDownload();
    }).detach();
  } catch (const std::system_error&) {
    // No thread was started, so the EndDownload inside it will not run and the flag is cleared
    // here.
    EndDownload();
  }
}

bool CloudPreferencesDownloadRunning() {
  std::lock_guard<std::mutex> guard(gDownloadLock);
  return gDownloadRunning;
}

// The flag clears only after the import, which needs the main thread. A wait on the main thread
// therefore ends only if handed-over calls are still served or withdrawn.
void WaitForCloudPreferencesDownload() {
  std::unique_lock<std::mutex> guard(gDownloadLock);
  // The condition returns at once when no download runs and guards against spurious wake-ups.
  gDownloadEnded.wait(guard, [] { return !gDownloadRunning; });
}
