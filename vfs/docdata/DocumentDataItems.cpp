/*
 * Implements the tree of folders and links behind a collection and keeps it in step with the disk.
 * An item's path is computed from its parent chain on each call, so renaming and moving take the
 * old path first, change the model, let RenameOnDisk move the files, and put the old name or
 * parent back if that throws. SetParent changes FParent, FItems and AllItems together, and
 * constructors, destructors and deletions go through it. Deletion removes files first and then
 * calls Detach, which renumbers and rewrites the former parent's order file. Freeing an object
 * only changes the model in memory.
 */
#include "vfs/docdata/DocumentDataItems.h"

#include <algorithm>
#include <exception>
#include <functional>

#include "base/RT_Text.h"
#include "platform/AtomicFile.h"
#include "platform/CodePages.h"
#include "vfs/docdata/DocumentDataDisk.h"
#include "vfs/docdata/DocumentDataEditor.h"
#include "vfs/docdata/DocumentDataImages.h"
#include "vfs/docdata/DocumentDataNotification.h"
#include "platform/gui/Graphics.h"

using namespace docdata;

namespace {

constexpr const char* kIndexFileName = "index.ini";
constexpr const char* kIconSuffix = "Icon";
constexpr const char* kThumbnailSuffix = "Thumbnail";

// Calls `visit` for the item when it is a link and for every link inside it when it is a folder.
void ForEachLink(TDocumentDataItem* item, const std::function<void(TDocumentDataLink*)>& visit) {
  // The cast sees the type the object has at this moment: while a base constructor or destructor
  // runs, a link is not found here. The link class therefore attaches and detaches itself in its
  // own constructor and destructor.
  if (auto* link = dynamic_cast<TDocumentDataLink*>(item)) {
    visit(link);
  } else if (auto* folder = dynamic_cast<TDocumentDataFolder*>(item)) {
    for (TDocumentDataItem* child : folder->Items()) ForEachLink(child, visit);
  }
}

// Whether `folder` is `item` or lies inside it.
bool IsWithin(const TDocumentDataFolder* folder, const TDocumentDataItem* item) {
  for (const TDocumentDataItem* f = folder; f; f = f->Parent())
    if (f == item) return true;
  return false;
}

// The names of an order file: a byte-order mark decides, else Windows-1252; CR LF, LF or CR end a line.
std::vector<std::string> DecodeIndexLines(const std::string& bytes) {
  std::string text;
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    text = bytes.substr(3);
  } else if (bytes.starts_with("\xFF\xFE")) {
    // The length is in 16-bit units after the two mark bytes, and an odd last byte is dropped: 7
    // bytes give (7 - 2) / 2 = 2 units.
    text = Utf16LeToUtf8(reinterpret_cast<const unsigned char*>(bytes.data()) + 2, (bytes.size() - 2) / 2);
  } else if (bytes.starts_with("\xFE\xFF")) {
    std::string swapped = bytes.substr(2);
    // Big-endian text is turned into little-endian by swapping each byte pair, so one decoder
    // serves both.
    for (size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
    text = Utf16LeToUtf8(reinterpret_cast<const unsigned char*>(swapped.data()), swapped.size() / 2);
  } else {
    text = AnsiToUtf8(bytes);
  }
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      // Skips the LF of a CR LF pair, which would otherwise add an empty name. Real blank lines
      // stay in the list and use up a position.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  // A last line without a line end still counts; a file that ends with one adds no empty name.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The order file's bytes: Windows-1252 when every name fits that code page, else UTF-8 with a
// byte-order mark; every line ends with CR LF.
std::string EncodeIndexLines(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += name + "\r\n";
  const std::string ansi = Utf8ToAnsi(text);
  // A character that Windows-1252 lacks does not survive the round trip, so a difference means
  // that the names need UTF-8.
  if (AnsiToUtf8(ansi) == text) return ansi;
  return "\xEF\xBB\xBF" + text;
}

// Saves a companion bitmap; a bitmap that cannot be made or saved is skipped.
void SaveCompanion(const std::string& path, bool (*make)(IServerDocumentView*, gui::TBitmap&), IServerDocumentView* view) {
  // A link that lies in no collection has empty companion paths, and nothing is made for it.
  if (path.empty()) return;
  try {
    gui::TBitmap bitmap;
    if (make(view, bitmap)) SaveCompanionBitmap(bitmap, path);
  } catch (const std::exception&) {
    // The link exists without this companion.
  }
}

}  // namespace

// ---- Enumerations and names ---------------------------------------------------------------------

std::string FavoritesViewModeCaption(TFavoritesViewMode mode) {
  switch (mode) {
    case vmFavoritesAndSnippets: return "Bookmarks And Snippets";
    case vmHistory: return "History";
    case vmDetails: return "Details";
    case vmByDocument: return "By Document";
    case vmByDocType: return "By Document Type";
  }
  // Reached only by a number cast to the enumeration that matches none of its values.
  throw EConvertError("The favourites view mode " + std::to_string(static_cast<int32_t>(mode)) + " does not exist");
}

bool IsValidItemName(const std::string& text) {
  return text.find_first_of("\"*/:<>?\\|") == std::string::npos;
}

// ---- TDocumentDataItem --------------------------------------------------------------------------

TDocumentDataItem::TDocumentDataItem(TDocumentDataFolder* parent, std::string itemName) : FItemName(std::move(itemName)) {
  SetParent(parent);
}

TDocumentDataItem::~TDocumentDataItem() { SetParent(nullptr); }

void TDocumentDataItem::SetParent(TDocumentDataFolder* parent) {
  if (parent == FParent) return;
  // Without this check the parent chain would become a ring, and the walks up the chain, such as
  // in GetOwnerCollection, would never end.
  if (parent && IsWithin(parent, this))
    throw EDocumentDataError("The folder \"" + FItemName + "\" cannot be moved into itself");
  // Must be read before FParent changes, since the owner is found by walking up the chain.
  TDocumentDataCollection* oldOwner = GetOwnerCollection();
  if (FParent) {
    auto& siblings = FParent->FItems;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  FParent = parent;
  if (parent && std::find(parent->FItems.begin(), parent->FItems.end(), this) == parent->FItems.end())
    parent->FItems.push_back(this);
  TDocumentDataCollection* newOwner = GetOwnerCollection();
  // A move within one collection ends here, so its links keep their places in AllItems.
  if (oldOwner == newOwner) return;
  ForEachLink(this, [&](TDocumentDataLink* link) {
    if (oldOwner) {
      auto& all = oldOwner->FAllItems;
      all.erase(std::remove(all.begin(), all.end(), link), all.end());
    }
    if (newOwner && std::find(newOwner->FAllItems.begin(), newOwner->FAllItems.end(), link) == newOwner->FAllItems.end())
      newOwner->FAllItems.push_back(link);
  });
}

std::string TDocumentDataItem::GetItemPath() const { return FParent ? FParent->GetFullPath() : std::string(); }
std::string TDocumentDataItem::GetFileName() const { return FItemName; }
void TDocumentDataItem::RenameOnDisk(const std::string& /*oldFullPath*/) {}
void TDocumentDataItem::CreateItem(IServerDocumentView* /*view*/) {}
void TDocumentDataItem::CreateItemWithThumbnailFile(IServerDocumentView* /*view*/, const std::string& /*thumbnailFile*/) {}

bool TDocumentDataItem::DeleteItem() {
  SetParent(nullptr);
  return true;
}

void TDocumentDataItem::Detach() {
  // Remembered because SetParent clears FParent. When WriteIndexes raises, the item is already
  // detached, and TDocumentDataFolder::DeleteItem relies on that to tell the two kinds of failure
  // apart.
  TDocumentDataFolder* former = FParent;
  SetParent(nullptr);
  if (!former) return;
  former->Reindex();
  former->WriteIndexes();
}

TDocumentDataCollection* TDocumentDataItem::GetOwnerCollection() const {
  const TDocumentDataItem* top = this;
  while (top->FParent) top = top->FParent;
  // A chain that ends in a plain folder or a loose item gives null through the cast.
  return dynamic_cast<TDocumentDataCollection*>(const_cast<TDocumentDataItem*>(top));
}

std::string TDocumentDataItem::GetFullPath() const {
  // The recursion through the parents ends at a collection, whose item path is its own folder and
  // whose name starts out empty. With a collection at "/d/Fav", folder B inside folder A gives
  // "/d/Fav/A/B".
  const std::string path = GetItemPath();
  if (path.empty()) return {};
  const std::string name = GetFileName();
  return name.empty() ? path : JoinPath(path, name);
}

void TDocumentDataItem::RenameItem(const std::string& newName) {
  CheckItemName(newName);
  // Taken before the name changes, because the path is built from the name and would otherwise
  // already be the new one.
  const std::string oldPath = GetFullPath();
  const std::string oldName = FItemName;
  FItemName = newName;
  try {
    RenameOnDisk(oldPath);
  } catch (...) {
    FItemName = oldName;
    throw;
  }
}

void TDocumentDataItem::MoveItem(TDocumentDataFolder* newParent) {
  const std::string oldPath = GetFullPath();
  TDocumentDataFolder* oldParent = FParent;
  // Appends the item at the end of the new parent's list. Indexes and order files are not touched
  // here, so a caller that wants the order kept must renumber and write it. With a null parent the
  // new path is empty, and the links and folders here move nothing on disk.
  SetParent(newParent);
  try {
    RenameOnDisk(oldPath);
  } catch (...) {
    SetParent(oldParent);
    throw;
  }
}

// ---- TDocumentDataLink --------------------------------------------------------------------------

TDocumentDataLink::TDocumentDataLink(TDocumentDataFolder* parent, std::string itemName, std::string comment)
    : TDocumentDataItem(nullptr, std::move(itemName)), FComment(std::move(comment)), FDateTime(Now()) {
  // Attached only now, so that the owner collection lists the link as a link.
  SetParent(parent);
}

TDocumentDataLink::~TDocumentDataLink() { SetParent(nullptr); }

std::string TDocumentDataLink::IconFileName() const {
  const std::string path = GetFullPath();
  return path.empty() ? path : path + kIconSuffix;
}

std::string TDocumentDataLink::ThumbnailFileName() const {
  const std::string path = GetFullPath();
  return path.empty() ? path : path + kThumbnailSuffix;
}

void TDocumentDataLink::RenameOnDisk(const std::string& oldFullPath) {
  const std::string newPath = GetFullPath();
  if (newPath.empty()) return;
  // False also when the old file does not exist; WriteFile then simply creates the link at its new
  // path.
  const bool moved = !oldFullPath.empty() && oldFullPath != newPath && IsFile(oldFullPath);
  if (moved) {
    ForceFolder(GetItemPath());
    MovePath(oldFullPath, newPath);
  }
  try {
    WriteFile();
  } catch (...) {
    if (moved) {
      try {
        // Puts the file back where the callers will point the model again: RenameItem and MoveItem
        // restore the old name or parent once this error reaches them.
        MovePath(newPath, oldFullPath);
      } catch (const std::exception&) {
        // The link stays at the new place; the write error below names it.
      }
    }
    throw;
  }
  if (oldFullPath.empty() || oldFullPath == newPath) return;
  for (const char* suffix : {kIconSuffix, kThumbnailSuffix}) {
    try {
      // Replacing is allowed here, so a leftover companion at the new name cannot block the move.
      if (IsFile(oldFullPath + suffix)) MovePath(oldFullPath + suffix, newPath + suffix, true);
    } catch (const std::exception&) {
      // A companion that cannot follow is left behind; the link works without it.
    }
  }
}

void TDocumentDataLink::CreateLinkFile() {
  if (GetFullPath().empty())
    throw EDocumentDataError("The link \"" + FItemName + "\" lies in no collection and cannot be created");
  ForceFolder(GetItemPath());
  WriteFile();
}

void TDocumentDataLink::CreateItem(IServerDocumentView* view) {
  // Comes first because it raises on failure, so no images are written for a link that has no
  // file.
  CreateLinkFile();
  if (!view) return;
  SaveCompanion(IconFileName(), &MakeViewIcon, view);
  SaveCompanion(ThumbnailFileName(), &MakeViewThumbnail, view);
}

void TDocumentDataLink::CreateItemWithThumbnailFile(IServerDocumentView* view, const std::string& /*thumbnailFile*/) {
  CreateLinkFile();
  if (view) SaveCompanion(IconFileName(), &MakeViewIcon, view);
}

bool TDocumentDataLink::DeleteItem() {
  const std::string path = GetFullPath();
  // An error here leaves the link attached and its companions in place, so the model still shows
  // what is on disk.
  RemoveFileIfExists(path);
  for (const std::string& companion : {IconFileName(), ThumbnailFileName()}) {
    try {
      RemoveFileIfExists(companion);
    } catch (const std::exception&) {
      // A companion left behind is ignored by every reader.
    }
  }
  // Must follow the removals, since a detached link has an empty full path and its file names
  // could no longer be found.
  Detach();
  return true;
}

void TDocumentDataLink::SetDataAddress(const std::string& /*address*/) {}
std::string TDocumentDataLink::GetDataAddress() const { return {}; }
void TDocumentDataLink::WriteFile() {}
void TDocumentDataLink::ReadFile() {}

// ---- TDocumentDataFolder ------------------------------------------------------------------------

TDocumentDataFolder::TDocumentDataFolder(TDocumentDataFolder* parent, std::string itemName)
    : TDocumentDataItem(parent, std::move(itemName)) {}

TDocumentDataFolder::~TDocumentDataFolder() { FreeItems(); }

// The loop ends because each destructor takes its item out of FItems through SetParent. Working
// from the back also spares the vector from shifting the remaining elements.
void TDocumentDataFolder::FreeItems() {
  while (!FItems.empty()) delete FItems.back();
}

void TDocumentDataFolder::CreateItem(IServerDocumentView* /*view*/) {
  const std::string path = GetFullPath();
  if (path.empty()) throw EDocumentDataError("The folder \"" + FItemName + "\" lies in no collection and cannot be created");
  ForceFolder(path);
}

void TDocumentDataFolder::RenameOnDisk(const std::string& oldFullPath) {
  const std::string newPath = GetFullPath();
  // A folder that was never made on disk is left so; only its place in the model changes.
  if (oldFullPath.empty() || newPath.empty() || oldFullPath == newPath || !IsFolder(oldFullPath)) return;
  ForceFolder(GetItemPath());
  MovePath(oldFullPath, newPath);
}

bool TDocumentDataFolder::DeleteItem() {
  while (!FItems.empty()) {
    // A successful DeleteItem has already detached the item, so the delete below only frees it. An
    // item that refuses stays attached, together with those before it, while the later ones are
    // already gone.
    TDocumentDataItem* item = FItems.back();
    try {
      if (!item->DeleteItem()) return false;
    } catch (...) {
      if (item->Parent() != this) delete item;  // deleted and detached, only the order write failed
      throw;
    }
    delete item;
  }
  const std::string path = GetFullPath();
  if (!path.empty()) {
    // Removed only after the items, because each item's Detach writes this file again, and before
    // the folder, which must be empty to go.
    RemoveFileIfExists(GetIndexFileName());
    RemoveEmptyFolder(path);  // a folder that still holds other files stays
  }
  Detach();
  return true;
}

void TDocumentDataFolder::DeleteContents(bool sendNotification) {
  // Unlike DeleteItem, this goes on after an error and keeps the first one for the end, so the
  // list is emptied, the order written and the notification sent before the caller hears of it.
  std::exception_ptr firstError;
  while (!FItems.empty()) {
    TDocumentDataItem* item = FItems.back();
    try {
      item->DeleteItem();
    } catch (...) {
      if (!firstError) firstError = std::current_exception();
    }
    delete item;  // a refused item comes back with the next load
  }
  Reindex();
  WriteIndexes();
  if (sendNotification) SendDocumentDataNotification();
  if (firstError) std::rethrow_exception(firstError);
}

std::string TDocumentDataFolder::GetIndexFileName() const {
  const std::string path = GetFullPath();
  return path.empty() ? path : JoinPath(path, kIndexFileName);
}

void TDocumentDataFolder::ReadIndexes() {
  const std::string indexFile = GetIndexFileName();
  if (!IsFile(indexFile)) return;
  std::string bytes, error;
  if (!ReadWholeFile(indexFile, bytes, error)) return;  // an unreadable order file orders nothing
  const std::vector<std::string> lines = DecodeIndexLines(bytes);
  // An item whose name is not in the file keeps its index. With fresh items A, B, C and the lines
  // C, B, the indexes become A -1, B 1, C 0, and SortByIndex gives A, C, B: unlisted items come
  // first.
  for (size_t i = 0; i < lines.size(); ++i) {
    for (TDocumentDataItem* item : FItems) {
      if (SameText(item->ItemName(), lines[i])) {
        item->SetIndex(static_cast<int32_t>(i));
        break;
      }
    }
  }
}

void TDocumentDataFolder::WriteIndexes() {
  const std::string path = GetFullPath();
  if (!IsFolder(path)) return;  // a folder that is not on disk has no order file
  std::vector<std::string> names;
  for (const TDocumentDataItem* item : FItems) names.push_back(item->ItemName());
  ReplaceFile(GetIndexFileName(), EncodeIndexLines(names));
}

void TDocumentDataFolder::Reindex() {
  for (size_t i = 0; i < FItems.size(); ++i) FItems[i]->SetIndex(static_cast<int32_t>(i));
}

// Reindex at the end closes gaps and removes duplicates: indexes -1, 0, 4 become 0, 1, 2.
void TDocumentDataFolder::SortByIndex() {
  std::stable_sort(FItems.begin(), FItems.end(), [](const TDocumentDataItem* a, const TDocumentDataItem* b) {
    if (a->Index() != b->Index()) return a->Index() < b->Index();
    return AsciiCompareText(a->ItemName(), b->ItemName()) < 0;
  });
  Reindex();
}

TDocumentDataFolder* TDocumentDataFolder::AddNewSubFolder(TDocumentDataFolder*& parentFolder) {
  std::string name = "New Folder";
  if (parentFolder) {
    const std::string base = parentFolder->GetFullPath();
    // The path is tested before each new number. When "New Folder" and "New Folder (1)" exist, the
    // loop stops at "New Folder (2)".
    for (int n = 1; !base.empty() && IsFolder(JoinPath(base, name)); ++n) name = "New Folder (" + std::to_string(n) + ")";
  }
  TDocumentDataProposal proposal;
  proposal.Kind = TDocumentDataProposalKind::Folder;
  proposal.Name = name;
  proposal.Folder = parentFolder;
  if (!EditDocumentDataProposal(proposal)) return nullptr;
  // Checked only now, because the editor may have changed the name and the folder; the search
  // above covers just the proposed pair.
  CheckItemName(proposal.Name);
  TDocumentDataFolder* target = proposal.Folder;
  if (!target) throw EDocumentDataError("No folder was chosen for the new folder \"" + proposal.Name + "\"");
  const std::string targetPath = target->GetFullPath();
  // Refuses a file of that name as well as a folder, whereas the proposal loop looks for folders
  // only.
  if (PathExists(JoinPath(targetPath, proposal.Name)))
    throw EDocumentDataError("The folder \"" + proposal.Name + "\" already exists in \"" + targetPath + "\"");
  // The constructor attaches the folder to the target, which CreateItem needs to find its path. On
  // failure the delete below detaches it again.
  auto* folder = new TDocumentDataFolder(target, proposal.Name);
  try {
    folder->CreateItem(nullptr);
    target->Reindex();
    target->WriteIndexes();
  } catch (...) {
    delete folder;
    throw;
  }
  // Set only after success, so a cancelled or failed call leaves the caller's folder as it was.
  parentFolder = target;
  return folder;
}

// ---- TDocumentDataCollection --------------------------------------------------------------------

TDocumentDataCollection::TDocumentDataCollection(std::string collectionPath)
    : TDocumentDataFolder(nullptr, std::string()), FCollectionPath(std::move(collectionPath)) {}

// The items go while the object is still a collection, so that every link leaves AllItems.
TDocumentDataCollection::~TDocumentDataCollection() { FreeItems(); }

std::string TDocumentDataCollection::GetItemPath() const { return FCollectionPath; }

std::string TDocumentDataCollection::GetDisplayName() const {
  const std::string path = StripTrailingSeparators(FCollectionPath);
  const size_t sep = path.find_last_of("/\\");
  // "/data/Favs/" gives "Favs". The size test keeps the root "/" from becoming an empty name.
  return sep == std::string::npos || path.size() == 1 ? path : path.substr(sep + 1);
}

bool TDocumentDataCollection::DeleteItem() {
  if (!TDocumentDataFolder::DeleteItem()) return false;
  const std::string path = GetFullPath();
  // The base deletion has normally removed the folder already. One that still holds other files is
  // tried once more, and the answer is then false although the items are gone.
  if (!IsFolder(path)) return true;
  return RemoveEmptyFolder(path);
}

void TDocumentDataCollection::DeleteContents(bool sendNotification) {
  TDocumentDataFolder::DeleteContents(sendNotification);
  // Each freed link has already left the list through SetParent; this runs only when the base call
  // raised nothing.
  FAllItems.clear();
}

TDocumentDataLink* TDocumentDataCollection::GetDocumentDataItemByAddress(const std::string& path) const {
  // Searches in the order in which the links joined the collection, which need not be the order
  // shown in the folders.
  for (TDocumentDataLink* link : FAllItems)
    if (AsciiSameText(link->GetDataAddress(), path)) return link;
  return nullptr;
}
