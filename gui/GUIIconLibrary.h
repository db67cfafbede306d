// The entity-image library: for every window kind of every installed server, where its 16 x 16
// image can be found. For now it keeps the entries only; images come with the image lists.
#pragma once

#include <string>
#include <vector>

#include "base/RT_Exceptions.h"

// An entry whose ID is already registered.
class EIconLibraryError : public Exception {
 public:
  using Exception::Exception;
};

struct TIconEntry {
  std::string ID;        // the window kind's name
  std::string IconName;  // the kind's icon name from its installation file
  std::string FilePath;  // the server's library file
};

class TIconLibrary {
 public:
  // Adds an entry under the ID (IDs compare without regard to case). Raises EIconLibraryError
  // naming the ID when it is already present.
  void AddIcon(const std::string& anID, const std::string& aName, const std::string& aFilePath);
  bool HasIcon(const std::string& anID) const;
  // The entry of that ID; nil when none.
  const TIconEntry* FindIcon(const std::string& anID) const;
  int Count() const { return static_cast<int>(FIconEntries.size()); }
  void Clear() { FIconEntries.clear(); }

 private:
  // Sorted by ID.
  std::vector<TIconEntry> FIconEntries;
};

// The process-wide library, made on first use.
TIconLibrary& IconLibrary();
