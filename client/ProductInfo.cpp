#include "client/ProductInfo.h"

#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

#include "common/RT_Exceptions.h"
#include "common/RT_StrUtils.h"
#include "common/RT_Text.h"
#include "common/Rt_Util.h"
#include "platform/NativeFiles.h"

namespace {

std::string Trim(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t' || text[e - 1] == '\r')) --e;
  return std::string(text.substr(b, e - b));
}

std::string Key(const std::string& section, const std::string& name) {
  return AsciiUpperCase(section) + "\n" + AsciiUpperCase(name);
}

}  // namespace

TProductInfo::TProductInfo(const std::string& descriptorFile) : FFileName(descriptorFile) {
  std::istringstream lines(LoadTextFromFile(descriptorFile));
  std::string line, section;
  while (std::getline(lines, line)) {
    std::string text = Trim(line);
    if (text.empty() || text[0] == ';') continue;
    if (text.front() == '[' && text.back() == ']') {
      section = Trim(std::string_view(text).substr(1, text.size() - 2));
      continue;
    }
    size_t eq = text.find('=');
    if (eq == std::string::npos) continue;
    FValues.emplace(Key(section, Trim(std::string_view(text).substr(0, eq))), Trim(std::string_view(text).substr(eq + 1)));
  }
}

std::string TProductInfo::GetValue(const std::string& section, const std::string& name) const {
  auto it = FValues.find(Key(section, name));
  return it == FValues.end() ? std::string() : it->second;
}

TProductInfo* GetProductInfo() {
  static std::mutex lock;
  static std::unique_ptr<TProductInfo> instance;
  std::lock_guard<std::mutex> guard(lock);
  if (instance) return instance.get();
  std::string folder = SpecialFolder_KorvanSystem();
  std::vector<std::string> names, found;
  platform_files::ListFolder(folder, names);
  const std::string extension = ".workfield";
  for (const auto& name : names) {
    if (name.size() >= extension.size() &&
        AsciiSameText(std::string_view(name).substr(name.size() - extension.size()), extension) &&
        platform_files::FileExists(folder + name))
      found.push_back(folder + name);
  }
  if (found.empty()) return nullptr;
  if (found.size() > 1) throw Exception("More then one .Workfield files found");
  instance = std::make_unique<TProductInfo>(found.front());
  return instance.get();
}
