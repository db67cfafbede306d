// A host-owned extensions-registry item for tests: every field a plain member that its getter
// answers and its setter stores; the platform check and the finalisation actions do nothing. Tests
// derive from it to record or change what they look at.
#pragma once

#include <string>

#include "common/RT_ClientServerInterface.h"
#include "tests/support/HostOwned.h"

// Acts as an in-memory registry item for tests: setters copy their argument into a public member,
// and the getter of the same name copies it out again. A test can therefore prepare an item by
// writing the members directly, pass it to the code under test as an IPluginsRegistryItem, and
// read the members afterwards to see what was changed. Values are stored as given, with no
// validation and no link between fields, so changing Version leaves VersionGuid as it was.
// Platform versions are the exception, having no member and no setter.
class TNullPluginsRegistryItem : public IPluginsRegistryItem {
 public:
  // Leaves the strings empty, and the other fields take the initial values given at their
  // declarations.
  TNullPluginsRegistryItem() = default;
  // Path is taken by value and moved into place, which saves a second copy when the caller passes
  // a temporary. The given status replaces the psActive default. For example, an item built from
  // "a.dll" and some status answers "a.dll" from GetPath, an empty text from GetTitle and 0 from
  // GetDateInstalled.
  TNullPluginsRegistryItem(std::string path, TPluginsStatus status) : Path(std::move(path)), Status(status) {}
  virtual ~TNullPluginsRegistryItem() = default;

  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    // The object answers for these two interfaces only. A derived class with more of them has to
    // override this and extend the list.
    return AnswerInterface(this, iid, obj, {IInterface::IID, IPluginsRegistryItem::IID});
  }
  // No count is kept, so a surplus or missing Release does not change when the object dies. The
  // test that created it must keep it alive for as long as anyone holds the pointer.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  // The assignment runs before the comma, and S_OK after it becomes the return value. The caller
  // receives its own copy, so changing that text does not touch the item.
  HRESULT GetHRID(std::string& value) override { return value = HRID, S_OK; }
  HRESULT GetGuid(std::string& value) override { return value = Guid, S_OK; }
  HRESULT GetPath(std::string& value) override { return value = Path, S_OK; }
  HRESULT GetStatus(TPluginsStatus& value) override { return value = Status, S_OK; }
  HRESULT GetVaultGuid(std::string& value) override { return value = VaultGuid, S_OK; }
  HRESULT GetCreatedBy(std::string& value) override { return value = CreatedBy, S_OK; }
  HRESULT GetCategoryGuid(std::string& value) override { return value = CategoryGuid, S_OK; }
  HRESULT GetCategoryName(std::string& value) override { return value = CategoryName, S_OK; }
  HRESULT GetReadMe(std::string& value) override { return value = ReadMe, S_OK; }
  HRESULT GetHelp(std::string& value) override { return value = Help, S_OK; }
  HRESULT GetRequirements(std::string& value) override { return value = Requirements, S_OK; }
  HRESULT GetTitle(std::string& value) override { return value = Title, S_OK; }
  HRESULT GetShortDescription(std::string& value) override { return value = ShortDescription, S_OK; }
  HRESULT GetLongDescription(std::string& value) override { return value = LongDescription, S_OK; }
  HRESULT GetSmallImage(std::string& value) override { return value = SmallImage, S_OK; }
  HRESULT GetLargeImage(std::string& value) override { return value = LargeImage, S_OK; }
  HRESULT GetVersion(std::string& value) override { return value = Version, S_OK; }
  HRESULT GetVersionGuid(std::string& value) override { return value = VersionGuid, S_OK; }
  HRESULT GetDateInstalled(TDateTime& value) override { return value = DateInstalled, S_OK; }
  HRESULT GetReleasedDate(TDateTime& value) override { return value = ReleasedDate, S_OK; }
  HRESULT GetReleaseNotes(std::string& value) override { return value = ReleaseNotes, S_OK; }
  HRESULT GetIsSystem(bool& value) override { return value = IsSystem, S_OK; }
  // No member backs this getter, so it hands the out pointer to the shared Nil helper and returns
  // that helper's status. A test that needs platform versions overrides it.
  HRESULT GetPlatformVersions(IPluginsPlatformVersions** versions) override { return Nil(versions); }
  // The setters mirror the getters: the member is assigned first, then S_OK is returned. An empty
  // string is stored like any other value, and a second call simply replaces the first.
  HRESULT SetHRID(const std::string& value) override { return HRID = value, S_OK; }
  HRESULT SetGuid(const std::string& value) override { return Guid = value, S_OK; }
  HRESULT SetPath(const std::string& value) override { return Path = value, S_OK; }
  // Accepts whatever status it is given, with no check on the step from the old status to the new
  // one.
  HRESULT SetStatus(TPluginsStatus value) override { return Status = value, S_OK; }
  HRESULT SetVaultGuid(const std::string& value) override { return VaultGuid = value, S_OK; }
  HRESULT SetCreatedBy(const std::string& value) override { return CreatedBy = value, S_OK; }
  HRESULT SetCategoryGuid(const std::string& value) override { return CategoryGuid = value, S_OK; }
  HRESULT SetCategoryName(const std::string& value) override { return CategoryName = value, S_OK; }
  HRESULT SetReadMe(const std::string& value) override { return ReadMe = value, S_OK; }
  HRESULT SetHelp(const std::string& value) override { return Help = value, S_OK; }
  HRESULT SetRequirements(const std::string& value) override { return Requirements = value, S_OK; }
  HRESULT SetTitle(const std::string& value) override { return Title = value, S_OK; }
  HRESULT SetShortDescription(const std::string& value) override { return ShortDescription = value, S_OK; }
  HRESULT SetLongDescription(const std::string& value) override { return LongDescription = value, S_OK; }
  HRESULT SetSmallImage(const std::string& value) override { return SmallImage = value, S_OK; }
  HRESULT SetLargeImage(const std::string& value) override { return LargeImage = value, S_OK; }
  HRESULT SetVersion(const std::string& value) override { return Version = value, S_OK; }
  HRESULT SetVersionGuid(const std::string& value) override { return VersionGuid = value, S_OK; }
  HRESULT SetDateInstalled(TDateTime value) override { return DateInstalled = value, S_OK; }
  HRESULT SetReleasedDate(TDateTime value) override { return ReleasedDate = value, S_OK; }
  HRESULT SetReleaseNotes(const std::string& value) override { return ReleaseNotes = value, S_OK; }
  HRESULT SetIsSystem(bool value) override { return IsSystem = value, S_OK; }
  // Reports success without looking at the item, and leaves Status unchanged whatever it holds.
  HRESULT CheckPlatformVersions() override { return S_OK; }
  // The argument is ignored and no member changes, so a test that wants to know which action was
  // requested has to override this and record it.
  HRESULT RunFinalizeAction(uint32_t) override { return S_OK; }

  // Public on purpose of use: tests read and write these directly, which has the same effect as
  // the accessors as long as a derived class has not overridden them.
  std::string HRID, Guid, Path;
  // An item starts out active unless the two-argument constructor says otherwise.
  TPluginsStatus Status = psActive;
  std::string VaultGuid, CreatedBy, CategoryGuid, CategoryName, ReadMe, Help, Requirements, Title, ShortDescription,
      LongDescription, SmallImage, LargeImage, Version, VersionGuid;
  // These need an initial value, since a plain numeric member would otherwise hold an
  // indeterminate one. The strings around them start empty by themselves.
  TDateTime DateInstalled = 0, ReleasedDate = 0;
  std::string ReleaseNotes;
  bool IsSystem = false;
};
