// Whether a file carries revision information: a file "Revision.Info" lies in its folder. Interim:
// the revision service itself comes with the version-control preferences; only this question is
// answered here.
#pragma once

#include <string>

// True when the file exists (not a folder) and "Revision.Info" exists in its folder.
bool FileHasRevisionInfo(const std::string& path);
