#include "common/RT_ApiImports.h"

#include <atomic>
#include <mutex>

#include "platform/ExportBinding.h"

namespace {
std::mutex gBindLock;
std::atomic<bool> gBound{false};
std::atomic<TClientAPI_GetOptionsManager> gGetOptionsManager{nullptr};
}  // namespace

void BindClientAPI() {
  if (gBound.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> lock(gBindLock);
  if (gBound.load(std::memory_order_relaxed)) return;
  gGetOptionsManager.store(BindProgramExport<TClientAPI_GetOptionsManager>("ClientAPI_GetOptionsManager"),
                           std::memory_order_release);
  gBound.store(true, std::memory_order_release);
}

void UnbindClientAPI() {
  std::lock_guard<std::mutex> lock(gBindLock);
  gGetOptionsManager.store(nullptr, std::memory_order_release);
  gBound.store(false, std::memory_order_release);
}

void BindClientAPI_GetOptionsManager(TClientAPI_GetOptionsManager entry) {
  std::lock_guard<std::mutex> lock(gBindLock);
  gGetOptionsManager.store(entry, std::memory_order_release);
  gBound.store(true, std::memory_order_release);
}

bool IsClientAPIBound() { return gBound.load(std::memory_order_acquire); }

ComPtr<IOptionsManager> CallClientAPI_GetOptionsManager() {
  TClientAPI_GetOptionsManager entry = gGetOptionsManager.load(std::memory_order_acquire);
  if (!entry) return nullptr;
  IOptionsManager* manager = nullptr;
  entry(&manager);
  return ComPtr<IOptionsManager>::Adopt(manager);
}

bool ClientProductSupportsUIFeature(const std::string& feature, bool defaultValue) {
  ComPtr<IClient> client = GetClient();
  if (!client) return defaultValue;
  ComPtr<IProductInfo> info;
  OleCheck(client->GetProductInfo(info.Put()));
  if (!info) return defaultValue;
  int32_t on = defaultValue ? -1 : 0;
  OleCheck(info->SupportsUIFeature(feature, on, on));
  return on != 0;
}
