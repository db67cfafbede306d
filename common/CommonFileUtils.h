// Recursive folder deletion with a sanity check.
#pragma once

#include <string>

#include "base/RT_Exceptions.h"

// A recursive deletion that was refused.
class ESanityCheck : public Exception {
 public:
  using Exception::Exception;
};

// False for the folders a recursive deletion must never touch: the empty path, "/", every folder
// directly under "/", the home folder and its parent, the user's base folders for configuration,
// data, state, cache and run-time files, and the system's temporary folder. The path and each
// protected folder are compared in their normalised form (absolute, without "." and "..") and in
// their resolved form (links in the folders above resolved). True for every other folder.
bool IsSafeToDeleteRecursively(const std::string& folder);

// Deletes the folder with everything in it and answers whether all of it went. A refused folder
// (IsSafeToDeleteRecursively) deletes nothing and answers false. Links inside are removed, never
// followed; a folder given as a link loses only the link. With continueOnError false the walk
// stops at the first entry that cannot be deleted. Never raises.
bool DeleteDirectoryTree(const std::string& folder, bool continueOnError);
