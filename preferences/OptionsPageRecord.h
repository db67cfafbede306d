// One node of a server's preference-page tree, as its installation file declares it, and the order
// the page lists show them in. The servers' records (catalog/ServerRecords.h) own the trees; the
// Preferences dialog, the import dialogs and the settings archive read and mark them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/RT_ClientServerInterface.h"

// The section of an options store that keeps the pages' flags.
inline constexpr const char* kOptionsPagesSection = "Options Pages";

// One node of a server's options-page tree. The server name and the images are inherited from the
// nearest parent that has one. The load and cloud flags can only be true while their permission is.
class TOptionsPageRecord {
 public:
  TOptionsPageRecord() = default;
  TOptionsPageRecord(const TOptionsPageRecord&) = delete;
  TOptionsPageRecord& operator=(const TOptionsPageRecord&) = delete;

  // Appends the page here. A page with a parent is moved from its former parent's list (not freed);
  // a page without one is taken over (it must have been made with new). Raises EListError for this
  // page itself or one of its ancestors.
  void AddChildPage(TOptionsPageRecord* page);
  TOptionsPageRecord* GetPage(int index) const;  // EListError outside the list
  int PageCount() const { return static_cast<int>(FPages.size()); }
  // The direct child with that form name (any case); nil when none.
  TOptionsPageRecord* GetPageByFormName(std::string_view formName) const;
  TOptionsPageRecord* Parent() const { return FParent; }

  std::string ResolvedServerName() const;
  std::string ResolvedImage() const;
  std::string ResolvedServerImage() const;
  // ResolvedServerName() + ":" + form name.
  std::string GetID() const;

  // Set the permission, then ask for the flag as true, so that it follows the permission.
  void SetCanSaveToCloud(bool value);
  void SetCanLoadPage(bool value);
  // Set the flag; held false without the permission.
  void MarkSaveToCloud(bool value) { FSaveToCloud = value && FCanSaveToCloud; }
  void MarkLoadPage(bool value) { FLoadPage = value && FCanLoadPage; }

  // Reads ID + "_Load" and ID + "_SaveToCloud" of the section "Options Pages" (the current flags as
  // defaults) and marks the flags with them. A failing status raises EOleError.
  void Import_FromIni(IOptionsReader& reader);
  // Writes ID + "_Load" only for a page that can be loaded and ID + "_SaveToCloud" only for one that
  // can be saved to the cloud.
  void Export_ToIni(IOptionsWriter& writer) const;

  std::string FServerName;
  std::string FServerImage;
  std::string FCaption;
  std::string FImage;
  std::string FFormName;
  std::string FParentID;
  int32_t FOrderIndex = -1;
  bool FOnlyImportAtStartup = false;
  bool FShowInOptionsDialog = true;

  bool CanSaveToCloud() const { return FCanSaveToCloud; }
  bool CanLoadPage() const { return FCanLoadPage; }
  bool LoadPage() const { return FLoadPage; }
  bool SaveToCloud() const { return FSaveToCloud; }

 private:
  template <class Field>
  std::string Resolved(Field field) const;

  bool FCanSaveToCloud = false;
  bool FCanLoadPage = true;
  bool FLoadPage = true;
  bool FSaveToCloud = false;
  TOptionsPageRecord* FParent = nullptr;
  std::vector<std::unique_ptr<TOptionsPageRecord>> FPages;
};

// The Preferences dialog's order: order index ascending, then caption (any case). Negative, zero or
// positive like a comparison function.
int CompareOptionsPageRecords(const TOptionsPageRecord& a, const TOptionsPageRecord& b);
