// The choice of preference pages when preferences are brought in or released: the entry operations
// of the included-pages dialog. Each answers true when the user chose (the list then holds the
// chosen records in the dialog's tree order) and false when the dialog was cancelled.
//
// The silent variant is built whole and shows nothing: the available pages (every installed
// server in registry order, its records depth first; a record marked to import only at start-up is
// skipped with its children outside the start-up; a record that cannot be loaded is not available),
// the dialog's tree (top-level records of one caption merged, records the product disables left
// out with their children, rows moved under their parent ID, sorted by the page order), and every
// available row returned. The windows of the other variants are not built yet: they answer false
// without showing anything. A test or a later dialog installs its own object in their place.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "preferences/OptionsPageRecord.h"

using TPageRecordList = std::vector<TOptionsPageRecord*>;

class TPreferenceImportDialogs {
 public:
  virtual ~TPreferenceImportDialogs() = default;

  virtual bool ImportPreferences_Cloud(TPageRecordList& pages, const std::vector<std::string>& availablePages);
  virtual bool ImportPreferences_PreferencesFile(TPageRecordList& pages);
  virtual bool ImportPreferences_RecentVersionAtStartup(TPageRecordList& pages, int prevSettingsIndex);
  virtual bool ImportPreferences_PreviousVersion(TPageRecordList& pages, int prevSettingsIndex);
  virtual bool ExportPreferences_PreferencesFileVault(TPageRecordList& pages);
  virtual bool ImportPreferences_PreferencesFileSilent(TPageRecordList& pages);
};

// The records the silent variant returns, in tree order; `inStartup` offers the start-up-only pages.
TPageRecordList SilentlyChosenPages(bool inStartup = false);

// The dialogs in use; a nil object restores the built-in one. Main thread only.
void SetPreferenceImportDialogs(std::shared_ptr<TPreferenceImportDialogs> dialogs);
TPreferenceImportDialogs& PreferenceImportDialogs();
