// Telling a .NET assembly from other files: a portable-executable image whose optional header
// names a CLI header (the runtime header data directory, entry 14, with a non-zero address and
// size). Nothing here loads the runtime.
#pragma once

#include <string>

// True only for a readable file that is such an image; false for anything else (missing or short
// files, other formats, PE images without a CLI header, damaged headers).
bool HasCliHeader(const std::string& file);
