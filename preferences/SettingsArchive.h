// The settings archive: the preferences of a chosen set of preference pages, of the host and of
// every server, in one ZIP file: each page's files (written and read by the page's data manager,
// which the server implements) under their bare names, "IncludedFiles.ini" (one section per page
// ID with "FileCount" and "FileName0" ...) and "InstallDetails.ini" ("InstallDetails",
// "DocumentsInstallPath"). The reader also imports the older preference archive
// (preferences/PreferenceArchive.h) and the preferences of an earlier installation.
//
// Working folder E = SpecialFolder_ExportPreferences(): every request empties and recreates it; the
// writer builds the two INI files there, the reader unpacks into it (the files stay after a read).
// One process-wide lock serialises every use of E.
//
// Safety: an archive is unpacked whole into E and checked before the registry or a page is touched
// (entries outside E, links and duplicate names refuse it, see preferences/XCeedZip.h); file names
// in "IncludedFiles.ini" count only as bare names inside E; an older archive's registry export is
// parsed first and refused when it names a key outside its "KeyFullPath" or deletes a key, and its
// keys are redirected into "<app key>\TemporarySettings", deleted at the end of every such import.
// A written archive replaces the old one only when written whole; two pages that save files of one
// bare name refuse the write, naming both pages.
//
// Failing statuses of the plug-in interfaces raise EOleError and end the operation (a write then
// packs nothing, an import stops after the pages already loaded). Main thread only.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "preferences/PreferenceImportDialogs.h"

class TManageSettings_SaveLoad {
 public:
  explicit TManageSettings_SaveLoad(bool silent);

  // Cloud selection (pages marked to save to the cloud), every server. Raises Exception naming the
  // archive or the pages when it cannot be written; the old archive then stays.
  void SaveSettingsToCloud(const std::string& archivePath);
  // Without cloud selection; a nil list is every page.
  void SavePreferencesToPrefFile(const std::string& archivePath, const TPageRecordList* pages);
  // Whether anything was imported. A refused or unreadable archive answers false and names the
  // cause in LastError() (and, unless silent, in an error box).
  bool ImportPreferences_FromFile(const std::string& archivePath);
  bool ImportPreferences_Cloud(const std::string& archivePath);
  bool ImportPreferences_PreviousVersion(int prevSettingsIndex);
  bool ImportPreferences_RecentVersionAtStartup();

  const std::string& ExtractionFolder() const { return FExtractionFolder; }
  const std::string& LastError() const { return FLastError; }

 private:
  void WriteSettingsArchive(const std::string& archivePath, bool cloudSelection, const TPageRecordList* pages);
  bool ReadSettingsArchive(const std::string& archivePath);
  bool ImportArchivePages();
  void LoadArchivePages(const TPageRecordList& chosen);
  bool ImportLegacyArchive();
  void LoadPreviousVersionPages(const TPageRecordList& chosen, int prevSettingsIndex);
  bool Refuse(const std::string& text);

  bool FSilent;
  std::string FExtractionFolder;
  bool FImportFromCloud = false;
  std::string FLastError;
};

// The lock over E, the cloud profile and its failure log.
std::recursive_mutex& PreferencesWorkLock();
// E + "IncludedFiles.ini".
std::string IncludedFilesIniPath();

// Entry routines: each makes one object for the request.
void SavePreferencesToArchiveFile(const std::string& archivePath);
// The page dialog's release variant; when it answers true, the chosen pages are written. Answers the
// dialog's result.
bool ExportPreferencesForVault(const std::string& archivePath);
bool ImportPreferencesArchiveFile(const std::string& archivePath);
// Silent import; answers IncludedFilesIniPath().
std::string ImportPreferencesFromFile(const std::string& archivePath);
bool ImportCloudPreferencesFile(const std::string& archivePath);
bool ImportPreviousVersionPreferences(int prevSettingsIndex);
// On the first run, when the product switch "UsePreviousPreferences" is on (default off).
void ImportPreviousVersionPreferencesAtStartup();

// The error box of a failure with details: the text, a blank line and the details, under the
// caption.
void ShowErrorWithDetails(const std::string& text, const std::string& details, const std::string& caption);
