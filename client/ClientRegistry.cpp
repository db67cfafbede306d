#include "client/ClientRegistry.h"

#include <filesystem>

#include "common/Rt_Locations.h"

std::string TClientRegistry::CompleteInstallationPath(const std::string& nameOrPath) {
  namespace fs = std::filesystem;
  if (nameOrPath.find_first_of("/\\") != std::string::npos) {
    std::error_code error;
    const fs::path absolute = fs::absolute(fs::path(nameOrPath), error);
    return error ? nameOrPath : absolute.string();
  }
  std::string name = nameOrPath;
  if (!fs::path(name).has_extension()) name += ".INS";
  return ResolveFileNameCase(SpecialFolder_KorvanSystem() + name);
}

std::unique_ptr<TServerRecord> TClientRegistry::ReadInstallationFile(const std::string& nameOrPath,
                                                                     const TInsReadOptions& options) {
  const std::string path = CompleteInstallationPath(nameOrPath);
  return ReadServerInsFile(path, path, options);
}

TServerRecord* TClientRegistry::InstallServer(const std::string& nameOrPath, const TInsReadOptions& options) {
  std::unique_ptr<TServerRecord> record = ReadInstallationFile(nameOrPath, options);
  return record ? InstallServer(std::move(record)) : nullptr;
}

TServerRecord* TClientRegistry::InstallServer(std::unique_ptr<TServerRecord> record) {
  return InstalledServers().AddServer(std::move(record));
}

TClientRegistry& ClientRegistry() {
  static TClientRegistry registry;
  return registry;
}
