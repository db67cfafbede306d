// The installation's folder of button images, which launchers name their images relative to.
#pragma once

#include <string>

// The program folder followed by "System/Buttons/".
std::string GetSystemButtonsFolder();
// The file name alone when the path's folder part is exactly the system button folder (the part up
// to its last "\\", "/" or ":"), else the path as it is.
std::string RemoveSystemButtonsPath(const std::string& path);
