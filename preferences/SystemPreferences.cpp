/*
 * Holds the client's preferences in one process-wide object and moves them between its fields and
 * the options storage. A static table pairs the simple fields with their section and key and gives
 * the special ones a form of their own; loading and saving walk that same table, one through
 * ReadField, the other through WriteField. GetSystemPreferences builds the object on first use,
 * and its constructor loads the stored values; FreeSystemPreferences destroys it, and its
 * destructor saves them. A few values also drive switches elsewhere in the program, so they are
 * set through setters that update both. Storage failures travel as exceptions up to the
 * constructor or destructor, which log them.
 */
#include "preferences/SystemPreferences.h"

#include <cstdio>
#include <utility>

#include "preferences/BarHideFloating.h"
#include "common/RT_ApiImports.h"
#include "platform/SafeCall.h"
#include "common/Rt_Locations.h"
#include "common/Rt_RuntimeUtils.h"
#include "common/Rt_Util.h"
#include "platform/Registry.h"
#include "preferences/PreferenceMigration.h"
#include "xp/XPLookSwitch.h"

namespace {

// Passed to the storage when the reader and when the writer is opened; the two must agree, or what
// is saved would not be what the next start reads.
constexpr const char* kServerName = "Client";
constexpr const char* kMainSection = "Client Preferences";
// Export_ToIniFile erases the main section alone. In this section and in "Access" it overwrites
// the values the table names and leaves others there as they are.
constexpr const char* kWebUpdateSection = "WebUpdate";
constexpr const char* kAccessSection = "Access";
constexpr int kMaxRecentLayouts = 5;

// Owned here as a raw pointer: set by GetSystemPreferences, deleted by FreeSystemPreferences and
// reset to null by the destructor.
TSystemPreferences* gSystemPreferences = nullptr;

// A failing status of the storage as an exception naming what was being done.
void CheckStatus(HRESULT status, const std::string& what) {
  // The cast to unsigned prints a negative status as eight hex digits: E_FAIL gives "failed
  // (status 0x80004005)". The thread's error text is fetched on failure only and follows after a
  // colon when there is one; its source is dropped.
  if (Failed(status)) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(status));
    std::string source, reason;
    TakeThreadErrorInfo(source, reason);
    throw EOleError(status, what + " failed (status " + std::string(code) + ")" + (reason.empty() ? "" : ": " + reason));
  }
}

// Words the place of a value for the error texts. The callers build this text before CheckStatus
// looks at the status, so it is made for successful calls too.
std::string ValueName(const char* section, const std::string& key) {
  return "\"" + key + "\" in section \"" + section + "\" of the client's preferences";
}

// The current value goes along as the default for a value that is not stored, and any non-zero
// answer counts as true. A failing status raises before the result is used, so the caller's field
// keeps what it had.
bool ReadBool(IOptionsReader& reader, const char* section, const std::string& key, bool current) {
  int32_t value = 0;
  CheckStatus(reader.ReadBoolean(section, key, Bool32(current), value), "Reading " + ValueName(section, key));
  return value != 0;
}

// As ReadBool, with the number handed on unchecked: a caller with a narrower range, such as the
// byte fields, has to test it.
int32_t ReadInt(IOptionsReader& reader, const char* section, const std::string& key, int32_t current) {
  int32_t value = 0;
  CheckStatus(reader.ReadInteger(section, key, current, value), "Reading " + ValueName(section, key));
  return value;
}

// Like the other readers it raises on a failing status; an empty result is a valid answer, which
// ReadList takes as the end of a list.
std::string ReadText(IOptionsReader& reader, const char* section, const std::string& key, const std::string& current) {
  std::string value;
  CheckStatus(reader.ReadString(section, key, current, value), "Reading " + ValueName(section, key));
  return value;
}

// A failing status raises rather than answering false, so a storage error is not mistaken for a
// missing value, which would send the grouping to its older key.
bool Exists(IOptionsReader& reader, const char* section, const std::string& key) {
  int32_t exists = 0;
  CheckStatus(reader.ValueExists(section, key, exists), "Reading " + ValueName(section, key));
  return exists != 0;
}

// The writers raise on the first failing status. During Export_ToIniFile that leaves the function
// before the commit, so no part of the new values is kept.
void WriteBool(IOptionsWriter& writer, const char* section, const std::string& key, bool value) {
  CheckStatus(writer.WriteBoolean(section, key, Bool32(value)), "Writing " + ValueName(section, key));
}

void WriteInt(IOptionsWriter& writer, const char* section, const std::string& key, int32_t value) {
  CheckStatus(writer.WriteInteger(section, key, value), "Writing " + ValueName(section, key));
}

void WriteText(IOptionsWriter& writer, const char* section, const std::string& key, const std::string& value) {
  CheckStatus(writer.WriteString(section, key, value), "Writing " + ValueName(section, key));
}

// Reads "<prefix>0", "<prefix>1", ... into the list until the first empty value.
void ReadList(IOptionsReader& reader, const char* section, const std::string& prefix, TStringList& list) {
  list.Clear();
  for (int index = 0;; ++index) {
    // The default is empty, so the first index that is not stored ends the loop. With entries 0, 1
    // and 3 stored, the list gets two entries and number 3 is not reached.
    std::string value = ReadText(reader, section, prefix + std::to_string(index), "");
    if (value.empty()) break;
    list.Add(value);
  }
}

// Writes the entries under consecutive indexes from 0. An empty entry would end the list when it is
// read back and so lose every later one: it is not written.
void WriteList(IOptionsWriter& writer, const char* section, const std::string& prefix, const TStringList& list) {
  // Counts the entries written, apart from the position in the list, so that a skipped entry
  // leaves no gap: "A", "", "B" is stored as 0 = "A" and 1 = "B".
  int index = 0;
  for (int i = 0; i < list.Count(); ++i) {
    if (list.Strings(i).empty()) continue;
    WriteText(writer, section, prefix + std::to_string(index++), list.Strings(i));
  }
}

}  // namespace

// ---- The field table ---------------------------------------------------------------------------

enum class TFieldForm {
  // The first four forms work through a member pointer in the table row; the others name a
  // particular field and are handled one by one. A new form needs a case in both ReadField and
  // WriteField: neither switch has a default, so a missing case would skip the field silently.
  Boolean,
  Integer,
  Text,
  Byte,
  HideFloatingPanels,
  UseLuna,
  NoRestoreKinds,
  RecentLayouts,
  ThumbnailSize,
  Grouping,
  Confirmation,
};

// One row of the table. Form decides which of the four member pointers is used, and ReadField and
// WriteField follow it without a null test, so the two must match. The special forms leave all
// four null. The order of the members matters, since the helpers in Fields() fill them by
// position.
struct TSystemPreferences::TField {
  TFieldForm Form;
  const char* Section;
  const char* Key;
  const char* SecondKey = nullptr;  // the thumbnail height; the older Boolean of the grouping
  bool TSystemPreferences::*Bool = nullptr;
  int32_t TSystemPreferences::*Int = nullptr;
  std::string TSystemPreferences::*Text = nullptr;
  uint8_t TSystemPreferences::*Byte = nullptr;
};

// Builds the table on the first call and hands out the same one afterwards. Its order is the order
// of reading and writing. A row added here makes a simple field both load and save; changing a key
// text cuts the field off from the value users have stored.
const std::vector<TSystemPreferences::TField>& TSystemPreferences::Fields() {
  using P = TSystemPreferences;
  using F = TFieldForm;
  // The one helper that takes a section, for the two rows outside the main section. The nullptr in
  // the middle fills SecondKey, so that the pointer lands in Bool.
  auto B = [](const char* key, bool P::*field, const char* section = kMainSection) {
    return TField{F::Boolean, section, key, nullptr, field};
  };
  // Each further nullptr skips one pointer member: two before Int, three before Text, four before
  // Byte. A member inserted into TField ahead of these shifts them all.
  auto I = [](const char* key, int32_t P::*field) { return TField{F::Integer, kMainSection, key, nullptr, nullptr, field}; };
  auto T = [](const char* key, std::string P::*field) {
    return TField{F::Text, kMainSection, key, nullptr, nullptr, nullptr, field};
  };
  auto Y = [](const char* key, uint8_t P::*field) {
    return TField{F::Byte, kMainSection, key, nullptr, nullptr, nullptr, nullptr, field};
  };
  // For the rows without a member pointer. For the two lists the key is a prefix to which the
  // index is appended, hence the space at its end: "Recent Layout " becomes "Recent Layout 0".
  auto S = [](F form, const char* key, const char* secondKey = nullptr) {
    return TField{form, kMainSection, key, secondKey};
  };
  // Declaration order of the fields; the keys are stored exactly so ("Remember form for kin",
  // "DocumnetInsight" included).
  static const std::vector<TField> fields = {
      S(F::HideFloatingPanels, "Hide floating panels"),
      S(F::NoRestoreKinds, "No Restore Kind "),
      S(F::UseLuna, "Emulate XP Look"),
      B("Status Bar Visible", &P::StatusBarVisible),
      B("Command Status Bar Visible", &P::CommandStatusBarVisible),
      B("Suppress Startup Screen", &P::SuppressStartupScreen),
      B("Animated Panels", &P::UseAnimatedPanels),
      B("Autosave Tools Layout", &P::AutosaveToolsLayout),
      B("Auto Transparent Toolbars", &P::AutoTransparentToolbars),
      B("Dynamic Auto Transparency", &P::DynamicAutoTransparency),
      I("Highest Transparency", &P::TransparencyHighest),
      I("Lowest Transparency", &P::TransparencyLowest),
      I("Transparency Force", &P::TransparencyForce),
      I("Animation Speed", &P::AnimationSpeed),
      I("Popup delay", &P::PopupDelay),
      I("Hide delay", &P::HideDelay),
      B("Path In Title Bar", &P::PathInTitleBar),
      B("Use shadow", &P::UseShadow),
      B("Restore open documents", &P::RestoreOpenDocuments),
      B("Open tasks if nothing open", &P::OpenTasksIfNothingOpen),
      B("Hide binder view tabs", &P::HideBinderViewTabs),
      B("Remember form for kin", &P::RememberFormForDocKind),
      B("Auto Show Component Symbols", &P::AutoShowComponentSymbols),
      B("Use external web browser", &P::UseExternalWebBrowser),
      S(F::RecentLayouts, "Recent Layout "),
      B("Use System Font", &P::UseSystemFont),
      T("System Font Name", &P::SysFontName),
      I("System Font Size", &P::SysFontSize),
      Y("System Font Style", &P::SysFontStyle),
      I("System Font Color", &P::SysFontColor),
      Y("System Font Charset", &P::SysFontCharset),
      B("Built-In Navigation Bar", &P::BuiltInNavigationBar),
      B("Always Show NavBar In Tasks", &P::AlwaysShowNavBarInTasks),
      S(F::ThumbnailSize, "Favorites Thumbnail X-Size", "Favorites Thumbnail Y-Size"),
      S(F::Grouping, "Grouping In Documents Bar Ex", "Grouping In Documents Bar"),
      B("Equal Buttons In Documents Bar", &P::EqualButtonsInDocumentsBar),
      B("Auto-Hide Documents Bar", &P::AutoHideDocumentsBar),
      B("Multiline Documents Bar", &P::MultilineDocumentsBar),
      B("Middle Click Closes Document Tab", &P::MiddleClickClosesDocumentTab),
      B("Integrated Help System", &P::IntegratedHelpSystem),
      B("Use System Locale Language", &P::UseSystemLocaleLanguage),
      B("Use Localized Dialogs", &P::UseLocalizedDialogs),
      B("Use Localized Resources", &P::UseLocalizedResources),
      B("HelpTrace", &P::HelpTrace),
      B("RequireCtrlToWheelZoom", &P::RequireCtrlToWheelZoom),
      B("ZEBStyleVerticalWheelScroll", &P::ZEBStyleVerticalWheelScroll),
      B("VSStyleCtrlTab", &P::VSStyleCtrlTab),
      B("ActivateLastActiveOnClose", &P::ActivateLastActiveOnClose),
      B("Bug Report Includes Settings", &P::BugReportIncludesSettings),
      B("Bug Report Includes Screenshot", &P::BugReportIncludesScreenshot),
      T("LookAndFeel", &P::CurrentLookAndFeel),
      B("ClearRestoreOpenDocuments", &P::ClearRestoreOpenDocuments, kWebUpdateSection),
      B("{9E2C7A14-6B3F-4D58-A0E7-31C5F8B2D96A}", &P::AccessFeaturesInDevelopment, kAccessSection),
      B("DocumnetInsight", &P::EnableDocumentInsight),
      B("ProjectInsight", &P::EnableProjectInsight),
      B("ConnectivityInsight", &P::EnableConnectivityInsight),
      B("SupplyChainInsight", &P::EnableSupplyChainInsight),
      B("HyperlinkInsight", &P::EnableHyperlinkInsight),
      I("ConnectivityInsightHoverDelay", &P::ConnectivityInsightHoverDelay),
      B("ConnectivityInsightHoverTree", &P::ConnectivityInsightHoverTree),
      B("ConnectivityInsightHoverPreview", &P::ConnectivityInsightHoverPreview),
      B("ConnectivityInsightHoverTextHint", &P::ConnectivityInsightHoverTextHint),
      B("ConnectivityInsightClickTree", &P::ConnectivityInsightClickTree),
      B("ConnectivityInsightClickPreview", &P::ConnectivityInsightClickPreview),
      B("ConnectivityInsightClickTextHint", &P::ConnectivityInsightClickTextHint),
      B("HyperlinkInsightHoverEnabled", &P::HyperlinkInsightHoverEnabled),
      B("HyperlinkInsightClickEnabled", &P::HyperlinkInsightClickEnabled),
      S(F::Confirmation, "ReloadDocumentsModifiedOutside"),
      B("Win7TaskbarProgress", &P::Win7TaskbarProgress),
      B("Win7TaskbarJumpLists", &P::Win7TaskbarJumpLists),
      B("Win7TaskbarThumbnails", &P::Win7TaskbarThumbnails),
  };
  return fields;
}

// Loads one row, offering the field's present value as the default. An exception leaves the fields
// of earlier rows already changed.
void TSystemPreferences::ReadField(const TField& field, IOptionsReader& reader) {
  const char* section = field.Section;
  switch (field.Form) {
    case TFieldForm::Boolean:
      this->*field.Bool = ReadBool(reader, section, field.Key, this->*field.Bool);
      break;
    case TFieldForm::Integer:
      this->*field.Int = ReadInt(reader, section, field.Key, this->*field.Int);
      break;
    case TFieldForm::Text:
      this->*field.Text = ReadText(reader, section, field.Key, this->*field.Text);
      break;
    case TFieldForm::Byte: {
      // A stored number that does not fit into the byte keeps the value it had.
      int32_t value = ReadInt(reader, section, field.Key, this->*field.Byte);
      if (value >= 0 && value <= 255) this->*field.Byte = static_cast<uint8_t>(value);
      break;
    }
    case TFieldForm::HideFloatingPanels:
      // Goes through the setter, as does the next case, so that the switch outside this object
      // follows the loaded value; assigning the field alone would leave the two apart.
      SetHideFloatingPanels(ReadBool(reader, section, field.Key, FHideFloatingPanels));
      break;
    case TFieldForm::UseLuna:
      SetUseLuna(ReadBool(reader, section, field.Key, FUseLuna));
      break;
    case TFieldForm::NoRestoreKinds:
      ReadList(reader, section, field.Key, *FNoRestoreKinds);
      break;
    case TFieldForm::RecentLayouts:
      ReadList(reader, section, field.Key, *RecentLayouts);
      break;
    case TFieldForm::ThumbnailSize:
      FavoritesThumbnailSize.cx = ReadInt(reader, section, field.Key, FavoritesThumbnailSize.cx);
      FavoritesThumbnailSize.cy = ReadInt(reader, section, field.SecondKey, FavoritesThumbnailSize.cy);
      break;
    case TFieldForm::Grouping:
      // The text under the newer key wins. Without it the older Boolean decides: true gives
      // dbgByDocKind, false gives dbgNone. With neither stored, the grouping stays as it is.
      if (Exists(reader, section, field.Key))
        GroupingInDocumentsBar = TextToDocumentsBarGrouping(
            ReadText(reader, section, field.Key, DocumentsBarGroupingToText(GroupingInDocumentsBar)));
      else if (Exists(reader, section, field.SecondKey))
        GroupingInDocumentsBar =
            ReadBool(reader, section, field.SecondKey, GroupingInDocumentsBar != dbgNone) ? dbgByDocKind : dbgNone;
      break;
    case TFieldForm::Confirmation:
      ReloadDocumentsModifiedOutside = TextToConfirmationOption(
          ReadText(reader, section, field.Key, ConfirmationOptionToText(ReloadDocumentsModifiedOutside)));
      break;
  }
}

// The counterpart of ReadField: each form must write the keys and the kind of value that the
// reading case expects.
void TSystemPreferences::WriteField(const TField& field, IOptionsWriter& writer) const {
  const char* section = field.Section;
  switch (field.Form) {
    case TFieldForm::Boolean:
      WriteBool(writer, section, field.Key, this->*field.Bool);
      break;
    case TFieldForm::Integer:
      WriteInt(writer, section, field.Key, this->*field.Int);
      break;
    case TFieldForm::Text:
      WriteText(writer, section, field.Key, this->*field.Text);
      break;
    case TFieldForm::Byte:
      WriteInt(writer, section, field.Key, this->*field.Byte);
      break;
    case TFieldForm::HideFloatingPanels:
      WriteBool(writer, section, field.Key, FHideFloatingPanels);
      break;
    case TFieldForm::UseLuna:
      WriteBool(writer, section, field.Key, FUseLuna);
      break;
    case TFieldForm::NoRestoreKinds:
      WriteList(writer, section, field.Key, *FNoRestoreKinds);
      break;
    case TFieldForm::RecentLayouts:
      WriteList(writer, section, field.Key, *RecentLayouts);
      break;
    case TFieldForm::ThumbnailSize:
      WriteInt(writer, section, field.Key, FavoritesThumbnailSize.cx);
      WriteInt(writer, section, field.SecondKey, FavoritesThumbnailSize.cy);
      break;
    case TFieldForm::Grouping:
      // Both keys are kept up to date. The Boolean tells only whether there is any grouping, so
      // dbgNone is stored as false and every other value as true; the text beside it carries the
      // exact choice and is the one read back.
      WriteBool(writer, section, field.SecondKey, GroupingInDocumentsBar != dbgNone);
      WriteText(writer, section, field.Key, DocumentsBarGroupingToText(GroupingInDocumentsBar));
      break;
    case TFieldForm::Confirmation:
      WriteText(writer, section, field.Key, ConfirmationOptionToText(ReloadDocumentsModifiedOutside));
      break;
  }
}

// ---- The object --------------------------------------------------------------------------------

TClientKeyValues ReadClientKeyValues() {
  // These values come straight from the registry key, not from the options storage, and
  // Export_ToIniFile does not write them. A missing key or value leaves the default of the
  // structure.
  TClientKeyValues values;
  const std::string key = SpecialKey_SoftwareKorvanAppZeb() + "\\Client";
  try {
    TRegistry registry(HKEY_CURRENT_USER);
    if (registry.OpenKeyReadOnly(key) && registry.ValueExists("Documentation Mode")) {
      // The value may be stored as a number or as text. As a number anything but 0 switches the
      // mode on, so 2 is on; as text only "True" and "1" do, so "2" is off.
      if (registry.GetDataType("Documentation Mode") == TRegDataType::rdInteger) {
        values.DocumentationMode = registry.ReadInteger("Documentation Mode") != 0;
      } else {
        const std::string text = registry.ReadString("Documentation Mode");
        values.DocumentationMode = SameTextTrimmed(text, "True") || SameTextTrimmed(text, "1");
      }
    }
  } catch (const std::exception&) {
    values.DocumentationMode = false;  // an unreadable value counts as off
  }
  // A second try block of its own, so that an unreadable "Documentation Mode" does not cost the
  // title bar text, nor the other way round.
  try {
    TRegistry registry(HKEY_CURRENT_USER);
    if (registry.OpenKeyReadOnly(key) && registry.ValueExists("Title Bar Hack"))
      values.TitleBarOverride = registry.ReadString("Title Bar Hack");
  } catch (const std::exception&) {
    values.TitleBarOverride.clear();
  }
  return values;
}

TSystemPreferences::TSystemPreferences()
    : FNoRestoreKinds(std::make_unique<TStringList>()), RecentLayouts(std::make_unique<TStringList>()) {
  // Both lists compare without regard to case (a new string list does).
  SetHideFloatingPanels(FHideFloatingPanels);
  // Both setters run before anything is loaded, so the outside switches match the defaults even
  // when the import fails or finds no storage.
  SetUseLuna(FUseLuna);
  // Has to come before the two reads below, which would otherwise miss whatever the migration
  // brings over. Test mode skips it.
  if (IsFirstRun() && !IsTestMode()) MigratePreviousVersionSettings();
  ClientKey = ReadClientKeyValues();
  // Preferences that cannot be read leave their defaults: the program starts with them.
  try {
    // A failure part way keeps the stored values of the rows already read; the remaining rows stay
    // at their defaults.
    Import_FromIniFile();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "The client's preferences could not be read, the defaults are used: %s\n", e.what());
  }
}

TSystemPreferences::~TSystemPreferences() {
  // A destructor that lets an exception out ends the program, so every kind is caught here,
  // including those not derived from std::exception.
  try {
    Export_ToIniFile();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "The client's preferences could not be saved: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "The client's preferences could not be saved\n");
  }
  // Reset only after the export, so the global pointer still leads to this object while it is
  // being saved. The comparison keeps the destruction of another instance from clearing it.
  if (gSystemPreferences == this) gSystemPreferences = nullptr;
}

void TSystemPreferences::Import_FromIniFile() {
  ComPtr<IOptionsManager> manager = CallClientAPI_GetOptionsManager();
  // Without an options manager nothing is read and no error is raised: the fields keep their
  // present values. Export_ToIniFile likewise returns without saving.
  if (!manager) return;
  ComPtr<IOptionsReader> reader;
  CheckStatus(manager->GetOptionsReader(kServerName, "#" + SpecialKey_SoftwareKorvanAppZeb(), reader.Put()),
              "Opening the client's preferences for reading");
  if (!reader) throw EOleError(E_POINTER, "The options storage gave no reader for the client's preferences");
  // Every field from one look at the hive's file, not one per field.
  const TRegistryReadSnapshot snapshot(HKEY_CURRENT_USER);
  // The snapshot must stay a named local, alive until this loop ends; an unnamed temporary would
  // be gone before the first field is read.
  for (const TField& field : Fields()) ReadField(field, *reader);
}

void TSystemPreferences::Export_ToIniFile() {
  ComPtr<IOptionsManager> manager = CallClientAPI_GetOptionsManager();
  if (!manager) return;
  // The section is erased and written again in one store of the hive: whatever happens meanwhile,
  // the hive keeps all the old values or holds all the new ones. A write that fails drops them all.
  TRegistryTransaction transaction(HKEY_CURRENT_USER);
  ComPtr<IOptionsWriter> writer;
  CheckStatus(manager->GetOptionsWriter(kServerName, writer.Put()), "Opening the client's preferences for writing");
  if (!writer) throw EOleError(E_POINTER, "The options storage gave no writer for the client's preferences");
  // Erasing first removes list entries that no longer exist. If the recent layouts shrink from
  // three to two, "Recent Layout 2" would otherwise remain and be read back as a third entry.
  CheckStatus(writer->EraseSection(kMainSection), "Erasing section \"Client Preferences\" of the client's preferences");
  for (const TField& field : Fields()) WriteField(field, *writer);
  // Reached only when the erase and every write succeeded; an exception above leaves the function
  // without it, and the stored values stay as they were.
  transaction.Commit();
}

// Overrides loaded preferences for products that lack a feature. It has to follow
// Import_FromIniFile, which would put the stored values back over these. The forced values sit in
// the ordinary fields, so the next export stores them.
void TSystemPreferences::InitProductSpecifiedPrefs() {
  if (!ClientProductSupportsUIFeature("RestoreDocuments", true)) RestoreOpenDocuments = false;
  if (!ClientProductSupportsUIFeature("ViewSettings", true)) {
    PathInTitleBar = false;
    MiddleClickClosesDocumentTab = true;
    EnableDocumentInsight = false;
    EnableProjectInsight = false;
    EnableConnectivityInsight = false;
    EnableHyperlinkInsight = false;
    ConnectivityInsightHoverDelay = 1000;
    for (bool TSystemPreferences::*flag :
         {&TSystemPreferences::ConnectivityInsightHoverTree, &TSystemPreferences::ConnectivityInsightHoverPreview,
          &TSystemPreferences::ConnectivityInsightHoverTextHint, &TSystemPreferences::ConnectivityInsightClickTree,
          &TSystemPreferences::ConnectivityInsightClickPreview, &TSystemPreferences::ConnectivityInsightClickTextHint,
          &TSystemPreferences::HyperlinkInsightHoverEnabled, &TSystemPreferences::HyperlinkInsightClickEnabled})
      this->*flag = false;
  }
}

// Adds without looking for the kind first. An empty kind stays in the list for this run but is
// left out by WriteList when the list is saved.
void TSystemPreferences::AddNoRestoreKind(const std::string& kind) { FNoRestoreKinds->Add(kind); }

void TSystemPreferences::ClearNoRestoreKinds() { FNoRestoreKinds->Clear(); }

int TSystemPreferences::NoRestoreKindCount() const { return FNoRestoreKinds->Count(); }

std::string TSystemPreferences::GetNoRestoreKind(int index) const { return FNoRestoreKinds->Strings(index); }

// The list names the exceptions: a kind is restored unless it is found there, so an empty list
// restores every kind. Case does not matter, so "PCB" also excludes "pcb".
bool TSystemPreferences::DoRestoreKind(const std::string& kind) const { return FNoRestoreKinds->IndexOf(kind) < 0; }

// Moves the path to the front. With A to E listed, adding C gives C, A, B, D, E, while adding F
// gives F, A, B, C, D.
void TSystemPreferences::AddRecentLayout(const std::string& path) {
  std::vector<std::string> layouts;
  int found = RecentLayouts->IndexOf(path);
  // A path already listed, in whatever case, keeps its stored spelling. The new order is built
  // aside because the list is still being read from and is cleared only afterwards.
  layouts.push_back(found >= 0 ? RecentLayouts->Strings(found) : path);
  for (int i = 0; i < RecentLayouts->Count(); ++i)
    if (i != found) layouts.push_back(RecentLayouts->Strings(i));
  // Only a path that was not listed makes the list longer, so at most one entry, the last, is
  // dropped.
  if (found < 0 && static_cast<int>(layouts.size()) > kMaxRecentLayouts) layouts.pop_back();
  RecentLayouts->Clear();
  for (const std::string& layout : layouts) RecentLayouts->Add(layout);
}

// To be called once the open documents are restored. When the flag is set, restoring is switched
// off from then on and the flag clears itself, so a later call does not undo a choice the user
// makes afterwards. Both fields reach the storage with the next export.
void TSystemPreferences::OpenDocumentsRestored() {
  if (ClearRestoreOpenDocuments) {
    RestoreOpenDocuments = false;
    ClearRestoreOpenDocuments = false;
  }
}

// Keeps the field and the setting of the bars in step; the field is what gets saved, the bars'
// copy is what this call updates at once.
void TSystemPreferences::SetHideFloatingPanels(bool value) {
  FHideFloatingPanels = value;
  SetBarsHideFloatingPanels(value);
}

void TSystemPreferences::SetUseLuna(bool value) {
  FUseLuna = value;
  SetXPLookSwitch(value);
}

// The pointer is set only after the constructor has returned, so code that runs inside the
// constructor must not call this: it would start building a second object. There is no lock around
// the test.
TSystemPreferences& GetSystemPreferences() {
  if (!gSystemPreferences) gSystemPreferences = new TSystemPreferences();
  return *gSystemPreferences;
}

// Deleting saves the preferences through the destructor, which also clears the pointer. A second
// call therefore does nothing, while a later GetSystemPreferences would build and load a new
// object; references obtained earlier are no longer valid.
void FreeSystemPreferences() { delete gSystemPreferences; }
