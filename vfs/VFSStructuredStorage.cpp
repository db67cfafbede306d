/*
 * Serves one compound file as a tree of folders and files behind the virtual file system
 * interface. Path operations begin with Locate, which walks the sub-storages named by the path and
 * gives back the last folder and the last name; they then work on that element. LoadFromStream and
 * SaveToStream mirror each other over the marker byte that heads an item's stream and tells
 * whether the rest is packed. The root storage is shared state, so interface operations that touch
 * it hold FLock, and they let go of folders and streams when they end.
 */
#include "vfs/VFSStructuredStorage.h"

#include <cstring>
#include <limits>

#include "base/RT_Text.h"
#include "common/RT_DateTime.h"
#include "common/korvanzlib.h"
#include "platform/NativeFiles.h"
#include "platform/ZlibCodec.h"

namespace {

// Access modes.
constexpr uint32_t kReadFirstTry = STGM_DIRECT_SWMR | STGM_SHARE_DENY_NONE | STGM_READ;
// Used when the file cannot be opened in the single-writer, multiple-reader mode above; this
// reader shuts writers out while it is open.
constexpr uint32_t kReadSecondTry = STGM_SHARE_DENY_WRITE | STGM_READ;
constexpr uint32_t kWriteFirstTry = STGM_DIRECT_SWMR | STGM_SHARE_DENY_WRITE | STGM_READWRITE;
// Without a writer lock nobody else may have the file open, readers included.
constexpr uint32_t kWriteSecondTry = STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
// Structured storage wants sub-storages and streams opened exclusively, even for reading. An
// element still held cannot be opened a second time, so a method has to let go of one handle
// before it asks for the same element again.
constexpr uint32_t kElementRead = STGM_SHARE_EXCLUSIVE | STGM_READ;
constexpr uint32_t kElementWrite = STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
// STGM_CREATE replaces a stream of the same name, so an item created or moved onto an existing
// stream discards the old content.
constexpr uint32_t kCreateStream = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
// Sub-storages are created without replacing: an existing folder keeps its content.
constexpr uint32_t kCreateStorage = STGM_SHARE_EXCLUSIVE | STGM_READWRITE;

constexpr uint8_t kMarkerPlain = 0;
// Chosen at creation through VFS_ATTR_NEVERCOMPRESS; LoadFromStream carries it over when it
// rewrites the item.
constexpr uint8_t kMarkerNeverCompress = 1;
constexpr uint8_t kMarkerCompressed = 2;
// The bound is exclusive: 1024 bytes of content stay plain, 1025 are packed.
constexpr size_t kCompressAbove = 1024;
// Inflated contents stay within what an item's 32-bit size can tell.
constexpr size_t kMaxContent = 0x7FFFFFFF;

// Day number of 1 January 1601, where FILETIME starts, counted from the TDateTime zero day, 30
// December 1899.
constexpr double kFileTimeEpoch = -109205.0;
constexpr double kFileTimeStepsPerDay = 864000000000.0;

// Zero stays zero instead of becoming a date in 1601. Otherwise the 100-nanosecond steps become
// days and move to the other epoch: 116444736000000000 / 864000000000 = 134774, minus 109205 gives
// 25569, which is 1 January 1970.
TDateTime UtcOfFileTime(uint64_t fileTime) {
  return fileTime == 0 ? 0 : static_cast<double>(fileTime) / kFileTimeStepsPerDay + kFileTimeEpoch;
}
TDateTime UtcOf(const platform_files::TFileTime& t) { return UnixTimeToDateTime(t.Seconds, t.Nanoseconds); }

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The components of a path inside the file: everything up to the first ":" and one trailing
// separator go, empty components are skipped.
std::vector<std::string> Components(const std::string& path) {
  // From "x:\a//b\" the part up to the colon goes, slashes become backslashes and the last one is
  // dropped, leaving "\a\\b"; the loop then yields "a" and "b".
  std::string rest = path;
  const size_t colon = rest.find(':');
  if (colon != std::string::npos) rest.erase(0, colon + 1);
  for (char& c : rest)
    if (c == '/') c = '\\';
  if (!rest.empty() && rest.back() == '\\') rest.pop_back();
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= rest.size()) {
    const size_t slash = rest.find('\\', start);
    const size_t end = slash == std::string::npos ? rest.size() : slash;
    if (end > start) parts.push_back(rest.substr(start, end - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return parts;
}

// Reads the whole IStream from its start.
bool ReadWholeSource(IStream& source, std::vector<uint8_t>& bytes) {
  // The caller's stream may stand anywhere, so reading begins at its start; it is rewound again
  // after the last block.
  if (Failed(source.Seek(0, 0, nullptr))) return false;
  std::vector<uint8_t> buffer(65536);
  for (;;) {
    uint32_t done = 0;
    if (Failed(source.Read(buffer.data(), static_cast<uint32_t>(buffer.size()), &done))) return false;
    if (done == 0) break;
    bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + done);
    // Tested after each block, so an oversized source is given up soon after it passes the limit
    // instead of being read to its end.
    if (bytes.size() > kMaxContent) return false;
  }
  source.Seek(0, 0, nullptr);
  return true;
}

// Allocates by the reported size, then shrinks to the bytes the read delivered, so a short read
// leaves no zero bytes at the end.
std::vector<uint8_t> ReadWholeStream(TCompoundStream& stream) {
  std::vector<uint8_t> bytes(static_cast<size_t>(stream.Size()));
  stream.Seek(0, STREAM_SEEK_SET);
  const uint64_t n = stream.Read(bytes.data(), bytes.size());
  bytes.resize(static_cast<size_t>(n));
  return bytes;
}

// Matches from the given positions; "*" tries every split.
bool Match(const std::u16string& mask, size_t m, const std::u16string& name, size_t n) {
  // m walks the mask and n the name. Outside a star each step uses up one name character, and the
  // match holds only when both run out together.
  while (m < mask.size()) {
    const char16_t c = mask[m];
    if (c == u'*') {
      while (m < mask.size() && mask[m] == u'*') ++m;
      if (m == mask.size()) return true;
      // The star may stand for nothing (k = n) or for the whole rest of the name. For mask "A*C"
      // and name "ABC" the remaining "C" fails at k = 1 and matches at k = 2.
      for (size_t k = n; k <= name.size(); ++k)
        if (Match(mask, m, name, k)) return true;
      return false;
    }
    if (n >= name.size()) return false;
    if (c == u'?') {
      ++m;
      ++n;
      continue;
    }
    if (c == u'[') {
      // A bracket with no closing partner, or with nothing inside, is no set: control falls
      // through to the plain comparison and "[" stands for itself.
      const size_t close = mask.find(u']', m + 1);
      if (close != std::u16string::npos && close > m + 1) {
        bool hit = false;
        for (size_t k = m + 1; k < close; ++k) {
          // A range needs a character on both sides of the hyphen inside the brackets. In "[A-C]"
          // the test passes and the extra step of 2 skips the hyphen and the "C"; in "[A-]" it
          // fails and the hyphen is an ordinary member.
          if (k + 2 < close && mask[k + 1] == u'-') {
            if (name[n] >= mask[k] && name[n] <= mask[k + 2]) hit = true;
            k += 2;
          } else if (name[n] == mask[k]) {
            hit = true;
          }
        }
        if (!hit) return false;
        m = close + 1;
        ++n;
        continue;
      }
    }
    if (c != name[n]) return false;
    ++m;
    ++n;
  }
  return n == name.size();
}

}  // namespace

// The replaced characters are ASCII, so swapping single bytes leaves longer UTF-8 sequences whole.
// Two names that agree in their first 31 characters end up as the same stored name.
std::string SSFS_TranslateName(const std::string& name) {
  std::string translated = name;
  for (char& c : translated)
    if (std::strchr("\"*/:<>?\\|", c) && c != '\0') c = '_';
  // At most 31 characters, and no more UTF-16 units than the format takes.
  size_t characters = 0, units = 0, at = 0;
  // The offset moves by whole UTF-8 sequences, so the cut does not split a character. A four-byte
  // sequence costs two UTF-16 units: of sixteen such characters fifteen use 30 units, the next
  // would make 32, and the name ends after 60 bytes.
  while (at < translated.size() && characters < 31) {
    const auto lead = static_cast<unsigned char>(translated[at]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const size_t need = length == 4 ? 2 : 1;
    if (units + need > 31) break;
    units += need;
    ++characters;
    // A sequence cut short at the end of the name would carry the offset past it, hence the limit.
    at = std::min(translated.size(), at + length);
  }
  translated.resize(at);
  return translated;
}

bool SSFS_MatchesMask(const std::string& mask, const std::string& name) {
  // "*.*" is answered here because the matcher takes the dot literally and would turn down names
  // without one.
  if (mask.empty() || mask == "*" || mask == "*.*") return true;
  return Match(Utf8ToUtf16(UpperCase(mask)), 0, Utf8ToUtf16(UpperCase(name)), 0);
}

// ---- TSSFileSystem ------------------------------------------------------------------------------

struct TSSFileSystem::TPlace {
  std::shared_ptr<TCompoundStorage> Folder;  // nil when the folder did not open
  std::string Name;                          // the last component, translated (or the mask)
  std::string FolderKey;                     // the translated folder path
};

// Leaves FStorage empty when neither open mode works or the prefix is unknown; IsValid then
// answers false and the factory drops the object.
TSSFileSystem::TSSFileSystem(const std::string& connectionString) : FConnectionString(connectionString) {
  try {
    if (StartsWith(connectionString, VFS_PREFIX_SSFS)) {
      FReadOnlyMode = true;
      FPath = connectionString.substr(std::strlen(VFS_PREFIX_SSFS));
      try {
        FStorage = TCompoundStorage::OpenFile(FPath, kReadFirstTry);
      } catch (const ECompoundFileError&) {
        FStorage = TCompoundStorage::OpenFile(FPath, kReadSecondTry);
      }
    } else if (StartsWith(connectionString, VFS_PREFIX_SSFSWRITE)) {
      FPath = connectionString.substr(std::strlen(VFS_PREFIX_SSFSWRITE));
      try {
        FStorage = TCompoundStorage::OpenFile(FPath, kWriteFirstTry);
        // A storage without a writer lock counts as a failed first try: the throw leads into the
        // fallback below, which takes the file exclusively.
        if (!FStorage->OffersWriterLock()) throw ECompoundFileError(STG_E_LOCKVIOLATION, FPath);
        FStorage->WaitForWriteAccess(0);
      } catch (const ECompoundFileError&) {
        // The first handle has to go before the exclusive open, or this object's own handle would
        // stand in the way.
        FStorage.reset();
        FStorage = TCompoundStorage::OpenFile(FPath, kWriteSecondTry);
      }
    }
  } catch (const ECompoundFileError&) {
    FStorage.reset();
  }
}

// A failing release is swallowed, because an exception that leaves a destructor ends the program.
TSSFileSystem::~TSSFileSystem() {
  try {
    if (FStorage && FStorage->OffersWriterLock()) FStorage->ReleaseWriteAccess();
  } catch (const ECompoundFileError&) {
  }
}

// Only folder names are translated here. The last name stays as written, because FindFirst uses it
// as a mask and translation would turn its stars and question marks into underscores; other
// callers translate it themselves. An empty path gives the root folder with an empty name, which
// operations on a single item refuse.
TSSFileSystem::TPlace TSSFileSystem::Locate(const std::string& path) {
  TPlace place;
  std::vector<std::string> parts = Components(path);
  if (!parts.empty()) {
    place.Name = parts.back();
    parts.pop_back();
  }
  if (!FStorage) return place;
  std::shared_ptr<TCompoundStorage> at = FStorage;
  for (const std::string& part : parts) {
    const std::string name = SSFS_TranslateName(part);
    place.FolderKey += name + "\\";
    try {
      // A writer opens folders for writing, since elements may next be created, renamed or
      // destroyed in them. When a folder does not open, Folder stays nil, which tells callers that
      // the path broke off.
      at = at->OpenStorage(name, FReadOnlyMode ? kElementRead : kElementWrite);
    } catch (const ECompoundFileError&) {
      return place;
    }
  }
  place.Folder = at;
  return place;
}

// Needs a place whose Folder is set; the callers test that first.
std::shared_ptr<TCompoundStream> TSSFileSystem::OpenStreamOf(const TPlace& place, uint32_t mode) {
  return place.Folder->OpenStream(SSFS_TranslateName(place.Name), mode);
}

// The name is tried as a stream and then as a storage. Each opened handle is a temporary that is
// dropped at once, which frees the element for the next call.
bool TSSFileSystem::ElementExists(const TPlace& place) {
  if (!place.Folder || place.Name.empty()) return false;
  const std::string name = SSFS_TranslateName(place.Name);
  try {
    place.Folder->OpenStream(name, kElementRead);
    return true;
  } catch (const ECompoundFileError&) {
  }
  try {
    place.Folder->OpenStorage(name, FReadOnlyMode ? kElementRead : kElementWrite);
    return true;
  } catch (const ECompoundFileError&) {
  }
  return false;
}

TVFS_FileAttributes TSSFileSystem::ItemRecord(const TCompoundStat& stat) {
  TVFS_FileAttributes attrs;
  attrs.Attributes = stat.Type == STGTY_STORAGE ? VFS_ATTR_FOLDER : 0;
  attrs.Name = stat.Name;
  // Counts the stored bytes, marker included: a freshly created file shows 1, and a compressed one
  // its packed length plus 1.
  attrs.Size = stat.Type == STGTY_STORAGE ? 0 : static_cast<int32_t>(static_cast<uint32_t>(stat.Size));
  attrs.EditorName = "TEXT";
  platform_files::TFileInfo info;
  // Times come from the compound file itself, so its items share the same three values; the
  // element's own serve only when the file's cannot be read.
  if (platform_files::GetFileInfo(FPath, info)) {
    attrs.Accessed = UtcOf(info.Accessed);
    attrs.Modified = UtcOf(info.Modified);
    attrs.Created = UtcOf(info.Created);
  } else {
    attrs.Accessed = UtcOfFileTime(stat.Accessed);
    attrs.Modified = UtcOfFileTime(stat.Modified);
    attrs.Created = UtcOfFileTime(stat.Created);
  }
  return attrs;
}

bool TSSFileSystem::CreateItem(const std::string& path, TVFS_FileAttributes& attributes) noexcept {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  if (FReadOnlyMode) return Fail("create", path, "the compound file is open for reading only");
  return Attempt(false, "create", path, [&]() -> bool {
    const TPlace place = Locate(path);
    if (!place.Folder || place.Name.empty()) return Fail("create", path, "its folder is not in the compound file");
    const std::string name = SSFS_TranslateName(place.Name);
    if (attributes.Attributes & VFS_ATTR_FOLDER) {
      place.Folder->CreateStorage(name, kCreateStorage);
      return true;
    }
    auto stream = place.Folder->CreateStream(name, kCreateStream);
    const uint8_t marker = (attributes.Attributes & VFS_ATTR_NEVERCOMPRESS) ? kMarkerNeverCompress : kMarkerPlain;
    // The marker is the whole content of a new file. It is written now because LoadFromStream
    // later reads it to learn whether the content may be compressed.
    stream->Write(&marker, 1);
    stream->Commit();
    return true;
  });
}

bool TSSFileSystem::DeleteItem(const std::string& path) noexcept {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  if (FReadOnlyMode) return Fail("delete", path, "the compound file is open for reading only");
  return Attempt(false, "delete", path, [&]() -> bool {
    const TPlace place = Locate(path);
    if (!place.Folder || place.Name.empty()) return Fail("delete", path, "its folder is not in the compound file");
    // The element is destroyed by name; no check is made here whether it is a file or a folder.
    place.Folder->DestroyElement(SSFS_TranslateName(place.Name));
    return true;
  });
}

bool TSSFileSystem::DestroyItem(const std::string& path) noexcept { return DeleteItem(path); }

// The zeroed handle makes a second close do nothing, as deleting a null pointer has no effect.
void TSSFileSystem::FindClose(TVFS_SearchRec& searchRec) noexcept {
  delete reinterpret_cast<TFindRec*>(searchRec.FindHandle);
  searchRec.FindHandle = 0;
}

int32_t TSSFileSystem::FindFirst(const std::string& mask, int32_t, TVFS_SearchRec& searchRec) noexcept {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  return Attempt(-1, "search for", mask, [&]() -> int32_t {
    // The last component is the mask: "a\*.txt" searches folder "a" for "*.txt", and a path
    // without components lists the whole root.
    const TPlace place = Locate(mask);
    if (!place.Folder) return -1;
    auto state = std::make_unique<TFindRec>();
    // Matches are gathered up front, so the folder need not stay open between calls and later
    // changes do not show in a running search.
    for (const TCompoundStat& stat : place.Folder->Enumerate())
      if (SSFS_MatchesMask(place.Name, stat.Name)) state->Elements.push_back(ItemRecord(stat));
    // From here the record owns the state through an integer handle until FindClose deletes it. A
    // search without matches also has a handle to close, although FindNext answers -1.
    searchRec.FindHandle = reinterpret_cast<intptr_t>(state.release());
    searchRec.Internal = static_cast<IVirtualFileSystem*>(this);
    return FindNext(searchRec);
  });
}

int32_t TSSFileSystem::FindNext(TVFS_SearchRec& searchRec) noexcept {
  auto* state = reinterpret_cast<TFindRec*>(searchRec.FindHandle);
  if (!state || state->Index >= static_cast<int32_t>(state->Elements.size())) return -1;
  return Attempt(-1, "search on after", searchRec.Attrs.Name, [&]() -> int32_t {
    searchRec.Attrs = state->Elements[static_cast<size_t>(state->Index++)];
    return 0;
  });
}

bool TSSFileSystem::GetAttributes(const std::string& path, TVFS_FileAttributes& attributes, uint64_t) noexcept {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  return Attempt(false, "read the attributes of", path, [&]() -> bool {
    const TPlace place = Locate(path);
    if (!place.Folder || place.Name.empty()) return false;
    const std::string name = SSFS_TranslateName(place.Name);
    TCompoundStat stat;
    try {
      // When the name does not open as a stream it is tried as a folder, and a failure there ends
      // the attempt.
      stat = place.Folder->OpenStream(name, kElementRead)->Stat(false);
    } catch (const ECompoundFileError&) {
      stat = place.Folder->OpenStorage(name, FReadOnlyMode ? kElementRead : kElementWrite)->Stat(false);
    }
    // The status comes without a name: the record keeps the one it has.
    TVFS_FileAttributes record = ItemRecord(stat);
    record.Name = attributes.Name;
    attributes.Attributes = record.Attributes;
    attributes.Size = record.Size;
    attributes.EditorName = record.EditorName;
    attributes.Created = record.Created;
    attributes.Modified = record.Modified;
    attributes.Accessed = record.Accessed;
    return true;
  });
}

void TSSFileSystem::GetKindName(std::string& name) noexcept { name = "SSFS"; }

void TSSFileSystem::GetPath(std::string& path) noexcept { path = FPath; }

void TSSFileSystem::GetConnectionString(std::string& connectionString) noexcept {
  connectionString = FConnectionString;
}

bool TSSFileSystem::SaveToStream(const std::string& path, IStream* stream) noexcept {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  if (!stream) return false;
  return Attempt(false, "read", path, [&]() -> bool {
    const TPlace place = Locate(path);
    if (!place.Folder || place.Name.empty()) return false;
    std::vector<uint8_t> raw;
    {
      auto source = OpenStreamOf(place, FReadOnlyMode ? kElementRead : kElementWrite);
      if (source->Size() > kMaxContent) return false;
      raw = ReadWholeStream(*source);
    }
    // A stream without even a marker byte counts as an empty file.
    if (raw.empty()) return true;
    if (raw[0] == kMarkerCompressed) {
      std::vector<uint8_t> content;
      std::string error;
      const size_t packed = raw.size() - 1;
      // The content is inflated completely before the first byte goes out, so damaged data leaves
      // the caller's stream untouched. With 5,001 stored bytes, packed is 5,000 and the third
      // argument 100,000.
      if (!platform_zlib::DecompressAtMost(raw.data() + 1, packed, std::min(packed * 20, kMaxContent), kMaxContent,
                                           content, error))
        return Fail("read", path, error);
      return WriteWholeBuffer(*stream, content.data(), content.size());
    }
    return WriteWholeBuffer(*stream, raw.data() + 1, raw.size() - 1);
  });
}

// Copies the raw stream, marker included, and destroys the source last, so a failed copy leaves
// the source in place. The source is opened as a stream, so folders are not moved.
bool TSSFileSystem::MoveItem(const std::string& source, const std::string& target) noexcept {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  if (FReadOnlyMode || SameText(source, target)) return false;
  return Attempt(false, "move", source, [&]() -> bool {
    std::vector<uint8_t> raw;
    std::string sourceKey;
    {
      const TPlace from = Locate(source);
      if (!from.Folder || from.Name.empty()) return false;
      sourceKey = from.FolderKey;
      std::vector<std::string> targetParts = Components(target);
      if (targetParts.empty()) return false;
      targetParts.pop_back();
      std::string targetKey;
      // Built like the key from Locate: "A\x" and "A\y" both give "A\" and the move is refused. A
      // new name within one folder is a matter for RenameItem.
      for (const std::string& part : targetParts) targetKey += SSFS_TranslateName(part) + "\\";
      if (SameText(sourceKey, targetKey)) return false;
      // The stream handle closes with this statement and the folder with the block, before the
      // target is located.
      raw = ReadWholeStream(*OpenStreamOf(from, kElementWrite));
    }
    {
      // The folders are opened one after the other, so one may lie inside the other.
      const TPlace to = Locate(target);
      if (!to.Folder || to.Name.empty()) return false;
      auto stream = to.Folder->CreateStream(SSFS_TranslateName(to.Name), kCreateStream);
      stream->Write(raw.data(), raw.size());
      stream->Commit();
    }
    // The source folder was let go above, so it is located again to destroy the element.
    const TPlace from = Locate(source);
    if (!from.Folder) return false;
    from.Folder->DestroyElement(SSFS_TranslateName(from.Name));
    return true;
  });
}

bool TSSFileSystem::Exists(const std::string& path) noexcept {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  return Attempt(false, "look for", path, [&]() -> bool {
    return ElementExists(Locate(path));
  });
}

bool TSSFileSystem::RenameItem(const std::string& path, const std::string& newName) noexcept {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  if (FReadOnlyMode) return Fail("rename", path, "the compound file is open for reading only");
  return Attempt(false, "rename", path, [&]() -> bool {
    const TPlace place = Locate(path);
    if (!place.Folder || place.Name.empty()) return Fail("rename", path, "its folder is not in the compound file");
    // newName is a single name, not a path: "a\b" becomes "a_b" in the same folder.
    place.Folder->RenameElement(SSFS_TranslateName(place.Name), SSFS_TranslateName(newName));
    return true;
  });
}

// Nothing here is treated as a shortcut, so a path leads to itself and the connection stays empty.
bool TSSFileSystem::GetShortcutInfo(const std::string& path, std::string& connection, std::string& target) noexcept {
  return Attempt(false, "read the shortcut", path, [&]() -> bool {
    connection.clear();
    target = path;
    return true;
  });
}

bool TSSFileSystem::RestoreFromRecycleBin(const std::string&, std::string&) noexcept { return true; }

// The stream is opened, not created, so CreateItem must come first. The source is read completely
// before the item changes, so a source that fails leaves the old content.
bool TSSFileSystem::LoadFromStream(const std::string& path, IStream* source) noexcept {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  if (FReadOnlyMode || !source) return false;
  return Attempt(false, "write", path, [&]() -> bool {
    const TPlace place = Locate(path);
    if (!place.Folder || place.Name.empty()) return false;
    auto stream = OpenStreamOf(place, kElementWrite);
    std::vector<uint8_t> content;
    if (!ReadWholeSource(*source, content)) return false;
    uint8_t marker = kMarkerPlain;
    // The preset plain value stands when the stream has no byte to read. Only "never compress" is
    // carried over; after an old plain or compressed marker the new size decides.
    stream->Read(&marker, 1);
    std::vector<uint8_t> stored;
    if (content.size() <= kCompressAbove || marker == kMarkerNeverCompress) {
      stored.reserve(content.size() + 1);
      stored.push_back(marker == kMarkerNeverCompress ? kMarkerNeverCompress : kMarkerPlain);
      stored.insert(stored.end(), content.begin(), content.end());
    } else {
      std::vector<uint8_t> packed;
      ZlibCompressBuffer(content.data(), content.size(), packed);
      stored.reserve(packed.size() + 1);
      stored.push_back(kMarkerCompressed);
      stored.insert(stored.end(), packed.begin(), packed.end());
    }
    // Reading the marker moved the position, and the new marker must replace it at byte 0.
    stream->Seek(0, STREAM_SEEK_SET);
    stream->Write(stored.data(), stored.size());
    // Nothing of a longer old content stays behind.
    stream->SetSize(stored.size());
    stream->Commit();
    return true;
  });
}

// No attribute is stored; the answer tells whether the item exists in a file open for writing.
bool TSSFileSystem::SetAttributes(const std::string& path, const TVFS_FileAttributes&, uint64_t) noexcept {
  if (FReadOnlyMode) return false;
  return Exists(path);
}

bool TSSFileSystem::ReservedQuery() noexcept { return false; }

bool TSSFileSystem::MakeShortcut(const std::string&, const std::string&, const std::string&) noexcept { return false; }

bool TSSFileSystem::IsValid() noexcept {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  if (!FStorage) return false;
  return Attempt(false, "read", FPath, [&]() -> bool {
    FStorage->Stat(false);
    return true;
  });
}

// ---- Provider functions -------------------------------------------------------------------------

extern "C" {

void SSFS_VirtualFileSystemFactory(IVirtualFileSystem** result, const char* connectionString) {
  if (!result) return;
  *result = nullptr;
  try {
    // fs holds the new object until it proves valid. Detach then passes it to the caller;
    // otherwise fs releases it on leaving the block.
    ComPtr<IVirtualFileSystem> fs(static_cast<IVirtualFileSystem*>(NewInstance<TSSFileSystem>(connectionString ? connectionString : "")));
    if (fs->IsValid()) *result = fs.Detach();
  } catch (...) {
    *result = nullptr;
  }
}

int32_t SSFS_CreateVirtualFileSystem(const char* connectionString) {
  if (!SSFS_IsValidConnectionString(connectionString)) return 0;
  const std::string text = connectionString;
  // The check above admits two prefixes, so text that does not begin with the first begins with
  // the second.
  const std::string path = StartsWith(text, VFS_PREFIX_SSFS) ? text.substr(std::strlen(VFS_PREFIX_SSFS))
                                                             : text.substr(std::strlen(VFS_PREFIX_SSFSWRITE));
  try {
    // reset closes the new file at once; held exclusively, it could not be opened through the
    // factory.
    TCompoundStorage::CreateFile(path, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE).reset();
    return 1;
  } catch (...) {
    return 0;
  }
}

// Looks at the prefix alone, not at whether the file exists; a null string answers 0.
int32_t SSFS_IsValidConnectionString(const char* connectionString) {
  return connectionString && (StartsWith(connectionString, VFS_PREFIX_SSFS) || StartsWith(connectionString, VFS_PREFIX_SSFSWRITE));
}

const char* SSFS_VirtualFileSystemType() { return "Structured Storage"; }

}
