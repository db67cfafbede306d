// The image file search.
#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include "common/Rt_Locations.h"
#include "common/Rt_Util.h"
#include "common/rt_FileUtil.h"

namespace {

namespace fs = std::filesystem;

// The name with its extension (after the last "." of the file part) replaced.
std::string ChangeExtension(const std::string& name, const std::string& extension) {
  size_t dot = name.find_last_of('.');
  size_t sep = name.find_last_of("/\\");
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return name + extension;
  return name.substr(0, dot) + extension;
}

// The entries of a folder in listing order (sorted, so that every system lists them alike).
std::vector<fs::path> ListFolder(const fs::path& folder) {
  std::vector<fs::path> entries;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
  std::sort(entries.begin(), entries.end());
  return entries;
}

// Every folder at any depth below the root named exactly "Buttons" or "DocumentImages".
void CollectBitmapFolders(const fs::path& folder, std::vector<std::string>& found, int depth) {
  if (depth > 32) return;
  for (const fs::path& entry : ListFolder(folder)) {
    std::error_code ec;
    if (!fs::is_directory(entry, ec) || fs::is_symlink(entry, ec)) continue;
    const std::string name = entry.filename().string();
    if (name == "Buttons" || name == "DocumentImages") found.push_back(entry.string() + "/");
    CollectBitmapFolders(entry, found, depth + 1);
  }
}

// The bitmap-folder list of the preference-folder layout, built once per installation root.
const std::vector<std::string>& BitmapFolders(const std::string& root) {
  static std::map<std::string, std::vector<std::string>> lists;
  auto it = lists.find(root);
  if (it == lists.end()) {
    std::vector<std::string> found;
    CollectBitmapFolders(root, found, 0);
    it = lists.emplace(root, std::move(found)).first;
  }
  return it->second;
}

// The first existing of the candidate as named, with ".png" and with ".bmp"; empty when none.
std::string ExistingVariant(const std::string& candidate) {
  for (const std::string& path : {candidate, ChangeExtension(candidate, ".png"), ChangeExtension(candidate, ".bmp")})
    if (FileExists(path)) return path;
  return {};
}

}  // namespace

std::string FindImageFile(const std::string& name, int32_t flags) {
  if (name.empty() || FileExists(name)) return name;
  const std::string file = ExtractFileName(name);
  if (IsPrefFolderLayout()) {
    const fs::path root = fs::path(GetProgramFolder()).parent_path().parent_path();
    for (const std::string& folder : BitmapFolders(root.string()))
      if (FileExists(folder + file)) return folder + file;
  }
  std::vector<std::string> candidates;
  const std::string system = SpecialFolder_KorvanSystem();
  if (flags & kImageSearchDocumentImages) candidates.push_back(system + "DocumentImages/" + file);
  if (flags & kImageSearchButtons) candidates.push_back(system + "Buttons/" + file);
  if (flags & kImageSearchProgramFolder) candidates.push_back(GetProgramFolder() + file);
  if (flags & kImageSearchHelpImages) candidates.push_back(GetProgramFolder() + "Help/Images/" + file);
  if (flags & kImageSearchExtensions) {
    std::error_code ec;
    const std::string extensions = SpecialFolder_KorvanExtensions();
    if (fs::is_directory(extensions, ec))
      for (const fs::path& entry : ListFolder(extensions)) {
        if (!fs::is_directory(entry, ec)) continue;
        const std::string sub = entry.string();
        if (flags & kImageSearchDocumentImages) candidates.push_back(sub + "/DocumentImages/" + file);
        if (flags & kImageSearchButtons) candidates.push_back(sub + "/Buttons/" + file);
        candidates.push_back(sub + "/" + file);
        if (flags & kImageSearchHelpImages) candidates.push_back(sub + "/Help/Images/" + file);
      }
  }
  for (const std::string& candidate : candidates)
    if (std::string path = ExistingVariant(candidate); !path.empty()) return path;
  return name;
}
