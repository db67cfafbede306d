// The application object: TClient with the steps that need the server registry, the product
// descriptor, server libraries and the host's own commands. Its construction is minimal for now: the
// base, its own command launcher and process control (server name "Client") and the launcher
// classes in the resource class table.
//
// Server start wraps the base steps: the start-up log gets "Starting server " + name, status-bar
// pane 1 and the start-up screen show "Starting " + the record's description + " ...", the record's
// resources are loaded, the servers that update the server's user interface start too, and the
// start-up log gets "Server " + name + "  started". Libraries are loaded from the record's library
// path through the one library-name mapping and kept in the record (HandleToDLL).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/CommandLine.h"
#include "common/RT_ClientImplementation.h"
#include "common/RT_ServerImplementation.h"

class TClient2001 : public TClient {
  ZEB_CLASS_DESCRIPTOR(TClient2001, TClient)

 public:
  TClient2001();
  ~TClient2001() override;

  // The host's own commands (server "Client") and their process control.
  TCommandLauncher& ClientCommandLauncher() { return *FCommandLauncher; }
  TProcessControl& ClientProcessControl() { return *FProcessControl; }

  bool StartServerModule(const std::string& serverName) override;

  HRESULT GetCommandLauncher(ICommandLauncher** launcher) override;                                   // 10
  HRESULT GetServerRecordCount(int32_t& count) override;                                              // 12
  HRESULT GetProcessControl(IProcessControl** control) override;                                      // 16
  HRESULT GetServerRecord(int32_t index, IServerRecord** record) override;                            // 20
  HRESULT GetServerRecordByEditorName(const std::string& serverName, IServerRecord** record) override;  // 21
  HRESULT GetWindowKindByName(const std::string& name, IServerWindowKind** kind) override;            // 22
  HRESULT GetOptionsSetCount(int32_t& count) override;                                                // 24
  HRESULT GetOptionsSet(int32_t index, IDocumentOptionsSet** set) override;                           // 25
  HRESULT GetOptionsSetByName(const std::string& name, IDocumentOptionsSet** set) override;           // 26
  HRESULT BeginRecoverySave() override;                                                               // 44
  // Not below 0.
  HRESULT EndRecoverySave() override;                                                                 // 45
  HRESULT IsRecoverySaveActive(int32_t& active) override;                                             // 46
  HRESULT GetProcessLauncherSourceFile(const std::string& launcherId, std::string& fileName) override;  // 47
  // The version text of the installed server "Client", read at the first request and kept.
  HRESULT GetPlatformVersion(std::string& version) override;                                          // 69
  // The installation's build text, read at the first request and kept.
  HRESULT GetBuildText(std::string& text) override;                                                   // 70
  // The product descriptor's product name, read once and kept; empty without a descriptor.
  HRESULT GetProductName(std::string& name) override;                                                 // 71
  HRESULT GetServerRecordByFeature(const std::string& feature, IServerRecord** record) override;      // 86
  // A "ZEB://" address (any case): the process text before the first "?", the parameter text
  // after it, both without "/" and "?"; runnable when the process text ends in "_URL" (any case).
  // Any other address: both empty, not runnable.
  HRESULT GetZebUrlCommandData(const std::string& address, std::string& processText, std::string& parameterText,
                               bool& runnable) override;                                              // 103
  // The process-wide product descriptor; nil without one.
  HRESULT GetProductInfo(IProductInfo** info) override;                                               // 104

 protected:
  // The editor record of the window kind; empty when the kind is unknown.
  std::string GetEditorServerName(const std::string& windowKind) override;
  HMODULE LoadServerLibrary(const std::string& serverName) override;
  // Only for an installed server whose library is loaded: "Removing Server DLL: " + name, the
  // library freed (the product-server binding forgotten first when it is that library), then
  // "Module successfully unloaded: " + name, both in the shut-down log.
  void UnloadServerLibrary(const std::string& serverName) override;
  // A timer manager that groups handlers by interval.
  ComPtr<ITimerManager> CreateTimerManagerObject() override;
  // A record that names a COM class gives no module: COM classes cannot be created here (the
  // start-up log says so). Otherwise the base steps.
  ComPtr<IServerModule> CreateServerModule(const std::string& serverName) override;
  // No .NET hosting: no module, and the start-up log says so.
  ComPtr<IServerModule> CreateDotNetServerModule(const std::string& serverName) override;
  void AddShutdownLogLine(const std::string& text) override;
  void AddStartupScreenMessage(const std::string& text) override;

 private:
  std::unique_ptr<TCommandLauncher> FCommandLauncher;
  std::unique_ptr<TProcessControl> FProcessControl;
  // The servers whose start (with its updating servers) is under way, innermost included.
  TFastStringList FStartsUnderWay;
  int32_t FRecoverySaveCount = 0;
  std::optional<std::string> FPlatformVersion;
  std::optional<std::string> FBuildText;
  std::optional<std::string> FProductName;

  // ==== Command line, commands from outside and the hand-off reader (Client2001CommandLine.cpp) ====
 public:
  // Handles every program argument in order: an existing file (through the virtual file system) is
  // opened (OpenObjectFile); a runnable "ZEB://" address runs its command; a "ZebProcess://"
  // address whose text before "?" ends with "_URL" is opened as a link, any other is ignored; a
  // "-R" argument is kept; everything else is left to others. Then each kept "-R" command runs, in
  // order (RunExternalCommand). A failing argument does not stop the others.
  void RunCommandLine();
  // The file's long form when it exists; when it exists through the virtual file system,
  // "%Workfield%:OpenObject" is sent with "FileName=" + the escaped path and the answer is the open
  // document of that file (nil when none); a missing path sends nothing and answers nil.
  HRESULT OpenObjectFile(const std::string& path, IServerDocument** document);                       // 107
  // The same existence rule; then the document kind of the path (content sniffed), the document
  // opened and shown (OpenAndShowDocument) and, when there is one, shown (ShowDocument).
  HRESULT OpenAndShowDocumentFile(const std::string& path, IServerDocument** document);              // 106
  // Sends the command at once with the parameters in a buffer of 4096 characters (the parameters'
  // length + 256 when that is more) and the current view as context; an answer with
  // "Result=AddToQueue" and a "Queue" queues the command with the parameters as they were given.
  HRESULT RunExternalCommand(const std::string& processString, const std::string& parameters);      // 116
  // Only the queue "AfterLoggedIn" (any case) exists; a command for any other queue is dropped.
  void QueueCommand(const std::string& queueName, const std::string& processString, const std::string& parameters);
  // A text handed over by a later start, handled like one argument: a runnable "ZEB://" address
  // or a "-R" text answers 1 at once (through replyNow, when given) and then runs; a "ZebProcess://"
  // address answers 1 when it was opened (only those ending in "_URL" before "?" are); anything
  // else answers 1 when OpenObjectFile gave a document. Every other case answers 0.
  int32_t HandleHandedOverText(const std::string& text, const std::function<void(int32_t)>& replyNow = {});
  // The commands waiting for the portal sign-in, oldest first.
  std::deque<std::unique_ptr<TCommandInfo>>& CommandsAfterLoggedIn() { return FCommands_AfterLoggedIn; }

 private:
  std::deque<std::unique_ptr<TCommandInfo>> FCommands_AfterLoggedIn;
  // ==== End of the command-line block ====
};
