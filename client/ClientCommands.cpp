/*
 * Implements the client's built-in commands and binds each name to a run handler and, for some, a
 * state handler. The parameter buffer carries both request and reply: handlers read named values
 * through Param, HasParam and TrimmedParam, and state handlers write results back with Answer or
 * AnswerDynamicList. Where a command offers a list, its run handler decodes "_Path_" by the same
 * order in which the state handler laid out the items, so the two must change together. State
 * handlers set enabled, checked and visible only where they have a verdict, otherwise the caller's
 * values stand. Failed interface calls are raised through OleCheck.
 */
#include "client/ClientCommands.h"

#include "base/RT_Numbers.h"
#include "base/RT_Text.h"
#include "client/Client2001.h"
#include "client/ClientRegistry.h"
#include "client/FileDialogCommand.h"
#include "catalog/ProductInfo.h"
#include "catalog/ServerRecords.h"
#include "client/SmallClientServices.h"
#include "client/SpeedSettings.h"
#include "common/RT_OpenLink.h"
#include "common/RT_StrUtils.h"
#include "common/RT_TextBuffer.h"
#include "common/Rt_Locations.h"
#include "common/Rt_Param.h"
#include "common/Rt_RuntimeUtils.h"
#include "common/rt_FileUtil.h"
#include "gui/ClientCapabilities.h"
#include "gui/ClientGUIManager.h"
#include "gui/layout/GUIToolsLayout.h"
#include "gui/layout/TLTFile.h"
#include "platform/Screen.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Forms.h"
#include "preferences/SystemPreferences.h"
#include "vfs/VFSClientFiles.h"
#include "vfs/VFSCopier.h"
#include "vfs/VFSRoutines.h"
#include "vfs/docdata/DocumentDataAdding.h"
#include "vfs/docdata/DocumentDataCollectionsManager.h"
#include "xp/controls/SelectColorDlg.h"
#include "xp/forms/FormServices.h"

namespace {

// The test errors: the runtime's own classes of an access violation and of a failed allocation.
class EAccessViolation : public Exception {
 public:
  explicit EAccessViolation(std::string message) : Exception(std::move(message)) { AddClassName("EAccessViolation"); }
};
class EOutOfMemory : public Exception {
 public:
  explicit EOutOfMemory(std::string message) : Exception(std::move(message)) { AddClassName("EOutOfMemory"); }
};

// Splits the fields inside one list entry or navigator line. RunNavigate turns it back into '|'
// when it turns up in an address.
constexpr char kFieldSeparator = '\x02';
constexpr int16_t crHourGlass = -11;

// ---- Parameters ------------------------------------------------------------------------------------

std::string Param(const TTextBuffer& parameters, std::string_view name) {
  std::string value;
  // The lookup's result is dropped here, so a caller that must tell an absent parameter from an
  // empty one has to use HasParam.
  GetParameterValueFromString(parameters.Text(), name, value);
  return value;
}
// Returns the lookup's own result and discards the value. State handlers use it to see which
// answers, such as "_GetCount_" or "_GetItem_", the caller wants.
bool HasParam(const TTextBuffer& parameters, std::string_view name) {
  std::string value;
  return GetParameterValueFromString(parameters.Text(), name, value);
}
std::string TrimmedParam(const TTextBuffer& parameters, std::string_view name) {
  std::string value = Param(parameters, name);
  // Everything up to code 32 counts as blank, so tabs and line ends go too. The cast matters where
  // char is signed: bytes above 127 would be negative and be cut off as blanks. A value of blanks
  // only ends with begin equal to end and gives an empty string.
  size_t begin = 0, end = value.size();
  while (begin < end && static_cast<unsigned char>(value[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(value[end - 1]) <= 32) --end;
  return value.substr(begin, end - begin);
}
// Edits a copy of the text and sets it back whole, so the other parameters in the buffer stay for
// later reads by the same handler.
void Answer(TTextBuffer& parameters, std::string_view name, std::string_view value) {
  std::string text = parameters.Text();
  SetParameterValueInString(text, name, value);
  parameters.SetText(text);
}

using TRun = TCommandExecuteProc;
using TState = TCommandGetStateProc;

// For commands that cannot work without the manager: it throws instead of returning null, so
// callers use the result directly. CurrentForm and FormOfContext return null in the same
// situation.
ComPtr<IClientGUIManager> Gui() {
  ComPtr<IClientGUIManager> gui = GetGUIManager();
  if (!gui) throw Exception("The command needs the GUI manager, which is not there");
  return gui;
}

// Callers must test the result, which is null without a GUI manager. The window comes back as a
// plain pointer, so the caller holds no reference of its own.
IDocumentWindow* CurrentForm() {
  ComPtr<IClientGUIManager> gui = GetGUIManager();
  if (!gui) return nullptr;
  IDocumentWindow* window = nullptr;
  OleCheck(gui->GetCurrentDocumentForm(window));
  return window;
}

// The document window holding the context view's document; nil without either.
IDocumentWindow* FormOfContext(IServerDocumentView* context) {
  if (!context) return nullptr;
  ComPtr<IServerDocument> document;
  // A failing call raises here, while a missing document or manager just gives null below.
  // "Nothing to act on" and "something broke" therefore reach the caller differently.
  OleCheck(context->GetOwnerDocument(document.Put()));
  ComPtr<IClientGUIManager> gui = GetGUIManager();
  if (!document || !gui) return nullptr;
  IDocumentWindow* window = nullptr;
  OleCheck(gui->FindDocumentFormOfDocument(document.Get(), window));
  return window;
}

// ---- Commands that are not available yet ---------------------------------------------------------

void ShowNotAvailable(const std::string& name) {
  // The description is looked up under the same "Client:" + name key that the message shows.
  // Without an installed record the message gets an empty description.
  const TServerProcess* process = InstalledServers().GetState_Command("Client:" + name);
  ShowFeatureNotImplemented("Client:" + name, process ? process->LongSummary : std::string());
}

// ---- Window arrangement ----------------------------------------------------------------------------

// Restores and tiles the visible document windows over the work area, in creation order, then
// brings each to the top.
void TileDocumentWindows(bool horizontal) {
  ComPtr<IClientGUIManager> gui = Gui();
  int32_t count = 0;
  OleCheck(gui->GetDocumentFormCount(count));
  if (count <= 0) return;
  // Used only when there is no screen or no primary monitor to ask.
  TRect area{0, 0, 1024, 768};
  if (gui::Screen && gui::Screen->PrimaryMonitor()) area = gui::Screen->PrimaryMonitor()->WorkareaRect;
  for (int32_t i = 0; i < count; ++i) {
    IDocumentWindow* window = nullptr;
    OleCheck(gui->GetDocumentForm(i, window));
    // A missing window leaves its slot empty, since count and i still include it; the other
    // windows keep their places.
    if (!window) continue;
    TRect bounds = area;
    if (horizontal) {
      // Horizontal tiling stacks full-width strips. Integer division loses a remainder, which the
      // last window takes by ending at the area's own edge: 3 windows in a height of 1000 get 333,
      // 333 and 334. The other branch does the same with widths.
      const int height = area.Height() / count;
      bounds.Top = area.Top + i * height;
      bounds.Bottom = i == count - 1 ? area.Bottom : bounds.Top + height;
    } else {
      const int width = area.Width() / count;
      bounds.Left = area.Left + i * width;
      bounds.Right = i == count - 1 ? area.Right : bounds.Left + width;
    }
    window->SetBounds(bounds);
    window->Show();
  }
}

// ---- Layouts --------------------------------------------------------------------------------------

struct TDefaultLayoutItem {
  const char* Text;
  int Kind;  // 1 default, 2 start-up, -1 separator, 0 load dialog, 3 save dialog
};
// The order is both the order shown and the index RunRestoreLayout decodes, while Kind picks the
// action. Entries can be moved without touching the switch there.
constexpr TDefaultLayoutItem kDefaultLayoutItems[] = {
    {"Default", 1}, {"Startup", 2}, {"-", -1}, {"Load layout...", 0}, {"Save layout...", 3}};

// The recent layouts whose file is still there (the others leave the list).
std::vector<std::string> ExistingRecentLayouts() {
  // A reference to the preferences' own list, so the deletions below change the stored recent
  // layouts and not a copy.
  TStringList& recent = *GetSystemPreferences().RecentLayouts;
  std::vector<std::string> files;
  // Runs backwards because a deletion shifts the later entries down; going forwards would skip the
  // entry after each deleted one.
  for (int i = recent.Count() - 1; i >= 0; --i)
    if (!FileExists(recent.Strings(i))) recent.Delete(i);
  for (int i = 0; i < recent.Count(); ++i) files.push_back(recent.Strings(i));
  return files;
}

// Builds the list as recent names, a separator if there are any, then the fixed entries. With two
// recent files, 0 and 1 are the files, 2 is the separator and 3 to 7 are the fixed entries.
// RunRestoreLayout relies on exactly this arrangement.
std::vector<std::string> LayoutItems(const std::vector<std::string>& recent) {
  std::vector<std::string> items;
  for (const std::string& file : recent) {
    std::string name = ExtractFileName(file);
    // Only the last dot counts, so "Main.v2.TLT" shows as "Main.v2". A name without a dot stays
    // whole.
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    items.push_back(name);
  }
  if (!recent.empty()) items.push_back("-");
  for (const TDefaultLayoutItem& item : kDefaultLayoutItems) items.push_back(item.Text);
  return items;
}

// Throws rather than returning null, so RunRestoreLayout can use the result untested.
ComPtr<ISaveLoadLayoutOperations> LayoutManager(TClient2001& client) {
  ComPtr<ISaveLoadLayout> manager;
  OleCheck(client.GetLayoutSaveLoadManager(manager.Put()));
  if (!manager) throw Exception("The client has no layout manager");
  // The host's own manager: the operations are those of its one implementation.
  return ComPtr<ISaveLoadLayoutOperations>(static_cast<ISaveLoadLayoutOperations*>(manager.Get()));
}

void RunRestoreLayout(TClient2001& client, TTextBuffer& parameters) {
  // With a fallback of -1, a missing or non-numeric "_Path_" restores nothing. The default layout
  // must be picked explicitly.
  const int index = PathIndexParameter(parameters.Text(), -1);
  const std::vector<std::string> recent = ExistingRecentLayouts();
  const int recentCount = static_cast<int>(recent.size());
  ComPtr<ISaveLoadLayoutOperations> layouts = LayoutManager(client);
  if (index < 0) return;
  if (index < recentCount) {
    // The index is a position in the list as ExistingRecentLayouts has just pruned it, which is
    // the same stored list.
    OleCheck(layouts->RestoreLayout_RecentLayout(index));
    return;
  }
  // Takes off the recent files and the separator after them. With two recent files, index 2 (the
  // separator) gives -1 and is refused below, 3 gives 0 ("Default") and 7 gives 4 ("Save
  // layout..."). Without recent files LayoutItems adds no separator, so the index is used as it
  // is.
  const int item = recentCount > 0 ? index - (recentCount + 1) : index;
  if (item < 0 || item >= static_cast<int>(std::size(kDefaultLayoutItems))) return;
  switch (kDefaultLayoutItems[item].Kind) {
    case 1: OleCheck(layouts->RestoreLayout_Default()); break;
    case 2: OleCheck(layouts->RestoreLayout_Startup()); break;
    case 0: OleCheck(layouts->RestoreLayout_QueryFile()); break;
    case 3: OleCheck(layouts->SaveLayout_QueryFile()); break;
    // The separator inside the fixed entries has kind -1 and lands here, so choosing it does
    // nothing.
    default: break;
  }
}

void RestoreLayoutState(TClient2001& client, TTextBuffer& parameters, int32_t& visible) {
  // When the "DesktopLayout" preference set is loaded the command is hidden and the list is not
  // answered at all. Otherwise visible keeps the caller's value.
  int32_t loaded = 0;
  OleCheck(client.IsPreferenceSetLoaded("WorkspaceManager", "DesktopLayout", loaded));
  if (loaded) {
    visible = 0;
    return;
  }
  AnswerDynamicList(parameters, LayoutItems(ExistingRecentLayouts()));
}

// ---- Speed settings ---------------------------------------------------------------------------------

void RunImportSpeedSettings(TTextBuffer& parameters) {
  if (!ProductSupportsUIFeature("KeyMapping", true)) return;
  // The fallback is 0, so a call without "_Path_" applies the first setting. RunRestoreLayout, by
  // contrast, does nothing in that case.
  const int index = PathIndexParameter(parameters.Text(), 0);
  TClientSpeedSettings& settings = GetClientSpeedSettings();
  if (index < 0 || index >= settings.Count()) return;
  const TClientSpeedSetting& setting = *settings.Items(index);
  setting.Apply();
  // ImportSpeedSettingsState compares against this name to mark the current entry, so it has to be
  // stored together with applying the setting.
  GetSystemPreferences().CurrentLookAndFeel = setting.FName;
}

void ImportSpeedSettingsState(TTextBuffer& parameters, int32_t& enabled, int32_t& checked, int32_t& visible) {
  if (!ProductSupportsUIFeature("KeyMapping", true)) {
    // The same feature test guards the run handler, so hiding the entry and refusing to run go
    // together.
    enabled = visible = 0;
    return;
  }
  const TClientSpeedSettings& settings = GetClientSpeedSettings();
  std::vector<std::string> names;
  // Names are listed in the settings' own order, since RunImportSpeedSettings uses the index
  // directly on that collection.
  for (int i = 0; i < settings.Count(); ++i) names.push_back(settings.Items(i)->FName);
  const int index = AnswerDynamicList(parameters, names);
  // An index of -1 means the query was not about one entry, and checked is then left alone.
  // SameText ignores case, so a stored name that differs only in case still matches.
  if (index >= 0) checked = Bool32(SameText(names[static_cast<size_t>(index)], GetSystemPreferences().CurrentLookAndFeel));
}

void RunSaveDefaultLayouts(TTextBuffer& parameters) {
  const std::string userFolder = IncludeTrailingPathDelimiter(SpecialFolder_KorvanApplicationData());
  // Either file in the user's folder is enough to ask first; answering no ends the command before
  // anything is written.
  if ((FileExists(userFolder + "ZEB.RCS") || FileExists(userFolder + "UserTools.TLT")) &&
      !ConfirmNoYes("You are not using a clean build. Continue anyway?"))
    return;
  IDocumentWindow* form = CurrentForm();
  // The current window's tools layout is the template for every file written below, so without one
  // there is nothing to save.
  if (!form || !form->ToolsLayout()) return;
  gui::TBrowseFolderDialog dialog(nullptr);
  dialog.Title = "Choose Folder";
  if (!dialog.Execute()) return;
  InstalledServers().LoadAllResources();
  std::vector<TServerRecord*> servers;
  if (HasParam(parameters, "Server1")) {
    // Servers are read as "Server1", "Server2" and so on up to the first missing number: with 1, 2
    // and 4 given, 4 is not read. A name that finds no record is skipped. Without "Server1" all
    // installed servers are taken.
    for (int n = 1; HasParam(parameters, "Server" + std::to_string(n)); ++n)
      if (TServerRecord* record = InstalledServers().GetState_Editor_ByName(Param(parameters, "Server" + std::to_string(n))))
        servers.push_back(record);
  } else {
    for (int i = 0; i < InstalledServers().NumServers(); ++i) servers.push_back(InstalledServers().GetServer(i));
  }
  for (TServerRecord* server : servers) {
    TWorkspaceLayout layout;
    // Each server gets a new workspace layout holding one replica made for that server, so nothing
    // carries over from one file to the next.
    layout.AddNewLayout(form->ToolsLayout()->ReplicateForServerDefaults(*server));
    // The output file takes the base name of the server's InsPath: "Abc.ins" is saved as "Abc.TLT"
    // in the chosen folder.
    std::string name = ExtractFileName(server->InsPath);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    const std::string file = IncludeTrailingPathDelimiter(dialog.Folder) + name + ".TLT";
    std::string error;
    // The first failed save ends the whole command with its error text. Files already written for
    // earlier servers stay.
    if (!SaveWorkspaceLayoutToFile(layout, file, false, true, &error)) throw Exception(error);
  }
}

// ---- Design databases ------------------------------------------------------------------------------

void RunExportDDBs() {
  gui::TOpenDialog dialog(nullptr);
  dialog.Filter = "Trevan Legacy Design Databases (*.DDB)|*.DDB|All Files|*.*";
  dialog.Options |= gui::ofAllowMultiSelect;
  if (!dialog.Execute()) return;
  BeginCursor(crHourGlass);
  BeginStatusBarOperation();
  // Ends the status bar operation and the cursor in the reverse order of their start, on normal
  // return and when the loop throws. Exceptions are swallowed because one leaving a destructor
  // would terminate the program.
  struct TRestore {
    ~TRestore() {
      try {
        EndStatusBarOperation();
        EndCursor();
      } catch (...) {
      }
    }
  } restore;
  for (const std::string& file : dialog.Files) {
    std::string drive;
    // The database is mounted as a virtual drive so that its contents can be copied like ordinary
    // files. One that cannot be mapped is skipped and the rest go on.
    if (!VFS_MapVirtualDrive("DDBFS>" + file, "Temp", drive)) continue;
    SetStatusBarText(1, "Exporting " + file);
    // The loop runs on the main thread, so pending messages are handled here to let the new status
    // text be painted before the long copy.
    if (gui::Application) gui::Application->ProcessMessages();
    std::string target = file;
    const std::string extension = ExtractFileExtFromPath(file);
    // The target folder lies beside the database and has its name without the extension, so each
    // selected file gets a folder of its own.
    target.erase(target.size() - extension.size());
    target = IncludeTrailingPathDelimiter(target);
    VFS_CreateDir(target);
    VFS_CopyFile(drive + ":\\", target);
    // Every pass maps under the same name "Temp", so this mapping is dropped before the next file
    // is mapped.
    VFS_UnMapVirtualDrive(drive);
  }
}

// ---- Navigation -------------------------------------------------------------------------------------

std::string UpperMode(const TTextBuffer& parameters) {
  // Makes the mode safe to compare exactly: " back" becomes "BACK", while a missing or unknown
  // mode such as "Reload" becomes "GO". Both the run and the state handler go through here and so
  // agree on the mode.
  std::string mode = UpperCase(TrimmedParam(parameters, "Mode"));
  static const char* kModes[] = {"GO", "BACK", "FORWARD", "STOP", "REFRESH", "HOME"};
  for (const char* known : kModes)
    if (mode == known) return mode;
  return "GO";
}

bool IsWorkspaceAddress(const std::string& address) {
  // True only when the product lacks "NavigateWorkspace". With the feature present, the workspace
  // address gives false and is opened like any other.
  return !ProductSupportsUIFeature("NavigateWorkspace", true) && AsciiSameText(address, "Zeb://Workspace");
}

void RunNavigate(IServerDocumentView* context, TTextBuffer& parameters) {
  const std::string mode = UpperMode(parameters);
  if (mode == "GO") {
    // The address comes from the first source that has one: "_Value_", then "Address", then the
    // product's "URLs" entry named by "PageName". "_Value_" is also where NavigateState puts the
    // current link, so an edited value outranks the fixed parameters.
    std::string address = Param(parameters, "_Value_");
    if (address.empty()) address = Param(parameters, "Address");
    if (address.empty()) {
      const std::string page = Param(parameters, "PageName");
      const TProductInfo* info = ::GetProductInfo();
      if (info && !page.empty()) address = info->GetValue("URLs", page);
      if (address.empty()) return;
    }
    if (IsWorkspaceAddress(address)) return;
    std::replace(address.begin(), address.end(), kFieldSeparator, '|');
    OpenLink(address);
  } else if (mode == "REFRESH") {
    if (context) RefreshNavigableView(context);
  } else if (mode == "HOME") {
    OpenLink("Zeb://Home");
  } else if (mode == "BACK" || mode == "FORWARD") {
    IDocumentWindow* window = FormOfContext(context);
    IBackForwardNavigator* navigator = window ? window->Navigator() : nullptr;
    if (!navigator) return;
    // The number in "_Path_" goes to the navigator as it stands, 0 when there is none.
    const int steps = PathIndexParameter(parameters.Text(), 0);
    OleCheck(mode == "BACK" ? navigator->GoBack(steps) : navigator->GoForward(steps));
  }
  // STOP does nothing.
}

// The navigator's back (or forward) entries, one per line, each its address and caption joined by
// the field separator.
std::string NavigatorEntries(IBackForwardNavigator& navigator, bool back) {
  // Count, address and caption must all come from the same direction, hence the same test of back
  // at each call. No entries give an empty string, and line breaks stand only between entries,
  // with none after the last.
  int32_t count = 0;
  OleCheck(back ? navigator.GetBackCount(count) : navigator.GetForwardCount(count));
  std::string lines;
  for (int32_t i = 0; i < count; ++i) {
    std::string address, caption;
    OleCheck(back ? navigator.GetBackAddress(i, address) : navigator.GetForwardAddress(i, address));
    OleCheck(back ? navigator.GetBackCaption(i, caption) : navigator.GetForwardCaption(i, caption));
    if (i > 0) lines += "\r\n";
    lines += UnescapeLineBreaks(address) + kFieldSeparator + UnescapeLineBreaks(caption);
  }
  return lines;
}

void NavigateState(TClient2001& client, IServerDocumentView* context, TTextBuffer& parameters, int32_t& enabled,
                   int32_t& visible) {
  const std::string mode = UpperMode(parameters);
  if (mode == "GO") {
    const std::string address = Param(parameters, "Address");
    // An empty address means the plain address field, which needs "NavigationHistory". A given
    // address needs that feature not at all, but the workspace address is hidden where
    // IsWorkspaceAddress refuses it.
    if (IsWorkspaceAddress(address) || (address.empty() && !ProductSupportsUIFeature("NavigationHistory", true))) {
      enabled = visible = 0;
      return;
    }
    ComPtr<INavigationSystem> navigation;
    OleCheck(client.GetNavigationSystem(navigation.Put()));
    if (navigation && !address.empty()) {
      std::string protocol, path, rest;
      OleCheck(navigation->ParseAddress(address, protocol, path, rest));
      // Only the project documents page depends on an open workspace. For other addresses enabled
      // keeps the caller's value.
      if (AsciiSameText(protocol, "Zeb") && AsciiSameText(path, "Home") && AsciiSameText(rest, "ProjectDocuments")) {
        ComPtr<IZebWorkSpace> workspace;
        OleCheck(client.GetWorkspace(workspace.Put()));
        enabled = Bool32(workspace != nullptr);
      }
    }
    // Answers the link of the current view, or empty without one, so the field can show where the
    // user is.
    Answer(parameters, "_Value_", context ? GetDocumentViewLink(context) : std::string());
    return;
  }
  IDocumentWindow* window = FormOfContext(context);
  IBackForwardNavigator* navigator = window ? window->Navigator() : nullptr;
  if (!navigator) {
    // Going home only opens a link and needs no navigator, so it stays enabled when there is no
    // window to navigate.
    enabled = Bool32(mode == "HOME");
    return;
  }
  if (mode == "BACK" || mode == "FORWARD") {
    const bool back = mode == "BACK";
    int32_t count = 0;
    OleCheck(back ? navigator->GetBackCount(count) : navigator->GetForwardCount(count));
    enabled = Bool32(count > 0);
    // The entries are gathered only on request, so an ordinary state query costs just the count.
    if (HasParam(parameters, "_ListItems_")) Answer(parameters, "_ListItems_", NavigatorEntries(*navigator, back));
    return;
  }
  // Only "REFRESH", "HOME" and "STOP" get this far. "STOP" is disabled to match RunNavigate, where
  // it has no effect.
  enabled = Bool32(mode != "STOP");
}

// ---- Favourites -------------------------------------------------------------------------------------

void RunFavorites(IServerDocumentView* context, TTextBuffer& parameters) {
  // A "Mode" parameter takes over the whole call: whatever its value, "Action" and "Address" are
  // not looked at.
  if (HasParam(parameters, "Mode")) {
    if (AsciiSameText(Param(parameters, "Mode"), "___add___")) {
      TDocumentView* link = nullptr;
      AddDocumentViewToFavorites(context, GetDocumentDataCollectionsManager().CurrentDocViewFolder(), link);
    }
    return;
  }
  if (AsciiSameText(Param(parameters, "Action"), "CreateSnippet")) {
    // Anything but "Selection", a missing parameter included, means the whole document.
    // FavoritesState reads the parameter the same way, so the check and the action concern the
    // same content.
    CreateSnippetFromDocument(context, !AsciiSameText(Param(parameters, "SnippetMode"), "Selection"),
                              AsciiSameText(Param(parameters, "ContextSensitive"), "True"));
    return;
  }
  const std::string address = Param(parameters, "Address");
  if (!address.empty()) OpenLink(address);
}

std::string JoinFields(std::initializer_list<std::string> fields) {
  std::string joined;
  for (const std::string& field : fields) {
    // The position test keeps the separator after a leading empty field: {"", "a"} gives separator
    // + "a". Empty fields in the middle or at the end keep theirs too, so the number of fields can
    // be recovered.
    if (!joined.empty() || &field != fields.begin()) joined += kFieldSeparator;
    joined += field;
  }
  return joined;
}

void FavoritesState(TClient2001& client, IServerDocumentView* context, TTextBuffer& parameters, int32_t& enabled,
                    int32_t& visible) {
  if (AsciiSameText(Param(parameters, "Action"), "CreateSnippet")) {
    // Without a current snippet folder there is nowhere to put a snippet, so the command is hidden
    // before the document is asked.
    if (!GetDocumentDataCollectionsManager().CurrentSnippetFolder()) {
      enabled = visible = 0;
      return;
    }
    const bool contextSensitive = AsciiSameText(Param(parameters, "ContextSensitive"), "True");
    bool canCreate = false;
    if (context) {
      ComPtr<IServerDocument> document;
      OleCheck(context->GetOwnerDocument(document.Put()));
      if (document) {
        const int32_t whole = Bool32(!AsciiSameText(Param(parameters, "SnippetMode"), "Selection"));
        OleCheck(document->CanCreateSnippet(context, whole, contextSensitive, canCreate));
      }
    }
    enabled = Bool32(canCreate);
    // A context-sensitive entry disappears when no snippet can be made; an ordinary one stays
    // visible but disabled.
    visible = Bool32(canCreate || !contextSensitive);
    return;
  }
  if (AsciiSameText(Param(parameters, "Mode"), "AddFocusedProject")) {
    ComPtr<IZebWorkSpace> workspace;
    OleCheck(client.GetWorkspace(workspace.Put()));
    enabled = visible = Bool32(workspace != nullptr);
    return;
  }
  const std::string path = Param(parameters, "_Path_");
  // The menu has three fixed entries and the path is compared as text. An empty path ends here
  // without any answer, unlike in AnswerDynamicList, which would give the count.
  if (path != "0" && path != "1" && path != "2") return;
  // Asked about one of the entries, the count is "0": none of them has entries below it.
  if (HasParam(parameters, "_GetCount_")) Answer(parameters, "_GetCount_", "0");
  if (!HasParam(parameters, "_GetItem_")) return;
  // The "Mode=___add___" field is the value RunFavorites tests for when it adds the view.
  if (path == "0") Answer(parameters, "_GetItem_", JoinFields({"Add to Favorites...", "", "Mode=___add___", ""}));
  if (path == "1") Answer(parameters, "_GetItem_", JoinFields({"Organize Favorites...", "", "Mode=___org___", ""}));
  if (path == "2") Answer(parameters, "_GetItem_", "-");
}

// ---- Speed settings, test errors ----------------------------------------------------------------------

void RunGenerateException(TTextBuffer& parameters) {
  const std::string mode = Param(parameters, "Mode");
  // Nothing is really read from address 0: a C++ exception with that class name and text is
  // thrown, so only the error handling is exercised. An unknown mode returns without an error.
  if (AsciiSameText(mode, "AccessViolation")) throw EAccessViolation("Access violation at address 00000000. Read of address 00000000");
  if (AsciiSameText(mode, "ListIndexOB")) RaiseListIndexError(-1);
  if (AsciiSameText(mode, "OutOfMemory")) throw EOutOfMemory("Out of memory");
  if (AsciiSameText(mode, "DoubleObjectDestroy")) throw EInvalidPointer();
}

}  // namespace

// ---- The dynamic-list protocol --------------------------------------------------------------------

int PathIndexParameter(const std::string& parameters, int fallback) {
  std::string text;
  int32_t value = 0;
  // Negative numbers are returned as they are: "-3" gives -3. Callers therefore check the lower
  // bound as well as the upper.
  if (!GetParameterValueFromString(parameters, "_Path_", text) || !TryStrToInt(text, value)) return fallback;
  return value;
}

int AnswerDynamicList(TTextBuffer& parameters, const std::vector<std::string>& items) {
  const std::string path = Param(parameters, "_Path_");
  // An empty path asks about the list itself: with five items "_GetCount_" becomes "5". The result
  // is -1 because no single item is meant.
  if (path.empty()) {
    if (HasParam(parameters, "_GetCount_")) Answer(parameters, "_GetCount_", std::to_string(items.size()));
    return -1;
  }
  const int index = PathIndexParameter(parameters.Text(), -1);
  // A path that is not a number becomes -1 and is refused here along with indexes past the end, so
  // the buffer stays unchanged.
  if (index < 0 || index >= static_cast<int>(items.size())) return -1;
  if (HasParam(parameters, "_GetItem_")) Answer(parameters, "_GetItem_", items[static_cast<size_t>(index)]);
  if (HasParam(parameters, "_GetCount_")) Answer(parameters, "_GetCount_", "0");
  // Returned even when "_GetItem_" was not asked for, so ImportSpeedSettingsState can still set
  // the check mark. With "_Path_" = "1" the result is 1 and the item is items[1].
  return index;
}

// ---- Registration -----------------------------------------------------------------------------------

void RegisterClientCommands(TClient2001& client, TCommandLauncher& launcher) {
  // These two helpers refer to locals and live only during registration. The handlers that capture
  // client by reference stay with the launcher, so the client must outlive every use of them.
  auto run = [&launcher](const char* name, TRun execute, TState state = {}) {
    launcher.RegisterCommand(name, std::move(execute), std::move(state));
  };
  auto notAvailable = [&run](const char* name) {
    // The handler runs long after registration, so it captures its own string and not the pointer
    // it was given.
    const std::string command = name;
    run(name, [command](IServerDocumentView*, TTextBuffer&) { ShowNotAvailable(command); });
  };

  run("ArrangeAllWindows", [](IServerDocumentView*, TTextBuffer& p) {
    // Any other value of "How", or none, tiles the windows side by side.
    TileDocumentWindows(AsciiSameText(TrimmedParam(p, "How"), "Horizontally"));
  });
  run("CascadeAllOpenDocuments", [](IServerDocumentView*, TTextBuffer&) {});
  run("ChangeTransparency", [](IServerDocumentView*, TTextBuffer&) {});
  run("CrossProbe", [](IServerDocumentView*, TTextBuffer&) {
    ShowFeatureNotImplemented("Client:CrossProbe", "Cross probe to matching objects in different documents.");
  });
  run("RunCommonDialog", [](IServerDocumentView*, TTextBuffer& p) {
    const std::string dialog = TrimmedParam(p, "Dialog");
    if (AsciiSameText(dialog, "FileOpenSave") || AsciiSameText(dialog, "DDBBrowser")) {
      RunFileDialogCommand(p);
    } else if (AsciiSameText(dialog, "Color")) {
      RunColorDialogCommand(p);
    }
  });
  run("ExportDDBs", [](IServerDocumentView*, TTextBuffer&) { RunExportDDBs(); });
  run("NewDocumentForm", [](IServerDocumentView*, TTextBuffer&) {
    IDocumentWindow* form = CurrentForm();
    if (!form || !form->ToolsLayout()) return;
    // The new window starts from a copy of the current one's layout, so later changes to either do
    // not reach the other. The copy is cascaded so that it does not cover the original.
    std::unique_ptr<TToolsLayout> copy = form->ToolsLayout()->Replicate();
    copy->FormLayout.Cascade();
    // Ownership moves to the workspace layout, and added is only a plain pointer to what it now
    // holds. This must come before the window is created from it.
    TToolsLayout* added = CurrentWorkspaceLayout().AddNewLayout(std::move(copy));
    IDocumentWindow* window = nullptr;
    OleCheck(Gui()->CreateDocumentFormForLayout(added, -1, window));
    if (window) window->Show();
  });
  run("RestoreLayout", [&client](IServerDocumentView*, TTextBuffer& p) { RunRestoreLayout(client, p); },
      [&client](IServerDocumentView*, TTextBuffer& p, int32_t&, int32_t&, int32_t& visible, TTextBuffer&,
                TTextBuffer&) { RestoreLayoutState(client, p, visible); });
  run("SaveDefaultLayouts", [](IServerDocumentView*, TTextBuffer& p) { RunSaveDefaultLayouts(p); });
  run("Navigate", [](IServerDocumentView* context, TTextBuffer& p) { RunNavigate(context, p); },
      [&client](IServerDocumentView* context, TTextBuffer& p, int32_t& enabled, int32_t&, int32_t& visible,
                TTextBuffer&, TTextBuffer&) { NavigateState(client, context, p, enabled, visible); });
  run("Favorites", [](IServerDocumentView* context, TTextBuffer& p) { RunFavorites(context, p); },
      [&client](IServerDocumentView* context, TTextBuffer& p, int32_t& enabled, int32_t&, int32_t& visible,
                TTextBuffer&, TTextBuffer&) { FavoritesState(client, context, p, enabled, visible); });
  run("GenerateException", [](IServerDocumentView*, TTextBuffer& p) { RunGenerateException(p); });
  run("ImportSpeedSettings", [](IServerDocumentView*, TTextBuffer& p) { RunImportSpeedSettings(p); },
      [](IServerDocumentView*, TTextBuffer& p, int32_t& enabled, int32_t& checked, int32_t& visible, TTextBuffer&,
         TTextBuffer&) { ImportSpeedSettingsState(p, enabled, checked, visible); });

  // Through the GUI manager.
  run("ToggleClientStatusBar",
      [](IServerDocumentView*, TTextBuffer&) {
        int32_t shown = 0;
        // The state is read afresh and then inverted, so the toggle is right even if something
        // else changed the bar. The -1 must be the same in run and state; ToggleProcessStatusBar
        // uses 0.
        OleCheck(Gui()->GetStatusBarVisible(-1, shown));
        OleCheck(Gui()->SetStatusBarVisible(-1, Bool32(!shown)));
      },
      [](IServerDocumentView*, TTextBuffer&, int32_t&, int32_t& checked, int32_t&, TTextBuffer&, TTextBuffer&) {
        OleCheck(Gui()->GetStatusBarVisible(-1, checked));
      });
  run("ToggleProcessStatusBar",
      [](IServerDocumentView*, TTextBuffer&) {
        // Tested here as well as in the state handler, so a launch that did not ask for the state
        // first still does nothing.
        if (!ProductSupportsUIFeature("CommandStatusBar", true)) return;
        int32_t shown = 0;
        OleCheck(Gui()->GetStatusBarVisible(0, shown));
        OleCheck(Gui()->SetStatusBarVisible(0, Bool32(!shown)));
      },
      [](IServerDocumentView*, TTextBuffer&, int32_t& enabled, int32_t& checked, int32_t& visible, TTextBuffer&,
         TTextBuffer&) {
        if (!ProductSupportsUIFeature("CommandStatusBar", true)) {
          enabled = visible = 0;
          return;
        }
        OleCheck(Gui()->GetStatusBarVisible(0, checked));
      });
  run("SwitchViews", [](IServerDocumentView*, TTextBuffer& p) {
    if (!AsciiSameText(Param(p, "ViewKind"), "Editor")) return;
    // A missing "Direction" counts as forward; any value other than "Forward" goes backward.
    const bool backward = HasParam(p, "Direction") && !AsciiSameText(Param(p, "Direction"), "Forward");
    OleCheck(Gui()->ChangeActiveDocument(Bool32(!backward)));
  });
  run("ToggleFloatingBars", [](IServerDocumentView*, TTextBuffer& p) {
    const std::string kind = Param(p, "Kind");
    // "Panels" gives 0 and "Toolbars" gives 1. Any other kind, or none, gives 2.
    OleCheck(Gui()->ToggleHideFloating(AsciiSameText(kind, "Panels") ? 0 : AsciiSameText(kind, "Toolbars") ? 1 : 2));
  });
  run("SwitchDocumentAndPanel", [](IServerDocumentView*, TTextBuffer&) { OleCheck(Gui()->ToggleFocusPanelDocument()); });
  run("TileAllOpenDocuments",
      [](IServerDocumentView* context, TTextBuffer& p) {
        IDocumentWindow* window = FormOfContext(context);
        if (!window) return;
        // The first argument is true when no "Mode" is given; the second matters for a given one
        // and is true only for "Horizontal".
        window->TileDocuments(!HasParam(p, "Mode"), AsciiSameText(Param(p, "Mode"), "Horizontal"));
      },
      [](IServerDocumentView*, TTextBuffer&, int32_t& enabled, int32_t&, int32_t& visible, TTextBuffer&,
         TTextBuffer&) {
        // Only ever switches the command off. With several document windows supported, the
        // caller's values stand.
        if (!ClientCapabilities().SupportsMultipleDocForms) enabled = visible = 0;
      });
  run("FullScreen",
      [](IServerDocumentView*, TTextBuffer&) {
        if (IDocumentWindow* window = CurrentForm()) window->ToggleFullScreenMode();
      },
      [](IServerDocumentView*, TTextBuffer&, int32_t&, int32_t& checked, int32_t&, TTextBuffer&, TTextBuffer&) {
        IDocumentWindow* window = CurrentForm();
        // Without a current window the mark is cleared, in line with the run handler, which then
        // does nothing.
        checked = Bool32(window && window->FullScreenMode());
      });
  run("SelectNextDocumentOfTheSameKind", [](IServerDocumentView*, TTextBuffer& p) {
    // Only "Backward" reverses the direction; a missing or different "Mode" goes to the next
    // document.
    if (IDocumentWindow* window = CurrentForm()) window->SelectNextDocumentOfSameKind(!AsciiSameText(Param(p, "Mode"), "Backward"));
  });

  // Their dialogs come later.
  for (const char* name : {"CustomizeResources", "ViewToolsMenu", "CustomizeStatusBarButtons", "RunResourceReport",
                           "HelpAbout", "RunProcess", "ShowServersForm", "ShowResourcesForm", "SetupEDAServers",
                           "SetupPreferences", "SetupPreferences_URL"})
    notAvailable(name);
}
