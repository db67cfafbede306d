// The image file search.
#include "common/Rt_Locations.h"
#include "common/Rt_Util.h"
#include "common/rt_FileUtil.h"

namespace {

// The name with its extension (after the last "." of the file part) replaced.
std::string ChangeExtension(const std::string& name, const std::string& extension) {
  size_t dot = name.find_last_of('.');
  size_t sep = name.find_last_of("/\\");
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return name + extension;
  return name.substr(0, dot) + extension;
}

}  // namespace

std::string FindImageFile(const std::string& name, int32_t flags) {
  if (name.empty() || FileExists(name)) return name;
  const std::string file = ExtractFileName(name);
  std::vector<std::string> folders;
  const std::string system = SpecialFolder_KorvanSystem();
  if (flags & kImageSearchDocumentImages) folders.push_back(system + "DocumentImages/");
  if (flags & kImageSearchButtons) folders.push_back(system + "Buttons/");
  if (flags & kImageSearchProgramFolder) folders.push_back(GetProgramFolder());
  if (flags & kImageSearchHelpImages) folders.push_back(GetProgramFolder() + "Help/Images/");
  for (const auto& folder : folders) {
    const std::string candidate = folder + file;
    for (const std::string& path : {candidate, ChangeExtension(candidate, ".png"), ChangeExtension(candidate, ".bmp")})
      if (FileExists(path)) return path;
  }
  return name;
}
