/*
 * Four small services for the client: switchable lab features, loading and saving of desktop
 * layouts, a list of help sections, and the tasks offered on the taskbar. Most methods that can
 * raise do their work inside SafeCall or SafeCallText and give back an HRESULT. The lab features
 * and the help sections follow one pattern: the manager's own list is changed first, then a system
 * notification is broadcast, so a listener that asks back finds the new state. The layout methods
 * keep no state here; they work through the GUI manager, the preferences and the files.
 */
#include "client/SmallClientServices.h"

#include <algorithm>
#include <filesystem>

#include "base/RT_Text.h"
#include "platform/SafeCall.h"
#include "common/Rt_Locations.h"
#include "common/Rt_RuntimeUtils.h"
#include "common/rt_FileUtil.h"
#include "gui/GUIManager.h"
#include "gui/layout/GUIToolsLayout.h"
#include "platform/DynamicLibrary.h"
#include "platform/gui/Dialogs.h"
#include "preferences/SystemPreferences.h"

namespace {

constexpr const char* kLabFeaturesSection = "LabFeatures";
// Sent by SetFeatureEnabled once the new state has been written.
constexpr int32_t kLabsChanged = 17;
// Sent after a help section was added or removed.
constexpr int32_t kDynamicHelpChanged = 11;

struct TBuiltInFeature {
  const char* Id;
  const char* Name;
};
// The order gives the index used by GetFeature. Each Id is also the name its state is written
// under in the options, so a changed Id no longer matches the value stored before.
constexpr TBuiltInFeature kBuiltInFeatures[] = {
    {"{90ED77A2-FBE1-4E56-9A7A-9C8A0031800C}", "Extended C-to-Hardware Features"},
    {"{FCA70C4D-2EDF-4693-9D69-ADE740D9C73B}", "Two New Automatic (Route To Mouse) Modes for Interactive Routing"},
    {"{8B7CF971-2357-4A5E-AC92-0BF2FC886759}", "Sphere, Cylinder and Extruded 3D body conversion to generic STEP model"},
    {"{7361ABE1-7DAB-44B5-9F54-6505449BD731}", "Visual designer for embedded GUI"},
    {"{50e17516-3459-426d-8f91-bc26d559a223}", "Importer for legacy binary board files and libraries"},
};

void BroadcastSystemNotification(int32_t code) {
  ComPtr<IClient> client = GetClient();
  // Without a client nobody is told, but the caller's change stands.
  if (!client) return;
  ComPtr<TSystemNotification> notification(NewInstance<TSystemNotification>(code));
  OleCheck(client->BroadcastNotification(notification->AsNotification()));
}

constexpr const char* kLayoutExtension = "TLT";
constexpr const char* kLayoutFilter = "Desktop Layouts (*.TLT)|*.TLT";

void LoadLayout(const std::string& path) { RestoreWorkspaceLayoutFromFile(path); }

// Shows a layout file dialog; true with the dialog's FileName when a file was chosen.
bool ChooseLayoutFile(gui::TOpenDialog& dialog, const std::string& title, gui::TOpenOptions options) {
  dialog.DefaultExt = kLayoutExtension;
  dialog.Filter = kLayoutFilter;
  // Added to the options the dialog already has, not put in their place.
  dialog.Options |= options;
  dialog.Title = title;
  return dialog.Execute();
}

// Saves the current layout without documents, with form information; false when it failed.
bool SaveCurrentLayout(const std::string& path) {
  ComPtr<IClientGUIManager> gui = GetGUIManager();
  if (!gui) return false;
  int32_t saved = 0;
  // There are two kinds of failure: a failed call raises here, while a call that succeeds but
  // leaves saved at zero gives false, which the callers turn into an exception of their own.
  OleCheck(gui->SaveWorkspaceLayout(path, 0, 0, -1, saved));
  return saved != 0;
}

// Puts the program's path in place of each %ZEB%, in any case of letters, and copies all other
// bytes as they are. "%zeb% -S" becomes the path followed by " -S". The search goes on in the
// source text behind the placeholder, so a path that held the same characters would not be
// replaced again.
std::string ReplaceProgramPlaceholder(const std::string& text) {
  static const std::string kPlaceholder = "%ZEB%";
  std::string result;
  for (size_t at = 0; at < text.size();) {
    if (at + kPlaceholder.size() <= text.size() &&
        AsciiSameText(std::string_view(text).substr(at, kPlaceholder.size()), kPlaceholder)) {
      result += GetProgramFilePath();
      at += kPlaceholder.size();
    } else {
      result += text[at++];
    }
  }
  return result;
}

}  // namespace

// ---- Labs ----------------------------------------------------------------------------------------

TLabsManager::TLabsManager() {
  for (const TBuiltInFeature& feature : kBuiltInFeatures) {
    if (Find(feature.Id)) continue;
    auto added = std::make_unique<TLabFeature>();
    added->FId = feature.Id;
    added->FName = feature.Name;
    FLabFeatures.push_back(std::move(added));
  }
  // Every feature starts switched on.
  for (const auto& feature : FLabFeatures) feature->FEnabled = true;
}

// WriteFeatures can raise through OleCheck, and an exception leaving a destructor would end the
// process, so it is stopped here.
TLabsManager::~TLabsManager() {
  try {
    WriteFeatures();
  } catch (...) {
    // The options may be gone with the program.
  }
}

// Gives nullptr for an unknown id. The feature stays owned by FLabFeatures; callers must not
// delete it.
TLabFeature* TLabsManager::Find(const std::string& id) {
  for (const auto& feature : FLabFeatures)
    if (AsciiSameText(feature->FId, id)) return feature.get();
  return nullptr;
}

// Writes the states of all features, not just the changed one. Without a client, an options
// manager or a writer it returns quietly and the states live on in memory only.
void TLabsManager::WriteFeatures() {
  ComPtr<IClient> client = GetClient();
  if (!client) return;
  ComPtr<IOptionsManager> options;
  if (Failed(client->GetOptionsManager(options.Put())) || !options) return;
  ComPtr<IOptionsWriter> writer;
  OleCheck(options->GetOptionsWriter("Client", writer.Put()));
  if (!writer) return;
  // Erased first so that values of ids no longer in the list do not stay behind.
  OleCheck(writer->EraseSection(kLabFeaturesSection));
  for (const auto& feature : FLabFeatures)
    OleCheck(writer->WriteBoolean(kLabFeaturesSection, feature->FId, Bool32(feature->FEnabled)));
}

HRESULT TLabsManager::GetFeatureCount(int32_t& count) {
  count = static_cast<int32_t>(FLabFeatures.size());
  return S_OK;
}

// An index out of range is no error: the result is S_OK with empty texts and state 0. For a
// feature found, state is 1 when it is enabled and 2 when it is disabled. With the five built-in
// features, index 4 is the last and index 5 gives state 0.
HRESULT TLabsManager::GetFeature(int32_t index, std::string& id, std::string& name, int32_t& state) {
  id.clear();
  name.clear();
  state = 0;
  if (index < 0 || index >= static_cast<int32_t>(FLabFeatures.size())) return S_OK;
  const TLabFeature& feature = *FLabFeatures[static_cast<size_t>(index)];
  id = feature.FId;
  name = feature.FName;
  state = feature.FEnabled ? 1 : 2;
  return S_OK;
}

HRESULT TLabsManager::GetFeatureState(const std::string& id, int32_t& state) {
  const TLabFeature* feature = Find(id);
  // The same codes as in GetFeature: 0 unknown, 1 enabled, 2 disabled.
  state = !feature ? 0 : feature->FEnabled ? 1 : 2;
  return S_OK;
}

HRESULT TLabsManager::SetFeatureEnabled(const std::string& id, bool enabled) {
  return SafeCall([&] {
    TLabFeature* feature = Find(id);
    // An unknown id or an unchanged state causes neither a write nor a notification.
    if (!feature || feature->FEnabled == enabled) return;
    feature->FEnabled = enabled;
    // Written before the broadcast. If writing raises, the flag in memory keeps its new value and
    // no notification goes out.
    WriteFeatures();
    BroadcastSystemNotification(kLabsChanged);
  });
}

// ---- Layouts -------------------------------------------------------------------------------------

ComPtr<ISaveLoadLayout> CreateLayoutSaveLoadManager() {
  ComPtr<TManageLayout_SaveLoad> manager(NewInstance<TManageLayout_SaveLoad>());
  // The cast settles through which base the ISaveLoadLayout pointer is reached.
  return ComPtr<ISaveLoadLayout>(static_cast<ISaveLoadLayoutOperations*>(manager.Get()));
}

HRESULT TManageLayout_SaveLoad::RestoreLayout_Default() {
  return SafeCall([] { LoadLayout(""); });
}

HRESULT TManageLayout_SaveLoad::RestoreLayout_Startup() {
  return SafeCall([] { LoadLayout(GetUserToolsLayoutFileName()); });
}

HRESULT TManageLayout_SaveLoad::RestoreLayout_RecentLayout(int32_t index) {
  return SafeCall([&] {
    TStringList& recent = *GetSystemPreferences().RecentLayouts;
    // An index outside the list loads nothing; with three recent layouts, 0 to 2 are valid.
    if (index >= 0 && index < recent.Count()) LoadLayout(recent.Strings(index));
  });
}

HRESULT TManageLayout_SaveLoad::RestoreLayout_QueryFile() {
  return SafeCall([] {
    gui::TOpenDialog dialog(nullptr);
    if (!ChooseLayoutFile(dialog, "Restore Desktop Layout", gui::ofFileMustExist)) return;
    LoadLayout(dialog.FileName);
    // Comes after the loading, so a file whose loading raises does not get into the recent
    // layouts. A cancelled dialog changes nothing.
    GetSystemPreferences().AddRecentLayout(dialog.FileName);
  });
}

HRESULT TManageLayout_SaveLoad::RestoreLayout_FromFile(const std::string& path) {
  return SafeCall([&] { LoadLayout(path); });
}

// Takes over the layout of an earlier installation, and does nothing when that has no layout file.
// If a workspace layout exists now, the earlier one is loaded at once. Otherwise it is copied over
// the user's own layout file, the one RestoreLayout_Startup loads.
HRESULT TManageLayout_SaveLoad::RestoreLayout_FromPreviousVersion(int32_t index) {
  return SafeCall([&] {
    const std::string earlier = IncludeTrailingPathDelimiter(GetPrevSettings_SpecialFolder_KorvanApplicationData(index)) +
                                "UserTools.TLT";
    if (!FileExists(earlier)) return;
    if (HasCurrentWorkspaceLayout()) {
      LoadLayout(earlier);
      return;
    }
    // With an error code copy_file reports a failed copy here instead of throwing, so that the
    // exception below can name both files.
    std::error_code error;
    std::filesystem::copy_file(earlier, GetUserToolsLayoutFileName(),
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error) throw Exception("Cannot copy " + earlier + " to " + GetUserToolsLayoutFileName() + ": " + error.message());
  });
}

HRESULT TManageLayout_SaveLoad::SaveLayout_QueryFile() {
  return SafeCall([] {
    gui::TSaveDialog dialog(nullptr);
    dialog.FileName = "SavedLayout.TLT";
    // No file-must-exist option: the user must be able to give a new name.
    if (!ChooseLayoutFile(dialog,
                          TLocalizationHelper::GetTranslatedValue("COMMON.Save Desktop Layout", "Save Desktop Layout"),
                          gui::ofOverwritePrompt))
      return;
    // Raised before the file can join the recent layouts, so only a saved layout is remembered
    // there.
    if (!SaveCurrentLayout(dialog.FileName)) throw Exception("The desktop layout could not be saved to " + dialog.FileName);
    GetSystemPreferences().AddRecentLayout(dialog.FileName);
  });
}

// Saves under a fixed name in the export folder and hands the full path back to the caller.
HRESULT TManageLayout_SaveLoad::SaveLayout_ToFileForExport(std::string& path) {
  return SafeCallText(path, [] {
    const std::string file = IncludeTrailingPathDelimiter(SpecialFolder_ExportPreferences()) + "UserTools.TLT";
    if (!SaveCurrentLayout(file)) throw Exception("The desktop layout could not be saved to " + file);
    return file;
  });
}

// ---- Dynamic help --------------------------------------------------------------------------------

HRESULT TDynamicHelpManager::AddSection(const std::string& name, const std::string& body, int32_t& section) {
  section = 0;
  return SafeCall([&] {
    auto added = std::make_unique<TCustomHelpSection>();
    added->SectionName = name;
    added->SectionBody = body;
    section = FNextNumber++;
    // The section is in the list before the broadcast; if that raises, the section stays and its
    // number is already set.
    FSections.emplace_back(section, std::move(added));
    BroadcastSystemNotification(kDynamicHelpChanged);
  });
}

HRESULT TDynamicHelpManager::RemoveSection(int32_t section) {
  return SafeCall([&] {
    auto found = std::find_if(FSections.begin(), FSections.end(), [&](const auto& entry) { return entry.first == section; });
    // A number not in the list, such as one removed before, sends no notification.
    if (found == FSections.end()) return;
    FSections.erase(found);
    BroadcastSystemNotification(kDynamicHelpChanged);
  });
}

// Takes a position from 0 to the count less one, which shifts when an earlier section is removed;
// any other index raises a list index error.
HRESULT TDynamicHelpManager::GetSectionName(int32_t index, std::string& name) {
  return SafeCallText(name, [&] {
    if (index < 0 || index >= static_cast<int32_t>(FSections.size())) RaiseListIndexError(index);
    return FSections[static_cast<size_t>(index)].second->SectionName;
  });
}

HRESULT TDynamicHelpManager::GetSectionBody(int32_t index, std::string& body) {
  return SafeCallText(body, [&] {
    if (index < 0 || index >= static_cast<int32_t>(FSections.size())) RaiseListIndexError(index);
    return FSections[static_cast<size_t>(index)].second->SectionBody;
  });
}

HRESULT TDynamicHelpManager::GetSectionCount(int32_t& count) {
  count = static_cast<int32_t>(FSections.size());
  return S_OK;
}

// ---- Jump-list tasks -----------------------------------------------------------------------------

namespace {

struct TTaskRow {
  const char* Title;
  const char* Description;
  const char* Command;
  const char* Arguments;
  const char* IconLocation;
  int32_t IconIndex;
};
// The program's path is known only at run time, so the rows hold %ZEB% and GetTaskDetails fills it
// in. A new row needs no other change, as the count is taken from the table.
constexpr TTaskRow kTasks[] = {
    {"Run with no documents opened", "Only workspace and project(s) will reopened on startup", "%ZEB%",
     "-SNoDocuments", "%ZEB%", 0},
    {"Run with empty workspace", "No projects or documents will be reopened on startup", "%ZEB%", "-SEmptyWorkspace",
     "%ZEB%", 0},
};

}  // namespace

int32_t TWin7TaskbarTasks::GetTaskCount() { return static_cast<int32_t>(std::size(kTasks)); }

bool TWin7TaskbarTasks::GetTaskDetails(int32_t index, std::string& title, std::string& description,
                                       std::string& command, std::string& arguments, std::string& iconLocation,
                                       int32_t& iconIndex) {
  // On false the caller's variables are left untouched. With two rows only 0 and 1 are valid.
  if (index < 0 || index >= GetTaskCount()) return false;
  const TTaskRow& row = kTasks[index];
  title = ReplaceProgramPlaceholder(row.Title);
  description = ReplaceProgramPlaceholder(row.Description);
  command = ReplaceProgramPlaceholder(row.Command);
  arguments = ReplaceProgramPlaceholder(row.Arguments);
  iconLocation = ReplaceProgramPlaceholder(row.IconLocation);
  iconIndex = row.IconIndex;
  return true;
}
