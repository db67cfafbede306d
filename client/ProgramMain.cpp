#include "client/ProgramMain.h"

#include "common/RT_SharedAtom.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "client/Client2001.h"
#include "client/InstanceHandOff.h"
#include "client/LoopDetector.h"
#include "client/PendingCrashReports.h"
#include "gui/MainThreadQueue.h"
#include "xp/forms/ClientMessageDialogWindow.h"
#include "client/ClientRegistry.h"
#include "client/CommandLine.h"
#include "catalog/ServerRecords.h"
#include "catalog/ServerResources.h"
#include "catalog/CommandTrees.h"
#include "catalog/HotKeyStrings.h"
#include "catalog/PLProcessLaunchers.h"
#include "client/PreferencesHandOver.h"
#include "catalog/ResourceUpdates.h"
#include "gui/startup/StartupLogs.h"
#include "gui/GUIManagerHooks.h"
#include "gui/docform/GUIDocForm.h"
#include "gui/panels/GUIPanelDragger.h"
#include "common/RT_ApiImports.h"
#include "common/RT_FontReplacement.h"
#include "common/RT_OpenLink.h"
#include "common/ThreadManager.h"
#include "base/RT_Exceptions.h"
#include "common/RT_SDKLibraries.h"
#include "common/RT_SharedAtom.h"
#include "base/RT_Text.h"
#include "common/Rt_Locations.h"
#include "common/Rt_RuntimeUtils.h"
#include "common/rt_FileUtil.h"
#include "platform/AtomicFile.h"
#include "platform/NamedObjects.h"
#include "platform/Registry.h"
#include "platform/ProcessControl.h"
#include "platform/gui/Winapi.h"
#include "preferences/SystemPreferences.h"
#include "preferences/TextEditorSearchSettings.h"
#include "preferences/UpdatesManager.h"
#include "xp/XPLabels.h"
#include "xp/XPModule.h"
#include "xp/XPServices.h"
#include "bars/items/XPBarItemControls.h"
#include "bars/items/XPBarItemsModule.h"
#include "xp/hooks/FormLocalisation.h"
#include "xp/hooks/SystemHooks.h"

namespace fs = std::filesystem;

namespace {

// Asks the main thread for the quit: the message is posted from the signal watcher's thread.
constexpr gui::UINT kQuitRequestMessage = 0x8400 + 0x71;
gui::HWND gQuitRequestWindow = nullptr;
// A termination request that came before the client stood: its quit is posted once it stands.
bool gQuitRequestedDuringStart = false;

void PostQuitCommand() {
  if (TClient2001* client = GetClient2001()) {
    client->PostCommand("Client:QuitFromEDAClient", "", 0, nullptr);
    gQuitRequestedDuringStart = false;
  }
}

// A termination request ends every modal loop as its cancel (a dialog the request came in, and any
// the rest of the start would show), then the main loop runs the quit as the menu's Exit would.
void InstallQuitOnTerminationSignals() {
  gQuitRequestWindow = gui::AllocateHWnd([](gui::HWND window, gui::UINT message, gui::WPARAM wParam,
                                                gui::LPARAM lParam) -> gui::LRESULT {
    if (message != kQuitRequestMessage) return gui::DefWindowProc(window, message, wParam, lParam);
    gui::Application->EndModalLoops();
    gQuitRequestedDuringStart = true;
    PostQuitCommand();
    return 0;
  });
  SetTerminationSignalRoutine([](int) { gui::PostMessage(gQuitRequestWindow, kQuitRequestMessage, 0, 0); });
}

}  // namespace

void InitializeProgramModules() {
  CreateSharedAtom();
  InstallThreadSynchronization();
  GetSDKLibraries();
  BindClientAPI();
  BindVFSAPI();
  GetSystemPreferences();
  ClientRegistry();
  HotKeyChoiceTable();
  HotKeyLookupTable();
  ResourcesList();
  RegisterProcessLauncherClasses();
  RegisterCommandTreeClasses();
  RegisterResourceUpdateClasses();
  InstalledServers();
  // The GUI manager the application object makes takes the process-wide hooks (the application's
  // messages, the floating bars, the layout's view queries, the popup buttons).
  InstallGUIManagerHooks();
  // The watcher of the forced crash report.
  StartLoopDetector();
}

std::vector<std::string> FoldersWithLibraries(const std::string& parent, const std::string& skipped) {
  std::vector<std::string> folders;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(parent, ec)) {
    if (!entry.is_directory(ec) || entry.is_symlink(ec)) continue;
    const std::string folder = entry.path().string();
    if (AsciiSameText(entry.path().filename().string(), fs::path(skipped).filename().string())) continue;
    bool hasLibrary = false;
    for (const auto& file : fs::directory_iterator(entry.path(), ec)) {
      const std::string name = file.path().filename().string();
      if (file.is_regular_file(ec) && name.size() > 3 && AsciiSameText(name.substr(name.size() - 3), ".so")) {
        hasLibrary = true;
        break;
      }
    }
    if (hasLibrary) folders.push_back(folder);
  }
  std::sort(folders.begin(), folders.end(),
            [](const std::string& a, const std::string& b) { return AsciiCompareText(a, b) < 0; });
  return folders;
}

void AddDllSearchPaths() {
  if (!IsPrefFolderLayout()) return;
  AddStartupLogMessage("Extending DLL search paths");
  const fs::path programFolder = fs::path(GetProgramFolder()).parent_path();
  AppendLibrarySearchPaths(FoldersWithLibraries(programFolder.parent_path().string(), programFolder.string()));
}

void EnsureSharedDataFolder() {
  std::string error;
  if (!ForceFolders(SpecialFolder_KorvanAllUserApplicationData(), 0755, error))
    AddStartupLogMessage("Cannot create the shared data folder: " + error);
}

namespace {

// Ends the process without the finalisation of its modules; what other processes would find of it
// (the receiving end, the shared block) goes first.
[[noreturn]] void EndProgram(int exitCode) {
  EndInstanceHandOff();
  TerminateCurrentProcess(exitCode);
}

// A start that cannot go on: its reason on standard error, then the end with exit code 1.
[[noreturn]] void EndFailedStart(const char* reason) {
  if (reason) std::cerr << reason << std::endl;
  EndProgram(1);
}

// Temporary files of the program's own naming that writers which died mid-write left behind.
void RemoveStaleTemporaries(bool otherInstanceRunning) {
  RemoveStaleHiveTemporaries();
  RemoveLeftInstallerSessionFiles();
  if (otherInstanceRunning) return;
  RemoveStaleReplacementTemporaries(SpecialFolder_KorvanApplicationData());
  RemoveStaleReplacementTemporaries(SpecialFolder_KorvanLocalApplicationData());
}

}  // namespace

void ProgramMain(const std::vector<std::string>& arguments) {
  const TCommandLine commandLine = ParseCommandLine(arguments);
  SetGivenIniPath(commandLine.IniPath);
  // Every step of the start runs inside this guard: what escapes one ends the start with its reason.
  try {
    // A crash from here on leaves a report that the next start offers.
    InstallProgramCrashCapture();
    InitializeProgramModules();

    // The log's file is written once this start is known to stay (after the hand-off).
    BeginStartupLog();
    AddStartupLogMessage("Name thread for debugging");
    NameCurrentThread("Main Thread");
    AddDllSearchPaths();

    auto startupMutex = std::make_unique<TNamedMutex>();
    startupMutex->Create("KORVAN_STARTUP_MUTEX");
    AddStartupLogMessage("Acquiring startup mutex");
    startupMutex->Acquire();

    if (HandOverToRunningInstance(commandLine)) EndProgram(0);
    CreateStartupLog();

    AddStartupLogMessage("Cleanup NQ temp files");
    const bool otherInstanceRunning = IsOtherInstanceRunning();
    if (!otherInstanceRunning) DeleteTempFiles();
    RemoveStaleTemporaries(otherInstanceRunning);
    ResetFPUControl();
    EnsureSharedDataFolder();

    AddStartupLogMessage("Application.Initialize");
    gui::Application->Initialize();
    // The controls' colour scheme and metrics, for the look the system preferences chose.
    StartControlLibrary();
    // The control library's bar items (colour and font combos, control containers) with their
    // bar controls.
    xpbars::RegisterControlLibraryBarControls();
    // The program's extension points on the layer and the runtime (label links among them), then
    // the localisation of forms as they are built.
    InstallSystemHooks();
    InstallFormLocalisation();
    // From here on message boxes and the client's message dialog are real windows (outside test
    // mode), unless there is no display to show them on.
    InstallMessageDialogWindows();
    InstallQuitOnTerminationSignals();

    // The GUI manager makes its windows as document windows.
    InstallDocumentFormFactory();
    // Presses on panel headers, tabs and strips drag the panels.
    InstallPanelDragger();
    AddStartupLogMessage("Before CreateClient");
    // The application's first form, released once the application object stands.
    auto placeholder = std::make_unique<gui::TForm>(nullptr);
    gui::Application->CreateForm(placeholder.get());
    CreateClient(commandLine);
    if (gQuitRequestedDuringStart) PostQuitCommand();
    if (gui::Application->MainForm() == placeholder.get()) gui::Application->SetMainForm(nullptr);
    placeholder.release()->Release();

    if (commandLine.ShutdownAfterStart) EndProgram(0);
    // The start is complete: a crash report of an earlier run is offered now.
    OfferPendingCrashReport();

    // Later starts hand their argument to this instance from now on.
    if (TClient2001* client = GetClient2001()) {
      std::string error;
      if (!StartInstanceHandOffReceiver(*client, error)) AddStartupLogMessage("No hand-off to this instance: " + error);
    }

    startupMutex->Release();
    startupMutex.reset();
    AddStartupLogMessage("Before Application.Run");
  } catch (const EAbort&) {
    EndFailedStart(nullptr);
  } catch (const std::exception& error) {
    EndFailedStart(error.what());
  } catch (...) {
    EndFailedStart("The start failed for an unknown reason");
  }
  gui::Application->Run();
  EndPreferencesMainThreadHandOvers();

  try {
    CreateShutdownLog();
    FreeTextEditorSearchSettings();
    ShutdownClient();
    RunPendingSynchronizations();
  } catch (const std::exception& error) {
    std::cerr << error.what() << std::endl;
    AddShutdownLogMessage("Forced process termination due to shutdown Exceptions");
    EndProgram(0);
  } catch (...) {
    AddShutdownLogMessage("Forced process termination due to shutdown Exceptions");
    EndProgram(0);
  }
  SaveFontReplacementCache();
  RemoveFormLocalisation();
  RemoveSystemHooks();
  xpbars::UnregisterControlLibraryBarItems();
  EndControlLibrary();
  AddShutdownLogMessage("Shutting down thread manager");
  TThreadManager::Shutdown();
  AddShutdownLogMessage("ZEB.EXE Finalized");
  DestroySharedAtoms();
  // The quit's exit code: 0, or 1 when a fatal start error ended the main loop.
  EndProgram(gui::Application->ExitCode);
}
