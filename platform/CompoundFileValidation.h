// Opening a compound file safely: the header, then every chain before it is used (DIFAT, FAT
// sectors, directory, mini FAT, the mini stream inside the root's chain, each stream's chain) and
// the directory tree. Nothing is read past the end of the file and nothing is allocated beyond what
// the file can hold; a damaged file is refused with a text naming the file and the fault. Internal
// to the engine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/CompoundFileDirectory.h"
#include "platform/CompoundFileSectors.h"

namespace cfb {

struct TLoadedFile {
  THeader Header;
  std::unique_ptr<TSectorFile> Sectors;  // flags set: kCommitted for every sector in use, kWorking
                                         // as well for stream data and the mini stream
  TDirectory Directory;
};

// Reads and checks the file behind the descriptor (which stays the caller's). Raises
// ECompoundFileError: STG_E_INVALIDHEADER for a file that is too short or whose header is not that
// of a version 3 or 4 compound file, STG_E_DOCFILECORRUPT for damage behind the header,
// STG_E_READFAULT when reading fails.
TLoadedFile LoadCompoundFile(int fd, const std::string& path, uint64_t fileSize);

}  // namespace cfb
