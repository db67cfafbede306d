/*
 * Keeps the list of installed extensions in memory and moves it between XML files and item
 * objects. Construction loads the central file first and then the system files in the extension
 * subfolders, using the paths already seen to avoid listing a folder twice. Saving splits the list
 * again by the system flag: ordinary items go to the central file, system items to a file in their
 * own folder. Loading writes the fields of the concrete item class, while saving and searching use
 * only the item interface. Changes, searches and saves run under one re-entrant lock, because they
 * call each other.
 */
#include "preferences/PluginsRegistry.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "base/RT_Classes.h"
#include "base/RT_Numbers.h"
#include "base/RT_Text.h"
#include "platform/SafeCall.h"
#include "common/Rt_Locations.h"
#include "common/rt_FileUtil.h"
#include "platform/AtomicFile.h"
#include "platform/XmlDocument.h"
#include "preferences/ExtensionFolders.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kRegistryFileName = "ExtensionsRegistry.xml";
constexpr const char* kSystemExtensionFileName = "KorvanSystemExtension.xml";
constexpr const char* kDefaultPublisher = "Korvan Limited";
constexpr const char* kSoftwareCategoryGuid = "793A1F67-0B22-4E01-A5DE-3176A1E8C60D";
constexpr const char* kSoftwareCategoryName = "Extensions";
constexpr const char* kDeviceCategoryGuid = "25495882-B34A-46D9-B9BF-360FB4642D04";
constexpr const char* kDeviceCategoryName = "Devices";
constexpr const char kUtf8Mark[] = "\xEF\xBB\xBF";

// The built-in software extensions, whose items fall in the software category when they name none.
constexpr const char* kSoftwareExtensionHRIDs[] = {
    "DigitalSimulatorInterface", "AnalogSimulatorInterface", "MixedSimulation",
    "SignalIntegrityAnalysis",   "EmbeddedTools",            "PrecompiledSimLibrary1",
    "PrecompiledSimLibrary2",    "PrecompiledSimLibrary3",   "PrecompiledSimLibrary4"};

// The HRID is compared without regard to the case of ASCII letters, like the identifiers in the
// list.
bool IsSoftwareExtension(const std::string& hrid) {
  return std::any_of(std::begin(kSoftwareExtensionHRIDs), std::end(kSoftwareExtensionHRIDs),
                     [&](const char* known) { return SamePluginIdentifier(hrid, known); });
}

// A stored date: a decimal number with "." as separator; anything else reads 0.
TDateTime ReadDate(const std::string& text) {
  double value = 0;
  // The finite check also turns a parsed infinity or NaN into 0, so no such value reaches an item
  // or is written back.
  return TryStrToFloat(text, value) && std::isfinite(value) ? value : 0;
}

// A stored state: 0 to 4; a missing value reads 0, anything else psInactive so that nothing acts on
// a damaged entry.
TPluginsStatus ReadStatus(const TXmlElement& item) {
  const TXmlElement element = item.FirstChildElement("Status");
  const std::string text = element.FirstChildValue();
  // An element that is present but has no content counts as missing and gives psActive. A text of
  // "7" is a number but outside the range, so it gives psInactive, just as "abc" does.
  if (!element || !element.HasChildNodes()) return psActive;
  int32_t value = 0;
  if (!TryStrToInt(text, value) || value < psActive || value > psInvalid) return psInactive;
  return static_cast<TPluginsStatus>(value);
}

std::string ChildText(const TXmlElement& item, const char* name) {
  return item.FirstChildElement(name).FirstChildValue();
}

// The text fields below "Path" and "Status", in the order they are written, with their setters.
struct TTextField {
  const char* Name;
  // Saving reads through the interface, since a listed item may come from a caller and be of
  // another class. Loading always fills a TPluginsRegistryItem and can set its member directly.
  HRESULT (IPluginsRegistryItem::*Get)(std::string&);
  std::string TPluginsRegistryItem::*Field;
};
// One table serves both directions, so a row added here is loaded and saved alike. The row order
// decides only the order in the written file, because loading looks the elements up by name.
constexpr TTextField kDescriptiveFields[] = {
    {"VaultGuid", &IPluginsRegistryItem::GetVaultGuid, &TPluginsRegistryItem::FVaultGuid},
    {"CreatedBy", &IPluginsRegistryItem::GetCreatedBy, &TPluginsRegistryItem::FCreatedBy},
    {"CategoryGuid", &IPluginsRegistryItem::GetCategoryGuid, &TPluginsRegistryItem::FCategoryGuid},
    {"CategoryName", &IPluginsRegistryItem::GetCategoryName, &TPluginsRegistryItem::FCategoryName},
    {"ReadMe", &IPluginsRegistryItem::GetReadMe, &TPluginsRegistryItem::FReadMe},
    {"Help", &IPluginsRegistryItem::GetHelp, &TPluginsRegistryItem::FHelp},
    {"Requirements", &IPluginsRegistryItem::GetRequirements, &TPluginsRegistryItem::FRequirements},
    {"Title", &IPluginsRegistryItem::GetTitle, &TPluginsRegistryItem::FTitle},
    {"ShortDescription", &IPluginsRegistryItem::GetShortDescription, &TPluginsRegistryItem::FShortDescription},
    {"LongDescription", &IPluginsRegistryItem::GetLongDescription, &TPluginsRegistryItem::FLongDescription},
    {"SmallImage", &IPluginsRegistryItem::GetSmallImage, &TPluginsRegistryItem::FSmallImage},
    {"LargeImage", &IPluginsRegistryItem::GetLargeImage, &TPluginsRegistryItem::FLargeImage},
    {"Version", &IPluginsRegistryItem::GetVersion, &TPluginsRegistryItem::FVersion},
    {"VersionGuid", &IPluginsRegistryItem::GetVersionGuid, &TPluginsRegistryItem::FVersionGuid},
};

// Turns a failing getter into an exception, so a save stops instead of writing an empty text for a
// value that could not be read.
std::string ItemText(IPluginsRegistryItem& item, HRESULT (IPluginsRegistryItem::*get)(std::string&)) {
  std::string text;
  OleCheck((item.*get)(text));
  return text;
}

bool ItemIsSystem(IPluginsRegistryItem& item) {
  bool system = false;
  OleCheck(item.GetIsSystem(system));
  return system;
}

void FillItem(TPluginsRegistryItem& item, const TXmlElement& element, bool isSystem, const std::string& systemFolder) {
  item.FHRID = element.Attribute("HRID");
  item.FGuid = element.Attribute("Guid");
  // A system item's path is the folder its file was found in, and a stored path is ignored. Such
  // an extension therefore keeps a correct path when its folder is moved.
  item.FPath = isSystem ? systemFolder : ChildText(element, "Path");
  item.FStatus = ReadStatus(element);
  for (const TTextField& field : kDescriptiveFields) item.*field.Field = ChildText(element, field.Name);
  item.FReleasedDate = ReadDate(ChildText(element, "ReleasedDate"));
  item.FReleaseNotes = ChildText(element, "ReleaseNotes");
  item.FDateInstalled = ReadDate(ChildText(element, "DateInstalled"));
  item.FIsSystem = isSystem;
  // Platform entries are added one by one below, so older ones have to go first or they would mix
  // with those of the file.
  OleCheck(item.FPlatformVersions->Clear());
  if (const TXmlElement platforms = element.FirstChildElement("PlatformVersions"))
    for (const TXmlElement& platform : platforms.ChildElements())
      OleCheck(item.FPlatformVersions->SetPlatformVersion(platform.Name(), platform.Attribute("BuildNumber")));
  // The defaults are set in the item itself, so the next save writes them out as if they had been
  // in the file.
  if (item.FCreatedBy.empty()) item.FCreatedBy = kDefaultPublisher;
  // The GUID alone decides: when it is empty, a category name from the file is replaced as well,
  // so that GUID and name stay a pair. "EmbeddedTools" without a GUID gets the software pair, an
  // HRID outside the list the device pair.
  if (item.FCategoryGuid.empty()) {
    const bool software = IsSoftwareExtension(item.FHRID);
    item.FCategoryGuid = software ? kSoftwareCategoryGuid : kDeviceCategoryGuid;
    item.FCategoryName = software ? kSoftwareCategoryName : kDeviceCategoryName;
  }
}

// Counterpart of FillItem: the element and attribute names here must match those read there, or a
// value is lost at the next load.
void WriteItem(TXmlElement& root, IPluginsRegistryItem& item) {
  const bool system = ItemIsSystem(item);
  TXmlElement element = root.AppendElement("Item");
  element.SetAttribute("HRID", ItemText(item, &IPluginsRegistryItem::GetHRID));
  element.SetAttribute("Guid", ItemText(item, &IPluginsRegistryItem::GetGuid));
  // The path of a system item is left out because loading derives it from the file's place.
  if (!system) element.AppendElement("Path").SetText(ItemText(item, &IPluginsRegistryItem::GetPath));
  TPluginsStatus status = psActive;
  OleCheck(item.GetStatus(status));
  element.AppendElement("Status").SetText(std::to_string(static_cast<int32_t>(status)));
  for (const TTextField& field : kDescriptiveFields)
    element.AppendElement(field.Name).SetText(ItemText(item, field.Get));
  TDateTime released = 0, installed = 0;
  OleCheck(item.GetReleasedDate(released));
  OleCheck(item.GetDateInstalled(installed));
  element.AppendElement("ReleasedDate").SetText(FloatToStr(released));
  element.AppendElement("ReleaseNotes").SetText(ItemText(item, &IPluginsRegistryItem::GetReleaseNotes));
  element.AppendElement("DateInstalled").SetText(FloatToStr(installed));
  TXmlElement platforms = element.AppendElement("PlatformVersions");
  ComPtr<IPluginsPlatformVersions> versions;
  OleCheck(item.GetPlatformVersions(versions.Put()));
  int32_t count = 0;
  // An item without a version list keeps a count of 0 and gets an empty "PlatformVersions"
  // element.
  if (versions) OleCheck(versions->GetCount(count));
  for (int32_t i = 0; i < count; ++i) {
    std::string name, build;
    OleCheck(versions->GetPlatformName(i, name));
    OleCheck(versions->GetPlatformVersion(name, build));
    // The platform name becomes the element's name and the build its attribute, the form in which
    // FillItem reads them back.
    platforms.AppendElement(name).SetAttribute("BuildNumber", build);
  }
}

// The lock for a scope, through the registry's own Lock and Unlock.
class TRegistryLock {
 public:
  // If Lock fails, the constructor throws and the destructor does not run, so no Unlock happens
  // without its Lock.
  explicit TRegistryLock(IPluginsRegistry& registry) : FRegistry(registry) { OleCheck(FRegistry.Lock()); }
  // The result is dropped because a destructor that runs while an exception is passing must not
  // raise another.
  ~TRegistryLock() { FRegistry.Unlock(); }
  // A copy would unlock a second time for a single Lock.
  TRegistryLock(const TRegistryLock&) = delete;
  TRegistryLock& operator=(const TRegistryLock&) = delete;

 private:
  IPluginsRegistry& FRegistry;
};

}  // namespace

bool SamePluginIdentifier(const std::string& a, const std::string& b) { return AsciiSameText(a, b); }

// ---- Construction and loading ---------------------------------------------------------------------

TPluginsRegistry::TPluginsRegistry(std::string extensionsFolder)
    : FExtensionsFolder(extensionsFolder.empty() ? SpecialFolder_KorvanExtensions() : std::move(extensionsFolder)) {
  // File names are made by plain concatenation, so the separator must be there: "/data/ext"
  // becomes "/data/ext/". An empty folder stays empty and does not turn into the root.
  if (!FExtensionsFolder.empty() && FExtensionsFolder.back() != '/') FExtensionsFolder += '/';
  Load();
}

std::string TPluginsRegistry::GetRegistryFileName() const { return FExtensionsFolder + kRegistryFileName; }

// The central file has to come first, because its paths tell the second step which subfolders are
// already taken. This list of paths lives only for the load.
void TPluginsRegistry::Load() {
  FItems.clear();
  std::vector<std::string> pathSet;
  LoadFromXmlFile(GetRegistryFileName(), false, &pathSet);
  LoadSystemExtensions(pathSet);
}

void TPluginsRegistry::LoadFromXmlFile(const std::string& fileName, bool isSystem, std::vector<std::string>* pathSet) {
  std::error_code error;
  // A missing, unreadable or malformed file adds nothing and raises nothing, so a machine without
  // a registry file starts with no entries from it. The error code overload keeps the file test
  // from throwing.
  if (fileName.empty() || !fs::is_regular_file(fileName, error)) return;
  std::string text, readError;
  if (!ReadWholeFile(fileName, text, readError)) return;
  TXmlDocument document;
  TXmlParseError parseError;
  if (!document.Parse(text, parseError)) {
    // A text that does not parse is tried once more without its three-byte UTF-8 mark, if it
    // begins with one.
    if (text.rfind(kUtf8Mark, 0) != 0 || !document.Parse(std::string_view(text).substr(3), parseError)) return;
  }
  const TXmlElement extensions = document.FirstTopLevelElement("Extensions");
  if (!extensions) return;
  // The parent path has no trailing separator: a file in "/data/ext/Foo/" gives the folder
  // "/data/ext/Foo".
  const std::string systemFolder = isSystem ? fs::path(fileName).parent_path().string() : std::string();
  for (const TXmlElement& element : extensions.ChildElements()) {
    if (element.Name() != "Item") continue;
    ComPtr<TPluginsRegistryItem> item(NewInstance<TPluginsRegistryItem>());
    FillItem(*item, element, isSystem, systemFolder);
    if (pathSet) {
      // One folder never belongs to two items: a repeated path is not loaded.
      const std::string key = ExtensionPathKey(item->FPath);
      // The first item with a path wins. The comparison uses the key rather than the path text,
      // and it can only come after FillItem has set the path.
      if (std::find(pathSet->begin(), pathSet->end(), key) != pathSet->end()) continue;
      pathSet->push_back(key);
    }
    FItems.emplace_back(item.Get());
  }
}

// A subfolder that an item of the central file already claims is skipped, so its system file is
// not read at all.
void TPluginsRegistry::LoadSystemExtensions(const std::vector<std::string>& pathSet) {
  for (const std::string& folder : ListExtensionSubfolders(FExtensionsFolder)) {
    if (std::find(pathSet.begin(), pathSet.end(), ExtensionPathKey(folder)) != pathSet.end()) continue;
    std::error_code error;
    if (fs::exists(folder + ".Update", error)) continue;  // an update of it is pending
    // No path list is passed, because the items of one system file all share its folder and all
    // but the first would be dropped as repeats.
    LoadFromXmlFile(folder + "/" + kSystemExtensionFileName, true, nullptr);
  }
}

// ---- Saving ---------------------------------------------------------------------------------------

void TPluginsRegistry::WriteXmlFile(const std::string& fileName,
                                    const std::function<void(TXmlElement& root)>& addItems) {
  TXmlDocument document;
  TXmlElement root = document.CreateRoot("Extensions");
  // The document is complete in memory before the file is touched, so an exception from a getter
  // in the callback leaves the old file as it was.
  addItems(root);
  std::string error;
  if (!ReplaceFileAtomically(fileName, document.SaveToText(), kSharedFileMode, error)) throw EInOutError(error);
}

void TPluginsRegistry::SaveToXml() {
  std::error_code error;
  // A folder that already exists is not an error here; only a real failure sets the code.
  fs::create_directories(FExtensionsFolder, error);
  if (error) throw EInOutError("Cannot create the extensions folder \"" + FExtensionsFolder + "\": " + error.message());
  WriteXmlFile(GetRegistryFileName(), [this](TXmlElement& root) {
    for (const auto& item : FItems)
      if (!ItemIsSystem(*item)) WriteItem(root, *item);
  });
}

void TPluginsRegistry::SaveSystemExtensions() {
  // Every system item of one folder goes into that folder's file, in list order.
  std::vector<std::string> folders;
  // The folders are collected first because each file is written whole: writing item by item would
  // let the second item of a folder replace the first.
  for (const auto& item : FItems) {
    if (!ItemIsSystem(*item)) continue;
    const std::string key = ExtensionPathKey(ItemText(*item, &IPluginsRegistryItem::GetPath));
    if (std::find(folders.begin(), folders.end(), key) == folders.end()) folders.push_back(key);
  }
  for (const std::string& key : folders) {
    std::string folder;
    std::vector<IPluginsRegistryItem*> members;
    for (const auto& item : FItems) {
      if (!ItemIsSystem(*item)) continue;
      const std::string path = ItemText(*item, &IPluginsRegistryItem::GetPath);
      if (ExtensionPathKey(path) != key) continue;
      // The key serves for comparison only; the file name is built from the path text of the
      // folder's first item.
      if (folder.empty()) folder = path;
      members.push_back(item.Get());
    }
    // An item's path can be set by callers, so it is tested before anything is written there. The
    // exception ends the save, and folders later in the list are not reached.
    if (!IsExtensionSubfolder(folder, FExtensionsFolder))
      throw EInOutError("Cannot save the system extension in \"" + folder +
                        "\": the folder is not inside the extensions folder \"" + FExtensionsFolder + "\"");
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    // The trailing separators are gone by now, so "/data/ext/Foo/" and "/data/ext/Foo" lead to the
    // same file name.
    WriteXmlFile(folder + "/" + kSystemExtensionFileName, [&](TXmlElement& root) {
      for (IPluginsRegistryItem* item : members) WriteItem(root, *item);
    });
  }
}

HRESULT TPluginsRegistry::Save() {
  return SafeCall([this] {
    // Held over both steps, so the central file and the system files are written from the same
    // list.
    TRegistryLock lock(*this);
    SaveToXml();
    SaveSystemExtensions();
  });
}

// ---- The list -------------------------------------------------------------------------------------

ComPtr<IPluginsRegistryItem> TPluginsRegistry::Find(const std::string& text,
                                                    HRESULT (IPluginsRegistryItem::*get)(std::string&)) {
  // AddChecked calls this with the lock already held, which works only because the lock is
  // re-entrant. The returned pointer holds its own reference, so the item outlives a removal after
  // the lock is released.
  TRegistryLock lock(*this);
  for (const auto& item : FItems)
    if (SamePluginIdentifier(ItemText(*item, get), text)) return item;
  return {};
}

// The caller must hold the lock, or another thread could add the same identifier between the
// checks and the append. All checks come before the list is changed.
void TPluginsRegistry::AddChecked(IPluginsRegistryItem* item) {
  if (!item) throw Exception("A nil extension cannot be added");
  if (std::any_of(FItems.begin(), FItems.end(), [&](const auto& entry) { return entry.Get() == item; }))
    throw Exception("This extension already added");
  const std::string guid = ItemText(*item, &IPluginsRegistryItem::GetGuid);
  // Two empty identifiers count as equal, so a second item without a GUID is refused; the same
  // goes for the HRID below.
  if (Find(guid, &IPluginsRegistryItem::GetGuid)) throw Exception("Extension with guid " + guid + " already added");
  const std::string hrid = ItemText(*item, &IPluginsRegistryItem::GetHRID);
  if (Find(hrid, &IPluginsRegistryItem::GetHRID)) throw Exception("Extension with HRID " + hrid + " already added");
  FItems.emplace_back(item);
}

HRESULT TPluginsRegistry::Add(IPluginsRegistryItem* item) {
  return SafeCall([&] {
    TRegistryLock lock(*this);
    AddChecked(item);
  });
}

HRESULT TPluginsRegistry::Remove(IPluginsRegistryItem* item) {
  return SafeCall([&] {
    TRegistryLock lock(*this);
    // Compares objects, not identifiers: another object with the same GUID stays in the list, and
    // nil matches nothing.
    const auto at = std::find_if(FItems.begin(), FItems.end(), [&](const auto& entry) { return entry.Get() == item; });
    if (at != FItems.end()) FItems.erase(at);
  });
}

HRESULT TPluginsRegistry::AddOrReplace(IPluginsRegistryItem* item) {
  return SafeCall([&] {
    TRegistryLock lock(*this);
    if (!item) throw Exception("A nil extension cannot be stored");
    const std::string guid = ItemText(*item, &IPluginsRegistryItem::GetGuid);
    for (auto& entry : FItems)
      if (SamePluginIdentifier(ItemText(*entry, &IPluginsRegistryItem::GetGuid), guid)) {
        // Assigning to the slot keeps the index and drops the list's reference to the old item.
        entry = item;
        return;
      }
    // No entry has this GUID by now, so a known HRID is what AddChecked can still refuse.
    AddChecked(item);
  });
}

// The new item is not in the list; the caller fills it and passes it to Add or AddOrReplace.
HRESULT TPluginsRegistry::CreateItem(IPluginsRegistryItem** item) {
  return SafeCallInterface(item, [] { return ComPtr<IPluginsRegistryItem>(NewInstance<TPluginsRegistryItem>()); });
}

// Takes no lock, so a caller that walks the list by index holds Lock over the whole walk to keep
// count and indexes in step.
HRESULT TPluginsRegistry::GetCount(int32_t& count) {
  count = static_cast<int32_t>(FItems.size());
  return S_OK;
}

HRESULT TPluginsRegistry::GetItem(int32_t index, IPluginsRegistryItem** item) {
  return SafeCallInterface(item, [&] {
    if (index < 0 || index >= static_cast<int32_t>(FItems.size())) RaiseListIndexError(index);
    return FItems[static_cast<size_t>(index)];
  });
}

HRESULT TPluginsRegistry::FindByGuid(const std::string& guid, IPluginsRegistryItem** item) {
  return SafeCallInterface(item, [&] { return Find(guid, &IPluginsRegistryItem::GetGuid); });
}

HRESULT TPluginsRegistry::FindByHRID(const std::string& hrid, IPluginsRegistryItem** item) {
  return SafeCallInterface(item, [&] { return Find(hrid, &IPluginsRegistryItem::GetHRID); });
}

HRESULT TPluginsRegistry::Lock() {
  FLock.lock();
  // Owner and depth are changed only after the mutex is held, so a waiting thread cannot overwrite
  // those of the holder.
  FLockOwner.store(std::this_thread::get_id());
  ++FLockDepth;
  return S_OK;
}

HRESULT TPluginsRegistry::Unlock() {
  return SafeCall([this] {
    // The owner is atomic because a thread without the mutex may read it here. The depth is read
    // only once the owner has matched, which means this thread holds the mutex.
    if (FLockOwner.load() != std::this_thread::get_id() || FLockDepth == 0)
      throw Exception("The extensions registry is not locked by this thread");
    // After two Locks the first Unlock leaves depth 1 and the owner in place; the second clears
    // the owner. This has to precede the release, since afterwards another thread may already have
    // stored its own id.
    if (--FLockDepth == 0) FLockOwner.store(std::thread::id());
    FLock.unlock();
  });
}

ComPtr<IPluginsRegistry> CreatePluginsRegistry(const std::string& extensionsFolder) {
  return ComPtr<IPluginsRegistry>(NewInstance<TPluginsRegistry>(extensionsFolder));
}
