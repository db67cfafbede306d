/*
 * Keeps one process-wide list of installed servers and presents the window kinds of all of them as
 * a single zero-based sequence. Registration order fixes that sequence, and one mutex guards every
 * access. Count and lookup lock separately, so an index holds only while the list stays unchanged
 * between them.
 */
#include "client/InstalledWindowKinds.h"

#include <mutex>

#include "common/RT_Classes.h"
#include "common/RT_ClientServerInterface.h"
#include "common/RT_Text.h"

namespace {

std::mutex gLock;
std::vector<TInstalledServerEntry> gServers;

}  // namespace

void RegisterInstalledServer(TInstalledServerEntry server) {
  std::lock_guard<std::mutex> guard(gLock);
  for (const auto& known : gServers)
    if (SameText(known.Name, server.Name)) return;
  gServers.push_back(std::move(server));
}

void ClearInstalledServers() {
  std::lock_guard<std::mutex> guard(gLock);
  gServers.clear();
}

int NumInstalledWindowKinds() {
  std::lock_guard<std::mutex> guard(gLock);
  size_t count = 0;
  for (const auto& server : gServers) count += server.WindowKinds.size();
  return static_cast<int>(count);
}

TInstalledWindowKind GetInstalledWindowKind(int index) {
  std::lock_guard<std::mutex> guard(gLock);
  if (index >= 0) {
    size_t rest = static_cast<size_t>(index);
    for (const auto& server : gServers) {
      if (rest < server.WindowKinds.size()) return server.WindowKinds[rest];
      // Skips this server's kinds. With servers declaring 2, 0 and 3 kinds, index 3 becomes 1,
      // stays 1, and picks the third server's second kind.
      rest -= server.WindowKinds.size();
    }
  }
  RaiseListIndexError(index);
}

std::string GetImplementingServerInsPath() {
  ComPtr<IClient> client = GetClient();
  if (!client) return {};
  ComPtr<IProductInfo> info;
  if (Failed(client->GetProductInfo(info.Put())) || !info) return {};
  std::string name;
  if (Failed(info->ImplementingServerName(name)) || name.empty()) return {};
  // Locked only after the product calls, so gLock is not held while they run.
  std::lock_guard<std::mutex> guard(gLock);
  for (const auto& server : gServers)
    if (SameText(server.Name, name)) return server.InsPath;
  return {};
}
