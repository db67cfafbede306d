// The host's own preferences: one process-wide object that the host reads directly and plug-ins
// reach through the exported preference functions. Stored through the options storage under the
// server name "Client" (registry key GetPreferencesKeyPath() + "Client"), sections "Client
// Preferences", "WebUpdate" and "Access". Despite their names, Import_FromIniFile and
// Export_ToIniFile read and write that storage.
//
// Every field always holds a usable value: a key that is not stored leaves the value it had.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/RT_Classes.h"
#include "common/RT_ClientServerInterface.h"
#include "platform/Geometry.h"
#include "platform/SystemColors.h"

// Font styles as bits of SysFontStyle.
enum TFontStyleBit : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// The values of the client's own registry key, SpecialKey_SoftwareKorvanAppZeb() + "\Client" of the
// user's hive: read once with the preferences and handed to the places that use them. No key is
// created; a missing or unreadable value leaves its default.
struct TClientKeyValues {
  // "Documentation Mode": an integer (non-zero is on) or a text ("True" in any case, or "1", is on).
  bool DocumentationMode = false;
  // "Title Bar Hack": when not empty, the document windows' caption is exactly this text.
  std::string TitleBarOverride;
};
// Reads the key's values now.
TClientKeyValues ReadClientKeyValues();

class TSystemPreferences {
 public:
  // Sets every default, runs the first-run migration when it applies, then reads the stored values
  // (stored values that cannot be read are reported on standard error and leave their defaults).
  TSystemPreferences();
  // Exports (a failure is reported on standard error), clears the process-wide reference when it
  // is this object, frees both lists.
  ~TSystemPreferences();
  TSystemPreferences(const TSystemPreferences&) = delete;
  TSystemPreferences& operator=(const TSystemPreferences&) = delete;

  // Read every stored field; a failing status of the storage raises (fields read before keep their
  // new values). Nothing happens while the options export is not bound.
  void Import_FromIniFile();
  // Erases section "Client Preferences" and writes every field; a failing write raises EOleError and
  // what was written before stays written. Nothing happens while the options export is not bound.
  void Export_ToIniFile();

  // Writes the preference archive Z (preferences/PreferenceArchive.h): the export of every server's
  // options with the portal account's user name and password emptied in the export's copy (the
  // registry keeps them throughout), the key it came from, and the client's preference files of the
  // user's application-data folder. The archive replaces Z only when it was written whole; a
  // failure keeps the old one and raises Exception naming it. The two backup files are deleted at
  // the end in every case.
  void SavePreferencesToFile(const std::string& archivePath);

  // The product descriptor's switches "RestoreDocuments" and "ViewSettings" (both on by default):
  // when off they override the stored values for this run.
  void InitProductSpecifiedPrefs();

  // Document kinds not reopened at start-up; compared without regard to case.
  void AddNoRestoreKind(const std::string& kind);
  void ClearNoRestoreKinds();
  int NoRestoreKindCount() const;
  // An index outside the list raises EListError.
  std::string GetNoRestoreKind(int index) const;
  bool DoRestoreKind(const std::string& kind) const;

  // Puts the layout path at the front of RecentLayouts (moving it when it is there in any case);
  // at most five are kept.
  void AddRecentLayout(const std::string& path);
  // The documents open at the last shut-down have been reopened: a requested one-time restore
  // switches restoring off again.
  void OpenDocumentsRestored();

  bool HideFloatingPanels() const { return FHideFloatingPanels; }
  // Also sets the bar manager's switch that hides floating bars.
  void SetHideFloatingPanels(bool value);
  bool UseLuna() const { return FUseLuna; }
  // Also sets the control library's look switch.
  void SetUseLuna(bool value);

 private:
  bool FHideFloatingPanels = false;
  std::unique_ptr<TStringList> FNoRestoreKinds;
  bool FUseLuna = true;

 public:
  bool StatusBarVisible = true;
  bool CommandStatusBarVisible = false;
  bool SuppressStartupScreen = false;
  bool UseAnimatedPanels = true;
  bool AutosaveToolsLayout = true;
  bool AutoTransparentToolbars = true;
  bool DynamicAutoTransparency = true;
  int32_t TransparencyHighest = 90;
  int32_t TransparencyLowest = 10;
  int32_t TransparencyForce = 25;
  int32_t AnimationSpeed = 25;
  int32_t PopupDelay = 25;
  int32_t HideDelay = 25;
  bool PathInTitleBar = true;
  bool UseShadow = true;
  bool RestoreOpenDocuments = true;
  bool OpenTasksIfNothingOpen = true;
  bool HideBinderViewTabs = false;
  bool RememberFormForDocKind = false;
  bool AutoShowComponentSymbols = false;
  bool UseExternalWebBrowser = false;
  // Layout file paths, most recent first; compared without regard to case.
  std::unique_ptr<TStringList> RecentLayouts;
  bool UseSystemFont = false;
  std::string SysFontName = "MS Sans Serif";
  int32_t SysFontSize = 8;
  uint8_t SysFontStyle = 0;  // TFontStyleBit bits
  TColor SysFontColor = clSystemColor | COLOR_WINDOWTEXT;
  uint8_t SysFontCharset = 1;
  bool BuiltInNavigationBar = false;
  bool AlwaysShowNavBarInTasks = false;
  TSize FavoritesThumbnailSize{96, 72};
  TDocumentsBarGrouping GroupingInDocumentsBar = dbgByDocKind;
  bool EqualButtonsInDocumentsBar = false;
  bool AutoHideDocumentsBar = false;
  bool MultilineDocumentsBar = false;
  bool MiddleClickClosesDocumentTab = false;
  bool IntegratedHelpSystem = false;
  bool UseSystemLocaleLanguage = false;
  bool UseLocalizedDialogs = true;
  bool UseLocalizedResources = true;
  bool HelpTrace = false;
  bool RequireCtrlToWheelZoom = true;
  bool ZEBStyleVerticalWheelScroll = true;
  bool VSStyleCtrlTab = false;
  bool ActivateLastActiveOnClose = true;
  bool BugReportIncludesSettings = true;
  bool BugReportIncludesScreenshot = true;
  std::string CurrentLookAndFeel = "Default";
  bool ClearRestoreOpenDocuments = false;
  bool AccessFeaturesInDevelopment = false;
  bool EnableDocumentInsight = false;
  bool EnableProjectInsight = false;
  bool EnableConnectivityInsight = true;
  bool EnableSupplyChainInsight = true;
  bool EnableHyperlinkInsight = true;
  int32_t ConnectivityInsightHoverDelay = 1000;
  bool ConnectivityInsightHoverTree = true;
  bool ConnectivityInsightHoverPreview = true;
  bool ConnectivityInsightHoverTextHint = true;
  bool ConnectivityInsightClickTree = true;
  bool ConnectivityInsightClickPreview = true;
  bool ConnectivityInsightClickTextHint = true;
  bool HyperlinkInsightHoverEnabled = true;
  bool HyperlinkInsightClickEnabled = true;
  TConfirmationOption ReloadDocumentsModifiedOutside = coAskIfModified;
  bool Win7TaskbarProgress = true;
  bool Win7TaskbarJumpLists = true;
  bool Win7TaskbarThumbnails = true;

  // Read when the object is made (tests read them again with ReadClientKeyValues).
  TClientKeyValues ClientKey;

 private:
  struct TField;
  static const std::vector<TField>& Fields();
  void ReadField(const TField& field, IOptionsReader& reader);
  void WriteField(const TField& field, IOptionsWriter& writer) const;
};

// The one object, created (and its stored values read) on the first call. Main thread only.
TSystemPreferences& GetSystemPreferences();
// Destroys the one object when it exists (it exports first); the next GetSystemPreferences makes a
// new one. For the end of the process and for tests.
void FreeSystemPreferences();
