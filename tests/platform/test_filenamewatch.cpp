// The watch of what a path names: which changes it reports, on which thread, and the append file
// that relies on it to skip looking at its path.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "platform/AppendFile.h"
#include "platform/FileNameWatch.h"
#include "tests/support/TestFolders.h"

namespace {

namespace fs = std::filesystem;

// "logs/log" in a fresh folder, open for appending through a descriptor of its own.
struct TWatchedLogFolder {
  TTestFolder Folder;
  std::string Path = Folder / "logs/log";
  int Fd = -1;
  TWatchedLogFolder() {
    WriteTestFile(Path, "first\n");
    Fd = ::open(Path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    EXPECT_GE(Fd, 0);
  }
  ~TWatchedLogFolder() { ::close(Fd); }
};

struct TNameWatchCase {
  const char* what;
  std::function<void(const TWatchedLogFolder&)> change;
  bool reported;      // the watch reports it
  bool namesAnother;  // the path names another file, or nothing, afterwards
  bool watchStops = false;
};

const TNameWatchCase kNameWatchCases[] = {
    {"removed", [](const TWatchedLogFolder& f) { fs::remove(f.Path); }, true, true},
    {"removed and made anew", [](const TWatchedLogFolder& f) { fs::remove(f.Path), WriteTestFile(f.Path, "new\n"); },
     true, true},
    {"renamed away", [](const TWatchedLogFolder& f) { fs::rename(f.Path, f.Path + ".old"); }, true, true},
    {"renamed over",
     [](const TWatchedLogFolder& f) {
       WriteTestFile(f.Folder / "other", "other\n");
       fs::rename(f.Folder / "other", f.Path);
     },
     true, true},
    {"its folder renamed", [](const TWatchedLogFolder& f) { fs::rename(f.Folder / "logs", f.Folder / "moved"); }, true,
     true, true},
    {"its mode changed", [](const TWatchedLogFolder& f) { ::chmod(f.Path.c_str(), 0600); }, true, false},
    {"another file of its folder made, renamed and removed",
     [](const TWatchedLogFolder& f) {
       WriteTestFile(f.Folder / "logs/log2", "x");
       fs::rename(f.Folder / "logs/log2", f.Folder / "logs/log3");
       fs::remove(f.Folder / "logs/log3");
     },
     false, false},
    {"appended to through another descriptor",
     [](const TWatchedLogFolder& f) {
       std::ofstream(f.Path, std::ios::app) << "more\n";
     },
     false, false},
};

TEST(FileNameWatch, ReportsWhatMayChangeWhatThePathNamesAtOnceAndOnce) {
  for (const TNameWatchCase& c : kNameWatchCases) {
    SCOPED_TRACE(c.what);
    TWatchedLogFolder log;
    // An append file watching the same file beside the watch, asked after the change too.
    platform_files::TAppendFile file;
    std::string error;
    ASSERT_TRUE(file.Open(log.Path, error)) << error;
    ASSERT_TRUE(file.WatchPath(log.Path, error)) << error;
    platform_files::TFileNameWatch watch;
    ASSERT_TRUE(watch.Start(log.Path, log.Fd, error)) << error;
    EXPECT_TRUE(watch.MayHaveChanged()) << "the first question goes to the path";
    EXPECT_FALSE(watch.MayHaveChanged());
    ASSERT_EQ(::write(log.Fd, "line\n", 5), 5);
    EXPECT_FALSE(watch.MayHaveChanged()) << "its own lines change nothing";
    // The watch's try (its mode set again) reached the append file's watch: answered by the path.
    EXPECT_TRUE(file.StillNamedBy(log.Path));
    EXPECT_TRUE(file.StillNamedBy(log.Path));

    c.change(log);
    EXPECT_EQ(watch.MayHaveChanged(), c.reported);
    EXPECT_EQ(watch.Active(), !c.watchStops);
    if (watch.Active()) {
      EXPECT_FALSE(watch.MayHaveChanged()) << "each change is reported once";
    }
    EXPECT_EQ(file.StillNamedBy(log.Path), !c.namesAnother);
    EXPECT_EQ(file.IsNamedBy(log.Path), !c.namesAnother);
  }
}

// A change made on another thread or in another process is seen once the watching thread has
// waited for it; questions from another thread are always sent to the path.
TEST(FileNameWatch, SeesChangesItsThreadWaitedForAndAnswersOnlyThatThread) {
  TWatchedLogFolder log;
  platform_files::TFileNameWatch watch;
  std::string error;
  ASSERT_TRUE(watch.Start(log.Path, log.Fd, error)) << error;
  EXPECT_TRUE(watch.MayHaveChanged());

  std::thread([&] { fs::rename(log.Path, log.Path + ".old"); }).join();
  EXPECT_TRUE(watch.MayHaveChanged()) << "renamed by a thread that was joined";
  EXPECT_FALSE(watch.MayHaveChanged());

  const std::string other = log.Folder / "logs/other";
  WriteTestFile(other, "other\n");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(::rename(other.c_str(), log.Path.c_str()) == 0 ? 0 : 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(watch.MayHaveChanged()) << "renamed over by a process that was waited for";

  bool answered = false;
  std::thread([&] { answered = watch.MayHaveChanged(); }).join();
  EXPECT_TRUE(answered) << "asked from another thread";
  EXPECT_FALSE(watch.MayHaveChanged()) << "asked from its own thread";

  watch.Stop();
  EXPECT_FALSE(watch.Active());
  EXPECT_TRUE(watch.MayHaveChanged()) << "a stopped watch knows nothing";
  EXPECT_FALSE(watch.Start("", log.Fd, error));
  EXPECT_FALSE(watch.Active());
}

}  // namespace
