/*
 * Runs the client side of a program made of server modules: it starts and stops them, routes
 * command strings to them, broadcasts notifications, and opens, finds and closes documents through
 * them. Interface methods wrap their work in SafeCall or SafeCallInterface, which turn exceptions
 * into result codes, while the inner steps raise with OleCheck. Commands either run at once
 * through SendCommand or wait in a queue that the idle handler drains. Starting a server puts its
 * module into a list and a name dictionary, and stopping relies on both holding one reference.
 * Steps with empty answers here are filled by a derived object.
 */
#include "common/RT_ClientImplementation.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <limits>
#include <utility>

#include "common/RT_ApiImports.h"
#include "common/RT_DateTime.h"
#include "platform/SafeCall.h"
#include "base/RT_Text.h"
#include "common/RT_ProcessString.h"
#include "common/Rt_RuntimeUtils.h"
#include "common/rt_FileUtil.h"
#include "platform/ExportBinding.h"

namespace {

// A text's length in characters with its terminator, as a buffer capacity.
int32_t CapacityFor(const std::string& text) {
  // The extra one is for the terminator, so a text of 5 characters gives 6. Capping the length at
  // one below the int32_t maximum first keeps that addition from overflowing.
  const size_t length = Utf8Length(text);
  return static_cast<int32_t>(std::min<size_t>(length, std::numeric_limits<int32_t>::max() - 1) + 1);
}

// Null means there is no cache to clear. DestroyClient is the reader.
std::atomic<void (*)()> gDispAdapterCacheClearer{nullptr};

}  // namespace

// A later call replaces the earlier function, and null takes it away.
void SetDispAdapterCacheClearer(void (*clear)()) { gDispAdapterCacheClearer.store(clear); }

// ---- Commands ------------------------------------------------------------------------------------

TMessageHolder::TMessageHolder(std::string processName, std::string parameters, IServerDocumentView* context)
    : Context(context), Parameters(std::move(parameters)), ProcessName(std::move(processName)) {}

namespace {

// Appends " " + process string and, for non-empty parameters, " (" + parameters + ")" to a line
// that holds its time of day.
void AppendCommandLogText(std::string& line, const std::string& processString, const std::string& parameters) {
  // The leading space parts the text from the clock, so the line must already hold the time of
  // day.
  line += ' ';
  line += processString;
  if (!parameters.empty()) {
    line += " (";
    line += parameters;
    line += ')';
  }
}

// The length of a command log line, its twelve characters of time of day included.
size_t CommandLogLineLength(const std::string& processString, const std::string& parameters) {
  // The 13 is the twelve characters of clock plus one space, and the 3 is the space and two
  // parentheses around the parameters. For "A:B" with "X=1" this gives 13 + 3 + 6 = 22. It must
  // follow AppendCommandLogText, or the reserved memory no longer fits the line.
  return 13 + processString.size() + (parameters.empty() ? 0 : parameters.size() + 3);
}

}  // namespace

// Example: 9:05:07 and 42 milliseconds, "Server:Run" and "A=1" give "09:05:07.042 Server:Run
// (A=1)". With empty parameters the line ends after "Run".
std::string FormatCommandLogLine(TDateTime time, const std::string& processString, const std::string& parameters) {
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  DecodeTime(time, hour, minute, second, millisecond);
  // Twelve characters and the terminator fit with room to spare.
  char clock[16];
  std::snprintf(clock, sizeof clock, "%02d:%02d:%02d.%03d", hour, minute, second, millisecond);
  std::string line;
  line.reserve(CommandLogLineLength(processString, parameters));
  line = clock;
  AppendCommandLogText(line, processString, parameters);
  return line;
}

// ---- Construction and destruction ----------------------------------------------------------------

TClient::TClient() {
  // Set before the first name goes in, because StartServerModule looks names up with Find.
  FStartingServers.SetSorted(true);
  FAppEvents = std::make_unique<gui::TApplicationEvents>(nullptr);
  // The handler captures this object, so FAppEvents must be gone before the members that IdlePass
  // works on. DestroyClient therefore resets it ahead of the queue and the server lists.
  FAppEvents->OnIdle = [this](::TObject*, bool&) { IdlePass(); };
  // The derived part is not built yet at this point, so a virtual call made through this pointer
  // now would reach the answers of TClient itself. DestroyClient takes the registration back with
  // a null client.
  SetClient(static_cast<IClient*>(this));
}

// The derived part is already gone when this runs, so overridden steps such as the unloading of
// libraries no longer apply. A derived class that needs them during shutdown has to call
// DestroyClient from its own destructor; this second call then returns at once.
TClient::~TClient() { DestroyClient(); }

// Shuts down in a fixed order: idle events, portal, modules, their libraries, the client
// registration, and then the containers. Failures of the outside calls are swallowed so that later
// steps still run.
void TClient::DestroyClient() {
  // A second call does nothing, which lets both a derived destructor and this class's destructor
  // call it.
  if (FDestroyed) return;
  FDestroyed = true;
  // From here on StartServerModule refuses to start servers and GetPortalSession makes no new
  // session, so nothing comes back to life while the rest is taken down.
  FDestroying = true;
  FIsQuitting = true;
  // Ends the idle passes first, so that no queued command runs against modules that are being
  // stopped.
  FAppEvents.reset();
  // The pointer is read once into a local, so the one tested is the one called even if it is
  // replaced meanwhile.
  if (void (*clear)() = gDispAdapterCacheClearer.load()) {
    try {
      clear();
    } catch (...) {
    }
  }
  FZebKorvanPortal = nullptr;
  // Nothing may leave a destructor: every step goes on after a failing one.
  std::vector<std::string> names;
  // Names are collected beforehand because StopServerModule erases from FRunningServers, which
  // would upset a loop over that list. A module that fails to give its name is left to the
  // clearing of the containers further down.
  for (const ComPtr<IServerModule>& module : FRunningServers) {
    std::string name;
    if (Succeeded(module->GetModuleName(name))) names.push_back(name);
  }
  std::vector<std::string> stopped;
  // Servers stop in reverse order of their start: A, B, C stop as C, B, A, so a server goes before
  // those that were running when it started.
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    try {
      // Passing false keeps the library loaded. Modules stopped later may still reach into it, so
      // the unloading waits until this loop has finished.
      if (StopServerModule(*name, false)) stopped.push_back(*name);
    } catch (...) {
    }
  }
  // Covers just the servers that did stop. A module refused by StopServerModule still has outside
  // holders, and its library must stay loaded for them.
  for (const std::string& name : stopped) {
    try {
      AddShutdownLogLine("Unload Server: " + name);
      UnloadServerLibrary(name);
    } catch (...) {
    }
  }
  // The client stays registered until the modules have been stopped and their libraries unloaded.
  SetClient(nullptr);
  FCommandQueue.clear();
  // Drops the references to modules that refused to stop. Whoever else holds them keeps them
  // alive.
  FRunningServersByName.clear();
  FRunningServers.clear();
  FStartingServers.Clear();
  // Handlers still present were registered without a matching UnregisterNotificationHandler. The
  // count is logged before the list is emptied.
  if (!FNotificationHandlers.empty()) {
    try {
      AddShutdownLogLine("Uncleared Notification Handlers: " + std::to_string(FNotificationHandlers.size()));
    } catch (...) {
    }
  }
  FNotificationHandlers.clear();
  FCommandsLog.clear();
}

// ---- Running servers -----------------------------------------------------------------------------

IServerModule* TClient::RunningServer(int index) const {
  // An index out of range gives null, while GetServerModule raises for it. The pointer is borrowed
  // from the list, so callers that go on to call the module wrap it in a ComPtr first.
  if (index < 0 || index >= RunningServerCount()) return nullptr;
  return FRunningServers[static_cast<size_t>(index)].Get();
}

// Keys are upper-case, so "Text" and "TEXT" find the same module. The returned pointer is borrowed
// from the dictionary.
IServerModule* TClient::RunningServerByName(const std::string& name) const {
  auto found = FRunningServersByName.find(AsciiUpperCase(name));
  return found == FRunningServersByName.end() ? nullptr : found->second.Get();
}

// The list keeps the order of starting and the dictionary serves lookups. Each holds one
// reference, and StopServerModule counts on exactly these two.
void TClient::AddRunningServer(const ComPtr<IServerModule>& module) {
  std::string name;
  // The name is fetched before either container changes, so a failure here leaves both as they
  // were.
  OleCheck(module->GetModuleName(name));
  FRunningServers.push_back(module);
  // The key is the name the module reports, which may differ from the name it was started under. A
  // module with a name already present takes over the entry, while the earlier one stays in the
  // list.
  FRunningServersByName[AsciiUpperCase(name)] = module;
}

// Returns true when the server is running already or has been started now. It returns false during
// shutdown, while the same server is still being started, and when no module could be made; errors
// on the way are raised.
bool TClient::StartServerModule(const std::string& serverName) {
  if (FDestroying) return false;
  if (RunningServerByName(serverName)) return true;
  int index = 0;
  // Catches a server that, while its own module is being created, causes a request to start it
  // again. Without this the nested call would create a second module, since the first is not in
  // the running list yet.
  if (FStartingServers.Find(serverName, index)) return false;
  FStartingServers.Add(serverName);
  // Takes the name out of the starting list however the function is left, exceptions included;
  // otherwise a failed start would block later attempts. The position is looked up anew because
  // nested starts may have shifted it.
  struct TStartingEntry {
    TFastStringList& List;
    const std::string& Name;
    ~TStartingEntry() {
      int at = 0;
      if (List.Find(Name, at)) List.Delete(at);
    }
  } entry{FStartingServers, serverName};

  ComPtr<IServerModule> module = CreateServerModule(serverName);
  if (!module) return false;
  AddRunningServer(module);
  std::string moduleName;
  OleCheck(module->GetModuleName(moduleName));
  // Sent once the module is in the running list, so the new module receives the notice of its own
  // start too. A receiver's failure is raised to the caller although the module stays running.
  ComPtr<TModuleNotification> notification(NewInstance<TModuleNotification>(moduleName, 0));
  OleCheck(BroadcastNotification(notification->AsNotification()));
  return true;
}

// Stops a server only when nobody but the client holds its module. False means that it was not
// running or is still in use. The library may be left loaded for the caller to unload later.
bool TClient::StopServerModule(const std::string& serverName, bool unloadLibrary) {
  IServerModule* module = RunningServerByName(serverName);
  if (!module) return false;
  // The count the taking of one reference answers: the running list, the dictionary and the probe.
  const int32_t count = module->AddRef();
  module->Release();
  // With no other holder the count is exactly 3; one outside reference makes it 4 and the stop is
  // refused. IdlePass and Broadcast hold such a reference during their calls, so a module cannot
  // be stopped from inside its own idle or notification call.
  if (count > 3) {
    AddShutdownLogLine("FAILED To Shutdown Server DLL: " + serverName);
    return false;
  }
  AddShutdownLogLine("Should succeed to shutdown DLL: " + serverName);
  // Read while the module is surely alive, since the raw pointer must not be used once the last
  // reference is released.
  std::string moduleName;
  OleCheck(module->GetModuleName(moduleName));
  auto running = std::find_if(FRunningServers.begin(), FRunningServers.end(),
                              [module](const ComPtr<IServerModule>& m) { return m.Get() == module; });
  // Takes over the list's reference, so the module outlives both removals and is released at one
  // known place below.
  ComPtr<IServerModule> held;
  if (running != FRunningServers.end()) {
    held = std::move(*running);
    FRunningServers.erase(running);
  }
  auto named = FRunningServersByName.find(AsciiUpperCase(moduleName));
  // The entry goes only if it belongs to this module, because another one with the same name may
  // have replaced it in AddRunningServer.
  if (named != FRunningServersByName.end() && named->second.Get() == module) FRunningServersByName.erase(named);
  // The last release must come before the unloading, because the code that destroys the module
  // lives in the library.
  held.Reset();
  if (unloadLibrary) UnloadServerLibrary(serverName);
  return true;
}

// Tries three kinds of server in turn: a library exporting the server factory, one exporting the
// plugin factory, whose object is wrapped to act as a module, and otherwise a .NET server. The
// caller gets null if the library does not load or no module results.
ComPtr<IServerModule> TClient::CreateServerModule(const std::string& serverName) {
  const HMODULE library = LoadServerLibrary(serverName);
  if (!library) return nullptr;
  ComPtr<IServerModule> module;
  try {
    if (auto serverFactory = BindModuleExport<TServerFactory>(library, kServerFactoryExport)) {
      // Adopt takes over the reference that the factory hands out without adding another. An extra
      // one would raise the count in StopServerModule to 4 and make the server impossible to stop.
      module = ComPtr<IServerModule>::Adopt(serverFactory(static_cast<IClient*>(this)));
    } else if (auto pluginFactory = BindModuleExport<TPluginFactory>(library, kPluginFactoryExport)) {
      // The plugin factory is given the client as IDispatch and answers with a dispatch object,
      // which is not a module yet.
      ComPtr<IDispatch> plugin = ComPtr<IDispatch>::Adopt(pluginFactory(static_cast<IDispatch*>(this)));
      if (plugin) {
        IInterface* adapter = nullptr;
        OleCheck(SDKGetHardInterfaceByDispatch(IServerModule::IID, plugin.Get(), &adapter));
        // The answer is the interface asked for, as an untyped reference.
        module = ComPtr<IServerModule>::Adopt(reinterpret_cast<IServerModule*>(adapter));
      }
    } else {
      module = CreateDotNetServerModule(serverName);
    }
  } catch (...) {
    // Balances LoadServerLibrary before the error goes on to the caller.
    UnloadServerLibrary(serverName);
    throw;
  }
  // Without a module nothing would later unload the library, since StopServerModule works from
  // running modules.
  if (!module) UnloadServerLibrary(serverName);
  return module;
}

// ---- Steps of the derived object -----------------------------------------------------------------

void TClient::DocumentFolderOpened(const std::string&) {}

// An empty name means that no server edits the kind, and OpenDocumentFile then returns no
// document.
std::string TClient::GetEditorServerName(const std::string&) { return {}; }

// Zero makes CreateServerModule give up, so without an override no server can be started.
HMODULE TClient::LoadServerLibrary(const std::string&) { return 0; }

void TClient::UnloadServerLibrary(const std::string&) {}

ComPtr<IServerModule> TClient::CreateDotNetServerModule(const std::string&) { return nullptr; }

ComPtr<INavigationSystem> TClient::CreateNavigationSystemObject() { return nullptr; }

ComPtr<ITimerManager> TClient::CreateTimerManagerObject() { return nullptr; }

ComPtr<IZebKorvanPortal> TClient::CreatePortalSessionObject() { return nullptr; }

// An override sees the shutdown messages before they reach AddShutdownMessage.
void TClient::AddShutdownLogLine(const std::string& text) { AddShutdownMessage(text); }

void TClient::AddStartupScreenMessage(const std::string& text) { AddStartupMessage(text); }

// Runs at most one queued command and then gives the running modules their idle call. Commands
// left in the queue wait for later passes, so a long queue does not hold up the application in one
// go.
void TClient::IdlePass() {
  if (!FCommandQueue.empty()) {
    // The command leaves the queue before it runs. It may post further commands, and if it fails
    // it must not be tried again on the next pass.
    std::unique_ptr<TMessageHolder> holder = std::move(FCommandQueue.front());
    FCommandQueue.pop_front();
    // The command works on a buffer just large enough for the posted text; whatever it writes back
    // is dropped with the buffer.
    TTextBuffer parameters(CapacityFor(holder->Parameters), holder->Parameters);
    // A failing command raises here, and the modules get no idle call in this pass.
    OleCheck(SendCommand(holder->ProcessName, parameters, holder->Context.Get()));
  }
  // The count is read anew in each turn and the module is held during its call, because idle work
  // may start or stop servers.
  for (int i = 0; i < RunningServerCount(); ++i) {
    ComPtr<IServerModule> module(RunningServer(i));
    OleCheck(module->ApplicationIdle());
  }
}

// ---- Command routing -----------------------------------------------------------------------------

void TClient::ClientTargets(ComPtr<IProcessControl>& control, ComPtr<ICommandLauncher>& launcher) {
  // Either may come back null, and the callers test for that.
  OleCheck(GetProcessControl(control.Put()));
  OleCheck(GetCommandLauncher(launcher.Put()));
}

void TClient::LogCommand(const std::string& processString, const std::string& parameters) {
  // The line FormatCommandLogLine gives for Now(), built in the memory of the line it pushes out.
  std::string clock;
  // The clock is taken into its own string first, because the line is about to take over the
  // memory of an old entry.
  AppendCurrentTimeOfDay(clock);
  std::string line;
  // At capacity the oldest line makes room for the new one, so the log stays at
  // kCommandLogCapacity lines. Its string is emptied and filled again, which usually spares an
  // allocation for each command.
  if (FCommandsLog.size() >= static_cast<size_t>(kCommandLogCapacity)) {
    line = std::move(FCommandsLog.front());
    FCommandsLog.pop_front();
    line.clear();
  }
  line.reserve(CommandLogLineLength(processString, parameters));
  line += clock;
  AppendCommandLogText(line, processString, parameters);
  FCommandsLog.push_back(std::move(line));
}

// Finds the server that the process string names, starts it if needed, and launches the process
// between the pre-process and post-process calls. A missing server, feature or launcher ends it
// quietly, so success does not prove that a command ran.
void TClient::RouteCommand(const std::string& processString, TTextBuffer& parameters, IServerDocumentView* context) {
  std::string server, process;
  SplitProcessString(processString, server, process, kAllServerName);
  if (server.empty()) return;
  // The server part may name a feature instead. It is replaced by the name of the server whose
  // record offers that feature, and the rest then goes on as for a plain server name.
  if (IsFeatureServerName(server)) {
    ComPtr<IServerRecord> record;
    OleCheck(GetServerRecordByFeature(ExtractFeatureName(server), record.Put()));
    if (!record) return;
    OleCheck(record->GetName(server));
  }
  ComPtr<IProcessControl> control;
  ComPtr<ICommandLauncher> launcher;
  // The client answers for its own name, so no module has to be started.
  if (AsciiSameText(server, kClientServerName)) {
    ClientTargets(control, launcher);
  } else {
    if (!StartServerModule(server)) return;
    if (ComPtr<IServerModule> module{RunningServerByName(server)}) {
      OleCheck(module->GetProcessControl(control.Put()));
      OleCheck(module->GetCommandLauncher(launcher.Put()));
    } else {
      // The module reports a name other than the server's.
      ClientTargets(control, launcher);
    }
  }
  // Returns before logging, so the log holds just commands that had something to launch them.
  if (!launcher) return;
  // Logged ahead of the launch with the process string as given, feature name included, so a
  // command that fails is on record too.
  LogCommand(processString, parameters.Text());
  try {
    // This is inside the try block, so a failing PreProcess is also followed by PostProcess. The
    // text is read from the buffer again for each call, because the launcher receives the buffer
    // itself and may change it.
    if (control) OleCheck(control->PreProcess(context, parameters.Text()));
    OleCheck(launcher->LaunchCommand(process, parameters, context));
  } catch (...) {
    // The post-process call follows a failure too; the failure is what the caller gets.
    if (control) control->PostProcess(context, parameters.Text());
    throw;
  }
  // After a successful launch a failure of PostProcess does count and is raised to the caller.
  if (control) OleCheck(control->PostProcess(context, parameters.Text()));
}

// Asks a command's launcher for its state without running the command. Unlike RouteCommand it does
// not start a server: a command whose server is not running is reported as disabled and hidden.
void TClient::RouteCommandState(const std::string& processString, TTextBuffer& parameters,
                                IServerDocumentView* context, int32_t& enabled, int32_t& checked, int32_t& visible,
                                TTextBuffer& caption, TTextBuffer& imageFile) {
  std::string server, process;
  SplitProcessString(processString, server, process, kAllServerName);
  // The presets made by QueryCommandState stand, so a string without a server or process counts as
  // enabled and visible.
  if (server.empty() || process.empty()) return;
  auto disable = [&] {
    enabled = 0;
    visible = 0;
  };
  if (IsFeatureServerName(server)) {
    ComPtr<IServerRecord> record;
    OleCheck(GetServerRecordByFeature(ExtractFeatureName(server), record.Put()));
    if (!record) return disable();
    OleCheck(record->GetName(server));
  }
  ComPtr<ICommandLauncher> launcher;
  // A running module is looked for before the client's own name is compared, the reverse of the
  // order in RouteCommand.
  if (ComPtr<IServerModule> module{RunningServerByName(server)}) {
    OleCheck(module->GetCommandLauncher(launcher.Put()));
  } else if (AsciiSameText(server, kClientServerName)) {
    OleCheck(GetCommandLauncher(launcher.Put()));
  } else {
    return disable();
  }
  if (!launcher) return disable();
  OleCheck(launcher->GetCommandState(process, parameters, context, enabled, checked, visible, caption, imageFile));
}

// Puts the command in the queue and returns; IdlePass runs it later. Success therefore says only
// that it was queued, and a failure of the command itself shows up in the idle pass. The integer
// argument is ignored.
HRESULT TClient::PostCommand(const std::string& processString, const std::string& parameters, int32_t,
                             IServerDocumentView* context) {
  return SafeCall([&] { FCommandQueue.push_back(std::make_unique<TMessageHolder>(processString, parameters, context)); });
}

// Runs the command before returning. The caller's own buffer goes to the launcher, so changes made
// to it are visible to the caller afterwards.
HRESULT TClient::SendCommand(const std::string& processString, TTextBuffer& parameters,
                             IServerDocumentView* context) {
  return SafeCall([&] { RouteCommand(processString, parameters, context); });
}

HRESULT TClient::QueryCommandState(const std::string& processString, TTextBuffer& parameters,
                                   IServerDocumentView* context, int32_t& enabled, int32_t& checked,
                                   int32_t& visible, TTextBuffer& caption, TTextBuffer& imageFile) {
  // The presets say enabled, visible and unchecked, with the nonzero -1 standing for true. They
  // remain if the launcher changes nothing; the caption keeps what the caller passed in.
  enabled = -1;
  checked = 0;
  visible = -1;
  imageFile.Clear();
  return SafeCall(
      [&] { RouteCommandState(processString, parameters, context, enabled, checked, visible, caption, imageFile); });
}

// ---- Notifications -------------------------------------------------------------------------------

void TClient::Broadcast(INotification* notification) {
  // Receivers may start or stop servers and register or unregister handlers: walk by index.
  for (int i = 0; i < RunningServerCount(); ++i) {
    // Holding the module keeps it alive while it handles the notification, whatever the receiver
    // does to the running list. A failing receiver ends the broadcast, and those after it hear
    // nothing.
    ComPtr<IServerModule> module(RunningServer(i));
    OleCheck(module->ReceiveNotification(notification));
  }
  // Walking from the newest handler down lets a handler unregister itself without another being
  // skipped: with three handlers the third goes, and the next turn still meets the second.
  // Handlers added during the walk land behind it and wait for the next broadcast.
  for (size_t i = FNotificationHandlers.size(); i > 0; --i) {
    // Several handlers may vanish in one call. If four shrink to two at i = 4, then i = 3 lies
    // beyond the end and is passed over.
    if (i > FNotificationHandlers.size()) continue;
    OleCheck(FNotificationHandlers[i - 1]->HandleNotification(notification));
  }
}

// The code tells receivers what happened to the document: 0 follows opening, 1 and 12 go with
// showing and hiding, and 2 and 19 are sent before and after it is destroyed.
void TClient::BroadcastDocumentNotification(int32_t code, IServerDocument* document) {
  ComPtr<TDocumentNotification> notification(NewInstance<TDocumentNotification>(code, document));
  OleCheck(BroadcastNotification(notification->AsNotification()));
}

HRESULT TClient::BroadcastNotification(INotification* notification) {
  return SafeCall([&] { Broadcast(notification); });
}

HRESULT TClient::SendNotification(IServerModule* module, INotification* notification) {
  // A null module means the notification is for everyone.
  if (!module) return BroadcastNotification(notification);
  return SafeCall([&] { OleCheck(module->ReceiveNotification(notification)); });
}

HRESULT TClient::RegisterNotificationHandler(INotificationHandler* handler) {
  return SafeCall([&] {
    // Broadcast calls handlers without testing for null, so a null one is turned away here.
    // SafeCall hands the exception to the caller as a failure code.
    if (!handler) throw Exception("A nil notification handler cannot be registered");
    // Duplicates are kept: a handler registered twice is called twice per broadcast and needs two
    // unregister calls.
    FNotificationHandlers.push_back(handler);
  });
}

HRESULT TClient::UnregisterNotificationHandler(INotificationHandler* handler) {
  return SafeCall([&] {
    auto found = std::find(FNotificationHandlers.begin(), FNotificationHandlers.end(), handler);
    // Removes one registration. An unknown handler is ignored, and the call still succeeds.
    if (found != FNotificationHandlers.end()) FNotificationHandlers.erase(found);
  });
}

// ---- Documents -----------------------------------------------------------------------------------

ComPtr<IServerDocument> TClient::FindDocument(const std::string& fileName) {
  // Asks the running modules in the order they were started, and the first match wins. Names are
  // compared as whole texts without regard to case, so two spellings of one path, such as a
  // relative and a full one, do not match.
  for (int i = 0; i < RunningServerCount(); ++i) {
    ComPtr<IServerModule> module(RunningServer(i));
    int32_t count = 0;
    OleCheck(module->GetDocumentCount(count));
    for (int32_t j = 0; j < count; ++j) {
      ComPtr<IServerDocument> document;
      OleCheck(module->GetDocuments(j, document.Put()));
      if (!document) continue;
      std::string name;
      OleCheck(document->GetFileName(name));
      if (AsciiSameText(name, fileName)) return document;
    }
  }
  return nullptr;
}

// Creates the document in the server that edits the kind, loads it, renames it if asked, and then
// announces it. The result is null when no editor, module or document is available; failures of
// the calls are raised.
ComPtr<IServerDocument> TClient::OpenDocumentFile(const std::string& kind, const std::string& fileName, bool show,
                                                  bool reuse, const std::string& furtherName) {
  // A document that is open already is returned as it stands: it is not loaded again, renamed,
  // collected or announced.
  if (reuse) {
    if (ComPtr<IServerDocument> open = FindDocument(fileName)) return open;
  }
  const std::string serverName = GetEditorServerName(kind);
  if (serverName.empty()) return nullptr;
  if (!StartServerModule(serverName)) return nullptr;
  // The lookup can fail even after a successful start, because modules are filed under the name
  // they report themselves.
  ComPtr<IServerModule> module(RunningServerByName(serverName));
  if (!module) return nullptr;
  AddStartupScreenMessage("Loading Document " + ExtractFileName(fileName));
  ComPtr<IServerDocument> document;
  OleCheck(module->CreateDocumentShowOrHide(kind, fileName, show, document.Put()));
  if (!document) return nullptr;
  bool loaded = false;
  OleCheck(document->DoFileLoad(loaded));
  // Collecting happens only between ClearLoadedDocuments and FlushLoadedDocuments; otherwise the
  // pointer is null.
  if (FLoadedDocuments) FLoadedDocuments->push_back(document);
  // The content comes from fileName, but the document goes on under furtherName. Ownership of the
  // first file is given up while the document still carries that name, before the new one is set.
  if (!furtherName.empty()) {
    std::string loadedName;
    OleCheck(document->GetFileName(loadedName));
    if (furtherName != loadedName) {
      OleCheck(document->ReleaseFileOwnership());
      std::string answer;
      OleCheck(document->SetFileName(furtherName, answer));
    }
  }
  // Comes after the renaming, so that receivers asking for the file name get the final one.
  BroadcastDocumentNotification(0, document.Get());
  std::string documentKind;
  std::string openedName;
  // The name is read again because it may have just changed. With the empty kind that the base
  // GetDocumentKindOfPath gives, the folder is reported for whatever file was opened.
  OleCheck(document->GetFileName(openedName));
  OleCheck(GetDocumentKindOfPath(openedName, documentKind));
  // The taskbar's recent items exist only on systems that have them; none here.
  if (!AsciiSameText(documentKind, "ProjectGroup")) DocumentFolderOpened(ExtractFilePath(openedName));
  return document;
}

// The caller must keep its own reference throughout, because the document is used once more after
// the module has destroyed it.
void TClient::DoCloseDocument(IServerDocument* document) {
  ComPtr<IServerModule> module;
  OleCheck(document->GetServerModule(module.Put()));
  // Without a module there is nobody to destroy the document, so nothing is changed or announced.
  if (!module) return;
  ComPtr<IServerDocumentView> current;
  OleCheck(GetCurrentView(current.Put()));
  if (current) {
    int32_t count = 0;
    OleCheck(document->GetCount(count));
    for (int32_t i = 0; i < count; ++i) {
      ComPtr<IServerDocumentView> view;
      OleCheck(document->GetView(i, view.Put()));
      // If the current view belongs to this document, the client lets go of it before the document
      // is destroyed, so that no dead view stays current.
      if (view && view.Get() == current.Get()) OleCheck(SetCurrentDocumentView(nullptr));
    }
  }
  // Receivers of code 2 still find a complete document that is marked as being closed. Code 19
  // follows once the module has destroyed it.
  OleCheck(document->SetBeingClosed(true));
  BroadcastDocumentNotification(2, document);
  OleCheck(module->DestroyDocument(document));
  BroadcastDocumentNotification(19, document);
}

// Empties the list and also switches collecting on. Documents gathered by an earlier call are
// forgotten without being shown or closed.
HRESULT TClient::ClearLoadedDocuments() {
  return SafeCall([&] { FLoadedDocuments = std::make_unique<std::vector<ComPtr<IServerDocument>>>(); });
}

HRESULT TClient::FlushLoadedDocuments(bool show) {
  return SafeCall([&] {
    // Documents opened while the list is walked are collected no more.
    std::unique_ptr<std::vector<ComPtr<IServerDocument>>> loaded = std::move(FLoadedDocuments);
    // A flush without a preceding ClearLoadedDocuments has nothing to do and succeeds.
    if (!loaded) return;
    // The local list holds a reference to each document, which keeps it alive through
    // CloseDocument. The first failure ends the walk.
    for (const ComPtr<IServerDocument>& document : *loaded)
      OleCheck(show ? ShowDocument(document.Get()) : CloseDocument(document.Get()));
  });
}

HRESULT TClient::CloseDocument(IServerDocument* document) {
  return SafeCall([&] {
    if (document) DoCloseDocument(document);
  });
}

HRESULT TClient::FindOpenDocument(const std::string& fileName, IServerDocument** document) {
  return SafeCallInterface(document, [&] { return FindDocument(fileName); });
}

HRESULT TClient::IsDocumentOpen(const std::string& fileName, int32_t& open) {
  // Set first, so a failing search leaves the answer at not open.
  open = 0;
  return SafeCall([&] { open = Bool32(FindDocument(fileName) != nullptr); });
}

HRESULT TClient::OpenAndShowDocument(const std::string& kind, const std::string& fileName, IServerDocument** document) {
  return OpenDocumentEx(kind, fileName, "", true, document);
}

// Opens a document visibly; a non-empty furtherName becomes its name after loading.
// OpenAndShowDocument is the same call with reuse on and no further name.
HRESULT TClient::OpenDocumentEx(const std::string& kind, const std::string& fileName, const std::string& furtherName,
                                bool reuse, IServerDocument** document) {
  return SafeCallInterface(document, [&] { return OpenDocumentFile(kind, fileName, true, reuse, furtherName); });
}

HRESULT TClient::OpenDocument(const std::string& kind, const std::string& fileName, bool show,
                              IServerDocument** document) {
  // Reuses a document that is open already, in which case the show argument has no effect.
  return SafeCallInterface(document, [&] { return OpenDocumentFile(kind, fileName, show, true, ""); });
}

HRESULT TClient::ShowDocument(IServerDocument* document) { return AnnounceDocumentShown(document); }

HRESULT TClient::AnnounceDocumentShown(IServerDocument* document) {
  return SafeCall([&] {
    if (!document) return;
    bool shown = false;
    OleCheck(document->GetIsShown(shown));
    // A document that is shown already is not announced again. The flag is only read here, while
    // HideDocument sets it.
    if (!shown) BroadcastDocumentNotification(1, document);
  });
}

HRESULT TClient::HideDocument(IServerDocument* document) {
  return SafeCall([&] {
    if (!document) return;
    // The flag is cleared before the broadcast, so receivers that ask find the document hidden.
    OleCheck(document->SetIsShown(false));
    BroadcastDocumentNotification(12, document);
  });
}

HRESULT TClient::GetFirstShownDocumentOfKind(const std::string& kind, IServerDocument** document) {
  return SafeCallInterface(document, [&]() -> ComPtr<IServerDocument> {
    for (int i = 0; i < RunningServerCount(); ++i) {
      ComPtr<IServerModule> module(RunningServer(i));
      int32_t count = 0;
      OleCheck(module->GetDocumentCount(count));
      // Servers are taken in starting order, but the documents of each from the last to the first.
      // With three documents the order is 2, 1, 0, so the highest-numbered shown one of the kind
      // is returned.
      for (int32_t j = count - 1; j >= 0; --j) {
        ComPtr<IServerDocument> candidate;
        OleCheck(module->GetDocuments(j, candidate.Put()));
        if (!candidate) continue;
        std::string candidateKind;
        OleCheck(candidate->GetKind(candidateKind));
        bool shown = false;
        OleCheck(candidate->GetIsShown(shown));
        if (shown && SameText(candidateKind, kind)) return candidate;
      }
    }
    return nullptr;
  });
}

// ---- Servers -------------------------------------------------------------------------------------

HRESULT TClient::GetServerModuleCount(int32_t& count) {
  count = RunningServerCount();
  return S_OK;
}

HRESULT TClient::GetServerModule(int32_t index, IServerModule** module) {
  return SafeCallInterface(module, [&] {
    // An index out of range is reported as a failure, while GetServerModuleByName answers an
    // unknown name with null.
    if (index < 0 || index >= RunningServerCount()) RaiseListIndexError(index);
    return ComPtr<IServerModule>(RunningServer(index));
  });
}

HRESULT TClient::GetServerModuleByName(const std::string& name, IServerModule** module) {
  return SafeCallInterface(module, [&] { return ComPtr<IServerModule>(RunningServerByName(name)); });
}

HRESULT TClient::StartServer(const std::string& serverName, bool& running) {
  // Cleared first, so that a failing start does not leave the caller's old value standing.
  running = false;
  return SafeCall([&] { running = StartServerModule(serverName); });
}

HRESULT TClient::StopServer(const std::string& serverName, bool unload, bool& stopped) {
  stopped = false;
  return SafeCall([&] { stopped = StopServerModule(serverName, unload); });
}

// Returns the first panel of that name in the order of the server records, or null if no record
// has it.
HRESULT TClient::GetPanelInfoByName(const std::string& name, IServerPanelInfo** info) {
  return SafeCallInterface(info, [&]() -> ComPtr<IServerPanelInfo> {
    int32_t count = 0;
    OleCheck(GetServerRecordCount(count));
    for (int32_t i = 0; i < count; ++i) {
      ComPtr<IServerRecord> record;
      OleCheck(GetServerRecord(i, record.Put()));
      if (!record) continue;
      ComPtr<IServerPanelInfo> panel;
      OleCheck(record->GetPanelInfoByName(name, panel.Put()));
      if (panel) return panel;
    }
    return nullptr;
  });
}

// ---- Managers made on first request --------------------------------------------------------------

HRESULT TClient::GetNavigationSystem(INavigationSystem** system) {
  return SafeCallInterface(system, [&] {
    // An object once made is kept for later requests. Null is not remembered as an answer, so the
    // next request tries again.
    if (!FNavigationSystem) FNavigationSystem = CreateNavigationSystemObject();
    return FNavigationSystem;
  });
}

HRESULT TClient::GetTimerManager(ITimerManager** manager) {
  return SafeCallInterface(manager, [&] {
    if (!FTimerManager) FTimerManager = CreateTimerManagerObject();
    return FTimerManager;
  });
}

HRESULT TClient::GetPortalSession(IZebKorvanPortal** session) {
  return SafeCallInterface(session, [&] {
    // DestroyClient drops the session early; the FDestroying test keeps a late request from making
    // another one during shutdown.
    if (!FZebKorvanPortal && !FDestroying) FZebKorvanPortal = CreatePortalSessionObject();
    return FZebKorvanPortal;
  });
}

HRESULT TClient::GetOptionsManager(IOptionsManager** manager) {
  return SafeCallInterface(manager, [] { return CallClientAPI_GetOptionsManager(); });
}

// ---- The product server and the product descriptor -----------------------------------------------

HRESULT TClient::GetWorkspace(IZebWorkSpace** workspace) {
  return SafeCallInterface(workspace, [] { return GetProductServerWorkspace(); });
}

HRESULT TClient::GetSceneManager(IInterface** manager) {
  return SafeCallInterface(manager, [] { return GetProductServerSceneManager(); });
}

HRESULT TClient::GetCustomSplash(IInterface** splash) {
  return SafeCallInterface(splash, [&]() -> ComPtr<IInterface> {
    ComPtr<IProductInfo> info;
    OleCheck(GetProductInfo(info.Put()));
    // Without a product descriptor there is no custom splash, and the answer is null rather than
    // an error.
    if (!info) return nullptr;
    ComPtr<IInterface> custom;
    OleCheck(info->CustomSplash(custom.Put()));
    return custom;
  });
}

HRESULT TClient::GetProductInfo(IProductInfo** info) {
  return SafeCallInterface(info, [] { return ComPtr<IProductInfo>(); });
}

// ---- Simple state --------------------------------------------------------------------------------

HRESULT TClient::IsQuitting(bool& quitting) {
  // True from the start of DestroyClient, so modules asking while they are being stopped already
  // see it.
  quitting = FIsQuitting;
  return S_OK;
}

HRESULT TClient::IsInitialized(int32_t& initialized) {
  initialized = Bool32(FIsInitialized);
  return S_OK;
}

HRESULT TClient::GetPreferencesChanged(bool& changed) {
  changed = FPreferencesChanged;
  return S_OK;
}

HRESULT TClient::SetPreferencesChanged(bool changed) {
  FPreferencesChanged = changed;
  return S_OK;
}

HRESULT TClient::RunIdlePass() {
  // Goes through the application's own idle processing, which leads to IdlePass through the OnIdle
  // event set in the constructor, instead of calling it directly.
  return SafeCall([] { gui::Application->DoApplicationIdle(); });
}

// ---- Base answers of the operations the derived object fills -------------------------------------
// Each gives its empty result with success until the service behind it exists.

HRESULT TClient::SetCurrentDocumentView(IServerDocumentView*) { return S_OK; }

HRESULT TClient::GetApplicationHandle(HWND& handle) {
  handle = 0;
  return S_OK;
}

// While this is null, commands addressed to the client itself are dropped, and RouteCommandState
// reports them as disabled and hidden.
HRESULT TClient::GetCommandLauncher(ICommandLauncher** launcher) {
  return SafeCallInterface(launcher, [] { return ComPtr<ICommandLauncher>(); });
}

// Zero keeps GetPanelInfoByName from asking for a record at all.
HRESULT TClient::GetServerRecordCount(int32_t& count) {
  count = 0;
  return S_OK;
}

// With no current view DoCloseDocument skips its walk over the document's views.
HRESULT TClient::GetCurrentView(IServerDocumentView** view) {
  return SafeCallInterface(view, [] { return ComPtr<IServerDocumentView>(); });
}

HRESULT TClient::GetApplicationWindow(HWND& handle) {
  handle = 0;
  return S_OK;
}

// A null control makes RouteCommand launch without the pre-process and post-process calls.
HRESULT TClient::GetProcessControl(IProcessControl** control) {
  return SafeCallInterface(control, [] { return ComPtr<IProcessControl>(); });
}

HRESULT TClient::GetGUIManager(IGUIManager** manager) {
  return SafeCallInterface(manager, [] { return ComPtr<IGUIManager>(); });
}

HRESULT TClient::GetServerRecord(int32_t, IServerRecord** record) {
  return SafeCallInterface(record, [] { return ComPtr<IServerRecord>(); });
}

HRESULT TClient::GetServerRecordByEditorName(const std::string&, IServerRecord** record) {
  return SafeCallInterface(record, [] { return ComPtr<IServerRecord>(); });
}

HRESULT TClient::GetWindowKindByName(const std::string&, IServerWindowKind** kind) {
  return SafeCallInterface(kind, [] { return ComPtr<IServerWindowKind>(); });
}

HRESULT TClient::GetOptionsSetCount(int32_t& count) {
  count = 0;
  return S_OK;
}

HRESULT TClient::GetOptionsSet(int32_t, IDocumentOptionsSet** set) {
  return SafeCallInterface(set, [] { return ComPtr<IDocumentOptionsSet>(); });
}

HRESULT TClient::GetOptionsSetByName(const std::string&, IDocumentOptionsSet** set) {
  return SafeCallInterface(set, [] { return ComPtr<IDocumentOptionsSet>(); });
}

HRESULT TClient::GetDocumentKindOfPath(const std::string&, std::string& kind) {
  kind.clear();
  return S_OK;
}

HRESULT TClient::GetDefaultExtension(const std::string&, std::string& extension) {
  extension.clear();
  return S_OK;
}

HRESULT TClient::Reserved34() { return S_OK; }
HRESULT TClient::Reserved35() { return S_OK; }

HRESULT TClient::AddServerView(IServerView*) { return S_OK; }

HRESULT TClient::GetServerViewByName(const std::string&, IServerView** view) {
  return SafeCallInterface(view, [] { return ComPtr<IServerView>(); });
}

HRESULT TClient::Reserved42() { return S_OK; }
HRESULT TClient::Reserved43() { return S_OK; }

HRESULT TClient::BeginRecoverySave() { return S_OK; }
HRESULT TClient::EndRecoverySave() { return S_OK; }

HRESULT TClient::IsRecoverySaveActive(int32_t& active) {
  active = 0;
  return S_OK;
}

HRESULT TClient::GetProcessLauncherSourceFile(const std::string&, std::string& fileName) {
  fileName.clear();
  return S_OK;
}

// The output arguments are left untouched, unlike in the neighbouring methods, so the caller must
// set them beforehand.
HRESULT TClient::AccessSystemFontPreferences(int32_t, bool&, std::string&, int32_t&, uint8_t&, int32_t&, uint8_t&) {
  return S_OK;
}

// Passes on the answer of GetApplicationWindow, so overriding that one serves both.
HRESULT TClient::GetMainFormHandle(HWND& handle) { return GetApplicationWindow(handle); }

HRESULT TClient::RemoveServerView(IServerView*) { return S_OK; }

HRESULT TClient::Reserved58() { return S_OK; }

HRESULT TClient::GetDocumentKind(const std::string&, bool, std::string& kind) {
  kind.clear();
  return S_OK;
}

// Does real work even here: it displays the text and reports success unless that raises.
HRESULT TClient::ShowErrorText(const std::string& text) {
  return SafeCall([&] { ShowErrorBox(text); });
}

HRESULT TClient::AddCurrentViewToFavorites(IServerDocumentView*, bool, bool& added) {
  added = false;
  return S_OK;
}

HRESULT TClient::GetDynamicHelpManager(IDynamicHelpManager** manager) {
  return SafeCallInterface(manager, [] { return ComPtr<IDynamicHelpManager>(); });
}

HRESULT TClient::GetAccessFeaturesInDevelopment(bool& access) {
  access = false;
  return S_OK;
}

HRESULT TClient::GetDocumentPreviewManager(IDocumentPreviewManager** manager) {
  return SafeCallInterface(manager, [] { return ComPtr<IDocumentPreviewManager>(); });
}

HRESULT TClient::GetDocumentPreviewHint(IDocumentPreviewHint** hint) {
  return SafeCallInterface(hint, [] { return ComPtr<IDocumentPreviewHint>(); });
}

HRESULT TClient::GetPlatformVersion(std::string& version) { return SafeCallText(version, [] { return std::string(); }); }

HRESULT TClient::GetBuildText(std::string& text) { return SafeCallText(text, [] { return std::string(); }); }

HRESULT TClient::GetProductName(std::string& name) { return SafeCallText(name, [] { return std::string(); }); }

HRESULT TClient::SplitDocumentAreaVertically() { return S_OK; }

HRESULT TClient::GetUpdatesManager(IUpdatesManager** manager) {
  return SafeCallInterface(manager, [] { return ComPtr<IUpdatesManager>(); });
}

HRESULT TClient::GetLabsManager(IInterface** manager) {
  return SafeCallInterface(manager, [] { return ComPtr<IInterface>(); });
}

HRESULT TClient::ShowStartupSplash(const std::string&, int32_t, int32_t, int32_t, int32_t) { return S_OK; }

HRESULT TClient::GetDocumentKindAndSubKind(const std::string&, std::string& kind, std::string& subKind) {
  kind.clear();
  subKind.clear();
  return S_OK;
}

HRESULT TClient::IsPathOfDocumentKind(const std::string&, const std::string&, bool& isOfKind) {
  isOfKind = false;
  return S_OK;
}

HRESULT TClient::GetLayoutSaveLoadManager(ISaveLoadLayout** manager) {
  return SafeCallInterface(manager, [] { return ComPtr<ISaveLoadLayout>(); });
}

HRESULT TClient::SaveUserResourcesForExport(std::string& filePath) {
  filePath.clear();
  return S_OK;
}

HRESULT TClient::ImportUserResources(const std::string&) { return S_OK; }
HRESULT TClient::ImportUserResourcesEx(const std::string&) { return S_OK; }
// Reports success, but the notification is neither kept nor delivered unless an override does so.
HRESULT TClient::QueueAsyncNotification(INotification*) { return S_OK; }

HRESULT TClient::GetDocumentKindCaption(const std::string&, std::string& caption) {
  caption.clear();
  return S_OK;
}

HRESULT TClient::GetPathKindCaption(const std::string&, std::string& caption) {
  caption.clear();
  return S_OK;
}

HRESULT TClient::GetSearchManager(IInterface** manager) {
  return SafeCallInterface(manager, [] { return ComPtr<IInterface>(); });
}

// While this gives null, a command that names a feature does nothing, and its state is disabled
// and hidden.
HRESULT TClient::GetServerRecordByFeature(const std::string&, IServerRecord** record) {
  return SafeCallInterface(record, [] { return ComPtr<IServerRecord>(); });
}

HRESULT TClient::GetRibbonManager(IInterface** manager) {
  return SafeCallInterface(manager, [] { return ComPtr<IInterface>(); });
}

namespace {
// Null until a factory is set, and CreateClientAPI then answers with null.
std::atomic<TClientAPIFactory> gClientAPIFactory{nullptr};
}  // namespace

// The release store pairs with the acquire load in CreateClientAPI: what the setting thread
// prepared for the factory is visible to the thread that calls it.
void SetClientAPIFactory(TClientAPIFactory factory) { gClientAPIFactory.store(factory, std::memory_order_release); }

HRESULT TClient::CreateClientAPI(IClientAPI_Interface** api) {
  return SafeCallInterface(api, [] {
    // Loaded once into a local, so the pointer tested is also the one called.
    const TClientAPIFactory factory = gClientAPIFactory.load(std::memory_order_acquire);
    return factory ? factory() : ComPtr<IClientAPI_Interface>();
  });
}

HRESULT TClient::Reserved92() { return S_OK; }
HRESULT TClient::Reserved93() { return S_OK; }

HRESULT TClient::GetPluginsRegistry(IPluginsRegistry** registry) {
  return SafeCallInterface(registry, [] { return ComPtr<IPluginsRegistry>(); });
}

HRESULT TClient::ReleasePreferencesToVault(const std::string&, const std::string&) { return S_OK; }

HRESULT TClient::GetPreferencesVaultGUID(std::string& guid) {
  guid.clear();
  return S_OK;
}

HRESULT TClient::GetPreferencesRevisionGUID(std::string& guid) {
  guid.clear();
  return S_OK;
}

HRESULT TClient::IsPreferenceSetLoaded(const std::string&, const std::string&, int32_t& loaded) {
  loaded = 0;
  return S_OK;
}

HRESULT TClient::LoadPreferencesFromVault(const std::string&, const std::string&) { return S_OK; }

HRESULT TClient::Reserved102() { return S_OK; }

// Both texts are emptied and runnable is false, so no leftover of the caller's can pass for a
// command.
HRESULT TClient::GetZebUrlCommandData(const std::string&, std::string& processText, std::string& parameterText,
                                      bool& runnable) {
  processText.clear();
  parameterText.clear();
  runnable = false;
  return S_OK;
}
