#include "catalog/ResourceCache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <type_traits>
#include <typeinfo>

#include "catalog/CommandTrees.h"
#include "catalog/PLProcessLaunchers.h"
#include "catalog/ResourceFiles.h"
#include "catalog/ServerResources.h"
#include "base/RT_Text.h"
#include "common/Rt_Locations.h"
#include "common/rt_FileUtil.h"
#include "platform/AtomicFile.h"
#include "platform/NativeFiles.h"
#include "platform/DebugOutput.h"

namespace {

constexpr uint16_t kUtf16CodePage = 1200;
constexpr uint16_t kUtf16CharSize = 2;
constexpr int32_t kConstantRefCount = -1;

}  // namespace

// ---- TResStream -----------------------------------------------------------------------------------

void TResStream::Reserve(int64_t size) {
  if (size <= Capacity()) return;
  // At least doubled, so that a stream written piece by piece is copied a bounded number of times.
  const int64_t steps = (std::max(size, 2 * Capacity()) + kCapacityStep - 1) / kCapacityStep;
  FData.reserve(static_cast<size_t>(steps * kCapacityStep));
}

void TResStream::Own() {
  if (!FMapped.IsOpen()) return;
  FData.clear();
  Reserve(static_cast<int64_t>(FMapped.Size()));
  FData.assign(FMapped.Data(), FMapped.Data() + FMapped.Size());
  FMapped.Close();
}

void TResStream::SetSize(int64_t newSize) {
  if (newSize < 0) throw EStreamError("A stream size cannot be negative");
  Own();
  Reserve(newSize);
  FData.resize(static_cast<size_t>(newSize));
  if (FPosition > newSize) FPosition = newSize;
}

int64_t TResStream::Read(void* buffer, int64_t count) {
  const int64_t n = std::clamp<int64_t>(BytesLeft(), 0, std::max<int64_t>(count, 0));
  if (n > 0) std::memcpy(buffer, Memory() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int64_t TResStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  Own();
  const int64_t end = FPosition + count;
  if (end > Size()) SetSize(end);
  std::memcpy(FData.data() + FPosition, buffer, static_cast<size_t>(count));
  FPosition = end;
  return count;
}

int64_t TResStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? FPosition : Size();
  const int64_t position = base + offset;
  if (position < 0) throw EStreamError("A stream position cannot lie before the start");
  FPosition = position;
  return FPosition;
}

bool TResStream::LoadFromFile(const std::string& fileName) {
  // The file is read where the system keeps it: mapped, neither copied nor cleared first.
  FPosition = 0;
  FData.clear();
  std::string error;
  if (FMapped.Open(fileName, error)) return true;
  // No cache yet is the first start's case; a cache that is there but cannot be read is told to the
  // debugger output (the caller then reads the resources from their files).
  if (FileExists(fileName)) OutputDebugString("The resource cache \"" + fileName + "\" cannot be read: " + error);
  return false;
}

void TResStream::SetBytes(std::string_view bytes) {
  FMapped.Close();
  FData.clear();
  FPosition = 0;
  Reserve(static_cast<int64_t>(bytes.size()));
  FData.assign(bytes.begin(), bytes.end());
}

void TResStream::RaiseEndInsideItem() const {
  throw EResCacheError("The resource cache ends inside an item at byte " + std::to_string(FPosition));
}

void TResStream::Append(const void* data, size_t count) {
  Own();
  if (FPosition != Size()) {
    Write(data, static_cast<int64_t>(count));
    return;
  }
  Reserve(Size() + static_cast<int64_t>(count));
  const auto* bytes = static_cast<const uint8_t*>(data);
  FData.insert(FData.end(), bytes, bytes + count);
  FPosition = Size();
}

void TResStream::RaiseBadBoolean() {
  throw EResCacheError("The resource cache holds a Boolean that is neither 0 nor 1");
}

std::string TResStream::ReadString() {
  std::string text;
  ReadString(text);
  return text;
}

void TResStream::ReadString(std::string& text) {
  // The bytes and their end are looked up once; a failure leaves the position where the item-wise
  // reads would have left it.
  const int64_t left = Size() - FPosition;
  if (left < 4) RaiseEndInsideItem();
  const uint8_t* const head = Memory() + FPosition;
  const uint16_t codePage = static_cast<uint16_t>(head[0] | head[1] << 8);
  const uint16_t charSize = static_cast<uint16_t>(head[2] | head[3] << 8);
  FPosition += 4;
  if (codePage == 0 && charSize == 0) {
    text.clear();
    return;
  }
  if (codePage != kUtf16CodePage || charSize != kUtf16CharSize)
    throw EResCacheError("The resource cache holds a text that is not UTF-16");
  // The reference count (written as -1), then the length.
  if (left < 12) RaiseEndInsideItem();
  const int32_t length = static_cast<int32_t>(static_cast<uint32_t>(head[8]) | static_cast<uint32_t>(head[9]) << 8 |
                                              static_cast<uint32_t>(head[10]) << 16 | static_cast<uint32_t>(head[11]) << 24);
  FPosition += 8;
  if (length <= 0) throw EResCacheError("The resource cache holds a text of length " + std::to_string(length));
  const int64_t bytes = (static_cast<int64_t>(length) + 1) * 2;
  if (bytes > left - 12) RaiseEndInsideItem();
  const uint8_t* p = head + 12;
  if (p[2 * length] != 0 || p[2 * length + 1] != 0)
    throw EResCacheError("The resource cache holds a text without its closing zero");
  FPosition += bytes;
  Utf16LeToUtf8(p, static_cast<size_t>(length), text);
}

void TResStream::ReadShortcut(std::string& text, int32_t& key, int16_t& shift) {
  ReadString(text);
  key = ReadInteger();
  shift = ReadWord();
}

void TResStream::WriteBoolean(bool value) {
  const uint8_t byte = value ? 1 : 0;
  Append(&byte, 1);
}

void TResStream::WriteDWord(uint32_t value) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  Append(bytes, 4);
}

void TResStream::WriteInteger(int32_t value) { WriteDWord(static_cast<uint32_t>(value)); }

void TResStream::WriteWord(int16_t value) {
  const uint16_t v = static_cast<uint16_t>(value);
  const uint8_t bytes[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  Append(bytes, 2);
}

void TResStream::WriteString(std::string_view text) {
  if (text.empty()) {
    WriteInteger(0);
    return;
  }
  Own();
  const std::u16string wide = Utf8ToUtf16(text);
  WriteWord(static_cast<int16_t>(kUtf16CodePage));
  WriteWord(static_cast<int16_t>(kUtf16CharSize));
  WriteInteger(kConstantRefCount);
  WriteInteger(static_cast<int32_t>(wide.size()));
  if (FPosition != Size()) SetSize(FPosition);  // texts are only ever appended
  Reserve(Size() + static_cast<int64_t>(wide.size() + 1) * 2);
  for (const char16_t c : wide) {
    FData.push_back(static_cast<uint8_t>(c));
    FData.push_back(static_cast<uint8_t>(c >> 8));
  }
  FData.push_back(0);
  FData.push_back(0);
  FPosition = Size();
}

void TResStream::WriteShortcut(std::string_view text, int32_t key, int16_t shift) {
  WriteString(text);
  WriteInteger(key);
  WriteWord(shift);
}

// ---- Files ----------------------------------------------------------------------------------------

TResCacheFileStamp ResCacheFileStamp(const std::string& path) {
  platform_files::TFileInfo info;
  if (path.empty() || !platform_files::GetFileInfo(path, info) || info.IsFolder) return {};
  // 100 ns intervals since 1601-01-01: 11,644,473,600 seconds lie between that day and 1970-01-01.
  const uint64_t time = static_cast<uint64_t>(info.Modified.Seconds + 11644473600LL) * 10000000ULL +
                        static_cast<uint64_t>(info.Modified.Nanoseconds / 100);
  const uint64_t size = static_cast<uint64_t>(info.Size);
  return {static_cast<uint32_t>(time), static_cast<uint32_t>(time >> 32), static_cast<uint32_t>(size),
          static_cast<uint32_t>(size >> 32)};
}

std::string ResourcesCachePath() {
  const std::string folder = SpecialFolder_KorvanUserCache();
  return folder.empty() ? std::string() : folder + "/" + std::string(kResourcesCacheFileName);
}

// ---- TResourcesList: the cache file ---------------------------------------------------------------

namespace {

TResCacheKind CacheKindOf(const TServerResource& resource) {
  if (!resource.IsSystemResource) return rckOther;  // the cache never holds user resources
  const std::type_info& type = typeid(resource);
  if (type == typeid(TProcessLauncher)) return rckProcessLauncher;
  if (type == typeid(TPLTreeSeparator)) return rckSeparator;
  if (type == typeid(TPLLink)) return rckLink;
  if (type == typeid(TPLTree)) return rckTree;
  return rckOther;
}

// A new empty resource of the stored kind; Node and Tree point at the same object where it is one.
struct TCachedResource {
  std::unique_ptr<TServerResource> Resource;
  TPLTreeNode* Node = nullptr;
  TPLTree* Tree = nullptr;
};

template <class T>
TCachedResource NewCached() {
  auto* resource = new T({}, true);
  TCachedResource result{std::unique_ptr<TServerResource>(resource)};
  if constexpr (std::is_base_of_v<TPLTreeNode, T>) result.Node = resource;
  if constexpr (std::is_same_v<T, TPLTree>) result.Tree = resource;
  return result;
}

TCachedResource NewCachedResource(int32_t kind) {
  switch (kind) {
    case rckProcessLauncher: return NewCached<TProcessLauncher>();
    case rckSeparator: return NewCached<TPLTreeSeparator>();
    case rckLink: return NewCached<TPLLink>();
    case rckTree: return NewCached<TPLTree>();
    default: throw EResCacheError("The resource cache holds the unknown kind " + std::to_string(kind));
  }
}

void WriteCacheEntries(TResStream& stream, const std::vector<std::string>& resourceFiles) {
  stream.WriteString(kResourcesCacheHeader);
  stream.WriteInteger(static_cast<int32_t>(resourceFiles.size()));
  for (const std::string& path : resourceFiles) {
    const TResCacheFileStamp stamp = ResCacheFileStamp(path);
    stream.WriteString(path);
    stream.WriteDWord(stamp.TimeLow);
    stream.WriteDWord(stamp.TimeHigh);
    stream.WriteDWord(stamp.SizeLow);
    stream.WriteDWord(stamp.SizeHigh);
  }
}

// Checks the header and the server entries against the resource files as they are now.
void CheckCacheEntries(TResStream& stream, const std::vector<std::string>& resourceFiles) {
  if (stream.ReadString() != kResourcesCacheHeader) throw EResCacheError("The resource cache has another header");
  // The entries were written in the order of the files: the first file not yet matched is looked at
  // first, so a valid cache is checked in linear time.
  const size_t files = resourceFiles.size();
  std::vector<bool> matched(files, false);
  size_t firstOpen = 0;  // every file before it is matched
  const int32_t count = stream.ReadInteger();
  if (count < 0) throw EResCacheError("The resource cache holds a negative server count");
  for (int32_t i = 0; i < count; ++i) {
    const std::string path = stream.ReadString();
    TResCacheFileStamp stored;
    stored.TimeLow = stream.ReadDWord();
    stored.TimeHigh = stream.ReadDWord();
    stored.SizeLow = stream.ReadDWord();
    stored.SizeHigh = stream.ReadDWord();
    size_t at = firstOpen;
    // The same bytes (the usual case) are the same path without folding either.
    const auto samePath = [&](const std::string& file) { return file == path || SameText(file, path); };
    while (at < files && (matched[at] || !samePath(resourceFiles[at]))) ++at;
    if (at == files) throw EResCacheError("The resource cache holds the unlisted file " + path);
    if (!(ResCacheFileStamp(resourceFiles[at]) == stored))
      throw EResCacheError("The resource file " + path + " has changed");
    matched[at] = true;
    while (firstOpen < files && matched[firstOpen]) ++firstOpen;
  }
  if (firstOpen < files) throw EResCacheError("The resource cache lacks the file " + resourceFiles[firstOpen]);
}

}  // namespace

bool TResourcesList::LoadResourcesCache(const std::string& fileName, const std::vector<std::string>& resourceFiles) {
  if (!FList.empty() || FHashList.Count() != 0) return false;  // positions only make sense in an empty registry
  TResStream stream;
  if (fileName.empty() || !stream.LoadFromFile(fileName)) return false;
  return LoadResourcesCache(stream, resourceFiles);
}

bool TResourcesList::LoadResourcesCache(TResStream& stream, const std::vector<std::string>& resourceFiles) {
  if (!FList.empty() || FHashList.Count() != 0) return false;
  std::vector<TPLTree*> trees;
  TCachedNodeIndex nodes;  // the tree nodes by (bucket, index)
  try {
    CheckCacheEntries(stream, resourceFiles);
    for (int bucket = 0; bucket < THashStringList::BucketCount; ++bucket) {
      TFastStringList& list = FHashList.GetHashStrings(bucket);
      nodes.StartBucket();
      for (int32_t kind = stream.ReadInteger(); kind != rckEnd; kind = stream.ReadInteger()) {
        TCachedResource cached;
        std::string id;
        if (kind == rckOther) {
          id = stream.ReadString();
          if (id.empty()) throw EResCacheError("The resource cache holds an empty ID");
        } else {
          cached = NewCachedResource(kind);
          cached.Resource->LoadFromResStream(stream);
          id = cached.Resource->ID();
        }
        // The ID must belong in this bucket and come after the bucket's last ID (so it is not
        // there yet): the sections are written in the buckets' order.
        if (FHashList.KeyBucket(id) != bucket || !list.AppendAfterLast(id, cached.Resource.get()))
          throw EResCacheError("The resource cache holds the ID " + id + " out of its place");
        // The bucket list holds the record from here on (DeleteAll frees it).
        TServerResource* resource = cached.Resource.release();
        if (cached.Tree) trees.push_back(cached.Tree);
        if (resource) FList.push_back(resource);
        nodes.Add(cached.Node, cached.Tree ? static_cast<int32_t>(trees.size() - 1) : -1);
      }
    }
    if (stream.BytesLeft() != 0) throw EResCacheError("The resource cache goes on after its last bucket");
    // Each tree's sub-trees by number, so that the nesting check needs no look at the children.
    std::vector<std::vector<uint32_t>> subTrees(trees.size());
    for (size_t i = 0; i < trees.size(); ++i) trees[i]->ResolveChildIDs(nodes, subTrees[i]);
    if (const std::string fault = CheckTreeNesting(trees, subTrees, kMaxCachedTreeNesting); !fault.empty())
      throw EResCacheError("The resource cache is damaged: " + fault);
    return true;
  } catch (...) {
    // Whatever was loaded is freed again: the registry was empty before.
    DeleteAll();
    return false;
  }
}

bool TResourcesList::SaveResourcesCache(const std::string& fileName, const std::vector<std::string>& resourceFiles) {
  if (fileName.empty()) return false;
  try {
    TResStream stream;
    WriteCacheEntries(stream, resourceFiles);
    for (int bucket = 0; bucket < THashStringList::BucketCount; ++bucket) {
      const TFastStringList& list = FHashList.GetHashStrings(bucket);
      for (int i = 0; i < list.Count(); ++i) {
        const auto* resource = static_cast<const TServerResource*>(list.Objects(i));
        const TResCacheKind kind = resource ? CacheKindOf(*resource) : rckOther;
        stream.WriteInteger(kind);
        if (kind == rckOther)
          stream.WriteString(list.Strings(i));
        else
          resource->SaveToResStream(stream);
      }
      stream.WriteInteger(rckEnd);
    }
    // A temporary that cannot take the file's place is deleted; the old file stays.
    const std::string temporary = ChangeFileExtension(fileName, ".$$$");
    std::string error;
    if (!WriteTemporaryFile(temporary, stream.Bytes(), error, 0600)) {
      OutputDebugString("The resource cache \"" + fileName + "\" cannot be written: " + error);
      std::remove(temporary.c_str());
      return false;
    }
    CountDurableRename();
    if (std::rename(temporary.c_str(), fileName.c_str()) != 0) {
      std::remove(temporary.c_str());
      return false;
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
