/*
 * Adapts the portal library's interface to the address service used by cloud preferences. Each
 * request fetches the interface anew through GetPortalInterface, so a library that turns up later
 * is used without a restart. The service keeps no state between calls.
 */
#include "portal/PortalCloudAddresses.h"

#include "portal/PortalLibrary.h"
#include "preferences/CloudPreferences.h"

namespace {

// Without the library, or when it fails, cloud preferences count as off and no address is given.
class TPortalCloudAddressService : public TCloudAddressService {
 public:
  bool CloudPreferencesEnabled() override {
    ComPtr<IPortal> portal = Portal();
    int32_t enabled = 0;
    return portal && Succeeded(portal->GetCloudPreferencesEnabled(enabled)) && enabled != 0;
  }
  std::string UploadAddress(const std::string& adapters) override {
    ComPtr<IPortal> portal = Portal();
    std::string reserved, address;
    int32_t flag = 0;
    if (!portal || Failed(portal->GetCloudPreferencesUploadAddress(adapters, reserved, address, flag))) return {};
    return address;
  }
  std::string DownloadAddress(const std::string& adapters, bool& sameCopies) override {
    // Cleared before the first exit, so a failed request never leaves the caller's old value
    // standing.
    sameCopies = false;
    ComPtr<IPortal> portal = Portal();
    std::string reserved, address;
    int32_t flag = 0;
    if (!portal || Failed(portal->GetCloudPreferencesDownloadAddress(adapters, reserved, address, flag))) return {};
    sameCopies = flag != 0;
    return address;
  }

 private:
  static ComPtr<IPortal> Portal() {
    ComPtr<IPortal> portal;
    // A success status can still come with a null interface, so callers test the pointer as well.
    if (Failed(GetPortalInterface(portal.Put()))) return {};
    return portal;
  }
};

}  // namespace

void InstallPortalCloudAddressService() { SetCloudAddressService(std::make_shared<TPortalCloudAddressService>()); }
