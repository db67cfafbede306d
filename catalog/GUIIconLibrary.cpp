/*
 * Registers where images may be found and loads each one only when its index is asked for.
 * GetState_IconIndexes drives that path: it finds the entry, lets LoadImage try the sources, then
 * stores the index or drops the entry. Stored indexes point into the one shared image list, so
 * entries and images have to be cleared together. The file and resource readers turn load
 * exceptions into an empty icon or -1, which lets the search move on to the next source.
 */
#include "catalog/GUIIconLibrary.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/RT_Text.h"
#include "common/Rt_Locations.h"
#include "catalog/GUIIconResources.h"
#include "platform/DynamicLibrary.h"
#include "platform/gui/Classes.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Winapi.h"

namespace fs = std::filesystem;

namespace {

bool IconFileExists(const std::string& path) {
  std::error_code ec;
  // With the error code passed in, a path that cannot be examined counts as missing instead of
  // throwing.
  return !path.empty() && fs::is_regular_file(path, ec);
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  // Compares the files themselves, so two spellings of one path match; a failed comparison counts
  // as different.
  return fs::equivalent(a, b, ec) && !ec;
}

// An icon file read at the large size the image list scales down from; empty when it cannot be read.
bool ReadIconFile(const std::string& path, gui::TIcon& icon) {
  if (!IconFileExists(path)) return false;
  try {
    icon.SetSize(64, 64);
    icon.LoadFromFile(path);
  } catch (const std::exception&) {
    // Drops whatever a failed load left behind, so the test below reports the failure.
    icon.SetHandle(nullptr);
  }
  return !icon.Empty();
}

// A PNG drawn into one image of the list; -1 when it cannot be read.
int AddPngFile(gui::TCustomImageList& list, const std::string& path) {
  if (!IconFileExists(path)) return -1;
  try {
    gui::TPngImage png;
    png.LoadFromFile(path);
    if (png.Empty()) return -1;
    // The bitmap takes the list's own size and a 32-bit format, because the image is added with
    // its alpha channel and not with a mask colour.
    gui::TBitmap target(list.Width(), list.Height(), gui::TPixelFormat::pf32bit);
    png.Draw(target.Canvas(), gui::TRect{0, 0, list.Width(), list.Height()});
    target.Canvas().Refresh();
    return list.AddAlphaBitmapHandle(target.Handle());
  } catch (const std::exception&) {
    return -1;
  }
}

// The program's own icon resource of that name; false when it has none.
bool ReadProgramIcon(const std::string& name, gui::TIcon& icon) {
  RegisterProgramIconResources();
  const uint8_t* data = nullptr;
  std::size_t size = 0;
  if (!gui::FindModuleResource(gui::GetProgramInstance(), name, gui::RT_RCDATA, data, size)) return false;
  // The resource found is read through the layer's stream of it.
  try {
    gui::TResourceStream stream(gui::GetProgramInstance(), name, gui::RT_RCDATA);
    icon.SetSize(64, 64);
    icon.LoadFromStream(stream);
  } catch (const std::exception&) {
    icon.SetHandle(nullptr);
  }
  return !icon.Empty();
}

bool HasIconExtension(const std::string& path) {
  return CompareText(fs::path(path).extension().string(), ".ico") == 0;
}

}  // namespace

TIconLibrary::TIconLibrary() : FSmallIcons(std::make_unique<gui::TCustomImageList>(nullptr)) {
  FSmallIcons->SetSize(16, 16);
}

TIconLibrary::~TIconLibrary() = default;

std::vector<TIconEntry>::iterator TIconLibrary::LowerBound(const std::string& anID) {
  // The search uses the same CompareText order in which AddIcon inserts; any other order would
  // make lookups miss entries.
  return std::lower_bound(FIconEntries.begin(), FIconEntries.end(), anID,
                          [](const TIconEntry& e, const std::string& key) { return CompareText(e.ID, key) < 0; });
}

std::vector<TIconEntry>::iterator TIconLibrary::Find(const std::string& anID) {
  const auto at = LowerBound(anID);
  return at != FIconEntries.end() && CompareText(at->ID, anID) == 0 ? at : FIconEntries.end();
}

void TIconLibrary::AddIcon(const std::string& anID, const std::string& aName, const std::string& aFilePath) {
  const auto at = LowerBound(anID);
  // LowerBound gives the insert position, and an equal ID can only stand there. The check comes
  // before the insert, so a rejected ID leaves the list as it was.
  if (at != FIconEntries.end() && CompareText(at->ID, anID) == 0)
    throw EIconLibraryError("An icon with the ID \"" + anID + "\" is already registered");
  FIconEntries.insert(at, TIconEntry{anID, aName, aFilePath});
}

const TIconEntry* TIconLibrary::FindIcon(const std::string& anID) const {
  // The cast only reuses Find, which changes nothing. The pointer returned points into the vector
  // and is good only until an entry is added or removed.
  const auto at = const_cast<TIconLibrary*>(this)->Find(anID);
  return at != FIconEntries.end() ? &*at : nullptr;
}

bool TIconLibrary::HasIcon(const std::string& anID) const { return FindIcon(anID) != nullptr; }

void TIconLibrary::Clear() {
  FIconEntries.clear();
  FSmallIcons->Clear();
}

int TIconLibrary::LoadImage(const TIconEntry& entry) {
  gui::TCustomImageList& list = *FSmallIcons;
  // The kind's bitmap among the program's buttons wins over everything the library holds.
  if (!entry.IconName.empty()) {
    const std::string buttons = GetProgramFolder() + "System/Buttons/" + entry.IconName;
    for (const char* extension : {".BMP", ".bmp"}) {
      const std::string path = buttons + extension;
      if (!IconFileExists(path)) continue;
      try {
        gui::TBitmap bitmap;
        bitmap.LoadFromFile(path);
        if (!bitmap.Empty()) return list.AddMasked(&bitmap, bitmap.TransparentColor());
      } catch (const std::exception&) {
        // An unreadable bitmap: the library's icon is tried next.
      }
      // The first spelling that exists ends the loop even when its file could not be read.
      break;
    }
  }
  // A button bitmap is accepted without a library file; from here on the library file must exist.
  if (!IconFileExists(entry.FilePath)) return -1;
  gui::TIcon icon;
  const std::string folder = fs::path(entry.FilePath).parent_path().string() + "/";
  if (!entry.IconName.empty()) {
    if (ReadIconFile(folder + entry.IconName + ".ico", icon)) return list.AddIcon(&icon);
    const int png = AddPngFile(list, folder + entry.IconName + ".png");
    if (png >= 0) return png;
  }
  // The program file is recognised first because its icons come from its resources and not from an
  // icon file.
  if (SameFile(entry.FilePath, GetProgramFilePath())) {
    if (!entry.IconName.empty()) ReadProgramIcon(entry.IconName, icon);
  } else if (HasIconExtension(entry.FilePath)) {
    ReadIconFile(entry.FilePath, icon);
  }
  // Reached with an empty icon when the named sources gave nothing, also for a library that is
  // neither the program nor an icon file.
  if (icon.Empty()) ReadProgramIcon("MainIcon", icon);
  return icon.Empty() ? -1 : list.AddIcon(&icon);
}

void TIconLibrary::GetState_IconIndexes(const std::string& anID, int& index) {
  // Set first, so that the early returns below answer 1.
  index = 1;
  const auto at = Find(anID);
  if (at == FIconEntries.end()) return;
  if (!at->Loaded) {
    const int added = LoadImage(*at);
    if (added < 0) {
      // Erasing makes the iterator invalid, so the method has to return at once. The ID is then
      // free to be registered again.
      FIconEntries.erase(at);
      return;
    }
    at->ImageIndex = added;
    at->Loaded = true;
  }
  index = at->ImageIndex;
}

void TIconLibrary::GetIcon(int index, gui::TIcon& icon) {
  if (index < 0 || index >= FSmallIcons->Count()) {
    icon.SetHandle(nullptr);
    return;
  }
  FSmallIcons->GetIcon(index, &icon);
}

void TIconLibrary::SetupControlLists(gui::TControl* control) {
  // The cast gives null for a null control and for one without this interface, and nothing happens
  // then. The control receives a plain pointer; the library keeps ownership of the list.
  if (auto* target = dynamic_cast<TItemImageListsTarget*>(control)) target->SetItemImageLists(FSmallIcons.get());
}

TIconLibrary& IconLibrary() {
  static TIconLibrary library;
  return library;
}
