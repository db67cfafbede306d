/*
 * Supports compound-file tests from three sides: it writes and reads trees through the storage
 * classes, reads the same file with the independent Python package olefile, and edits raw bytes of
 * the format. The tree functions share one map convention, with "\" between names, a trailing "\"
 * for a storage and an empty value for it, so their results can be compared directly. TRawFile
 * works on a copy in memory, and changes reach the disk only through Save.
 */
#include "tests/platform/CompoundFileTestSupport.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace cfb_test {

// A xorshift generator fills the string, so the same seed always gives the same bytes and a
// shorter string is a prefix of a longer one. The added constant keeps seed 0 from starting at
// state zero, where xorshift would stay.
std::string Content(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  uint32_t x = seed * 2654435761u + 12345u;
  for (size_t i = 0; i < size; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    bytes[i] = static_cast<char>(x);
  }
  return bytes;
}

namespace {


// The folder must be empty or end in "\". For "a\b\" start moves 0, 2, 4 and the loop ends at the
// size, 4. An empty folder returns null, which the caller takes to mean the root. Opened storages
// go into keep, so the parents stay open while the caller works in the last one.
std::shared_ptr<TCompoundStorage> Descend(TCompoundStorage& root, const std::string& folder,
                                          std::vector<std::shared_ptr<TCompoundStorage>>& keep) {
  TCompoundStorage* at = &root;
  size_t start = 0;
  std::shared_ptr<TCompoundStorage> last;
  while (start < folder.size()) {
    const size_t slash = folder.find('\\', start);
    last = at->OpenStorage(folder.substr(start, slash - start), kChild);
    keep.push_back(last);
    at = last.get();
    start = slash + 1;
  }
  return last;
}

// Recurses into storages with the prefix extended by their name. A short read is recorded as a
// failure, but the entry is still stored at the size the directory states.
void ReadInto(TCompoundStorage& storage, const std::string& prefix, std::map<std::string, std::string>& out) {
  for (const TCompoundStat& stat : storage.Enumerate()) {
    if (stat.Type == STGTY_STORAGE) {
      out[prefix + stat.Name + "\\"] = "";
      auto child = storage.OpenStorage(stat.Name, STGM_SHARE_EXCLUSIVE | STGM_READ);
      ReadInto(*child, prefix + stat.Name + "\\", out);
    } else {
      auto stream = storage.OpenStream(stat.Name, STGM_SHARE_EXCLUSIVE | STGM_READ);
      std::string bytes(stat.Size, '\0');
      EXPECT_EQ(stat.Size, stream->Read(bytes.data(), bytes.size())) << prefix << stat.Name;
      out[prefix + stat.Name] = bytes;
    }
  }
}

}  // namespace

// The depth counts the named storage itself: 3 gives name, "s", "s", with the stream "leaf" in the
// innermost.
void WriteNestedStorages(TCompoundStorage& storage, const std::string& name, int depth) {
  std::shared_ptr<TCompoundStorage> at = storage.CreateStorage(name, kChild);
  for (int i = 1; i < depth; ++i) at = at->CreateStorage("s", kChild);
  const std::string bottom = "bottom";
  at->CreateStream("leaf", kChild)->Write(bottom.data(), bottom.size());
}

// Returns the number of storages down to the stream, the counterpart of WriteNestedStorages. A
// level without exactly one element, or a leaf that does not begin with "bottom", gives -1.
int NestedDepth(TCompoundStorage& storage, const std::string& name) {
  std::shared_ptr<TCompoundStorage> at = storage.OpenStorage(name, kChild);
  int depth = 1;
  for (;;) {
    const std::vector<TCompoundStat> children = at->Enumerate();
    if (children.size() != 1) return -1;
    if (children[0].Type == STGTY_STREAM) {
      std::string bytes(6, '\0');
      return at->OpenStream("leaf", STGM_READ | STGM_SHARE_EXCLUSIVE)->Read(bytes.data(), bytes.size()) == 6 &&
                     bytes == "bottom"
                 ? depth
                 : -1;
    }
    at = at->OpenStorage(children[0].Name, kChild);
    ++depth;
  }
}

// Items are written in order and parent folders are opened, not created, so a storage must be
// listed before its contents. "a\b" splits into folder "a\" and name "b"; the storage "a\" loses
// its last "\" and is created in the root.
void WriteTree(TCompoundStorage& root, const std::vector<TItem>& items) {
  for (const TItem& item : items) {
    std::vector<std::shared_ptr<TCompoundStorage>> keep;
    std::string path = item.IsStorage() ? item.Path.substr(0, item.Path.size() - 1) : item.Path;
    const size_t slash = path.find_last_of('\\');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    auto parent = Descend(root, folder, keep);
    TCompoundStorage& at = parent ? *parent : root;
    if (item.IsStorage()) {
      at.CreateStorage(name, kChild);
    } else {
      auto stream = at.CreateStream(name, kChild);
      stream->Write(item.Content.data(), item.Content.size());
    }
  }
}

std::map<std::string, std::string> ReadTree(TCompoundStorage& root) {
  std::map<std::string, std::string> out;
  ReadInto(root, "", out);
  return out;
}

// The items for storages must have empty content to match what ReadTree reports.
std::map<std::string, std::string> Expected(const std::vector<TItem>& items) {
  std::map<std::string, std::string> out;
  for (const TItem& item : items) out[item.Path] = item.Content;
  return out;
}

// Returns the exit code, or -1 if the pipe cannot be opened or the process did not exit normally.
// Error output is merged into the text, and output may be null.
int Run(const std::string& command, std::string* output) {
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  // Closed only after reading to the end, so the child is not cut off while it is still writing.
  const int status = ::pclose(pipe);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A candidate counts only if it can import olefile. With none, the failure is recorded and a name
// is still returned, so the caller carries on.
std::string Python() {
  for (const char* candidate : {"/usr/bin/python3", "python3"})
    if (Run(std::string(candidate) + " -c 'import olefile'") == 0) return candidate;
  ADD_FAILURE() << "no python3 with olefile (scripts/install-deps installs python3-olefile)";
  return "python3";
}

std::map<std::string, std::string> OlefileTree(const std::string& file) {
  // Each element as: kind, path (UTF-8, "\" separated), size, then the bytes in hexadecimal.
  const std::string script =
      "import sys, olefile\n"
      "ole = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)\n"
      "for entry in ole.listdir(streams=True, storages=True):\n"
      "    path = '\\\\'.join(entry)\n"
      "    if ole.get_type(entry) == olefile.STGTY_STORAGE:\n"
      "        print('D', path.encode('utf-8').hex())\n"
      "    else:\n"
      "        print('F', path.encode('utf-8').hex(), ole.openstream(entry).read().hex())\n";
  const std::string scriptFile = file + ".olefile.py";
  std::ofstream(scriptFile) << script;
  std::string output;
  const int code = Run(Python() + " " + scriptFile + " '" + file + "'", &output);
  std::remove(scriptFile.c_str());
  EXPECT_EQ(0, code) << output;
  // Names and contents travel as hexadecimal, so spaces, line breaks and zero bytes survive the
  // splitting into lines and words; "6162" becomes "ab". For an empty stream the third word is
  // missing and data stays empty.
  auto unhex = [](const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
  };
  std::map<std::string, std::string> out;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream parts(line);
    std::string kind, path, data;
    parts >> kind >> path >> data;
    if (kind == "D")
      out[unhex(path) + "\\"] = "";
    else if (kind == "F")
      out[unhex(path)] = unhex(data);
  }
  return out;
}

// ---- TRawFile -----------------------------------------------------------------------------------

TRawFile::TRawFile(const std::string& path) : FPath(path) {
  // A file that cannot be read leaves Bytes empty, and the first access through at() then throws.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  Bytes = s.str();
}

void TRawFile::Save() const { std::ofstream(FPath, std::ios::binary | std::ios::trunc) << Bytes; }

// Reads the low byte first, so 34 12 gives 0x1234. The casts to uint8_t keep bytes above 0x7F from
// being sign-extended.
uint16_t TRawFile::U16(uint64_t at) const {
  return static_cast<uint16_t>(static_cast<uint8_t>(Bytes.at(at)) | (static_cast<uint8_t>(Bytes.at(at + 1)) << 8));
}
uint32_t TRawFile::U32(uint64_t at) const { return U16(at) | (static_cast<uint32_t>(U16(at + 2)) << 16); }
void TRawFile::SetU16(uint64_t at, uint16_t value) {
  Bytes.at(at) = static_cast<char>(value);
  Bytes.at(at + 1) = static_cast<char>(value >> 8);
}
void TRawFile::SetU32(uint64_t at, uint32_t value) {
  SetU16(at, static_cast<uint16_t>(value));
  SetU16(at + 2, static_cast<uint16_t>(value >> 16));
}
void TRawFile::SetU64(uint64_t at, uint64_t value) {
  SetU32(at, static_cast<uint32_t>(value));
  SetU32(at + 4, static_cast<uint32_t>(value >> 32));
}

// The header lists the first 109 FAT sectors; later ones are found through a chain of sectors
// whose last slot names the next. With 512-byte sectors an index of 240 gives k = 131, which is at
// least 127, so one link is followed and slot 4 is used. Sector 300 has index 2 and entry 44, at
// byte 176 of that FAT sector.
uint64_t TRawFile::FatEntryOffset(uint32_t sector) const {
  const uint32_t perSector = SectorSize() / 4;
  const uint32_t index = sector / perSector;
  uint32_t fatSector;
  if (index < 109) {
    fatSector = U32(0x4C + 4 * index);
  } else {
    uint32_t k = index - 109;
    uint32_t difat = U32(0x44);
    while (k >= perSector - 1) {
      difat = U32(SectorOffset(difat) + 4 * (perSector - 1));
      k -= perSector - 1;
    }
    fatSector = U32(SectorOffset(difat) + 4 * k);
  }
  return SectorOffset(fatSector) + 4 * (sector % perSector);
}

uint32_t TRawFile::Fat(uint32_t sector) const { return U32(FatEntryOffset(sector)); }
void TRawFile::SetFat(uint32_t sector, uint32_t next) { SetU32(FatEntryOffset(sector), next); }

// Walks the directory's chain through the FAT, so earlier changes made with SetFat affect it. With
// 512-byte sectors, index 9 skips two sectors and takes entry 1. The index is not checked against
// the chain's end.
uint64_t TRawFile::EntryAt(uint32_t index) const {
  const uint32_t perSector = SectorSize() / 128;
  uint32_t s = U32(0x30);
  for (uint32_t skip = index / perSector; skip > 0; --skip) s = Fat(s);
  return SectorOffset(s) + 128 * (index % perSector);
}

uint64_t TRawFile::EntryOffset(const std::string& name) const {
  const uint32_t perSector = SectorSize() / 128;
  // Values from 0xFFFFFFFA up are markers, not sector numbers, and the end-of-chain mark is among
  // them.
  for (uint32_t s = U32(0x30); s < 0xFFFFFFFA; s = Fat(s)) {
    for (uint32_t i = 0; i < perSector; ++i) {
      const uint64_t at = SectorOffset(s) + 128 * i;
      const uint16_t length = U16(at + 0x40);
      std::string entryName;
      // The stored length is in bytes and includes the closing zero, so "abc" has 8 and the loop
      // takes k = 0, 2, 4. Only the low byte of each character is kept, which suits plain ASCII
      // names.
      for (uint16_t k = 0; k + 2 < length; k += 2) entryName.push_back(static_cast<char>(U16(at + k)));
      if (length > 0 && entryName == name) return at;
    }
  }
  ADD_FAILURE() << "no directory entry " << name;
  // Offset 0 is the file header, not an entry; the recorded failure is what tells the two apart.
  return 0;
}

}  // namespace cfb_test
