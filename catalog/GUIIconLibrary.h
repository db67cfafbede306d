// The entity-image library: for every window kind of every installed server, where its 16 x 16
// image can be found, and one shared image list into which each image is loaded the first time it
// is asked for. (The client capabilities read from "ClientCapabilities.ini" are in
// gui/ClientCapabilities.h.)
//
// Where an image is looked for (in this order, the first that gives an image wins):
//   1. the bitmap "System/Buttons/" + icon name + ".BMP" (then ".bmp") in the program's folder,
//      added with its own transparent colour as mask;
//   2. when the server's library file exists: the library's icon of that name, which is the file
//      icon name + ".ico" (else + ".png") in the library's folder, read at 64 x 64 and scaled;
//   3. when that fails and the library is the program itself: the program's own icon of that name;
//      for another file: the file itself when it is an icon file;
//   4. the program's own icon "MainIcon".
// When the library file does not exist, or nothing could be added, the entry is removed, so that
// later requests answer 1 without trying again.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/RT_Exceptions.h"

namespace gui {
class TCustomImageList;
class TIcon;
class TControl;
}  // namespace gui

// A control whose items show images from image lists (the list and tree controls of the control
// library take this side): a list control uses `images` as its small and large images, a tree control
// as its images and state images.
class TItemImageListsTarget {
 public:
  virtual ~TItemImageListsTarget() = default;
  virtual void SetItemImageLists(gui::TCustomImageList* images) = 0;
};

// An entry whose ID is already registered.
class EIconLibraryError : public Exception {
 public:
  using Exception::Exception;
};

struct TIconEntry {
  std::string ID;        // the window kind's name
  std::string IconName;  // the kind's icon name from its installation file
  std::string FilePath;  // the server's library file
  int ImageIndex = -1;   // in the small image list, once loaded
  bool Loaded = false;
};

class TIconLibrary {
 public:
  TIconLibrary();
  ~TIconLibrary();
  TIconLibrary(const TIconLibrary&) = delete;
  TIconLibrary& operator=(const TIconLibrary&) = delete;

  // Adds an entry under the ID (IDs compare without regard to case). Raises EIconLibraryError
  // naming the ID when it is already present.
  void AddIcon(const std::string& anID, const std::string& aName, const std::string& aFilePath);
  bool HasIcon(const std::string& anID) const;
  // The entry of that ID; nil when none.
  const TIconEntry* FindIcon(const std::string& anID) const;
  int Count() const { return static_cast<int>(FIconEntries.size()); }
  // Forgets every entry and every loaded image.
  void Clear();

  // The image index of the ID's entry in SmallIcons, loading the image on the first request; 1 when
  // no entry has that ID or its image cannot be loaded (the entry is then removed).
  void GetState_IconIndexes(const std::string& anID, int& index);
  // Copies image `index` of SmallIcons into `icon`; an index out of range leaves it empty.
  void GetIcon(int index, gui::TIcon& icon);
  // Gives SmallIcons to a control that shows item images (TItemImageListsTarget); other controls,
  // page and tab controls among them, are left unchanged.
  void SetupControlLists(gui::TControl* control);
  // The shared list of 16 x 16 images.
  gui::TCustomImageList& SmallIcons() { return *FSmallIcons; }

 private:
  // Loads the entry's image into FSmallIcons; the index added, or -1 when nothing was added.
  int LoadImage(const TIconEntry& entry);
  // The first entry not before the ID, and the entry of the ID (end() when none).
  std::vector<TIconEntry>::iterator LowerBound(const std::string& anID);
  std::vector<TIconEntry>::iterator Find(const std::string& anID);

  // Sorted by ID.
  std::vector<TIconEntry> FIconEntries;
  std::unique_ptr<gui::TCustomImageList> FSmallIcons;
};

// The process-wide library, made on first use.
TIconLibrary& IconLibrary();
