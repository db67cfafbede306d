// Reading documents of a design database through the VFS routines: 1,000 documents of 2 KiB (so
// stored compressed) in 100 folders three levels deep, read 10,000 times by path (each read looks
// the path up, reads the content and stamps its access time). "read" is the time per read.
//
// The database lies in /dev/shm where that exists, so that the numbers tell the provider and the
// driver rather than the disk's flushes (every access stamp is a committed write); elsewhere in the
// temporary folder. The driver is the one the system's ODBC configuration registers as "SQLite3".
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/Rt_Locations.h"
#include "vfs/VFSDBEngine.h"
#include "vfs/VFSFileRecords.h"
#include "vfs/VFSManager.h"
#include "vfs/VFSRoutines.h"

namespace {

constexpr int kReads = 10000;
constexpr int kDocumentsPerFolder = 10;
constexpr size_t kDocumentSize = 2048;

std::string DatabaseFile() {
  std::error_code ec;
  const std::string folder = std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0
                                 ? std::string("/dev/shm")
                                 : std::filesystem::temp_directory_path().string();
  return folder + "/zeb-bench-designdatabase-" + std::to_string(::getpid()) + ".ddb";
}

// The 100 leaf folders: 4 x 5 x 5.
std::vector<std::string> LeafFolders() {
  std::vector<std::string> leaves;
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 5; ++b)
      for (int c = 0; c < 5; ++c)
        leaves.push_back("DB:\\Area" + std::to_string(a) + "\\Block" + std::to_string(b) + "\\Sheet" + std::to_string(c));
  return leaves;
}

bool WriteDocument(const std::string& path, const std::string& content) {
  VFS_FileRec f{};
  if (!VFSAssignFile(f, path)) return false;
  VFS_Rewrite(f, "TEXT");
  int32_t done = 0;
  VFSBlockWrite(f, content.data(), static_cast<int32_t>(content.size()), done);
  VFSCloseFile(f);
  return VFS_IOResult() == 0 && done == static_cast<int32_t>(content.size());
}

size_t ReadDocument(const std::string& path, std::vector<char>& buffer) {
  VFS_FileRec f{};
  if (!VFSAssignFile(f, path)) return 0;
  f.Mode = VFS_MODE_READ;
  VFS_Reset(f);
  int32_t done = 0;
  if (VFS_IOResult() == 0) VFSBlockRead(f, buffer.data(), static_cast<int32_t>(buffer.size()), done);
  VFSCloseFile(f);
  VFS_IOResult();
  return static_cast<size_t>(done);
}

void BM_ReadDocumentsByPath(benchmark::State& state) {
  ResetLocations(ZEB_INSTALLATION_DIR);
  CreateVFSManagers();
  const std::string file = DatabaseFile();
  std::string drive;
  if (!TDBEConnection::CreateNewStorage(file) || !VFS_MapVirtualDrive(std::string("DDBFS>") + file, "DB", drive)) {
    state.SkipWithError(("the design database cannot be made: " + DBELastConnectionError()).c_str());
    FreeVFSManagers();
    return;
  }
  std::vector<std::string> documents;
  for (const std::string& leaf : LeafFolders()) {
    // The leaf's two parents first (they may exist already), then the leaf.
    const std::string block = VFS_ExtractFileDir(leaf), area = VFS_ExtractFileDir(block);
    for (const std::string& folder : {area, block, leaf})
      if (!VFS_DirectoryExists(folder)) VFS_CreateDir(folder);
    for (int d = 0; d < kDocumentsPerFolder; ++d) {
      const std::string path = leaf + "\\doc" + std::to_string(d) + ".txt";
      std::string content(kDocumentSize, 'a' + static_cast<char>(d));
      content.replace(0, path.size(), path);
      if (!WriteDocument(path, content)) {
        state.SkipWithError(("cannot write " + path).c_str());
        FreeVFSManagers();
        return;
      }
      documents.push_back(path);
    }
  }
  std::vector<char> buffer(kDocumentSize);
  for (auto _ : state) {
    for (int i = 0; i < kReads; ++i) {
      if (ReadDocument(documents[static_cast<size_t>(i) % documents.size()], buffer) != kDocumentSize) {
        state.SkipWithError("a document read back short");
        break;
      }
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  state.counters["read"] =
      benchmark::Counter(kReads, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  VFS_UnMapVirtualDrive("DB");
  FreeVFSManagers();
  std::filesystem::remove(file);
  ResetLocations();
}
BENCHMARK(BM_ReadDocumentsByPath)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
