// The registry of installed servers, filled from their installation files: one TServerRecord per
// server with its commands (TServerProcess), document window kinds (TServerWindowKind), panels
// (TServerPanelInfo), document filters and options-page tree (TOptionsPageRecord); the options sets
// (TDocumentOptionsSet) the servers declare. Servers read it through IServerRecord,
// IServerWindowKind, IServerProcess, IServerPanelInfo and IDocumentOptionsSet.
//
// Records, kinds, commands, panels and options sets are host-owned: they ignore reference counting
// and live as long as their owner (the registry owns records and sets, a record everything else).
// Names compare without regard to case (the Unicode helper) unless said otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/RT_Text.h"
#include "common/RT_AbstractObject.h"
#include "common/RT_ClientServerInterface.h"
#include "platform/Handles.h"
#include "preferences/OptionsPageRecord.h"

class TServerRecord;
class TPLTree;

// The text without the characters up to code 32 at both ends.
std::string TrimText(std::string_view text);
// The path when that file exists, else an existing file of the same folder whose name differs
// from the path's only in case, else the path unchanged.
std::string ResolveFileNameCase(const std::string& path);
// True when both paths name the same folder once made absolute and normal (trailing separators
// ignored, links not resolved).
bool IsSameFolder(const std::string& a, const std::string& b);

// While one lives (on this thread), a start step that looks at the files of many servers at one
// moment takes two answers once instead of once per server: whether a server library exists
// (GetState_ServerFileExist) and the listing of a folder that ResolveFileNameCase looks at, which
// then answers whether a name is there as written or in another case without a call per file. A
// file that appears, goes or changes its kind while the step runs is seen at the next step. The
// listing is the process's shared one (platform/FolderListing.h), so a step inside a start that
// has listed the folder already lists it no more. Scopes nest; the outermost one holds the answers
// until it ends.
class TFileLookupScope {
 public:
  TFileLookupScope();
  ~TFileLookupScope();
  TFileLookupScope(const TFileLookupScope&) = delete;
  TFileLookupScope& operator=(const TFileLookupScope&) = delete;

 private:
  bool FOwner = false;
};

// ---- Commands ------------------------------------------------------------------------------------

class TServerProcess : public TDispatchObjectNoRef, public IServerProcess {
  ZEB_CLASS(TServerProcess, TDispatchObjectNoRef, IServerProcess)

 public:
  HRESULT GetOriginalId(std::string& id) override;
  HRESULT GetLongSummary(std::string& summary) override;
  HRESULT GetParameter(int32_t index, std::string& name) override;
  HRESULT GetParameterCount(int32_t& count) override;

  std::vector<std::string> FParameters;  // parameter names, in file order
  TServerRecord* Server = nullptr;       // set when the command is added to a record
  std::string OriginalId;                // the process name
  std::string LongSummary;
  std::string HelpFileName;
};

// ---- Window kinds --------------------------------------------------------------------------------

enum TBarType : int32_t { btMenu = 0, btToolbar = 1, btHotkeyTable = 2 };

class TServerWindowKind : public TDispatchObjectNoRef, public IServerWindowKind {
  ZEB_CLASS(TServerWindowKind, TDispatchObjectNoRef, IServerWindowKind)

 public:
  using TBarList = std::vector<std::pair<std::string, TBarType>>;

  // The bar's type; btMenu also for a bar that is not available.
  TBarType GetBarType(std::string_view barID) const;
  bool GetIsBarAvailable(std::string_view barID) const;
  // Adds the bar as a toolbar when it is missing and the flag is set, removes it when present and
  // the flag is clear; an empty ID does nothing.
  void SetIsBarAvailable(const std::string& barID, bool available);
  // Makes the bar available with that type. A kind has at most one main menu: a new main menu turns
  // the former one into a toolbar; the main menu given another type hands its role to the first
  // toolbar, and keeps it (the call does nothing) when there is no toolbar. An empty ID does nothing.
  void SetBarType(const std::string& barID, TBarType type);
  // The available bar IDs with their types, in list order.
  void GetAvailableBars(TBarList& bars) const;
  // The available bars that exist as command trees, in list order, each with its tree.
  struct TCreatedBar {
    std::string ID;
    TPLTree* Tree = nullptr;
  };
  void GetAvailableBars(std::vector<TCreatedBar>& bars) const;
  // The kind's tree of user commands, ID Name + "Custom", caption "[Custom]": the registered tree of
  // that ID, else a new top-level user tree registered under it.
  TPLTree* UserProcessLaunchers() const;
  int GetBarCount() const { return static_cast<int>(FAvailableBars.size()); }
  // Raises EListError for an index outside the list.
  const std::string& GetBarIDs(int index) const;
  void ClearAvailableBars() { FAvailableBars.clear(); }
  void AddWindowKindClass(const std::string& name) { WindowKindClasses.push_back(name); }
  bool IsOfWindowKindClass(std::string_view name) const;
  // True when the kind has at least one save description.
  bool IsDocumentEditor() const { return !FileSaveDescriptions.empty(); }

  HRESULT GetServerRecord(IServerRecord** record) override;
  HRESULT GetName(std::string& name) override;
  HRESULT GetNewWindowCaption(std::string& caption) override;
  HRESULT GetNewWindowExtension(std::string& extension) override;
  HRESULT GetWindowKindDescription(std::string& description) override;
  HRESULT GetIconName(std::string& name) override;
  HRESULT GetIsDomain(int32_t& isDomain) override;
  HRESULT GetIsDocumentEditor(bool& isEditor) override;
  HRESULT FileLoadDescriptionCount(int32_t& count) override;
  HRESULT FileSaveDescriptionCount(int32_t& count) override;
  HRESULT GetFileLoadDescription(int32_t index, std::string& description) override;
  HRESULT GetFileSaveDescription(int32_t index, std::string& description) override;
  HRESULT GetWindowKindClassCount(int32_t& count) override;
  HRESULT GetWindowKindClass(int32_t index, std::string& name) override;
  HRESULT IsOfWindowKindClass(const std::string& name, bool& isOfClass) override;
  HRESULT FileImportDescriptionCount(int32_t& count) override;
  HRESULT FileExportDescriptionCount(int32_t& count) override;
  HRESULT GetFileImportDescription(int32_t index, std::string& description) override;
  HRESULT GetFileExportDescription(int32_t index, std::string& description) override;

  std::vector<std::string> WindowKindClasses;
  std::string Name;  // also the document kind of the kind's documents
  std::string NewWindowCaption;
  std::string NewWindowExtension;
  std::string WindowKindDescription;
  TServerRecord* Editor = nullptr;  // the declaring server, set when the kind is added to a record
  std::vector<std::string> FileLoadDescriptions;
  std::vector<std::string> FileSaveDescriptions;
  // Parameter strings "NAME=...|EXTENSION=...|GROUP=...|SERVER=...|".
  std::vector<std::string> FileImportDescriptions;
  std::vector<std::string> FileExportDescriptions;
  std::vector<std::string> FileExtensions;
  std::string IconName;
  bool IsDomain = false;

 private:
  TBarList::iterator FindBar(std::string_view barID);
  TBarList::const_iterator FindBar(std::string_view barID) const;

  TBarList FAvailableBars;
};

// ---- Panels --------------------------------------------------------------------------------------

class TServerPanelInfo : public TDispatchObjectNoRef, public IServerPanelInfo {
  ZEB_CLASS(TServerPanelInfo, TDispatchObjectNoRef, IServerPanelInfo)

 public:
  TServerPanelInfo() = default;
  // The kinds are comma texts (ParseCommaText, common/RT_StrUtils.h).
  TServerPanelInfo(std::string name, std::string category, std::string bitmap, std::string hotkey,
                   bool buttonVisible, bool dockVertical, bool dockHorizontal, std::string_view documentKinds,
                   std::string_view projectKinds);

  // These change the in-memory description only.
  void SetCanDockHorizontal(bool value) { FDockHorizontal = value; }
  void SetCanDockVertical(bool value) { FDockVertical = value; }
  void SetButtonVisible(bool value) { FButtonVisible = value; }

  bool SupportsDocumentKind(std::string_view kind) const;
  bool SupportsProjectKind(std::string_view kind) const;

  HRESULT GetName(std::string& name) override;
  HRESULT GetCategory(std::string& category) override;
  HRESULT GetBitmap(std::string& bitmap) override;
  HRESULT GetHotkey(std::string& hotkey) override;
  HRESULT GetButtonVisible(bool& visible) override;
  HRESULT GetMultipleCreation(bool& multiple) override;
  HRESULT GetCreationClassName(std::string& className) override;
  HRESULT GetCanDockVertical(bool& canDock) override;
  HRESULT GetCanDockHorizontal(bool& canDock) override;
  HRESULT SupportsDocumentKind(const std::string& kind, bool& supports) override;
  HRESULT SupportsProjectKind(const std::string& kind, bool& supports) override;
  HRESULT GetDocumentKindCount(int32_t& count) override;
  HRESULT GetDocumentKind(int32_t index, std::string& kind) override;
  HRESULT GetProjectKindCount(int32_t& count) override;
  HRESULT GetProjectKind(int32_t index, std::string& kind) override;

  std::string FName;
  std::string FCategory;
  std::string FBitmap;
  std::string FHotkey;
  bool FButtonVisible = false;
  bool FMultipleCreation = false;
  std::string FCreationClassName;
  bool FDockVertical = false;
  bool FDockHorizontal = false;
  std::vector<std::string> FDocTypeList;   // the document kinds the panel is for; empty: all
  std::vector<std::string> FProjTypeList;  // the project kinds; empty: all
};

// ---- Options sets --------------------------------------------------------------------------------

class TDocumentOptionsSet : public TDispatchObjectNoRef, public IDocumentOptionsSet {
  ZEB_CLASS(TDocumentOptionsSet, TDispatchObjectNoRef, IDocumentOptionsSet)

 public:
  bool IsForDocumentKind(std::string_view kind) const;

  HRESULT GetSetName(std::string& name) override;
  HRESULT GetHostServer(std::string& server) override;
  HRESULT GetSortName(std::string& sortName) override;
  HRESULT IsAllDocuments(bool& all) override;
  HRESULT IsAllProjects(bool& all) override;
  HRESULT IsForDocumentKind(const std::string& kind, bool& isFor) override;

  std::vector<std::string> FKinds;
  std::string SetName;
  std::string HostServer;  // the declaring server's name
  std::string SortName;
  bool AllDocs = false;
  bool AllProjects = false;
};

// ---- Server records ------------------------------------------------------------------------------

enum TStartUpMode : int32_t { eStartUpMode_Automatic = 0, eStartUpMode_OnCall = 1 };

struct TDocumentFilterRec {
  // "All", "Documents", "Projects", "Workspaces", "PCB", "FPGA", "Core", "Embedded", "UniLib",
  // "ECO", "Script" or "Tessan".
  std::string Kind;
  std::string Filter;
};

class TServerRecord : public TDispatchObjectNoRef, public IServerRecord {
  ZEB_CLASS(TServerRecord, TDispatchObjectNoRef, IServerRecord)

 public:
  TServerRecord();
  ~TServerRecord() override;

  // Take the item over. A command whose process name is already there is freed and false answered.
  bool AddCommand(std::unique_ptr<TServerProcess> command);
  TServerWindowKind* AddWindowKind(std::unique_ptr<TServerWindowKind> kind);
  TServerPanelInfo* AddPanelInfo(std::unique_ptr<TServerPanelInfo> panel);
  void ClearCommands() { FCommands.clear(); }
  void ClearPanelInfo() { FPanels.clear(); }

  // Lookups; nil when absent.
  TServerProcess* GetCommandByID(std::string_view processName) const;
  TServerWindowKind* GetState_WindowKindByName(std::string_view name) const;
  TServerPanelInfo* GetState_PanelInfoByName(std::string_view name) const;
  // The last own window kind whose name equals this one exactly (case counts); nil when none.
  TServerWindowKind* FindOwnWindowKindExact(std::string_view name) const;
  // By index (commands in name order, kinds and panels in file order); EListError outside the list.
  TServerProcess* GetServerCommand(int index) const;
  TServerWindowKind* GetServerWindowKind(int index) const;
  TServerPanelInfo* GetServerPanelInfo(int index) const;
  int NumCommands() const { return static_cast<int>(FCommands.size()); }
  int NumWindowKinds() const { return static_cast<int>(FWindowKinds.size()); }
  int NumPanels() const { return static_cast<int>(FPanels.size()); }

  const std::vector<std::string>& Implemented() const { return FImplemented; }  // sorted
  // The implemented features become exactly these names.
  void SetImplemented(const std::vector<std::string>& features);
  bool ImplementsFeature(std::string_view feature) const;
  std::vector<TDocumentFilterRec>& DocumentFilters() { return FDocumentFilters; }
  const std::vector<TDocumentFilterRec>& DocumentFilters() const { return FDocumentFilters; }

  // The root of the options-page tree, made on first request.
  TOptionsPageRecord& RootOptionsPage();
  TOptionsPageRecord* RootOptionsPageRecord() const { return FRootOptionsPageRecord.get(); }

  // True for the server named exactly "Client", for one whose library exists (as the platform's
  // shared object for the declared name) and for one created from a COM class.
  bool GetState_ServerFileExist() const;
  // True when one command has the process name "RUNDOCUMENTWIZARD" (any case).
  bool IsDocumentWizard() const;
  // The server's resource file: with the localised-resources preference on, the installation
  // file's name with ".RCS" in the localised resources folder, else in the server's own localised
  // folder, when such a file exists (unicode set: it is read in the tokenizer's Unicode mode);
  // otherwise the installation path with the extension ".RCS" (unicode clear). Names match folder
  // entries without regard to case, the entry's own case is kept. Empty without an installation path.
  std::string ResolveRCSFilePath(bool& unicode) const;
  // ResolveRCSFilePath without its flag.
  std::string RCSFilePath() const;
  // Once: LoadOwnResources, then the order after resource files are read (ProcessLoadedResources
  // of catalog/CommandTrees.h). Nothing when the resources are loaded already.
  void LoadResources();
  // Once per server (the loaded mark is set first, so cycles end): the installed servers named in
  // ResourceDependencies load their own resources first; the server's resource file is read as
  // system resources; then the servers named in UpdatingResourcesServers load theirs; then every
  // available bar of each window kind that is a command tree and no hotkey table gets its built-in
  // copy. A missing resource file is no error.
  void LoadOwnResources();
  // Registers every window kind's icon (kind name, icon name, library path) with the icon library;
  // a kind whose name is already registered is skipped (the first kind of a name keeps the icon).
  void SetupIcons() const;

  // IServerRecord
  HRESULT GetVersion(std::string& version) override;
  HRESULT GetCopyRight(std::string& copyRight) override;
  HRESULT GetDate(std::string& date) override;
  HRESULT GetGeneralInfo(std::string& info) override;
  HRESULT GetSupportsDDBRead(int32_t& supports) override;
  HRESULT GetSupportsDDBWrite(int32_t& supports) override;
  HRESULT GetSystemExtension(int32_t& isExtension) override;
  HRESULT GetName(std::string& name) override;
  HRESULT GetInsPath(std::string& path) override;
  HRESULT GetExePath(std::string& path) override;
  HRESULT GetDescription(std::string& text) override;
  HRESULT GetServerFileExist(int32_t& exists) override;
  HRESULT GetIsDocumentWizard(int32_t& isWizard) override;
  HRESULT GetRCSFilePath(std::string& path) override;
  HRESULT GetWindowKindCount(int32_t& count) override;
  HRESULT GetCommandCount(int32_t& count) override;
  HRESULT GetPanelInfoCount(int32_t& count) override;
  HRESULT GetCommand(int32_t index, IServerProcess** command) override;
  HRESULT GetWindowKind(int32_t index, IServerWindowKind** kind) override;
  HRESULT GetWindowKindByName(const std::string& name, IServerWindowKind** kind) override;
  HRESULT GetPanelInfo(int32_t index, IServerPanelInfo** info) override;
  HRESULT GetPanelInfoByName(const std::string& name, IServerPanelInfo** info) override;
  HRESULT GetDocumentFilterCount(int32_t& count) override;
  HRESULT GetDocumentFilter(int32_t index, std::string& kind, std::string& filter) override;

  std::string Version = "Version 1.00";
  std::string CopyRight;
  std::string Date = "July 1,1995";
  std::string GeneralInfo;
  bool SupportsDDBRead = false;
  bool SupportsDDBWrite = false;
  bool SystemExtension = false;
  std::string Name;
  std::string InsPath;      // native absolute path of the installation file
  std::string ExePath;      // the installation file's folder + the library name as written
  std::string Description;  // shown while the server starts
  ::HMODULE HandleToDLL = 0;
  ::HMODULE HandleToExe = 0;  // the program's own module for the server "Client"
  TStartUpMode StartUpMode = eStartUpMode_OnCall;
  bool DisplayStartUpDialog = false;
  bool CurrentlyStarting = false;
  bool FailedInitialization = false;
  int32_t ImageIndex = 0;
  std::vector<std::string> UpdatedResourcesServers;
  std::vector<std::string> UpdatingResourcesServers;
  std::vector<std::string> UpdatedUIServers;
  std::vector<std::string> UpdatingUIServers;
  std::vector<std::string> ResourceDependencies;
  bool ResourcesLoaded = false;
  std::string StartupBitmap;
  std::string COMServer;

 private:
  std::vector<std::unique_ptr<TServerWindowKind>> FWindowKinds;  // file order
  std::vector<std::unique_ptr<TServerProcess>> FCommands;        // sorted by process name
  std::vector<std::unique_ptr<TServerPanelInfo>> FPanels;        // file order
  std::vector<std::string> FImplemented;                         // sorted
  std::vector<TDocumentFilterRec> FDocumentFilters;
  std::unique_ptr<TOptionsPageRecord> FRootOptionsPageRecord;
};

// ---- The registry --------------------------------------------------------------------------------

class TInstalledServers {
 public:
  TInstalledServers() = default;
  TInstalledServers(const TInstalledServers&) = delete;
  TInstalledServers& operator=(const TInstalledServers&) = delete;
  ~TInstalledServers();

  // Adds the record under its name and answers it; a record whose name is already installed is freed
  // and nil answered. The server named exactly "Client" gets the program's own module as
  // HandleToExe; each window kind joins the global kinds (the first of a name stays there); then the
  // record's icons are set up.
  TServerRecord* AddServer(std::unique_ptr<TServerRecord> record);

  // Lookups in name order; nil when absent.
  TServerRecord* GetState_Editor_ByName(std::string_view name) const;
  TServerWindowKind* GetState_WindowKind_ByName(std::string_view name) const;
  TDocumentOptionsSet* GetOptionsSetByName(std::string_view name) const;
  // The first record in name order whose installation file name (without folder) equals the file
  // name part of the argument, both trimmed; nil when none.
  TServerRecord* GetState_Editor_ByInsFileName(std::string_view fileName) const;
  // "Workfield" (any case): the product's implementing server; otherwise the last record in name
  // order that implements the feature. Nil when none.
  TServerRecord* GetState_Editor_ByFeature(std::string_view feature) const;
  // The command of a process string (SplitProcessString; without ":" a command of "Client"); nil when the server or command is missing.
  TServerProcess* GetState_Command(std::string_view processString) const;
  // The record named "Client".
  TServerRecord* GetState_PlatformServer() const { return GetState_Editor_ByName("Client"); }
  // The first record in name order that declares the panel.
  TServerRecord* GetState_Editor_ForPanelInfo(std::string_view panelName) const;
  // The set of that name (its server and sort name stay), else a new one.
  TDocumentOptionsSet* GetOrCreateOptionsSet(const std::string& name, const std::string& server,
                                             const std::string& sortName);

  // By index, in name order; EListError outside the list.
  TServerRecord* GetServer(int index) const;
  TServerWindowKind* GetWindowKind(int index) const;
  TDocumentOptionsSet* GetOptionsSet(int index) const;
  int NumServers() const { return static_cast<int>(FServers.size()); }
  int NumWindowKinds() const { return static_cast<int>(FWindowKinds.size()); }
  int GetOptionsSetCount() const { return static_cast<int>(FOptionsSets.size()); }

  // LoadOwnResources for every installed server in name order, then the order after resource files
  // are read once (ProcessLoadedResources).
  void LoadAllResources();

 private:
  std::vector<std::unique_ptr<TServerRecord>> FServers;    // sorted by name
  std::vector<TServerWindowKind*> FWindowKinds;            // sorted by name, not owned
  std::vector<std::unique_ptr<TDocumentOptionsSet>> FOptionsSets;  // sorted by name
  // The records by installation file name (taken when a record is added; InsPath does not change
  // afterwards): ASCII names lower-cased, the others in a list of their own.
  std::unordered_map<std::string, std::vector<TServerRecord*>, TTextHash, std::equal_to<>> FByAsciiInsFileName;
  std::vector<TServerRecord*> FOtherInsFileNames;
  // The records by their names' case-folded forms (SameText's key; names are unique that way),
  // taken when a record is added.
  std::unordered_map<std::string, TServerRecord*, TTextHash, std::equal_to<>> FByFoldedName;
};

// The process-wide registry, made on first use (it answers the client version query of the
// locations with the version of the record "Client").
TInstalledServers& InstalledServers();
// Frees the registry; the next InstalledServers() makes an empty one. For tests and the process end.
void ResetInstalledServers();

// Walk every installed server's options pages depth-first, parent before children (the root of
// each tree is no page and is left out): read or write the pages' flags. A failing status raises
// EOleError.
void ImportAllOptionsPageSettings(IOptionsReader& reader);
void ExportAllOptionsPageSettings(IOptionsWriter& writer);
