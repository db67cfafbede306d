/*
 * Finds the single product descriptor, reads it as an INI file and answers questions about the
 * product from it. GetProductInfo builds the shared object on first use and keeps it until
 * ResetProductInfo. General values pass through TryGetValue, which asks the product server's
 * provider before the file, and the named getters are built on that. The HRESULT overloads wrap
 * the throwing C++ methods or forward to the provider through the SafeCall helpers. The free
 * functions at the end return nil or the caller's default when there is no descriptor.
 */
#include "catalog/ProductInfo.h"

#include <filesystem>
#include <mutex>
#include <vector>

#include "catalog/ServerRecords.h"
#include "common/RT_ApiImports.h"
#include "base/RT_Text.h"
#include "platform/SafeCall.h"
#include "common/Rt_Locations.h"
#include "platform/IniFiles.h"
#include "platform/FolderListing.h"

namespace {

constexpr const char* kWorkfield = "Workfield";

// The extension of the descriptor, from the client's options.
std::string DescriptorExtension() {
  // Without an options manager or reader the built-in extension applies, but a failing status from
  // either call raises through OleCheck. The three equal arguments of ReadString are section, name
  // and default.
  ComPtr<IOptionsManager> manager = CallClientAPI_GetOptionsManager();
  if (!manager) return kWorkfield;
  ComPtr<IOptionsReader> reader;
  OleCheck(manager->GetOptionsReader("Client", "", reader.Put()));
  if (!reader) return kWorkfield;
  std::string extension;
  OleCheck(reader->ReadString(kWorkfield, kWorkfield, kWorkfield, extension));
  return extension;
}

std::vector<std::string> FindDescriptors() {
  // The option holds the extension without its dot, so "Workfield" becomes ".Workfield" here.
  return platform_fs::ListedFilesWithExtension(SpecialFolder_KorvanSystem(), "." + DescriptorExtension());
}

// Returns a reference so that callers can both fill and reset the pointer; they must hold
// InstanceLock while they use it.
std::unique_ptr<TProductInfo>& Instance() {
  static std::unique_ptr<TProductInfo> instance;
  return instance;
}

// Guards making and freeing the instance: the file layer asks for it from any thread.
std::mutex& InstanceLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

TProductInfo::TProductInfo(const std::string& descriptorPath)
    : FIniFile(std::make_unique<TIniFile>(descriptorPath)), FFileName(descriptorPath) {
  const std::filesystem::path path(descriptorPath);
  // "/sys/A.Workfield" gives "/sys/"; the slash lets callers append a file name directly.
  FBasePath = path.parent_path().string() + "/";
}

// Defaulted here rather than in the header because destroying FIniFile needs the complete
// TIniFile, which the header only forward-declares.
TProductInfo::~TProductInfo() = default;

std::string TProductInfo::ImplementingServerName() const {
  return FIniFile->ReadString(kWorkfield, "ImplementedBy", "");
}

bool TProductInfo::TryGetValue(std::string_view section, std::string_view name, std::string& value) const {
  if (ComPtr<IProductInfo> provider = GetProductServerProductInfo()) {
    std::string answer;
    int32_t found = 0;
    OleCheck(provider->ProductInfoTryGetValue(std::string(section), std::string(name), answer, found));
    // A provider that answers without finding the value is no failure: the search goes on in the
    // file.
    if (found) {
      value = std::move(answer);
      return true;
    }
  }
  // Tested separately because ReadString with an empty default could not tell a missing name from
  // an empty value.
  if (!FIniFile->ValueExists(section, name)) return false;
  value = FIniFile->ReadString(section, name, "");
  return true;
}

std::string TProductInfo::GetValue(std::string_view section, std::string_view name) const {
  std::string value;
  return TryGetValue(section, name, value) ? value : std::string();
}

bool TProductInfo::SupportsUIFeature(std::string_view feature, bool defaultValue) const {
  std::string value;
  // A value that is present overrides the default even when it is not "True": "1" turns the
  // feature off although defaultValue is true.
  return TryGetValue("UI", feature, value) ? SameText(value, "True") : defaultValue;
}

bool TProductInfo::SupportsOptionsPage(std::string_view pageFormName, bool defaultValue) const {
  if (ComPtr<IProductInfo> provider = GetProductServerProductInfo()) {
    // Starts as the default, so a provider that succeeds without setting its result leaves the
    // default in force.
    int32_t on = Bool32(defaultValue);
    OleCheck(provider->SupportsOptionsPage(std::string(pageFormName), on, on));
    return on != 0;
  }
  if (FIniFile->ValueExists("DisabledOptionsPages", pageFormName)) return false;
  return defaultValue;
}

std::string TProductInfo::ProductName() const { return GetValue(kWorkfield, "ProductName"); }
std::string TProductInfo::HRIDVersion() const { return GetValue(kWorkfield, "HRIDVersion"); }

std::string TProductInfo::LayoutsListFilePath() const {
  const std::string name = GetValue(kWorkfield, "LayoutsListFileName");
  // An unset name must not yield the bare folder, which would look like a usable path.
  return name.empty() ? std::string() : SpecialFolder_DesktopLayouts() + name;
}

std::string TProductInfo::SplashImageMain() const {
  const std::string prefix = GetValue("Splash", "SplashImagePrefix");
  // The prefix wins: "Dark_" gives "Dark_splash_center.png", and "SplashImage" is then not read.
  return SpecialFolder_KorvanSystem() + (prefix.empty() ? GetValue("Splash", "SplashImage") : prefix + "splash_center.png");
}

std::string TProductInfo::HelpAboutImageMain() const {
  const std::string prefix = GetValue("HelpAbout", "HelpAboutImagePrefix");
  return SpecialFolder_KorvanSystem() +
         (prefix.empty() ? GetValue("HelpAbout", "HelpAboutImage") : prefix + "main_center.png");
}

HRESULT TProductInfo::ImplementingServerName(std::string& name) {
  return SafeCallText(name, [&] { return ImplementingServerName(); });
}

HRESULT TProductInfo::CustomSplash(IInterface** splash) {
  if (!splash) return E_POINTER;
  *splash = nullptr;
  return SafeCall([&] {
    ComPtr<IProductInfo> provider = GetProductServerProductInfo();
    // No provider counts as success, with the null set above as the answer.
    return provider ? provider->CustomSplash(splash) : S_OK;
  });
}

HRESULT TProductInfo::ProductInfoGetValue(const std::string& section, const std::string& name, std::string& value) {
  return SafeCallText(value, [&] { return GetValue(section, name); });
}

HRESULT TProductInfo::ProductInfoTryGetValue(const std::string& section, const std::string& name, std::string& value,
                                             int32_t& found) {
  found = 0;
  return SafeCall([&] {
    // Collected in a local so that the caller's value stays untouched when nothing is found.
    std::string answer;
    if (TryGetValue(section, name, answer)) {
      value = std::move(answer);
      found = -1;
    }
  });
}

HRESULT TProductInfo::SupportsUIFeature(const std::string& feature, int32_t defaultValue, int32_t& on) {
  const bool fallback = defaultValue != 0;
  // Set before the guarded call, so the caller holds the default even if that call fails.
  on = Bool32(fallback);
  return SafeCall([&] { on = Bool32(SupportsUIFeature(std::string_view(feature), fallback)); });
}

HRESULT TProductInfo::SupportsOptionsPage(const std::string& pageFormName, int32_t defaultValue, int32_t& on) {
  const bool fallback = defaultValue != 0;
  on = Bool32(fallback);
  return SafeCall([&] { on = Bool32(SupportsOptionsPage(std::string_view(pageFormName), fallback)); });
}

HRESULT TProductInfo::MainImageListHandle(HANDLE& handle) {
  handle = 0;
  return SafeCall([&] {
    ComPtr<IProductInfo> provider = GetProductServerProductInfo();
    return provider ? provider->MainImageListHandle(handle) : S_OK;
  });
}

HRESULT TProductInfo::GetBrdDocumentKind(std::string& kind) {
  kind.clear();
  return SafeCall([&] {
    if (ComPtr<IProductInfo> provider = GetProductServerProductInfo()) return provider->GetBrdDocumentKind(kind);
    // Reached only without a provider; an empty answer from a provider is passed on unchanged.
    kind = "PCB";
    return S_OK;
  });
}

// ---- The process-wide descriptor -----------------------------------------------------------------

TProductInfo* GetProductInfo() {
  // Held through the search and the construction, so two threads cannot both build the object. The
  // mutex is not recursive: code running under it must not call GetProductInfo or
  // ResetProductInfo.
  const std::lock_guard<std::mutex> guard(InstanceLock());
  auto& instance = Instance();
  if (!instance) {
    const std::vector<std::string> found = FindDescriptors();
    // Raised before anything is stored, so later calls search again and raise again while several
    // files remain.
    if (found.size() > 1) throw EProductInfoError("More then one .Workfield files found");
    if (found.empty()) return nullptr;
    instance = std::make_unique<TProductInfo>(found.front());
  }
  return instance.get();
}

void ResetProductInfo() {
  const std::lock_guard<std::mutex> guard(InstanceLock());
  // Pointers returned earlier by GetProductInfo dangle from here on, since the lock covers only
  // the making and freeing, not their use.
  Instance().reset();
}

TServerRecord* ImplementingServer() {
  const TProductInfo* info = GetProductInfo();
  if (!info) return nullptr;
  const std::string name = info->ImplementingServerName();
  return name.empty() ? nullptr : InstalledServers().GetState_Editor_ByName(name);
}

bool ProductSupportsUIFeature(std::string_view feature, bool defaultValue) {
  const TProductInfo* info = GetProductInfo();
  // Only a missing descriptor gives the default here; exceptions from GetProductInfo or the lookup
  // reach the caller.
  return info ? info->SupportsUIFeature(feature, defaultValue) : defaultValue;
}

bool ProductSupportsOptionsPage(std::string_view pageFormName, bool defaultValue) {
  const TProductInfo* info = GetProductInfo();
  return info ? info->SupportsOptionsPage(pageFormName, defaultValue) : defaultValue;
}
