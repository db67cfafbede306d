/*
 * Checks the private folder in which processes of one user meet, and the named mutexes and shared
 * memory blocks built on it. Every test works under its own TPrivateRuntimeDir, so names cannot
 * collide with those of a running session. The rival process is a forked child: its Tell answers
 * the parent's Listen, and the parent's Say answers its Hear, so the order of steps does not hang
 * on timing. A child's return value reaches the parent through Join, where 0 means that its own
 * checks held.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>

#include "platform/NamedObjects.h"
#include "platform/SpecialFolders.h"
#include "tests/platform/ProcessTestSupport.h"
#include "tests/support/TestFolders.h"

namespace {

using namespace std::chrono_literals;

// Uses lstat, so a link is judged by itself and not by its target. A missing path gives 0, which
// matches none of the expected modes.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST(RuntimeFolder, CreatedPrivateUnderXdgRuntimeDir) {
  TPrivateRuntimeDir dir;
  std::string folder, error;
  ASSERT_TRUE(GetRuntimeFolder(folder, error)) << error;
  EXPECT_EQ(folder, dir.Path() + "/zeb/");
  EXPECT_EQ(ModeOf(dir.Path() + "/zeb"), 0700u);
}

TEST(RuntimeFolder, FallsBackToTmpdirWhenNoRuntimeDirIsSet) {
  TPrivateRuntimeDir tmp;  // used as TMPDIR here
  ::unsetenv("XDG_RUNTIME_DIR");
  const char* oldTmp = std::getenv("TMPDIR");
  // Copied, because the setenv below may invalidate the pointer that getenv returned.
  std::string saved = oldTmp ? oldTmp : "";
  ::setenv("TMPDIR", (tmp.Path() + "/").c_str(), 1);
  std::string folder, error;
  bool ok = GetRuntimeFolder(folder, error);
  // Put back before the assertion, which leaves the test on failure and would leak the changed
  // TMPDIR into later tests.
  oldTmp ? ::setenv("TMPDIR", saved.c_str(), 1) : ::unsetenv("TMPDIR");
  ASSERT_TRUE(ok) << error;
  // TMPDIR was set with a trailing slash, yet the result holds a single one. Both the per-user
  // folder and the run folder inside it must be private.
  const std::string base = tmp.Path() + "/zeb-" + std::to_string(::geteuid());
  EXPECT_EQ(folder, base + "/run/");
  EXPECT_EQ(ModeOf(base), 0700u);
  EXPECT_EQ(ModeOf(base + "/run"), 0700u);
}

// Anyone may make "zeb-<uid>" in the shared temporary folder first: the user's own folder takes its
// place, the same one at every call, so that named objects and the hand-off still meet.
TEST(RuntimeFolder, ASquattedTemporaryFolderFallsBackToOneTheUserOwns) {
  struct TCase {
    const char* what;
    std::function<void(const std::string&)> squat;
    const char* reason;
    // Only root may give a folder to another user, so these cases are passed over for everyone
    // else.
    bool needsRoot;
  };
  // The mode is set by chmod after mkdir, because the umask would strip bits from the mode given
  // to mkdir.
  const TCase cases[] = {
      {"open to others", [](const std::string& p) { ::mkdir(p.c_str(), 0700), ::chmod(p.c_str(), 0777); },
       "other users may open it", false},
      {"a link", [](const std::string& p) { (void)!::symlink("/tmp", p.c_str()); }, "not a folder", false},
      {"another user's",
       [](const std::string& p) { ::mkdir(p.c_str(), 0700), (void)!::chown(p.c_str(), kNobodyUid, kNobodyGid); },
       "belongs to another user", true},
  };
  const std::string name = "zeb-" + std::to_string(::geteuid());
  for (const auto& c : cases) {
    if (c.needsRoot && ::geteuid() != 0) continue;
    SCOPED_TRACE(c.what);
    TPrivateRuntimeDir root;  // holds the shared temporary folder and the cache folder here
    // Neither cache nor deeper exists yet, so the fallback has to create the whole chain.
    const std::string tmp = root.Path() + "/tmp", cache = root.Path() + "/cache/deeper";
    ::mkdir(tmp.c_str(), 01777);
    // The bad folder must be in place before the first lookup, which would otherwise create a good
    // one there.
    c.squat(tmp + "/" + name);
    TScopedEnv tmpdir("TMPDIR", tmp);
    TScopedEnv cacheHome("XDG_CACHE_HOME", cache);
    {
      // Without a runtime folder of the session: the cache folder, made with its parents.
      TScopedEnv noRuntime("XDG_RUNTIME_DIR", std::nullopt);
      std::string folder, again, error;
      ASSERT_TRUE(GetRuntimeFolder(folder, error)) << error;
      EXPECT_EQ(folder, cache + "/" + name + "/run/");
      EXPECT_EQ(ModeOf(cache + "/" + name), 0700u);
      // The second call finds the folder that the first one made and has to accept it as its own.
      ASSERT_TRUE(GetRuntimeFolder(again, error)) << error;
      EXPECT_EQ(again, folder);
      TNamedMutex m;
      EXPECT_TRUE(m.Create("M")) << m.LastError();
      std::string temp;
      // The temporary folder is the per-user folder itself: no run level and no trailing slash,
      // unlike the runtime folder.
      ASSERT_TRUE(GetUserTempFolder(temp, error)) << error;
      EXPECT_EQ(temp, cache + "/" + name);
    }
    // With one: the temporary folder's stand-in lies in it.
    TScopedEnv runtime("XDG_RUNTIME_DIR", root.Path());
    std::string temp, error;
    ASSERT_TRUE(GetUserTempFolder(temp, error)) << error;
    EXPECT_EQ(temp, root.Path() + "/" + name);
    EXPECT_EQ(ModeOf(temp), 0700u);
    // When the stand-in is refused too, both are named.
    ::rmdir(temp.c_str());
    ::mkdir(temp.c_str(), 0755);
    ::chmod(temp.c_str(), 0755);
    EXPECT_FALSE(GetUserTempFolder(temp, error));
    EXPECT_NE(error.find(tmp + "/" + name), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_NE(error.find(root.Path() + "/" + name + "\" is refused: other users may open it"), std::string::npos)
        << error;
  }
}

// A bad folder under XDG_RUNTIME_DIR is not replaced by another one, unlike one under TMPDIR: the
// call fails and names the path and the reason.
TEST(RuntimeFolder, RefusesFoldersOthersCanOpenOrOwnAndLinks) {
  struct TCase {
    const char* what;
    std::function<void(const std::string&)> prepare;
    const char* reason;
    bool needsRoot;
  };
  const TCase cases[] = {
      {"open to others", [](const std::string& p) { ::mkdir(p.c_str(), 0700), ::chmod(p.c_str(), 0755); },
       "other users may open it", false},
      {"a link", [](const std::string& p) { (void)!::symlink("/tmp", p.c_str()); }, "not a folder", false},
      {"a file", [](const std::string& p) { ::close(::open(p.c_str(), O_CREAT | O_WRONLY, 0600)); }, "not a folder",
       false},
      {"another user's",
       [](const std::string& p) { ::mkdir(p.c_str(), 0700), (void)!::chown(p.c_str(), kNobodyUid, kNobodyGid); },
       "belongs to another user", true},
  };
  for (const auto& c : cases) {
    if (c.needsRoot && ::geteuid() != 0) continue;
    TPrivateRuntimeDir dir;
    c.prepare(dir.Path() + "/zeb");
    std::string folder, error;
    EXPECT_FALSE(GetRuntimeFolder(folder, error)) << c.what;
    EXPECT_NE(error.find(dir.Path() + "/zeb"), std::string::npos) << c.what << ": " << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    // A mutex has no place to live without the folder, so creating it fails too.
    TNamedMutex m;
    EXPECT_FALSE(m.Create("M")) << c.what;
  }
}

TEST(NamedObjects, BadNamesAreRefusedWithTheReason) {
  TPrivateRuntimeDir dir;
  // The explicit length 3 keeps the zero byte inside the name; without it the string would end at
  // "x".
  for (std::string bad : {std::string(), std::string("a/b"), std::string(".."), std::string("x\0y", 3),
                          std::string(201, 'n')}) {
    TNamedMutex m;
    EXPECT_FALSE(m.Create(bad)) << bad;
    EXPECT_FALSE(m.LastError().empty());
    TSharedMemory s;
    EXPECT_FALSE(s.Create(bad, 16)) << bad;
  }
  TNamedMutex ok;
  // The backslash after Local is accepted, although a forward slash in a name is refused.
  EXPECT_TRUE(ok.Create("Local\\KORVAN_STARTUP_MUTEX")) << ok.LastError();
}

TEST(NamedMutex, SecondProcessWaitsUntilTheFirstReleases) {
  TPrivateRuntimeDir dir;
  // The child owns the mutex from Tell until Hear returns. Exit code 1 means it never got it, 2
  // that the release failed.
  TForkedChild holder([](TForkedChild& self) {
    TNamedMutex m;
    if (!m.Create("KORVAN_STARTUP_MUTEX") || !m.Acquire(0)) return 1;
    self.Tell();  // owned
    self.Hear();
    return m.Release() ? 0 : 2;
  });
  ASSERT_EQ(holder.Listen(), 'x');

  TNamedMutex m;
  ASSERT_TRUE(m.Create("KORVAN_STARTUP_MUTEX")) << m.LastError();
  // A timeout of 0 tries once and returns, while 150 has to wait its time out. The check allows 10
  // ms less for timer rounding.
  EXPECT_FALSE(m.Acquire(0));
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(m.Acquire(150));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 140ms);

  // Atomic, because this thread reads it while the waiter may be writing it.
  std::atomic<bool> got{false};
  std::thread waiter([&] {
    got = m.Acquire(kWaitForever);
    // Released on the waiter's thread, since ownership belongs to the thread that acquired.
    if (got) m.Release();
  });
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(got) << "must wait while the other process owns it";
  // Ends the child's Hear; its release then lets the waiter through.
  holder.Say();
  waiter.join();
  EXPECT_TRUE(got);
  EXPECT_EQ(holder.Join(), 0);
}

TEST(NamedMutex, FreedWhenTheOwningProcessDies) {
  TPrivateRuntimeDir dir;
  TForkedChild holder([](TForkedChild& self) {
    TNamedMutex m;
    if (!m.Create("M") || !m.Acquire()) return 1;
    self.Tell();
    // The child never releases or returns, so only its death can free the mutex.
    for (;;) ::pause();
  });
  ASSERT_EQ(holder.Listen(), 'x');
  TNamedMutex m;
  ASSERT_TRUE(m.Create("M"));
  EXPECT_FALSE(m.Acquire(50));
  // The delay lets Acquire start waiting first, so the owner dies during the wait and not before
  // it.
  std::thread killer([&] {
    std::this_thread::sleep_for(100ms);
    holder.Kill();
  });
  EXPECT_TRUE(m.Acquire(10000)) << "the dead owner's lock must be freed";
  killer.join();
  EXPECT_TRUE(m.Release());
}

TEST(NamedMutex, OwnedByOneThreadAndNested) {
  TPrivateRuntimeDir dir;
  TNamedMutex m;
  ASSERT_TRUE(m.Create("M"));
  EXPECT_FALSE(m.Release()) << "not owned yet";
  ASSERT_TRUE(m.Acquire(0));
  ASSERT_TRUE(m.Acquire(0)) << "nested acquisition by the owner";
  // Both start as true, so only calls that really fail can turn them false.
  bool otherGot = true, otherReleased = true;
  std::thread([&] {
    otherGot = m.Acquire(50);
    otherReleased = m.Release();
  }).join();
  EXPECT_FALSE(otherGot);
  EXPECT_FALSE(otherReleased) << "only the owner releases";
  // Two acquisitions need two releases: this one leaves the count at 1, and the other thread is
  // still kept out.
  EXPECT_TRUE(m.Release());
  std::thread([&] { otherGot = m.Acquire(0); }).join();
  EXPECT_FALSE(otherGot) << "still owned once more";
  EXPECT_TRUE(m.Release());

  // Another object of the same name (another handle) competes like another process.
  TNamedMutex second;
  ASSERT_TRUE(second.Create("M"));
  ASSERT_TRUE(m.Acquire(0));
  EXPECT_FALSE(second.Acquire(0));
  EXPECT_TRUE(m.Release());
  // Succeeds only because m's single release has brought its count back to 0.
  EXPECT_TRUE(second.Acquire(0));
}

// The hand-off block: 1024 bytes holding zero-terminated UTF-16 text.
constexpr std::size_t kBlockSize = 1024;
const std::u16string kHandOffText = u"C:\\Boards\\Main \u00c4.BrdDoc";

TEST(SharedMemory, AnotherProcessReadsTheBlockUntilItsLastHolderDied) {
  TPrivateRuntimeDir dir;
  TForkedChild writer([](TForkedChild& self) {
    TSharedMemory block;
    if (!block.Create("BenchPilotInstanceControl", kBlockSize) || block.AlreadyExisted()) return 1;
    // The + 1 copies the terminating zero, which the reader needs to find the end of the text.
    std::memcpy(block.Data(), kHandOffText.c_str(), (kHandOffText.size() + 1) * sizeof(char16_t));
    self.Tell();
    // Holds the block until the kill, which runs no destructor, so the block cannot count on its
    // holder to tidy up.
    for (;;) ::pause();
  });
  ASSERT_EQ(writer.Listen(), 'x');

  {
    // The inner scope closes both of the parent's objects, so that the writer is the last holder
    // when it is killed.
    TSharedMemory reader;
    ASSERT_TRUE(reader.Open("BenchPilotInstanceControl")) << reader.LastError();
    ASSERT_EQ(reader.Size(), kBlockSize);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(reader.Data())), kHandOffText);
    TSharedMemory again;
    // Asks for 16 bytes but joins the existing block and gets all 1024.
    ASSERT_TRUE(again.Create("BenchPilotInstanceControl", 16));
    EXPECT_TRUE(again.AlreadyExisted());
    EXPECT_EQ(again.Size(), kBlockSize) << "joining keeps the block's size";
  }
  writer.Kill();
  // Waits until the child has really ended; before that it could still count as a holder.
  writer.Join();
  TSharedMemory late;
  EXPECT_FALSE(late.Open("BenchPilotInstanceControl")) << "a block whose holders all died is gone";
  EXPECT_NE(late.LastError().find("No shared memory"), std::string::npos) << late.LastError();
  TSharedMemory fresh;
  ASSERT_TRUE(fresh.Create("BenchPilotInstanceControl", kBlockSize));
  EXPECT_FALSE(fresh.AlreadyExisted());
  EXPECT_EQ(static_cast<const char*>(fresh.Data())[0], 0) << "a new block starts zero-filled";
}

TEST(SharedMemory, LivesWhileAnyHolderLives) {
  TPrivateRuntimeDir dir;
  TSharedMemory first;
  ASSERT_TRUE(first.Create("Block", 64));
  // The mark shows that later openers reach this same block and not a fresh, zero-filled one.
  static_cast<char*>(first.Data())[0] = 'A';
  TForkedChild second([](TForkedChild& self) {
    TSharedMemory b;
    if (!b.Open("Block")) return 1;
    self.Tell();
    self.Hear();
    return static_cast<char*>(b.Data())[0] == 'A' ? 0 : 2;
  });
  // The child must hold the block before first closes, or that close would be the last one and
  // remove it.
  ASSERT_EQ(second.Listen(), 'x');
  first.Close();  // the other holder keeps it
  TSharedMemory third;
  ASSERT_TRUE(third.Open("Block")) << third.LastError();
  EXPECT_EQ(static_cast<char*>(third.Data())[0], 'A');
  second.Say();
  // The child reads its mapping once more after first has closed, then exits. Joining it here
  // leaves third as the last holder.
  EXPECT_EQ(second.Join(), 0);
  third.Close();
  TSharedMemory none;
  EXPECT_FALSE(none.Open("Block")) << "the last holder's close removes it";
}

TEST(SharedMemory, RefusesABlockOfOurNameMadeByAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  TPrivateRuntimeDir dir;
  std::string folder, error;
  // Also creates the folder, whose device and inode numbers are needed below.
  ASSERT_TRUE(GetRuntimeFolder(folder, error)) << error;
  struct stat fst;
  ASSERT_EQ(::stat(folder.c_str(), &fst), 0);
  char tag[40];
  // The block's system-wide name carries the folder's device and inode in hex, so equal names
  // under different runtime folders stay apart. Device 31 and inode 42 would give
  // /dev/shm/zeb-0-1f-2a-Squatted, the 0 being root's user id.
  std::snprintf(tag, sizeof tag, "%llx-%llx", static_cast<unsigned long long>(fst.st_dev),
                static_cast<unsigned long long>(fst.st_ino));
  const std::string shmPath = std::string("/dev/shm/zeb-0-") + tag + "-Squatted";
  int fd = ::open(shmPath.c_str(), O_CREAT | O_RDWR, 0666);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, 64), 0);
  // Changes the owner through the open descriptor. From here on the object has the expected name
  // but the wrong user.
  ASSERT_EQ(::fchown(fd, kNobodyUid, kNobodyGid), 0);
  ::close(fd);
  // Keep a holder lock so the object is not taken for a stale one of ours.
  TForkedChild holder([](TForkedChild& self) {
    std::string folder, error;
    if (!GetRuntimeFolder(folder, error)) return 1;
    int lock = ::open((folder + "Squatted.shm").c_str(), O_CREAT | O_RDWR, 0600);
    // A shared lock on the block's .shm file marks a living holder. The child keeps it until it
    // ends, so Create has to judge the object by its owner.
    if (lock < 0 || ::flock(lock, LOCK_SH) != 0) return 2;
    self.Tell();
    for (;;) ::pause();
  });
  ASSERT_EQ(holder.Listen(), 'x');
  TSharedMemory block;
  EXPECT_FALSE(block.Create("Squatted", 64));
  EXPECT_NE(block.LastError().find("another user"), std::string::npos) << block.LastError();
  ::unlink(shmPath.c_str());
}

}  // namespace
