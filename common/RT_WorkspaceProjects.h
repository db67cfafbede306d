// What the design workspace may answer beside IZebWorkSpace: the project whose project file is a
// path. The document-tab menu leaves such files out of "all other documents"; a workspace without it
// knows no project files.
#pragma once

#include <string>

#include "common/RT_ClientServerInterface.h"

struct IZebWorkSpaceProjects : IInterface {
  static constexpr GUID IID = MakeGUID("{9C1F4E62-7A3B-4D85-B0E7-2F6A93C41D58}");
  // The project whose project file the path is; nil when it is none.
  virtual HRESULT GetProjectForPath(const std::string& path, IZebProject** project) = 0;  // 3

 protected:
  ~IZebWorkSpaceProjects() = default;
};
