// The model of favourites (saved views of documents) and snippets (saved pieces of designs): a
// collection is a folder on disk, its sub-folders are folders of the model and each link is a small
// INI file inside them. This module holds the classes every collection is made of and the operations
// that create, rename, move and delete items on disk; the concrete links and collections are in
// DocumentDataLinks.h and DocumentDataCollectionKinds.h, the one owner of all collections in
// DocumentDataCollectionsManager.h.
//
// On disk: a link named N is the file N.View (favourites) or N.Snippet (snippets), with the
// companions N.ViewIcon / N.ViewThumbnail (N.SnippetIcon / N.SnippetThumbnail), Windows bitmaps.
// Every folder may hold "index.ini", the order of its items: one name per line, CR LF, in
// Windows-1252 when every name fits that code page, else UTF-8 with a byte-order mark (read: a
// byte-order mark decides, else Windows-1252). Paths are native and joined with "/".
//
// Ownership: a folder owns its items and frees them, last to first, when it is freed; an item
// without a parent belongs to whoever made it. A collection lists every link inside it in AllItems
// (not owned). Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/RT_Exceptions.h"
#include "common/RT_DateTime.h"

struct IServerDocumentView;
class TDocumentDataFolder;
class TDocumentDataCollection;
class TDocumentDataLink;

// A favourites or snippets file or folder that could not be created, written, moved or deleted; the
// message names the file and the reason.
class EDocumentDataError : public Exception {
 public:
  using Exception::Exception;
};

enum TFavoritesViewMode : int32_t { vmFavoritesAndSnippets, vmHistory, vmDetails, vmByDocument, vmByDocType };
enum TDocumentDataItemType : int32_t { ddItemDocumentView, ddItemTypeSnippet };

// "Bookmarks And Snippets", "History", "Details", "By Document", "By Document Type". A value outside
// the enumeration raises EConvertError.
std::string FavoritesViewModeCaption(TFavoritesViewMode mode);

// True when the text holds none of '"', '*', '/', ':', '<', '>', '?', '\' and '|' (an empty text is
// valid; characters above code 255 always are).
bool IsValidItemName(const std::string& text);

// The base of everything in a collection.
class TDocumentDataItem {
 public:
  // Appends the item to the parent's items (when given); the index starts at -1.
  TDocumentDataItem(TDocumentDataFolder* parent, std::string itemName);
  TDocumentDataItem(const TDocumentDataItem&) = delete;
  TDocumentDataItem& operator=(const TDocumentDataItem&) = delete;
  // Detaches the item from its parent.
  virtual ~TDocumentDataItem();

  TDocumentDataFolder* Parent() const { return FParent; }
  // Moves the item: out of the old folder's items, appended to the new one's (never twice). Every
  // link inside the item (the item itself when it is one) leaves the old owner collection's
  // AllItems and joins the new one's.
  void SetParent(TDocumentDataFolder* parent);
  const std::string& ItemName() const { return FItemName; }
  void SetItemName(const std::string& name) { FItemName = name; }
  int32_t Index() const { return FIndex; }
  void SetIndex(int32_t index) { FIndex = index; }

  // 1. The folder that holds the item: the parent's full path; empty without a parent.
  virtual std::string GetItemPath() const;
  // 2. The item's file name: the name itself for folders; links add their extension.
  virtual std::string GetFileName() const;
  // 3. Moves what the item has on disk from the old full path to the current one (nothing here).
  virtual void RenameOnDisk(const std::string& oldFullPath);
  // 4. Creates what the item has on disk (nothing here). The view may be nil.
  virtual void CreateItem(IServerDocumentView* view);
  // 5. As CreateItem with a given thumbnail file (nothing here).
  virtual void CreateItemWithThumbnailFile(IServerDocumentView* view, const std::string& thumbnailFile);
  // 6. Deletes what the item has on disk and detaches it; true when it went. The detached object is
  // not freed: the caller frees it.
  virtual bool DeleteItem();

  // The top of the parent chain when it is a collection, else nil.
  TDocumentDataCollection* GetOwnerCollection() const;
  // GetItemPath() + "/" + GetFileName() (the item path alone for an empty file name). Empty for an
  // item that has no place on disk (no parent and not a collection), so that nothing on disk is
  // ever touched for it.
  std::string GetFullPath() const;
  // Sets the name and moves the item on disk. When the move fails the old name is restored and the
  // EDocumentDataError goes to the caller.
  void RenameItem(const std::string& newName);
  // Sets the parent and moves the item on disk; when that fails the old parent is restored.
  void MoveItem(TDocumentDataFolder* newParent);

 protected:
  // Leaves the parent and renumbers and writes the former parent's order.
  void Detach();

  TDocumentDataFolder* FParent = nullptr;
  std::string FItemName;
  int32_t FIndex = -1;
};

// The base of favourite and snippet links.
class TDocumentDataLink : public TDocumentDataItem {
 public:
  // The date and time are now.
  TDocumentDataLink(TDocumentDataFolder* parent, std::string itemName, std::string comment);
  // Leaves the owner collection's AllItems.
  ~TDocumentDataLink() override;

  const std::string& Comment() const { return FComment; }
  void SetComment(const std::string& comment) { FComment = comment; }
  TDateTime DateTime() const { return FDateTime; }
  void SetDateTime(TDateTime value) { FDateTime = value; }
  // The companions: the full path + "Icon" and + "Thumbnail"; empty without a full path.
  std::string IconFileName() const;
  std::string ThumbnailFileName() const;

  // Moves the link file when it exists, writes it again, then moves the companions that exist.
  void RenameOnDisk(const std::string& oldFullPath) override;
  // Writes the link file (its folder made first) and, with a view, the icon and thumbnail; a
  // companion that cannot be made is skipped. A link file that cannot be written raises
  // EDocumentDataError and leaves an existing file as it was.
  void CreateItem(IServerDocumentView* view) override;
  // The same with the icon only.
  void CreateItemWithThumbnailFile(IServerDocumentView* view, const std::string& thumbnailFile) override;
  // Deletes the link file and its companions, detaches the link and rewrites the former parent's
  // order; true. A file that exists and cannot be deleted raises EDocumentDataError (nothing
  // detached).
  bool DeleteItem() override;

  // 7, 8. The address the link stands for; nothing here.
  virtual void SetDataAddress(const std::string& address);
  virtual std::string GetDataAddress() const;
  // 9, 10. The link file; nothing here.
  virtual void WriteFile();
  virtual void ReadFile();

 protected:
  // The link file (its folder made first); raises for a link outside every collection.
  void CreateLinkFile();

  std::string FComment;
  TDateTime FDateTime;
};

class TDocumentDataFolder : public TDocumentDataItem {
 public:
  TDocumentDataFolder(TDocumentDataFolder* parent, std::string itemName);
  // Frees the items, last to first.
  ~TDocumentDataFolder() override;

  const std::vector<TDocumentDataItem*>& Items() const { return FItems; }

  // Creates the folder (with missing parents).
  void CreateItem(IServerDocumentView* view) override;
  // Moves the old folder (with everything in it) to the new full path when it exists.
  void RenameOnDisk(const std::string& oldFullPath) override;
  // Deletes the items last to first; the first that answers false stops it (false). Then deletes
  // "index.ini", removes the folder when it is empty, detaches it and rewrites the former parent's
  // order; true.
  bool DeleteItem() override;
  // 7. Deletes every item (answers ignored) and frees it, then rewrites the order; with the flag the
  // collections manager's change notification is sent.
  virtual void DeleteContents(bool sendNotification);

  // The full path + "/index.ini".
  std::string GetIndexFileName() const;
  // Gives index i to the first item whose name equals line i (any case), when the file exists.
  void ReadIndexes();
  // Writes the names of Items in list order, replacing the file. Raises EDocumentDataError.
  void WriteIndexes();
  // Each item's index becomes its position in Items.
  void Reindex();
  // Sorts Items by index, then by name (ASCII letters without regard to case), keeping the read
  // order of equals; then Reindex.
  void SortByIndex();

  // Proposes "New Folder" (or "New Folder (n)", the first that does not exist in the parent's
  // folder on disk) to the installed item editor; when it is confirmed the folder is created in the
  // chosen parent, whose order is renumbered and written, and is answered (the parent is updated to
  // the chosen one). Nil when cancelled or without an editor.
  static TDocumentDataFolder* AddNewSubFolder(TDocumentDataFolder*& parentFolder);

 protected:
  friend class TDocumentDataItem;
  // Frees the items last to first (each detaches itself).
  void FreeItems();

  std::vector<TDocumentDataItem*> FItems;
};

// The root folder of one collection.
class TDocumentDataCollection : public TDocumentDataFolder {
 public:
  explicit TDocumentDataCollection(std::string collectionPath);
  ~TDocumentDataCollection() override;

  const std::string& CollectionPath() const { return FCollectionPath; }
  const std::vector<TDocumentDataLink*>& AllItems() const { return FAllItems; }
  // The collection path.
  std::string GetItemPath() const override;
  // 8. The last component of the collection path (a trailing separator ignored).
  virtual std::string GetDisplayName() const;
  // The folder deletion, then the removal of the collection folder when it is still there; true
  // only when both succeed.
  bool DeleteItem() override;
  void DeleteContents(bool sendNotification) override;
  // The first link whose address equals the text (ASCII letters without regard to case); nil when
  // none.
  TDocumentDataLink* GetDocumentDataItemByAddress(const std::string& path) const;

 protected:
  friend class TDocumentDataItem;
  std::string FCollectionPath;
  std::vector<TDocumentDataLink*> FAllItems;
};
