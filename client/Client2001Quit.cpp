// Quit and shut-down of the application object.
#include <filesystem>

#include "client/Client2001.h"
#include "gui/GUIManager.h"
#include "vfs/docdata/DocumentDataCollectionsManager.h"
#include "client/ClientRegistry.h"
#include "catalog/ResourceFiles.h"
#include "catalog/ServerRecords.h"
#include "gui/startup/StartupLogs.h"
#include "platform/SafeCall.h"
#include "base/RT_Text.h"
#include "common/RT_ProcessString.h"
#include "common/RT_TextBuffer.h"
#include "common/Rt_EDMS.h"
#include "common/Rt_Param.h"
#include "platform/AtomicFile.h"
#include "platform/Registry.h"
#include "platform/UnchangedSave.h"
#include "preferences/CloudPreferences.h"
#include "preferences/SystemPreferences.h"
#include "preferences/UpdatesManager.h"

namespace {

// The capacity of a quit step's answer buffer.
constexpr int32_t kQuitAnswerCapacity = 255;

// Runs the call and ignores what it raises.
template <class Call>
void IgnoringErrors(Call&& call) {
  // Meant for steps whose failure must not hold up the quit; what is raised here ends here and the
  // caller carries on.
  try {
    call();
  } catch (...) {
  }
}

}  // namespace

// ---- Quit ----------------------------------------------------------------------------------------

HRESULT TClient2001::Quit(int32_t /*exitCode*/) {
  // DoQuit returns normally both when the quit goes through and when a step refuses it, so success
  // here does not mean that the program is ending.
  return SafeCall([&] { DoQuit(); });
}

// Sends one quit command and returns the "Result" value of its answer. found separates an empty
// Result from no Result, which is also what a server that is not installed gives; a command that
// fails raises instead.
std::string TClient2001::SendQuitStep(const std::string& processString, const std::string& parameters, bool& found) {
  found = false;
  // A server that is not installed has nothing to say (the router would fail to start it).
  std::string server, process;
  SplitProcessString(processString, server, process, kAllServerName);
  // A server name between percent signs stands for a feature: "%Workfield%" has 11 characters, and
  // substr(1, 9) looks up "Workfield". The size test keeps "%%" from counting as a feature with an
  // empty name.
  const bool byFeature = server.size() > 2 && server.front() == '%' && server.back() == '%';
  if (!(byFeature ? InstalledServers().GetState_Editor_ByFeature(server.substr(1, server.size() - 2))
                  : InstalledServers().GetState_Editor_ByName(server)))
    return {};
  // The same buffer takes the parameters in and brings the answer out, so Result is looked up in
  // whatever text it holds after the command.
  TTextBuffer buffer(kQuitAnswerCapacity, parameters);
  OleCheck(SendCommand(processString, buffer, nullptr));
  std::string result;
  found = GetParameterValueFromString(buffer.Text(), "Result", result);
  return result;
}

// Runs the quit as a chain that a step can break. Until the last step has agreed, leaving goes
// through stop(); after that the quitting flag stays set and the timers stay off.
void TClient2001::DoQuit() {
  bool quitting = false;
  IsQuitting(quitting);
  // A step runs commands in other servers, and one of them may ask to quit again; the second
  // request ends here.
  if (quitting) return;
  SetQuitting(true);
  bool goingOn = true;
  ComPtr<ITimerManager> timers;
  // Back to idle when the quit stops: also when a step raised, so that a later quit can run.
  auto stop = [&] {
    SetQuitting(false);
    // timers is still null if the quit broke off before the timer manager was fetched.
    if (timers) timers->SetGlobalEnabled(true);
  };
  try {
    IgnoringErrors([] { SavePreferencesToCloud(); });
    OleCheck(GetTimerManager(timers.Put()));
    // Held off while the steps run, so that timer work does not mix with documents being closed.
    if (timers) OleCheck(timers->SetGlobalEnabled(false));

    // The first two steps: any "Result" stops the quit; "Aborted" tries it again later.
    auto askToStop = [&](const std::string& processString, const std::string& parameters) {
      // Once the first step has refused, the second is not sent.
      if (!goingOn) return;
      bool found = false;
      const std::string result = SendQuitStep(processString, parameters, found);
      if (!found) return;
      goingOn = false;
      // Posted, not sent: the quitting flag is set until stop() runs, and a quit started at this
      // point would return at once.
      if (AsciiSameText(result, "Aborted")) OleCheck(PostCommand("Client:QuitFromEDAClient", "", 0, nullptr));
    };
    askToStop("FpgaFlow:FlowAction", "Action=StopHardDeviceFlow|Quit=True");
    askToStop("%Workfield%:CompileAbort", "ObjectKind=All|Quit=True");

    if (goingOn) {
      ComPtr<IClientGUIManager> gui = FGUIManager.As<IClientGUIManager>();
      if (gui) {
        // Has to come before the close step, while the documents are still open to be remembered.
        OleCheck(gui->RememberOpenDocuments());
        OleCheck(gui->StartBulkClose());
      }
      bool found = false;
      std::string result;
      try {
        result = SendQuitStep("%Workfield%:CloseObject", "ObjectKind=All|Quit=True", found);
      } catch (...) {
        // The bulk close is ended on this path too. Its result is dropped so that the caller gets
        // the error of the step itself.
        if (gui) gui->FinishBulkClose();
        throw;
      }
      // The test is the reverse of the first two steps: here silence refuses. The quit goes on
      // with Result=True, and stops with another value or with no Result.
      goingOn = found && AsciiSameText(result, "True");
      if (gui) OleCheck(gui->FinishBulkClose());
    }
  } catch (...) {
    stop();
    throw;
  }

  // A refusal is not an error: the state is put back and the method returns normally.
  if (!goingOn) {
    stop();
    return;
  }
  // The documents have agreed to close by now, so a portal that cannot be reached must not keep
  // the program open.
  IgnoringErrors([&] {
    ComPtr<IZebKorvanPortal> portal;
    OleCheck(GetPortalSession(portal.Put()));
    int32_t reserved = 0;
    if (portal) OleCheck(portal->SignOut(reserved));
  });
  IgnoringErrors([] {
    ComPtr<IEDMS_ZebServerManager> manager;
    if (Succeeded(GetEDMSZebServerManager(manager.Put())) && manager) OleCheck(manager->Slot7());
  });
  FreeDocumentDataCollectionsManager();
  if (gui::Application) gui::Application->Terminate();
}

// ---- Shut-down -----------------------------------------------------------------------------------

void TClient2001::Shutdown() {
  // Set here as well, for a shut-down that did not come through DoQuit. The steps below run in
  // order, and one that raises skips those after it.
  SetQuitting(true);
  AddShutdownLogMessage("Closing Documents");
  CloseAllDocuments();
  // A plain pointer, kept to set the type; the ComPtr on the next line holds the object through
  // the broadcast.
  TNotificationWithCode* shutdown = NewInstance<TNotificationWithCode>(0);
  ComPtr<INotification> notification(shutdown->AsNotification());
  shutdown->SetNotificationType("korvan.zeb.shutdown");
  OleCheck(BroadcastNotification(notification.Get()));
  SaveToolsLayoutAndResources();
  GetSystemPreferences().Export_ToIniFile();
  WriteOptionsPageSettings();
  if (FUpdatesManager) {
    ComPtr<IUpdatesManagerInternal> updates = FUpdatesManager.As<IUpdatesManagerInternal>();
    // Raised rather than passed over, since a pending action would otherwise be dropped without a
    // word.
    if (!updates) throw Exception("The updates manager has no internal interface");
    OleCheck(updates->ExecutePendingAction());
  }
}

void TClient2001::CloseAllDocuments() {
  // Copies: closing a document may change the lists.
  std::vector<ComPtr<IServerModule>> modules;
  for (int i = 0; i < RunningServerCount(); ++i) modules.emplace_back(RunningServer(i));
  for (const ComPtr<IServerModule>& module : modules) {
    int32_t count = 0;
    OleCheck(module->GetDocumentCount(count));
    // Backwards, because closing a document can shorten the list: with three documents, closing
    // index 2 leaves 0 and 1 where they were, while a forward walk would skip some.
    for (int32_t index = count - 1; index >= 0; --index) {
      ComPtr<IServerDocument> document;
      OleCheck(module->GetDocuments(index, document.Put()));
      if (document) OleCheck(CloseDocument(document.Get()));
    }
  }
}

void TClient2001::SaveToolsLayoutAndResources() {
  if (GetSystemPreferences().AutosaveToolsLayout) {
    const std::string layout = GetUserToolsLayoutFileName();
    const std::string temporary = ChangeFileExtension(layout, "._TLT");
    // Stays 0 without a GUI manager or when it saved nothing, and then the user's layout file is
    // not touched.
    int32_t saved = 0;
    // A layout that is already in the file is not written again.
    const TStagedSave stage(temporary, layout);
    if (ComPtr<IClientGUIManager> gui = FGUIManager.As<IClientGUIManager>())
      OleCheck(gui->SaveWorkspaceLayout(temporary, 1, 1, 1, saved));
    if (saved && !stage.Unchanged()) ReplaceFilesWithTemporaries({layout}, {temporary});
  }
  OleCheck(SaveUserResources(true));
}

void TClient2001::WriteOptionsPageSettings() {
  ComPtr<IOptionsManager> options;
  // Having no options manager is not an error; there are just no page settings to write.
  if (Failed(GetOptionsManager(options.Put())) || !options) return;
  // Every page's settings in one store of the hive: all of them or none survive a crash.
  TRegistryTransaction transaction(HKEY_CURRENT_USER);
  ComPtr<IOptionsWriter> writer;
  OleCheck(options->GetOptionsWriter("Client", writer.Put()));
  if (writer) ExportAllOptionsPageSettings(*writer);
  // Reached after the export has finished; an error above leaves the method without committing.
  transaction.Commit();
}

// ---- User files ----------------------------------------------------------------------------------

HRESULT TClient2001::SaveUserResources(bool destroyAllResources) {
  return SafeCall([&] {
    // Files never read are not written over.
    if (!FInstallationRead) return;
    const std::string userResources = ClientRegistry().UserResourcePath();
    const std::string allocation = ClientRegistry().ResourceAllocationPath();
    const std::string userTemporary = ChangeFileExtension(userResources, "._RCS");
    const std::string allocationTemporary = ChangeFileExtension(allocation, "._RAF");
    std::string error;
    // A file that already holds what would be written is left as it is.
    const TStagedSave userStage(userTemporary, userResources);
    const TStagedSave allocationStage(allocationTemporary, allocation);
    // Both files are first written under temporary names, so a failure here leaves the real ones
    // as they were.
    if (!ClientRegistry().SaveToIni(userTemporary, allocationTemporary, FSaveRAFFile, destroyAllResources, &error)) {
      AddShutdownLogMessage("User resources not saved: " + error);
      throw Exception("The user resources could not be saved: " + error);
    }
    std::vector<std::string> targets;
    std::vector<std::string> temporaries;
    // The two lists are matched by index, so a target and its temporary are added together. If
    // just the allocation file changed, each list has one entry.
    if (!userStage.Unchanged()) {
      targets.push_back(userResources);
      temporaries.push_back(userTemporary);
    }
    if (FSaveRAFFile && !allocationStage.Unchanged()) {
      targets.push_back(allocation);
      temporaries.push_back(allocationTemporary);
    }
    if (!targets.empty()) ReplaceFilesWithTemporaries(targets, temporaries);
  });
}

HRESULT TClient2001::SkipResourceAllocationSave() {
  // Must be called before SaveUserResources, which then leaves the allocation file out of the
  // replacement.
  FSaveRAFFile = false;
  return S_OK;
}

HRESULT TClient2001::SavePreferencesToFile(const std::string& path) {
  return SafeCall([&] {
    bool quitting = false;
    IsQuitting(quitting);
    // Servers write their pending options first, so that the file holds their current settings.
    // During a quit this is left out and the preferences are saved as they stand.
    if (!quitting) {
      for (int i = 0; i < RunningServerCount(); ++i) {
        ComPtr<IServerModule> module(RunningServer(i));
        std::string name;
        OleCheck(module->GetModuleName(name));
        // A running server without an installed record is passed over.
        if (!InstalledServers().GetState_Editor_ByName(name)) continue;
        if (ComPtr<IServerOptions> options = module.As<IServerOptions>()) OleCheck(options->FlushOptions());
      }
    }
    GetSystemPreferences().SavePreferencesToFile(path);
  });
}

// Puts each temporary in the place of the target at the same index. Failure is told by the result
// and the shut-down log, not by an exception.
bool TClient2001::ReplaceFilesWithTemporaries(const std::vector<std::string>& targets,
                                              const std::vector<std::string>& temporaries) {
  namespace fs = std::filesystem;
  if (targets.size() != temporaries.size()) return false;
  std::error_code ec;
  // All temporaries are checked before the first rename, so one that is missing leaves each target
  // untouched.
  for (const std::string& temporary : temporaries)
    if (!fs::is_regular_file(temporary, ec)) {
      AddShutdownLogMessage("Not replacing any file: " + temporary + " was not written");
      return false;
    }
  bool all = true;
  for (size_t i = 0; i < targets.size(); ++i) {
    // One rename: the target is never missing, it has its old bytes or the new ones.
    CountDurableRename();
    // A failed rename does not stop the rest, so of two files one may be new and the other old
    // when the result is false. A rename that succeeds clears ec, so an earlier failure is not
    // counted again.
    fs::rename(temporaries[i], targets[i], ec);
    if (ec) {
      all = false;
      AddShutdownLogMessage("Cannot replace " + targets[i] + " with " + temporaries[i] + ": " + ec.message());
    }
  }
  return all;
}
