// Where things lie: the installation's System folder and per-build registry keys, this
// installation's folders under the user's and all users' data folders, the shared documents and
// library folders, the localised resources, earlier installations whose preferences can be
// imported, and the walk over the active extensions.
//
// Sources: the installation's "System/PrefFolder.ini" (section "Preference Location"), the user's
// registry key "Software\Korvan2004" (which wins for the application folder name) and the standard
// folders of platform/SpecialFolders.h.
//
// Disk paths are written with "/"; a folder result ends in "/" unless its description says "no
// trailing separator". Registry keys keep "\". Nothing is upper-cased: the file system tells case.
// Answers that are kept are kept for the process (until ResetLocations).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/RT_Classes.h"
#include "common/RT_DateTime.h"
#include "platform/SpecialFolders.h"

// ---- Set-up --------------------------------------------------------------------------------------

// Forgets every kept answer. A non-empty `programFolder` is taken from now on as the folder of the
// program and of this module (an empty one goes back to the real folders). The registry's machine
// hive and the all-users folders follow the installation found there. The program's entry uses it
// once; tests use it to place a whole installation in a temporary folder.
void ResetLocations(const std::string& programFolder = {});

// Tells the registry and the special folders where this installation lies: the parent of the
// System folder. Done by every location that needs it; callers that open the machine hive directly
// call it first.
void ApplyInstallationFolder();

// The version text of the installed server record "Client"; false when there is none. Connected
// by the server registry; without it there is no such record.
using TClientVersionQuery = std::function<bool(std::string& version)>;
void SetClientVersionQuery(TClientVersionQuery query);

// The folder of the client's settings files that the program was started with (the command line's
// "INIPATH="); empty for none. Set by the program's entry before anything reads the settings; kept
// through ResetLocations.
void SetGivenIniPath(const std::string& folder);

// ---- Installation and settings -------------------------------------------------------------------

// True when "System/PrefFolder.ini" exists in the parent of the program's folder. Kept.
bool IsPrefFolderLayout();
// The folder of the program's file, with a trailing "/".
std::string GetProgramFolder();
// The System folder: in the PrefFolder layout the folder of this module's file, itself when its path
// holds "/system/" (any case), else with "System/" appended; otherwise GetProgramFolder() + "System/".
std::string SpecialFolder_KorvanSystem();

// "FullBuild" of "Preference Location" in the System folder's "PrefFolder.ini", else "Build"; empty
// when the file or both values are missing.
std::string GetFullBuild();
// "UniqueID" of the same section without trailing blanks and control characters.
std::string GetInstallationUniqueID();
// "Name" of the same section.
std::string GetInstallationName();

// "Software\" + application folder name ("Software\Korvan2004"), under the current user's hive.
std::string SpecialKey_SoftwareKorvanApp();
// SpecialKey_SoftwareKorvanApp() + "\BenchPilot": the client's own settings.
std::string SpecialKey_SoftwareKorvanAppZeb();
// The application folder name without separators ("Korvan2004"): the user's registry value
// "Software\Korvan2004\Preference Location" "Application", else "Application" of the
// preference-location file, else "Korvan2004". A value that is empty, "." or "..", or holds "/" or
// "\", does not count. Kept.
std::string GetApplicationFolderName();

// The folder of the client's settings files, no trailing separator: the folder given by
// SetGivenIniPath with one trailing separator removed; when that is empty
// SpecialFolder_KorvanApplicationData().
std::string GetIniPath();
// The version text of the server record "Client"; "INVALID" with four or more "."; empty when there
// is no such record.
std::string GetClientVersion();
// The text without the first ", Release 10", then without the first " Release 10" (exact case).
std::string RemoveReleaseSuffix(std::string_view text);
// The last item of the text split at "." by the class library's delimited-text rule (blanks also
// separate items, double-quoted parts stay whole). Raises EConvertError for a text without items.
std::string GetLastVersionPart(std::string_view text);

// ---- Folders of this installation ----------------------------------------------------------------
// "Created": the folder and its missing parents are created on each call. When the standard folder
// below is unknown (empty), these answer empty and create nothing. The user's folders
// (configuration, data, cache) are made and checked by ForceUserFolder before anything is written
// in them: one that belongs to another user or that its group or others may write to raises
// an Exception naming it.

// SpecialFolder_ApplicationData() + "/" + application folder name; created; no trailing separator.
std::string SpecialFolder_KorvanApplicationData();
// The same under SpecialFolder_AllUserApplicationData(); created; no trailing separator.
std::string SpecialFolder_KorvanAllUserApplicationData();
// The same under SpecialFolder_LocalApplicationData(); created; no trailing separator.
std::string SpecialFolder_KorvanLocalApplicationData();
// The same under SpecialFolder_UserCache(): the user's own cache of this installation; created; no
// trailing separator.
std::string SpecialFolder_KorvanUserCache();
// SpecialFolder_KorvanApplicationData() + "/Quillet"; created; no trailing separator.
std::string SpecialFolder_KorvanQuilletApplicationData();
// "DocumentsInstallPath" of the preference location without a trailing separator when not empty;
// else ("CommonDocumentsPath" without a trailing separator, or SpecialFolder_AllUserDocuments())
// + "/" + application folder name. No trailing separator.
std::string SpecialFolder_KorvanAllUserDocuments();
// SpecialFolder_MyDocuments() + "/My Designs" (no trailing separator).
std::string SpecialFolder_MyDesigns();
std::string SpecialFolder_DesignTemplates();       // shared documents + "/Templates/"
std::string SpecialFolder_DesignExamples();        // shared documents + "/Examples/"
std::string SpecialFolder_KorvanLibrary();         // shared documents + "/Library/"
std::string SpecialFolder_KorvanSystemLibrary();   // the same
std::string SpecialFolder_LibraryIntegrated();     // the same
std::string SpecialFolder_KorvanLibraryEDIF();     // library + "EDIF/"
std::string SpecialFolder_LibraryVHDL();           // library + "VHDL/"
std::string SpecialFolder_LibraryVHDLModels();     // SpecialFolder_LibraryVHDL() + "Models/"
std::string SpecialFolder_KorvanConstraintFiles();  // library + "FPGA/"
std::string SpecialFolder_DeviceImages();          // library + "DeviceImages/"
// With the tool chain in the System folder: library + "Embedded/"; with it in an extension's folder:
// that folder + "Library/Embedded/"; empty when no tool chain ("ToolchainManager.dll") is installed.
// The tool-chain root and this answer are kept.
std::string SpecialFolder_KorvanEmbeddedConstraintFiles();
std::string SpecialFolder_ExportPreferences();     // SpecialFolder_KorvanApplicationData() + "/ExportPreferences/"
std::string SpecialFolder_KorvanExtensions();      // SpecialFolder_KorvanAllUserApplicationData() + "/Extensions/"
std::string SpecialFolder_KorvanHelp();            // GetProgramFolder() + "Help/"
std::string SpecialFolder_Scripts();               // GetProgramFolder() + "Scripts/"
std::string SpecialFolder_KorvanSystemResources(); // System + "Resources/"
std::string SpecialFolder_DesktopLayouts();        // System + "Desktop Layouts/"
std::string SpecialFolder_KorvanSystemButtons();   // System + "Buttons/"
std::string SpecialFolder_KorvanSystemDocumentImages();  // System + "DocumentImages/"
std::string SpecialFolder_DocumentIcons();         // System + "DocumentIcons/"
std::string SpecialFolder_Graphics();              // System + "Graphics/"
std::string SpecialFolder_SmallButtons();          // SpecialFolder_Graphics() + "SmallButtons/"
std::string SpecialFolder_LargeButtons();          // SpecialFolder_Graphics() + "LargeButtons/"
std::string SpecialFolder_SystemNavImages();       // System + "NavImages/"
std::string SpecialFolder_SystemNavPages();        // System + "NavPages/"
std::string SpecialFolder_KorvanSystemTemplates(); // System + "Templates/"
std::string SpecialFolder_Installation();          // System + "Installation/"
std::string SpecialFolder_KorvanSystemWizardImages();  // System + "Wizard Images/"

// The System folder while the client does not use the system locale's language (asked through the
// host's export "ClientAPI_GetUseSystemLocaleLanguage"; off when it is not bound); otherwise
// SpecialFolder_KorvanSystemResources() + number + "/", the number being the system's locale
// identifier mapped through "LanguageMappings.dat" of the resources folder; when that folder does
// not exist, the identifier with its sub-language bits cleared.
std::string GetLocalizedResourcesFolder();
// The same rule below a server's own folder (given with its trailing separator): folder +
// "Resources/" + number + "/"; the System folder while localised resources are off.
std::string GetServerLocalizedResourcesFolder(const std::string& serverFolder);
// GetLocalizedResourcesFolder() + "Help/".
std::string SpecialFolder_KorvanLocalHelp();

// ---- Path variables ------------------------------------------------------------------------------

// When the text begins with "%NAME%" and NAME is a set environment variable with a non-empty value,
// the text with every "%NAME%" of a set variable replaced by its value; otherwise the text unchanged.
std::string GetExpandedEnvironmentPath(std::string_view path);
// The path without its trailing separator; no variable is substituted.
std::string GetContractedEnvironmentPath(std::string_view path);

// ---- Earlier installations -----------------------------------------------------------------------

// One earlier installation whose preferences can be imported.
struct TPrevSettings : TObject {
  std::string Name;
  std::string AppSettingsFolder;  // its application folder name, without separators
  TDateTime ReleaseDate = 0;
  std::string Build;
  std::string FullBuild;
  bool CurrentlyInstalled = false;
  std::string DocInstallFolder;
  bool IsBeta = false;
};

// The list is built on the first call of any of these, sorted by release date (oldest first). An
// index outside the list gives an empty text.
int GetPrevSettings_Count();
// The newest entry whose full build is not this installation's; among equal dates the later one;
// -1 when none qualifies.
int GetPrevSettings_LatestIndex();
std::string GetPrevSettings_Name(int index);
std::string GetPrevSettings_FullBuild(int index);
std::string GetPrevSettings_SpecialKey_SoftwareKorvanApp(int index);     // "Software\" + its folder name
std::string GetPrevSettings_SpecialKey_SoftwareKorvanAppZeb(int index);  // the previous + "\BenchPilot"
std::string GetPrevSettings_SpecialFolder_KorvanApplicationData(int index);  // SpecialFolder_ApplicationData() + "/" + its folder name

// ---- Extensions ----------------------------------------------------------------------------------

// Receives an active extension's folder (with a trailing "/"); setting `stop` ends the walk.
using TProcessActiveExtensionCallback = std::function<void(const std::string& folder, bool& stop)>;
// Calls back for each extension of the application object's extensions registry whose status is
// active (0), in registry order; nothing without an application object or a registry. A failing
// status of the registry raises EOleError.
void ForEachActiveExtension(const TProcessActiveExtensionCallback& callback);
