// The changed-files check on documents of the test process: what the check thread reports, the
// reload pass in every mode, and the folder watch that runs the check once a watched file's changes
// have settled.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "client/ChangedFilesWatch.h"
#include "gui/MainThreadQueue.h"
#include "platform/FileChangeWatch.h"
#include "preferences/SystemPreferences.h"
#include "tests/client/HostCoreTestSupport.h"
#include "tests/support/FakeClock.h"
#include "vfs/VFSManager.h"
#include "vfs/kinds/VFSFileExtensions.h"

namespace changed_files_tests {

using Strings = std::vector<std::string>;
constexpr TDateTime kOneSecond = 1.0 / 86400;

void AppendLine(const std::string& path, const std::string& line) {
  std::ofstream out(path, std::ios::app);
  out << line << "\n";
}

class ChangedFiles : public THostCoreTest {
 protected:
  ChangedFiles() {
    InstallThreadSynchronization();
    if (!GetVFSFileSystemManager()) {
      CreateVFSManagers();
      FOwnsVFS = true;
    }
    GetSystemPreferences().ReloadDocumentsModifiedOutside = coAskIfModified;
    Client().RunIdlePass();  // the timers exist from here on
  }
  ~ChangedFiles() override {
    GetSystemPreferences().ReloadDocumentsModifiedOutside = coAskIfModified;
    FreeFileExtensionManager();
    if (FOwnsVFS) FreeVFSManagers();
  }
  // A file in the test's folder and a document on it whose recorded date is a second before the
  // file's (changed outside) or the file's own (unchanged).
  THostCoreDocument& Document(const std::string& name, bool changed, bool modified = false) {
    const std::string path = SystemFolder() + name;
    AppendLine(path, "text");
    THostCoreDocument& document = AddDocument(path);
    document.Recorded = GetFileDateOnDisk(path) - (changed ? kOneSecond : 0);
    document.Modified = modified;
    document.DateOnDisk = [path] { return GetFileDateOnDisk(path); };
    return document;
  }
  // Runs a check and waits until its report has run on this thread.
  void Check() {
    Client().StartChangedFilesWatch();
    WaitForCheck();
  }
  void WaitForCheck() {
    TChangedFilesDirectoriesNotificationThread* thread = Client().ChangedFilesThread();
    while (thread && !thread->Finished()) {
      RunPendingSynchronizations();
      std::this_thread::yield();
    }
  }
  Strings Confirmations() const { return LogLines("Space:ConfirmReloadDocuments"); }

 private:
  bool FOwnsVFS = false;
};

TEST_F(ChangedFiles, OnlyFilesNewerThanTheirRecordedDateAreReportedAndProjectGroupsAreNeverChecked) {
  GetFileExtensionManager()->AddExtensionMapping("PrjGrp", "PROJECTGROUP", "Project group");
  Document("never-saved.txt", true).Recorded = 0;
  Document("unchanged.txt", false);
  Document("group.PrjGrp", true);
  Document("changed.txt", true);
  Check();
  EXPECT_TRUE(Client().ReloadPending());
  GetSystemPreferences().ReloadDocumentsModifiedOutside = coAlways;
  Client().CheckFilesForReload();
  EXPECT_EQ(LogLines(SystemFolder() + "never"), Strings{}) << "a recorded date of 0 is never reported";
  EXPECT_EQ(LogLines(SystemFolder() + "group"), Strings{});
  EXPECT_EQ(LogLines(SystemFolder() + "changed.txt"),
            (Strings{SystemFolder() + "changed.txt:UpdateModifiedDate", SystemFolder() + "changed.txt:DoFileLoad"}));
  EXPECT_FALSE(Client().ReloadPending());
}

TEST_F(ChangedFiles, AskIfModifiedOffersOnlyTheDocumentWithUnsavedChangesAndReloadsTheOther) {
  THostCoreDocument& edited = Document("edited.txt", true, true);
  Document("plain.txt", true);
  Check();
  Client().CheckFilesForReload();
  EXPECT_EQ(Confirmations(), Strings{"Space:ConfirmReloadDocuments Document1=" + edited.FileName});
  EXPECT_EQ(Space->Capacities, std::vector<int32_t>{65535});
  EXPECT_EQ(LogLines(edited.FileName), Strings{edited.FileName + ":UpdateModifiedDate"})
      << "a missing answer keeps the decision 0 but records the date";
  EXPECT_EQ(LogLines(SystemFolder() + "plain.txt").back(), SystemFolder() + "plain.txt:DoFileLoad");
  Log.clear();
  Check();
  EXPECT_FALSE(Client().ReloadPending()) << "the recorded dates are the disk's now";
}

TEST_F(ChangedFiles, AskFirstNumbersBothAndReloadsWhatTheAnswerSays) {
  GetSystemPreferences().ReloadDocumentsModifiedOutside = coAskFirst;
  THostCoreDocument& edited = Document("edited.txt", true, true);
  THostCoreDocument& plain = Document("plain.txt", true);
  Space->ConfirmAnswer = [](const std::string&) { return "Reload1=true|Reload2=False"; };
  Check();
  Client().CheckFilesForReload();
  EXPECT_EQ(Confirmations(), Strings{"Space:ConfirmReloadDocuments Document1=" + edited.FileName +
                                     "|Document2=" + plain.FileName});
  EXPECT_EQ(LogLines(edited.FileName).back(), edited.FileName + ":DoFileLoad");
  EXPECT_EQ(LogLines(plain.FileName), Strings{plain.FileName + ":UpdateModifiedDate"});
}

TEST_F(ChangedFiles, ADocumentThatCannotReloadItselfIsClosedAndOpenedAgainWithItsPathEscaped) {
  GetSystemPreferences().ReloadDocumentsModifiedOutside = coAlways;
  std::filesystem::create_directories(SystemFolder() + "w");
  THostCoreDocument& document = Document("w/a|b.txt", true);
  document.CanReload = false;
  Check();
  Client().CheckFilesForReload();
  EXPECT_EQ(Client().PostedCommandCount(), 2);
  Client().IdlePass();
  Client().IdlePass();
  const std::string escaped = SystemFolder() + "w/a[]b.txt";
  EXPECT_EQ(LogLines("Space:"), (Strings{"Space:CloseObject ObjectKind=DocumentList|Document1=" + escaped,
                                         "Space:OpenObject ObjectKind=FileName|FileName=" + escaped}));
}

TEST_F(ChangedFiles, ModeNeverDropsTheReportAndAnActivationDuringACheckStartsNoSecondThread) {
  Document("changed.txt", true);
  Client().StartChangedFilesWatch();
  TChangedFilesDirectoriesNotificationThread* running = Client().ChangedFilesThread();
  ASSERT_NE(running, nullptr);
  // The thread waits for this thread to take its report, so it is still running here.
  Client().StartChangedFilesWatch();
  EXPECT_EQ(Client().ChangedFilesThread(), running);
  WaitForCheck();
  GetSystemPreferences().ReloadDocumentsModifiedOutside = coNever;
  Client().CheckFilesForReload();
  EXPECT_FALSE(Client().ReloadPending());
  EXPECT_EQ(Confirmations(), Strings{});
}

TEST_F(ChangedFiles, AReportedFolderIsToldToItsDocumentsOnly) {
  std::filesystem::create_directories(SystemFolder() + "other");
  Document("changed.txt", true);
  Document("other/quiet.txt", false);
  Check();
  Log.clear();
  Client().NotifyChangedDirectories(false);
  EXPECT_EQ(LogLines(SystemFolder()), Strings{SystemFolder() + "changed.txt:DocumentDirectoryChanged"});
  Log.clear();
  Client().NotifyChangedDirectories(true);
  EXPECT_EQ(LogLines(SystemFolder()).size(), 2u);
}

// ---- The folder watch and the re-check ------------------------------------------------------------

class ChangedFilesWatch : public ChangedFiles {
 protected:
  // Pumps until the folder watch's one-shot is armed (the kernel's events are handed over by a
  // thread); false when it is not armed within a few seconds.
  bool PumpUntilArmed() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
      gui::test::PumpPending();
      if (Client().FolderWatchTimer() && Client().FolderWatchTimer()->Enabled()) return true;
      std::this_thread::yield();
    }
    return false;
  }
  gui::test::TFakeClock Clock;
};

TEST_F(ChangedFilesWatch, TwentyWritesToAWatchedDocumentRunOneCheckAfterTheLastSettles) {
  THostCoreDocument& document = Document("watched.txt", false);
  Check();
  const int before = document.DateQueries;
  for (int i = 0; i < 20; ++i) AppendLine(document.FileName, "more");
  ASSERT_TRUE(PumpUntilArmed());
  // The watcher thread may hand the later writes over a little after the first: let them all
  // arrive (each restarts the wait at the same fake time) before the clock moves.
  const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (std::chrono::steady_clock::now() < settled) {
    gui::test::PumpPending();
    std::this_thread::yield();
  }
  Clock.Advance(299);
  EXPECT_EQ(document.DateQueries, before);
  Clock.Advance(1);
  EXPECT_EQ(document.DateQueries, before + 1) << "one check";
  WaitForCheck();
  EXPECT_TRUE(Client().ReloadPending());
}

TEST_F(ChangedFilesWatch, TheThirtySecondRecheckFindsAChangeWithoutAnyEvent) {
  THostCoreDocument& document = Document("quiet.txt", false);
  Check();
  EXPECT_FALSE(Client().ReloadPending());
  ASSERT_TRUE(Client().CheckChangedDirectoriesTimer()->Enabled());
  document.Recorded -= kOneSecond;  // changed while no event came
  Clock.Advance(30000);
  WaitForCheck();
  EXPECT_TRUE(Client().ReloadPending());
}

TEST(FileChangeWatch, OnlyTheWatchedFilesOfAFolderAreHandedOver) {
  TTestFolder folder;
  const std::string watched = folder / "watched.txt";
  const std::string other = folder / "other.txt";
  AppendLine(watched, "a");
  Strings handed;
  TFileChangeWatch watch([&](const std::string& path) { handed.push_back(path); });
  std::string error;
  ASSERT_TRUE(watch.SetFiles({watched}, error)) << error;
  AppendLine(other, "b");  // its event comes first, when it comes at all
  AppendLine(watched, "c");
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (handed.empty() && std::chrono::steady_clock::now() < end) gui::test::PumpPending();
  EXPECT_EQ(handed, Strings{watched});
  EXPECT_FALSE(watch.SetFiles({folder / "missing/x.txt"}, error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

}  // namespace changed_files_tests
