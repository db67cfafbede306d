#include "catalog/SystemButtons.h"

#include "common/Rt_Locations.h"

std::string GetSystemButtonsFolder() { return GetProgramFolder() + "System/Buttons/"; }

std::string RemoveSystemButtonsPath(const std::string& path) {
  if (path.empty()) return path;
  const std::string folder = GetSystemButtonsFolder();
  // The folder ends in its separator: the path's folder part is the folder exactly when the path
  // starts with it and no separator or drive colon follows.
  if (path.compare(0, folder.size(), folder) != 0) return path;
  const std::string name = path.substr(folder.size());
  return name.find_first_of("\\/:") == std::string::npos ? name : path;
}
