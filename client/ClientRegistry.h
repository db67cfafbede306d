// The client registry: turns installation files into installed servers. This is the part the
// installation-file readers need: installing one server by name, path or record.
#pragma once

#include <memory>
#include <string>

#include "client/InsFiles.h"
#include "client/ServerRecords.h"

class TClientRegistry {
 public:
  // The path of an installation file: a bare name (no folder) lies in the System folder, with
  // ".INS" appended when it has no extension, and is matched there without regard to case; a path
  // with a folder is made absolute. The case of an existing file is kept.
  static std::string CompleteInstallationPath(const std::string& nameOrPath);

  // Reads the installation file (ReadServerInsFile on the completed path); nothing when it gives no
  // record.
  std::unique_ptr<TServerRecord> ReadInstallationFile(const std::string& nameOrPath,
                                                      const TInsReadOptions& options = {});
  // ReadInstallationFile, then the record is added to the installed servers; answers the installed
  // record or nil.
  TServerRecord* InstallServer(const std::string& nameOrPath, const TInsReadOptions& options = {});
  // Adds the record unless a server of its name is installed (then it is freed and nil answered).
  TServerRecord* InstallServer(std::unique_ptr<TServerRecord> record);
};

// The process-wide client registry, made on first use.
TClientRegistry& ClientRegistry();
