#include "client/Client2001.h"

#include "client/PLProcessLaunchers.h"
#include "client/ProductInfo.h"
#include "client/ServerRecords.h"
#include "client/StartupLogs.h"
#include "common/RT_ApiImports.h"
#include "common/RT_ErrorInfo.h"
#include "common/RT_Text.h"
#include "common/Rt_Locations.h"
#include "common/Rt_RuntimeUtils.h"
#include "common/rt_TimerManager.h"
#include "platform/DynamicLibrary.h"
#include "xp/XPServices.h"

namespace {

// The framework's hourglass cursor.
constexpr int16_t crHourGlass = -11;

TServerRecord* RecordOf(const std::string& serverName) { return InstalledServers().GetState_Editor_ByName(serverName); }

// A kept text: read at the first request.
template <class Read>
const std::string& Kept(std::optional<std::string>& slot, Read&& read) {
  if (!slot) slot = read();
  return *slot;
}

}  // namespace

TClient2001::TClient2001()
    : FCommandLauncher(std::make_unique<TCommandLauncher>("Client")), FProcessControl(std::make_unique<TProcessControl>()) {
  FStartsUnderWay.SetSorted(true);
  FStartsUnderWay.SetDuplicates(dupAccept);
  RegisterProcessLauncherClasses();
}

TClient2001::~TClient2001() { DestroyClient(); }

// ---- Server start --------------------------------------------------------------------------------

bool TClient2001::StartServerModule(const std::string& serverName) {
  AddStartupLogMessage("Starting server " + serverName);
  if (Destroying()) return false;
  if (RunningServerByName(serverName)) return true;

  TServerRecord* record = RecordOf(serverName);
  FStartsUnderWay.Add(serverName);
  // Put back what the start changed, and log its end, however the start ends.
  struct TStartEnd {
    TFastStringList& UnderWay;
    const std::string& Name;
    bool StatusBarKept = false;
    ~TStartEnd() {
      try {
        int at = 0;
        if (UnderWay.Find(Name, at)) UnderWay.Delete(at);
        if (StatusBarKept) SetStatusBarText(-4, "");
        EndCursor();
        AddStartupLogMessage("Server " + Name + "  started");
      } catch (...) {
      }
    }
  } end{FStartsUnderWay, serverName};
  BeginCursor(crHourGlass);
  if (record) {
    SetStatusBarText(-3, "");
    end.StatusBarKept = true;
    const std::string starting = "Starting " + record->Description + " ...";
    SetStatusBarText(1, starting);
    ShowStartupMessage(starting);
    record->LoadResources();
  }
  const bool started = TClient::StartServerModule(serverName);
  if (record) {
    // A copy: a start may install servers and change the record's lists.
    // A server whose start is under way further up (servers updating each other) is not started
    // again from here.
    const std::vector<std::string> updating = record->UpdatingUIServers;
    for (const std::string& name : updating) {
      TServerRecord* other = RecordOf(name);
      int at = 0;
      if (other && other != record && !FStartsUnderWay.Find(name, at)) StartServerModule(name);
    }
  }
  return started;
}

ComPtr<IServerModule> TClient2001::CreateServerModule(const std::string& serverName) {
  if (TServerRecord* record = RecordOf(serverName); record && !record->COMServer.empty()) {
    AddStartupLogMessage("Server " + serverName + " names the COM class " + record->COMServer +
                         ", which cannot be created on this system");
    return nullptr;
  }
  return TClient::CreateServerModule(serverName);
}

ComPtr<IServerModule> TClient2001::CreateDotNetServerModule(const std::string& serverName) {
  AddStartupLogMessage("Server " + serverName +
                       " has neither \"ServerFactory\" nor \"PluginFactory\", and .NET servers cannot be hosted");
  return nullptr;
}

std::string TClient2001::GetEditorServerName(const std::string& windowKind) {
  const TServerWindowKind* kind = InstalledServers().GetState_WindowKind_ByName(windowKind);
  return kind && kind->Editor ? kind->Editor->Name : std::string();
}

HMODULE TClient2001::LoadServerLibrary(const std::string& serverName) {
  TServerRecord* record = RecordOf(serverName);
  if (!record) return 0;
  if (record->HandleToDLL) return record->HandleToDLL;
  const std::string file = FindSharedLibraryFile(record->ExePath);
  std::string error = "no library file for " + record->ExePath;
  record->HandleToDLL = file.empty() ? 0 : LoadLibraryHandle(file, error);
  if (!record->HandleToDLL) AddStartupLogMessage("Cannot load the library of server " + serverName + ": " + error);
  return record->HandleToDLL;
}

void TClient2001::UnloadServerLibrary(const std::string& serverName) {
  TServerRecord* record = RecordOf(serverName);
  if (!record || !record->HandleToDLL) return;
  AddShutdownLogMessage("Removing Server DLL: " + serverName);
  // The product-server binding must not keep entries of a library that is gone.
  if (BoundProductServerLibrary() == record->HandleToDLL) UnbindProductServerLibrary();
  FreeLibraryHandle(record->HandleToDLL);
  record->HandleToDLL = 0;
  AddShutdownLogMessage("Module successfully unloaded: " + serverName);
}

ComPtr<ITimerManager> TClient2001::CreateTimerManagerObject() { return CreateTimerManager(); }

void TClient2001::AddShutdownLogLine(const std::string& text) { AddShutdownLogMessage(text); }

void TClient2001::AddStartupScreenMessage(const std::string& text) { ShowStartupMessage(text); }

// ---- IClient -------------------------------------------------------------------------------------

HRESULT TClient2001::GetCommandLauncher(ICommandLauncher** launcher) {
  return SafeCallInterface(launcher, [&] { return ComPtr<ICommandLauncher>(FCommandLauncher.get()); });
}

HRESULT TClient2001::GetProcessControl(IProcessControl** control) {
  return SafeCallInterface(control, [&] { return ComPtr<IProcessControl>(FProcessControl.get()); });
}

HRESULT TClient2001::GetServerRecordCount(int32_t& count) {
  count = 0;
  return SafeCall([&] { count = InstalledServers().NumServers(); });
}

HRESULT TClient2001::GetServerRecord(int32_t index, IServerRecord** record) {
  return SafeCallInterface(record, [&] { return ComPtr<IServerRecord>(InstalledServers().GetServer(index)); });
}

HRESULT TClient2001::GetServerRecordByEditorName(const std::string& serverName, IServerRecord** record) {
  return SafeCallInterface(record, [&] { return ComPtr<IServerRecord>(RecordOf(serverName)); });
}

HRESULT TClient2001::GetWindowKindByName(const std::string& name, IServerWindowKind** kind) {
  return SafeCallInterface(kind, [&] {
    return ComPtr<IServerWindowKind>(InstalledServers().GetState_WindowKind_ByName(name));
  });
}

HRESULT TClient2001::GetOptionsSetCount(int32_t& count) {
  count = 0;
  return SafeCall([&] { count = InstalledServers().GetOptionsSetCount(); });
}

HRESULT TClient2001::GetOptionsSet(int32_t index, IDocumentOptionsSet** set) {
  return SafeCallInterface(set, [&] { return ComPtr<IDocumentOptionsSet>(InstalledServers().GetOptionsSet(index)); });
}

HRESULT TClient2001::GetOptionsSetByName(const std::string& name, IDocumentOptionsSet** set) {
  return SafeCallInterface(set, [&] {
    return ComPtr<IDocumentOptionsSet>(InstalledServers().GetOptionsSetByName(name));
  });
}

HRESULT TClient2001::GetServerRecordByFeature(const std::string& feature, IServerRecord** record) {
  return SafeCallInterface(record, [&] {
    return ComPtr<IServerRecord>(InstalledServers().GetState_Editor_ByFeature(feature));
  });
}

HRESULT TClient2001::BeginRecoverySave() {
  ++FRecoverySaveCount;
  return S_OK;
}

HRESULT TClient2001::EndRecoverySave() {
  if (FRecoverySaveCount > 0) --FRecoverySaveCount;
  return S_OK;
}

HRESULT TClient2001::IsRecoverySaveActive(int32_t& active) {
  active = FRecoverySaveCount > 0 ? -1 : 0;
  return S_OK;
}

HRESULT TClient2001::GetProcessLauncherSourceFile(const std::string& launcherId, std::string& fileName) {
  return SafeCallText(fileName, [&] {
    const TProcessLauncher* launcher = TProcessLauncher::ProcessLauncherFromID(launcherId);
    return launcher ? launcher->SourceFile : std::string();
  });
}

HRESULT TClient2001::GetPlatformVersion(std::string& version) {
  return SafeCallText(version, [&] { return Kept(FPlatformVersion, [] { return GetClientVersion(); }); });
}

HRESULT TClient2001::GetBuildText(std::string& text) {
  return SafeCallText(text, [&] { return Kept(FBuildText, [] { return GetFullBuild(); }); });
}

HRESULT TClient2001::GetProductName(std::string& name) {
  return SafeCallText(name, [&] {
    return Kept(FProductName, [] {
      const TProductInfo* info = ::GetProductInfo();
      return info ? info->ProductName() : std::string();
    });
  });
}

HRESULT TClient2001::GetZebUrlCommandData(const std::string& address, std::string& processText,
                                          std::string& parameterText, bool& runnable) {
  processText.clear();
  parameterText.clear();
  runnable = false;
  return SafeCall([&] {
    constexpr std::string_view kScheme = "ZEB://";
    if (address.size() < kScheme.size() || !AsciiSameText(std::string_view(address).substr(0, kScheme.size()), kScheme))
      return;
    const std::string rest = address.substr(kScheme.size());
    const size_t question = rest.find('?');
    std::string process = rest.substr(0, question);
    std::string parameters = question == std::string::npos ? std::string() : rest.substr(question);
    auto strip = [](std::string& text) { std::erase_if(text, [](char c) { return c == '/' || c == '?'; }); };
    strip(process);
    strip(parameters);
    constexpr std::string_view kRunnableEnd = "_URL";
    runnable = process.size() >= kRunnableEnd.size() &&
               AsciiSameText(std::string_view(process).substr(process.size() - kRunnableEnd.size()), kRunnableEnd);
    processText = std::move(process);
    parameterText = std::move(parameters);
  });
}

HRESULT TClient2001::GetProductInfo(IProductInfo** info) {
  return SafeCallInterface(info, [] { return ComPtr<IProductInfo>(::GetProductInfo()); });
}
