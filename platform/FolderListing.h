// Listings of a folder's entries, shared by everyone in the process who asks for the same folder
// while a TFolderListingScope lives: a start-up looks at the program's System folder (thousands of
// entries) from several modules, and one listing serves them all.
//
// A listing holds the entries' names in the order the file system gives them (as a directory
// iterator would, "." and ".." left out) with the kind the listing itself tells; the kind of a link
// (or of an entry whose kind the file system does not tell) is asked of the file system when a
// caller wants it, so it is never older than the question.
//
// When a shared listing goes stale: outside every scope each call lists the folder anew. Inside a
// scope a folder's listing is reused only while the folder itself is unchanged: one look at the
// folder's own facts (device, inode, size, modification and change times) per call, and an entry
// added, removed or renamed changes its times. A folder changed shortly (a tenth of a second; two
// seconds on a file system that stamps whole seconds) before its listing was taken is listed anew
// at every call, since a change at the same clock tick right after the listing could leave its
// times as they were. A change the file system does not show in the folder's own times (a network
// file system's client that has not seen it yet) is not seen by a new listing either. What a caller keeps of a listing (the
// shared pointer) it may hold as long as it likes; it is then as old as its own rule says.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform_fs {

// What the listing tells of an entry: File, Folder, Link or Other; Unknown when the file system
// does not say.
enum class TListedKind : uint8_t { Unknown, File, Folder, Link, Other };

struct TListedEntry {
  std::string Name;
  TListedKind Kind = TListedKind::Unknown;
};

class TFolderListing {
 public:
  TFolderListing(std::string folder, std::vector<TListedEntry> entries);

  // The folder as it was asked for when it was listed (a caller asking for "a/b/" may be given the
  // listing taken for "a/b": build entry paths from the folder text you asked for, PathJoin).
  const std::string& Folder() const { return FFolder; }
  const std::vector<TListedEntry>& Entries() const { return FEntries; }
  // The entry of exactly that name; nullptr when the listing has none.
  const TListedEntry* Find(std::string_view name) const;

  // The kind with links followed (a link to a file is a File), as the file system answers now for
  // a link or an Unknown entry; Unknown when that cannot be examined (a dangling link).
  TListedKind TargetKind(const TListedEntry& entry) const;
  bool IsRegularFile(const TListedEntry& entry) const { return TargetKind(entry) == TListedKind::File; }
  bool IsFolder(const TListedEntry& entry) const { return TargetKind(entry) == TListedKind::Folder; }
  // Whether the entry itself is a link (asked of the file system only when the listing did not say).
  bool IsLink(const TListedEntry& entry) const;

 private:
  std::string FFolder;
  std::vector<TListedEntry> FEntries;
  mutable std::once_flag FIndexOnce;
  mutable std::unordered_map<std::string_view, size_t> FIndex;  // name → entry (the first)
};

// The folder's listing (shared, see above; "a/b" and "a/b/" are one folder); nullptr when the folder cannot be listed (with the
// system's error number in `errorNumber` when given).
std::shared_ptr<const TFolderListing> ListFolderShared(const std::string& folder, int* errorNumber = nullptr);

// The regular files of the folder whose extension (as PathExtension gives it) is `extension`, as
// SameText compares them, as paths in the listing's order; nothing when the folder cannot be listed.
std::vector<std::string> ListedFilesWithExtension(const std::string& folder, std::string_view extension);

// While one lives (any thread), listings are shared by the rule above. Scopes nest; the listings
// go when the outermost ends.
class TFolderListingScope {
 public:
  TFolderListingScope();
  ~TFolderListingScope();
  TFolderListingScope(const TFolderListingScope&) = delete;
  TFolderListingScope& operator=(const TFolderListingScope&) = delete;
};

// How many times a folder was read since the process started (the tests' and benchmarks' seam).
uint64_t FolderListingReads();

}  // namespace platform_fs
