// The GUI manager's launcher helpers: the command information servers get for a launcher, the
// resources the manager made and the user process launchers.
#include "gui/GUIManagerPrivate.h"

#include <algorithm>
#include <utility>

#include "catalog/PLProcessLaunchers.h"
#include "catalog/ServerResources.h"

// ---- TProcessLauncherInfo -------------------------------------------------------------------------

HRESULT TProcessLauncherInfo::GetCaption(std::string& caption) {
  // Answer runs the lambda only while a launcher is set. Otherwise the call fails and caption
  // keeps its former value; the other getters work the same way.
  return Answer(caption, [](const TProcessLauncher& pl) { return pl.Caption; });
}

HRESULT TProcessLauncherInfo::GetParameters(std::string& parameters) {
  return Answer(parameters, [](const TProcessLauncher& pl) { return pl.Parameters; });
}

HRESULT TProcessLauncherInfo::GetDescription(std::string& description) {
  return Answer(description, [](const TProcessLauncher& pl) { return pl.Description; });
}

HRESULT TProcessLauncherInfo::GetImageFile(std::string& imageFile) {
  return Answer(imageFile, [](const TProcessLauncher& pl) { return pl.ImageFile; });
}

HRESULT TProcessLauncherInfo::GetKey(int32_t& key) {
  return Answer(key, [](const TProcessLauncher& pl) { return pl.ShortCut1().Key(); });
}

HRESULT TProcessLauncherInfo::GetShift(uint16_t& shift) {
  // The interface carries the shift state in 16 bits, hence the cast; GetShift2 does the same for
  // the second shortcut.
  return Answer(shift, [](const TProcessLauncher& pl) { return static_cast<uint16_t>(pl.ShortCut1().Shift()); });
}

HRESULT TProcessLauncherInfo::GetKey2(int32_t& key) {
  return Answer(key, [](const TProcessLauncher& pl) { return pl.ShortCut2().Key(); });
}

HRESULT TProcessLauncherInfo::GetShift2(uint16_t& shift) {
  return Answer(shift, [](const TProcessLauncher& pl) { return static_cast<uint16_t>(pl.ShortCut2().Shift()); });
}

HRESULT TProcessLauncherInfo::GetServerCommand(std::string& command) {
  return Answer(command, [](const TProcessLauncher& pl) { return pl.ServerCommand(); });
}

HRESULT TProcessLauncherInfo::GetShortcutText(std::string& text) {
  // Only the first shortcut is given as text; the second is available just through GetKey2 and
  // GetShift2.
  return Answer(text, [](const TProcessLauncher& pl) { return pl.ShortCut1().Text(); });
}

// ---- TOwnedResource -------------------------------------------------------------------------------

TOwnedResource::TOwnedResource(TServerResource* resource) : FResource(resource), FID(resource ? resource->ID() : "") {}

TOwnedResource::~TOwnedResource() { Reset(); }

// The source is left with a null pointer, so its destructor frees nothing and the resource has one
// owner.
TOwnedResource::TOwnedResource(TOwnedResource&& other) noexcept
    : FResource(std::exchange(other.FResource, nullptr)), FID(std::move(other.FID)) {}

TOwnedResource& TOwnedResource::operator=(TOwnedResource&& other) noexcept {
  // Without this test, assigning an object to itself would free its own resource in Reset.
  if (this != &other) {
    Reset();
    FResource = std::exchange(other.FResource, nullptr);
    FID = std::move(other.FID);
  }
  return *this;
}

TServerResource* TOwnedResource::Get() const {
  if (!FResource) return nullptr;
  TResourcesList* list = TResourcesList::Existing();
  // The pointer is compared and not dereferenced, since the registry may already have freed the
  // object. A different resource now registered under the same identifier gives null as well.
  return list && list->GetResourceFromID(FID) == FResource ? FResource : nullptr;
}

void TOwnedResource::Reset() {
  // Going through Get prevents a second delete of an object the registry has freed. Clearing both
  // fields afterwards makes a repeated Reset do nothing.
  if (TServerResource* resource = Get()) delete resource;
  FResource = nullptr;
  FID.clear();
}

// ---- TUserProcessLauncherList ---------------------------------------------------------------------

TUserProcessLauncherList::~TUserProcessLauncherList() = default;

// The identifier is read at this moment, so the launcher must already be registered under its
// final one; otherwise Get would answer null for it.
void TUserProcessLauncherList::Add(TProcessLauncher* launcher) { FList.emplace_back(launcher); }

TProcessLauncher* TUserProcessLauncherList::GetPLForKey(int32_t key, int16_t mask) const {
  for (const TOwnedResource& owned : FList) {
    // The cast relies on Add being the only way into the list, and Add takes nothing but process
    // launchers.
    auto* launcher = static_cast<TProcessLauncher*>(owned.Get());
    // Entries the registry has dropped are skipped but stay in the list, so Count still includes
    // them.
    if (!launcher) continue;
    const TPLShortCut& first = launcher->ShortCut1();
    const TPLShortCut& second = launcher->ShortCut2();
    // Key and mask must match within the same shortcut: with shortcuts (65, 4) and (66, 0), asking
    // for key 65 with mask 0 finds nothing.
    if ((first.Key() == key && first.Shift() == mask) || (second.Key() == key && second.Shift() == mask))
      return launcher;
  }
  return nullptr;
}

bool TUserProcessLauncherList::Remove(TProcessLauncher* launcher) {
  auto it = std::find_if(FList.begin(), FList.end(), [&](const TOwnedResource& owned) {
    return owned.Get() == launcher;
  });
  // The null test matters because a dropped entry also answers null and would match a null
  // launcher. A launcher the registry has already freed is not found and gives false.
  if (!launcher || it == FList.end()) return false;
  // Erasing moves the later entries down by move assignment, whose Reset frees the launcher being
  // overwritten; for the last entry the destructor does it.
  FList.erase(it);  // frees it
  return true;
}
