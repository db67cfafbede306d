/*
 * Finds the single descriptor file in the System folder by its ending and keeps one reader of it
 * for the whole process.
 */
#include "client/ProductInfo.h"

#include <mutex>
#include <vector>

#include "common/RT_Exceptions.h"
#include "common/RT_Text.h"
#include "common/Rt_Locations.h"
#include "platform/IniFiles.h"
#include "common/rt_FileUtil.h"
#include "platform/FileSystem.h"

TProductInfo::TProductInfo(const std::string& descriptorFile) : FIniFile(std::make_unique<TIniFile>(descriptorFile)) {}

TProductInfo::~TProductInfo() = default;

std::string TProductInfo::GetValue(const std::string& section, const std::string& name) const {
  return FIniFile->ReadString(section, name, "");
}

TProductInfo* GetProductInfo() {
  static std::mutex lock;
  static std::unique_ptr<TProductInfo> instance;
  // Held over the search and the construction, so two threads making the first call cannot build
  // two instances.
  std::lock_guard<std::mutex> guard(lock);
  if (instance) return instance.get();
  const std::string folder = SpecialFolder_KorvanSystem();
  const std::string extension = ".workfield";
  std::vector<std::string> names, found;
  std::string error;
  platform_fs::ListFolder(folder, names, error);
  for (const auto& name : names) {
    // The length test comes first: for a name shorter than the ten characters of the extension the
    // subtraction would wrap round and substr would throw.
    if (name.size() >= extension.size() &&
        AsciiSameText(std::string_view(name).substr(name.size() - extension.size()), extension) &&
        FileExists(folder + name))
      found.push_back(folder + name);
  }
  if (found.empty()) return nullptr;
  // Leaves instance empty, so the next call searches again.
  if (found.size() > 1) throw Exception("More then one .Workfield files found");
  instance = std::make_unique<TProductInfo>(found.front());
  return instance.get();
}
