// The application object's changed-files watch: the check thread's start and report, the three
// timers' work, the folder watch that runs the check soon after a watched file changes, and the
// reload pass. Main thread only.
#include <algorithm>
#include <thread>

#include "client/ChangedFilesWatch.h"
#include "client/Client2001.h"
#include "gui/startup/StartupLogs.h"
#include "base/RT_Text.h"
#include "platform/SafeCall.h"
#include "common/Rt_Param.h"
#include "platform/FileChangeWatch.h"
#include "platform/SystemInfo.h"
#include "preferences/SystemPreferences.h"
#include "gui/MainThreadQueue.h"
#include "vfs/VFSClientFiles.h"

namespace {

// The one-shot that a watched file's change arms: the check runs once the changes have settled.
constexpr unsigned kFolderWatchSettleMs = 300;
// The capacity of the confirmation's parameter buffer.
constexpr int32_t kConfirmReloadCapacity = 65535;

// Every document of every running server, in start and index order. With skipFailing a server
// that cannot list its documents is passed over instead of raising.
template <class Visit>
void ForEachOpenDocument(TClient2001& client, Visit&& visit, bool skipFailing = false) {
  // The server count is read again on each pass, but a server's document count only once, before
  // its documents are visited.
  for (int i = 0; i < client.RunningServerCount(); ++i) {
    ComPtr<IServerModule> module(client.RunningServer(i));
    int32_t count = 0;
    const HRESULT listed = module->GetDocumentCount(count);
    // Only a failing count is forgiven. A failing GetDocuments or a raising visit still ends the
    // whole walk, even with skipFailing.
    if (Failed(listed) && skipFailing) continue;
    OleCheck(listed);
    for (int32_t j = 0; j < count; ++j) {
      ComPtr<IServerDocument> document;
      OleCheck(module->GetDocuments(j, document.Put()));
      if (document) visit(*document);
    }
  }
}

std::string FileNameOf(IServerDocument& document) {
  std::string name;
  OleCheck(document.GetFileName(name));
  return name;
}

bool IsProjectGroup(TClient2001& client, const std::string& path) {
  bool isOfKind = false;
  OleCheck(client.IsPathOfDocumentKind(path, "PROJECTGROUP", isOfKind));
  return isOfKind;
}

// Switching the timer off first makes its full interval begin again. A timer that does not exist
// yet is accepted and ignored.
void Restart(gui::TTimer* timer) {
  if (!timer) return;
  timer->SetEnabled(false);
  timer->SetEnabled(true);
}

}  // namespace

void TClient2001::ApplicationActivated() { StartChangedFilesWatch(); }

void TClient2001::FileCheck() { CheckFilesForReload(); }

// Starts at most one check thread at a time. A finished thread stays in its member until the next
// call here or EndChangedFilesThread releases it, while a running one makes the call return with
// the timer and the folder watch untouched.
void TClient2001::StartChangedFilesWatch() {
  if (!FFirstIdlePassDone) return;
  if (FChangedFilesDirectoriesThread) {
    if (!FChangedFilesDirectoriesThread->Finished()) return;
    FChangedFilesDirectoriesThread.reset();
  }
  bool quitting = false;
  IsQuitting(quitting);
  if (quitting || ReloadPending()) return;

  // The thread stays in a local until it has started, so a document call that raises below leaves
  // the member empty and the next call can try again.
  std::unique_ptr<TChangedFilesDirectoriesNotificationThread> thread(
      NewThread<TChangedFilesDirectoriesNotificationThread>());
  ForEachOpenDocument(*this, [&](IServerDocument& document) {
    const std::string name = FileNameOf(document);
    // Project groups are left out here and in RenewFolderWatch, so neither the check nor the
    // folder watch covers them.
    if (IsProjectGroup(*this, name)) return;
    TDateTime recorded = 0;
    bool modified = false;
    OleCheck(document.GetFileModifiedDate(recorded));
    OleCheck(document.GetModified(modified));
    thread->AddFileToCheckData(name, modified, recorded);
  });
  // With nothing to check, the thread is dropped unstarted at the end of the method. The timer and
  // the folder watch below are still brought up to date.
  if (thread->NeedToStartThread()) {
    thread->Start();
    FChangedFilesDirectoriesThread = std::move(thread);
  }
  if (FCheckChangedDirectoriesTimer) FCheckChangedDirectoriesTimer->SetEnabled(true);
  // The file list is built anew with each start that gets this far, which picks up documents
  // opened or closed since the last one.
  RenewFolderWatch();
}

void TClient2001::RenewFolderWatch() {
  std::vector<std::string> files;
  // A server without a document list (a script plug-in's) has nothing to watch.
  ForEachOpenDocument(
      *this,
      [&](IServerDocument& document) {
        const std::string name = FileNameOf(document);
        if (!IsProjectGroup(*this, name)) files.push_back(name);
      },
      true);
  // Nothing is created while there is nothing to watch. Once a watch exists, an empty list is
  // passed on to it as well.
  if (files.empty() && !FFolderWatch) return;
  if (!FFolderWatch) {
    FFolderWatch = std::make_unique<TFileChangeWatch>([this](const std::string& path) { FolderWatchEvent(path); });
    FFolderWatchTimer = std::make_unique<gui::TTimer>(nullptr);
    // The timer must stay off until FolderWatchEvent arms it, otherwise a check would run without
    // any change.
    FFolderWatchTimer->SetEnabled(false);
    FFolderWatchTimer->SetInterval(kFolderWatchSettleMs);
    FFolderWatchTimer->SetOnTimer([this](::TObject*) {
      // A timer fires repeatedly while enabled, so it is switched off before the work to make it a
      // one-shot.
      FFolderWatchTimer->SetEnabled(false);
      RecheckTimerFired();
    });
  }
  std::string error;
  // This method runs again and again, so a failing watch is logged only the first time.
  if (!FFolderWatch->SetFiles(files, error) && !FFolderWatchFailureLogged) {
    FFolderWatchFailureLogged = true;
    AddStartupLogMessage("Documents changed outside are found by the timed checks only: " + error);
  }
}

// The path is not needed, because the check looks at all the watched documents anyway. With
// changes at 0, 100 and 250 ms, the one check runs at about 550 ms.
void TClient2001::FolderWatchEvent(const std::string&) {
  // Each further change restarts the wait, so a burst of writes runs one check.
  Restart(FFolderWatchTimer.get());
}

void TClient2001::RecheckTimerFired() {
  bool quitting = false;
  IsQuitting(quitting);
  if (quitting) {
    if (FCheckChangedDirectoriesTimer) FCheckChangedDirectoriesTimer->SetEnabled(false);
    return;
  }
  if (!ReloadPending()) StartChangedFilesWatch();
}

void TClient2001::EndChangedFilesThread() {
  if (!FChangedFilesDirectoriesThread) return;
  // A thread waiting for the main thread gets its report run here; IsClientAlive is false by now,
  // so the report is dropped.
  FChangedFilesDirectoriesThread->Terminate();
  // Simply blocking here could hang: a thread waiting for the main thread to run its report would
  // never finish. The object is released only after Finished answers true.
  while (!FChangedFilesDirectoriesThread->Finished()) {
    RunPendingSynchronizations();
    std::this_thread::yield();
  }
  FChangedFilesDirectoriesThread.reset();
}

// Merges a report into what earlier ones left. Folders go into two lists because they are used up
// separately: NotifyChangedDirectories empties one, CheckFilesForReload the other. Documents enter
// with 0, meaning no reload until the reload pass decides.
HRESULT TClient2001::ReportChangedFiles(const std::vector<std::string>& directories,
                                        const std::vector<std::string>& modified,
                                        const std::vector<std::string>& created) {
  return SafeCall([&] {
    for (const std::string& folder : directories) {
      AddUniqueText(FChangedDirectoriesForReload, folder);
      AddUniqueText(FChangedDirectories, folder);
    }
    auto addDocuments = [](std::vector<std::pair<std::string, int>>& list, const std::vector<std::string>& paths) {
      for (const std::string& path : paths)
        if (std::none_of(list.begin(), list.end(), [&](const auto& entry) { return SameText(entry.first, path); }))
          list.emplace_back(path, 0);
    };
    addDocuments(FModifiedDocsToReload, modified);
    addDocuments(FCreatedDocsToReload, created);
    // The flag follows the collected list, not just this report, so folders still waiting from an
    // earlier report count too.
    FFilesChangedOutside = !FChangedDirectoriesForReload.empty();
    if (FChangedDirectoriesTimer) {
      FChangedDirectoriesTimer->SetEnabled(false);
      if (!FChangedDirectories.empty()) FChangedDirectoriesTimer->SetEnabled(true);
    }
    OleCheck(CheckFilesChangedOutside());
  });
}

// Uses up the flag, so a second call without a new report does nothing. The reload is not run here
// but left to FFileCheckTimer.
HRESULT TClient2001::CheckFilesChangedOutside() {
  return SafeCall([&] {
    if (!FFilesChangedOutside) return;
    FFilesChangedOutside = false;
    Restart(FFileCheckTimer.get());
  });
}

void TClient2001::NotifyChangedDirectories(bool all) {
  if (FChangedDirectoriesTimer) FChangedDirectoriesTimer->SetEnabled(false);
  // A destructor does the clearing, so the list is emptied even when a document's call raises.
  struct TClearAtEnd {
    std::vector<std::string>& List;
    ~TClearAtEnd() { List.clear(); }
  } clear{FChangedDirectories};
  ForEachOpenDocument(*this, [&](IServerDocument& document) {
    if (all || ContainsText(FChangedDirectories, ExtractFileDirFromPath(FileNameOf(document))))
      OleCheck(document.DocumentDirectoryChanged());
  });
}

void TClient2001::CheckFilesForReload() {
  if (!IsMainThread()) throw Exception("CheckFilesForReload runs on the main thread only");
  if (FFileCheckTimer) FFileCheckTimer->SetEnabled(false);
  const TConfirmationOption mode = GetSystemPreferences().ReloadDocumentsModifiedOutside;
  if (mode == coNever) {
    FChangedDirectoriesForReload.clear();
    return;
  }
  if (FChangedDirectoriesForReload.empty()) return;
  // From here on the three lists are emptied on any way out, so a failed question or reload does
  // not bring the same entries back in the next pass.
  struct TClearAtEnd {
    TClient2001& Client;
    ~TClearAtEnd() {
      Client.FChangedDirectoriesForReload.clear();
      Client.FModifiedDocsToReload.clear();
      Client.FCreatedDocsToReload.clear();
    }
  } clear{*this};
  if (FModifiedDocsToReload.empty() && FCreatedDocsToReload.empty()) return;

  // coAskFirst asks about modified and created documents. coAskIfModified asks about the modified
  // ones and reloads the created ones unasked. The remaining modes reload both without a question.
  if (mode == coAskFirst || mode == coAskIfModified) {
    std::vector<std::pair<std::string, int>*> asked;
    for (auto& entry : FModifiedDocsToReload) asked.push_back(&entry);
    if (mode == coAskFirst)
      for (auto& entry : FCreatedDocsToReload) asked.push_back(&entry);
    TTextBuffer parameters(kConfirmReloadCapacity);
    std::string text;
    for (size_t i = 0; i < asked.size(); ++i)
      SetParameterValueInString(text, "Document" + std::to_string(i + 1), EscapeParameterValue(asked[i]->first));
    parameters.SetText(text);
    OleCheck(SendCommand("%Workfield%:ConfirmReloadDocuments", parameters, nullptr));
    // The answers come back in the same buffer, numbered like the questions. With two modified
    // documents and one created under coAskFirst, "Reload3=True" marks the created one. A missing
    // answer leaves 0, so that document is not reloaded.
    for (size_t i = 0; i < asked.size(); ++i) {
      std::string answer;
      if (GetParameterValueFromString(parameters.Text(), "Reload" + std::to_string(i + 1), answer))
        asked[i]->second = AsciiSameText(answer, "True") ? 1 : 0;
    }
    if (mode == coAskIfModified)
      for (auto& entry : FCreatedDocsToReload) entry.second = 1;
  } else {
    for (auto& entry : FModifiedDocsToReload) entry.second = 1;
    for (auto& entry : FCreatedDocsToReload) entry.second = 1;
  }
  // Copies: a reload may run commands that report again.
  const auto modified = FModifiedDocsToReload;
  const auto created = FCreatedDocsToReload;
  // Declined documents are passed on too, because their recorded date still has to be renewed.
  for (const auto& entry : modified) ReloadChangedDocument(entry.first, entry.second != 0);
  for (const auto& entry : created) ReloadChangedDocument(entry.first, entry.second != 0);
}

void TClient2001::ReloadChangedDocument(const std::string& path, bool reload) {
  ComPtr<IServerDocument> document;
  OleCheck(FindOpenDocument(path, document.Put()));
  // The document may have been closed since the report, and then there is nothing to do.
  if (!document) return;
  // This comes before the reload decision: the recorded date is what the next check is given, so a
  // declined change is not offered again.
  OleCheck(document->UpdateModifiedDate());
  if (!reload) return;
  bool supported = false;
  OleCheck(document->SupportsReload(supported));
  if (supported) {
    bool loaded = false;
    OleCheck(document->DoFileLoad(loaded));
    return;
  }
  // Without reload support the document is closed and opened again, in that order of posting.
  // Escaping keeps a "|" or "=" in the path from splitting the parameters.
  const std::string escaped = EscapeParameterValue(path);
  const std::string close = "ObjectKind=DocumentList|Document1=" + escaped;
  const std::string open = "ObjectKind=FileName|FileName=" + escaped;
  // The capacity leaves 256 beyond the text: a path of 8 bytes once escaped gives 34 + 8 + 256 =
  // 298.
  OleCheck(PostCommand("%Workfield%:CloseObject", close, static_cast<int32_t>(close.size()) + 256, nullptr));
  OleCheck(PostCommand("%Workfield%:OpenObject", open, static_cast<int32_t>(open.size()) + 256, nullptr));
}
