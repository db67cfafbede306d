/*
 * Runs the design-database tests against real SQLite files, in this process and in copies of it
 * that write at the same time. A global test environment registers the ODBC driver before the
 * first test. In a child process the same set-up finds a role in the environment variables, runs
 * it and exits instead. RunChildRoles starts such children and gathers their exit codes and
 * output, while the fixture gives each test a new database mapped as a drive. Parent and child
 * agree only through the ZEB_DDB_CHILD variables, so both sides must change together.
 */
#include "tests/vfs/DdbTestSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "platform/ChildProcess.h"
#include "platform/Streams.h"
#include "vfs/VFSDBEngine.h"

namespace {

// The driver that CMake found (package libsqliteodbc).
const char* const kDriver = ZEB_SQLITE_ODBC_DRIVER;

// Roles of a child process: "writer" (file, tag, count, rewrites) and "lockedwriter" (file, tag).
// The child answers 0 when every step went as the role expects, else 1 with a line saying why.
int RunRole(const std::vector<std::string>& args) {
  // The first three texts are required for each role; at() throws when one is missing.
  const std::string& role = args.at(0);
  const std::string& file = args.at(1);
  const std::string& tag = args.at(2);
  ComPtr<TDDBFileSystem> fs = OpenDatabase(file);
  if (!fs || !fs->IsValid()) {
    std::cerr << "cannot open " << file << "\n";
    return 1;
  }
  if (role == "writer") {
    // Rewrites happen during the first rounds only: count 5 and rewrites 2 give five documents,
    // with the common one rewritten after documents 0 and 1. Rewrites beyond count have no effect.
    const int count = std::stoi(args.at(3)), rewrites = std::stoi(args.at(4));
    for (int i = 0; i < count; ++i) {
      const std::string path = "DB:\\Shared\\" + tag + "-" + std::to_string(i) + ".txt";
      TVFS_FileAttributes a;
      a.EditorName = "TEXT";
      if (!fs->CreateItem(path, a) || !LoadContent(*fs, path, tag + " document " + std::to_string(i))) {
        std::cerr << "write of " << path << " failed: " << fs->LastError() << "\n";
        return 1;
      }
      if (i < rewrites) {
        // One whole version: 3000 bytes of the writer's letter and its number.
        const std::string version = std::string(3000, tag[0]) + std::to_string(i);
        // All writers rewrite this one path, so their writes compete. The versions can be told
        // apart by writer only when the tags start with different letters.
        if (!LoadContent(*fs, "DB:\\Shared\\common.txt", version)) {
          std::cerr << "rewrite failed: " << fs->LastError() << "\n";
          return 1;
        }
      }
    }
    return 0;
  }
  // Here success is turned round: the parent holds the database locked, so a write that answers
  // true makes the role fail.
  if (role == "lockedwriter") {
    TVFS_FileAttributes a;
    const std::string path = "DB:\\Shared\\" + tag + ".txt";
    if (fs->CreateItem(path, a)) {
      std::cerr << "a create answered true while the database was locked\n";
      return 1;
    }
    if (fs->LastError().find(file) == std::string::npos) {
      std::cerr << "the error does not name the file: " << fs->LastError() << "\n";
      return 1;
    }
    if (LoadContent(*fs, "DB:\\Shared\\common.txt", "locked out")) {
      std::cerr << "a rewrite answered true while the database was locked\n";
      return 1;
    }
    return 0;
  }
  std::cerr << "unknown role " << role << "\n";
  return 1;
}

class TODBCRegistration : public ::testing::Environment {
 public:
  void SetUp() override {
    if (const char* role = std::getenv("ZEB_DDB_CHILD_ROLE")) {
      // A child of a test: run the role and end without running any test.
      std::vector<std::string> args{role};
      // Reading stops at the first number that is not set, so the arguments must be numbered from
      // 1 without gaps. An empty text still counts as set.
      for (int i = 1; const char* value = std::getenv(("ZEB_DDB_CHILD_ARG" + std::to_string(i)).c_str()); ++i)
        args.emplace_back(value);
      // The busy wait has to be in place before RunRole opens the database.
      if (const char* timeout = std::getenv("ZEB_DDB_CHILD_TIMEOUT")) SetDBEBusyTimeout(std::atoi(timeout));
      std::cout.flush();
      // _Exit ends the process without running destructors or exit handlers and without flushing
      // streams, which is why cout is flushed first. The role's answer becomes the exit code the
      // parent reads.
      std::_Exit(RunRole(args));
    }
    ASSERT_TRUE(std::filesystem::exists(kDriver))
        << "The SQLite ODBC driver was not found (" << kDriver << "): install the package libsqliteodbc";
    // The process id keeps test programs that run side by side from sharing a folder.
    const std::string folder = std::filesystem::temp_directory_path().string() + "/zeb-odbc-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    TVFSTest::WriteFile(folder + "/odbcinst.ini", std::string("[SQLite3]\nDriver=") + kDriver + "\n");
    TVFSTest::WriteFile(folder + "/odbc.ini", "");
    ::setenv("ODBCSYSINI", folder.c_str(), 1);
    ::setenv("ODBCINSTINI", "odbcinst.ini", 1);
    ::setenv("ODBCINI", (folder + "/odbc.ini").c_str(), 1);
    // Set last, so when the driver check above ends SetUp early the name stays empty and TearDown
    // removes nothing.
    FFolder = folder;
  }
  void TearDown() override {
    std::error_code ec;
    if (!FFolder.empty()) std::filesystem::remove_all(FFolder, ec);
  }

 private:
  std::string FFolder;
};

// Registered during static initialisation, before the tests are run; the test framework takes
// ownership of the object and deletes it.
[[maybe_unused]] ::testing::Environment* const gRegistration = ::testing::AddGlobalTestEnvironment(new TODBCRegistration);

}  // namespace

ComPtr<TDDBFileSystem> OpenDatabase(const std::string& file) {
  // The object is returned as constructed; checking IsValid is left to the caller, as RunRole
  // does.
  return ComPtr<TDDBFileSystem>(NewInstance<TDDBFileSystem>(std::string(VFS_PREFIX_DDBFS) + file));
}

bool LoadContent(IVirtualFileSystem& fs, const std::string& path, const std::string& content) {
  TMemoryStream memory;
  memory.Write(content.data(), static_cast<int64_t>(content.size()));
  ComPtr<IStream> stream(new TStreamAdapter(memory));
  return fs.LoadFromStream(path, stream.Get());
}

bool SaveContent(IVirtualFileSystem& fs, const std::string& path, std::string& content) {
  // The adapter writes through to memory, so the bytes are read from there afterwards. Being
  // declared first, memory outlives the adapter.
  TMemoryStream memory;
  ComPtr<IStream> stream(new TStreamAdapter(memory));
  // On failure content keeps what it held before.
  if (!fs.SaveToStream(path, stream.Get())) return false;
  content.assign(reinterpret_cast<const char*>(memory.Memory()), static_cast<size_t>(memory.Size()));
  return true;
}

// All children are started before the first one is waited for; waiting inside the first loop would
// run the writers one after another and they would never compete.
int RunChildRoles(const std::vector<std::vector<std::string>>& roles, std::string& output) {
  std::vector<std::unique_ptr<TChildProcess>> children;
  for (const auto& role : roles) {
    TChildProcessOptions o;
    o.Program = "/proc/self/exe";
    // One cheap test selected, so that the environment's set-up runs and takes the role first.
    o.Arguments = {"test_vfs", "--gtest_filter=DDBLookup.DumpNodeListsTheTree"};
    o.CaptureOutput = true;
    o.UseEnvironment = true;
    // The whole environment is passed on, including the ODBC variables set by SetUp. A child takes
    // its role before it reaches the registration, so it depends on these.
    for (char** e = environ; *e; ++e) o.Environment.emplace_back(*e);
    o.Environment.push_back("ZEB_DDB_CHILD_ROLE=" + role.at(0));
    // Numbering starts at 1 because the role name at index 0 travels in its own variable.
    for (size_t i = 1; i < role.size(); ++i)
      o.Environment.push_back("ZEB_DDB_CHILD_ARG" + std::to_string(i) + "=" + role[i]);
    if (const int timeout = DBEBusyTimeout()) o.Environment.push_back("ZEB_DDB_CHILD_TIMEOUT=" + std::to_string(timeout));
    auto child = std::make_unique<TChildProcess>();
    std::string error;
    if (!child->Start(o, error)) {
      output += error;
      return -1;
    }
    children.push_back(std::move(child));
  }
  int worst = 0;
  for (auto& child : children) {
    char buffer[4096];
    for (;;) {
      const auto result = child->Wait(60000, true);
      long n;
      while ((n = child->ReadAvailable(buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(n));
      // The output is read before this check, so that what a child wrote just before it ended is
      // still collected.
      if (result == TChildProcess::TWaitResult::Ended) break;
      if (result == TChildProcess::TWaitResult::TimedOut) {
        child->Kill();
        output += "a child did not end\n";
        return -1;
      }
    }
    // One failing child is enough: exit codes 0, 1 and 0 give 1.
    worst = std::max(worst, static_cast<int>(child->ExitCode()));
  }
  return worst;
}

// ---- TDDBTest -----------------------------------------------------------------------------------

void TDDBTest::SetUp() {
  TVFSTest::SetUp();
  // The database lies in memory where the machine offers a memory file system: every commit flushes
  // to disk, which would make the tests with hundreds of writes slow without testing anything more.
  std::error_code ec;
  if (std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) {
    FDatabaseFolder = "/dev/shm/zeb-ddb-" + std::to_string(::getpid()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // A folder of the same name may be left from a run that was cut short, and the test needs a
    // new database.
    std::filesystem::remove_all(FDatabaseFolder, ec);
    std::filesystem::create_directories(FDatabaseFolder, ec);
    FDatabase = FDatabaseFolder + "/Board.ddb";
  } else {
    // FDatabaseFolder stays empty in this case, so TearDown leaves the file to the base fixture,
    // which owns this folder.
    FDatabase = Dir() + "Board.ddb";
  }
  ASSERT_TRUE(TDBEConnection::CreateNewStorage(FDatabase)) << DBELastConnectionError();
  std::string drive;
  ASSERT_TRUE(VFS_MapVirtualDrive(ConnectionString(), "DB", drive));
  ASSERT_EQ("DB", drive);
}

void TDDBTest::TearDown() {
  // The drive goes before the folder is deleted, so no mapping points at a removed file.
  VFS_UnMapVirtualDrive("DB");
  std::error_code ec;
  if (!FDatabaseFolder.empty()) std::filesystem::remove_all(FDatabaseFolder, ec);
  TVFSTest::TearDown();
}

// The cast relies on SetUp having mapped DB to a design database. The local pointer lets go on
// return, so use the reference only while the drive stays mapped.
TDDBFileSystem& TDDBTest::Provider() {
  ComPtr<IVirtualFileSystem> fs = GetVFSDriveManager()->FileSystemForDrive("DB");
  return *static_cast<TDDBFileSystem*>(fs.Get());
}

void TDDBTest::PutDocument(const std::string& path, const std::string& content) {
  const std::string folder = VFS_ExtractFileDir(path);
  std::vector<std::string> missing;
  // Walks upwards until a folder exists or only the drive is left. For DB:\A\B\x.txt with neither
  // folder present it collects DB:\A\B and then DB:\A; the next loop goes backwards, so the parent
  // is created first.
  for (std::string f = folder; f.size() > 3 && !VFS_DirectoryExists(f); f = VFS_ExtractFileDir(f)) missing.push_back(f);
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) ASSERT_TRUE(VFS_CreateDir(*it)) << *it;
  WriteItem(path, content);
}
