// Whether a file carries revision information.
#include "preferences/RevisionInfo.h"

#include "common/rt_FileUtil.h"

bool FileHasRevisionInfo(const std::string& path) {
  if (path.empty() || !FileExists(path) || DirectoryExists(path)) return false;
  // For "src/Main.pas" the marker is "src/Revision.Info"; a folder of that name does not count.
  const std::string marker = IncludeTrailingPathDelimiter(ExtractFilePath(path)) + "Revision.Info";
  return FileExists(marker) && !DirectoryExists(marker);
}
